#pragma once
// The checks of a trip-monitoring action by layout, in their order: the company's API and Trafegus
// plan code, and the shipment's trip status against the action. Each failing check gives the failure
// record's resource and identifier and a message; the later checks still run unless one says it needs
// the earlier ones, so one run can give several messages. Layout "A" is never validated.
#include <QString>
#include <optional>
#include <vector>

namespace kavro::integrations {

struct EntradaValidacaoMonitoramento {
    QString layout;                          // "P", "T", "X", another letter
    QString acao;                            // the action word: "Envia", "Resolve", "Cancela", ...
    int status = 0;                          // status_monitoramento, null as 0
    double sequencialRomaneio = 0;
    bool temApiPathfind = false, temApiTrafegus = false, temApiRavex = false;
    bool temPgrPadrao = false;
    // PathFind: an order of the shipment without its route id (its number), and whether any order
    // carries a point of interest.
    std::optional<double> pedidoSemRota;
    bool temPoi = false;
};

struct FalhaValidacaoMonitoramento {
    std::optional<QString> recurso;          // vRecurso; none keeps the form's value
    QString identificador;
    QString mensagem;
};

std::vector<FalhaValidacaoMonitoramento> validaParametrizacaoMonitoramento(const EntradaValidacaoMonitoramento& e);

// A number as the messages and log keys write it: "9350", "12.5".
QString numeroSimples(double valor);

} // namespace kavro::integrations
