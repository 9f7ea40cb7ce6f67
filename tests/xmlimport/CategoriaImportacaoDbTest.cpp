// The entry category of the import over the database: the first exit maps, a later one switches
// panels and columns but keeps the codes, an unknown category, the "% Redução" column, the panels
// each category asks for, the financial rule's start date and the merge of the purchase-order list.
#include "CadastrosImportacaoTeste.h"
#include "DocumentosTeste.h"
#include "core/CoreDbTest.h"
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/CategoriaImportacao.h"
#include "xmlimport/GeracaoImportacao.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// Drives the category field's exit handler on an engine that already has its NF-e loaded but no
// category chosen. Tests type a code through sai() and then read what the handler left on the
// screen state (tela), in the engine's state (estado) and in the item table. The first successful
// exit differs from the later ones, so the order of the sai() calls within a test matters.
class CategoriaImportacaoDb : public ImportacaoEmpresaDb {
protected:
    // The rows go in before the engine is built and loads the document. Categories 12, 15, 16 and
    // 17 differ in their switches, so a panel or column that changes can be traced to one of them.
    // Code 99 is left out on purpose and serves as the unknown category.
    void SetUp() override
    {
        ImportacaoEmpresaDb::SetUp();
        // A skip in the base only returns from the base's SetUp, so it has to be checked again
        // here before the inserts and the engine.
        if (IsSkipped())
            return;
        // The start date of the new financial return is later written with an UPDATE, which would
        // change nothing without this row.
        exec("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG) VALUES (1)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, UTILIZA_QUANTIDADE_CAIXA) VALUES (12, 'Compra de insumos', 1)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, SOLICITAR_BOLETIM_OCORRENCIA, DEVOLUCAO,"
             " REALIZAR_APONTAMENTO_RET_REM, CREDITA_ICMS, CREDITA_IPI) VALUES (15, 'Devolução com boletim', 1, 1, 1, 1, 1)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, CONTRATO_DESPESA, EXIGE_ORDEM_COMPRA_ANIMAIS)"
             " VALUES (16, 'Gado por contrato', 1, 1)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, CONTRATO_DESPESA) VALUES (17, 'Despesas de contrato', 1)");
        // Only category 12 has a tax-code mapping. An item that still reads '000' after a move to
        // 15 has therefore kept the code from the first mapping.
        exec("INSERT INTO KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA (ID_DEPARA_ST, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_ST_DE, CODIGO_ST_PARA) VALUES (1, 12, '000', '000')");
        // Reduction type 0 makes '000' a taxed code without a reduced base; the test of the
        // reduction column later changes it to 1.
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, CODIGO_TIPO_REDUCAO) VALUES ('000', 1, 0)");
        motor_ = motorTeste(nfeTeste(), QStringLiteral("NFE"), tipo_);
        motor_->CarregaDadosNotaFiscal();
        motor_->tela.dataEntrada = QDate(2024, 3, 12);
    }
    // The engine is released before the base tears down. After a skipped SetUp motor_ is null and
    // the reset does nothing.
    void TearDown() override
    {
        motor_.reset();
        CoreDbTest::TearDown();
    }
    // Types the code and fires the exit by hand. What the handler throws passes through to the
    // caller, which the tests of an unknown category rely on.
    void sai(const QString& categoria)
    {
        motor_->tela.categoriaEntrada = categoria;
        motor_->categoria().edt_CategoriaEntradaExit();
    }
    db::MemDataset& itens() { return motor_->tabelas.RxMemoryData; }

    // The engine keeps a pointer to this string, so it must outlive motor_. Members are destroyed
    // in reverse order of declaration, so keep it declared first.
    QString tipo_;
    std::unique_ptr<MotorImportacaoXml> motor_;
};

