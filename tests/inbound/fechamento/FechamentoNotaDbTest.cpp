// The close/reopen command over a recording editor: its refusals in order with their texts, the
// tax-authority steps, import mode, a later refusal that undoes the earlier steps, and a failing save.
#include "FechamentoTestSupport.h"
#include "InstantaneoBanco.h"
#include "NotaEntradaTestSupport.h"
#include "inbound/fechamento/FechamentoNota.h"
#include "inbound/sefaz/ManifestacaoDestinatario.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

#include <functional>

using namespace kavro;
using inbound::FechamentoNota;

namespace {

// The caption is what tells the command which way to go. Closing and reopening go through the same
// click handler, so a test chooses a reopen only by giving the editor the second text.
const QString kFecharNotaTeste = QStringLiteral("&Fechar Nota");
const QString kReabrirNotaTeste = QStringLiteral("&Reabrir Nota");

// The editor's part the command uses, recording what it is asked.
class EditorFechamentoTeste : public inbound::IEditorFechamentoNota {
public:
    // Keeps a reference, so the dataset must live at least as long as the editor is used.
    explicit EditorFechamentoTeste(db::Query& nota) : nota_(nota) {}

    // The defaults describe a plain close that meets no obstacle: no import, no console, no
    // occurrence reports and an evaluation that gives 'F'. A test changes just the values its case
    // is about, after abre() has built the editor.
    QString caption = kFecharNotaTeste;
    bool importacao = false;
    double sequenceImportacao = 0;
    int console = 0;
    bool boletimVisivel = false, possuiBoletins = false, regraVisivel = false, regraEscolhida = false;
    QString situacaoAvaliada = QStringLiteral("F");   // what the divergence evaluation gives
    // Counts down by one with each failing save, so 1 makes the first save fail and lets a second
    // one through.
    int falhasGravacao = 0;                           // the next saves that fail

    bool encontrouDivergencia = false;
    QStringList tipos, webhooks;                      // every value set, in order
    // An entry looks like "F/S". It is added before the save can fail, so a failed attempt is
    // listed too and an empty list means that no save was even tried.
    QStringList gravacoes;                            // SITUACAO and EnviaWebHooks of each save
    QStringList eventos;
    // -1 means the command never called the setter, which is different from a call with false (0)
    // or true (1).
    int ativa = -1, baixar = -1;

