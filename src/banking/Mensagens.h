#pragma once
// Messages of the slip engine (%1: the bank's three-digit code).
#include <QString>

namespace kavro::banking::mensagens {
inline constexpr auto BoletosIndisponiveis = "Os boletos para o banco %1 não estão disponíveis";
inline constexpr auto CodigoBarraIndisponivel =
    "A geração de código de barras para títulos do banco %1 não está disponível";
inline constexpr auto DigitoNossoNumeroIndisponivel =
    "O cálculo do dígito do nosso número para o banco %1 não está disponível";
inline constexpr auto BancoIndisponivel = "O banco %1 não está disponível";
inline constexpr auto NomeBancoIndisponivel = "O nome do banco %1 não está disponível";
inline constexpr auto FormatarBoletoIndisponivel = "Os valores do boleto para o banco %1 não estão disponíveis";
inline constexpr auto RemessaIndisponivel = "Geração de arquivo remessa não está disponível para o banco %1 - %2";
inline constexpr auto RetornoIndisponivel =
    "Processamento de arquivo retorno não está disponível para o banco %1 - %2";
inline constexpr auto VencimentoNaoInformado =
    "O título não tem data de vencimento: o código de barras do banco %1 não pode ser gerado";
inline constexpr auto VencimentoForaDaFaixa =
    "O vencimento %2 está fora do período que o código de barras do banco %1 comporta (fator %3)";
inline constexpr auto ValorForaDaFaixa =
    "O valor do documento %2 não cabe no código de barras do banco %1 (de 0,00 a 99.999.999,99)";
inline constexpr auto CampoLivreInvalido =
    "O campo livre do código de barras do banco %1 deve ter 25 dígitos, mas a regra do banco gerou \"%2\"";
inline constexpr auto CodigoBarraInvalido = "O código de barras \"%1\" não tem 44 dígitos";

inline QString texto(const char* mensagem) { return QString::fromUtf8(mensagem); }

} // namespace kavro::banking::mensagens
