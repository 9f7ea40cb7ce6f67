/*
 * Prepares the datasets and small display rules for what a payable title is linked to: advances,
 * invoices, conversions and receivables. The monta functions only close a query and write its SQL;
 * the caller binds the named parameter and opens it. After that somaValorPago totals its rows and
 * habilitaAnexosNotas looks at whether it has rows. conversaoDoTitulo supplies the key that both
 * conversion queries take as their parameter. It and compensadoComReceber open their own local
 * query, so each call goes to the database.
 */
#include "payables/VinculosTituloPagar.h"

#include "dbpackages/PKG_ORDEM_COMPRA_ENTREGUE.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::payables {

namespace {

// Sources 1 to 4 and 6 of the totals: an advance not refused, with a cost share of an existing
// budget item, not paid as a travel advance.
const char* const kAdiantamentoValido =
    "   AND T.ORIGEM = 'A' AND NVL(T.SITUACAO_APROVACAO, 'N') <> 'R'"
    "   AND EXISTS (SELECT 1 FROM KAVRO_FIN.CUSTO_TITULO_PAGAR C JOIN KAVRO_GER.EMPENHO E ON E.CODIGO_EMPENHO = C.CODIGO_EMPENHO"
    "                WHERE C.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)"
    "   AND NOT EXISTS (SELECT 1 FROM KAVRO_VEN.ADIANTAMENTO_VIAGEM AV WHERE AV.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)";

// Carries no leading AND, so that it can follow AND in a WHERE as well as inside a CASE;
// kAdiantamentoValido does bring its own. The surrounding SQL must name the title T.
const char* const kSemVencimentosTitulo =
    " NOT EXISTS (SELECT 1 FROM KAVRO_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)";

// Used below behind NOT, to keep titles that pay a cattle settlement out of the first two invoice
// sources.
const char* const kFormaPagamentoAcerto =
    " EXISTS (SELECT 1 FROM KAVRO_PEC.ACERTO_FORMA_PAGAMENTO AFP WHERE AFP.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)";

// The order id can be filled only by the settlement branch of montaNotasTitulo; the other two
// select NULL for it. A row with an id gives, for example, "42 - 05/03/2024"; one without asks the
// database package for the invoice's orders, which costs a call for each such row.
QString ordemCompraNota(db::Query& q)
{
    const db::Field& ordem = q.fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO"));
    if (!ordem.isNull())
        return ordem.asString() + QStringLiteral(" - ") +
               q.fieldByName(QStringLiteral("DATA_ORDEM_COMPRA_GADO")).asDate().toString(QStringLiteral("dd/MM/yyyy"));
    return dbpackages::PKG_ORDEM_COMPRA_ENTREGUE::CONCATENA_ORDEM_COMPRA(
               q.database(), q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat())
        .left(250);
}

} // namespace

