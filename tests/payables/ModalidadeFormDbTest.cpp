// The payment-modality form over the detail form's Q_Titulo_Modalidade: its statements, the show's
// steps that act now, the save with the Banrisul boxes and the return-mode save, the supplier update,
// and the row's events as the detail form runs them (a refused post, a missing sequence, a title only
// looked at and not written).
#include "ModalidadeFormTeste.h"

#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QGroupBox>
#include <QButtonGroup>
#include <QLineEdit>
#include <QSet>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::payables;

// Each test drives the modality form over the detail form's modality rows. A row is usually
// stored, the forms opened and the row put in edit, then the form's handlers are called directly,
// as the interface would call them. Message boxes and modal dialogs go through a scripted service,
// so an answer has to be queued before the step that asks. Rows left in edit or insert are
// cancelled at the end.
class ModalidadeFormDb : public ModalidadeFormTeste {};

TEST_P(ModalidadeFormDb, TheStatementsOfItsCreation)
{
    // Stops the test if the form was not created, since the lines below use it directly.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Modalidade de Pagamento"));
    EXPECT_EQ(F_Titulo_Pagar_Detalhe_Modalidade, f);
    EXPECT_EQ(f->PageControl1->count(), 13);   // a tab sheet a paying bank
    db::Query gps;
    gps.sql() << f->sqlTipoDocUnb();
    gps.open();
    ASSERT_EQ(gps.recordCount(), 76);
    ASSERT_TRUE(gps.locate(QStringLiteral("Código"), QStringLiteral("2100")));
    EXPECT_EQ(gps.fieldByName(QStringLiteral("Descrição")).asString(), QStringLiteral("Empresas em Geral CNPJ"));
    EXPECT_EQ(gps.fieldByName(QStringLiteral("Tipo documento")).asString(), QStringLiteral("3"));
    ASSERT_TRUE(gps.locate(QStringLiteral("Código"), QStringLiteral("6009")));
    EXPECT_EQ(gps.fieldByName(QStringLiteral("Descrição")).asString(),
              QStringLiteral("Pagamento de Dívida Ativa Débito - Referência (Preenchimento exclusivo pelo INSS)"));
    ASSERT_TRUE(gps.locate(QStringLiteral("Código"), QStringLiteral("1104")));
    // Code 1104 has no wording of its own in the statement, so its description is the code itself.
    EXPECT_EQ(gps.fieldByName(QStringLiteral("Descrição")).asString(), QStringLiteral("1104"));
    db::Query filiais;
    filiais.sql() << f->sqlFilialCitiBank();
    filiais.open();
    ASSERT_EQ(filiais.recordCount(), 11);
    ASSERT_TRUE(filiais.locate(QStringLiteral("Código"), QStringLiteral("010")));
    EXPECT_EQ(filiais.fieldByName(QStringLiteral("Filial")).asString(), QStringLiteral("CURITUBA"));
    db::Query boleto;
    boleto.sql() << f->sqlBoleto();
    boleto.open();
    // Names are compared in upper case, because PostgreSQL folds unquoted column names to lower
    // case.
    EXPECT_EQ(boleto.fieldNames().join(QLatin1Char(',')).toUpper(), QStringLiteral("DESCRICAO_CAMPO,VALOR_CAMPO,NOME_CAMPO"));
    QString codigo;
    // The typable line has 47 digits, the bar code 44. The check digits that close its first three
    // blocks (1, 1 and 0) are dropped; the general digit 1 moves to place 5, followed by 3770 and
    // 0000013500 from the end of the line. The free digits 40420, 3007777001 and 6800619000 close
    // the code.
    f->linhaDigitavelParaCodigoBarra(QStringLiteral("23794042013007777001168006190000137700000013500"), codigo);
    EXPECT_EQ(codigo, QStringLiteral("23791377000000135004042030077770016800619000"));
    exec("INSERT INTO KAVRO_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO) VALUES (9, 341, 'Padrão', 1)");
    // The default slip type of a bank is its row with CODIGO_BARRA_PADRAO 1; a null bank gives 0,
    // not an error.
    EXPECT_EQ(f->tipoCodBarPadrao(341), 9);
    EXPECT_EQ(f->tipoCodBarPadrao(QVariant()), 0);
}

