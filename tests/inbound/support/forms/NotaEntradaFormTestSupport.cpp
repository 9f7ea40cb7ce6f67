// The browse form's part of the invoice world: the form, the list opened whole, the editor on an invoice.
#include "NotaEntradaTestSupport.h"

#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"

#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {

// Creates the browse form on first use and drives it for the tests. The editor is installed before
// the form is made, and later calls reuse that form until it is released. To reach the editor,
// naTela shows the form, opens the whole list, stands on the invoice and clicks Alter, running the
// test's action inside the scripted dialog.
inbound::TF_Nota_Entrada_Novo& NotaEntradaDbTest::form()
{
    if (!form_) {
        inbound::instalaEditorNotaEntrada();
        form_.reset(framework::makeForm<inbound::TF_Nota_Entrada_Novo>());
    }
    return static_cast<inbound::TF_Nota_Entrada_Novo&>(*form_);
}

inbound::TF_Nota_Entrada_Novo& NotaEntradaDbTest::formMostrado()
{
    inbound::TF_Nota_Entrada_Novo& f = form();
    f.show();
    return f;
}

void NotaEntradaDbTest::abreTudo(inbound::TF_Nota_Entrada_Novo& f, int empresa)
{
    db::Query& q = f.Q_Nota_Entrada;
    q.close();
    q.paramByName("codigo_empresa").setAsFloat(empresa);
    for (const char* p : {"aberta", "divergente", "advertencia", "cancelada", "denegada", "ag_analise", "analisado", "fechada"})
        q.paramByName(p).setAsString(QStringLiteral("S"));
    q.paramByName("chave").setAsFloat(0);
    // Switches the period off, so the two dates set below do not narrow the list.
    q.paramByName("eliminar_filtro_data").setAsFloat(1);
    q.paramByName("data_inicial").setAsDate(hoje());
    q.paramByName("data_final").setAsDate(hoje());
    q.open();
}

void NotaEntradaDbTest::naTela(int chave, const std::function<void(inbound::TF_Nota_Entrada_Detalhe_Novo&)>& acao)
{
    inbound::TF_Nota_Entrada_Novo& f = formMostrado();
    abreTudo(f);
    ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, chave));
    inbound::TF_Nota_Entrada_Detalhe_Novo* editor = inbound::F_Nota_Entrada_Detalhe_Novo;
    ASSERT_NE(editor, nullptr);
    bool mostrou = false;
    // The answer must be in place before the click that opens the dialog.
    dialogs->answerDialog("F_Nota_Entrada_Detalhe_Novo", [&](QDialog&) {
        mostrou = true;
        editor->auxT = 1;
        acao(*editor);
        return 0;
    });
    f.B_AlteraClick(f.B_Altera);
    // Without this check a dialog that did not open would skip the action and let the test pass.
    EXPECT_TRUE(mostrou);
}

} // namespace kavro::test
