#pragma once
// The item editor as the invoice editor uses it: a detail form whose MainTable is the editor's
// Q_Item_Entrada, made through framework::FormFactory (the plug-in points the factory at
// TF_Nota_Entrada_Detalhe_Item_Novo; tests install fakes, tests/support/FakeFormularios.h). The
// invoice editor makes it once, as a member, and hands it itself as the items' editor
// (IEditorItensNota), through which the form reaches the item's save (GravacaoItemEntrada).
//
// Controls the invoice editor enables, reads or sets, by name through controle(): b_fornecedor,
// b_almoxarifado, DBEdit11 (storeroom), DBEdit1 (material), Edit1 (the supplier's material code),
// DBEdit12 and DBEdit17 (the item's own discount). The header only names QDialog and QWidget.
#include "framework/forms/IDialogoEdicao.h"
#include "inbound/itens/GravacaoItemEntrada.h"
#include "inbound/nota/ContextoEditorNota.h"

#include <QString>
#include <QStringList>

namespace kavro::inbound {

using framework::IDialogoEdicao;

class INota_Entrada_Detalhe_Item_Novo : public IDialogoEdicao {
public:
    static constexpr const char* nomeFormulario = "TF_Nota_Entrada_Detalhe_Item_Novo";
    static const QStringList& controles()
    {
        static const QStringList nomes = {"b_fornecedor", "b_almoxarifado", "DBEdit11", "DBEdit1", "Edit1", "DBEdit12", "DBEdit17"};
        return nomes;
    }

    // The invoice editor whose items it edits; nullptr for a form on its own (its save is then a
    // plain post of its MainTable).
    IEditorItensNota* editorItens = nullptr;

    // Points the form at a dataset of items (the recalculation and the import walk the editor's).
    virtual void setMainTable(db::Query* tabela) = 0;
    // What the item's save reads of the form and the form's routines it runs, on its MainTable now.
    virtual ContextoGravacaoItem contextoGravacao() = 0;
    // What the form computes before a save of its MainTable checks the row: the unit cost
    // (Valor_Unitario) and the tax engine with every flag off (verifica_situacao: no question, no
    // recalculation). Nothing for a row without material.
    virtual void antesDeGravarItem() = 0;
    // The item's plates and serials (parameter SEQUENCIAL_ITEM_ENTRADA).
    virtual db::Query& Q_SeriePlaca() = 0;
    // An item its save wrote: the material edit and its search locked for a purchase in grades, free
    // otherwise; the item's plates and serials read again.
    virtual void itemEscrito(bool compraGrade, const QVariant& sequencialItem) = 0;
    // Removes the CIAP instalments of an item being deleted.
    virtual void excluirCiapItem(double sequencialItemEntrada) = 0;
    // Sum of the other items' discounts plus desconto_item: the editor's discount edit is enabled
    // only when it is 0; with gravar_valor "S" it is written into the invoice's DESCONTOS.
    virtual bool configurarCampoDesconto(double sequencial_item_entrada, double desconto_item, const QString& gravar_valor) = 0;
};

} // namespace kavro::inbound
