// The import's payable titles over the database: the regeneration of a CT-e's titles when a
// category is confirmed (the carrier's instalment rules, the billing group), the manual rows and the
// edit lock of the advance rows, the supplier of a row, and the advance-title picker's rules.
#include "CadastrosImportacaoTeste.h"
#include "DocumentosTeste.h"
#include "core/CoreDbTest.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/AdiantamentosImportacao.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// Runs the payable-title rules of the import against a real database: the titles regenerated when
// a category is confirmed, the grid's manual rows, and the picker that copies settled advances
// into the note. The base fixture seeds one carrier that is also a supplier, and carrega builds an
// engine and loads a document into it. Tests then set a category or press a button and compare the
// rows of RxMTitulos as text. The derived fixture adds three advances and a picker working over a
// loaded NF-e. Scripted dialogs must be in place before a document is loaded, because the loading
// can ask about advances.
class TitulosImportacaoDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        // A skip in the base SetUp returns only from that function, so IsSkipped has to be tested
        // before any SQL runs.
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        // This flag is global to the process. It is cleared here and again in TearDown so that no
        // value passes from one test to another.
        inbound::vImportacaoMultiCTe = false;
        exec("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, UTILIZA_FECHAMENTO_FIN_FRETE) VALUES (1, 1)");
        for (const QString& sql : cadastrosImportacaoTeste())
            exec(sql);
        // Entity 6, supplier 20 and carrier 1 share one CNPJ. The supplier's name differs on
        // purpose: the expected rows pair code 20 with "Transportes Rodomar", which shows that the
        // name does not come from the supplier's record.
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (6, 'Transportes Rodomar', 'J', '33444555000181')");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, ID_ENTIDADE) VALUES (20, 'Rodomar (fornecedor)', '33444555000181', 6)");
        // Category 4 is marked as freight and category 5 is not. Confirming 4 applies the
        // carrier's instalments to a CT-e, while 5 leads to the document's billing group.
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, FRETE) VALUES (4, 'Frete', 1)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, FRETE) VALUES (5, 'Serviços', 0)");
        // A criterion "T": the regeneration ignores it.
        exec("INSERT INTO KAVRO_VEN.TRANSP_PARAMETROS_REGRAS (ID_TRANSP_PARAMETROS_REGRAS, DESCRICAO, CRITERIO_APROVACAO_PARCELAS) VALUES (7, 'Regra', 'T')");
        // The link to rule 7 is what ties this carrier to the instalments that parcelas writes.
        exec("INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, CGC, ID_ENTIDADE, ID_TRANSP_PARAMETROS_REGRAS) VALUES (1, 'Transportes Rodomar', '33444555000181', 6, 7)");
    }
    void TearDown() override
    {
        inbound::vImportacaoMultiCTe = false;
        CoreDbTest::TearDown();
    }

    // Replaces the instalments of rule 7. Instalment n falls due n * 10 days after emission, so a
    // CT-e of 05/03/2024 gives 15/03, 25/03 and 04/04.
    void parcelas(const std::vector<double>& percentuais)
    {
        // The helper is called once per case inside a loop, and a shorter list would otherwise
        // keep the last instalments of the case before it.
        exec("DELETE FROM KAVRO_VEN.TRANSP_PARAMETROS_PARCELAS");
        int numero = 1;
        for (double p : percentuais) {
            exec(QStringLiteral("INSERT INTO KAVRO_VEN.TRANSP_PARAMETROS_PARCELAS (ID_TRANSP_PARAMETROS_REGRAS, NUMERO, PERCENTUAL, DIAS_VENCIMENTO)"
                                " VALUES (7, %1, %2, %3)")
                     .arg(numero)
                     .arg(p, 0, 'f', 4)
                     .arg(numero * 10));
            ++numero;
        }
    }

    void adiantamento(int chave, double valor, int ano, int numero, bool liquidado = true)
    {
        for (const QString& sql : adiantamentoTeste(chave, valor, ano, numero, liquidado))
            exec(sql);
    }

    // Builds the engine and loads the note, which already fills the title rows. What a test sees
    // after a confirmation is therefore a change to existing rows, not a first filling.
    std::unique_ptr<MotorImportacaoXml> carrega(const QString& xml, const QString& especie)
    {
        auto m = motorTeste(xml, especie, tipo_);
        m->CarregaDadosNotaFiscal();
        return m;
    }

    // The title rows as "Valor|NumeroDuplicata|DataVencimento|Sequencial|Aprovado|Adiantamento|Fornecedor|RazaoSocial".
    static QStringList titulos(MotorImportacaoXml& m)
    {
        QStringList out;
        db::MemDataset& t = m.tabelas.RxMTitulos;
        // The walk uses the dataset's own cursor and leaves it at the end, so a caller that
        // depends on the current row has to take that into account.
        for (t.first(); !t.eof(); t.next()) {
            const auto f = [&t](const char* c) -> const db::Field& { return t.fieldByName(QLatin1String(c)); };
            // A null value is written as empty text, which keeps a title without a value apart
            // from one of 0.00.
            out << QStringList{f("Valor").isNull() ? QString() : QString::number(f("Valor").asFloat(), 'f', 2), f("NumeroDuplicata").asString(),
                               f("DataVencimento").asDate().toString(QStringLiteral("dd/MM/yyyy")), f("Sequencial").asString(),
                               f("Aprovado").asString(), f("Adiantamento").asString(), QString::number(f("Fornecedor").asFloat(), 'f', 0),
                               f("RazaoSocial").asString()}
                       .join(QLatin1Char('|'));
        }
        return out;
    }

    QString tipo_;
};

