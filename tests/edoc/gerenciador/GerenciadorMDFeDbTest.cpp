// The MDF-e tab of the native manager through its buttons, over the tax-authority simulator, with every
// box answered by the dialog service: "Cancela" with the cancellation dialog, "Encerra", "Exporta XML",
// "Preview" and "Imprime" of the DAMDFE, the mode box, "Inserir Condutor" with the driver search and the
// fiscal-document service, "Atualiza" with its timer, and the manifests of the trip and load list under
// the cursor.
#include "EdocTestSupport.h"
#include "GerenciadorNativoFixture.h"
#include "GerenciadorNativoTeste.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/gerenciador/dialogos/U_eDocNFeCancelamento.h"
#include "edoc/gerenciador/dialogos/U_eDocObservacao.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "edoc/rotas/componente/EnvioMDFe.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/search/SearchDialogs.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QToolButton>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::simulador::Operacao;

// Adds the MDF-e part to the native manager's fixture. Tests insert manifests, load them on the
// tab, press the form's own buttons, and then compare three places: the table through campo(), the
// progress log, and what the simulator recorded.
class GerenciadorMDFeDb : public GerenciadorNativoDb {
protected:
    void SetUp() override
    {
        GerenciadorNativoDb::SetUp();
        // Fatal failures are checked along with skips because an ASSERT in the base SetUp only
        // leaves that function, and the lines below need the form to be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The next lines write through this pointer, so a form without the component stops the
        // setup here.
        ASSERT_TRUE(form().spdMDFe);
        form().spdMDFe->configuracao().DiretorioXml = xmls_.path();
        // A path has to be configured for the signature to go ahead; the first test below clears
        // it to make the send fail.
        form().spdMDFe->configuracao().CaminhoCertificado = QStringLiteral("/certificados/frigo.pfx");
    }

    // The MDF-e tab alone over the manifests `ids` (IN-list key 16), all marked, in normal mode.
    void abaMDFe(const QVariantList& ids) { abaMDFeTeste(form(), ids); }
    // Manifests in typing sent from "Envia" and authorised by the simulator.
    void autorizados(std::initializer_list<int> ids)
    {
        QVariantList lista;
        for (int id : ids) {
            // The manifest number is 100 plus the id, so manifest 1 is number 101. Messages show
            // the number while campo() takes the id.
            insereMDFeTeste(db(), id, 100 + id);
            lista << id;
        }
        // Loaded after all the inserts, so a single click on "Envia" sends the whole set.
        abaMDFe(lista);
        form().btnEnvia->click();
        // A separate loop, since the states are final only after the send. ASSERT needs a function
        // that returns void, which this helper does.
        for (int id : ids)
            ASSERT_EQ(campo(id, "SITUACAO_MDFE"), QStringLiteral("A")) << form().RichProgresso->toPlainText().toStdString();
    }
    // Only the manifests `ids` marked in the grid.
    void marca(const QVariantList& ids)
    {
        // Each row is marked or unmarked by whether its id is in the list, so an empty list clears
        // the whole selection, as the tests for "nothing selected" use it.
        marcaNaGrade(*form().cxGridMDFe, QStringLiteral("ID_MDFE"), [&ids](int id) { return ids.contains(id); });
    }
    // Reads the table itself, so it shows what was saved even where the list on the form has not
    // been reopened.
    QString campo(int id, const char* nome) { return colunaMDFeTeste(db(), id, nome); }
    QString log() const { return g_->form()->RichProgresso->toPlainText(); }
    // Holds the XML files the component writes; the directory is deleted together with the
    // fixture.
    QTemporaryDir xmls_;
};

// "Envia" on the MDF-e tab with no certificate: the signature fails before anything is transmitted, so
// the manifest keeps its state, transmitting user and emission form, and the log says why and that
// nothing was sent.
TEST_P(GerenciadorMDFeDb, ASendThatFailsBeforeTransmittingLeavesTheManifestAsItWas)
{
    insereMDFeTeste(db(), 1, 101);
    // A lambda so that the state can be read again after the click. The fields come joined in one
    // string, so a change in any of them shows in a single comparison.
    const auto estado = [this] { return estadoEnvioMDFeTeste(db(), 1); };
    const std::string antes = estado();
    EXPECT_EQ(antes, "D||1||");
    // SetUp configured a certificate, so it has to be taken away before "Envia" is pressed.
    form().spdMDFe->configuracao().CaminhoCertificado.clear();
    abaMDFe({1});
    ui::ScopedScriptedDialogs dialogos;
    form().btnEnvia->click();
    EXPECT_EQ(estado(), antes);
    EXPECT_TRUE(log().contains(QStringLiteral("Certificado digital não configurado"))) << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Nada foi transmitido à SEFAZ: o MDFe permanece como estava antes do envio."))) << log().toStdString();
    EXPECT_TRUE(edoc::simulador::RegistroSefaz::global().envios(Operacao::Envio).empty()) << "nothing was transmitted";
}

