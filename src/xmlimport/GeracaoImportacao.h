#pragma once
// What differs between the generations of the import form, asked by the one import engine: captions,
// paths, steps and readers. The engine never asks which generation it runs.
#include "xmlimport/LeitoresImpostos.h"

#include <QString>

namespace kavro::xmlimport {

class GeracaoImportacao {
public:
    virtual ~GeracaoImportacao() = default;

    virtual QString nomeFormulario() const = 0;
    virtual QString titulo() const = 0;
    // Put before the category's refusal ("" or " - ").
    virtual QString prefixoMensagemCategoria() const = 0;
    // An unknown category is refused with a box and a silent stop (else with the error itself).
    virtual bool categoriaRecusadaEmCaixa() const = 0;
    // The creation resets inbound::vImportacaoMultiCTe.
    virtual bool criacaoDesligaLoteCTe() const = 0;
    // Height of the item grid after the loading.
    virtual int alturaGradeItens(bool cte) const = 0;
    // The loader reads the company's state (UfDestinatario).
    virtual bool leEstadoEmpresa() const = 0;
    // The loader reads a CT-e's UFIni and UFFim.
    virtual bool leUfInicioFim() const = 0;
    // The loader offers the supplier's open advances and subtracts them from the document's titles.
    virtual bool ofereceAdiantamentos() const = 0;
    // A CT-e invoice group without vOrig falls back to the first component's value.
    virtual bool faturaCTeUsaComponente() const = 0;
    // The switch refreshes the tax columns' focus, and a new entry date runs the switch again.
    virtual bool chaveImpostoAtualizaColunas() const = 0;
    virtual bool dataEntradaReavaliaChave() const = 0;
    // The ICMS reader of an NF-e item.
    virtual IcmsLido leIcmsItem(GrupoImposto icms) const = 0;
    IcmsLido leIcmsItem(const pugi::xml_node& icms) const { return leIcmsItem(elementosImposto(icms, Tributo::Icms)); }
    // The entry CFOP's first-digit rule applies to a CT-e too (not only to an NF-e).
    virtual bool regraCfopTodoDocumento() const = 0;
    // Put before the refusal of a missing or blocked material ("" or " - ").
    virtual QString prefixoMensagemMaterial() const = 0;
    // The re-validation of the materials also refuses rows without material, and shows its box in the batch.
    virtual bool validaLinhasSemMaterial() const = 0;
    // A CT-e gives one line per vPrest/Comp (else one "FRETE" line of vTPrest).
    virtual bool linhaPorComponenteCTe() const = 0;
    // Put before the save's refusals of dates, category, item codes and titles' total ("" or " - ").
    virtual QString prefixoVerificacoesGravacao() const = 0;
    // Caption of the save's refusals of item codes and titles' total inside its unit.
    virtual QString tituloRecusaItensGravacao() const = 0;
    // Decimals at which the save compares the titles and the direct-application distribution with
    // the items (2, or 0: whole units).
    virtual int casasTotaisGravacao() const = 0;
    // The header's VALOR_SERVICO and TOTAL_PRODUTOS follow the document's kind (a CT-e is a service),
    // not the category's service flag.
    virtual bool servicoPeloTipoDocumento() const = 0;
    // The save ends inside its unit (the XML, the source file's move, the average cost), then reopens
    // the workspace and leaves the invoice open for the editor; else the completion after the commit
    // closes the invoice.
    virtual bool conclusaoDentroDaUnidade() const { return false; }
    // The mapping copies the document's values as they stand: no default PIS/COFINS rates of the
    // DE_PARA or of an accepted PIS/COFINS code, no ICMS reduction or retained-ST fields, the IPI added
    // neither to the net value nor to the PIS base; the automatic ICMS rule too sets only its key, CFOP,
    // situation and rate (no reduction, retained-ST format or retained-ST fields).
    virtual bool copiaValoresComoEstao() const { return false; }
    // An NF-e item's order (prod/xPed) becomes a row of the order table, which the category exit merges
    // into the order memo.
    virtual bool ordemCompraDoItem() const { return false; }
    // A missing tax rule is shown in a warning box, and any failure of a rule look-up in an error box
    // with the tax's prefix; the form's exit button is pressed and the mapping goes on (else the
    // failure ends the mapping).
    virtual bool regraAusenteEmCaixa() const { return false; }
    // A CT-e line's parameter row gives its codes and rates in both tax modes (the automatic rules then
    // overwrite what they set).
    virtual bool parametroCTeEmAmbosModos() const { return false; }
    // Choosing a direct-application material copies the memo's orders into the empty order table and
    // builds the material's distribution whether or not orders are linked.
    virtual bool escolhaMaterialCopiaOrdensDoMemo() const { return false; }
    // The row filling takes the material code as it stands (not trimmed: a blank code is looked up),
    // and with direct orders takes the material's own warehouse, of the company by v_almoxarifado,
    // never the order item's.
    virtual bool preenchimentoCodigoComoEsta() const { return false; }
    // The re-validation of the materials chooses the warehouse as the row filling does and always sets
    // it, and builds a material's distribution only while the order table has rows.
    virtual bool validacaoMateriaisComoPreenchimento() const { return false; }
    // An assigned material code is validated at once: read as a number, its direct application and
    // the distribution panel set (the earlier generations have no such rule; the row filling follows).
    virtual bool validacaoCampoMaterial() const { return true; }
    // The item grid of the second generation: no "Nota Remessa" or "Qtde Cx/Pç" column, "Ap.D" as the
    // direct application's caption, the PIS and COFINS rates with two decimals.
    virtual bool gradeItensSegundaGeracao() const { return false; }
    // A CT-e's references: its paper invoices (infNF) and its NF-e keys found among the plant's fiscal
    // documents, no complemented CT-e; the save keeps no kind of the related documents.
    virtual bool referenciasComNotasPapel() const { return false; }
    // The linked orders are the lines of a memo with its search and clear buttons (no order grid).
    virtual bool ordensEmMemo() const { return false; }
    // The CFOP's first-digit check of the save reads the supplier's CFOP of any document (not the
    // states of a CT-e) and refuses in a warning box with a silent stop.
    virtual bool cfopOperacaoEmCaixa() const { return false; }
    // The save's refusals (also the warehouse check's) show their boxes when the batch drives the form
    // too (no unattended mode).
    virtual bool caixasTambemNoLote() const { return false; }
    // A missing or inactive entity (of the document or of a title) is refused in a box or dialog.
    virtual bool entidadeRecusadaEmCaixa() const { return false; }
    // The save adds the batch's default and the freight distribution rows.
    virtual bool rateiosLoteEFreteGravacao() const { return true; }
    // A built distribution row carries its share of the item's IPI and retained ICMS ST.
    virtual bool rateioComIpiEStRetido() const { return true; }
    // The aggregation also demands quantities of a return category, and refuses in a box.
    virtual bool quantidadeExigidaNaDevolucao() const { return false; }
    // The aggregated PIS/COFINS are their sums as they stand (else a zero sum is computed from the
    // base and rate).
    virtual bool pisCofinsSomadosComoEstao() const { return false; }
    // The item's columns of the second generation: VALOR_TOTAL without IPI, QUANTIDADE_UND through the
    // purchase conversion factor, the credit flags by the taxation (not by the category), no IPI in the
    // ICMS base, PIS/COFINS released like the other taxes, no remittance note, box quantity or retained
    // ICMS ST (left null).
    virtual bool colunasItemPelaTributacao() const { return false; }
    // The titles' collecting company falls back to the company's payables parameter.
    virtual bool empresaCobrancaDosParametros() const { return false; }
    // The material's unit conversions (the save's and the grid's factor) are looked up and written
    // under the unit as the document wrote it (else upper-cased).
    virtual bool unidadeConversaoComoDocumento() const { return false; }
    // The cost distribution's look-ups refuse a missing account (also "0", also in the batch) or cost
    // object in a box " - …" captioned "Distribuição de Custo", and a row without value in an error
    // dialog, each with a silent stop.
    virtual bool distribuicaoRecusaEmCaixa() const { return false; }
    // A material's rows from its linked orders take account and cost object from the purchase
    // requests only (never from a direct order's cost split).
    virtual bool rateioOrdemPelasSolicitacoes() const { return false; }
    // A title added by hand takes the focus to the grid's supplier column.
    virtual bool inclusaoTituloFocaGrade() const { return true; }
    // The short category exit of the earlier generations: the category is read, checked and mapped
    // once per form, the freight titles are made at every exit with a positive category, and no
    // switch, column or panel follows the category.
    virtual bool saidaCategoriaUnica() const { return false; }
    // The short category exit ends with the tax columns' switch (without reading the automatic
    // entry-tax flag again).
    virtual bool colunasImpostoNaSaidaCategoria() const { return true; }
    // Filling a row from an unknown or blocked material shows the material's refusal (after its prefix).
    virtual bool avisoMaterialNoPreenchimento() const { return false; }
    // A row's direct application makes the "Aplicação Direta" column read-only (else it never changes).
    virtual bool aplicacaoDiretaEditavelPorLinha() const { return true; }
    // The save's unit check takes the unit as written and refuses in a box captioned "Nota Entrada"
    // (after the save's prefix), then stops silently.
    virtual bool unidadeMedidaRecusadaEmCaixa() const { return false; }
    // The material search without orders lists code and name only, by code, with no return-report
    // restriction (and opens on column 2 like every other search).
    virtual bool pesquisaMaterialCodigoENome() const { return false; }
    // A CFOP "Para" of fewer than 4 characters stops the save.
    virtual bool cfopParaQuatroDigitos() const = 0;
    // The save checks the panels, the titles' supplier and the references before its unit.
    virtual bool verificacoesPaineisGravacao() const = 0;
    // The error a failed save raises, from the document's number and the failure's own message.
    virtual QString textoFalhaGravacao(const QString& numeroNota, const QString& mensagem) const = 0;

