// The number-range voiding dialogs on both backends, headless through the scripted dialogs: the CT-e
// dialog against the fake fiscal-document service (the checks in order, the tax authority's notice, the
// request's fields and cookie, accepted and refused replies, the own carrier), and the NF-e / NFS-e
// dialog through the service and through the simulated NF-e component.
#include "EdocTestSupport.h"
#include "FakeEdocService.h"
#include "FakeHttpServer.h"
#include "Fixtures.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "core/U_KAVRO_Sessao.h"
#include "edoc/rotas/componente/ComponentesFiscais.h"
#include "edoc/rotas/componente/InutilizacaoNFe.h"
#include "edoc/gerenciador/dialogos/U_Inutilizacao_CTe.h"
#include "edoc/gerenciador/dialogos/U_Inutilizacao_eDoc.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/widgets/FramedForm.h"
#include "framework/widgets/NumEdit.h"
#include "framework/search/SearchDialogs.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "SimuladorEscolhido.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::TF_Inutilizacao_CTe;
using edoc::TF_Inutilizacao_eDoc;
using edoc::simulador::Operacao;
using edoc::simulador::RegistroSefaz;

// The service paths double as keys: a test scripts a reply under one and later reads the recorded
// requests under the same one, so an empty list for a path proves that nothing was sent there.
const QString kCaminhoInutilizaCTe = QStringLiteral("/ManagerAPIWeb/cte/inutiliza");
const QString kCaminhoInutilizaNFe = QStringLiteral("/ManagerAPIWeb/nfe/inutiliza");
const QString kCaminhoInutilizaNFSe = QStringLiteral("/ManagerAPIWeb/nfse/inutiliza");
// Goes into the parameters of companies 1 to 3 and is then searched for by semSegredos, so it must
// stay distinctive enough not to turn up in ordinary text.
const QString kSenhaInutilizacao = QStringLiteral("S3cr3t!");
// At 37 characters it clears the minimum of 15 and fits the field's 60. Its spaces also exercise
// the form encoding.
const QString kMotivoInutilizacao = QStringLiteral("Numeracao pulada por falha no sistema");

// Every log line written while a test runs.
QStringList& linhasLogInutilizacao()
{
    // A Qt message handler is a plain function with no place for state, so the lines live in a
    // static list. It outlives each test, which is why SetUp clears it.
    static QStringList l;
    return l;
}

// Does not pass the line on to the previous handler: while a test runs, Qt messages land in the
// list only.
void registraLinhaLogInutilizacao(QtMsgType, const QMessageLogContext&, const QString& texto) { linhasLogInutilizacao() << texto; }

// The names of an url-encoded body, in order.
QStringList nomesCamposInutilizacao(const QByteArray& corpo)
{
    // Keeps order and repeats, which reading the fields by name would not show. The split comes
    // before the decoding, so an encoded '&' inside a value cannot be taken for a separator.
    QStringList nomes;
    for (const QByteArray& par : corpo.split('&'))
        nomes << QUrl::fromPercentEncoding(par.left(par.indexOf('=')));
    return nomes;
}

// The file text is encoded once more inside its form field, hence this second decoding. Plus signs
// must become spaces first: "a%2Bb+c" gives "a+b c", while the reverse order would also turn the
// real plus into a space. The text is taken by value because replace() changes it in place.
QString decodificaArquivoInutilizacao(QString texto) { return QUrl::fromPercentEncoding(texto.replace(QLatin1Char('+'), QLatin1Char(' ')).toLatin1()); }

