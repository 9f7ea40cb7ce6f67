/*
 * Spreads an amount over cost objects in proportion to weights and stores the shares as rows, for
 * a payable title or for an invoice's freight. Both public routines delete their earlier rows
 * first, so a repeated call replaces them instead of adding to them. The weights come from rateio,
 * which tries its sources in order and stops at the first that yields something; grava then
 * inserts one invoice cost row per share. Freight rows count as the invoice's own distribution, so
 * once they exist they steer how a title is spread and keep the title's rows out of the invoice.
 */
#include "dbpackages/PKG_NOTA_ENTRADA_CUSTO.h"

#include "dbpackages/Comandos.h"
#include "dbpackages/RateioCentavos.h"
#include "platform/db/Sequences.h"

#include <cmath>
#include <vector>

namespace kavro::dbpackages::PKG_NOTA_ENTRADA_CUSTO {
namespace {
// One share of the spread: peso is the weight read from the database, valor the money computed
// from it at the end of rateio. The two codes stay QVariant because either may be null.
struct Parte {
    QVariant objetoCusto, empenho;
    double peso = 0, valor = 0;
};

// `daNota`: the invoice's own distribution comes first
std::vector<Parte> rateio(const db::Database& db, double sequencialNota, double total, bool daNota)
{
    std::vector<Parte> partes;
    // Only positive sums become weights. With sums of 30 and -5 the first cost object takes the
    // whole total, and when no group is positive the list stays empty and the next source is
    // tried.
    const auto junta = [&partes](db::Query& q) {
        for (q.first(); !q.eof(); q.next())
            if (const double v = q.fieldByName("VALOR").asFloat(); v > 0)
                partes.push_back({q.fieldByName("CODIGO_OBJETO_CUSTO").value(), q.fieldByName("CODIGO_EMPENHO").value(), v, 0});
    };
    // the invoice's own distribution (typed, from the items or the freight), else the items' cost objects
    if (daNota)
        junta(*consulta(db,
                    "SELECT CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, SUM(VALOR) VALOR FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO"
                    " WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND ORIGEM <> 'T'"
                    " GROUP BY CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO ORDER BY CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO",
                    {{"NOTA", sequencialNota}}));
    // The items' rows supply only the cost object and the weight; the CODIGO_EMPENHO is the
    // invoice's, the same for each part.
    if (partes.empty())
        junta(*consulta(db,
                        "SELECT O.CODIGO_OBJETO_CUSTO, N.CODIGO_EMPENHO, SUM(O.VALOR) VALOR"
                        "  FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA O"
                        "  JOIN KAVRO_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_ITEM_ENTRADA = O.SEQUENCIAL_ITEM_ENTRADA"
                        "  JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
                        " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA"
                        " GROUP BY O.CODIGO_OBJETO_CUSTO, N.CODIGO_EMPENHO"
                        " ORDER BY O.CODIGO_OBJETO_CUSTO",
                        {{"NOTA", sequencialNota}}));
    if (partes.empty()) {
        auto nota = consulta(db, "SELECT CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
                             {{"NOTA", sequencialNota}});
        if (nota->isEmpty())
            return partes;
        // With a single part, any positive weight gives it the whole total, so 1 will do. An
        // invoice that does not exist returns no parts at all.
        partes.push_back({nota->fieldByName("CODIGO_OBJETO_CUSTO").value(), nota->fieldByName("CODIGO_EMPENHO").value(), 1, 0});
    }
    std::vector<double> pesos;
    for (const Parte& p : partes)
        pesos.push_back(p.peso);
    // Rounding each share by itself could miss the total. For 10.00 over weights 4, 1 and 1 the
    // rounded shares 6.67, 1.67 and 1.67 make 10.01, so the largest is left with 6.66.
    const std::vector<double> valores = rateiaCentavos(pesos, total);
    for (size_t i = 0; i < partes.size() && i < valores.size(); ++i)
        partes[i].valor = valores[i];
    return partes;
}

// Writes nothing for an empty list. A null titulo marks rows that belong to no title, as the
// freight rows do.
void grava(const db::Database& db, const std::vector<Parte>& partes, double sequencialNota, const QVariant& titulo, const QString& origem)
{
    for (const Parte& p : partes) {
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
    // Limited to this title's "T" rows, so the shares of the invoice's other titles and its own
    // distribution survive.
    executa(db,
            "DELETE FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO"
            " WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND SEQUENCIAL_TITULO_PAGAR = :TITULO AND ORIGEM = 'T'",
            {{"NOTA", sequencialNota}, {"TITULO", sequencialTitulo}});
    auto titulo = consulta(db, "SELECT VALOR FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :TITULO",
                           {{"TITULO", sequencialTitulo}});
    if (titulo->isEmpty())
        return;
    const std::vector<Parte> partes = rateio(db, sequencialNota, titulo->fieldByName("VALOR").asFloat(), true);
    // the title's share is the invoice's distribution only while the invoice has none of its own: a
    // second row beside the typed one would count the value twice
    auto propria = consulta(db, "SELECT COUNT(*) N FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND ORIGEM <> 'T'",
                            {{"NOTA", sequencialNota}});
    // Any row of another origin is enough to hold the "T" rows back, but the title's own shares
    // further down are still written.
    if (propria->fieldByName("N").asInteger() == 0)
        grava(db, partes, sequencialNota, sequencialTitulo, QStringLiteral("T"));
    // Must come before the delete below: with nothing to spread, the shares already stored for the
    // title are kept.
    if (partes.empty())
        return;
    executa(db, "DELETE FROM KAVRO_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :TITULO", {{"TITULO", sequencialTitulo}});
    db::Query q(db);
    q.sql() << "INSERT INTO KAVRO_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR)"
            << " VALUES (:ID, :TITULO, :OBJETO, :EMPENHO, :VALOR)";
    // The one prepared query serves all the rows, so each pass has to set every parameter again,
    // with a fresh key.
    for (const Parte& p : partes) {
        q.paramByName("ID").setAsFloat(db::nextSequenceValue(db, "KAVRO_FIN.SQ_CUSTO_TITULO_PAGAR"));
        q.paramByName("TITULO").setAsFloat(sequencialTitulo);
        vinculaNumeroOuNulo(q, "OBJETO", p.objetoCusto);
        vinculaNumeroOuNulo(q, "EMPENHO", p.empenho);
        q.paramByName("VALOR").setAsFloat(p.valor);
        q.execSql();
    }
}

void GERA_CUSTO_NOTA_FRETE(const db::Database& db, double sequencialNota)
{
    executa(db, "DELETE FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND ORIGEM = 'F'",
            {{"NOTA", sequencialNota}});
    auto frete = consulta(db, "SELECT COALESCE(SUM(VALOR_FRETE), 0) TOTAL FROM KAVRO_MAT.FRETE_NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
                          {{"NOTA", sequencialNota}});
    const double total = frete->fieldByName("TOTAL").asFloat();
    // Less than half a cent either way counts as zero. The old freight rows are already gone by
    // then, so an invoice whose freight was removed ends up with none.
    if (std::abs(total) < 0.005)
        return;
    // Passing false skips the invoice's own distribution, so freight follows the items' cost
    // objects, or the invoice's own codes when the items have none.
    grava(db, rateio(db, sequencialNota, total, false), sequencialNota, QVariant(), QStringLiteral("F"));
}

} // namespace kavro::dbpackages::PKG_NOTA_ENTRADA_CUSTO
