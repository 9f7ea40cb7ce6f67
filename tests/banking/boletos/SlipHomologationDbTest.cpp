// The homologation check of an account's slip settings on the slip form's current title: the key
// stored scrambled while the account is in homologation, the divergences once it is homologated,
// the quantity divergence, the correspondent account, the rows of each session kept apart, and the
// divergence report.
#include "MundoBoletoDb.h"

#include "banking/boletos/ConsultaBoleto.h"
#include "banking/boletos/U_EdocImpressaoBoleto.h"
#include "banking/boletos/U_Rel_DivergenciaHomologacao.h"
#include "banking/boletos/U_ValidacaoHomologacaoBoleto.h"
#include "core/U_KAVRO_Embaralhador.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Texto.h"
#include "framework/widgets/FramedForm.h"
#include "framework/report/U_Preview.h"
#include "platform/db/Field.h"
#include "platform/report/Renderer.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace kavro::banking::boletos::testes {
namespace {

// Compared word for word with the shown dialog, so a change of the message in the check must be
// made here too.
const QString kAviso = QStringLiteral("ATENÇÃO! Conta Corrente em Homologação!");

// Fixture with one homologation row, for account 8101 and kind 8101, its HOMOLOGADO left NULL. A
// test first calls titulo() to fill the form, then may take chaveAtual() and store it with
// homologa(), and then runs validarHomologacaoBoleto on the same form. The check works on what the
// form holds at that moment, so assigning a V_ field between two checks plays the part of a
// changed setting.
class SlipHomologation : public MundoBoletoDb {
protected:
    void SetUp() override
    {
        MundoBoletoDb::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for
        // here. Otherwise the form and the INSERT would run without a prepared database.
        if (IsSkipped())
            return;
        form_.reset(framework::makeForm<TF_eDocImpressaoBoleto>());
        exec("INSERT INTO KAVRO_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO)"
             " VALUES (1, 8101, 8101, NULL)");
    }
    void TearDown() override
    {
        // Reverse of the order in SetUp: the form owns queries, so it goes before the base takes
        // down what they were opened on.
        form_.reset();
        MundoBoletoDb::TearDown();
    }
    // The slip form positioned on a title of notes 8101 and 8102, filled as the run fills it.
    void titulo(int sequencial)
    {
        // Origin "A", passed below, selects titles by the notes under key 9, so the notes have to
        // be registered before the query is opened.
        chave(9, {8101, 8102});
        db::Query& q = form_->Q_Impressao_Boleto_Laser;
        abreConsultaBoleto(q, form_->sql_boleto_laser.split('\n'), "A", 0, QDate(2025, 3, 1));
        // A failed ASSERT leaves only this helper, not the test that called it. The test then goes
        // on with an unfilled form, so the first failure reported is the one to read.
        ASSERT_TRUE(q.locate("SEQUENCIAL_TITULO_RECEBER", sequencial));
        form_->abreParametrosBoleto();
        form_->PrepararTitulo(q.fieldByName("NUMERO_TITULO_BANCO").asString());
        form_->PreencherBoleto();
    }
    // Builds the expected key from the current row of the slip query and five settings held by the
    // form. It needs titulo() first, and it reflects the form at the time of the call: taken
    // before a setting is changed, it is the old key.
    QString chaveAtual() const
    {
        ParametrosHomologacaoBoleto p;
        p.imprimeComprovanteEntrega = form_->Q_ParametrosFinanceiro.fieldByName("IMPRIME_COMPROVANTE_ENTREGA").asString();
        p.observacaoBoleto = form_->V_ObservacaoBoleto;
        p.postoAgencia = form_->V_PostoAgencia;
        p.dadosAgencia = form_->V_DadosAgenciaBoleto;
        p.descontoAbatimentoBoleto = form_->Q_Parametros.fieldByName("DESCONTO_ABATIMENTO_BOLETO").asString();
        return chaveHomologacaoBoleto(form_->Q_Impressao_Boleto_Laser, p);
    }
    // Marks the rows as homologated with the given clear key, scrambled as the check expects to
    // find it. There is no WHERE, so each homologation row in the table gets the same key; the
    // tests that use it have just one.
    void homologa(const QString& chaveClara)
    {
        // An empty key becomes SQL NULL and not a scrambled empty text, which is how a test asks
        // for a homologated account without a stored key.
        const QString guardada = chaveClara.isEmpty() ? QStringLiteral("NULL")
                                                      : "'" + core::embaralhaTexto("E", chaveClara) + "'";
        exec("UPDATE KAVRO_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 1, VERSAO_CHAVE_BOLETO = 1, CHAVE_BOLETO = " + guardada);
    }
    // Reads the table without a session filter, so rows of other sessions show up too, unlike in
    // existeDivergenciaHomologacao. Each row is one line joined with "|", and the order by field
    // name keeps the expected lists stable.
    QStringList divergencias() const
    {
        return linhas("SELECT CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA,"
                      " SEQUENCIAL_TITULO_RECEBER FROM KAVRO_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO ORDER BY CAMPO_ALTERADO");
    }
    framework::FormPtr<TF_eDocImpressaoBoleto> form_;
};

TEST_P(SlipHomologation, NoHomologationRowMeansNoCheck)
{
    // Takes away the row SetUp inserted, so the check finds nothing for the account and has to
    // leave without a warning, a history row or a divergence.
    exec("DELETE FROM KAVRO_FIN.HOMOLOGACAO_BOLETO");
    titulo(8101);
    validarHomologacaoBoleto(*form_);
    EXPECT_TRUE(dialogos->shown().empty());
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_FIN.HISTORICO_HOMOLOGACAO"), QStringList{"0"});
    EXPECT_TRUE(divergencias().isEmpty());
    EXPECT_FALSE(existeDivergenciaHomologacao());
}

TEST_P(SlipHomologation, InHomologationTheKeyIsStoredScrambledOnEveryCheck)
{
    titulo(8101);
    const QString chave = chaveAtual();
    const QStringList partes = core::divideTexto(chave, "|");
    // An ASSERT, because the at() calls below would index past the end of a shorter list.
    ASSERT_EQ(partes.size(), kPosicoesChaveHomologacao);
    EXPECT_EQ(legendasChaveHomologacao().size(), kPosicoesChaveHomologacao);
    EXPECT_EQ(partes.at(0), "N");                                // the bank's document numbering
    EXPECT_EQ(partes.at(8), "09");                               // the portfolio
    EXPECT_EQ(partes.at(20), "7654321");                         // the assignor code
    EXPECT_EQ(partes.at(24), "8101");                            // the default account
    EXPECT_EQ(partes.at(41), "1");                               // the delivery receipt of the financial parameters
    EXPECT_EQ(partes.at(42), "Obs do banco <numero nota>.");     // the raw observation
    EXPECT_EQ(partes.at(43), "07");                              // the agency post
    // Takes the positions 46 to 51. The last four are empty for this account; the test of the
    // correspondent account shows them filled.
    EXPECT_EQ(partes.mid(46, 6), (QStringList{"1234", "5", "", "", "", ""}));   // the agency data
    EXPECT_EQ(partes.at(52), "1");                               // the abatement of the sales parameters
    EXPECT_EQ(legendasChaveHomologacao().at(42), "Observação");
    EXPECT_EQ(legendasChaveHomologacao().at(50), "Conta Correspondente");

    // The first pass finds HOMOLOGADO as NULL and leaves it as 0, so the second one proves that 0
    // still counts as in homologation and that the key is stored again.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        validarHomologacaoBoleto(*form_);
        const QStringList linha = linhas("SELECT HOMOLOGADO, VERSAO_CHAVE_BOLETO, USUARIO_CHAVE_BOLETO FROM KAVRO_FIN.HOMOLOGACAO_BOLETO");
        EXPECT_EQ(linha, QStringList{"0|1|" + core::usuarioAtual()});
        const QString guardada = linhas("SELECT CHAVE_BOLETO FROM KAVRO_FIN.HOMOLOGACAO_BOLETO").value(0);
        // Three checks hold together: the stored text is not the clear key, it is not cut short,
        // and unscrambling it gives back exactly the key computed before the check.
        EXPECT_NE(guardada, chave);
        EXPECT_GT(guardada.size(), 200);   // longer than the column's old 200 characters
        EXPECT_EQ(core::embaralhaTexto("D", guardada), chave);
        EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_FIN.HOMOLOGACAO_BOLETO WHERE DATA_CHAVE_BOLETO IS NOT NULL"), QStringList{"1"});
        // Each check in homologation adds one history row, so the count follows the pass: 1, then
        // 2.
        EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_FIN.HISTORICO_HOMOLOGACAO WHERE TIPO = 'B' AND SEQUENCIAL_CONTA_CORRENTE = 8101"
                         " AND ID_ESPECIE_COBRANCA = 8101 AND SEQUENCIAL_TITULO_RECEBER = 8101 AND DATA IS NOT NULL"),
                  QStringList{QString::number(vez)});
        // The dialogs are not cleared between passes, so their number grows with vez and back() is
        // the one of this pass.
        ASSERT_EQ(dialogos->shown().size(), size_t(vez));
        EXPECT_EQ(dialogos->shown().back().kind, ui::MessageKind::Warning);
        EXPECT_EQ(dialogos->shown().back().text, kAviso);
        EXPECT_EQ(dialogos->shown().back().caption, ".:: Advertência ::.");
        EXPECT_TRUE(divergencias().isEmpty());
    }
    // the record is cleared after the check
    EXPECT_EQ(homologacaoBoleto().Id_homologacao_boleto, 0);
    EXPECT_TRUE(homologacaoBoleto().Chave_boleto.isEmpty());
}