// Shared setup for the tests of both dialogs: four companies that differ in parameters and
// carriers, a local service, scripted message boxes and a log capture. The helpers open a dialog
// for a company and fill in its range; the tests then call inutiliza() and compare messages,
// requests and stored rows.
class InutilizacaoDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be tested here before
        // anything touches the database or the global handlers.
        if (IsSkipped())
            return;
        // Must exist before the first form opens, as the tests run without a user to close a
        // message box.
        dialogs = std::make_unique<ui::ScopedScriptedDialogs>();
        framework::criaDialogosPesquisa();
        test::escolheSimulador();
        // The simulator's registry is global: requests and scripted replies of an earlier test
        // would otherwise be counted in this one.
        RegistroSefaz::global().limpa();
        linhasLogInutilizacao().clear();
        // Installed after the list is cleared, and the previous handler is kept so that TearDown
        // can put it back.
        manipuladorAnterior = qInstallMessageHandler(registraLinhaLogInutilizacao);
        // The port is known only at run time, so the parameter rows are formatted here instead of
        // being fixed text.
        const QString porta = QString::number(servico.porta());
        // Carriers are tied to companies by equal CNPJ. Company 1 matches entity 501, carrier code
        // 77. Company 3 matches entity 503, code 99, but that carrier has
        // GERAR_CONHECIMENTO_TRANSPORTE 0 and so does not count as its own. Company 2 matches
        // none. MENSAGEIRO 'M' sends through the service, 'N' through the company's component.
        // Changing a CNPJ or a flag here changes what several tests expect.
        const QString linhas[] = {
            // 1 the service and a carrier of its own; 2 its own NF-e component, no carrier; 3 the service,
            // no carrier; 4 no parameters
            "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (1, 'PLANTA UM', '44.555.666/0001-99', 'SP')",
            "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (2, 'PLANTA DOIS', '11.222.333/0001-81', 'MT')",
            "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (3, 'ARMAZEM TRES', '33.444.555/0001-02', 'GO')",
            "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (4, 'SEM PARAMETROS', '55.666.777/0001-03', 'PR')",
            "INSERT INTO KAVRO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('JOAO', 1)",
            "INSERT INTO KAVRO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('JOAO', 2)",
            "INSERT INTO KAVRO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('JOAO', 3)",
            "INSERT INTO KAVRO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('JOAO', 4)",
            QStringLiteral("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO,"
                           " EDOC_SENHA) VALUES (1, 'M', 'http://127.0.0.1', %1, 'GRP', 'usr', '%2')").arg(porta, kSenhaInutilizacao),
            QStringLiteral("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO,"
                           " EDOC_SENHA) VALUES (2, 'N', 'http://127.0.0.1', %1, 'GRP2', 'usr2', '%2')").arg(porta, kSenhaInutilizacao),
            QStringLiteral("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO,"
                           " EDOC_SENHA) VALUES (3, 'M', 'http://127.0.0.1', %1, 'GRP3', 'usr3', '%2')").arg(porta, kSenhaInutilizacao),
            "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, SERIE_NFSE) VALUES (2, '900')",
            "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (501, 77, 'PLANTA UM TRANSPORTES', 'J', '44.555.666/0001-99')",
            "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (502, 88, 'TRANSPORTES BETA', 'J', '99.888.777/0001-66')",
            "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (503, 99, 'NAO EMITE CTE', 'J', '33.444.555/0001-02')",
            "INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE, GERAR_CONHECIMENTO_TRANSPORTE) VALUES (1, 'PLANTA UM TRANSPORTES', 501, 1)",
            "INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE, GERAR_CONHECIMENTO_TRANSPORTE) VALUES (2, 'TRANSPORTES BETA', 502, 1)",
            "INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE, GERAR_CONHECIMENTO_TRANSPORTE) VALUES (3, 'NAO EMITE CTE', 503, 0)",
        };
        for (const QString& l : linhas)
            exec(l);
        // The requests carry the year as a number of at most two digits: 2024 gives 24, and 2009
        // would give 9 without a leading zero.
        ano = core::dataServidor().date().year() % 100;
    }
    void TearDown() override
    {
        // After a skip nothing was installed and manipuladorAnterior is still null. Passing null
        // to qInstallMessageHandler would bring back Qt's default handler instead of the one that
        // was in place.
        if (!IsSkipped()) {
            qInstallMessageHandler(manipuladorAnterior);
            framework::liberaDialogosPesquisa();
            // The last CT-e protocol and reply are kept outside the dialog, so they would still be
            // there for the next test.
            edoc::limpaUltimaInutilizacaoCTe();
        }
        // Harmless after a skip, when the pointer was never filled.
        dialogs.reset();
        CoreDbTest::TearDown();
    }

    // The session's company is set before the form is built, and a preset emitter goes in between
    // construction and show(). An emitter of 0 means no preset, which leaves the dialog to look
    // for the company's own carrier.
    framework::FormPtr<TF_Inutilizacao_CTe> dialogoCTe(double empresa = 1, double emitente = 0)
    {
        db().session().company = int(empresa);
        auto f = framework::makeOwnedForm<TF_Inutilizacao_CTe>();
        if (emitente > 0)
            f->fncSetEmitente(emitente);
        f->show();
        return f;
    }
    // Writes straight to the dataset, past the edit controls and their length limits. An empty
    // QVariant leaves a number null, which is how the tests express a field that was not filled
    // in.
    static void digitaCTe(TF_Inutilizacao_CTe& f, const QVariant& inicial, const QVariant& final, const QString& serie,
                          const QString& motivo)
    {
        db::Query& q = f.Q_Inutilizacao;
        q.edit();
        q.fieldByName("NUMERO_INICIAL").setValue(inicial);
        q.fieldByName("NUMERO_FINAL").setValue(final);
        // An empty series is stored as null and not as an empty string, so that it reads as
        // missing on both backends.
        q.fieldByName("SERIE").setValue(serie.isEmpty() ? QVariant() : QVariant(serie));
        q.fieldByName("MOTIVO").setValue(motivo);
    }

    // Type 0 opens the dialog for NF-e and type 1 for NFS-e. The type is set before show(), so the
    // form opens with the right list.
    framework::FormPtr<TF_Inutilizacao_eDoc> dialogoEdoc(double empresa, double tipo)
    {
        db().session().company = int(empresa);
        auto f = framework::makeOwnedForm<TF_Inutilizacao_eDoc>();
        f->setarTipoInutilizacao(tipo);
        f->show();
        return f;
    }
    // Types the range as the user does: the first key starts the row.
    static void digitaEdoc(TF_Inutilizacao_eDoc& f, const QString& inicial, const QString& final, const QString& serie,
                           const QString& motivo)
    {
        // The series comes first, so its first key is the one that starts the row; the other
        // fields are typed into a row that already exists.
        const std::pair<framework::TDBEdit*, QString> campos[] = {
            {f.edtSerie, serie}, {f.edtFaixaInicial, inicial}, {f.edtFaixaFinal, final}, {f.edtMotivo, motivo}};
        for (const auto& [edit, texto] : campos) {
            edit->setFocus();
            // A second call on the same form finds the earlier text still in the controls;
            // selecting it makes the new keys replace it instead of adding to it.
            edit->selectAll();
            QTest::keyClicks(edit, texto);
            // Sets the field as well, so the row holds the whole text without depending on when
            // the control hands over what was typed.
            f.Q_inutilizacaoEdoc.fieldByName(edit->dataField()).setValue(texto);
        }
    }

    // No message and no log line carries the password, the cookie or its header.
    void semSegredos() const
    {
        // The log lines go back to SetUp, so this covers the whole test and belongs at its end.
        for (const QString& t : dialogs->texts() + linhasLogInutilizacao()) {
            EXPECT_FALSE(t.contains(kSenhaInutilizacao)) << t.toStdString();
            // Looks for the password without its final punctuation, which also catches a form
            // where that last character was percent-encoded.
            EXPECT_FALSE(t.contains(QLatin1String("S3cr3t"))) << t.toStdString();
            EXPECT_FALSE(t.contains(QLatin1String("ManagerAPIWeb="))) << t.toStdString();
            EXPECT_FALSE(t.contains(QLatin1String("Cookie"), Qt::CaseInsensitive)) << t.toStdString();
        }
    }
    QString ultimaMensagem() const { return dialogs->shown().empty() ? QString() : dialogs->shown().back().text; }
    // Call it only after a message was shown: unlike ultimaMensagem it has no answer for an empty
    // list.
    ui::MessageKind ultimoTipo() const { return dialogs->shown().back().kind; }

    FakeEdocService servico;
    ScopedSettings settings;
    // Built from settings, so it must stay declared after it; members are constructed in this
    // order and destroyed in the reverse one.
    PastaConfiguracaoFiscal pastaFiscal{settings};
    std::unique_ptr<ui::ScopedScriptedDialogs> dialogs;
    QtMessageHandler manipuladorAnterior = nullptr;
    int ano = 0;
};

