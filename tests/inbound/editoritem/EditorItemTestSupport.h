#pragma once
// The item editor over an invoice and an item of the test's own, the invoice editor's context
// pointing at them: the fixture of the item editor's tab tests.
#include "NotaEntradaTestSupport.h"

#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"
#include "platform/db/UpdateSQL.h"

#include <QStringList>
#include <algorithm>
#include <vector>
#include <functional>
#include <memory>

namespace kavro::test {

// The invoice editor as the item editor reaches it, recording how far each save of the item went
// (the post itself is the plain one).
class GravacoesItemDeTeste : public inbound::IEditorItensNota {
public:
    std::optional<inbound::RecusaItem> gravaItem(db::Query& item, const inbound::ContextoGravacaoItem&, inbound::ModoGravacaoItem modo) override
    {
        modos.push_back(modo);
        item.post();
        return std::nullopt;
    }
    // The saves that ran the item's own checks (not a pre-save's).
    int completas() const { return int(std::count(modos.begin(), modos.end(), inbound::ModoGravacaoItem::Completa)); }
    std::vector<inbound::ModoGravacaoItem> modos;
};

class EditorItemDbTest : public NotaEntradaDbTest {
protected:
    int chaveNota = 0;
    db::Query nota{QStringLiteral("Data_Base")};
    db::Query item{QStringLiteral("Data_Base")};
    db::UpdateSQL updItem;
    std::unique_ptr<inbound::TF_Nota_Entrada_Detalhe_Item_Novo> form;
    int regrasItem = 0;         // the pre-save's checks (BeforePostItemEntrada) run
    QString recusaItem;         // they refuse with this text

    // The invoice editor's pre-save checks as the test scripts them: counted, and refused with
    // recusaItem when it is set.
    void regrasPreGravacaoDeTeste()
    {
        inbound::contextoEditorNota().BeforePostItemEntrada = [this]() -> std::optional<inbound::RecusaItem> {
            ++regrasItem;
            if (recusaItem.isEmpty())
                return std::nullopt;
            return inbound::RecusaItem{inbound::RecusaItem::Caixa::Erro, recusaItem, {}, inbound::FocoItem::Nenhum};
        };
    }

    // Opens the invoice chaveNota and the item (its select, its modify statement in cached updates),
    // points the context at both, makes the form on the item and puts the item into edit.
    void abreEditorItem(const QStringList& sqlItem, const QStringList& modifyItem)
    {
        nota.sql() << QStringLiteral("SELECT * FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chaveNota);
        nota.open();
        item.sql() = sqlItem;
        updItem.modifySQL() = modifyItem;
        item.setCachedUpdates(true);
        item.setUpdateObject(&updItem);
        item.open();
        inbound::contextoEditorNota() = {};
        inbound::contextoEditorNota().Q_Nota_Entrada = &nota;
        inbound::contextoEditorNota().Q_Item_Entrada = &item;
        form = std::make_unique<inbound::TF_Nota_Entrada_Detalhe_Item_Novo>();
        form->ensureCreated();
        form->setMainTable(&item);
        item.edit();
    }
    void TearDown() override
    {
        form.reset();
        inbound::contextoEditorNota() = {};
        NotaEntradaDbTest::TearDown();
    }
};

// The item editor on rows of the test's own in memory: the invoice row (notaRow) and the item row
// (itemRow), with the fields and values each test gives them, the dialog service scripted; the
// fixture of the item editor's tax tests, the editor never shown.
class EditorItemLinhaDbTest : public NotaEntradaDbTest {
protected:
    db::MemDataset notaRow;
    db::MemDataset itemRow;
    std::unique_ptr<inbound::TF_Nota_Entrada_Detalhe_Item_Novo> form;
    std::unique_ptr<ui::ScopedScriptedDialogs> dialogos;

    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        if (IsSkipped())
            return;
        dialogos = std::make_unique<ui::ScopedScriptedDialogs>();
    }
    void TearDown() override
    {
        form.reset();
        inbound::contextoEditorNota() = {};
        dialogos.reset();
        NotaEntradaDbTest::TearDown();
    }
    // The invoice editor's context on notaRow (the header discount edit enabled, and what `contexto`
    // adds), then the form on itemRow with its tax engine on and its old/new pairs taken from the row.
    void abreFormNaLinha(const std::function<void(inbound::ContextoEditorNota&)>& contexto = {})
    {
        inbound::contextoEditorNota() = {};
        inbound::contextoEditorNota().Q_Nota_Entrada = &notaRow;
        inbound::contextoEditorNota().descontoNotaHabilitado = [] { return true; };
        if (contexto)
            contexto(inbound::contextoEditorNota());
        form = std::make_unique<inbound::TF_Nota_Entrada_Detalhe_Item_Novo>();
        form->setMainTable(&itemRow);
        form->executaVerificaSituacao = true;
        form->pares.iniciaDoItem(itemRow);
    }
    void poe(const char* campo, const QVariant& v) { itemRow.fieldByName(QString::fromLatin1(campo)).setValue(v); }
};

} // namespace kavro::test
