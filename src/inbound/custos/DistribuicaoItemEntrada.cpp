/*
 * Supplies the SQL, the calculated totals and the row checks behind the cost distribution of an
 * invoice item. montaTotalCusto has to prepare the totals query before abreTotalCusto binds and
 * opens it; novaLinha and distribuicaoEsgotada then read its calculated A_DISTRIBUIR.
 * RegrasDistribuicaoItem keeps references to three datasets of the caller, which must outlive it,
 * writes keys and resolved values into the distribution row, and reads saved data through queries
 * of its own. antesDeGravar chains the private checks; a refusal shows its message and throws
 * Abort, so the later checks do not run, while fields already written to the row keep their new
 * values.
 */
#include "inbound/custos/DistribuicaoItemEntrada.h"

#include "platform/core/Arredondamento.h"
#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "dbpackages/Comandos.h"
#include "inbound/custos/ContasCustoNota.h"
#include "inbound/nota/CamposLinha.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DialogService.h"

namespace kavro::inbound {

namespace DistribuicaoItemSql {

// The LEFT JOINs keep a row that has no cost object, asset or work order; only the account is an
// inner join. When a fleet order is found its opening date, cast to text, stands as the
// description, because the CASE tests the joined order and not the number stored in the row. The
// 255-character cut bounds the industrial order's text.
QStringList objetoCustoEmpenho()
{
    return {"SELECT /*PRG #1757*/ O.ID_OBJETO_CUSTO_ITEM_ENTRADA, O.SEQUENCIAL_ITEM_ENTRADA, O.SEQUENCIAL_NOTA_ENTRADA,",
            "       O.CODIGO_MATERIAL, O.CODIGO_ALMOXARIFADO, O.CODIGO_EMPENHO, E.DESCRICAO DESCRICAO_EMPENHO,",
            "       O.CODIGO_OBJETO_CUSTO, OC.DESCRICAO DESCRICAO_OBJETO_CUSTO, O.VALOR, O.ID_BEM, B.CODIGO_BEM,",
            "       B.DESCRICAO DESCRICAO_BEM, O.QUANTIDADE_COMBUSTIVEL, O.KM_ATUAL, O.QUANTIDADE_OS_MANUTENCAO,",
            "       O.NUM_OS_MANUTENCAO_INDUSTRIAL, O.NUM_OS_FROTAS,",
            "       COALESCE(OSF.NUMERO_ORDEM_SERVICO, OSI.SEQUENCIAL_ORDEM_SERVICO) NUM_OS_SERVICO,",
            "       SUBSTR(CASE WHEN OSF.NUMERO_ORDEM_SERVICO IS NOT NULL THEN CAST(OSF.DATA_ABERTURA AS VARCHAR(30))",
            "                   ELSE OSI.DESCRICAO END, 1, 255) DESC_ORDEM_SERVICO",
            "  FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA O",
            "  JOIN KAVRO_GER.EMPENHO E ON E.CODIGO_EMPENHO = O.CODIGO_EMPENHO",
            "  LEFT JOIN KAVRO_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO",
            "  LEFT JOIN KAVRO_FIS.BEM B ON B.ID_BEM = O.ID_BEM",
            "  LEFT JOIN KAVRO_MAN.ORDEM_SERVICO OSI ON OSI.SEQUENCIAL_ORDEM_SERVICO = O.NUM_OS_MANUTENCAO_INDUSTRIAL",
            "  LEFT JOIN KAVRO_FRO.ORDEM_SERVICO OSF ON OSF.NUMERO_ORDEM_SERVICO = O.NUM_OS_FROTAS",
            " WHERE O.CODIGO_MATERIAL = :MATERIAL",
            "   AND O.CODIGO_ALMOXARIFADO = :ALMOXARIFADO",
            "   AND O.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
            " ORDER BY O.ID_OBJETO_CUSTO_ITEM_ENTRADA"};
}

// The descriptions and asset code that objetoCustoEmpenho joins in belong to other tables, so none
// of them appears in these statements. A column added to the table has to go into the SELECT, the
// INSERT and the UPDATE together, or its value is lost on save.
void montaUpdObjetoCustoEmpenho(db::UpdateSQL& upd)
{
    upd.insertSQL() = QStringList{
        "INSERT /*PRG #1757*/ INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA",
        "  (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO,",
        "   CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR, ID_BEM, QUANTIDADE_COMBUSTIVEL, KM_ATUAL, QUANTIDADE_OS_MANUTENCAO,",
        "   NUM_OS_MANUTENCAO_INDUSTRIAL, NUM_OS_FROTAS)",
        "VALUES",
        "  (:ID_OBJETO_CUSTO_ITEM_ENTRADA, :SEQUENCIAL_ITEM_ENTRADA, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_MATERIAL, :CODIGO_ALMOXARIFADO,",
        "   :CODIGO_EMPENHO, :CODIGO_OBJETO_CUSTO, :VALOR, :ID_BEM, :QUANTIDADE_COMBUSTIVEL, :KM_ATUAL, :QUANTIDADE_OS_MANUTENCAO,",
        "   :NUM_OS_MANUTENCAO_INDUSTRIAL, :NUM_OS_FROTAS)"};
    // SEQUENCIAL_ITEM_ENTRADA is left out of the SET list, so an edit never moves the row to
    // another item. The WHERE goes by the OLD_ key because the SET writes the key column as well.
    upd.modifySQL() = QStringList{
        "UPDATE /*PRG #1757*/ KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET",
        "  ID_OBJETO_CUSTO_ITEM_ENTRADA = :ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA,",
        "  CODIGO_MATERIAL = :CODIGO_MATERIAL, CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO, CODIGO_EMPENHO = :CODIGO_EMPENHO,",
        "  CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, VALOR = :VALOR, ID_BEM = :ID_BEM,",
        "  QUANTIDADE_COMBUSTIVEL = :QUANTIDADE_COMBUSTIVEL, KM_ATUAL = :KM_ATUAL, QUANTIDADE_OS_MANUTENCAO = :QUANTIDADE_OS_MANUTENCAO,",
        "  NUM_OS_MANUTENCAO_INDUSTRIAL = :NUM_OS_MANUTENCAO_INDUSTRIAL, NUM_OS_FROTAS = :NUM_OS_FROTAS",
        " WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = :OLD_ID_OBJETO_CUSTO_ITEM_ENTRADA"};
    upd.deleteSQL() = QStringList{"DELETE /*PRG #1757*/ FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA",
                                  " WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = :OLD_ID_OBJETO_CUSTO_ITEM_ENTRADA"};
}

// DESCONTO_ITENS adds the saved discounts of the invoice's other items to the :VALOR_DESCONTO
// parameter. The item's own saved discount is excluded, so an unsaved change in the editor counts
// once: others 30, saved own 10, edited own 12 gives 42, not 52. VALOR_DISTRIBUIDO sums the
// material over the whole invoice, without a warehouse filter, and NVL turns missing amounts into
// 0 so the calculated fields always have numbers to work on.
QStringList totalCusto()
{
    return {"SELECT /*PRG #1757*/ I.SEQUENCIAL_ITEM_ENTRADA, NVL(I.VALOR_TOTAL, 0) VALOR_TOTAL_ITEM,",
            "       NVL(I.DESPESAS_ACESSORIAS, 0) DESPESAS_ACESSORIAS, NVL(I.VALOR_FRETE, 0) VALOR_FRETE,",
            "       NVL(I.VALOR_MERCADORIA, 0) VALOR_MERCADORIA, NVL(N.DESCONTOS, 0) DESCONTOS,",
            "       NVL(N.TOTAL_PRODUTOS, 0) + NVL(N.VALOR_SERVICO, 0) BASE_DESCONTO,",
            "       (SELECT NVL(SUM(X.VALOR_DESCONTO_ITEM), 0) FROM KAVRO_MAT.ITEM_ENTRADA X",
            "         WHERE X.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA",
            "           AND X.SEQUENCIAL_ITEM_ENTRADA <> I.SEQUENCIAL_ITEM_ENTRADA) + NVL(:VALOR_DESCONTO, 0) DESCONTO_ITENS,",
            "       (SELECT NVL(SUM(O.VALOR), 0) FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA O",
            "         WHERE O.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA",
            "           AND O.CODIGO_MATERIAL = I.CODIGO_MATERIAL) VALOR_DISTRIBUIDO",
            "  FROM KAVRO_MAT.ITEM_ENTRADA I",
            "  JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA",
            " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA_ENTRADA",
            "   AND I.CODIGO_MATERIAL = :MATERIAL",
            "   AND I.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA"};
}

// antesDeExcluir takes ID_CTE_VIAGEM_DESPESA from the current row of this result, so the order by
// that column decides which expense it meets first.
QStringList viagemDespesa()
{
    return {"SELECT /*PRG #1757*/ D.ID_CTE_VIAGEM, D.ID_CTE_VIAGEM_DESPESA",
            "  FROM KAVRO_FIS.CTE_VIAGEM_DESPESA D",
            " WHERE D.ID_OBJETO_CUSTO_ITEM_ENTRADA = :id_objeto_custo_item_entrada",
            " ORDER BY D.ID_CTE_VIAGEM_DESPESA"};
}

// The invoice is looked up by its number, series, supplier and company rather than by its key. The
// LEFT JOIN keeps an item whose warehouse has no register row, leaving only the name null.
// ValidaNotaAlmoxarifado reads just the first row, so the order by item key is part of the rule.
QStringList validaNotaAlmoxarifado()
{
    return {"SELECT /*PRG #1757*/ I.CODIGO_ALMOXARIFADO ALMOXARIFADO_RECEPCAO, A.NOME NOME_ALMOXARIFADO, I.CODIGO_MATERIAL,",
            "       N.NOTA_ENTRADA, N.SERIE, N.DATA_EMISSAO",
            "  FROM KAVRO_MAT.NOTA_ENTRADA N",
            "  JOIN KAVRO_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA",
            "  LEFT JOIN KAVRO_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO",
            " WHERE N.CODIGO_EMPRESA = :CODIGO_EMPRESA",
            "   AND N.CODIGO_FORNECEDOR = :ENTIDADE",
            "   AND N.NOTA_ENTRADA = :NOTA_ENTRADA",
            "   AND N.SERIE = :SERIE",
            "   AND EXISTS (SELECT 1 FROM KAVRO_VEN.ITEM_RECEPCAO_PRODUTO R WHERE R.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO)",
            " ORDER BY I.SEQUENCIAL_ITEM_ENTRADA"};
}

// Walks from the invoice's delivered orders to the purchase order, its purchase process and the
// requests of that process. Several orders or requests may lead to the same work order, hence the
// DISTINCT. Requests without a work order are dropped, so an empty result means that nothing ties
// the invoice to one.
QStringList verificaOrdemServicoIndustrial()
{
    return {"SELECT /*PRG #1757*/ DISTINCT S.SEQUENCIAL_ORDEM_SERVICO",
            "  FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE E",
            "  JOIN KAVRO_MAT.ORDEM_COMPRA OC ON OC.ANO_ORDEM_COMPRA = E.ANO_ORDEM_COMPRA AND OC.NUMERO_ORDEM_COMPRA = E.NUMERO_ORDEM_COMPRA",
            "  JOIN KAVRO_MAT.PROCESSO_COMPRA P ON P.ANO_PROCESSO = OC.ANO_PROCESSO AND P.NUMERO_PROCESSO = OC.NUMERO_PROCESSO",
            "  JOIN KAVRO_MAT.SOLICITACAO_COMPRA S ON S.ANO_PROCESSO = P.ANO_PROCESSO AND S.NUMERO_PROCESSO = P.NUMERO_PROCESSO",
            " WHERE E.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
            "   AND S.SEQUENCIAL_ORDEM_SERVICO IS NOT NULL",
            "   AND (:sequencial_ordem_servico = 0 OR S.SEQUENCIAL_ORDEM_SERVICO = :sequencial_ordem_servico)",
            " ORDER BY S.SEQUENCIAL_ORDEM_SERVICO"};
}

// The COMMIT inside the block ends the whole transaction of the session, so changes still pending
// on the same connection are committed with it. Run it only where that is acceptable, not in the
// middle of a larger unit of work.
QStringList incluirDistribuicaoEntrada()
{
    return {"BEGIN /*PRG #1757*/",
            "  kavro_ger.pkg_tabela_rateio_item.incluir_distribuicao_entrada(:p_id_tabela_rateio, :p_codigo_almoxarifado,",
            "                                                                :p_codigo_material, :p_sequencial_nota_entrada);",
            "  COMMIT;",
            "END;"};
}

} // namespace DistribuicaoItemSql

namespace {

db::Database baseDistItem() { return db::Database::named(QStringLiteral("Data_Base")); }

double campoDistItem(const db::Query& q, const char* nome) { return campos::numero(q, nome); }

// Shows the message as an error or a warning according to `erro`, and throws Abort either way.
// Being noreturn, it lets callers such as ValidaNotaAlmoxarifado end on a refusal without a return
// value.
[[noreturn]] void recusaDistItem(bool erro, const QString& mensagem)
{
    if (erro)
        ui::dialogs().error(mensagem);
    else
        ui::dialogs().warning(mensagem);
    throw Abort();
}

} // namespace

// Sets up the query without opening it. The calculated fields must be declared before the open,
// since the callback below looks them up by name and fills them for each row.
void montaTotalCusto(db::Query& total)
{
    total.sql() = DistribuicaoItemSql::totalCusto();
    for (const char* c : {"VALOR_TOTAL", "PERC_DESCONTO", "DESCONTO_NOTA", "A_DISTRIBUIR"})
        total.addCalculatedField(QString::fromLatin1(c), db::FieldType::Float);
    // Worked example: DESCONTOS 50, BASE_DESCONTO 1000, goods 200, expenses 10, item total 200,
    // freight 5, already distributed 100 and no item discounts. PERC_DESCONTO is 5, DESCONTO_NOTA
    // is 50 * 20% = 10.00, VALOR_TOTAL is 210, the gross is 210 + 5 - 10 = 205 and A_DISTRIBUIR is
    // 105.00.
    total.onCalcFields = [](db::Query& q) {
        const double distribuido = campoDistItem(q, "VALOR_DISTRIBUIDO");
        const double valorTotal = campoDistItem(q, "VALOR_TOTAL_ITEM") + campoDistItem(q, "DESPESAS_ACESSORIAS");
        const double base = campoDistItem(q, "BASE_DESCONTO");
        const double descontos = campoDistItem(q, "DESCONTOS");
        // the header discount is shared only when no item carries a discount of its own
        const bool semRateio = campoDistItem(q, "DESCONTO_ITENS") > 0 || base == 0 || descontos == 0;
        // semRateio also covers a zero base, which keeps both divisions below from dividing by
        // zero.
        const double perc = semRateio ? 0 : descontos * 100 / base;
        // The item's share follows its goods value alone; expenses and freight do not raise it. It
        // is rounded per item, so the shares of all items may differ from the header discount by
        // some cents.
        const double descontoNota =
            semRateio ? 0 : Redonda(descontos * (campoDistItem(q, "VALOR_MERCADORIA") * 100 / base) / 100, 2);
        // Freight enters here but not in VALOR_TOTAL, so the two calculated fields are not
        // expected to differ by the discount and the distributed sum alone.
        const double bruto = valorTotal + campoDistItem(q, "VALOR_FRETE") - (perc == 0 ? 0 : descontoNota);
        q.fieldByName(QStringLiteral("VALOR_TOTAL")).setValue(valorTotal);
        q.fieldByName(QStringLiteral("PERC_DESCONTO")).setValue(perc);
        q.fieldByName(QStringLiteral("DESCONTO_NOTA")).setValue(descontoNota);
        // NUMBER arithmetic is decimal: the difference of two amounts in cents is one
        q.fieldByName(QStringLiteral("A_DISTRIBUIR")).setValue(Redonda(Redonda(bruto, 2) - distribuido, 2));
    };
    // Formats are applied after the open, and findField with the null test lets a query without
    // one of the columns pass.
    total.afterOpen = [](db::Query& q) {
        for (const char* c : {"VALOR_DISTRIBUIDO", "A_DISTRIBUIR"})
            if (db::Field* f = q.findField(QString::fromLatin1(c)))
                f->displayFormat = QStringLiteral(",0.00");
    };
}

// Closing first makes the reopened query run with the new parameters. The discount comes from the
// item dataset, not from the table, so an edited but unsaved value already affects the balance.
// Call it again after rows or item amounts change, otherwise A_DISTRIBUIR keeps the old figure.
void abreTotalCusto(db::Query& total, const db::Query& item)
{
    total.close();
    total.paramByName(QStringLiteral("NOTA_ENTRADA")).setAsFloat(campos::numero(item, "SEQUENCIAL_NOTA_ENTRADA"));
    total.paramByName(QStringLiteral("MATERIAL")).setAsFloat(campos::numero(item, "CODIGO_MATERIAL"));
    total.paramByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).setAsFloat(campos::numero(item, "SEQUENCIAL_ITEM_ENTRADA"));
    total.paramByName(QStringLiteral("VALOR_DESCONTO")).setAsFloat(campos::numero(item, "VALOR_DESCONTO_ITEM"));
    total.open();
}

