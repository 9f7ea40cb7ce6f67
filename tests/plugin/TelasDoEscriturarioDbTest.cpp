// The clerk's windows on the smallest workstation screen (1366 x 768) with the demo data, on the real
// forms of every room: each window inside the screen, nothing of it scrolled, its main grid showing
// rows, its captions and grid titles whole; and Tab through each form in the order of the screen.
#include "FakeFormularios.h"
#include "MedidasDaTela.h"
#include "EscriturarioDemoDb.h"
#include "NotaEntradaTestSupport.h"
#include "SimuladorEscolhido.h"

#include "edoc/rotas/componente/ComponentesFiscais.h"
#include "edoc/motor/IImplementsEdoc.h"
#include "edoc/gerenciador/fabrica/U_ControleTipoDocumento.h"
#include "core/U_KAVRO_ClausulaIn.h"

#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/widgets/ContentScrollArea.h"
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Custo_Novo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
#include "inbound/editoritem/FabricaItemNota.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "payables/ITitulosPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/core/Settings.h"
#include "printing/IImpressaoNotaEntrada.h"
#include "printing/RotaImpressaoNota.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;
using namespace kavro::test;

namespace {


class TelasDoEscriturario : public kavro::test::EscriturarioDemoDb {
protected:
    kavro::test::FakesFormularios fakes;
    std::unique_ptr<framework::ScopedFormFactory<INota_Entrada_Detalhe_Item_Novo>> itemReal;
    std::unique_ptr<framework::ScopedFormFactory<payables::ITitulo_Pagar>> tituloReal;
    std::unique_ptr<framework::ScopedFormFactory<INota_Entrada_Detalhe_Custo_Novo>> custoReal;
    framework::FormPtr<framework::TF_PesquisaGlobal5> pesquisa;
    QVariant componentesAntes;

    // The demo database as `--init` leaves it, the demo user signed in on the demo plant.
    void SetUp() override
    {
        EscriturarioDemoDb::SetUp();
        if (IsSkipped())
            return;
        itemReal = std::make_unique<framework::ScopedFormFactory<INota_Entrada_Detalhe_Item_Novo>>(criaItemNota);
        tituloReal = std::make_unique<framework::ScopedFormFactory<payables::ITitulo_Pagar>>(payables::criaTituloPagar);
        custoReal = std::make_unique<framework::ScopedFormFactory<INota_Entrada_Detalhe_Custo_Novo>>(criaNota_Entrada_Detalhe_Custo_Novo);
        // the native fiscal-document manager on the tax-authority simulator, and the invoice's print
        componentesAntes = setting(QStringLiteral("edoc/componentes_fiscais"));
        edoc::instalaGerenciadoresEdoc();
        kavro::test::escolheSimulador();
        printing::instalaImpressaoNotaEntrada();
        pesquisa.reset(framework::makeForm<framework::TF_PesquisaGlobal5>());
        framework::F_PesquisaGlobal5 = pesquisa.get();
    }
    void TearDown() override
    {
        framework::F_PesquisaGlobal5 = nullptr;
        pesquisa.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        edoc::instalaFabricaGerenciadorEdoc({});
        setProcessSetting(QStringLiteral("edoc/componentes_fiscais"), componentesAntes);
        edoc::instalaComponentesFiscais();
        printing::instalaFabricaImpressaoNotaEntrada({});
        custoReal.reset();
        tituloReal.reset();
        itemReal.reset();
        NotaEntradaDbTest::TearDown();
    }
    // A demo invoice of the plant with items and payable titles.
    int notaComItensETitulos()
    {
        return linhas(QStringLiteral(
                          "SELECT N.SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA N WHERE N.CODIGO_EMPRESA = 1"
                          " AND EXISTS (SELECT 1 FROM KAVRO_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)"
                          " AND EXISTS (SELECT 1 FROM KAVRO_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)"
                          " ORDER BY N.SEQUENCIAL_NOTA_ENTRADA"))
            .value(0)
            .toInt();
    }
    // The invoice's titles of a species of the demo user's, charged at the company, and the user may see
    // every title: the title detail opens on them.
    void titulosDoUsuarioDemo(int nota)
    {
        exec("UPDATE KAVRO_RH.FUNCIONARIO SET VISUALIZAR_TITULO_PAGAR = 1 WHERE UPPER(USERNAME) = 'DEMO'");
        exec(QStringLiteral("UPDATE KAVRO_FIN.TITULO_PAGAR SET SEQUENCIAL_ESPECIE_TITULO ="
                            " (SELECT MIN(U.ID_ESPECIE_TITULO) FROM KAVRO_FIN.ESPECIE_TITULO_USUARIO U WHERE U.USUARIO = 'DEMO')"
                            ", CODIGO_EMPRESA_LOCAL = CODIGO_EMPRESA WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
                 .arg(nota));
    }
    // The key of the plant's demo invoice of that number.
    int notaDeNumero(int numero)
    {
        return linhas(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 AND NOTA_ENTRADA = %1")
                          .arg(numero))
            .value(0)
            .toInt();
    }
    // "Novo" on the workspace; `acao` runs while the editor shows the new invoice.
    void novo(const std::function<void(TF_Nota_Entrada_Detalhe_Novo&)>& acao)
    {
        TF_Nota_Entrada_Novo& f = formMostrado();
        abreTudo(f);
        bool mostrou = false;
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Novo"), [&](QDialog& d) {
            mostrou = true;
            acao(dynamic_cast<TF_Nota_Entrada_Detalhe_Novo&>(d));
            return 0;
        });
        f.B_Novo->setEnabled(true);
        f.B_NovoClick(f.B_Novo);
        EXPECT_TRUE(mostrou);
    }
    // A click that opens a dialog through the dialog service; `acao` runs while it shows.
    void abre(const QString& nome, const std::function<void()>& clique, const std::function<void(QDialog&)>& acao)
    {
        bool mostrou = false;
        dialogs->answerDialog(nome, [&](QDialog& d) {
            mostrou = true;
            acao(d);
            return 0;
        });
        clique();
        EXPECT_TRUE(mostrou) << nome.toStdString() << ": " << dialogs->texts().join(QLatin1Char('|')).toStdString();
        if (!mostrou)
            dialogs->clear();   // the answer is not left for the next dialog
    }
};

