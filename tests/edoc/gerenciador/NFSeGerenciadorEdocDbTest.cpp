// The NFS-e tab of the native manager while it is shown: opened on the NFS-e of an IN-list key, "Envia"
// over the marked rows through the service's face with the key dialog of each accepted RPS, "Resolve",
// the status box in NFS-e form, and the manager's refusal of an empty key.
#include "EdocTestSupport.h"
#include "FakeEdocService.h"
#include "GerenciadorNativoTeste.h"
#include "RotasGravadas.h"
#include "ScopedSettings.h"
#include "BancoDemoTeste.h"
#include "core/CoreDbTest.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/motor/AcompanhamentosEdoc.h"
#include "edoc/motor/DocumentoNFSe.h"
#include "edoc/gerenciador/fabrica/U_ControleTipoDocumento.h"
#include "edoc/gerenciador/dialogos/U_Inutilizacao_eDoc.h"
#include "edoc/gerenciador/dialogos/U_eDocSetaChaveNFSe.h"
#include "edoc/gerenciador/servico/U_eDoc.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "DrawingCommands.h"
#include "platform/db/Schema.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogService.h"

#include <QCoreApplication>
#include <QEvent>
#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QToolButton>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::TF_eDoc_Nativo;

// Stands in for the follow-ups that the manager runs after a send. It writes down the call
// together with the number of rows in the query it was given, so "boletos 2" proves that two notes
// reached it and not just that it was called.
struct AcompanhamentosNFSe : edoc::IAcompanhamentosEdoc {
    explicit AcompanhamentosNFSe(QStringList& c) : chamadas(c) {}
    // A reference to the fixture's list, because the object itself is handed over in a unique_ptr
    // and may be gone by the time the test reads the calls.
    QStringList& chamadas;
    void processarBoletosPorTipoRemessa(db::Query& q) override { chamadas << QStringLiteral("boletos %1").arg(q.recordCount()); }
};