// The names must match the column names of objetoCustoEmpenho; one that is not found is skipped
// silently and its column merely stays unformatted.
void formataObjetoCustoEmpenho(db::Query& distribuicao)
{
    const std::pair<const char*, const char*> formatos[] = {{"VALOR", ",0.00"},
                                                            {"QUANTIDADE_COMBUSTIVEL", "##,###,##0.00"},
                                                            {"KM_ATUAL", "##,###,##0"},
                                                            {"QUANTIDADE_OS_MANUTENCAO", "###,###,##0.00"}};
    for (const auto& [campo, formato] : formatos)
        if (db::Field* f = distribuicao.findField(QString::fromLatin1(campo)))
            f->displayFormat = QString::fromLatin1(formato);
}

IDialogoDistribuicaoItem::~IDialogoDistribuicaoItem() = default;

// The key is drawn from the sequence when the row is created, not when it is saved, so an
// abandoned row leaves a gap in the numbering. saldoDistribuir needs this key and the copied item
// keys in the row to find the other rows.
void RegrasDistribuicaoItem::novaLinha(const db::Query& total)
{
    campos::grava(linha_, "ID_OBJETO_CUSTO_ITEM_ENTRADA", core::proximoValorSequencia(QStringLiteral("kavro_mat.sq_objeto_custo_item_entrada")));
    // Proposes the whole remaining balance as the amount; without an open, filled totals query the
    // proposal is 0.
    campos::grava(linha_, "VALOR", total.active() && !total.isEmpty() ? campos::valor(total, "A_DISTRIBUIR") : QVariant(0.0));
    for (const char* c : {"CODIGO_MATERIAL", "CODIGO_ALMOXARIFADO", "SEQUENCIAL_NOTA_ENTRADA", "SEQUENCIAL_ITEM_ENTRADA"})
        campos::grava(linha_, c, campos::valor(item_, c));
}

