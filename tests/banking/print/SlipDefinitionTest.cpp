// A slip of every layout kept as a stored report definition: saved, loaded back and laid out into
// the same pages, the saved text reloading byte for byte, and the loaded slip's PDF still carrying
// its digitable line and a bar code that reads back as the title's.
#include "DrawingCommands.h"
#include "SlipTestSupport.h"

#include "banking/print/gbBoletoLayout.h"
#include "platform/core/Exceptions.h"
#include "platform/report/Renderer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavro::banking {
namespace {

const QDate HojeDefinicao(2025, 2, 14);

TEST(SlipDefinition, EveryLayoutRoundTripsThroughAStoredDefinition)
{
    struct Caso {
        const char* banco;
        bool registrada;
        TLayoutBoleto layout;
    } const casos[] = {
        {"001", true, TLayoutBoleto::TBoleto},
        {"021", true, TLayoutBoleto::TBoleto021},
        {"104", true, TLayoutBoleto::TBoleto104},
        {"399", false, TLayoutBoleto::TBoletoSemRegistro},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        TgbTitulo t;
        testes::preencherBoleto(t, QString::fromLatin1(c.banco));
        t.CobrancaRegistrada = c.registrada ? 1 : 0;
        t.ImprimeComprovanteEntrega = aSim;   // every area of the layout
        t.ImprimeFichaRegistro = tSim;
        ASSERT_EQ(EscolherLayout(t), c.layout);
        const ValoresBoleto v = PrepararBoleto(t, c.layout, HojeDefinicao);
        const std::unique_ptr<report::Report> declarado = MontarBoleto(v);
        const report::Document antes = declarado->layout();

        const QByteArray definicao = declarado->toDefinition();
        const std::unique_ptr<report::Report> carregado = report::Report::fromDefinition(definicao, nullptr);
        EXPECT_EQ(carregado->toDefinition(), definicao);
        const report::Document depois = carregado->layout();
        ASSERT_EQ(depois.pageCount(), antes.pageCount());
        EXPECT_EQ(test::drawingCommands(depois), test::drawingCommands(antes));

        if (!testes::temPoppler())
            continue;
        QTemporaryDir pasta;
        const QString pdf = pasta.filePath(QStringLiteral("boleto.pdf"));
        ASSERT_TRUE(report::writePdf(depois, pdf));
        const QStringList textos = testes::textosPdf(pdf);
        ASSERT_EQ(textos.size(), depois.pageCount());
        EXPECT_TRUE(textos.back().contains(v.linhaDigitavel)) << v.linhaDigitavel.toStdString();
        EXPECT_TRUE(textos.back().contains(v.sacadoNome)) << v.sacadoNome.toStdString();
        // the compensation form's bar code, read from the last page
        const QRectF ficha = RetanguloCompensacao(depois);
        ASSERT_FALSE(ficha.isNull());
        constexpr int dpi = 200;
        const double px = dpi / 25.4;
        const double topo = ficha.top() + 82.3 + 0.65;
        const std::vector<QImage> faixas = testes::faixasPdf(pdf, QRectF(0, topo - 2, 210, 13 + 4), dpi);
        ASSERT_EQ(int(faixas.size()), depois.pageCount());
        EXPECT_EQ(testes::lerFaixa(faixas.back(), int(2 * px), int(13 * px)), t.CodigoBarra().Codigo());
    }
}

// The slip's bar code is a definition's bar code of elements: a stored definition that spoils it
// is refused at loading, naming the place, and nothing is laid out.
TEST(SlipDefinition, ASpoiltBarCodeIsRefusedWhereItStands)
{
    TgbTitulo t;
    testes::preencherBoleto(t, QStringLiteral("001"));
    const ValoresBoleto v = PrepararBoleto(t, TLayoutBoleto::TBoleto, HojeDefinicao);
    QByteArray definicao = MontarBoleto(v)->toDefinition();
    const QByteArray elementos = '"' + v.padraoBarras.toLatin1() + '"';
    ASSERT_EQ(definicao.count(elementos), 1);
    definicao.replace(elementos, '"' + v.padraoBarras.toLatin1().replace('1', '2') + '"');
    try {
        report::Report::fromDefinition(definicao, nullptr);
        FAIL() << "loaded";
    } catch (const kavro::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("elements"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral(".data"))) << e.message().toStdString();
    }
}

} // namespace
} // namespace kavro::banking
