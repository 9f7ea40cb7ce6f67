#pragma once
// The road of NFS-e: how the RPS of a selection are sent and resolved, mailed, exported and printed
// (today only through the fiscal-document service, for both managers). The manager hands the road its
// steps (PassosNFSe): what it writes of the RPS, how it marks the selection again, its key dialog.
#include "edoc/motor/IImplementsEdoc.h"
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "platform/ui/Progress.h"

#include <QDate>
#include <QString>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

// The company's data the NFS-e requests carry.
struct EmpresaNFSe {
    QString cidade;   // as stored (Q_Parametros.cidade)
    QString cnpj;     // digits
    int codigoEmpresa = 0;
};

// What the manager gives the road of NFS-e.
struct PassosNFSe {
    EmpresaNFSe empresa;
    ui::Progress log;
    std::function<void(TNFe&)> gerarNFSe;                  // the RPS of TNFe::id_nota
    std::function<void(db::Query&)> atualizarNumeroChave;   // the invoice's number and key into the selection
    std::function<void(db::Query&)> reselecionar;
    std::function<void(const QString& numeroRps)> informaChave;   // the key dialog, shown modally
    std::function<void(bool)> habilitaBotoes;
    // A cancellation the road reports (setarSituacaoNFeCancelada).
    std::function<void(const core::TRetornoManager&)> cancelada;
};

class IRotaNFSe {
public:
    virtual ~IRotaNFSe() = default;

    // Every row of the selection in P with its RPS, the batch sent and each line of its reply applied.
    virtual void enviarLoteNFSe(db::Query& selecao) = 0;
    // Each row of the selection consulted and its answer applied.
    virtual void resolverNFSe(db::Query& selecao) = 0;
    // The e-mail of the selection's NFS-e: again on the user's request, or after a send.
    virtual void gerenciaReenvioemailsNFSe(db::Query& selecao) = 0;
    virtual void gerenciaEnvioemailsNFSe(db::Query& selecao) = 0;
    // The XML of one NFS-e into `pasta`; answers the file written.
    virtual QString exportarXmlNFSe(const QDate& dataEmissao, const QString& numero, const QString& pasta) = 0;
    // One NFS-e printed on `impressora` (the road's default printer when empty).
    virtual void imprimirNFSe(const QString& numero, const QString& serie, const QString& chave, const QString& impressora) = 0;
    // The PDF of one NFS-e into `pasta`; answers the file written.
    virtual QString baixarPdfNFSe(const QString& numero, const QString& serie, const QString& chave, const QString& pasta) = 0;
};

} // namespace kavro::edoc
