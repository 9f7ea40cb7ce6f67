// The other-tax line dialog opened from the invoice editor's buttons: the type's exit (name, fixed
// rate, category warning, retention panel), the retention code's exit, the value from base and rate
// and the released value, the read-only line of a closed invoice, and the searches' SQL.
#include "FakeFormularios.h"
#include "NotaEntradaTestSupport.h"

#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Outra_Tributacao_Novo.h"
#include "inbound/tributos/OutraTributacaoNota.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"

#include <QFrame>
#include <QToolButton>

using namespace kavro;
using namespace kavro::test;
using inbound::TF_Nota_Entrada_Detalhe_Novo;
using inbound::TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo;

namespace {

// Exercises the other-tax line dialog in three ways: built alone without an invoice, opened from
// the editor on seeded invoices, and through its search queries run directly. In the fixture,
// comDialogo opens the dialog by the add or the modify button and hands it to the test's lambda.
// There campo and tipo fill fields and run the exits, and sai turns a refusal into false. The
// expectations depend on the tax types seeded in SetUp, which differ in fixed rate, retention code
// and permitted categories.
TEST(OutraTributacaoDialogo, MadeWithoutAnInvoiceWithItsCaptionAndTheControlsTheEditorReaches)
{
    // The editor context is shared state reached through a function; emptying it keeps an invoice
    // left by an earlier test out of this one.
    inbound::contextoEditorNota() = {};
    const auto f = inbound::criaNota_Entrada_Detalhe_Outra_Tributacao_Novo(nullptr);
    EXPECT_EQ(f->form().objectName(), QStringLiteral("TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo"));
    EXPECT_EQ(f->form().windowTitle(), QStringLiteral("Detalhes Imposto"));
    // The controls are looked up by object name, so renaming one breaks this test even where the
    // member keeps its name.
    for (const char* c : {"DBEdit4", "DBEdit1", "DBEdit2", "DBEdit3", "DBEdit5", "PanelCodigoRetencao", "chkLiberadoImposto"})
        EXPECT_NE(f->form().findChild<QWidget*>(QLatin1String(c)), nullptr) << c;
    EXPECT_FALSE(f->codigoRetencaoVisivel());
}

class OutraTributacaoDialogoDb : public NotaEntradaDbTest {
protected:
    FakesFormularios subDialogos;
    // Constructed after subDialogos and destroyed before it, so the real dialog is registered over
    // the fakes for the length of a test.
    framework::ScopedFormFactory<inbound::INota_Entrada_Detalhe_Outra_Tributacao_Novo> real{
        inbound::criaNota_Entrada_Detalhe_Outra_Tributacao_Novo};

    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        if (IsSkipped())
            return;
        // Type 21 has a free rate, and 22 a fixed rate of 1.5 and one permitted retention code,
        // 1708. Types 23 and 24 are not open to all categories: 23 lists none, 24 lists category
        // 1. Type 3 is the one the freight flag governs. Parent rows stand before the rows that
        // name them, which keeps foreign keys satisfied.
        const char* const linhas[] = {
            "INSERT INTO KAVRO_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE, BASE_CALCULO_CUMULATIVA, INCLUIR_DIRF)"
            " VALUES (21, 'INSS', 0, 1, 0)",
            "INSERT INTO KAVRO_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE, BASE_CALCULO_CUMULATIVA, INCLUIR_DIRF,"
            " TIPO_ALIQUOTA_IMP_RETENCAO, ALIQUOTA_FIXA_IMP_RETENCAO) VALUES (22, 'IRRF', 1, 1, 1, 'F', 1.5)",
            "INSERT INTO KAVRO_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE, BASE_CALCULO_CUMULATIVA,"
            " PERMITIR_TODAS_CATEGORIAS) VALUES (23, 'CSRF', 1, 1, 0)",
            "INSERT INTO KAVRO_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, PERMITIR_TODAS_CATEGORIAS) VALUES (24, 'FUNRURAL', 0)",
            "INSERT INTO KAVRO_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA (CODIGO_TIPO_IMPOSTO, SEQUENCIAL_CATEGORIA_ENTRADA) VALUES (24, 1)",
            "INSERT INTO KAVRO_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO) VALUES (3, 'PIS')",
            "INSERT INTO KAVRO_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 21)",
            "INSERT INTO KAVRO_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 22)",
            "INSERT INTO KAVRO_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 23)",
            "INSERT INTO KAVRO_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 24)",
            "INSERT INTO KAVRO_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 3)",
            "INSERT INTO KAVRO_FIS.TIPO_RETENCAO_IRRF (ID_TIPO_RETENCAO_IRRF, CODIGO_RETENCAO, DESCRICAO) VALUES (1, '1708', 'SERVICOS PJ')",
            "INSERT INTO KAVRO_FIS.TIPO_RETENCAO_IRRF (ID_TIPO_RETENCAO_IRRF, CODIGO_RETENCAO, DESCRICAO) VALUES (2, '0588', 'TRABALHO')",
            "INSERT INTO KAVRO_FIS.TIPO_IMPOSTO_RET_PERMITIDO (CODIGO_TIPO_IMPOSTO, ID_TIPO_RETENCAO_IRRF) VALUES (22, 1)",
        };
        for (const char* l : linhas)
            exec(QString::fromUtf8(l));
    }
    // An other-tax line of the invoice typed by hand.
    void linhaManual(int chave, int sequencial, int tipo)
    {
        // The amounts agree with each other: 100 x 1.5 / 100 = 1.5. The released flag is 0, so the
        // line starts as a computed one. The caller supplies the key and must keep it unique.
        exec(QString("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO,"
                     " CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, ORIGEM, DESTACADO, LIBERADO_IMPOSTO_CREDITADO)"
                     " VALUES (%1, %2, %3, 1, 100, 1.5, 1.5, 'M', 1, 0)")
                 .arg(sequencial)
                 .arg(chave)
                 .arg(tipo));
    }
    // The dialog from the editor's add (or modify) button; `noDialogo` acts while it is shown.
    void comDialogo(int chave, bool adiciona,
                    const std::function<void(TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo&)>& noDialogo)
    {
        naTela(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            // The test's checks live inside the lambda; without this flag a dialog that never
            // opened would let the test pass unnoticed.
            bool aberto = false;
            dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo"), [&](QDialog& d) {
                aberto = true;
                noDialogo(e, dynamic_cast<TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo&>(d));
                return 0;
            });
            // The handlers are called directly, with the button enabled first, so the test does
            // not depend on the state the editor gave it. Modify acts on the line the editor has
            // current, which is why those tests insert a line beforehand.
            if (adiciona) {
                e.b_add_tributacao->setEnabled(true);
                e.b_add_tributacaoClick(e.b_add_tributacao);
            } else {
                e.b_modifica_tributacao->setEnabled(true);
                e.b_modifica_tributacaoClick(e.b_modifica_tributacao);
            }
            EXPECT_TRUE(aberto);
        });
    }
    // Returns a reference to the dataset's own field, so a set through it changes the row the
    // dialog is editing.
    static db::Field& campo(TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo& d, const char* nome)
    {
        return d.MainTable->fieldByName(QLatin1String(nome));
    }
    // The exit may throw Abort when the type is refused; tests that expect this wrap the call in
    // sai.
    static void tipo(TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo& d, int codigo)
    {
        campo(d, "CODIGO_TIPO_IMPOSTO").setAsInteger(codigo);
        d.DBEdit4Exit(d.DBEdit4);
    }
    // The exit run as the control does it: a refusal (Abort) answers False.
    static bool sai(const std::function<void()>& saida)
    {
        // Abort alone is turned into false. Another exception passes through and fails the test,
        // so a database error is not taken for a refusal.
        try {
            saida();
            return true;
        } catch (const Abort&) {
            return false;
        }
    }
    // Runs a search's SQL without its window. Parameters are bound between setting the text and
    // opening, and the first column is returned in the query's own order, so comparisons also
    // check the sorting.
    QStringList codigos(const QStringList& sql, const std::function<void(db::Query&)>& vincula)
    {
        db::Query q(db());
        q.sql() = sql;
        vincula(q);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }
};

