// The print panel and the papers of both fiscal-document managers, one table run through each: the
// invoices on pre-printed paper, the cancellation of printed invoices, the delivery receipts, the
// freight letters with their reprint control and inbound invoices, the fuelling orders, the
// document-print dialog's calls back, the selection bar and the preview of the CT-e and trip tabs,
// and the communication-failure panel. Company 1 switches between the native manager (MENSAGEIRO
// "N") and the service manager ("M", over the fake service's face).
#include "MundoFiscal.h"
#include "EdocTestSupport.h"
#include "FakeEdocServiceNFe.h"
#include "FakeOffice.h"
#include "GerenciadorDocumentosTeste.h"
#include "GerenciadorServicoTeste.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "dbpackages/PKG_NOTA_FISCAL.h"
#include "edoc/gerenciador/servico/U_eDoc.h"
#include "edoc/gerenciador/dialogos/U_eDocCancelamento.h"
#include "edoc/gerenciador/dialogos/U_eDocNFeCancelamento.h"
#include "edoc/gerenciador/dialogos/U_eDocValidaNumeroNota.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "edoc/papeis/U_eDoc_Impressao_Comprovantes.h"
#include "framework/widgets/FormFactory.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/StatementFaults.h"
#include "platform/report/Elements.h"
#include "platform/report/PrinterSettings.h"
#include "platform/ui/DialogService.h"
#include "printing/IImpressaoDocumentos.h"
#include "printing/IRelatoriosArmazenados.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::TF_eDoc_Base;

// The kind of manager a test asks abre() for. The tests loop over both kinds inside one body and
// one database, so rows written in the native pass are still there in the service pass.
enum class Gerenciador { Nativo, Servico };
// The order counts: the freight-letter test ends by reopening letter 41, the first id of the first
// pass, as one printed by the native manager. With the two entries swapped that check would no
// longer cross from one manager to the other.
constexpr Gerenciador kGerenciadores[] = {Gerenciador::Nativo, Gerenciador::Servico};

const char* nomeGerenciador(Gerenciador g) { return g == Gerenciador::Nativo ? "native manager" : "service manager"; }

const QString kCnpjPapeis = QStringLiteral("11222333000181");
const QString kSenhaPapeis = QStringLiteral("Papeis#115");

// Adds nothing to the interface, so its default behaviour applies. A pure virtual method added to
// IAcompanhamentosEdoc would have to be implemented here before the fixture compiles.
struct AcompanhamentosPapeis : edoc::IAcompanhamentosEdoc {};

using SaidaPapeis = SaidaPapelTeste;

// The stored layout's print, recorded with the printer it went to; the invoice `falha` raises.
class LayoutPapeis : public printing::IImpressaoLayoutNota {
public:
    // Keeps a reference to the caller's vector, which must outlive the factory that builds these
    // objects. `falha` is an invoice id, not a position; the tests number their invoices from 1
    // up, so -1 matches none and nothing raises.
    LayoutPapeis(std::vector<std::tuple<QString, double, QString>>& g, double falha) : g_(g), falha_(falha) {}
    bool Visualiza(const QString&, double) override { return true; }
    bool Imprime(const QString& layout, double nota) override
    {
        // Raises before recording, so the failing invoice never shows up in the list of printed
        // ones. The exact comparison of doubles holds because ids are small whole numbers.
        if (nota == falha_)
            throw Error(QStringLiteral("Impressora sem papel"));
        // The printer is read at the moment of printing, so the test sees which one was current
        // during the run and not what it was set to before or after.
        g_.emplace_back(layout, nota, report::CurrentPrinter::printerName());
        return true;
    }
    // Reports success without recording anything, as Visualiza does, so a PDF or a preview can't
    // be mistaken for a print in the expected lists.
    bool GravaPdf(const QString&, double, const QString&) override { return true; }

private:
    std::vector<std::tuple<QString, double, QString>>& g_;
    double falha_;
};

// Accepts the paper set-up calls and does nothing, which leaves the printer's forms untouched
// while the run goes on to the recorded prints.
class PapelPapeis : public printing::ILayoutNotaFiscal {
public:
    void SetCustomForm(const QString&, int, int) override {}
    void SetFormToPrinter(const QString&) override {}
};

