#pragma once
// What the invoice editor refreshes when a tab of its main page control is opened: which datasets
// are read again, which generation block runs (taxes, items, freight cost), when the invoice is saved
// first, and the buttons and columns that follow the rows just read. Plain decisions; the editor
// reads its state, asks, and does what the answer says, in the order of the steps.
#include "inbound/nota/EstadoTelaNota.h"

#include <QString>
#include <functional>
#include <optional>

namespace kavro::inbound {

// The tabs of the main page control.
enum class AbaNota {
    Itens,
    Impostos,
    Frete,
    Financeiro,
    Equipamento,
    Invoices,
    DocumentosRelacionados,
    Anexos,
    Conferencia,
};
// The tab of a page's objectName (TabSheetItens, TabSheetImpostos, ...); none for another name.
std::optional<AbaNota> abaNotaPorNome(const QString& nomePagina);

// Taxes tab, while the ICMS/IPI group shows: the tax generation runs when the invoice has no tax line
// (geraTributacaoSemLinhas), then the CFOP list and the tax grids are read again.
bool atualizaTributacaoNaAba(AbaNota aba, bool grupoImpostosVisivel);

// A generation block that may save the invoice first.
struct GeracaoComGravacao {
    bool gera = false;
    bool gravaAntes = false;
    bool operator==(const GeracaoComGravacao&) const = default;
};
// Items tab: the items are generated from the purchase orders when the invoice has none and
// GERAR_ITEM_ENTRADA is 1, the invoice saved first unless it is closed.
GeracaoComGravacao geracaoItensNaAba(AbaNota aba, bool semItens, int gerarItemEntrada, const QString& situacao);
// Financial tab: the invoice is saved first unless it is closed; the freight cost is generated while
// the distribution group shows.
GeracaoComGravacao geracaoCustoFreteNaAba(AbaNota aba, bool grupoCustoVisivel, const QString& situacao);

// Runs a generation block as decided: the save first when asked (a failing save generates nothing),
// then the block. A failure of either goes to the application's error handler (the error dialog; a
// silent abort shows nothing) and does not escape, so the tab keeps what it read and the rest of the
// tab change runs. True when the block ran to its end.
bool executaGeracaoNaAba(const GeracaoComGravacao& geracao, const std::function<void()>& grava,
                         const std::function<void()>& bloco);

// The physical-receipt grid takes its occurrence-report layout on the conference tab of a category
// that asks for occurrence reports.
bool layoutOcorrenciaRecepcao(AbaNota aba, int solicitaBoletimOcorrencia);
// The physical-receipt group goes to the purchase-order divergence page with the divergence console,
// to the invoice divergence page without it.
QString paginaRecepcaoFisica(int utilizaConsoleDivergencia);

// The delete button of the tax grid and its menu entry, by the current tax row (none without rows:
// nothing changes).
AcoesTela botoesExclusaoTributacao(const std::optional<QString>& origemTributacao);

// The related-documents tab.
struct EntradaDocumentosRelacionados {
    bool temDocumentos = false;
    QString tipoSelecionado;            // NE, NS, RG, NP, CT
    int ehFrete = 0;                    // the invoice's EH_FRETE
    int fechamentoFreteFaturamento = 0; // the company's FECHAMENTO_FRETE_FATURAMENTO
};
struct ColunasDocumentosRelacionados {
    bool valorFrete = false;
    bool dataEmissao = false;
    bool dataEntrada = true;
    bool operator==(const ColunasDocumentosRelacionados&) const = default;
};
// dbcomboTipo and checkRateioManual are locked once the invoice has related documents.
AcoesTela bloqueioTipoDocumentosRelacionados(bool temDocumentos);
ColunasDocumentosRelacionados colunasDocumentosRelacionados(const EntradaDocumentosRelacionados& e);

// The attachments tab of an invoice that is not locked: the current attachment can be changed and
// deleted when it is the invoice's own (TIPO "N"), not when it is one of its titles' (nor without
// one). Nothing changes on a locked invoice.
AcoesTela botoesAnexosNaAba(AbaNota aba, const QString& situacao, const QString& tipoAnexo);

} // namespace kavro::inbound