TEST_P(InutilizacaoDb, CteChecksInOrderEachStoppingWithItsMessage)
{
    const QString quatorze = QStringLiteral("Motivo curto14");
    const QString quinze = QStringLiteral("Motivo curto 15");
    // These guard the boundary itself: if someone edits the texts, the test stops here instead of
    // checking some other length.
    ASSERT_EQ(quatorze.size(), 14);
    ASSERT_EQ(quinze.size(), 15);
    // Each refused row breaks one rule and is otherwise valid, so its message can come from that
    // check alone. Emitter 99 does exist as an entity, but its carrier does not issue CT-e, so the
    // emitter stays blank. The last two rows are the edges that pass: a reason of exactly 15
    // characters and a range of a single number.
    const struct {
        const char* nome;
        QVariant inicial, final;
        const char* serie;
        QString motivo;
        double emitente;
        const char* mensagem;   // nullptr: accepted and sent
        bool aviso;
    } casos[] = {
        {"no first number", QVariant(), 5, "1", kMotivoInutilizacao, 0, "O Campo faixa inicial deve ser preenchido!", false},
        {"no last number", 5, QVariant(), "1", kMotivoInutilizacao, 0, "O Campo faixa final deve ser preenchido!", false},
        {"no series", 5, 6, "", kMotivoInutilizacao, 0, "O Campo Série deve ser preenchido!", false},
        {"no emitter (a code that is no carrier)", 5, 6, "1", kMotivoInutilizacao, 99, "O Emitente deve ser preenchido!", false},
        {"last below first", 7, 6, "1", kMotivoInutilizacao, 0, "O campo faixa inicial não pode ser maior que o campo faixa final!", true},
        {"a reason of 14", 5, 6, "1", quatorze, 0, "O Campo motivo deve ser preenchido e ter mais de 15 caracteres!", false},
        {"a reason of 15", 5, 6, "1", quinze, 0, nullptr, false},
        {"equal numbers", 8, 8, "1", kMotivoInutilizacao, 0, nullptr, false},
    };
    size_t enviados = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs->clear();
        // A new dialog for each row, so a refused range cannot leak into the next case.
        auto f = dialogoCTe(1, c.emitente);
        digitaCTe(*f, c.inicial, c.final, QString::fromUtf8(c.serie), c.motivo);
        if (c.mensagem) {
            EXPECT_THROW(f->inutiliza(), Abort);
            // Exactly one box shows that the first failed check ends the sequence. It also shows
            // that calling inutiliza() directly skips the question asked by the button.
            ASSERT_EQ(dialogs->shown().size(), 1u);
            EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(c.mensagem));
            EXPECT_EQ(ultimoTipo(), c.aviso ? ui::MessageKind::Warning : ui::MessageKind::Error);
        } else {
            // A reply reads protocol, code and text between bars; the dialog shows just the text.
            // The counter gives each accepted range its own protocol.
            servico.respondeInutiliza(kCaminhoInutilizaCTe, QStringLiteral("135000000000%1|102|Inutilizacao de numero homologado").arg(enviados));
            f->inutiliza();
            ++enviados;
            EXPECT_EQ(ultimaMensagem(), "Inutilizacao de numero homologado");
        }
        // The count is cumulative: it stays 0 through the six refused rows, then goes to 1 and 2.
        EXPECT_EQ(servico.inutilizacoes(kCaminhoInutilizaCTe).size(), enviados) << "only an accepted range is sent";
    }
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIS.CTE_INUTILIZACAO"), 2);
    EXPECT_EQ(linhas("SELECT NUMERO_INICIAL, NUMERO_FINAL FROM KAVRO_FIS.CTE_INUTILIZACAO ORDER BY NUMERO_INICIAL"),
              QStringList({"5|6", "8|8"}));
}

TEST_P(InutilizacaoDb, CteButtonAsksFirst)
{
    auto f = dialogoCTe();
    digitaCTe(*f, 5, 6, "1", kMotivoInutilizacao);
    // The answer is scripted before the click, because the box opens and closes inside it.
    dialogs->answer(ui::Button::No);
    f->b_Inutilizar->click();
    // The question is the only box: after No, neither a check nor a result follows.
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(ultimaMensagem(), "Deseja realmente Inutilizar essa faixa de numeração?");
    EXPECT_TRUE(servico.inutilizacoes(kCaminhoInutilizaCTe).empty());
    EXPECT_EQ(f->b_Inutilizar->text(), "&Inutilizar");
    EXPECT_EQ(f->b_Inutilizar->toolTip(), "Inutiliza faixa de numeração");
    EXPECT_EQ(f->windowTitle(), "Inutilização CTe");
    f->edtMotivo->setFocus();
    // Seventy keys pass the limit whether they replace the 37 characters already there or follow
    // them. The limit belongs to the control; digitaCTe writes past it.
    QTest::keyClicks(f->edtMotivo, QString(70, QLatin1Char('x')));
    EXPECT_EQ(f->edtMotivo->text().size(), 60) << "the reason holds at most 60 characters";

    servico.respondeInutiliza(kCaminhoInutilizaCTe, QStringLiteral("135000000000001|102|Homologado"));
    dialogs->answer(ui::Button::Yes);
    f->b_Inutilizar->click();
    // Still one request in total, so the click answered with No really sent nothing.
    EXPECT_EQ(servico.inutilizacoes(kCaminhoInutilizaCTe).size(), 1u);
}

