// Fields: display and edit texts, typed input, writing rules, calculated fields, old values and the
// Modified flag of blobs, and fields kept across re-opening.
#include "DatasetTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"

using namespace kavro;
using namespace kavro::db;

namespace {

// A one-row memory table with one field of the type.
struct OneField {
    MemDataset t;
    // Points to the field owned by the table above and is valid as long as that table lives.
    Field* f;
    // Ends with append(), because a field refuses writes in browse state; on the pending new row
    // the tests can set values at once.
    OneField(FieldType type, int size = 0, const QString& displayFormat = {})
    {
        f = &t.addField("F", type, size);
        f->displayFormat = displayFormat;
        t.open();
        t.append();
    }
};

} // namespace

// Compares the two texts of a field: displayText() applies the display format, while text(), the
// one for editing, leaves it out.
TEST(DatasetFields, DisplayAndEditTexts)
{
    struct Case {
        FieldType type;
        QString format;
        QVariant value;
        QString display;
        QString edit;
    };
    // With "#,##0.00" the value 1234.5 shows as "1.234,50", dot for thousands and comma for
    // decimals, but is edited as "1234,5". The format ",00.00" pads 5.5 to "05,50". A Null gives
    // two empty texts whatever the format, a time of midnight is left out of a date and time, and
    // a blob shows a fixed word instead of its bytes.
    const std::vector<Case> cases{
        {FieldType::Float, "#,##0.00", 1234.5, "1.234,50", "1234,5"},
        {FieldType::Float, "", 1234.5, "1234,5", "1234,5"},
        {FieldType::Float, ",00.00", 5.5, "05,50", "5,5"},
        {FieldType::Float, "#,##0.00", QVariant(), "", ""},
        {FieldType::Integer, "", 42, "42", "42"},
        {FieldType::Date, "dd/mm/yyyy", QDate(2026, 2, 28), "28/02/2026", "28/02/2026"},
        {FieldType::DateTime, "", QDateTime(QDate(2026, 2, 28), QTime(13, 45)), "28/02/2026 13:45:00",
         "28/02/2026 13:45:00"},
        {FieldType::DateTime, "", QDateTime(QDate(2026, 2, 28), QTime(0, 0)), "28/02/2026", "28/02/2026"},
        {FieldType::Blob, "", QByteArray("x"), "(BLOB)", "(BLOB)"},
        {FieldType::String, "", "texto", "texto", "texto"},
    };
    for (const Case& c : cases) {
        OneField o(c.type, 0, c.format);
        o.f->setValue(c.value);
        EXPECT_EQ(o.f->displayText(), c.display) << c.format.toStdString() << " " << c.value.toString().toStdString();
        EXPECT_EQ(o.f->text(), c.edit) << c.format.toStdString();
    }
    OneField o(FieldType::Integer);
    // The handler takes over the text, and its second argument tells whether it is for display: 7
    // becomes "#7" there, while the edit text stays the plain value.
    o.f->onGetText = [](const Field& f, bool display) { return display ? QString("#%1").arg(f.asInteger()) : f.asString(); };
    o.f->setValue(7);
    EXPECT_EQ(o.f->displayText(), "#7");
}