// Shares one database, one fake service and one current manager among the steps of a test. A test
// prepares its rows, calls abre() for a manager, drives its form and then looks at the database,
// at the dialogs' texts and at saidas_.
class ImpressaoGerenciadoresDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be asked
        // about here; without this return the lines below would go on to use the database.
        if (IsSkipped())
            return;
        pasta_ = std::make_unique<PastaConfiguracaoFiscal>(settings_);
        preparaGerenciadorServicoTeste(db(), face_, kCnpjPapeis, kSenhaPapeis,
                                       [](edoc::TF_eDoc&) { return std::make_unique<AcompanhamentosPapeis>(); });
        MundoFiscal::fusoHorario(db());
        exec("UPDATE KAVRO_VEN.PARAMETROS SET UTILIZA_NFE = 0 WHERE CODIGO_EMPRESA = 1");
        exec("INSERT INTO KAVRO_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT) VALUES (77, 'FACTURA CONTADO', NULL)");
        exec("INSERT INTO KAVRO_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT) VALUES (78, 'FACTURA CREDITO', NULL)");
        // Together with the next two rows and the inbound category this fixes which layout an
        // invoice gets: 5 gives FACTURA CONTADO, 7 and inbound 8 give FACTURA CREDITO, and 6 has
        // none, which the case of the missing layout needs.
        exec("INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ID_LAYOUT_NOTA_FISCAL) VALUES (5, 'VENDA', 77)");
        exec("INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO) VALUES (6, 'BONIFICACAO')");
        exec("INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ID_LAYOUT_NOTA_FISCAL) VALUES (7, 'A PRAZO', 78)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ID_LAYOUT_NOTA_FISCAL)"
             " VALUES (8, 'DEVOLUCION', 78)");
    }
    // GoogleTest calls this even when SetUp skipped or failed, so g_ and pasta_ may still be empty
    // here. The manager is freed first, while the service set-up it was created with still stands.
    void TearDown() override
    {
        g_.reset();
        limpaGerenciadorServicoTeste();
        edoc::simulador::RegistroSefaz::global().limpa();
        pasta_.reset();
        CoreDbTest::TearDown();
    }
    // Declaring this overload hides the base class's exec, so the using-declaration below brings
    // the one for plain literals back. The UTF-8 bytes live until the call ends.
    void exec(const QString& sql) { CoreDbTest::exec(sql.toUtf8().constData()); }
    using CoreDbTest::exec;

    // A new manager of the kind for company 1 (the previous one freed), its papers recorded.
    TF_eDoc_Base& abre(Gerenciador tipo)
    {
        // The old manager goes before the new one is made, and the deferred deletes are delivered
        // by hand because no event loop runs here to do it. The reference returned by the previous
        // call is dead from this point, along with the hooks set on that form.
        g_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Written before the manager is created, since the casts below expect the kind created to
        // follow from this column.
        exec(QStringLiteral("UPDATE KAVRO_NFE.PARAMETROS SET MENSAGEIRO = '%1' WHERE CODIGO_EMPRESA = 1")
                 .arg(tipo == Gerenciador::Nativo ? QLatin1Char('N') : QLatin1Char('M')));
        g_ = edoc::criarGerenciadorEdocEmpresa(false, 1);
        TF_eDoc_Base* f = nullptr;
        // Both the class and the requested kind must match. A manager of the other class leaves f
        // null, and the expectation below then names the kind that was asked for.
        if (auto* n = dynamic_cast<edoc::GerenciadorEdocNativo*>(g_.get()); n && tipo == Gerenciador::Nativo)
            f = n->form();
        if (auto* s = dynamic_cast<edoc::GerenciadorEdocServico*>(g_.get()); s && tipo == Gerenciador::Servico)
            f = s->form();
        EXPECT_NE(f, nullptr) << nomeGerenciador(tipo);
        // Emptied on opening, so a test that calls abre() counts the papers of this manager alone.
        // Steps that reuse the same form have to clear the list themselves.
        saidas_.clear();
        // Takes the finished document in place of the printer or the viewer; naImpressora tells
        // which of the two it was meant for. The hook captures the fixture, which outlives the
        // form.
        f->saidaConferencia = [this](report::Document d, bool naImpressora) { saidas_.push_back({std::move(d), naImpressora}); };
        return *f;
    }

    // A typed outbound invoice of an order category, or an inbound one of the inbound category
    // -categoria; its number is 1000 + id.
    void nota(int id, int categoria, const char* situacao = "D")
    {
        // QString::arg fills the lowest marker left, not the leftmost, so the arguments follow the
        // numbers: id, number, state, then the document type in %4. For example nota(107, -8)
        // writes invoice 107 with number 1107 and type 0, tied to inbound category 8.
        exec(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, ESPECIE, SERIE, NUMERO_DOCUMENTO,"
                            " SITUACAO, FORMA_EMISSAO, NOME_DEST, VALOR_TOTAL) VALUES (%1, 1, %4, 'NF', '1', %2, '%3', 1, 'Cliente', 100)")
                 .arg(id)
                 .arg(1000 + id)
                 .arg(QLatin1String(situacao))
                 .arg(categoria < 0 ? 0 : 1));
        // The sign of the category chooses the table that links the invoice to it. The id also
        // serves as the key of that row, so an id must not be used twice within a test.
        if (categoria < 0)
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_CATEGORIA_ENTRADA)"
                                " VALUES (%1, 1, %1, %2)")
                     .arg(id)
                     .arg(-categoria));
        else
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_CATEGORIA_PEDIDO)"
                                " VALUES (%1, 1, %1, %2)")
                     .arg(id)
                     .arg(categoria));
    }
    QString situacao(int id) { return colunaNFeTeste(db(), id, "SITUACAO"); }

    // The CT-e tab alone with the CT-e of `lista` (key 15) and those of `marcados` marked.
    static void abaCTe(TF_eDoc_Base& f, const QVariantList& lista, const QVariantList& marcados)
    {
        // The list under key 15 belongs to core and not to the form, so the ids of an earlier call
        // would still be in it. It has to be filled before the query opens below.
        core::limpaClausulaIn(15);
        for (const QVariant& id : lista)
            core::insereClausulaIn(15, id.toDouble());
        // The other tabs are hidden so that the form's buttons have the CT-e list alone to act on.
        for (QWidget* aba : {f.TabSheetNFe, f.TabSheetViagem, f.TabSheetMDFe, f.TabSheetNFSe, f.TabSheetRomaneio, f.TabSheetOrdemCompra})
            f.PageControl1->setTabVisible(f.PageControl1->indexOf(aba), false);
        f.PageControl1->setTabVisible(f.PageControl1->indexOf(f.TabSheetCTe), true);
        f.PageControl1->setCurrentWidget(f.TabSheetCTe);
        db::Query& q = *f.Q_Cte;
        // Closed first, because the query may already be open with the rows of an earlier list;
        // reopening makes it read key 15 again.
        q.close();
        q.open();
        // This only adds marks. The list itself opens with a CT-e in state D already marked, so
        // leaving an id out of `marcados` does not unmark it.
        for (const QVariant& id : marcados) {
            EXPECT_TRUE(q.locate(QStringLiteral("ID_CTE"), id));
            q.edit();
            q.fieldByName(QStringLiteral("SEL")).setAsInteger(1);
            q.post();
        }
    }
    // Counts the recorded prints of a letter, which is how the tests tell a first print, a draft
    // that leaves no record and a valid reprint apart.
    int emissoes(int carta)
    {
        // The temporary byte array lives to the end of the full expression, so the pointer stays
        // valid throughout the call; splitting this into a stored pointer would leave it dangling.
        return CoreDbTest::valor(QStringLiteral("SELECT COUNT(1) FROM KAVRO_FIS.CTE_CARTA_FRETE_EMISSAO WHERE ID_CTE_CARTA_FRETE = %1")
                                     .arg(carta)
                                     .toUtf8()
                                     .constData())
            .toInt();
    }
    int notasEntrada(int carta)
    {
        return CoreDbTest::valor(QStringLiteral("SELECT COUNT(1) FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_CARTA_FRETE = %1")
                                     .arg(carta)
                                     .toUtf8()
                                     .constData())
            .toInt();
    }
    // The reprint question answered Yes with "Modo Rascunho." as given (its text kept), or No.
    static void respondeReimpressao(ui::ScopedScriptedDialogs& dialogs, QStringList& textos, std::optional<bool> rascunho)
    {
        // The dialog is found by its object name. `textos` is captured by reference and must
        // outlive `dialogs`; the answer itself is copied into the handler.
        dialogs.answerDialog(QStringLiteral("PerguntaReimpressaoCartaFrete"), [&textos, rascunho](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Reimpressão de Carta frete"));
            // The labels are collected before the answer is chosen, so the text of the question
            // can be checked after a No as well.
            for (QLabel* l : d.findChildren<QLabel*>())
                textos << l->text();
            // An empty optional stands for No, as distinct from false, which is a Yes with the
            // draft box cleared.
            if (!rascunho)
                return int(QDialog::Rejected);
            d.findChild<QCheckBox*>(QStringLiteral("chkModoRascunho"))->setChecked(*rascunho);
            return int(QDialog::Accepted);
        });
    }
    std::unique_ptr<db::Query> selecao(const QVariantList& ids) { return selecaoNFeTeste(db(), ids); }

    // The lines of the manager's log written in red.
    static QStringList linhasVermelhas(const TF_eDoc_Base& f)
    {
        // An empty block has no fragment, so begin() is compared with end() before the colour is
        // read. A line is judged by its first fragment: one that starts in another colour and
        // turns red later is not listed.
        QStringList r;
        for (QTextBlock b = f.RichProgresso->document()->begin(); b.isValid(); b = b.next())
            if (b.begin() != b.end() && b.begin().fragment().charFormat().foreground().color() == QColor(Qt::red) && !b.text().isEmpty())
                r << b.text();
        return r;
    }

    // Members are destroyed in reverse order, so the folder goes before the settings it was built
    // on and the manager before the fake service. saidas_ is declared last and would go before the
    // manager that writes to it, but TearDown has freed the manager by then.
    ScopedSettings settings_;
    std::unique_ptr<PastaConfiguracaoFiscal> pasta_;
    FakeEdocServiceNFe face_;
    edoc::GerenciadorEdoc g_;
    std::vector<SaidaPapeis> saidas_;
};

// --- Pre-printed forms

