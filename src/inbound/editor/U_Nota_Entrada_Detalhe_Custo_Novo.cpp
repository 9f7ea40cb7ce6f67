/*
 * Edits one cost line of an invoice: account or commitment, cost object, accounting account and
 * value. With plano_contas_unificado equal to 1 the CODIGO_EMPENHO field carries the account
 * itself and the separate account row is hidden; otherwise the account is derived from the
 * commitment and the cost object. Leaving a field triggers its look-up, which writes codes and
 * descriptions into MainTable or warns, returns the focus and aborts. Invoice data comes from the
 * shared editor context. FormShow must run first, since it sets the mode and the account baseline
 * the handlers compare.
 */
#include "inbound/editor/U_Nota_Entrada_Detalhe_Custo_Novo.h"

#include "core/U_KAVRO_Consultas.h"
#include "framework/search/PesquisaCampo.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/custos/ContasCustoNota.h"
#include "inbound/nota/ConsultasGravacaoNota.h"
#include "inbound/nota/ContextoEditorNota.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QFormLayout>
#include <QLabel>
#include <QToolButton>

namespace kavro::inbound {

namespace {

using Tipo = framework::CampoSimples::Tipo;

// Without an invoice query or without the field the result is an invalid QVariant, which the
// callers turn into an empty text or 0.
QVariant campoNotaCusto(const char* campo)
{
    const db::Query* n = contextoEditorNota().Q_Nota_Entrada;
    const db::Field* f = n ? n->findField(QString::fromLatin1(campo)) : nullptr;
    return f ? f->value() : QVariant();
}

// A closed, cancelled or refused invoice keeps its lines as they are.
bool notaTravadaCusto()
{
    // Only the first letter of SITUACAO counts. An empty or missing situation matches none of the
    // three, so the line is then treated as open.
    const QString s = campoNotaCusto("SITUACAO").toString();
    return s.startsWith(QLatin1Char('C')) || s.startsWith(QLatin1Char('F')) || s.startsWith(QLatin1Char('R'));
}

// A missing or null field counts as 0, so callers cannot tell it from a stored 0.
double numeroCusto(const db::Query& t, const char* campo)
{
    const db::Field* f = t.findField(QString::fromLatin1(campo));
    return f && !f->isNull() ? f->asFloat() : 0;
}

// A parameter the SQL does not have is skipped, which lets one binding routine serve the different
// texts of the two account modes.
void vinculaParametroCusto(db::Query& q, const char* nome, const QVariant& valor)
{
    if (db::Param* p = q.findParam(QString::fromLatin1(nome)))
        p->setValue(valor);
}

void escreveCampoCusto(db::Query& t, const char* campo, const QVariant& valor)
{
    // The row may still be in browse when a field is left, so it is put into edit before the value
    // is set.
    if (!t.editing())
        t.edit();
    t.fieldByName(QString::fromLatin1(campo)).setValue(valor);
}

} // namespace

// The order of the fields is fixed by the code below: botaoAoLado(0), (1) and (2) place the
// buttons beside commitment, cost object and account, and row 2 is the one FormShow hides in
// unified mode.
TF_Nota_Entrada_Detalhe_Custo_Novo::TF_Nota_Entrada_Detalhe_Custo_Novo(QWidget* parent)
    : DialogoEdicaoSimples(QLatin1String(nomeFormulario), QStringLiteral("Detalhes Distribuição Financeira"),
                           {{QStringLiteral("DBEdit2"), QStringLiteral("CODIGO_EMPENHO"), QStringLiteral("Empenho"), Tipo::Numero},
                            {QStringLiteral("DBEdit1"), QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("Objeto Custo"), Tipo::Numero},
                            {QStringLiteral("DBEdit3"), QStringLiteral("CONTA"), QStringLiteral("Conta Contábil"), Tipo::Numero},
                            {QStringLiteral("DBEdit4"), QStringLiteral("VALOR"), QStringLiteral("Valor"), Tipo::Numero}},
                           parent),
      contaContabil_(QStringLiteral("Data_Base"))
{
    contaContabil_.sql() = sqlContaContabil();
    DBEdit2 = findChild<framework::TDBEdit*>(QStringLiteral("DBEdit2"));
    DBEdit1 = findChild<framework::TDBEdit*>(QStringLiteral("DBEdit1"));
    DBEdit3 = findChild<framework::TDBEdit*>(QStringLiteral("DBEdit3"));
    DBEdit4 = findChild<framework::TDBEdit*>(QStringLiteral("DBEdit4"));
    // The base creates the label, so it is fetched through the layout. FormShow changes its text
    // with the mode and needs the pointer.
    Label2 = qobject_cast<QLabel*>(layoutCampos()->labelForField(DBEdit2));
    if (Label2)
        Label2->setObjectName(QStringLiteral("Label2"));
    b_empenho = botaoAoLado(0, QStringLiteral("b_empenho"));
    b_ObjetoCusto = botaoAoLado(1, QStringLiteral("b_ObjetoCusto"));
    b_ContaContabil = botaoAoLado(2, QStringLiteral("b_ContaContabil"));
    DBEdit2->OnEnter = [this](QObject* s) { DBEdit2Enter(s); };
    DBEdit2->OnExit = [this](QObject* s) { DBEdit2Exit(s); };
    DBEdit1->OnExit = [this](QObject* s) { DBEdit1Exit(s); };
    DBEdit3->OnExit = [this](QObject* s) { DBEdit3Exit(s); };
    ui::connectGuarded(b_empenho, &QToolButton::clicked, this, [this] { b_empenhoClick(b_empenho); });
    ui::connectGuarded(b_ObjetoCusto, &QToolButton::clicked, this, [this] { b_ObjetoCustoClick(b_ObjetoCusto); });
    ui::connectGuarded(b_ContaContabil, &QToolButton::clicked, this, [this] { b_ContaContabilClick(b_ContaContabil); });
    // F3 opens each search while its button is enabled
    new framework::TeclaPesquisa(DBEdit2, b_empenho);
    new framework::TeclaPesquisa(DBEdit1, b_ObjetoCusto);
    new framework::TeclaPesquisa(DBEdit3, b_ContaContabil);
}

double TF_Nota_Entrada_Detalhe_Custo_Novo::referenciadaCusto() const
{
    // The editor's own callback has priority; only without it is the related invoice looked up
    // from the sequence number of the current one.
    if (contextoEditorNota().notaReferenciada)
        return contextoEditorNota().notaReferenciada();
    return notaReferenciadaCusto(campoNotaCusto("SEQUENCIAL_NOTA_ENTRADA").toDouble());
}

bool TF_Nota_Entrada_Detalhe_Custo_Novo::contaContabilVisivel() const { return layoutCampos()->isRowVisible(2); }

void TF_Nota_Entrada_Detalhe_Custo_Novo::travaObjetoCusto(bool trava)
{
    DBEdit1->setReadOnly(trava);
    b_ObjetoCusto->setEnabled(!trava);
}

// b_ObjetoCusto is left out because travaObjetoCusto governs it together with the read-only state
// of DBEdit1. Code that must shut everything has to disable that button as well.
void TF_Nota_Entrada_Detalhe_Custo_Novo::habilitaEntradas(bool habilita)
{
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit2, DBEdit1, DBEdit3, DBEdit4, b_empenho, b_ContaContabil})
        w->setEnabled(habilita);
}

