// The EPEC contingency list on both backends, headless, with a fake manager that records what it is
// asked: only the manager's company is listed, the marks follow the grid's view, a run hands only the
// selected notes to the resolve and fills the IN-list keys, the counter stays within the total, the
// manager's log is copied, and the regeneration calls the generation stand-ins in replication mode.
#include "core/CoreDbTest.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "dbpackages/PKG_NOTA_FISCAL.h"
#include "dbpackages/PKG_RPL.h"
#include "edoc/gerenciador/dialogos/U_eDocContingenciaEPEC.h"
#include "edoc/motor/ContingenciaEPEC.h"
#include "framework/widgets/FramedForm.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/db/SqlTranslator.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Progress.h"

#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::TF_eDocContingenciaEPEC;

// The manager that opened the list: it records what the list asks and walks the rows it is given.
struct GerenciadorEPECFalso : edoc::IGerenciadorEPEC {
    // Matches the company 4 that the tests give to their own notes, so notes 201 and 202 of
    // company 5 must stay off the list.
    double empresa = 4;
    // Filled in call order. A hook set in depoisDeResolver may append to it too, which lets a test
    // compare its own entries with "reabrir" and "resolver" in one sequence.
    QStringList chamadas;
    QStringList resolvidas;            // id_nota_fiscal:numero_recibo of each row walked
    // Read while the cursor is still on the row, so the first entry is "1 / 4" and not "0 / 4":
    // the list has already counted a row when the manager stands on it.
    QStringList contadores;            // the list's sent counter at each row walked
    QStringList botoes;                // "&Transmitir" and "&Resolver" enabled at the resolve
    std::function<QStringList()> notasSelecionadas;   // what the manager's selected-notes dataset reads
    QStringList selecionadasAoReabrir;
    // Runs at the end of the resolve, with the dataset already at its end. Tests use it to move
    // the cursor again, to throw or to take a snapshot.
    std::function<void(db::Query&)> depoisDeResolver;
    // Not owned. abre() points it at the form it has just built; while it is null the widget
    // readings are skipped.
    TF_eDocContingenciaEPEC* lista = nullptr;
    // the manager's log as it hands it: its text in the colour of its last line
    ui::RecordingProgress::Line log{QStringLiteral("NFe: 10 : Autorizado o uso da NF-e\nNFe: 15 : Rejeição"), Qt::darkGreen};

    double empresaGerenciador() const override { return empresa; }
    // Reads the selection at the moment of the call, so selecionadasAoReabrir shows whether the
    // run's key was already filled when the manager was asked to reopen its notes.
    void reabrirNFeSelecionada() override
    {
        chamadas << QStringLiteral("reabrir");
        if (notasSelecionadas)
            selecionadasAoReabrir = notasSelecionadas();
    }
    void resolverNFeFacade(db::Query& q) override
    {
        chamadas << QStringLiteral("resolver");
        // Each flag is written as 1 or 0, so "00" means that both buttons were disabled while the
        // resolve was running.
        if (lista)
            botoes << QStringLiteral("%1%2").arg(lista->B_Grava->isEnabled()).arg(lista->b_Resolver->isEnabled());
        // There is no first() here: the walk starts wherever the cursor stands, so the list has to
        // hand over the dataset placed on its first selected row.
        for (; !q.eof(); q.next()) {
            resolvidas << q.fieldByName(QStringLiteral("id_nota_fiscal")).asString() + QLatin1Char(':')
                              + q.fieldByName(QStringLiteral("numero_recibo")).asString();
            if (lista)
                contadores << lista->lblTransmQTD->text();
        }
        if (depoisDeResolver)
            depoisDeResolver(q);
    }
    // Text and colour go out in one call, so the whole multi-line log arrives with a single
    // colour.
    void copiarLog(const ui::Progress& destino) const override { destino(log.text, log.color); }
};

class ContingenciaEPECDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip raised in the base SetUp only returns from the base method; without this check
        // the inserts below would run in a test already marked as skipped.
        if (IsSkipped())
            return;
        // The id (50) and the code (500) differ on purpose of the check: nota() stores the id,
        // while the list must show the code.
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CODIGO_ENTIDADE) VALUES (50, 'Açougue Boa Carne', 500)");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CODIGO_ENTIDADE) VALUES (51, 'Mercado Central', 510)");
        exec("INSERT INTO KAVRO_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO) VALUES (65, '65')");
        // The lambda queries key 1 each time it is called, not here, so it sees what the list has
        // written by then.
        gerenciador.notasSelecionadas = [this] { return chave(1); };
    }

    // Inserts one note with just the columns the tests vary. The receipt is derived from the id,
    // so note 101 carries "R101" and can be recognised in what the manager reads. The default
    // emission form 4 is the one the list shows as EPEC.
    void nota(int id, int empresa, const char* situacao, int numero, int forma = 4, const char* origem = "F",
              int sequencial = 0) const
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, NUMERO_DOCUMENTO,"
                   " FORMA_EMISSAO, ID_ENTIDADE_DEST, NOME_DEST, SERIE, ESPECIE, VALOR_TOTAL, NUMERO_RECIBO, ORIGEM,"
                   " SEQUENCIAL_NOTA, USUARIO_CRIACAO, DATA_CRIACAO)"
                   " VALUES (:ID, :EMPRESA, :SITUACAO, :NUMERO, :FORMA, 50, 'Açougue Boa Carne', '1', 'NFE', 150.5, :RECIBO,"
                   " :ORIGEM, :SEQUENCIAL, 'JOAO', :CRIACAO)";
        q.paramByName("ID").setAsInteger(id);
        q.paramByName("EMPRESA").setAsInteger(empresa);
        q.paramByName("SITUACAO").setAsString(QLatin1String(situacao));
        q.paramByName("NUMERO").setAsInteger(numero);
        q.paramByName("FORMA").setAsInteger(forma);
        q.paramByName("RECIBO").setAsString(QStringLiteral("R%1").arg(id));
        q.paramByName("ORIGEM").setAsString(QLatin1String(origem));
        // Zero stands for "no source document" and is stored as NULL. The parameter then gets no
        // value, only a type, so that the null is bound as an integer.
        if (sequencial)
            q.paramByName("SEQUENCIAL").setAsInteger(sequencial);
        else
            q.paramByName("SEQUENCIAL").setDataType(db::FieldType::Integer);
        // A fixed moment, so that the creation text in the grid can be compared exactly.
        q.paramByName("CRIACAO").setAsDateTime(QDateTime(QDate(2026, 12, 1), QTime(8, 30)));
        q.execSql();
    }
    // The standard list: company 4 in EPEC with P, R, D, A and G, one P in normal emission, and
    // company 5's EPEC notes.
    void notasPadrao() const
    {
        nota(101, 4, "P", 10);
        nota(102, 4, "R", 11);
        nota(103, 4, "D", 12);
        nota(104, 4, "A", 13);
        nota(105, 4, "G", 14);
        // Same company and state as note 101, but emission form 1: only the form keeps it off the
        // list.
        nota(106, 4, "P", 9, 1);
        nota(201, 5, "P", 20);
        nota(202, 5, "R", 21);
    }
    // Returns the numbers stored under one IN-list key as text. DISTINCT and ORDER BY make the
    // result independent of repeated inserts and of their order.
    QStringList chave(int k) const
    {
        return linhas(QStringLiteral("SELECT DISTINCT NUMERO FROM KAVRO.CLAUSULA_IN WHERE CHAVE = %1 ORDER BY NUMERO").arg(k));
    }
    // Opens a new list on the recording manager. The caller owns the form, and destroying it and
    // calling this again is how a test starts a second list.
    framework::FormPtr<TF_eDocContingenciaEPEC> abre()
    {
        auto f = framework::makeOwnedForm<TF_eDocContingenciaEPEC>(gerenciador);
        gerenciador.lista = f.get();
        f->show();
        return f;
    }
    // The listed notes as "id:sel".
    static QStringList listadas(TF_eDocContingenciaEPEC& f)
    {
        QStringList l;
        // This is the form's own dataset, not a copy: the walk leaves its cursor at the end, so a
        // caller that reads a row afterwards has to position it again.
        db::Query& q = f.Q_Nota;
        for (q.first(); !q.eof(); q.next())
            l << q.fieldByName(QStringLiteral("id_nota_fiscal")).asString() + QLatin1Char(':')
                     + q.fieldByName(QStringLiteral("sel")).asString();
        return l;
    }
    // Sets a mark by editing the dataset directly, without the selection buttons. It moves the
    // cursor to that note. The ASSERT leaves only this helper when the note is not listed; the
    // calling test is marked as failed but goes on.
    static void marca(TF_eDocContingenciaEPEC& f, int id, int sel)
    {
        ASSERT_TRUE(f.Q_Nota.locate(QStringLiteral("id_nota_fiscal"), id));
        f.Q_Nota.edit();
        f.Q_Nota.fieldByName(QStringLiteral("sel")).setValue(sel);
        f.Q_Nota.post();
    }
    static QStringList contadores(const TF_eDocContingenciaEPEC& f)
    {
        // In order: sent out of total, authorised, errors. The expected values count A notes as
        // authorised and P and R notes as errors; a D note adds to the total alone.
        return {f.lblTransmQTD->text(), f.lblAutorizadosQTD->text(), f.lblErrosQTD->text()};
    }

    ui::ScopedScriptedDialogs dialogos;
    // Belongs to the fixture, while the forms are locals of the test bodies, so each form is gone
    // before the manager it was built on.
    GerenciadorEPECFalso gerenciador;
};

