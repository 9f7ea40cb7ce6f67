/*
 * Builds the SQL for finding the documents an inbound invoice can refer to, and reads the chosen
 * one back. The groups NE, NS, RG, NP and CT each pair search texts with lookups that fill a small
 * result whose achou is set only when a row came. Private helpers assemble shared conditions, so
 * in NS and CT a lookup accepts just what its search offers. Search texts leave here with named
 * parameters still unset; a caller must bind them, through the matching vincula function where
 * there is one, before opening the query. No state is kept between calls.
 */
#include "inbound/vinculos/PesquisaDocumentosReferenciados.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::inbound {

namespace {

// A text parameter that may be Null (typed, so that PostgreSQL knows it).
void textoRef(db::Query& q, const char* nome, const QString& valor)
{
    // Blank text becomes Null, and in SQL an equality with Null is never true, so a blank CNPJ
    // matches no row instead of matching rows with an empty one. The trim also makes " 123 "
    // search for "123".
    db::Param& p = q.paramByName(QLatin1String(nome));
    p.setDataType(db::FieldType::String);
    p.setValue(valor.trimmed().isEmpty() ? QVariant() : QVariant(valor.trimmed()));
}

void numeroRef(db::Query& q, const char* nome, const QVariant& valor)
{
    db::Param& p = q.paramByName(QLatin1String(nome));
    p.setDataType(db::FieldType::Float);
    p.setValue(valor.isNull() || valor.toString().trimmed().isEmpty() ? QVariant() : QVariant(valor.toDouble()));
}

// Not cancelled nor refused (the first letter of the situation).
QString situacaoValidaRef(const char* alias)
{
    // The COALESCE keeps rows without a situation: NULL NOT IN (...) is not true, so they would
    // otherwise drop out of the list. A situation "CANCELADA" gives 'C' and is left out.
    return QStringLiteral("COALESCE(SUBSTR(%1.SITUACAO, 1, 1), ' ') NOT IN ('R', 'C')").arg(QLatin1String(alias));
}

// ---- NE

QString ramoNotaEntradaNE(const char* tabela, const char* codigo, bool comCnpj, bool comNumero, bool colunas)
{
    // The full column list serves the search dialog and the lone CHAVE serves the lookup by
    // number. Both branches of the union must be built with the same `colunas`, or their column
    // counts differ.
    QString sql = colunas ? QStringLiteral("SELECT N.NOTA_ENTRADA \"Número Documento\", N.SERIE \"Série\", N.ESPECIE \"Espécie\","
                                           " P.RAZAO_SOCIAL \"Fornecedor/Cliente\", N.SEQUENCIAL_NOTA_ENTRADA \"Sequencial\","
                                           " N.DATA_ENTRADA \"Data\"")
                          : QStringLiteral("SELECT N.SEQUENCIAL_NOTA_ENTRADA CHAVE");
    // The inner join ties the branch to one kind of party: an invoice with no client code
    // disappears from the CLIENTE branch and can only come from the FORNECEDOR one. %2 is filled
    // twice, as the code column has the same name on both sides.
    sql += QStringLiteral(" FROM KAVRO_MAT.NOTA_ENTRADA N JOIN %1 P ON P.%2 = N.%2").arg(QLatin1String(tabela), QLatin1String(codigo));
    sql += QStringLiteral(" WHERE ") + situacaoValidaRef("N");
    // An invoice cannot refer to itself.
    sql += QStringLiteral(" AND N.SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL_NOTA_ENTRADA");
    // Invoices already listed among this one's documents are not offered again.
    sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D"
                          " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                          " AND D.NOTA_ENTRADA_RELACIONADA = N.SEQUENCIAL_NOTA_ENTRADA)");
    // The parameters exist in the text only when their filter is asked for, so the binding code
    // must not assume that :CGC is there.
    if (comCnpj)
        sql += QStringLiteral(" AND P.CGC = :CGC");
    if (comNumero)
        sql += QStringLiteral(" AND N.NOTA_ENTRADA = :NOTA_ENTRADA");
    return sql;
}

