#pragma once
// The checks and the direct statements of closing and reopening an inbound invoice, each on the
// shared connection ("Data_Base"). The statements run as units of work of their own, outside the
// save: they stay written when a later step refuses.
#include <QString>
#include <QVariant>
#include <QVector>

namespace kavro::inbound {

// ---- the tax authority ----

// The organ code of a state (kavro_mat.estado); empty when the state has none.
QString codigoOrgaoSefaz(const QString& uf);

// "CANCELADA" for the statuses that mean a cancelled document ("653", "101", "135", "151", "2", "3"),
// else "AUTORIZADA".
QString situacaoSefazDoStatus(const QString& status);

// What the close needs of the invoice for the key's situation.
struct ChaveFechamento {
    QString especie;             // "NFE" or "CTE", upper case
    QString chave;
    QString numeroNota;          // NOTA_ENTRADA as text, for the messages
    int codigoEmpresa = 0;       // the invoice's company
};

// Asks the tax authority for the key through the fiscal components of the invoice's company: the
// NF-e distribution by key (the last docZip unpacked, or the reply itself) or the CT-e consult.
// Answers "AUTORIZADA" or "CANCELADA". A reply that is not XML or carries no status refuses the close
// (error box, then the silent abort); errors of the components pass on.
QString consultaSituacaoSefaz(const ChaveFechamento& nota);

// The recipient's confirmation of the key, unless the history already has one: sent with the CNPJ of
// the component made for the invoice's company; a reply other than 135 or 573 refuses (error box,
// abort); an accepted one is recorded in kavro_nfe.historico_manifesto. Answers whether it was sent.
bool confirmaOperacaoSefaz(const ChaveFechamento& nota);

// The row of the key in the list of addressed documents (id_mdeconsultaretorno); Null when none.
QVariant idConsultaRetornoChave(const QString& chave);
// Marks that row "CANCELADA".
void marcaChaveCancelada(const QVariant& idConsultaRetorno);

// ---- locks of the period ----

// A finished inventory of one of the invoice's products, in a warehouse of its company, dated after
// its entry: shows "Atenção! Não é possível " + acao + " a Nota pois existe o Inventário " + id +
// " finalizado com data posterior a data de Entrada da Nota." and answers true. `acao` is "Fechar" or
// "Reabrir"; any other answers false without a query.
bool verificaInventarioFechado(const QString& acao, double sequencialNota);

// A closed ICMS/IPI or PIS/COFINS assessment of the invoice's period: shows its message, answers true.
bool verificaApuracaoFechada(double sequencialNota);

// ---- returns and receptions ----

// The return lots of the invoice's return reports.
QVector<double> lotesDevolucaoNota(double sequencialNota);
// Marks the lots' process finished (the server's time and the session user) or clears both columns.
void marcaFimProcessoLotes(const QVector<double>& lotes, bool fim);
// The situation of the fiscal document of the return invoice issued for this one; Null when none.
QVariant situacaoNotaDevolucao(double sequencialNota);
// Clears the end of the process of the physical receptions of the invoice's number and series.
void reabreRecepcaoProduto(const QVariant& notaEntrada, const QVariant& serie);
// Removes the item names from the observation of the invoice's payable titles, in replication mode.
void apagaItensObservacaoTitulos(double sequencialNota);

// A returned-goods weight difference beyond the company's limit (the physical-receipt difference of
// PPL_DIVERGENCIA_NOTA): true when the close must stop.
bool diferencaQuebraPeso(double sequencialNota, double codigoEmpresa);

// ---- the payable titles ----

struct ParametrosFinanceirosFechamento {
    int aprovaTituloFechamentoNota = 0;
    int permiteAprovacaoCriador = 0;
};
ParametrosFinanceirosFechamento parametrosFinanceirosFechamento(double codigoEmpresa);

// Whether the financial approval of the invoice's titles refuses the reopen (IN-list key 10 is
// rebuilt with the titles). The message is the caller's.
bool titulosAprovadosImpedemReabertura(double sequencialNota, const ParametrosFinanceirosFechamento& p);

} // namespace kavro::inbound
