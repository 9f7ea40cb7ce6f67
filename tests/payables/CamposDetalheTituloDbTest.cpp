// The fields of the detail form's header, "Documento" and "Favorecido" as the form wires them: each
// exit reaches its rule through the widget (values filled, refusals with their texts), the net value
// recomputed over the form's Q_ValorAtualizado, and each code field's button opening its search,
// cancelled changing nothing.
#include "DetalheTituloTeste.h"

#include "framework/search/SearchDialogs.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScopeGuard>

namespace kavro::test {
namespace {

using namespace kavro::payables;

// Fixture over one title row and the two lookup rows its tests need. A test writes values straight
// into the list form's dataset through t(), fires a widget's exit with sai(), then reads the
// outcome from that same dataset, from a label or from the recorded dialog texts.
class CamposDetalheTituloDb : public DetalheTituloTeste {
protected:
    void SetUp() override
    {
        DetalheTituloTeste::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so it has to be asked
        // for again before any SQL runs here.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (237, 'Bradesco')");
        exec("INSERT INTO KAVRO_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, DESCRICAO) VALUES (501, 'Exportação')");
        // The due date is counted from today: ten days ahead, the title is not overdue whatever
        // day the test runs, and a daily discount has the same ten days to count.
        titulo(1, 500, QDate::currentDate().addDays(10).toString(Qt::ISODate));
    }
    db::Query& t() { return formLista->Q_TituloPagarLista; }
    // Calls the exit handler directly, with the widget as sender, instead of moving the focus. A
    // failed assertion in here returns from this helper, and the calling test goes on with its
    // next line.
    void sai(const char* controle)
    {
        auto* c = detalhe->findChild<QWidget*>(QLatin1String(controle));
        ASSERT_NE(c, nullptr) << controle;
        // A cast across from the Qt widget to its data-aware side; it gives null for a widget that
        // has none.
        framework::DataAware* d = dynamic_cast<framework::DataAware*>(c);
        ASSERT_NE(d, nullptr) << controle;
        ASSERT_TRUE(bool(d->OnExit)) << controle << " has no exit";
        try {
            d->OnExit(c);
        } catch (const Abort&) {
            // a refusal: its box was shown
        }
    }
};

TEST_P(CamposDetalheTituloDb, EachFieldReachesItsExit)
{
    mostra(1, [&] {
        if (!t().editing())
            t().edit();
        // The cases share one row and run in this order, so what one leaves is input to the next.
        // The fine is 2% of 500 = 10. A percentage or daily rate typed last zeroes the fixed value
        // beside it, and the other way round. The 7 left by DBEdit12 is the interest that the net
        // value of dbEdtTaxaBoleto counts: 500 + 7 - 10 + 3.5 = 500.5.
        struct Caso {
            const char* controle;
            std::vector<std::pair<const char*, QVariant>> digitado;
            const char* campo;
            QVariant esperado;
        } casos[] = {
            {"dbMultaPerc", {{"JUROS_MULTA", 2.0}}, "MULTA", 10.0},
            {"dbMoraPerc", {{"VALOR_JUROS", 5.0}, {"JUROS_MORA", 1.0}}, "VALOR_JUROS", 0.0},
            {"DBEdit12", {{"VALOR_JUROS", 7.0}}, "MORA_DIARIA", 0.0},
            {"DBEdit16", {{"DESCONTO", 5.0}, {"DESCONTO_DIARIO", 1.0}}, "DESCONTO", 0.0},
            {"DBEdit10", {{"CODIGO_BANCO", 237.0}}, "NOME_BANCO", QStringLiteral("Bradesco")},
            // 500 + interest value 7 - 10 days of daily discount 1 + fee 3.5, nothing overdue
            {"dbEdtTaxaBoleto", {{"TAXA_BOLETO", 3.5}}, "VALOR_LIQUIDO", 500.5},
            {"DBEdit4", {{"CODIGO_INDICE", 2.0}}, "DESCRICAO_INDICE", QStringLiteral("DOLAR")},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.controle);
            for (const auto& [campo, valor] : c.digitado)
                t().fieldByName(QLatin1String(campo)).setValue(valor);
            sai(c.controle);
            // Numbers and names go through one comparison as text, where 10.0 reads "10".
            EXPECT_EQ(t().fieldByName(QLatin1String(c.campo)).value().toString(), c.esperado.toString());
        }
        // Checked again after the later exits: the discount, bank, fee and index rules must not
        // bring the daily interest back.
        EXPECT_EQ(t().fieldByName(QStringLiteral("MORA_DIARIA")).asFloat(), 0) << "the interest value typed last wins";
        auto* va = detalhe->findChild<db::Query*>(QStringLiteral("Q_ValorAtualizado"));
        ASSERT_NE(va, nullptr);
        EXPECT_TRUE(va->active()) << "the form's dataset was reopened";

        // the sales order's description beside its field
        t().fieldByName(QStringLiteral("ID_ORDEM_VENDA")).setAsFloat(501);
        sai("edtOrdemExp");
        EXPECT_EQ(detalhe->lbOrdemVenda->text(), QStringLiteral("Exportação"));

        // the discount type with no discount clears its date
        t().fieldByName(QStringLiteral("DATA_DESCONTO")).setAsDate(QDate::currentDate());
        // The date is filled before the discount is zeroed, so the null found after the exit is
        // the rule's work and not the starting state.
        t().fieldByName(QStringLiteral("DESCONTO")).setAsFloat(0);
        sai("DBComboBox1");
        EXPECT_TRUE(t().fieldByName(QStringLiteral("DATA_DESCONTO")).isNull());

        // refusals, each with its text
        dialogos.clear();
        // Twenty days ahead is past the due date at ten, so the exit shows its text and also
        // clears the date.
        t().fieldByName(QStringLiteral("DATA_DESCONTO")).setAsDate(QDate::currentDate().addDays(20));
        sai("DBEdit8");
        EXPECT_TRUE(t().fieldByName(QStringLiteral("DATA_DESCONTO")).isNull());
        t().fieldByName(QStringLiteral("ORIGEM")).setAsString(QStringLiteral("T"));
        t().fieldByName(QStringLiteral("ID_CONTRATO")).setAsFloat(99);
        // The contract number is put in the edit's text as well as in the field, so the exit finds
        // 99 whichever of the two it reads.
        detalhe->findChild<framework::TDBEdit*>(QStringLiteral("DBEdit18"))->setText(QStringLiteral("99"));
        sai("DBEdit18");
        t().fieldByName(QStringLiteral("CODIGO_FAVORECIDO")).setAsFloat(11);
        sai("edtFavorecido");
        // The whole list is compared, so a missing, repeated or extra box fails as well as a wrong
        // order.
        EXPECT_EQ(dialogos.texts(),
                  (QStringList{"ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de Vencimento do Título!",
                               "Este contrato não pertence a este fornecedor !", "Favorecido inválido, ou não ativo no Sistema!"}));
        EXPECT_TRUE(t().fieldByName(QStringLiteral("RAZAO_FAVORECIDO")).isNull());

        // the origin's change shows the contract fields for a contract title, its exit moves there
        detalhe->RG_Origem->setItemIndex(1);
        // Fired by hand, so the check does not depend on whether setItemIndex raises the change
        // itself.
        detalhe->RG_Origem->OnChange(detalhe->RG_Origem);
        // isHidden gives the widget's own state; isVisible would also be false when a parent, such
        // as a page not in front, is not shown.
        EXPECT_FALSE(detalhe->findChild<QWidget*>(QStringLiteral("Label40"))->isHidden());
        EXPECT_TRUE(detalhe->findChild<QWidget*>(QStringLiteral("lblDocumento"))->isHidden());
        detalhe->RG_Origem->setItemIndex(3);
        detalhe->RG_Origem->OnChange(detalhe->RG_Origem);
        EXPECT_TRUE(detalhe->findChild<QWidget*>(QStringLiteral("DBEdit18"))->isHidden());
        ASSERT_TRUE(bool(detalhe->RG_Origem->OnExit));
        ASSERT_TRUE(bool(detalhe->RG_Origem->OnEnter));
    });
}

TEST_P(CamposDetalheTituloDb, EachCodeFieldOpensItsSearchAndACancelChangesNothing)
{
    framework::criaDialogosPesquisa();
    // The guard releases the dialogs on any way out of the test, an early return from an assertion
    // included.
    const auto libera = qScopeGuard([] { framework::liberaDialogosPesquisa(); });
    mostra(1, [&] {
        // The name is matched at its end, so "TF_PesquisaGlobal5" does not pass for
        // "TF_PesquisaGlobal" and a qualifier in front of the class name does no harm.
        const struct {
            const char* botao;
            const char* dialogo;
        } casos[] = {{"b_Empresa", "TF_PesquisaGlobal5"},    {"B_Local", "TF_PesquisaGlobal5"},   {"B_Especie", "TF_PesquisaGlobal"},
                     {"b_Fornecedor", "TF_PesquisaGlobal5"}, {"B_Contrato", "TF_PesquisaGlobal5"}, {"b_Matricula", "TF_PesquisaGlobal5"},
                     {"b_indice", "TF_PesquisaGlobal"},      {"b_Banco", "TF_PesquisaGlobal"},    {"btnFavorecido", "TF_PesquisaGlobal5"},
                     {"btnOrdemVenda", "TF_PesquisaGlobal5"}};
        // A copy of the row as text, taken before the first click and compared once after the
        // last; a difference therefore shows the changed column by its place in the list, not the
        // button that caused it.
        QStringList antes;
        for (int i = 0; i < t().fieldCount(); ++i)
            antes << t().field(i).value().toString();
        for (const auto& c : casos) {
            SCOPED_TRACE(c.botao);
            auto* b = detalhe->findChild<QAbstractButton*>(QLatin1String(c.botao));
            ASSERT_NE(b, nullptr);
            // click() does nothing on a disabled button, and the state of this title may have
            // disabled some of them.
            b->setEnabled(true);
            const size_t abertos = dialogos.dialogsRun().size();
            b->click();
            // Fatal, because the next line reads the last dialog run, which must be the one this
            // click opened.
            ASSERT_EQ(dialogos.dialogsRun().size(), abertos + 1) << "no search opened: " << dialogos.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(dialogos.dialogsRun().back().className.endsWith(QLatin1String(c.dialogo))) << dialogos.dialogsRun().back().className.toStdString();
        }
        QStringList depois;
        for (int i = 0; i < t().fieldCount(); ++i)
            depois << t().field(i).value().toString();
        EXPECT_EQ(depois, antes);
    });
}

KAVRO_DB_TEST_SUITE(CamposDetalheTituloDb);

} // namespace
} // namespace kavro::test
