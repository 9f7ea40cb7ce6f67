// The Brinazzo and Tarvisco forms on both backends: the client and carrier of the caller's invoice
// context or of the invoice, "O Mesmo" without a carrier, the item limits, the right-set item
// columns, the observation lines and the preview.
#include "ImpressaoTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "printing/ContextoNotaImpressao.h"
#include "printing/LayoutsClienteChamador.h"

#include <QAbstractButton>
#include <QDialog>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

using namespace kavro;
using namespace kavro::printing;
using kavro::test::celulas;
using kavro::test::desde;
using kavro::test::ImpressaoDbTest;
using kavro::test::ItemTeste;
using kavro::test::NotaTeste;

namespace {

using Layout = void (*)(QObject*, dotmatrix::DotMatrixPrinter&, double);

// A calling form that shows an invoice row with a client and a carrier of its own.
class FormaComContexto : public QObject, public IContextoNotaImpressao {
public:
    // Either value may be a null QVariant. The tests pass a null carrier to stand for a form that
    // has no fallback carrier to offer.
    FormaComContexto(QVariant cliente, QVariant transportadora) : cliente_(std::move(cliente)), transportadora_(std::move(transportadora)) {}
    QVariant codigoCliente() const override { return cliente_; }
    QVariant sequencialTransportadora() const override { return transportadora_; }

private:
    QVariant cliente_, transportadora_;
};

// The preview prints what it shows.
void imprimeNoPreview(ui::ScriptedDialogService& d)
{
    // The button is found by its object name, so a rename in the dialog breaks each test that
    // prints through here. The click runs the dialog's own handler, and the result it leaves
    // becomes the answer of the scripted dialog.
    d.onDialog("DotMatrixPreviewDialog", [](QDialog& dlg) {
        dlg.findChild<QAbstractButton*>("B_Imprime")->click();
        return dlg.result();
    });
}

// Where one form puts the cells these tests read. Lines and columns count from 1. The two
// constants below fill it by position, so a field added or moved here means reordering both of
// them.
struct Forma {
    const char* nome;
    Layout layout;
    // limite is the highest item count the form accepts. The items take one line each from
    // primeiraLinha, and the observations start on the line right after the last item, at
    // colunaObservacao.
    int limite, primeiraLinha, colunaObservacao;
    int linhaCliente, colunaCliente;          // RAZAO_SOCIAL_CLIENTE
    int linhaTransportadora;                  // RAZAO_SOCIAL_TRANSPORTADORA at column 2
    // The state registration has only a column here, because it stands on the same line as the
    // state, linhaUf.
    int linhaCep, colunaCep, linhaUf, colunaUf, colunaIe;
};

const Forma kBrinazzo{"brinazzo", &imprime_nota_entrada_brinazzo, 11, 25, 8, 14, 2, 52, 16, 62, 18, 49, 53};
const Forma kTarvisco{"tarvisco", &imprime_nota_entrada_tarvisco, 20, 32, 2, 15, 2, 67, 17, 130, 20, 103, 115};

} // namespace

// Gives the tests a national client (20), a client abroad (21) and a product for material 1001
// only. Material 1002 stays without a product, which the item column test relies on for its blank
// classification.
class LayoutsClienteChamador : public ImpressaoDbTest {
protected:
    void SetUp() override
    {
        ImpressaoDbTest::SetUp();
        // A skip in the base class only leaves the base SetUp, so control comes back here. Without
        // this check the statements below would still run for a skipped test.
        if (IsSkipped())
            return;
        // Client 20 is the one the test invoices carry by default: the cases without a context
        // expect this name on the page.
        exec("UPDATE KAVRO_FIN.CLIENTE SET RAZAO_SOCIAL = 'PECUARIA BOA VISTA LTDA', CGC = '11222333000181',"
             " INSCRICAO_ESTADUAL = '283001122', ENDERECO = 'RODOVIA BR 163', NUMERO = 'KM 12', BAIRRO = 'ZONA RURAL',"
             " CEP = '79000-000', CIDADE = 'CAMPO GRANDE', UF = 'MS', FONE = '67 3333-4444' WHERE CODIGO_CLIENTE = 20");
        // Client 21 has a postal code and a registration on file. When they come out blank on the
        // page, the cause is the state 'EX' and not missing data.
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, INSCRICAO_ESTADUAL, ENDERECO, NUMERO, CEP,"
             " CIDADE, UF) VALUES (21, 'ESTANCIA LA PAZ SA', '99887766', 'ISENTO', 'RUTA 5', '1200', '11000', 'ASUNCION', 'EX')");
        // the product's classification, not the material's, is printed
        exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, ID_CLASSIFICACAO_FISCAL) VALUES (1, 1001, 2)");
    }

    // Prints one invoice through the preview and returns the lines of the page. The checks are
    // EXPECT and not ASSERT because ASSERT can't be used in a function that returns a value; if
    // nothing was sent the caller gets an empty list instead of a read from an empty job list.
    QStringList imprime(const Forma& f, const NotaTeste& n, QObject* owner = nullptr)
    {
        ui::ScopedScriptedDialogs dialogs;
        imprimeNoPreview(dialogs);
        Impressora imp;
        f.layout(owner, imp.printer, n.chave);
        EXPECT_EQ(imp.enviados.size(), 1u) << f.nome;
        return imp.enviados.empty() ? QStringList() : imp.linhas();
    }
};

