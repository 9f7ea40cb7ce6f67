/*
 * Answers fiscal questions about a tax situation, operation, product, material or client with
 * short parameterised queries, keeping nothing between calls. The deferral pair works in layers:
 * habilitaDiferimento takes the flag from diferimentoSituacaoTributaria and turns it into an edit
 * state. tributacaoMonofasica lets the suffix test of the ICMS unit reject a code before a query
 * runs. Where the queries find no row the answer is empty or zero, while a missing deferral flag
 * raises an error.
 */
#include "inbound/tributos/U_KAVRO_Fiscal.h"

#include "core/U_KAVRO_Consultas.h"
#include "inbound/tributos/U_KAVRO_Icms.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"


namespace kavro::core {
namespace {
const QString kDataBase = QStringLiteral("Data_Base");
} // namespace

int diferimentoSituacaoTributaria(const QString& codigoSituacaoTributaria, int diferimento)
{
    // Here -1 means the flag is not known yet; any other value, 0 included, skips the lookup. With
    // an empty code the -1 itself comes back, which habilitaDiferimento treats as not deferred.
    if (diferimento != -1 || codigoSituacaoTributaria.isEmpty())
        return diferimento;
    const QVariant flag = buscaCampo("Kavro_fis.Situacao_Tributaria", "diferimento", "codigo_situacao_tributaria", "",
                                     codigoSituacaoTributaria);
    // Null is refused rather than read as 0, because 0 would make habilitaDiferimento lock the
    // edit and clear its field.
    if (flag.isNull())
        throw Error(QStringLiteral("Situação tributária %1 sem indicação de diferimento cadastrada. Por favor verifique!")
                        .arg(codigoSituacaoTributaria));
    return int(db::convert::toLargeInt(flag));
}

framework::EstadoCampo habilitaDiferimento(const QString& codigoSituacaoTributaria,
                                           const std::function<void(const QVariant&)>& gravaCampo, int diferimento)
{
    // This lookup can throw, and it runs before gravaCampo, so on an error the field keeps its
    // value.
    if (diferimentoSituacaoTributaria(codigoSituacaoTributaria, diferimento) == 1)
        return framework::EstadoCampo::Aberto;
    if (gravaCampo)
        gravaCampo(0);
    return framework::EstadoCampo::Bloqueado;
}

QVariant buscaOperacaoStDief(db::SqlFragment tiposNatureza, double codigoNatureza, double valorImposto)
{
    db::Query q(kDataBase);
    // An IN list cannot be bound as one parameter, so the kinds are joined into the text and must
    // hold at least one quoted kind; the two values are bound.
    q.sql() << " SELECT CASE WHEN :p_valorImposto = 0 THEN o.operacao_st_dief_sem ELSE o.operacao_st_dief END "
               "operacao_st_dief FROM kavro_mat.natureza_operacao o WHERE o.tipo_natureza in ("
                   + tiposNatureza.toString() + ")"
            << " AND o.codigo_natureza_operacao = :p_codigo_natureza";
    q.paramByName("p_valorImposto").setAsFloat(valorImposto);
    q.paramByName("p_codigo_natureza").setAsFloat(codigoNatureza);
    q.open();
    return q.isEmpty() ? QVariant() : q.fieldByName("operacao_st_dief").value();
}

bool tributacaoMonofasica(const QString& codigoSituacaoTributaria)
{
    // A code such as "000" stops here without a query; "102" has the suffix 2 and goes on to the
    // table.
    if (!sufixoTributacaoMonofasica(codigoSituacaoTributaria))
        return false;
    db::Query q(kDataBase);
    q.sql() << "select st.tributacao_monofasica " << "  from kavro_fis.situacao_tributaria st "
            << " where nvl(st.tributacao_monofasica,0) = 1 "
            << "   and st.codigo_situacao_tributaria   = :codigo_situacao_tributaria";
    q.paramByName("codigo_situacao_tributaria").setAsString(codigoSituacaoTributaria);
    q.open();
    // The WHERE clause already demands the flag, with nvl counting Null as 0, so the presence of a
    // row is the whole answer.
    return !q.isEmpty();
}

int produtoTributacaoMonofasica(const QString& tipo, double sequencialProduto)
{
    db::Query q(kDataBase);
    q.sql() << "select kavro_ven.pkg_produto_origem_combustivel.produto_tributacao_monofasica(:sequencial_produto"
            << "                                                                             ,:tipo) tributacao_monofasica "
            << " from dual ";
    q.paramByName("sequencial_produto").setAsFloat(sequencialProduto);
    q.paramByName("tipo").setAsString(tipo);
    q.open();
    return q.isEmpty() ? 0 : q.fieldByName("tributacao_monofasica").asInteger();
}

QString unidadeTributavelProduto(double sequencialProduto)
{
    db::Query q(kDataBase);
    // The inner join drops a product without a fiscal classification, which then gives the empty
    // text.
    q.sql() << "select cf.unidade_tributavel" << "  from kavro_fis.classificacao_fiscal cf"
            << "  join kavro_ven.produto p on p.id_classificacao_fiscal = cf.id_classificacao_fiscal"
            << " where p.sequencial_produto = :sequencial_produto";
    q.paramByName("sequencial_produto").setAsFloat(sequencialProduto);
    q.open();
    return q.isEmpty() ? QString() : q.fieldByName("unidade_tributavel").asString();
}

void dadosCombustivelAnp(double& adRemIcms, double& indiceMistura, double codigoMaterial, const QDate& dataEntrada)
{
    // Both outputs are cleared first, so neither the early return nor a failing query leaves the
    // caller's earlier values in them.
    adRemIcms = 0;
    indiceMistura = 0;
    // The join also demands the same unit of measure in material and product; a pair that differs
    // finds no row and leaves both zeros.
    db::Query q(kDataBase);
    // Validity by whole days: the entry day lies on or after the start day and on or before the end day.
    q.sql() << "select c.adrem_icms, p.indice_mistura" << "  from kavro_ven.produto p"
            << "  join kavro_mat.material m on m.codigo_material = p.codigo_material"
            << "                           and m.codigo_unidade_medida = p.codigo_unidade_medida"
            << "  join kavro_fis.combustiveis_trib_monofasic c on c.codigo_produto_anp = p.codigo_produto_anp"
            << " where m.codigo_material = :codigo_material"
            << "   and (c.inicio_vigencia < :dia_seguinte_entrada or (c.inicio_vigencia is null))"
            << "   and (c.fim_vigencia >= :dia_entrada  or (c.fim_vigencia is null))";
    q.paramByName("codigo_material").setAsFloat(codigoMaterial);
    // The start is compared with the next day, exclusive: for an entry on 10 March, a start
    // stamped 10 March 15:00 is before 11 March and still counts.
    q.paramByName("dia_seguinte_entrada").setAsDate(dataEntrada.isValid() ? dataEntrada.addDays(1) : QDate());
    q.paramByName("dia_entrada").setAsDate(dataEntrada);
    q.open();
    if (q.isEmpty())
        return;
    adRemIcms = q.fieldByName("adrem_icms").asFloat();
    indiceMistura = q.fieldByName("indice_mistura").asFloat();
}

QString regiaoUfCliente(double codigoCliente)
{
    db::Query q(kDataBase);
    q.sql() << "select uf from Kavro_Fin.Cliente where codigo_cliente = :codigo_cliente";
    q.paramByName("codigo_cliente").setAsFloat(codigoCliente);
    q.open();
    // Trimming makes a state of blanks count as none and keeps padding out of the comparison in
    // the second query.
    const QString uf = q.isEmpty() ? QString() : q.fieldByName("uf").asString().trimmed();
    if (uf.isEmpty())
        return {};
    // The same Query serves both statements; without the clear, the second SELECT would be
    // appended to the first.
    q.close();
    q.sql().clear();
    q.sql() << "select codigo_regiao_uf from kavro_mat.estado where uf = :uf";
    q.paramByName("uf").setAsString(uf);
    q.open();
    return q.isEmpty() ? QString() : q.fieldByName("codigo_regiao_uf").asString();
}

} // namespace kavro::core
