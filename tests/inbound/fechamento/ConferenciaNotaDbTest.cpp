// The conference page's rules: its datasets with the console off and on, the tolerance text, the cell
// colours, composite items; the write-off with its checks, the confirmed person and the reimbursement.
#include "FechamentoTestSupport.h"
#include "NotaEntradaTestSupport.h"
#include "inbound/fechamento/BaixaDivergencias.h"
#include "inbound/fechamento/ConferenciaNota.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

using namespace kavro;
using namespace kavro::inbound;

namespace {

// Adds divergence rows straight into the table and reads page datasets back as lists of text. The
// tests run the page's own SQL through coluna(), so they check which rows the query gives, in
// which order and with which wording, without a grid.
class ConferenciaNotaDb : public test::NotaEntradaDbTest {
protected:
    // The description is built from the type and the flag, so ("O", false) gives "O livre" and
    // ("A", true) gives "A console"; tests tell rows apart by that text. With comItem the row also
    // gets a pending occurrence item, which is what makes the console take it over. Returns the
    // new divergence's ID.
    int divergencia(int seq, const char* tipo, bool comItem)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA (SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, TIPO, SITUACAO)"
                << " VALUES (:SEQ, :DESCRICAO, :TIPO, 'P')";
        q.paramByName("SEQ").setAsFloat(seq);
        q.paramByName("DESCRICAO").setAsString(QStringLiteral("%1 %2").arg(QString::fromLatin1(tipo)).arg(comItem ? "console" : "livre"));
        q.paramByName("TIPO").setAsString(QString::fromLatin1(tipo));
        q.execSql();
        db::Query id(db());
        // The database assigns the ID, so it is read back as the highest one. This holds only
        // while nothing else inserts into the table between the two statements.
        id.sql() << "SELECT MAX(ID_NOTA_ENTRADA_DIVERGENCIA) ID FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA";
        id.open();
        const int d = id.fieldByName("ID").asInteger();
        if (comItem)
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM (ID_NOTA_ENTRADA_DIVERGENCIA, SITUACAO) VALUES (%1, 'P')").arg(d));
        return d;
    }
    // Each value is turned to text in the order the query returns its rows, and no rows give an
    // empty list. Comparing the result with a QStringList therefore checks the count, the content
    // and the order in one step.
    QStringList coluna(const QString& sql, const char* nome, std::initializer_list<std::pair<const char*, QVariant>> params)
    {
        db::Query q(db());
        q.sql() << sql;
        for (const auto& [p, v] : params)
            q.paramByName(QString::fromLatin1(p)).setValue(v);
        q.open();
        QStringList r;
        for (q.first(); !q.eof(); q.next())
            r << q.fieldByName(QString::fromLatin1(nome)).asString();
        return r;
    }
};

