#include "xmlimport/LeitoresImpostos.h"

#include "xmlimport/DocumentoXml.h"

namespace kavro::xmlimport {

namespace {

// The cells of one group: the element copied into each output, in the order of IcmsLido's first
// eight fields; nullptr leaves the output empty. A literal "=0" writes the text "0".
struct GrupoIcms {
    const char* grupo;
    const char* testado;       // nullptr: taken when no earlier group matched
    const char* celulas[8];
};

const GrupoIcms kGruposIcmsNFe[] = {
    {"ICMS00", "CST", {"pICMS", "vBC", "vICMS", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"ICMS10", "CST", {"pICMS", "vBC", "vICMS", nullptr, "pICMSST", "vBCST", "vICMSST", "pRedBCST"}},
    {"ICMS20", "CST", {"pICMS", "vBC", "vICMS", "pRedBC", nullptr, nullptr, nullptr, nullptr}},
    {"ICMS30", "CST", {nullptr, nullptr, nullptr, nullptr, "pICMSST", "vBCST", "vICMSST", "pRedBCST"}},
    {"ICMS40", "CST", {nullptr, nullptr, "vICMSDeson", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"ICMS51", "CST", {"pICMS", "vBC", "vICMS", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"ICMS60", "CST", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"ICMS70", "CST", {"pICMS", "vBC", "vICMS", "pRedBC", "pICMSST", "vBCST", "vICMSST", "pRedBCST"}},
    {"ICMS90", "CST", {"pICMS", "vBC", "vICMS", nullptr, "pICMSST", "vBCST", "vICMSST", "pRedBCST"}},
    {"ICMSSN101", "CSOSN", {"pCredSN", nullptr, "vCredICMSSN", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"ICMSSN102", "CSOSN", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"ICMSSN201", "CSOSN", {"pCredSN", nullptr, "vCredICMSSN", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"ICMSSN202", "CSOSN", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"ICMSSN500", "CSOSN", {nullptr, "vBCSTRet", nullptr, nullptr, nullptr, "vICMSSTRet", nullptr, nullptr}},
    {"ICMSSN900", nullptr, {"pICMS", "vBC", "vICMS", nullptr, "pICMSST", "vBCST", "vICMSST", "pRedBCST"}},
};

// The CT-e's groups have no reduction outputs: their cells 4 and 8 are always empty.
const GrupoIcms kGruposIcmsCTe[] = {
    {"ICMS00", "CST", {"pICMS", "vBC", "vICMS", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"ICMS20", "CST", {"pICMS", "vBC", "vICMS", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"ICMS45", "CST", {"=0", "=0", "=0", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"ICMS60", "CST", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"ICMS90", "CST", {"pICMS", "vBC", "vICMS", nullptr, "pRedBC", "vBC", "vCred", nullptr}},
};

QString* saida(IcmsLido& r, int i)
{
    QString* campos[8] = {&r.AliquotaICMS,   &r.BaseICMS,   &r.ValorICMS,   &r.AliquotaICMSReducao,
                          &r.AliquotaICMSST, &r.BaseICMSST, &r.ValorICMSST, &r.AliquotaICMSReducaoST};
    return campos[i];
}

template <size_t N>
IcmsLido leGrupos(const pugi::xml_node& pai, const GrupoIcms (&grupos)[N], bool cte)
{
    IcmsLido r;
    for (const GrupoIcms& g : grupos) {
        const pugi::xml_node grupo = noEm(pai, g.grupo);
        if (g.testado && textoEm(grupo, g.testado).isEmpty())
            continue;
        // The group's cells and its code in one pass over its children.
        CampoFilho campos[11];
        size_t quantos = 0;
        for (int i = 0; i < 8; ++i) {
            const char* celula = g.celulas[i];
            if (!celula)
                continue;
            if (celula[0] == '=')
                *saida(r, i) = QString::fromLatin1(celula + 1);
            else
                campos[quantos++] = {celula, saida(r, i)};
        }
        QString origem, cst, csosn;
        campos[quantos++] = {"orig", &origem};
        campos[quantos++] = {"CST", &cst};
        campos[quantos++] = {"CSOSN", &csosn};
        textosFilhos(grupo, campos, quantos);
        if (cte)
            r.situacao = cst;
        else if (g.testado && QLatin1String(g.testado) == QLatin1String("CST"))
            r.situacao = origem + cst;
        else
            r.situacao = csosn;
        return r;
    }
    return r;
}

// One group of PIS or COFINS: its name and whether it carries rate and base, and value.
struct GrupoTributo {
    const char* nome;
    bool aliquotaEBase;
    bool valor;
};

const GrupoTributo kGruposPis[] = {{"PISAliq", true, true}, {"PISNT", false, false}, {"PISOutr", true, true}, {"PISQtde", false, true}};
const GrupoTributo kGruposCofins[] = {
    {"COFINSAliq", true, true}, {"COFINSNT", false, false}, {"COFINSOutr", true, true}, {"COFINSQtde", false, true}};

TributoLido lePisCofins(const pugi::xml_node& no, const GrupoTributo (&grupos)[4], const char* aliquota, const char* valor)
{
    TributoLido r;
    for (const GrupoTributo& g : grupos) {
        const pugi::xml_node grupo = noEm(no, g.nome);
        if (textoEm(grupo, "CST").isEmpty())
            continue;
        r.situacao = textoEm(grupo, "CST");
        if (g.aliquotaEBase) {
            r.aliquota = textoEm(grupo, aliquota);
            r.base = textoEm(grupo, "vBC");
        }
        if (g.valor)
            r.valor = textoEm(grupo, valor);
        return r;
    }
    return r;
}

} // namespace

IcmsLido lerICMSNFe(const pugi::xml_node& icms) { return leGrupos(icms, kGruposIcmsNFe, false); }

IcmsLido lerICMSNFe200(const pugi::xml_node& icms)
{
    IcmsLido r = lerICMSNFe(icms);
    r.AliquotaICMSReducao.clear();
    r.AliquotaICMSReducaoST.clear();
    // The group the reader took: the first whose tested element is not empty.
    for (const GrupoIcms& g : kGruposIcmsNFe) {
        if (g.testado && textoEm(noEm(icms, g.grupo), g.testado).isEmpty())
            continue;
        if (QLatin1String(g.grupo) == QLatin1String("ICMS40"))
            r.ValorICMS = textoEm(icms, "ICMS40/vICMS");
        break;
    }
    return r;
}

IcmsLido lerICMSCTe(const pugi::xml_node& imp) { return leGrupos(noEm(imp, "ICMS"), kGruposIcmsCTe, true); }

TributoLido lerIPINFe(const pugi::xml_node& ipi)
{
    TributoLido r;
    const QString naoTributado = textoEm(ipi, "IPINT/CST");
    if (!naoTributado.isEmpty()) {
        r.situacao = naoTributado;
        return r;
    }
    const pugi::xml_node trib = noEm(ipi, "IPITrib");
    if (!textoEm(trib, "CST").isEmpty()) {
        r.situacao = textoEm(trib, "CST");
        r.aliquota = textoEm(trib, "pIPI");
        r.base = textoEm(trib, "vBC");
        r.valor = textoEm(trib, "vIPI");
    }
    return r;
}

TributoLido lerCOFINSNFe(const pugi::xml_node& cofins) { return lePisCofins(cofins, kGruposCofins, "pCOFINS", "vCOFINS"); }

TributoLido lerPISNFe(const pugi::xml_node& pis) { return lePisCofins(pis, kGruposPis, "pPIS", "vPIS"); }

} // namespace kavro::xmlimport
