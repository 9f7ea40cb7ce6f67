#pragma once
// The technical notes of the published layouts: the effective date of a note's version for a
// company, model and environment letter, and whether it is in force.
#include <QDate>
#include <QString>
#include <QVariant>

namespace kavro::edoc {

// The date of KAVRO_PDV.DATAVIGENCIANOTATECNICA on the connection named (the shared one by default);
// null without a row.
QDate dataVigenciaNotaTecnica(const QString& codigoTecnico, const QString& modelo, const QString& ambiente, double versao,
                              const QVariant& empresa, const QString& banco = QStringLiteral("Data_Base"));
// The same look-up under the name the coupon's documents call it by.
QDate dataVigenciaNotaTecnicaEmpresa(const QString& codigoTecnico, const QString& modelo, const QString& ambiente, double versao,
                                     const QVariant& empresa, const QString& banco = QStringLiteral("Data_Base"));
// The look-up for an MDF-e's company and model ("58" when it has none); 01/01/2021 when the MDF-e
// does not exist.
QDate dataVigenciaNotaTecnicaMDFe(const QString& codigoTecnico, double versao, const QVariant& id_mdfe, const QString& ambiente);

// A note is in force from its effective date on; no date: not in force.
bool notaTecnicaEmVigor(const QDate& vigencia, const QDate& hoje);
// The MDF-e's rule: the date later than 01/01/2021 and not later than the server's date.
bool notaTecnicaVigente(const QString& codigoTecnico, double versao, const QVariant& id_mdfe, const QString& ambiente);

} // namespace kavro::edoc
