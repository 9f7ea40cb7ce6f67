/*
 * Builds SOAP request bodies from typed records and reads XML back into such records. A
 * RegistroSoap pairs a table of element names and types with one value slot per element; its
 * define methods check name and type and mark the slot as assigned, and that mark steers what gets
 * written. To make a call, chamaSoapDocumento turns the parts into a body, sends it and returns
 * the operation's response element, which leRegistroSoap can walk into a record. Writing and
 * reading both recurse through nested records and lists.
 */
#include "integrations/SoapDocumento.h"

#include "platform/core/Settings.h"
#include "platform/xml/Xml.h"

#include <QRegularExpression>
#include <cstring>

namespace kavro::integrations {

namespace {

// Under TextosEListasQuandoAtribuidos these types produce an element even when never assigned;
// texts, dates, lists and records do not.
bool temValorSempre(TipoElementoSoap tipo)
{
    switch (tipo) {
    case TipoElementoSoap::Inteiro:
    case TipoElementoSoap::Longo:
    case TipoElementoSoap::Curto:
    case TipoElementoSoap::Byte:
    case TipoElementoSoap::Flag:
    case TipoElementoSoap::Decimal:
        return true;
    default:
        return false;
    }
}

bool ehInteiroSoap(TipoElementoSoap tipo)
{
    return tipo == TipoElementoSoap::Inteiro || tipo == TipoElementoSoap::Longo || tipo == TipoElementoSoap::Curto
        || tipo == TipoElementoSoap::Byte;
}

void textoSoap(pugi::xml_node no, const QString& texto)
{
    if (!texto.isEmpty())
        no.text().set(texto.toUtf8().constData());
}

} // namespace

// Fifteen significant digits hide binary noise, so 0.1 + 0.2 comes out as 0.3. The test for zero
// also catches negative zero, which gives a plain 0.
QString decimalCurto(double valor)
{
    if (valor == 0)
        return QStringLiteral("0");
    QString s = QString::number(valor, 'g', 15);
    if (!s.contains(QLatin1Char('e')))
        return s;
    // Outside the plain range of 'g': the same 15 digits written out in full.
    const int expoente = s.mid(s.indexOf(QLatin1Char('e')) + 1).toInt();
    // The exponent tells how many decimals hold the 15 digits: 1.234e-05 needs 14 + 5 = 19 and
    // becomes 0.00001234 once the zeros are cut, while 1e+15 asks for max(0, -1) = 0 decimals and
    // has no point, so its zeros stay.
    s = QString::number(valor, 'f', std::max(0, 14 - expoente));
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

DecimalSoap DecimalSoap::deNumero(double valor)
{
    DecimalSoap d;
    d.texto_ = decimalCurto(valor);
    return d;
}

// Keeps the digits as given, so 10.50 keeps its last zero. A sign, "5." and ".5" are accepted; an
// exponent, a decimal comma or an empty text raises.
DecimalSoap DecimalSoap::deTexto(const QString& texto)
{
    static const QRegularExpression forma(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString t = texto.trimmed();
    if (!forma.match(t).hasMatch())
        throw Error(QStringLiteral("\"%1\" não é um número decimal.").arg(texto));
    DecimalSoap d;
    d.texto_ = t;
    return d;
}

double DecimalSoap::valor() const { return texto_.toDouble(); }

// The record keeps a pointer to its type, which therefore has to outlive it; valores_ runs
// parallel to the type's elements, index by index.
RegistroSoap::RegistroSoap(const TipoRegistroSoap& tipo) : tipo_(&tipo), valores_(tipo.elementos.size()) {}

int RegistroSoap::indice(const char* nome) const
{
    for (size_t i = 0; i < tipo_->elementos.size(); ++i)
        if (std::strcmp(tipo_->elementos[i].nome, nome) == 0)
            return int(i);
    throw Error(QStringLiteral("O registro %1 não tem o elemento %2.").arg(QLatin1String(tipo_->nome), QLatin1String(nome)));
}

// Returns the slot already marked as assigned, so an empty text set on purpose is still written as
// an element. The four integer types are interchangeable here; any other mismatch raises before
// the slot is touched.
RegistroSoap::Valor& RegistroSoap::altera(const char* nome, TipoElementoSoap esperado)
{
    const int i = indice(nome);
    const TipoElementoSoap tipo = tipo_->elementos[size_t(i)].tipo;
    if (tipo != esperado && !(ehInteiroSoap(tipo) && ehInteiroSoap(esperado)))
        throw Error(QStringLiteral("O elemento %1 de %2 é de outro tipo.").arg(QLatin1String(nome), QLatin1String(tipo_->nome)));
    Valor& v = valores_[size_t(i)];
    v.atribuido = true;
    return v;
}

void RegistroSoap::defineTexto(const char* nome, const QString& valor) { altera(nome, TipoElementoSoap::Texto).texto = valor; }

void RegistroSoap::defineInteiro(const char* nome, qint64 valor)
{
    Valor& v = altera(nome, TipoElementoSoap::Inteiro);
    // The value is narrowed to the declared width and wraps when too large: 40000 in a Curto
    // becomes -25536, 300 in a Byte becomes 44.
    switch (tipo_->elementos[size_t(indice(nome))].tipo) {
    case TipoElementoSoap::Curto: v.inteiro = qint16(valor); break;
    case TipoElementoSoap::Byte: v.inteiro = quint8(valor); break;
    case TipoElementoSoap::Longo: v.inteiro = valor; break;
    default: v.inteiro = qint32(valor); break;
    }
}

void RegistroSoap::defineFlag(const char* nome, bool valor) { altera(nome, TipoElementoSoap::Flag).inteiro = valor ? 1 : 0; }

void RegistroSoap::defineDecimal(const char* nome, const DecimalSoap& valor) { altera(nome, TipoElementoSoap::Decimal).decimal = valor; }

void RegistroSoap::defineDataHora(const char* nome, const QDateTime& valor) { altera(nome, TipoElementoSoap::DataHora).dataHora = valor; }

// Starts the list over, dropping earlier entries, and marks it assigned even if nothing is added,
// so an empty list element is still written. A negative reserva counts as 0.
std::vector<RegistroSoap>& RegistroSoap::defineLista(const char* nome, int reserva)
{
    Valor& v = altera(nome, TipoElementoSoap::Lista);
    v.lista.clear();
    v.lista.reserve(size_t(std::max(0, reserva)));
    return v.lista;
}

// The reference points into a vector and stops being valid when a later adiciona makes it grow, so
// fill each entry before adding the next.
RegistroSoap& RegistroSoap::adiciona(const char* nome)
{
    const int i = indice(nome);
    Valor& v = altera(nome, TipoElementoSoap::Lista);
    v.lista.emplace_back(*tipo_->elementos[size_t(i)].item);
    return v.lista.back();
}

// The nested record is kept in lista as its single entry; a second call replaces the first record.
RegistroSoap& RegistroSoap::defineRegistro(const char* nome)
{
    const int i = indice(nome);
    Valor& v = altera(nome, TipoElementoSoap::Registro);
    v.lista.clear();
    v.lista.emplace_back(*tipo_->elementos[size_t(i)].item);
    return v.lista.back();
}

const RegistroSoap* RegistroSoap::registro(const char* nome) const
{
    const Valor& v = valor(nome);
    return v.atribuido && !v.lista.empty() ? &v.lista.front() : nullptr;
}

QString dataHoraSoapSemZona(const QDateTime& valor)
{
    return valor.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') + valor.time().toString(QStringLiteral("HH:mm:ss.zzz"));
}

// The Z is added with no conversion to UTC: a value of 08:15 is written as 08:15:00.000Z whatever
// its zone.
QString dataHoraSoap(const QDateTime& valor) { return dataHoraSoapSemZona(valor) + QLatin1Char('Z'); }

namespace {

// Here espacoPai is the namespace in force at the parent. An xmlns is written only where the
// record's contract changes it, and the elements below inherit it, so a nested record of the same
// contract repeats nothing.
void escreveRegistroNoEspaco(pugi::xml_node pai, const char* nome, const RegistroSoap& registro, PresencaSoap presenca,
                             const FormaRegistroSoap& forma, const QString& espacoPai)
{
    pugi::xml_node no = pai.append_child(nome);
    QString espaco = espacoPai;
    if (!forma.raizContratos.isEmpty() && registro.tipo().contrato) {
        espaco = espacoContratoSoap(forma.raizContratos, registro.tipo().contrato);
        if (espaco != espacoPai)
            no.append_attribute("xmlns").set_value(espaco.toUtf8().constData());
    }
    const auto elementos = registro.tipo().elementos;
    for (size_t i = 0; i < elementos.size(); ++i) {
        const ElementoSoap& el = elementos[i];
        const RegistroSoap::Valor& v = registro.valor(int(i));
        if (!v.atribuido && !(presenca == PresencaSoap::TextosEListasQuandoAtribuidos && temValorSempre(el.tipo)))
            continue;
        // Handled before the child element is created, because the recursive call appends that
        // element itself; creating it here too would write it twice.
        if (el.tipo == TipoElementoSoap::Registro) {
            if (!v.lista.empty())
                escreveRegistroNoEspaco(no, el.nome, v.lista.front(), presenca, forma, espaco);
            continue;
        }
        pugi::xml_node filho = no.append_child(el.nome);
        switch (el.tipo) {
        case TipoElementoSoap::Texto: textoSoap(filho, v.texto); break;
        case TipoElementoSoap::Inteiro:
        case TipoElementoSoap::Longo:
        case TipoElementoSoap::Curto:
        case TipoElementoSoap::Byte: filho.text().set(static_cast<long long>(v.inteiro)); break;
        case TipoElementoSoap::Flag: filho.text().set(v.inteiro != 0 ? "true" : "false"); break;
        case TipoElementoSoap::Decimal: textoSoap(filho, v.decimal.texto()); break;
        case TipoElementoSoap::DataHora:
            textoSoap(filho, forma.dataHoraSemZona ? dataHoraSoapSemZona(v.dataHora) : dataHoraSoap(v.dataHora));
            break;
        case TipoElementoSoap::Lista:
            // Entries are named after their own type, not after the list element around them.
            for (const RegistroSoap& entrada : v.lista)
                escreveRegistroNoEspaco(filho, entrada.tipo().nome, entrada, presenca, forma, espaco);
            break;
        case TipoElementoSoap::Registro: break;
        }
    }
}

} // namespace

QString espacoContratoSoap(const QString& raizContratos, const char* contrato)
{
    return raizContratos + QStringLiteral("2004/07/") + QLatin1String(contrato);
}

void escreveRegistroSoap(pugi::xml_node pai, const char* nome, const RegistroSoap& registro, PresencaSoap presenca,
                         const FormaRegistroSoap& forma)
{
    escreveRegistroNoEspaco(pai, nome, registro, presenca, forma, QString());
}

// Elements are matched by local name, without prefix. Unknown ones are skipped, absent ones leave
// their slot untouched, and a repeated one overwrites the value read before.
void leRegistroSoap(const pugi::xml_node& elemento, RegistroSoap& registro)
{
    const auto elementos = registro.tipo().elementos;
    for (const pugi::xml_node& filho : xml::elements(elemento)) {
        const QByteArray nome = xml::localName(filho).toUtf8();
        const auto el = std::find_if(elementos.begin(), elementos.end(),
                                     [&nome](const ElementoSoap& e) { return nome == e.nome; });
        if (el == elementos.end())
            continue;
        const QString t = xml::text(filho).trimmed();
        switch (el->tipo) {
        case TipoElementoSoap::Texto: registro.defineTexto(el->nome, xml::text(filho)); break;
        case TipoElementoSoap::Inteiro:
        case TipoElementoSoap::Longo:
        case TipoElementoSoap::Curto:
        case TipoElementoSoap::Byte: registro.defineInteiro(el->nome, t.toLongLong()); break;
        case TipoElementoSoap::Flag: registro.defineFlag(el->nome, t == QLatin1String("true") || t == QLatin1String("1")); break;
        case TipoElementoSoap::Decimal:
            // An empty element leaves the slot untouched, since deTexto would raise on it;
            // malformed text does raise.
            if (!t.isEmpty())
                registro.defineDecimal(el->nome, DecimalSoap::deTexto(t));
            break;
        case TipoElementoSoap::DataHora:
            if (!t.isEmpty()) {
                QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
                // Rebuilding from date and time drops the offset, so 08:15:00-03:00 and 08:15:00Z
                // both store 08:15, matching the unshifted form that dataHoraSoap writes.
                registro.defineDataHora(el->nome, QDateTime(d.date(), d.time()));
            }
            break;
        case TipoElementoSoap::Lista:
            registro.defineLista(el->nome);
            // Each child element counts as an entry whatever its name, and is filled before the
            // next is added, while the reference from adiciona still holds.
            for (const pugi::xml_node& entrada : xml::elements(filho))
                leRegistroSoap(entrada, registro.adiciona(el->nome));
            break;
        case TipoElementoSoap::Registro:
            // A record marked nil is not defined, so on a fresh record registro answers null for
            // it.
            if (xml::attribute(filho, "nil") != QLatin1String("true"))
                leRegistroSoap(filho, registro.defineRegistro(el->nome));
            break;
        }
    }
}

QString acaoSoap(const QString& padrao, const QString& operacao)
{
    QString a = padrao;
    return a.replace(QLatin1String("%operationName%"), operacao);
}

// Changes the service in place, so it has to run before chamaSoapDocumento copies both times into
// the call.
void tempoSoapConfigurado(ServicoSoapDocumento& servico, const QString& grupo)
{
    servico.tempoConexaoMs = timeoutSetting(grupo + QStringLiteral("/tempo_conexao_ms"), servico.tempoConexaoMs);
    servico.tempoMaximoMs = timeoutSetting(grupo + QStringLiteral("/tempo_maximo_ms"), servico.tempoMaximoMs);
}

QString corpoSoapDocumento(const ServicoSoapDocumento& servico, const QString& operacao, const std::vector<ParteSoap>& partes)
{
    pugi::xml_document doc;
    pugi::xml_node op = doc.append_child(operacao.toUtf8().constData());
    op.append_attribute("xmlns").set_value(servico.espacoNomes.toUtf8().constData());
    for (const ParteSoap& p : partes) {
        const QByteArray nome = p.nome.toUtf8();
        // A part of type Lista carries a whole record through p.registro, which must not be null;
        // types other than Texto and Lista are written from the integer.
        switch (p.tipo) {
        case TipoElementoSoap::Texto: textoSoap(op.append_child(nome.constData()), p.texto); break;
        case TipoElementoSoap::Lista:
            escreveRegistroSoap(op, nome.constData(), *p.registro, servico.presenca, servico.forma);
            break;
        default: op.append_child(nome.constData()).text().set(static_cast<long long>(p.inteiro)); break;
        }
    }
    return xml::outerXml(op);
}

pugi::xml_node chamaSoapDocumento(const ServicoSoapDocumento& servico, const QString& operacao, const std::vector<ParteSoap>& partes,
                                  pugi::xml_document& resposta)
{
    soap::ChamadaSoap c;
    c.endereco = servico.endereco;
    c.acao = acaoSoap(servico.padraoAcao, operacao);
    c.forma.prefixo = QStringLiteral("soap");
    c.forma.prefixos = {{QStringLiteral("xsi"), QString::fromLatin1(soap::kXmlSchemaInstance)},
                        {QStringLiteral("xsd"), QString::fromLatin1(soap::kXmlSchema)}};
    c.corpo = corpoSoapDocumento(servico, operacao, partes);
    c.servico = servico.espacoNomes;
    c.tempoConexaoMs = servico.tempoConexaoMs;
    c.tempoMaximoMs = servico.tempoMaximoMs;
    // Text parts whose name is recognised as a credential are passed along as secrets of the call.
    for (const ParteSoap& p : partes)
        if (p.tipo == TipoElementoSoap::Texto && http::nomeDeCredencial(p.nome))
            c.segredos << p.texto;
    if (servico.antesDeEnviar)
        c.antesDeEnviar = [&servico, &operacao](const QByteArray& pedido) { servico.antesDeEnviar(operacao, pedido); };
    const pugi::xml_node body = soap::chama(c, resposta);
    // For an operation Consulta the body has to hold ConsultaResponse; a missing one raises
    // instead of returning an empty node. The returned node is a handle into resposta, so the
    // caller must keep that document alive while reading it.
    const QByteArray nomeResposta = (operacao + QStringLiteral("Response")).toUtf8();
    const pugi::xml_node r = xml::child(body, nomeResposta.constData());
    if (!r)
        throw Error(QStringLiteral("O serviço %1 respondeu sem o elemento %2Response.").arg(servico.espacoNomes, operacao));
    return r;
}

} // namespace kavro::integrations
