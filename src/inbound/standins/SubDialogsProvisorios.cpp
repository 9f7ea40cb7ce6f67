#include "inbound/standins/SubDialogsProvisorios.h"

#include "inbound/item/FabricaItemNota.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_OrdemCompra.h"
#include "framework/C_Filter.h"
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
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace kavro::inbound {
namespace {

using framework::CampoSimples;
using framework::DialogoEdicaoSimples;
using framework::TF_DetailGrid2;
using framework::TF_DetailGrid5;
using Tipo = CampoSimples::Tipo;

// The invoice being edited (the current row of the browse form's list), or nullptr.
db::Query* notaAtual() { return contextoEditorNota().Q_Nota_Entrada; }

QVariant campoNota(const char* campo)
{
    db::Query* n = notaAtual();
    const db::Field* f = n ? n->findField(QString::fromLatin1(campo)) : nullptr;
    return f ? f->value() : QVariant();
}

void escreve(db::Query& q, const char* campo, const QVariant& valor)
{
    if (db::Field* f = q.findField(QString::fromLatin1(campo)))
        f->setValue(valor);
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

// ---------------------------------------------------------------- financial cost line
class CustoProvisorio : public DialogoEdicaoSimples<TF_DetailGrid2, INota_Entrada_Detalhe_Custo_Novo> {
public:
    explicit CustoProvisorio(QWidget* parent)
        : DialogoEdicaoSimples(QLatin1String(nomeFormulario), QStringLiteral("Detalhes Distribuição Financeira"),
                               {{QStringLiteral("DBEdit3"), QStringLiteral("CONTA"), QStringLiteral("Conta"), Tipo::Numero},
                                {QStringLiteral("DBEdit1"), QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("Objeto Custo"), Tipo::Numero},
                                {QStringLiteral("DBEdit2"), QStringLiteral("VALOR"), QStringLiteral("Valor"), Tipo::Numero}},
                               parent),
          contaContabil_(QStringLiteral("Data_Base"))
    {
        botaoObjeto_ = addToolButton(QStringLiteral("b_ObjetoCusto"), QStringLiteral("..."), QStringLiteral("Objeto Custo"));
        // The ledger accounts' cost centres live with the accounting subsystem: every account takes
        // a cost object here and none is imposed.
        contaContabil_.sql() << "SELECT E.CODIGO_EMPENHO, 1 POSSUI_CENTRO_CUSTO, 0 POSSUI_OBJETO_CUSTO,"
                             << "       E.CODIGO_EMPENHO CODIGO_CONTA_CONTABIL, E.CODIGO_EMPENHO CONTA,"
                             << "       CAST(NULL AS NUMERIC) CODIGO_OBJETO_CUSTO, CAST(NULL AS VARCHAR(150)) DESCRICAO"
                             << "  FROM KAVRO_GER.EMPENHO E"
                             << " WHERE E.CODIGO_EMPENHO = :codigo_empenho"
                             << "   AND (:codigo_empresa IS NULL OR :codigo_empresa = :codigo_empresa)";
    }

    db::Query& Q_ContaContabil() override { return contaContabil_; }

    void verifica_conta_contabil(double codigo_empenho) override
    {
        contaContabil_.close();
        contaContabil_.paramByName("codigo_empenho").setAsFloat(codigo_empenho);
        contaContabil_.paramByName("codigo_empresa").setValue(campoNota("CODIGO_EMPRESA"));
        contaContabil_.open();
        const QString situacao = campoNota("SITUACAO").toString();
        if (!MainTable || situacao.startsWith(QLatin1Char('C')) || situacao.startsWith(QLatin1Char('F'))
            || situacao.startsWith(QLatin1Char('R')))
            return;
        db::Query& t = *MainTable;
        if (!t.editing())
            t.edit();
        const db::Field* conta = t.findField(QStringLiteral("CONTA"));
        if (conta && (t.state() == db::DatasetState::Insert || conta->value() != conta->oldValue()))
            escreve(t, "CONTA", codigo_empenho);
        QWidget* objeto = controle(QStringLiteral("DBEdit1"));
        const double centro = contaContabil_.fieldByName("POSSUI_CENTRO_CUSTO").asFloat();
        const double objetos = contaContabil_.fieldByName("POSSUI_OBJETO_CUSTO").asFloat();
        if (centro == 1 && objetos == 1) {
            escreve(t, "CODIGO_OBJETO_CUSTO", contaContabil_.fieldByName("CODIGO_OBJETO_CUSTO").value());
            escreve(t, "DESCRICAO_OBJETO_CUSTO", contaContabil_.fieldByName("DESCRICAO").value());
            travaObjeto(objeto, true);
        } else if (centro != 0) {
            travaObjeto(objeto, false);
        } else {
            escreve(t, "CODIGO_OBJETO_CUSTO", QVariant());
            travaObjeto(objeto, true);
        }
    }

private:
    void travaObjeto(QWidget* objeto, bool trava)
    {
        if (objeto)
            objeto->setProperty("readOnly", trava);
        botaoObjeto_->setEnabled(!trava);
    }

    db::Query contaContabil_;
    QToolButton* botaoObjeto_;
};

// ---------------------------------------------------------------- equipment history
class HistoricoEquipamentoProvisorio
    : public DialogoEdicaoSimples<TF_DetailGrid2, INota_Entrada_Detalhe_Historico_Equipamento_Novo> {
public:
    explicit HistoricoEquipamentoProvisorio(QWidget* parent)
        : DialogoEdicaoSimples(QLatin1String(nomeFormulario), QStringLiteral("Detalhes Histórico do Equipamento"),
                               {{QStringLiteral("DBEdit4"), QStringLiteral("CODIGO_BEM"), QStringLiteral("Bem"), Tipo::Numero},
                                {QStringLiteral("DBEdit1"), QStringLiteral("OBSERVACAO"), QStringLiteral("Observação"), Tipo::Texto}},
                               parent)
    {
    }
};

// ---------------------------------------------------------------- divergence detail
class DivergenciaDetalheProvisoria : public framework::TF_Single_Form, public IConsulta_Divergencia_Detalhe_Novo {
public:
    explicit DivergenciaDetalheProvisoria(QWidget* parent) : TF_Single_Form(parent), compra_(QStringLiteral("Data_Base"))
    {
        setObjectName(QLatin1String(nomeFormulario));
        setWindowTitle(QStringLiteral("Detalhes Divergências"));
        compra_.sql() << "SELECT D.DESCRICAO OCORRENCIA, D.VALOR_A, D.VALOR_B, D.TIPO"
                      << "  FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA D"
                      << " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                      << "   AND D.SITUACAO <> 'R'"
                      << "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM O"
                      << "                    WHERE O.ID_NOTA_ENTRADA_DIVERGENCIA = D.ID_NOTA_ENTRADA_DIVERGENCIA)";
        auto* l = new QVBoxLayout(clientArea());
        grade_ = novaGrade(this, QStringLiteral("grdDivergencias"), compra_);
        l->addWidget(grade_);
    }
    void FormShow(QObject* Sender) override
    {
        TF_Single_Form::FormShow(Sender);
        grade_->setFocus();
    }
    db::Query& Q_Compra() override { return compra_; }
    QDialog& form() override { return *this; }
    int ShowModal() override { return FramedForm::ShowModal(); }

private:
    db::Query compra_;
    QTableView* grade_;
};

// ---------------------------------------------------------------- write-off justification
class JustificativaBaixa : public framework::TFilter, public IConsulta_Divergencia_Baixar {
public:
    explicit JustificativaBaixa(QWidget* parent) : TFilter(parent)
    {
        setObjectName(QLatin1String(nomeFormulario));
        setWindowTitle(QStringLiteral("Informe uma Justificativa..."));
        Memo1 = new QPlainTextEdit;
        Memo1->setObjectName(QStringLiteral("Memo1"));
        auto* l = new QVBoxLayout(clientArea());
        l->addWidget(Memo1);
        QObject::connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
            const QString t = Memo1->toPlainText();
            if (t.size() > kLimite) {
                Memo1->setPlainText(t.left(kLimite));
                Memo1->moveCursor(QTextCursor::End);
            }
        });
        auto* menu = addMenu(QStringLiteral("PopupMenu1"));
        auto* cancela = addMenuItem(menu, QStringLiteral("Cancela1"), QStringLiteral("&Cancela"));
        ui::connectGuarded(cancela, &QAction::triggered, this, [this] { B_CancelaClick(this); });
    }

    static constexpr int kLimite = 250;
    QPlainTextEdit* Memo1;

    void B_OKClick(QObject*) override
    {
        if (Memo1->toPlainText().isEmpty()) {
            ui::dialogs().error(QStringLiteral("Justificativa inválida !"));
            Memo1->setFocus();
            throw Abort();
        }
        setModalResult(QDialog::Accepted);
    }
    void B_CancelaClick(QObject*) override { setModalResult(QDialog::Rejected); }

    QDialog& form() override { return *this; }
    int ShowModal() override { return FramedForm::ShowModal(); }
    QString justificativa() override { return Memo1->toPlainText(); }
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

// ---------------------------------------------------------------- advance titles
class TituloAdiantamentoProvisorio : public framework::TF_Single_Form, public INota_Entrada_Detalhe_Titulo_Adiantamento {
public:
    explicit TituloAdiantamentoProvisorio(QWidget* parent) : TF_Single_Form(parent), lista_(QStringLiteral("Data_Base"))
    {
        setObjectName(QLatin1String(nomeFormulario));
        setWindowTitle(QStringLiteral("Titulo Adiantamento"));
        // The supplier's advances not yet tied to an invoice; the open value is the title's value
        // (the settlements and refunds are the payables' own rules).
        lista_.sql() << "/*PRG 1766*/"
                     << "SELECT T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_PAGAR, T.DATA_EMISSAO, T.NUMERO_TITULO, T.DATA_VENCIMENTO,"
                     << "       T.VALOR, T.VALOR VALOR_ABERTO, 0 RESSARCIMENTO_ABERTO, T.DATA_BAIXA,"
                     << "       CASE T.ORIGEM WHEN 'M' THEN 'Materiais' WHEN 'T' THEN 'Contratos' WHEN 'A' THEN 'Adiantamento'"
                     << "                     WHEN 'D' THEN 'Diversos' WHEN 'P' THEN 'Previsões' END DESCRICAO_ORIGEM,"
                     << "       F.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR,"
                     << "       CAST(NULL AS VARCHAR(20)) OC, CAST(NULL AS NUMERIC) ANO_ORDEM_COMPRA, CAST(NULL AS NUMERIC) NUMERO_ORDEM_COMPRA"
                     << "  FROM KAVRO_FIN.TITULO_PAGAR T"
                     << "  JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
                     << " WHERE T.ORIGEM IN ('A', 'T')"
                     << "   AND " + core::sqlGrupoFornecedor("F", "CGC_FORNECEDOR")
                     << "   AND T.SEQUENCIAL_NOTA_ENTRADA IS NULL"
                     << "   AND (T.CODIGO_EMPRESA = :CODIGO_EMPRESA"
                     << "        OR T.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA_FILIAL FROM KAVRO_FIS.FILIAL WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA))"
                     << "   AND T.VALOR > 0"
                     << " ORDER BY T.SEQUENCIAL_TITULO_PAGAR";
        lista_.afterOpen = [](db::Query& q) {
            for (const char* c : {"VALOR", "VALOR_ABERTO", "RESSARCIMENTO_ABERTO"})
                if (db::Field* f = q.findField(QString::fromLatin1(c)))
                    f->displayFormat = QStringLiteral(",0.00");
        };
        auto* l = new QVBoxLayout(clientArea());
        DBGrid1 = novaGrade(this, QStringLiteral("DBGrid1"), lista_);
        DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->addWidget(DBGrid1);
        SpeedButton1 = addToolButton(QStringLiteral("SpeedButton1"), QStringLiteral("Adiciona no Vencimento"),
                                     QStringLiteral("Adiciona no Vencimento"));
        ui::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(SpeedButton1); });
    }

    QTableView* DBGrid1;
    QToolButton* SpeedButton1;

    void SpeedButton1Click(QObject*)
    {
        std::vector<int> linhas;
        for (const QModelIndex& i : DBGrid1->selectionModel()->selectedRows())
            linhas.push_back(i.row());
        if (linhas.empty())
            DBGrid1->setFocus();
        adicionaAdiantamentosNoVencimento(lista_, linhas, campoNota("SEQUENCIAL_NOTA_ENTRADA").toDouble());
    }

    db::Query& Q_Titulo_Adiantamento() override { return lista_; }
    QDialog& form() override { return *this; }
    int ShowModal() override { return FramedForm::ShowModal(); }

private:
    db::Query lista_;
};

