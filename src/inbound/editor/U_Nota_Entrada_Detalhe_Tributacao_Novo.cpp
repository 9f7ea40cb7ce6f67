/*
 * Lets the user enter or view one tax line of an inbound invoice, with controls bound straight to
 * the caller's dataset through ds_grid_tributacao. NovoRegistro, AlteraRegistro and ExcluiRegistro
 * point that source at the table; FormShow then gives the line valid codes, and HabilitaDesabilita
 * decides what may be edited from the row's state, its origin and the invoice's freight mark.
 * Leaving the taxation group asks the editor context for an observation, and leaving the rate box
 * recomputes the tax. Moving focus from the panel to another control of the form triggers the
 * save.
 */
#include "inbound/editor/U_Nota_Entrada_Detalhe_Tributacao_Novo.h"

#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/nota/ContextoEditorNota.h"
#include "inbound/nota/ListaNotasEntrada.h"
#include "inbound/tributos/TributacaoNota.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/EventGuard.h"

#include <QApplication>
#include <QFormLayout>
#include <QFrame>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kavro::inbound {

namespace {

// Sets the enabled state and the background together, so that a locked box also looks locked; cor
// is a screen colour name resolved by corDaTela.
void coloreTributacao(QWidget* w, bool habilita, const char* cor)
{
    w->setEnabled(habilita);
    w->setStyleSheet(QStringLiteral("background-color: %1;").arg(corDaTela(QLatin1String(cor)).name()));
}

// Builds a radio group whose stored values are the 1-based positions of its captions: with ICMS
// and IPI the first button stores 1 and the second stores 2. Reordering the captions would
// therefore change what existing rows show.
framework::TDBRadioGroup* grupoTributacao(QWidget* pai, const char* nome, const QString& titulo, const QString& campo,
                                          const QStringList& itens, db::DataSource* fonte)
{
    auto* g = new framework::TDBRadioGroup(pai);
    g->setObjectName(QLatin1String(nome));
    g->setTitle(titulo);
    g->setItems(itens);
    QStringList valores;
    for (int i = 1; i <= itens.size(); ++i)
        valores << QString::number(i);
    g->setValues(valores);
    g->setDataSource(fonte);
    g->setDataField(campo);
    return g;
}

// Turns the selected button back into its stored code: index 2 of the taxation group holds the
// value 3 and gives 3. With no selection the index is -1 and the result is 0.
int valorDoGrupo(const framework::TDBRadioGroup* g)
{
    const int i = g->itemIndex();
    return i >= 0 && i < g->values().size() ? g->values().at(i).toInt() : 0;
}

} // namespace

TF_Nota_Entrada_Detalhe_Tributacao_Novo::TF_Nota_Entrada_Detalhe_Tributacao_Novo(QWidget* parent)
    : TF_DetailGrid2(parent), ds_grid_tributacao(nullptr, this)
{
    setObjectName(QLatin1String(nomeFormulario));
    setWindowTitle(QStringLiteral("Nota Entrada Tributação Detalhe "));
    // every control lies on the panel
    PnlTributacao = new QFrame(clientArea());
    PnlTributacao->setObjectName(QStringLiteral("PnlTributacao"));
    auto* l = new QVBoxLayout(PnlTributacao);
    rtipoimposto = grupoTributacao(PnlTributacao, "rtipoimposto", QStringLiteral("Tipo Imposto"), QStringLiteral("CODIGO_TIPO_IMPOSTO"),
                                   {QStringLiteral("ICMS"), QStringLiteral("IPI")}, &ds_grid_tributacao);
    cx = grupoTributacao(PnlTributacao, "cx", QStringLiteral("Tipo"), QStringLiteral("CODIGO_TIPO_TRIBUTACAO"),
                         {QStringLiteral("Tributado"), QStringLiteral("Isentas"), QStringLiteral("Outras"), QStringLiteral("Diferença"),
                          QStringLiteral("Substituição Tributária")},
                         &ds_grid_tributacao);
    l->addWidget(rtipoimposto);
    l->addWidget(cx);
    auto* campos = new QFormLayout;
    l->addLayout(campos);
    const auto edit = [&](const char* nome, const char* campo, const QString& rotulo, bool numero) {
        framework::TDBEdit* e = numero ? new framework::TcxDBCalcEdit(PnlTributacao) : new framework::TDBEdit(PnlTributacao);
        e->setObjectName(QLatin1String(nome));
        e->setDataSource(&ds_grid_tributacao);
        e->setDataField(QLatin1String(campo));
        campos->addRow(rotulo, e);
        return e;
    };
    DBEdit1 = edit("DBEdit1", "BASE_CALCULO", QStringLiteral("Base Cálculo"), true);
    DBEdit2 = edit("DBEdit2", "ALIQUOTA", QStringLiteral("Alíquota %"), true);
    DBEdit3 = edit("DBEdit3", "IMPOSTO_CREDITADO", QStringLiteral("Valor Imposto"), true);
    DBEdit4 = edit("DBEdit4", "ALIQUOTA_ICMS_CORRESP", QStringLiteral("Alíquota Correspondente %"), true);
    DBEdit5 = edit("DBEdit5", "OBSERVACOES", QStringLiteral("Observações"), false);
    auto* raiz = new QVBoxLayout(clientArea());
    raiz->addWidget(PnlTributacao);
    FirstTabField = DBEdit1;

    rtipoimposto->OnChange = [this](QObject* s) { rtipoimpostoClick(s); };
    cx->OnExit = [this](QObject* s) { cxExit(s); };
    DBEdit2->OnExit = [this](QObject* s) { DBEdit2Exit(s); };
    // The signal reports focus changes in the whole application, not just in this dialog, so
    // focoMudou has to filter them. Passing this as context ends the connection together with the
    // dialog.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
        ui::guard([&] { focoMudou(antes, agora); });
    });
}