// Runs each source of client and carrier through both forms. The client comes from the context
// when there is one, otherwise from the invoice. For the carrier the invoice goes first, then the
// context, then the text "O Mesmo".
TEST_P(LayoutsClienteChamador, TheClientAndCarrierComeFromTheContextOrTheInvoice)
{
    FormaComContexto semTransportadora(21, QVariant());
    FormaComContexto comTransportadora(21, 4);
    // Carrier 4 is valid here, so the unknown client 99 alone makes the print fail.
    FormaComContexto clienteDesconhecido(99, 4);
    struct Case {
        const char* what;
        // A null owner offers no context, so the invoice's own client must be printed.
        QObject* owner;
        // Zero means the invoice names no carrier, and only then may the context's carrier be
        // used.
        int transportadoraDaNota;
        const char* cliente;          // empty: no row, nothing printed
        const char* transportadora;
    };
    const std::vector<Case> cases = {
        {"host owner: the invoice's client and carrier", nullptr, 1, "PECUARIA BOA VISTA LTDA", "TRANSPORTES ESTRELA LTDA"},
        {"host owner, no carrier", nullptr, 0, "PECUARIA BOA VISTA LTDA", "O Mesmo"},
        {"the context's client and fallback carrier", &comTransportadora, 0, "ESTANCIA LA PAZ SA", "TRANSPORTES SÃO JOÃO LTDA"},
        {"the invoice's carrier beats the fallback", &comTransportadora, 1, "ESTANCIA LA PAZ SA", "TRANSPORTES ESTRELA LTDA"},
        {"neither carrier", &semTransportadora, 0, "ESTANCIA LA PAZ SA", "O Mesmo"},
        {"a client the register lacks", &clienteDesconhecido, 1, "", ""},
    };
    // The key is raised before each insert, so the two forms times six cases use 301 to 312 and no
    // invoice meets another one's row or mark.
    double chave = 300;
    for (const Forma& f : {kBrinazzo, kTarvisco}) {
        for (const Case& c : cases) {
            NotaTeste n;
            n.chave = ++chave;
            n.transportadora = c.transportadoraDaNota;
            insereNota(n);
            // An empty expected name selects the failing case. No preview is scripted for it: the
            // layout has to stop with its message, send nothing and leave the invoice unmarked.
            if (QString::fromLatin1(c.cliente).isEmpty()) {
                ui::ScopedScriptedDialogs dialogs;
                Impressora imp;
                EXPECT_THROW(f.layout(c.owner, imp.printer, n.chave), Abort) << f.nome << ": " << c.what;
                EXPECT_TRUE(imp.enviados.empty()) << f.nome << ": " << c.what;
                EXPECT_EQ(dialogs.texts(), QStringList{kNotaNaoEncontrada}) << f.nome << ": " << c.what;
                EXPECT_EQ(usoInterno(n.chave), "") << f.nome << ": " << c.what;
                continue;
            }
            const QStringList l = imprime(f, n, c.owner);
            // Only the start is compared, because desde returns the rest of the line and other
            // columns may follow the name.
            EXPECT_TRUE(desde(l, f.linhaCliente, f.colunaCliente).startsWith(QString::fromUtf8(c.cliente))) << f.nome << ": " << c.what;
            EXPECT_TRUE(desde(l, f.linhaTransportadora, 2).startsWith(QString::fromUtf8(c.transportadora)))
                << f.nome << ": " << c.what << " | " << qPrintable(desde(l, f.linhaTransportadora, 1));
            // "I" is the mark a completed print leaves on the invoice; an aborted one leaves the
            // field empty.
            EXPECT_EQ(usoInterno(n.chave), "I") << f.nome << ": " << c.what;
        }
    }
}

