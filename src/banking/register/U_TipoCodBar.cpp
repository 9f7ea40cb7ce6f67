/*
 * Edits a layout type together with its lines. The header controls write into the caller's types
 * row, while the lines sit in Q_Config_Boleto, which reabreLinhas ties to the id of the current
 * type on showing and after a line is added or changed. FormCreate builds the line dialog on the
 * same lines source, so it must run before a button or double click reaches
 * ChamaCadastroConfigBoleto. That method keeps the order between saving the type, changing its
 * lines and reloading them.
 */
#include "banking/register/U_TipoCodBar.h"

#include "banking/AlteracaoConfigBoleto.h"
#include "banking/register/GradesCadastro.h"
#include "banking/register/RegrasBanco.h"
#include "banking/register/RegrasTipoCodBar.h"
#include "banking/register/U_Config_Boleto.h"
#include "banking/register/UpdateCadastro.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/EventGuard.h"
#include "framework/widgets/FormControlHelpers.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"

#include "ui_U_TipoCodBar.h"

#include <QToolButton>

namespace kavro::banking::cadastro {

TF_TipoCodBar* F_TipoCodBar = nullptr;

TF_TipoCodBar::TF_TipoCodBar(db::DataSource* tipos, QWidget* parent)
    : framework::TF_DetailGrid2(parent), ui_(std::make_unique<Ui::TF_TipoCodBar>()), tipos_(tipos)
{
    F_TipoCodBar = this;
    setObjectName(QStringLiteral("F_TipoCodBar"));
    setWindowTitle(QStringLiteral("Tipo de CodBar"));
    ui_->setupUi(clientArea());
    resize(580, 420);
    MainTable = tipos->dataSet();

    DBEdit_Codigo = ui_->DBEdit_Codigo;
    DBEdit_Descricao = ui_->DBEdit_Descricao;
    DBCheckBox_Padrao = ui_->DBCheckBox_Padrao;
    B_Adiciona = ui_->B_Adiciona;
    B_Modifica = ui_->B_Modifica;
    B_Exclui = ui_->B_Exclui;
    Grid_Linhas = ui_->Grid_Linhas;
    FirstTabField = DBEdit_Descricao;

    DBEdit_Codigo->setDataSource(tipos);
    DBEdit_Codigo->setDataField(QStringLiteral("ID_TIPO_CODBAR"));
    // The code is the type's key, so it is shown but cannot be typed over.
    framework::habilitaEdicaoControle(DBEdit_Codigo, false);
    DBEdit_Descricao->setDataSource(tipos);
    DBEdit_Descricao->setDataField(QStringLiteral("DESCRICAO"));
    DBCheckBox_Padrao->setDataSource(tipos);
    DBCheckBox_Padrao->setDataField(QStringLiteral("CODIGO_BARRA_PADRAO"));
    DBCheckBox_Padrao->ValueChecked = QStringLiteral("1");
    DBCheckBox_Padrao->ValueUnchecked = QStringLiteral("0");

    preparaLista(Q_Config_Boleto, QStringLiteral("Q_Config_Boleto"), sqlLinhasTipo(), Upd_Config_Boleto,
                 &preencheUpdateConfigBoleto);
    Q_Config_Boleto.keyFields = QStringList{QStringLiteral("SEQUENCIAL_CONFIG_BOLETO")};
    // idTipo() is read at each insert rather than here, so a new line belongs to the type that is
    // current at that moment.
    Q_Config_Boleto.afterInsert = [this](db::Query& q) { valoresNovaLinha(q, idTipo()); };
    // The line dialog only warns about a bad field name when the field is left, so the rule is
    // applied again before the row is posted.
    Q_Config_Boleto.beforePost = [](db::Query& q) { regraAntesGravarLinha(q); };

    // Lines are grouped under the text in DESCRICAO_TIPO, which the lines query therefore has to
    // deliver along with the five listed columns.
    Grid_Linhas->setDados(&DS_Config_Boleto, QStringLiteral("DESCRICAO_TIPO"), QStringLiteral("Tipo"),
                          {{QStringLiteral("ORDEM"), QStringLiteral("Ordem"), 60},
                           {QStringLiteral("NOME_CAMPO"), QStringLiteral("Campo"), 180},
                           {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição Campo"), 180},
                           {QStringLiteral("POSICAO"), QStringLiteral("Posição"), 60},
                           {QStringLiteral("TAMANHO"), QStringLiteral("Tamanho"), 60}});

    // The button pointer is captured by value, because the handler later compares it to tell add,
    // change and delete apart.
    for (QToolButton* b : {B_Adiciona, B_Modifica, B_Exclui})
        ui::connectGuarded(b, &QToolButton::clicked, this, [this, b] { ChamaCadastroConfigBoleto(b); });
    ui::connectGuarded(Grid_Linhas, &QAbstractItemView::doubleClicked, this, [this] {
        // A double click obeys the state of the change button, so it opens nothing while changing
        // is disabled.
        if (B_Modifica->isEnabled())
            ChamaCadastroConfigBoleto(B_Modifica);
    });
}

TF_TipoCodBar::~TF_TipoCodBar()
{
    // Does nothing if FormDestroy has already released the line dialog. Otherwise it is freed
    // here, while the query and source it is bound to still exist.
    configBoleto_.reset();
    if (F_TipoCodBar == this)
        F_TipoCodBar = nullptr;
}

void TF_TipoCodBar::FormCreate(QObject* Sender)
{
    framework::TF_DetailGrid2::FormCreate(Sender);
    configBoleto_.reset(framework::makeForm<TF_Config_Boleto>(&DS_Config_Boleto, this));
}

void TF_TipoCodBar::FormDestroy(QObject* Sender)
{
    configBoleto_.reset();
    framework::TF_DetailGrid2::FormDestroy(Sender);
}

void TF_TipoCodBar::FormShow(QObject* Sender)
{
    framework::TF_DetailGrid2::FormShow(Sender);
    // The current type may differ from the one at the last showing, so the lines are read afresh
    // before the grid is expanded.
    reabreLinhas();
    if (!Q_Config_Boleto.isEmpty())
        Grid_Linhas->expandAll();
}

// Gives a null value when there is no types dataset or it is closed, so callers need no check of
// their own.
QVariant TF_TipoCodBar::idTipo() const
{
    db::Query* tipos = tipos_->dataSet();
    return tipos && tipos->active() ? tipos->fieldByName(QStringLiteral("ID_TIPO_CODBAR")).value() : QVariant();
}

void TF_TipoCodBar::reabreLinhas()
{
    Q_Config_Boleto.close();
    // The id is bound between close and open, since the query reads its parameter on opening; an
    // open query would go on showing the previous type's lines.
    ligaNumero(Q_Config_Boleto, QStringLiteral("ID_TIPO_CODBAR"), idTipo());
    Q_Config_Boleto.open();
}

// Deleting takes a short path: it neither saves the type first nor reloads the lines. Adding and
// changing save a type under edit, open the line dialog, reload the lines and return to the
// earlier position.
void TF_TipoCodBar::ChamaCadastroConfigBoleto(QObject* Sender)
{
    db::Query* tipo = tipos_->dataSet();
    // the line form has written (or refused) its line by the time it closes
    const db::ScopeExit alterada{[] { configBoletoAlterada(); }};
    if (Sender == B_Exclui) {
        if (Q_Config_Boleto.isEmpty())
            return;
        configBoleto_->ExcluiRegistro(Q_Config_Boleto);
        // Only a type at rest is put into edit; one already being inserted or edited keeps its
        // state and pending values.
        if (tipo->state() == db::DatasetState::Browse)
            tipo->edit();
        return;
    }
    // the type is stored before its lines change
    if (tipo->editing())
        Grava();
    // If the type is in Browse at this point, for instance after being stored, it goes into edit
    // before the line dialog opens.
    if (tipo->state() == db::DatasetState::Browse)
        tipo->edit();
    const QVariant linha = Q_Config_Boleto.isEmpty()
                               ? QVariant()
                               : Q_Config_Boleto.fieldByName(QStringLiteral("SEQUENCIAL_CONFIG_BOLETO")).value();
    if (Sender == B_Adiciona)
        configBoleto_->NovoRegistro(Q_Config_Boleto);
    else
        configBoleto_->AlteraRegistro(Q_Config_Boleto);
    reabreLinhas();
    if (!linha.isNull()) {
        try {
            Q_Config_Boleto.locate(QStringLiteral("SEQUENCIAL_CONFIG_BOLETO"), linha);
        } catch (const std::exception&) {
        }
    }
}

} // namespace kavro::banking::cadastro
