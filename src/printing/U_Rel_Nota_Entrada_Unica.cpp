/*
 * Drives a small print dialog: it shows an invoice's number and company from a row owned by the
 * caller, takes a destination company code, looks it up, and previews or prints the report for it.
 * Typing, F3 and the search button all end in EmpresaDestinoIDExit, which fills in the company
 * name and sets EmpresaDestinoOK. Both print buttons meet in imprime, which repeats that check
 * before it builds the report. The report object lives on the stack of imprime, for as long as the
 * preview or the printing takes.
 */
#include "printing/U_Rel_Nota_Entrada_Unica.h"

#include "framework/search/C_PesquisaGlobal2.h"
#include "framework/report/U_Preview.h"
#include "platform/core/Exceptions.h"
#include "platform/report/Renderer.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"
#include "printing/U_Relatorio_Nota_Entrada_Unica.h"

#include "ui_U_Rel_Nota_Entrada_Unica.h"

#include <QAction>
#include <QLineEdit>
#include <QPrintDialog>
#include <QToolButton>

namespace kavro::printing {

namespace {

// A column missing from the row gives empty text here, so the dialog still opens; the report
// itself throws for a missing column.
QString textoCampo(const db::Query& q, const char* nome)
{
    const db::Field* f = q.findField(QString::fromLatin1(nome));
    return f ? f->asString() : QString();
}

} // namespace

TF_Rel_Nota_Entrada_Unica::TF_Rel_Nota_Entrada_Unica(const db::Query& notaEntrada, QWidget* parent)
    : framework::TF_Print_Form(parent), ui_(std::make_unique<Ui::TF_Rel_Nota_Entrada_Unica>()), notaEntrada_(notaEntrada)
{
    setObjectName(QStringLiteral("F_Rel_Nota_Entrada_Unica"));
    setWindowTitle(QStringLiteral("Nota de Entrada"));
    ui_->setupUi(clientArea());
    resize(433, 208);
    NotaEntradaID = ui_->NotaEntradaID;
    EmpresaOrigemID = ui_->EmpresaOrigemID;
    EmpresaOrigemRazaoSocial = ui_->EmpresaOrigemRazaoSocial;
    EmpresaDestinoID = ui_->EmpresaDestinoID;
    BtnPesquisaEmpresaDestino = ui_->BtnPesquisaEmpresaDestino;
    EmpresaDestinoRazaoSocial = ui_->EmpresaDestinoRazaoSocial;

    // The statement is set once; a lookup changes just the parameter and reopens the query.
    BuscaEmpresa.sql() << "SELECT CODIGO_EMPRESA, RAZAO_SOCIAL"
                       << "  FROM KAVRO_FIS.EMPRESA"
                       << " WHERE CODIGO_EMPRESA = :CodEmpresa";

    // F3 in the destination runs the search while its button is enabled
    auto* f3 = new QAction(EmpresaDestinoID);
    f3->setObjectName(QStringLiteral("EmpresaDestinoID_F3"));
    f3->setShortcut(QKeySequence(Qt::Key_F3));
    // The shortcut fires while the code field itself has the focus, not anywhere in the dialog.
    f3->setShortcutContext(Qt::WidgetShortcut);
    EmpresaDestinoID->addAction(f3);
    ui::connectGuarded(f3, &QAction::triggered, this, [this] {
        if (BtnPesquisaEmpresaDestino->isEnabled())
            BtnPesquisaEmpresaDestino->click();
    });
    ui::connectGuarded(BtnPesquisaEmpresaDestino, &QToolButton::clicked, this,
                       [this] { BtnPesquisaEmpresaDestinoClick(BtnPesquisaEmpresaDestino); });
    // Qt emits editingFinished on Return as well as on loss of focus, so the lookup can run more
    // than once for the same text.
    ui::connectGuarded(EmpresaDestinoID, &QLineEdit::editingFinished, this,
                       [this] { EmpresaDestinoIDExit(EmpresaDestinoID); });
}

TF_Rel_Nota_Entrada_Unica::~TF_Rel_Nota_Entrada_Unica() = default;

void TF_Rel_Nota_Entrada_Unica::FormShow(QObject* Sender)
{
    framework::TF_Print_Form::FormShow(Sender);
    NotaEntradaID->setText(textoCampo(notaEntrada_, "NOTA_ENTRADA"));
    EmpresaOrigemID->setText(textoCampo(notaEntrada_, "CODIGO_EMPRESA"));
    EmpresaOrigemRazaoSocial->setText(textoCampo(notaEntrada_, "RAZAO_SOCIAL_EMPRESA"));
}

void TF_Rel_Nota_Entrada_Unica::BtnPesquisaEmpresaDestinoClick(QObject* /*Sender*/)
{
    if (EmpresaDestinoID->isEnabled())
        EmpresaDestinoID->setFocus();
    framework::TF_PesquisaGlobal2* pesquisa = framework::F_PesquisaGlobal2;
    if (!pesquisa)
        throw Error(QStringLiteral("A pesquisa não está disponível."));
    const QVariant codigo = pesquisa->Open(QStringLiteral("SELECT CODIGO_EMPRESA \"Código Empresa\", RAZAO_SOCIAL \"Razão Social\""
                                                          " FROM KAVRO_FIS.EMPRESA"),
                                           1, 2, 1, framework::pgWordSearch);
    // A null answer leaves the typed code, the name and the flag as they were.
    if (codigo.isNull())
        return;
    // setText does not emit editingFinished, so the check is called by hand; without it the name
    // and the flag would still belong to the earlier code.
    EmpresaDestinoID->setText(db::convert::toString(codigo));
    EmpresaDestinoIDExit(EmpresaDestinoID);
}

void TF_Rel_Nota_Entrada_Unica::EmpresaDestinoIDExit(QObject* /*Sender*/)
{
    // The flag drops first, so an early return or a failing query leaves the destination
    // unaccepted.
    EmpresaDestinoOK = false;
    const QString texto = EmpresaDestinoID->text().trimmed();
    if (texto.isEmpty())
        return;
    // a code that is no integer names no company
    bool numero = false;
    const qlonglong codigo = texto.toLongLong(&numero);
    if (!numero) {
        EmpresaDestinoRazaoSocial->clear();
        return;
    }
    BuscaEmpresa.close();
    BuscaEmpresa.paramByName(QStringLiteral("CodEmpresa")).setAsInteger(codigo);
    BuscaEmpresa.open();
    EmpresaDestinoRazaoSocial->setText(BuscaEmpresa.isEmpty() ? QString()
                                                              : BuscaEmpresa.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString());
    EmpresaDestinoOK = !BuscaEmpresa.isEmpty();
    BuscaEmpresa.close();
}

void TF_Rel_Nota_Entrada_Unica::B_VisualizaClick(QObject* Sender)
{
    framework::TF_Print_Form::B_VisualizaClick(Sender);
    imprime(Sender);
}

void TF_Rel_Nota_Entrada_Unica::B_ImprimeClick(QObject* Sender)
{
    framework::TF_Print_Form::B_ImprimeClick(Sender);
    imprime(Sender);
}

// Sender chooses the path: B_Visualiza leads to the preview, another sender to the printer.
void TF_Rel_Nota_Entrada_Unica::imprime(QObject* Sender)
{
    // The text goes on as typed, apart from outer blanks: "007" finds company 7, yet the report
    // shows "007".
    const QString destino = EmpresaDestinoID->text().trimmed();
    if (destino.isEmpty()) {
        ui::dialogs().error(QStringLiteral("A empresa destino deve ser informada!"));
        EmpresaDestinoID->setFocus();
        throw Abort();
    }
    // the check of the destination's exit, also for a text its exit has not seen
    EmpresaDestinoIDExit(EmpresaDestinoID);
    if (!EmpresaDestinoOK) {
        ui::dialogs().warning(QStringLiteral("A empresa %1 não existe.").arg(destino));
        EmpresaDestinoID->setFocus();
        throw Abort();
    }
    TF_Relatorio_Nota_Entrada_Unica relatorio(notaEntrada_);
    relatorio.setEmpresaDestino(destino);
    if (Sender == static_cast<QObject*>(B_Visualiza)) {
        framework::FormPtr<framework::TF_Preview> preview(framework::makeForm<framework::TF_Preview>());
        // The lambda holds relatorio by reference, so it must not be called once imprime has
        // returned; a call reads the items again.
        preview->Execute([&relatorio] { return relatorio.documento(); });
        return;
    }
    // Declining the print dialog returns before documento() runs, so the item query is not opened.
    if (ui::dialogs().exec(*PrintDialog1()) != QDialog::Accepted)
        return;
    report::print(relatorio.documento(), *printer());
}

} // namespace kavro::printing
