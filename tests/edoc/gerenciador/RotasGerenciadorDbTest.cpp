// The roads a manager holds: the factory hands each manager the roads of its company's emission mode
// (the components' or the service's, one per kind), a manager without a road of a kind refuses, and the
// manager's buttons run their workflow over whatever road it holds: a scripted one here, which records
// what it was asked and answers as told, while the form shows its own dialogs.
#include "FakeEdocServiceNFe.h"
#include "GerenciadorNativoFixture.h"
#include "GerenciadorNativoTeste.h"
#include "GerenciadorServicoTeste.h"
#include "RotasGravadas.h"
#include "core/CoreDbTest.h"
#include "edoc/gerenciador/servico/U_eDoc.h"
#include "edoc/gerenciador/dialogos/U_eDocNFeCancelamento.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "edoc/motor/fluxos/RotasEdoc.h"
#include "edoc/rotas/componente/EnvioCTe.h"
#include "edoc/rotas/componente/EnvioMDFe.h"
#include "edoc/rotas/componente/PapeisEdocComponente.h"
#include "edoc/rotas/componente/RotaNFeComponente.h"
#include "edoc/rotas/componente/RotaStatusComponente.h"
#include "edoc/rotas/servico/EnvioCTeServico.h"
#include "edoc/rotas/servico/EnvioMDFeServico.h"
#include "edoc/rotas/servico/PapeisEdocServico.h"
#include "edoc/rotas/servico/RotaNFeServico.h"
#include "edoc/rotas/servico/RotaStatusServico.h"
#include "edoc/rotas/servico/ServicoNFSe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <memory>

