/*
 * Answers the questions of an invoice's save with parameterised queries, and falls back to a fixed
 * answer when no row comes back. The last function also writes: it reads the budget account, lets
 * the core rule pick a state from the account's two flags, changes the cost object fields of the
 * row accordingly, and hands back the state of the controls for the form to apply.
 */
#include "inbound/nota/ConsultasGravacaoNota.h"

namespace kavro::inbound {

bool validar_emissao_compra(db::Query& nota)
{
    db::Query q(nota.database());
    q.sql() << "select /*PRG #1754*/ c.validar_emissao_ordem_compra "
            << "  from kavro_mat.categoria_nota_entrada c "
            << " where c.sequencial_categoria_entrada = :sequencial_categoria ";
    q.paramByName("sequencial_categoria").setAsFloat(nota.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").asFloat());
    q.open();
    // The emptiness test comes first so that no field is read from an empty result; an unknown
    // category therefore counts as not checking the dates.
    return !q.isEmpty() && q.fieldByName("validar_emissao_ordem_compra").asInteger() == 1;
}

QString retornaSituacaoNfe(const db::Database& db, double sequencialNotaEntrada)
{
    db::Query q(db);
    q.sql() << "SELECT /*PRG #1754*/ N.SITUACAO "
            << "  FROM KAVRO_NFE.NOTA_FISCAL N, "
            << "       KAVRO_MAT.NOTA_ENTRADA NF "
            << " WHERE N.ID_NOTA_FISCAL  = NF.ID_NOTA_FISCAL "
            << "   AND NF.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA ";
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNotaEntrada);
    q.open();
    // A caller cannot tell the default from a stored "D": both come back as the same text.
    return q.isEmpty() ? QStringLiteral("D") : q.fieldByName("SITUACAO").asString();
}

namespace {

ContaContabilNota leContaContabil(const db::Database& db, double codigoEmpenho, double codigoEmpresa)
{
    ContaContabilNota c;
    db::Query q(db);
    q.sql() = sqlContaContabil();
    q.paramByName("codigo_empenho").setAsFloat(codigoEmpenho);
    q.paramByName("codigo_empresa").setAsFloat(codigoEmpresa);
    q.open();
    // Without a row the defaults go back: encontrada false and both flags 0, and the caller still
    // derives a state from those zeros.
    if (q.isEmpty())
        return c;
    c.encontrada = true;
    c.idContaContabil = q.fieldByName("CODIGO_CONTA_CONTABIL").asFloat();
    c.possui_centro_custo = q.fieldByName("POSSUI_CENTRO_CUSTO").asInteger();
    c.possui_objeto_custo = q.fieldByName("POSSUI_OBJETO_CUSTO").asInteger();
    // With 0 or with 2 or more linked objects there is no single one to fix, so the code stays
    // null and the description empty.
    if (c.possui_objeto_custo == 1) {
        c.codigo_objeto_custo = q.fieldByName("CODIGO_OBJETO_CUSTO").value();
        c.descricao = q.fieldByName("DESCRICAO").asString();
    }
    return c;
}

} // namespace

ContaContabilNota verifica_conta_contabil(db::Query& nota, double codigo_empenho)
{
    ContaContabilNota c = leContaContabil(nota.database(), codigo_empenho, nota.fieldByName("CODIGO_EMPRESA").asFloat());
    // The row must be in edit state before the fields below are set; this happens even when the
    // chosen state changes no field.
    if (!nota.editing())
        nota.edit();
    switch (estadoObjetoCusto(c.possui_centro_custo, c.possui_objeto_custo)) {
    case EstadoObjetoCusto::PreencheTrava:
        nota.fieldByName("CODIGO_OBJETO_CUSTO").setValue(c.codigo_objeto_custo);
        nota.fieldByName("DESCRICAO_OBJETO_CUSTO").setAsString(c.descricao);
        c.controles = ControlesObjetoCusto{false, true};
        break;
    case EstadoObjetoCusto::Libera:
        // On a closed invoice controles stays unset, so the form leaves the button and the edit as
        // they are.
        if (nota.fieldByName("SITUACAO").asString() != QStringLiteral("F"))
            c.controles = ControlesObjetoCusto{true, false};
        break;
    case EstadoObjetoCusto::LimpaTrava:
        nota.fieldByName("CODIGO_OBJETO_CUSTO").clear();
        nota.fieldByName("DESCRICAO_OBJETO_CUSTO").clear();
        c.controles = ControlesObjetoCusto{false, true};
        break;
    }
    return c;
}

} // namespace kavro::inbound
