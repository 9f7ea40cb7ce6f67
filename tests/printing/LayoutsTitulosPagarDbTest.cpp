// The Famelo, Calmira and Cestavio layouts on both backends: golden pages, the item limit, the
// observation pieces, the title grids, the carrier and party blocks, the set-up, the marking.
#include "ImpressaoTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Transaction.h"
#include "platform/dotmatrix/DotMatrixDialogs.h"
#include "platform/dotmatrix/EscP.h"
#include "platform/ui/DialogService.h"
#include "printing/ExportacoesImpressao.h"
#include "printing/LayoutsTitulosPagar.h"

#include <gtest/gtest.h>

namespace {
namespace layoutstitulospagar {

using namespace kavro;
using namespace kavro::printing;
using kavro::test::ImpressaoDbTest;
using kavro::test::NotaTeste;

using Layout = void (*)(QObject*, dotmatrix::DotMatrixPrinter&, double);
using kavro::test::celulas;
using kavro::test::desde;

class LayoutsTitulosPagar : public ImpressaoDbTest {};

// The invoices press on the limits of the forms: Famelo has 20 items, its maximum, and Cestavio
// ten items plus three observation pieces, which makes its maximum of 13 rows. Calmira's has a
// property and no carrier. All three have six titles, more than Famelo and Calmira have places
// for.
TEST_P(LayoutsTitulosPagar, EachLayoutPrintsItsGoldenPage)
{
    struct Case {
        const char* golden;
        Layout layout;
        NotaTeste nota;
    };
    NotaTeste famelo;
    famelo.itens = 20;
    famelo.titulos = 6;
    NotaTeste calmira;
    calmira.empresa = 5;
    calmira.itens = 4;
    calmira.titulos = 6;
    calmira.transportadora = 0;
    calmira.propriedade = true;
    calmira.observacoes = "GADO DE CORTE\nENTREGA NA FAZENDA";
    NotaTeste cestavio;
    cestavio.itens = 10;
    cestavio.titulos = 6;
    cestavio.transportadora = 2;
    // Five blocks of 60 letters make 300 characters, so pieces of 80 cut across the blocks: the
    // first is 60 A and 20 B. The third piece ends at 240, after the last D, and no E is printed.
    cestavio.observacoes = QString(60, u'A') + QString(60, u'B') + QString(60, u'C') + QString(60, u'D') + QString(60, u'E');
    for (const Case& c : {Case{"famelo_20_itens.txt", &imprime_nota_entrada_norvesa_famelo, famelo},
                          Case{"calmira_propriedade.txt", &imprime_nota_entrada_norvesa_calmira, calmira},
                          Case{"cestavio_titulos.txt", &ImpressaoNotaEntradaCestavio, cestavio}}) {
        NotaTeste n = c.nota;
        insereNota(n);
        Impressora imp;
        c.layout(nullptr, imp.printer, n.chave);
        ASSERT_EQ(imp.enviados.size(), 1u) << c.golden;
        comparaComGolden(c.golden, imp.paginas());
        // Empties the tables before the next case, the invoice last, after the rows that refer to
        // it.
        exec(QStringLiteral("DELETE FROM KAVRO_FIN.TITULO_PAGAR"));
        exec(QStringLiteral("DELETE FROM KAVRO_MAT.ITEM_ENTRADA"));
        exec(QStringLiteral("DELETE FROM KAVRO_MAT.TRIBUTACAO_ENTRADA"));
        exec(QStringLiteral("DELETE FROM KAVRO_MAT.NOTA_ENTRADA"));
    }
}

// Checks the bytes for the printer and not the composed lines, so a change in the control codes or
// in the encoding of the accented letters shows up here even when the page text is the same.
TEST_P(LayoutsTitulosPagar, FameloJobIsTheGoldenEscPByteForByte)
{
    NotaTeste n;
    n.itens = 2;
    n.titulos = 1;
    n.observacoes = "AÇOUGUE E CÂMARA FRIA";
    insereNota(n);
    Impressora imp;
    imprime_nota_entrada_norvesa_famelo(nullptr, imp.printer, n.chave);
    const QByteArray bytes = dotmatrix::toEscP(imp.enviados.at(0));
    // Saved before the comparison, so the bytes can be looked at when it fails.
    kavro::test::guardaSaida("famelo_2_itens.escp", bytes);
    EXPECT_EQ(bytes, kavro::test::goldenBytes("famelo_2_itens.escp")) << "see build/test-output/printing/famelo_2_itens.escp";
}

// The rows give company, items, length of the observation text and whether it prints. Famelo and
// Calmira have room for 20 rows with pieces of 122 characters, Cestavio for 13 with pieces of 80,
// and a piece just begun takes a whole row. So 200 characters are 2 pieces on Famelo: 18 + 2 = 20
// prints, 19 + 2 = 21 is refused. On Cestavio 161 characters are 80 + 80 + 1, and 11 + 3 = 14 is
// one row too many.
TEST_P(LayoutsTitulosPagar, TheLimitCountsItemsAndObservationPiecesAndRefusesBeyondIt)
{
    verificaLimiteItens(
        {
            {"Famelo 20 items", &imprime_nota_entrada_norvesa_famelo, 4, 20, 0, true},
            {"Famelo 18 items + 2 pieces", &imprime_nota_entrada_norvesa_famelo, 4, 18, 200, true},
            {"Famelo 19 items + 2 pieces", &imprime_nota_entrada_norvesa_famelo, 4, 19, 200, false},
            {"Famelo 20 items + 1 piece", &imprime_nota_entrada_norvesa_famelo, 4, 20, 10, false},
            {"Calmira 17 items + 3 pieces", &imprime_nota_entrada_norvesa_calmira, 5, 17, 300, true},
            {"Calmira 21 items", &imprime_nota_entrada_norvesa_calmira, 5, 21, 0, false},
            {"Cestavio 13 items", &ImpressaoNotaEntradaCestavio, 4, 13, 0, true},
            {"Cestavio 11 items + 3 pieces", &ImpressaoNotaEntradaCestavio, 4, 11, 161, false},
        },
        200, [](int tamanho) { return QString(tamanho, u'x'); });
}

// At most three pieces are printed and the rest of the text is dropped. Of 400 characters Famelo
// prints 3 * 122 = 366, and of 300 Cestavio prints 3 * 80 = 240. A shorter text ends in a partial
// piece: 300 = 122 + 122 + 56.
TEST_P(LayoutsTitulosPagar, ObservationPiecesFollowTheLastItem)
{
    struct Case {
        const char* what;
        Layout layout;
        int empresa, itens, tamanho;
        int primeiraLinha, coluna;
        std::vector<int> pecas;
    };
    const std::vector<Case> cases = {
        {"Famelo 300", &imprime_nota_entrada_norvesa_famelo, 4, 2, 300, 24, 16, {122, 122, 56}},
        {"Famelo 400", &imprime_nota_entrada_norvesa_famelo, 4, 2, 400, 24, 16, {122, 122, 122}},
        {"Calmira 300", &imprime_nota_entrada_norvesa_calmira, 5, 2, 300, 23, 16, {122, 122, 56}},
        {"Cestavio 300", &ImpressaoNotaEntradaCestavio, 4, 2, 300, 24, 9, {80, 80, 80}},
    };
    double chave = 300;
    for (const Case& c : cases) {
        NotaTeste n;
        n.chave = ++chave;
        n.empresa = c.empresa;
        n.itens = c.itens;
        QString texto;
        // A running alphabet makes a wrong offset visible: the second Famelo piece starts at 122,
        // and 122 % 26 = 18, so its first letter is s.
        for (int i = 0; i < c.tamanho; ++i)
            texto += QChar(u'a' + i % 26);
        n.observacoes = texto;
        insereNota(n);
        Impressora imp;
        c.layout(nullptr, imp.printer, n.chave);
        const QStringList linhas = imp.linhas();
        int inicio = 0;
        for (size_t k = 0; k < c.pecas.size(); ++k) {
            const int linha = c.primeiraLinha + int(k);
            EXPECT_EQ(desde(linhas, linha, c.coluna), texto.mid(inicio, c.pecas[k])) << c.what << " piece " << k;
            inicio += c.pecas[k];
        }
        // The line below the last piece must be blank, so the remainder of a long text does not
        // run on there.
        EXPECT_EQ(desde(linhas, c.primeiraLinha + int(c.pecas.size()), 1).trimmed(), "") << c.what;
    }
}

TEST_P(LayoutsTitulosPagar, TitlesFillTheGridOfEachLayoutInDueDateOrder)
{
    struct Case {
        const char* what;
        Layout layout;
        int empresa;
        std::vector<std::pair<int, int>> posicoes;   // (line, column of the number) of titles 1, 2, ...
    };
    const std::vector<Case> cases = {
        {"Famelo: five, the fifth on the right of line 19", &imprime_nota_entrada_norvesa_famelo, 4,
         {{17, 12}, {17, 79}, {18, 12}, {18, 79}, {19, 79}}},
        {"Calmira: four", &imprime_nota_entrada_norvesa_calmira, 5, {{17, 12}, {17, 79}, {18, 12}, {18, 79}}},
    };
    double chave = 400;
    for (const Case& c : cases) {
        NotaTeste n;
        n.chave = ++chave;
        n.empresa = c.empresa;
        n.itens = 1;
        n.titulos = 6;
        insereNota(n);
        Impressora imp;
        c.layout(nullptr, imp.printer, n.chave);
        const QStringList linhas = imp.linhas();
        for (size_t k = 0; k < c.posicoes.size(); ++k) {
            const auto [linha, coluna] = c.posicoes[k];
            const int titulo = int(k) + 1;
            EXPECT_EQ(celulas(linhas, linha, coluna, 6), QStringLiteral("4711/%1").arg(titulo)) << c.what << " " << titulo;
            // Mirrors the inserted titles: number k falls due 10 * (k - 1) days after 5 April 2024
            // and is worth 500.25 * k, so title 3 has 25/04/2024 and 1.500,75.
            const QDate vence = QDate(2024, 4, 5).addDays(10 * (titulo - 1));
            // Date and value stand one column closer to the number in the right half: the date is
            // at 12 + 26 = 38 on the left and at 79 + 25 = 104 on the right.
            EXPECT_EQ(celulas(linhas, linha, coluna + (coluna == 12 ? 26 : 25), 10), vence.toString("dd/MM/yyyy")) << c.what;
            EXPECT_EQ(celulas(linhas, linha, coluna + (coluna == 12 ? 45 : 44), 10), formataValor10(500.25 * titulo)) << c.what;
        }
        EXPECT_EQ(celulas(linhas, 19, 1, 70).trimmed(), "") << c.what << ": the left of line 19 stays empty";
        // Searches the whole page, since a title without a place in the grid could also turn up
        // outside it.
        for (const QString& l : linhas)
            EXPECT_FALSE(l.contains("4711/6") || l.contains("ADIANT")) << c.what;
    }

    // Cestavio is checked apart: it runs its titles on as text over two lines and has room for all
    // six.
    NotaTeste n;
    n.chave = 410;
    n.itens = 1;
    n.titulos = 6;
    insereNota(n);
    Impressora imp;
    ImpressaoNotaEntradaCestavio(nullptr, imp.printer, n.chave);
    const QStringList linhas = imp.linhas();
    // "4711/1  05/04/2024  500,25" is 26 characters: five fit before column 146, the sixth wraps
    const QString esperado18 = "4711/1  05/04/2024  500,25          4711/2  15/04/2024  1.000,50          "
                               "4711/3  25/04/2024  1.500,75          4711/4  05/05/2024  2.001,00";
    EXPECT_EQ(desde(linhas, 18, 1), esperado18);
    EXPECT_EQ(desde(linhas, 19, 1), "4711/5  15/05/2024  2.501,25          4711/6  25/05/2024  3.001,50");
}

TEST_P(LayoutsTitulosPagar, WithoutTitlesTheTitleLinesStayEmptyAndTheRestIsUnchanged)
{
    NotaTeste com;
    com.chave = 501;
    com.itens = 3;
    com.titulos = 2;
    NotaTeste sem = com;
    sem.chave = 502;
    sem.titulos = 0;
    insereNota(com);
    insereNota(sem);
    Impressora imp;
    imprime_nota_entrada_norvesa_famelo(nullptr, imp.printer, com.chave);
    imprime_nota_entrada_norvesa_famelo(nullptr, imp.printer, sem.chave);
    QStringList a = imp.linhas(0), b = imp.linhas(1);
    EXPECT_NE(a.at(16), "");
    EXPECT_EQ(b.at(16), "");
    a[16] = QString();
    EXPECT_EQ(a, b);
}

TEST_P(LayoutsTitulosPagar, CalmirasLastItemLinesFallOnItsTotalsLinesAndStillPrint)
{
    for (int itens : {19, 20}) {
        NotaTeste n;
        n.chave = 600 + itens;
        n.empresa = 5;
        n.itens = itens;
        insereNota(n);
        Impressora imp;
        imprime_nota_entrada_norvesa_calmira(nullptr, imp.printer, n.chave);
        ASSERT_EQ(imp.enviados.size(), 1u);
        const QStringList linhas = imp.linhas();
        EXPECT_EQ(celulas(linhas, 39, 6, 4), "1019") << itens;
        EXPECT_EQ(celulas(linhas, 39, 21, 8), "1.500,00") << itens << ": the box on the item's line";
        if (itens == 20) {
            EXPECT_EQ(celulas(linhas, 40, 6, 4), "1020");
        }
    }
}

// The plate is taken from the carrier, else from the invoice, else it is the text DVS. Without a
// carrier the name prints as O Mesmo; carrier 3 prints as PROPRIO with freight type 1. When the
// invoice has a property, the address, city and ie values are the property's.
TEST_P(LayoutsTitulosPagar, CarrierPlateAndPartyBlocks)
{
    struct Case {
        const char* what;
        int transportadora;
        QString placaNota;
        bool propriedade;
        QString nome, tipoFrete, placa, cgc;
        QString endereco, cidade, ie;
    };
    const std::vector<Case> cases = {
        {"carrier with a plate", 1, "XYZ9876", false, "TRANSPORTES ESTRELA LTDA", "2", "ABC1D23", "22.333.444/0001-55",
         "RODOVIA BR 163 KM 12", "CAMPO GRANDE", "123456789"},
        {"carrier without a plate: the invoice's", 2, "XYZ9876", false, "TRANSPORTES ESTRELA LTDA", "2", "XYZ9876",
         "22.333.444/0001-55", "RODOVIA BR 163 KM 12", "CAMPO GRANDE", "123456789"},
        {"no carrier and no plate", 0, "", false, "O Mesmo", "2", "DVS", "", "RODOVIA BR 163 KM 12", "CAMPO GRANDE",
         "123456789"},
        {"own carrier", 3, "", true, "PROPRIO", "1", "DVS", "", "FAZENDA SANTA RITA", "TERENOS", "283940123"},
    };
    double chave = 700;
    for (const Case& c : cases) {
        NotaTeste n;
        n.chave = ++chave;
        n.itens = 1;
        n.transportadora = c.transportadora;
        n.placaNota = c.placaNota;
        n.propriedade = c.propriedade;
        insereNota(n);
        Impressora imp;
        imprime_nota_entrada_norvesa_famelo(nullptr, imp.printer, n.chave);
        const QStringList linhas = imp.linhas();
        EXPECT_EQ(celulas(linhas, 48, 5, c.nome.size()), c.nome) << c.what;
        EXPECT_EQ(celulas(linhas, 48, 89, 1), c.tipoFrete) << c.what;
        EXPECT_EQ(celulas(linhas, 48, 92, c.placa.size()), c.placa) << c.what;
        EXPECT_EQ(desde(linhas, 48, 120), c.cgc) << c.what;
        EXPECT_EQ(celulas(linhas, 13, 5, c.endereco.size()), c.endereco) << c.what;
        EXPECT_EQ(celulas(linhas, 15, 5, c.cidade.size()), c.cidade) << c.what;
        EXPECT_EQ(celulas(linhas, 15, 92, c.ie.size()), c.ie) << c.what;
        if (c.transportadora == 0 || c.transportadora == 3) {
            EXPECT_EQ(desde(linhas, 50, 1).trimmed(), "") << c.what << ": the other carrier boxes stay empty";
        }
        const dotmatrix::DotMatrixJob& job = imp.enviados.at(0);
        // Finds the plate's span by its position, as the lines of text carry no style. The
        // comparison takes the whole style value, so comp12 combined with another style would not
        // pass.
        bool placaComp12 = false;
        for (const dotmatrix::Span& s : job.pages.at(0).spans)
            placaComp12 |= s.line == 48 && s.column == 92 && s.style == dotmatrix::TFonte(dotmatrix::comp12);
        EXPECT_TRUE(placaComp12) << c.what;
    }
}

// Tag tells whether the printer has been set up: with 0 the print asks first and an accepted
// dialog sets it to 1, so the Calmira print on the same printer does not ask again. A cancel
// leaves it at 0, and the invoice stays unmarked.
TEST_P(LayoutsTitulosPagar, TheSetupComesOnceAPrinterAndACancelPrintsAndMarksNothing)
{
    NotaTeste n;
    n.itens = 1;
    insereNota(n);
    {
        ui::ScopedScriptedDialogs dialogs;
        Impressora imp;
        imp.printer.Tag = 0;
        dialogs.onDialog("DotMatrixSetupDialog", [](QDialog&) { return int(QDialog::Accepted); });
        imprime_nota_entrada_norvesa_famelo(nullptr, imp.printer, n.chave);
        imprime_nota_entrada_norvesa_calmira(nullptr, imp.printer, n.chave);
        EXPECT_EQ(dialogs.dialogsRun().size(), 1u) << "the set-up on the first print only";
        EXPECT_EQ(imp.printer.Tag, 1);
        EXPECT_EQ(imp.enviados.size(), 2u);
    }
    // The prints of the first block marked the invoice; without clearing that, the last checks
    // could not tell whether a cancelled print marks it.
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET USO_INTERNO = NULL");
    {
        ui::ScopedScriptedDialogs dialogs;
        Impressora imp;
        imp.printer.Tag = 0;
        dialogs.answerDialog("DotMatrixSetupDialog", [](QDialog&) { return int(QDialog::Rejected); });
        EXPECT_THROW(imprime_nota_entrada_norvesa_famelo(nullptr, imp.printer, n.chave), Abort);
        EXPECT_TRUE(imp.enviados.empty());
        EXPECT_FALSE(imp.printer.jobOpen());
        EXPECT_EQ(imp.printer.Tag, 0);
        EXPECT_EQ(usoInterno(n.chave), "");
        EXPECT_TRUE(dialogs.shown().empty()) << "a cancel shows no message";
    }
}

// The mark does not stop a second print, and the lines are the same as the first time. The number
// is the stored 4711, padded to six digits, and not a new one.
TEST_P(LayoutsTitulosPagar, AReprintIsMarkedAgainWithTheSameNumber)
{
    NotaTeste n;
    n.itens = 1;
    insereNota(n);
    Impressora imp;
    imprime_nota_entrada_norvesa_famelo(nullptr, imp.printer, n.chave);
    EXPECT_EQ(usoInterno(n.chave), "I");
    imprime_nota_entrada_norvesa_famelo(nullptr, imp.printer, n.chave);
    EXPECT_EQ(usoInterno(n.chave), "I");
    ASSERT_EQ(imp.enviados.size(), 2u);
    EXPECT_EQ(imp.linhas(0), imp.linhas(1));
    EXPECT_EQ(celulas(imp.linhas(1), 3, 120, 6), "004711");
}

// The invoice is inserted before the transaction opens, so it survives the rollback and its mark
// can still be read. The company row stands for the caller's pending work. The print works inside
// the open transaction: its mark can be seen before the rollback and is gone after it, together
// with that row.
TEST_P(LayoutsTitulosPagar, MarkingNeverCommitsTheCallersWork)
{
    NotaTeste n;
    n.itens = 1;
    insereNota(n);
    {
        db::Transaction chamador(db());
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (77, 'PENDENTE')");
        Impressora imp;
        imprime_nota_entrada_norvesa_famelo(nullptr, imp.printer, n.chave);
        EXPECT_TRUE(db().inTransaction()) << "the caller's transaction is still open";
        EXPECT_EQ(usoInterno(n.chave), "I");
        chamador.rollback();
    }
    // Had the print committed, this row would be in the table, out of the rollback's reach.
    EXPECT_TRUE(valor("SELECT RAZAO_SOCIAL FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 77").isNull())
        << "the caller's pending work was not committed by the print";
    EXPECT_EQ(usoInterno(n.chave), "") << "the mark belongs to the caller's unit";
}

// For Calmira an invoice that exists but has no client counts as not found, just like an unknown
// key on Famelo. Both end with the same warning and Abort, with nothing sent and no job left open.
TEST_P(LayoutsTitulosPagar, AnInvoiceWithoutHeaderRowWarnsAndPrintsNothing)
{
    NotaTeste n;
    n.semCliente = true;
    insereNota(n);
    struct Case {
        const char* what;
        Layout layout;
        double chave;
    };
    for (const Case& c : {Case{"no such invoice", &imprime_nota_entrada_norvesa_famelo, 9999},
                          Case{"no client for the client variant", &imprime_nota_entrada_norvesa_calmira, n.chave}}) {
        ui::ScopedScriptedDialogs dialogs;
        Impressora imp;
        EXPECT_THROW(c.layout(nullptr, imp.printer, c.chave), Abort) << c.what;
        ASSERT_EQ(dialogs.shown().size(), 1u) << c.what;
        EXPECT_EQ(dialogs.shown()[0].text, "Nota Fiscal não encontrada para impressão.");
        EXPECT_EQ(dialogs.shown()[0].kind, ui::MessageKind::Warning);
        EXPECT_TRUE(imp.enviados.empty());
        EXPECT_FALSE(imp.printer.jobOpen());
    }
    // the supplier variant reaches the party through the supplier
    Impressora imp;
    // The same invoice prints here, so the refusal above came from the absent client and not from
    // the rest of its data.
    ImpressaoNotaEntradaCestavio(nullptr, imp.printer, n.chave);
    EXPECT_EQ(celulas(imp.linhas(), 12, 1, 24), "00000007 - JOSE DA SILVA");
    EXPECT_EQ(celulas(imp.linhas(), 12, 96, 14), "123.456.789-09");
}

// The configured name chooses the layout. Spaces around it are ignored, but the rest has to match
// a known name as a whole: a known name with more text after it is refused, and so is an empty
// one. Unlike the layouts called directly, a refusal here shows its message and returns; no Abort
// reaches the caller.
TEST_P(LayoutsTitulosPagar, TheConfiguredExportPrintsAndAnyOtherNameIsRefused)
{
    NotaTeste n;
    n.itens = 1;
    insereNota(n);
    struct Case {
        const char* configurado;
        bool imprime;
    };
    for (const Case& c : {Case{"  ex_imprime_nota_entrada_norvesa_famelo ", true}, Case{"", false},
                          Case{"imprime_nota_entrada_tebrano", false}, Case{"DBSync", false},
                          Case{"ex_imprime_nota_entrada_norvesa_famelo; DROP TABLE X", false}}) {
        db::Query q(db());
        q.sql() << "UPDATE KAVRO.CONFIG_KAVRO SET IMPRIME_NOTA_ENTRADA = :NOME";
        q.paramByName("NOME").setAsString(QString::fromUtf8(c.configurado));
        q.execSql();
        // Inserts when the UPDATE found no configuration row, so the test does not depend on one
        // being there. The name goes straight into the statement's text, which works as long as
        // the configured values hold no quote; the UPDATE passes it as a parameter.
        if (q.rowsAffected() == 0)
            exec(QStringLiteral("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, IMPRIME_NOTA_ENTRADA) VALUES (1, '%1')")
                     .arg(QString::fromUtf8(c.configurado)));
        ui::ScopedScriptedDialogs dialogs;
        Impressora imp;
        imprimeNotaConfigurada(nullptr, imp.printer, n.chave);
        EXPECT_EQ(imp.enviados.size(), c.imprime ? 1u : 0u) << c.configurado;
        if (!c.imprime) {
            ASSERT_EQ(dialogs.shown().size(), 1u) << c.configurado;
            EXPECT_EQ(dialogs.shown()[0].text, "Não foi possível executar a impressão da nota!");
            EXPECT_EQ(dialogs.shown()[0].kind, ui::MessageKind::Error);
        }
    }
}

// Instantiates the suite, which the TEST_P cases above need in order to run.
KAVRO_DB_TEST_SUITE(LayoutsTitulosPagar);

} // namespace layoutstitulospagar
} // namespace
