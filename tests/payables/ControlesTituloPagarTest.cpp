// Which controls of the title detail form stay editable at a show: one table of situations, each
// with the groups it leaves editable; the origin buttons by position for both item lists.
#include "payables/ControlesTituloPagar.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using payables::EntradaControlesTitulo;
using Estado = EntradaControlesTitulo::Estado;

// The groups by a short name and the control that stands for each.
const std::vector<std::pair<const char*, const char*>>& grupos()
{
    // Built on the first call and then shared by reference, so the range loop in editaveis can
    // walk it without copying. One control answers for its whole group: a rule that treated two
    // controls of a group differently would go unnoticed here. The order of the pairs is also the
    // order of the names in every expected text.
    static const std::vector<std::pair<const char*, const char*>> g = {
        {"emp", "DBEdit20"},     {"loc", "DBEdit13"},   {"esp", "DBEdit15"},         {"num", "DBEdit1"},
        {"forn", "DBEdit2"},     {"emis", "DBDateEdit1"}, {"vori", "DBDateEdit2"},   {"venc", "DBDateEdit3"},
        {"moeda", "DBEdit4"},    {"valor", "DBEdit7"},  {"desc", "AdrockDBCalcEdit4"}, {"enc", "DBEdit8"},
        {"banco", "DBEdit10"},   {"obs", "edmObservacao"}, {"pagfor", "edmObservacaoPagEletronico"},
        {"custo", "b_adiciona"}, {"origem", "RG_Origem"}, {"parcela", "b_parcela"}};
    return g;
}

// Asks controleEditavel about each representative control and joins the short names of the
// editable ones with a space. The comparison is on plain text, so an expected list has to follow
// the order of grupos(), and a form with nothing editable gives an empty string, as the closed
// invoice case expects.
QString editaveis(const payables::AcoesTela& acoes)
{
    QStringList r;
    for (const auto& [nome, controle] : grupos())
        if (payables::controleEditavel(acoes, QLatin1String(controle)))
            r << QLatin1String(nome);
    return r.join(u' ');
}

// The common starting point is a title being edited, of origin D, with ativaOuDesativa on. A case
// then changes just the fields that make its situation, so a new default here shifts the expected
// result of nearly all of them.
EntradaControlesTitulo base()
{
    EntradaControlesTitulo e;
    e.estado = Estado::Edicao;
    e.origem = QStringLiteral("D");
    e.ativaOuDesativa = true;
    return e;
}

struct Situacao {
    const char* nome;
    // Receives the fresh input by reference and changes it in place; whatever it leaves alone
    // keeps the value from base().
    std::function<void(EntradaControlesTitulo&)> ajusta;
    const char* editaveis;
    // Left out of most rows, where the default sends the case through the whole of
    // controlesTitulo. When true, the row checks an intermediate result that the later rules have
    // not touched yet.
    bool soRegrasDeAprovacao = false;   // rules 1-3 alone, from the designed state
};

// All the groups but emis. In the table below the issue date shows up solely in the row that sets
// dataEmissaoEditavel, which base() does not do.
const char* const kTodos = "emp loc esp num forn vori venc moeda valor desc enc banco obs pagfor custo origem parcela";