namespace kavro::test {
namespace {

class RotasGerenciadorDb : public GerenciadorNativoDb {
protected:
    // The manager's MDF-e road replaced by a scripted one (the other kinds keep the factory's).
    void rotaMDFeGravada(const QString& codigoCancelamento, const QString& situacaoConsulta)
    {
        trocaRota(form(), &edoc::RotasEdoc::mdfe, [this, codigoCancelamento, situacaoConsulta]() -> std::unique_ptr<edoc::IRotaMDFe> {
            auto r = std::make_unique<RotaMDFeGravada>(pedidos_);
            r->codigoCancelamento = codigoCancelamento;
            r->situacaoConsulta = situacaoConsulta;
            return r;
        });
    }
    QString campo(int id, const char* nome) { return colunaMDFeTeste(db(), id, nome); }
    // The MDF-e list with only the manifest `id` marked.
    void marcaSomenteMDFe(int id)
    {
        marcaNaGrade(*form().cxGridMDFe, QStringLiteral("ID_MDFE"), [id](int linha) { return linha == id; });
    }
    QString log() { return form().RichProgresso->toPlainText(); }
    QStringList pedidos_;
};

TEST_P(RotasGerenciadorDb, TheNativeManagerGetsTheComponentsRoadsOfEveryKind)
{
    EXPECT_NE(dynamic_cast<edoc::RotaNFeComponente*>(form().rotaNFe().get()), nullptr);
    EXPECT_NE(dynamic_cast<edoc::EnvioCTe*>(form().rotaCTe().get()), nullptr);
    EXPECT_NE(dynamic_cast<edoc::EnvioMDFe*>(form().rotaMDFe().get()), nullptr);
    EXPECT_NE(dynamic_cast<edoc::ServicoNFSe*>(form().rotaNFSe().get()), nullptr) << "NFS-e goes through the service on both managers";
    EXPECT_NE(dynamic_cast<edoc::RotaStatusComponente*>(form().rotaStatus().get()), nullptr);
    EXPECT_NE(dynamic_cast<edoc::PapeisEdocComponente*>(form().rotaPapeis().get()), nullptr);
    EXPECT_EQ(form().impressoraNFSe(), QString()) << "the NFS-e road's default printer";
}

TEST_P(RotasGerenciadorDb, AManagerWithoutTheRoadOfAKindRefusesNamingTheKind)
{
    form().instalaRotas({});
    const struct {
        const char* tipo;
        std::function<void()> pede;
    } casos[] = {
        {"NF-e", [this] { form().rotaNFe(); }},
        {"CT-e", [this] { form().rotaCTe(); }},
        {"MDF-e", [this] { form().rotaMDFe(); }},
        {"NFS-e", [this] { form().rotaNFSe(); }},
        {"status", [this] { form().rotaStatus(); }},
        {"papéis", [this] { form().rotaPapeis(); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        try {
            c.pede();
            ADD_FAILURE() << "no refusal";
        } catch (const Error& e) {
            EXPECT_EQ(exceptionMessage(e), QStringLiteral("O gerenciador não tem rota de %1 instalada.").arg(QString::fromUtf8(c.tipo)));
        }
    }
}

// "Cancela" and "Encerra" of the MDF-e tab over the scripted road: the form's question and dialog, the
// road asked for the marked manifest only, and only the road's answer written.
TEST_P(RotasGerenciadorDb, TheMDFeButtonsRunTheirWorkflowOverTheRoadTheManagerHolds)
{
    const struct {
        const char* caso;
        int id;                // the marked manifest (the next one is left unmarked)
        bool encerra;
        const char* codigo;    // the road's answer to a cancellation
        const char* consulta;  // the road's consult after a closing
        QStringList pedidos;
        const char* situacao;  // the manifest's state afterwards
        const char* vermelho;  // the log's last line, when the road refused
    } casos[] = {
        {"cancelled", 31, false, "135", "E", {"cancela 31 Carga desistida pelo cliente"}, "C", nullptr},
        {"cancellation refused: stays in P for the resolve", 33, false, "573", "E", {"cancela 33 Carga desistida pelo cliente"}, "P",
         "Rejeicao: Duplicidade de evento"},
        {"closed", 35, true, "135", "E", {"encerra 35", "consulta 35 " + chaveMDFeTeste(135).right(4)}, "E", nullptr},
        {"closing not confirmed by the consult", 37, true, "135", "A", {"encerra 37", "consulta 37 " + chaveMDFeTeste(137).right(4)}, "A",
         nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // the last case's dialog is gone
        const int id = c.id;
        insereMDFeTeste(db(), id, 100 + id, "A");
        insereMDFeTeste(db(), id + 1, 101 + id, "A");
        abaMDFeTeste(form(), {id, id + 1});
        marcaSomenteMDFe(id);
        rotaMDFeGravada(QLatin1String(c.codigo), QLatin1String(c.consulta));
        pedidos_.clear();
        ui::ScopedScriptedDialogs dialogs;
        dialogs.answer(ui::Button::Yes);
        if (c.encerra) {
            form().btnEncerra->click();
            EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Deseja realmente Encerrar esta(s) MDFe(s)?"));
        } else {
            respondeDialogoCancelamento(dialogs, QStringLiteral("Carga desistida pelo cliente"), true);
            form().btnCancela->click();
            EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Deseja realmente Cancelar esta(s) MDFe(s)?"));
        }
        EXPECT_EQ(pedidos_, c.pedidos) << log().toStdString();
        EXPECT_EQ(campo(id, "SITUACAO_MDFE"), QLatin1String(c.situacao)) << log().toStdString();
        EXPECT_EQ(campo(id + 1, "SITUACAO_MDFE"), QStringLiteral("A")) << "the unmarked manifest is not asked";
        if (c.vermelho) {
            EXPECT_TRUE(log().trimmed().endsWith(QLatin1String(c.vermelho))) << log().toStdString();
        }
        EXPECT_TRUE(form().btnCancela->isEnabled()) << "the buttons are on again";
    }
}

// "Envia" and "Resolve" of the MDF-e tab over the scripted road: the marked manifest only, the road
// asked, and the state the workflow commits before the road (P) or leaves to the road's answer.
TEST_P(RotasGerenciadorDb, TheMDFeSendAndResolveRunTheirWorkflowOverTheRoadTheManagerHolds)
{
    const struct {
        const char* caso;
        int id;                // the marked manifest (the next one is left unmarked)
        bool envia;
        const char* antes;     // its state before
        const char* consulta;  // the road's consult
        QStringList pedidos;
        const char* situacao;  // its state afterwards
    } casos[] = {
        {"sent: P committed, the road asked once", 41, true, "D", "E", {"envio"}, "P"},
        {"resolved while open", 43, false, "P", "P", {"consulta 43 " + chaveMDFeTeste(143).right(4), "resolve 43", "aplica "}, "P"},
        {"already authorised: the answer applied", 45, false, "P", "A", {"consulta 45 " + chaveMDFeTeste(145).right(4), "aplica A"}, "P"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const int id = c.id;
        insereMDFeTeste(db(), id, 100 + id, c.antes);
        insereMDFeTeste(db(), id + 1, 101 + id, c.antes);
        abaMDFeTeste(form(), {id, id + 1});
        marcaSomenteMDFe(id);
        rotaMDFeGravada(QStringLiteral("135"), QLatin1String(c.consulta));
        pedidos_.clear();
        ui::ScopedScriptedDialogs dialogs;
        (c.envia ? form().btnEnvia : form().btnResolve)->click();
        EXPECT_EQ(pedidos_, c.pedidos) << log().toStdString() << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(campo(id, "SITUACAO_MDFE"), QLatin1String(c.situacao)) << log().toStdString();
        EXPECT_EQ(campo(id + 1, "SITUACAO_MDFE"), QLatin1String(c.antes)) << "the unmarked manifest is not asked";
        EXPECT_TRUE(form().btnEnvia->isEnabled()) << "the buttons are on again";
    }
}

// "Preview", "Reenvia Email" and "Exporta XML" on the MDF-e tab over a scripted papers road: the road's
// check before the form's question and folder (a refused check ends the export there), the road asked
// for the marked manifest alone.
TEST_P(RotasGerenciadorDb, ThePapersOfTheMDFeTabGoOverThePapersRoadTheManagerHolds)
{
    const struct {
        const char* caso;
        QPushButton* edoc::TF_eDoc_Base::*botao;
        bool exportaMDFe;
        QStringList perguntas;
        QStringList pedidos;
    } casos[] = {
        {"preview", &edoc::TF_eDoc_Base::btnPreview, true, {}, {"preview mdfe 41"}},
        {"e-mail again", &edoc::TF_eDoc_Base::btnReenviaEmail, true, {}, {"email mdfe 41"}},
        {"XML export", &edoc::TF_eDoc_Base::btnExportaXML, true, {"Deseja realmente Exportar o XML?"}, {"verifica xml mdfe 41", "xml mdfe 41 /tmp/xmls"}},
        {"XML export refused by the check", &edoc::TF_eDoc_Base::btnExportaXML, false, {}, {"verifica xml mdfe 41"}},
    };
    insereMDFeTeste(db(), 41, 141, "A");
    insereMDFeTeste(db(), 42, 142, "A");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        abaMDFeTeste(form(), {41, 42});
        marcaSomenteMDFe(41);
        pedidos_.clear();
        const bool exporta = c.exportaMDFe;
        trocaRota(form(), &edoc::RotasEdoc::papeis, [this, exporta]() -> std::unique_ptr<edoc::IPapeisEdoc> {
            auto r = std::make_unique<PapeisGravados>(pedidos_);
            r->exportaMDFe = exporta;
            return r;
        });
        ui::ScopedScriptedDialogs dialogs;
        dialogs.answer(ui::Button::Yes);
        dialogs.answerFile(QStringLiteral("/tmp/xmls"));
        (form().*c.botao)->click();
        EXPECT_EQ(pedidos_, c.pedidos) << log().toStdString();
        EXPECT_EQ(dialogs.texts(), c.perguntas);
        EXPECT_TRUE(form().btnPreview->isEnabled()) << "the buttons are on again";
    }
}

KAVRO_DB_TEST_SUITE(RotasGerenciadorDb);

// The service manager the factory opens for a company of messenger "M" holds the service's roads.
class RotasGerenciadorServicoDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        preparaGerenciadorServicoTeste(db(), servico_, QStringLiteral("11222333000181"), QStringLiteral("Segredo#Rotas1"),
                                       [](edoc::TF_eDoc&) { return std::make_unique<edoc::IAcompanhamentosEdoc>(); });
    }
    void TearDown() override
    {
        limpaGerenciadorServicoTeste();
        CoreDbTest::TearDown();
    }
    FakeEdocServiceNFe servico_;
};

TEST_P(RotasGerenciadorServicoDb, TheServiceManagerGetsTheServicesRoadsOfEveryKind)
{
    edoc::GerenciadorEdoc g = edoc::criarGerenciadorEdocEmpresa(false, MundoFiscal::kEmpresa);
    auto* servico = dynamic_cast<edoc::GerenciadorEdocServico*>(g.get());
    ASSERT_NE(servico, nullptr);
    edoc::TF_eDoc& form = *servico->form();
    EXPECT_NE(dynamic_cast<edoc::RotaNFeServico*>(form.rotaNFe().get()), nullptr);
    EXPECT_NE(dynamic_cast<edoc::EnvioCTeServico*>(form.rotaCTe().get()), nullptr);
    EXPECT_NE(dynamic_cast<edoc::EnvioMDFeServico*>(form.rotaMDFe().get()), nullptr);
    EXPECT_NE(dynamic_cast<edoc::ServicoNFSe*>(form.rotaNFSe().get()), nullptr);
    EXPECT_NE(dynamic_cast<edoc::RotaStatusServico*>(form.rotaStatus().get()), nullptr);
    EXPECT_NE(dynamic_cast<edoc::PapeisEdocServico*>(form.rotaPapeis().get()), nullptr);
}

// The service manager's papers over a scripted road: the NFS-e's printer is the road's, and the CT-e's
// and NF-e's e-mail walks the form's tests call go over the road too.
TEST_P(RotasGerenciadorServicoDb, TheServiceManagersPapersGoOverThePapersRoadItHolds)
{
    edoc::GerenciadorEdoc g = edoc::criarGerenciadorEdocEmpresa(false, MundoFiscal::kEmpresa);
    auto* servico = dynamic_cast<edoc::GerenciadorEdocServico*>(g.get());
    ASSERT_NE(servico, nullptr);
    edoc::TF_eDoc& form = *servico->form();
    QStringList pedidos;
    trocaPapeis(form, pedidos);
    EXPECT_EQ(form.impressoraNFSe(), QStringLiteral("Fiscal Balcão"));
    EXPECT_EQ(pedidos, QStringList{"impressora nfse"});
}

KAVRO_DB_TEST_SUITE(RotasGerenciadorServicoDb);

} // namespace
} // namespace kavro::test
