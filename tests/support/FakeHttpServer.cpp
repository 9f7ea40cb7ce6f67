#include "FakeHttpServer.h"
#include "ServidorLocal.h"

#include <set>

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUrlQuery>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <arpa/inet.h>
#include <QCoreApplication>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <thread>

namespace kavro::test {

namespace {

// A self-signed certificate for 127.0.0.1 (an authority of its own) and its key.
struct CertificadoTeste {
    // Both handles are owned here and freed in the destructor, so an object of this type must not
    // be copied.
    EVP_PKEY* chave = nullptr;
    X509* certificado = nullptr;

    CertificadoTeste()
    {
        chave = EVP_EC_gen("P-256");
        certificado = X509_new();
        if (!chave || !certificado)
            throw std::runtime_error("the fake server could not make its certificate");
        ASN1_INTEGER_set(X509_get_serialNumber(certificado), 1);
        // Valid from one hour ago until one day ahead, in seconds relative to now.
        X509_gmtime_adj(X509_getm_notBefore(certificado), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificado), 86400);
        X509_set_pubkey(certificado, chave);
        X509_NAME* nome = X509_get_subject_name(certificado);
        X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer equals subject, which makes the certificate self-signed. The call copies the
        // name, so the CN must already be in it.
        X509_set_issuer_name(certificado, nome);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, certificado, certificado, nullptr, nullptr, 0);
        // Clients match an IP address in the URL against the subject alternative name; CA:TRUE
        // lets the same certificate act as the authority that verifies it.
        for (const auto& [nid, valor] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
            X509_add_ext(certificado, ext, -1);
            // X509_add_ext stored its own copy, so this one is still ours to free.
            X509_EXTENSION_free(ext);
        }
        // Signing comes last because the signature covers every field set above; a later change
        // would invalidate it.
        X509_sign(certificado, chave, EVP_sha256());
    }
    ~CertificadoTeste()
    {
        X509_free(certificado);
        EVP_PKEY_free(chave);
    }
    // Writes only the public certificate; the private key never leaves the process.
    void grava(const QString& arquivo) const
    {
        BIO* bio = BIO_new_file(QFile::encodeName(arquivo).constData(), "w");
        PEM_write_bio_X509(bio, certificado);
        BIO_free(bio);
    }
};

} // namespace

// Without TLS arquivoCertificado is left untouched, and the destructor of FakeHttpServer relies on
// it being empty to know there is no file to remove.
std::unique_ptr<httplib::Server> criaServidorLocal(bool tls, QString& arquivoCertificado)
{
    if (!tls)
        return std::make_unique<httplib::Server>();
    // Process id plus counter keeps names distinct between parallel test processes and between
    // servers of one process: the second TLS server of process 4120 gets kavro-fake-ca-4120-2.pem.
    static std::atomic<int> contador{0};
    arquivoCertificado =
        QDir::tempPath() + QStringLiteral("/kavro-fake-ca-%1-%2.pem").arg(QCoreApplication::applicationPid()).arg(++contador);
    const CertificadoTeste c;
    c.grava(arquivoCertificado);
    // The server's TLS context takes its own references to certificate and key, so c may release
    // its own on return.
    return std::make_unique<httplib::SSLServer>(c.certificado, c.chave);
}

struct FakeHttpServer::Impl {
    QString arquivoCertificado;      // before the server, which writes it
    bool tls = false;
    std::unique_ptr<httplib::Server> servidorProprio;
    // Initialised after servidorProprio, which in turn reads tls; the declaration order of these
    // members must stay as it is.
    httplib::Server& servidor;

    explicit Impl(FakeHttpServer::Tls modo)
        : tls(modo == FakeHttpServer::Tls::Sim), servidorProprio(criaServidorLocal(tls, arquivoCertificado)), servidor(*servidorProprio)
    {
    }
    std::thread linha;
    int porta = 0;
    mutable std::mutex mutex;
    // Keyed by exact method and path; the query string takes no part in the match.
    std::map<std::pair<QByteArray, QString>, Rota> rotas;
    std::vector<PedidoHttp> pedidos;
    // A multiset, so marking the same path twice drops two replies.
    std::multiset<QString> derrubar;