// Seeds two NFS-e of company 1 (ids 901 and 902, RPS 21 and 22), points the manager's parameters
// at an in-process fake service and answers its dialogs by script. The tests act on the form while
// it is shown, inside comGerenciador, and check the database, the recorded requests and the
// recorded calls afterwards.
class NFSeGerenciadorEdocDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip in the base SetUp only leaves that function, so this one has to return by itself
        // before it touches the database.
        if (IsSkipped())
            return;
        pasta_ = std::make_unique<PastaConfiguracaoFiscal>(settings_);
        preparaGerenciadorNativoTeste(db());
        // The factory keeps a pointer to this fixture. TearDown therefore has to take it out
        // again, or a later test would call into a destroyed object.
        edoc::instalaFabricaAcompanhamentosEdoc([this](TF_eDoc_Nativo&) { return std::make_unique<AcompanhamentosNFSe>(chamadas_); });
        exec("UPDATE KAVRO_FIS.EMPRESA SET CIDADE = 'VELIMOR'");
        // The host and port lead to servico_, and the group, user and password have to match the
        // credentials registered with it at the end of SetUp. The delimiter is the same '|' that
        // separates the fields in the replies scripted by the tests.
        exec(QStringLiteral("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO,"
                            " EDOC_SENHA, EDOC_DELIMITADOR, IDENTIFICACAO_AMBIENTE_NFE) VALUES (1, 'N', 'http://127.0.0.1', %1, 'FRIGO',"
                            " 'edoc', 'Segredo#1', '|', 1)")
                 .arg(servico_.porta()));
        exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE) VALUES (1, 1)");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CODIGO_ENTIDADE) VALUES (500, 'AGRO TOMADORA SA', 500)");
        // The numbers derive from the id: 901 gives document 21 and 902 gives document 22 (id -
        // 880). Both start in state 'D' with a total of 1500, which the conference copy test
        // relies on for its amounts.
        for (const int id : {901, 902}) {
            exec(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, ESPECIE, SERIE,"
                                " NUMERO_DOCUMENTO, DATA_EMISSAO, SITUACAO, FORMA_EMISSAO, VALOR_TOTAL, ID_ENTIDADE_DEST, NOME_DEST)"
                                " VALUES (%1, 1, 1, 'NFS', '1', %2, '2026-12-15', 'D', 1, 1500, 500, 'AGRO TOMADORA SA')")
                     .arg(id)
                     .arg(id - 880));
            // The outbound invoice of the same note, tied to it by ID_NOTA_FISCAL, with its own
            // key (901 + 9000 = 9901). Its OBSERVACOES_CORPO is where the preview test puts the
            // text it expects on the page.
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, CODIGO_EMPRESA, ID_NOTA_FISCAL)"
                                " VALUES (%1, %2, '1', 1, %3)")
                     .arg(id + 9000)
                     .arg(id - 880)
                     .arg(id));
        }
        servico_.defineCredenciais(QStringLiteral("11222333000181"), QStringLiteral("FRIGO"), QStringLiteral("edoc"), QStringLiteral("Segredo#1"));
    }
    void TearDown() override
    {
        // Objects released with deleteLater wait for the event loop, which does not run between
        // tests. Delivering the pending deletions here destroys them while the factory, the fake
        // service and the database still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        edoc::instalaFabricaAcompanhamentosEdoc({});
        // Also runs after a skipped SetUp, where the pointer is still null and reset does nothing.
        pasta_.reset();
        CoreDbTest::TearDown();
    }
    // Reads the state from the table and not from the form's dataset, so it shows what was really
    // written.
    QString situacao(int id) const
    {
        return valor(QStringLiteral("SELECT SITUACAO FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = %1").arg(id)).toString();
    }
    // Builds a note as the service knows it: handle, integration code (the note's id), RPS number
    // and state. The issuer number is the one given to defineCredenciais in SetUp.
    static FakeEdocService::NFSe registro(const char* handle, const char* id, const char* nrps, const char* situacao)
    {
        return FakeEdocService::nfse(QLatin1String(handle), QLatin1String(id), QLatin1String(nrps), QLatin1String(situacao), QStringLiteral("11222333000181"));
    }
    // The face answers the print address of a one-page PDF.
    void servePdf()
    {
        QByteArray pdf;
        {
            // The painter, the writer and the buffer live in a block of their own because the PDF
            // is only finished when they are destroyed. Copying the bytes before the block ends
            // would serve an incomplete file.
            QBuffer buffer(&pdf);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter escritor(&buffer);
            QPainter pintor(&escritor);
            pintor.drawText(100, 100, QStringLiteral("NFS-e 22"));
        }
        // The bytes are captured by value, since the route is called long after this function has
        // returned.
        servico_.rota("GET", "/pdf/22.pdf", [pdf](const PedidoHttp&) {
            RespostaHttp r;
            r.corpo = pdf;
            r.tipo = "application/pdf";
            return r;
        });
        // The print request is answered with an address and not with the document, so the manager
        // has to make a second request to get the PDF.
        servico_.respondeImprimeNFSe(servico_.url() + "/pdf/22.pdf");
    }
    // Shows the manager on the NFS-e under key 40 and runs `corpo` while it is shown.
    void comGerenciador(const std::function<void(TF_eDoc_Nativo&)>& corpo)
    {
        // The key is emptied first because a test may show the manager twice, and rows left from
        // the first time would be listed again.
        core::limpaClausulaIn(40);
        core::insereClausulaIn(40, 901);
        core::insereClausulaIn(40, 902);
        // The handler has to be in place before gerenciarNFSe, which shows the dialog. The
        // captured references stay valid because the handler runs inside that call.
        dialogos_.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
            auto& f = static_cast<TF_eDoc_Nativo&>(d);
            // Replaces the key dialog with a recorder of the RPS numbers it would have been opened
            // for. A test that wants the real dialog sets this back to null in its own body.
            f.informaChaveNFSe = [this](const QString& rps) { chaves_ << rps; };
            corpo(f);
            return 0;
        });
        // Returns only after the dialog has been answered, so whatever `corpo` stored in the
        // caller's variables can be checked on the next line.
        gerenciadorNativo(1)->gerenciarNFSe(40);
    }

    // The order of the members matters: pasta_ is built on settings_, so it is declared after it
    // and goes first.
    ScopedSettings settings_;
    std::unique_ptr<PastaConfiguracaoFiscal> pasta_;
    ui::ScopedScriptedDialogs dialogos_;
    FakeEdocService servico_;
    // What the manager did outside the database: the follow-up calls and the RPS numbers for which
    // a key was asked.
    QStringList chamadas_, chaves_;
};

