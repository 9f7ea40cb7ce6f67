/*
 * Builds the client that asks a SOAP service for the notes addressed to a company and turns the
 * answer into NFeStruct records. The factory settles the address first, from the caller, the
 * settings or a WSDL it downloads, and hands it with the connection data to the client object.
 * Each query then writes its parameters as typed XML, sends the call, indexes the answer's
 * elements by id and reads the records through that index. The parsed answer must stay alive until
 * the last record is read, because nodes and index only point into it.
 */
#include "xmlimport/ClienteISDM.h"

#include "platform/core/Settings.h"
#include "platform/http/HttpClient.h"
#include "platform/xml/Xml.h"

#include <QHash>
#include <QUrl>

namespace kavro::xmlimport {
namespace {

// Serves both as the namespace of the operation element and as the start of the SOAP action, so a
// change here alters both.
const QString kNamespaceISDM = QStringLiteral("urn:U_SDM-ISDM");

// Only the value is escaped; name and type go in as written and must be plain XML names. For
// example ("limit", "int", "50") gives <limit xsi:type="xsd:int">50</limit>. The xsi and xsd
// prefixes are not declared here, so the envelope has to declare them.
QString parametro(const char* nome, const char* tipo, const QString& valor)
{
    return QStringLiteral("<%1 xsi:type=\"xsd:%2\">%3</%1>").arg(QLatin1String(nome), QLatin1String(tipo), valor.toHtmlEscaped());
}

// Elements of the body carrying an id, for the references of an encoded answer.
void indexaReferencias(const pugi::xml_node& node, QHash<QString, pugi::xml_node>& ids)
{
    // The map holds node handles, not copies, so it is valid only while the document lives. If an
    // id repeats, the last element inserted replaces the earlier one.
    xml::forEachElement(node, [&ids](const pugi::xml_node& e) {
        const QString id = xml::attribute(e, "id");
        if (!id.isEmpty())
            ids.insert(id, e);
    });
}

// Follows a local reference one step: href="#id1" looks up "id1". An id absent from the map gives
// a null node, while an element with no href, or one not starting with "#", is returned as it is.
pugi::xml_node resolve(const pugi::xml_node& node, const QHash<QString, pugi::xml_node>& ids)
{
    const QString href = xml::attribute(node, "href");
    if (href.startsWith(QLatin1Char('#')))
        return ids.value(href.mid(1));
    return node;
}

// Builds one record from the children of an item. Unknown names are skipped, fields the answer
// leaves out keep the struct's defaults, and a repeated field keeps its last value.
NFeStruct leRegistro(const pugi::xml_node& item, const QHash<QString, pugi::xml_node>& ids)
{
    NFeStruct r;
    for (const pugi::xml_node& campoRef : xml::elements(item)) {
        const pugi::xml_node campo = resolve(campoRef, ids);
        // The name comes from the referring element and the value from its target, since a shared
        // target need not carry the field's name.
        const QString nome = xml::localName(campoRef);
        const QString valor = xml::text(campo);
        // Numeric fields go through toInt, which gives 0 for blank, non-numeric or out-of-range
        // text; the others are stored untrimmed.
        if (nome == QLatin1String("chave")) r.chave = valor;
        else if (nome == QLatin1String("situacao")) r.situacao = valor;
        else if (nome == QLatin1String("serie")) r.serie = valor;
        else if (nome == QLatin1String("dtautorizacao")) r.dtautorizacao = valor;
        else if (nome == QLatin1String("dtemissao")) r.dtemissao = valor;
        else if (nome == QLatin1String("dtcancelamento")) r.dtcancelamento = valor;
        else if (nome == QLatin1String("docdestinatario")) r.docdestinatario = valor;
        else if (nome == QLatin1String("nomedestinatario")) r.nomedestinatario = valor;
        else if (nome == QLatin1String("cnpj")) r.cnpj = valor;
        else if (nome == QLatin1String("nnf")) r.nnf = valor.trimmed().toInt();
        else if (nome == QLatin1String("codnf")) r.codnf = valor.trimmed().toInt();
        else if (nome == QLatin1String("xmldestinatario")) r.xmldestinatario = valor;
        else if (nome == QLatin1String("eventos")) r.eventos = valor.trimmed().toInt();
        else if (nome == QLatin1String("email")) r.email = valor;
    }
    return r;
}

// A request to the service with the caller's credentials and headers.
http::Request pedido(const QString& endereco, const ConexaoISDM& conexao)
{
    http::Request req;
    req.url = endereco;
    req.user = conexao.usuario;
    req.password = conexao.senha;
    req.headers = conexao.cabecalhos;
    req.connectTimeoutMs = conexao.tempoConexaoMs;
    req.timeoutMs = conexao.tempoMaximoMs;
    return req;
}

// Keeps its own address and connection data, taken at construction. Nothing is kept between calls.
class ClienteISDM : public ISDM {
public:
    ClienteISDM(QString endereco, ConexaoISDM conexao) : endereco_(std::move(endereco)), conexao_(std::move(conexao)) {}

    QString endereco() const override { return endereco_; }