// ---------------------------------------------------------------- compensation titles
class TitulosCompensacaoProvisorio : public framework::TF_Single_Form, public INota_Entrada_Detalhe_Titulos_Compensacao {
public:
    explicit TitulosCompensacaoProvisorio(QWidget* parent) : TF_Single_Form(parent), lista_(QStringLiteral("Data_Base"))
    {
        setObjectName(QLatin1String(nomeFormulario));
        setWindowTitle(QStringLiteral("Adicionar Títulos a Receber"));
        // The client's open receivables not yet recorded for this invoice; the open value is the
        // title's value (the settlements are the receivables' own rules).
        lista_.sql() << "SELECT 0 SELECIONADO, R.*, I.SIGLA CIFRA, C.RAZAO_SOCIAL FAVORECIDO, R.VALOR VALOR_ABERTO"
                     << "  FROM KAVRO_FIN.TITULO_RECEBER R"
                     << "  LEFT JOIN KAVRO_FIN.INDICE I ON I.CODIGO_INDICE = R.CODIGO_INDICE"
                     << "  LEFT JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = R.CODIGO_CLIENTE"
                     << " WHERE R.DATA_BAIXA IS NULL"
                     << "   AND R.CODIGO_CLIENTE = :CODIGO_CLIENTE"
                     << "   AND (COALESCE(:MOEDA, 0) = 0 OR R.CODIGO_INDICE = :MOEDA)"
                     << "   AND (COALESCE(:CODIGO_EMPRESA, 0) = 0 OR R.CODIGO_EMPRESA = :CODIGO_EMPRESA)"
                     << "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO NC"
                     << "                    WHERE NC.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                     << "                      AND NC.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER)"
                     << "   AND R.VALOR > 0"
                     << " ORDER BY R.DATA_VENCIMENTO";
        // The selection mark lives only in memory.
        upd_.modifySQL() << "/* marca de seleção */";
        lista_.setCachedUpdates(true);
        lista_.setUpdateObject(&upd_);
        lista_.beforeOpen = [this](db::Query& q) { q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(vSequencialNotaEntrada); };
        auto* l = new QVBoxLayout(clientArea());
        l->addWidget(novaGrade(this, QStringLiteral("view_Titulo"), lista_));
        btnAdiciona = addToolButton(QStringLiteral("btnAdiciona"), QStringLiteral("&OK"), QStringLiteral("Adiciona à Compensação"));
        B_Sair->setText(QStringLiteral("&Cancela"));
        ui::connectGuarded(btnAdiciona, &QToolButton::clicked, this, [this] { btnAdicionaClick(btnAdiciona); });
    }

    QToolButton* btnAdiciona;

    void FormShow(QObject* Sender) override
    {
        TF_Single_Form::FormShow(Sender);
        InseriuCompensacao = false;
    }
    void btnAdicionaClick(QObject*)
    {
        InseriuCompensacao = registraTitulosCompensacao(lista_, vSequencialNotaEntrada);
        done(QDialog::Accepted);
    }
    void B_SairClick(QObject* Sender) override
    {
        InseriuCompensacao = false;
        TF_Single_Form::B_SairClick(Sender);
    }

    db::Query& Q_Titulo_Compensacao() override { return lista_; }
    QDialog& form() override { return *this; }
    int ShowModal() override { return FramedForm::ShowModal(); }

