#pragma once
// Fixtures of the browse and edit base form tests: the table KAVRO.TESTE_FORM, a list query over it
// with its update object, the connection under the name "Data_Base", and scripted dialogs.
#include "TestDatabase.h"

#include "framework/forms/BrowseHooks.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DialogService.h"

#include <QStringList>
#include <memory>

namespace kavro::test {

// KAVRO.TESTE_FORM (ID key, NOME, VALOR) with rows 1 Banana 30, 2 Abacate 10, 3 Caju 20.
inline void createFormTable(const db::Database& db, db::Backend backend)
{
    for (const auto& st : db::parseSchemaScript("CREATE TABLE KAVRO.TESTE_FORM (ID NUMBER(10) PRIMARY KEY, "
                                                "NOME VARCHAR2(40), VALOR NUMBER(15,2));"))
        for (const auto& ddl : db::ddlFor(st, backend))
            db.execNative(ddl);
    db::Query ins(db);
    ins.sql() << "INSERT INTO KAVRO.TESTE_FORM (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)";
    const QStringList names{"Banana", "Abacate", "Caju"};
    const double values[] = {30, 10, 20};
    for (int i = 0; i < 3; ++i) {
        ins.paramByName("ID").setAsFloat(i + 1);
        ins.paramByName("NOME").setAsString(names[i]);
        ins.paramByName("VALOR").setAsFloat(values[i]);
        ins.execSql();
    }
}

inline void fillFormUpdateObject(db::UpdateSQL& upd)
{
    upd.insertSQL() << "INSERT INTO KAVRO.TESTE_FORM (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)";
    upd.modifySQL() << "UPDATE KAVRO.TESTE_FORM SET ID = :ID, NOME = :NOME, VALOR = :VALOR"
                    << " WHERE ID = :OLD_ID";
    upd.deleteSQL() << "DELETE FROM KAVRO.TESTE_FORM WHERE ID = :OLD_ID";
}

// The list query of the test forms, in cached updates, on "Data_Base".
struct ListaTeste {
    db::Query q{QStringLiteral("Data_Base")};
    db::UpdateSQL upd;
    db::DataSource ds{&q};

    ListaTeste()
    {
        q.setObjectName("Q_Lista");
        q.sql() << "SELECT ID, NOME, VALOR FROM KAVRO.TESTE_FORM";
        q.setCachedUpdates(true);
        fillFormUpdateObject(upd);
        q.setUpdateObject(&upd);
    }
};

// Hooks that record what the browse forms hand to the filters and listings and answer from the test.
struct HooksGravados : framework::BrowseHooks {
    std::vector<framework::PedidoFiltroGlobal> pedidos;
    std::function<framework::RespostaFiltroGlobal(const framework::PedidoFiltroGlobal&)> resposta;
    std::vector<framework::ListaCriterios> criteriosRecebidos;
    std::function<bool(db::Query&, framework::ListaCriterios&)> filtro2;
    QStringList impressoes;   // "1|kind|caption" / "5|kind|caption"

    framework::RespostaFiltroGlobal filtroGlobal(const framework::PedidoFiltroGlobal& p) override
    {
        pedidos.push_back(p);
        if (resposta)
            return resposta(p);
        return {p.tabela->sqlText(), {}, p.criterio, p.ordem};
    }
    bool filtroGlobal2(QWidget*, db::Query& mainTable, framework::ListaCriterios& criterios) override
    {
        criteriosRecebidos.push_back(criterios);
        return filtro2 ? filtro2(mainTable, criterios) : false;
    }
    void imprimeListagem(QTableView*, framework::VistaGrade vista, const QString& caption) override
    {
        impressoes << QString("1|%1|%2").arg(int(vista)).arg(caption);
    }
    void imprimeListagem5(QTableView*, framework::VistaGrade vista, const QString& caption) override
    {
        impressoes << QString("5|%1|%2").arg(int(vista)).arg(caption);
    }
};

class FormsDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        createFormTable(db(), GetParam());
        db::Database::setAlias(QStringLiteral("Data_Base"), db());
        dialogs = std::make_unique<ui::ScopedScriptedDialogs>();
    }
    void TearDown() override
    {
        dialogs.reset();
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        DbTest::TearDown();
    }

    // NOME of the row with the key, or "<none>".
    QString nomeNoBanco(int id) const
    {
        db::Query q(db());
        q.sql() << "SELECT NOME FROM KAVRO.TESTE_FORM WHERE ID = :ID";
        q.paramByName("ID").setAsFloat(id);
        q.open();
        return q.isEmpty() ? QStringLiteral("<none>") : q.field(0).asString();
    }
    int linhasNoBanco() const
    {
        db::Query q(db());
        q.sql() << "SELECT COUNT(*) N FROM KAVRO.TESTE_FORM";
        q.open();
        return q.field(0).asInteger();
    }
    void direitos(int noInsert, int noUpdate, int noDelete) const
    {
        db().session().noInsert = noInsert;
        db().session().noUpdate = noUpdate;
        db().session().noDelete = noDelete;
    }

    std::unique_ptr<ui::ScopedScriptedDialogs> dialogs;
};

// The column values of a dataset, from its first record.
inline QStringList columnValues(db::Query& q, const QString& field)
{
    QStringList out;
    q.first();
    while (!q.eof()) {
        out << q.fieldByName(field).asString();
        q.next();
    }
    q.first();
    return out;
}

} // namespace kavro::test
