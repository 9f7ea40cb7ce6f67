#pragma once
// The fiscal-document service's CT-e road on the face on 127.0.0.1: POST "/ManagerAPIWeb/cte/envia" read
// by the simulator's TX2 intake (the batch header "incluirenviCTe" / "idLote=" / "versao=" /
// "salvarenviCTe", or one CT-e alone after "Formato=tx2"), each key meeting the fate scripted for it
// (authorised by default) with its processed XML; the consult by batch number (thirteen fields, the
// authorised XML in its CDATA wrapper), by key (eleven) and of the cancellation event; both
// ".../cte/xml" forms; ".../cte/resolve" (a CT-e still processing is resolved; an unknown or discarded
// one answers "EspdManCTeHandleNotFoundException"); ".../cte/descarta"; ".../cte/cancela" answering
// protocol, code and message; ".../cte/status" with the service's status text; the e-mail and the two
// print forms. The NF-e road and the rest of the service are the base classes'.
#include "FakeEdocServiceNFe.h"

#include <QStringList>
#include <map>
#include <optional>

namespace kavro::test {

class FakeEdocServiceCTe : public FakeEdocServiceNFe {
public:
    struct DestinoCTe {
        enum class Tipo { Autorizada, Denegada, Rejeitada };
        Tipo tipo = Tipo::Autorizada;
        int consultasProcessando = 0;        // consults answered "em processamento" first (-1: never ready)
        bool xmlNaLinha = true;              // the batch line carries the authorised XML
        std::optional<QString> respostaXml;  // ".../cte/xml" answers this instead of the stored XML
        std::optional<QString> dataAutorizacao;   // the lines' authorisation date instead of the face's
    };
    struct CTe {
        QString chave, numero, serie, lote;
        QString situacao, cstat, motivo;
        QString protocolo, dataAutorizacao;
        QString protocoloCancelamento, dataCancelamento;
        QString xml, xmlCancelamento, email;
        int consultasProcessando = 0;
        bool descartada = false;
        DestinoCTe destino;
    };
    struct LoteCTe {
        QString texto;          // the decoded `arquivo`
        QString numero;         // idLote
        QString versao;
        bool cabecalho = false;
        QStringList chaves;
        QStringList emails;     // each CT-e's "emaildestinatario=" value
    };
    struct CancelamentoRecebido {
        QMap<QString, QString> campos;   // ChaveNota, Justificativa, fuso, CNPJ, Grupo as decoded
    };

    FakeEdocServiceCTe();

    void defineDestinoCTe(const QString& chave, const DestinoCTe& destino);
    std::optional<CTe> cte(const QString& chave) const;
    std::vector<LoteCTe> lotesCTe() const;
    // The chaveNota received on ".../cte/resolve" or ".../cte/descarta".
    QStringList chavesCTe(const QString& caminho) const;
    // A line the batch consult of any batch adds at its end.
    void acrescentaLinhaLoteCTe(const QString& linha);
    // The next resolves answer these texts, in order, before any rule.
    void respondeResolveCTe(const QString& texto);
    // The next cancellations answer this code ("135" by default) and message; another code cancels nothing.
    void respondeCancelaCTe(const QString& codigo, const QString& mensagem);
    std::vector<CancelamentoRecebido> cancelamentosCTe() const;
    // POST ".../cte/email" (the encoded block decoded into its fields) as received; GET ".../cte/imprime"
    // answers `enderecoDacte` for "url=1" and "OK" for the service's print ("Url=2").
    std::vector<QMap<QString, QString>> emailsCTe() const;
    void respondeImprimeCTe(const QString& enderecoDacte);
    // GET ".../cte/status" answers this text from now on (the service's status text by default).
    void respondeStatusCTe(const QString& texto);
    // The consult line of a key (eleven fields; thirteen with the XML for the batch consult).
    QString linhaCTe(const CTe& c, bool lote) const;

private:
    RespostaHttp enviaCTe(const PedidoHttp& p);
    RespostaHttp consultaCTe(const PedidoHttp& p);
    RespostaHttp cancelaCTe(const PedidoHttp& p);

    mutable std::mutex mutexCTe_;
    std::map<QString, DestinoCTe> destinosCTe_;
    std::map<QString, CTe> ctes_;
    std::vector<LoteCTe> lotesCTe_;
    std::map<QString, QStringList> chavesCTe_;
    std::deque<QString> respostasResolveCTe_;
    QStringList linhasExtrasCTe_;
    QString codigoCancela_ = QStringLiteral("135");
    QString mensagemCancela_ = QStringLiteral("Evento registrado e vinculado a CT-e");
    std::vector<CancelamentoRecebido> cancelamentos_;
    std::optional<QString> statusCTe_;
    std::vector<QMap<QString, QString>> emailsCTe_;
    QString enderecoDacte_;
    qint64 protocoloCTe_ = 0;
};

} // namespace kavro::test
