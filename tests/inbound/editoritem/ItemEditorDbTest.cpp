// The item editor on its own, on both databases: made through the factory with its pages and every
// control the invoice editor reaches; the header's exits (CFOP, supplier code, warehouse, direct
// application, shipment note), the size-grid copy and the asset routines the invoice editor's rules
// call. The invoice and the item are small rows of the test's own; the invoice editor's checks come
// through the context.
#include "NotaEntradaTestSupport.h"

#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editoritem/FabricaItemNota.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/itens/CabecalhoItemEntrada.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Transaction.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

QStringList paginas(const QTabWidget* t)
{
    QStringList out;
    for (int i = 0; i < t->count(); ++i)
        out << t->widget(i)->objectName() + QLatin1Char('=') + t->tabText(i);
    return out;
}

TEST(ItemEditor, MadeThroughTheFactoryWithItsPagesInOrderAndEveryControlTheEditorReaches)
{
    contextoEditorNota() = {};
    instalaItemNota();
    const auto item = framework::FormFactory<INota_Entrada_Detalhe_Item_Novo>::create();
    ASSERT_NE(dynamic_cast<TF_Nota_Entrada_Detalhe_Item_Novo*>(item.get()), nullptr);
    EXPECT_EQ(item->form().objectName(), QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"));
    EXPECT_EQ(item->form().windowTitle(), QStringLiteral("Detalhes Item Entrada"));
    for (const QString& c : INota_Entrada_Detalhe_Item_Novo::controles())
        EXPECT_NE(item->controle(c), nullptr) << c.toStdString();
    const auto& f = dynamic_cast<TF_Nota_Entrada_Detalhe_Item_Novo&>(*item);
    EXPECT_EQ(dynamic_cast<TF_Nota_Entrada_Detalhe_Item_Novo&>(*item).getMainTable(), nullptr);
    EXPECT_EQ(paginas(f.PageControl4),
              (QStringList{"TabSheet10=ICMS", "TbS_TributacaoMonofasica=Tributação Monofásica", "TSICMSST=ICMS ST", "TabSheet12=IPI",
                           "TabSheet13=PIS/COFINS", "TabSheet14=ISS", "TabIVA=IVA", "tbDifal=DIFAL", "tbPrevidencia=Previdência"}));
    EXPECT_EQ(paginas(f.PageControl1), (QStringList{"TabSheet2=Distribuição Financeira", "TabLoteValidade=Lote Validade",
                                                    "TabSheet1=Patrimônio", "TS_Importacao=Importação"}));
    QStringList patrimonio;
    for (int i = 0; i < f.pcPatrimonio->count(); ++i)
        patrimonio << f.pcPatrimonio->tabText(i);
    EXPECT_EQ(patrimonio, (QStringList{"Série e Placa (Registro)", "Depreciação", "Localização", "CIAP", "Complemento", "Agregado"}));
    // the asset tab's CIAP instalments come with it: nothing to check whatever the operation
    auto& i = dynamic_cast<TF_Nota_Entrada_Detalhe_Item_Novo&>(*item);
    for (const char* op : {"", "R", "A", "T"}) {
        i.controle_patrimonial = *op ? 1 : 0;
        i.vOperacaoControlePatrimonial = QString::fromLatin1(op);
        EXPECT_TRUE(i.validaSomaParcelaCIAPBem()) << op;
    }
}

class ItemEditorDb : public kavro::test::NotaEntradaDbTest {
protected:
    db::MemDataset notaRow;
    db::MemDataset itemRow;
    std::unique_ptr<TF_Nota_Entrada_Detalhe_Item_Novo> form;
    QStringList validados;

    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        if (IsSkipped())
            return;
        const char* const linhas[] = {
            "INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) VALUES (1102, 'Compra no estado', 'E', 'DE')",
            "INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) VALUES (2102, 'Compra fora', 'E', 'FE')",
            "INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) VALUES (3102, 'Importação', 'E', 'EI')",
            "INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) VALUES (1999, 'Sem crédito', 'E', 'DE')",
            "INSERT INTO KAVRO_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'Base 1')",
            "INSERT INTO KAVRO_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (2, 'Base 2')",
            "INSERT INTO KAVRO_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (5, 'Tipo 5')",
            "INSERT INTO KAVRO_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (6, 'Tipo 6')",
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, TIPO_MATERIAL, SITUACAO, CODIGO_ALMOXARIFADO)"
            " VALUES (9800, 'Parafuso', 'UN', 'M', 'D', 9810)",
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, TIPO_MATERIAL, SITUACAO) VALUES (9801, 'Picanha', 'KG', 'P', 'B')",
            "INSERT INTO KAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('UN', 'Unidade')",
            "INSERT INTO KAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('CX', 'Caixa')",
            "INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (9800, 'UN', 1)",
            "INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (9800, 'CX', 12)",
            "INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR) VALUES (9800, 101, 'PF-8')",
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, TIPO_MATERIAL, SITUACAO) VALUES (9802, 'Arruela', 'UN', 'M', 'D')",
            "INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR) VALUES (9802, 102, 'AR-2')",
        };
        for (const char* l : linhas)
            exec(QString::fromUtf8(l));
        exec("INSERT INTO KAVRO_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) SELECT CODIGO_CREDITO, 1102 FROM KAVRO_FIS.BASE_CREDITO_PIS_COFINS");
        exec("INSERT INTO KAVRO_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) SELECT CODIGO_CREDITO, 1102 FROM KAVRO_FIS.TIPO_CREDITO_PIS_COFINS");
        for (const char* cfop : {"2102", "3102"}) {
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (2, %1)").arg(QLatin1String(cfop)));
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (6, %1)").arg(QLatin1String(cfop)));
        }

        for (const char* c : {"SEQUENCIAL_NOTA_ENTRADA", "CODIGO_EMPRESA", "CODIGO_FORNECEDOR", "eh_frete", "SEQUENCIAL_CATEGORIA_ENTRADA",
                              "codigo_pais", "TOTAL_PRODUTOS", "DESCONTOS", "FRETE", "DESPESAS_ACESSORIAS"})
            notaRow.addField(QString::fromLatin1(c), db::FieldType::Float);
        for (const char* c : {"uf_empresa", "uf_cliente_fornecedor", "SITUACAO", "CODIGO_MODELO_DOCUMENTO"})
            notaRow.addField(QString::fromLatin1(c), db::FieldType::String, 20);
        notaRow.open();
        notaRow.append();
        for (const auto& [c, v] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"SEQUENCIAL_NOTA_ENTRADA", 700}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 101}, {"eh_frete", 0},
                 {"SEQUENCIAL_CATEGORIA_ENTRADA", 1}, {"codigo_pais", 55}, {"uf_empresa", "SP"}, {"uf_cliente_fornecedor", "SP"},
                 {"SITUACAO", "A"}})
            notaRow.fieldByName(QString::fromLatin1(c)).setValue(v);
        notaRow.post();

        for (const char* c : {"SEQUENCIAL_ITEM_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA", "CODIGO_MATERIAL", "CODIGO_ALMOXARIFADO", "CODIGO_EMPRESA",
                              "CODIGO_NATUREZA_OPERACAO", "CODIGO_BASE_CREDITO", "CODIGO_TIPO_CREDITO", "APLICACAO_DIRETA",
                              "SEQUENCIAL_NOTA_SAIDA", "VALOR_UNITARIO", "VALOR_TOTAL", "QUANTIDADE", "CODIGO_TIPO_TRIBUTACAO",
                              "QUANTIDADE_CONVERSAO", "VALOR_MERCADORIA", "CODIGO_TIPO_IMPOSTO", "CODIGO_TIPO_SERVICO"})
            itemRow.addField(QString::fromLatin1(c), db::FieldType::Float);
        for (const char* c : {"NOME_MATERIAL", "NOME_ALMOXARIFADO", "DESCRICAO_BASE_CREDITO", "DESCRICAO_TIPO_CREDITO",
                              "DESCRICAO_NATUREZA_OPERACAO", "UNIDADE_ENTRADA", "DESC_UNIDADE_ENTRADA", "CODIGO_MATERIAL_FORNECEDOR",
                              "CODIGO_UNIDADE_MEDIDA", "NOTA_REMESSA", "CODIGO_SITUACAO_TRIBUTARIA"})
            itemRow.addField(QString::fromLatin1(c), db::FieldType::String, 100);
        itemRow.open();
        itemRow.append();
        itemRow.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).setValue(701);
        itemRow.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(700);

        contextoEditorNota() = {};
        contextoEditorNota().Q_Nota_Entrada = &notaRow;
        contextoEditorNota().ValidaAlmoxarifado = [this](double a, double e, double m) {
            validados << QStringLiteral("%1/%2/%3").arg(a).arg(e).arg(m);
            return a == 9810 ? QStringLiteral("Central") : QString();
        };
        form = std::make_unique<TF_Nota_Entrada_Detalhe_Item_Novo>();
        form->setMainTable(&itemRow);
    }
    void TearDown() override
    {
        form.reset();
        contextoEditorNota() = {};
        NotaEntradaDbTest::TearDown();
    }
    void nota(const char* campo, const QVariant& v)
    {
        notaRow.edit();
        notaRow.fieldByName(QString::fromLatin1(campo)).setValue(v);
        notaRow.post();
    }
    QVariant item(const char* campo) { return itemRow.fieldByName(QString::fromLatin1(campo)).value(); }
    void poe(const char* campo, const QVariant& v) { itemRow.fieldByName(QString::fromLatin1(campo)).setValue(v); }
    // Runs an exit; true when it ended with the silent abort.
    bool abaDifal() const
    {
        const int i = form->PageControl4->indexOf(form->findChild<QWidget*>(QStringLiteral("tbDifal")));
        return form->PageControl4->isTabVisible(i);
    }
};

