#pragma once
// What the writers and readers of the bank files share about titles: the checks that keep a title
// the bank could not read out of a remittance, and the pieces several layouts write alike.
#include "banking/ArquivoBanco.h"
#include "banking/gbCobranca.h"

#include <functional>
#include <string>

namespace kavro::banking::arquivos {

// Refuses (kavro::Error naming its nosso número) a title whose due or document date is not set:
// written, either would read as another date or shift every later position.
void ExigirDatas(const TgbTitulo& ATitulo);
// "Ocorrência inválida em remessa ..." for the title's TipoOcorrencia.
[[noreturn]] void OcorrenciaInvalida(const TgbTitulo& ATitulo);
// The bank code of the title's account, fitted to three digits.
std::string CodigoBancoTitulo(const TgbTitulo& ATitulo);
// Whether that code is ACodigo3 (three digits), with no text made for a code kept as its digits.
bool TituloDoBanco(const TgbTitulo& ATitulo, std::string_view ACodigo3);
// The instruction lines as one text, each line with its CR LF (the fitter makes them blanks).
std::string InstrucoesComoTexto(const TgbTitulo& ATitulo);
// "01" person, "02" company, "03" other.
const char* InscricaoDoisDigitos(TTipoInscricao ATipo);
// The payer's address as the layouts write it from position ADe on: street line X(40) (Rua, a blank,
// Numero, a blank, Complemento), district
// X(ALarguraBairro), postal code left-aligned with zeros (8), town X(15), state right-aligned (2).
void EscreverEnderecoSacado(Registro& ARegistro, int ADe, int ALarguraBairro, const TgbEndereco& AEndereco);

// The details of a CNAB 400 return ("1" at position 1) between its header and its trailer, which
// must be the last line ("9" at 1): each read by APreencher into one working title, and a copy of it
// (Add) appended to the batch. A file that does not end in its trailer is refused before any detail.
void LerDetalhesCnab400(TgbCobranca& ACobranca, const LinhasArquivo& ARetorno, TgbTitulo& ATrabalho,
                        const std::function<void(const LeitorRegistro&, TgbTitulo&)>& APreencher);
// The amounts that the CNAB 400 returns of banks 341, 653 and 104 keep at the same places
// (153-292), and the payer's name (325-354).
void LerValoresCnab400(const LeitorRegistro& ADetalhe, TgbTitulo& ATitulo);

} // namespace kavro::banking::arquivos