TEST_P(ImpressaoGerenciadoresDb, ThePrePrintedRunGivesTheSameOutcomeOnEitherManager)
{
    // The fields are filled by position and those after `notas` have defaults, so a case only
    // gives what differs from a confirmed run without prints or messages. `situacoes` holds one
    // letter per invoice: "ADD" means the first was printed and the other two stayed in typing.
    struct Caso {
        const char* nome;
        std::vector<std::pair<int, const char*>> notas;   // category and state of each selected invoice
        bool confirma = true;                             // the next-number dialog answered OK
        int falha = -1;                                   // the invoice (by position) whose print raises
        QStringList layouts = {};                              // the layouts printed, in order
        QString situacoes = {};                                // the states afterwards, in order
        QString aviso = {};                                    // the box shown, if any
        QString vermelha = {};                                 // the red line, if any (%1: the failing invoice's number)
    };
    // Builds n typed invoices of one category, used on both sides of the limit: 50 are printed and
    // 51 are refused as a whole.
    const auto iguais = [](int n, int categoria) { return std::vector<std::pair<int, const char*>>(n, {categoria, "D"}); };
    // Refusals that concern the whole selection leave it untouched, while a problem met on the way
    // stops the run there. With categories 5, 6, 5 the first invoice prints, the second has no
    // layout and the third is not tried although its category has one, hence one layout and "ADD".
    const Caso casos[] = {
        {"50 print", iguais(50, 5), true, -1, QStringList(50, QStringLiteral("FACTURA CONTADO")), QString(50, QLatin1Char('A'))},
        {"51 are refused", iguais(51, 5), true, -1, {}, QString(51, QLatin1Char('D')),
         QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 Notas")},
        {"a printed one among typed ones", {{5, "D"}, {5, "A"}, {5, "D"}}, true, -1, {}, QStringLiteral("DAD"),
         QStringLiteral("Atenção! Somente é permitido imprimir Notas em Digitação!")},
        {"two categories, two layouts", {{5, "D"}, {7, "D"}}, true, -1, {QStringLiteral("FACTURA CONTADO"), QStringLiteral("FACTURA CREDITO")},
         QStringLiteral("AA")},
        {"an inbound invoice, its inbound category's layout", {{-8, "D"}}, true, -1, {QStringLiteral("FACTURA CREDITO")}, QStringLiteral("A")},
        {"the number dialog cancelled", {{5, "D"}, {7, "D"}}, false, -1, {}, QStringLiteral("DD")},
        {"a category without layout", {{5, "D"}, {6, "D"}, {5, "D"}}, true, -1, {QStringLiteral("FACTURA CONTADO")}, QStringLiteral("ADD"),
         QStringLiteral("Layout não cadastrado na Categoria BONIFICACAO! Por favor, verifique!")},
        {"a failing print", {{5, "D"}, {5, "D"}, {7, "D"}}, true, 1, {QStringLiteral("FACTURA CONTADO")}, QStringLiteral("ADD"), QString(),
         QStringLiteral("Impressão interrompida na Nota %1: Impressora sem papel")},
    };
    // the user's printer of the preference row (no employee row: entity 0)
    exec("INSERT INTO KAVRO.USUARIO_PREFERENCIAS (ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA, ID_ENTIDADE)"
         " VALUES (1, 0, 'Matricial', 0)");
    // The default printer differs from the one in the preference row, so "Matricial" in the
    // recorded prints can only come from that row having been applied.
    ScopedPrinters impressoras({QStringLiteral("Laser"), QStringLiteral("Matricial")}, QStringLiteral("Laser"));
    framework::ScopedFormFactory<printing::ILayoutNotaFiscal> papel([](QWidget*) { return std::make_unique<PapelPapeis>(); });
    // Ids run on through cases and managers because the invoices are not deleted. The eight cases
    // use 50 + 51 + 3 + 2 + 1 + 2 + 3 + 3 = 115 ids, so the service manager's pass starts at 116.
    int proximo = 1;
    for (Gerenciador tipo : kGerenciadores) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(nomeGerenciador(tipo)) + ": " + c.nome);
            QVariantList ids;
            for (const auto& [categoria, estado] : c.notas) {
                nota(proximo, categoria, estado);
                ids << proximo++;
            }
            // Turns the position in the case into the id that LayoutPapeis compares. In the native
            // pass the failing case holds ids 113 to 115, so position 1 is invoice 114 and the red
            // line must name number 1114.
            const double falha = c.falha >= 0 ? ids[c.falha].toDouble() : -1;
            std::vector<std::tuple<QString, double, QString>> impressos;
            // Registered anew for each case, since it hands the printing object this case's own
            // list and failing id.
            framework::ScopedFormFactory<printing::IImpressaoLayoutNota> layout(
                [&](QWidget*) { return std::make_unique<LayoutPapeis>(impressos, falha); });
            // The current printer is state shared by the whole process; without the reset the one
            // chosen in the previous case would still be set and could hide a preference that was
            // not applied.
            report::CurrentPrinter::reset();
            TF_eDoc_Base& f = abre(tipo);
            f.abrirPreferenciasUsuario();
            ui::ScopedScriptedDialogs dialogs;
            int confirmacoes = 0;
            // Plays the user at the next-number dialog: types the number of the first selected
            // invoice, then presses SpeedButton2 to confirm or SpeedButton1 to cancel. The counter
            // tells a cancelled dialog from one that never opened.
            dialogs.answerDialog<edoc::TF_eDocValidaNumeroNota>([&](edoc::TF_eDocValidaNumeroNota& d) {
                ++confirmacoes;
                d.Edit1->setText(QString::number(1000 + ids[0].toInt()));
                (c.confirma ? d.SpeedButton2 : d.SpeedButton1)->click();
                return d.result();
            });
            auto s = selecao(ids);
            f.imprimirNotasFormulario(*s);

            QStringList layouts;
            for (const auto& [nome, id, impressora] : impressos) {
                layouts << nome;
                EXPECT_EQ(impressora, QStringLiteral("Matricial")) << "the preference row's printer";
            }
            EXPECT_EQ(layouts, c.layouts);
            QString situacoes;
            for (const QVariant& id : ids)
                situacoes += situacao(id.toInt());
            EXPECT_EQ(situacoes, c.situacoes);
            EXPECT_EQ(dialogs.texts(), c.aviso.isEmpty() ? QStringList{} : QStringList{c.aviso});
            // The dialog opens once unless the selection is refused beforehand. A refusal is a
            // message with nothing printed, such as the 51 invoices, and gives 0; the missing
            // layout also has a message, but one invoice was printed by then, so it gives 1.
            EXPECT_EQ(confirmacoes, c.aviso.isEmpty() || !c.layouts.isEmpty() ? 1 : 0);
            // The number is built from `falha` only where a red line is expected, so the -1 of the
            // other cases never reaches the text.
            EXPECT_EQ(linhasVermelhas(f), c.vermelha.isEmpty() ? QStringList{} : QStringList{c.vermelha.arg(1000 + int(falha))});
        }
    }
    // Leaves no chosen printer behind for the tests that follow in the same process.
    report::CurrentPrinter::reset();
}

