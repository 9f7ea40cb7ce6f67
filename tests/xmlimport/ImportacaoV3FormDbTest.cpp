// The third generation's form offscreen: the panels an NF-e and a CT-e show, the filling warning and
// the automatic entry-tax switch as the entry date changes, and a refused document that shows its
// message and no form.
#include "DocumentosTeste.h"
#include "ManifestacaoTeste.h"
#include "core/CoreDbTest.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"
#include "platform/xml/Xml.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <stdexcept>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;
using Form = TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo;

// A named control of the form; the test fails when there is none.
template <class T = QWidget>
T* controle(QObject& form, const char* nome)
{
    // The search goes through all descendants and needs both the object name and the type to
    // match, so a control of another class also counts as absent. It throws because gtest's fatal
    // assertions cannot be used in a function that returns a value; the exception ends the case
    // with the control's name instead of a null pointer access.
    T* c = form.findChild<T*>(QString::fromLatin1(nome));
    if (!c)
        throw std::runtime_error(std::string("no control ") + nome);
    return c;
}

// Seeds company 1, suppliers 10 and 20 and category 4, and builds third-generation forms already
// loaded with a document. The suppliers get no CGC of their own; their CNPJ is found only on the
// linked entities 5 and 6. Most cases then run ShowModal with a scripted answer that inspects the
// form while it is open, whereas the save case calls the steps one by one without showing it.
class ImportacaoV3FormDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // Returning from the base SetUp does not end this one, so a skipped case must leave here
        // before it touches the database.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (1, 'Matriz', '44555666000199', 'MT')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (5, 'Frigorífico Exemplo', 'J', '11222333000181')");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (10, 'Frigorífico Exemplo', 5)");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (6, 'Transportes Rodomar', 'J', '33444555000181')");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (20, 'Transportes Rodomar', 6)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (4, 'Compra de insumos')");
    }

    // Company and XML have to be in place before ExecutaWS, which reads the document, so an
    // unreadable one throws from here. The access key is not set: a case that depends on it
    // assigns nChaveAcesso afterwards. The form comes back loaded but not yet shown.
    std::unique_ptr<INota_Entrada_DE_PARA_Produtos_V3_Novo> formulario(const QString& xml, const QString& especie)
    {
        auto f = criaImportacaoV3(nullptr);
        f->CodigoEmpresa = 1;
        f->setXml(xml);
        f->ExecutaWS(especie);
        f->nEspecie = especie;
        return f;
    }
};

TEST_P(ImportacaoV3FormDb, AnNfeShowsTheDanfeButton)
{
    ui::ScopedScriptedDialogs dialogos;
    auto f = formulario(nfeTeste(), QStringLiteral("NFE"));
    // A cast to a reference throws std::bad_cast on the wrong class, so no null check is needed.
    auto& form = dynamic_cast<Form&>(f->form());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Importação de XML CTe 3.00 e NFe 4.00"));
    EXPECT_EQ(form.objectName(), QStringLiteral("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo"));
    EXPECT_EQ(form.B_Grava->text(), QStringLiteral("&Importar"));
    // Proves that the scripted answer ran. Without it, a form that never opened would skip all the
    // checks inside the lambda and the case would still pass.
    bool visto = false;
    // Runs while ShowModal has the form open, taking the user's place, and its return value
    // becomes the dialog's result. Rejected closes the form without importing anything.
    dialogos.answerDialog([&](QDialog&) {
        visto = true;
        EXPECT_FALSE(controle<QPushButton>(form, "btnPreview")->isHidden());
        EXPECT_EQ(controle<QPushButton>(form, "btnPreview")->text(), QStringLiteral("&DANFE"));
        EXPECT_TRUE(controle<QWidget>(form, "grpDocReferenciados")->isHidden());
        EXPECT_TRUE(controle<QWidget>(form, "pTituloPagar")->isHidden());
        EXPECT_EQ(controle<QLabel>(form, "L_Documento")->text(), QStringLiteral("123"));
        EXPECT_EQ(controle<QLabel>(form, "L_Remetente")->text(), QStringLiteral("Frigorífico Exemplo"));
        // Amounts are shown in the Brazilian format: a dot for thousands and a comma for decimals,
        // so one thousand reads 1.000,00.
        EXPECT_EQ(controle<QLabel>(form, "L_Valor")->text(), QStringLiteral("1.000,00"));
        EXPECT_EQ(controle<QDateEdit>(form, "edt_DataEmi")->date(), QDate(2024, 3, 5));
        // The issue date belongs to the document, so it is displayed but cannot be edited; the
        // entry date is the one the user gives.
        EXPECT_FALSE(controle<QDateEdit>(form, "edt_DataEmi")->isEnabled());
        // Neither entry date nor category has been given yet, so the filling warning is still up.
        EXPECT_FALSE(controle<QWidget>(form, "lbPreenchimento")->isHidden());
        return int(QDialog::Rejected);
    });
    f->ShowModal();
    EXPECT_TRUE(visto);
    // The case never assigns this code; the form filled it in by itself from the document.
    EXPECT_EQ(f->codigo_fornecedor, 10);
    EXPECT_EQ(U_Nota_Entrada_DE_PARA_Produtos_V3_Novo::vTipoDocumentoXML, QStringLiteral("NFe"));
    EXPECT_TRUE(dialogos.shown().empty());
}

