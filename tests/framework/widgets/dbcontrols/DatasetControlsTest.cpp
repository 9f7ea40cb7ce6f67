// The data-aware editors: they show their field, start editing when the user types, write back on
// exit, on Enter and before a post, and refuse what the field refuses.
#include "platform/dataset/DatasetTestSupport.h"
#include "framework/FormTestSupport.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"

#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::db;
using namespace kavro::framework;

namespace {

struct Form {
    ui::ScriptedDialogService dialogs;
    MemDataset t;
    DataSource ds{&t};
    MemDataset categorias;
    DataSource dsCategorias{&categorias};
    QWidget window;
    TDBEdit* nome = new TDBEdit(&window);
    TDBEdit* valor = new TDBEdit(&window);
    TDBDateEdit* data = new TDBDateEdit(&window);
    TDBMemo* obs = new TDBMemo(&window);
    TDBCheckBox* ativo = new TDBCheckBox(&window);
    TDBRadioGroup* situacao = new TDBRadioGroup(&window);
    TDBLookupComboBox* categoria = new TDBLookupComboBox(&window);
    QLineEdit* other = new QLineEdit(&window);
    QStringList exits;

    Form()
    {
        ui::setDialogService(&dialogs);
        t.addField("NOME", FieldType::String, 20);
        t.addField("VALOR", FieldType::Float).displayFormat = "#,##0.00";
        t.addField("DATA", FieldType::Date);
        t.addField("OBS", FieldType::String);
        t.addField("ATIVO", FieldType::Integer);
        t.addField("SITUACAO", FieldType::String, 1);
        t.addField("CATEGORIA", FieldType::Integer);
        t.open();
        t.appendRecord({"Primeiro", 1000, QDate(2026, 1, 2), "obs", 0, "F", 20});
        t.appendRecord({"Segundo", 2000, QVariant(), QVariant(), 1, "A", 10});
        t.first();
        categorias.addField("COD", FieldType::Integer);
        categorias.addField("DESCR", FieldType::String);
        categorias.open();
        categorias.appendRecord({10, "Dez"});
        categorias.appendRecord({20, "Vinte"});

        auto* layout = new QVBoxLayout(&window);
        const std::vector<std::pair<QWidget*, const char*>> named{
            {nome, "DBEdit_Nome"}, {valor, "DBEdit_Valor"}, {data, "DBDateEdit_Data"}, {obs, "DBMemo_Obs"},
            {ativo, "DBCheckBox_Ativo"}, {situacao, "DBRadioGroup_Situacao"}, {categoria, "DBLookup_Categoria"},
            {other, "Edit_Outro"}};
        for (auto [w, name] : named) {
            w->setObjectName(name);
            layout->addWidget(w);
        }
        for (auto [edit, field] : std::vector<std::pair<DataAware*, const char*>>{
                 {nome, "NOME"}, {valor, "VALOR"}, {data, "DATA"}, {obs, "OBS"}, {ativo, "ATIVO"},
                 {situacao, "SITUACAO"}, {categoria, "CATEGORIA"}}) {
            edit->setDataSource(&ds);
            edit->setDataField(field);
            edit->OnExit = [this](QObject* sender) { exits << sender->objectName(); };
        }
        ativo->ValueChecked = "1";
        ativo->ValueUnchecked = "0";
        situacao->setItems({"Aberta", "Fechada"});
        situacao->setValues({"A", "F"});
        categoria->setKeyField("COD");
        categoria->setListField("DESCR");
        categoria->setListSource(&dsCategorias);
        kavro::framework::test::showActive(window);
        other->setFocus(Qt::OtherFocusReason);
        exits.clear();
    }
    ~Form() { ui::setDialogService(nullptr); }