// Clients and suppliers live in separate tables, so each gets its own branch with the same flags.
// The dialog's column titles come from the first branch's aliases.
QString uniaoNotaEntradaNE(bool comCnpj, bool comNumero, bool colunas)
{
    return QStringLiteral("SELECT /*PRG #1754*/ * FROM (") + ramoNotaEntradaNE("KAVRO_FIN.CLIENTE", "CODIGO_CLIENTE", comCnpj, comNumero, colunas) +
           QStringLiteral(" UNION ALL ") + ramoNotaEntradaNE("KAVRO_MAT.FORNECEDOR", "CODIGO_FORNECEDOR", comCnpj, comNumero, colunas) +
           QStringLiteral(") NOTAS_NE");
}

// ---- NS

// The load R carried by a carrier of S's entity.
const char* const kRomaneioTransportadoNS =
    "EXISTS (SELECT 1 FROM KAVRO_VEN.TRANSPORTADORA T JOIN KAVRO_MAT.FORNECEDOR FT ON FT.ID_ENTIDADE = T.ID_ENTIDADE"
    " WHERE T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA AND FT.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR)";

// The load R has an outbound invoice to a client of S's entity, or to the client coded S when no
// supplier shares that client's entity.
const char* const kRomaneioDoClienteNS =
    "EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_SAIDA SR LEFT JOIN KAVRO_FIN.CLIENTE CR ON CR.CODIGO_CLIENTE = SR.CODIGO_CLIENTE"
    " WHERE SR.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO"
    " AND (CR.ID_ENTIDADE IN (SELECT FC.ID_ENTIDADE FROM KAVRO_MAT.FORNECEDOR FC WHERE FC.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR)"
    " OR (SR.CODIGO_CLIENTE = :CODIGO_FORNECEDOR AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.FORNECEDOR FX"
    " WHERE FX.ID_ENTIDADE = CR.ID_ENTIDADE))))";

// Both load conditions refer to the alias R, so it must stay the name of ROMANEIO here.
QString colunasRomaneioNS()
{
    return QStringLiteral("SELECT R.SEQUENCIAL_ROMANEIO \"Romaneio\", R.DATA_ROMANEIO \"Data\","
                          " R.PLACA || ' / ' || R.UF_PLACA \"Placa / U.F.\" FROM KAVRO_VEN.ROMANEIO R");
}

// `onde` is appended after a bare AND, so a condition with OR at its top level must bring its own
// parentheses. It may use the aliases S, F, C and R. The left joins keep invoices that lack a
// supplier, a client or a load; when both parties are present, the supplier's name is shown.
QString ramoNotaSaidaNS(const QString& onde)
{
    return QStringLiteral("SELECT S.NOTA_SAIDA \"Número Documento\", COALESCE(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL) \"Cliente\","
                          " S.SEQUENCIAL_ROMANEIO \"Romaneio\", S.SERIE \"Série\", S.ESPECIE \"Espécie\","
                          " S.SEQUENCIAL_NOTA_SAIDA \"Sequencial\""
                          " FROM KAVRO_MAT.NOTA_SAIDA S"
                          " LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = S.CODIGO_FORNECEDOR"
                          " LEFT JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = S.CODIGO_CLIENTE"
                          " LEFT JOIN KAVRO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO"
                          " WHERE ") +
           situacaoValidaRef("S") +
           QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D"
                          " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                          " AND D.NOTA_SAIDA_RELACIONADA = S.SEQUENCIAL_NOTA_SAIDA) AND ") +
           onde;
}

QString uniaoNotaSaidaNS(bool comRomaneio)
{
    // With a load chosen the supplier is not tested at all. Load 50 brings the invoices on load 50
    // itself and those on, say, load 51 when its master load is 50.
    if (comRomaneio)
        return ramoNotaSaidaNS(QStringLiteral("(S.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"
                                              " OR R.SEQUENCIAL_ROMANEIO_MESTRE = :SEQUENCIAL_ROMANEIO)"));
    // Without a load, the offers are the invoices on loads carried by the supplier plus those
    // issued to the code itself. UNION ALL does not merge the branches, so an invoice meeting both
    // conditions comes twice. In the second one a filled CODIGO_FORNECEDOR hides the client code.
    return ramoNotaSaidaNS(QLatin1String(kRomaneioTransportadoNS)) + QStringLiteral(" UNION ALL ") +
           ramoNotaSaidaNS(QStringLiteral("COALESCE(S.CODIGO_FORNECEDOR, S.CODIGO_CLIENTE) = :CODIGO_FORNECEDOR"));
}

