// The fiscal checks of an inbound item with their exact messages, the fields they zero and the states
// they give the item editor's edits; and the switch of the automatic entry taxes.
#include "core/CoreDbTest.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/tributos/U_RegraImpostoEntrada.h"
#include "inbound/editoritem/ValidacoesFiscaisTela.h"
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

// Every name here becomes a Float field of the row and also gets one edit bound to it, so a name
// added to this list can be used at once with e(), v() and set().
const char* const kCampos[] = {"ICMS", "VALOR_ICMS_NFE", "IPI", "VALOR_IPI_NFE", "ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE",
                               "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE", "BASE_CALCULO_ISS", "ALIQUOTA_ISS", "VALOR_ISS"};

// The item row being edited with the item editor's edits over it.
struct ItemEditado {
    // The fields come first, then open and append give the row its place, and only then are the
    // controls bound. The values stay unset until a test calls set().
    ItemEditado()
    {
        for (const char* c : kCampos)
            item.addField(QString::fromLatin1(c), db::FieldType::Float);
        // The two descriptions are text, so they stay out of kCampos, whose names all become Float
        // fields.
        item.addField(QStringLiteral("DESCRICAO_TIPO_CREDITO"), db::FieldType::String, 200);
        item.addField(QStringLiteral("DESCRICAO_BASE_CREDITO"), db::FieldType::String, 200);
        item.open();
        item.append();
        for (const char* c : kCampos) {
            // The window is the parent and deletes the control; the map only keeps a plain pointer
            // for lookup.
            auto* e = new TDBEdit(&janela);
            e->setDataSource(&ds);
            e->setDataField(QString::fromLatin1(c));
            edits[QString::fromLatin1(c)] = e;
        }
        // The credit checks write their description through a bound text control instead of an
        // edit, hence the separate map.
        for (const char* c : {"DESCRICAO_TIPO_CREDITO", "DESCRICAO_BASE_CREDITO"}) {
            auto* t = new TDBText(&janela);
            t->setDataSource(&ds);
            t->setDataField(QString::fromLatin1(c));
            textos[QString::fromLatin1(c)] = t;
        }
    }
    // A name outside kCampos gives a null pointer, since QMap::value falls back to a default
    // value.
    TDBEdit* e(const char* c) { return edits.value(QString::fromLatin1(c)); }
    // Reads the row and not the edit's text, so an expected 0 proves that the check changed the
    // data itself.
    double v(const char* c) { return item.fieldByName(QString::fromLatin1(c)).asFloat(); }
    // Writes only the fields named, the others keeping what they had. The ISS test relies on it:
    // its second call gives just the rate and the base stays 100.
    void set(std::initializer_list<std::pair<const char*, double>> valores)
    {
        for (const auto& [c, x] : valores)
            item.fieldByName(QString::fromLatin1(c)).setValue(x);
    }

    // The order of these members matters. The data source is built from the address of the row,
    // and destruction runs backwards: the window takes its controls with it while the data source
    // and the row they are bound to still exist.
    db::MemDataset item;
    db::DataSource ds{&item};
    QWidget janela;
    QMap<QString, TDBEdit*> edits;
    QMap<QString, TDBText*> textos;
};

// Adds to the database fixture the situation, CFOP and credit rows that the checks look up.
// GoogleTest builds a new fixture object for each test, so the scripted dialogs start anew there,
// but not between the cases of a loop inside one test.
class ValidacoesFiscaisDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this test the
        // inserts below would still run.
        if (IsSkipped())
            return;
        // The IPI codes differ in one thing each: 50 is type 1 and taxed, 51 is type 1 with the
        // zero rate flag, 03 is type 2 and 99 has operation S instead of E. Code 77 is left out on
        // purpose as the unknown one.
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('50', 'E', 1, 0)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('51', 'E', 1, 1)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('03', 'E', 2, 0)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('99', 'S', 1, 0)");
        // Same scheme for PIS/COFINS, with two more types: 98 has type 3, which opens the edits,
        // and 60 has type 9, which no other row uses and which the check refuses without a
        // message.
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('50', 'E', 1, 0)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('70', 'E', 2, 0)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('73', 'E', 1, 1)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('98', 'E', 3, 0)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('60', 'E', 9, 0)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('01', 'S', 1, 0)");
        // 1102 is an inbound CFOP and 5102 an outbound one. 1999 must stay absent, as the CFOP
        // test uses it for a code that does not exist.
        exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO) VALUES (1102, 'Compra para comercialização', 'E')");
        exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO) VALUES (5102, 'Venda', 'S')");
        exec("INSERT INTO KAVRO_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'Alíquota básica')");
        exec("INSERT INTO KAVRO_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (2, 'Alíquota diferenciada')");
        // Credit type 2 exists but is linked only to 5102, so asking for it with 1102 tests the
        // link and not a missing code.
        exec("INSERT INTO KAVRO_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (1, 1102)");
        exec("INSERT INTO KAVRO_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (2, 5102)");
        exec("INSERT INTO KAVRO_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'Aquisição de bens para revenda')");
        // Credit base 2 has a description and no link to any CFOP, so it must be refused for 1102
        // although the code itself is found.
        exec("INSERT INTO KAVRO_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (2, 'Aquisição de bens utilizados como insumo')");
        exec("INSERT INTO KAVRO_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (1, 1102)");
    }

    // Keeps the messages the checks show, so they can be compared. The loops clear it before each
    // case, or the messages of earlier cases would be counted again.
    ui::ScopedScriptedDialogs dialogos;
};

