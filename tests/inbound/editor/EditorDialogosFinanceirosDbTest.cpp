// The invoice editor with its real financial dialogs behind the factories: the titles button through
// the advance list and the receivables to compensate, the cost tab's row check reading the cost-line
// dialog's own account look-up; on both databases.
#include "TitulosPagarTestSupport.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"

#include "framework/widgets/FormFactory.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Custo_Novo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Titulos_Compensacao.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QToolButton>
#include <deque>
#include <optional>

using namespace kavro;
using namespace kavro::test;
using namespace kavro::inbound;

namespace {

// Runs the invoice editor from the browse form with three real dialogs in place of the fixture's
// fakes, while the title form stays a fake whose records can be read. A test stores its data,
// registers what to do in each dialog, and then calls altera, which opens the editor and clicks
// the button under test. Results are read from the editor's datasets before it closes and from the
// tables afterwards.
class EditorDialogosFinanceirosDb : public TitulosPagarDbTest {
protected:
    void SetUp() override
    {
        TitulosPagarDbTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked here
        // before anything else is installed.
        if (IsSkipped())
            return;
        // the real dialogs over the fakes the fixture installed
        adiantamento.emplace(criaNota_Entrada_Detalhe_Titulo_Adiantamento);
        compensacao.emplace(criaNota_Entrada_Detalhe_Titulos_Compensacao);
        custo.emplace(criaNota_Entrada_Detalhe_Custo_Novo);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp and before the base fixture, whose fakes lie
        // underneath. After a skipped SetUp the optionals are empty and reset() does nothing.
        custo.reset();
        compensacao.reset();
        adiantamento.reset();
        TitulosPagarDbTest::TearDown();
    }

    // Dereferences the editor's global pointer, so it may be called only while the editor exists;
    // altera does so from inside the dialog callback.
    TF_Nota_Entrada_Detalhe_Novo& editorNota() { return *inbound::F_Nota_Entrada_Detalhe_Novo; }
    // Alter on the invoice in the browse form; `durante` runs while the editor is shown.
    void altera(int chave, std::function<void(TF_Nota_Entrada_Detalhe_Novo&)> durante)
    {
        TF_Nota_Entrada_Novo& f = formMostrado();
        abreTudo(f);
        ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, chave));
        // Registered before the click, because the click is what shows the editor. `durante` is
        // captured by value, so the callback holds its own copy.
        dialogos().answerDialog([this, durante](QDialog&) {
            durante(editorNota());
            return 0;
        });
        f.B_AlteraClick(f.B_Altera);
    }
    // Stores a title of supplier 101 directly. `liquidado` puts today's date into DATA_BAIXA,
    // otherwise it stays Null; `origem` is what separates an advance from other titles.
    void titulo(int chave, double valor, bool liquidado, const char* origem = "A")
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO,"
                << " VALOR, ORIGEM, DATA_BAIXA) VALUES (:C, 1, 101, :N, :V, :O, :B)";
        q.paramByName("C").setAsFloat(chave);
        q.paramByName("N").setAsString(QStringLiteral("ADT-%1").arg(chave));
        q.paramByName("V").setAsFloat(valor);
        q.paramByName("O").setAsString(QString::fromLatin1(origem));
        // The type is given explicitly because the value may be Null, and a Null QVariant carries
        // no date type of its own.
        q.paramByName("B").setDataType(db::FieldType::Date);
        q.paramByName("B").setValue(liquidado ? QVariant(hoje()) : QVariant());
        q.execSql();
    }
    // Returns the raw value so that a title attached to no invoice shows as Null rather than as 0.
    QVariant notaDoTitulo(int chave)
    {
        db::Query q(db());
        q.sql() << "SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :C";
        q.paramByName("C").setAsFloat(chave);
        q.open();
        return q.field(0).value();
    }
    // Sorts the keys so that comparisons do not depend on the query's order. It leaves the dataset
    // at its end, so callers that need a current row must locate it afterwards.
    static QList<int> chaves(db::Query& lista, const char* campo)
    {
        QList<int> out;
        for (lista.first(); !lista.eof(); lista.next())
            out << lista.fieldByName(QString::fromLatin1(campo)).asInteger();
        std::sort(out.begin(), out.end());
        return out;
    }

    // Optional because the factories must be installed after the base SetUp; plain members would
    // already be constructed before it runs.
    std::optional<framework::ScopedFormFactory<INota_Entrada_Detalhe_Titulo_Adiantamento>> adiantamento;
    std::optional<framework::ScopedFormFactory<INota_Entrada_Detalhe_Titulos_Compensacao>> compensacao;
    std::optional<framework::ScopedFormFactory<INota_Entrada_Detalhe_Custo_Novo>> custo;
};

