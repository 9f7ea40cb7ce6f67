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
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace kavro::banking {
namespace {

using testes::acharTexto;
using testes::preencherBoleto;
using testes::SaidaInstalada;

// These tests follow a title past its prepared values, into the laid-out pages, the PDF file and
// the pictures. Positions are checked in millimetres from the corner of each area, first on the
// drawing commands and then on the words read back from the PDF. GerarPDF is run against an
// installed test output whose lists show what was printed or previewed. Where no day can be passed
// in, the workstation clock is held at this moment, which fixes processing dates and file names.
const QDateTime Agora(QDate(2025, 2, 14), QTime(9, 30, 5));

TEST(SlipPages, AreasDecideThePageCount)
{
    struct Caso {
        const char* banco;
        bool comprovante, ficha;
        int paginas;
    };
    // The generic layout fits one optional area on its page and needs a second page only for both.
    // On 104 the registration form alone is enough to start a second page.
    const Caso casos[] = {
        {"001", false, false, 1}, {"001", true, true, 2},  {"001", false, true, 1},
        {"104", false, true, 2},  {"104", false, false, 1}, {"021", true, true, 2},
    };
    // LayoutTitulo takes no date, unlike PrepararBoleto, so the clock is what keeps the slip's day
    // fixed.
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
            // The split is checked from both sides: the first page must not hold the compensation
            // form's closing caption, and the last must hold no heading of another area.
            EXPECT_EQ(acharTexto(d.pages.front(), QStringLiteral("Autenticação mecânica - Ficha de Compensação")), nullptr);
            for (const char* outraArea : {"Recibo do Pagador", "Ficha de Registro", "Comprovante de Entrega"})
                EXPECT_EQ(acharTexto(d.pages.back(), QString::fromUtf8(outraArea)), nullptr) << outraArea;
        }
        // Without the PDF tools only this part is left out; the page checks above still run for
        // every row.
        if (testes::temPoppler()) {
            QTemporaryDir pasta;
            const QString pdf = pasta.filePath(QStringLiteral("boleto.pdf"));
            ASSERT_TRUE(report::writePdf(d, pdf));
            EXPECT_EQ(testes::paginasPdf(pdf), c.paginas);
        }
    }
}

// The cells of the compensation form: caption and values inside the cell, from the form's corner.
struct Celula {
    // Empty for the three header cells, which have no caption; the caption checks are then
    // skipped.
    QString legenda;
    QStringList valores;
    // Millimetres from the form's top left corner, so the same grid serves wherever the form lands
    // on the page.
    double x, y, w, h;
    double pt = 8;              // size of the values
    bool negrito = false;
};

