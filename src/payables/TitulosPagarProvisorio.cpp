/*
 * Implements a small payable-title form: a grid over one query, a button that opens the current
 * title in a detail dialog, and the registration that hands the form to FormFactory. Form and
 * dialog share the same query object, so the dialog works on the grid's current row. Before a post
 * the row version is checked first, and then the title is measured against its invoice's total.
 * The form's constructor has to give the dialog its MainTable before the dialog is used. Writes go
 * through an update object with a column list of its own.
 */
#include "payables/TitulosPagarProvisorio.h"

#include "core/U_KAVRO_Sessao.h"
#include "core/VersaoRegistro.h"
#include "framework/C_Form.h"
#include "framework/DialogoEdicaoSimples.h"
#include "platform/ui/EventGuard.h"
#include "framework/FormFactory.h"
#include "framework/dbcontrols/DBCheckBox.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/db/Sequences.h"
#include "platform/db/UpdateSQL.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QHeaderView>
#include <QLocale>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavro::payables {

namespace {

using framework::CampoSimples;
using Tipo = CampoSimples::Tipo;

// A title of an invoice's own (not an advance or contract title, not a withheld tax's) may not take
// the invoice's titles past its total: the other own titles, the advance and contract parts the
// invoice consumes and this one. An invoice of total 0 (an ICMS transfer) is not bounded here.
void limitaTituloAoTotalNota(db::Query& titulo)
{
    const db::Field& nota = titulo.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));
    const QString origem = titulo.fieldByName(QStringLiteral("ORIGEM")).asString();
    // Looked up by pointer because a dataset may come without this column; the title then counts
    // as one without a withheld tax.
    const db::Field* tributo = titulo.findField(QStringLiteral("SEQUENCIAL_TRIBUTACAO_ENTRADA"));
    if (nota.isNull() || origem == QLatin1String("A") || origem == QLatin1String("T") || (tributo && !tributo->isNull()))
        return;
    db::Query q(titulo.database());
    // PROPRIOS leaves out the title being posted, whose stored value would otherwise be added to
    // its new one. It also leaves out titles tied to the invoice through VENCIMENTOS_NOTA, since
    // their share enters through VALOR_PAGO in PARTES and would count twice. A null SITUACAO is
    // read as 'A' and so included. NVL turns an empty sum into 0.
    q.sql() << "SELECT N.VALOR_TOTAL,"
            << "       (SELECT NVL(SUM(T.VALOR), 0) FROM KAVRO_FIN.TITULO_PAGAR T"
            << "         WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND T.SEQUENCIAL_TITULO_PAGAR <> :TITULO"
            << "           AND T.SEQUENCIAL_TRIBUTACAO_ENTRADA IS NULL AND NVL(T.SITUACAO, 'A') <> 'C'"
            << "           AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.VENCIMENTOS_NOTA VN"
            << "                            WHERE VN.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA"
            << "                              AND VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)) PROPRIOS,"
            << "       (SELECT NVL(SUM(VN.VALOR_PAGO), 0) FROM KAVRO_MAT.VENCIMENTOS_NOTA VN"
            << "         WHERE VN.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA) PARTES"
            << "  FROM KAVRO_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA";
    q.paramByName(QStringLiteral("TITULO")).setAsFloat(titulo.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat());
    q.paramByName(QStringLiteral("NOTA")).setAsFloat(nota.asFloat());
    q.open();
    // With no such invoice row there is no total to compare with, and the title passes.
    if (q.isEmpty())
        return;
    const double total = q.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat();
    const double soma = q.fieldByName(QStringLiteral("PROPRIOS")).asFloat() + q.fieldByName(QStringLiteral("PARTES")).asFloat() +
                        titulo.fieldByName(QStringLiteral("VALOR")).asFloat();
    // Compared in whole cents, so binary fractions do not decide. With a total of 1000.00, other
    // titles of 600.00 and parts of 250.00, a title of 150.00 passes (100000 against 100000) and
    // one of 150.01 is refused (100001).
    if (total > 0.005 && std::llround(soma * 100) > std::llround(total * 100)) {
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        ui::dialogs().error(QStringLiteral("A soma dos títulos a pagar (%1) ultrapassa o valor total da nota (%2). Por favor verifique!")
                                .arg(br.toString(soma, 'f', 2), br.toString(total, 'f', 2)));
        // The user has already seen the message; the exception leaves beforePost so that the title
        // is not posted.
        throw Abort();
    }
}

