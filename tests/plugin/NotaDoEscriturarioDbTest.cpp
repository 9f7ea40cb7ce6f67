// A clerk's whole purchase invoice on a fresh demo database, on both backends, on the real forms of
// every room: the header typed after the workspace's "Novo", two items through the item editor (two
// CFOPs, ICMS and IPI typed on their tabs at two rates each), the tax lines regenerated, two payable
// titles through the title forms with the balance proposed each time, save, close, reopen, close, the
// plant's print, and the delete after reopening through the workspace's button with nothing of it
// left behind; an invoice with ICMS-ST and a discount; wrong figures kept in "D".
#include "FakeFormularios.h"
#include "FakeReclassificacao.h"
#include "EscriturarioDemoDb.h"
#include "NotaEntradaTestSupport.h"
#include "OutraEstacao.h"
#include "PasseioReadme.h"
#include "core/U_Utilitarios_Digitos.h"

#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Custo_Novo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
#include "inbound/financeiro/InclusaoTitulosPagar.h"
#include "inbound/nota/TravaChaveNota.h"
#include "inbound/editoritem/FabricaItemNota.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "payables/ITitulosPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Sequences.h"
#include "platform/db/Transaction.h"
#include "platform/dotmatrix/DotMatrixPrinter.h"
#include "platform/dotmatrix/TextPages.h"
#include "printing/ExportacoesImpressao.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <tuple>

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;
using kavro::test::Nota;

namespace {

// What the clerk types for each item: the demo material in the plant's storeroom.
struct ItemDigitado {
    int material;
    int cfop;
    double quantidade, unitario;
    double icms, ipi;   // rates typed on the ICMS and IPI tabs
    const char* cstIcms = "000";
    const char* cstIpi = "00";   // chosen in the IPI situation's search
    double desconto = 0;         // the item's discount, a value
    double baseSt = 0, aliquotaSt = 0, valorSt = 0;   // the supplier's ICMS-ST, typed on its tab
};
const ItemDigitado kItens[] = {
    {14002, 2101, 10, 10, 12, 5},    // goods 100: ICMS 12, IPI 5
    {14003, 2556, 20, 10, 7, 10},    // goods 200: ICMS 14, IPI 20
};
constexpr int kAlmoxarifado = 9854;   // the demo plant's storeroom of both materials

class NotaDoEscriturario : public kavro::test::EscriturarioDemoDb {
protected:
    kavro::test::FakesFormularios fakes;
    std::unique_ptr<framework::ScopedFormFactory<INota_Entrada_Detalhe_Item_Novo>> itemReal;
    std::unique_ptr<framework::ScopedFormFactory<payables::ITitulo_Pagar>> tituloReal;

    // The demo database as `--init` leaves it, the demo user signed in on the demo plant.
    void SetUp() override
    {
        EscriturarioDemoDb::SetUp();
        if (IsSkipped())
            return;
        // the plant types its taxes on the item's tabs: the demo's automatic entry taxes are off
        exec("UPDATE KAVRO.CONFIG_KAVRO SET INICIO_IMPOSTO_ENTRADA_AUTO = NULL");
        itemReal = std::make_unique<framework::ScopedFormFactory<INota_Entrada_Detalhe_Item_Novo>>(criaItemNota);
        tituloReal = std::make_unique<framework::ScopedFormFactory<payables::ITitulo_Pagar>>(payables::criaTituloPagar);
    }
    void TearDown() override
    {
        tituloReal.reset();
        itemReal.reset();
        NotaEntradaDbTest::TearDown();
    }
    QString tabela(const QString& sql, int nota) { return linhas(sql.arg(nota)).join(QLatin1Char(';')); }
    QString situacao(int nota)
    {
        return tabela(QStringLiteral("SELECT SITUACAO FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"), nota);
    }
    static TF_Nota_Entrada_Detalhe_Item_Novo& item(QDialog& d) { return dynamic_cast<TF_Nota_Entrada_Detalhe_Item_Novo&>(d); }

    // Types `texto` into the form's edit of the field as a clerk does: its tab brought forward, the
    // focus on it, its text replaced, then Tab (the edit's exit runs).
    static void digita(QWidget& form, const char* campo, const QString& texto, const db::Query* tabela = nullptr)
    {
        framework::TDBEdit* edit = nullptr;
        for (framework::TDBEdit* e : form.findChildren<framework::TDBEdit*>())
            if (e->dataField().compare(QLatin1String(campo), Qt::CaseInsensitive) == 0
                && (!tabela || (e->dataSource() && e->dataSource()->dataSet() == tabela)) && (!edit || (!edit->isEnabled() && e->isEnabled())))
                edit = e;
        ASSERT_NE(edit, nullptr) << campo;
        for (QWidget* w = edit; w && w != &form; w = w->parentWidget())
            if (auto* abas = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                if (abas->indexOf(w) >= 0)
                    abas->setCurrentWidget(w);
        ASSERT_TRUE(edit->isEnabled() && !edit->isReadOnly()) << campo << " is not open for typing";
        form.window()->activateWindow();
        QApplication::setActiveWindow(form.window());
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, texto);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    // A memo's text typed over: the focus on it, the text replaced, the focus taken away (its exit runs).
    static void digitaMemo(framework::TDBMemo& memo, const QString& texto)
    {
        memo.window()->activateWindow();
        QApplication::setActiveWindow(memo.window());
        memo.setFocus(Qt::TabFocusReason);
        memo.setPlainText(texto);
        memo.clearFocus();
    }

    static QString brasileiro(double v) { return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); }

    // "Adiciona registro " with the real item editor: material, storeroom and CFOP by their searches,
    // quantity and price typed, the ICMS situation and rate on the ICMS tab, the IPI situation by its
    // search and the rate on the IPI tab; `verifica` sees the editor's figures; then "Grava".
    void adicionaItem(TF_Nota_Entrada_Detalhe_Novo& e, const ItemDigitado& i,
                      const std::function<void(TF_Nota_Entrada_Detalhe_Item_Novo&)>& verifica = {})
    {
        bool mostrou = false;
        const size_t mensagensAntes = dialogs->shown().size();
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& d) {
            mostrou = true;
            // a new item opens without a message (its PIS/COFINS situation 70 is known)
            EXPECT_EQ(dialogs->shown().size(), mensagensAntes) << dialogs->texts().join(QLatin1Char('|')).toStdString();
            TF_Nota_Entrada_Detalhe_Item_Novo& f = item(d);
            f.pesquisaItem = [&i](const PedidoPesquisaItem& p) -> QVariant {
                if (p.sql.contains(QStringLiteral("V_ALMOXARIFADO")))
                    return kAlmoxarifado;
                if (p.sql.contains(QStringLiteral("SITUACAO_TRIBUTARIA_IPI")))
                    return QString::fromLatin1(i.cstIpi);
                if (p.sql.contains(QStringLiteral("NATUREZA_OPERACAO")))
                    return i.cfop;
                return i.material;
            };
            // the PIS/COFINS situation first: the material's exit checks it
            digita(f, "SITUACAO_TRIBUTARIA_PIS", QStringLiteral("98"));
            f.b_fornecedor->click();
            f.b_almoxarifado->click();
            f.b_cfop->click();
            digita(f, "QUANTIDADE_CONVERSAO", brasileiro(i.quantidade));
            digita(f, "VALOR_UNITARIO_ITEM", brasileiro(i.unitario));
            if (i.desconto > 0)
                digita(f, "VALOR_DESCONTO_ITEM", brasileiro(i.desconto));
            digita(f, "CODIGO_SITUACAO_TRIBUTARIA", QString::fromLatin1(i.cstIcms));
            digita(f, "ICMS", brasileiro(i.icms));
            if (i.valorSt > 0) {
                digita(f, "BASE_CALCULO_ICMS_ST", brasileiro(i.baseSt));
                digita(f, "ALIQUOTA_ICMS_ST", brasileiro(i.aliquotaSt));
                digita(f, "VALOR_ICMS_ST", brasileiro(i.valorSt));
            }
            f.findChild<QToolButton*>(QStringLiteral("SpeedButton11"))->click();
            if (i.ipi > 0)
                digita(f, "IPI", brasileiro(i.ipi));
            if (verifica)
                verifica(f);
            f.B_Grava->click();
            EXPECT_FALSE(f.isVisible()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
            return 1;
        });
        e.b_add_item->setEnabled(true);
        e.b_add_itemClick(e.b_add_item);
        EXPECT_TRUE(mostrou);
    }