TEST_P(ConferenciaNotaDb, TheDivergenceListFollowsTheConsole)
{
    test::Nota n;
    n.situacao = QStringLiteral("D");
    const int seq = insereNota(n);
    divergencia(seq, "O", false);
    divergencia(seq, "A", true);
    const QString sql = sqlCompra();
    // With the console off both rows are listed. With it on, in the next check, the row that has
    // an occurrence item is left out, because the console's own list handles it.
    EXPECT_EQ(coluna(sql, "OCORRENCIA", {{"SEQUENCIAL_NOTA_ENTRADA", seq}, {"console", 0}}),
              (QStringList{QStringLiteral("O livre"), QStringLiteral("A console")}));
    EXPECT_EQ(coluna(sql, "OCORRENCIA", {{"SEQUENCIAL_NOTA_ENTRADA", seq}, {"console", 1}}), QStringList{QStringLiteral("O livre")});
    EXPECT_EQ(coluna(sql, "SITUACAO", {{"SEQUENCIAL_NOTA_ENTRADA", seq}, {"console", 0}}),
              (QStringList{QStringLiteral("P"), QStringLiteral("P")}));
    // Only the invoice changes here, the divergence rows keep 'P' in their table. The same query
    // must now answer 'R', so the situation it shows depends on the invoice too, not on the
    // divergence alone.
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET SITUACAO = 'F'");
    EXPECT_EQ(coluna(sql, "SITUACAO", {{"SEQUENCIAL_NOTA_ENTRADA", seq}, {"console", 1}}), QStringList{QStringLiteral("R")});

    // the console's side: open occurrences, and the items of resolved ones
    EXPECT_EQ(coluna(sqlDivergenciaCompra(), "SITUACAO_OCORRENCIA", {{"SEQUENCIAL_NOTA_ENTRADA", seq}}),
              (QStringList{QStringLiteral("Pendente"), QStringLiteral("Pendente")}));
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_OCORRENCIA (ID_NOTA_ENTRADA_OCORRENCIA, SEQUENCIAL_NOTA_ENTRADA, SITUACAO) "
                        "VALUES (40, %1, 'R')").arg(seq));
    exec("INSERT INTO KAVRO_MAT.OCORRENCIAS_COMPRAS (ID_OCORRENCIAS_COMPRAS, DESCRICAO, TIPO_DIVERGENCIA) VALUES (41, 'PESO', 'NF')");
    // Linking the item to occurrence 40, inserted above as 'R', moves its divergence from the open
    // list to the item list, so only "O livre" stays open. The update needs no WHERE because the
    // test has a single item. The captions follow from the codes: 'NF' reads "Nota Entrada x
    // Físico" and 'N' reads "Aguardando Aprovação".
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM SET ID_NOTA_ENTRADA_OCORRENCIA = 40, ID_OCORRENCIAS_COMPRAS = 41, SITUACAO = 'N'");
    EXPECT_EQ(coluna(sqlDivergenciaCompra(), "OCORRENCIA", {{"SEQUENCIAL_NOTA_ENTRADA", seq}}), QStringList{QStringLiteral("O livre")});
    EXPECT_EQ(coluna(sqlItensOcorrencias(), "TIPO_DIVERGENCIA", {{"SEQUENCIAL_NOTA_ENTRADA", seq}}),
              QStringList{QStringLiteral("Nota Entrada x Físico")});
    EXPECT_EQ(coluna(sqlItensOcorrencias(), "SITUACAO_ITEM", {{"SEQUENCIAL_NOTA_ENTRADA", seq}}),
              QStringList{QStringLiteral("Aguardando Aprovação")});
}