    QString captionConferirNota() const override { return caption; }
    void setTipo_Operacao(const QString& t) override { tipos << t; }
    void setEnviaWebHooks(const QString& e) override { webhooks << e; }
    bool notaGeradaImportacaoXml() const override { return importacao; }
    double SequenceNotaEntradaImportacao() const override { return sequenceImportacao; }
    void setEncontrouDivergencia() override { encontrouDivergencia = true; }
    int utilizaConsoleDivergencia() const override { return console; }
    bool boletimOcorrenciaVisivel() const override { return boletimVisivel; }
    bool possuiBoletinsOcorrencia() const override { return possuiBoletins; }
    bool regraFinanceiraVisivel() const override { return regraVisivel; }
    bool regraFinanceiraEscolhida() const override { return regraEscolhida; }
    void mostraTributacao() override { eventos << QStringLiteral("tributacao"); }
    // Stands in for the real evaluation: it puts the prepared situation into the dataset and turns
    // the webhooks on only for 'F'. For 'D' or 'V' the last value the command set stays in force,
    // which is how a save comes out as "D/N".
    void avaliaDivergencias() override
    {
        eventos << QStringLiteral("avaliacao");
        // A field can be set only while the row is being edited, and the command may already have
        // started the edit, so it is started here only from Browse.
        if (nota_.state() == db::DatasetState::Browse)
            nota_.edit();
        nota_.fieldByName(QStringLiteral("SITUACAO")).setAsString(situacaoAvaliada);
        if (situacaoAvaliada == QLatin1String("F"))
            setEnviaWebHooks(QStringLiteral("S"));
    }
    // Records the attempt, then either fails or writes the row itself. The dataset works with
    // cached updates, so without this UPDATE nothing would reach the table.
    void Grava() override
    {
        const QString envia = webhooks.isEmpty() ? QString() : webhooks.last();
        gravacoes << nota_.fieldByName(QStringLiteral("SITUACAO")).asString() + QLatin1Char('/') + envia;
        // Throws before the UPDATE, so a failing save leaves no trace in the table, only in
        // gravacoes.
        if (falhasGravacao > 0) {
            --falhasGravacao;
            throw Error(QStringLiteral("webhook recusou"));
        }
        db::Query u(nota_.database());
        // Only these four columns are written. A test that looks in the table for a change to
        // another column has to add it here first.
        u.sql() << "UPDATE KAVRO_MAT.NOTA_ENTRADA SET SITUACAO = :SITUACAO, IMPORTADA = :IMPORTADA,"
                << "       VALOR_RESSARCIMENTO = :VALOR, USUARIO_BAIXA_DIVERGENCIA = :USUARIO"
                << " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQ";
        u.paramByName("SITUACAO").setAsString(nota_.fieldByName(QStringLiteral("SITUACAO")).asString());
        // Passes the value as it is instead of converting it, so a null stays null.
        u.paramByName("IMPORTADA").setValue(nota_.fieldByName(QStringLiteral("IMPORTADA")).value());
        u.paramByName("VALOR").setValue(nota_.fieldByName(QStringLiteral("VALOR_RESSARCIMENTO")).value());
        u.paramByName("USUARIO").setAsString(nota_.fieldByName(QStringLiteral("USUARIO_BAIXA_DIVERGENCIA")).asString());
        u.paramByName("SEQ").setValue(nota_.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value());
        u.execSql();
        // Ends the edit, so that the dataset is back in Browse as after a real save.
        if (nota_.state() == db::DatasetState::Edit)
            nota_.post();
    }
    void reabreRecepcaoFisica() override { eventos << QStringLiteral("recepcao"); }
    void ativaDesativaTela(bool a) override { ativa = a; }
    void verificaPropriedadeRural() override { eventos << QStringLiteral("propriedade"); }
    void atualizaPaginaAtiva() override { eventos << QStringLiteral("pagina"); }
    void habilitaBaixar(bool h) override { baixar = h; }
    void configuraConsultaSefaz() override { eventos << QStringLiteral("chave"); }
    void configuraPainelTransporte() override { eventos << QStringLiteral("transporte"); }

private:
    db::Query& nota_;
};

// Each test creates an invoice with nota(), opens it with abre() and runs the command with roda(),
// in that order: abre() needs the seq that nota() sets, and roda() needs the dataset and editor
// that abre() builds.
class FechamentoNotaDb : public test::NotaEntradaDbTest {
protected:
    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        if (IsSkipped())
            return;
        // Deleting first leaves exactly one row for MS, whether or not one existed. Its code 50
        // matches the first two digits of the access key used here.
        exec("DELETE FROM KAVRO_MAT.ESTADO WHERE UF = 'MS'");
        exec("INSERT INTO KAVRO_MAT.ESTADO (UF, NOME, CODIGO_ORGAO_SEFAZ) VALUES ('MS', 'MATO GROSSO DO SUL', 50)");
    }

    // Number 4711 and company 2 are relied on elsewhere: the reception rows find the invoice by
    // its number, and the expected messages and component calls contain these values.
    int nota(const QString& situacao = QStringLiteral("A"), int empresa = 2)
    {
        test::Nota n;
        n.numero = 4711;
        n.empresa = empresa;
        n.situacao = situacao;
        n.chave = chave;
        seq = insereNota(n);
        return seq;
    }
    void abre()
    {
        // The dataset is replaced before the editor, so until the second assignment the previous
        // editor refers to a dataset that is gone and must not be called. Settings made on the old
        // editor are lost as well.
        consulta = std::make_unique<db::Query>(db());
        consulta->sql() << "SELECT * FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQ";
        consulta->paramByName("SEQ").setAsFloat(seq);
        consulta->setCachedUpdates(true);   // the editor's save writes the row
        consulta->open();
        editor = std::make_unique<EditorFechamentoTeste>(*consulta);
    }
    // Uses a query of its own, so it sees what was really saved and not the edits pending in
    // consulta.
    QString situacaoGravada()
    {
        db::Query q(db());
        q.sql() << "SELECT SITUACAO FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQ";
        q.paramByName("SEQ").setAsFloat(seq);
        q.open();
        return q.fieldByName("SITUACAO").asString();
    }
    // Builds a new command for each run, so nothing carries over from one click to the next except
    // through the dataset, the editor and the database.
    void roda() { FechamentoNota(*consulta, *editor).b_conferir_notaClick(); }

