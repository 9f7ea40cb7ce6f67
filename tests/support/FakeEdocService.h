#pragma once
// Fake of the fiscal-document service ("Manager eDoc") on 127.0.0.1: the synchronisation request
// POST "/ManagerAPIWeb/nfe/envia" answers the scripted texts in order (a status code followed by the
// delimiter, the authentication exception, anything the test writes), the document download
// GET "/ManagerAPIWeb/nfe/xml" answers the text scripted for its key, GET "/ManagerAPIWeb/nfe/imprime" the
// address of the DANFE scripted, and the three voidings POST
// "/ManagerAPIWeb/cte/inutiliza", ".../nfe/inutiliza" and ".../nfse/inutiliza" answer the texts scripted
// for their path, in order, as does the MDF-e driver insertion POST "/ManagerAPIWeb/mdfe/inccond"; every request is recorded with the cookie and form it carried.
//
// It is also the tax-authority simulator's face: the service's conventions (reply lines and fields
// separated by the company's delimiter, the exception reply "EXCEPTION" + delimiter + code + delimiter +
// text, the authentication exception for a Cookie other than the credentials given), the status text
// of "/ManagerAPIWeb/nfe/status" and ".../nfce/status" (the situations and the certificate expiry read
// from the simulator through `ligaSefaz`), the configuration replies of ".../<kind>/modo?GetConfig=1"
// and ".../modo?getconfig" (NumeroAutomatico, ModoOperacao), the mode changes ".../<kind>/modo?Modo=" and the
// mode in force of ".../<kind>/modo" without a parameter; the certificate's expiry of a company
// (".../<kind>/modo?GETVENCIMENTOCERTIFICADO") and the NF-e consult by key.
#include "FakeHttpServer.h"

#include <QDate>
#include <atomic>
#include <deque>
#include <map>
#include <functional>
#include <mutex>
#include <optional>

namespace kavro::test {

class FakeEdocService : public FakeHttpServer {
public:
    struct Envio {
        QString cookie;
        QMap<QString, QString> formulario;
        PedidoHttp pedido;
    };

    FakeEdocService();
    // Waits for the coupon replies still held back (their handlers use the registry).
    ~FakeEdocService() override;

    // Replies of the service as it writes them.
    static QString resposta(const QString& codigo, const QString& texto, const QString& delimitador = QStringLiteral("|"));
    static QString respostaFalhaAutenticacao(const QString& texto);

    // The next POSTs to "/ManagerAPIWeb/nfe/envia" answer these texts, in order; then an empty text.
    void respondeEnvia(const QString& texto, int status = 200);
    // GET "/ManagerAPIWeb/nfe/xml?ChaveNota=<chave>" answers this text.
    void respondeXml(const QString& chave, const QString& texto);

    std::vector<Envio> envios() const;

    // GET "/ManagerAPIWeb/nfe/imprime?ChaveNota=<chave>&Url=1" answers this address of the DANFE.
    void respondeImpressao(const QString& endereco);

    // The next POSTs to path ("/ManagerAPIWeb/cte/inutiliza", ..., "/ManagerAPIWeb/mdfe/inccond") answer these texts, in order; then an
    // empty text.
    void respondeInutiliza(const QString& caminho, const QString& texto, int status = 200);
    // The voidings received on that path.
    std::vector<Envio> inutilizacoes(const QString& caminho) const;