std::vector<Celula> gradeCompensacao(const ValoresBoleto& v)
{
    // The expected texts come from the same values the form was built from. The grid therefore
    // proves place, size and weight of each text, while SlipFill covers the wording.
    const AreaBoleto& a = v.compensacao;
    // Cells in a row share their edges, so a changed width moves its neighbours: 33.1 + 27.5 =
    // 60.6 is where the next one starts, and 135.5 + 54.5 gives the full 190. Payer and guarantor
    // overlap on purpose, as do the payer's number and the write-off code. A text in such a shared
    // area matches either cell.
    return {
        {{}, {a.nomeBanco}, 0, 0, 36, 9.5, 10, true},
        {{}, {a.codigoBanco}, 36, 0, 22.2, 9.5, 18, true},
        {{}, {v.linhaDigitavel}, 59.5, 0, 127.3, 9.5, 12},
        {a.legendaLocal, {a.localPagamento}, 0, 9.8, 135.5, 5.8, a.ptLocal},
        {QStringLiteral("Vencimento"), {v.vencimento}, 135.5, 9.8, 54.5, 5.8, 9, true},
        {QStringLiteral("Beneficiário"), {a.beneficiario}, 0, 15.6, 135.5, 6.6},
        {QStringLiteral("Agência/Código Beneficiário"), {v.agenciaCodigo}, 135.5, 15.6, 54.5, 6.6},
        {QStringLiteral("Data do Documento"), {v.dataDocumento}, 0, 22.2, 33.1, 6.4},
        {QStringLiteral("Número do Documento"), {v.numeroDocumento}, 33.1, 22.2, 27.5, 6.4},
        {QStringLiteral("Espécie Doc."), {v.especieDocumento}, 60.6, 22.2, 21.2, 6.4},
        {QStringLiteral("Aceite"), {v.aceite}, 81.8, 22.2, 19, 6.4},
        {QStringLiteral("Data do Processamento"), {v.dataProcessamento}, 100.8, 22.2, 34.7, 6.4},
        {QStringLiteral("Nosso Número"), {v.nossoNumero}, 135.5, 22.2, 54.5, 6.4},
        {QStringLiteral("Uso do Banco"), {v.usoBanco}, 0, 28.6, 25.4, 6.3},
        {QStringLiteral("CIP"), {v.cip}, 25.4, 28.6, 7.7, 6.3},
        {QStringLiteral("Carteira"), {v.carteira}, 33.1, 28.6, 14.5, 6.3},
        {QStringLiteral("Espécie"), {v.moeda}, 47.6, 28.6, 13, 6.3},
        {QStringLiteral("Quantidade"), {}, 60.6, 28.6, 40.2, 6.3},
        {QStringLiteral("Valor"), {}, 100.8, 28.6, 34.7, 6.3},
        {QStringLiteral("(=) Valor do Documento"), {v.valorDocumento}, 135.5, 28.6, 54.5, 6.3, 9, true},
        {a.legendaInstrucoes, {v.instrucoes.join(u'\n')}, 0, 34.9, 135.5, 31.8, 7},
        {QStringLiteral("(-) Desconto/Abatimento"), {v.desconto}, 135.5, 34.9, 54.5, 6.35},
        {QStringLiteral("(-) Outras Deduções"), {}, 135.5, 41.25, 54.5, 6.35},
        {QStringLiteral("(+) Mora/Multa"), {}, 135.5, 47.6, 54.5, 6.35},
        {QStringLiteral("(+) Outros Acréscimos"), {v.outrosAcrescimos}, 135.5, 53.95, 54.5, 6.35},
        {QStringLiteral("(=) Valor Cobrado"), {v.valorCobrado}, 135.5, 60.3, 54.5, 6.35},
        {QStringLiteral("Pagador"), {v.sacadoNome, v.sacadoRua, v.sacadoCep}, 0, 66.7, 135.5, 15.1},
        {QStringLiteral("Sacador / Avalista "), {v.avalistaNome, v.avalistaInscricao}, 0, 66.7, 190, 15.1, 6, true},
        {QStringLiteral("CPF/CNPJ do Pagador"), {v.sacadoInscricao}, 135.5, 66.7, 54.5, 15.1},
        {QStringLiteral("Código de Baixa"), {v.codigoBaixa}, 135.5, 66.7, 54.5, 15.1},
        {QStringLiteral("Autenticação mecânica - Ficha de Compensação"), {}, 136.5, 82.3, 50.3, 14.3},
    };
}

// A title whose compensation form has a value in every cell that can hold one.
TgbTitulo tituloCompleto()
{
    TgbTitulo t;
    preencherBoleto(t, QStringLiteral("001"));
    t.SetLocalPagamento(QStringLiteral("Pagável em qualquer banco"));
    // Two lines, so that the grid also checks them drawn as one text joined by a line break.
    t.SetInstrucoes({QStringLiteral("Não receber após 30 dias"), QStringLiteral("Multa de 2% após o vencimento")});
    // The amounts agree with the title's 1.234,50: less 10,00 and plus 2,50 makes the 1.227,00
    // charged. They also differ from each other, so a value found in the wrong cell cannot pass
    // for the right one.
    t.DescontoAbatimento = Currency::fromCents(1000);
    t.ValorOutrosCreditos = Currency::fromCents(250);
    t.ValorCobrado = Currency::fromCents(122700);
    t.SacadoAvalista.SetNome(QStringLiteral("Cooperativa Oeste"));
    t.SacadoAvalista.SetNumeroCPFCGC(QStringLiteral("98765432000110"));
    return t;
}

bool dentro(const QRectF& caixa, const QRectF& r)
{
    // The box is widened by 0.01 mm on each side, so that a text lying exactly on the border is
    // not rejected for floating-point rounding.
    return caixa.adjusted(-0.01, -0.01, 0.01, 0.01).contains(r);
}

