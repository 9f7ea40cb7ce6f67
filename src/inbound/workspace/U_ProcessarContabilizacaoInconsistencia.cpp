/*
 * Records this session's accounting inconsistencies in the database, shows them in a modal grid
 * that can also print them, and deletes them afterwards. mostraInconsistenciasContabeis drives the
 * cycle: record, reabre, show when there are rows, clear. The grid and the report read the same
 * Q_Inconsistencia and share its cursor, so each walk over it puts the cursor back on the first
 * row. Both take their columns from kColunas.
 */
#include "inbound/workspace/U_ProcessarContabilizacaoInconsistencia.h"

#include "core/U_KAVRO_Sessao.h"
#include "platform/ui/EventGuard.h"
#include "platform/core/Clock.h"
#include "platform/db/Query.h"
#include "platform/report/Renderer.h"
#include "platform/report/Report.h"

#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::inbound {

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

// One column of both outputs: the grid uses the caption and the field, the report uses the width
// as well.
struct Coluna {
    const char* caption;
    const char* field;
    double widthMm;
};
// The widths add up to 190 mm and put the report's columns at 0, 18, 40, 70, 92 and 120 mm. A new
// field must exist in the query and also in the row source that montaRelatorio fills.
const Coluna kColunas[] = {{"Empresa", "CODIGO_EMPRESA", 18}, {"Data", "DATA", 22},      {"Chave", "CHAVE", 30},
                           {"Espécie", "ESPECIE", 22},       {"Documento", "DOCUMENTO", 28}, {"Descrição", "DESCRICAO", 70}};

void executaBloco(const QString& bloco)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << bloco;
    q.execSql();
}

// Calls the package's own reset first, then deletes the table rows. The DELETE is bound to the
// current session id, so rows recorded by other sessions stay.
void zeraInconsistencias()
{
    executaBloco("BEGIN KAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia; END;");
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "DELETE KAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO WHERE SESSION_ID = :SESSION_ID";
    q.paramByName("SESSION_ID").setAsString(q.database().session().sessionId);
    q.execSql();
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : framework::TF_Single_Form5(parent)
{
    F_ProcessarContabilizacaoInconsistencia = this;
    setObjectName("F_ProcessarContabilizacaoInconsistencia");
    setWindowTitle("Inconsistências Contábeis");
    resize(900, 480);

    Q_Inconsistencia = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
    // descricao holds the first 250 characters of descricao_erro for the grid, while i.* still
    // brings the full text that the report prints.
    Q_Inconsistencia->sql() << "select i.*,"
                            << "       substr(i.descricao_erro, 1, 250) descricao"
                            << "  from kavro_fis.inconsistencia_contabilizacao i"
                            << " where i.session_id = :session_id"
                            << "order by i.data,"
                            << "         i.especie";

    B_Imprime = addToolButton("B_Imprime", "&Imprime", "Imprimir o relatório");
    ui::connectGuarded(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(); });

    model_ = new QStandardItemModel(this);
    cxGrid1DBTableView1 = new QTableView(clientArea());
    cxGrid1DBTableView1->setObjectName("cxGrid1DBTableView1");
    cxGrid1DBTableView1->setModel(model_);
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
    lbTotal = new QLabel(clientArea());
    lbTotal->setObjectName("lbTotal");
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxGrid1DBTableView1);
    layout->addWidget(lbTotal);
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    // If a second instance has taken over the global pointer, destroying the first one must leave
    // it alone.
    if (F_ProcessarContabilizacaoInconsistencia == this)
        F_ProcessarContabilizacaoInconsistencia = nullptr;
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* Sender)
{
    framework::TF_Single_Form5::FormCreate(Sender);
    sEmpresaContabil = core::nomeEmpresa(core::empresaAtual().toDouble());
    const QString hoje = core::dataServidor().date().toString("dd/MM/yyyy");
    // The period is a single day, so the same date stands at both ends. montaRelatorio prints this
    // text and the company name, so FormCreate has to run before a report is made.
    sPeriodoContabil = hoje + " a " + hoje;
}

// Closing first makes open() run the query afresh with the session id just bound. The grid is then
// rebuilt from the rows, so it is a copy that changes only when this method runs again.
void TF_ProcessarContabilizacaoInconsistencia::reabre()
{
    Q_Inconsistencia->close();
    Q_Inconsistencia->paramByName("session_id").setAsString(Q_Inconsistencia->database().session().sessionId);
    Q_Inconsistencia->open();
    // clear() drops the header labels together with the rows, which is why the captions are set
    // again on each call.
    model_->clear();
    QStringList captions;
    for (const Coluna& c : kColunas)
        captions << QString::fromUtf8(c.caption);
    model_->setHorizontalHeaderLabels(captions);
    for (; !Q_Inconsistencia->eof(); Q_Inconsistencia->next()) {
        QList<QStandardItem*> row;
        for (const Coluna& c : kColunas)
            row << new QStandardItem(Q_Inconsistencia->fieldByName(c.field).asString());
        // The model takes ownership of the row's items, so nothing here deletes them.
        model_->appendRow(row);
    }
    Q_Inconsistencia->first();
    // %L1 groups the digits by the default locale: 1234 rows read 1.234 in Brazilian format.
    lbTotal->setText(QString("Total: %L1").arg(Q_Inconsistencia->recordCount()));
}