// Category 12 is exited first and maps the item; 15 then replaces the panels, columns and tax
// switches. SeqCategoriaEntrada moves on to 15 while old_Categoria stays at 12, so the two fields
// must not be taken for the same thing: the second records the category that did the mapping.
TEST_P(CategoriaImportacaoDb, aPrimeiraSaidaMapeiaEUmaPosteriorTrocaPaineisSemTocarOsCodigos)
{
    ui::ScopedScriptedDialogs dialogos;
    sai(QStringLiteral("12"));
    ASSERT_EQ(itens().recordCount(), 1);
    EXPECT_EQ(itens().fieldByName(QStringLiteral("IcmsPara")).asString(), QStringLiteral("000"));
    EXPECT_EQ(motor_->estado.old_Categoria, 12);
    EXPECT_EQ(motor_->tela.lblCategoria, QStringLiteral("Compra de insumos"));
    EXPECT_TRUE(motor_->tela.colunaVisivel.value(QStringLiteral("QtdeCxPc")));
    EXPECT_TRUE(motor_->tela.paineis.gbOrdemCompra);
    EXPECT_FALSE(motor_->tela.quantidadesEditaveis);
    sai(QStringLiteral("15"));
    EXPECT_EQ(itens().recordCount(), 1);
    EXPECT_EQ(itens().fieldByName(QStringLiteral("IcmsPara")).asString(), QStringLiteral("000"));
    EXPECT_EQ(motor_->estado.old_Categoria, 12);
    EXPECT_EQ(motor_->SeqCategoriaEntrada.toDouble(), 15);
    EXPECT_FALSE(motor_->tela.colunaVisivel.value(QStringLiteral("QtdeCxPc")));
    EXPECT_TRUE(motor_->tela.colunaVisivel.value(QStringLiteral("NotaRemessa")));
    EXPECT_TRUE(motor_->tela.quantidadesEditaveis);
    EXPECT_TRUE(motor_->tela.paineis.gbBoletimOcorrencia);
    EXPECT_FALSE(motor_->tela.paineis.gbOrdemCompra);
    EXPECT_EQ(motor_->estado.solicita_boletim_ocorrencia, 1);
    EXPECT_EQ(motor_->estado.V_Categoria_CreditaICMS, 1);
    EXPECT_EQ(motor_->estado.V_Categoria_CreditaIPI, 1);
    EXPECT_EQ(motor_->estado.vRealizaApontamentoRetornoNotaRemessa, 1);
}

// Runs the same three exits, 99, 12 and 15, on every generation. After 12 has mapped the item, the
// two earlier generations take just the description of 15: the stored category stays 12 and the
// return, credit and panel switches stay off. The third generation takes over all of them.
TEST_P(CategoriaImportacaoDb, asGeracoesAnterioresLeemEMapeiamACategoriaUmaVezSo)
{
    const struct {
        const GeracaoImportacao* geracao;
        const char* recusa;   // the box of an unknown category ("" for the error)
        // True for the generations that refuse an unknown category with a message box and a silent
        // stop, and that keep the switches of the first category they mapped.
        bool curta;
    } casos[] = {
        {&terceiraGeracao(), "", false},
        {&segundaGeracao(), " - Categoria de entrada não cadastrada", true},
        {&primeiraGeracao(), "Categoria de entrada não cadastrada", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.geracao->nomeFormulario().toStdString());
        // The fixture's engine is replaced by one of the case's generation. It starts empty, so
        // the document has to be loaded and the entry date set again.
        motor_ = motorTeste(nfeTeste(), QStringLiteral("NFE"), tipo_, *c.geracao);
        motor_->CarregaDadosNotaFiscal();
        motor_->tela.dataEntrada = QDate(2024, 3, 12);
        ui::ScopedScriptedDialogs dialogos;
        // An unknown category leaves the form unmapped.
        if (c.curta) {
            EXPECT_THROW(sai(QStringLiteral("99")), Abort);
            ASSERT_EQ(dialogos.shown().size(), 1u);
            EXPECT_EQ(dialogos.shown()[0].text, QString::fromUtf8(c.recusa));
            EXPECT_EQ(dialogos.shown()[0].caption, QStringLiteral(".:: Informação ::."));
        } else {
            EXPECT_THROW(sai(QStringLiteral("99")), Error);
        }
        // old_Categoria still at 0 means the failed exit did not count as the first one, so the
        // exit with 12 below can still map the item.
        EXPECT_TRUE(motor_->tela.focoCategoria);
        EXPECT_EQ(motor_->estado.old_Categoria, 0);
        sai(QStringLiteral("12"));
        EXPECT_EQ(itens().recordCount(), 1);
        EXPECT_EQ(motor_->estado.old_Categoria, 12);
        // A later category: only the third generation reads it and follows its switches.
        sai(QStringLiteral("15"));
        EXPECT_EQ(motor_->tela.lblCategoria, QStringLiteral("Devolução com boletim"));
        EXPECT_EQ(itens().recordCount(), 1);
        // For example, after 12 and then 15 the earlier generations still hold 12 here, although
        // the label already shows the text of 15.
        EXPECT_EQ(motor_->SeqCategoriaEntrada.toDouble(), c.curta ? 12 : 15);
        EXPECT_EQ(motor_->categoria().q_CategoriaEntrada()->devolucao, c.curta ? 0 : 1);
        EXPECT_EQ(motor_->tela.quantidadesEditaveis, !c.curta);
        EXPECT_EQ(motor_->tela.paineis.gbBoletimOcorrencia, !c.curta);
        EXPECT_EQ(motor_->estado.V_Categoria_CreditaICMS, c.curta ? 0 : 1);
        EXPECT_EQ(motor_->estado.vRealizaApontamentoRetornoNotaRemessa, c.curta ? 0 : 1);
    }
}

