#pragma once
// What a database holds, table by table, to compare before and after a piece of work: every table
// of the connection's database (not the connection's temporary ones), each as its rows written out
// and sorted.
#include "platform/db/Database.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

namespace kavro::test {

using InstantaneoBanco = QMap<QString, QStringList>;

// Takes snapshots of one connection's database over and over (a fault loop takes one a step): the
// tables are read by a few statements prepared once, remade when the tables or their columns change.
// Lives shorter than the connection.
class FotografoBanco {
public:
    explicit FotografoBanco(const db::Database& db);
    ~FotografoBanco();
    FotografoBanco(const FotografoBanco&) = delete;
    FotografoBanco& operator=(const FotografoBanco&) = delete;

    InstantaneoBanco tira();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

InstantaneoBanco instantaneoBanco(const db::Database& db);

// The tables whose rows differ, each with a few of its rows that differ; empty when none does.
QStringList diferencasBanco(const InstantaneoBanco& antes, const InstantaneoBanco& depois);

} // namespace kavro::test
