/*
 * Lists the supplier advances that still have an open value and ties the chosen ones to an
 * invoice. Opening the prepared list first fetches the refund and compensation amounts of its
 * titles in two bulk calls; the calculated field and the row filter then work from those amounts
 * in memory. The key query and the list share one WHERE clause, which keeps the amounts in step
 * with the rows. Adding advances checks the whole selection before writing anything, then reopens
 * the list so that amounts and filter are worked out again.
 */
#include "inbound/financeiro/AdiantamentosNota.h"

#include "dbpackages/PKG_ADIANTAMENTO_FORNECEDOR.h"
#include "dbpackages/PKG_TITULO_PAGAR.h"
#include "inbound/vinculos/U_KAVRO_OrdemCompra.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <memory>

namespace kavro::inbound {

namespace {

// Declared ahead because leValoresAdiantamentos needs it. The definition further down is the same
// function, since the unnamed namespaces of one source file are a single namespace.
QStringList filtroTitulosAdiantamento();

// What the packages say of the titles of one opening of the list.
struct ValoresAdiantamentos {
    // Both maps are keyed by SEQUENCIAL_TITULO_PAGAR; a title without an entry reads as 0 through
    // QHash::value.
    QHash<qint64, double> ressarcimento;
    QHash<qint64, double> compensacao;
};

ValoresAdiantamentos leValoresAdiantamentos(db::Query& lista)
{
    // The keys the list reads, by the same conditions.
    db::Query chaves(lista.database());
    chaves.sql() << "SELECT DISTINCT T.SEQUENCIAL_TITULO_PAGAR"
                 << "  FROM KAVRO_FIN.TITULO_PAGAR T"
                 << "  JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR";
    chaves.sql() << filtroTitulosAdiantamento();
    // The values come from the list itself, so the caller must bind both parameters before opening
    // it; otherwise the keys would belong to another supplier or company than the rows.
    for (const char* p : {"CGC_FORNECEDOR", "CODIGO_EMPRESA"})
        chaves.paramByName(QString::fromLatin1(p)).setValue(lista.paramByName(QString::fromLatin1(p)).value());
    chaves.open();
    QList<qint64> titulos;
    titulos.reserve(chaves.recordCount());
    const int campo = chaves.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).index();
    // The key is cut to qint64 exactly as the list's handlers do when they look it up; the two
    // conversions must stay alike or the lookups would miss and read 0.
    for (int i = 0; i < chaves.recordCount(); ++i)
        titulos << qint64(chaves.valueAt(i, campo).toDouble());
    // std::unique drops only neighbouring repeats, hence the sort first: 7, 3, 7 becomes 3, 7.
    std::sort(titulos.begin(), titulos.end());
    titulos.erase(std::unique(titulos.begin(), titulos.end()), titulos.end());
    ValoresAdiantamentos v;
    // One call for all the titles, instead of one for each row while the list is being calculated
    // and filtered.
    v.ressarcimento = dbpackages::PKG_ADIANTAMENTO_FORNECEDOR::VALOR_RESSARCIMENTO(lista.database(), titulos);
    v.compensacao = dbpackages::PKG_TITULO_PAGAR::ValorCompensacaoAdiantamento(lista.database(), titulos);
    return v;
}

void reabreListasAdiantamento(db::Query& lista, db::Query* titulosPagar)
{
    // Closing first makes the open a real one, which runs beforeOpen again and replaces the stored
    // amounts. The second query is optional and may be null.
    lista.close();
    lista.open();
    if (db::Query* titulos = titulosPagar) {
        titulos->close();
        titulos->open();
    }
}

} // namespace

namespace {

// The advances of the supplier's group and of the company, its branches and its parent's branches.
QStringList filtroTitulosAdiantamento()
{
    // The last condition climbs from the company to its parent and down again: if company 5 is a
    // branch of 1, PA finds 1 and IR lists the branches of 1, with 5 among them. CODIGO_EMPRESA
    // appears several times but is bound by name once.
    return {" WHERE T.ORIGEM IN ('A', 'T')",
            "   AND " + core::sqlGrupoFornecedor("F", "CGC_FORNECEDOR"),
            "   AND (T.CODIGO_EMPRESA = :CODIGO_EMPRESA",
            "        OR T.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA_FILIAL FROM KAVRO_FIS.FILIAL FI",
            "                                 WHERE FI.CODIGO_EMPRESA = :CODIGO_EMPRESA)",
            "        OR T.CODIGO_EMPRESA IN (SELECT IR.CODIGO_EMPRESA_FILIAL FROM KAVRO_FIS.FILIAL PA",
            "                                  JOIN KAVRO_FIS.FILIAL IR ON IR.CODIGO_EMPRESA = PA.CODIGO_EMPRESA",
            "                                 WHERE PA.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))"};
}

} // namespace