TEST_P(TelasDoEscriturario, EveryWindowOfTheClerksPathFitsTheScreenWithItsGridInSight)
{
    const int nota = notaComItensETitulos();
    ASSERT_NE(nota, 0) << "the demo has an invoice with items and titles";
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768));
    std::map<std::string, QStringList> faltas;
    const auto mede = [&](const char* janela, QWidget& w, const QAbstractItemView* grade, int linhas, bool rolaParaBaixo = false) {
        faltas[janela] = faltasDaJanela(QString::fromLatin1(janela), w, grade, linhas, rolaParaBaixo);
    };

    TF_Nota_Entrada_Novo& f = formMostrado();
    abreTudo(f);
    mede("workspace", f, f.grd_NotasEntrada, 12);
    abre(QStringLiteral("F_FiltroGlobal"), [&] { f.B_Filtro->click(); }, [&](QDialog& d) {
        mede("filter", d, nullptr, 0);
        // the fields are offered by the captions the list shows, never by their column names
        QStringList titulos;
        for (int c = 0; c < f.grd_NotasEntrada->model()->columnCount(); ++c)
            titulos << f.grd_NotasEntrada->model()->headerData(c, Qt::Horizontal).toString().simplified();
        for (const char* lista : {"ListFieldWhere", "ListFieldOrder"}) {
            const auto* campos = d.findChild<QListWidget*>(QLatin1String(lista));
            if (!campos || campos->count() == 0)
                faltas["filter"] << QStringLiteral("%1 empty").arg(QLatin1String(lista));
            for (int i = 0; campos && i < campos->count(); ++i)
                if (!titulos.contains(campos->item(i)->text()))
                    faltas["filter"] << QStringLiteral("%1 offers %2").arg(QLatin1String(lista), campos->item(i)->text());
        }
    });


    // the workspace's print: its dialog, left without printing
    abre(QStringLiteral("F_Nota_Entrada_Impressao"), [&] { f.b_imprime_nota->click(); }, [&](QDialog& d) { mede("print dialog", d, nullptr, 0); });
    // the fiscal-document manager from the workspace, on an NF-e imported from its issuer and on one
    // the plant issued
    for (const auto& [janela, numero] : {std::pair{"manager (imported NF-e)", 778812}, std::pair{"manager (own NF-e)", 900001}}) {
        const int chave = linhas(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1"
                                                " AND NOTA_ENTRADA = %1 AND ID_NOTA_FISCAL IS NOT NULL")
                                     .arg(numero))
                              .value(0)
                              .toInt();
        ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, chave)) << numero;
        abre(QStringLiteral("F_eDoc_Nativo"), [&] { f.BtneDoc->click(); }, [&, nome = janela](QDialog& d) { mede(nome, d, nullptr, 0); });
    }

    novo([&](TF_Nota_Entrada_Detalhe_Novo& e) {
        mede("editor at Novo", e, e.view_ItensEntrada, 3);
        abre(QStringLiteral("F_PesquisaGlobal5"), [&] { e.b_fornecedor->click(); },
             [&](QDialog& d) { mede("look-up", d, d.findChild<framework::TDBGrid*>(QStringLiteral("DBGrid1")), 8); });
    });

    // the items' PIS and COFINS as the clerk's credited purchases carry them: situation 50, the credit's
    // base and type with their texts, the bases their goods value
    exec(QStringLiteral("UPDATE KAVRO_MAT.ITEM_ENTRADA SET SITUACAO_TRIBUTARIA_PIS = '50', SITUACAO_TRIBUTARIA_COFINS = '50',"
                        " CODIGO_BASE_CREDITO = 1, CODIGO_TIPO_CREDITO = 101,"
                        " BASE_CALCULO_PIS = VALOR_MERCADORIA, BASE_CALCULO_COFINS = VALOR_MERCADORIA"
                        " WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
             .arg(nota));
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        mede("editor with items", e, e.view_ItensEntrada, 3);
        e.PageControl1->setCurrentWidget(e.TabSheetCusto);
        mede("editor's titles", e, e.view_Titulo_Pagar, 3);
        e.PageControl1->setCurrentWidget(e.TabSheetItens);
        abre(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&] { e.b_modifica_item->click(); }, [&](QDialog& d) {
            mede("item editor", d, nullptr, 0);
            // each tax tab the clerk can click, its edits as high as their text and nothing scrolled
            auto* impostos = d.findChild<QTabWidget*>(QStringLiteral("PageControl4"));
            ASSERT_NE(impostos, nullptr);
            const QStringList paginas = clicaCadaAba(*impostos, faltas["item editor's tax tabs"], [&](int i) {
                const QString nome = QStringLiteral("item editor, ") + impostos->tabText(i).replace(QLatin1Char('/'), QLatin1Char('-'));
                for (const QString& falta : faltasDaJanela(nome, d, nullptr, 0) + textosCortados(*impostos->widget(i)))
                    faltas["item editor's tax tabs"] << impostos->tabText(i) + QStringLiteral(": ") + falta;
                // an amount reads as the plant reads money (the retention's totals of 0 as "0,00")
                static const QRegularExpression dinheiro(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})*,\\d\\d$"));
                for (const auto* valor : impostos->widget(i)->findChildren<framework::TcxDBCurrencyEdit*>())
                    if (valor->isVisible() && !valor->text().isEmpty() && !dinheiro.match(valor->text()).hasMatch())
                        faltas["item editor's tax tabs"] << impostos->tabText(i) + QStringLiteral(": ") + valor->objectName() + QStringLiteral(" reads ") + valor->text();
                // no page asks more height than the ICMS one the window is sized by: under a window
                // manager's title bar a higher page would scroll
                const int altura = impostos->widget(i)->minimumSizeHint().height();
                const int icms = d.findChild<QWidget*>(QStringLiteral("TabSheet10"))->minimumSizeHint().height();
                if (altura > icms)
                    faltas["item editor's tax tabs"] << impostos->tabText(i) + QStringLiteral(": %1 px high, ICMS %2").arg(altura).arg(icms);
            });
            EXPECT_GE(paginas.size(), 6) << paginas.join(QLatin1Char(' ')).toStdString();
            faltas.try_emplace("item editor's tax tabs");
        });
    });

    // the salt's item once the clerk ticks "Aplicação Direta": the cost distribution's page below the
    // taxes, its grid showing rows, nothing scrolled; the box unticked again leaves the item as it was
    naTela(notaDeNumero(45902), [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        ASSERT_TRUE(e.Q_Item_Entrada.locate(QStringLiteral("CODIGO_MATERIAL"), 14003));
        abre(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&] { e.b_modifica_item->click(); }, [&](QDialog& d) {
            auto* caixa = d.findChild<QCheckBox*>(QStringLiteral("cbTipoAplicacao"));
            ASSERT_NE(caixa, nullptr);
            const QPoint naCaixa(caixa->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 1, caixa->height() / 2);
            QTest::mouseClick(caixa, Qt::LeftButton, {}, naCaixa);
            ASSERT_TRUE(caixa->isChecked());
            const QStringList inferior = faltasDaPaginaInferior(d);
            mede("item editor with its distribution", d, d.findChild<QTableView*>(QStringLiteral("cxGridDistribuicao")), 3);
            faltas["item editor with its distribution"] << inferior;
            QTest::mouseClick(caixa, Qt::LeftButton, {}, naCaixa);
            EXPECT_FALSE(caixa->isChecked());
        });
    });

    // the salt's item when its category is an import's: each page of the import the clerk can click,
    // as high as its fields ask, under the item's upper panels
    exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET IMPORTACAO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    naTela(notaDeNumero(45902), [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        ASSERT_TRUE(e.Q_Item_Entrada.locate(QStringLiteral("CODIGO_MATERIAL"), 14003));
        abre(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&] { e.b_modifica_item->click(); }, [&](QDialog& d) {
            auto* importacao = d.findChild<QTabWidget*>(QStringLiteral("PageControl2"));
            ASSERT_NE(importacao, nullptr);
            const QStringList paginas = clicaCadaAba(*importacao, faltas["item editor's import pages"], [&](int i) {
                const QString titulo = importacao->tabText(i);
                const QStringList inferior = faltasDaPaginaInferior(d);
                for (const QString& falta : inferior + faltasDaJanela(QStringLiteral("item editor, ") + titulo, d, nullptr, 0))
                    faltas["item editor's import pages"] << titulo + QStringLiteral(": ") + falta;
            });
            EXPECT_EQ(paginas.size(), 4) << paginas.join(QLatin1Char(' ')).toStdString();
            faltas.try_emplace("item editor's import pages");
        });
    });
    exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET IMPORTACAO = 0 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");

    // the salt's item when its category controls new assets: the clerk clicks "Patrimônio" and each of
    // its pages, and each page of "Localização"; every one as high as its fields ask, nothing scrolled
    exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = 'A'"
         " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    naTela(notaDeNumero(45902), [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        ASSERT_TRUE(e.Q_Item_Entrada.locate(QStringLiteral("CODIGO_MATERIAL"), 14003));
        abre(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&] { e.b_modifica_item->click(); }, [&](QDialog& d) {
            auto* inferiores = d.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            auto* patrimonio = d.findChild<QTabWidget*>(QStringLiteral("pcPatrimonio"));
            auto* localizacao = d.findChild<QTabWidget*>(QStringLiteral("PageControl3"));
            ASSERT_TRUE(inferiores && patrimonio && localizacao);
            QStringList& falta = faltas["item editor's asset pages"];
            const int aba = inferiores->indexOf(d.findChild<QWidget*>(QStringLiteral("TabSheet1")));
            ASSERT_TRUE(inferiores->isTabVisible(aba));
            QTest::mouseClick(inferiores->tabBar(), Qt::LeftButton, {}, inferiores->tabBar()->tabRect(aba).center());
            ASSERT_EQ(inferiores->currentIndex(), aba);
            const auto medePagina = [&](const QString& titulo) {
                for (const QString& f : faltasDaPaginaInferior(d) + faltasDaJanela(QStringLiteral("item editor, ") + titulo, d, nullptr, 0))
                    falta << titulo + QStringLiteral(": ") + f;
            };
            const QStringList paginas = clicaCadaAba(*patrimonio, falta, [&](int i) {
                if (patrimonio->widget(i) == d.findChild<QWidget*>(QStringLiteral("tsLocalizacao")))
                    clicaCadaAba(*localizacao, falta, [&](int j) { medePagina(patrimonio->tabText(i) + QStringLiteral(" - ") + localizacao->tabText(j)); });
                else
                    medePagina(patrimonio->tabText(i));
                // "Gerar CIAP" ticked shows the credit's values beside the instalments
                if (patrimonio->widget(i) == d.findChild<QWidget*>(QStringLiteral("tsCiap"))) {
                    auto* caixa = d.findChild<QCheckBox*>(QStringLiteral("chkGerarCiap"));
                    ASSERT_NE(caixa, nullptr);
                    QTest::mouseClick(caixa, Qt::LeftButton, {}, QPoint(caixa->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 1, caixa->height() / 2));
                    EXPECT_TRUE(caixa->isChecked());
                    EXPECT_TRUE(d.findChild<QWidget*>(QStringLiteral("DBValorCredito"))->isVisible());
                    medePagina(QStringLiteral("CIAP com Gerar CIAP"));
                }
            });
            EXPECT_GE(paginas.size(), 4) << paginas.join(QLatin1Char(' ')).toStdString();
            faltas.try_emplace("item editor's asset pages");
        });
    });
    exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET CONTROLE_PATRIMONIAL = 0, OPERACAO_CONTROLE_PATRIMONIAL = NULL"
         " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");

    // the title detail from the editor's titles tab
    titulosDoUsuarioDemo(nota);
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.PageControl1->setCurrentWidget(e.TabSheetCusto);
        abre(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&] { e.b_modifica_vencimento->click(); },
             [&](QDialog& d) { mede("title detail", d, nullptr, 0); });
    });

    // the supplier's open advances from the titles' "+" of an invoice whose value is distributed and
    // has no titles yet: every column of the list and every text of its rows in sight
    {
        framework::ScopedFormFactory<INota_Entrada_Detalhe_Titulo_Adiantamento> adiantamentoReal(criaNota_Entrada_Detalhe_Titulo_Adiantamento);
        const int distribuida = notaDeNumero(45871);
        exec(QStringLiteral("UPDATE KAVRO_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(distribuida));
        exec(QStringLiteral("DELETE FROM KAVRO_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(distribuida));
        naTela(distribuida, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            e.PageControl1->setCurrentWidget(e.TabSheetCusto);
            ASSERT_TRUE(e.b_add_vencimento->isEnabled());
            abre(QStringLiteral("TF_Nota_Entrada_Detalhe_Titulo_Adiantamento"), [&] { e.b_add_vencimento->click(); }, [&](QDialog& d) {
                mede("advances", d, d.findChild<QTableView*>(QStringLiteral("DBGrid1")), 3);
                faltas["advances"] << gradesInteiras(d);
            });
        });
    }

    // the carrier's CT-e, its header with the transport tab; the invoice with divergences on its
    // conference tab; the cattle invoice's financial tab, its distribution and its title
    naTela(notaDeNumero(33120), [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        mede("CT-e editor", e, e.view_ItensEntrada, 1);
        if (e.PageControl2->isVisible() && e.PageControl2->currentWidget()->layout()->count() == 0)
            faltas["CT-e editor"] << QStringLiteral("the header tab has no body");
    });
    naTela(notaDeNumero(45902), [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.PageControl1->setCurrentWidget(e.TabSheetConferencia);
        mede("editor's conference", e, e.view_Conferencia, 1);
        faltas["editor's conference"] << textosPintados(*e.view_Conferencia);
    });
    naTela(notaDeNumero(45871), [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.PageControl1->setCurrentWidget(e.TabSheetCusto);
        mede("editor's distribution", e, e.view_DistribuicaoCusto, 1);

    });

    // the distribution dialog of the invoice with divergences, none of its value distributed yet: the
    // value it proposes whole in its box and its caption in the title bar
    naTela(notaDeNumero(45902), [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.PageControl1->setCurrentWidget(e.TabSheetCusto);
        abre(QStringLiteral("TF_Nota_Entrada_Detalhe_Custo_Novo"), [&] { e.b_AdicionaCusto->click(); }, [&](QDialog& d) {
            mede("distribution dialog", d, nullptr, 0);
            faltas["distribution dialog"] << textosCortados(d);
        });
    });

    // the import form of the supplier's NF-e 7401 once the clerk typed the entry date and category 2
    {
        framework::ScopedFormFactory<xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo> importacaoReal(xmlimport::criaImportacaoV3);
        TF_Nota_Entrada_Novo& w = formMostrado();
        w.pgPrincipal->setCurrentWidget(w.tsImportacaoXML);
        w.btnLocaliza->click();
        // the list once its documents are read: the frame on the screen, every column and cell whole
        mede("workspace's XML list", w, w.grd_ImportacaoXml, 4);
        faltas["workspace's XML list"] << colunasForaDaGrade(*w.grd_ImportacaoXml);
        // a day of more documents than the list shows at once: the scroll bar beside the rows
        // takes its room and the columns still fit
        for (int copia = 1; copia <= 10; ++copia)
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CODIGO_EMPRESA, NSU, HANDLE, CHAVE,"
                                " DHEMI, TIPO_CONSULTA, SERIE, NNF, SITUACAO_NFE, VALOR_TOTAL, CNPJ_EMITENTE, NOME_EMITENTE,"
                                " CIENCIAOPERACAO_CONFIRMADA, XML_DOWNLOAD, ARQUIVO_XML_INVALIDO, DATA_HORA_CRIACAO,"
                                " CHAVE_IMPORTADAMANUAL, IGNORAR_IMPORTACAO, ORIGEM_XML)"
                                " SELECT ID_MDECONSULTARETORNO + %1, CODIGO_EMPRESA, NSU, HANDLE, SUBSTR(CHAVE, 1, 40) || '%2', DHEMI,"
                                " TIPO_CONSULTA, SERIE,"
                                " NNF + %1, SITUACAO_NFE, VALOR_TOTAL, CNPJ_EMITENTE, NOME_EMITENTE, CIENCIAOPERACAO_CONFIRMADA,"
                                " XML_DOWNLOAD, ARQUIVO_XML_INVALIDO, DATA_HORA_CRIACAO, CHAVE_IMPORTADAMANUAL,"
                                " IGNORAR_IMPORTACAO, ORIGEM_XML FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE NNF = 46600")
                     .arg(copia * 100000)
                     .arg(copia, 4, 10, QLatin1Char('0')));   // a key of its own: the list keeps one row a key
        w.btnLocaliza->click();
        QCoreApplication::processEvents();
        ASSERT_TRUE(w.grd_ImportacaoXml->verticalScrollBar()->isVisible()) << w.Q_ImportaXML.recordCount();
        faltas["workspace's XML list, 14 documents"] << colunasForaDaGrade(*w.grd_ImportacaoXml);
        db::Query& lista = w.Q_ImportaXML;
        ASSERT_TRUE(lista.locate(QStringLiteral("nnf"), QStringLiteral("7401")));
        QAbstractItemModel* modelo = w.grd_ImportacaoXml->model();
        ASSERT_TRUE(modelo->setData(modelo->index(lista.recNo() - 1, 0), Qt::Checked, Qt::CheckStateRole));
        // the supplier's two open advances: "Yes" to selecting them opens their list, measured and
        // closed without a choice
        dialogs->answer(ui::Button::Yes);
        bool adiantamentosVistos = false;
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3"), [&](QDialog& d) {
            adiantamentosVistos = true;
            mede("import's advances", d, d.findChild<QTableView*>(QStringLiteral("DBGrid1")), 2);
            faltas["import's advances"] << gradesInteiras(d);
            return 0;
        });
        abre(QStringLiteral("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [&] { w.b_importa_nota->click(); }, [&](QDialog& d) {
            auto* data = d.findChild<QDateEdit*>(QStringLiteral("edt_Data"));
            data->setFocus();
            QTest::keyClicks(data, QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
            auto* categoria = d.findChild<QLineEdit*>(QStringLiteral("edt_CategoriaEntrada"));
            QApplication::setActiveWindow(&d);
            categoria->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(categoria, QStringLiteral("2"));
            QTest::keyClick(categoria, Qt::Key_Tab);
            mede("import form", d, nullptr, 0);
        });
        EXPECT_TRUE(adiantamentosVistos) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        dialogs->clear();
    }

    for (const auto& [janela, lista] : faltas)
        EXPECT_TRUE(lista.isEmpty()) << janela << ":\n  " << lista.join(QStringLiteral("\n  ")).toStdString();
    EXPECT_EQ(faltas.size(), 24u) << "every window measured";
}

