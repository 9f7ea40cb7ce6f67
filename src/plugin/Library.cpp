/*
 * Carries the plug-in from load to exit: a single load stage registers the subsystems' factories
 * and creates the process-wide singletons, DBSync connects Database1 and takes over the session's
 * parameters and language, the workspace form is opened, and LibExit closes and frees. g_loaded is
 * the state they share. DBSync and the workspace both pass through ensureLoaded, so either may be
 * the first call, but only DBSync connects Database1. After LibExit the next of these calls runs
 * the whole load again.
 */
#include "plugin/Library.h"

#include "core/U_DataModule_Library.h"
#include "core/U_KAVRO_ConexoesAjuste.h"
#include "core/U_KAVRO_Sessao.h"
#include "dbpackages/PKG_KAVRO.h"
#include "dbpackages/StoredPackages.h"
#include "edoc/rotas/componente/ComponentesFiscais.h"
#include "edoc/textonfe/GeracaoNFeNotaEntrada.h"
#include "edoc/gerenciador/dialogos/U_Inutilizacao_CTe.h"
#include "integrations/SessaoIntegracao.h"
#include "framework/search/SearchDialogs.h"
#include "framework/widgets/StringTable.h"
#include "framework/forms/U_Erro.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Ordem_Novo.h"
#include "inbound/editoritem/FabricaItemNota.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "payables/U_Titulo_Pagar.h"
#include "plugin/Fabricas.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/QtTranslations.h"
#include "printing/ImpressaoDocumentos.h"
#include "printing/RelatoriosNotaEntrada.h"
#include "printing/U_VisualizacaoMatricial.h"
#include "xmlimport/ClienteISDM.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include <QApplication>
#include <QLocale>