private:
    db::Query lista_;
    db::UpdateSQL upd_;
};

} // namespace

void adicionaAdiantamentosNoVencimento(db::Query& lista, const std::vector<int>& linhasSelecionadas, double sequencialNotaEntrada)
{
    if (linhasSelecionadas.empty()) {
        ui::dialogs().error(QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Titulo(s) !"));
        throw Abort();
    }
    std::vector<int> linhas = linhasSelecionadas;
    std::sort(linhas.begin(), linhas.end());
    const auto reabre = [&lista] {
        lista.close();
        lista.open();
        if (db::Query* titulos = contextoEditorNota().Q_Titulo_Pagar) {
            titulos->close();
            titulos->open();
        }
    };
    for (int linha : linhas) {
        lista.setRecNo(linha + 1);
        if (lista.fieldByName(QStringLiteral("DATA_BAIXA")).isNull()) {
            const QString numero = lista.fieldByName(QStringLiteral("NUMERO_TITULO")).asString();
            reabre();
            ui::dialogs().error(QStringLiteral("O adiantamento não está liquidado! Efetue a liquidação deste título (") + numero
                                + QStringLiteral(") para poder inclui-lo nos Vencimentos desta Nota!"));
            throw Abort();
        }
        db::Query u(lista.database());
        u.sql() << "UPDATE KAVRO_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                << " WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR";
        u.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNotaEntrada);
        u.paramByName("SEQUENCIAL_TITULO_PAGAR").setValue(lista.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value());
        u.execSql();
    }
    reabre();
}

