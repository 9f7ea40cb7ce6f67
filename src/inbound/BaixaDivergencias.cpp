/*
 * Writes off the divergences of an entry invoice and works out the reimbursement amount kept in
 * the same row. The write-off passes its checks in a fixed order: physical reception, then the
 * confirming login with its permission, then the choice between a workflow request and closing the
 * row directly. Both functions write into the caller's open query and leave the saving to
 * callbacks or to the caller. A cancelled or refused step comes back as Interrompida, while the
 * reception check leaves by throwing Abort.
 */
#include "inbound/BaixaDivergencias.h"

#include "core/U_KAVRO_Consultas.h"
#include "inbound/ConferenciaNota.h"
#include "inbound/WorkflowDivergencias.h"
#include "platform/core/Exceptions.h"
#include "platform/format/DisplayFormat.h"
#include "platform/ui/DialogService.h"

namespace kavro::inbound {

namespace {

const char* const kBaseBaixa = "Data_Base";

// Can be called before every write: a row already being edited or inserted is left in that state,
// so no step needs to know whether an earlier one opened it.
void editaNotaBaixa(db::Query& nota)
{
    if (nota.state() != db::DatasetState::Edit && nota.state() != db::DatasetState::Insert)
        nota.edit();
}

} // namespace

ResultadoBaixa baixaDivergencias(db::Query& nota, const EditorBaixaDivergencias& e)
{
    // Set to "N" before the first check, so that each early exit and the workflow path leave it
    // so; only the direct close turns it to "S".
    e.setEnviaWebHooks(QStringLiteral("N"));

    db::Query rf(QString::fromLatin1(kBaseBaixa));
    rf.sql() << sqlDivergencias();
    rf.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(e.sequencialNota);
    rf.open();
    // The stock control version is read only when the query returned a row; the write-off is
    // refused when there is a row and the version is 2.
    if (!rf.eof() && core::valorConfiguracao(db::SqlFragment("VERSAO_CONTROLE_ESTOQUE")).toInt() == 2) {
        ui::dialogs().warning(QStringLiteral("Não é possível baixar divergências do tipo Recepção Física."));
        throw Abort();
    }

    // a write-off that needs a person's confirmation is attributed to that person
    std::optional<QString> confirmado;
    const QVariant exigeConfirmacao =
        core::buscaCampo(db::SqlFragment("KAVRO_MAT.PARAMETRO_MATERIAIS"), db::SqlFragment("PERMITE_BAIXAR_DIVERGENCIA_NE"),
                         db::SqlFragment("CODIGO_EMPRESA"), db::SqlFragment(""), e.codigoEmpresa);
    // A missing or null parameter converts to 0, so the confirmation is skipped and confirmado
    // stays empty.
    if (exigeConfirmacao.toInt() == 1) {
        try {
            confirmado = e.confirmaLogin();
            if (!confirmado)
                return ResultadoBaixa::Interrompida;
            db::Query permissao(QString::fromLatin1(kBaseBaixa));
            permissao.sql() << sqlPermissaoBaixarDivergencias();
            permissao.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(e.codigoEmpresa);
            permissao.paramByName(QStringLiteral("USUARIO")).setAsString(*confirmado);
            permissao.open();
            if (permissao.eof()) {
                ui::dialogs().warning(QStringLiteral("ATENÇÃO! Usuário sem permissão para Baixar Divergência!\n"
                                                     "Verifique em Parâmetros de Materiais, aba Compras, sub-aba Usuários!"));
                return ResultadoBaixa::Interrompida;
            }
        } catch (const Abort&) {
            // Handlers are tried in order, so Abort reaches the caller before the general handler
            // below could turn it into Interrompida.
            throw;
        } catch (const std::exception&) {
            return ResultadoBaixa::Interrompida;   // the confirmation's failures stop the write-off silently
        }
    }

    // Any value other than 0 takes the workflow path, which returns PedidoWorkflow without setting
    // SITUACAO or the write-off user and date here.
    if (formaBaixarDivergencia(e.codigoEmpresa) != 0) {
        EditorAdvertencia advertencia;
        advertencia.sequencialNota = e.sequencialNota;
        advertencia.pedeJustificativa = e.pedeJustificativa;
        advertencia.gravaJustificativa = [&nota](const QString& j) {
            editaNotaBaixa(nota);
            nota.fieldByName(QStringLiteral("JUSTIFICATIVA_BAIXA_DIVERGEN")).setAsString(j);
        };
        advertencia.gravaSeEditando = e.gravaSeEditando;
        verificaAdvertencia(advertencia);
        if (e.verificaWorkflow)
            e.verificaWorkflow();
        return ResultadoBaixa::PedidoWorkflow;
    }

    // Runs before the row is opened for editing, so an exception from it leaves the row unchanged.
    verificaAdvertenciaObrigatoria(e.sequencialNota);
    ResultadoBaixa resultado = ResultadoBaixa::Interrompida;
    if (const std::optional<QString> justificativa = e.pedeJustificativa()) {
        // User and time come from one database query, so the date is the server's and not the
        // workstation's. The session user in field 0 counts only when nobody confirmed with a
        // login.
        db::Query agora(QString::fromLatin1(kBaseBaixa));
        agora.sql() << "SELECT /*PRG #1754*/ user," << "       sysdate" << "  FROM DUAL";
        agora.open();
        const QString usuario = confirmado ? *confirmado : agora.field(0).asString();
        editaNotaBaixa(nota);
        nota.fieldByName(QStringLiteral("USUARIO_BAIXA_DIVERGENCIA")).setAsString(usuario);
        nota.fieldByName(QStringLiteral("DATA_BAIXA_DIVERGENCIA")).setAsDateTime(agora.field(1).asDateTime());
        // Keeps the first 250 characters: a text of 300 loses its last 50, a shorter one is stored
        // whole.
        nota.fieldByName(QStringLiteral("JUSTIFICATIVA_BAIXA_DIVERGEN")).setAsString(justificativa->left(250));
        // Looked up with findField because this column may be absent from the caller's query; the
        // write-off then goes on without it.
        if (db::Field* d = nota.findField(QStringLiteral("DESCRICAO_SITUACAO")))
            d->setAsString(QStringLiteral("FECHADA"));
        nota.fieldByName(QStringLiteral("SITUACAO")).setAsString(QStringLiteral("F"));
        // Both flags and the reimbursement come before gravaSeEditando, so the save already sees
        // them.
        e.setEnviaWebHooks(QStringLiteral("S"));
        e.setTipo_Operacao(QStringLiteral("I"));
        if (e.modoRessarcimento != QLatin1String("N") && e.calculaRessarcimento)
            e.calculaRessarcimento();
        if (e.gravaSeEditando)
            e.gravaSeEditando();
        resultado = ResultadoBaixa::Baixada;
    }
    // Also reached when the justification was cancelled, so the screen follows the row's present
    // status. After a write-off SITUACAO is "F" and the callback gets false, as it does for "C"
    // and "R".
    const QString situacao = nota.fieldByName(QStringLiteral("SITUACAO")).asString();
    if (e.ativaDesativaTela)
        e.ativaDesativaTela(situacao != QLatin1String("F") && situacao != QLatin1String("C") && situacao != QLatin1String("R"));
    return resultado;
}

// Mode "N" or a missing balance gives 0, and that 0 is still written, replacing an earlier amount.
// The returned value is the one stored in the row.
double calculaRessarcimento(db::Query& nota, const QString& modo, const std::optional<SaldoRessarcimento>& saldo)
{
    double valor = 0;
    if (modo != QLatin1String("N")) {
        if (saldo)
            valor = saldo->totalSaldoCompensar;
        // asked only about advances there are: without any the amount stays 0
        if (modo == QLatin1String("P") && saldo && nota.fieldByName(QStringLiteral("VALOR_RESSARCIMENTO")).asFloat() == 0) {
            const QString mascara = QStringLiteral("#,###,##0.00");
            const QString pergunta =
                QStringLiteral("O(s) adiantamentos(s) selecionados(s) de (R$ ") +
                format::formatFloat(mascara, saldo->saldoAdiantamento) +
                QStringLiteral(") ultrapassam o Valor do Acerto (R$ ") +
                format::formatFloat(mascara, nota.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat()) +
                QStringLiteral("), restando um Saldo a Compensar de (R$ ") + format::formatFloat(mascara, valor) +
                QStringLiteral(").  Deseja gerar um ressarcimento neste valor?");
            // With a balance of 150.00 and a stored amount of 0, mode "P" asks, and a refusal
            // makes the result 0. If the row already holds a non-zero amount there is no question
            // and 150.00 is taken.
            if (!ui::dialogs().ask(pergunta))
                valor = 0;
        }
    }
    editaNotaBaixa(nota);
    nota.fieldByName(QStringLiteral("VALOR_RESSARCIMENTO")).setAsFloat(valor);
    return valor;
}

} // namespace kavro::inbound
