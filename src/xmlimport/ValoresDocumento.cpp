#include "xmlimport/ValoresDocumento.h"

#include "core/LimiteArquivoXml.h"
#include "platform/core/Exceptions.h"
#include "platform/xml/Xml.h"
#include "xmlimport/DocumentoXml.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace kavro::xmlimport {

namespace {

bool digito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

QString textoDefeito(DefeitoValor defeito, const QString& texto, FormatoDecimal formato)
{
    switch (defeito) {
    case DefeitoValor::Vazio:
        return QStringLiteral("o valor está vazio ou ausente");
    case DefeitoValor::Negativo:
        return QStringLiteral("o valor \"%1\" é negativo").arg(texto);
    case DefeitoValor::Digitos:
        return QStringLiteral("o valor \"%1\" tem mais algarismos do que o leiaute permite (%2 inteiros e %3 decimais)")
            .arg(texto)
            .arg(formato.inteiros)
            .arg(formato.decimais);
    case DefeitoValor::Data:
        return QStringLiteral("\"%1\" não é uma data AAAA-MM-DD entre 2000 e 2099").arg(texto);
    case DefeitoValor::Formato:
    case DefeitoValor::Nenhum:
        break;
    }
    return QStringLiteral("o valor \"%1\" não é um número escrito com algarismos e ponto decimal").arg(texto);
}

bool digitoAscii(char c) { return c >= '0' && c <= '9'; }
bool espaco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The defect of a decimal text of the layout, read on its bytes (no conversion).
DefeitoValor defeitoDecimal(const char* inicio, const char* fim, FormatoDecimal formato)
{
    while (inicio < fim && espaco(*inicio))
        ++inicio;
    while (fim > inicio && espaco(fim[-1]))
        --fim;
    if (inicio == fim)
        return DefeitoValor::Vazio;
    const char* p = inicio;
    if (*p == '-')
        return p + 1 < fim && digitoAscii(p[1]) ? DefeitoValor::Negativo : DefeitoValor::Formato;
    int inteiros = 0, zerosIniciais = 0;
    bool significativo = false;
    for (; p < fim && digitoAscii(*p); ++p) {
        ++inteiros;
        if (*p != '0')
            significativo = true;
        else if (!significativo)
            ++zerosIniciais;
    }
    int decimais = 0;
    if (p < fim && *p == '.') {
        ++p;
        for (; p < fim && digitoAscii(*p); ++p)
            ++decimais;
        if (decimais == 0)
            return DefeitoValor::Formato;
    }
    if (p != fim || inteiros == 0)
        return DefeitoValor::Formato;
    // Leading zeros are no digit of the value.
    const int significativos = std::max(1, inteiros - zerosIniciais);
    if (significativos > formato.inteiros || decimais > formato.decimais)
        return DefeitoValor::Digitos;
    return DefeitoValor::Nenhum;
}

QString textoDeBytes(std::string_view texto) { return QString::fromUtf8(texto.data(), qsizetype(texto.size())); }

DefeitoValor defeitoDecimal(const QByteArray& texto, FormatoDecimal formato)
{
    return defeitoDecimal(texto.constData(), texto.constData() + texto.size(), formato);
}

// The layout's format of a leaf below a tax group, by the layout's naming: v* amounts, p* rates, the
// per-unit quantities and rates of the specific regimes; codes are not numbers and have none.
std::optional<FormatoDecimal> formatoImposto(std::string_view nome)
{
    const auto maiuscula = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (mesmoNome(nome, "qBCProd") || mesmoNome(nome, "qUnid"))
        return kQuantidadeBaseXml;
    if (mesmoNome(nome, "vAliqProd") || mesmoNome(nome, "vUnid"))
        return FormatoDecimal{11, 4};
    if (nome.size() >= 2 && nome[0] == 'p' && maiuscula(nome[1]))
        return kAliquotaXml;
    if (nome.size() >= 2 && nome[0] == 'v' && maiuscula(nome[1]))
        return kValorXml;
    return std::nullopt;
}

QString caminhoAte(const pugi::xml_node& de, const pugi::xml_node& ate)
{
    QString caminho;
    for (pugi::xml_node n = ate; n && n != de; n = n.parent())
        caminho.prepend(QLatin1Char('/') + xml::localName(n));
    return caminho;
}

// The position of a group in the message ("item 3"); empty for the header's groups.
QString textoPosicao(const char* tipoPosicao, int numero)
{
    return tipoPosicao ? QStringLiteral("%1 %2").arg(QLatin1String(tipoPosicao)).arg(numero) : QString();
}

// The first leaf below a tax group, in document order, whose value the layout does not allow, found by
// pugixml's traversal (document order, a loop inside the library). With `item`, the same traversal
// keeps the elements of the first ICMS, IPI, PIS and COFINS below the group (det/imposto) for the tax
// readers, and goes on to the end after a refusal; without, the first refusal stops it.
struct FolhasImposto : pugi::xml_tree_walker {
    ItemXml* item = nullptr;
    bool verifica = true;
    int tributo = -1;             // the group whose elements are being kept; -1: none
    pugi::xml_node recusada;
    QByteArray texto;
    DefeitoValor defeito = DefeitoValor::Nenhum;
    FormatoDecimal formato = kDecimalXml;

