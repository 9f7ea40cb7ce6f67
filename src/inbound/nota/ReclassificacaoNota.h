#pragma once
// The commit hook of the invoice editor's save (NotaEntradaAposGravar): inside the save's
// transaction, before the commit, a closed or reopened invoice with composite items in stock is
// reported to the reclassification webhook; a failure aborts the commit. The editor's two fields
// that decide it (Tipo_Operacao, EnviaWebHooks) move as EstadoWebhookNota says.
#include "platform/db/Database.h"

#include <QString>

namespace kavro::inbound {

// The webhook state of the editor, over its two fields. Tipo_Operacao: "N" none, "I" closed,
// "D" reopened (empty until the first close, reopen or write-off); EnviaWebHooks "S" when the next
// commit must post.
struct EstadoWebhookNota {
    QString& Tipo_Operacao;
    QString& EnviaWebHooks;

    // The editor is shown for an invoice: nothing of another invoice, or of an earlier showing, is
    // posted.
    void reinicia();
    void fechamentoOuReaberturaIniciado();      // "N", "N"
    void avaliacaoFechou();                     // the evaluation gave "F": EnviaWebHooks "S"
    void fechamentoAprovado();                  // "I"
    void reaberturaAprovada();                  // "D", "S"
    void baixaIniciada();                       // EnviaWebHooks "N"
    void baixaConfirmada();                     // "I", "S"
    void gravacaoFinalFalhou();                 // EnviaWebHooks "N"
    // The webhook answered "OK": the operation is spent, so that it is posted once.
    void postado();
    // A close or reopen waits to be posted.
    bool armado() const;
};

// Whether the invoice has a composite entry item whose component has a stock posting, an EFD item
// type and a product, and whose item's material has a product (every join an inner join).
bool existemItensCompostosEstoque(const db::Database& db, double sequencialNotaEntrada);

// The integration API "QuorvaneWebhooks" has its resource "Reclassificacao" with an address.
bool reclassificacaoConfigurada();

// The hook. Posts only when it is a save (not a deletion), the resource is configured, a close or
// reopen is armed and the invoice has composite items in stock; then the reclassification client
// is made, told Post_Reclassificacao(key, Tipo_Operacao, "NF", "N") and freed. An answer other than
// "OK", or an error, raises kavro::Error "Erro ao comunicar com o WebHooks " + its text and leaves
// the state armed; "OK" disarms it, until the transaction of the save rolls back. The two fields must
// outlive that transaction.
void notaEntradaAposGravar(bool exclusao, EstadoWebhookNota estado, const db::Database& db, double sequencialNotaEntrada);

} // namespace kavro::inbound
