// The IPI, PIS/COFINS and ISS tabs: the IPI and PIS/COFINS situations with their searches and
// exits, the PIS/COFINS credit base and type of the CFOP, the rate and base edits that hand the
// recalculation to the tax engine, the presumed-credit rate; and the exoneration edits of the ICMS tab.
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "core/U_KAVRO_Consultas.h"
#include "framework/search/PesquisaCampo.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/nota/CamposLinha.h"
#include "inbound/tributos/ImpostosAbasItem.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/EventGuard.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::inbound {
namespace {

// Adds the missing edits, search buttons and descriptions to the tax tabs at run time and answers
// their focus and click events. ligaEventosAbasImpostos finds controls by object name, so it has
// to run after montaAbasImpostos. An Enter handler stores the current value in pares; the matching
// exit compares against it, unticks the release boxes on a change and passes flags to
// verificaSituacao for the recalculation. The searches write the chosen code into MainTable and
// then call the same exit, so typed and picked codes go through one check. Without a MainTable the
// handlers change no data.
db::Database baseAbasImpostos() { return db::Database::named(QStringLiteral("Data_Base")); }

// The rows added to a tab's grid, below what it already holds.
struct LinhasAbaImposto {
    // Both pointers are borrowed. The struct lives only while one tab is being built; the widgets
    // it creates are children of pagina and stay after it.
    QWidget* pagina;
    db::DataSource* fonte;

    // A page without a layout gets a new grid, which the QGridLayout constructor installs on it,
    // so the next call finds that same grid.
    QGridLayout* grade() const
    {
        auto* g = qobject_cast<QGridLayout*>(pagina->layout());
        return g ? g : new QGridLayout(pagina);
    }
    framework::TcxDBCalcEdit* edit(const char* titulo, const char* nome, const char* campo) const
    {
        QGridLayout* g = grade();
        // The row is read before anything is added, so the label and the edit share the next free
        // row: with rows 0 to 4 in use, rowCount gives 5 and both go there.
        const int linha = g->rowCount();
        auto* e = new framework::TcxDBCalcEdit(pagina);
        e->setObjectName(QString::fromLatin1(nome));
        e->setDataSource(fonte);
        e->setDataField(QString::fromLatin1(campo));
        // Titles carry accented letters and are decoded as UTF-8; object and field names are plain
        // ASCII, for which Latin-1 is enough.
        g->addWidget(new QLabel(QString::fromUtf8(titulo), pagina), linha, 0);
        g->addWidget(e, linha, 1);
        return e;
    }
    // A search button and a description beside the edit already on the grid.
    QToolButton* pesquisa(QWidget* edit, const char* botao, framework::TDBText* descricao) const
    {
        QGridLayout* g = grade();
        int linha = 0, coluna = 0, rs = 0, cs = 0;
        // The edit must already be in this grid. For an index of -1 getItemPosition leaves linha
        // at 0 and the button would land in the first row. Only the row is used; the other three
        // are required out-parameters.
        g->getItemPosition(g->indexOf(edit), &linha, &coluna, &rs, &cs);
        auto* b = new QToolButton(pagina);
        b->setObjectName(QString::fromLatin1(botao));
        b->setText(QStringLiteral("..."));
        // Without a focus policy the click does not take the focus from the edit, so pressing the
        // button does not by itself set off the edit's exit and its validation.
        b->setFocusPolicy(Qt::NoFocus);
        g->addWidget(b, linha, 2);
        if (descricao)
            g->addWidget(descricao, linha, 3);
        return b;
    }
    framework::TDBText* texto(const char* nome, const char* campo) const
    {
        // The text is created without a place in the grid; pesquisa puts it in column 3 beside the
        // button.
        auto* t = new framework::TDBText(pagina);
        t->setObjectName(QString::fromLatin1(nome));
        t->setDataSource(fonte);
        t->setDataField(QString::fromLatin1(campo));
        return t;
    }
};

// A refused situation: its tab the active page, the focus back on its edit.
void voltaSituacaoAba(QTabWidget* paginas, QWidget* aba, QWidget* edit)
{
    // The page is switched before the focus is set, so the edit is visible when it receives it. A
    // disabled edit is passed over because Qt gives it no focus.
    if (aba && paginas)
        paginas->setCurrentWidget(aba);
    if (edit && edit->isEnabled())
        edit->setFocus();
}

// One row of kCreditosCfopItem. pesquisaCreditoCfop and saidaCreditoCfop pick a row by index, so
// one pair of methods serves both codes.
struct CreditoCfopItem {
    const char* edit;
    const char* campo;
    const char* descricao;
    const char* texto;
    const char* pesquisa;
    // Returns false to refuse the credit code for the given CFOP; saidaCreditoCfop turns that into
    // an Abort.
    bool (*valida)(TDBText* descricao, double cfop, double credito);
};
// The credit base and the credit type the item's CFOP allows: edit, field, description and its text
// control, the search, the check.
const CreditoCfopItem kCreditosCfopItem[] = {
    {"DBEdit49", "CODIGO_BASE_CREDITO", "DESCRICAO_BASE_CREDITO", "DBText14",
     "/*PRG #1757*/ SELECT T.CODIGO_CREDITO \"Código\", T.DESCRICAO \"Descrição\" FROM KAVRO_FIS.BASE_CREDITO_PIS_COFINS T"
     " JOIN KAVRO_FIS.BASE_CREDITO_CFOP TC ON T.CODIGO_CREDITO = TC.CODIGO_BASE_CREDITO"
     " WHERE TC.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO ORDER BY T.CODIGO_CREDITO",
     &ValidaBaseCreditoCFOP},
    {"DBEdit50", "CODIGO_TIPO_CREDITO", "DESCRICAO_TIPO_CREDITO", "DBText15",
     "/*PRG #1757*/ SELECT T.CODIGO_CREDITO \"Código\", T.DESCRICAO \"Descrição\" FROM KAVRO_FIS.TIPO_CREDITO_PIS_COFINS T"
     " JOIN KAVRO_FIS.TIPO_CREDITO_CFOP TC ON T.CODIGO_CREDITO = TC.CODIGO_TIPO_CREDITO"
     " WHERE TC.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO ORDER BY T.CODIGO_CREDITO",
     &ValidaTipoCreditoCFOP},
};

} // namespace

