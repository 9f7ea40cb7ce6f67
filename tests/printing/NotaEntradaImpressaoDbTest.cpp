// The print dialog and the print route on both backends, driven headless: the switch of
// calculo_faturamento, the client check, the client's CNPJ from the supplier's, the property on
// OK and Cancel, F3 per row, and the route by the company's NF-e use and environment.
#include "../framework/FormTestSupport.h"
#include "NumeracaoTestSupport.h"

#include "framework/search/C_PesquisaGlobal2.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "platform/ui/DialogService.h"
#include "printing/ExportacoesImpressao.h"
#include "printing/IImpressaoNotaEntrada.h"
#include "printing/RotaImpressaoNota.h"
#include "printing/U_Nota_Entrada_Impressao.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::printing;
using kavro::test::FormaNotaTeste;
using kavro::test::NotaTeste;

namespace {

// Drives the print dialog of an entry invoice, and the route that opens it, against a test
// database where invoice 701 is the shared row. The dialog edits the dataset of the fixture's
// form, so the tests compare three places: the controls, that dataset and the stored row. The
// billing method is written before a dialog opens, because it decides which rows are shown.
// Answers to nested dialogs are queued before the click or call that opens them. This class stands
// in for the NF-e generation and notes the key of an invoice handed to it.
class GeracaoNFeGravada : public IGeracaoNFeNotaEntrada {
public:
    // Keeps a reference, so the caller's list has to outlive the generator.
    explicit GeracaoNFeGravada(QStringList& registro) : registro_(registro) {}
    void geraNFe(db::Query& nota) override { registro_ << nota.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asString(); }

private:
    QStringList& registro_;
};

} // namespace

class NotaEntradaImpressaoDb : public kavro::test::NumeracaoDbTest {
protected:
    void SetUp() override
    {
        NumeracaoDbTest::SetUp();
        // A skip in the base class returns only from the base's SetUp, so this one has to stop by
        // itself before it touches the database.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG) VALUES (1)");
        // Property 7 is written to the cooperative's table, apart from property 1 of KAVRO_PEC, so
        // the address shown tells which table a billing method searched.
        exec("INSERT INTO KAVRO_COOP.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, ENDERECO, CIDADE)"
             " VALUES (7, 10, 'ESTRADA DA COOPERATIVA KM 8', 'TERENOS')");
        // A client without a CNPJ and a supplier with one: together they let a test see the
        // supplier's number copied to the client's field.
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (22, 'CLIENTE SEM CNPJ')");
        exec("UPDATE KAVRO_MAT.FORNECEDOR SET CGC = '11222333000181' WHERE CODIGO_FORNECEDOR = 30");
        NotaTeste n;
        n.chave = 701;
        // Number 0 means not numbered yet; the route test expects the first print to give it 1001.
        n.numero = 0;
        n.propriedade = true;   // KAVRO_PEC property 1
        insereNota(n);
        ligaEstoque(701);
        forma.abre({701}, 701);
        framework::F_PesquisaGlobal2 = pesquisa.get();
    }
    void TearDown() override
    {
        // The global points into a member of this fixture, and members are destroyed after
        // TearDown, so it is cleared here before it can dangle.
        framework::F_PesquisaGlobal2 = nullptr;
        NumeracaoDbTest::TearDown();
    }

    // Sets the billing method in the configuration; a null pointer writes SQL NULL, for a company
    // that has none configured.
    void metodo(const char* valor)
    {
        exec(QStringLiteral("UPDATE KAVRO.CONFIG_KAVRO SET CALCULO_FATURAMENTO = %1")
                 .arg(valor ? QStringLiteral("'%1'").arg(QString::fromLatin1(valor)) : QStringLiteral("NULL")));
    }
    // Opens the dialog on the form's own dataset and makes it active, which the focus and
    // visibility checks need. EXPECT is used because a gtest ASSERT cannot stand in a function
    // that returns a value.
    framework::FormPtr<TF_Nota_Entrada_Impressao> abre()
    {
        framework::FormPtr<TF_Nota_Entrada_Impressao> d(framework::makeForm<TF_Nota_Entrada_Impressao>(forma.Q_Nota_Entrada,
                                                                                                       &forma.DS_Nota_Entrada));
        EXPECT_TRUE(framework::test::showActive(*d));
        return d;
    }
    // Reads the stored row, not the dataset, so an edit that has not been saved does not show
    // here.
    QVariant naNota(const char* coluna)
    {
        return valor(QStringLiteral("SELECT %1 FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 701").arg(coluna));
    }