    // What the face reads of the tax authority: a server's situation ("107|Servico em Operacao") of a
    // kind ("nfe", "nfce"), normal or contingency, and a company's certificate expiry.
    struct Sefaz {
        std::function<QString(const QString& tipo, bool contingencia)> situacao;
        std::function<QDate(const QString& cnpj)> vencimentoCertificado;
    };
    void ligaSefaz(Sefaz sefaz);
    // Requests must carry "Cookie: ManagerAPIWeb=cnpj=...&grupo=...&usuario=...&senha=...;" from now on.
    void defineCredenciais(const QString& cnpj, const QString& grupo, const QString& usuario, const QString& senha);
    void defineDelimitador(const QString& delimitador);
    QString delimitador() const;
    // "EXCEPTION", the code and the text separated by the delimiter.
    QString excecao(const QString& codigo, const QString& texto) const;
    // The fields of one reply line separated by the delimiter.
    QString linha(const QStringList& campos) const;
    // The emission mode of a kind ("nfe", "nfce", "cte", "mdfe"): "Normal" (MDF-e "NORMAL") by default.
    void defineModo(const QString& tipo, const QString& modo);
    QString modo(const QString& tipo) const;
    void defineNumeroAutomatico(const QString& tipo, const QString& valor);
    void defineAmbiente(const QString& ambiente);
    // The status text of a kind as the service writes it.
    QString textoStatus(const QString& tipo, const QString& cnpj) const;

    // NFS-e: the service's registry of RPS, by handle and integration code.
    struct NFSe {
        QString handle;
        QString idIntegracao;
        QString cnpj;
        QString nrps;
        QString serie;
        QString situacao;        // "AUTORIZADA", "REGISTRADA", ...
        QString motivo;
        QString protocolo;
        QString dtAutorizacao;
    };
    void registraNFSe(const NFSe& nfse);
    // A row of series 1 authorised on 16/12/2026 10:00:00 with the protocol "PRT" + handle.
    static NFSe nfse(const QString& handle, const QString& idIntegracao, const QString& nrps, const QString& situacao, const QString& cnpj);
    // The "Filtro" of a consult as the service reads it (its value runs to the next "&"; "+" is a blank).
    static QString filtroConsulta(const PedidoHttp& p);
    // The value after `prefixo` ("lote=", "chave=") in that filter; empty for another filter.
    static QString valorFiltroConsulta(const PedidoHttp& p, const QString& prefixo);
    // An XML in the CDATA wrapper the consult lines carry it in.
    static QString cdata(const QString& xml);
    void removeNFSe(const QString& handle);
    // The consult line of the eleven NFS-e fields of an RPS.
    QString linhaNFSe(const NFSe& nfse) const;
    // The next POSTs to "/ManagerAPIWeb/nfse/envia" answer these texts, in order; then an empty text.
    void respondeEnviaNFSe(const QString& texto, int status = 200);
    // POST ".../nfse/exportaxml" and GET ".../nfse/imprime?...&url=1" answer these addresses.
    void respondeExportaXmlNFSe(const QString& endereco);
    void respondeImprimeNFSe(const QString& endereco);
    // The POSTs received on an NFS-e path (".../nfse/envia", ".../resolve", ".../descarta", ".../email",
    // ".../exportaxml").
    std::vector<Envio> enviosNFSe(const QString& caminho) const;

