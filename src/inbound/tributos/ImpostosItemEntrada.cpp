/*
 * Recomputes the taxes of one inbound item row from its situations, rates and bases.
 * verifica_situacao gets the rules through IFonteImpostosItem, then writes ICMS, IPI, PIS/COFINS
 * and ISS in that order, each step reading from the row what the earlier ones left there. The
 * source is either the database or a memory in front of it that keeps the answers by key. estado_
 * carries the situation's data beyond the call, and pares_ holds the old and new situation codes
 * that tell whether the credit boxes must be set again.
 */
#include "inbound/tributos/ImpostosItemEntrada.h"

#include "platform/core/Arredondamento.h"
#include "inbound/nota/CamposLinha.h"
#include "inbound/tributos/DifalItem.h"
#include "inbound/tributos/U_KAVRO_Fiscal.h"

namespace kavro::inbound {
namespace {


int inteiroImpostos(const db::Query& q, const char* coluna) { return int(campos::numero(q, coluna)); }

// Writes a column of the row only when its value changes (a change event follows every write).
void escreveImpostos(db::Query& q, const char* campo, double valor)
{
    db::Field* f = q.findField(QString::fromLatin1(campo));
    // Exact comparison, with no tolerance. A Null field is written even when valor is 0, so that
    // the column ends up with a number; a missing column is ignored.
    if (!f || (!f->isNull() && f->asFloat() == valor))
        return;
    campos::edita(q);
    f->setValue(valor);
}

} // namespace

bool situacaoMonofasica(const QString& situacao)
{
    return situacao == QLatin1String("002") || situacao == QLatin1String("015") || situacao == QLatin1String("053")
           || situacao == QLatin1String("061");
}

FlagsVerificaSituacao FlagsVerificaSituacao::todas(bool valor)
{
    return {valor, valor, valor, valor, valor, valor, valor, valor, valor, valor, valor};
}

// ---- the database ----

CategoriaImpostosItem FonteImpostosItemBanco::categoria(double sequencialCategoria)
{
    db::Query q(base_);
    q.sql() << "SELECT NOTA_TRANSFERENCIA_ICMS, POSSUI_REGIME_ESPECIAL FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA"
            << " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA";
    q.paramByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(sequencialCategoria);
    q.open();
    if (q.isEmpty())
        return {};
    return {inteiroImpostos(q, "NOTA_TRANSFERENCIA_ICMS"), inteiroImpostos(q, "POSSUI_REGIME_ESPECIAL")};
}

SituacoesItem FonteImpostosItemBanco::situacoes(const QString& icms, const QString& ipi, const QString& pisCofins)
{
    SituacoesItem s;
    db::Query q(base_);
    q.sql() << "SELECT CODIGO_TIPO_TRIBUTACAO TIPO_TRIBUTACAO_ICMS, SUBSTITUICAO_TRIBUTARIA,"
            << "       CODIGO_TIPO_REDUCAO TIPO_REDUCAO_ICMS, DIFERIMENTO"
            << "  FROM KAVRO_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :SITUACAO_ICMS";
    q.paramByName("SITUACAO_ICMS").setAsString(icms);
    q.open();
    // A situation that is not found leaves its part of s at the defaults, and the other two are
    // still read.
    if (!q.isEmpty())
        s.icms = {inteiroImpostos(q, "TIPO_TRIBUTACAO_ICMS"), inteiroImpostos(q, "SUBSTITUICAO_TRIBUTARIA"),
                  inteiroImpostos(q, "TIPO_REDUCAO_ICMS"), inteiroImpostos(q, "DIFERIMENTO")};
    // The query object is reused: it is closed before its text changes, and the assignment
    // replaces the whole text where << would append to the previous statement.
    q.close();
    q.sql() = QStringList{QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO TIPO_TRIBUTACAO_IPI FROM KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI"
                                         " WHERE CODIGO_SITUACAO_IPI = :SITUACAO_IPI")};
    q.paramByName("SITUACAO_IPI").setAsString(ipi);
    q.open();
    if (!q.isEmpty())
        s.tipoIpi = inteiroImpostos(q, "TIPO_TRIBUTACAO_IPI");
    q.close();
    q.sql() = QStringList{QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO, INCIDE_CUSTO_MEDIO FROM KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"
                                         " WHERE CODIGO_SITUACAO_PIS_COFINS = :SITUACAO_PIS_COFINS")};
    q.paramByName("SITUACAO_PIS_COFINS").setAsString(pisCofins);
    q.open();
    if (!q.isEmpty()) {
        s.tipoPisCofins = inteiroImpostos(q, "CODIGO_TIPO_TRIBUTACAO");
        s.incideCustoMedio = inteiroImpostos(q, "INCIDE_CUSTO_MEDIO");
    }
    return s;
}

