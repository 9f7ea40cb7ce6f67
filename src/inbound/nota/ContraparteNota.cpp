/*
 * Finds the supplier or the client of an invoice and what hangs on it: entity, country and rural
 * properties. The supplier and client searches differ only in table and parameter names and share
 * one helper that binds the typed value and collects the rows. Each reader opens its own query on
 * "Data_Base" and reports a missing row through its result, not through an error. The functions
 * that return SQL text run nothing: the caller opens the search and binds its parameter where
 * there is one.
 */
#include "inbound/nota/ContraparteNota.h"
#include "inbound/nota/NumeroCampo.h"

#include "platform/db/Query.h"

namespace kavro::inbound {

namespace {

// The query must already hold its SQL, with both parameters in it and the result columns CODIGO,
// RAZAO_SOCIAL, CGC, UF and ID_ENTIDADE, because the rows are read by those names.
std::vector<ContraparteEncontrada> buscaContrapartes(db::Query& q, const char* parametroCodigo, const char* parametroCnpj,
                                                     const BuscaContraparte& busca)
{
    db::Param& codigo = q.paramByName(QString::fromLatin1(parametroCodigo));
    db::Param& cnpj = q.paramByName(QString::fromLatin1(parametroCnpj));
    // Both parameters get a type before a value, since one of the two is always bound to a filler:
    // the SQL joins the conditions with OR and needs both.
    codigo.setDataType(db::FieldType::Float);
    cnpj.setDataType(db::FieldType::String);
    if (busca.porCnpj) {
        // With 0 here the code condition can match only a row whose code is 0, so the CNPJ alone
        // decides.
        codigo.setValue(0.0);
        cnpj.setValue(busca.cnpj);
    } else {
        codigo.setValue(numeroOuZero(busca.codigo));
        // an empty text is Null: a code never matches a counterpart without a CNPJ
        cnpj.setValue(QString());
    }
    q.open();
    std::vector<ContraparteEncontrada> linhas;
    // All rows are kept, because several suppliers or clients may share one CNPJ; choosing among
    // them is left to the caller.
    for (; !q.eof(); q.next())
        linhas.push_back({q.fieldByName(QStringLiteral("CODIGO")).value(), q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).value(),
                          q.fieldByName(QStringLiteral("CGC")).value(), q.fieldByName(QStringLiteral("UF")).value(),
                          q.fieldByName(QStringLiteral("ID_ENTIDADE")).value()});
    return linhas;
}

} // namespace

// A retyped CNPJ always asks for a new search. Otherwise, entering with "15" and leaving with 15
// gives false, leaving with 20 gives true, and 0 gives true even when it was 0 before.
bool buscaFornecedorNecessaria(const QString& codigoAoEntrar, const QVariant& codigoAtual, bool cnpjRedigitado)
{
    const QString atual = codigoAtual.isNull() ? QString() : db::convert::toString(codigoAtual);
    if (cnpjRedigitado)
        return true;
    return !(codigoAoEntrar == atual && numeroOuZero(codigoAtual) != 0);
}

// The alias CODIGO gives the supplier's code the column name the shared helper reads; the ordering
// makes the first row the lowest code when several match.
std::vector<ContraparteEncontrada> buscaFornecedores(const BuscaContraparte& busca)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT /*PRG #1754*/ codigo_fornecedor CODIGO, Razao_Social, CGC, UF, ID_ENTIDADE FROM KAVRO_MAT.FORNECEDOR ")
            << QStringLiteral(" WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR     OR CGC = :CGC_FORNECEDOR")
            << QStringLiteral(" ORDER BY CODIGO_FORNECEDOR");
    return buscaContrapartes(q, "CODIGO_FORNECEDOR", "CGC_FORNECEDOR", busca);
}

// The columns stand in another order than in the supplier query, which does no harm because the
// helper reads them by name.
std::vector<ContraparteEncontrada> buscaClientes(const BuscaContraparte& busca)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT /*PRG #1754*/ codigo_cliente CODIGO, Razao_Social, UF, cgc, id_entidade FROM KAVRO_FIN.CLIENTE  ")
            << QStringLiteral(" WHERE CODIGO_CLIENTE = :codigo_cliente     OR CGC = :CGC_CLIENTE")
            << QStringLiteral(" ORDER BY CODIGO_CLIENTE");
    return buscaContrapartes(q, "codigo_cliente", "CGC_CLIENTE", busca);
}

// The quoted aliases keep their accents and letter case, as they serve as column headings.
QString sqlFornecedoresDoCnpj()
{
    return QStringLiteral("SELECT /*PRG #1754*/ F.CODIGO_FORNECEDOR \"Código\", F.RAZAO_SOCIAL \"Razão Social\",\n"
                          "       F.ENDERECO \"Endereço\", F.UF \"UF\"\n"
                          "  FROM KAVRO_MAT.FORNECEDOR F\n"
                          " WHERE F.CGC = :CGC");
}

// The code comes back as it was passed, even when no supplier has it, so only the other fields
// tell whether one was found. The CNPJ and the entity id stay null in both cases, as the query
// does not select them.
ContraparteEncontrada leFornecedor(const QVariant& codigo)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT /*PRG #1754*/ razao_social, uf FROM KAVRO_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :CODIGO");
    q.paramByName(QStringLiteral("CODIGO")).setAsFloat(numeroOuZero(codigo));
    q.open();
    if (q.isEmpty())
        return {codigo, {}, {}, {}, {}};
    return {codigo, q.field(0).value(), {}, q.field(1).value(), {}};
}

