/*
 * Finds the purchase orders an invoice can take, has the database turn a linked order into invoice
 * items, and sums the linked orders into the invoice row. The list search and the number look-up
 * are assembled from the same join and filter pieces, so a change to either piece moves both.
 * Their values come from notaPesquisaOrdem and are bound by name. preparaPesquisaOrdem has to run
 * before the search is opened, because its handlers share a cache of payment forms that is emptied
 * for each result. Totals are gathered in one step and written in another, with the struct carried
 * between them.
 */
#include "inbound/vinculos/PesquisaOrdemCompra.h"

#include "dbpackages/PKG_ORDEM_COMPRA.h"
#include "inbound/vinculos/U_KAVRO_OrdemCompra.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <memory>

namespace kavro::inbound {

namespace {

const QString kFormatoValorOrdem = QStringLiteral("###,###,###,##0.00");

// "year/number" of two key columns, cut to 12 characters.
QString anoNumeroOrdem(const char* ano, const char* numero)
{
    // Year 2024 and number 1234567 give "2024/1234567", exactly 12 characters; an eighth digit in
    // the number would be cut off.
    return QStringLiteral("SUBSTR(CAST(CAST(%1 AS INTEGER) AS VARCHAR(10)) || '/' || CAST(CAST(%2 AS INTEGER) AS VARCHAR(12)), 1, 12)")
        .arg(QLatin1String(ano), QLatin1String(numero));
}

QString processoOrdem()
{
    // P comes from a LEFT JOIN, so an order without a process stays Null here; the calculated
    // column tests that Null to skip the payment forms.
    return QStringLiteral("CASE WHEN P.NUMERO_PROCESSO IS NULL THEN NULL ELSE %1 END").arg(anoNumeroOrdem("P.ANO_PROCESSO", "P.NUMERO_PROCESSO"));
}

// Days from the delivery forecast to the server's date, 0 when it is still ahead.
QString atrasoOrdem()
{
    return QStringLiteral("CASE WHEN O.PREVISAO_ENTREGA IS NULL THEN NULL"
                          " ELSE GREATEST(DIAS_ENTRE(O.PREVISAO_ENTREGA, TRUNC(SYSDATE)), 0) END");
}

// The order, its index value, its items with their materials and groups, its purchase process.
QStringList juncoesOrdem()
{
    // The aliases are a contract with the filters and both statements. The item join yields one
    // row per item, so the search has to group and the look-up reads just the first row. The
    // process and the index value are LEFT JOINs: an order lacking them still appears.
    return {
        "  FROM KAVRO_MAT.ORDEM_COMPRA O",
        "  /* Join */",
        "  JOIN KAVRO_FIN.INDICE D ON D.CODIGO_INDICE = O.CODIGO_INDICE",
        "  JOIN KAVRO_MAT.ITEM_COMPRA I ON I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA",
        "  JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL",
        "  JOIN KAVRO_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO",
        "  LEFT JOIN KAVRO_MAT.PROCESSO_COMPRA P ON P.ANO_PROCESSO = O.ANO_PROCESSO AND P.NUMERO_PROCESSO = O.NUMERO_PROCESSO",
        "  " + core::sqlJoinValorIndice("O", "VI", "data_emissao"),
    };
}

// The five filters of a selectable order.
QStringList filtrosOrdem()
{
    // Starts with WHERE, so callers add joins before it and further conditions after it with AND.
    // The "--" remarks run to the end of their line, so the pieces must be joined by line breaks,
    // not blanks. The first test works per item: 10 ordered and 4 received keeps the item, 10
    // received drops it. In the NOT EXISTS an invoice with a Null situation counts as not closed
    // and still blocks the order.
    return {
        " WHERE COALESCE(I.QUANTIDADE_RECEBIDA, 0) < I.QUANTIDADE",
        "   /* Filter */",
        "   AND O.ENVIADA = 1",
        "   AND I.APROVADO = 1",
        "   AND O.DATA_BAIXA IS NULL -- O.C. Baixadas Manualmente",
        "   AND O.APROVADO = 'S' -- O.C. aprovadas",
        "   AND O.CODIGO_EMPRESA = :codigo_empresa",
        "   AND O.CODIGO_FORNECEDOR IN (SELECT F.CODIGO_FORNECEDOR FROM KAVRO_MAT.FORNECEDOR F WHERE "
            + core::sqlGrupoFornecedor("F", "fornecedor") + ")",
        "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE E",
        "                     JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = E.SEQUENCIAL_NOTA_ENTRADA",
        "                    WHERE E.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND E.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA",
        "                      AND COALESCE(SUBSTR(N.SITUACAO, 1, 1), ' ') <> 'F')",
    };
}

// Binds what the shared joins and filters need: the date goes to the index join, the other two to
// the filters. Any statement built from both pieces must call this before opening.
void vinculaNotaOrdem(db::Query& q, const NotaPesquisaOrdem& nota)
{
    q.paramByName(QStringLiteral("fornecedor")).setAsString(nota.fornecedor);
    q.paramByName(QStringLiteral("data_emissao")).setAsDate(nota.emissao);
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(nota.empresa);
}

const QString kPrazoPagamento = QStringLiteral("Prazo Pagamento");

} // namespace

NotaPesquisaOrdem notaPesquisaOrdem(db::Query& nota)
{
    NotaPesquisaOrdem n;
    // The two CNPJ columns may be absent from the row, hence findField; a head office of blanks
    // trims to empty and falls back to the supplier's own CNPJ.
    const db::Field* matriz = nota.findField(QStringLiteral("CGC_MATRIZ"));
    const QString cgcMatriz = matriz ? matriz->asString().trimmed() : QString();
    const db::Field* fornecedor = nota.findField(QStringLiteral("CGC_FORNECEDOR"));
    n.fornecedor = !cgcMatriz.isEmpty() ? cgcMatriz : (fornecedor ? fornecedor->asString().trimmed() : QString());
    n.emissao = nota.fieldByName(QStringLiteral("DATA_EMISSAO")).asDate();
    n.empresa = nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    return n;
}

QString sqlPesquisaOrdemCompra()
{
    const QString f = core::sqlFatorIndice("VI");
    // The pending value counts only what is still to come: 10 ordered, 4 received, unit value 5
    // and factor 2 give (10 - 4) * 5 * 2 = 60. The last three columns serve the handlers of
    // preparaPesquisaOrdem, which hides them.
    QStringList sql{
        "SELECT /*PRG #1754*/ " + anoNumeroOrdem("O.ANO_ORDEM_COMPRA", "O.NUMERO_ORDEM_COMPRA") + " \"Ordem Compra\",",
        "       O.NUMERO_ORDEM \"Documento\",",
        "       O.DATA_EMISSAO \"Data\",",
        "       O.ID_INTEGRACAO \"Cód. NIMBI\",",
        "       " + processoOrdem() + " \"Processo Compra\",",
        "       O.PREVISAO_ENTREGA \"Previsão Entrega\",",
        "       " + atrasoOrdem() + " \"Atraso\",",
        "       O.VALOR_TOTAL * " + f + " \"Valor\",",
        "       SUM((I.QUANTIDADE - COALESCE(I.QUANTIDADE_RECEBIDA, 0)) * I.VALOR_UNITARIO * " + f + ") \"Vr.Pendente\",",
        "       D.DESCRICAO \"Índice\",",
        "       O.VALOR_TOTAL \"Valor Índice\",",
        "       O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, CP.DESCRICAO PRAZO_COTACAO",
    };
    sql << juncoesOrdem();
    // These joins need P from the shared joins and must precede the WHERE of the filters. The
    // supplier test sits in the ON clause, so other suppliers' quotations add no rows and an order
    // without a quotation is kept.
    sql << "  LEFT JOIN KAVRO_MAT.COTACAO_COMPRA C ON C.ANO_PROCESSO = P.ANO_PROCESSO AND C.NUMERO_PROCESSO = P.NUMERO_PROCESSO"
        << "  LEFT JOIN KAVRO_MAT.COTACAO_COMPRA_FORNECEDOR CF ON CF.ANO_PROCESSO = C.ANO_PROCESSO AND CF.NUMERO_PROCESSO = C.NUMERO_PROCESSO"
        << "        AND CF.CODIGO_FORNECEDOR = O.CODIGO_FORNECEDOR"
        << "  LEFT JOIN KAVRO_MAT.CONDICAO_PAGAMENTO_COMPRA CP ON CP.CODIGO_CONDICAO_PAGAMENTO = CF.CODIGO_CONDICAO_PAGAMENTO";
    sql << filtrosOrdem();
    // Folds the item rows into their order for the SUM. VI.VALOR is listed because the factor is
    // also applied outside the SUM.
    sql << " GROUP BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, O.NUMERO_ORDEM, O.DATA_EMISSAO, O.ID_INTEGRACAO,"
        << "          P.ANO_PROCESSO, P.NUMERO_PROCESSO, O.PREVISAO_ENTREGA, O.VALOR_TOTAL, VI.VALOR, D.DESCRICAO, CP.DESCRICAO";
    return sql.join(QLatin1Char('\n'));
}

void vinculaPesquisaOrdem(db::Query& q, const NotaPesquisaOrdem& nota) { vinculaNotaOrdem(q, nota); }

namespace {

// The payment forms of the orders the search may show, read once a result: the still open orders
// of its company and supplier group. An order outside them is read by itself.
struct FormasPesquisaOrdem {
    // A separate flag is needed because an empty map is a valid answer; without it such a result
    // would be queried again for each row.
    bool lidas = false;   // for this result (each opening and refresh reads them again)
    dbpackages::PKG_ORDEM_COMPRA::FormasPagamentoOrdens formas;
};

QString formasPagamentoPesquisa(db::Query& d, FormasPesquisaOrdem& lidas, double ano, double numero)
{
    if (!lidas.lidas) {
        // Repeats the search's filters except the one on invoices already holding the order, so
        // the map may contain orders the list does not show. Orders without a process are left
        // out, as no forms are asked for them.
        lidas.formas = dbpackages::PKG_ORDEM_COMPRA::formasPagamentoOrdens(
            d.database(),
            QStringLiteral("O.CODIGO_EMPRESA = :codigo_empresa AND O.ENVIADA = 1 AND O.APROVADO = 'S' AND O.DATA_BAIXA IS NULL"
                           " AND O.ANO_PROCESSO IS NOT NULL"
                           " AND O.CODIGO_FORNECEDOR IN (SELECT F.CODIGO_FORNECEDOR FROM KAVRO_MAT.FORNECEDOR F WHERE ")
                + core::sqlGrupoFornecedor("F", "fornecedor")
                + QStringLiteral(") AND EXISTS (SELECT 1 FROM KAVRO_MAT.ITEM_COMPRA I"
                                 " WHERE I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"
                                 " AND COALESCE(I.QUANTIDADE_RECEBIDA, 0) < I.QUANTIDADE AND I.APROVADO = 1)"),
            [&d](db::Query& f) {
                // Takes type and value from the search's own parameters, so the forms belong to
                // the same company and supplier group as the rows on screen.
                for (const char* nome : {"codigo_empresa", "fornecedor"}) {
                    const db::Param& daPesquisa = d.paramByName(QLatin1String(nome));
                    db::Param& p = f.paramByName(QLatin1String(nome));
                    p.setDataType(daPesquisa.dataType());
                    p.setValue(daPesquisa.value());
                }
            });
        // Set only after the read has succeeded; if it throws, the next row tries again.
        lidas.lidas = true;
    }
    // The key is year, then number, whereas the single-order call below takes the number first.
    const auto achada = lidas.formas.constFind({ano, numero});
    if (achada != lidas.formas.cend())
        return *achada;
    return dbpackages::PKG_ORDEM_COMPRA::CONCATENA_FORMA_PAGAMENTO(d.database(), numero, ano);
}

} // namespace

void preparaPesquisaOrdem(db::Query& q)
{
    // The calculated field marks a query as already prepared; a second pass would add it again and
    // wrap the handlers once more.
    if (q.findField(kPrazoPagamento))
        return;
    q.addCalculatedField(kPrazoPagamento, db::FieldType::String, 40);
    // Shared ownership keeps the cache alive after this function returns, for as long as one of
    // the handlers holding it exists.
    auto lidas = std::make_shared<FormasPesquisaOrdem>();
    // Wraps an existing handler: the cache is emptied first, then the earlier handler runs if
    // there was one.
    const auto novoResultado = [lidas](db::Query::Event antes) {
        return [lidas, antes](db::Query& d) {
            lidas->lidas = false;
            lidas->formas.clear();
            if (antes)
                antes(d);
        };
    };
    q.beforeOpen = novoResultado(q.beforeOpen);
    q.beforeRefresh = novoResultado(q.beforeRefresh);
    // Runs for a row at a time: the quotation's condition wins, and the payment forms are
    // consulted only when it is empty and the order has a process. This assignment and that of
    // afterOpen replace any earlier handler instead of chaining it.
    q.onCalcFields = [lidas](db::Query& d) {
        db::Field* prazo = d.findField(kPrazoPagamento);
        if (!prazo)
            return;
        const db::Field* cotacao = d.findField(QStringLiteral("PRAZO_COTACAO"));
        QString texto = cotacao ? cotacao->asString() : QString();
        const db::Field* processo = d.findField(QStringLiteral("Processo Compra"));
        // without a process there are no payment forms to join
        if (texto.isEmpty() && processo && !processo->isNull())
            texto = formasPagamentoPesquisa(d, *lidas, d.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat(),
                                            d.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat());
        // An empty text is stored as Null; a longer one is cut to the size given to the field.
        prazo->setValue(texto.isEmpty() ? QVariant() : QVariant(texto.left(40)));
    };
    // Formats are set after opening, when the result's fields can be found. The captions go
    // through fromUtf8 because "Valor Índice" has an accented letter. Hidden columns remain
    // readable by name, which the calculation above relies on.
    q.afterOpen = [](db::Query& d) {
        for (const char* c : {"Valor", "Vr.Pendente", "Valor Índice"})
            if (db::Field* f = d.findField(QString::fromUtf8(c)))
                f->displayFormat = kFormatoValorOrdem;
        for (const char* c : {"ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA", "PRAZO_COTACAO"})
            if (db::Field* f = d.findField(QString::fromLatin1(c)))
                f->visible = false;
    };
}

OrdemLocalizada localizaOrdemCompra(const db::Database& db, const NotaPesquisaOrdem& nota, const QString& numeroOrdem)
{
    OrdemLocalizada r;
    const QString numero = numeroOrdem.trimmed();
    if (numero.isEmpty())
        return r;
    db::Query q(db);
    // The results are read by position below, so the order of these columns must match field(0) to
    // field(4).
    q.sql() << "SELECT /*PRG #1754*/ O.DATA_EMISSAO \"Data\", O.NUMERO_ORDEM_COMPRA, O.ANO_ORDEM_COMPRA,"
            << "       " + processoOrdem() + " \"Processo Compra\","
            << "       O.VALOR_TOTAL * " + core::sqlFatorIndice("VI") + " \"Valor\"";
    q.sql() << juncoesOrdem();
    q.sql() << filtrosOrdem();
    // The same document number may occur on several orders: with 2022/5 and 2023/2 both matching,
    // the sort makes 2022/5 the one returned. Several pending items of that order repeat the same
    // values, so no grouping is needed.
    q.sql() << "   AND RTRIM(LTRIM(O.NUMERO_ORDEM)) = :numero_ordem"
            << " ORDER BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA";
    vinculaNotaOrdem(q, nota);
    q.paramByName(QStringLiteral("numero_ordem")).setAsString(numero);
    q.open();
    if (q.isEmpty())
        return r;
    r.achou = true;
    r.data = q.field(0).value();
    r.numero = q.field(1).value();
    r.ano = q.field(2).value();
    r.processo = q.field(3).value();
    r.valor = q.field(4).value();
    return r;
}

void geraItensOrdemCompra(const db::Database& db, double sequencialNota, double anoOrdem, double numeroOrdem)
{
    db::Query q(db);
    // The procedure takes its arguments by position: invoice, year, number. Swapping the last two
    // would point to another order.
    q.sql() << "BEGIN"
            << "  kavro_mat.pkg_item_entrada.gera_item_entrada(:sequencial_nota, :ano, :ordem);"
            << "END;";
    q.paramByName(QStringLiteral("sequencial_nota")).setAsFloat(sequencialNota);
    q.paramByName(QStringLiteral("ano")).setAsFloat(anoOrdem);
    q.paramByName(QStringLiteral("ordem")).setAsFloat(numeroOrdem);
    q.execSql();
}

TotaisOrdensCompra totaisOrdensCompra(db::Query& ordens)
{
    TotaisOrdensCompra t;
    // A list that is not open gives all zeros, not an error.
    if (!ordens.active())
        return t;
    db::Query q(ordens.database());
    // a material without a kind counts as goods; a company without materials parameters counts no
    // discount
    q.sql() << "SELECT /*PRG #1754*/"
            << "       CASE WHEN P.CONSIDERA_DESC_OC_NE = 1 THEN COALESCE(N.VALOR_DESCONTOS, 0) ELSE 0 END DESCONTO,"
            << "       COALESCE(N.IPI, 0) VALOR_IPI, COALESCE(N.VALOR_ACRESCIMOS, 0) ACRESCIMO,"
            << "       COALESCE((SELECT SUM(I.VALOR_TOTAL) FROM KAVRO_MAT.ITEM_COMPRA I"
            << "                   JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
            << "                  WHERE I.ANO_ORDEM_COMPRA = N.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = N.NUMERO_ORDEM_COMPRA"
            << "                    AND COALESCE(M.TIPO_MATERIAL, ' ') <> 'S'), 0) VALOR_TOTAL,"
            << "       COALESCE((SELECT SUM(I.VALOR_TOTAL) FROM KAVRO_MAT.ITEM_COMPRA I"
            << "                   JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
            << "                  WHERE I.ANO_ORDEM_COMPRA = N.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = N.NUMERO_ORDEM_COMPRA"
            << "                    AND M.TIPO_MATERIAL = 'S'), 0) VALOR_SERVICO"
            << "  FROM KAVRO_MAT.ORDEM_COMPRA N"
            << "  LEFT JOIN KAVRO_MAT.PARAMETRO_MATERIAIS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
            << " WHERE N.NUMERO_ORDEM_COMPRA = :ordem AND N.ANO_ORDEM_COMPRA = :ano";
    // Moves the caller's cursor and leaves it at the end of the list. The query is closed before
    // each rebinding, and an order no longer found adds nothing.
    for (ordens.first(); !ordens.eof(); ordens.next()) {
        q.close();
        q.paramByName(QStringLiteral("ordem")).setAsFloat(ordens.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat());
        q.paramByName(QStringLiteral("ano")).setAsFloat(ordens.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat());
        q.open();
        if (q.isEmpty())
            continue;
        t.desconto += q.fieldByName(QStringLiteral("DESCONTO")).asFloat();
        t.ipi += q.fieldByName(QStringLiteral("VALOR_IPI")).asFloat();
        t.acrescimo += q.fieldByName(QStringLiteral("ACRESCIMO")).asFloat();
        t.produtos += q.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat();
        t.servicos += q.fieldByName(QStringLiteral("VALOR_SERVICO")).asFloat();
    }
    return t;
}

void aplicaTotaisOrdensCompra(db::Query& nota, const TotaisOrdensCompra& t, const std::function<void()>& saidaDesconto,
                              const std::function<void()>& saidaDespesas)
{
    // The row is left in edit state: nothing is posted here, so saving or cancelling remains with
    // the caller.
    if (!nota.editing())
        nota.edit();
    nota.fieldByName(QStringLiteral("TOTAL_PRODUTOS")).setAsFloat(t.produtos);
    nota.fieldByName(QStringLiteral("VALOR_SERVICO")).setAsFloat(t.servicos);
    nota.fieldByName(QStringLiteral("VALOR_IPI")).setAsFloat(t.ipi);
    const double produtos = nota.fieldByName(QStringLiteral("TOTAL_PRODUTOS")).asFloat();
    const double servicos = nota.fieldByName(QStringLiteral("VALOR_SERVICO")).asFloat();
    // Goods of 0 and services of 0 leave DESCONTOS as it was, even with a discount of 10. Services
    // of 50 with no discount write 0 over an earlier value. The callback comes after the write, so
    // it can read the new amount.
    if ((t.desconto > 0 && produtos > 0) || servicos > 0) {
        nota.fieldByName(QStringLiteral("DESCONTOS")).setAsFloat(t.desconto);
        if (saidaDesconto)
            saidaDesconto();
    }
    if ((t.acrescimo > 0 && produtos > 0) || servicos > 0) {
        nota.fieldByName(QStringLiteral("DESPESAS_ACESSORIAS")).setAsFloat(t.acrescimo);
        if (saidaDespesas)
            saidaDespesas();
    }
}

} // namespace kavro::inbound
