// A clerk imports the demo's supplier NF-e on a fresh demo database, on both backends: the
// workspace's "Importação XML" tab lists it, the clerk ticks it and presses "Gerar Nota Entrada",
// declines the supplier's advances, the import form comes up with the document, the clerk types the
// entry date, types the category and presses "Importar" once; the invoice, its items, taxes and
// title are the document's, and the saved invoice opens in the editor closed.
#include "EscriturarioDemoDb.h"
#include "FakeReclassificacao.h"
#include "NFeDemoOutroNumero.h"
#include "NotaEntradaTestSupport.h"
#include "PasseioReadme.h"
#include "SimuladorEscolhido.h"
#include "core/U_Utilitarios_Digitos.h"

#include "framework/widgets/FormFactory.h"
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound/editoritem/FabricaItemNota.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "payables/ITitulosPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"
#include "platform/db/DatasetModel.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kavro;

namespace {

class ImportacaoDoEscriturario : public kavro::test::EscriturarioDemoDb {
protected:
    std::unique_ptr<framework::ScopedFormFactory<xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo>> importacaoReal;
    std::unique_ptr<framework::ScopedFormFactory<inbound::INota_Entrada_Detalhe_Item_Novo>> itemReal;
    std::unique_ptr<framework::ScopedFormFactory<payables::ITitulo_Pagar>> tituloReal;
    QVariant componentesAntes;

    // The demo database as `--init` leaves it, the demo user on the plant, the fiscal components the
    // demo installation chooses (the tax-authority simulator).
    void SetUp() override
    {
        EscriturarioDemoDb::SetUp();
        if (IsSkipped())
            return;
        componentesAntes = setting(QStringLiteral("edoc/componentes_fiscais"));
        kavro::test::escolheSimulador();
        importacaoReal = std::make_unique<framework::ScopedFormFactory<xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo>>(
            xmlimport::criaImportacaoV3);
        itemReal = std::make_unique<framework::ScopedFormFactory<inbound::INota_Entrada_Detalhe_Item_Novo>>(inbound::criaItemNota);
        tituloReal = std::make_unique<framework::ScopedFormFactory<payables::ITitulo_Pagar>>(payables::criaTituloPagar);
    }
    void TearDown() override
    {
        tituloReal.reset();
        itemReal.reset();
        importacaoReal.reset();
        setProcessSetting(QStringLiteral("edoc/componentes_fiscais"), componentesAntes);
        edoc::instalaComponentesFiscais();
        NotaEntradaDbTest::TearDown();
    }
    QString tabela(const QString& sql, const QString& chave)
    {
        db::Query q(db());
        q.sql() << sql;
        q.paramByName("chave").setAsString(chave);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList c;
            for (int i = 0; i < q.fieldCount(); ++i)
                c << q.field(i).asString();
            out << c.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(';'));
    }
    // Types into a line edit as a clerk does: focus, the text replaced, then Tab.
    static void digita(QLineEdit& edit, const QString& texto)
    {
        edit.window()->activateWindow();
        QApplication::setActiveWindow(edit.window());
        edit.setFocus(Qt::TabFocusReason);
        edit.selectAll();
        QTest::keyClicks(&edit, texto);
        QTest::keyClick(&edit, Qt::Key_Tab);
    }
};