// The lot holds two notes but the service answers for one. 901 is accepted and ends in 'A' during
// Envia, while 902 gets no line and is brought to 'A' by Resolve. The form's texts are copied out
// while it is shown, as the form cannot be relied on after comGerenciador returns.
TEST_P(NFSeGerenciadorEdocDb, EnviaSendsTheMarkedNFSeAndResolveFindsTheOneLeftInProcessing)
{
    servico_.registraNFSe(registro("H21", "901", "21", "AUTORIZADA"));
    // The line carries just the handle and ENVIADA. That the note is authorised is known from the
    // entry registered for H21, not from this reply.
    servico_.respondeEnviaNFSe(QStringLiteral("H21|ENVIADA\r\n"));
    QString log, depois, status;
    bool abaVisivel = false;
    int modos = 0;
    comGerenciador([&](TF_eDoc_Nativo& f) {
        abaVisivel = f.abaNFSeAtiva() && !f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.TabSheetNFe));
        modos = f.comboModo->count();
        f.btnEnvia->click();
        log = f.RichProgresso->toPlainText();
        // 902 was in the batch but its line never came: still P, found by its integration code
        servico_.registraNFSe(registro("H22", "902", "22", "AUTORIZADA"));
        // Takes the mark off 901 so that Resolve works on 902 alone.
        for (f.Q_NFSe->first(); !f.Q_NFSe->eof(); f.Q_NFSe->next())
            if (f.Q_NFSe->fieldByName("ID_NOTA_FISCAL").asInteger() == 901) {
                f.Q_NFSe->edit();
                f.Q_NFSe->fieldByName("SEL").setAsInteger(0);
                f.Q_NFSe->post();
            }
        f.btnResolve->click();
        depois = f.RichProgresso->toPlainText();
        // Enabled by hand first, so that the 0 at the end of the status text shows that
        // exibirStatusNFSe disabled the button and not that it was disabled before.
        f.btnAtualizaStatus->setEnabled(true);
        f.exibirStatusNFSe();
        status = f.lblAmbiente->text() + "|" + f.lblSefaz->text() + "|" + QString::number(f.btnAtualizaStatus->isEnabled());
    });
    EXPECT_TRUE(abaVisivel);
    EXPECT_EQ(modos, 1) << "only Normal for NFS-e";
    EXPECT_EQ(situacao(901), "A");
    // One entry for the whole test: the accepted line of 901 asks for a key, and 902, authorised
    // later through Resolve, does not.
    EXPECT_EQ(chaves_, QStringList{"21"});
    EXPECT_TRUE(log.contains("NFSe 21 adicionada ao lote.\nNFSe 22 adicionada ao lote.")) << log.toStdString();
    EXPECT_TRUE(log.contains("NFS-e: 21 : A")) << log.toStdString();
    const auto envios = servico_.enviosNFSe("/ManagerAPIWeb/nfse/envia");
    // An assertion and not an expectation, because the next check reads element 0.
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_TRUE(envios.at(0).formulario.value("arquivo").startsWith("formato=tx2\r\nnomecidade=VELIMOR\r\nINCLUIRRPS"));
    // The city goes out in two spellings: VELIMOR in the header of the file that is sent,
    // VelimorSP as the parameter of the resolve request.
    EXPECT_EQ(servico_.enviosNFSe("/ManagerAPIWeb/nfse/resolve").at(0).formulario.value("NomeCidade"), "VelimorSP");
    EXPECT_EQ(situacao(902), "A");
    EXPECT_TRUE(depois.contains("Consultando primeira tentativa...")) << depois.toStdString();
    // Two rows, so the follow-up also receives 902, the note for which no line came back.
    EXPECT_EQ(chamadas_.value(0), "boletos 2");
    EXPECT_EQ(status.toStdString(), "Produção|-|0");
    EXPECT_TRUE(dialogos_.texts().isEmpty()) << dialogos_.texts().join('\n').toStdString();
}

