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
//   unknown; an authorised or denied CT-e's processed XML lands in the component's folder.
// - DANFE and DACTE: a one-page PDF of the report layer naming the document.
// - NF-e number-range voiding: 102 with a protocol (a first number above the last gives 243).
// - Emission (EmissaoSimulada.h): TX2 batches converted to XML, signed, sent; each document meets the
//   fate scripted for its key (`defineDestino`), authorised by default; receipts, consults,
//   cancellation and closing events, service status per operation mode, prints and e-mails.
// A scripted answer (`responde`), whole reply (`respondeXml`) or failure (`falha`) replaces the next
// answer of an operation.
#include "edoc/rotas/componente/ComponentesFiscais.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace kavro::edoc::simulador {

enum class Situacao { Autorizada, Cancelada, Denegada, Encerrada };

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
    // Sent through the simulated emission:
    QString numero;
    QString serie;
    QString cnpjDestinatario;
    QString nomeDestinatario;
    QString cStat;               // of its situation when it is not the usual one (a denial 301, 302)
    QString xMotivo;
    QString protocoloCancelamento;
    QString dataCancelamento;    // dhRegEvento
    QString protocoloEncerramento;
    QString dataEncerramento;
    int consultasPendentes = 0;  // consults still answered "in processing" (-1: never ready)

    bool cte() const { return conhecimento || modelo() == QLatin1String("57"); }
    QString modelo() const { return chave.mid(20, 2); }
};

// What the authority does with a document sent, scripted per key before the send.
struct Destino {
    enum class Tipo {
        Autorizar,          // 100, with a protocol
        Denegar,            // 110, 301 or 302
        Rejeitar,           // the given cStat and reason; the authority keeps nothing
        Processar,          // the receipt (or the consult) answers 105 `consultas` times, then the fate
        OmitirProtocolo,    // authorised, but the receipt leaves its protocol out
        RespostaPerdida,    // authorised and recorded, but the send raises a transport failure
        ServicoParalisado,  // 108 or 109; nothing is received
    };
    Tipo tipo = Tipo::Autorizar;
    QString cStat;
    QString xMotivo;
    int consultas = 0;      // Processar: -1 never ready

    static Destino autorizar() { return {}; }
    static Destino denegar(const QString& codigo = QStringLiteral("110")) { return {Tipo::Denegar, codigo, {}, 0}; }
    static Destino rejeitar(const QString& codigo, const QString& motivo) { return {Tipo::Rejeitar, codigo, motivo, 0}; }
    static Destino processar(int consultas) { return {Tipo::Processar, {}, {}, consultas}; }
    static Destino omitirProtocolo() { return {Tipo::OmitirProtocolo, {}, {}, 0}; }
    static Destino respostaPerdida() { return {Tipo::RespostaPerdida, {}, {}, 0}; }
    static Destino paralisado(const QString& codigo = QStringLiteral("108")) { return {Tipo::ServicoParalisado, codigo, {}, 0}; }
};

// One protocol of a batch received (NF-e, NFC-e), in the batch's order.
struct EntradaLote {
    QString chave;
    QString cStat;
    QString xMotivo;
    QString nProt;
    QString dhRecbto;
    bool semProtocolo = false;
};

struct LoteRecebido {
    QString recibo;
    std::vector<EntradaLote> entradas;
    int consultasPendentes = 0;  // receipt consults still answered 105 (-1: never)
};

// A print sent to a printer (Imprimir...).
struct Impressao {
    QString componente;          // "NFe", "NFCe", "CTe", "MDFe"
    QString impressora;
    QString modelo;
    QString documento;           // the access key printed (or the batch's text when it has none)
};

