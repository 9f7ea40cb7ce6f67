// The bank fields and coded look-ups of the modality form: the paying bank's search and exit, the
// supplier-bank searches and exits of the credit and collection pages, the bar-code type, the
// payment parameter, the Unibanco tax pickers, the CitiBank branch, the F3 keys and the bank
// register buttons. The rules are CamposBancoModalidade's; this file reads the edits, shows the boxes,
// moves the focus and rebuilds the grid.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "framework/search/PesquisaCampo.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "payables/CamposBancoModalidade.h"
#include "payables/CodigoBarraModalidade.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::payables {

namespace {

// F3 (any shift state) in the edit clicks the button by the field's rule.
void teclaCampoBanco(QWidget* edit, QAbstractButton* botao, TeclaF3Campo regra)
{
    // Callers may pass a failed look-up straight in: a missing edit or button, or the rule
    // Nenhuma, simply leaves the edit without the key.
    if (!edit || !botao || regra == TeclaF3Campo::Nenhuma)
        return;
    auto* t = new framework::TeclaPesquisa(edit, botao);
    t->qualquerModificador = true;
    // The rule is evaluated when the lambda runs, not at wiring, so later enabling or hiding
    // counts. isHidden() is used rather than isVisible() because it reports the widget's own hide
    // and not that of a parent such as an unselected tab page.
    t->permite = [edit, botao, regra] { return f3ClicaBotao(regra, edit->isEnabled(), botao->isEnabled(), !botao->isHidden()); };
}

// Finds the search row by button name, comparing in table order. An unknown name gives null, which
// pesquisaBancoClick turns into a silent return.
const PesquisaBancoPagina* pesquisaBancoDoBotao(const QString& botao)
{
    for (const PesquisaBancoPagina& p : pesquisasBancoPaginas())
        if (botao == QLatin1String(p.botao))
            return &p;
    return nullptr;
}

const CampoParametroInss* campoParametroInss(const QString& edit)
{
    for (const CampoParametroInss& c : camposParametroInss())
        if (edit == QLatin1String(c.edit))
            return &c;
    return nullptr;
}

// Gathers what the pickers share. The resultado number picks which column of the query comes back,
// so one query can serve two edits: SQL_TipoDocUnb is used with 1 for dbeCodReceitaUnb and with 3
// for dbeTipoDocUnb.
framework::PesquisaCampo pesquisaModalidade(const QString& sql, int resultado, bool palavras)
{
    framework::PesquisaCampo p;
    p.sql = sql;
    p.colunaResultado = resultado;
    p.wordSearch = palavras;
    return p;
}

} // namespace

