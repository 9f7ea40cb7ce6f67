#include "inbound/standins/SubDialogsProvisorios.h"

#include "inbound/item/FabricaItemNota.h"

#include "framework/C_Form.h"
#include "framework/DialogoEdicaoSimples.h"
#include "platform/ui/EventGuard.h"
#include "framework/FormFactory.h"
#include "framework/dbcontrols/DBCheckBox.h"
#include "framework/dbcontrols/DBComboBox.h"
#include "framework/dbcontrols/DBText.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::inbound {
namespace {

using framework::CampoSimples;
using framework::DialogoEdicaoSimples;
using framework::TF_DetailGrid2;
using framework::TF_DetailGrid5;
using Tipo = CampoSimples::Tipo;

db::Database baseDados() { return db::Database::named(QStringLiteral("Data_Base")); }

// The invoice being edited (the current row of the browse form's list), or nullptr.
db::Query* notaAtual() { return contextoEditorNota().Q_Nota_Entrada; }

QVariant campoNota(const char* campo)
{
    db::Query* n = notaAtual();
    const db::Field* f = n ? n->findField(QString::fromLatin1(campo)) : nullptr;
    return f ? f->value() : QVariant();
}

QTableView* novaGrade(QWidget* parent, const QString& nome, db::Query& q)
{
    auto* grade = new QTableView(parent);
    grade->setObjectName(nome);
    grade->setModel(new db::DatasetModel(&q, grade));
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->horizontalHeader()->setStretchLastSection(true);
    return grade;
}

// ---------------------------------------------------------------- other tax line
class OutraTributacaoProvisoria : public DialogoEdicaoSimples<TF_DetailGrid2, INota_Entrada_Detalhe_Outra_Tributacao_Novo> {
public:
    explicit OutraTributacaoProvisoria(QWidget* parent)
        : DialogoEdicaoSimples(QLatin1String(nomeFormulario), QStringLiteral("Detalhes Imposto"),
                               {{QStringLiteral("DBEdit4"), QStringLiteral("CODIGO_TIPO_IMPOSTO"), QStringLiteral("Imposto"), Tipo::Numero},
                                {QStringLiteral("DBEdit1"), QStringLiteral("BASE_CALCULO"), QStringLiteral("Base Cálculo"), Tipo::Numero},
                                {QStringLiteral("DBEdit2"), QStringLiteral("ALIQUOTA"), QStringLiteral("Alíquota"), Tipo::Numero},
                                {QStringLiteral("DBEdit3"), QStringLiteral("IMPOSTO_CREDITADO"), QStringLiteral("Valor"), Tipo::Numero}},
                               parent)
    {
        painel_ = new QFrame;
        painel_->setObjectName(QStringLiteral("PanelCodigoRetencao"));
        auto* l = new QVBoxLayout(painel_);
        auto* codigo = new framework::TcxDBCalcEdit;
        codigo->setObjectName(QStringLiteral("DBEdit5"));
        codigo->setDataSource(&fonte());
        codigo->setDataField(QStringLiteral("CODIGO_RETENCAO"));
        l->addWidget(new QLabel(QStringLiteral("Código Retenção")));
        l->addWidget(codigo);
        layoutCampos()->addRow(painel_);
        painel_->setVisible(false);
    }
    bool codigoRetencaoVisivel() override { return !painel_->isHidden(); }

private:
    QFrame* painel_;
};

// ---------------------------------------------------------------- attachments
class AnexosProvisorio : public DialogoEdicaoSimples<TF_DetailGrid5, INota_Entrada_Detalhe_Anexos_Novo> {
public:
    explicit AnexosProvisorio(QWidget* parent)
        : DialogoEdicaoSimples(QLatin1String(nomeFormulario), QStringLiteral("Detalhes Anexos"),
                               {{QStringLiteral("edtArquivo"), QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Arquivo"), Tipo::Texto},
                                {QStringLiteral("edtDescricao"), QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), Tipo::Texto}},
                               parent)
    {
        controle(QStringLiteral("edtArquivo"))->setProperty("readOnly", true);
        static_cast<QLineEdit*>(controle(QStringLiteral("edtDescricao")))->setMaxLength(250);
        auto* b = addToolButton(QStringLiteral("btnArquivo"), QStringLiteral("Arquivo"), QStringLiteral("Escolher o arquivo"));
        ui::connectGuarded(b, &QToolButton::clicked, this, [this] { btnArquivoClick(this); });
    }

