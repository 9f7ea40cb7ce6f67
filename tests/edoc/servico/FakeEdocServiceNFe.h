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
#include <deque>
#include <functional>
#include <map>
#include <mutex>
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

protected:
    // What the roads of one kind of document answer, in its words.
    struct TextosDocumento {
        QString excecaoNaoEncontrado;       // the exception for a key the service does not hold
        QString naoEncontrado;              // and its text
        QString descartado, resolvido;      // the OK line's text of ".../descarta" and ".../resolve"
        bool descartaSoConhecido = false;   // the discard of a key it does not hold answers the exception
    };

    // ".../resolve" and ".../descarta" under `base` ("/ManagerAPIWeb/nfe/") over the documents kept by
    // key under `mutex`: each chaveNota received is kept in `chaves` by road; a resolve answers the next
    // of `respostas` first, else resolves a document still processing (the exception when the key is
    // unknown or discarded); a discard marks the document discarded.
    template <class Documento>
    void rotasResolveDescarta(const QString& base, std::mutex& mutex, std::map<QString, Documento>& documentos,
                              std::map<QString, QStringList>& chaves, std::deque<QString>& respostas, const TextosDocumento& textos)
    {
        for (const char* nome : {"resolve", "descarta"}) {
            const QString caminho = base + QLatin1String(nome);
            rota("POST", caminho, [this, caminho, &mutex, &documentos, &chaves, &respostas, textos](const PedidoHttp& p) {
                if (auto recusa = recusaCookie(p))
                    return *recusa;
                std::lock_guard lock(mutex);
                const QString chave = p.formulario().value(QStringLiteral("chaveNota"));
                chaves[caminho] << chave;
                RespostaHttp r;
                const auto it = documentos.find(chave);
                const bool conhecido = it != documentos.end();
                if (caminho.endsWith(QLatin1String("/descarta"))) {
                    if (conhecido)
                        it->second.descartada = true;
                    r.corpo = (!conhecido && textos.descartaSoConhecido ? excecao(textos.excecaoNaoEncontrado, textos.naoEncontrado)
                                                                         : linha({QStringLiteral("OK"), textos.descartado}))
                                  .toUtf8();
                    return r;
                }
                if (!respostas.empty()) {
                    r.corpo = respostas.front().toUtf8();
                    respostas.pop_front();
                } else if (!conhecido || it->second.descartada) {
                    r.corpo = excecao(textos.excecaoNaoEncontrado, textos.naoEncontrado).toUtf8();
                } else {
                    it->second.consultasProcessando = 0;
                    r.corpo = linha({QStringLiteral("OK"), textos.resolvido}).toUtf8();
                }
                return r;
            });
        }
    }

    // GET `caminho` (".../nfe/xml"): the stored XML of the key in the first of `nomesChave` the query
    // carries, or the answer scripted for it; the exception when the key is unknown or discarded (or,
    // with `vazioNaoEncontrado`, has no XML).
    template <class Documento>
    void rotaXml(const QString& caminho, std::mutex& mutex, const std::map<QString, Documento>& documentos, const QStringList& nomesChave,
                 bool vazioNaoEncontrado, const TextosDocumento& textos)
    {
        rota("GET", caminho, [this, &mutex, &documentos, nomesChave, vazioNaoEncontrado, textos](const PedidoHttp& p) {
            if (auto recusa = recusaCookie(p))
                return *recusa;
            std::lock_guard lock(mutex);
            RespostaHttp r;
            QString chave;
            for (const QString& nome : nomesChave)
                if (p.consulta.contains(nome)) {
                    chave = p.consulta.value(nome);
                    break;
                }
            const auto it = documentos.find(chave);
            if (it == documentos.end() || it->second.descartada || (vazioNaoEncontrado && it->second.xml.isEmpty()))
                r.corpo = excecao(textos.excecaoNaoEncontrado, textos.naoEncontrado).toUtf8();
            else if (it->second.destino.respostaXml)
                r.corpo = it->second.destino.respostaXml->toUtf8();
            else
                r.corpo = it->second.xml.toUtf8();
            return r;
        });
    }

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
