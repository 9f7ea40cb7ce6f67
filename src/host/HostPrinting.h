#pragma once
// kavro-host's printing: one print export of the plug-in run for one or more invoice keys on one
// printer object, its jobs going to the output given on the command line (or, without one, to the
// installation's settings, with the printer set-up on the first print).
#include "platform/dotmatrix/DotMatrixOutput.h"

#include <QList>
#include <QString>
#include <optional>

namespace kavro::host {

struct PrintRequest {
    QString exportName;                              // "ex_imprime_nota_entrada_norvesa_famelo"
    QList<double> keys;
    std::optional<dotmatrix::DotMatrixOutput> output;
};

// "text:FILE", "pdf:FILE", "escp:FILE-OR-DEVICE", "queue:NAME"; nullopt and an error text otherwise.
std::optional<dotmatrix::DotMatrixOutput> parseOutput(const QString& text, QString& error);

// Runs the export for each key in order; answers the exit code: 0 done or ended by a silent
// abort, 5 an error of the library (its message on stderr). A file output is emptied first.
int runPrints(void* plugin, const PrintRequest& request);

} // namespace kavro::host
