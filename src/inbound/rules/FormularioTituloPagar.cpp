/*
 * Opens the payable-title form on a single title and takes away the detail form's means of
 * creating another. The opener publishes the new form in the global payables::F_Titulo_Pagar and
 * runs the title query, and the holder it returns withdraws that pointer when destroyed.
 */
#include "inbound/rules/FormularioTituloPagar.h"

#include "core/U_KAVRO_Sessao.h"
#include "framework/FormFactory.h"
#include "platform/db/Query.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

namespace kavro::inbound {

FormularioTitulo::~FormularioTitulo()
{
    // Cleared only while it still points at this form, so destroying an older holder leaves the
    // pointer of a form opened later intact.
    if (form && payables::F_Titulo_Pagar == form.get())
        payables::F_Titulo_Pagar = nullptr;
}

FormularioTitulo abreFormularioTitulo(double chave)
{
    FormularioTitulo f;
    f.form = framework::FormFactory<payables::ITitulo_Pagar>::create();
    payables::F_Titulo_Pagar = f.form.get();
    db::Query& titulo = f->Q_TituloPagar();
    f->SQL_INICIAL_Filtro = titulo.sqlText();
    f->Q_Empresa().close();
    f->Q_Empresa().open();
    // Closed first so that the open below runs with the new parameter values.
    titulo.close();
    titulo.paramByName(QStringLiteral("chave")).setAsFloat(chave);
    titulo.paramByName(QStringLiteral("empresa")).setAsFloat(0);
    titulo.paramByName(QStringLiteral("Usuario")).setAsString(core::usuarioAtual());
    titulo.paramByName(QStringLiteral("aberto")).setAsString(QStringLiteral("S"));
    titulo.paramByName(QStringLiteral("liquidado")).setAsString(QStringLiteral("S"));
    titulo.paramByName(QStringLiteral("vencido")).setAsString(QStringLiteral("S"));
    titulo.open();
    f->titulo = 1;
    return f;
}

void restringeDetalheTitulo(payables::IF_Titulo_Pagar_Detalhe& detalhe)
{
    if (QWidget* w = detalhe.controle(QStringLiteral("B_Novo")))
        w->setVisible(false);
    // Hiding the button alone would leave the action reachable, so it is hidden, disabled and
    // stripped of its shortcut.
    if (QAction* novo = detalhe.Novo1()) {
        novo->setVisible(false);
        novo->setEnabled(false);
        novo->setShortcut(QKeySequence());
    }
    if (QWidget* w = detalhe.controle(QStringLiteral("RG_Origem"))) {
        w->setProperty("readOnly", true);
        w->setEnabled(false);
    }
}

} // namespace kavro::inbound
