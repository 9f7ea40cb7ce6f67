#pragma once
// The rules of the invoice row (Q_Nota_Entrada): the defaults of a new row, the checks of a post and
// of a delete, and what follows a post. They read the editor's state through IEstadoEditorNota, so
// they run the same with the editor on screen, hidden, or absent (tests, the XML import).
// A refusal shows its message through the dialog service and throws kavro::Abort; the row stays in
// edit state with the changes earlier rules made.
#include "inbound/nota/BuscaNFOrigem.h"
#include "inbound/nota/ConsultasGravacaoNota.h"
#include "platform/db/Query.h"

#include <QString>
#include <functional>

namespace kavro::inbound {

// What the rules read of, and do to, the invoice editor. The defaults are those of an editor that
// is not showing and whose options are all off.
class IEstadoEditorNota {
public:
    virtual ~IEstadoEditorNota();
    // The tax authority's situation of the typed key ("CANCELADA", "NÃO LOCALIZADA", ...).
    virtual QString erroChaveAcessoSefaz() const { return {}; }
    virtual int nfeProdutorRural() const { return 0; }
    virtual int planoContasUnificado() const { return 0; }
    virtual int contratoDespesa() const { return 0; }
    virtual bool validaOrdemCompraAnimais() const { return false; }
    // The editor's list of animal purchase orders (qryOrdCompAnimais) has no row.
    virtual bool semOrdensCompraAnimais() const { return true; }
    // The close button reads "&Reabrir Nota".
    virtual bool notaFechada() const { return false; }
    // The editor's window is on screen.
    virtual bool mostrando() const { return false; }
    // The access-key edit is enabled.
    virtual bool chaveAcessoHabilitada() const { return true; }
    // The caption of the party label ("Fornecedor" or "Cliente") and the field its edit is bound to.
    virtual QString rotuloParte() const { return QStringLiteral("Fornecedor"); }
    virtual QString campoParte() const { return QStringLiteral("CODIGO_FORNECEDOR"); }

    // Supplier mode (0) or client mode (1) of the party edit.
    virtual void habilitaFornecedorOuCliente(int /*devolucao*/) {}
    // Focus, where the control can take it.
    virtual void focaModelo() {}
    virtual void focaSerie() {}
    virtual void focaChaveAcesso() {}
    virtual void focaFornecedor() {}
    virtual void ativaAbaItens() {}
    // The cost-object search button and edit, as the budget account leaves them.
    virtual void ajustaObjetoCusto(const ControlesObjetoCusto& /*controles*/) {}
    // After a post: the category and company edits locked once they are set.
    virtual void bloqueiaCategoriaEmpresa(bool /*categoria*/, bool /*empresa*/) {}
};

// The browse form's state the rules read.
struct ContextoNotaEntrada {
    double empresaSelecionada = 0;     // the company box; 0 for "<Todas>"
    bool notaGeradaImportacaoXml = false;
    QString fluxoEntrada;              // vFluxoEntrada
    int utilizaNfe = 0;
    int tipoAmbiente = 0;
    // The origin walk; unset: one on a query of the rules' own.
    std::function<TRetornoNFOrigemP(const TRetornoNFOrigemP&)> buscaNFOrigem;
};

// The lock a return invoice that the plant issues takes before it is numbered.
QStringList sqlBloqueioNotaDevolucao();
// The next own number of a company and kind ("NE", "NEP", "DS").
QStringList sqlNumeroNFe();

class RegrasNotaEntrada {
public:
    RegrasNotaEntrada(db::Query& nota, IEstadoEditorNota& editor, ContextoNotaEntrada contexto)
        : nota_(nota), editor_(editor), contexto_(std::move(contexto)) {}

    // The defaults of a new row, in order: freight "C" and zero totals, the key, the company and what
    // its row gives (series "A" in the country 598), "conferida" and entry date, SENHA, zero amounts,
    // the situation, origin and flags, the editor in supplier mode.
    void aposInserir();
    // The checks of a post, in order; a refusal aborts.
    void antesDeGravar();
    // The editor's locks; the occurrence report of a closed invoice that the plant does not print is
    // marked used; with the divergence console, an invoice without a full origin reference is
    // unlinked from its occurrences.
    void aposGravar();
    // A delete is refused for a closed invoice and while rows depend on it that must stay
    // (delivered purchase orders, paid or approved titles, compensations, documents that name it,
    // assets); otherwise its children go in the delete's unit of work: items with theirs, tax
    // lines, costs, freight, documents, attachments, divergences, its own titles with their cost
    // shares; advance and contract titles are unlinked.
    void antesDeExcluir();
    // The refusals of antesDeExcluir alone, nothing written: asked before the delete's question.
    void verificaExclusao() const;

private:
    bool inserindo() const { return nota_.state() == db::DatasetState::Insert; }
    bool fechandoAgora() const;
    [[noreturn]] void recusa(const QString& mensagem) const;
    [[noreturn]] void recusaAviso(const QString& mensagem) const;
    [[noreturn]] void recusaAdvertencia(const QString& mensagem) const;

    // The emission date neither after the entry date nor after the server's date.
    void verificaDatasEmissao();
    // An exact duplicate is refused (verificaDuplicidadeExata); one that differs only in the case of
    // ESPECIE is asked about.
    void verificaDuplicidade();
    // The same counterpart, number, series, model (ID_MODELO_DOCUMENTO_EFD) and access key as another
    // invoice: refused (an invoice without a key is not checked here). A key being written is checked
    // again under the hold of the company's key (travaChaveNota).
    void verificaDuplicidadeExata();
    void verificaDuplicidadeExata(const QString& chave);
    void verificaEntidadesInativas();
    void verificaCategoriaFornecedor();
    void verificaChaveAcesso();
    QString documentoEmitente();
    QString cnpjEmpresaSelecionada();
    int orgaoDaEmpresaEmitente(const QString& chave);
    void verificaOrdensEmitidasDepois();
    void ajustaOrigemDevolucao();
    void verificaRecepcao();
    void verificaContaContabil();
    void verificaComplementoDevolucao();
    void bloqueiaNumeracaoDevolucao();
    // A new return that the plant prints and numbers itself (the company's CONTROLA_NUMERACAO_NOTA).
    bool devolucaoNumeradaPelaEmpresa();
    void renumeraDevolucaoDaEmpresa();
    void verificaNfeCancelada();
    void numeraNotaPropria();
    void verificaOrdensCompraAnimais();
    void verificaTimbrado();
    void verificaVencimentoContrato();
    int verificaPermissaoCategoria();
    void verificaDataRecepcao(int possuiRecepcaoFisica);
    void verificaMunicipiosFrete();
    void verificaEquipamentos();

    db::Query& nota_;
    IEstadoEditorNota& editor_;
    ContextoNotaEntrada contexto_;
};

} // namespace kavro::inbound