TEST_P(ItemEditorDb, CfopExitByStatesNatureFreightAndCountry)
{
    const struct {
        const char* caso;
        const char* ufContraparte;
        int frete;
        double pais;
        double cfop;
        QString mensagem;   // empty: accepted
    } casos[] = {
        {"same state, DE", "SP", 0, 1058, 1102, {}},
        {"same state, FE", "SP", 0, 1058, 2102, "Não pode utilizar este CFOP, pois não é de Dentro do Estado!"},
        {"abroad, FE", "EX", 0, 1058, 2102, "Não pode utilizar esta CFOP, pois não é Exportação/Importação !"},
        {"abroad, EI", "EX", 0, 1058, 3102, {}},
        {"other state, DE", "MS", 0, 1058, 1102, "Não pode utilizar este CFOP, pois não é Fora do Estado!"},
        {"other state, FE", "MS", 0, 1058, 2102, {}},
        {"freight takes any", "MS", 1, 1058, 1102, {}},
        {"not registered, country 5860 (no entry check)", "SP", 0, 5860, 1234, "CFOP inexistente !"},
        {"country 5860 skips the checks", "MS", 0, 5860, 1102, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        exec(QStringLiteral("UPDATE KAVRO.CONFIG_KAVRO SET CODIGO_PAIS_EMPRESA = %1").arg(c.pais));
        nota("uf_cliente_fornecedor", QString::fromLatin1(c.ufContraparte));
        nota("eh_frete", c.frete);
        poe("CODIGO_NATUREZA_OPERACAO", c.cfop);
        poe("DESCRICAO_NATUREZA_OPERACAO", QVariant());
        dialogs->clear();
        const bool abortou = aborta([&] { form->DBEdit18Exit(nullptr); });
        if (c.mensagem.isEmpty()) {
            EXPECT_FALSE(abortou);
            EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'|').toStdString();
            if (c.frete == 0) {
                EXPECT_FALSE(item("DESCRICAO_NATUREZA_OPERACAO").toString().isEmpty());
            }
        } else {
            EXPECT_TRUE(abortou);
            EXPECT_EQ(dialogs->texts(), QStringList{c.mensagem});
        }
    }
}