// The source is bound before the base method runs, so whatever the base does with the row already
// finds the controls attached to this table. The two methods below keep the same order.
void TF_Nota_Entrada_Detalhe_Tributacao_Novo::NovoRegistro(db::Query& tabela)
{
    ds_grid_tributacao.setDataSet(&tabela);
    TF_DetailGrid2::NovoRegistro(tabela);
}

void TF_Nota_Entrada_Detalhe_Tributacao_Novo::AlteraRegistro(db::Query& tabela)
{
    ds_grid_tributacao.setDataSet(&tabela);
    TF_DetailGrid2::AlteraRegistro(tabela);
}

void TF_Nota_Entrada_Detalhe_Tributacao_Novo::ExcluiRegistro(db::Query& tabela)
{
    ds_grid_tributacao.setDataSet(&tabela);
    TF_DetailGrid2::ExcluiRegistro(tabela);
}

int TF_Nota_Entrada_Detalhe_Tributacao_Novo::tipoImpostoSelecionado() { return valorDoGrupo(rtipoimposto); }
int TF_Nota_Entrada_Detalhe_Tributacao_Novo::tipoTributacaoSelecionado() { return valorDoGrupo(cx); }

// A line whose tax type is neither 1 nor 2, for example 0, is given tax type 1 and taxation 1
// before the controls are opened or locked. On a row being inserted HabilitaDesabilita then
// replaces that taxation with 2, so the 1 remains only on a row in another state.
void TF_Nota_Entrada_Detalhe_Tributacao_Novo::FormShow(QObject* Sender)
{
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow(Sender);
    if (MainTable) {
        db::Field& tipo = MainTable->fieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"));
        const int t = tipo.asInteger();
        if (t != 1 && t != 2) {
            if (!MainTable->editing())
                MainTable->edit();
            tipo.setAsInteger(1);
            MainTable->fieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO")).setAsInteger(1);
        }
    }
    HabilitaDesabilita();
}