// Sums the other rows from the database, so rows not yet saved do not count. The row's own key is
// excluded, which lets an existing row be edited without its old amount reducing the balance.
// Example: goods 100, expenses 10, IPI 5, freight 5, ICMS ST 8 and other rows 28 leave 100.00. The
// filter includes the warehouse, unlike VALOR_DISTRIBUIDO in the totals query, and no discount is
// subtracted, so the result can differ from A_DISTRIBUIR.
double RegrasDistribuicaoItem::saldoDistribuir() const
{
    db::Query q(baseDistItem());
    q.sql() << "SELECT /*PRG #1757 */ NVL(SUM(VALOR), 0) VALOR FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA"
            << " WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL AND CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO"
            << "   AND SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
            << "   AND ID_OBJETO_CUSTO_ITEM_ENTRADA <> :ID_OBJETO_CUSTO_ITEM_ENTRADA";
    for (const char* c : {"CODIGO_MATERIAL", "CODIGO_ALMOXARIFADO", "SEQUENCIAL_NOTA_ENTRADA", "ID_OBJETO_CUSTO_ITEM_ENTRADA"})
        q.paramByName(QString::fromLatin1(c)).setAsFloat(campos::numero(linha_, c));
    q.open();
    const double outras = q.fieldByName(QStringLiteral("VALOR")).asFloat();
    const double saldo = campos::numero(item_, "VALOR_MERCADORIA") + campos::numero(item_, "DESPESAS_ACESSORIAS")
                         + campos::numero(item_, "VALOR_IPI") + campos::numero(item_, "VALOR_FRETE") - outras
                         + campos::numero(item_, "VALOR_ICMS_ST");
    return RedondaValores(saldo, 2);
}