// ---- the controls ----

void TF_Nota_Entrada_Detalhe_Item_Novo::montaAbasImpostos()
{
    if (QWidget* icms = tab("TabSheet10")) {
        LinhasAbaImposto l{icms, &DS_Item};
        l.edit("Alíq. Desoneração", "Edt_AliquotaDesoneracao", "ALIQUOTA_DESONERACAO");
        l.edit("Valor Desoneração", "Edt_ValorDesoneracao", "VALOR_DESONERACAO");
    }
    if (QWidget* ipi = tab("TabSheet12")) {
        LinhasAbaImposto l{ipi, &DS_Item};
        // The situation edit is expected on the page already; only its button and description are
        // added, in the row where it stands. If it is missing, the search is left out and the rest
        // of the tab is still built.
        if (QWidget* situacao = controle(QStringLiteral("DBEdit38")))
            new framework::TeclaPesquisa(situacao, l.pesquisa(situacao, "SpeedButton11", l.texto("DBText13", "DESCRICAO_SITUACAO_IPI")), false);
        l.edit("Base Cálculo", "DBEdit47", "BASE_CALCULO_IPI");
    }
    if (QWidget* pis = tab("TabSheet13")) {
        LinhasAbaImposto l{pis, &DS_Item};
        if (QWidget* situacao = controle(QStringLiteral("DBEdit51")))
            new framework::TeclaPesquisa(
                situacao, l.pesquisa(situacao, "b_sit_pis_cofins", l.texto("DBText16", "DESCRICAO_SITUACAO_PIS_COFINS")), false);
        framework::TcxDBCalcEdit* base = l.edit("Base de Crédito", "DBEdit49", "CODIGO_BASE_CREDITO");
        // DBText14 and DBText15 are existing members that are only placed here, while DBText13 and
        // DBText16 are created on the spot. saidaCreditoCfop later finds the two by object name.
        new framework::TeclaPesquisa(base, l.pesquisa(base, "b_base_credito", DBText14), false);
        framework::TcxDBCalcEdit* tipo = l.edit("Tipo de Crédito", "DBEdit50", "CODIGO_TIPO_CREDITO");
        new framework::TeclaPesquisa(tipo, l.pesquisa(tipo, "b_tipo_credito", DBText15), false);
        l.edit("Base Cálculo Pis", "DBEdit52", "BASE_CALCULO_PIS");
        l.edit("Base Cálculo COFINS", "Edt_BaseCalculoCofins", "BASE_CALCULO_COFINS");
        l.edit("Crédito Presumido", "DBEdit55", "CREDITO_PRESUMIDO_PIS_COFINS");
    }
    if (QWidget* iss = tab("TabSheet14")) {
        LinhasAbaImposto l{iss, &DS_Item};
        l.edit("Valor ISS", "DBEdit60", "VALOR_ISS");
    }
    for (const char* caixa : {"chkLiberadoIPI", "chkLiberadoPIS", "chkLiberadoCOFINS", "chkLiberadoISS"})
        if (QWidget* c = controle(QString::fromLatin1(caixa)))
            c->setToolTip(QStringLiteral("Alterar o valor do imposto"));
    if (QWidget* c = controle(QStringLiteral("chkLiberadaValorDesoneracao")))
        c->setToolTip(QStringLiteral("Alterar o valor da Desoneração"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEventosAbasImpostos()
{
    // Gives null for a control that is absent or of another class, and the loops below then skip
    // that name.
    const auto edit = [this](const char* n) { return qobject_cast<framework::TDBEdit*>(controle(QString::fromLatin1(n))); };
    using Tratador = void (TF_Nota_Entrada_Detalhe_Item_Novo::*)(QObject*);
    // A null entrada means no value is remembered on entry: the credit base and type are checked
    // again on each exit, changed or not.
    const struct {
        const char* nome;
        Tratador entrada;
        Tratador saida;
    } situacoes[] = {
        {"DBEdit38", &TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit38Enter, &TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit38Exit},
        {"DBEdit51", &TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit51Enter, &TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit51Exit},
        {"DBEdit49", nullptr, &TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit49Exit},
        {"DBEdit50", nullptr, &TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit50Exit},
        {"Edt_AliquotaDesoneracao", &TF_Nota_Entrada_Detalhe_Item_Novo::Edt_AliquotaDesoneracaoEnter,
         &TF_Nota_Entrada_Detalhe_Item_Novo::Edt_AliquotaDesoneracaoExit},
    };
    for (const auto& s : situacoes)
        if (framework::TDBEdit* w = edit(s.nome)) {
            if (s.entrada)
                w->OnEnter = [this, h = s.entrada](QObject* o) { (this->*h)(o); };
            // The member pointer is copied into the lambda because the situacoes table is local
            // and gone by the time the event fires.
            w->OnExit = [this, h = s.saida](QObject* o) { (this->*h)(o); };
        }
    // These edits share one pair of handlers and differ only by name, which saidaValorImpostoItem
    // maps to a field, the boxes to untick and the flags. A new edit in this list does nothing
    // until that lookup knows its name.
    for (const char* n : {"DBEdit5", "DBEdit47", "DBEdit52", "Edt_BaseCalculoCofins", "DBEdit53", "DBEdit54", "DBEdit58", "DBEdit59"})
        if (framework::TDBEdit* w = edit(n)) {
            const QString nome = QString::fromLatin1(n);
            w->OnEnter = [this, nome](QObject*) { entradaValorImposto(nome); };
            w->OnExit = [this, nome](QObject*) { saidaValorImposto(nome); };
        }
    const struct {
        const char* nome;
        Tratador clique;
    } botoes[] = {
        {"SpeedButton11", &TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton11Click},
        {"b_sit_pis_cofins", &TF_Nota_Entrada_Detalhe_Item_Novo::b_sit_pis_cofinsClick},
        {"b_base_credito", &TF_Nota_Entrada_Detalhe_Item_Novo::b_base_creditoClick},
        {"b_tipo_credito", &TF_Nota_Entrada_Detalhe_Item_Novo::b_tipo_creditoClick},
    };
    // The two credit clicks can throw Abort through saidaCreditoCfop, and Qt does not support
    // exceptions leaving a slot, so keep connectGuarded here rather than a plain connect.
    for (const auto& b : botoes)
        if (auto* botao = findChild<QToolButton*>(QString::fromLatin1(b.nome)))
            ui::connectGuarded(botao, &QToolButton::clicked, this, [this, botao, h = b.clique] { (this->*h)(botao); });
}

// ---- the rate and base edits ----

void TF_Nota_Entrada_Detalhe_Item_Novo::entradaValorImposto(const QString& edit)
{
    // Stores the field's value under the row's par key, the same key saidaValorImposto uses for
    // its comparison. A name without a row is ignored.
    if (const SaidaValorImpostoItem* s = saidaValorImpostoItem(edit); s && MainTable)
        pares.lembra(QString::fromLatin1(s->par), *MainTable, s->campo);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::saidaValorImposto(const QString& edit)
{
    const SaidaValorImpostoItem* s = saidaValorImpostoItem(edit);
    if (!s || !MainTable)
        return;
    // Boxes are unticked only when the value really changed, so tabbing through an edit keeps a
    // released tax released. Null entries in caixas are unused places.
    if (pares.mudou(QString::fromLatin1(s->par), *MainTable, s->campo))
        for (const char* caixa : s->caixas)
            if (caixa)
                desmarcaLibera(caixa);
    // The flags are worked out after the unticking, because they ask liberado for the state of the
    // boxes. verificaSituacao then runs even when nothing changed.
    flagsUltimaSaidaImposto = flagsSaidaValorImposto(*s, [this](const char* caixa) { return liberado(caixa); });
    verificaSituacao(flagsUltimaSaidaImposto);
    // Only rows marked valorUnitario recompute the unit value, and they do so after
    // verificaSituacao, once the taxes have been handled.
    if (s->valorUnitario) {
        ++valoresUnitariosSaidaImposto;
        Valor_Unitario(this);
    }
}

// ---- the IPI situation ----

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton11Click(QObject*)
{
    // Taking the focus first lets DBEdit38Enter remember the old situation before the search
    // overwrites it; the exit called at the end needs that value to notice the change.
    if (QWidget* e = controle(QStringLiteral("DBEdit38")))
        e->setFocus();
    PedidoPesquisaItem pedido;
    pedido.sql = QStringLiteral("/*PRG #1757*/ SELECT DESCRICAO \"Descrição\", CODIGO_SITUACAO_IPI \"Código\""
                                " FROM KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI WHERE OPERACAO = 'E' ORDER BY DESCRICAO");
    // Columns count from 1 in the order of the SELECT: here 1 is the description and 2 the code,
    // so column 2 is returned to be stored and column 1 is the default field. Reordering the
    // SELECT means changing both numbers.
    pedido.coluna = 2;
    pedido.campoPadrao = 1;
    const QVariant escolhida = pesquisa(pedido);
    // With nothing chosen the item is neither put into edit nor validated.
    if (escolhida.isNull() || !MainTable)
        return;
    campos::edita(*MainTable);
    campos::grava(*MainTable, "SITUACAO_TRIBUTARIA_IPI", escolhida);
    // Writing the field from code does not leave the edit, so the exit is called by hand to
    // validate the code, fill the description and recalculate.
    DBEdit38Exit(this);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit38Enter(QObject*)
{
    if (MainTable)
        pares.lembra(QStringLiteral("sitTribIPI"), *MainTable);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit38Exit(QObject*)
{
    if (!MainTable)
        return;
    db::Query& item = *MainTable;
    const bool mudou = pares.mudou(QStringLiteral("sitTribIPI"), item);
    const QString situacao = campos::texto(item, "SITUACAO_TRIBUTARIA_IPI").trimmed();
    // An emptied situation is accepted: its description is blanked and the method ends without
    // validation, unticking or recalculation.
    if (situacao.isEmpty()) {
        campos::grava(item, "DESCRICAO_SITUACAO_IPI", QVariant());
        return;
    }
    // This comes before the validation, which is handed the box, and before the flags below, which
    // read it.
    if (mudou)
        desmarcaLibera("chkLiberadoIPI");
    const auto edit = [this](const char* n) { return qobject_cast<framework::TDBEdit*>(controle(QString::fromLatin1(n))); };
    // a refused situation goes on for the IVA layout's country
    if (!ValidaSituacaoTributariaIPI(situacao, false, edit("DBEdit5"), edit("DBEdit48"), findChild<QCheckBox*>(QStringLiteral("chkLiberadoIPI")))
        && codigoPaisEmpresa() != 5860) {
        // A refusal returns without an Abort: the user is taken back to the edit, and this method
        // neither looks up the description nor recalculates.
        voltaSituacaoAba(PageControl4, tab("TabSheet12"), controle(QStringLiteral("DBEdit38")));
        return;
    }
    campos::grava(item, "DESCRICAO_SITUACAO_IPI",
                  core::buscaCampo("KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI", "DESCRICAO", "CODIGO_SITUACAO_IPI", "", situacao));
    FlagsVerificaSituacao f;
    // The base is redone only for a changed situation, the value whenever its box is not ticked.
    // Leaving the edit unchanged with the box off gives base false and value true; a change with
    // the box on unticks it above and gives true for both.
    f.atualiza_base_ipi = mudou;
    f.atualiza_valor_ipi = !liberado("chkLiberadoIPI");
    verificaSituacao(f);
}

// ---- the PIS/COFINS situation ----

void TF_Nota_Entrada_Detalhe_Item_Novo::b_sit_pis_cofinsClick(QObject*)
{
    if (QWidget* e = controle(QStringLiteral("DBEdit51")))
        e->setFocus();
    PedidoPesquisaItem pedido;
    pedido.sql = QStringLiteral("/*PRG #4489*/ SELECT CODIGO_SITUACAO_PIS_COFINS \"Código\", DESCRICAO \"Descrição\""
                                " FROM KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS WHERE OPERACAO = 'E'"
                                " ORDER BY CODIGO_SITUACAO_PIS_COFINS");
    // This SELECT lists the code first, so the two numbers are the reverse of those in the IPI
    // search.
    pedido.coluna = 1;
    pedido.campoPadrao = 2;
    const QVariant escolhida = pesquisa(pedido);
    if (escolhida.isNull() || !MainTable)
        return;
    campos::edita(*MainTable);
    // One choice serves both taxes, so both fields are written; DBEdit51Exit then reads the code
    // from the PIS field.
    campos::grava(*MainTable, "SITUACAO_TRIBUTARIA_PIS", escolhida);
    campos::grava(*MainTable, "SITUACAO_TRIBUTARIA_COFINS", escolhida);
    DBEdit51Exit(this);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit51Enter(QObject*)
{
    if (MainTable)
        pares.lembra(QStringLiteral("sit_trib_pis_cofins"), *MainTable);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit51Exit(QObject*)
{
    if (!MainTable)
        return;
    db::Query& item = *MainTable;
    const QString situacao = campos::texto(item, "SITUACAO_TRIBUTARIA_PIS").trimmed();
    if (situacao.isEmpty()) {
        campos::grava(item, "DESCRICAO_SITUACAO_PIS_COFINS", QVariant());
        return;
    }
    const bool mudou = pares.mudou(QStringLiteral("sit_trib_pis_cofins"), item);
    // PIS and COFINS share the situation, so a change withdraws the release of both.
    if (mudou)
        for (const char* caixa : {"chkLiberadoPIS", "chkLiberadoCOFINS"})
            desmarcaLibera(caixa);
    const auto edit = [this](const char* n) { return qobject_cast<framework::TDBEdit*>(controle(QString::fromLatin1(n))); };
    if (!ValidaSituacaoTributariaPisCofins(situacao, false, edit("DBEdit53"), edit("DBEdit56"), edit("DBEdit54"), edit("DBEdit57"),
                                           findChild<QCheckBox*>(QStringLiteral("chkLiberadoPIS")),
                                           findChild<QCheckBox*>(QStringLiteral("chkLiberadoCOFINS")))
        && codigoPaisEmpresa() != 5860) {
        voltaSituacaoAba(PageControl4, tab("TabSheet13"), controle(QStringLiteral("DBEdit51")));
        return;
    }
    // The lookup carries the same OPERACAO = 'E' filter as the search, so the description comes
    // from the entry situations.
    campos::grava(item, "DESCRICAO_SITUACAO_PIS_COFINS",
                  core::buscaCampo("KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS", "DESCRICAO", "CODIGO_SITUACAO_PIS_COFINS", "OPERACAO = 'E'",
                                   situacao));
    // a closed invoice keeps its credits and rates
    const db::Query* n = nota();
    // For a closed invoice, or without an open invoice query, only this block is skipped; the
    // flags below are still sent to verificaSituacao.
    if (n && n->active() && situacaoNota() != QLatin1String("F")) {
        if (const auto s = situacaoPisCofinsEntrada(baseAbasImpostos(), situacao, db::convert::toFloat(valorNota("CODIGO_EMPRESA")))) {
            for (const char* nome : {"cbPis", "cbCofins"})
                if (auto* caixa = findChild<QCheckBox*>(QString::fromLatin1(nome))) {
                    {
                        // The blocker covers setChecked alone, keeping toggled silent;
                        // creditoClick is then called once by hand, which also covers a box whose
                        // state did not change.
                        const QSignalBlocker bloqueio(caixa);
                        caixa->setChecked(s->creditaCusto());
                    }
                    // When the situation credits the cost the box is ticked and locked; otherwise
                    // it is unticked and left to the user.
                    caixa->setEnabled(!s->creditaCusto());
                    creditoClick(caixa);
                }
            aplicaSituacaoPisCofins(item, *s, mudou);
        }
    }
    FlagsVerificaSituacao f;
    f.atualiza_base_pis_cofins = mudou;
    // The two values are decided separately: with only the PIS box ticked, PIS keeps its value and
    // COFINS is recalculated.
    f.atualiza_valor_pis = !liberado("chkLiberadoPIS");
    f.atualiza_valor_cofins = !liberado("chkLiberadoCOFINS");
    verificaSituacao(f);
}

// ---- the credit base and type of the CFOP ----

void TF_Nota_Entrada_Detalhe_Item_Novo::b_base_creditoClick(QObject*) { pesquisaCreditoCfop(0); }
// The argument is the row in kCreditosCfopItem: 0 is the credit base, 1 the credit type. Changing
// the order of the table would swap the two edits.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit49Exit(QObject*) { saidaCreditoCfop(0); }
void TF_Nota_Entrada_Detalhe_Item_Novo::b_tipo_creditoClick(QObject*) { pesquisaCreditoCfop(1); }
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit50Exit(QObject*) { saidaCreditoCfop(1); }

void TF_Nota_Entrada_Detalhe_Item_Novo::pesquisaCreditoCfop(int qual)
{
    // qual is used as an index without a range check; only 0 and 1 are valid.
    const CreditoCfopItem& credito = kCreditosCfopItem[qual];
    if (QWidget* e = controle(QString::fromLatin1(credito.edit)))
        e->setFocus();
    PedidoPesquisaItem pedido;
    pedido.sql = QString::fromLatin1(credito.pesquisa);
    pedido.coluna = 1;
    pedido.campoPadrao = 2;
    const double cfop = db::convert::toFloat(valorItem("CODIGO_NATUREZA_OPERACAO"));
    // The CFOP is captured by value and bound to the search's parameter, so the list offers only
    // the codes linked to the item's CFOP.
    pedido.vincula = [cfop](db::Query& q) { q.paramByName("CODIGO_NATUREZA_OPERACAO").setAsFloat(cfop); };
    const QVariant escolhida = pesquisa(pedido);
    if (escolhida.isNull() || !MainTable)
        return;
    campos::edita(*MainTable);
    campos::grava(*MainTable, credito.campo, escolhida);
    // A picked code passes the same check as a typed one, so this call can also end in an Abort.
    saidaCreditoCfop(qual);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::saidaCreditoCfop(int qual)
{
    const CreditoCfopItem& credito = kCreditosCfopItem[qual];
    if (!MainTable)
        return;
    // An empty code is allowed: only its description is cleared and no check is made.
    if (campos::nulo(*MainTable, credito.campo)) {
        campos::grava(*MainTable, credito.descricao, QVariant());
        return;
    }
    // the check shows its message and clears the description
    if (!credito.valida(findChild<framework::TDBText*>(QString::fromLatin1(credito.texto)),
                        campos::numero(*MainTable, "CODIGO_NATUREZA_OPERACAO"), campos::numero(*MainTable, credito.campo))) {
        // Unlike the situation exits, a refusal here throws. The Abort also stops whatever called
        // the exit, such as the search that has just written the code.
        if (QWidget* e = controle(QString::fromLatin1(credito.edit)); e && e->isEnabled())
            e->setFocus();
        throw Abort();
    }
}

// ---- the presumed-credit rate ----

double TF_Nota_Entrada_Detalhe_Item_Novo::BuscaAliquotaPisCofins(db::Query& QueryItem, int Imposto)
{
    // The inbound:: prefix selects the free function. The bare name would find this two-parameter
    // member first, and the call with three arguments would not compile.
    return inbound::BuscaAliquotaPisCofins(baseAbasImpostos(), QueryItem, Imposto);
}

} // namespace kavro::inbound
