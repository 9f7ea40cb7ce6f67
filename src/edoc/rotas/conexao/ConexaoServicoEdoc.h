#pragma once
// The service connection of a fiscal-document manager form: the base address, the Cookie header with
// the company's credentials, the delimiter of the replies, bodies of lines joined by "&", and replies
// read as lines and fields. One per form, set from the company's parameter row each time the form reads
// one. The password lives only in the header; no log line, box or error text carries it.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <exception>

namespace kavro::edoc {

// The service columns of the company's parameter row (Q_Parametros).
struct ParametrosServicoEdoc {
    QString host;          // edoc_host
    QString porta;         // edoc_porta
    QString grupo;         // edoc_grupo
    QString usuario;       // edoc_usuario
    QString senha;         // edoc_senha: a per-company secret
    QString delimitador;   // edoc_delimitador
    QString cnpj;          // the company's digits
};

class ConexaoServicoEdoc {
public:
    // Takes the company's row: ServerURL by the one address rule (https unless the host names
    // "http://"), the Cookie header text from the one cookie rule, the delimiter. An issuer CNPJ given
    // replaces the company's in the header (the CT-e and MDF-e rows of other issuers).
    void configura(const ParametrosServicoEdoc& parametros, const QString& cnpjEmitente = {});
    bool configurada() const { return !ServerURL.isEmpty(); }
    // Forgets the company: address, Cookie header and delimiter; nothing is sent until the next configura.
    void limpa();

    QString ServerURL;
    QString delimitador;

    // GET of ServerURL + caminho ("/ManagerAPIWeb/nfe/status"); the reply's text. Transport failures
    // raise kavro::http::HttpError; an HTTP error status raises kavro::Error with the reply's short,
    // masked text. An exception reply (which may echo the request) comes back with every credential of
    // the call masked; the whole of it only in the diagnostic log.
    QString get(const QString& caminho) const;
    // POST of the lines joined by "&" as "application/x-www-form-urlencoded".
    QString post(const QString& caminho, const QStringList& linhas) const;

    // A file the service answered the address of: only an http(s) address on the service's own scheme,
    // host and port is fetched (without the credentials); any other raises. An HTTP error status raises.
    QByteArray baixaArquivo(const QString& endereco) const;
    bool enderecoDoServico(const QString& endereco) const;

    // The credentials every request of the connection carries, for masking a reply kept or shown
    // elsewhere (the coupon's log).
    QStringList credenciais() const;

    // The header as sent (for the tests of what the service receives).
    const QByteArray& cookie() const { return cookie_; }

    int connectTimeoutMs = 15000;
    int timeoutMs = 120000;
    // PEM file of the authorities trusted for the service's https (the setting edoc/arquivo_ca; the
    // system's when empty). Verification is never turned off.
    QString arquivoCa;

private:
    QString envia(const QByteArray& metodo, const QString& caminho, const QByteArray& corpo) const;
    // The Cookie header: the credentials and the cookies the service of that address set.
    QByteArray cabecalhoCookie(const QString& origem) const;
    void guardaCookies(const QString& origem, const QList<QPair<QByteArray, QByteArray>>& cabecalhos) const;
    QByteArray cookie_;
    // The service's own cookies by the origin that set them (scheme, host, port), kept for the form's
    // lifetime and sent back to that origin only.
    mutable QMap<QString, QMap<QByteArray, QByteArray>> cookiesServico_;
};

// The body of field lines: joined with "&" exactly as they stand; nothing is encoded here.
QByteArray corpoLinhasServico(const QStringList& linhas);
// The document upload: the one field "arquivo" with the TX2 lines joined by CR LF and URL-encoded.
QStringList corpoArquivoServico(const QStringList& tx2);
// The encoded block: the field lines joined by CR LF and the whole text URL-encoded as the only line.
QStringList corpoBlocoServico(const QStringList& linhas);
// A value as the service reads it in a body or a query (the one URL-encoding rule).
QString codificaValorServico(const QString& texto);
// Whether `falha` of a document's send left nothing with the service: the connection to it refused
// while the document's post had not been answered (`postado` false). A time-out or a lost reply may
// have reached it.
bool envioRecusadoServico(const std::exception& falha, bool postado);
// The lines of a reply (CR LF, CR or LF), and the fields of one line by the delimiter.
QStringList linhasRespostaServico(const QString& resposta);
QStringList camposLinhaServico(const QString& linha, const QString& delimitador);

// validaExceptionSemRetornarExcecao: the reply is an exception reply ("EXCEPTION" in its upper-cased
// text).
bool validaExceptionSemRetornarExcecao(const QString& retorno);
// validaException: nothing for another reply; for an exception reply, kavro::Error with the code, a
// blank and the rest of the reply after the code's delimiter, the code cut at 100 characters and the
// rest at a few hundred (http::trechoResposta).
void validaException(const QString& retorno, const QString& delimitador);

} // namespace kavro::edoc
