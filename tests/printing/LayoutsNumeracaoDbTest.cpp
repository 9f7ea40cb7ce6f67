// The forms that number at print on both backends: the first print numbers and prints the number,
// a reprint takes no lock and writes nothing, the client of the context or of the invoice, the
// rural property's address in place of the client's ("null" never printed), a client abroad, the
// cancelled set-up of the Vasquedol form.
#include "NumeracaoTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "printing/LayoutVasquedol.h"
#include "printing/LayoutsOltrevia.h"

#include <QDialog>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::printing;
using kavro::test::celulas;
using kavro::test::desde;
using kavro::test::FormaNotaTeste;
using kavro::test::NotaTeste;

// Prepares one unnumbered invoice, 601, with two items, no carrier and its stock entries, which
// the tests then print for the first time and again.
class LayoutsNumeracaoDb : public kavro::test::NumeracaoDbTest {
protected:
    void SetUp() override
    {
        NumeracaoDbTest::SetUp();
        if (IsSkipped())
            return;
        // Places the series just before the point where six digits run out. The tests expect the
        // next number to be 1000001, not 1000000, and its last six digits to print as 000001.
        defineSerie(4, 999999);
        // District, state registration and state are NULL on purpose: the tests check that these
        // gaps print as blanks, or for the registration as the producer's number.
        exec("INSERT INTO KAVRO_COOP.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, ENDERECO, BAIRRO, INSCRICAO_ESTADUAL,"
             " INSCRICAO_PRODUTOR, CNPJ, CIDADE, UF, CEP) VALUES (7, 10, 'ESTRADA DA COOPERATIVA KM 8', NULL, NULL, 'PR-778',"
             " '11222333000262', 'TERENOS', NULL, '79190000')");
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, INSCRICAO_ESTADUAL, ENDERECO, NUMERO, CEP,"
             " CIDADE, UF) VALUES (21, 'ESTANCIA LA PAZ SA', '99887766', 'ISENTO', 'RUTA 5', '1200', '11000', 'ASUNCION', 'EX')");
        NotaTeste n;
        n.chave = 601;
        // Zero marks the invoice as not yet numbered, so the first print has to take a number.
        n.numero = 0;
        n.itens = 2;
        n.transportadora = 0;
        insereNota(n);
        // Gives the invoice the stock entries whose document number the first print must fill in
        // as well, one for each of the two items.
        ligaEstoque(601);
    }
};

TEST_P(LayoutsNumeracaoDb, OltreviaNumbersTheFirstPrintAndReprintsTheSameNumber)
{
    using Layout = void (*)(QObject*, dotmatrix::DotMatrixPrinter&, double);
    for (Layout layout : {Layout(&imprime_nota_entrada_oltrevia), Layout(&ImprimeNotaEntradaOltreviaNovo)}) {
        // Both layouts use the same invoice, so the second round must find it unmarked, unnumbered
        // and without a property again. Otherwise it would only test a reprint.
        exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET USO_INTERNO = NULL, NOTA_ENTRADA = 0, ID_PROPRIEDADE_RURAL = NULL"
             " WHERE SEQUENCIAL_NOTA_ENTRADA = 601");
        defineSerie(4, 999999);
        FormaNotaTeste f;
        // Opened after the reset, so the form's dataset holds the row as it stands now and not the
        // number of the previous round.
        f.abre({601}, 601);
        // The property chosen for this print. Its address replaces the client's on the page, and
        // its key is saved on the invoice, as checked further down.
        f.PropriedadeRuralImpressao = 7;
        ui::ScopedScriptedDialogs dialogos;
        Impressora imp;
        layout(&f, imp.printer, 601);
        ASSERT_EQ(imp.enviados.size(), 1u);
        const QStringList l = imp.linhas();
        EXPECT_EQ(celulas(l, 3, 130, 6), "000001");
        EXPECT_EQ(celulas(l, 64, 124, 6), "000001");
        // The name is still the client's; only the address and registration data come from the
        // property.
        EXPECT_TRUE(desde(l, 11, 24).startsWith("20- PECUARIA BOA VISTA LTDA"));
        EXPECT_EQ(celulas(l, 11, 101, 14), "11222333000262") << "the property's CNPJ";
        EXPECT_TRUE(desde(l, 13, 24).startsWith("ESTRADA DA COOPERATIVA KM 8"));
        EXPECT_EQ(celulas(l, 13, 81, 4), "    ") << "a district the property lacks";
        EXPECT_EQ(celulas(l, 15, 24, 7), "TERENOS");
        EXPECT_EQ(celulas(l, 15, 92, 4), "    ") << "a state the property lacks";
        // The property has no state registration, so its producer registration stands in that
        // cell.
        EXPECT_EQ(celulas(l, 15, 102, 6), "PR-778");
        EXPECT_FALSE(l.join('\n').contains("null"));
        EXPECT_TRUE(desde(l, 46, 24).startsWith("O Mesmo")) << "no carrier";
        EXPECT_EQ(numeroDaNota(601), 1000001);
        EXPECT_EQ(usoInterno(601), "I");
        EXPECT_EQ(ultimoDaSerie(4), 1000001);
        EXPECT_EQ(documentosEstoque(601), (QList<double>{1000001, 1000001}));
        EXPECT_EQ(valor("SELECT ID_PROPRIEDADE_RURAL FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 601").toDouble(), 7);
        // The open dataset must show the new number without a pending edit, or the form could
        // later write the row a second time.
        EXPECT_EQ(f.Q_Nota_Entrada.fieldByName("NOTA_ENTRADA").asFloat(), 1000001);
        EXPECT_FALSE(f.Q_Nota_Entrada.updatesPending());

        // the reprint: the stored number, nothing written, even with the series moved on
        defineSerie(4, 2000);
        Impressora outra;
        layout(&f, outra.printer, 601);
        ASSERT_EQ(outra.enviados.size(), 1u);
        EXPECT_EQ(celulas(outra.linhas(), 3, 130, 6), "000001");
        EXPECT_EQ(ultimoDaSerie(4), 2000);
        // Covers both prints, since the scripted dialogs live through the whole round.
        EXPECT_TRUE(dialogos.texts().isEmpty()) << qPrintable(dialogos.texts().join(" | "));
    }
}

