// The import save's completion over the database, through a workspace of the tests: the invoice
// reopened and closed by the close of the rule room (what the close asks of the editor answered by
// a fake), its XML, the recipient's confirmation of an NF-e, the messages, the editor shown and the
// form closed; the headless run; failures after the commit.
#include "FakeAreaTrabalhoNota.h"
#include "GravacaoImportacaoTeste.h"
#include "core/U_KAVRO_Sessao.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "platform/db/FollowUps.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// Adds a fake work area with its editor to the save's fixture and records the panel and the form's
// close in eventos_, so that a test can compare what happened and in which order.
class GravacaoConclusaoDb : public GravacaoImportacaoDb {
protected:
    void SetUp() override
    {
        GravacaoImportacaoDb::SetUp();
        // A skip in the base SetUp returns only from that function; without this line the
        // statements below would run with no backend ready.
        if (IsSkipped())
            return;
        // Source of the -04:00 offset that the confirmation is expected to carry.
        exec("INSERT INTO KAVRO_MAT.ESTADO (UF, FUSO_HORARIO) VALUES ('MT', '-04:00')");
        area_ = std::make_unique<FakeAreaTrabalhoNota>();
        // The parameters are also conditions: the invoice comes back only if the reopening sets
        // every situation to 'S' and ELIMINAR_FILTRO_DATA to 1. One filter left unset gives no
        // row, and the record count in the first test would show it.
        area_->Q_Nota_Entrada.sql()
            << "SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.CODIGO_EMPRESA, N.NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA N"
            << " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND N.CODIGO_EMPRESA = :CODIGO_EMPRESA"
            << "   AND :ELIMINAR_FILTRO_DATA = 1 AND :ABERTA = 'S' AND :DIVERGENTE = 'S' AND :FECHADA = 'S' AND :ADVERTENCIA = 'S'"
            << "   AND :CANCELADA = 'S' AND :DENEGADA = 'S'";
        area_->Q_Empresa.sql() << "SELECT CGC CNPJ FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1";
        area_->Q_Empresa.open();
    }
    void TearDown() override
    {
        // The area goes before the base's teardown, in the reverse order of SetUp, since its
        // queries work on the fixture's database. After a skip the pointer is still empty and the
        // reset does nothing.
        area_.reset();
        GravacaoImportacaoDb::TearDown();
    }

    // The engine on the document with its item, the panel and the form's close recorded.
    MotorImportacaoXml& preparaConclusao(const QString& xml = nfeTeste(), const QString& especie = QStringLiteral("NFE"), int categoria = 4)
    {
        // Needs to run again for each save. The events are not cleared here, so a test with
        // several rounds does that itself.
        MotorImportacaoXml& m = prepara(xml, especie, categoria);
        escreveItens({{}});
        m.gravacao().aguarde = [this](bool v) { eventos_ << (v ? QStringLiteral("aguarde") : QStringLiteral("pronto")); };
        m.gravacao().fechaFormulario = [this] { eventos_ << QStringLiteral("fechado"); };
        return m;
    }
    // Has no condition, so it names the right invoice only while the table holds a single one.
    double novaChave() { return valor("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA").toDouble(); }
    // The message of a step after the commit that did not run.
    QString gravadaMas(const char* etapa, const QString& motivo)
    {
        // Reads the key from the database, so it has to be called after the save. The first arg
        // takes %1 and the second call fills %2 and %3 together. With an empty motivo the text
        // ends at "executada: ", which serves as a prefix when the cause depends on the database.
        return QStringLiteral("A nota de entrada do documento 123 foi gravada (sequencial %1), mas a etapa \"%2\" não foi executada: %3")
            .arg(qint64(novaChave()))
            .arg(QString::fromUtf8(etapa), motivo);
    }

    std::unique_ptr<FakeAreaTrabalhoNota> area_;
    QStringList eventos_;
};

