// The origin of a payable title on its detail form: the item lists, the click's rules by index, and
// the question before an origin without invoices drops the title's invoice links, whose removal is
// carried out by the title's save and by nothing else.
#include "TelaTituloFalsa.h"
#include "TitulosPagarTeste.h"

#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "payables/OrigemTituloPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"

#include <QAbstractButton>
#include <QDialog>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::payables;

// Items and codes pair by position, so the radio index used for the form's clicks depends on both
// lists keeping the same order: index 3 is "Outras Despesas" and "D".
TEST(ItensOrigemTitulo, BothItemLists)
{
    const ItensOrigem comum = itensOrigem(false);
    EXPECT_EQ(comum.itens, (QStringList{"Notas de Entradas", "Contratos", "Adiantamento", "Outras Despesas", "Previsões", "Conversão",
                                        "Folha Pagamento"}));
    EXPECT_EQ(comum.valores, (QStringList{"M", "T", "A", "D", "P", "O", "L"}));
    // The flag puts "Acadêmico" with code C at index 5, which moves O and L from 5 and 6 to 6 and
    // 7. An index from 5 up therefore means something only together with the list it came from.
    const ItensOrigem academico = itensOrigem(true);
    EXPECT_EQ(academico.itens.value(5), QStringLiteral("Acadêmico"));
    EXPECT_EQ(academico.valores, (QStringList{"M", "T", "A", "D", "P", "C", "O", "L"}));
}

class OrigemTituloPagarDb : public TitulosPagarTeste {
protected:
    void SetUp() override
    {
        TitulosPagarTeste::SetUp();
        // A skip raised in the base SetUp returns only from that function, so without this check
        // the inserts below would still run.
        if (IsSkipped())
            return;
        registraTitulosPagar();
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, VISUALIZAR_TITULO_PAGAR) VALUES (1, 'João', 'JOAO', 1)");
        exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, VALOR_TOTAL) VALUES (60, 6001, 700)");
        exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, VALOR_TOTAL) VALUES (61, 6101, 300)");
        // Title 5 reaches invoice 60 through its own column, and invoice 61 only through the
        // due-date row inserted last. Both kinds of link must go when the removal is saved.
        titulo(5, 700, "2026-06-10", "SEQUENCIAL_NOTA_ENTRADA", "60");
        exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET ORIGEM = 'M' WHERE SEQUENCIAL_TITULO_PAGAR = 5");
        exec("INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR,"
             " DATA_VENCIMENTO, VALOR, VALOR_PAGO) VALUES (1, 61, 5, '2026-06-10', 300, 300)");
    }

    // NVL turns a cleared link into 0, so 60 means the direct link is intact and 0 means it was
    // removed.
    double notaDoTitulo() { return valor("SELECT NVL(SEQUENCIAL_NOTA_ENTRADA, 0) FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 5").toDouble(); }
    int vencimentos() { return valor("SELECT COUNT(*) FROM KAVRO_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_TITULO_PAGAR = 5").toInt(); }

    enum class Fim { Cancela, Grava, FalhaAoGravar };
    // Title 5 edited in the detail form: "Outras Despesas" clicked, the question answered, then the
    // form ended as told. Answers the messages shown.
    QStringList editaOrigem(ui::Button resposta, Fim fim, int* notasDuranteEdicao = nullptr)
    {
        ui::ScopedScriptedDialogs dialogos;
        auto titulos = framework::FormFactory<ITitulo_Pagar>::create();
        db::Query& q = titulos->Q_TituloPagar();
        q.close();
        q.paramByName("chave").setAsFloat(5);
        q.paramByName("empresa").setAsFloat(0);
        q.paramByName("Usuario").setAsString(QStringLiteral("JOAO"));
        for (const char* s : {"aberto", "liquidado", "vencido"})
            q.paramByName(QString::fromLatin1(s)).setAsString(QStringLiteral("S"));
        q.open();
        EXPECT_EQ(q.recordCount(), 1);
        // The query is put in edit state before the form opens, so the click acts on a record that
        // can be changed and later saved or dropped.
        q.edit();
        auto& detalhe = dynamic_cast<TF_Titulo_Pagar_Detalhe&>(titulos->F_Titulo_Pagar_Detalhe().form());
        detalhe.AtivaOuDesativa = 1;
        QStringList textos;
        // The handler is only registered here and runs inside ShowModal() further down. It
        // captures locals by reference, which works because they outlive that call.
        dialogos.answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](QDialog& d) {
            EXPECT_EQ(detalhe.Q_NotaEntrada.recordCount(), 2) << "the direct invoice and the due date's";
            // The answer has to be in place before the click, because click() runs the form's
            // handler, question included, before it returns.
            dialogos.answer(resposta);
            detalhe.RG_Origem->button(3)->click();
            if (notasDuranteEdicao)
                *notasDuranteEdicao = detalhe.Q_NotaEntrada.recordCount();
            if (fim == Fim::FalhaAoGravar) {
                // The real hook runs first and the error comes after it, so the failure strikes
                // when the hook's work is already done. The database checks then show whether that
                // work was undone.
                const auto gancho = detalhe.OnCommit;
                detalhe.OnCommit = [gancho](bool exclusao) {
                    gancho(exclusao);
                    throw Error(QStringLiteral("falha ao gravar"));
                };
                EXPECT_THROW(detalhe.Grava(), Error);
                EXPECT_TRUE(detalhe.origem.remocaoPendente().has_value()) << "kept for the next save";
                // The plain hook goes back before the form closes, so the forced error cannot
                // strike a second time.
                detalhe.OnCommit = gancho;
            } else if (fim == Fim::Grava) {
                detalhe.Grava();
            }
            // closed without saving what is left
            dialogos.answer(ui::Button::No);
            d.reject();
            return d.result();
        });
        detalhe.ShowModal();
        // However the edit ended, no removal may stay pending, since the form object outlives its
        // modal run and would carry it into the next one.
        EXPECT_FALSE(detalhe.origem.remocaoPendente().has_value());
        for (const auto& m : dialogos.shown())
            textos << m.text;
        if (resposta == ui::Button::No) {
            EXPECT_EQ(detalhe.RG_Origem->itemIndex(), 0) << "the previous item back";
        }
        return textos;
    }
};