// The asset check runs before the account check on purpose of order: verificaConta may clear
// CODIGO_OBJETO_CUSTO, which verificaBem still has to read. Each optional check depends on what
// the dialog reports as visible or on the unified chart being 1; the amount is checked in every
// case.
void RegrasDistribuicaoItem::antesDeGravar(IDialogoDistribuicaoItem& dialogo, double referenciada)
{
    verificaValor();
    if (dialogo.bemVisivel())
        verificaBem(dialogo);
    if (dialogo.plano_contas_unificado() == 1)
        verificaConta(dialogo, referenciada);
    if (dialogo.frotasVisivel())
        verificaCombustivel();
    // An invoice whose SITUACAO starts with F skips the work order check even when the section is
    // visible.
    if (dialogo.manutencaoIndustrialVisivel() && campos::texto(nota_, "SITUACAO").left(1) != QLatin1String("F"))
        verificaOrdemServico();
}

// Both sides are rounded to cents by the same function before they are compared, so binary
// remainders cannot refuse an exact amount: with a balance of 100.00, 100.00 passes and 100.01 is
// refused.
void RegrasDistribuicaoItem::verificaValor()
{
    if (RedondaValores(campos::numero(linha_, "VALOR"), 2) > saldoDistribuir())
        recusaDistItem(false, QStringLiteral("Valor maior que saldo a ser Distribuído!!!"));
}

