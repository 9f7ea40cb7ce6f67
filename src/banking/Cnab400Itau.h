#pragma once
// The CNAB 400 remittance and return that banks 341 and 653 share: one layout, with the bank's own
// code and name (the rule object's Codigo and GetNomeBanco) in its header and its messages.
namespace kavro::banking {

class TgbRegraBanco;
class TgbCobranca;
class LinhasArquivo;

bool GerarRemessaCnab400Itau(const TgbRegraBanco& ABanco, TgbCobranca& ACobranca, LinhasArquivo& ARemessa);
bool LerRetornoCnab400Itau(const TgbRegraBanco& ABanco, TgbCobranca& ACobranca, const LinhasArquivo& ARetorno);

} // namespace kavro::banking
