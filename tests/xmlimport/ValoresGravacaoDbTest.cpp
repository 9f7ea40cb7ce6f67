// Hostile numbers through each road into the import's save, on the third generation's form as a clerk
// works it: the supplier's XML, the stock quantity a complement category lets the clerk type, and the
// conversion factor typed into its column. Each is refused with its field named and the database is
// left as it was, whole; a zero quantity of a value-only complement is kept, as the category allows.
#include "DocumentosTeste.h"
#include "InstantaneoBanco.h"
#include "ManifestacaoTeste.h"
#include "core/CoreDbTest.h"
#include "framework/widgets/GradeBandas.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/ColumnNumbers.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;
using Form = TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo;

constexpr int kCategoriaCompra = 4;
constexpr int kCategoriaComplemento = 30;

struct Hostil {
    const char* texto;   // as the clerk types it
    const char* recusa;  // a piece of the refusal's text
};

class ValoresGravacaoDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        inbound::vImportacaoMultiCTe = false;
        setWorkstationClock([] { return QDateTime(QDate(2024, 3, 10), QTime(9, 0)); });
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (1, 'Matriz', '44555666000199', 'MT')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (5, 'Frigorífico Exemplo', 'J', '11222333000181')");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE, CGC) VALUES (10, 'Frigorífico Exemplo', 5, '11222333000181')");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (4, 'Compra de insumos')");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, NOTA_COMPLEMENTO) VALUES (30, 'Complemento de valor', 1)");
        exec("INSERT INTO KAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('KG', 'Quilo')");
        exec("INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (1, 'Central', 1)");
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO, APLICACAO_DIRETA, CODIGO_ALMOXARIFADO)"
             " VALUES (100, 'Sal grosso', 'KG', 'D', 0, 1)");
        exec("INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO) VALUES (100, 1)");
        exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (100, 'KG', 1)");
        exec("INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR) VALUES (100, 10, 'A1')");
        exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES (1102, 'Compra', 'FE', 'E')");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('000', 'Tributada', 1)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, OPERACAO) VALUES ('049', 'Outras', 3, 'E')");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, OPERACAO)"
             " VALUES ('98', 'Outras', 3, 'E')");
        int id = 0;
        for (int categoria : {kCategoriaCompra, kCategoriaComplemento}) {
            ++id;
            const QString c = QString::number(categoria), n = QString::number(id);
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.DEPARA_NATUREZA_OPERACAO (ID_DEPARA_NATUREZA_OPERACAO, SEQUENCIAL_CATEGORIA_ENTRADA,"
                                " CODIGO_NATUREZA_OPERACAO_DE, CODIGO_NATUREZA_OPERACAO_PARA) VALUES (%1, %2, '5102', '1102')").arg(n, c));
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA (ID_DEPARA_ST, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_ST_DE,"
                                " CODIGO_ST_PARA) VALUES (%1, %2, '000', '000')").arg(n, c));
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI (ID_DEPARA_ST_IPI, SEQUENCIAL_CATEGORIA_ENTRADA,"
                                " CODIGO_SITUACAO_IPI_DE, CODIGO_SITUACAO_IPI_PARA) VALUES (%1, %2, '049', '049')").arg(n, c));
        }
    }
    void TearDown() override
    {
        setWorkstationClock({});
        U_Nota_Entrada_DE_PARA_Produtos_V3_Novo::vTipoDocumentoXML.clear();
        CoreDbTest::TearDown();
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
    // Types into the item grid's cell of `campo` on the first row: F2 opens its editor, Enter closes it.
    static void digitaNaGrade(framework::TcxGradeBandas& grade, const QString& campo, const QString& texto)
    {
        grade.focaCampo(campo);
        QTest::keyClick(&grade, Qt::Key_F2);
        QWidget* celula = grade.indexWidget(grade.currentIndex());
        auto* editor = qobject_cast<QLineEdit*>(celula);
        if (!editor && celula)
            editor = celula->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << "no editor in the column " << campo.toStdString();
        editor->selectAll();
        QTest::keyClicks(editor, texto);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The form on the document as the workspace hands it over.
    static std::unique_ptr<INota_Entrada_DE_PARA_Produtos_V3_Novo> abre(const QString& xml)
    {
        auto f = criaImportacaoV3(nullptr);
        f->CodigoEmpresa = 1;
        f->setXml(xml);
        f->ExecutaWS(QStringLiteral("NFE"));
        f->nEspecie = QStringLiteral("NFE");
        f->nChaveAcesso = kChaveNFeTeste;
        f->codigo_fornecedor = 10;
        return f;
    }
    // The form shown (false when the document was refused before it showed); the clerk types the entry date and the category, the PIS/COFINS code the
    // document lacks into its column, then does `trabalho`.
    static bool naTela(ui::ScopedScriptedDialogs& dialogos, INota_Entrada_DE_PARA_Produtos_V3_Novo& f, int categoria,
                       const std::function<void(Form&, framework::TcxGradeBandas&)>& trabalho)
    {
        bool mostrou = false;
        dialogos.answerDialog(QStringLiteral("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [&](QDialog& d) {
            mostrou = true;
            auto& form = dynamic_cast<Form&>(d);
            auto* data = form.findChild<QDateEdit*>(QStringLiteral("edt_Data"));
            data->setFocus();
            QTest::keyClicks(data, QStringLiteral("10032024"));
            EXPECT_EQ(data->date(), QDate(2024, 3, 10));
            digita(*form.findChild<QLineEdit*>(QStringLiteral("edt_CategoriaEntrada")), QString::number(categoria));
            auto& grade = *form.findChild<framework::TcxGradeBandas*>(QStringLiteral("cxGrid1"));
            EXPECT_EQ(grade.model()->rowCount(), 1);
            digitaNaGrade(grade, QStringLiteral("CofinsPara"), QStringLiteral("98"));
            trabalho(form, grade);
            return int(QDialog::Rejected);
        });
        f.ShowModal();
        return mostrou;
    }
    // One hostile text typed into the cell of `campo` on the document's item, then "Importar" unless
    // the cell refused it: refused either way, nothing written.
    void digitaRecusado(int categoria, const QString& campo, const Hostil& c)
    {
        SCOPED_TRACE(c.texto);
        ui::ScopedScriptedDialogs dialogos;
        ManifestacaoTeste manifestacao;
        const InstantaneoBanco antes = instantaneoBanco(db());
        auto f = abre(nfeTeste());
        EXPECT_TRUE(naTela(dialogos, *f, categoria, [&](Form& form, framework::TcxGradeBandas& grade) {
            EXPECT_FALSE(grade.somenteLeitura(campo));
            const size_t antesDeDigitar = dialogos.shown().size();
            digitaNaGrade(grade, campo, QString::fromUtf8(c.texto));
            // a text the cell refuses never reaches the save
            if (dialogos.shown().size() == antesDeDigitar)
                form.B_Grava->click();
        }));
        recusado(dialogos, antes, c.recusa);
    }
    // A refused run: the texts the clerk was shown, none of success, and the database as it was.
    void recusado(ui::ScopedScriptedDialogs& dialogos, const InstantaneoBanco& antes, const char* recusa, const QString& lancado = {})
    {
        const QString textos = (dialogos.texts() << lancado).join(QLatin1Char('|'));
        EXPECT_TRUE(textos.contains(QString::fromUtf8(recusa))) << textos.toStdString();
        EXPECT_FALSE(textos.contains(QStringLiteral("sucesso"))) << textos.toStdString();
        EXPECT_EQ(diferencasBanco(antes, instantaneoBanco(db())), QStringList());
    }
};


// The stock quantity of a complement category, typed into "Qtde Estoque": NUMBER(15,4) keeps 11 digits
// before the comma.
TEST_P(ValoresGravacaoDb, AHostileStockQuantityTypedIntoTheGridIsRefusedWithItsCaptionAndWritesNothing)
{
    const Hostil casos[] = {
        {"-10", "O campo \"Qtde Estoque\" do item 1 (produto A1) não aceita valor negativo (-10)"},
        {"NaN", "'NaN' não é um valor de ponto flutuante válido"},
        {"Infinity", "'Infinity' não é um valor de ponto flutuante válido"},
        {"-Infinity", "'-Infinity' não é um valor de ponto flutuante válido"},
        {"1e300", "'1e300' não é um valor de ponto flutuante válido"},
        {"100000000000", "O campo \"Qtde Estoque\" do item 1 (produto A1) aceita no máximo 11 dígitos antes da vírgula"},
        {"99999999999,99996", "aceita no máximo 11 dígitos antes da vírgula"},
    };
    for (const Hostil& c : casos)
        digitaRecusado(kCategoriaComplemento, QStringLiteral("QuantidadeConvertida"), c);
}

// Quantity 0 on a value-only complement: the category asks for no quantity, the item keeps its value.
TEST_P(ValoresGravacaoDb, AZeroStockQuantityOfAComplementIsKeptWithTheItemsValue)
{
    ui::ScopedScriptedDialogs dialogos;
    ManifestacaoTeste manifestacao;
    auto f = abre(nfeTeste());
    EXPECT_TRUE(naTela(dialogos, *f, kCategoriaComplemento, [&](Form& form, framework::TcxGradeBandas& grade) {
        digitaNaGrade(grade, QStringLiteral("QuantidadeConvertida"), QStringLiteral("0"));
        form.B_Grava->click();
    }));
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Documento 123 - Dados Importados com sucesso.")});
    EXPECT_EQ(linhas("SELECT QUANTIDADE, VALOR_UNITARIO, VALOR_MERCADORIA FROM KAVRO_MAT.ITEM_ENTRADA"), QStringList{QStringLiteral("0|1000|1000")});
}

// The factor typed into "Fator" (10 kg on the document): the factor's own column takes only what is
// above 0 with 12 digits before the comma; the stock quantity it gives is checked against its own.
TEST_P(ValoresGravacaoDb, AHostileConversionFactorTypedIntoTheGridIsRefusedWithItsCaptionAndWritesNothing)
{
    const Hostil casos[] = {
        {"-1", "O campo \"Fator\" do item 1 (produto A1) não aceita valor negativo (-1)"},
        {"0", "O campo \"Fator\" do item 1 (produto A1) deve ser maior que zero (0)"},
        {"NaN", "'NaN' não é um valor de ponto flutuante válido"},
        {"Infinity", "'Infinity' não é um valor de ponto flutuante válido"},
        {"1e300", "'1e300' não é um valor de ponto flutuante válido"},
        {"1000000000000", "O campo \"Fator\" do item 1 (produto A1) aceita no máximo 12 dígitos antes da vírgula"},
        // 10 kg by a factor that the column takes: a stock quantity of 1.000.000.000.000, past its column
        {"100000000000", "O campo \"Qtde Estoque\" do item 1 (produto A1) aceita no máximo 11 dígitos antes da vírgula"},
    };
    for (const Hostil& c : casos)
        digitaRecusado(kCategoriaCompra, QStringLiteral("FatorConversao"), c);
}

// The supplier's quantity and value as the XML writes them: the reader refuses what is no amount of
// the layout, the save a quantity of 0 on a purchase; nothing is written either way.
TEST_P(ValoresGravacaoDb, AHostileQuantityOrValueInTheXmlIsRefusedWithItsFieldAndWritesNothing)
{
    struct CasoXml {
        const char* de;
        const char* para;
        const char* recusa;
    };
    const CasoXml casos[] = {
        {"<qCom>10</qCom>", "<qCom>-10</qCom>", "qCom"},
        {"<qCom>10</qCom>", "<qCom>0</qCom>", "Existem itens sem quantidade informada"},
        {"<qCom>10</qCom>", "<qCom>NaN</qCom>", "qCom"},
        {"<qCom>10</qCom>", "<qCom>Infinity</qCom>", "qCom"},
        {"<qCom>10</qCom>", "<qCom>-Infinity</qCom>", "qCom"},
        {"<qCom>10</qCom>", "<qCom>1e300</qCom>", "qCom"},
        {"<qCom>10</qCom>", "<qCom>100000000000.0000</qCom>", "qCom"},
        {"<vProd>1000.00</vProd></prod>", "<vProd>-1000.00</vProd></prod>", "vProd"},
        {"<vProd>1000.00</vProd></prod>", "<vProd>NaN</vProd></prod>", "vProd"},
        {"<vProd>1000.00</vProd></prod>", "<vProd>10000000000000.00</vProd></prod>", "vProd"},
    };
    for (const CasoXml& c : casos) {
        SCOPED_TRACE(c.para);
        ui::ScopedScriptedDialogs dialogos;
        ManifestacaoTeste manifestacao;
        QString xml = nfeTeste();
        ASSERT_TRUE(xml.contains(QLatin1String(c.de)));
        xml.replace(QLatin1String(c.de), QLatin1String(c.para));
        const InstantaneoBanco antes = instantaneoBanco(db());
        QString recusa;
        try {
            auto f = abre(xml);
            naTela(dialogos, *f, kCategoriaCompra, [&](Form& form, framework::TcxGradeBandas&) { form.B_Grava->click(); });
        } catch (const Error& e) {
            recusa = e.message();
        } catch (const Abort&) {
        }
        recusado(dialogos, antes, c.recusa, recusa);
    }
}

// The one check of a number against its column, on the columns the import writes.
TEST(ValoresColunas, ANumberIsCheckedAgainstItsColumnsDigitsAndSign)
{
    using db::NumberRefusal;
    using db::NumberSign;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Caso {
        const char* tabela;
        const char* coluna;
        QVariant valor;
        NumberSign sinal;
        std::optional<NumberRefusal::Reason> recusa;
    };
    const Caso casos[] = {
        {"KAVRO_MAT.ITEM_ENTRADA", "QUANTIDADE", 10.0, NumberSign::NotNegative, std::nullopt},
        {"KAVRO_MAT.ITEM_ENTRADA", "QUANTIDADE", 0.0, NumberSign::NotNegative, std::nullopt},
        {"KAVRO_MAT.ITEM_ENTRADA", "QUANTIDADE", -10.0, NumberSign::NotNegative, NumberRefusal::Negative},
        {"KAVRO_MAT.ITEM_ENTRADA", "QUANTIDADE", -10.0, NumberSign::Any, std::nullopt},
        {"KAVRO_MAT.ITEM_ENTRADA", "QUANTIDADE", nan, NumberSign::Any, NumberRefusal::NotANumber},
        {"KAVRO_MAT.ITEM_ENTRADA", "QUANTIDADE", inf, NumberSign::Any, NumberRefusal::NotANumber},
        {"KAVRO_MAT.ITEM_ENTRADA", "QUANTIDADE", -inf, NumberSign::Any, NumberRefusal::NotANumber},
        {"KAVRO_MAT.ITEM_ENTRADA", "QUANTIDADE", 1e300, NumberSign::Any, NumberRefusal::TooWide},
        {"KAVRO_MAT.ITEM_ENTRADA", "QUANTIDADE", 99999999999.9999, NumberSign::Any, std::nullopt},
        {"KAVRO_MAT.ITEM_ENTRADA", "QUANTIDADE", 99999999999.99996, NumberSign::Any, NumberRefusal::TooWide},
        {"KAVRO_MAT.ITEM_ENTRADA", "QUANTIDADE", -100000000000.0, NumberSign::Any, NumberRefusal::TooWide},
        {"KAVRO_MAT.ITEM_ENTRADA", "VALOR_MERCADORIA", 9999999999999.99, NumberSign::NotNegative, std::nullopt},
        {"KAVRO_MAT.ITEM_ENTRADA", "VALOR_MERCADORIA", 10000000000000.0, NumberSign::NotNegative, NumberRefusal::TooWide},
        {"KAVRO_MAT.ITEM_ENTRADA", "VALOR_MERCADORIA", QStringLiteral("1000.50"), NumberSign::NotNegative, std::nullopt},
        {"KAVRO_MAT.ITEM_ENTRADA", "VALOR_MERCADORIA", QStringLiteral("mil"), NumberSign::NotNegative, NumberRefusal::NotANumber},
        {"KAVRO_MAT.ITEM_ENTRADA", "VALOR_MERCADORIA", QVariant(), NumberSign::Positive, std::nullopt},
        {"KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO", "FATOR", 0.0, NumberSign::Positive, NumberRefusal::NotPositive},
        {"KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO", "FATOR", 0.5, NumberSign::Positive, std::nullopt},
        // a text column and an unknown one are not numbers
        {"KAVRO_MAT.ITEM_ENTRADA", "CODIGO_UNIDADE_MEDIDA", nan, NumberSign::Positive, std::nullopt},
        {"KAVRO_MAT.ITEM_ENTRADA", "NAO_EXISTE", nan, NumberSign::Positive, std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.coluna) + " " + c.valor.toString().toStdString());
        const auto r = db::numberRefusal(QLatin1String(c.tabela), QLatin1String(c.coluna), c.valor, c.sinal);
        ASSERT_EQ(r.has_value(), c.recusa.has_value());
        if (r) {
            EXPECT_EQ(r->reason, *c.recusa);
        }
    }
    EXPECT_EQ(db::numberRefusalMessage({NumberRefusal::TooWide, 1e300, 11}, QStringLiteral("Qtde Estoque"), QStringLiteral("do item 2")),
              QStringLiteral("O campo \"Qtde Estoque\" do item 2 aceita no máximo 11 dígitos antes da vírgula e o valor informado é 1E+300."
                             " Por favor, verifique!"));
}

KAVRO_DB_TEST_SUITE(ValoresGravacaoDb);

} // namespace
} // namespace kavro::test
