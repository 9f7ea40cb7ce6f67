/*
 * Links a purchase order to an inbound note through a dialog where the order number is typed or
 * picked from a search. Leaving the number field looks the order up, fills three labels and writes
 * its year and number to MainTable. When the editor's context asks for items, saving writes the
 * link and generates the order's items in one transaction, then has the editor reopen its items
 * and refreshes the note's totals. The note, the item options and the callbacks come from
 * contextoEditorNota, which the editor must fill beforehand. The last function registers the
 * creators of the editor's sub-dialogs with the form factory.
 */
#include "inbound/editor/U_Nota_Entrada_Detalhe_Ordem_Novo.h"

#include "framework/search/C_PesquisaGlobal.h"
#include "framework/search/PesquisaCampo.h"
#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editor/U_Consulta_Divergencia_Baixar.h"
#include "inbound/editor/U_Consulta_Divergencia_Detalhe_Novo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Anexos_Novo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Custo_Novo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Historico_Equipamento_Novo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_OC_Novo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Outra_Tributacao_Novo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Titulos_Compensacao.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Tributacao_Novo.h"
#include "inbound/editor/U_Nota_Entrada_Frete_Novo.h"
#include "inbound/editor/U_Nota_entrada_Detalhe_Documento_Referenciados_Novo.h"
#include "inbound/nota/ContextoEditorNota.h"
#include "inbound/vinculos/PesquisaOrdemCompra.h"
#include "platform/core/Exceptions.h"
#include "platform/db/CacheAteCommit.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/format/DisplayFormat.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace kavro::inbound {

namespace {

// Fetched from the context at each use and not kept, since the editor may have no note set;
// callers test for null.
db::Query* notaDaOrdem() { return contextoEditorNota().Q_Nota_Entrada; }

// A null or non-date value gives an empty text, and 5 March 2024 gives 05/03/2024.
QString textoDataOrdem(const QVariant& v)
{
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

TF_Nota_Entrada_Detalhe_Ordem_Novo::TF_Nota_Entrada_Detalhe_Ordem_Novo(QWidget* parent)
    : DialogoEdicaoSimples(QLatin1String(nomeFormulario), QStringLiteral("Detalhes Ordem Compra"),
                           {{QStringLiteral("DBEdit1"), QStringLiteral("NUMERO_ORDEM"), QStringLiteral("Ordem Compra"),
                             framework::CampoSimples::Tipo::Texto}},
                           parent)
{
    // The base class creates this edit from the field list above, so the name here must match the
    // one given there or the pointer stays null.
    DBEdit1 = findChild<framework::TDBEdit*>(QStringLiteral("DBEdit1"));
    b_pesquisa = botaoAoLado(0, QStringLiteral("b_pesquisa"));
    QFormLayout* campos = layoutCampos();
    const auto rotulo = [&](const char* nome, const QString& titulo) {
        auto* l = new QLabel(clientArea());
        l->setObjectName(QLatin1String(nome));
        campos->addRow(titulo, l);
        return l;
    };
    Edit1 = rotulo("Edit1", QStringLiteral("Data"));
    Edit2 = rotulo("Edit2", QStringLiteral("Processo Compra"));
    Edit4 = rotulo("Edit4", QStringLiteral("Valor"));

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Enter1 = new QAction(QStringLiteral("Enter"), DBEdit1);
    Enter1->setObjectName(QStringLiteral("Enter1"));
    Enter1->setShortcut(QKeySequence(Qt::Key_Return));
    Enter1->setShortcutContext(Qt::WidgetShortcut);
    Enter1->setVisible(false);
    PopupMenu3->addAction(Enter1);
    DBEdit1->addAction(Enter1);
    ui::connectGuarded(Enter1, &QAction::triggered, this, [this] { Enter1Click(Enter1); });

    DBEdit1->OnExit = [this](QObject* s) { DBEdit1Exit(s); };
    ui::connectGuarded(b_pesquisa, &QToolButton::clicked, this, [this] { b_pesquisaClick(b_pesquisa); });
    new framework::TeclaPesquisa(DBEdit1, b_pesquisa, true);
}

TF_Nota_Entrada_Detalhe_Ordem_Novo::~TF_Nota_Entrada_Detalhe_Ordem_Novo() = default;

// The labels describe the last order found and are bound to no field, so they must be emptied by
// hand whenever that order no longer applies.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::limpaRotulos()
{
    for (QLabel* l : {Edit1, Edit2, Edit4})
        l->clear();
}

void TF_Nota_Entrada_Detalhe_Ordem_Novo::FormShow(QObject* Sender)
{
    // Set ahead of the base FormShow so that the base finds it already in place.
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow(Sender);
    limpaRotulos();
}

// Created at the first search and then reused, so the query is prepared once. The dialog owns it
// through pesquisa_.
framework::TF_PesquisaGlobal& TF_Nota_Entrada_Detalhe_Ordem_Novo::pesquisaOrdens()
{
    if (!pesquisa_) {
        pesquisa_ = std::make_unique<framework::TF_PesquisaGlobal>();
        preparaPesquisaOrdem(pesquisa_->Query);
    }
    return *pesquisa_;
}

void TF_Nota_Entrada_Detalhe_Ordem_Novo::b_pesquisaClick(QObject*)
{
    db::Query* nota = notaDaOrdem();
    if (!nota || !MainTable)
        return;
    const NotaPesquisaOrdem dados = notaPesquisaOrdem(*nota);
    framework::PesquisaCampo p;
    p.instancia = &pesquisaOrdens();
    p.sql = sqlPesquisaOrdemCompra();
    // Tied to the column order of sqlPesquisaOrdemCompra: if that select is rearranged, this index
    // must follow or another column's value lands in the order field.
    p.colunaResultado = 2;
    p.wordSearch = false;
    p.largura = 750;
    // The note's data is captured by value, so the binding does not depend on this method's
    // locals.
    p.vincula = [dados](db::Query& q) { vinculaPesquisaOrdem(q, dados); };
    framework::pesquisaCampo(DBEdit1, p);
}

// Resolves the order number into the year and number that the link stores. The note's own data
// narrows the search, and either outcome leaves MainTable in edit with its key fields set or
// emptied.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::DBEdit1Exit(QObject*)
{
    if (!MainTable)
        return;
    db::Query& t = *MainTable;
    const QString texto = DBEdit1->text();
    // With an empty box nothing is written here, and the look-up below runs on what the field
    // already holds.
    if (!texto.isEmpty()) {
        if (!t.editing())
            t.edit();
        t.fieldByName(QStringLiteral("NUMERO_ORDEM")).setAsString(texto);
    }
    db::Query* nota = notaDaOrdem();
    const OrdemLocalizada o = nota ? localizaOrdemCompra(t.database(), notaPesquisaOrdem(*nota),
                                                         t.fieldByName(QStringLiteral("NUMERO_ORDEM")).asString())
                                   : OrdemLocalizada{};
    // Still needed after the block above, which is skipped for an empty box: both outcomes below
    // write to the record.
    if (!t.editing())
        t.edit();
    if (o.achou) {
        Edit1->setText(textoDataOrdem(o.data));
        Edit2->setText(o.processo.toString());
        // A null value leaves the label blank, while a true zero shows as 0.00.
        Edit4->setText(o.valor.isNull() ? QString() : format::formatFloat(QStringLiteral("###,###,##0.00"), o.valor.toDouble()));
        t.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).setValue(o.ano);
        t.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setValue(o.numero);
        return;
    }
    ui::dialogs().warning(kMsgOrdemNaoCadastrada);
    // Emptying all three fields keeps a rejected number from being saved: B_GravaClick refuses a
    // null NUMERO_ORDEM.
    t.fieldByName(QStringLiteral("NUMERO_ORDEM")).setValue(QVariant());
    t.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).setValue(QVariant());
    t.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setValue(QVariant());
}

