#pragma once
// The tax authority's side of the simulated emission, shared by the four simulated components. Each
// operation records its request, honours the scripts of its operation and answers from the registry:
// - Conversion: the TX2 batch read (LoteTx2.h) into the kind's XML; the lines kept per key.
// - Signing: needs the company's CNPJ and certificate, and a certificate that has not expired.
// - NF-e and NFC-e send: 103 with one receipt per batch; the receipt 105 while any NF-e of the batch is
//   scripted in processing, then 104 with one protNFe per NF-e in batch order. CT-e and MDF-e sends are
//   synchronous (retCTe / retMDFe with protCTe / protMDFe). Fates per key (Destino), authorised by
//   default; in a contingency mode (FS-DA, EPEC, MDF-e contingency) the documents are registered in
//   contingency and not sent, unless the TX2 carried "ignorarmodo=true". A service stopped in the
//   component's mode (108, 109) receives nothing.
// - Authorised or denied documents land in the XML folder as key + "-nfe.xml" / "-cte.xml" /
//   "-mdfe.xml" when the component learns of them; an NF-e cancellation as key + "-caneve.xml".
// - Consults: 100, 101 with the cancellation event, 110, 132 (MDF-e closed, with its event), 105 while
//   in processing, 217 unknown. Events: 135; 573 (NF-e) or 631 (CT-e, MDF-e) repeated; 217 unknown.
// - Status: 107, or what the registry scripts for the component's operation mode.
// - Production: every operation that sends or records refuses it (exigeHomologacao).
// - Prints are recorded; exports write the one-page PDF; e-mails are recorded (attachments must exist).
#include "edoc/motor/IFiscalComponents.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "edoc/simulator/XmlSimulado.h"

namespace kavro::edoc::simulador {

// The simulator has no fiscal value and answers the homologation environment only: a component set to
// production, or a document (TX2 or XML) of production, is refused before anything is recorded.
inline constexpr const char* kSomenteHomologacao = "Simulador: somente ambiente de homologação";
void exigeHomologacao(const TspdComponente& c, const QString& documento = {});

QString nomeModoOperacao(TModoOperacao modo);
// A request of the component as the registry records it.
Envio novoEnvio(Operacao op, const TspdComponente& c);

QString converteLote(RegistroSefaz& r, const TspdComponente& c, const TipoSimulado& tipo, const QString& modelo, const QString& tx2);
QString assinaLote(RegistroSefaz& r, const TspdComponente& c, const TipoSimulado& tipo, const QString& xml);
QString enviaLoteNFe(RegistroSefaz& r, const TspdComponente& c, const QString& lote, const QString& xml, bool sincrono);
QString consultaRecibo(RegistroSefaz& r, const TspdComponente& c, const QString& recibo);
// The situation consult of an NF-e or NFC-e (tipoNFe) or MDF-e (tipoMDFe).
QString consultaSituacao(RegistroSefaz& r, const TspdComponente& c, const TipoSimulado& tipo, const QString& chave);
QString cancelaNFe(RegistroSefaz& r, const TspdComponente& c, const QString& chave, const QString& protocolo,
                   const QString& justificativa, const QString& dataHora, int sequencia, const QString& fuso, const QString& idLote);
QString enviaSincrono(RegistroSefaz& r, const TspdComponente& c, const TipoSimulado& tipo, const QString& xml);
// The component learns of a document's protocol: an authorised, denied, cancelled or closed one's
// processed XML lands in its XML folder.
void entregaXmlDocumento(const TspdComponente& c, const TipoSimulado& tipo, const DocumentoSefaz& d);
// The closing's date, place (IBGE codes) and zone; the zone alone for a cancellation.
struct LugarEncerramento {
    QString data, codigoUF, codigoMunicipio, fuso;
};
// CT-e and MDF-e cancellation (110111) and MDF-e closing (110112).
QString eventoDocumento(RegistroSefaz& r, const TspdComponente& c, const TipoSimulado& tipo, Operacao operacao,
                        const QString& chave, const QString& protocolo, const QString& justificativa,
                        const QString& dataHora, const QString& sequencia, const LugarEncerramento& lugar = {});
QString statusServico(RegistroSefaz& r, const TspdComponente& c, const TipoSimulado& tipo);
void registraImpressao(RegistroSefaz& r, const TspdComponente& c, const QString& componente, const QString& impressora,
                       const QString& modelo, const QString& documento);
void exportaDocumento(RegistroSefaz& r, const TspdComponente& c, const QString& xml, const QString& modelo,
                      const QString& arquivo, int formato);
// `anexos`: every file of the mail; `destinatario` replaces the settings' recipient when not empty.
void enviaEmail(RegistroSefaz& r, TspdComponente& c, const QString& componente, const QStringList& anexos,
                const QString& destinatario = {});
// The certificate's expiry for the component's company.
QDate vencimentoCertificado(RegistroSefaz& r, const TspdComponente& c);

} // namespace kavro::edoc::simulador