TEST_P(OrigemTituloPagarDb, NoRestoresThePreviousItem)
{
    // Saving after a No is the stricter case: had the refusal left a removal pending, this save
    // would carry it out and both links would be gone.
    const QStringList textos = editaOrigem(ui::Button::No, Fim::Grava);
    EXPECT_EQ(textos.value(0), QStringLiteral("As notas relacionadas ao título serão excluidas!\nConfirma a exclusão?"));
    EXPECT_EQ(notaDoTitulo(), 60);
    EXPECT_EQ(vencimentos(), 1);
}

TEST_P(OrigemTituloPagarDb, YesThenCancelKeepsTheLinks)
{
    // Starting at -1 keeps a handler that never ran from passing as a list with zero invoices.
    int notas = -1;
    editaOrigem(ui::Button::Yes, Fim::Cancela, &notas);
    EXPECT_EQ(notas, 0) << "the tab shows no invoices while the removal waits";
    EXPECT_EQ(notaDoTitulo(), 60);
    EXPECT_EQ(vencimentos(), 1);
}

TEST_P(OrigemTituloPagarDb, YesThenSaveRemovesThem)
{
    // One message means only the links question appeared. A second would be the unsaved-changes
    // prompt, which must not come after a successful save.
    EXPECT_EQ(editaOrigem(ui::Button::Yes, Fim::Grava).size(), 1);
    EXPECT_EQ(notaDoTitulo(), 0);
    EXPECT_EQ(vencimentos(), 0);
    EXPECT_EQ(valor("SELECT ORIGEM FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 5").toString(), QStringLiteral("D"));
}