// The run starts from the load list's own button here, not from a direct call, because what is
// checked is the list after the run: it is read again and then gets its marks back.
TEST_P(ImpressaoGerenciadoresDb, AfterTheRunTheLoadListIsReloadedWithItsInvoicesMarkedAgain)
{
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_ROMANEIO_MESTRE, TRANSBORDO_CARGA, CODIGO_EMPRESA) VALUES (90, NULL, 0, 1)");
    framework::ScopedFormFactory<printing::ILayoutNotaFiscal> papel([](QWidget*) { return std::make_unique<PapelPapeis>(); });
    int proximo = 600;
    for (Gerenciador tipo : kGerenciadores) {
        SCOPED_TRACE(nomeGerenciador(tipo));
        // Three roles in one load: the first invoice prints, the second raises, and the third is
        // left out of the selection to show that it is not printed.
        const int primeira = proximo++, segunda = proximo++, fora = proximo++;
        for (int id : {primeira, segunda, fora}) {
            nota(id, 5);
            exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_SAIDA SET SEQUENCIAL_ROMANEIO = 90 WHERE ID_NOTA_FISCAL = %1").arg(id));
        }
        // Takes the previous manager's invoices off load 90. In the first pass primeira is 600 and
        // nothing matches; in the second it is 603, so 600 to 602 go and the list holds three rows
        // again.
        exec(QStringLiteral("DELETE FROM KAVRO_MAT.NOTA_SAIDA WHERE SEQUENCIAL_ROMANEIO = 90 AND ID_NOTA_FISCAL < %1").arg(primeira));
        std::vector<std::tuple<QString, double, QString>> impressos;
        framework::ScopedFormFactory<printing::IImpressaoLayoutNota> layout(
            [&](QWidget*) { return std::make_unique<LayoutPapeis>(impressos, double(segunda)); });
        TF_eDoc_Base& f = abre(tipo);
        // Key 14 also outlives the form, and the trip tab's list uses it too, so it is cleared
        // before load 90 goes in.
        core::limpaClausulaIn(14);
        core::insereClausulaIn(14, 90.0);
        for (QWidget* aba : {f.TabSheetNFe, f.TabSheetCTe, f.TabSheetViagem, f.TabSheetMDFe, f.TabSheetNFSe, f.TabSheetOrdemCompra})
            f.PageControl1->setTabVisible(f.PageControl1->indexOf(aba), false);
        f.PageControl1->setCurrentWidget(f.TabSheetRomaneio);
        db::Query& lista = *f.Q_Romaneio;
        lista.close();
        lista.open();
        for (int id : {primeira, segunda, fora}) {
            ASSERT_TRUE(lista.locate(QStringLiteral("ID_NOTA_FISCAL"), id));
            lista.edit();
            // The mark is written for all three because the list opens with typed invoices marked;
            // the one left out has to be unmarked explicitly or it would join the run.
            lista.fieldByName(QStringLiteral("SEL")).setAsInteger(id == fora ? 0 : 1);
            lista.post();
        }
        ui::ScopedScriptedDialogs dialogs;
        dialogs.answerDialog<edoc::TF_eDocValidaNumeroNota>([&](edoc::TF_eDocValidaNumeroNota& d) {
            d.Edit1->setText(QString::number(1000 + primeira));
            d.SpeedButton2->click();
            return d.result();
        });
        f.BtnImprimeFormulario->click();
        // the second invoice's print failed: the first stays printed, the run names the second
        EXPECT_EQ(situacao(primeira), QStringLiteral("A"));
        EXPECT_EQ(situacao(segunda), QStringLiteral("D"));
        EXPECT_EQ(linhasVermelhas(f), QStringList{QStringLiteral("Impressão interrompida na Nota %1: Impressora sem papel").arg(1000 + segunda)});
        QStringList linhas;
        for (lista.first(); !lista.eof(); lista.next())
            linhas << QStringLiteral("%1 %2 %3")
                          .arg(lista.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger())
                          .arg(lista.fieldByName(QStringLiteral("SITUACAO")).asString())
                          .arg(lista.fieldByName(QStringLiteral("SEL")).asInteger());
        // The order of the rows is not part of the check. The ids have the same number of digits,
        // so sorting them as text keeps them in numeric order.
        linhas.sort();
        // reloaded (a list opens with its typed invoices marked) and the printed one of the selection marked again
        EXPECT_EQ(linhas, (QStringList{QStringLiteral("%1 A 1").arg(primeira), QStringLiteral("%1 D 1").arg(segunda),
                                       QStringLiteral("%1 D 1").arg(fora)}));
    }
}

// --- Cancelling printed invoices