// The figures by hand, from the document the demo ships (db/demo, Boa Vista's NF-e 7401): 500 kg of
// feed at 2,00 = 1.000,00 with ICMS 12 % = 120,00 and IPI 5 % = 50,00; 200 kg of mineral salt at 1,50
// = 300,00 with ICMS 12 % = 36,00 and IPI 10 % = 30,00. Products 1.300,00, IPI 80,00, total 1.380,00,
// one duplicata of 1.380,00 due on the day of issue. The demo's automatic entry taxes are on, so the
// items take category 2's rules: ICMS from MS to SP by the classification (rules 3620 of the feed's 941
// and 3621 of the salt's 942: CFOP 2101, situation 000, 12 %), which come before the pair of states'
// rules (the DIFAL rule of CFOP 2556, rule 3611); IPI by the classification and Boa Vista's entity
// (rules 3616 and 3617: situation 00 at 5 % and 10 %). The items are the document's: goods 1.000,00
// and 300,00 with IPI 50,00 and 30,00, totals 1.050,00 and 330,00, together 1.380,00. The import
// takes its credits from category 2 (ICMS credited, IPI not) and from PIS/COFINS situation 50, which
// does not enter the average cost: unit costs (1.000,00 + 50,00 − 120,00) / 500 = 1,86 and
// (300,00 + 30,00 − 36,00) / 200 = 1,47, the feed's shown in the item editor's "Custo Médio Unitário".
TEST_P(ImportacaoDoEscriturario, TheDemoSupplierNfeIsImportedFromTheListWholeAndClosed)
{
    test::FakeReclassificacao webhook;
    const QDate hoje = QDate::currentDate();
    inbound::TF_Nota_Entrada_Novo& f = formMostrado();
    // the "Importação XML" tab, as the clerk clicks it, and "Localiza"
    f.pgPrincipal->setCurrentWidget(f.tsImportacaoXML);
    f.btnLocaliza->click();
    db::Query& lista = f.Q_ImportaXML;
    ASSERT_TRUE(lista.active());
    int linha = -1;
    for (int r = 0; r < lista.recordCount(); ++r)
        if (db::convert::toString(lista.valueAt(r, lista.fieldByName(QStringLiteral("nnf")).index())) == QLatin1String("7401"))
            linha = r;
    ASSERT_GE(linha, 0) << "the demo document is listed on the day the demo was made";
    lista.moveTo(linha);
    const QString chave = lista.fieldByName(QStringLiteral("chave")).asString();
    // the key agrees with the document: MS, this month, Boa Vista's CNPJ, model 55, series 1, number 7401
    ASSERT_EQ(chave.size(), 44);
    EXPECT_EQ(chave.left(2), QStringLiteral("50"));
    EXPECT_EQ(chave.mid(2, 4), hoje.toString(QStringLiteral("yyMM")));
    EXPECT_EQ(chave.mid(6, 14), QStringLiteral("22333444000181"));
    EXPECT_EQ(chave.mid(20, 2), QStringLiteral("55"));
    EXPECT_EQ(chave.mid(22, 3), QStringLiteral("001"));
    EXPECT_EQ(chave.mid(25, 9), QStringLiteral("000007401"));
    EXPECT_EQ(chave.right(1).toInt(), core::calculaDigitoModulo(chave.left(43), 11));
    EXPECT_EQ(lista.fieldByName(QStringLiteral("xml")).asString(), QStringLiteral("Sim"));
    // the grid shows the value in the money format of the invoice list
    QAbstractItemModel* grade = f.grd_ImportacaoXml->model();
    QString valorNaGrade;
    for (int c = 0; grade && c < grade->columnCount(); ++c)
        if (grade->headerData(c, Qt::Horizontal).toString() == QLatin1String("Valor Total"))
            valorNaGrade = grade->index(linha, c).data().toString();
    EXPECT_EQ(valorNaGrade, QStringLiteral("1.380,00"));
    // the row's box ticked in the grid, as a click does
    QAbstractItemModel* modelo = f.grd_ImportacaoXml->model();
    ASSERT_NE(modelo, nullptr);
    ASSERT_TRUE(modelo->setData(modelo->index(linha, 0), Qt::Checked, Qt::CheckStateRole));

    // the import form as it comes up: the document's number, supplier and value; then the clerk's
    // entry date and category, and "Importar"
    bool mostrou = false;
    QString documento, remetente, valor;
    int itensMapeados = -1;
    dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [&](QDialog& d) {
        mostrou = true;
        auto& form = dynamic_cast<xmlimport::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo&>(d);
        // the form as loaded fits the screen whole: no part of it scrolled out of sight
        EXPECT_TRUE(d.screen()->availableGeometry().contains(d.frameGeometry()));
        QCoreApplication::processEvents();
        if (auto* rolagem = d.findChild<QScrollArea*>(QStringLiteral("ClientScroll"))) {
            const QSize precisa = rolagem->widget()->minimumSizeHint(), tem = rolagem->viewport()->size();
            EXPECT_GE(tem.width(), precisa.width()) << "the form scrolls sideways";
            EXPECT_GE(tem.height(), precisa.height()) << "the form scrolls down";
        }
        // the titles' grid shows its column titles whole
        if (auto* titulos = d.findChild<QTableView*>(QStringLiteral("dbgTitulos"))) {
            QHeaderView* cabecalho = titulos->horizontalHeader();
            for (int c = 0; c < titulos->model()->columnCount(); ++c) {
                const QString titulo = titulos->model()->headerData(c, Qt::Horizontal).toString();
                if (!titulos->isColumnHidden(c)) {
                    EXPECT_GE(cabecalho->sectionSize(c), cabecalho->fontMetrics().horizontalAdvance(titulo)) << qPrintable(titulo);
                }
            }
        }
        documento = form.findChild<QLabel*>(QStringLiteral("L_Documento"))->text();
        remetente = form.findChild<QLabel*>(QStringLiteral("L_Remetente"))->text();
        valor = form.findChild<QLabel*>(QStringLiteral("L_Valor"))->text();
        // the entry date typed in its empty edit, digits only
        auto* data = form.findChild<QDateEdit*>(QStringLiteral("edt_Data"));
        data->setFocus();
        QTest::keyClicks(data, hoje.toString(QStringLiteral("ddMMyyyy")));
        EXPECT_EQ(data->date(), hoje);
        digita(*form.findChild<QLineEdit*>(QStringLiteral("edt_CategoriaEntrada")), QStringLiteral("2"));
        itensMapeados = form.motor().tabelas.RxMemoryData.recordCount();
        form.B_Grava->click();
        return d.result();
    });
    // the saved invoice comes up in the editor once the import is done
    QString situacaoNoEditor, custoNoEditorItem;
    dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Novo"), [&](QDialog& d) {
        auto& e = dynamic_cast<inbound::TF_Nota_Entrada_Detalhe_Novo&>(d);
        situacaoNoEditor = e.MainTable->fieldByName(QStringLiteral("SITUACAO")).asString();
        // the feed's item opened in the item editor, as a double click on its row does
        EXPECT_TRUE(e.Q_Item_Entrada.locate(QStringLiteral("CODIGO_MATERIAL"), 14002));
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& item) {
            custoNoEditorItem = dynamic_cast<inbound::TF_Nota_Entrada_Detalhe_Item_Novo&>(item).DBEdit10->text();
            return 0;
        });
        e.b_modifica_item->click();
        return 0;
    });
    // the supplier's open advances are offered as the document loads: none taken
    dialogs->answer(ui::Button::No);
    f.b_importa_nota->click();
    ASSERT_TRUE(mostrou) << f.redtResultado->toPlainText().toStdString() << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(documento.toStdString(), "7401");
    EXPECT_TRUE(remetente.contains(QStringLiteral("AGROPECUÁRIA BOA VISTA LTDA"))) << remetente.toStdString();
    EXPECT_EQ(valor.toStdString(), "1.380,00") << "the document's value as a clerk reads it";
    EXPECT_EQ(itensMapeados, 2);

    const QString texto = dialogs->texts().join(QLatin1Char('|'));
    EXPECT_EQ(texto.toStdString(), "Foram localizados adiantamentos lançados para esse fornecedor. Deseja selecionar os títulos para adicionar"
                                   " na Nota Entrada?|Documento 7401 - Dados Importados com sucesso.")
        << f.redtResultado->toPlainText().toStdString();
    EXPECT_EQ(situacaoNoEditor.toStdString(), "F");
    EXPECT_EQ(tabela(QStringLiteral("SELECT NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR, SEQUENCIAL_CATEGORIA_ENTRADA, TOTAL_PRODUTOS,"
                                    "       VALOR_IPI, SUBSTITUICAO_ICMS, DESCONTOS, VALOR_TOTAL, IMPORTADA, SITUACAO"
                                    "  FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :chave"),
                     chave)
                  .toStdString(),
              "7401|1|NFe|101|2|1300|80|0|0|1380|1|F")
        << texto.toStdString() << f.redtResultado->toPlainText().toStdString();
    EXPECT_EQ(tabela(QStringLiteral("SELECT DATA_EMISSAO, DATA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :chave"), chave),
              hoje.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('|') + hoje.toString(QStringLiteral("dd/MM/yyyy")));
    // the items: the supplier's codes as the plant's materials, the rules' CFOP and rates on the document's values
    EXPECT_EQ(tabela(QStringLiteral("SELECT I.CODIGO_MATERIAL, I.CODIGO_NATUREZA_OPERACAO, I.QUANTIDADE_UND, I.VALOR_MERCADORIA,"
                                    "       I.BASE_CALCULO_ICMS, I.ICMS, I.VALOR_ICMS_NFE, I.BASE_CALCULO_IPI, I.IPI, I.VALOR_IPI_NFE, I.VALOR_TOTAL"
                                    "  FROM KAVRO_MAT.ITEM_ENTRADA I JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
                                    " WHERE N.CHAVE_ACESSO_NFE = :chave ORDER BY I.CODIGO_MATERIAL"),
                     chave)
                  .toStdString(),
              "14002|2101|500|1000|1000|12|120|1000|5|50|1050;14003|2101|200|300|300|12|36|300|10|30|330");
    // the item's IPI, the credits the import takes and the unit costs they give
    EXPECT_EQ(tabela(QStringLiteral("SELECT I.VALOR_IPI, I.VALOR_PIS_NFE, I.VALOR_COFINS_NFE, I.CREDITA_ICMS, I.CREDITA_IPI, I.CREDITA_PIS,"
                                    "       I.CREDITA_COFINS, I.VALOR_UNITARIO"
                                    "  FROM KAVRO_MAT.ITEM_ENTRADA I JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
                                    " WHERE N.CHAVE_ACESSO_NFE = :chave ORDER BY I.CODIGO_MATERIAL"),
                     chave)
                  .toStdString(),
              "50|16.5|76|1|0|0|0|1.86;30|4.95|22.8|1|0|0|0|1.47");
    EXPECT_EQ(custoNoEditorItem.toStdString(), "1,8600000");
    // the rules that gave them, as the README names them
    EXPECT_EQ(tabela(QStringLiteral("SELECT I.ID_PARAMETRO_IMP_ENT_ICMS, I.ID_PARAMETRO_IMP_ENT_IPI"
                                    "  FROM KAVRO_MAT.ITEM_ENTRADA I JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
                                    " WHERE N.CHAVE_ACESSO_NFE = :chave ORDER BY I.CODIGO_MATERIAL"),
                     chave)
                  .toStdString(),
              "3620|3616;3621|3617");
    // the tax lines of ICMS and IPI, one a tax, CFOP and rate
    EXPECT_EQ(tabela(QStringLiteral("SELECT T.CODIGO_TIPO_IMPOSTO, T.CODIGO_NATUREZA_OPERACAO, T.BASE_CALCULO, T.ALIQUOTA, T.IMPOSTO_CREDITADO"
                                    "  FROM KAVRO_MAT.TRIBUTACAO_ENTRADA T JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA"
                                    " WHERE N.CHAVE_ACESSO_NFE = :chave AND T.CODIGO_TIPO_IMPOSTO IN (1, 2)"
                                    " ORDER BY T.CODIGO_TIPO_IMPOSTO, T.ALIQUOTA"),
                     chave)
                  .toStdString(),
              "1|2101|1300|12|156;2|2101|1000|5|50;2|2101|300|10|30")
        << texto.toStdString();
    // the duplicata as the invoice's one payable title
    EXPECT_EQ(tabela(QStringLiteral("SELECT T.VALOR, T.DATA_VENCIMENTO, T.CODIGO_FORNECEDOR FROM KAVRO_FIN.TITULO_PAGAR T"
                                    "  JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA"
                                    " WHERE N.CHAVE_ACESSO_NFE = :chave"),
                     chave)
                  .toStdString(),
              "1380|" + hoje.toString(QStringLiteral("dd/MM/yyyy")).toStdString() + "|101");
    // the document leaves the list of those still to import
    f.btnLocaliza->click();
    EXPECT_FALSE(f.Q_ImportaXML.locate(QStringLiteral("chave"), chave));
    // the plant's confirmation of the operation was the demo's: no second one
    EXPECT_EQ(tabela(QStringLiteral("SELECT EVENTO, USUARIO FROM KAVRO_NFE.HISTORICO_MANIFESTO WHERE CHAVE_ACESSO = :chave"), chave).toStdString(),
              "1|DEMO");

    // the README's walk states these figures, the steps and the rules above
    test::readmeDiz(test::passeioReadme(QStringLiteral("A supplier XML to import")),
                    {"NF-e 7401 of supplier 101", "500 kg × 2,00", "200 kg × 1,50", "ICMS 12 %", "IPI 5 % / 10 %", "total 1.380,00",
                     "\"Importação XML\"", "\"Localiza\"", "\"Gerar Nota Entrada\"", "\"Não\"", "category 2", "\"Importar\"",
                     "materials 14002 and 14003", "rules 3620", "3621", "CFOP 2101 at 12 %", "CFOP 2556", "rule 3611", "IPI rules 3616 and 3617",
                     "situation 00 at 5 % and 10 %", "1.000,00 and 300,00", "ICMS 120,00 and 36,00", "IPI 50,00 and 30,00",
                     "totals 1.050,00 and 330,00", "unit costs 1,86 and 1,47", "category 2 credits the ICMS, not the IPI",
                     "situation 50 does not",
                     "closed (F)", "title of 1.380,00", "ICMS line of 1.300,00 at 12 %", "IPI lines of 1.000,00 at 5 % and 300,00 at 10 %",
                     "--componentes-fiscais simulador"});
}

