/*
 * Keeps a payable title's charges, discounts, dates and currency amounts consistent as the user
 * leaves the fields of the detail form. The exits work on the open title row: they first settle
 * amounts that exclude one another, such as a fixed discount and a daily one, and then call
 * Calcula_Valor_Liquido, so the net value rests on the settled fields. valorExit runs both percent
 * exits and, on insertion, then writes the amounts in both currencies. The currency functions
 * compare the row's index with moedaNacional to choose quotes and panels.
 */
#include "payables/EncargosTituloPagar.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "dbpackages/KAVRO_FIN.h"
#include "dbpackages/PKG_TITULO_PAGAR.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/format/DisplayFormat.h"
#include "platform/ui/DialogService.h"

namespace kavro::payables {

namespace {

db::Field& campoEncargo(db::Query& t, const char* nome) { return t.fieldByName(QLatin1String(nome)); }
double valorEncargo(db::Query& t, const char* nome) { return campoEncargo(t, nome).asFloat(); }

const QString kMensagemDataDesconto =
    QStringLiteral("ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de Vencimento do Título!");

// A discount limit after the due date: the message, the limit cleared and focused.
void recusaDataDesconto(db::Query& t, ITelaTituloDetalhe& tela)
{
    ui::dialogs().information(kMensagemDataDesconto);
    campoEncargo(t, "DATA_DESCONTO").clear();
    // The editor may be unable to take the focus, as descontoExit disables DBDateEdit4 for a title
    // without a discount; the limit is cleared either way.
    if (tela.podeFocar(QStringLiteral("DBDateEdit4")))
        tela.foca(QStringLiteral("DBDateEdit4"));
}

// Both dates must be filled, because Qt orders an invalid date before a valid one and an empty due
// date would make a filled limit look late. The due date itself is allowed: for a title due on 10
// May, a limit of 10 May passes and 11 May is refused.
bool descontoAposVencimento(db::Query& t)
{
    const QDate vencimento = campoEncargo(t, "DATA_VENCIMENTO").asDate();
    const QDate desconto = campoEncargo(t, "DATA_DESCONTO").asDate();
    return vencimento.isValid() && desconto.isValid() && vencimento < desconto;
}

// The default replaces a Null column only; a stored 0 comes back as 0.
double indiceConfiguracao(db::SqlFragment coluna, double padrao)
{
    const QVariant v = core::valorConfiguracao(coluna);
    return v.isNull() ? padrao : db::convert::toFloat(v);
}

} // namespace

// Copies the row's charges and dates into the package's input and returns the result without
// writing to the row, so callers decide where it is stored.
double calculaValorLiquidoTitulo(db::Query& titulo)
{
    dbpackages::PKG_TITULO_PAGAR::DadosValorLiquido d;
    d.valor = valorEncargo(titulo, "VALOR");
    d.abatimento = valorEncargo(titulo, "ABATIMENTO");
    d.multa = valorEncargo(titulo, "MULTA");
    d.moraDiaria = valorEncargo(titulo, "MORA_DIARIA");
    d.valorJuros = valorEncargo(titulo, "VALOR_JUROS");
    d.desconto = valorEncargo(titulo, "DESCONTO");
    d.descontoDiario = valorEncargo(titulo, "DESCONTO_DIARIO");
    d.taxaBoleto = valorEncargo(titulo, "TAXA_BOLETO");
    d.descTipoDesconto = campoEncargo(titulo, "DESC_TIPO_DESCONTO").asString();
    d.dataBaixa = campoEncargo(titulo, "DATA_BAIXA").asDate();
    // the first ten characters of the original due date read as a date
    d.dataVencimentoOriginal = campoEncargo(titulo, "DATA_VENCIMENTO_ORIGINAL").asDate();
    d.dataDesconto = campoEncargo(titulo, "DATA_DESCONTO").asDate();
    // The net value takes the workstation's day, while VALOR_ATUALIZADO and cotacaoIndice take the
    // server's date.
    return dbpackages::PKG_TITULO_PAGAR::valorLiquido(d, workstationToday());
}

void montaValorAtualizado(db::Query& q)
{
    q.close();
    q.sql().clear();
    q.sql() << "SELECT /*PRG #4044*/ KAVRO_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(:SEQUENCIAL_TITULO_PAGAR, :HOJE) VALOR_ATUALIZADO FROM DUAL";
}

// VALOR_ATUALIZADO comes from a database function given just the title number and the day, whereas
// VALOR_LIQUIDO is computed from the row's fields as they stand, pending edits included. The exits
// therefore change those fields before calling this.
void Calcula_Valor_Liquido(db::Query& titulo, db::Query* valorAtualizado)
{
    db::Query proprio(QStringLiteral("Data_Base"));
    db::Query& q = valorAtualizado ? *valorAtualizado : proprio;
    // The SQL is built on first use and kept, so later exits over the same dataset only set its
    // parameters and reopen it.
    if (q.sql().isEmpty())
        montaValorAtualizado(q);
    q.close();
    q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(valorEncargo(titulo, "SEQUENCIAL_TITULO_PAGAR"));
    q.paramByName(QStringLiteral("HOJE")).setAsDate(core::dataServidor().date());
    q.open();
    // The dataset has been reopened by now even for a title that is just being viewed; only the
    // writes to the title need insert or edit state.
    if (!titulo.editing())
        return;
    campoEncargo(titulo, "VALOR_ATUALIZADO").setAsFloat(q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("VALOR_ATUALIZADO")).asFloat());
    campoEncargo(titulo, "VALOR_LIQUIDO").setAsFloat(calculaValorLiquidoTitulo(titulo));
}

