#pragma once
// The office program behind the document models: it shows a merged document, converts a stored
// document of another format (a Word file) to ODT, and prints a document on a printer. The library
// merges the documents itself (OdtDocument.h); the program only receives finished files.
//
// The one in force is LibreOffice, run headless for conversion and printing: each hand-over is a
// process of its own with a private profile (so that a LibreOffice the user has open does not take
// the request over) and a bounded time (setting "office/timeout", seconds, 120 by default); a
// process that does not finish in time is killed and the hand-over fails. Showing goes through the
// desktop's program for the file. Tests install a fake.
#include <QString>
#include <QStringList>

namespace kavro::office {

class OfficeSuite {
public:
    virtual ~OfficeSuite();
    // A program can show ODT documents (the desktop's, or LibreOffice).
    virtual bool canOpen() const = 0;
    // LibreOffice is installed: conversion and printing need it.
    virtual bool canConvertAndPrint() const = 0;
    // Opens the document with the desktop's program; false when none would.
    virtual bool open(const QString& path) = 0;
    // Converts the document to ODT in `folder` and answers the new file's path; kavro::Error when
    // it fails.
    virtual QString convertToOdt(const QString& path, const QString& folder) = 0;
    // Prints the document on the printer (empty: the system's default), `copies` times;
    // kavro::Error when it fails.
    virtual void print(const QString& path, const QString& printer, int copies) = 0;
};

// The program in force: LibreOffice unless another one is installed.
OfficeSuite& officeSuite();
// Installs a program (not owned); nullptr restores LibreOffice.
void setOfficeSuite(OfficeSuite* suite);

class LibreOfficeSuite : public OfficeSuite {
public:
    bool canOpen() const override;
    bool canConvertAndPrint() const override;
    bool open(const QString& path) override;
    QString convertToOdt(const QString& path, const QString& folder) override;
    void print(const QString& path, const QString& printer, int copies) override;

    // The LibreOffice program on the PATH ("soffice", then "libreoffice"); empty when none.
    static QString program();
    // The arguments of one hand-over, after the private profile's.
    static QStringList convertArguments(const QString& path, const QString& folder);
    static QStringList printArguments(const QString& path, const QString& printer);

private:
    // Runs LibreOffice with the arguments within the time limit; kavro::Error when it cannot start,
    // does not finish in time or fails.
    void run(const QStringList& arguments, const QString& what);
};

} // namespace kavro::office