// Connects handlers by object name from the rule tables, so it must run after the pages' widgets
// exist. A name without a widget is skipped, except DBEdit2, which is used directly. OnExit holds
// one handler, so a later assignment to the same edit replaces the earlier one.
void TF_Titulo_Pagar_Detalhe_Modalidade::ligaCamposBanco()
{
    const auto edit = [this](const char* nome) { return findChild<framework::TDBEdit*>(QLatin1String(nome)); };
    const auto botao = [this](const char* nome) { return findChild<QToolButton*>(QLatin1String(nome)); };
    DBEdit2->OnExit = [this](QObject* s) { DBEdit2Exit(s); };
    for (const PesquisaBancoPagina& p : pesquisasBancoPaginas()) {
        framework::TDBEdit* e = edit(p.edit);
        QToolButton* b = botao(p.botao);
        if (!e || !b)
            continue;
        // The handler keeps its own copy of the button's name and looks the row up again on each
        // click.
        const QString nome = QLatin1String(p.botao);
        ui::connectGuarded(b, &QToolButton::clicked, this, [this, nome] { pesquisaBancoClick(nome); });
        teclaCampoBanco(e, b, p.f3);
    }
    // the credit pages' searches that a favoured party of the title's own disables
    for (const SaidaCreditoPagina& s : saidasCreditoBanco()) {
        // Dda rows are left out, and Lista rows count only for DBEdit156; rows of the other types
        // all pass. The inner loop then matches on the edit's name to reach the button that serves
        // it.
        const bool credito = s.tipo != SaidaCreditoBanco::Dda && (s.tipo != SaidaCreditoBanco::Lista || qstrcmp(s.edit, "DBEdit156") == 0);
        for (const PesquisaBancoPagina& p : pesquisasBancoPaginas())
            if (credito && qstrcmp(p.edit, s.edit) == 0)
                if (QToolButton* b = botao(p.botao))
                    b->setProperty("pesquisaBancoFornecedor", true);
    }
    // QLatin1String does not copy its text, so the names in the tables must outlive these
    // handlers.
    const auto saida = [this](const char* nome) { return [this, n = QLatin1String(nome)](QObject*) { saidaBancoPagina(n); }; };
    for (const SaidaCreditoPagina& s : saidasCreditoBanco())
        if (framework::TDBEdit* e = edit(s.edit))
            e->OnExit = saida(s.edit);
    // Both tables use the same handler; saidaBancoPagina finds out from the name which rule
    // applies, trying the credit rows first.
    for (const SaidaCobrancaPagina& s : saidasCobrancaBanco())
        if (framework::TDBEdit* e = edit(s.edit))
            e->OnExit = saida(s.edit);
    for (const CampoTipoCodBar& c : camposTipoCodBar()) {
        framework::TDBEdit* e = edit(c.edit);
        QToolButton* b = botao(c.botao);
        if (!e || !b)
            continue;
        const QString nome = QLatin1String(c.edit);
        // Leaving the edit and clicking its button are both keyed by the edit's name, unlike the
        // bank searches above, which are keyed by the button's.
        e->OnExit = [this, nome](QObject*) { verificaTipoCodBarPagina(nome); };
        ui::connectGuarded(b, &QToolButton::clicked, this, [this, nome] { pesquisaTipoCodBarClick(nome); });
        teclaCampoBanco(e, b, c.f3);
    }
    for (const CampoParametroInss& c : camposParametroInss()) {
        framework::TDBEdit* e = edit(c.edit);
        QToolButton* b = botao(c.botao);
        if (!e || !b)
            continue;
        const QString nome = QLatin1String(c.edit);
        e->OnExit = [this, nome](QObject*) { saidaParametroInssPagina(nome); };
        ui::connectGuarded(b, &QToolButton::clicked, this, [this, nome] { pesquisaParametroInssClick(nome); });
        teclaCampoBanco(e, b, c.f3);
    }
    if (QToolButton* b = botao("psqCodPagGPSUnb")) {
        ui::connectGuarded(b, &QToolButton::clicked, this, [this, b] { psqCodPagGPSUnbClick(b); });
        // The edit is not checked here because teclaCampoBanco ignores a null one; the click works
        // without it.
        teclaCampoBanco(edit("dbeCodReceitaUnb"), b, TeclaF3Campo::BotaoVisivel);
    }
    if (QToolButton* b = botao("psqTipoDocUnb")) {
        ui::connectGuarded(b, &QToolButton::clicked, this, [this, b] { psqTipoDocUnbClick(b); });
        teclaCampoBanco(edit("dbeTipoDocUnb"), b, TeclaF3Campo::BotaoVisivel);
    }
    if (QToolButton* b = botao("psqFilialCitiBank")) {
        ui::connectGuarded(b, &QToolButton::clicked, this, [this, b] { psqFilialCitiBankClick(b); });
        teclaCampoBanco(edit("dbeFilialCitiBank"), b, TeclaF3Campo::Sempre);
    }
    if (framework::TDBEdit* e = edit("dbeFilialCitiBank"))
        e->OnExit = [this](QObject* s) { dbeFilialCitiBankExit(s); };
    // One handler serves all the register buttons, so the button itself is passed to tell them
    // apart.
    for (const BotaoCadastroBanco& c : botoesCadastroBanco())
        if (QToolButton* b = botao(c.botao))
            ui::connectGuarded(b, &QToolButton::clicked, this, [this, b] { cadBancoClick(b); });
}

// Runs the rule on the modality row first. An accepted bank goes on to MostraTabBanco; a refused
// one hides the bank tabs and aborts the exit.
void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit2Exit(QObject* /*Sender*/)
{
    if (ResultadoModalidade recusa = saidaBancoModalidade(modalidades(), leiaute_pagfor)) {
        mostraRecusaModalidade(*recusa);
        // The flags of all tabs are cleared first and applied once afterwards, so no page of the
        // previously chosen bank stays on show beside a refused code.
        for (const BancoAba& b : bancosAbas())
            abasBanco.controle(QLatin1String(b.aba)).visivel = false;
        aplicaAbasBanco();
        // Without the throw, control would fall through to MostraTabBanco and work the tabs again
        // for the refused bank.
        throw Abort();
    }
    MostraTabBanco();
}