// Shares the look-up with leaving the field, so both give the same result.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::Enter1Click(QObject*) { DBEdit1Exit(DBEdit1); }

// True only when the option equals 1 and the editor's items are visible. Each callback is tested
// before it is called, so one left unset counts as no: option 1 with hidden items gives false.
bool TF_Nota_Entrada_Detalhe_Ordem_Novo::geraItens() const
{
    const ContextoEditorNota& c = contextoEditorNota();
    return c.GERAR_ITEM_ENTRADA && c.GERAR_ITEM_ENTRADA() == 1 && c.itensVisiveis && c.itensVisiveis();
}

// Writes the link and generates its items as one unit, so a failure in the second step does not
// leave a link without items. Callers must have checked MainTable and geraItens first.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::gravaComItens()
{
    db::Query& t = *MainTable;
    try {
        db::Transaction unidade(t.database());
        // Holds the table's cached change until the commit; the handler below relies on this to
        // find the link still pending after a failure.
        db::KeepCacheUntilCommit mantem(t);
        // The link goes first, so it is already written when the items are generated from its
        // keys.
        if (t.editing())
            Grava();
        geraItensOrdemCompra(t.database(), t.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat(),
                             t.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat(),
                             t.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat());
        unidade.commit();
    } catch (...) {
        // the link the unit wrote is pending again: the dialog stays on it
        if (t.active() && !t.editing() && !t.isEmpty())
            t.edit();
        // Passing the error on stops the callers too: B_GravaClick does not reach close() and
        // B_NovoClick does not start a new record.
        throw;
    }
}