// The divergence lists as a clerk reads them: the values with the decimal comma, the codes by their
// captions; the fields keep the letters the rules read.
TEST_P(ConferenciaNotaDb, TheDivergenceListsShowCaptionsAndValuesAsAClerkReadsThem)
{
    test::Nota n;
    n.situacao = QStringLiteral("D");
    const int seq = insereNota(n);
    // each divergence's values in the format of what they are, both alike: amounts to the cent, unit
    // values as the item's (7 decimals), quantities as the item's (4), weights as the receipt's (4)
    const struct {
        const char* tipo;
        const char* descricao;
        // These become VALOR_A and VALOR_B. Three of the rows share type O and yet expect 2, 7 and
        // 4 decimals, so neither one format per column nor one per type would pass: 31.831 must
        // read "31,8310000" while 1300 reads "1.300,00".
        double a, b;
    } casos[] = {
        {"O", "Soma dos itens difere do total dos produtos da nota", 0, 1300},
        {"O", "Material 14003: valor unitário acima da ordem de compra 2026/1402", 31.831, 30.77},
        {"A", "Material 14002: quantidade acima do saldo da ordem de compra 2026/1401", 10500, 10000},
        {"O", "Material 14001: peso recebido fora da tolerância da recepção física", 1250.5, 1200},
    };
    for (const auto& c : casos) {
        // The helper writes only a generic description, so the row is then updated by its ID with
        // the real text and the pair of values.
        const int d = divergencia(seq, c.tipo, false);
        db::Query u(db());
        u.sql() << "UPDATE KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA SET DESCRICAO = :DESCRICAO, VALOR_A = :A, VALOR_B = :B"
                << " WHERE ID_NOTA_ENTRADA_DIVERGENCIA = :ID";
        u.paramByName("DESCRICAO").setAsString(QString::fromUtf8(c.descricao));
        u.paramByName("A").setAsFloat(c.a);
        u.paramByName("B").setAsFloat(c.b);
        u.paramByName("ID").setAsInteger(d);
        u.execSql();
    }
    db::Query q(db());
    q.sql() << sqlCompra();
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(seq);
    q.paramByName("console").setAsInteger(0);
    // The hook runs once the dataset is open, so it has to be in place before open(); set later,
    // it would not run for this result.
    q.afterOpen = [](db::Query& d) { aplicaFormatosDivergencias(d); };
    q.open();
    QStringList linhas, letras;
    for (q.first(); !q.eof(); q.next()) {
        QStringList c;
        // displayText() passes through the formats and captions, so this line is what the clerk
        // sees, joined with bars.
        for (const char* campo : {"TIPO", "VALOR_A", "VALOR_B", "SITUACAO", "SITUACAO_NOTA"})
            c << q.fieldByName(QString::fromLatin1(campo)).displayText();
        linhas << c.join(QLatin1Char('|'));
        // text() gives the stored letters instead. The first row must still yield "OPD", that is
        // O, P and D from its three code fields, even though it is displayed as "Obrigatória",
        // "Pendente" and "DIVERGÊNCIAS".
        letras << q.fieldByName("TIPO").text() + q.fieldByName("SITUACAO").text() + q.fieldByName("SITUACAO_NOTA").text();
    }
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("Obrigatória|0,00|1.300,00|Pendente|DIVERGÊNCIAS"),
                                   QStringLiteral("Obrigatória|31,8310000|30,7700000|Pendente|DIVERGÊNCIAS"),
                                   QStringLiteral("Advertência|10.500,0000|10.000,0000|Pendente|DIVERGÊNCIAS"),
                                   QStringLiteral("Obrigatória|1.250,5000|1.200,0000|Pendente|DIVERGÊNCIAS")}));
    EXPECT_EQ(letras, (QStringList{QStringLiteral("OPD"), QStringLiteral("OPD"), QStringLiteral("APD"), QStringLiteral("OPD")}));
}