// Prints the same kind of invoice for client 21 and client 20, so that each blank expected abroad
// is matched by a filled cell at the same position for the national client.
TEST_P(LayoutsClienteChamador, AClientAbroadPrintsNoPostalCodeStateOrRegistration)
{
    FormaComContexto exterior(21, 1);
    FormaComContexto nacional(20, 1);
    double chave = 320;
    for (const Forma& f : {kBrinazzo, kTarvisco}) {
        // The casts give both elements the type QObject*, which the braced list needs to deduce a
        // single element type.
        for (QObject* owner : {static_cast<QObject*>(&exterior), static_cast<QObject*>(&nacional)}) {
            NotaTeste n;
            n.chave = ++chave;
            insereNota(n);
            const bool ex = owner == &exterior;
            const QStringList l = imprime(f, n, owner);
            // Nine cells hold "79000-000" exactly. Trimming makes a cell of blanks equal to a line
            // that ends before it.
            EXPECT_EQ(celulas(l, f.linhaCep, f.colunaCep, 9).trimmed(), ex ? "" : "79000-000") << f.nome;
            EXPECT_EQ(celulas(l, f.linhaUf, f.colunaUf, 2).trimmed(), ex ? "" : "MS") << f.nome;
            EXPECT_EQ(celulas(l, f.linhaUf, f.colunaIe, 9).trimmed(), ex ? "" : "283001122") << f.nome;
        }
    }
}

TEST_P(LayoutsClienteChamador, TheItemLimitStopsAfterTheRowsAndMarksNothing)
{
    double chave = 330;
    for (const Forma& f : {kBrinazzo, kTarvisco}) {
        for (int itens : {f.limite, f.limite + 1}) {
            NotaTeste n;
            n.chave = ++chave;
            n.itens = itens;
            n.observacoes = "PRIMEIRA LINHA\nSEGUNDA LINHA";
            insereNota(n);
            ui::ScopedScriptedDialogs dialogs;
            // The preview is scripted to print in the refused case too. If the limit check failed
            // to stop the layout, a job would be sent and the checks below would catch it.
            imprimeNoPreview(dialogs);
            Impressora imp;
            if (itens > f.limite) {
                EXPECT_THROW(f.layout(nullptr, imp.printer, n.chave), Abort) << f.nome;
                EXPECT_EQ(dialogs.texts(), QStringList{kMaisItensQuePermitido}) << f.nome;
                EXPECT_TRUE(imp.enviados.empty()) << f.nome;
                EXPECT_EQ(usoInterno(n.chave), "") << f.nome;
                continue;
            }
            f.layout(nullptr, imp.printer, n.chave);
            ASSERT_EQ(imp.enviados.size(), 1u) << f.nome;
            EXPECT_TRUE(dialogs.texts().isEmpty()) << f.nome;
            const QStringList l = imp.linhas();
            EXPECT_EQ(desde(l, f.primeiraLinha + itens, f.colunaObservacao).trimmed(), "PRIMEIRA LINHA") << f.nome;
            EXPECT_EQ(usoInterno(n.chave), "I") << f.nome;
        }
    }
}

TEST_P(LayoutsClienteChamador, ObservationLinesPrintOneALineUncut)
{
    // From column 2 the text reaches column 141, so a cut at a shorter width would show.
    const QString longa = kavro::test::alfabeto(140);
    struct Case {
        const char* what;
        QString observacoes;
        QStringList linhas;
    };
    // Both "\n" and "\r\n" end a line, and an empty line between two others keeps its place on the
    // page. The null text must give no line at all.
    const std::vector<Case> cases = {
        {"three lines", "GTA 556677\nLOTE 12\r\nJEJUM DE 12 HORAS", {"GTA 556677", "LOTE 12", "JEJUM DE 12 HORAS"}},
        {"a blank line kept", "A\n\nB", {"A", "", "B"}},
        {"a long line not cut", longa, {longa}},
        {"none", QString(), {}},
    };
    double chave = 340;
    for (const Case& c : cases) {
        NotaTeste n;
        n.chave = ++chave;
        n.itens = 2;
        n.observacoes = c.observacoes;
        insereNota(n);
        const QStringList l = imprime(kTarvisco, n);
        const int primeira = kTarvisco.primeiraLinha + 2;
        for (int j = 0; j < int(c.linhas.size()); ++j)
            EXPECT_EQ(desde(l, primeira + j, kTarvisco.colunaObservacao).trimmed(), c.linhas[j]) << c.what << " line " << j;
        EXPECT_EQ(desde(l, primeira + int(c.linhas.size()), 1).trimmed(), "") << c.what << ": nothing after the last line";
    }
}