    // The access key of the supplier's NF-e of that number, issued today.
    // `codigo` the document's own numeric code (cNF).
    static QString chaveDaNota(int numero, const QString& codigo = QStringLiteral("12345678"))
    {
        QString chave = QStringLiteral("50") + QDate::currentDate().toString(QStringLiteral("yyMM")) + QStringLiteral("22333444000181")
                        + QStringLiteral("55001") + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + QStringLiteral("1") + codigo;
        return chave + QString::number(core::calculaDigitoModulo(chave, 11));
    }

    // What another workstation's import of the supplier's NF-e writes inside its unit, the document's
    // key held: the invoice (category 2's model) and its title of 500,00.
    // Runs on the other workstation's thread: `modelo` is read beforehand on this one's connection.
    static void importaNaOutraEstacao(const db::Database& d, int numero, const QString& chave, double modelo)
    {
        inbound::travaChaveNota(d, 1, chave, {});
        const double nota = db::nextSequenceValue(d, QStringLiteral("KAVRO_MAT.SQ_NOTA_ENTRADA"));
        db::Query n(d);
        n.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NOTA_ENTRADA, SERIE,"
                << "  ESPECIE, ID_MODELO_DOCUMENTO_EFD, SEQUENCIAL_CATEGORIA_ENTRADA, CHAVE_ACESSO_NFE, SITUACAO, ORIGEM, IMPORTADA, DATA_ENTRADA)"
                << " VALUES (:NOTA, 1, 101, :NUMERO, '1', 'NFE', :MODELO, 2, :CHAVE, 'A', 'M', 1, TRUNC(SYSDATE))";
        n.paramByName("NOTA").setAsFloat(nota);
        n.paramByName("NUMERO").setAsFloat(numero);
        n.paramByName("MODELO").setAsFloat(modelo);
        n.paramByName("CHAVE").setAsString(chave);
        n.execSql();
        db::Query t(d);
        t.sql() << "INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR,"
                << "  SITUACAO, SEQUENCIAL_NOTA_ENTRADA) VALUES (:TITULO, 1, 101, :NUMERO, 500, 'A', :NOTA)";
        t.paramByName("TITULO").setAsFloat(db::nextSequenceValue(d, QStringLiteral("KAVRO_FIN.SQ_TITULO_PAGAR")));
        t.paramByName("NUMERO").setAsString(QStringLiteral("%1/1").arg(numero));
        t.paramByName("NOTA").setAsFloat(nota);
        t.execSql();
    }

    double modeloCategoria2() const
    {
        return linhas(QStringLiteral("SELECT ID_MODELO_DOCUMENTO_EFD FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2"))
            .value(0)
            .toDouble();
    }

    // The header of digitaCabecalho typed in a new invoice of the editor, without saving it.
    static void digitaCabecalhoSemGravar(TF_Nota_Entrada_Detalhe_Novo& e, int numero)
    {
        const QDate hoje = QDate::currentDate();
        digita(e, "CODIGO_EMPRESA", QStringLiteral("1"));
        digita(e, "SEQUENCIAL_CATEGORIA_ENTRADA", QStringLiteral("2"));
        digita(e, "CODIGO_FORNECEDOR", QStringLiteral("101"));
        digita(e, "ESPECIE", QStringLiteral("NFE"));
        digita(e, "SERIE", QStringLiteral("1"));
        digita(e, "NOTA_ENTRADA", QString::number(numero));
        digita(e, "DATA_EMISSAO", hoje.toString(QStringLiteral("ddMMyyyy")));
        digita(e, "DATA_ENTRADA", hoje.toString(QStringLiteral("ddMMyyyy")));
        digita(e, "CHAVE_ACESSO_NFE", chaveDaNota(numero));
    }

    // "Novo" on the workspace: the header typed in the editor (company, category, supplier, the NF-e's
    // number, series, dates and its access key of the supplier's CNPJ) and "Grava". Answers the key.
    int digitaCabecalho(int numero, const std::function<void(TF_Nota_Entrada_Detalhe_Novo&)>& depoisDeGravar = {})
    {
        inbound::TF_Nota_Entrada_Novo& f = formMostrado();
        abreTudo(f);
        const QString chave = chaveDaNota(numero);
        bool mostrou = false;
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Novo"), [&](QDialog& d) {
            mostrou = true;
            auto& e = dynamic_cast<TF_Nota_Entrada_Detalhe_Novo&>(d);
            db::Query& n = *e.MainTable;
            EXPECT_EQ(n.state(), db::DatasetState::Insert);
            const size_t antes = dialogs->shown().size();
            digitaCabecalhoSemGravar(e, numero);
            EXPECT_EQ(dialogs->shown().size(), antes) << dialogs->texts().join(QLatin1Char('|')).toStdString();
            e.B_GravaClick(e.B_Grava);
            EXPECT_EQ(n.state(), db::DatasetState::Browse) << dialogs->texts().join(QLatin1Char('|')).toStdString();
            if (depoisDeGravar)
                depoisDeGravar(e);
            return 1;
        });
        f.B_Novo->setEnabled(true);
        f.B_NovoClick(f.B_Novo);
        EXPECT_TRUE(mostrou);
        liberaForm();
        const QStringList chaves = linhas(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA"
                                                         " WHERE NOTA_ENTRADA = %1 AND CODIGO_FORNECEDOR = 101 AND CHAVE_ACESSO_NFE = '%2'")
                                              .arg(numero)
                                              .arg(chave));
        EXPECT_EQ(chaves.size(), 1) << "the header saved once";
        return chaves.value(0).toInt();
    }

    // "+" on the editor's titles tab, on the real payable-title forms: the detail shows the balance the
    // invoice still has, takes `valor` and is saved. Answers the balance proposed.
    // `antes` runs on the detail after the value is typed, before its "Grava".
    double adicionaTitulo(TF_Nota_Entrada_Detalhe_Novo& e, double valor, const std::function<void(QDialog&)>& antes = {})
    {
        double proposto = -1;
        dialogs->answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](QDialog& d) {
            db::Query& t = payables::F_Titulo_Pagar->Q_TituloPagar();
            proposto = t.fieldByName(QStringLiteral("VALOR")).asFloat();
            digita(d, "VALOR", brasileiro(valor), &t);
            if (antes)
                antes(d);
            d.findChild<QAbstractButton*>(QStringLiteral("B_Grava"))->click();
            return d.result();
        });
        e.b_add_vencimento->setEnabled(true);
        e.b_add_vencimento->click();
        return proposto;
    }
};

