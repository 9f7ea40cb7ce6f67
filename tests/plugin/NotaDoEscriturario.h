#pragma once
// The clerk's invoice typed on the real forms of every room, on a fresh demo database: the items
// the clerk types and the steps the tests of the clerk's invoices share.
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

namespace kavro::test::escriturario {

using namespace kavro;
using namespace kavro::inbound;
using kavro::test::Nota;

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

} // namespace kavro::test::escriturario
