/*
 * Builds the invoice editor window and binds its main header controls to the invoice dataset. The
 * constructor lays the generated form inside the base window's client area, publishes its widgets
 * through the class's own pointers, and only then runs the builders that add the remaining
 * controls and datasets. A later call to ligaDataSource attaches the data, and the
 * supplier-or-client switch can be repeated at any time afterwards. The form events pass through
 * to the base class.
 */
#include "inbound/U_Nota_Entrada_Detalhe_Novo.h"

#include "framework/dbcontrols/DBEdit.h"
#include "framework/dbcontrols/DBMemo.h"
#include "framework/dbcontrols/DBText.h"
#include "inbound/U_Nota_Entrada_Novo.h"
#include "platform/db/DataSource.h"

#include "ui_U_Nota_Entrada_Detalhe_Novo.h"

#include <QLabel>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::inbound {

TF_Nota_Entrada_Detalhe_Novo* F_Nota_Entrada_Detalhe_Novo = nullptr;

TF_Nota_Entrada_Detalhe_Novo::TF_Nota_Entrada_Detalhe_Novo(QWidget* parent)
    : TF_DetailGrid2(parent), ui_(std::make_unique<Ui::TF_Nota_Entrada_Detalhe_Novo>())
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"));
    setWindowTitle(QStringLiteral("Detalhes Nota Entrada"));
    // The generated widgets exist only after this call, so the pointer copies below must follow
    // it. The copies own nothing; the widgets belong to their Qt parents.
    ui_->setupUi(clientArea());
    DBEdit5 = ui_->DBEdit5;
    b_empresa = ui_->b_empresa;
    DBTextEmpresa = ui_->DBTextEmpresa;
    DBDateEdit1 = ui_->DBDateEdit1;
    dbDataEmissao = ui_->dbDataEmissao;
    Label1 = ui_->Label1;
    DBEdit1 = ui_->DBEdit1;
    DBEdtCNPJPessoa = ui_->DBEdtCNPJPessoa;
    DBText1 = ui_->DBText1;
    b_fornecedor = ui_->b_fornecedor;
    DBEdit28 = ui_->DBEdit28;
    b_categoria = ui_->b_categoria;
    DBTextCategoria = ui_->DBTextCategoria;
    DBEdtModeloDocumento = ui_->DBEdtModeloDocumento;
    DBEdit2 = ui_->DBEdit2;
    DBEdit3 = ui_->DBEdit3;
    DBEditNotaEntrada = ui_->DBEditNotaEntrada;
    DBEdit_ChaveAcessoNFe = ui_->DBEdit_ChaveAcessoNFe;
    imgChaveValidaSefaz = ui_->imgChaveValidaSefaz;
    DBEditValorTotal = ui_->DBEditValorTotal;
    DBTextSituacao = ui_->DBTextSituacao;
    DBTextSenha = ui_->DBTextSenha;
    DBMemoObservacoes = ui_->DBMemoObservacoes;
    PageControl1 = ui_->PageControl1;
    TabSheetItens = ui_->TabSheetItens;
    imgChaveValidaSefaz->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16));
    // The mark starts hidden, so nothing shows a key as valid before a check has said so.
    imgChaveValidaSefaz->setVisible(false);
    // Both builders run after the pointers are filled, since they work on this same form.
    montaControles();
    montaDatasets();
    resize(900, 560);
}

// Defined here because ui_ points to a type that the header only declares, and deleting it needs
// the full definition.
TF_Nota_Entrada_Detalhe_Novo::~TF_Nota_Entrada_Detalhe_Novo()
{
    // Another editor may already have taken the global reference; only the one it points to may
    // clear it.
    if (F_Nota_Entrada_Detalhe_Novo == this)
        F_Nota_Entrada_Detalhe_Novo = nullptr;
}

TF_Nota_Entrada_Novo* TF_Nota_Entrada_Detalhe_Novo::formNotaEntrada() const
{
    // Gives null when the parent is missing or is another kind of widget, so callers test the
    // result before using it.
    return qobject_cast<TF_Nota_Entrada_Novo*>(parentWidget());
}

void TF_Nota_Entrada_Detalhe_Novo::FormCreate(QObject* Sender)
{
    TF_DetailGrid2::FormCreate(Sender);
    // Set after the base FormCreate, so the base cannot overwrite it.
    FirstTabField = DBEdit5;
}

void TF_Nota_Entrada_Detalhe_Novo::FormShow(QObject* Sender)
{
    TF_DetailGrid2::FormShow(Sender);
}

void TF_Nota_Entrada_Detalhe_Novo::FormClose(QObject* Sender, framework::CloseAction& action)
{
    TF_DetailGrid2::FormClose(Sender, action);
}

void TF_Nota_Entrada_Detalhe_Novo::FormDestroy(QObject* Sender)
{
    TF_DetailGrid2::FormDestroy(Sender);
}

void TF_Nota_Entrada_Detalhe_Novo::ligaDataSource(db::DataSource* ds)
{
    // These controls keep one field for good. The counterpart's three controls are left out
    // because their field changes between supplier and client.
    const std::pair<framework::DataAware*, const char*> campos[] = {
        {DBEdit5, "CODIGO_EMPRESA"},
        {DBTextEmpresa, "RAZAO_SOCIAL_EMPRESA"},
        {DBDateEdit1, "DATA_ENTRADA"},
        {dbDataEmissao, "DATA_EMISSAO"},
        {DBEdit28, "SEQUENCIAL_CATEGORIA_ENTRADA"},
        {DBTextCategoria, "NOME_CATEGORIA"},
        {DBEdtModeloDocumento, "CODIGO_MODELO_DOCUMENTO"},
        {DBEdit2, "ESPECIE"},
        {DBEdit3, "SERIE"},
        {DBEditNotaEntrada, "NOTA_ENTRADA"},
        {DBEdit_ChaveAcessoNFe, "CHAVE_ACESSO_NFE"},
        {DBEditValorTotal, "VALOR_TOTAL"},
        {DBTextSituacao, "DESCRICAO_SITUACAO"},
        {DBTextSenha, "SEQUENCIAL_NOTA_ENTRADA"},
        {DBMemoObservacoes, "OBSERVACOES"},
    };
    for (const auto& [controle, campo] : campos) {
        controle->setDataSource(ds);
        controle->setDataField(QString::fromLatin1(campo));
    }
    DBEdit1->setDataSource(ds);
    DBEdtCNPJPessoa->setDataSource(ds);
    DBText1->setDataSource(ds);
    // The counterpart's controls have a source but no field until this call, which starts them on
    // the supplier.
    HabilitaFornecedorOuCliente(0);
}

void TF_Nota_Entrada_Detalhe_Novo::HabilitaFornecedorOuCliente(int Devolucao)
{
    const bool cliente = Devolucao == 1;
    Label1->setText(cliente ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor"));
    // The header's handlers read this field name back to learn whether the invoice is in supplier
    // or client mode, so the name is state as well as a binding.
    DBEdit1->setDataField(cliente ? QStringLiteral("CODIGO_CLIENTE") : QStringLiteral("CODIGO_FORNECEDOR"));
    DBEdtCNPJPessoa->setDataField(cliente ? QStringLiteral("CGC_CLIENTE") : QStringLiteral("CGC_FORNECEDOR"));
    DBText1->setDataField(cliente ? QStringLiteral("RAZAO_SOCIAL_CLIENTE") : QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"));
}

} // namespace kavro::inbound