TEST_P(NotaDoEscriturario, ANewNfeWithTwoItemsTaxesAndTitlesIsSavedClosedReopenedClosedPrintedReopenedAndDeleted)
{
    test::FakeReclassificacao webhook;
    const int nota = digitaCabecalho(7301);
    ASSERT_NE(nota, 0);
    const QString itens = QStringLiteral(
        "SELECT CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, CODIGO_NATUREZA_OPERACAO, QUANTIDADE_UND, VALOR_MERCADORIA,"
        " CODIGO_SITUACAO_TRIBUTARIA, BASE_CALCULO_ICMS, ICMS, VALOR_ICMS_NFE, SITUACAO_TRIBUTARIA_IPI, BASE_CALCULO_IPI, IPI, VALOR_IPI_NFE"
        "  FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1 ORDER BY CODIGO_MATERIAL");
    const QString tributos = QStringLiteral(
        "SELECT CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO"
        "  FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1 AND IMPOSTO_CREDITADO <> 0"
        " ORDER BY CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO");
    const QString titulos = QStringLiteral("SELECT NUMERO_TITULO, VALOR, SITUACAO FROM KAVRO_FIN.TITULO_PAGAR"
                                           " WHERE SEQUENCIAL_NOTA_ENTRADA = %1 ORDER BY NUMERO_TITULO");
    // computed by hand: goods 100 + 200, ICMS 12 % of 100 and 7 % of 200, IPI 5 % of 100 and 10 % of 200
    const QString itensEsperados = QStringLiteral("14002|9854|2101|10|100|000|100|12|12|00|100|5|5;"
                                                  "14003|9854|2556|20|200|000|200|7|14|00|200|10|20");
    const QString tributosEsperados = QStringLiteral("1|1|2101|100|12|12;1|1|2556|200|7|14;2|1|2101|100|5|5;2|1|2556|200|10|20");
    const double total = 325;   // goods and IPI

    // the editor's figures before "Grava", by hand: goods quantity × price, ICMS and IPI at their rates
    const QStringList figuras[] = {{"10", "100", "100", "12", "100", "5"}, {"20", "200", "200", "14", "200", "20"}};
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        for (size_t n = 0; n < std::size(kItens); ++n)
            adicionaItem(e, kItens[n], [&](TF_Nota_Entrada_Detalhe_Item_Novo& f) {
                QStringList vistas;
                for (const char* c : {"QUANTIDADE_UND", "VALOR_MERCADORIA", "BASE_CALCULO_ICMS", "VALOR_ICMS_NFE", "BASE_CALCULO_IPI", "VALOR_IPI_NFE"})
                    vistas << f.MainTable->fieldByName(QString::fromLatin1(c)).asString();
                EXPECT_EQ(vistas, figuras[n]) << dialogs->texts().join(QLatin1Char('|')).toStdString();
            });
        EXPECT_EQ(tabela(itens, nota).toStdString(), itensEsperados.toStdString());
        EXPECT_EQ(tabela(tributos, nota).toStdString(), tributosEsperados.toStdString()) << "one line a tax, type, CFOP and rate";
        EXPECT_EQ(e.Q_Item_Entrada.recordCount(), 2);


        // the document's totals typed in the header
        for (const auto& [campo, valor] : {std::pair{"TOTAL_PRODUTOS", 300.0}, std::pair{"VALOR_IPI", 25.0}, std::pair{"VALOR_TOTAL", total}})
            digita(e, campo, brasileiro(valor));
        // two titles on the title forms: "+" proposes the balance each time
        EXPECT_DOUBLE_EQ(adicionaTitulo(e, 125), total) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_DOUBLE_EQ(adicionaTitulo(e, 200), 200) << "the second title's proposal";
        EXPECT_DOUBLE_EQ(valorUsadoNota(nota), total);
        // "Grava" without a divergence closes the invoice, and says so
        dialogs->clear();
        e.B_GravaClick(e.B_Grava);
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Nota 7301 fechada.")});
        EXPECT_EQ(tabela(QStringLiteral("SELECT TOTAL_PRODUTOS, VALOR_IPI, VALOR_TOTAL, SITUACAO FROM KAVRO_MAT.NOTA_ENTRADA"
                                        " WHERE SEQUENCIAL_NOTA_ENTRADA = %1"),
                         nota)
                      .toStdString(),
                  "300|25|325|F")
            << dialogs->texts().join(QLatin1Char('|')).toStdString()
            << tabela(QStringLiteral("SELECT TIPO, DESCRICAO FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"), nota).toStdString();
    });
    EXPECT_EQ(tabela(titulos, nota).toStdString(), "7301|125|;7301|200|");

    // reopen and close again through the editor's button
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        ASSERT_EQ(e.b_conferir_nota->text().toStdString(), "&Reabrir Nota");
        e.b_conferir_nota->click();
        EXPECT_EQ(situacao(nota).toStdString(), "A") << dialogs->texts().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(e.b_conferir_nota->text().toStdString(), "&Fechar Nota");
        e.b_conferir_nota->click();
        EXPECT_EQ(situacao(nota).toStdString(), "F") << dialogs->texts().join(QLatin1Char('|')).toStdString();
    });
    EXPECT_EQ(tabela(itens, nota).toStdString(), itensEsperados.toStdString());
    EXPECT_EQ(tabela(tributos, nota).toStdString(), tributosEsperados.toStdString());
    EXPECT_EQ(tabela(titulos, nota).toStdString(), "7301|125|;7301|200|");
    // the print through a plant's export, to a text target
    std::vector<dotmatrix::DotMatrixJob> enviados;
    dotmatrix::DotMatrixPrinter impressora;
    impressora.Tag = 1;
    impressora.setHandOver([&](const dotmatrix::DotMatrixJob& j) { enviados.push_back(j); });
    const printing::TImpressaoNotaEntradaProc layout = printing::layoutDaExportacao(QStringLiteral("ex_imprime_nota_entrada_quelvaria"));
    ASSERT_NE(layout, nullptr);
    layout(nullptr, impressora, nota);
    ASSERT_EQ(enviados.size(), 1u) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    const QString impresso = dotmatrix::toTextPages(enviados[0]);
    // the number, both CFOPs, the supplier, the items, ICMS 12 + 14 and IPI 5 + 20 in the totals
    for (const char* esperado : {"007301", "2101/2556", "00001001 - AGROPECUÁRIA BOA VISTA LTDA", "RAÇÃO DE CONFINAMENTO", "SAL MINERAL",
                                 "100,00", "200,00", "300,00", "26,00", "25,00", "325,00"})
        EXPECT_TRUE(impresso.contains(QString::fromUtf8(esperado))) << esperado << "\n" << impresso.toStdString();
    // reopened, the invoice is deleted through the workspace's button: nothing of it is left
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        ASSERT_EQ(e.b_conferir_nota->text().toStdString(), "&Reabrir Nota");
        e.b_conferir_nota->click();
    });
    ASSERT_EQ(situacao(nota).toStdString(), "A") << dialogs->texts().join(QLatin1Char('|')).toStdString();
    {
        inbound::TF_Nota_Entrada_Novo& f = form();
        abreTudo(f);
        ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, nota));
        // the workspace's delete button, its question answered Yes
        dialogs->clear();
        dialogs->setDefaultAnswer(ui::Button::Yes);
        f.B_Exclui->setEnabled(true);
        f.B_Exclui->click();
        dialogs->setDefaultAnswer(ui::Button::None);
        EXPECT_FALSE(dialogs->shown().empty()) << "the delete asks first";
    }
    for (const char* filho : {"KAVRO_MAT.NOTA_ENTRADA", "KAVRO_MAT.ITEM_ENTRADA", "KAVRO_MAT.TRIBUTACAO_ENTRADA", "KAVRO_FIN.TITULO_PAGAR",
                              "KAVRO_MAT.NOTA_ENTRADA_CUSTO", "KAVRO_MAT.VENCIMENTOS_NOTA", "KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA"})
        EXPECT_EQ(tabela(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(filho) + QStringLiteral(" WHERE SEQUENCIAL_NOTA_ENTRADA = %1"), nota),
                  "0")
            << filho << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

// An item with ICMS-ST and one with a discount, typed in the item editor; the invoice closes.
// The entry date of a new invoice stays open until it has titles: after its first item, on the
// items tab, on the financial tab and back, it reads the same.
TEST_P(NotaDoEscriturario, ANewInvoicesEntryDateReadsAlikeOnEveryTabAfterItsFirstItem)
{
    QStringList vistas;
    const int nota = digitaCabecalho(7306, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        adicionaItem(e, kItens[0]);
        ASSERT_EQ(e.Q_Item_Entrada.recordCount(), 1) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        const auto entrada = [&] {
            QCoreApplication::processEvents();
            vistas << e.PageControl1->currentWidget()->objectName()
                          + (e.DBDateEdit1->isEnabled() && !e.DBDateEdit1->isReadOnly() ? QStringLiteral(" aberta") : QStringLiteral(" travada"));
        };
        entrada();
        for (QWidget* aba : {static_cast<QWidget*>(e.TabSheetCusto), static_cast<QWidget*>(e.TabSheetItens)}) {
            QTest::mouseClick(e.PageControl1->tabBar(), Qt::LeftButton, {}, e.PageControl1->tabBar()->tabRect(e.PageControl1->indexOf(aba)).center());
            entrada();
        }
    });
    ASSERT_NE(nota, 0);
    EXPECT_EQ(vistas.join(QStringLiteral(", ")).toStdString(), "TabSheetItens aberta, TabSheetCusto aberta, TabSheetItens aberta");
}