// Calls the text and style functions directly with fixed input, so it depends on no inserted row.
TEST_P(ConferenciaNotaDb, TextsAndColoursOfTheGrids)
{
    struct Tolerancia {
        double valor;
        const char* texto;
    };
    // The number is padded on the left to eight characters before the percent sign, so the column
    // lines up: 5 gives four spaces and "5,00", 100 gives two spaces and "100,00". Two decimals
    // are kept, so 12.345 becomes 12,35.
    for (const Tolerancia& t : {Tolerancia{5, "    5,00%"}, Tolerancia{0.5, "    0,50%"}, Tolerancia{12.345, "   12,35%"},
                                Tolerancia{100, "  100,00%"}})
        EXPECT_EQ(toleranciaDesc(t.valor), QString::fromLatin1(t.texto));
    EXPECT_EQ(produtoRecepcao(14002, QStringLiteral("RAÇÃO")), QStringLiteral("14002 - RAÇÃO"));
    // The code, the separator and 300 letters would make 304 characters; the text is cut to 255.
    EXPECT_EQ(produtoRecepcao(1, QString(300, QLatin1Char('x'))).size(), 255);

    struct Diferenca {
        const char* texto;
        bool selecionada;
        CorCelula cor;
        bool negrito;
    };
    // The style is decided from the text shown in the cell, so the parsing must cope with the
    // decimal comma and the thousands point, as in "-1.234,5000". A shortage of 1 is already red
    // and bold while 0,4 stays black, and a surplus is never marked in these rows. Selection wins
    // over all of that: -5 selected is white, not bold, on the selection background.
    const Diferenca diferencas[] = {
        {"-0,4000", false, CorCelula::Preto, false}, {"-1,0000", false, CorCelula::Vermelho, true},
        {"-1.234,5000", false, CorCelula::Vermelho, true}, {"0,0000", false, CorCelula::Preto, false},
        {"12,0000", false, CorCelula::Preto, false}, {"-5,0000", true, CorCelula::Branco, false},
    };
    for (const Diferenca& d : diferencas) {
        const EstiloCelulaConferencia e = estiloDiferencaPeso(QString::fromLatin1(d.texto), d.selecionada);
        EXPECT_EQ(e.cor, d.cor) << d.texto;
        EXPECT_EQ(e.negrito, d.negrito) << d.texto;
        EXPECT_EQ(e.fundoSelecao, d.selecionada) << d.texto;
    }
    EXPECT_TRUE(estiloRecepcaoFisica(QStringLiteral("1")).riscado);
    EXPECT_EQ(estiloRecepcaoFisica(QStringLiteral("1")).cor, CorCelula::Preto);
    EXPECT_FALSE(estiloRecepcaoFisica(QStringLiteral("0")).riscado);
    // An obligatory divergence is red and a warning black, but on a selected row even the
    // obligatory one turns white.
    EXPECT_EQ(estiloDivergencia(QStringLiteral("O"), false).cor, CorCelula::Vermelho);
    EXPECT_EQ(estiloDivergencia(QStringLiteral("A"), false).cor, CorCelula::Preto);
    EXPECT_EQ(estiloDivergencia(QStringLiteral("O"), true).cor, CorCelula::Branco);
}

TEST_P(ConferenciaNotaDb, CompositeItemsShowTheProductLevel)
{
    // Two separate facts make an item composite. Product 71 has the flag and no components;
    // product 72 lacks the flag but is the parent in a COMPOSICAO row. Product 73 appears only as
    // a component, which does not count, and material 7999 has no product at all and must answer
    // false as well.
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, ROMANEIO_COMPOSICAO) VALUES (71, 7001, 1)");
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, ROMANEIO_COMPOSICAO) VALUES (72, 7002, 0)");
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, ROMANEIO_COMPOSICAO) VALUES (73, 7003, 0)");
    exec("INSERT INTO KAVRO_VEN.COMPOSICAO (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_COMPONENTE) VALUES (72, 73)");
    struct Caso {
        int material;            // the invoice's item
        bool composto;
    };
    for (const Caso& c : {Caso{7001, true}, Caso{7002, true}, Caso{7003, false}, Caso{7999, false}}) {
        // Leaves one item in the table for each case. The item inserted below uses the invoice's
        // number as its own key too.
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        const int seq = insereNota(test::Nota{});
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL) "
                            "VALUES (%1, %1, %2)").arg(seq).arg(c.material));
        EXPECT_EQ(existemItensCompostos(seq), c.composto) << c.material;
    }
}

// ---- the write-off ----

