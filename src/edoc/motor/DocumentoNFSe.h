#pragma once
// The RPS of an NFS-e as TX2 writer definitions: the general layout (TecnoNFSe) and the layout of the
// municipality of Velimor with its title and service groups; the printing text built from the
// invoice's receivable titles; the user's printer line and the e-mail lines.
#include "edoc/motor/IImplementsEdoc.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kavro::edoc {

struct ParametrosRpsNFSe {
    QString cidade;   // the company's city as stored; exactly "VELIMOR" takes the Velimor layout
    // The user's printer when the preference utiliza_impressao_edoc is 1; empty writes no line.
    QString impressoraUsuario;
    std::function<void(TNFe&)> email;   // incluirEmailNFSe
};

// Q_DadosImpressaoNFSe: the printing text of the invoice's titles; null (an invalid QString) when it
// has none.
QString dadosImpressaoNFSe(int id_nota);

// gerarNFSe: the RPS lines into a new TNFe::NFe, stored as the invoice's TX2 (a write error ignored).
void gerarNFSe(TNFe& nfe, const ParametrosRpsNFSe& parametros);

// incluirImpressoraUsuario: "IMPRESSORA=" + the printer, when the trimmed line is not empty.
void incluirImpressoraUsuario(TNFe& nfe, const QString& impressora);

} // namespace kavro::edoc