void TF_Nota_Entrada_Detalhe_Tributacao_Novo::HabilitaDesabilita()
{
    if (!MainTable)
        return;
    db::Query& t = *MainTable;
    // Without an open invoice, or without the EH_FRETE field, the line is treated as belonging to
    // an ordinary invoice.
    const db::Query* nota = contextoEditorNota().Q_Nota_Entrada;
    const db::Field* frete = nota ? nota->findField(QStringLiteral("EH_FRETE")) : nullptr;
    const bool ehFrete = frete && frete->asFloat() != 0;
    const bool inserindo = t.state() == db::DatasetState::Insert;
    // ORIGEM matters only for a row being changed; a row being inserted qualifies whatever its
    // origin holds.
    const bool manual = t.state() == db::DatasetState::Edit && t.fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("M");
    if (!ehFrete && (inserindo || manual)) {
        for (QWidget* w : {static_cast<QWidget*>(rtipoimposto), static_cast<QWidget*>(cx)})
            w->setEnabled(true);
        for (framework::TDBEdit* e : {DBEdit1, DBEdit4, DBEdit5})
            coloreTributacao(e, true, "clWindow");
        // Rate and tax amount stay closed even on an editable line; the user supplies the base,
        // the corresponding rate and the observation.
        for (framework::TDBEdit* e : {DBEdit2, DBEdit3})
            coloreTributacao(e, false, "clMenu");
        // Runs on each call while inserting, so switching the tax type through rtipoimpostoClick
        // also puts the taxation back to 2, Isentas.
        if (inserindo)
            t.fieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO")).setAsInteger(2);
        // The indexes are zero-based: buttons 1 and 2 carry the codes 2 and 3, Isentas and Outras.
        for (int i = 0; i < cx->items().size(); ++i)
            if (QRadioButton* b = cx->button(i))
                b->setEnabled(i == 1 || i == 2);
        return;
    }
    for (framework::TDBEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4})
        coloreTributacao(e, false, "clMenu");
    rtipoimposto->setEnabled(false);
    cx->setEnabled(false);
}

void TF_Nota_Entrada_Detalhe_Tributacao_Novo::rtipoimpostoClick(QObject*) { HabilitaDesabilita(); }

// The text comes from a callback that the editor places in the shared context; without it the row
// is left alone. A missing CFOP callback, a missing company or an unselected group is passed on as
// 0. The result replaces whatever OBSERVACOES held.
void TF_Nota_Entrada_Detalhe_Tributacao_Novo::cxExit(QObject*)
{
    const ContextoEditorNota& c = contextoEditorNota();
    if (!MainTable || MainTable->state() != db::DatasetState::Insert || !c.Observacao_Imposto)
        return;
    const db::Query* nota = c.Q_Nota_Entrada;
    const db::Field* empresa = nota ? nota->findField(QStringLiteral("CODIGO_EMPRESA")) : nullptr;
    MainTable->fieldByName(QStringLiteral("OBSERVACOES"))
        .setValue(c.Observacao_Imposto(c.cfopSelecionado ? c.cfopSelecionado() : 0, tipoImpostoSelecionado(), tipoTributacaoSelecionado(),
                                       empresa ? empresa->asFloat() : 0));
}

// HabilitaDesabilita may have locked the tax type group for the previous row, so it is opened
// again once the base has dealt with the new one.
void TF_Nota_Entrada_Detalhe_Tributacao_Novo::B_NovoClick(QObject* Sender)
{
    TF_DetailGrid2::B_NovoClick(Sender);
    rtipoimposto->setEnabled(true);
}

// Overwrites the stored tax with the value computed from the row's base and rate, putting the row
// in edit mode first when it is not there yet.
void TF_Nota_Entrada_Detalhe_Tributacao_Novo::DBEdit2Exit(QObject*)
{
    if (!MainTable)
        return;
    db::Query& t = *MainTable;
    if (!t.editing())
        t.edit();
    t.fieldByName(QStringLiteral("IMPOSTO_CREDITADO"))
        .setAsFloat(valorImpostoLinha(t.fieldByName(QStringLiteral("BASE_CALCULO")).asFloat(), t.fieldByName(QStringLiteral("ALIQUOTA")).asFloat()));
}

// A null antes or agora means that focus came from or went outside the application, and a control
// of another window, such as a message box, is not a descendant of this form; neither case saves.
// Going from DBEdit1 to DBEdit4 stays inside the panel and does not save either, while going from
// DBEdit5 to a button elsewhere on the form does.
void TF_Nota_Entrada_Detalhe_Tributacao_Novo::focoMudou(QWidget* antes, QWidget* agora)
{
    // leaving the panel for another control of the form saves and closes
    if (!isVisible() || !antes || !agora || !PnlTributacao->isAncestorOf(antes) || PnlTributacao->isAncestorOf(agora) || !isAncestorOf(agora))
        return;
    B_GravaClick(this);
}

std::unique_ptr<INota_Entrada_Detalhe_Tributacao_Novo> criaNota_Entrada_Detalhe_Tributacao_Novo(QWidget* parent)
{
    return std::make_unique<TF_Nota_Entrada_Detalhe_Tributacao_Novo>(parent);
}

} // namespace kavro::inbound