void TF_Nota_Entrada_Detalhe_Custo_Novo::verifica_conta_contabil(double codigo_empenho)
{
    // The look-up is reopened even for a locked invoice, since callers read its fields afterwards;
    // only the changes to the row and to the controls are skipped.
    contaContabil_.close();
    contaContabil_.paramByName(QStringLiteral("codigo_empenho")).setAsFloat(codigo_empenho);
    contaContabil_.paramByName(QStringLiteral("codigo_empresa")).setValue(campoNotaCusto("CODIGO_EMPRESA"));
    contaContabil_.open();
    if (notaTravadaCusto() || !MainTable)
        return;
    db::Query& t = *MainTable;
    // An inserted row is always filled, an edited one only if its account changed. Opened with
    // account 120, old and new are both 120 and the row keeps its cost object; after 135 is typed
    // and the field left, 135 differs from 120 and the row is rewritten. In any other state only
    // the lock is adjusted.
    const bool grava = t.state() == db::DatasetState::Insert || (t.state() == db::DatasetState::Edit && new_conta != old_conta);
    // In unified mode, the only one in which this class calls the method, the number typed as
    // CODIGO_EMPENHO is the account, so CONTA must follow it.
    if (grava)
        t.fieldByName(QStringLiteral("CONTA")).setValue(t.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value());
    const int centro = int(numeroCusto(contaContabil_, "POSSUI_CENTRO_CUSTO"));
    const int objetos = int(numeroCusto(contaContabil_, "POSSUI_OBJETO_CUSTO"));
    switch (estadoObjetoCusto(centro, objetos)) {
    // The look-up supplies the cost object itself, so it is copied with its description and the
    // user cannot change it.
    case EstadoObjetoCusto::PreencheTrava:
        if (grava) {
            t.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(contaContabil_.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value());
            t.fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).setValue(contaContabil_.fieldByName(QStringLiteral("DESCRICAO")).value());
        }
        travaObjetoCusto(true);
        break;
    case EstadoObjetoCusto::Libera:
        travaObjetoCusto(false);
        break;
    // No cost object may stay on the line: code and description are cleared together, so that no
    // description remains without its code.
    case EstadoObjetoCusto::LimpaTrava:
        if (grava) {
            t.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).clear();
            t.fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).clear();
        }
        travaObjetoCusto(true);
        break;
    }
}