TEST(SlipPages, CompensationFormGrid)
{
    kavro::ScopedWorkstationClock relogio(Agora);
    TgbTitulo t = tituloCompleto();
    const ValoresBoleto v = PrepararBoleto(t, TLayoutBoleto::TBoleto, Agora.date());
    const report::Document d = MontarBoleto(v)->layout();
    ASSERT_EQ(d.pageCount(), 1);
    const QRectF area = RetanguloCompensacao(d);
    ASSERT_FALSE(area.isNull());
    EXPECT_DOUBLE_EQ(area.left(), 10);
    // With no optional area the form follows the receipt directly: a 5 mm top margin plus 97.1 mm
    // of receipt puts it at 102.1.
    EXPECT_DOUBLE_EQ(area.top(), 5 + 97.1);
    const report::Page& p = d.pages.back();
    for (const Celula& c : gradeCompensacao(v)) {
        SCOPED_TRACE((c.legenda + u'|' + c.valores.join(u'|')).toStdString());
        // Moves the cell from form to page coordinates. The due date's cell, at 135.5 and 9.8,
        // becomes 145.5 and 111.9 on the page.
        const QRectF celula(area.left() + c.x, area.top() + c.y, c.w, c.h);
        const report::TextItem* leg = nullptr;
        // The payer's receipt on the same page repeats many of these captions and values, so equal
        // text is not enough and the match has to lie inside the cell.
        for (const report::TextItem* ti : testes::textosIguais(p, c.legenda))
            if (dentro(celula, ti->rect))
                leg = ti;
        if (!c.legenda.isEmpty()) {
            ASSERT_NE(leg, nullptr);
            EXPECT_EQ(leg->font.pointSizeF(), 6);
        }
        for (const QString& valor : c.valores) {
            if (valor.isEmpty())
                continue;       // a cell this bank leaves empty
            const report::TextItem* val = nullptr;
            for (const report::TextItem* ti : testes::textosIguais(p, valor))
                if (dentro(celula, ti->rect))
                    val = ti;
            ASSERT_NE(val, nullptr) << valor.toStdString();
            EXPECT_EQ(val->font.pointSizeF(), c.pt);
            EXPECT_EQ(val->font.bold(), c.negrito);
            if (leg) {
                // A value may start level with its caption, as the beneficiary's can when printed
                // beside it, but never above it.
                EXPECT_GE(val->rect.top(), leg->rect.top());
            }
        }
    }
    const report::TextItem* linha = acharTexto(p, v.linhaDigitavel);
    ASSERT_NE(linha, nullptr);
    // The line is centred, yet its rectangle starts at the cell's left edge: the item keeps the
    // whole frame, not the extent of the letters.
    EXPECT_NEAR(linha->rect.left(), area.left() + 59.5, 0.01);
    EXPECT_TRUE(linha->alignment & Qt::AlignHCenter);

    // the bar code fills its 109.8 by 13 mm frame at the form's foot
    QRectF barras;
    // Joins every bar into one rectangle. The union starts from a null rectangle, which Qt ignores
    // when uniting, so the page's origin is not drawn in.
    for (const report::DrawCommand& cmd : p.commands)
        if (const auto* b = std::get_if<report::BarsItem>(&cmd))
            for (const QRectF& r : b->rects)
                barras |= r;
    EXPECT_NEAR(barras.left(), area.left(), 0.01);
    EXPECT_NEAR(barras.width(), 109.8, 0.01);
    EXPECT_NEAR(barras.height(), 13, 0.01);
    // The frame is 14.3 mm high and the bars 13, which leaves 1.3 mm to spare.
    EXPECT_TRUE(dentro(QRectF(area.left(), area.top() + 82.3, 109.8, 14.3), barras));
}

// The PDF holds the same texts in the same cells.
TEST(SlipPages, CompensationFormGridInThePdf)
{
    if (!testes::temPoppler())
        GTEST_SKIP() << "poppler-utils absent";
    kavro::ScopedWorkstationClock relogio(Agora);
    TgbTitulo t = tituloCompleto();
    const ValoresBoleto v = PrepararBoleto(t, TLayoutBoleto::TBoleto, Agora.date());
    const report::Document d = MontarBoleto(v)->layout();
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("grade.pdf"));
    ASSERT_TRUE(report::writePdf(d, pdf));
    const std::vector<testes::PalavraPdf> palavras = testes::palavrasPdf(pdf, 1);
    ASSERT_FALSE(palavras.empty());
    const QRectF area = RetanguloCompensacao(d);
    for (const Celula& c : gradeCompensacao(v)) {
        // Words are gathered by position, so a text that drifted out of its cell in the PDF is
        // missing here even though the page still contains it.
        const QString celula = testes::textoNaCaixa(palavras, QRectF(area.left() + c.x, area.top() + c.y, c.w, c.h));
        SCOPED_TRACE(celula.toStdString());
        // Runs of spaces and line breaks do not survive as such among the PDF's words, so the
        // expected text is reduced to single spaces first. An empty caption or value is contained
        // in any text and passes.
        EXPECT_TRUE(celula.contains(c.legenda.simplified())) << c.legenda.toStdString();
        for (const QString& valor : c.valores)
            EXPECT_TRUE(celula.contains(valor.simplified().replace(u'\n', u' '))) << valor.toStdString();
    }
}

