#pragma once
// The automatic entry taxes: the switch (whether they are on and from which day, the single row of
// KAVRO.CONFIG_KAVRO) and the three rule look-ups, each one statement on "Data_Base" that picks the
// row of the best level of its ladder (the lowest level, then the lowest rule id). A look-up answers
// every column of the rule row in the order of its select list, or [0] when no rule applies; database
// errors reach the caller, also from the look-ups, so that a failing database is never taken for a
// missing rule. The item editor and the supplier XML import call these directly.
#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

namespace kavro::inbound {

// The columns of the rule row chosen, in the order of the look-up's select list; the single element
// 0 when no rule applies.
using TRetornaRegra = std::vector<QVariant>;

inline TRetornaRegra semRegra() { return {QVariant(0)}; }

// True when the configuration row exists and its inicio_imposto_entrada_auto is set.
bool ImpostoEntradaAutomaticoAtivo();

// The date inicio_imposto_entrada_auto (a QDateTime); Null when the configuration table has no row;
// the date 0 (30/12/1899) when the row has none.
QVariant InicioImpostoEntradaAutomatico();

// How many elements each look-up answers for a rule.
constexpr int kElementosRegraIcms = 32;
constexpr int kElementosRegraIpi = 14;
constexpr int kElementosRegraPisCofins = 19;

// A value not informed is passed as 0; only the day of dataEntrada counts.
TRetornaRegra BuscaRegraICMSEntrada(int sequencialCategoriaEntrada, const QString& ufOrigem, const QString& ufDestino,
                                    int naturezaEstabelecimento, int enquadramentoEstabelecimento, int idClassificacaoFiscal,
                                    const QDate& dataEntrada);
TRetornaRegra BuscaRegraIPIEntrada(int sequencialCategoriaEntrada, int idClassificacaoFiscal, int idEntidade, const QDate& dataEntrada);
TRetornaRegra BuscaRegraPisCofinsEntrada(int sequencialCategoriaEntrada, int idClassificacaoFiscal, int enquadramentoEstabelecimento,
                                         int idEntidade, const QDate& dataEntrada);

// A rule was found: its first element is a rule id greater than 0.
bool regraEncontrada(const TRetornaRegra& regra);

} // namespace kavro::inbound