TEST_P(ImportacaoV3FormDb, ACteShowsItsReferences)
{
    ui::ScopedScriptedDialogs dialogos;
    PartesCTe p;
    // Puts a single invoice key in the CT-e's document block, which is why the reference grid is
    // expected to hold exactly one row.
    p.infDoc = QStringLiteral("<infNFe><chave>35240399888777000166550020000088881000088882</chave></infNFe>");
    auto f = formulario(cteTeste(p), QStringLiteral("CTE"));
    auto& form = dynamic_cast<Form&>(f->form());
    dialogos.answerDialog([&](QDialog&) {
        EXPECT_TRUE(controle<QPushButton>(form, "btnPreview")->isHidden());
        EXPECT_FALSE(controle<QWidget>(form, "grpDocReferenciados")->isHidden());
        EXPECT_FALSE(controle<QWidget>(form, "pTituloPagar")->isHidden());
        EXPECT_EQ(controle<QTableView>(form, "dbgDocReferenciados")->model()->rowCount(), 1);
        EXPECT_TRUE(controle<QWidget>(form, "pnlDocRefNaoEncontrado")->isHidden());
        return int(QDialog::Rejected);
    });
    f->ShowModal();
    EXPECT_EQ(U_Nota_Entrada_DE_PARA_Produtos_V3_Novo::vTipoDocumentoXML, QStringLiteral("CTe"));
}

