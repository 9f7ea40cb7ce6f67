#pragma once
// The social-security retention of a service item (tab "Previdência" of the item editor) and the
// suspension processes that reduce it (TF_Nota_Entrada_Detalhe_Item_Processos): the statements, the
// tax type's rates, the computation through KAVRO_MAT.PKG_ITEM_ENTRADA.CALCULAR_IMPOSTOS_PREVIDENCIA,
// the base proposal and the totals. The rules write the item row by field name.
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace kavro::inbound {

namespace RetencaoPrevidenciaSql {
// The retention tax types an invoice of category :SEQUENCIAL_CATEGORIA_ENTRADA may use (inbound,
// retention type, every category or this one listed); "Código", "Nome".
QStringList pesquisaTipoImposto();
// The same with the code :CODIGO_TIPO_IMPOSTO, and its rates.
QStringList leTipoImposto();
// The service classifications: "Código", "Descrição".
QString pesquisaTipoServico();
// The companies whose processes an invoice of company :CODIGO_EMPRESA may use: the head companies
// of which it is a non-associated branch, and itself when it is no such branch. A condition on the
// process alias `r`.
QString condicaoEmpresasProcesso();
// qryItemProcesso: the rows of :SEQUENCIAL_ITEM_ENTRADA of kind :TIPO whose process is of the set.
QStringList processosItem();
// The process search: the suspensions of the processes of the set ("ID", "Numero Processo",
// "Indicativo Suspensão", "Tipo Processo", "Inicio Validade", "Fim Validade").
QStringList pesquisaProcessos();
// The chosen suspension :ID_REINF_PROCESSO_SUSPENSAO read again, under the same set.
QStringList suspensaoEscolhida();
} // namespace RetencaoPrevidenciaSql

// A retention tax type as the exit reads it.
struct TipoImpostoRetencao {
    QString descricao;
    double aliquotaPrincipal = 0;
    double aliquotaCprb = 0;
    double aliquota15 = 0;
    double aliquota20 = 0;
    double aliquota25 = 0;
    bool permiteAliquotasDiversas = false;
};
// Nullopt: not a retention type the category may use.
std::optional<TipoImpostoRetencao> leTipoImpostoRetencao(const db::Database& db, const QVariant& codigo,
                                                         const QVariant& sequencialCategoria);
// The principal rate: CPRB for a supplier with PREVIDENCIA_SOBRE_RECEITA_BRU 1, else the principal.
double aliquotaRetencaoPrincipal(const TipoImpostoRetencao& tipo, const QVariant& previdenciaSobreReceitaBruta);
// An accepted type on the item: its description and four rates, the empty bases and amounts to 0.
void aplicaTipoImpostoRetencao(db::Query& item, const TipoImpostoRetencao& tipo, const QVariant& previdenciaSobreReceitaBruta);

// The procedure run over the item's bases and rates (empty fields as 0); the amounts written unless
// released; the totals. Nothing is written unless the item is in edit or insert.
void calculaRetencaoPrevidencia(const db::Database& db, db::Query& item, bool liberaPrincipal, bool liberaAdicional);
// PREV_TOTAL_PRINCIPAL, PREV_TOTAL_ADICIONAL, PREV_TOTAL_GERAL; no rounding, a negative total kept.
void totalizaRetencaoPrevidencia(db::Query& item);
// The base proposed when the retention is switched on: goods + expenses, less the header discount
// share unless the discount is not considered in the taxes.
double baseRetencaoProposta(const db::Query& item, bool naoConsideraDesconto);

} // namespace kavro::inbound
