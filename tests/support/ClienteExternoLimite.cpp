#include "ClienteExternoLimite.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kavro::test {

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

void limites(int mb)
{
    setSetting(QStringLiteral("http/limite_resposta_mb"), mb);
    setSetting(QStringLiteral("http/limite_download_mb"), mb);
}

void semSegredo(const ClienteExterno& cliente, const DesfechoCliente& d)
{
    for (const QString& segredo : cliente.segredos)
        EXPECT_FALSE(d.mensagem.contains(segredo)) << qPrintable(segredo) << " in: " << qPrintable(d.mensagem.left(1000));
}

} // namespace

void verificaClientesExternos(FakeRespostaGrande& servidor, const std::vector<ClienteExterno>& clientes)
{
    using Cenario = FakeRespostaGrande::Cenario;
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
        limites(1);
        for (const auto& caso : casos) {
            SCOPED_TRACE(caso.nome);
            servidor.responde(caso.cenario, caso.bytes);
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

        limites(8);
        for (const int status : {500, 400, 200}) {
            if (status == 200 && !cliente.excecaoStatus200)
                continue;
            SCOPED_TRACE(QStringLiteral("an echoing error page of 5 MB, status %1").arg(status).toStdString());
            servidor.responde(status == 200 ? Cenario::EcoExcecao : Cenario::Eco, status);
            const int ecos = servidor.ecos();
            const DesfechoCliente d = cliente.chama(servidor.url());
            ASSERT_EQ(servidor.ecos(), ecos + 1) << "the call never reached the page";
            // the page does repeat a secret of the request, so its absence from the message means something
            const QByteArray eco = servidor.ultimoEco();
            EXPECT_TRUE(cliente.segredos.isEmpty()
                        || std::any_of(cliente.segredos.begin(), cliente.segredos.end(),
                                    [&eco](const QString& s) { return eco.contains(s.toUtf8()); }))
                << "the request carried none of the secrets: " << eco.left(2000).constData();
            EXPECT_TRUE(d.falhou);
            EXPECT_LT(d.mensagem.size(), 1000) << qPrintable(d.mensagem.left(300));
            semSegredo(cliente, d);
        }
    }
    servidor.responde(Cenario::Nenhum);
}

} // namespace kavro::test