// "Envia" and "Resolve" of the NFS-e tab hand the marked rows to the NFS-e road the manager holds: a
// scripted one here, which writes nothing, so the rows keep their states.
TEST_P(NFSeGerenciadorEdocDb, EnviaAndResolveGoOverTheNFSeRoadTheManagerHolds)
{
    QStringList pedidos;
    comGerenciador([&](TF_eDoc_Nativo& f) {
        // The road is exchanged before the first click. It only notes the action and the ids in
        // `pedidos`, which is declared outside so that it outlives the form.
        trocaRota(f, &edoc::RotasEdoc::nfse,
                  [&](edoc::PassosNFSe) -> std::unique_ptr<edoc::IRotaNFSe> { return std::make_unique<RotaNFSeGravada>(pedidos); });
        f.btnEnvia->click();
        // The scripted road left both rows in 'D'. They are moved to 'P' by hand and the dataset
        // is reopened, so that Resolve finds rows in processing to hand over.
        exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL IN (901, 902)");
        f.Q_NFSe->close();
        f.Q_NFSe->open();
        f.btnResolve->click();
    });
    EXPECT_EQ(pedidos, (QStringList{"envia 901,902", "resolve 901,902"}));
    // The "PP" comes from the update above, which shows that the scripted Resolve wrote no state
    // either.
    EXPECT_EQ(situacao(901) + situacao(902), "PP");
    EXPECT_TRUE(servico_.enviosNFSe("/ManagerAPIWeb/nfse/envia").empty()) << "nothing went to the service";
    EXPECT_EQ(chamadas_.value(0), "boletos 2") << "the form's follow-ups after the send still run";
}

