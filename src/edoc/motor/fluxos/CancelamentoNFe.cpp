/*
 * Runs the cancellation of the selected invoices from the manager: check the selection, show the
 * dialog, then cancel. verificaSelecaoCancelamento stops with Abort at the first rule broken and
 * otherwise returns the reprint type that gerenciaCancelamento hands to the dialog. From there the
 * work goes either through a FluxoNFe built over a fresh route, or, when electronic invoices are
 * off, through the free cancelarNotaImpressa, which does the database work in its own transaction.
 * Surroundings such as the log, the dialog and the route come in through the context `c_`.
 */
#include "edoc/motor/fluxos/CancelamentoNFe.h"

#include "edoc/motor/SituacaoNFe.h"

#include "core/U_KAVRO_Erros.h"
#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "core/U_KAVRO_Sessao.h"
#include "dbpackages/KAVRO_NFE.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <optional>

namespace kavro::edoc {
namespace {

// Shared by the query and the transaction of cancelarNotaImpressa, so that both name the same
// database.
const QString kBaseNotaImpressa = QStringLiteral("Data_Base");

QString campoCancelamento(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); }

} // namespace

CancelamentoNFe::CancelamentoNFe(ContextoCancelamentoNFe contexto) : c_(std::move(contexto)) {}

void CancelamentoNFe::log(const QString& texto, const QColor& cor) const
{
    if (c_.log)
        c_.log(texto, cor);
}

LinhaCancelamentoNFe CancelamentoNFe::linha(db::Query* selecao) const
{
    // Without the callback the reader mode counts as off.
    return linhaCancelamentoNFe(selecao, c_.variosDocumentosComLeitor && c_.variosDocumentosComLeitor());
}

template <class F>
void CancelamentoNFe::comFluxo(F&& corpo)
{
    if (!c_.rota)
        throw Error(QStringLiteral("Nenhuma rota de cancelamento de NF-e foi informada ao gerenciador."));
    // Declared before the flow that refers to it, so it is destroyed after it. Both end with this
    // call, and `corpo` must not keep the flow.
    const std::unique_ptr<IRotaNFe> rota = c_.rota();
    FluxoNFe fluxo(*rota, passosFluxoNFeDe(c_));
    corpo(fluxo);
}

QString CancelamentoNFe::verificaSelecaoCancelamento(db::Query& selecao)
{
    QString tipoReimpressao = QStringLiteral("0");
    QStringList recusadas;
    int scan = 0;
    int contadas = 0;
    // Starts at the row where the cursor stands, without first(), and leaves the query at the end.
    for (; !selecao.eof(); selecao.next()) {
        const int id = selecao.fieldByName(QStringLiteral("id_nota_fiscal")).asInteger();
        const QString numero = selecao.fieldByName(QStringLiteral("numero_documento")).asString();
        // Such an invoice is reported and left out of every tally, its situation unchecked; the
        // rest of the selection goes on.
        if (VerificaBO(id)) {
            ui::dialogs().information(QStringLiteral("Nota fiscal [") + QStringLiteral("%1").arg(numero.toLongLong(), 8, 10, QLatin1Char('0'))
                                      + QStringLiteral("] ") + QStringLiteral("\r")
                                      + QStringLiteral("contem Ocorrencia de Devolução não podendo ser cancelada!"));
            continue;
        }
        // Refused invoices are gathered and still counted, so that one message can list them all
        // and the empty-selection warning does not apply to them.
        if (selecao.fieldByName(QStringLiteral("situacao")).asString() != QLatin1String("A"))
            recusadas << numero;
        if (selecao.fieldByName(QStringLiteral("tipo_documento")).asString() == QLatin1String("1"))
            tipoReimpressao = QStringLiteral("1");
        if (selecao.fieldByName(QStringLiteral("forma_emissao")).asInteger() == 3)
            ++scan;
        ++contadas;
    }
    if (!recusadas.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Não é permitido o cancelamento da(s) nota(s) ") + recusadas.join(QLatin1Char(','))
                              + QStringLiteral(" pois somente é permitido o cancelamento de notas fiscais Autorizadas! "));
        throw Abort();
    }
    // Also reached when every selected invoice was left out for a return occurrence.
    if (contadas == 0) {
        ui::dialogs().warning(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "));
        throw Abort();
    }
    // Without the callback the current form is taken as 1, so a single selected invoice with form
    // 3 is enough to refuse.
    if ((c_.formaEmissao ? c_.formaEmissao() : 1) != 3 && scan > 0) {
        ui::dialogs().warning(QStringLiteral("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe NFe selecionada "
                                             "transmitida em Contigência SCAN "));
        throw Abort();
    }
    if (c_.validaSigSifApuracaoFechamentoAbate) {
        ui::dialogs().warning(QStringLiteral("Atenção! Operação não permitida, Data de Abate está fechada na Apuração do Mapa de Abate "
                                             "SIGSIF. Caso seja necessário reabra a apuração.!"));
        throw Abort();
    }
    if (c_.existeGuiaRecolhimento) {
        ui::dialogs().warning(QStringLiteral("Atenção! Operação não permitida, Nota(s) de Entrada de Acerto selecionada(s) possui(em) "
                                             "Guia(s) de Recolhimento de ICMS vinculada(s). Deverá excluir todas as Guia Recolhimento ICMS "
                                             "Antes de prosseguir com o cancelamento."));
        throw Abort();
    }
    return tipoReimpressao;
}

