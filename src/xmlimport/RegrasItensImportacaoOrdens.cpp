// The item rules of the import: the purchase orders linked to the import.
#include "xmlimport/RegrasItensImportacao.h"
#include "xmlimport/ApoioRegrasItens.h"

#include "platform/core/Clock.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/MotorImportacaoXml.h"

namespace kavro::xmlimport {

using namespace apoioitens;

// ---------------------------------------------------------------------------------------------
// The linked purchase orders

void RegrasItensImportacao::atualizaMemoOrdemCompra()
{
    // Cleared first because the rows are appended below; a second call would otherwise list each
    // order twice.
    Memo_OrdemCompra.clear();
    db::Query& oc = motor_.tabelas.RxMemoryOrdemCompra;
    // Rows are read by index, without moving the table's current record. Each one becomes a
    // "year/number" entry such as 2024/15, and an empty table leaves the memo empty.
    for (int i = 0; i < oc.recordCount(); ++i)
        Memo_OrdemCompra << numeroCurtoItem(db::convert::toFloat(oc.valueAt(i, oc.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).index())))
                                + QLatin1Char('/') + db::convert::toString(oc.valueAt(i, oc.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).index()));
}

// Sets ordemCompraDireta from a single order: with 2024/7 and 2023/90 in the memo, 2023/90 sorts
// first and its DIRETA decides, whatever 2024/7 holds.
void RegrasItensImportacao::verificaOrdemCompraDireta()
{
    // The orders by year and number: the first decides, on every backend.
    const CondicaoOrdens c = condicaoOrdensMemo(Memo_OrdemCompra, QStringLiteral("ANO_ORDEM_COMPRA"), QStringLiteral("NUMERO_ORDEM_COMPRA"));
    ConsultaItens q(QStringLiteral("SELECT DIRETA FROM KAVRO_MAT.ORDEM_COMPRA WHERE %1 ORDER BY ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA").arg(c.sql), c.valores);
    // The flag is written on each call, so when no order matches it falls back to 0 instead of
    // keeping the answer for an earlier memo.
    motor_.estado.ordemCompraDireta = !q.vazia() && db::convert::toFloat(q.valor("DIRETA")) == 1 ? 1 : 0;
}

bool RegrasItensImportacao::categoriaExigeOrdemCompra(double categoria)
{
    ConsultaItens c(QStringLiteral("SELECT OBRIGATORIO_ORDEM_COMPRA FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA"),
                    {{QStringLiteral("CATEGORIA"), categoria}});
    return !c.vazia() && db::convert::toFloat(c.valor("OBRIGATORIO_ORDEM_COMPRA")) == 1;
}

