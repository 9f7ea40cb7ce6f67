#pragma once
// The database side of a cancellation, as both roads run it inside their unit of work: the packages
// of an NF-e's and a CT-e's cancellation (KAVRO_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE,
// KAVRO_FIS.PKG_CTE.CANCELAR_CTE) and the recording of a cancelled NF-e.
#include "edoc/motor/fluxos/FluxoNFe.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kavro::edoc {

// The text the database receives as the justification: the typed one, else the NF-e's stored one,
// else "Erro na Digitação da Nota Fiscal" (a blank text counts as none).
QString justificativaCancelamentoNFe(const QString& digitada, const QVariant& guardada);

// The database side of an NF-e cancellation inside the caller's unit of work (no commit): SET_USUARIO
// and CANCELAR_NFE with the data and the row's rule for the reception and the destination order.
// `dados.justificativa` is left as sent. A database error raises its user text.
void cancelarNFeBanco(int id_nota_fiscal, const QDateTime& data_cancelamento, DadosCancelamentoNFe& dados,
                      const LinhaCancelamentoNFe& linha = {});
// The same for a CT-e: KAVRO_FIS.PKG_CTE.CANCELAR_CTE(id, data, 'C').
void cancelarCTeBanco(int id_cte, const QString& data_cancelamento, DadosCancelamentoNFe& dados);

// State C with its protocol, date ("dd/MM/yyyy HH:mm:ss") and event XML, in replication mode, inside
// the caller's unit of work. A database error raises "Problemas ao setar a NFe para Cancelada" + CR +
// the message.
void gravarNFeCancelada(double id_nota_fiscal, const QString& protocoloCancelamento, const QString& dataCancelamento,
                        const QString& xmlDestinatario);
// A cancellation that the database has not seen (the consult road): the package once and the state C
// as one unit of work, committed together.
void setarSituacaoNFeCancelada(double id_nota_fiscal, const QString& protocoloCancelamento, const QString& dataCancelamento,
                               const QString& xmlDestinatario, DadosCancelamentoNFe& dados);

} // namespace kavro::edoc