    // Entries whose default is the later generations' behaviour.
    // ExecutaWS reads an NF-e emitter without CNPJ from its CPF.
    virtual bool emitenteNFePorCpf() const { return true; }
    // The CT-e carries its paper invoices and NF-e keys under the sender (infCte/rem, layout 1.04),
    // not under infCTeNorm/infDoc.
    virtual bool documentosCTeSobRemetente() const { return false; }
    // The loading ends with the fill-in hint and the tax columns' editability.
    virtual bool avisoPreenchimentoNaCarga() const { return true; }
    // The mapping applies the PARA code's default PIS/COFINS rates.
    virtual bool taxasPadraoPisCofins() const { return true; }
    // An NF-e item without IPI situation takes the supplier's latest one for the material.
    virtual bool ipiAnteriorSemSituacao() const { return true; }
    // A CT-e line without a parameter row has the IPI DE "053" (else the situation as the form had it).
    virtual bool ipiDeCTeSemParametro053() const { return false; }
    // A CT-e parameter row counts only while its material exists.
    virtual bool parametroCTeExigeMaterial() const { return true; }
    // The CFOP list has no first-digit rule, a CFOP "Para" outside it is refused with "CFOP inválido.",
    // and its operation nature's default IPI situation (CST_PADRAO_IPI) replaces the item's.
    virtual bool cfopComIpiPadrao() const { return false; }
    // The material's rule is the short one: the row takes the material's principal unit (no purchase
    // unit, no stock unit, no factor of the material's unit), the unit button sets the unit alone, and
    // the material button sets the code alone (no direct-application read, no order check, no cost
    // distribution).
    virtual bool regraMaterialSimples() const { return false; }
};

// The third generation: NF-e 4.00, CT-e 3.00 and 4.00.
const GeracaoImportacao& terceiraGeracao();
// The second generation: NF-e 3.10, CT-e 2.00 (and every CT-e layout the batch hands it).
const GeracaoImportacao& segundaGeracao();
// The first generation: NF-e 2.00, CT-e 1.04.
const GeracaoImportacao& primeiraGeracao();

} // namespace kavro::xmlimport
