#pragma once
// The datasets the payable-title detail form owns besides those of its field rules: the cancelled
// electronic payments and write-offs, the company's number of financial approvals, the approval
// history, the entity's document mask; and what its show and close read of the stored title and the
// parameters (the cheque request, the billing-method columns, the user's cost right, the minimum
// term). Every value is bound.
#include "platform/db/Query.h"

#include <QDate>
#include <QString>
#include <optional>

namespace kavro::payables {

// Q_HistoricoCancelamentoPagFor (parameter sequencial_titulo_pagar): newest cancellation first,
// RETORNO decoded, a DATA_BAIXA before 1900 empty.
void montaHistoricoCancelamentoPagFor(db::Query& q);
// Q_HistoricoCancelamento (parameter sequencial_titulo): the title's cancelled write-offs, newest first.
void montaHistoricoCancelamento(db::Query& q);
// Q_Parametros (codigo_empresa): the greatest qtde_aprovacao_financeira, Null counting 1, of the
// company's parameters, or of every company's for a code 0 or Null.
void montaParametrosAprovacao(db::Query& q);
void abreParametrosAprovacao(db::Query& q, const QVariant& codigoEmpresa);
// Q_HistoricoAprovacao (sequencial_titulo_pagar): "Criação" first, then the approval rows.
void montaHistoricoAprovacao(db::Query& q);
// Q_Aux (TIPO_ENTIDADE "F" or "J"): the edit mask of the entity's document.
void montaMascaraEntidade(db::Query& q);

// Reopens a dataset with its one parameter.
void reabre(db::Query& q, const QString& parametro, const QVariant& valor);

// PEDIDO_CHEQUE of the stored title is 1.
bool pedidoChequeTitulo(double titulo);
// What the billing method C reads of the stored title.
struct TituloGravadoMetodoC {
    QString recnoDataflex;        // empty when Null
    int diasAteVencimentoOriginal = 0;
    QString situacaoAprovacao;
};
TituloGravadoMetodoC tituloGravadoMetodoC(double titulo, const QDate& vencimentoOriginal, const QDate& hoje);
// ALTERAR_DISTRIBUICAO of the user's employee row; none without a row.
std::optional<double> alterarDistribuicaoUsuario(const QString& usuario);

// The minimum due-date term of the close.
struct PrazoMinimoVencimento {
    int minimo = 0;          // days
    int diferenca = 0;       // whole days from the issue date to the due date
};
// The company's (codigo_empresa_local) term and day difference; with `comAlteracoes` the smallest
// budget-item term of the title's cost shares, when there is one of 0 or more, replaces the company's.
PrazoMinimoVencimento prazoMinimoVencimento(double titulo, double empresaLocal, double empresa, const QDate& emissao,
                                            const QDate& vencimento, bool comAlteracoes);
// The close's refusal text, or empty when the term is kept.
QString mensagemPrazoMinimo(const PrazoMinimoVencimento& p, bool temConversao, bool registroModificado);

// A file name with blank, '"', '%', '*', ',', '.', '/', ':', '<', '>', '?', '\' and '|' replaced by '_'.
QString limpaNomeArquivo(const QString& nome);

} // namespace kavro::payables
