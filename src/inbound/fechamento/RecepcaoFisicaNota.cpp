/*
 * Describes the two grids that compare an inbound invoice with what was physically received, and
 * writes the query behind the detailed one. The main grid starts from one column list, which
 * layoutRecepcaoFisica walks to decide the bands shown and the columns hidden. The detail is a
 * single SQL text made of seven sources with a common column order, added up by parent material
 * and product. Number formats are set by field name on a query the caller supplies, with one
 * function for each grid because their column names differ. Nothing here runs a query: the caller
 * binds :p_sequencial_nota and opens it.
 */
#include "inbound/fechamento/RecepcaoFisicaNota.h"

#include <QStringList>

namespace kavro::inbound {

namespace {

// A name the query does not have is skipped without an error, so a misspelt or renamed column just
// keeps the format it had. Call it when the query already has its fields.
void formataCamposRecepcao(db::Query& q, const QStringList& campos, const QString& formato)
{
    for (const QString& c : campos)
        if (db::Field* f = q.findField(c))
            f->displayFormat = formato;
}

// These three texts must match the band names in colunasRecepcaoFisica letter for letter, because
// layoutRecepcaoFisica compares them to choose what to hide. A caption changed in one place only
// would bring its columns back into view.
const QString kBandaSaidaRecepcao = QStringLiteral("NF Saída");
const QString kBandaComplementoRecepcao = QStringLiteral("NF Compl.");
const QString kBandaDevolucaoRecepcao = QStringLiteral("NF Dev.");

} // namespace

// The list is built on the first call and kept until the program ends, so references to it and its
// elements stay valid. Its order is also the order in which layoutRecepcaoFisica returns the
// visible bands.
const std::vector<ColunaRecepcaoFisica>& colunasRecepcaoFisica()
{
    static const std::vector<ColunaRecepcaoFisica> colunas = [] {
        // These five share the band Produto. DESCONSIDERAR has no caption because both layouts
        // hide it, though it remains in the list as a column.
        std::vector<ColunaRecepcaoFisica> v = {
            {QStringLiteral("Produto"), QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("Código")},
            {QStringLiteral("Produto"), QStringLiteral("DESCRICAO_MATERIAL"), QStringLiteral("Produto")},
            {QStringLiteral("Produto"), QStringLiteral("TOLERANCIA_DESC"), QStringLiteral("Tolerância")},
            {QStringLiteral("Produto"), QStringLiteral("UNIDADE_ENTRADA"), QStringLiteral("Und")},
            {QStringLiteral("Produto"), QStringLiteral("DESCONSIDERAR"), QString()},
        };
        // One row for each band, with its pieces column and its kilos column. In the two
        // adjustment rows the plain name holds the kilos and the suffix _PC marks the pieces, so
        // the pair must not be swapped by analogy with the QTDE and PESO names.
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
        // Nine pairs add 18 columns to the five above, 23 in all, with pieces before kilos in each
        // band.
        for (const auto& p : pares) {
            v.push_back({QString::fromUtf8(p.banda), QString::fromLatin1(p.pecas), QStringLiteral("Pç")});
            v.push_back({QString::fromUtf8(p.banda), QString::fromLatin1(p.quilos), QStringLiteral("Kg")});
        }
        return v;
    }();
    return colunas;
}

const QStringList& colunasRecepcaoFisicaDet()
{
    // The fifteen names are aliases of sqlDivergenciaRecepcaoFisicaDet and must change together
    // with them. The last entry is empty and names no field, so code that looks fields up from
    // this list has to allow for it. The query also returns CODIGO_MATERIAL_PAI and
    // SEQUENCIAL_PRODUTO, which are not listed here.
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

// Works out a layout as plain data and touches no grid. The caller gives the two base widths, so
// the result depends only on the arguments and the column list, and the function can be called
// again whenever the layout changes.
LayoutRecepcaoFisica layoutRecepcaoFisica(bool layoutOcorrencia, int larguraBase, int larguraTolerancia)
{
    LayoutRecepcaoFisica l;
    // The occurrence layout hides the tolerance column and gives its width to the product, which
    // keeps the total the same: with a base of 200 and a tolerance of 60 the product gets 260
    // there and 200 otherwise.
    l.larguraProduto = layoutOcorrencia ? larguraBase + larguraTolerancia : larguraBase;
    l.ocultas << QStringLiteral("DESCONSIDERAR");
    if (layoutOcorrencia)
        l.ocultas << QStringLiteral("TOLERANCIA_DESC");
    // The occurrence layout hides the four columns of the complement and return bands and leaves 8
    // bands visible; the other hides the two output columns and leaves 9. The test is on the band,
    // so its pieces and kilos go together.
    for (const ColunaRecepcaoFisica& c : colunasRecepcaoFisica()) {
        const bool oculta = layoutOcorrencia ? (c.banda == kBandaComplementoRecepcao || c.banda == kBandaDevolucaoRecepcao)
                                             : c.banda == kBandaSaidaRecepcao;
        // Both columns of a pair name the same band, hence the check before adding it. Produto
        // stays visible even though some of its columns are already in ocultas.
        if (oculta)
            l.ocultas << c.campo;
        else if (!l.bandasVisiveis.contains(c.banda))
            l.bandasVisiveis << c.banda;
    }
    return l;
}

namespace {

// The parent material of a product (alias `prod`) comes in two columns that the outer query joins,
// the greater one counting: its own material when that is an item of the invoice (PAI_PROPRIO), and the
// greatest material of an item of the invoice whose product has it as a component (PAI_COMPOSTO).
QString paiProprioRecepcao(const char* prod)
{
    // MAX makes the subquery return exactly one row: the material itself when the invoice has it,
    // even on several items, and null when it does not.
    return QStringLiteral("(SELECT MAX(IP.CODIGO_MATERIAL) FROM KAVRO_MAT.ITEM_ENTRADA IP"
                          "  WHERE IP.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota AND IP.CODIGO_MATERIAL = %1.CODIGO_MATERIAL)")
        .arg(QLatin1String(prod));
}

// Goes up the composition, from a component to the products that contain it, and keeps those whose
// material is on this invoice. A component of materials 100 and 250, both on the invoice, gets
// 250; one with no such product gets null.
QString paiCompostoRecepcao(const char* prod)
{
    return QStringLiteral("(SELECT MAX(PC.CODIGO_MATERIAL) FROM KAVRO_VEN.COMPOSICAO CP"
                          "    JOIN KAVRO_VEN.PRODUTO PC ON PC.SEQUENCIAL_PRODUTO = CP.SEQUENCIAL_PRODUTO"
                          "    JOIN KAVRO_MAT.ITEM_ENTRADA IC ON IC.CODIGO_MATERIAL = PC.CODIGO_MATERIAL"
                          "     AND IC.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota"
                          "   WHERE CP.SEQUENCIAL_PRODUTO_COMPONENTE = %1.SEQUENCIAL_PRODUTO)")
        .arg(QLatin1String(prod));
}

// Gives two select columns, which must take the second and third places of a source because the
// union matches columns by position.
QString paiRecepcao(const char* prod)
{
    return paiProprioRecepcao(prod) + QStringLiteral(" PAI_PROPRIO, ") + paiCompostoRecepcao(prod) + QStringLiteral(" PAI_COMPOSTO");
}

// The received quantity of a product (alias `prod`) for a row's quantity `quantidade`: its composition's
// quantities when received by composition, 1 when it does not count shipped quantities, else the
// quantity (0 or empty counting 1).
QString quantidadeRecepcao(const char* prod, const char* quantidade, bool composicao = true)
{
    // The first true branch wins, so the order of the WHENs is part of the rule. A product
    // received by composition with quantities 2 and 3 counts 5 whatever the row says; one that
    // does not count shipped quantities turns a row of 30 into 1; otherwise 30 stays 30 and 0 or
    // null becomes 1.
    QString s = QStringLiteral("CASE ");
    // Left out for an item received in place of another product: the composition is then ignored
    // and only the remaining branches apply.
    if (composicao)
        s += QStringLiteral("WHEN %1.ROMANEIO_COMPOSICAO = 1 THEN (SELECT COALESCE(SUM(CQ.QUANTIDADE), 0) FROM KAVRO_VEN.COMPOSICAO CQ"
                            " WHERE CQ.SEQUENCIAL_PRODUTO = %1.SEQUENCIAL_PRODUTO) ");
    s += QStringLiteral("WHEN COALESCE(%1.APURACAO_QUANTIDADE_EXPEDIDA, 0) = 0 THEN 1"
                        " WHEN COALESCE(%2, 0) = 0 THEN 1 ELSE %2 END");
    return s.arg(QLatin1String(prod), QLatin1String(quantidade));
}

// The product of a material: the first one.
const char* const kProdutoDoMaterialRecepcao =
    "(SELECT CODIGO_MATERIAL, MIN(SEQUENCIAL_PRODUTO) SEQUENCIAL_PRODUTO FROM KAVRO_VEN.PRODUTO GROUP BY CODIGO_MATERIAL)";

} // namespace

// Builds the detail of the comparison: what was received, invoiced again, adjusted, complemented
// and returned, for each product under its parent material on the invoice. For goods invoiced
// again, a row with unit type 'P' already gives the weight; otherwise it is net weight times
// quantity, divided by the packing quantity unless the weight unit is KG. With net weight 12,
// quantity 3 and packing 6 that is 6, or 36 in KG. An empty or zero packing quantity counts as 1,
// which avoids a division by zero.
QString sqlDivergenciaRecepcaoFisicaDet()
{
    // A receipt with no document type counts as type 'N'. This list serves only the first source,
    // which takes items without a product key; the second takes those with one and finds its
    // receipts through its own join, so no receipt item enters through both.
    const QString recepcoes = QStringLiteral(
        "SELECT R.ID_RECEPCAO_PRODUTO FROM KAVRO_VEN.RECEPCAO_PRODUTO R, KAVRO_MAT.NOTA_ENTRADA N"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota"
        "   AND R.NUMERO_NOTA_ENTRADA = N.NOTA_ENTRADA AND R.SERIE = N.SERIE"
        "   AND COALESCE(R.TIPO_DOCUMENTO, 'N') = 'N'");
    // Each source must give the same 13 columns in the same order: product, the two parents, then
    // quantity and weight received (QR, PR) and invoiced again (QF, PF), adjustments in and out
    // (QAE, QAS), and quantity and weight of complements (QC, PC) and returns (QD, PD). It fills
    // its own and puts 0 in the rest. The union takes names from the first source and matches the
    // others by position, so a column out of place would be added to the wrong total without an
    // error.
    QStringList fontes;
    // 1. the receipts' material items
    fontes << QStringLiteral(
                  "SELECT P.SEQUENCIAL_PRODUTO, %1, %2 QR, I.PESO PR, 0 QF, 0 PF, 0 QAE, 0 QAS, 0 QC, 0 PC, 0 QD, 0 PD"
                  "  FROM KAVRO_VEN.ITEM_RECEPCAO_PRODUTO I"
                  "  JOIN %3 PM ON PM.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
                  "  JOIN KAVRO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = PM.SEQUENCIAL_PRODUTO"
                  " WHERE I.SEQUENCIAL_PRODUTO IS NULL AND I.ID_RECEPCAO_PRODUTO IN (%4)")
                  .arg(paiRecepcao("P"), quantidadeRecepcao("P", "I.QUANTIDADE"), QLatin1String(kProdutoDoMaterialRecepcao), recepcoes);
    // 2. the receipts' product items of the supplier's entity; one received for another product is that product's
    fontes << QStringLiteral(
                  "SELECT P.SEQUENCIAL_PRODUTO,"
                  "       CASE WHEN I.SEQUENCIAL_PRODUTO_ORIGEM IS NULL THEN P.CODIGO_MATERIAL"
                  "            ELSE COALESCE(%1, P.CODIGO_MATERIAL) END PAI_PROPRIO, NULL PAI_COMPOSTO,"
                  "       CASE WHEN I.SEQUENCIAL_PRODUTO_ORIGEM IS NULL THEN %2 ELSE %3 END QR,"
                  "       I.PESO PR, 0 QF, 0 PF, 0 QAE, 0 QAS, 0 QC, 0 PC, 0 QD, 0 PD"
                  "  FROM KAVRO_VEN.ITEM_RECEPCAO_PRODUTO I"
                  "  JOIN KAVRO_VEN.RECEPCAO_PRODUTO R ON R.ID_RECEPCAO_PRODUTO = I.ID_RECEPCAO_PRODUTO"
                  "  JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota"
                  "  JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
                  "  JOIN KAVRO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = COALESCE(I.SEQUENCIAL_PRODUTO_ORIGEM, I.SEQUENCIAL_PRODUTO)"
                  " WHERE I.SEQUENCIAL_PRODUTO IS NOT NULL"
                  "   AND R.NUMERO_NOTA_ENTRADA = N.NOTA_ENTRADA AND R.SERIE = N.SERIE AND R.ID_ENTIDADE = F.ID_ENTIDADE")
                  .arg(paiCompostoRecepcao("P"), quantidadeRecepcao("P", "I.QUANTIDADE"), quantidadeRecepcao("P", "I.QUANTIDADE", false));
    // 3. the return reports' order items invoiced again without a physical receipt
    fontes << QStringLiteral(
                  "SELECT P.SEQUENCIAL_PRODUTO, %1, 0 QR, 0 PR,"
                  "       CASE WHEN COALESCE(BI.QUANTIDADE_EXPEDIDA, 0) = 0 THEN 1 ELSE BI.QUANTIDADE_EXPEDIDA END QF,"
                  "       CASE WHEN BI.TIPO_UNIDADE = 'P' THEN BI.QUANTIDADE"
                  "            ELSE COALESCE(P.PESO_LIQUIDO, 0) * COALESCE(BI.QUANTIDADE, 0)"
                  "                 / CASE WHEN UPPER(P.UNIDADE_PESO) = 'KG' THEN 1 ELSE COALESCE(NULLIF(P.QUANTIDADE_EMBALAGEM, 0), 1) END"
                  "       END PF, 0 QAE, 0 QAS, 0 QC, 0 PC, 0 QD, 0 PD"
                  "  FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV B"
                  "  JOIN KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_PEDIDO BI ON BI.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV"
                  "  JOIN KAVRO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = BI.SEQUENCIAL_PRODUTO"
                  " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota AND BI.REFATURAMENTO = 1 AND COALESCE(BI.RECEPCAO_FISICA, 0) = 0")
                  .arg(paiRecepcao("P"));
    // 4. the items of the return reports' lots
    fontes << QStringLiteral(
                  "SELECT P.SEQUENCIAL_PRODUTO,"
                  "       (SELECT MAX(IE.CODIGO_MATERIAL) FROM KAVRO_MAT.ITEM_ENTRADA IE"
                  "         WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota AND IE.CODIGO_MATERIAL = P.CODIGO_MATERIAL) PAI_PROPRIO,"
                  "       NULL PAI_COMPOSTO, %1 QR, LI.PESO PR, 0 QF, 0 PF, 0 QAE, 0 QAS, 0 QC, 0 PC, 0 QD, 0 PD"
                  "  FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV B"
                  "  JOIN KAVRO_VEN.LOTE_DEVOLUCAO L ON L.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV"
                  "  JOIN KAVRO_VEN.ITEM_LOTE_DEVOLUCAO LI ON LI.ID_LOTE_DEVOLUCAO = L.ID_LOTE_DEVOLUCAO"
                  "  JOIN KAVRO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = LI.SEQUENCIAL_PRODUTO"
                  " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota")
                  .arg(quantidadeRecepcao("P", "LI.QUANTIDADE"));
    // 5. the items of the closed invoices that complement this one
    fontes << QStringLiteral(
                  "SELECT P.SEQUENCIAL_PRODUTO, %1, 0 QR, 0 PR, 0 QF, 0 PF, 0 QAE, 0 QAS,"
                  "       CI.QUANTIDADE_CAIXA QC, CI.QUANTIDADE PC, 0 QD, 0 PD"
                  "  FROM KAVRO_MAT.NOTA_ENTRADA N"
                  "  JOIN KAVRO_MAT.NOTA_ENTRADA C ON C.NOTA_COMPLEMENTO = N.NOTA_ENTRADA AND C.SERIE_COMPLEMENTO = N.SERIE"
                  "   AND C.SEQUENCIAL_NOTA_ENTRADA <> N.SEQUENCIAL_NOTA_ENTRADA AND C.SITUACAO = 'F'"
                  "   AND (C.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR OR C.CODIGO_CLIENTE = N.CODIGO_CLIENTE)"
                  "  JOIN KAVRO_MAT.ITEM_ENTRADA CI ON CI.SEQUENCIAL_NOTA_ENTRADA = C.SEQUENCIAL_NOTA_ENTRADA"
                  "  JOIN %2 PM ON PM.CODIGO_MATERIAL = CI.CODIGO_MATERIAL"
                  "  JOIN KAVRO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = PM.SEQUENCIAL_PRODUTO"
                  " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota")
                  .arg(paiRecepcao("P"), QLatin1String(kProdutoDoMaterialRecepcao));
    // 6. the items of the return invoices whose output invoice is emitted
    fontes << QStringLiteral(
                  "SELECT P.SEQUENCIAL_PRODUTO, %1, 0 QR, 0 PR, 0 QF, 0 PF, 0 QAE, 0 QAS, 0 QC, 0 PC,"
                  "       DI.QUANTIDADE_CAIXA_DIGITADA QD, DI.QUANTIDADE_DIGITADA PD"
                  "  FROM KAVRO_MAT.ENTRADA_NOTA_DEVOLUCAO E"
                  "  JOIN KAVRO_MAT.NOTA_DEVOLUCAO ND ON ND.ID_NOTA_DEVOLUCAO = E.ID_NOTA_DEVOLUCAO"
                  "  JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = ND.SEQUENCIAL_NOTA_SAIDA AND NS.SITUACAO = 'I'"
                  "  JOIN KAVRO_MAT.NOTA_DEVOLUCAO_ITEM DI ON DI.ID_NOTA_DEVOLUCAO = ND.ID_NOTA_DEVOLUCAO"
                  "  JOIN KAVRO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = DI.SEQUENCIAL_PRODUTO"
                  " WHERE E.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota")
                  .arg(paiRecepcao("P"));
    // 7. the stock adjustments of the components of the invoice's composite items
    fontes << QStringLiteral(
        "SELECT P.SEQUENCIAL_PRODUTO, IE.CODIGO_MATERIAL PAI_PROPRIO, NULL PAI_COMPOSTO, 0 QR, 0 PR, 0 QF, 0 PF,"
        "       CASE WHEN A.OPERACAO = 'E' THEN A.QUANTIDADE ELSE 0 END QAE,"
        "       CASE WHEN A.OPERACAO = 'S' THEN A.QUANTIDADE ELSE 0 END QAS, 0 QC, 0 PC, 0 QD, 0 PD"
        "  FROM KAVRO_MAT.CONTA_CORRENTE_ESTOQUE_AJUSTE A"
        "  JOIN KAVRO_MAT.ITEM_ENTRADA IE ON IE.SEQUENCIAL_ITEM_ENTRADA = A.SEQUENCIAL_ITEM_ENTRADA"
        "  JOIN %1 PM ON PM.CODIGO_MATERIAL = A.CODIGO_MATERIAL"
        "  JOIN KAVRO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = PM.SEQUENCIAL_PRODUTO"
        " WHERE A.SEQUENCIAL_NOTA_ENTRADA = :p_sequencial_nota AND A.OPERACAO IN ('E', 'S')"
        "   AND EXISTS (SELECT 1 FROM KAVRO_VEN.COMPOSICAO CA JOIN KAVRO_VEN.PRODUTO PA ON PA.SEQUENCIAL_PRODUTO = CA.SEQUENCIAL_PRODUTO"
        "                WHERE PA.CODIGO_MATERIAL = IE.CODIGO_MATERIAL AND CA.SEQUENCIAL_PRODUTO_COMPONENTE = P.SEQUENCIAL_PRODUTO)")
                  .arg(QLatin1String(kProdutoDoMaterialRecepcao));

    // Weights count only for products measured in KG, in upper or lower case; for other units, or
    // none, the four weight totals are 0. The adjustments do not pass through this filter and are
    // summed as they come.
    const QString kg = QStringLiteral("CASE WHEN UPPER(P.CODIGO_UNIDADE_MEDIDA) = 'KG' THEN %1 ELSE 0 END");
    // The inner CASE picks the greater parent and copes with a null on either side: 100 and 250
    // give 250, null and 250 give 250, 100 and null give 100. When both are null the row has no
    // parent on the invoice and the WHERE drops it. UNION ALL matters, since a plain UNION would
    // merge two equal receipts into one and lose a quantity. Grouping includes the parent, so a
    // product that reaches two parents through different sources shows once under each. QTDE_NOTA
    // and PESO_NOTA are constant zeros that keep the grid's columns filled.
    return QStringLiteral(
               "SELECT F.CODIGO_MATERIAL_PAI, P.CODIGO_MATERIAL, P.SEQUENCIAL_PRODUTO, M.NOME DESCRICAO_PRODUTO,"
               "       P.CODIGO_UNIDADE_MEDIDA UNIDADE, 0 QTDE_NOTA, 0 PESO_NOTA,"
               "       SUM(COALESCE(F.QR, 0)) QTDE_RECEPCAO, SUM(%1) PESO_RECEPCAO,"
               "       SUM(COALESCE(F.QF, 0)) QTDE_REFATURAMENTO, SUM(%2) PESO_REFATURAMENTO,"
               "       SUM(COALESCE(F.QAE, 0)) QTDE_AJUSTE_ENTRADA, SUM(COALESCE(F.QAS, 0)) QTDE_AJUSTE_SAIDA,"
               "       SUM(COALESCE(F.QC, 0)) QTDE_COMPLEMENTO, SUM(%3) PESO_COMPLEMENTO,"
               "       SUM(COALESCE(F.QD, 0)) QTDE_DEVOLUCAO, SUM(%4) PESO_DEVOLUCAO"
               "  FROM (SELECT FP.*,"
               "               CASE WHEN FP.PAI_COMPOSTO IS NOT NULL AND (FP.PAI_PROPRIO IS NULL OR FP.PAI_COMPOSTO > FP.PAI_PROPRIO)"
               "                    THEN FP.PAI_COMPOSTO ELSE FP.PAI_PROPRIO END CODIGO_MATERIAL_PAI"
               "          FROM (%5) FP) F"
               "  JOIN KAVRO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = F.SEQUENCIAL_PRODUTO"
               "  LEFT JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"
               " WHERE F.CODIGO_MATERIAL_PAI IS NOT NULL"
               " GROUP BY F.CODIGO_MATERIAL_PAI, P.CODIGO_MATERIAL, P.SEQUENCIAL_PRODUTO, M.NOME, P.CODIGO_UNIDADE_MEDIDA"
               " ORDER BY F.CODIGO_MATERIAL_PAI, M.NOME, P.SEQUENCIAL_PRODUTO")
        .arg(kg.arg(QStringLiteral("COALESCE(F.PR, 0)")), kg.arg(QStringLiteral("COALESCE(F.PF, 0)")),
             kg.arg(QStringLiteral("COALESCE(F.PC, 0)")), kg.arg(QStringLiteral("COALESCE(F.PD, 0)")),
             fontes.join(QStringLiteral(" UNION ALL ")));
}

// For the main grid. Together the three calls cover its 18 numeric columns, so a pair added to
// colunasRecepcaoFisica needs its two names added here as well.
void aplicaFormatosRecepcaoFisica(db::Query& q)
{
    // The adjustments without a suffix are kilos and so belong with the weights, at four decimal
    // places.
    formataCamposRecepcao(q,
                          {QStringLiteral("PESO_NOTA"), QStringLiteral("PESO_RECEPCAO"), QStringLiteral("PESO_REFATURAMENTO"),
                           QStringLiteral("PESO_NF_DEVOLUCAO"), QStringLiteral("PESO_NF_COMPLEMENTO"), QStringLiteral("AJUSTE_ENTRADA"),
                           QStringLiteral("AJUSTE_SAIDA"), QStringLiteral("DIFERENCA_PESO")},
                          QStringLiteral("#,###,###,##0.0000"));
    // The output weight shows three places while the other weights of this grid show four, hence
    // its own call.
    formataCamposRecepcao(q, {QStringLiteral("PESO_SAIDA")}, QStringLiteral("#,###,###,##0.000"));
    // Pieces show two places. The output band breaks the naming pattern with QUANTIDADE_SAIDA, and
    // the _PC adjustments belong here and not with the weights.
    formataCamposRecepcao(q,
                          {QStringLiteral("QTDE_NOTA"), QStringLiteral("QTDE_RECEPCAO"), QStringLiteral("QTDE_REFATURAMENTO"),
                           QStringLiteral("QTDE_NF_DEVOLUCAO"), QStringLiteral("QTDE_NF_COMPLEMENTO"), QStringLiteral("DIFERENCA_QTDE"),
                           QStringLiteral("QUANTIDADE_SAIDA"), QStringLiteral("AJUSTE_SAIDA_PC"), QStringLiteral("AJUSTE_ENTRADA_PC")},
                          QStringLiteral("#,###,###,##0.00"));
}

// For the detail grid, whose complement and return columns have no NF_ in their names; the main
// grid's function would skip them and leave them unformatted.
void aplicaFormatosRecepcaoFisicaDet(db::Query& q)
{
    // The adjustments are named QTDE here but take the weights' three places, since they hold the
    // stock adjustment's quantity in whatever unit the material uses.
    formataCamposRecepcao(q,
                          {QStringLiteral("PESO_NOTA"), QStringLiteral("PESO_RECEPCAO"), QStringLiteral("PESO_REFATURAMENTO"),
                           QStringLiteral("PESO_DEVOLUCAO"), QStringLiteral("PESO_COMPLEMENTO"), QStringLiteral("QTDE_AJUSTE_ENTRADA"),
                           QStringLiteral("QTDE_AJUSTE_SAIDA")},
                          QStringLiteral("#,###,###,##0.000"));
    formataCamposRecepcao(q,
                          {QStringLiteral("QTDE_NOTA"), QStringLiteral("QTDE_RECEPCAO"), QStringLiteral("QTDE_DEVOLUCAO"),
                           QStringLiteral("QTDE_COMPLEMENTO")},
                          QStringLiteral("#,###,###,##0.00"));
    // Shown without decimals, unlike the other quantities of this grid, so it cannot join the list
    // above.
    formataCamposRecepcao(q, {QStringLiteral("QTDE_REFATURAMENTO")}, QStringLiteral("#,###,###,##0"));
}

} // namespace kavro::inbound