TEST_P(ModalidadeFormDb, ShowReadsTheLayoutInEditAndFillsTheSuppliersAccountOnInsert)
{
    linha(10, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO", "237, '01'");
    abre();
    edita(10);
    // On a row in edit the show reads the bank's layout, points MainTable at the modality rows and
    // keeps the bank in NovoCodBanco. Tests that save without a show have to set MainTable
    // themselves.
    f->FormShow(nullptr);
    EXPECT_EQ(f->leiaute_pagfor, QStringLiteral("CNAB 240"));
    EXPECT_EQ(f->MainTable, &m());
    EXPECT_TRUE(f->B_Novo->isEnabled());
    EXPECT_EQ(f->NovoCodBanco, 237);
    m().cancel();
    // A value unlike the "CNAB 240" just read, so the check after the show can tell a kept layout
    // from one read again.
    f->leiaute_pagfor = QStringLiteral("CNAB 400");
    m().insert();
    // The insert alone leaves the supplier's bank null, so the values checked below were filled by
    // the show.
    EXPECT_TRUE(campo("CODIGO_BANCO_FORNECEDOR").isNull());
    f->FormShow(nullptr);
    EXPECT_EQ(f->leiaute_pagfor, QStringLiteral("CNAB 400")) << "a new row keeps the last layout";
    EXPECT_EQ(campo("CODIGO_BANCO_FORNECEDOR").asFloat(), 237);
    EXPECT_EQ(campo("CODIGO_AGENCIA_FORNECEDOR").asString(), QStringLiteral("1234"));
    EXPECT_EQ(campo("CONTA_CORRENTE_FORNECEDOR").asString(), QStringLiteral("123456"));
    EXPECT_EQ(campo("DIGITO_CONTA_FORNECEDOR").asString(), QStringLiteral("0"));
    EXPECT_EQ(campo("DIGITO_AGENCIA_FORNECEDOR").asString(), QStringLiteral("3"));
    m().cancel();
    // Return mode is a flag on the list form, read when the modality form shows. It is put back to
    // 0 at the end, since the flag does not belong to the row and a cancel does not undo it.
    lista->utiliza_devolucao = 1;
    edita(10);
    f->FormShow(nullptr);
    EXPECT_FALSE(f->B_Novo->isEnabled()) << "return mode";
    m().cancel();
    lista->utiliza_devolucao = 0;
}

TEST_P(ModalidadeFormDb, ShowClearsTheAccountOfAPixRowButKeepsBanrisulsBankDataKey)
{
    // One column list serves three rows that hold an account, a key type and a QR code at once, so
    // each case shows which of them the show empties.
    const QString conta = QStringLiteral("CODIGO_BANCO_FORNECEDOR, CODIGO_AGENCIA_FORNECEDOR, DIGITO_AGENCIA_FORNECEDOR, "
                                         "CONTA_CORRENTE_FORNECEDOR, DIGITO_CONTA_FORNECEDOR, TIPO_CHAVE, CHAVE_PIX, PIX_QRCODE, "
                                         "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO");
    linha(10, conta, "1, 55, '5', '999', '9', '04', 'k', 'qr', 237, '45'");
    linha(11, conta, "1, 55, '5', '999', '9', '04', 'k', 'qr', 237, '47'");
    linha(12, conta, "41, 55, '5', '999', '9', '05', NULL, 'qr', 41, '45'");
    abre();
    struct Caso {
        int id;
        bool contaLimpa;
        bool qrLimpo;
        bool chaveLimpa;
    };
    // Bank 237 with 45 loses the account and the QR code and keeps the key; with 47 it loses the
    // account and the key and keeps the QR code. Row 12, bank 41 with key type '05' and no key,
    // keeps its account, as that is what this key type pays to.
    for (const Caso& c : {Caso{10, true, true, false}, Caso{11, true, false, true}, Caso{12, false, true, false}}) {
        SCOPED_TRACE(c.id);
        edita(c.id);
        f->FormShow(nullptr);
        for (const char* col : {"CODIGO_BANCO_FORNECEDOR", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR",
                                "DIGITO_CONTA_FORNECEDOR"})
            EXPECT_EQ(campo(col).isNull(), c.contaLimpa) << col;
        EXPECT_EQ(campo("PIX_QRCODE").isNull(), c.qrLimpo);
        EXPECT_EQ(campo("TIPO_CHAVE").isNull(), c.chaveLimpa);
        // The show changed the row in memory; cancelling drops that, so the stored row stays as
        // inserted and the next one can go into edit.
        m().cancel();
    }
    // a 47 row being inserted keeps what it has
    m().insert();
    // Unlike stored row 11, a 47 row still in insert keeps its key type and key, and the show also
    // fills the supplier's bank 237. The fields have to be set before the show, which decides by
    // the modality it finds.
    campo("MODALIDADE_PAGAMENTO").setAsString(QStringLiteral("47"));
    campo("TIPO_CHAVE").setAsString(QStringLiteral("04"));
    campo("CHAVE_PIX").setAsString(QStringLiteral("k"));
    f->FormShow(nullptr);
    EXPECT_EQ(campo("CHAVE_PIX").asString(), QStringLiteral("k"));
    EXPECT_EQ(campo("CODIGO_BANCO_FORNECEDOR").asFloat(), 237);
    m().cancel();
}

TEST_P(ModalidadeFormDb, AFavouredPartyOfItsOwnMakesTheBoundControlsReadOnly)
{
    linha(10, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO", "237, '01'");
    abre();
    // A page of the test's own with two bound edits, one on an account column and one on VALOR,
    // shows which columns the lock covers. Both are bound to the detail form's data source, as the
    // form's own edits are.
    auto* pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("TabBradesco"));
    auto* conta = new framework::TDBEdit(pagina);
    conta->setDataSource(&detalhe->DS_Titulo_Modalidade);
    conta->setDataField(QStringLiteral("CONTA_CORRENTE_FORNECEDOR"));
    auto* valorEdit = new framework::TDBEdit(pagina);
    valorEdit->setDataSource(&detalhe->DS_Titulo_Modalidade);
    valorEdit->setDataField(QStringLiteral("VALOR"));
    f->PageControl1->addTab(pagina, QStringLiteral("Bradesco"));
    edita(10);
    f->FormShow(nullptr);
    EXPECT_FALSE(conta->isReadOnly());
    EXPECT_TRUE(f->B_AtualizaCadForn->isEnabled());
    m().cancel();
    // The title now names party 11 as the one to be paid, so the supplier's account no longer
    // applies: the account edit is locked and greyed and the supplier update disabled, while the
    // amount stays open.
    lista->Q_TituloPagarLista.fieldByName(QStringLiteral("CODIGO_FAVORECIDO")).setAsFloat(11);
    edita(10);
    f->FormShow(nullptr);
    EXPECT_TRUE(conta->isReadOnly());
    EXPECT_EQ(conta->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
    EXPECT_FALSE(valorEdit->isReadOnly());
    EXPECT_FALSE(f->B_AtualizaCadForn->isEnabled());
    m().cancel();
    // a closed invoice
    detalhe->v_nota_entrada_fechado = 1;
    // The closed invoice locks more than the favoured party did: saving, adding and the amount as
    // well. The favoured party is still set here, so both conditions hold at once.
    edita(10);
    f->FormShow(nullptr);
    EXPECT_FALSE(f->DBEdit2->isEnabled());
    EXPECT_FALSE(f->B_Grava->isEnabled());
    EXPECT_FALSE(f->B_Novo->isEnabled());
    EXPECT_TRUE(valorEdit->isReadOnly());
    m().cancel();
    detalhe->v_nota_entrada_fechado = 0;
    // Deleting the page takes it and its edits out of the tab control before the fixture goes
    // down.
    delete pagina;
}

TEST_P(ModalidadeFormDb, BanrisulBoxesStopTheSave)
{
    abre();
    m().insert();
    // Bank 41 with release form 03 and clearing code 009: the PIX chamber is accepted just for the
    // PIX form, so this combination has to stop the save.
    campo("CODIGO_BANCO_MODALIDADE").setAsFloat(41);
    campo("MODALIDADE_PAGAMENTO").setAsString(QStringLiteral("03"));
    campo("CODIGO_COMPENSACAO").setAsString(QStringLiteral("009"));
    // No show ran in this test, so the table that the save works on is set here.
    f->MainTable = &m();
    EXPECT_THROW(f->Grava(), Abort);
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Information);
    EXPECT_EQ(dialogos.shown()[0].caption, QStringLiteral(".:: Opção Não Disponível ::."));
    EXPECT_EQ(dialogos.shown()[0].text,
              QStringLiteral("Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\""));
    // The refusal comes as a box and a silent Abort, and the row stays in insert with what was
    // typed, so the user can correct it and save again.
    EXPECT_EQ(m().state(), db::DatasetState::Insert);
    m().cancel();
}

TEST_P(ModalidadeFormDb, ReturnModeSaveFailingAtApplyLeavesTheRowInEdit)
{
    abre();
    lista->utiliza_devolucao = 1;
    m().insert();
    campo("CODIGO_BANCO_MODALIDADE").setAsFloat(341);
    campo("VALOR").setAsFloat(10);
    // Without its title the row passes the form's checks but not the database, so the failure
    // comes from applying the update.
    campo("SEQUENCIAL_TITULO_PAGAR").clear();   // the insert fails at the database
    f->MainTable = &m();
    // The kind of exception depends on the backend, so none is named.
    EXPECT_ANY_THROW(f->B_GravaClick(nullptr));
    // A failed apply has to leave the row open for editing; otherwise the user would lose what was
    // typed. Nothing may be stored either, hence the count of 0.
    EXPECT_TRUE(m().editing());
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.TITULO_PAGAR_MODALIDADE"), 0);
    // the same row, mended, is stored
    campo("SEQUENCIAL_TITULO_PAGAR").setAsFloat(1);
    // The same button on the mended row goes through. That proves the failed attempt left no state
    // behind that would block a second save.
    f->B_GravaClick(nullptr);
    EXPECT_FALSE(m().editing());
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.TITULO_PAGAR_MODALIDADE"), 1);
    lista->utiliza_devolucao = 0;
}

TEST_P(ModalidadeFormDb, SupplierUpdateWritesTheKeyOrTheAccountTheRowHolds)
{
    // Four rows for the four outcomes: 10 is a PIX row with a key, 11 has a full account, 12 an
    // account with a hyphen and 13 a 47 row with a key type and no key.
    linha(10, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO, TIPO_CHAVE, CHAVE_PIX", "41, '45', '02', 'pix@forn.com'");
    linha(11, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO, CODIGO_BANCO_FORNECEDOR, CODIGO_AGENCIA_FORNECEDOR, CONTA_CORRENTE_FORNECEDOR,"
              " DIGITO_CONTA_FORNECEDOR, DIGITO_AGENCIA_FORNECEDOR",
          "41, '01', 41, 432, '7788', '1', '2'");
    linha(12, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO, CONTA_CORRENTE_FORNECEDOR", "41, '01', '12-3'");
    linha(13, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO, TIPO_CHAVE", "41, '47', '04'");
    abre();
    const QString pergunta = QStringLiteral("Confirma a atualização dos dados referente \r a banco, agência e conta-corrente no cadastro do fornecedor?");
    const QString falha = QStringLiteral("Não foi possível atualizar os dados no cad. do forncedor!");
    // No changes nothing
    ASSERT_TRUE(m().locate(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), 10));
    // The answer is queued before the click, because the handler asks its question while it runs.
    dialogos.answer(ui::Button::No);
    f->B_AtualizaCadFornClick(nullptr);
    EXPECT_TRUE(fornecedor("CHAVE_PIX").isNull());
    // bank 41 by PIX: the key type and key only
    dialogos.clear();
    dialogos.answer(ui::Button::Yes);
    f->B_AtualizaCadFornClick(nullptr);
    EXPECT_EQ(fornecedor("TIPO_CHAVE").toString(), "02");
    EXPECT_EQ(fornecedor("CHAVE_PIX").toString(), "pix@forn.com");
    // The PIX row writes the key type and the key and leaves the supplier's account alone. It
    // shows nothing after the question; the closing message belongs to the account branch.
    EXPECT_EQ(fornecedor("CONTA_CORRENTE_FORNECEDOR").toString(), "123456");
    ASSERT_EQ(dialogos.texts(), QStringList{pergunta});
    EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Information);
    // bank 41 to an account: the account, and the message
    ASSERT_TRUE(m().locate(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), 11));
    // Clearing drops the boxes already shown, so texts() below holds those of this click alone.
    dialogos.clear();
    dialogos.answer(ui::Button::Yes);
    f->B_AtualizaCadFornClick(nullptr);
    // The column names differ between the two tables: the row's CODIGO_BANCO_FORNECEDOR goes into
    // the supplier's CODIGO_BANCO, and DIGITO_CONTA_FORNECEDOR into DIGITO_CONTA_CORRENTE.
    EXPECT_EQ(fornecedor("CODIGO_BANCO").toDouble(), 41);
    EXPECT_EQ(fornecedor("CODIGO_AGENCIA").toString(), "432");
    EXPECT_EQ(fornecedor("CONTA_CORRENTE_FORNECEDOR").toString(), "7788");
    EXPECT_EQ(fornecedor("DIGITO_CONTA_CORRENTE").toString(), "1");
    EXPECT_EQ(dialogos.texts(), (QStringList{pergunta, QStringLiteral("Dados atualizados!")}));
    // a non-numeric account and a 47 row without key change nothing
    for (const int id : {12, 13}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(m().locate(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), id));
        dialogos.clear();
        dialogos.answer(ui::Button::Yes);
        // The data is checked after the question, so even a Yes ends in the failure box and an
        // Abort.
        EXPECT_THROW(f->B_AtualizaCadFornClick(nullptr), Abort);
        EXPECT_EQ(dialogos.texts(), (QStringList{pergunta, falha}));
        // The supplier still holds what rows 10 and 11 wrote, so a failed update changes neither
        // the account nor the key.
        EXPECT_EQ(fornecedor("CONTA_CORRENTE_FORNECEDOR").toString(), "7788");
        EXPECT_EQ(fornecedor("CHAVE_PIX").toString(), "pix@forn.com");
    }
}

