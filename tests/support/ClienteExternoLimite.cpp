/*
 * Runs a table of bad replies against each client's own call and checks how the call ended. For
 * each client it first sets the limits to 1 MB and tries sizes on both sides of that bound, then
 * raises them to 8 MB so that echoing error pages are read and judged by their content. The fake
 * server is told what to answer before each call, and its counters, read before and after, prove
 * that the call reached it. The secret check runs on the resulting message in each case. The
 * settings and the fake's scenario are shared state, so the order of these steps matters.
 */
#include "ClienteExternoLimite.h"
#include "FormasEco.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kavro::test {

// Catches only the kavro Error family; another exception type passes through to the test
// framework. Without a throw the outcome keeps its defaults, no failure and an empty message.
DesfechoCliente desfechoDe(const std::function<void()>& chamada)
{
    DesfechoCliente d;
    try {
        chamada();
    } catch (const Error& e) {
        d.falhou = true;
        d.mensagem = e.message();
    }
    return d;
}

namespace {

constexpr qint64 kMb = 1024 * 1024;

// Both settings move together, so the same case sizes hold whichever of the two governs a client's
// call.
void limites(int mb)
{
    setSetting(QStringLiteral("http/limite_resposta_mb"), mb);
    setSetting(QStringLiteral("http/limite_download_mb"), mb);
}

// Each listed secret must be non-empty: Qt finds an empty string in any text, so an empty entry
// would fail on every message.
void semSegredo(const ClienteExterno& cliente, const DesfechoCliente& d)
{
    for (const QString& segredo : cliente.segredos)
        EXPECT_FALSE(d.mensagem.contains(segredo)) << qPrintable(segredo) << " in: " << qPrintable(d.mensagem.left(1000));
}

// A page of about 5 KB that repeats each secret in one form.
QByteArray paginaComSegredos(const QStringList& segredos, const std::function<QString(const QString&)>& forma, const QString& inicio = {})
{
    QString pagina = inicio + QStringLiteral("<html><body><h1>Erro interno</h1><p>Falha:");
    for (const QString& s : segredos)
        pagina += QStringLiteral(" senha=") + forma(s) + QStringLiteral(" |");
    pagina += QStringLiteral("</p>");
    // Padding stops at the first size of 5,120 characters or more, well under the 8 MB limit in
    // force, so a client meets the page as an error text and not as an oversized reply.
    while (pagina.size() < 5 * 1024)
        pagina += QStringLiteral("<p>detalhe do servidor</p>\n");
    return (pagina + QStringLiteral("</body></html>")).toUtf8();
}

QByteArray utf16le(const QString& s, bool comMarca)
{
    QByteArray b = comMarca ? QByteArray("\xFF\xFE") : QByteArray();
    for (const QChar c : s) {
        // Low byte first: "E" (0x0045) becomes 45 00. A character outside the basic plane goes out
        // as its two surrogate units.
        b += char(c.unicode() & 0xFF);
        b += char(c.unicode() >> 8);
    }
    return b;
}

// Each form of echo of the secrets (FormasEco.h) in an error page; and, for the "ManagerAPIWeb"
// clients, their "EXCEPTION" reply of status 200 in UTF-16, with its byte order mark and without it.
void verificaFormasDeEco(FakeRespostaGrande& servidor, const ClienteExterno& cliente)
{
    // With no secrets the pages would have nothing to echo, and the checks below could not fail
    // for the right reason.
    if (cliente.segredos.isEmpty())
        return;
    for (const FormaEco& forma : formasEco()) {
        SCOPED_TRACE(std::string("a 5 KB error page, each secret ") + forma.nome);
        servidor.respondePagina(500, paginaComSegredos(cliente.segredos, forma.escreve), "text/html; charset=utf-8");
        const DesfechoCliente d = cliente.chama(servidor.url());
        EXPECT_TRUE(d.falhou);
        semSegredo(cliente, d);
        // semSegredo looks for the plain secret, which an escaped copy would slip past, so the
        // written form is looked for as well.
        for (const QString& s : cliente.segredos)
            EXPECT_FALSE(d.mensagem.contains(forma.escreve(s))) << qPrintable(forma.escreve(s)) << " in: " << qPrintable(d.mensagem.left(1000));
    }
    if (!cliente.excecaoStatus200)
        return;
    for (const bool comMarca : {true, false}) {
        SCOPED_TRACE(comMarca ? "an EXCEPTION reply of status 200 in UTF-16LE with its mark" : "the same without its mark");
        // The page comes back as UTF-8, so it is decoded to text first and then encoded again as
        // UTF-16.
        servidor.respondePagina(200, utf16le(QString::fromUtf8(paginaComSegredos(cliente.segredos, [](const QString& s) { return s; },
                                                                                 QStringLiteral("EXCEPTION|EspdManEcoException|"))),
                                             comMarca),
                                "text/plain");
        const DesfechoCliente d = cliente.chama(servidor.url());
        EXPECT_TRUE(d.falhou);
        // read as text: the service's exception, not bytes between NULs
        EXPECT_TRUE(d.mensagem.contains(QStringLiteral("Falha: senha=********"))) << qPrintable(d.mensagem.left(1000));
        EXPECT_FALSE(d.mensagem.contains(QChar(u'\0')));
        semSegredo(cliente, d);
    }
}

} // namespace