// The same import after a search on the invoices tab: Documento = 46101 and Enter narrows the list to
// the demo's written-off invoice; on "Importação XML" the clerk empties "Conteúdo", presses "Localiza" and imports
// 7401 as the README's walk does. The import finds the invoice it wrote by its key, whatever the list
// showed: it closes (F) with its ICMS line of 1.300,00 at 12 % (156,00) and its IPI lines of 1.000,00
// at 5 % (50,00) and 300,00 at 10 % (30,00), and the editor opens on it.
TEST_P(ImportacaoDoEscriturario, AfterASearchOnTheInvoicesTheDemoNfeIsStillImportedAndClosed)
{
    test::FakeReclassificacao webhook;
    const QDate hoje = QDate::currentDate();
    inbound::TF_Nota_Entrada_Novo& f = formMostrado();
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    ASSERT_EQ(f.ComboCampo->currentText(), QStringLiteral("Documento"));
    f.Word_Search->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(f.Word_Search, QStringLiteral("46101"));
    QTest::keyClick(f.Word_Search, Qt::Key_Return);
    // the list narrowed by the search: 46101 at most (closed, it shows only with "Fechadas" ticked)
    for (f.Q_Nota_Entrada.first(); !f.Q_Nota_Entrada.eof(); f.Q_Nota_Entrada.next())
        EXPECT_EQ(f.Q_Nota_Entrada.fieldByName(QStringLiteral("NOTA_ENTRADA")).asString(), QStringLiteral("46101"));
    EXPECT_TRUE(f.lbPesquisaAtivaNotas->isVisibleTo(&f)) << "the tab says the search narrowed it";

    f.pgPrincipal->setCurrentWidget(f.tsImportacaoXML);
    f.Word_Search->clear();
    f.btnLocaliza->click();
    db::Query& lista = f.Q_ImportaXML;
    ASSERT_TRUE(lista.locate(QStringLiteral("nnf"), QStringLiteral("7401")));
    const QString chave = lista.fieldByName(QStringLiteral("chave")).asString();
    QAbstractItemModel* modelo = f.grd_ImportacaoXml->model();
    ASSERT_NE(modelo, nullptr);
    ASSERT_TRUE(modelo->setData(modelo->index(lista.recNo() - 1, 0), Qt::Checked, Qt::CheckStateRole));

    dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [&](QDialog& d) {
        auto& form = dynamic_cast<xmlimport::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo&>(d);
        auto* data = form.findChild<QDateEdit*>(QStringLiteral("edt_Data"));
        data->setFocus();
        QTest::keyClicks(data, hoje.toString(QStringLiteral("ddMMyyyy")));
        digita(*form.findChild<QLineEdit*>(QStringLiteral("edt_CategoriaEntrada")), QStringLiteral("2"));
        form.B_Grava->click();
        return d.result();
    });
    QString notaNoEditor, situacaoNoEditor;
    dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Novo"), [&](QDialog& d) {
        auto& e = dynamic_cast<inbound::TF_Nota_Entrada_Detalhe_Novo&>(d);
        notaNoEditor = e.MainTable->fieldByName(QStringLiteral("NOTA_ENTRADA")).asString();
        situacaoNoEditor = e.MainTable->fieldByName(QStringLiteral("SITUACAO")).asString();
        return 0;
    });
    dialogs->answer(ui::Button::No);
    f.b_importa_nota->click();

    const QString texto = dialogs->texts().join(QLatin1Char('|'));
    EXPECT_TRUE(texto.endsWith(QStringLiteral("|Documento 7401 - Dados Importados com sucesso."))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("inconsistências"))) << texto.toStdString();
    EXPECT_EQ(notaNoEditor.toStdString(), "7401");
    EXPECT_EQ(situacaoNoEditor.toStdString(), "F");
    // the invoices tab lists the imported invoice, no longer the search's
    EXPECT_FALSE(f.lbPesquisaAtivaNotas->isVisibleTo(&f));
    EXPECT_EQ(tabela(QStringLiteral("SELECT NOTA_ENTRADA, SITUACAO FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :chave"), chave).toStdString(),
              "7401|F");
    EXPECT_EQ(tabela(QStringLiteral("SELECT T.CODIGO_TIPO_IMPOSTO, T.BASE_CALCULO, T.ALIQUOTA, T.IMPOSTO_CREDITADO"
                                    "  FROM KAVRO_MAT.TRIBUTACAO_ENTRADA T JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA"
                                    " WHERE N.CHAVE_ACESSO_NFE = :chave AND T.CODIGO_TIPO_IMPOSTO IN (1, 2)"
                                    " ORDER BY T.CODIGO_TIPO_IMPOSTO, T.ALIQUOTA"),
                     chave)
                  .toStdString(),
              "1|1300|12|156;2|1000|5|50;2|300|10|30");
}