void TF_Nota_Entrada_Detalhe_Ordem_Novo::GeraItemEntrada()
{
    if (!MainTable || !geraItens())
        return;
    // The order matters: the items are reopened only after the commit, so the editor rereads the
    // rows just generated, and the totals follow.
    gravaComItens();
    const ContextoEditorNota& c = contextoEditorNota();
    if (c.reabreItens)
        c.reabreItens(MainTable->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat());
    atualizaDados();
    // Returns the link to edit for the still open dialog; a closed or empty table has no row to
    // edit.
    if (MainTable->active() && !MainTable->editing() && !MainTable->isEmpty())
        MainTable->edit();
}

void TF_Nota_Entrada_Detalhe_Ordem_Novo::B_GravaClick(QObject*)
{
    limpaRotulos();
    // what is typed counts; its look-up runs with the save
    DBEdit1->dataLink().updateRecord();
    // Null here means that no number was given or that the look-up rejected it. The dialog stays
    // open so that another can be entered.
    if (!MainTable || MainTable->fieldByName(QStringLiteral("NUMERO_ORDEM")).isNull()) {
        ui::dialogs().information(kMsgOrdemInvalida);
        return;
    }
    GeraItemEntrada();
    close();
}

void TF_Nota_Entrada_Detalhe_Ordem_Novo::B_NovoClick(QObject* Sender)
{
    limpaRotulos();
    if (!MainTable)
        return;
    db::Query& t = *MainTable;
    // Read before saving, so the reopening of the items does not depend on which row is current
    // afterwards.
    const double sequencialNota = t.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat();
    if (geraItens()) {
        gravaComItens();
        if (const auto& reabre = contextoEditorNota().reabreItens)
            reabre(sequencialNota);
    } else {
        // Without items to generate, the link is written alone, with no transaction opened here.
        Grava();
    }
    // Rereads the links so that the totals come from stored rows. They are taken before Novo,
    // while the blank new record does not yet exist.
    t.close();
    t.open();
    atualizaDados();
    Novo();
    if (onShowAtribuido())
        FormShow(Sender);
}

// Carries the totals of the linked orders in MainTable over to the note. The context's two exit
// handlers are handed to aplicaTotaisOrdensCompra; this method calls neither itself.
void TF_Nota_Entrada_Detalhe_Ordem_Novo::atualizaDados()
{
    db::Query* nota = notaDaOrdem();
    if (!nota || !MainTable)
        return;
    const ContextoEditorNota& c = contextoEditorNota();
    aplicaTotaisOrdensCompra(*nota, totaisOrdensCompra(*MainTable), c.DBEdit8Exit, c.DBEdit9Exit);
}

std::unique_ptr<INota_Entrada_Detalhe_Ordem_Novo> criaNota_Entrada_Detalhe_Ordem_Novo(QWidget* parent)
{
    return std::make_unique<TF_Nota_Entrada_Detalhe_Ordem_Novo>(parent);
}

// Stores one creator function per interface and builds no dialog. It must run before the editor
// asks the factory for any of these, and a new sub-dialog needs its own line here.
void instalaSubDialogosEditor()
{
    framework::FormFactory<INota_Entrada_Detalhe_Ordem_Novo>::set(criaNota_Entrada_Detalhe_Ordem_Novo);
    framework::FormFactory<INota_Entrada_Detalhe_Tributacao_Novo>::set(criaNota_Entrada_Detalhe_Tributacao_Novo);
    framework::FormFactory<INota_Entrada_Detalhe_Outra_Tributacao_Novo>::set(criaNota_Entrada_Detalhe_Outra_Tributacao_Novo);
    framework::FormFactory<INota_Entrada_Frete_Novo>::set(criaNota_Entrada_Frete_Novo);
    framework::FormFactory<INota_Entrada_Detalhe_Titulo_Adiantamento>::set(criaNota_Entrada_Detalhe_Titulo_Adiantamento);
    framework::FormFactory<INota_Entrada_Detalhe_Titulos_Compensacao>::set(criaNota_Entrada_Detalhe_Titulos_Compensacao);
    framework::FormFactory<IConsulta_Divergencia_Detalhe_Novo>::set(criaConsulta_Divergencia_Detalhe_Novo);
    framework::FormFactory<IConsulta_Divergencia_Baixar>::set(criaConsulta_Divergencia_Baixar);
    framework::FormFactory<INota_Entrada_Detalhe_Custo_Novo>::set(criaNota_Entrada_Detalhe_Custo_Novo);
    framework::FormFactory<INota_Entrada_Detalhe_Historico_Equipamento_Novo>::set(criaNota_Entrada_Detalhe_Historico_Equipamento_Novo);
    framework::FormFactory<INota_entrada_Detalhe_Documento_Referenciados_Novo>::set(criaNota_entrada_Detalhe_Documento_Referenciados_Novo);
    framework::FormFactory<INota_Entrada_Detalhe_Anexos_Novo>::set(criaNota_Entrada_Detalhe_Anexos_Novo);
    framework::FormFactory<INota_Entrada_Detalhe_OC_Novo>::set(criaNota_Entrada_Detalhe_OC_Novo);
}

} // namespace kavro::inbound