void montaTotalAdiantamento(db::Query& q)
{
    q.close();
    q.sql().clear();
    // Each source adds rows of advance value, compensated and reimbursed amount, and the outer
    // SELECT sums them. An advance of 1000 with due dates paid at 300 and 200 gives T_COMPENSADO
    // 500 and SALDO 500; with the company's advance occurrence, source 3 adds the remaining 500
    // and SALDO falls to 0. UNION ALL is needed because two due dates of 300 must count as 600.
    // Source 4 caps at the advance: an invoice of 1200 compensates 1000. Source 6 adds only zeros,
    // so an unused advance still yields a row with its full balance.
    q.sql() << "SELECT /*PRG #4044*/ X.VALOR_ADIANTAMENTO, SUM(X.COMPENSADO) T_COMPENSADO, SUM(X.RESARCIDO) T_RESARCIDO,"
            << "       X.VALOR_ADIANTAMENTO - (SUM(X.COMPENSADO) + SUM(X.RESARCIDO)) SALDO"
            << "  FROM ("
            // 1. reimbursed by receivables
            << "SELECT AF.VALOR_ADIANTAMENTO, 0 COMPENSADO, TR.VALOR - NVL(TRA.VALOR_ABERTO, 0) RESARCIDO"
            << "  FROM KAVRO_FIN.TITULO_PAGAR T"
            << "  JOIN KAVRO_FIN.ADIANTAMENTO_FORNECEDOR AF ON AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
            << "  JOIN KAVRO_FIN.ADIANTAMENTO_RESARCIMENTO AR ON AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR"
            << "  JOIN KAVRO_FIN.TITULO_RECEBER TR ON TR.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER"
            << "  LEFT JOIN KAVRO_FIN.V_TITULO_RECEBER_ABERTO TRA ON TRA.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER"
            << " WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE" << kAdiantamentoValido
            // 2. compensated by invoice due dates
            << " UNION ALL"
            << " SELECT T.VALOR, VN.VALOR_PAGO, 0"
            << "  FROM KAVRO_FIN.TITULO_PAGAR T"
            << "  JOIN KAVRO_MAT.VENCIMENTOS_NOTA VN ON VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
            << " WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE" << kAdiantamentoValido
            // 3. compensated by the company's advance occurrence (any cost share)
            << " UNION ALL"
            << " SELECT T.VALOR, T.VALOR - NVL((SELECT SUM(VN.VALOR_PAGO) FROM KAVRO_MAT.VENCIMENTOS_NOTA VN"
            << "                                 WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0), 0"
            << "  FROM KAVRO_FIN.TITULO_PAGAR T"
            << " WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE"
            << "   AND T.ORIGEM = 'A' AND NVL(T.SITUACAO_APROVACAO, 'N') <> 'R'"
            << "   AND EXISTS (SELECT 1 FROM KAVRO_FIN.CUSTO_TITULO_PAGAR C WHERE C.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)"
            << "   AND NOT EXISTS (SELECT 1 FROM KAVRO_VEN.ADIANTAMENTO_VIAGEM AV WHERE AV.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)"
            << "   AND EXISTS (SELECT 1 FROM KAVRO_FIN.HISTORICO_OCORRENCIA H"
            << "                 JOIN KAVRO_FIN.PARAMETROS P ON P.OCORRENCIA_ADIANTAMENTO = H.ID_OCORRENCIA_PAGAR"
            << "                WHERE H.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND P.CODIGO_EMPRESA = T.CODIGO_EMPRESA)"
            // 4. compensated by the one invoice linked to it
            << " UNION ALL"
            << " SELECT T.VALOR, CASE WHEN NE.VALOR_TOTAL < T.VALOR THEN NE.VALOR_TOTAL ELSE T.VALOR END, 0"
            << "  FROM KAVRO_FIN.TITULO_PAGAR T"
            << "  JOIN KAVRO_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA"
            << " WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE AND" << kSemVencimentosTitulo << kAdiantamentoValido
            // 5. compensated by the payments made with it
            << " UNION ALL"
            << " SELECT T.VALOR, P.VALOR_PAGO, 0"
            << "  FROM KAVRO_FIN.TITULO_PAGAR T"
            << "  JOIN KAVRO_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P ON P.SEQUENCIAL_TITULO_ADIANTAMENTO = T.SEQUENCIAL_TITULO_PAGAR"
            << " WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE"
            // 6. the advance itself, without invoice nor reimbursement
            << " UNION ALL"
            << " SELECT T.VALOR, 0, 0"
            << "  FROM KAVRO_FIN.TITULO_PAGAR T"
            << " WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE AND T.SEQUENCIAL_NOTA_ENTRADA IS NULL AND" << kSemVencimentosTitulo
            << "   AND NOT EXISTS (SELECT 1 FROM KAVRO_FIN.ADIANTAMENTO_FORNECEDOR AF"
            << "                     JOIN KAVRO_FIN.ADIANTAMENTO_RESARCIMENTO AR ON AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR"
            << "                    WHERE AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)" << kAdiantamentoValido
            << ") X GROUP BY X.VALOR_ADIANTAMENTO ORDER BY X.VALOR_ADIANTAMENTO";
}

