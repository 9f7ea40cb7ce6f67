#pragma once
// The carrier's automatic freight instalments of an inbound invoice: the instalments' values from
// the rule's percentages, and their titles written as one unit of work.
#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

struct RegraParcela {
    int numero = 0;
    double percentual = 0;
    int diasVencimento = 0;
};

struct ValorParcela {
    double parcela = 0;     // the instalment's share of the remaining amount
    double retido = 0;      // its part of the withheld taxes
    double valor = 0;       // the title's VALOR: share less that part
};

// Each instalment but the last takes round2(percentage × remaining / 100), the last the rest; the
// withheld total, rounded to the cent, is parted the same way, so the values add up to the remaining
// amount less the rounded withheld total.
std::vector<ValorParcela> valoresParcelasFrete(const std::vector<RegraParcela>& regra, int ultimaParcela,
                                               double restante, double retido);

struct NotaParcelasFrete {
    double sequencialNota = 0;
    double empresa = 0;
    double categoria = 0;
    QDate dataEntrada;
    double fornecedor = 0;         // the supplier code of the titles
    double empresaLocal = 0;
    QVariant numeroComplemento;    // the invoice row's NUMERO_COMPLEMENTO
    double restante = 0;
    double retido = 0;
};

// The category's title species when the user (upper case, trimmed) may use it; else 0.
double especieCategoriaUsuario(double categoria, const QString& usuario);
bool especieCategoriaPermitida(double categoria, const QString& usuario);

// Writes one title per instalment of the open Q_VerificaTransportadora (in NUMERO order): key,
// dates, value, number, its cost and, for criterion "S" with more than one instalment, the first
// one approved. All or none: a unit of work of its own (a savepoint of a transaction the caller
// holds open, whose other work it never commits). Refuses, before writing anything, a category
// species the user may not use. Answers the last key written.
double geraParcelasFrete(db::Query& regra, const NotaParcelasFrete& nota);

} // namespace kavro::inbound
