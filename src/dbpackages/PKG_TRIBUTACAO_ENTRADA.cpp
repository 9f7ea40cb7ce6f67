#include "dbpackages/PKG_TRIBUTACAO_ENTRADA.h"

#include "dbpackages/Comandos.h"
#include "platform/db/Sequences.h"

#include <cmath>

namespace kavro::dbpackages::PKG_TRIBUTACAO_ENTRADA {
namespace {
struct Imposto {
    int tipo;
    const char* base;
    const char* aliquota;
    const char* valor;
};
constexpr Imposto kImpostos[] = {
    {1, "BASE_CALCULO_ICMS", "ICMS", "VALOR_ICMS"},
    {2, "BASE_CALCULO_IPI", "IPI", "VALOR_IPI"},
    {3, "BASE_CALCULO_PIS", "ALIQUOTA_PIS", "VALOR_PIS"},
    {4, "BASE_CALCULO_COFINS", "ALIQUOTA_COFINS", "VALOR_COFINS"},
};
} // namespace

void GERA_TRIBUTACAO_ITEM(const db::Database& db, double sequencialNota)
{
    executa(db, "DELETE FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND ORIGEM = 'A'",
            {{"NOTA", sequencialNota}});
    db::Query grava(db);
    grava.sql() << "INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA"
                << " (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO,"
                << "  CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, ORIGEM)"
                << " VALUES (:ID, :NOTA, :TIPO, :TRIBUTACAO, :CFOP, :BASE, :ALIQUOTA, :VALOR, 'A')";
    for (const Imposto& imposto : kImpostos) {
        // the column names come from the fixed table above
        auto somas = consulta(db,
                              QStringLiteral("SELECT CODIGO_NATUREZA_OPERACAO CFOP,"
                                             "       SUM(COALESCE(%1, 0)) BASE, SUM(COALESCE(%3, 0)) VALOR,"
                                             "       MIN(COALESCE(%2, 0)) MENOR, MAX(COALESCE(%2, 0)) MAIOR"
                                             "  FROM KAVRO_MAT.ITEM_ENTRADA"
                                             " WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA"
                                             " GROUP BY CODIGO_NATUREZA_OPERACAO"
                                             " ORDER BY CODIGO_NATUREZA_OPERACAO")
                                  .arg(QLatin1String(imposto.base), QLatin1String(imposto.aliquota), QLatin1String(imposto.valor)),
                              {{"NOTA", sequencialNota}});
        for (somas->first(); !somas->eof(); somas->next()) {
            const double base = std::round(somas->fieldByName("BASE").asFloat() * 100.0) / 100.0;
            const double valor = std::round(somas->fieldByName("VALOR").asFloat() * 100.0) / 100.0;
            if (std::abs(base) < 0.005 && std::abs(valor) < 0.005)
                continue;
            const double menor = somas->fieldByName("MENOR").asFloat(), maior = somas->fieldByName("MAIOR").asFloat();
            double aliquota = 0;
            if (std::abs(maior - menor) < 1e-9)
                aliquota = menor;
            else if (std::abs(base) >= 0.005)
                aliquota = std::round(valor / base * 100.0 * 10000.0) / 10000.0;
            grava.paramByName("ID").setAsFloat(db::nextSequenceValue(db, "KAVRO_MAT.SQ_TRIBUTACAO_ENTRADA"));
            grava.paramByName("NOTA").setAsFloat(sequencialNota);
            grava.paramByName("TIPO").setAsFloat(imposto.tipo);
            grava.paramByName("TRIBUTACAO").setAsFloat(std::abs(valor) >= 0.005 ? 1 : 3);
            if (somas->fieldByName("CFOP").isNull()) {
                grava.paramByName("CFOP").setDataType(db::FieldType::Float);
                grava.paramByName("CFOP").clear();
            } else {
                grava.paramByName("CFOP").setAsFloat(somas->fieldByName("CFOP").asFloat());
            }
            grava.paramByName("BASE").setAsFloat(base);
            grava.paramByName("ALIQUOTA").setAsFloat(aliquota);
            grava.paramByName("VALOR").setAsFloat(valor);
            grava.execSql();
        }
    }
}

} // namespace kavro::dbpackages::PKG_TRIBUTACAO_ENTRADA
