#pragma once
// What a database holds, table by table, to compare before and after a piece of work: every table
// of the connection's database (not the connection's temporary ones), each as its rows written out
// and sorted.
#include "platform/db/Database.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace kavro::test {

using InstantaneoBanco = QMap<QString, QStringList>;

InstantaneoBanco instantaneoBanco(const db::Database& db);

// The tables whose rows differ, each with a few of its rows that differ; empty when none does.
QStringList diferencasBanco(const InstantaneoBanco& antes, const InstantaneoBanco& depois);

} // namespace kavro::test
