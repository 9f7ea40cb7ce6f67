/*
 * Serves the second generation's import interface by driving an embedded third-generation form.
 * The constructor reshapes that form once: it hides groups, adds the order memo and swaps the hook
 * of the waiting panel. After that the calls that do work follow one path: the public fields are
 * copied onto the form, the form does the job, and the emitter, the recipient and the memo text
 * come back. The form's own handlers read the form's fields and not this object's, so the copy in
 * has to come first.
 */
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"

#include "framework/widgets/FormFactory.h"
#include "xmlimport/GeracaoImportacao.h"
#include "xmlimport/GravacaoImportacao.h"
#include "xmlimport/TabelasImportacao.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include "ui_U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "ui_U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

namespace kavro::xmlimport {

TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo(QWidget* parent)
    : tela_(std::make_unique<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>(parent, segundaGeracao())),
      uiV2_(std::make_unique<Ui::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo>())
{
    // The form's constructor has just pointed the engine at the third generation's variable.
    // Pointing it here afterwards makes the engine, and the drawing of the referenced documents
    // that reads through the same pointer, use this generation's variable.
    tela_->motor_.tipoDocumentoXML = &U_Nota_Entrada_DE_PARA_Produtos_V2_Novo::vTipoDocumentoXML;
    // This generation has no return-report, animal-order and contract groups.
    for (QGroupBox* g : {tela_->ui().grpBoletimOcorrencia, tela_->ui().grpOrdemCompraAnimais, tela_->ui().grpContratoDespesas,
                         tela_->ui().grpOrdemCompra})
        g->hide();
    montaMemoOrdemCompra();
    fornecedorTituloRecusadoEmCaixa(tela_->motor_.tabelas, QStringLiteral(" - "));
    // The waiting panel floats over the form at 400/264 (out of the screen's layout).
    QLabel* aguarde = tela_->ui().pnlGerandoNota;
    // Left in the layout, the panel would be put back in its cell at the next relayout and the
    // move below would not last.
    tela_->ui().layoutPrincipal->removeWidget(aguarde);
    // Replaces the hook installed by the form's constructor. The repaint draws the panel at once,
    // without waiting for the event loop that a running save holds up.
    tela_->motor_.gravacao().aguarde = [aguarde](bool visivel) {
        aguarde->move(400, 264);
        aguarde->raise();
        aguarde->setVisible(visivel);
        aguarde->repaint();
    };
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::montaMemoOrdemCompra()
{
    // This generation's own part of the screen: the order memo with its label and buttons.
    auto* grupo = new QGroupBox(tela_.get());
    // The widgets made here belong to the group and so to the form; uiV2_ holds only pointers to
    // them.
    uiV2_->setupUi(grupo);
    memoOrdemCompra_ = uiV2_->Memo_OrdemCompra;
    QToolButton* pesquisa = uiV2_->B_OrdemCompra;
    QToolButton* limpa = uiV2_->B_LimpaOC;
    // Row 0, column 10, three rows high and one column wide.
    tela_->ui().layoutDados->addWidget(grupo, 0, 10, 3, 1);
    TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo* t = tela_.get();
    // The form is the connection's context object, so the handler goes away with it. Running
    // through executa gives these buttons the same error messages as the form's own.
    QObject::connect(pesquisa, &QToolButton::clicked, t, [this, t] {
        t->executa([this, t] {
            // The engine works from its own copy of the dates and the category, so what was typed
            // is read before the search.
            t->leTela();
            motor().itens().B_OrdemCompraClick();
            t->aplicaColunasItens();
            mostraMemoOrdemCompra();
        });
    });
    QObject::connect(limpa, &QToolButton::clicked, t, [this, t] {
        t->executa([this] {
            motor().itens().B_LimpaOCClick();
            mostraMemoOrdemCompra();
        });
    });
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::mostraMemoOrdemCompra()
{
    // One list entry becomes one line, so two entries show as two lines and an empty list clears
    // the memo. The guarded pointer turns null when the memo is destroyed.
    if (memoOrdemCompra_)
        memoOrdemCompra_->setPlainText(motor().itens().Memo_OrdemCompra.join(QLatin1Char('\n')));
}

// Defined here because the header only forward-declares the types its unique_ptr members hold, and
// deleting them needs the full definitions.
TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::~TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo() = default;

MotorImportacaoXml& TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::motor() { return tela_->motor(); }

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::contextoParaTela()
{
    TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& t = *tela_;
    t.CodigoEmpresa = CodigoEmpresa;
    t.UfEmpresa = UfEmpresa;
    t.nChaveAcesso = nChaveAcesso;
    t.nEspecie = nEspecie;
    t.CNPJEmitente = CNPJEmitente;
    t.CNPJDestinatario = CNPJDestinatario;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::contextoDaTela()
{
    CNPJEmitente = tela_->CNPJEmitente;
    CNPJDestinatario = tela_->CNPJDestinatario;
    mostraMemoOrdemCompra();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::setXml(const QString& texto) { tela_->setXml(texto); }
QString TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::xml() const { return tela_->xml(); }
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::setDataEmissao(const QDate& data) { tela_->setDataEmissao(data); }
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::setDataEntrada(const QDate& data) { tela_->setDataEntrada(data); }
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::setCategoriaEntrada(const QString& codigo) { tela_->setCategoriaEntrada(codigo); }
QDialog& TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::form() { return *tela_; }

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::ExecutaWS(const QString& sEspecie)
{
    contextoParaTela();
    tela_->ExecutaWS(sEspecie);
    contextoDaTela();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::edt_CategoriaEntradaExit(QObject* Sender)
{
    contextoParaTela();
    tela_->edt_CategoriaEntradaExit(Sender);
    contextoDaTela();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::B_GravaClick(QObject* Sender)
{
    contextoParaTela();
    tela_->B_GravaClick(Sender);
    contextoDaTela();
}

int TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::ShowModal()
{
    // The fields go in before the dialog opens, since a click inside it runs the form's handlers
    // directly and does not pass through this class.
    contextoParaTela();
    return tela_->ShowModal();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::FormShow(QObject* Sender)
{
    contextoParaTela();
    // This method is protected in the form; the call compiles because the form names this class as
    // a friend.
    tela_->FormShow(Sender);
    contextoDaTela();
}

std::unique_ptr<INota_Entrada_DE_PARA_Produtos_V2_Novo> criaImportacaoV2(QWidget* parent)
{
    auto form = std::make_unique<TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo>(parent);
    // The creation step runs on the embedded form, because this wrapper is not itself a window.
    form->tela().ensureCreated();
    return form;
}

void registraImportacaoV2() { framework::FormFactory<INota_Entrada_DE_PARA_Produtos_V2_Novo>::set(criaImportacaoV2); }

} // namespace kavro::xmlimport
