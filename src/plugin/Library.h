#pragma once
// The composition root: the library's life cycle (load, DBSync, work, LibExit). The C entry points of
// the plug-in call these; tests call them directly.
#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>


namespace kavro::plugin {

// Runs the load stage once (the first call of any entry point).
void ensureLoaded();
bool isLoaded();

// DBSync with the name of the host's open connection; an empty name makes Database1 connect by
// itself from the library's settings ("database/url").
void DBSync(const QString& connectionName);

// leParametrosSessao: reads this session's "*BDE*" rows in n_value order as "NAME=value" lines
// (every "*BDE*" removed from the name) and deletes them.
QString leParametrosSessao();

void Ex_F_Nota_Entrada_Novo(bool modal);

// The workspace opens only when the server's clock and the local clock differ by at most
// 0.125 day (three hours) either way.
bool relogiosConferem(const QDateTime& servidor, const QDateTime& local);

void LibExit();


} // namespace kavro::plugin