TEST_P(LayoutsNumeracaoDb, OltreviaWithTheHostsOwnerPrintsTheInvoicesClient)
{
    struct Caso {
        const char* cliente;
        const char* nome;
        const char* cep;   // on the first page
        const char* uf;
    };
    // The first pass numbers the invoice and the second one reprints it for another client. The
    // client is therefore read at each print, while the number stays. For the client abroad the
    // three cells are blank.
    for (const Caso& c : {Caso{"20", "20- PECUARIA BOA VISTA LTDA", "79000000", "MS"}, Caso{"21", "21- ESTANCIA LA PAZ SA", "", ""}}) {
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET CODIGO_CLIENTE = %1 WHERE SEQUENCIAL_NOTA_ENTRADA = 601").arg(c.cliente));
        ui::ScopedScriptedDialogs dialogos;
        Impressora imp;
        // A plain QObject offers no invoice context, so the layout has to take the client from the
        // invoice.
        QObject host;
        imprime_nota_entrada_oltrevia(&host, imp.printer, 601);
        ASSERT_EQ(imp.enviados.size(), 1u) << c.cliente;
        const QStringList l = imp.linhas();
        EXPECT_TRUE(desde(l, 11, 24).startsWith(QString::fromUtf8(c.nome))) << c.cliente;
        EXPECT_EQ(celulas(l, 13, 109, 8).trimmed(), QString::fromLatin1(c.cep)) << c.cliente;
        EXPECT_EQ(celulas(l, 15, 92, 2).trimmed(), QString::fromLatin1(c.uf)) << c.cliente;
        // The first character of the state is zero for an empty text, so the registration is
        // expected only where a state is printed.
        EXPECT_EQ(celulas(l, 15, 102, 9).trimmed(), QString::fromLatin1(*c.uf ? "283001122" : "")) << c.cliente;
    }
    EXPECT_EQ(numeroDaNota(601), 1000001) << "numbered once, by the first print";
}

// The set-up dialog comes before the numbering. Cancelling it must therefore cost no number: the
// series stays at 999999 and the invoice stays unmarked.
TEST_P(LayoutsNumeracaoDb, VasquedolNumbersAfterTheSetupAndACancelledSetupWritesNothing)
{
    FormaNotaTeste f;
    f.abre({601}, 601);
    {
        ui::ScopedScriptedDialogs dialogos;
        // The answer lasts only for this block, so the accepting script below starts afresh.
        dialogos.onDialog("DotMatrixSetupDialog", [](QDialog&) { return int(QDialog::Rejected); });
        Impressora imp;
        EXPECT_THROW(imprime_nota_entrada_vasquedol(&f, imp.printer, 601), Abort);
        EXPECT_TRUE(imp.enviados.empty());
        EXPECT_EQ(usoInterno(601), "");
        EXPECT_EQ(ultimoDaSerie(4), 999999);
    }
    // The first round takes the number and the second is a reprint. Both expect 1000001, so a
    // second number taken on the reprint would fail here.
    for (int vez = 1; vez <= 2; ++vez) {
        ui::ScopedScriptedDialogs dialogos;
        dialogos.onDialog("DotMatrixSetupDialog", [](QDialog&) { return int(QDialog::Accepted); });
        Impressora imp;
        imprime_nota_entrada_vasquedol(&f, imp.printer, 601);
        ASSERT_EQ(imp.enviados.size(), 1u) << vez;
        const QStringList l = imp.linhas();
        EXPECT_TRUE(desde(l, 10, 2).startsWith("PECUARIA BOA VISTA LTDA")) << vez;
        EXPECT_TRUE(desde(l, 47, 4).startsWith("O Mesmo")) << "no carrier and no fallback";
        // The number is stored without being printed on this form, so it is checked in the
        // database and in the form's dataset instead.
        EXPECT_FALSE(l.join('\n').contains("000001")) << "the form prints no number";
        EXPECT_EQ(numeroDaNota(601), 1000001) << vez;
        EXPECT_EQ(ultimoDaSerie(4), 1000001) << vez;
        EXPECT_EQ(f.Q_Nota_Entrada.fieldByName("NOTA_ENTRADA").asFloat(), 1000001);
    }
}

KAVRO_DB_TEST_SUITE(LayoutsNumeracaoDb);
