/*
 * Fills a title with fixed data for slip tests, finds texts among the drawing commands of a report
 * page, and reads a written PDF back through poppler's command-line programs. The PDF readers
 * share one process runner that gives empty bytes when a program cannot start or hangs, so such
 * failures surface as -1 or as empty results. Positions go in and come out in millimetres; the
 * conversions to points and pixels stay inside. The words of palavrasPdf suit textoNaCaixa, and
 * the strips of faixasPdf suit lerFaixa.
 */
#include "SlipTestSupport.h"

#include "Interleaved2of5.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>

namespace kavro::banking::testes {

// Only the bank code varies; the other values are the same for whichever bank is passed, so tests
// can compare against fixed texts.
void preencherBoleto(TgbTitulo& t, const QString& banco)
{
    TgbContaBancaria& c = t.Cedente.ContaBancaria;
    c.Banco.SetCodigo(banco);
    c.SetCodigoAgencia(QStringLiteral("1234"));
    c.SetDigitoAgencia(QStringLiteral("5"));
    c.SetPostoAgencia(QStringLiteral("07"));
    c.SetNumeroConta(QStringLiteral("56789"));
    c.SetDigitoConta(QStringLiteral("0"));
    c.SetTipoConta(QStringLiteral("03"));
    c.SetNumeroContrato(QStringLiteral("3456789"));
    c.SetDigitoContrato(QStringLiteral("1"));
    c.SetCIP(QStringLiteral("865"));
    t.Cedente.SetCodigoCedente(QStringLiteral("7654321"));
    t.Cedente.SetDigitoCodigoCedente(QStringLiteral("9"));
    t.Cedente.SetCodigoConvenio(QStringLiteral("1234567"));
    t.Cedente.SetCodigoEmpresaBanco(QStringLiteral("87654321"));
    t.Cedente.SetNome(QStringLiteral("Frigorífico Serra Azul Ltda"));
    t.Cedente.SetRazaoSocial(QStringLiteral("Frigorífico Serra Azul Ltda"));
    t.Cedente.SetNumeroCPFCGC(QStringLiteral("12345678000195"));
    t.Cedente.TipoInscricao = tiPessoaJuridica;
    t.Sacado.SetNome(QStringLiteral("Açougue São João"));
    t.Sacado.TipoInscricao = tiPessoaFisica;
    t.Sacado.SetNumeroCPFCGC(QStringLiteral("12345678909"));
    t.Sacado.Endereco.SetRua(QStringLiteral("Rua das Flores"));
    t.Sacado.Endereco.SetNumero(QStringLiteral("120"));
    t.Sacado.Endereco.SetComplemento(QStringLiteral("Sala 2"));
    t.Sacado.Endereco.SetBairro(QStringLiteral("Centro"));
    t.Sacado.Endereco.SetCidade(QStringLiteral("Chapecó"));
    t.Sacado.Endereco.SetEstado(QStringLiteral("SC"));
    t.Sacado.Endereco.SetCEP(QStringLiteral("89801000"));
    t.SetCarteira(QStringLiteral("09"));
    t.SetNossoNumero(QStringLiteral("1234567"));
    t.SetNumeroDocumento(QStringLiteral("NF4521/1"));
    t.EspecieDocumento = edDuplicataMercantil;
    t.DataDocumento = QDate(2025, 2, 10);
    t.DataVencimento = QDate(2025, 3, 10);
    // The amount is given in cents: 123450 is 1234.50.
    t.ValorDocumento = Currency::fromCents(123450);
    t.SetParcela(QStringLiteral("001"));
    // Agrees with the due date above: 10 March 2025 is day 31 + 28 + 10 = 069, followed by the
    // year's last digit, 5. Change the two together.
    t.SetDataJuliana(QStringLiteral("0695"));
    t.CobrancaRegistrada = 1;
}

// Compares the whole text, so a longer text that merely contains `texto` does not count. The
// pointer leads into page.commands and holds only while the page lives and its commands stay
// unchanged.
const report::TextItem* acharTexto(const report::Page& page, const QString& texto)
{
    for (const report::DrawCommand& c : page.commands)
        if (const auto* t = std::get_if<report::TextItem>(&c); t && t->text == texto)
            return t;
    return nullptr;
}

std::vector<const report::TextItem*> textosIguais(const report::Page& page, const QString& texto)
{
    std::vector<const report::TextItem*> r;
    for (const report::DrawCommand& c : page.commands)
        if (const auto* t = std::get_if<report::TextItem>(&c); t && t->text == texto)
            r.push_back(t);
    // Stable, so texts with the same top edge keep the order in which they were drawn.
    std::stable_sort(r.begin(), r.end(), [](auto* a, auto* b) { return a->rect.top() < b->rect.top(); });
    return r;
}

namespace {

// Blocks until the program ends and returns its standard output. The exit code is not looked at:
// callers judge by the output alone.
QByteArray executar(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000)) {
        // Reached on a failed start as well as after 60 seconds. The second wait lets a killed
        // process end before QProcess is destroyed.
        p.kill();
        p.waitForFinished(5000);
        return {};
    }
    return p.readAllStandardOutput();
}

