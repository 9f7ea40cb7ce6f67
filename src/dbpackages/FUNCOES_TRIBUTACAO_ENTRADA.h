#pragma once
// Functions of KAVRO_MAT over an inbound invoice's tax lines (KAVRO_MAT.TRIBUTACAO_ENTRADA), as the
// invoice prints read them. Each takes the invoice key and reads only.
//
// The lines counted are those of tax type (CODIGO_TIPO_IMPOSTO) 1, ICMS, and 2, IPI.
// - F_BASE_ICMS: the sum of BASE_CALCULO of the ICMS lines; 0 without lines.
// - F_VALOR_ICMS: the sum of IMPOSTO_CREDITADO of the ICMS lines; 0 without lines.
// - F_VALOR_IPI: the sum of IMPOSTO_CREDITADO of the IPI lines; 0 without lines.
// - F_NATUREZA_OPERACAO: the distinct CODIGO_NATUREZA_OPERACAO of the ICMS and IPI lines, in
//   ascending order, joined by "/" ("1102/2102"); empty without lines.
// - NATUREZA_DEVOLUCAO: the CODIGO_NATUREZA_OPERACAO of the invoice's first ICMS line (lowest
//   SEQUENCIAL_TRIBUTACAO_ENTRADA); Null without one.
// - F_ALIQUOTA_ICMS: the ALIQUOTA the ICMS lines share; 0 when they differ or there is none.
#include "platform/db/Database.h"

#include <QString>
#include <QVariant>

namespace kavro::dbpackages::FUNCOES_TRIBUTACAO_ENTRADA {

struct TributosNota {
    double baseIcms = 0;
    double valorIcms = 0;
    double valorIpi = 0;
    QString naturezaOperacao;
    QVariant naturezaDevolucao;
    double aliquotaIcms = 0;
};

// Every value above from one reading of the invoice's lines.
TributosNota tributosNota(const db::Database& db, double sequencialNotaEntrada);

double F_BASE_ICMS(const db::Database& db, double sequencialNotaEntrada);
double F_VALOR_ICMS(const db::Database& db, double sequencialNotaEntrada);
double F_VALOR_IPI(const db::Database& db, double sequencialNotaEntrada);
QString F_NATUREZA_OPERACAO(const db::Database& db, double sequencialNotaEntrada);
QVariant NATUREZA_DEVOLUCAO(const db::Database& db, double sequencialNotaEntrada);
double F_ALIQUOTA_ICMS(const db::Database& db, double sequencialNotaEntrada);

} // namespace kavro::dbpackages::FUNCOES_TRIBUTACAO_ENTRADA