    void fechaTributo()
    {
        if (tributo >= 0)
            item->faixas[tributo].fim = unsigned(item->elementosImpostos.size());
        tributo = -1;
    }
    bool for_each(pugi::xml_node& n) override
    {
        // a text node's name is empty
        const std::string_view nome = nomeLocal(n);
        if (nome.empty())
            return true;
        const int nivel = item ? depth() : 0;
        if (item && nivel == 0) {
            fechaTributo();
            static constexpr std::string_view kTributos[] = {"ICMS", "IPI", "PIS", "COFINS"};
            for (int t = 0; t < 4; ++t)
                if (mesmoNome(kTributos[t], nome) && !(achados & (1u << t))) {
                    achados |= 1u << t;
                    tributo = t;
                    item->faixas[t].inicio = unsigned(item->elementosImpostos.size());
                }
        }
        const pugi::xml_node filho = n.first_child();
        const pugi::xml_node_type tipoFilho = filho.type();
        int id = -1;
        if (tributo >= 0 && nivel == 1)
            item->elementosImpostos.push_back({QByteArray(), short(idElementoImposto(Tributo(tributo), nome, 1)), 1});
        else if (tributo >= 0 && nivel == 2)
            id = idElementoImposto(Tributo(tributo), nome, 2);
        // Every element named as a value is checked on its text as the readers take it, whatever
        // comes before or among it (a child element does not make it a group).
        const std::optional<FormatoDecimal> f = verifica ? formatoImposto(nome) : std::nullopt;
        if (!f && id < 0)
            return true;
        QByteArray valor = textoXml(n, filho, tipoFilho);
        if (f) {
            const DefeitoValor d = defeitoDecimal(valor, *f);
            if (d != DefeitoValor::Nenhum) {
                recusada = n;
                texto = valor;
                defeito = d;
                formato = *f;
                verifica = false;
                if (!item)
                    return false;
            }
        }
        if (id >= 0)
            item->elementosImpostos.push_back({std::move(valor), short(id), 2});
        return true;
    }

private:
    unsigned achados = 0;
};

// The refusal the traversal found, naming the group (nomeGrupo and the path down to the leaf's
// parent); empty when there is none.
QString recusaFolhas(const FolhasImposto& folhas, const pugi::xml_node& grupo, const QString& nomeGrupo, const char* tipoPosicao, int numero)
{
    if (!folhas.recusada)
        return {};
    return mensagemValorInvalido(nomeGrupo + caminhoAte(grupo, folhas.recusada.parent()), textoPosicao(tipoPosicao, numero),
                                 textoDeBytes(nomeLocal(folhas.recusada)), QString::fromUtf8(folhas.texto), folhas.defeito, folhas.formato);
}

// The refusal of the first leaf below a tax group whose value the layout does not allow; empty when
// there is none.
QString recusaFolhasImposto(const pugi::xml_node& grupo, const QString& nomeGrupo, const char* tipoPosicao, int numero)
{
    if (grupo.type() == pugi::node_null)
        return {};
    FolhasImposto folhas;
    pugi::xml_node raiz = grupo;
    raiz.traverse(folhas);
    return recusaFolhas(folhas, grupo, nomeGrupo, tipoPosicao, numero);
}

// The walk over one document, with the position of the group being read (its kind and number, made
// into text only for a refusal).
class Verificacao {
public:
    void decimal(const pugi::xml_node& pai, const char* campo, FormatoDecimal formato, bool obrigatorio)
    {
        decimalNo(noEm(pai, campo), campo, formato, obrigatorio);
    }
    void data(const pugi::xml_node& pai, const char* campo, bool obrigatorio)
    {
        const pugi::xml_node n = noEm(pai, campo);
        if (!n) {
            if (obrigatorio)
                recusa(campo, QString(), DefeitoValor::Vazio, kDecimalXml);
            return;
        }
        const QString texto = xml::text(n);
        if (texto.trimmed().isEmpty())
            recusa(campo, texto, DefeitoValor::Vazio, kDecimalXml);
        if (!dataLeiauteXml(texto))
            recusa(campo, texto, DefeitoValor::Data, kDecimalXml);
    }
    // The leaf elements below a tax group (recusaFolhasImposto).
    void impostos(const pugi::xml_node& grupo, const QString& nomeGrupo)
    {
        const QString mensagem = recusaFolhasImposto(grupo, nomeGrupo, tipoPosicao_, numero_);
        if (!mensagem.isEmpty())
            throw Error(mensagem);
    }
    void grupo(const QString& nome, const char* tipoPosicao = nullptr, int numero = 0)
    {
        grupo_ = nome;
        tipoPosicao_ = tipoPosicao;
        numero_ = numero;
    }

private:
    void decimalNo(const pugi::xml_node& n, std::string_view campo, FormatoDecimal formato, bool obrigatorio)
    {
        if (!n) {
            if (obrigatorio)
                recusa(campo, QString(), DefeitoValor::Vazio, formato);
            return;
        }
        const QByteArray texto = textoXml(n);
        const DefeitoValor defeito = defeitoDecimal(texto, formato);
        if (defeito != DefeitoValor::Nenhum)
            recusa(campo, QString::fromUtf8(texto), defeito, formato);
    }
    [[noreturn]] void recusa(std::string_view campo, const QString& texto, DefeitoValor defeito, FormatoDecimal formato)
    {
        throw Error(mensagemValorInvalido(grupo_, textoPosicao(tipoPosicao_, numero_), textoDeBytes(campo), texto, defeito, formato));
    }