// Goes through the three ways out: "No" at the question, "Sair" in the dialog, and a confirmed
// cancellation. The first two run with both manifests marked and must leave no trace, so the third
// starts from two authorised manifests.
TEST_P(GerenciadorMDFeDb, CancelaAsksShowsTheDialogAndCancelsOnlyTheMarkedManifest)
{
    autorizados({1, 2});
    {
        // Each attempt has its own block, so its scripted dialogs are gone before the next attempt
        // installs others.
        ui::ScopedScriptedDialogs dialogs;
        dialogs.answer(ui::Button::No);
        form().btnCancela->click();
        EXPECT_TRUE(dialogs.dialogsRun().empty()) << "No: the dialog is not shown";
    }
    {
        ui::ScopedScriptedDialogs dialogs;
        dialogs.answer(ui::Button::Yes);
        // The last argument tells whether the dialog is confirmed; false leaves it by "Sair" even
        // though a reason was typed.
        respondeDialogoCancelamento(dialogs, QStringLiteral("Carga desistida pelo cliente"), false);
        form().btnCancela->click();
        // Both states are joined, so "AA" holds only when neither manifest was touched.
        EXPECT_EQ(campo(1, "SITUACAO_MDFE") + campo(2, "SITUACAO_MDFE"), QStringLiteral("AA")) << "\"Sair\" writes nothing";
        EXPECT_TRUE(registro().envios(Operacao::Cancelamento).empty());
    }
    // From here only manifest 1 is marked; manifest 2 stays authorised as the control.
    marca({1});
    ui::ScopedScriptedDialogs dialogs;
    dialogs.answer(ui::Button::Yes);
    respondeDialogoCancelamento(dialogs, QStringLiteral("Carga desistida pelo cliente"), true);
    form().btnCancela->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja realmente Cancelar esta(s) MDFe(s)?")});
    EXPECT_EQ(campo(1, "SITUACAO_MDFE"), QStringLiteral("C")) << log().toStdString();
    EXPECT_EQ(campo(1, "JUSTIFICATIVA_CANCELAMENTO"), QStringLiteral("Carga desistida pelo cliente"));
    EXPECT_FALSE(campo(1, "NUMERO_PROTOCOLO_CANCELAMENTO").isEmpty());
    EXPECT_EQ(campo(2, "SITUACAO_MDFE"), QStringLiteral("A"));
    // Asserted before the first entry is read, and it also shows that a single cancellation went
    // out.
    ASSERT_EQ(registro().envios(Operacao::Cancelamento).size(), 1u);
    EXPECT_EQ(registro().envios(Operacao::Cancelamento)[0].chave, chaveMDFeTeste(101));
    // The checks above read the table; these read the list on the form, which has to be positioned
    // on a row before its fields are read.
    ASSERT_TRUE(form().Q_MDFe->locate(QStringLiteral("ID_MDFE"), 1));
    EXPECT_EQ(form().Q_MDFe->fieldByName(QStringLiteral("SITUACAO_MDFE")).asString(), QStringLiteral("C")) << "the list shows the new state";
    EXPECT_EQ(form().Q_MDFe->fieldByName(QStringLiteral("SEL")).asInteger(), 1) << "the selection is marked again";
    ASSERT_TRUE(form().Q_MDFe->locate(QStringLiteral("ID_MDFE"), 2));
    EXPECT_EQ(form().Q_MDFe->fieldByName(QStringLiteral("SEL")).asInteger(), 0);
    EXPECT_TRUE(form().btnCancela->isEnabled()) << "the buttons are on again";
}