    void type(QWidget* w, const QString& text)
    {
        w->setFocus(Qt::OtherFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->selectAll();
        if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            m->selectAll();
        QTest::keyClicks(w, text);
    }
    void leave() { other->setFocus(Qt::TabFocusReason); }
};

} // namespace

TEST(DatasetControls, EditorShowsItsFieldAndWritesBackOnExit)
{
    Form f;
    EXPECT_EQ(f.nome->text(), "Primeiro");
    EXPECT_EQ(f.valor->text(), "1.000,00");    // display text without the focus
    EXPECT_EQ(f.data->text(), "02/01/2026");
    EXPECT_EQ(f.obs->toPlainText(), "obs");
    EXPECT_FALSE(f.ativo->isChecked());
    EXPECT_EQ(f.situacao->itemIndex(), 1);
    EXPECT_EQ(f.categoria->currentText(), "Vinte");

    f.valor->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(f.valor->text(), "1000");        // edit text with it

    f.type(f.nome, "Novo nome");
    EXPECT_EQ(f.t.state(), DatasetState::Edit);   // typing started the edit
    EXPECT_EQ(f.t.fieldByName("NOME").asString(), "Primeiro");
    f.leave();
    EXPECT_EQ(f.t.fieldByName("NOME").asString(), "Novo nome");
    EXPECT_EQ(f.exits, (QStringList{"DBEdit_Valor", "DBEdit_Nome"}));

    // Enter writes while the focus stays.
    f.type(f.valor, "12,5");
    QTest::keyClick(f.valor, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(f.t.fieldByName("VALOR").asFloat(), 12.5);

    // The dataset moves: the editors follow it.
    f.leave();
    f.t.next();
    EXPECT_EQ(f.nome->text(), "Segundo");
    EXPECT_TRUE(QString(f.data->text()).remove('/').trimmed().isEmpty());
    EXPECT_TRUE(f.t.fieldByName("DATA").isNull());
    EXPECT_TRUE(f.ativo->isChecked());
    EXPECT_EQ(f.situacao->itemIndex(), 0);
    EXPECT_EQ(f.categoria->currentText(), "Dez");
    f.t.prior();
    EXPECT_EQ(f.nome->text(), "Novo nome");   // posted when the dataset moved
}

// A blank date given the focus with its cursor at the end (as a form's show leaves it, after the
// date was cleared) takes the digits typed at once, from its first blank.
TEST(DatasetControls, ABlankDateTakesTheDigitsTypedWhateverWhereItsCursorIs)
{
    Form f;
    f.t.next();    // "Segundo": no date
    f.data->setFocus(Qt::OtherFocusReason);
    f.data->deselect();
    f.data->setCursorPosition(10);
    QTest::keyClicks(f.data, "25122026");
    EXPECT_EQ(f.data->text(), "25/12/2026");
    f.leave();
    EXPECT_EQ(f.t.fieldByName("DATA").asDate(), QDate(2026, 12, 25));
    // a date half typed goes on from where the clerk left it
    f.data->setFocus(Qt::OtherFocusReason);
    f.data->selectAll();
    QTest::keyClicks(f.data, "01");
    f.data->setCursorPosition(10);
    QTest::keyClicks(f.data, "022027");
    EXPECT_EQ(f.data->text(), "01/02/2027");
}

TEST(DatasetControls, PostWritesWhatIsBeingTyped)
{
    Form f;
    f.type(f.nome, "Pendente");
    f.type(f.obs, "linha 1");
    QTest::keyClick(f.obs, Qt::Key_Return);   // a new line, not a write
    QTest::keyClicks(f.obs, "linha 2");
    f.t.post();                               // the memo still has the focus
    EXPECT_EQ(f.t.fieldByName("NOME").asString(), "Pendente");
    EXPECT_EQ(f.t.fieldByName("OBS").asString(), "linha 1\nlinha 2");

    // Choices are written the same way.
    f.ativo->setFocus();
    QTest::keyClick(f.ativo, Qt::Key_Space);
    EXPECT_EQ(f.t.state(), DatasetState::Edit);
    EXPECT_EQ(f.t.fieldByName("ATIVO").asInteger(), 0);
    // On the button's indicator (a click beside its caption is no click).
    QTest::mouseClick(f.situacao->button(0), Qt::LeftButton, {}, QPoint(6, f.situacao->button(0)->height() / 2));
    EXPECT_EQ(f.t.fieldByName("ATIVO").asInteger(), 1);
    EXPECT_EQ(f.t.fieldByName("SITUACAO").asString(), "F");
    f.t.post();
    EXPECT_EQ(f.t.fieldByName("SITUACAO").asString(), "A");

    // A chosen lookup row is written at once.
    f.categoria->setFocus();
    f.categoria->setCurrentIndex(0);
    emit f.categoria->activated(0);
    EXPECT_EQ(f.t.fieldByName("CATEGORIA").asInteger(), 10);

    // Dates are typed as digits.
    f.type(f.data, "31122026");
    f.leave();
    EXPECT_EQ(f.t.fieldByName("DATA").asDate(), QDate(2026, 12, 31));
}

TEST(DatasetControls, RefusedInputKeepsTheTextAndTheFocus)
{
    Form f;
    // Letters never reach a number field: the editor keeps the value it was editing.
    f.type(f.valor, "abc");
    EXPECT_EQ(f.valor->text(), "1000");
    f.type(f.valor, "1-2");
    f.leave();
    QCoreApplication::processEvents();
    ASSERT_EQ(f.dialogs.texts(), QStringList{"'1-2' não é um valor de ponto flutuante válido"});
    EXPECT_DOUBLE_EQ(f.t.fieldByName("VALOR").asFloat(), 1000);
    EXPECT_EQ(f.valor->text(), "1-2");
    EXPECT_TRUE(f.valor->hasFocus());
    EXPECT_TRUE(f.exits.isEmpty());

    // A post fails the same way and leaves the record in edit state.
    EXPECT_THROW(f.t.post(), Error);
    EXPECT_EQ(f.t.state(), DatasetState::Edit);

    // Cancelling drops the input; the editor shows the field again.
    f.t.cancel();
    f.leave();
    EXPECT_EQ(f.valor->text(), "1.000,00");
}

TEST(DatasetControls, NoEditingWithoutAutoEditOrOnAReadOnlyField)
{
    Form f;
    f.ds.autoEdit = false;
    f.type(f.nome, "x");
    EXPECT_EQ(f.t.state(), DatasetState::Browse);
    EXPECT_EQ(f.nome->text(), "Primeiro");
    f.ds.autoEdit = true;
    f.t.fieldByName("NOME").readOnly = true;
    f.type(f.nome, "x");
    EXPECT_EQ(f.nome->text(), "Primeiro");
    f.leave();
    EXPECT_EQ(f.t.fieldByName("NOME").asString(), "Primeiro");

    // With the handler detached and the focus cleared (as a save does), the text is written and
    // the handler is not called.
    f.exits.clear();
    f.type(f.valor, "7");
    const NotifyEvent handler = std::exchange(f.valor->OnExit, nullptr);
    f.valor->clearFocus();
    EXPECT_DOUBLE_EQ(f.t.fieldByName("VALOR").asFloat(), 7);
    EXPECT_TRUE(f.exits.isEmpty());
    f.valor->OnExit = handler;
}

TEST(DatasetControls, ADatasetFreedFirstLeavesTheEditorEmpty)
{
    auto* t = new MemDataset;
    t->addField("NOME", FieldType::String);
    t->open();
    t->appendRecord({"a"});
    DataSource ds(t);
    TDBEdit edit;
    edit.setDataSource(&ds);
    edit.setDataField("NOME");
    EXPECT_EQ(edit.text(), "a");
    delete t;
    EXPECT_EQ(edit.text(), "");
    EXPECT_EQ(edit.field(), nullptr);
}


// A dataset that reads its rows when it opens, as a query does.
class DatasetComLinhas : public MemDataset {
protected:
    void openCursor() override { loadRows({{QStringLiteral("Matriz")}, {QStringLiteral("Filial")}}); }
};

TEST(DatasetControls, ALabelBoundToAClosedDatasetShowsTheFirstRowWhenItOpens)
{
    DatasetComLinhas t;
    t.addField("NOME", FieldType::String);
    DataSource ds(&t);
    TDBText rotulo;
    rotulo.setDataSource(&ds);
    rotulo.setDataField("NOME");
    TDBEdit edit;
    edit.setDataSource(&ds);
    edit.setDataField("NOME");
    EXPECT_EQ(rotulo.text(), "");
    t.open();
    EXPECT_EQ(rotulo.text(), "Matriz");
    EXPECT_EQ(edit.text(), "Matriz");
    t.close();
    EXPECT_EQ(rotulo.text(), "");
    t.open();
    EXPECT_EQ(rotulo.text(), "Matriz");
}

// An amount box reads its amount as the plant reads money, with two decimals, whatever the type of its
// field (a total selected as the integer 0 is still an amount); a field's own format comes first,
// an empty amount stays empty and the focus shows what is typed over.
TEST(DatasetControls, AnAmountBoxReadsItsAmountWithTwoDecimals)
{
    const struct {
        FieldType tipo;
        const char* formato;
        QVariant valor;
        const char* semFoco;
        const char* comFoco;
    } casos[] = {
        {FieldType::Integer, "", 0, "0,00", "0"},
        {FieldType::Float, "", 1234.5, "1.234,50", "1234,5"},
        {FieldType::Float, "", -12.345, "-12,35", "-12,345"},
        {FieldType::Float, "#,##0.0000", 1.5, "1,5000", "1,5"},
        {FieldType::Float, "", QVariant(), "", ""},
    };
    for (const auto& c : casos) {
        MemDataset t;
        t.addField("VALOR", c.tipo).displayFormat = QString::fromLatin1(c.formato);
        t.open();
        t.appendRecord({c.valor});
        t.first();
        DataSource ds{&t};
        QWidget janela;
        auto* valor = new TcxDBCurrencyEdit(&janela);
        auto* outro = new QLineEdit(&janela);
        auto* layout = new QVBoxLayout(&janela);
        layout->addWidget(valor);
        layout->addWidget(outro);
        valor->setDataSource(&ds);
        valor->setDataField("VALOR");
        kavro::framework::test::showActive(janela);
        outro->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(valor->text().toStdString(), c.semFoco) << c.valor.toString().toStdString();
        valor->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(valor->text().toStdString(), c.comFoco) << c.valor.toString().toStdString();
    }
}
