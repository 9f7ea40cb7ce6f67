#pragma once
// What the payable-titles tab of the invoice editor reads and writes of the editor: its state fields
// and the datasets, the save and the screen routines the rules call. The editor answers for itself;
// tests answer with a double.
#include <QString>
#include <QStringList>
#include <memory>

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

struct EstadoTitulosPagar {
    QString flag;                          // "Adiciona" or "Modifica": the last title operation
    QString InsereDataVencimentoTitulo;    // "S": the new title's due date came from payment terms
    bool InseriuCompensacao = false;       // receivables were chosen in the compensation dialog
    int NFE_transferenciaICMS = 0;         // the category's NOTA_TRANSFERENCIA_ICMS
    int v_credito_icms_ativo_permanente = 0; // the category's CREDITO_ICMS_ATIVO_PERMANENTE: 1 locks the buttons
    int vObrigatorioTituloPagar = 0;       // the category's OBRIGATORIO_TITULO_PAGAR
    int contrato_despesa = 0;              // the category's CONTRATO_DESPESA
    bool nao_gravou_detalhe = false;
    bool vNotaGeradaImportacaoXML = false;
};

// A list dialog of titles the adding of a title opens: its list (the caller sets the parameters and
// opens it) and its modal show.
class IDialogoListaTitulos {
public:
    virtual ~IDialogoListaTitulos() = default;
    virtual db::Query& lista() = 0;
    virtual void mostra() = 0;
};
// The compensation dialog, which also answers whether receivables were chosen in it.
class IDialogoCompensacaoTitulos : public IDialogoListaTitulos {
public:
    virtual bool inseriuCompensacao() const = 0;
};

// The payable-title forms on one title of the invoice as the title rules drive them: the browse form
// on the title's key (1: a new title) and its detail form restricted to the invoice's title.
class IFormularioTituloNota {
public:
    virtual ~IFormularioTituloNota() = default;
    // The browse form's Q_TituloPagar, open on the key (empty: a title the user may not see).
    virtual db::Query& titulo() = 0;
    // A new title: the detail form shown (AtivaOuDesativa 1) with the invoice's context as it stands.
    virtual void mostraNovo() = 0;
    // The title changed through the detail form; `notaFechada` its v_nota_entrada_fechado.
    virtual void altera(int notaFechada) = 0;
    // The title deleted through the detail form from the editor's list (origin "O").
    virtual void exclui(db::Query& titulos) = 0;
};

class IEditorTitulosPagar {
public:
    virtual ~IEditorTitulosPagar() = default;
    virtual EstadoTitulosPagar& estado() = 0;
    // The invoice: the browse form's Q_Nota_Entrada on its current row.
    virtual db::Query& notaEntrada() = 0;
    // Q_Ordem_Compra_Entregue: the purchase orders the invoice delivers (ANO_ORDEM_COMPRA,
    // NUMERO_ORDEM_COMPRA), open.
    virtual db::Query& ordensCompraEntregues() = 0;
    // Q_Titulo_Pagar, open on the invoice.
    virtual db::Query& titulosPagar() = 0;
    // Q_Titulo_Compensacao while the compensated-receivables page is visible; else nullptr.
    virtual db::Query* titulosCompensacao() = 0;
    virtual bool adicionaHabilitado() const = 0;       // b_add_vencimento
    virtual bool modificaHabilitado() const = 0;       // b_modifica_vencimento
    virtual bool excluiHabilitado() const = 0;         // b_exclui_vencimento
    virtual void habilitaExclui(bool habilitado) = 0;
    // The text of the header's supplier-code edit.
    virtual QString textoCodigoFornecedor() const = 0;
    // Grava: the editor's save (a unit of work of its own).
    virtual void grava() = 0;
    // verificaDivergenciaRateioItem: the material codes of the items whose cost allocation differs
    // from their value; empty when none.
    virtual QStringList itensDivergenciaRateio() = 0;
    // ValorNotaTransferenciaICMS: the invoice's credited ICMS.
    virtual double valorNotaTransferenciaICMS() = 0;
    virtual void habilitaDesabilitaCampos() = 0;
    // The editor's main dataset reference set back to the browse form's Q_Nota_Entrada.
    virtual void restauraTabelaPrincipal() = 0;
    // "Titulo Adiantamento": the supplier's advance titles (parameters CGC_FORNECEDOR and CODIGO_EMPRESA);
    // "Adiciona no Vencimento" ties the settled ones chosen to the invoice at once.
    virtual std::unique_ptr<IDialogoListaTitulos> dialogoAdiantamentos() = 0;
    // "Adicionar Títulos a Receber" for the invoice: the client's open receivables (parameters
    // CODIGO_CLIENTE, CODIGO_EMPRESA, MOEDA); its OK records the chosen ones under key 3 of
    // KAVRO.CLAUSULA_IN and in KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO.
    virtual std::unique_ptr<IDialogoCompensacaoTitulos> dialogoCompensacao(double sequencialNota) = 0;
    // The payable-title forms on the title of the key (1: a new title), the invoice handed to them
    // before their list opens.
    virtual std::unique_ptr<IFormularioTituloNota> formularioTitulo(double chave) = 0;
};

} // namespace kavro::inbound
