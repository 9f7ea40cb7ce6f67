// The company dispatch on both backends: each dispatcher hands companies 3, 4 and 5 to the other
// plant's layout with its arguments unchanged and returns as that layout returns; a missing
// invoice reads as company 0; a failing read stops the dispatchers that guard it.
#include "ImpressaoTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "printing/LayoutsLimiteItens.h"
#include "printing/LayoutsPaginasContinuadas.h"
#include "printing/QuadroNotaEntrada.h"

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::printing;
using kavro::test::celulas;
using kavro::test::ImpressaoDbTest;
using kavro::test::NotaTeste;

namespace {

using Layout = void (*)(QObject*, dotmatrix::DotMatrixPrinter&, double);

// What espiao saw in its latest call, plus the number of calls since the last reset.
struct Chamada {
    QObject* owner = nullptr;
    dotmatrix::DotMatrixPrinter* impressora = nullptr;
    double chave = 0;
    int vezes = 0;
};
// Global because a Layout is a plain function pointer and a spy behind it can't carry state of its
// own. A test that counts calls must reset it first.
Chamada ultimaChamada;

// Stands in for a target layout: it prints nothing and records its arguments.
void espiao(QObject* AOwner, dotmatrix::DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    // The right side is built before the assignment, so vezes still holds the old count there: 0
    // after a reset becomes 1.
    ultimaChamada = {AOwner, &RDprint, SequencialNotaEntrada, ultimaChamada.vezes + 1};
}

// One dispatcher under test, with the description of the layout it prints itself when the company
// isn't dispatched.
struct Despachante {
    const char* nome;
    Layout layout;
    const DescricaoLayout& (*descricao)();
    // True where a failing read of the company ends in the warning and Abort; false where the
    // database error reaches the caller.
    bool protegido;
};

// These four hand over companies 4 and 5. Only the first lets a read error through.
const Despachante kNorvesa[] = {
    {"norvesa", &imprime_nota_entrada_norvesa, &layoutNorvesa, false},
    {"norvesa_continuo", &imprime_nota_entrada_norvesa_continuo, &layoutNorvesaContinuo, true},
    {"norvesa_bortenha", &imprime_nota_entrada_norvesa_bortenha, &layoutNorvesaBortenha, true},
    {"norvesa_serrovel", &imprime_nota_entrada_norvesa_serrovel, &layoutNorvesaSerrovel, true},
};
// These two hand over company 3 and are not part of the failing read test.
const Despachante kTebrano[] = {
    {"quelvaria", &imprime_nota_entrada_quelvaria, &layoutQuelvaria, false},
    {"pelvin", &ImprimeNotaEntradaPelvin, &layoutPelvin, false},
};

} // namespace

class DespachoEmpresa : public ImpressaoDbTest {};

// Runs ten cases, four dispatchers with two companies and two with one, each on an invoice of its
// own.
TEST_P(DespachoEmpresa, EachDispatcherPrintsTheTargetsLayoutAndReturnsAsItReturns)
{
    struct Alvo {
        int empresa;
        const char* layout;
        int colunas, linhas;
        int linhaNumero, colunaNumero;   // where the target prints the number
    };
    // The page sizes and the place of the number differ between the targets, so a job sent by the
    // wrong layout shows up in at least one of the checks.
    const Alvo famelo{4, "Famelo", 150, 96, 3, 120}, calmira{5, "Calmira", 150, 96, 2, 120}, tebrano{3, "Tebrano", 160, 86, 5, 116};
    struct Case {
        // A reference is enough, since the dispatcher tables live as long as the program.
        const Despachante& despachante;
        Alvo alvo;
    };
    std::vector<Case> cases;
    for (const Despachante& d : kNorvesa) {
        cases.push_back({d, famelo});
        cases.push_back({d, calmira});
    }
    for (const Despachante& d : kTebrano)
        cases.push_back({d, tebrano});
    // Raised before each use, so the invoices get keys 101 to 110. A fresh invoice per case keeps
    // the usoInterno mark of one print from satisfying the check of the next.
    double chave = 100;
    for (const Case& c : cases) {
        const std::string what = std::string(c.despachante.nome) + " company " + std::to_string(c.alvo.empresa);
        NotaTeste n;
        n.chave = ++chave;
        n.empresa = c.alvo.empresa;
        n.itens = 2;
        n.titulos = 1;
        insereNota(n);
        ui::ScopedScriptedDialogs dialogs;
        Impressora imp;
        EXPECT_NO_THROW(c.despachante.layout(nullptr, imp.printer, n.chave)) << what;
        EXPECT_TRUE(dialogs.shown().empty()) << what;
        // More than one job would mean that the dispatcher went on to print its own layout after
        // the target returned.
        ASSERT_EQ(imp.enviados.size(), 1u) << what << ": the target's job only";
        EXPECT_EQ(imp.enviados[0].settings.columns, c.alvo.colunas) << what;
        EXPECT_EQ(imp.enviados[0].settings.lines, c.alvo.linhas) << what;
        EXPECT_EQ(celulas(imp.linhas(), c.alvo.linhaNumero, c.alvo.colunaNumero, 6), "004711") << what << " in " << c.alvo.layout;
        // The mark is set by a finished print; the next test shows it still empty after a stop.
        EXPECT_EQ(usoInterno(n.chave), "I") << what;
    }
}