// One dialog walks through several types in turn, so each step also checks that the state left by
// the previous type is undone.
TEST_P(OutraTributacaoDialogoDb, TheTypesExitSetsNameRateAndRetentionPanel)
{
    const int chave = insereNota({.numero = 9310});
    comDialogo(chave, true, [&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo& d) {
        EXPECT_TRUE(d.DBEdit4->isEnabled());
        EXPECT_TRUE(d.b_imposto->isEnabled());

        // a fixed-rate withholding that asks for the retention code
        tipo(d, 22);
        // Name and rate come from the type's row. The rate edit is locked because the type fixes
        // it at 1.5.
        EXPECT_EQ(campo(d, "NOME_IMPOSTO").asString(), QStringLiteral("IRRF"));
        EXPECT_DOUBLE_EQ(campo(d, "ALIQUOTA").asFloat(), 1.5);
        EXPECT_FALSE(d.DBEdit2->isEnabled());
        EXPECT_TRUE(d.codigoRetencaoVisivel());

        // the retention code: 0, one the type does not permit, then a permitted one
        struct Caso {
            const char* codigo;
            QString aviso;   // empty: accepted
        };
        // Code 0 has no row, 0588 exists but is not linked to type 22, and 1708 is linked to it.
        // The two refusals therefore carry different messages.
        for (const Caso& c : {Caso{"0", inbound::msgCodigoRetencaoNaoLocalizado()}, Caso{"0588", inbound::msgCodigoRetencaoNaoPermitido()},
                              Caso{"1708", {}}}) {
            SCOPED_TRACE(c.codigo);
            campo(d, "CODIGO_RETENCAO").setAsString(QLatin1String(c.codigo));
            dialogs->clear();
            // An empty aviso means acceptance, so the exit must return true exactly when no
            // message is expected.
            EXPECT_EQ(sai([&] { d.DBEdit5Exit(d.DBEdit5); }), c.aviso.isEmpty());
            EXPECT_EQ(dialogs->texts(), c.aviso.isEmpty() ? QStringList{} : QStringList{c.aviso});
        }
        EXPECT_EQ(campo(d, "DESCRICAO_CODIGO_RETENCAO").asString(), QStringLiteral("SERVICOS PJ"));

        // a type that does not ask for it hides the panel and clears the code; its rate is free
        tipo(d, 21);
        // Moving from 22 to 21 must also drop the accepted 1708; otherwise a code would stay on a
        // line whose panel no longer shows it.
        EXPECT_FALSE(d.codigoRetencaoVisivel());
        EXPECT_TRUE(campo(d, "CODIGO_RETENCAO").isNull());
        EXPECT_TRUE(d.DBEdit2->isEnabled());

        // a type listed for other categories only: the warning, and the exit stops there
        dialogs->clear();
        EXPECT_FALSE(sai([&] { tipo(d, 23); }));
        EXPECT_EQ(dialogs->texts(), QStringList{inbound::msgTipoImpostoForaCategoria()});
        // The name is already filled in when the category check aborts, so a refused type still
        // shows what was typed.
        EXPECT_EQ(campo(d, "NOME_IMPOSTO").asString(), QStringLiteral("CSRF"));
        // listed for the invoice's category
        EXPECT_TRUE(sai([&] { tipo(d, 24); }));
        // Discards the unsaved line before the dialog goes away.
        d.MainTable->cancel();
    });
}

