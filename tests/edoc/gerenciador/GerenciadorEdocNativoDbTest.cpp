// The native fiscal-document manager: the factory by MENSAGEIRO, the presence and the global while it
// is shown, its creation from the workstation files, the entry operations for one NF-e, a cattle
// purchase order and a load list, the row selection, the progress log, the status box and the
// emission modes over the tax-authority simulator.
#include "EdocTestSupport.h"
#include "GerenciadorNativoTeste.h"
#include "RotasGravadas.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/gerenciador/quadro/CaixaModoEdoc.h"
#include "edoc/gerenciador/fabrica/U_ControleTipoDocumento.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "edoc/motor/ConsultasGerenciadorEdoc.h"
#include "edoc/rotas/componente/ComponentesFiscais.h"
#include "edoc/rotas/componente/ConfiguracaoGerenciadorEdoc.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/report/PrinterSettings.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Progress.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QStyle>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::TF_eDoc_Nativo;

// Digits only, the form in which the simulator's certificate dates and the fake service's
// credentials are keyed. It is also digits 7 to 20 of the seeded access keys: in
// 23261211222333000181550010000001011000001015, state 23 and year-month 2612 come first, then this
// number, then model 55, series 001 and document number 000000101.
const QString kCnpjNativo = QStringLiteral("11222333000181");

// A fixed list of two printers, so the printer box does not depend on the machine that runs the
// tests. The creation test counts on this order: entry 1 is "Expedição", and the empty entry the
// form adds comes after both, at index 2.
class CatalogoImpressorasNativo : public report::PrinterCatalog {
public:
    QStringList printerNames() const override { return {QStringLiteral("Laser Faturamento"), QStringLiteral("Expedição")}; }
    QString defaultPrinterName() const override { return QStringLiteral("Laser Faturamento"); }
};

// Asks the tab bar and not the page, because a page that is not the current one reports itself
// hidden even while its tab is offered. For a widget that is no page of PageControl1, indexOf
// gives -1 and the answer is false.
bool abaVisivel(TF_eDoc_Nativo& f, QWidget* aba) { return f.PageControl1->isTabVisible(f.PageControl1->indexOf(aba)); }

// Seeds one database picture that the tests refer to by number: notes 10 to 13 belong to company
// 1, note 20 to company 2, purchase order 77 leads to note 13, and inbound entry 600 points to a
// note 30 that has no NOTA_FISCAL row. The printer catalogue, the simulator's registry and the
// manager's global belong to the whole process, so whatever a test sets there has to be undone at
// its end.
class GerenciadorEdocNativoDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so without this check
        // the inserts below would still run in a test already marked as skipped.
        if (IsSkipped())
            return;
        // Built before a test creates its first manager, because creation reads and writes the
        // workstation files kept in this folder.
        pasta_ = std::make_unique<PastaConfiguracaoFiscal>(settings);
        // The catalogue receives the address of a member of this fixture, so TearDown has to take
        // it back before the fixture is destroyed.
        report::setPrinterCatalog(&impressoras_);
        preparaGerenciadorNativoTeste(db());
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (2, 'Filial Formulário', '11.222.333/0002-62', 'GO')");
        // Company 1 is the one most tests use. Its list of reasons ends in a semicolon and must
        // still give two entries, the 30 is the limit of days for the certificate notice, and the
        // EPEC control starts switched off with no interval, so the EPEC test has to update this
        // row first.
        exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO, EDOC_SENHA,"
             " EDOC_DELIMITADOR, EDOC_MOTIVOS_CONTINGENCIA, QTD_DIAS_NOTIFICACAO, ATIVA_CONTROLE_EPEC, CONTROLE_EPEC_INTERVALO)"
             " VALUES (1, 'N', 'http://127.0.0.1', 1, 'FRIGO', 'edoc', 'Segredo#1', '|', 'Falta de energia; SEFAZ fora do ar;', 30, 0, 0)");
        // The row exists but its MENSAGEIRO is null, a different case from company 99, which has
        // no row; the factory test needs both to lead to the native manager.
        exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO) VALUES (2, NULL)");
        // FS-DA is not allowed for company 1, which is why the NF-e mode list seen below has three
        // entries and the box gets its own item drawing.
        exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, PERMITE_CONTIGENCIA_FSDA) VALUES (1, 1, 0)");
        // Company 2 does not use NF-e, so its note 20 opens with the printing panel in place of
        // the operations panel.
        exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE) VALUES (2, 0)");
        // The value lists below follow this column order. What the tests rely on is the model (55
        // or 65), the status letter, the document type (0 for the inbound note 13, 1 for the
        // others) and whether there is an access key.
        const char* nfe = "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, MODELO_DOCUMENTO, ESPECIE, SERIE,"
                          " NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, CHAVE_ACESSO, ORIGEM, SEQUENCIAL_NOTA, VALOR_TOTAL, NOME_DEST,"
                          " NUMERO_PROTOCOLO, USUARIO_CRIACAO) VALUES ";
        exec(QString::fromLatin1(nfe) + "(10, 1, 1, '55', 'NFE', '1', 101, 'A', 1, '23261211222333000181550010000001011000001015', 'A', 900, 1234.5, 'Atacado Sul', '123456789012345', 'JOAO')");
        // A consumer note of model 65, with no key and no protocol; it opens with "Normal" as its
        // only mode.
        exec(QString::fromLatin1(nfe) + "(11, 1, 1, '65', 'NFCE', '1', 102, 'D', 1, NULL, 'P', NULL, 30, 'Consumidor', NULL, 'JOAO')");
        exec(QString::fromLatin1(nfe) + "(12, 1, 1, '55', 'NFE', '1', 103, 'C', 1, '23261211222333000181550010000001031000001030', 'A', 901, 50, 'Atacado Sul', '1', 'JOAO')");
        // This inbound note starts the chain the cattle tests follow: note 13 is inbound entry
        // 500, entry 500 belongs to settlement 1, settlement 1 to purchase order 77, and order 77
        // has guide GR-1. Breaking one link changes what the guide flag and the order's list show.
        exec(QString::fromLatin1(nfe) + "(13, 1, 0, '55', 'NFE', '1', 104, 'A', 1, '23261211222333000181550010000001041000001046', 'FE', 500, 9000, 'Pecuarista', '2', 'JOAO')");
        exec(QString::fromLatin1(nfe) + "(20, 2, 1, '55', 'NF', '1', 201, 'A', 1, NULL, 'F', 902, 70, 'Cliente', NULL, 'JOAO')");
        // a cattle inbound invoice of a settlement of order 77, which has a collection guide
        exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, ID_NOTA_FISCAL) VALUES (500, 1, 13)");
        exec("INSERT INTO KAVRO_PEC.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO, ENCERRADO) VALUES (1, 77, 1)");
        exec("INSERT INTO KAVRO_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA, TIPO_NOTA) VALUES (1, 500, 'F')");
        // Switches the collection guide on for company 1, next to the guide row of order 77
        // inserted below.
        exec("INSERT INTO KAVRO_PEC.PARAMETRO_ORDEM_COMPRA_GADO (CODIGO_EMPRESA, INFORMAR_GUIA_RECOLHIMENTO) VALUES (1, 1)");
        exec("INSERT INTO KAVRO_PEC.ORDEM_COMPRA_GUIA_REC_ICMS (ID_ORDEM_COMPRA_GUIA_REC_ICMS, ID_ORDEM_COMPRA_GADO, NUMERO_GUIA) VALUES (1, 77, 'GR-1')");
        // an inbound CT-e imported from its issuer's XML, with no NF-e of its own
        exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, ID_NOTA_FISCAL, IMPORTADA, ESPECIE, NOTA_ENTRADA,"
             " CHAVE_ACESSO_NFE, SITUACAO) VALUES (600, 1, 30, 1, 'cte', 456, '23261299888777000166570010000004561000004567', 'F')");
    }
    // Undoes SetUp from the top down: pending forms go first, while the printers, the folder and
    // the database they were created with still exist, and the base class closes last.
    void TearDown() override
    {
        // Forms are released with a deferred delete, which Qt carries out only from an event loop.
        // No loop is running here, so the event is delivered by hand; otherwise a form would
        // outlive the database connection of its test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        report::setPrinterCatalog(nullptr);
        // Statuses, failures and certificate dates set by one test would otherwise answer the
        // consults of the next.
        edoc::simulador::RegistroSefaz::global().limpa();
        pasta_.reset();
        CoreDbTest::TearDown();
    }

    // The company's native manager through the factory.
    static std::unique_ptr<edoc::GerenciadorEdocNativo> nativo(double empresa = 1) { return gerenciadorNativo(empresa); }

    // Declared before pasta_, which is built from it, so it is still alive when the folder object
    // is destroyed.
    ScopedSettings settings;
    std::unique_ptr<PastaConfiguracaoFiscal> pasta_;
    CatalogoImpressorasNativo impressoras_;
};