TEST_P(TitulosImportacaoDb, TheCarriersRulesMakeTheTitlesWithTheGridLocked)
{
    // The last instalment takes what is left instead of its percentage: 100.00 in thirds gives
    // 33.33, 33.33 and 33.34, and 100.01 at 30/30/40 gives 30.00, 30.00 and 40.01. With 50/60/10
    // the first two already reach 110.00 and no third row is made. The first of several
    // instalments comes approved, even under the criterion "T", but a single instalment does not.
    const struct {
        const char* nome;
        std::vector<double> percentuais;
        const char* total;
        QStringList esperado;
    } casos[] = {
        {"three thirds", {33.33, 33.33, 33.33}, "100.00",
         {"33.33|45|15/03/2024|0|1|0|20|Transportes Rodomar", "33.33|45|25/03/2024|1|0|0|20|Transportes Rodomar",
          "33.34|45|04/04/2024|2|0|0|20|Transportes Rodomar"}},
        {"above 100 %", {50, 60, 10}, "100.00",
         {"50.00|45|15/03/2024|0|1|0|20|Transportes Rodomar", "60.00|45|25/03/2024|1|0|0|20|Transportes Rodomar"}},
        {"30/30/40", {30, 30, 40}, "100.01",
         {"30.00|45|15/03/2024|0|1|0|20|Transportes Rodomar", "30.00|45|25/03/2024|1|0|0|20|Transportes Rodomar",
          "40.01|45|04/04/2024|2|0|0|20|Transportes Rodomar"}},
        {"one instalment", {100}, "100.01", {"100.01|45|15/03/2024|0|0|0|20|Transportes Rodomar"}},
    };
    for (const auto& c : casos) {
        parcelas(c.percentuais);
        ui::ScopedScriptedDialogs dialogos;
        PartesCTe p;
        p.vTPrest = QLatin1String(c.total);
        auto m = carrega(cteTeste(p), QStringLiteral("CTE"));
        m->SetSeqCategoriaEntrada(4);
        m->titulos().geraTitulosAutomaticos();
        EXPECT_EQ(titulos(*m), c.esperado) << c.nome;
        // While the carrier's rule sets the titles, inserting, deleting and editing are all
        // switched off together.
        EXPECT_FALSE(m->tela.sbInserirTituloHabilitado) << c.nome;
        EXPECT_FALSE(m->tela.sbExcluirTituloHabilitado) << c.nome;
        EXPECT_FALSE(m->titulos().gradeEditavel) << c.nome;
        // A later confirmation of a category without the rule unlocks them again.
        m->SetSeqCategoriaEntrada(5);
        // Category 5 is not freight. The same engine is used again, so this proves that the flags
        // are set back and not merely left at their starting values.
        m->titulos().geraTitulosAutomaticos();
        EXPECT_TRUE(m->tela.sbInserirTituloHabilitado && m->tela.sbExcluirTituloHabilitado && m->titulos().gradeEditavel) << c.nome;
        EXPECT_TRUE(dialogos.shown().empty()) << c.nome;
    }
}