TEST_P(ContingenciaEPECDb, ListsTheManagersCompanyEpecNotesStillPending)
{
    notasPadrao();
    auto f = abre();
    EXPECT_EQ(f->windowTitle(), "Documentos em Contingência EPEC não Autorizados");
    EXPECT_EQ(listadas(*f), (QStringList{"101:1", "102:1"})) << "D, A and G only after a run; never company 5's";
    EXPECT_EQ(contadores(*f), (QStringList{"0 / 2", "0", "2"}));
    db::Query& q = f->Q_Nota;
    // listadas() left the cursor past the last row; the field checks below need note 101.
    q.first();
    EXPECT_EQ(q.fieldByName("modelo").asString(), "55");
    EXPECT_EQ(q.fieldByName("Situacao_nota").asString(), "Processamento");
    EXPECT_EQ(q.fieldByName("Modo").asString(), "EPEC");
    EXPECT_EQ(q.fieldByName("codigo_entidade_dest").asString(), "500");
    EXPECT_EQ(q.fieldByName("criacao").asString(), "JOAO 01/12/2026 08:30:00");
    EXPECT_FALSE(f->B_Novo->isVisible());
    EXPECT_FALSE(f->B_Sair->isVisible());
    EXPECT_EQ(f->B_Grava->text(), "&Transmitir");

    // a note an earlier run selected stays listed whatever its state, a "D" one preselected
    core::insereClausulaIn(edoc::kChaveNotasListaEPEC, 103.0);
    core::insereClausulaIn(edoc::kChaveNotasListaEPEC, 104.0);
    // Note 201 is put under the key as well, yet must not appear: being selected earlier lifts the
    // filter on the state, not the one on the company.
    core::insereClausulaIn(edoc::kChaveNotasListaEPEC, 201.0);
    f->b_localiza->click();
    // P, R and D notes come marked, while the authorised 104 comes unmarked, so a new run would
    // not take it by default.
    EXPECT_EQ(listadas(*f), (QStringList{"101:1", "102:1", "103:1", "104:0"}));
    EXPECT_EQ(contadores(*f), (QStringList{"0 / 4", "1", "2"}));

    // a new list starts with key 2 empty
    f.reset();
    auto outra = abre();
    EXPECT_EQ(listadas(*outra), (QStringList{"101:1", "102:1"}));
}

