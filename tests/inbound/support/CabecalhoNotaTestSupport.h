#pragma once
// The invoice editor's header under test: the editor shown through the browse form's Alter or New
// with the sub-dialogs faked, the search dialogs answered by the scripted double, and the freight
// dialog's fake saving its row as the real dialog's save does.
#include "FakeFormularios.h"
#include "NotaEntradaTestSupport.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"

#include "framework/search/C_PesquisaGlobal.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/search/SearchDialogs.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/db/Field.h"

#include <QToolButton>

#include <functional>

namespace kavro::test {

// The freight dialog's fake whose entries are stored, as the dialog's own save stores them.
class FreteQueGrava : public FakeDialogoEdicao<inbound::INota_Entrada_Frete_Novo> {
public:
    using FakeDialogoEdicao::FakeDialogoEdicao;
    void NovoRegistro(db::Query& t) override
    {
        FakeDialogoEdicao::NovoRegistro(t);
        grava(t);
    }
    void ExcluiRegistro(db::Query& t) override
    {
        FakeDialogoEdicao::ExcluiRegistro(t);
        grava(t);
    }

private:
    static void grava(db::Query& t)
    {
        t.applyUpdates();
        t.commitUpdates();
    }
};

class CabecalhoNotaDbTest : public NotaEntradaDbTest {
protected:
    FakesFormularios subDialogos;
    FabricaFake<inbound::INota_Entrada_Frete_Novo, FreteQueGrava> frete{subDialogos.registro};

    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        if (IsSkipped())
            return;
        framework::criaDialogosPesquisa();
    }
    void TearDown() override
    {
        liberaForm();
        framework::liberaDialogosPesquisa();
        NotaEntradaDbTest::TearDown();
    }

    static inbound::TF_Nota_Entrada_Detalhe_Novo& editor() { return *inbound::F_Nota_Entrada_Detalhe_Novo; }

    // Alter on the invoice: `durante` runs while the editor is shown.
    void altera(int chave, const std::function<void(inbound::TF_Nota_Entrada_Detalhe_Novo&)>& durante)
    {
        inbound::TF_Nota_Entrada_Novo& f = formMostrado();
        abreTudo(f);
        ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, chave));
        bool mostrou = false;
        dialogs->answerDialog("F_Nota_Entrada_Detalhe_Novo", [&](QDialog&) {
            mostrou = true;
            durante(editor());
            return 0;
        });
        f.B_AlteraClick(f.B_Altera);
        EXPECT_TRUE(mostrou);
    }
    // New: `durante` runs while the editor is shown on the new row.
    void nova(const std::function<void(inbound::TF_Nota_Entrada_Detalhe_Novo&)>& durante)
    {
        inbound::TF_Nota_Entrada_Novo& f = formMostrado();
        abreTudo(f);
        bool mostrou = false;
        dialogs->answerDialog("F_Nota_Entrada_Detalhe_Novo", [&](QDialog&) {
            mostrou = true;
            durante(editor());
            return 0;
        });
        f.B_NovoClick(f.B_Novo);
        EXPECT_TRUE(mostrou);
    }

    static db::Field& campo(inbound::TF_Nota_Entrada_Detalhe_Novo& e, const char* nome)
    {
        return e.MainTable->fieldByName(QString::fromLatin1(nome));
    }

    // Answers the next search of the fifth dialog: the values its column `coluna` lists go to
    // `oferecidos`; the row whose `coluna` is `escolha` is chosen, none (cancel) for Null.
    void responde5(const char* coluna, const QVariant& escolha, QStringList* oferecidos = nullptr)
    {
        dialogs->answerDialog<framework::TF_PesquisaGlobal5>([=](framework::TF_PesquisaGlobal5& p) {
            return responde(p.Query, coluna, escolha, oferecidos);
        });
    }
    // The same for the first dialog.
    void responde1(const char* coluna, const QVariant& escolha, QStringList* oferecidos = nullptr)
    {
        dialogs->answerDialog<framework::TF_PesquisaGlobal>([=](framework::TF_PesquisaGlobal& p) {
            return responde(p.Query, coluna, escolha, oferecidos);
        });
    }
    QStringList mensagens() const { return dialogs->texts(); }

private:
    static int responde(db::Query& q, const char* coluna, const QVariant& escolha, QStringList* oferecidos)
    {
        const QString nome = QString::fromUtf8(coluna);
        if (oferecidos)
            for (q.first(); !q.eof(); q.next())
                *oferecidos << q.fieldByName(nome).asString();
        if (escolha.isNull() || !q.locate(nome, escolha))
            return int(QDialog::Rejected);
        return int(QDialog::Accepted);
    }
};

} // namespace kavro::test
