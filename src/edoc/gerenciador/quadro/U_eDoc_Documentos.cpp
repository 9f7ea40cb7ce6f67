// TF_eDoc_Base: "Documentos", the freight letters with their reprint control and print record, the
// inbound invoices of printed letters, the fuelling orders and the delivery receipts, the same on both
// managers. The rules are DocumentosEdoc, CartaFreteEdoc and ComprovantesEdoc; the form hands them its
// selection, its buttons and its output. The document-print dialog opened by "Documentos" calls the
// manager that opened it back (IGerenciadorDocumentosCTe).
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Consultas.h"
#include "edoc/acompanhamentos/DocumentosEdoc.h"
#include "edoc/papeis/ComprovantesEdoc.h"
#include "edoc/papeis/U_eDoc_Impressao_Comprovantes.h"
#include "framework/report/U_Preview.h"
#include "framework/widgets/FormFactory.h"
#include "framework/widgets/FramedForm.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/PrinterSettings.h"
#include "platform/report/Renderer.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavro::edoc {
namespace {

// The number is the key under which btnDocumentosClick empties and refills the IN-list with the
// id_cte of the selected rows. Readers of that list must use the same key, so it cannot change
// here alone.
constexpr int kChaveCTeDocumentosGerenciador = 16;

// A column the query lacks and a null value both come back as 0, so the caller cannot tell them
// from a stored zero. In btnDocumentosClick such a row puts 0 in the IN-list.
double numeroDocumentosGerenciador(const db::Query& q, const char* nome)
{
    const db::Field* f = q.findField(QLatin1String(nome));
    return f && !f->isNull() ? f->asFloat() : 0;
}

// The conference copy on the printer, or in the report viewer.
void saidaDocumentosGerenciador(QWidget* dono, report::Document documento, bool naImpressora)
{
    if (naImpressora) {
        QPrinter impressora(QPrinter::HighResolution);
        // A new QPrinter knows nothing of the printer in use, so the current settings are applied
        // before the document is sent.
        report::CurrentPrinter::applyTo(impressora);
        report::print(documento, impressora);
        return;
    }
    framework::FormPtr<framework::TF_Preview> preview(framework::makeForm<framework::TF_Preview>(dono));
    preview->Execute(std::move(documento));
}

// The reprint question: Yes and No, with "Modo Rascunho." ticked by default.
std::optional<bool> perguntaReimpressaoGerenciador(QWidget* dono, const QString& texto)
{
    // The dialog lives on the stack and is the parent of every widget below, so they go with it
    // and need no delete.
    QDialog pergunta(dono);
    pergunta.setObjectName(QStringLiteral("PerguntaReimpressaoCartaFrete"));
    pergunta.setWindowTitle(QStringLiteral("Reimpressão de Carta frete"));
    pergunta.resize(360, 150);
    auto* layout = new QVBoxLayout(&pergunta);
    // The label breaks lines at a line feed, so each carriage return in the message becomes one:
    // "A\rB" shows as two lines.
    auto* rotulo = new QLabel(QString(texto).replace(QLatin1Char('\r'), QLatin1Char('\n')), &pergunta);
    layout->addWidget(rotulo);
    auto* rascunho = new QCheckBox(QStringLiteral("Modo Rascunho."), &pergunta);
    rascunho->setObjectName(QStringLiteral("chkModoRascunho"));
    rascunho->setChecked(true);
    rascunho->setFixedWidth(300);
    layout->addWidget(rascunho);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, &pergunta);
    QObject::connect(botoes->button(QDialogButtonBox::Yes), &QPushButton::clicked, &pergunta, &QDialog::accept);
    QObject::connect(botoes->button(QDialogButtonBox::No), &QPushButton::clicked, &pergunta, &QDialog::reject);
    layout->addWidget(botoes);
    // No, or closing the window, gives nullopt. That differs from false, which means Yes with the
    // draft box unticked, so callers must test for a value before reading it.
    if (ui::dialogs().exec(pergunta) != QDialog::Accepted)
        return std::nullopt;
    return rascunho->isChecked();
}

// A new rules object is built for each call and used up within the caller's own statement, so the
// lambdas may hold the form by reference.
ComprovantesEdoc comprovantesGerenciador(TF_eDoc_Base& form)
{
    ContextoComprovantesEdoc c;
    c.selecionarNFe = [&form] { return form.selecionarNFe(); };
    c.geraDocSemValidadeFiscal = [&form](int id) { return form.geraDocSemValidadeFiscal(id); };
    c.escolhe = [&form]() -> std::optional<EscolhaComprovantes> {
        auto dialogo = std::make_unique<TF_eDoc_Impressao_Comprovantes>(&form);
        if (dialogo->ShowModal() != QDialog::Accepted)
            return std::nullopt;
        // The choices are read after ShowModal and before the dialog is destroyed at the end of
        // this lambda, so they are copied into the result.
        return EscolhaComprovantes{dialogo->cbxComprovanteEntrega->isChecked(), dialogo->cbxRelacaoCanhotos->isChecked(), dialogo->vVisualiza};
    };
    c.saida = [&form](report::Document documento, bool naImpressora) {
        // The hook is looked up when a document is ready, not when the context is built, so a
        // replacement set in between is honoured. With an empty hook nothing is output.
        if (form.saidaConferencia)
            form.saidaConferencia(std::move(documento), naImpressora);
    };
    return ComprovantesEdoc(std::move(c));
}

} // namespace

