/*
 * Prints one invoice through a stored layout. The definition is read by its description, the
 * invoice and item queries are opened as report sources, and the report is laid out into a
 * document that goes to the printer, a PDF or the preview. Errors thrown while the document is
 * built are caught in the two imprimeLayoutNota functions, which show the message and return
 * false.
 */
#include "printing/ImpressaoLayoutNota.h"

#include "framework/widgets/FramedForm.h"
#include "framework/report/QueryReportSource.h"
#include "framework/report/U_Preview.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/report/PrinterSettings.h"
#include "platform/report/Renderer.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"
#include "printing/ConsultasImpressaoNotaFiscal.h"

#include <QPrinter>

namespace kavro::printing {

namespace {

const QString kNota = QStringLiteral("RBpp_NotaFiscal");
const QString kItens = QStringLiteral("RBpp_ItemNota");

// Every parameter receives the invoice key, whatever its name. Types are matched by position, and
// a parameter beyond the end of the list keeps the type it has.
std::unique_ptr<db::Query> abre(const ConsultaImpressao& consulta, double sequencialNota)
{
    auto q = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
    q->sql() = QStringList{consulta.sql};
    for (int i = 0; i < q->paramCount(); ++i) {
        if (i < int(consulta.parametros.size()))
            q->param(i).setDataType(consulta.parametros[size_t(i)].second);
        q->param(i).setAsFloat(sequencialNota);
    }
    q->open();
    return q;
}

bool temCampo(const db::Query& q, const QString& nome) { return q.findField(nome) != nullptr; }

} // namespace

DadosImpressaoNota::DadosImpressaoNota(double sequencialNota)
{
    const ConsultaImpressao nota = consultaNotaFiscalAtual();
    const ConsultaImpressao itens = consultaItemNotaAtual();
    nota_ = abre(nota, sequencialNota);
    itens_ = abre(itens, sequencialNota);
    // The sources get plain pointers to queries this object owns, so it must outlive any report
    // using fontes().
    fontes_.add(kNota, std::make_shared<framework::QueryReportSource>(nota_.get()));
    fontes_.add(kItens, std::make_shared<framework::QueryReportSource>(itens_.get()));
    // The first parameter's name doubles as the linking field. If either query lacks that field
    // the sources stay unlinked, though the items are still opened with the invoice key.
    if (itens_->paramCount() > 0) {
        const QString chave = itens_->param(0).name();
        if (temCampo(*nota_, chave) && temCampo(*itens_, chave))
            fontes_.link(kItens, kNota, chave, chave);
    }
}

DadosImpressaoNota::~DadosImpressaoNota() = default;

bool DadosImpressaoNota::notaEncontrada() const { return !nota_->isEmpty(); }

// A missing row and a blank definition stop with different messages, so the user can tell a wrong
// name from a layout not yet drawn.
QByteArray definicaoLayoutNota(const QString& descricao)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT LAYOUT FROM KAVRO_FIS.LAYOUT_NOTA_FISCAL L WHERE L.DESCRICAO = :NOME");
    q.paramByName(QStringLiteral("NOME")).setAsString(descricao);
    q.open();
    if (q.isEmpty())
        throw Error(QStringLiteral("O layout de nota fiscal \"%1\" não existe.").arg(descricao));
    const QString texto = q.field(0).asString();
    if (texto.trimmed().isEmpty())
        throw Error(QStringLiteral("O layout de nota fiscal \"%1\" ainda não foi desenhado.").arg(descricao));
    return texto.toUtf8();
}

report::Document documentoLayoutNota(const QByteArray& definicao, double sequencialNota)
{
    DadosImpressaoNota dados(sequencialNota);
    // Checked before the definition is parsed. The cast to an integer keeps a large key from
    // appearing in exponent form in the message.
    if (!dados.notaEncontrada())
        throw Error(QStringLiteral("A nota %1 não foi encontrada.").arg(qlonglong(sequencialNota)));
    auto relatorio = report::Report::fromDefinition(definicao, &dados.fontes());
    // The layout has to run here, while dados is alive, because the report was given a pointer to
    // its sources.
    return relatorio->layout();
}

report::Document noPapelDaImpressora(report::Document documento)
{
    const auto papel = report::CurrentPrinter::paper();
    if (!papel)
        return documento;
    // ExactMatch keeps a custom size from being replaced by a nearby standard one. Portrait then
    // uses the paper's width and height as given, without swapping them.
    const QPageSize tamanho(papel->sizeMm, QPageSize::Millimeter, papel->name, QPageSize::ExactMatch);
    for (report::Page& p : documento.pages) {
        p.pageSize = tamanho;
        p.orientation = QPageLayout::Portrait;
    }
    return documento;
}

bool imprimeLayoutNota(const QString& descricao, double sequencialNota, QPrinter& impressora)
{
    // Only the building is inside the try, so a failed lookup sends nothing to the printer, and an
    // exception from report::print passes to the caller.
    report::Document documento;
    try {
        documento = noPapelDaImpressora(documentoLayoutNota(definicaoLayoutNota(descricao), sequencialNota));
    } catch (const Error& e) {
        ui::dialogs().error(e.message());
        return false;
    }
    report::print(documento, impressora);
    return true;
}

bool imprimeLayoutNota(const QString& descricao, double sequencialNota, DestinoLayoutNota destino, const QString& arquivoPdf)
{
    // Only this route fits the pages to the current printer's paper; PDF and preview keep the page
    // size of the layout.
    if (destino == DestinoLayoutNota::Impressora) {
        QPrinter impressora(QPrinter::HighResolution);
        report::CurrentPrinter::applyTo(impressora);
        return imprimeLayoutNota(descricao, sequencialNota, impressora);
    }
    report::Document documento;
    try {
        documento = documentoLayoutNota(definicaoLayoutNota(descricao), sequencialNota);
    } catch (const Error& e) {
        ui::dialogs().error(e.message());
        return false;
    }
    // Here the result also reports whether the file was written, while the preview returns true
    // once Execute ends.
    if (destino == DestinoLayoutNota::Pdf)
        return report::writePdf(documento, arquivoPdf);
    framework::FormPtr<framework::TF_Preview> preview(framework::makeForm<framework::TF_Preview>());
    preview->Execute(std::move(documento));
    return true;
}

} // namespace kavro::printing
