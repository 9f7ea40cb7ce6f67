// The clerk's buttons on the demo data, on the real forms: each acts or says why not, once, in
// Portuguese, and asks nothing before a refusal.
#include "EscriturarioDemoDb.h"
#include "NotaEntradaTestSupport.h"

#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound/editoritem/FabricaItemNota.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "payables/ITitulosPagar.h"
#include "payables/U_Titulo_Pagar.h"

#include <QApplication>
#include <QColor>
#include <QLineEdit>
#include <QTabBar>
#include <QListWidget>
#include <QTest>
#include <QPalette>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

class BotoesDoEscriturario : public kavro::test::EscriturarioDemoDb {
protected:
    std::unique_ptr<framework::ScopedFormFactory<payables::ITitulo_Pagar>> tituloReal;

    void SetUp() override
    {
        EscriturarioDemoDb::SetUp();
        if (IsSkipped())
            return;
        tituloReal = std::make_unique<framework::ScopedFormFactory<payables::ITitulo_Pagar>>(payables::criaTituloPagar);
    }
    void TearDown() override
    {
        tituloReal.reset();
        NotaEntradaDbTest::TearDown();
    }
    int notaDeNumero(int numero)
    {
        return linhas(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 AND NOTA_ENTRADA = %1")
                          .arg(numero))
            .value(0)
            .toInt();
    }
};

// The cattle invoice's one title already holds its whole value: the titles' "+" says so and makes
// no title.
TEST_P(BotoesDoEscriturario, TheTitlesPlusOnAFullyTitledInvoiceSaysWhy)
{
    const int nota = notaDeNumero(45871);
    ASSERT_NE(nota, 0);
    const QStringList antes = linhas(QStringLiteral("SELECT SEQUENCIAL_TITULO_PAGAR FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota));
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.PageControl1->setCurrentWidget(e.TabSheetCusto);
        ASSERT_TRUE(e.b_add_vencimento->isEnabled()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        dialogs->clear();
        e.b_add_vencimento->click();
        EXPECT_EQ(dialogs->texts(),
                  QStringList{QStringLiteral("Não há valor a gerar em títulos: os títulos da nota já somam o seu valor total.")});
    });
    EXPECT_EQ(linhas(QStringLiteral("SELECT SEQUENCIAL_TITULO_PAGAR FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota)),
              antes);
}

// A closed invoice: the header's fields that ignore typing look so (not white); the situation reads
// as the list reads it and "Senha" is the invoice's own password, not its record number.
TEST_P(BotoesDoEscriturario, AClosedInvoiceLooksReadOnlyAndShowsItsSituationAndPassword)
{
    const int nota = notaDeNumero(46090);
    ASSERT_NE(nota, 0);
    // the password of another sequence than the record's key, as on a plant's database
    exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET SENHA = %1 WHERE SEQUENCIAL_NOTA_ENTRADA = %2").arg(nota + 27).arg(nota));
    const QString senha = QString::number(nota + 27);
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        QStringList brancos;
        int travados = 0;
        for (auto* campo : e.Panel1->findChildren<framework::TDBEdit*>()) {
            if (!campo->isVisible() || !campo->isReadOnly())
                continue;
            ++travados;
            if (campo->palette().color(QPalette::Base) == QColor(Qt::white))
                brancos << campo->objectName();
        }
        EXPECT_GT(travados, 3);
        EXPECT_TRUE(brancos.isEmpty()) << brancos.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(e.DBTextSituacao->text(), QStringLiteral("FECHADA"));
        EXPECT_EQ(e.DBTextSenha->text(), senha);
    });
}

// The header's edits as the clerk sees them: which take typing (enabled and writable) and which
// are painted white.
QStringList aspectoDoCabecalho(TF_Nota_Entrada_Detalhe_Novo& e)
{
    QCoreApplication::processEvents();
    QStringList aspecto;
    for (auto* campo : e.pnTopoEsquerdo->findChildren<framework::TDBEdit*>()) {
        if (!campo->isVisible())
            continue;
        const bool digitavel = campo->isEnabled() && !campo->isReadOnly();
        const bool branco = campo->palette().color(campo->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Base) == QColor(Qt::white)
                            && campo->isEnabled();
        aspecto << campo->objectName() + (digitavel ? QStringLiteral(" digitável") : branco ? QStringLiteral(" branco") : QString());
    }
    aspecto.sort();
    return aspecto;
}

// A closed invoice looks read-only from the first paint: no header edit takes typing or looks white
// when the editor opens, and a tab change leaves the header as it was shown; the demo's closed
// 46090 typed by hand, then as the import leaves a closed invoice (imported from its XML).
TEST_P(BotoesDoEscriturario, AClosedInvoiceLooksTheSameReadOnlyFromItsFirstPaint)
{
    const int nota = notaDeNumero(46090);
    ASSERT_NE(nota, 0);
    ASSERT_EQ(linhas(QStringLiteral("SELECT SITUACAO FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota)),
              QStringList{QStringLiteral("F")});
    for (int importada : {0, 1}) {
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET IMPORTADA = %1 WHERE SEQUENCIAL_NOTA_ENTRADA = %2").arg(importada).arg(nota));
        naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            const QStringList aberto = aspectoDoCabecalho(e);
            const QString texto = aberto.join(QLatin1Char(' '));
            EXPECT_FALSE(texto.contains(QStringLiteral("digitável"))) << importada << ": " << texto.toStdString();
            EXPECT_FALSE(texto.contains(QStringLiteral("branco"))) << importada << ": " << texto.toStdString();
            QTest::mouseClick(e.PageControl1->tabBar(), Qt::LeftButton, {},
                              e.PageControl1->tabBar()->tabRect(e.PageControl1->indexOf(e.TabSheetCusto)).center());
            ASSERT_EQ(e.PageControl1->currentWidget(), e.TabSheetCusto);
            EXPECT_EQ(aspectoDoCabecalho(e).join(QLatin1Char(' ')).toStdString(), texto.toStdString()) << importada;
        });
    }
}

// Reopen and close on the button, and the close that "Grava" runs, each told once what it did: the
// demo's closed 46090 reopens, then its close finds its divergences and says so; a save that leaves
// the situation as it was adds nothing to the system's own question on leaving.
TEST_P(BotoesDoEscriturario, ReopenCloseAndTheSaveThatClosesSayWhatTheyDid)
{
    const int nota = notaDeNumero(46090);
    ASSERT_NE(nota, 0);
    const QString situacao = QStringLiteral("SELECT SITUACAO FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota);
    const QString divergente = QStringLiteral("Nota 46090 gravada na situação \"DIVERGÊNCIAS\", sem fechar: veja as divergências na aba Conferência.");
    const QString sair = QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?");
    const auto junto = [&] { return dialogs->texts().join(QLatin1Char('|')).toStdString(); };
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        ASSERT_EQ(e.b_conferir_nota->text().toStdString(), "&Reabrir Nota");
        dialogs->clear();
        e.b_conferir_nota->click();
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Nota 46090 reaberta.")}) << junto();
        EXPECT_EQ(linhas(situacao).join(QLatin1Char(';')).toStdString(), "A");
        dialogs->clear();
        e.B_GravaClick(e.B_Grava);
        EXPECT_EQ(dialogs->texts(), (QStringList{divergente, sair})) << junto();
    });
    EXPECT_EQ(linhas(situacao).join(QLatin1Char(';')).toStdString(), "D");
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        ASSERT_EQ(e.b_conferir_nota->text().toStdString(), "&Fechar Nota");
        dialogs->clear();
        e.b_conferir_nota->click();
        EXPECT_EQ(dialogs->texts(), QStringList{divergente}) << junto();
        dialogs->clear();
        e.B_GravaClick(e.B_Grava);
        EXPECT_EQ(dialogs->texts(), QStringList{sair}) << junto();
    });
    EXPECT_EQ(linhas(situacao).join(QLatin1Char(';')).toStdString(), "D");
}

