// The bank pages of the modality form: which page the paying bank shows, its set-up, its bar-code
// entries and grid, its release forms and PIX key, the serial reader. Each operation acts on the
// pages PageControl1 holds; with no page of a bank built it does nothing.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "core/U_KAVRO_Consultas.h"
#include "framework/widgets/FormControlHelpers.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace kavro::payables {

namespace {

// The font of the radio groups of a page bound to one of the columns back to regular.
void fonteRegularPagina(QWidget* raiz, const QString& pagina, std::initializer_list<const char*> colunas)
{
    // A page that was never built is skipped. On a built one the groups are found at any depth and
    // matched by bound column, case ignored, so a group bound to another column keeps its font.
    QWidget* p = raiz->findChild<QWidget*>(pagina);
    if (!p)
        return;
    for (framework::TDBRadioGroup* g : p->findChildren<framework::TDBRadioGroup*>())
        for (const char* c : colunas)
            if (g->dataField().compare(QLatin1String(c), Qt::CaseInsensitive) == 0) {
                // The group's own font is copied and set back, so family and size stay as they
                // were and just bold and italic go.
                QFont f = g->font();
                f.setBold(false);
                f.setItalic(false);
                g->setFont(f);
            }
}

// The modality row, the title and the local company as the bank pages' model reads and writes them.
class LinhaAbasFormulario : public LinhaAbasBanco {
public:
    explicit LinhaAbasFormulario(TF_Titulo_Pagar_Detalhe_Modalidade& f) : f_(f) {}

    EstadoLinhaAba estado() const override
    {
        // Closed, inserting and editing are told apart. Whatever other state the dataset reports
        // counts as Consulta, so a new state falls there by default.
        const db::Query& m = f_.modalidades();
        switch (m.state()) {
        case db::DatasetState::Inactive: return EstadoLinhaAba::Fechada;
        case db::DatasetState::Insert: return EstadoLinhaAba::Insercao;
        case db::DatasetState::Edit: return EstadoLinhaAba::Edicao;
        default: return EstadoLinhaAba::Consulta;
        }
    }
    QVariant campo(const QString& coluna) const override
    {
        // A closed query, an unknown column and a null value give the same invalid QVariant. The
        // model can't tell them apart and must treat them all as "no value".
        db::Field* c = f_.modalidades().active() ? f_.modalidades().findField(coluna) : nullptr;
        return c && !c->isNull() ? c->value() : QVariant();
    }
    void grava(const QString& coluna, const QVariant& valor) override
    {
        // Outside insert and edit the write is dropped silently, so the same set-up can run over a
        // row that is merely being looked at and leave it unchanged. A null value clears the field
        // instead of being set as a value.
        if (!f_.modalidades().editing())
            return;
        if (db::Field* c = f_.modalidades().findField(coluna)) {
            if (valor.isNull())
                c->clear();
            else
                c->setValue(valor);
        }
    }
    QVariant campoTitulo(const QString& coluna) const override
    {
        // The title can be missing as well as closed, hence the pointer test before active();
        // otherwise this answers as campo does.
        db::Query* t = f_.titulo();
        db::Field* c = t && t->active() ? t->findField(coluna) : nullptr;
        return c && !c->isNull() ? c->value() : QVariant();
    }
    std::optional<Empresa> empresaLocal(const QVariant& codigoEmpresa) override
    {
        // The query is closed before the parameter changes, so that open() runs it for the new
        // company. It stays open on the row found; no row gives nullopt, which the model must tell
        // from a company with empty columns.
        db::Query& q = f_.Q_EmpresaLocal;
        q.close();
        q.paramByName(QStringLiteral("codigo_empresa")).setValue(codigoEmpresa);
        q.open();
        if (q.isEmpty())
            return std::nullopt;
        return Empresa{q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).value(), q.fieldByName(QStringLiteral("TIPO_PESSOA")).value(),
                       q.fieldByName(QStringLiteral("CGC")).value()};
    }
    QVariant campoFornecedor(const QString& coluna) override
    {
        // The supplier is the title's, not the modality's. Two columns are known here, and a
        // request for another one, like a look-up that throws, ends in an invalid QVariant.
        const QVariant fornecedor = campoTitulo(QStringLiteral("CODIGO_FORNECEDOR"));
        try {
            if (coluna == QLatin1String("CHAVE_PIX"))
                return core::buscaCampo("KAVRO_MAT.Fornecedor", "chave_pix", "Codigo_Fornecedor", "", fornecedor);
            if (coluna == QLatin1String("TIPO_CHAVE"))
                return core::buscaCampo("KAVRO_MAT.Fornecedor", "tipo_chave", "Codigo_Fornecedor", "", fornecedor);
        } catch (const std::exception&) {
            // a supplier without the column's value leaves the row's empty
        }
        return {};
    }
    QString textoFormaLancamentoSantander() const override
    {
        // The text shown is read from the box itself, not from a field. With the Santander page
        // not built it is an empty string.
        auto* c = f_.findChild<QComboBox*>(QStringLiteral("dbFormaLancamentoSantander"));
        return c ? c->currentText() : QString();
    }
    int itemEscolhido(const QString& grupo) const override { return f_.itemGrupoPagina(grupo); }
    void fechaGridBoleto() override { f_.Q_Grid.close(); }
    void montaGridCamposBoleto() override { f_.montaGridCamposBoleto(); }
    void configuraEntradaCodBarTributo(const QString& tipo) override { f_.configuraEntradaCodBarTributo(tipo); }
    void abreListasPagamentoBanco() override { f_.abreListasPagamentoBanco(); }
    void saidaFilialCitibank() override { f_.dbeFilialCitiBankExit(nullptr); }
    // A refusal of the exit (its box shown) does not stop the set-up that ran it.
    void saidaBancoFornecedor(const QString& edit) override
    {
        // Abort alone is swallowed; another exception still leaves the set-up and reaches its
        // caller.
        try {
            f_.saidaBancoPagina(edit);
        } catch (const Abort&) {
        }
    }
    void esvaziaEntrada(const QString& controle) override
    {
        // The name may belong to an edit or to a label. The edit is looked for first, and a
        // control of another kind, or none, is left alone.
        if (auto* e = f_.findChild<QLineEdit*>(controle))
            e->clear();
        else if (auto* l = f_.findChild<QLabel*>(controle))
            l->clear();
    }

private:
    TF_Titulo_Pagar_Detalhe_Modalidade& f_;
};

} // namespace