TEST_P(ImpressaoGerenciadoresDb, CancellingPrintedInvoicesOnEitherManager)
{
    // One printed invoice goes through a declined run, a database error per country and finally a
    // real cancellation. The order matters, as each of the earlier steps must leave it in state A
    // for the next.
    int proximo = 700;
    for (Gerenciador tipo : kGerenciadores) {
        SCOPED_TRACE(nomeGerenciador(tipo));
        const int digitada = proximo++, impressa = proximo++;
        nota(digitada, 5, "D");
        nota(impressa, 5, "A");
        TF_eDoc_Base& f = abre(tipo);
        f.PageControl1->setCurrentWidget(f.TabSheetNFe);

        // an invoice in typing warns and stays as it is
        {
            ui::ScopedScriptedDialogs dialogs;
            // Stands in for the dialog's confirmation, so that what stops the cancellation is the
            // invoice's state and not a missing yes.
            f.dadosCancelamentoNFe.cancelamento_nota = true;
            f.cancelarNotaImpressa(digitada);
            EXPECT_EQ(dialogs.texts(),
                      QStringList{QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Impressa\"!")});
            EXPECT_EQ(situacao(digitada), QStringLiteral("D"));
        }

        // the panel's buttons: off during the run, "Integral" on after it and "Formulário" off the romaneio tab
        {
            f.Q_NFe->close();
            // The button works on the rows of the open list, so the query is narrowed to the
            // printed invoice; the typed one would otherwise be able to take part.
            f.Q_NFe->paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(impressa);
            f.Q_NFe->open();
            int imprime = -1;
            // This hook takes the place of the cancellation dialog. The second argument tells
            // which button asked, 1 for "Formulário" and 0 for "Integral", and the false it
            // returns means that nothing was confirmed.
            f.gerenciaCancelamentoImpressao = [&](db::Query&, int p) {
                imprime = p;
                EXPECT_FALSE(f.BtnCancelaIntegral->isEnabled());
                return false;
            };
            ui::ScopedScriptedDialogs dialogs;
            dialogs.setDefaultAnswer(ui::Button::Yes);
            // Switched on by hand so that it can be clicked on the NF-e tab. Once the run ends the
            // form works out the buttons again, which is why it is expected off afterwards.
            f.BtnCancelaFormulario->setEnabled(true);
            f.BtnCancelaFormulario->click();
            EXPECT_EQ(imprime, 1);
            EXPECT_TRUE(f.BtnCancelaIntegral->isEnabled());
            EXPECT_FALSE(f.BtnCancelaFormulario->isEnabled());
            f.BtnCancelaIntegral->click();
            EXPECT_EQ(imprime, 0);
        }

        // a database error rolls back, with the box (none in Paraguay) and the red line
        for (int pais : {1058, 5860}) {
            SCOPED_TRACE(pais);
            exec(QStringLiteral("UPDATE KAVRO.CONFIG_KAVRO SET CODIGO_PAIS_EMPRESA = %1").arg(pais));
            // Empties the log so that a red line left by the first country can't satisfy the check
            // of the second.
            f.limparLog();
            bool disparou = false;
            f.gerenciaCancelamentoImpressao = [&](db::Query& selecao, int) {
                f.dadosCancelamentoNFe.cancelamento_nota = true;
                f.dadosCancelamentoNFe.justificativa = QStringLiteral("Cliente desistiu da compra");
                // the statements before the unit of work: the country, the invoice
                db::ScopedStatementFault falha(db(), 3);
                // The fault guard ends with this lambda, so whether it fired is noted in the
                // handler. The exception must go on from there: the rollback, the box and the red
                // line come from the manager's own handling of it.
                try {
                    for (selecao.first(); !selecao.eof(); selecao.next())
                        f.cancelarNotaImpressa(selecao.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat());
                } catch (...) {
                    disparou = falha.fired();
                    throw;
                }
                return true;
            };
            ui::ScopedScriptedDialogs dialogs;
            dialogs.setDefaultAnswer(ui::Button::Yes);
            f.BtnCancelaIntegral->click();
            EXPECT_EQ(situacao(impressa), QStringLiteral("A")) << "rolled back";
            EXPECT_EQ(dialogs.texts().contains(QStringLiteral("Ocorreu um erro durante o cancelamento da Nota.\rVerifique a mensagem destacada em "
                                                               "vermelho no campo \"\"Progresso\"\" !")),
                      pais != 5860);
            // Without this the state check could pass just because the statement counted on was
            // never reached. If the number of statements before the unit of work changes, the
            // guard's count of 3 has to follow.
            EXPECT_TRUE(disparou);
            EXPECT_FALSE(linhasVermelhas(f).isEmpty()) << "the database's message in red";
            EXPECT_TRUE(f.BtnCancelaIntegral->isEnabled());
        }
        // The setting lives in the database and would otherwise stay at the last country tried,
        // for the steps below and for the next manager's pass.
        exec("UPDATE KAVRO.CONFIG_KAVRO SET CODIGO_PAIS_EMPRESA = 1058");

        // confirmed without an error: cancelled in the database only
        dbpackages::PKG_NOTA_FISCAL::limpaChamadasCancelamento(db());
        // The same confirmation as in the failing runs, now without the fault guard, so the
        // invoice that was rolled back twice is the one cancelled here.
        f.gerenciaCancelamentoImpressao = [&](db::Query& selecao, int) {
            f.dadosCancelamentoNFe.cancelamento_nota = true;
            f.dadosCancelamentoNFe.justificativa = QStringLiteral("Cliente desistiu da compra");
            for (selecao.first(); !selecao.eof(); selecao.next())
                f.cancelarNotaImpressa(selecao.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat());
            return true;
        };
        ui::ScopedScriptedDialogs dialogs;
        dialogs.setDefaultAnswer(ui::Button::Yes);
        f.BtnCancelaIntegral->click();
        // The record of calls was emptied just before, so one entry means this run called the
        // package exactly once. It is an assertion because the next line indexes the entry.
        ASSERT_EQ(dbpackages::PKG_NOTA_FISCAL::chamadasCancelamento(db()).size(), 1);
        // The comma closes the id, so a call for a longer number that merely begins with the same
        // digits would not match.
        EXPECT_TRUE(dbpackages::PKG_NOTA_FISCAL::chamadasCancelamento(db())[0].startsWith(QStringLiteral("CANCELAR_NFE(%1,").arg(impressa)));
        EXPECT_EQ(colunaNFeTeste(db(), impressa, "JUSTIFICATIVA_CANCELAMENTO"), QStringLiteral("Cliente desistiu da compra"));
        EXPECT_TRUE(f.GroupCancelamento->isVisibleTo(&f));
        EXPECT_EQ(f.GroupCancelamento->height(), 50);
        ASSERT_NE(f.findChild<QFrame*>(QStringLiteral("PnlProtocolo")), nullptr);
        EXPECT_FALSE(f.findChild<QFrame*>(QStringLiteral("PnlProtocolo"))->isVisibleTo(&f)) << "no protocol for a printed invoice";

        // through the manager's own dialog: "&OK" with the justification cancels the printed invoice
        const int pelaTela = proximo++;
        nota(pelaTela, 5, "A");
        // Opening a new form drops the hooks set above, so the button now reaches the manager's
        // own dialog. `f` refers to the freed form from here on and must not be used again.
        TF_eDoc_Base& g = abre(tipo);
        abaNFeTeste(g, pelaTela);
        dbpackages::PKG_NOTA_FISCAL::limpaChamadasCancelamento(db());
        ui::ScopedScriptedDialogs tela;
        tela.setDefaultAnswer(ui::Button::Yes);
        int dialogos = 0;
        // Shared by both managers: the service dialog is accepted where the native one is
        // expected, so one set of clicks serves both. Only the registration below differs, as a
        // handler answers for the dialog class it is registered under.
        const auto confirma = [&dialogos](edoc::TF_eDocNFeCancelamento& d) {
            ++dialogos;
            d.MemoJustificativaCancelamento->setPlainText(QStringLiteral("Nota impressa com erro de digitação"));
            d.B_Sair->click();
            return 0;
        };
        if (tipo == Gerenciador::Nativo)
            tela.answerDialog<edoc::TF_eDocNFeCancelamento>(confirma);
        else
            tela.answerDialog<edoc::TF_eDocCancelamento>([&](edoc::TF_eDocCancelamento& d) { return confirma(d); });
        g.BtnCancelaIntegral->click();
        EXPECT_EQ(dialogos, 1);
        ASSERT_EQ(dbpackages::PKG_NOTA_FISCAL::chamadasCancelamento(db()).size(), 1) << tela.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(colunaNFeTeste(db(), pelaTela, "JUSTIFICATIVA_CANCELAMENTO"), QStringLiteral("Nota impressa com erro de digitação"));
        EXPECT_TRUE(g.GroupCancelamento->isVisibleTo(&g));
        EXPECT_TRUE(g.BtnCancelaIntegral->isEnabled());
    }
}

// --- Receipts