// Covers refusal, success and failure in that order. Manifest 1 is closed in the first part and
// manifest 2 is kept for the failure, because a closing needs a manifest that is still authorised.
TEST_P(GerenciadorMDFeDb, EncerraClosesWhenTheConsultSaysSoAndAnErrorShowsItsBoxAndTheRedLine)
{
    autorizados({1, 2});
    marca({1});
    {
        ui::ScopedScriptedDialogs dialogs;
        dialogs.answer(ui::Button::No);
        form().btnEncerra->click();
        EXPECT_TRUE(registro().envios(Operacao::Encerramento).empty());
    }
    {
        ui::ScopedScriptedDialogs dialogs;
        dialogs.answer(ui::Button::Yes);
        form().btnEncerra->click();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja realmente Encerrar esta(s) MDFe(s)?")});
    }
    EXPECT_EQ(campo(1, "SITUACAO_MDFE"), QStringLiteral("E")) << log().toStdString();
    EXPECT_FALSE(campo(1, "NUMERO_PROTOCOLO_ENCERRAMENTO").isEmpty());
    EXPECT_FALSE(campo(1, "DATA_ENCERRAMENTO").isEmpty());
    // Counts one closing after two presses of the button, so the press answered with "No" sent
    // nothing.
    ASSERT_EQ(registro().envios(Operacao::Encerramento).size(), 1u);
    EXPECT_EQ(registro().envios(Operacao::Encerramento)[0].codigoUF, QStringLiteral("23"));
    // The municipality code begins with the same 23 as the state code checked above, so the two
    // must be changed together.
    EXPECT_EQ(registro().envios(Operacao::Encerramento)[0].codigoMunicipio, QStringLiteral("2304400"));

    marca({2});
    // Makes the closing fail with this text, which is then expected as the last thing in the log.
    registro().falha(Operacao::Encerramento, QStringLiteral("Tempo limite esgotado"));
    ui::ScopedScriptedDialogs dialogs;
    dialogs.answer(ui::Button::Yes);
    form().btnEncerra->click();
    EXPECT_EQ(campo(2, "SITUACAO_MDFE"), QStringLiteral("A"));
    // The question comes first and the error box second; the size is asserted so that reading
    // position 1 is valid.
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(dialogs.texts()[1], QStringLiteral("Ocorreu um erro durante o Encerramento da MDFe.\rVerifique a mensagem destacada em vermelho no "
                                                 "campo \"Progresso\" !"));
    EXPECT_TRUE(log().trimmed().endsWith(QStringLiteral("Tempo limite esgotado"))) << log().toStdString();
    // The button has to come back after an error too, or the user could not try again.
    EXPECT_TRUE(form().btnEncerra->isEnabled());
}

// Uses one authorised manifest, 101, and one in typing, 102, to show how each action treats a
// mixed selection: export refuses it as a whole, while preview and print go on with 101 and name
// 102 in the message.
TEST_P(GerenciadorMDFeDb, ExportaPreviewAndImprimeOnTheTab)
{
    autorizados({1});
    insereMDFeTeste(db(), 2, 102, "D");
    // Reopens the tab with both manifests, which also marks both for the first export.
    abaMDFe({1, 2});
    form().FNomeImpressora = QStringLiteral("Laser Expedição");
    // Collects what would be opened in a viewer, so the preview can be checked without starting
    // one.
    ui::ScopedRecordingDesktop desktop;

    // export: a manifest in typing is refused before the question
    {
        // No answer is scripted, and the refusal is the one text expected: the export question
        // must not appear.
        ui::ScopedScriptedDialogs dialogs;
        form().btnExportaXML->click();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("O(s) MDFe(s) 102 selecionado(s) não podem ser exportados! Somente é permitido "
                                                              "exportar XML de MDFes Autorizados ou Cancelados! ")});
        EXPECT_TRUE(form().btnExportaXML->isEnabled());
    }
    QTemporaryDir destino;
    marca({1});
    {
        ui::ScopedScriptedDialogs dialogs;
        dialogs.answer(ui::Button::Yes);
        // The folder that the file dialog returns; the exported file lands there named after the
        // access key.
        dialogs.answerFile(destino.path());
        form().btnExportaXML->click();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja realmente Exportar o XML?")});
    }
    EXPECT_TRUE(QFile::exists(destino.filePath(chaveMDFeTeste(101) + QStringLiteral(".xml")))) << log().toStdString();
    EXPECT_TRUE(log().endsWith(QStringLiteral("Xml gerado com Sucesso no caminho: ") + destino.path()));

    // preview: the authorised one merged and opened, the typed one refused
    marca({1, 2});
    {
        ui::ScopedScriptedDialogs dialogs;
        form().btnPreview->click();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Os Documentos 102 não serão impressos pois não se encontram Autorizados, "
                                                              "Cancelados ou Denegados!\rOS outros Documentos Selecionados foram impressos!")});
    }
    // Two manifests were marked and one file was opened, which confirms that the one in typing was
    // left out.
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_TRUE(QFileInfo(desktop.opened[0].toLocalFile()).fileName().startsWith(QLatin1String("MDFe")));
    EXPECT_TRUE(form().btnPreview->isEnabled());

    // print: on the form's printer, with the run's message
    {
        ui::ScopedScriptedDialogs dialogs;
        form().btnImprime->click();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Os Documentos 102 não serão impressos pois não se encontram Autorizados, "
                                                              "Cancelados ou Denegados!\rOS outros Documentos Selecionados foram impressos!")});
    }
    // One print so far, for 101. The count is not reset later, so the next checks add to it.
    ASSERT_EQ(registro().impressoes().size(), 1u);
    EXPECT_EQ(registro().impressoes()[0].componente, QStringLiteral("MDFe"));
    EXPECT_EQ(registro().impressoes()[0].impressora, QStringLiteral("Laser Expedição"));
    EXPECT_TRUE(registro().impressoes()[0].modelo.isEmpty());
    // a manifest emitted in contingency carries its XML, which the component prints from
    exec("UPDATE KAVRO_FIS.MDFE SET SITUACAO_MDFE = 'P', FORMA_EMISSAO = 2, "
         "ARQUIVO_MDFE = (SELECT M.ARQUIVO_MDFE FROM KAVRO_FIS.MDFE M WHERE M.ID_MDFE = 1) WHERE ID_MDFE = 2");
    {
        ui::ScopedScriptedDialogs dialogs;
        form().btnImprime->click();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Documentos impressos na impressora padrão!")}) << "contingency form prints";
    }
    // Manifests 1 and 2 are still marked and now both print: 1 from the first run plus 2 from this
    // one gives 3.
    EXPECT_EQ(registro().impressoes().size(), 3u);
    // Clears the selection; the print must then stop at its message and the count must stay at 3.
    marca({});
    {
        ui::ScopedScriptedDialogs dialogs;
        form().btnImprime->click();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Nenhum Documento Selecionado para ser Impresso!")});
    }
    EXPECT_EQ(registro().impressoes().size(), 3u);
    EXPECT_TRUE(form().btnImprime->isEnabled());
}

