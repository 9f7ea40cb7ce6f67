#pragma once
// The traceability documents of a shipment (SafeTrace): the document classes with their properties
// in the order of the XML elements, the XML writing and the stored text of a romaneio or an order,
// the value formats of the documents, and the failure e-mail of a sending. Plain code: the building
// of a document from the production records and the sending are not here.
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <vector>

class QXmlStreamWriter;

namespace kavro::integrations::WSIntegracaoSafeTrace {

struct loteDesossa {
    QString inter;   // the slaughter date of the raw material
};

// One shipped box.
struct caixa {
    int codigoArquivo = 2;
    QString numeroPedido;
    qint64 codigoProduto = 0;
    QString nomeProduto;
    QString pesoLiquidoProduto;
    QString idCaixa;
    QString dataDesossa;
    WSIntegracaoSafeTrace::loteDesossa loteDesossa;
    QString sifFrigorifico;
    QString numeroNota;
    QString palete;
    qint64 cnpjDestino = 0;
};

// One carcass side that went into the shipped lots.
struct entrada {
    int codigoArquivo = 1;
    QString numeroPedido;
    QString dataAbate;
    QString loteAbate;
    QString sequencialAbateLote;
    QString sexo;
    QString idBanda;
    int qtdeDentes = 0;
    QString acabamento;
    QString pesoCarcacaQuente;
    QString dataDesossa;
    QString loteDesossa;
    QString nomeQuarto;
    QString sifFrigorifico;
    QString razaosocialFrigorifico;
    qint64 cnpjFrigorifico = 0;
    QString ufFrigorifico;
    QString municipioFrigorifico;
    QString nomePropriedade;
    QString razaoSocialPropriedade;
    qint64 cnpjPropriedade = 0;
    QString ufPropriedade;
    QString nirfPropriedade;
    QString municipioPropriedade;
    QString latitudePropriedade;
    QString longitudePropriedade;
    QString CAR;
    QString codPropriedade;
    QString nfPropriedade;
    QString GTA;
    QString sifDesossa;
};

struct pedido {
    QString tipoProteina;
    QString numeroPedido;
    QString emailRetorno;
    QString sifFrigorifico;
    QString siglaWebService;
    std::vector<entrada> entradas;
    std::vector<caixa> caixas;
};

struct romaneio {
    std::vector<pedido> pedidos;
};

// serializarObjetoXML: the object as a child element of the writer's current element, named by its
// class, each property a child in declaration order (a list an element with one element an item;
// an empty text and a 64-bit 0 an empty element, an integer 0 "0").
void serializarObjetoXML(QXmlStreamWriter& xml, const romaneio& objeto);
void serializarObjetoXML(QXmlStreamWriter& xml, const pedido& objeto);

// gerarXMLSafeTrace: the stored text, the document written into Envelope/Body with the envelope
// taken off again: for a romaneio its pedidos element, for an order its pedido element, after the
// XML declaration; the text ends with the writer's line break.
QString gerarXMLSafeTrace(const romaneio& objeto);
QString gerarXMLSafeTrace(const pedido& objeto);

// A weight as the documents carry it ("9G990D000": "1,234.500"); beyond four integer digits the
// format's overflow of ten "#".
QString formataPesoSafeTrace(double peso);
// A date and time as "yyyy-mm-dd hh:mm:ss UTC", a date as "yyyy-mm-dd UTC"; empty when null.
QString formataDataHoraSafeTrace(const QDateTime& data);
QString formataDataSafeTrace(const QDate& data);

// The failure e-mail of a romaneio's sending (notificarFalhaSafeTrace): one queued row through the
// queue's writer with the creation date without time, table "KAVRO_VEN.SAFETRACE", key the
// romaneio's ID_SAFETRACE; the stored text's subject and message (or the defaults) with the reply
// appended. A failure shows "Erro ao gerar Notificação. Erro: " and the message, and does not stop
// the caller.
void notificarFalhaSafeTrace(double codigoEmpresa, double idAutoTexto, const QString& destinatario,
                             double sequencialRomaneio, double idSafeTrace, const QString& resposta);

} // namespace kavro::integrations::WSIntegracaoSafeTrace
