#pragma once
// Rules of the bar-code layout types of a bank and of their field lines that need no control: the
// lists and their update objects, the values of a new type and of a new line, the one-default rule,
// the check of a line's field name against the payment-modality row, and the copy of a type to
// another bank.
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace kavro::banking::cadastro {

// Captions of the messages of the type and line forms.
QString tituloInformacao();    // ".:: Informação ::."
QString tituloAdvertencia();   // ".:: Advertência ::."
QString tituloConfirmacao();   // ".:: Confirmação ::."

// The kinds of a line: 0 bar code, 1 typable line.
const QStringList& tiposLinha();

// The bank's types (parameter CODIGO_BANCO), ordered by their key.
QStringList sqlTiposCodBar();
void preencheUpdateTipoCodBar(db::UpdateSQL& upd);
// A new type: key from KAVRO_FIN.SQ_TIPO_CODBAR, the bank, not the default.
void valoresNovoTipo(db::Query& tipo, const QVariant& codigoBanco);
// Whether a type of the bank other than `idTipo` is its default.
bool existeOutroTipoPadrao(const QVariant& codigoBanco, const QVariant& idTipo);
// Before a type is posted: a second default of the bank is refused with the message (and a silent
// abort); a ticked default is stored as 1.
void regraAntesGravarTipo(db::Query& tipo);

// Field lines of a type.
int quantidadeLinhasTipo(const QVariant& idTipo);
// Deletes every line of the type at once (outside any unit of work of the register). This and the
// copy move banking::versaoConfigBoleto, as the line form does when it closes.
void excluiLinhasTipo(const QVariant& idTipo);
// The type's lines with the text of their kind (parameter ID_TIPO_CODBAR), by kind and order.
QStringList sqlLinhasTipo();
void preencheUpdateConfigBoleto(db::UpdateSQL& upd);
// One above the highest order among the type's bar-code lines (kind 0); 1 when there is none.
double proximaOrdemLinha(const QVariant& idTipo);
// A new line: key from KAVRO_FIN.SQ_CONFIG_BOLETO, the type, kind 0 and the next order.
void valoresNovaLinha(db::Query& linha, const QVariant& idTipo);

// The payment-modality row whose columns the lines name.
QString esquemaCamposLinha();   // "KAVRO_FIN"
QString tabelaCamposLinha();    // "TITULO_PAGAR_MODALIDADE"
// Whether the name, as typed, is a column of the payment-modality row in the database's catalogue;
// false also when the look-up fails.
bool campoLinhaValido(const QString& nomeCampo);
// "Nome de Campo Inválido!" (error).
void avisaCampoInvalido();
// Before a line is posted: a field name that is no column shows the message and aborts silently.
void regraAntesGravarLinha(db::Query& linha);

// Copies a type with its lines to another bank as one unit of work (a savepoint of the caller's
// transaction when one is open): a new type under a new key with the source's description and not
// the default, and each line under a new key with the destination bank. A source that does not exist
// copies nothing. On a failure nothing of the copy stays and the error passes on. Answers the new
// type's key (Null when nothing was copied).
QVariant copiaTipoCodBar(const QVariant& idTipoOrigem, const QVariant& codigoBancoDestino);

} // namespace kavro::banking::cadastro
