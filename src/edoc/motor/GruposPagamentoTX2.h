#pragma once
// The payment groups (YA per payment, YB for the intermediary) of the NF-e and coupon TX2 documents,
// and the look-ups they read.
#include "platform/ui/Progress.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace kavro::edoc {

// The intermediary indicator of the lines written so far: "1" when a line named indIntermed_b25c
// (any case) holds the integer 1, else "0"; `indice` receives the line's index (-1 without one).
QString indicadorIntermediadorTX2(const QStringList& linhas, int* indice = nullptr);
// The note 2020.006 of the payment groups is in force: its date is after 01/01/2021 and not after today.
bool notaIntermediadorVigente(const QDate& vigencia, const QDate& hoje);

struct ParametrosPagamentosTX2 {
    QString ambiente = QStringLiteral("P");      // the environment letter
    QString banco = QStringLiteral("Data_Base"); // the point-of-sale connection (coupon queries)
    ui::Progress logVermelho;  // the manager's log (the line is red)
};

// The order category of a coupon and the intermediary CNPJ of a coupon's or an NF-e's category
// (the coupon's on the connection named, the shared one by default); empty when there is none.
QVariant buscarCategoriaCupom(double id_cupom, const QString& banco = QStringLiteral("Data_Base"));
QString buscarCnpjIntermediadorCupom(double id_cupom, const QString& banco = QStringLiteral("Data_Base"));
QString buscarCnpjIntermediadorNFe(int id_nota_fiscal);

// The payment groups of an NF-e (layout 4.x): the indicator line stays only while 2020.006 is in force;
// payment codes 16 to 19 before its date: the red line, the NF-e back to "D" and a silent abort
// (core::Abort). One YA part per payment row, a YB part for an outbound NF-e with the indicator 1.
void incluirPagamentosNFe(QStringList& linhas, int id_nota_fiscal, const ParametrosPagamentosTX2& parametros = {});
// The payment groups of a coupon: one YA part per receipt (TEF or typed), the YB part with the
// indicator 1; the 16-19 rule as for the NF-e, without a state change.
void incluirPagamentosCupom(QStringList& linhas, double id_cupom, const ParametrosPagamentosTX2& parametros = {});

} // namespace kavro::edoc
