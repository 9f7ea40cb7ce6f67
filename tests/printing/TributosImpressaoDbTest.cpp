// The tax-line functions the prints read, and the library's preview of a dot-matrix job.
#include "ImpressaoTestSupport.h"

#include "dbpackages/FUNCOES_TRIBUTACAO_ENTRADA.h"
#include "platform/ui/DialogService.h"
#include "printing/LayoutsTitulosPagar.h"
#include "printing/U_VisualizacaoMatricial.h"

#include <QToolButton>
#include <gtest/gtest.h>

namespace {
namespace tributosimpressao {

using namespace kavro;
using kavro::test::ImpressaoDbTest;
namespace F = kavro::dbpackages::FUNCOES_TRIBUTACAO_ENTRADA;

// Stores tax lines of inbound invoices and checks the totals and natures the prints get from them,
// then sends an invoice print through the preview dialog to see when it is printed and marked. The
// fixture's linha writes one row for each call, and tributosNota reads the rows back by invoice.
// The preview test installs a handler that is not part of the fixture, so it has to take it out
// again at its end.
class TributosImpressao : public ImpressaoDbTest {
protected:
    void linha(int seq, int tipo, QVariant natureza, double base, double aliquota, double credito, double nota = 1)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                << " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA,"
                << " IMPOSTO_CREDITADO) VALUES (:S, :N, :T, 1, :C, :B, :A, :I)";
        q.paramByName("S").setAsFloat(seq);
        q.paramByName("N").setAsFloat(nota);
        q.paramByName("T").setAsFloat(tipo);
        q.paramByName("C").setValue(natureza);
        q.paramByName("B").setAsFloat(base);
        q.paramByName("A").setAsFloat(aliquota);
        q.paramByName("I").setAsFloat(credito);
        q.execSql();
    }
};

TEST_P(TributosImpressao, TheInvoicesTaxLinesGiveItsPrintedTotalsAndNatures)
{
    struct Linha {
        int seq, tipo;
        QVariant natureza;
        double base, aliquota, credito;
    };
    struct Case {
        const char* what;
        std::vector<Linha> linhas;
        double base, icms, ipi;
        QString naturezas;
        QVariant devolucao;
        // The ICMS rate if the ICMS lines share one, else 0, as with 7 and 12 or with no such
        // line.
        double aliquota;
    };
    // Type 1 lines are ICMS and type 2 lines IPI; the type 3 line must count nowhere, not even
    // with its nature 5949. The second case gives a base of 1000 + 500 = 1500 and an ICMS of 120 +
    // 35 = 155.
    const std::vector<Case> cases = {
        {"no lines", {}, 0, 0, 0, "", QVariant(), 0},
        {"ICMS and IPI lines of two natures, the rates differ",
         {{3, 1, 2101, 500, 7, 35}, {1, 1, 1101, 1000, 12, 120}, {2, 2, 1101, 1000, 5, 50}, {4, 3, 5949, 999, 1, 9}},
         1500, 155, 50, "1101/2101", 1101, 0},
        {"one rate shared", {{1, 1, 1102, 100, 12, 12}, {2, 1, 1101, 200, 12, 24}}, 300, 36, 0, "1101/1102", 1102, 12},
        {"IPI only", {{1, 2, 1101, 100, 10, 10}}, 0, 0, 10, "1101", QVariant(), 0},
    };
    double nota = 0;
    for (const Case& c : cases) {
        ++nota;
        for (const Linha& l : c.linhas)
            linha(int(nota) * 100 + l.seq, l.tipo, l.natureza, l.base, l.aliquota, l.credito, nota);
        const F::TributosNota t = F::tributosNota(db(), nota);
        EXPECT_DOUBLE_EQ(t.baseIcms, c.base) << c.what;
        EXPECT_DOUBLE_EQ(t.valorIcms, c.icms) << c.what;
        EXPECT_DOUBLE_EQ(t.valorIpi, c.ipi) << c.what;
        EXPECT_EQ(t.naturezaOperacao, c.naturezas) << c.what;
        EXPECT_EQ(t.naturezaDevolucao.isNull(), c.devolucao.isNull()) << c.what;
        if (!c.devolucao.isNull()) {
            EXPECT_DOUBLE_EQ(t.naturezaDevolucao.toDouble(), c.devolucao.toDouble()) << c.what;
        }
        EXPECT_DOUBLE_EQ(t.aliquotaIcms, c.aliquota) << c.what;
    }
}

TEST_P(TributosImpressao, ThePreviewsPrintButtonPrintsTheJobAndClosingItPrintsAndMarksNothing)
{
    test::NotaTeste n;
    n.itens = 1;
    insereNota(n);
    printing::instalaVisualizacaoMatricial();
    // The round that closes the preview comes first, since both use the same invoice: once printed
    // it is marked I, and the empty mark could no longer be checked.
    for (bool imprime : {false, true}) {
        ui::ScopedScriptedDialogs dialogs;
        dialogs.answerDialog<printing::TF_PreviewMatricial>([&](printing::TF_PreviewMatricial& f) {
            EXPECT_EQ(f.ppViewer1->pageCount(), 1);
            if (imprime)
                f.B_Imprime->click();
            // Both rounds return the same result, so it is the click that prints and not the way
            // the dialog ends.
            return 0;
        });
        Impressora imp;
        imp.printer.OpcoesPreview.Preview = true;
        if (imprime) {
            printing::imprime_nota_entrada_norvesa_famelo(nullptr, imp.printer, n.chave);
            EXPECT_EQ(imp.enviados.size(), 1u);
            EXPECT_EQ(usoInterno(n.chave), "I");
        } else {
            EXPECT_THROW(printing::imprime_nota_entrada_norvesa_famelo(nullptr, imp.printer, n.chave), Abort);
            EXPECT_TRUE(imp.enviados.empty());
            EXPECT_EQ(usoInterno(n.chave), "");
        }
        EXPECT_EQ(dialogs.dialogsRun().size(), 1u);
    }
    // An empty handler is put back, or later prints with Preview set would still reach this one.
    dotmatrix::setPreviewHandler({});
}

KAVRO_DB_TEST_SUITE(TributosImpressao);

} // namespace tributosimpressao
} // namespace