TEST_P(EditorDialogosFinanceirosDb, TheTitlesButtonListsTheSuppliersOpenAdvancesAndAttachesTheOneChosen)
{
    const int chave = nota(1000);
    // 9760 and 9761 have origins 'A' and 'T' and are both expected in the list, one with a
    // settlement date and one without. 9762 is settled like 9760, so its origin 'M' is what
    // excludes it.
    titulo(9760, 1000, true);
    titulo(9761, 200, false, "T");
    titulo(9762, 300, true, "M");   // not an advance

    QList<int> listados;
    dialogos().answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Titulo_Adiantamento"), [&](QDialog& d) {
        auto& f = dynamic_cast<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento&>(d);
        db::Query& lista = f.Q_Titulo_Adiantamento();
        listados = chaves(lista, "SEQUENCIAL_TITULO_PAGAR");
        EXPECT_TRUE(lista.locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), 9760));
        // Clears whatever the grid had selected, so that 9760 is the single advance attached.
        f.DBGrid1->clearSelection();
        // recNo counts from 1 and the model's rows from 0, so record 1 is row 0.
        f.DBGrid1->selectionModel()->select(f.DBGrid1->model()->index(lista.recNo() - 1, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        f.SpeedButton1->click();
        return 0;
    });
    QList<int> titulosEditor;
    altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // click() does nothing on a disabled button, so it is enabled first.
        e.b_add_vencimento->setEnabled(true);
        e.b_add_vencimento->click();
        // Read before close(), to show that the editor's own list already contains the attached
        // title.
        titulosEditor = chaves(e.Q_Titulo_Pagar, "SEQUENCIAL_TITULO_PAGAR");
        e.close();
    });
    EXPECT_EQ(listados, (QList<int>{9760, 9761}));
    EXPECT_EQ(notaDoTitulo(9760).toInt(), chave);
    // 9761 was offered but not selected, so it must stay unattached.
    EXPECT_TRUE(notaDoTitulo(9761).isNull());
    EXPECT_EQ(titulosEditor, QList<int>{9760});
    // the advance pays the whole invoice: no title form is opened
    EXPECT_EQ(fakes->registro->chamadas.count("F_Titulo_Pagar_Detalhe.ShowModal"), 0) << fakes->registro->chamadas.join('\n').toStdString();
}