TEST_P(OutraTributacaoDialogoDb, TheValueFollowsBaseAndRateUnlessReleasedAndReadsBackUnrounded)
{
    const int chave = insereNota({.numero = 9311});
    comDialogo(chave, true, [&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo& d) {
        tipo(d, 21);
        // The rate goes in before the base, and the result is checked once both exits have run:
        // 1000 x 1.5 / 100 = 15. The value edit is read-only as long as the line is not released.
        campo(d, "ALIQUOTA").setAsFloat(1.5);
        d.DBEdit2Exit(d.DBEdit2);
        campo(d, "BASE_CALCULO").setAsFloat(1000);
        d.DBEdit1Exit(d.DBEdit1);
        EXPECT_DOUBLE_EQ(campo(d, "IMPOSTO_CREDITADO").asFloat(), 15);
        EXPECT_TRUE(d.DBEdit3->isReadOnly());

        // released: the typed value stays while base and rate do not change
        d.chkLiberadoImposto->setChecked(true);
        d.chkLiberadoImpostoClick(d.chkLiberadoImposto);
        EXPECT_EQ(campo(d, "LIBERADO_IMPOSTO_CREDITADO").asInteger(), 1);
        EXPECT_FALSE(d.DBEdit3->isReadOnly());
        // 14 differs from the computed 15 on purpose: both exits run with base and rate unchanged,
        // and a recomputation would show at once.
        campo(d, "IMPOSTO_CREDITADO").setAsFloat(14);
        d.DBEdit1Exit(d.DBEdit1);
        d.DBEdit2Exit(d.DBEdit2);
        EXPECT_DOUBLE_EQ(campo(d, "IMPOSTO_CREDITADO").asFloat(), 14);

        // a changed base clears the flag and recomputes, unrounded
        campo(d, "BASE_CALCULO").setAsFloat(123.45);
        d.DBEdit1Exit(d.DBEdit1);
        EXPECT_FALSE(d.chkLiberadoImposto->isChecked());
        EXPECT_EQ(campo(d, "LIBERADO_IMPOSTO_CREDITADO").asInteger(), 0);
        EXPECT_TRUE(d.DBEdit3->isReadOnly());
        // 123.45 x 1.5 / 100 = 1.85175, while rounding to cents would give 1.85.
        EXPECT_DOUBLE_EQ(campo(d, "IMPOSTO_CREDITADO").asFloat(), 1.851750);
        d.B_GravaClick(d.B_Grava);
    });
    // Reads the row back with a separate query after the dialog has closed, which proves the
    // stored column keeps the extra decimals and that the cleared flag was saved too.
    db::Query q(db());
    q.sql() << QStringLiteral("SELECT IMPOSTO_CREDITADO, LIBERADO_IMPOSTO_CREDITADO FROM KAVRO_MAT.TRIBUTACAO_ENTRADA"
                              " WHERE SEQUENCIAL_NOTA_ENTRADA = %1 AND CODIGO_TIPO_IMPOSTO = 21")
                   .arg(chave);
    q.open();
    // Stops here when the save stored nothing, before the fields of a missing row are read.
    ASSERT_FALSE(q.isEmpty());
    EXPECT_DOUBLE_EQ(q.field(0).asFloat(), 1.85175);
    EXPECT_EQ(q.field(1).asInteger(), 0);
}

