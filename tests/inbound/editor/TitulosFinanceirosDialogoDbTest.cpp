// The advance and compensation dialogs of the payable-titles tab: the advance list over one row per
// condition, the attaching of the chosen advances (all or none), the receivables list, its marks and
// the recording under key 3; on both databases.
#include "core/CoreDbTest.h"
#include "framework/widgets/FormFactory.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Titulos_Compensacao.h"
#include "inbound/financeiro/AdiantamentosNota.h"
#include "inbound/financeiro/CompensacaoNota.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/MemDataset.h"
#include "platform/db/StatementFaults.h"
#include "platform/ui/DialogService.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::inbound;

// Exercises both dialogs against real tables while the editor around them is simulated. SetUp
// inserts the companies and suppliers and points the global editor context at two members, a
// one-row invoice dataset and the query over that invoice's titles. A test then adds titles with
// titulo or recebivel, opens a dialog's list through abreAdiantamentos or abreRecebiveis, and
// drives the form's handlers or buttons directly. Results are read back from the dialog's list,
// the scripted messages and the tables.
class TitulosFinanceirosDb : public CoreDbTest {
protected:
    // The two registrations live as long as the fixture, so FormFactory create in the helpers
    // below yields the real forms.
    framework::ScopedFormFactory<INota_Entrada_Detalhe_Titulo_Adiantamento> adiantamento{criaNota_Entrada_Detalhe_Titulo_Adiantamento};
    framework::ScopedFormFactory<INota_Entrada_Detalhe_Titulos_Compensacao> compensacao{criaNota_Entrada_Detalhe_Titulos_Compensacao};

    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the inserts below would still run in a skipped test.
        if (IsSkipped())
            return;
        for (const char* e : {"(1, 'Matriz', '44555666000199')", "(2, 'Filial', '44555666000270')", "(3, 'Irmã', '44555666000350')",
                              "(4, 'Outra', '12345678000100')", "(5, 'Controladora', '44555666000430')"})
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC) VALUES %1").arg(QLatin1String(e)));
        // 2 is a branch of 1; 1 and 3 are branches of 5.
        for (const char* f : {"(1, 2)", "(5, 1)", "(5, 3)"})
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.FILIAL (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL) VALUES %1").arg(QLatin1String(f)));
        // The invoice's supplier (10), another of its head office (11), the head office (12), a branch
        // of the invoice's supplier (13) and another group (20).
        for (const char* s : {"(10, 'Fornecedor', '11000000000200', '11000000000100')", "(11, 'Irmão', '11000000000300', '11000000000100')",
                              "(12, 'Sede', '11000000000100', NULL)", "(13, 'Ramo', '11000000000400', '11000000000200')",
                              "(20, 'Outro', '99888777000166', NULL)"})
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, CGC_MATRIZ) VALUES %1")
                     .arg(QLatin1String(s)));
        // The open invoice is a memory row, number 500 of company 1. No invoice record is inserted
        // in the database; only the two fields added here can be read from it.
        nota.addField(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), db::FieldType::Float);
        nota.addField(QStringLiteral("CODIGO_EMPRESA"), db::FieldType::Float);
        nota.open();
        nota.append();
        nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(500);
        nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(1);
        nota.post();
        // Only the text is set here and the query stays closed. The attach test relies on this:
        // finding it active later means the dialog opened it.
        titulosNota.sql() << "SELECT SEQUENCIAL_TITULO_PAGAR FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 500";
        // The context is global, so it is emptied first to drop whatever an earlier user left in
        // it, and then filled with just the two datasets.
        contextoEditorNota() = {};
        contextoEditorNota().Q_Nota_Entrada = &nota;
        contextoEditorNota().Q_Titulo_Pagar = &titulosNota;
    }
    void TearDown() override
    {
        // The context holds pointers to members of this fixture, which would dangle once the test
        // object is destroyed.
        contextoEditorNota() = {};
        CoreDbTest::TearDown();
    }

    // The defaults describe an advance that the list accepts and the dialog can attach: origin A,
    // supplier 10, company 1, settled, value 100. A test states only what differs, but by
    // position, so titulo({7, "A", 10, 2}) has to repeat origin and supplier to reach the company.
    struct Titulo {
        int chave;
        const char* origem = "A";
        int fornecedor = 10;
        int empresa = 1;
        // A null pointer here stands for a title not yet settled.
        const char* baixa = "2024-04-01";
        double valor = 100;
    };
    void titulo(const Titulo& t)
    {
        // SEQUENCIAL_NOTA_ENTRADA is left out of the insert, so each title starts attached to no
        // invoice. The number is built from the key, which is why the message about title 2 names
        // ADT-2.
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO,"
                << " VALOR, ORIGEM, DATA_BAIXA) VALUES (:c, :e, :f, :n, :v, :o, :b)";
        q.paramByName("c").setAsFloat(t.chave);
        q.paramByName("e").setAsFloat(t.empresa);
        q.paramByName("f").setAsFloat(t.fornecedor);
        q.paramByName("n").setAsString(QStringLiteral("ADT-%1").arg(t.chave));
        q.paramByName("v").setAsFloat(t.valor);
        q.paramByName("o").setAsString(QString::fromLatin1(t.origem));
        // An empty QVariant binds NULL, so the column stays without a settlement date instead of
        // receiving an invalid one.
        q.paramByName("b").setValue(t.baixa ? QVariant(QDate::fromString(QString::fromLatin1(t.baixa), Qt::ISODate)) : QVariant());
        q.execSql();
    }
    QVariant notaDoTitulo(int chave)
    {
        return valor(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = %1").arg(chave));
    }
    std::unique_ptr<INota_Entrada_Detalhe_Titulo_Adiantamento> abreAdiantamentos()
    {
        // The parameters are those of supplier 10 and company 1, the point of view from which the
        // test titles are judged. The returned pointer owns the dialog, and references to its
        // query are good only while it lives.
        auto d = framework::FormFactory<INota_Entrada_Detalhe_Titulo_Adiantamento>::create();
        db::Query& lista = d->Q_Titulo_Adiantamento();
        lista.paramByName("CGC_FORNECEDOR").setAsString(QStringLiteral("11000000000200"));
        lista.paramByName("CODIGO_EMPRESA").setAsFloat(1);
        lista.open();
        return d;
    }
    static QList<int> chaves(db::Query& lista, const char* campo = "SEQUENCIAL_TITULO_PAGAR")
    {
        // Walking the list leaves its cursor past the last row, so callers must locate or call
        // first before reading fields. Sorting makes the comparison independent of the order of
        // the query.
        QList<int> out;
        for (lista.first(); !lista.eof(); lista.next())
            out << lista.fieldByName(QString::fromLatin1(campo)).asInteger();
        std::sort(out.begin(), out.end());
        return out;
    }
    static void seleciona(TF_Nota_Entrada_Detalhe_Titulo_Adiantamento& d, const QList<int>& titulos)
    {
        db::Query& lista = d.Q_Titulo_Adiantamento();
        // Selections add up in the loop below, so an earlier choice has to be cleared first.
        d.DBGrid1->clearSelection();
        for (int t : titulos) {
            // The ASSERT leaves only this helper, not the calling test; a title missing from the
            // list is reported and the rest stay unselected.
            ASSERT_TRUE(lista.locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), t)) << t;
            // recNo counts from 1 and model rows from 0: the first record is model row 0. The
            // Select flag without Clear keeps the rows chosen in earlier passes.
            d.DBGrid1->selectionModel()->select(d.DBGrid1->model()->index(lista.recNo() - 1, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // Receivables of client 7: currency 1 or 2, company 1 or 2.
    void recebivel(int chave, const char* vencimento, double valorTitulo, int empresa = 1, int indice = 1, const char* baixa = nullptr)
    {
        // Client 7, 'DM' and 300 are fixed and match the rows of cadastrosRecebiveis, which the
        // tests insert before calling this.
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE, CODIGO_ESPECIE,"
                << " NUMERO_TITULO, DATA_VENCIMENTO, VALOR, CODIGO_INDICE, CODIGO_EMPENHO, DATA_BAIXA)"
                << " VALUES (:c, :e, 7, 'DM', :n, :v, :valor, :i, 300, :b)";
        q.paramByName("c").setAsFloat(chave);
        q.paramByName("e").setAsFloat(empresa);
        q.paramByName("n").setAsString(QStringLiteral("REC-%1").arg(chave));
        q.paramByName("v").setValue(QDate::fromString(QString::fromLatin1(vencimento), Qt::ISODate));
        q.paramByName("valor").setAsFloat(valorTitulo);
        q.paramByName("i").setAsFloat(indice);
        q.paramByName("b").setValue(baixa ? QVariant(QDate::fromString(QString::fromLatin1(baixa), Qt::ISODate)) : QVariant());
        q.execSql();
    }
    void cadastrosRecebiveis()
    {
        // The name is longer than 40 characters on purpose, since the list is expected to show
        // only the first 40.
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (7, 'Cliente com um nome bem comprido de mais de quarenta letras')");
        exec("INSERT INTO KAVRO_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) VALUES (1, 'DM', 'Duplicata')");
        exec("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (300, 'Clientes')");
        exec("INSERT INTO KAVRO_FIN.INDICE (CODIGO_INDICE, DESCRICAO, CIFRA) VALUES (1, 'Real', 'R$')");
        exec("INSERT INTO KAVRO_FIN.INDICE (CODIGO_INDICE, DESCRICAO, CIFRA) VALUES (2, 'Dólar', 'US$')");
    }
    std::unique_ptr<INota_Entrada_Detalhe_Titulos_Compensacao> abreRecebiveis(const QVariant& empresa, const QVariant& moeda)
    {
        // Company and currency are passed as variants because both 0 and NULL must mean no
        // restriction. The invoice number repeats the 500 of the memory row and is expected in the
        // recorded compensations.
        auto d = framework::FormFactory<INota_Entrada_Detalhe_Titulos_Compensacao>::create();
        d->vSequencialNotaEntrada = 500;
        db::Query& lista = d->Q_Titulo_Compensacao();
        lista.paramByName("CODIGO_CLIENTE").setAsFloat(7);
        lista.paramByName("CODIGO_EMPRESA").setValue(empresa);
        lista.paramByName("MOEDA").setValue(moeda);
        lista.open();
        return d;
    }

    db::MemDataset nota;
    db::Query titulosNota{QStringLiteral("Data_Base")};
    // Messages are collected here instead of waiting for a user, and modal dialogs are answered by
    // the script a test registers.
    ui::ScopedScriptedDialogs dialogos;
};

// Each title differs from an acceptable advance in one respect, so a wrong key in the result
// points at the condition that failed. The later part checks the computed columns and the
// visibility of the order column.
TEST_P(TitulosFinanceirosDb, AdvanceListKeepsTheGroupsOpenAdvancesOfTheCompanyAndItsBranches)
{
    titulo({1});                          // the invoice's supplier, no due date, no invoice
    titulo({2, "T", 11});                 // same head office
    titulo({3, "A", 12});                 // the head office
    titulo({4, "A", 13});                 // its branch
    titulo({5, "A", 20});                 // another group
    titulo({6, "M"});                     // not an advance
    titulo({7, "A", 10, 2});              // the company's branch
    titulo({8, "A", 10, 3});              // a branch of its parent
    titulo({9, "A", 10, 4});              // another company
    titulo({10});                         // paid in part and refunded in part
    titulo({11});                         // covered by its due dates
    titulo({12});                         // spent in payments of other titles
    titulo({13, "A", 10, 1, "2024-04-01", 0});   // nothing to spend
    exec("INSERT INTO KAVRO_FIN.ADIANTAMENTO_FORNECEDOR (ID_ADIANTAMENTO_FORNECEDOR, SEQUENCIAL_TITULO_PAGAR, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
         " VALUES (1, 1, 2024, 7)");
    // Advance record 2 belongs to title 10. The refunds below refer to this record number, not to
    // the title's key.
    exec("INSERT INTO KAVRO_FIN.ADIANTAMENTO_FORNECEDOR (ID_ADIANTAMENTO_FORNECEDOR, SEQUENCIAL_TITULO_PAGAR, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
         " VALUES (2, 10, 0, 0)");
    // Invoice 900 has used 40 of title 10's 100, so the title stays in the list with a reduced
    // balance.
    exec("INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, VALOR, VALOR_PAGO)"
         " VALUES (1, 900, 10, 40, 40)");
    // The 100 paid here equals the whole value of title 11, which leaves nothing open and takes it
    // off the list.
    exec("INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, VALOR, VALOR_PAGO)"
         " VALUES (2, 901, 11, 100, 100)");
    // Advance 10's refund: 20 received, 10 still open.
    exec("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, VALOR, DATA_BAIXA) VALUES (41, 1, 20, '2024-05-01')");
    // With no DATA_BAIXA, this refund counts as still open, unlike the settled 41.
    exec("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, VALOR) VALUES (42, 1, 10)");
    exec("INSERT INTO KAVRO_FIN.ADIANTAMENTO_RESARCIMENTO (ID_ADIANTAMENTO_FORNECEDOR, SEQUENCIAL_TITULO_RECEBER) VALUES (2, 41)");
    exec("INSERT INTO KAVRO_FIN.ADIANTAMENTO_RESARCIMENTO (ID_ADIANTAMENTO_FORNECEDOR, SEQUENCIAL_TITULO_RECEBER) VALUES (2, 42)");
    // Two payments of 60 and 40 add up to the full 100 of title 12. Either one alone would leave a
    // balance and keep it listed.
    exec("INSERT INTO KAVRO_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_TITULO_ADIANTAMENTO, VALOR_PAGO)"
         " VALUES (77, 12, 60)");
    exec("INSERT INTO KAVRO_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_TITULO_ADIANTAMENTO, VALOR_PAGO)"
         " VALUES (78, 12, 40)");

    const auto d = abreAdiantamentos();
    db::Query& lista = d->Q_Titulo_Adiantamento();
    // Title 7 enters through company 2, a branch of company 1, and title 8 through company 3,
    // which shares parent 5 with company 1.
    EXPECT_EQ(chaves(lista), (QList<int>{1, 2, 3, 4, 7, 8, 10}));

    // Title 10 has one due date and two refunds. If joining them repeated the due date for each
    // refund, its 40 would be taken off twice, 100 - (80 + 20) = 0, and the title would vanish.
    ASSERT_TRUE(lista.locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), 10));
    EXPECT_DOUBLE_EQ(lista.fieldByName(QStringLiteral("VALOR_ABERTO")).asFloat(), 40);   // 100 - (40 + 20)
    // Only the unsettled refund 42 is counted here, and its 10 does not reduce the open value
    // checked above.
    EXPECT_DOUBLE_EQ(lista.fieldByName(QStringLiteral("RESSARCIMENTO_ABERTO")).asFloat(), 10);
    EXPECT_TRUE(lista.fieldByName(QStringLiteral("OC")).isNull()) << "an order of year and number 0 is none";
    EXPECT_EQ(lista.fieldByName(QStringLiteral("VALOR_ABERTO")).displayFormat, QStringLiteral(",0.00"));
    ASSERT_TRUE(lista.locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), 1));
    EXPECT_EQ(lista.fieldByName(QStringLiteral("OC")).asString(), QStringLiteral("2024/7"));
    EXPECT_EQ(lista.fieldByName(QStringLiteral("DESCRICAO_ORIGEM")).asString(), QStringLiteral("Adiantamento"));
    EXPECT_DOUBLE_EQ(lista.fieldByName(QStringLiteral("VALOR_ABERTO")).asFloat(), 100);
    ASSERT_TRUE(lista.locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), 2));
    EXPECT_EQ(lista.fieldByName(QStringLiteral("DESCRICAO_ORIGEM")).asString(), QStringLiteral("Contratos"));

    // "Ordem Compra" only while a row has an order.
    auto& f = dynamic_cast<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento&>(d->form());
    const int oc = static_cast<db::DatasetModel*>(f.DBGrid1->model())->columnOfField(QStringLiteral("OC"));
    // The handler is called directly, so the column is decided from the rows loaded at that moment
    // without showing a window.
    f.FormShow(&f);
    EXPECT_FALSE(f.DBGrid1->isColumnHidden(oc));
    // Title 10 already had order 0/0, so this removes the last order in the list. The number 7
    // remains, which shows that a zero year is enough for there to be no order. The list must be
    // reopened to read the change, and FormShow run again to decide the column anew.
    exec("UPDATE KAVRO_FIN.ADIANTAMENTO_FORNECEDOR SET ANO_ORDEM_COMPRA = 0 WHERE ID_ADIANTAMENTO_FORNECEDOR = 1");
    lista.close();
    lista.open();
    f.FormShow(&f);
    EXPECT_TRUE(f.DBGrid1->isColumnHidden(oc));
}