TEST_P(ItemEditorDb, CfopExitCreditBaseAndTypeAndTheEmptyEdit)
{
    // no credit base or type: the message and the four fields cleared
    poe("CODIGO_NATUREZA_OPERACAO", 1999);
    poe("CODIGO_BASE_CREDITO", 9);
    poe("DESCRICAO_BASE_CREDITO", "velha");
    poe("CODIGO_TIPO_CREDITO", 9);
    poe("DESCRICAO_TIPO_CREDITO", "velho");
    EXPECT_TRUE(aborta([&] { form->DBEdit18Exit(nullptr); }));
    EXPECT_EQ(dialogs->texts(), QStringList{"É necessário parametrizar a Base de Crédito e o Tipo de Crédito no cadastro de Natureza de "
                                            "Operação, para o CFOP 1999! Por favor, verifique!"});
    for (const char* c : {"CODIGO_BASE_CREDITO", "DESCRICAO_BASE_CREDITO", "CODIGO_TIPO_CREDITO", "DESCRICAO_TIPO_CREDITO"})
        EXPECT_TRUE(item(c).isNull()) << c;

    // a changed CFOP copies the lowest base and type; an unchanged one keeps what the item has
    poe("CODIGO_NATUREZA_OPERACAO", 2102);
    form->DBEdit18Enter(nullptr);
    poe("CODIGO_NATUREZA_OPERACAO", 1102);
    dialogs->clear();
    form->DBEdit18Exit(nullptr);
    EXPECT_EQ(item("CODIGO_BASE_CREDITO").toDouble(), 1);
    EXPECT_EQ(item("DESCRICAO_BASE_CREDITO").toString(), "Base 1");
    EXPECT_EQ(item("CODIGO_TIPO_CREDITO").toDouble(), 5);
    EXPECT_EQ(item("DESCRICAO_TIPO_CREDITO").toString(), "Tipo 5");
    poe("CODIGO_BASE_CREDITO", 2);
    poe("CODIGO_TIPO_CREDITO", 6);
    form->DBEdit18Enter(nullptr);
    form->DBEdit18Exit(nullptr);
    EXPECT_EQ(item("CODIGO_BASE_CREDITO").toDouble(), 2);
    EXPECT_EQ(item("CODIGO_TIPO_CREDITO").toDouble(), 6);

    // another state's CFOP offers DIFAL; an empty edit clears, aborts and hides it again
    nota("uf_cliente_fornecedor", QStringLiteral("MS"));
    poe("CODIGO_NATUREZA_OPERACAO", 2102);
    form->DBEdit18Exit(nullptr);
    EXPECT_TRUE(abaDifal());
    poe("CODIGO_NATUREZA_OPERACAO", QVariant());
    EXPECT_TRUE(aborta([&] { form->DBEdit18Exit(nullptr); }));
    EXPECT_TRUE(item("CODIGO_NATUREZA_OPERACAO").isNull());
    EXPECT_FALSE(abaDifal());
}