// Walks the mode from normal to contingency and back, with one refusal first. The component's
// mode, the reason group and the emission form of the manifests have to move together.
TEST_P(GerenciadorMDFeDb, TheModeBoxSwitchesTheComponentAndTheReasonGroup)
{
    insereMDFeTeste(db(), 1, 101);
    abaMDFe({1});
    edoc::TF_eDoc_Nativo& f = form();
    // The text is split at the semicolons and trimmed: the closing one adds no empty reason, so
    // index 1 is "SEFAZ fora do ar".
    f.carregarMotivosContingencia(QStringLiteral("Falta de energia; SEFAZ fora do ar;"));
    ASSERT_EQ(f.comboModo->count(), 2);
    // Setting the index from code does not emit activated(), which Qt keeps for a choice made by
    // the user. That is why the test emits it after each change.
    f.comboModo->setCurrentIndex(1);
    {
        ui::ScopedScriptedDialogs dialogs;
        dialogs.answer(ui::Button::No);
        emit f.comboModo->activated(1);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja realmente mudar o Modo de Transmissão?")});
        EXPECT_EQ(f.spdMDFe->ModoOperacao(), edoc::moNormal) << "No keeps the mode";
    }
    {
        ui::ScopedScriptedDialogs dialogs;
        dialogs.answer(ui::Button::Yes);
        emit f.comboModo->activated(1);
        // A confirmed change shows two boxes, the question and the result, and the size is
        // asserted before the second is read.
        ASSERT_EQ(dialogs.texts().size(), 2);
        EXPECT_EQ(dialogs.texts()[1], QStringLiteral("Modo de Emissão alterado com sucesso para Contingência CONTINGENCIA\rInforme o Motivo da "
                                                     "Contingência."));
    }
    EXPECT_EQ(f.spdMDFe->ModoOperacao(), edoc::moContingencia);
    EXPECT_TRUE(f.GroupBoxMotivoContingencia->isVisibleTo(&f));
    EXPECT_EQ(f.formaEmissaoMDFe().codigo, 2);
    // Chooses a reason so that the return to normal has something to clear.
    f.ComboBoxMotivoContingencia->setCurrentIndex(1);
    EXPECT_EQ(f.ComboBoxMotivoContingencia->currentText(), QStringLiteral("SEFAZ fora do ar"));

    f.comboModo->setCurrentIndex(0);
    {
        ui::ScopedScriptedDialogs dialogs;
        dialogs.answer(ui::Button::Yes);
        emit f.comboModo->activated(0);
        ASSERT_EQ(dialogs.texts().size(), 2);
        EXPECT_EQ(dialogs.texts()[1], QStringLiteral("Modo de Emissão alterado com sucesso para Normal"));
    }
    EXPECT_EQ(f.spdMDFe->ModoOperacao(), edoc::moNormal);
    EXPECT_FALSE(f.GroupBoxMotivoContingencia->isVisibleTo(&f));
    EXPECT_TRUE(f.ComboBoxMotivoContingencia->currentText().isEmpty()) << "normal clears the reason";
}