TEST_P(DespachoEmpresa, TheTargetsOwnStopPassesOnAndOtherCompaniesPrintTheDispatchersLayout)
{
    NotaTeste cheia;
    cheia.chave = 101;
    cheia.empresa = 4;
    // One invoice serves all four dispatchers, because a stopped print neither sends a job nor
    // marks it.
    cheia.itens = 21;
    insereNota(cheia);
    for (const Despachante& d : kNorvesa) {
        ui::ScopedScriptedDialogs dialogs;
        Impressora imp;
        // The target's Abort must come through the dispatcher. If it were swallowed, the
        // dispatcher could print its own layout for a company that isn't its own.
        EXPECT_THROW(d.layout(nullptr, imp.printer, cheia.chave), Abort) << d.nome;
        EXPECT_EQ(dialogs.texts(), QStringList{"A nota possui mais itens que o permitido!"}) << d.nome << ": Famelo's limit";
        EXPECT_TRUE(imp.enviados.empty()) << d.nome;
        EXPECT_EQ(usoInterno(cheia.chave), "") << d.nome;
    }

    NotaTeste propria;
    propria.chave = 102;
    // Company 1 is in none of the dispatch lists, so all six dispatchers fall back to their own
    // layout. They print the same invoice in turn, which also shows that an earlier print doesn't
    // block a later one.
    propria.empresa = 1;
    propria.itens = 2;
    insereNota(propria);
    for (const Despachante& d : kNorvesa) {
        Impressora imp;
        d.layout(nullptr, imp.printer, propria.chave);
        ASSERT_EQ(imp.enviados.size(), 1u) << d.nome;
        EXPECT_EQ(imp.enviados[0].settings.columns, d.descricao().colunas) << d.nome << ": its own layout";
        EXPECT_EQ(imp.enviados[0].settings.lines, d.descricao().linhas) << d.nome;
    }
    for (const Despachante& d : kTebrano) {
        Impressora imp;
        d.layout(nullptr, imp.printer, propria.chave);
        ASSERT_EQ(imp.enviados.size(), 1u) << d.nome;
        EXPECT_EQ(imp.enviados[0].settings.lines, d.descricao().linhas) << d.nome << ": its own layout";
    }
}

TEST_P(DespachoEmpresa, TheTargetGetsTheThreeArgumentsUnchanged)
{
    NotaTeste n;
    n.chave = 123.0;
    n.empresa = 7;
    n.itens = 1;
    insereNota(n);
    // A copy, so that replacing the dispatch list with company 7 and the spy leaves the shared
    // description as it was for other tests.
    DescricaoLayout l = layoutNorvesaContinuo();
    l.despacho = {{7, &espiao}};
    QObject owner;
    dotmatrix::DotMatrixPrinter printer;
    // Without this reset the count of 1 below would depend on which tests ran before.
    ultimaChamada = {};
    EXPECT_TRUE(despachaEmpresa(l, &owner, printer, n.chave));
    EXPECT_EQ(ultimaChamada.vezes, 1);
    // Owner and printer are compared by address: the target must get the very same objects, not
    // equal ones.
    EXPECT_EQ(ultimaChamada.owner, &owner);
    EXPECT_EQ(ultimaChamada.impressora, &printer);
    EXPECT_EQ(ultimaChamada.chave, 123.0);
    EXPECT_FALSE(printer.jobOpen()) << "the dispatcher opens no job of its own";
}