    void FormShow(QObject* Sender) override
    {
        TF_DetailGrid5::FormShow(Sender);
        arquivoAnexado.clear();
    }

    // The file chooser: the path into arquivoAnexado, the name without folders into NOME_ARQUIVO.
    void btnArquivoClick(QObject*)
    {
        ui::FileChooserRequest r;
        r.filter = QStringLiteral("*.*|*.*");
        const QString arquivo = ui::dialogs().openFile(r);
        if (arquivo.isEmpty() || !MainTable)
            return;
        arquivoAnexado = arquivo;
        if (!MainTable->editing())
            MainTable->edit();
        MainTable->fieldByName(QStringLiteral("NOME_ARQUIVO")).setValue(QFileInfo(arquivo).fileName());
        if (QWidget* d = controle(QStringLiteral("edtDescricao")))
            d->setFocus();
    }
};

// ---------------------------------------------------------------- purchase-order history
class HistoricoOrdemCompraProvisorio : public TF_DetailGrid5, public INota_Entrada_Detalhe_OC_Novo {
public:
    explicit HistoricoOrdemCompraProvisorio(QWidget* parent) : TF_DetailGrid5(parent), notas_(QStringLiteral("Data_Base"))
    {
        setObjectName(QLatin1String(nomeFormulario));
        setWindowTitle(QStringLiteral("Notas de Entrada vinculadas ao Item da Ordem de Compra"));
        // The purchase orders live with their own subsystem: the list stays empty until it comes.
        notas_.sql() << "SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.ESPECIE, N.SERIE, N.NOTA_ENTRADA, N.DATA_EMISSAO, N.DATA_ENTRADA,"
                     << "       N.SITUACAO, N.CODIGO_FORNECEDOR"
                     << "  FROM KAVRO_MAT.NOTA_ENTRADA N"
                     << " WHERE 1 = 0"
                     << "   AND :ANO_ORDEM_COMPRA IS NOT NULL AND :NUMERO_ORDEM_COMPRA IS NOT NULL AND :CODIGO_MATERIAL IS NOT NULL";
        auto* l = new QVBoxLayout(clientArea());
        auto* material = new QLabel;
        material->setObjectName(QStringLiteral("DBText3"));
        l->addWidget(material);
        l->addWidget(novaGrade(this, QStringLiteral("grdNotas"), notas_));
    }
    db::Query& Q_Notas() override { return notas_; }
    QDialog& form() override { return *this; }
    int ShowModal() override { return FramedForm::ShowModal(); }

private:
    db::Query notas_;
};

// ---------------------------------------------------------------- related documents
class DocumentosReferenciadosProvisorio
    : public DialogoEdicaoSimples<TF_DetailGrid5, INota_entrada_Detalhe_Documento_Referenciados_Novo> {
public:
    explicit DocumentosReferenciadosProvisorio(QWidget* parent)
        : DialogoEdicaoSimples(QLatin1String(nomeFormulario), QStringLiteral("Detalhes Documentos Relacionados"), {}, parent)
    {
        pc_Notas = new QTabWidget;
        pc_Notas->setObjectName(QStringLiteral("pc_Notas"));
        for (const char* nome : {"TabNFP", "ts_nota_saida", "ts_nota_entrada", "TabNP", "ts_cte"}) {
            auto* pagina = new QWidget;
            pagina->setObjectName(QString::fromLatin1(nome));
            auto* l = new QFormLayout(pagina);
            auto* numero = new framework::TDBEdit;
            numero->setObjectName(QStringLiteral("edt_numero_") + QString::fromLatin1(nome));
            numero->setDataSource(&fonte());
            numero->setDataField(QStringLiteral("NUMERO_DOCUMENTO"));
            l->addRow(QStringLiteral("Nº Documento"), numero);
            pc_Notas->addTab(pagina, QString::fromLatin1(nome));
        }
        layoutCampos()->addRow(pc_Notas);
    }

    QTabWidget* pc_Notas;

    void FormShow(QObject* Sender) override
    {
        TF_DetailGrid5::FormShow(Sender);
        nova_ = MainTable && MainTable->state() == db::DatasetState::Insert;
        QStringList visiveis;
        if (nova_) {
            if (campoNota("TIPO_DOCUMENTOS_RELACIONADOS").toString() == QLatin1String("NP"))
                visiveis = {QStringLiteral("TabNP")};
            else
                visiveis = {QStringLiteral("TabNFP"), QStringLiteral("ts_nota_saida"), QStringLiteral("ts_nota_entrada"), QStringLiteral("ts_cte")};
        } else {
            const QString tipo = MainTable ? MainTable->fieldByName(QStringLiteral("TIPO")).asString() : QString();
            if (tipo == QStringLiteral("Saída"))
                visiveis = {QStringLiteral("ts_nota_saida")};
            else if (tipo == QLatin1String("CT-e"))
                visiveis = {QStringLiteral("ts_cte")};
            else if (tipo == QLatin1String("Recebimento") || tipo == QLatin1String("Nota Fiscal Produtor"))
                visiveis = {QStringLiteral("TabNFP")};
            else
                visiveis = {QStringLiteral("ts_nota_entrada")};
        }
        for (int i = 0; i < pc_Notas->count(); ++i)
            pc_Notas->setTabVisible(i, visiveis.contains(pc_Notas->widget(i)->objectName()));
        for (int i = 0; i < pc_Notas->count(); ++i)
            if (pc_Notas->isTabVisible(i)) {
                pc_Notas->setCurrentIndex(i);
                break;
            }
    }

    void B_GravaClick(QObject* Sender) override
    {
        const bool paginaCte = pc_Notas->currentWidget() && pc_Notas->currentWidget()->objectName() == QLatin1String("ts_cte");
        TF_DetailGrid5::B_GravaClick(Sender);
        const QVariant nota = campoNota("SEQUENCIAL_NOTA_ENTRADA");
        if (campoNota("TIPO_DOCUMENTOS_RELACIONADOS").toString() == QLatin1String("NS")) {
            db::Query q(baseDados());
            q.sql() << "DELETE FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS"
                    << " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                    << "   AND NVL(NOTA_SAIDA_RELACIONADA, 0) = 0";
            q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setValue(nota);
            q.execSql();
        }
        if (paginaCte && nova_) {
            db::Query q(baseDados());
            q.sql() << "DELETE FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS"
                    << " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                    << "   AND TIPO IS NULL";
            q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setValue(nota);
            q.execSql();
        }
    }

private:
    bool nova_ = false;
};

} // namespace