// An installation without the MDF-e component: the mode change says so in its error box.
TEST_P(GerenciadorMDFeDb, TheModeBoxWithoutTheMDFeComponentSaysSo)
{
    insereMDFeTeste(db(), 1, 101);
    abaMDFe({1});
    edoc::TF_eDoc_Nativo& f = form();
    // Removed after the tab was loaded, so the box already has its two modes and the change itself
    // is what finds no component.
    f.spdMDFe.reset();
    ASSERT_EQ(f.comboModo->count(), 2);
    f.comboModo->setCurrentIndex(1);
    ui::ScopedScriptedDialogs dialogs;
    dialogs.answer(ui::Button::Yes);
    emit f.comboModo->activated(1);
    // The question is still asked; the missing component is reported in the second box.
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts()[1].contains(QStringLiteral("O componente de MDF-e não está configurado."))) << dialogs.texts()[1].toStdString();
}

// Follows a driver from the search dialog to the service and into the manifest's table. Two
// employees are set up and just one has the driver function, so the rows offered show whether the
// search filters.
TEST_P(GerenciadorMDFeDb, InserirCondutorSearchesTheDriversAndPostsThroughTheService)
{
    framework::criaDialogosPesquisa();
    FakeEdocService servico;
    // The fake service listens on a port of its own, so the port is stored in company 1's
    // parameters for the form to find it.
    exec(QStringLiteral("UPDATE KAVRO_NFE.PARAMETROS SET EDOC_PORTA = %1 WHERE CODIGO_EMPRESA = 1").arg(servico.porta()));
    servico.respondeInutiliza(QStringLiteral("/ManagerAPIWeb/mdfe/inccond"), QStringLiteral("135|Evento registrado"));
    // Function 7 is the driver's. Employee 77 has it and 78 has 3, so 78 must not be offered.
    exec("UPDATE KAVRO.CONFIG_KAVRO SET CODIGO_FUNCAO_MOTORISTA = 7");
    // The name has "&" and "=", which separate fields in a posted form. Without proper encoding
    // the name received further down would be cut short.
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (501, 'Zé & Filhos=Cia', '12345678909')");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (502, 'Conferente', '98765432100')");
    exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, CODIGO_FUNCAO, ID_ENTIDADE) VALUES (77, 'Zé', 7, 501)");
    exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, CODIGO_FUNCAO, ID_ENTIDADE) VALUES (78, 'Conferente', 3, 502)");
    autorizados({1});
    // Comes after the updates to the port and the function, so the form works with these values.
    form().abrirParametros();

    // the search left without a choice: nothing is sent
    {
        ui::ScopedScriptedDialogs dialogs;
        dialogs.answerDialog<framework::TF_PesquisaGlobal5>([](framework::TF_PesquisaGlobal5&) { return int(QDialog::Rejected); });
        form().btnInserirCondutor->click();
        EXPECT_TRUE(servico.inutilizacoes(QStringLiteral("/ManagerAPIWeb/mdfe/inccond")).empty());
    }
    QStringList oferecidos;
    ui::ScopedScriptedDialogs dialogs;
    dialogs.answerDialog<framework::TF_PesquisaGlobal5>([&](framework::TF_PesquisaGlobal5& p) {
        // The walk leaves the query at its end, so the handler has to locate employee 77 again
        // before accepting.
        for (p.Query.first(); !p.Query.eof(); p.Query.next())
            oferecidos << p.Query.fieldByName(QStringLiteral("Código")).asString() + QLatin1Char(' ') + p.Query.fieldByName(QStringLiteral("Nome")).asString();
        // If 77 is not on offer the dialog is rejected, and the test then fails on the missing
        // request.
        return p.Query.locate(QStringLiteral("Código"), 77) ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    form().btnInserirCondutor->click();
    EXPECT_EQ(oferecidos, QStringList{QStringLiteral("77 Zé & Filhos=Cia")}) << "only the employees of the driver function";
    const auto envios = servico.inutilizacoes(QStringLiteral("/ManagerAPIWeb/mdfe/inccond"));
    ASSERT_EQ(envios.size(), 1u) << log().toStdString();
    EXPECT_EQ(envios[0].formulario.value(QStringLiteral("NomeCondutor")), QStringLiteral("Zé & Filhos=Cia"));
    EXPECT_EQ(envios[0].formulario.value(QStringLiteral("ChaveNota")), chaveMDFeTeste(101));
    // The saved row carries the entity's id, 501, and not the employee code 77 picked in the
    // search.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(1) FROM KAVRO_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 1 AND ID_ENTIDADE = 501")).toInt(), 1);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// The button goes off when pressed and the timer brings it back, which spaces out the
// consultations. An expired certificate breaks this cycle: the button goes off and the timer is
// not started.
TEST_P(GerenciadorMDFeDb, AtualizaConsultsBothServersAndTheTimerGivesTheButtonBack)
{
    insereMDFeTeste(db(), 1, 101);
    abaMDFe({1});
    edoc::TF_eDoc_Nativo& f = form();
    // Only the contingency server is given a stopped status, so different texts in the two labels
    // show that each was asked separately.
    registro().defineStatus(edoc::moContingencia, QStringLiteral("108"), QStringLiteral("Servico paralisado momentaneamente"));
    // Starts with the button on and the timer off, so both changes checked below come from the
    // click.
    f.btnAtualizaStatus->setEnabled(true);
    f.TimerAtualizaStatus->stop();
    f.btnAtualizaStatus->click();
    EXPECT_TRUE(log().contains(QStringLiteral("Consultando Status do Serviço..."))) << log().toStdString();
    EXPECT_EQ(f.lblSefaz->text(), QStringLiteral("Serviço em operação"));
    EXPECT_EQ(f.lblScan->text(), QStringLiteral("Servico paralisado momentaneamente"));
    EXPECT_FALSE(f.btnAtualizaStatus->isEnabled());
    EXPECT_TRUE(f.TimerAtualizaStatus->isActive());
    // Calls the timer's handler directly so that the test does not wait for the interval.
    f.TimerAtualizaStatusTimer();
    EXPECT_TRUE(f.btnAtualizaStatus->isEnabled());
    EXPECT_FALSE(f.TimerAtualizaStatus->isActive());

    // an expired certificate leaves the button off
    registro().defineVencimentoCertificado(QStringLiteral("11222333000181"), QDate::currentDate().addDays(-2));
    f.btnAtualizaStatus->click();
    EXPECT_FALSE(f.btnAtualizaStatus->isEnabled());
    EXPECT_FALSE(f.TimerAtualizaStatus->isActive());
    // and a disabled button consults nothing
    f.lblSefaz->clear();
    // Called directly because click() on a disabled button does nothing in Qt; this way the
    // method's own check of the button is tested.
    f.atualizarStatusMDFe();
    EXPECT_TRUE(f.lblSefaz->text().isEmpty());
}

// Manifest 101 belongs to load list 70, 102 to trip 9 and 103 to trip 10, so the number on the
// list tells which cursor filled it. Trip 11 and load list 69 have none.
TEST_P(GerenciadorMDFeDb, TheTripAndLoadListUnderTheCursorShowTheirManifests)
{
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_ROMANEIO_MESTRE) VALUES (70, NULL)");
    insereMDFeTeste(db(), 1, 101, "A", 70);
    insereMDFeTeste(db(), 2, 102, "D");
    insereMDFeTeste(db(), 3, 103, "D");
    exec("UPDATE KAVRO_FIS.MDFE SET ID_CTE_VIAGEM = 9 WHERE ID_MDFE = 2");
    exec("UPDATE KAVRO_FIS.MDFE SET ID_CTE_VIAGEM = 10 WHERE ID_MDFE = 3");
    edoc::TF_eDoc_Nativo& f = form();
    // Reads the numbers by walking the list to its end, so it also moves the list's cursor.
    const auto numeros = [&f] {
        QStringList n;
        for (f.Q_MDFe->first(); !f.Q_MDFe->eof(); f.Q_MDFe->next())
            n << f.Q_MDFe->fieldByName(QStringLiteral("NUMERO_MDFE")).asString();
        return n;
    };
    const auto abaMDFeVisivel = [&f] { return f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.TabSheetMDFe)); };

    // the trip list: its scroll shows each trip's manifests, a trip without one leaves the tab as it is
    f.PageControl1->setTabVisible(f.PageControl1->indexOf(f.TabSheetRomaneio), false);
    // Hidden first, so finding the tab visible after the open proves that the trip's scroll showed
    // it.
    f.PageControl1->setTabVisible(f.PageControl1->indexOf(f.TabSheetMDFe), false);
    db::Query& viagens = *f.Q_Viagem;
    viagens.close();
    viagens.sql().clear();
    // Replaces the form's query with fixed rows. Each SELECT gives one trip because the
    // configuration table has one row, and ORDER BY 1 fixes the sequence 9, 10, 11 that the steps
    // below rely on.
    viagens.sql() << "SELECT 9 AS ID_CTE_VIAGEM, 1 AS CODIGO_EMPRESA, 'A' AS SITUACAO, 1 AS FORMA_EMISSAO FROM KAVRO.CONFIG_KAVRO"
                  << " UNION ALL SELECT 10, 1, 'A', 1 FROM KAVRO.CONFIG_KAVRO UNION ALL SELECT 11, 1, 'A', 1 FROM KAVRO.CONFIG_KAVRO ORDER BY 1";
    viagens.open();
    EXPECT_EQ(f.v_sequencial_viagem_selecionada, 9) << "the open scrolls to the first trip";
    EXPECT_TRUE(abaMDFeVisivel());
    EXPECT_EQ(numeros(), QStringList{QStringLiteral("102")});
    EXPECT_EQ(f.Q_MDFe->fieldByName(QStringLiteral("SEL")).asInteger(), 0) << "the trip's manifests come unmarked";
    EXPECT_EQ(f.Q_MDFe->fieldByName(QStringLiteral("DESCRICAO_TIPO_EMITENTE")).asString(), QStringLiteral("Transportador de Carga Própria"));
    // the grid's row moves the list
    f.cxGridViagem->setCurrentIndex(f.cxGridViagem->model()->index(1, 1));
    // Choosing a row in the grid must move the query behind it as well, not just the highlight.
    EXPECT_EQ(viagens.fieldByName(QStringLiteral("ID_CTE_VIAGEM")).asInteger(), 10);
    EXPECT_EQ(numeros(), QStringList{QStringLiteral("103")});
    viagens.next();
    EXPECT_EQ(f.v_sequencial_viagem_selecionada, 11);
    EXPECT_EQ(numeros(), QStringList{QStringLiteral("103")}) << "a trip without manifests keeps the list";

    // while the load-list tab is visible the trips' scroll leaves the tab to the load list
    f.PageControl1->setTabVisible(f.PageControl1->indexOf(f.TabSheetRomaneio), true);
    // The cursor goes back to trip 9, yet the selected trip stays 11 and the list stays on 103,
    // because the visible load-list tab takes priority.
    viagens.first();
    EXPECT_EQ(f.v_sequencial_viagem_selecionada, 11);
    EXPECT_EQ(numeros(), QStringList{QStringLiteral("103")});

    // the load list: a new load list under the cursor shows its manifests
    db::Query& romaneios = *f.Q_Romaneio;
    // The same replacement for load lists, giving 69 and then 70; the checks depend on that order.
    romaneios.close();
    romaneios.sql().clear();
    romaneios.sql() << "SELECT 69 AS sequencial_romaneio, 1 AS CODIGO_EMPRESA, 0 AS VALOR_TOTAL, 0 AS PESO_BRUTO, 'A' AS SITUACAO,"
                    << " 1 AS FORMA_EMISSAO FROM KAVRO.CONFIG_KAVRO UNION ALL SELECT 70, 1, 0, 0, 'A', 1 FROM KAVRO.CONFIG_KAVRO ORDER BY 1";
    romaneios.open();
    EXPECT_EQ(f.v_sequencial_romaneio_selecionado, 69);
    EXPECT_EQ(numeros(), QStringList{QStringLiteral("103")}) << "the first load list is the entry operation's";
    romaneios.next();
    // Moving on to 70 replaces 103 with 101, so from here the list follows the load list and no
    // longer the trips.
    EXPECT_EQ(f.v_sequencial_romaneio_selecionado, 70);
    EXPECT_EQ(numeros(), QStringList{QStringLiteral("101")});
}