// Two receivables are offered and one is ticked; the compensation row must join that one to the
// title created in the same click.
TEST_P(EditorDialogosFinanceirosDb, TheReceivablesChosenInTheCompensationDialogGoToTheNewTitle)
{
    exec("INSERT INTO KAVRO_FIN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_COMPENSACAO_FINANCEIRA) VALUES (1, 1)");
    exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (101, 'FORNECEDOR DO MS')");
    exec("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (9790, 'Clientes')");
    // Index 1 may already be in the base data, and a second insert would repeat its code, so it is
    // added only when the count is 0.
    db::Query indice(db());
    indice.sql() << "SELECT COUNT(*) FROM KAVRO_FIN.INDICE WHERE CODIGO_INDICE = 1";
    indice.open();
    if (indice.field(0).asInteger() == 0)
        exec("INSERT INTO KAVRO_FIN.INDICE (CODIGO_INDICE, DESCRICAO, CIFRA) VALUES (1, 'Real', 'R$')");
    // Replacing the closing bracket appends the columns both rows share: "(9793, '2026-12-30',
    // 40)" becomes "(9793, '2026-12-30', 40, 1, 101, 'DP', 'REC', 1, 9790)". This needs exactly
    // one ')' in each literal.
    for (const char* r : {"(9793, '2026-12-30', 40)", "(9794, '2026-12-31', 60)"})
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, DATA_VENCIMENTO, VALOR, CODIGO_EMPRESA,"
                            " CODIGO_CLIENTE, CODIGO_ESPECIE, NUMERO_TITULO, CODIGO_INDICE, CODIGO_EMPENHO) VALUES %1")
                 .arg(QString::fromLatin1(r).replace(QLatin1Char(')'), QStringLiteral(", 1, 101, 'DP', 'REC', 1, 9790)"))));
    const int chave = nota(1000);

    dialogos().answer(ui::Button::Yes);   // "Existem Títulos a Receber abertos a compensar. Deseja utiliza-los?"
    QList<int> oferecidos;
    dialogos().answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Titulos_Compensacao"), [&](QDialog& d) {
        auto& f = dynamic_cast<TF_Nota_Entrada_Detalhe_Titulos_Compensacao&>(d);
        db::Query& lista = f.Q_Titulo_Compensacao();
        oferecidos = chaves(lista, "SEQUENCIAL_TITULO_RECEBER");
        // Needed after chaves, which has run the cursor to the end; the edit below would otherwise
        // not fall on 9794.
        EXPECT_TRUE(lista.locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), 9794));
        lista.edit();
        lista.fieldByName(QStringLiteral("SELECIONADO")).setValue(1);
        // Posts the tick before the button is clicked, so the mark is in the row and not in a
        // pending edit.
        lista.post();
        f.btnAdiciona->click();
        // Passes on the result the button gave the dialog instead of imposing one.
        return d.result();
    });
    double novo = 0;
    dialogos().onDialog(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](QDialog&) {
        // The new title's key is taken from the fake's last form while it is shown, for comparison
        // with the stored compensation.
        novo = fakes->tituloPagar.ultimo->titulos.fieldByName("SEQUENCIAL_TITULO_PAGAR").asFloat();
        return 1;
    });
    altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.b_add_vencimento->setEnabled(true);
        e.b_add_vencimento->click();
        e.close();
    });
    EXPECT_TRUE(dialogos().texts().contains(QStringLiteral("Existem Títulos a Receber abertos a compensar. Deseja utiliza-los?")));
    EXPECT_EQ(oferecidos, (QList<int>{9793, 9794}));
    // Receivable 9794 covers 60 of the invoice's 1000, so a remainder is due and the title form
    // has to open. A zero here would make the later comparison meaningless, hence the ASSERT.
    ASSERT_NE(novo, 0) << "the title form opened for what the compensation leaves";
    db::Query q(db());
    q.sql() << "SELECT SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_TITULO_PAGAR FROM KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO"
            << " WHERE SEQUENCIAL_NOTA_ENTRADA = :N ORDER BY SEQUENCIAL_TITULO_RECEBER";
    q.paramByName("N").setAsFloat(chave);
    q.open();
    // One row means that 9793, offered but not ticked, was left out.
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field(0).asInteger(), 9794);
    EXPECT_DOUBLE_EQ(q.field(1).asFloat(), novo);
}

