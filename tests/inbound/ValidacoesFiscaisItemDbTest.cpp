// The fiscal checks of an inbound item with their exact messages, the fields they zero and the states
// they give the item editor's edits; and the switch of the automatic entry taxes.
#include "core/CoreDbTest.h"
#include "framework/dbcontrols/DBEdit.h"
#include "framework/dbcontrols/DBText.h"
#include "inbound/U_RegraImpostoEntrada.h"
#include "inbound/ValidacoesFiscaisItem.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QDateTime>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using inbound::EstadoCampo;
using framework::TDBEdit;
using framework::TDBText;

// Each name serves three times: as a Float field of the item, as the data field of one edit and as
// that edit's key in the map. A test that needs another numeric field adds it here.
const char* const kCampos[] = {"ICMS", "VALOR_ICMS_NFE", "IPI", "VALOR_IPI_NFE", "ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE",
                               "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE", "BASE_CALCULO_ISS", "ALIQUOTA_ISS", "VALOR_ISS"};

// The item row being edited with the item editor's edits over it.
struct ItemEditado {
    // The order matters: the fields are defined before the dataset opens, and the row is appended
    // before the edits are bound to it. The row is never posted, so the tests work on an item
    // still being typed, and set() can assign values without starting an edit.
    ItemEditado()
    {
        for (const char* c : kCampos)
            item.addField(QString::fromLatin1(c), db::FieldType::Float);
        item.addField(QStringLiteral("DESCRICAO_TIPO_CREDITO"), db::FieldType::String, 200);
        item.addField(QStringLiteral("DESCRICAO_BASE_CREDITO"), db::FieldType::String, 200);
        item.open();
        item.append();
        for (const char* c : kCampos) {
            // The window is the parent and deletes the edit; the map only keeps a pointer to it.
            auto* e = new TDBEdit(&janela);
            e->setDataSource(&ds);
            e->setDataField(QString::fromLatin1(c));
            edits[QString::fromLatin1(c)] = e;
        }
        for (const char* c : {"DESCRICAO_TIPO_CREDITO", "DESCRICAO_BASE_CREDITO"}) {
            auto* t = new TDBText(&janela);
            t->setDataSource(&ds);
            t->setDataField(QString::fromLatin1(c));
            textos[QString::fromLatin1(c)] = t;
        }
    }
    // A name missing from kCampos gives a null pointer here, not an error, so a misspelt name
    // shows up only when the pointer is used.
    TDBEdit* e(const char* c) { return edits.value(QString::fromLatin1(c)); }
    // Reads the dataset's field and not the edit's text, so a check that only changed what is
    // displayed would not pass.
    double v(const char* c) { return item.fieldByName(QString::fromLatin1(c)).asFloat(); }
    // Writes straight to the fields, as if the values were already in the row. Fields not named
    // keep what they had, which lets a test change one value between two calls.
    void set(std::initializer_list<std::pair<const char*, double>> valores)
    {
        for (const auto& [c, x] : valores)
            item.fieldByName(QString::fromLatin1(c)).setValue(x);
    }

    // Members are destroyed in reverse order, so the window and its edits go first, then the data
    // source, then the dataset they were bound to. Moving janela above these two would leave the
    // edits alive after their source.
    db::MemDataset item;
    db::DataSource ds{&item};
    QWidget janela;
    QMap<QString, TDBEdit*> edits;
    QMap<QString, TDBText*> textos;
};

