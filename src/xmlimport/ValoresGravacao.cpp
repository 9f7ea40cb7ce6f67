/*
 * Checks numbers against the table column they are bound for and turns a refusal into an Error
 * with a readable caption and row. Two entry points share the same sign rule: confereValoresItens
 * walks the item rows in memory before they are summed, and executaValoresConferidos checks a
 * prepared statement's own numbers just before running it. The first knows its columns from
 * kCamposItens; the second gets them from the database layer and looks up the caption through
 * legendaColuna. Both stop at the first refusal, so one message names one value.
 */
#include "xmlimport/ValoresGravacao.h"

#include "platform/core/Exceptions.h"
#include "platform/db/ColumnNumbers.h"
#include "platform/db/Query.h"

namespace kavro::xmlimport {

namespace {

// Both names carry the schema and are compared exactly, case included; a table spelled otherwise
// would miss its captions and, for the conversion table, its stricter sign.
const QString kItem = QStringLiteral("KAVRO_MAT.ITEM_ENTRADA");
const QString kConversao = QStringLiteral("KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO");

// A field of the item table, the column it is written to and its caption on the grid.
struct CampoValor {
    const char* campo;
    const QString& tabela;
    const char* coluna;
    // UTF-8 text, since captions carry accents; the field and column names are plain ASCII and are
    // read as Latin-1.
    const char* legenda;
};

// The order decides which fault of a row is reported. FatorConversao comes first, so a row with
// factor -1 and QuantidadeConvertida -10 is refused for "Fator", the cause, not for "Qtde
// Estoque".
const CampoValor kCamposItens[] = {
    {"FatorConversao", kConversao, "FATOR", "Fator"},
    {"ProdutoQtde", kItem, "QUANTIDADE_CONVERSAO", "Qtde"},
    {"QuantidadeConvertida", kItem, "QUANTIDADE", "Qtde Estoque"},
    {"QuantidadeCompra", kItem, "QUANTIDADE_UND", "Qtde Compra"},
    {"ProdutoValor", kItem, "VALOR_MERCADORIA", "Valor"},
    {"DescontoItem", kItem, "VALOR_DESCONTO_ITEM", "Desconto"},
    {"DespesasAcessorias", kItem, "DESPESAS_ACESSORIAS", "Despesas Acessórias"},
    {"ValorFrete", kItem, "VALOR_FRETE", "Frete"},
    {"QtdeCxPc", kItem, "QUANTIDADE_CAIXA", "Qtde Cx/Pç"},
    {"AliquotaIcms", kItem, "ICMS", "Alíq. ICMS"},
    {"ReducaoIcms", kItem, "REDUCAO_ICMS", "% Redução ICMS"},
    {"BaseCalculoIcms", kItem, "BASE_CALCULO_ICMS", "Base de Cálculo ICMS"},
    {"ValorIcms", kItem, "VALOR_ICMS_NFE", "Valor ICMS"},
    {"AliquotaIcmsST", kItem, "ALIQUOTA_ICMS_ST", "Alíq. ICMS ST"},
    {"BaseCalculoIcmsST", kItem, "BASE_CALCULO_ICMS_ST", "Base de Cálculo ICMS ST"},
    {"ValorIcmsST", kItem, "VALOR_ICMS_ST", "Valor ICMS ST"},
    {"AliquotaIPI", kItem, "IPI", "Alíq. IPI"},
    {"BaseCalculoIPI", kItem, "BASE_CALCULO_IPI", "Base de Cálculo IPI"},
    {"ValorIPI", kItem, "VALOR_IPI", "Valor IPI"},
    {"AliquotaPis", kItem, "ALIQUOTA_PIS", "Alíq. PIS"},
    {"BaseCalculoPIS", kItem, "BASE_CALCULO_PIS", "Base de Cálculo PIS"},
    {"ValorPIS", kItem, "VALOR_PIS_NFE", "Valor PIS"},
    {"AliquotaCofins", kItem, "ALIQUOTA_COFINS", "Alíq. COFINS"},
    {"BaseCalculoCofins", kItem, "BASE_CALCULO_COFINS", "Base de Cálculo COFINS"},
    {"ValorCofins", kItem, "VALOR_COFINS_NFE", "Valor COFINS"},
    {"BASE_CALCULO_ICMS_ST_RETIDO", kItem, "BASE_CALCULO_ICMS_ST_RETIDO", "Base de Cálculo ICMS ST Retido"},
    {"ALIQUOTA_ICMS_ST_RETIDO", kItem, "ALIQUOTA_ICMS_ST_RETIDO", "Alíq. ICMS ST Retido"},
    {"ALIQUOTA_RED_ICMS_ST_RETIDO", kItem, "ALIQUOTA_RED_ICMS_ST_RETIDO", "Alíq. Reduzida ICMS ST Retido"},
    {"VALOR_ICMS_ST_RETIDO", kItem, "VALOR_ICMS_ST_RETIDO", "Valor ICMS ST Retido"},
};

// Captions of the columns the save fills from values of its own making (totals, unit prices,
// titles, cost objects); the other columns are named by the grid's caption of their field.
const struct {
    // Part of the key because column names repeat across tables: VALOR is "Valor" in TITULO_PAGAR
    // but "Valor da Distribuição Financeira" in OBJETO_CUSTO_ITEM_ENTRADA.
    const char* tabela;
    const char* coluna;
    const char* legenda;
} kLegendasColunas[] = {
    {"KAVRO_MAT.ITEM_ENTRADA", "VALOR_TOTAL", "Valor Total do item"},
    {"KAVRO_MAT.ITEM_ENTRADA", "VALOR_UNITARIO", "Valor Unitário"},
    {"KAVRO_MAT.ITEM_ENTRADA", "VALOR_UNITARIO_ITEM", "Unitário"},
    {"KAVRO_MAT.ITEM_ENTRADA", "ALIQUOTA_IPI_NFE", "Alíq. IPI"},
    {"KAVRO_MAT.ITEM_ENTRADA", "VALOR_IPI_NFE", "Valor IPI"},
    {"KAVRO_MAT.ITEM_ENTRADA", "ALIQUOTA_ICMS_NFE", "Alíq. ICMS"},
    {"KAVRO_MAT.ITEM_ENTRADA", "ALIQUOTA_REDUCAO_ICMS_ST", "% Redução ICMS"},
    {"KAVRO_MAT.NOTA_ENTRADA", "VALOR_TOTAL", "Valor Total da nota"},
    {"KAVRO_MAT.NOTA_ENTRADA", "TOTAL_PRODUTOS", "Total dos Produtos"},
    {"KAVRO_MAT.NOTA_ENTRADA", "DESPESAS_ACESSORIAS", "Despesas Acessórias"},
    {"KAVRO_MAT.NOTA_ENTRADA", "DESCONTOS", "Descontos"},
    {"KAVRO_MAT.NOTA_ENTRADA", "VALOR_IPI", "Valor IPI"},
    {"KAVRO_MAT.NOTA_ENTRADA", "FRETE", "Frete"},
    {"KAVRO_MAT.NOTA_ENTRADA", "PESO_BRUTO", "Peso Bruto"},
    {"KAVRO_MAT.NOTA_ENTRADA", "PESO_LIQUIDO", "Peso Líquido"},
    {"KAVRO_MAT.NOTA_ENTRADA", "SUBSTITUICAO_ICMS", "Substituição ICMS"},
    {"KAVRO_MAT.NOTA_ENTRADA", "VALOR_SERVICO", "Valor do Serviço"},
    {"KAVRO_MAT.NOTA_ENTRADA", "NOTA_ENTRADA", "Número da nota"},
    {"KAVRO_FIN.TITULO_PAGAR", "VALOR", "Valor"},
    {"KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA", "VALOR", "Valor da Distribuição Financeira"},
};

// The sign of a column the import writes.
db::NumberSign sinalImportacao(const QString& tabela, const QString& coluna)
{
    // Zero is refused for this column alone; elsewhere it is an ordinary value, such as an item
    // without discount.
    if (tabela == kConversao && coluna == QLatin1String("FATOR"))
        return db::NumberSign::Positive;
    return db::NumberSign::NotNegative;
}

// A column's caption: the grid's for a column a field of the item table is written to, the fixed
// one above, else its name made readable.
QString legendaColuna(const QString& tabela, const QString& coluna)
{
    for (const auto& l : kLegendasColunas)
        if (tabela == QLatin1String(l.tabela) && coluna == QLatin1String(l.coluna))
            return QString::fromUtf8(l.legenda);
    for (const CampoValor& c : kCamposItens)
        if (tabela == c.tabela && coluna == QLatin1String(c.coluna))
            return QString::fromUtf8(c.legenda);
    // A column in neither list still gets a name, so a newly written column needs no entry here to
    // be checked.
    return db::readableColumnName(coluna);
}

} // namespace

int executaValoresConferidos(db::Query& statement, const QString& onde)
{
    // The sign is asked per column, since one statement can write columns with different rules.
    const auto recusa = db::numberOutsideColumns(statement, [](const db::ColumnParam& c) { return sinalImportacao(c.table, c.column); });
    // Thrown ahead of execSql, so a refused statement is never sent.
    if (recusa)
        throw Error(db::numberRefusalMessage(recusa->refusal, legendaColuna(recusa->column.table, recusa->column.column), onde));
    return statement.execSql();
}

void confereValoresItens(db::Query& itens)
{
    // Row by row, then field by field: a fault in the first row is reported before any in the
    // second. A table without rows passes.
    for (int linha = 0; linha < itens.recordCount(); ++linha)
        for (const CampoValor& c : kCamposItens) {
            const db::Field* f = itens.findField(QLatin1String(c.campo));
            // A field the table lacks is skipped without a message, so a name in kCamposItens that
            // matches no field leaves its column unchecked here.
            if (!f)
                continue;
            const QString coluna = QLatin1String(c.coluna);
            const auto recusa = db::numberRefusal(c.tabela, coluna, itens.valueAt(linha, f->index()), sinalImportacao(c.tabela, coluna));
            if (!recusa)
                continue;
            // Reads another field of the same row for the message; a missing field gives an empty
            // text, like a blank one.
            const auto texto = [&](const char* campo) {
                const db::Field* k = itens.findField(QLatin1String(campo));
                return k ? db::convert::toString(itens.valueAt(linha, k->index())).trimmed() : QString();
            };
            // Without an id_item the position counted from 1 stands in: linha 0 becomes "do item
            // 1".
            QString onde = QStringLiteral("do item %1").arg(texto("id_item").isEmpty() ? QString::number(linha + 1) : texto("id_item"));
            if (const QString de = texto("ProdutoDe"); !de.isEmpty())
                onde += QStringLiteral(" (produto %1)").arg(de);
            // The caption comes straight from the entry being checked, so legendaColuna is not
            // needed here.
            throw Error(db::numberRefusalMessage(*recusa, QString::fromUtf8(c.legenda), onde));
        }
}

} // namespace kavro::xmlimport
