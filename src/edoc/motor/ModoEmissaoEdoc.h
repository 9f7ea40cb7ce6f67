#pragma once
// The emission modes of the fiscal-document managers, without their controls: the mode lists of each
// kind of document by the company's state, the emission form (code and name) of a mode's text, the
// component mode a mode name selects, the contingency reasons of the parameter row, and the readers of
// the fiscal-document service's status text and mode confirmation. Both managers call them; the mode
// box itself is edoc/CaixaModoEdoc.h.
#include "edoc/motor/IFiscalComponents.h"
#include "edoc/motor/IImplementsEdoc.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kavro::edoc {

// A mode list: its entries and, when the state has a contingency server, the caption of the label
// of that server's situation ("Situação SVC-AN", ...). The FS-DA entry of the CT-e list is marked.
struct ListaModosEmissao {
    QStringList modos;
    QString rotuloContingencia;   // empty: the label keeps its caption
    int indiceFSDA = -1;          // the entry that FS-DA permission can disable
};

ListaModosEmissao listaModosNFe(const QString& uf);
ListaModosEmissao listaModosCTe(const QString& uf);
ListaModosEmissao listaModosNFCe();

// The contingency server of a state for a status consult: NF-e moSVCAN, moSVCRS or moNormal (none);
// CT-e moSVCSP, moSVCRS or nullopt when the state has no contingency server.
TModoOperacao servidorContingenciaNFe(const QString& uf);
std::optional<TModoOperacao> servidorContingenciaCTe(const QString& uf);

// The emission form of an NF-e mode's text: "FS-DA" 5, "SVC-AN" 6, "SVC-RS" 7, "EPEC" 4, any other
// text (1, "Normal").
TFormaEmissao formaEmissaoNFe(const QString& texto);
// The emission form of a CT-e entry: "Normal" 1, "FS-DA" 5, "SVC-RS" 7, "SVC-SP" 8, "EPEC" 2, "NFF" 3;
// nullopt for any other text (the caller's record stays as it was).
std::optional<TFormaEmissao> formaEmissaoCTe(const QString& texto);

// The NF-e component's mode a mode name chooses (compared upper-cased): NORMAL, EPEC, SVC-AN, SVC-RS;
// nullopt leaves the mode.
std::optional<TModoOperacao> modoOperacaoNFe(const QString& modo);
// The CT-e component's: NORMAL, FS-DA, SVC-SP, SVC-RS, EPEC, NFF.
std::optional<TModoOperacao> modoOperacaoCTe(const QString& modo);

// The information box after a mode change.
QString mensagemModoAlterado(bool contingencia, const QString& modo);

// The reasons of edoc_motivos_contingencia: split at ";", trimmed, empty parts left out.
QStringList motivosContingencia(const QString& motivos);

// The status text of the service, read: the environment, the current mode's name, the situations
// of the contingency and the normal server, and the mode box's index of that name (nullopt: the
// name is none the box knows and the index stays).
struct StatusServicoEdoc {
    QString ambiente;
    QString modo;
    QString scan;
    QString sefaz;
    std::optional<int> indiceModo;
};
StatusServicoEdoc lerStatusServico(const QString& retorno);

// ValidarStatusNFeParametros: the status text read as ValidarStatusNFCe reads it, with the NF-e's modes
// (Normal 0, FSDA and FS 1, DPEC 2, SCAN 3, SVCAN and EPEC 4, SVCRS 5; another name keeps `atual`'s Modo)
// and twelve characters skipped after "SCAN=" and after "NORMAL=" (the coupon's reading skips three).
TStatusNFCe lerStatusNFeParametros(const QString& retorno, const TStatusNFCe& atual = {});
// The point-of-sale service's status text (nfce/status): Ambiente, the mode (Normal 0, FSDA and FS 1,
// DPEC 2, SCAN 3; any other text leaves `anterior`), SitScan and SitSefaz. The mode is the text up to
// "SCAN=", which follows it in the status text.
TStatusNFCe ValidarStatusNFCe(const QString& retorno, int anterior = 0);

// The text of a mode confirmation after its first delimiter, trimmed (the whole text when it has none).
QString textoConfirmacaoModo(const QString& retorno, const QString& delimitador);

} // namespace kavro::edoc
