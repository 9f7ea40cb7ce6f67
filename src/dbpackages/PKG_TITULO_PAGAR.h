#pragma once
// kavro_fin.pkg_titulo_pagar: rules of payable titles kept in the database.
#include "platform/db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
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
// The same for many advance titles at once: by key, only those that paid some title. Reads a
// thousand keys a statement.
QHash<qint64, double> ValorCompensacaoAdiantamento(const db::Database& db, const QList<qint64>& titulos);

// ---- The values of a title ----
// A payment of a title (KAVRO_FIN.PAGAMENTO_TITULO) counts while it is not reversed (no row of
// KAVRO_FIN.ESTORNO_PAGAMENTO_TITULO for it). Its VALOR_LIQUIDO is in the payment's currency
// (CODIGO_INDICE; Null: the title's). A value moves to another currency through the national one
// (CONFIG_KAVRO.MOEDA_NACIONAL, 1 when Null): a foreign amount times its quote gives the national
// amount, the national amount divided by the target's quote gives the target's. The quote of a
// foreign currency on the payment day is the payment's COTACAO when above 0, else
// KAVRO_FIN.VALOR_INDICE of that currency and day (no row or 0 counts 1).
//
// VALOR_PAGO(titulo): the net values of the payments that count, as recorded; 0 without any.
// VALOR_LIQUIDADO(titulo, data, indice): the same up to the day given (Null: every payment), each in
//   the currency `indice` (Null or 0: the title's).
// VALOR_ABERTO(titulo[, data]): 0 once the title is settled (DATA_BAIXA); else VALOR less a positive
//   ABATIMENTO less VALOR_LIQUIDADO(titulo, data, its index), not below 0. The day is today's when Null.
// VALOR_LIQUIDO(titulo, data): the net value of the title on that day (valorLiquido).
// VALOR_ATUALIZADO(titulo, data): VALOR_LIQUIDO less VALOR_LIQUIDADO(titulo, data, its index), not
//   below 0.
// Each answers Null for a title that is not stored. Read only; nothing is rounded.
QVariant VALOR_PAGO(const db::Database& db, double titulo);
QVariant VALOR_LIQUIDADO(const db::Database& db, double titulo, const QVariant& data, const QVariant& indice);
QVariant VALOR_ABERTO(const db::Database& db, double titulo, const QVariant& data = {});
QVariant VALOR_LIQUIDO(const db::Database& db, double titulo, const QVariant& data);
QVariant VALOR_ATUALIZADO(const db::Database& db, double titulo, const QVariant& data);

// What the net value reads of a title.
struct DadosValorLiquido {
    double valor = 0, abatimento = 0, multa = 0, moraDiaria = 0, valorJuros = 0;
    double desconto = 0, descontoDiario = 0, taxaBoleto = 0;
    QString descTipoDesconto;   // "%": the discount is a percentage of VALOR; otherwise an amount
    QDate dataBaixa, dataVencimentoOriginal, dataDesconto;
};
// The net value on the day `hoje`: 0 once settled; else the value less a positive abatement, plus
// the fine and the daily interest when the due date (a Saturday or Sunday due date moves to a Monday
// `hoje`) has passed, plus the interest value, less the discount (until its date) and the daily
// discount (for the days left to the original due date; not with an abatement and a discount),
// plus the slip fee. Nothing is rounded.
double valorLiquido(const DadosValorLiquido& t, const QDate& hoje);

// The values of many titles at once, as a list reads them for a whole result.
struct ValoresTitulo {
    double pago = 0;          // VALOR_PAGO
    double liquidado = 0;     // VALOR_LIQUIDADO in the title's index, up to the day
    double aberto = 0;        // VALOR_ABERTO
    double liquido = 0;       // VALOR_LIQUIDO
    double atualizado = 0;    // VALOR_ATUALIZADO
};
// By title key; titles not stored are left out. Reads the titles and their payments a thousand keys
// a statement.
QHash<qint64, ValoresTitulo> valoresTitulos(const db::Database& db, const QList<qint64>& titulos, const QDate& dia);

// The observation without the items part, and with it.
QString observacaoSemItens(const QString& observacao);
QString observacaoComItens(const QString& observacao, const QStringList& itens);

// ---- The texts of a payment receipt ----
// The titles of a receipt's party: those listed under key 0 of KAVRO.CLAUSULA_IN whose party is
// `codigoParte` (CODIGO_CLIENTE when the title has a client, else CODIGO_FORNECEDOR); with a
// payment date, only those with a title payment (KAVRO_FIN.PAGAMENTO_TITULO) on that day. In due
// date order, then by number; each text joined with ", ". Read only.
// concatena_numero_titulo: the titles' NUMERO_TITULO.
// concatena_data_emissao / concatena_data_vencimento: their DATA_EMISSAO / DATA_VENCIMENTO as
//   dd/mm/yyyy (a title without the date is left out).
// CONCATENA_OBS_TITULO_RECIBO: their non-blank OBSERVACAO, trimmed.
QString concatena_numero_titulo(const db::Database& db, double codigoParte, const QVariant& dataPagamento);
QString concatena_data_emissao(const db::Database& db, double codigoParte, const QVariant& dataPagamento);
QString concatena_data_vencimento(const db::Database& db, double codigoParte, const QVariant& dataPagamento);
QString CONCATENA_OBS_TITULO_RECIBO(const db::Database& db, double codigoParte, const QVariant& dataPagamento);

} // namespace kavro::dbpackages::PKG_TITULO_PAGAR