// Many rows are meant to be read against a neighbour that differs in one field. Situation A with
// approval on shortens the list, while the same A with approval off gives kTodos again;
// replication locks emp on an edited title but not on a new one; losing ALTERAR_DISTRIBUICAO takes
// away custo and nothing else.
TEST(ControlesTituloPagar, EditableGroupsBySituation)
{
    const std::vector<Situacao> casos = {
        {"new title, data replication on: the company stays editable",
         [](auto& e) { e.estado = Estado::Insercao; e.replicacaoDados = 1; e.dataEmissaoEditavel = true; },
         "emp loc esp num forn emis vori venc moeda valor desc enc banco obs pagfor custo origem parcela"},
        {"edited title, data replication on: the company is locked", [](auto& e) { e.replicacaoDados = 1; },
         "loc esp num forn vori venc moeda valor desc enc banco obs pagfor custo origem parcela"},
        {"pending, approval on", [](auto& e) { e.aprovacaoPagamento = 1; e.situacaoAprovacao = QStringLiteral("P"); }, kTodos},
        {"approved, approval on, with ALTERAR_DISTRIBUICAO (rules 1-3)",
         [](auto& e) { e.aprovacaoPagamento = 1; e.situacaoAprovacao = QStringLiteral("A"); e.alterarDistribuicao = 1; },
         "emp num enc banco obs pagfor custo parcela", true},
        {"approved, approval on, without ALTERAR_DISTRIBUICAO (rules 1-3)",
         [](auto& e) { e.aprovacaoPagamento = 1; e.situacaoAprovacao = QStringLiteral("A"); e.alterarDistribuicao = 0; },
         "emp num enc banco obs pagfor parcela", true},
        {"endorsed, approval on, from the invoice editor: the editable set opens local, currency, charges, bank, costs",
         [](auto& e) { e.aprovacaoPagamento = 1; e.situacaoAprovacao = QStringLiteral("V"); e.contextoNota = true; },
         "emp loc num moeda enc banco obs pagfor custo origem parcela"},
        {"approved, approval off: the situation plays no part",
         [](auto& e) { e.aprovacaoPagamento = 0; e.situacaoAprovacao = QStringLiteral("A"); }, kTodos},
        {"approved forecast, approval on", [](auto& e) { e.aprovacaoPagamento = 1; e.situacaoAprovacao = QStringLiteral("A"); e.origem = QStringLiteral("P"); }, kTodos},
        {"forecast in contract mode", [](auto& e) { e.origem = QStringLiteral("P"); e.cadastroContrato = true; e.situacaoAprovacao = QStringLiteral("V"); }, kTodos},
        {"payroll: only the electronic-payment observation among the fields", [](auto& e) { e.origem = QStringLiteral("L"); },
         "pagfor custo parcela"},
        {"advance: no instalments, no supplier, no origin", [](auto& e) { e.origem = QStringLiteral("A"); },
         "emp loc esp num vori venc moeda valor desc enc banco obs pagfor custo"},
        {"closed invoice", [](auto& e) { e.contextoNota = true; e.notaEntradaFechada = true; e.origem = QStringLiteral("M"); }, ""},
        {"tax-generated title of an open invoice: the memos again",
         [](auto& e) { e.contextoNota = true; e.tributacaoEntrada = true; e.origem = QStringLiteral("M"); }, "obs pagfor"},
        {"working capital: the due date alone", [](auto& e) { e.capitalGiro = true; }, "venc parcela"},
        {"changed from the visible list", [](auto& e) { e.listaVisivel = true; }, "loc enc banco obs pagfor custo parcela"},
        {"with payments: the currency locked", [](auto& e) { e.historicoComBaixas = true; },
         "emp loc esp num forn vori venc valor desc enc banco obs pagfor custo origem parcela"},
        {"locked, ALTERA_TITULO_PAGAR not 0",
         [](auto& e) { e.estado = Estado::Consulta; e.ativaOuDesativa = false; e.alteraTituloPagar = 1; },
         "emp esp num forn vori venc valor desc obs parcela"},
        {"locked, ALTERA_TITULO_PAGAR 0", [](auto& e) { e.estado = Estado::Consulta; e.ativaOuDesativa = false; e.alteraTituloPagar = 0; },
         "emp parcela"},
        {"locked with ALTERAR_DISTRIBUICAO set before", [](auto& e) {
             // Two fields differ by one letter: alterarDistribuicao is the right read for the user
             // and may be absent, alteraDistribuicao is the flag carried over from an earlier
             // pass. Here the carried flag alone adds custo to the "emp parcela" that the row
             // above expects.
             e.estado = Estado::Consulta; e.ativaOuDesativa = false; e.alteraTituloPagar = 0; e.alteraDistribuicao = true; },
         "emp custo parcela"},
        {"invoice title: company and supplier locked", [](auto& e) { e.origem = QStringLiteral("M"); },
         "loc esp num vori venc moeda valor desc enc banco obs pagfor custo origem parcela"},
    };
    // The input is rebuilt for each row, so no setting leaks from one case into the next and rows
    // can be added or moved freely.
    for (const Situacao& c : casos) {
        EntradaControlesTitulo e = base();
        c.ajusta(e);
        // Both functions take the same input and return their actions in acoes, so one reader
        // serves the partial and the full result.
        const payables::AcoesTela acoes =
            c.soRegrasDeAprovacao ? payables::regrasInsercaoAprovacao(e).acoes : payables::controlesTitulo(e).acoes;
        EXPECT_EQ(editaveis(acoes).toStdString(), std::string(c.editaveis)) << c.nome;
    }
}