// Builds a new report on each call from the open query without running it again, so reabre must
// have been called before.
report::Document TF_ProcessarContabilizacaoInconsistencia::Relatorio()
{
    report::Report r;
    montaRelatorio(r);
    return r.layout();
}

void TF_ProcessarContabilizacaoInconsistencia::montaRelatorio(report::Report& r)
{
    auto rows = std::make_shared<report::MemoryDataSource>();
    // DATA stays a typed date so that the detail band can format it; the other columns are text.
    // The values passed to addRow below go by position and must keep this order.
    for (const char* f : {"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO"})
        rows->addColumn(f, QString(f) == "DATA" ? report::FieldType::Date : report::FieldType::String);
    for (Q_Inconsistencia->first(); !Q_Inconsistencia->eof(); Q_Inconsistencia->next())
        rows->addRow({Q_Inconsistencia->fieldByName("CODIGO_EMPRESA").asString(), Q_Inconsistencia->fieldByName("DATA").value(),
                      Q_Inconsistencia->fieldByName("CHAVE").asString(), Q_Inconsistencia->fieldByName("ESPECIE").asString(),
                      Q_Inconsistencia->fieldByName("DOCUMENTO").asString(),
                      Q_Inconsistencia->fieldByName("DESCRICAO_ERRO").asString()});
    Q_Inconsistencia->first();

    r.title = "Relação Inconsistências Contabilização";
    r.setDataSource(rows);
    const double w = r.page.contentWidth();
    report::Band& title = r.addBand(report::BandKind::PageHeader, 22);
    title.addText({0, 0, w, 7}, "Relação Inconsistências Contabilização")
        .setFont(report::makeFont(12, true))
        .setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    title.addText({0, 9, 20, 5}, "Empresa:");
    title.addText({20, 9, w - 20, 5}, sEmpresaContabil).name = "pplbEmpresa";
    title.addText({0, 14, 20, 5}, "Período:");
    title.addText({20, 14, w - 20, 5}, sPeriodoContabil).name = "pplbPeriodo";
    report::Band& heads = r.addBand(report::BandKind::ColumnHeader, 6);
    double x = 0;
    for (const Coluna& c : kColunas) {
        heads.addText({x, 0, c.widthMm, 5}, QString::fromUtf8(c.caption)).setFont(report::makeFont(8, true));
        x += c.widthMm;
    }
    heads.addLine({0, 5.5}, {w, 5.5});
    report::Band& detail = r.addBand(report::BandKind::Detail, 5);
    x = 0;
    for (const Coluna& c : kColunas) {
        // The row source has no DESCRICAO column, so the description switches to the full
        // DESCRICAO_ERRO here and is allowed to stretch below.
        const QString field = QString(c.field) == "DESCRICAO" ? "DESCRICAO_ERRO" : c.field;
        auto& t = detail.addField({x, 0, c.widthMm, 4.5}, field, field == "DATA" ? "dd/mm/yyyy" : QString());
        t.setFont(report::makeFont(8));
        if (field == "DESCRICAO_ERRO")
            t.setStretch();
        x += c.widthMm;
    }
    report::Band& footer = r.addBand(report::BandKind::PageFooter, 6);
    footer.addLine({0, 0.5}, {w, 0.5});
    footer.addText({0, 1, 20, 5}, "Emissão:");
    footer.addText({20, 1, 40, 5}, workstationToday().toString("dd/MM/yyyy"));
    // The label runs from w - 30 to w - 18 and the page number takes the last 18 mm: with w = 190
    // they start at 160 and 172.
    footer.addText({w - 30, 1, 12, 5}, "Pag.:");
    footer.addPageNumber({w - 18, 1, 18, 5});
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    QPrinter printer(QPrinter::HighResolution);
    report::print(Relatorio(), printer);
}

void mostraInconsistenciasContabeis()
{
    // Stands before the try, so an error while recording goes straight to the caller and neither
    // the form nor the cleanup runs.
    executaBloco("BEGIN KAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;");
    try {
        // The form's owner lives only inside the try block, so its scope ends before the rows are
        // cleared.
        framework::FormPtr<TF_ProcessarContabilizacaoInconsistencia> form(
            framework::makeForm<TF_ProcessarContabilizacaoInconsistencia>());
        form->reabre();
        if (!form->Q_Inconsistencia->isEmpty())
            form->ShowModal();
    } catch (...) {
        // The cleanup is repeated here because it must also run when opening or showing the form
        // fails. The first error is then rethrown, unless the cleanup itself raises and replaces
        // it.
        zeraInconsistencias();
        throw;
    }
    zeraInconsistencias();
}

} // namespace kavro::inbound