void TF_Nota_Entrada_Detalhe_Custo_Novo::FormShow(QObject* Sender)
{
    FirstTabField = DBEdit4;
    const double empenho = MainTable ? numeroCusto(*MainTable, "CODIGO_EMPENHO") : 0;
    // Both start at the stored account, so the look-up made further down for a row in edit counts
    // as unchanged and cannot overwrite its cost object.
    new_conta = empenho;
    old_conta = empenho;
    // Undoes the disabling left by an earlier showing for a closed invoice.
    if (!notaTravadaCusto())
        habilitaEntradas(true);
    // The flag is still false while the focus moves, so the exit handler of a field losing it
    // returns without looking anything up or warning. It is raised again only afterwards, and the
    // handlers work normally from then on.
    if (!vchecaFormShow) {
        DBEdit4->setFocus();
        vchecaFormShow = true;
    }
    TF_DetailGrid2::FormShow(Sender);
    plano_contas_unificado = core::valorConfiguracao("plano_contas_unificado").toInt();
    const bool unificado = plano_contas_unificado == 1;
    // Restores the cost object lock that belongs to the stored account. An inserted row has to
    // wait until the account field is left.
    if (unificado && MainTable && MainTable->state() == db::DatasetState::Edit)
        verifica_conta_contabil(numeroCusto(*MainTable, "CODIGO_EMPENHO"));
    if (Label2)
        Label2->setText(unificado ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
    layoutCampos()->setRowVisible(2, !unificado);
    const bool fechada = campoNotaCusto("SITUACAO").toString().startsWith(QLatin1Char('F'));
    // The cost object edit and its button are disabled too; a disabled DBEdit1 also makes the exit
    // handlers of DBEdit2 and DBEdit1 stop before their look-ups.
    if (fechada) {
        habilitaEntradas(false);
        DBEdit1->setEnabled(false);
        b_ObjetoCusto->setEnabled(false);
    }
    B_Novo->setEnabled(!fechada);
    B_Grava->setEnabled(!fechada);
}

void TF_Nota_Entrada_Detalhe_Custo_Novo::DBEdit2Enter(QObject*)
{
    // Takes the baseline anew at each entry, so a change is measured against the value the field
    // had when the user came in.
    old_conta = MainTable ? numeroCusto(*MainTable, "CODIGO_EMPENHO") : 0;
}

void TF_Nota_Entrada_Detalhe_Custo_Novo::DBEdit2Exit(QObject*)
{
    if (!vchecaFormShow || !MainTable)
        return;
    db::Query& t = *MainTable;
    // Has to be set before verifica_conta_contabil runs, which compares it with old_conta to
    // decide whether to write to the row.
    new_conta = numeroCusto(t, "CODIGO_EMPENHO");
    if (DBEdit2->text().trimmed().isEmpty() || !DBEdit1->isEnabled())
        return;
    const bool unificado = plano_contas_unificado == 1;
    if (unificado)
        verifica_conta_contabil(new_conta);
    else
        consultaConta();
    // The related invoice matters only in unified mode, so 0 is passed otherwise and that look-up
    // is spared.
    const EmpenhoCusto e = leEmpenhoCusto(unificado, new_conta, campoNotaCusto("CODIGO_EMPRESA").toDouble(),
                                          unificado ? referenciadaCusto() : 0, campoNotaCusto("SEQUENCIAL_NOTA_ENTRADA").toDouble());
    if (!e.encontrado) {
        ui::dialogs().warning(unificado ? QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada "
                                                         "como visível para o módulo financeiro! Verifique o cadastro de Conta Contábil!")
                                        : QStringLiteral("Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode "
                                                         "não estar ativo ou não ser um empenho financeiro! Verifique no cadastro de empenho!"));
        DBEdit2->setFocus();
        // Abort stops the handler before the description is written, so DESCRICAO_EMPENHO is not
        // replaced with the text of an unknown code.
        throw Abort();
    }
    escreveCampoCusto(t, "DESCRICAO_EMPENHO", e.descricao);
}