TEST_P(ItemEditorDb, SupplierCodeFoundOrNotThenUnitsAndWarehouse)
{
    form->Edit1->setText(QStringLiteral("PF-8"));
    form->Edit1Exit(nullptr);
    EXPECT_TRUE(dialogs->texts().isEmpty());
    EXPECT_EQ(item("CODIGO_MATERIAL").toDouble(), 9800);
    EXPECT_EQ(item("NOME_MATERIAL").toString(), "Parafuso");
    EXPECT_EQ(item("UNIDADE_ENTRADA").toString(), "UN");
    EXPECT_EQ(item("DESC_UNIDADE_ENTRADA").toString(), "Unidade");
    EXPECT_EQ(item("CODIGO_UNIDADE_MEDIDA").toString(), "UN") << "the material's unit without a linked order";
    EXPECT_EQ(item("CODIGO_ALMOXARIFADO").toDouble(), 9810);
    EXPECT_EQ(form->Q_Unidade.recordCount(), 2) << "the units the material converts from";

    // not found: the message, and the later steps still run for the material the row has
    poe("CODIGO_UNIDADE_MEDIDA", QVariant());
    form->Edit1->setText(QStringLiteral("XX"));
    form->Edit1Exit(nullptr);
    EXPECT_EQ(dialogs->texts(), QStringList{"Código Material Fornecedor não Cadastrado !"});
    EXPECT_EQ(item("CODIGO_MATERIAL_FORNECEDOR").toString(), "XX");
    EXPECT_EQ(item("CODIGO_UNIDADE_MEDIDA").toString(), "UN");
}

TEST_P(ItemEditorDb, WarehouseExitThroughTheEditorsCheck)
{
    poe("CODIGO_MATERIAL", 9800);
    poe("CODIGO_ALMOXARIFADO", 9810);
    form->DBEdit11Exit(nullptr);
    EXPECT_EQ(item("NOME_ALMOXARIFADO").toString(), "Central");
    EXPECT_EQ(validados, QStringList{"9810/1/9800"}) << "inserting: the invoice's company";

    poe("CODIGO_ALMOXARIFADO", 9811);   // refused by the check, which says why
    EXPECT_TRUE(aborta([&] { form->DBEdit11Exit(nullptr); }));
    EXPECT_EQ(item("NOME_ALMOXARIFADO").toString(), "Central");

    validados.clear();
    poe("CODIGO_ALMOXARIFADO", 0);
    form->DBEdit11Exit(nullptr);
    EXPECT_TRUE(validados.isEmpty()) << "code 0: no check";
    EXPECT_EQ(item("NOME_ALMOXARIFADO").toString(), QString());
}