TEST_P(NotaDoEscriturario, AnInvoiceWithIcmsStAndADiscountCloses)
{
    test::FakeReclassificacao webhook;
    const int nota = digitaCabecalho(7304);
    ASSERT_NE(nota, 0);
    // 10 × 20,00 = 200,00 with ICMS 12 % (24,00), IPI 5 % (10,00) and the supplier's ICMS-ST: base
    // 300,00 at 18 % = 54,00 less the own ICMS 24,00 = 30,00; 5 × 40,00 = 200,00 less a discount of
    // 10,00 = 190,00 with ICMS 7 % of 190,00 (13,30) and no IPI
    const ItemDigitado itens[] = {{14002, 2101, 10, 20, 12, 5, "010", "00", 0, 300, 18, 30},
                                  {14003, 2556, 5, 40, 7, 0, "000", "49", 10}};
    const QStringList figuras[] = {{"10", "200", "200", "24", "10", "30", "0"}, {"5", "190", "190", "13.3", "0", "0", "10"}};
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        for (size_t n = 0; n < std::size(itens); ++n)
            adicionaItem(e, itens[n], [&](TF_Nota_Entrada_Detalhe_Item_Novo& f) {
                QStringList vistas;
                for (const char* c : {"QUANTIDADE_UND", "VALOR_MERCADORIA", "BASE_CALCULO_ICMS", "VALOR_ICMS_NFE", "VALOR_IPI_NFE",
                                      "VALOR_ICMS_ST", "VALOR_DESCONTO_ITEM"})
                    vistas << f.MainTable->fieldByName(QString::fromLatin1(c)).asString();
                EXPECT_EQ(vistas, figuras[n]) << dialogs->texts().join(QLatin1Char('|')).toStdString();
            });
        // the item's discount is the header's, its edit locked
        EXPECT_DOUBLE_EQ(e.MainTable->fieldByName(QStringLiteral("DESCONTOS")).asFloat(), 10);
        // goods 400,00 gross, less 10,00, IPI 10,00 and ICMS-ST 30,00: 430,00
        for (const auto& [campo, valor] : {std::pair{"TOTAL_PRODUTOS", 400.0}, std::pair{"VALOR_IPI", 10.0},
                                           std::pair{"SUBSTITUICAO_ICMS", 30.0}, std::pair{"VALOR_TOTAL", 430.0}})
            digita(e, campo, brasileiro(valor));
        EXPECT_DOUBLE_EQ(adicionaTitulo(e, 230), 430);
        EXPECT_DOUBLE_EQ(adicionaTitulo(e, 200), 200);
        e.B_GravaClick(e.B_Grava);
    });
    EXPECT_EQ(tabela(QStringLiteral("SELECT TOTAL_PRODUTOS, DESCONTOS, VALOR_IPI, SUBSTITUICAO_ICMS, VALOR_TOTAL, SITUACAO"
                                    "  FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"),
                     nota)
                  .toStdString(),
              "400|10|10|30|430|F")
        << dialogs->texts().join(QLatin1Char('|')).toStdString()
        << tabela(QStringLiteral("SELECT DESCRICAO FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"), nota).toStdString();
    EXPECT_EQ(tabela(QStringLiteral("SELECT CODIGO_MATERIAL, VALOR_MERCADORIA, VALOR_DESCONTO_ITEM, BASE_CALCULO_ICMS, VALOR_ICMS_NFE,"
                                    "       BASE_CALCULO_ICMS_ST, ALIQUOTA_ICMS_ST, VALOR_ICMS_ST"
                                    "  FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1 ORDER BY CODIGO_MATERIAL"),
                     nota)
                  .toStdString(),
              "14002|200|0|200|24|300|18|30;14003|190|10|190|13.3|0|0|0");
    EXPECT_EQ(tabela(QStringLiteral("SELECT CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO"
                                    "  FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1 AND CODIGO_TIPO_IMPOSTO IN (1, 2)"
                                    "   AND IMPOSTO_CREDITADO <> 0 ORDER BY CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO"),
                     nota)
                  .toStdString(),
              "1|2101|200|12|24;1|2556|190|7|13.3;2|2101|200|5|10");
}

// The title form of a new title, as a clerk fills it: the due date typed first (the original due
// date, where the form puts the focus), then the value. The title keeps that date as both its
// original and its current due date.
TEST_P(NotaDoEscriturario, TheFirstDueDateTypedIntoANewTitleIsKept)
{
    const int nota = digitaCabecalho(7305);
    ASSERT_NE(nota, 0);
    const QDate vencimento = QDate::currentDate().addDays(20);
    QString focoInicial;
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        digita(e, "TOTAL_PRODUTOS", brasileiro(100));
        digita(e, "VALOR_TOTAL", brasileiro(100));
        dialogs->answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](QDialog& d) {
            db::Query& t = payables::F_Titulo_Pagar->Q_TituloPagar();
            // the form comes up with the focus in the original due date: the clerk types at once
            d.activateWindow();
            QApplication::setActiveWindow(&d);
            QWidget* foco = QApplication::focusWidget();
            EXPECT_NE(foco, nullptr);
            if (!foco)
                return 0;
            focoInicial = foco->objectName();
            QTest::keyClicks(foco, vencimento.toString(QStringLiteral("ddMMyyyy")));
            QTest::keyClick(foco, Qt::Key_Tab);
            digita(d, "VALOR", brasileiro(100), &t);
            d.findChild<QAbstractButton*>(QStringLiteral("B_Grava"))->click();
            return d.result();
        });
        e.b_add_vencimento->setEnabled(true);
        e.b_add_vencimento->click();
    });
    EXPECT_EQ(tabela(QStringLiteral("SELECT VALOR, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO FROM KAVRO_FIN.TITULO_PAGAR"
                                    " WHERE SEQUENCIAL_NOTA_ENTRADA = %1"),
                     nota)
                  .toStdString(),
              "100|" + vencimento.toString(QStringLiteral("dd/MM/yyyy")).toStdString() + "|"
                  + vencimento.toString(QStringLiteral("dd/MM/yyyy")).toStdString())
        << dialogs->texts().join(QLatin1Char('|')).toStdString() << " focus " << focoInicial.toStdString();
}