    ui::ScopedScriptedDialogs dialogos;
    framework::FormPtr<framework::TF_PesquisaGlobal2> pesquisa{framework::makeForm<framework::TF_PesquisaGlobal2>()};
    FormaNotaTeste forma;
};

TEST_P(NotaEntradaImpressaoDb, TheBillingMethodSwitchesRowsSourcesAndWhatOkSaves)
{
    struct Caso {
        const char* metodo;
        bool cliente, propriedade;
        const char* digitada;          // typed into the property edit before OK
        const char* rotuloPropriedade; // after leaving the edit
        QVariant salva;                // ID_PROPRIEDADE_RURAL after OK
        double impressao;              // PropriedadeRuralImpressao
    };
    // METODO_A finds property 7 in the cooperative's table, METODO_C finds 1 in the other.
    // METODO_P and a missing method hide the property row, and OK then replaces the invoice's
    // property 1 with NULL and leaves 0 for the print.
    const Caso casos[] = {
        {"METODO_A", true, true, "7", "ESTRADA DA COOPERATIVA KM 8", 7.0, 7},
        {"METODO_C", false, true, "1", "FAZENDA SANTA RITA", 1.0, 1},
        {"METODO_P", true, false, "", "-", QVariant(), 0},
        {nullptr, true, false, "", "-", QVariant(), 0},
    };
    for (const Caso& c : casos) {
        const QString nome = QString::fromLatin1(c.metodo ? c.metodo : "null");
        metodo(c.metodo);
        // The pass before saved its own property, so the row goes back to 1 and the form is opened
        // again to read it.
        exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET ID_PROPRIEDADE_RURAL = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 701");
        forma.abre({701}, 701);
        auto d = abre();
        EXPECT_EQ(d->DBEdit1->isVisible(), c.cliente) << qPrintable(nome);
        EXPECT_EQ(d->b_Cliente->isVisible(), c.cliente) << qPrintable(nome);
        EXPECT_EQ(d->Edit_Propriedade->isVisible(), c.propriedade) << qPrintable(nome);
        EXPECT_EQ(d->Edit_Propriedade->text(), c.propriedade ? "1" : "") << qPrintable(nome) << ": filled from the invoice";
        EXPECT_EQ(d->Lb_Transportadora->text(), "TRANSPORTES ESTRELA LTDA") << qPrintable(nome);
        // Opening the dialog is enough to put the dataset into Edit, before a field is touched.
        EXPECT_EQ(forma.Q_Nota_Entrada.state(), db::DatasetState::Edit) << qPrintable(nome);
        EXPECT_EQ(d->PropriedadeRuralImpressao, 0);
        d->Edit_Propriedade->setText(QString::fromLatin1(c.digitada));
        if (c.propriedade) {
            // setText moves no focus, so the exit handler that looks up the property's description
            // is called directly.
            d->Edit_PropriedadeExit(d->Edit_Propriedade);
            EXPECT_EQ(d->Lb_Propriedade->text(), QString::fromLatin1(c.rotuloPropriedade)) << qPrintable(nome);
        }
        d->B_OK->click();
        EXPECT_FALSE(d->isVisible()) << qPrintable(nome) << " " << qPrintable(dialogos.texts().join(" | "));
        EXPECT_EQ(d->result(), int(QDialog::Accepted)) << qPrintable(nome);
        if (c.salva.isNull())
            EXPECT_TRUE(naNota("ID_PROPRIEDADE_RURAL").isNull()) << qPrintable(nome);
        else
            EXPECT_EQ(naNota("ID_PROPRIEDADE_RURAL").toDouble(), c.salva.toDouble()) << qPrintable(nome);
        EXPECT_EQ(d->PropriedadeRuralImpressao, c.impressao) << qPrintable(nome);
        // OK has to leave nothing cached: the change is already in the table, as the lines above
        // read it.
        EXPECT_FALSE(forma.Q_Nota_Entrada.updatesPending()) << qPrintable(nome);
    }
    EXPECT_TRUE(dialogos.texts().isEmpty()) << qPrintable(dialogos.texts().join(" | "));
}

