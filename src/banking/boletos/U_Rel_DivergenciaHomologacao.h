#pragma once
// TF_Rel_DivergenciaHomologacao: the report of this session's homologation divergences (letter
// paper): the account, bank, agency, company and species of the divergences in the header, one
// line per setting that changed with its old and new values, and the footer with the user, the
// time of issue and the page. Shown in the report viewer TF_Preview.
#include "platform/db/Query.h"
#include "platform/report/Report.h"

#include <QImage>
#include <QStringList>
#include <memory>
#include <optional>

namespace kavro::banking::boletos {

// The divergence query: this session's rows (:SESSION_ID) with their account, title, company,
// species, agency and bank, by CAMPO_ALTERADO; the texts EMPRESA ("(" + the company code with two
// digits + ")" + name), ESPECIE, BANCO, AGENCIA and CONTA are calculated fields.
QStringList sqlDivergenciaHomologacao();
void preparaConsultaDivergenciaHomologacao(db::Query& q);

class TF_Rel_DivergenciaHomologacao {
public:
    TF_Rel_DivergenciaHomologacao();
    ~TF_Rel_DivergenciaHomologacao();

    db::Query Q_Divergencia;
    QString lblUsuario;   // the session's user
    QString lblTitulo;    // "Divergências Homologação Boleto"

    // Opens the query for this session, sets the labels and shows the report in the preview;
    // then releases the preview and closes the query.
    void Pr_ImprimeDivergenciaHomologacao();

    // The report over the open query, with the logo loaded once before the first print.
    report::Report& ppRelatorio();
    // Opens the query and sets the labels (what the print does before it shows the report).
    void preparaImpressao();

private:
    std::optional<QImage> logotipo_;
    bool logotipoLido_ = false;
    std::unique_ptr<report::DataSource> fonte_;
    std::unique_ptr<report::Report> relatorio_;
};

} // namespace kavro::banking::boletos
