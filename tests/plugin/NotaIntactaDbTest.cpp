// The demo invoices opened through the workspace's "Altera" and left untouched: the editor shows what
// is stored, asks nothing on leaving and writes nothing; and a header text wider than its column,
// refused before the save, the save after the refusal going through with no other session claimed.
#include "FakeFormularios.h"
#include "EscriturarioDemoDb.h"
#include "NotaEntradaTestSupport.h"

#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound/editoritem/FabricaItemNota.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"

#include "framework/widgets/DBGrid.h"
#include "framework/widgets/dbcontrols/DBText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

class NotaIntacta : public kavro::test::EscriturarioDemoDb {
protected:
    kavro::test::FakesFormularios fakes;
    std::unique_ptr<framework::ScopedFormFactory<INota_Entrada_Detalhe_Item_Novo>> itemReal;

    // The demo database as `--init` leaves it, the demo user signed in on the demo plant.
    void SetUp() override
    {
        EscriturarioDemoDb::SetUp();
        if (IsSkipped())
            return;
        itemReal = std::make_unique<framework::ScopedFormFactory<INota_Entrada_Detalhe_Item_Novo>>(criaItemNota);
        // the requester of the demo's invoices is an active person
        exec("UPDATE KAVRO_RH.FUNCIONARIO SET ID_ENTIDADE = (SELECT MIN(E.ID_ENTIDADE) FROM KAVRO_VEN.ENTIDADE E WHERE E.ATIVA = 1)"
             " WHERE ID_ENTIDADE IS NULL");
    }
    void TearDown() override
    {
        itemReal.reset();
        NotaEntradaDbTest::TearDown();
    }
    int chaveDemo(int numero)
    {
        return linhas(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 AND NOTA_ENTRADA = %1")
                          .arg(numero))
            .value(0)
            .toInt();
    }
    // Every stored row of the invoice and of its children.
    QStringList linhasDaNota(int chave)
    {
        QStringList out;
        for (const char* tabela : {"KAVRO_MAT.NOTA_ENTRADA", "KAVRO_MAT.ITEM_ENTRADA", "KAVRO_MAT.TRIBUTACAO_ENTRADA", "KAVRO_FIN.TITULO_PAGAR",
                                   "KAVRO_MAT.NOTA_ENTRADA_CUSTO", "KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA", "KAVRO_MAT.VENCIMENTOS_NOTA"})
            out << QString::fromLatin1(tabela)
                << linhas(QStringLiteral("SELECT * FROM %1 WHERE SEQUENCIAL_NOTA_ENTRADA = %2 ORDER BY 1").arg(QLatin1String(tabela)).arg(chave));
        return out;
    }
    // The fields whose value differs from what was read (what the leave's question is about).
    static QString alterados(db::Query& q)
    {
        QStringList out;
        for (int i = 0; i < q.fieldCount(); ++i)
            if (!q.field(i).isCalculated() && q.field(i).asString() != db::convert::toString(q.field(i).oldValue()))
                out << q.field(i).fieldName() + '=' + db::convert::toString(q.field(i).oldValue()) + "->" + q.field(i).asString();
        return out.join(QLatin1Char(','));
    }
    QString mensagens() const { return dialogs->texts().join(QLatin1Char('|')); }
};

TEST_P(NotaIntacta, AnUntouchedInvoiceOpenedAndLeftShowsWhatIsStoredAsksNothingAndWritesNothing)
{
    struct Caso {
        int numero;
        const char* serie;
        const char* aoSair;   // what leaving asks: an invoice with divergences asks whether to leave
    };
    const QString divergencias = QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?");
    for (const Caso c : {Caso{778812, "2", ""}, Caso{45871, "1", ""}, Caso{45902, "1", "divergencias"}, Caso{46101, "1", ""}}) {
        SCOPED_TRACE(c.numero);
        const int chave = chaveDemo(c.numero);
        ASSERT_NE(chave, 0);
        const QStringList antes = linhasDaNota(chave);
        dialogs->clear();
        if (*c.aoSair)
            dialogs->answer(ui::Button::Yes);
        naTela(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            EXPECT_EQ(e.DBEdit3->text().toStdString(), c.serie);
            EXPECT_EQ(mensagens().toStdString(), "") << "opening asks and reports nothing";
            EXPECT_EQ(alterados(*e.MainTable).toStdString(), "");
            e.B_Sair->click();
        });
        EXPECT_EQ(mensagens(), *c.aoSair ? divergencias : QString()) << "leaving asks nothing else";
        EXPECT_EQ(linhasDaNota(chave), antes);
        liberaForm();
    }
}