    QString grupo_;
    const char* tipoPosicao_ = nullptr;
    int numero_ = 0;
};

void verificaCobranca(Verificacao& v, const pugi::xml_node& cobr, const QString& prefixo)
{
    if (!cobr)
        return;
    if (const pugi::xml_node fat = noEm(cobr, "fat")) {
        v.grupo(prefixo + QStringLiteral("cobr/fat"));
        for (const char* c : {"vOrig", "vDesc", "vLiq"})
            v.decimal(fat, c, kValorXml, false);
    }
    int n = 0;
    for (const pugi::xml_node& dup : filhos(cobr, "dup")) {
        v.grupo(prefixo + QStringLiteral("cobr/dup"), "duplicata", ++n);
        v.decimal(dup, "vDup", kValorXml, false);
        v.data(dup, "dVenc", false);
    }
}

void verificaNotasReferenciadas(Verificacao& v, const pugi::xml_node& pai, const QString& nomeGrupo)
{
    int n = 0;
    for (const pugi::xml_node& nf : filhos(pai, "infNF")) {
        v.grupo(nomeGrupo, "documento", ++n);
        for (const char* c : {"vBC", "vICMS", "vBCST", "vST", "vProd", "vNF"})
            v.decimal(nf, c, kValorXml, false);
        v.data(nf, "dEmi", false);
    }
}

// The value of the node's first attribute of that name without prefix, as a view; empty when absent.
QByteArray atributoXml(const pugi::xml_node& node, std::string_view localName)
{
    // A null attribute's name is empty, and a parsed one's never is: the end of the list is told by it.
    for (pugi::xml_attribute a = node.first_attribute();; a = a.next_attribute()) {
        std::string_view nome = a.name();
        if (nome.empty())
            return {};
        if (const size_t p = nome.find(':'); p != std::string_view::npos)
            nome = nome.substr(p + 1);
        if (mesmoNome(nome, localName)) {
            const char* valor = a.value();
            return QByteArray::fromRawData(valor, qsizetype(std::strlen(valor)));
        }
    }
}

// The item number written with ASCII digits alone, 1 to 990: read on its bytes.
bool numeroItemSimples(const QByteArray& nItem)
{
    std::string_view valor(nItem.constData(), size_t(nItem.size()));
    while (!valor.empty() && espaco(valor.front()))
        valor.remove_prefix(1);
    while (!valor.empty() && espaco(valor.back()))
        valor.remove_suffix(1);
    if (valor.empty() || valor.size() > 9)
        return false;
    int numero = 0;
    for (char c : valor) {
        if (!digitoAscii(c))
            return false;
        numero = numero * 10 + (c - '0');
    }
    return numero >= 1 && numero <= kMaximoItensNFe;
}

// The refusal of an item number that is not one of 1 to 990; empty when it is.
QString recusaNumeroItem(const QByteArray& valor, int posicaoItem)
{
    if (numeroItemSimples(valor))
        return {};
    const QString nItem = QString::fromUtf8(valor).trimmed();
    bool inteiro = false;
    const int numero = nItem.toInt(&inteiro);
    bool soAlgarismos = !nItem.isEmpty();
    for (QChar c : nItem)
        soAlgarismos = soAlgarismos && digito(c);
    if (inteiro && soAlgarismos && numero >= 1 && numero <= kMaximoItensNFe)
        return {};
    return QStringLiteral("Valor inválido no XML: grupo \"det\", %1, atributo \"nItem\": \"%2\" não é um número de item de 1 a 990.")
        .arg(textoPosicao("item", posicaoItem), nItem);
}

// The number of an item whose nItem recusaNumeroItem took: its ASCII digits read on the bytes, any
// other digits through the text.
int numeroItem(const QByteArray& nItem)
{
    std::string_view valor(nItem.constData(), size_t(nItem.size()));
    while (!valor.empty() && espaco(valor.front()))
        valor.remove_prefix(1);
    while (!valor.empty() && espaco(valor.back()))
        valor.remove_suffix(1);
    int numero = 0;
    for (char c : valor) {
        if (!digitoAscii(c))
            return QString::fromUtf8(nItem).trimmed().toInt();
        numero = numero * 10 + (c - '0');
    }
    return numero;
}

// The fields of det/prod one walk of an item looks for: the values first, in the order they are
// checked, then the texts the import reads; where the item keeps each (nullptr: checked only).
struct CampoProduto {
    std::string_view nome;
    QByteArray CamposItemXml::*saida;
    bool valor;
    FormatoDecimal formato;
    bool obrigatorio;
};

const CampoProduto kCamposProduto[] = {
    {"qCom", &CamposItemXml::qCom, true, kQuantidadeXml, true},
    {"vUnCom", &CamposItemXml::vUnCom, true, kUnitarioXml, true},
    {"vProd", &CamposItemXml::vProd, true, kValorXml, true},
    {"qTrib", nullptr, true, kQuantidadeXml, false},
    {"vUnTrib", nullptr, true, kUnitarioXml, false},
    {"vFrete", &CamposItemXml::vFrete, true, kValorXml, false},
    {"vSeg", nullptr, true, kValorXml, false},
    {"vDesc", &CamposItemXml::vDesc, true, kValorXml, false},
    {"vOutro", &CamposItemXml::vOutro, true, kValorXml, false},
    {"cProd", &CamposItemXml::cProd, false, kDecimalXml, false},
    {"xProd", &CamposItemXml::xProd, false, kDecimalXml, false},
    {"CFOP", &CamposItemXml::CFOP, false, kDecimalXml, false},
    {"uCom", &CamposItemXml::uCom, false, kDecimalXml, false},
    {"xPed", &CamposItemXml::xPed, false, kDecimalXml, false},
};
constexpr size_t kQuantosCamposProduto = std::size(kCamposProduto);
static_assert(kQuantosCamposProduto <= 32);

// det/prod in one pass over its children (the first of each name): the item's fields kept, its values
// checked in the table's order, the first refused written to the item.
void leProduto(const pugi::xml_node& prod, int posicaoItem, ItemXml& item)
{
    QByteArray textos[kQuantosCamposProduto];
    std::uint32_t presentes = 0;
    primeirosDosFilhos<true>(
        prod, 0, kQuantosCamposProduto, [](size_t i) { return kCamposProduto[i].nome; },
        [&](size_t i, const pugi::xml_node& c) {
            textos[i] = textoXml(c);
            presentes |= std::uint32_t(1) << i;
        });
    for (size_t i = 0; i < kQuantosCamposProduto && item.recusa.isEmpty(); ++i) {
        const CampoProduto& campo = kCamposProduto[i];
        if (!campo.valor)
            continue;
        const bool presente = presentes & (std::uint32_t(1) << i);
        if (!presente && !campo.obrigatorio)
            continue;
        const DefeitoValor defeito = presente ? defeitoDecimal(textos[i], campo.formato) : DefeitoValor::Vazio;
        if (defeito != DefeitoValor::Nenhum)
            item.recusa = mensagemValorInvalido(QStringLiteral("det/prod"), textoPosicao("item", posicaoItem), textoDeBytes(campo.nome),
                                                QString::fromUtf8(textos[i]), defeito, campo.formato);
    }
    for (size_t i = 0; i < kQuantosCamposProduto; ++i)
        if (kCamposProduto[i].saida)
            item.campos.*kCamposProduto[i].saida = std::move(textos[i]);
    // The supplier's code is kept whole, so it may have no more characters than the layout's.
    const QByteArray& cProd = item.campos.cProd;
    if (item.recusa.isEmpty() && cProd.size() > kTamanhoCodigoProduto) {
        // A character is a UTF-8 byte other than a continuation byte.
        qsizetype caracteres = 0;
        for (char c : cProd)
            caracteres += (uchar(c) & 0xC0) != 0x80;
        if (caracteres > kTamanhoCodigoProduto)
            item.recusa = QStringLiteral("Valor inválido no XML: grupo \"det/prod\", %1, campo \"cProd\": o código tem %2 caracteres, e o leiaute "
                                         "permite até %3.")
                              .arg(textoPosicao("item", posicaoItem))
                              .arg(caracteres)
                              .arg(kTamanhoCodigoProduto);
    }
}

void verificaNFe(Verificacao& v, const DocumentoXml& d)
{
    const pugi::xml_node ide = d.grupos.ide;
    v.grupo(QStringLiteral("ide"));
    // dhEmi from the layout 3.10 on, dEmi before it; an absent date is typed by the clerk.
    v.data(ide, noEm(ide, "dEmi") && !noEm(ide, "dhEmi") ? "dEmi" : "dhEmi", false);
    v.data(ide, noEm(ide, "dSaiEnt") ? "dSaiEnt" : "dhSaiEnt", false);

    // The items' values were checked as each was read, at the parse (leItemXml).
    for (const ItemXml& item : d.itens)
        if (!item.recusa.isEmpty())
            throw Error(item.recusa);

    const pugi::xml_node totais = noEm(d.grupos.total, "ICMSTot");
    v.grupo(QStringLiteral("total/ICMSTot"));
    for (pugi::xml_node c = totais.first_child(); c; c = c.next_sibling()) {
        const std::string_view nome = nomeLocal(c);
        if (!nome.empty() && nome.front() == 'v')
            v.decimal(totais, std::string(nome).c_str(), kValorXml, false);
    }
    v.decimal(totais, "vProd", kValorXml, true);
    v.decimal(totais, "vNF", kValorXml, true);

    int volume = 0;
    for (const pugi::xml_node& vol : filhos(d.grupos.transp, "vol")) {
        v.grupo(QStringLiteral("transp/vol"), "volume", ++volume);
        v.decimal(vol, "pesoL", kPesoXml, false);
        v.decimal(vol, "pesoB", kPesoXml, false);
    }
    verificaCobranca(v, d.grupos.cobr, QString());
}

void verificaCTe(Verificacao& v, const DocumentoXml& d)
{
    v.grupo(QStringLiteral("ide"));
    v.data(d.grupos.ide, "dhEmi", false);
    v.data(d.grupos.ide, "dEmi", false);
    const pugi::xml_node prestacao = d.grupos.vPrest;
    v.grupo(QStringLiteral("vPrest"));
    v.decimal(prestacao, "vTPrest", kValorXml, true);
    v.decimal(prestacao, "vRec", kValorXml, false);
    int componente = 0;
    for (const pugi::xml_node& comp : filhos(prestacao, "Comp")) {
        v.grupo(QStringLiteral("vPrest/Comp"), "componente", ++componente);
        v.decimal(comp, "vComp", kValorXml, false);
    }
    v.grupo(QStringLiteral("imp"));
    v.impostos(d.grupos.imp, QStringLiteral("imp"));
    const pugi::xml_node norm = d.grupos.infCTeNorm;
    v.grupo(QStringLiteral("infCTeNorm/infCarga"));
    v.decimal(norm, "infCarga/vCarga", kValorXml, false);
    verificaNotasReferenciadas(v, noEm(norm, "infDoc"), QStringLiteral("infCTeNorm/infDoc/infNF"));
    verificaNotasReferenciadas(v, d.grupos.rem, QStringLiteral("rem/infNF"));
    verificaCobranca(v, noEm(norm, "cobr"), QStringLiteral("infCTeNorm/"));
}

} // namespace