// Only an upper-case 'M' leads to the service back end. Lower case, blank, null, an unknown letter
// and a company without parameters all give the native manager. The refusal is tested first,
// because it depends on no service maker being installed yet.
TEST_P(GerenciadorEdocNativoDb, TheFactoryPicksTheBackEndByMensageiro)
{
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (3, 'Serviço', '1', 'SP')");
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (4, 'Minúsculo', '2', 'SP')");
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (5, 'Branco', '3', 'SP')");
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (6, 'Outro', '4', 'SP')");
    exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO) VALUES (3, 'M')");
    exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO) VALUES (4, 'm')");
    exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO) VALUES (5, ' ')");
    exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO) VALUES (6, 'X')");
    // Companies 3 to 6 are inserted above, company 2 comes from SetUp with a null, and 99 exists
    // nowhere.
    struct Caso {
        double empresa;
        bool servico;
        const char* nome;
    } const casos[] = {{3, true, "M"}, {4, false, "m"}, {5, false, "blank"}, {2, false, "Null"}, {6, false, "another value"}, {99, false, "no row"}};
    for (const Caso& c : casos) {
        if (c.servico) {
            EXPECT_THROW(edoc::criarGerenciadorEdocEmpresa(false, c.empresa), Error) << "no service maker installed: refused";
            continue;
        }
        edoc::GerenciadorEdoc g = edoc::criarGerenciadorEdocEmpresa(false, c.empresa);
        // The factory returns the common interface, so only the cast tells which back end was
        // made; the later checks need the native type to reach its form.
        auto* n = dynamic_cast<edoc::GerenciadorEdocNativo*>(g.get());
        ASSERT_NE(n, nullptr) << c.nome;
        ASSERT_NE(n->form(), nullptr) << c.nome;
        // The global already names the form when creation ends, before anything is shown. The
        // manager of the previous case is gone by now, so each pass sees its own form.
        EXPECT_EQ(edoc::F_eDoc_Nativo, n->form()) << c.nome;
        ASSERT_TRUE(n->form()->spdNFe && n->form()->spdCTe && n->form()->spdMDFe) << c.nome;
        EXPECT_FALSE(n->form()->spdNFCe) << "the NFC-e component waits for a model-65 NF-e";
    }

    // the service back-end's maker, once installed, makes its managers
    int feitos = 0;
    double pedida = 0;
    // The lambda keeps references to feitos and pedida, so it must not stay installed after this
    // test. Returning null is enough, since only the call and the company it was asked for are
    // checked.
    edoc::instalaFabricaGerenciadorServico([&](double empresa) -> edoc::GerenciadorEdoc {
        ++feitos;
        pedida = empresa;
        return nullptr;
    });
    // Company 3 has 'M' and reaches the maker; company 4 has 'm' and does not. That gives one
    // call, with 3 as its argument.
    edoc::criarGerenciadorEdocEmpresa(false, 3);
    edoc::criarGerenciadorEdocEmpresa(false, 4);
    EXPECT_EQ(feitos, 1);
    EXPECT_EQ(pedida, 3);
    // An empty function removes the maker, so that later tests find the state in which 'M' is
    // refused.
    edoc::instalaFabricaGerenciadorServico({});

    // two native managers in a row: two forms, the global names the second; releasing an interface
    // frees a form never shown
    auto primeiro = nativo();
    auto segundo = nativo();
    // QPointer turns null when its object is destroyed, which lets the test observe the deletion
    // without touching freed memory.
    QPointer<TF_eDoc_Nativo> formPrimeiro = primeiro->form();
    EXPECT_NE(primeiro->form(), segundo->form());
    EXPECT_EQ(edoc::F_eDoc_Nativo, segundo->form());
    primeiro.reset();
    // Releasing the manager only schedules the deletion of its form; this delivers it, and the
    // pointer can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(formPrimeiro.isNull());
}

TEST_P(GerenciadorEdocNativoDb, WhileShownTheManagerHandsItsLogAndTabsThenItFreesItself)
{
    // Answers dialogs without a user. A handler registered under a form's name runs while that
    // form is shown, and its return value ends the showing, so what exists only during that time
    // must be read inside the handler.
    ui::ScopedScriptedDialogs dialogs;
    auto g = nativo();
    QPointer<TF_eDoc_Nativo> form = g->form();
    // Each flag starts at the opposite of what is expected. If the handler never ran, the checks
    // after gerenciarNFe would fail instead of passing on initial values.
    bool presente = false, abaNFe = false, abaNFSe = true, global = false;
    QTextDocument* log = nullptr;
    QStringList linhas, negritos, cores;
    ui::RecordingProgress copiaEPEC;
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        // what the slip forms it drives are handed
        const banking::boletos::GerenciadorBoleto aberto = form->gerenciadorBoleto();
        presente = aberto.progresso.sink() == form.data() && form->Showing();
        abaNFe = aberto.abaNFe;
        abaNFSe = aberto.abaNFSe;
        global = edoc::F_eDoc_Nativo == form.data();
        aberto.progresso(QStringLiteral("Consultando..."), Qt::black);
        aberto.progresso(QStringLiteral("Autorizada"), Qt::darkGreen);
        aberto.progresso(QString(), Qt::black);
        aberto.progresso(QStringLiteral("Rejeição 539"), Qt::red);
        // Read only inside this handler: the document belongs to the text box and goes with the
        // form.
        log = form->RichProgresso->document();
        for (QTextBlock b = log->begin(); b.isValid(); b = b.next()) {
            linhas << b.text();
            // An empty line has no text fragment to take a format from, so the format of the block
            // itself is used there.
            const QTextCharFormat f = b.begin() != b.end() ? b.begin().fragment().charFormat() : b.charFormat();
            negritos << (f.fontWeight() == QFont::Bold ? QStringLiteral("B") : QStringLiteral("-"));
            cores << f.foreground().color().name();
        }
        // what the EPEC list copies: the whole text, in its last line's colour
        form->copiarLog(copiaEPEC);
        return 0;
    });
    // Note 10 is found as an NF-e of the company's own even with the inbound-entry identifier set,
    // since the result below carries its number and status.
    g->fncSetIdentificador(edoc::kIdentificadorNotaEntrada);
    const edoc::TNFe r = g->gerenciarNFe(10);
    EXPECT_TRUE(presente);
    EXPECT_TRUE(global);
    EXPECT_TRUE(abaNFe);
    EXPECT_FALSE(abaNFSe);
    EXPECT_EQ(linhas, (QStringList{"Consultando...", "Autorizada", "", "Rejeição 539"}));
    // Black lines are normal weight and coloured ones bold: "Consultando..." gives "-",
    // "Autorizada" and "Rejeição 539" give "B". The empty third line is left out of the weight and
    // colour checks.
    EXPECT_EQ(negritos.mid(0, 2), (QStringList{"-", "B"}));
    EXPECT_EQ(negritos.last(), QStringLiteral("B"));
    EXPECT_EQ(cores.at(1), QColor(Qt::darkGreen).name());
    EXPECT_EQ(cores.last(), QColor(Qt::red).name());
    EXPECT_EQ(copiaEPEC.lines, (std::vector<ui::RecordingProgress::Line>{{"Consultando...\nAutorizada\n\nRejeição 539", QColor(Qt::red)}}));
    EXPECT_TRUE(dialogs.shown().empty()) << "no box outside the 5860 country code: " << dialogs.texts().join('|').toStdString();

    // the result holds only the three fields
    EXPECT_EQ(r.id_nota, 10);
    EXPECT_EQ(r.situacao, QStringLiteral("A"));
    EXPECT_EQ(r.descricao_situacao, QStringLiteral("Autorizada"));
    EXPECT_TRUE(r.NFe.isEmpty() && r.chave_acesso.isEmpty() && r.descricaoFormaEmissao.isEmpty());

    // closed: no global, the form freed
    EXPECT_EQ(edoc::F_eDoc_Nativo, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    // The first showing used up the form, so the manager refuses another one; a caller has to ask
    // the factory for a new manager for each showing.
    EXPECT_THROW(g->gerenciarNFe(10), Error) << "one showing operation per manager";
}

TEST_P(GerenciadorEdocNativoDb, WithTheCountryCode5860EveryLogLineAlsoOpensTheWarning)
{
    exec("UPDATE KAVRO.CONFIG_KAVRO SET CODIGO_PAIS_EMPRESA = 5860");
    ui::ScopedScriptedDialogs dialogs;
    auto g = nativo();
    TF_eDoc_Nativo* f = g->form();
    // Three lines are logged in this test but only two warnings open: the empty separator gives
    // none, while "Falha no envio" in red and "Nova" in black give one each. The text decides, not
    // the colour.
    f->exibirLog(QString(), Qt::black);
    f->exibirLog(QStringLiteral("Falha no envio"), Qt::red);
    EXPECT_EQ(f->RichProgresso->toPlainText(), QStringLiteral("\nFalha no envio")) << "a separator first is a line too";
    // Clearing brings back the state of an empty log, so the next line stands alone with no blank
    // line before it.
    f->limparLog();
    f->exibirLog(QStringLiteral("Nova"), Qt::black);
    EXPECT_EQ(f->RichProgresso->toPlainText(), QStringLiteral("Nova"));
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown().front().kind, ui::MessageKind::Warning);
    EXPECT_EQ(dialogs.shown().front().text,
              QStringLiteral("Ocorreu um erro ao tentar executar o processo solicitado. Segue abaixo o erro retornado.\rFalha no envio"));
}