TEST_P(TitulosFinanceirosDb, ChosenAdvancesAreAttachedAllTogetherOrNotAtAll)
{
    titulo({1});
    // Being unsettled does not keep a title off the list, as the count of 4 below shows; it is
    // refused only when chosen.
    titulo({2, "A", 10, 1, nullptr});   // not settled
    titulo({3, "T"});
    titulo({4});
    const auto d = abreAdiantamentos();
    auto& f = dynamic_cast<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento&>(d->form());
    db::Query& lista = d->Q_Titulo_Adiantamento();
    ASSERT_EQ(lista.recordCount(), 4);

    // With no row selected, the handler shows its message and then throws Abort, so nothing after
    // the check runs.
    EXPECT_THROW(f.SpeedButton1Click(f.SpeedButton1), Abort);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Titulo(s) !")});
    EXPECT_EQ(dialogos.shown().at(0).kind, ui::MessageKind::Error);

    // A settled and an unsettled one: the message, and neither is attached.
    dialogos.clear();
    // The settled title comes along to show that the refusal covers the whole choice: title 1 must
    // stay without an invoice although nothing is wrong with it.
    seleciona(f, {1, 2});
    EXPECT_THROW(f.SpeedButton1Click(f.SpeedButton1), Abort);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("O adiantamento não está liquidado! Efetue a liquidação deste título "
                                                           "(ADT-2) para poder inclui-lo nos Vencimentos desta Nota!")});
    EXPECT_TRUE(notaDoTitulo(1).isNull());
    EXPECT_TRUE(notaDoTitulo(2).isNull());

    // A statement that fails at either update leaves neither.
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        // The list was reopened at the end of the previous pass, so the rows are chosen again each
        // time.
        seleciona(f, {1, 3});
        // The argument picks which statement fails, counted from this point. The fired check below
        // guards the test itself: without it, a count that was never reached could pass unnoticed.
        db::ScopedStatementFault falha(db(), n);
        EXPECT_ANY_THROW(f.SpeedButton1Click(f.SpeedButton1));
        EXPECT_TRUE(falha.fired());
        EXPECT_TRUE(notaDoTitulo(1).isNull());
        EXPECT_TRUE(notaDoTitulo(3).isNull());
        lista.close();
        lista.open();
    }

    // Two settled: both attached, gone from the list, the editor's titles reopened.
    dialogos.clear();
    seleciona(f, {1, 3});
    f.SpeedButton1Click(f.SpeedButton1);
    EXPECT_TRUE(dialogos.shown().empty());
    EXPECT_EQ(notaDoTitulo(1).toInt(), 500);
    EXPECT_EQ(notaDoTitulo(3).toInt(), 500);
    // The test does not reopen the list after the click, so the missing 1 and 3 show that the
    // dialog refreshed it. Titles 2 and 4 were never attached and remain.
    EXPECT_EQ(chaves(lista), (QList<int>{2, 4}));
    // SetUp left this query closed, so it can be active only if the dialog reached it through the
    // editor context.
    ASSERT_TRUE(titulosNota.active());
    EXPECT_EQ(chaves(titulosNota), (QList<int>{1, 3}));
}

