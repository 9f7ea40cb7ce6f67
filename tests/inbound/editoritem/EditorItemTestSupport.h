#pragma once
// The item editor over an invoice and an item of the test's own, the invoice editor's context
// pointing at them: the fixture of the item editor's tab tests.
#include "NotaEntradaTestSupport.h"

#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/core/Exceptions.h"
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
    void gravaItem(db::Query& item, const inbound::ContextoGravacaoItem&, inbound::ModoGravacaoItem modo) override
    {
        modos.push_back(modo);
        item.post();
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
    static bool aborta(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const Abort&) {
            return true;
        }
        return false;
    }
};

} // namespace kavro::test