bool registraTitulosCompensacao(db::Query& lista, double sequencialNotaEntrada)
{
    std::vector<QVariant> marcados;
    for (lista.first(); !lista.eof(); lista.next())
        if (lista.fieldByName(QStringLiteral("SELECIONADO")).asString() == QLatin1String("1"))
            marcados.push_back(lista.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value());
    if (marcados.empty()) {
        ui::dialogs().warning(QStringLiteral("Não há Títulos selecionados!"));
        throw Abort();
    }
    core::limpaClausulaIn(3);
    for (const QVariant& titulo : marcados)
        core::insereClausulaIn(3, titulo.toDouble());
    // The key of each row is left to the database.
    db::Query ins(lista.database());
    ins.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO"
              << " (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_TITULO_PAGAR)"
              << " SELECT :SEQUENCIAL_NOTA_ENTRADA, R.SEQUENCIAL_TITULO_RECEBER, NULL"
              << "   FROM KAVRO_FIN.TITULO_RECEBER R"
              << "  WHERE R.SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 3)"
              << "  ORDER BY R.DATA_VENCIMENTO";
    ins.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNotaEntrada);
    ins.execSql();
    return true;
}

std::unique_ptr<INota_Entrada_Detalhe_Outra_Tributacao_Novo> criaOutraTributacaoProvisoria(QWidget* p)
{
    return std::make_unique<OutraTributacaoProvisoria>(p);
}
std::unique_ptr<IConsulta_Divergencia_Detalhe_Novo> criaDivergenciaDetalheProvisoria(QWidget* p)
{
    return std::make_unique<DivergenciaDetalheProvisoria>(p);
}
std::unique_ptr<INota_Entrada_Detalhe_Custo_Novo> criaCustoProvisorio(QWidget* p) { return std::make_unique<CustoProvisorio>(p); }
std::unique_ptr<INota_Entrada_Detalhe_Historico_Equipamento_Novo> criaHistoricoEquipamentoProvisorio(QWidget* p)
{
    return std::make_unique<HistoricoEquipamentoProvisorio>(p);
}
std::unique_ptr<IConsulta_Divergencia_Baixar> criaJustificativaBaixa(QWidget* p) { return std::make_unique<JustificativaBaixa>(p); }
std::unique_ptr<INota_Entrada_Detalhe_OC_Novo> criaHistoricoOrdemCompraProvisorio(QWidget* p)
{
    return std::make_unique<HistoricoOrdemCompraProvisorio>(p);
}
std::unique_ptr<INota_Entrada_Detalhe_Titulo_Adiantamento> criaTituloAdiantamentoProvisorio(QWidget* p)
{
    return std::make_unique<TituloAdiantamentoProvisorio>(p);
}
std::unique_ptr<INota_Entrada_Detalhe_Titulos_Compensacao> criaTitulosCompensacaoProvisorio(QWidget* p)
{
    return std::make_unique<TitulosCompensacaoProvisorio>(p);
}

void registraSubDialogosProvisorios()
{
    using framework::FormFactory;
    FormFactory<INota_Entrada_Detalhe_Item_Novo>::set(criaItemNota);
    FormFactory<INota_Entrada_Detalhe_Outra_Tributacao_Novo>::set(criaOutraTributacaoProvisoria);
    FormFactory<IConsulta_Divergencia_Detalhe_Novo>::set(criaDivergenciaDetalheProvisoria);
    FormFactory<INota_Entrada_Detalhe_Custo_Novo>::set(criaCustoProvisorio);
    FormFactory<INota_Entrada_Detalhe_Historico_Equipamento_Novo>::set(criaHistoricoEquipamentoProvisorio);
    FormFactory<IConsulta_Divergencia_Baixar>::set(criaJustificativaBaixa);
    FormFactory<INota_Entrada_Detalhe_OC_Novo>::set(criaHistoricoOrdemCompraProvisorio);
    FormFactory<INota_Entrada_Detalhe_Titulo_Adiantamento>::set(criaTituloAdiantamentoProvisorio);
    FormFactory<INota_Entrada_Detalhe_Titulos_Compensacao>::set(criaTitulosCompensacaoProvisorio);
}

} // namespace kavro::inbound
