#include "core/U_KAVRO_Auditoria.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

namespace kavro::core {
namespace {
bool g_formBaseCriado = false;
} // namespace

void escreveLinhaLogAuditoria(const db::Database& d, const QString& observacao, const QString& acao, const QString& form)
{
    db::Query q(d);
    q.sql() << "insert into KAVRO.LOG_KAVRO (USUARIO, DATA, FORM, ACTION, OBSERVACAO)"
            << "    values (USER, sysdate, :form, :action, :log ) ";
    q.paramByName("form").setAsString(form);
    q.paramByName("action").setAsString(acao);
    q.paramByName("log").setAsString(observacao);
    q.execSql();
}

void marcaFormBaseCriado() { g_formBaseCriado = true; }
bool formBaseCriado() { return g_formBaseCriado; }

void gravaLogAuditoria(const QString& observacao, const QString& acao, const QString& form)
{
    if (!g_formBaseCriado)
        return;
    const QVariant ativa = valorConfiguracao("ativa_log_auditoria");
    if (ativa.isNull() || db::convert::toFloat(ativa) != 1)
        return;
    if (usuarioAtual() == QLatin1String("KAVRO"))
        return;
    const db::Database d = db::Database::named(QStringLiteral("Data_Base"));
    if (!d.inTransaction()) {
        escreveLinhaLogAuditoria(d, observacao, acao, form);  // a failure reaches the caller
        return;
    }
    // Inside a caller's transaction the row waits for its end, committed or rolled back; a failure
    // then has no caller left to raise to, so it is shown.
    d.afterTransaction([d, observacao, acao, form](bool) {
        try {
            escreveLinhaLogAuditoria(d, observacao, acao, form);
        } catch (const Error& e) {
            ui::dialogs().error(QStringLiteral("Não foi possível gravar o log de auditoria: %1").arg(e.message()));
        }
    });
}

} // namespace kavro::core
