/*
 * Runs an httplib server on its own thread that answers with large, compressed or echoing bodies,
 * by fixed paths or by the scenario in force. The handlers run on the server's threads while the
 * test changes the scenario and reads the results, so the scenario, the page and the last echo sit
 * behind one mutex and the two counters are atomic. The constructor registers the routes, binds,
 * starts the thread and waits for it; the destructor stops the server and joins the thread before
 * the state goes away.
 */
#include "FakeRespostaGrande.h"
#include "ServidorLocal.h"

#include <QFile>
#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kavro::test {
namespace {

// A gzip stream inflating to `bytes` zero bytes (a whole number of megabytes), made in a moment: after a
// full flush a deflate block of a megabyte of zeros stands alone, so one such block is repeated, and
// the trailer's CRC and size are those of the whole.
std::string bombaGzip(qint64 bytes)
{
    constexpr qint64 kBloco = 1 << 20;
    z_stream z{};
    // 15 is the largest window and the added 16 asks zlib for a gzip header and trailer in place
    // of the zlib ones.
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::string zeros(size_t(kBloco), '\0');
    const auto comprime = [&z, &zeros](int flush, bool comDados) {
        std::string saida;
        char buffer[1 << 16];
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = comDados ? uInt(zeros.size()) : 0;
        // A full output buffer may mean that deflate holds more, so the loop goes on until a call
        // leaves room in it and the input is used up.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            saida.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0 || z.avail_in > 0);
        return saida;
    };
    std::string saida = comprime(Z_FULL_FLUSH, true);   // the gzip header and the first megabyte
    // The second megabyte is compressed apart from the first because the first output also carries
    // the gzip header, which must not be repeated.
    const std::string bloco = comprime(Z_FULL_FLUSH, true);
    // The count starts at one block, already in saida: for 3 MB the loop runs at 1 MB and 2 MB,
    // adds two copies and so makes three.
    for (qint64 feitos = kBloco; feitos < bytes; feitos += kBloco)
        saida += bloco;
    saida += comprime(Z_FINISH, false);
    deflateEnd(&z);
    // the trailer: CRC-32 and size (modulo 2^32) of all the zeros, little-endian
    const uLong crcBloco = crc32(0L, reinterpret_cast<const Bytef*>(zeros.data()), uInt(kBloco));
    // crc32_combine gets the CRC of two joined runs from their CRCs and the second one's length,
    // so the repeated zeros are never read again.
    uLong crc = crcBloco;
    for (qint64 feitos = kBloco; feitos < bytes; feitos += kBloco)
        crc = crc32_combine(crc, crcBloco, z_off_t(kBloco));
    const quint32 tamanho = quint32(quint64(bytes) & 0xFFFFFFFFu);
    // deflate wrote a trailer for the two megabytes it really saw; its last 8 bytes are
    // overwritten with the values of the whole. For 3 MB the size is 0x00300000, written as 00 00
    // 30 00.
    for (int i = 0; i < 4; ++i) {
        saida[saida.size() - 8 + size_t(i)] = char((crc >> (8 * i)) & 0xFF);
        saida[saida.size() - 4 + size_t(i)] = char((tamanho >> (8 * i)) & 0xFF);
    }
    return saida;
}

qint64 bytesPedidos(const httplib::Request& req)
{
    // No parameter means 0; std::stoll throws when the text doesn't start with a number.
    return req.has_param("bytes") ? std::stoll(req.get_param_value("bytes")) : 0;
}

} // namespace

struct FakeRespostaGrande::Impl {
    QString arquivoCertificado;   // before the server, which writes it
    std::unique_ptr<httplib::Server> servidor;
    std::thread linha;
    int porta = 0;
    bool tls = false;
    std::atomic<int> corposCompletos{0};
    std::atomic<int> ecos{0};
    // Guards cenario, bytes, the three page fields and ultimoEco. It is not recursive, so a method
    // holding it must not call eco, which locks it too.
    mutable std::mutex mutex;
    Cenario cenario = Cenario::Nenhum;
    qint64 bytes = 0;
    int statusPagina = 0;
    std::string pagina, tipoPagina;
    QByteArray ultimoEco;