// The beneficiary's lines: beside the caption over the address, or under the caption without one.
TEST(SlipPages, BeneficiaryLines)
{
    struct Linhas {
        double legenda, nome, endereco;     // mm from the area's top; endereco < 0: no address line
        // The name's distance from the area's left edge: 12.7 when it stands beside the caption,
        // 2.1 when it stands under it.
        double xNome;
    };
    struct Caso {
        const char* banco;
        bool comEndereco;
        Linhas recibo, ficha, compensacao;
    };
    // In the last row the compensation form of 021 keeps the positions without an address although
    // the title has one: that area prints no address line, while the other two do.
    const Caso casos[] = {
        {"001", true, {16.7, 16.1, 19.6, 12.7}, {16.1, 15.6, 19.1, 12.7}, {17.2, 16.7, 20.1, 12.7}},
        {"001", false, {16.1, 18.8, -1, 2.1}, {15.6, 18.0, -1, 2.1}, {16.1, 19.1, -1, 2.1}},
        {"021", true, {16.7, 16.1, 19.6, 12.7}, {16.1, 15.6, 19.1, 12.7}, {16.1, 19.1, -1, 2.1}},
    };
    const QString endereco = QStringLiteral("Rodovia SC 283, km 5 - Chapecó/SC");
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.banco) + (c.comEndereco ? " with address" : " without"));
        TgbTitulo t;
        preencherBoleto(t, QString::fromLatin1(c.banco));
        // The registration form is switched on and the delivery receipt stays off, which gives
        // three beneficiary cells on a single page.
        t.ImprimeFichaRegistro = tSim;
        t.Cedente.SetEnderecoCedente(c.comEndereco ? endereco : QString());
        const report::Document d = LayoutTitulo(t, EscolherLayout(t));
        ASSERT_EQ(d.pageCount(), 1);
        const report::Page& p = d.pages.front();
        const auto legendas = testes::textosIguais(p, QStringLiteral("Beneficiário"));
        const auto nomes = testes::textosIguais(p, QStringLiteral("FRIGORÍFICO SERRA AZUL LTDA"));
        const auto enderecos = testes::textosIguais(p, endereco);
        ASSERT_EQ(legendas.size(), 3u);
        ASSERT_EQ(nomes.size(), 3u);
        // The tops of receipt, registration form and compensation form: 5, 102.1 and 191.8 mm. The
        // texts found are matched to them by index, so they must come in this order down the page.
        const double topos[3] = {5, 5 + 97.1, 5 + 97.1 + 89.7};
        const Linhas* linhas[3] = {&c.recibo, &c.ficha, &c.compensacao};
        // Counts only the areas that print an address. The list of addresses skips the others, so
        // it cannot be indexed by area; the final comparison also catches an address printed where
        // none belongs.
        std::size_t comLinha = 0;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(legendas[i]->rect.top(), topos[i] + linhas[i]->legenda, 0.01);
            EXPECT_NEAR(nomes[i]->rect.top(), topos[i] + linhas[i]->nome, 0.01);
            EXPECT_NEAR(nomes[i]->rect.left(), 10 + linhas[i]->xNome, 0.01);
            if (linhas[i]->endereco >= 0) {
                ASSERT_LT(comLinha, enderecos.size());
                EXPECT_NEAR(enderecos[comLinha]->rect.top(), topos[i] + linhas[i]->endereco, 0.01);
                EXPECT_EQ(enderecos[comLinha]->font.pointSizeF(), 5);
                ++comLinha;
            }
        }
        EXPECT_EQ(enderecos.size(), comLinha);
    }
}