TEST_P(SlipHomologation, HomologatedAccountRecordsEachChangedSetting)
{
    titulo(8101);
    // The stored key is taken from the form as it stands, so the first check compares equal keys
    // and must record nothing.
    homologa(chaveAtual());
    validarHomologacaoBoleto(*form_);
    EXPECT_TRUE(divergencias().isEmpty());
    EXPECT_FALSE(existeDivergenciaHomologacao());
    EXPECT_TRUE(dialogos->shown().empty());
    // History rows belong to accounts still in homologation; a homologated one adds none, whether
    // or not something differs.
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_FIN.HISTORICO_HOMOLOGACAO"), QStringList{"0"});

    // only the observation changed
    form_->V_ObservacaoBoleto = QStringLiteral("Nova observação <numero nota>.");
    validarHomologacaoBoleto(*form_);
    // The parts are the caption of the changed position, the old and the new value, the account,
    // the kind and the title. The value is compared raw, with its placeholder not yet replaced.
    EXPECT_EQ(divergencias(), QStringList{"Observação|Obs do banco <numero nota>.|Nova observação <numero nota>.|8101|8101|8101"});
    EXPECT_TRUE(existeDivergenciaHomologacao());
    EXPECT_TRUE(dialogos->shown().empty());

    // each check starts from an empty list: two settings changed now
    form_->V_ObservacaoBoleto = QStringLiteral("Obs do banco <numero nota>.");
    // With the observation back at its stored value, its row from the previous check has to
    // vanish, leaving just the post and the abatement.
    form_->V_PostoAgencia = QStringLiteral("08");
    exec("UPDATE KAVRO_VEN.PARAMETROS SET DESCONTO_ABATIMENTO_BOLETO = 0");
    // The form keeps the parameters it read earlier. Without opening them again the key would
    // still carry the old abatement 1 and the UPDATE would go unnoticed.
    form_->abreParametrosBoleto();
    validarHomologacaoBoleto(*form_);
    EXPECT_EQ(divergencias(), (QStringList{"Desconto Abatimento Boleto|1|0|8101|8101|8101", "Posto Agência|07|08|8101|8101|8101"}));
}

