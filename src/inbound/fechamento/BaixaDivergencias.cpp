/*
 * Takes an invoice with divergences either to the workflow or straight to situation "F", and works
 * out what the supplier's advances give back. baixaDivergencias runs its checks first, each able
 * to stop it before the row is written, and then follows one of two roads chosen by the company's
 * setting. Both roads write to the same `nota` row, which editaNotaBaixa puts in edit state, and
 * leave the saving to the editor's gravaSeEditando callback. calculaRessarcimento writes its
 * amount to that row too, from a balance the caller has already read with sqlRessarcimento.
 */
#include "inbound/fechamento/BaixaDivergencias.h"

#include "core/U_KAVRO_Consultas.h"
#include "inbound/fechamento/ConferenciaNota.h"
#include "inbound/fechamento/WorkflowDivergencias.h"
#include "platform/core/Exceptions.h"
#include "platform/format/DisplayFormat.h"
#include "platform/ui/DialogService.h"

namespace kavro::inbound {

namespace {

const char* const kBaseBaixa = "Data_Base";

// Calls edit() only from a state that cannot take values yet, so it can be repeated before each
// group of writes without disturbing an edit or an insert in progress.
void editaNotaBaixa(db::Query& nota)
{
    if (nota.state() != db::DatasetState::Edit && nota.state() != db::DatasetState::Insert)
        nota.edit();
}

} // namespace

ResultadoBaixa baixaDivergencias(db::Query& nota, const EditorBaixaDivergencias& e)
{
    // Starts at "N" so that each early exit below leaves the webhook unarmed; the direct write-off
    // sets "S" just before its save.
    e.setEnviaWebHooks(QStringLiteral("N"));

    db::Query rf(QString::fromLatin1(kBaseBaixa));
    rf.sql() << sqlDivergencias();
    rf.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(e.sequencialNota);
    rf.open();
    // Both conditions are needed to refuse: at least one "RF" row and stock control version 2. The
    // setting is not read when the invoice has no such row.
    if (!rf.eof() && core::valorConfiguracao(db::SqlFragment("VERSAO_CONTROLE_ESTOQUE")).toInt() == 2) {
        ui::dialogs().warning(QStringLiteral("Não é possível baixar divergências do tipo Recepção Física."));
        throw Abort();
    }

    // a write-off that needs a person's confirmation is attributed to that person
    std::optional<QString> confirmado;
    // A parameter that is null or not a number becomes 0 in toInt, which means that no
    // confirmation is asked and `confirmado` stays empty.
    const QVariant exigeConfirmacao =
        core::buscaCampo(db::SqlFragment("KAVRO_MAT.PARAMETRO_MATERIAIS"), db::SqlFragment("PERMITE_BAIXAR_DIVERGENCIA_NE"),
                         db::SqlFragment("CODIGO_EMPRESA"), db::SqlFragment(""), e.codigoEmpresa);
    if (exigeConfirmacao.toInt() == 1) {
        try {
            confirmado = e.confirmaLogin();
            if (!confirmado)
                return ResultadoBaixa::Interrompida;
            // The permission is tested for the person just confirmed, who may differ from the user
            // of the database session.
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
            // Caught ahead of the general handler so that an Abort raised in this block still
            // reaches the caller instead of ending as Interrompida.
            throw;
        } catch (const std::exception&) {
            return ResultadoBaixa::Interrompida;   // the confirmation's failures stop the write-off silently
        }
    }

    // Zero means the direct write-off further down; any other value takes the workflow road, which
    // returns from inside this block and leaves ativaDesativaTela uncalled.
    if (formaBaixarDivergencia(e.codigoEmpresa) != 0) {
        EditorAdvertencia advertencia;
        advertencia.sequencialNota = e.sequencialNota;
        advertencia.pedeJustificativa = e.pedeJustificativa;
        // The callback holds `nota` by reference and puts it in edit state itself, because nothing
        // on this road has done so before the justification arrives.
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

    verificaAdvertenciaObrigatoria(e.sequencialNota);
    ResultadoBaixa resultado = ResultadoBaixa::Interrompida;
    // A cancelled dialog skips the whole block: the row keeps its values and the result stays
    // Interrompida, yet the screen state below is still refreshed.
    if (const std::optional<QString> justificativa = e.pedeJustificativa()) {
        // User and time come from one row, field 0 and field 1, so the date is the server's clock
        // and not the workstation's. The session user is kept only when nobody was asked to
        // confirm.
        db::Query agora(QString::fromLatin1(kBaseBaixa));
        agora.sql() << "SELECT /*PRG #1754*/ user," << "       sysdate" << "  FROM DUAL";
        agora.open();
        const QString usuario = confirmado ? *confirmado : agora.field(0).asString();
        editaNotaBaixa(nota);
        nota.fieldByName(QStringLiteral("USUARIO_BAIXA_DIVERGENCIA")).setAsString(usuario);
        nota.fieldByName(QStringLiteral("DATA_BAIXA_DIVERGENCIA")).setAsDateTime(agora.field(1).asDateTime());
        // Keeps the first 250 characters: a text of 300 loses its last 50.
        nota.fieldByName(QStringLiteral("JUSTIFICATIVA_BAIXA_DIVERGEN")).setAsString(justificativa->left(250));
        // The description is looked up with findField because the row's query may lack that
        // column; SITUACAO is required.
        if (db::Field* d = nota.findField(QStringLiteral("DESCRICAO_SITUACAO")))
            d->setAsString(QStringLiteral("FECHADA"));
        nota.fieldByName(QStringLiteral("SITUACAO")).setAsString(QStringLiteral("F"));
        e.setEnviaWebHooks(QStringLiteral("S"));
        e.setTipo_Operacao(QStringLiteral("I"));
        // The reimbursement runs before the save so that an amount it puts on the row is saved
        // together with the closed situation.
        if (e.modoRessarcimento != QLatin1String("N") && e.calculaRessarcimento)
            e.calculaRessarcimento();
        if (e.gravaSeEditando)
            e.gravaSeEditando();
        resultado = ResultadoBaixa::Baixada;
    }
    // Read back from the row, so it serves both outcomes: "F" after a write-off locks the screen,
    // while "D" after a cancelled justification leaves it active.
    const QString situacao = nota.fieldByName(QStringLiteral("SITUACAO")).asString();
    if (e.ativaDesativaTela)
        e.ativaDesativaTela(situacao != QLatin1String("F") && situacao != QLatin1String("C") && situacao != QLatin1String("R"));
    return resultado;
}

// With mode "P", a balance of 150 and VALOR_RESSARCIMENTO at 0, Yes writes 150 and No writes 0. If
// the row already holds 80, nothing is asked and 150 replaces it.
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
            if (!ui::dialogs().ask(pergunta))
                valor = 0;
        }
    }
    // Written in every mode, so "N" or a missing balance also clears an amount left by an earlier
    // calculation.
    editaNotaBaixa(nota);
    nota.fieldByName(QStringLiteral("VALOR_RESSARCIMENTO")).setAsFloat(valor);
    return valor;
}