// Turns the messages into one list in the order shown, "E:text" for an error and "W:text" for any
// other kind. Comparing whole lists also catches a message too many, and an accepted case has to
// give an empty list.
QStringList erros(const ui::ScriptedDialogService& d)
{
    QStringList out;
    for (const auto& m : d.shown())
        out << QStringLiteral("%1:%2").arg(m.kind == ui::MessageKind::Error ? "E" : "W", m.text);
    return out;
}

TEST_P(ValidacoesFiscaisDb, IpiSituations)
{
    const struct {
        const char* caso;
        const char* cst;
        // True for the check at save, which demands a rate and a value above zero; false while the
        // item is being edited, when an untaxed code locks and zeroes. Code 51 shows both: with 10
        // and 5 it zeroes them while editing and leaves them alone at save.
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
        // A new row and new controls for each case, so a lock or a zero left by one case cannot
        // reach the next.
        ItemEditado i;
        i.set({{"IPI", c.aliquota}, {"VALOR_IPI_NFE", c.valor}});
        i.e("IPI")->setEnabled(!c.bloqueado);    // the opposite of what the check must leave
        // No release box is given here, so the check has to work without one; the box has its own
        // test below.
        EXPECT_EQ(inbound::ValidaSituacaoTributariaIPI(QString::fromLatin1(c.cst), c.valida, i.e("IPI"), i.e("VALOR_IPI_NFE"), nullptr),
                  c.resultado);
        EXPECT_EQ(erros(dialogos), *c.mensagem ? QStringList{QStringLiteral("E:") + QString::fromUtf8(c.mensagem)} : QStringList());
        // A refused case is judged by its result and message alone; the states of the edits are
        // compared only for accepted ones.
        if (!c.resultado)
            continue;
        EXPECT_EQ(i.e("IPI")->isEnabled(), !c.bloqueado);
        // For a locked case the 10 and 5 set above must both have become 0; otherwise both must
        // come back unchanged.
        EXPECT_EQ(i.v("IPI"), c.bloqueado ? 0 : c.aliquota);
        EXPECT_EQ(i.v("VALOR_IPI_NFE"), c.bloqueado ? 0 : c.valor);
    }
}

// The box that lets the user type the IPI value by hand is usable only for a taxed code, and the
// value edit follows it.
TEST_P(ValidacoesFiscaisDb, IpiReleaseBoxFollowsTheTaxedSituation)
{
    for (const auto& [cst, tributado] : {std::pair{"50", true}, std::pair{"03", false}}) {
        ItemEditado i;
        // Declared after the item so that it is destroyed first and leaves its parent window,
        // which would otherwise try to delete an object on the stack.
        QCheckBox libera(&i.janela);
        // Starts checked, so code 03 proves that the check really clears it, while for 50 the mark
        // must survive.
        libera.setChecked(true);
        ASSERT_TRUE(inbound::ValidaSituacaoTributariaIPI(QString::fromLatin1(cst), false, i.e("IPI"), i.e("VALOR_IPI_NFE"), &libera));
        EXPECT_EQ(libera.isEnabled(), tributado) << cst;
        EXPECT_EQ(libera.isChecked(), tributado) << cst;
        EXPECT_EQ(i.e("VALOR_IPI_NFE")->isReadOnly(), !tributado) << cst << ": value released only for a taxed situation";
    }
}