// Describes the order search shared by both pick buttons, so the two offer the same list: sent and
// approved orders of the company, without DATA_BAIXA and with at least one open item.
PedidoPesquisaImportacao RegrasItensImportacao::pedidoPesquisaOrdens()
{
    PedidoPesquisaImportacao p;
    p.largura = 750;
    p.colunaResultado = 2;
    p.pesquisaPalavra = false;
    const QString chave = QStringLiteral("CAST(CAST(%1 AS INTEGER) AS VARCHAR(10)) || '/' || CAST(CAST(%2 AS INTEGER) AS VARCHAR(20))");
    // Factor that turns an amount in the order's index into its value on the entry date. NULLIF
    // drops zeros and MAX leaves a single value, as a scalar subquery needs; with no value, or no
    // valid entry date, the factor is 1. A total of 100 at 5.20 shows 520.00 under Valor.
    const QString fator = QStringLiteral("COALESCE((SELECT MAX(NULLIF(V.VALOR, 0)) FROM KAVRO_FIN.VALOR_INDICE V WHERE V.CODIGO_INDICE = O.CODIGO_INDICE"
                                         " AND V.DATA = :DATA_ENTRADA), 1)");
    // Items not fully received and approved.
    const QString itemAberto = QStringLiteral("I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"
                                              " AND COALESCE(I.QUANTIDADE_RECEBIDA, 0) < I.QUANTIDADE AND I.APROVADO = 1");
    // The pending amount covers the open items alone: 10 ordered and 4 received at 5.00 give 30.00
    // before the factor. The supplier filter also accepts the emitter's head office and the other
    // branches under it. Previsão Entrega and Atraso select the same date; aposAbrir shows the
    // second as days.
    p.sql = QStringLiteral(
                "SELECT SUBSTR(%1, 1, 12) \"Ordem Compra\", O.NUMERO_ORDEM \"Documento\", O.DATA_EMISSAO \"Data\","
                " CASE WHEN PC.ANO_PROCESSO IS NULL THEN NULL ELSE SUBSTR(%2, 1, 12) END \"Processo Compra\","
                " O.PREVISAO_ENTREGA \"Previsão Entrega\", O.PREVISAO_ENTREGA \"Atraso\","
                " O.VALOR_TOTAL * %3 \"Valor\","
                " (SELECT SUM((I.QUANTIDADE - COALESCE(I.QUANTIDADE_RECEBIDA, 0)) * I.VALOR_UNITARIO) FROM KAVRO_MAT.ITEM_COMPRA I WHERE %4) * %3"
                " \"Vr.Pendente\", IX.DESCRICAO \"Índice\", O.VALOR_TOTAL \"Valor Índice\""
                " FROM KAVRO_MAT.ORDEM_COMPRA O LEFT JOIN KAVRO_MAT.PROCESSO_COMPRA PC ON PC.ANO_PROCESSO = O.ANO_PROCESSO"
                " AND PC.NUMERO_PROCESSO = O.NUMERO_PROCESSO LEFT JOIN KAVRO_FIN.INDICE IX ON IX.CODIGO_INDICE = O.CODIGO_INDICE"
                " WHERE O.ENVIADA = 1 AND O.DATA_BAIXA IS NULL AND O.APROVADO = 'S' AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA"
                " AND EXISTS (SELECT 1 FROM KAVRO_MAT.ITEM_COMPRA I, KAVRO_MAT.MATERIAL M, KAVRO_MAT.GRUPO G WHERE %4"
                " AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO)"
                " AND O.CODIGO_FORNECEDOR IN (SELECT F.CODIGO_FORNECEDOR FROM KAVRO_MAT.FORNECEDOR F WHERE F.CGC = :CNPJ"
                " OR F.CGC_MATRIZ = :CNPJ OR F.CGC_MATRIZ IN (SELECT X.CGC_MATRIZ FROM KAVRO_MAT.FORNECEDOR X WHERE X.CGC = :CNPJ)"
                " OR F.CGC IN (SELECT X.CGC_MATRIZ FROM KAVRO_MAT.FORNECEDOR X WHERE X.CGC = :CNPJ))"
                " ORDER BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA")
                .arg(chave.arg(QStringLiteral("O.ANO_ORDEM_COMPRA"), QStringLiteral("O.NUMERO_ORDEM_COMPRA")),
                     chave.arg(QStringLiteral("PC.ANO_PROCESSO"), QStringLiteral("PC.NUMERO_PROCESSO")), fator, itemAberto);
    p.valores = {{QStringLiteral("CODIGO_EMPRESA"), motor_.contexto.CodigoEmpresa},
                 {QStringLiteral("CNPJ"), motor_.contexto.CNPJEmitente},
                 {QStringLiteral("DATA_ENTRADA"), motor_.tela.dataEntrada.isValid() ? QVariant(motor_.tela.dataEntrada) : QVariant()}};
    // The amounts with the Brazilian grouping, the delay in days from today.
    p.aposAbrir = [](db::Query& q) {
        for (const char* c : {"Valor", "Vr.Pendente", "Valor Índice"})
            if (db::Field* f = q.findField(QString::fromUtf8(c)))
                f->displayFormat = QStringLiteral("###,###,###,##0.00");
        if (db::Field* f = q.findField(QStringLiteral("Atraso")))
            f->onGetText = [](const db::Field& campo, bool) {
                // The count runs from the forecast to today: due on the 10th and seen on the 15th
                // shows 5, due three days from now shows -3.
                return campo.isNull() ? QString() : QString::number(campo.asDate().daysTo(workstationToday()));
            };
    };
    return p;
}