TEST_P(ItemEditorDb, DirectApplicationRefusedForAProductAndWhileDistributionsExist)
{
    poe("CODIGO_MATERIAL", 9801);   // a product
    form->cbTipoAplicacao->setChecked(true);
    EXPECT_TRUE(aborta([&] { form->validaAplicacaoDireta(); }));
    EXPECT_EQ(dialogs->texts(), QStringList{"ATENÇÃO! Não é possível selecionar a opção Aplicação Direta pois se trata de um produto e "
                                            "Aplicação Direta somente é permitido para Material e Serviço. Por favor verifique."});
    EXPECT_FALSE(form->cbTipoAplicacao->isChecked());

    // a material flagged for direct application without an approved order: ticked and locked
    exec("UPDATE KAVRO_MAT.MATERIAL SET APLICACAO_DIRETA = 1 WHERE CODIGO_MATERIAL = 9800");
    poe("CODIGO_MATERIAL", 9800);
    form->validaAplicacaoDireta();
    EXPECT_EQ(item("APLICACAO_DIRETA").toDouble(), 1);
    EXPECT_FALSE(form->cbTipoAplicacao->isEnabled());
}

TEST_P(ItemEditorDb, UntickingDirectApplicationDeletesTheDistributionInsideTheCallersTransaction)
{
    exec("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (9861, 'MANUTENCAO')");
    exec("INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
         " CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, VALOR, CODIGO_EMPENHO) VALUES (9860, 701, 700, 9800, 9810, 50, 9861)");
    const QString conta = QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 700");
    {
        db::Transaction t(db());
        excluiDistribuicaoAplicacaoDireta(db(), 700, 9800, 9810);
        EXPECT_EQ(linhas(conta), QStringList{"0"});
        t.rollback();
    }
    EXPECT_EQ(linhas(conta), QStringList{"1"}) << "the block's COMMIT is the caller's unit: the rollback brings the rows back";

    // with distributions on the form, unticking is refused and the box ticked again
    // the item's rows by its invoice, material and warehouse
    poe("CODIGO_MATERIAL", 9800);
    poe("CODIGO_ALMOXARIFADO", 9810);
    form->reabreDistribuicao();
    ASSERT_EQ(form->Q_Objeto_Custo_Empenho().recordCount(), 1);
    form->show();
    form->cbTipoAplicacao->setChecked(false);
    dialogs->clear();
    EXPECT_TRUE(aborta([&] { form->cbTipoAplicacaoClick(nullptr); }));
    EXPECT_TRUE(form->cbTipoAplicacao->isChecked());
    EXPECT_EQ(dialogs->texts(),
              QStringList{"Não é possível desabilitar esta opção, pois existe uma ou mais distribuições financeiras relacionadas !"});
    form->hide();
}

TEST_P(ItemEditorDb, ShipmentNoteFoundOrNot)
{
    exec("INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, REMESSA_ARMAZENAGEM) VALUES (1, 'Armazenagem', 1)");
    exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, ID_ENTIDADE) VALUES (9820, 'O próprio fornecedor', 'MS', 1001)");
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL) VALUES (9830, 9800)");
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_CLIENTE, SITUACAO, SEQUENCIAL_CATEGORIA_PEDIDO)"
         " VALUES (9840, 555, 9820, 'I', 1)");
    exec("INSERT INTO KAVRO_VEN.ITEM_SAIDA_PRODUTO (ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO) VALUES (1, 9840, 9830)");
    poe("CODIGO_MATERIAL", 9800);
    poe("NOTA_REMESSA", "555");
    form->edtNotaRemessaExit(nullptr);
    EXPECT_EQ(item("SEQUENCIAL_NOTA_SAIDA").toDouble(), 9840);

    poe("NOTA_REMESSA", "556");
    EXPECT_TRUE(aborta([&] { form->edtNotaRemessaExit(nullptr); }));
    EXPECT_EQ(dialogs->texts(), QStringList{"Atenção! Nota Remessa não localizada. Por favor verifique."});
    EXPECT_TRUE(item("SEQUENCIAL_NOTA_SAIDA").isNull());

    poe("NOTA_REMESSA", QVariant());
    poe("SEQUENCIAL_NOTA_SAIDA", 9840);
    form->edtNotaRemessaExit(nullptr);
    EXPECT_TRUE(item("SEQUENCIAL_NOTA_SAIDA").isNull()) << "an empty note clears the link";
}

