#pragma once
// The data components of one run of a document model: for each data query of the model a query named
// prefix + NOME ("RBqry_" in the print form, "RBspd_" in the CT-e documents form) on the shared
// connection, with its data source "RBds_" + NOME, created masters first before the run and freed
// after it (with the object).
//
// Each query's text is checked to be one query and runs read-only. A detail query (one with a master)
// takes the values of its parameters from the fields of the same name of its master's current row.
#include "printing/ModeloDocumento.h"

#include "platform/report/NamedSources.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kavro::db {
class DataSource;
class Query;
} // namespace kavro::db

namespace kavro::printing {

class ComponentesModelo {
public:
    ComponentesModelo(QObject* dono, const std::vector<ConsultaModelo>& consultas, const QString& prefixo);
    ~ComponentesModelo();
    ComponentesModelo(const ComponentesModelo&) = delete;
    ComponentesModelo& operator=(const ComponentesModelo&) = delete;

    bool vazio() const { return itens_.empty(); }
    // The top-level queries in creation order.
    std::vector<db::Query*> consultasPrincipais() const;
    db::Query* consulta(const QString& nome) const;   // by the model's NOME
    db::DataSource* fonte(const QString& nome) const;

    // For each model parameter (internal ones included) and the first query parameter of its name:
    // the type from the parameter's TIPO and, for a parameter that is not internal, VALOR_DEFAULT as
    // its value. A default that does not read as the type is left out.
    void tipaParametros(const std::vector<ParametroModelo>& parametros);
    // Before the run: every query is closed, and each query parameter whose name `valorControle`
    // knows takes that value (read as the parameter's type when it is a text); kavro::Error naming the
    // parameter for a text that is not of the type.
    void atribuiParametros(const std::function<std::optional<QVariant>(const QString& nome)>& valorControle);

    // Opens a query read-only (a closed one; an open one is left as it is).
    void abre(db::Query& consulta);
    // Opens again the detail queries of a top-level query for its current row.
    void abreDetalhes(const db::Query& mestre);

    // The queries as named report sources: "RBpp_" + NOME.
    report::NamedSources fontesRelatorio() const;

private:
    struct Item {
        ConsultaModelo consulta;
        db::Query* query = nullptr;
        db::DataSource* fonte = nullptr;
    };
    const Item* item(const QString& nome) const;

    std::vector<Item> itens_;
};

} // namespace kavro::printing