TEST_P(InutilizacaoDb, CteOutsideTheServiceGetsTheNoticeAndNoParametersItsMessage)
{
    // the company of its own components: the notice for any range, nothing sent
    for (const auto& [inicial, final] : {std::pair{1, 1}, std::pair{10, 500}}) {
        dialogs->clear();
        // Company 2 has no carrier of its own. Without the preset 88 the missing emitter would
        // stop the dialog before it reached the notice.
        auto f = dialogoCTe(2, 88);
        digitaCTe(*f, inicial, final, "1", kMotivoInutilizacao);
        EXPECT_THROW(f->inutiliza(), Abort);
        ASSERT_EQ(dialogs->shown().size(), 1u);
        EXPECT_EQ(ultimaMensagem(),
                  "A partir de 24/04/2023 para ambientes de homologação e 26/06/2023 para ambientes de produção o serviço de "
                  "Inutilização de CT-e será desativado pela SEFAZ conforme Norma Técnica 2023.001");
        EXPECT_EQ(ultimoTipo(), ui::MessageKind::Error);
    }
    dialogs->clear();
    // Company 4 is in the company table but has no parameter row, and its code has to appear in
    // the message. The emitter is preset for the same reason as above.
    auto f = dialogoCTe(4, 88);
    digitaCTe(*f, 1, 2, "1", kMotivoInutilizacao);
    EXPECT_THROW(f->inutiliza(), Abort);
    EXPECT_EQ(ultimaMensagem(), "Parâmetros não cadastrados para empresa 4! Por Favor verifique!");
    EXPECT_TRUE(servico.inutilizacoes(kCaminhoInutilizaCTe).empty());
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIS.CTE_INUTILIZACAO"), 0);
}

TEST_P(InutilizacaoDb, CteRequestCarriesTheFieldsInOrderAndTheCookie)
{
    // Three earlier rows to test the list's filter: 9001 belongs to emitter 502 and has a
    // protocol, 9002 lacks the protocol, 9003 belongs to 501. The ids start at 9001 so that the
    // queries below can pick out the dialog's own row with "< 9000".
    exec("INSERT INTO KAVRO_FIS.CTE_INUTILIZACAO (ID_CTE_INUTILIZACAO, SERIE, NUMERO_INICIAL, NUMERO_FINAL, DATA_CRIACAO, MOTIVO,"
         " NUMERO_PROTOCOLO, ID_ENTIDADE_EMIT) VALUES (9001, '1', 1, 2, '2023-01-10', 'antigo', 'P-ANTIGO', 502)");
    exec("INSERT INTO KAVRO_FIS.CTE_INUTILIZACAO (ID_CTE_INUTILIZACAO, SERIE, NUMERO_INICIAL, NUMERO_FINAL, DATA_CRIACAO, MOTIVO,"
         " ID_ENTIDADE_EMIT) VALUES (9002, '1', 3, 4, '2023-02-10', 'sem protocolo', 502)");
    exec("INSERT INTO KAVRO_FIS.CTE_INUTILIZACAO (ID_CTE_INUTILIZACAO, SERIE, NUMERO_INICIAL, NUMERO_FINAL, DATA_CRIACAO, MOTIVO,"
         " NUMERO_PROTOCOLO, ID_ENTIDADE_EMIT) VALUES (9003, '1', 5, 6, '2023-03-10', 'de outro', 'P-OUTRO', 501)");
    auto f = dialogoCTe(1);
    EXPECT_EQ(f->Q_Inutilizacoes.recordCount(), 1) << "the own carrier's";
    f->edtEmitente->setValue(88);
    // Setting the value does not leave the field, so the exit handler is called by hand. It looks
    // up the carrier's name and reloads the list for that emitter.
    f->edtEmitenteExit(f->edtEmitente);
    EXPECT_EQ(f->lblNomeEmitente->text(), "TRANSPORTES BETA");
    // One row again, but a different one: 9003 gave way to 9001, and 9002 stays out. The count
    // alone cannot show this; the protocols compared at the end do.
    EXPECT_EQ(f->Q_Inutilizacoes.recordCount(), 1);
    const double idAntes = f->Q_Inutilizacao.fieldByName("ID_CTE_INUTILIZACAO").asFloat();
    EXPECT_GT(idAntes, 0) << "the id is taken when the row starts";
    digitaCTe(*f, 10, 12, "3", kMotivoInutilizacao);
    servico.respondeInutiliza(kCaminhoInutilizaCTe, QStringLiteral("135230000000001|102|Inutilizacao de numero homologado"));
    f->inutiliza();

    const auto envios = servico.inutilizacoes(kCaminhoInutilizaCTe);
    ASSERT_EQ(envios.size(), 1u);
    const FakeEdocService::Envio& e = envios.front();
    // Compared as a list, so a change in the order of the fields fails even when all values are
    // right.
    EXPECT_EQ(nomesCamposInutilizacao(e.pedido.corpo), QStringList({"Ano", "cnpj", "Serie", "CTIni", "CTFin", "Justificativa", "arquivo"}));
    EXPECT_EQ(e.formulario.value("Ano"), QString::number(ano));
    EXPECT_FALSE(e.formulario.value("Ano").startsWith(QLatin1Char('0')));
    // This is the CNPJ of the chosen carrier, not of the company, with its punctuation removed.
    EXPECT_EQ(e.formulario.value("cnpj"), "99888777000166");
    EXPECT_EQ(e.formulario.value("Serie"), "3");
    EXPECT_EQ(e.formulario.value("CTIni"), "10");
    EXPECT_EQ(e.formulario.value("CTFin"), "12");
    EXPECT_EQ(e.formulario.value("Justificativa"), kMotivoInutilizacao);
    // The file repeats the six fields before it as name=value lines, parted by CR LF and with none
    // after the last.
    EXPECT_EQ(decodificaArquivoInutilizacao(e.formulario.value("arquivo")),
              QStringLiteral("Ano=%1\r\ncnpj=99888777000166\r\nSerie=3\r\nCTIni=10\r\nCTFin=12\r\nJustificativa=%2").arg(ano).arg(kMotivoInutilizacao));
    // The cookie mixes two sources: the CNPJ is the emitter's, while group, user and password come
    // from the company's parameters.
    EXPECT_EQ(e.cookie.toStdString(), "ManagerAPIWeb=cnpj=99888777000166&grupo=GRP&usuario=usr&senha=S3cr3t!;");
    EXPECT_EQ(e.pedido.cabecalho("Content-Type"), "application/x-www-form-urlencoded");

    // the accepted reply: the row with its protocol, a fresh row, the message, the list
    EXPECT_EQ(linhas("SELECT SERIE, NUMERO_INICIAL, NUMERO_FINAL, MOTIVO, CODIGO_EMPRESA, NUMERO_PROTOCOLO, ID_ENTIDADE_EMIT,"
                     " USUARIO_CRIACAO FROM KAVRO_FIS.CTE_INUTILIZACAO WHERE ID_CTE_INUTILIZACAO < 9000")
                  .join(QLatin1Char(';'))
                  .toStdString(),
              QStringLiteral("3|10|12|%1|1|135230000000001|502|JOAO").arg(kMotivoInutilizacao).toStdString());
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIS.CTE_INUTILIZACAO WHERE DATA_CRIACAO IS NOT NULL AND ID_CTE_INUTILIZACAO < 9000"), 1);
    EXPECT_EQ(ultimaMensagem(), "Inutilizacao de numero homologado");
    EXPECT_EQ(ultimoTipo(), ui::MessageKind::Information);
    EXPECT_EQ(edoc::protocoloUltimaInutilizacaoCTe(), "135230000000001");
    EXPECT_EQ(edoc::retornoUltimaInutilizacaoCTe(), "Inutilizacao de numero homologado");
    db::Query& novo = f->Q_Inutilizacao;
    // The dialog goes straight on to a new row: a higher id, the typed fields blank, and the
    // emitter kept so that another range can follow.
    EXPECT_EQ(novo.state(), db::DatasetState::Insert);
    EXPECT_GT(novo.fieldByName("ID_CTE_INUTILIZACAO").asFloat(), idAntes);
    for (const char* campo : {"SERIE", "NUMERO_INICIAL", "NUMERO_FINAL", "MOTIVO", "NUMERO_PROTOCOLO"})
        EXPECT_TRUE(novo.fieldByName(QLatin1String(campo)).isNull()) << campo;
    EXPECT_EQ(novo.fieldByName("ID_ENTIDADE_EMIT").asInteger(), 502);
    QStringList protocolos;
    // The row just stored carries the current date and so comes before the one from January 2023.
    // The row without a protocol and the one of emitter 501 must not show up.
    for (f->Q_Inutilizacoes.first(); !f->Q_Inutilizacoes.eof(); f->Q_Inutilizacoes.next())
        protocolos << f->Q_Inutilizacoes.fieldByName("NUMERO_PROTOCOLO").asString();
    EXPECT_EQ(protocolos, QStringList({"135230000000001", "P-ANTIGO"})) << "newest first, protocols only, this emitter";
    semSegredos();
}

