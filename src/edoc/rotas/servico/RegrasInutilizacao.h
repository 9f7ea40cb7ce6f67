#pragma once
// The voiding of number ranges through the fiscal-document service (the road of both voiding dialogs,
// CT-e and NF-e / NFS-e, under FluxoInutilizacao): the company's service parameters, the request with
// its cookie, and the acceptance and reading of its reply. The password of the service travels only in the cookie header; no error
// text carries it, nor the header: errors show the service's reply or the transport's own text.
#include "edoc/motor/fluxos/FluxoInutilizacao.h"
#include "platform/http/HttpClient.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace kavro::edoc {

// The company's parameters of the fiscal-document service (KAVRO_NFE.PARAMETROS) with its CNPJ digits
// and the server's two-digit year; `encontrados` false without a parameters row.
struct ParametrosServicoInutilizacao {
    bool encontrados = false;
    QString usuario, host, porta, grupo, senha, mensageiro;
    QString cnpjEmpresa;             // digits
    int ano = 0;                     // the server's year, two digits, as a number
};
ParametrosServicoInutilizacao leParametrosServicoInutilizacao(double codigo_empresa);

// POSTs the form (application/x-www-form-urlencoded) to the service's base address + caminho with the
// one cookie of the service made from `cnpj` and the company's group, user and password; the reply's
// text. http::HttpError when the call never reached an answer; kavro::Error with the service's reply
// (or its status) for an error status.
QString enviaInutilizacaoServico(const ParametrosServicoInutilizacao& parametros, const QString& cnpj, const QString& caminho,
                                 const QList<QPair<QString, QString>>& campos);

// The service voided the range: the reply holds "|102|" and neither "EXCEPTION" nor "REJEICAO" (in any
// letter case).
bool inutilizacaoAceita(const QString& retorno);
// The text of a refused reply: what follows its second comma (its only comma; the whole reply
// without one).
QString textoRecusaInutilizacao(const QString& retorno);
// validaException of the dialogs: kavro::Error with the refusal's text when the reply is not accepted.
void validaRetornoInutilizacao(const QString& retorno);

// The reply of an accepted voiding: "|" and ";" read as blanks; the protocol is its first word.
struct RetornoServicoInutilizacao {
    QString protocolo;
    QString mensagem;
};
// CT-e: the word after the protocol is skipped; the rest is the message.
RetornoServicoInutilizacao leRetornoInutilizacaoCTe(const QString& retorno);
// NF-e and NFS-e: the message is what follows the protocol, without everything up to and including
// its first comma.
RetornoServicoInutilizacao leRetornoInutilizacaoEdoc(const QString& retorno);

// The service's road of voiding for one kind: NF-e ("/nfe/inutiliza", the company's CNPJ in the
// cookie), NFS-e ("/nfse/inutiliza") or CT-e ("/cte/inutiliza", the emitter's CNPJ in the cookie and
// the fields also as one "arquivo" field). A reply that is not accepted raises its refusal's text; an
// accepted one answers its protocol and message.
class InutilizacaoServico : public IRotaInutilizacao {
public:
    using Documento = DocumentoInutilizacao;
    InutilizacaoServico(ParametrosServicoInutilizacao parametros, Documento documento);
    RespostaInutilizacao pedirInutilizacao(const PedidoInutilizacao& pedido) override;

private:
    ParametrosServicoInutilizacao p_;
    Documento documento_;
};

} // namespace kavro::edoc
