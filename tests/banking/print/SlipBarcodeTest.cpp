// The printed bar code reads back as the title's bar code, from the PDF and from the pictures.
#include "SlipTestSupport.h"

#include "Interleaved2of5.h"
#include "banking/gbRegraBanco.h"
#include "banking/print/gbBoletoLayout.h"
#include "platform/core/Exceptions.h"
#include "platform/report/Renderer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavro::banking {
namespace {

using testes::preencherBoleto;

bool temPoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QByteArray executar(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000))
        return {};
    return p.readAllStandardOutput();
}

// Reads the bar code from a few scan lines across the strip; the first line that decodes wins.
QString lerFaixa(const QImage& img, int topo, int altura)
{
    QString ultimo = QStringLiteral("no scan line");
    for (int k = 1; k < 6; ++k) {
        ultimo = test::decodeInterleaved2of5(img, topo + altura * k / 6);
        if (ultimo.size() == 44)
            return ultimo;
    }
    return ultimo;
}

struct Slip {
    QString banco, codigo, linha;
    TLayoutBoleto layout;
};

TEST(SlipBarcode, EveryBankAndLayoutReadsBackFromThePdf)
{
    if (!temPoppler())
        GTEST_SKIP() << "poppler-utils absent";
    report::Document todos;
    std::vector<Slip> slips;
    QStringList bancos = CodigosBancosRegistrados();
    bancos << QStringLiteral("399");   // both 399 layouts
    for (const QString& banco : bancos) {
        TgbTitulo t;
        preencherBoleto(t, banco);
        if (banco == u"399" && slips.size() + 1 == std::size_t(bancos.size()))
            t.CobrancaRegistrada = 0;
        const TLayoutBoleto layout = EscolherLayout(t);
        report::Document d;
        try {
            d = LayoutTitulo(t, layout);
        } catch (const kavro::Error&) {
            continue;   // a rule class that refuses this title's data makes no slip
        }
        const TgbCobCodBar cb = t.CodigoBarra();
        slips.push_back({banco, cb.Codigo(), cb.LinhaDigitavel(), layout});
        todos.append(std::move(d));
    }
    ASSERT_GT(slips.size(), 20u);
    ASSERT_EQ(std::size_t(todos.pageCount()), slips.size());
    bool layouts[4] = {};
    for (const Slip& s : slips)
        layouts[int(s.layout)] = true;
    EXPECT_TRUE(layouts[0] && layouts[1] && layouts[2] && layouts[3]);

    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("boletos.pdf"));
    ASSERT_TRUE(report::writePdf(todos, pdf));
    const QRectF area = RetanguloCompensacao(todos);
    ASSERT_FALSE(area.isNull());
    constexpr int dpi = 200;
    const double px = dpi / 25.4;
    for (std::size_t i = 0; i < slips.size(); ++i) {
        const Slip& s = slips[i];
        SCOPED_TRACE((s.banco + u' ' + NomeLayout(s.layout)).toStdString());
        const QString pagina = QString::number(i + 1);
        const QString prefixo = pasta.filePath(QStringLiteral("p") + pagina);
        executar(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                               QStringLiteral("-singlefile"), QStringLiteral("-f"), pagina,
                                               QStringLiteral("-l"), pagina, pdf, prefixo});
        QImage img(prefixo + QStringLiteral(".pgm"));
        ASSERT_FALSE(img.isNull());
        // the strip of the bar code: 82.3 mm under the compensation form's top, 13 mm high
        const int topo = int((RetanguloCompensacao(report::Document{{}, {todos.pages[i]}}).top() + 82.9) * px);
        EXPECT_EQ(lerFaixa(img, topo, int(13 * px)), s.codigo);
        const QString texto = QString::fromUtf8(executar(
            QStringLiteral("pdftotext"), {QStringLiteral("-f"), pagina, QStringLiteral("-l"), pagina,
                                          QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
        EXPECT_TRUE(texto.contains(s.linha)) << s.linha.toStdString();
    }
}

TEST(SlipBarcode, ReadsBackFromTheCompensationFormPicture)
{
    TgbTitulo t;
    preencherBoleto(t, QStringLiteral("237"));
    t.Cedente.SetLinhaDigitavelRecibPagador(QStringLiteral("1"));
    const QImage ficha = ImagemFichaCompensacao(t);
    ASSERT_FALSE(ficha.isNull());
    const double px = DpiImagemBoleto / 25.4;
    EXPECT_EQ(lerFaixa(ficha, int(82.9 * px), int(13 * px)), t.CodigoBarra().Codigo());
    // nothing of the payer's receipt: its caption would be in the upper part of the page
    const QImage boleto = ImagemBoleto(t);
    EXPECT_LT(ficha.height(), int(101 * px));
    EXPECT_GT(boleto.height(), ficha.height() * 2);
}

} // namespace
} // namespace kavro::banking