// Two documents imported from the list one after the other in one workspace are both closed: the
// second's close is a close although the editor last showed the first invoice, closed ("Reabrir").
// The second document is the demo's as number 7402 of the same supplier, items and values.
TEST_P(ImportacaoDoEscriturario, TheSecondDocumentImportedInTheSameWorkspaceIsClosedToo)
{
    test::FakeReclassificacao webhook;
    const test::NFeDemo demo = test::nfeDemo7401(db());
    ASSERT_FALSE(demo.xml.isEmpty());
    const test::NFeDemo segunda = test::nfeDemoComoNumero(demo, 7402, 2, false);
    test::listaComoDemo(db(), demo, segunda, 97402, 1);
    inbound::TF_Nota_Entrada_Novo& f = formMostrado();
    f.pgPrincipal->setCurrentWidget(f.tsImportacaoXML);
    for (const QString& chave : {demo.chave, segunda.chave}) {
        SCOPED_TRACE(chave.toStdString());
        dialogs->clear();
        f.btnLocaliza->click();
        ASSERT_TRUE(f.Q_ImportaXML.locate(QStringLiteral("chave"), chave));
        QAbstractItemModel* modelo = f.grd_ImportacaoXml->model();
        ASSERT_TRUE(modelo->setData(modelo->index(f.Q_ImportaXML.recNo() - 1, 0), Qt::Checked, Qt::CheckStateRole));
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [&](QDialog& d) {
            auto* data = d.findChild<QDateEdit*>(QStringLiteral("edt_Data"));
            data->setFocus();
            QTest::keyClicks(data, QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
            digita(*d.findChild<QLineEdit*>(QStringLiteral("edt_CategoriaEntrada")), QStringLiteral("2"));
            dynamic_cast<xmlimport::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo&>(d).B_Grava->click();
            return d.result();
        });
        QString situacaoNoEditor;
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Novo"), [&](QDialog& d) {
            situacaoNoEditor = dynamic_cast<inbound::TF_Nota_Entrada_Detalhe_Novo&>(d).MainTable->fieldByName(QStringLiteral("SITUACAO")).asString();
            return 0;
        });
        dialogs->answer(ui::Button::No);
        f.b_importa_nota->click();
        const QString numero = QString::number(chave.mid(25, 9).toInt());
        EXPECT_TRUE(dialogs->texts().contains(QStringLiteral("Documento ") + numero + QStringLiteral(" - Dados Importados com sucesso.")))
            << dialogs->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(tabela(QStringLiteral("SELECT NOTA_ENTRADA, TOTAL_PRODUTOS, VALOR_TOTAL, SITUACAO FROM KAVRO_MAT.NOTA_ENTRADA"
                                        " WHERE CHAVE_ACESSO_NFE = :chave"),
                         chave)
                      .toStdString(),
                  (numero + QStringLiteral("|1300|1380|F")).toStdString());
        EXPECT_EQ(situacaoNoEditor.toStdString(), "F");
    }
}

