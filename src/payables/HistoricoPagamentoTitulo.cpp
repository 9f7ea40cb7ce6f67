/*
 * Builds and opens the payment history of one payable title as a single union of five selects, and
 * derives from it the open and settled values and the captions of the summary.
 * montaHistoricoPagamento writes the text and adds the calculated fields; abreHistoricoPagamento
 * then binds the title, opens the query and fills those fields, so the first must run before the
 * second. ESTORNO is the sign of a row: 1 makes its value count as negative in both totals.
 * totalPagoSemModalidade uses the same text in a query of its own, narrowed at the filter marker.
 */
#include "payables/HistoricoPagamentoTitulo.h"

#include "platform/core/Arredondamento.h"
#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_TextoSQL.h"
#include "dbpackages/KAVRO_FIN.h"
#include "dbpackages/PKG_TITULO_PAGAR.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QDate>
#include <memory>

namespace kavro::payables {

namespace {

const char* const kFormatoHistorico = "##,###,##0.00";

// The document of an invoice payment: the return invoice that abated it, else the title.
const char* const kDocumentoFatura =
    "CASE WHEN PF.NUMERO_NOTA_DEVOLUCAO IS NOT NULL THEN '(DEV-NF: ' || PF.NUMERO_NOTA_DEVOLUCAO || ')'"
    " ELSE '(' || NVL(ET.CODIGO_ESPECIE, ' ') || ')' || NVL(T.NUMERO_TITULO, ' ') END";
// The symbol of an invoice payment: the title's for a title in foreign currency 1, else the national one.
const char* const kCifraFatura = "CASE WHEN T.CODIGO_INDICE = CK.MOEDA_ESTRANGEIRA1 THEN IT.CIFRA ELSE INAC.CIFRA END";
// The configuration is joined on 1 = 1 with a left join, so a payment still shows when that table
// is empty, and the national currency then falls back to index 1. A second configuration row would
// double every invoice payment.
const char* const kJuntasFatura =
    "  JOIN KAVRO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = PF.SEQUENCIAL_TITULO_PAGAR"
    "  LEFT JOIN KAVRO_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"
    "  LEFT JOIN KAVRO.CONFIG_KAVRO CK ON 1 = 1"
    "  LEFT JOIN KAVRO_FIN.INDICE IT ON IT.CODIGO_INDICE = T.CODIGO_INDICE"
    "  LEFT JOIN KAVRO_FIN.INDICE INAC ON INAC.CODIGO_INDICE = NVL(CK.MOEDA_NACIONAL, 1)";
// The bank movement of a payment (MB) with its account and agency.
const char* const kJuntasMovimento =
    "  LEFT JOIN KAVRO_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = MB.SEQUENCIAL_CONTA_CORRENTE"
    "  LEFT JOIN KAVRO_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA"
    "  JOIN KAVRO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = PAGAMENTO_TITULO.SEQUENCIAL_TITULO_PAGAR"
    "  LEFT JOIN KAVRO_FIN.INDICE I ON I.CODIGO_INDICE = NVL(PAGAMENTO_TITULO.CODIGO_INDICE, T.CODIGO_INDICE)";

// Gives the first 15 of the 18 columns and ends in a comma: the caller must append date, creation
// date and user. The aliases of the first select name the columns of the whole union. MB must
// already be joined by the caller, since it is the payment's movement in selects 1 and 4 and the
// reversal's in 5. Without a movement the bank and agency are 0, the account is '0' and the
// document is null.
QString colunasPagamento(const char* situacao, int estorno)
{
    return QStringLiteral("'%1' SITUACAO, %2 ESTORNO, NVL(AG.CODIGO_BANCO, 0) CODIGO_BANCO, NVL(AG.SEQUENCIAL_AGENCIA, 0) CODIGO_AGENCIA,"
                          " NVL(CC.NUMERO_CONTA, '0') NUMERO_CONTA,"
                          " CASE WHEN MB.ID_MOVIMENTO_BANCARIO IS NULL THEN NULL"
                          "      ELSE '(' || NVL(MB.ESPECIE, ' ') || ')' || NVL(MB.DOCUMENTO, ' ') END DOCUMENTO,"
                          " NVL(PAGAMENTO_TITULO.ACRESCIMO1, 0) + NVL(PAGAMENTO_TITULO.ACRESCIMO2, 0) ACRESCIMOS,"
                          " NVL(PAGAMENTO_TITULO.DESCONTO1, 0) + NVL(PAGAMENTO_TITULO.DESCONTO2, 0) DESCONTOS,"
                          " PAGAMENTO_TITULO.VALOR_LIQUIDO, PAGAMENTO_TITULO.VALOR_BRUTO, I.CIFRA, PAGAMENTO_TITULO.COTACAO,"
                          " PAGAMENTO_TITULO.OBSERVACAO, CASE WHEN MB.SITUACAO = 'C' THEN '*' ELSE ' ' END CONCILIADO,"
                          " 'Pagar' ORIGEM_DESCRICAO,")
        .arg(QString::fromUtf8(situacao))
        .arg(estorno);
}

// Must match colunasPagamento position by position, with all 18 columns, because a union pairs
// them by place and not by name; a column added to one has to be added to the other. The second
// column, ESTORNO, is fixed at 0, so an invoice payment never counts as a reversal. The origin is
// an SQL expression, so a literal has to bring its own quotes, as in "'Pagar'", while the
// situation is quoted here.
QString colunasFatura(const char* situacao, const char* origem)
{
    return QStringLiteral("'%1', 0, 0, 0, '0', %2, NVL(PF.ACRESCIMO, 0), NVL(PF.DESCONTO, 0), PF.VALOR_LIQUIDO, PF.VALOR_BRUTO, %3, 0,"
                          " PF.OBSERVACAO, ' ', %4, PF.DATA_PAGAMENTO, PF.DATA_CRIACAO, PF.USUARIO")
        .arg(QString::fromUtf8(situacao), QLatin1String(kDocumentoFatura), QLatin1String(kCifraFatura), QString::fromUtf8(origem));
}

struct ValoresHistorico {
    double aberto = 0;
    double liquidado = 0;
};

// The open value of the title on the day, by its currency.
double abertoTitulo(db::Query& q, double titulo, const QDate& hoje)
{
    // A separate query reads the title, so q keeps its own text and parameters; q only lends its
    // database to the package calls.
    db::Query t(QStringLiteral("Data_Base"));
    t.sql() << "SELECT /*PRG #4044*/ T.VALOR, T.CODIGO_INDICE, NVL(CK.MOEDA_NACIONAL, 1) MOEDA_NACIONAL"
            << "  FROM KAVRO_FIN.TITULO_PAGAR T LEFT JOIN KAVRO.CONFIG_KAVRO CK ON 1 = 1"
            << " WHERE T.SEQUENCIAL_TITULO_PAGAR = :TITULO";
    t.paramByName(QStringLiteral("TITULO")).setAsFloat(titulo);
    t.open();
    // A title that is not found has nothing open.
    if (t.isEmpty())
        return 0;
    const double indice = t.fieldByName(QStringLiteral("CODIGO_INDICE")).asFloat();
    const db::Database& base = q.database();
    // In a foreign currency the balance is rounded to the cent before it is converted at the day's
    // rate: a value of 1000 with 400 settled and a rate of 5 gives 600 * 5 = 3000. The product
    // itself is not rounded.
    if (indice != t.fieldByName(QStringLiteral("MOEDA_NACIONAL")).asFloat()) {
        const double liquidado = db::convert::toFloat(dbpackages::PKG_TITULO_PAGAR::VALOR_LIQUIDADO(base, titulo, hoje, indice));
        return Redonda(t.fieldByName(QStringLiteral("VALOR")).asFloat() - liquidado, 2) *
               dbpackages::KAVRO_FIN::VALOR_INDICE(base, indice, hoje);
    }
    // For the national currency the package works out the balance by itself, and the day is not
    // passed on.
    return db::convert::toFloat(dbpackages::PKG_TITULO_PAGAR::VALOR_ABERTO(base, titulo));
}

} // namespace

// Leaves the query closed, with its text ready and :SEQUENCIAL still to be bound. It can be called
// again on the same query, as the old text is cleared first.
void montaHistoricoPagamento(db::Query& q)
{
    q.close();
    q.sql().clear();
    q.sql()
        // 1. payments
        << QStringLiteral("SELECT /*PRG #4044*/ ") + colunasPagamento("Aprovado", 0)
        << "       PAGAMENTO_TITULO.DATA_PAGAMENTO DATA, PAGAMENTO_TITULO.DATA_CRIACAO, PAGAMENTO_TITULO.USUARIO"
        << "  FROM KAVRO_FIN.PAGAMENTO_TITULO PAGAMENTO_TITULO"
        << "  LEFT JOIN KAVRO_FIN.MOVIMENTO_BANCARIO MB ON MB.ID_MOVIMENTO_BANCARIO = PAGAMENTO_TITULO.ID_MOVIMENTO_BANCARIO"
        << kJuntasMovimento
        << " WHERE PAGAMENTO_TITULO.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL"
        << "   AND NOT EXISTS (SELECT 1 FROM KAVRO_FIN.ESTORNO_PAGAMENTO_TITULO E"
        << "                    WHERE E.ID_PAGAMENTO_TITULO = PAGAMENTO_TITULO.ID_PAGAMENTO_TITULO)"
        << "   /*FILTRO*/"
        // 2. invoice payments
        << " UNION ALL"
        << QStringLiteral(" SELECT ") + colunasFatura("Aprovado", "CASE WHEN PF.ORIGEM_LANCAMENTO = 'LTR' THEN 'Receber' ELSE 'Pagar' END")
        << "  FROM KAVRO_FIN.PAGAMENTO_FATURA PF" << kJuntasFatura << " WHERE PF.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL"
        // 3. invoice payments awaiting approval
        << " UNION ALL"
        << QStringLiteral(" SELECT ") + colunasFatura("Aguardando Aprovação", "'Pagar'")
        << "  FROM KAVRO_GER.PAGAMENTO_FATURA_WF PF" << kJuntasFatura
        << " WHERE PF.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL AND PF.SITUACAO = 'P'"
        // 4. reversed payments, with the movement they reversed
        << " UNION ALL"
        << QStringLiteral(" SELECT ") + colunasPagamento("Aprovado", 0)
        << "       PAGAMENTO_TITULO.DATA_PAGAMENTO, PAGAMENTO_TITULO.DATA_CRIACAO, PAGAMENTO_TITULO.USUARIO"
        << "  FROM KAVRO_FIN.ESTORNO_PAGAMENTO_TITULO EPT"
        << "  JOIN KAVRO_FIN.PAGAMENTO_TITULO PAGAMENTO_TITULO ON PAGAMENTO_TITULO.ID_PAGAMENTO_TITULO = EPT.ID_PAGAMENTO_TITULO"
        << "  LEFT JOIN KAVRO_FIN.MOVIMENTO_BANCARIO MB ON MB.ID_MOVIMENTO_BANCARIO = PAGAMENTO_TITULO.ID_MOVIMENTO_BANCARIO"
        << kJuntasMovimento << " WHERE PAGAMENTO_TITULO.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL"
        // 5. the reversal entries, with the movement the reversal made
        << " UNION ALL"
        << QStringLiteral(" SELECT ") + colunasPagamento("Aprovado", 1)
        << "       EPT.DATA_ESTORNO, EPT.DATA_ESTORNO, PAGAMENTO_TITULO.USUARIO"
        << "  FROM KAVRO_FIN.ESTORNO_PAGAMENTO_TITULO EPT"
        << "  JOIN KAVRO_FIN.PAGAMENTO_TITULO PAGAMENTO_TITULO ON PAGAMENTO_TITULO.ID_PAGAMENTO_TITULO = EPT.ID_PAGAMENTO_TITULO"
        << "  LEFT JOIN KAVRO_FIN.MOVIMENTO_BANCARIO MB ON MB.ID_MOVIMENTO_BANCARIO = EPT.ID_MOVIMENTO_BANCARIO"
        << kJuntasMovimento << " WHERE PAGAMENTO_TITULO.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL"
        << " ORDER BY 16, 17";
    // The search first keeps a repeated call from adding the same field twice.
    for (const char* c : {"VALOR_ABERTO", "VALOR_LIQUIDADO"})
        if (!q.findField(QLatin1String(c)))
            q.addCalculatedField(QLatin1String(c), db::FieldType::Float);
}

void abreHistoricoPagamento(db::Query& q, double sequencialTitulo, const QDate& hoje)
{
    q.close();
    q.paramByName(QStringLiteral("SEQUENCIAL")).setAsFloat(sequencialTitulo);
    // the values every row carries, computed once for the title
    auto valores = std::make_shared<ValoresHistorico>();
    // Worked out before the handler is set and the query opened, so the first calculation of the
    // rows already has the open value.
    valores->aberto = abertoTitulo(q, sequencialTitulo, hoje);
    // The handler outlives this method, so it holds the values through a shared pointer. Sharing
    // also lets it see the settled total, which is still 0 during open and is stored only after
    // the rows are read.
    q.onCalcFields = [valores](db::Query& h) {
        h.fieldByName(QStringLiteral("VALOR_ABERTO")).setAsFloat(valores->aberto);
        h.fieldByName(QStringLiteral("VALOR_LIQUIDADO")).setAsFloat(valores->liquidado);
    };
    q.open();
    // the settled value: the approved rows' net values, a reversal undoing its payment
    double liquidado = 0;
    const db::Field& situacao = q.fieldByName(QStringLiteral("SITUACAO"));
    const db::Field& estorno = q.fieldByName(QStringLiteral("ESTORNO"));
    const db::Field& liquido = q.fieldByName(QStringLiteral("VALOR_LIQUIDO"));
    for (int i = 0; i < q.recordCount(); ++i)
        q.readRow(i, [&] {
            // Rows awaiting approval are left out. Payments of 100 and 50, with the 100 reversed,
            // give 100 - 100 + 50 = 50.
            if (situacao.asString() == QLatin1String("Aprovado"))
                liquidado += estorno.asFloat() != 0 ? -liquido.asFloat() : liquido.asFloat();
        });
    valores->liquidado = Redonda(liquidado, 2);
    // Makes the rows calculate again, now with the settled total; without it they would keep the 0
    // from the opening.
    if (!q.isEmpty())
        q.refresh();
    for (const char* c : {"ACRESCIMOS", "DESCONTOS", "VALOR_LIQUIDO", "VALOR_BRUTO", "VALOR_ABERTO", "COTACAO", "VALOR_LIQUIDADO"})
        q.fieldByName(QLatin1String(c)).displayFormat = QLatin1String(kFormatoHistorico);
}

double emAbertoHistorico(db::Query& historico, double valorAtualizadoTitulo)
{
    // With no history there is no row to carry the open value, so the caller's figure is the
    // answer. Otherwise the current row will do, whichever it is, as all rows hold the same value.
    if (!historico.active() || historico.isEmpty())
        return valorAtualizadoTitulo;
    return historico.fieldByName(QStringLiteral("VALOR_ABERTO")).asFloat();
}

QColor corLinhaHistorico(bool estorno, bool celulaSelecionada)
{
    // Selection wins over reversal, so a selected cell of a reversed row is white and not red.
    if (celulaSelecionada)
        return QColor(Qt::white);
    return estorno ? QColor(Qt::red) : QColor(Qt::black);
}

double totalPagoSemModalidade(double sequencialTitulo)
{
    db::Query q(QStringLiteral("Data_Base"));
    montaHistoricoPagamento(q);
    // The condition reaches select 1 only. The reversed payments of selects 4 and 5 need no filter
    // here, since each pair carries the same gross value with opposite signs and cancels out.
    core::substituiTextoSQL(q, QStringLiteral("/*FILTRO*/"), QStringLiteral("AND pagamento_titulo.id_titulo_pagar_modalidade is null"));
    q.paramByName(QStringLiteral("SEQUENCIAL")).setAsFloat(sequencialTitulo);
    q.open();
    double total = 0;
    const db::Field& bruto = q.fieldByName(QStringLiteral("VALOR_BRUTO"));
    const db::Field& estorno = q.fieldByName(QStringLiteral("ESTORNO"));
    for (int i = 0; i < q.recordCount(); ++i)
        q.readRow(i, [&] { total += estorno.asFloat() != 0 ? -bruto.asFloat() : bruto.asFloat(); });
    return total;
}

// Goes from the plainest case to the fullest and returns at the first that fits: no row, national
// currency alone, the title's foreign currency, and last the currencies of the payments. The
// captions start without a symbol, and each case appends only what it shows.
LegendasResumo legendasResumo(bool comLinha, const QString& cifraNacional, const QString& cifraEstrangeira1,
                              const QString& cifraPagamento1, const QString& cifraPagamento2, int contaMoedaInternacional)
{
    LegendasResumo l;
    l.nacional = QStringLiteral("Moeda Nacional");
    l.estrangeira1 = QStringLiteral("Liquidado");
    l.estrangeira2 = QStringLiteral("Liquidado");
    if (!comLinha)
        return l;
    const auto entre = [](const QString& cifra) { return QStringLiteral(" (") + cifra + QStringLiteral(") "); };
    l.nacional += entre(cifraNacional);
    const bool semPagamentos = cifraPagamento1.isEmpty() && cifraPagamento2.isEmpty();
    if (cifraEstrangeira1.isEmpty() && contaMoedaInternacional == 0 && semPagamentos)
        return l;
    // No payment currency yet, so the title's own is shown: "US$" with account flag 0 gives
    // "Liquidado (US$) " and leaves the second caption without a symbol.
    if (contaMoedaInternacional != 1 && semPagamentos) {
        l.estrangeira1Visivel = true;
        l.estrangeira1 += entre(cifraEstrangeira1);
        return l;
    }
    // From here the payments decide, not the title's currency. With "US$" and an empty second
    // symbol, the header gets " (US$) ", the first caption shows and the second stays hidden.
    l.sufixoCabecalho = entre(cifraPagamento1);
    l.estrangeira1Visivel = !cifraPagamento1.isEmpty();
    l.estrangeira1 += entre(cifraPagamento1);
    l.estrangeira2Visivel = !cifraPagamento2.isEmpty();
    l.estrangeira2 += entre(cifraPagamento2);
    return l;
}

} // namespace kavro::payables