TEST_P(ImpressaoGerenciadoresDb, EachManagersReceiptButtonPrintsPagesOfThirteenLinesAndTheTraceabilityApart)
{
    exec("UPDATE KAVRO_VEN.PARAMETROS SET IMPRIME_RECIBO_PGTO_ENTREGA = 1 WHERE CODIGO_EMPRESA = 1");
    int proximo = 800;
    for (Gerenciador tipo : kGerenciadores) {
        SCOPED_TRACE(nomeGerenciador(tipo));
        const int id = proximo++, rastreada = proximo++;
        // The same number serves as invoice, order and outbound-invoice key, which ties the three
        // rows together. The order is needed because the traceability row hangs on it and not on
        // the invoice.
        for (int n : {id, rastreada}) {
            exec(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, ESPECIE, SERIE, NUMERO_DOCUMENTO,"
                                " SITUACAO, FORMA_EMISSAO, NOME_DEST) VALUES (%1, 1, 1, 'NFe', '1', %1, 'A', 1, 'Cliente %1')")
                     .arg(n));
            exec(QStringLiteral("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA) VALUES (%1, %1, 1)").arg(n));
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO)"
                                " VALUES (%1, %1, 1, %1, %1)")
                     .arg(n));
        }
        // 27 items fill two pages of thirteen lines and leave one for the third. At 2 x 10.00 each
        // they add up to 540,00, the total looked for below. Keys are id * 100 + i, so invoice 800
        // uses 80001 to 80027 and the items of 802 start at 80201.
        for (int i = 1; i <= 27; ++i)
            exec(QStringLiteral("INSERT INTO KAVRO_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, UNIDADE_MEDIDA,"
                                " QUANTIDADE, QUANTIDADE_VOLUMES, VALOR_UNITARIO) VALUES (%1, %2, %3, 'P%3', 'Produto %2-%3', 'KG', 2, 1, '10.00')")
                     .arg(id * 100 + i)
                     .arg(id)
                     .arg(i));
        exec(QStringLiteral("INSERT INTO KAVRO_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, UNIDADE_MEDIDA,"
                            " QUANTIDADE, QUANTIDADE_VOLUMES, VALOR_UNITARIO) VALUES (%1, %1, 1, 'P1', 'Produto rastreado', 'KG', 2, 1, '10.00')")
                 .arg(rastreada));
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.PEDIDO_RASTREABILIDADE (ID_PEDIDO_RASTREABILIDADE, SEQUENCIAL_PEDIDO, DATA_ABATE, LOTE_ABATE,"
                            " PROPRIEDADE, MUNICIPIO_ORIGEM, UF_ORIGEM) VALUES (%1, %1, '2026-12-01', 'L-%1', 'Fazenda Boa Vista', 'Quixadá', 'CE')")
                 .arg(rastreada));

        for (int n : {id, rastreada}) {
            // On for the traced invoice alone, and set before its form is opened. The 27-item
            // invoice therefore has to come out as exactly three pages, with no traceability page
            // behind them.
            exec(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET IMP_RASTREAB_COMPROV_ENTREGA = %1 WHERE CODIGO_EMPRESA = 1").arg(n == rastreada ? 1 : 0));
            TF_eDoc_Base& f = abre(tipo);
            abaNFeTeste(f, n);
            ui::ScopedScriptedDialogs dialogs;
            // Ticks the delivery receipt and clears the stub list, so that a single document is
            // produced, then calls the print handler directly with no sender.
            dialogs.answerDialog<edoc::TF_eDoc_Impressao_Comprovantes>([](edoc::TF_eDoc_Impressao_Comprovantes& d) {
                d.cbxComprovanteEntrega->setChecked(true);
                d.cbxRelacaoCanhotos->setChecked(false);
                d.B_ImprimeClick(nullptr);
                return d.result();
            });
            f.btnComprovante->click();
            ASSERT_EQ(saidas_.size(), 1u);
            EXPECT_TRUE(saidas_[0].naImpressora);
            const report::Document& d = saidas_[0].documento;
            if (n == id) {
                ASSERT_EQ(d.pageCount(), 3);
                const int linhas[] = {13, 13, 1};
                for (int p = 0; p < 3; ++p) {
                    const QString texto = d.pages[p].texts().join(QLatin1Char('\n'));
                    // Both copies stand on the same page, so each item counts twice: 26, 26 and 2.
                    // The dash after the id ties the match to this invoice's products.
                    EXPECT_EQ(texto.count(QStringLiteral("Produto %1-").arg(id)), 2 * linhas[p]) << "two copies of page " << p;
                    EXPECT_TRUE(texto.contains(QStringLiteral("1a. Via")) && texto.contains(QStringLiteral("2a. Via"))) << p;
                    EXPECT_EQ(texto.contains(QStringLiteral("540,00")), p == 2) << "the totals on the last page only: " << p;
                }
                // Reads the text back from a real PDF where the pdftotext tool is installed;
                // elsewhere this extra check is left out and the ones on the document's own texts
                // remain.
                if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
                    EXPECT_EQ(textoDoPdf(d).count(QStringLiteral("540,00")), 2) << "the total once in each copy of the last page";
                }
            } else {
                ASSERT_EQ(d.pageCount(), 2);
                const QString rastreio = d.pages[1].texts().join(QLatin1Char('\n'));
                EXPECT_TRUE(rastreio.contains(QStringLiteral("L-%1").arg(rastreada)));
                // The payment receipt is switched on in the parameters at the top of the test, so
                // its absence here isn't merely the effect of a parameter being off.
                EXPECT_FALSE(d.pages[0].texts().join(QLatin1Char('\n')).contains(QStringLiteral("RECIBO DE PAGAMENTO NA ENTREGA")));
                EXPECT_FALSE(rastreio.contains(QStringLiteral("RECIBO DE PAGAMENTO NA ENTREGA")));
            }
        }
    }
}

// --- Freight letters

