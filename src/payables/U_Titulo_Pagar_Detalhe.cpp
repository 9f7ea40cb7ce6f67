#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "core/U_KAVRO_Consultas.h"
#include "payables/VinculosTituloPagar.h"
#include "framework/dbcontrols/DBCheckBox.h"
#include "framework/dbcontrols/DBEdit.h"
#include "platform/db/Field.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QButtonGroup>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::payables {

namespace {

framework::TDBEdit* editorTitulo(QFormLayout* l, db::DataSource* fonte, const char* nome, const char* campo, const QString& rotulo)
{
    auto* e = new framework::TDBEdit;
    e->setObjectName(QLatin1String(nome));
    e->setDataSource(fonte);
    e->setDataField(QLatin1String(campo));
    l->addRow(rotulo, e);
    return e;
}

} // namespace

TF_Titulo_Pagar_Detalhe::TF_Titulo_Pagar_Detalhe(db::DataSource* titulos, QWidget* parent)
    : framework::TF_DetailGrid2(parent), titulos_(titulos)
{
    setObjectName(QStringLiteral("F_Titulo_Pagar_Detalhe"));
    setWindowTitle(QStringLiteral("Título Pagar Detalhe"));
    MainTable = titulos->dataSet();

    auto* principal = new QVBoxLayout(clientArea());
    auto* campos = new QFormLayout;
    principal->addLayout(campos);
    editorTitulo(campos, titulos, "DBEditChave", "SEQUENCIAL_TITULO_PAGAR", QStringLiteral("Chave"))->setReadOnly(true);
    DBEditEmpresa = editorTitulo(campos, titulos, "DBEditEmpresa", "CODIGO_EMPRESA", QStringLiteral("Empresa"));
    b_empresa = addToolButton(QStringLiteral("b_empresa"), QStringLiteral("..."), QStringLiteral("Pesquisar a empresa"));
    b_empresa->hide();
    editorTitulo(campos, titulos, "DBEditLocal", "CODIGO_EMPRESA_LOCAL", QStringLiteral("Local de Cobrança"));
    DBEditCodigoEspecie = editorTitulo(campos, titulos, "DBEditCodigoEspecie", "CODIGO_ESPECIE", QStringLiteral("Espécie"));
    editorTitulo(campos, titulos, "DBEditNumero", "NUMERO_TITULO", QStringLiteral("Número"));
    editorTitulo(campos, titulos, "DBEditFornecedor", "CODIGO_FORNECEDOR", QStringLiteral("Fornecedor"));
    editorTitulo(campos, titulos, "DBEditRazaoSocial", "RAZAO_SOCIAL_FORNECEDOR", QStringLiteral("Razão Social"))->setReadOnly(true);
    DBDateEmissao = editorTitulo(campos, titulos, "DBDateEmissao", "DATA_EMISSAO", QStringLiteral("Emissão"));
    editorTitulo(campos, titulos, "DBDateVencimentoOriginal", "DATA_VENCIMENTO_ORIGINAL", QStringLiteral("Vencimento Original"));
    editorTitulo(campos, titulos, "DBDateVencimento", "DATA_VENCIMENTO", QStringLiteral("Vencimento"));
    editorTitulo(campos, titulos, "DBEditValor", "VALOR", QStringLiteral("Valor"));
    editorTitulo(campos, titulos, "DBEditDesconto", "DESCONTO", QStringLiteral("Desconto"));
    DBDateDesconto = editorTitulo(campos, titulos, "DBDateDesconto", "DATA_DESCONTO", QStringLiteral("Data Limite Desconto"));
    editorTitulo(campos, titulos, "DBEditObservacao", "OBSERVACAO", QStringLiteral("Observação"));

    RG_Origem = new framework::TDBRadioGroup;
    RG_Origem->setObjectName(QStringLiteral("RG_Origem"));
    RG_Origem->setTitle(QStringLiteral("Origem"));
    const ItensOrigem origens = itensOrigem(db::convert::toFloat(core::valorConfiguracao("utiliza_academico")) == 1);
    RG_Origem->setItems(origens.itens);
    RG_Origem->setValues(origens.valores);
    // after the group has written the chosen value into the title
    if (auto* grupo = RG_Origem->findChild<QButtonGroup*>())
        connect(grupo, &QButtonGroup::idClicked, this, [this](int i) { RG_OrigemClick(i); });
    RG_Origem->setDataSource(titulos);
    RG_Origem->setDataField(QStringLiteral("ORIGEM"));
    principal->addWidget(RG_Origem);

    lbOrdemVenda = new QLabel;
    lbOrdemVenda->setObjectName(QStringLiteral("lbOrdemVenda"));
    principal->addWidget(lbOrdemVenda);

    b_parcela = addToolButton(QStringLiteral("b_parcela"), QStringLiteral("&Parcelas"), QStringLiteral("Gerar as parcelas do título"));

    Q_Custo_Titulo_Pagar.setObjectName(QStringLiteral("Q_Custo_Titulo_Pagar"));
    Q_Custo_Titulo_Pagar.sql() << "SELECT /*PRG #4044*/ C.* FROM KAVRO_FIN.CUSTO_TITULO_PAGAR C"
                               << " WHERE C.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR ORDER BY C.ID_CUSTO_TITULO_PAGAR";
    Q_NotaEntrada.setObjectName(QStringLiteral("Q_NotaEntrada"));
    montaNotasTitulo(Q_NotaEntrada);
    FirstTabField = DBEditEmpresa;
    resize(620, 560);
}