TEST_P(InutilizacaoDb, CteRefusalsStoreNothingAndKeepTheRange)
{
    // Code 102 between bars is required but not enough: the first reply has it and is still
    // refused for its rejection text. For an exception, only what follows the second comma is
    // shown, including the text's own comma. For an error status the body is shown after "HTTP
    // 500: ".
    const struct {
        const char* nome;
        QString resposta;
        int status;
        QString texto;
    } casos[] = {
        {"|102| together with REJEICAO", "123|102|Rejeicao: duplicidade", 200, "123|102|Rejeicao: duplicidade"},
        {"an exception", "EXCEPTION,EspdManagerException,Falha no servico, tente depois", 200, "Falha no servico, tente depois"},
        {"no |102|", "123|241|Um numero da faixa ja foi utilizado", 200, "123|241|Um numero da faixa ja foi utilizado"},
        {"an error status", "Erro interno", 500, "HTTP 500: Erro interno"},
    };
    // One dialog serves all cases, which also shows that the same row can be sent again after a
    // refusal.
    auto f = dialogoCTe(1, 88);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs->clear();
        digitaCTe(*f, 10, 12, "3", kMotivoInutilizacao);
        servico.respondeInutiliza(kCaminhoInutilizaCTe, c.resposta, c.status);
        EXPECT_THROW(f->inutiliza(), Abort);
        // The fixed heading and the reason are joined by a bare carriage return, so both parts
        // arrive in a single message.
        EXPECT_EQ(ultimaMensagem(), QStringLiteral("Problemas ao inutilizar faixa de numeração!\r") + c.texto);
        EXPECT_EQ(ultimoTipo(), ui::MessageKind::Error);
        EXPECT_EQ(f->Q_Inutilizacao.fieldByName("NUMERO_INICIAL").asInteger(), 10) << "the typed range stays";
        EXPECT_EQ(f->Q_Inutilizacao.fieldByName("MOTIVO").asString(), kMotivoInutilizacao);
    }
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIS.CTE_INUTILIZACAO"), 0);

    // a refused connection: the transport's own text, nothing of the request
    exec(QStringLiteral("UPDATE KAVRO_NFE.PARAMETROS SET EDOC_HOST = 'http://127.0.0.1', EDOC_PORTA = %1 WHERE CODIGO_EMPRESA = 1")
             .arg(QUrl(FakeHttpServer::enderecoSemServidor()).port()));
    dialogs->clear();
    // The range is not typed again: 10 to 12 is still in the row from the last refusal. The
    // parameters now name a port where nobody listens, and the open dialog has to read them anew
    // to end up there.
    EXPECT_THROW(f->inutiliza(), Abort);
    EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("Problemas ao inutilizar faixa de numeração!\r")));
    // The transport's wording depends on the platform, so the test only asks that some text
    // follows the heading.
    EXPECT_GT(ultimaMensagem().size(), QStringLiteral("Problemas ao inutilizar faixa de numeração!\r").size());
    EXPECT_EQ(f->Q_Inutilizacao.fieldByName("NUMERO_FINAL").asInteger(), 12);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIS.CTE_INUTILIZACAO"), 0);
    semSegredos();
}