// Combines three ways a title reaches an invoice. A title found in ACERTO_FORMA_PAGAMENTO is
// served by the third source alone, as the first two exclude it; the first also requires that the
// invoice has no due-date rows from any title, so it cannot repeat what the second finds.
void montaNotasTitulo(db::Query& q)
{
    q.close();
    q.sql().clear();
    // The list ends in a comma, so each SELECT that uses it must go on with VALOR_PAGO,
    // VALOR_ADIANTAMENTO and the two order columns.
    const char* colunas = "NE.SEQUENCIAL_NOTA_ENTRADA, NE.NOTA_ENTRADA, NE.ESPECIE, NE.SERIE, NE.DATA_ENTRADA, NE.DATA_EMISSAO,"
                          " NE.SEQUENCIAL_CATEGORIA_ENTRADA || ' - ' || CNE.DESCRICAO CATEGORIA, NE.VALOR_TOTAL,";
    // The first SELECT names the columns for the whole union, so VALOR_PAGO and the order fields
    // read elsewhere depend on its aliases; its typed NULLs match the numeric and date columns of
    // source 3. Source 2 gives one row per due date, so an invoice with two due dates paid by this
    // title appears twice, each with its own amount. In source 2 VALOR_ADIANTAMENTO sums what all
    // advances paid on the invoice; in source 3 it is the whole settlement's advance, repeated on
    // each of its invoices.
    q.sql() << QStringLiteral("SELECT /*PRG #4044*/ %1").arg(QLatin1String(colunas))
            // 1. the invoice linked directly, without due dates
            << "       NE.VALOR_TOTAL VALOR_PAGO,"
            << "       CASE WHEN T.ORIGEM = 'A' AND" << kSemVencimentosTitulo << " THEN T.VALOR ELSE 0 END VALOR_ADIANTAMENTO,"
            << "       CAST(NULL AS NUMERIC) ID_ORDEM_COMPRA_GADO, CAST(NULL AS DATE) DATA_ORDEM_COMPRA_GADO"
            << "  FROM KAVRO_FIN.TITULO_PAGAR T"
            << "  JOIN KAVRO_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA"
            << "  LEFT JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA CNE ON CNE.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA"
            << " WHERE T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"
            << "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.VENCIMENTOS_NOTA V2 WHERE V2.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA)"
            << "   AND NOT" << kFormaPagamentoAcerto
            // 2. the invoices of the due dates it paid
            << " UNION ALL"
            << QStringLiteral(" SELECT %1").arg(QLatin1String(colunas)) << " VN.VALOR_PAGO,"
            << "       NVL((SELECT SUM(V2.VALOR_PAGO) FROM KAVRO_MAT.VENCIMENTOS_NOTA V2"
            << "              JOIN KAVRO_FIN.TITULO_PAGAR TA ON TA.SEQUENCIAL_TITULO_PAGAR = V2.SEQUENCIAL_TITULO_PAGAR AND TA.ORIGEM = 'A'"
            << "             WHERE V2.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA), 0),"
            << "       CAST(NULL AS NUMERIC), CAST(NULL AS DATE)"
            << "  FROM KAVRO_FIN.TITULO_PAGAR T"
            << "  JOIN KAVRO_MAT.VENCIMENTOS_NOTA VN ON VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
            << "  JOIN KAVRO_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = VN.SEQUENCIAL_NOTA_ENTRADA"
            << "  LEFT JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA CNE ON CNE.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA"
            << " WHERE T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR AND NOT" << kFormaPagamentoAcerto
            // 3. the invoices of the cattle settlements it pays
            << " UNION ALL"
            << QStringLiteral(" SELECT %1").arg(QLatin1String(colunas)) << " NE.VALOR_TOTAL,"
            << "       NVL((SELECT SUM(A2.VALOR_ADIANTAMENTO) FROM KAVRO_PEC.ACERTO_NOTA_FISCAL A2 WHERE A2.ID_ACERTO = A.ID_ACERTO), 0),"
            << "       A.ID_ORDEM_COMPRA_GADO, A.DATA_ORDEM_COMPRA_GADO"
            << "  FROM KAVRO_PEC.ACERTO_FORMA_PAGAMENTO AFP"
            << "  JOIN KAVRO_PEC.ACERTO A ON A.ID_ACERTO = AFP.ID_ACERTO"
            << "  JOIN KAVRO_PEC.ACERTO_NOTA_FISCAL ANF ON ANF.ID_ACERTO = A.ID_ACERTO"
            << "  JOIN KAVRO_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = ANF.SEQUENCIAL_NOTA_ENTRADA"
            << "  LEFT JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA CNE ON CNE.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA"
            << " WHERE AFP.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"
            << " ORDER BY 1";
    // Added once only, so the SQL can be rebuilt on the same query. The size of 300 leaves room
    // for the 250 characters ordemCompraNota may return.
    if (!q.findField(QStringLiteral("ORDEM_COMPRA")))
        q.addCalculatedField(QStringLiteral("ORDEM_COMPRA"), db::FieldType::String, 300);
    q.onCalcFields = [](db::Query& n) { n.fieldByName(QStringLiteral("ORDEM_COMPRA")).setAsString(ordemCompraNota(n)); };
}