ItemXml leItemXml(const pugi::xml_node& det, int posicao)
{
    ItemXml item;
    item.det = det;
    item.campos.nItem = atributoXml(det, "nItem");
    item.recusa = recusaNumeroItem(item.campos.nItem, posicao);
    pugi::xml_node prod, imposto;
    primeirosFilhos(det, {{"prod", &prod}, {"imposto", &imposto}});
    leProduto(prod, posicao, item);
    // One traversal of det/imposto checks its leaves (unless the item is refused already) and keeps
    // its tax groups' elements.
    if (imposto.type() == pugi::node_null)
        return item;
    FolhasImposto folhas;
    folhas.item = &item;
    folhas.verifica = item.recusa.isEmpty();
    item.elementosImpostos.reserve(32);
    imposto.traverse(folhas);
    folhas.fechaTributo();
    if (item.recusa.isEmpty())
        item.recusa = recusaFolhas(folhas, imposto, QStringLiteral("det/imposto"), "item", posicao);
    return item;
}

void ItensNumerados::recusaRepetido(ItemXml& item, int posicao)
{
    if (!item.recusa.isEmpty())
        return;
    const int numero = numeroItem(item.campos.nItem);
    if (numero < 1 || numero > kMaximoItensNFe)
        return;
    if (vistos_.test(size_t(numero)))
        item.recusa = QStringLiteral("Valor inválido no XML: grupo \"det\", %1, atributo \"nItem\": o número de item %2 já é o de "
                                     "outro item; cada item da NF-e tem um número próprio.")
                          .arg(textoPosicao("item", posicao))
                          .arg(numero);
    vistos_.set(size_t(numero));
}