double cotacaoIndice(const QVariant& codigoIndice)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT /*PRG #4044*/ KAVRO_FIN.VALOR_INDICE(:CODIGO_INDICE, :HOJE) VALOR FROM DUAL";
    q.paramByName(QStringLiteral("CODIGO_INDICE")).setAsFloat(db::convert::toFloat(codigoIndice));
    q.paramByName(QStringLiteral("HOJE")).setAsDate(core::dataServidor().date());
    q.open();
    if (q.isEmpty())
        return 1;
    // A Null quote counts 0, so the amounts valorExit multiplies by it become 0 too.
    return q.field(0).isNull() ? 0 : q.field(0).asFloat();
}

QString cifraIndice(const QVariant& codigoIndice)
{
    const QVariant c = core::buscaCampo("KAVRO_FIN.INDICE", "CIFRA", "CODIGO_INDICE", "", db::convert::toFloat(codigoIndice));
    return c.isNull() ? QString() : c.toString();
}

// Index codes are compared with this value as doubles, which is exact for whole-number codes.
double moedaNacional() { return indiceConfiguracao("MOEDA_NACIONAL", 1); }

void multaPercExit(db::Query& titulo, db::Query* va)
{
    // The percent becomes an amount: 2 on a value of 1,500.00 gives a MULTA of 30.00. A percent of
    // 0 leaves MULTA alone, so a fine typed as an amount survives.
    if (titulo.editing() && valorEncargo(titulo, "JUROS_MULTA") > 0)
        campoEncargo(titulo, "MULTA").setAsFloat(valorEncargo(titulo, "JUROS_MULTA") * valorEncargo(titulo, "VALOR") / 100);
    Calcula_Valor_Liquido(titulo, va);
}

void moraPercExit(db::Query& titulo, db::Query* va)
{
    if (!titulo.editing())
        return;
    // The percent is per day: 0.1 on a value of 2,000.00 gives a MORA_DIARIA of 2.00. A percent of
    // 0 keeps the daily amount already there.
    if (valorEncargo(titulo, "JUROS_MORA") > 0)
        campoEncargo(titulo, "MORA_DIARIA").setAsFloat(valorEncargo(titulo, "JUROS_MORA") * valorEncargo(titulo, "VALOR") / 100);
    // Daily interest and a fixed interest amount exclude each other, and here the daily one wins.
    // The test follows the percent step so that a MORA_DIARIA just computed counts.
    if (valorEncargo(titulo, "MORA_DIARIA") != 0 && valorEncargo(titulo, "VALOR_JUROS") != 0)
        campoEncargo(titulo, "VALOR_JUROS").setAsFloat(0);
    Calcula_Valor_Liquido(titulo, va);
}

