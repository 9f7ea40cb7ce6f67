// TF_eDoc_Nativo: "Documentos", "Certificados", "Desfazer Faturamento", the freight letter and the fuelling
// orders of the document-print dialog, "Comprovantes", the trip's observations and the load list's trip.
// The rules are DocumentosEdoc, CartaFreteEdoc and ComprovantesEdoc; the form hands them its selection,
// buttons and output.
#include "edoc/U_eDoc_Nativo.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Consultas.h"
#include "edoc/AcompanhamentosEdoc.h"
#include "edoc/ComprovantesEdoc.h"
#include "edoc/DocumentosEdoc.h"
#include "edoc/SelecaoGerenciadorEdoc.h"
#include "edoc/SituacaoCTe.h"
#include "edoc/U_eDocObservacao.h"
#include "edoc/U_eDoc_Impressao_Comprovantes.h"
#include "framework/FormFactory.h"
#include "printing/ICertificadoSanitario.h"
#include "printing/IImpressaoDocumentos.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Document.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kavro::edoc {
namespace {

// Key under which btnDocumentosClick stores the selection's id_cte values for the IN clause. The
// clearing and the filling must use the same key, or ids from an earlier click would stay in the
// list.
constexpr int kChaveCTeDocumentos2 = 16;

// The reprint question: Yes and No, with "Modo Rascunho." ticked by default.
std::optional<bool> perguntaReimpressaoDialogo(QWidget* dono, const QString& texto)
{
    // Three results come out of this dialog: no value for No or for closing the window, true for
    // Yes with the draft box ticked, false for Yes with it cleared. Callers must test for a value
    // before reading the bool.
    QDialog pergunta(dono);
    pergunta.setObjectName(QStringLiteral("PerguntaReimpressaoCartaFrete"));
    pergunta.setWindowTitle(QStringLiteral("Reimpressão de Carta frete"));
    pergunta.resize(360, 150);
    auto* layout = new QVBoxLayout(&pergunta);
    // Carriage returns become line feeds so the label breaks the lines: "A\rB" shows as two lines.
    auto* rotulo = new QLabel(QString(texto).replace(QLatin1Char('\r'), QLatin1Char('\n')), &pergunta);
    layout->addWidget(rotulo);
    auto* rascunho = new QCheckBox(QStringLiteral("Modo Rascunho."), &pergunta);
    rascunho->setObjectName(QStringLiteral("chkModoRascunho"));
    rascunho->setChecked(true);
    rascunho->setFixedWidth(300);
    layout->addWidget(rascunho);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, &pergunta);
    // The box's own accepted and rejected signals are not connected, so these two links are what
    // make the buttons close the dialog.
    QObject::connect(botoes->button(QDialogButtonBox::Yes), &QPushButton::clicked, &pergunta, &QDialog::accept);
    QObject::connect(botoes->button(QDialogButtonBox::No), &QPushButton::clicked, &pergunta, &QDialog::reject);
    layout->addWidget(botoes);
    if (ui::dialogs().exec(pergunta) != QDialog::Accepted)
        return std::nullopt;
    return rascunho->isChecked();
}

// The manager as the document-print dialog calls it back.
class GerenciadorDocumentosCTeNativo : public printing::IGerenciadorDocumentosCTe {
public:
    // Holds a reference to the form and owns nothing, so the form must outlive this adapter.
    explicit GerenciadorDocumentosCTeNativo(TF_eDoc_Nativo& form) : form_(form) {}
    void imprimeCartaFrete(bool p_imprimir) override { form_.imprimeCartaFrete(p_imprimir); }
    void previewAbastecimentoViagem(bool p_imprimir) override { form_.previewAbastecimentoViagem(p_imprimir); }

private:
    TF_eDoc_Nativo& form_;
};

// Reads a numeric column leniently: a column absent from the query and a null value both give 0,
// so a caller cannot tell them from a stored zero.
double numeroDocumentos2(const db::Query& q, const char* nome)
{
    const db::Field* f = q.findField(QLatin1String(nome));
    return f && !f->isNull() ? f->asFloat() : 0;
}

} // namespace