// Prepares the form as another tab would have left it, then switches to the MDF-e page. Values
// that differ from the expected ones are set first, so a page change that does nothing cannot
// pass.
TEST_P(GerenciadorMDFeDb, TheMDFePageChosenByTheUserSetsItsButtonsTheModesAndTheReasons)
{
    exec("UPDATE KAVRO_NFE.PARAMETROS SET EDOC_MOTIVOS_CONTINGENCIA = 'Falta de energia; SEFAZ fora do ar;' WHERE CODIGO_EMPRESA = 1");
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_ROMANEIO_MESTRE) VALUES (70, NULL)");
    insereMDFeTeste(db(), 1, 101, "A", 70);
    edoc::TF_eDoc_Nativo& f = form();
    f.PageControl1->setTabVisible(f.PageControl1->indexOf(f.TabSheetRomaneio), true);
    f.PageControl1->setCurrentWidget(f.TabSheetRomaneio);
    // Fills the box with the NF-e modes, so the two MDF-e modes found later show that it was
    // loaded again.
    f.carregarModosNFe();
    // Preview on and "Encerra" off are the opposite of what the MDF-e page needs, so both have to
    // be switched.
    f.btnPreview->setVisible(true);
    f.btnEncerra->setVisible(false);
    // Asks for the manifests of load list 70 with 0 for the trip. This makes the MDF-e tab
    // visible, which the next step needs in order to select it.
    f.verificarMDFeViagem(70, 0);
    ASSERT_TRUE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.TabSheetMDFe)));
    f.PageControl1->setCurrentWidget(f.TabSheetMDFe);
    // Called directly to apply the page's settings; the checks that follow read their result.
    f.configurarAbaAtiva();
    EXPECT_TRUE(f.btnEncerra->isVisibleTo(&f));
    EXPECT_TRUE(f.btnExportaXML->isVisibleTo(&f));
    EXPECT_FALSE(f.btnPreview->isVisibleTo(&f));
    EXPECT_FALSE(f.btnDocumentos->isVisibleTo(&f));
    EXPECT_EQ(f.LblDanfeDacte->text(), QStringLiteral("DAMDFE"));
    EXPECT_EQ(f.LblDanfeDacte->x(), 350);
    EXPECT_EQ(f.btnImprime->x(), 350) << "\"Imprime\" takes the hidden preview's place";
    // Asserted before item 1 is read.
    ASSERT_EQ(f.comboModo->count(), 2);
    EXPECT_EQ(f.comboModo->itemText(1), QStringLiteral("Contingência"));
    EXPECT_EQ(f.comboModo->currentIndex(), 0);
    ASSERT_EQ(f.ComboBoxMotivoContingencia->count(), 2);
    EXPECT_EQ(f.ComboBoxMotivoContingencia->itemText(1), QStringLiteral("SEFAZ fora do ar"));
    EXPECT_FALSE(f.GroupBoxMotivoContingencia->isVisibleTo(&f));
    EXPECT_EQ(f.Q_MDFe->recordCount(), 1) << "the load list's manifests, reopened";
}

