/*
 * Edits one tax line of the invoice through controls bound to the editor's own dataset, and keeps
 * the tax value in step with base and rate until the user releases it. The caller enters through
 * the insert, change or delete method, which points the shared data source at the table before the
 * base form takes over. On show, the invoice's status and the row's state decide what can be
 * edited. Leaving the type field looks the type up and sets name, fixed rate and retention panel;
 * leaving base or rate recomputes the value. The exits share the release box and the last seen
 * base and rate, and the checks on type and retention code refuse by throwing Abort after a
 * warning.
 */
#include "inbound/editor/U_Nota_Entrada_Detalhe_Outra_Tributacao_Novo.h"

#include "framework/search/PesquisaCampo.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/nota/ContextoEditorNota.h"
#include "inbound/nota/ListaNotasEntrada.h"
#include "inbound/tributos/OutraTributacaoNota.h"
#include "inbound/tributos/TributacaoNota.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QAction>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>

namespace kavro::inbound {

namespace {

// Locks or unlocks a field and paints it to match, window colour when it can be edited and menu
// colour when not. The style sheet replaces whatever the widget had before.
void coloreOutraTributacao(QWidget* w, bool habilita)
{
    w->setEnabled(habilita);
    w->setStyleSheet(QStringLiteral("background-color: %1;")
                         .arg(corDaTela(QLatin1String(habilita ? "clWindow" : "clMenu")).name()));
}

QToolButton* botaoOutraTributacao(QWidget* pai, const char* nome)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QLatin1String(nome));
    b->setText(QStringLiteral("..."));
    // Without focus of its own, the button can be clicked while the cursor stays in the field
    // beside it, so the click does not run that field's exit check before the search has filled
    // it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The callback that binds the parameters is stored in the result and runs after this function has
// returned, so callers capture plain values, not references to their locals.
framework::PesquisaCampo pesquisaOutraTributacao(const QStringList& sql, std::function<void(db::Query&)> vincula)
{
    framework::PesquisaCampo p;
    p.sql = sql.join(u'\n');
    p.colunaResultado = 1;
    p.wordSearch = false;
    p.vincula = std::move(vincula);
    return p;
}

} // namespace

TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo(QWidget* parent)
    : TF_DetailGrid2(parent), DS_Outra_Tributacao(nullptr, this)
{
    setObjectName(QLatin1String(nomeFormulario));
    setWindowTitle(QStringLiteral("Detalhes Imposto"));
    auto* campos = new QFormLayout(clientArea());
    // numero picks the calculator edit, handled through its TDBEdit base so that the five fields
    // can share the same loops and colouring.
    const auto edit = [&](QWidget* pai, const char* nome, const char* campo, bool numero) {
        framework::TDBEdit* e = numero ? new framework::TcxDBCalcEdit(pai) : new framework::TDBEdit(pai);
        e->setObjectName(QLatin1String(nome));
        // The source has no dataset at this point; it gets one when a record method below is
        // called.
        e->setDataSource(&DS_Outra_Tributacao);
        e->setDataField(QLatin1String(campo));
        return e;
    };
    const auto texto = [&](QWidget* pai, const char* nome, const char* campo) {
        auto* t = new framework::TDBText(pai);
        t->setObjectName(QLatin1String(nome));
        t->setDataSource(&DS_Outra_Tributacao);
        t->setDataField(QLatin1String(campo));
        return t;
    };

    DBEdit4 = edit(clientArea(), "DBEdit4", "CODIGO_TIPO_IMPOSTO", true);
    b_imposto = botaoOutraTributacao(clientArea(), "b_imposto");
    DBText3 = texto(clientArea(), "DBText3", "NOME_IMPOSTO");
    auto* linhaImposto = new QHBoxLayout;
    linhaImposto->addWidget(DBEdit4);
    linhaImposto->addWidget(b_imposto);
    linhaImposto->addWidget(DBText3, 1);
    campos->addRow(QStringLiteral("Imposto"), linhaImposto);

    // Code, search button and description sit in one frame, so a single setVisible shows or hides
    // the three with their label.
    PanelCodigoRetencao = new QFrame(clientArea());
    PanelCodigoRetencao->setObjectName(QStringLiteral("PanelCodigoRetencao"));
    auto* linhaRetencao = new QFormLayout(PanelCodigoRetencao);
    linhaRetencao->setContentsMargins(0, 0, 0, 0);
    DBEdit5 = edit(PanelCodigoRetencao, "DBEdit5", "CODIGO_RETENCAO", false);
    b_CodigoRetencao = botaoOutraTributacao(PanelCodigoRetencao, "b_CodigoRetencao");
    DBText1 = texto(PanelCodigoRetencao, "DBText1", "DESCRICAO_CODIGO_RETENCAO");
    auto* codigo = new QHBoxLayout;
    codigo->addWidget(DBEdit5);
    codigo->addWidget(b_CodigoRetencao);
    codigo->addWidget(DBText1, 1);
    linhaRetencao->addRow(QStringLiteral("Código Retenção"), codigo);
    campos->addRow(PanelCodigoRetencao);
    // Stays hidden until verificaTipoImposto finds a type that asks for a retention code.
    PanelCodigoRetencao->setVisible(false);

    DBEdit1 = edit(clientArea(), "DBEdit1", "BASE_CALCULO", true);
    campos->addRow(QStringLiteral("Base Cálculo"), DBEdit1);
    DBEdit2 = edit(clientArea(), "DBEdit2", "ALIQUOTA", true);
    campos->addRow(QStringLiteral("Alíquota %"), DBEdit2);
    DBEdit3 = edit(clientArea(), "DBEdit3", "IMPOSTO_CREDITADO", true);
    chkLiberadoImposto = new framework::TDBCheckBox(clientArea());
    chkLiberadoImposto->setObjectName(QStringLiteral("chkLiberadoImposto"));
    chkLiberadoImposto->ValueChecked = QStringLiteral("1");
    chkLiberadoImposto->ValueUnchecked = QStringLiteral("0");
    chkLiberadoImposto->setToolTip(QStringLiteral("Alterar o valor do imposto"));
    chkLiberadoImposto->setDataSource(&DS_Outra_Tributacao);
    chkLiberadoImposto->setDataField(QStringLiteral("LIBERADO_IMPOSTO_CREDITADO"));
    auto* linhaValor = new QHBoxLayout;
    linhaValor->addWidget(DBEdit3);
    linhaValor->addWidget(chkLiberadoImposto);
    campos->addRow(QStringLiteral("Valor"), linhaValor);
    FirstTabField = DBEdit4;

    DBEdit4->OnExit = [this](QObject* s) { DBEdit4Exit(s); };
    DBEdit5->OnExit = [this](QObject* s) { DBEdit5Exit(s); };
    DBEdit1->OnExit = [this](QObject* s) { DBEdit1Exit(s); };
    DBEdit2->OnExit = [this](QObject* s) { DBEdit2Exit(s); };
    ui::connectGuarded(b_imposto, &QToolButton::clicked, this, [this] { b_impostoClick(b_imposto); });
    ui::connectGuarded(b_CodigoRetencao, &QToolButton::clicked, this, [this] { b_CodigoRetencaoClick(b_CodigoRetencao); });
    ui::connectGuarded(chkLiberadoImposto, &QCheckBox::clicked, this, [this] { chkLiberadoImpostoClick(chkLiberadoImposto); });
    // F3 only while the search may be used
    new framework::TeclaPesquisa(DBEdit4, b_imposto);
    new framework::TeclaPesquisa(DBEdit5, b_CodigoRetencao);
}

