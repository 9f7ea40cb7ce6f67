#pragma once
// The registration of a CT-e's cargo insurance with the insurer (averbação): for one CT-e, the XML of
// the document (or of its cancellation) and the insurer's web-service settings are read, the XML is
// sent through averbaCTe20 and the insurer's reply becomes a result record. Nothing is stored here:
// the manager decides what to write. Database, transport and SOAP errors reach the caller with their
// own text; the insurer's password is in none of them.
#include <QString>

namespace kavro::edoc {

enum class TTipoRetorno { trAverbado, trErroAverbacao, trTeste, trNaoUtilizaWebService, trNaoPossuiSeguradora };

// The request read from the database.
struct TEnvioAverbacao {
    bool utilizaWebService = false;
    QString usuario;
    QString senha;                 // read at run time, never logged
    QString codAtm;
    QString xmlCte;
    QString xmlCteCancel;
    int retorno = -1;              // 1 uses the web service, 0 does not, -1 no insurance row
};

// The insurer's reply, its texts as the insurer writes them.
struct TXMLAverbacao {
    QString XML;
    QString NumDoc;
    QString SerieDoc;
    QString FilialDoc;
    QString CNPJEmissor;
    QString DataAverbacao;
    QString HoraAverbacao;
    QString ProtocoloAverbacao;
    QString CodigoErro;
    QString ValorEnviado;
    QString ValorEsperado;
    QString Limite;
    QString DescCompletaErro;
    TTipoRetorno tipoRetorno = TTipoRetorno::trErroAverbacao;
};

// Registers (or, with cancelamento, cancels the registration of) the CT-e's insurance.
TXMLAverbacao enviarAverbacaoCTe(bool cancelamento, double id_cte);

// The first insurance row of a normal CT-e that the carrier insures and whose registration is not
// cancelled, with its insurer's settings.
TEnvioAverbacao lerDadosAverbacao(double id_cte);

// The reply's kind by the upper-cased text (<AVERBADO>, else <TESTE>, else an error) and its fields
// from the root's child of that exact name; an error "001" (already registered) is registered, with
// the protocol of the error detail. A reply of another shape gives an empty record of its kind.
TXMLAverbacao lerRetornoAverbacao(const QString& reply);

} // namespace kavro::edoc