    void atende(const httplib::Request& req, httplib::Response& res)
    {
        PedidoHttp p;
        p.metodo = QByteArray::fromStdString(req.method);
        p.caminho = QString::fromStdString(req.path);
        p.alvo = QString::fromStdString(req.target);
        // For a url-encoded POST the constructor's handler has added the form fields to params, so
        // they show up here next to those of the query.
        for (const auto& [k, v] : req.params)
            p.consulta.insert(QString::fromStdString(k), QString::fromStdString(v));
        for (const auto& [k, v] : req.headers)
            p.cabecalhos.append({QByteArray::fromStdString(k), QByteArray::fromStdString(v)});
        p.corpo = QByteArray::fromStdString(req.body);
        const QByteArray auth = p.cabecalho("Authorization");
        if (auth.startsWith("Basic ")) {
            // Splits at the first colon only, so a password may contain more: "ana:a:b" gives user
            // "ana" and password "a:b".
            const QByteArray par = QByteArray::fromBase64(auth.mid(6));
            const qsizetype dois = par.indexOf(':');
            p.usuario = QString::fromUtf8(par.left(dois));
            p.senha = QString::fromUtf8(par.mid(dois + 1));
        }
        Rota rota;
        {
            // The handler is copied out and the lock released before it runs, so it may itself
            // call rota() or pedidos(); the mutex is not recursive and would deadlock otherwise.
            // The request is logged before the lookup, so unmatched ones are recorded too.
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
        bool derruba = false;
        {
            // Checked after the handler ran, so its side effects happen even when the reply is
            // lost. A request answered 404 above does not use up the mark. Erasing by iterator
            // removes one entry, not all equal ones.
            std::lock_guard lock(mutex);
            if (const auto it = derrubar.find(p.caminho); it != derrubar.end()) {
                derrubar.erase(it);
                derruba = true;
            }
        }
        if (derruba) {
            // the length announced, then no body: the client sees the connection close mid-reply
            res.status = r.status;
            // The extra 64 bytes keep the announced length above zero even for an empty body, so
            // something is always missing.
            res.set_content_provider(r.corpo.size() + 64, r.tipo.toStdString(), [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        res.status = r.status;
        for (const auto& [k, v] : r.cabecalhos)
            res.set_header(k.toStdString(), v.toStdString());
        if (r.corpo.isEmpty()) {
            res.set_content(std::string(), r.tipo.toStdString());
            return;
        }
        // The body goes as it is, with its length. Given as a whole, the library would compress every
        // text reply the client accepts compressed, with brotli at its highest quality: about a
        // millisecond of the server's work for a reply of a few bytes, which the client then waits for.
        auto corpo = std::make_shared<const QByteArray>(r.corpo);
        // The library calls this after atende has returned and r is gone; the captured shared
        // pointer keeps the bytes alive until sending ends.
        res.set_content_provider(size_t(corpo->size()), r.tipo.toStdString(), [corpo](size_t inicio, size_t tamanho, httplib::DataSink& saida) {
            return saida.write(corpo->constData() + inicio, tamanho);
        });
    }
};

// Header names compare without regard to case and the first match wins; an absent header and an
// empty one both give an empty array.
QByteArray PedidoHttp::cabecalho(const QByteArray& nome) const
{
    for (const auto& [k, v] : cabecalhos)
        if (k.compare(nome, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

// Decodes the body whatever its Content-Type. Plus signs become spaces before percent-decoding, so
// "a+b%2Bc" yields "a b+c"; a repeated name keeps its last value.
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

FakeHttpServer::FakeHttpServer(Tls tls) : d_(std::make_unique<Impl>(tls))
{
    d_->servidor.set_read_timeout(5, 0);
    d_->servidor.set_write_timeout(5, 0);
    // One request per connection: clients reconnect for each call.
    d_->servidor.set_keep_alive_max_count(1);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { d_->atende(req, res); };
    d_->servidor.Get(".*", handler);
    // POST bodies are read here, so a form of any size arrives (the library alone refuses url-encoded
    // forms above 8 KB, which no real service does); its fields are parsed as the library would.
    d_->servidor.Post(".*", [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& leitor) {
        // The incoming request is const, so the body is gathered into a copy.
        httplib::Request completo = req;
        completo.body.clear();
        leitor([&completo](const char* dados, size_t tamanho) {
            completo.body.append(dados, tamanho);
            return true;
        });
        // Compared exactly: with a charset suffix the fields are not added to params, but
        // formulario() can still read them from the body.
        if (req.get_header_value("Content-Type") == "application/x-www-form-urlencoded") {
            for (const auto& [k, v] : QUrlQuery(QString::fromUtf8(QByteArray::fromStdString(completo.body)).replace(QLatin1Char('+'), QLatin1Char(' ')))
                                          .queryItems(QUrl::FullyDecoded))
                completo.params.emplace(k.toStdString(), v.toStdString());
        }
        d_->atende(completo, res);
    });
    d_->servidor.Put(".*", handler);
    d_->servidor.Delete(".*", handler);
    d_->servidor.Patch(".*", handler);
    // Binding before the thread starts means the port is known, and url() usable, as soon as the
    // constructor returns.
    d_->porta = d_->servidor.bind_to_any_port("127.0.0.1");
    if (d_->porta <= 0)
        throw std::runtime_error("the fake server could not bind to 127.0.0.1");
    // The socket listens from here on; connections made before the thread accepts them wait.
    d_->linha = std::thread([this] { d_->servidor.listen_after_bind(); });
    // until the loop runs, stop() would find nothing to stop and the destructor would wait forever
    for (int i = 0; i < 5000 && !d_->servidor.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeHttpServer::~FakeHttpServer()
{
    // The thread must be joined before d_ is destroyed, because the request handlers work on it.
    d_->servidor.stop();
    if (d_->linha.joinable())
        d_->linha.join();
    if (!d_->arquivoCertificado.isEmpty())
        QFile::remove(d_->arquivoCertificado);
}

QString FakeHttpServer::url() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(d_->tls ? QStringLiteral("https") : QStringLiteral("http")).arg(d_->porta);
}

QString FakeHttpServer::arquivoCertificado() const { return d_->arquivoCertificado; }
int FakeHttpServer::porta() const { return d_->porta; }

// Replaces an earlier handler for the same method and path, also while the server is running; a
// request already dispatched finishes with its own copy.
void FakeHttpServer::rota(const QByteArray& metodo, const QString& caminho, Rota rota)
{
    std::lock_guard lock(d_->mutex);
    d_->rotas[{metodo, caminho}] = std::move(rota);
}

// Returns a copy, or an empty function when nothing is registered, so a test can wrap the current
// handler and register the result.
FakeHttpServer::Rota FakeHttpServer::rotaRegistrada(const QByteArray& metodo, const QString& caminho) const
{
    std::lock_guard lock(d_->mutex);
    const auto it = d_->rotas.find({metodo, caminho});
    return it == d_->rotas.end() ? Rota() : it->second;
}

// Each call affects one reply for that path, whatever the method.
void FakeHttpServer::derrubaProximaResposta(const QString& caminho)
{
    std::lock_guard lock(d_->mutex);
    d_->derrubar.insert(caminho);
}

// Returns a snapshot taken under the lock; requests arriving later do not change it.
std::vector<PedidoHttp> FakeHttpServer::pedidos() const
{
    std::lock_guard lock(d_->mutex);
    return d_->pedidos;
}

// Clears only the log; handlers and pending drops stay.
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
    // Port 0 asks the system to choose; getsockname below reads back the choice, in network byte
    // order.
    a.sin_port = 0;
    socklen_t n = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return QStringLiteral("http://127.0.0.1:%1").arg(ntohs(a.sin_port));
}

} // namespace kavro::test