TEST_P(TitulosImportacaoDb, TheBillingGroupMakesOneTitlePerDuplicateOrTheInvoice)
{
    // Each duplicate gives a row with its own number, date and value. The invoice alone gives one
    // row with the CT-e's number 45 and its emission date, not the nFat of 9. Without vOrig the
    // row is still made, but its value is null, hence the text that starts with a bar.
    const struct {
        const char* nome;
        const char* cobr;
        QStringList esperado;
    } casos[] = {
        {"fat and two dup",
         "<cobr><fat><nFat>9</nFat><vOrig>100.01</vOrig></fat><dup><nDup>001</nDup><dVenc>2024-04-05</dVenc><vDup>50.00</vDup></dup>"
         "<dup><nDup>002</nDup><dVenc>2024-05-05</dVenc><vDup>50.01</vDup></dup></cobr>",
         {"50.00|001|05/04/2024|0|0|0|20|Transportes Rodomar", "50.01|002|05/05/2024|1|0|0|20|Transportes Rodomar"}},
        {"fat alone", "<cobr><fat><nFat>9</nFat><vOrig>100.01</vOrig></fat></cobr>", {"100.01|45|05/03/2024|0|0|0|20|Transportes Rodomar"}},
        // The regeneration takes no component's value.
        {"fat without vOrig", "<cobr><fat><nFat>9</nFat></fat></cobr>", {"|45|05/03/2024|0|0|0|20|Transportes Rodomar"}},
        {"neither", "", {}},
    };
    for (const auto& c : casos) {
        ui::ScopedScriptedDialogs dialogos;
        PartesCTe p;
        p.cobr = QLatin1String(c.cobr);
        auto m = carrega(cteTeste(p), QStringLiteral("CTE"));
        // With a category that is not freight, the carrier's rule stays out and the cobr group
        // decides the titles.
        m->SetSeqCategoriaEntrada(5);
        m->titulos().geraTitulosAutomaticos();
        EXPECT_EQ(titulos(*m), c.esperado) << c.nome;
        EXPECT_TRUE(m->titulos().gradeEditavel) << c.nome;
    }
}

TEST_P(TitulosImportacaoDb, ACtesConfirmationReplacesEveryRow)
{
    parcelas({30, 30, 40});
    adiantamento(501, 20, 2024, 1);
    ui::ScopedScriptedDialogs dialogos;
    // Answering Yes takes the advance in at the loading, which puts a row in the grid for the
    // confirmation to replace.
    dialogos.setDefaultAnswer(ui::Button::Yes);
    PartesCTe p;
    p.cobr = QStringLiteral("<cobr><fat><nFat>9</nFat><vOrig>100.01</vOrig></fat></cobr>");
    // The advance has to belong to the CT-e's own supplier, 20, before the loading looks for
    // advances, so this update comes before carrega.
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET CODIGO_FORNECEDOR = 20 WHERE SEQUENCIAL_TITULO_PAGAR = 501");
    auto m = carrega(cteTeste(p), QStringLiteral("CTE"));
    // The advance accepted at the loading, the invoice's title and a row added by hand.
    m->titulos().sbInserirTituloClick();
    // Three rows of different origin must exist first, otherwise the comparison below would not
    // show that anything was replaced.
    ASSERT_EQ(m->tabelas.RxMTitulos.recordCount(), 3) << titulos(*m).join(QLatin1Char('\n')).toStdString();
    m->SetSeqCategoriaEntrada(4);
    m->titulos().geraTitulosAutomaticos();
    // The new rows add up to the full 100.01. The advance of 20 that was dropped takes nothing off
    // the base.
    EXPECT_EQ(titulos(*m), (QStringList{QStringLiteral("30.00|45|15/03/2024|0|1|0|20|Transportes Rodomar"),
                                        QStringLiteral("30.00|45|25/03/2024|1|0|0|20|Transportes Rodomar"),
                                        QStringLiteral("40.01|45|04/04/2024|2|0|0|20|Transportes Rodomar")}));
}

TEST_P(TitulosImportacaoDb, AnNfesConfirmationLeavesItsTitlesAndTheButtonsDoNothing)
{
    ui::ScopedScriptedDialogs dialogos;
    PartesNFe p;
    p.cobr = QStringLiteral("<cobr><dup><nDup>001</nDup><dVenc>2024-04-05</dVenc><vDup>1000.00</vDup></dup></cobr>");
    auto m = carrega(nfeTeste(p), QStringLiteral("NFE"));
    const QStringList antes = titulos(*m);
    // One title must be there at the start, so that the final comparison is not between two empty
    // lists.
    ASSERT_EQ(antes.size(), 1);
    // The freight category would trigger the carrier's instalments for a CT-e. For an NF-e the
    // titles read from the document stay.
    m->SetSeqCategoriaEntrada(4);
    m->titulos().geraTitulosAutomaticos();
    m->titulos().sbInserirTituloClick();
    m->titulos().sbExcluirTituloClick();
    EXPECT_EQ(titulos(*m), antes);
}

