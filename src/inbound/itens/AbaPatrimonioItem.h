#pragma once
// The rules of the item editor's tab "Patrimônio" that need no control: the depreciation base, the
// CIAP base, count and original value, the location footer, the brand and model look-ups and the
// tab's search statements.
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QString>

namespace kavro::inbound {

// The old and new values Base_Depreciacao_Bem compares: unit value, purchase quantity, CIAP base and
// average unit cost, each as last entered and as before.
struct ParesBaseDepreciacao {
    double unitarioAntigo = 0, unitarioNovo = 0;
    double quantidadeAntiga = 0, quantidadeNova = 0;
    double baseCiapAntiga = 0, baseCiapNova = 0;
    double custoAntigo = 0, custoNovo = 0;
    bool algumMudou() const
    {
        return unitarioAntigo != unitarioNovo || quantidadeAntiga != quantidadeNova || baseCiapAntiga != baseCiapNova
               || custoAntigo != custoNovo;
    }
};

// VALOR_BASE_DEPRECIACAO_BEM := VALOR_UNITARIO − VALOR_BASE_CIAP_BEM, unless a base is already set
// and none of the pairs changed. Answers whether the base was written.
bool aplicaBaseDepreciacaoBem(db::Query& item, const ParesBaseDepreciacao& pares);

// The CIAP base left: a base without count takes 48, no base clears the count; with 48 the original
// value is the base.
void aplicaSaidaBaseCiap(db::Query& item);
// The count left: other than 48 the original value is typed (cleared when it still equals the base);
// 48 takes the base. Answers whether the original value's edit is open.
bool aplicaSaidaNumeroParcelaCiap(db::Query& item);
// "Valor Parcela" of a count: the base over it; 0 without count.
double valorParcelaDaContagem(double base, double numeroParcelas);

// The location footer: the refusal when the sum of the rows is above the purchase quantity.
QString recusaSomaLocalizacao(double soma, double quantidadeCompra);

// The brand exit: ID_MARCA_BEM and DESC_MARCA_BEM of CODIGO_MARCA_BEM (empty when none).
void aplicaMarcaBem(const db::Database& base, db::Query& item);
// The model exit: ID_MODELO_BEM and DESC_MODELO_BEM of CODIGO_MODELO_BEM within ID_MARCA_BEM.
void aplicaModeloBem(const db::Database& base, db::Query& item);

// The tab's searches (":ID_MARCA_BEM", ":CODIGO_OBJETO_CUSTO" and ":SEQUENCIAL_ITEM_ENTRADA" bound
// by the caller).
QString sqlPesquisaBemAtivo();          // assets not written off: "Descrição", "Código"
QString sqlPesquisaCategoriaBem();
QString sqlPesquisaMarcaBem();
QString sqlPesquisaModeloBem();         // the models of the item's brand; none without brand
QString sqlPesquisaObjetoCustoBem();    // active cost objects: "Objeto Custo", "Código"
QString sqlPesquisaResponsavelBem();
// The places of the general location: of the item's general cost object when its edit is open, else
// of the cost objects of the item's stored location rows; places without cost object always.
QString sqlPesquisaLocalBem(bool porObjetoGeral);

} // namespace kavro::inbound