TEST_P(InutilizacaoDb, CteOwnCarrierPresetAndACompanyWithoutOne)
{
    auto f = dialogoCTe(1);
    EXPECT_EQ(f->edtEmitente->Value(), 77) << "the carrier with the company's CNPJ";
    EXPECT_EQ(f->lblNomeEmitente->text(), "PLANTA UM TRANSPORTES");
    EXPECT_EQ(f->Q_Inutilizacao.fieldByName("ID_ENTIDADE_EMIT").asInteger(), 501);
    EXPECT_EQ(f->idEmitenteProprio(), 501);
    // The list offers the four companies linked to the test user in USUARIO_EMPRESA.
    EXPECT_EQ(f->cbEmpresa->count(), 4);
    EXPECT_EQ(f->cbEmpresa->itemText(0), "(01) PLANTA UM");
    EXPECT_EQ(f->cbEmpresa->currentText(), "(01) PLANTA UM");

    // company 3 has no carrier of its own: the search picks one, the range is stored without a company
    f->cbEmpresa->setCurrentIndex(f->cbEmpresa->findData(3.0));
    // Removes the 77 preset for company 1, so the new company starts without an emitter. The
    // closing handler is then called by hand, because changing the index in code does not close
    // the list.
    f->edtEmitente->setValue(0);
    f->cbEmpresaCloseUp(f->cbEmpresa);
    // Entity 503 shares this company's CNPJ, but its carrier does not issue CT-e, so no own
    // carrier is found and the id is 0.
    EXPECT_EQ(f->idEmitenteProprio(), 0);
    EXPECT_TRUE(f->Q_Inutilizacao.fieldByName("ID_ENTIDADE_EMIT").isNull());
    QStringList oferecidos;
    // Registered before the button is pressed and run when the search dialog opens. It notes every
    // carrier on offer, then moves back from the end of the list to code 88. If 88 were missing
    // the search would be cancelled and the checks below would fail.
    dialogs->answerDialog<framework::TF_PesquisaGlobal5>([&](framework::TF_PesquisaGlobal5& p) {
        for (p.Query.first(); !p.Query.eof(); p.Query.next())
            oferecidos << p.Query.fieldByName("Emitente").asString() + " " + p.Query.fieldByName(QStringLiteral("Razão Social")).asString();
        return p.Query.locate(QStringLiteral("Emitente"), 88) ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    f->btnEmitenteClick(f->btnEmitente);
    // Code 99 is absent for the same reason: the search offers only carriers that issue CT-e.
    EXPECT_EQ(oferecidos, QStringList({"77 PLANTA UM TRANSPORTES", "88 TRANSPORTES BETA"})) << "carriers by name";
    EXPECT_EQ(f->edtEmitente->Value(), 88);
    EXPECT_EQ(f->Q_Inutilizacao.fieldByName("ID_ENTIDADE_EMIT").asInteger(), 502);
    digitaCTe(*f, 20, 21, "2", kMotivoInutilizacao);
    servico.respondeInutiliza(kCaminhoInutilizaCTe, QStringLiteral("135230000000009|102|Homologado"));
    f->inutiliza();
    // The group and user are those of company 3, so they follow the company chosen in the list and
    // not the one the dialog was opened with.
    EXPECT_EQ(servico.inutilizacoes(kCaminhoInutilizaCTe).front().cookie.toStdString(), "ManagerAPIWeb=cnpj=99888777000166&grupo=GRP3&usuario=usr3&senha=S3cr3t!;");
    // The -1 stands for null: without an own carrier the row gets no company code.
    EXPECT_EQ(linhas("SELECT COALESCE(CODIGO_EMPRESA, -1), NUMERO_PROTOCOLO FROM KAVRO_FIS.CTE_INUTILIZACAO"),
              QStringList({"-1|135230000000009"}));
}

TEST_P(InutilizacaoDb, CtePresetEmitterStoresTheCompanyWhenItHasACarrierOfItsOwn)
{
    // the manager presets the emitter: the company's own carrier is still looked up for the stored row
    const struct {
        double empresa, emitente, proprio, idEmitente;
        int empresaGravada;
    } casos[] = {
        {1, 88, 501, 502, 1},    // another carrier, the company has its own
        {1, 77, 501, 501, 1},    // the company's own carrier
        {3, 88, 0, 502, -1},     // a company without a carrier of its own
    };
    int protocolo = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("company %1, emitter %2").arg(c.empresa).arg(c.emitente).toStdString());
        // Each case reads the table without a filter, so it must hold nothing but that case's row.
        exec("DELETE FROM KAVRO_FIS.CTE_INUTILIZACAO");
        auto f = dialogoCTe(c.empresa, c.emitente);
        EXPECT_EQ(f->edtEmitente->Value(), c.emitente) << "the preset emitter stays";
        EXPECT_EQ(f->Q_Inutilizacao.fieldByName("ID_ENTIDADE_EMIT").asFloat(), c.idEmitente);
        EXPECT_EQ(f->idEmitenteProprio(), c.proprio);
        digitaCTe(*f, 30, 31, "1", kMotivoInutilizacao);
        const QString numero = QStringLiteral("13523000000010%1").arg(++protocolo);
        servico.respondeInutiliza(kCaminhoInutilizaCTe, numero + QStringLiteral("|102|Homologado"));
        f->inutiliza();
        EXPECT_EQ(linhas("SELECT COALESCE(CODIGO_EMPRESA, -1), NUMERO_PROTOCOLO, ID_ENTIDADE_EMIT FROM KAVRO_FIS.CTE_INUTILIZACAO"),
                  QStringList({QStringLiteral("%1|%2|%3").arg(c.empresaGravada).arg(numero).arg(c.idEmitente)}));
    }
}