// Opens one document of each kind and compares what the form shows. The simulator answers 107 for
// the normal server throughout, so differences come from the document and its company.
TEST_P(GerenciadorEdocNativoDb, TheEntryForOneNFeByItsKind)
{
    edoc::simulador::RegistroSefaz::global().defineStatus(edoc::moNormal, QStringLiteral("107"), QStringLiteral("Servico em Operacao"));
    // Copies of what the form showed, because the form no longer exists when the checks run.
    // grupoMotivo starts as true so that finding it hidden is a real observation.
    struct Visto {
        QStringList modos;
        QString sefaz, scan, rotulo22, ambiente;
        bool grupoMotivo = true, cancelamento = false, painel1 = false, impressao = false, guia = false, certificado = false;
        int altura = 0;
        QStringList motivos;
        bool desenhoFSDA = false;
    };
    // Each call makes its own dialogs and its own manager, since a manager shows its form only
    // once.
    const auto abre = [&](int id, double empresa, Visto& v) {
        ui::ScopedScriptedDialogs dialogs;
        auto g = nativo(empresa);
        dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
            auto& f = static_cast<TF_eDoc_Nativo&>(d);
            for (int i = 0; i < f.comboModo->count(); ++i)
                v.modos << f.comboModo->itemText(i);
            v.sefaz = f.lblSefaz->text();
            v.scan = f.lblScan->text();
            v.rotulo22 = f.Label22->text();
            v.ambiente = f.lblAmbiente->text();
            // isVisible is right here because the form is really on screen. Tests that never show
            // the form ask isVisibleTo(f), as every child of a hidden window answers false to
            // isVisible.
            v.grupoMotivo = f.GroupBoxMotivoContingencia->isVisible();
            v.cancelamento = f.GroupCancelamento->isVisible();
            v.painel1 = f.Panel1->isVisible();
            v.impressao = f.Pnl_Impressao->isVisible();
            v.guia = f.V_ExistGuiaRecolhimento;
            v.certificado = f.pnlVerificaCertificado->isVisible();
            v.altura = f.height();
            for (int i = 0; i < f.ComboBoxMotivoContingencia->count(); ++i)
                v.motivos << f.ComboBoxMotivoContingencia->itemText(i);
            v.desenhoFSDA = dynamic_cast<edoc::DesenhoModoEdoc*>(f.comboModo->itemDelegate()) != nullptr;
            return 0;
        });
        auto* form = g->form();
        g->gerenciarNFe(id);
        return std::make_pair(form, dialogs.texts());
    };

    Visto nfe;
    abre(10, 1, nfe);
    // FS-DA is missing from the NF-e list when it is not allowed, so index 1 is SVC-AN and index 2
    // is EPEC. The CT-e list keeps the entry and marks it as disabled instead, so an index does
    // not mean the same mode in both.
    EXPECT_EQ(nfe.modos, (QStringList{"Normal", "SVC-AN", "EPEC"}));
    EXPECT_EQ(nfe.rotulo22, QStringLiteral("Situação SVC-AN"));
    EXPECT_EQ(nfe.sefaz, QStringLiteral("Serviço em operação"));
    // The contingency server is asked only when the normal one is not in operation; after a 107
    // its label says it was not consulted.
    EXPECT_EQ(nfe.scan, QStringLiteral("Status do serviço não consultado - SEFAZ em Operação"));
    EXPECT_EQ(nfe.ambiente, QStringLiteral("Homologação"));
    EXPECT_FALSE(nfe.grupoMotivo);
    EXPECT_FALSE(nfe.cancelamento);
    EXPECT_TRUE(nfe.painel1);
    EXPECT_FALSE(nfe.impressao);
    EXPECT_TRUE(nfe.certificado);
    EXPECT_GE(nfe.altura, 605) << "605, or what the content needs";
    // "Falta de energia; SEFAZ fora do ar;" is split at the semicolons and trimmed, and the empty
    // piece after the last one is dropped: two entries, not three.
    EXPECT_EQ(nfe.motivos, (QStringList{"Falta de energia", "SEFAZ fora do ar"}));
    EXPECT_TRUE(nfe.desenhoFSDA) << "FS-DA not allowed: the owner-drawn box";

    Visto nfce;
    abre(11, 1, nfce);
    EXPECT_EQ(nfce.modos, QStringList{"Normal"});
    EXPECT_EQ(nfce.sefaz, QStringLiteral("Serviço em operação"));
    EXPECT_FALSE(nfce.grupoMotivo);

    Visto cancelada;
    // Status 'C' is what brings up the cancellation group, which stayed hidden for the authorized
    // note 10.
    abre(12, 1, cancelada);
    EXPECT_TRUE(cancelada.cancelamento);

    Visto gado;
    abre(13, 1, gado);
    EXPECT_TRUE(gado.guia) << "a cattle inbound NF-e whose order has a guide";

    Visto formulario;
    abre(20, 2, formulario);
    EXPECT_FALSE(formulario.painel1);
    EXPECT_TRUE(formulario.impressao);
    EXPECT_FALSE(formulario.certificado);
    EXPECT_LT(formulario.altura, nfe.altura) << "607 less the operations panel";
}

TEST_P(GerenciadorEdocNativoDb, TheAccessKeysMenuCopiesTheKey)
{
    ui::ScopedScriptedDialogs dialogs;
    auto g = nativo();
    QString copiada, menu;
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<TF_eDoc_Nativo&>(d);
        // Opens the key's menu through the click handler, with a position inside the label. The
        // action is then triggered directly, and the menu is hidden by hand because nobody clicks
        // it away.
        f.DBText4Click(f.DBText4, QPoint(10, 10));
        menu = f.ppChaveAcesso->actions().front()->text();
        f.ppChaveAcesso->actions().front()->trigger();
        f.ppChaveAcesso->hide();
        copiada = QGuiApplication::clipboard()->text();
        return 0;
    });
    g->gerenciarNFe(10);
    EXPECT_EQ(menu, QStringLiteral("Copiar Chave Acesso"));
    EXPECT_EQ(copiada, QStringLiteral("23261211222333000181550010000001011000001015"));
}

// The first opening inserts a row for the user's entity, 55, with a key already filled in; after
// the post, a second opening finds that row and edits it. Both go through the same query, whose
// state tells the two cases apart.
TEST_P(GerenciadorEdocNativoDb, TheUsersPrintingPreferencesAreOpenedForEditing)
{
    exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, ID_ENTIDADE) VALUES (900, 'João', 'joao', 55)");
    auto g = nativo();
    TF_eDoc_Nativo* f = g->form();
    f->abrirPreferenciasUsuario();
    db::Query& p = *f->Q_UsuarioPreferencias;
    ASSERT_EQ(p.state(), db::DatasetState::Insert) << "a user without a row gets a new one";
    EXPECT_GT(p.fieldByName(QStringLiteral("id_usuario_preferencias")).asFloat(), 0);
    EXPECT_EQ(p.fieldByName(QStringLiteral("id_entidade")).asInteger(), 55);
    p.fieldByName(QStringLiteral("impressora")).setAsString(QStringLiteral("Laser Faturamento"));
    p.fieldByName(QStringLiteral("utiliza_impressao_edoc")).setAsInteger(1);
    p.post();
    // A query of its own reads the table, so the check sees what reached the database and not the
    // values still held by the form's query.
    db::Query gravada(db());
    gravada.sql() << "SELECT IMPRESSORA, UTILIZA_IMPRESSAO_EDOC FROM KAVRO.USUARIO_PREFERENCIAS WHERE ID_ENTIDADE = 55";
    gravada.open();
    ASSERT_EQ(gravada.recordCount(), 1) << "the post applies and commits the row";
    EXPECT_EQ(gravada.fieldByName(QStringLiteral("IMPRESSORA")).asString(), QStringLiteral("Laser Faturamento"));
    f->abrirPreferenciasUsuario();
    EXPECT_EQ(p.state(), db::DatasetState::Edit);
    EXPECT_EQ(p.fieldByName(QStringLiteral("impressora")).asString(), QStringLiteral("Laser Faturamento"));

    // the certificate announced expired by a status reply shows on the communication-failure panel
    EXPECT_TRUE(f->verificaCertificadoVencido(QStringLiteral("AMBIENTE=Producao CERTIFICADO VENCIDO EM 01/12/2026")));
    EXPECT_TRUE(f->pnlStatusComunicacaoManager->isVisibleTo(f));
    EXPECT_FALSE(f->btnEnvia->isEnabled());
    EXPECT_TRUE(f->btnDocumentos->isEnabled());
    EXPECT_TRUE(f->MemoMensagemFalhaComunicacao->toPlainText().contains(QStringLiteral("Atenção! CERTIFICADO VENCIDO EM 01/12/2026")));
    // A reply without the notice undoes it all: the panel goes and sending is possible again, so a
    // renewed certificate needs no new form.
    EXPECT_FALSE(f->verificaCertificadoVencido(QStringLiteral("AMBIENTE=Producao MODOATUAL=Normal")));
    EXPECT_FALSE(f->pnlStatusComunicacaoManager->isVisibleTo(f));
    EXPECT_TRUE(f->btnEnvia->isEnabled());
}

