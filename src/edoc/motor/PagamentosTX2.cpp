/*
 * Gives the card brand code of a payment, the test for the newer payment codes and the e-mail
 * lines of a coupon. One brand table feeds four functions: the coupon's pair searches for the
 * brand inside a description, the NF-e's pair wants the whole name. Each pair has a C++ and a SQL
 * form of one rule, so a change to one form must be made in the other.
 */
#include "edoc/motor/PagamentosTX2.h"

#include <QRegularExpression>
#include <utility>

namespace kavro::edoc {
namespace {

// The brands in the order they are tried, with their published codes.
const std::pair<const char*, const char*> kBandeirasCartao[] = {
    {"VISA", "01"},       {"MASTERCARD", "02"}, {"AMERICAN%EXPRESS", "03"}, {"SOROCRED", "04"},  {"DINERS%CLUB", "05"},
    {"ELO", "06"},        {"HIPERCARD", "07"},  {"AURA", "08"},             {"CABAL", "09"},     {"ALELO", "10"},
    {"BANES CARD", "11"}, {"CALCARD", "12"},    {"CREDZ", "13"},            {"DISCOVER", "14"},  {"GOODCARD", "15"},
    {"GREENCARD", "16"},  {"HIPER", "17"},      {"JCB", "18"},              {"MAIS", "19"},      {"MAXVAN", "20"},
    {"POLICARD", "21"},   {"REDECOMPRAS", "22"}, {"SODEXO", "23"},          {"VALECARD", "24"},  {"VEROCHEQUE", "25"},
    {"VR", "26"},         {"TICKET", "27"},
};

} // namespace

QString bandeiraCartaoCupom(const QString& descricao)
{
    const QString texto = descricao.toUpper();
    // The order of the table decides when several brands fit: "HIPERCARD CREDITO" contains both
    // HIPERCARD and HIPER and gets 07, because HIPERCARD is tried first.
    for (const auto& [padrao, codigo] : kBandeirasCartao) {
        const QString p = QString::fromLatin1(padrao);
        const QStringList partes = p.split(QLatin1Char('%'));
        QString expressao;
        // Each "%" becomes ".*" and the parts are escaped, so "DINERS%CLUB" is searched as
        // "DINERS.*CLUB" and finds "DINERS INT. CLUB". The match is not anchored, so text before
        // and after the brand is allowed.
        for (const QString& parte : partes)
            expressao += (expressao.isEmpty() ? QString() : QStringLiteral(".*")) + QRegularExpression::escape(parte);
        if (QRegularExpression(expressao, QRegularExpression::DotMatchesEverythingOption).match(texto).hasMatch())
            return QString::fromLatin1(codigo);
    }
    return QStringLiteral("99");
}

QString bandeiraCartaoCupomSql(const QString& expressao)
{
    QString sql = QStringLiteral("CASE");
    // CASE takes the first WHEN that is true, which keeps the table's order. In '%%2%' the outer
    // signs are LIKE wildcards around the marker %2, giving LIKE '%VISA%'. A null expression
    // matches no WHEN and ends in '99'.
    for (const auto& [padrao, codigo] : kBandeirasCartao)
        sql += QStringLiteral(" WHEN UPPER(%1) LIKE '%%2%' THEN '%3'").arg(expressao, QLatin1String(padrao), QLatin1String(codigo));
    return sql + QStringLiteral(" ELSE '99' END");
}

QString bandeiraCartaoNFe(const QString& bandeira)
{
    const QString texto = bandeira.toUpper();
    // Both spellings are answered before the table is read, so the loop leaves that entry out.
    if (texto == QLatin1String("AMEREICAN EXPRESS") || texto == QLatin1String("AMERICAN EXPRESS"))
        return QStringLiteral("03");
    for (const auto& [padrao, codigo] : kBandeirasCartao) {
        // In this rule "%" stands for one blank: "DINERS%CLUB" is compared as "DINERS CLUB".
        // Equality is strict, so "VISA ELECTRON" gives 99 here and 01 in bandeiraCartaoCupom.
        const QString nome = QString::fromLatin1(padrao).replace(QLatin1Char('%'), QLatin1Char(' '));
        if (nome != QLatin1String("AMERICAN EXPRESS") && texto == nome)
            return QString::fromLatin1(codigo);
    }
    return QStringLiteral("99");
}

QString bandeiraCartaoNFeSql(const QString& expressao)
{
    QString sql = QStringLiteral("CASE WHEN UPPER(%1) IN ('AMEREICAN EXPRESS', 'AMERICAN EXPRESS') THEN '03'").arg(expressao);
    for (const auto& [padrao, codigo] : kBandeirasCartao) {
        const QString nome = QString::fromLatin1(padrao).replace(QLatin1Char('%'), QLatin1Char(' '));
        // The entry already covered by the IN above is skipped, so each brand has one WHEN, such
        // as UPPER(x) = 'DINERS CLUB' THEN '05'.
        if (nome != QLatin1String("AMERICAN EXPRESS"))
            sql += QStringLiteral(" WHEN UPPER(%1) = '%2' THEN '%3'").arg(expressao, nome, QLatin1String(codigo));
    }
    return sql + QStringLiteral(" ELSE '99' END");
}

bool codigoPagamentoNotaTecnica2020006(const QString& tPag)
{
    static const QStringList codigos = {QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("18"), QStringLiteral("19")};
    // The codes are compared as text: " 17 " is accepted after trimming, "017" is not.
    return codigos.contains(tPag.trimmed());
}

QStringList linhasEmailCupom(const QString& email, TipoEnvioEmailCupom tipo)
{
    // Trimming serves only this test; the address goes into its line as it was received.
    if (email.trimmed().isEmpty())
        return {};
    const bool nfce = tipo == TipoEnvioEmailCupom::NFCe;
    return {QStringLiteral("EmailDestinatario=") + email,
            nfce ? QStringLiteral("Assunto= Você recebeu uma NFC-e!") : QStringLiteral("Assunto= Você recebeu uma NF-e!"),
            nfce ? QStringLiteral("Texto=Segue em anexo o XML e o PDF da NFC-e") : QStringLiteral("Texto=Segue em anexo o XML e o PDF da NF-e"),
            QStringLiteral("AnexaPDF=1")};
}

} // namespace kavro::edoc