// The cattle invoice's items as the grid paints them: the purchase quantity and its unit beside the
// price and the total (40 head at 3.500,00; 10.000 kg of feed at 4,64205).
TEST_P(TelasDoEscriturario, TheItemsGridShowsEachItemsQuantityAndUnit)
{
    naTela(notaDeNumero(45871), [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.PageControl1->setCurrentWidget(e.TabSheetItens);
        QTableView& grade = *e.view_ItensEntrada;
        QAbstractItemModel* modelo = grade.model();
        const auto coluna = [&](const char* titulo) {
            for (int c = 0; c < modelo->columnCount(); ++c)
                if (!grade.isColumnHidden(c) && modelo->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8(titulo))
                    return c;
            return -1;
        };
        QStringList linhasPintadas;
        for (int r = 0; r < modelo->rowCount(); ++r) {
            QStringList celulas;
            for (const char* titulo : {"Quantidade", "Und", "Unitário", "Valor Total"})
                celulas << (coluna(titulo) < 0 ? QStringLiteral("(no column %1)").arg(QString::fromUtf8(titulo))
                                               : textosDaCelula(grade, modelo->index(r, coluna(titulo))).join(QLatin1Char('+')));
            linhasPintadas << celulas.join(QLatin1Char('|'));
        }
        linhasPintadas.sort();
        EXPECT_EQ(linhasPintadas, (QStringList{QStringLiteral("10.000,0000|KG|4,6420500|46.420,50"),
                                               QStringLiteral("40,0000|CB|3.500,0000000|140.000,00")}))
            << linhasPintadas.join(QStringLiteral(" / ")).toStdString();
    });
}

