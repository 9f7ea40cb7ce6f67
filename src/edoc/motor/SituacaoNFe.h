#pragma once
// What an NF-e's fate writes and shows: the state statements of KAVRO_NFE.NOTA_FISCAL (each its own unit
// of work, failing with "Problemas ao ..." and the database's message), a protocol read from the tax
// authority normalised into a result (normalizarRetorno, montarRetornoNFe), the situation consult read
// also when it is not XML, the component's XML file of a key and the coloured result line. The send,
// the resolve, the EPEC batch and the later cancellation and CT-e/MDF-e roads reuse them.
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "platform/ui/Progress.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QDateTime>
#include <functional>
#include <optional>

namespace kavro::edoc {

// Runs an action over a selection; a failure marks the selection again (`reselecionar`) and goes to
// `log` in red (an Abort passes as it is).
void executaOuReselecionaEdoc(const std::function<void()>& corpo, const std::function<void()>& reselecionar,
                              const ui::Progress& log);
// What a reader's and a result builder's failures begin with (then CR and the message).
inline const QString kFalhaLeituraEdoc = QStringLiteral("Atenção! O Manager eDoc encontrou problemas com este documento! Verifique! ");
inline const QString kFalhaRetornoNFeEdoc = QStringLiteral("Atenção! O Manager eDoc encontrou problemas com esta NFe! Verifique! ");

// Runs one statement of a document's state change; a failure is raised again as `mensagem` + CR + the
// database's message (an Abort passes as it is).
void unidadeSituacaoEdoc(const QString& mensagem, const std::function<void()>& corpo);
// A date-time of a reader's result ("dd/MM/yyyy HH:mm:ss"); an unreadable one fails with "Data de " +
// `qual` + " inválida".
QDateTime dataHoraRetornoEdoc(const QString& texto, const QString& qual);

// P, with the transmitting user.
void setarSituacaoNFeProcessamento(double id_nota);
// A with its date ("dd/MM/yyyy HH:mm:ss") and protocol in one statement; an unreadable date fails it.
void setarSituacaoNFeAutorizada(double id_nota, const QString& data_autorizacao, const QString& numero_protocolo);
// G through KAVRO_NFE.PKG_NOTA_FISCAL.DENEGAR_NFE_FACADE.
void setarSituacaoNFeDenegada(double id_nota);
// D, and the emission form back to 1 with `motivo` as the reason, as one unit: a failure of either
// leaves the NF-e as it was.
void setarSituacaoNFeDigitacao(double id_nota, const QString& motivo);
// What a send changes on an NF-e before it is transmitted: its state, transmitting user, emission form
// and contingency reason, read before the send and written back, as one unit, when nothing was sent.
struct EstadoEnvioNFe {
    double id_nota = 0;
    QVariant situacao, usuarioTransmissao, formaEmissao, justificativaContingencia;
};
EstadoEnvioNFe leEstadoEnvioNFe(double id_nota);
void restauraEstadoEnvioNFe(const EstadoEnvioNFe& estado);
// The batch receipt number, in replication mode.
void gravarReciboNFe(double id_nota, const QString& recibo);
// The NF-e's XML; nothing when it is empty.
void gravarXmlNFe(double id_nota, const QStringList& xml);
// The first 100 characters of KAVRO_NFE.DESCRICAO_SITUACAO of a state letter; empty for an empty one.
QString descricaoSituacao(const QString& letra);

// A read protocol (situacao = raw cStat, descricaoSituacao = xMotivo) as the manager's result of NF-e
// `id`. A cStat that is not a number raises "Atenção! O Manager eDoc encontrou problemas com este
// documento! Verifique! " + CR + the reason.
core::TRetornoManager normalizarRetorno(const core::TRetornoManager& leitura, double id);
// normalizarRetorno with the EPEC waiting text of a 468 and the contingency registrations of `modo`
// ("FS-DA", "CONTINGENCIA", "DPEC", "EPEC"), which stay P with their code and text.
core::TRetornoManager montarRetornoNFe(double id, const core::TRetornoManager& leitura, const QString& modo);
// The contingency registration of a result: the text judged (the component's motive, the service's
// reply line) holds what the emission form `modo` registers ("FS-DA": REGISTRADA and 999;
// "CONTINGENCIA": REGISTRADA; "DPEC": DPEC, 124, RECEBIDO; "EPEC": EPEC, 124, RECEBIDO or ENVIAD).
bool registradaEmContingenciaEdoc(const QString& texto, const QString& modo);
// The overrides of a built result: the EPEC waiting text of a 468; a registration stays P with its code
// (999 or 124), "Processamento" and the contingency motive, the form's description kept.
void ajustaRetornoContingenciaEdoc(core::TRetornoManager& r, bool registrada, const QString& modo);

// The situation consult of one NF-e read for normalizarRetorno. A reply that is not XML, or whose status
// the reader does not find, is read between its markers (cStat, nProt, chNFe, xMotivo); `chave` stands when the reply has none.
core::TRetornoManager lerConsultaNFe(const QString& resposta, const QString& chave);

// The same read for any kind; the key is read between `marcaChave` markers when given.
core::TRetornoManager lerConsultaEdoc(const QString& resposta, const QString& chave, const QString& marcaChave);

// The component's XML of a key (folder + key + `sufixo`) as lines read as UTF-8; nullopt when absent.
std::optional<QStringList> xmlDestinatarioEdoc(const QString& pasta, const QString& chave, const QString& sufixo);
// The component's XML of a key (folder + key + "-nfe.xml") as lines read as UTF-8; nullopt when absent.
std::optional<QStringList> xmlDestinatarioNFe(const QString& pasta, const QString& chave);

// The result line of a document (exibirResultadoNFe): the first row of the table that matches decides.
struct LinhaResultadoEdoc {
    QString texto;
    QColor cor;
};
LinhaResultadoEdoc linhaResultadoNFe(const core::TRetornoManager& resultado, const QString& documento);
// The line of a document sent one per request (CT-e, MDF-e): documento + ": " + number + " : Resultado: "
// and the text, green for C and for P in `formaContingencia`; with the code before the text, red for the
// other P, D and G, green for the letters of `verdes` and black otherwise.
LinhaResultadoEdoc linhaResultadoDocumentoEdoc(const core::TRetornoManager& resultado, const QString& documento,
                                               const QString& formaContingencia, const QStringList& verdes);

} // namespace kavro::edoc
