// The first generation's invoice items: their taxes from the merged rows, the bases a tax left at 0,
// and the cost objects of a direct-application item split by the linked orders.
#include "xmlimport/GravacaoPrimeiraGeracao.h"

#include "platform/core/Arredondamento.h"
#include "core/U_KAVRO_Sessao.h"
#include "inbound/itens/UpdItemEntrada.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "xmlimport/ApoioRegrasItens.h"
#include "xmlimport/DistribuicaoCustoImportacao.h"
#include "xmlimport/GravacaoImportacao.h"
#include "xmlimport/MotorImportacaoXml.h"
#include "xmlimport/ValoresGravacao.h"


namespace kavro::xmlimport {

namespace {

// The same database name that grava uses for its unit, so the item inserts join that unit and the
// lookups run on the same database.
db::Database baseItensPrimeira() { return db::Database::named(QStringLiteral("Data_Base")); }

double numeroItemPrimeira(db::Query& t, const char* campo) { return t.fieldByName(QLatin1String(campo)).asFloat(); }
QString textoItemPrimeira(db::Query& t, const char* campo) { return t.fieldByName(QLatin1String(campo)).asString(); }

// The taxation type of a situation code (nothing when the register lacks it).
std::optional<double> tipoTributacaoPrimeira(const char* tabela, const char* coluna, const QString& codigo)
{
    // The table and column names are placed in the text because SQL cannot bind identifiers; the
    // code itself goes in as a parameter.
    db::Query q(baseItensPrimeira());
    // Identifiers of this file's fixed list only.
    q.sql() << QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO FROM %1 WHERE %2 = :CODIGO").arg(QLatin1String(tabela), QLatin1String(coluna));
    q.paramByName("CODIGO").setAsString(codigo);
    q.open();
    // An absent code is kept apart from a type of 0: gravaItem treats a code without a register
    // row as taxed, which a plain 0 would turn into not taxed.
    if (q.eof())
        return std::nullopt;
    return q.fieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO")).asFloat();
}

} // namespace

// Inserts one invoice item per merged row, so agregaItens must have run before. The
// direct-application flag is cleared here, set by gravaItem and read by conclui after the commit.
void GravacaoPrimeiraGeracao::gravaItens()
{
    db::Query& agregados = motor_.tabelas.RxMemoryDataAux;
    aplicacaoDireta_ = false;
    int numero = 0;
    const int total = agregados.recordCount();
    for (agregados.first(); !agregados.eof(); agregados.next()) {
        // The progress call and gravaItem get the same number, counted from 1: the first passes
        // numero + 1, the second increments it.
        motor_.informaProgresso(QStringLiteral("gravando os itens"), numero + 1, total);
        gravaItem(++numero);
    }
}

// Builds the complete record in memory from the current merged row, then inserts it in one
// statement. The record is kept after the insert because a CT-e's choices are remembered from its
// columns.
void GravacaoPrimeiraGeracao::gravaItem(int numero)
{
    db::Query& a = motor_.tabelas.RxMemoryDataAux;
    EstadoImportacao& e = motor_.estado;
    const double chaveItem = core::proximoValorSequencia(QStringLiteral("KAVRO_MAT.SQ_ITEM_ENTRADA"));
    const double material = apoioitens::numeroItem(textoItemPrimeira(a, "ProdutoPara"));
    const double almoxarifado = numeroItemPrimeira(a, "CodigoAlmoxarifado");
    // Abort carries no text from here. It leaves through grava, which rolls back the whole
    // invoice, including the items already inserted, and restores the tables.
    if (!motor_.itens().validaAlmoxarifado(material, almoxarifado))
        throw Abort();
    if (!motor_.itens().recusaUnidadeMedida(textoItemPrimeira(a, "UnidadeMaterial")).isEmpty())
        throw Abort();

    const double valor = numeroItemPrimeira(a, "ProdutoValor");
    const double desconto = numeroItemPrimeira(a, "DescontoItem");
    // Fallback base for a tax whose base came as 0. It is computed once from the merged totals, so
    // the taxes that need it share the same figure.
    const double base = baseCalculada(valor, desconto, numeroItemPrimeira(a, "DespesasAcessorias"), numeroItemPrimeira(a, "ValorFrete"));
    // Stores a computed base back in the merged row, which stays the current one, so code that
    // reads the row afterwards finds the base and not the 0 of the document.
    auto guardaNaLinha = [&](const char* campo, double v) {
        a.edit();
        a.fieldByName(QLatin1String(campo)).setAsFloat(v);
        a.post();
    };

    inbound::RegistroItemEntrada r(layoutItemImportacao(ColunasItemImportacao::PrimeiraGeracao));
    auto f = [&](const char* nome, double v) { r.numero(nome, v); };
    auto s = [&](const char* nome, const QString& v) { r.texto(nome, v); };
    f("SEQUENCIAL_ITEM_ENTRADA", chaveItem);
    f("CODIGO_MATERIAL", material);
    f("SEQUENCIAL_NOTA_ENTRADA", g_.novaChave);
    f("CODIGO_ALMOXARIFADO", almoxarifado);
    f("APLICACAO_DIRETA", numeroItemPrimeira(a, "AplicacaoDireta"));
    s("CODIGO_UNIDADE_MEDIDA", textoItemPrimeira(a, "UnidadeMaterial"));
    s("UNIDADE_ENTRADA", textoItemPrimeira(a, "UnidadeMaterial"));
    // The item's values are net of the discount, while the unit value further down divides the
    // gross value.
    f("VALOR_MERCADORIA", valor - desconto);
    f("VALOR_TOTAL", valor - desconto);
    const double convertida = numeroItemPrimeira(a, "QuantidadeConvertida");
    f("QUANTIDADE", convertida);
    f("QUANTIDADE_UND", convertida);
    f("QUANTIDADE_CONVERSAO", numeroItemPrimeira(a, "ProdutoQtde"));
    // Two quantities are kept. For 2 boxes of 12 worth 240, QUANTIDADE is 24 and VALOR_UNITARIO is
    // 10, while QUANTIDADE_CONVERSAO is 2 and VALOR_UNITARIO_ITEM is 120. A converted quantity of
    // zero, possible on a complement invoice, leaves the whole value as the unit value.
    f("VALOR_UNITARIO", convertida <= 0 ? valor : valor / convertida);
    f("VALOR_UNITARIO_ITEM", numeroItemPrimeira(a, "ProdutoUnitario"));

    // IPI: a taxed situation credits the document's value on its base; any other keeps it as cost.
    const std::optional<double> ipi = tipoTributacaoPrimeira("KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI", "CODIGO_SITUACAO_IPI",
                                                              textoItemPrimeira(a, "IpiPara"));
    const double aliquotaIpi = numeroItemPrimeira(a, "AliquotaIPI");
    // Only a situation found in the register with a type other than 1 takes this branch; a code
    // without a row falls to the credited one. The document's amount goes to VALOR_IPI_NFE in both
    // cases, but to VALOR_IPI only when it is not credited.
    if (ipi && *ipi != 1) {
        f("VALOR_IPI", numeroItemPrimeira(a, "ValorIPI"));
        f("CREDITA_IPI", 0);
        f("ALIQUOTA_IPI_NFE", 0);
        f("BASE_CALCULO_IPI", 0);
    } else {
        double baseIpi = numeroItemPrimeira(a, "BaseCalculoIPI");
        if (baseIpi == 0) {
            baseIpi = base;
            guardaNaLinha("BaseCalculoIPI", base);
        }
        f("VALOR_IPI", 0);
        f("CREDITA_IPI", 1);
        f("ALIQUOTA_IPI_NFE", aliquotaIpi);
        f("BASE_CALCULO_IPI", baseIpi);
        // The flag belongs to the whole import and is only raised in this method, so one item with
        // a credited tax is enough to set it.
        e.geraCustoMedio = true;
    }
    f("IPI", aliquotaIpi);
    f("VALOR_IPI_NFE", numeroItemPrimeira(a, "ValorIPI"));

    // ICMS
    db::Query icms(baseItensPrimeira());
    icms.sql() << "SELECT CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA FROM KAVRO_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :CODIGO";
    icms.paramByName("CODIGO").setAsString(GravacaoImportacao::tresDigitos(textoItemPrimeira(a, "IcmsPara")));
    icms.open();
    // A code without a register row counts as taxed, as it does for the IPI and for PIS/COFINS.
    const bool icmsTributado = icms.eof() || icms.fieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO")).asFloat() == 1;
    if (icmsTributado) {
        f("ICMS", numeroItemPrimeira(a, "AliquotaIcms"));
        f("ALIQUOTA_ICMS_NFE", numeroItemPrimeira(a, "AliquotaIcms"));
        f("VALOR_ICMS_NFE", numeroItemPrimeira(a, "ValorIcms"));
        e.geraCustoMedio = true;
    } else {
        f("ICMS", 0);
        f("ALIQUOTA_ICMS_NFE", 0);
        f("VALOR_ICMS_NFE", 0);
    }
    f("CREDITA_ICMS", icmsTributado ? 1 : 0);
    // Here a missing row means no substitution, the opposite default of the taxed test, because
    // there is no column to read. The flag is independent of that test: an untaxed situation can
    // still credit the ST.
    const bool substituicao = !icms.eof() && icms.fieldByName(QStringLiteral("SUBSTITUICAO_TRIBUTARIA")).asFloat() == 1;
    f("CREDITA_ICMS_ST", substituicao ? 1 : 0);
    if (substituicao)
        e.geraCustoMedio = true;
    // Only the local value and the merged row change at this point; the column is written further
    // down, once the last fallback has been applied.
    double baseIcms = numeroItemPrimeira(a, "BaseCalculoIcms");
    if (baseIcms == 0) {
        baseIcms = base;
        guardaNaLinha("BaseCalculoIcms", base);
    }

    // PIS/COFINS: the document's values, never recomputed from base and rate.
    db::Query pisCofins(baseItensPrimeira());
    pisCofins.sql() << "SELECT CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO FROM KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"
                    << " WHERE CODIGO_SITUACAO_PIS_COFINS = :CODIGO";
    pisCofins.paramByName("CODIGO").setAsString(textoItemPrimeira(a, "CofinsPara"));
    pisCofins.open();
    // Type 1 alone is not enough: a situation marked as taxed at rate zero sends rates and credit
    // flags of 0. The document's PIS and COFINS amounts are still written by the lines that
    // follow.
    const bool pisCofinsTributado = pisCofins.eof()
                                 || (pisCofins.fieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO")).asFloat() == 1
                                     && pisCofins.fieldByName(QStringLiteral("TRIBUTADO_ALIQUOTA_ZERO")).asFloat() != 1);
    f("ALIQUOTA_PIS", pisCofinsTributado ? numeroItemPrimeira(a, "AliquotaPis") : 0);
    f("ALIQUOTA_COFINS", pisCofinsTributado ? numeroItemPrimeira(a, "AliquotaCofins") : 0);
    f("ALIQUOTA_PERCENTUAL_PIS", pisCofinsTributado ? numeroItemPrimeira(a, "AliquotaPis") : 0);
    f("ALIQUOTA_PERCENTUAL_COFINS", pisCofinsTributado ? numeroItemPrimeira(a, "AliquotaCofins") : 0);
    f("CREDITA_PIS", pisCofinsTributado ? 1 : 0);
    f("CREDITA_COFINS", pisCofinsTributado ? 1 : 0);
    if (pisCofinsTributado)
        e.geraCustoMedio = true;
    f("VALOR_PIS_NFE", numeroItemPrimeira(a, "ValorPIS"));
    f("VALOR_COFINS_NFE", numeroItemPrimeira(a, "ValorCofins"));
    double basePis = numeroItemPrimeira(a, "BaseCalculoPIS"), baseCofins = numeroItemPrimeira(a, "BaseCalculoCofins");
    if (basePis == 0) {
        basePis = base;
        baseCofins = base;
    }

    // Every base still 0 is the value less the discount.
    const double liquido = valor - desconto;
    // With a value of 100 and a discount of 10, a base of 0 becomes 90, while a base of 80 stays
    // 80. The ICMS ST base has no earlier fallback, so for it this is the only one.
    auto baseOuLiquido = [&](const char* nome, double v) { f(nome, v == 0 ? liquido : v); };
    baseOuLiquido("BASE_CALCULO_PIS", basePis);
    baseOuLiquido("BASE_CALCULO_COFINS", baseCofins);
    baseOuLiquido("BASE_CALCULO_ICMS", baseIcms);
    baseOuLiquido("BASE_CALCULO_ICMS_ST", numeroItemPrimeira(a, "BaseCalculoIcmsST"));
    // The IPI base is already in the record, written by one of the two branches, so it is read
    // back from there. The untaxed branch wrote 0, and its base therefore ends as the value less
    // the discount.
    if (db::convert::toFloat(r.coluna("BASE_CALCULO_IPI").value()) == 0)
        f("BASE_CALCULO_IPI", liquido);

    // Receives the record together with the merged row, so it must come after the bases have been
    // settled in both.
    gravaTributacaoDePara(r, a);
    f("VALOR_DESCONTO_ITEM", desconto);
    f("DESPESAS_ACESSORIAS", numeroItemPrimeira(a, "DespesasAcessorias"));
    f("VALOR_FRETE", numeroItemPrimeira(a, "ValorFrete"));
    for (const char* c : {"LIBERADO_VALOR_ICMS_NFE", "LIBERADO_VALOR_IPI_NFE", "LIBERADO_VALOR_ISS", "LIBERADO_VALOR_PIS_NFE", "LIBERADO_VALOR_COFINS_NFE"})
        f(c, 1);
    if (g_.observa)
        g_.observa(QStringLiteral("item"), numero);
    db::Query q(baseItensPrimeira());
    inbound::preparaInsercaoItemEntrada(q, r);
    // The text names the item by its number and material, so that a problem with its values can be
    // traced to one line of the document.
    executaValoresConferidos(q, QStringLiteral("do item %1 (material %2)").arg(numero).arg(textoItemPrimeira(a, "ProdutoPara")));
    // Must run while the merged row is still current: gravaParametrosCte takes the description
    // from that row and the other values from this record.
    if (cte())
        g_.gravaParametrosCte(r);
    // The cost rows carry the item's key, so they are written after the item itself.
    if (numeroItemPrimeira(a, "AplicacaoDireta") == 1) {
        aplicacaoDireta_ = true;
        gravaObjetosCusto(chaveItem);
    }
}

// 14: the item's cost split by its material's share on the linked orders (their cost rows for direct
// orders, their requests otherwise); no orders or no such material: no rows.
void GravacaoPrimeiraGeracao::gravaObjetosCusto(double chaveItem)
{
    // Without linked orders there is nothing to split by, and the item keeps no cost objects.
    // Lines holding only blanks count as none.
    if (motor_.itens().Memo_OrdemCompra.join(QString()).trimmed().isEmpty())
        return;
    db::Query& a = motor_.tabelas.RxMemoryDataAux;
    const VarianteRateio variante = motor_.estado.ordemCompraDireta == 1 ? VarianteRateio::OrdensDiretas : VarianteRateio::OutrasOrdens;
    const double material = apoioitens::numeroItem(textoItemPrimeira(a, "ProdutoPara"));
    // The amount shared out is the item's value less the discount plus expenses and freight: 100 -
    // 10 + 5 + 15 = 110.
    const double total = numeroItemPrimeira(a, "ProdutoValor") - numeroItemPrimeira(a, "DescontoItem")
                       + numeroItemPrimeira(a, "DespesasAcessorias") + numeroItemPrimeira(a, "ValorFrete");
    for (const ParteRateio& p : motor_.distribuicao().partesRateio(variante, material)) {
        db::Query q(baseItensPrimeira());
        q.sql() << "INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, CODIGO_MATERIAL,"
                << "  CODIGO_ALMOXARIFADO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR)"
                << " VALUES (:ID_OBJETO_CUSTO_ITEM_ENTRADA, :SEQUENCIAL_ITEM_ENTRADA, :CODIGO_MATERIAL, :CODIGO_ALMOXARIFADO,"
                << "  :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_OBJETO_CUSTO, :CODIGO_EMPENHO, :VALOR)";
        q.paramByName("ID_OBJETO_CUSTO_ITEM_ENTRADA").setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_MAT.SQ_OBJETO_CUSTO_ITEM_ENTRADA")));
        q.paramByName("SEQUENCIAL_ITEM_ENTRADA").setAsFloat(chaveItem);
        q.paramByName("CODIGO_MATERIAL").setAsFloat(p.material);
        q.paramByName("CODIGO_ALMOXARIFADO").setAsFloat(numeroItemPrimeira(a, "CodigoAlmoxarifado"));
        q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(g_.novaChave);
        // The type is set before the value so that a cleared parameter still goes to the database
        // as a numeric null.
        db::Param& objeto = q.paramByName("CODIGO_OBJETO_CUSTO");
        objeto.setDataType(db::FieldType::Float);
        // An object of zero or no value is stored as null, so the row does not point to a cost
        // object numbered 0.
        if (db::convert::toFloat(p.objetoCusto) == 0)
            objeto.clear();
        else
            objeto.setValue(p.objetoCusto);
        db::Param& empenho = q.paramByName("CODIGO_EMPENHO");
        empenho.setDataType(db::FieldType::Float);
        empenho.setValue(p.empenho);
        // The share is a fraction of the total, not a percentage: 0.25 of 110 gives 27.50. The
        // product is not rounded here.
        q.paramByName("VALOR").setAsFloat(p.rateio * total);
        executaValoresConferidos(q, QStringLiteral("do material %1").arg(QString::number(p.material, 'f', 0)));
    }
}

} // namespace kavro::xmlimport