// The demo items in the item editor as the clerk's typing left them: "Valor Produtos" the quantity
// times the unit value, "Custo Médio Unitário" that value over the stock quantity (no credit box of
// these items is ticked, and they carry no IPI, freight, ST or DIFAL), the tax tabs' "Valor ICMS" and
// "Valor IPI" rate x base, and no empty strip of lower tabs where the item has none:
//   45871: 40 head x 3.500,00 = 140.000,00, cost 140.000,00 / 40 = 3.500,0000000, ICMS 12 % = 16.800,00;
//          10.000 kg x 4,64205 = 46.420,50, cost 46.420,50 / 10.000 = 4,6420500, no ICMS (situation 040);
//   45902: 2.900 kg x 31,831034 = 92.309,9986, to the cent 92.310,00; cost 92.310,00 / 2.900 = 31,8310345,
//          ICMS 92.310,00 x 7 % = 6.461,70;
//   IPI rate 0 on base 0: 0,00 on every item.
TEST_P(TelasDoEscriturario, TheItemEditorShowsEachDemoItemsGoodsValueAndUnitCost)
{
    const struct {
        int nota;
        int material;
        const char* valorProdutos;
        const char* custoMedio;
        const char* valorIcms;
    } casos[] = {
        {45871, 14001, "140.000,00", "3.500,0000000", "16.800,00"},
        {45871, 14002, "46.420,50", "4,6420500", "0,00"},
        {45902, 14003, "92.310,00", "31,8310345", "6.461,70"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.material);
        naTela(notaDeNumero(c.nota), [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            ASSERT_TRUE(e.Q_Item_Entrada.locate(QStringLiteral("CODIGO_MATERIAL"), c.material));
            abre(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&] { e.b_modifica_item->click(); }, [&](QDialog& d) {
                auto& f = dynamic_cast<TF_Nota_Entrada_Detalhe_Item_Novo&>(d);
                EXPECT_EQ(f.DBEdit14->text().toStdString(), c.valorProdutos);
                EXPECT_EQ(f.DBEdit10->text().toStdString(), c.custoMedio);
                // the ICMS and IPI tabs as the clerk clicks them
                const auto valorNaAba = [&](const char* aba, const char* edit) {
                    f.PageControl4->setCurrentWidget(f.findChild<QWidget*>(QString::fromLatin1(aba)));
                    const auto* valor = f.findChild<QLineEdit*>(QString::fromLatin1(edit));
                    return valor ? valor->text().toStdString() : std::string("(no ") + edit + ")";
                };
                EXPECT_EQ(valorNaAba("TabSheet10", "DBEdit44"), c.valorIcms);
                EXPECT_EQ(valorNaAba("TabSheet12", "DBEdit48"), "0,00");
                // none of the lower tabs is the item's: no strip of tabs is left below the taxes
                EXPECT_FALSE(f.PageControl1->isVisible());
                if (c.nota != 45902)
                    return;
                // "Aplicação Direta" gives the item its cost distribution tab, and taking it back hides the
                // strip again (the salt has no distribution rows that would keep the box ticked)
                f.cbTipoAplicacao->click();
                EXPECT_TRUE(f.PageControl1->isVisible()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
                EXPECT_EQ(f.PageControl1->tabText(f.PageControl1->currentIndex()).toStdString(), "Distribuição Financeira");
                f.cbTipoAplicacao->click();
                EXPECT_FALSE(f.PageControl1->isVisible());
            });
        });
    }
}

