#pragma once
// The voiding of a range of document numbers, once for both voiding dialogs (NF-e / NFS-e and CT-e)
// and every road: the typed range checked, the road chosen, the road asked through
// IRotaInutilizacao, and only an accepted answer stored with its protocol (and the authority's XML
// where the road has it). The dialogs read their controls, call it and show what it answers.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace kavro::edoc {

// The typed range. A number is Null (or an empty text) while not typed.
struct FaixaInutilizacao {
    QVariant numeroInicial;
    QVariant numeroFinal;
    QString serie;
    QString motivo;
    bool verificaEmitente = false;   // the CT-e dialog checks its emitter after the series
    bool temEmitente = false;
};

// The first check that fails, in order: first number, last number, series, (emitter,) last below
// first (a warning), reason shorter than 15 characters; nothing when the range may be sent.
struct RecusaFaixaInutilizacao {
    QString texto;
    bool aviso = false;              // a warning, the others are errors
};
std::optional<RecusaFaixaInutilizacao> verificaFaixaInutilizacao(const FaixaInutilizacao& faixa);

// An NF-e range goes to the fiscal-document service when it is an NFS-e one or the company's
// messenger is "M"; otherwise to the company's NF-e component.
bool inutilizacaoPeloServico(bool nfse, const QString& mensageiro);

// The kind of document whose numbers are voided.
enum class DocumentoInutilizacao { NFe, NFSe, CTe };

// The authority's notice that CT-e voiding was switched off (also the native manager's answer on the
// CT-e tab).
extern const QString kAvisoInutilizacaoCTe;
// "Parâmetros não cadastrados para empresa " + code + "! Por Favor verifique!"
QString mensagemSemParametrosInutilizacao(double codigo_empresa);

// The road a range goes to, or the refusal before any road is asked (shown as an error, nothing
// stored): a CT-e only through the service, refused without the company's parameters row and, for a
// company outside the service (messenger not "M"), with the authority's notice; an NF-e or NFS-e as
// inutilizacaoPeloServico says, never refused.
struct EscolhaRotaInutilizacao {
    bool peloServico = false;
    QString recusa;
};
EscolhaRotaInutilizacao escolheRotaInutilizacao(DocumentoInutilizacao documento, bool temParametros, const QString& mensageiro,
                                                double codigo_empresa);

// What the road is asked: the server's two-digit year, the emitter's CNPJ digits, the model ("55"
// for NF-e), the series, the range as whole-number texts and the justification.
struct PedidoInutilizacao {
    QString ano;
    QString cnpj;
    QString modelo;
    QString serie;
    QString numeroInicial;
    QString numeroFinal;
    QString justificativa;
};

// The road's answer: `aceita` when the range was voided (then its protocol); the line the user is
// told; the authority's XML where the road has it.
struct RespostaInutilizacao {
    bool aceita = false;
    QString protocolo;
    QString mensagem;
    QStringList xml;
    bool temXml = false;             // the road answers an XML (the component), stored even when empty
};

// How a range is voided on one road (the NF-e component, the service for NF-e, NFS-e or CT-e). A
// request the road cannot make, or a refusal it raises, passes on.
class IRotaInutilizacao {
public:
    virtual ~IRotaInutilizacao() = default;
    virtual RespostaInutilizacao pedirInutilizacao(const PedidoInutilizacao& pedido) = 0;
};

// Where the dialog keeps its voided ranges: the table, its id column, and how the dialog stores its
// typed row with the protocol (answers the stored row's id).
struct RegistroInutilizacao {
    QString tabela;      // KAVRO_MAT.INUTILIZACAO_NFE or KAVRO_FIS.CTE_INUTILIZACAO
    QString colunaId;
    std::function<double(const QString& protocolo)> gravarFaixa;
};

// The result of one voiding: whether a row was stored, its protocol and the user's line.
struct ResultadoInutilizacao {
    bool gravada = false;
    QString protocolo;
    QString mensagem;
};

// The road asked once; an accepted answer stores the row with its protocol and then, when the road
// gave one, its XML. A refused answer stores nothing. A failure of the road or of the writes passes
// on (nothing is stored without the road's accepted answer).
ResultadoInutilizacao inutilizarFaixa(IRotaInutilizacao& rota, const PedidoInutilizacao& pedido, const RegistroInutilizacao& registro);

} // namespace kavro::edoc
