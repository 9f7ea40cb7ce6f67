/*
 * Lays out the A4 listing of payable titles as a banded report and previews it over an open query.
 * relatorioTitulosPagar draws the header, detail, summary and footer bands from one column table
 * and keeps only a pointer to the data source. imprimeRelatorioTitulos fills in the user, wraps
 * the query in a source and goes through previewSobreConsulta, which holds the query's controls
 * off meanwhile. The query, the source and the report must therefore stay alive until the preview
 * has returned.
 */
#include "payables/RelatorioTitulosPagar.h"

#include "core/U_KAVRO_Sessao.h"
#include "framework/widgets/FramedForm.h"
#include "framework/report/QueryReportSource.h"
#include "framework/report/U_Preview.h"
#include "platform/db/Query.h"

#include <optional>

namespace kavro::payables {

namespace {

// Also marks the amount columns: captions and fields are right-aligned when a column's format has
// this text, so a column given another number format would lose that alignment.
constexpr const char* kValorListagem = "##,##0.00";

// The header logo: the current company's, read once.
const std::optional<QImage>& logotipoListagem()
{
    // An absent logo is kept too: once the first call finds none, the later listings of the run go
    // without the image.
    static const std::optional<QImage> logo = core::logotipoEmpresa();
    return logo;
}

} // namespace

std::unique_ptr<report::Report> relatorioTitulosPagar(const report::DataSource& titulos, const EstadoRelatorioTitulos& estado)
{
    using report::makeFont;
    auto r = std::make_unique<report::Report>();
    r->title = QStringLiteral("Listagem de Títulos a Pagar");
    r->page.margins = QMarginsF(8, 8, 8, 8);
    r->setDataSource(&titulos);

    report::Band& cabecalho = r->addBand(report::BandKind::PageHeader, 30);
    if (const auto& logo = logotipoListagem())
        cabecalho.addImage({0, 0, 30, 15}, *logo);
    cabecalho.addText({35, 0, 160, 8}, QStringLiteral("Listagem de Títulos a Pagar")).setFont(makeFont(13, true));
    const struct {
        const char* rotulo;
        bool marcado;
        double x;
    } marcas[] = {{"Abertos", estado.abertos, 35}, {"Liquidados", estado.liquidados, 65}, {"Vencidos", estado.vencidos, 100},
                  {"PagFor", estado.pagFor, 130}};
    for (const auto& m : marcas)
        cabecalho.addText({m.x, 10, 32, 5}, (m.marcado ? QStringLiteral("[X] ") : QStringLiteral("[ ] ")) + QString::fromUtf8(m.rotulo));
    cabecalho.addText({35, 16, 20, 5}, QStringLiteral("Empresa:")).setFont(makeFont(8, true));
    cabecalho.addText({55, 16, 140, 5}, estado.empresa);
    // Captions, detail fields and totals take their positions from this table. Each column starts
    // where the one before ends (129 + 16 = 145, 145 + 16 = 161), and the last ends at 177 + 17 =
    // 194, the A4 width of 210 less the two margins of 8. Widening a column means shifting all
    // those to its right.
    const struct {
        const char* titulo;
        const char* campo;
        double x, w;
        const char* formato;
    } colunas[] = {{"Emp.", "CODIGO_EMPRESA", 0, 9, nullptr},
                   {"Chave", "SEQUENCIAL_TITULO_PAGAR", 9, 15, nullptr},
                   {"Esp.", "CODIGO_ESPECIE", 24, 9, nullptr},
                   {"Número", "NUMERO_TITULO", 33, 18, nullptr},
                   {"Favorecido", "RAZAO_SOCIAL_FORNECEDOR", 51, 44, nullptr},
                   {"Emissão", "DATA_EMISSAO", 95, 17, "dd/mm/yyyy"},
                   {"Vencimento", "DATA_VENCIMENTO", 112, 17, "dd/mm/yyyy"},
                   {"Vr. Original", "VALOR", 129, 16, kValorListagem},
                   {"Vr. Aberto", "VALOR_ABERTO", 145, 16, kValorListagem},
                   {"Vr. Atualizado", "VALOR_ATUALIZADO", 161, 16, kValorListagem},
                   {"Vr.Pago", "VALOR_PAGO", 177, 17, kValorListagem}};
    for (const auto& c : colunas) {
        report::TextElement& t = cabecalho.addText({c.x, 24, c.w, 5}, QString::fromUtf8(c.titulo));
        t.setFont(makeFont(7, true));
        // The texts are compared, not the pointers; columns without a format are ruled out first.
        if (c.formato && QLatin1String(c.formato) == QLatin1String(kValorListagem))
            t.setAlignment(Qt::AlignRight);
    }
    cabecalho.addLine({0, 29.5}, {194, 29.5}, 0.2);

    report::Band& linha = r->addBand(report::BandKind::Detail, 5);
    for (const auto& c : colunas) {
        report::TextElement& t = linha.addField({c.x, 0, c.w, 5}, QString::fromLatin1(c.campo), c.formato ? QString::fromLatin1(c.formato) : QString());
        t.setFont(makeFont(7, false));
        if (c.formato && QLatin1String(c.formato) == QLatin1String(kValorListagem))
            t.setAlignment(Qt::AlignRight);
    }

    report::Band& resumo = r->addBand(report::BandKind::Summary, 8);
    resumo.addLine({129, 0.5}, {194, 0.5}, 0.2);
    resumo.addText({100, 2, 28, 5}, QStringLiteral("Total")).setFont(makeFont(8, true));
    // Each sum is registered under a name of its own and then placed by that name. Its x and width
    // are looked up in the column table, so TOTAL_VALOR lands at 129 with width 16, under "Vr.
    // Original". A field missing from the table would keep x and width 0.
    for (const char* campo : {"VALOR", "VALOR_ABERTO", "VALOR_ATUALIZADO", "VALOR_PAGO"}) {
        const QString nome = QStringLiteral("TOTAL_") + QString::fromLatin1(campo);
        r->addAggregate(nome, report::AggregateKind::Sum, QString::fromLatin1(campo));
        double x = 0, w = 0;
        for (const auto& c : colunas)
            if (QLatin1String(c.campo) == QLatin1String(campo)) {
                x = c.x;
                w = c.w;
            }
        resumo.addAggregate({x, 2, w, 5}, nome, QString::fromLatin1(kValorListagem)).setAlignment(Qt::AlignRight);
    }

    report::Band& rodape = r->addBand(report::BandKind::PageFooter, 8);
    rodape.addLine({0, 0.5}, {194, 0.5}, 0.2);
    rodape.addText({0, 2, 40, 5}, QString::fromLatin1(kNomeSistemaRelatorio)).setFont(makeFont(7, false));
    rodape.addText({45, 2, 15, 5}, QStringLiteral("Emissão:")).setFont(makeFont(7, false));
    rodape.addPrintDate({60, 2, 40, 5}, QStringLiteral("mm/dd/yyyy h:nn:ss")).setFont(makeFont(7, false));
    rodape.addPageNumber({100, 2, 30, 5}, QStringLiteral("Página %1")).setFont(makeFont(7, false));
    rodape.addText({130, 2, 64, 5}, QStringLiteral("Usuário: ") + estado.usuario).setFont(makeFont(7, false));
    return r;
}

void imprimeRelatorioTitulos(db::Query& lista, EstadoRelatorioTitulos estado, QWidget* dono)
{
    // The state came by value, so filling in the user leaves the caller's copy as it was.
    if (estado.usuario.isEmpty())
        estado.usuario = core::usuarioAtual();
    // Declared before the report, so it is destroyed after it; the report holds its address.
    framework::QueryReportSource fonte(&lista);
    std::unique_ptr<report::Report> r = relatorioTitulosPagar(fonte, estado);
    previewSobreConsulta(lista, *r, dono);
}

void previewSobreConsulta(db::Query& consulta, report::Report& relatorio, QWidget* dono)
{
    consulta.disableControls();
    // The destructor turns the controls back on however the function is left, an exception
    // included. Being declared before the preview, it runs after the preview form has been
    // released.
    struct Religa {
        db::Query& q;
        ~Religa() { q.enableControls(); }
    } religa{consulta};
    framework::FormPtr<framework::TF_Preview> preview(framework::makeForm<framework::TF_Preview>(dono));
    preview->Execute(relatorio);
}

} // namespace kavro::payables
