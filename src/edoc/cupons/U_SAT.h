#pragma once
// The CF-e SAT client: a point of sale's coupon sent to the SAT manager, the HTTP service of the SAT
// device on the point of sale ("ManagerAPIWeb"). TSAT builds the coupon's TX2 from the tables of
// KAVRO_PDV, sends it, reads the coupon's state back by its integration id (the coupon key), writes
// that state into the coupon row, cancels and prints the coupon.
//
// A TSAT serves one operation on one coupon, on its caller's thread (the manager's, or a point-of-sale
// sending thread with its own coupon connection); each TSAT has its own queries and HTTP client, so two
// of them never share state. Nothing here creates a widget.
//
// The cookie of every request carries the settings sat/cnpj, sat/grupo, sat/usuario and sat/senha of
// the settings file; the password never reaches a log or an error text.
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/motor/IImplementsEdoc.h"
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/http/HttpClient.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace kavro::edoc {

// The SAT manager does not know the coupon.
class TRegistroNaoEncontrado : public Error {
public:
    using Error::Error;
    ~TRegistroNaoEncontrado() override;
};

// The queries of one TSAT and its HTTP client. The coupon queries run on the coupon connection;
// Q_PDV_CUPOM_DBE, the same text, on "Data_Base".
class TF_SAT {
public:
    explicit TF_SAT(const db::Database& conexaoCupom);

    // Tag lines of the current row of Q_Tags, field by field: stops at the field FIM, skips a null
    // field, else adds the tag name (upper case) + "=" + the value through ReplaceCaracteres,
    // juntaLinhas and trimmed.
    static void GerarTags(QStringList& arquivo, const db::Query& Q_Tags);
    // Accented letters of the SAT manager's table made plain, "º" and "ª" made "."; length kept.
    static QString ReplaceCaracteres(const QString& value);
    // The tag name as the TX2 carries it: the spelling of the SAT tag table, else the name in upper case.
    static QString nomeTag(const QString& campo);

    // Base address and fixed headers of every request.
    void configuraServidor(const QString& ip, const QString& porta);
    QString enderecoBase() const { return base_; }
    http::Response get(const QString& caminho) const;
    http::Response post(const QString& caminho, const QByteArray& corpo) const;
    // A request of an address the caller checked (the PDF download).
    http::Response getEndereco(const QString& endereco) const;
    // The short part of an error reply's body, with the credentials of the cookie masked.
    QString trechoErro(const http::Response& r) const;
    // The text of a reply: an HTTP error status raises with its short, masked part; an exception reply
    // comes back with the credentials of the cookie masked.
    QString textoResposta(const http::Response& r) const;
    // The credentials of the cookie, for masking a reply quoted in a message.
    QStringList credenciais() const;

    db::Query Q_PDV_CUPOM;
    db::Query Q_PDV_CUPOM_DBE;
    db::Query Q_TagsSAT;
    db::Query Q_TagsSatItem;
    db::Query Q_TagsRecebCupom;
    db::Query Q_PARAMETRO_PDV;
    db::Query Q_AtualizaCupom;

private:
    http::Request pedido(const QString& endereco) const;

    QString base_;
    QByteArray cookie_;
};

class TSAT {
public:
    // By coupon: reads the coupon row on the coupon connection (tcDBE) or on "Data_Base" (tcBDE) and
    // checks the parameters in order, raising the first missing one's message. An invalid
    // conexaoCupom stands for "Data_Base".
    TSAT(double id_cupom, TTipoConexao tipoConexao, const db::Database& conexaoCupom = {});
    // By point of sale: its SAT address, printer, series and print mode.
    explicit TSAT(double sequencialPDV, const db::Database& conexaoCupom = {});
    ~TSAT();
    TSAT(const TSAT&) = delete;
    TSAT& operator=(const TSAT&) = delete;

    // Builds the TX2 into rCFe.NFCe, sends it, checks the reply, consults the coupon (the result and
    // the coupon row) and prints it. q_Parametros: the caller's point-of-sale row (FORMA_IMPRESSAO,
    // NFCE_IMPRESSORA). vExisteCST900 and mmFita are accepted and not used.
    core::TRetornoManager enviarCFESat(int vExisteCST900, TNFCe& rCFe, const db::Query& q_Parametros, QObject* mmFita = nullptr);
    // The coupon's state at the SAT manager by its integration id; updates the coupon row. Raises
    // TRegistroNaoEncontrado when the SAT manager does not know the coupon.
    core::TRetornoManager ConsultarCFeSAT();
    // Cancels the coupon of that key (the justification is not sent); writes no row.
    core::TRetornoManager CancelarCFESAT(const QString& Chave_Acesso, const QString& justificativa);
    // The coupon's TX2 lines into rCFe.NFCe.
    void GerarTX2Sat(int vExisteCST900, TNFCe& rCFe, const db::Query& q_Parametros, QObject* mmFita = nullptr);
    // Prints the coupon: through the SAT manager on the point of sale's printer ("E"), else its PDF on
    // the workstation. Returns the SAT manager's reply.
    QString ImprimirCFE(const QString& chaveAcesso);

    QString descricao() const { return FDescricao; }
    QString chave() const { return FChave; }
    QString numeroCupom() const { return FNumeroCupom; }
    QString protocolo() const { return FProtocolo; }
    QString delimitador() const { return FDelimitador; }
    QString Stat() const { return FStat; }
    QString NomeImpressora() const { return FNomeImpressora; }
    QString Serie() const { return FSerie; }

private:
    void VerificarExcecaoSAT(const QString& retorno) const;
    // A reply quoted in a message: masked and at most a few hundred characters.
    QString trechoRespostaSat(const QString& retorno) const;
    QString LerRetornoEnvioSAT(const QString& retorno);
    void LerRetornoConsultaSAT(const QString& retorno);
    QString LerRetornoCancelamentoSAT(const QString& retorno);
    void AtualizarCupomSAT(const QString& situacao);
    void GravarTX2SAT(const QString& tx2);
    void exigeDelimitador(const QString& retorno) const;
    QString imprimePdf(const QString& chaveAcesso, const QString& resposta);

    std::unique_ptr<TF_SAT> sat_;
    QString FPortaSat;
    QString FIpSat;
    QString FSerie;
    double FSequencialPDV = 0;
    QString FIdCupom;
    QString FDelimitador;
    QString FDescricao;
    QString FChave;
    QString FNumeroCupom;
    QString FProtocolo;
    QString FStat;
    QString FNumeroCupomConsulta;
    QString FNomeImpressora;
    QString FFormaImpressao;
    QString FDataEmissao;
    QString FHoraEmissao;
};

// The tag rows of a coupon's TX2 (header, items, payments), each a dataset whose fields are the tags
// in order and end with FIM; TSAT::GerarTX2Sat writes them through TF_SAT::GerarTags.
void tagsCabecalhoSat(db::Query& cupom, db::MemDataset& tags);
void tagsItensSat(db::Query& itens, db::MemDataset& tags);
void tagsPagamentosSat(db::Query& recebimentos, db::MemDataset& tags);

} // namespace kavro::edoc
