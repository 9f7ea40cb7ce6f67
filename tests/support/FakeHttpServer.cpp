#include "FakeHttpServer.h"

#include <QUrl>
#include <QUrlQuery>
#include <httplib.h>
#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>

namespace kavro::test {

struct FakeHttpServer::Impl {
    httplib::Server servidor;
    std::thread linha;
    int porta = 0;
    mutable std::mutex mutex;
    std::map<std::pair<QByteArray, QString>, Rota> rotas;
    std::vector<PedidoHttp> pedidos;

    void atende(const httplib::Request& req, httplib::Response& res)
    {
        PedidoHttp p;
        p.metodo = QByteArray::fromStdString(req.method);
        p.caminho = QString::fromStdString(req.path);
        for (const auto& [k, v] : req.params)
            p.consulta.insert(QString::fromStdString(k), QString::fromStdString(v));
        for (const auto& [k, v] : req.headers)
            p.cabecalhos.append({QByteArray::fromStdString(k), QByteArray::fromStdString(v)});
        p.corpo = QByteArray::fromStdString(req.body);
        const QByteArray auth = p.cabecalho("Authorization");
        if (auth.startsWith("Basic ")) {
            const QByteArray par = QByteArray::fromBase64(auth.mid(6));
            const qsizetype dois = par.indexOf(':');
            p.usuario = QString::fromUtf8(par.left(dois));
            p.senha = QString::fromUtf8(par.mid(dois + 1));
        }
        Rota rota;
        {
            std::lock_guard lock(mutex);
            pedidos.push_back(p);
            const auto it = rotas.find({p.metodo, p.caminho});
            if (it != rotas.end())
                rota = it->second;
        }
        if (!rota) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        const RespostaHttp r = rota(p);
        res.status = r.status;
        res.set_content(r.corpo.toStdString(), r.tipo.toStdString());
    }
};

QByteArray PedidoHttp::cabecalho(const QByteArray& nome) const
{
    for (const auto& [k, v] : cabecalhos)
        if (k.compare(nome, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

QMap<QString, QString> PedidoHttp::formulario() const
{
    QMap<QString, QString> out;
    for (const QByteArray& par : corpo.split('&')) {
        if (par.isEmpty())
            continue;
        const qsizetype igual = par.indexOf('=');
        auto decodifica = [](QByteArray s) { return QUrl::fromPercentEncoding(s.replace('+', ' ')); };
        out.insert(decodifica(par.left(igual)), igual < 0 ? QString() : decodifica(par.mid(igual + 1)));
    }
    return out;
}

FakeHttpServer::FakeHttpServer() : d_(std::make_unique<Impl>())
{
    d_->servidor.set_read_timeout(5, 0);
    d_->servidor.set_write_timeout(5, 0);
    d_->servidor.set_keep_alive_max_count(1);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { d_->atende(req, res); };
    d_->servidor.Get(".*", handler);
    d_->servidor.Post(".*", handler);
    d_->porta = d_->servidor.bind_to_any_port("127.0.0.1");
    if (d_->porta <= 0)
        throw std::runtime_error("the fake server could not bind to 127.0.0.1");
    // The socket listens from here on; connections made before the thread accepts them wait.
    d_->linha = std::thread([this] { d_->servidor.listen_after_bind(); });
}

FakeHttpServer::~FakeHttpServer()
{
    d_->servidor.stop();
    if (d_->linha.joinable())
        d_->linha.join();
}

QString FakeHttpServer::url() const { return QStringLiteral("http://127.0.0.1:%1").arg(d_->porta); }
int FakeHttpServer::porta() const { return d_->porta; }

void FakeHttpServer::rota(const QByteArray& metodo, const QString& caminho, Rota rota)
{
    std::lock_guard lock(d_->mutex);
    d_->rotas[{metodo, caminho}] = std::move(rota);
}

std::vector<PedidoHttp> FakeHttpServer::pedidos() const
{
    std::lock_guard lock(d_->mutex);
    return d_->pedidos;
}

void FakeHttpServer::limpaPedidos()
{
    std::lock_guard lock(d_->mutex);
    d_->pedidos.clear();
}

QString FakeHttpServer::enderecoSemServidor()
{
    // A port the system just handed out and nobody listens on: the connection is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t n = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return QStringLiteral("http://127.0.0.1:%1").arg(ntohs(a.sin_port));
}

} // namespace kavro::test