TEST_P(GravacaoConclusaoDb, anNfeIsReopenedClosedConfirmedAndShown)
{
    MotorImportacaoXml& m = preparaConclusao();
    FakeEditorNotaImportacao& editor = area_->editor;
    // What the editor finds when the close asks it to evaluate the divergences.
    QStringList noFechamento;
    // Runs inside the close, when the fake editor is asked about divergences, and so catches a
    // moment that has passed by the time the save returns.
    editor.aoConferir = [&] {
        // Each condition becomes "1" or "0" in a list, so one comparison below shows which of them
        // failed. They ask whether the editor has the new key and the work area's query, whether
        // that query holds just this invoice, and whether the XML is already stored.
        noFechamento << QString::number(editor.SequenceNotaEntradaImportacao == novaChave())
                     << QString::number(editor.MainTable == &area_->Q_Nota_Entrada)
                     << QString::number(area_->Q_Nota_Entrada.recordCount())
                     << QString::number(area_->Q_Nota_Entrada.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat() == novaChave())
                     << QString::number(valor("SELECT ARQUIVO_XML FROM KAVRO_MAT.NOTA_ENTRADA").toString() == m.xml) << eventos_.join(QLatin1Char(','));
    };
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(grava(), QString());
    // The last entry is the events so far: the wait panel is up and has not yet been taken down
    // during the close.
    EXPECT_EQ(noFechamento, (QStringList{"1", "1", "1", "1", "1", "aguarde"}));
    // The editor is opened with AlteraRegistro only after the close has evaluated and written.
    EXPECT_EQ(editor.chamadas, (QStringList{"fechamento.divergencias", "fechamento.grava", "AlteraRegistro"}));
    EXPECT_EQ(editor.MainTable, &area_->Q_Nota_Entrada);
    EXPECT_EQ(eventos_, (QStringList{"aguarde", "pronto", "fechado"}));
    // One confirmation, with the document's key and the company's CNPJ; the offset travels apart
    // from the time, which is why the time below is matched without one.
    EXPECT_EQ(manifestacao_.chamadas,
              QStringList{QStringLiteral("1 1 ") + kChaveNFeTeste + QStringLiteral(" 44555666000199 Confirmação 1 -04:00 91")});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$")).match(manifestacao_.dataHora).hasMatch())
        << manifestacao_.dataHora.toStdString();
    // The history gets the key, the event 1, no justification and the current user; it is this
    // record that keeps a later import from sending the confirmation again.
    EXPECT_EQ(linhas("SELECT CHAVE_ACESSO, EVENTO, JUSTIFICATIVA, USUARIO FROM KAVRO_NFE.HISTORICO_MANIFESTO"),
              QStringList{kChaveNFeTeste + QStringLiteral("|1||") + core::usuarioAtual()});
    EXPECT_EQ(valor("SELECT WEBSERVICE_RETORNO FROM KAVRO_NFE.HISTORICO_MANIFESTO").toString(), manifestacao_.resposta);
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Information);
    EXPECT_EQ(dialogos.shown()[0].caption, QStringLiteral("Informação"));
    EXPECT_EQ(dialogos.shown()[0].text, QStringLiteral("Documento 123 - Dados Importados com sucesso."));
    EXPECT_TRUE(m.gravacao().notaGravada);
    EXPECT_FALSE(vImportadoComInconsistencia);
    EXPECT_TRUE(vNotaGeradaImportacaoXML);
}

TEST_P(GravacaoConclusaoDb, aConfirmationInTheHistoryAndACteAreNotSent)
{
    // Event 1 for this key is already in the history, so the save must finish normally without
    // calling the service.
    exec("INSERT INTO KAVRO_NFE.HISTORICO_MANIFESTO (CHAVE_ACESSO, EVENTO) VALUES ('" + kChaveNFeTeste + "', '1')");
    preparaConclusao();
    {
        // The block ends the first script before the second begins, so each list of texts belongs
        // to one save.
        ui::ScopedScriptedDialogs dialogos;
        ASSERT_EQ(grava(), QString());
        EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Documento 123 - Dados Importados com sucesso.")});
    }
    exec("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, CODIGO_MUNICIPIO_IBGE) VALUES (40, 'São Paulo', 3550308)");
    preparaConclusao(cteTeste(), QStringLiteral("CTE"), 7);
    // The default item written by preparaConclusao suits the NF-e; the CT-e needs its own value
    // and CFOPs.
    escreveItens({{{"ProdutoValor", 100.01}, {"ProdutoValorLiquido", 100.01}, {"CfopDe", "5353"}, {"CfopPara", "2353"}}});
    ui::ScopedScriptedDialogs dialogos;
    const QString erro = grava();
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Documento 45 - Dados Importados com sucesso.")});
    EXPECT_TRUE(manifestacao_.chamadas.isEmpty());
    // The one row is the test's own: neither document added to the history.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_NFE.HISTORICO_MANIFESTO"), 1);
    EXPECT_EQ(notas(), 2);
}