// An e-mail sent by a component. The password is never kept: only whether one was given.
struct EmailEnviado {
    QString componente;
    QString servidor;
    int porta = 0;
    QString remetente;
    QString usuario;
    bool senhaInformada = false;
    QString destinatario;
    QString copia;
    QString copiaOculta;
    QString assunto;
    QString mensagem;
    QStringList anexos;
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
    Conversao,             // ConverterLoteParaXml, GerarXMLporTX2, ConverterTx2ParaXml
    Assinatura,            // AssinarNota, AssinarCT, AssinarMDFe
    Envio,                 // EnviarNF, EnviarCTSincrono, EnviarMDFeSincrono
    ConsultaRecibo,        // ConsultarRecibo
    ConsultaDocumento,     // ConsultarNF, ConsultarMDFe
    Cancelamento,          // CancelarNFeEvento, CancelarNF, CancelarCTEvento, CancelarMDFe
    Encerramento,          // EncerrarMDFe
    Status,                // StatusDoServico
    Exportacao,            // ExportarDanfce, ExportarMDFe
    Impressao,             // ImprimirDanfe, ImprimirDanfce, ImprimirDACTE, ImprimirMDFe
    Email,                 // EnviarNotaDestinatarioAnexos, EnviarConhecimentoTomadorAnexos, EnviaEmailXMLMDFe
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
    QString protocolo;           // events: the authorisation protocol given
    QString recibo;              // ConsultarRecibo
    QString modoOperacao;        // the component's mode at the call ("Normal", "FSDA", ...)
    QString dataEncerramento;    // MDF-e closing: date, state and town codes
    QString codigoUF;
    QString codigoMunicipio;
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

    // The fate of the next send of the key.
    void defineDestino(const QString& chave, const Destino& destino);
    // The service status of an operation mode answers this from now on (107 by default); a failure
    // makes StatusDoServico raise in that mode.
    void defineStatus(TModoOperacao modo, const QString& cStat, const QString& xMotivo);
    void defineFalhaStatus(TModoOperacao modo, const QString& mensagem);
    // The certificate expiry of a company's components (a year ahead of today by default).
    void defineVencimentoCertificado(const QString& cnpj, const QDate& vencimento);
    // The TX2 lines converted for the key, as received.
    QStringList tx2(const QString& chave) const;
    const std::vector<Impressao>& impressoes() const { return impressoes_; }
    const std::vector<EmailEnviado>& emails() const { return emails_; }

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
    Destino tomaDestino(const QString& chave);
    void guardaTx2(const QString& chave, const QStringList& linhas) { tx2_[chave] = linhas; }
    LoteRecebido& novoLote();
    LoteRecebido* lote(const QString& recibo);
    // The scripted status of the mode; nullopt: 107.
    std::optional<Roteiro> statusDoModo(TModoOperacao modo) const;
    QDate vencimentoCertificado(const QString& cnpj) const;
    void registraImpressao(const Impressao& i) { impressoes_.push_back(i); }
    void registraEmail(const EmailEnviado& e) { emails_.push_back(e); }

private:
    std::map<QString, DocumentoSefaz> documentos_;
    std::map<Operacao, std::deque<Roteiro>> roteiros_;
    std::set<std::pair<QString, QString>> eventos_;
    std::vector<Envio> envios_;
    qint64 protocolo_ = 0;
    qint64 nsu_ = 0;
    std::map<QString, Destino> destinos_;
    std::map<QString, QStringList> tx2_;
    std::map<QString, LoteRecebido> lotes_;
    qint64 recibo_ = 0;
    std::map<TModoOperacao, Roteiro> status_;
    std::map<QString, QDate> vencimentos_;
    std::vector<Impressao> impressoes_;
    std::vector<EmailEnviado> emails_;
};

// The simulated components, answering from `registro`, with the parameters' CNPJ, state, certificate
// and templates folder set directly (no configuration file).
std::unique_ptr<TspdNFe> criaSpdNFeSimulado(const ParametrosFiscaisEmpresa& parametros, RegistroSefaz& registro = RegistroSefaz::global());
std::unique_ptr<TspdCTe> criaSpdCTeSimulado(const ParametrosFiscaisEmpresa& parametros, RegistroSefaz& registro = RegistroSefaz::global());
std::unique_ptr<TspdMDFe> criaSpdMDFeSimulado(const ParametrosFiscaisEmpresa& parametros, RegistroSefaz& registro = RegistroSefaz::global());
std::unique_ptr<TspdNFCe> criaSpdNFCeSimulado(const ParametrosFiscaisEmpresa& parametros, RegistroSefaz& registro = RegistroSefaz::global());

// The simulator as an implementation of the components; the plug-in reaches it through the library's
// entry point (kavro_componentes_fiscais) when the setting edoc/componentes_fiscais says "simulador".
ImplementacaoComponentesFiscais implementacaoSimulador();

} // namespace kavro::edoc::simulador