TEST_P(NotaEntradaImpressaoDb, OkRefusesAMissingClientAndANonNumericProperty)
{
    struct Caso {
        const char* metodo;
        QVariant cliente;
        const char* propriedade;
        const char* mensagem;   // empty: accepted
    };
    // Client 99 is refused like an empty one, so having a value is not enough. The last row has a
    // valid client but METODO_C, and stops at the property, as "12x" is no number.
    const Caso casos[] = {
        {"METODO_P", QVariant(), "", "Cliente não cadastrado !"},
        {"METODO_A", 99.0, "", "Cliente não cadastrado !"},
        {"METODO_C", QVariant(), "", ""},   // the client is not checked
        {"METODO_C", 20.0, "12x", "Propriedade inválida"},
    };
    for (const Caso& c : casos) {
        metodo(c.metodo);
        forma.abre({701}, 701);
        // Messages of the pass before are dropped, so the count of one below belongs to this row.
        dialogos.clear();
        auto d = abre();
        // Goes straight into the dataset that the dialog has just put into Edit, so OK meets a
        // client that no search has chosen.
        forma.Q_Nota_Entrada.fieldByName("CODIGO_CLIENTE").setValue(c.cliente);
        d->Edit_Propriedade->setText(QString::fromLatin1(c.propriedade));
        d->B_OK->click();
        const QString esperado = QString::fromUtf8(c.mensagem);
        if (esperado.isEmpty()) {
            EXPECT_EQ(d->result(), int(QDialog::Accepted)) << c.metodo;
            // The accepted row saved an empty client. Client 20 is put back because the next row
            // checks that the table still holds it.
            exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET CODIGO_CLIENTE = 20 WHERE SEQUENCIAL_NOTA_ENTRADA = 701");
            continue;
        }
        // ASSERT, because first() on an empty list would be invalid.
        ASSERT_EQ(dialogos.texts().size(), 1) << c.metodo;
        EXPECT_TRUE(dialogos.texts().first().contains(esperado)) << qPrintable(dialogos.texts().first());
        EXPECT_TRUE(d->isVisible()) << c.metodo << ": the dialog stays open";
        EXPECT_EQ(naNota("CODIGO_CLIENTE").toDouble(), 20) << c.metodo << ": nothing saved";
        EXPECT_EQ(d->PropriedadeRuralImpressao, 0);
        d->B_Cancela->click();
    }
}

