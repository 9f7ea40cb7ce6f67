// The attachments tab of the editor: add, change and delete through the attachment dialog after
// the invoice's save, and opening an attachment. The rules are in AnexosNota.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include "inbound/editor/ISubDialogosNota.h"
#include "inbound/vinculos/AnexosNota.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"

#include <QToolButton>

namespace kavro::inbound {

namespace {

INota_Entrada_Detalhe_Anexos_Novo& dialogoAnexosEditor(TF_Nota_Entrada_Detalhe_Novo& e)
{
    if (!e.F_Nota_Entrada_Detalhe_Anexos_Novo)
        throw Error(QStringLiteral("O formulário %1 não está disponível nesta instalação.")
                        .arg(QLatin1String(INota_Entrada_Detalhe_Anexos_Novo::nomeFormulario)));
    return *e.F_Nota_Entrada_Detalhe_Anexos_Novo;
}

// The invoice saved first when it is being edited.
void gravaAntesDosAnexos(TF_Nota_Entrada_Detalhe_Novo& e)
{
    if (e.MainTable && e.MainTable->editing()) {
        e.Grava();
        if (!e.MainTable->editing())
            e.MainTable->edit();
    }
}

} // namespace

void TF_Nota_Entrada_Detalhe_Novo::B_AdicionaAnexosClick(QObject* /*Sender*/)
{
    if (!B_AdicionaAnexos || !B_AdicionaAnexos->isEnabled())
        return;
    gravaAntesDosAnexos(*this);
    dialogoAnexosEditor(*this).NovoRegistro(Q_NotaEntradaAnexos);
}

void TF_Nota_Entrada_Detalhe_Novo::B_ModificaAnexosClick(QObject* /*Sender*/)
{
    if (!B_ModificaAnexos || !B_ModificaAnexos->isEnabled() || Q_NotaEntradaAnexos.isEmpty())
        return;
    gravaAntesDosAnexos(*this);
    dialogoAnexosEditor(*this).AlteraRegistro(Q_NotaEntradaAnexos);
}

void TF_Nota_Entrada_Detalhe_Novo::B_ExcluiAnexosClick(QObject* /*Sender*/)
{
    if (!B_ExcluiAnexos || !B_ExcluiAnexos->isEnabled() || Q_NotaEntradaAnexos.isEmpty())
        return;
    gravaAntesDosAnexos(*this);
    dialogoAnexosEditor(*this).ExcluiRegistro(Q_NotaEntradaAnexos);
}

void TF_Nota_Entrada_Detalhe_Novo::cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(QObject* /*Sender*/)
{
    if (!Q_NotaEntradaAnexos.active() || Q_NotaEntradaAnexos.isEmpty())
        return;
    abreAnexoNota(Q_NotaEntradaAnexos.fieldByName(QStringLiteral("TIPO")).asString(),
                  Q_NotaEntradaAnexos.fieldByName(QStringLiteral("ID_ANEXO")).asFloat(), abridorAnexos);
}

} // namespace kavro::inbound
