/*
 * Answers three finance questions with one read-only Oracle query per call. Each function binds
 * its parameters by name before opening the query and reads a single row or merely checks that one
 * exists. The release check runs on the connection named "Data_Base", while the two invoice
 * look-ups use the database the caller passes in.
 */
#include "core/U_KAVRO_Financeiro.h"

#include "platform/db/Query.h"

namespace kavro::core {

int verificaLiberacaoVencimento(const QString& numeroTitulo, const QString& usuarioLiberado, double codigoEmpresa,
                                double codigoFornecedor, const QDate& dataVencimento)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "select kavro_fin.pkg_titulo_pagar.LiberacaoVencimentoPagar(:codigo_empresa,"
            << "                                                         :codigo_fornecedor,"
            << "                                                         :numero_titulo,"
            << "                                                         :usuario_liberado,"
            << "                                                         :data_vencimento) liberacao"
            << "  from dual";
    q.paramByName("codigo_empresa").setAsFloat(codigoEmpresa);
    q.paramByName("codigo_fornecedor").setAsFloat(codigoFornecedor);
    q.paramByName("numero_titulo").setAsString(numeroTitulo);
    q.paramByName("usuario_liberado").setAsString(usuarioLiberado);
    // The due date is bound as the start of its day, so the package function receives no other
    // time of day.
    q.paramByName("data_vencimento").setAsDateTime(dataVencimento.startOfDay());
    q.open();
    return q.fieldByName("liberacao").asInteger();
}

double valorUsadoTitulosNota(const db::Database& db, double sequencialNota, double excetoTitulo)
{
    db::Query q(db);
    // The two sums must stay disjoint. PARTES adds what VENCIMENTOS_NOTA records for the invoice,
    // and PROPRIOS adds the full VALOR of titles keyed to it that have no such row; without the
    // NOT EXISTS a title found both ways would count twice. A linked title of 500 with VALOR_PAGO
    // 200 plus an own title of 300 gives 200 + 300 = 500. NVL on SITUACAO keeps titles with a null
    // status, which a bare comparison with 'C' would drop.
    q.sql() << "SELECT /*PRG #1754*/"
            << "       (SELECT NVL(SUM(VN.VALOR_PAGO), 0)"
            << "          FROM KAVRO_MAT.VENCIMENTOS_NOTA VN"
            << "          JOIN KAVRO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR"
            << "         WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :NOTA_PARTES AND T.SEQUENCIAL_TITULO_PAGAR <> :TITULO_PARTES"
            << "           AND T.SEQUENCIAL_TRIBUTACAO_ENTRADA IS NULL AND NVL(T.SITUACAO, 'A') <> 'C') PARTES,"
            << "       (SELECT NVL(SUM(T.VALOR), 0)"
            << "          FROM KAVRO_FIN.TITULO_PAGAR T"
            << "         WHERE T.SEQUENCIAL_NOTA_ENTRADA = :NOTA_PROPRIOS AND T.SEQUENCIAL_TITULO_PAGAR <> :TITULO_PROPRIOS"
            << "           AND T.SEQUENCIAL_TRIBUTACAO_ENTRADA IS NULL AND NVL(T.SITUACAO, 'A') <> 'C'"
            << "           AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.VENCIMENTOS_NOTA VN"
            << "                            WHERE VN.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA"
            << "                              AND VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)) PROPRIOS"
            << "  FROM DUAL";
    for (const char* p : {"NOTA_PARTES", "NOTA_PROPRIOS"})
        q.paramByName(QLatin1String(p)).setAsFloat(sequencialNota);
    // The default 0 excludes nothing as long as no title has key 0.
    for (const char* p : {"TITULO_PARTES", "TITULO_PROPRIOS"})
        q.paramByName(QLatin1String(p)).setAsFloat(excetoTitulo);
    q.open();
    return q.fieldByName(QStringLiteral("PARTES")).asFloat() + q.fieldByName(QStringLiteral("PROPRIOS")).asFloat();
}

bool boletimPedidoCartao(const db::Database& db, double sequencialNota)
{
    db::Query q(db);
    q.sql() << "SELECT 1 UM FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV B"
            << "  JOIN KAVRO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO"
            << "  JOIN KAVRO_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA"
            << " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND E.TIPO = 'CT'";
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    q.open();
    // Existence is enough, so no field is read; the inner joins drop reports without an order or
    // collection kind.
    return !q.eof();
}

} // namespace kavro::core