TEST_P(ImpressaoGerenciadoresDb, FreightLettersPrintTheSameOnEitherManager)
{
    preparaViagemCartaFreteTeste([this](const char* sql) { exec(sql); });
    exec("INSERT INTO KAVRO_FIS.PARAMETROS_USUARIO_2VIA (USUARIO) VALUES ('JOAO')");
    int proximo = 41;
    for (Gerenciador tipo : kGerenciadores) {
        SCOPED_TRACE(nomeGerenciador(tipo));
        // Five letters per pass, 41 to 45 and then 46 to 50: one with a CIOT registration, three
        // that count as printed before and one new. Letter 41 is used again after the loop.
        const int ciot = proximo++, doze = proximo++, treze = proximo++, vinte = proximo++, nova = proximo++;
        insereCTeCartaFreteTeste([this](const char* sql) { exec(sql); }, ciot, "A", 1, "123456789012");
        // Runs 12, 13, 14, and the last is turned into 20 when the letter is inserted, so that the
        // question has to list [12, 13, 20] with a gap in it. Both passes use the same letter
        // numbers under different ids.
        int n = 12;
        for (int id : {doze, treze, vinte}) {
            insereCTeCartaFreteTeste([this](const char* sql) { exec(sql); }, id, "A", 1, nullptr, n == 14 ? 20 : n, "0");
            // One earlier emission by another user is what makes these letters reprints, and it
            // sets the count that the checks below start from at 1.
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.CTE_CARTA_FRETE_EMISSAO (ID_CTE_CARTA_FRETE_EMISSAO, ID_CTE_CARTA_FRETE, USUARIO, DATA)"
                                " VALUES (%1, %1, 'MARIA', '2026-12-01 08:00:00')")
                     .arg(id));
            ++n;
        }
        insereCTeCartaFreteTeste([this](const char* sql) { exec(sql); }, nova, "A", 1);
        TF_eDoc_Base& f = abre(tipo);
        const QVariantList todos{ciot, doze, treze, vinte, nova};

        // a CIOT letter: the contract's title and the registration in its three notices
        {
            abaCTe(f, todos, {ciot});
            ui::ScopedScriptedDialogs dialogs;
            f.imprimeCartaFrete(true);
            ASSERT_EQ(saidas_.size(), 1u);
            EXPECT_TRUE(saidas_[0].naImpressora);
            EXPECT_EQ(emissoes(ciot), 1) << "a first print is recorded";
            // The title is looked for in the PDF's text when pdftotext is available, otherwise in
            // the document itself. The counts below always use the document, so they do not depend
            // on the tool.
            const QString texto = QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ? saidas_[0].texto()
                                                                                                         : textoDoPdf(saidas_[0].documento);
            EXPECT_TRUE(texto.contains(QStringLiteral("CONTRATO DE TRANSPORTES")));
            EXPECT_EQ(saidas_[0].texto().count(QStringLiteral("CONTRATO DE TRANSPORTES")), 3) << "three copies on the page";
            EXPECT_EQ(saidas_[0].texto().count(QStringLiteral("REGISTRO NO CIOT: 123456789012")), 3) << "the notice of each copy";
            EXPECT_FALSE(saidas_[0].texto().contains(QStringLiteral("VALIDO PARA TROCA EM POSTOS DE COMBUSTÍVEIS")));
        }

        // letters 12, 13 and 20 printed before: the question lists them; "Modo Rascunho." ticked records
        // nothing and prints "Sem Valor", cleared records one row per letter
        for (bool rascunho : {true, false}) {
            // The draft has to come first: it leaves the count at 1, and the valid copy then
            // raises it to 2. In the opposite order both counts would be 2 and the check on the
            // draft would fail.
            SCOPED_TRACE(rascunho ? "draft" : "valid copy");
            abaCTe(f, todos, {doze, treze, vinte});
            // The same form serves both rounds, so the papers of the previous step are removed by
            // hand before counting.
            saidas_.clear();
            ui::ScopedScriptedDialogs dialogs;
            QStringList textos;
            respondeReimpressao(dialogs, textos, rascunho);
            f.imprimeCartaFrete(true);
            EXPECT_TRUE(textos.join(QLatin1Char('|')).contains(QStringLiteral("Carta Frete  Nº [12, 13, 20] já impressa.\nDeseja reimprimir?")))
                << textos.join(QLatin1Char('|')).toStdString();
            ASSERT_EQ(saidas_.size(), 1u);
            EXPECT_EQ(saidas_[0].texto().contains(QStringLiteral("Sem Valor")), rascunho);
            for (int id : {doze, treze, vinte})
                EXPECT_EQ(emissoes(id), rascunho ? 1 : 2);
        }

        // "Documentos" on the CT-e tab: the dialog prints this manager's selection, then the inbound
        // invoice of the letter printed first; a reprinted letter already on one makes none
        {
            QStringList chave16;
            // The recording dialog takes the place of the real one and notes the CT-e it is given,
            // which shows that the selection of this manager arrived there.
            framework::ScopedFormFactory<printing::IeDocImpressaoDocumentos> fabrica(
                [&](QWidget*) { return std::make_unique<DocumentosCTeGravados>(chave16); });
            abaCTe(f, todos, {nova});
            saidas_.clear();
            ui::ScopedScriptedDialogs dialogs;
            // No reprint answer is registered yet because this letter has no emission: the click
            // must print it without asking, record it and create its inbound invoice.
            f.btnDocumentos->click();
            EXPECT_EQ(chave16, QStringList{QString::number(nova)});
            ASSERT_EQ(saidas_.size(), 1u);
            EXPECT_EQ(emissoes(nova), 1);
            EXPECT_EQ(notasEntrada(nova), 1);
            EXPECT_TRUE(f.btnDocumentos->isEnabled());

            chave16.clear();
            QStringList textos;
            // The list is not reopened between the two clicks, so the letter must still be marked
            // for the second one. That one asks first, since the first click recorded an emission.
            respondeReimpressao(dialogs, textos, false);
            f.btnDocumentos->click();
            EXPECT_EQ(emissoes(nova), 2) << "reprinted as a valid copy";
            EXPECT_EQ(notasEntrada(nova), 1) << "already on an inbound invoice";
        }
    }

    // a letter first printed from the native manager is a reprint in the service manager
    TF_eDoc_Base& servico = abre(Gerenciador::Servico);
    // The list holds letter 41 alone, printed once in the native pass. Its recorded emission is in
    // the database, so the service manager must see it although it did not print it.
    abaCTe(servico, {41}, {41});
    ui::ScopedScriptedDialogs dialogs;
    QStringList textos;
    respondeReimpressao(dialogs, textos, std::nullopt);
    servico.imprimeCartaFrete(true);
    // Equality with a single text also proves that the question appeared once. The letter's number
    // is 141 where its id is 41, so the question must show the former.
    EXPECT_EQ(textos, QStringList{QStringLiteral("Carta Frete  Nº [141] já impressa.\nDeseja reimprimir?")});
    EXPECT_TRUE(saidas_.empty()) << "answered No";
    // Still the one emission of the native pass: a No neither prints nor records.
    EXPECT_EQ(emissoes(41), 1);
}

// --- Fuelling orders

TEST_P(ImpressaoGerenciadoresDb, FuellingOrdersDrawTheDividerAfterTheFirstOnlyOnEitherManager)
{
    // The two orders below belong to trip 1, one with a quantity and one that fills the tank. Two
    // is the smallest number that can tell a divider between orders from a divider after each.
    preparaViagemCartaFreteTeste([this](const char* sql) { exec(sql); });
    insereCTeCartaFreteTeste([this](const char* sql) { exec(sql); }, 61, "A", 1);
    exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CIDADE, UF) VALUES (50, 'Posto Estrada', 'Caucaia', 'CE')");
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, ID_CTE_VIAGEM, CODIGO_ORDEM_ABASTECIMENTO, CODIGO_FORNECEDOR,"
         " QUANTIDADE, COMPLETAR_TANQUE) VALUES (1, 1, 301, 50, 350, 0)");
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, ID_CTE_VIAGEM, CODIGO_ORDEM_ABASTECIMENTO, CODIGO_FORNECEDOR,"
         " QUANTIDADE, COMPLETAR_TANQUE) VALUES (2, 1, 302, 50, 0, 1)");
    for (Gerenciador tipo : kGerenciadores) {
        SCOPED_TRACE(nomeGerenciador(tipo));
        TF_eDoc_Base& f = abre(tipo);
        abaCTe(f, {61}, {61});
        ui::ScopedScriptedDialogs dialogs;
        f.previewAbastecimentoViagem(false);
        ASSERT_EQ(saidas_.size(), 1u);
        EXPECT_FALSE(saidas_[0].naImpressora);
        // The divider is recognised by its dashed pen among the drawing commands. For two orders 1
        // is right; 2 would mean that the last order got one too, and 0 that none was drawn.
        int divisorias = 0;
        for (const report::Page& p : saidas_[0].documento.pages)
            for (const report::DrawCommand& c : p.commands)
                if (const auto* l = std::get_if<report::LineItem>(&c); l && l->style == Qt::DashLine)
                    ++divisorias;
        EXPECT_EQ(divisorias, 1);
        EXPECT_TRUE(f.btnImprime->isEnabled()) << "the buttons on again after the preview";

        // The CT-e is in state A, so it isn't marked when the list opens, and with no id given
        // here the selection stays empty.
        abaCTe(f, {61}, {});
        saidas_.clear();
        f.previewAbastecimentoViagem(true);
        EXPECT_TRUE(saidas_.empty());
        // `dialogs` has been listening since before the first preview, so this single text also
        // shows that the successful one raised no box.
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Não foi Encontrado Dados para a Impressão!")});
    }
}

// --- The CT-e and trip tabs: the selection bar and the preview

// The marks of the list as "id:SEL", by CT-e id.
QStringList marcasCTe(db::Query& lista)
{
    // Walks the list to its end and leaves the cursor there. Sorting makes the result independent
    // of the list's order, which may differ between the two tabs.
    QStringList r;
    for (lista.first(); !lista.eof(); lista.next())
        r << lista.fieldByName(QStringLiteral("ID_CTE")).asString() + QLatin1Char(':') + lista.fieldByName(QStringLiteral("SEL")).asString();
    r.sort();
    return r;
}

