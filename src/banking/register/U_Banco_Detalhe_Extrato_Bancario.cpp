/*
 * Edits one statement-history mapping, with a credit and a debit history code that behave alike.
 * Both sides share one path, with NaturezaHistorico choosing the pair of columns. A typed code
 * reaches saiHistorico when its field is left; a searched one is written by pesquisaHistorico,
 * which then calls saiHistorico itself. That method checks the code and fills in the description,
 * or clears it when there is no code.
 */
#include "banking/register/U_Banco_Detalhe_Extrato_Bancario.h"

#include "banking/register/ControlesCadastro.h"
#include "framework/search/C_PesquisaGlobal.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSource.h"

#include "ui_U_Banco_Detalhe_Extrato_Bancario.h"

#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace kavro::banking::cadastro {

TF_Banco_Detalhe_Extrato_Bancario* F_Banco_Detalhe_Extrato_Bancario = nullptr;

namespace {

// The code column and the description column of one side; both point to string literals, which
// live as long as the program.
struct CamposHistorico {
    const char* codigo;
    const char* descricao;
};

// Anything other than Credito selects the debit columns, so a further kind of history would need
// its own branch.
CamposHistorico camposDe(NaturezaHistorico natureza)
{
    return natureza == NaturezaHistorico::Credito ? CamposHistorico{"CODIGO_HISTORICO_BANCARIO", "DESC_HIST_CRE"}
                                                  : CamposHistorico{"CODIGO_HISTORICO_BANCARIO_DEB", "DESC_HIST_DEB"};
}

} // namespace

// The data source must not be null and stays owned by the caller; the dialog edits that source's
// current row directly.
TF_Banco_Detalhe_Extrato_Bancario::TF_Banco_Detalhe_Extrato_Bancario(db::DataSource* extrato, QWidget* parent)
    : framework::TF_DetailGrid2(parent), ui_(std::make_unique<Ui::TF_Banco_Detalhe_Extrato_Bancario>()),
      extrato_(extrato)
{
    F_Banco_Detalhe_Extrato_Bancario = this;
    setObjectName(QStringLiteral("F_Banco_Detalhe_Extrato_Bancario"));
    setWindowTitle(QStringLiteral("Banco Extrato Bancário"));
    ui_->setupUi(clientArea());
    resize(580, 300);
    MainTable = extrato->dataSet();

    DBEdit_Descricao = ui_->DBEdit_Descricao;
    DBEdit_Credito = ui_->DBEdit_Credito;
    B_Pesquisa_Credito = ui_->B_Pesquisa_Credito;
    DBText_Credito = ui_->DBText_Credito;
    DBEdit_Debito = ui_->DBEdit_Debito;
    B_Pesquisa_Debito = ui_->B_Pesquisa_Debito;
    DBText_Debito = ui_->DBText_Debito;
    DBCheckBox_Atualiza = ui_->DBCheckBox_Atualiza;
    DBRadioGroup_Forma = ui_->DBRadioGroup_Forma;
    FirstTabField = DBEdit_Descricao;

    const struct {
        framework::DataAware* editor;
        const char* campo;
    } campos[] = {{DBEdit_Descricao, "HISTORICO_CORRESPONDENTE"},
                  {DBEdit_Credito, "CODIGO_HISTORICO_BANCARIO"},
                  {DBText_Credito, "DESC_HIST_CRE"},
                  {DBEdit_Debito, "CODIGO_HISTORICO_BANCARIO_DEB"},
                  {DBText_Debito, "DESC_HIST_DEB"},
                  {DBCheckBox_Atualiza, "ATUALIZA_EXTRATO"},
                  {DBRadioGroup_Forma, "FORMA_BUSCA_HIST_BANCARIO"}};
    for (const auto& c : campos) {
        c.editor->setDataSource(extrato);
        c.editor->setDataField(QString::fromLatin1(c.campo));
    }
    DBCheckBox_Atualiza->ValueChecked = QStringLiteral("1");
    DBCheckBox_Atualiza->ValueUnchecked = QStringLiteral("0");
    DBRadioGroup_Forma->setItems(formasBusca());
    // Values pair with items by position: the first choice stores "0" and the second "1". The bank
    // detail grid uses the stored number as an index into the same formasBusca() list, so the
    // order there must not change.
    DBRadioGroup_Forma->setValues({QStringLiteral("0"), QStringLiteral("1")});

    DBEdit_Credito->OnExit = [this](QObject* s) { DBEdit_CreditoExit(s); };
    DBEdit_Debito->OnExit = [this](QObject* s) { DBEdit_DebitoExit(s); };
    // The field and its button lead to the same search.
    ligaPesquisa(DBEdit_Credito, B_Pesquisa_Credito, [this] { B_Pesquisa_CreditoClick(B_Pesquisa_Credito); });
    ligaPesquisa(DBEdit_Debito, B_Pesquisa_Debito, [this] { B_Pesquisa_DebitoClick(B_Pesquisa_Debito); });
}

