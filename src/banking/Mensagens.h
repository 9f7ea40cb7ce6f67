/*
 * Holds the Portuguese texts for errors in slips, bar codes, remittances and returns, as UTF-8
 * constants with numbered placeholders. Code picks a constant, passes it through texto to get a
 * QString, then fills the placeholders with arg. The numbers, not their place in the sentence,
 * decide which argument goes where, so renumbering a message means changing its callers as well.
 */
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
// %1 is the bank's code and %2 its name, the order the "%1 - %2" messages share.
inline constexpr auto RemessaIndisponivel = "Geração de arquivo remessa não está disponível para o banco %1 - %2";
inline constexpr auto RetornoIndisponivel =
    "Processamento de arquivo retorno não está disponível para o banco %1 - %2";
inline constexpr auto VencimentoNaoInformado =
    "O título não tem data de vencimento: o código de barras do banco %1 não pode ser gerado";
// The text shows %2 before %1, yet the bank code is still the first argument, the due date the
// second and the factor the third.
inline constexpr auto VencimentoForaDaFaixa =
    "O vencimento %2 está fora do período que o código de barras do banco %1 comporta (fator %3)";
// The upper limit is the largest amount of ten digits in cents: 99.999.999,99 is 9999999999.
inline constexpr auto ValorForaDaFaixa =
    "O valor do documento %2 não cabe no código de barras do banco %1 (de 0,00 a 99.999.999,99)";
// %2 is quoted so that blanks or an empty result of the bank's rule can be seen.
inline constexpr auto CampoLivreInvalido =
    "O campo livre do código de barras do banco %1 deve ter 25 dígitos, mas a regra do banco gerou \"%2\"";
// Here %1 is the bar code itself, not the bank.
inline constexpr auto CodigoBarraInvalido = "O código de barras \"%1\" não tem 44 dígitos";


// Collection batch and bank files.
inline constexpr auto SemTitulosRemessa = "Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia";
inline constexpr auto ArquivosIndisponiveis =
    "Processamento de arquivos remessa / retorno para o banco %1 não está disponível";
inline constexpr auto SemOperacaoRemessa = "A geração de arquivo remessa para o banco %1 não está disponível";
inline constexpr auto SemOperacaoRetorno = "O processamento de arquivo retorno do banco %1 não está disponível";
// In the messages about files %1 is the file; where there is a %2, as in ArquivoNaoGravado, it is
// the reason.
inline constexpr auto ArquivoNaoLocalizado = "O arquivo %1 não foi localizado";
inline constexpr auto NaoERetornoCnab240 = "%1 não é um arquivo de retorno de cobrança com layout CNAB240";
inline constexpr auto NaoERetornoCnab400 = "%1 não é um arquivo de retorno de cobrança com layout CNAB400";
inline constexpr auto NaoERetornoCnab = "%1 não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400";
inline constexpr auto ArquivoNaoGravado = "O arquivo %1 não pôde ser gravado: %2";
inline constexpr auto ArquivoNaoLido = "O arquivo %1 não pôde ser lido: %2";
// Both CNAB 400 writers fill code and name in a single arg call, so a percent sign in the first
// value is not taken for a placeholder.
inline constexpr auto TituloDeOutroBanco = "Titulo não pertence ao banco %1 - %2";
inline constexpr auto OcorrenciaInvalida = "Ocorrência inválida em remessa - Nosso número: %1 / Seu número: %2";
inline constexpr auto EmissaoInvalida =
    "Identificação inválida de emissão de boleto em remessa - Nosso número: %1 / Seu número: %2";
inline constexpr auto RetornoVazio = "O retorno está vazio. Não há dados para processar";
// Names no layout, unlike the three variants above; the shared Itau reader uses it when the
// header's signature does not match.
inline constexpr auto NaoERetorno = "%1 não é um arquivo de retorno de cobrança";
inline constexpr auto RetornoDeOutroBanco = "Este não é um retorno de cobrança do banco %1 - %2";
inline constexpr auto SemTitulosRemessa240 = "Não há títulos para gerar remessa";
// The nosso número comes first here, moving the bank's code and name to %2 and %3, unlike
// TituloDeOutroBanco.
inline constexpr auto TituloNaoPertence240 = "O título (Nosso Número: %1) não pertence ao banco %2 (%3)";
inline constexpr auto TamanhoRegistroInvalido = "Tamanho de registro inválido: %1";
inline constexpr auto TamanhoDiferente240 = "Tamanho de registro diferente de 240 bytes. Tamanho = %1 bytes";
// %1 is the length actually found, which the Caixa reader passes as a number.
inline constexpr auto TamanhoDiferente400 = "Tamanho de registro diferente de 400 bytes. Tamanho = %1 bytes";
inline constexpr auto HeaderInvalido240 =
    "Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240";
inline constexpr auto LoteInvalido240 = "Este não é um lote de retorno de cobrança";
// A remittance field that cannot be written as the bank reads it.
inline constexpr auto DataNaoInformadaRemessa =
    "O título (Nosso número: %1) não tem %2: o arquivo remessa não pode ser gerado";
// This and the next text are fragments for %2 of the message above, hence the lower case and no
// article.
inline constexpr auto DataVencimentoTexto = "data de vencimento";
inline constexpr auto DataDocumentoTexto = "data do documento";
inline constexpr auto PrazoLongoDemais =
    "O título (Nosso número: %1) pede %2 %3 dias após o vencimento; o arquivo comporta até %4 dias";
// This and the next text are fragments for %2 of PrazoLongoDemais; %3 is the number of days asked
// for and %4 the limit.
inline constexpr auto ProtestoTexto = "protesto";
inline constexpr auto BaixaTexto = "baixa";
// A return read field by field.
inline constexpr auto CampoInvalidoRetorno = "Arquivo %1, linha %2: o campo %3 (posições %4 a %5) contém \"%6\": %7";
// This and the next two are endings for %7 of CampoInvalidoRetorno. This one has a %1 of its own,
// the line's length, to be filled before it is inserted.
inline constexpr auto RegistroCurto = "a linha tem só %1 caracteres";
inline constexpr auto NaoENumero = "não é um número";
inline constexpr auto NaoEData = "não é uma data válida";
inline constexpr auto RetornoSemTrailer =
    "O arquivo %1 não termina com o registro trailer: a última linha (%2) começa com \"%3\"";
// A U segment completes the title opened by the T before it, so alone it has no title to belong
// to.
inline constexpr auto SegmentoUSemT = "Arquivo %1, linha %2: segmento U sem o segmento T do título antes dele";

// Decodes as UTF-8 because the messages have accented letters, which a Latin-1 conversion would
// garble. Placeholders come through unchanged, ready for arg.
inline QString texto(const char* mensagem) { return QString::fromUtf8(mensagem); }

} // namespace kavro::banking::mensagens
