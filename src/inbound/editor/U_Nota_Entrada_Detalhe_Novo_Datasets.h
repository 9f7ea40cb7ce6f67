/*
 * Holds the database objects of the invoice editor and the record that describes one editable
 * child. DatasetsNotaDetalhe constructs the queries, their update objects and the data sources
 * over them, without any SQL. DatasetFilhoNota then points at one query and its update object and
 * adds the table, the keys and what may be written. The form's set-up walks these descriptions to
 * give each child its SELECT, and reopening a child uses the same description to bind the invoice
 * and build the write statements. Order matters inside the struct, because members are constructed
 * as declared and depend on earlier ones.
 */
#pragma once
// The editor's datasets, update objects and data sources, all owned by the form (`dono`), made in
// this order. Their set-up: U_Nota_Entrada_Detalhe_Novo_Datasets.cpp and each area's montaDatasets.
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QString>
#include <QStringList>

// Only a pointer to the owner is kept here, so the declaration is enough.
class QObject;

namespace kavro::inbound {

// An editable child dataset of the invoice: read by the invoice key (parameter
// SEQUENCIAL_NOTA_ENTRADA) and written through its update object to `tabela` by `chaves`.
struct DatasetFilhoNota {
    // Becomes the dataset's object name in montaDatasets.
    QString nome;
    // Borrowed, not owned, like the update object below. Both must be set before the description
    // is used, as the set-up and the reopening dereference them.
    db::Query* dataset = nullptr;
    db::UpdateSQL* atualizacao = nullptr;
    // Includes the schema, as in KAVRO_MAT.ITEM_ENTRADA, because it goes unchanged into the SELECT
    // and the write statements.
    QString tabela;
    // Together they must identify one row, since the UPDATE and DELETE find it by them alone. They
    // also give the order of the rows and the dataset's keyFields, and may not be empty.
    QStringList chaves;
    // The two flags come last with defaults, so most descriptions leave them out. A field inserted
    // before them would shift the positional values of those that do not.
    bool excluiRegistros = true;   // false: the update object has no delete
    // Outranks excluiRegistros: with false here the other flag is not even looked at.
    bool gravaRegistros = true;    // false: the update object writes nothing
};

struct DatasetsNotaDetalhe {
    explicit DatasetsNotaDetalhe(QObject* dono) : dono_(dono) {}

private:
    // Must stay the first data member. The initialisers below read it, and members are initialised
    // in declaration order, so an object placed above it would receive an indeterminate pointer.
    QObject* dono_;

public:
    // ---- editable child datasets (cached updates, by the invoice key) ----
    db::Query Q_Item_Entrada{QStringLiteral("Data_Base"), dono_};
    // Declaring the update object next to its query does not join them; montaDatasets does,
    // following the pairs in datasetsFilhos.
    db::UpdateSQL Upd_Item_Entrada{dono_};
    db::Query Q_Grid_Tributacao{QStringLiteral("Data_Base"), dono_};
    // Serves Q_Grid_Tributacao, despite the name.
    db::UpdateSQL UpdateSQL1{dono_};
    // Writes to the same table and by the same key as Q_Grid_Tributacao, but caches its edits
    // separately.
    db::Query Q_Outra_Tributacao{QStringLiteral("Data_Base"), dono_};
    db::UpdateSQL Upd_Outra_Tributacao{dono_};
    db::Query Q_DistribuicaoCusto{QStringLiteral("Data_Base"), dono_};
    db::UpdateSQL Upd_DistribuicaoCusto{dono_};
    db::Query Q_HistoricoEquip{QStringLiteral("Data_Base"), dono_};
    db::UpdateSQL Upd_HistoricoEquip{dono_};
    db::Query Q_Titulo_Pagar{QStringLiteral("Data_Base"), dono_};
    db::UpdateSQL Upd_Titulo_Pagar{dono_};
    db::Query Q_Titulo_Compensacao{QStringLiteral("Data_Base"), dono_};
    // The generated set-up leaves this one without statements, since its description has
    // gravaRegistros false.
    db::UpdateSQL Up_Titulo_Compensacao{dono_};
    db::Query Q_Ordem_Compra_Entregue{QStringLiteral("Data_Base"), dono_};
    db::UpdateSQL Upd_Ordem_Compra_Entregue{dono_};
    db::Query qryOrdCompAnimais{QStringLiteral("Data_Base"), dono_};
    db::UpdateSQL updOrdCompAnimais{dono_};
    // The one child whose common SELECT does not filter on SEQUENCIAL_NOTA_ENTRADA but on
    // SEQUENCIAL_NOTA_FRETE.
    db::Query Q_Frete_Nota{QStringLiteral("Data_Base"), dono_};
    db::UpdateSQL Upd_Frete_Nota{dono_};
    db::Query q_DocumentosRelacionados{QStringLiteral("Data_Base"), dono_};
    // Gets an insert and a modify from the generated set-up, but no delete.
    db::UpdateSQL UPD_DocumentosRelacionados{dono_};
    db::Query Q_NotaEntradaAnexos{QStringLiteral("Data_Base"), dono_};
    db::UpdateSQL UPD_NotaEntradaAnexos{dono_};
    db::Query Q_NotaEntradaInvoice{QStringLiteral("Data_Base"), dono_};
    db::UpdateSQL Upd_NotaEntradaInvoice{dono_};