TF_Banco_Detalhe_Extrato_Bancario::~TF_Banco_Detalhe_Extrato_Bancario()
{
    if (F_Banco_Detalhe_Extrato_Bancario == this)
        F_Banco_Detalhe_Extrato_Bancario = nullptr;
}

void TF_Banco_Detalhe_Extrato_Bancario::FormKeyPress(QObject* Sender, QChar& key)
{
    if (Sender == DBEdit_Descricao)
        aplicaCaixa(key, Caixa::Maiusculas);
    framework::TF_DetailGrid2::FormKeyPress(Sender, key);
}

void TF_Banco_Detalhe_Extrato_Bancario::DBEdit_CreditoExit(QObject*) { saiHistorico(NaturezaHistorico::Credito); }
void TF_Banco_Detalhe_Extrato_Bancario::DBEdit_DebitoExit(QObject*) { saiHistorico(NaturezaHistorico::Debito); }
void TF_Banco_Detalhe_Extrato_Bancario::B_Pesquisa_CreditoClick(QObject*) { pesquisaHistorico(NaturezaHistorico::Credito); }
void TF_Banco_Detalhe_Extrato_Bancario::B_Pesquisa_DebitoClick(QObject*) { pesquisaHistorico(NaturezaHistorico::Debito); }

// Brings the description into line with the code of one side. Outside insert or edit it does
// nothing, so leaving a field of a row being viewed changes nothing.
void TF_Banco_Detalhe_Extrato_Bancario::saiHistorico(NaturezaHistorico natureza)
{
    db::Query* extrato = extrato_->dataSet();
    if (!extrato || !extrato->editing())
        return;
    const CamposHistorico campos = camposDe(natureza);
    const QVariant codigo = extrato->fieldByName(QString::fromLatin1(campos.codigo)).value();
    db::Field& descricao = extrato->fieldByName(QString::fromLatin1(campos.descricao));
    // An emptied code takes its description with it; otherwise the old text would stay beside a
    // blank code.
    if (codigo.isNull()) {
        descricao.clear();
        return;
    }
    try {
        // The check runs before setValue, so when it aborts the description keeps its former
        // value.
        descricao.setValue(verificaHistoricoBancario(codigo, natureza));
    } catch (const Abort&) {
        // the focus goes back to the field once its exit has ended
        QPointer<QWidget> campo(natureza == NaturezaHistorico::Credito ? DBEdit_Credito : DBEdit_Debito);
        // A zero timer fires after the current event, when the focus change has finished; setting
        // the focus now would be undone by it. The dialog may be closed or destroyed by then,
        // hence the QPointer and the visibility test.
        QTimer::singleShot(0, campo, [campo] {
            if (campo && campo->isVisible())
                campo->setFocus();
        });
        // Passed on so that the action that caused the exit stops as well.
        throw;
    }
}

void TF_Banco_Detalhe_Extrato_Bancario::pesquisaHistorico(NaturezaHistorico natureza)
{
    framework::TF_PesquisaGlobal* pesquisa = framework::F_PesquisaGlobal;
    if (!pesquisa)
        throw Error(QStringLiteral("A pesquisa não está disponível."));
    preparaPesquisaHistoricos(pesquisa->Query, natureza);
    pesquisa->ResultField = 2;
    pesquisa->WordSearch = true;
    const QVariant codigo = pesquisa->Open();
    db::Query* extrato = extrato_->dataSet();
    // The row is put into edit only after a code was chosen, so a cancelled search leaves it
    // untouched.
    if (codigo.isNull() || !extrato || !extrato_->edit())
        return;
    extrato->fieldByName(QString::fromLatin1(camposDe(natureza).codigo)).setValue(codigo);
    // Writing the field from code causes no exit event, so the check and the description are
    // requested here. A searched code thus passes the same test as a typed one.
    saiHistorico(natureza);
}

} // namespace kavro::banking::cadastro