// The bar is checked through a chain of clicks in which each expected list is the starting point
// of the next, so a click inserted or moved changes the results after it.
TEST_P(ImpressaoGerenciadoresDb, TheSelectionBarMarksUnmarksAndInvertsTheCTeAndTripListsOnEitherManager)
{
    // two CT-e numbered 12 in series 1 and 2, and number 13; the one in D comes marked
    preparaViagemCartaFreteTeste([this](const char* sql) { exec(sql); });
    exec("UPDATE KAVRO_FIS.CTE_VIAGEM SET ID_EMITENTE = 701 WHERE ID_CTE_VIAGEM = 1");
    insereCTeCartaFreteTeste([this](const char* sql) { exec(sql); }, 81, "A", 1, nullptr, 12, "1");
    insereCTeCartaFreteTeste([this](const char* sql) { exec(sql); }, 82, "D", 1, nullptr, 12, "2");
    insereCTeCartaFreteTeste([this](const char* sql) { exec(sql); }, 83, "A", 1, nullptr, 13, "1");
    for (Gerenciador tipo : kGerenciadores) {
        // A new form for each tab, because the set-up of one hides the other. The rows are shared
        // by all four rounds.
        for (bool viagem : {false, true}) {
            SCOPED_TRACE(std::string(nomeGerenciador(tipo)) + (viagem ? ", trip tab" : ", CT-e tab"));
            TF_eDoc_Base& f = abre(tipo);
            db::Query* lista = nullptr;
            if (viagem) {
                core::limpaClausulaIn(14);
                // The trip list is selected by the trip's id under key 14, unlike the CT-e list,
                // which takes CT-e ids under key 15; the same three CT-e must come out of both.
                core::insereClausulaIn(14, 1.0);
                for (QWidget* aba : {f.TabSheetNFe, f.TabSheetCTe, f.TabSheetMDFe, f.TabSheetNFSe, f.TabSheetRomaneio, f.TabSheetOrdemCompra})
                    f.PageControl1->setTabVisible(f.PageControl1->indexOf(aba), false);
                f.PageControl1->setTabVisible(f.PageControl1->indexOf(f.TabSheetViagem), true);
                f.PageControl1->setCurrentWidget(f.TabSheetViagem);
                lista = f.Q_Viagem.get();
                lista->close();
                lista->open();
            } else {
                abaCTe(f, {81, 82, 83}, {});
                lista = f.Q_Cte.get();
            }
            // A fresh list must show the marks it opens with, whatever the previous round clicked.
            // It is an assertion because the rest of the chain starts from this mixed state.
            ASSERT_EQ(marcasCTe(*lista), QStringList({"81:0", "82:1", "83:0"}));

            // From 0, 1, 0 to 1, 0, 1. CT-e 81 and 82 share number 12, so rows found again by
            // number alone could flip one of them twice and miss the other.
            f.b_InverterSelecao->click();
            EXPECT_EQ(marcasCTe(*lista), QStringList({"81:1", "82:0", "83:1"})) << "each CT-e of a repeated number once";
            f.b_DesmarcarTodos->click();
            EXPECT_EQ(marcasCTe(*lista), QStringList({"81:0", "82:0", "83:0"}));
            f.b_SelecionarTodos->click();
            EXPECT_EQ(marcasCTe(*lista), QStringList({"81:1", "82:1", "83:1"}));
            // Inverting a fully marked list must clear it, which the first inversion, made on a
            // mixed list, did not cover.
            f.b_InverterSelecao->click();
            EXPECT_EQ(marcasCTe(*lista), QStringList({"81:0", "82:0", "83:0"}));
        }
    }
}

// State D is the point here: the CT-e has no authorisation yet, and the preview must still give a
// document for the viewer and raise no box.
TEST_P(ImpressaoGerenciadoresDb, ThePreviewOfACTeNotYetAuthorisedShowsItsConferenceDacteOnEitherManager)
{
    preparaViagemCartaFreteTeste([this](const char* sql) { exec(sql); });
    insereCTeCartaFreteTeste([this](const char* sql) { exec(sql); }, 91, "D", 1, nullptr, 4711);
    for (Gerenciador tipo : kGerenciadores) {
        SCOPED_TRACE(nomeGerenciador(tipo));
        TF_eDoc_Base& f = abre(tipo);
        abaCTe(f, {91}, {91});
        ui::ScopedScriptedDialogs dialogs;
        f.btnPreview->click();
        ASSERT_EQ(saidas_.size(), 1u) << "the conference DACTE in the viewer";
        EXPECT_FALSE(saidas_[0].naImpressora);
        // 4711 is the number given to the CT-e when it was inserted, so finding it ties the
        // document to this CT-e and not just to a page of the right kind.
        EXPECT_TRUE(saidas_[0].texto().contains(QStringLiteral("4711"))) << saidas_[0].texto().toStdString();
        EXPECT_TRUE(f.btnPreview->isEnabled()) << "the buttons on again after the preview";
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    }
}

// --- The communication-failure panel

TEST_P(ImpressaoGerenciadoresDb, TheFailurePanelSizesItsTextAndSwitchesTheButtonsOnEitherManager)
{
    // With the 40 filler characters the text comes to 121, against 12 for the short one, so the
    // two fall on different sides of the panel's change of font.
    const QString longo = QStringLiteral("Atenção! Falha de comunicação com o Manager eDoc! Verifique se ele está ativo. [") + QString(40, QLatin1Char('x'))
                          + QLatin1Char(']');
    const QString curto = QStringLiteral("Sem conexão.");
    // Guards the premise of the test: if the wording were shortened below this length, the
    // small-font checks would no longer concern a long text.
    ASSERT_GT(longo.size(), 99);
    for (Gerenciador tipo : kGerenciadores) {
        SCOPED_TRACE(nomeGerenciador(tipo));
        TF_eDoc_Base& f = abre(tipo);
        f.exibirFalhaComunicacao(true, longo);
        // A long text gets the small plain font and is shown unchanged, with no blank lines put
        // before it.
        EXPECT_EQ(f.MemoMensagemFalhaComunicacao->font().pointSize(), 8);
        EXPECT_FALSE(f.MemoMensagemFalhaComunicacao->font().bold());
        EXPECT_EQ(f.MemoMensagemFalhaComunicacao->toPlainText(), longo);
        EXPECT_TRUE(f.pnlStatusComunicacaoManager->isVisibleTo(&f));
        EXPECT_FALSE(f.btnEnvia->isEnabled());
        EXPECT_TRUE(f.btnDocumentos->isEnabled()) << "the extras stay on while the panel shows";

        // Sent while the panel is still showing the long text, so the font set for that one has to
        // be replaced and not merely kept.
        f.exibirFalhaComunicacao(true, curto);
        EXPECT_EQ(f.MemoMensagemFalhaComunicacao->font().pointSize(), 12);
        EXPECT_TRUE(f.MemoMensagemFalhaComunicacao->font().bold());
        // The short text is pushed down by two line breaks, which are part of the memo's content
        // and so appear when it is read back.
        EXPECT_EQ(f.MemoMensagemFalhaComunicacao->toPlainText(), QStringLiteral("\n\n") + curto);

        // Hiding the panel must also give the send button back; it was switched off by the first
        // call and stayed off through the second.
        f.exibirFalhaComunicacao(false, QString());
        EXPECT_FALSE(f.pnlStatusComunicacaoManager->isVisibleTo(&f));
        EXPECT_TRUE(f.btnEnvia->isEnabled());
    }
}

// TEST_P bodies run only once their suite is instantiated, so this line for the fixture must stay
// for the tests above to run.
KAVRO_DB_TEST_SUITE(ImpressaoGerenciadoresDb);

} // namespace
} // namespace kavro::test
