/*
 * Turns an order or a whole shipment into the XML text of the traceability document, and queues an
 * e-mail when a sending fails. gerarXMLSafeTrace opens an envelope, lets the matching
 * serializarObjetoXML write the object inside it, and then cuts the envelope out of the finished
 * text. The order of the write calls is the order of the elements, and a property without a write
 * call does not reach the document. The format functions produce the texts for weights and dates
 * that the document fields carry as plain strings.
 */
#include "integrations/DocumentoSafeTrace.h"

#include "integrations/FilaNotificacao.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QXmlStreamWriter>
#include <cmath>

namespace kavro::integrations::WSIntegracaoSafeTrace {

namespace {

// An empty value still leaves its element in the document, so the set of elements is the same for
// each box or carcass side. The writer escapes characters such as & and < in valor, so callers
// pass raw text.
void textoSafeTrace(QXmlStreamWriter& xml, const char* nome, const QString& valor)
{
    if (valor.isEmpty())
        xml.writeEmptyElement(QLatin1String(nome));
    else
        xml.writeTextElement(QLatin1String(nome), valor);
}

// Zero is written as "0" here, which suits qtdeDentes and codigoArquivo; inteiro64SafeTrace treats
// zero as no value.
void inteiroSafeTrace(QXmlStreamWriter& xml, const char* nome, int valor)
{
    xml.writeTextElement(QLatin1String(nome), QString::number(valor));
}

// Product codes and CNPJs use 0 for unknown. Turning it into an empty text makes textoSafeTrace
// write an empty element instead of the digit.
void inteiro64SafeTrace(QXmlStreamWriter& xml, const char* nome, qint64 valor)
{
    textoSafeTrace(xml, nome, valor == 0 ? QString() : QString::number(valor));
}

void escreveCaixaSafeTrace(QXmlStreamWriter& xml, const caixa& c)
{
    xml.writeStartElement(QStringLiteral("caixa"));
    inteiroSafeTrace(xml, "codigoArquivo", c.codigoArquivo);
    textoSafeTrace(xml, "numeroPedido", c.numeroPedido);
    inteiro64SafeTrace(xml, "codigoProduto", c.codigoProduto);
    textoSafeTrace(xml, "nomeProduto", c.nomeProduto);
    textoSafeTrace(xml, "pesoLiquidoProduto", c.pesoLiquidoProduto);
    textoSafeTrace(xml, "idCaixa", c.idCaixa);
    textoSafeTrace(xml, "dataDesossa", c.dataDesossa);
    // In a box, loteDesossa is an element with a child of its own, while in an entrada the same
    // name is a plain text. Its end call must come before sifFrigorifico, or the remaining
    // properties would be nested inside it.
    xml.writeStartElement(QStringLiteral("loteDesossa"));
    textoSafeTrace(xml, "inter", c.loteDesossa.inter);
    xml.writeEndElement();
    textoSafeTrace(xml, "sifFrigorifico", c.sifFrigorifico);
    textoSafeTrace(xml, "numeroNota", c.numeroNota);
    textoSafeTrace(xml, "palete", c.palete);
    inteiro64SafeTrace(xml, "cnpjDestino", c.cnpjDestino);
    xml.writeEndElement();
}

// Follows the declaration order of struct entrada. A new property needs both the field there and a
// line at the same place here.
void escreveEntradaSafeTrace(QXmlStreamWriter& xml, const entrada& e)
{
    xml.writeStartElement(QStringLiteral("entrada"));
    inteiroSafeTrace(xml, "codigoArquivo", e.codigoArquivo);
    textoSafeTrace(xml, "numeroPedido", e.numeroPedido);
    textoSafeTrace(xml, "dataAbate", e.dataAbate);
    textoSafeTrace(xml, "loteAbate", e.loteAbate);
    textoSafeTrace(xml, "sequencialAbateLote", e.sequencialAbateLote);
    textoSafeTrace(xml, "sexo", e.sexo);
    textoSafeTrace(xml, "idBanda", e.idBanda);
    inteiroSafeTrace(xml, "qtdeDentes", e.qtdeDentes);
    textoSafeTrace(xml, "acabamento", e.acabamento);
    textoSafeTrace(xml, "pesoCarcacaQuente", e.pesoCarcacaQuente);
    textoSafeTrace(xml, "dataDesossa", e.dataDesossa);
    textoSafeTrace(xml, "loteDesossa", e.loteDesossa);
    textoSafeTrace(xml, "nomeQuarto", e.nomeQuarto);
    textoSafeTrace(xml, "sifFrigorifico", e.sifFrigorifico);
    textoSafeTrace(xml, "razaosocialFrigorifico", e.razaosocialFrigorifico);
    inteiro64SafeTrace(xml, "cnpjFrigorifico", e.cnpjFrigorifico);
    textoSafeTrace(xml, "ufFrigorifico", e.ufFrigorifico);
    textoSafeTrace(xml, "municipioFrigorifico", e.municipioFrigorifico);
    textoSafeTrace(xml, "nomePropriedade", e.nomePropriedade);
    textoSafeTrace(xml, "razaoSocialPropriedade", e.razaoSocialPropriedade);
    inteiro64SafeTrace(xml, "cnpjPropriedade", e.cnpjPropriedade);
    textoSafeTrace(xml, "ufPropriedade", e.ufPropriedade);
    textoSafeTrace(xml, "nirfPropriedade", e.nirfPropriedade);
    textoSafeTrace(xml, "municipioPropriedade", e.municipioPropriedade);
    textoSafeTrace(xml, "latitudePropriedade", e.latitudePropriedade);
    textoSafeTrace(xml, "longitudePropriedade", e.longitudePropriedade);
    textoSafeTrace(xml, "CAR", e.CAR);
    textoSafeTrace(xml, "codPropriedade", e.codPropriedade);
    textoSafeTrace(xml, "nfPropriedade", e.nfPropriedade);
    textoSafeTrace(xml, "GTA", e.GTA);
    textoSafeTrace(xml, "sifDesossa", e.sifDesossa);
    xml.writeEndElement();
}

// The start and end texts must match the writer's output character for character. That holds
// because automatic formatting is left off and the wrapper elements have no attributes; with
// indentation the search would find nothing and the envelope would stay in the result.
template <typename T>
QString envelopeSafeTrace(const T& objeto, const QString& inicio, const QString& fim)
{
    QString texto;
    // Writing into a string instead of a device gives an XML declaration without an encoding.
    QXmlStreamWriter xml(&texto);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("Envelope"));
    xml.writeStartElement(QStringLiteral("Body"));
    serializarObjetoXML(xml, objeto);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // Only the first occurrence of each text is removed. Values cannot match by accident, since
    // the writer escapes < inside them. If a text is not found, the document is left as it is,
    // with no error.
    for (const QString& parte : {inicio, fim}) {
        const qsizetype i = texto.indexOf(parte);
        if (i >= 0)
            texto.remove(i, parte.size());
    }
    return texto;
}

} // namespace