void TF_Nota_Entrada_Detalhe_Custo_Novo::DBEdit1Exit(QObject*)
{
    if (!vchecaFormShow || !MainTable || DBEdit1->text().trimmed().isEmpty() || !DBEdit1->isEnabled())
        return;
    db::Query& t = *MainTable;
    const bool unificado = plano_contas_unificado == 1;
    // Refreshes contaContabil_ for the current account, because the check below takes the account
    // code and the cost object flag from it. It may also rewrite the row's cost object, which is
    // why that field is read only afterwards.
    if (unificado)
        verifica_conta_contabil(numeroCusto(t, "CODIGO_EMPENHO"));
    const ObjetoCustoLinha o = leObjetoCustoLinha(
        unificado, t.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value(), numeroCusto(t, "CODIGO_EMPENHO"),
        campoNotaCusto("CODIGO_EMPRESA").toDouble(), numeroCusto(contaContabil_, "CODIGO_CONTA_CONTABIL"),
        int(numeroCusto(contaContabil_, "POSSUI_OBJETO_CUSTO")));
    // Existing is not enough: the cost object must also be active, and each case has its own
    // message.
    if (!o.encontrado || !o.ativo) {
        ui::dialogs().warning(!o.encontrado ? QStringLiteral("Objeto Custo não cadastrado ou não permitido para o usuário!")
                                            : QStringLiteral("Objeto de Custo não esta Ativo!!"));
        DBEdit1->setFocus();
        throw Abort();
    }
    escreveCampoCusto(t, "DESCRICAO_OBJETO_CUSTO", o.descricao);
    // The account depends on the cost object as well as on the commitment, so a new cost object
    // means deriving it again. In unified mode the account was typed and stays.
    if (!unificado)
        consultaConta();
}

void TF_Nota_Entrada_Detalhe_Custo_Novo::b_empenhoClick(QObject*)
{
    const bool unificado = plano_contas_unificado == 1;
    const double referenciada = unificado ? referenciadaCusto() : 0;
    framework::pesquisaCampo(DBEdit2, framework::pesquisaContendo(sqlPesquisaEmpenhoCusto(unificado, referenciada), 2, 1, [](db::Query& q) {
        vinculaParametroCusto(q, "CODIGO_EMPRESA", campoNotaCusto("CODIGO_EMPRESA"));
        vinculaParametroCusto(q, "SEQUENCIAL_NOTA_ENTRADA", campoNotaCusto("SEQUENCIAL_NOTA_ENTRADA"));
    }));
}