TEST_P(ContingenciaEPECDb, TheMarksChangeOnlyTheRowsTheSortedAndFilteredViewHolds)
{
    nota(101, 4, "P", 10);
    nota(102, 4, "R", 11);
    nota(107, 4, "P", 15);
    nota(108, 4, "R", 16);
    auto f = abre();
    // Only the P notes, 101 and 107, pass this filter. The R notes 102 and 108 stay in the dataset
    // but out of the view, and their marks must not move.
    f->cxGridNFeTB->setFilterKeyColumn(f->cxGridNFeDados->columnOfField("Situacao_nota"));
    f->cxGridNFeTB->setFilterFixedString("Processamento");
    // In descending order the view starts with 107 (number 15) while the dataset starts with 101.
    // Taking a view row for a dataset row would therefore mark the wrong note.
    f->cxGridNFeTB->sort(f->cxGridNFeDados->columnOfField("numero_documento"), Qt::DescendingOrder);
    ASSERT_EQ(f->cxGridNFeTB->rowCount(), 2);

    // The cases run in sequence on the same form, each starting from the marks the last one left.
    // Mode 0 clears 101 and 107. Then 107 is marked by hand and mode 2 inverts both, giving 101:1
    // and 107:0. Mode 1 marks both.
    const struct {
        int modo;
        const char* antes;   // a mark set by hand first ("" none)
        QStringList depois;
    } casos[] = {
        {0, "", {"101:0", "102:1", "107:0", "108:1"}},
        {2, "107", {"101:1", "102:1", "107:0", "108:1"}},
        {1, "", {"101:1", "102:1", "107:1", "108:1"}},
    };
    for (const auto& c : casos) {
        if (*c.antes)
            marca(*f, QString::fromLatin1(c.antes).toInt(), 1);
        f->marcarNotas(c.modo);
        EXPECT_EQ(listadas(*f), c.depois) << "mode " << c.modo;
    }
    // the selection buttons are the same marks
    f->b_DesmarcarTodos->click();
    // With the filter cleared all four rows are in view, so the inversion reaches all of them: 101
    // and 107 go from 0 to 1, 102 and 108 from 1 to 0.
    f->cxGridNFeTB->setFilterFixedString(QString());
    f->b_InverterSelecao->click();
    EXPECT_EQ(listadas(*f), (QStringList{"101:1", "102:0", "107:1", "108:0"}));
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL > 0"), QStringList{"4"})
        << "the marks never reach the database";
}

