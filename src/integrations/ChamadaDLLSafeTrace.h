#pragma once
// One call of the traceability service's library (chamarDLLSafeTrace): libDLLSafeTrace.so, loaded
// by its full path from the folder of the host's executable (never through the library search path)
// and unloaded after the call, on every path. Texts cross in Windows-1252.
#include <QByteArray>
#include <QString>

namespace kavro::integrations {

// The folder the library is looked for in: the host executable's, unless one was set (tests).
QString pastaDLLSafeTrace();
void definePastaDLLSafeTrace(const QString& pasta);   // empty: the executable's again

// Raises "DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique." when the file is
// not there, the loader's text when it cannot be loaded, and "Falha na comunicação com o WebService
// Safe Trace " followed by the cause when the call fails (a missing export included).
QString chamarDLLSafeTrace(const QString& endereco, const QString& documento, const QString& usuario,
                           const QString& senha);

// A stored document as it is sent: its lines joined with carriage return and line feed, ending with
// one; user and password trimmed.
QString documentoEnvioSafeTrace(const QString& textoArmazenado);
QString enviarDocumentoSafeTrace(const QString& endereco, const QString& textoArmazenado, const QString& usuario,
                                 const QString& senha);

// Windows-1252 both ways (a character the code page lacks becomes "?").
QByteArray paraWindows1252(const QString& texto);
QString deWindows1252(const QByteArray& bytes);

} // namespace kavro::integrations