class BaixaDivergenciasDb : public ConferenciaNotaDb {
protected:
    // Builds an invoice in situation 'V', opens it in a dataset and fills the editor with hooks
    // that only note their call in chamadas. The tests compare that list, so it shows the order of
    // the steps and not just that they happened.
    void SetUp() override
    {
        ConferenciaNotaDb::SetUp();
        // A skip in the base SetUp() only leaves that function, so it has to be checked here
        // before the database is used.
        if (IsSkipped())
            return;
        test::Nota n;
        n.situacao = QStringLiteral("V");
        n.comItem = true;
        seq = insereNota(n);
        // Despite its name, a 1 in this parameter makes the write-off ask for a login. It starts
        // at 0, so a test that wants the confirmation must switch it on.
        exec("INSERT INTO KAVRO_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, PERMITE_BAIXAR_DIVERGENCIA_NE) VALUES (1, 0)");
        nota = std::make_unique<db::Query>(db());
        nota->sql() << "SELECT * FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQ";
        nota->paramByName("SEQ").setAsFloat(seq);
        nota->setCachedUpdates(true);
        nota->open();
        editor.sequencialNota = seq;
        editor.codigoEmpresa = 1;
        // The hook reads the member when it is called, so a test may change login or justificativa
        // after SetUp() and the next write-off sees the new value.
        editor.confirmaLogin = [this] {
            chamadas << QStringLiteral("login");
            return login;
        };
        editor.pedeJustificativa = [this] {
            chamadas << QStringLiteral("justificativa");
            return justificativa;
        };
        editor.setEnviaWebHooks = [this](const QString& v) { chamadas << QStringLiteral("webhook ") + v; };
        editor.setTipo_Operacao = [this](const QString& v) { chamadas << QStringLiteral("tipo ") + v; };
        editor.verificaWorkflow = [this] { chamadas << QStringLiteral("workflow"); };
        // Only the call is noted and no row is written. The table therefore keeps 'V' after a
        // successful write-off, and the results have to be read from the dataset.
        editor.gravaSeEditando = [this] { chamadas << QStringLiteral("grava"); };
        editor.ativaDesativaTela = [this](bool a) { chamadas << QStringLiteral("tela %1").arg(a); };
    }
    // Reads the open dataset, edits included, not the row stored in the table.
    QString campo(const char* nome) const { return nota->fieldByName(QString::fromLatin1(nome)).asString(); }

    int seq = 0;
    std::unique_ptr<db::Query> nota;
    EditorBaixaDivergencias editor;
    // An empty optional, here or in justificativa, stands for a user who cancels the dialog.
    std::optional<QString> login = QStringLiteral("CLIMA");
    std::optional<QString> justificativa = QStringLiteral("Peso conferido na balança");
    QStringList chamadas;
};

TEST_P(BaixaDivergenciasDb, TheDirectWriteOffClosesWithTheConfirmedPerson)
{
    struct Caso {
        const char* nome;
        bool exigeConfirmacao;
        // The confirmed login is recorded when one was asked for. Without confirmation the
        // expected name is ANA, which no hook supplies, so the login hook's CLIMA must not leak
        // in.
        QString usuario;         // USUARIO_BAIXA_DIVERGENCIA
    };
    for (const Caso& c : {Caso{"confirmation required", true, QStringLiteral("CLIMA")}, Caso{"no confirmation", false, QStringLiteral("ANA")}}) {
        SCOPED_TRACE(c.nome);
        exec(QStringLiteral("UPDATE KAVRO_MAT.PARAMETRO_MATERIAIS SET PERMITE_BAIXAR_DIVERGENCIA_NE = %1").arg(c.exigeConfirmacao));
        exec("DELETE FROM KAVRO_MAT.PARAMETRO_MATERIAIS_USUARIO_CP");
        exec("INSERT INTO KAVRO_MAT.PARAMETRO_MATERIAIS_USUARIO_CP (CODIGO_EMPRESA, USUARIO) VALUES (1, 'CLIMA')");
        // Reading the row again drops the first case's changes, so the second one also starts from
        // 'V'.
        nota->close();
        nota->open();
        chamadas.clear();
        EXPECT_EQ(baixaDivergencias(*nota, editor), ResultadoBaixa::Baixada);
        EXPECT_EQ(campo("SITUACAO"), QStringLiteral("F"));
        EXPECT_EQ(campo("USUARIO_BAIXA_DIVERGENCIA"), c.usuario);
        EXPECT_EQ(campo("JUSTIFICATIVA_BAIXA_DIVERGEN"), *justificativa);
        EXPECT_EQ(nota->fieldByName("DATA_BAIXA_DIVERGENCIA").asDateTime().date(), QDate::currentDate());
        // The webhooks go off first and come back on only after the justification, before the
        // save. With confirmation the login sits at index 1, between "webhook N" and
        // "justificativa".
        QStringList esperadas{QStringLiteral("webhook N"), QStringLiteral("justificativa"), QStringLiteral("webhook S"),
                              QStringLiteral("tipo I"), QStringLiteral("grava"), QStringLiteral("tela 0")};
        if (c.exigeConfirmacao)
            esperadas.insert(1, QStringLiteral("login"));
        EXPECT_EQ(chamadas, esperadas);
    }
}

