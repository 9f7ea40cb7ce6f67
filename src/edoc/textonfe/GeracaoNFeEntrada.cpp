/*
 * Reads the settings and invoice headings that the NF-e text generation needs, works out which
 * requested invoices gave no text, and keeps the finished text both as a database row and as a
 * file. The functions share no state, and those that query the database open their own query on
 * the connection passed in. A missing row is reported through the return value, as defaults or
 * nullopt, while a file that cannot be written raises Error. Invoice keys are qint64 in the
 * requests but double in the list of those read, so they are compared as whole numbers.
 */
#include "edoc/textonfe/GeracaoNFeEntrada.h"

#include "platform/db/Query.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace kavro::edoc {

namespace {

// A null column becomes empty text instead of a number, so the callers can pad, cut or trim the
// result without testing for null themselves.
QString inteiroGeracao(const QVariant& v)
{
    return v.isNull() ? QString() : QString::number(db::convert::toLargeInt(v));
}

} // namespace

ParametrosGeracaoNFe leParametrosGeracaoNFe(const db::Database& db, const QVariant& empresa)
{
    db::Query q(db);
    q.sql() << "SELECT P.TIPO_EMISSOR, P.PASTA_DESTINO_NFE, P.IMPRIME_DANFE_CONFERENCIA, P.IP_NFE, P.PORTA_NFE"
            << "  FROM KAVRO_VEN.PARAMETROS P"
            << " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA";
    q.paramByName("CODIGO_EMPRESA").setValue(empresa);
    q.open();
    ParametrosGeracaoNFe p;
    // A company without a row is not an error: the struct keeps its initial values, with
    // tipoEmissor 0, which is neither of the two emitter types.
    if (q.isEmpty())
        return p;
    p.tipoEmissor = q.fieldByName("TIPO_EMISSOR").asInteger();
    p.pastaDestino = q.fieldByName("PASTA_DESTINO_NFE").asString();
    p.imprimeConferencia = q.fieldByName("IMPRIME_DANFE_CONFERENCIA").asInteger();
    p.ipNfe = q.fieldByName("IP_NFE").asString().trimmed();
    p.portaNfe = inteiroGeracao(q.fieldByName("PORTA_NFE").value()).trimmed();
    return p;
}

std::optional<NotaSolicitadaNFe> leNotaSolicitadaNFe(const db::Database& db, qint64 chave)
{
    db::Query q(db);
    // The left joins keep the invoice in the result when its supplier or entity is missing; an
    // inner join would make it look as if the invoice did not exist.
    q.sql() << "SELECT NE.NOTA_ENTRADA, NE.SERIE, ENT.ID_ENTIDADE, ENT.NOME"
            << "  FROM KAVRO_MAT.NOTA_ENTRADA NE"
            << "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR"
            << "  LEFT JOIN KAVRO_VEN.ENTIDADE ENT ON ENT.ID_ENTIDADE = F.ID_ENTIDADE"
            << " WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA";
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(double(chave));
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    NotaSolicitadaNFe n;
    n.chave = chave;
    // Padding only lengthens: 1234 becomes 000001234, and a number above nine digits stays whole.
    // A null number becomes nine zeros.
    n.numero = inteiroGeracao(q.fieldByName("NOTA_ENTRADA").value()).rightJustified(9, u'0');
    n.serie = q.fieldByName("SERIE").asString().rightJustified(3, u'0');
    // The limit of 40 applies to the key alone; the name after the dash keeps its full length.
    n.destinatario = inteiroGeracao(q.fieldByName("ID_ENTIDADE").value()).left(40) + QStringLiteral(" - ")
                     + q.fieldByName("NOME").asString();
    return n;
}

