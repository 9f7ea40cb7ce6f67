#pragma once
// The fiscal-document service's NF-e batches on the face on 127.0.0.1: POST "/ManagerAPIWeb/nfe/envia"
// read by the simulator's TX2 intake ("NumLote=", "Formato=tx2", several NF-e, "ignorarmodo=true"),
// each key meeting the fate scripted for it (authorised by default) with its processed XML; the consult
// by batch number (thirteen fields, the recipient XML in its CDATA wrapper) and by key (twelve); the
// stored XML ".../nfe/xml"; ".../nfe/resolve" (a document still processing is resolved; an unknown or
// discarded one answers "EspdManNFeHandleNotFoundException"); ".../nfe/descarta"; the cancellation XML
// of a cancelled NF-e. The rest of the service is FakeEdocService's.
#include "FakeEdocService.h"

#include <QStringList>
#include <functional>
#include <map>
#include <optional>

namespace kavro::test {

class FakeEdocServiceNFe : public FakeEdocService {
public:
    // What the service reports of a key sent.
    struct Destino {
        enum class Tipo { Autorizada, Denegada, Rejeitada, Recebida, Enviada, Registrada, Cancelada };
        Tipo tipo = Tipo::Autorizada;
        QString motivo;                 // the line's motive (the state's usual one when empty)
        int consultasProcessando = 0;   // consults answered "Lote em processamento" first (-1: never ready)
        bool xmlNaLinha = true;         // the batch line carries the recipient XML
        bool semLinhaNoLote = false;    // the batch consult leaves it out (the consult by key answers it)
        std::optional<QString> respostaXml;  // ".../nfe/xml" answers this instead of the stored XML

        static Destino autorizada() { return {}; }
        static Destino com(Tipo t, const QString& motivo = {}) { Destino d; d.tipo = t; d.motivo = motivo; return d; }
    };
    // One NF-e the service holds.
    struct NFe {
        QString chave, numero, serie, lote;
        QString situacao, cstat, motivo;
        QString protocolo, dataAutorizacao;
        QString protocoloCancelamento, dataCancelamento;
        QString xml, xmlCancelamento;
        int consultasProcessando = 0;
        bool descartada = false;
        bool ignorarModo = false;
        Destino destino;
    };
    // A batch as received.
    struct Lote {
        QString texto;                  // the decoded `arquivo`
        QString numero;
        bool formatoTx2 = false;
        bool ignorarModo = false;
        QStringList chaves;             // in the batch's order
    };

    FakeEdocServiceNFe();

    void defineDestino(const QString& chave, const Destino& destino);
    // An NF-e the service already holds, authorised with a protocol and its XML (sent before the test).
    void registraAutorizada(const QString& chave, const QString& numero);
    std::optional<NFe> nfe(const QString& chave) const;
    std::vector<Lote> lotes() const;
    // The bodies received on ".../nfe/resolve" or ".../nfe/descarta" (their chaveNota).
    QStringList chavesRecebidas(const QString& caminho) const;
    // The next resolves answer these texts, in order, before any rule.
    void respondeResolve(const QString& texto);
    // A line the batch consult of any batch adds at its end.
    void acrescentaLinhaLote(const QString& linha);
    // Changes the NF-e the service holds under that key (false when it holds none).
    bool alteraNFe(const QString& chave, const std::function<void(NFe&)>& altera);
    // The consult line of a key (twelve fields; thirteen with the recipient XML for the batch consult).
    QString linhaNFe(const NFe& n, bool comXml) const;

private:
    RespostaHttp envia(const PedidoHttp& p);
    RespostaHttp consulta(const PedidoHttp& p);
    void avancaProcessamento(NFe& n);

    mutable std::mutex mutexNFe_;
    std::map<QString, Destino> destinos_;
    std::map<QString, NFe> nfes_;
    std::vector<Lote> lotes_;
    std::map<QString, QStringList> chavesRecebidas_;
    std::deque<QString> respostasResolve_;
    QStringList linhasExtras_;
    qint64 protocolo_ = 0;
};

} // namespace kavro::test