TEST_P(BaixaDivergenciasDb, RefusalsAndCancellationsWriteNothing)
{
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        // The receipt refusal throws Abort; the other cases return normally with a result other
        // than Baixada.
        bool aborta;
        QString mensagem;
    };
    // The cases follow the order of the checks. The cancelled login has no permission row either
    // and yet shows no message, so the login is asked before the permission is looked up.
    const Caso casos[] = {
        {"receipt divergence with stock control 2",
         [this] {
             exec("UPDATE KAVRO.CONFIG_KAVRO SET VERSAO_CONTROLE_ESTOQUE = 2");
             divergencia(seq, "RF", false);
         },
         true, QStringLiteral("Não é possível baixar divergências do tipo Recepção Física.")},
        {"cancelled login", [this] { login.reset(); }, false, {}},
        {"user without permission", [] {}, false,
         QStringLiteral("ATENÇÃO! Usuário sem permissão para Baixar Divergência!\nVerifique em Parâmetros de Materiais, aba Compras, sub-aba Usuários!")},
        {"cancelled justification",
         [this] {
             // Without this row the permission check would stop the case before the justification
             // is asked.
             exec("INSERT INTO KAVRO_MAT.PARAMETRO_MATERIAIS_USUARIO_CP (CODIGO_EMPRESA, USUARIO) VALUES (1, 'CLIMA')");
             justificativa.reset();
         },
         false, {}},
    };
    exec("UPDATE KAVRO_MAT.PARAMETRO_MATERIAIS SET PERMITE_BAIXAR_DIVERGENCIA_NE = 1");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Undoes what an earlier case prepared: the stock control version, the divergence, the
        // permission and the two answers. prepara() must run after these resets.
        exec("UPDATE KAVRO.CONFIG_KAVRO SET VERSAO_CONTROLE_ESTOQUE = 1");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA");
        exec("DELETE FROM KAVRO_MAT.PARAMETRO_MATERIAIS_USUARIO_CP");
        login = QStringLiteral("CLIMA");
        justificativa = QStringLiteral("ok");
        c.prepara();
        dialogs->clear();
        if (c.aborta)
            EXPECT_THROW(baixaDivergencias(*nota, editor), Abort);
        else
            EXPECT_NE(baixaDivergencias(*nota, editor), ResultadoBaixa::Baixada);
        EXPECT_EQ(dialogs->texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        // The dataset is not reopened between the cases, so an edit left behind by one refusal
        // would also fail the ones after it.
        EXPECT_EQ(campo("SITUACAO"), QStringLiteral("V"));
        EXPECT_TRUE(campo("USUARIO_BAIXA_DIVERGENCIA").isEmpty());
    }
}