// The edit protocol the detail form's interface does not carry.
class ProtocoloEdicao {
public:
    virtual ~ProtocoloEdicao() = default;
    virtual void NovoRegistro(db::Query&) = 0;
    virtual void AlteraRegistro(db::Query&) = 0;
    virtual void ExcluiRegistro(db::Query&) = 0;
    virtual QDialog& form() = 0;
};

// The dialog's five edit fields come from the table given to the base, each entry holding the
// control's name, the column, the label and the kind of value. The origin group is added by hand
// because that table has no entry for it.
class DetalheProvisorio : public framework::DialogoEdicaoSimples<framework::TF_DetailGrid5, ProtocoloEdicao>,
                          public IF_Titulo_Pagar_Detalhe {
public:
    explicit DetalheProvisorio(QWidget* parent)
        : DialogoEdicaoSimples(QStringLiteral("F_Titulo_Pagar_Detalhe"), QStringLiteral("Título a Pagar"),
                               {{QStringLiteral("DBEdit1"), QStringLiteral("NUMERO_TITULO"), QStringLiteral("Número"), Tipo::Texto},
                                {QStringLiteral("DBEdit2"), QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão"), Tipo::Data},
                                {QStringLiteral("DBEdit3"), QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("Vencimento"), Tipo::Data},
                                {QStringLiteral("DBEdit4"), QStringLiteral("VALOR"), QStringLiteral("Valor"), Tipo::Numero},
                                {QStringLiteral("DBEdit5"), QStringLiteral("OBSERVACAO"), QStringLiteral("Observação"), Tipo::Texto}},
                               parent)
    {
        auto* origem = new framework::TDBRadioGroup;
        origem->setObjectName(QStringLiteral("RG_Origem"));
        origem->setTitle(QStringLiteral("Origem"));
        origem->setItems({QStringLiteral("Materiais"), QStringLiteral("Contratos"), QStringLiteral("Adiantamento"),
                          QStringLiteral("Diversos"), QStringLiteral("Previsões")});
        // Matched to the captions above by position, so both lists must keep the same order. 'A'
        // and 'T' are also the origins limitaTituloAoTotalNota leaves unbounded.
        origem->setValues({QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("P")});
        origem->setDataSource(&fonte());
        origem->setDataField(QStringLiteral("ORIGEM"));
        layoutCampos()->addRow(origem);
    }

    QDialog& form() override { return *this; }
    QAction* Novo1() override { return TF_DetailGrid5::Novo1; }

    // Shows the browse form's current title; a title of a closed invoice is only shown.
    int ShowModal() override
    {
        db::Query* t = TF_DetailGrid5::MainTable;
        if (t)
            fonte().setDataSet(t);
        // A table already in edit state skips this branch and opens the normal dialog, so an edit
        // under way is not turned into a consultation. ConsultaRegistro does the showing here, and
        // result() passes on the dialog's code.
        if (v_nota_entrada_fechado == 1 && t && !t->editing()) {
            TF_DetailGrid5::ConsultaRegistro(*t);
            return result();
        }
        return FramedForm::ShowModal();
    }
    // Binds the controls to the given table first, as a deletion can be asked for before ShowModal
    // has ever bound them.
    void ExcluiRegistro(db::Query& tabela) override
    {
        fonte().setDataSet(&tabela);
        TF_DetailGrid5::ExcluiRegistro(tabela);
    }
};

// Holds the two queries, the update object and the dialog, and exposes them through ITitulo_Pagar,
// so callers set the parameters and open the queries themselves.
class TituloPagarProvisorio : public framework::TF_Single_Form, public ITitulo_Pagar {
public:
    explicit TituloPagarProvisorio(QWidget* parent) : TF_Single_Form(parent), titulos_(QStringLiteral("Data_Base")), empresas_(QStringLiteral("Data_Base"))
    {
        setObjectName(QLatin1String(nomeFormulario));
        setWindowTitle(QStringLiteral("Título a Pagar"));
        // A CHAVE other than 0 selects that one title whatever the state flags say; with CHAVE 0 a
        // title must meet at least one flag set to 'S', and with none set the list is empty.
        // VENCIDO adds nothing once ABERTO is 'S', because overdue titles are open ones. EMPRESA 0
        // means every permitted company. A null CHAVE or EMPRESA satisfies no branch and returns
        // no rows.
        titulos_.sql() << "/*PRG #4043*/"
                       << "SELECT T.*, F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR, I.DESCRICAO DESCRICAO_INDICE, :USUARIO P_USUARIO"
                       << "  FROM KAVRO_FIN.TITULO_PAGAR T"
                       << "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
                       << "  LEFT JOIN KAVRO_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE"
                       << " WHERE T.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KAVRO.EMPRESAS_PERMITIDAS)"
                       << "   AND (:EMPRESA = 0 OR T.CODIGO_EMPRESA = :EMPRESA)"
                       << "   AND ((:CHAVE <> 0 AND T.SEQUENCIAL_TITULO_PAGAR = :CHAVE)"
                       << "        OR (:CHAVE = 0 AND ((:ABERTO = 'S' AND T.DATA_BAIXA IS NULL)"
                       << "                          OR (:LIQUIDADO = 'S' AND T.DATA_BAIXA IS NOT NULL)"
                       << "                          OR (:VENCIDO = 'S' AND T.DATA_BAIXA IS NULL AND T.DATA_VENCIMENTO < SYSDATE))))"
                       << "/*CRITERIO-01(R) AND T.SEQUENCIAL_TITULO_PAGAR = ::CHAVE CRITERIO-01(R)*/"
                       << " ORDER BY T.DATA_VENCIMENTO, T.SEQUENCIAL_TITULO_PAGAR";
        // Only columns named here are written. The supplier name and the index description come
        // from joined tables and are left out for that reason.
        static const char* const colunas[] = {
            "SEQUENCIAL_TITULO_PAGAR", "CODIGO_EMPRESA", "CODIGO_EMPRESA_LOCAL", "CODIGO_FORNECEDOR", "NUMERO_TITULO",
            "NUMERO_TITULO_BANCO", "VALOR", "DATA_EMISSAO", "DATA_VENCIMENTO", "DATA_VENCIMENTO_ORIGINAL", "ORIGEM",
            "SITUACAO", "SEQUENCIAL_NOTA_ENTRADA", "CODIGO_EMPENHO", "CODIGO_INDICE", "DESCONTO", "DATA_DESCONTO",
            "DESC_TIPO_DESCONTO", "OBSERVACAO"};
        QStringList nomes, valores, atribuicoes;
        for (const char* c : colunas) {
            nomes << QString::fromLatin1(c);
            valores << QStringLiteral(":") + QString::fromLatin1(c);
            // The key identifies the row in the WHERE through its old value, so it is inserted but
            // not assigned again.
            if (QLatin1String(c) != QLatin1String("SEQUENCIAL_TITULO_PAGAR"))
                atribuicoes << QStringLiteral("%1 = :%1").arg(QString::fromLatin1(c));
        }
        upd_.insertSQL() << QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (%1)").arg(nomes.join(QStringLiteral(", ")))
                         << QStringLiteral(" VALUES (%1)").arg(valores.join(QStringLiteral(", ")));
        // a title another session changed since it was read is not written over
        atribuicoes << core::versaoRegistroSet();
        upd_.modifySQL() << QStringLiteral("UPDATE KAVRO_FIN.TITULO_PAGAR SET %1").arg(atribuicoes.join(QStringLiteral(", ")))
                         << " WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR" << core::versaoRegistroWhere();
        upd_.deleteSQL() << "DELETE FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR";
        titulos_.setCachedUpdates(true);
        titulos_.setUpdateObject(&upd_);
        // A new title's key and the defaults of the title rules.
        titulos_.beforePost = [](db::Query& q) {
            // Runs ahead of the sum, so the version is checked before the invoice is queried.
            core::confereVersaoRegistro(q, core::TabelaVersionada::TituloPagar,
                                        QStringLiteral("O título foi alterado por outra sessão; reabra-o para ver as alterações e grave de novo."));
            limitaTituloAoTotalNota(q);
        };
        titulos_.onNewRecord = [](db::Query& q) {
            // The key is taken when the record is created, not when it is posted, so
            // limitaTituloAoTotalNota already has a value for its :TITULO parameter. The origin
            // 'M' set next leaves a new title subject to that limit once it has an invoice.
            q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
                .setAsFloat(db::nextSequenceValue(q.database(), QStringLiteral("KAVRO_FIN.SQ_TITULO_PAGAR")));
            q.fieldByName(QStringLiteral("ORIGEM")).setValue(QStringLiteral("M"));
            q.fieldByName(QStringLiteral("CODIGO_INDICE")).setValue(1);
        };
        // The row of code 0 matches the :EMPRESA = 0 test of the title query, where it lifts the
        // company filter.
        empresas_.sql() << "SELECT 0 CODIGO_EMPRESA, '<Todas>' RAZAO_SOCIAL FROM KAVRO.DUAL"
                        << " UNION ALL"
                        << " SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL FROM KAVRO_FIS.EMPRESA E"
                        << "  WHERE E.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KAVRO.EMPRESAS_PERMITIDAS)"
                        << " ORDER BY 2";

        auto* l = new QVBoxLayout(clientArea());
        auto* grade = new QTableView;
        grade->setObjectName(QStringLiteral("DBGrid1"));
        grade->setModel(new db::DatasetModel(&titulos_, grade));
        grade->horizontalHeader()->setStretchLastSection(true);
        l->addWidget(grade);
        B_Altera = addToolButton(QStringLiteral("B_Altera"), QStringLiteral("&Altera"), QStringLiteral("Alterar o título"));
        ui::connectGuarded(B_Altera, &QToolButton::clicked, this, [this] { B_AlteraClick(B_Altera); });

        // Created with this form as its Qt parent, which owns it; detalhe_ is therefore a plain
        // pointer and is not deleted here.
        detalhe_ = new DetalheProvisorio(this);
        detalhe_->ensureCreated();
        // Sharing the query's address makes the dialog follow the grid's current row; ShowModal
        // reads this pointer to bind the fields.
        detalhe_->TF_DetailGrid5::MainTable = &titulos_;
        v_origem = QStringLiteral("O");
    }

    QToolButton* B_Altera;

    QDialog& form() override { return *this; }
    db::Query& Q_TituloPagar() override { return titulos_; }
    db::Query& Q_Empresa() override { return empresas_; }
    IF_Titulo_Pagar_Detalhe& F_Titulo_Pagar_Detalhe() override { return *detalhe_; }

    void B_AlteraClick(QObject*) override
    {
        if (titulos_.isEmpty())
            return;
        // The flag belongs to the dialog and is set from outside this method; at 1 the title is
        // only consulted, at any other value it is opened for change.
        if (detalhe_->v_nota_entrada_fechado == 1)
            detalhe_->ConsultaRegistro(titulos_);
        else
            detalhe_->AlteraRegistro(titulos_);
    }

private:
    db::Query titulos_;
    db::Query empresas_;
    // titulos_ was given the address of this object, so it must stay in place as long as the query
    // may write.
    db::UpdateSQL upd_;
    DetalheProvisorio* detalhe_;
};

} // namespace

std::unique_ptr<ITitulo_Pagar> criaTituloPagarProvisorio(QWidget* parent) { return std::make_unique<TituloPagarProvisorio>(parent); }

// Has to run before the form is first requested from FormFactory, which then calls
// criaTituloPagarProvisorio and passes ownership to the caller.
void registraTitulosPagarProvisorios() { framework::FormFactory<ITitulo_Pagar>::set(criaTituloPagarProvisorio); }

} // namespace kavro::payables
