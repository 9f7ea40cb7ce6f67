#pragma once
// The remittance and return files of bank 104 (Caixa Econômica Federal), in both layouts: CNAB 240
// (file and lot headers, a P and a Q segment per title, lot and file trailers; returns in T and U
// segments) and CNAB 400 (header, one detail per title, trailer).
namespace kavro::banking {

class TgbCobranca;
class LinhasArquivo;

bool GerarRemessaCnab240Caixa(TgbCobranca& ACobranca, LinhasArquivo& ARemessa);
bool LerRetornoCnab240Caixa(TgbCobranca& ACobranca, const LinhasArquivo& ARetorno);
bool GerarRemessaCnab400Caixa(TgbCobranca& ACobranca, LinhasArquivo& ARemessa);
bool LerRetornoCnab400Caixa(TgbCobranca& ACobranca, const LinhasArquivo& ARetorno);

} // namespace kavro::banking