QString FonteImpostosItemBanco::tipoNatureza(double cfop)
{
    db::Query q(base_);
    q.sql() << "/*PRG #1757*/ SELECT TIPO_NATUREZA, NOME FROM KAVRO_MAT.NATUREZA_OPERACAO"
            << " WHERE CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO";
    q.paramByName("CODIGO_NATUREZA_OPERACAO").setAsFloat(cfop);
    q.open();
    return q.isEmpty() ? QString() : campos::texto(q, "TIPO_NATUREZA");
}

bool FonteImpostosItemBanco::BuscaBaseICMS(double sequencialNota)
{
    db::Query q(base_);
    q.sql() << "SELECT CASE WHEN C.IMPORTACAO = 1 OR C.NOTA_COMPLEMENTO = 1 THEN 0 ELSE 1 END BUSCA_BASE_ICMS"
            << "  FROM KAVRO_MAT.NOTA_ENTRADA N"
            << "  JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
            << " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQ_NOTA_ENTRADA";
    q.paramByName("SEQ_NOTA_ENTRADA").setAsFloat(sequencialNota);
    q.open();
    // For a note that is not found the answer is false; verifica_situacao then fills the ICMS base
    // only while it is 0.
    return !q.isEmpty() && campos::numero(q, "BUSCA_BASE_ICMS") == 1;
}

int FonteImpostosItemBanco::liminarExcluiIcmsBasePis(double codigoFornecedor)
{
    db::Query q(base_);
    q.sql() << "SELECT COALESCE(LIMINAR_EXCLUIR_ICMS_BASE_PIS, 0) LIMINAR FROM KAVRO_MAT.FORNECEDOR"
            << " WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR";
    q.paramByName("CODIGO_FORNECEDOR").setAsFloat(codigoFornecedor);
    q.open();
    return q.isEmpty() ? 0 : inteiroImpostos(q, "LIMINAR");
}

DeducaoBasePisCofins FonteImpostosItemBanco::deducaoEmpresa(double codigoEmpresa)
{
    db::Query q(base_);
    q.sql() << "SELECT DEDUZ_ICMS_PIS, DEDUZ_ICMS_COFINS, DEDUZ_FECP_BASE_PIS, DEDUZ_FECP_BASE_COFINS"
            << "  FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    q.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
    q.open();
    if (q.isEmpty())
        return {};
    return {inteiroImpostos(q, "DEDUZ_ICMS_PIS"), inteiroImpostos(q, "DEDUZ_ICMS_COFINS"), inteiroImpostos(q, "DEDUZ_FECP_BASE_PIS"),
            inteiroImpostos(q, "DEDUZ_FECP_BASE_COFINS")};
}

// ---- the rows served once ----

