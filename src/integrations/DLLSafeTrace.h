#pragma once
// The export of the traceability service's library, libDLLSafeTrace.so, which the client loads by
// its full path beside the host's executable for each call and unloads after it. Every text is
// zero-terminated and in Windows-1252, the Brazilian ANSI code page.
//
// envioXML(address, document, user, password) sends the document and answers the service's reply
// (a reply holding "FALHA" in any letter case is a failure). The reply's memory belongs to the
// library: it stays valid until the next call of envioXML on the same thread or until the library
// is unloaded, so the caller copies it at once and frees nothing. Null when the library has no
// reply to give.
extern "C" {

typedef const char* (*EnvioXMLSafeTrace)(const char* endereco, const char* documento, const char* usuario,
                                         const char* senha);

const char* envioXML(const char* endereco, const char* documento, const char* usuario, const char* senha);
}
