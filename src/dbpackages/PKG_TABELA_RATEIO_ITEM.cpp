#include "dbpackages/PKG_TABELA_RATEIO_ITEM.h"

#include "dbpackages/Comandos.h"
#include "platform/db/Sequences.h"

#include <cmath>
#include <vector>

namespace kavro::dbpackages::PKG_TABELA_RATEIO_ITEM {

namespace {
struct ParteRateio {
    QVariant objetoCusto;
    QVariant empenho;
    double percentual = 0;
    qlonglong centavos = 0;
};

// The table's shares of `total` cents, each to the cent, the leftover on the largest share; empty
// when the table has no positive percentage.
std::vector<ParteRateio> partesTabelaRateio(const db::Database& db, double idTabelaRateio, qlonglong total)
{
    auto itens = consulta(db, QStringLiteral("SELECT I.CODIGO_OBJETO_CUSTO, I.CODIGO_EMPENHO, NVL(I.PERCENTUAL, 0) PERCENTUAL"
                                             "  FROM KAVRO_GER.TABELA_RATEIO_ITEM I"
                                             " WHERE I.ID_TABELA_RATEIO = :TABELA"
                                             " ORDER BY I.ID_TABELA_RATEIO_ITEM"),
                          {{"TABELA", idTabelaRateio}});
    std::vector<ParteRateio> partes;
    double soma = 0;
    for (itens->first(); !itens->eof(); itens->next()) {
        const double p = itens->fieldByName(QStringLiteral("PERCENTUAL")).asFloat();
        if (p <= 0)
            continue;
        partes.push_back({itens->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value(),
                          itens->fieldByName(QStringLiteral("CODIGO_EMPENHO")).value(), p, 0});
        soma += p;
    }
    if (partes.empty() || soma <= 0)
        return {};
    qlonglong distribuido = 0;
    size_t maior = 0;
    for (size_t i = 0; i < partes.size(); ++i) {
        partes[i].centavos = std::llround(double(total) * partes[i].percentual / soma);
        distribuido += partes[i].centavos;
        if (std::llabs(partes[i].centavos) > std::llabs(partes[maior].centavos))
            maior = i;
    }
    partes[maior].centavos += total - distribuido;
    return partes;
}

} // namespace

void INCLUIR_NOTA_ENTRADA_CUSTO(const db::Database& db, double idTabelaRateio, double sequencialNota)
{
    auto nota = consulta(db, QStringLiteral("SELECT NVL(N.VALOR_TOTAL, 0) VALOR FROM KAVRO_MAT.NOTA_ENTRADA N"
                                            " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA"),
                         {{"NOTA", sequencialNota}});
    if (nota->isEmpty())
        return;
    const qlonglong total = std::llround(nota->fieldByName(QStringLiteral("VALOR")).asFloat() * 100.0);
    if (total == 0)
        return;
    db::Query grava(db);
    grava.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_CUSTO"
                << " (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, ORIGEM, VALOR)"
                << " VALUES (:ID, :NOTA, :OBJETO, :EMPENHO, 'M', :VALOR)";
    for (const ParteRateio& p : partesTabelaRateio(db, idTabelaRateio, total)) {
        grava.paramByName(QStringLiteral("ID")).setAsFloat(db::nextSequenceValue(db, QStringLiteral("KAVRO_MAT.SQ_NOTA_ENTRADA_CUSTO")));
        grava.paramByName(QStringLiteral("NOTA")).setAsFloat(sequencialNota);
        vinculaNumeroOuNulo(grava, QStringLiteral("OBJETO"), p.objetoCusto);
        vinculaNumeroOuNulo(grava, QStringLiteral("EMPENHO"), p.empenho);
        grava.paramByName(QStringLiteral("VALOR")).setAsFloat(double(p.centavos) / 100.0);
        grava.execSql();
    }
}

void INCLUIR_DISTRIBUICAO_ENTRADA(const db::Database& db, double idTabelaRateio, double codigoAlmoxarifado,
                                  double codigoMaterial, double sequencialNota)
{
    auto item = consulta(db,
                         QStringLiteral("SELECT I.SEQUENCIAL_ITEM_ENTRADA,"
                                        "       NVL(I.VALOR_TOTAL, 0) + NVL(I.DESPESAS_ACESSORIAS, 0) + NVL(I.VALOR_FRETE, 0)"
                                        "       - NVL(I.DESCONTO_NOTA, 0) VALOR"
                                        "  FROM KAVRO_MAT.ITEM_ENTRADA I"
                                        " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND I.CODIGO_MATERIAL = :MATERIAL"
                                        "   AND I.CODIGO_ALMOXARIFADO = :ALMOXARIFADO"
                                        " ORDER BY I.SEQUENCIAL_ITEM_ENTRADA"),
                         {{"NOTA", sequencialNota}, {"MATERIAL", codigoMaterial}, {"ALMOXARIFADO", codigoAlmoxarifado}});
    if (item->isEmpty())
        return;
    auto feito = consulta(db,
                          QStringLiteral("SELECT NVL(SUM(O.VALOR), 0) VALOR FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA O"
                                         " WHERE O.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND O.CODIGO_MATERIAL = :MATERIAL"
                                         "   AND O.CODIGO_ALMOXARIFADO = :ALMOXARIFADO"),
                          {{"NOTA", sequencialNota}, {"MATERIAL", codigoMaterial}, {"ALMOXARIFADO", codigoAlmoxarifado}});
    const qlonglong total = std::llround(item->fieldByName(QStringLiteral("VALOR")).asFloat() * 100.0)
                            - std::llround(feito->fieldByName(QStringLiteral("VALOR")).asFloat() * 100.0);
    if (total <= 0)
        return;
    const double sequencialItem = item->fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).asFloat();
    db::Query grava(db);
    grava.sql() << "INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA"
                << " (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                << "  CODIGO_ALMOXARIFADO, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR)"
                << " VALUES (:ID, :ITEM, :NOTA, :MATERIAL, :ALMOXARIFADO, :OBJETO, :EMPENHO, :VALOR)";
    for (const ParteRateio& p : partesTabelaRateio(db, idTabelaRateio, total)) {
        grava.paramByName(QStringLiteral("ID"))
            .setAsFloat(db::nextSequenceValue(db, QStringLiteral("KAVRO_MAT.SQ_OBJETO_CUSTO_ITEM_ENTRADA")));
        grava.paramByName(QStringLiteral("ITEM")).setAsFloat(sequencialItem);
        grava.paramByName(QStringLiteral("NOTA")).setAsFloat(sequencialNota);
        grava.paramByName(QStringLiteral("MATERIAL")).setAsFloat(codigoMaterial);
        grava.paramByName(QStringLiteral("ALMOXARIFADO")).setAsFloat(codigoAlmoxarifado);
        vinculaNumeroOuNulo(grava, QStringLiteral("OBJETO"), p.objetoCusto);
        vinculaNumeroOuNulo(grava, QStringLiteral("EMPENHO"), p.empenho);
        grava.paramByName(QStringLiteral("VALOR")).setAsFloat(double(p.centavos) / 100.0);
        grava.execSql();
    }
}

} // namespace kavro::dbpackages::PKG_TABELA_RATEIO_ITEM
