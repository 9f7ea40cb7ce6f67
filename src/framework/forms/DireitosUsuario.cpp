/*
 * Reads the session's three bars with one query and turns them into flags, which the two check
 * functions later test without touching the database. The flags are a snapshot: a bar changed in
 * the session takes effect here when leDireitosUsuario runs again. A check that passes returns
 * silently, and a barred one throws Error with the matching message.
 */
#include "framework/forms/DireitosUsuario.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

namespace kavro::framework {

QString sqlDireitosUsuario()
{
    return QStringLiteral("SELECT NVL(kavro.pkg_kavro.get_NO_INSERT,0) NO_INSERT, NVL(kavro.pkg_kavro.get_NO_UPDATE,0) "
                          "NO_UPDATE, NVL(kavro.pkg_kavro.get_NO_DELETE,0) NO_DELETE from DUAL");
}

DireitosUsuario leDireitosUsuario(const QString& databaseName)
{
    db::Query q(databaseName);
    q.sql() << sqlDireitosUsuario();
    q.open();
    // An empty result counts as not barred, and the isEmpty test comes first so that no field is
    // read without a row.
    auto barred = [&](const char* name) { return !q.isEmpty() && q.fieldByName(QString::fromLatin1(name)).asFloat() == 1.0; };
    DireitosUsuario d;
    d.NO_Insert = barred("NO_INSERT");
    d.NO_Update = barred("NO_UPDATE");
    d.NO_Delete = barred("NO_DELETE");
    return d;
}

QString mensagemSemDireitoIncluir() { return QStringLiteral("Usuário sem permissão para incluir registros."); }
QString mensagemSemDireitoAlterar() { return QStringLiteral("Usuário sem permissão para alterar registros."); }
QString mensagemSemDireitoExcluir() { return QStringLiteral("Usuário sem permissão para excluir registros."); }

void verificaDireitoGravacao(const db::Query& dataset, const DireitosUsuario& direitos)
{
    if (!dataset.active())
        return;
    // A cached insert reopened for editing is in Edit state but still has status Inserted. It is
    // judged as new and returns below, so the update bar does not apply to it.
    const bool novo = dataset.state() == db::DatasetState::Insert || dataset.updateStatus() == db::UpdateStatus::Inserted;
    if (novo) {
        if (direitos.NO_Insert)
            throw Error(mensagemSemDireitoIncluir());
        return;
    }
    const bool alterado = dataset.state() == db::DatasetState::Edit || dataset.updateStatus() == db::UpdateStatus::Modified;
    if (alterado && direitos.NO_Update)
        throw Error(mensagemSemDireitoAlterar());
}

void verificaDireitoExclusao(const DireitosUsuario& direitos)
{
    if (direitos.NO_Delete)
        throw Error(mensagemSemDireitoExcluir());
}

} // namespace kavro::framework
