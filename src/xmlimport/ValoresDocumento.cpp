#include "xmlimport/ValoresDocumento.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"
#include "platform/xml/Xml.h"
#include "xmlimport/DocumentoXml.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// The element's own text as bytes: its single text child, else the whole text in `apoio`.
const char* textoBruto(const pugi::xml_node& n, QByteArray& apoio)
{
    const pugi::xml_node c = n.first_child();
    if (!c)
        return "";
    if (!c.next_sibling() && c.type() == pugi::node_pcdata)
        return c.value();
    apoio = xml::text(n).toUtf8();
    return apoio.constData();
}

// The walk over one document, with the position of the group being read.
class Verificacao {
public:
    void decimal(const pugi::xml_node& pai, const char* campo, FormatoDecimal formato, bool obrigatorio)
    {
        const pugi::xml_node n = noEm(pai, campo);
        if (!n) {
            if (obrigatorio)
                recusa(campo, QString(), DefeitoValor::Vazio, formato);
            return;
        }
        QByteArray apoio;
        const char* texto = textoBruto(n, apoio);
        const DefeitoValor defeito = defeitoDecimal(texto, texto + std::strlen(texto), formato);
        if (defeito != DefeitoValor::Nenhum)
            recusa(campo, QString::fromUtf8(texto), defeito, formato);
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
    // The leaf elements below a tax group, by the layout's naming: v* amounts, p* rates, the
    // per-unit quantities and rates of the specific regimes; codes are not numbers and are left out.
    void impostos(const pugi::xml_node& grupo, const QString& nomeGrupo)
    {
        percorreElementos(grupo, [&](const pugi::xml_node& n) {
            if (n.first_child() && n.first_child().type() == pugi::node_element)
                return true;
            const char* nome = n.name();
            if (const char* p = std::strchr(nome, ':'))
                nome = p + 1;
            const std::optional<FormatoDecimal> formato = formatoImposto(nome);
            if (!formato)
                return true;
            QByteArray apoio;
            const char* texto = textoBruto(n, apoio);
            const DefeitoValor defeito = defeitoDecimal(texto, texto + std::strlen(texto), *formato);
            if (defeito != DefeitoValor::Nenhum) {
                grupo_ = nomeGrupo + caminhoAte(grupo, n.parent());
                recusa(nome, QString::fromUtf8(texto), defeito, *formato);
            }
            return true;
        });
    }
    void grupo(const QString& nome, const QString& posicao = QString())
    {
        grupo_ = nome;
        posicao_ = posicao;
    }

private:
    static std::optional<FormatoDecimal> formatoImposto(const char* nome)
    {
        const auto maiuscula = [](char c) { return c >= 'A' && c <= 'Z'; };
        if (std::strcmp(nome, "qBCProd") == 0 || std::strcmp(nome, "qUnid") == 0)
            return kQuantidadeBaseXml;
        if (std::strcmp(nome, "vAliqProd") == 0 || std::strcmp(nome, "vUnid") == 0)
            return FormatoDecimal{11, 4};
        if (nome[0] == 'p' && maiuscula(nome[1]))
            return kAliquotaXml;
        if (nome[0] == 'v' && maiuscula(nome[1]))
            return kValorXml;
        return std::nullopt;
    }
    static QString caminhoAte(const pugi::xml_node& de, const pugi::xml_node& ate)
    {
        QString caminho;
        for (pugi::xml_node n = ate; n && n != de; n = n.parent())
            caminho.prepend(QLatin1Char('/') + xml::localName(n));
        return caminho;
    }
    [[noreturn]] void recusa(const char* campo, const QString& texto, DefeitoValor defeito, FormatoDecimal formato)
    {
        throw Error(mensagemValorInvalido(grupo_, posicao_, QString::fromUtf8(campo), texto, defeito, formato));
    }

    QString grupo_;
    QString posicao_;
};

QString posicao(const char* nome, int n) { return QStringLiteral("%1 %2").arg(QLatin1String(nome)).arg(n); }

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
        v.grupo(prefixo + QStringLiteral("cobr/dup"), posicao("duplicata", ++n));
        v.decimal(dup, "vDup", kValorXml, false);
        v.data(dup, "dVenc", false);
    }
}

void verificaNotasReferenciadas(Verificacao& v, const pugi::xml_node& pai, const QString& nomeGrupo)
{
    int n = 0;
    for (const pugi::xml_node& nf : filhos(pai, "infNF")) {
        v.grupo(nomeGrupo, posicao("documento", ++n));
        for (const char* c : {"vBC", "vICMS", "vBCST", "vST", "vProd", "vNF"})
            v.decimal(nf, c, kValorXml, false);
        v.data(nf, "dEmi", false);
    }
}