TEST_P(ContingenciaEPECDb, ARunHandsOnlyTheSelectedNotesToTheManager)
{
    nota(101, 4, "P", 10);
    nota(102, 4, "R", 11);
    nota(107, 4, "P", 15);
    nota(108, 4, "R", 16);
    // Leftovers planted before the list is opened: after the run key 1 must hold no 999 and key 10
    // must be empty.
    core::insereClausulaIn(edoc::kChaveNotasRunEPEC, 999.0);
    core::insereClausulaIn(edoc::kChaveNotasTituloEPEC, 998.0);
    auto f = abre();
    // Leaves three of the four notes selected, which separates the selected count from the total
    // in the counters below.
    marca(*f, 102, 0);
    // the manager moves through more rows than it was given
    gerenciador.depoisDeResolver = [](db::Query& q) {
        // Three more passes over the rows after the first walk. Counting each move would go far
        // past 4, so the counter has to stop at the total.
        for (int volta = 0; volta < 3; ++volta)
            for (q.first(); !q.eof(); q.next()) {
            }
    };
    f->B_Grava->click();

    EXPECT_EQ(gerenciador.chamadas, (QStringList{"reabrir", "resolver"}));
    EXPECT_EQ(gerenciador.resolvidas, (QStringList{"101:R101", "107:R107", "108:R108"}));
    // Key 1 was complete before the first call to the manager, so its own dataset can already read
    // the selection when it reopens.
    EXPECT_EQ(gerenciador.selecionadasAoReabrir, (QStringList{"101", "107", "108"}));
    // The total is the four notes listed, not the three selected.
    EXPECT_EQ(gerenciador.contadores, (QStringList{"1 / 4", "2 / 4", "3 / 4"}));
    EXPECT_EQ(f->lblTransmQTD->text(), "4 / 4") << "never beyond the total";
    EXPECT_EQ(gerenciador.botoes, QStringList{"00"}) << "disabled during the run";
    EXPECT_TRUE(f->B_Grava->isEnabled());
    EXPECT_TRUE(f->b_Resolver->isEnabled());
    EXPECT_FALSE(f->enviandoSefaz());
    EXPECT_EQ(chave(1), (QStringList{"101", "107", "108"}));
    EXPECT_EQ(chave(2), (QStringList{"101", "107", "108"}));
    EXPECT_TRUE(chave(10).isEmpty());
    EXPECT_EQ(f->Q_Nota.recordCount(), 4) << "the whole list is shown again";

    // the manager's log, then the end in black
    const QTextDocument* doc = f->RichProgresso->document();
    EXPECT_EQ(f->RichProgresso->toPlainText(), gerenciador.log.text + "\nProcesso Concluído");
    // The character format is taken from the first text fragment of the block, since colour and
    // weight belong to the text and not to the block.
    const QTextCharFormat primeiro = doc->firstBlock().begin().fragment().charFormat();
    EXPECT_EQ(primeiro.foreground().color(), QColor(Qt::darkGreen));
    EXPECT_EQ(primeiro.fontWeight(), QFont::Bold);
    const QTextCharFormat ultimo = doc->lastBlock().begin().fragment().charFormat();
    EXPECT_EQ(doc->lastBlock().text(), "Processo Concluído");
    EXPECT_EQ(ultimo.foreground().color(), QColor(Qt::black));
    EXPECT_EQ(ultimo.fontWeight(), QFont::Normal);

    // a later run adds to key 2; the notes stay listed after their state changed
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 101");
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 107");
    f->b_localiza->click();
    // Note 101 is now authorised and 107 is in state D; both remain only because key 2 remembers
    // them. Note 102 is marked again: reloading sets the marks from the state and drops the one
    // cleared by hand.
    EXPECT_EQ(listadas(*f), (QStringList{"101:0", "102:1", "107:1", "108:1"}));
    EXPECT_EQ(contadores(*f), (QStringList{"4 / 4", "1", "2"})) << "the sent count is the last run's";
    marca(*f, 108, 0);
    f->B_Grava->click();
    // Key 1 is replaced by each run, while key 2 grows: 102 joins the earlier 101, 107 and 108,
    // and 108 stays there though this run left it out.
    EXPECT_EQ(chave(1), (QStringList{"102", "107"}));
    EXPECT_EQ(chave(2), (QStringList{"101", "102", "107", "108"}));
}

// The native manager's resolve reads the receipt number and the state of each row it is given.
struct GerenciadorNativoFalso : edoc::IGerenciadorEPEC {
    QStringList lidas;
    double empresaGerenciador() const override { return 4; }
    void reabrirNFeSelecionada() override {}
    // Like the other fake, it walks from the current row to the end, but it reads the state beside
    // the receipt, so both fields must be present in the dataset handed over.
    void resolverNFeFacade(db::Query& Q_Notas) override
    {
        for (; !Q_Notas.eof(); Q_Notas.next())
            lidas << Q_Notas.fieldByName(QStringLiteral("numero_recibo")).asString() + QLatin1Char('|')
                         + Q_Notas.fieldByName(QStringLiteral("situacao")).asString();
    }
    void copiarLog(const ui::Progress& destino) const override { destino(QStringLiteral("Lote processado"), Qt::black); }
};

TEST_P(ContingenciaEPECDb, TheNativeManagerResolvesThroughTheSameInterface)
{
    notasPadrao();
    // Declared before the form so that it is destroyed after it.
    GerenciadorNativoFalso nativo;
    auto f = framework::makeOwnedForm<TF_eDocContingenciaEPEC>(nativo);
    f->show();
    f->B_Grava->click();
    EXPECT_EQ(nativo.lidas, (QStringList{"R101|P", "R102|R"}));
    EXPECT_EQ(f->RichProgresso->toPlainText(), "Lote processado\nProcesso Concluído");
}

