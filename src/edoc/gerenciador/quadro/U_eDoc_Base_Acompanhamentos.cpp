// TF_eDoc_Base: the context the follow-ups after an authorisation share, and the re-send of the
// invoicing's slips.
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"

#include "edoc/acompanhamentos/AcompanhamentosEdocNativo.h"
#include "edoc/cupons/ProgressoEdoc.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Document.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

namespace kavro::edoc {

namespace {

// Builds the context as a set of lambdas over the form, so the tab, company, order number and note
// id are read when a follow-up asks for them, not when the context is made. List fields go through
// one reader that gives an empty QVariant when the list is null, closed or empty, or lacks the
// column; callers then see an empty string or 0. Because the lambdas hold the form's pointer, the
// context must not outlive the form.
QVariant campoListaAcomp(db::Query* q, const char* nome)
{
    if (!q || !q->active() || q->isEmpty())
        return {};
    const db::Field* f = q->findField(QLatin1String(nome));
    return f ? f->value() : QVariant();
}

} // namespace

ContextoAcompanhamentosEdoc TF_eDoc_Base::contextoAcompanhamentosComum()
{
    ContextoAcompanhamentosEdoc c;
    c.log = progresso();
    c.gerenciadorBoleto = [this] { return gerenciadorBoleto(); };
    // the outside clients' lines show at once, in the look of their own
    if (RichProgresso)
        c.progresso = ui::Progress([memo = QPointer<QTextEdit>(RichProgresso)](const QString& texto, const QColor& cor) {
            // The QPointer turns null once the memo is destroyed, so a line that arrives late is
            // dropped.
            if (memo)
                mostraLinhaClienteProgresso(*memo, texto, cor);
        });
    c.abaRomaneio = [this] { return abaExibida(TabSheetRomaneio); };
    c.abaNFe = [this] { return abaExibida(TabSheetNFe); };
    c.empresa = [this] { return empresaAtual(); };
    c.caminhoRtm = [this] { return Caminho_RTM; };
    c.numeroPedido = [this] { return campoListaAcomp(Q_Romaneio.get(), "numero_pedido").toString(); };
    c.romaneios = [this] {
        QVariantList romaneios;
        db::Query* q = Q_Romaneio.get();
        if (!q || !q->active())
            return romaneios;
        // Rows are addressed by number, not walked with first and next, so the loop needs no
        // cursor move. Three rows give three entries, repeats included.
        for (int linha = 0; linha < q->recordCount(); ++linha)
            romaneios << q->valueAt(linha, q->fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).index());
        return romaneios;
    };
    c.idNFeAtual = [this] { return campoListaAcomp(Q_NFe.get(), "id_nota_fiscal").toDouble(); };
    c.confirma = [](const QString& pergunta) { return ui::dialogs().confirm(pergunta) == ui::Button::Yes; };
    c.pasta = buscarPastaTemporaria();
    c.dono = this;
    return c;
}

void TF_eDoc_Base::reenviarBoletosFaturamento(IAcompanhamentosEdoc& a)
{
    // A null or closed parameter query, or one without the column, ends in a null field and counts
    // as switched off; only the value 1 goes on to the question.
    const db::Field* boleto = Q_Parametros && Q_Parametros->active() ? Q_Parametros->findField(QStringLiteral("enviar_email_boleto")) : nullptr;
    if (!boleto || boleto->asInteger() != 1)
        return;
    if (ui::dialogs().confirm(QStringLiteral("Deseja reenviar o email dos boletos das nota Fiscal eletrônica?")) != ui::Button::Yes)
        return;
    limparLog();
    habilitarBotoes(false, false);
    limparLog();
    a.gerarEnviarBoletos(*selecionarNFe(), banking::boletos::opReenviar);
}

} // namespace kavro::edoc