// Edits the note of one manifest through the dialog while a second, unmarked one shows that
// nothing else is written. The same button is then pressed with no selection.
TEST_P(GerenciadorMDFeDb, ObservacoesOfAManifestInTypingAreEditedAndSavedIntoItsComplementaryInformation)
{
    insereMDFeTeste(db(), 1, 101, "D");
    insereMDFeTeste(db(), 2, 102, "D");
    exec("UPDATE KAVRO_FIS.MDFE SET INFORMACAO_COMPLEMENTAR = 'Carga refrigerada' WHERE ID_MDFE = 1");
    abaMDFe({1, 2});
    marca({1});
    QString lida;
    ui::ScopedScriptedDialogs dialogs;
    // The handler stands in for the user: it keeps the text the dialog opened with, replaces it
    // and presses the save button. It returns 0, so the saving is done by that button and not by
    // the dialog's result.
    dialogs.answerDialog<edoc::TF_eDocObservacao>([&lida](edoc::TF_eDocObservacao& d) {
        lida = d.DBMemo1->toPlainText();
        d.DBMemo1->setPlainText(QStringLiteral("Carga refrigerada - entregar na doca 3"));
        d.B_Grava->click();
        return 0;
    });
    form().btnObservacaoMDFe->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    // The dialog must open with the text already stored, otherwise saving would overwrite it
    // unseen.
    EXPECT_EQ(lida, QStringLiteral("Carga refrigerada"));
    EXPECT_EQ(campo(1, "INFORMACAO_COMPLEMENTAR"), QStringLiteral("Carga refrigerada - entregar na doca 3"));
    EXPECT_TRUE(campo(2, "INFORMACAO_COMPLEMENTAR").isEmpty());

    marca({});
    form().btnObservacaoMDFe->click();
    // The first run added no text, so this message is the only one in the list.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Selecione um mdfe para prosseguir!")});
}

// Gives the TEST_P tests above their parameters; a new test in this fixture needs no further
// registration.
KAVRO_DB_TEST_SUITE(GerenciadorMDFeDb);

} // namespace
} // namespace kavro::test
