#pragma once
// The connected user's bars on inserting, updating and deleting, as the session package answers
// them. A bar of 1 forbids the operation; any other value (a Null reads as 0) allows it. The browse
// and edit forms read them each time a form is shown or a record is opened, and check them again
// where a row of their main dataset is written.
#include <QString>

namespace kavro::db {
class Query;
}

namespace kavro::framework {

struct DireitosUsuario {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};

// The rights query, as sent on the shared connection.
QString sqlDireitosUsuario();

// Runs the rights query on the connection of the database name ("Data_Base"); its errors propagate.
DireitosUsuario leDireitosUsuario(const QString& databaseName = QStringLiteral("Data_Base"));

// The refusals of a barred write.
QString mensagemSemDireitoIncluir();
QString mensagemSemDireitoAlterar();
QString mensagemSemDireitoExcluir();

// Refuses (kavro::Error) posting the record of the dataset when the write it stands for is barred:
// a new record (insert state, or a cached insert not yet applied) needs the insert right, a changed
// existing record (edit state, or a cached change) the update right.
void verificaDireitoGravacao(const db::Query& dataset, const DireitosUsuario& direitos);
// Refuses (kavro::Error) deleting when deleting is barred.
void verificaDireitoExclusao(const DireitosUsuario& direitos);

} // namespace kavro::framework