    // text/plain, which the server compresses when the client accepts it; binary is sent as it is
    void fluxo(qint64 total, bool comTamanho, httplib::Response& res, bool binario = false)
    {
        const char* tipo = binario ? "application/octet-stream" : "text/plain";
        // httplib calls this after fluxo has returned, so total is captured by value and the block
        // is static. Each call sends at most 64 KB: a total of 100000 goes out as 65536 and then
        // 34464 bytes, and the second call counts the body as complete.
        const auto fornece = [this, total](size_t offset, httplib::DataSink& sink) {
            static const std::string bloco(64 * 1024, 'x');
            // Ends a chunked body, which has no length to stop at. A chunked body of 0 bytes ends
            // here on the first call and is not counted in corposCompletos.
            if (qint64(offset) >= total) {
                sink.done();
                return true;
            }
            const size_t n = size_t(std::min<qint64>(qint64(bloco.size()), total - qint64(offset)));
            if (qint64(offset + n) >= total)
                ++corposCompletos;   // counted before the client can have it all
            return sink.write(bloco.data(), n);
        };
        if (comTamanho)
            res.set_content_provider(size_t(total), tipo, [fornece](size_t offset, size_t, httplib::DataSink& sink) {
                return fornece(offset, sink);
            });
        else
            res.set_chunked_content_provider(tipo, [fornece](size_t offset, httplib::DataSink& sink) { return fornece(offset, sink); });
    }

    void eco(const httplib::Request& req, httplib::Response& res, qint64 tamanho, int status = 500, const std::string& inicio = {})
    {
        std::string pedido = req.method + " " + req.target + "\n";
        for (const auto& [nome, valor] : req.headers)
            pedido += nome + ": " + valor + "\n";
        pedido += "\n" + req.body;
        {
            // Held just for the store, so building a page of megabytes does not block the test's
            // calls.
            std::lock_guard lock(mutex);
            ultimoEco = QByteArray::fromStdString(pedido);
        }
        // Raised after ultimoEco is stored, so a test that sees the new count finds the text of
        // that request or a later one.
        ++ecos;
        std::string pagina = inicio + "<html><body><h1>Erro interno</h1><pre>" + pedido + "</pre><p>Cookie: " + req.get_header_value("Cookie")
                             + "</p><p>Authorization: " + req.get_header_value("Authorization") + "</p>";
        // Each filler line repeats the cookie and the whole request, so what the client sent turns
        // up all through the page and not just at its head. The page ends at or past tamanho, by
        // up to one line and the closing tags.
        while (qint64(pagina.size()) < tamanho)
            pagina += "<p>linha de diagnóstico " + req.get_header_value("Cookie") + " " + pedido + "</p>\n";
        pagina += "</body></html>";
        res.status = status;
        // with its length, so sent as it is: the server compresses only what it sends in chunks
        const auto corpo = std::make_shared<const std::string>(std::move(pagina));
        // The provider runs after eco has returned; its shared_ptr copy keeps the page alive until
        // the response is done with it.
        res.set_content_provider(corpo->size(), "text/html; charset=utf-8", [corpo](size_t offset, size_t tamanho, httplib::DataSink& sink) {
            return sink.write(corpo->data() + offset, std::min(tamanho, corpo->size() - offset));
        });
    }

    void cenarioAtual(const httplib::Request& req, httplib::Response& res, qint64 tamanhoEco)
    {
        Cenario c;
        qint64 n;
        {
            // Copies the scenario under the lock and releases it before the switch: eco takes the
            // same mutex and would deadlock, and a bomb may take a while to build.
            std::lock_guard lock(mutex);
            c = cenario;
            n = bytes;
            // Answered under the lock because the page's strings are copied from the shared state.
            // It raises ecos as well, though ultimoEco keeps its earlier value.
            if (c == Cenario::Pagina) {
                ++ecos;
                res.status = statusPagina;
                // Set directly, since set_content would also put a Content-Type on a page meant to
                // have none.
                res.body = pagina;
                if (!tipoPagina.empty())
                    res.set_header("Content-Type", tipoPagina);
                return;
            }
        }
        switch (c) {
        case Cenario::Nenhum:
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        case Cenario::Fluxo:
        case Cenario::FluxoComTamanho:
            fluxo(n, c == Cenario::FluxoComTamanho, res);
            return;
        case Cenario::Bomba:
            res.set_header("Content-Encoding", "gzip");
            res.set_content(bombaGzip(n), "text/plain");
            return;
        case Cenario::Eco:
            // For Eco the number is a status: responde(Eco, 503) answers 503, and 0 answers 500.
            eco(req, res, tamanhoEco, n > 0 ? int(n) : 500);
            return;
        case Cenario::EcoExcecao:
            eco(req, res, tamanhoEco, 200, "EXCEPTION|EspdManEcoException|");
            return;
        // Already answered above; the case is here so that the switch names each scenario.
        case Cenario::Pagina:
            return;
        }
    }
};