// The same lot through each manager: the native one and the service one (MENSAGEIRO "M") send the
// same requests and leave the same states.
TEST_P(NFSeGerenciadorEdocDb, EachManagerSendsAndResolvesTheSameLotWithTheSameRequestsAndStates)
{
    // What one run leaves behind, flattened to strings so that the two runs can be compared field
    // by field.
    struct Resultado {
        QString estados, arquivo, resolve, chaves, boletos;
        bool aba = false;
    };
    // Runs the whole scenario with one manager. Since both runs share the database and the
    // service, it first undoes what an earlier run left: the states, the requests, the registered
    // notes and the recorded calls.
    const auto percorre = [&](bool servicoManager) {
        exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL IN (901, 902)");
        servico_.limpaPedidos();
        servico_.removeNFSe(QStringLiteral("H21"));
        // H22 is only registered between Envia and Resolve, so it has to be gone again before the
        // second run sends its lot.
        servico_.removeNFSe(QStringLiteral("H22"));
        chamadas_.clear();
        chaves_.clear();
        servico_.registraNFSe(registro("H21", "901", "21", "AUTORIZADA"));
        servico_.respondeEnviaNFSe(QStringLiteral("H21|ENVIADA\r\n"));
        exec(servicoManager ? "UPDATE KAVRO_NFE.PARAMETROS SET MENSAGEIRO = 'M'" : "UPDATE KAVRO_NFE.PARAMETROS SET MENSAGEIRO = 'N'");
        // The service manager and its follow-ups are installed for this run only, and before the
        // manager is created further down.
        if (servicoManager) {
            edoc::instalaGerenciadorEdocServico();
            edoc::instalaFabricaAcompanhamentosServico([this](edoc::TF_eDoc&) { return std::make_unique<AcompanhamentosNFSe>(chamadas_); });
        }
        Resultado r;
        core::limpaClausulaIn(40);
        core::insereClausulaIn(40, 901);
        core::insereClausulaIn(40, 902);
        dialogos_.answerDialog(servicoManager ? QStringLiteral("F_eDoc") : QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
            // The two forms are different classes, so the script works through their common base.
            // The cast on a reference throws if the dialog is something else.
            auto& f = dynamic_cast<edoc::TF_eDoc_Base&>(d);
            f.informaChaveNFSe = [this](const QString& rps) { chaves_ << rps; };
            r.aba = f.abaNFSeAtiva();
            f.btnEnvia->click();
            servico_.registraNFSe(registro("H22", "902", "22", "AUTORIZADA"));
            for (f.Q_NFSe->first(); !f.Q_NFSe->eof(); f.Q_NFSe->next())
                if (f.Q_NFSe->fieldByName("ID_NOTA_FISCAL").asInteger() == 901) {
                    f.Q_NFSe->edit();
                    f.Q_NFSe->fieldByName("SEL").setAsInteger(0);
                    f.Q_NFSe->post();
                }
            f.btnResolve->click();
            return 0;
        });
        edoc::GerenciadorEdoc g = edoc::criarGerenciadorEdocEmpresa(false, 1);
        // Makes sure that MENSAGEIRO really selected the intended manager; otherwise the test
        // could compare the native one with itself.
        EXPECT_EQ(dynamic_cast<edoc::GerenciadorEdocServico*>(g.get()) != nullptr, servicoManager);
        g->gerenciarNFSe(40);
        // The manager and its deferred deletions are finished here, before the factories are
        // emptied and the next run begins.
        g.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        r.estados = situacao(901) + situacao(902);
        const auto envios = servico_.enviosNFSe("/ManagerAPIWeb/nfse/envia");
        // The last request is taken, and an absent one becomes an empty string, so a missing send
        // shows up as a failed comparison and not as an access to an empty list.
        r.arquivo = envios.empty() ? QString() : envios.back().formulario.value("arquivo");
        const auto resolve = servico_.enviosNFSe("/ManagerAPIWeb/nfse/resolve");
        r.resolve = resolve.empty() ? QString() : resolve.back().formulario.value("NomeCidade") + "|" + resolve.back().formulario.value("Handle");
        r.chaves = chaves_.join(',');
        r.boletos = chamadas_.join(',');
        // Removes both factories, so that the tests that follow do not find the service manager
        // installed or a callback bound to this fixture.
        if (servicoManager) {
            edoc::instalaFabricaAcompanhamentosServico({});
            edoc::instalaFabricaGerenciadorServico({});
        }
        return r;
    };
    // The native run is the reference. Its values are also checked against literals, because two
    // equally wrong runs would otherwise agree with each other.
    const Resultado nativo = percorre(false);
    const Resultado servico = percorre(true);
    EXPECT_TRUE(nativo.aba && servico.aba);
    EXPECT_EQ(nativo.estados, QStringLiteral("AA"));
    EXPECT_EQ(servico.estados, nativo.estados);
    EXPECT_TRUE(nativo.arquivo.startsWith("formato=tx2\r\nnomecidade=VELIMOR\r\nINCLUIRRPS"));
    EXPECT_EQ(servico.arquivo, nativo.arquivo);
    EXPECT_EQ(servico.resolve, nativo.resolve);
    // The handle is still H21 although Resolve ran with only 902 marked: 902 has no handle and is
    // looked up by its integration code, so the last resolve request is the one made for 901.
    EXPECT_EQ(nativo.resolve, QStringLiteral("VelimorSP|H21"));
    EXPECT_EQ(servico.chaves, nativo.chaves);
    EXPECT_EQ(servico.boletos, nativo.boletos);
    EXPECT_TRUE(dialogos_.texts().isEmpty()) << dialogos_.texts().join('\n').toStdString();
}