    // The 44 digits agree with the invoice: positions 26 to 34 hold 000004711, the number set in
    // nota().
    const QString chave = QStringLiteral("50260322333444000181550010000047111000047110");
    int seq = 0;
    std::unique_ptr<db::Query> consulta;
    std::unique_ptr<EditorFechamentoTeste> editor;
};

TEST_P(FechamentoNotaDb, EachRefusalWithItsText)
{
    using Prepara = std::function<void()>;
    struct Caso {
        const char* nome;
        QString caption;
        Prepara prepara;
        ui::MessageKind tipo;
        QString mensagem;
    };
    // Wraps a statement so that it runs when the case is prepared and not while the list is being
    // built, when there is no invoice yet.
    const auto sql = [this](const char* s) -> Prepara { return [this, s] { exec(QString::fromUtf8(s)); }; };
    const Caso casos[] = {
        {"accounting API", kReabrirNotaTeste, sql("UPDATE KAVRO_MAT.NOTA_ENTRADA SET IMPORTACAO_QUORVANE_API = 'X1'"),
         ui::MessageKind::Error,
         QStringLiteral("Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para manutenção utilizar o cadastro de Manutenção Nota Entrada! ")},
        {"financial rule", kFecharNotaTeste,
         [this] { editor->possuiBoletins = editor->regraVisivel = true; }, ui::MessageKind::Warning,
         QStringLiteral("Atenção! Para continuar escolha a Regra Financeira na aba Dados!")},
        {"emission date", kFecharNotaTeste, sql("UPDATE KAVRO_MAT.NOTA_ENTRADA SET DATA_EMISSAO = NULL"), ui::MessageKind::Error,
         QStringLiteral("Data de Emissão deve ser preenchida! ")},
        {"automatic origin", kReabrirNotaTeste, sql("UPDATE KAVRO_MAT.NOTA_ENTRADA SET ORIGEM = 'A'"), ui::MessageKind::Warning,
         QStringLiteral("Essa Nota de Entrada foi gerada automaticamente pelo sistema e não poderá ser reaberta. Por favor Verifique.")},
        {"return invoice not cancelled", kReabrirNotaTeste,
         [this] {
             exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET SITUACAO = 'F'");
             // The refusal needs the whole chain: invoice, link to return 83, outgoing note 82,
             // fiscal note 81. What decides it is the 'A' of the last one; with 'C' in the same
             // chain the reopen goes through, as a later test shows.
             exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO) VALUES (81, 2, 'A')");
             exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, ID_NOTA_FISCAL) VALUES (82, 82, 81)");
             exec("INSERT INTO KAVRO_MAT.NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_SAIDA) VALUES (83, 82)");
             exec(QStringLiteral("INSERT INTO KAVRO_MAT.ENTRADA_NOTA_DEVOLUCAO (SEQUENCIAL_NOTA_ENTRADA, ID_NOTA_DEVOLUCAO) VALUES (%1, 83)").arg(seq));
         },
         ui::MessageKind::Error,
         QStringLiteral("Atenção! Não é possivel reabrir a Nota, pois a mesma esta vinculada a uma Nota de Devolução. \r\nPor favor, verifique!")},
        {"closed assessment", kReabrirNotaTeste,
         [this] {
             exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA) VALUES (%1, %1)").arg(seq));
             // The period runs from 30 days before today to today, and %2 fills both its end and
             // its closing date. The closing date is what makes the period closed, and company 2
             // is the invoice's.
             exec(QStringLiteral("INSERT INTO KAVRO_FIS.APURACAO_ICMS (ID_APURACAO_ICMS, CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL, "
                                   "DATA_FECHAMENTO) VALUES (1, 2, '%1', '%2', '%2')")
                        .arg(hoje().addDays(-30).toString(Qt::ISODate), hoje().toString(Qt::ISODate)));
         },
         ui::MessageKind::Error,
         QStringLiteral("Não é possível reabrir a nota porque a Apuração ICMS/IPI deste período já está fechada. "
                        "Por favor, reabra a apuração para prosseguir com a reabertura da Nota!")},
        {"pending console occurrence", kFecharNotaTeste,
         [this] {
             // The console has to be on for this check. The occurrence itself is resolved ('R')
             // but its item is still 'P', and the message must name the occurrence by its ID, 5.
             editor->console = 1;
             exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_OCORRENCIA (ID_NOTA_ENTRADA_OCORRENCIA, SEQUENCIAL_NOTA_ENTRADA, "
                                   "SITUACAO) VALUES (5, %1, 'R')").arg(seq));
             exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM (ID_NOTA_ENTRADA_OCORRENCIA, SITUACAO) VALUES (5, 'P')");
         },
         ui::MessageKind::Warning,
         QStringLiteral("Operação não Permitida!\nFalta a finalização da ocorrência Resolvida pelo Console de Divergência de Compras:\n"
                        "Ocorrência 5")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Keeps a single invoice in the table, because several of the prepared updates have no
        // WHERE.
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        nota();
        abre();
        // Set after abre(), which builds a new editor each time; prepara() comes later still
        // because some cases change that editor or need the invoice's number.
        editor->caption = c.caption;
        c.prepara();
        // prepara() changes the table behind the open dataset, so the row is read again. The query
        // object stays the same and the editor's reference remains valid.
        consulta->close();
        consulta->open();
        dialogs->clear();
        EXPECT_THROW(roda(), Abort);
        // An ASSERT, because the next lines read element 0 and must not run when nothing was
        // shown.
        ASSERT_EQ(dialogs->shown().size(), 1u);
        EXPECT_EQ(dialogs->shown()[0].kind, c.tipo);
        EXPECT_EQ(dialogs->shown()[0].text, c.mensagem);
        EXPECT_TRUE(editor->gravacoes.isEmpty());
    }
}