// Needs no database, as the colours are computed from index, text and state alone. An FS-DA entry
// stays grey whether the last argument is true or false, while others go from black to white.
// Index 1 by itself does not make an entry grey, because in an NF-e list that place belongs to
// SVC-AN.
TEST(DesenhoModoEdoc, TheFSDAEntryIsGrey)
{
    EXPECT_EQ(edoc::DesenhoModoEdoc::cores(1, QStringLiteral("FS-DA (Desabilitado)"), false).first, QColor(Qt::gray));
    EXPECT_EQ(edoc::DesenhoModoEdoc::cores(1, QStringLiteral("FS-DA"), true), std::make_pair(QColor(Qt::gray), QColor(Qt::white)));
    EXPECT_EQ(edoc::DesenhoModoEdoc::cores(0, QStringLiteral("Normal"), false).first, QColor(Qt::black));
    EXPECT_EQ(edoc::DesenhoModoEdoc::cores(2, QStringLiteral("SVC-SP"), true).first, QColor(Qt::white));
    EXPECT_EQ(edoc::DesenhoModoEdoc::cores(1, QStringLiteral("SVC-AN"), false).first, QColor(Qt::black)) << "the second entry of an NF-e list";
}

TEST_P(GerenciadorEdocNativoDb, TheCattleGuideFlagLivesOnlyWhileShown)
{
    ui::ScopedScriptedDialogs dialogs;
    auto g = nativo();
    // A plain pointer is enough here: after gerenciarNFe returns, the form stays in memory until
    // the deferred delete is delivered, so the flag can still be read.
    TF_eDoc_Nativo* f = g->form();
    bool durante = false;
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog&) {
        durante = f->V_ExistGuiaRecolhimento;
        return 0;
    });
    g->gerenciarNFe(13);
    EXPECT_TRUE(durante);
    EXPECT_FALSE(f->V_ExistGuiaRecolhimento) << "the form is freed only once pending events run";
}

// Number 30 exists only as the note of inbound entry 600, so the form shows the document from that
// entry: the DF-e tab renamed " CTe ", the key stored with the entry, and three print buttons.
TEST_P(GerenciadorEdocNativoDb, AnImportedInboundCTeFromTheWorkspaceShowsOnlyItsPrints)
{
    ui::ScopedScriptedDialogs dialogs;
    auto g = nativo();
    QString aba, rotulo, chave;
    bool nfeVisivel = true, dfeVisivel = false;
    QStringList visiveis;
    int xImprime = 0, xPreview = 0, xExporta = 0, wExporta = 0, xRotulo = 0, legendaExporta = 0;
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<TF_eDoc_Nativo&>(d);
        aba = f.PageControl1->tabText(f.PageControl1->indexOf(f.TabSheetDFe));
        nfeVisivel = abaVisivel(f, f.TabSheetNFe);
        dfeVisivel = abaVisivel(f, f.TabSheetDFe);
        rotulo = f.LblDanfeDacte->text();
        chave = f.DBTextDFe4->text();
        // The search covers nested children too, and isVisible leaves out the buttons the form has
        // hidden for this case.
        for (QPushButton* b : f.Panel1->findChildren<QPushButton*>())
            if (b->isVisible())
                visiveis << b->text();
        xImprime = f.btnImprime->x();
        xPreview = f.btnPreview->x();
        xExporta = f.btnExportaXML->x();
        wExporta = f.btnExportaXML->width();
        // The width the caption needs: its text in the current font plus the button margin on both
        // sides.
        legendaExporta = f.btnExportaXML->fontMetrics().horizontalAdvance(f.btnExportaXML->text())
                         + 2 * f.btnExportaXML->style()->pixelMetric(QStyle::PM_ButtonMargin);
        xRotulo = f.LblDanfeDacte->x();
        return 0;
    });
    g->fncSetIdentificador(edoc::kIdentificadorNotaEntrada);
    const edoc::TNFe r = g->gerenciarNFe(30);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(aba, QStringLiteral(" CTe "));
    EXPECT_EQ(rotulo, QStringLiteral("DACTE"));
    EXPECT_FALSE(nfeVisivel);
    EXPECT_TRUE(dfeVisivel);
    EXPECT_EQ(chave.toStdString(), "23261299888777000166570010000004561000004567");
    // findChildren gives the order of creation and not of the screen, so the captions are sorted
    // before they are compared.
    visiveis.sort();
    EXPECT_EQ(visiveis, (QStringList{"Exporta XML", "Imprime", "Preview"}));
    EXPECT_EQ(xRotulo, 14);
    EXPECT_EQ(xImprime, 11);
    // The row is closed up for the buttons that remain: 11, 90 and 169 are 79 apart, which is a
    // button 75 wide and a gap of 4.
    EXPECT_EQ(xPreview, 90);
    EXPECT_EQ(xExporta, 169);
    // 75 wide at least, and as wide as its caption where the screen's font needs more
    EXPECT_GE(wExporta, 75);
    EXPECT_GE(wExporta, legendaExporta) << "\"Exporta XML\" shows its caption whole";
    EXPECT_EQ(r.id_nota, 0) << "no NF-e of its own";
}

// The imported inbound CT-e's "Preview", "Imprime" and "Exporta XML" go over the papers road the manager
// holds, with no question of the tabs' own.
TEST_P(GerenciadorEdocNativoDb, AnImportedInboundDocumentsPrintsGoOverThePapersRoad)
{
    ui::ScopedScriptedDialogs dialogs;
    auto g = nativo();
    QStringList pedidos;
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<TF_eDoc_Nativo&>(d);
        // Puts a recorder in place of the papers road the form uses, so each click adds a line to
        // pedidos and nothing is printed or written. It has to happen before the first click.
        trocaPapeis(f, pedidos);
        f.btnPreview->click();
        f.btnImprime->click();
        f.btnExportaXML->click();
        return 0;
    });
    g->fncSetIdentificador(edoc::kIdentificadorNotaEntrada);
    g->gerenciarNFe(30);
    // One request for each click, in click order, and marked as imported. The 4567 is also how the
    // key stored with entry 600 ends.
    EXPECT_EQ(pedidos, (QStringList{"importado Visualizar 4567", "importado Imprimir 4567", "importado Exportar 4567"}));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

// Widths and positions are fixed when the form is created, so the layout is checked without
// showing it. A longer caption or another font must widen its button and move its neighbours
// along.
TEST_P(GerenciadorEdocNativoDb, TheOperationButtonsShowTheirCaptionsInTheirRowsWithoutOverlapping)
{
    auto g = nativo();
    TF_eDoc_Nativo& f = *g->form();
    // the rows of the operations and of the extras, left to right
    const std::vector<std::vector<QPushButton*>> linhas{{f.btnEnvia, f.btnResolve, f.btnCancela},
                                                        {f.btnImprime, f.btnPreview, f.btnReenviaEmail},
                                                        {f.btnExportaXML, f.btnInutiliza, f.btnEncerra},
                                                        {f.btnDocumentos, f.btnCertificados, f.btnComprovante},
                                                        {f.BtnMonitoramento, f.btnTermoCompromisso}};
    for (const auto& linha : linhas) {
        for (std::size_t i = 0; i < linha.size(); ++i) {
            const QPushButton* b = linha[i];
            SCOPED_TRACE(b->text().toStdString());
            EXPECT_GE(b->width(), 75);
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin))
                << "caption cut";
            if (i == 0)
                continue;
            EXPECT_EQ(b->y(), linha[0]->y());
            // QRect::right() is x + width - 1, so buttons that merely touch pass: one at x 11 and
            // 75 wide ends at 85, and the next may start at 86.
            EXPECT_GT(b->x(), linha[i - 1]->geometry().right()) << "overlaps " << linha[i - 1]->text().toStdString();
        }
    }
}

TEST_P(GerenciadorEdocNativoDb, WithoutAnOwnNFeBothWarningsShowAndTheFormIsNot)
{
    // The identifier makes no difference when the number is found nowhere; both runs must end with
    // the same two warnings, in this order.
    for (const QString& identificador : {edoc::kIdentificadorNotaEntrada, QStringLiteral("outro")}) {
        ui::ScopedScriptedDialogs dialogs;
        bool mostrado = false;
        dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog&) {
            mostrado = true;
            return 0;
        });
        auto g = nativo();
        g->fncSetIdentificador(identificador);
        const edoc::TNFe r = g->gerenciarNFe(4040);
        EXPECT_FALSE(mostrado);
        EXPECT_EQ(dialogs.texts(), (QStringList{"Não foi encontrado nenhum documento eletrônico a ser gerenciado",
                                                "Nenhum documento eletrônico (Próprio) a ser gerenciado"}))
            << identificador.toStdString();
        // Nothing found is reported as number 0, not as an exception, so a caller must test the
        // number before using the result.
        EXPECT_EQ(r.id_nota, 0);
        EXPECT_EQ(edoc::F_eDoc_Nativo, nullptr) << "the global is released with the form";
    }
}