// Copies one order into the order table and tells whether it was found; on false the table is
// untouched. The key goes through condicaoOrdensMemo as a list of one, the same path the memo
// takes.
bool RegrasItensImportacao::adicionaOrdem(const QString& chave)
{
    const CondicaoOrdens c = condicaoOrdensMemo(QStringList{chave}, QStringLiteral("O.ANO_ORDEM_COMPRA"), QStringLiteral("O.NUMERO_ORDEM_COMPRA"));
    // The joins to the quotation may give more than one row for the order, and only the first by
    // payment term is read. They are outer joins, so an order without a quotation is still found.
    ConsultaItens q(QStringLiteral("SELECT O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, O.CODIGO_EMPENHO, SUBSTR(CP.DESCRICAO, 1, 40) PRAZO_PAGAMENTO"
                                   " FROM KAVRO_MAT.ORDEM_COMPRA O LEFT JOIN KAVRO_MAT.COTACAO_COMPRA CC ON CC.ANO_PROCESSO = O.ANO_PROCESSO"
                                   " AND CC.NUMERO_PROCESSO = O.NUMERO_PROCESSO LEFT JOIN KAVRO_MAT.COTACAO_COMPRA_FORNECEDOR CF"
                                   " ON CF.ANO_PROCESSO = CC.ANO_PROCESSO AND CF.NUMERO_PROCESSO = CC.NUMERO_PROCESSO"
                                   " AND CF.CODIGO_FORNECEDOR = O.CODIGO_FORNECEDOR LEFT JOIN KAVRO_MAT.CONDICAO_PAGAMENTO_COMPRA CP"
                                   " ON CP.CODIGO_CONDICAO_PAGAMENTO = CF.CODIGO_CONDICAO_PAGAMENTO WHERE %1 ORDER BY CP.DESCRICAO")
                        .arg(c.sql),
                    c.valores);
    if (q.vazia())
        return false;
    QString prazo = db::convert::toString(q.valor("PRAZO_PAGAMENTO"));
    const double ano = db::convert::toFloat(q.valor("ANO_ORDEM_COMPRA"));
    const double numero = db::convert::toFloat(q.valor("NUMERO_ORDEM_COMPRA"));
    // The callback is optional and takes the number before the year, the reverse of the key. Its
    // text is cut to 40 characters, the width of the PRAZO_PAGAMENTO field, as the query does with
    // SUBSTR.
    if (prazo.isEmpty() && concatenaFormaPagamento)
        prazo = concatenaFormaPagamento(numero, ano).left(40);
    db::Query& oc = motor_.tabelas.RxMemoryOrdemCompra;
    oc.append();
    oc.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).setAsFloat(ano);
    oc.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setAsString(numeroCurtoItem(numero));
    oc.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(q.valor("CODIGO_EMPENHO"));
    oc.fieldByName(QStringLiteral("PRAZO_PAGAMENTO")).setAsString(prazo);
    oc.post();
    return true;
}

void RegrasItensImportacao::b_add_ordemClick()
{
    const QString chave = abrePesquisa(pedidoPesquisaOrdens());
    if (chave.isEmpty())
        return;
    adicionaOrdem(chave);
    // The items again from the orders, also when the pick matched none.
    validaMateriais();
}

void RegrasItensImportacao::B_OrdemCompraClick()
{
    const QString ordem = abrePesquisa(pedidoPesquisaOrdens());
    if (ordem.isEmpty())
        return;
    // The pick goes to the memo only, while b_add_ordemClick writes the order table.
    Memo_OrdemCompra << ordem;
    // Before the document's items there is nothing to refresh.
    if (itens().active() && !itens().isEmpty())
        validaMateriais();
}

void RegrasItensImportacao::B_LimpaOCClick() { Memo_OrdemCompra.clear(); }

void RegrasItensImportacao::b_exclui_ordemClick()
{
    db::Query& oc = motor_.tabelas.RxMemoryOrdemCompra;
    // With the table closed or empty there is no current record to delete, so the question is not
    // asked.
    if (!oc.active() || oc.isEmpty())
        return;
    if (ui::dialogs().ask(QStringLiteral("Confirma exclusão do registro selecionado?")))
        oc.deleteRecord();
}

} // namespace kavro::xmlimport
