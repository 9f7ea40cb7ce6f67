/*
 * Builds the frame of a listing: an A4 page, a header band with logo and title, and a footer with
 * system name, print date and page number. montaListagem connects the grid's model as the data
 * source, lets a callback turn grid columns into printed ones, and passes them to montaColunas.
 * That places them from left to right and turns the page to landscape when one does not fit. The
 * turn moves part of the footer, and ajustaLarguras then stretches the title and the registered
 * lines to the new width. Positions are reckoned in pixels and converted to millimetres for the
 * report.
 */
#include "framework/report/QuadroRelatorio.h"

#include "core/U_KAVRO_Sessao.h"
#include "framework/report/ModeloGrade.h"

#include <QTableView>

namespace kavro::framework {

const QString kNomeSistemaRelatorio = QStringLiteral("Kavro");

namespace {

constexpr double kAlturaCabecalhoPx = 56;
constexpr double kAlturaRodapePx = 22;
constexpr double kAlturaLogoPx = 47;
constexpr double kEsquerdaTituloPx = 160;
constexpr double kDeslocamentoPaisagemPx = 328;
constexpr double kEspacoEntreColunasPx = 10;

Qt::Alignment horizontal(Qt::Alignment a)
{
    // Drops the vertical flags, since callers add AlignVCenter themselves: right with top gives
    // right. Anything that is neither right nor centred, justified text included, becomes left.
    const Qt::Alignment h = a & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignRight)
        return Qt::AlignRight;
    if (h & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

void moveDireita(report::Element* e, double px)
{
    if (e)
        e->rect.translate(pxParaMm(px), 0);
}

} // namespace

QuadroRelatorio::QuadroRelatorio(const Opcoes& opcoes)
{
    using namespace report;
    // Only stored here; carregaLogotipo calls it, so a source set before that call is the one
    // used.
    fonteLogotipo = [] { return core::logotipoEmpresa(); };

    report_.title = opcoes.tituloRelatorio;
    report_.page.size = QPageSize(QPageSize::A4);
    report_.page.orientation = QPageLayout::Portrait;
    report_.page.margins = QMarginsF(10, 10, 10, 10);
    report_.printIfEmpty = opcoes.imprimeSeVazio;

    QRBand2 = &report_.addBand(BandKind::PageHeader, pxParaMm(kAlturaCabecalhoPx));
    QRBand2->printOnFirstPage = true;
    QRImage1 = &QRBand2->addImage(retanguloPx(0, 0, opcoes.larguraLogoPx, kAlturaLogoPx), QImage());
    QRImage1->name = QStringLiteral("QRImage1");
    QRImage1->fit = ImageElement::Fit::Stretch;
    // The width of 0 is temporary: ajustaLarguras, at the end of the constructor, moves the right
    // edge to that of the band.
    QRLabel1 = &QRBand2->addText(retanguloPx(kEsquerdaTituloPx, 8, 0, 28), QStringLiteral("Título do Relatório"));
    QRLabel1->name = QStringLiteral("QRLabel1");
    QRLabel1->setFont(makeFont(14)).setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    QRBand4 = &report_.addBand(BandKind::PageFooter, pxParaMm(kAlturaRodapePx));
    QRBand4->printOnLastPage = true;
    const auto texto = [this](const QString& nome, double x, double w, const QString& t) {
        TextElement& e = QRBand4->addText(retanguloPx(x, 5, w, 15), t);
        e.name = nome;
        e.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return &e;
    };
    QRLabel4 = texto(QStringLiteral("QRLabel4"), 0, 250, kNomeSistemaRelatorio);
    QRLabel5 = texto(QStringLiteral("QRLabel5"), 400, 50, QStringLiteral("Emissão:"));
    QRSysData1 = &QRBand4->addPrintDate(retanguloPx(452, 5, 130, 15), QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    QRSysData1->name = QStringLiteral("QRSysData1");
    QRSysData1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QRLabel6 = texto(QStringLiteral("QRLabel6"), 600, 45, QStringLiteral("Página:"));
    // Placed from the right edge of the portrait width; mudaParaPaisagem later shifts it by a
    // fixed distance.
    QRSysData2 = &QRBand4->addPageNumber(retanguloPx(larguraFaixaPx() - 70, 5, 70, 15));
    QRSysData2->name = QStringLiteral("QRSysData2");
    QRSysData2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    ajustaLarguras();
}

QuadroRelatorio::~QuadroRelatorio() = default;

report::LineElement* QuadroRelatorio::adicionaLinha(report::Band& faixa, const QString& nome, double yPx)
{
    report::LineElement& linha = faixa.addLine({0, pxParaMm(yPx)}, {pxParaMm(larguraFaixaPx()), pxParaMm(yPx)});
    linha.name = nome;
    // Registered so that ajustaLarguras can lengthen the line when the page turns.
    linhas_.push_back(&linha);
    return &linha;
}

void QuadroRelatorio::setTitulo(const QString& titulo)
{
    QRLabel1->text = titulo;
}

bool QuadroRelatorio::paisagem() const
{
    return report_.page.orientation == QPageLayout::Landscape;
}

double QuadroRelatorio::larguraFaixaPx() const
{
    // Computed afresh at each call, so the result changes as soon as the orientation does.
    return report_.page.contentWidth() / kMmPorPixel;
}

void QuadroRelatorio::mudaParaPaisagem()
{
    // A second pass would shift the footer elements again.
    if (paisagem())
        return;
    report_.page.orientation = QPageLayout::Landscape;
    // QRLabel4 is not in the list and stays at the left edge.
    for (report::Element* e : {static_cast<report::Element*>(QRLabel5), static_cast<report::Element*>(QRSysData1),
                               static_cast<report::Element*>(QRLabel6), static_cast<report::Element*>(QRSysData2)})
        moveDireita(e, kDeslocamentoPaisagemPx);
    // Has to follow the change of orientation, since it reads the new width.
    ajustaLarguras();
}

void QuadroRelatorio::ajustaLarguras()
{
    const double largura = pxParaMm(larguraFaixaPx());
    QRLabel1->rect.setRight(largura);
    // Only the end point's x changes; its height on the band is kept.
    for (report::LineElement* linha : linhas_)
        linha->line.setP2({largura, linha->line.p2().y()});
}

void QuadroRelatorio::carregaLogotipo()
{
    if (!QRImage1 || !QRImage1->visible || QRImage1Tag != 0)
        return;
    // Marked before the attempt, so a missing or failing logo is not asked for again.
    QRImage1Tag = 1;
    try {
        if (fonteLogotipo) {
            if (const std::optional<QImage> logo = fonteLogotipo())
                QRImage1->image = *logo;
        }
    } catch (...) {
        // a logo that cannot be read leaves the area empty
    }
}

int QuadroRelatorio::montaColunas(report::Band& cabecalho, report::Band& detalhe,
                                  const std::vector<ColunaImpressa>& colunas)
{
    const QFont negrito = report::makeFont(8, true);
    // Band heights are in millimetres; the rectangles below are given in pixels.
    const double alturaCabecalhoPx = cabecalho.height / kMmPorPixel;
    const double alturaDetalhePx = detalhe.height / kMmPorPixel;
    double direita = -1;   // right edge of the rightmost column placed; none yet
    int impressas = 0;
    for (const ColunaImpressa& coluna : colunas) {
        // Widths 100 and 50 give columns from 1 to 101 and from 111 to 161.
        const double esquerda = direita < 0 ? 1 : direita + kEspacoEntreColunasPx;
        const double borda = esquerda + coluna.larguraPx;
        // Columns already placed keep their positions; only the limit grows. The page turns at
        // most once and does not turn back.
        if (borda > larguraFaixaPx() && !paisagem())
            mudaParaPaisagem();
        // `direita` is not moved for a column left out, so a narrower one after it may still take
        // the place.
        if (borda > larguraFaixaPx())
            continue;   // does not fit even in landscape: left out

        report::TextElement& rotulo =
            cabecalho.addText(retanguloPx(esquerda, 2, coluna.larguraPx, alturaCabecalhoPx - 3), coluna.titulo);
        rotulo.setFont(negrito).setAlignment(horizontal(coluna.alinhamentoTitulo) | Qt::AlignVCenter);
        report::TextElement& dado =
            detalhe.addField(retanguloPx(esquerda, 1, coluna.larguraPx, alturaDetalhePx - 2), coluna.campo);
        dado.setAlignment(horizontal(coluna.alinhamentoDado) | Qt::AlignVCenter);

        direita = borda;
        ++impressas;
    }
    return impressas;
}

void QuadroRelatorio::montaListagem(const QTableView* grade, report::Band& cabecalho, report::Band& detalhe,
                                    const ColunaDaGrade& coluna)
{
    if (!grade || !grade->model())
        return;
    // The source reads the live model and not a copy, so the rows are fetched when the report asks
    // for them.
    report_.setDataSource(std::make_shared<ModeloDataSource>(grade->model()));
    std::vector<ColunaImpressa> colunas;
    for (const ColunaGrade& c : colunasDaGrade(*grade))
        if (std::optional<ColunaImpressa> impressa = coluna(c))
            colunas.push_back(*impressa);
    montaColunas(cabecalho, detalhe, colunas);
}

} // namespace kavro::framework
