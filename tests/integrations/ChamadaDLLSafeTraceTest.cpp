// The traceability library called through the stand-in beside the tests (it posts to a fake
// service on 127.0.0.1): the recorded exchange (address, the document in CR LF lines and
// Windows-1252, the trimmed credentials), a reply in Windows-1252, the library missing, a file that
// does not load and a library without the export.
#include "FakeHttpServer.h"
#include "integrations/ChamadaDLLSafeTrace.h"
#include "platform/core/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::integrations;

namespace {

// Returns the message of the Error that the call raises, so tests can compare its text, which
// EXPECT_THROW cannot do. An empty result means that nothing was raised; an exception of another
// type passes through and fails the test.
QString falhaDe(const std::function<void()>& chamada)
{
    try {
        chamada();
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

TEST(ChamadaDLLSafeTrace, TheExchangeAsTheServiceReceivesIt)
{
    test::FakeHttpServer servidor;
    // The reply is raw Windows-1252. Byte 0x96 is the en dash there but a control character in
    // Latin-1, so decoding with the wrong one of the two would show in the comparison below.
    servidor.rota("POST", QStringLiteral("/leitorcarnes"), [](const test::PedidoHttp&) {
        test::RespostaHttp r;
        r.corpo = "Recebido: n\xe3o h\xe1 pend\xeancias \x96 ok";
        return r;
    });
    const QString resposta = enviarDocumentoSafeTrace(servidor.url() + "/leitorcarnes",
                                                      QStringLiteral("<?xml version=\"1.0\"?><pedido><nomeProduto>AÇÉM</nomeProduto>\n</pedido>\n"),
                                                      QStringLiteral("  frigo01 "), QStringLiteral(" s3nh@ "));
    EXPECT_EQ(resposta, QStringLiteral("Recebido: não há pendências – ok"));
    const auto pedidos = servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].caminho, QStringLiteral("/leitorcarnes"));
    // "Ç" and "É" travel as the single bytes C7 and C9, and each LF becomes CR LF. The last line
    // already ended in a break and gains no second one.
    EXPECT_EQ(pedidos[0].corpo, QByteArray("<?xml version=\"1.0\"?><pedido><nomeProduto>A\xc7\xc9M</nomeProduto>\r\n</pedido>\r\n"));
    EXPECT_EQ(pedidos[0].usuario, QStringLiteral("frigo01"));
    EXPECT_EQ(pedidos[0].senha, QStringLiteral("s3nh@"));
}

TEST(ChamadaDLLSafeTrace, DocumentLinesAndTheCodePage)
{
    // An existing CR LF is not turned into CR CR LF, and a last line without a break receives one.
    EXPECT_EQ(documentoEnvioSafeTrace(QStringLiteral("a\r\nb\nc")), QStringLiteral("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(documentoEnvioSafeTrace(QStringLiteral("a\n")), QStringLiteral("a\r\n"));
    // The euro sign, the curly quotes and the small tilde sit between 0x80 and 0x9F, where
    // Windows-1252 differs from Latin-1.
    EXPECT_EQ(deWindows1252(paraWindows1252(QStringLiteral("Ação € “x” ˜"))), QStringLiteral("Ação € “x” ˜"));
    // Windows-1252 assigns no character to these two bytes; each becomes one question mark, so the
    // length is kept.
    EXPECT_EQ(deWindows1252(QByteArray("\x81\x8d")), QStringLiteral("??"));
}

TEST(ChamadaDLLSafeTrace, TheLibraryMissingNotLoadingOrWithoutTheExport)
{
    QTemporaryDir pasta;
    definePastaDLLSafeTrace(pasta.path());
    // The folder is still empty, so the call fails before the address matters.
    EXPECT_EQ(falhaDe([] { chamarDLLSafeTrace("http://127.0.0.1:1/", "x", "u", "s"); }),
              QStringLiteral("DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique."));
    const QString biblioteca = QDir(pasta.path()).filePath("libDLLSafeTrace.so");
    {
        // The inner block closes the file, which flushes its text to disk before the library is
        // loaded.
        QFile f(biblioteca);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a library");
    }
    const QString naoCarrega = falhaDe([] { chamarDLLSafeTrace("http://127.0.0.1:1/", "x", "u", "s"); });
    EXPECT_FALSE(naoCarrega.isEmpty());
    // A load failure has to be distinguishable from a failure of the call, whose message starts
    // with this prefix.
    EXPECT_FALSE(naoCarrega.startsWith("Falha na comunicação")) << naoCarrega.toStdString();
    // a library of another kind: loads, but has no envioXML
    QFile::remove(biblioteca);
    // QFile::copy does not overwrite an existing file, so the text file had to be removed first.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/../../bin/libkavro_base.so", biblioteca));
    EXPECT_TRUE(falhaDe([] { chamarDLLSafeTrace("http://127.0.0.1:1/", "x", "u", "s"); })
                    .startsWith("Falha na comunicação com o WebService Safe Trace "));
    // The folder setting outlives this test while the temporary folder does not, so it is put back
    // to empty.
    definePastaDLLSafeTrace({});
}

} // namespace