TEST_P(ContingenciaEPECDb, NothingSelectedResolvesNothing)
{
    notasPadrao();
    auto f = abre();
    f->b_DesmarcarTodos->click();
    f->B_Grava->click();
    // With an empty selection the manager is not even asked to reopen its notes, and neither key
    // is written; the closing line still appears in the log.
    EXPECT_TRUE(gerenciador.chamadas.isEmpty());
    EXPECT_TRUE(chave(1).isEmpty());
    EXPECT_TRUE(chave(2).isEmpty());
    EXPECT_EQ(f->RichProgresso->document()->lastBlock().text(), "Processo Concluído");
}

TEST_P(ContingenciaEPECDb, AFailingResolveLeavesTheListIdle)
{
    notasPadrao();
    auto f = abre();
    // Thrown after the rows were walked, when the buttons are disabled and the run is under way,
    // so the list has to restore its state on the error path.
    gerenciador.depoisDeResolver = [](db::Query&) { throw Error(QStringLiteral("Falha de comunicação com o gerenciador")); };
    QStringList erros;
    // Collects the message that reaches the application's error handler, so the test can check
    // that the failure is reported once and not swallowed.
    ScopedApplicationErrorHandler captura([&](const std::exception& e) { erros << exceptionMessage(e); });
    f->B_Grava->click();
    EXPECT_EQ(erros, QStringList{"Falha de comunicação com o gerenciador"});
    EXPECT_EQ(gerenciador.botoes, QStringList{"00"});
    EXPECT_TRUE(f->B_Grava->isEnabled());
    EXPECT_TRUE(f->b_Resolver->isEnabled());
    EXPECT_FALSE(f->enviandoSefaz());
    // A filter left on after the failure would keep hiding part of the list.
    EXPECT_FALSE(f->Q_Nota.filtered());
}