TEST_P(GravacaoConclusaoDb, aRefusedConfirmationLeavesTheInvoiceAndTheFormOpen)
{
    // The service answers, but with a refusal; the call itself does not fail.
    manifestacao_.resposta = ManifestacaoTeste::respostaEvento(QStringLiteral("650"), QStringLiteral("Evento não permitido"));
    MotorImportacaoXml& m = preparaConclusao();
    ui::ScopedScriptedDialogs dialogos;
    const QString erro = grava();
    // The reason was already shown in the error box, so the returned text only says that the step
    // was interrupted and that the invoice was saved.
    EXPECT_EQ(erro, gravadaMas("manifestação de confirmação da operação", QStringLiteral("a etapa foi interrompida.")));
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Error);
    EXPECT_EQ(dialogos.shown()[0].text, QStringLiteral("Chave de Acesso ") + kChaveNFeTeste
                                            + QStringLiteral(" não pode ser manifestada pelo seguinte motivo: Evento não permitido!"));
    EXPECT_EQ(notas(), 1);
    EXPECT_TRUE(m.gravacao().notaGravada);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_NFE.HISTORICO_MANIFESTO"), 0);
    // The close was complete before the confirmation was tried, but the editor is not opened
    // afterwards; the form stays open too, as the events have no "fechado".
    EXPECT_EQ(area_->editor.chamadas, (QStringList{"fechamento.divergencias", "fechamento.grava"}));
    EXPECT_EQ(eventos_, (QStringList{"aguarde", "pronto"}));
}

TEST_P(GravacaoConclusaoDb, aClosingThatRaisesIsAnInconsistencyAndStillOpensTheEditor)
{
    preparaConclusao();
    // An error while the divergences are evaluated stops the close before it writes anything, so
    // "fechamento.grava" is missing from the calls below.
    area_->editor.aoConferir = [] { throw Error(QStringLiteral("Nota divergente")); };
    ui::ScopedScriptedDialogs dialogos;
    // The divergence is no error of the import: the save returns an empty text, warns the clerk
    // and goes on to the editor, where the invoice can be put right.
    ASSERT_EQ(grava(), QString());
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Warning);
    EXPECT_EQ(dialogos.shown()[0].caption, QStringLiteral("Atenção"));
    EXPECT_EQ(dialogos.shown()[0].text, QStringLiteral("Documento 123 - Importado com inconsistências!"));
    EXPECT_TRUE(vImportadoComInconsistencia);
    // An invoice with inconsistencies is not confirmed to the tax authority.
    EXPECT_TRUE(manifestacao_.chamadas.isEmpty());
    EXPECT_EQ(area_->editor.chamadas, (QStringList{"fechamento.divergencias", "AlteraRegistro"}));
    EXPECT_EQ(eventos_, (QStringList{"aguarde", "pronto", "fechado"}));
}

TEST_P(GravacaoConclusaoDb, aCloseThatCommittedButMissedAStepSaysSoAndNotInconsistencies)
{
    MotorImportacaoXml& m = preparaConclusao();
    // The sequence number 1 is the first invoice of a fresh database.
    const QString fechada = QStringLiteral("O fechamento da nota de entrada 123 (sequencial 1) foi gravado com a situação \"FECHADA\"");
    area_->editor.aoConferir = [&] {
        // FollowUps turns the inner error into one that says the close was written and a later
        // step missed. That kind must not be taken for a divergence, which would tell the clerk
        // the opposite of what happened.
        db::FollowUps(fechada).run(QStringLiteral("atualização da tela da nota"), [] { throw Error(QStringLiteral("disk I/O error")); });
    };
    ui::ScopedScriptedDialogs dialogos;
    // The text passes through as the close worded it, without the import's own "foi gravada"
    // sentence around it.
    EXPECT_EQ(grava(), fechada + QStringLiteral(", mas a etapa \"atualização da tela da nota\" não foi executada: disk I/O error"));
    EXPECT_TRUE(dialogos.shown().empty());
    EXPECT_FALSE(vImportadoComInconsistencia);
    EXPECT_TRUE(m.gravacao().notaGravada);
    EXPECT_EQ(notas(), 1);
}

TEST_P(GravacaoConclusaoDb, theHeadlessRunShowsNothingAndSendsNothing)
{
    for (const bool fechamentoFalha : {false, true}) {
        SCOPED_TRACE(fechamentoFalha);
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        // The fake and the events outlive a round; left as they are, the second comparison would
        // include the first round's calls.
        area_->editor.chamadas.clear();
        eventos_.clear();
        preparaConclusao();
        // A global that switches the save to its headless mode. It is put back right after the
        // save, since later tests in the same process read it too.
        inbound::vImportacaoMultiCTe = true;
        area_->editor.aoConferir = [&] {
            if (fechamentoFalha)
                throw Error(QStringLiteral("Nota divergente"));
        };
        ui::ScopedScriptedDialogs dialogos;
        const QString erro = grava();
        inbound::vImportacaoMultiCTe = false;
        EXPECT_TRUE(dialogos.shown().empty());
        EXPECT_TRUE(manifestacao_.chamadas.isEmpty());
        EXPECT_EQ(notas(), 1);
        EXPECT_EQ(eventos_.contains(QStringLiteral("aguarde")), false);
        if (fechamentoFalha) {
            // With no one to read a warning, the inconsistency comes back as the returned text;
            // the same divergence with a clerk present returns nothing.
            EXPECT_EQ(erro, QStringLiteral("Documento 123 - Multi CTe importado com inconsistências"));
            // After a failed close the headless run does not open the editor, unlike the run with
            // a clerk.
            EXPECT_EQ(area_->editor.chamadas, QStringList{QStringLiteral("fechamento.divergencias")});
        } else {
            EXPECT_EQ(erro, QString());
            EXPECT_EQ(area_->editor.chamadas, (QStringList{"fechamento.divergencias", "fechamento.grava", "AlteraRegistro"}));
            // The form is closed, but the wait panel is neither shown nor taken down.
            EXPECT_EQ(eventos_, QStringList{QStringLiteral("fechado")});
        }
    }
}

