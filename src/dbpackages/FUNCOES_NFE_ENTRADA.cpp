/*
 * Answers the values that the NF-e text needs about an inbound invoice, reading the database again
 * at each call. The access key is the longest path: a usable stored key is returned at once,
 * otherwise 43 digits are joined from fixed-width parts and a check digit is added. A part too
 * long for its positions becomes empty text, which makes the whole key Null. The operation names
 * take their codes and order from FUNCOES_TRIBUTACAO_ENTRADA.
 */
#include "dbpackages/FUNCOES_NFE_ENTRADA.h"

#include "dbpackages/FUNCOES_TRIBUTACAO_ENTRADA.h"
#include "dbpackages/SO_NUMERO.h"
#include "platform/db/Query.h"

#include <QHash>
#include <QStringList>
#include <cmath>

namespace kavro::dbpackages::FUNCOES_NFE_ENTRADA {

namespace {

// Accepts ASCII digits only, where QChar::isDigit would take digits of other scripts too. Empty
// text passes, so callers settle the length or emptiness themselves.
bool soDigitosChave(const QString& s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The digits of a value padded with zeros to its positions; empty when it does not fit.
QString posicoesChave(const QString& digitos, int largura)
{
    // At width 3, "7" gives "007" and "1234" gives empty text: cutting it would shift no position
    // but would name another document.
    return digitos.size() > largura ? QString() : digitos.rightJustified(largura, QLatin1Char('0'));
}

QString inteiroChave(const QVariant& v)
{
    if (v.isNull())
        return {};
    const double d = db::convert::toFloat(v);
    if (d < 0 || d != std::floor(d))
        return {};
    // Printed through an integer because QString::number of a double keeps six significant digits
    // and would write 1234567 as 1.23457e+06.
    return QString::number(qlonglong(d));
}

} // namespace

// Expects digits only, as digitValue answers -1 for other characters. Shown on a short text, "123"
// sums 3*2 + 2*3 + 1*4 = 16; 16 % 11 is 5, so the digit is 11 - 5 = 6.
int digitoChaveAcesso(const QString& digitos43)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos43.size() - 1; i >= 0; --i) {
        soma += digitos43.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

QVariant CHAVE_ACESSO_NFE(const db::Database& db, double sequencialNotaEntrada, const QString& tipo)
{
    if (tipo.trimmed().toUpper() != QLatin1String("E"))
        return {};
    // The left joins keep the invoice's row when its company, category or model is absent, so a
    // stored key is still found.
    db::Query q(db);
    q.sql() << "SELECT NE.CHAVE_ACESSO_NFE, NE.DATA_EMISSAO, NE.SERIE, NE.NOTA_ENTRADA, E.CGC, E.UF, MD.CODIGO"
            << "  FROM KAVRO_MAT.NOTA_ENTRADA NE"
            << "  LEFT JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = NE.CODIGO_EMPRESA"
            << "  LEFT JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA CN ON CN.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA"
            << "  LEFT JOIN KAVRO_FIS.MODELO_DOCUMENTO_EFD MD ON MD.ID_MODELO_DOCUMENTO_EFD = CN.ID_MODELO_DOCUMENTO_EFD"
            << " WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA";
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNotaEntrada);
    q.open();
    if (q.isEmpty())
        return {};
    const QString guardada = q.fieldByName("CHAVE_ACESSO_NFE").asString().trimmed();
    // Only length and digits are tested; the check digit of a stored key is not recomputed.
    if (guardada.size() == 44 && soDigitosChave(guardada))
        return guardada;

    const QString uf = posicoesChave(inteiroChave(CODIGO_UF_IBGE(db, q.fieldByName("UF").value())), 2);
    const QDate emissao = q.fieldByName("DATA_EMISSAO").asDate();
    const QString cnpj = posicoesChave(SO_NUMERO(q.fieldByName("CGC").value()).toString(), 14);
    QString modelo = q.fieldByName("CODIGO").asString().trimmed();
    if (modelo.isEmpty())
        modelo = QStringLiteral("55");
    // A model with letters, or with more than two digits, ends as empty text and so gives a Null
    // key.
    modelo = soDigitosChave(modelo) ? posicoesChave(modelo, 2) : QString();
    QString serie = SO_NUMERO(q.fieldByName("SERIE").value()).toString();
    if (serie.isEmpty())
        serie = QStringLiteral("1");
    serie = posicoesChave(serie, 3);
    const QString numero = posicoesChave(inteiroChave(q.fieldByName("NOTA_ENTRADA").value()), 9);
    // The invoice's own key fills the code positions, so repeated calls compose the same key while
    // the data stays the same. From 1000000000 on it no longer fits.
    const QString codigo = posicoesChave(inteiroChave(sequencialNotaEntrada), 9);
    if (uf.isEmpty() || !emissao.isValid() || cnpj.isEmpty() || modelo.isEmpty() || serie.isEmpty() || numero.isEmpty()
        || codigo.isEmpty())
        return {};
    // The widths must add up to 43: 2 + 4 + 14 + 2 + 3 + 9 + 9. The check digit then makes 44.
    const QString chave43 = uf + emissao.toString(QStringLiteral("yyMM")) + cnpj + modelo + serie + numero + codigo;
    return QVariant(chave43 + QString::number(digitoChaveAcesso(chave43)));
}

QVariant CODIGO_UF_IBGE(const db::Database& db, const QVariant& uf)
{
    const QString sigla = db::convert::toString(uf).trimmed();
    if (sigla.isEmpty())
        return {};
    db::Query q(db);
    // MIN answers one row even for a state without cities; its Null becomes empty text and fails
    // the length test below. A lowest code of 3500105 gives 35.
    q.sql() << "SELECT MIN(CID.CODIGO_MUNICIPIO_IBGE) CODIGO"
            << "  FROM KAVRO_FIN.CIDADE CID"
            << " WHERE CID.UF = :UF"
            << "   AND CID.CODIGO_MUNICIPIO_IBGE IS NOT NULL";
    q.paramByName("UF").setAsString(sigla);
    q.open();
    const QString codigo = inteiroChave(q.fieldByName("CODIGO").value());
    if (codigo.size() < 2)
        return {};
    return QVariant(codigo.left(2).toInt());
}

QVariant CONCATENA_CFOP_ENTRADA(const db::Database& db, double sequencialNotaEntrada)
{
    const QStringList codigos =
        FUNCOES_TRIBUTACAO_ENTRADA::F_NATUREZA_OPERACAO(db, sequencialNotaEntrada).split(u'/', Qt::SkipEmptyParts);
    if (codigos.isEmpty())
        return {};
    db::Query q(db);
    q.sql() << "SELECT N.CODIGO_NATUREZA_OPERACAO, N.NOME"
            << "  FROM KAVRO_MAT.NATUREZA_OPERACAO N"
            << " WHERE N.CODIGO_NATUREZA_OPERACAO IN (SELECT T.CODIGO_NATUREZA_OPERACAO"
            << "                                        FROM KAVRO_MAT.TRIBUTACAO_ENTRADA T"
            << "                                       WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)";
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNotaEntrada);
    q.open();
    // Names are keyed by the code as whole-number text, the form in which the split codes arrive;
    // a differing form would find no name.
    QHash<QString, QString> nomes;
    for (; !q.eof(); q.next())
        nomes.insert(inteiroChave(q.fieldByName("CODIGO_NATUREZA_OPERACAO").value()),
                     q.fieldByName("NOME").asString().trimmed());
    QStringList partes;
    // Walks the codes rather than the query's rows, because that query has no ORDER BY. Two codes
    // with the same name list it twice.
    for (const QString& codigo : codigos) {
        const QString nome = nomes.value(codigo);
        if (!nome.isEmpty())
            partes << nome;
    }
    return partes.isEmpty() ? QVariant() : QVariant(partes.join(u'/'));
}