TEST_P(ItemEditorDb, MaterialSearchInBothFormsAndTheBlockedRowsMarked)
{
    std::vector<PedidoPesquisaItem> pedidos;
    form->pesquisaItem = [&](const PedidoPesquisaItem& p) {
        pedidos.push_back(p);
        db::Query q(db());
        q.sql() << p.sql << QStringLiteral(" ORDER BY 2");
        if (p.vincula)
            p.vincula(q);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.field(1).asString() + QLatin1Char('|') + q.fieldByName(QStringLiteral("Situação")).asString();
        // with the supplier's codes: its own materials and those no supplier codes, not another supplier's
        const QStringList esperadas = pedidos.size() == 1 ? QStringList{"9800|Desbloqueado", "9801|Bloqueado", "9802|Desbloqueado"}
                                                          : QStringList{"9800|Desbloqueado", "9801|Bloqueado"};
        EXPECT_EQ(out, esperadas);
        return QVariant(9800);
    };
    form->b_fornecedorClick(nullptr);
    exec("UPDATE KAVRO.CONFIG_KAVRO SET UTILIZA_MATERIAL_FORNECEDOR = 1");
    form->b_fornecedorClick(nullptr);
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[0].coluna, 2);
    EXPECT_TRUE(pedidos[0].corBloqueados);
    EXPECT_FALSE(pedidos[0].sql.contains(QStringLiteral("Código Fornecedor")));
    EXPECT_TRUE(pedidos[1].sql.contains(QStringLiteral("Código Fornecedor")));
    EXPECT_EQ(item("CODIGO_MATERIAL").toDouble(), 9800);
}

TEST_P(ItemEditorDb, SizeGridOfTheLinkedOrderCopiedWithDistinctKeys)
{
    exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (2026, 77)");
    exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (700, 2026, 77)");
    exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL) VALUES (9850, 2026, 77, 9800)");
    exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA_GRADE (ID_ITEM_COMPRA_GRADE, SEQUENCIAL_ITEM_COMPRA, T1, T2, DESTINO, TIPO) VALUES (1, 9850, 3, 4, 'A', 'Q')");
    exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA_GRADE (ID_ITEM_COMPRA_GRADE, SEQUENCIAL_ITEM_COMPRA, T1, T2, DESTINO, TIPO) VALUES (2, 9850, 5, 6, 'B', 'Q')");
    poe("CODIGO_MATERIAL", 9800);
    EXPECT_EQ(form->Verifica_Insercao_Automatica(), 2);
    EXPECT_EQ(linhas("SELECT COUNT(DISTINCT ID_ITEM_ENTRADA_GRADE), SUM(T1), SUM(T2) FROM KAVRO_MAT.ITEM_ENTRADA_GRADE"
                     " WHERE SEQUENCIAL_ITEM_ENTRADA = 701"),
              QStringList{"2|8|10"});
}

TEST_P(ItemEditorDb, ItemAssetsAreMadeFromTheRowAndTheInitialCodeAssetFollowsIt)
{
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA) VALUES (500, 1)");
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (9730, 'Empilhadeira', 'UN')");
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, VALOR_TOTAL, QUANTIDADE_UND) "
         "VALUES (9731, 500, 9730, 9000, 2)");
    // Code 40 already belongs to an asset of another item: the item's assets start after the greatest code.
    exec("INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA, SEQUENCIAL_ITEM_ENTRADA) VALUES (9740, 40, 2, 9999)");
    exec("INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA, SEQUENCIAL_ITEM_ENTRADA) VALUES (9741, 45, 2, 9999)");
    db::MemDataset linha;
    for (const char* c : {"SEQUENCIAL_ITEM_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA", "QUANTIDADE_UND", "VALOR_UNITARIO_ITEM", "CODIGO_BEM_INICIAL",
                          "GERAR_CIAP_BEM", "VALOR_BASE_CIAP_BEM", "CODIGO_EMPRESA"})
        linha.addField(QString::fromLatin1(c), db::FieldType::Float);
    linha.addField(QStringLiteral("DESCRICAO_BEM"), db::FieldType::String, 200);
    linha.open();
    linha.append();
    const std::pair<const char*, QVariant> valores[] = {{"SEQUENCIAL_ITEM_ENTRADA", 9731}, {"SEQUENCIAL_NOTA_ENTRADA", 500},
                                                        {"QUANTIDADE_UND", 2},           {"VALOR_UNITARIO_ITEM", 4500.0},
                                                        {"CODIGO_BEM_INICIAL", 40},      {"DESCRICAO_BEM", QStringLiteral("Empilhadeira")},
                                                        {"CODIGO_EMPRESA", 1}};
    for (const auto& [c, v] : valores)
        linha.fieldByName(QString::fromLatin1(c)).setValue(v);
    TF_Nota_Entrada_Detalhe_Item_Novo& i = *form;
    i.setMainTable(&linha);

    // Without asset control nothing is made.
    EXPECT_TRUE(i.GerarBem());
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 9731"), QStringList{"0"});

    i.controle_patrimonial = 1;
    i.vOperacaoControlePatrimonial = QStringLiteral("A");
    EXPECT_TRUE(i.GerarBem());
    EXPECT_EQ(linha.fieldByName(QStringLiteral("CODIGO_BEM_INICIAL")).asFloat(), 46);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 9731 AND CODIGO_EMPRESA = 1 "
                     "AND CODIGO_BEM IN (46, 47) AND VALOR_AQUISICAO = 4500"),
              QStringList{"2"});
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 9731 AND ID_BEM IS NOT NULL"),
              QStringList{"2"});

    linha.fieldByName(QStringLiteral("DESCRICAO_BEM")).setValue(QStringLiteral("Empilhadeira elétrica"));
    i.atualizaDadosBemPatrimonio();
    EXPECT_EQ(linhas("SELECT DESCRICAO FROM KAVRO_FIS.BEM WHERE CODIGO_BEM = 46"), QStringList{"Empilhadeira elétrica"});
    EXPECT_EQ(linhas("SELECT DESCRICAO FROM KAVRO_FIS.BEM WHERE CODIGO_BEM = 47"), QStringList{"Empilhadeira"});

    exec("BEGIN KAVRO_MAT.PKG_ITEM_ENTRADA_BEM_CIAP.GERAR_PARCELA_ITEM_ENTRADA(9731, 3, 100, 0); END;");
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = 9731"), QStringList{"3"});
    i.excluirCiapItem(9731);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA_BEM_CIAP"), QStringList{"0"});
}