FonteImpostosItemMemoria::FonteImpostosItemMemoria(IFonteImpostosItem& fonte) : fonte_(fonte)
{
    // fonte_ is a reference, so the source has to outlive this object. The ICMS functions are
    // taken over once, here; only the configuration and the note index gain a memory, the other
    // two members are copied as they are.
    const core::FonteCalculoIcms& f = fonte_.fonteIcms();
    icms_.rateioOutrosItens = f.rateioOutrosItens;
    icms_.itemMaiorValor = f.itemMaiorValor;
    // The capture copies the pointer to the map, not the map, so copies of this function share one
    // memory. A missing source function is answered with an invalid QVariant, which is remembered
    // like any answer.
    icms_.valorConfiguracao = [base = f.valorConfiguracao, memo = configuracao_](const QString& coluna) {
        auto it = memo->find(coluna);
        if (it == memo->end())
            it = memo->insert(coluna, base ? base(coluna) : QVariant());
        return it.value();
    };
    icms_.codigoIndiceNota = [base = f.codigoIndiceNota, memo = indices_](double nota) {
        auto it = memo->find(nota);
        if (it == memo->end())
            it = memo->insert(nota, base ? base(nota) : QVariant());
        return it.value();
    };
}

template <typename K, typename V, typename F>
const V& lembraImpostos(QHash<K, V>& memo, const K& chave, F&& le)
{
    // le() runs before the insert, so a read that raises stores nothing and the next call tries
    // again. Stored answers are not refreshed: a row changed in the database after its first read
    // is not seen here. The reference holds only until the map changes, so callers return copies.
    auto it = memo.find(chave);
    if (it == memo.end())
        it = memo.insert(chave, le());
    return it.value();
}

CategoriaImpostosItem FonteImpostosItemMemoria::categoria(double c)
{
    return lembraImpostos(categorias_, c, [&] { return fonte_.categoria(c); });
}

SituacoesItem FonteImpostosItemMemoria::situacoes(const QString& icms, const QString& ipi, const QString& pisCofins)
{
    // The separator keeps different triples apart: without it "00" + "1" and "0" + "01" would both
    // give "001".
    const QString chave = icms + QChar(0x1f) + ipi + QChar(0x1f) + pisCofins;
    return lembraImpostos(situacoes_, chave, [&] { return fonte_.situacoes(icms, ipi, pisCofins); });
}

QString FonteImpostosItemMemoria::tipoNatureza(double cfop)
{
    return lembraImpostos(naturezas_, cfop, [&] { return fonte_.tipoNatureza(cfop); });
}

bool FonteImpostosItemMemoria::BuscaBaseICMS(double nota)
{
    return lembraImpostos(buscaBase_, nota, [&] { return fonte_.BuscaBaseICMS(nota); });
}

int FonteImpostosItemMemoria::liminarExcluiIcmsBasePis(double fornecedor)
{
    return lembraImpostos(liminares_, fornecedor, [&] { return fonte_.liminarExcluiIcmsBasePis(fornecedor); });
}

DeducaoBasePisCofins FonteImpostosItemMemoria::deducaoEmpresa(double empresa)
{
    return lembraImpostos(deducoes_, empresa, [&] { return fonte_.deducaoEmpresa(empresa); });
}

// ---- the engine ----