// Which placeholder picture stands in each header, and whether the bank's name prints beside it.
TEST(SlipPages, BankPictureAndName)
{
    struct Caso {
        const char* banco;
        int registrada;
        bool logo, nome;
    };
    // Bank 399 appears twice because its layouts differ: the registered slip prints the name
    // beside the picture, the unregistered one the picture alone.
    for (const Caso& c : {Caso{"001", 1, false, true}, Caso{"033", 1, true, false}, Caso{"399", 1, true, true},
                          Caso{"356", 1, true, true}, Caso{"104", 1, true, false}, Caso{"399", 0, true, false},
                          Caso{"021", 1, true, false}, Caso{"004", 1, false, true}}) {
        SCOPED_TRACE(std::string(c.banco) + " " + std::to_string(c.registrada));
        TgbTitulo t;
        preencherBoleto(t, QString::fromLatin1(c.banco));
        t.CobrancaRegistrada = c.registrada;
        // With both optional areas on, a slip has four headers, so picture and name must each
        // appear four times or not at all.
        t.ImprimeComprovanteEntrega = aSim;
        t.ImprimeFichaRegistro = tSim;
        const report::Document d = LayoutTitulo(t, EscolherLayout(t));
        const QImage logo = LogoBanco(QString::fromLatin1(c.banco));
        // Pictures are compared by their pixels. Any picture other than this bank's is counted
        // apart and must not occur, so a bank without a logo has no picture anywhere in its slip.
        int logos = 0, outras = 0;
        for (const report::Page& p : d.pages)
            for (const report::DrawCommand& cmd : p.commands)
                if (const auto* i = std::get_if<report::ImageItem>(&cmd))
                    ++(i->image == logo ? logos : outras);
        EXPECT_EQ(logos, c.logo ? 4 : 0);
        EXPECT_EQ(outras, 0);
        const QString nome = t.Cedente.ContaBancaria.Banco.Nome();
        std::size_t nomes = 0;
        for (const report::Page& p : d.pages)
            nomes += testes::textosIguais(p, nome).size();
        // the report title and the payment-place caption carry the name too, inside longer texts
        EXPECT_EQ(nomes, c.nome ? 4u : 0u);
    }
}

TEST(SlipPdf, WritesOnePrivateFilePerCall)
{
    SaidaInstalada saida;
    kavro::ScopedWorkstationClock relogio(Agora);
    TgbTitulo t;
    preencherBoleto(t, QStringLiteral("001"));
    // Characters that could leave the folder or upset a file name become underscores one for one:
    // "../NF 1" turns into "___NF_1", followed directly by the date 14022025 and the time 093005.
    t.SetNumeroDocumento(QStringLiteral("../NF 1"));
    // An old line is left in the list to show that GerarPDF replaces its content; this title has
    // no instructions, so the list must end up empty.
    QStringList mensagem{QStringLiteral("antiga")};
    const QString a = GerarPDF(t, QStringLiteral("X"), QStringLiteral("A"), mensagem);
    // The clock stands still, so both calls build the same name. The second file gets the suffix
    // _2 and does not overwrite the first.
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
    // Operation "X" only writes the file; nothing goes to the printer or the preview.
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
        // One entry per print, holding the printer's name; an empty name means that no particular
        // printer was asked for.
        std::vector<QString> impressos;
        std::size_t visualizados;
    };
    const QStringList lista{QStringLiteral("Laser Expedição"), QStringLiteral("Microsoft Print to pdf"),
                            QStringLiteral("Outro PDF")};
    // Origin "B" looks for a PDF printer, whatever the case of the letters, and takes the earlier
    // of the two in the list. If there is none it still prints, with an empty name. Origin "A"
    // does not look at the list.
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
        // The title's instructions come back through the list whatever the operation, also when
        // the slip is printed or previewed.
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
    // The number of files is compared before and after, since a failed call returns no name to
    // look for.
    const auto antes = QDir(pasta).entryList(QDir::Files).size();
    struct Caso {
        const char* nome;
        std::function<void(TgbTitulo&)> mudar;
        QString mensagem;       // empty: the engine's own message, not checked here
    };
    // Makes a change that sets only the number. The inner function keeps the pointer and not a
    // copy, which holds because the texts passed in are literals.
    const auto nosso = [](const char* n) { return [n](TgbTitulo& t) { t.SetNossoNumero(QString::fromLatin1(n)); }; };
    // Every row spoils one thing in an otherwise good title, so the error can be traced to it.
    const Caso casos[] = {
        {"empty", nosso(""), QStringLiteral("Nosso Número em branco ou Inválido ()!")},
        {"zero", nosso("0"), QStringLiteral("Nosso Número em branco ou Inválido (0)!")},
        {"zeros", nosso("0000000"), QStringLiteral("Nosso Número em branco ou Inválido (0000000)!")},
        {"not a number", nosso("abc"), {}},
        {"no due date", [](TgbTitulo& t) { t.DataVencimento = QDate(); }, {}},
        {"unknown bank", [](TgbTitulo& t) { t.Cedente.ContaBancaria.Banco.SetCodigo(QStringLiteral("999")); }, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TgbTitulo t;
        preencherBoleto(t, QStringLiteral("001"));
        c.mudar(t);
        QStringList mensagem{QStringLiteral("antiga")};
        QString nome = QStringLiteral("none");
        // Printing is requested, so a slip that got past the failure would show up in the output's
        // list. The name is assigned only if the call returns; keeping "none" proves that it
        // threw.
        const QString erro = testes::mensagemDe([&] { nome = GerarPDF(t, QStringLiteral("I"), QStringLiteral("A"), mensagem); });
        EXPECT_EQ(nome, QStringLiteral("none"));
        if (c.mensagem.isEmpty()) {
            // Where the wording is not fixed, the test still demands that an error came and that
            // it carries some text.
            EXPECT_NE(erro, QStringLiteral("<no error>"));
            EXPECT_FALSE(erro.isEmpty());
        } else {
            EXPECT_EQ(erro, c.mensagem);
        }
    }
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files).size(), antes);
    EXPECT_TRUE(saida.saida.impressos.empty());
    EXPECT_TRUE(saida.saida.visualizados.empty());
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
    // Only the returned list matters here, so the file is removed at once.
    QFile::remove(GerarPDF(t, QStringLiteral("X"), QStringLiteral("A"), mensagem));
    EXPECT_EQ(mensagem, linhas);
    const report::Document d = LayoutTitulo(t, TLayoutBoleto::TBoleto);
    // The caller gets all ten lines back, but the slip carries the first nine, drawn as one text
    // joined by line breaks.
    EXPECT_NE(acharTexto(d.pages.back(), linhas.mid(0, 9).join(u'\n')), nullptr);
}