void montaTitulosPagosAdiantamento(db::Query& q)
{
    q.close();
    q.sql().clear();
    // Starts from the advance and lists what it paid, one row per payment: a title paid in two
    // parts appears twice. VALOR_PAGO is the part taken from the advance, not the title's value.
    // The LEFT JOIN keeps a payment whose supplier is not found.
    q.sql() << "SELECT /*PRG #4044*/ TP.SEQUENCIAL_TITULO_PAGAR, TP.NUMERO_TITULO, F.RAZAO_SOCIAL, TP.DATA_BAIXA, P.VALOR_PAGO"
            << "  FROM KAVRO_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P"
            << "  JOIN KAVRO_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR"
            << "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = P.CODIGO_FORNECEDOR"
            << " WHERE P.SEQUENCIAL_TITULO_ADIANTAMENTO = :CHAVE"
            << " ORDER BY TP.SEQUENCIAL_TITULO_PAGAR";
}

void montaTitulosAdiantamento(db::Query& q)
{
    q.close();
    q.sql().clear();
    // The same payment table read from the other side: the key is the paid title and the rows are
    // advances. Here the supplier comes from the advance title, not from the payment row as in
    // montaTitulosPagosAdiantamento.
    q.sql() << "SELECT /*PRG #4044*/ TA.SEQUENCIAL_TITULO_PAGAR, TA.NUMERO_TITULO, TA.VALOR, TA.DATA_BAIXA, F.RAZAO_SOCIAL, P.VALOR_PAGO"
            << "  FROM KAVRO_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P"
            << "  JOIN KAVRO_FIN.TITULO_PAGAR TA ON TA.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_ADIANTAMENTO"
            << "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = TA.CODIGO_FORNECEDOR"
            << " WHERE P.SEQUENCIAL_TITULO_PAGAR = :CHAVE"
            << " ORDER BY TA.SEQUENCIAL_TITULO_PAGAR";
}

double somaValorPago(db::Query& q)
{
    double soma = 0;
    // The field is looked up once and read inside readRow, where it stands for row i. The query
    // must therefore be open and select VALOR_PAGO, as the invoice and both payment queries here
    // do. No rows give 0.
    const db::Field& v = q.fieldByName(QStringLiteral("VALOR_PAGO"));
    for (int i = 0; i < q.recordCount(); ++i)
        q.readRow(i, [&] { soma += v.asFloat(); });
    return soma;
}