// The join with VENCIMENTOS_NOTA yields one row per due date, which the grouping folds back while
// summing what was paid; a title without due dates counts 0. The open refund is a subquery so that
// several due dates do not multiply it. OC is filled only when year and number are both non-zero:
// 2023 and 45 give "2023/45".
QStringList sqlTituloAdiantamento()
{
    QStringList sql{"/*PRG 1766*/",
                    "SELECT T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_PAGAR, T.DATA_EMISSAO, T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR,",
                    "       T.SEQUENCIAL_NOTA_ENTRADA, T.DATA_BAIXA, T.ORIGEM,",
                    "       SUM(COALESCE(VN.VALOR_PAGO, 0)) VALOR_PAGO_VENCIMENTOS, COUNT(VN.SEQUENCIAL_VENCIMENTO_NOTA) QTDE_VENCIMENTOS,",
                    "       COALESCE((SELECT SUM(A.VALOR_ABERTO)",
                    "                   FROM KAVRO_FIN.ADIANTAMENTO_RESARCIMENTO AR",
                    "                   JOIN KAVRO_FIN.V_TITULO_RECEBER_ABERTO A ON A.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER",
                    "                  WHERE AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR), 0) RESSARCIMENTO_ABERTO,",
                    "       CASE T.ORIGEM WHEN 'M' THEN 'Materiais' WHEN 'T' THEN 'Contratos' WHEN 'A' THEN 'Adiantamento'",
                    "                     WHEN 'D' THEN 'Diversos' WHEN 'P' THEN 'Previsões' ELSE '' END DESCRICAO_ORIGEM,",
                    "       F.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR,",
                    "       CASE WHEN COALESCE(AF.ANO_ORDEM_COMPRA, 0) <> 0 AND COALESCE(AF.NUMERO_ORDEM_COMPRA, 0) <> 0",
                    "            THEN CAST(CAST(AF.ANO_ORDEM_COMPRA AS INTEGER) AS VARCHAR(4)) || '/'",
                    "                 || CAST(CAST(AF.NUMERO_ORDEM_COMPRA AS INTEGER) AS VARCHAR(10)) END OC,",
                    "       AF.ID_ADIANTAMENTO_FORNECEDOR, AF.ANO_ORDEM_COMPRA, AF.NUMERO_ORDEM_COMPRA",
                    "  FROM KAVRO_FIN.TITULO_PAGAR T",
                    "  JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR",
                    "  LEFT JOIN KAVRO_FIN.ADIANTAMENTO_FORNECEDOR AF ON AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR",
                    "  LEFT JOIN KAVRO_MAT.VENCIMENTOS_NOTA VN ON VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"};
    sql << filtroTitulosAdiantamento();
    // Plain columns added to the SELECT must be added here too, or the database rejects the
    // statement.
    sql << " GROUP BY T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_PAGAR, T.DATA_EMISSAO, T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR,"
        << "          T.SEQUENCIAL_NOTA_ENTRADA, T.DATA_BAIXA, T.ORIGEM, F.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL,"
        << "          AF.ID_ADIANTAMENTO_FORNECEDOR, AF.ANO_ORDEM_COMPRA, AF.NUMERO_ORDEM_COMPRA"
        << " ORDER BY AF.ANO_ORDEM_COMPRA, AF.NUMERO_ORDEM_COMPRA, T.SEQUENCIAL_TITULO_PAGAR";
    return sql;
}

