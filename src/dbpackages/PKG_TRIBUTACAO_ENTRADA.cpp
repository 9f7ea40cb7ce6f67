/*
 * Regenerates the tax lines of one invoice, one tax at a time. Each row of the kImpostosItem table
 * supplies the SQL fragments that turn a shared SELECT into the query for its tax. The items read
 * are summed in a map keyed by ChaveLinhaTributacao, and one insert per map entry writes the
 * result. The old generated lines are deleted before the first insert, and the map lives for a
 * single tax, so sums do not mix between taxes.
 */
#include "dbpackages/PKG_TRIBUTACAO_ENTRADA.h"

#include "dbpackages/Comandos.h"
#include "platform/core/Arredondamento.h"
#include "platform/db/Sequences.h"

#include <QVariant>
#include <cmath>
#include <map>
#include <tuple>

namespace kavro::dbpackages::PKG_TRIBUTACAO_ENTRADA {
namespace {
// The columns of one tax on the item: its base, rate and credited value (the value the item editor
// writes, else the older column), and the taxation type of the item's CST for that tax.
struct ImpostoItem {
    // Written as CODIGO_TIPO_IMPOSTO of the generated line.
    int tipo;
    const char* base;
    const char* aliquota;
    const char* valor;
    const char* tipoTributacao;
    // Starts with a space because it is appended straight after the alias I. The LEFT JOIN keeps
    // an item whose CST has no row; its taxation type then arrives as Null.
    const char* juncaoCst;
};
constexpr ImpostoItem kImpostosItem[] = {
    {1, "I.BASE_CALCULO_ICMS", "I.ICMS", "COALESCE(I.VALOR_ICMS_NFE, I.VALOR_ICMS)", "CST.CODIGO_TIPO_TRIBUTACAO",
     " LEFT JOIN KAVRO_FIS.SITUACAO_TRIBUTARIA CST ON CST.CODIGO_SITUACAO_TRIBUTARIA = I.CODIGO_SITUACAO_TRIBUTARIA"},
    // the IPI of the item's IPI tab, else the value typed beside the goods
    {2, "I.BASE_CALCULO_IPI", "I.IPI", "COALESCE(NULLIF(I.VALOR_IPI_NFE, 0), I.VALOR_IPI)", "CST.CODIGO_TIPO_TRIBUTACAO",
     " LEFT JOIN KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI CST ON CST.CODIGO_SITUACAO_IPI = I.SITUACAO_TRIBUTARIA_IPI"},
    {3, "I.BASE_CALCULO_PIS", "COALESCE(I.ALIQUOTA_PERCENTUAL_PIS, I.ALIQUOTA_PIS)", "COALESCE(I.VALOR_PIS_NFE, I.VALOR_PIS)",
     "CST.CODIGO_TIPO_TRIBUTACAO",
     " LEFT JOIN KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS CST ON CST.CODIGO_SITUACAO_PIS_COFINS = I.SITUACAO_TRIBUTARIA_PIS"},
    {4, "I.BASE_CALCULO_COFINS", "COALESCE(I.ALIQUOTA_PERCENTUAL_COFINS, I.ALIQUOTA_COFINS)",
     "COALESCE(I.VALOR_COFINS_NFE, I.VALOR_COFINS)", "CST.CODIGO_TIPO_TRIBUTACAO",
     " LEFT JOIN KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS CST ON CST.CODIGO_SITUACAO_PIS_COFINS = I.SITUACAO_TRIBUTARIA_COFINS"},
};

// One line: the taxation type, the CFOP (Null apart from every code) and the rate.
using ChaveLinhaTributacao = std::tuple<int, bool, double, double>;
// Running totals of one line, left unrounded until the insert. The CFOP stays a QVariant so that
// Null can still be told from 0 when it is written.
struct SomaLinhaTributacao {
    QVariant cfop;
    double base = 0;
    double valor = 0;
};
} // namespace

void GERA_TRIBUTACAO_ITEM(const db::Database& db, double sequencialNota)
{
    // Has to run before the inserts: the new lines also carry ORIGEM 'A' and would match this
    // filter.
    executa(db, "DELETE FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND COALESCE(ORIGEM, 'A') = 'A'",
            {{"NOTA", sequencialNota}});
    db::Query grava(db);
    grava.sql() << "INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA"
                << " (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO,"
                << "  CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, ORIGEM)"
                << " VALUES (:ID, :NOTA, :TIPO, :TRIBUTACAO, :CFOP, :BASE, :ALIQUOTA, :VALOR, 'A')";
    for (const ImpostoItem& imposto : kImpostosItem) {
        // the column names come from the fixed table above
        auto itens = consulta(db,
                              QStringLiteral("SELECT I.CODIGO_NATUREZA_OPERACAO CFOP, COALESCE(%1, 0) BASE, COALESCE(%2, 0) ALIQUOTA,"
                                             "       COALESCE(%3, 0) VALOR, %4 TIPO_TRIBUTACAO"
                                             "  FROM KAVRO_MAT.ITEM_ENTRADA I%5"
                                             " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA"
                                             " ORDER BY I.SEQUENCIAL_ITEM_ENTRADA")
                                  .arg(QLatin1String(imposto.base), QLatin1String(imposto.aliquota), QLatin1String(imposto.valor),
                                       QLatin1String(imposto.tipoTributacao), QLatin1String(imposto.juncaoCst)),
                              {{"NOTA", sequencialNota}});
        std::map<ChaveLinhaTributacao, SomaLinhaTributacao> linhas;
        for (itens->first(); !itens->eof(); itens->next()) {
            const double base = itens->fieldByName("BASE").asFloat();
            const double valor = itens->fieldByName("VALOR").asFloat();
            // Both amounts must be under half a cent for the item to be skipped. An exempt item
            // with base 100.00 and value 0 still counts.
            if (std::abs(base) < 0.005 && std::abs(valor) < 0.005)
                continue;
            // an item whose CST has no taxation type: taxed when it credits a value, else other
            const db::Field& tipoCst = itens->fieldByName("TIPO_TRIBUTACAO");
            // Without a usable type from the CST, a value of 18.00 gives 1, while base 100.00 with
            // value 0 gives 3.
            const int tributacao = !tipoCst.isNull() && tipoCst.asInteger() > 0 ? tipoCst.asInteger()
                                   : std::abs(valor) >= 0.005                   ? 1
                                                                                : 3;
            const db::Field& cfop = itens->fieldByName("CFOP");
            // Rounded before it enters the key, because the map compares doubles exactly: 18 and
            // 18.00000001 would otherwise open two lines for one rate.
            const double aliquota = arredondaBancoDados(itens->fieldByName("ALIQUOTA").asFloat(), 4);
            // The bool keeps a Null CFOP, stored as 0.0 in the key, apart from a real code 0.
            SomaLinhaTributacao& linha = linhas[{tributacao, cfop.isNull(), cfop.isNull() ? 0.0 : cfop.asFloat(), aliquota}];
            linha.cfop = cfop.isNull() ? QVariant() : QVariant(cfop.asFloat());
            // Cents are rounded once, on the sum. Two bases of 10.004 give 20.008 and are written
            // as 20.01; rounding each first would give 20.00.
            linha.base += base;
            linha.valor += valor;
        }
        for (const auto& [chave, soma] : linhas) {
            grava.paramByName("ID").setAsFloat(db::nextSequenceValue(db, "KAVRO_MAT.SQ_TRIBUTACAO_ENTRADA"));
            grava.paramByName("NOTA").setAsFloat(sequencialNota);
            grava.paramByName("TIPO").setAsFloat(imposto.tipo);
            grava.paramByName("TRIBUTACAO").setAsFloat(std::get<0>(chave));
            if (soma.cfop.isNull()) {
                // The parameter gets its numeric type explicitly, since a Null has no value to
                // take it from.
                grava.paramByName("CFOP").setDataType(db::FieldType::Float);
                grava.paramByName("CFOP").clear();
            } else {
                grava.paramByName("CFOP").setAsFloat(soma.cfop.toDouble());
            }
            grava.paramByName("BASE").setAsFloat(arredondaCentavos(soma.base));
            grava.paramByName("ALIQUOTA").setAsFloat(std::get<3>(chave));
            grava.paramByName("VALOR").setAsFloat(arredondaCentavos(soma.valor));
            grava.execSql();
        }
    }
}

} // namespace kavro::dbpackages::PKG_TRIBUTACAO_ENTRADA