void layoutNotaEntrada(ITelaTituloDetalhe& tela, const QString& origem)
{
    // Both cases set every property, so moving from an advance to another title hides the panels
    // and restores the caption.
    const bool adiantamento = origem == QLatin1String("A");
    tela.mostra(QStringLiteral("p_Total"), adiantamento);
    tela.mostra(QStringLiteral("gbTipoBaixa"), adiantamento);
    tela.legenda(QStringLiteral("TabSheetNotaEntrada"), adiantamento ? QStringLiteral("Compensação") : QStringLiteral("Nota Entrada"));
}

void habilitaAnexosNotas(ITelaTituloDetalhe& tela, db::Query& notas)
{
    // active() comes first, so a closed dataset disables the button without being asked for its
    // rows.
    tela.habilita(QStringLiteral("btnAnexos"), notas.active() && !notas.isEmpty());
}

double conversaoDoTitulo(double sequencialTitulo)
{
    db::Query q(QStringLiteral("Data_Base"));
    // A title may stand on either side of a conversion item, hence the OR with the same parameter.
    // If several items match, the order makes the one with the lowest ID_ITEM_CONVERSAO_PAGAR win.
    q.sql() << "SELECT /*PRG #4044*/ I.SEQUENCIAL_CONVERSAO FROM KAVRO_FIN.ITEM_CONVERSAO_PAGAR I"
            << " WHERE I.SEQUENCIAL_TITULO_ORIGEM = :TITULO OR I.SEQUENCIAL_TITULO_DESTINO = :TITULO"
            << " ORDER BY I.ID_ITEM_CONVERSAO_PAGAR";
    q.paramByName(QStringLiteral("TITULO")).setAsFloat(sequencialTitulo);
    q.open();
    return q.isEmpty() ? 0 : q.field(0).asFloat();
}

namespace {

// %1 is the only difference between the two column lists: the origin query puts in the item's
// amount, the destination query the title's own value. Users of the list must supply the aliases
// T, ET and CV.
const char* const kColunasConversao =
    "T.CODIGO_EMPRESA_LOCAL, T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_PAGAR, ET.CODIGO_ESPECIE, T.NUMERO_TITULO, T.DATA_EMISSAO,"
    " T.DATA_VENCIMENTO, %1 VALOR, CV.SEQUENCIAL_CONVERSAO, CV.DATA DATA_CONVERSAO, CV.VALOR VALOR_CONVERSAO";

} // namespace

void montaConversaoOrigem(db::Query& q)
{
    q.close();
    q.sql().clear();
    // One row per conversion item, showing the part of the title that was converted. An origin
    // title of another company than the conversion's is left out.
    q.sql() << QStringLiteral("SELECT /*PRG #4044*/ ") + QString::fromLatin1(kColunasConversao).arg(QStringLiteral("I.VALOR"))
            << "  FROM KAVRO_FIN.ITEM_CONVERSAO_PAGAR I"
            << "  JOIN KAVRO_FIN.CONVERSAO_TITULO_PAGAR CV ON CV.SEQUENCIAL_CONVERSAO = I.SEQUENCIAL_CONVERSAO"
            << "  JOIN KAVRO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = I.SEQUENCIAL_TITULO_ORIGEM AND T.CODIGO_EMPRESA = CV.CODIGO_EMPRESA"
            << "  LEFT JOIN KAVRO_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"
            << " WHERE I.SEQUENCIAL_CONVERSAO = :SEQUENCIAL_CONVERSAO"
            << " ORDER BY T.SEQUENCIAL_TITULO_PAGAR";
}