// Holds the fiscal tables that the checks look up. Every refusal in the tests comes either from a
// code left out of these rows or from one present with the wrong operation, type or link.
class ValidacoesFiscaisDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip inside the base SetUp returns only from that function, so without this test the
        // inserts would run for a skipped test.
        if (IsSkipped())
            return;
        // The four IPI codes differ in one respect each: 50 is inbound and taxed, 51 is taxed with
        // the zero rate flag, 03 has the untaxed type 2, and 99 is outbound. Code 77 must stay
        // out, because a case uses it as unknown.
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('50', 'E', 1, 0)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('51', 'E', 1, 1)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('03', 'E', 2, 0)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('99', 'S', 1, 0)");
        // Same pattern as for IPI, with two more types: 98 has type 3, which leaves the edits
        // open, and 60 has type 9, which the check refuses without a message.
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('50', 'E', 1, 0)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('70', 'E', 2, 0)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('73', 'E', 1, 1)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('98', 'E', 3, 0)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('60', 'E', 9, 0)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('01', 'S', 1, 0)");
        // One inbound and one outbound operation; 1999, used below as an invalid CFOP, must not be
        // inserted.
        exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO) VALUES (1102, 'Compra para comercialização', 'E')");
        exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO) VALUES (5102, 'Venda', 'S')");
        exec("INSERT INTO KAVRO_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'Alíquota básica')");
        // Credit type 2 exists but is linked to 5102 only, so its refusal for 1102 tests the link
        // and not a missing code.
        exec("INSERT INTO KAVRO_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (2, 'Alíquota diferenciada')");
        exec("INSERT INTO KAVRO_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (1, 1102)");
        exec("INSERT INTO KAVRO_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (2, 5102)");
        exec("INSERT INTO KAVRO_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'Aquisição de bens para revenda')");
        // Credit base 2 is given no link at all, and base 1 is linked to 1102 only; both are
        // refused below for lack of the pair, though their codes exist.
        exec("INSERT INTO KAVRO_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (2, 'Aquisição de bens utilizados como insumo')");
        exec("INSERT INTO KAVRO_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (1, 1102)");
    }

    // GoogleTest builds a new fixture for each test but not for each case of a loop, so the loops
    // clear the messages themselves before comparing them.
    ui::ScopedScriptedDialogs dialogos;
};

// Turns each dialog into its kind and text, so an error reading X becomes "E:X". Comparing the
// whole list also checks the number and order of the dialogs: a second message or a warning in
// place of an error fails. Every kind other than Error is marked W.
QStringList erros(const ui::ScriptedDialogService& d)
{
    QStringList out;
    for (const auto& m : d.shown())
        out << QStringLiteral("%1:%2").arg(m.kind == ui::MessageKind::Error ? "E" : "W", m.text);
    return out;
}