// The sender is ignored, which lets the rg_Linha_Barra handler call this with nullptr.
void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit19Exit(QObject* /*Sender*/) { saidaBancoPagina(QStringLiteral("DBEdit19")); }

void TF_Titulo_Pagar_Detalhe_Modalidade::pesquisaBancoClick(const QString& botao)
{
    const PesquisaBancoPagina* p = pesquisaBancoDoBotao(botao);
    auto* edit = p ? findChild<framework::TDBEdit*>(QLatin1String(p->edit)) : nullptr;
    if (!edit)
        return;
    // SpeedButton6 alone asks for the other form of the bank query; the result column is 2 in both
    // cases.
    const framework::PesquisaCampo pesquisa =
        pesquisaModalidade(sqlPesquisaBancoModalidade(botao == QLatin1String("SpeedButton6")), 2, true);
    const bool escolhido = framework::pesquisaCampo(edit, pesquisa);
    // the DOC page's edit has no check of its own: the credit page's runs
    if (escolhido && botao == QLatin1String("SpeedButton3"))
        if (auto* credito = findChild<framework::TDBEdit*>(QStringLiteral("DBEdit19")); credito && !credito->text().isEmpty())
            DBEdit19Exit(credito);
}

// Looks the edit up in the credit rows, then in the collection rows, and stops at the first match;
// a name in neither does nothing. Abort may leave this method from a credit refusal or from the
// bar-code type check of a collection page.
void TF_Titulo_Pagar_Detalhe_Modalidade::saidaBancoPagina(const QString& edit)
{
    db::Query& m = modalidades();
    const auto foca = [this](const QString& nome) {
        if (auto* w = findChild<QWidget*>(nome))
            w->setFocus();
    };
    for (const SaidaCreditoPagina& s : saidasCreditoBanco()) {
        if (edit != QLatin1String(s.edit))
            continue;
        const ResultadoCampoBanco r = saidaBancoCredito(m, s.tipo, edit);
        // An empty painelDda means the rule has no say on the panel, so its present visibility is
        // kept.
        if (r.painelDda) {
            abasBanco.controle(QStringLiteral("Panel14")).visivel = *r.painelDda;
            aplicaAbasBanco();
        }
        // The message and the refusal are independent: a warning can be shown and the exit still
        // succeed. The focus has to be moved before the throw below, which ends the method.
        if (r.aviso) {
            mostraRecusaModalidade(*r.aviso);
            foca(r.aviso->campoFoco);
        }
        if (r.recusa)
            throw Abort();
        return;
    }
    for (const SaidaCobrancaPagina& s : saidasCobrancaBanco()) {
        if (edit != QLatin1String(s.edit))
            continue;
        const ResultadoCampoBanco r = saidaBancoCobranca(m, s, NovoCodBanco);
        if (r.rotulo)
            if (auto* l = findChild<QLabel*>(QLatin1String(s.rotulo)))
                l->setText(*r.rotulo);
        if (r.aviso) {
            mostraRecusaModalidade(*r.aviso);
            foca(r.aviso->campoFoco);
        }
        // The type is checked again after the bank's rule, even when that rule gave a warning, and
        // this also rebuilds the grid. A refused type throws Abort out of this exit too.
        if (m.editing())
            verificaTipoCodBarPagina(QLatin1String(s.tipoCodBar));
        return;
    }
}

