/*
 * Lays out the printed payment history of one title and opens it in the preview.
 * imprimeHistoricoPagamento wraps the query in a report source, relatorioHistoricoPagamento builds
 * the bands over that source, and the finished report goes to the preview together with the query.
 * Payment rows reach the paper through fields that name the query's columns, while the title's
 * header and the summary are fixed texts taken from the two structs when the report is built. The
 * report is handed the address of its source, so the source has to outlive it.
 */
#include "payables/RelatorioHistoricoPagamento.h"

#include "core/U_KAVRO_Sessao.h"
#include "framework/report/QueryReportSource.h"
#include "payables/RelatorioTitulosPagar.h"
#include "platform/db/Query.h"

#include <QLocale>

namespace kavro::payables {

namespace {

// Doubles as the mark of a money column: the column loops compare this pointer, not the text, to
// decide on right alignment. A new amount column must name this constant, because an equal literal
// written out in the table need not have the same address.
constexpr const char* kValorHistorico = "#,0.00;-#,0.00";

// Brazilian separators with two decimals whatever the machine's locale: 1234.5 gives "1.234,50".
QString valorTexto(double v) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2); }

} // namespace

// Gives four lines when one settled amount is shown and five when both are; the summary band takes
// its height from that count.
std::vector<LinhaResumo> linhasResumoHistorico(const ResumoHistorico& r)
{
    std::vector<LinhaResumo> l{{QStringLiteral("Original"), r.original}, {QStringLiteral("Atualizado"), r.atualizado}};
    // The foreign panel is tested first: when it is hidden the national amount is printed under
    // its own caption, without a look at nacionalVisivel.
    if (!r.estrangeiraVisivel) {
        l.push_back({r.legendaNacional, r.liquidadoNacional});
    } else if (!r.nacionalVisivel) {
        l.push_back({r.legendaEstrangeira1, r.liquidadoEstrangeiro});
    } else {
        // With both panels shown the captions of the struct are not used; both lines read
        // "Liquidado", national above foreign.
        l.push_back({QStringLiteral("Liquidado"), r.liquidadoNacional});
        l.push_back({QStringLiteral("Liquidado"), r.liquidadoEstrangeiro});
    }
    l.push_back({QStringLiteral("Em Aberto"), r.emAberto});
    return l;
}

