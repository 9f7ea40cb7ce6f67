#pragma once
// The text pdftotext reads from a PDF file; empty when the tool is missing or fails.
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace kavro::test {

inline QString textoDoArquivoPdf(const QString& arquivo)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return {};
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace kavro::test