namespace kavro::plugin {

using core::DataModule_Library;
using core::TDataModule_Library;
using core::TDatabase;
using framework::F_Erro;
using framework::TF_Erro;

namespace {

bool g_loaded = false;

// The reference is cleared before the delete, so code that runs during the destructor finds null
// instead of a half-destroyed object. A null reference is accepted, since deleting null does
// nothing.
template <typename T>
void freeSingleton(T*& ref)
{
    T* obj = ref;
    ref = nullptr;
    delete obj;
}

} // namespace

bool isLoaded() { return g_loaded; }

void ensureLoaded()
{
    if (g_loaded)
        return;
    dbpackages::registerStoredPackages();
    // The implementations behind the neighbour subsystems' factories.
    edoc::instalaComponentesFiscais();
    edoc::instalaGeracaoNFeNotaEntrada();
    xmlimport::instalaClienteISDM();
    inbound::instalaItemNota();
    inbound::instalaSubDialogosEditor();
    inbound::instalaEditorNotaEntrada();
    payables::registraTitulosPagar();
    // The import forms of the third and the second generation.
    xmlimport::registraImportacaoV3();
    xmlimport::registraImportacaoV2();
    xmlimport::registraImportacaoPrimeiraGeracao();
    // the workspace's own: the stand-in manager and the XML source dialog
    instalaFabricas();
    // Process-wide formats: "dd/mm/yyyy", decimal comma, thousands dot.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Qt's own dialogs speak Portuguese until the session names its language.
    ui::installQtTranslations(ui::localeOfLanguage(1));
    // The load-time singletons, in order; the data module is created last.
    framework::criaDialogosPesquisa();
    F_Erro = new TF_Erro();
    // qApp is null until the host has created its application object, so the first entry point has
    // to be called after that.
    DataModule_Library = new TDataModule_Library(qApp);
    printing::instalaVisualizacaoMatricial();
    printing::instalaRelatoriosImpressao();
    printing::registraImpressaoDocumentos();
    // Set last: when a step above throws, the flag stays false and the next entry point runs the
    // stage again from its beginning.
    g_loaded = true;
}

QString leParametrosSessao()
{
    const db::Database d = db::Database::named("Data_Base");
    QStringList lines;
    // The read and the delete share one transaction, committed only once both have succeeded. The
    // inner block ends the query's life before the commit.
    db::Transaction t(d);
    {
        db::Query q(d);
        // In LIKE only the % is a wildcard; the asterisks are literal characters of the name. A
        // row named "*BDE*LANGUAGE" with c_value "2" becomes the line "LANGUAGE=2".
        q.sql() << "select * from kavro.kavro_session where name like '*BDE*%' and session_id = :session_id order by n_value";
        q.paramByName("session_id").setAsString(d.session().sessionId);
        q.open();
        for (; !q.eof(); q.next())
            lines << q.fieldByName("name").asString().remove("*BDE*", Qt::CaseSensitive) + "=" + q.fieldByName("c_value").asString();
        q.close();
        // The statement text is appended with <<, so the select has to be cleared before the
        // delete is written, and the parameter is bound again for the new statement.
        q.sql().clear();
        q.sql() << "delete kavro.kavro_session where name like '*BDE*%' and session_id = :session_id";
        q.paramByName("session_id").setAsString(d.session().sessionId);
        q.execSql();
    }
    t.commit();
    return lines.join("\r\n");
}

void DBSync(const QString& connectionName)
{
    ensureLoaded();
    framework::instalaTratamentoErros();
    TDatabase& database1 = DataModule_Library->Database1;
    // A copy, taken before anything changes, because params() is assigned through its reference
    // further down.
    const QStringList previous = database1.params();
    if (connectionName.isEmpty()) {
        const QString url = setting("database/url").toString();
        if (url.isEmpty())
            throw Error(QStringLiteral("Nenhuma conexão recebida do sistema e nenhum banco de dados configurado (database/url)."));
        database1.connect(url);
    } else {
        database1.attachHandle(db::Database::attach(connectionName));
    }
    const db::Database d = database1.handle();
    // The user name comes from the session of the connection just made; when the session has none,
    // the package call is skipped.
    if (!d.session().userName.isEmpty())
        dbpackages::PKG_KAVRO::SET_USUARIO(d, d.session().userName);

    QString lines;
    try {
        lines = leParametrosSessao();
    } catch (...) {
        // Reading the session rows failed: the earlier parameters come back and the error goes on
        // to the caller. The connection made above is kept.
        database1.params() = previous;
        throw;
    }
    // Splitting an empty string would give a list with one empty entry, so a session without rows
    // gets an empty list instead.
    database1.params() = lines.isEmpty() ? QStringList() : lines.split("\r\n");

    bool ok = false;
    const int language = database1.paramValue("LANGUAGE").trimmed().toInt(&ok);
    // A missing or non-numeric LANGUAGE leaves ok false and selects language 1; " 2 " is trimmed
    // and gives 2. The two calls below read the language back from the data module, so all three
    // use the same value.
    DataModule_Library->setActiveLanguage(ok ? language : 1);
    framework::setActiveLanguage(DataModule_Library->activeLanguage());
    ui::installQtTranslations(ui::localeOfLanguage(DataModule_Library->activeLanguage()));
}

bool relogiosConferem(const QDateTime& servidor, const QDateTime& local)
{
    constexpr qint64 tolerance = 10800; // 0.125 day
    // Both limits are inclusive. With the server at 12:00:00, a local clock from 09:00:00 to
    // 15:00:00 passes, while 15:00:01 or 08:59:59 does not.
    return !(servidor.addSecs(-tolerance) > local || servidor.addSecs(tolerance) < local);
}

void Ex_F_Nota_Entrada_Novo(bool modal)
{
    ensureLoaded();
    // the global reference is set by the form before its creation handlers run
    auto* form = framework::makeForm<inbound::TF_Nota_Entrada_Novo>(nullptr);
    if (!modal) {
        // A modeless form outlives this call, so its cleanup hangs on finished. The global is
        // cleared only if it still points to this form, as one opened later may have replaced it.
        QObject::connect(form, &QDialog::finished, form, [form] {
            if (inbound::F_Nota_Entrada_Novo == form)
                inbound::F_Nota_Entrada_Novo = nullptr;
            form->Release();
        });
        form->show();
        return;
    }
    auto release = [form] {
        form->Free();
        inbound::F_Nota_Entrada_Novo = nullptr;
    };
    // The form already exists here, so reading the server's clock, the warning and the modal run
    // all sit inside the try: whichever of them throws, the form is freed before the error leaves.
    try {
        const QDateTime servidor = core::dataServidor();
        if (!relogiosConferem(servidor, workstationNow()))
            ui::dialogs().warning(QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        else
            form->ShowModal();
    } catch (...) {
        release();
        throw;
    }
    release();
}

void LibExit()
{
    framework::liberaDialogosPesquisa();
    integrations::SessaoIntegracao::fechaSessoes();
    core::fechaConexoesDosAjustes();
    edoc::limpaUltimaInutilizacaoCTe();
    // The singletons go after the dialogs, sessions and connections above have been closed, with
    // the data module as the last of the two.
    freeSingleton(F_Erro);
    freeSingleton(DataModule_Library);
    liberaPastaTemporaria();
    g_loaded = false;  // a later entry point loads again instead of finding freed singletons
}

} // namespace kavro::plugin