// Both lists are sorted by their first column, the name. The inner join with V_ENTIDADE leaves out
// a counterpart without an entity there. The trade name column is spelled differently in the two
// tables, so the two texts cannot simply be merged.
QString sqlPesquisaContraparte(bool cliente)
{
    if (cliente)
        return QStringLiteral("SELECT /*PRG #1754*/ C.RAZAO_SOCIAL \"Razão Social\", C.CODIGO_CLIENTE \"Código\", C.CGC \"CGC\", "
                              "C.NOME_FANTAZIA \"Fantasia\" FROM KAVRO_FIN.CLIENTE C, KAVRO_VEN.V_ENTIDADE E WHERE C.ID_ENTIDADE = "
                              "E.ID_ENTIDADE ORDER BY 1");
    return QStringLiteral("SELECT /*PRG #1754*/ F.RAZAO_SOCIAL \"Razão Social\", F.CODIGO_FORNECEDOR \"Código\", F.CGC \"CGC\", "
                          "F.NOME_FANTASIA \"Fantasia\" FROM KAVRO_MAT.FORNECEDOR F, KAVRO_VEN.V_ENTIDADE E WHERE F.ID_ENTIDADE = "
                          "E.ID_ENTIDADE ORDER BY 1");
}

// The left joins keep a supplier that has no country or no property, with null in those places,
// while the inner join on ENTIDADE makes a supplier without an entity come back as not found. MAX
// folds several properties into the highest id: with 10 and 12 the result is 12.
EntidadeFornecedor leEntidadeFornecedor(const QVariant& codigoFornecedor)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT P.CODIGO_PAIS, E.TIPO_ENTIDADE, MAX(PR.ID_PROPRIEDADE_RURAL) PROPRIEDADE_RURAL")
            << QStringLiteral("  FROM KAVRO_MAT.FORNECEDOR F")
            << QStringLiteral("  LEFT JOIN KAVRO_VEN.V_PROPRIEDADE_RURAL PR ON PR.ID_ENTIDADE = F.ID_ENTIDADE")
            << QStringLiteral("  JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE")
            << QStringLiteral("  LEFT JOIN KAVRO_FIS.PAIS P ON P.ID_PAIS = E.ID_PAIS")
            << QStringLiteral(" WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR")
            << QStringLiteral(" GROUP BY P.CODIGO_PAIS, E.TIPO_ENTIDADE");
    q.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(numeroOuZero(codigoFornecedor));
    q.open();
    if (q.isEmpty())
        return {};
    // The fields are read by position, so the order of the select list and that of the struct's
    // members must change together.
    return {true, q.field(0).value(), q.field(1).asString(), q.field(2).value()};
}

// Only the presence of a row counts, so the selected columns do not matter; a client without an
// entity id joins nothing and gives false.
bool clienteTemPropriedadeRural(const QVariant& codigoCliente)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT /*PRG #6753*/ p.*")
            << QStringLiteral("  FROM kavro_ven.v_propriedade_rural p, kavro_fin.cliente c")
            << QStringLiteral(" WHERE p.id_entidade = c.id_entidade")
            << QStringLiteral("   AND c.codigo_cliente = :codigo_cliente");
    q.paramByName(QStringLiteral("codigo_cliente")).setAsFloat(numeroOuZero(codigoCliente));
    q.open();
    return !q.isEmpty();
}

// The left joins through the postal code to the city keep a property whose postal code is blank or
// unknown: it is found, with a null state.
PropriedadeRural lePropriedadeRural(const QVariant& idPropriedade)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT /*PRG #6753*/ p.*, c.uf")
            << QStringLiteral("  FROM kavro_ven.v_propriedade_rural p")
            << QStringLiteral("  LEFT JOIN kavro_fin.cep cep ON cep.cep = p.cep")
            << QStringLiteral("  LEFT JOIN kavro_fin.cidade c ON c.id_cidade = cep.codigo_cidade")
            << QStringLiteral(" WHERE p.id_propriedade_rural = :id_propriedade_rural");
    q.paramByName(QStringLiteral("id_propriedade_rural")).setAsFloat(numeroOuZero(idPropriedade));
    q.open();
    if (q.isEmpty())
        return {};
    return {true, q.fieldByName(QStringLiteral("DESCRICAO")).value(), q.fieldByName(QStringLiteral("UF")).value()};
}

// Only fixed table and column names are put into the text, chosen by the flag; the code itself
// stays a bound parameter. Both tables take the alias x, so the join reads the same for clients
// and suppliers.
QString sqlPesquisaPropriedades(bool cliente)
{
    return QStringLiteral("SELECT /*PRG #6753*/ p.id_propriedade_rural \"Código\", p.Inscricao_Produtor \"Inscrição\",\n"
                          "       p.Descricao \"Nome\", p.Endereco \"Endereço\"\n"
                          "  FROM kavro_ven.v_propriedade_rural p, %1\n"
                          " WHERE p.id_entidade = x.id_entidade\n"
                          "   AND x.%2 = :CODIGO")
        .arg(cliente ? QStringLiteral("kavro_fin.cliente x") : QStringLiteral("kavro_mat.fornecedor x"),
             cliente ? QStringLiteral("codigo_cliente") : QStringLiteral("codigo_fornecedor"));
}

} // namespace kavro::inbound
