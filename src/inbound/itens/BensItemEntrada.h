#pragma once
// The fixed assets a new inbound item makes (its category controls assets with operation "A" or
// "T"): the package's assets renewed from the item's row and coded from CODIGO_BEM_INICIAL.
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace kavro::db {
class UpdateSQL;
}

namespace kavro::inbound {

// GERA_ITEM_ENTRADA_BEM, EXCLUIR_BEM, then INCLUIR_BEM with the free code: CODIGO_BEM_INICIAL, or
// the highest code plus 1 when another item's asset holds it. One unit of work (a savepoint inside
// the caller's) under the exclusive lock of KAVRO_FIS.BEM, so a second session saving at once waits,
// bounded, and reads the new highest code. Answers the code the assets start from.
double geraBensItemNovo(const db::Database& base, const db::Query& item);

// The close's walk of the item's location rows (KAVRO_FIS.LOCALIZACAO_BEM, by key) over its assets
// (KAVRO_FIS.BEM, by ID_BEM): each row's cost object goes to the next assets, as many as the row's
// QUANTIDADE, until the rows or the assets run out; a row of 0 or less takes none. One unit of work:
// a failure leaves every asset where it was. Answers how many assets were given a cost object.
int distribuiBensObjetoCusto(const db::Database& base, double sequencialItemEntrada);

// Q_Bem (CODIGO_BEM): the asset of that code with its category's, brand's, model's, cost object's and
// place's descriptions. An asset written off (DATA_BAIXA) is not listed: the searches never offer
// one, so a typed code of one is an unknown code.
QStringList sqlBem();
// The existing asset of operation "R" copied into the item (Q_Bem's row into the item's asset fields).
void copiaBemExistente(const db::Query& bem, db::Query& item);
// The CIAP-versus-unit-value refusal of the tab's item save; empty when the base is below the value.
QString recusaBaseCiapItem(double valorBaseCiap, double valorUnitarioItem);

// The initial code proposed on entering it: 1 for an empty table, else the highest code of every
// company plus 1. Only a proposal: geraBensItemNovo chooses the code under the lock.
double propostaCodigoBem(const db::Database& base);
// buscaIdBem: the ID_BEM of the company's asset of that code; 0 when there is none.
double buscaIdBem(const db::Database& base, double empresa, double codigoBem);
// Whether another item's asset (or one of no item) of the company holds the code.
bool codigoBemUsadoNaEmpresa(const db::Database& base, double codigo, double sequencialItemEntrada, double empresa);
// The category exit: DESC_CATEGORIA and CALCULAR_DEPRECIACAO of the category; with depreciation and
// a category rate, the rate and a useful life of 100 over it. Answers whether the rate and life are
// the category's (their edits locked).
bool aplicaCategoriaBem(const db::Database& base, db::Query& item);
// The rate exit: the useful life 100 over the rate, 0 without rate.
void aplicaTaxaDepreciacaoBem(db::Query& item);

// Q_SeriePlaca (SEQUENCIAL_ITEM_ENTRADA): the item's registration rows (KAVRO_MAT.ITEM_ENTRADA_BEM)
// by key, numbered SEQ, with their asset's CODIGO_BEM; UPD_SeriePlaca writes the five columns by the
// old key (rows are neither added nor removed here).
QStringList sqlSeriePlaca();
void montaUpdSeriePlaca(db::UpdateSQL& upd);

// Q_Localizacao_Bem (SEQUENCIAL_ITEM_ENTRADA): the location rows with the cost object's DESCRICAO.
QStringList sqlLocalizacaoBem();
// Q_Bens (SEQUENCIAL_ITEM_ENTRADA): the ids of the item's assets.
QStringList sqlBensItem();

// Q_CiapBem (SEQUENCIAL_ITEM_ENTRADA, DATA_AQUISICAO): the item's CIAP instalments in instalment
// order with TOTAL_PARCELAS, the sum of all; ANO ("yyyy") and MES ("MM") are the acquisition date plus
// (instalment's place − 1) months, as calculated fields.
void montaCiapBem(db::Query& ciap);
void abreCiapBem(db::Query& ciap, const QVariant& sequencialItemEntrada, const QDate& dataAquisicao);
// The instalment check of the item's save and close, on Q_CiapBem opened: empty when the
// instalments agree with the count and, to 4 places, with the CIAP base.
QString recusaParcelasCiap(const db::Query& ciap, double numeroParcelas, double valorBaseCiap);

} // namespace kavro::inbound