// Titles 31 to 33 are open and differ in company or currency; 34 to 36 each fail one condition and
// must not appear under any filter used here.
TEST_P(TitulosFinanceirosDb, ReceivablesListTheClientsOpenTitlesOfTheCurrencyAndCompanyNotYetRecorded)
{
    cadastrosRecebiveis();
    recebivel(31, "2024-06-30", 50);
    recebivel(32, "2024-05-31", 60, 2);
    recebivel(33, "2024-07-31", 70, 1, 2);
    recebivel(34, "2024-07-31", 70, 1, 1, "2024-07-01");   // settled
    recebivel(35, "2024-08-31", 0);                        // nothing open
    recebivel(36, "2024-08-31", 80);                       // already recorded for the invoice
    // The record is under invoice 500, the same invoice the dialog is opened for.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_RECEBER) VALUES (500, 36)");

    // 0 and NULL are tried for both parameters at once, and either must lift both restrictions.
    for (const QVariant& todos : {QVariant(0), QVariant()}) {
        const auto d = abreRecebiveis(todos, todos);
        EXPECT_EQ(chaves(d->Q_Titulo_Compensacao(), "SEQUENCIAL_TITULO_RECEBER"), (QList<int>{31, 32, 33}));
    }
    // Company 1 drops title 32 and currency 1 drops title 33, which leaves only 31.
    const auto d = abreRecebiveis(1, 1);
    db::Query& lista = d->Q_Titulo_Compensacao();
    ASSERT_EQ(chaves(lista, "SEQUENCIAL_TITULO_RECEBER"), (QList<int>{31}));
    // chaves left the cursor at the end, so it goes back to the one row before the fields are
    // read.
    lista.first();
    EXPECT_EQ(lista.fieldByName(QStringLiteral("FAVORECIDO")).asString(), QStringLiteral("Cliente com um nome bem comprido de mais"));
    EXPECT_EQ(lista.fieldByName(QStringLiteral("CIFRA")).asString(), QStringLiteral("R$"));
    EXPECT_DOUBLE_EQ(lista.fieldByName(QStringLiteral("VALOR_ABERTO")).asFloat(), 50);
}