// Resolves the typed CODIGO_BEM to the ID_BEM that is saved, then refuses a missing asset, a
// retired one, and a cost object tied to a retired one. ID_BEM is rewritten on every call, so a
// value left from an earlier code cannot survive a change of the code.
void RegrasDistribuicaoItem::verificaBem(IDialogoDistribuicaoItem& dialogo)
{
    if (campos::nulo(linha_, "CODIGO_BEM") || campos::texto(linha_, "CODIGO_BEM").trimmed().isEmpty())
        campos::grava(linha_, "ID_BEM", QVariant());
    else
        campos::grava(linha_, "ID_BEM",
                      core::buscaCampo(db::SqlFragment("KAVRO_FIS.BEM"), db::SqlFragment("ID_BEM"), db::SqlFragment("CODIGO_BEM"),
                                       db::SqlFragment(""), campos::numero(linha_, "CODIGO_BEM")));
    // A blank code and a lookup that yields null end in the same refusal. The focus is set before
    // the throw, as nothing after it runs.
    if (campos::nulo(linha_, "ID_BEM")) {
        ui::dialogs().warning(QStringLiteral("É obrigatório a escolha um patrimônio.!"));
        dialogo.focaBem();
        throw Abort();
    }
    // Any filled DATA_BAIXA counts as retired; the date is not compared with today or with the
    // invoice's date.
    const QVariant baixa = core::buscaCampo(db::SqlFragment("KAVRO_FIS.BEM"), db::SqlFragment("DATA_BAIXA"), db::SqlFragment("ID_BEM"),
                                            db::SqlFragment(""), campos::numero(linha_, "ID_BEM"));
    if (!baixa.isNull())
        recusaDistItem(true, QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Bem informado já foi baixado. Por favor verifique."));
    if (!campos::nulo(linha_, "CODIGO_OBJETO_CUSTO")) {
        // the first asset of the cost object by key, alike on every backend
        db::Query q(baseDistItem());
        q.sql() << "SELECT DATA_BAIXA FROM KAVRO_FIS.BEM WHERE CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO ORDER BY ID_BEM";
        q.paramByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsFloat(campos::numero(linha_, "CODIGO_OBJETO_CUSTO"));
        q.open();
        // A cost object without an asset passes, and so does one whose first asset has no
        // retirement date.
        if (!q.isEmpty() && !q.field(0).isNull())
            recusaDistItem(true, QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Objeto de Custo informado está vinculado a um Bem que já "
                                                "foi baixado. Por favor verifique."));
    }
}