// Two accounts differ in how many cost objects they allow: with several, the typed one must be
// among them; with one, that one is used.
TEST_P(EditorDialogosFinanceirosDb, TheCostRowCheckAppliesTheCostLineDialogsAccountRule)
{
    exec("UPDATE KAVRO.CONFIG_KAVRO SET PLANO_CONTAS_UNIFICADO = 1");
    exec("INSERT INTO KAVRO_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (9800, 'Despesas', 'D')");
    // 9810: one cost object; 9820: two
    for (const char* e : {"(9810, 'Manutenção')", "(9820, 'Energia')"})
        exec(QStringLiteral("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, CODIGO_GRUPO_EMPENHO, ATIVO, TIPO_EMPENHO_FINANCEIRO)"
                            " VALUES %1").arg(QString::fromUtf8(e).replace(QLatin1Char(')'), QStringLiteral(", 9800, 1, 1)"))));
    // CONTA repeats the code of the EMPENHO row while the id differs (9811 for 9810), so the
    // expected lines can tell the account number from its id.
    for (const char* c : {"(9811, 9810)", "(9821, 9820)"})
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CONTA, CODIGO_EMPRESA, DESCRICAO, POSSUI_CENTRO_CUSTO)"
                            " VALUES %1").arg(QString::fromLatin1(c).replace(QLatin1Char(')'), QStringLiteral(", 1, 'Conta', 1)"))));
    for (const char* o : {"(9817, 'Abate', 1)", "(9818, 'Desossa', 1)", "(9819, 'Caldeira', 1)"})
        exec(QStringLiteral("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES %1").arg(QString::fromUtf8(o)));
    // 9810 thus allows 9817 alone and 9820 allows 9817 and 9818. Object 9819 belongs to neither,
    // which makes it the one to be refused.
    for (const char* x : {"(9811, 9817)", "(9821, 9817)", "(9821, 9818)"})
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO (ID_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES %1").arg(QLatin1String(x)));
    const int chave = nota(1000);

    struct Linha {
        double empenho, objeto, valor;
    };
    // typed in the cost-line dialog, then "&Grava"; a refused row is corrected and saved again
    std::deque<Linha> digitadas{{9820, 9819, 300}, {9820, 9818, 300}, {9810, 9818, 700}};
    // Works through the queue across two openings. The first takes 9820/9819, which is refused and
    // leaves the form inserting, then 9820/9818, which is saved; the second takes 9810/9818.
    const auto digita = [&](QDialog& d) {
        auto& f = dynamic_cast<TF_Nota_Entrada_Detalhe_Custo_Novo&>(d);
        // The state is tested again after each save: a refused row keeps the form in Insert and
        // the next entry corrects it, while any other state ends the typing.
        while (!digitadas.empty() && f.MainTable && f.MainTable->state() == db::DatasetState::Insert) {
            const Linha l = digitadas.front();
            digitadas.pop_front();
            f.MainTable->fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsFloat(l.empenho);
            f.MainTable->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsFloat(l.objeto);
            f.MainTable->fieldByName(QStringLiteral("VALOR")).setAsFloat(l.valor);
            f.B_Grava->click();
            // Stops after the accepted row even if the form were still inserting, so that the
            // third entry is left for the second opening.
            if (l.empenho == 9820 && l.objeto == 9818)
                break;   // saved: the next row comes from the editor's button
        }
        return 1;
    };
    // One registration serves both openings; `digitadas` is captured by reference and remembers
    // how far the typing has come.
    dialogos().onDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Custo_Novo"), digita);
    QStringList linhas;
    altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // Two clicks for three typed entries, since the refused one and its correction share an
        // opening.
        for (int i = 0; i < 2; ++i) {
            e.b_AdicionaCusto->setEnabled(true);
            e.b_AdicionaCusto->click();
        }
        // Lists the lines as account/object/CONTA/value from the editor's dataset while it is
        // still open.
        db::Query& q = e.Q_DistribuicaoCusto;
        for (q.first(); !q.eof(); q.next())
            linhas << QStringLiteral("%1/%2/%3/%4")
                          .arg(q.fieldByName("CODIGO_EMPENHO").asInteger())
                          .arg(q.fieldByName("CODIGO_OBJETO_CUSTO").asInteger())
                          .arg(q.fieldByName("CONTA").asInteger())
                          .arg(q.fieldByName("VALOR").asFloat());
        e.close();
    });
    // value(0) gives an empty string when no message was shown, so the check then fails instead of
    // reading past the list.
    EXPECT_EQ(dialogos().texts().value(0), QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "));
    // the account's only cost object replaces the one typed; the ledger account is the accounting one
    linhas.sort();
    // 9810 was typed with object 9818 and is stored with 9817, while 9820 keeps the 9818 typed.
    // The refused 9820/9819 leaves no line.
    EXPECT_EQ(linhas, (QStringList{"9810/9817/9810/700", "9820/9818/9820/300"}));
}

} // namespace

// TEST_P cases run only when their suite is instantiated, so this line must name the fixture class
// they use.
KAVRO_DB_TEST_SUITE(EditorDialogosFinanceirosDb);
