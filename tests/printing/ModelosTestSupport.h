#pragma once
// Database tests of the document models and the invoice print layouts: the test database behind
// "Data_Base" with the session user JOAO, scripted dialogs, the shared search dialogs, the fake office
// program and printers, a settings file of the test's own, and rows written straight into the
// catalogue (keys of the test's choosing).
#include "FakeOffice.h"
#include "OdtTeste.h"
#include "TestDatabase.h"

#include "framework/search/SearchDialogs.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QVariantMap>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kavro::printing::test {

inline const QString kUsuario = QStringLiteral("JOAO");

class ModelosDbTest : public kavro::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        db::Database::setAlias(QStringLiteral("Data_Base"), db());
        db().session().userName = kUsuario;
        settings = std::make_unique<kavro::test::ScopedSettingsFile>();
        printers = std::make_unique<kavro::test::ScopedPrinters>(QStringList{"EPSON_LX300", "HP_LASER"}, "EPSON_LX300");
        office = std::make_unique<kavro::test::ScopedFakeOffice>();
        dialogs = std::make_unique<ui::ScopedScriptedDialogs>();
        framework::criaDialogosPesquisa();
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CNPJ, CGC) VALUES "
             "(3, 'Frigorífico Cestavio S.A.', '44555666000172', '44.555.666/0001-72')");
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CNPJ, CGC) VALUES "
             "(4, 'Beta d''Água & Cia <Matriz>', '55666777000110', '55.666.777/0001-10')");
        // the user's group (10, folder 100) and another user's (20, folder 200)
        insere("KAVRO.GRUPO_DOCUMENTO_PASTA", {{"ID_GRUPO_DOCUMENTO_PASTA", 100}, {"ID_GRUPO_DOCUMENTO", 10}});
        insere("KAVRO.GRUPO_DOCUMENTO_USUARIO", {{"ID_GRUPO_DOCUMENTO", 10}, {"USUARIO", kUsuario}});
        insere("KAVRO.GRUPO_DOCUMENTO_PASTA", {{"ID_GRUPO_DOCUMENTO_PASTA", 200}, {"ID_GRUPO_DOCUMENTO", 20}});
        insere("KAVRO.GRUPO_DOCUMENTO_USUARIO", {{"ID_GRUPO_DOCUMENTO", 20}, {"USUARIO", "MARIA"}});
    }
    void TearDown() override
    {
        framework::liberaDialogosPesquisa();
        dialogs.reset();
        office.reset();
        printers.reset();
        settings.reset();
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        DbTest::TearDown();
    }

    // INSERT INTO tabela (the map's columns) VALUES (the map's values, bound).
    void insere(const QString& tabela, const QVariantMap& valores) const
    {
        QStringList parametros;
        for (const QString& c : valores.keys())
            parametros << QLatin1Char(':') + c;
        db::Query q(db());
        q.sql() << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, valores.keys().join(", "), parametros.join(", "));
        for (const QString& c : valores.keys()) {
            const QVariant v = valores.value(c);
            if (v.typeId() == QMetaType::QByteArray)
                q.paramByName(c).setAsBlob(v.toByteArray());
            else
                q.paramByName(c).setValue(v);
        }
        q.execSql();
    }

    // A model of the user's folder (100) unless another folder is given.
    void modelo(int id, const QString& descricao, const QByteArray& documento, const QString& nomeArquivo = "modelo.odt",
                const QString& tipo = "O", int pasta = 100) const
    {
        insere("KAVRO.MODELO_DOCUMENTO", {{"ID_MODELO_DOCUMENTO", id},
                                          {"DESCRICAO", descricao},
                                          {"TIPO", tipo},
                                          {"NOME_ARQUIVO", nomeArquivo},
                                          {"MODELO", documento},
                                          {"ID_GRUPO_DOCUMENTO_PASTA", pasta}});
    }
    void consulta(int id, int modelo, const QString& nome, const QString& sql, int pesquisa = 0, int master = 0) const
    {
        insere("KAVRO.MODELO_DOCUMENTO_QUERY", {{"ID_MODELO_DOCUMENTO_QUERY", id},
                                                {"ID_MODELO_DOCUMENTO", modelo},
                                                {"NOME", nome},
                                                {"COMANDO_SQL", sql},
                                                {"PESQUISA", pesquisa},
                                                {"ID_QUERY_MASTER", master}});
    }
    struct Parametro {
        QString nome;
        QString tipo;
        int ordem = 1;
        QString label = QStringLiteral("Rótulo");
        QVariant valorDefault;
        int tamanho = 80;
        int pesquisa = 0;
        int interno = 0;
        int consulta = 0;
    };
    void parametro(int modelo, const Parametro& p) const
    {
        QVariantMap v{{"ID_MODELO_DOCUMENTO", modelo}, {"NOME", p.nome},         {"LABEL", p.label},
                      {"TIPO", p.tipo},                {"TAMANHO", p.tamanho},   {"ORDEM", p.ordem},
                      {"PESQUISA_DESCRICAO", p.pesquisa}, {"PARAMETRO_INTERNO", p.interno}};
        if (!p.valorDefault.isNull())
            v["VALOR_DEFAULT"] = p.valorDefault;
        if (p.consulta)
            v["ID_MODELO_DOCUMENTO_QUERY"] = p.consulta;
        insere("KAVRO.MODELO_DOCUMENTO_PARAMETRO", v);
    }

    // The first column of the first row of a statement (Null when no row).
    QVariant valor(const QString& sql) const
    {
        db::Query q(db());
        q.sql() << sql;
        q.open();
        return q.isEmpty() ? QVariant() : q.field(0).value();
    }

    QStringList mensagens() const { return dialogs->texts(); }

    // The documents the fake office program opened or printed, as the paragraphs of their content.
    static QStringList textoDocumento(const QString& caminho)
    {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<não abriu ") + caminho + QLatin1Char('>')};
        return kavro::test::paragrafosOdt(f.readAll());
    }

    std::unique_ptr<kavro::test::ScopedSettingsFile> settings;
    std::unique_ptr<kavro::test::ScopedPrinters> printers;
    std::unique_ptr<kavro::test::ScopedFakeOffice> office;
    std::unique_ptr<ui::ScopedScriptedDialogs> dialogs;
};

// Shows a window and makes it the active one, so that focus moves as on a desktop.
inline bool ativa(QWidget& janela)
{
    janela.show();
    janela.activateWindow();
    QApplication::setActiveWindow(&janela);
    return QTest::qWaitForWindowActive(&janela);
}

} // namespace kavro::printing::test