    // ---- read-only datasets ----
    db::Query Q_Parametros{QStringLiteral("Data_Base"), dono_};
    db::Query Q_UF{QStringLiteral("Data_Base"), dono_};
    db::Query Q_EspecieSerie{QStringLiteral("Data_Base"), dono_};
    db::Query Q_ModalidadeFrete{QStringLiteral("Data_Base"), dono_};
    db::Query Q_ModalidadeTransporte{QStringLiteral("Data_Base"), dono_};
    db::Query qryTipoLigacao{QStringLiteral("Data_Base"), dono_};
    db::Query qryGrupoTensao{QStringLiteral("Data_Base"), dono_};
    db::Query Q_TipoDocRelacionados{QStringLiteral("Data_Base"), dono_};
    db::Query Q_VerificaNotasReferenciadas{QStringLiteral("Data_Base"), dono_};
    db::Query Q_InsereNotasRomaneioRef{QStringLiteral("Data_Base"), dono_};
    // Carries a calculated field, NUMERO_CARTA_FRETE, filled by a handler that reads SERIE_CTE and
    // NUMERO_CTE, so its SQL must keep both columns.
    db::Query Q_CartaFrete{QStringLiteral("Data_Base"), dono_};
    db::Query Q_BO{QStringLiteral("Data_Base"), dono_};
    db::Query Q_ItemPedidoBO{QStringLiteral("Data_Base"), dono_};
    db::Query Q_TaxaDescontoContratual{QStringLiteral("Data_Base"), dono_};
    db::Query Q_Empenho{QStringLiteral("Data_Base"), dono_};
    db::Query Q_OrdemAbastecimento{QStringLiteral("Data_Base"), dono_};
    db::Query Q_Total_Custo{QStringLiteral("Data_Base"), dono_};
    db::Query Q_validaAlteracaoDistribuicao{QStringLiteral("Data_Base"), dono_};
    db::Query Q_ContaContabil{QStringLiteral("Data_Base"), dono_};
    db::Query Q_ItensOrdemCompra{QStringLiteral("Data_Base"), dono_};
    db::Query Q_VerificaLoteValidade{QStringLiteral("Data_Base"), dono_};
    db::Query Q_ItemNota{QStringLiteral("Data_Base"), dono_};
    db::Query Q_Atualiza_Item{QStringLiteral("Data_Base"), dono_};
    db::Query Q_GeraTituloPagar{QStringLiteral("Data_Base"), dono_};
    db::Query Q_ExcluirTitulos{QStringLiteral("Data_Base"), dono_};
    db::Query Q_VerificaTransportadora{QStringLiteral("Data_Base"), dono_};
    db::Query Q_ParametrosFinanceiro{QStringLiteral("Data_Base"), dono_};
    db::Query SP_ComplementoTitulo{QStringLiteral("Data_Base"), dono_};
    db::Query Qr_Ressarcimento{QStringLiteral("Data_Base"), dono_};
    db::Query Q_Invoice{QStringLiteral("Data_Base"), dono_};
    db::Query Q_Compra{QStringLiteral("Data_Base"), dono_};
    db::Query Q_Divergencias{QStringLiteral("Data_Base"), dono_};
    db::Query Q_DivergenciaRecepcaoFisica{QStringLiteral("Data_Base"), dono_};
    db::Query Q_DivergenciaRecepcaoFisicaDet{QStringLiteral("Data_Base"), dono_};
    db::Query Q_ItensOcorencias{QStringLiteral("Data_Base"), dono_};
    db::Query Q_DivergenciaCompra{QStringLiteral("Data_Base"), dono_};
    db::Query qryWorkflow{QStringLiteral("Data_Base"), dono_};
    db::Query Q_PermissaoBaixarDivergencias{QStringLiteral("Data_Base"), dono_};
    db::Query Q_NumeroNFe{QStringLiteral("Data_Base"), dono_};
    db::Query Q_Protocolo{QStringLiteral("Data_Base"), dono_};
    db::Query qryConsultaSituacaoChave{QStringLiteral("Data_Base"), dono_};
    db::Query Q_ParametrosEDoc{QStringLiteral("Data_Base"), dono_};
    // The data sources come after the queries they point to, so each query already exists when its
    // source is constructed and, as destruction runs in reverse, outlives it.
    db::DataSource DS_CartaFrete{&Q_CartaFrete, dono_};
    // conference
    db::DataSource DS_Compra{&Q_Compra, dono_};
    db::DataSource DS_DivergenciaCompra{&Q_DivergenciaCompra, dono_};
    db::DataSource DS_ItensOcorencias{&Q_ItensOcorencias, dono_};
    db::DataSource ds_DivergenciaRecepcaoFisica{&Q_DivergenciaRecepcaoFisica, dono_};
    db::DataSource ds_DivergenciaRecepcaoFisicaDet{&Q_DivergenciaRecepcaoFisicaDet, dono_};
    db::DataSource dsWorkflow{&qryWorkflow, dono_};
    db::DataSource DS_ModalidadeFrete{&Q_ModalidadeFrete, dono_};
    db::DataSource DS_UF{&Q_UF, dono_};
    // This source and most of those below sit over editable children. Reopening a child keeps the
    // same query object, so its source stays attached from one invoice to the next.
    db::DataSource DS_Titulo_Pagar{&Q_Titulo_Pagar, dono_};
    db::DataSource DS_Titulo_Compensacao{&Q_Titulo_Compensacao, dono_};
    db::DataSource DS_DistribuicaoCusto{&Q_DistribuicaoCusto, dono_};
    db::DataSource DS_HistoricoEquip{&Q_HistoricoEquip, dono_};
    db::DataSource DS_Ordem_Compra_Entregue{&Q_Ordem_Compra_Entregue, dono_};
    db::DataSource DS_OrdCompAnimais{&qryOrdCompAnimais, dono_};
    // Unlike its neighbours, this one shows a query that montaConsultas marks read-only.
    db::DataSource DS_OrdemAbastecimento{&Q_OrdemAbastecimento, dono_};
    db::DataSource DS_DocumentosRelacionados{&q_DocumentosRelacionados, dono_};
    db::DataSource DS_NotaEntradaAnexos{&Q_NotaEntradaAnexos, dono_};
    db::DataSource DS_NotaEntradaInvoice{&Q_NotaEntradaInvoice, dono_};
};

} // namespace kavro::inbound