// A wrong figure keeps the invoice in "D" with its divergence: titles short of the total, then an
// item changed after the invoice was closed and reopened.
TEST_P(NotaDoEscriturario, AWrongFigureKeepsTheInvoiceDivergent)
{
    test::FakeReclassificacao webhook;
    const int nota = digitaCabecalho(7303);
    ASSERT_NE(nota, 0);
    const QString divergencias = QStringLiteral("SELECT DESCRICAO FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE SEQUENCIAL_NOTA_ENTRADA = %1");
    // goods 100 + 200, IPI 5 + 20: total 325; titles 125 + 150 = 275, 50 short
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        for (const ItemDigitado& i : kItens)
            adicionaItem(e, i);
        for (const auto& [campo, valor] : {std::pair{"TOTAL_PRODUTOS", 300.0}, std::pair{"VALOR_IPI", 25.0}, std::pair{"VALOR_TOTAL", 325.0}})
            digita(e, campo, brasileiro(valor));
        EXPECT_DOUBLE_EQ(adicionaTitulo(e, 125), 325);
        EXPECT_DOUBLE_EQ(adicionaTitulo(e, 150), 200);
        e.B_GravaClick(e.B_Grava);
    });
    EXPECT_EQ(situacao(nota).toStdString(), "D") << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(tabela(divergencias, nota).toStdString(), "Soma dos títulos a pagar difere do valor total da nota");
    // the third title takes the 50 proposed and the invoice closes
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        EXPECT_DOUBLE_EQ(adicionaTitulo(e, 50), 50);
        e.B_GravaClick(e.B_Grava);
    });
    EXPECT_EQ(situacao(nota).toStdString(), "F") << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(tabela(divergencias, nota), QString());
    // reopened, the first item's quantity typed 12 instead of 10: goods 120 + 200 = 320 against the header's 300
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        ASSERT_EQ(e.b_conferir_nota->text().toStdString(), "&Reabrir Nota");
        e.b_conferir_nota->click();
        ASSERT_EQ(situacao(nota).toStdString(), "A") << dialogs->texts().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(e.Q_Item_Entrada.locate(QStringLiteral("CODIGO_MATERIAL"), kItens[0].material));
        bool mostrou = false;
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& d) {
            mostrou = true;
            TF_Nota_Entrada_Detalhe_Item_Novo& f = item(d);
            digita(f, "QUANTIDADE_CONVERSAO", brasileiro(12));
            EXPECT_EQ(f.MainTable->fieldByName(QStringLiteral("VALOR_MERCADORIA")).asString(), "120");
            f.B_Grava->click();
            return 1;
        });
        e.b_modifica_item->setEnabled(true);
        e.b_modifica_item->click();
        EXPECT_TRUE(mostrou);
        e.B_GravaClick(e.B_Grava);
    });
    EXPECT_EQ(situacao(nota).toStdString(), "D") << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(tabela(divergencias, nota).toStdString(), "Soma dos itens difere do total dos produtos da nota");
}

// A text typed wider than its column, in the item editor (the item's details, 500) and in the title
// detail (the title's observation, 4,000): the save refuses it naming the field, the form keeps what
// was typed, and the next "Grava" with the text mended goes through with no other session claimed.
TEST_P(NotaDoEscriturario, AnItemAndATitleTextWiderThanItsColumnAreRefusedAndTheNextSaveGoesThrough)
{
    test::FakeReclassificacao webhook;
    const int nota = digitaCabecalho(7305);
    ASSERT_NE(nota, 0);
    const auto mensagens = [&] { return dialogs->texts().join(QLatin1Char('|')); };
    const auto recusa = [](const char* campo, int largura, int digitados) {
        return QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres e o texto informado tem %3. Por favor, verifique!")
            .arg(QString::fromUtf8(campo))
            .arg(largura)
            .arg(digitados);
    };
    const QString detalhes = QStringLiteral("Lote 12, validade em março");
    const QString observacao = QStringLiteral("Pagar por boleto");
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // goods 100, IPI 5 % = 5: total 105
        adicionaItem(e, kItens[0], [&](TF_Nota_Entrada_Detalhe_Item_Novo& f) {
            dialogs->clear();
            digitaMemo(*f.DBMemo1, QString(501, QLatin1Char('d')));
            f.B_Grava->click();
            EXPECT_TRUE(dialogs->texts().contains(recusa("Detalhes", 500, 501))) << mensagens().toStdString();
            EXPECT_TRUE(f.isVisible()) << "the editor stays on the item";
            EXPECT_EQ(tabela(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"), nota), "0");
            EXPECT_EQ(f.MainTable->fieldByName(QStringLiteral("VALOR_MERCADORIA")).asString(), "100") << "what was typed is kept";
            dialogs->clear();
            digitaMemo(*f.DBMemo1, detalhes);
        });
        EXPECT_FALSE(mensagens().contains(QStringLiteral("outra sessão"))) << mensagens().toStdString();
        EXPECT_EQ(tabela(QStringLiteral("SELECT DETALHES, VALOR_MERCADORIA FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"), nota),
                  detalhes + "|100");
        for (const auto& [campo, valor] : {std::pair{"TOTAL_PRODUTOS", 100.0}, std::pair{"VALOR_IPI", 5.0}, std::pair{"VALOR_TOTAL", 105.0}})
            digita(e, campo, brasileiro(valor));
        int gravacoes = 0;
        EXPECT_DOUBLE_EQ(adicionaTitulo(e, 105,
                                        [&](QDialog& d) {
                                            auto* memo = d.findChild<framework::TDBMemo*>(QStringLiteral("edmObservacao"));
                                            ASSERT_NE(memo, nullptr);
                                            dialogs->clear();
                                            digitaMemo(*memo, QString(4001, QLatin1Char('o')));
                                            d.findChild<QAbstractButton*>(QStringLiteral("B_Grava"))->click();
                                            ++gravacoes;
                                            EXPECT_TRUE(dialogs->texts().contains(recusa("Observação", 4000, 4001))) << mensagens().toStdString();
                                            EXPECT_TRUE(d.isVisible()) << "the detail stays on the title";
                                            // the title the "+" made keeps what it had: nothing of the text
                                            EXPECT_EQ(tabela(QStringLiteral("SELECT VALOR, OBSERVACAO FROM KAVRO_FIN.TITULO_PAGAR"
                                                                            " WHERE SEQUENCIAL_NOTA_ENTRADA = %1"),
                                                             nota),
                                                      "105|");
                                            dialogs->clear();
                                            digitaMemo(*memo, observacao);
                                        }),
                         105);
        EXPECT_EQ(gravacoes, 1);
        EXPECT_FALSE(mensagens().contains(QStringLiteral("outra sessão"))) << mensagens().toStdString();
        EXPECT_EQ(tabela(QStringLiteral("SELECT VALOR, OBSERVACAO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = %1"), nota),
                  "105|" + observacao);
        e.B_GravaClick(e.B_Grava);
    });
    EXPECT_EQ(situacao(nota).toStdString(), "F") << mensagens().toStdString();
}

// "+" on the titles of an invoice that delivers two purchase orders, each with a settled advance of
// the supplier: both advances are linked and announced on the real forms, the advance list is not
// offered (nothing of the supplier is left open in it), and the new title proposes what they left.
TEST_P(NotaDoEscriturario, ThePlusLinksTheSettledAdvanceOfEachDeliveredOrder)
{
    framework::ScopedFormFactory<INota_Entrada_Detalhe_Titulo_Adiantamento> adiantamentoReal{criaNota_Entrada_Detalhe_Titulo_Adiantamento};
    const int nota = linhas(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 AND NOTA_ENTRADA = 45871"))
                         .value(0)
                         .toInt();
    ASSERT_NE(nota, 0);
    // 45871 (186,420.50, order 2026/1401) before its title was made, now delivering 2026/1402 too;
    // supplier 101's advances AD-1401 of 1,000.00 and AD-1402 of 500.00, both settled
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA_CUSTO SET SEQUENCIAL_TITULO_PAGAR = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 14001");
    exec("DELETE FROM KAVRO_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_TITULO_PAGAR = 14001");
    exec("DELETE FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 14001");
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
                        " VALUES (%1, 2026, 1402)")
             .arg(nota));
    for (const auto& [titulo, numero, valor, ordem] : {std::tuple{126101, "AD-1401", 1000, 1401}, std::tuple{126102, "AD-1402", 500, 1402}}) {
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR,"
                            " ORIGEM, SITUACAO, DATA_BAIXA) VALUES (%1, 1, 101, '%2', %3, 'A', 'A', CURRENT_DATE)")
                 .arg(titulo)
                 .arg(QLatin1String(numero))
                 .arg(valor));
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.ADIANTAMENTO_FORNECEDOR (SEQUENCIAL_TITULO_PAGAR, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA,"
                            " VALOR_ADIANTAMENTO, CODIGO_EMPRESA) VALUES (%1, 2026, %2, %3, 1)")
                 .arg(titulo)
                 .arg(ordem)
                 .arg(valor));
    }
    int listaOferecida = 0;
    dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Titulo_Adiantamento"), [&](QDialog&) {
        ++listaOferecida;
        return 0;
    });
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.PageControl1->setCurrentWidget(e.TabSheetCusto);
        dialogs->clear();
        // 186,420.50 less the two advances of 1,500.00
        EXPECT_DOUBLE_EQ(adicionaTitulo(e, 184920.50), 184920.50) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    });
    EXPECT_EQ(dialogs->texts().mid(0, 2),
              QStringList({"Atenção! Adiantamento gerado a partir da Ordem de Compra 2026/1401 incluído automaticamente.\r"
                           "Título: AD-1401 Valor Compensado: 1000,00",
                           "Atenção! Adiantamento gerado a partir da Ordem de Compra 2026/1402 incluído automaticamente.\r"
                           "Título: AD-1402 Valor Compensado: 500,00"}));
    EXPECT_EQ(listaOferecida, 0) << "the supplier has no other open advance to offer";
    EXPECT_EQ(tabela(QStringLiteral("SELECT SEQUENCIAL_TITULO_PAGAR, VALOR_PAGO FROM KAVRO_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"
                                    "   AND SEQUENCIAL_TITULO_PAGAR IN (126101, 126102) ORDER BY 1"),
                     nota)
                  .toStdString(),
              "126101|1000;126102|500");
    EXPECT_DOUBLE_EQ(valorUsadoNota(nota), 186420.50);
}