std::optional<double> numeroXml(QStringView texto, FormatoDecimal formato, DefeitoValor* defeito)
{
    const QByteArray bytes = texto.toUtf8();
    const DefeitoValor d = defeitoDecimal(bytes.constData(), bytes.constData() + bytes.size(), formato);
    if (defeito)
        *defeito = d;
    if (d != DefeitoValor::Nenhum)
        return std::nullopt;
    const double v = std::strtod(bytes.constData(), nullptr);
    if (!std::isfinite(v)) {
        if (defeito)
            *defeito = DefeitoValor::Digitos;
        return std::nullopt;
    }
    return v;
}

std::optional<QDate> dataLeiauteXml(QStringView texto)
{
    const QStringView t = texto.trimmed();
    if (t.size() < 10 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-'))
        return std::nullopt;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!digito(t[i]))
            return std::nullopt;
    // A date-time goes on with "T" and the time; a plain date ends there.
    if (t.size() > 10 && t[10] != QLatin1Char('T'))
        return std::nullopt;
    const QDate d(t.left(4).toInt(), t.mid(5, 2).toInt(), t.mid(8, 2).toInt());
    if (!d.isValid() || d.year() < 2000 || d.year() > 2099)
        return std::nullopt;
    return d;
}

QString mensagemValorInvalido(const QString& grupo, const QString& posicao, const QString& campo, const QString& texto,
                              DefeitoValor defeito, FormatoDecimal formato)
{
    return QStringLiteral("Valor inválido no XML: grupo \"%1\"%2, campo \"%3\": %4.")
        .arg(grupo, posicao.isEmpty() ? QString() : QStringLiteral(", ") + posicao, campo, textoDefeito(defeito, texto, formato));
}