TEST_P(ImportacaoV3FormDb, TheWarningAndTheSwitchFollowTheEntryDate)
{
    // Inserted before the form is built. The case then tries the day before this start date and
    // the day itself: 9 March leaves the automatic tax off and 10 March turns it on, so the start
    // date is inclusive.
    exec("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, INICIO_IMPOSTO_ENTRADA_AUTO) VALUES (1, '2024-03-10')");
    ui::ScopedScriptedDialogs dialogos;
    auto f = formulario(nfeTeste(), QStringLiteral("NFE"));
    auto& form = dynamic_cast<Form&>(f->form());
    dialogos.answerDialog([&](QDialog&) {
        EXPECT_FALSE(controle<QWidget>(form, "lbPreenchimento")->isHidden());
        EXPECT_TRUE(controle<QWidget>(form, "btnVisualizaRegrasImpostos")->isHidden());
        // setText does not move the focus, so the exit handler that looks the category up is
        // called on the next line.
        controle<QLineEdit>(form, "edt_CategoriaEntrada")->setText(QStringLiteral("4"));
        form.edt_CategoriaEntradaExit(nullptr);
        EXPECT_EQ(controle<QLabel>(form, "lblCategoria")->text(), QStringLiteral("Compra de insumos"));
        // Before the start date: the switch stays off; the warning goes once both are given.
        controle<QDateEdit>(form, "edt_Data")->setDate(QDate(2024, 3, 9));
        EXPECT_TRUE(controle<QWidget>(form, "lbPreenchimento")->isHidden());
        EXPECT_TRUE(controle<QWidget>(form, "btnVisualizaRegrasImpostos")->isHidden());
        // The switch is read from the state as well as from the button, so a button shown or
        // hidden without the matching state would be noticed.
        EXPECT_FALSE(form.motor().estado.vImpostoEntradaAutomatico);
        // On the start date: on, the rules' button shown, no tax column focused.
        controle<QDateEdit>(form, "edt_Data")->setDate(QDate(2024, 3, 10));
        EXPECT_FALSE(controle<QWidget>(form, "btnVisualizaRegrasImpostos")->isHidden());
        EXPECT_TRUE(form.motor().estado.vImpostoEntradaAutomatico);
        EXPECT_FALSE(controle<QTableView>(form, "cxGrid1")->currentIndex().isValid());
        return int(QDialog::Rejected);
    });
    f->ShowModal();
    EXPECT_TRUE(dialogos.shown().empty()) << dialogos.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_P(ImportacaoV3FormDb, TheCategoryMapsTheItemsAndShowsItsPanel)
{
    // CONTRATO_DESPESA = 1 is what sets this category apart from category 4, whose insert leaves
    // the column out. It decides which panel appears: the contract's for 17, the purchase order's
    // for 4.
    exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, CONTRATO_DESPESA) VALUES (17, 'Despesas de contrato', 1)");
    ui::ScopedScriptedDialogs dialogos;
    auto f = formulario(nfeTeste(), QStringLiteral("NFE"));
    auto& form = dynamic_cast<Form&>(f->form());
    dialogos.answerDialog([&](QDialog&) {
        // The entry date goes in before the category, so both are known when the exit handler maps
        // the items.
        controle<QDateEdit>(form, "edt_Data")->setDate(QDate(2024, 3, 12));
        controle<QLineEdit>(form, "edt_CategoriaEntrada")->setText(QStringLiteral("4"));
        form.edt_CategoriaEntradaExit(nullptr);
        EXPECT_EQ(controle<QTableView>(form, "cxGrid1")->model()->rowCount(), 1);
        EXPECT_FALSE(controle<QWidget>(form, "grpOrdemCompra")->isHidden());
        EXPECT_TRUE(controle<QWidget>(form, "grpContratoDespesas")->isHidden());
        // Another category switches the panel and keeps the items.
        controle<QLineEdit>(form, "edt_CategoriaEntrada")->setText(QStringLiteral("17"));
        // Leaving the field a second time must change the panel without mapping the document
        // again: a repeated mapping that appended its rows would give two lines here instead of
        // one.
        form.edt_CategoriaEntradaExit(nullptr);
        EXPECT_EQ(controle<QLabel>(form, "lblCategoria")->text(), QStringLiteral("Despesas de contrato"));
        EXPECT_TRUE(controle<QWidget>(form, "grpOrdemCompra")->isHidden());
        EXPECT_FALSE(controle<QWidget>(form, "grpContratoDespesas")->isHidden());
        EXPECT_NE(controle<QLineEdit>(form, "edtContrato"), nullptr);
        EXPECT_EQ(controle<QTableView>(form, "cxGrid1")->model()->rowCount(), 1);
        return int(QDialog::Rejected);
    });
    f->ShowModal();
    EXPECT_TRUE(dialogos.shown().empty()) << dialogos.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_P(ImportacaoV3FormDb, AnUnknownCategoryIsRefused)
{
    ui::ScopedScriptedDialogs dialogos;
    auto f = formulario(nfeTeste(), QStringLiteral("NFE"));
    f->setCategoriaEntrada(QStringLiteral("99"));
    // A try block instead of EXPECT_THROW, because the text matters too. An unknown category
    // arrives as an Error with its own message, not as a silent Abort after a dialog.
    try {
        f->edt_CategoriaEntradaExit(nullptr);
        FAIL() << "an unknown category was taken";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Categoria de entrada não cadastrada"));
    }
}

TEST_P(ImportacaoV3FormDb, ADocumentOfAnotherKeyShowsItsMessageAndNoForm)
{
    ui::ScopedScriptedDialogs dialogos;
    auto f = formulario(nfeTeste(), QStringLiteral("NFE"));
    // The form holds an NF-e but is now asked for the CT-e's key. ExecutaWS has already run
    // without a key, so the mismatch can only come out in ShowModal.
    f->nChaveAcesso = kChaveCTeTeste;
    // Pending events are processed first, so a show that was merely queued would also be caught.
    // Returning d.result() hands back the form's own result, which makes the Rejected expected
    // below the form's decision and not the test's.
    dialogos.answerDialog([&](QDialog& d) {
        QCoreApplication::processEvents();
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    EXPECT_EQ(f->ShowModal(), int(QDialog::Rejected));
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_TRUE(dialogos.shown()[0].text.startsWith(QStringLiteral("O XML é de outro documento"))) << dialogos.shown()[0].text.toStdString();
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA"), 0);
}

TEST_P(ImportacaoV3FormDb, TheSaveWritesTheMappedInvoiceOnceAndFocusesARefusedDate)
{
    // Fixes today at 10 March 2024, 09:00, so that 11 March is a future entry date and 10 March an
    // allowed one on whatever day the tests run.
    setWorkstationClock([] { return QDateTime(QDate(2024, 3, 10), QTime(9, 0)); });
    exec("UPDATE KAVRO_MAT.FORNECEDOR SET CGC = '11222333000181' WHERE CODIGO_FORNECEDOR = 10");
    exec("INSERT INTO KAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('KG', 'Quilo')");
    exec("INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (1, 'Central', 1)");
    // Direct application is off and the material belongs to warehouse 1, for which a stock row
    // follows. The conversion factor of 1 for KG keeps the quantity as it is in the document.
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO, APLICACAO_DIRETA, CODIGO_ALMOXARIFADO)"
         " VALUES (100, 'Sal grosso', 'KG', 'D', 0, 1)");
    exec("INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO) VALUES (100, 1)");
    exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (100, 'KG', 1)");
    // Ties the supplier's product code A1 to material 100; this row is what lets the item be
    // mapped without anybody choosing a product.
    exec("INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR) VALUES (100, 10, 'A1')");
    // The operation code is translated per category: under category 4 the supplier's outgoing 5102
    // becomes the incoming 1102, registered just below.
    exec("INSERT INTO KAVRO_MAT.DEPARA_NATUREZA_OPERACAO (ID_DEPARA_NATUREZA_OPERACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_NATUREZA_OPERACAO_DE,"
         " CODIGO_NATUREZA_OPERACAO_PARA) VALUES (1, 4, '5102', '1102')");
    exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES (1102, 'Compra', 'FE', 'E')");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('000', 'Tributada', 1)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, OPERACAO) VALUES ('049', 'Outras', 3, 'E')");
    // Code 98 is registered, but no translation row leads to it, unlike the two tax codes below.
    // The case therefore has to put it into the item by hand before saving.
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, OPERACAO)"
         " VALUES ('98', 'Outras', 3, 'E')");
    exec("INSERT INTO KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA (ID_DEPARA_ST, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_ST_DE, CODIGO_ST_PARA) VALUES (1, 4, '000', '000')");
    exec("INSERT INTO KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI (ID_DEPARA_ST_IPI, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_SITUACAO_IPI_DE, CODIGO_SITUACAO_IPI_PARA)"
         " VALUES (1, 4, '049', '049')");
    ui::ScopedScriptedDialogs dialogos;
    ManifestacaoTeste manifestacao;
    auto f = formulario(nfeTeste(), QStringLiteral("NFE"));
    auto& form = dynamic_cast<Form&>(f->form());
    // Must be the key of the loaded XML; a different one would be refused as another document's.
    f->nChaveAcesso = kChaveNFeTeste;
    f->codigo_fornecedor = 10;
    // Called directly because this case never goes through ShowModal.
    f->CarregaDadosNotaFiscal();
    // Tomorrow's entry date: refused with the focus on the date, nothing written.
    f->setDataEntrada(QDate(2024, 3, 11));
    f->setCategoriaEntrada(QStringLiteral("4"));
    // The category's exit handler has not run, so no items have been mapped at this point, and it
    // is still the date that gets refused.
    EXPECT_THROW(f->B_GravaClick(nullptr), Abort);
    // The control to be focused is compared by name, so the check does not depend on an offscreen
    // window receiving real keyboard focus.
    EXPECT_EQ(form.focoGravacao(), QStringLiteral("edt_Data"));
    ASSERT_FALSE(dialogos.shown().empty());
    EXPECT_EQ(dialogos.shown().back().text, QStringLiteral("Operação não realizada! Data Entrada não pode ser superior a data atual."));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA").toInt(), 0);

    f->setDataEntrada(QDate(2024, 3, 10));
    // Drops the refusal just checked, so that a failure in the next step reports only its own
    // messages.
    dialogos.clear();
    // An Abort says nothing by itself, so it is caught here to put the dialog texts into the
    // failure message.
    try {
        f->edt_CategoriaEntradaExit(nullptr);
    } catch (const Abort&) {
        FAIL() << "exit: " << dialogos.texts().join(QStringLiteral(" | ")).toStdString();
    }
    db::MemDataset& itens = form.motor().tabelas.RxMemoryData;
    ASSERT_EQ(itens.recordCount(), 1);
    EXPECT_EQ(itens.fieldByName(QStringLiteral("ProdutoPara")).asString(), QStringLiteral("100"));
    // The PIS/COFINS code the document lacks, typed into the row.
    itens.edit();
    // The value is written between edit() and post(), so the row is complete and out of edit state
    // when the save reads it.
    itens.fieldByName(QStringLiteral("CofinsPara")).setAsString(QStringLiteral("98"));
    itens.post();
    dialogos.clear();
    try {
        f->B_GravaClick(nullptr);
    } catch (const Abort&) {
        FAIL() << "save: " << dialogos.texts().join(QStringLiteral(" | ")).toStdString();
    }
    // Compares the whole list, so an additional warning next to the success message would fail
    // too.
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Documento 123 - Dados Importados com sucesso.")});
    // One save has to lead to exactly one recorded manifestation call.
    EXPECT_EQ(manifestacao.chamadas.size(), 1);
    // The invoice exists: "Importar" is not offered again.
    EXPECT_FALSE(form.B_Grava->isEnabled());
    // Each row comes back as its columns joined by a bar: invoice 123, supplier 10 and category 4,
    // followed by the key.
    EXPECT_EQ(linhas("SELECT NOTA_ENTRADA, CODIGO_FORNECEDOR, SEQUENCIAL_CATEGORIA_ENTRADA, CHAVE_ACESSO_NFE FROM KAVRO_MAT.NOTA_ENTRADA"),
              QStringList{QStringLiteral("123|10|4|") + kChaveNFeTeste});
    EXPECT_EQ(linhas("SELECT CODIGO_MATERIAL, QUANTIDADE, VALOR_MERCADORIA FROM KAVRO_MAT.ITEM_ENTRADA"), QStringList{QStringLiteral("100|10|1000")});
    // Pressed again all the same: the key is refused inside the unit, nothing more is written.
    try {
        // Calling the handler gets past the disabled button, so the duplicate is stopped by the
        // key check and not by the screen. ADD_FAILURE is used because FAIL would return at once
        // and skip the row count and the clock reset below.
        f->B_GravaClick(nullptr);
        ADD_FAILURE() << "the second save went through";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro ao importar nota 123 - Uma nota de entrada com esta chave de acesso já existe")));
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA").toInt(), 1);
    // An empty function takes the fixed clock away, so later cases do not run on 10 March 2024.
    setWorkstationClock({});
}

TEST_P(ImportacaoV3FormDb, TheCreationResetsTheBatchFlag)
{
    // Set on purpose before the creation, which must clear it. A batch import therefore has to set
    // the flag after creating the form, not before.
    inbound::vImportacaoMultiCTe = true;
    auto f = criaImportacaoV3(nullptr);
    EXPECT_FALSE(inbound::vImportacaoMultiCTe);
    // A text that is no document is refused by its reader.
    f->setXml(QStringLiteral("<nfeProc><NFe>"));
    EXPECT_THROW(f->ExecutaWS(QStringLiteral("NFE")), xml::XmlError);
}

KAVRO_DB_TEST_SUITE(ImportacaoV3FormDb);

} // namespace
} // namespace kavro::test