TEST_P(InutilizacaoDb, NfeFirstRangeThroughTheServiceKeepsTheOperationTakenAtTheStart)
{
    auto f = dialogoEdoc(1, 0);
    EXPECT_EQ(f->windowTitle(), "Inutilização");
    EXPECT_EQ(f->Q_Inutilizacoes.recordCount(), 0);
    EXPECT_EQ(f->cbOperacao->currentText(), "1 - Saída");
    EXPECT_EQ(f->cbOperacao->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(f->Q_inutilizacaoEdoc.isEmpty()) << "the entry opens empty";
    digitaEdoc(*f, "5", "5", "1", kMotivoInutilizacao);
    EXPECT_EQ(f->Q_inutilizacaoEdoc.state(), db::DatasetState::Insert);
    // The indicator was copied into the row when typing began, so this later change must not reach
    // it: the stored row below has 1.
    f->cbOperacao->setCurrentIndex(0);   // after the first key: the row keeps its indicator
    servico.respondeInutiliza(kCaminhoInutilizaNFe, QStringLiteral("123456|102|Inutilizacao homologada"));
    f->inutiliza();

    const auto envios = servico.inutilizacoes(kCaminhoInutilizaNFe);
    ASSERT_EQ(envios.size(), 1u);
    const FakeEdocService::Envio& e = envios.front();
    // Not the CT-e layout: the group travels as the first field, the number fields have other
    // names and there is no file. The CNPJ is the company's own, as this dialog has no emitter.
    EXPECT_EQ(nomesCamposInutilizacao(e.pedido.corpo), QStringList({"Grupo", "CNPJ", "Ano", "Serie", "NFIni", "NFFin", "Justificativa"}));
    EXPECT_EQ(e.formulario.value("Grupo"), "GRP");
    EXPECT_EQ(e.formulario.value("CNPJ"), "44555666000199");
    EXPECT_EQ(e.formulario.value("Ano"), QString::number(ano));
    EXPECT_EQ(e.formulario.value("NFIni"), "5");
    EXPECT_EQ(e.formulario.value("NFFin"), "5");
    EXPECT_EQ(e.cookie.toStdString(), "ManagerAPIWeb=cnpj=44555666000199&grupo=GRP&usuario=usr&senha=S3cr3t!;");
    EXPECT_EQ(e.pedido.cabecalho("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_TRUE(servico.inutilizacoes(kCaminhoInutilizaNFSe).empty());
    // Company 1 uses the service, so the simulated component must have received nothing.
    EXPECT_TRUE(RegistroSefaz::global().envios(Operacao::Inutilizacao).empty());

    EXPECT_EQ(linhas("SELECT SERIE, NUMERO_INICIAL, NUMERO_FINAL, CODIGO_EMPRESA, NUMERO_PROTOCOLO, INDICADOR_OPERACAO, USUARIO_CRIACAO"
                     " FROM KAVRO_MAT.INUTILIZACAO_NFE"),
              QStringList({"1|5|5|1|123456|1|JOAO"}));
    // Code and text are joined by a space here, where the CT-e dialog shows the text alone.
    EXPECT_EQ(ultimaMensagem(), "102 Inutilizacao homologada");
    EXPECT_EQ(ultimoTipo(), ui::MessageKind::Information);
    EXPECT_EQ(edoc::protocoloUltimaInutilizacaoEdoc(), "123456");
    EXPECT_EQ(f->Q_Inutilizacoes.recordCount(), 1);
    EXPECT_EQ(f->Q_Inutilizacoes.fieldByName("OPERACAO").asString(), "1 - Saída");
    // After a success this entry goes back to having no row at all, while the CT-e dialog starts a
    // new one at once. The next key starts the next row.
    EXPECT_TRUE(f->Q_inutilizacaoEdoc.isEmpty()) << "a fresh entry";
    semSegredos();
}

TEST_P(InutilizacaoDb, NfseAlwaysGoesToTheServiceAndListsItsSeries)
{
    // Only 7001 qualifies for the list. 7002 has another series than the company's SERIE_NFSE of
    // 900, 7003 has no protocol and 7004 belongs to company 1.
    const char* const existentes[] = {
        "(7001, '900', 1, 2, '2024-01-10', 'P-NFSE-1', 2)", "(7002, '1', 1, 2, '2024-01-11', 'P-NFE', 2)",
        "(7003, '900', 3, 4, '2024-01-12', NULL, 2)", "(7004, '900', 1, 2, '2024-01-13', 'P-OUTRA', 1)"};
    for (const char* v : existentes)
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.INUTILIZACAO_NFE (ID_INUTILIZACAO_NFE, SERIE, NUMERO_INICIAL, NUMERO_FINAL,"
                            " DATA_CRIACAO, NUMERO_PROTOCOLO, CODIGO_EMPRESA) VALUES ")
             + QLatin1String(v));
    auto f = dialogoEdoc(2, 1);   // the company voids its NF-e through its own component
    QStringList lista;
    for (f->Q_Inutilizacoes.first(); !f->Q_Inutilizacoes.eof(); f->Q_Inutilizacoes.next())
        lista << f->Q_Inutilizacoes.fieldByName("NUMERO_PROTOCOLO").asString();
    EXPECT_EQ(lista, QStringList({"P-NFSE-1"}));

    digitaEdoc(*f, "10", "20", "900", kMotivoInutilizacao);
    servico.respondeInutiliza(kCaminhoInutilizaNFSe, QStringLiteral("777|102|NFS-e inutilizada, faixa 10 a 20"));
    f->inutiliza();
    ASSERT_EQ(servico.inutilizacoes(kCaminhoInutilizaNFSe).size(), 1u);
    EXPECT_EQ(servico.inutilizacoes(kCaminhoInutilizaNFSe).front().cookie.toStdString(), "ManagerAPIWeb=cnpj=11222333000181&grupo=GRP2&usuario=usr2&senha=S3cr3t!;");
    EXPECT_TRUE(servico.inutilizacoes(kCaminhoInutilizaNFe).empty());
    EXPECT_TRUE(RegistroSefaz::global().envios(Operacao::Inutilizacao).empty());
    // The cut falls at the first comma, so the code and "NFS-e inutilizada" are both gone, and so
    // is the space after the comma.
    EXPECT_EQ(ultimaMensagem(), "faixa 10 a 20") << "the message after its first comma";
    EXPECT_EQ(f->Q_Inutilizacoes.recordCount(), 2);
    EXPECT_EQ(f->Q_Inutilizacoes.fieldByName("NUMERO_PROTOCOLO").asString(), "777") << "newest first";
}

TEST_P(InutilizacaoDb, NfeThroughTheCompanysComponentStoresProtocolAndReply)
{
    auto f = dialogoEdoc(2, 0);
    digitaEdoc(*f, "30", "35", "2", kMotivoInutilizacao);
    // No reply was scripted: the simulator accepts by default, with code 102 and a protocol of its
    // own.
    f->inutiliza();
    const auto envios = RegistroSefaz::global().envios(Operacao::Inutilizacao);
    ASSERT_EQ(envios.size(), 1u);
    const auto& e = envios.front();
    // Voiding names a range of numbers and not a document, so there is no access key.
    EXPECT_TRUE(e.chave.isEmpty());
    EXPECT_EQ(e.ano, QString::number(ano));
    EXPECT_EQ(e.cnpj, "11222333000181");
    EXPECT_EQ(e.cnpjComponente, "11222333000181");
    EXPECT_EQ(e.modelo, "55");
    EXPECT_EQ(e.serie, "2");
    EXPECT_EQ(e.numeroInicial, "30");
    EXPECT_EQ(e.numeroFinal, "35");
    EXPECT_EQ(e.justificativa, kMotivoInutilizacao);
    EXPECT_TRUE(servico.inutilizacoes(kCaminhoInutilizaNFe).empty());
    // Through the component, code and text are joined by a dash; through the service by a space.
    EXPECT_EQ(ultimaMensagem(), "102 - Inutilizacao de numero homologado");
    const QStringList linha = linhas("SELECT NUMERO_PROTOCOLO, SERIE, CODIGO_EMPRESA FROM KAVRO_MAT.INUTILIZACAO_NFE");
    ASSERT_EQ(linha.size(), 1);
    // The simulator makes up the protocol, so it is read from the row, here the first part of
    // "protocol|2|2", and then looked for in the stored XML. This ties the two columns to the same
    // reply.
    const QString protocolo = linha.front().section(QLatin1Char('|'), 0, 0);
    EXPECT_FALSE(protocolo.isEmpty());
    EXPECT_EQ(linha.front().section(QLatin1Char('|'), 1), "2|2");
    const QString xml = valor("SELECT XML FROM KAVRO_MAT.INUTILIZACAO_NFE").toString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<nProt>%1</nProt>").arg(protocolo))) << xml.toStdString();
    EXPECT_EQ(f->Q_Inutilizacoes.recordCount(), 1);
    EXPECT_TRUE(f->Q_inutilizacaoEdoc.isEmpty());

    // a rejection: its code and text, nothing stored, the range kept
    dialogs->clear();
    RegistroSefaz::global().responde(Operacao::Inutilizacao, "241", "Rejeicao: Um numero da faixa ja foi utilizado");
    digitaEdoc(*f, "36", "36", "2", kMotivoInutilizacao);
    // A rejection by the component only shows its message and returns; no Abort is thrown, unlike
    // a refusal through the service.
    f->inutiliza();
    EXPECT_EQ(ultimaMensagem(), "241 - Rejeicao: Um numero da faixa ja foi utilizado");
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.INUTILIZACAO_NFE"), 1);
    EXPECT_EQ(f->Q_inutilizacaoEdoc.fieldByName("NUMERO_INICIAL").asInteger(), 36);

    // the component fails: the error box with its text
    dialogs->clear();
    RegistroSefaz::global().falha(Operacao::Inutilizacao, "Certificado vencido");
    // Sends the range 36 again, which the rejection left in the entry. A failure of the component
    // itself does end in Abort, under the same heading as a service error.
    EXPECT_THROW(f->inutiliza(), Abort);
    EXPECT_EQ(ultimaMensagem(), "Problemas ao inutilizar faixa de numeração!\rCertificado vencido");
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.INUTILIZACAO_NFE"), 1);
}

TEST_P(InutilizacaoDb, NfeChecksOfTheEntry)
{
    auto f = dialogoEdoc(1, 0);
    // Nothing was typed, so the entry has no row yet; the first check must cope with that and give
    // its usual message.
    EXPECT_THROW(f->inutiliza(), Abort);
    EXPECT_EQ(ultimaMensagem(), "O Campo faixa inicial deve ser preenchido!");
    // Only the order of the numbers is wrong; series and reason are valid, so no other check can
    // answer.
    digitaEdoc(*f, "9", "8", "1", kMotivoInutilizacao);
    dialogs->clear();
    EXPECT_THROW(f->inutiliza(), Abort);
    EXPECT_EQ(ultimaMensagem(), "O campo faixa inicial não pode ser maior que o campo faixa final!");
    EXPECT_EQ(ultimoTipo(), ui::MessageKind::Warning);
    EXPECT_TRUE(servico.inutilizacoes(kCaminhoInutilizaNFe).empty());
}

TEST_P(InutilizacaoDb, PublicVoidingReplyThroughTheSimulator)
{
    const QString caminho = fixturePath(QStringLiteral("sped-nfe/tests/fixtures/xml/res_inut.xml"));
    // The fixture is required before it is read, so that a missing file is not taken for an empty
    // reply.
    KAVRO_REQUIRE_FIXTURE(QFile::exists(caminho), caminho.toStdString());
    RegistroSefaz::global().respondeXml(Operacao::Inutilizacao, leArquivo(caminho));
    // Calls the component without a dialog. Company 2 is the one set up with its own NF-e
    // component, and the year goes in with two digits.
    const core::TRetornoManager r = edoc::InutilizarNFe(2, "17", "58716523000119", "55", "2", "234", "235", kMotivoInutilizacao);
    EXPECT_EQ(r.codigoRetorno, "102");
    // Protocol, text and date come from the reply in the fixture and not from the arguments, so
    // they show that the XML was parsed. The date is expected as day, month and year followed by
    // the time.
    EXPECT_EQ(r.protocolo, "135130006498891");
    EXPECT_EQ(r.descricaoRetorno, QStringLiteral("Inutilização de número homologado"));
    EXPECT_EQ(r.dataAutorizacao, "01/12/2013 15:01:03");
}

// TEST_P only declares the cases; this instantiates them with their parameters, and it must stay
// after the fixture class.
KAVRO_DB_TEST_SUITE(InutilizacaoDb);

} // namespace
} // namespace kavro::test
