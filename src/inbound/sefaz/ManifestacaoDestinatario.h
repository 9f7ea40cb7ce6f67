#pragma once
// The recipient's manifestation of listed documents: the NF-e events (awareness, confirmation,
// unawareness, operation not carried out) and the CT-e taker's disagreement, sent key by key through
// the fiscal components and recorded in kavro_nfe.historico_manifesto when the tax authority accepts
// them. The selection of the "Importação XML" list decides which events the dialog offers.
#include "core/U_KAVRO_HistoricoManifesto.h"
#include "inbound/sefaz/ResultadoImportacao.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

// The dialog's event list, in its order.
enum EventoManifestacao {
    evConhecimento = 0,          // NF-e event 2
    evConfirmacao = 1,           // NF-e event 1
    evDesconhecimento = 2,       // NF-e event 3, with justification
    evOperacaoNaoRealizada = 3,  // NF-e event 4, with justification
    evDesacordo = 4,             // CT-e disagreement
    evCancelamentoDesacordo = 5, // nothing is sent
};
QStringList eventosManifestacao();

// The checked rows of the list, in grid order.
struct SelecaoManifestacao {
    QString especie;             // "NFE" or "CTE" (all checked rows share it)
    QStringList chaves;
    bool especiesMisturadas = false;  // NF-e and CT-e rows checked together
    bool mdeMisturado = false;        // CT-e rows in disagreement beside others
    QString referencia;               // the upper-cased last-event text of the first CT-e row that has one
};
SelecaoManifestacao selecaoManifestacao(const db::Query& lista);

// What the dialog offers for a selection: the events shown, the one chosen and whether it is locked.
struct OfertaEventos {
    QStringList eventos;
    int selecionado = 0;
    bool travado = false;
};
OfertaEventos ofertaEventos(const SelecaoManifestacao& selecao);

// The refusal of a selection before the dialog opens; empty when it may go on. In order: species
// mixed, none or more than 50 keys, CT-e rows of different manifestation.
QString recusaSelecaoManifestacao(const SelecaoManifestacao& selecao);

// The history's helpers (core): its rows are what this sends.
using core::dataHoraEventoServidor;
using core::gravaHistoricoManifesto;

struct EnvioManifestacao {
    QString especie;             // "NFE" or "CTE"
    int evento = evConhecimento;
    QStringList chaves;          // blank lines are skipped (their position still counts)
    QString justificativa;
    double codigoEmpresa = 0;
};

// Sends the event for each key; a rejection is a red line and the loop goes on; an error of a
// component or of the database stops at its key (earlier keys keep their history). `progresso`
// receives each key's position.
void enviarManifestacao(const EnvioManifestacao& envio, const ui::Progress& log,
                        const std::function<void(int posicao)>& progresso = {});

} // namespace kavro::inbound
