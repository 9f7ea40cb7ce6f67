/*
 * Takes a tax group as a flat list of elements and extracts the situation code, rate, base and
 * value of the alternative the document uses. elementosImposto turns a node into that list, naming
 * each element by its place in the kAlternativas and kCampos arrays; ListaNomes finds the place.
 * The readers then locate the alternatives, gather the fields of one at a time and copy the wanted
 * texts out. Because ids are array positions, the enum, the literal indexes and the parallel
 * tables depend on the order of those arrays. The constants at namespace scope also depend on
 * their order here: kNomes must be built before the id tables that look names up in it.
 */
#include "xmlimport/LeitoresImpostos.h"

#include "xmlimport/DocumentoXml.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

namespace kavro::xmlimport {

namespace {

// The cells of one group: the element copied into each output, in the order of IcmsLido's first
// eight fields; nullptr leaves the output empty. A literal "=0" writes the text "0".
struct GrupoIcms {
    // Must be a name listed in kAlternativasIcms: leGrupos uses its place as an array index
    // without checking for -1.
    const char* grupo;
    const char* testado;       // nullptr: taken when no earlier group matched
    // Cell i fills the output that saida returns for i, so the order here and in saida must change
    // together.
    const char* celulas[8];
};

// Rows are tried from top to bottom, whatever the order in the document. The last row has no
// tested element and is taken whenever it is reached, so a row added after it would not be tried.
// A row with all cells null, such as ICMS60, still counts as a match and yields the situation code
// alone.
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

// The names each tax's reader knows, below its group: the alternatives (level 1) and their fields
// (level 2); an element's id is its place here.
constexpr std::string_view kAlternativasIcms[] = {"ICMS00",    "ICMS10",    "ICMS20",    "ICMS30",    "ICMS40",    "ICMS45",
                                                  "ICMS51",    "ICMS60",    "ICMS70",    "ICMS90",    "ICMSSN101", "ICMSSN102",
                                                  "ICMSSN201", "ICMSSN202", "ICMSSN500", "ICMSSN900"};
// The longest of the field lists, with 17 names. A cell name used in the group tables has to
// appear here, or its output stays empty.
constexpr std::string_view kCamposIcms[] = {"orig",    "CST",        "CSOSN",   "pICMS",       "vBC",      "vICMS",
                                            "pRedBC",  "pICMSST",    "vBCST",   "vICMSST",     "pRedBCST", "vICMSDeson",
                                            "pCredSN", "vCredICMSSN", "vBCSTRet", "vICMSSTRet", "vCred"};
// Places of the first three names of kCamposIcms; reordering that array breaks the building of the
// situation code.
enum : short { kOrig, kCst, kCsosn };
// lerIPINFe addresses these by position: 0 is the code-only group, 1 the taxed one.
constexpr std::string_view kAlternativasIpi[] = {"IPINT", "IPITrib"};
// The readers use the literal indexes 0 to 3 for code, rate, base and value. The PIS and COFINS
// lists keep the same order, which lets lePisCofins serve both taxes.
constexpr std::string_view kCamposIpi[] = {"CST", "pIPI", "vBC", "vIPI"};
// PIS and COFINS: the groups in the order the reader tries them; the fields code, rate, base, value.
constexpr std::string_view kAlternativasPis[] = {"PISAliq", "PISNT", "PISOutr", "PISQtde"};
constexpr std::string_view kCamposPis[] = {"CST", "pPIS", "vBC", "vPIS"};
constexpr std::string_view kAlternativasCofins[] = {"COFINSAliq", "COFINSNT", "COFINSOutr", "COFINSQtde"};
constexpr std::string_view kCamposCofins[] = {"CST", "pCOFINS", "vBC", "vCOFINS"};
// Sizes the field array for all four taxes, so it has to stay the size of the longest list.
constexpr size_t kMaximoCampos = std::size(kCamposIcms);

// A list of names looked up by a key of their length and first and last characters: one comparison
// for a name whose key no other shares, those of its length for the others.
class ListaNomes {
public:
    // Keeps a view of the array and not a copy, so the names must outlive the object; the arrays
    // used here are static. Names must be non-empty, since the key reads their first and last
    // characters, and shorter than 16 characters, since posicao rejects longer ones.
    template <size_t N>
    explicit ListaNomes(const std::string_view (&nomes)[N]) : nomes_(nomes)
    {
        // Each name owns one bit of a 32-bit mask in porTamanho_.
        static_assert(N <= 32);
        // Zero would be read as the name at position 0, so the table needs its own empty mark.
        for (std::int8_t& c : porChave_)
            c = kNenhum;
        for (size_t i = 0; i < N; ++i) {
            if (nomes[i].size() < std::size(porTamanho_))
                porTamanho_[nomes[i].size()] |= std::uint32_t(1) << i;
            // The first name with a key stores its position; a second one turns the slot into
            // kVarios, and further ones leave it so.
            std::int8_t& c = porChave_[chave(nomes[i])];
            c = c == kNenhum ? std::int8_t(i) : kVarios;
        }
    }
    int posicao(std::string_view nome) const
    {
        // An empty name has no first character to read, and a length of 16 or more would index
        // past porTamanho_.
        if (nome.empty() || nome.size() >= std::size(porTamanho_))
            return -1;
        // A slot holding one position still needs the comparison, because an unknown name can
        // produce the same key as a listed one.
        const std::int8_t c = porChave_[chave(nome)];
        if (c >= 0)
            return mesmoNome(nomes_[size_t(c)], nome) ? c : -1;
        if (c == kNenhum)
            return -1;
        // The key is shared, so the names of this length are compared one by one; m &= m - 1 drops
        // the bit just tried. In kCamposIcms, CST and vBC both give 340 & 63 = 20. For length 3
        // the mask is 18 (bits 1 and 4), so looking up vBC compares CST first and then matches at
        // position 4.
        for (std::uint32_t m = porTamanho_[nome.size()]; m; m &= m - 1) {
            const int i = std::countr_zero(m);
            if (mesmoNome(nomes_[size_t(i)], nome))
                return i;
        }
        return -1;
    }

private:
    static constexpr std::int8_t kNenhum = -1, kVarios = -2;
    // The mask keeps the result below 64, the size of porChave_. The casts stop bytes above 127
    // from turning into negative numbers. ICMS45 gives 42 + 73 + 3 * 53 = 274, and 274 & 63 = 18.
    static size_t chave(std::string_view nome)
    {
        return (nome.size() * 7 + size_t(static_cast<unsigned char>(nome.front())) + 3 * size_t(static_cast<unsigned char>(nome.back()))) & 63;
    }
    std::span<const std::string_view> nomes_;
    // Bit i of entry n is set when name i has n characters.
    std::uint32_t porTamanho_[16] = {};
    // The position of the one name with that key, or kNenhum or kVarios.
    std::int8_t porChave_[64];
};

// By tax (Tributo's order), the alternatives and the fields.
const ListaNomes kNomes[4][2] = {{ListaNomes(kAlternativasIcms), ListaNomes(kCamposIcms)},
                                 {ListaNomes(kAlternativasIpi), ListaNomes(kCamposIpi)},
                                 {ListaNomes(kAlternativasPis), ListaNomes(kCamposPis)},
                                 {ListaNomes(kAlternativasCofins), ListaNomes(kCamposCofins)}};

constexpr size_t kAusente = size_t(-1);

// The position in the group's elements of the first alternative of each id (kAusente when absent).
template <size_t N>
void posicoesAlternativas(GrupoImposto g, size_t (&posicoes)[N])
{
    // Callers pass an uninitialised array, so it is filled before the scan.
    for (size_t& p : posicoes)
        p = kAusente;
    // Alternatives the reader does not know carry id -1 and are passed over; when a group is
    // repeated, the first occurrence counts.
    for (size_t e = 0; e < g.size(); ++e)
        if (g[e].nivel == 1 && g[e].id >= 0 && size_t(g[e].id) < N && posicoes[g[e].id] == kAusente)
            posicoes[g[e].id] = e;
}

// The fields of the alternative at `posicao` (the level-2 elements up to the next alternative), the
// first of each id; null for a field absent, all null for an absent alternative.
void camposAlternativa(GrupoImposto g, size_t posicao, const QByteArray* (&campos)[kMaximoCampos])
{
    // The same array is reused from group to group, so pointers left by an earlier alternative
    // must be cleared.
    for (const QByteArray*& c : campos)
        c = nullptr;
    if (posicao == kAusente)
        return;
    // Stops at the next level-1 element even when its name is unknown, so the fields of two
    // alternatives do not mix. The id is used as an index unchecked: level-2 elements must have a
    // valid one, as elementosImposto ensures by dropping unknown fields. The pointers refer into
    // the group's elements and last as long as they do.
    for (size_t e = posicao + 1; e < g.size() && g[e].nivel == 2; ++e)
        if (!campos[g[e].id])
            campos[g[e].id] = &g[e].texto;
}

// An absent field and an empty one give the same empty text.
QByteArray texto(const QByteArray* campo) { return campo ? *campo : QByteArray(); }

QByteArray* saida(IcmsLido& r, int i)
{
    QByteArray* campos[8] = {&r.AliquotaICMS,   &r.BaseICMS,   &r.ValorICMS,   &r.AliquotaICMSReducao,
                          &r.AliquotaICMSST, &r.BaseICMSST, &r.ValorICMSST, &r.AliquotaICMSReducaoST};
    return campos[i];
}

// A group of the ICMS tables as ids: its alternative, its tested field (-1: none) and its cells' fields
// (-1: empty; kLiteral: the cell's literal text).
constexpr short kLiteral = -2;
struct IdsGrupoIcms {
    short grupo = -1;
    short testado = -1;
    short celulas[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// Resolves the names of a group table to positions once, at start-up, so that reading an item
// works with small integers instead of searching names.
template <size_t N>
std::array<IdsGrupoIcms, N> idsDe(const GrupoIcms (&grupos)[N])
{
    const ListaNomes& alternativas = kNomes[0][0];
    const ListaNomes& campos = kNomes[0][1];
    std::array<IdsGrupoIcms, N> ids;
    for (size_t i = 0; i < N; ++i) {
        ids[i].grupo = short(alternativas.posicao(grupos[i].grupo));
        ids[i].testado = grupos[i].testado ? short(campos.posicao(grupos[i].testado)) : short(-1);
        for (int c = 0; c < 8; ++c) {
            const char* celula = grupos[i].celulas[c];
            // A cell with no place in kCamposIcms also becomes -1, the same as a null cell.
            ids[i].celulas[c] = !celula ? short(-1) : celula[0] == '=' ? kLiteral : short(campos.posicao(celula));
        }
    }
    return ids;
}

// Built from kNomes during static initialisation, which runs in order of definition within a
// source file; moving this above kNomes would read an unbuilt table.
const std::array<IdsGrupoIcms, std::size(kGruposIcmsNFe)> kIdsIcmsNFe = idsDe(kGruposIcmsNFe);
const std::array<IdsGrupoIcms, std::size(kGruposIcmsCTe)> kIdsIcmsCTe = idsDe(kGruposIcmsCTe);

// The group taken (its index in `grupos`) is written to `tomado` when given.
template <size_t N>
IcmsLido leGrupos(GrupoImposto g, const GrupoIcms (&grupos)[N], const std::array<IdsGrupoIcms, N>& ids, bool cte, size_t* tomado = nullptr)
{
    size_t posicoes[std::size(kAlternativasIcms)];
    posicoesAlternativas(g, posicoes);
    const QByteArray* campos[kMaximoCampos];
    for (size_t indice = 0; indice < N; ++indice) {
        const GrupoIcms& gr = grupos[indice];
        const IdsGrupoIcms& id = ids[indice];
        const size_t posicao = posicoes[id.grupo];
        // Only a row with a tested element can be skipped. An NF-e item whose sole group is ICMSST
        // fails the tests of the other rows, reaches ICMSSN900 with no fields, and comes out with
        // all outputs empty.
        if (gr.testado && posicao == kAusente)
            continue;
        camposAlternativa(g, posicao, campos);
        // A group whose tested element is empty is not the one the document uses.
        if (gr.testado && (!campos[id.testado] || campos[id.testado]->isEmpty()))
            continue;
        IcmsLido r;
        for (int i = 0; i < 8; ++i) {
            const short celula = id.celulas[i];
            // Skips the equals sign and points at the table's own characters without copying; they
            // are string literals, so they outlive the result.
            if (celula == kLiteral)
                *saida(r, i) = QByteArray::fromRawData(gr.celulas[i] + 1, qsizetype(std::strlen(gr.celulas[i] + 1)));
            else if (celula >= 0 && campos[celula])
                *saida(r, i) = *campos[celula];
        }
        // The CT-e code is the CST alone. For an NF-e the origin goes in front, so orig 0 with CST
        // 20 gives 020; rows tested by CSOSN, and the untested last row, give the CSOSN.
        if (cte)
            r.situacao = texto(campos[kCst]);
        else if (id.testado == kCst)
            r.situacao = texto(campos[kOrig]) + texto(campos[kCst]);
        else
            r.situacao = texto(campos[kCsosn]);
        if (tomado)
            *tomado = indice;
        return r;
    }
    // Reached with the CT-e table only, since the NF-e table ends in a row that is taken without a
    // test.
    return IcmsLido();
}

// PIS and COFINS, by group in kAlternativasPis' order: whether it carries rate and base, and value.
struct GrupoTributo {
    bool aliquotaEBase;
    bool valor;
};
// Runs parallel to kAlternativasPis and kAlternativasCofins: the NT group gives its code alone,
// the Qtde group its code and value.
const GrupoTributo kGruposPisCofins[] = {{true, true}, {false, false}, {true, true}, {false, true}};

TributoLido lePisCofins(GrupoImposto g)
{
    size_t posicoes[4];
    posicoesAlternativas(g, posicoes);
    const QByteArray* campos[kMaximoCampos];
    // Follows the order of the name list and not that of the document; a group with an empty CST
    // is passed over for the next one.
    for (size_t i = 0; i < 4; ++i) {
        if (posicoes[i] == kAusente)
            continue;
        camposAlternativa(g, posicoes[i], campos);
        if (!campos[0] || campos[0]->isEmpty())
            continue;
        TributoLido r;
        r.situacao = *campos[0];
        if (kGruposPisCofins[i].aliquotaEBase) {
            r.aliquota = texto(campos[1]);
            r.base = texto(campos[2]);
        }
        if (kGruposPisCofins[i].valor)
            r.valor = texto(campos[3]);
        return r;
    }
    return TributoLido();
}

} // namespace

int idElementoImposto(Tributo tributo, std::string_view nome, int nivel)
{
    // Relies on the order of the Tributo enumerators matching the rows of kNomes.
    return kNomes[int(tributo)][nivel == 1 ? 0 : 1].posicao(nome);
}

std::vector<ElementoImposto> elementosImposto(const pugi::xml_node& grupo, Tributo tributo)
{
    std::vector<ElementoImposto> elementos;
    for (pugi::xml_node alternativa = grupo.first_child(); alternativa; alternativa = alternativa.next_sibling()) {
        const std::string_view nome = nomeLocal(alternativa);
        // Text and other nodes without a name are not alternatives.
        if (nome.empty())
            continue;
        // An unknown alternative is kept with id -1, because it must end the fields of the one
        // before it.
        elementos.push_back({QByteArray(), short(idElementoImposto(tributo, nome, 1)), 1});
        for (pugi::xml_node campo = alternativa.first_child(); campo; campo = campo.next_sibling())
            if (const int id = idElementoImposto(tributo, nomeLocal(campo), 2); id >= 0)
                elementos.push_back({textoXml(campo), short(id), 2});
    }
    return elementos;
}

IcmsLido lerICMSNFe(GrupoImposto icms) { return leGrupos(icms, kGruposIcmsNFe, kIdsIcmsNFe, false); }

IcmsLido lerICMSNFe(const pugi::xml_node& icms) { return lerICMSNFe(elementosImposto(icms, Tributo::Icms)); }

IcmsLido lerICMSNFe200(GrupoImposto icms)
{
    // The starting value is not relied on: with the NF-e table a row is taken on each call, and
    // its index is written here.
    size_t tomado = 0;
    IcmsLido r = leGrupos(icms, kGruposIcmsNFe, kIdsIcmsNFe, false, &tomado);
    r.AliquotaICMSReducao.clear();
    r.AliquotaICMSReducaoST.clear();
    // The shared table reads ICMS40's value from vICMSDeson, so the fields of that group are
    // gathered again to take vICMS in its place, or an empty text if it is absent.
    if (std::string_view(kGruposIcmsNFe[tomado].grupo) == "ICMS40") {
        size_t posicoes[std::size(kAlternativasIcms)];
        posicoesAlternativas(icms, posicoes);
        const QByteArray* campos[kMaximoCampos];
        camposAlternativa(icms, posicoes[kIdsIcmsNFe[tomado].grupo], campos);
        r.ValorICMS = texto(campos[kNomes[0][1].posicao("vICMS")]);
    }
    return r;
}

IcmsLido lerICMSCTe(const pugi::xml_node& imp)
{
    return leGrupos(elementosImposto(noEm(imp, "ICMS"), Tributo::Icms), kGruposIcmsCTe, kIdsIcmsCTe, true);
}

TributoLido lerIPINFe(GrupoImposto ipi)
{
    size_t posicoes[2];
    posicoesAlternativas(ipi, posicoes);
    const QByteArray* campos[kMaximoCampos];
    TributoLido r;
    camposAlternativa(ipi, posicoes[0], campos);
    // A non-empty CST in IPINT settles the result, even if IPITrib is present too; otherwise the
    // array is refilled from the second alternative.
    if (campos[0] && !campos[0]->isEmpty()) {
        r.situacao = *campos[0];
        return r;
    }
    camposAlternativa(ipi, posicoes[1], campos);
    if (!campos[0] || campos[0]->isEmpty())
        return r;
    r.situacao = *campos[0];
    r.aliquota = texto(campos[1]);
    r.base = texto(campos[2]);
    r.valor = texto(campos[3]);
    return r;
}

TributoLido lerIPINFe(const pugi::xml_node& ipi) { return lerIPINFe(elementosImposto(ipi, Tributo::Ipi)); }

TributoLido lerCOFINSNFe(GrupoImposto cofins) { return lePisCofins(cofins); }

TributoLido lerCOFINSNFe(const pugi::xml_node& cofins) { return lerCOFINSNFe(elementosImposto(cofins, Tributo::Cofins)); }

TributoLido lerPISNFe(GrupoImposto pis) { return lePisCofins(pis); }

TributoLido lerPISNFe(const pugi::xml_node& pis) { return lerPISNFe(elementosImposto(pis, Tributo::Pis)); }

} // namespace kavro::xmlimport
