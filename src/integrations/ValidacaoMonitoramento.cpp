/*
 * Checks a trip-monitoring action against the company's setup and the trip status, and returns the
 * failures found. It works purely on the input record, with no database or screen, so the caller
 * must look up the API flags, status and order data beforehand. The checks run in a fixed order
 * that is also the order of the messages, and numeroSimples writes the numbers inside them.
 */
#include "integrations/ValidacaoMonitoramento.h"

#include <cmath>

namespace kavro::integrations {

// Whole numbers go through an integer to avoid exponent notation: 1234567890123456 stays as it is,
// while 15 significant digits would give "1.23456789012346e+15". The 9.0e15 limit is below 2^53,
// where a double still holds whole numbers exactly and the cast cannot overflow. Fractions,
// infinities and NaN take the general format.
QString numeroSimples(double valor)
{
    if (std::isfinite(valor) && std::floor(valor) == valor && std::fabs(valor) < 9.0e15)
        return QString::number(qint64(valor));
    return QString::number(valor, 'g', 15);
}

// Failures accumulate: layout "P" without its API, status 3 and action "Envia" yields the missing
// API first and "Viagem Liberada" second. An empty result means no check failed.
std::vector<FalhaValidacaoMonitoramento> validaParametrizacaoMonitoramento(const EntradaValidacaoMonitoramento& e)
{
    std::vector<FalhaValidacaoMonitoramento> falhas;
    const QString parametrizacao = QStringLiteral("Parametrização");
    const QString apiNaoEncontrada = QStringLiteral("API não encontrada");
    const QString semApi = QStringLiteral("Atenção, API para comunicação com sistema de monitoramento não parametrizada. "
                                          "Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento");
    const QString romaneio = numeroSimples(e.sequencialRomaneio);
    const bool p = e.layout == QLatin1String("P"), t = e.layout == QLatin1String("T"), x = e.layout == QLatin1String("X");
    const bool envia = e.acao == QLatin1String("Envia"), resolve = e.acao == QLatin1String("Resolve"),
               cancela = e.acao == QLatin1String("Cancela");
    auto falha = [&](std::optional<QString> recurso, const QString& identificador, const QString& mensagem) {
        falhas.push_back({std::move(recurso), identificador, mensagem});
    };

    if (p && !e.temApiPathfind)
        falha(parametrizacao, apiNaoEncontrada, semApi);
    if (p && e.temApiPathfind && e.status != 3 && cancela)
        falha(QStringLiteral("Validação Romaneio "), QStringLiteral("Viagem não liberada"), QStringLiteral("Atenção viagem não liberada!"));
    if (t && !e.temApiTrafegus)
        falha(parametrizacao, apiNaoEncontrada, semApi);
    // Tested only when the API exists, so a company without one is not also told about the plan
    // code.
    if (t && e.temApiTrafegus && !e.temPgrPadrao)
        falha(parametrizacao, QStringLiteral("Código PGR Padrão não encontrada"),
              QStringLiteral("Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não parametrizada. "
                             "Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento"));
    const QString validacaoTrafegus = QStringLiteral("Validação Romaneio Trafegus");
    if (t && e.status == 1 && envia)
        falha(validacaoTrafegus, romaneio, QStringLiteral("Atenção Viagem Agendada, utilize a opção resolve!"));
    if (t && e.status == 3 && cancela)
        falha(validacaoTrafegus, romaneio, QStringLiteral("Atenção, Viagem Cancelada"));
    if (x && !e.temApiRavex)
        falha(parametrizacao, apiNaoEncontrada, semApi);

    // Stays empty for a layout other than "P" or "T". Such a layout with status 0 and "Resolve"
    // still fails the next check, with no resource in its record.
    std::optional<QString> recursoStatus;
    if (p)
        recursoStatus = QStringLiteral("Validação Romaneio Pathfind");
    else if (t)
        recursoStatus = validacaoTrafegus;
    if (!x && e.status == 0 && resolve)
        falha(recursoStatus, romaneio, QStringLiteral("Atenção, viagem não enviada, utilize o botão Envia"));
    // Status 3 reads differently by layout: released for "P", cancelled for "T". Both refuse
    // sending and resolving.
    if ((p || t) && e.status == 3 && (envia || resolve))
        falha(recursoStatus, romaneio, p ? QStringLiteral("Viagem Liberada") : QStringLiteral("Atenção Viagem Cancelada"));
    if ((p || t) && e.status == 2 && envia)
        falha(recursoStatus, romaneio,
              p ? QStringLiteral("Viagem em Liberação, utilize a opção Resolve") : QStringLiteral("Atenção Viagem Enviada!"));

    // Runs even after earlier failures. The point-of-interest check that follows is stricter and
    // speaks only when nothing has failed so far, this check included.
    if (p && e.pedidoSemRota)
        falha(QStringLiteral("Validação Romaneio"), QStringLiteral("Pedido sem id de monitoramento"),
              QStringLiteral("Atenção, pedido ") + numeroSimples(*e.pedidoSemRota)
                  + QStringLiteral(" não possui id de monitoramento informado "));
    // the look-up of the order without a route found none at this point: the message names no order
    if (p && falhas.empty() && !e.temPoi)
        falha(QStringLiteral("Validação Romaneio"), QStringLiteral("Pedido sem poi de monitoramento"),
              QStringLiteral("Atenção, pedido  não possui poi de monitoramento informado "));
    return falhas;
}

} // namespace kavro::integrations