TEST_P(TitulosImportacaoDb, OnlyTheThirdGenerationsAddedTitleTakesTheFocus)
{
    ui::ScopedScriptedDialogs dialogos;
    for (const GeracaoImportacao* g : {&terceiraGeracao(), &segundaGeracao(), &primeiraGeracao()}) {
        SCOPED_TRACE(g->nomeFormulario().toStdString());
        // carrega has no parameter for the generation, so the engine is built and loaded by hand
        // here.
        auto m = motorTeste(cteTeste(), QStringLiteral("CTE"), tipo_, *g);
        m->CarregaDadosNotaFiscal();
        m->titulos().sbInserirTituloClick();
        EXPECT_EQ(m->tabelas.RxMTitulos.recordCount(), 1);
        // The generations are compared by address, which works because terceiraGeracao returns the
        // same object at each call. The other two add the row as well but leave the focused column
        // empty.
        EXPECT_EQ(m->titulos().colunaFocada, g == &terceiraGeracao() ? QStringLiteral("Fornecedor") : QString());
    }
}

TEST_P(TitulosImportacaoDb, TheGridsRows)
{
    ui::ScopedScriptedDialogs dialogos;
    auto m = carrega(cteTeste(), QStringLiteral("CTE"));
    RegrasTitulosImportacao& r = m->titulos();
    db::MemDataset& t = m->tabelas.RxMTitulos;
    // A new manual row.
    r.sbInserirTituloClick();
    // A manual row starts with value 0.00, number 0, the emission date and the document's
    // supplier. Its approval is blank rather than 0.
    EXPECT_EQ(titulos(*m), QStringList{QStringLiteral("0.00|0|05/03/2024|0||0|20|Transportes Rodomar")});
    EXPECT_EQ(r.colunaFocada, QStringLiteral("Fornecedor"));
    EXPECT_TRUE(r.iniciaEdicao());
    // The supplier search writes the chosen code; an unknown code leaves the name.
    std::vector<PedidoPesquisaImportacao> pedidos;
    // The callback captures this variable by reference, so changing it later changes what the next
    // search returns.
    QVariant resposta = 10;
    m->itens().abrePesquisaDialogo = [&](const PedidoPesquisaImportacao& p) {
        pedidos.push_back(p);
        return resposta;
    };
    r.escolheFornecedor();
    // Posting makes supplier 10 and its name the stored state, to which the cancel further down
    // returns.
    t.post();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_TRUE(pedidos[0].sql.contains(QStringLiteral("KAVRO_MAT.FORNECEDOR")));
    EXPECT_EQ(t.fieldByName(QStringLiteral("RazaoSocial")).asString(), QStringLiteral("Frigorífico Exemplo"));
    resposta = 999;
    try {
        r.escolheFornecedor();
        ADD_FAILURE() << "an unknown supplier was taken";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Fornecedor não existe!"));
    }
    // The refused search leaves the row in edit. Cancelling drops that edit, and the name posted
    // before must still be there.
    t.cancel();
    EXPECT_EQ(t.fieldByName(QStringLiteral("RazaoSocial")).asString(), QStringLiteral("Frigorífico Exemplo"));
    // An advance row cannot be edited but can be deleted.
    t.edit();
    t.fieldByName(QStringLiteral("Adiantamento")).setAsInteger(1);
    t.post();
    EXPECT_EQ(corTitulo(1), CorTitulo::Azul);
    EXPECT_EQ(corTitulo(0), CorTitulo::Padrao);
    // The row is put in edit first because the refusal has to do two things: return false and take
    // the dataset out of the edit state.
    t.edit();
    EXPECT_FALSE(r.iniciaEdicao());
    EXPECT_FALSE(t.editing());
    r.sbExcluirTituloClick();
    EXPECT_EQ(t.recordCount(), 0);
    // Deleting from an empty grid must do nothing and raise no error.
    r.sbExcluirTituloClick();
    EXPECT_EQ(t.recordCount(), 0);
}

