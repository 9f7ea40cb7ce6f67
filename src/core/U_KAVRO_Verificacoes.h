#pragma once
// Single-purpose checks of the global routines.
#include <QString>

namespace kavro::core {

int entidadeAtiva(double idEntidade);                     // the entity's `ativa` flag; 0 when no row
bool integracaoApiAtiva(const QString& nomeApi, const QString& nomeRecurso);
void verificaPermissaoFaturarCte();                       // warns and aborts when not allowed
bool verificaHomologacaoBoleto(const QString& descricaoConta, bool avisa, double sequencialContaCorrente,
                               double idEspecieCobranca);
bool permiteAcao(const QString& acao, const QString& nomeForm);

} // namespace kavro::core