TEST_P(OrigemTituloPagarDb, YesThenAFailingSaveKeepsThem)
{
    const QStringList textos = editaOrigem(ui::Button::Yes, Fim::FalhaAoGravar);
    // The second message shows that the form still counts the record as changed after the failed
    // save. The No given there drops the edit, and both links are still in the database.
    EXPECT_EQ(textos.value(1), QStringLiteral("Dados alterados. Deseja gravar o registro?"));
    EXPECT_EQ(notaDoTitulo(), 60);
    EXPECT_EQ(vencimentos(), 1);
}

TEST_P(OrigemTituloPagarDb, TheClickByIndex)
{
    Lista l;
    l.abre(5);
    l.q.edit();
    exec("UPDATE KAVRO.CONFIG_KAVRO SET UTILIZA_REPLICACAO_DADOS = 1");
    OrigemTituloPagar origem;
    const struct {
        int indice;
        bool abaNotas, empresa;
    } casos[] = {{0, true, false}, {1, true, false}, {2, true, false}, {3, false, false}, {4, false, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.indice);
        // A new screen for each index keeps the visibility and colours set by one click from
        // satisfying the checks of the next.
        TelaTituloFalsa tela;
        EXPECT_FALSE(origem.click(l.q, tela, c.indice, 0).has_value());
        EXPECT_EQ(tela.visivel(QStringLiteral("TabSheetNotaEntrada")), c.abaNotas);
        EXPECT_EQ(tela.habilitado(QStringLiteral("DBEdit20")), c.empresa) << "the company rule with replication while editing";
        EXPECT_EQ(tela.cores.value(QStringLiteral("DBEdit20")), CorControle::FaceBotao);
        EXPECT_EQ(tela.cores.value(QStringLiteral("DBEdit2")), CorControle::Branco);
    }
    // Index 4 was clicked last, yet the field still holds M, so the clicks after index 0 left it
    // alone.
    EXPECT_EQ(l.q.fieldByName("ORIGEM").asString(), QStringLiteral("M")) << "index 0 writes M";
    l.q.cancel();
    exec("UPDATE KAVRO.CONFIG_KAVRO SET UTILIZA_REPLICACAO_DADOS = 0");
    l.abre(5);
    TelaTituloFalsa tela;
    origem.click(l.q, tela, 4, 0);
    EXPECT_TRUE(tela.habilitado(QStringLiteral("DBEdit20"))) << "in browse the company rule does not run";

    // One screen serves the T, C and P steps in turn, so the checks after C also prove that what T
    // showed is hidden again.
    TelaTituloFalsa mudanca;
    l.q.edit();
    origemChange(l.q, mudanca, QStringLiteral("T"), false);
    EXPECT_TRUE(mudanca.visivel(QStringLiteral("DBEdit18")));
    EXPECT_FALSE(mudanca.visivel(QStringLiteral("dbdtDocumento")));
    origemChange(l.q, mudanca, QStringLiteral("C"), false);
    EXPECT_FALSE(mudanca.visivel(QStringLiteral("DBEdit18")));
    EXPECT_FALSE(mudanca.visivel(QStringLiteral("TabSheetNotaEntrada")));
    EXPECT_TRUE(mudanca.visivel(QStringLiteral("dbdtDocumento")));
    EXPECT_TRUE(mudanca.visivel(QStringLiteral("b_Matricula")));
    origemChange(l.q, mudanca, QStringLiteral("P"), true);
    EXPECT_TRUE(mudanca.visivel(QStringLiteral("B_Contrato"))) << "a forecast in contract-registration mode";
    // The exit rule goes by the code it is given, not by the P applied just before: for T the
    // first focus is the field that T makes visible.
    origemExit(l.q, mudanca, QStringLiteral("T"));
    EXPECT_EQ(mudanca.focos.value(0), QStringLiteral("DBEdit18"));
}

// Cases written with TEST_P need their suite instantiated before they run, so the fixture has to
// be named here.
KAVRO_DB_TEST_SUITE(OrigemTituloPagarDb);

} // namespace
} // namespace kavro::test