// A point is 1/72 inch and an inch 25.4 mm, so dividing points by this gives millimetres: 72
// points become 25.4 mm.
constexpr double PontosPorMm = 72 / 25.4;

} // namespace

bool temPoppler()
{
    for (const char* p : {"pdftoppm", "pdftotext", "pdfinfo"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(p)).isEmpty())
            return false;
    return true;
}

int paginasPdf(const QString& pdf)
{
    const QString info = QString::fromUtf8(executar(QStringLiteral("pdfinfo"), {pdf}));
    // The multiline option lets ^ match at the start of the "Pages:" line, which is not the first
    // line of the output.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"),
                                                         QRegularExpression::MultilineOption).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QStringList textosPdf(const QString& pdf)
{
    QStringList paginas = QString::fromUtf8(executar(QStringLiteral("pdftotext"),
                                                     {QStringLiteral("-layout"), pdf, QStringLiteral("-")}))
                              .split(u'\f');
    // pdftotext ends each page with a form feed, so two pages split into three pieces, the last
    // one empty. Only that one piece goes; a blank last page before it is kept. Empty output
    // leaves an empty list.
    if (!paginas.isEmpty() && paginas.back().trimmed().isEmpty())
        paginas.removeLast();
    return paginas;
}

std::vector<PalavraPdf> palavrasPdf(const QString& pdf, int pagina)
{
    const QString n = QString::number(pagina);
    // The same number as first and last page limits the output to that page; poppler counts pages
    // from 1.
    const QString xhtml = QString::fromUtf8(executar(
        QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf,
                                      QStringLiteral("-")}));
    static const QRegularExpression palavra(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::vector<PalavraPdf> r;
    for (const QRegularExpressionMatch& m : palavra.globalMatch(xhtml)) {
        QString t = m.captured(5);
        // The ampersand is decoded last. Done first, a literal "&lt;" in the PDF, written as
        // "&amp;lt;", would be decoded twice and end up as "<".
        t.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        const QPointF a(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF b(m.captured(3).toDouble(), m.captured(4).toDouble());
        r.push_back({QRectF(a / PontosPorMm, b / PontosPorMm), t});
    }
    return r;
}

QString textoNaCaixa(const std::vector<PalavraPdf>& palavras, const QRectF& mm)
{
    std::vector<const PalavraPdf*> dentro;
    // The centre decides, so a word that sticks out over the edge of the box still counts, and
    // belongs to one of two neighbouring boxes.
    for (const PalavraPdf& p : palavras)
        if (mm.contains(p.mm.center()))
            dentro.push_back(&p);
    // one line: words whose centres lie within half a millimetre of each other
    std::stable_sort(dentro.begin(), dentro.end(), [](auto* a, auto* b) {
        if (qAbs(a->mm.center().y() - b->mm.center().y()) > 0.5)
            return a->mm.center().y() < b->mm.center().y();
        return a->mm.left() < b->mm.left();
    });
    QStringList textos;
    for (const PalavraPdf* p : dentro)
        textos << p->texto;
    return textos.join(u' ');
}

std::vector<QImage> faixasPdf(const QString& pdf, const QRectF& mm, int dpi)
{
    QTemporaryDir pasta;
    const double px = dpi / 25.4;
    // The crop options take pixels at the chosen resolution: at 254 dpi a millimetre is 10 pixels,
    // so a left edge of 12.5 mm becomes -x 125.
    executar(QStringLiteral("pdftoppm"),
             {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-x"),
              QString::number(qRound(mm.left() * px)), QStringLiteral("-y"), QString::number(qRound(mm.top() * px)),
              QStringLiteral("-W"), QString::number(qRound(mm.width() * px)), QStringLiteral("-H"),
              QString::number(qRound(mm.height() * px)), pdf, pasta.filePath(QStringLiteral("faixa"))});
    // The images are loaded into memory here, because the temporary folder and its files go when
    // the function returns.
    std::vector<QImage> r;
    // pdftoppm numbers its pages with as many digits as the last one has, so the names sort in order
    for (const QString& f : QDir(pasta.path()).entryList({QStringLiteral("faixa-*.pgm")}, QDir::Files, QDir::Name))
        r.emplace_back(pasta.filePath(f));
    return r;
}

QString lerFaixa(const QImage& img, int topo, int altura)
{
    QString ultimo = QStringLiteral("no scan line");
    // Tries five rows at sixths of the height, leaving out both edges: topo 100 and altura 60 give
    // rows 110, 120, 130, 140 and 150.
    for (int k = 1; k < 6; ++k) {
        ultimo = test::decodeInterleaved2of5(img, topo + altura * k / 6);
        if (ultimo.size() == 44)
            return ultimo;
    }
    return ultimo;
}

} // namespace kavro::banking::testes
