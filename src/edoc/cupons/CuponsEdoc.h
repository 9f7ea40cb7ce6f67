#pragma once
// The point-of-sale coupon operations, without a form: NFC-e (and a coupon sent as NF-e) through the
// fiscal-document service, CF-e through the terminal's SAT. The point of sale calls them with the
// coupon's ID_CUPOM and a tape (the progress text of the sale, which may be none); they run their
// statements on the point-of-sale connection and their requests on the manager's service connection.
//
// A send commits the coupon in P before the request and moves it on only by what the service reports:
// a reply that never came leaves it in P for the next resolve, which discards nothing then.
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "edoc/cupons/FitaCupom.h"
#include "edoc/motor/IImplementsEdoc.h"
#include "platform/db/Database.h"
#include "platform/db/FollowUps.h"
#include "platform/db/Query.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>

class QComboBox;

namespace kavro::edoc {

class TSAT;

// Who runs a coupon operation; it decides how the operation log is written.
enum class TOrigemEnvio_Log { oePDV, oeGerenciadoreDOC, oeThreadEnvio };

// What the coupon operations use of their manager.
struct ContextoCuponsEdoc {
    // The manager's service connection; the unit's own when none.
    ConexaoServicoEdoc* servico = nullptr;
    // The point of sale's connection (tcDBE); "Data_Base" when not valid.
    db::Database conexaoPontoVenda;
    // The manager's progress log cleared (the coupon sent as NF-e starts on a clean log).
    std::function<void()> limpaLog;
    // The expired-certificate check of a status text (shows its own warning); none: never expired.
    std::function<bool(const QString&)> certificadoVencido;
    // The SAT client of one coupon; by default a TSAT on the point-of-sale connection.
    std::function<std::unique_ptr<TSAT>(double id_cupom, TTipoConexao tipo)> criaSat;
    // The environment letter the manager shows; empty: the service's status gives it.
    QString ambiente;
    // The service manager's coupon document: in homologation an NFC-e's identified consumer is named
    // "NFC-E ..." (the native manager's "NF-E ..."), and the intermediary indicator goes only with an
    // NFC-e or the 3.10/4.00 layouts.
    bool documentoGerenciadorServico = false;
};

// The XML of a consult reply without its CDATA wrapper.
QString removerCDATA(const QString& xml);
// The field lines of the coupon consults, in the order the readers take them.
QString camposConsultaCupom();

class CuponsEdoc {
public:
    explicit CuponsEdoc(ContextoCuponsEdoc contexto = {});
    ~CuponsEdoc();
    CuponsEdoc(const CuponsEdoc&) = delete;
    CuponsEdoc& operator=(const CuponsEdoc&) = delete;

    ConexaoServicoEdoc& servico();
    db::Database banco() const;

    // True when the last send or resolve failed with "EspdManNFCeStandByException".
    bool exceptionStandBy = false;
    TTipoConexao FtipoConexao = TTipoConexao::tcDBE;
    TOrigemEnvio_Log fOrigemEnvioNota = TOrigemEnvio_Log::oePDV;

    // --- Parameters, log, send
    // The service address, header and delimiter of the company (and terminal); a company without a row
    // changes nothing; an empty value raises its message.
    void setarParametrosEDocNFCe(int empresa, TTipoConexao tipoConexao, double Sequencial_PDV, TOrigemEnvio_Log Origem_Envio_log);
    // One line of the coupon's operation log ("Gravar": the tape stored).
    void RegistrarLogNFCe(const QString& Ocorrencia, FitaCupom* mmFita, double idCupom);
    bool EnviarNFCe(double idCupom, FitaCupom* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, TTipoEnvioNFCe TipoEnvio);
    double GerarNFCeNumeroLote(TTipoEnvioNFCe TipoEnvio);
    void GravarXMLRetornoSefaz(const QString& XMLEnvio_RetornadoSEFAZ, const QString& RetornoSEFAZ, double id_cupom);

    core::TRetornoManager enviarNFCeServico(double idCupom, FitaCupom* mmFita, const TFormaEmissao& forma);
    core::TRetornoManager enviarCupomComoNFe(double idCupom, FitaCupom* mmFita, const TFormaEmissao& forma);
    // The coupon's TX2 document as this manager writes it (its environment, its coupon document options).
    void gerarDocumentoCupom(double idCupom, TNFCe& documento, TTipoEnvioNFCe tipo, FitaCupom* mmFita);
    // Errors of the statement are ignored.
    void gravarTX2Cupom(double idCupom, const QString& texto);
    core::TRetornoManager consultarCupomPorChave(const QString& chave, TTipoEnvioNFCe tipo, double idCupom);
    core::TRetornoManager lerConsultaCupom(const QString& texto, double idCupom);
    core::TRetornoManager lerRetornoEnvioCupom(const QString& texto, const QString& modo, TTipoEnvioNFCe tipo, double idCupom);
    void aplicarSituacaoCupom(const core::TRetornoManager& r, TTipoEnvioNFCe tipo, FitaCupom* mmFita);
    // The steps after the service's answer was committed to the coupon (none inside a caller's unit).
    db::FollowUps seguimentoCupom(double idCupom, const core::TRetornoManager& r) const;
    void setarCupomAutorizado(const core::TRetornoManager& r);
    void setarCupomDenegado(double idCupom);
    void setarCupomDigitacao(double idCupom);
    void setarCupomProcessamento(double idCupom);
    QString descricaoSituacaoCupom(const QString& situacao);
    // "E" (send) or "R" (resolve): false after the warnings of a coupon that may not go.
    bool validarSituacaoEnvioCupom(double idCupom, const QString& operacao, const TFormaEmissao& forma);
    void atualizarDataEmissaoCupom(double idCupom);