void verificaClientesExternos(FakeRespostaGrande& servidor, const std::vector<ClienteExterno>& clientes)
{
    using Cenario = FakeRespostaGrande::Cenario;
    // The bound is 1,048,576 bytes, so the cases send 1,048,575, which must arrive, and 1,048,577,
    // which must be refused.
    const struct {
        const char* nome;
        Cenario cenario;
        qint64 bytes;
        bool chega;
    } casos[] = {
        {"just under the bound, chunked", Cenario::Fluxo, kMb - 1, true},
        {"just under the bound, length declared", Cenario::FluxoComTamanho, kMb - 1, true},
        {"just over the bound, chunked", Cenario::Fluxo, kMb + 1, false},
        {"just over the bound, length declared", Cenario::FluxoComTamanho, kMb + 1, false},
        {"a gzip bomb of 1 GB", Cenario::Bomba, 1024 * kMb, false},
    };
    for (const ClienteExterno& cliente : clientes) {
        SCOPED_TRACE(cliente.nome);
        // Set anew for each client, because the previous one left the limit at 8 MB.
        limites(1);
        for (const auto& caso : casos) {
            SCOPED_TRACE(caso.nome);
            servidor.responde(caso.cenario, caso.bytes);
            // Read before the call, since the fake's counter runs on across cases and only its
            // growth by one says anything about this call.
            const int completos = servidor.corposCompletos();
            const DesfechoCliente d = cliente.chama(servidor.url());
            semSegredo(cliente, d);
            if (caso.chega) {
                // the whole body went out and the client took it as a reply (its content may still be refused)
                EXPECT_EQ(servidor.corposCompletos(), completos + 1);
                EXPECT_FALSE(d.mensagem.contains(QStringLiteral("grande demais"))) << qPrintable(d.mensagem);
            } else {
                EXPECT_TRUE(d.falhou);
                EXPECT_LT(d.mensagem.size(), 1000) << qPrintable(d.mensagem.left(300));
                if (cliente.nomeiaOTamanho) {
                    EXPECT_TRUE(d.mensagem.contains(QStringLiteral("grande demais"))) << qPrintable(d.mensagem);
                }
            }
        }

        // The 5 MB page has to fit, or the client would fail on size and its handling of the
        // page's text would go untested.
        limites(8);
        for (const int status : {500, 400, 200}) {
            // For a client that does not read such replies as errors, status 200 is a plain
            // success and there is no failure to check.
            if (status == 200 && !cliente.excecaoStatus200)
                continue;
            SCOPED_TRACE(QStringLiteral("an echoing error page of 5 MB, status %1").arg(status).toStdString());
            // The second argument is the HTTP status here, where the size cases pass a byte count.
            servidor.responde(status == 200 ? Cenario::EcoExcecao : Cenario::Eco, status);
            const int ecos = servidor.ecos();
            const DesfechoCliente d = cliente.chama(servidor.url());
            ASSERT_EQ(servidor.ecos(), ecos + 1) << "the call never reached the page";
            // the page does repeat a secret of the request, so its absence from the message means something
            const QByteArray eco = servidor.ultimoEco();
            // One secret found is enough, as a single request need not carry them all.
            EXPECT_TRUE(cliente.segredos.isEmpty()
                        || std::any_of(cliente.segredos.begin(), cliente.segredos.end(),
                                    [&eco](const QString& s) { return eco.contains(s.toUtf8()); }))
                << "the request carried none of the secrets: " << eco.left(2000).constData();
            EXPECT_TRUE(d.falhou);
            EXPECT_LT(d.mensagem.size(), 1000) << qPrintable(d.mensagem.left(300));
            semSegredo(cliente, d);
        }
        verificaFormasDeEco(servidor, cliente);
    }
    servidor.responde(Cenario::Nenhum);
}

} // namespace kavro::test
