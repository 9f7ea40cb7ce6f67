// The invoice editor's locks and tab-refresh decisions, without a form: what each situation, flag and
// count leaves on the named controls, and the list applied to a small tree of widgets.
#include "inbound/editor/AplicaAcoesTela.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound/nota/EstadoTelaNota.h"
#include "inbound/nota/TrocaAbaNota.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"

#include <QAction>
#include <QGroupBox>
#include <QTabWidget>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

// Reduces the list of actions to one state for each control. A control that no action names gives
// an empty state, so a test can tell "left alone" from "set to false".
EstadoControleTela estadoDe(const AcoesTela& acoes, const QString& controle)
{
    const auto estado = estadoFinalTela(acoes);
    const auto it = estado.find(controle);
    return it == estado.end() ? EstadoControleTela{} : it->second;
}

// Turns the three possible answers into text for the tables: "sim" and "nao" for a value that was
// set, "-" for a control the rules did not touch.
std::string textoOpcional(const std::optional<bool>& v)
{
    return v ? (*v ? "sim" : "nao") : "-";
}

} // namespace

// Goes through the situations one by one. The four that can be edited are A, D, V and L; the
// others lock the screen. The lock does not decide the caption alone: O is locked and still reads
// "Fechar".
TEST(EstadoTelaNota, SituationDecidesEditableOrLockedAndTheCloseCaption)
{
    struct Caso {
        const char* situacao;
        bool editavel;
        const char* legenda;
        const char* protocolo;    // btnProtocolo
        const char* baixar;       // b_baixar
        const char* contrato;     // edtContrato
        const char* adicionaOrdem;
    };
    // Only F enables the protocol and only V the write-off. The contract and the adding of orders
    // need A or D, so V and L are editable and yet have both closed.
    const Caso casos[] = {
        {"A", true, "&Fechar Nota", "nao", "nao", "sim", "sim"},
        {"D", true, "&Fechar Nota", "nao", "nao", "sim", "sim"},
        {"V", true, "&Fechar Nota", "nao", "sim", "nao", "nao"},
        {"L", true, "&Fechar Nota", "nao", "nao", "nao", "nao"},
        {"F", false, "&Reabrir Nota", "sim", "nao", "nao", "nao"},
        {"C", false, "&Reabrir Nota", "nao", "nao", "nao", "nao"},
        {"R", false, "&Reabrir Nota", "nao", "nao", "nao", "nao"},
        {"O", false, "&Fechar Nota", "nao", "nao", "nao", "nao"},   // closed from the analysis
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        const QString situacao = QString::fromLatin1(c.situacao);
        // The predicate is checked by itself first, because the status given to the rules below is
        // computed with it.
        EXPECT_EQ(!situacaoBloqueiaNota(situacao), c.editavel);
        EntradaAtivaDesativaTela e;
        e.status = !situacaoBloqueiaNota(situacao);
        e.situacao = situacao;
        const AcoesTela acoes = ativaDesativaTela(e).acoes;
        EXPECT_EQ(estadoDe(acoes, "b_conferir_nota").legenda, QString::fromUtf8(c.legenda));
        // The button's caption carries the & of its shortcut key and the menu entry's does not:
        // "&Fechar Nota" on the button is "Fechar Nota" in the menu.
        EXPECT_EQ(estadoDe(acoes, "FecharNota1").legenda, QString::fromUtf8(c.legenda).remove('&'));
        // `controles` is optional, and an empty one equals neither true nor false. The comparison
        // therefore also demands that the rules name each panel in both directions, locked and
        // open.
        for (const char* painel : {"Panel1", "Panel3", "Panel35", "TabSheetConferencia", "Panel26", "Panel22"})
            EXPECT_EQ(estadoDe(acoes, painel).controles, c.editavel) << painel;
        EXPECT_EQ(estadoDe(acoes, "pnTopoEsquerdo").habilitado, c.editavel);
        EXPECT_EQ(estadoDe(acoes, "Edit1").habilitado, c.editavel);
        // a locked invoice still opens its rows
        EXPECT_EQ(textoOpcional(estadoDe(acoes, "b_modifica_item").habilitado), c.editavel ? "-" : "sim");
        EXPECT_EQ(textoOpcional(estadoDe(acoes, "btnProtocolo").habilitado), c.protocolo);
        EXPECT_EQ(textoOpcional(estadoDe(acoes, "Protocolo1").habilitado), c.protocolo);
        EXPECT_EQ(textoOpcional(estadoDe(acoes, "b_baixar").habilitado), c.baixar);
        EXPECT_EQ(textoOpcional(estadoDe(acoes, "edtContrato").habilitado), c.contrato);
        EXPECT_EQ(textoOpcional(estadoDe(acoes, "b_add_ordem").habilitado), c.adicionaOrdem);
        // the close button and the reopen-divergences button are the show's, not the lock's
        EXPECT_FALSE(estadoDe(acoes, "b_conferir_nota").habilitado.has_value());
        EXPECT_FALSE(estadoDe(acoes, "b_reabrir").habilitado.has_value());
    }
}