// Adds a picker over a loaded NF-e. The tests tick rows of its list, press the button that adds
// them, and then check the note's titles, the remaining list and the keys kept in CLAUSULA_IN.
class SeletorAdiantamentosDb : public TitulosImportacaoDb {
protected:
    // An NF-e of 1000.00 with three settled advances (the last of a later order) and the picker on
    // its list.
    void SetUp() override
    {
        TitulosImportacaoDb::SetUp();
        if (IsSkipped())
            return;
        // The amounts are chosen around the note's 1000.00: 600 and 500 are each below it but
        // reach 1100 together, and 1200 is above it alone.
        adiantamento(501, 600, 2024, 1);
        adiantamento(502, 500, 2024, 2);
        adiantamento(503, 1200, 2024, 3);
        ui::ScopedScriptedDialogs dialogos;
        // Answering No keeps the advances out of the note at the loading, so all three are still
        // there for the picker.
        dialogos.setDefaultAnswer(ui::Button::No);
        motor_ = carrega(nfeTeste(), QStringLiteral("NFE"));
        seletor_ = std::make_unique<SeletorAdiantamentos>(*motor_);
        seletor_->rVALOR_TOTAL = motor_->estado.nValotTotalNF;
    }
    void TearDown() override
    {
        // The picker was built over the engine, so it is destroyed first.
        seletor_.reset();
        motor_.reset();
        TitulosImportacaoDb::TearDown();
    }
    // Ticks the rows of these titles.
    void marca(std::initializer_list<int> chaves)
    {
        db::Query& a = seletor_->lista();
        // Each call replaces the earlier ticks. The ticks are bookmarks into the current list, so
        // the tests tick again after a copy has changed it.
        seletor_->selecionados.clear();
        for (int chave : chaves) {
            ASSERT_TRUE(a.locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), chave)) << chave;
            seletor_->selecionados.push_back(a.bookmark());
        }
    }
    QStringList lista()
    {
        QStringList out;
        db::Query& a = seletor_->lista();
        for (a.first(); !a.eof(); a.next())
            out << a.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asString();
        return out;
    }
    // Reads the numbers stored under key 1 as the given connection sees them. Taking the
    // connection as a parameter lets a test compare two sessions.
    QStringList chave1(const db::Database& d)
    {
        QStringList out;
        db::Query q(d);
        q.sql() << "SELECT NUMERO FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO";
        for (q.open(); !q.eof(); q.next())
            out << QString::number(q.field(0).asFloat(), 'f', 0);
        return out;
    }

    std::unique_ptr<MotorImportacaoXml> motor_;
    std::unique_ptr<SeletorAdiantamentos> seletor_;
};

TEST_P(SeletorAdiantamentosDb, TheChecksBeforeTheCopy)
{
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(lista(), (QStringList{QStringLiteral("501"), QStringLiteral("502"), QStringLiteral("503")}));
    seletor_->btnAdicionaVencimentoClick();
    marca({501, 502});
    EXPECT_DOUBLE_EQ(seletor_->somaValorAbertoSelecionado(), 1100.0);
    seletor_->btnAdicionaVencimentoClick();
    // Both sums 0.
    seletor_->rVALOR_TOTAL = 0;
    db::Query& a = seletor_->lista();
    for (a.first(); !a.eof(); a.next()) {
        a.edit();
        a.fieldByName(QStringLiteral("VALOR_ABERTO")).setAsFloat(0);
        a.post();
    }
    marca({501, 502});
    seletor_->btnAdicionaVencimentoClick();
    EXPECT_TRUE(seletor_->focaGrade);
    // The texts follow the three clicks: nothing ticked, 1100.00 against a total of 1000.00, and a
    // total of zero.
    EXPECT_EQ(dialogos.texts(), (QStringList{QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Titulo(s) !"),
                                             QStringLiteral("Atenção! Não é possível adicionar título, pois a somatória dos títulos é superior "
                                                            "ao valor total da nota!"),
                                             QStringLiteral("Atenção! Não é possível adicionar título, pois o valor total da nota é igual a zero!")}));
    EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Error);
    EXPECT_EQ(dialogos.shown()[1].kind, ui::MessageKind::Warning);
    EXPECT_EQ(motor_->tabelas.RxMTitulos.recordCount(), 0);
}

