/*
 * Turns a title into laid-out slip pages and hands them to a preview, a printer, a PDF file or a
 * bitmap. MontarTitulo does the shared work, filling the values and then laying out the report
 * from them; GerarPDF runs the same two steps itself, to pass out the instruction lines and pick
 * the printer in between. Previewing, printing and the PDF printer search go through one
 * process-wide output, which definirSaidaBoleto must have installed first. The picture functions
 * never touch that output.
 */
#include "banking/print/gbSaidaBoleto.h"

#include "banking/print/gbBoletoLayout.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/report/Renderer.h"

#include <QDir>
#include <QFile>

namespace kavro::banking {

namespace {

// Not owned here: an output has to be removed with nullptr before it is destroyed.
SaidaBoleto* g_saida = nullptr;

// Keeps letters, digits, "-" and "_"; anything else (a separator, a dot) becomes "_".
QString nomeSeguro(const QString& texto)
{
    // Unicode letters count, so accented ones stay; "12/345.6" becomes "12_345_6".
    QString s;
    s.reserve(texto.size());
    for (QChar c : texto)
        s += c.isLetterOrNumber() || c == u'-' || c == u'_' ? c : QChar(u'_');
    return s;
}

QString digitos(const QString& texto)
{
    QString s;
    for (QChar c : texto)
        if (c.isDigit())
            s += c;
    return s;
}

// Creates the file exclusively so that no other call of the same second gets its name.
QString criarArquivoUnico(const QString& pasta, const QString& base)
{
    // NewOnly makes the open fail when the file exists, so testing and claiming the name are one
    // step. The empty file left behind holds the name for the caller. A folder that refuses every
    // write also ends in the error, after all the numbers are tried.
    for (int n = 1; n < 10000; ++n) {
        const QString nome = pasta + base + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + QStringLiteral(".pdf");
        QFile f(nome);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return nome;
    }
    throw kavro::Error(QStringLiteral("Não foi possível criar o arquivo do boleto em %1").arg(pasta));
}

} // namespace

SaidaBoleto& saidaBoleto()
{
    if (!g_saida)
        throw kavro::Error(QStringLiteral("A saída de boletos (visualização e impressão) não está instalada"));
    return *g_saida;
}

void definirSaidaBoleto(SaidaBoleto* ASaida)
{
    g_saida = ASaida;
}

BoletoMontado MontarTitulo(TgbTitulo& ATitulo, TLayoutBoleto ALayout)
{
    BoletoMontado b;
    b.valores = PrepararBoleto(ATitulo, ALayout, kavro::workstationToday());
    b.documento = MontarBoleto(b.valores)->layout();
    return b;
}

void SelecionarImpressoraPDF(BoletoMontado& ABoleto)
{
    // With no output installed this throws rather than leaving the printer as it was.
    for (const QString& nome : saidaBoleto().Impressoras())
        if (nome.toUpper().contains(u"PDF")) {
            ABoleto.impressora = nome;
            return;
        }
}

void Visualizar(TgbTitulo& ATitulo)
{
    const BoletoMontado b = MontarTitulo(ATitulo, EscolherLayout(ATitulo));
    saidaBoleto().Visualizar(b.documento);
}

void Imprimir(TgbTitulo& ATitulo)
{
    const BoletoMontado b = MontarTitulo(ATitulo, EscolherLayout(ATitulo));
    saidaBoleto().Imprimir(b.documento, b.impressora);
}

QString GerarPDF(TgbTitulo& ATitulo, const QString& AOperacao, const QString& AOrigemGeracao,
                 QStringList& AMensagemInstrucao)
{
    const QString pasta = kavro::buscarPastaTemporaria();
    if (pasta.isEmpty())
        throw kavro::Error(QStringLiteral("A pasta temporária da biblioteca não pôde ser criada"));
    // One clock reading gives both the file name and the slip's date, so they agree even around
    // midnight.
    const QDateTime agora = kavro::workstationNow();
    const QString base = QStringLiteral("Tit") + nomeSeguro(ATitulo.NossoNumero() + ATitulo.NumeroDocumento())
        + digitos(agora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));

    BoletoMontado b;
    b.valores = PrepararBoleto(ATitulo, EscolherLayout(ATitulo), agora.date());
    // Handed over before layout and writing, so the caller has the lines even if a later step
    // throws.
    AMensagemInstrucao = b.valores.instrucoes;
    if (AOrigemGeracao != u"A")
        SelecionarImpressoraPDF(b);
    b.documento = MontarBoleto(b.valores)->layout();

    const QString arquivo = criarArquivoUnico(pasta, base);
    if (!report::writePdf(b.documento, arquivo)) {
        // The name was claimed with an empty file, which must not stay behind as a broken PDF.
        QFile::remove(arquivo);
        throw kavro::Error(QStringLiteral("O boleto não pôde ser gravado em %1").arg(arquivo));
    }
    // Only the first character counts, and its case matters; an empty text gives a null character,
    // which matches neither branch.
    const QChar op = AOperacao.isEmpty() ? QChar() : AOperacao.at(0);
    if (op == u'I')
        saidaBoleto().Imprimir(b.documento, b.impressora);
    else if (op == u'V')
        saidaBoleto().Visualizar(b.documento);
    return arquivo;
}

QImage ImagemBoleto(TgbTitulo& ATitulo)
{
    const BoletoMontado b = MontarTitulo(ATitulo, TLayoutBoleto::TBoleto);
    if (b.documento.pages.empty())
        return {};
    return report::renderPage(b.documento.pages.front(), DpiImagemBoleto)
        .convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

QImage ImagemFichaCompensacao(TgbTitulo& ATitulo)
{
    // The form is on the slip's last page: the first one when the optional areas are off, the
    // second when both are on.
    const BoletoMontado b = MontarTitulo(ATitulo, TLayoutBoleto::TBoleto);
    const QRectF mm = RetanguloCompensacao(b.documento);
    if (mm.isNull())
        return {};
    const QImage pagina = report::renderPage(b.documento.pages.back(), DpiImagemBoleto)
                              .convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    // Millimetres to pixels: 150 / 25.4 is about 5.906, so 100 mm becomes 590 whole pixels.
    const double px = DpiImagemBoleto / 25.4;
    const QRect r(int(mm.left() * px), int(mm.top() * px), int(mm.width() * px), int(mm.height() * px));
    // Clipped to the page, because QImage::copy would pad the parts outside it.
    return pagina.copy(r.intersected(pagina.rect()));
}

} // namespace kavro::banking