// ---- RG

QString ramoProdutorRG(bool comRecebimento, bool todos)
{
    // The EXISTS is left open at the end of this text so that the receipt filter can go inside it;
    // the parenthesis that closes it starts the text appended after that filter.
    QString sql = QStringLiteral(
        "SELECT NFP.ID_NOTA_FISCAL_PRODUTOR \"Código\", NFP.NUMERO_NOTA \"Número\", NFP.DATA_EMISSAO \"Data\", NFP.ESPECIE \"Espécie\""
        " FROM KAVRO_PEC.NOTA_FISCAL_PRODUTOR NFP"
        " JOIN KAVRO_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = NFP.ID_ORDEM_COMPRA_GADO"
        " WHERE O.TIPO_FRETE = 'C'"
        " AND EXISTS (SELECT 1 FROM KAVRO_PEC.RECEBIMENTO_GADO RG WHERE RG.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO");
    if (comRecebimento)
        sql += QStringLiteral(" AND RG.ID_RECEBIMENTO_GADO = :ID_RECEBIMENTO_GADO");
    sql += QStringLiteral(")"
                          " AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D"
                          " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                          " AND D.ID_NOTA_FISCAL_PRODUTOR = NFP.ID_NOTA_FISCAL_PRODUTOR)");
    if (todos)
        sql += QStringLiteral(" AND :CODIGO_FORNECEDOR = 0");
    else
        sql += QStringLiteral(" AND :CODIGO_FORNECEDOR <> 0 AND NFP.ID_ENTIDADE IN (SELECT F.ID_ENTIDADE FROM KAVRO_MAT.FORNECEDOR F"
                              " WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR)");
    return sql;
}

// ---- CT

QString condicaoCteCT()
{
    // The entity may hold any of the five roles in the CT-e. Only a link to another invoice
    // excludes it, unlike in the other searches: a CT-e already tied to this invoice is still
    // offered and can be read again by leCteCT.
    return QStringLiteral(" WHERE CT.SITUACAO = 'A'"
                          " AND :ID_ENTIDADE IN (CT.EMITENTE_ID_ENTIDADE, CT.REMETENTE_ID_ENTIDADE, CT.DESTINATARIO_ID_ENTIDADE,"
                          " CT.TOMADOR_ID_ENTIDADE, CT.EXPEDIDOR_ID_ENTIDADE)"
                          " AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D WHERE D.ID_CTE = CT.ID_CTE"
                          " AND D.SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL_NOTA_ENTRADA)");
}

} // namespace

// ---------------------------------------------------------------- NE

QString sqlPesquisaParteNE()
{
    // UNION, not UNION ALL: a party with the same name, CNPJ and code in both tables is shown
    // once. If the codes differ, both rows remain. Parties without any inbound invoice are left
    // out, as choosing them could lead to nothing.
    return QStringLiteral(
        "SELECT /*PRG #1754*/ C.RAZAO_SOCIAL \"Razão Social\", C.CGC \"CNPJ\", C.CODIGO_CLIENTE \"Código\" FROM KAVRO_FIN.CLIENTE C"
        " WHERE EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA N WHERE N.CODIGO_CLIENTE = C.CODIGO_CLIENTE)"
        " UNION"
        " SELECT F.RAZAO_SOCIAL, F.CGC, F.CODIGO_FORNECEDOR FROM KAVRO_MAT.FORNECEDOR F"
        " WHERE EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA N WHERE N.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR)");
}

