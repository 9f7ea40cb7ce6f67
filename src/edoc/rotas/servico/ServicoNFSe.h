#pragma once
// The NFS-e through the fiscal-document service: the consults by handle, integration code and RPS, the
// reply read by the names of the fields asked, the state a reply gives, the batch send with its reply
// loop, the two-try resolve, the discard, the e-mail of the service's NFS-e and the files the service
// hands out (XML export, PDF) downloaded only from the company's own service.
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "edoc/motor/IImplementsEdoc.h"
#include "edoc/motor/fluxos/IRotaNFSe.h"
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "platform/ui/Progress.h"

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

// The fields of the NFS-e consults, in the order they are asked.
const QStringList& camposConsultaNFSe();

// A consult line read by the names of the fields asked (case-insensitive): each field into its member
// of the result, whatever its position; the state text becomes its letter by the service's rule.
core::TRetornoManager lerLinhaConsultaServico(const QString& linha, const QString& delimitador, const QStringList& campos,
                                             bool abaNFSe = false, bool abaMDFe = false);
// The service's state text as the manager's letter: AUTORIZADA A, CANCELADA C, DENEGADA G, ENCERRADA E,
// REJEITADA / INUTILIZADA D unless the motive says "AUTORIZADO" or EPEC, RECEBIDA P when it does, any
// other text as it stands; then the motives that mean "still processing" give P.
QString letraSituacaoServico(const QString& situacao, const QString& motivo, bool epec, bool abaMDFe);

// The company's city as the batch names it: exactly "VELIMOR" is the municipality with its own layout.
bool cidadeVelimorNFSe(const QString& cidade);
// The city a resolve or a discard names: the service's spelling for Velimor ("VelimorSP", "Velimor"),
// the company's own city elsewhere.
QString cidadeResolveNFSe(const QString& cidade);
QString cidadeDescarteNFSe(const QString& cidade);

QString consultarNFSePorHandle(const ConexaoServicoEdoc& servico, const QString& handle);
QString consultarNFSePorIntegracao(const ConexaoServicoEdoc& servico, const QString& idIntegracao);
QString consultarNFSePorRps(const ConexaoServicoEdoc& servico, const QString& cnpj, const QString& numero, const QString& serie);
// The reply line of an RPS the service holds already: the consult of the RPS and series it names
// between "rps(" and ")" and then "série(" and ")".
QString consultarNFSeJaExistente(const ConexaoServicoEdoc& servico, const QString& cnpj, const QString& linha);
// False when the upper-cased reply contains "NENHUM".
bool nfseEncontrada(const QString& resposta);
// One NFS-e consult line: the integration code is the invoice id; REGISTRADA and PENDENTE are D; an
// empty motive takes the state's description.
core::TRetornoManager lerRetornoNFSe(const QString& linha, const QString& delimitador);
// The service's handle of an invoice; "NFSe não encontrada no Manager e-Doc! CNPJ ..." when it holds none.
QString buscarHandleNFSe(const ConexaoServicoEdoc& servico, const QString& cnpj, double id);
// Discards the invoice's NFS-e at the service; every failure as "Problemas ao descartar NFse do
// Manager e-Doc!" followed by its message.
void descartarNFSe(const ConexaoServicoEdoc& servico, const EmpresaNFSe& empresa, double id);

// The NFS-e road of the managers over their service connection.
class ServicoNFSe : public IRotaNFSe {
public:
    struct Contexto : PassosNFSe {
        const ConexaoServicoEdoc* servico = nullptr;
    };
    explicit ServicoNFSe(Contexto contexto);

    void enviarLoteNFSe(db::Query& selecao) override;
    void aplicarSituacaoNFSe(const core::TRetornoManager& resultado);
    void resolverNFSe(db::Query& selecao) override;
    void exibirResultadoNFSe(const core::TRetornoManager& resultado);

    void enviarEmailNFSe(int id, const QString& nome, const QString& numero, double idEntidade);
    void gerenciaReenvioemailsNFSe(db::Query& selecao) override;
    void gerenciaEnvioemailsNFSe(db::Query& selecao) override;

    QString exportarXmlNFSe(const QDate& dataEmissao, const QString& numero, const QString& pasta) override;
    void imprimirNFSe(const QString& numero, const QString& serie, const QString& chave, const QString& impressora) override;
    QString baixarPdfNFSe(const QString& numero, const QString& serie, const QString& chave, const QString& pasta) override;

    // The batch text of the selection (every row set to P and its RPS written).
    QString montarLoteNFSe(db::Query& selecao);

private:
    void log(const QString& texto, const QColor& cor = Qt::black) const;
    void trataLinhaLote(const QString& linha, db::Query& selecao);
    // A line's or a row's failure: its message in red, the selection marked again; the next one follows.
    void falhaDaLinha(const std::exception& e, db::Query& selecao) const;
    void emailTodos(db::Query& selecao);
    Contexto c_;
};

// XML export of one NFS-e: the service's export for its issue date, fixed range and the company's city,
// the address it answers downloaded from the company's service only and kept byte for byte as
// folder + "/" + number + ".xml". Answers the file written.
QString exportarXmlNFSe(const ConexaoServicoEdoc& servico, const EmpresaNFSe& empresa, const QDate& dataEmissao,
                        const QString& numero, const QString& pasta);
// The service's print of one NFS-e on its printer (the reply is not read).
void imprimirNFSeServico(const ConexaoServicoEdoc& servico, const EmpresaNFSe& empresa, const QString& numero, const QString& serie,
                         const QString& chave, const QString& impressora);
// The PDF of one NFS-e into folder + number + ".pdf", from the address the service answers.
QString baixarPdfNFSe(const ConexaoServicoEdoc& servico, const EmpresaNFSe& empresa, const QString& numero, const QString& serie,
                      const QString& chave, const QString& pasta);
// A file address the service answered, accepted only on its own scheme, host and port.
bool enderecoDoServicoEdoc(const ConexaoServicoEdoc& servico, const QString& endereco);

// The NFS-e road over `servico` (the managers' roads hand it the steps).
std::function<std::unique_ptr<IRotaNFSe>(PassosNFSe)> rotaNFSeServico(const ConexaoServicoEdoc& servico);

} // namespace kavro::edoc
