#include "core/U_KAVRO_ChaveAcesso.h"

#include "core/U_Utilitarios_Digitos.h"

namespace kavro::core {

namespace {

const QString crlf = QStringLiteral("\r\n");

// Positions de..ate (1-based) of a key of digits, as a number.
int trecho(const QString& chave, int de, int ate)
{
    return chave.mid(de - 1, ate - de + 1).toInt();
}

} // namespace

void validaChaveAcesso(const QString& chave, int codigoUf, const QString& documento, QString& mensagens,
                       const QString& documentoAlternativo, int numero, int serie, int modelo,
                       const QDate& dataEmissao)
{
    mensagens.clear();
    if (chave.size() != 44) {
        mensagens = QStringLiteral("Chave de Acesso deve possuir 44 dígitos") + crlf;
        return;
    }
    if (!somenteDigitos(chave) || calculaDigitoModulo11(chave.left(43), 9, false) != chave.mid(43, 1)) {
        mensagens = QStringLiteral("Chave de Acesso Inválida!") + crlf;
        return;
    }
    if (documento.isEmpty())
        return;

    QString linhas;
    if (trecho(chave, 1, 2) != codigoUf)
        linhas += QStringLiteral("   Estado inválido") + crlf;
    if (chave.mid(4, 2) != dataEmissao.toString(QStringLiteral("MM")))
        linhas += QStringLiteral("   Mês Inválido") + crlf;
    if (chave.mid(2, 2) != dataEmissao.toString(QStringLiteral("yy")))
        linhas += QStringLiteral("   Ano Inválido") + crlf;
    const QString documentoChave = chave.mid(6, 14);
    const int serieChave = trecho(chave, 23, 25);
    if (documentoChave != documento.rightJustified(14, QLatin1Char('0')) && !documentoAlternativo.isEmpty()
        && documentoChave != documentoAlternativo && !(serieChave >= 890 && serieChave <= 899))
        linhas += QStringLiteral("   CNPJ/CPF inválido") + crlf;
    if (trecho(chave, 21, 22) != modelo)
        linhas += QStringLiteral("   Modelo inválido") + crlf;
    if (serieChave != serie)
        linhas += QStringLiteral("   Série inválida") + crlf;
    if (trecho(chave, 26, 34) != numero)
        linhas += QStringLiteral("   Número inválido") + crlf;

    if (!linhas.isEmpty())
        mensagens = QStringLiteral("Divergencia entre Chave de Acesso e Informação Digitada na Nota: ") + crlf
                  + linhas + QStringLiteral("Por Favor Corrija a Informação e Tente Novamente!");
}

QString validaChaveAcesso(const QString& chave, int codigoUf, const QString& documento,
                          const QString& documentoAlternativo, int numero, int serie, int modelo,
                          const QDate& dataEmissao)
{
    QString mensagens;
    validaChaveAcesso(chave, codigoUf, documento, mensagens, documentoAlternativo, numero, serie, modelo,
                      dataEmissao);
    return mensagens;
}

} // namespace kavro::core