TEST_P(ModalidadeFormDb, TheRowsEventsOnTheDetailForm)
{
    linha(10, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO", "341, '01'");
    abre();
    // Counted before any insert, to show at the end that the failed insert left no extra row.
    const int linhas = m().recordCount();
    m().insert();
    // A new row starts with the part of the title not yet covered: 1000 without rows, 900 with row
    // 10 there. Its account type starts at "2".
    EXPECT_DOUBLE_EQ(campo("VALOR").asFloat(), 900);
    EXPECT_EQ(campo("TIPO_CONTA").asString(), QStringLiteral("2"));
    // a refused post shows its box and keeps the row in insert
    EXPECT_THROW(m().post(), Abort);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("É necessário informar o Banco! ")});
    EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Error);
    EXPECT_EQ(m().state(), db::DatasetState::Insert);
    m().cancel();
    // no sequence: the core's message and no row
    if (isPostgres())
        db().execNative("DROP SEQUENCE kavro_fin.sq_titulo_pagar_modalidade");
    else
        db().execNative("DELETE FROM kavro__sequences WHERE name = 'kavro_fin.sq_titulo_pagar_modalidade'");
    // The key is taken from the sequence when the row is inserted, not when it is posted, so the
    // error comes at once. The exception is caught by hand because its text is checked too.
    try {
        m().insert();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sequence KAVRO_FIN.SQ_TITULO_PAGAR_MODALIDADE não existe!"));
    }
    // The failed insert must not leave an empty row open.
    EXPECT_FALSE(m().editing());
    EXPECT_EQ(m().recordCount(), linhas);
}

TEST_P(ModalidadeFormDb, ATitleOnlyLookedAtIsNotWritten)
{
    // Reads the table itself on each call, so it shows what is stored and not what the form holds
    // in memory.
    const auto carteira = [this] { return valor("SELECT VALOR_CARTEIRA FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1"); };
    const QVariant versao = valor("SELECT VERSAO_REGISTRO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1");
    const double antes = carteira().toDouble();
    // The stored amount has to differ from the computed 1000; with equal values a wrong write
    // could not be noticed.
    ASSERT_NE(antes, 1000);
    // Opens the forms without the title in edit; the other tests call it without the argument and
    // find the title being edited.
    abre(false);
    db::Query& t = lista->Q_TituloPagarLista;
    // The uncovered amount is worked out and shown, yet it does not count as a change: nothing is
    // pending and the table keeps its value.
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("VALOR_CARTEIRA")).asFloat(), 1000);
    EXPECT_FALSE(t.updatesPending());
    EXPECT_EQ(carteira().toDouble(), antes);
    // The record version gives away a write that stores the same values, which a comparison of the
    // amount would miss.
    EXPECT_EQ(valor("SELECT VERSAO_REGISTRO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1"), versao);
    // a title in edit stores its uncovered amount
    t.edit();
    // With the title in edit, the same reopening writes the 1000 to the table and leaves the title
    // in edit, so the user's own changes stay open.
    detalhe->reabreModalidades();
    EXPECT_DOUBLE_EQ(carteira().toDouble(), 1000);
    EXPECT_TRUE(t.editing());
}

TEST_P(ModalidadeFormDb, TheTabsButtonsInAndOutOfReturnMode)
{
    abre();
    auto* adiciona = detalhe->findChild<QToolButton*>(QStringLiteral("SpeedButton1"));
    auto* modifica = detalhe->findChild<QToolButton*>(QStringLiteral("SpeedButton2"));
    auto* exclui = detalhe->findChild<QToolButton*>(QStringLiteral("SpeedButton3"));
    ASSERT_TRUE(adiciona && modifica && exclui);
    EXPECT_EQ(adiciona->text(), QStringLiteral("Ad&iciona"));
    EXPECT_EQ(exclui->text(), QStringLiteral("Excl&ui"));
    EXPECT_NE(detalhe->findChild<QAction*>(QStringLiteral("MenuItem3")), nullptr);
    // Queues what happens in the next modality dialog: check that the row is open, run the given
    // step, press save and return the dialog's result. It must be called before the click, as the
    // click runs the dialog. The step is captured by value, because it runs after this helper has
    // returned.
    const auto grava = [this](std::function<void()> antes) {
        dialogos.answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"), [this, antes](QDialog& d) {
            EXPECT_TRUE(m().editing());
            antes();
            f->B_GravaClick(nullptr);
            return d.result();
        });
    };
    // The query has no WHERE, so it is meaningful just while the table holds a single row.
    const auto guardado = [this](const char* c) {
        return valor(QStringLiteral("SELECT %1 FROM KAVRO_FIN.TITULO_PAGAR_MODALIDADE").arg(QLatin1String(c)));
    };
    grava([this] {
        EXPECT_EQ(m().state(), db::DatasetState::Insert);
        campo("CODIGO_BANCO_MODALIDADE").setAsFloat(341);
        campo("VALOR").setAsFloat(300);
    });
    adiciona->click();
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.TITULO_PAGAR_MODALIDADE"), 1);
    EXPECT_EQ(m().recordCount(), 1);
    // Adding a modality leaves the title itself in edit.
    EXPECT_TRUE(lista->Q_TituloPagarLista.editing());
    grava([this] {
        EXPECT_EQ(m().state(), db::DatasetState::Edit);
        campo("VALOR").setAsFloat(250);
    });
    modifica->click();
    EXPECT_DOUBLE_EQ(guardado("VALOR").toDouble(), 250);
    // Outside return mode the delete asks for confirmation, so a Yes is queued; in return mode
    // further down no answer is queued and no box may appear.
    dialogos.answer(ui::Button::Yes);
    exclui->click();
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.TITULO_PAGAR_MODALIDADE"), 0);
    EXPECT_TRUE(m().isEmpty());

    // return mode: the form shown over a row the detail form inserted; the delete asks nothing
    lista->utiliza_devolucao = 1;
    // The step fills in the bank alone; return mode saves the row without a release form or an
    // amount being typed here.
    grava([this] { campo("CODIGO_BANCO_MODALIDADE").setAsFloat(237); });
    adiciona->click();
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.TITULO_PAGAR_MODALIDADE"), 1);
    dialogos.clear();
    exclui->click();
    EXPECT_TRUE(dialogos.shown().empty());
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.TITULO_PAGAR_MODALIDADE"), 0);
    lista->utiliza_devolucao = 0;

    // a row that covers the title leaves nothing to add
    linha(10, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO", "341, '01'");
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR_MODALIDADE SET VALOR = 1000");
    // The change was made in the table, behind the form, so the rows are reopened for it to be
    // noticed. 1000 covers the whole title and the add button goes off.
    detalhe->reabreModalidades();
    EXPECT_FALSE(adiciona->isEnabled());
    // a title not being edited adds nothing
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR_MODALIDADE SET VALOR = 10");
    lista->Q_TituloPagarLista.cancel();
    detalhe->reabreModalidades();
    // With 10 covered, 990 is left and the button is enabled again. Being enabled is not enough,
    // though: with the title out of edit the click opens no dialog.
    EXPECT_TRUE(adiciona->isEnabled());
    // The number of dialogs run is compared before and after, since a click that does nothing
    // leaves no other trace.
    const auto antes = dialogos.dialogsRun().size();
    adiciona->click();
    EXPECT_EQ(dialogos.dialogsRun().size(), antes);
}