// The texts of a grid's column whose title is `titulo`, row by row as the grid shows them.
QStringList textosDaColuna(const QTableView& grade, const QString& titulo)
{
    const QAbstractItemModel* m = grade.model();
    QStringList textos;
    for (int c = 0; c < m->columnCount(); ++c) {
        if (grade.isColumnHidden(c) || m->headerData(c, Qt::Horizontal).toString() != titulo)
            continue;
        for (int r = 0; r < m->rowCount(); ++r)
            textos << m->index(r, c).data(Qt::DisplayRole).toString();
    }
    return textos;
}

// Each tab of the fiscal-document manager as its entry opens it on the demo's documents (the NFS-e
// of company 810): the window inside the screen with nothing scrolled, its captions whole, and its
// grid's cells whole side by side.
TEST_P(TelasDoEscriturario, EachTabOfTheManagerFitsTheScreenWithItsCellsWhole)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768));
    const int nfe = linhas(QStringLiteral("SELECT ID_NOTA_FISCAL FROM KAVRO_NFE.NOTA_FISCAL WHERE CODIGO_EMPRESA = 1 AND SERIE = '1'"
                                          " AND NUMERO_DOCUMENTO = 900001"))
                        .value(0)
                        .toInt();
    const int nfse = linhas(QStringLiteral("SELECT ID_NOTA_FISCAL FROM KAVRO_NFE.NOTA_FISCAL WHERE CODIGO_EMPRESA = 810"
                                           " AND NUMERO_DOCUMENTO = 8101"))
                         .value(0)
                         .toInt();
    ASSERT_NE(nfe, 0);
    ASSERT_NE(nfse, 0);
    struct Caso {
        const char* aba;
        int empresa;
        int chave;   // the IN-list key the entry reads, 0 for none
        QVariantList numeros;
        std::function<void(edoc::IImplementsEdoc&)> abre;
    };
    const Caso casos[] = {
        {"NFe", 1, 0, {}, [nfe](edoc::IImplementsEdoc& g) { g.gerenciarNFe(nfe); }},
        {"CTe", 1, 15, {8203.0, 8205.0}, [](edoc::IImplementsEdoc& g) { g.gerenciarCTe(); }},
        {"Viagem", 1, 14, {8201.0}, [](edoc::IImplementsEdoc& g) { g.gerenciarViagem(); }},
        {"MDFe", 1, 16, {79801.0, 79802.0}, [](edoc::IImplementsEdoc& g) { g.gerenciarMDFe(); }},
        {"Romaneio", 1, 14, {9502.0}, [](edoc::IImplementsEdoc& g) { g.gerenciarRomaneio(); }},
        {"NFSe", 810, 41, {double(nfse)}, [](edoc::IImplementsEdoc& g) { g.gerenciarNFSe(41); }},
    };
    std::map<std::string, QStringList> faltas;
    for (const Caso& c : casos) {
        const QString janela = QStringLiteral("manager tab ") + QLatin1String(c.aba);
        if (c.chave) {
            core::limpaClausulaIn(c.chave);
            for (const QVariant& n : c.numeros)
                core::insereClausulaIn(c.chave, n.toDouble());
        }
        edoc::GerenciadorEdoc g = edoc::criarGerenciadorEdocEmpresa(false, c.empresa);
        ASSERT_NE(g, nullptr) << c.aba;
        abre(QStringLiteral("F_eDoc_Nativo"), [&] { c.abre(*g); }, [&](QDialog& d) {
            QStringList lista = faltasDaJanela(janela, d, nullptr, 0);
            lista << gradesInteiras(d);
            // the situations read as the workspace's list reads them, in capitals; the modes as the
            // mode box names them
            QStringList situacoes, modos;
            if (auto* rotulo = d.findChild<QLabel*>(QStringLiteral("DBTextSituacao")); rotulo && rotulo->isVisible())
                situacoes << rotulo->text();
            for (auto* g : d.findChildren<QTableView*>())
                if (g->isVisible()) {
                    situacoes << textosDaColuna(*g, QStringLiteral("Situação"));
                    modos << textosDaColuna(*g, QStringLiteral("Modo"));
                }
            if (situacoes.isEmpty())
                lista << QStringLiteral("no situation shown");
            for (const QString& t : situacoes)
                if (t != t.toUpper())
                    lista << QStringLiteral("situation not in capitals: ") + t;
            for (const QString& t : modos)
                if (t != QLatin1String("Normal"))
                    lista << QStringLiteral("mode reads: ") + t;
            faltas[janela.toStdString()] = lista;
        });
        if (c.chave)
            core::limpaClausulaIn(c.chave);
    }
    for (const auto& [janela, lista] : faltas)
        EXPECT_TRUE(lista.isEmpty()) << janela << ":\n  " << lista.join(QStringLiteral("\n  ")).toStdString();
    EXPECT_EQ(faltas.size(), std::size(casos)) << "every tab measured";
}

