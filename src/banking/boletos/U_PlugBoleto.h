#pragma once
// The client of the slip-registration service (PlugBoleto): the endpoint addresses with the switch
// between production and homologation, the HTTP client with the headers every request carries, and
// the readers of the service's JSON replies.
//
// The four base addresses, the software house's token, the default assignor tax id and the trusted
// authorities are settings of the settings file ("plugboleto/..."); no host is written here. Every
// base address must be https: another one is refused, naming its setting, before any request. The
// token travels only in its header: it is taken out of every error text, message and history entry.
#include "platform/core/Exceptions.h"
#include "platform/http/HttpClient.h"

#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

namespace kavro::db {
class Query;
}

namespace kavro::banking::boletos {

// The settings of the service.
inline constexpr const char* kPlugBoletoApiProducao = "plugboleto/endereco_api_producao";
inline constexpr const char* kPlugBoletoApiHomologacao = "plugboleto/endereco_api_homologacao";
inline constexpr const char* kPlugBoletoImpressaoProducao = "plugboleto/endereco_impressao_producao";
inline constexpr const char* kPlugBoletoImpressaoHomologacao = "plugboleto/endereco_impressao_homologacao";
inline constexpr const char* kPlugBoletoToken = "plugboleto/token_sh";
inline constexpr const char* kPlugBoletoCnpjPadrao = "plugboleto/cnpj_cedente_padrao";
// PEM file of the authorities trusted for the service's certificate; empty: the system's store.
inline constexpr const char* kPlugBoletoArquivoCa = "plugboleto/arquivo_ca";
inline constexpr const char* kPlugBoletoTempoLimite = "plugboleto/tempo_limite_s";
inline constexpr int kPlugBoletoTempoLimitePadraoMs = 30 * 1000;

class TServicosPlugBoleto {
public:
    // "1" production; anything else, the empty text included, homologation.
    const QString& Producao() const { return FProducao; }
    void SetProducao(const QString& valor) { FProducao = valor; }

    // Switched by Producao.
    QString IncluiServicoBoleto() const;
    QString ConsultaBoleto() const;
    QString DescartaServicoBoleto() const;
    QString SolicitandoPDF() const;
    QString ProtocoloPDF() const;          // the protocol is appended
    // Homologation whatever Producao says.
    QString GeraArquivoRemessa() const;
    QString GeraArquivoRemessaAlteracao() const;
    QString GeraArquivoRemessaBaixa() const;
    QString ConsultaRemessaAlteracao() const;
    QString ConsultaRemessaBaixa() const;
    QString IncluiContaCorrente() const;
    QString AlteraContaCorrente() const;
    QString IncluiConvenioConta() const;
    QString AlteraConvenioConta() const;
    QString UploadArquivoRetornoRemessa() const;
    QString ConsultaArquivoRetornoRemessa() const;

private:
    bool producao() const { return FProducao == QLatin1String("1"); }
    QString FProducao;
};

// Producao from the current record's conta_homologada; "0" when the dataset has no such field.
void definirAmbientePlugBoleto(db::Query& dados, TServicosPlugBoleto& servicos);

// A reply of status 400 or more: the status and the body (never the request's headers).
class ErroStatusPlugBoleto : public Error {
public:
    // `corpo`: the whole reply, kept (without the token) for the callers that read it; `trecho`: its
    // short, masked part that the message shows, and what a caller's own message or history entry holds.
    ErroStatusPlugBoleto(int status, const QString& corpo, const QString& trecho);
    ~ErroStatusPlugBoleto() override;
    int status() const noexcept { return status_; }
    const QString& corpo() const noexcept { return corpo_; }
    const QString& trecho() const noexcept { return trecho_; }

private:
    int status_;
    QString corpo_;
    QString trecho_;
};

struct RespostaPlugBoleto {
    int status = 0;
    QString texto;           // the body read as text (UTF-8, else Windows-1252)
    QByteArray bytes;        // the body as received
};

// The HTTP client of one dataset of titles: content type "application/json" on every request, the
// token in "token-sh" and the assignor's tax id in "cnpj-cedente". A status of 400 or more raises
// ErroStatusPlugBoleto; a failure to reach the service raises the HTTP layer's error unchanged.
class TClienteHttpPlugBoleto {
public:
    explicit TClienteHttpPlugBoleto(QString cnpjCedente);

    RespostaPlugBoleto Get(const QString& url) const;
    // The body goes in Windows-1252; a character the code page lacks goes as a JSON escape.
    RespostaPlugBoleto Post(const QString& url, const QString& corpoJson) const;
    const QString& cnpjCedente() const { return cnpjCedente_; }
    QList<http::Header> cabecalhos() const;

private:
    RespostaPlugBoleto envia(const QByteArray& metodo, const QString& url, const QByteArray& corpo) const;
    QString cnpjCedente_;
};

// The client for the dataset: cnpj-cedente from the current record's CNPJ, or the default setting
// when the dataset has no CNPJ field.
std::unique_ptr<TClienteHttpPlugBoleto> criarClienteHttpPlugBoleto(db::Query& dados);

// The JSON text in Windows-1252 bytes, with the characters the code page lacks as "\u" escapes
// (surrogate pairs above U+FFFF).
QByteArray corpoWindows1252PlugBoleto(const QString& json);

// The text with the software house's token masked.
QString semTokenPlugBoleto(const QString& texto);

// ---- the replies ----------------------------------------------------------------------------------

using JsonPlugBoleto = nlohmann::ordered_json;

// A reply text as JSON; a text that is not JSON raises.
JsonPlugBoleto lerJsonPlugBoleto(const QString& texto);

// "SUCESSO" when _dados._sucesso is not the empty array, else "ERRO".
QString statusInclusao(const JsonPlugBoleto& resposta);
// _dados._sucesso[0].idintegracao; empty without an object.
QString idIntegracaoSucesso(const JsonPlugBoleto* resposta);
// _dados._falha[0]._dados.idintegracao: the id of a rejected slip the service already holds; empty
// without an object.
QString idIntegracaoFalha(const JsonPlugBoleto* resposta);
// _dados._falha[0]._erro.erros as JSON text, its escapes decoded and every "{" and "}" removed.
QString errosInclusao(const QString& resposta);
// _dados.protocolo of a PDF-request reply; without _dados: "Atenção boleto não processado! Objeto
// _dados não encontrado".
QString protocoloRespostaPDF(const QString& resposta);
// The test before the PDF request: every situation passes.
bool situacaoPermiteImpressao(const QString& situacao);

// Any other missing member or wrong type of a reply raises kavro::Error with the reader's text.

} // namespace kavro::banking::boletos
