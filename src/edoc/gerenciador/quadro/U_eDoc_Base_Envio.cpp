// TF_eDoc_Base: the NF-e's result line, batch send and resolve over the frame's road, the re-marking
// of the list, the access key, "Contingência" (the EPEC list), the company and the log's copy.
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"

#include "edoc/motor/SituacaoNFe.h"
#include "edoc/gerenciador/dialogos/U_eDocContingenciaEPEC.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include "ui_U_eDoc_Base.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

namespace kavro::edoc {

void TF_eDoc_Base::exibirResultadoNFe(const core::TRetornoManager& resultado, const QString& documento)
{
    const LinhaResultadoEdoc linha = linhaResultadoNFe(resultado, documento);
    exibirLog(linha.texto, linha.cor);
}

// The flow works on a reference to the road, so the road is held in a named local that outlives
// the call. The other NF-e methods below follow the same pattern.
core::TRetornoManager TF_eDoc_Base::enviarLoteNFeRota(db::Query& selecao)
{
    const std::unique_ptr<IRotaNFe> rota = rotaNFe();
    return FluxoNFe(*rota, contextoFluxoNFe()).enviarLote(selecao);
}

core::TRetornoManager TF_eDoc_Base::enviarNFeIgnorandoModo(double id_nota, const QString& chave)
{
    const std::unique_ptr<IRotaNFe> rota = rotaNFe();
    return FluxoNFe(*rota, contextoFluxoNFe()).enviarIgnorandoModo(id_nota, chave);
}

core::TRetornoManager TF_eDoc_Base::resolverNFe(int id_nota, const QString& chave)
{
    const std::unique_ptr<IRotaNFe> rota = rotaNFe();
    return FluxoNFe(*rota, contextoFluxoNFe()).resolver(id_nota, chave);
}

void TF_eDoc_Base::aplicarSituacaoNFe(const core::TRetornoManager& resultado, bool reenvio)
{
    const std::unique_ptr<IRotaNFe> rota = rotaNFe();
    FluxoNFe(*rota, contextoFluxoNFe()).aplicarSituacao(resultado, reenvio);
}

void TF_eDoc_Base::resolverNFeFacade(db::Query& Q_Notas)
{
    const std::unique_ptr<IRotaNFe> rota = rotaNFe();
    FluxoNFe(*rota, contextoFluxoNFe()).resolverSelecao(Q_Notas);
}

void TF_eDoc_Base::reselecionarNFe(db::Query& selecao) { remarcaListaAtual(selecao, QStringLiteral("id_nota_fiscal")); }

// The callbacks capture this form, so the context must not outlive it. They read the emission form
// and the reason when called, not when the context is filled, and so see a mode changed in
// between.
void TF_eDoc_Base::preencherContextoEnvioNFe(ContextoEnvioNFeComum& c)
{
    c.log = progresso();
    c.limparLog = [this] { limparLog(); };
    c.formaEmissao = [this] {
        TFormaEmissao forma;
        formaEmissaoNFe(forma);
        return forma;
    };
    c.motivoContingencia = [this] { return textoMotivoContingencia(); };
    c.aplicarFormaEmissao = [this](TNFe& nfe) { aplicarFormaEmissaoNFe(nfe); };
    c.atualizarNumeroChave = [this](db::Query& q) { atualizarNumeroChaveNFe(q); };
    c.verificaResolucao = [this] { return verificaSelecaoEnvioResolucao(QStringLiteral("R")); };
    c.reselecionar = [this](db::Query& q) { reselecionarNFe(q); };
}

// campoId names the key field in selecao, while the list is searched by ID_NOTA_FISCAL. Selections
// that name their key differently can therefore share this method.
void TF_eDoc_Base::remarcaListaAtual(db::Query& selecao, const QString& campoId)
{
    try {
        db::Query* lista = datasetAtual();
        if (!lista)
            return;
        // Reopening refreshes the situations but loses the user's ticks, so the loop below sets
        // them again from the selection.
        lista->close();
        lista->open();
        // A list without a SEL column is only positioned on the note, with no edit.
        const bool marca = lista->findField(QStringLiteral("SEL")) != nullptr;
        for (selecao.first(); !selecao.eof(); selecao.next()) {
            // A note may have left the list once its situation changed. It is skipped and the
            // others are still marked.
            if (!lista->locate(QStringLiteral("ID_NOTA_FISCAL"), selecao.fieldByName(campoId).value()))
                continue;
            if (marca) {
                lista->edit();
                lista->fieldByName(QStringLiteral("SEL")).setAsInteger(1);
                lista->post();
            }
            // On the NF-e tab the group follows the situation of the last note found, and shows
            // only for "C".
            if (PageControl1->currentWidget() == TabSheetNFe)
                GroupCancelamento->setVisible(lista->fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("C"));
        }
    } catch (const Abort&) {
        // Abort is caught first so that a deliberate stop still reaches the caller. Other standard
        // exceptions are only logged, since failing to refresh the list should not end the
        // operation.
        throw;
    } catch (const std::exception& e) {
        exibirLog(exceptionMessage(e), Qt::black);
    }
}

// Copies the stored number, series and key into the current row of selecao and into the same note
// in the visible list. The caller must have selecao on the note's row.
void TF_eDoc_Base::atualizarNumeroChaveNFe(db::Query& selecao)
{
    const QVariant id = selecao.fieldByName(QStringLiteral("id_nota_fiscal")).value();
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT numero_documento, serie, chave_acesso FROM KAVRO_NFE.NOTA_FISCAL WHERE id_nota_fiscal = :id_nota_fiscal";
    q.paramByName("id_nota_fiscal").setValue(id);
    q.open();
    if (q.eof())
        return;
    const auto copia = [&q](db::Query& destino) {
        // Cached updates keep the edit and post in the fetched rows, so showing the new values
        // does not write to the table.
        if (!destino.cachedUpdates())
            destino.setCachedUpdates(true);
        destino.edit();
        // findField lets a list without one of these columns take just the others.
        for (const char* campo : {"numero_documento", "serie", "chave_acesso"})
            if (db::Field* f = destino.findField(QLatin1String(campo)))
                f->setValue(q.fieldByName(QLatin1String(campo)).value());
        destino.post();
    };
    // When the visible list is the selection itself, the copy below is enough. Otherwise the
    // selection's position is saved and restored around the list's work, so the last copy lands on
    // the right row.
    if (db::Query* lista = datasetAtual(); lista && lista != &selecao) {
        const db::Bookmark marca = selecao.bookmark();
        if (lista->locate(QStringLiteral("ID_NOTA_FISCAL"), id))
            copia(*lista);
        selecao.gotoBookmark(marca);
    }
    copia(selecao);
    // Lets the grid repaint in the middle of a batch. Other pending events run here too, so
    // handlers can be entered before the batch ends.
    QCoreApplication::processEvents();
}

// --- EPEC list

void TF_eDoc_Base::btnContingenciaClick()
{
    TFormaEmissao forma;
    formaEmissaoNFe(forma);
    if (forma.descricao.toUpper() != QLatin1String("NORMAL")) {
        ui::dialogs().warning(
            QStringLiteral("A forma de emissão deve estar no Modo Normal para realizar as transmissões. Por Favor Verifique"));
        throw Abort();
    }
    auto* lista = new TF_eDocContingenciaEPEC(*this, this);
    // The dialog is released when the scope ends, even if ShowModal throws.
    db::ScopeExit libera{[lista] { lista->Release(); }};
    lista->ShowModal();
}

// The company comes from the parameters when they are open and have a row, and otherwise from
// empresaAtual. The pointer is tested first, so the method can be called before the query exists.
double TF_eDoc_Base::empresaGerenciador() const
{
    return Q_Parametros && Q_Parametros->active() && !Q_Parametros->isEmpty()
        ? Q_Parametros->fieldByName(QStringLiteral("codigo_empresa")).asFloat()
        : empresaAtual();
}

// Fetches the same keys again without touching the IN-list, whereas selecionarNFe rebuilds the
// keys from the tab.
void TF_eDoc_Base::reabrirNFeSelecionada()
{
    Q_NFeSelecionada->close();
    Q_NFeSelecionada->open();
}

void TF_eDoc_Base::copiarLog(const ui::Progress& destino) const
{
    // The whole log goes out as one text in the colour at the cursor, so the colours of single
    // lines are not carried over.
    destino(RichProgresso->toPlainText(), RichProgresso->textCursor().charFormat().foreground().color());
}

} // namespace kavro::edoc