TEST_P(NotaEntradaImpressaoDb, TheClientsCnpjComesFromTheSupplierAndCancelRevertsTheRow)
{
    metodo("METODO_P");
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET CODIGO_CLIENTE = 22 WHERE SEQUENCIAL_NOTA_ENTRADA = 701");
    forma.abre({701}, 701);
    {
        // The block destroys the first dialog before another one opens on the same dataset.
        auto d = abre();
        // Still null while the dialog is open: the supplier's CNPJ arrives with OK.
        EXPECT_TRUE(forma.Q_Nota_Entrada.fieldByName("CGC_CLIENTE").isNull());
        d->B_OK->click();
        EXPECT_EQ(d->result(), int(QDialog::Accepted));
        EXPECT_EQ(forma.Q_Nota_Entrada.fieldByName("CGC_CLIENTE").asString(), "11222333000181");
    }
    // a carrier and a client chosen in the searches, then Cancel: the row as before, nothing chosen
    dialogos.answerDialog<framework::TF_PesquisaGlobal2>([](framework::TF_PesquisaGlobal2& p) {
        // The answers are used in the order they were queued: this one, carrier 4, serves the
        // carrier's button clicked first below, and the next, client 20, the client's.
        EXPECT_TRUE(p.Query.locate(QStringLiteral("Código"), 4));
        p.B_OK->click();
        return p.result();
    });
    dialogos.answerDialog<framework::TF_PesquisaGlobal2>([](framework::TF_PesquisaGlobal2& p) {
        EXPECT_TRUE(p.Query.locate(QStringLiteral("Código"), 20));
        p.B_OK->click();
        return p.result();
    });
    auto d = abre();
    d->b_transportadora->click();
    d->b_Cliente->click();
    EXPECT_EQ(d->Lb_Transportadora->text(), QString::fromUtf8("TRANSPORTES SÃO JOÃO LTDA"));
    // The choices show in the dataset at once, before anything is saved; after Cancel the same
    // fields are back at client 22 and carrier 1.
    EXPECT_EQ(forma.Q_Nota_Entrada.fieldByName("CODIGO_CLIENTE").asFloat(), 20);
    EXPECT_EQ(forma.Q_Nota_Entrada.fieldByName("RAZAO_SOCIAL_CLIENTE").asString(), "PECUARIA BOA VISTA LTDA");
    d->B_Cancela->click();
    EXPECT_EQ(d->PropriedadeRuralImpressao, 0);
    EXPECT_EQ(forma.Q_Nota_Entrada.state(), db::DatasetState::Browse);
    EXPECT_EQ(forma.Q_Nota_Entrada.fieldByName("CODIGO_CLIENTE").asFloat(), 22);
    EXPECT_EQ(forma.Q_Nota_Entrada.fieldByName("SEQUENCIAL_TRANSPORTADORA").asFloat(), 1);
    EXPECT_FALSE(forma.Q_Nota_Entrada.updatesPending());
    EXPECT_EQ(naNota("CODIGO_CLIENTE").toDouble(), 22);
}

TEST_P(NotaEntradaImpressaoDb, F3OpensEachRowsSearch)
{
    metodo("METODO_A");
    auto d = abre();
    struct Caso {
        QWidget* edit;
        QToolButton* botao;
        bool abreComBotaoDesligado;
    };
    // The flag says whether F3 still opens the search while the row's button is disabled; this
    // holds for the carrier alone.
    const Caso casos[] = {{d->DBEdit1, d->b_Cliente, false}, {d->DBEdit2, d->b_transportadora, true},
                          {d->Edit_Propriedade, d->b_propriedade, false}};
    for (const Caso& c : casos) {
        for (bool ligado : {true, false}) {
            c.botao->setEnabled(ligado);
            // A higher count after the key press is the sign that a search opened, since the
            // scripted answer rejects it and leaves no other trace.
            const size_t antes = dialogos.dialogsRun().size();
            dialogos.answerDialog<framework::TF_PesquisaGlobal2>([](framework::TF_PesquisaGlobal2&) { return int(QDialog::Rejected); });
            c.edit->setFocus();
            QTest::keyClick(c.edit, Qt::Key_F3);
            const bool abriu = dialogos.dialogsRun().size() > antes;
            EXPECT_EQ(abriu, ligado || c.abreComBotaoDesligado) << qPrintable(c.edit->objectName()) << " enabled " << ligado;
            // No search took the queued answer, so it is cleared before the next pass queues its
            // own.
            if (!abriu)
                dialogos.clear();
            c.botao->setEnabled(true);
        }
    }
    EXPECT_EQ(forma.Q_Nota_Entrada.fieldByName("CODIGO_CLIENTE").asFloat(), 20) << "a cancelled search changes nothing";
}

