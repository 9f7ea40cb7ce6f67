// The save checks of an inbound item: every refusal in its order with its message and focus, the
// pass that normalises the row, the batch CT-e import, and the asset records written last.
#include "ItensNotaTestSupport.h"
#include "inbound/itens/ComparacaoCustoItem.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "platform/core/Exceptions.h"
#include "xmlimport/IImportacaoXml.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using inbound::FocoItem;
using ui::MessageKind;

// Exercises GravacaoItemEntrada, which decides whether an item row may be saved and fills in what
// the row lacks. Each scenario starts from novoCenario, a row that passes, then changes a few
// fields or editor switches and runs confere or confereAntesDeGravar. A refusal comes back as a
// value that mostra turns into a dialog and a focus, as the editor would; in the batch import some
// refusals are raised as an Error or logged instead. The fixture's recorded calls show whether
// asset records were written, and valoresIniciais is tested apart, on a row with the real table's
// structure.
const char* const kNumerosItem[] = {
    "SEQUENCIAL_ITEM_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA", "CODIGO_MATERIAL", "CODIGO_ALMOXARIFADO", "SELECIONADO", "QUANTIDADE",
    "QUANTIDADE_UND", "QUANTIDADE_CONVERSAO", "QUANTIDADE_CAIXA", "CODIGO_NATUREZA_OPERACAO", "ICMS_DIFERIDO", "CODIGO_BASE_CREDITO",
    "CODIGO_TIPO_CREDITO", "APLICACAO_DIRETA", "VALOR_UNITARIO", "VALOR_TOTAL", "VALOR_MERCADORIA", "DESCONTO_NOTA", "VALOR_FRETE",
    "DESPESAS_ACESSORIAS", "VALOR_ICMS_ST", "VALOR_ICMS_ST_RETIDO", "CODIGO_AGREGADO", "ID_AGREGADO", "TIPO_DI",
    "BASE_CALCULO_IMPORTACAO", "DESPESAS_ADUANEIRAS", "IOF", "ID_ENTIDADE_EXPORTADOR", "CODIGO_MARCA_BEM", "ID_MARCA_BEM",
    "CODIGO_MODELO_BEM", "ID_MODELO_BEM", "CODIGO_BEM", "ID_CATEGORIA_BEM", "CALCULAR_DEPRECIACAO", "GERAR_CIAP_BEM",
    "VALOR_BASE_CIAP_BEM", "NUMERO_PARCELA_CIAP_BEM", "VALOR_ORIGINAL_CIAP_BEM", "BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST",
    "ALIQUOTA_REDUCAO_ICMS_ST", "FORMATO_ICMS_ST_RETIDO", "BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO",
    "ALIQUOTA_RED_ICMS_ST_RETIDO", "ALIQUOTA_PIS", "ALIQUOTA_COFINS", "ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS",
    "VALOR_ICMS_DESTACADO_NFE", "BASE_CALCULO_PIS", "BASE_CALCULO_COFINS", "IMPRIME_OBS_LIVROS", "IMPRIME_OBS_ALIQUOTA_ICMS",
    "IMPRIME_OBS_ALIQUOTA_REDUCAO", "IMPRIME_OBS_BASE_CALCULO_ICMS", "IMPRIME_OBS_VALOR_ICMS", "IMPORT_TIPO_INTERMEDIADOR",
    "IMPORT_ID_ENTIDADE_INTER", "SEQUENCIAL_NOTA_SAIDA", "REDUCAO_ICMS", "DIFERENCIAL_ALIQUOTA", "ALIQUOTA_ICMS_INTERNO", "OPERACAO_ST_DIEF"};
// Codes such as "090" and "03" need text fields: as numbers they would lose their leading zeros.
const char* const kTextosItem[] = {"UTILIZACAO", "UNIDADE_ENTRADA", "CODIGO_SITUACAO_TRIBUTARIA", "SITUACAO_TRIBUTARIA_IPI",
                                   "SITUACAO_TRIBUTARIA_PIS", "SITUACAO_TRIBUTARIA_COFINS", "UF_DESEMBARACO", "NUMERO_DI",
                                   "LOCAL_DESEMBARACO", "UTILIZA_LOTE_VALIDADE", "DESC_AGREGADO", "NOME_ALMOXARIFADO",
                                   "IMPRIME_OBS_CST_ICMS_NOTA"};

using Valores = std::initializer_list<std::pair<const char*, QVariant>>;

// Holds the row and the invoice under test, with helpers to change them, run the checks and read
// the outcome. The editor, its item editor, the dialogs and the call record are not declared here
// and outlive a scenario, so novoCenario has to reset them.
class RegrasItemEntradaDb : public ItensNotaDbTest {
protected:
    void SetUp() override
    {
        ItensNotaDbTest::SetUp();
        if (IsSkipped())
            return;
        // This flag is global to the process, so it is cleared before and after each test; left
        // on, it would change how later tests see refusals.
        inbound::vImportacaoMultiCTe = false;
        novoCenario();
    }
    void TearDown() override
    {
        inbound::vImportacaoMultiCTe = false;
        // The rows are dropped before the base class takes down what it set up.
        item.reset();
        nota.reset();
        ItensNotaDbTest::TearDown();
    }