// Each column of the lists reads one way: the workspace's situations in capitals, the plant's own
// NF-e 900002 ("DIGITAÇÃO") as the invoices beside it; the XML documents' emission as a date and a
// time on every row, each document on one line.
TEST_P(TelasDoEscriturario, EachColumnOfTheListsReadsOneWay)
{
    TF_Nota_Entrada_Novo& f = formMostrado();
    abreTudo(f);
    const QStringList situacoes = textosDaColuna(*f.grd_NotasEntrada, QStringLiteral("Situação"));
    ASSERT_FALSE(situacoes.isEmpty());
    EXPECT_TRUE(situacoes.contains(QStringLiteral("DIGITAÇÃO"))) << situacoes.join(QLatin1Char(' ')).toStdString();
    for (const QString& s : situacoes)
        EXPECT_EQ(s.toStdString(), s.toUpper().toStdString());

    f.pgPrincipal->setCurrentWidget(f.tsImportacaoXML);
    f.btnLocaliza->click();
    QCoreApplication::processEvents();
    const QStringList emissoes = textosDaColuna(*f.grd_ImportacaoXml, QStringLiteral("Emissão"));
    ASSERT_GE(emissoes.size(), 2);
    const QRegularExpression dataEHora(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"));
    for (const QString& e : emissoes)
        EXPECT_TRUE(dataEHora.match(e).hasMatch()) << e.toStdString();
    EXPECT_FALSE(f.grd_ImportacaoXml->wordWrap());
    for (int r = 0; r < f.grd_ImportacaoXml->model()->rowCount(); ++r)
        EXPECT_EQ(f.grd_ImportacaoXml->rowHeight(r), f.grd_ImportacaoXml->verticalHeader()->defaultSectionSize()) << r;
}

TEST_P(TelasDoEscriturario, TabGoesThroughEachFormInTheOrderOfTheScreen)
{
    const int nota = notaComItensETitulos();
    ASSERT_NE(nota, 0);
    std::map<std::string, QString> erros;
    const auto confere = [&](const char* forma, QWidget* primeiro, const QStringList& esperados) {
        const QStringList volta = voltaDeTab(primeiro);
        const QString erro = ordemConfere(volta, esperados);
        if (!erro.isEmpty())
            erros[forma] = erro + QStringLiteral("\n  walk: ") + volta.join(QLatin1Char(' '));
    };

    TF_Nota_Entrada_Novo& f = formMostrado();
    abreTudo(f);
    confere("workspace's filter", f.findChild<QWidget*>(QStringLiteral("Combo_Empresa")),
            {QStringLiteral("Combo_Empresa"), QStringLiteral("ComboCampo"), QStringLiteral("ComboOperador"),
             QStringLiteral("Word_Search"), QStringLiteral("DataInicialEd"), QStringLiteral("DataFinalEd"),
             QStringLiteral("CkbAbertas"), QStringLiteral("CkbDenegadas"), QStringLiteral("ChkAgAnalise"), QStringLiteral("ChkAnalisado"),
             QStringLiteral("CkbFechadas"),
             QStringLiteral("pgPrincipal"), QStringLiteral("grd_NotasEntrada")});
    abre(QStringLiteral("F_FiltroGlobal"), [&] { f.B_Filtro->click(); }, [&](QDialog& d) {
        confere("filter", d.findChild<QWidget*>(QStringLiteral("ListFieldWhere")),
                {QStringLiteral("ListFieldWhere"), QStringLiteral("MemoWhere"), QStringLiteral("PageControl1")});
    });
    novo([&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // the header's fields, the document numbers as the configuration places them, the currency,
        // the tabs, the items grid, the observations and the values in their tab order
        confere("editor", e.DBEdit5,
                {QStringLiteral("DBEdit5"), QStringLiteral("DBEdit1"), QStringLiteral("DBEdtCNPJPessoa"), QStringLiteral("DBEdit28"),
                 QStringLiteral("DBEdtModeloDocumento"), QStringLiteral("DBEdit2"), QStringLiteral("DBEdit3"),
                 QStringLiteral("DBEditNotaEntrada"), QStringLiteral("dbDataEmissao"),
                 QStringLiteral("DBDateEdit1"), QStringLiteral("DBEdit25"), QStringLiteral("DBEdit31"), QStringLiteral("dbNFOrigem"),
                 QStringLiteral("PageControl1"), QStringLiteral("view_ItensEntrada"), QStringLiteral("DBMemoObservacoes"),
                 QStringLiteral("DBEdit7"), QStringLiteral("DBEdit27"), QStringLiteral("DBEdit29"), QStringLiteral("DBEdit8"),
                 QStringLiteral("DBEdit9"), QStringLiteral("DBEditValorTotal")});
        abre(QStringLiteral("F_PesquisaGlobal5"), [&] { e.b_fornecedor->click(); }, [&](QDialog& d) {
            confere("look-up", d.findChild<QWidget*>(QStringLiteral("ComboBox1")),
                    {QStringLiteral("ComboBox1"), QStringLiteral("Word_Search"), QStringLiteral("DBGrid1"), QStringLiteral("B_OK")});
        });
    });

    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // Tab in the observations goes on to the next field and types nothing
        const QString antes = e.DBMemoObservacoes->toPlainText();
        e.DBMemoObservacoes->setFocus(Qt::TabFocusReason);
        QTest::keyClick(e.DBMemoObservacoes, Qt::Key_Tab);
        EXPECT_NE(e.focusWidget(), e.DBMemoObservacoes);
        EXPECT_EQ(e.DBMemoObservacoes->toPlainText(), antes);

        // the ICMS rate stays locked as the demo's automatic entry taxes leave it: leaving the code
        // field unchanged applies no rule again
        abre(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&] { e.b_modifica_item->click(); }, [&](QDialog& d) {
            confere("item editor", d.findChild<QWidget*>(QStringLiteral("DBEdit1")),
                    {QStringLiteral("DBEdit1"), QStringLiteral("DBLookupComboBox1"), QStringLiteral("DBEdit13"),
                     QStringLiteral("DBEdit3"), QStringLiteral("DBEdit14"), QStringLiteral("DBEdit15"), QStringLiteral("DBEdit12"),
                     QStringLiteral("DBEdit17"), QStringLiteral("DBEdit9"), QStringLiteral("DBEdit2"), QStringLiteral("PageControl4"),
                     QStringLiteral("DBEdit44")});
            EXPECT_FALSE(d.findChild<QWidget*>(QStringLiteral("DBEdit4"))->isEnabled());
            // the item has none of the lower tabs: their page control is hidden and Tab never stops on it
            EXPECT_FALSE(d.findChild<QWidget*>(QStringLiteral("PageControl1"))->isVisible());
        });
    });

    // the title detail from the editor's titles tab: its values in the order of their two columns, the
    // left one down from "Vencimento Original" (the invoice's title keeps its emission), then the right
    // one, the daily discount after the discount (a discount left at zero hands it the focus; its type
    // and date wait for a discount)
    titulosDoUsuarioDemo(nota);
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.PageControl1->setCurrentWidget(e.TabSheetCusto);
        abre(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&] { e.b_modifica_vencimento->click(); }, [&](QDialog& d) {
            EXPECT_FALSE(d.findChild<QWidget*>(QStringLiteral("DBDateEdit1"))->isEnabled());
            confere("title detail", d.findChild<QWidget*>(QStringLiteral("DBDateEdit2")),
                    {QStringLiteral("DBDateEdit2"), QStringLiteral("DBDateEdit3"), QStringLiteral("DBEdit7"), QStringLiteral("DBEdit4"),
                     QStringLiteral("dbMultaPerc"), QStringLiteral("dbMoraPerc"), QStringLiteral("DBEdit12"), QStringLiteral("DBEdit8"),
                     QStringLiteral("DBEdit9"), QStringLiteral("DBEdit14"), QStringLiteral("dbEdtTaxaBoleto"),
                     QStringLiteral("AdrockDBCalcEdit4"), QStringLiteral("DBEdit16"), QStringLiteral("DBEdit10"), QStringLiteral("DBEdit11"),
                     QStringLiteral("edmObservacao")});
        });
    });

    for (const auto& [forma, erro] : erros)
        ADD_FAILURE() << forma << ": " << erro.toStdString();
}

KAVRO_DB_TEST_SUITE(TelasDoEscriturario);

} // namespace