std::vector<std::array<QString, 4>> notasNaoGeradasNFe(const std::vector<NotaSolicitadaNFe>& solicitadas,
                                                        const std::vector<double>& lidas)
{
    // Both sides are turned into the text of a whole number, so a key read as 1234.0 matches the
    // requested 1234.
    QSet<QString> chavesLidas;
    for (double l : lidas)
        chavesLidas.insert(QString::number(qint64(l)));
    // The rows follow the order of the request, and an invoice requested twice without being read
    // is listed twice.
    std::vector<std::array<QString, 4>> linhas;
    for (const NotaSolicitadaNFe& s : solicitadas) {
        const QString chave = QString::number(s.chave);
        if (!lidas.empty() && chavesLidas.contains(chave))
            continue;
        linhas.push_back({chave, QStringLiteral("Nota: ") + s.numero, QStringLiteral("Série: ") + s.serie,
                          QStringLiteral("Destinatário: ") + s.destinatario});
    }
    return linhas;
}

void gravaCopiaNFe(const db::Database& db, double sequencialNotaEntrada, const QString& texto, const QString& usuario)
{
    db::Query existe(db);
    existe.sql() << "SELECT COUNT(*) QUANTIDADE FROM KAVRO_MAT.ARQUIVO_TEXTO_NFE_ENTRADA"
                 << " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA";
    existe.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNotaEntrada);
    existe.open();
    // A COUNT without grouping returns one row even when nothing matches, so the field can be read
    // without testing for an empty result.
    const bool temCopia = existe.fieldByName("QUANTIDADE").asInteger() > 0;
    db::Query q(db);
    if (temCopia)
        q.sql() << "UPDATE KAVRO_MAT.ARQUIVO_TEXTO_NFE_ENTRADA"
                << "   SET NFE = :NFE, DATA_CRIACAO = SYSDATE, USUARIO_CRIACAO = :USUARIO_CRIACAO"
                << " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA";
    else
        q.sql() << "INSERT INTO KAVRO_MAT.ARQUIVO_TEXTO_NFE_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NFE, DATA_CRIACAO, USUARIO_CRIACAO)"
                << " VALUES (:SEQUENCIAL_NOTA_ENTRADA, :NFE, SYSDATE, :USUARIO_CRIACAO)";
    // Both statements use the same three parameter names, which lets one set of bindings serve the
    // update and the insert.
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNotaEntrada);
    q.paramByName("NFE").setAsString(texto);
    q.paramByName("USUARIO_CRIACAO").setAsString(usuario);
    q.execSql();
}

QString nomeArquivoNFe(qint64 menor, qint64 maior, const QString& usuario, const QDateTime& agora)
{
    // These characters are not allowed in Windows file names, and a slash would also be taken as a
    // folder. Keys 10 and 25 with user A\B on 5 March 2024 at 14:07:09 give
    // NFe_10-25_AB_05032024140709.txt.
    QString limpo = usuario;
    for (QChar c : QStringLiteral("\\/:*?\"<>|"))
        limpo.remove(c);
    // The four values are passed in a single arg call, so a percent sign and digit inside the user
    // name are not taken for a placeholder.
    return QStringLiteral("NFe_%1-%2_%3_%4.txt")
        .arg(QString::number(menor), QString::number(maior), limpo, agora.toString(QStringLiteral("ddMMyyyyHHmmss")));
}

QString caminhoArquivoNFe(const QString& pasta, const QString& nome) { return QDir(pasta).filePath(nome); }

void gravaArquivoNFe(const QString& pasta, const QString& nome, const QByteArray& conteudo)
{
    QFile arquivo(caminhoArquivoNFe(pasta, nome));
    QString erro;
    // Tested before opening, because an empty folder would make the path relative and put the file
    // in the current directory.
    if (pasta.trimmed().isEmpty())
        erro = QStringLiteral("A pasta de destino não está informada.");
    else if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        erro = arquivo.errorString();
    else if (arquivo.write(conteudo) != conteudo.size() || !arquivo.flush())
        erro = arquivo.errorString();
    if (erro.isEmpty()) {
        arquivo.close();
        return;
    }
    throw Error(QStringLiteral(" - Erro ao salvar o arquivo: ") + nome + u'\r' + QStringLiteral("Verifique se o caminho ")
                + pasta + QStringLiteral(" está acessível.") + u'\r' + erro);
}

QString enderecoEmissorNFe(const ParametrosGeracaoNFe& parametros)
{
    return QStringLiteral("http://") + parametros.ipNfe + u':' + parametros.portaNfe + QStringLiteral("/kavro-nfe/");
}

} // namespace kavro::edoc