TEST_P(ContingenciaEPECDb, RegenerationCallsTheStandInsOfEachOriginInReplicationMode)
{
    // source items of each origin
    exec("INSERT INTO KAVRO_VEN.ITEM_SAIDA_PRODUTO (ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA) VALUES (12, 7001)");
    // Inserted after item 12 but expected before it, which shows that items are generated in id
    // order and not in insertion order.
    exec("INSERT INTO KAVRO_VEN.ITEM_SAIDA_PRODUTO (ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA) VALUES (11, 7001)");
    // Belongs to another source note, 7099, and must not be generated with note 7001.
    exec("INSERT INTO KAVRO_VEN.ITEM_SAIDA_PRODUTO (ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA) VALUES (13, 7099)");
    exec("INSERT INTO KAVRO_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA) VALUES (21, 7002)");
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA) VALUES (31, 7003)");
    exec("INSERT INTO KAVRO_PEC.ITEM_ESPECIE_NOTA (ID_ITEM_ESPECIE_NOTA, SEQUENCIAL_NOTA_ENTRADA) VALUES (41, 7004)");
    exec("INSERT INTO KAVRO_PEC.ITEM_DESCRICAO_NOTA (ID_ITEM_DESCRICAO_NOTA, SEQUENCIAL_NOTA_ENTRADA) VALUES (51, 7005)");
    // Origin FE reads both item tables, so note 7006 gets one row in each; 61 is expected before
    // 62. FEA and FEM read one table each.
    exec("INSERT INTO KAVRO_PEC.ITEM_ESPECIE_NOTA (ID_ITEM_ESPECIE_NOTA, SEQUENCIAL_NOTA_ENTRADA) VALUES (61, 7006)");
    exec("INSERT INTO KAVRO_PEC.ITEM_DESCRICAO_NOTA (ID_ITEM_DESCRICAO_NOTA, SEQUENCIAL_NOTA_ENTRADA) VALUES (62, 7006)");
    // For origin DS the items are three steps away: source note 7007 leads to return 1, then to
    // its note 2, then to item 71.
    exec("INSERT INTO KAVRO_VEN.DEVOLUCAO_CLIENTE (ID_DEVOLUCAO_CLIENTE, SEQUENCIAL_NOTA_ENTRADA) VALUES (1, 7007)");
    exec("INSERT INTO KAVRO_VEN.DEVOLUCAO_CLIENTE_NOTA (ID_DEVOLUCAO_CLIENTE_NOTA, ID_DEVOLUCAO_CLIENTE) VALUES (2, 1)");
    exec("INSERT INTO KAVRO_VEN.DEVOLUCAO_CLIENTE_ITEM (ID_DEVOLUCAO_CLIENTE_ITEM, ID_DEVOLUCAO_CLIENTE_NOTA) VALUES (71, 2)");
    exec("INSERT INTO KAVRO_MAT.NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_SAIDA) VALUES (3, 7008)");
    exec("INSERT INTO KAVRO_MAT.ENTRADA_NOTA_DEVOLUCAO (SEQUENCIAL_NOTA_ENTRADA, ID_NOTA_DEVOLUCAO) VALUES (555, 3)");
    exec("INSERT INTO KAVRO_PEC.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_ENTRADA, ID_NOTA_DEVOLUCAO) VALUES (81, 555, 3)");
    // Shares return note 3 with item 81, but its entry 556 is not linked to that return, so it
    // must not be generated. Matching on the return note alone would wrongly include it.
    exec("INSERT INTO KAVRO_PEC.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_ENTRADA, ID_NOTA_DEVOLUCAO) VALUES (82, 556, 3)");

    // Each expected call ends in "[RPL]", the sign that it was made with replication mode on. The
    // note comes first, then its items. Origin X matches no item source, so only the note itself
    // is generated.
    const struct {
        const char* origem;
        int sequencial;
        QStringList chamadas;
    } casos[] = {
        {"F", 7001, {"GERAR_NFE(7001, F, 1) [RPL]", "GERAR_ITEM_NFE(11, F, 1) [RPL]", "GERAR_ITEM_NFE(12, F, 1) [RPL]"}},
        {"A", 7002, {"GERAR_NFE(7002, A, 1) [RPL]", "GERAR_ITEM_NFE(21, A, 1) [RPL]"}},
        {"ES", 7003, {"GERAR_NFE(7003, ES, 1) [RPL]", "GERAR_ITEM_NFE(31, ES, 1) [RPL]"}},
        {"FEA", 7004, {"GERAR_NFE(7004, FEA, 1) [RPL]", "GERAR_ITEM_NFE(41, FEA, 1) [RPL]"}},
        {"FEM", 7005, {"GERAR_NFE(7005, FEM, 1) [RPL]", "GERAR_ITEM_NFE(51, FEM, 1) [RPL]"}},
        {"FE", 7006, {"GERAR_NFE(7006, FE, 1) [RPL]", "GERAR_ITEM_NFE(61, FE, 1) [RPL]", "GERAR_ITEM_NFE(62, FE, 1) [RPL]"}},
        {"DS", 7007, {"GERAR_NFE(7007, DS, 1) [RPL]", "GERAR_ITEM_NFE(71, DS, 1) [RPL]"}},
        {"DE", 7008, {"GERAR_NFE(7008, DE, 1) [RPL]", "GERAR_ITEM_NFE(81, DE, 1) [RPL]"}},
        {"X", 7009, {"GERAR_NFE(7009, X, 1) [RPL]"}},
    };
    // Incremented before use, so the cases get ids from 301 on in table order: A is 302 and FE is
    // 306, the two picked further down.
    int id = 300;
    for (const auto& c : casos) {
        ++id;
        nota(id, 4, "P", id, 4, c.origem, c.sequencial);
        // The recorded calls pile up on the connection, so they are cleared to let each origin be
        // compared alone.
        dbpackages::PKG_NOTA_FISCAL::limpaChamadasGeracao(db());
        edoc::regerarNFe(db(), id);
        EXPECT_EQ(dbpackages::PKG_NOTA_FISCAL::chamadasGeracao(db()), c.chamadas) << c.origem;
        // Replication mode must be off again after each note, or later work on the same connection
        // would still run in it.
        EXPECT_FALSE(dbpackages::PKG_RPL::emModoReplicacao(db())) << c.origem;
    }
    EXPECT_FALSE(db().inTransaction());

    // through the list: the selected notes are regenerated before the manager resolves them
    dbpackages::PKG_NOTA_FISCAL::limpaChamadasGeracao(db());
    auto f = abre();
    f->b_DesmarcarTodos->click();
    marca(*f, 302, 1);
    marca(*f, 306, 1);
    // Copies the generation calls recorded so far at the end of the resolve. Finding both notes
    // complete there shows that their regeneration came before the manager finished, with no call
    // left for afterwards.
    gerenciador.depoisDeResolver = [this](db::Query&) {
        gerenciador.chamadas << dbpackages::PKG_NOTA_FISCAL::chamadasGeracao(db());
    };
    f->b_Resolver->click();
    EXPECT_EQ(gerenciador.chamadas,
              (QStringList{"reabrir", "resolver", "GERAR_NFE(7002, A, 1) [RPL]", "GERAR_ITEM_NFE(21, A, 1) [RPL]",
                           "GERAR_NFE(7006, FE, 1) [RPL]", "GERAR_ITEM_NFE(61, FE, 1) [RPL]", "GERAR_ITEM_NFE(62, FE, 1) [RPL]"}));
    EXPECT_EQ(gerenciador.resolvidas, (QStringList{"302:R302", "306:R306"}));
}

