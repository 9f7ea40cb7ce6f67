/*
 * Builds the SQL of the MDF-e lists and readies the queries that show them. One shared SELECT,
 * ending at the alias M, gets a different filter and order from each list. The lists by selection
 * take their ids from KAVRO.CLAUSULA_IN, so those rows must be there before the query opens.
 */
#include "edoc/motor/ListasMDFe.h"

#include "dbpackages/PKG_MDFE.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::edoc {

// sel becomes the constant SEL column of each row. Callers append their own WHERE, starting with a
// space.
QString colunasListaMDFe(int sel)
{
    // A null total counts as zero: 3, null, 2 and null give 5. A state letter outside the CASE
    // leaves DESCRICAO_SITUACAO null.
    return QStringLiteral(
               "SELECT %1 AS SEL, 'MDF' AS ESPECIE, M.*,"
               " CASE M.SITUACAO_MDFE WHEN 'D' THEN 'Digitação' WHEN 'P' THEN 'Processamento' WHEN 'A' THEN 'Autorizada'"
               "   WHEN 'C' THEN 'Cancelada' WHEN 'G' THEN 'Denegada' WHEN 'E' THEN 'Encerrada' END AS DESCRICAO_SITUACAO,"
               " CASE WHEN M.FORMA_EMISSAO = 2 THEN 'Contingência' ELSE 'Normal' END AS MODO,"
               " COALESCE(M.TOTAL_QUANTIDADE_CTE, 0) + COALESCE(M.TOTAL_QUANTIDADE_CT, 0) + COALESCE(M.TOTAL_QUANTIDADE_NFE, 0)"
               "   + COALESCE(M.TOTAL_QUANTIDADE_NF, 0) AS TOTAL_QUANTIDADE_DOC"
               " FROM KAVRO_FIS.MDFE M")
        .arg(sel);
}

void preparaListaMDFe(db::Query& lista)
{
    // Computed from TIPO_EMITENTE, which the query must therefore return; the text is cut to the
    // 100 characters declared here.
    lista.addCalculatedField(QStringLiteral("DESCRICAO_TIPO_EMITENTE"), db::FieldType::String, 100);
    lista.onCalcFields = [](db::Query& q) {
        q.fieldByName(QStringLiteral("DESCRICAO_TIPO_EMITENTE"))
            .setValue(db::convert::toString(dbpackages::PKG_MDFE::DESCRICAO_TIPO_EMITENTE(q.fieldByName(QStringLiteral("TIPO_EMITENTE")).value()))
                          .left(100));
    };
    // Q_MDFeAfterOpen
    lista.afterOpen = [](db::Query& q) {
        if (db::Field* f = q.findField(QStringLiteral("TOTAL_VALOR_MERCADORIA_TRANSP")))
            f->displayFormat = QStringLiteral("#,0.00");
        if (db::Field* f = q.findField(QStringLiteral("TOTAL_QUANTIDADE_DOC")))
            f->displayFormat = QStringLiteral("#,0");
    };
}

QString sqlListaMDFe()
{
    return colunasListaMDFe(1)
        + QStringLiteral(" WHERE M.ID_MDFE IN (SELECT C.NUMERO FROM KAVRO.CLAUSULA_IN C WHERE C.CHAVE = 16)"
                         " AND M.SITUACAO_FECHAMENTO = 'F' ORDER BY M.NUMERO_MDFE");
}

// Both halves pass the same sel, so UNION merges an MDF-e that matches both the romaneio and the
// trip into one row. A romaneio 12 whose master is 10 looks for 10.
QString sqlMDFeRomaneioViagem()
{
    return QStringLiteral("SELECT * FROM (")
        + colunasListaMDFe(0)
        + QStringLiteral(" WHERE M.SITUACAO_FECHAMENTO = 'F' AND M.SEQUENCIAL_ROMANEIO = (SELECT COALESCE(R.SEQUENCIAL_ROMANEIO_MESTRE,"
                         "   R.SEQUENCIAL_ROMANEIO) FROM KAVRO_VEN.ROMANEIO R WHERE R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio)"
                         " UNION ")
        + colunasListaMDFe(0)
        + QStringLiteral(" WHERE M.SITUACAO_FECHAMENTO = 'F' AND M.ID_CTE_VIAGEM = :id_cte_viagem) X ORDER BY X.NUMERO_MDFE");
}

// Unlike sqlListaMDFe, reads key 1 and does not filter on SITUACAO_FECHAMENTO.
QString sqlMDFeSelecionado()
{
    return colunasListaMDFe(1)
        + QStringLiteral(" WHERE M.ID_MDFE IN (SELECT C.NUMERO FROM KAVRO.CLAUSULA_IN C WHERE C.CHAVE = 1) ORDER BY M.NUMERO_MDFE");
}

void abrirMDFeSelecionado(db::Query& q)
{
    q.close();
    // Keeps a second call on the same query from adding the calculated field again.
    if (!q.findField(QStringLiteral("DESCRICAO_TIPO_EMITENTE")))
        preparaListaMDFe(q);
    q.sql().clear();
    q.sql() << sqlMDFeSelecionado();
    q.open();
}

QString sqlPesquisaCondutorMDFe()
{
    // With no driver function configured the comparison is null and no employee is listed.
    return QStringLiteral("SELECT F.CODIGO_FUNCIONARIO AS \"Código\", E.CPF_CNPJ AS \"CPF\", E.NOME AS \"Nome\""
                          " FROM KAVRO_RH.FUNCIONARIO F JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE"
                          " WHERE F.CODIGO_FUNCAO = (SELECT C.CODIGO_FUNCAO_MOTORISTA FROM KAVRO.CONFIG_KAVRO C)"
                          " ORDER BY F.CODIGO_FUNCIONARIO");
}

} // namespace kavro::edoc