TEST_P(NotaEntradaImpressaoDb, TheRouteByNfeUseAndEnvironment)
{
    metodo("METODO_P");
    QStringList nfe;
    instalaFabricaGeracaoNFe([&nfe] { return std::make_unique<GeracaoNFeGravada>(nfe); });
    struct Caso {
        int utilizaNfe, ambiente;
        const char* exportacao;   // the configured name
        bool confirma;
        int imprimeNota;          // the category prints its NF-e
        bool entregue;            // handed to the NF-e generation
        bool impresso;
        const char* mensagem;
    };
    // Without NF-e the layout prints; with it in environment 1 the invoice goes to the generation
    // alone, and in environment 2 to both when the category prints its NF-e. Blanks around the
    // configured name are ignored. An empty or unknown name ends in the message, and Cancel stops
    // the route with no message.
    const Caso casos[] = {
        {1, 1, "ex_imprime_nota_entrada_oltrevia", true, 1, true, false, ""},
        {0, 1, "ex_imprime_nota_entrada_oltrevia", true, 1, false, true, ""},
        {1, 2, " ex_imprime_nota_entrada_oltrevia ", true, 1, true, true, ""},
        {0, 1, "ex_imprime_nota_entrada_oltrevia", false, 1, false, false, ""},
        {0, 1, "", true, 1, false, false, "Não foi possível executar a impressão da nota!"},
        {0, 1, "ex_desconhecida", true, 1, false, false, "Não foi possível executar a impressão da nota!"},
        // a category without its NF-e: printed by the layout with no word of the NF-e file; with no
        // print to follow the generation says why no file was made
        {1, 2, "ex_imprime_nota_entrada_oltrevia", true, 0, false, true, ""},
        {1, 1, "ex_imprime_nota_entrada_oltrevia", true, 0, true, false, ""},
    };
    for (const Caso& c : casos) {
        exec(QStringLiteral("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET IMPRIME_NOTA_DEVOLUCAO = %1").arg(c.imprimeNota));
        forma.abre({701}, 701);
        // Written after the form is opened and still effective, so the layout's name is read when
        // the route runs.
        exec(QStringLiteral("UPDATE KAVRO.CONFIG_KAVRO SET IMPRIME_NOTA_ENTRADA = '%1'").arg(QString::fromLatin1(c.exportacao)));
        nfe.clear();
        dialogos.clear();
        // Queued ahead because the route opens the dialog itself. Clicking the real button runs
        // the dialog's own checks and saving, and its result tells the route whether to go on.
        dialogos.answerDialog<TF_Nota_Entrada_Impressao>([&c](TF_Nota_Entrada_Impressao& d) {
            (c.confirma ? d.B_OK : d.B_Cancela)->click();
            return d.result();
        });
        // A new printer for each row, so that the count of jobs sent starts at zero.
        Impressora imp;
        imprimeNotaDoFormulario(&forma, forma.Q_Nota_Entrada, &forma.DS_Nota_Entrada, imp.printer, c.utilizaNfe, c.ambiente);
        EXPECT_EQ(nfe.size(), c.entregue ? 1 : 0) << c.utilizaNfe << "/" << c.ambiente << " " << c.exportacao;
        EXPECT_EQ(imp.enviados.size(), c.impresso ? 1u : 0u) << c.utilizaNfe << "/" << c.ambiente << " " << c.exportacao;
        EXPECT_EQ(dialogos.texts().join(" | "), QString::fromUtf8(c.mensagem)) << c.exportacao;
    }
    // The installed factory refers to the local list nfe, so it is removed before that list goes
    // out of scope.
    instalaFabricaGeracaoNFe({});
    EXPECT_EQ(numeroDaNota(701), 1001) << "the first print numbered the invoice, the others reprinted it";
}

KAVRO_DB_TEST_SUITE(NotaEntradaImpressaoDb);