TEST_P(ContingenciaEPECDb, AFailedRegenerationStopsTheRunWithTheModeOff)
{
    // Origin FEA needs only the species items and succeeds; the FE note after it also needs the
    // description items, so the failure falls on the second note, halfway through.
    nota(301, 4, "P", 1, 4, "FEA", 7004);
    nota(302, 4, "P", 2, 4, "FE", 7006);
    exec("INSERT INTO KAVRO_PEC.ITEM_ESPECIE_NOTA (ID_ITEM_ESPECIE_NOTA, SEQUENCIAL_NOTA_ENTRADA) VALUES (41, 7004)");
    exec("INSERT INTO KAVRO_PEC.ITEM_ESPECIE_NOTA (ID_ITEM_ESPECIE_NOTA, SEQUENCIAL_NOTA_ENTRADA) VALUES (61, 7006)");
    auto f = abre();
    // the description items of a producer's entry cannot be read
    db().execNative(QStringLiteral("DROP TABLE ") + db::physicalName(QStringLiteral("KAVRO_PEC"), QStringLiteral("ITEM_DESCRICAO_NOTA"), db().backend()));
    dbpackages::PKG_NOTA_FISCAL::limpaChamadasGeracao(db());
    QStringList erros;
    ScopedApplicationErrorHandler captura([&](const std::exception& e) { erros << exceptionMessage(e); });
    f->b_Resolver->click();

    // An ASSERT, because front() on an empty list would be invalid.
    ASSERT_EQ(erros.size(), 1);
    // Compared without regard to case, as the table name may be spelled differently in each
    // backend's message.
    EXPECT_TRUE(erros.front().contains(QLatin1String("item_descricao_nota"), Qt::CaseInsensitive)) << erros.front().toStdString();
    // Item 61 was generated before the description items were read, so the calls stop right after
    // it.
    EXPECT_EQ(dbpackages::PKG_NOTA_FISCAL::chamadasGeracao(db()),
              (QStringList{"GERAR_NFE(7004, FEA, 1) [RPL]", "GERAR_ITEM_NFE(41, FEA, 1) [RPL]", "GERAR_NFE(7006, FE, 1) [RPL]",
                           "GERAR_ITEM_NFE(61, FE, 1) [RPL]"}));
    EXPECT_FALSE(dbpackages::PKG_RPL::emModoReplicacao(db()));
    EXPECT_TRUE(gerenciador.chamadas.isEmpty()) << "nothing reaches the manager";
    // A note enters key 1 only once its regeneration has succeeded: 301 is there, 302 is not.
    EXPECT_EQ(chave(1), QStringList{"301"}) << "the note regenerated before stays in the run's key";
    EXPECT_TRUE(f->B_Grava->isEnabled());
    EXPECT_TRUE(f->b_Resolver->isEnabled());
    EXPECT_FALSE(f->enviandoSefaz());
}

// Instantiates the parameterised tests above for the database backends.
KAVRO_DB_TEST_SUITE(ContingenciaEPECDb);

} // namespace
} // namespace kavro::test
