#pragma once
// The NF-e document (model 55) as TX2: its groups in order on the one TX2 writer, the checks that stop
// a send, the technical responsible's hash and the stored TX2 text.
#include "edoc/motor/DocumentoTX2.h"
#include "edoc/motor/IImplementsEdoc.h"
#include "platform/ui/Progress.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

namespace kavro::edoc {

// The environment letter of the manager's environment label: its first character upper-cased, "P"
// when the caption is empty.
QString letraAmbienteEdoc(const QString& legenda);

// hashCSRT of the published layout: Base64 of the SHA-1 of the company's CSRT followed by the key.
QString hashCSRTNFe(const QString& csrt, const QString& chave);
// The CSRT of a company: a secret of the settings file ("edoc/csrt_<empresa>"), never in the database.
QString csrtEmpresa(int codigo_empresa);

// A natural-person emitter may use only series 920 to 969: "Atenção! Série …" otherwise.
void verificaSerieEmitentePessoaFisica(int serie, bool emitentePessoaFisica);

// The queries of each group; an empty text leaves its group out. Aliases are the TX2 names, quoted;
// the last column is the row's key.
struct ConsultasTX2NFe {
    QString tags;                       // Q_TagsNFe (:id_nota, :existeCST900, …, :hashCSRT)
    QStringList referenciadas;          // the nine Nref queries, in order (the first and the ECF one
                                        // do not leave out the keys of key 33)
    int indiceReferenciadaECF = 5;      // its rows reference fiscal-printer coupons
    QString fatura, duplicatas, exportacao, observacaoContribuinte, autorizadosXml;
    QString itens;                      // :id_nota_fiscal, :MODELO_DOC, :AMBIENTE, :EMPRESA; key ID_ITEM_NOTA
    QString declaracaoImportacao, adicoesDI, creditoPresumido, exportacaoItem, exportacaoIndireta, drawback,
        origemCombustivel;
};
// The queries over the plant's views; their numbers take the decimals of casasTX2NFe.
const ConsultasTX2NFe& consultasTX2NFe();
// The service manager's: every referenced-document query writes all its rows, so a document referenced
// by two queries is written twice; the indirect export of a return's item has no rows of the returned
// orders' containers.
const ConsultasTX2NFe& consultasTX2NFeServico();
const QHash<QString, int>& casasTX2NFe();

// The recipient rules every tag query repeats: final consumer (the customer's mark, ICMS of the
// destination state above 0, or a recipient without state registration, indicator 9 or 2), the
// destination kind (3 abroad "EX", 1 the emitter's state, else 2) and the interstate final consumer
// (final consumer, indicator 9, kind 2). An unknown indicator is -1.
struct DestinoNFe {
    int consumidorFinal = 0;
    int idDest = 1;
    bool consumidorInterestadual = false;
};
DestinoNFe destinoNFe(bool clienteConsumidorFinal, double icmsInterUfDestino, const QString& inscricaoDestinatario,
                      int indicadorIE, const QString& ufDestinatario, const QString& ufEmitente);

// An inbound NF-e (tpNF 0) raised by an inbound invoice (origin "ES") whose category updates no stock
// needs the category's stock-return movement: "Atenção! Operação não permitida! …" otherwise.
void validarCategoriaEntrada(int tpNF, int id_nota, const ui::Progress& log = {});
// The database's carrier rule for the NF-e; its error comes back as "Problemas na Validação" and the text.
void validarRegraTransportadora(int id_nota);
// Removes the withheld ICMS-ST control rows of an outbound invoice (its invoicing undone).
void excluirControleICMSSTRetido(const QVariant& sequencial_nota_saida);

struct ParametrosTX2NFe {
    // The environment letter of the form's label; when empty, the first letter of the Ambiente of the
    // NF-e service's status text (statusNFe, read by lerStatusNFeParametros), "P" without one.
    QString ambiente = QStringLiteral("P");
    std::function<QString()> statusNFe;
    // Unset: the company's sales parameters (NAO_ENVIAR_TRANSP_OP_INTERMUN, 0 without a row).
    std::optional<int> naoEnviaTransp;
    QVariant impressoraEdoc;
    bool enviaHashRespTecnico = false;
    QString csrt;                       // empty: the switch's text stands in ("1")
    std::optional<bool> emitentePessoaFisica;  // unset: the company's TIPO_PESSOA "F" (sales parameters)
    int ambienteFatura = 1;             // IDENTIFICACAO_AMBIENTE_NFE
    std::optional<bool> enviaGrupoCredPresumido;  // unset: enviaGrupoCreditoPresumido of the NF-e's company
    // The parts the later groups write (payments, e-mail); called in this order before "SALVAR".
    // Without a payments function the NF-e's own payment groups are written (incluirPagamentosNFe).
    std::function<void(TNFe&)> pagamentos;
    std::function<void(TNFe&)> email;
    ui::Progress log;
    ui::Progress logVermelho;  // the 16-19 payment codes' line (red)
    const ConsultasTX2NFe* consultas = nullptr;
};

// ENVIA_GRUPO_CRED_PRESUMIDO_XML of the company's books (KAVRO_FIS.PARAMETRO_LIVROS), 0 when null or
// without a row; 1: every item gets its presumed-credit part.
int enviaGrupoCreditoPresumido(double codigo_empresa);

// The one installation that invoices items in boxes: the name of KAVRO.PARAMETERS equals the setting
// "edoc/instalacao_faturamento_caixas" (no setting: none).
bool instalacaoFaturaCaixasNFe();

// The environment letter the document binds as AMBIENTE (the label's, else the service status's, else "P").
QString ambienteNFe(const ParametrosTX2NFe& p);

// Builds the NF-e of nfe.id_nota into nfe.NFe and sets its key; raises when a check fails. The TX2 text
// is stored in arquivo_tx2 (a failing write is ignored).
void gerarTX2NFe(TNFe& nfe, const ParametrosTX2NFe& parametros);

// Stores the TX2 text of an NF-e; a failing write is ignored.
void gravarTX2NFe(int id_nota, const QStringList& tx2);

} // namespace kavro::edoc
