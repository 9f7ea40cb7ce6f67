#pragma once
// Fixtures of the bank register tests: the connection under "Data_Base", scripted dialogs, the shared
// search dialogs, and rows written straight into the register's tables (with keys from 500 on, above
// what the sequences of a fresh database hand out).
#include "TestDatabase.h"

#include "banking/register/U_Banco.h"
#include "banking/register/U_Banco_Detalhe.h"
#include "framework/search/SearchDialogs.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QTest>
#include <QVariant>
#include <QToolButton>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <ostream>

// Texts in test failures, as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kavro::banking::cadastro::test {

class CadastroDbTest : public kavro::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        db::Database::setAlias(QStringLiteral("Data_Base"), db());
        dialogs = std::make_unique<ui::ScopedScriptedDialogs>();
        framework::criaDialogosPesquisa();
    }
    void TearDown() override
    {
        framework::liberaDialogosPesquisa();
        dialogs.reset();
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        DbTest::TearDown();
    }

    // INSERT INTO tabela (the map's columns) VALUES (the map's values, bound).
    void insere(const QString& tabela, const QVariantMap& valores) const
    {
        QStringList colunas = valores.keys();
        QStringList parametros;
        for (const QString& c : colunas)
            parametros << QLatin1Char(':') + c;
        db::Query q(db());
        q.sql() << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, colunas.join(", "), parametros.join(", "));
        for (const QString& c : colunas)
            q.paramByName(c).setValue(valores.value(c));
        q.execSql();
    }
    void banco(int codigo, const QString& nome, const QVariantMap& outros = {}) const
    {
        QVariantMap v = outros;
        v["CODIGO_BANCO"] = codigo;
        v["NOME"] = nome;
        insere("KAVRO_FIN.BANCO", v);
    }
    void tipo(int id, int codigoBanco, const QString& descricao, int padrao) const
    {
        insere("KAVRO_FIN.TIPO_CODBAR", {{"ID_TIPO_CODBAR", id},
                                         {"CODIGO_BANCO", codigoBanco},
                                         {"DESCRICAO", descricao},
                                         {"CODIGO_BARRA_PADRAO", padrao}});
    }
    void linha(int seq, int idTipo, int tipoLinha, int ordem, const QString& campo, int posicao, int tamanho) const
    {
        insere("KAVRO_FIN.CONFIG_BOLETO", {{"SEQUENCIAL_CONFIG_BOLETO", seq},
                                           {"ID_TIPO_CODBAR", idTipo},
                                           {"TIPO", tipoLinha},
                                           {"ORDEM", ordem},
                                           {"NOME_CAMPO", campo},
                                           {"DESCRICAO", campo},
                                           {"POSICAO", posicao},
                                           {"TAMANHO", tamanho}});
    }

    // The first column of the first row of a statement with one bound number (Null when no row).
    QVariant valor(const QString& sql, const QVariant& chave = {}) const
    {
        db::Query q(db());
        q.sql() << sql;
        if (q.paramCount() > 0) {
            q.param(0).setDataType(db::FieldType::Float);
            q.param(0).setValue(chave);
        }
        q.open();
        return q.isEmpty() ? QVariant() : q.field(0).value();
    }
    int conta(const QString& sql, const QVariant& chave = {}) const { return valor(sql, chave).toInt(); }

    QStringList mensagens() const { return dialogs->texts(); }

    // The bank browse with its list open.
    framework::FormPtr<TF_Banco> abreBrowse() const
    {
        auto browse = framework::makeOwnedForm<TF_Banco>();
        browse->Q_Banco.open();
        return browse;
    }
    // Opens the detail on the bank with the code (the list read again first) through Altera and
    // hands it to `passo`; the detail then closes.
    void noBanco(TF_Banco& browse, int codigo, const std::function<void(TF_Banco_Detalhe&)>& passo)
    {
        browse.Q_Banco.close();
        browse.Q_Banco.open();
        ASSERT_TRUE(browse.Q_Banco.locate("CODIGO_BANCO", codigo));
        bool mostrado = false;
        dialogs->answerDialog<TF_Banco_Detalhe>([&](TF_Banco_Detalhe& d) {
            mostrado = true;
            passo(d);
            return int(QDialog::Rejected);
        });
        browse.B_Altera->click();
        EXPECT_TRUE(mostrado);
    }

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

} // namespace kavro::banking::cadastro::test

#include <QLineEdit>

namespace kavro::banking::cadastro::test {

// Types a text over a line edit's content, as a user does after focusing it.
inline void digita(QLineEdit* campo, const QString& texto)
{
    campo->setFocus();
    campo->selectAll();
    if (texto.isEmpty())
        QTest::keyClick(campo, Qt::Key_Backspace);
    else
        QTest::keyClicks(campo, texto);
}

} // namespace kavro::banking::cadastro::test