// The undo button has to be created first, because the last connection below needs btnDesfazer to
// exist. Each call creates another button and connects the clicks again, so one call per form is
// enough.
void TF_eDoc_Nativo::ligaDocumentos()
{
    criaBotaoDesfazer();
    perguntaReimpressaoCartaFrete = [this](const QString& texto) { return perguntaReimpressaoDialogo(this, texto); };
    ui::connectGuarded(btnDocumentos, &QPushButton::clicked, this, [this] { btnDocumentosClick(); });
    ui::connectGuarded(btnCertificados, &QPushButton::clicked, this, [this] { BtnCertificadosClick(); });
    ui::connectGuarded(btnComprovante, &QPushButton::clicked, this, [this] { btnComprovanteClick(); });
    ui::connectGuarded(btnDesfazer, &QPushButton::clicked, this, [this] { btnDesfazerClick(); });
}

// The tab sheet is the button's parent and deletes it. Without a layout on the sheet the button is
// still created there, but nothing positions it.
void TF_eDoc_Base::criaBotaoDesfazer()
{
    btnDesfazer = new QPushButton(QStringLiteral("Desfazer Faturamento"), TabSheetRomaneio);
    btnDesfazer->setObjectName(QStringLiteral("btnDesfazer"));
    if (TabSheetRomaneio->layout())
        TabSheetRomaneio->layout()->addWidget(btnDesfazer);
}

// Creates the freight letter unit on first use and keeps it, so the dialog's callbacks and the
// form's own calls work on the same instance.
CartaFreteEdoc& TF_eDoc_Nativo::cartaFrete()
{
    if (!cartaFrete_) {
        ContextoCartaFreteEdoc c;
        c.selecionarCTe = [this] { return selecionarCTe(); };
        c.habilitaBotoes = [this](bool ligar) { habilitarBotoes(ligar, false); };
        // saidaConferencia is looked up at each output, so it may be set after the unit exists;
        // while it is empty the document is dropped.
        c.saida = [this](report::Document documento, bool naImpressora) {
            if (saidaConferencia)
                saidaConferencia(std::move(documento), naImpressora);
        };
        // With no question set, the empty result is the same one that answering No gives.
        c.pergunta = [this](const QString& texto) {
            return perguntaReimpressaoCartaFrete ? perguntaReimpressaoCartaFrete(texto) : std::optional<bool>();
        };
        cartaFrete_ = std::make_unique<CartaFreteEdoc>(std::move(c));
    }
    return *cartaFrete_;
}

// --- Documents

void TF_eDoc_Nativo::btnDocumentosClick()
{
    IAcompanhamentosEdoc& a = acompanhamentosEdoc();
    // Leaves before any control is disabled, so there is nothing to restore on this path.
    if (!remessaDocumentosPropria(a))
        return;
    const bool paraguai = core::valorConfiguracao("CODIGO_PAIS_EMPRESA").toInt() == 5860;
    // The country is read once and the choice kept in this lambda, so the method that disables the
    // controls is also the one that enables them again.
    auto controles = [this, paraguai](bool ligar) {
        if (paraguai)
            habilitaControlesImpressao(ligar, false);
        else
            habilitarBotoes(ligar, false);
    };
    controles(false);
    try {
        // These three tabs open the document-print dialog for the selected CTes; any other tab
        // goes to the financial documents of the selected NFes.
        if (abaExibida(TabSheetCTe) || abaExibida(TabSheetViagem) || abaExibida(TabSheetMDFe)) {
            core::limpaClausulaIn(kChaveCTeDocumentos2);
            try {
                db::Query* selecao = selecionarCTe();
                for (selecao->first(); !selecao->eof(); selecao->next())
                    core::insereClausulaIn(kChaveCTeDocumentos2, numeroDocumentos2(*selecao, "id_cte"));
            } catch (const Abort&) {
                // Abort has its own handler ahead of the broader one so that it ends the whole
                // operation. Other standard exceptions are absorbed, and the dialog opens with the
                // ids gathered up to that point.
                throw;
            } catch (const std::exception&) {
            }
            {
                // Declared before the dialog so that it is destroyed after it: the dialog is
                // handed a pointer to this local object and calls back through it while open.
                GerenciadorDocumentosCTeNativo gerenciador(*this);
                std::unique_ptr<printing::IeDocImpressaoDocumentos> dialogo =
                    framework::FormFactory<printing::IeDocImpressaoDocumentos>::create(this);
                dialogo->setGerenciador(&gerenciador);
                dialogo->ShowModal();
            }
            // Runs once the dialog has closed, however it was closed, since the result of
            // ShowModal is not examined.
            geraNotaEntradaCartaFrete();
        } else {
            documentosFinanceirosNFe(a, false);
        }
    } catch (...) {
        // Restores the controls on failure too, then passes the exception on; otherwise an error
        // would leave the form disabled.
        controles(true);
        throw;
    }
    controles(true);
}

