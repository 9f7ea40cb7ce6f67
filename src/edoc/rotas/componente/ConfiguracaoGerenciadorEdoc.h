#pragma once
// The workstation files of the fiscal-document manager: [NFe] IntervaloConsulta and NumeroTentativas of
// "nfeConfig.ini" (the components' folder), written back with their defaults when missing, and the
// printer remembered in "eDOC.ini" [NFe] Printer. "eDOC.ini" lives in the user's configuration folder
// (the folder of the settings file): the library's temporary folder goes at LibExit, and the choice
// must outlive a run. Both files are edited line by line: the rest of a file stays as it was.
#include <QString>

namespace kavro::edoc {

struct ConfiguracaoConsultaNFe {
    int intervaloConsulta = 5000;   // ms between receipt consults
    int numeroTentativas = 2;       // extra receipt consults
};

// Reads the two keys ("5000" and "2" when missing or empty), writes each missing or empty one with its
// default, and converts both as integers: kavro::Error "'<text>' não é um número inteiro válido." for
// another text.
ConfiguracaoConsultaNFe lerConfiguracaoConsultaNFe();

// The full path of "eDOC.ini".
QString arquivoPreferenciasEdoc();
// The printer remembered; empty when none.
QString impressoraLembrada();
void lembraImpressora(const QString& impressora);

// One key of an INI file read and written as text: the value (trimmed) of the first key of the
// section; setting it replaces that line or adds it under the section (the section at the end when
// the file has none). Names compare without case.
QString valorIniTexto(const QString& arquivo, const QString& secao, const QString& chave);
void defineValorIniTexto(const QString& arquivo, const QString& secao, const QString& chave, const QString& valor);

} // namespace kavro::edoc