void valorJurosExit(db::Query& titulo, db::Query* va)
{
    if (!titulo.editing())
        return;
    // Here the fixed amount wins. JUROS_MORA is zeroed as well, since moraPercExit, which
    // valorExit also runs, would otherwise rebuild MORA_DIARIA from the percent and wipe
    // VALOR_JUROS.
    if (valorEncargo(titulo, "VALOR_JUROS") != 0 && valorEncargo(titulo, "MORA_DIARIA") != 0) {
        campoEncargo(titulo, "MORA_DIARIA").setAsFloat(0);
        campoEncargo(titulo, "JUROS_MORA").setAsFloat(0);
    }
    Calcula_Valor_Liquido(titulo, va);
}

void moraDiariaExit(db::Query& titulo, db::Query* va) { Calcula_Valor_Liquido(titulo, va); }

void descontoDiarioExit(db::Query& titulo, db::Query* va)
{
    if (!titulo.editing())
        return;
    // A daily discount displaces the fixed one, and the limit date goes with it. descontoExit
    // settles the same pair the other way round, so the field left last wins.
    if (valorEncargo(titulo, "DESCONTO_DIARIO") > 0 && valorEncargo(titulo, "DESCONTO") > 0) {
        campoEncargo(titulo, "DESCONTO").setAsFloat(0);
        campoEncargo(titulo, "DATA_DESCONTO").clear();
    }
    Calcula_Valor_Liquido(titulo, va);
}

void descontoExit(db::Query& titulo, ITelaTituloDetalhe& tela, db::Query* va)
{
    if (!titulo.editing())
        return;
    if (valorEncargo(titulo, "DESCONTO") != 0) {
        // The controls are enabled before the focus moves, because a disabled control cannot take
        // it.
        tela.habilita(QStringLiteral("DBDateEdit4"), true);
        tela.habilita(QStringLiteral("DBComboBox1"), true);
        tela.colore(QStringLiteral("DBComboBox1"), CorControle::Branco);
        tela.foca(QStringLiteral("DBComboBox1"));
        if (valorEncargo(titulo, "DESCONTO_DIARIO") != 0)
            campoEncargo(titulo, "DESCONTO_DIARIO").setAsFloat(0);
    } else {
        // Without a discount the limit date is emptied and its two controls are closed; the focus
        // goes on to DBEdit16, the daily discount.
        campoEncargo(titulo, "DATA_DESCONTO").clear();
        tela.habilita(QStringLiteral("DBDateEdit4"), false);
        tela.habilita(QStringLiteral("DBComboBox1"), false);
        tela.colore(QStringLiteral("DBComboBox1"), CorControle::Menu);
        tela.foca(QStringLiteral("DBEdit16"));
    }
    Calcula_Valor_Liquido(titulo, va);
}

void tipoDescontoExit(db::Query& titulo, ITelaTituloDetalhe& tela, db::Query* va)
{
    if (!titulo.editing())
        return;
    // The same choice as in descontoExit, but the focus moves to the limit date, and the enabling
    // and colour of DBComboBox1 are left to that exit.
    if (valorEncargo(titulo, "DESCONTO") != 0) {
        tela.habilita(QStringLiteral("DBDateEdit4"), true);
        tela.foca(QStringLiteral("DBDateEdit4"));
        if (valorEncargo(titulo, "DESCONTO_DIARIO") != 0)
            campoEncargo(titulo, "DESCONTO_DIARIO").setAsFloat(0);
    } else {
        campoEncargo(titulo, "DATA_DESCONTO").clear();
        tela.habilita(QStringLiteral("DBDateEdit4"), false);
        tela.foca(QStringLiteral("DBEdit16"));
    }
    Calcula_Valor_Liquido(titulo, va);
}