TEST_P(FechamentoNotaDb, TheKeyIsConsultedOnlyForAnElectronicDocumentWithTheSwitchOn)
{
    test::ComponentesFechamento componentes;
    // Both prepared answers let the close continue, so the cases differ only in whether a
    // component is called and which one.
    componentes.distribuicao = QStringLiteral("<retDistDFeInt><cStat>137</cStat></retDistDFeInt>");
    componentes.consultaCTe = QStringLiteral("<retConsSitCTe><cStat>100</cStat></retConsSitCTe>");
    struct Caso {
        const char* nome;
        int chaveada;            // VALIDA_SITUACAO_NE_FECHAMENTO
        const char* especie;
        bool semChave;
        bool importacao;
        QString consulta;        // the component call; empty: none
    };
    // The first row has the species in lower case and must still count as an NF-e. The last four
    // each take away one condition: the species, the key, the switch, or working in the editor and
    // not in an import.
    const Caso casos[] = {
        {"NF-e", 1, "nfe", false, false, QStringLiteral("distribuicao")},
        {"CT-e", 1, "CTE", false, false, QStringLiteral("cte")},
        {"another species", 1, "NFS", false, false, {}},
        {"empty key", 1, "NFE", true, false, {}},
        {"switch off", 0, "NFE", false, false, {}},
        {"import mode", 1, "NFE", false, true, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        exec(QStringLiteral("UPDATE KAVRO.CONFIG_KAVRO SET VALIDA_SITUACAO_NE_FECHAMENTO = %1").arg(c.chaveada));
        nota();
        // The second argument is either a further assignment that clears the key or an empty text,
        // so one statement serves both kinds of case.
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET ESPECIE = '%1'%2")
                 .arg(QString::fromLatin1(c.especie), c.semChave ? QStringLiteral(", CHAVE_ACESSO_NFE = NULL") : QString()));
        abre();
        editor->importacao = c.importacao;
        editor->sequenceImportacao = seq;
        componentes.chamadas.clear();
        roda();
        // A recorded call starts with the component's name, and the part before the first space is
        // compared. No call at all gives an empty text, which matches the cases that expect none.
        EXPECT_EQ(componentes.chamadas.isEmpty() ? QString() : componentes.chamadas[0].section(QLatin1Char(' '), 0, 0), c.consulta);
        EXPECT_EQ(situacaoGravada(), QStringLiteral("F"));
        // A close sets 'N' first and ends with 'I', whether or not the key was consulted.
        EXPECT_EQ(editor->tipos, (QStringList{QStringLiteral("N"), QStringLiteral("I")}));
    }
}