// Validates the row's account and cost object against the ledger account, and may change the row
// while doing so. The permission test comes before the clearing of the cost object, so it sees the
// code as it was entered.
void RegrasDistribuicaoItem::verificaConta(IDialogoDistribuicaoItem& dialogo, double referenciada)
{
    // Has to come first: the call loads the ledger row that Q_ContaContabil returns and that the
    // flags below are read from.
    dialogo.verifica_conta_contabil(campos::numero(linha_, "CODIGO_EMPENHO"));
    const db::Query& conta = dialogo.Q_ContaContabil();
    // With no ledger row both flags are 0, so the permission query is skipped and a filled cost
    // object is cleared further down.
    const bool lida = conta.active() && !conta.isEmpty();
    const int objetos = lida ? int(campos::numero(conta, "POSSUI_OBJETO_CUSTO")) : 0;
    const int centro = lida ? int(campos::numero(conta, "POSSUI_CENTRO_CUSTO")) : 0;
    if (objetos >= 1) {
        db::Query q(baseDistItem());
        q.sql() << "SELECT 1 FROM KAVRO_GER.OBJETO_CUSTO O"
                << "  JOIN KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO X ON X.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
                << " WHERE O.ATIVO = 1 AND O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO AND X.ID_CONTA_CONTABIL = :CONTA";
        // A null cost object matches no row in the equality, so an account with
        // POSSUI_OBJETO_CUSTO of 1 or more refuses a row without one. An inactive cost object, or
        // one not linked to the account, is refused the same way.
        dbpackages::vinculaNumeroOuNulo(q, QStringLiteral("CODIGO_OBJETO_CUSTO"), campos::valor(linha_, "CODIGO_OBJETO_CUSTO"));
        q.paramByName(QStringLiteral("CONTA")).setAsFloat(campos::numero(conta, "CODIGO_CONTA_CONTABIL"));
        q.open();
        if (q.isEmpty())
            recusaDistItem(true, QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "));
    }
    // An account that takes no cost centre must not keep a cost object. The description is cleared
    // with the code so that the displayed row does not show a name without its key.
    if (centro == 0 && !campos::nulo(linha_, "CODIGO_OBJETO_CUSTO")) {
        campos::grava(linha_, "CODIGO_OBJETO_CUSTO", QVariant());
        campos::grava(linha_, "DESCRICAO_OBJETO_CUSTO", QVariant());
    }
    // A row without an account skips this check; a filled one must be found by leEmpenhoCusto for
    // the invoice's company.
    if (!campos::nulo(linha_, "CODIGO_EMPENHO")
        && !leEmpenhoCusto(true, campos::numero(linha_, "CODIGO_EMPENHO"), campos::numero(nota_, "CODIGO_EMPRESA"), referenciada,
                           campos::numero(nota_, "SEQUENCIAL_NOTA_ENTRADA"))
                .encontrado)
        recusaDistItem(true, QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É "
                                            "necessário configurá-la no cadastro de Plano de Contas! "));
}