    NFeStructArray ConsultaNotasDestinadas(const QString& grupo, const QString& cnpj, const QString& datainicial,
                                           const QString& datafinal, int limit, const QString& customwhere) override
    {
        const QString corpo = parametro("grupo", "string", grupo) + parametro("cnpj", "string", cnpj)
            + parametro("datainicial", "string", datainicial) + parametro("datafinal", "string", datafinal)
            + parametro("limit", "int", QString::number(limit)) + parametro("customwhere", "string", customwhere);
        // Declared here and not inside chama, because the returned node and the index point into
        // it until the loop ends.
        pugi::xml_document resposta;
        const pugi::xml_node retorno = chama(QStringLiteral("ConsultaNotasDestinadas"), corpo, resposta);
        QHash<QString, pugi::xml_node> ids;
        // Indexes from the document root, since referenced elements may lie outside the result
        // element.
        indexaReferencias(resposta.document_element(), ids);
        NFeStructArray out;
        // An answer with no result element gives an empty list, just like a result with no items.
        if (!retorno)
            return out;
        // Both the result and each item may be references, so each is resolved before its children
        // are read.
        for (const pugi::xml_node& itemRef : xml::elements(resolve(retorno, ids)))
            out.push_back(leRegistro(resolve(itemRef, ids), ids));
        return out;
    }

private:
    // Sends the call and answers the element that holds the operation's result (null when the answer
    // has none).
    pugi::xml_node chama(const QString& operacao, const QString& parametros, pugi::xml_document& resposta)
    {
        soap::ChamadaSoap c;
        c.endereco = endereco_;
        c.acao = kNamespaceISDM + QLatin1Char('#') + operacao;
        c.forma.estiloCodificacao = QString::fromLatin1(soap::kCodificacaoSoap11);
        c.forma.prefixos = soap::prefixosRpcEncoded();
        // The parameters are already XML and must not be escaped again. The three-argument arg()
        // substitutes in one pass, so a "%1" inside a value stays as typed.
        c.corpo = QStringLiteral("<NS1:%1 xmlns:NS1=\"%2\">%3</NS1:%1>").arg(operacao, kNamespaceISDM, parametros);
        c.servico = QStringLiteral("de XML");
        c.usuario = conexao_.usuario;
        c.senha = conexao_.senha;
        c.cabecalhos = conexao_.cabecalhos;
        c.tempoConexaoMs = conexao_.tempoConexaoMs;
        c.tempoMaximoMs = conexao_.tempoMaximoMs;
        const pugi::xml_node body = soap::chama(c, resposta);
        // Goes down two levels: the first element of the body is the operation's response, and the
        // first element in that holds the result.
        return xml::firstElement(xml::firstElement(body));
    }

    QString endereco_;
    ConexaoISDM conexao_;
};

QString servidorConfigurado()
{
    QString s = setting(QStringLiteral("xmlstore/servidor")).toString().trimmed();
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    if (s.isEmpty())
        throw Error(QStringLiteral("O endereço do servidor de XML não está configurado (xmlstore/servidor)."));
    return s;
}

// Scheme, host and port of an address (the scheme's own port when none is written).
QString origem(const QUrl& u)
{
    const QString esquema = u.scheme().toLower();
    return esquema + QStringLiteral("://") + u.host().toLower() + QLatin1Char(':')
        + QString::number(u.port(esquema == QLatin1String("https") ? 443 : 80));
}

// The credentials go only where the caller configured: a SOAP address of the WSDL on another scheme,
// host or port is refused (no request is sent there).
QString enderecoNaOrigem(const QString& wsdl, const QString& local)
{
    const QUrl base(wsdl);
    const QUrl endereco = base.resolved(QUrl(local));
    if (!endereco.isValid() || origem(endereco) != origem(base))
        throw Error(QStringLiteral("A descrição do serviço de XML indica o endereço %1, fora do servidor configurado (%2): "
                                   "o serviço não foi chamado.")
                        .arg(endereco.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment),
                             base.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)));
    return endereco.toString();
}

// The SOAP address that the WSDL gives for the service and its port.
QString enderecoDoWsdl(const QString& wsdl, const ConexaoISDM& conexao)
{
    // This download already carries the user's credentials and headers, to the WSDL address
    // itself.
    const http::Response r = http::send(pedido(wsdl, conexao));
    if (r.status != 200)
        throw Error(QStringLiteral("Não foi possível ler a descrição do serviço de XML (HTTP %1).").arg(r.status));
    pugi::xml_document doc;
    xml::parse(doc, r.body);
    for (const pugi::xml_node& servico : xml::descendants(doc.document_element(), "service")) {
        if (xml::attribute(servico, "name") != QLatin1String("ISDMservice"))
            continue;
        for (const pugi::xml_node& porta : xml::elements(servico)) {
            if (xml::localName(porta) != QLatin1String("port") || xml::attribute(porta, "name") != QLatin1String("ISDMPort"))
                continue;
            // A matching port with an empty location does not end the search; the first one with a
            // location wins, and the error below is reached only when none has one.
            const QString local = xml::attribute(xml::child(porta, "address"), "location");
            if (!local.isEmpty())
                return enderecoNaOrigem(wsdl, local);
        }
    }
    throw Error(QStringLiteral("A descrição do serviço de XML não tem o serviço ISDMservice, porta ISDMPort."));
}

} // namespace

// With UseWSDL, a given Addr is taken as the address of the WSDL, not of the service, and creating
// the client makes a request that can raise. Without it, no request goes out until the first
// query.
std::unique_ptr<ISDM> criaClienteISDM(bool UseWSDL, const QString& Addr, const ConexaoISDM& HTTPRIO)
{
    QString endereco = Addr.trimmed();
    // The setting is read only when Addr is blank, so a caller that passes an address does not
    // need it configured.
    if (endereco.isEmpty())
        endereco = UseWSDL ? enderecoWsdlISDM(servidorConfigurado()) : enderecoSoapISDM(servidorConfigurado());
    if (UseWSDL)
        endereco = enderecoDoWsdl(endereco, HTTPRIO);
    return std::make_unique<ClienteISDM>(endereco, HTTPRIO);
}

void instalaClienteISDM() { fabricaISDM() = criaClienteISDM; }

} // namespace kavro::xmlimport
