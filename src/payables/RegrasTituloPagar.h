#pragma once
// The rules of a payable-title row (KAVRO_FIN.TITULO_PAGAR) as the list form's Q_TituloPagar applies
// them, whoever drives it: the defaults of a new title, the checks before post in their order, what
// follows a post and an edit, the delete rules, the edit lock and the audit texts. They read the
// forms through IEstadoTituloPagar, so that tests need no window.
#include "payables/ITitulosPagar.h"

#include <QString>

namespace kavro::db {
class Query;
}

namespace kavro::payables {

// What the rules read and do of the list form and its detail form.
class IEstadoTituloPagar {
public:
    virtual ~IEstadoTituloPagar() = default;
    // CODIGO_EMPRESA of the company box's current row (0: "<Todas>", or no list).
    virtual double empresaEscolhida() = 0;
    // v_origem of the list form.
    virtual QString origemLista() const = 0;
    virtual const ContextoNotaEntrada& contextoNota() const = 0;
    // Rows of the detail form's cost distribution of the title.
    virtual int linhasCustoTitulo() = 0;
    // AdiantamentoFornecedorDetalhe of the detail form.
    virtual bool adiantamentoFornecedor() const = 0;
    // The detail form's editors the checks move to (when they can take the focus).
    virtual void focaDataDesconto() = 0;
    virtual void focaCodigoEspecie() = 0;
    // The emission-date editor disabled, in the button-face colour.
    virtual void desabilitaDataEmissao() = 0;
    // The detail form's origin choice: all of it disabled, or only its conversion item; the payroll
    // item disabled; the advance item enabled as given.
    virtual void restringeOrigens(bool todas, bool adiantamento) = 0;
    virtual void desabilitaOrigemAvulso() = 0;
    virtual void geraCustoTituloPagar() = 0;
    // The detail form's company field read-only and its look-up disabled.
    virtual void bloqueiaEmpresa() = 0;
    // The detail form's sales-order label (empty: none).
    virtual void mostraOrdemVenda(const QString& descricao) = 0;
};

// The approval state's text: "N" "Pendente", "V" "Vistado", "A" "Aprovado", "R" "Não Aprovado".
QString descricaoSituacaoAprovacao(const QString& situacao);

// VALOR_N of the accounting parameter "p$dias_emissao_titulo_avulso" (0 without a row).
int diasEmissaoTituloAvulso();
// Whether the emission date of the record may be typed: inserting, an origin starting with "D" and
// diasEmissaoTituloAvulso above 0.
bool habilitarDataEmissao(db::Query& titulo);

// The audit texts of a change (with the key and the collection place) and of a delete (with the
// title number).
QString textoAuditoriaAlteracao(db::Query& titulo);
QString textoAuditoriaExclusao(db::Query& titulo);
// Writes one audit row with the text when ativa_log_auditoria is 1, then clears the text; any other
// value writes nothing and keeps it. A failure to write is never the caller's.
void Registra_Log_Kavro(QString& log, const QString& acao, const QString& form);

// How the list opens a title for change.
enum class AberturaTitulo { Alteracao, Visualizacao };
AberturaTitulo bloqueioAlteracao(db::Query& titulo);

// The dataset's events, each as its own routine (tests call them directly).
void aposInserir(db::Query& titulo, IEstadoTituloPagar& estado);
void antesGravar(db::Query& titulo, IEstadoTituloPagar& estado);
void aposGravar(db::Query& titulo, IEstadoTituloPagar& estado);
void aposEditar(db::Query& titulo, IEstadoTituloPagar& estado);
void antesExcluir(db::Query& titulo, IEstadoTituloPagar& estado);
void aposRolar(db::Query& titulo, IEstadoTituloPagar& estado);
void aposAbrir(db::Query& titulo);

// Binds the events to the dataset.
void instalaRegrasTituloPagar(db::Query& titulo, IEstadoTituloPagar& estado);

} // namespace kavro::payables