void verificaNFe(Verificacao& v, const pugi::xml_node& inf)
{
    const pugi::xml_node ide = noEm(inf, "ide");
    v.grupo(QStringLiteral("ide"));
    // dhEmi from the layout 3.10 on, dEmi before it; an absent date is typed by the clerk.
    v.data(ide, noEm(ide, "dEmi") && !noEm(ide, "dhEmi") ? "dEmi" : "dhEmi", false);
    v.data(ide, noEm(ide, "dSaiEnt") ? "dSaiEnt" : "dhSaiEnt", false);

    int posicaoItem = 0;
    for (pugi::xml_node det = inf.first_child(); det; det = det.next_sibling()) {
        if (!ehElemento(det, "det"))
            continue;
        const QString item = posicao("item", ++posicaoItem);
        const QString nItem = xml::attribute(det, "nItem").trimmed();
        bool inteiro = false;
        const int numero = nItem.toInt(&inteiro);
        bool soAlgarismos = !nItem.isEmpty();
        for (QChar c : nItem)
            soAlgarismos = soAlgarismos && digito(c);
        if (!inteiro || !soAlgarismos || numero < 1 || numero > 990)
            throw Error(QStringLiteral("Valor inválido no XML: grupo \"det\", %1, atributo \"nItem\": \"%2\" não é um número de item de 1 a 990.")
                            .arg(item, nItem));
        const pugi::xml_node prod = noEm(det, "prod");
        v.grupo(QStringLiteral("det/prod"), item);
        v.decimal(prod, "qCom", kQuantidadeXml, true);
        v.decimal(prod, "vUnCom", kUnitarioXml, true);
        v.decimal(prod, "vProd", kValorXml, true);
        v.decimal(prod, "qTrib", kQuantidadeXml, false);
        v.decimal(prod, "vUnTrib", kUnitarioXml, false);
        for (const char* c : {"vFrete", "vSeg", "vDesc", "vOutro"})
            v.decimal(prod, c, kValorXml, false);
        v.impostos(noEm(det, "imposto"), QStringLiteral("det/imposto"));
    }

    const pugi::xml_node totais = noEm(inf, "total/ICMSTot");
    v.grupo(QStringLiteral("total/ICMSTot"));
    for (pugi::xml_node c = totais.first_child(); c; c = c.next_sibling()) {
        const QString nome = xml::localName(c);
        if (nome.startsWith(QLatin1Char('v')))
            v.decimal(totais, nome.toUtf8().constData(), kValorXml, false);
    }
    v.decimal(totais, "vProd", kValorXml, true);
    v.decimal(totais, "vNF", kValorXml, true);

    int volume = 0;
    for (const pugi::xml_node& vol : filhos(noEm(inf, "transp"), "vol")) {
        v.grupo(QStringLiteral("transp/vol"), posicao("volume", ++volume));
        v.decimal(vol, "pesoL", kPesoXml, false);
        v.decimal(vol, "pesoB", kPesoXml, false);
    }
    verificaCobranca(v, noEm(inf, "cobr"), QString());
}

void verificaCTe(Verificacao& v, const pugi::xml_node& inf)
{
    v.grupo(QStringLiteral("ide"));
    v.data(noEm(inf, "ide"), "dhEmi", false);
    v.data(noEm(inf, "ide"), "dEmi", false);
    const pugi::xml_node prestacao = noEm(inf, "vPrest");
    v.grupo(QStringLiteral("vPrest"));
    v.decimal(prestacao, "vTPrest", kValorXml, true);
    v.decimal(prestacao, "vRec", kValorXml, false);
    int componente = 0;
    for (const pugi::xml_node& comp : filhos(prestacao, "Comp")) {
        v.grupo(QStringLiteral("vPrest/Comp"), posicao("componente", ++componente));
        v.decimal(comp, "vComp", kValorXml, false);
    }
    v.grupo(QStringLiteral("imp"));
    v.impostos(noEm(inf, "imp"), QStringLiteral("imp"));
    const pugi::xml_node norm = noEm(inf, "infCTeNorm");
    v.grupo(QStringLiteral("infCTeNorm/infCarga"));
    v.decimal(norm, "infCarga/vCarga", kValorXml, false);
    verificaNotasReferenciadas(v, noEm(norm, "infDoc"), QStringLiteral("infCTeNorm/infDoc/infNF"));
    verificaNotasReferenciadas(v, noEm(inf, "rem"), QStringLiteral("rem/infNF"));
    verificaCobranca(v, noEm(norm, "cobr"), QStringLiteral("infCTeNorm/"));
}

} // namespace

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

qint64 limiteTamanhoXml()
{
    constexpr qint64 kPadraoMb = 20;
    bool ok = false;
    const qint64 mb = setting(QStringLiteral("importacao_xml/tamanho_maximo_mb"), kPadraoMb).toLongLong(&ok);
    return (ok && mb > 0 ? mb : kPadraoMb) * 1024 * 1024;
}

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
    int itens = 0;
    for (pugi::xml_node det = documento.inf.first_child(); det; det = det.next_sibling())
        if (ehElemento(det, "det"))
            ++itens;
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
        verificaCTe(v, documento.inf);
    else
        verificaNFe(v, documento.inf);
}

} // namespace kavro::xmlimport