// The README's first invoice, as it says, with the demo's automatic entry taxes on: the header with
// the paper's totals, the feed through the item editor (its taxes from the rules), the cost line on
// "Distribuição Financeira" with the value proposed, the title with its due date typed, "Grava".
// By hand: 500 kg × 2,00 = 1.000,00; rules 3620 (CFOP 2101, ICMS 12 % = 120,00, credited), 3616 (IPI
// 5 % = 50,00, credited) and 3603 (PIS 1,65 % = 16,50 and COFINS 7,6 % = 76,00, credited); the paper's
// IPI of the item typed in "Valor IPI"; the paper's total 1.050,00, distributed whole and in one title.
// Unit cost: (1.000,00 + 50,00 − 50,00 − 120,00 − 16,50 − 76,00) / 500 = 1,575. Right after the price
// the box reads 1,66 = (1.000,00 − 50,00 − 120,00) / 500: the price's exit costs the item before it
// recomputes its taxes, so PIS and COFINS are still 0 and the IPI not yet typed.
class PrimeiraNotaDoReadme : public NotaDoEscriturario {
protected:
    std::unique_ptr<framework::ScopedFormFactory<INota_Entrada_Detalhe_Custo_Novo>> custoReal;
    std::unique_ptr<framework::ScopedFormFactory<INota_Entrada_Detalhe_Titulo_Adiantamento>> adiantamentoReal;
    void SetUp() override
    {
        NotaDoEscriturario::SetUp();
        if (IsSkipped())
            return;
        // the demo's own start of the automatic entry taxes, as `--init` leaves it
        db::Query q(db());
        q.sql() << "UPDATE KAVRO.CONFIG_KAVRO SET INICIO_IMPOSTO_ENTRADA_AUTO = :inicio";
        q.paramByName("inicio").setAsDate(QDate::currentDate().addDays(-3650));
        q.execSql();
        custoReal = std::make_unique<framework::ScopedFormFactory<INota_Entrada_Detalhe_Custo_Novo>>(criaNota_Entrada_Detalhe_Custo_Novo);
        adiantamentoReal = std::make_unique<framework::ScopedFormFactory<INota_Entrada_Detalhe_Titulo_Adiantamento>>(
            criaNota_Entrada_Detalhe_Titulo_Adiantamento);
    }
    // The feed as the paper reads it: material and storeroom by their searches, quantity, price (the
    // unit cost read right after it) and the item's IPI in "Valor IPI".
    void digitaRacao(TF_Nota_Entrada_Detalhe_Item_Novo& f, QString* custoAposPreco = nullptr)
    {
        f.pesquisaItem = [](const PedidoPesquisaItem& p) -> QVariant {
            return p.sql.contains(QStringLiteral("V_ALMOXARIFADO")) ? QVariant(kAlmoxarifado) : QVariant(14002);
        };
        f.b_fornecedor->click();
        f.b_almoxarifado->click();
        digita(f, "QUANTIDADE_CONVERSAO", brasileiro(500));
        digita(f, "VALOR_UNITARIO_ITEM", brasileiro(2));
        if (custoAposPreco)
            *custoAposPreco = f.DBEdit10->text();
        digita(f, "VALOR_IPI", brasileiro(50));
    }
    void TearDown() override
    {
        adiantamentoReal.reset();
        custoReal.reset();
        NotaDoEscriturario::TearDown();
    }
};