TF_Titulo_Pagar_Detalhe::~TF_Titulo_Pagar_Detalhe() = default;

int TF_Titulo_Pagar_Detalhe::linhasCusto()
{
    db::Query* t = titulos_->dataSet();
    Q_Custo_Titulo_Pagar.close();
    Q_Custo_Titulo_Pagar.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
        .setAsFloat(t && t->active() ? t->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat() : 0);
    Q_Custo_Titulo_Pagar.open();
    return Q_Custo_Titulo_Pagar.recordCount();
}

// The list's current title: a title of a closed invoice (and one not being edited) is only shown.
int TF_Titulo_Pagar_Detalhe::ShowModal()
{
    db::Query* t = titulos_->dataSet();
    MainTable = t;
    if (t && !t->editing() && (v_nota_entrada_fechado == 1 || AtivaOuDesativa == 0)) {
        ConsultaRegistro(*t);
        return result();
    }
    origem.descarta();
    reabreNotaEntrada();
    origem.enter(RG_Origem->itemIndex());
    const int r = FramedForm::ShowModal();
    // a removal the save did not carry out is dropped with the edit
    origem.descarta();
    if (t && t->editing())
        t->cancel();
    return r;
}

void TF_Titulo_Pagar_Detalhe::FormCreate(QObject* Sender)
{
    TF_DetailGrid2::FormCreate(Sender);
    OnCommit = [this](bool exclusao) { origem.aoGravar(exclusao); };
}

void TF_Titulo_Pagar_Detalhe::Grava()
{
    TF_DetailGrid2::Grava();
    origem.concluiGravacao();
}

void TF_Titulo_Pagar_Detalhe::reabreNotaEntrada()
{
    db::Query* t = titulos_->dataSet();
    Q_NotaEntrada.close();
    const double chave = t && t->active() ? t->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat() : 0;
    Q_NotaEntrada.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(origem.remocaoPendente() ? 0 : chave);
    Q_NotaEntrada.open();
}

void TF_Titulo_Pagar_Detalhe::RG_OrigemClick(int indice)
{
    db::Query* t = titulos_->dataSet();
    if (!t || !t->active())
        return;
    const int notas = Q_NotaEntrada.active() ? Q_NotaEntrada.recordCount() : 0;
    if (const std::optional<int> volta = origem.click(*t, tela_, indice, notas)) {
        RG_Origem->setItemIndex(*volta);
        if (t->editing() && *volta >= 0 && *volta < RG_Origem->values().size())
            t->fieldByName(QStringLiteral("ORIGEM")).setAsString(RG_Origem->values().at(*volta));
        RG_Origem->update();
        return;
    }
    if (origem.remocaoPendente())
        reabreNotaEntrada();
    origem.enter(indice);
}

void TF_Titulo_Pagar_Detalhe::ExcluiRegistro(db::Query& tabela) { TF_DetailGrid2::ExcluiRegistro(tabela); }

} // namespace kavro::payables
