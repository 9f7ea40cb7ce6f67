#pragma once
// The trip sending of one shipment to the SOAP trip-monitoring service (layout "R"): reads the
// company's monitoring parameters, builds the trip with its deliveries, invoices and items from the
// database, calls the service, keeps a text copy of the request (without the password) and of the
// reply, records the outcome in the shipment row and answers a result code and a message. Every
// query runs on the shared connection ("Data_Base"); nothing is kept between calls.
#include "integrations/IIntegracaoMonitoramento.h"
#include "integrations/SoapDocumento.h"

#include <QString>
#include <pugixml.hpp>

namespace kavro::integrations {

// The operations whose names the text copies carry.
enum class TServico { ImportarViagem, CancelarViagem };
QString nomeServico(TServico servico);

class TIntegracaoMonitoramento : public IIntegracaoMonitoramento {
public:
    void enviarViagemMonitoramento(QString& XMLEnvio, QString& XMLRetorno, int& Codigo, double CodigoEmpresa, double SequencialRomaneio,
                                   bool Atualizar, QString& Mensagem) override;
    void cancelarViagemMonitoramento(int IdViagem, const QString& Identificador, const QString& Cnpj, double CodigoEmpresa,
                                     QString& XMLRetorno, int& Codigo, bool Atualizar, QString& Mensagem) override;
};

// Fills an empty trip (a Viagem record) from the shipment; a shipment the trip query does not find
// leaves it empty.
void gerarViagemRomaneio(RegistroSoap& Viagem, double SequencialRomaneio);

// One text copy: the request (Resposta false: Login, an empty Senha and the record) or the reply
// (Resposta true), the operation element in Namespace. No file is written.
void gerarXMLEnvelope(const RegistroSoap& Objeto, const QString& Login, TServico Servico, bool Resposta, const QString& Namespace,
                      QString& XML);
// Writes one record of a copy as a child of Pai, every element of its type in order.
void serializarObjetoXML(pugi::xml_node Pai, const RegistroSoap& Objeto, TServico Servico, bool Resposta);

// Records a send in the shipment row: the copies always; status "A" with date, user and protocol when
// Codigo is positive, status "P" with the three null otherwise.
void atualizarEnvioMonitoramento(const QString& XMLEnvio, const QString& XMLRetorno, int Codigo, double SequencialRomaneio);
// Records an accepted cancellation (Codigo positive): status "C" with date and user. A refused one
// leaves the row as it was, so the managers try the cancellation again.
void atualizarCancelamentoMonitoramento(int Codigo, double SequencialRomaneio);

// Installs TIntegracaoMonitoramento behind criaIntegracaoMonitoramento.
void instalaIntegracaoMonitoramentoSoap();

} // namespace kavro::integrations