TEST_P(TitulosFinanceirosDb, BulkMarksWalkTheRowsShownAndOkRecordsThemForThisSessionOnly)
{
    cadastrosRecebiveis();
    recebivel(31, "2024-06-30", 50);
    recebivel(32, "2024-05-31", 60);
    recebivel(33, "2024-07-31", 70);
    const auto d = abreRecebiveis(0, 0);
    auto& f = dynamic_cast<TF_Nota_Entrada_Detalhe_Titulos_Compensacao&>(d->form());
    db::Query& lista = d->Q_Titulo_Compensacao();
    // Moves the current row as it reads, so any check on the current row must come before a call
    // to it. It sees just the rows the list currently offers, so a filter has to be off for a full
    // answer.
    const auto marcados = [&] {
        QList<int> out;
        for (int i = 0; i < lista.recordCount(); ++i) {
            lista.setRecNo(i + 1);
            if (lista.fieldByName(QStringLiteral("SELECIONADO")).asString() == QLatin1String("1"))
                out << lista.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asInteger();
        }
        std::sort(out.begin(), out.end());
        return out;
    };

    // The script runs while ShowModal has the dialog open. The first click must only warn and
    // leave the dialog open, so the second one is needed to close it.
    dialogos.answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Titulos_Compensacao"), [&](QDialog&) {
        f.btnAdiciona->click();   // nothing marked
        f.B_Sair->click();
        return 0;
    });
    f.ShowModal();
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Não há Títulos selecionados!")});
    EXPECT_EQ(dialogos.shown().at(0).kind, ui::MessageKind::Warning);
    EXPECT_FALSE(f.InseriuCompensacao);

    // The current row is moved to 33 before marking, and all three marks are still expected: the
    // walk may not depend on where the cursor stands.
    lista.locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), 33);
    f.b_MarcarTodosClick(&f);
    EXPECT_EQ(marcados(), (QList<int>{31, 32, 33}));
    f.b_DesmarcarTodosClick(&f);
    EXPECT_EQ(marcados(), QList<int>{});
    lista.locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), 32);
    // A single mark is set by hand, the way a user would edit the row, so that inverting has both
    // a marked and an unmarked row to change.
    lista.edit();
    lista.fieldByName(QStringLiteral("SELECIONADO")).setValue(1);
    lista.post();
    f.b_InverterSelecaoClick(&f);
    EXPECT_EQ(lista.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asInteger(), 32) << "the current row is kept";
    EXPECT_EQ(marcados(), (QList<int>{31, 33}));
    // Inverting twice must give back the starting state, only 32 marked, even though marcados has
    // moved the cursor in between.
    f.b_InverterSelecaoClick(&f);
    EXPECT_EQ(marcados(), (QList<int>{32}));

    // The grid's filter: the marks reach only the rows shown.
    lista.setFilter(QStringLiteral("SEQUENCIAL_TITULO_RECEBER <> 31"));
    // Only 32 is marked when the filter hides 31. Marking all then adds 33 and must leave the
    // hidden row untouched.
    lista.setFiltered(true);
    f.b_MarcarTodosClick(&f);
    // The filter is lifted before counting; otherwise a mark wrongly set on 31 would stay hidden
    // from the check.
    lista.setFiltered(false);
    EXPECT_EQ(marcados(), (QList<int>{32, 33}));

    // The leftover 99 must be gone after OK, so the recording has to clear key 3 before adding its
    // own numbers.
    exec("INSERT INTO KAVRO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (3, 99)");   // left by an earlier run
    dialogos.answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Titulos_Compensacao"), [&](QDialog& dlg) {
        f.btnAdiciona->click();
        // Returning the dialog's own result lets ShowModal report what the button set, not a value
        // chosen by the script.
        return dlg.result();
    });
    EXPECT_EQ(f.ShowModal(), int(QDialog::Accepted));
    EXPECT_TRUE(f.InseriuCompensacao);
    // The first count rules out extra rows such as 99, and the second proves that the two rows are
    // 32 and 33.
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 3")), 2);
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 3 AND NUMERO IN (32, 33)")), 2);
    {
        // A second connection must find no rows under key 3, so the numbers of one session cannot
        // mix with those of another. The inner block ends this handle's life before the connection
        // is closed by name.
        const db::Database outra = database().openAnother(QStringLiteral("compensacao_outra_sessao"));
        EXPECT_EQ(contagem(outra, QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 3")), 0);
    }
    db::Database::close(QStringLiteral("compensacao_outra_sessao"));

    db::Query rows(db());
    rows.sql() << "SELECT ID_NOTA_ENTRADA_COMPENSACAO, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_TITULO_PAGAR"
               << "  FROM KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO ORDER BY ID_NOTA_ENTRADA_COMPENSACAO";
    // Opening places the cursor on the first row, so the loop below needs no call to first.
    rows.open();
    QList<int> recebiveis;
    for (; !rows.eof(); rows.next()) {
        EXPECT_FALSE(rows.fieldByName(QStringLiteral("ID_NOTA_ENTRADA_COMPENSACAO")).isNull());
        EXPECT_EQ(rows.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asInteger(), 500);
        // The compensation is recorded with the receivable alone; no payable title is linked at
        // this point.
        EXPECT_TRUE(rows.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).isNull());
        recebiveis << rows.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asInteger();
    }
    EXPECT_EQ(recebiveis, (QList<int>{32, 33})) << "by due date";
}