ResultadoVerificaSituacao ImpostosItemEntrada::verifica_situacao(const ContextoImpostosItem& ctx, const QString& situacao_icms,
                                                                 const QString& situacao_ipi, const QString& situacao_pis_cofins,
                                                                 const FlagsVerificaSituacao& flags)
{
    ResultadoVerificaSituacao r;
    // Nothing is touched in these cases, the comparison pairs included, so a change of situation
    // is still pending for the next call that does run.
    if (!ctx.item || !ctx.nota || !estado_.executaVerificaSituacao || campos::texto(*ctx.nota, "SITUACAO") == QLatin1String("F"))
        return r;
    r.executou = true;
    db::Query& item = *ctx.item;
    const db::Query& nota = *ctx.nota;
    const auto grava = [&item](const char* campo, double valor) { escreveImpostos(item, campo, valor); };
    // Reads the live row, so after a grava it returns the new value; the order of the steps below
    // depends on it.
    const auto v = [&item](const char* campo) { return campos::numero(item, campo); };

    // category and the rate of an untaxed situation
    const CategoriaImpostosItem categoria = fonte_.categoria(campos::numero(nota, "SEQUENCIAL_CATEGORIA_ENTRADA"));
    const bool transferencia090 =
        categoria.transferenciaOuRegime() && campos::texto(item, "CODIGO_SITUACAO_TRIBUTARIA") == QLatin1String("090");
    // Rate written to ICMS below when the situation is not taxed: the new value of the pair "aliq"
    // for situation 090 in a category that passes transferenciaOuRegime(), else 0.
    const double r0 = transferencia090 ? db::convert::toFloat(pares_.novo(QStringLiteral("aliq"))) : 0;

    // the three situations
    const SituacoesItem s = fonte_.situacoes(situacao_icms, situacao_ipi, situacao_pis_cofins);
    estado_.V_Codigo_TipoTributacao = s.icms.tipo;
    estado_.V_Diferimento = s.icms.diferimento;
    estado_.V_CodigoTipoReducao = s.icms.tipoReducao;
    estado_.V_CodigoSituacaoTributaria = situacao_icms;
    // Read twice further down: it holds back the ICMS columns and triggers calculaIcmsMonofasico
    // at the end.
    estado_.V_TributacaoMonofasica = situacaoMonofasica(situacao_icms);

    if (!campos::nulo(item, "CODIGO_NATUREZA_OPERACAO"))
        r.tipoNatureza = fonte_.tipoNatureza(v("CODIGO_NATUREZA_OPERACAO"));
    if (ctx.configuraDifal)
        ctx.configuraDifal(r.tipoNatureza);

    // reduction
    if (!estado_.vImpostoEntradaAutomatico) {
        if (s.icms.tipo != 1) {
            r.estados.emplace_back(QStringLiteral("DBEdit16"), EstadoCampo::Inativo);
            grava("ICMS", r0);
            grava("REDUCAO_ICMS", 0);
        } else if (s.icms.tipoReducao != 0) {
            r.estados.emplace_back(QStringLiteral("DBEdit16"), EstadoCampo::Aberto);
        } else {
            r.estados.emplace_back(QStringLiteral("DBEdit16"), EstadoCampo::Inativo);
            // Unlike the untaxed case, a row that is merely browsed is not put into edit just to
            // clear the reduction.
            if (item.editing())
                grava("REDUCAO_ICMS", 0);
        }
    }

    if (ctx.configuraSubstituicao)
        ctx.configuraSubstituicao(s.icms.substituicao);

    // deferral
    r.estados.emplace_back(QStringLiteral("edtIcmsDiferido"),
                           core::habilitaDiferimento(campos::texto(item, "CODIGO_SITUACAO_TRIBUTARIA"),
                                                     [&grava](const QVariant& x) { grava("ICMS_DIFERIDO", db::convert::toFloat(x)); },
                                                     s.icms.diferimento));

    // ICMS
    double despesas = 0;
    // Both stay 0 when CREDITO_CIAP is not 0, so the later bases then rest on merchandise and
    // freight without them.
    double desconto = 0;
    if (campos::numero(nota, "CREDITO_CIAP") == 0) {
        // The locals carry the row's values into the calculation and its results out; the row gets
        // them only from the grava calls after it. d keeps pointers to valor, despesas and
        // desconto, so these must live until the call returns.
        double aliquota = v("ICMS");
        double reducao = v("REDUCAO_ICMS");
        double base = v("BASE_CALCULO_ICMS");
        double valor = v("VALOR_ICMS_NFE");
        despesas = v("DESPESAS_ACESSORIAS");
        desconto = v("DESCONTO_NOTA");
        core::TDadosCalculoIcms d;
        d.descontosNota = ctx.descontoNotaHabilitado ? campos::numero(nota, "DESCONTOS") : 0;
        d.valorMercadoria = v("VALOR_MERCADORIA");
        d.totalNota = campos::numero(nota, "TOTAL_PRODUTOS") + campos::numero(nota, "VALOR_SERVICO");
        d.despesasAcessoriasNota = campos::numero(nota, "DESPESAS_ACESSORIAS");
        d.valorFrete = v("VALOR_FRETE");
        d.valorIpiBase = v("DESTACA_IPI_BASE_CALCULO_ICMS") == 1 ? v("VALOR_IPI") : 0;
        d.codigoTipoTributacao = v("CODIGO_TIPO_TRIBUTACAO");
        d.ajustaRateio = 1;
        d.descontoNotaItem = &desconto;
        d.despesasAcessoriasItem = &despesas;
        d.valorIcms = &valor;
        d.atualizaBase = flags.atualiza_base ? 1 : 0;
        d.calculaValorIcms = 1;
        d.sequencialNotaEntrada = campos::numero(nota, "SEQUENCIAL_NOTA_ENTRADA");
        d.sequencialItemEntrada = v("SEQUENCIAL_ITEM_ENTRADA");
        d.naoConsideraDesconto = v("NAO_CONSIDERA_DESCONTO") == 1 ? 1 : 0;
        d.icmsSobreBaseInformada = transferencia090 ? 1 : 0;
        d.percentualDiferimento = v("ICMS_DIFERIDO");
        d.valorDescontoItem = v("VALOR_DESCONTO_ITEM");
        d.modalidadeIcms = v("MODALIDADE_ICMS");
        // A VALOR_UNITARIO_PAUTA of 3.50 with a converted quantity of 10 gives 35.00; without a
        // positive unit value 0 is handed over.
        d.valorPauta = v("VALOR_UNITARIO_PAUTA") > 0 ? Redonda(v("VALOR_UNITARIO_PAUTA") * v("QUANTIDADE_CONVERSAO"), 2) : 0;
        core::calculaIcmsItemEntrada(aliquota, reducao, base, d, fonte_.fonteIcms());
        // A single-phase situation keeps its ICMS columns as they are, while expenses and discount
        // below are still written.
        if (!estado_.V_TributacaoMonofasica) {
            grava("ICMS", aliquota);
            grava("REDUCAO_ICMS", reducao);
            // A base already on the row is replaced only if the note's category is neither import
            // nor complement; a base of 0 is filled in either case.
            if (fonte_.BuscaBaseICMS(d.sequencialNotaEntrada) || v("BASE_CALCULO_ICMS") == 0)
                grava("BASE_CALCULO_ICMS", base);
            if (flags.atualiza_valor_imposto)
                grava("VALOR_ICMS_NFE", valor);
        }
        grava("DESPESAS_ACESSORIAS", despesas);
        grava("DESCONTO_NOTA", desconto);
        grava("CODIGO_TIPO_TRIBUTACAO", s.icms.tipo);
        // Read back from the row because the change events that follow a write may alter it; the
        // bases below must agree with what the row holds.
        despesas = v("DESPESAS_ACESSORIAS");
        desconto = v("DESCONTO_NOTA");
        if (ctx.recalculaDifalItem)
            ctx.recalculaDifalItem();
    }

    const bool semDesconto = v("NAO_CONSIDERA_DESCONTO") == 1;
    const double mercadoria = v("VALOR_MERCADORIA");
    const double frete = v("VALOR_FRETE");

    // IPI
    if (s.tipoIpi == 1) {
        // Merchandise 100, expenses 10, discount 5 and freight 8 give 113, or 118 when the
        // discount is not considered. The value then comes from the base on the row: at a rate of
        // 10 it is 11.30.
        if (flags.atualiza_base_ipi)
            grava("BASE_CALCULO_IPI", semDesconto ? mercadoria + despesas + frete : mercadoria + despesas - desconto + frete);
        if (flags.atualiza_valor_ipi)
            grava("VALOR_IPI_NFE", v("IPI") * v("BASE_CALCULO_IPI") / 100);
    } else {
        grava("IPI", 0);
        // For a situation that is not taxed VALOR_IPI is added to the base: the figures above with
        // a VALOR_IPI of 4 give 117.
        if (flags.atualiza_base_ipi)
            grava("BASE_CALCULO_IPI", semDesconto ? despesas + mercadoria + v("VALOR_IPI") + frete
                                                  : despesas + mercadoria - desconto + v("VALOR_IPI") + frete);
        if (flags.atualiza_valor_ipi)
            grava("VALOR_IPI_NFE", 0);
    }

    // PIS/COFINS bases, the highlighted ICMS out of them, the values
    if (flags.atualiza_base_pis_cofins && campos::numero(nota, "CATEGORIA_NOTA_COMPLEMENTO") == 0) {
        // The discount comes off here whatever NAO_CONSIDERA_DESCONTO says, and both taxes start
        // from the same base.
        grava("BASE_CALCULO_PIS", despesas + mercadoria - desconto + frete);
        grava("BASE_CALCULO_COFINS", despesas + mercadoria - desconto + frete);
    }
    // Has to follow the plain bases, which it may replace, and precede the values, which are
    // computed from them.
    if (v("VALOR_ICMS_DESTACADO_NFE") > 0)
        deduzIcmsBasePisCofins(ctx, mercadoria, despesas, desconto, frete);
    if (s.tipoPisCofins == 1 || s.tipoPisCofins == 3) {
        if (flags.atualiza_valor_pis)
            grava("VALOR_PIS_NFE", v("ALIQUOTA_PERCENTUAL_PIS") * v("BASE_CALCULO_PIS") / 100);
        if (flags.atualiza_valor_cofins) {
            // Without highlighted ICMS nothing was deducted, so both taxes share the PIS base;
            // with it each keeps its own, since the deductions may differ by tax.
            if (v("VALOR_ICMS_DESTACADO_NFE") == 0)
                grava("BASE_CALCULO_COFINS", v("BASE_CALCULO_PIS"));
            grava("VALOR_COFINS_NFE", v("ALIQUOTA_PERCENTUAL_COFINS") * v("BASE_CALCULO_COFINS") / 100);
        }
    } else {
        // For the other types rates and values are zeroed whatever the flags say; the bases stay.
        for (const char* c : {"ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE"})
            grava(c, 0);
    }

    // ISS
    if (flags.atualiza_base_iss)
        grava("BASE_CALCULO_ISS", semDesconto ? despesas + mercadoria : despesas + mercadoria - desconto);
    if (flags.atualiza_valor_iss)
        grava("VALOR_ISS", v("ALIQUOTA_ISS") * v("BASE_CALCULO_ISS") / 100);

    // credit boxes after a change of situation
    static const char* const kPares[] = {"sit_trib", "sit_trib_pis_cofins", "sitTribIPI"};
    bool mudou = false;
    // Has to be evaluated before marcaCreditosSituacao, which evens out "sit_trib" itself.
    for (const char* p : kPares)
        mudou = mudou || pares_.antigo(QString::fromLatin1(p)) != pares_.novo(QString::fromLatin1(p));
    if (mudou)
        r.creditos = marcaCreditosSituacao(ctx, s.icms.tipo, s.icms.substituicao, s.incideCustoMedio, s.tipoPisCofins, s.tipoIpi);
    // With the pairs evened out, a further call without a new change of situation leaves the
    // credit boxes alone, so a box set by hand is kept.
    for (const char* p : kPares)
        pares_.iguala(QString::fromLatin1(p));

    // special-regime exoneration
    if (flags.atualiza_valor_desoneracao && categoria.regimeEspecial == 1 && item.editing()) {
        // This comes after the ICMS step because it starts from the base and rate left there and
        // replaces the VALOR_ICMS_NFE of that step. The two amounts are reset first so that those
        // of an earlier call do not linger in estado_.
        estado_.V_Valor_ICMS = 0;
        estado_.V_Valor_Desonerado = 0;
        if (v("ALIQUOTA_DESONERACAO") > 0) {
            CalculaIcmsComReducao(estado_.V_Valor_ICMS, estado_.V_Valor_Desonerado, v("BASE_CALCULO_ICMS"), v("ICMS"),
                                  v("ALIQUOTA_DESONERACAO"));
            grava("VALOR_ICMS_NFE", estado_.V_Valor_ICMS);
            grava("VALOR_DESONERACAO", estado_.V_Valor_Desonerado);
        } else if (v("VALOR_DESONERACAO") > 0) {
            grava("VALOR_DESONERACAO", 0);
        }
    }

    if (estado_.V_TributacaoMonofasica && ctx.calculaIcmsMonofasico)
        ctx.calculaIcmsMonofasico();
    return r;
}