// An order has a single warning, while an unknown NF-e number gives two. The flags are read
// afterwards to see that a call that shows nothing leaves them off.
TEST_P(GerenciadorEdocNativoDb, APurchaseOrderWithoutDocumentsOnlyWarns)
{
    ui::ScopedScriptedDialogs dialogs;
    bool mostrado = false;
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog&) {
        mostrado = true;
        return 0;
    });
    auto g = nativo();
    TF_eDoc_Nativo* f = g->form();
    g->gerenciarOrdemCompra(4242);
    EXPECT_FALSE(mostrado);
    EXPECT_EQ(dialogs.texts(), QStringList{"Nenhum documento eletrônico (Próprio) a ser gerenciado"});
    EXPECT_FALSE(f->V_ExistGuiaRecolhimento);
    EXPECT_FALSE(f->V_ValidaSigSifApuracaoFechamentoAbate);
}

TEST_P(GerenciadorEdocNativoDb, ThePurchaseOrderListsItsSettlementsNFe)
{
    ui::ScopedScriptedDialogs dialogs;
    // Starting values that cannot pass by themselves: -1 rows, and the SIGSIF flag already on
    // although it is expected off.
    int linhas = -1;
    bool guia = false, sigsif = true;
    QString valor;
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<TF_eDoc_Nativo&>(d);
        linhas = f.Q_OrdemCompra->recordCount();
        guia = f.V_ExistGuiaRecolhimento;
        sigsif = f.V_ValidaSigSifApuracaoFechamentoAbate;
        valor = f.Q_OrdemCompra->fieldByName(QStringLiteral("VALOR_TOTAL")).displayText();
        return 0;
    });
    auto g = nativo();
    g->gerenciarOrdemCompra(77);
    EXPECT_EQ(linhas, 1);
    EXPECT_TRUE(guia);
    EXPECT_FALSE(sigsif);
    // The value seeded as 9000 is read through displayText, so this checks the field's display
    // format and not only the number.
    EXPECT_EQ(valor, QStringLiteral("9.000,00"));
}

// A load list is chosen through rows of key 14 in CLAUSULA_IN, which the caller inserts before the
// call. They must be gone afterwards on every path, or the next list opened would pick up the old
// selection as well.
TEST_P(GerenciadorEdocNativoDb, TheLoadListKeyIsClearedWhateverHappens)
{
    const auto chaves14 = [&] {
        db::Query q(db());
        q.sql() << "SELECT COUNT(*) N FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 14";
        q.open();
        return q.fieldByName(QStringLiteral("N")).asInteger();
    };
    ui::ScopedScriptedDialogs dialogs;
    {
        // 9999 is a load list without notes, so the call ends without showing a form and the
        // clearing is checked on that path.
        core::insereClausulaIn(14, 9999.0);
        auto g = nativo();
        g->gerenciarRomaneio();
        EXPECT_EQ(chaves14(), 0) << "after an empty list";
    }
    {
        core::insereClausulaIn(14, 9999.0);
        auto g = nativo();
        // The query is replaced by one on a table that does not exist, so opening it raises. The
        // error must reach the caller, and the key must still have been cleared on the way out.
        g->form()->Q_Romaneio->sql().clear();
        g->form()->Q_Romaneio->sql() << "SELECT * FROM KAVRO_NFE.TABELA_QUE_NAO_EXISTE";
        EXPECT_ANY_THROW(g->gerenciarRomaneio());
        EXPECT_EQ(chaves14(), 0) << "after an error";
    }
}

TEST_P(GerenciadorEdocNativoDb, SelectAllOverFiftyOneLoadListRowsAsksAndMarksInTheGridsOrder)
{
    // Fifty-one notes, one above the limit of 50 in the question. Note 1000+i has document number
    // 5000+i and hangs on load list 300 through outbound entry 7000+i, so the lowest number, 5001,
    // is note 1001.
    for (int i = 1; i <= 51; ++i) {
        exec(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, ESPECIE, SERIE, NUMERO_DOCUMENTO,"
                            " SITUACAO, FORMA_EMISSAO) VALUES (%1, 1, 1, 'NFE', '1', %2, 'A', 1)")
                 .arg(1000 + i)
                 .arg(5000 + i));
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO)"
                            " VALUES (%1, 1, %2, 300)")
                 .arg(7000 + i)
                 .arg(1000 + i));
    }
    struct Caso {
        ui::Button resposta;
        int marcadas;
    } const casos[] = {{ui::Button::Yes, 50}, {ui::Button::No, 51}};
    for (const Caso& c : casos) {
        // Inserted again in each pass, because the manager clears the key every time it opens a
        // load list.
        core::insereClausulaIn(14, 300.0);
        ui::ScopedScriptedDialogs dialogs;
        QList<int> marcadas, invertidas, desmarcadas;
        QStringList perguntas;
        dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
            auto& f = static_cast<TF_eDoc_Nativo&>(d);
            // the grid shows the list by document number, descending: the walk follows the grid
            f.cxGridRomaneio->sortByColumn(2, Qt::DescendingOrder);
            // The answer has to be queued before the click, since the question opens and closes
            // inside it.
            dialogs.answer(c.resposta);
            f.b_SelecionarTodos->click();
            for (const auto& m : dialogs.shown())
                perguntas << m.caption + QStringLiteral(": ") + m.text;
            // Walks the query itself and collects the marked notes in its order, so the cursor is
            // left at the end; the buttons clicked next must work from any position.
            const auto marcados = [&f] {
                QList<int> ids;
                for (f.Q_Romaneio->first(); !f.Q_Romaneio->eof(); f.Q_Romaneio->next())
                    if (f.Q_Romaneio->fieldByName(QStringLiteral("SEL")).asInteger() == 1)
                        ids << f.Q_Romaneio->fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger();
                return ids;
            };
            marcadas = marcados();
            f.b_InverterSelecao->click();
            invertidas = marcados();
            f.b_DesmarcarTodos->click();
            desmarcadas = marcados();
            return 0;
        });
        auto g = nativo();
        g->gerenciarRomaneio();
        EXPECT_EQ(perguntas, QStringList{QStringLiteral("Atenção: Deseja selecionar apenas as 50 primeiras NFe´s ?")});
        ASSERT_EQ(marcadas.size(), c.marcadas);
        // With Yes, the descending grid gives notes 1051 down to 1002 the mark and stops before
        // 1001, so inverting leaves 1001 alone. With No, all 51 are marked and inverting leaves
        // none.
        if (c.marcadas == 50) {
            EXPECT_FALSE(marcadas.contains(1001)) << "the lowest number is the grid's last row";
            EXPECT_EQ(invertidas, QList<int>{1001});
        } else {
            EXPECT_TRUE(invertidas.isEmpty());
        }
        EXPECT_TRUE(desmarcadas.isEmpty());
    }
}

// Three managers one after the other share the same files, so each sees what the one before left
// there. The inner blocks end a manager before the next is created.
TEST_P(GerenciadorEdocNativoDb, CreationReadsAndWritesTheWorkstationFiles)
{
    const QString nfeConfig = pasta_->caminho(QStringLiteral("nfeConfig.ini"));
    {
        auto g = nativo();
        // With no value in the file, creation uses 5000 and 2 and also writes them back, so the
        // file shows the values in force from then on.
        EXPECT_EQ(g->form()->FIntervaloConsultaSefaz, 5000);
        EXPECT_EQ(g->form()->FNumeroTentativas, 2);
        EXPECT_EQ(edoc::valorIniTexto(nfeConfig, QStringLiteral("NFe"), QStringLiteral("IntervaloConsulta")), QStringLiteral("5000"));
        EXPECT_EQ(edoc::valorIniTexto(nfeConfig, QStringLiteral("NFe"), QStringLiteral("NumeroTentativas")), QStringLiteral("2"));
        EXPECT_EQ(edoc::valorIniTexto(nfeConfig, QStringLiteral("Componente"), QStringLiteral("Ambiente")), QStringLiteral("Homologacao"));
        QComboBox* caixa = g->form()->cmbImpressoras;
        EXPECT_EQ(caixa->count(), 3) << "the printers and an empty last entry";
        EXPECT_EQ(caixa->itemText(2), QString());
        EXPECT_EQ(caixa->currentIndex(), 2) << "no printer remembered: the empty entry is the one equal";
        caixa->setCurrentIndex(1);
        // Called by hand because choosing an index in code opens no list and so closes none. This
        // is the step that keeps the printer for the next manager.
        g->form()->cmbImpressorasCloseUp();
    }
    {
        auto g = nativo();
        EXPECT_EQ(g->form()->cmbImpressoras->currentText(), QStringLiteral("Expedição")) << "the printer remembered by the manager before";
        EXPECT_EQ(g->form()->FNomeImpressora, QStringLiteral("Expedição"));
    }
    // A value that is not a whole number. It has to be written before the manager is created, as
    // that is when the file is read.
    edoc::defineValorIniTexto(nfeConfig, QStringLiteral("NFe"), QStringLiteral("IntervaloConsulta"), QStringLiteral("5s"));
    QStringList erros;
    // The error of a failed creation goes to the application's handler and does not leave the
    // factory, so the test listens there. The manager still exists afterwards, but the steps after
    // the failing one were not carried out.
    ScopedApplicationErrorHandler handler([&](const std::exception& e) { erros << exceptionMessage(e); });
    auto g = nativo();
    EXPECT_EQ(erros, QStringList{"'5s' não é um número inteiro válido."});
    EXPECT_EQ(g->form()->cmbImpressoras->currentIndex(), -1) << "the creation stopped before the printer";
}