TEST_P(ModalidadeFormDb, PagesShownResetTheirGroupsFonts)
{
    // Builds a radio group in bold over one column, so a reset of the font shows as the bold going
    // away.
    const auto grupo = [](QWidget* pagina, const char* coluna) {
        auto* g = new framework::TDBRadioGroup(pagina);
        g->setDataField(QLatin1String(coluna));
        QFont fonte = g->font();
        fonte.setBold(true);
        g->setFont(fonte);
        return g;
    };
    auto* brasil = new QWidget;
    brasil->setObjectName(QStringLiteral("TabBrasil"));
    auto* real = new QWidget;
    real->setObjectName(QStringLiteral("TabReal"));
    f->PageControl1->addTab(brasil, QStringLiteral("Brasil"));
    f->PageControl1->addTab(real, QStringLiteral("Real"));
    auto* pessoaBrasil = grupo(brasil, "TIPO_PESSOA_FAVORECIDO");
    auto* pessoaReal = grupo(real, "TIPO_PESSOA_FAVORECIDO");
    auto* camara = grupo(real, "CODIGO_COMPENSACAO");
    auto* servico = grupo(real, "FINALIDADE_DOC");
    // Both pages have a group over the same column; just the one on the page shown may change, so
    // the reset goes by page as well as by column.
    f->TabBrasilShow(nullptr);
    EXPECT_FALSE(pessoaBrasil->font().bold());
    EXPECT_TRUE(pessoaReal->font().bold());
    // This handler resets the clearing and purpose groups, here placed on the TabReal page, and
    // leaves the person group bold; that one waits for TabRealShow.
    f->TabCreditoCCBBShow(nullptr);
    EXPECT_FALSE(camara->font().bold());
    EXPECT_FALSE(servico->font().bold());
    EXPECT_TRUE(pessoaReal->font().bold());
    f->TabRealShow(nullptr);
    EXPECT_FALSE(pessoaReal->font().bold());
    // The pages were added by the test, so it removes them, and their groups go with them.
    delete brasil;
    delete real;
}

// The bank tab, inner page and panels the widgets show after the model's run.
QTabWidget* abasDe(QWidget* raiz, const char* nome) { return raiz->findChild<QTabWidget*>(QLatin1String(nome)); }

// Names of the visible tabs in tab order. Hidden tabs remain in the control and in count(), so
// each one has to be asked.
QStringList abasVisiveisDe(QTabWidget* t)
{
    QStringList r;
    for (int i = 0; i < t->count(); ++i)
        if (t->isTabVisible(i))
            r << t->widget(i)->objectName();
    return r;
}

TEST_P(ModalidadeFormDb, TheBankPagesFollowTheRowOnTheWidgets)
{
    linha(10, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO", "341, '01'");
    abre();
    edita(10);
    f->FormShow(nullptr);
    // The other bank tabs are hidden, not removed, so a row of another bank can bring its own
    // back.
    EXPECT_EQ(abasVisiveisDe(f->PageControl1), QStringList{QStringLiteral("TabItau")});
    EXPECT_EQ(f->PageControl1->currentWidget()->objectName(), QStringLiteral("TabItau"));
    QTabWidget* itau = abasDe(f, "pgFormaLancItau");
    EXPECT_EQ(itau->currentWidget()->objectName(), QStringLiteral("TabCreditoCCItau"));
    auto* servico = f->findChild<framework::TDBRadioGroup*>(QStringLiteral("rgTipoServicoItau"));
    ASSERT_NE(servico, nullptr);
    EXPECT_EQ(servico->button(0)->text(), QStringLiteral("Dividendos"));
    // Release form 01 leaves the first service type enabled and the fourth disabled; form 30 below
    // disables the first as well.
    EXPECT_TRUE(servico->button(0)->isEnabled());
    EXPECT_FALSE(servico->button(3)->isEnabled());
    // The form is not on screen in this test, so isVisible() would be false for each control.
    // isHidden() tells whether the panel itself was hidden.
    EXPECT_TRUE(f->findChild<QWidget*>(QStringLiteral("pnlPagadorItau"))->isHidden()) << "show step 3";
    // a new release form: the liquidation page with the payer panel
    campo("MODALIDADE_PAGAMENTO").setAsString(QStringLiteral("30"));
    // Setting the field does not move the pages here; the set-up is called after it and reads the
    // new release form from the row.
    f->configuraAbasBanco();
    EXPECT_EQ(itau->currentWidget()->objectName(), QStringLiteral("TabDupBancariaItau"));
    EXPECT_EQ(abasVisiveisDe(itau), QStringList{QStringLiteral("TabDupBancariaItau")});
    EXPECT_FALSE(f->findChild<QWidget*>(QStringLiteral("pnlPagadorItau"))->isHidden());
    EXPECT_FALSE(servico->button(0)->isEnabled());
    // a page change of PageControl1 runs the set-up again
    campo("MODALIDADE_PAGAMENTO").setAsString(QStringLiteral("16"));
    // The index passed is 0, yet the Itaú pages still follow: the set-up goes by the row and not
    // by the page number.
    f->PageControl1Change(0);
    EXPECT_EQ(itau->currentWidget()->objectName(), QStringLiteral("TabTributoItau"));
    EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("lblExercicioItau"))->text(), QStringLiteral("Exercício (DDMMAAAA)"));
    m().cancel();
}

