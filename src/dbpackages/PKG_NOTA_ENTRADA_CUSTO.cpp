#include "dbpackages/PKG_NOTA_ENTRADA_CUSTO.h"

#include "dbpackages/Comandos.h"
#include "platform/db/Sequences.h"

#include <cmath>
#include <vector>

namespace kavro::dbpackages::PKG_NOTA_ENTRADA_CUSTO {
namespace {
struct Parte {
    QVariant objetoCusto, empenho;
    double peso = 0, valor = 0;
};

std::vector<Parte> rateio(const db::Database& db, double sequencialNota, double total)
{
    std::vector<Parte> partes;
    auto dist = consulta(db,
                         "SELECT O.CODIGO_OBJETO_CUSTO, N.CODIGO_EMPENHO, SUM(O.VALOR) VALOR"
                         "  FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA O"
                         "  JOIN KAVRO_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_ITEM_ENTRADA = O.SEQUENCIAL_ITEM_ENTRADA"
                         "  JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
                         " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA"
                         " GROUP BY O.CODIGO_OBJETO_CUSTO, N.CODIGO_EMPENHO"
                         " ORDER BY O.CODIGO_OBJETO_CUSTO",
                         {{"NOTA", sequencialNota}});
    double soma = 0;
    for (dist->first(); !dist->eof(); dist->next()) {
        const double v = dist->fieldByName("VALOR").asFloat();
        if (v <= 0)
            continue;
        partes.push_back({dist->fieldByName("CODIGO_OBJETO_CUSTO").value(), dist->fieldByName("CODIGO_EMPENHO").value(), v, 0});
        soma += v;
    }
    if (partes.empty()) {
        auto nota = consulta(db, "SELECT CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
                             {{"NOTA", sequencialNota}});
        if (nota->isEmpty())
            return partes;
        partes.push_back({nota->fieldByName("CODIGO_OBJETO_CUSTO").value(), nota->fieldByName("CODIGO_EMPENHO").value(), 1, 0});
        soma = 1;
    }
    double distribuido = 0;
    size_t maior = 0;
    for (size_t i = 0; i < partes.size(); ++i) {
        partes[i].valor = std::round(total * partes[i].peso / soma * 100.0) / 100.0;
        distribuido += partes[i].valor;
        if (partes[i].peso > partes[maior].peso)
            maior = i;
    }
    partes[maior].valor = std::round((partes[maior].valor + total - distribuido) * 100.0) / 100.0;
    return partes;
}

void grava(const db::Database& db, double sequencialNota, const QVariant& titulo, const QString& origem, double total)
{
    for (const Parte& p : rateio(db, sequencialNota, total)) {
        db::Query q(db);
        q.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_CUSTO"
                << " (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, ORIGEM, VALOR)"
                << " VALUES (:ID, :NOTA, :TITULO, :OBJETO, :EMPENHO, :ORIGEM, :VALOR)";
        q.paramByName("ID").setAsFloat(db::nextSequenceValue(db, "KAVRO_MAT.SQ_NOTA_ENTRADA_CUSTO"));
        q.paramByName("NOTA").setAsFloat(sequencialNota);
        for (const auto& [nome, valor] : {std::pair{"TITULO", titulo}, std::pair{"OBJETO", p.objetoCusto}, std::pair{"EMPENHO", p.empenho}})
            vinculaNumeroOuNulo(q, QString::fromLatin1(nome), valor);
        q.paramByName("ORIGEM").setAsString(origem);
        q.paramByName("VALOR").setAsFloat(p.valor);
        q.execSql();
    }
}
} // namespace

void GERA_CUSTO_TITULO_PAGAR(const db::Database& db, double sequencialNota, double sequencialTitulo)
{
    executa(db,
            "DELETE FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO"
            " WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND SEQUENCIAL_TITULO_PAGAR = :TITULO AND ORIGEM = 'T'",
            {{"NOTA", sequencialNota}, {"TITULO", sequencialTitulo}});
    auto titulo = consulta(db, "SELECT VALOR FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :TITULO",
                           {{"TITULO", sequencialTitulo}});
    if (titulo->isEmpty())
        return;
    grava(db, sequencialNota, sequencialTitulo, QStringLiteral("T"), titulo->fieldByName("VALOR").asFloat());
}

void GERA_CUSTO_NOTA_FRETE(const db::Database& db, double sequencialNota)
{
    executa(db, "DELETE FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND ORIGEM = 'F'",
            {{"NOTA", sequencialNota}});
    auto frete = consulta(db, "SELECT COALESCE(SUM(VALOR_FRETE), 0) TOTAL FROM KAVRO_MAT.FRETE_NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
                          {{"NOTA", sequencialNota}});
    const double total = frete->fieldByName("TOTAL").asFloat();
    if (std::abs(total) < 0.005)
        return;
    grava(db, sequencialNota, QVariant(), QStringLiteral("F"), total);
}

} // namespace kavro::dbpackages::PKG_NOTA_ENTRADA_CUSTO