QVariant COMPLETAR_IE(const QVariant& inscricao, const QVariant&, const QVariant&)
{
    const QString ie = db::convert::toString(inscricao).trimmed();
    return ie.isEmpty() ? QVariant() : QVariant(ie);
}

IcmsSubstituicao icmsSubstituicaoEntrada(const db::Database& db, double sequencialNotaEntrada)
{
    db::Query q(db);
    q.sql() << "SELECT SUM(I.BASE_CALCULO_ICMS_ST) BASE, SUM(I.VALOR_ICMS_ST) VALOR"
            << "  FROM KAVRO_MAT.ITEM_ENTRADA I"
            << " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA";
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNotaEntrada);
    q.open();
    return {q.fieldByName("BASE").asFloat(), q.fieldByName("VALOR").asFloat()};
}

// Each of these two runs the whole query; a caller that needs both sums should call
// icmsSubstituicaoEntrada once.
double BASE_ICMS_SUBSTITUICAO_ENTR(const db::Database& db, double s) { return icmsSubstituicaoEntrada(db, s).base; }
double VALOR_ICMS_SUBSTITUICAO_ENTR(const db::Database& db, double s) { return icmsSubstituicaoEntrada(db, s).valor; }

} // namespace kavro::dbpackages::FUNCOES_NFE_ENTRADA