// A title of 1000 of which due dates took 400 leaves 600; one of 200 fully taken leaves 0 and is
// filtered out before the window sum, so the total is 600 on each row. COALESCE matters for a
// title no due date has used: the inner SUM is then null, and without it the balance would be null
// and the title would be lost.
QString sqlRessarcimento()
{
    return QStringLiteral(
        "SELECT A.SEQUENCIAL_TITULO_PAGAR, A.NUMERO_TITULO, A.SALDO_ADIANTAMENTO, A.SALDO_COMPENSAR,"
        "       SUM(A.SALDO_COMPENSAR) OVER () TOTAL_SALDO_COMPENSAR"
        "  FROM (SELECT T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, T.VALOR SALDO_ADIANTAMENTO,"
        "               T.VALOR - COALESCE((SELECT SUM(V.VALOR) FROM KAVRO_MAT.VENCIMENTOS_NOTA V"
        "                                    WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0) SALDO_COMPENSAR"
        "          FROM KAVRO_FIN.TITULO_PAGAR T"
        "          JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
        "          JOIN KAVRO_FIS.EMPRESA ET ON ET.CODIGO_EMPRESA = T.CODIGO_EMPRESA"
        "          JOIN KAVRO_FIS.EMPRESA EN ON EN.CODIGO_EMPRESA = :CODIGO_EMPRESA"
        "         WHERE T.ORIGEM IN ('A', 'T')"
        "           AND T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
        "           AND SUBSTR(F.CGC, 1, 8) = SUBSTR(:CGC_FORNECEDOR, 1, 8)"
        "           AND SUBSTR(ET.CGC, 1, 8) = SUBSTR(EN.CGC, 1, 8)) A"
        " WHERE A.SALDO_COMPENSAR > 0"
        " ORDER BY A.SEQUENCIAL_TITULO_PAGAR");
}

} // namespace kavro::inbound