// Covers the three states of the optional right. A value of 1 turns the flag on, a value of 0
// turns it off even though it came in as true, and an absent value passes the incoming flag
// through. Treating absent as 0 would lose the right for the locked set.
TEST(ControlesTituloPagar, TheCostRightIsKeptForTheLockedSet)
{
    EntradaControlesTitulo e = base();
    e.aprovacaoPagamento = 1;
    e.situacaoAprovacao = QStringLiteral("A");
    e.alterarDistribuicao = 1;
    EXPECT_TRUE(payables::regrasInsercaoAprovacao(e).alteraDistribuicao);
    e.alterarDistribuicao = 0;
    // Set to true on purpose: with the default the next expectation could pass without the rule
    // having overwritten anything.
    e.alteraDistribuicao = true;
    EXPECT_FALSE(payables::regrasInsercaoAprovacao(e).alteraDistribuicao);
    e.alterarDistribuicao.reset();   // no employee row: the flag as it was
    EXPECT_TRUE(payables::regrasInsercaoAprovacao(e).alteraDistribuicao);
}

// Writes one character per button position, x for editable and - for locked, from 0 to n - 1. The
// result has exactly n characters, so an expected text of the wrong length fails as well.
// botaoOrigem gets just the index; which origin stands at that position depends on the list in
// use.
QString botoesEditaveis(const payables::AcoesTela& acoes, int n)
{
    QString r;
    for (int i = 0; i < n; ++i)
        r += payables::controleEditavel(acoes, payables::botaoOrigem(i)) ? QLatin1Char('x') : QLatin1Char('-');
    return r;
}

// The academic list has one more button, at index 5, which pushes O and L one place to the right.
// For the edited title, "xx-xx--" reads as M, T, D and P open with A, O and L locked; "xx-xxx--"
// is the same answer with the extra button open.
TEST(ControlesTituloPagar, OriginButtonsByPosition)
{
    struct Caso {
        const char* nome;
        std::function<void(EntradaControlesTitulo&)> ajusta;
        const char* sete;   // the seven buttons
        const char* oito;   // the academic eight
    };
    const std::vector<Caso> casos = {
        // M T A D P (C) O L: Conversão only for a conversion, payroll not while editing, advance without the switch
        {"edited title", [](auto&) {}, "xx-xx--", "xx-xxx--"},
        {"shown title", [](auto& e) { e.estado = Estado::Consulta; }, "xx-xx-x", "xx-xxx-x"},
        {"advance switch on", [](auto& e) { e.adiantamentoFornecedor = true; }, "xxxxx--", "xxxxxx--"},
        {"a conversion: the whole group", [](auto& e) { e.origem = QStringLiteral("O"); }, "-------", "--------"},
        {"hand-typed from the list: only Outras Despesas", [](auto& e) { e.listaVisivel = true; e.estado = Estado::Consulta; },
         "---x---", "---x---x"},
        {"endorsed forecast", [](auto& e) { e.origem = QStringLiteral("P"); e.situacaoAprovacao = QStringLiteral("V"); },
         "---x---", "---x----"},
        {"endorsed forecast in contract mode",
         [](auto& e) { e.origem = QStringLiteral("P"); e.situacaoAprovacao = QStringLiteral("N"); e.cadastroContrato = true; },
         "xx-x---", "xx-x----"},
    };
    for (const Caso& c : casos)
        for (const bool academico : {false, true}) {
            // A new input for each of the two lists, because the adjustment is applied twice, once
            // per layout.
            EntradaControlesTitulo e = base();
            c.ajusta(e);
            // Set after the adjustment so that the loop, not the case, decides the layout; the
            // button count and the expected text below are picked by the same flag and must stay
            // in step with it.
            e.academico = academico;
            EXPECT_EQ(botoesEditaveis(payables::controlesTitulo(e).acoes, academico ? 8 : 7).toStdString(),
                      std::string(academico ? c.oito : c.sete))
                << c.nome << (academico ? " (academic)" : "");
        }
}