TEST_P(GravacaoConclusaoDb, aFailedReopenKeepsTheInvoiceWithItsNumber)
{
    MotorImportacaoXml& m = preparaConclusao();
    area_->Q_Nota_Entrada.sql().clear();
    // A table that does not exist makes the reopening fail with a real database error, after the
    // invoice was committed.
    area_->Q_Nota_Entrada.sql() << "SELECT * FROM KAVRO_MAT.TABELA_QUE_NAO_EXISTE WHERE 1 = :ELIMINAR_FILTRO_DATA";
    ui::ScopedScriptedDialogs dialogos;
    const QString erro = grava();
    // Just the beginning is compared, as the cause is worded by each database in its own way.
    EXPECT_TRUE(erro.startsWith(gravadaMas("abertura da nota na área de trabalho", QString()))) << erro.toStdString();
    EXPECT_EQ(notas(), 1);
    EXPECT_TRUE(m.gravacao().notaGravada);
    EXPECT_TRUE(dialogos.shown().empty());
    // The panel is taken down even though the step failed, and the form stays open.
    EXPECT_EQ(eventos_, (QStringList{"aguarde", "pronto"}));
}

// A fault at each step after the commit: the invoice stays, the clerk is told it was saved, under
// which number, and which step did not run; a second import of the document keeps its refusal.
TEST_P(GravacaoConclusaoDb, aFaultAfterTheCommitTellsTheInvoiceWasSaved)
{
    // The name by which the save announces the step, and the name the clerk reads for it. The
    // close is not among them: an error there counts as an inconsistency and is tested above.
    const struct {
        const char* passo;
        const char* etapa;
    } casos[] = {
        {"areaTrabalho", "abertura da nota na área de trabalho"},
        {"arquivoXml", "armazenamento do XML"},
        {"manifestacao", "manifestação de confirmação da operação"},
        {"editor", "abertura da nota no editor"},
        {"fechaFormulario", "fechamento do formulário de importação"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.passo);
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        // A confirmation recorded in an earlier round would make the save skip the sending in this
        // one.
        exec("DELETE FROM KAVRO_NFE.HISTORICO_MANIFESTO");
        MotorImportacaoXml& m = preparaConclusao();
        m.gravacao().observa = [&](const QString& passo, int) {
            // The observer throws as the step is announced, so the step itself does not run; the
            // other steps pass untouched.
            if (passo == QLatin1String(c.passo))
                throw Error(QStringLiteral("falha simulada"));
        };
        ui::ScopedScriptedDialogs dialogos;
        const QString erro = grava();
        // The text carries the invoice's number, read from the database at this point, and the
        // same cause the observer raised.
        EXPECT_EQ(erro, gravadaMas(c.etapa, QStringLiteral("falha simulada")));
        EXPECT_EQ(notas(), 1);
        EXPECT_EQ(itensGravados(), 1);
        EXPECT_TRUE(m.gravacao().notaGravada);
        // The same document again: refused by the key, the text naming the invoice.
        preparaConclusao();
        // The refusal depends on the invoice having been kept: had the fault undone it, this
        // second save would succeed and leave no text.
        const QString segunda = grava();
        EXPECT_TRUE(segunda.contains(QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema"))) << segunda.toStdString();
        EXPECT_TRUE(segunda.contains(QStringLiteral("Documento: 123"))) << segunda.toStdString();
        // Still the first invoice alone; the repeated import neither replaced nor doubled it.
        EXPECT_EQ(notas(), 1);
    }
}

// Instantiated here under its own name, since the instantiation of GravacaoImportacaoDb does not
// reach this derived suite.
KAVRO_DB_TEST_SUITE(GravacaoConclusaoDb);

} // namespace
} // namespace kavro::test