// The limit is the company's 30 days and counts strictly: with 30 days left there is no notice,
// with 29 there is. Day 0 and days already past have sentences of their own, and the date itself
// is shown in every case.
TEST_P(GerenciadorEdocNativoDb, TheCertificateNoticeOfTheNFeComponent)
{
    auto& sefaz = edoc::simulador::RegistroSefaz::global();
    const QDate hoje = QDate::currentDate();
    struct Caso {
        int dias;
        const char* aviso;
    } const casos[] = {{30, ""}, {29, "Faltam 29 Dia(s) para vencer o Certificado Digital!"}, {0, "O Certificado Digital Vence Hoje!"},
                       {-1, "O Certificado Digital expirou!"}};
    ui::ScopedScriptedDialogs dialogs;
    for (const Caso& c : casos) {
        sefaz.defineVencimentoCertificado(kCnpjNativo, hoje.addDays(c.dias));
        auto g = nativo();
        TF_eDoc_Nativo* f = g->form();
        // The form is not shown here, so the test does by hand what the entry operation would:
        // choose the note, open it, then read the parameters that hold the limit of days.
        f->Q_NFe->paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(10);
        f->Q_NFe->open();
        f->abrirParametros();
        f->VerificaVencimentoCertificado(QStringLiteral("nfe"));
        EXPECT_EQ(f->lblInfoCertificado->text(), QString::fromUtf8(c.aviso)) << c.dias;
        EXPECT_EQ(f->lblInfoDataCertificado->text(), hoje.addDays(c.dias).toString(QStringLiteral("dd/MM/yyyy")));
        // No certificate is found for this kind, so the notice of the NF-e component must be
        // replaced and not left standing.
        f->VerificaVencimentoCertificado(QStringLiteral("nfse"));
        EXPECT_EQ(f->lblInfoCertificado->text(), QStringLiteral("Data de Validade do Certificado não encontrada!"));
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_P(GerenciadorEdocNativoDb, TheServerConsultsRestoreTheComponentsMode)
{
    auto& sefaz = edoc::simulador::RegistroSefaz::global();
    auto g = nativo();
    TF_eDoc_Nativo* f = g->form();
    // Starts from a mode that no consult uses, so that the checks after each call show it was put
    // back. A component left in the consulted mode would send the next document through the wrong
    // server.
    f->spdNFe->SetModoOperacao(edoc::moEPEC);

    sefaz.defineStatus(edoc::moNormal, QStringLiteral("107"), QStringLiteral("Servico em Operacao"));
    f->consultarStatusServicoNFe();
    EXPECT_EQ(f->lblSefaz->text(), QStringLiteral("Serviço em operação"));
    EXPECT_EQ(f->lblScan->text(), QStringLiteral("Status do serviço não consultado - SEFAZ em Operação"));
    EXPECT_EQ(f->spdNFe->ModoOperacao(), edoc::moEPEC);

    // Only 107 is turned into the form's own sentence; for another code the server's text is shown
    // as received. With the normal server stopped, the contingency server is now asked too.
    sefaz.defineStatus(edoc::moNormal, QStringLiteral("108"), QStringLiteral("Servico Paralisado Momentaneamente"));
    sefaz.defineStatus(edoc::moSVCAN, QStringLiteral("107"), QStringLiteral("Servico em Operacao"));
    f->consultarStatusServicoNFe();
    EXPECT_EQ(f->lblSefaz->text(), QStringLiteral("Servico Paralisado Momentaneamente"));
    EXPECT_EQ(f->lblScan->text(), QStringLiteral("Serviço em operação")) << "the state's SVC-AN server";
    EXPECT_EQ(f->spdNFe->ModoOperacao(), edoc::moEPEC);

    // A consult that fails is not raised: each label gets the same sentence, and the mode is put
    // back here as well.
    sefaz.defineFalhaStatus(edoc::moNormal, QStringLiteral("sem rede"));
    sefaz.defineFalhaStatus(edoc::moSVCAN, QStringLiteral("sem rede"));
    f->consultarStatusServicoNFe();
    EXPECT_EQ(f->lblSefaz->text(), QStringLiteral("Não foi possível verificar o status do serviço"));
    EXPECT_EQ(f->lblScan->text(), QStringLiteral("Não foi possível verificar o status do serviço"));
    EXPECT_EQ(f->spdNFe->ModoOperacao(), edoc::moEPEC);
}

TEST_P(GerenciadorEdocNativoDb, TheConsultsOfTheOtherKinds)
{
    auto& sefaz = edoc::simulador::RegistroSefaz::global();
    sefaz.defineStatus(edoc::moNormal, QStringLiteral("107"), QStringLiteral("Servico em Operacao"));
    sefaz.defineStatus(edoc::moSVCSP, QStringLiteral("108"), QStringLiteral("Servico Paralisado"));
    sefaz.defineFalhaStatus(edoc::moContingencia, QStringLiteral("sem rede"));
    auto g = nativo();
    TF_eDoc_Nativo* f = g->form();

    // The state picks the contingency server: SP uses SVC-SP. Unlike the NF-e, the CT-e asks it
    // even though the normal server answered 107.
    f->spdCTe->configuracao().UF = QStringLiteral("SP");
    f->spdCTe->SetModoOperacao(edoc::moFSDA);
    f->consultarStatusServicoCTe();
    EXPECT_EQ(f->lblSefaz->text(), QStringLiteral("Serviço em operação"));
    EXPECT_EQ(f->lblScan->text(), QStringLiteral("Servico Paralisado")) << "SP's SVC-SP server, consulted always";
    EXPECT_EQ(f->spdCTe->ModoOperacao(), edoc::moFSDA);
    // "EX" has no contingency server, so the label says so instead of keeping the text of the
    // consult before.
    f->spdCTe->configuracao().UF = QStringLiteral("EX");
    f->consultarStatusServicoCTe();
    EXPECT_EQ(f->lblScan->text(), QStringLiteral("UF não possui servidor de SCAN"));

    // The MDF-e takes its second status from the moContingencia server, the one set to fail above.
    // A failure there leaves the normal server's result untouched.
    f->consultarStatusServicoMDFe();
    EXPECT_EQ(f->lblSefaz->text(), QStringLiteral("Serviço em operação"));
    EXPECT_EQ(f->lblScan->text(), QStringLiteral("Não foi possível verificar o status do serviço"));
    EXPECT_EQ(f->spdMDFe->ModoOperacao(), edoc::moNormal);

    // A new form has no NFC-e component, so it is created here before the consult uses it.
    f->spdNFCe = edoc::criarSpdNFCe(1);
    f->lblScan->setText(QStringLiteral("antes"));
    f->exibirStatusNFCe();
    EXPECT_EQ(f->lblSefaz->text(), QStringLiteral("Serviço em operação"));
    EXPECT_EQ(f->lblScan->text(), QStringLiteral("antes")) << "the NFC-e has its normal server only";
}

// Asking for the status disables the button, and a timer normally enables it again. With an
// expired certificate that timer is not started, so the button stays off and the log keeps its
// line.
TEST_P(GerenciadorEdocNativoDb, AnExpiredCertificateKeepsTheRefreshDisabled)
{
    ui::ScopedScriptedDialogs dialogs;
    auto& sefaz = edoc::simulador::RegistroSefaz::global();
    for (int dias : {-1, 10}) {
        sefaz.defineVencimentoCertificado(kCnpjNativo, QDate::currentDate().addDays(dias));
        auto g = nativo();
        TF_eDoc_Nativo* f = g->form();
        f->carregarModosNFe();
        f->comboModo->setCurrentIndex(0);
        // Stopped first, so that an active timer afterwards can only have been started by the
        // update itself.
        f->TimerAtualizaStatus->stop();
        f->atualizarStatusNFe();
        EXPECT_FALSE(f->btnAtualizaStatus->isEnabled()) << dias;
        EXPECT_EQ(f->TimerAtualizaStatus->isActive(), dias > 0) << "the timer enables the button again only with a valid certificate";
        EXPECT_EQ(f->RichProgresso->toPlainText().isEmpty(), dias > 0) << "the log keeps its line with an expired one";
        f->TimerAtualizaStatusTimer();
        EXPECT_TRUE(f->btnAtualizaStatus->isEnabled());
    }
}

TEST_P(GerenciadorEdocNativoDb, TheModeBoxWithoutFSDA)
{
    ui::ScopedScriptedDialogs dialogs;
    auto g = nativo();
    TF_eDoc_Nativo* f = g->form();
    f->vPermiteContigenciaFSDA = false;
    f->spdCTe->configuracao().UF = QStringLiteral("SP");
    f->carregarModosCTe();
    QStringList itens;
    for (int i = 0; i < f->comboModo->count(); ++i)
        itens << f->comboModo->itemText(i);
    // For the CT-e a forbidden FS-DA keeps its place with a suffix, so the indexes after it are
    // the same whether FS-DA is allowed or not.
    EXPECT_EQ(itens, (QStringList{"Normal", "FS-DA (Desabilitado)", "SVC-SP", "EPEC", "NFF"}));
    EXPECT_EQ(f->Label22->text(), QStringLiteral("Situação SVC-SP"));
    f->desabilitarItemModo(f->comboModo, 1, true);
    EXPECT_EQ(f->comboModo->itemText(1), QStringLiteral("FS-DA (Desabilitado)")) << "marked once";

    // The change at "Normal" is what the box remembers. When entry 1 is then chosen, the change
    // handler puts index 0 back without a message; the warning comes only from the close-up, which
    // also raises Abort so that nothing after it runs.
    f->comboModo->setCurrentIndex(0);
    f->comboModoChange();
    f->comboModo->setCurrentIndex(1);
    f->comboModoChange();
    EXPECT_EQ(f->comboModo->currentIndex(), 0) << "a disabled entry puts the box back";
    f->comboModo->setCurrentIndex(1);
    EXPECT_THROW(f->comboModoCloseUp(), Abort);
    EXPECT_EQ(f->comboModo->currentIndex(), 0);
    EXPECT_EQ(dialogs.texts(), QStringList{"O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais."});

    edoc::TFormaEmissao forma;
    // The entry's text, not its position, must be thought of here: entry 3 is EPEC and gives code
    // 2, entry 4 is NFF and gives code 3. The same record is passed to all three calls, so the
    // last check can show that an index of -1 leaves it as it was.
    f->comboModo->setCurrentIndex(3);
    f->formaEmissaoCTe(forma);
    EXPECT_EQ(forma.codigo, 2);
    f->comboModo->setCurrentIndex(4);
    f->formaEmissaoCTe(forma);
    EXPECT_EQ(forma.codigo, 3);
    EXPECT_EQ(forma.descricao, QStringLiteral("NFF"));
    f->comboModo->setCurrentIndex(-1);
    f->formaEmissaoCTe(forma);
    EXPECT_EQ(forma.codigo, 3) << "with no entry chosen the record stays";

    // an NF-e company without FS-DA chooses its SVC entry: the question, answered No
    f->carregarModosNFe();
    f->comboModo->setCurrentIndex(1);
    f->comboModoChange();
    EXPECT_EQ(f->comboModo->currentIndex(), 1);
    dialogs.answer(ui::Button::No);
    f->comboModoCloseUp();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Deseja realmente mudar o Modo de Transmissão?"));

    // with FS-DA allowed nothing is marked
    f->vPermiteContigenciaFSDA = true;
    f->carregarModosCTe();
    f->desabilitarItemModo(f->comboModo, 1, true);
    EXPECT_EQ(f->comboModo->itemText(1), QStringLiteral("FS-DA"));
    EXPECT_FALSE(edoc::itemModoDesabilitado(f->comboModo, 1));
}

TEST_P(GerenciadorEdocNativoDb, ChangingTheNFeModeAndReadingTheServicesStatus)
{
    ui::ScopedScriptedDialogs dialogs;
    auto g = nativo();
    TF_eDoc_Nativo* f = g->form();
    // With the CT-e tab out of the way the change is applied to the NF-e component, as the mode
    // checked below shows.
    f->PageControl1->setTabVisible(f->PageControl1->indexOf(f->TabSheetCTe), false);
    f->Q_NFe->paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(10);
    f->Q_NFe->open();
    f->abrirParametros();
    f->carregarModosNFe();
    f->carregarMotivosContingencia(QStringLiteral("A;B"));
    // Index 2 is EPEC in this list. The Yes is queued first, because the close-up asks before it
    // changes the mode.
    f->comboModo->setCurrentIndex(2);
    dialogs.answer(ui::Button::Yes);
    f->comboModoCloseUp();
    EXPECT_EQ(f->spdNFe->ModoOperacao(), edoc::moEPEC);
    EXPECT_TRUE(f->GroupBoxMotivoContingencia->isVisibleTo(f));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Modo de Emissão alterado com sucesso para Contingência EPEC\rInforme o Motivo da Contingência."));
    f->ComboBoxMotivoContingencia->setCurrentIndex(1);
    // Going back to normal also drops the chosen reason and hides its group, so an old reason
    // cannot be written with a later document.
    f->alterarModoNFe(QStringLiteral("Normal"));
    EXPECT_EQ(f->spdNFe->ModoOperacao(), edoc::moNormal);
    EXPECT_EQ(f->ComboBoxMotivoContingencia->currentIndex(), -1);
    EXPECT_FALSE(f->GroupBoxMotivoContingencia->isVisibleTo(f));

    f->comboModo->clear();
    // A list of the test's own, with entries the status reply can name.
    f->comboModo->addItems({"Normal", "FS-DA", "SCAN", "EPEC"});
    f->comboModo->setCurrentIndex(0);
    // MODOATUAL=FS chooses entry 1, "FS-DA", and shows the reasons. For the two servers the first
    // four characters are skipped, so "xxxxEm operacao" gives "Em operacao", and the bracketed
    // part at the end of NORMAL is left out as well.
    EXPECT_EQ(f->validarStatus(QStringLiteral("AMBIENTE=Producao MODOATUAL=FS SCAN=xxxxEm operacao NORMAL=xxxxParalisado [Estatística]")),
              QStringLiteral("FS"));
    EXPECT_EQ(f->comboModo->currentIndex(), 1);
    EXPECT_TRUE(f->GroupBoxMotivoContingencia->isVisibleTo(f));
    EXPECT_EQ(f->lblAmbiente->text(), QStringLiteral("Producao"));
    EXPECT_EQ(f->lblScan->text(), QStringLiteral("Em operacao"));
    EXPECT_EQ(f->lblSefaz->text(), QStringLiteral("Paralisado"));
    // The mode's name is compared with its case: "normal" is not "Normal", so entry 1 stays
    // chosen.
    f->validarStatus(QStringLiteral("AMBIENTE=Producao MODOATUAL=normal SCAN=xxxx- NORMAL=xxxx-"));
    EXPECT_EQ(f->comboModo->currentIndex(), 1) << "a name the box does not know leaves the index";

    // What stands after the delimiter is trimmed and logged; the "OK" in front of it is not.
    f->validarModo(QStringLiteral("OK| Modo alterado "));
    EXPECT_EQ(f->RichProgresso->toPlainText(), QStringLiteral("Modo alterado"));
}

TEST_P(GerenciadorEdocNativoDb, TheEpecAlertAndTimer)
{
    ui::ScopedScriptedDialogs dialogs;
    exec("UPDATE KAVRO_NFE.PARAMETROS SET ATIVA_CONTROLE_EPEC = 1, CONTROLE_EPEC_INTERVALO = 5 WHERE CODIGO_EMPRESA = 1");
    // Each key is a fixed part of 32 digits and the counter padded to 12, 44 in all; for i = 2 it
    // ends in 000000000002. Digits 21 and 22 are the model, 55 here.
    for (int i = 0; i < 3; ++i)
        exec(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, FORMA_EMISSAO, CHAVE_ACESSO)"
                            " VALUES (%1, 1, 'P', 4, '23261211222333000181550010000003%2')")
                 .arg(300 + i)
                 .arg(i, 12, 10, QLatin1Char('0')));
    // a model-65 key in EPEC does not count
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, FORMA_EMISSAO, CHAVE_ACESSO)"
         " VALUES (310, 1, 'P', 4, '23261211222333000181650010000003101000003105')");
    auto g = nativo();
    TF_eDoc_Nativo* f = g->form();
    f->Q_NFe->paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(10);
    f->Q_NFe->open();
    f->abrirParametros();
    f->HabilitarControleContingenciaEPEC(true);
    EXPECT_TRUE(f->TimerStandBy->isActive());
    // The parameter is in minutes and the timer in milliseconds: 5 x 60 x 1000 = 300000.
    EXPECT_EQ(f->TimerStandBy->interval(), 300000);
    f->TrataIndicadoresContingencia({1, QStringLiteral("Normal"), {}});
    // Four notes are pending with emission form 4, but the key of note 310 has 65 at digits 21 and
    // 22, so the count is 3.
    EXPECT_EQ(f->lblTextoDocumentosPendentes->text(), QStringLiteral("Documentos em Contingência não Autorizados: 3 (Transmitir)"));
    EXPECT_TRUE(f->pnlAlerta->isVisibleTo(f));
    f->TrataIndicadoresContingencia({4, QStringLiteral("EPEC"), {}});
    EXPECT_EQ(f->lblTextoDocumentosPendentes->text(), QStringLiteral("Documentos em Contingência não Autorizados: 3 (Transmitir)"))
        << "another form changes nothing";

    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE FORMA_EMISSAO = 4");
    f->TrataIndicadoresContingencia({1, QStringLiteral("Normal"), {}});
    EXPECT_EQ(f->lblTextoDocumentosPendentes->text(), QStringLiteral("Documentos em Contingência não Autorizados: 0 (Transmitir)"));
    EXPECT_FALSE(f->pnlAlerta->isVisibleTo(f));

    // a failing count: the bar as for none, the error raised
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE FORMA_EMISSAO = 4");
    f->TrataIndicadoresContingencia({1, QStringLiteral("Normal"), {}});
    ASSERT_TRUE(f->pnlAlerta->isVisibleTo(f));
    // Takes the connection away so that the count fails. The alias must be back before the next
    // statement that needs the database.
    db::Database::removeAlias(QStringLiteral("Data_Base"));
    EXPECT_ANY_THROW(f->TrataIndicadoresContingencia({1, QStringLiteral("Normal"), {}}));
    db::Database::setAlias(QStringLiteral("Data_Base"), db());
    EXPECT_FALSE(f->pnlAlerta->isVisibleTo(f));
    EXPECT_EQ(f->lblTextoDocumentosPendentes->text(), QStringLiteral("Documentos em Contingência não Autorizados: 0 (Transmitir)"));

    // no interval: the warning and no timer; the control off: no timer whatever is asked
    exec("UPDATE KAVRO_NFE.PARAMETROS SET CONTROLE_EPEC_INTERVALO = 0 WHERE CODIGO_EMPRESA = 1");
    // The form works with the parameters it has read, so an update in the table counts only after
    // they are read again.
    f->abrirParametros();
    // The timer was started earlier in this test; besides warning and raising Abort, the call must
    // leave it stopped.
    EXPECT_THROW(f->HabilitarControleContingenciaEPEC(true), Abort);
    EXPECT_FALSE(f->TimerStandBy->isActive());
    EXPECT_EQ(dialogs.texts().last(), edoc::kAvisoIntervaloEPEC);
    exec("UPDATE KAVRO_NFE.PARAMETROS SET ATIVA_CONTROLE_EPEC = 0, CONTROLE_EPEC_INTERVALO = 5 WHERE CODIGO_EMPRESA = 1");
    f->abrirParametros();
    f->HabilitarControleContingenciaEPEC(true);
    EXPECT_FALSE(f->TimerStandBy->isActive());
}