// Both values are required: a quantity of 0.5 with KM 1 passes, while a quantity of 0 or a KM of 0
// is refused.
void RegrasDistribuicaoItem::verificaCombustivel()
{
    if (campos::numero(linha_, "QUANTIDADE_COMBUSTIVEL") <= 0 || campos::numero(linha_, "KM_ATUAL") < 1)
        recusaDistItem(false, QStringLiteral("O Material pertence a um Grupo da Família combustível. ") + QLatin1Char('\r')
                                  + QStringLiteral("Os campos Quantidade e KM Atual são obrigatórios!"));
}

// Asks for the order number, then the executed quantity, and only then compares the order with the
// invoice's purchases, so the query runs only for a row that is filled in.
void RegrasDistribuicaoItem::verificaOrdemServico()
{
    const double ordem = campos::numero(linha_, "NUM_OS_MANUTENCAO_INDUSTRIAL");
    if (ordem == 0)
        recusaDistItem(false,
                       QStringLiteral("Atenção! A categoria exige que seja informada a ordem de serviço na distribuição financeira do item!"));
    if (campos::numero(linha_, "QUANTIDADE_OS_MANUTENCAO") == 0)
        recusaDistItem(false, QStringLiteral("Atenção! A categoria exige que seja informada a quantidade executada da ordem de serviço na "
                                             "distribuição financeira do item!"));
    const QList<double> ordens = ordensServicoIndustrial(campos::numero(item_, "SEQUENCIAL_NOTA_ENTRADA"));
    // The match is required only when the purchases name work orders. With orders 120 and 135
    // behind the invoice, 140 is refused; with an empty list, 140 is accepted.
    if (!ordens.isEmpty() && !ordens.contains(ordem))
        recusaDistItem(false, QStringLiteral("Atenção! A categoria exige que seja informada a ordem de serviço na distribuição financeira do "
                                             "item que esteja relacionado com as Orden(s) de Compra(s) informado(s) na Nota de Entrada!"));
}

// Clears the link for the expense on the dataset's current row only. When the dataset is closed or
// empty the bound key is null, the WHERE matches nothing and the block changes no row.
void RegrasDistribuicaoItem::antesDeExcluir(const db::Query& viagemDespesa)
{
    const QVariant despesa = viagemDespesa.active() && !viagemDespesa.isEmpty() ? campos::valor(viagemDespesa, "ID_CTE_VIAGEM_DESPESA")
                                                                                : QVariant();
    db::Query q(baseDistItem());
    q.sql() << "BEGIN"
            << "  UPDATE kavro_fis.cte_viagem_despesa SET id_objeto_custo_item_entrada = NULL"
            << "   WHERE id_cte_viagem_despesa = :id_cte_viagem_despesa;"
            << "END;";
    dbpackages::vinculaNumeroOuNulo(q, QStringLiteral("id_cte_viagem_despesa"), despesa);
    q.execSql();
}