TEST_P(ModalidadeFormDb, EveryControlTheRulesNameIsOnTheForm)
{
    linha(10, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO", "341, '01'");
    abre();
    edita(10);
    // the names of the form's controls and menu entries: one walk of the form a case rather than
    // one search a rule's action
    const auto nomesNoForm = [this] {
        // findChildren() returns descendants only, so the form's own name is added first for rules
        // that act on the form.
        QSet<QString> nomes{f->objectName()};
        // Menu entries are actions and not widgets, so they are let in by type; other named
        // objects, such as queries, do not count as controls.
        for (QObject* o : f->findChildren<QObject*>())
            if (o->isWidgetType() || qobject_cast<QAction*>(o))
                nomes.insert(o->objectName());
        return nomes;
    };
    QStringList ausentes;
    // The codes of the different banks in one list, with the empty one. Each is tried on each
    // bank, also where the bank has no such code, because the rules must not name an absent
    // control then either.
    const QStringList codigos = {"", "01", "02", "03", "04", "05", "06", "07", "08", "10", "11", "13", "16", "17", "18", "19", "20", "21",
                                 "22", "25", "27", "28", "30", "31", "34", "35", "41", "43", "45", "47", "60", "071", "073", "081",
                                 "CC", "DOC", "TED", "CHQ", "CAB"};
    // "237P" is bank 237 with the PAGFOR layout; the P is taken off before the code goes into the
    // row. That makes 13 banks or layouts by 39 codes, 507 cases.
    for (const char* banco : {"1", "33", "41", "237", "237P", "341", "356", "399", "409", "422", "637", "745", "756"})
        for (const char* leiaute : {qstrcmp(banco, "237P") == 0 ? "PAGFOR" : "CNAB 240"})
            for (const QString& codigo : codigos) {
                campo("CODIGO_BANCO_MODALIDADE").setAsString(QString::fromLatin1(banco).remove(QLatin1Char('P')));
                campo("MODALIDADE_PAGAMENTO").setAsString(codigo);
                // The layout is set before the tab is chosen, as bank 237 has different pages for
                // each layout.
                f->leiaute_pagfor = QLatin1String(leiaute);
                f->MostraTabBanco();
                f->escolhePaginasInternas();
                // Collected again in each case, after the set-up has run, so the names are those
                // of the form as it stands.
                const QSet<QString> noForm = nomesNoForm();
                for (const framework::AcaoTela& a : acoesAbasBanco(f->abasBanco))
                    if (!noForm.contains(a.controle) && !ausentes.contains(a.controle))
                        ausentes << a.controle;
            }
    // Each missing name is kept once and the list is sorted, so a failure reads the same from run
    // to run.
    ausentes.sort();
    EXPECT_TRUE(ausentes.isEmpty()) << ausentes.join(QStringLiteral(", ")).toStdString();
    m().cancel();
}

TEST_P(ModalidadeFormDb, ScreenshotsOfThreeBankPages)
{
    linha(10, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO", "341, '01'");
    linha(11, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO", "237, '22'");
    linha(12, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO, TIPO_CHAVE, CHAVE_PIX", "41, '45', '03', '11144477735'");
    abre();
    // A row, the bank tab it must open, the inner tab control with its current page, and the
    // panels that must show on that page.
    struct Caso {
        int id;
        const char* nome;
        const char* aba;
        const char* paginas;
        const char* pagina;
        QStringList paineis;
    } casos[] = {
        {10, "341-credito", "TabItau", "pgFormaLancItau", "TabCreditoCCItau", {"pnlFavorecidoItau", "pnlDadosFavorecidoItau"}},
        {11, "237-cnab240-tributo-22", "TabBradescoCNAB240", "pgFormaLancBradesco", "TabTributoBradesco",
         {"pnlDataExercicioBradesco", "pnlParcelaTributoBradesco", "pnlHonorarioBradesco"}},
        {12, "41-pix-45", "tabBanrisul", "pgcBanrisulTipoDocumentos", "tabBanrisulCredito", {"PnlBanrisulFavorecido", "pnlBanrisulPix"}},
    };
    // The pictures go into the build tree, not into the sources; the folder is made when missing.
    const QString pasta = QStringLiteral(KAVRO_BINARY_DIR "/test-output/payables");
    QDir().mkpath(pasta);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        edita(c.id);
        // The form is really shown before the picture is taken, and FormShow is then called to set
        // the pages up for this row.
        f->show();
        f->FormShow(nullptr);
        EXPECT_EQ(f->PageControl1->currentWidget()->objectName(), QLatin1String(c.aba));
        QTabWidget* inner = abasDe(f, c.paginas);
        EXPECT_EQ(inner->currentWidget()->objectName(), QLatin1String(c.pagina));
        // isVisibleTo() looks at the chain of parents up to the form, so a panel on a page that is
        // not current fails the check.
        EXPECT_TRUE(inner->isVisibleTo(f));
        for (const QString& p : c.paineis)
            EXPECT_TRUE(f->findChild<QWidget*>(p)->isVisibleTo(f)) << p.toStdString();
        const QImage foto = f->grab().toImage();
        // Samples one pixel in five each way and stops at the third colour: enough to tell a drawn
        // page from a blank one without reading the whole picture.
        QSet<QRgb> cores;
        for (int y = 0; y < foto.height() && cores.size() < 3; y += 5)
            for (int x = 0; x < foto.width() && cores.size() < 3; x += 5)
                cores.insert(foto.pixel(x, y));
        EXPECT_GE(cores.size(), 3) << "not blank";
        // The backend is part of the file name, so the runs on different databases do not
        // overwrite each other's pictures.
        EXPECT_TRUE(foto.save(QStringLiteral("%1/F_Titulo_Pagar_Detalhe_Modalidade-%2-%3.png").arg(pasta, QLatin1String(c.nome), db::backendName(GetParam()))));
        f->hide();
        m().cancel();
    }
}

TEST_P(ModalidadeFormDb, FixedListChoosersAndThePixKeyExitOnTheForm)
{
    // The row holds code 16 with the text of DARF Simples. The show turns the code into 18 to suit
    // that text and keeps the tax code 0190.
    linha(10, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO, DESCRICAO_MODALIDADE, CODIGO_RECEITA_TRIBUTO",
          "1, '16', 'Tributo - DARF Simples', '0190'");
    abre();
    edita(10);
    f->FormShow(nullptr);
    EXPECT_EQ(campo("MODALIDADE_PAGAMENTO").asString(), QStringLiteral("18")) << "the show runs bank 1's rule";
    EXPECT_EQ(campo("CODIGO_RECEITA_TRIBUTO").asString(), QStringLiteral("0190"));
    auto* bb = f->findChild<QComboBox*>(QStringLiteral("dbFormaLancamento"));
    ASSERT_NE(bb, nullptr);
    EXPECT_FALSE(bb->isEditable());
    EXPECT_EQ(bb->currentText(), QStringLiteral("Tributo - DARF Simples"));
    const int cartao = bb->findText(QStringLiteral("Cartão Salário"));
    // findText() gives -1 for a missing entry, and selecting that would clear the chooser.
    ASSERT_GE(cartao, 0);
    bb->setCurrentIndex(cartao);
    // Changing the index in code does not raise activated(), which Qt sends for the user's choice,
    // so it is sent by hand. The text chosen then sets the code 04 and the purpose 30.
    emit bb->activated(cartao);
    EXPECT_EQ(campo("DESCRICAO_MODALIDADE").asString(), QStringLiteral("Cartão Salário"));
    EXPECT_EQ(campo("MODALIDADE_PAGAMENTO").asString(), QStringLiteral("04"));
    EXPECT_EQ(campo("FINALIDADE_DOC").asString(), QStringLiteral("30"));
    // every fixed-list bank has its chooser; Pagfor's and HSBC's take no key
    for (const char* c : {"dbFormaLancamentoSantander", "DBCBFormaLancamentoBradesco", "dbFormaLancamentoItau", "dbFormaLancamentoReal",
                          "dbFormaLancamentoUnb", "dbFormaLancamentoCtb"})
        EXPECT_NE(f->findChild<QComboBox*>(QLatin1String(c)), nullptr) << c;
    for (const char* c : {"DBComboBox1", "DBComboBox2"}) {
        auto* combo = f->findChild<QComboBox*>(QLatin1String(c));
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->isEditable());
        const QString antes = combo->currentText();
        // These two choosers are editable, so a typed key would normally change the text. The key
        // goes straight to the inner line edit, and the text must stay as it was.
        QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(combo->lineEdit(), &a);
        EXPECT_EQ(combo->currentText(), antes) << c;
    }
    // the key exit, as the save runs it
    campo("TIPO_CHAVE").setAsString(QStringLiteral("02"));
    campo("CHAVE_PIX").setAsString(QStringLiteral("fulano.exemplo.com"));
    // Type 02 is an e-mail, and this one has no "@"; the exit shows its box and aborts. With the
    // "@" in place it passes and leaves the key in upper case.
    EXPECT_THROW(f->DBM_chave_pixExit(nullptr), Abort);
    ASSERT_FALSE(dialogos.shown().empty());
    EXPECT_EQ(dialogos.shown().back().text, QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar."));
    campo("CHAVE_PIX").setAsString(QStringLiteral("fulano@exemplo.com"));
    EXPECT_NO_THROW(f->DBM_chave_pixExit(nullptr));
    EXPECT_EQ(campo("CHAVE_PIX").asString(), QStringLiteral("FULANO@EXEMPLO.COM"));
    // Itaú's key-type group: the type into the row, the key emptied
    auto* tipo = f->findChild<QGroupBox*>(QStringLiteral("cxDBRG_tipo_chave_pix_itau"));
    ASSERT_NE(tipo, nullptr);
    QRadioButton* cpf = nullptr;
    // The button is found by its text, so the test does not depend on the order of the group.
    for (QRadioButton* b : tipo->findChildren<QRadioButton*>())
        if (b->text() == QStringLiteral("CPF/CNPJ"))
            cpf = b;
    ASSERT_NE(cpf, nullptr);
    cpf->click();
    EXPECT_EQ(campo("TIPO_CHAVE").asString(), QStringLiteral("03"));
    // A key of the old type would not fit the new one, so changing the type empties it. The edit
    // then takes at most 14 characters, the digits of a CNPJ.
    EXPECT_EQ(campo("CHAVE_PIX").asString(), QString());
    EXPECT_EQ(f->abasBanco.controle(QStringLiteral("DBM_chave_pix_itau")).tamanhoMaximo.value_or(0), 14);
    m().cancel();
}

TEST_P(ModalidadeFormDb, TheListDrivenBanksReadTheirListsFromTheViews)
{
    linha(10, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO", "41, '01'");
    abre();
    edita(10);
    f->FormShow(nullptr);
    db::Query& formas = f->Q_ModalidadePagFor;
    // The show of a bank 41 row opens the lists; they are read here without a call of the test's
    // own.
    ASSERT_TRUE(formas.active());
    QStringList codigos;
    for (formas.first(); !formas.eof(); formas.next())
        codigos << formas.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).asString();
    // Sorted here, so the test fixes which codes the view returns and not their order.
    codigos.sort();
    EXPECT_EQ(codigos, (QStringList{"01", "03", "05", "10", "11", "16", "17", "18", "20", "30", "31", "41", "43", "45"}));
    ASSERT_TRUE(formas.locate(QStringLiteral("MODALIDADE_PAGAMENTO"), QStringLiteral("45")));
    EXPECT_EQ(formas.fieldByName(QStringLiteral("DESCRICAO_MODALIDADE")).asString(), QStringLiteral("Transferências via PIX"));
    EXPECT_EQ(formas.fieldByName(QStringLiteral("EVIAR_OBSERVACAO")).asInteger(), 0);
    for (db::Query* q : {&f->Q_FinalidadeDocPagto, &f->Q_CompTipoServicoPagto, &f->Q_FinalidadeTedPagto})
        EXPECT_GT(q->recordCount(), 0) << q->objectName().toStdString();
    // choosing 03 on the chooser: its text into the row, then the set-up (the account page, chamber 700)
    auto* escolha = f->findChild<QComboBox*>(QStringLiteral("cmbBanrisulModalidade"));
    ASSERT_NE(escolha, nullptr);
    const int tres = escolha->findText(QStringLiteral("03"));
    ASSERT_GE(tres, 0);
    escolha->setCurrentIndex(tres);
    // The chooser lists codes, so "03" is both the text and the code the row receives. The set-up
    // that follows fills in clearing code 700 and opens the account page.
    emit escolha->activated(tres);
    EXPECT_EQ(campo("MODALIDADE_PAGAMENTO").asString(), QStringLiteral("03"));
    EXPECT_EQ(campo("DESCRICAO_MODALIDADE").asString(), QStringLiteral("03"));
    EXPECT_EQ(campo("CODIGO_COMPENSACAO").asString(), QStringLiteral("700"));
    EXPECT_EQ(abasDe(f, "pgcBanrisulTipoDocumentos")->currentWidget()->objectName(), QStringLiteral("tabBanrisulCredito"));
    // the other banks each read their own
    for (const auto& [banco, quantos] : std::vector<std::pair<int, int>>{{422, 6}, {637, 26}, {756, 11}, {341, 0}}) {
        campo("CODIGO_BANCO_MODALIDADE").setAsFloat(banco);
        // The lists are read again after the bank in the row has changed. Bank 341 works from a
        // fixed list, so its query comes back with no rows.
        f->abreListasPagamentoBanco();
        EXPECT_EQ(formas.recordCount(), quantos) << banco;
    }
    m().cancel();
}

TEST_P(ModalidadeFormDb, ASlipEntryIsCutAndTheGridWritesBack)
{
    exec("INSERT INTO KAVRO_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO) VALUES (9001, 237, 'Cobrança', 1)");
    int chave = 0;
    // Each entry gives order, column, caption, start and length, counted from 1. In the code
    // below, 1 to 3 is 237, 5 is the digit 1, 6 to 9 is 3770 and 10 to 19 is 0000013500.
    for (const char* c : {"1, 'CODIGO_BANCO', 'Banco', 1, 3", "2, 'DIGITO_CODIGO_BARRA', 'Dígito', 5, 1",
                          "3, 'FATOR_VENCIMENTO', 'Fator', 6, 4", "4, 'VALOR_DOCUMENTO', 'Valor', 10, 10"})
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, CODIGO_BANCO, TIPO, ORDEM,"
                            " NOME_CAMPO, DESCRICAO, POSICAO, TAMANHO) VALUES (%1, 9001, 237, 0, %2)")
                 .arg(++chave)
                 .arg(QString::fromUtf8(c)));
    linha(10, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO, ID_TIPO_CODBAR", "237, '31', 9001");
    abre();
    edita(10);
    // No show runs here to read the layout, so it is set by hand.
    f->leiaute_pagfor = QStringLiteral("CNAB 240");
    f->cortaEntradaBoleto(QStringLiteral("23791377000000135004042030077770016800619000"));
    EXPECT_EQ(campo("CODIGO_BANCO").asFloat(), 237);
    EXPECT_EQ(campo("FATOR_VENCIMENTO").asFloat(), 3770);
    // The last two digits of the slice are cents: 0000013500 is 135.00. The grid shows the same
    // value as "135".
    EXPECT_DOUBLE_EQ(campo("VALOR_DOCUMENTO").asFloat(), 135.0);
    db::Query& g = f->Q_Grid;
    ASSERT_EQ(g.recordCount(), 4);
    g.last();
    EXPECT_EQ(g.fieldByName(QStringLiteral("DESCRICAO_CAMPO")).asString(), QStringLiteral("Valor"));
    EXPECT_EQ(g.fieldByName(QStringLiteral("VALOR_CAMPO")).asString(), QStringLiteral("135"));
    // the user adds no line
    EXPECT_THROW(g.append(), Abort);
    EXPECT_EQ(g.recordCount(), 4);

    // a corrected value reaches the row when the grid scrolls, all of them on the save's copy
    g.first();
    g.edit();
    g.fieldByName(QStringLiteral("VALOR_CAMPO")).setAsString(QStringLiteral("341"));
    g.post();
    // The move to the next line carries the first one's value to the row; posting the grid line
    // comes before it.
    g.next();
    EXPECT_EQ(campo("CODIGO_BANCO").asFloat(), 341);
    g.last();
    g.edit();
    g.fieldByName(QStringLiteral("VALOR_CAMPO")).setAsString(QStringLiteral("1.234,56"));
    // The last line is still in edit and the grid has not moved, so this call has to collect it.
    // "1.234,56" is read as 1234.56.
    f->SetaValorCampoBoleto(true);
    EXPECT_DOUBLE_EQ(campo("VALOR_DOCUMENTO").asFloat(), 1234.56);

    // a short entry: the box, the row as it was, the grid rebuilt from the row
    EXPECT_THROW(f->cortaEntradaBoleto(QStringLiteral("2379137700")), Abort);
    // A single box in the whole test so far: the refused append was silent.
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Error);
    EXPECT_TRUE(dialogos.shown()[0].text.contains(QStringLiteral("vão até a posição 19 e o código de barras informado possui apenas 10")));
    EXPECT_DOUBLE_EQ(campo("VALOR_DOCUMENTO").asFloat(), 1234.56);
    ASSERT_EQ(g.recordCount(), 4);
    g.last();
    // The typed thousands dot is gone, which shows that the line was rebuilt from the row's
    // number.
    EXPECT_EQ(g.fieldByName(QStringLiteral("VALOR_CAMPO")).asString(), QStringLiteral("1234,56"));
    // "!" is never cut
    f->cortaEntradaBoleto(QStringLiteral("!"));
    EXPECT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(campo("CODIGO_BANCO").asFloat(), 341);
    m().cancel();
}

TEST_P(ModalidadeFormDb, TheBillPagesEntryModeLocksTheirEdits)
{
    linha(10, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO, CODIGO_BARRA_BOLETO",
          "756, '11', '83680000001234501382026031512345678901234567'");
    abre();
    edita(10);
    // Gives no value for a control that does not exist, so a wrong name fails the comparison with
    // true or false instead of crashing.
    const auto somenteLeitura = [this](const char* nome) {
        auto* e = f->findChild<QLineEdit*>(QLatin1String(nome));
        return e ? std::optional<bool>(e->isReadOnly()) : std::nullopt;
    };
    // "L" is entry by the typable line: the bar code edit is locked and the blocks are open. "B"
    // turns that round.
    f->configuraEntradaCodBarTributo(QStringLiteral("L"));
    // The call before it settles the state of the controls in the model; this one carries it to
    // the widgets, so both are needed before the edits are read.
    f->aplicaAbasBanco();
    EXPECT_EQ(somenteLeitura("EdtCodBarraSicoobCtaTriComCodigoBarra"), true);
    EXPECT_EQ(somenteLeitura("EdtLinDig1SicoobCtaTriComCodigoBarra"), false);
    EXPECT_EQ(somenteLeitura("EdtDataVencimentoSicoobCtaTriComCodigoBarra"), true) << "the code carries its due date";
    EXPECT_EQ(somenteLeitura("edtValorSicoobCtaTriComCodigoBarra"), true);
    f->configuraEntradaCodBarTributo(QStringLiteral("B"));
    f->aplicaAbasBanco();
    EXPECT_EQ(somenteLeitura("EdtCodBarraSicoobCtaTriComCodigoBarra"), false);
    EXPECT_EQ(somenteLeitura("EdtLinDig4SicoobCtaTriComCodigoBarra"), true);
    // a code without a date leaves the due date writable
    campo("CODIGO_BARRA_BOLETO").setAsString(QStringLiteral("83690000001234501387777777777777777777777777"));
    // Digits 20 to 27 hold the due date in the first code, 20260315. Here they are 77777777, which
    // is no date, so the user has to be able to type one.
    f->configuraEntradaCodBarTributo(QStringLiteral("B"));
    f->aplicaAbasBanco();
    EXPECT_EQ(somenteLeitura("EdtDataVencimentoSicoobCtaTriComCodigoBarra"), false);
    m().cancel();
}

TEST_P(ModalidadeFormDb, TheBillPagesExitsFillTheRowFromTheCodeOrTheBlocks)
{
    linha(10, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO", "756, '11'");
    abre();
    edita(10);
    auto* codigo = f->findChild<framework::TDBEdit*>(QStringLiteral("EdtCodBarraSicoobCtaTriComCodigoBarra"));
    ASSERT_NE(codigo, nullptr);
    // The handler has to be connected, as calling an empty one would fail in a less readable way.
    ASSERT_TRUE(codigo->OnExit);
    campo("CODIGO_BARRA_BOLETO").setAsString(QStringLiteral("83680000001234501382026031512345678901234567"));
    codigo->OnExit(codigo);
    // The 44 digits are split into four groups of 11, each followed by its check digit:
    // 83680000001 and 7, 23450138202 and 7, 60315123456 and 5, 78901234567 and 2. That makes 48
    // digits, 12 to a block.
    const QString blocos = QStringLiteral("836800000017234501382027603151234565789012345672");
    EXPECT_EQ(campo("LINHA_DIGITAVEL_BOLETO").asString(), blocos);
    EXPECT_EQ(campo("LINHA_DIGITAVEL_BLOCO3").asString(), blocos.mid(24, 12));
    // Digits 5 to 15 are the amount in cents, 00000012345, and digits 20 to 27 the due date,
    // 20260315.
    EXPECT_DOUBLE_EQ(campo("VALOR").asFloat(), 123.45);
    EXPECT_EQ(campo("DATA_VENCIMENTO_BOLETO").asDate(), QDate(2026, 3, 15));
    EXPECT_TRUE(f->abasBanco.controle(QStringLiteral("EdtDataVencimentoSicoobCtaTriComCodigoBarra")).somenteLeitura);

    // a wrong code: the box, the row as it was
    campo("CODIGO_BARRA_BOLETO").setAsString(QStringLiteral("86305555555555566667777777777777777777777777"));
    // A check digit that does not match stops the exit before the amount is taken from the code,
    // so 123.45 stays.
    EXPECT_THROW(codigo->OnExit(codigo), Abort);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Atenção! Dígito Verificador não confere!")});
    EXPECT_DOUBLE_EQ(campo("VALOR").asFloat(), 123.45);

    // the blocks typed one by one in the typable-line layout give the code back
    framework::TDBRadioGroup leiaute(f);
    // Stands for the layout choice of the page, with index 1 for the typable line. Being a local
    // object with the form as parent, it leaves the form when the test ends.
    leiaute.setObjectName(QStringLiteral("RdGTipoLayoutTributosSicoob"));
    leiaute.setItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    leiaute.setItemIndex(1);
    // The code and the blocks are emptied first, so the code checked at the end can come from
    // nothing but the blocks typed below.
    campo("CODIGO_BARRA_BOLETO").clear();
    for (int i = 1; i <= 4; ++i)
        campo(QStringLiteral("LINHA_DIGITAVEL_BLOCO%1").arg(i).toLatin1().constData()).clear();
    for (int i = 0; i < 4; ++i) {
        // Keeps the built column name alive for the call that takes its pointer.
        const QByteArray coluna = QStringLiteral("LINHA_DIGITAVEL_BLOCO%1").arg(i + 1).toLatin1();
        campo(coluna.constData()).setAsString(blocos.mid(i * 12, 12));
        auto* bloco = f->findChild<framework::TDBEdit*>(QStringLiteral("EdtLinDig%1SicoobCtaTriComCodigoBarra").arg(i + 1));
        ASSERT_NE(bloco, nullptr);
        bloco->OnExit(bloco);
        // The code needs all four blocks: after the first three it stays null, and the exit of the
        // fourth puts it together without the check digits.
        EXPECT_EQ(campo("CODIGO_BARRA_BOLETO").isNull(), i < 3) << i;
    }
    EXPECT_EQ(campo("CODIGO_BARRA_BOLETO").asString(), QStringLiteral("83680000001234501382026031512345678901234567"));
    // a wrong block digit
    dialogos.clear();
    // The block's digit is 7; the 8 typed here is wrong, and the exit of this block alone finds
    // it.
    campo("LINHA_DIGITAVEL_BLOCO2").setAsString(QStringLiteral("234501382028"));
    auto* bloco2 = f->findChild<framework::TDBEdit*>(QStringLiteral("EdtLinDig2SicoobCtaTriComCodigoBarra"));
    EXPECT_THROW(bloco2->OnExit(bloco2), Abort);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Atenção! Dígito Verificardo não confere!")});
    m().cancel();
}

TEST_P(ModalidadeFormDb, SlipEntriesAreCheckedOnExitAndCutOnEnter)
{
    exec("INSERT INTO KAVRO_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO) VALUES (9001, 237, 'Cobrança', 1)");
    int chave = 0;
    // The first number is the kind of entry: 0 for the bar code, 1 for the typable line. The bank
    // stands at 1 in both, but the value moves from 10 to 38, the last ten of the 47 digits, so
    // the wrong kind would cut a wrong amount.
    for (const char* c : {"0, 1, 'CODIGO_BANCO', 'Banco', 1, 3", "0, 2, 'VALOR_DOCUMENTO', 'Valor', 10, 10",
                          "1, 1, 'CODIGO_BANCO', 'Banco', 1, 3", "1, 2, 'VALOR_DOCUMENTO', 'Valor', 38, 10"})
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, CODIGO_BANCO, TIPO, ORDEM,"
                            " NOME_CAMPO, DESCRICAO, POSICAO, TAMANHO) VALUES (%1, 9001, 237, %2)")
                 .arg(++chave)
                 .arg(QString::fromUtf8(c)));
    // The three rows share slip type 9001 and differ in bank, because the exit acts differently
    // for each.
    linha(10, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO, ID_TIPO_CODBAR", "1, '30', 9001");
    linha(11, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO, ID_TIPO_CODBAR", "33, '11', 9001");
    linha(12, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO, ID_TIPO_CODBAR", "41, '30', 9001");
    abre();
    const QString codigo = QStringLiteral("23791377000000135004042030077770016800619000");
    const QString linhaBoleto = QStringLiteral("23794042013007777001168006190000137700000013500");
    // Picks the layout by a click on the button, as a user would. An ASSERT in here leaves the
    // lambda alone, not the test.
    const auto escolhe = [this](const char* grupo, int item) {
        auto* g = f->findChild<QGroupBox*>(QLatin1String(grupo));
        ASSERT_NE(g, nullptr) << grupo;
        g->findChild<QButtonGroup*>(QStringLiteral("itens"))->button(item)->click();
    };

    // bank 001, bar-code layout: Enter cuts
    edita(10);
    auto* bb = f->findChild<QLineEdit*>(QStringLiteral("edtCodBarBB"));
    ASSERT_NE(bb, nullptr);
    // One edit takes both forms of entry, so its length is that of the longer one, the 47-digit
    // line.
    EXPECT_EQ(bb->maxLength(), 47);
    bb->setText(codigo);
    // Sent by hand; it is the signal a line edit gives on Enter.
    emit bb->returnPressed();
    EXPECT_DOUBLE_EQ(campo("VALOR_DOCUMENTO").asFloat(), 135.0);
    EXPECT_EQ(f->Q_Grid.recordCount(), 2);
    // the typable-line layout: 47 zeros refused on exit (the general digit), a good line cut by the exit
    escolhe("rgTipoLayoutBB", 1);
    bb->setText(QString(47, u'0'));
    // Zeros would satisfy the digits of the single blocks, so it is the general digit that refuses
    // them. The amount cut before stays in the row.
    EXPECT_THROW(f->saidaEntradaBoletoPagina(), Abort);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Atenção! Linha Digitável Incorreta!\rDac´s da Linha Digitável não conferem!")});
    EXPECT_DOUBLE_EQ(campo("VALOR_DOCUMENTO").asFloat(), 135.0);
    // Emptied so that the 135 expected next can come just from the line entered now.
    campo("VALOR_DOCUMENTO").clear();
    bb->setText(linhaBoleto);
    f->saidaEntradaBoletoPagina();
    EXPECT_DOUBLE_EQ(campo("VALOR_DOCUMENTO").asFloat(), 135.0);
    m().cancel();

    // bank 033 keeps the slip's bar code, rebuilt from the line
    dialogos.clear();
    edita(11);
    escolhe("rgTipoLayoutSantander", 1);
    auto* santander = f->findChild<QLineEdit*>(QStringLiteral("edtCodBarSantander"));
    ASSERT_NE(santander, nullptr);
    santander->setText(linhaBoleto);
    f->saidaEntradaBoletoPagina();
    // Bank 33 stores the slip as a 44-digit code even when the line was typed, so the line is
    // converted back before it goes into the row.
    EXPECT_EQ(campo("CODIGO_BARRA_BOLETO").asString(), codigo);
    EXPECT_TRUE(dialogos.shown().empty());
    m().cancel();

    // bank 041 asks for the supplier's bank first (the row's falls back to the supplier's)
    edita(12);
    campo("CODIGO_BANCO_FORNECEDOR").clear();
    auto* banrisul = f->findChild<QLineEdit*>(QStringLiteral("edtBanrisulCodBarraTT"));
    ASSERT_NE(banrisul, nullptr);
    banrisul->setText(codigo);
    // The code itself is good; the exit stops at the missing supplier's bank, with a warning,
    // before it gets to the cutting.
    EXPECT_THROW(f->saidaEntradaBoletoPagina(), Abort);
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Warning);
    EXPECT_EQ(dialogos.shown()[0].caption, QStringLiteral(".:: Advertência ::."));
    EXPECT_EQ(dialogos.shown()[0].text, QStringLiteral("Informe o banco do fornecedor/pagamento para continuar!"));
    m().cancel();
}

TEST_P(ModalidadeFormDb, TheClearButtonsEmptyTheirEditsAndColumns)
{
    linha(10, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO, CODIGO_BARRA_BOLETO, LINHA_DIGITAVEL_BOLETO",
          "756, '11', '83680000001234501382026031512345678901234567', '836800000017234501382027603151234565789012345672'");
    abre();
    edita(10);
    // Clicks the real button, so the test also covers its connection to the handler.
    const auto clica = [this](const char* nome) {
        auto* b = f->findChild<QToolButton*>(QLatin1String(nome));
        ASSERT_NE(b, nullptr) << nome;
        b->click();
    };
    const auto texto = [this](const char* nome) { return f->findChild<QLineEdit*>(QLatin1String(nome))->text(); };
    // the typable line's button: the four blocks on screen and LINHA_DIGITAVEL_BOLETO, the bar code kept
    clica("SpeedButton32");
    EXPECT_TRUE(campo("LINHA_DIGITAVEL_BOLETO").isNull());
    EXPECT_TRUE(texto("EdtLinDig1SicoobCtaTriComCodigoBarra").isEmpty());
    // Each button clears its own half: the bar code keeps its 44 digits while the typable line is
    // emptied.
    EXPECT_EQ(campo("CODIGO_BARRA_BOLETO").asString().size(), 44);
    // the bar code's button
    clica("SpeedButton30");
    EXPECT_TRUE(campo("CODIGO_BARRA_BOLETO").isNull());
    EXPECT_TRUE(texto("EdtCodBarraSicoobCtaTriComCodigoBarra").isEmpty());
    // a collection page's entry: emptied, no column
    f->findChild<QLineEdit*>(QStringLiteral("edtCodBarBB"))->setText(QStringLiteral("123"));
    // This edit is not bound to a column, so its button has just the text on screen to clear.
    clica("btnApagaCodBarBB");
    EXPECT_TRUE(texto("edtCodBarBB").isEmpty());
    // Cancelling brings back the stored columns and takes the row out of edit, which sets up the
    // last check.
    m().cancel();
    // outside edit the row is not touched
    clica("SpeedButton32");
    // Still the 48 digits of the stored line: outside edit the button leaves the column alone.
    EXPECT_EQ(campo("LINHA_DIGITAVEL_BOLETO").asString().size(), 48);
}

TEST_P(ModalidadeFormDb, TheSmallExitsOfThePages)
{
    linha(10, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO", "399, '01'");
    abre();
    edita(10);
    auto* conta = f->findChild<framework::TDBRadioGroup*>(QStringLiteral("rgTipoContaHSBC"));
    ASSERT_NE(conta, nullptr);
    campo("FINALIDADE_DOC").clear();
    // The exits on this page fill in a default just where the column is empty: a null purpose
    // becomes "20", while the "10" set next is kept.
    conta->OnExit(conta);
    EXPECT_EQ(campo("FINALIDADE_DOC").asString(), QStringLiteral("20"));
    campo("FINALIDADE_DOC").setAsString(QStringLiteral("10"));
    conta->OnExit(conta);
    EXPECT_EQ(campo("FINALIDADE_DOC").asString(), QStringLiteral("10"));
    auto* hora = f->findChild<framework::TDBEdit*>(QStringLiteral("dbeHoraConsultaSaldoDOC"));
    ASSERT_NE(hora, nullptr);
    campo("CAMPO_LIVRE").setAsString(QStringLiteral("D"));
    // The same rule for the other column: "D" is kept, and the empty one becomes "C".
    hora->OnExit(hora);
    EXPECT_EQ(campo("CAMPO_LIVRE").asString(), QStringLiteral("D"));
    campo("CAMPO_LIVRE").clear();
    hora->OnExit(hora);
    EXPECT_EQ(campo("CAMPO_LIVRE").asString(), QStringLiteral("C"));
    m().cancel();
}

KAVRO_DB_TEST_SUITE(ModalidadeFormDb);

} // namespace
} // namespace kavro::test