TEST_P(GerenciadorEdocNativoDb, TheOperationButtonsAndTheEmissionFormsWrite)
{
    auto g = nativo();
    TF_eDoc_Nativo* f = g->form();
    // The first argument governs the operations, the second keeps the extra buttons usable while
    // the operations are off. That gives three cases: extras only, nothing, and operations on.
    f->habilitarBotoes(false, true);
    EXPECT_FALSE(f->btnEnvia->isEnabled());
    EXPECT_FALSE(f->btnAtualizaStatus->isEnabled());
    for (QPushButton* extra : {f->btnObservacoesRomaneio, f->btnDocumentos, f->btnTermoCompromisso, f->btnObservacoesOrdemCompra, f->btnComprovante})
        EXPECT_TRUE(extra->isEnabled()) << extra->objectName().toStdString();
    f->habilitarBotoes(false, false);
    EXPECT_FALSE(f->btnComprovante->isEnabled());
    f->habilitarBotoes(true, false);
    EXPECT_TRUE(f->btnEnvia->isEnabled());

    f->carregarMotivosContingencia(QStringLiteral("Queda de energia;"));
    // The reason is taken from the box when the emission form is written, so it has to be chosen
    // before; the form and the justification end up in the same row.
    f->ComboBoxMotivoContingencia->setCurrentIndex(0);
    f->setarFormaEmissaoNFe(10, 6);
    db::Query q(db());
    q.sql() << "SELECT FORMA_EMISSAO, JUSTIFICATIVA_CONTINGENCIA FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 10";
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger(), 6);
    EXPECT_EQ(q.fieldByName(QStringLiteral("JUSTIFICATIVA_CONTINGENCIA")).asString(), QStringLiteral("Queda de energia"));

    // A note that does not exist counts as model 55, so callers get a model in every case.
    EXPECT_EQ(f->modeloDocumentoNFe(4040), QStringLiteral("55"));
    EXPECT_EQ(f->tipoDocumentoNFe(13), 0);
    EXPECT_EQ(f->tipoDocumentoNFe(10), 1);
    // The answer depends on the current tab and not only on which tabs are offered: the trip tab
    // made visible changes nothing until it is the one in front.
    f->PageControl1->setTabVisible(f->PageControl1->indexOf(f->TabSheetCTe), false);
    f->PageControl1->setCurrentWidget(f->TabSheetNFe);
    EXPECT_FALSE(f->abaCTeVisivel());
    f->PageControl1->setTabVisible(f->PageControl1->indexOf(f->TabSheetViagem), true);
    EXPECT_FALSE(f->abaCTeVisivel()) << "a trip tab not showing";
    f->PageControl1->setCurrentWidget(f->TabSheetViagem);
    EXPECT_TRUE(f->abaCTeVisivel());
}