// Call this before the list is opened: the amounts are loaded by beforeOpen, and the handlers read
// 0 for them until then.
void preparaListaAdiantamentos(db::Query& lista)
{
    lista.sql() = sqlTituloAdiantamento();
    lista.addCalculatedField(QStringLiteral("VALOR_ABERTO"), db::FieldType::Float);
    // The handlers outlive this function, so they share ownership of the amounts. Each opening
    // replaces the contents and not the pointer, which lets all of them see the new values.
    auto valores = std::make_shared<ValoresAdiantamentos>();
    lista.beforeOpen = [valores](db::Query& q) { *valores = leValoresAdiantamentos(q); };
    const auto ressarcido = [valores](db::Query& q) {
        return valores->ressarcimento.value(qint64(q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat()));
    };
    lista.onCalcFields = [valores, ressarcido](db::Query& q) {
        const double valor = q.fieldByName(QStringLiteral("VALOR")).asFloat();
        const double pago = q.fieldByName(QStringLiteral("VALOR_PAGO_VENCIMENTOS")).asFloat();
        const double compensado =
            valores->compensacao.value(qint64(q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat()));
        // A title of 1000 with 300 paid in due dates, 200 compensated and 100 refunded leaves 400
        // open.
        q.fieldByName(QStringLiteral("VALOR_ABERTO")).setValue(valor - (pago + compensado + ressarcido(q)));
    };
    lista.onFilterRecord = [ressarcido](db::Query& q) {
        // A title of no due date counts only while no invoice holds it; one in due dates, while its
        // value exceeds what they paid and the refund.
        const bool emVencimentos = q.fieldByName(QStringLiteral("QTDE_VENCIMENTOS")).asFloat() > 0;
        // This is why a title without due dates leaves the list once
        // adicionaAdiantamentosNoVencimento has given it an invoice.
        const bool livre = !emVencimentos && q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).isNull();
        // With a value of 1000, 600 paid and 400 refunded, 1000 is not greater than 1000 and the
        // row is hidden. Compensation is not part of this test; it counts through VALOR_ABERTO in
        // the return below.
        const bool excede = emVencimentos
                            && q.fieldByName(QStringLiteral("VALOR")).asFloat()
                                   > q.fieldByName(QStringLiteral("VALOR_PAGO_VENCIMENTOS")).asFloat() + ressarcido(q);
        return (livre || excede) && q.fieldByName(QStringLiteral("VALOR_ABERTO")).asFloat() > 0;
    };
    lista.setFiltered(true);
    lista.afterOpen = [](db::Query& q) {
        for (const char* c : {"VALOR", "VALOR_ABERTO", "RESSARCIMENTO_ABERTO"})
            if (db::Field* f = q.findField(QString::fromLatin1(c)))
                f->displayFormat = QStringLiteral(",0.00");
    };
}

// The selection holds zero-based positions in the list as it is now, filtered and open. Those
// positions are stale after a successful call, because the list is reopened.
void adicionaAdiantamentosNoVencimento(db::Query& lista, const std::vector<int>& linhasSelecionadas, double sequencialNotaEntrada,
                                       db::Query* titulosPagar)
{
    if (linhasSelecionadas.empty()) {
        ui::dialogs().error(QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Titulo(s) !"));
        throw Abort();
    }
    // Sorted and without repeats, {4, 1, 4} becomes {1, 4}: each row is checked and updated once,
    // and the error box names the first unsettled title from the top of the list.
    std::vector<int> linhas = linhasSelecionadas;
    std::sort(linhas.begin(), linhas.end());
    linhas.erase(std::unique(linhas.begin(), linhas.end()), linhas.end());
    QList<QVariant> titulos;
    for (int linha : linhas) {
        // Record numbers start at 1, so position 0 is record 1.
        lista.setRecNo(linha + 1);
        // One title without a settlement date refuses the whole selection. Nothing has been
        // written yet, as the updates start only after this loop; the list is left on the refused
        // row.
        if (lista.fieldByName(QStringLiteral("DATA_BAIXA")).isNull()) {
            ui::dialogs().error(QStringLiteral("O adiantamento não está liquidado! Efetue a liquidação deste título (")
                                + lista.fieldByName(QStringLiteral("NUMERO_TITULO")).asString()
                                + QStringLiteral(") para poder inclui-lo nos Vencimentos desta Nota!"));
            throw Abort();
        }
        titulos << lista.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value();
    }
    // One transaction for all the titles, so a failing update does not leave the selection half
    // tied to the invoice. It works from the collected keys and no longer depends on the list's
    // position.
    db::inTransaction(lista.database(), [&] {
        for (const QVariant& titulo : titulos) {
            db::Query u(lista.database());
            u.sql() << "UPDATE KAVRO_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                    << " WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR";
            u.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNotaEntrada);
            u.paramByName("SEQUENCIAL_TITULO_PAGAR").setValue(titulo);
            u.execSql();
        }
    });
    reabreListasAdiantamento(lista, titulosPagar);
}

} // namespace kavro::inbound