    // NF-e consult by key: GET "/ManagerAPIWeb/nfe/consulta?...&Filtro=chave=<chave>" answers this line
    // (empty when none was given).
    void respondeConsultaNFe(const QString& chave, const QString& linha);
    // The certificate's expiry of a company (its CNPJ) that ".../<kind>/modo?GETVENCIMENTOCERTIFICADO"
    // answers: the text as given ("dd/mm/yyyy hh:mm:ss", or empty); excecaoVencimentoCertificado makes
    // it answer an exception reply instead. A company without either gets an empty reply.
    void defineVencimentoCertificado(const QString& cnpj, const QString& texto);
    void excecaoVencimentoCertificado(const QString& cnpj, const QString& codigo, const QString& texto);
    // Point-of-sale coupons (NFC-e, and a coupon sent as NF-e): the service's registry by access key.
    // POST ".../nfce/envia" (".../nfe/envia" with "Formato=tx2") hands the TX2 to the intake and records
    // the coupon with a handle in the state its script names; the consults answer the thirteen fields
    // (or the recipient XML in its CDATA wrapper), "Nenhum registro encontrado" for an unknown key;
    // resolve, descarta, cancela, email, imprime and printmanager act on the registry.
    struct Cupom {
        QString chave;
        QString handle;
        QString tipo;              // "nfce" or "nfe"
        QString situacao;          // AUTORIZADA, DENEGADA, REJEITADA, REGISTRADA, ENVIADA, RECEBIDA, CANCELADA
        QString cstat;
        QString motivo;
        QString protocolo;
        QString dtAutorizacao;
        QString dtCancelamento;
        QString nprotcanc;
        QString nnf;
        QString serie;
        QString email;
        QString xml;               // the authorised recipient XML
        QString tx2;               // the TX2 received
    };
    struct RoteiroCupom {
        QString situacao = QStringLiteral("AUTORIZADA");
        QString cstat = QStringLiteral("100");
        QString motivo = QStringLiteral("Autorizado o uso da NF-e");
        QString respostaEnvia;            // the envia reply; empty: the handle line (an exception reply records nothing)
        int atrasoEnviaMs = 0;            // the envia reply held back (lost for a shorter time-out); the coupon is recorded
        QString situacaoAposResolve = QStringLiteral("AUTORIZADA");
        QString respostaResolve;          // an exception reply (nothing changes); else the reply with the state after resolve
        int atrasoResolveMs = 0;
        bool cancela = true;              // false: the cancellation answers respostaCancela and changes nothing
        QString respostaCancela;
    };
    void roteiroCupom(const QString& chave, const RoteiroCupom& roteiro);
    // The intake of a coupon's TX2: its key, number and series.
    struct CupomLido {
        QString chave;
        QString numero;
        QString serie;
    };
    void ligaLeituraCupom(std::function<CupomLido(const QString& tx2)> leitura);
    void registraCupom(const Cupom& cupom);
    std::optional<Cupom> cupom(const QString& chave) const;
    // The consult line of the thirteen coupon fields.
    QString linhaCupom(const Cupom& cupom) const;
    // The POSTs received on a coupon path (".../nfce/envia", ".../nfe/resolve", ".../printmanager", ...).
    std::vector<Envio> enviosCupom(const QString& caminho) const;
    // GET ".../nfce/imprime?...&url=1" answers this address.
    void respondeImpressaoCupom(const QString& endereco);

private:
    RespostaHttp rotaCupom(const QString& caminho, const PedidoHttp& p);
    RespostaHttp consultaCupom(const QString& tipo, const PedidoHttp& p);
    void recebeCupom(const QString& tipo, const QString& tx2, const RoteiroCupom& roteiro);

protected:
    // The authentication exception when the request's cookie is not the credentials'; empty otherwise.
    std::optional<RespostaHttp> recusaCookie(const PedidoHttp& p) const;

private:

    mutable std::mutex mutex_;
    std::deque<std::pair<QString, int>> respostasEnvia_;
    QMap<QString, QString> xmls_;
    QString enderecoImpressao_;
    std::vector<Envio> envios_;
    QMap<QString, std::deque<std::pair<QString, int>>> respostasInutiliza_;
    QMap<QString, std::vector<Envio>> inutilizacoes_;
    Sefaz sefaz_;
    QString cookieEsperado_;
    QString delimitador_ = QStringLiteral("|");
    QMap<QString, QString> modos_;
    QMap<QString, QString> numeroAutomatico_;
    QString ambiente_ = QStringLiteral("Homologacao");
    std::vector<NFSe> nfses_;
    std::deque<std::pair<QString, int>> respostasEnviaNFSe_;
    QMap<QString, std::vector<Envio>> enviosNFSe_;
    QString enderecoExportaNFSe_;
    QString enderecoImprimeNFSe_;
    QMap<QString, QString> consultasNFe_;
    QMap<QString, QString> vencimentos_;
    std::map<QString, Cupom> cupons_;
    std::map<QString, RoteiroCupom> roteirosCupom_;
    std::function<CupomLido(const QString&)> leituraCupom_;
    QMap<QString, std::vector<Envio>> enviosCupom_;
    QString enderecoImpressaoCupom_;
    int proximoHandleCupom_ = 1;
    std::atomic<int> respostasCupomEmCurso_{0};
};

} // namespace kavro::test