TEST_P(GerenciadorEdocNativoDb, TheServiceConnectionCarriesTheCredentialsOnlyInItsHeader)
{
    FakeEdocService servico;
    servico.defineCredenciais(kCnpjNativo, QStringLiteral("FRIGO"), QStringLiteral("edoc"), QStringLiteral("Segredo#1"));
    // The fake service listens on a port known only now, so it is stored before the parameters are
    // read; host and port are then joined into the server address.
    exec(QStringLiteral("UPDATE KAVRO_NFE.PARAMETROS SET EDOC_PORTA = %1 WHERE CODIGO_EMPRESA = 1").arg(servico.porta()));
    auto g = nativo();
    TF_eDoc_Nativo* f = g->form();
    f->Q_NFe->paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(10);
    f->Q_NFe->open();
    f->abrirParametros();
    EXPECT_EQ(f->servico.ServerURL, QStringLiteral("http://127.0.0.1:%1").arg(servico.porta()));
    EXPECT_EQ(f->delimitador(), QStringLiteral("|"));

    const QString status = f->servico.get(QStringLiteral("/ManagerAPIWeb/nfe/status"));
    EXPECT_FALSE(f->validaExceptionSemRetornarExcecao(status)) << status.toStdString();
    servico.respondeEnvia(QStringLiteral("100|ok"));
    // Each value is encoded by itself and the fields are joined with "&" afterwards. Encoding the
    // whole body would also turn the separators into data: "a b=c&d" has to arrive as a+b%3Dc%26d,
    // still one field.
    f->servico.post(QStringLiteral("/ManagerAPIWeb/nfe/envia"),
                    {QStringLiteral("Grupo=FRIGO"), QStringLiteral("arquivo=") + edoc::codificaValorServico(QStringLiteral("a b=c&d\r\nç"))});
    const auto pedidos = servico.pedidos();
    // An assertion that stops the test, because back() on an empty list is undefined.
    ASSERT_GE(pedidos.size(), 2u);
    EXPECT_EQ(pedidos.back().cabecalho("Cookie").toStdString(), "ManagerAPIWeb=cnpj=11222333000181&grupo=FRIGO&usuario=edoc&senha=Segredo#1;");
    EXPECT_EQ(pedidos.back().corpo, QByteArray("Grupo=FRIGO&arquivo=a+b%3Dc%26d%0D%0A%C3%A7"));

    // a wrong password: the service's exception, with no password in its text nor in the log
    exec("UPDATE KAVRO_NFE.PARAMETROS SET EDOC_SENHA = 'Errada#2' WHERE CODIGO_EMPRESA = 1");
    f->abrirParametros();
    QString mensagem;
    // If no exception came, mensagem would stay empty and the check of its beginning would fail,
    // so a missing error does not go unnoticed.
    try {
        f->validaException(f->servico.get(QStringLiteral("/ManagerAPIWeb/nfe/status")));
    } catch (const Error& e) {
        mensagem = exceptionMessage(e);
    }
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("EspdAPIWebAuthenticationException"))) << mensagem.toStdString();
    f->exibirLog(mensagem, Qt::red);
    for (const QString& texto : {mensagem, f->RichProgresso->toPlainText()}) {
        EXPECT_FALSE(texto.contains(QStringLiteral("Errada"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("Segredo"))) << texto.toStdString();
    }
    // nothing listening: the transport error names no credential
    f->servico.ServerURL = FakeHttpServer::enderecoSemServidor();
    try {
        f->servico.get(QStringLiteral("/ManagerAPIWeb/nfe/status"));
        FAIL() << "a refused connection raises";
    } catch (const Error& e) {
        EXPECT_FALSE(exceptionMessage(e).contains(QStringLiteral("Errada")));
    }
}

} // namespace

// Gives the TEST_P tests above their parameter; without an instantiation GoogleTest does not run
// them. The colour test is a plain TEST and does not depend on it.
KAVRO_DB_TEST_SUITE(GerenciadorEdocNativoDb);

} // namespace kavro::test