TEST_P(PrimeiraNotaDoReadme, TheFirstInvoiceOfTheReadmeIsTypedDistributedGivenItsTitleAndClosed)
{
    test::readmeDiz(test::passeioReadme(QStringLiteral("A first invoice on the demo data")),
                    {"\"Novo\"", "category 2", "supplier 101", "\"Valor Produtos\"", "\"IPI\"", "\"Valor Total\"", "material 14002",
                     "storeroom 9854", "500 kg × 2,00", "IPI 50,00 and 1.050,00", "\"Valor IPI\" (50,00",
                     "rules 3620 and 3616", "PIS/COFINS rule 3603", "PIS 16,50, COFINS 76,00", "reads 1,66 right after the price",
                     "1,575 once \"Valor IPI\" is typed", "\"Financeiro\"", "\"Distribuição Financeira\" \"+\"", "empenho 3205",
                     "cost object 20", "the value proposed", "the titles' \"+\"", "\"Sair\"", "dd/mm/aaaa", "\"Grava\" closes the invoice (F)"});
    test::FakeReclassificacao webhook;
    const int nota = digitaCabecalho(7302);
    ASSERT_NE(nota, 0);
    double proposto = -1;
    QString valorNaCaixa;
    bool focoNoValor = false;
    QString tituloProposto, custoAposPreco, custoAposIpi;
    bool tituloAberto = false;
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // the paper's totals in the header
        for (const auto& [campo, valor] : {std::pair{"TOTAL_PRODUTOS", 1000.0}, std::pair{"VALOR_IPI", 50.0}, std::pair{"VALOR_TOTAL", 1050.0}})
            digita(e, campo, brasileiro(valor));
        // the feed through the item editor: material and storeroom by their searches, quantity, price and
        // the item's IPI, as the paper reads them
        bool mostrou = false;
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& d) {
            mostrou = true;
            TF_Nota_Entrada_Detalhe_Item_Novo& f = item(d);
            digitaRacao(f, &custoAposPreco);
            custoAposIpi = f.DBEdit10->text();
            f.B_Grava->click();
            EXPECT_FALSE(f.isVisible()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
            return 1;
        });
        e.b_add_item->click();
        EXPECT_TRUE(mostrou);
        // "Financeiro": the cost line with the value proposed, empenho and cost object typed
        e.PageControl1->setCurrentWidget(e.TabSheetCusto);
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Custo_Novo"), [&](QDialog& d) {
            auto& c = dynamic_cast<TF_Nota_Entrada_Detalhe_Custo_Novo&>(d);
            proposto = c.MainTable->fieldByName(QStringLiteral("VALOR")).asFloat();
            // the value box, where the dialog opens, reads the proposal as the grid shows it
            valorNaCaixa = c.DBEdit4->text();
            focoNoValor = c.focusWidget() == c.DBEdit4;
            digita(c, "CODIGO_EMPENHO", QStringLiteral("3205"));
            digita(c, "CODIGO_OBJETO_CUSTO", QStringLiteral("20"));
            c.B_Grava->click();
            return d.result();
        });
        ASSERT_TRUE(e.b_AdicionaCusto->isEnabled()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        e.b_AdicionaCusto->click();
        // the titles' "+": the supplier's open advances first ("Sair"), then the title with its due date
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Titulo_Adiantamento"), [&](QDialog& d) {
            d.findChild<QAbstractButton*>(QStringLiteral("B_Sair"))->click();
            return 0;
        });
        dialogs->answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](QDialog& d) {
            db::Query& t = payables::F_Titulo_Pagar->Q_TituloPagar();
            tituloProposto = t.fieldByName(QStringLiteral("VALOR")).asString();
            digita(d, "DATA_VENCIMENTO", QDate::currentDate().addDays(30).toString(QStringLiteral("ddMMyyyy")), &t);
            d.findChild<QAbstractButton*>(QStringLiteral("B_Grava"))->click();
            return d.result();
        });
        tituloAberto = e.b_add_vencimento->isEnabled();
        ASSERT_TRUE(tituloAberto) << "the titles' \"+\" opens once the whole value is distributed "
                                  << dialogs->texts().join(QLatin1Char('|')).toStdString();
        e.b_add_vencimento->click();
        e.B_GravaClick(e.B_Grava);
    });
    EXPECT_EQ(custoAposPreco.toStdString(), "1,6600000");
    EXPECT_EQ(custoAposIpi.toStdString(), "1,5750000");
    EXPECT_DOUBLE_EQ(proposto, 1050);
    EXPECT_EQ(valorNaCaixa.toStdString(), "1.050,00");
    EXPECT_TRUE(focoNoValor);
    EXPECT_EQ(tituloProposto.toStdString(), "1050");
    EXPECT_EQ(tabela(QStringLiteral("SELECT CODIGO_MATERIAL, CODIGO_NATUREZA_OPERACAO, VALOR_MERCADORIA, ICMS, VALOR_ICMS_NFE, IPI, VALOR_IPI_NFE,"
                                    "       ID_PARAMETRO_IMP_ENT_ICMS, ID_PARAMETRO_IMP_ENT_IPI FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"),
                     nota)
                  .toStdString(),
              "14002|2101|1000|12|120|5|50|3620|3616");
    // the item's IPI in its total and its cost, the rules' credits taken off
    EXPECT_EQ(tabela(QStringLiteral("SELECT VALOR_IPI, VALOR_TOTAL, VALOR_PIS_NFE, VALOR_COFINS_NFE, CREDITA_ICMS, CREDITA_IPI, CREDITA_PIS,"
                                    "       CREDITA_COFINS, ID_PARAMETRO_IMP_ENT_PISCOFINS, VALOR_UNITARIO FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"),
                     nota)
                  .toStdString(),
              "50|1050|16.5|76|1|1|1|1|3603|1.575");
    // the clerk's cost line (M) is the invoice's whole distribution; the title's cost follows it
    EXPECT_EQ(tabela(QStringLiteral("SELECT ORIGEM, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO"
                                    " WHERE SEQUENCIAL_NOTA_ENTRADA = %1"),
                     nota)
                  .toStdString(),
              "M|3205|20|1050");
    EXPECT_EQ(tabela(QStringLiteral("SELECT C.CODIGO_EMPENHO, C.CODIGO_OBJETO_CUSTO, C.VALOR FROM KAVRO_FIN.CUSTO_TITULO_PAGAR C"
                                    " JOIN KAVRO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR"
                                    " WHERE T.SEQUENCIAL_NOTA_ENTRADA = %1"),
                     nota)
                  .toStdString(),
              "3205|20|1050");
    EXPECT_EQ(tabela(QStringLiteral("SELECT VALOR, DATA_VENCIMENTO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = %1"), nota).toStdString(),
              "1050|" + QDate::currentDate().addDays(30).toString(QStringLiteral("dd/MM/yyyy")).toStdString());
    EXPECT_EQ(situacao(nota).toStdString(), "F") << dialogs->texts().join(QLatin1Char('|')).toStdString()
                                                << tabela(QStringLiteral("SELECT TIPO, DESCRICAO FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA"
                                                                         " WHERE SEQUENCIAL_NOTA_ENTRADA = %1"),
                                                          nota)
                                                       .toStdString();
}

// The README's first feed typed by hand and saved, then opened twice from the "Itens" tab and saved
// as it stands. Its PIS/COFINS situation (50, of rule 3603) does not enter the average cost, and
// opening a stored item runs that situation's exit: "PIS (-)" and "COFINS (-)" are unticked, their
// flags stored 0 and the item costed again without them. By hand: 1.000,00 + IPI 50,00 − the IPI
// credit 50,00 − the ICMS credit 120,00 = 880,00; 880,00 / 500 = 1,76; the first save's
// (880,00 − 16,50 − 76,00) / 500 = 1,575.
TEST_P(PrimeiraNotaDoReadme, AReopenedItemTakesItsPisCofinsCreditsFromItsSituation)
{
    test::readmeDiz(test::passeioReadme(QStringLiteral("A first invoice on the demo data")),
                    {"Opened again from \"Itens\", the item reads 1,76", "\"PIS (-)\" and \"COFINS (-)\" unticked",
                     "saved so, it stores 1,76"});
    test::FakeReclassificacao webhook;
    const int nota = digitaCabecalho(7306);
    ASSERT_NE(nota, 0);
    const QString custo = QStringLiteral("SELECT CREDITA_PIS, CREDITA_COFINS, VALOR_PIS_NFE, VALOR_COFINS_NFE, VALOR_UNITARIO"
                                         " FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1");
    std::vector<std::string> abertos, salvos;
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        for (const auto& [campo, valor] : {std::pair{"TOTAL_PRODUTOS", 1000.0}, std::pair{"VALOR_IPI", 50.0}, std::pair{"VALOR_TOTAL", 1050.0}})
            digita(e, campo, brasileiro(valor));
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& d) {
            TF_Nota_Entrada_Detalhe_Item_Novo& f = item(d);
            digitaRacao(f);
            f.B_Grava->click();
            return 1;
        });
        e.b_add_item->click();
        salvos.push_back(tabela(custo, nota).toStdString());
        for (int vez = 0; vez < 2; ++vez) {
            e.PageControl1->setCurrentWidget(e.TabSheetItens);
            dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& d) {
                TF_Nota_Entrada_Detalhe_Item_Novo& f = item(d);
                std::string lido = f.DBEdit10->text().toStdString();
                for (const char* caixa : {"cbPis", "cbCofins"})
                    lido += f.findChild<QCheckBox*>(QString::fromLatin1(caixa))->isChecked() ? std::string(" ") + caixa : "";
                abertos.push_back(lido);
                f.B_Grava->click();
                EXPECT_FALSE(f.isVisible()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
                return 1;
            });
            ASSERT_TRUE(e.b_modifica_item->isEnabled());
            e.b_modifica_item->click();
            salvos.push_back(tabela(custo, nota).toStdString());
        }
    });
    EXPECT_EQ(abertos, (std::vector<std::string>{"1,7600000", "1,7600000"}));
    EXPECT_EQ(salvos, (std::vector<std::string>{"1|1|16.5|76|1.575", "0|0|16.5|76|1.76", "0|0|16.5|76|1.76"}));
}

