/*
 * Edits one layout row through controls bound to the list's data source, and opens the report
 * designer on that layout. The button's path is strict: save a pending edit, take the description,
 * check that a designer is registered, load the stored definition under that description, then run
 * the designer with the data sources. Each step can end the click before the next one starts.
 */
#include "printing/U_LayoutNotaFiscalDetalhe.h"

#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "printing/IRelatoriosArmazenados.h"
#include "printing/LayoutNotaFiscal.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include "ui_U_LayoutNotaFiscalDetalhe.h"

#include <QPushButton>

namespace kavro::printing {

TF_LayoutNotaFiscalDetalhe::TF_LayoutNotaFiscalDetalhe(db::DataSource* layout, QWidget* parent)
    : framework::TF_DetailGrid5(parent), ui_(std::make_unique<Ui::TF_LayoutNotaFiscalDetalhe>())
{
    setObjectName(QStringLiteral("F_LayoutNotaFiscalDetalhe"));
    setWindowTitle(QStringLiteral("Detalhes Layout Nota Fiscal"));
    ui_->setupUi(clientArea());
    DBText1 = ui_->DBText1;
    DBEdit1 = ui_->DBEdit1;
    btnAbrirArquivo = ui_->btnAbrirArquivo;
    DBText1->setDataSource(layout);
    DBText1->setDataField(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"));
    DBEdit1->setDataSource(layout);
    DBEdit1->setDataField(QStringLiteral("DESCRICAO"));
    // typed in upper case
    connect(DBEdit1, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const QString maiusculas = texto.toUpper();
        if (maiusculas == texto)
            return;
        const int cursor = DBEdit1->cursorPosition();
        // setText does not emit textEdited, so this handler is not entered again, but it moves the
        // cursor to the end. Typing "b" inside "AC" gives "AbC" with the cursor at 2; "ABC" would
        // leave it at 3, so 2 is put back.
        DBEdit1->setText(maiusculas);
        DBEdit1->setCursorPosition(cursor);
    });
    FirstTabField = DBEdit1;
    ui::connectGuarded(btnAbrirArquivo, &QPushButton::clicked, this, [this] { btnAbrirArquivoClick(btnAbrirArquivo); });
}

TF_LayoutNotaFiscalDetalhe::~TF_LayoutNotaFiscalDetalhe() = default;

void TF_LayoutNotaFiscalDetalhe::btnAbrirArquivoClick(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    // the definition is written into the stored row: a new or changed row is saved first
    if (MainTable->editing()) {
        // Altera comes last, so an exception from Grava leaves the method before it and before the
        // designer.
        ExecutaOnExit();
        Grava();
        Altera();
    }
    // The trimmed description is the key for loading the definition, so a blank one is refused
    // below.
    const QString descricao = MainTable->fieldByName(QStringLiteral("DESCRICAO")).asString().trimmed();
    if (descricao.isEmpty()) {
        ui::dialogs().error(kDescricaoObrigatoria);
        throw Abort();
    }
    if (!framework::FormFactory<IDesignerRelatorio>::isSet()) {
        ui::dialogs().information(kDesignerIndisponivel);
        return;
    }
    std::optional<DefinicaoArmazenada> definicao = leDefinicaoLayout(descricao);
    if (!definicao)
        throw Error(QStringLiteral("O layout \"%1\" não foi encontrado.").arg(descricao));
    // Declared before the designer and therefore destroyed after it, so the data sources outlive
    // the form that uses them.
    DadosLayoutNotaFiscal dados(this);
    dados.abreCampos();
    auto designer = framework::FormFactory<IDesignerRelatorio>::create(this);
    designer->Executa(*definicao, dados.fontes());
}

} // namespace kavro::printing
