#pragma once
// The tax-authority simulator: fiscal components that answer in the published NF-e and CT-e reply
// layouts from a registry of documents, in place of the real service (which needs a certificate and
// the network). The registry is filled by whoever runs it (tests, a demonstration) and records every
// request it was sent.
//
// Rules of its answers:
// - NF-e distribution by key: a registered key gives cStat 138 with one docZip (gzip, then Base64) of
//   the processed NF-e (schema procNFe), or of its summary (resNFe, with cSitNFe 1 authorised,
//   2 denied, 3 cancelled) when only the summary is available or the NF-e is not authorised; an
//   unknown key gives 137.
// - CT-e distribution by NSU: the document of that NSU (procCTe, or resCTe for a summary), 137 without
//   one; by the last NSU, the documents after it.
// - NF-e recipient events: 135 registered; 573 when the same event was registered for the key before;
//   217 for an unknown key; 999 without the author's CNPJ.
// - CT-e disagreement: 135; 631 when repeated; 217 for an unknown key.
// - CT-e consultation: 100 authorised, 101 cancelled (with the cancellation event), 110 denied, 217
//   unknown.
// - DANFE and DACTE: a one-page PDF of the report layer naming the document.
// - NF-e number-range voiding: 102 with a protocol (a first number above the last gives 243).
// A scripted answer (`responde`), whole reply (`respondeXml`) or failure (`falha`) replaces the next
// answer of an operation.
#include "edoc/ComponentesFiscais.h"

#include <QString>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace kavro::edoc::simulador {

enum class Situacao { Autorizada, Cancelada, Denegada };

struct DocumentoSefaz {
    QString chave;
    QString xml;                 // the processed document (nfeProc, cteProc); may be empty
    Situacao situacao = Situacao::Autorizada;
    bool somenteResumo = false;  // the distribution has only the summary
    QString nsu;                 // distribution sequence number (15 digits)
    QString protocolo;           // nProt of the authorisation
    QString dataAutorizacao;     // dhRecbto
    QString cnpjEmitente;
    QString nomeEmitente;
    QString ieEmitente;
    QString dataEmissao;         // dhEmi
    QString valorTotal;          // vNF / vTPrest as in the document
    QString tipoNF = QStringLiteral("1");
    bool conhecimento = false;   // a CT-e (also told by the key's model 57)

    bool cte() const { return conhecimento || chave.mid(20, 2) == QLatin1String("57"); }
};

enum class Operacao {
    DistribuicaoChave,     // TspdNFe::ConsultarDistribuicaoDFeChave
    DistribuicaoNSU,       // TspdCTe::ConsultarDistribuicaoDFe
    Manifestacao,          // TspdNFe::EnviarManifestacaoDestinatario
    Desacordo,             // TspdCTe::EnviarDesacordo
    ConsultaCTe,           // TspdCTe::ConsultarCT
    Danfe,                 // TspdNFe::ExportarDanfe
    Dacte,                 // TspdCTe::ExportarDACTEParaPDF
    Descompactacao,        // DescompactarXMLZip
    Inutilizacao,          // TspdNFe::InutilizarNF
};

// One request as the simulator received it.
struct Envio {
    Operacao operacao = Operacao::DistribuicaoChave;
    QString cnpjComponente;      // the configured company's
    QString ufComponente;
    QString orgao;               // aCodigoUF / aCOrgao
    QString cnpj;                // aCNPJCPF
    QString chave;
    QString nsu;
    TipoNSU tipoNSU = nkEspecifico;
    int tipoEvento = 0;          // recipient manifestation 1 to 4
    QString justificativa;       // or the disagreement's observation
    QString dataHoraEvento;
    QString fusoHorario;
    QString sequenciaEvento;
    QString arquivo;             // DANFE / DACTE
    QString modelo;
    int formato = 0;
    QString lote;
    QString ano;                 // voiding: two-digit year, series and range
    QString serie;
    QString numeroInicial;
    QString numeroFinal;
};

class RegistroSefaz {
public:
    // The registry the simulated components answer from.
    static RegistroSefaz& global();

    // Registers a processed document (nfeProc or cteProc), reading its key, protocol, emitter, date and
    // total; a document of the same key is replaced. kavro::xml::XmlError for a text that does not
    // parse, kavro::Error when it carries no key.
    DocumentoSefaz& adicionaXml(const QString& xmlProcessado, Situacao situacao = Situacao::Autorizada);
    DocumentoSefaz& adiciona(DocumentoSefaz documento);
    DocumentoSefaz* documento(const QString& chave);

    // The next call of the operation answers this status and reason instead of its rule.
    void responde(Operacao operacao, const QString& cStat, const QString& xMotivo = {});
    // The next call of the operation raises kavro::Error with this message (no answer).
    void falha(Operacao operacao, const QString& mensagem);
    // The next call of the operation answers this reply text; a reply in its SOAP envelope is answered
    // by the message of its body, as the components return it. kavro::xml::XmlError when it does not
    // parse.
    void respondeXml(Operacao operacao, const QString& xml);

    const std::vector<Envio>& envios() const { return envios_; }
    std::vector<Envio> envios(Operacao operacao) const;

    // Forgets documents, events, scripts and requests.
    void limpa();

    // --- used by the simulated components
    struct Roteiro {
        bool falha = false;
        QString cStat, xMotivo, mensagem;
        QString xml;             // the whole reply, when scripted so
    };
    std::optional<Roteiro> proximoRoteiro(Operacao operacao);
    void registra(const Envio& envio) { envios_.push_back(envio); }
    // True the first time the event is registered for the key, false when it was before.
    bool registraEvento(const QString& chave, const QString& tipoEvento);
    QString proximoProtocolo();
    QString proximoNsu();
    std::vector<const DocumentoSefaz*> documentosCTeApos(const QString& nsu) const;
    const DocumentoSefaz* documentoPorNsu(const QString& nsu) const;

private:
    std::map<QString, DocumentoSefaz> documentos_;
    std::map<Operacao, std::deque<Roteiro>> roteiros_;
    std::set<std::pair<QString, QString>> eventos_;
    std::vector<Envio> envios_;
    qint64 protocolo_ = 0;
    qint64 nsu_ = 0;
};

// The simulated components, answering from `registro`.
std::unique_ptr<TspdNFe> criaSpdNFeSimulado(const ParametrosFiscaisEmpresa& parametros, RegistroSefaz& registro = RegistroSefaz::global());
std::unique_ptr<TspdCTe> criaSpdCTeSimulado(const ParametrosFiscaisEmpresa& parametros, RegistroSefaz& registro = RegistroSefaz::global());

// Registers the simulator as the components named "simulador".
void registraSimulador();

} // namespace kavro::edoc::simulador
