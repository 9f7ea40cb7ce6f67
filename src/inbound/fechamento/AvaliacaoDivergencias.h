#pragma once
// What a save of an inbound invoice decides from the database before it writes: the situation its
// divergences give it (the validation package recomputes them, the item names go into the payable
// titles' observation, the unresolved rows are counted), the audit line of a changed number and the
// requester an invoice with purchase orders needs. The editor reads its controls, calls these and
// shows the result; they touch no control.
#include "platform/db/Database.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

namespace kavro::inbound {

// SITUACAO and DESCRICAO_SITUACAO of an evaluated invoice.
struct SituacaoDivergencias {
    QString situacao;
    QString descricao;
};
// "D" "DIVERGÊNCIAS" with an unresolved obligatory divergence; else "V" "ADVERTÊNCIAS" with the
// warning flag; else "F" "FECHADA".
SituacaoDivergencias situacaoPorDivergencias(int obrigatorias, bool advertencia);

// The unresolved rows (SITUACAO other than "R") of KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA of an invoice:
// TIPO "O" obligatory, "A" warnings.
struct ContagemDivergencias {
    int obrigatorias = 0;
    int advertencias = 0;
};
ContagemDivergencias contaDivergencias(const db::Database& db, double sequencialNota);

// KAVRO_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA of the invoice, in a block of its own.
void validaNota(const db::Database& db, double sequencialNota);
// KAVRO_FIN.PKG_TITULO_PAGAR.CONCATENA_ITENS_OBS_TITULO of the invoice, in replication mode, in a
// block of its own.
void concatenaItensObservacaoTitulos(const db::Database& db, double sequencialNota);

struct OpcoesAvaliacao {
    bool importada = false;          // IMPORTADA = 1
    bool modoImportacao = false;     // the XML import runs the editor without prompts
    bool usaConsole = false;         // utiliza_console_divergencia = 1
    // The average unit cost of the items (run for an imported invoice only); a failure is kept as a
    // warning and not shown.
    std::function<void()> atualizaCustoMedio;
};

struct AvaliacaoDivergencias {
    ContagemDivergencias contagem;
    bool falhaCustoMedio = false;
    SituacaoDivergencias situacao;
    // To be set in the editor (never cleared here): a divergence, a warning or a failed cost update
    // met in import mode, or a failed cost update.
    bool encontrouDivergencia = false;
    // "F": the next commit may tell the webhook (EnviaWebHooks := "S").
    bool armaWebHooks = false;
    // "D" or "V" outside import mode without the console: the divergence detail dialog is shown
    // when it has rows.
    bool mostraDetalhe = false;
};

// Validates, writes the titles' observation, counts and decides. A failure of the package, of the
// observation block or of the counts passes on; a failure of the cost update gives "V" at worst and
// leaves the database as it was before the update. The row itself is not touched.
AvaliacaoDivergencias avaliaDivergencias(const db::Database& db, double sequencialNota, const OpcoesAvaliacao& opcoes);

// The audit line of a changed invoice number; empty when none is due: a new invoice, or the number
// as it was when the invoice was opened.
QString textoAuditoriaNumero(bool notaNova, double numeroAntigo, const QVariant& numeroNovo, const QString& usuario,
                             const QDate& data);
// The line with the database user and the server's date read now (nothing read when none is due).
struct AuditoriaNumero {
    QString usuario;
    QString texto;
};
AuditoriaNumero auditoriaNumeroNota(const db::Database& db, bool notaNova, double numeroAntigo, const QVariant& numeroNovo);
// Writes a line to the audit log (action "update", form "F_Nota_Entrada_Detalhe"); a failure is not
// the save's: it is dropped. An empty text writes nothing.
void gravaAuditoriaNumero(const QString& texto);

// An invoice whose purchase-order group and requester panel are on screen, with no delivered
// purchase order linked, needs its requester (CODIGO_FUNCIONARIO).
bool faltaSolicitante(bool grupoOrdemCompraVisivel, bool painelSolicitanteVisivel, bool semOrdensEntregues,
                      const QVariant& codigoFuncionario);

} // namespace kavro::inbound
