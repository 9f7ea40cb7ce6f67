#pragma once
// Stand-ins of the inbound-invoice sub-dialogs for the running program, until their
// subsystem builds the real forms: each keeps the caption, the base form, the edit protocol, the members
// and controls of its interface (ISubDialogs.h) and does the least its callers rely on. Creating any of
// them needs no invoice.
#include "inbound/standins/ISubDialogs.h"

#include <memory>
#include <vector>

class QWidget;

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

std::unique_ptr<INota_Entrada_Detalhe_Outra_Tributacao_Novo> criaOutraTributacaoProvisoria(QWidget* parent);
std::unique_ptr<IConsulta_Divergencia_Detalhe_Novo> criaDivergenciaDetalheProvisoria(QWidget* parent);
std::unique_ptr<INota_Entrada_Detalhe_Custo_Novo> criaCustoProvisorio(QWidget* parent);
std::unique_ptr<INota_Entrada_Detalhe_Historico_Equipamento_Novo> criaHistoricoEquipamentoProvisorio(QWidget* parent);
std::unique_ptr<IConsulta_Divergencia_Baixar> criaJustificativaBaixa(QWidget* parent);
std::unique_ptr<INota_Entrada_Detalhe_OC_Novo> criaHistoricoOrdemCompraProvisorio(QWidget* parent);
std::unique_ptr<INota_Entrada_Detalhe_Titulo_Adiantamento> criaTituloAdiantamentoProvisorio(QWidget* parent);
std::unique_ptr<INota_Entrada_Detalhe_Titulos_Compensacao> criaTitulosCompensacaoProvisorio(QWidget* parent);

// Points every factory of ISubDialogs.h at its stand-in (the item editor's at the real form), but for the
// forms built for real (the purchase-order link, the tax line, the freight apportionment, the related
// documents and the attachments: the invoice editor's installer).
void registraSubDialogosProvisorios();

// The rules of the advance and compensation dialogs, apart from their grids.
//
// Ties the selected advances (rows of the list, in list order) to the invoice: none selected gives
// "ATENÇÃO: É necessário selecionar o(s) Titulo(s) !"; an advance not settled stops with its message
// (the rows before it stay tied). Each tie is written at once. Refusals: an error box and Abort.
void adicionaAdiantamentosNoVencimento(db::Query& lista, const std::vector<int>& linhasSelecionadas,
                                       double sequencialNotaEntrada);
// Records the receivables whose SELECIONADO is 1 for compensation: under key 3 of KAVRO.CLAUSULA_IN
// and one KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO row each (by due date). None marked: a warning and Abort.
// True when at least one was recorded.
bool registraTitulosCompensacao(db::Query& lista, double sequencialNotaEntrada);

} // namespace kavro::inbound