TEST_P(ValidacoesFiscaisDb, IpiSituations)
{
    // valida is true for the check at save and false for the one made while editing. Code 51 shows
    // the difference: with rate 10 and value 5, editing locks the rate and zeroes both, while the
    // save leaves 10 and 5 as they are. The greater-than-zero demands are tested at save only.
    const struct {
        const char* caso;
        const char* cst;
        bool valida;
        double aliquota, valor;
        bool resultado;
        const char* mensagem;    // "" none
        bool bloqueado;          // rate edit locked and both zeroed
    } casos[] = {
        {"unknown", "77", true, 10, 5, false, "Código Situação Tributária de IPI não cadastrado. Por Favor verifique!", false},
        {"not inbound", "99", false, 10, 5, false, "Código Situação Tributária de IPI informado não é de operações de entrada. Por Favor verifique!", false},
        {"taxed, rate 0 at save", "50", true, 0, 5, false, "A alíquota de IPI deve ser maior que zero. Por favor verifique!", false},
        {"taxed, value 0 at save", "50", true, 10, 0, false, "O valor de IPI deve ser maior que zero. Por favor verifique!", false},
        {"taxed at save", "50", true, 10, 5, true, "", false},
        {"zero rate while editing", "51", false, 10, 5, true, "", true},
        {"zero rate at save: stays open", "51", true, 10, 5, true, "", false},
        {"untaxed while editing", "03", false, 10, 5, true, "", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        dialogos.clear();
        ItemEditado i;
        i.set({{"IPI", c.aliquota}, {"VALOR_IPI_NFE", c.valor}});
        i.e("IPI")->setEnabled(!c.bloqueado);    // the opposite of what the check must leave
        EXPECT_EQ(inbound::ValidaSituacaoTributariaIPI(QString::fromLatin1(c.cst), c.valida, i.e("IPI"), i.e("VALOR_IPI_NFE"), nullptr),
                  c.resultado);
        // An empty mensagem expects an empty list, so the accepted cases also prove that no dialog
        // was shown.
        EXPECT_EQ(erros(dialogos), *c.mensagem ? QStringList{QStringLiteral("E:") + QString::fromUtf8(c.mensagem)} : QStringList());
        // After a refusal this test says nothing about the edits, which still have the state
        // forced on them above.
        if (!c.resultado)
            continue;
        EXPECT_EQ(i.e("IPI")->isEnabled(), !c.bloqueado);
        // For code 03 the 10 and the 5 must both read 0; for code 50 they must come through
        // unchanged.
        EXPECT_EQ(i.v("IPI"), c.bloqueado ? 0 : c.aliquota);
        EXPECT_EQ(i.v("VALOR_IPI_NFE"), c.bloqueado ? 0 : c.valor);
    }
}

TEST_P(ValidacoesFiscaisDb, IpiReleaseBoxFollowsTheTaxedSituation)
{
    // The box starts ticked in both rounds, so the untaxed code has to clear it as well as disable
    // it, while the taxed one has to leave the tick alone.
    for (const auto& [cst, tributado] : {std::pair{"50", true}, std::pair{"03", false}}) {
        ItemEditado i;
        QCheckBox libera(&i.janela);
        libera.setChecked(true);
        // The item has no rate or value set, so valida is false: the greater-than-zero demands
        // belong to the check at save.
        ASSERT_TRUE(inbound::ValidaSituacaoTributariaIPI(QString::fromLatin1(cst), false, i.e("IPI"), i.e("VALOR_IPI_NFE"), &libera));
        EXPECT_EQ(libera.isEnabled(), tributado) << cst;
        EXPECT_EQ(libera.isChecked(), tributado) << cst;
        EXPECT_EQ(i.e("VALOR_IPI_NFE")->isReadOnly(), !tributado) << cst << ": value released only for a taxed situation";
    }
}

TEST_P(ValidacoesFiscaisDb, PisCofinsSituations)
{
    // PIS and COFINS are judged together: a zero in either one refuses the pair, as with COFINS
    // rate 0 beside PIS rate 1.65, and the message names both. Unlike zero-rated IPI at save, the
    // untaxed code 70 is locked and zeroed at save too.
    const struct {
        const char* caso;
        const char* cst;
        bool valida;
        double aliqPis, aliqCofins, valorPis, valorCofins;
        bool resultado;
        const char* mensagem;
        bool bloqueado;
    } casos[] = {
        {"unknown", "77", true, 1, 1, 1, 1, false, "Código Situação Tributária de PIS/Cofins não cadastrado. Por Favor verifique!", false},
        {"not inbound", "01", true, 1, 1, 1, 1, false, "Código Situação Tributária de PIS/Cofins informado não é de operações de entrada. Por Favor verifique!", false},
        {"COFINS rate 0 at save", "50", true, 1.65, 0, 1, 1, false, "A alíquota de PIS/Cofins deve ser maior que zero. Por favor verifique!", false},
        {"PIS value 0 at save", "50", true, 1.65, 7.6, 0, 1, false, "O valor de PIS/Cofins deve ser maior que zero. Por favor verifique!", false},
        {"taxed at save", "50", true, 1.65, 7.6, 1, 1, true, "", false},
        {"untaxed at save: zeroed", "70", true, 1.65, 7.6, 1, 1, true, "", true},
        {"zero rate", "73", false, 1.65, 7.6, 1, 1, true, "", true},
        {"type 3 opens", "98", false, 1.65, 7.6, 1, 1, true, "", false},
        {"other type: refused without a message", "60", false, 1.65, 7.6, 1, 1, false, "", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        dialogos.clear();
        ItemEditado i;
        i.set({{"ALIQUOTA_PERCENTUAL_PIS", c.aliqPis}, {"ALIQUOTA_PERCENTUAL_COFINS", c.aliqCofins}, {"VALOR_PIS_NFE", c.valorPis},
               {"VALOR_COFINS_NFE", c.valorCofins}});
        EXPECT_EQ(inbound::ValidaSituacaoTributariaPisCofins(QString::fromLatin1(c.cst), c.valida, i.e("ALIQUOTA_PERCENTUAL_PIS"),
                                                             i.e("VALOR_PIS_NFE"), i.e("ALIQUOTA_PERCENTUAL_COFINS"),
                                                             i.e("VALOR_COFINS_NFE"), nullptr, nullptr),
                  c.resultado);
        EXPECT_EQ(erros(dialogos), *c.mensagem ? QStringList{QStringLiteral("E:") + QString::fromUtf8(c.mensagem)} : QStringList());
        // Refused cases are checked here too, unlike in the IPI test: widgets start enabled, and a
        // refusal must not leave one of the four locked. Accepted cases lock or open all four as a
        // group.
        for (const char* campo : {"ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE"}) {
            EXPECT_EQ(i.e(campo)->isEnabled(), !c.bloqueado) << campo;
            // Only the locked cases compare values; the open ones are checked for their enabled
            // state alone.
            if (c.bloqueado) {
                EXPECT_EQ(i.v(campo), 0) << campo;
            }
        }
    }
}

TEST_P(ValidacoesFiscaisDb, CfopAndCreditsAllowedForIt)
{
    // The texts are compared exactly, so the space that ends some of them is part of what is
    // expected. 5102 is registered but outbound, 1999 is not registered, and each has its own
    // message.
    const struct {
        double cfop;
        bool resultado;
        const char* mensagem;
    } cfops[] = {
        {1102, true, ""},
        {5102, false, "O CFOP informado não é de Entrada! Por favor, verifique! "},
        {1999, false, "É necessário informar um CFOP válido! Por favor verifique!"},
    };
    for (const auto& c : cfops) {
        dialogos.clear();
        EXPECT_EQ(inbound::ValidaCFOPEntrada(c.cfop), c.resultado) << c.cfop;
        EXPECT_EQ(erros(dialogos), *c.mensagem ? QStringList{QStringLiteral("E:") + QString::fromUtf8(c.mensagem)} : QStringList());
    }

    // A credit is accepted only if its code is linked to the CFOP. For 1102, type 1 has its row
    // and yields its description, while type 2 has a row for 5102 only and is refused. The CFOP is
    // a double but has to appear in the message as 1102, with no decimals.
    const struct {
        bool tipo;               // credit type, else credit base
        double cfop, codigo;
        const char* descricao;   // nullptr: refused
        const char* mensagem;
    } creditos[] = {
        {true, 1102, 1, "Alíquota básica", ""},
        {true, 1102, 2, nullptr, "Tipo de Crédito não permitido para o CFOP 1102! "},
        {false, 1102, 1, "Aquisição de bens para revenda", ""},
        {false, 1102, 2, nullptr, "Base de Crédito não permitido para o CFOP 1102! "},
        {false, 5102, 1, nullptr, "Base de Crédito não permitido para o CFOP 5102! "},
    };
    for (const auto& c : creditos) {
        SCOPED_TRACE(c.mensagem);
        dialogos.clear();
        ItemEditado i;
        const char* campo = c.tipo ? "DESCRICAO_TIPO_CREDITO" : "DESCRICAO_BASE_CREDITO";
        // Old text is put in first, so that a refusal has to clear it: a description left from an
        // earlier code would otherwise pass unnoticed.
        i.item.fieldByName(QString::fromLatin1(campo)).setValue(QStringLiteral("anterior"));
        TDBText* texto = i.textos.value(QString::fromLatin1(campo));
        // The check receives only the label, yet the result is read from the item's field, so the
        // description must be written through the label's binding and not just displayed.
        const bool r = c.tipo ? inbound::ValidaTipoCreditoCFOP(texto, c.cfop, c.codigo)
                              : inbound::ValidaBaseCreditoCFOP(texto, c.cfop, c.codigo);
        EXPECT_EQ(r, c.descricao != nullptr);
        EXPECT_EQ(i.item.fieldByName(QString::fromLatin1(campo)).asString(), c.descricao ? QString::fromUtf8(c.descricao) : QString());
        EXPECT_EQ(erros(dialogos), *c.mensagem ? QStringList{QStringLiteral("E:") + QString::fromUtf8(c.mensagem)} : QStringList());
    }
}

TEST_P(ValidacoesFiscaisDb, IssReleaseBoxNeedsBaseAndRate)
{
    ItemEditado i;
    QCheckBox libera(&i.janela);
    libera.setChecked(true);
    i.set({{"BASE_CALCULO_ISS", 100}, {"ALIQUOTA_ISS", 0}});
    // The result is true although the box ends disabled and cleared, so it does not tell whether
    // the value was released; the widgets do. Here the base is 100 but the rate 0, which is enough
    // to keep the value closed.
    EXPECT_TRUE(inbound::LiberaEdicaoCampoCondicional(i.e("BASE_CALCULO_ISS"), i.e("ALIQUOTA_ISS"), i.e("VALOR_ISS"), &libera));
    EXPECT_FALSE(libera.isEnabled());
    EXPECT_FALSE(libera.isChecked());
    EXPECT_TRUE(i.e("VALOR_ISS")->isReadOnly());

    // The base keeps its 100 from the first call, so now both are above zero.
    i.set({{"ALIQUOTA_ISS", 5}});
    // The first call cleared the tick; it is set again because the value is expected to open with
    // the box both enabled and ticked.
    libera.setChecked(true);
    inbound::LiberaEdicaoCampoCondicional(i.e("BASE_CALCULO_ISS"), i.e("ALIQUOTA_ISS"), i.e("VALOR_ISS"), &libera);
    EXPECT_TRUE(libera.isEnabled());
    EXPECT_FALSE(i.e("VALOR_ISS")->isReadOnly());
    // The released edit must also be recognisable by its background colour.
    EXPECT_EQ(i.e("VALOR_ISS")->palette().color(QPalette::Base), QColor(255, 255, 174));
}

TEST_P(ValidacoesFiscaisDb, AutomaticEntryTaxSwitch)
{
    // Three states are walked in order: no configuration row, a row without a start, and a row
    // with one. Only the last turns the automatic taxes on, so the inserts must keep this
    // sequence.
    EXPECT_FALSE(inbound::ImpostoEntradaAutomaticoAtivo()) << "no configuration row";
    EXPECT_TRUE(inbound::InicioImpostoEntradaAutomatico().isNull());
    exec("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG) VALUES (1)");
    EXPECT_FALSE(inbound::ImpostoEntradaAutomaticoAtivo());
    // A row without a start yields 30 December 1899, the zero of Delphi's date type, and not a
    // null. A caller that tested only for null would take this for a real start, though the switch
    // is off.
    EXPECT_EQ(inbound::InicioImpostoEntradaAutomatico().toDateTime().date(), QDate(1899, 12, 30));
    exec("UPDATE KAVRO.CONFIG_KAVRO SET INICIO_IMPOSTO_ENTRADA_AUTO = '2024-03-01 08:30:00'");
    EXPECT_TRUE(inbound::ImpostoEntradaAutomaticoAtivo());
    // The time of day must survive too: 08:30 is compared along with the date.
    EXPECT_EQ(inbound::InicioImpostoEntradaAutomatico().toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(8, 30)));
}

// TEST_P only defines the tests; they run once the suite is instantiated with its parameters, so a
// new suite needs its own such line.
KAVRO_DB_TEST_SUITE(ValidacoesFiscaisDb);

} // namespace
} // namespace kavro::test