// Each input goes in through setText(); one that doesn't fit the type must throw and leave the
// stored value alone.
TEST(DatasetFields, TypedInputIsReadAsTheFieldsType)
{
    struct Case {
        FieldType type;
        // The longest text a String field keeps: with 2, "abc" is cut to "ab" and not refused. The
        // other cases pass 0.
        int size;
        QString input;
        QVariant expected;   // invalid QVariant: the input is refused
    };
    const QVariant refused;
    // Dates are read day first, so "1/2/26" is 1 February, and the two-digit year becomes 2026.
    // "31/02/2026" has the right shape but names no day, and "4,5" is no whole number; both are
    // refused.
    const std::vector<Case> cases{
        {FieldType::Float, 0, "1.234,56", 1234.56},
        {FieldType::Float, 0, "12,5", 12.5},
        {FieldType::Float, 0, "abc", refused},
        {FieldType::Integer, 0, "42", qlonglong(42)},
        {FieldType::Integer, 0, "4,5", refused},
        {FieldType::Date, 0, "31/12/2026", QDate(2026, 12, 31)},
        {FieldType::Date, 0, "1/2/26", QDate(2026, 2, 1)},
        {FieldType::Date, 0, "31/02/2026", refused},
        {FieldType::DateTime, 0, "31/12/2026 08:30", QDateTime(QDate(2026, 12, 31), QTime(8, 30))},
        {FieldType::String, 2, "abc", "ab"},
        {FieldType::Boolean, 0, "S", true},
    };
    for (const Case& c : cases) {
        OneField o(c.type, c.size);
        o.f->setValue(1);   // something to keep when the input is refused
        // Read back instead of assumed to be 1, because a field keeps the value converted to its
        // own type.
        const QVariant before = o.f->value();
        if (!c.expected.isValid()) {
            EXPECT_THROW(o.f->setText(c.input), Error) << c.input.toStdString();
            EXPECT_EQ(o.f->value(), before) << c.input.toStdString();
            // setValue() converts a text too and has to refuse the same inputs as setText().
            EXPECT_THROW(o.f->setValue(c.input), Error) << c.input.toStdString();
        } else {
            o.f->setText(c.input);
            EXPECT_EQ(o.f->value(), c.expected) << c.input.toStdString();
        }
        o.f->setText("");   // an empty text is Null for every type
        EXPECT_TRUE(o.f->isNull()) << c.input.toStdString();
    }
}