// When the number of parts differs, positions can't be matched, so a single row about the quantity
// replaces the comparison field by field. The numbers in it are last indexes, not counts: 53 parts
// give 52, no key gives -1, and the current key's 57 means 58 parts.
TEST_P(SlipHomologation, AKeyOfAnotherLengthGivesTheQuantityRow)
{
    titulo(8101);
    struct Caso {
        const char* nome;
        QString armazenada;
        const char* antigo;
    } casos[] = {
        {"53 parts", core::divideTexto(chaveAtual(), "|").mid(0, 53).join('|'), "52"},
        {"empty stored key", QString(), "-1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Needed for the size check below, which expects exactly one dialog for each case.
        dialogos->clear();
        homologa(c.armazenada);
        validarHomologacaoBoleto(*form_);
        EXPECT_EQ(divergencias(),
                  QStringList{"ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE|" + QString::fromLatin1(c.antigo) + "|57|8101|8101|8101"});
        ASSERT_EQ(dialogos->shown().size(), 1u);
        EXPECT_EQ(dialogos->shown().front().text, "Houve Alteração na quantidade de registro que compõem a chave de homologação!");
        EXPECT_EQ(dialogos->shown().front().caption, ".:: Erro ::.");
        EXPECT_EQ(dialogos->shown().front().kind, ui::MessageKind::Warning);
    }
    // a stored key that is no scrambled text counts as none
    dialogos->clear();
    // HOMOLOGADO = 1 and version 1 stay as the last homologa() left them, so only the stored text
    // changes. It can't be unscrambled, and the result is the same -1 as for a NULL key.
    exec("UPDATE KAVRO_FIN.HOMOLOGACAO_BOLETO SET CHAVE_BOLETO = 'nao e uma chave'");
    validarHomologacaoBoleto(*form_);
    EXPECT_EQ(divergencias().value(0).section('|', 0, 2), QStringLiteral("ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE|-1|57"));
}

// Version 2 stands for a layout this check does not build. In homologation the old key is emptied
// while the version stays 2, and the warning and the history row still come; once homologated,
// nothing is compared.
TEST_P(SlipHomologation, AKeyLayoutOtherThanTheFirstStoresAndComparesNothing)
{
    titulo(8101);
    exec("UPDATE KAVRO_FIN.HOMOLOGACAO_BOLETO SET VERSAO_CHAVE_BOLETO = 2, CHAVE_BOLETO = 'antiga'");
    validarHomologacaoBoleto(*form_);
    // COALESCE gives a NULL key a visible word, so the joined line tells it from an empty text.
    EXPECT_EQ(linhas("SELECT COALESCE(CHAVE_BOLETO, 'nula'), VERSAO_CHAVE_BOLETO, HOMOLOGADO FROM KAVRO_FIN.HOMOLOGACAO_BOLETO"),
              QStringList{"nula|2|0"});
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_FIN.HISTORICO_HOMOLOGACAO"), QStringList{"1"});
    ASSERT_EQ(dialogos->shown().size(), 1u);
    EXPECT_EQ(dialogos->shown().front().text, kAviso);

    dialogos->clear();
    // Under version 1 the same unreadable text gives the quantity row. Here the version is still
    // 2, so the silence comes from the version and not from the text.
    exec("UPDATE KAVRO_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 1, CHAVE_BOLETO = 'nao e uma chave'");
    validarHomologacaoBoleto(*form_);
    EXPECT_TRUE(divergencias().isEmpty());
    EXPECT_TRUE(dialogos->shown().empty());
}

TEST_P(SlipHomologation, ACorrespondentAccountIsCheckedUnderItsOwnRow)
{
    // Both rows are of kind 8102: this one for the title's own account, the next for the
    // correspondent account 8103. Only with both present does the test show which one the check
    // picks.
    exec("INSERT INTO KAVRO_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO)"
         " VALUES (2, 8102, 8102, NULL)");
    exec("INSERT INTO KAVRO_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO)"
         " VALUES (3, 8102, 8103, NULL)");
    titulo(8102);
    validarHomologacaoBoleto(*form_);
    // The filter on a stored key must leave row 3 alone, which also proves that the own account's
    // row 2 was not touched.
    EXPECT_EQ(linhas("SELECT ID_HOMOLOGACAO_BOLETO, HOMOLOGADO FROM KAVRO_FIN.HOMOLOGACAO_BOLETO WHERE CHAVE_BOLETO IS NOT NULL"),
              QStringList{"3|0"});
    const QString guardada = linhas("SELECT CHAVE_BOLETO FROM KAVRO_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 3").value(0);
    const QStringList partes = core::divideTexto(core::embaralhaTexto("D", guardada), "|");
    ASSERT_EQ(partes.size(), kPosicoesChaveHomologacao);
    EXPECT_EQ(partes.at(44), "8103");                                                  // the correspondent account
    EXPECT_EQ(partes.at(45), "104");                                                   // its bank
    // Position 50, captioned "Conta Correspondente", is the fifth of these six: 33333.
    EXPECT_EQ(partes.mid(46, 6), (QStringList{"4321", "0", "0001", "9", "33333", "3"}));
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_CONTA_CORRENTE FROM KAVRO_FIN.HISTORICO_HOMOLOGACAO"), QStringList{"8103"});
}

TEST_P(SlipHomologation, EachSessionKeepsAndReadsItsOwnDivergences)
{
    titulo(8101);
    // A key cut to 53 parts makes each check give exactly one row, the quantity row, even though
    // the observation is changed as well. That keeps the counts below simple.
    homologa(core::divideTexto(chaveAtual(), "|").mid(0, 53).join('|'));
    form_->V_ObservacaoBoleto = QStringLiteral("outra");
    validarHomologacaoBoleto(*form_);
    ASSERT_TRUE(existeDivergenciaHomologacao());

    const QString nomeOutra = QStringLiteral("homologacao_outra_sessao");
    {
        db::Database outra = database().openAnother(nomeOutra);
        outra.session().userName = QStringLiteral("OUTRO");
        // Divergence rows are told apart by SESSION_ID, so the test means nothing unless the two
        // ids differ.
        ASSERT_NE(outra.session().sessionId, db().session().sessionId);
        // From here on, work that goes through the alias runs on the second connection, while the
        // form keeps the title loaded from the first.
        db::Database::setAlias(QStringLiteral("Data_Base"), outra);
        // the other user sees nothing of the first one's check, and its check keeps the first one's rows
        EXPECT_FALSE(existeDivergenciaHomologacao());
        validarHomologacaoBoleto(*form_);
        EXPECT_TRUE(existeDivergenciaHomologacao());
        TF_Rel_DivergenciaHomologacao relatorio;
        relatorio.preparaImpressao();
        EXPECT_EQ(relatorio.Q_Divergencia.recordCount(), 1);
        // The report's query is open on the second connection, so it is closed before the alias is
        // switched back and the connection itself is closed.
        relatorio.Q_Divergencia.close();
        // Must come before the close below: the later checks go through the alias and belong to
        // the first session again.
        db::Database::setAlias(QStringLiteral("Data_Base"), db());
    }
    db::Database::close(nomeOutra);
    // One quantity row from each session.
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO"), QStringList{"2"});
    EXPECT_TRUE(existeDivergenciaHomologacao());
    // a new check of this session deletes only its own rows
    form_->V_ObservacaoBoleto = QStringLiteral("Obs do banco <numero nota>.");
    // The full current key now matches, so this session's check deletes its old row and adds none;
    // the one row left is the other session's.
    homologa(chaveAtual());
    validarHomologacaoBoleto(*form_);
    EXPECT_FALSE(existeDivergenciaHomologacao());
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO"), QStringList{"1"});
}

// Inserts the divergences directly, without a check, so the report is tested on known rows: two of
// this session and one of another that must not be printed.
TEST_P(SlipHomologation, TheDivergenceReport)
{
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (7, 'EMPRESA SETE')");
    // Ties the title to the company added above; the report line "(07)EMPRESA SETE" is made from
    // this code and name.
    exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET CODIGO_EMPRESA = 7 WHERE SEQUENCIAL_TITULO_RECEBER = 8101");
    exec("UPDATE KAVRO_FIN.AGENCIA SET NOME = 'CENTRO GOIANIA' WHERE SEQUENCIAL_AGENCIA = 8101");
    const QString sessao = db().session().sessionId;
    // Inserted with "Posto Agência" first, so finding "Observação" on the first row proves the
    // report's own sorting and not the order of insertion.
    for (const char* linha : {"'Posto Agência', '07', '08'", "'Observação', 'linha antiga', 'linha nova'"})
        exec("INSERT INTO KAVRO_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO (SESSION_ID, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA,"
             " SEQUENCIAL_TITULO_RECEBER, CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO) VALUES ('" + sessao + "', 8101, 8101, 8101, "
             + QString::fromUtf8(linha) + ")");
    exec("INSERT INTO KAVRO_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO (SESSION_ID, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA,"
         " SEQUENCIAL_TITULO_RECEBER, CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO) VALUES ('outra', 8101, 8101, 8101, 'Carteira', 'x', 'y')");

    TF_Rel_DivergenciaHomologacao relatorio;
    relatorio.preparaImpressao();
    db::Query& q = relatorio.Q_Divergencia;
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName("CAMPO_ALTERADO").asString(), "Observação");   // by the changed field
    EXPECT_EQ(q.fieldByName("EMPRESA").asString(), "(07)EMPRESA SETE");
    EXPECT_EQ(q.fieldByName("BANCO").asString(), "237 - BRADESCO");
    EXPECT_EQ(q.fieldByName("AGENCIA").asString(), "1234 - CENTRO GOIANIA");
    EXPECT_EQ(q.fieldByName("CONTA").asString(), "11111-1 - CONTA 237");
    EXPECT_EQ(q.fieldByName("ESPECIE").asString(), "8101 - BOLETO");
    EXPECT_EQ(relatorio.lblTitulo, "Divergências Homologação Boleto");
    EXPECT_EQ(relatorio.lblUsuario, core::usuarioAtual());

    report::Report& r = relatorio.ppRelatorio();
    EXPECT_EQ(r.page.size.id(), QPageSize::Letter);
    const report::Document doc = r.layout();
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList textos = doc.pages.front().texts();
    for (const char* esperado : {"Divergências Homologação Boleto", "Empresa:", "Banco:", "Agência:", "Conta Corrente:",
                                 "Espécie Cobrança:", "(07)EMPRESA SETE", "Campo Alterado", "Valor Antigo", "Valor Novo",
                                 "linha antiga", "linha nova", "QUORVANE Software", "Usuário:", "Emissão:", "Página 1"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(esperado))) << esperado;
    // "Carteira" is the field of the other session's row, so its absence shows that the printed
    // page keeps to the session too.
    EXPECT_FALSE(textos.contains("Carteira"));

    // Only the reading back of the PDF needs the tool; the query and layout checks above have
    // already run by then.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString pasta = QStringLiteral(KAVRO_BINARY_DIR "/test-output/boletos");
    QDir().mkpath(pasta);
    // A file name for each database, so that the two runs don't overwrite each other's output.
    const QString pdf = pasta + (isPostgres() ? QStringLiteral("/divergencias-pg.pdf") : QStringLiteral("/divergencias.pdf"));
    // A file left by an earlier run could otherwise pass for the one written now.
    QFile::remove(pdf);
    ASSERT_TRUE(report::writePdf(doc, pdf));
    const QString texto = textoPdfBoleto(pdf);
    EXPECT_TRUE(texto.contains("(07)EMPRESA SETE"));
    EXPECT_TRUE(texto.contains("QUORVANE Software"));
    EXPECT_TRUE(texto.contains("Divergências Homologação Boleto"));
}

TEST_P(SlipHomologation, TheReportIsShownInThePreviewAndTheQueryClosedAfter)
{
    // Set only inside the handler, so the test also fails if the preview never opens.
    bool mostrado = false;
    dialogos->answerDialog<framework::TF_Preview>([&](framework::TF_Preview&) {
        mostrado = true;
        return 0;
    });
    TF_Rel_DivergenciaHomologacao relatorio;
    relatorio.Pr_ImprimeDivergenciaHomologacao();
    EXPECT_TRUE(mostrado);
    EXPECT_FALSE(relatorio.Q_Divergencia.active());
}

KAVRO_DB_TEST_SUITE(SlipHomologation);

} // namespace
} // namespace kavro::banking::boletos::testes