TEST_P(ValidacoesFiscaisDb, PisCofinsSituations)
{
    const struct {
        const char* caso;
        const char* cst;
        bool valida;
        // The two taxes are checked together: one zero among the two rates, or among the two
        // values, is enough to refuse. PIS 1.65 with COFINS 0 gives the rate message, and PIS
        // value 0 with COFINS value 1 gives the value message.
        double aliqPis, aliqCofins, valorPis, valorCofins;
        bool resultado;
        const char* mensagem;
        // Unlike IPI, an untaxed code locks and zeroes at save too: code 70 with valida true must
        // end with all four fields at 0.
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
        // The last two arguments are null, so the check runs without release boxes.
        EXPECT_EQ(inbound::ValidaSituacaoTributariaPisCofins(QString::fromLatin1(c.cst), c.valida, i.e("ALIQUOTA_PERCENTUAL_PIS"),
                                                             i.e("VALOR_PIS_NFE"), i.e("ALIQUOTA_PERCENTUAL_COFINS"),
                                                             i.e("VALOR_COFINS_NFE"), nullptr, nullptr),
                  c.resultado);
        EXPECT_EQ(erros(dialogos), *c.mensagem ? QStringList{QStringLiteral("E:") + QString::fromUtf8(c.mensagem)} : QStringList());
        // The four edits are compared in refused cases as well, where a refusal must leave them
        // all enabled.
        for (const char* campo : {"ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE"}) {
            EXPECT_EQ(i.e(campo)->isEnabled(), !c.bloqueado) << campo;
            // Only a locked case has its values compared; for the others just the enabled state is
            // checked.
            if (c.bloqueado) {
                EXPECT_EQ(i.v(campo), 0) << campo;
            }
        }
    }
}

TEST_P(ValidacoesFiscaisDb, CfopAndCreditsAllowedForIt)
{
    // One CFOP for each outcome: inbound, outbound and not registered. The texts are compared
    // exactly, the trailing space of the outbound message included.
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

    const struct {
        bool tipo;               // credit type, else credit base
        double cfop, codigo;
        // The text the field must hold after an accepted credit. A null pointer marks a refusal,
        // from which the expected result and an emptied field are both derived.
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
        // An old description is put in first, so an accepted credit has to overwrite it and a
        // refused one has to clear it. With 1102 and type 2, "anterior" must be gone and not left
        // beside a refused code.
        i.item.fieldByName(QString::fromLatin1(campo)).setValue(QStringLiteral("anterior"));
        TDBText* texto = i.textos.value(QString::fromLatin1(campo));
        // Both checks take the same arguments and differ in the link table they follow and in
        // their message. Base 1 is accepted for 1102 and refused for 5102, as its only link is to
        // 1102.
        const bool r = c.tipo ? inbound::ValidaTipoCreditoCFOP(texto, c.cfop, c.codigo)
                              : inbound::ValidaBaseCreditoCFOP(texto, c.cfop, c.codigo);
        EXPECT_EQ(r, c.descricao != nullptr);
        // A null QString equals an empty one, so this holds whether the cleared field reads as
        // null or as empty text.
        EXPECT_EQ(i.item.fieldByName(QString::fromLatin1(campo)).asString(), c.descricao ? QString::fromUtf8(c.descricao) : QString());
        EXPECT_EQ(erros(dialogos), *c.mensagem ? QStringList{QStringLiteral("E:") + QString::fromUtf8(c.mensagem)} : QStringList());
    }
}

TEST_P(ValidacoesFiscaisDb, IssReleaseBoxNeedsBaseAndRate)
{
    ItemEditado i;
    QCheckBox libera(&i.janela);
    libera.setChecked(true);
    // Base 100 with rate 0: one of the two missing is enough to keep the ISS value locked.
    i.set({{"BASE_CALCULO_ISS", 100}, {"ALIQUOTA_ISS", 0}});
    // The result is true even though the box ends up locked, so it cannot be read as "released";
    // the state of the box tells that.
    EXPECT_TRUE(inbound::LiberaEdicaoCampoCondicional(i.e("BASE_CALCULO_ISS"), i.e("ALIQUOTA_ISS"), i.e("VALOR_ISS"), &libera));
    EXPECT_FALSE(libera.isEnabled());
    EXPECT_FALSE(libera.isChecked());
    EXPECT_TRUE(i.e("VALOR_ISS")->isReadOnly());

    i.set({{"ALIQUOTA_ISS", 5}});
    // The call above cleared the box, so it is checked again here; the value edit is expected to
    // be released with the box both enabled and checked.
    libera.setChecked(true);
    inbound::LiberaEdicaoCampoCondicional(i.e("BASE_CALCULO_ISS"), i.e("ALIQUOTA_ISS"), i.e("VALOR_ISS"), &libera);
    EXPECT_TRUE(libera.isEnabled());
    EXPECT_FALSE(i.e("VALOR_ISS")->isReadOnly());
    // A released edit is also marked by its background, here a pale yellow, and the exact colour
    // is part of what is tested.
    EXPECT_EQ(i.e("VALOR_ISS")->palette().color(QPalette::Base), QColor(255, 255, 174));
}