// Every NF-e XML the demo stores agrees with its key (state, month of issue, issuer, model, series,
// number, check digit) and passes the import's own checks honestly: addressed to its company, in the
// company's NF-e environment, an outbound document of the supplier, a few items. Every listed
// document's key agrees with its row.
TEST_P(ImportacaoDoEscriturario, TheDemoXmlDocumentsAgreeWithTheirKeysAndCompanies)
{
    db::Query q(db());
    q.sql() << "SELECT X.CHAVE, X.ARQUIVO_XML, E.CGC, P.IDENTIFICACAO_AMBIENTE_NFE FROM KAVRO_FIS.MDE_XMLNFE X"
            << "  JOIN KAVRO_FIS.MDE_CONSULTARETORNO M ON M.ID_MDECONSULTARETORNO = X.ID_MDECONSULTARETORNO"
            << "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = M.CODIGO_EMPRESA"
            << "  LEFT JOIN KAVRO_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = M.CODIGO_EMPRESA"
            << " WHERE X.TIPO_CONSULTA = 'NFE'";
    q.open();
    int documentos = 0;
    for (; !q.eof(); q.next()) {
        ++documentos;
        const QString chave = q.fieldByName(QStringLiteral("CHAVE")).asString();
        const QString xml = q.fieldByName(QStringLiteral("ARQUIVO_XML")).asString();
        SCOPED_TRACE(chave.toStdString());
        auto tag = [&](const QString& nome, int de = 0) {
            const qsizetype i = xml.indexOf(QLatin1Char('<') + nome + QLatin1Char('>'), de);
            if (i < 0)
                return QString();
            const qsizetype inicio = i + nome.size() + 2;
            return xml.mid(inicio, xml.indexOf(QLatin1Char('<'), inicio) - inicio);
        };
        const QString dhEmi = tag(QStringLiteral("dhEmi"));
        ASSERT_EQ(chave.size(), 44);
        EXPECT_TRUE(xml.contains(QStringLiteral("Id=\"NFe") + chave + QLatin1Char('"')));
        EXPECT_EQ(chave.left(2), tag(QStringLiteral("cUF")));
        EXPECT_EQ(chave.mid(2, 4), dhEmi.mid(2, 2) + dhEmi.mid(5, 2)) << dhEmi.toStdString();
        EXPECT_EQ(chave.mid(6, 14), tag(QStringLiteral("CNPJ"), xml.indexOf(QStringLiteral("<emit>"))));
        EXPECT_EQ(chave.mid(20, 2), tag(QStringLiteral("mod")));
        EXPECT_EQ(chave.mid(22, 3).toInt(), tag(QStringLiteral("serie")).toInt());
        EXPECT_EQ(chave.mid(25, 9).toLongLong(), tag(QStringLiteral("nNF")).toLongLong());
        EXPECT_EQ(chave.mid(35, 8), tag(QStringLiteral("cNF")));
        EXPECT_EQ(chave.right(1), tag(QStringLiteral("cDV")));
        EXPECT_EQ(chave.right(1).toInt(), core::calculaDigitoModulo(chave.left(43), 11));
        EXPECT_EQ(tag(QStringLiteral("chNFe")), chave);
        EXPECT_EQ(tag(QStringLiteral("CNPJ"), xml.indexOf(QStringLiteral("<dest>"))), q.fieldByName(QStringLiteral("CGC")).asString());
        EXPECT_EQ(tag(QStringLiteral("tpAmb")), q.fieldByName(QStringLiteral("IDENTIFICACAO_AMBIENTE_NFE")).asString());
        EXPECT_EQ(tag(QStringLiteral("tpNF")), QStringLiteral("1"));
        EXPECT_EQ(xml.count(QStringLiteral("<det nItem=")), 2);
        EXPECT_LT(xml.toUtf8().size(), 16 * 1024);
    }
    EXPECT_GE(documentos, 1);

    // every listed document's key agrees with its row: issuer, model of its kind, series, number, the
    // month of its emission and its check digit
    db::Query listados(db());
    listados.sql() << "SELECT CHAVE, DHEMI, TIPO_CONSULTA, SERIE, NNF, CNPJ_EMITENTE FROM KAVRO_FIS.MDE_CONSULTARETORNO";
    listados.open();
    QStringList falhas;
    int chaves = 0;
    for (; !listados.eof(); listados.next()) {
        const QString chave = listados.fieldByName(QStringLiteral("CHAVE")).asString();
        const QString modelo = listados.fieldByName(QStringLiteral("TIPO_CONSULTA")).asString() == QLatin1String("CTE") ? QStringLiteral("57")
                                                                                                                      : QStringLiteral("55");
        ++chaves;
        if (chave.size() != 44 || chave.mid(2, 4) != listados.fieldByName(QStringLiteral("DHEMI")).asDateTime().toString(QStringLiteral("yyMM"))
            || chave.mid(6, 14) != listados.fieldByName(QStringLiteral("CNPJ_EMITENTE")).asString() || chave.mid(20, 2) != modelo
            || chave.mid(22, 3).toInt() != listados.fieldByName(QStringLiteral("SERIE")).asString().toInt()
            || chave.mid(25, 9).toLongLong() != qint64(listados.fieldByName(QStringLiteral("NNF")).asFloat())
            || chave.right(1).toInt() != core::calculaDigitoModulo(chave.left(43), 11))
            falhas << chave;
    }
    EXPECT_GE(chaves, 5);
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join(QLatin1Char('\n')).toStdString();
}

KAVRO_DB_TEST_SUITE(ImportacaoDoEscriturario);

} // namespace