void dataDescontoExit(db::Query& titulo, ITelaTituloDetalhe& tela, db::Query* va)
{
    if (!titulo.editing())
        return;
    // Checked before the recalculation, so that a refused limit is already empty when
    // calculaValorLiquidoTitulo reads DATA_DESCONTO.
    if (descontoAposVencimento(titulo))
        recusaDataDesconto(titulo, tela);
    Calcula_Valor_Liquido(titulo, va);
}

void taxaBoletoExit(db::Query& titulo, db::Query* va)
{
    if (titulo.editing() && valorEncargo(titulo, "TAXA_BOLETO") != 0)
        Calcula_Valor_Liquido(titulo, va);
}

void vencimentoOriginalExit(db::Query& titulo, ITelaTituloDetalhe& tela)
{
    // The copy is made only into an empty due date, so one already entered is not overwritten.
    if (!titulo.editing() || !tela.podeFocar(QStringLiteral("DBDateEdit3")) || !campoEncargo(titulo, "DATA_VENCIMENTO").isNull())
        return;
    const db::Field& original = campoEncargo(titulo, "DATA_VENCIMENTO_ORIGINAL");
    if (!original.isNull())
        campoEncargo(titulo, "DATA_VENCIMENTO").setValue(original.value());
}

void vencimentoExit(db::Query& titulo, ITelaTituloDetalhe& tela)
{
    if (!titulo.editing())
        return;
    if (campoEncargo(titulo, "DATA_VENCIMENTO").isNull()) {
        ui::dialogs().information(QStringLiteral("Atenção! Informe a data de vencimento! "));
        tela.foca(QStringLiteral("DBDateEdit3"));
        throw Abort();
    }
    if (descontoAposVencimento(titulo))
        recusaDataDesconto(titulo, tela);
}

void montaCotacao(db::Query& q)
{
    q.close();
    q.sql().clear();
    const QString cotacao = dbpackages::KAVRO_FIN::sqlValorIndice();
    // The same quote expression fills both %1 places. For origin "T" VALOR_CAMBIO returns the rate
    // passed in :VALOR, while COTACAO_HOJE is the quote for every origin. The left join keeps the
    // index's row on a day without a quote.
    q.sql() << QStringLiteral("SELECT /*PRG #4044*/ CASE WHEN :ORIGEM = 'T' THEN :VALOR ELSE %1 END VALOR_CAMBIO, %1 COTACAO_HOJE").arg(cotacao)
            << "  FROM KAVRO_FIN.INDICE I"
            << "  LEFT JOIN KAVRO_FIN.VALOR_INDICE VI ON VI.CODIGO_INDICE = I.CODIGO_INDICE AND VI.DATA = :HOJE"
            << " WHERE I.CODIGO_INDICE = :CODIGO_INDICE";
}

CotacaoTitulo abreCotacao(db::Query& q, db::Query& titulo, const QString& origem)
{
    if (q.sql().isEmpty())
        montaCotacao(q);
    q.close();
    q.paramByName(QStringLiteral("ORIGEM")).setAsString(origem);
    q.paramByName(QStringLiteral("VALOR")).setAsFloat(valorEncargo(titulo, "VALOR_CAMBIO"));
    q.paramByName(QStringLiteral("CODIGO_INDICE")).setAsFloat(valorEncargo(titulo, "CODIGO_INDICE"));
    // HOJE receives the title's issue date, not the current day; cotacaoIndice is the one that
    // asks for the server's day.
    q.paramByName(QStringLiteral("HOJE")).setAsDate(campoEncargo(titulo, "DATA_EMISSAO").asDate());
    // the controls read the values once their format is set
    q.disableControls();
    // The guard turns the controls on again even when the open or a field lookup throws; otherwise
    // they would stay cut off from the dataset.
    const db::ScopeExit mostra{[&q] { q.enableControls(); }};
    q.open();
    for (const char* c : {"VALOR_CAMBIO", "COTACAO_HOJE"})
        q.fieldByName(QLatin1String(c)).displayFormat = QStringLiteral(",0.00");
    // an index not registered has no quote: 1, as for a day without one
    CotacaoTitulo c;
    c.cotacaoHoje = q.isEmpty() ? 1 : q.fieldByName(QStringLiteral("COTACAO_HOJE")).asFloat();
    // Repeats the SQL's CASE for a missing row: origin "T" with a VALOR_CAMBIO of 5.20 keeps 5.20
    // beside a quote of 1, and another origin gets 1 for both.
    c.valorCambio = q.isEmpty() ? (origem == QLatin1String("T") ? valorEncargo(titulo, "VALOR_CAMBIO") : 1)
                                : q.fieldByName(QStringLiteral("VALOR_CAMBIO")).asFloat();
    return c;
}