// Workstation B imports the supplier's NF-e: its unit holds the company's key and has written the
// invoice and its title when the clerk on A types the same NF-e by hand and saves. A's save waits for
// the hold, finds B's invoice once B commits and is refused; the key has one invoice and one title.
TEST_P(NotaDoEscriturario, TheSameNfeTypedWhileAnotherWorkstationImportsItIsRefusedOnceItCommits)
{
    const int numero = 7311;
    const QString chave = chaveDaNota(numero);
    // B's unit, begun once the clerk has typed the header (on SQLite A's "Novo" takes its numbers
    // from the database, which B's unit would keep waiting).
    const double modelo = modeloCategoria2();
    const auto importacaoDeB = [&](const db::Database& d) { importaNaOutraEstacao(d, numero, chave, modelo); };
    std::unique_ptr<test::OutraEstacao> b;
    inbound::TF_Nota_Entrada_Novo& f = formMostrado();
    abreTudo(f);
    bool mostrou = false;
    dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Novo"), [&](QDialog& d) {
        mostrou = true;
        auto& e = dynamic_cast<TF_Nota_Entrada_Detalhe_Novo&>(d);
        digitaCabecalhoSemGravar(e, numero);
        const size_t antes = dialogs->shown().size();
        b = std::make_unique<test::OutraEstacao>(database(), importacaoDeB);
        b->solta();
        EXPECT_THROW(e.B_GravaClick(e.B_Grava), Abort);
        EXPECT_EQ(dialogs->texts().mid(int(antes)),
                  QStringList{QStringLiteral("Já existe uma Nota Fiscal lançada com o mesmo fornecedor, número, série, modelo e chave de "
                                             "acesso! Por favor verifique!")});
        EXPECT_EQ(e.MainTable->state(), db::DatasetState::Insert);
        return 0;
    });
    f.B_Novo->setEnabled(true);
    f.B_NovoClick(f.B_Novo);
    ASSERT_TRUE(mostrou);
    EXPECT_EQ(b->termina(), QString());
    liberaForm();
    EXPECT_EQ(linhas(QStringLiteral("SELECT NOTA_ENTRADA, IMPORTADA FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'").arg(chave)),
              QStringList{QStringLiteral("7311|1")});
    EXPECT_EQ(linhas(QStringLiteral("SELECT T.VALOR FROM KAVRO_FIN.TITULO_PAGAR T JOIN KAVRO_MAT.NOTA_ENTRADA N"
                                    " ON N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA WHERE N.CHAVE_ACESSO_NFE = '%1'")
                         .arg(chave)),
              QStringList{QStringLiteral("500")});
}

// The clerk corrects the key of a saved NF-e to the one another workstation's import is writing for
// the same document: the save waits for that import's hold and is refused once it commits; the invoice
// keeps its key, the other one is the key's only invoice.
TEST_P(NotaDoEscriturario, AKeyTypedOverASavedInvoiceWhileAnotherWorkstationImportsItIsRefused)
{
    const int numero = 7321;
    const int nota = digitaCabecalho(numero);
    ASSERT_NE(nota, 0);
    const QString antiga = chaveDaNota(numero), nova = chaveDaNota(numero, QStringLiteral("87654321"));
    const double modelo = modeloCategoria2();
    std::unique_ptr<test::OutraEstacao> b;
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        digita(e, "CHAVE_ACESSO_NFE", nova);
        const size_t antes = dialogs->shown().size();
        b = std::make_unique<test::OutraEstacao>(database(), [&](const db::Database& d) { importaNaOutraEstacao(d, numero, nova, modelo); });
        b->solta();
        EXPECT_THROW(e.B_GravaClick(e.B_Grava), Abort);
        EXPECT_EQ(dialogs->texts().mid(int(antes)),
                  QStringList{QStringLiteral("Já existe uma Nota Fiscal lançada com o mesmo fornecedor, número, série, modelo e chave de "
                                             "acesso! Por favor verifique!")});
    });
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->termina(), QString());
    liberaForm();
    EXPECT_EQ(linhas(QStringLiteral("SELECT CHAVE_ACESSO_NFE FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota)),
              QStringList{antiga});
    EXPECT_EQ(linhas(QStringLiteral("SELECT IMPORTADA FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'").arg(nova)),
              QStringList{QStringLiteral("1")});
}

// The demo as `--init` leaves it agrees with itself: the keys with their invoices on the day it was
// made, the CFOPs with the parties' states, a stock row for every material in every storeroom of the
// user's companies, active parties, both kinds of category, and the open invoices listed.
TEST_P(NotaDoEscriturario, TheDemoAgreesWithItself)
{
    QStringList falhas;
    const QStringList notas = linhas(QStringLiteral(
        "SELECT NOTA_ENTRADA, SERIE, DATA_EMISSAO, CHAVE_ACESSO_NFE FROM KAVRO_MAT.NOTA_ENTRADA"
        " WHERE CHAVE_ACESSO_NFE IS NOT NULL AND DATA_EMISSAO IS NOT NULL"));
    EXPECT_GE(notas.size(), 30);
    for (const QString& linha : notas) {
        const QStringList c = linha.split(QLatin1Char('|'));
        const QString chave = c[3];
        if (chave.size() != 44)
            continue;
        const QDate emissao = QDate::fromString(c[2], QStringLiteral("dd/MM/yyyy"));
        if (chave.mid(2, 4) != emissao.toString(QStringLiteral("yyMM")) || chave.mid(22, 3).toInt() != c[1].toInt()
            || chave.mid(25, 9).toLongLong() != c[0].toLongLong()
            || chave.right(1).toInt() != core::calculaDigitoModulo(chave.left(43), 11))
            falhas << linha;
    }
    // an item's CFOP starts with 1 from the company's own state, 2 from another
    falhas << linhas(QStringLiteral(
        "SELECT N.NOTA_ENTRADA, I.CODIGO_NATUREZA_OPERACAO FROM KAVRO_MAT.ITEM_ENTRADA I"
        "  JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
        "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
        "  JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
        " WHERE N.CODIGO_EMPRESA BETWEEN 1 AND 5 AND E.UF IS NOT NULL"
        "   AND ((E.UF = F.UF AND I.CODIGO_NATUREZA_OPERACAO >= 2000) OR (E.UF <> F.UF AND I.CODIGO_NATUREZA_OPERACAO < 2000))"));
    falhas << linhas(QStringLiteral(
        "SELECT 'sem estoque', M.CODIGO_MATERIAL, A.CODIGO_ALMOXARIFADO FROM KAVRO_MAT.MATERIAL M, KAVRO_MAT.ALMOXARIFADO A"
        " WHERE M.SITUACAO = 'D' AND A.CODIGO_EMPRESA BETWEEN 1 AND 5 AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.ESTOQUE S"
        "   WHERE S.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND S.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO AND S.ATIVO = 1)"));
    falhas << linhas(QStringLiteral(
        "SELECT 'empresa sem almoxarifado', E.CODIGO_EMPRESA FROM KAVRO_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA BETWEEN 1 AND 5"
        "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.ALMOXARIFADO A WHERE A.CODIGO_EMPRESA = E.CODIGO_EMPRESA)"));
    for (const char* parte : {"KAVRO_FIN.CLIENTE", "KAVRO_VEN.TRANSPORTADORA", "KAVRO_RH.FUNCIONARIO", "KAVRO_MAT.FORNECEDOR"})
        falhas << linhas(QStringLiteral("SELECT '%1 inativo', P.ID_ENTIDADE FROM %1 P WHERE NOT EXISTS"
                                        " (SELECT 1 FROM KAVRO_VEN.ENTIDADE E WHERE E.ID_ENTIDADE = P.ID_ENTIDADE AND E.ATIVA = 1)")
                             .arg(QString::fromLatin1(parte)));
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT SEQUENCIAL_CATEGORIA_ENTRADA, ESTOQUE FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA"
                                    " WHERE SEQUENCIAL_CATEGORIA_ENTRADA IN (2, 7) ORDER BY 1")),
              (QStringList{"2|1", "7|0"}));

    // the browse form as it opens: the open invoices of the last 60 days of the user's companies
    inbound::TF_Nota_Entrada_Novo& f = formMostrado();
    QStringList listadas;
    for (f.Q_Nota_Entrada.first(); !f.Q_Nota_Entrada.eof(); f.Q_Nota_Entrada.next())
        listadas << f.Q_Nota_Entrada.fieldByName(QStringLiteral("NOTA_ENTRADA")).asString();
    for (const char* numero : {"45871", "46500", "46520", "88140", "778812"})
        EXPECT_TRUE(listadas.contains(QString::fromLatin1(numero))) << numero << " " << listadas.join(QLatin1Char(' ')).toStdString();
    liberaForm();
}

KAVRO_DB_TEST_SUITE(NotaDoEscriturario);
KAVRO_DB_TEST_SUITE(PrimeiraNotaDoReadme);

} // namespace