qint64 limiteTamanhoXml() { return core::limiteTamanhoXml(); }

void verificaTamanhoXml(qint64 bytes)
{
    const qint64 limite = limiteTamanhoXml();
    if (bytes > limite)
        throw Error(QStringLiteral("O XML informado tem %1 bytes: a importação aceita arquivos de até %2 MB.").arg(bytes).arg(limite / (1024 * 1024)));
}

void verificaTamanhoXml(const QString& texto)
{
    // A character takes at least one byte; the exact size only when the count comes near the bound.
    if (texto.size() > limiteTamanhoXml() / 3)
        verificaTamanhoXml(qint64(texto.toUtf8().size()));
}

void verificaQuantidadeItens(const DocumentoXml& documento)
{
    if (documento.cte || !documento.inf)
        return;
    const qsizetype itens = qsizetype(documento.itens.size());
    if (itens > kMaximoItensNFe)
        throw Error(QStringLiteral("O XML informado tem %1 itens: o leiaute da NF-e permite no máximo %2 itens (det). Chave de Acesso: %3")
                        .arg(itens)
                        .arg(kMaximoItensNFe)
                        .arg(documento.chave()));
}

void verificaValoresDocumento(const DocumentoXml& documento)
{
    if (!documento.inf)
        return;
    Verificacao v;
    if (documento.cte)
        verificaCTe(v, documento);
    else
        verificaNFe(v, documento);
}

} // namespace kavro::xmlimport