// Covers three openings by the modify button: an open invoice, a type outside the invoice's
// category, and two closed situations.
TEST_P(OutraTributacaoDialogoDb, ALineOfAClosedInvoiceIsShownOnlyAndAChangedLineKeepsItsType)
{
    const int aberta = insereNota({.numero = 9312});
    // Type 22 brings both the fixed rate and the retention code, so the locked rate and the
    // visible panel can be checked on one line.
    linhaManual(aberta, 93120, 22);
    comDialogo(aberta, false, [&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo& d) {
        EXPECT_FALSE(d.DBEdit4->isEnabled());
        EXPECT_FALSE(d.b_imposto->isEnabled());
        EXPECT_FALSE(d.DBEdit2->isEnabled());   // fixed rate
        EXPECT_TRUE(d.DBEdit1->isEnabled());
        EXPECT_TRUE(d.B_Grava->isEnabled());
        EXPECT_TRUE(d.codigoRetencaoVisivel());
        d.MainTable->cancel();
    });

    // a line whose type no longer serves the invoice's category: the warning as it opens
    const int fora = insereNota({.numero = 9315});
    linhaManual(fora, 93150, 23);
    comDialogo(fora, false, [&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo& d) {
        // Looks for the warning among the texts instead of comparing the whole list, since opening
        // the editor and dialog may add others.
        EXPECT_TRUE(dialogs->texts().contains(inbound::msgTipoImpostoForaCategoria()));
        d.MainTable->cancel();
    });

    for (const char* situacao : {"F", "C"}) {
        SCOPED_TRACE(situacao);
        // Each situation gets its own invoice number, and the line key below is derived from the
        // invoice key, so the second pass does not collide with the first.
        const int chave = insereNota({.numero = situacao[0] == 'F' ? 9313 : 9314, .situacao = QLatin1String(situacao)});
        // Type 21 has a free rate, so the disabled rate edit below is due to the invoice's
        // situation and not to a fixed rate.
        linhaManual(chave, chave * 10, 21);
        comDialogo(chave, false, [&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo& d) {
            // The element type is spelled out because the controls are pointers to different
            // classes, from which the compiler could not deduce a common list type.
            for (QWidget* w : std::initializer_list<QWidget*>{d.DBEdit4, d.DBEdit1, d.DBEdit2, d.DBEdit3, d.DBEdit5, d.chkLiberadoImposto,
                                                              d.B_Novo, d.B_Grava, d.b_imposto, d.b_CodigoRetencao})
                EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
            d.MainTable->cancel();
        });
    }
}