TEST_P(BaixaDivergenciasDb, AWorkflowCompanyGetsARequestAndNoNewSituation)
{
    // Changes an existing parameter row and inserts none, so the fixture must already have one for
    // company 1.
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA_PARAMETROS SET FORMA_BAIXAR_DIVERGENCIA = 1 WHERE CODIGO_EMPRESA = 1");
    // a warning the validation keeps (it has an occurrence item)
    divergencia(seq, "A", true);
    // The justification is kept, but the situation stays 'V' because the decision now belongs to
    // the workflow. So "webhook S", "tipo I" and "tela 0" are absent from the calls, and the save
    // comes before the workflow step.
    EXPECT_EQ(baixaDivergencias(*nota, editor), ResultadoBaixa::PedidoWorkflow);
    EXPECT_EQ(campo("SITUACAO"), QStringLiteral("V"));
    EXPECT_EQ(campo("JUSTIFICATIVA_BAIXA_DIVERGEN"), *justificativa);
    EXPECT_EQ(chamadas, (QStringList{QStringLiteral("webhook N"), QStringLiteral("justificativa"), QStringLiteral("grava"),
                                     QStringLiteral("workflow")}));
    db::Query q(db());
    q.sql() << "SELECT SITUACAO FROM KAVRO_MAT.APROVACAO_DIVERGENCIA_WORKFLOW WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQ";
    q.paramByName("SEQ").setAsFloat(seq);
    q.open();
    EXPECT_EQ(q.fieldByName("SITUACAO").asString(), QStringLiteral("P"));
}

TEST_P(BaixaDivergenciasDb, TheReimbursementModes)
{
    struct Caso {
        const char* nome;
        QString modo;
        double atual;            // VALOR_RESSARCIMENTO before
        std::optional<SaldoRessarcimento> saldo;
        // When set, the answer is queued before the call and the question's full text is checked.
        // When unset, any dialog at all fails the case.
        std::optional<ui::Button> resposta;   // unset: not asked
        double valor;
    };
    // The two numbers are the advances and what is left of them after the invoice: 1500 - 1179.5 =
    // 320.5. The calculation gets this balance ready made; the invoice total set below is needed
    // for the text of the question.
    const SaldoRessarcimento saldo{1500, 320.5};
    // Mode "N" gives 0 even with a balance, "S" takes the balance without asking, and "P" asks
    // only while the field is still 0. With 10 already there, "P" replaces it by 320.5 silently.
    // Without a balance the result is 0 in both "S" and "P", and nothing is asked.
    const Caso casos[] = {
        {"never", QStringLiteral("N"), 0, saldo, std::nullopt, 0},
        {"asked, yes", QStringLiteral("P"), 0, saldo, ui::Button::Yes, 320.5},
        {"asked, no", QStringLiteral("P"), 0, saldo, ui::Button::No, 0},
        {"not asked once set", QStringLiteral("P"), 10, saldo, std::nullopt, 320.5},
        {"automatic", QStringLiteral("S"), 0, saldo, std::nullopt, 320.5},
        {"no advances", QStringLiteral("S"), 0, std::nullopt, std::nullopt, 0},
        {"no advances, asking mode", QStringLiteral("P"), 0, std::nullopt, std::nullopt, 0},
    };
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 1179.5");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The dataset was opened in SetUp(), before the total was changed, so it must be read
        // again. This also drops the previous case's edit.
        nota->close();
        nota->open();
        nota->edit();
        nota->fieldByName("VALOR_RESSARCIMENTO").setAsFloat(c.atual);
        dialogs->clear();
        if (c.resposta)
            dialogs->answer(*c.resposta);
        // The returned value and the field must agree, since a caller may use either.
        EXPECT_DOUBLE_EQ(calculaRessarcimento(*nota, c.modo, c.saldo), c.valor);
        EXPECT_DOUBLE_EQ(nota->fieldByName("VALOR_RESSARCIMENTO").asFloat(), c.valor);
        if (c.resposta) {
            EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral(
                                            "O(s) adiantamentos(s) selecionados(s) de (R$ 1.500,00) ultrapassam o Valor do Acerto "
                                            "(R$ 1.179,50), restando um Saldo a Compensar de (R$ 320,50).  Deseja gerar um "
                                            "ressarcimento neste valor?")});
        } else {
            EXPECT_TRUE(dialogs->texts().isEmpty());
        }
    }
}

// A TEST_P suite runs only once it is instantiated, and the derived fixture does not inherit that
// from its base, so each has its own line.
KAVRO_DB_TEST_SUITE(ConferenciaNotaDb);
KAVRO_DB_TEST_SUITE(BaixaDivergenciasDb);

} // namespace
