/*
 * Copies a query's rows into an in-memory report source and draws the parts the small reports have
 * in common, a title header and captioned field boxes. The copy walks the whole query up front, so
 * the report reads the memory source and not the query's cursor. The header and the boxes take
 * their fonts from one function, while positions and widths come from the caller.
 */
#include "edoc/papeis/RelatoriosEdoc.h"

#include "core/U_KAVRO_Sessao.h"
#include "framework/report/QueryReportSource.h"
#include "platform/report/Elements.h"

namespace kavro::edoc {

// Leaves the query at its end. Copies of a row are adjacent: rows A and B with copias 2 come out
// as A1, A2, B1, B2. With copias 0 the source has its columns but no rows.
std::shared_ptr<report::MemoryDataSource> copiaConsultaRelatorio(db::Query& consulta, int copias)
{
    auto fonte = std::make_shared<report::MemoryDataSource>();
    const framework::QueryReportSource tipos(&consulta);
    const QStringList nomes = consulta.fieldNames();
    for (const QString& nome : nomes)
        fonte->addColumn(nome, tipos.fieldType(nome));
    // VIA is declared after the query's columns because each row's values are appended in that
    // same order, with the copy number last.
    fonte->addColumn(QStringLiteral("VIA"), report::FieldType::Integer);
    for (consulta.first(); !consulta.eof(); consulta.next()) {
        QVariantList linha;
        for (const QString& nome : nomes)
            linha << consulta.fieldByName(nome).value();
        for (int via = 1; via <= copias; ++via) {
            // A fresh list for each copy, since addRow takes it by move and linha must stay whole
            // for the next one.
            QVariantList copia = linha;
            copia << via;
            fonte->addRow(std::move(copia));
        }
    }
    return fonte;
}

QFont fonteRelatorioEdoc(double pontos, bool negrito)
{
    QFont f = report::defaultFont();
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

void cabecalhoRelatorioEdoc(report::Band& banda, const QString& titulo, double largura)
{
    // The logo once: the company's, when it has one.
    if (const std::optional<QImage> logo = core::logotipoEmpresa(); logo && !logo->isNull())
        banda.addImage(QRectF(0, 0, 30, 16), *logo).name = QStringLiteral("ppLogoEmpresa");
    // The title starts at 32, clear of the 30-wide logo, and keeps that place when there is no
    // logo.
    banda.addText(QRectF(32, 4, largura - 32, 8), titulo).setFont(fonteRelatorioEdoc(12, true)).setAlignment(Qt::AlignCenter);
}

void campoRelatorioEdoc(report::Band& banda, double x, double y, double largura, const QString& rotulo, const QString& campo,
                        const QString& formato)
{
    // Within the height of 8 the caption takes 0.3 to 3.3 and the field 3.3 to 7.8, so neither
    // overlaps the other nor crosses the frame.
    banda.addBox(QRectF(x, y, largura, 8), 0.15);
    banda.addText(QRectF(x + 0.5, y + 0.3, largura - 1, 3), rotulo).setFont(fonteRelatorioEdoc(5.5));
    banda.addField(QRectF(x + 0.5, y + 3.3, largura - 1, 4.5), campo, formato);
}

} // namespace kavro::edoc
