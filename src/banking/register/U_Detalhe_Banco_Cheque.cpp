/*
 * Builds the small position dialogs from one base class. The base creates the line and column
 * editors from the two column names it is given, and each subclass passes its own object name,
 * title and columns. The year and due date dialogs then append one more row through campos(). The
 * editors write into the current row of the data source handed in; this code neither opens nor
 * posts that row, so the owner of the source must do so.
 */
#include "banking/register/U_Detalhe_Banco_Cheque.h"

#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataset.h"

#include <QFormLayout>

namespace kavro::banking::cadastro {
namespace {

// Returns an editor without a parent. The caller has to put it into a layout, which gives it a
// parent and so an owner.
framework::TcxDBSpinEdit* campoNumero(db::DataSource* banco, const QString& nome, const QString& campo)
{
    auto* e = new framework::TcxDBSpinEdit;
    e->setObjectName(nome);
    e->setDataSource(banco);
    e->setDataField(campo);
    return e;
}

} // namespace

TF_Detalhe_Banco_Cheque::TF_Detalhe_Banco_Cheque(db::DataSource* banco, const QString& objeto, const QString& titulo,
                                                 const QString& campoLinha, const QString& campoColuna,
                                                 QWidget* parent)
    : framework::TF_Single_Form(parent)
{
    setObjectName(objeto);
    setWindowTitle(titulo);
    setBorderStyle(framework::FormBorder::Single);
    setCentredOnScreen(true);
    // Installed on the client area and kept, so a subclass constructor can append rows. The base
    // constructor runs first, which is why such rows land below "Linha" and "Coluna".
    campos_ = new QFormLayout(clientArea());
    DBEdit_Linha = campoNumero(banco, QStringLiteral("DBEdit_Linha"), campoLinha);
    DBEdit_Coluna = campoNumero(banco, QStringLiteral("DBEdit_Coluna"), campoColuna);
    campos_->addRow(QStringLiteral("Linha"), DBEdit_Linha);
    campos_->addRow(QStringLiteral("Coluna"), DBEdit_Coluna);
}

void TF_Detalhe_Banco_Cheque::FormShow(QObject* Sender)
{
    framework::TF_Single_Form::FormShow(Sender);
    // Runs after the base class's own show handling, so this focus is the one that lasts.
    // focaLinha() is virtual: the due date dialog answers false and keeps whatever focus the base
    // left. A disabled editor cannot take the focus and is skipped.
    if (focaLinha() && DBEdit_Linha->isEnabled())
        DBEdit_Linha->setFocus();
}

void TF_Detalhe_Banco_Cheque::B_SairClick(QObject* Sender)
{
    // what is being typed goes into its field before the dialog closes
    if (QWidget* ativo = focusWidget()) {
        // Dropping the focus first lets the widget finish its own editing. updateRecord() then
        // pushes the editor's content into the field; a focused button or other unbound widget
        // fails the cast and needs no write.
        ativo->clearFocus();
        if (auto* editor = dynamic_cast<framework::DataAware*>(ativo))
            editor->dataLink().updateRecord();
    }
    // Must stay last, since the base handler closes the dialog and the typed value has to be in
    // the row by then.
    framework::TF_Single_Form::B_SairClick(Sender);
}

TF_Detalhe_Banco_Cheque_Valores::TF_Detalhe_Banco_Cheque_Valores(db::DataSource* banco, QWidget* parent)
    : TF_Detalhe_Banco_Cheque(banco, QStringLiteral("F_Detalhe_Banco_Cheque_Valores"),
                              QStringLiteral("Detalhes do Valor..."), QStringLiteral("LINHA_VALOR"),
                              QStringLiteral("COLUNA_VALOR"), parent)
{
}

// The Extenso text has two printed lines with separate positions: this dialog edits the columns
// ending in 1, the next one those ending in 2.
TF_Detalhe_Banco_Cheque_Extenso::TF_Detalhe_Banco_Cheque_Extenso(db::DataSource* banco, QWidget* parent)
    : TF_Detalhe_Banco_Cheque(banco, QStringLiteral("F_Detalhe_Banco_Cheque_Extenso"),
                              QStringLiteral("Detalhes do Extenso 1..."), QStringLiteral("LINHA_EXTENSO1"),
                              QStringLiteral("COLUNA_EXTENSO1"), parent)
{
}

TF_Detalhe_Banco_Cheque_Extenso2::TF_Detalhe_Banco_Cheque_Extenso2(db::DataSource* banco, QWidget* parent)
    : TF_Detalhe_Banco_Cheque(banco, QStringLiteral("F_Detalhe_Banco_Cheque_Extenso2"),
                              QStringLiteral("Detalhes do Extenso 2..."), QStringLiteral("LINHA_EXTENSO2"),
                              QStringLiteral("COLUNA_EXTENSO2"), parent)
{
}

TF_Detalhe_Banco_Cheque_Nominal::TF_Detalhe_Banco_Cheque_Nominal(db::DataSource* banco, QWidget* parent)
    : TF_Detalhe_Banco_Cheque(banco, QStringLiteral("F_Detalhe_Banco_Cheque_Nominal"),
                              QStringLiteral("Detalhes do Nominal..."), QStringLiteral("LINHA_NOMINAL"),
                              QStringLiteral("COLUNA_NOMINAL"), parent)
{
}

// City and date are placed together, so one line and column pair serves both.
TF_Detalhe_Banco_Cheque_Data::TF_Detalhe_Banco_Cheque_Data(db::DataSource* banco, QWidget* parent)
    : TF_Detalhe_Banco_Cheque(banco, QStringLiteral("F_Detalhe_Banco_Cheque_Data"),
                              QStringLiteral("Detalhes da Cidade e Data..."), QStringLiteral("LINHA_DATA"),
                              QStringLiteral("COLUNA_DATA"), parent)
{
}

// Adds the number of year digits to the position. The choices come from a small in-memory table
// rather than the database, and the chosen number goes into the bank row.
TF_Detalhe_Banco_Cheque_Ano::TF_Detalhe_Banco_Cheque_Ano(db::DataSource* banco, QWidget* parent)
    : TF_Detalhe_Banco_Cheque(banco, QStringLiteral("F_Detalhe_Banco_Cheque_Ano"),
                              QStringLiteral("Detalhes do Ano..."), QStringLiteral("LINHA_ANO"),
                              QStringLiteral("COLUNA_ANO"), parent),
      casas_(new db::MemDataset(this))
{
    casas_->setObjectName(QStringLiteral("M_Casas"));
    casas_->addField(QStringLiteral("VALOR"), db::FieldType::Integer);
    casas_->addField(QStringLiteral("DESCRICAO"), db::FieldType::String, 10);
    // The table has to be open before records can be appended.
    casas_->open();
    // VALOR is what gets stored and DESCRICAO what is shown: picking "2 - AA" writes 2 into
    // ANO_QUANTIDADE_CASAS. Another width would need its own row here, with a text of at most 10
    // characters.
    casas_->appendRecord({4, QStringLiteral("4 - AAAA")});
    casas_->appendRecord({2, QStringLiteral("2 - AA")});
    DBComboBox_Casas = new framework::TDBLookupComboBox;
    DBComboBox_Casas->setObjectName(QStringLiteral("DBComboBox_Casas"));
    // The combo box works with two sources: this one supplies the choices, while the bank source
    // set below receives the chosen key. Both the table and this source have the dialog as parent
    // and are destroyed with it.
    DBComboBox_Casas->setListSource(new db::DataSource(casas_, this));
    DBComboBox_Casas->setKeyField(QStringLiteral("VALOR"));
    DBComboBox_Casas->setListField(QStringLiteral("DESCRICAO"));
    DBComboBox_Casas->setDataSource(banco);
    DBComboBox_Casas->setDataField(QStringLiteral("ANO_QUANTIDADE_CASAS"));
    campos()->addRow(QStringLiteral("Qtd. Caracteres"), DBComboBox_Casas);
}

TF_Detalhe_Banco_Cheque_Ano::~TF_Detalhe_Banco_Cheque_Ano() = default;

// Besides the position, this dialog edits a free text stored in the same bank row. The spin
// editors come from the base, so only the text editor is created here.
TF_Detalhe_Banco_Cheque_Vencimento::TF_Detalhe_Banco_Cheque_Vencimento(db::DataSource* banco, QWidget* parent)
    : TF_Detalhe_Banco_Cheque(banco, QStringLiteral("F_Detalhe_Banco_Cheque_Vencimento"),
                              QStringLiteral("Detalhes Vencimento"), QStringLiteral("LINHA_VENCIMENTO"),
                              QStringLiteral("COLUNA_VENCIMENTO"), parent)
{
    DBEdit_Descricao = new framework::TDBEdit;
    DBEdit_Descricao->setObjectName(QStringLiteral("DBEdit_Descricao"));
    DBEdit_Descricao->setDataSource(banco);
    DBEdit_Descricao->setDataField(QStringLiteral("DESCRICAO_VENCIMENTO"));
    campos()->addRow(QStringLiteral("Descrição"), DBEdit_Descricao);
}

} // namespace kavro::banking::cadastro