// Tells the caller whether to go on with its own documents. "PM", "PA" and "PG" are handed to
// processarPlugBoleto and return false; "SM" returns true; any other value, an empty one included,
// returns false with nothing done.
bool TF_eDoc_Base::remessaDocumentosPropria(IAcompanhamentosEdoc& a)
{
    const QString tipo = a.tipoRemessaDocumentos();
    if (tipo == QLatin1String("PM") || tipo == QLatin1String("PA") || tipo == QLatin1String("PG")) {
        a.processarPlugBoleto();
        return false;
    }
    return tipo == QLatin1String("SM");
}

// Runs the financial documents through a DocumentosEdoc that lives only for this call, with the
// form supplying selection, output and parent window.
void TF_eDoc_Base::documentosFinanceirosNFe(IAcompanhamentosEdoc& a, bool devolucaoPeloParametro)
{
    ContextoDocumentosEdoc c;
    c.dono = this;
    c.selecionarNFe = [this] { return selecionarNFe(); };
    c.acompanhamentos = &a;
    c.saida = [this](report::Document documento, bool naImpressora) {
        if (saidaConferencia)
            saidaConferencia(std::move(documento), naImpressora);
    };
    c.devolucaoPeloParametro = devolucaoPeloParametro;
    DocumentosEdoc documentos(std::move(c));
    try {
        documentos.documentosFinanceiros();
    } catch (...) {
        // The SQL text is copied to the form on failure as well as on success, because the local
        // object that holds it disappears when the method ends.
        sql_impressao_duplicata = documentos.sqlImpressaoDuplicata;
        throw;
    }
    sql_impressao_duplicata = documentos.sqlImpressaoDuplicata;
}

bool TF_eDoc_Nativo::titulosBaixados() { return edoc::titulosBaixados(); }

void TF_eDoc_Base::BtnCertificadosClick()
{
    db::Query* selecao = selecionarNFe();
    verificaSelecaoAutorizada(*selecao);
    // The selection is requested again after the check, so the loop uses the dataset returned by
    // this second call and starts from its first row.
    selecao = selecionarNFe();
    for (selecao->first(); !selecao->eof(); selecao->next()) {
        printing::NotaCertificado nota;
        nota.idNotaFiscal = numeroDocumentos2(*selecao, "id_nota_fiscal");
        nota.codigoEmpresa = numeroDocumentos2(*selecao, "codigo_empresa");
        nota.nomeEmpresa = selecao->fieldByName(QStringLiteral("nome_empresa")).asString();
        nota.cidade = selecao->fieldByName(QStringLiteral("cidade")).asString();
        const std::unique_ptr<db::Params> saida =
            core::buscaRegistro("kavro_mat.nota_saida", "sequencial_nota_saida, nota_saida", "id_nota_fiscal", "", nota.idNotaFiscal);
        // When no exit note is found for the id, the two numbers keep the defaults of
        // NotaCertificado and the certificate is still requested.
        if (saida) {
            nota.sequencialNotaSaida = saida->paramByName(QStringLiteral("sequencial_nota_saida")).value().toDouble();
            nota.notaSaida = saida->paramByName(QStringLiteral("nota_saida")).value().toDouble();
        }
        printing::criaCertificadoInspecao()->certificadoInspecao(nota);
    }
}

// --- Undo invoicing

void TF_eDoc_Nativo::btnDesfazerClick() { desfazerFaturamentoSelecao(acompanhamentosEdoc(), true); }

