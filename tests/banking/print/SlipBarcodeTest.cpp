// The printed bar code reads back as the title's bar code, from the PDF and from the pictures.
#include "SlipTestSupport.h"

#include "AmostrasPublicas.h"
#include "Fixtures.h"
#include "banking/gbRegraBanco.h"
#include "banking/print/gbBoletoLayout.h"
#include "platform/core/Exceptions.h"
#include "platform/report/Renderer.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace kavro::banking {
namespace {

using testes::lerFaixa;
using testes::preencherBoleto;

struct Slip {
    QString nome, codigo, linha;
};

// Where the bar code of a slip's compensation form lies on its last page, mm from the paper's top.
constexpr double FaixaAbaixoDaFicha = 82.3 + 0.65;
constexpr double AlturaFaixa = 13;

// Writes the pages as one PDF, reads every page's bar code back from its strip and looks for its
// digitable line in the page's text.
void conferirPdf(const report::Document& todos, const std::vector<Slip>& slips)
{
    ASSERT_EQ(std::size_t(todos.pageCount()), slips.size());
    std::vector<double> faixas;
    for (const report::Page& p : todos.pages) {
        const QRectF area = RetanguloCompensacao(report::Document{{}, {p}});
        ASSERT_FALSE(area.isNull());
        faixas.push_back(area.top() + FaixaAbaixoDaFicha);
    }
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("boletos.pdf"));
    ASSERT_TRUE(report::writePdf(todos, pdf));
    ASSERT_EQ(testes::paginasPdf(pdf), todos.pageCount());

    // one strip high enough for the bar code of every layout
    const double topo = *std::min_element(faixas.begin(), faixas.end()) - 2;
    const double fundo = *std::max_element(faixas.begin(), faixas.end()) + AlturaFaixa + 2;
    constexpr int dpi = 200;
    const double px = dpi / 25.4;
    const std::vector<QImage> imagens = testes::faixasPdf(pdf, QRectF(0, topo, 210, fundo - topo), dpi);
    const QStringList textos = testes::textosPdf(pdf);
    ASSERT_EQ(imagens.size(), slips.size());
    ASSERT_EQ(std::size_t(textos.size()), slips.size());
    for (std::size_t i = 0; i < slips.size(); ++i) {
        const Slip& s = slips[i];
        SCOPED_TRACE(s.nome.toStdString());
        EXPECT_EQ(lerFaixa(imagens[i], int((faixas[i] - topo) * px), int(AlturaFaixa * px)), s.codigo);
        EXPECT_TRUE(textos[int(i)].contains(s.linha)) << s.linha.toStdString();
    }
}

TEST(SlipBarcode, EveryBankAndLayoutReadsBackFromThePdf)
{
    if (!testes::temPoppler())
        GTEST_SKIP() << "poppler-utils absent";
    report::Document todos;
    std::vector<Slip> slips;
    bool layouts[4] = {};
    QStringList bancos = CodigosBancosRegistrados();
    bancos << QStringLiteral("399");   // both 399 layouts
    for (qsizetype i = 0; i < bancos.size(); ++i) {
        const QString& banco = bancos[i];
        TgbTitulo t;
        preencherBoleto(t, banco);
        if (i + 1 == bancos.size())
            t.CobrancaRegistrada = 0;
        const TLayoutBoleto layout = EscolherLayout(t);
        report::Document d;
        try {
            d = LayoutTitulo(t, layout);
        } catch (const kavro::Error&) {
            continue;   // a rule class that refuses this title's data makes no slip
        }
        const TgbCobCodBar cb = t.CodigoBarra();
        slips.push_back({banco + u' ' + NomeLayout(layout), cb.Codigo(), cb.LinhaDigitavel()});
        layouts[int(layout)] = true;
        todos.append(std::move(d));
    }
    ASSERT_GT(slips.size(), 20u);
    EXPECT_TRUE(layouts[0] && layouts[1] && layouts[2] && layouts[3]);
    conferirPdf(todos, slips);
}

// The titles rebuilt from the public samples print the samples' own bar codes and digitable lines.
TEST(SlipBarcode, PublicSamplesPrintTheirBarCode)
{
    if (!testes::temPoppler())
        GTEST_SKIP() << "poppler-utils absent";
    const auto linhas = testes::amostrasCobranca();
    KAVRO_REQUIRE_FIXTURE(!linhas.empty(), "vectors/barcodes.csv");
    report::Document todos;
    std::vector<Slip> slips;
    std::set<QString> bancos;
    for (const auto& linha : linhas) {
        TgbTitulo t;
        if (!testes::tituloDaAmostra(linha, t))
            continue;
        const QString codigo = linha.at(QStringLiteral("barcode"));
        const QString nome = codigo + u' ' + linha.at(QStringLiteral("source_path"));
        if (t.NossoNumero().toDouble() == 0) {
            // a sample without a nosso número makes a bar code but no printed slip
            EXPECT_EQ(testes::mensagemDe([&] { LayoutTitulo(t, EscolherLayout(t)); }),
                      QStringLiteral("Nosso Número em branco ou Inválido (") + t.NossoNumero() + QStringLiteral(")!"));
            continue;
        }
        try {
            todos.append(LayoutTitulo(t, EscolherLayout(t)));
        } catch (const kavro::Error& e) {
            ADD_FAILURE() << nome.toStdString() << ": " << e.message().toStdString();
            continue;
        }
        slips.push_back({nome, codigo, linha.at(QStringLiteral("typable_line"))});
        bancos.insert(codigo.left(3));
    }
    EXPECT_EQ(bancos.size(), testes::decomposicoes().size());
    conferirPdf(todos, slips);
}

TEST(SlipBarcode, ReadsBackFromTheCompensationFormPicture)
{
    TgbTitulo t;
    preencherBoleto(t, QStringLiteral("237"));
    t.Cedente.SetLinhaDigitavelRecibPagador(QStringLiteral("1"));
    const QImage ficha = ImagemFichaCompensacao(t);
    ASSERT_FALSE(ficha.isNull());
    const double px = DpiImagemBoleto / 25.4;
    EXPECT_EQ(lerFaixa(ficha, int(FaixaAbaixoDaFicha * px), int(AlturaFaixa * px)), t.CodigoBarra().Codigo());
    // with both optional areas the form is alone on the second page, and the picture still holds it
    TgbTitulo completo;
    preencherBoleto(completo, QStringLiteral("237"));
    completo.ImprimeComprovanteEntrega = aSim;
    completo.ImprimeFichaRegistro = tSim;
    const QImage segunda = ImagemFichaCompensacao(completo);
    ASSERT_FALSE(segunda.isNull());
    EXPECT_EQ(lerFaixa(segunda, int(FaixaAbaixoDaFicha * px), int(AlturaFaixa * px)), completo.CodigoBarra().Codigo());
    // nothing of the payer's receipt: its caption would be in the upper part of the page
    const QImage boleto = ImagemBoleto(t);
    EXPECT_LT(ficha.height(), int(101 * px));
    EXPECT_GT(boleto.height(), ficha.height() * 2);
}

} // namespace
} // namespace kavro::banking