// Shows the manager twice, first on the authorised 902 and then on the typed 901, because the two
// take different ways: a PDF fetched from the service, or a page drawn locally.
TEST_P(NFSeGerenciadorEdocDb, PreviewDownloadsTheAuthorisedPdfAndShowsTheConferenceCopyOfTheOthers)
{
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'A', CHAVE_ACESSO = 'ABCD-1234' WHERE ID_NOTA_FISCAL = 902");
    exec("UPDATE KAVRO_MAT.NOTA_SAIDA SET OBSERVACOES_CORPO = 'SERVICO DE ABATE' WHERE ID_NOTA_FISCAL = 901");
    servePdf();
    // Records what would be opened, so no viewer is started on the machine that runs the test.
    ui::ScopedRecordingDesktop desktop;
    QStringList paginas;
    int copias = 0;
    comGerenciador([&](TF_eDoc_Nativo& f) {
        // Takes the place of the output of the conference copy and keeps its drawing commands,
        // from which the text of the page can be read.
        f.saidaConferencia = [&](report::Document d, bool naImpressora) {
            EXPECT_FALSE(naImpressora);
            ++copias;
            paginas = drawingCommands(d);
        };
        // Only moves the cursor: the break leaves the dataset standing on 902, the row that
        // previewFacade then works on.
        for (f.Q_NFSe->first(); !f.Q_NFSe->eof(); f.Q_NFSe->next())
            if (f.Q_NFSe->fieldByName("ID_NOTA_FISCAL").asInteger() == 902)
                break;
        f.previewFacade();
    });
    // the row shown is the authorised one: its PDF by the print address, merged and opened
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_TRUE(QFileInfo(desktop.opened[0].toLocalFile()).fileName().startsWith("Danfe"));
    // Stays empty if no print request was made, in which case the two checks on its parameters
    // fail.
    PedidoHttp imprime;
    for (const PedidoHttp& p : servico_.pedidos())
        if (p.caminho == "/ManagerAPIWeb/nfse/imprime")
            imprime = p;
    // The print request uses the plain VELIMOR, unlike the resolve request with its VelimorSP.
    EXPECT_EQ(imprime.consulta.value("NomeCidade"), "VELIMOR");
    EXPECT_EQ(imprime.consulta.value("NumRPS"), "22");
    EXPECT_EQ(copias, 0) << "nothing typed in the selection: no conference copy";

    // a typed NFS-e: its conference copy with the page's content
    comGerenciador([&](TF_eDoc_Nativo& f) {
        // Set again because the hook belongs to the form of each showing.
        f.saidaConferencia = [&](report::Document d, bool) {
            ++copias;
            paginas = drawingCommands(d);
        };
        f.Q_NFSe->first();
        f.previewFacade();
    });
    EXPECT_EQ(copias, 1);
    const QString texto = paginas.join('\n');
    // The amounts follow from the seeded total: 17,59% of 1500 is 263,85, and 1500 is written out
    // in words as "mil e quinhentos reais". The texts hold accents, hence fromUtf8 in the check.
    for (const char* esperado : {"PREFEITURA MUNICIPAL DE VELIMOR - Nota Fiscal de Serviços Eletrônicos - NFS-e", "Número RPS:",
                                 "Número Nota Fiscal:", "Dados do Tomador de Serviço", "Discriminação dos Serviços",
                                 "Valor Aprox. Tributos: R$", "263,85 (17,59%) Fonte IBPT", "ISS SEM RETENÇÃO", "SERVICO DE ABATE",
                                 "mil e quinhentos reais"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

TEST_P(NFSeGerenciadorEdocDb, TheKeyDialogShowsTheRpsOfTheAcceptedLine)
{
    // the line is 901's (RPS 21) while the selection ends on 902 (RPS 22)
    servico_.registraNFSe(registro("H21", "901", "21", "AUTORIZADA"));
    servico_.respondeEnviaNFSe(QStringLiteral("H21|ENVIADA\r\n"));
    QStringList mostrados;
    // Scripts the real dialog by its class and reads the number it displays. Returning 0 closes it
    // without a key, and the note is authorised all the same.
    dialogos_.answerDialog<edoc::TF_eDocSetaChaveNFSe>([&](edoc::TF_eDocSetaChaveNFSe& d) {
        mostrados << d.edNFSe->text();
        return 0;
    });
    comGerenciador([&](TF_eDoc_Nativo& f) {
        // Undoes the recorder that comGerenciador has just set, so that the form falls back to its
        // own dialog.
        f.informaChaveNFSe = nullptr;
        f.btnEnvia->click();
    });
    EXPECT_EQ(mostrados, QStringList{"21"});
    EXPECT_EQ(situacao(901), "A");
}

TEST_P(NFSeGerenciadorEdocDb, PrintAsksTheServiceToPrintTheAuthorisedAndRefusesTheTyped)
{
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 902");
    comGerenciador([&](TF_eDoc_Nativo& f) {
        // Places the cursor on the authorised 902 for the first print; the later first() moves it
        // to 901, which is still in 'D'.
        for (f.Q_NFSe->first(); !f.Q_NFSe->eof(); f.Q_NFSe->next())
            if (f.Q_NFSe->fieldByName("ID_NOTA_FISCAL").asInteger() == 902)
                break;
        f.imprimeFacade();
        f.Q_NFSe->first();
        f.imprimeFacade();
    });
    // Collects the print requests to count them: two calls to imprimeFacade but one request, as
    // the refused note does not reach the service.
    std::vector<PedidoHttp> impressoes;
    for (const PedidoHttp& p : servico_.pedidos())
        if (p.caminho == "/ManagerAPIWeb/nfse/imprime")
            impressoes.push_back(p);
    ASSERT_EQ(impressoes.size(), 1u);
    // Here the service is asked to print by itself. No address is wanted back, in contrast to the
    // road that prints the PDF.
    EXPECT_EQ(impressoes[0].consulta.value("Url"), "0");
    EXPECT_EQ(impressoes[0].consulta.value("ModoImpressao"), "Impressora");
    EXPECT_EQ(impressoes[0].consulta.value("NumRPS"), "22");
    // One message for each call, in that order. The refusal names the document number 21 and not
    // the id 901.
    EXPECT_EQ(dialogos_.texts(), (QStringList{"Documentos impressos na impressora padrão!",
                                              "Os Documentos 21 não serão impressos pois não se encontram Autorizados, Cancelados ou "
                                              "Denegados!"}));
}

TEST_P(NFSeGerenciadorEdocDb, ThePdfRoadPrintsTheMergedPdfOfTheService)
{
    // This switch of the company turns the same imprimeFacade from printing at the service to
    // fetching the PDF and printing it locally. It is set before the manager is shown.
    exec("UPDATE KAVRO_VEN.PARAMETROS SET IMPRIME_DOCUMENTO_PDF = 1");
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 902");
    servePdf();
    ui::ScopedRecordingDesktop desktop;
    comGerenciador([&](TF_eDoc_Nativo& f) {
        for (f.Q_NFSe->first(); !f.Q_NFSe->eof(); f.Q_NFSe->next())
            if (f.Q_NFSe->fieldByName("ID_NOTA_FISCAL").asInteger() == 902)
                break;
        f.imprimeFacade();
    });
    // The file has to be in the printed list and not in the opened one, which is what separates
    // printing from the preview.
    ASSERT_EQ(desktop.printed.size(), 1);
    EXPECT_TRUE(QFileInfo(desktop.printed[0]).fileName().startsWith("Danfe"));
    EXPECT_EQ(dialogos_.texts(), QStringList{"Documentos impressos na impressora padrão!"});
}

TEST_P(NFSeGerenciadorEdocDb, TheVoidingFormOpenedOnTheNFSeTabVoidsNFSeRanges)
{
    // Starts at a value that is not expected, so the test also fails if the voiding form was never
    // opened.
    double tipo = -1;
    dialogos_.answerDialog<edoc::TF_Inutilizacao_eDoc>([&](edoc::TF_Inutilizacao_eDoc&) {
        // Read while the voiding form is open, since the type is set for that form by the tab it
        // was called from.
        tipo = edoc::tipoInutilizacaoEdoc();
        return 0;
    });
    comGerenciador([&](TF_eDoc_Nativo& f) { f.btnInutiliza->click(); });
    EXPECT_EQ(tipo, 1);
}

TEST_P(NFSeGerenciadorEdocDb, AnEmptyKeyWarnsAndTheManagerIsNotShown)
{
    bool mostrado = false;
    // If the manager were shown after all, this handler would close it and set the flag, so the
    // test fails instead of waiting on a dialog.
    dialogos_.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog&) {
        mostrado = true;
        return 0;
    });
    // Key 41 is emptied and gets no ids, which is the whole difference from the key 40 used by the
    // other tests.
    core::limpaClausulaIn(41);
    gerenciadorNativo(1)->gerenciarNFSe(41);
    EXPECT_FALSE(mostrado);
    EXPECT_EQ(dialogos_.texts(), QStringList{"Nenhum documento eletrônico (Próprio) a ser gerenciado"});
}

KAVRO_DB_TEST_SUITE(NFSeGerenciadorEdocDb);

// The demo database's NFS-e.
class NFSeDemoDb : public BancoDemoTeste {
protected:
    // Finds the note by company and number and returns the lines generated for it. The number has
    // to exist in the demo database, because the id is taken straight from the first row.
    QStringList rps(int empresa, int numero, const char* cidade) const
    {
        db::Query q(db());
        q.sql() << QStringLiteral("SELECT ID_NOTA_FISCAL FROM KAVRO_NFE.NOTA_FISCAL WHERE CODIGO_EMPRESA = %1 AND NUMERO_DOCUMENTO = %2")
                       .arg(empresa)
                       .arg(numero);
        q.open();
        edoc::TNFe nfe;
        // Only the id is filled in here; gerarNFSe leaves the generated lines in nfe.NFe.
        nfe.id_nota = q.field(0).asInteger();
        edoc::gerarNFSe(nfe, {QLatin1String(cidade), QString(), {}});
        return nfe.NFe;
    }
};

TEST_P(NFSeDemoDb, TheDemoNFSeWriteTheirRpsInTheLayoutOfTheirCity)
{
    const QStringList velimor = rps(810, 8101, "VELIMOR");
    // filter() counts the lines that contain the text, while the contains() checks below need a
    // whole line to be equal.
    EXPECT_EQ(velimor.filter("INCLUIRFATURA").size(), 2);
    EXPECT_EQ(velimor.filter("INCLUIRSERVICO").size(), 2);
    EXPECT_TRUE(velimor.contains("InscricaoMunicipalEmissor=555555")) << "the demo plants are in homologation";
    // For this city the observation is expected as one line with its '|' inside, next to a line
    // with the service description.
    const QStringList campoGrande = rps(811, 8111, "CAMPO GRANDE");
    EXPECT_TRUE(campoGrande.contains("dadosimpressao=|Observacao=ARMAZENAGEM FRIGORIFICADA")) << campoGrande.join('\n').toStdString();
    EXPECT_TRUE(campoGrande.contains("DiscriminacaoServico=ARMAZENAGEM EM CAMARA FRIA"));
}

KAVRO_DB_TEST_SUITE(NFSeDemoDb);

} // namespace
} // namespace kavro::test
