/*
 * Builds the dialog for one layout line and reacts to its field name. The constructor binds each
 * editor to a column of the row behind linhas, then hooks up leaving the name and searching for
 * it. Leaving the name checks it and may fill the description, while the search writes the chosen
 * name into the same row. Both handlers ask linhas_ for its dataset when they run, so they act on
 * whichever row is current then.
 */
#include "banking/register/U_Config_Boleto.h"

#include "banking/register/ControlesCadastro.h"
#include "banking/register/RegrasTipoCodBar.h"
#include "framework/search/C_PesquisaGlobal.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "platform/core/Exceptions.h"
#include "platform/db/ColumnCatalog.h"
#include "platform/db/DataSource.h"

#include "ui_U_Config_Boleto.h"

#include <QToolButton>

namespace kavro::banking::cadastro {

TF_Config_Boleto* F_Config_Boleto = nullptr;

TF_Config_Boleto::TF_Config_Boleto(db::DataSource* linhas, QWidget* parent)
    : framework::TF_DetailGrid2(parent), ui_(std::make_unique<Ui::TF_Config_Boleto>()), linhas_(linhas)
{
    F_Config_Boleto = this;
    setObjectName(QStringLiteral("F_Config_Boleto"));
    setWindowTitle(QStringLiteral("Detalhes Pagamento Eletrônico"));
    ui_->setupUi(clientArea());
    resize(440, 300);
    MainTable = linhas->dataSet();

    DBEdit_Ordem = ui_->DBEdit_Ordem;
    DBEdit_Campo = ui_->DBEdit_Campo;
    B_Pesquisa_Campo = ui_->B_Pesquisa_Campo;
    DBEdit_Descricao = ui_->DBEdit_Descricao;
    DBEdit_Posicao = ui_->DBEdit_Posicao;
    DBEdit_Tamanho = ui_->DBEdit_Tamanho;
    DBRadioGroup_Tipo = ui_->DBRadioGroup_Tipo;
    FirstTabField = DBEdit_Campo;

    // The common DataAware base lets one loop bind text, spin and radio editors alike; an editor
    // added to the form needs a pair here to reach its column.
    const struct {
        framework::DataAware* editor;
        const char* campo;
    } campos[] = {{DBEdit_Ordem, "ORDEM"},     {DBEdit_Campo, "NOME_CAMPO"}, {DBEdit_Descricao, "DESCRICAO"},
                  {DBEdit_Posicao, "POSICAO"}, {DBEdit_Tamanho, "TAMANHO"},  {DBRadioGroup_Tipo, "TIPO"}};
    for (const auto& c : campos) {
        c.editor->setDataSource(linhas);
        c.editor->setDataField(QString::fromLatin1(c.campo));
    }
    DBRadioGroup_Tipo->setItems(tiposLinha());
    // Values pair with the texts of tiposLinha() by position: the first text stores "0", the
    // second "1". Reordering one list without the other would change the meaning of stored rows.
    DBRadioGroup_Tipo->setValues({QStringLiteral("0"), QStringLiteral("1")});
    DBEdit_Campo->OnExit = [this](QObject* s) { DBEdit_CampoExit(s); };
    ligaPesquisa(DBEdit_Campo, B_Pesquisa_Campo, [this] { B_Pesquisa_CampoClick(B_Pesquisa_Campo); });
}

TF_Config_Boleto::~TF_Config_Boleto()
{
    // Cleared only while it still points here, so destroying an older instance leaves the pointer
    // to a newer one intact.
    if (F_Config_Boleto == this)
        F_Config_Boleto = nullptr;
}

void TF_Config_Boleto::DBEdit_CampoExit(QObject* /*Sender*/)
{
    db::Query* linha = linhas_->dataSet();
    if (!linha || !linha->active())
        return;
    const QString nome = linha->fieldByName(QStringLiteral("NOME_CAMPO")).asString();
    if (nome.isEmpty())
        return;
    // The return keeps a bad name out of the description; the name itself stays in the row as
    // typed.
    if (!campoLinhaValido(nome)) {
        avisaCampoInvalido();
        return;
    }
    db::Field& descricao = linha->fieldByName(QStringLiteral("DESCRICAO"));
    // A new row named VALOR with no description gets "VALOR" as its description. On a stored row a
    // description the user emptied stays empty, because its state is not Insert.
    if (linha->state() == db::DatasetState::Insert && descricao.asString().isEmpty())
        descricao.setValue(nome);
}

void TF_Config_Boleto::B_Pesquisa_CampoClick(QObject* /*Sender*/)
{
    framework::TF_PesquisaGlobal* pesquisa = framework::F_PesquisaGlobal;
    if (!pesquisa)
        throw Error(QStringLiteral("A pesquisa não está disponível."));
    db::setColumnCatalogQuery(pesquisa->Query, esquemaCamposLinha(), tabelaCamposLinha(),
                              QStringLiteral("Nome do Campo"));
    pesquisa->ResultField = 1;
    pesquisa->WordSearch = false;
    const QVariant nome = pesquisa->Open();
    db::Query* linha = linhas_->dataSet();
    // The null test comes first, so a search closed without a choice does not put the row into
    // edit. If edit() refuses, the row keeps its old name.
    if (nome.isNull() || !linha || !linhas_->edit())
        return;
    linha->fieldByName(QStringLiteral("NOME_CAMPO")).setValue(nome);
}

} // namespace kavro::banking::cadastro
