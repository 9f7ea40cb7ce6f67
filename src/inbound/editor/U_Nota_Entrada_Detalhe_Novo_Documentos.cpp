// The related-documents tab of the editor: add and change through the related-documents dialog
// made for each use, delete committed at once, the kind of the documents and the manual
// apportionment. The rules are in DocumentosRelacionados.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include "framework/widgets/DBGrid.h"
#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "inbound/editor/ISubDialogosNota.h"
#include "inbound/vinculos/DocumentosRelacionados.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"

#include <QToolButton>

namespace kavro::inbound {

namespace {

// The list reopened; the kind and the manual apportionment locked while documents exist.
void reabreDocumentosEditor(TF_Nota_Entrada_Detalhe_Novo& e)
{
    // Closed first so that the new key takes effect on opening. With no invoice the key is 0.0.
    e.q_DocumentosRelacionados.close();
    e.q_DocumentosRelacionados.paramByName(QStringLiteral("sequencial_nota_entrada"))
        .setAsFloat(e.MainTable ? e.MainTable->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat() : 0.0);
    e.q_DocumentosRelacionados.open();
    if (!e.q_DocumentosRelacionados.isEmpty()) {
        // dbcomboTipoCloseUp is not called in this branch, because it sets the enabled state of
        // checkRateioManual itself and could undo the lock.
        e.dbcomboTipo->setEnabled(false);
        e.checkRateioManual->setEnabled(false);
    } else {
        e.dbcomboTipo->setEnabled(true);
        // With no documents left, the handler decides from the kind whether the manual
        // apportionment is shown and enabled.
        e.dbcomboTipoCloseUp(e.dbcomboTipo);
    }
}

// Runs one add or change in a dialog made for it and released afterwards, also when it fails.
void editaDocumentoEditor(TF_Nota_Entrada_Detalhe_Novo& e, bool novo)
{
    // Created without a parent, so the unique_ptr is the only owner.
    std::unique_ptr<INota_entrada_Detalhe_Documento_Referenciados_Novo> dialogo =
        framework::FormFactory<INota_entrada_Detalhe_Documento_Referenciados_Novo>::create(nullptr);
    e.dialogoDocumentos = dialogo.get();
    // Declared after dialogo and therefore destroyed before it: the editor's pointer is cleared
    // while the dialog still exists, on a normal return and on an exception alike.
    struct Libera {
        TF_Nota_Entrada_Detalhe_Novo& e;
        ~Libera() { e.dialogoDocumentos = nullptr; }
    } libera{e};
    if (!e.q_DocumentosRelacionados.active())
        reabreDocumentosEditor(e);
    if (novo)
        dialogo->NovoRegistro(e.q_DocumentosRelacionados);
    else
        dialogo->AlteraRegistro(e.q_DocumentosRelacionados);
    // Reached only when the dialog returns normally; it reads the list again and applies the locks
    // to the new number of documents.
    reabreDocumentosEditor(e);
}

} // namespace

void TF_Nota_Entrada_Detalhe_Novo::b_addDocumentosRelacionadosClick(QObject* /*Sender*/)
{
    if (!b_AdicionaDocumento || !b_AdicionaDocumento->isEnabled() || !MainTable)
        return;
    // Pending edits are saved before the dialog opens, and edit state is entered again only if
    // Grava() left it. An invoice that is not being edited goes to the dialog without a save.
    if (MainTable->editing()) {
        Grava();
        if (!MainTable->editing())
            MainTable->edit();
    }
    editaDocumentoEditor(*this, true);
}

void TF_Nota_Entrada_Detalhe_Novo::B_modificaRefClick(QObject* /*Sender*/)
{
    if (!b_ModificaDocumento || !b_ModificaDocumento->isEnabled() || !MainTable || !q_DocumentosRelacionados.active() ||
        q_DocumentosRelacionados.isEmpty())
        return;
    // The row is refused before gravaNotaVinculos(), so nothing is saved on this path. The test is
    // for the Edit state exactly; in another state the row goes on to the dialog.
    if (q_DocumentosRelacionados.fieldByName(QStringLiteral("TIPO")).asString() == QStringLiteral("Inconsistência") &&
        MainTable->state() == db::DatasetState::Edit) {
        ui::dialogs().warning(kMsgInconsistenciaNaoAltera);
        throw Abort();
    }
    gravaNotaVinculos();
    editaDocumentoEditor(*this, false);
}

void TF_Nota_Entrada_Detalhe_Novo::b_delDocumentosRelacionadosClick(QObject* /*Sender*/)
{
    if (!b_ExcluiDocumento || !b_ExcluiDocumento->isEnabled() || !q_DocumentosRelacionados.active() || q_DocumentosRelacionados.isEmpty())
        return;
    if (!ui::dialogs().ask(QStringLiteral("Confirma exclusão do registro?")))
        return;
    // The id comes from the current row, so it has to be read before the list is reopened.
    excluiDocumentoRelacionado(q_DocumentosRelacionados.fieldByName(QStringLiteral("ID_NOTA_ENTRADA_DOCUMENTOS")).asFloat());
    reabreDocumentosEditor(*this);
}

// Runs when the user picks a kind and also from reabreDocumentosEditor. It writes a field only
// when the value differs, so a mere refresh does not put the invoice into edit state.
void TF_Nota_Entrada_Detalhe_Novo::dbcomboTipoCloseUp(QObject* /*Sender*/)
{
    if (!MainTable || !dbcomboTipo)
        return;
    const QString codigo = dbcomboTipo->keyValue().toString();
    // An empty combo key leaves the stored kind alone, and the screen rules below then work from
    // that stored value.
    if (!codigo.isEmpty() && MainTable->fieldByName(QStringLiteral("TIPO_DOCUMENTOS_RELACIONADOS")).asString() != codigo) {
        if (!MainTable->editing())
            MainTable->edit();
        MainTable->fieldByName(QStringLiteral("TIPO_DOCUMENTOS_RELACIONADOS")).setAsString(codigo);
    }
    // A closed parameter query or a missing column counts as 0.
    db::Field* freteFaturamento = Q_Parametros.active() ? Q_Parametros.findField(QStringLiteral("FECHAMENTO_FRETE_FATURAMENTO")) : nullptr;
    const TelaTipoDocumentos t = telaTipoDocumentos(MainTable->fieldByName(QStringLiteral("TIPO_DOCUMENTOS_RELACIONADOS")).asString(),
                                                    MainTable->fieldByName(QStringLiteral("EH_FRETE")).asInteger(),
                                                    freteFaturamento ? freteFaturamento->asInteger() : 0);
    checkRateioManual->setVisible(t.rateioManualVisivel);
    checkRateioManual->setEnabled(t.rateioManualVisivel);
    if (t.zeraRateioManual && MainTable->fieldByName(QStringLiteral("RATEIO_MANUAL")).asInteger() != 0) {
        if (!MainTable->editing())
            MainTable->edit();
        MainTable->fieldByName(QStringLiteral("RATEIO_MANUAL")).setAsInteger(0);
    }
    // findField gives null when the list has no such column, and then there is nothing to show or
    // hide.
    if (db::Field* frete = q_DocumentosRelacionados.findField(QStringLiteral("VALOR_FRETE")))
        frete->visible = t.colunaFreteVisivel;
    // A null sender makes the handler copy the field to the checkbox and never the other way
    // round.
    checkRateioManualClick(nullptr);
}

// Works in both directions: a click by the user goes to the field, and then the checkbox and the
// column are set from the field.
void TF_Nota_Entrada_Detalhe_Novo::checkRateioManualClick(QObject* Sender)
{
    if (!MainTable || !checkRateioManual)
        return;
    db::Field& rateioManual = MainTable->fieldByName(QStringLiteral("RATEIO_MANUAL"));
    // The field is written only for a click on the enabled box that disagrees with it. With the
    // field at 0 and the box just checked, true differs from false and 1 is written; a repeated
    // call finds both equal and writes nothing.
    if (Sender == checkRateioManual && checkRateioManual->isEnabled() && checkRateioManual->isChecked() != (rateioManual.asInteger() == 1)) {
        if (!MainTable->editing())
            MainTable->edit();
        rateioManual.setAsInteger(checkRateioManual->isChecked() ? 1 : 0);
    }
    checkRateioManual->setChecked(rateioManual.asInteger() == 1);
    // the "Rateio" column exactly while manual apportionment is on
    if (db::Field* rateio = q_DocumentosRelacionados.findField(QStringLiteral("VALOR_RATEIO")))
        rateio->visible = rateioManual.asInteger() == 1;
}

} // namespace kavro::inbound