    // --- Resolve, consult, re-send, discard, cancel, void, e-mail, print, XML, status
    QString ResolverNFCe(double id_cupom, const QString& chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio);
    core::TRetornoManager ConsultarNFCe(double id_Cupom, const QString& chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio);
    bool ReenviarNFCe(double idCupom, FitaCupom* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, const QString& UserName,
                      TTipoEnvioNFCe TipoEnvio, int docPendente);
    void TratarRejeicaoManagerNFCe(const QString& retorno, double idCupom);
    void DescartarNFCe(double id_cupom, const QString& chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio);
    // All or nothing on the point-of-sale connection; a failure shows its box and ends in Abort.
    void CancelarNFCe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, FitaCupom* mmFita,
                      const QString& UserName, TTipoEnvioNFCe TipoEnvio);
    bool caixaFechadoParaCupom(double idCupom);
    core::TRetornoManager lerRetornoCancelamentoCupom(const QString& retorno);
    void gravarProtocoloCancelamentoCupom(double idCupom, const QString& protocolo);
    core::TRetornoManager InutilizarNFCe(const QString& Serie, const QString& NotaIni, const QString& NotaFin, const QString& motivo,
                                         bool MostrarExcecao, TTipoEnvioNFCe TipoEnvio);
    core::TRetornoManager lerRetornoInutilizacaoCupom(const QString& retorno);
    void validarRejeicaoInutilizacao(const QString& retorno);
    void EnviarEmailNFCe(double idCupom, const QString& Emails, const QString& Chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio);
    QString ImprimirNFe_NFCeManagerEdoc(const QString& ID_CUPOM, const QString& chave_acesso, TTipoEnvioNFCe TipoEnvio,
                                        const QString& TipoImpressao);
    void ImprimirNFCe(const QString& chave_acesso, FitaCupom* mmFita);
    void PreviewNFCe(const QString& chave_acesso, FitaCupom* mmFita);
    void RecuperarXMLNFCe(const QString& chave_acesso, FitaCupom* mmFita, double id_Cupom, TTipoEnvioNFCe TipoEnvio);
    void CarregarMotivosContingenciaNFCe(QComboBox& Combo);
    TStatusNFCe ConsultarStatusNFCe(FitaCupom* mmFita);
    TStatusNFCe ConsultarStatusNFe(FitaCupom* mmFita);

    // --- CF-e SAT
    core::TRetornoManager EnviarCFeSAT(double id_Cupom, FitaCupom* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                                       TTipoEnvioNFCe TipoEnvio);
    bool ReenviarCFe(double idCupom, FitaCupom* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, const QString& UserName,
                     TTipoEnvioNFCe TipoEnvio);
    void CancelarCFe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, FitaCupom* mmFita,
                     const QString& UserName, TTipoEnvioNFCe TipoEnvio);

    // The point-of-sale queries (Q_NFCe, Q_Cancelamento_NFCe, Q_Parametros_NFCe_DBE).
    db::Query& Q_NFCe();
    db::Query& Q_Cancelamento_NFCe();
    db::Query& Q_Parametros_NFCe_DBE();

private:
    struct Impl;
    void reabreNFCe(double idCupom);
    void reabreCancelamento(double idCupom);
    void abreParametrosSeFechado();
    // A line of the operation log in a colour (bold unless black); the tape back to black after it.
    void linha(const QString& texto, FitaCupom* mmFita, double idCupom, const QColor& cor = Qt::black);
    struct LinhaFita {
        QString texto;
        QColor cor = Qt::black;
    };
    // Lines that follow one another with nothing between them that waits or may fail: the log written
    // once, before the tape takes them.
    void linhas(std::initializer_list<LinhaFita> seguidas, FitaCupom* mmFita, double idCupom);
    void gravaLogCupom(std::unique_ptr<db::Query>& consulta, const char* coluna, const QString& texto, double idCupom);
    core::TRetornoManager enviaCupom(double idCupom, FitaCupom* mmFita, const TFormaEmissao& forma, TTipoEnvioNFCe tipo);
    void cancelaCupom(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, FitaCupom* mmFita,
                      const QString& UserName, TTipoEnvioNFCe TipoEnvio, TSAT* sat);
    QString baixaPdfTemporario(const QString& endereco, const QString& chave);
    std::unique_ptr<TSAT> criaSat(double idCupom);

    ContextoCuponsEdoc c_;
    std::unique_ptr<Impl> d_;
};

} // namespace kavro::edoc