void CancelamentoNFe::gerenciaCancelamento(db::Query& selecao, const QString& tipoReimpressao)
{
    if (c_.mostrarDialogo)
        c_.mostrarDialogo(tipoReimpressao);
    // Read after the dialog, so that a confirmation given there is seen.
    if (!c_.dados || !c_.dados->cancelamento_nota)
        return;
    // Only an explicit 0 leads to the printed-invoice path; a missing callback counts as
    // electronic.
    if (!c_.utilizaNFe || c_.utilizaNFe() != 0) {
        comFluxo([&](FluxoNFe& fluxo) { fluxo.cancelarSelecao(selecao); });
        return;
    }
    // first() is needed because the selection check leaves the cursor at the end. Each invoice has
    // its own transaction: if the third fails, the exception ends the loop and the first two stay
    // cancelled.
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const double id = selecao.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat();
        if (!VerificaBO(int(id)))
            cancelarNotaImpressa(id, &selecao);
    }
}

void CancelamentoNFe::cancelarNFe(double id_nota_fiscal, db::Query* selecao)
{
    comFluxo([&](FluxoNFe& fluxo) { fluxo.cancelar(id_nota_fiscal, selecao); });
}

void CancelamentoNFe::cancelarNotaImpressa(double id_nota_fiscal, db::Query* selecao)
{
    DadosCancelamentoNFe semDialogo;
    // The qualifier picks the free function; the bare name would find this member.
    edoc::cancelarNotaImpressa(id_nota_fiscal, c_.dados ? *c_.dados : semDialogo, linha(selecao), c_.codigoPais ? c_.codigoPais() : 0);
}

void cancelarNotaImpressa(double id_nota_fiscal, DadosCancelamentoNFe& dados, const LinhaCancelamentoNFe& linha, int codigoPais)
{
    db::Query nota(kBaseNotaImpressa);
    abreNotaCancelamentoNFe(nota, id_nota_fiscal);
    // eof() is tested first so that no field is read without a row. A missing invoice gets the
    // same warning as one in another situation.
    if (nota.eof() || campoCancelamento(nota, "SITUACAO") != QLatin1String("A")) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Impressa\"!"));
        return;
    }
    if (!dados.cancelamento_nota)
        return;
    // Optional so that the transaction can start inside the try: a failure to start it is then
    // reported like the others, and the handler can tell whether there is anything to undo.
    std::optional<db::Transaction> unidade;
    try {
        unidade.emplace(db::Database::named(kBaseNotaImpressa));
        cancelarNFeBanco(int(id_nota_fiscal), nota.fieldByName(QStringLiteral("DATA_CANCELAMENTO_NFE")).asDateTime(), dados, linha);
        unidade->commit();
    } catch (const Abort&) {
        // An Abort passes on without the error dialog below.
        throw;
    } catch (const std::exception&) {
        // The country code only silences the dialog; the rollback and the rethrow happen for every
        // country.
        if (codigoPais != 5860)
            ui::dialogs().error(QStringLiteral("Ocorreu um erro durante o cancelamento da Nota.\r")
                                + QStringLiteral("Verifique a mensagem destacada em vermelho no campo \"\"Progresso\"\" !"));
        if (unidade)
            unidade->rollback();
        // The caller has to learn of the failure, and the loop in gerenciaCancelamento stops
        // because of it.
        throw;
    }
}

} // namespace kavro::edoc