TEST_P(FechamentoNotaDb, WithNoComponentsChosenTheKeyCheckStopsTheCloseAndTheInvoiceStaysAsItWas)
{
    test::ComponentesFechamento componentes;
    const QString recusa = QStringLiteral("Componentes fiscais não configurados: defina edoc/componentes_fiscais");
    // The refusal is raised where the components are demanded. The recording components are still
    // installed, so the empty call list further down shows that the code stopped before reaching
    // them.
    edoc::fabricasComponentesFiscais().exige = [recusa] { throw Error(recusa); };
    exec("UPDATE KAVRO.CONFIG_KAVRO SET VALIDA_SITUACAO_NE_FECHAMENTO = 1");
    nota();
    // Gives the key a history row, so a run that changed it before being refused would show up in
    // the comparison of the snapshots.
    exec(QStringLiteral("INSERT INTO KAVRO_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CODIGO_EMPRESA, CHAVE, SITUACAO_NFE) "
                        "VALUES (31, 2, '%1', 'AUTORIZADA')").arg(chave));
    for (const char* especie : {"NFE", "CTE"}) {
        SCOPED_TRACE(especie);
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET ESPECIE = '%1'").arg(QLatin1String(especie)));
        abre();
        // Taken after all the preparation, so that a difference can come only from the command.
        const test::InstantaneoBanco antes = test::instantaneoBanco(db());
        // EXPECT_THROW checks only the type; the catch is there to compare the message as well.
        // The failure line inside is reached only if the close returns normally.
        try {
            roda();
            ADD_FAILURE() << "closed with no components";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), recusa);
        }
        EXPECT_EQ(test::diferencasBanco(antes, test::instantaneoBanco(db())), QStringList());
        EXPECT_TRUE(componentes.chamadas.isEmpty());
        EXPECT_EQ(situacaoGravada(), QStringLiteral("A"));
        EXPECT_TRUE(editor->gravacoes.isEmpty());
    }
    // the recipient's manifestation of the key, NF-e and CT-e, refuses the same way before its first line
    for (const char* especie : {"NFE", "CTE"}) {
        SCOPED_TRACE(especie);
        const test::InstantaneoBanco antes = test::instantaneoBanco(db());
        QStringList linhas;
        inbound::EnvioManifestacao envio;
        envio.especie = QLatin1String(especie);
        // Each species is sent with an event of its own: the disagreement for a CT-e, the
        // acknowledgement for an NF-e.
        envio.evento = envio.especie == QLatin1String("CTE") ? inbound::evDesacordo : inbound::evConhecimento;
        envio.chaves = {chave};
        envio.justificativa = QStringLiteral("Mercadoria não recebida pela planta");
        envio.codigoEmpresa = 2;
        try {
            // The callback collects the progress lines. An empty list shows that the refusal came
            // before the first one was reported.
            inbound::enviarManifestacao(envio, [&linhas](const QString& t, const QColor&) { linhas << t; });
            ADD_FAILURE() << "manifested with no components";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), recusa);
        }
        EXPECT_TRUE(linhas.isEmpty());
        EXPECT_EQ(test::diferencasBanco(antes, test::instantaneoBanco(db())), QStringList());
        EXPECT_TRUE(componentes.chamadas.isEmpty());
    }
    // with the switch off the close does not ask for the components
    exec("UPDATE KAVRO.CONFIG_KAVRO SET VALIDA_SITUACAO_NE_FECHAMENTO = 0");
    // The demand for components still throws at this point, so a close that ends in 'F' proves it
    // was not reached. The invoice is still a CT-e from the loop above, a species that is
    // consulted when the switch is on.
    abre();
    roda();
    EXPECT_EQ(situacaoGravada(), QStringLiteral("F"));
}

