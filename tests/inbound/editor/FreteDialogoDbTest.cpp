// The freight apportionment dialog opened from the invoice editor's button on a freight invoice: the
// supplier's name and the invoice search switched by the supplier, the key of the typed number (two
// invoices of one number: the message and the chooser), a number that is not a whole number refused,
// and the editor's entry-date question on the save.
#include "CabecalhoNotaTestSupport.h"

#include "framework/search/C_PesquisaGlobal2.h"
#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound/editor/U_Nota_Entrada_Frete_Novo.h"
#include "inbound/nota/RateioFreteNota.h"
#include "platform/core/Exceptions.h"

#include <QPushButton>
#include <QToolButton>

using namespace kavro;
using namespace kavro::inbound;

namespace {

class FreteDialogo : public kavro::test::CabecalhoNotaDbTest {
protected:
    framework::ScopedFormFactory<INota_Entrada_Frete_Novo> real{criaNota_Entrada_Frete_Novo};
    int freteNota = 0;

    void SetUp() override
    {
        CabecalhoNotaDbTest::SetUp();
        if (IsSkipped())
            return;
        freteNota = insereNota({.numero = 9603, .categoria = 4, .diasEntrada = 2});
    }
    int rateios()
    {
        db::Query q(db());
        q.sql() << "SELECT COUNT(*) FROM KAVRO_MAT.FRETE_NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_FRETE = :F";
        q.paramByName("F").setAsFloat(freteNota);
        q.open();
        return q.field(0).asInteger();
    }
    // The dialog from the editor's button; `noDialogo` acts on it while it is shown.
    void comDialogo(const std::function<void(TF_Nota_Entrada_Frete_Novo&)>& noDialogo)
    {
        liberaForm();
        altera(freteNota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            e.b_add_frete->setEnabled(true);
            campo(e, "ORIGEM_FRETE").setValue(3);
            campo(e, "DESTINO_FRETE").setValue(3);
            dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Frete_Novo"), [&](QDialog& d) {
                noDialogo(dynamic_cast<TF_Nota_Entrada_Frete_Novo&>(d));
                return 0;
            });
            e.B_Adiciona_NotaClick(e.b_add_frete);
            e.close();
        });
    }
    static void fornecedor(TF_Nota_Entrada_Frete_Novo& d, const QVariant& codigo)
    {
        d.MainTable->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setValue(codigo);
        d.DBEdit1Exit(d.DBEdit1);
    }
    static void numero(TF_Nota_Entrada_Frete_Novo& d, const QString& texto)
    {
        d.MainTable->fieldByName(QStringLiteral("NOTA_ENTRADA")).setAsString(texto);
    }
    static QVariant chave(TF_Nota_Entrada_Frete_Novo& d) { return d.MainTable->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value(); }
};

TEST_P(FreteDialogo, TheSupplierSwitchesTheInvoiceSearchAndTheNumberFindsItsKey)
{
    const int unica = insereNota({.numero = 9604, .diasEntrada = 2});
    const int primeira = insereNota({.numero = 9605, .serie = "1", .diasEntrada = 2});
    insereNota({.numero = 9605, .serie = "2", .diasEntrada = 2});
    insereNota({.empresa = 2, .numero = 9606, .diasEntrada = 2});   // another company's
    comDialogo([&](TF_Nota_Entrada_Frete_Novo& d) {
        EXPECT_FALSE(d.b_Nota->isEnabled());
        fornecedor(d, 101);
        EXPECT_EQ(d.MainTable->fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(), QStringLiteral("FORNECEDOR DO MS"));
        EXPECT_TRUE(d.b_Nota->isEnabled());
        // a code that does not exist: no name, no message, the search still on
        fornecedor(d, 999999);
        EXPECT_TRUE(d.MainTable->fieldByName(QStringLiteral("RAZAO_SOCIAL")).isNull());
        EXPECT_TRUE(d.b_Nota->isEnabled());
        fornecedor(d, QVariant());
        EXPECT_FALSE(d.b_Nota->isEnabled());
        fornecedor(d, 101);

        // one invoice of the number
        numero(d, QStringLiteral("9604"));
        d.ObtemSequencialNota();
        EXPECT_EQ(chave(d).toInt(), unica);
        // none of the supplier in the company: the key stays for the editor's rules
        numero(d, QStringLiteral("9606"));
        d.ObtemSequencialNota();
        EXPECT_EQ(chave(d).toInt(), unica);
        // two of one number: the message, then the choice by key; a cancel keeps the key
        dialogs->clear();
        numero(d, QStringLiteral("9605"));
        dialogs->answerDialog<framework::TF_PesquisaGlobal2>([](framework::TF_PesquisaGlobal2& f) {
            EXPECT_EQ(f.Query.recordCount(), 2);
            return int(QDialog::Rejected);
        });
        d.ObtemSequencialNota();
        EXPECT_EQ(mensagens(), QStringList{msgVariasNotasFrete(QStringLiteral("9605"))});
        EXPECT_EQ(chave(d).toInt(), unica);
        dialogs->answerDialog<framework::TF_PesquisaGlobal2>([&](framework::TF_PesquisaGlobal2& f) {
            f.Query.first();
            while (!f.Query.eof() && f.Query.fieldByName(QStringLiteral("Sequencial")).asInteger() != primeira)
                f.Query.next();
            f.B_OK->click();
            return int(QDialog::Accepted);
        });
        d.ObtemSequencialNota();
        EXPECT_EQ(chave(d).toInt(), primeira);
        d.MainTable->cancel();
        d.close();
    });
    EXPECT_EQ(rateios(), 0);
}

TEST_P(FreteDialogo, ANumberThatIsNotAWholeNumberStopsTheSave)
{
    comDialogo([&](TF_Nota_Entrada_Frete_Novo& d) {
        fornecedor(d, 101);
        for (const char* texto : {"12a", ""}) {
            dialogs->clear();
            // the number field refuses a text that is not a number: the edit keeps it
            d.MainTable->fieldByName(QStringLiteral("NOTA_ENTRADA")).setValue(QVariant());
            d.DBEdit2->setText(QString::fromLatin1(texto));
            EXPECT_THROW(d.B_GravaClick(d.B_Grava), Abort) << texto;
            EXPECT_THROW(d.B_NovoClick(d.B_Novo), Abort) << texto;
            EXPECT_EQ(mensagens().value(0), msgNumeroNotaFreteInvalido(QString::fromLatin1(texto)));
            EXPECT_TRUE(d.isVisible());
        }
        d.MainTable->cancel();
        d.close();
    });
    EXPECT_EQ(rateios(), 0);
}

TEST_P(FreteDialogo, TheEditorsEntryDateQuestionIsAskedOnTheSave)
{
    const int outroDia = insereNota({.numero = 9607, .diasEntrada = 6});
    comDialogo([&](TF_Nota_Entrada_Frete_Novo& d) {
        fornecedor(d, 101);
        numero(d, QStringLiteral("9607"));
        dialogs->clear();
        dialogs->answer(ui::Button::No);
        EXPECT_THROW(d.B_GravaClick(d.B_Grava), Abort);
        ASSERT_EQ(mensagens().size(), 1);
        EXPECT_TRUE(mensagens().front().startsWith(QStringLiteral("A nota entrada 9607 a qual irá fazer o rateio possui data entrada ")))
            << mensagens().front().toStdString();
        EXPECT_EQ(chave(d).toInt(), outroDia);
        dialogs->answer(ui::Button::Yes);
        d.B_GravaClick(d.B_Grava);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(rateios(), 1);
}

} // namespace

KAVRO_DB_TEST_SUITE(FreteDialogo);