// Closing and reopening an NF-e on the buttons keeps its access key: the locked header of the closed
// invoice is no sign of a model without a key, and the reopen's save once wrote the key away.
TEST_P(BotoesDoEscriturario, CloseAndReopenKeepTheAccessKey)
{
    const int nota = notaDeNumero(45871);
    ASSERT_NE(nota, 0);
    const QString chave = QStringLiteral("SELECT CHAVE_ACESSO_NFE FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota);
    const QString antes = linhas(chave).join(QLatin1Char(';'));
    ASSERT_EQ(antes.size(), 44) << antes.toStdString();
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        dialogs->setDefaultAnswer(ui::Button::Yes);
        e.b_conferir_nota->click();
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Nota 45871 fechada.")}) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        dialogs->clear();
        e.b_conferir_nota->click();
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Nota 45871 reaberta.")}) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(e.DBEdit_ChaveAcessoNFe->text(), antes);
        dialogs->setDefaultAnswer(ui::Button::None);
    });
    EXPECT_EQ(linhas(chave).join(QLatin1Char(';')), antes);
}

// The workspace's filter asks each value under the column's caption as the list shows it, never
// its column name: "=" and "Período" on "Remetente", then "OK" narrows the list to supplier 101.
TEST_P(BotoesDoEscriturario, TheFilterAsksItsValuesUnderTheListsCaptions)
{
    TF_Nota_Entrada_Novo& f = formMostrado();
    abreTudo(f);
    db::Query& lista = f.Q_Nota_Entrada;
    int doFornecedor = 0;
    for (lista.first(); !lista.eof(); lista.next())
        doFornecedor += lista.fieldByName(QStringLiteral("CODIGO_CLIENTE_FORNECEDOR")).asInteger() == 101 ? 1 : 0;
    ASSERT_GT(doFornecedor, 0);
    ASSERT_LT(doFornecedor, lista.recordCount());
    bool mostrou = false;
    dialogs->answerDialog(QStringLiteral("F_FiltroGlobal"), [&](QDialog& d) {
        mostrou = true;
        auto* campos = d.findChild<QListWidget*>(QStringLiteral("ListFieldWhere"));
        const QList<QListWidgetItem*> remetente = campos->findItems(QStringLiteral("Remetente"), Qt::MatchExactly);
        EXPECT_EQ(remetente.size(), 1);
        if (remetente.size() != 1)
            return int(QDialog::Rejected);
        QTest::mouseClick(campos->viewport(), Qt::LeftButton, {}, campos->visualItemRect(remetente.front()).center());
        dialogs->answerInput(QStringLiteral("101"));
        d.findChild<QToolButton*>(QStringLiteral("SpeedButton3"))->click();   // "="
        d.findChild<QToolButton*>(QStringLiteral("SpeedButton8"))->click();   // "OU"
        dialogs->answerInput(QStringLiteral("100"));
        dialogs->answerInput(QStringLiteral("101"));
        d.findChild<QToolButton*>(QStringLiteral("SpeedButton12"))->click();  // "Período"
        d.findChild<QToolButton*>(QStringLiteral("B_OK"))->click();
        return d.result();
    });
    f.B_Filtro->click();
    ASSERT_TRUE(mostrou);
    std::vector<std::pair<QString, QString>> pedidos;
    for (const ui::InputRequest& r : dialogs->inputRequests())
        pedidos.emplace_back(r.caption, r.prompt);
    const std::vector<std::pair<QString, QString>> esperados{{QStringLiteral("Valor igual a"), QStringLiteral("Remetente")},
                                                             {QStringLiteral("Valor Inicial"), QStringLiteral("Remetente")},
                                                             {QStringLiteral("Valor Final"), QStringLiteral("Remetente")}};
    EXPECT_EQ(pedidos, esperados);
    EXPECT_EQ(lista.recordCount(), doFornecedor) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    for (lista.first(); !lista.eof(); lista.next())
        EXPECT_EQ(lista.fieldByName(QStringLiteral("CODIGO_CLIENTE_FORNECEDOR")).asInteger(), 101);
}