// Answers an empty name when the CNPJ is blank or unknown. Equal names from the two tables merge
// into one row; if they differ, the first row returned is taken, with no order set.
QString nomeParteNE(const QString& cnpj)
{
    db::Query q;
    q.sql() << "SELECT /*PRG #1754*/ C.RAZAO_SOCIAL NOME FROM KAVRO_FIN.CLIENTE C WHERE C.CGC = :CNPJ"
            << " UNION SELECT F.RAZAO_SOCIAL FROM KAVRO_MAT.FORNECEDOR F WHERE F.CGC = :CNPJ";
    textoRef(q, "CNPJ", cnpj);
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

QString sqlPesquisaNotaEntradaNE(bool comCnpj) { return uniaoNotaEntradaNE(comCnpj, false, true); }

// For the texts of sqlPesquisaNotaEntradaNE. :CGC is looked up first because it is absent when the
// search was built without the CNPJ filter.
void vinculaPesquisaNotaEntradaNE(db::Query& q, double sequencialNota, const QString& cnpj)
{
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    if (q.findParam(QStringLiteral("CGC")))
        textoRef(q, "CGC", cnpj);
}

// Both filters are always in this text, so a blank CNPJ or number finds nothing and the answer is
// Null. Situation, self-reference and already linked documents are tested as in the search. If
// several invoices share the number, the first row returned is used.
QVariant buscaNotaEntradaNE(const QString& cnpj, const QVariant& numero, double sequencialNota)
{
    db::Query q;
    q.sql() << uniaoNotaEntradaNE(true, true, false);
    vinculaPesquisaNotaEntradaNE(q, sequencialNota, cnpj);
    numeroRef(q, "NOTA_ENTRADA", numero);
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

// Reads by key alone: the search's tests of situation and existing links are not repeated, so the
// key should come from the search or from buscaNotaEntradaNE.
NotaEntradaReferenciada leNotaEntradaNE(const QVariant& chave)
{
    db::Query q;
    // One template for both party tables: %1 is the table and %2 its code column. The left join to
    // NOTA_FISCAL keeps invoices that have no electronic record, with an empty access key.
    const QString ramo = QStringLiteral(
        "SELECT P.CGC, P.RAZAO_SOCIAL, N.NOTA_ENTRADA, N.SERIE, N.ESPECIE, NF.CHAVE_ACESSO, N.DATA_ENTRADA"
        " FROM KAVRO_MAT.NOTA_ENTRADA N JOIN %1 P ON P.%2 = N.%2"
        " LEFT JOIN KAVRO_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :CHAVE");
    q.sql() << QStringLiteral("/*PRG #1754*/ ") + ramo.arg(QStringLiteral("KAVRO_FIN.CLIENTE"), QStringLiteral("CODIGO_CLIENTE"))
            << QStringLiteral(" UNION ALL ") + ramo.arg(QStringLiteral("KAVRO_MAT.FORNECEDOR"), QStringLiteral("CODIGO_FORNECEDOR"));
    numeroRef(q, "CHAVE", chave);
    q.open();
    NotaEntradaReferenciada n;
    if (q.isEmpty())
        return n;
    n.achou = true;
    // Fields are read by position, so the order here must follow the template's SELECT list.
    n.cnpj = q.field(0).asString();
    n.parte = q.field(1).asString();
    n.numero = q.field(2).value();
    n.serie = q.field(3).asString();
    n.especie = q.field(4).asString();
    n.chaveAcesso = q.field(5).asString();
    n.dataEntrada = q.field(6).asDate();
    return n;
}

// ---------------------------------------------------------------- NS

QString sqlPesquisaRomaneioNS()
{
    // A load qualifies through its carrier or through one of its outbound invoices. Each condition
    // carries :CODIGO_FORNECEDOR, the only parameter of this text. The highest load number comes
    // first.
    return QStringLiteral("SELECT /*PRG #1754*/ * FROM (") + colunasRomaneioNS() + QStringLiteral(" WHERE ") +
           QLatin1String(kRomaneioTransportadoNS) + QStringLiteral(" UNION ALL ") + colunasRomaneioNS() + QStringLiteral(" WHERE ") +
           QLatin1String(kRomaneioDoClienteNS) + QStringLiteral(") ROMANEIOS_NS ORDER BY 1 DESC");
}

// Tests a typed load against the same two conditions as the search. They are joined by OR, since
// only existence matters, and the parentheses around them keep the load number required for both.
bool romaneioDoFornecedorNS(double fornecedor, double romaneio)
{
    db::Query q;
    q.sql() << "SELECT /*PRG #1754*/ R.SEQUENCIAL_ROMANEIO FROM KAVRO_VEN.ROMANEIO R WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"
            << QStringLiteral(" AND (") + QLatin1String(kRomaneioTransportadoNS) + QStringLiteral(" OR ") +
                   QLatin1String(kRomaneioDoClienteNS) + QStringLiteral(")");
    q.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsFloat(romaneio);
    q.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(fornecedor);
    q.open();
    return !q.isEmpty();
}

// `comRomaneio` must agree with whether a load is later bound: it decides if the text holds
// :SEQUENCIAL_ROMANEIO or :CODIGO_FORNECEDOR, never both.
QString sqlPesquisaNotaSaidaNS(bool comRomaneio)
{
    return QStringLiteral("SELECT /*PRG #1754*/ * FROM (") + uniaoNotaSaidaNS(comRomaneio) + QStringLiteral(") NOTAS_NS");
}

// Binds whichever of the two filters the text contains, so one function serves both forms of the
// search and also leNotaSaidaNS.
void vinculaPesquisaNotaSaidaNS(db::Query& q, double sequencialNota, double fornecedor, const QVariant& romaneio)
{
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    if (q.findParam(QStringLiteral("CODIGO_FORNECEDOR")))
        q.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(fornecedor);
    if (q.findParam(QStringLiteral("SEQUENCIAL_ROMANEIO")))
        numeroRef(q, "SEQUENCIAL_ROMANEIO", romaneio);
}

// Finds the invoice by its key when there is one, otherwise by the typed number, and only among
// what the search would offer for the same supplier and load. A key wins over a number when both
// are given.
NotaSaidaReferenciada leNotaSaidaNS(double sequencialNota, double fornecedor, const QVariant& romaneio, const QVariant& chave,
                                    const QVariant& numero)
{
    // A blank load counts as no load and so switches the offers to those of the supplier.
    const bool comRomaneio = !romaneio.isNull() && !romaneio.toString().trimmed().isEmpty();
    db::Query q;
    // The offers are used through IN, so an invoice that comes twice from the union still gives
    // one row. OFFERTAS relies on the quoted alias "Sequencial" of ramoNotaSaidaNS, which must not
    // be renamed alone. If a number occurs in several invoices, the lowest sequence is taken.
    q.sql() << "SELECT /*PRG #1754*/ S.SEQUENCIAL_NOTA_SAIDA, S.NOTA_SAIDA, S.SEQUENCIAL_ROMANEIO, S.SERIE, S.ESPECIE,"
            << "       COALESCE(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL) PARTE, NF.CHAVE_ACESSO"
            << "  FROM KAVRO_MAT.NOTA_SAIDA S"
            << "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = S.CODIGO_FORNECEDOR"
            << "  LEFT JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = S.CODIGO_CLIENTE"
            << "  LEFT JOIN KAVRO_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL"
            << QStringLiteral(" WHERE S.SEQUENCIAL_NOTA_SAIDA IN (SELECT OFERTAS.\"Sequencial\" FROM (") + uniaoNotaSaidaNS(comRomaneio) +
                   QStringLiteral(") OFERTAS)")
            << (chave.isNull() ? "   AND S.NOTA_SAIDA = :NUMERO" : "   AND S.SEQUENCIAL_NOTA_SAIDA = :CHAVE")
            << " ORDER BY S.SEQUENCIAL_NOTA_SAIDA";
    vinculaPesquisaNotaSaidaNS(q, sequencialNota, fornecedor, romaneio);
    if (chave.isNull())
        numeroRef(q, "NUMERO", numero);
    else
        numeroRef(q, "CHAVE", chave);
    NotaSaidaReferenciada n;
    // With neither key nor number there is nothing to look for, so the query is never opened.
    if (chave.isNull() && (numero.isNull() || numero.toString().trimmed().isEmpty()))
        return n;
    q.open();
    if (q.isEmpty())
        return n;
    n.achou = true;
    n.chave = q.field(0).value();
    n.numero = q.field(1).value();
    n.romaneio = q.field(2).value();
    n.serie = q.field(3).asString();
    n.especie = q.field(4).asString();
    n.parte = q.field(5).asString();
    n.chaveAcesso = q.field(6).asString();
    return n;
}

// ---------------------------------------------------------------- RG

QString sqlPesquisaFornecedorRG()
{
    // The extra row's code 0 is the value ramoProdutorRG takes as all suppliers, so the two must
    // stay in step. Sorting by code puts it ahead of the positive ones. The CAST gives the Null
    // name a text type that matches the other half of the union.
    return QStringLiteral("SELECT /*PRG #1754*/ * FROM ("
                          "SELECT 0 \"Código\", '<Todos>' \"Razão Social\", CAST(NULL AS VARCHAR(100)) \"Fantasia\" FROM DUAL"
                          " UNION SELECT F.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, F.NOME_FANTASIA FROM KAVRO_MAT.FORNECEDOR F"
                          ") FORNECEDORES_RG ORDER BY 1");
}

// Both supplier forms are always present and the bound code decides which one yields rows. The
// outer SELECT lets the newest notes come first across the union.
QString sqlPesquisaProdutorRG(bool comRecebimento)
{
    return QStringLiteral("SELECT /*PRG #1754*/ * FROM (") + ramoProdutorRG(comRecebimento, true) + QStringLiteral(" UNION ALL ") +
           ramoProdutorRG(comRecebimento, false) + QStringLiteral(") PRODUTORES_RG ORDER BY \"Data\" DESC");
}

// The supplier is always bound, with 0 for all; the receipt only when the text was built with its
// filter. A blank receipt there matches no note.
void vinculaPesquisaProdutorRG(db::Query& q, double sequencialNota, double fornecedor, const QVariant& recebimento)
{
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    q.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(fornecedor);
    if (q.findParam(QStringLiteral("ID_RECEBIMENTO_GADO")))
        numeroRef(q, "ID_RECEBIMENTO_GADO", recebimento);
}

// The receipt is reached through the cattle order that both share. When the order has several, say
// 31 and 44, the lowest (31) supplies the receipt and the freight. With none, the note is still
// found, with a Null receipt and freight 0.
NotaProdutorRG leNotaProdutorRG(const QVariant& id)
{
    db::Query q;
    q.sql() << "SELECT /*PRG #1754*/ NFP.NUMERO_NOTA, NFP.DATA_EMISSAO, NFP.SERIE, COALESCE(NFP.VALOR_TOTAL, 0) VALOR_TOTAL,"
            << "       R.ID_RECEBIMENTO_GADO, COALESCE(R.VALOR_FRETE, 0) VALOR_FRETE"
            << "  FROM KAVRO_PEC.NOTA_FISCAL_PRODUTOR NFP"
            << "  LEFT JOIN KAVRO_PEC.RECEBIMENTO_GADO R ON R.ID_ORDEM_COMPRA_GADO = NFP.ID_ORDEM_COMPRA_GADO"
            << " WHERE NFP.ID_NOTA_FISCAL_PRODUTOR = :ID ORDER BY R.ID_RECEBIMENTO_GADO";
    numeroRef(q, "ID", id);
    q.open();
    NotaProdutorRG n;
    if (q.isEmpty())
        return n;
    n.achou = true;
    n.numero = q.field(0).value();
    n.emissao = q.field(1).asDate();
    n.serie = q.field(2).value();
    n.valorTotal = q.field(3).asFloat();
    n.recebimento = q.field(4).value();
    n.valorFrete = q.field(5).asFloat();
    return n;
}

// With a producer note chosen, only receipts of that note's cattle order are listed and the caller
// must bind :ID_NOTA_FISCAL_PRODUTOR. Otherwise any receipt whose order has a producer note
// qualifies, and the text has no parameter.
QString sqlPesquisaRecebimentoRG(bool comProdutor)
{
    QString sql = QStringLiteral("SELECT /*PRG #1754*/ R.ID_RECEBIMENTO_GADO \"Código\", R.DATA_EMISSAO \"Data Emissão\","
                                 " R.VALOR_FRETE \"Valor\" FROM KAVRO_PEC.RECEBIMENTO_GADO R"
                                 " JOIN KAVRO_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO"
                                 " WHERE O.TIPO_FRETE = 'C' AND ");
    sql += comProdutor ? QStringLiteral("R.ID_ORDEM_COMPRA_GADO IN (SELECT NFP.ID_ORDEM_COMPRA_GADO FROM KAVRO_PEC.NOTA_FISCAL_PRODUTOR NFP"
                                        " WHERE NFP.ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR)")
                       : QStringLiteral("EXISTS (SELECT 1 FROM KAVRO_PEC.NOTA_FISCAL_PRODUTOR NFP"
                                        " WHERE NFP.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO)");
    return sql + QStringLiteral(" ORDER BY 1 DESC");
}

// ---------------------------------------------------------------- NP

QString sqlModelosDocumentoFiscalNP()
{
    return QStringLiteral("SELECT /*PRG #1754*/ M.MODELO_DOCUMENTO_FISCAL, M.DESCRICAO_DOCUMENTO_FISCAL"
                          " FROM KAVRO_MAT.MODELO_DOC_FISCAL_PRODUTOR M ORDER BY M.MODELO_DOCUMENTO_FISCAL");
}

// Models other than 5, 6 and 7 all fall to NFP, so an unknown number never gives an empty species.
QString especieModeloNP(int modelo)
{
    switch (modelo) {
    case 5:
        return QStringLiteral("NFe");
    case 6:
        return QStringLiteral("NF");
    case 7:
        return QStringLiteral("GTA");
    default:
        return QStringLiteral("NFP");
    }
}

namespace {
// Correlated on E, so a query using this must give ENTIDADE that alias. The search and the lookup
// share it and thus accept the same entities.
const char* const kPecuaristaNP =
    "EXISTS (SELECT 1 FROM KAVRO_VEN.RELACIONAMENTO_ENTIDADE RE"
    " JOIN KAVRO_VEN.TIPO_ENTIDADE T ON T.CODIGO_TIPO_ENTIDADE = RE.CODIGO_TIPO_ENTIDADE"
    " WHERE RE.ID_ENTIDADE = E.ID_ENTIDADE AND T.CODIGO_TIPO_ENTIDADE = 5)";
}

QString sqlPesquisaPecuaristaNP()
{
    return QStringLiteral("SELECT /*PRG #1754*/ E.CODIGO_ENTIDADE \"Entidade\", E.NOME \"Nome\", E.CPF_CNPJ \"CPF/CNPJ\""
                          " FROM KAVRO_VEN.ENTIDADE E WHERE ") +
           QLatin1String(kPecuaristaNP);
}

// Takes the code the user sees (CODIGO_ENTIDADE) and answers ID_ENTIDADE, a different key, which
// is the one the property functions below expect.
PecuaristaNP lePecuaristaNP(const QVariant& codigoEntidade)
{
    db::Query q;
    q.sql() << "SELECT /*PRG #1754*/ E.NOME, E.ID_ENTIDADE FROM KAVRO_VEN.ENTIDADE E WHERE E.CODIGO_ENTIDADE = :CODIGO AND "
            << QLatin1String(kPecuaristaNP);
    numeroRef(q, "CODIGO", codigoEntidade);
    q.open();
    PecuaristaNP p;
    if (q.isEmpty())
        return p;
    p.achou = true;
    p.nome = q.field(0).asString();
    p.idEntidade = q.field(1).value();
    return p;
}

// The property with the lowest id, which makes the choice repeatable when the entity has several.
PropriedadeNP primeiraPropriedadeNP(const QVariant& idEntidade)
{
    db::Query q;
    q.sql() << "SELECT /*PRG #1754*/ P.ID_PROPRIEDADE_RURAL, P.DESCRICAO FROM KAVRO_PEC.PROPRIEDADE_RURAL P"
            << " WHERE P.ID_ENTIDADE = :ID_ENTIDADE ORDER BY P.ID_PROPRIEDADE_RURAL";
    numeroRef(q, "ID_ENTIDADE", idEntidade);
    q.open();
    PropriedadeNP p;
    if (q.isEmpty())
        return p;
    p.achou = true;
    p.id = q.field(0).value();
    p.descricao = q.field(1).asString();
    return p;
}

// The caller binds :ID_ENTIDADE, using the id and not the entity's visible code.
QString sqlPesquisaPropriedadeNP()
{
    return QStringLiteral("SELECT /*PRG #1754*/ P.ID_PROPRIEDADE_RURAL \"Propriedade Rural\", P.INSCRICAO_PRODUTOR \"Inscrição Produtor\","
                          " P.CEP \"Cep\", P.CNPJ_PROPRIEDADE \"CNPJ\", P.ENDERECO || ' ' || P.NUMERO \"Endereço\", P.TELEFONE \"Telefone\""
                          " FROM KAVRO_PEC.PROPRIEDADE_RURAL P WHERE P.ID_ENTIDADE = :ID_ENTIDADE");
}

// The property must belong to the given entity, so an id left from another one is not accepted.
// Null means either no such property or one without a description.
QVariant descricaoPropriedadeNP(const QVariant& id, const QVariant& idEntidade)
{
    db::Query q;
    q.sql() << "SELECT /*PRG #1754*/ P.DESCRICAO FROM KAVRO_PEC.PROPRIEDADE_RURAL P"
            << " WHERE P.ID_PROPRIEDADE_RURAL = :ID AND P.ID_ENTIDADE = :ID_ENTIDADE";
    numeroRef(q, "ID", id);
    numeroRef(q, "ID_ENTIDADE", idEntidade);
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

// ---------------------------------------------------------------- CT

double entidadeParteCT(const QVariant& codigoFornecedor, const QVariant& codigoCliente)
{
    // An unknown code answers 0, the same value as when no party is given.
    const auto entidade = [](const char* sql, const QVariant& codigo) {
        db::Query q;
        q.sql() << QLatin1String(sql);
        q.paramByName(QStringLiteral("CODIGO")).setAsFloat(codigo.toDouble());
        q.open();
        return q.isEmpty() ? 0.0 : q.field(0).asFloat();
    };
    // The supplier has precedence: with a positive supplier code the client is not tried, even if
    // that supplier is not found. A Null code converts to 0 and counts as absent.
    if (codigoFornecedor.toDouble() > 0)
        return entidade("SELECT /*PRG #1754*/ F.ID_ENTIDADE FROM KAVRO_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = :CODIGO",
                        codigoFornecedor);
    if (codigoCliente.toDouble() > 0)
        return entidade("SELECT /*PRG #1754*/ C.ID_ENTIDADE FROM KAVRO_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = :CODIGO", codigoCliente);
    return 0;
}

// ENTIDADE is joined on the parameter, not on a column of the CT-e, so each row shows the chosen
// party's name whatever role it has in the document.
QString sqlPesquisaCteCT()
{
    return QStringLiteral("SELECT /*PRG #1754*/ CT.ID_CTE \"CTE\", CT.NUMERO_DOCUMENTO \"Número Documento\", CT.SERIE \"Série\","
                          " CT.ESPECIE \"Espécie\", E.NOME \"Fornecedor/Cliente\", CT.DATA_EMISSAO \"Data Emissão\","
                          " CT.CHAVE_ACESSO \"Chave Acesso\""
                          " FROM KAVRO_FIS.CTE CT LEFT JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = :ID_ENTIDADE") +
           condicaoCteCT() + QStringLiteral(" ORDER BY CT.ID_CTE DESC");
}

void vinculaPesquisaCteCT(db::Query& q, double sequencialNota, double entidade)
{
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    q.paramByName(QStringLiteral("ID_ENTIDADE")).setAsFloat(entidade);
}

// Applies the search's own condition and adds the id, so a typed CT-e that is not in situation
// 'A', does not involve the entity or is tied to another invoice is not found. condicaoCteCT
// already opens the WHERE, which is why the id follows with AND.
CteReferenciado leCteCT(const QVariant& id, double sequencialNota, double entidade)
{
    db::Query q;
    q.sql() << "SELECT /*PRG #1754*/ E.NOME, CT.NUMERO_DOCUMENTO, CT.SERIE, CT.ESPECIE, CT.CHAVE_ACESSO, CT.DATA_EMISSAO"
            << "  FROM KAVRO_FIS.CTE CT LEFT JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = :ID_ENTIDADE" << condicaoCteCT()
            << "   AND CT.ID_CTE = :ID_CTE";
    vinculaPesquisaCteCT(q, sequencialNota, entidade);
    numeroRef(q, "ID_CTE", id);
    q.open();
    CteReferenciado c;
    if (q.isEmpty())
        return c;
    c.achou = true;
    c.parte = q.field(0).asString();
    c.numero = q.field(1).value();
    c.serie = q.field(2).asString();
    c.especie = q.field(3).asString();
    c.chaveAcesso = q.field(4).asString();
    c.emissao = q.field(5).asDate();
    return c;
}

} // namespace kavro::inbound