TEST_P(OutraTributacaoDialogoDb, TheSearchesOfferTheTypesOfCountryCategoryAndFreightFlag)
{
    const auto tipos = [&](double categoria, double frete) {
        return codigos(inbound::sqlPesquisaTipoImpostoOutra(), [&](db::Query& q) {
            // The permitted types were stored under ID_PAIS 1, so the query must find that id from
            // the country code 55 by itself.
            q.paramByName(QStringLiteral("codigo_pais")).setAsFloat(55);
            q.paramByName(QStringLiteral("sequencial_categoria_entrada")).setAsFloat(categoria);
            q.paramByName(QStringLiteral("eh_frete")).setAsFloat(frete);
        });
    };
    // Type 23 is absent because it lists no category, and type 3 because the freight flag is 0.
    // With category 2, type 24 drops out as well.
    EXPECT_EQ(tipos(1, 0), (QStringList{"21", "22", "24"}));
    EXPECT_EQ(tipos(2, 0), (QStringList{"21", "22"}));
    // 3 comes before 21, so the order is numeric; sorted as text it would be last.
    EXPECT_EQ(tipos(1, 1), (QStringList{"3", "21", "22", "24"}));   // a freight invoice may take PIS
    EXPECT_EQ(codigos(inbound::sqlPesquisaCodigoRetencao(),
                      [](db::Query& q) { q.paramByName(QStringLiteral("codigo_tipo_imposto")).setAsFloat(22); }),
              QStringList{"1708"});
    // The look-up of a typed code must agree with the search: type 3 is found with the last
    // argument at 1 and not at 0.
    EXPECT_FALSE(inbound::buscaTipoImpostoOutra(db(), 3, 1, 0).has_value());
    EXPECT_TRUE(inbound::buscaTipoImpostoOutra(db(), 3, 1, 1).has_value());
}

} // namespace

// Instantiates the TEST_P tests of the fixture; the plain TEST at the top needs no such line.
KAVRO_DB_TEST_SUITE(OutraTributacaoDialogoDb);