TEST_P(NotaIntacta, AHeaderTextWiderThanItsColumnIsRefusedBeforeTheSaveAndTheSaveAfterItGoesThrough)
{
    const int chave = chaveDemo(45871);
    ASSERT_NE(chave, 0);
    auto coluna = [&](const QString& sql) { return linhas(sql.arg(chave)).value(0); };
    const QString observacoes = QStringLiteral("SELECT OBSERVACOES FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1");
    const QString recusaObservacoes = QStringLiteral("O campo \"Observações\" aceita no máximo 4000 caracteres e o texto informado tem 4001. "
                                                     "Por favor, verifique!");
    naTela(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // the header's observations: 4,001 characters in a column of 4,000
        dialogs->clear();
        e.DBMemoObservacoes->setPlainText(QString(4001, QLatin1Char('x')));
        e.B_Grava->click();
        EXPECT_TRUE(dialogs->texts().contains(recusaObservacoes)) << mensagens().toStdString();
        EXPECT_EQ(coluna(observacoes), QString()) << "nothing written";
        // the header again, within its width: saved, and no other session claimed
        dialogs->clear();
        e.DBMemoObservacoes->setPlainText(QStringLiteral("Gado conferido na balança"));
        e.B_Grava->click();
        EXPECT_FALSE(mensagens().contains(QStringLiteral("outra sessão"))) << mensagens().toStdString();
        EXPECT_EQ(coluna(observacoes).toStdString(), "Gado conferido na balança") << mensagens().toStdString();
    });
}

// The divergence written off closes the invoice: 46101, found by its number with "Fechadas" ticked,
// reads "FECHADA" in the list and in the editor, and "Sair" with nothing changed asks nothing.
TEST_P(NotaIntacta, AWrittenOffInvoiceReadsClosedInTheListAndInTheEditorAndLeavesWithoutAQuestion)
{
    TF_Nota_Entrada_Novo& f = formMostrado();
    QApplication::setActiveWindow(&f);
    QTest::mouseClick(f.CkbFechadas, Qt::LeftButton, {},
                      QPoint(f.CkbFechadas->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 1, f.CkbFechadas->height() / 2));
    ASSERT_TRUE(f.CkbFechadas->isChecked());
    ASSERT_EQ(f.ComboCampo->currentText().toStdString(), "Documento");
    f.Word_Search->setFocus();
    QTest::keyClicks(f.Word_Search, QStringLiteral("46101"));
    QTest::keyClick(f.Word_Search, Qt::Key_Return);
    ASSERT_EQ(f.Q_Nota_Entrada.recordCount(), 1) << mensagens().toStdString();
    const QAbstractItemModel* lista = f.grd_NotasEntrada->model();
    QString naLista;
    for (int c = 0; c < lista->columnCount(); ++c)
        if (!f.grd_NotasEntrada->isColumnHidden(c) && lista->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Situação"))
            naLista = lista->index(0, c).data().toString();
    EXPECT_EQ(naLista.toStdString(), "FECHADA");

    const QStringList antes = linhasDaNota(chaveDemo(46101));
    dialogs->clear();
    bool mostrou = false;
    dialogs->answerDialog("F_Nota_Entrada_Detalhe_Novo", [&](QDialog& d) {
        mostrou = true;
        auto& e = dynamic_cast<TF_Nota_Entrada_Detalhe_Novo&>(d);
        e.auxT = 1;
        EXPECT_EQ(e.DBTextSituacao->text().toStdString(), "FECHADA");
        e.B_Sair->click();
        return 0;
    });
    f.B_Altera->click();
    EXPECT_TRUE(mostrou);
    EXPECT_EQ(mensagens().toStdString(), "") << "leaving asks nothing";
    EXPECT_EQ(linhasDaNota(chaveDemo(46101)), antes);
}

KAVRO_DB_TEST_SUITE(NotaIntacta);

} // namespace