TEST_P(ValidacoesFiscaisDb, IcmsSituations)
{
    // These codes are added here because only this test needs them: 000 taxed, 051 taxed but
    // deferred, 040 untaxed and 090 of type 3.
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, DIFERIMENTO) VALUES ('000', 1, 0)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, DIFERIMENTO) VALUES ('051', 1, 1)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, DIFERIMENTO) VALUES ('040', 2, 0)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, DIFERIMENTO) VALUES ('090', 3, 0)");
    // Category 7 has the ST reimbursement flag and 8 does not, so the same code 000 with rate and
    // value 0 is accepted under 7 and refused under 8.
    exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, RESSARCIMENTO_ST) VALUES (7, 'Ressarcimento ST', 1)");
    exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, RESSARCIMENTO_ST) VALUES (8, 'Compras', 0)");
    const char* taxa = "A alíquota de ICMS deve ser maior que zero. Por favor verifique!";
    const struct {
        const char* caso;
        const char* cst;
        bool valida;
        // With rate and value both 0 only the rate is reported, as the check stops at the first
        // failure. Rate 12 with value 0 reaches the value message, unless the code is deferred
        // like 051.
        double aliquota, valor, transferencia;
        // The category travels as text. "x" is no number and counts as 0, a key without a row
        // here, so the normal checks apply and rate 0 is refused.
        const char* categoria;
        bool resultado;
        const char* mensagem;
        bool bloqueado;     // rate edit locked, rate and value zeroed
        // While editing, the box is on for a taxed code, and also for 090 on a transfer invoice.
        // Code 040 on the same kind of invoice still locks.
        bool caixa;         // "libera" box enabled (editing only)
    } casos[] = {
        {"unknown", "999", true, 12, 10, 0, "8", false, "Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!", false, false},
        {"taxed, rate 0 at save: only the rate message, edit open", "000", true, 0, 0, 0, "8", false, taxa, false, false},
        {"taxed, value 0 at save", "000", true, 12, 0, 0, "8", false, "O valor de ICMS deve ser maior que zero. Por favor verifique!", false, false},
        {"deferred ICMS with value 0", "051", true, 12, 0, 0, "8", true, "", false, false},
        {"ST reimbursement: no value checks", "000", true, 0, 0, 0, "7", true, "", false, false},
        {"a category key that is no number counts as 0", "000", true, 0, 0, 0, "x", false, taxa, false, false},
        {"untaxed while editing: zeroed and locked", "040", false, 12, 10, 0, "8", true, "", true, false},
        {"untaxed at save: left open", "040", true, 12, 10, 0, "8", true, "", false, false},
        {"transfer invoice, 090 while editing: open, box on", "090", false, 12, 10, 1, "8", true, "", false, true},
        {"transfer invoice, other untaxed: locked", "040", false, 12, 10, 1, "8", true, "", true, false},
        {"taxed while editing: box on", "000", false, 12, 10, 0, "8", true, "", false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        dialogos.clear();
        ItemEditado i;
        QCheckBox libera(&i.janela);
        libera.setChecked(true);
        i.set({{"ICMS", c.aliquota}, {"VALOR_ICMS_NFE", c.valor}});
        i.e("ICMS")->setEnabled(!c.bloqueado);
        // The box is handed over only while editing; at save a null pointer takes its place, so
        // its state is compared only for the editing cases further down.
        EXPECT_EQ(inbound::ValidaSituacaoTributariaICMS(QString::fromLatin1(c.cst), c.valida, i.e("ICMS"), c.transferencia,
                                                        i.e("VALOR_ICMS_NFE"), c.valida ? nullptr : &libera,
                                                        QString::fromLatin1(c.categoria), 0),
                  c.resultado);
        EXPECT_EQ(erros(dialogos), *c.mensagem ? QStringList{QStringLiteral("E:") + QString::fromUtf8(c.mensagem)} : QStringList());
        // Only the unknown code skips the states. The other refusals go on and must leave the rate
        // edit open and both values as they were.
        if (QLatin1String(c.cst) == QLatin1String("999"))
            continue;
        EXPECT_EQ(i.e("ICMS")->isEnabled(), !c.bloqueado);
        EXPECT_EQ(i.v("ICMS"), c.bloqueado ? 0 : c.aliquota);
        EXPECT_EQ(i.v("VALOR_ICMS_NFE"), c.bloqueado ? 0 : c.valor);
        if (!c.valida) {
            EXPECT_EQ(libera.isEnabled(), c.caixa);
            // The value edit is writable exactly when the box is enabled, since the box started
            // checked.
            EXPECT_EQ(i.e("VALOR_ICMS_NFE")->isReadOnly(), !c.caixa);
        }
    }
}