// The show as one table: each case a fresh invoice state shown on the same form, as the invoice
// editor reuses it item after item.
TEST_P(ItemEditorDb, ShowLaysOutByCountryInvoiceCategoryAndFlags)
{
    exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = 'A' WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2");
    exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = 'R' WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    int estoque = 1;
    contextoEditorNota().Estoque = [&estoque] { return estoque; };
    for (const char* c : {"CODIGO_SITUACAO_TRIBUTARIA", "CODIGO_TIPO_TRIBUTACAO", "QUANTIDADE_CONVERSAO", "VALOR_MERCADORIA"})
        if (!itemRow.findField(QString::fromLatin1(c)))
            GTEST_SKIP() << "the row lacks " << c;
    const auto aba = [this](QTabWidget* t, const char* nome) {
        const int i = t->indexOf(form->findChild<QWidget*>(QString::fromLatin1(nome)));
        return t->isTabVisible(i);
    };
    const struct {
        const char* caso;
        double pais;        // CODIGO_PAIS_EMPRESA
        int codigoPais;     // the invoice's codigo_pais
        const char* situacao;
        int categoria;
        int estoque;
        const char* cst;
        bool grava, tributacao, iva, quantidade;
        int tipoTributacao;
        const char* operacao;
    } casos[] = {
        {"open invoice", 1058, 55, "A", 1, 1, "090", true, true, false, true, 0, ""},
        {"country 5860: IVA", 5860, 55, "A", 1, 1, "090", true, true, true, true, 0, ""},
        {"abroad, no Tributação", 1058, 1, "A", 1, 1, "090", true, false, false, true, 0, ""},
        {"closed: read-only", 1058, 55, "F", 1, 1, "090", false, true, false, true, 0, ""},
        {"awaiting analysis: read-only", 1058, 55, "O", 1, 1, "090", false, true, false, true, 0, ""},
        {"cancelled keeps saving", 1058, 55, "C", 1, 1, "090", true, true, false, true, 0, ""},
        {"no stock, orders or reports: values locked", 1058, 55, "A", 1, 0, "090", true, true, false, false, 0, ""},
        {"blank ICMS situation", 1058, 55, "A", 1, 1, "", true, true, false, true, -1, ""},
        {"assets of new goods", 1058, 55, "A", 2, 1, "090", true, true, false, true, 0, "A"},
        {"assets reused", 1058, 55, "A", 3, 1, "090", true, true, false, true, 0, "R"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        exec(QStringLiteral("UPDATE KAVRO.CONFIG_KAVRO SET CODIGO_PAIS_EMPRESA = %1").arg(c.pais));
        nota("codigo_pais", c.codigoPais);
        nota("SITUACAO", QString::fromLatin1(c.situacao));
        nota("SEQUENCIAL_CATEGORIA_ENTRADA", c.categoria);
        estoque = c.estoque;
        poe("CODIGO_SITUACAO_TRIBUTARIA", QString::fromLatin1(c.cst));
        poe("QUANTIDADE_CONVERSAO", 3);
        poe("VALOR_MERCADORIA", 90);
        form->ClickAdiciona = true;   // left by a previous item
        form->FormShow(nullptr);
        EXPECT_EQ(form->B_Grava->isEnabled(), c.grava);
        EXPECT_EQ(form->B_Novo->isEnabled(), c.grava);
        EXPECT_EQ(!form->GroupBox1->isHidden(), c.tributacao);
        EXPECT_EQ(aba(form->PageControl4, "TabIVA"), c.iva);
        EXPECT_EQ(aba(form->PageControl4, "TabSheet10"), !c.iva);
        EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("cbIcms"))->isHidden(), c.iva);
        if (c.iva) {
            EXPECT_EQ(form->PageControl4->currentWidget()->objectName(), QStringLiteral("TabIVA"));
        }
        // the edit's own state (a read-only invoice then locks the panels around it)
        EXPECT_EQ(!form->DBEdit13->testAttribute(Qt::WA_ForceDisabled), c.quantidade);
        EXPECT_EQ(item("QUANTIDADE_CONVERSAO").toDouble(), c.quantidade ? 3 : 0);
        EXPECT_EQ(form->V_CodigoTipoTributacao, c.tipoTributacao);
        if (c.tipoTributacao < 0) {
            EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("Edt_ValorIcmsDestacadoNfe"))->isEnabled());
        }
        EXPECT_FALSE(form->ClickAdiciona);
        EXPECT_EQ(form->pares.antigo(QStringLiteral("valor_total")).toDouble(), 90);
        EXPECT_EQ(form->controle_patrimonial, *c.operacao ? 1 : 0) << "the category read again at each show";
        EXPECT_EQ(aba(form->PageControl1, "TabSheet1"), *c.operacao != 0);
        if (*c.operacao) {
            EXPECT_EQ(form->vOperacaoControlePatrimonial, QString::fromLatin1(c.operacao));
            EXPECT_EQ(form->pcPatrimonio->currentWidget()->objectName(),
                      QString::fromLatin1(*c.operacao == 'R' ? "tsLocalizacao" : "tsSeriePlaca"));
            EXPECT_EQ(aba(form->pcPatrimonio, "tsCiap"), *c.operacao != 'R');
        }
    }
    // leaving a read-only invoice cancels what was typed
    nota("SITUACAO", QStringLiteral("F"));
    form->FormShow(nullptr);
    form->B_SairClick(nullptr);
    EXPECT_FALSE(itemRow.editing());
}

