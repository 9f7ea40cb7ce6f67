#pragma once
// The walk from an invoice to the first invoice of its chain of complements: each invoice names
// its origin by number and series (NOTA_COMPLEMENTO, SERIE_COMPLEMENTO) among the invoices of the
// same company and party.
#include "platform/db/Query.h"

#include <QString>
#include <QStringList>

namespace kavro::inbound {

// One invoice of the walk.
struct TRetornoNFOrigemP {
    double codigo_empresa = 0;
    double sequencial_nota_entrada = 0;
    double cod_cli_for = 0;       // the supplier, or the client of a return category
    int devolucao = 0;            // the category's return flag
    double Nota_Entrada = 0;
    QString Serie;
    double Nota_Complemento = 0;
    QString Serie_Complemento;
};

// Q_BuscaNFOrigem: the invoice of :codigo_empresa numbered :nota_complemento / :serie_complemento
// whose supplier (:devolucao 0) or client (otherwise) is :cli_for; the oldest first.
QStringList sqlBuscaNFOrigem();

// More origins than any real chain has: the walk stops there.
constexpr int kProfundidadeMaximaOrigem = 1000;

// Follows the origins from `nf` through `busca` (which holds sqlBuscaNFOrigem) and answers the last
// invoice found, `nf` itself when it names no existing origin. An origin already visited (two
// invoices naming each other) ends the walk at the invoice that named it.
TRetornoNFOrigemP BuscaNFOrigem(db::Query& busca, TRetornoNFOrigemP nf);

} // namespace kavro::inbound