void TF_eDoc_Base::ligaDocumentosGerenciador()
{
    // Both hooks are assigned here whatever they held, so a replacement has to be set after this
    // call or it is lost.
    saidaConferencia = [this](report::Document documento, bool naImpressora) {
        saidaDocumentosGerenciador(this, std::move(documento), naImpressora);
    };
    perguntaReimpressaoCartaFrete = [this](const QString& texto) { return perguntaReimpressaoGerenciador(this, texto); };
    ui::connectGuarded(btnDocumentos, &QPushButton::clicked, this, [this] { btnDocumentosClick(); });
    ui::connectGuarded(btnComprovante, &QPushButton::clicked, this, [this] { btnComprovanteClick(); });
}

void TF_eDoc_Base::visualizaConferencia(report::Document documento)
{
    // The buttons stay off while the document is on show. The false passed to the hook selects the
    // report viewer in the default output.
    habilitarBotoes(false, false);
    if (saidaConferencia)
        saidaConferencia(std::move(documento), false);
    habilitarBotoes(true, false);
}

CartaFreteEdoc& TF_eDoc_Base::cartaFrete()
{
    // The object is made on first use and then kept by the form, unlike the receipts one, which is
    // rebuilt each time. Its callbacks capture this and look up the form's hooks at each call.
    if (!cartaFrete_) {
        ContextoCartaFreteEdoc c;
        c.selecionarCTe = [this] { return selecionarCTe(); };
        c.habilitaBotoes = [this](bool ligar) { habilitarBotoes(ligar, false); };
        c.saida = [this](report::Document documento, bool naImpressora) {
            if (saidaConferencia)
                saidaConferencia(std::move(documento), naImpressora);
        };
        c.pergunta = [this](const QString& texto) {
            // An unset question hook answers like a No: an empty optional, not false.
            return perguntaReimpressaoCartaFrete ? perguntaReimpressaoCartaFrete(texto) : std::optional<bool>();
        };
        cartaFrete_ = std::make_unique<CartaFreteEdoc>(std::move(c));
    }
    return *cartaFrete_;
}

// --- Documents

void TF_eDoc_Base::btnDocumentosClick()
{
    IAcompanhamentosEdoc& a = acompanhamentosGerenciador();
    // A false answer ends the click before any control is switched off, so nothing has to be
    // restored.
    if (!remessaDocumentosPropria(a))
        return;
    const bool paraguai = core::valorConfiguracao("CODIGO_PAIS_EMPRESA").toInt() == 5860;
    // The lambda keeps the country test made once above, so the same group of buttons is switched
    // off and on again.
    auto controles = [this, paraguai](bool ligar) {
        if (paraguai)
            habilitaControlesImpressao(ligar, false);
        else
            habilitarBotoes(ligar, false);
    };
    // From here on both ways out must switch the controls back: the catch block on an exception,
    // the last line on a normal end.
    controles(false);
    try {
        if (abaExibida(TabSheetCTe) || abaExibida(TabSheetViagem) || abaExibida(TabSheetMDFe)) {
            // The list is emptied first, or the ids of an earlier click would be printed along
            // with the new ones.
            core::limpaClausulaIn(kChaveCTeDocumentosGerenciador);
            try {
                db::Query* selecao = selecionarCTe();
                for (selecao->first(); !selecao->eof(); selecao->next())
                    core::insereClausulaIn(kChaveCTeDocumentosGerenciador, numeroDocumentosGerenciador(*selecao, "id_cte"));
            } catch (const Abort&) {
                // An Abort leaves through the outer catch, which restores the controls and throws
                // it on.
                throw;
            } catch (const std::exception&) {
            }
            {
                // The inner block destroys the dialog before the inbound invoices are generated
                // below.
                std::unique_ptr<printing::IeDocImpressaoDocumentos> dialogo =
                    framework::FormFactory<printing::IeDocImpressaoDocumentos>::create(this);
                // The manager is set before ShowModal because the dialog calls it back while it is
                // open.
                dialogo->setGerenciador(this);
                dialogo->ShowModal();
            }
            geraNotaEntradaCartaFrete();
        } else {
            documentosFinanceirosNFe(a, devolucaoDocumentosPeloParametro());
        }
    } catch (...) {
        // The controls come back before the exception reaches the guarded click handler.
        controles(true);
        throw;
    }
    controles(true);
}

// --- Freight letters and fuelling orders

void TF_eDoc_Base::imprimeCartaFrete(bool p_imprimir) { cartaFrete().imprimeCartaFrete(p_imprimir); }

void TF_eDoc_Base::controlarReimpressaoCartaFrete(bool p_imprimir) { cartaFrete().controlarReimpressaoCartaFrete(p_imprimir); }

// The edoc:: prefix is needed: without it the name would resolve to this same member and call
// itself without end.
void TF_eDoc_Base::registrarEmissaoCartaFrete(double sequencial_carta_frete) { edoc::registrarEmissaoCartaFrete(sequencial_carta_frete); }

void TF_eDoc_Base::previewAbastecimentoViagem(bool p_imprimir) { cartaFrete().previewAbastecimentoViagem(p_imprimir); }

void TF_eDoc_Base::geraNotaEntradaCartaFrete() { cartaFrete().geraNotaEntradaCartaFrete(); }

// --- Receipts

void TF_eDoc_Base::btnComprovanteClick() { comprovantesGerenciador(*this).btnComprovanteClick(); }

void TF_eDoc_Base::imprimeComprovante(int linhas, bool Visualiza) { comprovantesGerenciador(*this).imprimeComprovante(linhas, Visualiza); }

void TF_eDoc_Base::imprimeRelacaoCanhotos(bool Visualiza) { comprovantesGerenciador(*this).imprimeRelacaoCanhotos(Visualiza); }

} // namespace kavro::edoc
