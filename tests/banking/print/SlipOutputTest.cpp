// The slip's pages, its compensation-form grid, the PDF file and the pictures.
#include "SlipTestSupport.h"

#include "banking/print/gbBoletoLayout.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/report/Renderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace kavro::banking {
namespace {

using testes::acharTexto;
using testes::preencherBoleto;
using testes::SaidaInstalada;

const QDateTime Agora(QDate(2025, 2, 14), QTime(9, 30, 5));

TEST(SlipPages, AreasDecideThePageCount)
{
    struct Caso {
        const char* banco;
        bool comprovante, ficha;
        int paginas;
    };
    const Caso casos[] = {
        {"001", false, false, 1}, {"001", true, true, 2},  {"001", false, true, 1},
        {"104", false, true, 2},  {"104", false, false, 1}, {"021", true, true, 2},
    };
    kavro::ScopedWorkstationClock relogio(Agora);
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.banco) + (c.comprovante ? " receipt" : "") + (c.ficha ? " form" : ""));
        TgbTitulo t;
        preencherBoleto(t, QString::fromLatin1(c.banco));
        t.ImprimeComprovanteEntrega = c.comprovante ? aSim : aNao;
        t.ImprimeFichaRegistro = c.ficha ? tSim : tNao;
        const report::Document d = LayoutTitulo(t, EscolherLayout(t));
        ASSERT_EQ(d.pageCount(), c.paginas);
        // the compensation form always ends the last page, alone when the slip needs two
        const QString linha = t.CodigoBarra().LinhaDigitavel();
        EXPECT_NE(acharTexto(d.pages.back(), linha), nullptr);
        if (c.paginas == 2) {
            EXPECT_EQ(acharTexto(d.pages.front(), QStringLiteral("Autenticação mecânica - Ficha de Compensação")), nullptr);
        }
    }
}

TEST(SlipPages, CompensationFormGrid)
{
    kavro::ScopedWorkstationClock relogio(Agora);
    TgbTitulo t;
    preencherBoleto(t, QStringLiteral("001"));
    const ValoresBoleto v = PrepararBoleto(t, TLayoutBoleto::TBoleto, Agora.date());
    const report::Document d = MontarBoleto(v)->layout();
    ASSERT_EQ(d.pageCount(), 1);
    const QRectF area = RetanguloCompensacao(d);
    ASSERT_FALSE(area.isNull());
    EXPECT_DOUBLE_EQ(area.left(), 10);
    struct Celula {
        QString legenda, valor;
        double x, y, w, h;   // the cell, from the area's corner
    };
    const Celula grade[] = {
        {QStringLiteral("Vencimento"), QStringLiteral("10/03/2025"), 135.5, 9.8, 54.5, 5.8},
        {QStringLiteral("Agência/Código Beneficiário"), v.agenciaCodigo, 135.5, 15.6, 54.5, 6.6},
        {QStringLiteral("Data do Documento"), QStringLiteral("10/02/2025"), 0, 22.2, 33.1, 6.4},
        {QStringLiteral("Número do Documento"), QStringLiteral("NF4521/1"), 33.1, 22.2, 27.5, 6.4},
        {QStringLiteral("Aceite"), QStringLiteral("N"), 81.8, 22.2, 19, 6.4},
        {QStringLiteral("Data do Processamento"), QStringLiteral("14/02/2025"), 100.8, 22.2, 34.7, 6.4},
        {QStringLiteral("Nosso Número"), v.nossoNumero, 135.5, 22.2, 54.5, 6.4},
        {QStringLiteral("CIP"), QStringLiteral("865"), 25.4, 28.6, 7.7, 6.3},
        {QStringLiteral("Carteira"), v.carteira, 33.1, 28.6, 14.5, 6.3},
        {QStringLiteral("Espécie"), QStringLiteral("R$"), 47.6, 28.6, 13, 6.3},
        {QStringLiteral("(=) Valor do Documento"), QStringLiteral("1.234,50"), 135.5, 28.6, 54.5, 6.3},
    };
    const report::Page& p = d.pages.back();
    for (const Celula& c : grade) {
        SCOPED_TRACE(c.legenda.toStdString());
        const QRectF celula(area.left() + c.x, area.top() + c.y, c.w, c.h);
        // the last occurrence of the caption is the compensation form's
        const report::TextItem* leg = nullptr;
        const report::TextItem* val = nullptr;
        for (const report::DrawCommand& cmd : p.commands)
            if (const auto* ti = std::get_if<report::TextItem>(&cmd)) {
                if (ti->text == c.legenda && celula.contains(ti->rect.center()))
                    leg = ti;
                if (ti->text == c.valor && celula.contains(ti->rect.center()))
                    val = ti;
            }
        ASSERT_NE(leg, nullptr);
        ASSERT_NE(val, nullptr);
        EXPECT_EQ(leg->font.pointSizeF(), 6);
        EXPECT_GT(val->rect.top(), leg->rect.top());
    }
    const report::TextItem* linha = acharTexto(p, v.linhaDigitavel);
    ASSERT_NE(linha, nullptr);
    EXPECT_NEAR(linha->rect.left(), area.left() + 59.5, 0.01);
    EXPECT_EQ(linha->font.pointSizeF(), 12);
}

