#pragma once
// The states of the plant's own CT-e (D being typed, P processing, A authorised, C cancelled, G denied)
// and the statements that record them, the checks a CT-e selection passes before it is cancelled,
// exported or e-mailed, the recording of an answered cancellation, the settled-title test and the undo
// of a CT-e's invoicing on its trip. Plain rules: the manager and the tests call them directly.
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "platform/ui/Progress.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

// Each setter is its own unit of work; a failure raises the setter's message, CR and the database's text.
void setarSituacaoCTeProcessamento(double id_cte);
void setarSituacaoCTeDigitacao(double id_cte);
// Only for a result in "A": the authorisation date ("dd/MM/yyyy HH:mm:ss") and protocol.
void setarSituacaoCTeAutorizado(const core::TRetornoManager& retorno);
// G in replication mode and the package's denial (CANCELAR_CTE with 'G'), as one unit.
void setarSituacaoCTeDenegado(double id_cte);
// C in replication mode with the cancellation date ("dd/MM/yyyy HH:mm:ss") and the event XML (an empty
// XML keeps the stored one). Tipo "R" (a result read back) also runs the package's cancellation (CANCELAR_CTE
// with 'C'); "N" (the cancellation road) runs inside the caller's unit of work.
void setarSituacaoCTeCancelado(double id_cte, const QString& chave_acesso, const QString& tipo, const QStringList& pXmlCancelamento,
                               const QString& pDataCancelamento);
// By the result's state letter; D only when aplicaDigitacao (the resolve).
void aplicarSituacaoCTe(const core::TRetornoManager& retorno, bool aplicaDigitacao);

// The cancellation answered: a code other than "101" and "135" raises the message received; otherwise
// the protocol, reason, user, date (none when empty) and state C are written inside the caller's unit of work (no commit),
// then an empty line and the message go to the log in green. Answers the code.
QString validaRetornoCancelamentoCTe(const QString& p_numero_protocolo, const QString& p_codigo_retorno_sefaz,
                                     const QString& p_mensagem_cancelamento, const QString& p_justificativa_cancelamento, double id_cte,
                                     const QString& pDataCancelamento,
                                     const ui::Progress& log = {});

// A receivable title of the CT-e has received something (KAVRO_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS).
bool ctePossuiTituloRecebido(double id_cte);

// The checks of a CT-e selection, walked from its current row; a refusal shows its warning and aborts
// silently. `formaEmissao` is the code of the manager's current emission form.
void verificaSelecaoCancelamentoCTe(db::Query& selecao, int formaEmissao);
void verificaSelecaoExportaXMLCTe(db::Query& selecao);
void verificaSelecaoReenviarEmailCTe(db::Query& selecao, bool pEnviandoAposAutorizacao);

// The logged-in user's employee may invoice CT-e (CTE_PERMITIR_FATURAR); else an error. A user without an
// employee row, or with the flag unset, may not.
void verificaPermissaoFaturarCte();
// The trip of the load list's invoices that have a CT-e (Q_VerificaFat_NFe_CTe); 0 when none.
double viagemDoRomaneioCTe(double sequencial_romaneio);
// The undo of one CT-e's invoicing, committed: by the load list's trip when the manager is on a load list
// whose invoices have a trip (DESFATURAR_CTE_ROMANEIO), else by the trip (DESFATURAR_CTE).
void desfazerFaturamentoCTe(double id_viagem, double id_cte, double sequencial_romaneio = 0);

// Writes one CT-e's XML as pasta + "/" + chave + ".xml" (UTF-8) after "Recuperando XML" in the log;
// `validaException` raises the service's error for an exception reply. On failure the error box "Problemas
// ao exportar XML!" with the message, then the same text raised.
void exportarXmlCTe(const QString& chave_acesso, const QString& pasta, const QString& xml,
                    const std::function<void(const QString&)>& validaException = {},
                    const ui::Progress& log = {});

} // namespace kavro::edoc
