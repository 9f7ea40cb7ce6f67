#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "ui_U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/ImportacaoXmlProvisorio.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>

namespace kavro::xmlimport {

namespace {

// The tax columns of the item table in the order of ColunaImposto.
const char* const kCamposColunasImposto[kColunasImposto] = {"CfopPara",   "IcmsPara",     "AliquotaIcms",   "IpiPara",
                                                            "AliquotaIPI", "CofinsPara",  "AliquotaPis",    "AliquotaCofins",
                                                            "CfopDe",     "IcmsDe",       "IpiDe",          "CofinsDe"};

// A date edit shows its minimum as empty.
QDate dataDoEdit(const QDateEdit& e) { return e.date() == e.minimumDate() ? QDate() : e.date(); }
void mostraData(QDateEdit& e, const QDate& d) { e.setDate(d.isValid() ? d : e.minimumDate()); }
void preparaData(QDateEdit& e)
{
    e.setMinimumDate(QDate(1899, 12, 30));
    e.setSpecialValueText(QStringLiteral(" "));
    e.setDate(e.minimumDate());
}

} // namespace

TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(QWidget* parent)
    : TF_DetailGrid5(parent), motor_(terceiraGeracao()), ui_(std::make_unique<Ui::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>())
{
    setObjectName(QLatin1String(nomeFormulario));
    setWindowTitle(motor_.geracao().titulo());
    ui_->setupUi(clientArea());
    motor_.tipoDocumentoXML = &U_Nota_Entrada_DE_PARA_Produtos_V3_Novo::vTipoDocumentoXML;
    B_Grava->setText(QStringLiteral("&Importar"));
    B_Novo->setText(QStringLiteral("&Imprimir Divergencias"));
    B_Novo->setVisible(false);
    preparaData(*ui_->edt_Data);
    preparaData(*ui_->edt_DataEmi);
    auto grade = [this](QTableView* view, db::Query& tabela) {
        auto* modelo = new db::DatasetModel(&tabela, this);
        view->setModel(modelo);
        return modelo;
    };
    motor_.tabelas.abreTodas();
    modeloItens_ = grade(ui_->cxGrid1, motor_.tabelas.RxMemoryData);
    modeloTitulos_ = grade(ui_->dbgTitulos, motor_.tabelas.RxMTitulos);
    modeloDistribuicao_ = grade(ui_->dbgDistribuicao, motor_.tabelas.RxMDistribuicaoCusto);
    modeloDocumentos_ = grade(ui_->dbgDocReferenciados, motor_.tabelas.RxMemoryDocRelacionados);
    connect(ui_->edt_Data, &QDateEdit::dateChanged, this, [this] {
        if (!aplicando_)
            executa([this] {
                edt_DataPropertiesChange(ui_->edt_Data);
                edt_DataPropertiesEditValueChanged(ui_->edt_Data);
            });
    });
    connect(ui_->edt_CategoriaEntrada, &QLineEdit::editingFinished, this, [this] {
        if (!aplicando_)
            executa([this] { edt_CategoriaEntradaExit(ui_->edt_CategoriaEntrada); });
    });
    connect(B_Grava, &QToolButton::clicked, this, [this] { executa([this] { B_GravaClick(B_Grava); }); });
}

TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::~TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo() = default;

template <class F>
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::executa(F&& f)
{
    try {
        f();
    } catch (const Abort&) {
    } catch (const Error& e) {
        ui::dialogs().error(e.message());
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::contextoParaMotor()
{
    ContextoImportacao& c = motor_.contexto;
    c.CodigoEmpresa = CodigoEmpresa;
    c.UfEmpresa = UfEmpresa;
    c.nChaveAcesso = nChaveAcesso;
    c.nEspecie = nEspecie;
    c.codigo_fornecedor = codigo_fornecedor;
    c.CNPJEmitente = CNPJEmitente;
    c.CNPJDestinatario = CNPJDestinatario;
    c.MultiCte_CONTA = MultiCte_CONTA;
    c.MultiCte_OBJETO_CUSTO = MultiCte_OBJETO_CUSTO;
    c.MultiCte_DESCR_CONTA_CONTABIL_MC = MultiCte_DESCR_CONTA_CONTABIL_MC;
    c.MultiCte_DESCR_OBJETO_CUSTO_MC = MultiCte_DESCR_OBJETO_CUSTO_MC;
    leTela();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::contextoDoMotor()
{
    const ContextoImportacao& c = motor_.contexto;
    CNPJEmitente = c.CNPJEmitente;
    CNPJDestinatario = c.CNPJDestinatario;
    codigo_fornecedor = c.codigo_fornecedor;
    aplicaTela();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::leTela()
{
    motor_.tela.dataEntrada = dataDoEdit(*ui_->edt_Data);
    motor_.tela.dataEmissao = dataDoEdit(*ui_->edt_DataEmi);
    motor_.tela.categoriaEntrada = ui_->edt_CategoriaEntrada->text();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::aplicaTela()
{
    aplicando_ = true;
    const TelaImportacao& t = motor_.tela;
    Ui::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& u = *ui_;
    if (u.edt_CategoriaEntrada->text() != t.categoriaEntrada)
        u.edt_CategoriaEntrada->setText(t.categoriaEntrada);
    mostraData(*u.edt_DataEmi, t.dataEmissao);
    u.edt_DataEmi->setEnabled(t.dataEmissaoHabilitada);
    u.L_Documento->setText(t.documento);
    u.L_Remetente->setText(t.remetente);
    u.L_Valor->setText(t.valor);
    u.lbPreenchimento->setVisible(t.lbPreenchimentoVisivel);
    u.btnPreview->setVisible(t.btnPreviewVisivel);
    u.grpDocReferenciados->setVisible(t.grpDocReferenciadosVisivel);
    u.pTituloPagar->setVisible(t.pTituloPagarVisivel);
    u.sbInserirTitulo->setEnabled(t.sbInserirTituloHabilitado);
    u.sbExcluirTitulo->setEnabled(t.sbExcluirTituloHabilitado);
    u.btnVisualizaRegrasImpostos->setVisible(t.btnVisualizaRegrasImpostosVisivel);
    u.pnlDocRefNaoEncontrado->setVisible(t.pnlDocRefNaoEncontradoVisivel);
    u.pnlDocRefNaoEncontradoSaida->setVisible(t.pnlDocRefNaoEncontradoSaidaVisivel);
    u.cxGrid1->setFixedHeight(t.alturaGradeItens);
    // The item grid's focused column: the tax column the engine focused, none otherwise.
    if (t.colunaFocada >= 0) {
        const int coluna = motor_.tabelas.RxMemoryData.fieldByName(QLatin1String(kCamposColunasImposto[t.colunaFocada])).index();
        u.cxGrid1->setCurrentIndex(u.cxGrid1->model()->index(qMax(0, u.cxGrid1->currentIndex().row()), coluna));
    } else if (u.cxGrid1->currentIndex().isValid()) {
        u.cxGrid1->setCurrentIndex({});
    }
    aplicando_ = false;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::setXml(const QString& texto) { motor_.xml = texto; }
QString TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::xml() const { return motor_.xml; }

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::setDataEmissao(const QDate& data)
{
    aplicando_ = true;
    mostraData(*ui_->edt_DataEmi, data);
    aplicando_ = false;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::setDataEntrada(const QDate& data) { mostraData(*ui_->edt_Data, data); }

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::setCategoriaEntrada(const QString& codigo)
{
    aplicando_ = true;
    ui_->edt_CategoriaEntrada->setText(codigo);
    aplicando_ = false;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ExecutaWS(const QString& sEspecie)
{
    contextoParaMotor();
    motor_.ExecutaWS(sEspecie);
    contextoDoMotor();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::HabilitaDesabilitaImpostoEntradaAutomatico()
{
    contextoParaMotor();
    motor_.HabilitaDesabilitaImpostoEntradaAutomatico();
    contextoDoMotor();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::HabilitaDesabilitaColunasImpostoAuto()
{
    motor_.HabilitaDesabilitaColunasImpostoAuto();
    aplicaTela();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::CarregaDadosNotaFiscal()
{
    contextoParaMotor();
    try {
        motor_.CarregaDadosNotaFiscal();
    } catch (...) {
        contextoDoMotor();
        throw;
    }
    contextoDoMotor();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edt_DataPropertiesChange(QObject*)
{
    leTela();
    motor_.edt_DataPropertiesChange();
    aplicaTela();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edt_DataPropertiesEditValueChanged(QObject*)
{
    leTela();
    motor_.edt_DataPropertiesEditValueChanged();
    aplicaTela();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edt_CategoriaEntradaExit(QObject*)
{
    // The category's description and key; its switches, panels and the mapping come with the
    // category step.
    leTela();
    db::Query q(db::Database::named(QStringLiteral("Data_Base")));
    q.sql() << "SELECT DESCRICAO FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA";
    bool ok = false;
    const double codigo = motor_.tela.categoriaEntrada.trimmed().toDouble(&ok);
    q.paramByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(ok ? codigo : -1);
    q.open();
    if (q.eof())
        throw Error(motor_.geracao().prefixoMensagemCategoria() + QStringLiteral("Categoria de entrada não cadastrada"));
    ui_->lblCategoria->setText(q.fieldByName(QStringLiteral("DESCRICAO")).asString());
    motor_.SetSeqCategoriaEntrada(codigo);
    motor_.estado.old_Categoria = codigo;
    motor_.edt_DataPropertiesChange();
    aplicaTela();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::B_GravaClick(QObject* Sender)
{
    // Until the import's own save: the invoice header through the stand-in's minimal save.
    gravaImportacaoMinima([&] {
        contextoParaMotor();
        edt_CategoriaEntradaExit(Sender);
        DadosDocumentoXml d = leDocumentoXml(motor_.xml, nEspecie);
        if (motor_.tela.dataEmissao.isValid())
            d.dataEmissao = motor_.tela.dataEmissao;
        NotaImportada nota;
        nota.codigoEmpresa = CodigoEmpresa;
        nota.codigoFornecedor = codigo_fornecedor;
        nota.categoria = motor_.SeqCategoriaEntrada.toDouble();
        nota.dataEntrada = motor_.tela.dataEntrada;
        return std::make_pair(d, nota);
    });
    if (!vImportacaoMultiCTe)
        done(QDialog::Accepted);
}

int TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ShowModal() { return TF_DetailGrid5::ShowModal(); }

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::FormCreate(QObject* Sender)
{
    TF_DetailGrid5::FormCreate(Sender);
    motor_.FormCreate();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::FormShow(QObject* Sender)
{
    TF_DetailGrid5::FormShow(Sender);
    contextoParaMotor();
    try {
        motor_.FormShow();
    } catch (const Abort&) {
        // "Entidade não cadastrada": the form goes on with its header alone.
        contextoDoMotor();
        return;
    } catch (const Error& e) {
        // A document that cannot become an invoice: the message, and no form.
        contextoDoMotor();
        ui::dialogs().error(e.message());
        QMetaObject::invokeMethod(this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
        return;
    }
    contextoDoMotor();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::FormClose(QObject* Sender, framework::CloseAction& action)
{
    // The routes own the form and release it after it closes: the form is not freed here.
    TF_DetailGrid5::FormClose(Sender, action);
    motor_.FormClose();
}

std::unique_ptr<INota_Entrada_DE_PARA_Produtos_V3_Novo> criaImportacaoV3(QWidget* parent)
{
    auto form = std::make_unique<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>(parent);
    form->ensureCreated();
    return form;
}

} // namespace kavro::xmlimport