TEST_P(ValidacoesFiscaisDb, PisCofinsForASupplierWhoIsANaturalPerson)
{
    // This code is marked as not allowed for natural persons. Code 50 from SetUp leaves that
    // column at its default and must be accepted for the same supplier.
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO, PERMITE_PESSOA_FISICA) VALUES ('56', 'E', 1, 0)");
    // The kind of person is not on the supplier but on its entity, F for a natural person and J
    // for a company, so the check has to go through ID_ENTIDADE.
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE) VALUES (1, 'Produtor', 'F')");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE) VALUES (2, 'Empresa', 'J')");
    exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (10, 'Produtor', 1)");
    exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (20, 'Empresa', 2)");
    exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (30, 'Sem entidade')");
    // Only code 56 with supplier 10 meets both conditions. Supplier 30 has no entity and 99 does
    // not exist; neither can be shown to be a natural person, so both pass.
    const struct {
        const char* cst;
        double fornecedor;
        bool resultado;
    } casos[] = {{"56", 10, false}, {"50", 10, true}, {"56", 20, true}, {"56", 30, true}, {"56", 99, true}};
    for (const auto& c : casos) {
        dialogos.clear();
        EXPECT_EQ(inbound::ValidaPisCofinsPessoaFisica(QString::fromLatin1(c.cst), c.fornecedor), c.resultado) << c.cst << " " << c.fornecedor;
        if (c.resultado) {
            EXPECT_TRUE(dialogos.shown().empty());
            continue;
        }
        // ASSERT ends the test here if the count is wrong, before the first message is read from
        // the list.
        ASSERT_EQ(dialogos.shown().size(), 1u);
        // This refusal is a warning with its own caption, unlike the errors of the other checks,
        // so kind, caption and text are compared one by one.
        EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Warning);
        EXPECT_EQ(dialogos.shown()[0].caption, QStringLiteral("..:: Atenção ::.."));
        EXPECT_EQ(dialogos.shown()[0].text,
                  QStringLiteral("Situação Tributária 56 de Pis/Cofins não permitida para pessoa física!\rVerifique o parâmetro "
                                 "\"Permite Lançamento para Pessoa Fisica\" no cadastro de Situação Tributária de Pis/Cofins."));
    }
}

TEST_P(ValidacoesFiscaisDb, AutomaticEntryTaxSwitch)
{
    // Three stages follow: no configuration row, a row without a start, and a row with one. Only
    // the last turns the automatic taxes on.
    EXPECT_FALSE(inbound::ImpostoEntradaAutomaticoAtivo()) << "no configuration row";
    EXPECT_TRUE(inbound::InicioImpostoEntradaAutomatico().isNull());
    exec("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG) VALUES (1)");
    EXPECT_FALSE(inbound::ImpostoEntradaAutomaticoAtivo());
    // With a row but no start the result is no longer null: it is day zero of the Delphi
    // TDateTime, 1899-12-30. A caller that tests only for null would take it for a real start.
    EXPECT_EQ(inbound::InicioImpostoEntradaAutomatico().toDateTime().date(), QDate(1899, 12, 30));
    exec("UPDATE KAVRO.CONFIG_KAVRO SET INICIO_IMPOSTO_ENTRADA_AUTO = '2024-03-01 08:30:00'");
    EXPECT_TRUE(inbound::ImpostoEntradaAutomaticoAtivo());
    // The time of day must survive as well, so the whole 2024-03-01 08:30 is compared and not just
    // the date.
    EXPECT_EQ(inbound::InicioImpostoEntradaAutomatico().toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(8, 30)));
}

// TEST_P bodies run only for a suite that is instantiated, so the fixture has to be named here for
// the tests above to take part.
KAVRO_DB_TEST_SUITE(ValidacoesFiscaisDb);

} // namespace
} // namespace kavro::test