void montaConversaoDestino(db::Query& q)
{
    q.close();
    q.sql().clear();
    // Destinations come through IN rather than a join to the items, so a title named by several
    // items is listed once. Two origins converted into one destination give two rows in
    // montaConversaoOrigem and one here; a join would show the destination's full value twice.
    q.sql() << QStringLiteral("SELECT /*PRG #4044*/ ") + QString::fromLatin1(kColunasConversao).arg(QStringLiteral("T.VALOR"))
            << "  FROM KAVRO_FIN.CONVERSAO_TITULO_PAGAR CV"
            << "  JOIN KAVRO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR IN"
            << "       (SELECT I.SEQUENCIAL_TITULO_DESTINO FROM KAVRO_FIN.ITEM_CONVERSAO_PAGAR I"
            << "         WHERE I.SEQUENCIAL_CONVERSAO = CV.SEQUENCIAL_CONVERSAO)"
            << "  LEFT JOIN KAVRO_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"
            << " WHERE CV.SEQUENCIAL_CONVERSAO = :SEQUENCIAL_CONVERSAO"
            << " ORDER BY T.SEQUENCIAL_TITULO_PAGAR";
}

EstiloLinha estiloLinhaConversao(double chaveLinha, double chaveTitulo, bool celulaSelecionada)
{
    // Tested first so that selection outranks ownership: the selected cell is white and not bold
    // even on the title's own row.
    if (celulaSelecionada)
        return {QColor(Qt::white), false};
    // Exact comparison of doubles works for whole-number keys up to 2^53, which a double holds
    // without rounding.
    if (chaveLinha == chaveTitulo)
        return {QColor(0, 0, 128), true};
    return {QColor(Qt::black), false};
}

bool compensadoComReceber(double sequencialTitulo)
{
    db::Query q(QStringLiteral("Data_Base"));
    // The inner joins make every condition necessary: the same settlement transaction must include
    // this title, have a write-off type whose TIPO is 'CD', be tied to an invoice receipt, and
    // belong to the customer whose code equals the title's supplier code. DISTINCT keeps a
    // transaction from being counted again for each matching receipt or type.
    q.sql() << "SELECT /*PRG #4044*/ COUNT(DISTINCT TTP.ID_TRANSACAO_TITULO_PAGAR) QTDE"
            << "  FROM KAVRO_FIN.TRANSACAO_TITULO_PAGAR TTP"
            << "  JOIN KAVRO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = TTP.SEQUENCIAL_TITULO_PAGAR"
            << "  JOIN KAVRO_FIN.TRANSACAO_LIQUIDACAO TL ON TL.ID_TRANSACAO_LIQUIDACAO = TTP.ID_TRANSACAO_LIQUIDACAO"
            << "  JOIN KAVRO_FIN.TRANSACAO_TIPO_BAIXA TTB ON TTB.ID_TRANSACAO_LIQUIDACAO = TL.ID_TRANSACAO_LIQUIDACAO"
            << "  JOIN KAVRO_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = TTB.CODIGO_TIPO_BAIXA AND TB.TIPO = 'CD'"
            << "  JOIN KAVRO_FIN.TRANSACAO_RECEBER_PAGAR TRP ON TRP.ID_TRANSACAO_LIQUIDACAO = TL.ID_TRANSACAO_LIQUIDACAO"
            << "  JOIN KAVRO_FIN.RECEBIMENTO_FATURA RF ON RF.ID_RECEBIMENTO_FATURA = TRP.ID_RECEBIMENTO_FATURA"
            << "  JOIN KAVRO_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_FORNECEDOR AND CL.CODIGO_CLIENTE = TL.CODIGO_CLIENTE"
            << " WHERE TTP.SEQUENCIAL_TITULO_PAGAR = :TITULO";
    q.paramByName(QStringLiteral("TITULO")).setAsFloat(sequencialTitulo);
    q.open();
    // COUNT returns a row even when nothing matches, so the value decides, not the presence of a
    // row.
    return !q.isEmpty() && q.field(0).asFloat() > 0;
}

void exibeOrdemVendaCompensacao(ITelaTituloDetalhe& tela, double sequencialTitulo)
{
    // Sets the panel either way, so one left visible by a previous title is hidden again.
    tela.mostra(QStringLiteral("pnlOrdemVenda"), compensadoComReceber(sequencialTitulo));
}

} // namespace kavro::payables