TEST(SlipImages, BlackAndWhiteSlipAndCompensationForm)
{
    // The pictures below are compared pixel by pixel, so each rendering has to print the same
    // processing date.
    kavro::ScopedWorkstationClock relogio(Agora);
    TgbTitulo t;
    // Bank 104 has a layout of its own, which makes it possible to tell that the picture uses the
    // generic one.
    preencherBoleto(t, QStringLiteral("104"));
    const QImage boleto = ImagemBoleto(t);
    ASSERT_FALSE(boleto.isNull());
    EXPECT_EQ(boleto.depth(), 1);
    // the generic layout, whatever the bank
    const auto pagina1 = [&](TLayoutBoleto layout) {
        // The same resolution and a plain threshold are needed for an exact match; Qt's default
        // dithering would scatter the grey edge pixels differently.
        return report::renderPage(LayoutTitulo(t, layout).pages.front(), DpiImagemBoleto)
            .convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    };
    EXPECT_TRUE(boleto == pagina1(TLayoutBoleto::TBoleto));
    EXPECT_FALSE(boleto == pagina1(TLayoutBoleto::TBoleto104));
    const QImage ficha = ImagemFichaCompensacao(t);
    ASSERT_FALSE(ficha.isNull());
    EXPECT_LT(ficha.height(), boleto.height() / 2);
    // The pictures saved here are for looking at; the test checks only that they could be written.
    const QString saida = QStringLiteral(KAVRO_BINARY_DIR "/test-output/boletos");
    QDir().mkpath(saida);
    for (const char* banco : {"001", "021", "104", "399"}) {
        TgbTitulo b;
        preencherBoleto(b, QString::fromLatin1(banco));
        // Bank 399 has to be unregistered to give the fourth layout; registered, it would repeat
        // TBoleto and overwrite the picture of 001, since the files are named after the layout.
        b.CobrancaRegistrada = QByteArray(banco) == "399" ? 0 : 1;
        const TLayoutBoleto layout = EscolherLayout(b);
        const report::Document d = LayoutTitulo(b, layout);
        EXPECT_TRUE(report::renderPage(d.pages.front(), 100).save(saida + u'/' + NomeLayout(layout) + QStringLiteral(".png")));
    }
}

} // namespace
} // namespace kavro::banking