TEST_P(LayoutsClienteChamador, ItemColumnsAreRightSetAndBlankWhenNotAboveZero)
{
    NotaTeste n;
    n.chave = 350;
    // The second item has a negative quantity and total and a zero price, so both sides of "not
    // above zero" are covered. Its empty detail makes the form fall back to the material's name.
    n.itensExplicitos = {{1001, 30, 3850, 115500, "BOI GORDO LOTE 12 PARA ABATE IMEDIATO"}, {1002, -2, 0, -10, {}}};
    insereNota(n);
    // The rate has to be zeroed separately, since the rate column shows 12 for the other item.
    exec("UPDATE KAVRO_MAT.ITEM_ENTRADA SET ICMS = 0 WHERE CODIGO_MATERIAL = 1002");
    struct Case {
        const Forma* forma;
        int coluna, largura;
        const char* primeiro;   // MATERIAL 01 (the detail text)
        const char* segundo;    // MATERIAL 02: zero and negative values, no product
    };
    // The texts include the padding, so they check the position inside the cell as well: " 1001"
    // is four digits set right in five cells. The 28 cells of Brinazzo's description end just
    // before the classification at column 36, which is why "IMEDIATO" is dropped. Tarvisco's
    // quantity cell starts with the unit, and "KG" stays when the quantity is blank.
    const std::vector<Case> cases = {
        {&kBrinazzo, 2, 5, " 1001", " 1002"},
        {&kBrinazzo, 8, 28, "BOI GORDO LOTE 12 PARA ABATE", "MATERIAL 02                 "},
        {&kBrinazzo, 36, 3, "B07", "   "},
        {&kBrinazzo, 46, 10, "     30,00", "          "},
        {&kBrinazzo, 57, 8, "3.850,00", "        "},
        {&kBrinazzo, 65, 10, "115.500,00", "          "},
        {&kBrinazzo, 76, 2, "12", "  "},
        {&kTarvisco, 1, 5, " 1001", " 1002"},
        {&kTarvisco, 87, 3, "B07", "   "},
        {&kTarvisco, 100, 10, "KG   30,00", "KG        "},
        {&kTarvisco, 145, 10, "115.500,00", "          "},
        {&kTarvisco, 160, 2, "12", "  "},
    };
    // brinazzo writes its rows in comp12: the cells are the page's at 12 cpi
    std::map<const Forma*, QStringList> paginas;
    // Both forms print the same invoice, so the second one prints an invoice that already bears
    // the mark of the first.
    for (const Forma* f : {&kBrinazzo, &kTarvisco})
        paginas[f] = imprime(*f, n);
    for (const Case& c : cases) {
        const QStringList& l = paginas[c.forma];
        const int linha = c.forma->primeiraLinha;
        EXPECT_EQ(celulas(l, linha, c.coluna, c.largura).toStdString(), std::string(c.primeiro)) << c.forma->nome << " " << c.coluna;
        // a blank cell at the end of a line is no cell of the page
        EXPECT_EQ(celulas(l, linha + 1, c.coluna, c.largura).remove(QRegularExpression(" +$")).toStdString(), QString::fromLatin1(c.segundo).remove(QRegularExpression(" +$")).toStdString())
            << c.forma->nome << " " << c.coluna;
    }
}

TEST_P(LayoutsClienteChamador, APreviewClosedWithoutPrintingSendsAndMarksNothing)
{
    NotaTeste n;
    n.chave = 360;
    insereNota(n);
    for (const Forma& f : {kBrinazzo, kTarvisco}) {
        ui::ScopedScriptedDialogs dialogs;   // the preview is rejected
        Impressora imp;
        EXPECT_THROW(f.layout(nullptr, imp.printer, n.chave), Abort) << f.nome;
        EXPECT_TRUE(imp.enviados.empty()) << f.nome;
        // Shows that a dialog did open, so the Abort above isn't one raised before the preview was
        // reached.
        ASSERT_FALSE(dialogs.dialogsRun().empty()) << f.nome;
        EXPECT_EQ(usoInterno(n.chave), "") << f.nome;
    }
}

TEST(LayoutsClienteChamadorTexto, RightSettingNeitherTrimsNorCuts)
{
    struct Case {
        QString texto;
        int largura;
        QString esperado;
    };
    // "12" in 5 cells gets three blanks in front. " 7 " already counts as three characters, so it
    // gets two and keeps its own blanks. A text as wide as the cell or wider comes back whole, so
    // it can run past its column.
    for (const Case& c : {Case{"12", 5, "   12"}, Case{" 7 ", 5, "   7 "}, Case{"12345", 5, "12345"}, Case{"1234567", 5, "1234567"},
                          Case{"", 3, "   "}}) {
        EXPECT_EQ(alinhadoSemAparar(c.texto, c.largura), c.esperado) << qPrintable(c.texto);
    }
    // "\r\n" counts as one break and a lone "\r" as one too; taken as two breaks, "\r\n" would add
    // an empty line after "A".
    EXPECT_EQ(linhasObservacao("A\r\nB\rC\nD"), (QStringList{"A", "B", "C", "D"}));
    // A null text gives an empty list, not a list with one empty line, so no blank observation
    // line is printed for it.
    EXPECT_TRUE(linhasObservacao(QString()).isEmpty());
}

// The TEST_P cases above need their suite instantiated to run. The plain TEST doesn't depend on
// it, as it uses no database.
KAVRO_DB_TEST_SUITE(LayoutsClienteChamador);
