// A text pasted into a memo against its column's width, on both backends: counted in characters as
// the databases count them (a character outside the Basic Multilingual Plane is one), 4.000 of them
// saved whole into a VARCHAR(4000), one more refused before the write with the caption of the label
// that names the memo.
#include "TestDatabase.h"

#include "framework/widgets/dbcontrols/DBMemo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kavro;

namespace {

class LarguraTextoDb : public kavro::test::DbTest {};

TEST_P(LarguraTextoDb, TheWidthIsCountedInCharactersAndTheRefusalNamesTheMemosLabel)
{
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA) VALUES (1, 1)");
    db::UpdateSQL upd;
    upd.modifySQL() << QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET OBSERVACOES = :OBSERVACOES"
                                      " WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA");
    db::Query nota(db());
    nota.setUpdateObject(&upd);
    nota.setCachedUpdates(true);
    nota.sql() << "SELECT SEQUENCIAL_NOTA_ENTRADA, OBSERVACOES FROM KAVRO_MAT.NOTA_ENTRADA";
    nota.open();

    QWidget janela;
    auto* layout = new QVBoxLayout(&janela);
    auto* rotulo = new QLabel(QStringLiteral("&Observações:"), &janela);
    auto* memo = new framework::TDBMemo(&janela);
    rotulo->setBuddy(memo);
    layout->addWidget(rotulo);
    layout->addWidget(memo);
    db::DataSource ds(&nota);
    memo->setDataSource(&ds);
    memo->setDataField(QStringLiteral("OBSERVACOES"));
    janela.show();
    QApplication::setActiveWindow(&janela);

    const QString foraDoPlano = QString::fromUcs4(U"\U0001F402");   // two UTF-16 units, one character
    struct Caso {
        QString texto;
        bool gravado;
    };
    const Caso casos[] = {
        {foraDoPlano + QString(3999, QLatin1Char('x')), true},
        {QString(4000, QChar(0x00E7)), true},
        {foraDoPlano + QString(4000, QLatin1Char('x')), false},
        {QString(4001, QLatin1Char('y')), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.left(3).toStdString() + " " + std::to_string(c.texto.size()));
        // the text pasted into the memo, then the record posted and saved
        memo->setFocus();
        memo->selectAll();
        memo->insertPlainText(c.texto);
        nota.post();
        try {
            nota.applyUpdates();
            nota.commitUpdates();
            EXPECT_TRUE(c.gravado) << "a text one character too wide was written";
            EXPECT_EQ(linhas(QStringLiteral("SELECT OBSERVACOES FROM KAVRO_MAT.NOTA_ENTRADA")), QStringList{c.texto});
        } catch (const Error& e) {
            EXPECT_FALSE(c.gravado) << e.message().toStdString();
            EXPECT_EQ(e.message(), QStringLiteral("O campo \"Observações\" aceita no máximo 4000 caracteres e o texto informado tem 4001. "
                                                  "Por favor, verifique!"));
            nota.cancelUpdates();
        }
    }
    EXPECT_EQ(nota.fieldByName(QStringLiteral("OBSERVACOES")).displayLabel, QStringLiteral("Observações"));
}

KAVRO_DB_TEST_SUITE(LarguraTextoDb);

} // namespace