TEST_P(ItemEditorDb, SaveNeedsTheRetentionTypesAndTheCloseAsksYesNoCancel)
{
    // the retention box without tax and service type: the warning, and the form stays
    for (const char* c : {"CODIGO_TIPO_IMPOSTO", "CODIGO_TIPO_SERVICO"})
        if (!itemRow.findField(QString::fromLatin1(c)))
            GTEST_SKIP();
    form->findChild<QCheckBox*>(QStringLiteral("chkPossuiContribuicao"))->setChecked(true);
    EXPECT_TRUE(aborta([&] { form->B_GravaClick(nullptr); }));
    EXPECT_EQ(dialogs->texts(),
              QStringList{"Atenção! Esta Nota exige que seja informado o Tipo Imposto e Tipo Serviço do item da Nota de Entrada!"});
    EXPECT_TRUE(itemRow.editing());
    form->findChild<QCheckBox*>(QStringLiteral("chkPossuiContribuicao"))->setChecked(false);

    framework::CloseAction acao = framework::CloseAction::caHide;
    // Cancel: the form stays open
    dialogs->clear();
    dialogs->answer(ui::Button::Cancel);
    form->FormClose(nullptr, acao);
    EXPECT_EQ(acao, framework::CloseAction::caNone);
    EXPECT_EQ(dialogs->texts(), QStringList{"Dados alterados. Deseja gravar o registro?"});

    // No on a changed item whose cost distribution does not match: refused, the item in edit
    exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    bool rateioConfere = false;
    contextoEditorNota().Verifica_RateioItem = [&rateioConfere] { return rateioConfere; };
    poe("CODIGO_MATERIAL", 9800);
    itemRow.post();
    itemRow.edit();
    acao = framework::CloseAction::caHide;
    dialogs->answer(ui::Button::No);
    form->FormClose(nullptr, acao);
    EXPECT_EQ(acao, framework::CloseAction::caNone);
    EXPECT_TRUE(itemRow.editing());

    // ... and once it matches, No drops what was typed
    rateioConfere = true;
    acao = framework::CloseAction::caHide;
    dialogs->answer(ui::Button::No);
    form->FormClose(nullptr, acao);
    EXPECT_EQ(acao, framework::CloseAction::caHide);
    EXPECT_FALSE(itemRow.editing());
}

KAVRO_DB_TEST_SUITE(ItemEditorDb);

} // namespace