// The document's data is locked only when the invoice is both imported and already saved. The
// second row is imported but new, and expects exactly what the typed invoice in the first row
// does.
TEST(EstadoTelaNota, SavedImportedInvoiceKeepsItsDocumentData)
{
    struct Caso {
        const char* nome;
        int importada;
        bool nova;
        const char* situacao;
        bool grupoOrdens;
        const char* chaveAcesso;     // Panel25 controls
        const char* adicionaItem;    // b_add_item
        const char* ipi;             // DBEdit27 enabled
        const char* cliqueOrdem;     // b_add_ordem's click handler
        const char* adicionaOrdem;   // b_add_ordem enabled
    };
    // In the fourth row the locked orders group takes away the click of b_add_ordem, while the
    // button is disabled in each saved import. DBEdit27 is opened only while the situation allows
    // editing; for F and O it is not touched.
    const Caso casos[] = {
        {"typed invoice", 0, false, "A", true, "-", "-", "-", "sim", "sim"},
        {"imported, not saved yet", 1, true, "A", true, "-", "-", "-", "sim", "sim"},
        {"imported and saved", 1, false, "A", true, "nao", "nao", "sim", "sim", "nao"},
        {"imported, orders group locked", 1, false, "D", false, "nao", "nao", "sim", "nao", "nao"},
        {"imported and closed", 1, false, "F", true, "nao", "nao", "-", "sim", "nao"},
        {"imported, awaiting analysis", 1, false, "O", true, "nao", "nao", "-", "sim", "nao"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EntradaAtivaDesativaTela e;
        e.situacao = QString::fromLatin1(c.situacao);
        // The status is derived from the situation, so no row can describe an invoice that is
        // closed and editable at once.
        e.status = !situacaoBloqueiaNota(e.situacao);
        e.importada = c.importada;
        e.notaNova = c.nova;
        e.grupoOrdensHabilitado = c.grupoOrdens;
        // The group of animal orders starts disabled, so an enabled btnAdicionaOc can only be the
        // work of the import rule.
        e.grupoOrdensAnimaisHabilitado = false;
        const AcoesTela acoes = ativaDesativaTela(e).acoes;
        EXPECT_EQ(textoOpcional(estadoDe(acoes, "Panel25").controles), c.chaveAcesso);
        EXPECT_EQ(textoOpcional(estadoDe(acoes, "PnlTransporte").controles), c.chaveAcesso);
        EXPECT_EQ(textoOpcional(estadoDe(acoes, "b_add_item").habilitado), c.adicionaItem);
        EXPECT_EQ(textoOpcional(estadoDe(acoes, "DBEdit27").habilitado), c.ipi);
        EXPECT_EQ(textoOpcional(estadoDe(acoes, "b_add_ordem").clique), c.cliqueOrdem);
        EXPECT_EQ(textoOpcional(estadoDe(acoes, "b_add_ordem").habilitado), c.adicionaOrdem);
        // the animal orders follow their group, which an import enables
        const bool animais = c.importada == 1 && !c.nova;
        // The button is set in either case, true or false, whereas its click is mentioned only for
        // a saved import.
        EXPECT_EQ(estadoDe(acoes, "btnAdicionaOc").habilitado, animais);
        EXPECT_EQ(textoOpcional(estadoDe(acoes, "btnAdicionaOc").clique), animais ? "sim" : "-");
    }
}

// Each row sets a few inputs and looks at one property of one control, so a failure points at a
// single rule.
TEST(EstadoTelaNota, FlagsOfTheInvoiceAndItsCategory)
{
    struct Caso {
        const char* nome;
        bool status;
        const char* situacao;
        int creditoAtivo;
        const char* permitirManual;
        // An empty optional means that the invoice has no other tax row. That is not the same as a
        // row with an origin, as the last two cases show.
        std::optional<QString> origemOutra;
        const char* controle;
        AcaoTela::Tipo tipo;
        const char* esperado;
    };
    using T = AcaoTela::Tipo;
    // Two rules can meet on one control. Locking opens b_modifica_vencimento for viewing, but a
    // fixed-asset credit keeps it closed, so F gives "sim" without the credit and "nao" with it.
    // Likewise a typed tax, origin M, can be deleted on an open invoice and not on a locked one.
    const Caso casos[] = {
        {"fixed-asset credit locks the titles", true, "A", 1, "", {}, "b_add_vencimento", T::Habilita, "nao"},
        {"fixed-asset credit locks the menu", true, "A", 1, "", {}, "Exclui2", T::Habilita, "nao"},
        {"no credit: titles untouched", true, "A", 0, "", {}, "b_add_vencimento", T::Habilita, "-"},
        {"locked with credit: due dates not opened", false, "F", 1, "", {}, "b_modifica_vencimento", T::Habilita, "nao"},
        {"locked without credit: due dates opened", false, "F", 0, "", {}, "b_modifica_vencimento", T::Habilita, "sim"},
        {"manual related documents", true, "A", 0, "1", {}, "tsDocumentosRelacionados", T::HabilitaControles, "sim"},
        {"related documents not typed", true, "A", 0, "0", {}, "tsDocumentosRelacionados", T::HabilitaControles, "nao"},
        {"no category", true, "A", 0, "", {}, "tsDocumentosRelacionados", T::HabilitaControles, "nao"},
        {"closed: related documents untouched", false, "F", 0, "1", {}, "tsDocumentosRelacionados", T::HabilitaControles, "-"},
        {"generated tax not changed", true, "A", 0, "", QStringLiteral("A"), "b_modifica_tributacao", T::Habilita, "nao"},
        {"generated tax not deleted", true, "A", 0, "", QStringLiteral("A"), "b_del_tributacao", T::Habilita, "nao"},
        {"typed tax changed", true, "A", 0, "", QStringLiteral("M"), "b_modifica_tributacao", T::Habilita, "sim"},
        {"typed tax deleted", true, "A", 0, "", QStringLiteral("M"), "b_del_tributacao", T::Habilita, "sim"},
        {"typed tax of a locked invoice not deleted", false, "F", 0, "", QStringLiteral("M"), "b_del_tributacao", T::Habilita, "nao"},
        {"no other tax: delete follows the lock", true, "A", 0, "", {}, "b_del_tributacao", T::Habilita, "sim"},
        {"no other tax: modify untouched", true, "A", 0, "", {}, "b_modifica_tributacao", T::Habilita, "-"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EntradaAtivaDesativaTela e;
        e.status = c.status;
        e.situacao = QString::fromLatin1(c.situacao);
        e.creditoIcmsAtivoPermanente = c.creditoAtivo;
        e.permitirDigitacaoManual = QString::fromLatin1(c.permitirManual);
        e.origemOutraTributacao = c.origemOutra;
        const EstadoControleTela estado = estadoDe(ativaDesativaTela(e).acoes, QString::fromLatin1(c.controle));
        // The type chooses which property is read. The table uses only these two types; any other
        // would be read as `controles`.
        EXPECT_EQ(textoOpcional(c.tipo == T::Habilita ? estado.habilitado : estado.controles), c.esperado);
    }
    // Whether the financial rule applies comes back as a flag of the result and not as an action
    // on a control, so it is checked apart from the table.
    EntradaAtivaDesativaTela regra;
    EXPECT_FALSE(ativaDesativaTela(regra).aplicaRegraFinanceira);
    regra.regraFinanceiraVisivel = true;
    EXPECT_TRUE(ativaDesativaTela(regra).aplicaRegraFinanceira);
}

// One item or one title is enough to lock the fields that identify the invoice. The category
// matters only to the number, and only while there is neither.
TEST(EstadoTelaNota, IdentityFieldsLockWithAnItemOrATitle)
{
    struct Caso {
        bool itens, titulos, categoria;
        bool numero, fornecedor, serie, dataHabilitada, dataSomenteLeitura;
    };
    // The third row has its category and still locks the number, because the item decides first.
    // The second has no rows at all and locks the number alone, for want of the category.
    const Caso casos[] = {
        {false, false, true, true, true, true, true, false},    // new invoice
        {false, false, false, false, true, true, true, false},  // existing: the number only with the category
        {true, false, true, false, false, false, false, true},  // one item
        {false, true, false, false, false, false, false, true}, // one title
        {true, true, true, false, false, false, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.itens << c.titulos << c.categoria);
        const AcoesTela acoes = habilitaDesabilitaCampos(c.itens, c.titulos, c.categoria);
        EXPECT_EQ(estadoDe(acoes, "DBEdit4").habilitado, c.numero);
        for (const char* campo : {"DBEdit1", "DBEdtCNPJPessoa", "DBEdit31", "DBEdit25", "DBEdit30"})
            EXPECT_EQ(estadoDe(acoes, campo).habilitado, c.fornecedor) << campo;
        EXPECT_EQ(estadoDe(acoes, "DBEdit2").habilitado, c.serie);
        EXPECT_EQ(estadoDe(acoes, "DBEdit3").habilitado, c.serie);
        // The dates are set both ways, disabled and read-only together, and the read-only state is
        // lifted again when they are open. The plain edits checked below differ in this.
        for (const char* data : {"DBDateEdit1", "dbDataEmissao"}) {
            EXPECT_EQ(estadoDe(acoes, data).habilitado, c.dataHabilitada) << data;
            EXPECT_EQ(estadoDe(acoes, data).somenteLeitura, c.dataSomenteLeitura) << data;
        }
        // a locked edit keeps its read-only state; an unlocked one is writable
        EXPECT_EQ(textoOpcional(estadoDe(acoes, "DBEdit1").somenteLeitura), c.itens || c.titulos ? "-" : "nao");
    }
    // The entry date of a new invoice is made read-only by true and enabled by false.
    EXPECT_EQ(estadoDe(dataEntradaNotaNova(true), "DBDateEdit1").somenteLeitura, true);
    EXPECT_EQ(estadoDe(dataEntradaNotaNova(false), "DBDateEdit1").habilitado, true);
}

// The names of the tabs and groups are passed in, so the rule can run without a form. The three
// tabs it spares are known to it by name.
TEST(EstadoTelaNota, AnalysisLockLeavesItemsConferenceAndOrderDivergences)
{
    const QStringList abas{"TabSheetItens", "TabSheetImpostos", "TabSheetCusto", "TabSheetConferencia",
                           "tbsDivergenciaNota", "tbsDivergenciaCompra", "tbsTransporte"};
    const QStringList grupos{"GroupBox1", "GroupBox2", "groupOrdemCompraAnimais"};
    // Runs the same lists in both directions: what the lock disables, its lifting has to enable
    // again, and the spared tabs stay unnamed either way.
    for (bool status : {false, true}) {
        SCOPED_TRACE(status);
        const AcoesTela acoes = habilitaTelaAnalise(status, "O", abas, grupos);
        for (const char* aberta : {"TabSheetItens", "TabSheetConferencia", "tbsDivergenciaCompra"})
            EXPECT_FALSE(estadoDe(acoes, aberta).habilitado.has_value()) << aberta;
        for (const char* nome : {"TabSheetImpostos", "TabSheetCusto", "tbsDivergenciaNota", "tbsTransporte", "GroupBox1",
                                 "GroupBox2", "groupOrdemCompraAnimais", "pnTopoEsquerdo", "B_Grava", "b_conferir_nota"})
            EXPECT_EQ(estadoDe(acoes, nome).habilitado, status) << nome;
        // Enabled in both directions, so it can be reached even while the rest of the screen is
        // locked.
        EXPECT_EQ(estadoDe(acoes, "b_EnviarAnalise").habilitado, true);
    }
    // lifting the lock leaves the close and protocol buttons as the situation has them
    struct Caso {
        const char* situacao;
        bool fecha, protocolo;
    };
    // With the lock lifted, F has both buttons, A and V only the close, C and R neither. Enabling
    // everything alike would offer the close on a cancelled invoice.
    const Caso casos[] = {{"A", true, false}, {"F", true, true}, {"C", false, false}, {"R", false, false}, {"V", true, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        const AcoesTela acoes = habilitaTelaAnalise(true, c.situacao, abas, grupos);
        EXPECT_EQ(estadoDe(acoes, "b_conferir_nota").habilitado, c.fecha);
        EXPECT_EQ(estadoDe(acoes, "btnProtocolo").habilitado, c.protocolo);
        // Saving and the taxes tab come back whatever the situation; only the two buttons above
        // look at it.
        EXPECT_EQ(estadoDe(acoes, "B_Grava").habilitado, true);
        EXPECT_EQ(estadoDe(acoes, "TabSheetImpostos").habilitado, true);
    }
}

// These locks are meant to be laid over a screen that has just been enabled, so the rule must name
// the controls to lock and leave out the rest.
TEST(EstadoTelaNota, AnEnabledScreenKeepsTheInvoicesOwnLocks)
{
    struct Caso {
        const char* nome;
        const char* origem;
        bool notaNova;
        bool categoriaTravada;
        bool origemTravada;
    };
    // The two locks are independent: a saved invoice locks its category and origin R locks items
    // and due dates. The third row has both, the first neither.
    const Caso casos[] = {
        {"new, typed here", "M", true, false, false},
        {"saved, typed here", "M", false, true, false},
        {"saved, made by a receipt", "R", false, true, true},
        {"new, made by a receipt", "R", true, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const AcoesTela acoes = travasDaNotaTela(QString::fromLatin1(c.origem), c.notaNova);
        // Locked in each of the cases, whatever the origin and whether or not the invoice is new.
        EXPECT_EQ(estadoDe(acoes, "b_reabrir").habilitado, std::optional<bool>(false));
        // Tests for presence and not for true: a control that is free must be missing from the
        // list, since naming it as enabled could undo a lock set elsewhere.
        for (const char* nome : {"DBEdit28", "b_categoria"})
            EXPECT_EQ(estadoDe(acoes, nome).habilitado.has_value(), c.categoriaTravada) << nome;
        for (const char* nome : {"b_add_vencimento", "Exclui2", "GroupBox1", "b_add_item", "b_exclui_item"})
            EXPECT_EQ(estadoDe(acoes, nome).habilitado.has_value(), c.origemTravada) << nome;
        for (const AcaoTela& a : acoes)
            EXPECT_FALSE(a.valor) << a.controle.toStdString();  // it only locks
    }
}

// The lower pages show when either the first or the third condition holds. The cost group compares
// two dates, the first of which must not be later than the second.
TEST(EstadoTelaNota, LowerPageControlAndCostGroup)
{
    EXPECT_FALSE(exibePageControlInferior(false, false, false));
    EXPECT_TRUE(exibePageControlInferior(false, false, true));
    EXPECT_TRUE(exibePageControlInferior(true, false, false));
    // With the entry on 10 March, a first date of 9 or 10 March shows the group and 11 March hides
    // it; the day itself counts.
    const QDate entrada(2026, 3, 10);
    EXPECT_TRUE(grupoCustoVisivelNotaExistente(entrada, entrada));
    EXPECT_TRUE(grupoCustoVisivelNotaExistente(entrada.addDays(-1), entrada));
    EXPECT_FALSE(grupoCustoVisivelNotaExistente(entrada.addDays(1), entrada));
    // A null QDate sorts before every valid one, so a plain "not later than" would show the group
    // here. The rule has to ask whether there is a date at all.
    EXPECT_FALSE(grupoCustoVisivelNotaExistente(QDate(), entrada));
    EXPECT_FALSE(grupoCustoVisivelNotaExistente(entrada, QDate()));
}

// The expected pairs say first whether the block is generated and then whether the invoice is
// saved before it. An empty pair means that the page change does neither.
TEST(TrocaAbaNota, GenerationBlocksBySituationAndPage)
{
    struct Caso {
        AbaNota aba;
        bool semItens;
        int gerar;
        const char* situacao;
        GeracaoComGravacao itens;
    };
    // Items are generated only on their own page, when there are none yet and the setting is 1.
    // Each of the rows with an empty pair breaks one of these three conditions.
    const Caso casos[] = {
        {AbaNota::Itens, true, 1, "A", {true, true}},
        {AbaNota::Itens, true, 1, "D", {true, true}},
        {AbaNota::Itens, true, 1, "F", {true, false}},   // closed: generated without saving
        {AbaNota::Itens, false, 1, "A", {}},
        {AbaNota::Itens, true, 0, "A", {}},
        {AbaNota::Impostos, true, 1, "A", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << int(c.aba) << c.semItens << c.gerar << c.situacao);
        EXPECT_EQ(geracaoItensNaAba(c.aba, c.semItens, c.gerar, QString::fromLatin1(c.situacao)), c.itens);
    }

    struct CasoCusto {
        AbaNota aba;
        bool grupoCusto;
        const char* situacao;
        GeracaoComGravacao custo;
    };
    // Here the two halves vary separately: the cost group decides the generation and the situation
    // decides the saving. F without the group therefore leaves nothing to do, while A without it
    // still saves.
    const CasoCusto custos[] = {
        {AbaNota::Financeiro, true, "A", {true, true}},
        {AbaNota::Financeiro, false, "A", {false, true}},   // saved even without the cost group
        {AbaNota::Financeiro, true, "F", {true, false}},
        {AbaNota::Financeiro, false, "F", {}},
        {AbaNota::Itens, true, "A", {}},
    };
    for (const CasoCusto& c : custos) {
        SCOPED_TRACE(testing::Message() << int(c.aba) << c.grupoCusto << c.situacao);
        EXPECT_EQ(geracaoCustoFreteNaAba(c.aba, c.grupoCusto, QString::fromLatin1(c.situacao)), c.custo);
    }

    // Needs the taxes page and the flag together; each of the next two lines takes one of them
    // away.
    EXPECT_TRUE(atualizaTributacaoNaAba(AbaNota::Impostos, true));
    EXPECT_FALSE(atualizaTributacaoNaAba(AbaNota::Impostos, false));
    EXPECT_FALSE(atualizaTributacaoNaAba(AbaNota::Itens, true));
    EXPECT_EQ(abaNotaPorNome("TabSheetCusto"), AbaNota::Financeiro);
    EXPECT_EQ(abaNotaPorNome("tabAnexos"), AbaNota::Anexos);
    // A page the rules have no case for gives an empty optional, not some default page.
    EXPECT_FALSE(abaNotaPorNome("tbsTransporte").has_value());
}

TEST(TrocaAbaNota, ButtonsAndColumnsThatFollowTheRowsRead)
{
    // Both the conference page and a setting of 1 are needed.
    EXPECT_TRUE(layoutOcorrenciaRecepcao(AbaNota::Conferencia, 1));
    EXPECT_FALSE(layoutOcorrenciaRecepcao(AbaNota::Itens, 1));
    EXPECT_FALSE(layoutOcorrenciaRecepcao(AbaNota::Conferencia, 0));
    // The same setting chooses which divergence page is used, given by its object name: 1 for the
    // purchase, 0 for the invoice.
    EXPECT_EQ(paginaRecepcaoFisica(1), "tbsDivergenciaCompra");
    EXPECT_EQ(paginaRecepcaoFisica(0), "tbsDivergenciaNota");

    // Without a tax row the list is empty, so the delete buttons keep the state they had. With a
    // row its origin decides: A was generated and cannot be deleted, M was typed and can.
    EXPECT_TRUE(botoesExclusaoTributacao(std::nullopt).empty());
    EXPECT_EQ(estadoDe(botoesExclusaoTributacao(QStringLiteral("A")), "MenuItem11").habilitado, false);
    EXPECT_EQ(estadoDe(botoesExclusaoTributacao(QStringLiteral("M")), "b_exclui_tributacao").habilitado, true);

    struct CasoAnexo {
        AbaNota aba;
        const char* situacao;
        const char* tipo;
        const char* esperado;
    };
    // Type N opens the two buttons, while T or an empty type closes them. For F and O, and on any
    // page but the attachments, they are not touched, so "-" is expected there and not "nao".
    const CasoAnexo anexos[] = {
        {AbaNota::Anexos, "A", "N", "sim"}, {AbaNota::Anexos, "V", "T", "nao"}, {AbaNota::Anexos, "A", "", "nao"},
        {AbaNota::Anexos, "F", "N", "-"},   {AbaNota::Anexos, "O", "N", "-"},   {AbaNota::Itens, "A", "N", "-"},
    };
    for (const CasoAnexo& c : anexos) {
        SCOPED_TRACE(testing::Message() << int(c.aba) << c.situacao << c.tipo);
        const AcoesTela acoes = botoesAnexosNaAba(c.aba, QString::fromLatin1(c.situacao), QString::fromLatin1(c.tipo));
        EXPECT_EQ(textoOpcional(estadoDe(acoes, "B_ModificaAnexos").habilitado), c.esperado);
        EXPECT_EQ(textoOpcional(estadoDe(acoes, "B_ExcluiAnexos").habilitado), c.esperado);
    }

    // False gives an empty list, not an action that enables: the rule can lock the type but does
    // not unlock it.
    EXPECT_TRUE(bloqueioTipoDocumentosRelacionados(false).empty());
    EXPECT_EQ(estadoDe(bloqueioTipoDocumentosRelacionados(true), "checkRateioManual").habilitado, false);
    struct CasoColunas {
        const char* tipo;
        int ehFrete, fechamento;
        ColunasDocumentosRelacionados colunas;
    };
    // The first column needs NS with both numbers at 1; setting either to 0 drops it and leaves
    // the third. CT shows the second alone, and NE the third alone even with both numbers at 1.
    const CasoColunas colunas[] = {
        {"NS", 1, 1, {true, false, true}},
        {"NS", 0, 1, {false, false, true}},
        {"NS", 1, 0, {false, false, true}},
        {"CT", 1, 1, {false, true, false}},
        {"NE", 1, 1, {false, false, true}},
    };
    for (const CasoColunas& c : colunas) {
        SCOPED_TRACE(c.tipo);
        EXPECT_EQ(colunasDocumentosRelacionados({true, QString::fromLatin1(c.tipo), c.ehFrete, c.fechamento}), c.colunas);
    }
}

TEST(AplicaAcoesTela, ActionsReachWidgetsAndMenuEntriesByName)
{
    // The form owns the widgets and the menu action made below through their Qt parents, so they
    // go with it at the end of the test and the raw pointers need no delete.
    QWidget form;
    form.setObjectName("form");
    auto* painel = new QWidget(&form);
    painel->setObjectName("Panel1");
    // Placed inside the panel and not directly on the form, so it can only be reached through an
    // action on the panel's controls.
    auto* edit = new QLineEdit(painel);
    edit->setObjectName("DBEdit4");
    auto* botao = new QToolButton(&form);
    botao->setObjectName("b_conferir_nota");
    auto* menu = new QAction(&form);
    menu->setObjectName("FecharNota1");

    QStringList cliques;
    // One call mixes the kinds of action on a panel, a button and a menu entry, and adds a name
    // that does not exist. The result lists the names that were not found.
    const QStringList ausentes = aplicaAcoesTela(&form,
                                                 {{AcaoTela::Tipo::HabilitaControles, "Panel1", false, {}},
                                                  {AcaoTela::Tipo::Legenda, "b_conferir_nota", false, "&Reabrir Nota"},
                                                  {AcaoTela::Tipo::Legenda, "FecharNota1", false, "Reabrir Nota"},
                                                  {AcaoTela::Tipo::Habilita, "FecharNota1", false, {}},
                                                  {AcaoTela::Tipo::AcaoClique, "b_conferir_nota", false, {}},
                                                  {AcaoTela::Tipo::Habilita, "semControle", true, {}},
                                                  {AcaoTela::Tipo::Visivel, "semControle", true, {}}},
                                                 [&](const QString& nome, bool ligado) {
                                                     cliques << nome + (ligado ? "+" : "-");
                                                 });
    // Closing a panel's controls makes the edit read-only; the edit itself is not named in the
    // list.
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(botao->text(), "&Reabrir Nota");
    EXPECT_EQ(menu->text(), "Reabrir Nota");
    EXPECT_FALSE(menu->isEnabled());
    // Only the click action goes through the callback. The captions and enabled states are set on
    // the widgets directly.
    EXPECT_EQ(cliques, QStringList{"b_conferir_nota-"});
    // Two actions name the missing control and it is reported once.
    EXPECT_EQ(ausentes, QStringList{"semControle"});

    // without a handler of its own a button loses its click action, whoever connected it
    int acionado = 0;
    // Connected by the test itself, so the applier knows nothing of this connection and still has
    // to keep it from firing.
    QObject::connect(botao, &QToolButton::clicked, &form, [&] { ++acionado; });
    aplicaAcoesTela(&form, {{AcaoTela::Tipo::AcaoClique, "b_conferir_nota", false, {}}});
    botao->click();
    EXPECT_EQ(acionado, 0);
    // Switching the click on again brings the same connection back without a new connect. A count
    // of exactly 1 also shows that it was not doubled.
    aplicaAcoesTela(&form, {{AcaoTela::Tipo::AcaoClique, "b_conferir_nota", true, {}}});
    botao->click();
    EXPECT_EQ(acionado, 1);
}

// Saving comes first because generating on an invoice that was not saved must not happen: when the
// save throws, in either way, the block is not run.
TEST(TrocaAbaNota, SaveFirstThenTheBlockAndFailuresGoToTheErrorDialog)
{
    // Erro throws an Error, whose message must reach the error handler. Silenciosa throws Abort,
    // which stops the work just the same but shows nothing.
    enum class Falha { Nenhuma, Erro, Silenciosa };
    struct Caso {
        const char* nome;
        GeracaoComGravacao geracao;
        Falha gravacao, bloco;
        const char* passos;
        const char* erros;
        bool concluiu;
    };
    // The result is true only when the block ran to its end. Saving alone gives false, as does
    // having nothing to do, so the caller can tell whether anything was generated.
    const Caso casos[] = {
        {"save then generate", {true, true}, Falha::Nenhuma, Falha::Nenhuma, "grava,bloco", "", true},
        {"closed: generate only", {true, false}, Falha::Nenhuma, Falha::Nenhuma, "bloco", "", true},
        {"save only", {false, true}, Falha::Nenhuma, Falha::Nenhuma, "grava", "", false},
        {"nothing", {}, Falha::Nenhuma, Falha::Nenhuma, "", "", false},
        {"refused save generates nothing", {true, true}, Falha::Silenciosa, Falha::Nenhuma, "grava", "", false},
        {"failed save shown, nothing generated", {true, true}, Falha::Erro, Falha::Nenhuma, "grava", "grava falhou", false},
        {"failed block shown", {true, true}, Falha::Nenhuma, Falha::Erro, "grava,bloco", "bloco falhou", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QStringList passos, erros;
        // Collects the messages in place of the error dialog. It is made anew for each case and
        // goes at the end of it, so no case sees the errors of another.
        ScopedApplicationErrorHandler dialogo([&](const std::exception& e) { erros << exceptionMessage(e); });
        auto passo = [&](const char* nome, Falha falha) {
            // The returned lambda outlives this call, so it copies `nome` and `falha`; only the
            // list, which belongs to the loop's body, is held by reference.
            return [&passos, nome, falha] {
                // Noted before the throw, so a step that fails still counts as tried.
                // "grava,bloco" with "bloco falhou" therefore means that both were started.
                passos << QString::fromLatin1(nome);
                if (falha == Falha::Erro)
                    throw Error(QStringLiteral("%1 falhou").arg(QString::fromLatin1(nome)));
                if (falha == Falha::Silenciosa)
                    throw Abort();
            };
        };
        EXPECT_EQ(executaGeracaoNaAba(c.geracao, passo("grava", c.gravacao), passo("bloco", c.bloco)), c.concluiu);
        EXPECT_EQ(passos.join(','), QString::fromLatin1(c.passos));
        EXPECT_EQ(erros.join(','), QString::fromLatin1(c.erros));
    }
}

// The rules know the controls only by name, so a control renamed on the editor would go unnoticed
// by the compiler. Here the rules' lists are applied to a real editor, and a name that is not
// found fails the test.
TEST(AplicaAcoesTela, EveryControlTheRulesNameIsOnTheEditor)
{
    TF_Nota_Entrada_Detalhe_Novo editor;
    QStringList abas, grupos;
    // The page and group names are taken from the editor itself, so the analysis lock is tried on
    // what the form really has and not on a list typed here.
    for (QTabWidget* t : editor.findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            abas << t->widget(i)->objectName();
    for (QGroupBox* g : editor.findChildren<QGroupBox*>())
        grupos << g->objectName();
    AcoesTela todas;
    // Puts the lists one after the other. Their actions contradict each other, which does no harm,
    // since only the names are checked.
    auto junta = [&](const AcoesTela& a) { todas.insert(todas.end(), a.begin(), a.end()); };
    // Open and locked, typed and imported: the four combinations take different branches, and each
    // may name controls the others do not. The flags set below add the credit, tax and financial
    // branches.
    for (bool status : {true, false})
        for (int importada : {0, 1}) {
            EntradaAtivaDesativaTela e;
            e.status = status;
            e.situacao = status ? "A" : "F";
            e.creditoIcmsAtivoPermanente = 1;
            e.importada = importada;
            e.origemOutraTributacao = QStringLiteral("M");
            e.regraFinanceiraVisivel = true;
            junta(ativaDesativaTela(e).acoes);
        }
    // Called once open and once with an item, because the two lists are not alike: the open one
    // also makes the edits writable.
    junta(habilitaDesabilitaCampos(false, false, true));
    junta(habilitaDesabilitaCampos(true, false, true));
    junta(habilitaTelaAnalise(false, "O", abas, grupos));
    junta(botoesSituacaoNota("V"));
    junta(dataEntradaNotaNova(true));
    junta(botoesExclusaoTributacao(QStringLiteral("M")));
    junta(bloqueioTipoDocumentosRelacionados(true));
    junta(botoesAnexosNaAba(AbaNota::Anexos, "A", "N"));
    // An empty list means that each name was found on the editor. On failure the comparison prints
    // the names that were not.
    EXPECT_EQ(editor.aplicaAcoesNaTela(todas), QStringList());
}