// The exact comparison with 0 works because A_DISTRIBUIR is already rounded to cents. The second
// condition separates a used-up balance from an item worth 0 with no rows yet: 0 left with 150
// distributed is exhausted, 0 left with 0 distributed is not.
bool distribuicaoEsgotada(const db::Query& total)
{
    return total.active() && !total.isEmpty() && campos::numero(total, "A_DISTRIBUIR") == 0
           && campos::numero(total, "VALOR_DISTRIBUIDO") > 0;
}

void verificaSaldoDistribuicao(const db::Query& total)
{
    if (distribuicaoEsgotada(total))
        recusaDistItem(false, QStringLiteral("Não há mais Saldo a ser Distribuído!!!"));
}

// Group and family must both match the same parameter row of the company; a company without fleet
// parameters gives false.
bool MaterialFamiliaCombustivel(double codigoMaterial, double codigoEmpresa)
{
    db::Query q(baseDistItem());
    q.sql() << "SELECT 1 FROM KAVRO_MAT.MATERIAL M"
            << "  JOIN KAVRO_FRO.PARAMETRO_EMPRESA P ON M.CODIGO_GRUPO = P.CODIGO_GRUPO_COMBUSTIVEL"
            << "       AND M.CODIGO_FAMILIA = P.CODIGO_FAMILIA_COMBUSTIVEL"
            << " WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA";
    q.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsFloat(codigoMaterial);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(codigoEmpresa);
    q.open();
    return !q.isEmpty();
}

// Returns true or throws; it never returns false. It passes when the item has no material yet,
// when no matching saved invoice is found, when the warehouses agree, or when the first item found
// is of another material. It refuses only the same material in a different warehouse.
bool ValidaNotaAlmoxarifado(const db::Query& item, const db::Query& nota, const QString& textoAlmoxarifado,
                            const QString& nomeAlmoxarifado)
{
    if (campos::nulo(item, "CODIGO_MATERIAL"))
        return true;
    db::Query q(baseDistItem());
    q.sql() = DistribuicaoItemSql::validaNotaAlmoxarifado();
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(campos::numero(nota, "CODIGO_EMPRESA"));
    q.paramByName(QStringLiteral("ENTIDADE")).setAsFloat(campos::numero(nota, "CODIGO_FORNECEDOR"));
    q.paramByName(QStringLiteral("NOTA_ENTRADA")).setValue(campos::valor(nota, "NOTA_ENTRADA"));
    q.paramByName(QStringLiteral("SERIE")).setAsString(campos::texto(nota, "SERIE"));
    q.open();
    // With no rows the warehouse counts as 0; the isEmpty test further down lets that case pass
    // before any column of the empty result is read.
    const double recepcao = q.isEmpty() ? 0 : campos::numero(q, "ALMOXARIFADO_RECEPCAO");
    if (campos::numero(item, "CODIGO_ALMOXARIFADO") == recepcao)
        return true;
    if (q.isEmpty() || campos::numero(item, "CODIGO_MATERIAL") != campos::numero(q, "CODIGO_MATERIAL"))
        return true;
    const QDate emissao = q.fieldByName(QStringLiteral("DATA_EMISSAO")).asDate();
    recusaDistItem(true, QStringLiteral("O Almoxarifado: %1 - %2 está Divergente do Almoxarifado %3 - %4 Informado nos Itens da Nota: %5 "
                                        "Série: %6 Emitida Dia: %7 Por Favor, Verifique o Almoxarifado!")
                             .arg(textoAlmoxarifado, nomeAlmoxarifado, campos::texto(q, "ALMOXARIFADO_RECEPCAO"),
                                  campos::texto(q, "NOME_ALMOXARIFADO"), campos::texto(q, "NOTA_ENTRADA"), campos::texto(q, "SERIE"),
                                  emissao.toString(QStringLiteral("dd/MM/yyyy"))));
}

// An `ordem` of 0 switches off the order filter in the SQL; another value leaves at most that one
// number in the list. The numbers are doubles compared exactly by verificaOrdemServico, which
// holds for whole keys.
QList<double> ordensServicoIndustrial(double sequencialNota, double ordem)
{
    db::Query q(baseDistItem());
    q.sql() = DistribuicaoItemSql::verificaOrdemServicoIndustrial();
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    q.paramByName(QStringLiteral("sequencial_ordem_servico")).setAsFloat(ordem);
    q.open();
    QList<double> ordens;
    for (q.first(); !q.eof(); q.next())
        ordens << q.field(0).asFloat();
    return ordens;
}

} // namespace kavro::inbound
