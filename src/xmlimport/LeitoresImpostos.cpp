#include "xmlimport/LeitoresImpostos.h"

#include "xmlimport/DocumentoXml.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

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

QByteArray* saida(IcmsLido& r, int i)
{
    QByteArray* campos[8] = {&r.AliquotaICMS,   &r.BaseICMS,   &r.ValorICMS,   &r.AliquotaICMSReducao,
                          &r.AliquotaICMSST, &r.BaseICMSST, &r.ValorICMSST, &r.AliquotaICMSReducaoST};
    return campos[i];
}

// The first child of each group's name, in one pass over the parent's children; the groups found,
// one bit each (pugixml's test of a node is a call of its own).
template <typename Grupo, size_t N>
std::uint32_t achaGrupos(const pugi::xml_node& pai, const Grupo (&grupos)[N], const char* Grupo::*nome, pugi::xml_node (&nos)[N])
{
    static_assert(N <= 32);
    std::string_view nomes[N];
    for (size_t i = 0; i < N; ++i)
        nomes[i] = grupos[i].*nome;
    primeirosFilhos(pai, nomes, nos, N);
    std::uint32_t achados = 0;
    for (size_t i = 0; i < N; ++i)
        if (nos[i].type() != pugi::node_null)
            achados |= std::uint32_t(1) << i;
    return achados;
}

// The group taken (its index in `grupos`) is written to `tomado` when given.
template <size_t N>
IcmsLido leGrupos(const pugi::xml_node& pai, const GrupoIcms (&grupos)[N], bool cte, size_t* tomado = nullptr)
{
    pugi::xml_node nos[N];
    const std::uint32_t achados = achaGrupos(pai, grupos, &GrupoIcms::grupo, nos);
    for (size_t indice = 0; indice < N; ++indice) {
        const GrupoIcms& g = grupos[indice];
        const pugi::xml_node grupo = nos[indice];
        if (g.testado && !(achados & (std::uint32_t(1) << indice)))
            continue;
        // The group's cells and its code in one pass over its children.
        IcmsLido r;
        CampoFilhoXml campos[11];
        size_t quantos = 0;
        for (int i = 0; i < 8; ++i) {
            const char* celula = g.celulas[i];
            if (!celula)
                continue;
            if (celula[0] == '=')
                *saida(r, i) = QByteArray::fromRawData(celula + 1, qsizetype(std::strlen(celula + 1)));
            else
                campos[quantos++] = {celula, saida(r, i)};
        }
        QByteArray origem, cst, csosn;
        campos[quantos++] = {"orig", &origem};
        campos[quantos++] = {"CST", &cst};
        campos[quantos++] = {"CSOSN", &csosn};
        textosFilhos(grupo, campos, quantos);
        const bool testaCst = g.testado && std::string_view(g.testado) == "CST";
        // A group whose tested element is empty is not the one the document uses.
        if (g.testado && (testaCst ? cst : csosn).isEmpty())
            continue;
        if (cte)
            r.situacao = cst;
        else if (testaCst)
            r.situacao = origem + cst;
        else
            r.situacao = csosn;
        if (tomado)
            *tomado = indice;
        return r;
    }
    return IcmsLido();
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
    pugi::xml_node nos[4];
    const std::uint32_t achados = achaGrupos(no, grupos, &GrupoTributo::nome, nos);
    for (size_t i = 0; i < 4; ++i) {
        if (!(achados & (std::uint32_t(1) << i)))
            continue;
        const GrupoTributo& g = grupos[i];
        QByteArray cst, taxa, base, montante;
        textosFilhos(nos[i], {{"CST", &cst}, {aliquota, &taxa}, {"vBC", &base}, {valor, &montante}});
        if (cst.isEmpty())
            continue;
        TributoLido r;
        r.situacao = std::move(cst);
        if (g.aliquotaEBase) {
            r.aliquota = std::move(taxa);
            r.base = std::move(base);
        }
        if (g.valor)
            r.valor = std::move(montante);
        return r;
    }
    return TributoLido();
}

} // namespace

IcmsLido lerICMSNFe(const pugi::xml_node& icms) { return leGrupos(icms, kGruposIcmsNFe, false); }

IcmsLido lerICMSNFe200(const pugi::xml_node& icms)
{
    size_t tomado = 0;
    IcmsLido r = leGrupos(icms, kGruposIcmsNFe, false, &tomado);
    r.AliquotaICMSReducao.clear();
    r.AliquotaICMSReducaoST.clear();
    if (std::string_view(kGruposIcmsNFe[tomado].grupo) == "ICMS40")
        r.ValorICMS = textoXml(noEm(icms, "ICMS40/vICMS"));
    return r;
}

IcmsLido lerICMSCTe(const pugi::xml_node& imp) { return leGrupos(noEm(imp, "ICMS"), kGruposIcmsCTe, true); }

TributoLido lerIPINFe(const pugi::xml_node& ipi)
{
    TributoLido r;
    pugi::xml_node naoTributado, trib;
    primeirosFilhos(ipi, {{"IPINT", &naoTributado}, {"IPITrib", &trib}});
    const QByteArray cstNaoTributado = textoXml(noEm(naoTributado, "CST"));
    if (!cstNaoTributado.isEmpty()) {
        r.situacao = cstNaoTributado;
        return r;
    }
    TributoLido t;
    textosFilhos(trib, {{"CST", &t.situacao}, {"pIPI", &t.aliquota}, {"vBC", &t.base}, {"vIPI", &t.valor}});
    return t.situacao.isEmpty() ? r : t;
}

TributoLido lerCOFINSNFe(const pugi::xml_node& cofins) { return lePisCofins(cofins, kGruposCofins, "pCOFINS", "vCOFINS"); }

TributoLido lerPISNFe(const pugi::xml_node& pis) { return lePisCofins(pis, kGruposPis, "pPIS", "vPIS"); }

} // namespace kavro::xmlimport
