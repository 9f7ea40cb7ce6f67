#pragma once
// Stand-ins for the workstation's office program and printers: what the document models hand over is
// recorded, nothing starts, and each may be told to be missing or to fail.
#include "platform/office/OfficeSuite.h"
#include "platform/report/PrinterSettings.h"
#include "TestDatabase.h"   // ScopedSettingsFile

#include <QString>
#include <QStringList>
#include <vector>

namespace kavro::test {

class FakeOfficeSuite : public office::OfficeSuite {
public:
    struct Impressao {
        QString documento;
        QString impressora;
        int copias = 0;
    };

    bool instalado = true;            // LibreOffice (conversion and printing)
    bool programaDesktop = true;      // the desktop opens ODT
    QStringList falhaImpressao;       // file names whose printing fails
    QStringList falhaAbertura;        // file names no program opens

    QStringList abertos;              // paths
    std::vector<Impressao> impressos;
    QStringList convertidos;          // paths handed over for conversion

    bool canOpen() const override { return programaDesktop || instalado; }
    bool canConvertAndPrint() const override { return instalado; }
    bool open(const QString& path) override;
    QString convertToOdt(const QString& path, const QString& folder) override;
    void print(const QString& path, const QString& printer, int copies) override;

    // The ODT a conversion writes (a copy of what was handed over when that is already an ODT).
    QByteArray resultadoConversao;
};

// Installs the fake office program for the lifetime of the object.
class ScopedFakeOffice : public FakeOfficeSuite {
public:
    ScopedFakeOffice() { office::setOfficeSuite(this); }
    ~ScopedFakeOffice() override { office::setOfficeSuite(nullptr); }
    ScopedFakeOffice(const ScopedFakeOffice&) = delete;
    ScopedFakeOffice& operator=(const ScopedFakeOffice&) = delete;
};

// The printers the workstation has, for the lifetime of the object; the current printer's settings
// start afresh.
class ScopedPrinters : public report::PrinterCatalog {
public:
    explicit ScopedPrinters(QStringList printers, QString defaultPrinter = {});
    ~ScopedPrinters() override;
    ScopedPrinters(const ScopedPrinters&) = delete;
    ScopedPrinters& operator=(const ScopedPrinters&) = delete;

    QStringList printerNames() const override { return printers_; }
    QString defaultPrinterName() const override { return default_; }

private:
    QStringList printers_;
    QString default_;
};

} // namespace kavro::test
