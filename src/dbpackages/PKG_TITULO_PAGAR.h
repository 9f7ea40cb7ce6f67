#pragma once
// kavro_fin.pkg_titulo_pagar: rules of payable titles kept in the database.
#include "platform/db/Database.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

namespace kavro::dbpackages::PKG_TITULO_PAGAR {

// LiberacaoVencimentoPagar(codigo_empresa, codigo_fornecedor, numero_titulo, usuario_liberado,
// data_vencimento): 1 when KAVRO_FIN.LIBERACAO_VENCIMENTO_PAGAR releases that due date (the day) of the
// company's title of the supplier to the user (names compared trimmed, in upper case); else 0.
// Reads only.
QVariant LiberacaoVencimentoPagar(const db::Database& db, double codigoEmpresa, double codigoFornecedor,
                                  const QString& numeroTitulo, const QString& usuarioLiberado,
                                  const QDateTime& dataVencimento);

// The payable titles of an inbound invoice, for the two routines below: those of its due dates
// (KAVRO_MAT.VENCIMENTOS_NOTA) and those that carry its key (SEQUENCIAL_NOTA_ENTRADA), not cancelled.
//
// CONCATENA_ITENS_OBS_TITULO(sequencial_nota): each title's OBSERVACAO ends with a part
// "Itens da nota: " + the names of the invoice's materials (KAVRO_MAT.MATERIAL.NOME, in item order,
// each once, joined by ", "), on a line of its own after the title's own text; a part written
// before is replaced, so running it twice writes it once. Cut to 4000 characters. Does not commit.
void CONCATENA_ITENS_OBS_TITULO(const db::Database& db, double sequencialNota);
// APAGAR_ITENS_OBS_TITULO(sequencial_nota): removes that part from each title's OBSERVACAO (an
// observation left empty becomes Null); the title's own text stays. Does not commit.
void APAGAR_ITENS_OBS_TITULO(const db::Database& db, double sequencialNota);

// atualizaimpostotitulodatapgto(p_sequencial_nota_entrada, p_seq_tributacao_entrada, p_codigo_empresa):
// run after a title of the invoice is deleted, with the tax key the title carried (Null for a title
// of no withheld tax) and its company. The payables' rule that re-dates the withheld-tax titles is not
// described to this library: the stand-in checks its arguments and writes nothing. Does not commit.
void atualizaimpostotitulodatapgto(const db::Database& db, const QVariant& sequencialNota,
                                   const QVariant& sequencialTributacao, const QVariant& codigoEmpresa);

// ValorCompensacaoAdiantamento(sequencial_titulo_pagar): what the advance title has paid of other
// titles (KAVRO_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO.VALOR_PAGO with the title as the advance, summed);
// Null when it paid none. Reads only.
QVariant ValorCompensacaoAdiantamento(const db::Database& db, double sequencialTituloPagar);

// The observation without the items part, and with it.
QString observacaoSemItens(const QString& observacao);
QString observacaoComItens(const QString& observacao, const QStringList& itens);

} // namespace kavro::dbpackages::PKG_TITULO_PAGAR