// Writes one order, both for a document of its own and as an item of a romaneio. The entradas and
// caixas elements appear even when their lists are empty.
void serializarObjetoXML(QXmlStreamWriter& xml, const pedido& p)
{
    xml.writeStartElement(QStringLiteral("pedido"));
    textoSafeTrace(xml, "tipoProteina", p.tipoProteina);
    textoSafeTrace(xml, "numeroPedido", p.numeroPedido);
    textoSafeTrace(xml, "emailRetorno", p.emailRetorno);
    textoSafeTrace(xml, "sifFrigorifico", p.sifFrigorifico);
    textoSafeTrace(xml, "siglaWebService", p.siglaWebService);
    xml.writeStartElement(QStringLiteral("entradas"));
    for (const entrada& e : p.entradas)
        escreveEntradaSafeTrace(xml, e);
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("caixas"));
    for (const caixa& c : p.caixas)
        escreveCaixaSafeTrace(xml, c);
    xml.writeEndElement();
    xml.writeEndElement();
}

// The pedidos element is written even without orders. That child makes the writer close the
// romaneio start tag normally instead of shortening it to an empty element, which the cut in
// gerarXMLSafeTrace relies on.
void serializarObjetoXML(QXmlStreamWriter& xml, const romaneio& r)
{
    xml.writeStartElement(QStringLiteral("romaneio"));
    xml.writeStartElement(QStringLiteral("pedidos"));
    for (const pedido& p : r.pedidos)
        serializarObjetoXML(xml, p);
    xml.writeEndElement();
    xml.writeEndElement();
}

QString gerarXMLSafeTrace(const romaneio& objeto)
{
    // the romaneio's element goes with the envelope: its pedidos element is the content
    return envelopeSafeTrace(objeto, QStringLiteral("<Envelope><Body><romaneio>"), QStringLiteral("</romaneio></Body></Envelope>"));
}

QString gerarXMLSafeTrace(const pedido& objeto)
{
    return envelopeSafeTrace(objeto, QStringLiteral("<Envelope><Body>"), QStringLiteral("</Body></Envelope>"));
}