CotacaoTitulo Q_Cotacao(db::Query& titulo, const QString& origem)
{
    db::Query q(QStringLiteral("Data_Base"));
    return abreCotacao(q, titulo, origem);
}

void valorExit(db::Query& titulo, const QString& origem, const std::function<void()>& geraCusto, db::Query* dadosCotacao,
               db::Query* va)
{
    if (geraCusto)
        geraCusto();
    // Both percent exits recompute their amounts from the new VALOR and refresh the net value, for
    // an edited title as well; the currency amounts below are written on insertion only.
    multaPercExit(titulo, va);
    moraPercExit(titulo, va);
    if (titulo.state() != db::DatasetState::Insert)
        return;
    const CotacaoTitulo cotacao = dadosCotacao ? abreCotacao(*dadosCotacao, titulo, origem) : Q_Cotacao(titulo, origem);
    // This quote is the server day's and multiplies the amounts; the one in `cotacao` belongs to
    // the issue day and is only stored.
    const double q = cotacaoIndice(campoEncargo(titulo, "CODIGO_INDICE").value());
    const double valor = valorEncargo(titulo, "VALOR");
    // the national currency is the configuration's, whatever its index code
    if (valorEncargo(titulo, "CODIGO_INDICE") != moedaNacional()) {
        // For a foreign title VALOR is in the foreign currency: 100 at a quote of 5 gives
        // VALOR_TOTAL 100 and VALOR_TITULO 500. For a national title the quote goes into
        // VALOR_TOTAL instead, and at 1 the two are equal.
        campoEncargo(titulo, "VALOR_TOTAL").setAsFloat(valor);
        campoEncargo(titulo, "VALOR_TITULO").setAsFloat(valor * q);
    } else {
        campoEncargo(titulo, "VALOR_TOTAL").setAsFloat(valor * q);
        campoEncargo(titulo, "VALOR_TITULO").setAsFloat(valor);
    }
    // Replaces the VALOR_ATUALIZADO that the percent exits have just written through
    // Calcula_Valor_Liquido, so it has to come after them.
    campoEncargo(titulo, "VALOR_ATUALIZADO").setAsFloat(valor * q);
    campoEncargo(titulo, "VALOR_ABERTO").setAsFloat(valor);
    campoEncargo(titulo, "VALOR_CAMBIO").setAsFloat(cotacao.valorCambio);
    campoEncargo(titulo, "COTACAO_HOJE").setAsFloat(cotacao.cotacaoHoje);
}

void exibeFechamentoCambio(db::Query& titulo, ITelaTituloDetalhe& tela)
{
    bool visivel = false;
    try {
        visivel = valorEncargo(titulo, "CODIGO_INDICE") != db::convert::toFloat(core::valorConfiguracao("MOEDA_NACIONAL"));
    } catch (const std::exception&) {
        visivel = false;
    }
    tela.mostra(QStringLiteral("pnlFechamentoCambio"), visivel);
    if (visivel)
        return;
    // Clearing the two fields needs edit state, so a title being viewed is put into it here; with
    // the panel visible the row is not touched.
    if (!titulo.editing())
        titulo.edit();
    campoEncargo(titulo, "DATA_FECHAMENTO_CAMBIO").clear();
    campoEncargo(titulo, "VALOR_FECHAMENTO_CAMBIO").setAsFloat(0);
}

