/*
 * Finds how much of a payable title was settled in the national and in foreign currencies, and
 * puts the matching captions on the detail screen. abreConfigKavro has to run first: the
 * currencies it returns are bound as parameters by abreResumo and turned into captions by
 * legendasMoedas, which aplicaLegendasResumo then shows. Both queries read the payments through
 * the same sub-select, so they agree on which payments count. Their SQL is built at the first
 * opening and kept in the query object after that.
 */
#include "payables/ResumoLiquidadoTitulo.h"

#include "payables/EncargosTituloPagar.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"

namespace kavro::payables {

namespace {

const char* const kFormatoResumo = ",0.00";

// The title's payments that count: not reversed, in their own currency or the title's.
const char* const kPagamentosTitulo =
    "SELECT NVL(PT.CODIGO_INDICE, T.CODIGO_INDICE) MOEDA, PT.VALOR_LIQUIDO, PT.ID_MOVIMENTO_BANCARIO, PT.ID_PAGAMENTO_TITULO"
    "  FROM KAVRO_FIN.PAGAMENTO_TITULO PT"
    "  JOIN KAVRO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = PT.SEQUENCIAL_TITULO_PAGAR"
    " WHERE PT.SEQUENCIAL_TITULO_PAGAR = %1"
    "   AND NOT EXISTS (SELECT 1 FROM KAVRO_FIN.ESTORNO_PAGAMENTO_TITULO E WHERE E.ID_PAGAMENTO_TITULO = PT.ID_PAGAMENTO_TITULO)";

// The parameter name is passed with its colon, because it goes straight into the SQL text; the two
// queries bind the title under different names.
QString pagamentosTitulo(const char* parametro) { return QString::fromLatin1(kPagamentosTitulo).arg(QLatin1String(parametro)); }

// Keeps "no currency" apart from a currency code 0, since the readers of these values test isNull.
QVariant moedaOuNulo(const db::Field& f) { return f.isNull() ? QVariant() : QVariant(f.asFloat()); }

} // namespace

void montaConfigKavro(db::Query& q)
{
    q.close();
    q.sql().clear();
    // The left join keeps the configuration row when the title has no foreign payment; MOEDA is
    // then Null. The ordering decides which currency counts as first: payments with a bank
    // movement come before those without, and equal ones go by payment id.
    q.sql() << "SELECT /*PRG #4044*/ NVL(CK.CONTA_MOEDA_INTERNACIONAL, 0) CONTA_MOEDA_INTERNACIONAL,"
            << "       NVL(CK.MOEDA_NACIONAL, 1) MOEDA_NACIONAL, CK.MOEDA_ESTRANGEIRA1, CK.MOEDA_ESTRANGEIRA2, P.MOEDA"
            << "  FROM KAVRO.CONFIG_KAVRO CK"
            << QStringLiteral("  LEFT JOIN (") + pagamentosTitulo(":sequencial_titulo_pagar") + QStringLiteral(") P")
            << "    ON P.MOEDA <> NVL(CK.MOEDA_NACIONAL, 1)"
            << " ORDER BY CASE WHEN P.ID_MOVIMENTO_BANCARIO IS NULL THEN 1 ELSE 0 END, P.ID_MOVIMENTO_BANCARIO, P.ID_PAGAMENTO_TITULO";
}

MoedasResumo abreConfigKavro(db::Query& q, double sequencialTitulo)
{
    // A query that already has text is opened as it stands, so that text must offer the same
    // parameter and columns.
    if (q.sql().isEmpty())
        montaConfigKavro(q);
    q.close();
    q.paramByName(QStringLiteral("sequencial_titulo_pagar")).setAsFloat(sequencialTitulo);
    q.open();
    MoedasResumo m;
    // Without a configuration row there are no payment currencies either, as the payments are
    // joined to that row; the caller gets the defaults with comLinha false.
    if (q.isEmpty())
        return m;
    m.comLinha = true;
    m.contaMoedaInternacional = int(q.fieldByName(QStringLiteral("CONTA_MOEDA_INTERNACIONAL")).asFloat());
    m.moedaNacional = q.fieldByName(QStringLiteral("MOEDA_NACIONAL")).asFloat();
    m.moedaEstrangeira1 = moedaOuNulo(q.fieldByName(QStringLiteral("MOEDA_ESTRANGEIRA1")));
    m.moedaEstrangeira2 = moedaOuNulo(q.fieldByName(QStringLiteral("MOEDA_ESTRANGEIRA2")));
    const db::Field& moeda = q.fieldByName(QStringLiteral("MOEDA"));
    // Stops as soon as a second, different currency is found. For payments in 2, 2, 3 and 4 the
    // first is 2, the repeated 2 is passed over, the second becomes 3 and the row with 4 is not
    // read.
    for (int i = 0; i < q.recordCount() && m.moedaInternacional2.isNull(); ++i)
        q.readRow(i, [&] {
            if (moeda.isNull())
                return;
            const double codigo = moeda.asFloat();
            if (m.moedaInternacional1.isNull())
                m.moedaInternacional1 = codigo;
            else if (codigo != m.moedaInternacional1.toDouble())
                m.moedaInternacional2 = codigo;
        });
    return m;
}

void montaResumo(db::Query& q)
{
    q.close();
    q.sql().clear();
    // The inner select aggregates without grouping, so it gives exactly one row, with zeros when
    // nothing was paid. The choice is made for each column alone: with CONTA 0, nothing paid in
    // the configured currency 1 and 50.00 paid in the first payment currency, CONFIG1 is 0 and
    // VALOR_LIQUIDADO1_E shows the 50.00.
    q.sql() << "SELECT /*PRG #4044*/ S.VALOR_LIQUIDADO_N,"
            << "       CASE WHEN S.CONTA = 0 AND S.CONFIG1 <> 0 THEN S.CONFIG1 ELSE S.PAGAMENTO1 END VALOR_LIQUIDADO1_E,"
            << "       CASE WHEN S.CONTA = 0 AND S.CONFIG2 <> 0 THEN S.CONFIG2 ELSE S.PAGAMENTO2 END VALOR_LIQUIDADO2_E"
            << "  FROM (SELECT NVL(SUM(CASE WHEN R.MOEDA = NVL(CK.MOEDA_NACIONAL, 1) THEN R.VALOR_LIQUIDO ELSE 0 END), 0) VALOR_LIQUIDADO_N,"
            << "               NVL(SUM(CASE WHEN R.MOEDA = CK.MOEDA_ESTRANGEIRA1 THEN R.VALOR_LIQUIDO ELSE 0 END), 0) CONFIG1,"
            << "               NVL(SUM(CASE WHEN R.MOEDA = CK.MOEDA_ESTRANGEIRA2 THEN R.VALOR_LIQUIDO ELSE 0 END), 0) CONFIG2,"
            << "               NVL(SUM(CASE WHEN R.MOEDA = :moeda_internacional1 THEN R.VALOR_LIQUIDO ELSE 0 END), 0) PAGAMENTO1,"
            << "               NVL(SUM(CASE WHEN R.MOEDA = :moeda_internacional2 THEN R.VALOR_LIQUIDO ELSE 0 END), 0) PAGAMENTO2,"
            << "               MAX(NVL(CK.CONTA_MOEDA_INTERNACIONAL, 0)) CONTA"
            << "          FROM KAVRO.CONFIG_KAVRO CK"
            << QStringLiteral("          LEFT JOIN (SELECT P.MOEDA, P.VALOR_LIQUIDO FROM (") + pagamentosTitulo(":sequencial") + QStringLiteral(") P")
            // an invoice payment is in the title's currency when that is foreign currency 1, else in the national one
            << "                      UNION ALL"
            << "                     SELECT CASE WHEN T.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA1 THEN T.CODIGO_INDICE"
            << "                                 ELSE NVL(C.MOEDA_NACIONAL, 1) END, PF.VALOR_LIQUIDO"
            << "                       FROM KAVRO_FIN.PAGAMENTO_FATURA PF"
            << "                       JOIN KAVRO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = PF.SEQUENCIAL_TITULO_PAGAR"
            << "                       LEFT JOIN KAVRO.CONFIG_KAVRO C ON 1 = 1"
            << "                      WHERE PF.SEQUENCIAL_TITULO_PAGAR = :sequencial) R ON 1 = 1) S";
}

void abreResumo(db::Query& q, double sequencialTitulo, const MoedasResumo& m)
{
    if (q.sql().isEmpty())
        montaResumo(q);
    q.close();
    q.paramByName(QStringLiteral("sequencial")).setAsFloat(sequencialTitulo);
    for (const auto& [nome, moeda] : {std::pair{"moeda_internacional1", m.moedaInternacional1},
                                      std::pair{"moeda_internacional2", m.moedaInternacional2}}) {
        db::Param& p = q.paramByName(QLatin1String(nome));
        p.setAsFloat(moeda.toDouble());
        if (moeda.isNull())
            p.clear();
    }
    q.disableControls();
    // The controls come back after the display formats below are set, and also when the opening
    // throws.
    const db::ScopeExit mostra{[&q] { q.enableControls(); }};
    q.open();
    for (const char* c : {"VALOR_LIQUIDADO_N", "VALOR_LIQUIDADO1_E", "VALOR_LIQUIDADO2_E"})
        q.fieldByName(QLatin1String(c)).displayFormat = QLatin1String(kFormatoResumo);
}

LegendasResumo legendasMoedas(const MoedasResumo& m)
{
    // A Null currency gives an empty symbol without asking cifraIndice.
    const auto cifra = [](const QVariant& moeda) { return moeda.isNull() ? QString() : cifraIndice(moeda); };
    return legendasResumo(m.comLinha, cifra(m.moedaNacional), cifra(m.moedaEstrangeira1), cifra(m.moedaInternacional1),
                          cifra(m.moedaInternacional2), m.contaMoedaInternacional);
}

void aplicaLegendasResumo(ITelaTituloDetalhe& tela, const LegendasResumo& l, bool comLinha, const QVariant& indiceTitulo)
{
    // Label and value are shown or hidden together; the caption is set even for a hidden row.
    const auto linha = [&tela](const char* rotulo, const char* valor, bool visivel, const QString& texto) {
        tela.mostra(QLatin1String(rotulo), visivel);
        tela.mostra(QLatin1String(valor), visivel);
        tela.legenda(QLatin1String(rotulo), texto);
    };
    const bool cotacaoDia = mostraCotacaoDia(indiceTitulo);
    tela.mostra(QStringLiteral("lblCotacaoDia"), cotacaoDia);
    tela.mostra(QStringLiteral("DBTextCotacaoDia"), cotacaoDia);
    // Without a configuration row only the first foreign row is touched, by hiding it; the
    // national caption, the panels and the second foreign row stay as they were.
    if (!comLinha) {
        linha("LbEstrangeira1", "DBTextLiquidado1E", false, l.estrangeira1);
        return;
    }
    tela.legenda(QStringLiteral("lbMoedaNacional"), l.nacional);
    const bool estrangeira = db::convert::toFloat(indiceTitulo) != moedaNacional();
    posicionaPaineisMoeda(tela, estrangeira);
    tela.legenda(QStringLiteral("pnlMoedaEstrangeira"), cifraIndice(indiceTitulo) + l.sufixoCabecalho);
    // a hidden row leaves no gap: the layout moves the rows below it up
    linha("LbEstrangeira1", "DBTextLiquidado1E", l.estrangeira1Visivel, l.estrangeira1);
    linha("LbEstrangeira2", "DBTextLiquidado2E", l.estrangeira2Visivel, l.estrangeira2);
}

} // namespace kavro::payables
