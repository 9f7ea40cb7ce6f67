#pragma once
// Rules of the bank register that need no control: the bank list and its update object, the values
// of a new bank, the rule before a bank is posted, the homologation lock, the look-up of a bank by
// its code, and the financial products of a bank.
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace kavro::banking::cadastro {

// The layouts of the electronic-payment file ("Leiaute").
const QStringList& leiautesPagfor();

// The columns of KAVRO_FIN.BANCO that the register stores, and those it reads without writing.
const QStringList& colunasGravadasBanco();
const QStringList& colunasSomenteLeituraBanco();

// The browse list: every bank with its account (outer join), with the filter and sort markers,
// ordered by the code.
QStringList sqlBancos();
// Insert and update store every stored column (NUMERO_INICIAL_REMESSA_PAGFOR 1 when empty); update
// and delete find the row by the code it was read with, so that a code can be changed.
void preencheUpdateBanco(db::UpdateSQL& upd);

// The values of a new bank row (the dataset in insert state).
void valoresNovoBanco(db::Query& banco);
// Before a bank row is posted: a first remittance number below 1 becomes 1.
void regraAntesGravarBanco(db::Query& banco);

// Whether a slip homologation exists for an account of the bank: its own account (through the
// agency), or an account whose correspondent account belongs to the bank.
bool bancoHomologado(const QVariant& codigoBanco);

// Name and home page of the bank with the code; both Null when no bank has it.
struct DadosBanco {
    QVariant nome;
    QVariant homePage;
};
DadosBanco dadosBanco(const QVariant& codigoBanco);

// Binds a number (Null for a row not yet keyed, such as a bank not yet coded) to a parameter.
void ligaNumero(db::Query& q, const QString& parametro, const QVariant& valor);

// The financial products of a bank (only products that exist) and their update object.
QStringList sqlProdutosBanco();
void preencheUpdateProduto(db::UpdateSQL& upd);
// The SELECT of the products not yet linked to the bank of the parameter CODIGO_BANCO, with the
// columns "Código" and "Descrição".
QString sqlProdutosNaoVinculados();
// The description of a financial product; Null when there is none.
QVariant descricaoProduto(const QVariant& idProduto);

} // namespace kavro::banking::cadastro
