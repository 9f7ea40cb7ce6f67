// The traceability sending as the managers reach it: the default that sends nothing and says so,
// the fake, and the progress log's coloured lines.
#include "FakeIntegracaoSafeTrace.h"
#include "integrations/IIntegracaoSafeTrace.h"

#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::integrations;

namespace {

TEST(IntegracaoSafeTrace, TheDefaultSendsNothingAndTheFakeRecords)
{
    QString xml;
    try {
        criaIntegracaoSafeTrace()->enviarRomaneioSafeTrace(xml, true, 1, 700);
        ADD_FAILURE() << "the default took the romaneio for sent";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), IntegracaoSafeTraceIndisponivel::mensagem());
    }
    {
        test::FakeIntegracaoSafeTrace fake;
        criaIntegracaoSafeTrace()->enviarRomaneioSafeTrace(xml, true, 2, 701);
        fake.falha(QStringLiteral("Falha no envio do XML. Erro: FALHA Pedido: 9"));
        EXPECT_THROW(criaIntegracaoSafeTrace()->enviarRomaneioSafeTrace(xml, true, 2, 702), Error);
        ASSERT_EQ(fake.envios().size(), 2u);
        EXPECT_EQ(fake.envios()[1].sequencialRomaneio, 702);
    }
    EXPECT_THROW(criaIntegracaoSafeTrace()->enviarRomaneioSafeTrace(xml, true, 1, 700), Error);
}

TEST(IntegracaoSafeTrace, ProgressLinesInTheirColoursBoldUnlessBlack)
{
    QTextEdit log;
    exibirLogRichEdit(log, QStringLiteral("Iniciando o envio do XML da Safe Trace... Romaneio: 700"), Qt::black);
    exibirLogRichEdit(log, QStringLiteral("Falha no envio do XML."), Qt::red);
    exibirLogRichEdit(log, QStringLiteral("Envio do XML Concluído!"), QColor(Qt::darkGreen));
    ASSERT_EQ(log.document()->blockCount(), 3);
    const struct {
        const char* texto;
        QColor cor;
        bool negrito;
    } linhas[] = {{"Iniciando o envio do XML da Safe Trace... Romaneio: 700", Qt::black, false},
                  {"Falha no envio do XML.", Qt::red, true},
                  {"Envio do XML Concluído!", QColor(Qt::darkGreen), true}};
    QTextBlock bloco = log.document()->begin();
    for (const auto& l : linhas) {
        EXPECT_EQ(bloco.text(), QString::fromUtf8(l.texto));
        const QTextCharFormat f = bloco.begin().fragment().charFormat();
        EXPECT_EQ(f.foreground().color(), l.cor) << l.texto;
        EXPECT_EQ(f.fontWeight() == QFont::Bold, l.negrito) << l.texto;
        bloco = bloco.next();
    }
}

} // namespace