void ImpostosItemEntrada::deduzIcmsBasePisCofins(const ContextoImpostosItem& ctx, double valor_mercadoria, double despesas,
                                                 double desconto, double frete)
{
    if (!ctx.item || !ctx.nota || fonte_.liminarExcluiIcmsBasePis(campos::numero(*ctx.nota, "CODIGO_FORNECEDOR")) != 1)
        return;
    db::Query& item = *ctx.item;
    DeducaoBasePisCofins d;
    // An exception on the item replaces the company's setting as a whole; the two are not mixed
    // flag by flag.
    if (campos::numero(item, "POSSUI_EXCECAO_BASE_PIS_COFINS") == 1)
        d = {inteiroImpostos(item, "DEDUZ_ICMS_BASE_PIS"), inteiroImpostos(item, "DEDUZ_ICMS_BASE_COFINS"),
             inteiroImpostos(item, "DEDUZ_FECP_BASE_PIS"), inteiroImpostos(item, "DEDUZ_FECP_BASE_COFINS")};
    else
        d = fonte_.deducaoEmpresa(campos::numero(*ctx.nota, "CODIGO_EMPRESA"));
    // Starts again from the gross amount, not from the stored base, so a repeated call does not
    // deduct twice.
    const double bruto = valor_mercadoria + despesas - desconto + frete;
    const double icms = campos::numero(item, "VALOR_ICMS_DESTACADO_NFE");
    const double fecp = campos::numero(item, "DIFAL_VALOR_COMBATE_POBREZA");
    // With a gross of 100, ICMS 18 and FECP 2, a tax that deducts only the ICMS gets 82 and one
    // that deducts both gets 80.
    const double pis = bruto - (d.icmsPis == 1 ? icms : 0) - (d.fecpPis == 1 ? fecp : 0);
    const double cofins = bruto - (d.icmsCofins == 1 ? icms : 0) - (d.fecpCofins == 1 ? fecp : 0);
    escreveImpostos(item, "BASE_CALCULO_PIS", pis < 0 ? 0 : pis);
    escreveImpostos(item, "BASE_CALCULO_COFINS", cofins < 0 ? 0 : cofins);
}

