/*
 * Works out what an edit on the IPI, PIS/COFINS and ISS tabs sets in motion, and reads the rates
 * and flags these tabs start from. A table ties an edit to its column, its release boxes and the
 * amounts to recompute; flagsSaidaValorImposto turns such a row into engine flags. The PIS/COFINS
 * defaults are read by situacaoPisCofinsEntrada and then written to the item by
 * aplicaSituacaoPisCofins, while BuscaAliquotaPisCofins only reads and returns a fraction.
 */
#include "inbound/tributos/ImpostosAbasItem.h"

#include "inbound/nota/CamposLinha.h"

namespace kavro::inbound {
namespace {

// edit, pair, field, boxes reset, amounts recomputed (IPI, PIS, COFINS, ISS), unit cost
const SaidaValorImpostoItem kSaidasValorImposto[] = {
    {"DBEdit5", "aliq_IPI", "IPI", {"chkLiberadoIPI", nullptr}, true, false, false, false, true},
    {"DBEdit47", "base_ipi", "BASE_CALCULO_IPI", {"chkLiberadoIPI", nullptr}, true, false, false, false, false},
    {"DBEdit52", "base_pis_cofins", "BASE_CALCULO_PIS", {"chkLiberadoPIS", "chkLiberadoCOFINS"}, false, true, true, false, false},
    {"Edt_BaseCalculoCofins", "Base_Calculo_Cofins", "BASE_CALCULO_COFINS", {"chkLiberadoCOFINS", nullptr}, false, true, true, false,
     false},
    {"DBEdit53", "aliq_pis", "ALIQUOTA_PERCENTUAL_PIS", {"chkLiberadoPIS", nullptr}, false, true, false, false, true},
    {"DBEdit54", "aliq_cofins", "ALIQUOTA_PERCENTUAL_COFINS", {"chkLiberadoCOFINS", nullptr}, false, false, true, false, true},
    {"DBEdit58", "base_iss", "BASE_CALCULO_ISS", {"chkLiberadoISS", nullptr}, false, false, false, true, false},
    {"DBEdit59", "aliq_iss", "ALIQUOTA_ISS", {"chkLiberadoISS", nullptr}, false, false, false, true, false},
};

int inteiroAbas(const db::Query& q, const char* coluna) { return int(campos::numero(q, coluna)); }

} // namespace

const SaidaValorImpostoItem* saidaValorImpostoItem(const QString& edit)
{
    // The pointer returned is into the static table, so it stays valid and must not be freed.
    // Names are compared with case, so "dbedit5" finds nothing.
    for (const SaidaValorImpostoItem& s : kSaidasValorImposto)
        if (edit == QLatin1String(s.edit))
            return &s;
    return nullptr;
}

FlagsVerificaSituacao flagsSaidaValorImposto(const SaidaValorImpostoItem& s, const std::function<bool(const char*)>& liberado)
{
    // Without a callback each box counts as unchecked.
    const auto livre = [&liberado](const char* caixa) { return !(liberado && liberado(caixa)); };
    // An amount is recomputed only if the row asks for it and its own box is unchecked. For
    // DBEdit52 with chkLiberadoPIS checked and chkLiberadoCOFINS not, PIS keeps its value and
    // COFINS is recomputed. Flags not set here keep their defaults.
    FlagsVerificaSituacao f;
    f.atualiza_valor_ipi = s.ipi && livre("chkLiberadoIPI");
    f.atualiza_valor_pis = s.pis && livre("chkLiberadoPIS");
    f.atualiza_valor_cofins = s.cofins && livre("chkLiberadoCOFINS");
    f.atualiza_valor_iss = s.iss && livre("chkLiberadoISS");
    return f;
}

std::optional<SituacaoPisCofinsEntrada> situacaoPisCofinsEntrada(const db::Database& base, const QString& situacao, double codigoEmpresa)
{
    db::Query q(base);
    // The two tables have no join condition between them: each is held by its own key, so a miss
    // in either leaves the result empty.
    q.sql() << "SELECT S.CODIGO_TIPO_TRIBUTACAO, COALESCE(S.INCIDE_CUSTO_MEDIO, 0) INCIDE_CUSTO_MEDIO,"
            << "       CASE WHEN COALESCE(E.INCIDENCIA_TRIB_PIS_COFINS, 1) = 1 THEN S.ALIQ_PIS_NAO_CUMULATIVO"
            << "            ELSE S.ALIQ_PIS_CUMULATIVO END ALIQ_PIS_DEFAULT,"
            << "       CASE WHEN COALESCE(E.INCIDENCIA_TRIB_PIS_COFINS, 1) = 1 THEN S.ALIQ_COFINS_NAO_CUMULATIVO"
            << "            ELSE S.ALIQ_COFINS_CUMULATIVO END ALIQ_COFINS_DEFAULT,"
            << "       COALESCE(S.POSSUI_EXCECAO_BASE_PIS_COFINS, 0) POSSUI_EXCECAO_BASE_PIS_COFINS,"
            << "       COALESCE(S.DEDUZ_ICMS_BASE_PIS, 0) DEDUZ_ICMS_BASE_PIS, COALESCE(S.DEDUZ_ICMS_BASE_COFINS, 0) DEDUZ_ICMS_BASE_COFINS,"
            << "       COALESCE(S.DEDUZ_FECP_BASE_PIS, 0) DEDUZ_FECP_BASE_PIS, COALESCE(S.DEDUZ_FECP_BASE_COFINS, 0) DEDUZ_FECP_BASE_COFINS"
            << "  FROM KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS S, KAVRO_FIS.EMPRESA E"
            << " WHERE S.CODIGO_SITUACAO_PIS_COFINS = :CODIGO_SITUACAO_PIS_COFINS AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA";
    // Trimmed so that a code padded with blanks still matches the key.
    q.paramByName("CODIGO_SITUACAO_PIS_COFINS").setAsString(situacao.trimmed());
    q.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    SituacaoPisCofinsEntrada s;
    s.tipo = inteiroAbas(q, "CODIGO_TIPO_TRIBUTACAO");
    s.incideCustoMedio = inteiroAbas(q, "INCIDE_CUSTO_MEDIO");
    s.aliquotaPis = campos::numero(q, "ALIQ_PIS_DEFAULT");
    s.aliquotaCofins = campos::numero(q, "ALIQ_COFINS_DEFAULT");
    s.possuiExcecaoBase = inteiroAbas(q, "POSSUI_EXCECAO_BASE_PIS_COFINS");
    s.deduzIcmsPis = inteiroAbas(q, "DEDUZ_ICMS_BASE_PIS");
    s.deduzIcmsCofins = inteiroAbas(q, "DEDUZ_ICMS_BASE_COFINS");
    s.deduzFecpPis = inteiroAbas(q, "DEDUZ_FECP_BASE_PIS");
    s.deduzFecpCofins = inteiroAbas(q, "DEDUZ_FECP_BASE_COFINS");
    return s;
}

void aplicaSituacaoPisCofins(db::Query& item, const SituacaoPisCofinsEntrada& s, bool situacaoMudou)
{
    campos::edita(item);
    campos::grava(item, "POSSUI_EXCECAO_BASE_PIS_COFINS", s.possuiExcecaoBase);
    campos::grava(item, "DEDUZ_ICMS_BASE_PIS", s.deduzIcmsPis);
    campos::grava(item, "DEDUZ_ICMS_BASE_COFINS", s.deduzIcmsCofins);
    campos::grava(item, "DEDUZ_FECP_BASE_PIS", s.deduzFecpPis);
    campos::grava(item, "DEDUZ_FECP_BASE_COFINS", s.deduzFecpCofins);
    // The rates are left alone for an unchanged situation, so that a rate entered on the item is
    // not overwritten by the default; the flags above are rewritten on each call.
    if (situacaoMudou) {
        campos::grava(item, "ALIQUOTA_PERCENTUAL_PIS", s.aliquotaPis);
        campos::grava(item, "ALIQUOTA_PERCENTUAL_COFINS", s.aliquotaCofins);
    }
}

double BuscaAliquotaPisCofins(const db::Database& base, double codigoMaterial, double codigoEmpresa, double cfop, int imposto)
{
    db::Query c(base);
    // A material can have several products or none. Only the first row is read, so the lowest
    // SEQUENCIAL_PRODUTO decides; with no product, or with a Null credit on the product's
    // classification, the COALESCE falls back to the material's classification.
    c.sql() << "/*PRG #1757*/ SELECT COALESCE(CP.CREDITO_PRESUMIDO_PIS_COFINS, CM.CREDITO_PRESUMIDO_PIS_COFINS) CREDITO_PRESUMIDO"
            << "  FROM KAVRO_MAT.MATERIAL M"
            << "  LEFT JOIN KAVRO_VEN.PRODUTO P ON P.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
            << "  LEFT JOIN KAVRO_FIS.CLASSIFICACAO_FISCAL CP ON CP.ID_CLASSIFICACAO_FISCAL = P.ID_CLASSIFICACAO_FISCAL"
            << "  LEFT JOIN KAVRO_FIS.CLASSIFICACAO_FISCAL CM ON CM.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL"
            << " WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL"
            << " ORDER BY P.SEQUENCIAL_PRODUTO";
    c.paramByName("CODIGO_MATERIAL").setAsFloat(codigoMaterial);
    c.open();
    const double credito = c.isEmpty() ? 0 : campos::numero(c, "CREDITO_PRESUMIDO") / 100;

    db::Query a(base);
    // a row of the company before a row of every company
    a.sql() << "SELECT ALIQUOTA FROM KAVRO_MAT.OBSERVACAO_IMPOSTO"
            << " WHERE SEQUENCIAL_NATUREZA_OPERACAO = :CFOP AND CODIGO_TIPO_IMPOSTO = :IMPOSTO"
            << "   AND (CODIGO_EMPRESA = :CODIGO_EMPRESA OR CODIGO_EMPRESA IS NULL)"
            << " ORDER BY CASE WHEN CODIGO_EMPRESA IS NULL THEN 1 ELSE 0 END, ID_OBSERVACAO_IMPOSTO";
    a.paramByName("CFOP").setAsFloat(cfop);
    a.paramByName("IMPOSTO").setAsInteger(imposto);
    a.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
    // Only the first row is used; among rows of equal rank the lowest ID_OBSERVACAO_IMPOSTO
    // decides.
    a.open();
    const double aliquota = a.isEmpty() ? 0 : campos::numero(a, "ALIQUOTA");
    // credito is already a fraction here, the rate still a percentage. A rate of 7.6 with a
    // presumed credit of 60 gives 0.6 * 7.6 / 100 = 0.0456; with no credit, or a credit of 0, the
    // whole rate applies and the result is 0.076.
    return credito > 0 ? credito * aliquota / 100 : aliquota / 100;
}

double BuscaAliquotaPisCofins(const db::Database& base, const db::Query& QueryItem, int Imposto)
{
    return BuscaAliquotaPisCofins(base, campos::numero(QueryItem, "CODIGO_MATERIAL"), campos::numero(QueryItem, "CODIGO_EMPRESA"),
                                  campos::numero(QueryItem, "CODIGO_NATUREZA_OPERACAO"), Imposto);
}

} // namespace kavro::inbound