    // A fresh invoice, a new item row that passes every check, the editor's switches off.
    void novoCenario()
    {
        // A new dataset, not a cleared one, so neither the values nor the insert or edit state of
        // the last scenario survive.
        item = std::make_unique<db::MemDataset>();
        for (const char* c : kNumerosItem)
            item->addField(QString::fromLatin1(c), db::FieldType::Float);
        for (const char* c : kTextosItem)
            item->addField(QString::fromLatin1(c), db::FieldType::String, 60);
        for (const char* c : {"DATA_REGISTRO_DI", "DATA_DESEMBARACO"})
            item->addField(QString::fromLatin1(c), db::FieldType::Date);
        item->open();
        // Appending leaves the row in insert state, which the checks read as a new item; a test
        // for a changed item has to post and edit it first.
        item->append();
        // The purchase and stock quantities are both 10, so tests can break one without the other.
        define({{"SEQUENCIAL_ITEM_ENTRADA", 9700}, {"SEQUENCIAL_NOTA_ENTRADA", kNotaItens}, {"CODIGO_MATERIAL", kMaterialItens},
                {"CODIGO_ALMOXARIFADO", kAlmoxarifadoItens}, {"QUANTIDADE_UND", 10}, {"QUANTIDADE_CONVERSAO", 10},
                {"UNIDADE_ENTRADA", QStringLiteral("UN")}, {"CODIGO_NATUREZA_OPERACAO", 1102}, {"CODIGO_BASE_CREDITO", 1},
                {"CODIGO_TIPO_CREDITO", 1}, {"CODIGO_SITUACAO_TRIBUTARIA", QStringLiteral("090")},
                {"SITUACAO_TRIBUTARIA_IPI", QStringLiteral("03")}, {"SITUACAO_TRIBUTARIA_PIS", QStringLiteral("70")},
                {"VALOR_TOTAL", 100.0}, {"VALOR_MERCADORIA", 100.0}, {"VALOR_UNITARIO", 10.0}, {"ICMS_DIFERIDO", 0}});
        nota = std::make_unique<db::MemDataset>();
        defineNota(*nota);
        *static_cast<inbound::IEditorItensNota*>(editor.get()) = inbound::IEditorItensNota();
        // The assignment above resets only the IEditorItensNota part of the editor, so the logs
        // and the item editor's own fields are cleared one by one.
        itemEditor->focos.clear();
        editor->logLote.clear();
        itemEditor->controle_patrimonial = 0;
        itemEditor->vOperacaoControlePatrimonial.clear();
        itemEditor->respostaCiap = true;
        registro->chamadas.clear();
        dialogos.clear();
    }
    // Writes straight into the row, which has to be in insert or edit state at that moment.
    void define(Valores valores)
    {
        for (const auto& [c, v] : valores)
            item->fieldByName(QString::fromLatin1(c)).setValue(v);
    }
    // The invoice rests in a posted state between changes, hence the edit and post around the
    // values.
    void defineNotaValores(Valores valores)
    {
        nota->edit();
        for (const auto& [c, v] : valores)
            nota->fieldByName(QString::fromLatin1(c)).setValue(v);
        nota->post();
    }
    QVariant v(const char* c) const { return item->fieldByName(QString::fromLatin1(c)).value(); }
    // Built anew at each call because novoCenario replaces both datasets; an object kept from an
    // earlier scenario would still point at the old ones.
    inbound::GravacaoItemEntrada regras() { return inbound::GravacaoItemEntrada(*item, *nota, *editor, itemEditor->contextoGravacao()); }
    // Either call counts: GerarBem belongs to a new item, atualizaDadosBemPatrimonio to a changed
    // one.
    bool gerouBens() const
    {
        return registro->chamadas.contains(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo.GerarBem"))
               || registro->chamadas.contains(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo.atualizaDadosBemPatrimonio"));
    }
    // What the item editor does with a refusal: its box shown, its control focused. True when refused.
    bool mostra(const std::optional<inbound::RecusaItem>& recusa)
    {
        if (!recusa)
            return false;
        inbound::mostraRecusaItem(*recusa);
        // A refusal that points at no control leaves the list empty, so a test can tell "no focus"
        // from a focus on the wrong control.
        if (recusa->foco != FocoItem::Nenhum)
            itemEditor->focos.push_back(recusa->foco);
        return true;
    }
    // Runs the checks; true when the post goes on.
    bool passa() { return !mostra(regras().confere()); }

    std::unique_ptr<db::MemDataset> item;
    std::unique_ptr<db::MemDataset> nota;
};

TEST_P(RegrasItemEntradaDb, RefusalsInTheirOrderWithMessageAndFocus)
{
    // "prepara" turns the passing row into the faulty one; it is stored here and run later, once
    // the scenario has been made.
    struct Caso {
        const char* caso;
        std::function<void()> prepara;
        MessageKind tipo;
        const char* mensagem;
        FocoItem foco;
    };
    // Each case breaks the passing row in one respect, so the refusal it meets is the one it
    // names. Where a check sits behind others, the case also fills in what those others ask for.
    const Caso casos[] = {
        {"quantity zero, stock moved",
         [&] {
             // Both quantities are zero, which gives the message about the item's quantity. The
             // "stock quantity" case zeroes QUANTIDADE_UND alone and gets the one about the
             // conversion factor.
             define({{"QUANTIDADE_UND", 0}, {"QUANTIDADE_CONVERSAO", 0}});
             // The switch matters as much as the zero: without it a quantity of zero is accepted.
             editor->Estoque = 1;
         },
         MessageKind::Error,
         "A quantidade do item deve ser maior que zero! Por favor verifique!", FocoItem::QuantidadeCompra},
        {"quantity below zero, order required",
         [&] {
             define({{"QUANTIDADE_UND", -5}, {"QUANTIDADE_CONVERSAO", -5}});
             // A required purchase order is enough to have the quantity checked, even when no
             // stock is moved.
             editor->obriga_ordem_compra = 1;
         },
         MessageKind::Error,
         "A quantidade do item deve ser maior que zero! Por favor verifique!", FocoItem::QuantidadeCompra},
        {"stock quantity", [&] { define({{"QUANTIDADE_UND", 0}}); editor->Estoque = 1; }, MessageKind::Error,
         "Quantidade de estoque deve ser maior que ZERO!\rVerifique a quantidade de compra ou o fator de conversão(Cadastro do "
         "Material) da unidade de medida informada!",
         FocoItem::QuantidadeCompra},
        {"CFOP", [&] { define({{"CODIGO_NATUREZA_OPERACAO", 5999}}); }, MessageKind::Error,
         "É necessário informar um CFOP válido! Por favor verifique!", FocoItem::Nenhum},
        {"deferral above 100", [&] { define({{"ICMS_DIFERIDO", 100.01}}); }, MessageKind::Error,
         "Atenção! O Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!", FocoItem::Nenhum},
        {"deferral below 0", [&] { define({{"ICMS_DIFERIDO", -0.01}}); }, MessageKind::Error,
         "Atenção! O Porcentagem de ICMS Diferido não pode ser Menor que 0(zero)%. Por favor verifique!", FocoItem::Nenhum},
        {"credit base", [&] { define({{"CODIGO_BASE_CREDITO", 2}}); }, MessageKind::Error, "Base de Crédito não permitido para o CFOP 1102! ",
         FocoItem::Nenhum},
        {"ICMS situation", [&] { define({{"CODIGO_SITUACAO_TRIBUTARIA", QStringLiteral("999")}}); }, MessageKind::Error,
         "Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!", FocoItem::Nenhum},
        {"IPI situation", [&] { define({{"SITUACAO_TRIBUTARIA_IPI", QStringLiteral("77")}}); }, MessageKind::Error,
         "Código Situação Tributária de IPI não cadastrado. Por Favor verifique!", FocoItem::Nenhum},
        {"clearance state EX", [&] { define({{"UF_DESEMBARACO", QStringLiteral("EX")}}); }, MessageKind::Warning,
         "UF do desembaraço deve ser diferente de EX!", FocoItem::UfDesembaraco},
        {"import: DI type",
         [&] { defineNotaValores({{"SEQUENCIAL_CATEGORIA_ENTRADA", kCategoriaImportacao}}); }, MessageKind::Warning,
         "Para nota de importação é necessário informar o Tipo DI!", FocoItem::TipoDi},
        {"import: IOF",
         [&] {
             // The category alone makes the invoice an import; the case above stops at the missing
             // DI type for that reason.
             defineNotaValores({{"SEQUENCIAL_CATEGORIA_ENTRADA", kCategoriaImportacao}});
             // Fills the import fields but leaves the IOF null. The DI type and the customs
             // expenses are 0 and still pass, so for them zero counts as informed and only null as
             // missing.
             define({{"TIPO_DI", 0}, {"NUMERO_DI", QStringLiteral("DI1")}, {"DATA_REGISTRO_DI", QDate(2026, 1, 5)},
                     {"ID_ENTIDADE_EXPORTADOR", 5}, {"UF_DESEMBARACO", QStringLiteral("SP")}, {"LOCAL_DESEMBARACO", QStringLiteral("Santos")},
                     {"DATA_DESEMBARACO", QDate(2026, 1, 6)}, {"BASE_CALCULO_IMPORTACAO", 100.0}, {"DESPESAS_ADUANEIRAS", 0}});
         },
         MessageKind::Warning, "Para nota de importação é necessário informar o imposto sobre operações financeiras (IOF)!", FocoItem::Iof},
        {"negative unit cost", [&] { define({{"VALOR_UNITARIO", -0.01}}); }, MessageKind::Warning,
         "O Custo Médio Unitário não pode ficar negativo!  Por favor, verifique se o o valor de desconto do item não está maior que o "
         "Total de Produtos/Serviços!",
         FocoItem::Nenhum},
        {"ST with credit without base", [&] { define({{"CODIGO_SITUACAO_TRIBUTARIA", QStringLiteral("010")}}); }, MessageKind::Error,
         "Informe Base Calculo ICMS ST ", FocoItem::BaseIcmsSt},
        {"ST without credit without format", [&] { define({{"VALOR_ICMS_ST", 5.0}}); }, MessageKind::Error,
         "Quando ICMS ST Sem Aproveitamento de Crédito e for informado o valor de ICMS ST, é Obrigatório Informar o Formato!",
         FocoItem::FormatoIcmsSt},
        {"occurrence report", [&] { editor->solicita_boletim_ocorrencia = 1; }, MessageKind::Error,
         "O Material deverá pertencer ao Boletim de Ocorrência selecionado! ", FocoItem::Nenhum},
        {"CIAP original missing",
         [&] {
             // The original value is demanded under operation "T"; under "A" the base value would
             // be taken over and nothing refused.
             itemEditor->controle_patrimonial = 1;
             itemEditor->vOperacaoControlePatrimonial = QStringLiteral("T");
             define({{"GERAR_CIAP_BEM", 1}, {"VALOR_BASE_CIAP_BEM", 1000.0}, {"VALOR_ORIGINAL_CIAP_BEM", 0}});
         },
         MessageKind::Error, "Por Favor Informe o Valor Original do CIAP!", FocoItem::Nenhum},
        {"book observations", [&] { define({{"IMPRIME_OBS_LIVROS", 1}, {"IMPRIME_OBS_ALIQUOTA_ICMS", 12}}); }, MessageKind::Error,
         "Após marcar a opção \"Imprime na OBS. dos Livros\" é obrigatório preencher os campos referente ao ICMS da nota do fornecedor!",
         FocoItem::Nenhum},
        {"boxes", [&] { editor->utilizaQuantidadeCaixa = 1; }, MessageKind::Error,
         "A quantidade de \"Quantidade Caixas / Peças\" deve ser maior que zero!", FocoItem::Nenhum},
        {"storeroom of another company", [&] { define({{"CODIGO_ALMOXARIFADO", 9799}}); }, MessageKind::Error,
         "ATENÇÃO: O almoxarifado 9799 não pertence a empresa 1, ou não pertence ao material 9700! Por favor, verifique! ",
         FocoItem::Nenhum},
        {"storeroom inactive", [&] { define({{"CODIGO_ALMOXARIFADO", kAlmoxarifadoInativo}}); }, MessageKind::Error,
         "Operação não permitida! Almoxarifado 9702 desativado para o Material 9700! Verifique o cadastro de Materiais!", FocoItem::Nenhum},
        {"intermediary", [&] { define({{"IMPORT_TIPO_INTERMEDIADOR", 2}}); }, MessageKind::Warning,
         "Campo Intermediador não informado.(Aba Importação / Intermediador) \rPor favor, verifique!", FocoItem::Intermediador},
        {"remittance", [&] { editor->vRealizaApontamentoRetornoNotaRemessa = 1; }, MessageKind::Error,
         "Operação não permitida! A Categoria Nota Entrada está configurada para Realizar apontamento de Retorno por Nota de Remessa, "
         "portanto, torna-se obrigatório o preenchimento da Nota Remessa!",
         FocoItem::NotaRemessa},
        {"reduction", [&] { define({{"CODIGO_SITUACAO_TRIBUTARIA", QStringLiteral("020")}}); }, MessageKind::Error,
         "Atenção! Para CST de ICMS que utilize Redução da Base de Cálculo, é necessário informar a Aliquota de Redução.",
         FocoItem::ReducaoIcms},
        {"DIFAL double base",
         [&] {
             // Form "D" with a differential of 4 needs the internal rate, which the row does not
             // have.
             defineNotaValores({{"FORMA_CALCULO_DIFAL", QStringLiteral("D")}});
             define({{"DIFERENCIAL_ALIQUOTA", 4.0}});
         },
         MessageKind::Error,
         "Atenção! Para Forma de Base Calculo Dupla é necessário Informar a Aliquota Interna referente ao Diferencial de Alíquota.",
         FocoItem::AliquotaInterna},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        // Has to come before prepara, since it would wipe out the fault.
        novoCenario();
        c.prepara();
        EXPECT_FALSE(passa());
        // One dialog shows that the checks stop at the first refusal. The assertion is fatal
        // because back() on an empty list would be undefined.
        ASSERT_EQ(dialogos.shown().size(), 1u);
        EXPECT_EQ(dialogos.shown().back().kind, c.tipo);
        EXPECT_EQ(dialogos.shown().back().text, QString::fromUtf8(c.mensagem));
        if (c.foco == FocoItem::Nenhum)
            EXPECT_TRUE(itemEditor->focos.empty());
        else
            EXPECT_EQ(itemEditor->focos, std::vector<FocoItem>{c.foco});
        EXPECT_FALSE(gerouBens()) << "an asset record for an item that is not saved";
    }
}

// A category that moves no stock and asks for no order: the item editor locks the quantity at zero,
// and the post takes the zero it left.
TEST_P(RegrasItemEntradaDb, AZeroQuantityPassesWhereTheCategoryMovesNoStock)
{
    // The same zeros as in the first refusal case; the difference is that neither Estoque nor
    // obriga_ordem_compra is set here.
    define({{"QUANTIDADE_UND", 0}, {"QUANTIDADE_CONVERSAO", 0}});
    EXPECT_TRUE(passa()) << dialogos.texts().join('|').toStdString();
    EXPECT_TRUE(dialogos.shown().empty());
}

TEST_P(RegrasItemEntradaDb, APassNormalisesTheRowAndWritesTheAssetsLast)
{
    // Gives the PIS side alone where COFINS has a counterpart, to show which values the pass
    // copies across, and a remittance number that the pass must take out.
    define({{"UTILIZACAO", QString()}, {"ALIQUOTA_PERCENTUAL_PIS", 1.65}, {"ALIQUOTA_PERCENTUAL_COFINS", 7.6},
            {"BASE_CALCULO_PIS", 90.0}, {"SEQUENCIAL_NOTA_SAIDA", 55}});
    ASSERT_TRUE(passa()) << dialogos.texts().join('|').toStdString();
    EXPECT_TRUE(dialogos.shown().empty());
    // An empty use becomes "C".
    EXPECT_EQ(v("UTILIZACAO").toString(), QStringLiteral("C"));
    EXPECT_DOUBLE_EQ(v("QUANTIDADE").toDouble(), 10);                 // the stock unit's own quantity
    EXPECT_EQ(v("NOME_ALMOXARIFADO").toString(), QStringLiteral("Central"));
    // The row had only the PIS situation; the COFINS one is taken from it, as is the COFINS base
    // of 90 further down.
    EXPECT_EQ(v("SITUACAO_TRIBUTARIA_COFINS").toString(), QStringLiteral("70"));
    // The percentage rates 1.65 and 7.6 are carried into the general rate fields.
    EXPECT_DOUBLE_EQ(v("ALIQUOTA_PIS").toDouble(), 1.65);
    EXPECT_DOUBLE_EQ(v("ALIQUOTA_COFINS").toDouble(), 7.6);
    EXPECT_DOUBLE_EQ(v("BASE_CALCULO_COFINS").toDouble(), 90);
    EXPECT_TRUE(v("SEQUENCIAL_NOTA_SAIDA").isNull());                 // no remittance without the category's switch
    EXPECT_DOUBLE_EQ(v("OPERACAO_ST_DIEF").toDouble(), 21); // a new CFOP, no ST value
    ASSERT_FALSE(registro->chamadas.isEmpty());
    // Being the last call recorded, it shows the assets are written once the checks are through,
    // so a refusal cannot leave an asset behind.
    EXPECT_EQ(registro->chamadas.back(), QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo.GerarBem"));
    // the unit cost and the tax engine are the form's, run before the save: the save calls neither back
    EXPECT_FALSE(registro->chamadas.contains(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo.verifica_situacao(090,03,70,-)")));
    EXPECT_FALSE(registro->chamadas.contains(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo.Valor_Unitario")));

    // A row being changed updates its assets instead.
    novoCenario();
    // Post followed by edit turns the new row into a changed one.
    item->post();
    item->edit();
    ASSERT_TRUE(passa());
    EXPECT_EQ(registro->chamadas.back(), QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo.atualizaDadosBemPatrimonio"));
}

TEST_P(RegrasItemEntradaDb, NothingRunsForASelectionClickOrAnItemWithoutMaterial)
{
    // Three separate reasons to leave the row unchecked: no material, the row's own selection
    // mark, and the editor's selection mode.
    const std::function<void()> casos[] = {
        [&] { define({{"CODIGO_MATERIAL", QVariant()}}); },
        [&] { define({{"SELECIONADO", 1}}); },
        [&] { editor->vSelecao = true; },
    };
    for (const auto& prepara : casos) {
        novoCenario();
        // The deferral of 500 and the foreign storeroom would each be refused in a normal save, so
        // passing here proves the checks were skipped.
        define({{"ICMS_DIFERIDO", 500}, {"CODIGO_ALMOXARIFADO", 9799}, {"UTILIZACAO", QString()}});
        prepara();
        EXPECT_TRUE(passa());
        EXPECT_TRUE(dialogos.shown().empty());
        EXPECT_TRUE(registro->chamadas.isEmpty());
        // The default use is filled in even so, which means it is set before the checks are given
        // up.
        EXPECT_EQ(v("UTILIZACAO").toString(), QStringLiteral("C"));
    }
}

TEST_P(RegrasItemEntradaDb, DeferralBounds)
{
    // Both limits belong to the allowed range: 100 and 0 pass, a hundredth beyond either is
    // refused.
    const struct {
        double diferido;
        bool passa;
    } casos[] = {{100, true}, {0, true}, {100.01, false}, {-0.01, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.diferido);
        novoCenario();
        define({{"ICMS_DIFERIDO", c.diferido}});
        EXPECT_EQ(passa(), c.passa);
    }
}

TEST_P(RegrasItemEntradaDb, CiapOriginalValueByInstalments)
{
    // With the original value equal to the base, 48 instalments pass and 47 do not: fewer than 48
    // require an original above the base.
    const struct {
        double parcelas;
        bool passa;
        double originalDepois;
    } casos[] = {{47, false, 0}, {48, true, 1000}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.parcelas);
        novoCenario();
        itemEditor->controle_patrimonial = 1;
        itemEditor->vOperacaoControlePatrimonial = QStringLiteral("T");
        define({{"GERAR_CIAP_BEM", 1}, {"VALOR_BASE_CIAP_BEM", 1000.0}, {"VALOR_ORIGINAL_CIAP_BEM", 1000.0},
                {"NUMERO_PARCELA_CIAP_BEM", c.parcelas}});
        EXPECT_EQ(passa(), c.passa);
        // The refusal also clears the original value to 0, so it has to be typed again; on a pass
        // it stays at 1000.
        EXPECT_DOUBLE_EQ(v("VALOR_ORIGINAL_CIAP_BEM").toDouble(), c.originalDepois);
        if (!c.passa) {
            EXPECT_EQ(dialogos.texts().value(0), QStringLiteral("O Valor Original do CIAP tem que ser maior que o Valor Base do Ciap, pois a "
                                                                "Quantidade de Parcelas é menor que 48. Por Favor Verifique!"));
        }
    }
    // Operations "A" and "R" take the base as the original value; no CIAP clears it.
    novoCenario();
    itemEditor->controle_patrimonial = 1;
    itemEditor->vOperacaoControlePatrimonial = QStringLiteral("A");
    // The original starts at 0, which operation "T" refuses; here it is filled with the base of
    // 700.
    define({{"GERAR_CIAP_BEM", 1}, {"VALOR_BASE_CIAP_BEM", 700.0}, {"VALOR_ORIGINAL_CIAP_BEM", 0}});
    EXPECT_TRUE(passa());
    EXPECT_DOUBLE_EQ(v("VALOR_ORIGINAL_CIAP_BEM").toDouble(), 700);
    novoCenario();
    // With the CIAP switched off, an original value left over from before is set to 0 and the item
    // passes.
    define({{"GERAR_CIAP_BEM", 0}, {"VALOR_ORIGINAL_CIAP_BEM", 700.0}});
    EXPECT_TRUE(passa());
    EXPECT_DOUBLE_EQ(v("VALOR_ORIGINAL_CIAP_BEM").toDouble(), 0);
}

TEST_P(RegrasItemEntradaDb, BatchImportRaisesTheMarkedChecksOnly)
{
    // While the batch runs, some checks raise an Error for the import to catch and others still
    // return a refusal for the dialog; "levanta" says which is expected.
    const struct {
        const char* caso;
        std::function<void()> prepara;
        bool levanta;     // raises the batch text; otherwise the usual dialog and abort
    } casos[] = {
        {"deferral", [&] { define({{"ICMS_DIFERIDO", 100.01}}); }, true},
        {"stock quantity", [&] { define({{"QUANTIDADE_UND", 0}}); editor->Estoque = 1; }, true},
        {"reduction", [&] { define({{"CODIGO_SITUACAO_TRIBUTARIA", QStringLiteral("020")}}); }, true},
        {"storeroom", [&] { define({{"CODIGO_ALMOXARIFADO", kAlmoxarifadoInativo}}); }, false},
        {"intermediary", [&] { define({{"IMPORT_TIPO_INTERMEDIADOR", 3}}); }, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        novoCenario();
        c.prepara();
        // Set after the scenario is ready and cleared at the end of each pass, after the catch, so
        // that it is reset on both outcomes.
        inbound::vImportacaoMultiCTe = true;
        try {
            // The Error, when there is one, leaves from confere, so mostra is not reached and no
            // dialog appears.
            if (mostra(regras().confere())) {
                EXPECT_FALSE(c.levanta);
                EXPECT_EQ(dialogos.shown().size(), 1u);
            } else {
                // Neither raised nor refused: without this the case would go by unnoticed.
                ADD_FAILURE() << "passed";
            }
        } catch (const Error& e) {
            EXPECT_TRUE(c.levanta);
            // The text is the same whichever check failed; the batch does not learn the particular
            // reason from it.
            EXPECT_EQ(e.message(), QStringLiteral("Multi CTe importado com inconsistências."));
            EXPECT_TRUE(dialogos.shown().empty());
        }
        inbound::vImportacaoMultiCTe = false;
    }
    // The CFOP is not checked during the batch import.
    novoCenario();
    // The same CFOP is refused with its own message outside the batch.
    define({{"CODIGO_NATUREZA_OPERACAO", 5999}});
    inbound::vImportacaoMultiCTe = true;
    EXPECT_FALSE(passa());   // the credit base of an unknown CFOP still refuses
    // The item is still refused, so only the text can show that the CFOP check itself was left
    // out.
    EXPECT_NE(dialogos.texts().value(0), QStringLiteral("É necessário informar um CFOP válido! Por favor verifique!"));
}

TEST_P(RegrasItemEntradaDb, LotsAgainstTheItemQuantity)
{
    // A changed row whose lots do not add up: refused, or recorded on the batch row while importing.
    for (bool lote : {false, true}) {
        SCOPED_TRACE(lote);
        novoCenario();
        // Lots are compared with the item only for a material marked as using them.
        define({{"UTILIZA_LOTE_VALIDADE", QStringLiteral("S")}});
        item->post();
        item->edit();
        // The lot totals belong to the item editor and novoCenario does not empty them, so the
        // first pass's row would be counted in the second.
        itemEditor->totalLote.emptyTable();
        itemEditor->totalLote.append();
        // Lots of 8 against an item quantity of 10.
        itemEditor->totalLote.fieldByName(QStringLiteral("QUANTIDADE")).setValue(8);
        itemEditor->totalLote.post();
        inbound::vImportacaoMultiCTe = lote;
        if (lote) {
            // In the batch the mismatch does not stop the save; the editor's log is the only trace
            // of it.
            EXPECT_FALSE(mostra(regras().confereAntesDeGravar()));
            EXPECT_EQ(editor->logLote, QStringList{QStringLiteral("Multi CTe importado com inconsistências.")});
        } else {
            EXPECT_TRUE(mostra(regras().confereAntesDeGravar()));
            EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Quantidade da Nota divergente da Quantidade do Lote!")});
            // The row stays in edit, so the user can correct the quantity without losing what was
            // typed.
            EXPECT_EQ(item->state(), db::DatasetState::Edit);
        }
        inbound::vImportacaoMultiCTe = false;
    }
}

TEST_P(RegrasItemEntradaDb, AnotherCountrySkipsTheBrazilianChecksButNotTheSituation)
{
    defineNotaValores({{"CODIGO_PAIS", 1058}});
    // Each of these four values is refused on the default invoice; the country code alone lets
    // them through.
    define({{"CODIGO_NATUREZA_OPERACAO", 5999}, {"ICMS_DIFERIDO", 500}, {"CODIGO_BASE_CREDITO", 2},
            {"SITUACAO_TRIBUTARIA_IPI", QStringLiteral("77")}});
    EXPECT_TRUE(passa()) << dialogos.texts().join('|').toStdString();

    novoCenario();
    defineNotaValores({{"CODIGO_PAIS", 1058}});
    define({{"CODIGO_SITUACAO_TRIBUTARIA", QStringLiteral("999")}});
    EXPECT_FALSE(passa());
    // The wording differs from the "não cadastrado" refusal of the ordinary path: for another
    // country the ICMS situation goes through a check of its own.
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Código Situação Tributária ICMS inválido!")});
}

TEST_P(RegrasItemEntradaDb, AssetBrandAndModelAreLookedUpWithTheBrandBound)
{
    exec("INSERT INTO KAVRO_FIS.MARCA_BEM (ID_MARCA_BEM, CODIGO_MARCA_BEM, DESCRICAO) VALUES (9710, 7, 'Marca')");
    exec("INSERT INTO KAVRO_FIS.MODELO_BEM (ID_MODELO_BEM, CODIGO_MODELO_BEM, ID_MARCA_BEM, DESCRICAO) VALUES (9720, 5, 9710, 'Modelo')");
    // A second model with code 5 under another brand. A search by code alone could return 9721
    // instead of 9720.
    exec("INSERT INTO KAVRO_FIS.MODELO_BEM (ID_MODELO_BEM, CODIGO_MODELO_BEM, ID_MARCA_BEM, DESCRICAO) VALUES (9721, 5, 9711, 'Outro')");
    const struct {
        QVariant marca;
        QVariant idMarca, idModelo;
    } casos[] = {{7, 9710, 9720}, {QVariant(), QVariant(), QVariant()}};
    // Without a brand the model stays null although code 5 exists, since a model code means
    // nothing until its brand is known.
    for (const auto& c : casos) {
        novoCenario();
        define({{"CODIGO_MARCA_BEM", c.marca}, {"CODIGO_MODELO_BEM", 5}});
        ASSERT_FALSE(mostra(regras().confereAntesDeGravar()));
        EXPECT_EQ(db::convert::toFloat(v("ID_MARCA_BEM")), db::convert::toFloat(c.idMarca));
        // Null is compared apart from the number, so that a stored 0 cannot pass for "no model".
        EXPECT_EQ(v("ID_MODELO_BEM").isNull(), c.idModelo.isNull());
        EXPECT_EQ(db::convert::toFloat(v("ID_MODELO_BEM")), db::convert::toFloat(c.idModelo));
    }
}

TEST_P(RegrasItemEntradaDb, CostDistributionAgainstTheItem)
{
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, VALOR_TOTAL) VALUES (9700, 9700, 0.3)");
    // 0.1 + 0.2 is slightly more than 0.30 in binary, so an exact comparison would warn about a
    // distribution that agrees to the cent.
    const struct {
        const char* caso;
        double valorItem;
        std::vector<double> distribuido;
        const char* aviso;   // "" silent
    } casos[] = {
        {"one cent off", 100.0, {99.99}, "O total do rateio custo ( 99,99 ) não confere com o \nvalor da nota ( 100,00 ) !"},
        {"agrees", 100.0, {60.0, 40.0}, ""},
        {"0.1 + 0.2 against 0.30", 0.30, {0.1, 0.2}, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        novoCenario();
        // The rows are in the database, out of novoCenario's reach, and would add up from case to
        // case.
        exec("DELETE FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA");
        int id = 9700;
        for (double d : c.distribuido)
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, "
                                "VALOR, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, SEQUENCIAL_NOTA_ENTRADA) VALUES (%1, 9700, %2, 9700, 9701, 9700)")
                     .arg(id++)
                     .arg(d, 0, 'f', 2));
        // The distribution is compared for items of direct application, so the switch is needed
        // for the warning to appear at all.
        define({{"VALOR_TOTAL", c.valorItem}, {"VALOR_MERCADORIA", c.valorItem}, {"APLICACAO_DIRETA", 1}});
        EXPECT_TRUE(passa());   // a warning only: the item is saved
        EXPECT_EQ(dialogos.texts().join('|'), QString::fromUtf8(c.aviso));
    }
    // Agreeing values with a service-order quantity that does not match refuse the item.
    novoCenario();
    // The 0.10 and 0.20 rows of the last case are still stored and match the 0.30 set below. The
    // values therefore agree, and the check goes on to the service-order quantity: 0 against the
    // item's 10.
    defineNotaValores({{"EXIGE_OS_MNT_APLICACAO_DIRETA", 1}});
    define({{"APLICACAO_DIRETA", 1}, {"VALOR_TOTAL", 0.30}, {"VALOR_MERCADORIA", 0.30}});
    EXPECT_FALSE(passa());
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("A quantidade ( 0 ) da ordem de serviço na distribuição não confere com a \n"
                                                           "quantidade do item ( 10 ) ! Por Favor verifique!")});
    // Unlike the value warning, this refusal leaves the new row unsaved and still in insert state.
    EXPECT_EQ(item->state(), db::DatasetState::Insert);
}

// Needs no database, so it is a plain test and runs once.
TEST(ComparacaoCustoItem, AgreesToTheCent)
{
    // Amounts are compared after rounding to cents: 100.004 becomes 100.00 and agrees, 100.005
    // becomes 100.01 and does not. The nearest double to 100.005 lies just below it, so plain
    // binary rounding would wrongly let it agree.
    const struct {
        double esperado, distribuido;
        bool confere;
    } casos[] = {{0.30, 0.1 + 0.2, true}, {100, 99.99, false}, {100.004, 100, true}, {100.005, 100, false},
                 {1234.5, 1234.50000001, true}, {-10, -10.004, true}, {0, 0.01, false}};
    for (const auto& c : casos)
        EXPECT_EQ(inbound::custosItemConferem(c.esperado, c.distribuido), c.confere) << c.esperado << " / " << c.distribuido;
    EXPECT_EQ(inbound::textoCustoItem(1234567.891), QStringLiteral("1.234.567,89"));
}

TEST_P(RegrasItemEntradaDb, NewRowDefaults)
{
    // Credits IPI and the rate differential but not ICMS, the reverse of what a missing category
    // gives, so a default cannot be mistaken for the category's value.
    exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, CREDITA_ICMS, CREDITA_IPI, "
         "CREDITA_DIFERENCIAL_ALIQUOTA) VALUES (9702, 'Crédito de IPI', 0, 1, 1)");
    // Two items with different codes: the new row must copy from the later one, 1102 and "020",
    // and not from this one.
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_NATUREZA_OPERACAO, "
         "CODIGO_SITUACAO_TRIBUTARIA) VALUES (1, 9700, 1403, '010')");
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_NATUREZA_OPERACAO, "
         "CODIGO_SITUACAO_TRIBUTARIA) VALUES (2, 9700, 1102, '020')");
    // A null QVariant means the field must stay null, which is not the same as 0: the DI type is 0
    // for an import and null for the others.
    const struct {
        const char* caso;
        double categoria, pais, paisEmpresa;
        QVariant creditaIcms, creditaIpi, creditaDifal, ipi, tipoDi;
    } casos[] = {
        {"no category: ICMS credited, IPI not", 9799, 55, 1058, 1, 0, QVariant(), QVariant(), QVariant()},
        {"the category's credits", 9702, 55, 1058, 0, 1, 1, QVariant(), QVariant()},
        {"an invoice abroad: IPI 003", 9700, 1058, 1058, 1, 0, 0, QStringLiteral("003"), QVariant()},
        {"a country without ICMS: IPI 003", 9700, 55, 5860, 1, 0, 0, QStringLiteral("003"), QVariant()},
        {"an import: DI type 0", kCategoriaImportacao, 55, 1058, 1, 0, 0, QVariant(), 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        novoCenario();
        exec(QStringLiteral("UPDATE KAVRO.CONFIG_KAVRO SET CODIGO_PAIS_EMPRESA = %1").arg(c.paisEmpresa));
        // The update does nothing on an empty table, so the row is inserted then; later cases find
        // it and only update it.
        if (contagem("SELECT COUNT(*) FROM KAVRO.CONFIG_KAVRO") == 0)
            exec(QStringLiteral("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, CODIGO_PAIS_EMPRESA) VALUES (1, %1)").arg(c.paisEmpresa));
        defineNotaValores({{"SEQUENCIAL_CATEGORIA_ENTRADA", c.categoria}, {"CODIGO_PAIS", c.pais}});
        // Opened just for its structure, so that the defaults are written into the columns the
        // real table has.
        db::Query estrutura(db());
        estrutura.sql() << "SELECT * FROM KAVRO_MAT.ITEM_ENTRADA";
        estrutura.open();
        db::MemDataset novo;
        novo.copyStructure(estrutura);
        // These are added by hand because the defaults write to them as well as to the copied
        // fields.
        for (const char* campo : {"LIBERADO_VALOR_ICMS_NFE1", "LIBERADO_VALOR_ISS1", "LIBERA_VALOR_DESONERACAO1", "CALCULAR_DEPRECIACAO"})
            novo.addField(QString::fromLatin1(campo), db::FieldType::Float);
        novo.open();
        novo.append();
        // The defaults go into the row itself; the returned value carries what the editor still
        // has to act on, such as a copied CFOP.
        const inbound::ValoresNovoItem paraOEditor = inbound::GravacaoItemEntrada(novo, *nota, *editor, itemEditor->contextoGravacao()).valoresIniciais();
        const auto val = [&novo](const char* campo) { return novo.fieldByName(QString::fromLatin1(campo)).value(); };
        // Null matches nothing but null; other values are compared as text, so a stored number can
        // be checked against an int or a string.
        const auto igual = [](const QVariant& a, const QVariant& b) {
            return a.isNull() == b.isNull() && db::convert::toString(a) == db::convert::toString(b);
        };
        EXPECT_TRUE(igual(val("CREDITA_ICMS"), c.creditaIcms)) << val("CREDITA_ICMS").toString().toStdString();
        EXPECT_TRUE(igual(val("CREDITA_IPI"), c.creditaIpi));
        EXPECT_TRUE(igual(val("CREDITA_DIFERENCIAL_ALIQUOTA"), c.creditaDifal));
        EXPECT_TRUE(igual(val("SITUACAO_TRIBUTARIA_IPI"), c.ipi));
        EXPECT_TRUE(igual(val("TIPO_DI"), c.tipoDi));
        // The invoice's last item gives its CFOP (left to the item editor's CFOP exit) and ICMS CST.
        EXPECT_EQ(db::convert::toFloat(val("CODIGO_NATUREZA_OPERACAO")), 1102);
        EXPECT_EQ(val("CODIGO_SITUACAO_TRIBUTARIA").toString(), QStringLiteral("020"));
        // Tells the editor that the CFOP came from the previous item, so its own handling of that
        // field still has to run.
        EXPECT_TRUE(paraOEditor.cfopCopiado);
        EXPECT_FALSE(paraOEditor.mostraIntermediador);
        EXPECT_EQ(val("SITUACAO_TRIBUTARIA_PIS").toString(), QStringLiteral("70"));
        EXPECT_EQ(val("SITUACAO_TRIBUTARIA_COFINS").toString(), QStringLiteral("70"));
        EXPECT_EQ(db::convert::toFloat(val("SEQUENCIAL_NOTA_ENTRADA")), kNotaItens);
        // The number itself depends on the database's state, so the test asks only that the new
        // row already has a key before it is saved.
        EXPECT_GT(db::convert::toFloat(val("SEQUENCIAL_ITEM_ENTRADA")), 0);
        EXPECT_EQ(db::convert::toFloat(val("MOTREDADREM")), 9);
        EXPECT_EQ(db::convert::toFloat(val("IMPORT_TIPO_INTERMEDIADOR")), 1);
        EXPECT_EQ(db::convert::toFloat(val("LIBERADO_VALOR_ISS1")), 0);
        EXPECT_EQ(db::convert::toFloat(val("VALOR_ICMS_ST")), 0);
        EXPECT_EQ(db::convert::toFloat(val("CALCULAR_DEPRECIACAO")), 1);
    }
}

KAVRO_DB_TEST_SUITE(RegrasItemEntradaDb);

} // namespace
} // namespace kavro::test