// The source is pointed at the table first, so the controls are already bound to its row when the
// base class starts work; the two methods below keep the same order. Only the address is kept, so
// the caller's table must outlive its use here.
void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::NovoRegistro(db::Query& tabela)
{
    DS_Outra_Tributacao.setDataSet(&tabela);
    TF_DetailGrid2::NovoRegistro(tabela);
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::AlteraRegistro(db::Query& tabela)
{
    DS_Outra_Tributacao.setDataSet(&tabela);
    TF_DetailGrid2::AlteraRegistro(tabela);
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::ExcluiRegistro(db::Query& tabela)
{
    DS_Outra_Tributacao.setDataSet(&tabela);
    TF_DetailGrid2::ExcluiRegistro(tabela);
}

// isHidden tells whether the panel itself was hidden, so the answer also holds while the dialog is
// not on screen, when isVisible would be false either way.
bool TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::codigoRetencaoVisivel() { return !PanelCodigoRetencao->isHidden(); }

// Gives 0 when there is no invoice, no such field or a null in it, so callers cannot tell a
// missing number from a real zero.
double TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::numeroNota(const char* campo) const
{
    const db::Query* nota = contextoEditorNota().Q_Nota_Entrada;
    const db::Field* f = nota ? nota->findField(QLatin1String(campo)) : nullptr;
    return f && !f->isNull() ? f->asFloat() : 0;
}

// Status F or C counts as closed, with padding trimmed first. A missing invoice or field gives an
// empty status and so counts as open.
bool TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::notaFechada() const
{
    const db::Query* nota = contextoEditorNota().Q_Nota_Entrada;
    const db::Field* f = nota ? nota->findField(QStringLiteral("SITUACAO")) : nullptr;
    const QString situacao = f ? f->asString().trimmed() : QString();
    return situacao == QLatin1String("F") || situacao == QLatin1String("C");
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::FormShow(QObject* Sender)
{
    FirstTabField = DBEdit4;
    TF_DetailGrid2::FormShow(Sender);
    if (!MainTable)
        return;
    db::Query& t = *MainTable;
    // A row without a type, such as a fresh insert, skips the check. For a stored type the check
    // brings back the name, the rate lock and the retention panel, which are set nowhere else on
    // show.
    if (t.fieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).asFloat() > 0 && !verificaTipoImposto())
        return;   // the category warning stops the show: the enable states stay as they were

    const bool fechada = notaFechada();
    for (QAction* a : {Adiciona1, Novo1, Grava1, Modifica1})
        if (a)
            a->setEnabled(!fechada);
    B_Novo->setEnabled(!fechada);
    B_Grava->setEnabled(!fechada);
    chkLiberadoImposto->setEnabled(!fechada);
    if (fechada) {
        b_imposto->setEnabled(false);
        b_CodigoRetencao->setEnabled(false);
        for (framework::TDBEdit* e : {DBEdit4, DBEdit1, DBEdit2, DBEdit3, DBEdit5})
            coloreOutraTributacao(e, false);
    } else {
        // Unlocks the rate too, even where the type check above had just locked it, so the lock
        // has to be set again further down.
        for (framework::TDBEdit* e : {DBEdit1, DBEdit2, DBEdit3})
            coloreOutraTributacao(e, true);
        // type and retention code are chosen once, on insert
        const bool inserindo = t.state() == db::DatasetState::Insert;
        for (framework::TDBEdit* e : {DBEdit4, DBEdit5})
            coloreOutraTributacao(e, inserindo);
        b_imposto->setEnabled(inserindo);
        b_CodigoRetencao->setEnabled(inserindo);
        // Has to come after the loop that unlocked the rate: a stored row whose rate type is F
        // keeps its rate field locked.
        if (!inserindo && t.fieldByName(QStringLiteral("TIPO_ALIQUOTA_IMP_RETENCAO")).asString().trimmed() == QLatin1String("F"))
            coloreOutraTributacao(DBEdit2, false);
    }

    // An insert starts on the type. On a stored row the type is locked, so the cursor goes to the
    // base instead; on a closed invoice both are locked and the focus is left alone.
    if (DBEdit4->isEnabled() && DBEdit4->isVisibleTo(this))
        DBEdit4->setFocus();
    else if (DBEdit1->isEnabled() && DBEdit1->isVisibleTo(this))
        DBEdit1->setFocus();

    // Reference values for the exits: a base or rate equal to these counts as unchanged and does
    // not take back the user's release.
    baseCalculo_Old = t.fieldByName(QStringLiteral("BASE_CALCULO")).asFloat();
    aliquota_Old = t.fieldByName(QStringLiteral("ALIQUOTA")).asFloat();
    baseCalculo_New = 0;
    aliquota_New = 0;
    // Brings the value field in line with the box when the row is being edited or inserted. A
    // ticked box moves the cursor on to the value field; a clear one goes through the rate's exit
    // and recomputes the value.
    chkLiberadoImpostoClick(chkLiberadoImposto);
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::b_impostoClick(QObject*)
{
    if (!MainTable)
        return;
    // The country is taken from the parameter of the table's own query; a missing or null one is
    // searched as 0.
    const db::Param* p = MainTable->findParam(QStringLiteral("codigo_pais"));
    const double pais = p && !p->isNull() ? db::convert::toFloat(p->value()) : 0.0;
    const double categoria = numeroNota("SEQUENCIAL_CATEGORIA_ENTRADA");
    const double frete = numeroNota("EH_FRETE");
    framework::pesquisaCampo(DBEdit4, pesquisaOutraTributacao(sqlPesquisaTipoImpostoOutra(), [pais, categoria, frete](db::Query& q) {
        q.paramByName(QStringLiteral("codigo_pais")).setAsFloat(pais);
        q.paramByName(QStringLiteral("sequencial_categoria_entrada")).setAsFloat(categoria);
        q.paramByName(QStringLiteral("eh_frete")).setAsFloat(frete);
    }));
}

// Turns a refusal into Abort, which stops whatever was to follow the exit. FormShow calls the
// check directly instead and just returns early.
void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit4Exit(QObject*)
{
    if (!verificaTipoImposto())
        throw Abort();
}

// There are three ways out. An unknown type hides the retention panel, clears the code and still
// returns true. A type outside the invoice's category gets its name written, then warns and
// returns false with rate and panel untouched. Any other type sets rate and panel and returns
// true.
bool TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::verificaTipoImposto()
{
    if (!MainTable)
        return true;
    db::Query& t = *MainTable;
    const std::optional<TipoImpostoOutra> tipo =
        buscaTipoImpostoOutra(t.database(), t.fieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).asFloat(),
                              numeroNota("SEQUENCIAL_CATEGORIA_ENTRADA"), numeroNota("EH_FRETE"));
    if (tipo) {
        // edit() is called only when the row is not already being changed, so an insert under way
        // carries on as an insert.
        if (!t.editing())
            t.edit();
        t.fieldByName(QStringLiteral("NOME_IMPOSTO")).setAsString(tipo->descricao);
        if (tipo->foraDaCategoria()) {
            ui::dialogs().warning(msgTipoImpostoForaCategoria());
            return false;
        }
        // A free rate unlocks the field, except on a closed invoice, where FormShow has to have
        // the last word.
        if (!tipo->aliquotaFixada()) {
            if (!notaFechada())
                coloreOutraTributacao(DBEdit2, true);
        } else {
            // The type's fixed rate replaces the row's: with a fixed rate of 2, a row holding 3
            // becomes 2 and the field is locked. The tax value is not touched here; it follows
            // when base or rate is next left.
            coloreOutraTributacao(DBEdit2, false);
            t.fieldByName(QStringLiteral("ALIQUOTA")).setAsFloat(tipo->aliquotaFixa);
        }
    }
    if (!tipo || !tipo->pedeCodigoRetencao()) {
        PanelCodigoRetencao->setVisible(false);
        // A code left from an earlier type must not stay on a row whose type takes none. The null
        // test keeps a row that has no code from being put in edit for nothing.
        if (!t.fieldByName(QStringLiteral("CODIGO_RETENCAO")).isNull()) {
            if (!t.editing())
                t.edit();
            t.fieldByName(QStringLiteral("CODIGO_RETENCAO")).clear();
        }
        DBEdit1->setFocus();
    } else {
        PanelCodigoRetencao->setVisible(true);
        DBEdit5->setFocus();
    }
    return true;
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::b_CodigoRetencaoClick(QObject*)
{
    if (!MainTable)
        return;
    // Read at the click, so a type chosen a moment ago is the one the search is bound to.
    const double tipo = MainTable->fieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).asFloat();
    framework::pesquisaCampo(DBEdit5, pesquisaOutraTributacao(sqlPesquisaCodigoRetencao(), [tipo](db::Query& q) {
        q.paramByName(QStringLiteral("codigo_tipo_imposto")).setAsFloat(tipo);
    }));
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit5Exit(QObject*)
{
    if (!MainTable)
        return;
    db::Query& t = *MainTable;
    const QString codigo = t.fieldByName(QStringLiteral("CODIGO_RETENCAO")).asString().trimmed();
    bool numero = false;
    // The code has to be a whole text that reads as a number above 0: "12" passes, while an empty
    // field, "0" and "12A" stop here before the database is asked.
    if (!(codigo.toDouble(&numero) > 0) || !numero) {
        ui::dialogs().warning(msgCodigoRetencaoNaoLocalizado());
        throw Abort();
    }
    // A second, separate refusal: the code is a number, but the lookup finds no description for it
    // under the row's type.
    const std::optional<QString> descricao =
        descricaoCodigoRetencao(t.database(), codigo, t.fieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).asFloat());
    if (!descricao) {
        ui::dialogs().warning(msgCodigoRetencaoNaoPermitido());
        throw Abort();
    }
    if (!t.editing())
        t.edit();
    t.fieldByName(QStringLiteral("DESCRICAO_CODIGO_RETENCAO")).setAsString(*descricao);
    DBEdit1->setFocus();
}

// Shared exit of base and rate. antigo and novo are the caller's pair of members for that field,
// so each field is compared only with its own last value.
void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::saidaValor(const char* campo, double& antigo, double& novo)
{
    if (!MainTable)
        return;
    db::Query& t = *MainTable;
    const db::Field& f = t.fieldByName(QLatin1String(campo));
    novo = f.isNull() ? 0 : f.asFloat();
    // A changed base or rate takes back the release: with the box ticked and the base going from
    // 100 to 150, the box is cleared. setChecked does not emit clicked, so the handler is called
    // by hand; it comes back here through the rate's exit, but with the box now off it goes no
    // deeper.
    if (novo != antigo && chkLiberadoImposto->isChecked()) {
        chkLiberadoImposto->setChecked(false);
        chkLiberadoImpostoClick(chkLiberadoImposto);
    }
    const double aliquota = t.fieldByName(QStringLiteral("ALIQUOTA")).asFloat();
    // A rate of 0 leaves the value as it is instead of writing a zero over it, and so does a
    // ticked box, which marks the value as the user's own.
    if (aliquota != 0 && !chkLiberadoImposto->isChecked()) {
        if (!t.editing())
            t.edit();
        t.fieldByName(QStringLiteral("IMPOSTO_CREDITADO"))
            .setAsFloat(valorImpostoLinha(t.fieldByName(QStringLiteral("BASE_CALCULO")).asFloat(), aliquota));
    }
    // The value just seen becomes the reference, so leaving the field again without a change does
    // not clear a box ticked in between.
    antigo = novo;
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit1Exit(QObject*) { saidaValor("BASE_CALCULO", baseCalculo_Old, baseCalculo_New); }
void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit2Exit(QObject*) { saidaValor("ALIQUOTA", aliquota_Old, aliquota_New); }

// Copies the box to the row as 1 or 0 and opens the value field only while it is ticked. Clearing
// it runs the rate's exit, so with a rate other than 0 a value typed by hand is replaced by the
// computed one.
void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::chkLiberadoImpostoClick(QObject*)
{
    // While the row is only being viewed nothing happens, not even to the value field's read-only
    // state.
    if (!MainTable || !MainTable->editing())
        return;
    const bool liberado = chkLiberadoImposto->isChecked();
    MainTable->fieldByName(QStringLiteral("LIBERADO_IMPOSTO_CREDITADO")).setAsInteger(liberado ? 1 : 0);
    DBEdit3->setReadOnly(!liberado);
    DBEdit3->setStyleSheet(QStringLiteral("background-color: %1;")
                               .arg(liberado ? QColor(255, 255, 128).name() : corDaTela(QStringLiteral("clBtnFace")).name()));
    if (liberado)
        DBEdit3->setFocus();
    else
        DBEdit2Exit(DBEdit2);
}

std::unique_ptr<INota_Entrada_Detalhe_Outra_Tributacao_Novo> criaNota_Entrada_Detalhe_Outra_Tributacao_Novo(QWidget* parent)
{
    return std::make_unique<TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo>(parent);
}

} // namespace kavro::inbound
