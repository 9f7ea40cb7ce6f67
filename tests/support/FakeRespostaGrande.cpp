#include "FakeRespostaGrande.h"

#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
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
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::string zeros(size_t(kBloco), '\0');
    const auto comprime = [&z, &zeros](int flush, bool comDados) {
        std::string saida;
        char buffer[1 << 16];
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = comDados ? uInt(zeros.size()) : 0;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            saida.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0 || z.avail_in > 0);
        return saida;
    };
    std::string saida = comprime(Z_FULL_FLUSH, true);   // the gzip header and the first megabyte
    const std::string bloco = comprime(Z_FULL_FLUSH, true);
    for (qint64 feitos = kBloco; feitos < bytes; feitos += kBloco)
        saida += bloco;
    saida += comprime(Z_FINISH, false);
    deflateEnd(&z);
    // the trailer: CRC-32 and size (modulo 2^32) of all the zeros, little-endian
    const uLong crcBloco = crc32(0L, reinterpret_cast<const Bytef*>(zeros.data()), uInt(kBloco));
    uLong crc = crcBloco;
    for (qint64 feitos = kBloco; feitos < bytes; feitos += kBloco)
        crc = crc32_combine(crc, crcBloco, z_off_t(kBloco));
    const quint32 tamanho = quint32(quint64(bytes) & 0xFFFFFFFFu);
    for (int i = 0; i < 4; ++i) {
        saida[saida.size() - 8 + size_t(i)] = char((crc >> (8 * i)) & 0xFF);
        saida[saida.size() - 4 + size_t(i)] = char((tamanho >> (8 * i)) & 0xFF);
    }
    return saida;
}

qint64 bytesPedidos(const httplib::Request& req)
{
    return req.has_param("bytes") ? std::stoll(req.get_param_value("bytes")) : 0;
}

} // namespace

struct FakeRespostaGrande::Impl {
    httplib::Server servidor;
    std::thread linha;
    int porta = 0;
};

FakeRespostaGrande::FakeRespostaGrande() : d_(std::make_unique<Impl>())
{
    auto& s = d_->servidor;
    s.Get("/fluxo", [](const httplib::Request& req, httplib::Response& res) {
        const qint64 total = bytesPedidos(req);
        const auto fornece = [total](size_t offset, httplib::DataSink& sink) {
            static const std::string bloco(64 * 1024, 'x');
            if (qint64(offset) >= total) {
                sink.done();
                return true;
            }
            const size_t n = size_t(std::min<qint64>(qint64(bloco.size()), total - qint64(offset)));
            return sink.write(bloco.data(), n);
        };
        if (req.has_param("tamanho"))
            res.set_content_provider(size_t(total), "text/plain", [fornece](size_t offset, size_t, httplib::DataSink& sink) {
                return fornece(offset, sink);
            });
        else
            res.set_chunked_content_provider("text/plain", [fornece](size_t offset, httplib::DataSink& sink) { return fornece(offset, sink); });
    });
    s.Get("/bomba", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(bombaGzip(bytesPedidos(req)), "text/plain");
    });
    const auto eco = [this](const httplib::Request& req, httplib::Response& res) {
        std::string pagina = "<html><body><h1>Erro interno</h1><p>Cookie: " + req.get_header_value("Cookie")
                             + "</p><p>Authorization: " + req.get_header_value("Authorization") + "</p>";
        while (qint64(pagina.size()) < bytesEco)
            pagina += "<p>linha de diagnóstico " + req.get_header_value("Cookie") + "</p>\n";
        res.status = 500;
        res.set_content(pagina + "</body></html>", "text/html; charset=utf-8");
    };
    s.Get("/eco", eco);
    s.Post("/eco", eco);
    d_->porta = s.bind_to_any_port("127.0.0.1");
    d_->linha = std::thread([this] { d_->servidor.listen_after_bind(); });
    for (int i = 0; i < 5000 && !d_->servidor.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeRespostaGrande::~FakeRespostaGrande()
{
    d_->servidor.stop();
    if (d_->linha.joinable())
        d_->linha.join();
}

QString FakeRespostaGrande::url() const { return QStringLiteral("http://127.0.0.1:%1").arg(d_->porta); }

} // namespace kavro::test