// The column is switched on beforehand, so finding it off proves that the handler hid it before
// raising the error. No item is mapped and old_Categoria stays 0, which leaves the form ready for
// a corrected code.
TEST_P(CategoriaImportacaoDb, categoriaDesconhecidaPedeOFocoEEscondeQtdeCaixa)
{
    ui::ScopedScriptedDialogs dialogos;
    motor_->tela.colunaVisivel[QStringLiteral("QtdeCxPc")] = true;
    motor_->tela.categoriaEntrada = QStringLiteral("99");
    try {
        motor_->categoria().edt_CategoriaEntradaExit();
        FAIL() << "an unknown category was accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Categoria de entrada não cadastrada"));
    }
    EXPECT_TRUE(motor_->tela.focoCategoria);
    EXPECT_FALSE(motor_->tela.colunaVisivel.value(QStringLiteral("QtdeCxPc")));
    EXPECT_EQ(itens().recordCount(), 0);
    EXPECT_EQ(motor_->estado.old_Categoria, 0);
}

TEST_P(CategoriaImportacaoDb, icmsTributadoSemReducaoEscondeAReducaoEZeraOItemEmEdicao)
{
    ui::ScopedScriptedDialogs dialogos;
    motor_->tela.colunaVisivel[QStringLiteral("ReducaoIcms")] = true;
    sai(QStringLiteral("12"));
    db::MemDataset& aux = motor_->tabelas.RxMemoryDataAux;
    itens().edit();
    itens().fieldByName(QStringLiteral("ReducaoIcms")).setAsFloat(33.33);
    itens().post();
    // The auxiliary row is left unposted on purpose, so the exit has to clear a row that is still
    // being edited as well as the posted item.
    aux.append();
    aux.fieldByName(QStringLiteral("ReducaoIcms")).setAsFloat(33.33);
    sai(QStringLiteral("12"));
    // The default of true makes a missing entry fail too: the handler must have stored false for
    // this column.
    EXPECT_FALSE(motor_->tela.colunaVisivel.value(QStringLiteral("ReducaoIcms"), true));
    EXPECT_EQ(itens().fieldByName(QStringLiteral("ReducaoIcms")).asFloat(), 0);
    EXPECT_EQ(aux.fieldByName(QStringLiteral("ReducaoIcms")).asFloat(), 0);
    // A reduced-base code shows it.
    exec("UPDATE KAVRO_FIS.SITUACAO_TRIBUTARIA SET CODIGO_TIPO_REDUCAO = 1");
    // The category is the same as before, so the column can come back only if the exit reads the
    // tax code's reduction type again.
    sai(QStringLiteral("12"));
    EXPECT_TRUE(motor_->tela.colunaVisivel.value(QStringLiteral("ReducaoIcms")));
}

// Code 0 after 17 keeps the contract panel and its flag from the earlier category, but drops what
// was filled in under it: the contract number, the title number and the animal order rows. The
// description is emptied as well.
TEST_P(CategoriaImportacaoDb, zeroDepoisDeUmaCategoriaRefazOsPaineisDaLinhaAnterior)
{
    ui::ScopedScriptedDialogs dialogos;
    sai(QStringLiteral("17"));
    EXPECT_TRUE(motor_->tela.paineis.gbContratoDespesas);
    motor_->paineis().contrato.edtContrato = QStringLiteral("5");
    motor_->estado.NumeroTitulo = QStringLiteral("CT-1");
    motor_->tabelas.RxMemoryOcAnimais.appendRecord({});
    sai(QStringLiteral("0"));
    EXPECT_TRUE(motor_->tela.paineis.gbContratoDespesas);
    EXPECT_EQ(motor_->estado.contrato_despesa, 1);
    EXPECT_TRUE(motor_->paineis().contrato.edtContrato.isEmpty());
    EXPECT_TRUE(motor_->estado.NumeroTitulo.isEmpty());
    EXPECT_EQ(motor_->tabelas.RxMemoryOcAnimais.recordCount(), 0);
    EXPECT_TRUE(motor_->tela.lblCategoria.isEmpty());
    EXPECT_FALSE(motor_->tela.colunaVisivel.value(QStringLiteral("NotaRemessa"), true));
}

// Category 16 has both the contract and the animal order switch on. The animal order panel wins
// the screen, while contrato_despesa stays 1 in the state, so the flag cannot be used to tell
// whether the contract panel is visible.
TEST_P(CategoriaImportacaoDb, contratoEOrdemDeAnimaisMostramSoAOrdemEGuardamOContrato)
{
    ui::ScopedScriptedDialogs dialogos;
    sai(QStringLiteral("16"));
    const PaineisVisiveis& p = motor_->tela.paineis;
    EXPECT_TRUE(p.gbOrdemCompraAnimais);
    EXPECT_FALSE(p.gbContratoDespesas || p.gbOrdemCompra || p.gbBoletimOcorrencia || p.GRB_RegraFinanceira);
    EXPECT_EQ(motor_->estado.contrato_despesa, 1);
    EXPECT_EQ(motor_->estado.ordem_compra_animais, 1);
    EXPECT_EQ(motor_->estado.solicita_boletim_ocorrencia, 0);
}

