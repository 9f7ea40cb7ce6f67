/*
 * Translates state letters and emission codes into captions through fixed hash tables, each built
 * on the first call that reaches it and only read afterwards. Input is normalised before the
 * look-up. The routines differ in how they treat an unknown code: a default caption, Null or the
 * caller's own text.
 */
#include "dbpackages/KAVRO_NFE.h"

#include "platform/db/Field.h"

namespace kavro::dbpackages::KAVRO_NFE {

QVariant DESCRICAO_SITUACAO(const QVariant& situacao, const QString& tipo)
{
    // Trimming and upper-casing let " a " find "A". An empty letter leaves before a table is
    // chosen, so it is not reported as FECHADA.
    const QString letra = db::convert::toString(situacao).trimmed().toUpper();
    if (letra.isEmpty())
        return {};
    // The type must be settled first because the tables reuse letters: "D" is DIVERGÊNCIAS for an
    // inbound invoice but Digitação for a fiscal document.
    if (tipo.trimmed().compare(QLatin1String("NE"), Qt::CaseInsensitive) == 0) {
        static const QHash<QString, QString> notaEntrada{
            {"A", QStringLiteral("ABERTA")},      {"D", QStringLiteral("DIVERGÊNCIAS")},
            {"V", QStringLiteral("ADVERTÊNCIAS")}, {"O", QStringLiteral("AG. ANÁLISE")},
            {"L", QStringLiteral("ANALISADO")},   {"C", QStringLiteral("CANCELADA")},
            {"R", QStringLiteral("DENEGADA")}};
        return notaEntrada.value(letra, QStringLiteral("FECHADA"));
    }
    static const QHash<QString, QString> documento{
        {"A", QStringLiteral("Autorizada")},   {"C", QStringLiteral("Cancelada")},
        {"P", QStringLiteral("Processamento")}, {"G", QStringLiteral("Denegada")},
        {"E", QStringLiteral("Encerrada")},    {"X", QStringLiteral("Consumo Indevido")},
        {"D", QStringLiteral("Digitação")},    {"I", QStringLiteral("Inutilizada")}};
    const auto it = documento.constFind(letra);
    return it == documento.constEnd() ? QVariant() : QVariant(*it);
}

QVariant DESCRICAO_FORMA_EMISSAO(const QVariant& forma)
{
    // A blank text is turned away before the conversion to a number.
    if (forma.isNull() || db::convert::toString(forma).trimmed().isEmpty())
        return {};
    const double codigo = db::convert::toFloat(forma);
    static const QHash<int, QString> nomes{{1, QStringLiteral("Normal")}, {2, QStringLiteral("FS-IA")},
                                           {3, QStringLiteral("SCAN")},   {4, QStringLiteral("EPEC")},
                                           {5, QStringLiteral("FS-DA")},  {6, QStringLiteral("SVC-AN")},
                                           {7, QStringLiteral("SVC-RS")}, {9, QStringLiteral("Off-line")}};
    // A fractional code is refused here, since the cast below would turn 1.5 into 1 and answer
    // Normal.
    if (codigo != double(int(codigo)))
        return {};
    const auto it = nomes.constFind(int(codigo));
    return it == nomes.constEnd() ? QVariant() : QVariant(*it);
}

SituacaoTela DESCRICAO_SITUACAO_TELAS(const QString& situacao)
{
    struct Caixa {
        const char16_t* legenda;
        const char* cor;
    };
    // These letters do not follow the inbound invoice table above: here "D" is Abertas and "I" is
    // Divergentes, while there "A" is ABERTA and "D" is DIVERGÊNCIAS. A letter from one set must
    // not be looked up in the other.
    static const QHash<QString, Caixa> caixas{
        {"D", {u"Abertas", "clWindowText"}},  {"V", {u"Advertências", "clOlive"}},
        {"I", {u"Divergentes", "clRed"}},     {"C", {u"Canceladas", "clGray"}},
        {"R", {u"Denegadas", "clMaroon"}},    {"F", {u"Fechadas", "clGreen"}},
        {"O", {u"Ag. Análise", "clPurple"}},  {"L", {u"Analisado", "clTeal"}}};
    const auto it = caixas.constFind(situacao.trimmed().toUpper());
    if (it == caixas.constEnd())
        return {situacao, QStringLiteral("clWindowText")};
    return {QString::fromUtf16(it->legenda), QString::fromLatin1(it->cor)};
}

} // namespace kavro::dbpackages::KAVRO_NFE