// The adapter keeps a reference to this form, so whoever takes it must drop it before the form is
// destroyed.
std::unique_ptr<LinhaAbasBanco> TF_Titulo_Pagar_Detalhe_Modalidade::linhaAbas() { return std::make_unique<LinhaAbasFormulario>(*this); }

void TF_Titulo_Pagar_Detalhe_Modalidade::aplicaAbasBanco()
{
    // The model may have changed the value while it ran, so it comes back to the form here. This
    // is the return leg of the copy that MostraTabBanco and configuraAbasBanco make before they
    // call the model.
    V_ModalidadePagamento = abasBanco.vModalidadePagamento;
    // The blocker lives to the end of the method, so it also covers setCurrentWidget below. If
    // several bank tabs are visible, the last one in the order of bancosAbas() ends up current.
    const QSignalBlocker semTroca(PageControl1);   // a tab shown or hidden is no page change of the user's
    // abasAplicadas_ goes in as the last application left it and is replaced just after. With the
    // two lines swapped, the new state would be handed over as the old one.
    framework::aplicaAcoesTela(this, acoesAbasBanco(abasBanco, &abasAplicadas_));
    abasAplicadas_ = abasBanco.controles();
    // the bank tab shown becomes the current one
    for (const BancoAba& b : bancosAbas())
        if (abasBanco.visivel(QLatin1String(b.aba)))
            if (QWidget* aba = findChild<QWidget*>(QLatin1String(b.aba)); aba && PageControl1->indexOf(aba) >= 0)
                PageControl1->setCurrentWidget(aba);
    // This comes last because the actions above may enable controls; a closed entry note has to
    // win over them.
    if (detalhe_->v_nota_entrada_fechado == 1)
        framework::habilitaControles(PageControl1, false);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::abreListasPagamentoBanco()
{
    // With no modality open the bank is 0, and the four lists are still reopened, for that bank.
    const double banco = modalidades().active() ? modalidades().fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asFloat() : 0;
    // Each list is closed before its bank is bound, so that open() fetches the rows of the new
    // bank and not those of the previous one.
    for (db::Query* q : {&Q_ModalidadePagFor, &Q_FinalidadeDocPagto, &Q_CompTipoServicoPagto, &Q_FinalidadeTedPagto}) {
        q->close();
        q->paramByName(QStringLiteral("codigo_banco")).setAsFloat(banco);
        q->open();
    }
    // the look-up boxes read their lists anew (an open's reset comes before the list is active)
    for (framework::TDBLookupComboBox* c : findChildren<framework::TDBLookupComboBox*>())
        for (db::DataSource* ds : {&DS_ModalidadePagFor, &DS_FinalidadeDocPagto, &DS_CompTipoServicoPagto, &DS_FinalidadeTedPagto})
            if (c->listSource() == ds)
                c->setListSource(ds);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::formaLancamentoListaChange(const QString& chooser)
{
    // The text goes into the row before the set-up runs, so the set-up reads the new description
    // through campo. On a row not in edit nothing is written, but the pages are set up all the
    // same.
    db::Query& m = modalidades();
    if (m.editing())
        if (auto* c = findChild<QComboBox*>(chooser))
            m.fieldByName(QStringLiteral("DESCRICAO_MODALIDADE")).setAsString(c->currentText());
    configuraAbasBanco();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::MostraTabBanco()
{
    // The adapter lives for this call. The form's V_ModalidadePagamento is copied in first, since
    // aplicaAbasBanco overwrites it with the model's; without the copy a value set on the form
    // would be lost.
    LinhaAbasFormulario linha(*this);
    abasBanco.vModalidadePagamento = V_ModalidadePagamento;
    abasBanco.mostraTabBanco(linha, leiaute_pagfor);
    aplicaAbasBanco();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::configuraAbasBanco()
{
    // Same path as MostraTabBanco, with another step of the model. During it the model calls back
    // through linha, which can write the row, reopen the bank's lists or rebuild the grid before
    // the controls are touched.
    LinhaAbasFormulario linha(*this);
    abasBanco.vModalidadePagamento = V_ModalidadePagamento;
    abasBanco.configuraAbasBanco(linha, leiaute_pagfor);
    aplicaAbasBanco();
}


void TF_Titulo_Pagar_Detalhe_Modalidade::escondePainelPagadorItau()
{
    // The panel is hidden in the model and not on the widget, so that the model and abasAplicadas_
    // agree with the screen and a later application doesn't bring it back from an outdated state.
    abasBanco.controle(QStringLiteral("pnlPagadorItau")).visivel = false;
    aplicaAbasBanco();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::escolhePaginasInternas()
{
    // Here V_ModalidadePagamento is not copied in, so aplicaAbasBanco leaves the form with the
    // value the model holds.
    LinhaAbasFormulario linha(*this);
    abasBanco.escolhePaginasInternas(linha);
    aplicaAbasBanco();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::TabBrasilShow(QObject* /*Sender*/)
{
    fonteRegularPagina(this, QStringLiteral("TabBrasil"), {"TIPO_PESSOA_FAVORECIDO"});
}

void TF_Titulo_Pagar_Detalhe_Modalidade::TabRealShow(QObject* /*Sender*/)
{
    fonteRegularPagina(this, QStringLiteral("TabReal"), {"TIPO_PESSOA_FAVORECIDO"});
}

void TF_Titulo_Pagar_Detalhe_Modalidade::TabCreditoCCBBShow(QObject* /*Sender*/)
{
    fonteRegularPagina(this, QStringLiteral("TabReal"), {"CODIGO_COMPENSACAO", "FINALIDADE_DOC"});
}

} // namespace kavro::payables
