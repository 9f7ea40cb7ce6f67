/*
 * Describes the columns of the physical reception grids, decides which ones a layout hides, and
 * sets the display formats of their query fields. The layout is worked out from the shared column
 * table by comparing band titles, so the table and the title constants have to change together.
 * The formats are matched by field name and do not depend on the layout.
 */
#include "inbound/RecepcaoFisicaNota.h"

namespace kavro::inbound {

namespace {

// A name the query does not have is skipped without error. The query must therefore already have
// its fields when this runs, or nothing gets formatted.
void formataCamposRecepcao(db::Query& q, const QStringList& campos, const QString& formato)
{
    for (const QString& c : campos)
        if (db::Field* f = q.findField(c))
            f->displayFormat = formato;
}

// These must match the band titles in the column table letter for letter, accents included;
// otherwise the layout would stop hiding those bands.
const QString kBandaSaidaRecepcao = QStringLiteral("NF Saída");
const QString kBandaComplementoRecepcao = QStringLiteral("NF Compl.");
const QString kBandaDevolucaoRecepcao = QStringLiteral("NF Dev.");

} // namespace

const std::vector<ColunaRecepcaoFisica>& colunasRecepcaoFisica()
{
    // Built once, on the first call, and shared afterwards, so callers can keep the returned
    // reference.
    static const std::vector<ColunaRecepcaoFisica> colunas = [] {
        std::vector<ColunaRecepcaoFisica> v = {
            {QStringLiteral("Produto"), QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("Código")},
            {QStringLiteral("Produto"), QStringLiteral("DESCRICAO_MATERIAL"), QStringLiteral("Produto")},
            {QStringLiteral("Produto"), QStringLiteral("TOLERANCIA_DESC"), QStringLiteral("Tolerância")},
            {QStringLiteral("Produto"), QStringLiteral("UNIDADE_ENTRADA"), QStringLiteral("Und")},
            {QStringLiteral("Produto"), QStringLiteral("DESCONSIDERAR"), QString()},
        };
        // Each entry yields two neighbouring columns, pieces and then kilos, in the order written
        // here. With the five product columns that makes 5 + 9 * 2 = 23.
        const struct {
            const char* banda;
            const char* pecas;
            const char* quilos;
        } pares[] = {
            {"Nota Fiscal", "QTDE_NOTA", "PESO_NOTA"},
            {"Recepção", "QTDE_RECEPCAO", "PESO_RECEPCAO"},
            {"Refaturamento", "QTDE_REFATURAMENTO", "PESO_REFATURAMENTO"},
            {"Ajus.Entrada(-)", "AJUSTE_ENTRADA_PC", "AJUSTE_ENTRADA"},
            {"Ajus.Saída(+)", "AJUSTE_SAIDA_PC", "AJUSTE_SAIDA"},
            {"NF Saída", "QUANTIDADE_SAIDA", "PESO_SAIDA"},
            {"NF Compl.", "QTDE_NF_COMPLEMENTO", "PESO_NF_COMPLEMENTO"},
            {"NF Dev.", "QTDE_NF_DEVOLUCAO", "PESO_NF_DEVOLUCAO"},
            {"Diferença", "DIFERENCA_QTDE", "DIFERENCA_PESO"},
        };
        for (const auto& p : pares) {
            // Band titles carry accents and are read as UTF-8; the field names are plain ASCII,
            // for which Latin-1 is enough.
            v.push_back({QString::fromUtf8(p.banda), QString::fromLatin1(p.pecas), QStringLiteral("Pç")});
            v.push_back({QString::fromUtf8(p.banda), QString::fromLatin1(p.quilos), QStringLiteral("Kg")});
        }
        return v;
    }();
    return colunas;
}

const QStringList& colunasRecepcaoFisicaDet()
{
    // Holds 15 field names and a last empty one, so code walking the list has to expect an entry
    // without a field.
    static const QStringList colunas = {
        QStringLiteral("CODIGO_MATERIAL"),     QStringLiteral("DESCRICAO_PRODUTO"),  QStringLiteral("UNIDADE"),
        QStringLiteral("QTDE_NOTA"),           QStringLiteral("PESO_NOTA"),          QStringLiteral("QTDE_RECEPCAO"),
        QStringLiteral("PESO_RECEPCAO"),       QStringLiteral("QTDE_REFATURAMENTO"), QStringLiteral("PESO_REFATURAMENTO"),
        QStringLiteral("QTDE_AJUSTE_ENTRADA"), QStringLiteral("QTDE_AJUSTE_SAIDA"),  QStringLiteral("QTDE_COMPLEMENTO"),
        QStringLiteral("PESO_COMPLEMENTO"),    QStringLiteral("QTDE_DEVOLUCAO"),     QStringLiteral("PESO_DEVOLUCAO"),
        QString(),
    };
    return colunas;
}

LayoutRecepcaoFisica layoutRecepcaoFisica(bool layoutOcorrencia, int larguraBase, int larguraTolerancia)
{
    LayoutRecepcaoFisica l;
    // The occurrence layout hides the tolerance column and gives its width to the product: 200 and
    // 60 make 260, against 200 in the other layout.
    l.larguraProduto = layoutOcorrencia ? larguraBase + larguraTolerancia : larguraBase;
    l.ocultas << QStringLiteral("DESCONSIDERAR");
    if (layoutOcorrencia)
        l.ocultas << QStringLiteral("TOLERANCIA_DESC");
    for (const ColunaRecepcaoFisica& c : colunasRecepcaoFisica()) {
        // The occurrence layout drops the complement and return bands, the other one only the
        // outgoing band. That leaves 6 hidden fields and 8 visible bands in the first case, 3 and
        // 9 in the second.
        const bool oculta = layoutOcorrencia ? (c.banda == kBandaComplementoRecepcao || c.banda == kBandaDevolucaoRecepcao)
                                             : c.banda == kBandaSaidaRecepcao;
        if (oculta)
            l.ocultas << c.campo;
        else if (!l.bandasVisiveis.contains(c.banda))
            l.bandasVisiveis << c.banda;
    }
    return l;
}

void aplicaFormatosRecepcaoFisica(db::Query& q)
{
    // In this query the plain AJUSTE fields are kilos and take four decimals, while those ending
    // in _PC are pieces and take two. PESO_SAIDA is the one weight with three.
    formataCamposRecepcao(q,
                          {QStringLiteral("PESO_NOTA"), QStringLiteral("PESO_RECEPCAO"), QStringLiteral("PESO_REFATURAMENTO"),
                           QStringLiteral("PESO_NF_DEVOLUCAO"), QStringLiteral("PESO_NF_COMPLEMENTO"), QStringLiteral("AJUSTE_ENTRADA"),
                           QStringLiteral("AJUSTE_SAIDA"), QStringLiteral("DIFERENCA_PESO")},
                          QStringLiteral("#,###,###,##0.0000"));
    formataCamposRecepcao(q, {QStringLiteral("PESO_SAIDA")}, QStringLiteral("#,###,###,##0.000"));
    formataCamposRecepcao(q,
                          {QStringLiteral("QTDE_NOTA"), QStringLiteral("QTDE_RECEPCAO"), QStringLiteral("QTDE_REFATURAMENTO"),
                           QStringLiteral("QTDE_NF_DEVOLUCAO"), QStringLiteral("QTDE_NF_COMPLEMENTO"), QStringLiteral("DIFERENCA_QTDE"),
                           QStringLiteral("QUANTIDADE_SAIDA"), QStringLiteral("AJUSTE_SAIDA_PC"), QStringLiteral("AJUSTE_ENTRADA_PC")},
                          QStringLiteral("#,###,###,##0.00"));
}

void aplicaFormatosRecepcaoFisicaDet(db::Query& q)
{
    // Field names differ from the main query, and weights show three decimals here instead of
    // four. The QTDE_AJUSTE fields are formatted like weights despite their prefix.
    formataCamposRecepcao(q,
                          {QStringLiteral("PESO_NOTA"), QStringLiteral("PESO_RECEPCAO"), QStringLiteral("PESO_REFATURAMENTO"),
                           QStringLiteral("PESO_DEVOLUCAO"), QStringLiteral("PESO_COMPLEMENTO"), QStringLiteral("QTDE_AJUSTE_ENTRADA"),
                           QStringLiteral("QTDE_AJUSTE_SAIDA")},
                          QStringLiteral("#,###,###,##0.000"));
    formataCamposRecepcao(q,
                          {QStringLiteral("QTDE_NOTA"), QStringLiteral("QTDE_RECEPCAO"), QStringLiteral("QTDE_DEVOLUCAO"),
                           QStringLiteral("QTDE_COMPLEMENTO")},
                          QStringLiteral("#,###,###,##0.00"));
    // Kept out of the list above because it shows whole numbers here, though the main query gives
    // the same field name two decimals.
    formataCamposRecepcao(q, {QStringLiteral("QTDE_REFATURAMENTO")}, QStringLiteral("#,###,###,##0"));
}

} // namespace kavro::inbound