// What a user types is read the Brazilian way (dots group thousands); the program's own text (files,
// XML) may also carry a decimal point.
TEST(DatasetFields, TypedNumbersAreBrazilianProgramTextMayHaveAPoint)
{
    const QVariant refused;
    // One dot is where the two readings part: "1.500" typed is 1500, as program text 1.5. With two
    // dots, as in "1.500.000", neither reading can see a decimal point and both give 1500000.
    // Typed groups need three digits after the dot, so "12.5" is refused there. In an Integer
    // field the program's "1.500" is refused, since it reads as 1.5 and not as a whole number.
    const struct {
        FieldType type;
        const char* text;
        QVariant typed;       // Field::setText
        QVariant program;     // Field::setValue of the text
    } cases[] = {
        {FieldType::Float, "1.500", 1500.0, 1.5},
        {FieldType::Float, "12.345", 12345.0, 12.345},
        {FieldType::Float, "1.500.000", 1500000.0, 1500000.0},
        {FieldType::Float, "1.234,56", 1234.56, 1234.56},
        {FieldType::Float, "-1.500,5", -1500.5, -1500.5},
        {FieldType::Float, ",5", 0.5, 0.5},
        {FieldType::Float, " 7 ", 7.0, 7.0},
        {FieldType::Float, " 0000013500 ", 13500.0, 13500.0},
        {FieldType::Float, "1,530", 1.53, 1.53},
        {FieldType::Float, "0,05", 0.05, 0.05},
        {FieldType::Float, ",", refused, refused},
        {FieldType::Float, "123456789012345678901234567890123456789012345678901234567890", 1.2345678901234568e59, 1.2345678901234568e59},
        {FieldType::Float, "12.5", refused, 12.5},
        {FieldType::Float, "1.50.000", refused, refused},
        {FieldType::Float, "1,5,0", refused, refused},
        {FieldType::Float, "1e3", refused, 1000.0},
        {FieldType::Integer, "1.500", qlonglong(1500), refused},
        {FieldType::Integer, "2.000.000", qlonglong(2000000), qlonglong(2000000)},
        {FieldType::Integer, "1,5", refused, refused},
        {FieldType::Integer, "0042", qlonglong(42), qlonglong(42)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Typed and program text get a field each, so that neither result can come from a value
        // left by the other.
        OneField typed(c.type);
        if (c.typed.isValid()) {
            typed.f->setText(QString::fromUtf8(c.text));
            EXPECT_EQ(typed.f->value(), c.typed);
        } else {
            EXPECT_THROW(typed.f->setText(QString::fromUtf8(c.text)), Error);
        }
        OneField program(c.type);
        if (c.program.isValid()) {
            program.f->setValue(QString::fromUtf8(c.text));
            EXPECT_EQ(program.f->value(), c.program);
        } else {
            EXPECT_THROW(program.f->setValue(QString::fromUtf8(c.text)), Error);
        }
    }
}

// Follows a write through its checks: the dataset's state, readOnly, onValidate and then onChange,
// with required checked later, at post().
TEST(DatasetFields, WritingRules)
{
    MemDataset t;
    Field& code = t.addField("CODIGO", FieldType::Integer);
    Field& name = t.addField("NOME", FieldType::String);
    t.open();
    // appendRecord() also posts, so the table is back in browse state for the first refusal.
    t.appendRecord({1, "a"});
    EXPECT_THROW(code.setValue(2), Error);   // browse state
    t.edit();
    code.readOnly = true;
    EXPECT_THROW(code.setValue(2), Error);
    code.readOnly = false;

    QStringList seen;
    // Runs before the value is stored: v is the new value while the field still reads the old one.
    // Throwing here keeps the old value, which is why the second entry says "b over a" and not "b
    // over proibido".
    name.onValidate = [&](Field& f, const QVariant& v) {
        seen << "validate " + v.toString() + " over " + f.asString();
        if (v.toString() == "proibido")
            throw Error("Nome proibido");
    };
    // Runs after the value is stored, and not at all for a refused one; "proibido" leaves no
    // change entry.
    name.onChange = [&](Field& f) { seen << "change " + f.asString(); };
    EXPECT_THROW(name.setValue("proibido"), Error);
    name.setValue("b");
    EXPECT_EQ(seen, (QStringList{"validate proibido over a", "validate b over a", "change b"}));
    // While the edit is pending, oldValue() still gives the value from before it.
    EXPECT_EQ(name.oldValue().toString(), "a");
    t.post();
    EXPECT_EQ(name.oldValue().toString(), "b");   // no cached updates: posted is what is stored

    name.required = true;
    // NOME is left Null on the new row, so post() must throw and keep the row in Insert state for
    // correction.
    t.append();
    EXPECT_THROW(t.post(), Error);
    EXPECT_EQ(t.state(), DatasetState::Insert);
    t.cancel();
}

// Each record's total is worked out from that record's own fields, when read by row number as well
// as when current or being edited.
TEST(DatasetFields, CalculatedFieldsFollowTheirRecord)
{
    MemDataset t;
    t.addField("QTDE", FieldType::Float);
    t.addField("PRECO", FieldType::Float);
    Field& total = t.addCalculatedField("TOTAL", FieldType::Float);
    QList<DatasetState> states;
    // During this handler the dataset reports the state CalcFields, and in that state it accepts
    // writes to calculated fields alone. The states are collected to prove that no call came in
    // another one.
    t.onCalcFields = [&](Query& q) {
        states << q.state();
        q.fieldByName("TOTAL").setAsFloat(q.fieldByName("QTDE").asFloat() * q.fieldByName("PRECO").asFloat());
    };
    t.open();
    t.appendRecord({2, 3.5});
    t.appendRecord({4, 10});
    // Row 0 is read without becoming current: 2 × 3.5 = 7. The current row is the last one
    // appended, and total gives 4 × 10 = 40 for it.
    EXPECT_DOUBLE_EQ(t.valueAt(0, total.index()).toDouble(), 7.0);
    EXPECT_DOUBLE_EQ(total.asFloat(), 40.0);
    EXPECT_TRUE(std::all_of(states.begin(), states.end(), [](DatasetState s) { return s == DatasetState::CalcFields; }));

    t.edit();
    t.fieldByName("QTDE").setAsFloat(5);
    EXPECT_DOUBLE_EQ(total.asFloat(), 50.0);   // recalculated while editing
    EXPECT_EQ(t.state(), DatasetState::Edit);
    // Cancelling restores QTDE to 4, and the total must follow it back from 50 to 40.
    t.cancel();
    EXPECT_DOUBLE_EQ(total.asFloat(), 40.0);

    t.onCalcFields = [](Query& q) { q.fieldByName("QTDE").setAsFloat(0); };   // only calculated fields
    t.edit();
    // Writing PRECO triggers the recalculation. The handler then writes QTDE, a data field, and
    // the resulting error comes out of this assignment.
    EXPECT_THROW(t.fieldByName("PRECO").setAsFloat(1), Error);
}

// The flag belongs to the pending edit: loading a row or starting an edit doesn't set it, a write
// does, and both post and cancel clear it.
TEST(DatasetFields, BlobModifiedFlag)
{
    MemDataset t;
    Field& foto = t.addField("FOTO", FieldType::Blob);
    t.open();
    t.appendRecord({QByteArray("png")});
    t.appendRecord({QByteArray("jpg")});
    t.first();
    EXPECT_FALSE(foto.modified());   // read, not changed
    t.edit();
    EXPECT_FALSE(foto.modified());
    foto.setAsBytes(QByteArray("gif"));
    EXPECT_TRUE(foto.modified());
    t.post();
    EXPECT_FALSE(foto.modified());
    t.edit();
    // Sets the flag by hand without touching the bytes; cancel() must clear it all the same and
    // keep the "gif" posted before.
    foto.setModified(true);
    t.cancel();
    EXPECT_FALSE(foto.modified());
    EXPECT_EQ(foto.asBytes(), QByteArray("gif"));
}

class DatasetFieldsDb : public kavro::test::DbTest {};

// VALOR is declared before the query is opened, while ID and NOME get their fields from the
// result. Both kinds must survive close() and open() as the same objects, since forms keep
// pointers to them and settings on them.
TEST_P(DatasetFieldsDb, FieldsKeepTheirObjectsAndPresentationAcrossReopening)
{
    kavro::test::createTestTable(db(), GetParam());
    Query q(db());
    Field& valor = q.addField("VALOR", FieldType::Float);
    valor.displayFormat = "#,##0.00";
    valor.displayLabel = "Valor";
    q.sql() << "SELECT ID, NOME, VALOR FROM KAVRO.TESTE_DATASET ORDER BY ID";
    q.open();
    Field* nome = &q.fieldByName("NOME");
    nome->displayWidth = 30;
    // The declared VALOR is matched with its column and not added a second time, so three columns
    // make three fields.
    EXPECT_EQ(q.fieldCount(), 3);
    EXPECT_EQ(valor.displayText(), "10,00");
    q.close();
    q.open();
    EXPECT_EQ(&q.fieldByName("NOME"), nome);
    EXPECT_EQ(nome->displayWidth, 30);
    EXPECT_EQ(q.fieldByName("VALOR").caption(), "Valor");

    // A declared field must be in the result; the query stays closed.
    q.close();
    q.sql().clear();
    q.sql() << "SELECT ID, NOME FROM KAVRO.TESTE_DATASET";
    // VALOR is still declared but the new statement no longer selects it, so open() has to fail.
    EXPECT_THROW(q.open(), Error);
    EXPECT_FALSE(q.active());

    // A declared type converts what the database gives (an expression column here).
    Query e(db());
    e.addField("CODIGO", FieldType::String);
    e.sql() << "SELECT ID * 1 CODIGO FROM KAVRO.TESTE_DATASET WHERE ID = 2";
    e.open();
    // The expression yields a number; the value itself, and not just its text, must have the
    // declared type.
    EXPECT_EQ(e.fieldByName("CODIGO").value().typeId(), QMetaType::QString);
    EXPECT_EQ(e.fieldByName("CODIGO").asString(), "2");
}

KAVRO_DB_TEST_SUITE(DatasetFieldsDb);

// A text read as a day: the ISO day (of a date and time too), else the Brazilian day; anything else
// is no day.
TEST(DatasetFields, TextsReadAsDays)
{
    // The ISO form needs two-digit month and day, so "2026-1-25" is no day, while slashes in
    // year-first order are accepted. Days that don't exist, such as 29 February 2026, and the year
    // 0000 give an invalid date.
    const struct {
        const char* text;
        QDate day;
    } cases[] = {
        {"2026-01-25", QDate(2026, 1, 25)},
        {"2026-01-25 13:45:00", QDate(2026, 1, 25)},
        {"2026-01-25T13:45", QDate(2026, 1, 25)},
        {"2024-02-29", QDate(2024, 2, 29)},
        {"2026-02-29", QDate()},
        {"2026-13-01", QDate()},
        {"2026-1-25", QDate()},
        {"0000-01-01", QDate()},
        {"25/01/2026", QDate(2026, 1, 25)},
        {"2026/01/25", QDate(2026, 1, 25)},
        {"texto", QDate()},
        {"", QDate()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(convert::toDate(QString::fromUtf8(c.text)), c.day);
        // As a field value, no day has to be an empty QVariant, that is Null. A QVariant holding
        // an invalid QDate would not compare equal to it.
        EXPECT_EQ(convert::toFieldValue(QString::fromUtf8(c.text), FieldType::Date), c.day.isValid() ? QVariant(c.day) : QVariant());
    }
}
