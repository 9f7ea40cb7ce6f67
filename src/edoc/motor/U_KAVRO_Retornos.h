#pragma once
// What the tax authority answers to an electronic fiscal-document operation, as the reply parsers of the
// fiscal-document managers fill it.
#include <QString>
#include <QStringList>
#include <vector>

namespace kavro::core {

struct TRetornoManager {
    double id_documento = 0;
    QString recibo;
    QString protocolo;
    QString chaveAcesso;
    QString digitoChaveAcesso;
    QString formaEmissao;
    QString modeloDocumento;
    QString codigoRetorno;
    QString descricaoRetorno;
    QString situacao;
    QString descricaoSituacao;
    QString eMailEnviado;
    QString destinatariosEmail;
    QString descricaoFormaEmissao;
    QString dataCancelamento;
    QString dataAutorizacao;
    QString numero_documento;
    QString serie_documento;
    QString protocoloCancelamento;
    QString xmlDestinatario;
    QString dataEncerramento;
    QString protocoloEncerramento;
    QString retorno_completo;
    bool EPEC = false;
    QStringList XML;   // the document's XML lines (a value: each record owns its copy)
};

using TArrayRetornoSefaz = std::vector<TRetornoManager>;

// The reply to a query by batch receipt: one protNFe entry per document of the batch.
struct TRetornoRecibo {
    QString nRec;
    QString cStat;
    QString xMotivo;
    QString cUF;
    QString dhRecbto;
    TArrayRetornoSefaz protNFe;
};

} // namespace kavro::core