TEST(SlipPdf, WritesOnePrivateFilePerCall)
{
    SaidaInstalada saida;
    kavro::ScopedWorkstationClock relogio(Agora);
    TgbTitulo t;
    preencherBoleto(t, QStringLiteral("001"));
    t.SetNumeroDocumento(QStringLiteral("../NF 1"));
    QStringList mensagem{QStringLiteral("antiga")};
    const QString a = GerarPDF(t, QStringLiteral("X"), QStringLiteral("A"), mensagem);
    const QString b = GerarPDF(t, QStringLiteral("X"), QStringLiteral("A"), mensagem);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_NE(a, b);
    EXPECT_EQ(QFileInfo(a).absolutePath() + u'/', kavro::buscarPastaTemporaria());
    EXPECT_EQ(QFileInfo(a).fileName(), QStringLiteral("Tit1234567___NF_114022025093005.pdf"));
    EXPECT_EQ(QFileInfo(b).fileName(), QStringLiteral("Tit1234567___NF_114022025093005_2.pdf"));
    for (const QString& f : {a, b}) {
        QFile pdf(f);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pdf.read(5) == "%PDF-");
    }
    EXPECT_TRUE(mensagem.isEmpty());
    EXPECT_TRUE(saida.saida.impressos.empty());
    EXPECT_TRUE(saida.saida.visualizados.empty());
    QFile::remove(a);
    QFile::remove(b);
}

TEST(SlipPdf, OperationAndOrigin)
{
    struct Caso {
        const char* operacao;
        const char* origem;
        QStringList impressoras;
        std::vector<QString> impressos;
        std::size_t visualizados;
    };
    const QStringList lista{QStringLiteral("Laser Expedição"), QStringLiteral("Microsoft Print to pdf"),
                            QStringLiteral("Outro PDF")};
    const Caso casos[] = {
        {"X", "A", lista, {}, 0},
        {"I", "A", lista, {QString()}, 0},
        {"I", "B", lista, {QStringLiteral("Microsoft Print to pdf")}, 0},
        {"I", "B", {QStringLiteral("Laser")}, {QString()}, 0},
        {"V", "A", lista, {}, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.operacao) + c.origem);
        SaidaInstalada saida;
        saida.saida.impressoras = c.impressoras;
        TgbTitulo t;
        preencherBoleto(t, QStringLiteral("237"));
        t.SetInstrucoes({QStringLiteral("Linha 1")});
        QStringList mensagem;
        const QString f = GerarPDF(t, QString::fromLatin1(c.operacao), QString::fromLatin1(c.origem), mensagem);
        EXPECT_TRUE(QFileInfo::exists(f));
        EXPECT_EQ(mensagem, QStringList{QStringLiteral("Linha 1")});
        EXPECT_EQ(saida.saida.impressos, c.impressos);
        EXPECT_EQ(saida.saida.visualizados.size(), c.visualizados);
        QFile::remove(f);
    }
}

TEST(SlipPdf, FailedFillWritesNothing)
{
    SaidaInstalada saida;
    const QString pasta = kavro::buscarPastaTemporaria();
    const auto antes = QDir(pasta).entryList(QDir::Files).size();
    for (const char* nosso : {"", "0", "0000000", "abc"}) {
        TgbTitulo t;
        preencherBoleto(t, QStringLiteral("001"));
        t.SetNossoNumero(QString::fromLatin1(nosso));
        QStringList mensagem;
        QString nome = QStringLiteral("none");
        EXPECT_THROW(nome = GerarPDF(t, QStringLiteral("I"), QStringLiteral("A"), mensagem), kavro::Error) << nosso;
        EXPECT_EQ(nome, QStringLiteral("none"));
    }
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files).size(), antes);
    EXPECT_TRUE(saida.saida.impressos.empty());
}

TEST(SlipPdf, TenInstructionLinesPrintNine)
{
    SaidaInstalada saida;
    TgbTitulo t;
    preencherBoleto(t, QStringLiteral("001"));
    QStringList linhas;
    for (int i = 1; i <= 10; ++i)
        linhas << QStringLiteral("Instrução %1").arg(i);
    t.SetInstrucoes(linhas);
    QStringList mensagem;
    QFile::remove(GerarPDF(t, QStringLiteral("X"), QStringLiteral("A"), mensagem));
    EXPECT_EQ(mensagem, linhas);
    const report::Document d = LayoutTitulo(t, TLayoutBoleto::TBoleto);
    EXPECT_NE(acharTexto(d.pages.back(), linhas.mid(0, 9).join(u'\n')), nullptr);
}

TEST(SlipImages, BlackAndWhiteSlipAndCompensationForm)
{
    kavro::ScopedWorkstationClock relogio(Agora);
    TgbTitulo t;
    preencherBoleto(t, QStringLiteral("104"));
    const QImage boleto = ImagemBoleto(t);
    ASSERT_FALSE(boleto.isNull());
    EXPECT_EQ(boleto.depth(), 1);
    const QImage ficha = ImagemFichaCompensacao(t);
    ASSERT_FALSE(ficha.isNull());
    EXPECT_LT(ficha.height(), boleto.height() / 2);
    const QString saida = QStringLiteral(KAVRO_BINARY_DIR "/test-output/boletos");
    QDir().mkpath(saida);
    for (const char* banco : {"001", "021", "104", "399"}) {
        TgbTitulo b;
        preencherBoleto(b, QString::fromLatin1(banco));
        b.CobrancaRegistrada = QByteArray(banco) == "399" ? 0 : 1;
        const TLayoutBoleto layout = EscolherLayout(b);
        const report::Document d = LayoutTitulo(b, layout);
        EXPECT_TRUE(report::renderPage(d.pages.front(), 100).save(saida + u'/' + NomeLayout(layout) + QStringLiteral(".png")));
    }
}

} // namespace
} // namespace kavro::banking
