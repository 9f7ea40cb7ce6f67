#pragma once
// The fiscal-document service's MDF-e roads on the face on 127.0.0.1: POST "/ManagerAPIWeb/mdfe/envia"
// read by the simulator's TX2 intake (one lot, several manifests), each key meeting the fate scripted for
// it (authorised by default, or denied, rejected, still processing, cancelled or closed after its
// authorisation; registered in contingency while the face's MDF-e mode is "CONTINGENCIA"),
// the reply one line per manifest ("<lot>|<key>|..." or, registered, "<key>|999|... CONTINGÊNCIA");
// ".../mdfe/consulta" answering the fields its "Campos" asks in that order (nlote, cstat, the XML and
// the cancellation XML in its CDATA wrapper); resolve (a manifest the service does not know answers
// "EspdManCTeHandleNotFoundException"), descarta, cancela (135 with a protocol), encerra, email, status,
// and imprime (the address of a one-page PDF the face serves, or one scripted). Every request is recorded.
#include "FakeEdocService.h"

#include <QStringList>
#include <deque>
#include <map>
#include <optional>

namespace kavro::test {

class FakeEdocServiceMDFe : public FakeEdocService {
public:
    struct MDFe {
        enum class Destino { Autorizada, Denegada, Rejeitada, Processando, Cancelada, Encerrada };
        QString chave, numero, serie, lote;
        QString situacao, cstat, motivo;
        QString protocolo, dataAutorizacao;
        QString protocoloCancelamento, dataCancelamento, xmlCancelamento;
        QString protocoloEncerramento, dataEncerramento;
        QString xml;
        bool descartada = false;
        Destino destino = Destino::Autorizada;
    };
    struct Pedido {
        QString caminho;
        QMap<QString, QString> campos;   // the body read as a form (the e-mail block decoded first)
        QString corpo;                   // the body as text
    };

    FakeEdocServiceMDFe();

    // The fate of a key sent from now on.
    void defineDestinoMDFe(const QString& chave, MDFe::Destino destino);
    // A manifest the service already holds in the state given ("AUTORIZADA", "ENCERRADA", ...).
    void registraMDFe(const QString& chave, const QString& numero, const QString& situacao);
    std::optional<MDFe> mdfe(const QString& chave) const;
    // The lots received (the decoded `arquivo`), in order.
    QStringList lotesMDFe() const;
    // The POSTs received on a path (".../mdfe/resolve", ".../descarta", ".../cancela", ".../encerra", ".../email").
    std::vector<Pedido> pedidosMDFe(const QString& caminho) const;
    // The next POSTs to that path (of that key, when given) answer these texts, in order, before any
    // rule (nothing changes).
    void respondeMDFe(const QString& caminho, const QString& texto, const QString& chave = {});
    // The next ".../mdfe/consulta" of the key whose "Campos" starts with `campos` answers this text.
    void respondeConsultaMDFe(const QString& chave, const QString& campos, const QString& texto);
    // GET ".../mdfe/imprime?...&Url=1" answers this address (default: the face's own PDF).
    void respondeImpressaoMDFe(const QString& endereco);

private:
    RespostaHttp envia(const PedidoHttp& p);
    RespostaHttp consulta(const PedidoHttp& p);
    RespostaHttp evento(const QString& caminho, const PedidoHttp& p);
    QString campoMDFe(const MDFe& m, const QString& nome) const;
    QString novoProtocolo();
    void cancela(MDFe& m);
    void encerra(MDFe& m);

    mutable std::mutex mutexMDFe_;
    std::map<QString, MDFe::Destino> destinos_;
    std::map<QString, MDFe> mdfes_;
    QStringList lotes_;
    std::map<QString, std::vector<Pedido>> pedidos_;
    std::map<QString, std::deque<std::pair<QString, QString>>> respostas_;   // by path: (key or empty, text)
    struct ConsultaRoteiro {
        QString chave, campos, texto;
    };
    std::vector<ConsultaRoteiro> consultasRoteiro_;
    QString enderecoImpressao_;
    qint64 protocolo_ = 0;
};

} // namespace kavro::test
