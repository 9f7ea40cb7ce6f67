// The workspace's browse form shown once per backend on a filled database, shared by the inbound
// benchmarks.
#pragma once

#include "TestDatabase.h"

#include "dbpackages/StoredPackages.h"
#include "framework/widgets/FramedForm.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QLocale>
#include <benchmark/benchmark.h>
#include <iterator>
#include <memory>

namespace kavro::bench {

struct AmbienteNotaEntrada {
    std::unique_ptr<test::TestDatabase> banco;
    std::unique_ptr<ui::ScopedScriptedDialogs> dialogos;
    framework::FormPtr<inbound::TF_Nota_Entrada_Novo> form;
};

inline AmbienteNotaEntrada ambientesNotaEntrada[2];

// The backend's environment, made on first use (database filled by `preenche`, user BENCH of company
// 1, the form shown); its database is "Data_Base" on return.
inline AmbienteNotaEntrada& ambienteNotaEntrada(db::Backend backend,
                                                void (*preenche)(const db::Database&, db::Backend))
{
    AmbienteNotaEntrada& a = ambientesNotaEntrada[backend == db::Backend::SQLite ? 0 : 1];
    if (!a.banco) {
        a.banco = std::make_unique<test::TestDatabase>(backend);
        preenche(a.banco->db(), backend);
        a.banco->db().session().userName = QStringLiteral("BENCH");
        a.banco->db().session().company = 1;
        db::Database::setAlias(QStringLiteral("Data_Base"), a.banco->db());
        a.dialogos = std::make_unique<ui::ScopedScriptedDialogs>();
        inbound::instalaEditorNotaEntrada();
        a.form = framework::makeOwnedForm<inbound::TF_Nota_Entrada_Novo>();
        a.form->show();
    }
    db::Database::setAlias(QStringLiteral("Data_Base"), a.banco->db());
    return a;
}

// Runs the registered benchmarks offscreen in the Brazilian locale. Each form is then destroyed on its
// own database (it clears the session's flag there), under the scripted dialogs; the dialogs go last,
// in the reverse order of their making.
inline int executaBenchmarksNotaEntrada(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    dbpackages::registerStoredPackages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (AmbienteNotaEntrada& a : ambientesNotaEntrada) {
        if (!a.form)
            continue;
        db::Database::setAlias(QStringLiteral("Data_Base"), a.banco->db());
        a.form.reset();
    }
    db::Database::removeAlias(QStringLiteral("Data_Base"));
    for (auto a = std::rbegin(ambientesNotaEntrada); a != std::rend(ambientesNotaEntrada); ++a) {
        a->dialogos.reset();
        a->banco.reset();
    }
    return 0;
}

} // namespace kavro::bench
