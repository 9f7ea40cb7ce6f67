#pragma once
// Fake of the fiscal-document service ("Manager eDoc") on 127.0.0.1: the synchronisation request
// POST "/ManagerAPIWeb/nfe/envia" answers the scripted texts in order (a status code followed by the
// delimiter, the authentication exception, anything the test writes), the document download
// GET "/ManagerAPIWeb/nfe/xml" answers the text scripted for its key, and the three voidings POST
// "/ManagerAPIWeb/cte/inutiliza", ".../nfe/inutiliza" and ".../nfse/inutiliza" answer the texts scripted
// for their path, in order; every request is recorded with the cookie and form it carried.
#include "FakeHttpServer.h"

#include <deque>
#include <mutex>

namespace kavro::test {

class FakeEdocService : public FakeHttpServer {
public:
    struct Envio {
        QString cookie;
        QMap<QString, QString> formulario;
        PedidoHttp pedido;
    };

    FakeEdocService();

    // Replies of the service as it writes them.
    static QString resposta(const QString& codigo, const QString& texto, const QString& delimitador = QStringLiteral("|"));
    static QString respostaFalhaAutenticacao(const QString& texto);

    // The next POSTs to "/ManagerAPIWeb/nfe/envia" answer these texts, in order; then an empty text.
    void respondeEnvia(const QString& texto, int status = 200);
    // GET "/ManagerAPIWeb/nfe/xml?ChaveNota=<chave>" answers this text.
    void respondeXml(const QString& chave, const QString& texto);

    std::vector<Envio> envios() const;

    // The next POSTs to path ("/ManagerAPIWeb/cte/inutiliza", ...) answer these texts, in order; then an
    // empty text.
    void respondeInutiliza(const QString& caminho, const QString& texto, int status = 200);
    // The voidings received on that path.
    std::vector<Envio> inutilizacoes(const QString& caminho) const;

private:
    mutable std::mutex mutex_;
    std::deque<std::pair<QString, int>> respostasEnvia_;
    QMap<QString, QString> xmls_;
    std::vector<Envio> envios_;
    QMap<QString, std::deque<std::pair<QString, int>>> respostasInutiliza_;
    QMap<QString, std::vector<Envio>> inutilizacoes_;
};

} // namespace kavro::test