// Does nothing unless the row is being edited. A refusal throws before the label and the grid are
// touched, so both keep what they showed.
void TF_Titulo_Pagar_Detalhe_Modalidade::verificaTipoCodBarPagina(const QString& edit)
{
    const CampoTipoCodBar* c = campoTipoCodBar(edit);
    db::Query& m = modalidades();
    if (!c || !m.editing())
        return;
    const ResultadoTipoCodBar r = verificaTipoCodBar(m, *c);
    if (r.recusa) {
        mostraRecusaModalidade(*r.recusa, tituloAdvertenciaBancoFornecedor());
        if (auto* w = findChild<QWidget*>(r.recusa->campoFoco))
            w->setFocus();
        throw Abort();
    }
    if (r.descricao)
        if (auto* l = findChild<QLabel*>(QLatin1String(c->rotulo)))
            l->setText(*r.descricao);
    // Comes after the check because the grid's lines are chosen by the row's ID_TIPO_CODBAR.
    montaGridCamposBoleto();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::pesquisaTipoCodBarClick(const QString& edit)
{
    const CampoTipoCodBar* c = campoTipoCodBar(edit);
    auto* e = c ? findChild<framework::TDBEdit*>(edit) : nullptr;
    if (!e)
        return;
    // Moving the focus first gives an edit that still held it its focus-out before the bank is
    // read below.
    e->setFocus();
    // a bank first, as the page's type check demands
    db::Query& m = modalidades();
    const QVariant banco = m.active() ? m.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).value() : QVariant();
    if (db::convert::toString(banco).isEmpty()) {
        // No message is shown here; the focus on the bank edit is the only hint before the click
        // is aborted.
        if (auto* b = findChild<QWidget*>(QLatin1String(c->banco)))
            b->setFocus();
        throw Abort();
    }
    framework::PesquisaCampo pesquisa = pesquisaModalidade(sqlPesquisaTipoCodBar(), 2, true);
    // The list is restricted to the bank read above, captured by value, and is bound as a number
    // although the emptiness test uses its text.
    pesquisa.vincula = [banco](db::Query& q) { q.paramByName(QStringLiteral("codigo_banco")).setAsFloat(db::convert::toFloat(banco)); };
    framework::pesquisaCampo(e, pesquisa);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::pesquisaParametroInssClick(const QString& edit)
{
    if (auto* e = campoParametroInss(edit) ? findChild<framework::TDBEdit*>(edit) : nullptr)
        framework::pesquisaCampo(e, pesquisaModalidade(sqlPesquisaParametroInss(), 1, true));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::saidaParametroInssPagina(const QString& edit)
{
    const CampoParametroInss* c = campoParametroInss(edit);
    if (!c)
        return;
    db::Query& m = modalidades();
    // The HSBC rule returns nothing to show. The other may return a message, but it does not
    // abort: the exit goes on to the label.
    if (c->hsbc)
        saidaParametroInssHsbc(m);
    else if (ResultadoModalidade aviso = saidaParametroInss(m))
        mostraRecusaModalidade(*aviso);
    // Read after the rule has run, so the label shows the description as the rule left it in the
    // row.
    if (auto* l = findChild<QLabel*>(QLatin1String(c->rotulo)); l && m.active())
        l->setText(m.fieldByName(QStringLiteral("DESCRICAO_PARAMETRO_PAG_INSS")).asString());
}

void TF_Titulo_Pagar_Detalhe_Modalidade::psqCodPagGPSUnbClick(QObject* /*Sender*/)
{
    if (auto* e = findChild<framework::TDBEdit*>(QStringLiteral("dbeCodReceitaUnb")))
        framework::pesquisaCampo(e, pesquisaModalidade(SQL_TipoDocUnb, 1, false));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::psqTipoDocUnbClick(QObject* /*Sender*/)
{
    if (auto* e = findChild<framework::TDBEdit*>(QStringLiteral("dbeTipoDocUnb")))
        framework::pesquisaCampo(e, pesquisaModalidade(SQL_TipoDocUnb, 3, false));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::psqFilialCitiBankClick(QObject* /*Sender*/)
{
    if (auto* e = findChild<QWidget*>(QStringLiteral("dbeFilialCitiBank")))
        e->setFocus();
    // The choice is returned here instead of being put into the edit, so this method writes the
    // column itself. A null result leaves the row as it was.
    const QVariant filial = framework::abrePesquisa(pesquisaModalidade(SQL_FilialCitiBank, 1, false));
    db::Query& m = modalidades();
    if (filial.isNull() || !m.active())
        return;
    // the label follows when the user leaves the edit
    if (!m.editing())
        m.edit();
    m.fieldByName(QStringLiteral("CODIGO_FILIAL")).setAsString(db::convert::toString(filial));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::dbeFilialCitiBankExit(QObject* /*Sender*/)
{
    auto* rotulo = findChild<QLabel*>(QStringLiteral("lblFilialCitiBank"));
    if (!rotulo)
        return;
    db::Query& m = modalidades();
    // With the query closed, an empty QVariant goes to the name look-up, and the label is still
    // rewritten with whatever that returns.
    const QVariant codigo = m.active() ? m.fieldByName(QStringLiteral("CODIGO_FILIAL")).value() : QVariant();
    rotulo->setText(nomeFilialCitiBank(SQL_FilialCitiBank, codigo));
}

} // namespace kavro::payables