TEST_P(CategoriaImportacaoDb, regraFinanceiraSegueOInicioDaNovaDevolucao)
{
    ui::ScopedScriptedDialogs dialogos;
    struct Caso {
        const char* inicio;   // nullptr: not configured
        QDate entrada;
        bool mostra;
    };
    // The start day itself counts: an entry on 2024-03-12 shows the rule with a start of
    // 2024-03-12 and hides it with 2024-03-13. A null start hides it. The engine is reused across
    // the cases, so each exit must see the date just written.
    for (const Caso& c : {Caso{nullptr, QDate(2024, 3, 12), false}, Caso{"2024-03-12", QDate(2024, 3, 12), true},
                          Caso{"2024-03-13", QDate(2024, 3, 12), false}}) {
        exec(QStringLiteral("UPDATE KAVRO.CONFIG_KAVRO SET INICIO_NOVA_DEV_FINANCEIRA = %1")
                 .arg(c.inicio ? QStringLiteral("'%1'").arg(QLatin1String(c.inicio)) : QStringLiteral("NULL")));
        motor_->tela.dataEntrada = c.entrada;
        sai(QStringLiteral("15"));
        EXPECT_TRUE(motor_->tela.paineis.gbBoletimOcorrencia);
        EXPECT_EQ(motor_->tela.paineis.GRB_RegraFinanceira, c.mostra) << (c.inicio ? c.inicio : "null");
    }
}

// The list starts with 2023/10 twice and a blank line, and the table adds 2023/10, 10 and 2023/11.
// The merge drops the repeats and the blank, finds no order for 10 because it has no year, and
// turns 2023/11 into that order's own number, OC-11. Two lines remain.
TEST_P(CategoriaImportacaoDb, mesclaDaListaDeOrdensJuntaLinhasIguaisEIgnoraChaveSemAno)
{
    ui::ScopedScriptedDialogs dialogos;
    exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_EMPRESA, CODIGO_FORNECEDOR)"
         " VALUES (2023, 10, '2023/10', 1, 10)");
    exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_EMPRESA, CODIGO_FORNECEDOR)"
         " VALUES (2023, 11, 'OC-11', 1, 10)");
    RegrasItensImportacao& r = motor_->itens();
    db::MemDataset& oc = motor_->tabelas.RxMemoryOrdemCompra;
    // Posting a row must not run a handler here, so that the merge called below is what builds the
    // list.
    oc.afterPost = nullptr;
    for (const char* chave : {"2023/10", "10", "2023/11"}) {
        oc.append();
        oc.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setAsString(QLatin1String(chave));
        oc.post();
    }
    r.Memo_OrdemCompra = {QStringLiteral("2023/10"), QStringLiteral("  "), QStringLiteral("2023/10")};
    motor_->categoria().atualizaListaOrdemCompra();
    EXPECT_EQ(r.Memo_OrdemCompra, (QStringList{QStringLiteral("2023/10"), QStringLiteral("OC-11")}));
    EXPECT_EQ(RegrasCategoriaImportacao::buscaNumeroOrdem(QStringLiteral("10")), QString());
    EXPECT_EQ(RegrasCategoriaImportacao::buscaNumeroOrdem(QStringLiteral("2023/11")), QStringLiteral("OC-11"));
}

TEST_P(CategoriaImportacaoDb, pesquisaDaCategoriaEscreveOCodigoESai)
{
    ui::ScopedScriptedDialogs dialogos;
    PedidoPesquisaImportacao pedido;
    // The callback plays the search window: it gets the request and returns the chosen code. The
    // request is copied out so it can be checked after the call, and old_Categoria at 12 shows
    // that the pick also ran the exit.
    motor_->categoria().b_PesquisaClick([&](const PedidoPesquisaImportacao& p) {
        pedido = p;
        return QVariant(12);
    });
    EXPECT_TRUE(pedido.sql.contains(QStringLiteral("\"Código\"")));
    EXPECT_EQ(pedido.colunaPadrao, 2);
    EXPECT_EQ(motor_->tela.categoriaEntrada, QStringLiteral("12"));
    EXPECT_EQ(motor_->estado.old_Categoria, 12);
}

// TEST_P bodies run only once their suite is instantiated, so this line has to stay with the
// fixture.
KAVRO_DB_TEST_SUITE(CategoriaImportacaoDb);

} // namespace
} // namespace kavro::test