TEST_P(FechamentoNotaDb, AnAuthorisedKeyIsConfirmedAndACancelledOneMarkedAndRefused)
{
    test::ComponentesFechamento componentes;
    exec("UPDATE KAVRO.CONFIG_KAVRO SET VALIDA_SITUACAO_NE_FECHAMENTO = 1");
    nota();
    exec(QStringLiteral("INSERT INTO KAVRO_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CODIGO_EMPRESA, CHAVE, SITUACAO_NFE) "
                        "VALUES (31, 2, '%1', 'AUTORIZADA')").arg(chave));
    // The answer carries cSitNFe 1, which lets the close go on and send the confirmation, so two
    // calls are expected: the query first, then the manifestation.
    componentes.distribuicao = QStringLiteral("<retDistDFeInt><cStat>138</cStat><resNFe><cSitNFe>1</cSitNFe></resNFe></retDistDFeInt>");
    componentes.manifestacao = test::ComponentesFechamento::respostaEvento(QStringLiteral("135"), QStringLiteral("Evento registrado"));
    abre();
    roda();
    // An ASSERT, because the next line reads the second call.
    ASSERT_EQ(componentes.chamadas.size(), 2);
    EXPECT_TRUE(componentes.chamadas[1].startsWith(QStringLiteral("manifestacao 2 1 ") + chave + QStringLiteral(" 11222333000262 ")));
    EXPECT_EQ(situacaoGravada(), QStringLiteral("F"));

    // reopened and closed again: the history has the confirmation, the key is now cancelled
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET SITUACAO = 'A'");
    // Emptied so that the count below covers the second close only.
    componentes.chamadas.clear();
    // Now cSitNFe is 3, and the same query leads to the refusal and to the text CANCELADA in the
    // history.
    componentes.distribuicao = QStringLiteral("<retDistDFeInt><cStat>138</cStat><resNFe><cSitNFe>3</cSitNFe></resNFe></retDistDFeInt>");
    abre();
    dialogs->clear();
    EXPECT_THROW(roda(), Abort);
    // Just the query: a cancelled key is not confirmed again.
    EXPECT_EQ(componentes.chamadas.size(), 1);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Nota de Entrada 4711, Chave de Acesso ") + chave +
                                            QStringLiteral(" não pode ser fechada, pois encontra-se com a situação na sefaz de CANCELADA!")});
    db::Query mde(db());
    mde.sql() << "SELECT SITUACAO_NFE FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE ID_MDECONSULTARETORNO = 31";
    mde.open();
    // This mark stays in the table although the close was refused, unlike the steps of a refused
    // reopen, which are undone. Wrapping both in one unit of work would lose it.
    EXPECT_EQ(mde.fieldByName("SITUACAO_NFE").asString(), QStringLiteral("CANCELADA"));
    EXPECT_EQ(situacaoGravada(), QStringLiteral("A"));
    EXPECT_TRUE(editor->gravacoes.isEmpty());
}

TEST_P(FechamentoNotaDb, ImportModeRecordsInsteadOfStopping)
{
    nota();
    // A null emission date refuses a close on its own, yet the editor run below must stop with the
    // weight message, so the weight is checked first. In import mode neither of them stops the
    // close.
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET DATA_EMISSAO = NULL");
    exec("INSERT INTO KAVRO_VEN.MOTIVO_DEVOLUCAO_VENDA (CODIGO_MOTIVO_DEVOLUCAO_VENDA, DESCRICAO, QUEBRA_PESO) VALUES (1, 'QUEBRA', 1)");
    exec(QStringLiteral("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_NOTA_ENTRADA, "
                        "CODIGO_MOTIVO_DEVOLUCAO_VENDA, GERA_RECEPCAO_FISICA) VALUES (91, %1, 1, 0)").arg(seq));
    // Covers the parameter rows that already exist; the insert after it adds one for company 2,
    // the invoice's company.
    exec("UPDATE KAVRO_VEN.PARAMETROS SET LIMITE_QUEBRA_PESO = 10");
    exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LIMITE_QUEBRA_PESO) VALUES (2, 10)");
    // 100 kg invoiced, 80 kg received against no tolerance: a difference beyond the limit
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (6101, 'CARNE', 'KG')");
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
                        "QUANTIDADE_UND, UNIDADE_ENTRADA, PESO_LIQUIDO, VALOR_TOTAL) VALUES (%1, %1, 6101, 100, 'KG', 100, 100)").arg(seq));
    // The reception has no reference to the invoice's key. It is matched by document number 4711
    // and series '1', so these must agree with what nota() inserts.
    exec("INSERT INTO KAVRO_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_DOCUMENTO, NUMERO_NOTA_ENTRADA, SERIE) "
         "VALUES (9, 2, 'N', 4711, '1')");
    // The shortage is 100 - 80 = 20, beyond the limit of 10 whether it is read in kilograms or as
    // a percentage of the 100 invoiced.
    exec("INSERT INTO KAVRO_VEN.ITEM_RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_MATERIAL, QUANTIDADE, PESO) VALUES (9, 6101, 80, 80)");
    // The editor run comes first because its refusal leaves the invoice open for the import run.
    // The other way round, the invoice would already be 'F'.
    for (const bool importacao : {false, true}) {
        SCOPED_TRACE(importacao ? "import" : "editor");
        abre();
        editor->importacao = importacao;
        editor->sequenceImportacao = seq;
        editor->boletimVisivel = true;
        dialogs->clear();
        if (importacao) {
            roda();
            // In place of the dialog the import gets this flag, and the invoice is closed all the
            // same.
            EXPECT_TRUE(editor->encontrouDivergencia);
            EXPECT_TRUE(dialogs->texts().isEmpty());
            EXPECT_EQ(situacaoGravada(), QStringLiteral("F"));
        } else {
            EXPECT_THROW(roda(), Abort);
            EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral(
                                            "Existe divergência, por favor verificar na aba conferência, detalhes da recepção física (Diferença)!")});
        }
    }
}

