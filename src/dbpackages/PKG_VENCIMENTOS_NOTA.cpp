/*
 * Works out how much of a payable title an inbound invoice consumes and stores it as their single
 * linking row. Two reads give the open part of the title and the uncovered part of the invoice,
 * the smaller of them becomes the amount, and a delete followed by an insert replaces the row.
 */
#include "dbpackages/PKG_VENCIMENTOS_NOTA.h"

#include "dbpackages/Comandos.h"
#include "platform/core/Arredondamento.h"
#include "platform/db/Sequences.h"

#include <algorithm>
#include <cmath>

namespace kavro::dbpackages::PKG_VENCIMENTOS_NOTA {

void VINCULA_TITULO(const db::Database& db, double sequencialNota, double sequencialTitulo)
{
    // The subquery leaves out this invoice's own row; otherwise a second run would count the
    // earlier link as consumed and shrink the amount.
    auto titulo = consulta(db,
                           "SELECT T.VALOR, T.CODIGO_FORNECEDOR, T.DATA_VENCIMENTO,"
                           "       (SELECT COALESCE(SUM(V.VALOR_PAGO), 0) FROM KAVRO_MAT.VENCIMENTOS_NOTA V"
                           "         WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
                           "           AND V.SEQUENCIAL_NOTA_ENTRADA <> :NOTA) CONSUMIDO"
                           "  FROM KAVRO_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = :TITULO",
                           {{"NOTA", sequencialNota}, {"TITULO", sequencialTitulo}});
    auto nota = consulta(db,
                         "SELECT N.VALOR_TOTAL,"
                         "       (SELECT COALESCE(SUM(V.VALOR_PAGO), 0) FROM KAVRO_MAT.VENCIMENTOS_NOTA V"
                         "         WHERE V.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
                         "           AND V.SEQUENCIAL_TITULO_PAGAR <> :TITULO) CONSUMIDO"
                         "  FROM KAVRO_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA",
                         {{"NOTA", sequencialNota}, {"TITULO", sequencialTitulo}});
    // Returns before the delete, so a missing title or invoice leaves an existing row untouched.
    if (titulo->isEmpty() || nota->isEmpty())
        return;
    const double abertoTitulo = titulo->fieldByName("VALOR").asFloat() - titulo->fieldByName("CONSUMIDO").asFloat();
    const double faltaNota = nota->fieldByName("VALOR_TOTAL").asFloat() - nota->fieldByName("CONSUMIDO").asFloat();
    // A title of 1000 with 400 consumed has 600 open; an invoice of 800 with 300 covered lacks
    // 500, so 500 is written. With nothing left on either side the row is still written, with 0.
    const double valor = arredondaCentavos(std::max(0.0, std::min(abertoTitulo, faltaNota)));
    executa(db, "DELETE FROM KAVRO_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND SEQUENCIAL_TITULO_PAGAR = :TITULO",
            {{"NOTA", sequencialNota}, {"TITULO", sequencialTitulo}});
    db::Query ins(db);
    ins.sql() << "INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA,"
              << "       SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, DATA_VENCIMENTO, VALOR, VALOR_PAGO)"
              << " VALUES (:CHAVE, :NOTA, :TITULO, :FORNECEDOR, :VENCIMENTO, :VALOR, :VALOR)";
    ins.paramByName("CHAVE").setAsFloat(db::nextSequenceValue(db, QStringLiteral("KAVRO_MAT.SQ_VENCIMENTOS_NOTA")));
    ins.paramByName("NOTA").setAsFloat(sequencialNota);
    ins.paramByName("TITULO").setAsFloat(sequencialTitulo);
    ins.paramByName("FORNECEDOR").setValue(titulo->fieldByName("CODIGO_FORNECEDOR").value());
    if (titulo->fieldByName("DATA_VENCIMENTO").isNull())
        ins.paramByName("VENCIMENTO").setValue(QVariant());
    else
        ins.paramByName("VENCIMENTO").setAsDate(titulo->fieldByName("DATA_VENCIMENTO").asDate());
    // The statement names :VALOR twice, so this fills both VALOR and VALOR_PAGO.
    ins.paramByName("VALOR").setAsFloat(valor);
    ins.execSql();
}

} // namespace kavro::dbpackages::PKG_VENCIMENTOS_NOTA
