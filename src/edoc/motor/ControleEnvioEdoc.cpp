/*
 * Runs the company checks and small writes that surround an NF-e send. The database functions work
 * over the Data_Base connection and differ in what a failure does: the load-list check turns it
 * into a refusal, the coupon update raises it again with context, the audit row drops it, and the
 * trip-monitoring check lets it through. The selection check touches no connection of its own; it
 * walks the dataset it is given and shows an error box.
 */
#include "edoc/motor/ControleEnvioEdoc.h"

#include "core/U_KAVRO_Auditoria.h"
#include "core/U_KAVRO_Erros.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "platform/db/Transaction.h"

namespace kavro::edoc {
namespace {

const QString kBaseControleEnvio = QStringLiteral("Data_Base");

// The user text of a message; the message itself when that look-up fails as well.
QString textoUsuarioEnvio(const QString& mensagem)
{
    try {
        return core::mensagemErroPacote(mensagem);
    } catch (const std::exception&) {
        // Translating the text also needs a look-up that may throw; falling back to the raw
        // message keeps the original problem visible.
        return mensagem;
    }
}

} // namespace

bool romaneioSemChaveAdquirente(int romaneio, const ui::Progress& log)
{
    try {
        db::Query q(kBaseControleEnvio);
        // COALESCE keeps orders with a null state in the count, since NULL NOT IN (...) is not
        // true and would drop them. An order counts when the remittance is still open or when no
        // sale invoice of it has a key; one keyless order in a closed remittance gives QTDE 1 and
        // holds the list.
        q.sql() << "SELECT COUNT(1) QTDE"
                << "  FROM KAVRO_VEN.PEDIDO P"
                << "  JOIN KAVRO_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO"
                << "  JOIN KAVRO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO"
                << " WHERE P.SEQUENCIAL_ROMANEIO = :romaneio"
                << "   AND COALESCE(P.SITUACAO, ' ') NOT IN ('C', 'R')"
                << "   AND C.EXIGIR_CHAVE_ADIQUIRENTE_ROMAN = 1"
                << "   AND (R.DATA_FECHAMENTO_REMESSA IS NULL"
                << "        OR NOT EXISTS (SELECT 1 FROM KAVRO_VEN.NOTA_VENDA_ADQUIRENTE NV"
                << "                        WHERE NV.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
                << "                          AND NV.CHAVE_ACESSO_NOTA_VENDA IS NOT NULL))";
        q.paramByName("romaneio").setAsInteger(romaneio);
        q.open();
        if (q.eof() || q.fieldByName("QTDE").asInteger() == 0)
            return false;
        log(textoUsuarioEnvio(QStringLiteral(
            "Não foi possível transmitir a nota. Para faturamentos do tipo Remessa por Conta e Ordem é necessário informar a Chave de "
            "Acesso da Nota de Venda do Adquirente no Fechamento do Romaneio e Fechar a Remessa.")), Qt::red);
        return true;
    } catch (const Abort&) {
        // Caught before the general handler so that an Abort goes on to the caller instead of
        // being logged as a refusal.
        throw;
    } catch (const std::exception& e) {
        log(textoUsuarioEnvio(exceptionMessage(e)), Qt::red);
        return true;
    }
}

void marcarCupomNaoTransmitido(double id_cupom)
{
    try {
        db::Query q(kBaseControleEnvio);
        // The COMMIT runs inside the block, so work pending in the same session is committed with
        // the coupon.
        q.sql() << "BEGIN"
                << "  UPDATE KAVRO_PDV.CUPOM SET SITUACAO = 'B' WHERE ID_CUPOM = :id_cupom;"
                << "  COMMIT;"
                << "END;";
        q.paramByName("id_cupom").setAsFloat(id_cupom);
        q.execSql();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Problemas ao setar a situação da NFCe para Não Transmitido\r") + exceptionMessage(e));
    }
}

void Registra_Log_Retorno(const QString& form, const QString& action, const QString& obs)
{
    try {
        const db::Database d = db::Database::named(kBaseControleEnvio);
        db::Transaction unidade(d);
        core::escreveLinhaLogAuditoria(d, obs, action, form);
        unidade.commit();
    } catch (...) {
        // the audit row of a return never stops the return
    }
}

bool integraMonitoramentoViagensEnvio(double codigo_empresa, const QStringList& layouts)
{
    db::Query q(kBaseControleEnvio);
    q.sql() << "SELECT P.LAYOUT_INTEGRACAO FROM KAVRO_VEN.PARAMETROS P"
            << " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA AND P.UTILIZA_MONITORAMENTO_VIAGEM = 1";
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(codigo_empresa);
    q.open();
    // One matching row is enough; a company with no monitored parameters has no rows and gets
    // false.
    for (; !q.eof(); q.next())
        if (layouts.contains(q.field(0).asString()))
            return true;
    return false;
}

bool entradaEDevolucaoNaSelecao(db::Query& selecao)
{
    bool entrada = false;
    bool devolucao = false;
    // The walk starts at the first row and leaves the cursor at the end, so a caller that needs a
    // given row must position the selection again. Type 0 sets one flag and type 1 the other;
    // types 0, 0, 1 are refused, while 1, 1 or an empty selection passes.
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const int tipo = selecao.fieldByName(QStringLiteral("tipo_documento")).asInteger();
        entrada = entrada || tipo == 0;
        devolucao = devolucao || tipo == 1;
    }
    if (!(entrada && devolucao))
        return false;
    ui::dialogs().error(QStringLiteral("Por favor, selecione e envie primeiro a Nota de Entrada e depois a Nota de Devolução!"));
    return true;
}

} // namespace kavro::edoc