// Undoes the invoicing of the ticked rows. Selection check and confirmation come before the
// buttons are disabled, so an exception from either leaves the form as it was.
void TF_eDoc_Base::desfazerFaturamentoSelecao(IAcompanhamentosEdoc& a, bool verificaRemessaFechada)
{
    db::Query* selecao = selecionarNFe();
    verificaSelecaoFaturamento(*selecao);
    // Counts as 0 when the query is closed or empty, or when the column is missing or null. The
    // open test comes first, so isEmpty is not asked of a closed query.
    const int qtdeReentrega = Q_Romaneio->active() && !Q_Romaneio->isEmpty() ? int(numeroDocumentos2(*Q_Romaneio, "QTDE_REENTREGA")) : 0;
    confirmaDesfazerFaturamento(qtdeReentrega, V_QtdeReentradaSelecionado);
    habilitarBotoes(false, false);
    db::Query* lista = datasetAtual();
    const auto posta = [&a](const QString& id, const QString& operacao) { a.enviarReclassificacaoWebhook(id, operacao); };
    try {
        // Walks the current tab's whole dataset and handles the rows whose sel is 1: with 1, 0, 1
        // the first and third are undone. An exception stops the loop at that row, and nothing
        // here reverses the rows already done.
        if (lista)
            for (lista->first(); !lista->eof(); lista->next())
                if (lista->fieldByName(QStringLiteral("sel")).asInteger() == 1)
                    desfazerFaturamentoLinha(linhaDesfazerFaturamento(*lista), posta, verificaRemessaFechada);
    } catch (...) {
        // Buttons come back before the selection is reloaded, so they are enabled even if the
        // reload itself throws.
        habilitarBotoes(true, false);
        reselecionarNFe(*selecionarNFe());
        throw;
    }
    ui::dialogs().information(QStringLiteral("Processamento Concluído!"));
    reselecionarNFe(*selecionarNFe());
    habilitarBotoes(true, false);
}

// --- Freight letter and fuelling orders

void TF_eDoc_Nativo::imprimeCartaFrete(bool p_imprimir) { cartaFrete().imprimeCartaFrete(p_imprimir); }

void TF_eDoc_Nativo::controlarReimpressaoCartaFrete(bool p_imprimir) { cartaFrete().controlarReimpressaoCartaFrete(p_imprimir); }

void TF_eDoc_Nativo::previewAbastecimentoViagem(bool p_imprimir) { cartaFrete().previewAbastecimentoViagem(p_imprimir); }

// Also called by btnDocumentosClick after the dialog closes, on the same unit the dialog's
// callbacks used.
void TF_eDoc_Nativo::geraNotaEntradaCartaFrete() { cartaFrete().geraNotaEntradaCartaFrete(); }

// --- Receipts

namespace {
// Unlike the freight letter unit, this one is made anew for each operation and keeps nothing
// between calls. Its callbacks hold the form by reference, so it must not outlive the form.
ComprovantesEdoc comprovantesDoGerenciador(TF_eDoc_Nativo& form)
{
    ContextoComprovantesEdoc c;
    c.selecionarNFe = [&form] { return form.selecionarNFe(); };
    c.geraDocSemValidadeFiscal = [&form](int id) { return form.geraDocSemValidadeFiscal(id); };
    c.escolhe = [&form]() -> std::optional<EscolhaComprovantes> {
        auto dialogo = std::make_unique<TF_eDoc_Impressao_Comprovantes>(&form);
        if (dialogo->ShowModal() != QDialog::Accepted)
            return std::nullopt;
        // The choices are copied out here because the dialog is destroyed when the lambda returns.
        return EscolhaComprovantes{dialogo->cbxComprovanteEntrega->isChecked(), dialogo->cbxRelacaoCanhotos->isChecked(), dialogo->vVisualiza};
    };
    c.saida = [&form](report::Document documento, bool naImpressora) {
        if (form.saidaConferencia)
            form.saidaConferencia(std::move(documento), naImpressora);
    };
    return ComprovantesEdoc(std::move(c));
}
} // namespace

void TF_eDoc_Nativo::btnComprovanteClick() { comprovantesDoGerenciador(*this).btnComprovanteClick(); }

void TF_eDoc_Nativo::imprimeComprovante(int linhas, bool Visualiza) { comprovantesDoGerenciador(*this).imprimeComprovante(linhas, Visualiza); }

void TF_eDoc_Nativo::imprimeRelacaoCanhotos(bool Visualiza) { comprovantesDoGerenciador(*this).imprimeRelacaoCanhotos(Visualiza); }

} // namespace kavro::edoc
