#pragma once
// What the writers and readers of the bank files share about titles: the checks that keep a title
// the bank could not read out of a remittance, and the pieces several layouts write alike.
#include "banking/ArquivoBanco.h"
#include "banking/gbCobranca.h"

#include <string>

namespace kavro::banking::arquivos {

// Refuses (kavro::Error naming its nosso número) a title whose due or document date is not set:
// written, either would read as another date or shift every later position.
void ExigirDatas(const TgbTitulo& ATitulo);
// "Ocorrência inválida em remessa ..." for the title's TipoOcorrencia.
[[noreturn]] void OcorrenciaInvalida(const TgbTitulo& ATitulo);
// The bank code of the title's account, fitted to three digits.
std::string CodigoBancoTitulo(const TgbTitulo& ATitulo);
// Rua, a blank, Numero, a blank, Complemento: the payer's street line as one text.
std::string RuaNumeroComplemento(const TgbEndereco& AEndereco);
// The instruction lines as one text, each line with its CR LF (the fitter makes them blanks).
std::string InstrucoesComoTexto(const TgbTitulo& ATitulo);
// "01" person, "02" company, "03" other.
const char* InscricaoDoisDigitos(TTipoInscricao ATipo);

} // namespace kavro::banking::arquivos