// Both ways out are tried with a marked row, so there is something that could be recorded by
// mistake.
TEST_P(TitulosFinanceirosDb, CancelAndTheCloseBoxLeaveNoCompensation)
{
    cadastrosRecebiveis();
    recebivel(31, "2024-06-30", 50);
    const auto d = abreRecebiveis(0, 0);
    auto& f = dynamic_cast<TF_Nota_Entrada_Detalhe_Titulos_Compensacao&>(d->form());
    // The list holds one row, so it is already the current one and can be edited without a locate.
    d->Q_Titulo_Compensacao().edit();
    d->Q_Titulo_Compensacao().fieldByName(QStringLiteral("SELECIONADO")).setValue(1);
    d->Q_Titulo_Compensacao().post();
    for (bool caixa : {false, true}) {
        dialogos.answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Titulos_Compensacao"), [&](QDialog& dlg) {
            // The flag is raised by hand while the dialog is open. It would otherwise be false
            // from the start, and the check after ShowModal would pass even if closing never reset
            // it.
            f.InseriuCompensacao = true;
            if (caixa)
                dlg.close();
            else
                f.B_Sair->click();
            return dlg.result();
        });
        // The same form is shown twice, so the second pass also covers reopening a dialog that was
        // cancelled before.
        f.ShowModal();
        EXPECT_FALSE(f.InseriuCompensacao) << caixa;
    }
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO")), 0);
}

// TEST_P bodies run only when their suite is instantiated; this line does that for the databases
// under test.
KAVRO_DB_TEST_SUITE(TitulosFinanceirosDb);

} // namespace
} // namespace kavro::test