std::unique_ptr<report::Report> relatorioHistoricoPagamento(const report::DataSource& historico, const CabecalhoHistorico& c,
                                                           const ResumoHistorico& resumo)
{
    using report::makeFont;
    auto r = std::make_unique<report::Report>();
    r->title = QStringLiteral("Histórico Pagamento");
    // On A4 portrait, 210 less twice 6.35 leaves 197.3 of width, which is why the rules and the
    // last column end at 197.
    r->page.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->setDataSource(&historico);

    report::Band& cabecalho = r->addBand(report::BandKind::PageHeader, 42);
    // a logo that fails to load is left out
    if (const std::optional<QImage> logo = core::logotipoEmpresa())
        cabecalho.addImage({0, 0, 30, 15}, *logo);
    cabecalho.addText({35, 0, 160, 8}, QStringLiteral("Histórico Pagamento")).setFont(makeFont(13, true));
    const struct {
        const char* rotulo;
        QString valor;
        double x, y;
    } dados[] = {{"Empresa:", c.empresa, 35, 10},
                 {"Fornecedor:", c.fornecedor, 35, 16},
                 {"N° Título:", c.numeroTitulo, 35, 22},
                 {"Vencimento:", c.vencimento.toString(QStringLiteral("dd/MM/yyyy")), 100, 22},
                 {"Valor:", valorTexto(c.valor), 150, 22}};
    // Each caption takes 20 of width and its value starts right after it, so x in the table is the
    // caption's place.
    for (const auto& d : dados) {
        cabecalho.addText({d.x, d.y, 20, 5}, QString::fromUtf8(d.rotulo)).setFont(makeFont(8, true));
        cabecalho.addText({d.x + 20, d.y, 75, 5}, d.valor).setFont(makeFont(8, false));
    }
    // One table drives both the headings in the page header and the fields of the detail line, so
    // a changed x or w moves heading and value together. The columns join without gaps, each x
    // being the previous x plus w, up to 174 + 23 = 197.
    const struct {
        const char* titulo;
        const char* campo;
        double x, w;
        // The report's format strings write the month as mm and minutes as nn, unlike
        // QDate::toString above, where the month is MM. A null format leaves the field with an
        // empty format string.
        const char* formato;
    } colunas[] = {{"Conc.", "CONCILIADO", 0, 9, nullptr},         {"Data", "DATA", 9, 16, "dd/mm/yyyy"},
                   {"Tipo", "CODIGO_TIPO_BAIXA", 25, 10, nullptr}, {"Moeda", "CIFRA", 35, 10, nullptr},
                   {"Bruto", "VALOR_BRUTO", 45, 17, kValorHistorico}, {"Acréscimos", "ACRESCIMOS", 62, 17, kValorHistorico},
                   {"Descontos", "DESCONTOS", 79, 17, kValorHistorico}, {"Líquido", "VALOR_LIQUIDO", 96, 17, kValorHistorico},
                   {"Banco", "CODIGO_BANCO", 113, 10, nullptr},    {"Agência", "CODIGO_AGENCIA", 123, 12, nullptr},
                   {"Conta", "NUMERO_CONTA", 135, 17, nullptr},    {"Documento", "DOCUMENTO", 152, 22, nullptr},
                   {"Usuário", "USUARIO", 174, 23, nullptr}};
    for (const auto& col : colunas) {
        report::TextElement& t = cabecalho.addText({col.x, 35, col.w, 5}, QString::fromUtf8(col.titulo));
        t.setFont(makeFont(7, true));
        if (col.formato == kValorHistorico)
            t.setAlignment(Qt::AlignRight);
    }
    cabecalho.addLine({0, 41.5}, {197, 41.5}, 0.2);

    report::Band& linha = r->addBand(report::BandKind::Detail, 5);
    for (const auto& col : colunas) {
        report::TextElement& t =
            linha.addField({col.x, 0, col.w, 5}, QString::fromLatin1(col.campo), col.formato ? QString::fromLatin1(col.formato) : QString());
        t.setFont(makeFont(7, false));
        if (col.formato == kValorHistorico)
            t.setAlignment(Qt::AlignRight);
    }

    const std::vector<LinhaResumo> linhas = linhasResumoHistorico(resumo);
    // Five for each line plus a margin of 2 above and below: four lines make 24, five make 29. A
    // different step of y below needs the same change here.
    report::Band& sumario = r->addBand(report::BandKind::Summary, 4 + 5 * double(linhas.size()));
    sumario.addLine({130, 0.5}, {197, 0.5}, 0.2);
    double y = 2;
    for (const LinhaResumo& l : linhas) {
        sumario.addText({130, y, 35, 5}, l.legenda).setFont(makeFont(8, true));
        sumario.addText({165, y, 32, 5}, valorTexto(l.valor)).setAlignment(Qt::AlignRight);
        y += 5;
    }

    report::Band& rodape = r->addBand(report::BandKind::PageFooter, 8);
    rodape.addLine({0, 0.5}, {197, 0.5}, 0.2);
    rodape.addText({0, 2, 40, 5}, QString::fromLatin1(kNomeSistemaRelatorio)).setFont(makeFont(7, false));
    rodape.addText({45, 2, 15, 5}, QStringLiteral("Emissão :")).setFont(makeFont(7, false));
    rodape.addPrintDate({60, 2, 40, 5}, QStringLiteral("dd/mm/yyyy hh:nn:ss")).setFont(makeFont(7, false));
    rodape.addPageNumber({160, 2, 37, 5}, QStringLiteral("Página %1")).setFont(makeFont(7, false));
    return r;
}

void imprimeHistoricoPagamento(db::Query& historico, const CabecalhoHistorico& c, const ResumoHistorico& resumo, QWidget* dono)
{
    // Declared before the report, so it is destroyed after it and the report's pointer to it stays
    // valid to the end.
    framework::QueryReportSource fonte(&historico);
    std::unique_ptr<report::Report> r = relatorioHistoricoPagamento(fonte, c, resumo);
    previewSobreConsulta(historico, *r, dono);
}

} // namespace kavro::payables