void TF_Nota_Entrada_Detalhe_Custo_Novo::b_ObjetoCustoClick(QObject*)
{
    if (!MainTable)
        return;
    const bool unificado = plano_contas_unificado == 1;
    const double empenho = numeroCusto(*MainTable, "CODIGO_EMPENHO");
    // The flag and the account code that shape the search come from this look-up, so it has to run
    // before they are read.
    if (unificado)
        verifica_conta_contabil(empenho);
    const int objetos = unificado ? int(numeroCusto(contaContabil_, "POSSUI_OBJETO_CUSTO")) : 0;
    const double conta = numeroCusto(contaContabil_, "CODIGO_CONTA_CONTABIL");
    // Commitment and account are captured by value, so the binding does not depend on local
    // variables of this method when the search calls it.
    framework::pesquisaCampo(DBEdit1, framework::pesquisaContendo(sqlPesquisaObjetoCustoLinha(unificado, objetos), 2, 1, [empenho, conta](db::Query& q) {
        vinculaParametroCusto(q, "Codigo_Empenho", empenho);
        vinculaParametroCusto(q, "codigo_empresa", campoNotaCusto("CODIGO_EMPRESA"));
        vinculaParametroCusto(q, "codigo_conta", conta);
    }));
}

void TF_Nota_Entrada_Detalhe_Custo_Novo::b_ContaContabilClick(QObject*)
{
    framework::pesquisaCampo(DBEdit3, framework::pesquisaContendo(sqlPesquisaContaContabilCusto(referenciadaCusto()), 1, 3, [](db::Query& q) {
        vinculaParametroCusto(q, "CODIGO_EMPRESA", campoNotaCusto("CODIGO_EMPRESA"));
        vinculaParametroCusto(q, "SEQUENCIAL_NOTA_ENTRADA", campoNotaCusto("SEQUENCIAL_NOTA_ENTRADA"));
    }));
}

// Derives the account from commitment, company and cost object, in separate mode only. MainTable
// is used without a test, so callers must have checked it, as both exit handlers do.
void TF_Nota_Entrada_Detalhe_Custo_Novo::consultaConta()
{
    db::Query& t = *MainTable;
    // the related invoices' accounts when the editor's related-documents tab shows rows
    const bool referenciada = contextoEditorNota().documentosRelacionadosComLinhas && contextoEditorNota().documentosRelacionadosComLinhas();
    const ContaContabilCusto c =
        consultaContaCusto(numeroCusto(t, "CODIGO_EMPENHO"), campoNotaCusto("CODIGO_EMPRESA").toDouble(),
                           t.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value(), referenciada,
                           referenciada ? referenciadaCusto() : 0, campoNotaCusto("SEQUENCIAL_NOTA_ENTRADA").toDouble());
    // Finding no account is not an error here: CONTA keeps what it had and the user can type one.
    if (!c.encontrado)
        return;
    escreveCampoCusto(t, "CONTA", c.conta);
    // Setting CONTA in code does not leave the edit, so its exit handler is called by hand to fill
    // the account's code and description. Its Abort passes through to the handler that called this
    // method.
    DBEdit3Exit(DBEdit3);
}

void TF_Nota_Entrada_Detalhe_Custo_Novo::DBEdit3Exit(QObject*)
{
    if (!vchecaFormShow || !MainTable)
        return;
    db::Query& t = *MainTable;
    // The row's value is tested, not the text of the edit, so the handler also works when
    // consultaConta has just written the field.
    const db::Field& conta = t.fieldByName(QStringLiteral("CONTA"));
    if (conta.isNull())
        return;
    const ContaContabilCusto c = leContaContabilCusto(conta.asFloat(), campoNotaCusto("CODIGO_EMPRESA").toDouble());
    if (!c.encontrado) {
        ui::dialogs().warning(QStringLiteral("Conta contábil não cadastrada ou inativa!"));
        DBEdit3->setFocus();
        throw Abort();
    }
    // CONTA is the number the user sees; the code and description found for it are stored beside
    // it, and both are written only after the account was found.
    escreveCampoCusto(t, "CODIGO_CONTA_CONTABIL", c.codigoContaContabil);
    escreveCampoCusto(t, "DESCRICAO_CONTA_CONTABIL", c.descricao);
}

std::unique_ptr<INota_Entrada_Detalhe_Custo_Novo> criaNota_Entrada_Detalhe_Custo_Novo(QWidget* parent)
{
    return std::make_unique<TF_Nota_Entrada_Detalhe_Custo_Novo>(parent);
}

} // namespace kavro::inbound