QString formataPesoSafeTrace(double peso)
{
    const double arredondado = std::round(std::fabs(peso) * 1000.0) / 1000.0;
    // The limit is tested after rounding: 9999.9996 rounds to 10000 and gives the overflow text,
    // while 9999.9994 still fits.
    if (arredondado >= 10000.0)
        return QString(10, u'#');
    // Rounding again is needed because the product can fall just below a whole number, and a plain
    // cast would then lose a thousandth.
    const qint64 milesimos = qint64(std::llround(arredondado * 1000.0));
    const qint64 inteiro = milesimos / 1000;
    // At most four integer digits remain, so one comma is enough. The rest is padded to three
    // digits: 1005 gives "1,005", not "1,5".
    QString texto = inteiro >= 1000 ? QStringLiteral("%1,%2").arg(inteiro / 1000).arg(inteiro % 1000, 3, 10, QLatin1Char('0'))
                                    : QString::number(inteiro);
    texto += QStringLiteral(".%1").arg(milesimos % 1000, 3, 10, QLatin1Char('0'));
    // A weight that rounds to zero carries no minus: -0.0004 gives "0.000".
    return peso < 0 && milesimos != 0 ? QStringLiteral("-") + texto : texto;
}

// The suffix is fixed text and no time zone conversion takes place: 14:30 stays 14:30.
QString formataDataHoraSafeTrace(const QDateTime& data)
{
    return data.isValid() ? data.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" UTC") : QString();
}

QString formataDataSafeTrace(const QDate& data)
{
    return data.isValid() ? data.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" UTC") : QString();
}

void notificarFalhaSafeTrace(double codigoEmpresa, double idAutoTexto, const QString& destinatario, double sequencialRomaneio,
                             double idSafeTrace, const QString& resposta)
{
    try {
        db::Query q(QStringLiteral("Data_Base"));
        q.sql() << "SELECT P.REMETENTE_DEFAULT, P.ID_PROCESSO_NOTIFICACAO, A.ASSUNTO, A.MENSAGEM"
                << "  FROM KAVRO.AUTO_TEXTO A"
                << "  JOIN KAVRO.PROCESSO_NOTIFICACAO P ON P.ID_PROCESSO_NOTIFICACAO = A.ID_PROCESSO_NOTIFICACAO"
                << " WHERE A.ID_AUTO_TEXTO = :ID_AUTO_TEXTO";
        q.paramByName(QStringLiteral("ID_AUTO_TEXTO")).setAsFloat(idAutoTexto);
        q.open();
        // The cast avoids the short form for doubles, which would write 1234567 as "1.23457e+06".
        const QString numero = QString::number(qlonglong(sequencialRomaneio));
        QString mensagem = q.fieldByName(QStringLiteral("MENSAGEM")).asString();
        if (mensagem.isEmpty())
            mensagem = QStringLiteral("Falha ao enviar o XML de Integração Safe Trace para o romanenio <SEQUENCIAL_ROMANEIO>.");
        // The reply is added before the placeholder is replaced, so a placeholder inside the reply
        // is filled in as well. The subject gets no replacement.
        mensagem += resposta;
        mensagem.replace(QStringLiteral("<SEQUENCIAL_ROMANEIO>"), numero, Qt::CaseInsensitive);
        QString assunto = q.fieldByName(QStringLiteral("ASSUNTO")).asString();
        if (assunto.isEmpty())
            assunto = QStringLiteral("Falha envio/estrutura Integração Safe Trace");

        LinhaNotificacao linha;
        linha.idProcesso = q.fieldByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO")).asFloat();
        linha.remetente = q.fieldByName(QStringLiteral("REMETENTE_DEFAULT")).asString();
        linha.destinatario = destinatario;
        linha.assunto = assunto;
        linha.mensagem = mensagem;
        linha.tabela = QStringLiteral("KAVRO_VEN.SAFETRACE");
        linha.chave = QString::number(qlonglong(idSafeTrace));
        linha.codigoEmpresa = codigoEmpresa;
        // Makes gravaLinhaNotificacao store TRUNC(SYSDATE) as the creation date.
        linha.dataSemHora = true;
        // This overload draws the row's id itself and commits in its own transaction; the id it
        // returns is not needed here.
        gravaLinhaNotificacao(linha);
    } catch (const Error& e) {
        ui::dialogs().error(QStringLiteral("Erro ao gerar Notificação. Erro: ") + e.message());
    }
}

} // namespace kavro::integrations::WSIntegracaoSafeTrace