FakeRespostaGrande::FakeRespostaGrande(FakeHttpServer::Tls tls) : d_(std::make_unique<Impl>())
{
    d_->tls = tls == FakeHttpServer::Tls::Sim;
    d_->servidor = criaServidorLocal(d_->tls, d_->arquivoCertificado);
    auto& s = *d_->servidor;
    s.Get("/fluxo", [this](const httplib::Request& req, httplib::Response& res) {
        d_->fluxo(bytesPedidos(req), req.has_param("tamanho"), res, req.has_param("binario"));
    });
    s.Get("/bomba", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(bombaGzip(bytesPedidos(req)), "text/plain");
    });
    // Reads bytesEco at each request, so a test may change it after construction.
    const auto eco = [this](const httplib::Request& req, httplib::Response& res) { d_->eco(req, res, bytesEco); };
    s.Get("/eco", eco);
    s.Post("/eco", eco);
    const auto outro = [this](const httplib::Request& req, httplib::Response& res) { d_->cenarioAtual(req, res, bytesEco); };
    // httplib tries the handlers in the order they were registered, so these catch-all patterns
    // must come after the fixed paths or they would hide them.
    s.Get(".*", outro);
    s.Post(".*", outro);
    s.Put(".*", outro);
    s.Delete(".*", outro);
    s.Patch(".*", outro);
    // Bound before the thread starts, so the port is known to url() and the connections have a
    // socket to reach.
    d_->porta = s.bind_to_any_port("127.0.0.1");
    d_->linha = std::thread([this] { d_->servidor->listen_after_bind(); });
    // Waits for the accept loop to run, giving up after 5000 sleeps of a millisecond.
    for (int i = 0; i < 5000 && !d_->servidor->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeRespostaGrande::~FakeRespostaGrande()
{
    // stop() ends the loop so that join can return; destroying a thread still joinable would end
    // the program, and the handlers use d_ until then.
    d_->servidor->stop();
    if (d_->linha.joinable())
        d_->linha.join();
    if (!d_->arquivoCertificado.isEmpty())
        QFile::remove(d_->arquivoCertificado);
}

QString FakeRespostaGrande::url() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(d_->tls ? QStringLiteral("https") : QStringLiteral("http")).arg(d_->porta);
}

int FakeRespostaGrande::porta() const { return d_->porta; }
QString FakeRespostaGrande::arquivoCertificado() const { return d_->arquivoCertificado; }

void FakeRespostaGrande::responde(Cenario cenario, qint64 bytes)
{
    std::lock_guard lock(d_->mutex);
    d_->cenario = cenario;
    d_->bytes = bytes;
}

void FakeRespostaGrande::respondePagina(int status, const QByteArray& corpo, const QByteArray& tipo)
{
    std::lock_guard lock(d_->mutex);
    d_->cenario = Cenario::Pagina;
    d_->statusPagina = status;
    d_->pagina = corpo.toStdString();
    d_->tipoPagina = tipo.toStdString();
}

int FakeRespostaGrande::corposCompletos() const { return d_->corposCompletos; }
int FakeRespostaGrande::ecos() const { return d_->ecos; }

QByteArray FakeRespostaGrande::ultimoEco() const
{
    std::lock_guard lock(d_->mutex);
    return d_->ultimoEco;
}

} // namespace kavro::test
