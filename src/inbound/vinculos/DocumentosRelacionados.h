#pragma once
// The documents an inbound invoice refers to (KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS): other inbound
// invoices, outgoing invoices (one by one or every outgoing invoice of a shipping list), producer
// invoices with or without their cattle receipt, producer invoices typed by hand, CT-e, and the
// documents an import recorded and did not find ("Inconsistência"). Rows are inserted and changed by
// the related-documents dialog's save, through the checks below; a deletion is committed at once.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace kavro::db {
class Query;
class UpdateSQL;
}

namespace kavro::inbound {

// The kinds of related documents (Q_TipoDocRelacionados): code and description.
struct TipoDocumentoRelacionado {
    const char* codigo;
    const char* descricao;
};
const std::vector<TipoDocumentoRelacionado>& tiposDocumentosRelacionados();

// q_DocumentosRelacionados (:sequencial_nota_entrada): the union of the eight sources with the label
// in TIPO; DESCRICAO_NOTA is calculated (producer invoices: number + " - " + issue date).
QStringList sqlDocumentosRelacionados();
// Its fields, formats and the calculated description (before the first open).
void preparaDocumentosRelacionados(db::Query& lista);
// Insert and modify only: TIPO is never rewritten, 0 keys are stored as NULL, the hand-typed
// producer-invoice columns only for TIPO "P".
void preparaUpdDocumentosRelacionados(db::UpdateSQL& upd);

// What the rules read of the invoice being edited.
struct NotaDosDocumentos {
    double sequencial = 0;
    QString tipoDocumentos;     // TIPO_DOCUMENTOS_RELACIONADOS
    int rateioManual = 0;       // RATEIO_MANUAL
    double valorTotal = 0;
    QString valorTotalExibido;  // VALOR_TOTAL as the screen shows it
    int notaFrete = 0;          // vNF_Frete: 1 for a freight invoice
    double categoria = 0;
    QVariant codigoFornecedor;
    QString razaoSocialFornecedor;
    QVariant propriedadeRural;
    QString descPropriedadeRural;
    QDate emissao;
};
// From the invoice row of the editor.
NotaDosDocumentos notaDosDocumentos(db::Query& nota, int notaFrete);

// What the checks read of the dialog: the page shown (ts_nota_entrada, ts_nota_saida, TabNFP, TabNP,
// TabCTe), the documents chosen through its searches (Null while only a number was typed) and its
// B_Sair. The typed numbers are the row's fields the dialog's edits write.
struct DialogoDocumentos {
    QString pagina;
    QVariant nota_entrada_relacionada;
    QVariant nota_saida_relacionada;
    std::function<void()> sair;
};

enum class TTipo_Nota { tn_Entrada, tn_Saida };

// q_DocumentosRelacionadosAfterInsert: the key, the value still open under manual apportionment,
// the producer-invoice defaults of the kind "NP".
void novoDocumentoRelacionado(db::Query& doc, const NotaDosDocumentos& nota);
// q_DocumentosRelacionadosBeforePost: the checks in their order; a refusal shows its message and
// aborts silently (the dialog's save rolls back, shipping-list rows included).
void verificaDocumentoRelacionado(db::Query& doc, const NotaDosDocumentos& nota, DialogoDocumentos& dialogo);

// sequencial_nota: the key of the document typed in the row, -1 after a refusal (its message shown).
double sequencial_nota(db::Query& doc, const NotaDosDocumentos& nota, TTipo_Nota tipo_nota);
// verificaNotaRelacionada: "Documento já relacionado!" and false when a row of the invoice has the key
// (as inbound invoice on the inbound page, as outgoing invoice on any other).
bool verificaNotaRelacionada(double sequencialNota, const QString& pagina, const QVariant& nota_relacionada);
// verificaRomaneioRelacionado: reads the shipping list's transfer flag and the category's permission
// and answers true.
bool verificaRomaneioRelacionado(const NotaDosDocumentos& nota, const QVariant& nota_relacionada, const QVariant& romaneio);
// retornaValorPendenteRel: the invoice value not yet apportioned to its documents, 0 when none is open.
double retornaValorPendenteRel(const NotaDosDocumentos& nota);
// validaValorRateioDocRel: the other rows' apportionment plus this row's may not exceed the invoice
// value (compared to the cent).
void validaValorRateioDocRel(db::Query& doc, const NotaDosDocumentos& nota);

// The outgoing invoices of a shipping list still available for the invoice: each inserted as a row
// of type "S" (under the master list when it is a transfer); answers how many.
int insereNotasRomaneio(const NotaDosDocumentos& nota, double romaneio);

// b_delDocumentosRelacionadosClick after "Confirma exclusão do registro?": one block that deletes
// the row and commits.
void excluiDocumentoRelacionado(double idNotaEntradaDocumentos);

// dbcomboTipoCloseUp: the manual-apportionment box is offered only for the kind "NE" (otherwise
// RATEIO_MANUAL becomes 0); the freight column only for "NS" on a freight invoice when the company
// closes freight by billing.
struct TelaTipoDocumentos {
    bool rateioManualVisivel = false;
    bool zeraRateioManual = false;
    bool colunaFreteVisivel = false;
};
TelaTipoDocumentos telaTipoDocumentos(const QString& codigo, int ehFrete, int fechamentoFreteFaturamento);

inline const QString kMsgDocumentoJaRelacionado = QStringLiteral("Documento já relacionado!");
inline const QString kMsgInconsistenciaNaoAltera = QStringLiteral(
    "Operação Não Permitida! Não é possível alterar este registro pois não foi encontrado no sistema após a importação!Por favor, "
    "exclua e lance-o novamente!");

} // namespace kavro::inbound