void posicionaPaineisMoeda(ITelaTituloDetalhe& tela, bool estrangeira)
{
    tela.mostra(QStringLiteral("pnlLegenda"), true);
    tela.mostra(QStringLiteral("pnlMoedaNacional"), true);
    tela.mostra(QStringLiteral("pnlCotacao"), estrangeira);
    tela.mostra(QStringLiteral("pnlMoedaEstrangeira"), estrangeira);
}

bool mostraCotacaoDia(const QVariant& codigoIndice)
{
    if (codigoIndice.isNull() || db::convert::toString(codigoIndice).trimmed().isEmpty())
        return false;
    const double indice = db::convert::toFloat(codigoIndice);
    const QVariant estrangeira1 = core::valorConfiguracao("MOEDA_ESTRANGEIRA1");
    // With a national index of 1 and MOEDA_ESTRANGEIRA1 set to 2, index 3 shows the day quote
    // while 1 and 2 do not; with that setting Null, 2 shows it too.
    return indice != moedaNacional() && (estrangeira1.isNull() || indice != db::convert::toFloat(estrangeira1));
}

void indiceExit(db::Query& titulo, ITelaTituloDetalhe& tela, const QString& texto)
{
    if (titulo.editing()) {
        // The typed text decides whether the field counts as empty, but the lookup goes by
        // CODIGO_INDICE, which must already hold the new code.
        if (!texto.trimmed().isEmpty()) {
            campoEncargo(titulo, "DESCRICAO_INDICE")
                .setValue(core::buscaCampo("KAVRO_FIN.INDICE", "DESCRICAO", "CODIGO_INDICE", "", valorEncargo(titulo, "CODIGO_INDICE")));
        } else {
            ui::dialogs().warning(QStringLiteral("Moeda Inválida"));
            tela.foca(QStringLiteral("DBEdit4"));
        }
        // The charges take over VALOR's display format, so they are shown in the same style as the
        // title's value.
        const QString formato = campoEncargo(titulo, "VALOR").displayFormat;
        for (const char* c : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO"})
            campoEncargo(titulo, c).displayFormat = formato;
    }
    const QVariant indice = campoEncargo(titulo, "CODIGO_INDICE").value();
    const bool cotacaoDia = mostraCotacaoDia(indice);
    // The text is written only while editing, whereas the visibility set below depends on the
    // index alone; a viewed title shows what COTACAO_DIA already holds.
    if (cotacaoDia && titulo.editing()) {
        const QDate hoje = core::dataServidor().date();
        campoEncargo(titulo, "COTACAO_DIA")
            .setAsString(hoje.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") +
                         format::formatFloat(QStringLiteral("0.000"), cotacaoIndice(indice)));
    }
    tela.mostra(QStringLiteral("lblCotacaoDia"), cotacaoDia);
    tela.mostra(QStringLiteral("DBTextCotacaoDia"), cotacaoDia);
    exibeFechamentoCambio(titulo, tela);
    const bool estrangeira = db::convert::toFloat(indice) != moedaNacional();
    posicionaPaineisMoeda(tela, estrangeira);
    if (estrangeira)
        tela.legenda(QStringLiteral("pnlMoedaEstrangeira"), cifraIndice(indice));
}

void historicoPagamentoTabChange(db::Query& titulo, ITelaTituloDetalhe& tela)
{
    const QVariant indice = campoEncargo(titulo, "CODIGO_INDICE").value();
    const bool estrangeira = db::convert::toFloat(indice) != moedaNacional();
    posicionaPaineisMoeda(tela, estrangeira);
    if (estrangeira)
        tela.legenda(QStringLiteral("pnlMoedaEstrangeira"), cifraIndice(indice));
    // The panels follow the index in any state, but zeroing the quote writes to the row and so
    // waits for editing.
    if (valorEncargo(titulo, "VALOR_ABERTO") == 0 && titulo.editing())
        campoEncargo(titulo, "COTACAO_HOJE").setAsFloat(0);
}

} // namespace kavro::payables