// The clerk opens an item of the cattle invoice, looks through its tax tabs and leaves: nothing was
// typed, so "Sair" asks nothing and the item's row is as it was; a discount typed (still in its box)
// is a change, and "Sair" asks (answered "Não": the row stays as it was).
TEST_P(BotoesDoEscriturario, LeavingAnItemAsksToSaveOnlyWhatTheClerkChanged)
{
    framework::ScopedFormFactory<INota_Entrada_Detalhe_Item_Novo> itemReal(criaItemNota);
    const int nota = notaDeNumero(45871);
    ASSERT_NE(nota, 0);
    const QString item = QStringLiteral("SELECT * FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota);
    const QStringList antes = linhas(item);
    const struct {
        const char* digitado;   // typed into "Desconto" before "Sair"; empty: nothing
        QStringList perguntas;
    } casos[] = {{"", {}}, {"10", {QStringLiteral("Dados alterados. Deseja gravar o registro?")}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            bool mostrou = false;
            dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& d) {
                mostrou = true;
                QApplication::setActiveWindow(&d);
                auto* impostos = d.findChild<QTabWidget*>(QStringLiteral("PageControl4"));
                for (int i = 0; i < impostos->count(); ++i)
                    if (impostos->isTabVisible(i))
                        QTest::mouseClick(impostos->tabBar(), Qt::LeftButton, {}, impostos->tabBar()->tabRect(i).center());
                QTest::mouseClick(impostos->tabBar(), Qt::LeftButton, {}, impostos->tabBar()->tabRect(0).center());
                if (*c.digitado) {
                    auto* desconto = d.findChild<QLineEdit*>(QStringLiteral("DBEdit17"));
                    desconto->setFocus(Qt::MouseFocusReason);
                    desconto->selectAll();
                    QTest::keyClicks(desconto, QString::fromLatin1(c.digitado));
                }
                dialogs->clear();
                dialogs->answer(ui::Button::No);
                d.findChild<QToolButton*>(QStringLiteral("B_Sair"))->click();
                EXPECT_EQ(dialogs->texts(), c.perguntas) << dialogs->texts().join(QLatin1Char('|')).toStdString();
                return d.result();
            });
            e.PageControl1->setCurrentWidget(e.TabSheetItens);
            e.b_modifica_item->click();
            EXPECT_TRUE(mostrou) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        });
        dialogs->clear();
        EXPECT_EQ(linhas(item), antes);
    }
}

KAVRO_DB_TEST_SUITE(BotoesDoEscriturario);

} // namespace