TEST_P(FechamentoNotaDb, AReopenRefusedByApprovedTitlesLeavesEveryEarlierStepUndone)
{
    nota(QStringLiteral("F"));
    exec("UPDATE KAVRO.CONFIG_KAVRO SET APROVACAO_PAGAMENTO = 1");
    // Links the invoice to lot 72 through report 70, and to outgoing note 71 through order 7000.
    // The lot and the reception below are both finished by BETO, which gives the reopen something
    // to undo before it is refused.
    exec(QStringLiteral("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, "
                        "SEQUENCIAL_NOTA_ENTRADA) VALUES (70, 7000, %1)").arg(seq));
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SEQUENCIAL_PEDIDO) VALUES (71, 71, 7000)");
    exec("INSERT INTO KAVRO_VEN.LOTE_DEVOLUCAO (ID_LOTE_DEVOLUCAO, ID_BOLETIM_OCORRENCIA_DEV, DATA_FIM_PROCESSO, USUARIO_FIM_PROCESSO) "
         "VALUES (72, 70, '2026-03-01 10:00:00', 'BETO')");
    exec("INSERT INTO KAVRO_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, NUMERO_NOTA_ENTRADA, SERIE, DATA_FIM_PROCESSO, "
         "USUARIO_FIM_PROCESSO) VALUES (1, 4711, '1', '2026-03-01 10:00:00', 'BETO')");
    // The title's 'A' in SITUACAO_APROVACAO, together with the switch set above, causes the
    // refusal. The observation has a line about the invoice's items, so that a change to it would
    // be noticed.
    exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, SITUACAO, ORIGEM, "
                        "SEQUENCIAL_NOTA_ENTRADA, SITUACAO_APROVACAO, OBSERVACAO) VALUES (900, 2, 'A', 'N', %1, 'A', "
                        "'Parcela 1\nItens da nota: SAL')").arg(seq));
    abre();
    editor->caption = kReabrirNotaTeste;
    EXPECT_THROW(roda(), Abort);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Os títulos a pagar dessa nota já passaram por aprovação financeira! "
                                                           "Por favor efetue o cancelamento da aprovação para depois reabrir a nota!")});
    // Returns the first column of the first row as text, with the word NULL for a null, so that a
    // cleared column is not mistaken for an empty text.
    const auto valor = [this](const char* sql) {
        db::Query q(db());
        q.sql() << sql;
        q.open();
        return q.field(0).isNull() ? QStringLiteral("NULL") : q.field(0).asString();
    };
    // one unit of work: the lots, the reception and the title's observation as they were
    EXPECT_EQ(valor("SELECT USUARIO_FIM_PROCESSO FROM KAVRO_VEN.LOTE_DEVOLUCAO WHERE ID_LOTE_DEVOLUCAO = 72"), QStringLiteral("BETO"));
    // Compared only with NULL, because the test needs to know that the date is still there and not
    // how it is written as text.
    EXPECT_NE(valor("SELECT DATA_FIM_PROCESSO FROM KAVRO_VEN.LOTE_DEVOLUCAO WHERE ID_LOTE_DEVOLUCAO = 72"), QStringLiteral("NULL"));
    EXPECT_EQ(valor("SELECT USUARIO_FIM_PROCESSO FROM KAVRO_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 1"), QStringLiteral("BETO"));
    EXPECT_EQ(valor("SELECT OBSERVACAO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 900"),
              QStringLiteral("Parcela 1\nItens da nota: SAL"));
    EXPECT_EQ(situacaoGravada(), QStringLiteral("F"));
    EXPECT_TRUE(editor->gravacoes.isEmpty());
}