// The contract flag matters for the new-title commands: origin P hides them with it and shows them
// without it. The invoice tab follows the origin instead, hidden for P either way and shown for T
// and M. The button B_Novo and the menu entry Novo1 must always agree.
TEST(ControlesTituloPagar, NovoAndTabsByOrigin)
{
    for (const auto& [origem, contrato, novo, abaNota] :
         std::vector<std::tuple<const char*, bool, bool, bool>>{{"T", false, false, true}, {"P", true, false, false},
                                                                {"P", false, true, false}, {"M", false, true, true}}) {
        EntradaControlesTitulo e = base();
        e.estado = Estado::Insercao;
        e.origem = QLatin1String(origem);
        e.cadastroContrato = contrato;
        const auto acoes = payables::controlesTitulo(e).acoes;
        EXPECT_EQ(payables::controleVisivel(acoes, QStringLiteral("B_Novo")), novo) << origem << contrato;
        EXPECT_EQ(payables::controleVisivel(acoes, QStringLiteral("Novo1")), novo) << origem << contrato;
        EXPECT_EQ(payables::controleVisivel(acoes, QStringLiteral("TabSheetNotaEntrada")), abaNota) << origem;
    }
}

// With metodoC on, the local (DBEdit13) depends on the days until the original due date. Two days
// are enough, one day is not, and below that limit any one of the other three values opens it: a
// stored recno, a title from the list or a stored situation N.
TEST(ControlesTituloPagar, BillingMethodCOpensTheLocalByDays)
{
    struct Caso {
        Estado estado;
        int dias;
        const char* recno;
        int titulo;
        const char* situacao;
        bool local;
    };
    // The second row is the sole refusal and serves as the reference. The rows after it each fill
    // in a single alternative, so a condition that wrongly demanded two of them together would
    // fail here.
    for (const Caso& c : std::vector<Caso>{{Estado::Edicao, 2, "", 0, "", true},
                                           {Estado::Edicao, 1, "", 0, "", false},
                                           {Estado::Edicao, 1, "77", 0, "", true},
                                           {Estado::Edicao, 0, "", 1, "", true},
                                           {Estado::Edicao, 0, "", 0, "N", true}}) {
        EntradaControlesTitulo e = base();
        e.metodoC = true;
        e.estado = c.estado;
        e.diasAteVencimentoOriginal = c.dias;
        e.recnoDataflexGravado = QLatin1String(c.recno);
        e.tituloLista = c.titulo;
        e.situacaoAprovacaoGravada = QLatin1String(c.situacao);
        EXPECT_EQ(payables::controleEditavel(payables::controlesTitulo(e).acoes, QStringLiteral("DBEdit13")), c.local)
            << c.dias << c.recno << c.titulo << c.situacao;
    }
}

// Starts from a heavily locked form, a payroll title with a closed invoice, so that the reopening
// has something to undo. The expected list includes emis, which an ordinary edit leaves out, and
// leaves out custo and parcela, which this set of actions does not open.
TEST(ControlesTituloPagar, TheCloseOpensEverythingAgain)
{
    EntradaControlesTitulo e = base();
    e.origem = QStringLiteral("L");
    e.notaEntradaFechada = true;
    payables::AcoesTela acoes = payables::controlesTitulo(e).acoes;
    const payables::AcoesTela volta = payables::reabilitaControlesTitulo(false);
    // The order matters: the reopening actions go behind the locking ones and the last action on a
    // control has to win. Put in front, they would be overridden by the locks.
    acoes.insert(acoes.end(), volta.begin(), volta.end());
    EXPECT_EQ(editaveis(acoes).toStdString(), "emp loc esp num forn emis vori venc moeda valor desc enc banco obs pagfor origem");
}

} // namespace
} // namespace kavro::test