std::unique_ptr<INota_Entrada_Detalhe_Outra_Tributacao_Novo> criaOutraTributacaoProvisoria(QWidget* p)
{
    return std::make_unique<OutraTributacaoProvisoria>(p);
}
std::unique_ptr<INota_Entrada_Detalhe_Anexos_Novo> criaAnexosProvisorio(QWidget* p) { return std::make_unique<AnexosProvisorio>(p); }
std::unique_ptr<INota_Entrada_Detalhe_OC_Novo> criaHistoricoOrdemCompraProvisorio(QWidget* p)
{
    return std::make_unique<HistoricoOrdemCompraProvisorio>(p);
}
std::unique_ptr<INota_entrada_Detalhe_Documento_Referenciados_Novo> criaDocumentosReferenciadosProvisorio(QWidget* p)
{
    return std::make_unique<DocumentosReferenciadosProvisorio>(p);
}

void registraSubDialogosProvisorios()
{
    using framework::FormFactory;
    FormFactory<INota_Entrada_Detalhe_Item_Novo>::set(criaItemNota);
    FormFactory<INota_Entrada_Detalhe_Outra_Tributacao_Novo>::set(criaOutraTributacaoProvisoria);
    FormFactory<INota_Entrada_Detalhe_Anexos_Novo>::set(criaAnexosProvisorio);
    FormFactory<INota_Entrada_Detalhe_OC_Novo>::set(criaHistoricoOrdemCompraProvisorio);
    FormFactory<INota_entrada_Detalhe_Documento_Referenciados_Novo>::set(criaDocumentosReferenciadosProvisorio);
}

} // namespace kavro::inbound