TEST_P(SeletorAdiantamentosDb, TheTickedAdvancesAreCopiedOnceAndLeaveTheList)
{
    ui::ScopedScriptedDialogs dialogos;
    // One advance above the total: copied with the total, not compared.
    marca({503});
    seletor_->btnAdicionaVencimentoClick();
    // The advance of 1200 is held to the note's 1000.00. The row keeps the title's key 503 as its
    // sequence and is marked both approved and an advance.
    EXPECT_EQ(titulos(*motor_), QStringList{QStringLiteral("1000.00|AD-503|20/02/2024|503|1|1|10|Frigorífico Exemplo")});
    EXPECT_EQ(lista(), (QStringList{QStringLiteral("501"), QStringLiteral("502")}));
    EXPECT_EQ(chave1(db()), QStringList{QStringLiteral("503")});
    // Key 1 belongs to this session.
    {
        // The inner block ends the life of this handle before its named connection is closed.
        const db::Database outra = database().openAnother(QStringLiteral("outra_sessao_titulos"));
        EXPECT_TRUE(chave1(outra).isEmpty());
    }
    db::Database::close(QStringLiteral("outra_sessao_titulos"));
    // The next use keeps only its own keys: 503 is listed again, and copied once when chosen again.
    marca({502});
    seletor_->btnAdicionaVencimentoClick();
    EXPECT_EQ(chave1(db()), QStringList{QStringLiteral("502")});
    EXPECT_EQ(lista(), (QStringList{QStringLiteral("501"), QStringLiteral("503")}));
    marca({503});
    seletor_->btnAdicionaVencimentoClick();
    // Choosing 503 a second time adds no second row. 502 is below the note's total and keeps its
    // own 500.00.
    EXPECT_EQ(titulos(*motor_), (QStringList{QStringLiteral("1000.00|AD-503|20/02/2024|503|1|1|10|Frigorífico Exemplo"),
                                             QStringLiteral("500.00|AD-502|20/02/2024|502|1|1|10|Frigorífico Exemplo")}));
    // Nothing new was copied by the last click, so key 1 ends up empty instead of still holding
    // 502.
    EXPECT_TRUE(chave1(db()).isEmpty());
    EXPECT_TRUE(dialogos.shown().empty()) << dialogos.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_P(SeletorAdiantamentosDb, AnUnsettledAdvanceStopsTheCopyAfterTheRowsBeforeIt)
{
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 502");
    // The list was opened in SetUp, before the update. It is closed and read again so that it
    // shows 502 as unsettled.
    seletor_->lista().close();
    motor_->leTitulosAdiantamento();
    ui::ScopedScriptedDialogs dialogos;
    marca({501, 502});
    // The total is raised above the 1100.00 ticked, so that the check of the sum passes and the
    // settlement check is reached.
    seletor_->rVALOR_TOTAL = 2000;
    seletor_->btnAdicionaVencimentoClick();
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("O adiantamento não está liquidado! Efetue a liquidação deste título (AD-502) "
                                                           "para poder inclui-lo nos Vencimentos desta Nota!")});
    // The copy is not undone: 501 came before the unsettled 502, so it stays in the note, its key
    // stays stored and it leaves the list.
    EXPECT_EQ(titulos(*motor_), QStringList{QStringLiteral("600.00|AD-501|20/02/2024|501|1|1|10|Frigorífico Exemplo")});
    EXPECT_EQ(chave1(db()), QStringList{QStringLiteral("501")});
    EXPECT_EQ(lista(), (QStringList{QStringLiteral("502"), QStringLiteral("503")}));
}

TEST_P(SeletorAdiantamentosDb, ThePurchaseOrderColumnOnlyWhenARowHasAnOrder)
{
    EXPECT_TRUE(seletor_->mostraOrdemCompra());
    exec("UPDATE KAVRO_FIN.ADIANTAMENTO_FORNECEDOR SET ANO_ORDEM_COMPRA = NULL, NUMERO_ORDEM_COMPRA = NULL");
    // The answer depends on the rows that were read, so the list has to be read again after the
    // orders are removed.
    motor_->leTitulosAdiantamento();
    EXPECT_FALSE(seletor_->mostraOrdemCompra());
    // Looking through the rows for an order must leave the cursor on the first one.
    EXPECT_EQ(seletor_->lista().recNo(), 1);
}

// TEST_P bodies run only for an instantiated suite, and a derived fixture does not inherit the
// instantiation of its base, so both are named.
KAVRO_DB_TEST_SUITE(TitulosImportacaoDb);
KAVRO_DB_TEST_SUITE(SeletorAdiantamentosDb);

} // namespace
} // namespace kavro::test
