#pragma once
// The stored slips of receivable titles (KAVRO_FIN.TITULO_RECEBER_BOLETO, one row per generated
// slip; the newest DATA_CRIACAO is the title's current slip): written back to a file, opened or
// printed one at a time, or merged into "Merge.pdf" and opened or printed as one document.
//
// A stored slip is written into the library's private temporary folder only, under the base part
// of its stored name with the characters a file name cannot hold replaced: a stored name with a
// folder or ".." never reaches outside it. Opening and printing go through the desktop's shell
// (core::abreArquivo, core::imprimeArquivo), which tests replace.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kavro::banking::boletos {

// "Tit" + the title number + the digits of the date and time in the session's format
// ("dd/mm/yyyy hh:nn:ss") + ".pdf".
QString nomeArquivoBoleto(double SequencialTitulo, const QDateTime& agora);

// The path of the title's current slip written to the temporary folder; empty when the title has
// none or the file cannot be written. An error while reading the row is raised.
QString carregarBoleto(double SequencialTitulo);

// Opens (Visualizar) or prints the title's current slip; False when there is none or on any error.
// Needs no slip form.
bool ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar);

// The user's document mode (MODO_EMISSAO_DOCUMENTO_EDOC of KAVRO_RH.FUNCIONARIO for the session's
// user); "V" shows documents rather than printing them.
QString modoEmissaoDocumento();

// Merges the listed PDFs, in list order, into "Merge.pdf" and opens it (the user's mode "V" or
// Imprimir 0) or prints it. With nothing to merge: "Nenhum Boleto a Ser Impresso!" and True, or,
// in the raising mode, False without a message. Any error gives False and shows nothing.
bool ImprimeBoletosGerados(const QStringList& Boletos, bool modoLevantaErro, int Imprimir);

} // namespace kavro::banking::boletos
