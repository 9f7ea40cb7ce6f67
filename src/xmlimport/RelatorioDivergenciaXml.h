#pragma once
// The divergence report of the import forms ("RELATÓRIO DE DIVERGENCIAS DA IMPORTAÇÃO DO XML DA NFe -
// ENTRADA"): the divergences the tax authority's checks recorded for the company on a day, with the
// company's logo (read once a report) and the user of the session.
#include "platform/report/Report.h"

#include <QDate>
#include <QImage>
#include <functional>
#include <optional>

class QWidget;

namespace kavro::db {
class Query;
}

namespace kavro::xmlimport {

// Q_Divergencia: the day's rows of a company, whatever their time (:Codigo_Empresa, :Data_Importacao,
// :Dia_Seguinte).
void montaConsultaDivergencia(db::Query& q);
void abreConsultaDivergencia(db::Query& q, double codigoEmpresa, const QDate& dia);

class RelatorioDivergenciaXml {
public:
    explicit RelatorioDivergenciaXml(const report::DataSource& divergencias);

    report::Report& relatorio() { return report_; }
    // ppRDivergenciaBeforePrint: the logo once a report, the user label each time.
    void antesDeImprimir();
    // The report laid out after its before-print step.
    report::Document imprime();

    report::ImageElement* ppImage1 = nullptr;
    report::TextElement* ppLabel2 = nullptr;        // "Usuário: " + the session's user
    int ppImage1Tag = 0;
    std::function<std::optional<QImage>()> fonteLogotipo;   // the current company's unless replaced
    std::function<QString()> fonteUsuario;                   // the session's user unless replaced

private:
    report::Report report_;
};

// B_NovoClick: the company's divergences of today in the report viewer.
void imprimeDivergencias(double codigoEmpresa, QWidget* dono);

} // namespace kavro::xmlimport