TEST_P(FechamentoNotaDb, AReopenOpensTheInvoiceAndACancelledReturnInvoiceAllowsIt)
{
    nota(QStringLiteral("F"));
    // Gives the reopen something to clear in each column. The checks at the end read them from the
    // table, so they cover both the command's change and the save.
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET IMPORTADA = 1, VALOR_RESSARCIMENTO = 50, USUARIO_BAIXA_DIVERGENCIA = 'BETO'");
    // 'C' is the only difference that matters from the return invoice that blocks a reopen.
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO) VALUES (81, 2, 'C')");
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, ID_NOTA_FISCAL) VALUES (82, 82, 81)");
    exec("INSERT INTO KAVRO_MAT.NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_SAIDA) VALUES (83, 82)");
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ENTRADA_NOTA_DEVOLUCAO (SEQUENCIAL_NOTA_ENTRADA, ID_NOTA_DEVOLUCAO) VALUES (%1, 83)").arg(seq));
    abre();
    editor->caption = kReabrirNotaTeste;
    roda();
    // One save, in situation 'A' and with the webhooks on.
    EXPECT_EQ(editor->gravacoes, QStringList{QStringLiteral("A/S")});
    // A reopen starts with 'N' like a close, but ends with 'D' where the close ends with 'I'.
    EXPECT_EQ(editor->tipos, (QStringList{QStringLiteral("N"), QStringLiteral("D")}));
    EXPECT_TRUE(editor->eventos.contains(QStringLiteral("tributacao")));   // imported: taxation generated again
    db::Query q(db());
    q.sql() << "SELECT SITUACAO, IMPORTADA, VALOR_RESSARCIMENTO, USUARIO_BAIXA_DIVERGENCIA FROM KAVRO_MAT.NOTA_ENTRADA";
    q.open();
    EXPECT_EQ(q.fieldByName("SITUACAO").asString(), QStringLiteral("A"));
    EXPECT_EQ(q.fieldByName("IMPORTADA").asInteger(), 0);
    EXPECT_EQ(q.fieldByName("VALOR_RESSARCIMENTO").asFloat(), 0.0);
    EXPECT_TRUE(q.fieldByName("USUARIO_BAIXA_DIVERGENCIA").asString().isEmpty());
    // The screen is enabled again, and the write-off is switched off because an open invoice has
    // no evaluated divergences.
    EXPECT_EQ(editor->ativa, 1);
    EXPECT_EQ(editor->baixar, 0);
}

TEST_P(FechamentoNotaDb, TheCloseEndsAsTheEvaluationSaysAndAFailedSaveWritesNothing)
{
    struct Caso {
        const char* nome;
        QString avaliada;
        int falhas;
        QString gravada;
        QStringList gravacoes;
        // With 'F' both are switched off. With 'D' or 'V' the screen stays enabled and the
        // write-off becomes available. When the save fails both stay at -1, since the command must
        // not touch the screen after the error.
        int ativa, baixar;
    };
    // The third column is the situation left in the table. In the failing case it is still the 'A'
    // the invoice was created with, although the attempt was recorded as "F/S".
    const Caso casos[] = {
        {"closed", QStringLiteral("F"), 0, QStringLiteral("F"), {QStringLiteral("F/S")}, 0, 0},
        {"divergences", QStringLiteral("D"), 0, QStringLiteral("D"), {QStringLiteral("D/N")}, 1, 1},
        {"warnings", QStringLiteral("V"), 0, QStringLiteral("V"), {QStringLiteral("V/N")}, 1, 1},
        // the unit rolls back: nothing is saved again
        {"the save fails", QStringLiteral("F"), 1, QStringLiteral("A"), {QStringLiteral("F/S")}, -1, -1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        nota();
        abre();
        editor->situacaoAvaliada = c.avaliada;
        editor->falhasGravacao = c.falhas;
        // The error raised by the save has to reach the caller; a command that swallowed it would
        // fail here.
        if (c.falhas)
            EXPECT_THROW(roda(), Error);
        else
            roda();
        EXPECT_EQ(situacaoGravada(), c.gravada);
        EXPECT_EQ(editor->gravacoes, c.gravacoes);
        EXPECT_EQ(editor->ativa, c.ativa);
        EXPECT_EQ(editor->baixar, c.baixar);
    }
}

// Without this line the TEST_P cases above would be compiled but not run.
KAVRO_DB_TEST_SUITE(FechamentoNotaDb);

} // namespace