std::optional<CreditosSituacao> ImpostosItemEntrada::marcaCreditosSituacao(const ContextoImpostosItem& ctx, int tipo_icms,
                                                                            int substituicao, int incide_custo_medio,
                                                                            int tipo_pis_cofins, int tipo_ipi)
{
    std::optional<CreditosSituacao> r;
    if (!estado_.vImpostoEntradaAutomatico && ctx.item) {
        CreditosSituacao c;
        // ICMS and IPI need both a category that gives the credit and a taxed situation; ICMS-ST
        // looks at the substitution flag alone, and COFINS follows PIS.
        c.icms = estado_.V_Categoria_CreditaICMS == 1 && tipo_icms == 1;
        c.icmsSt = substituicao == 1;
        c.ipi = estado_.V_Categoria_CreditaIPI == 1 && tipo_ipi == 1;
        c.pis = tipo_pis_cofins == 1 && incide_custo_medio == 1;
        c.cofins = c.pis;
        const std::pair<const char*, bool> caixas[] = {
            {"CREDITA_ICMS", c.icms}, {"CREDITA_ICMS_ST", c.icmsSt}, {"CREDITA_IPI", c.ipi}, {"CREDITA_PIS", c.pis}, {"CREDITA_COFINS", c.cofins}};
        for (const auto& [campo, marcada] : caixas) {
            // A row not in edit is left unchanged, though the decision is still returned.
            // Valor_Unitario runs after each box, written or not.
            if (ctx.item->editing())
                escreveImpostos(*ctx.item, campo, marcada ? 1 : 0);
            if (ctx.Valor_Unitario)
                ctx.Valor_Unitario();
        }
        r = c;
    }
    // Evened out even when no box was decided, so the same change is not seen again.
    pares_.iguala(QStringLiteral("sit_trib"));
    return r;
}

} // namespace kavro::inbound