TEST_P(DespachoEmpresa, AKeyWithoutInvoiceReadsAsCompanyZeroWithoutAMessage)
{
    // No invoice is inserted in this test, so 9999 has no row. The result 0 matches no dispatched
    // company, which is why despachaEmpresa returns false below.
    EXPECT_EQ(leEmpresaNota(QStringLiteral("/*PRG #7955*/"), 9999), 0);
    for (const Despachante& d : kNorvesa) {
        ui::ScopedScriptedDialogs dialogs;
        dotmatrix::DotMatrixPrinter printer;
        EXPECT_FALSE(despachaEmpresa(d.descricao(), nullptr, printer, 9999)) << d.nome;
        EXPECT_TRUE(dialogs.shown().empty()) << d.nome;
        // its own layout then finds no header row: the frame's one warning
        Impressora imp;
        // The same dialogs object has watched both calls, so the single text proves that the
        // dispatch step added no warning of its own.
        EXPECT_THROW(d.layout(nullptr, imp.printer, 9999), Abort) << d.nome;
        EXPECT_EQ(dialogs.texts(), QStringList{"Nota Fiscal não encontrada para impressão."}) << d.nome;
    }
}

TEST_P(DespachoEmpresa, AFailingReadStopsTheGuardedDispatchersAfterTheWarning)
{
    NotaTeste n;
    // Company 4 would be dispatched if it could be read, so nothing here depends on the fallback
    // for unknown companies.
    n.empresa = 4;
    n.itens = 1;
    insereNota(n);
    // the views over the invoices go with it
    db().execNative(isPostgres() ? "DROP TABLE kavro_mat.nota_entrada CASCADE" : "DROP TABLE kavro_mat__nota_entrada");
    for (const Despachante& d : kNorvesa) {
        ui::ScopedScriptedDialogs dialogs;
        Impressora imp;
        // Both branches end without a job. The guarded dispatchers turn the database error into
        // one warning and Abort, while the unguarded one shows nothing and lets the error out.
        if (d.protegido) {
            EXPECT_THROW(d.layout(nullptr, imp.printer, n.chave), Abort) << d.nome;
            ASSERT_EQ(dialogs.shown().size(), 1u) << d.nome;
            EXPECT_EQ(dialogs.shown()[0].text, "Nota Fiscal não encontrada para impressão.");
            EXPECT_EQ(dialogs.shown()[0].caption, ".:: Advertência ::.");
            EXPECT_EQ(dialogs.shown()[0].kind, ui::MessageKind::Warning);
        } else {
            EXPECT_THROW(d.layout(nullptr, imp.printer, n.chave), Error) << d.nome << ": the error passes on";
            EXPECT_TRUE(dialogs.shown().empty()) << d.nome;
        }
        EXPECT_TRUE(imp.enviados.empty()) << d.nome;
        EXPECT_FALSE(imp.printer.jobOpen()) << d.nome;
    }
    // ZelmoCastrino warns the same and goes on, to the error of its header read
    ui::ScopedScriptedDialogs dialogs;
    Impressora imp;
    // Expecting Error together with the warning text separates this layout from both kinds above:
    // it warns, yet the exception is the one from the later read.
    EXPECT_THROW(ImpressaoNotaEntradaZelmoCastrino(nullptr, imp.printer, n.chave), Error);
    EXPECT_EQ(dialogs.texts(), QStringList{"Nota Fiscal não encontrada para impressão."});
    EXPECT_TRUE(imp.enviados.empty());
}

KAVRO_DB_TEST_SUITE(DespachoEmpresa);
