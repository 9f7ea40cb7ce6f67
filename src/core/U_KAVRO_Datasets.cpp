/*
 * Reopens datasets in place, detects changes to the current record and closes a form's queries.
 * There are two ways to detect changes: registroAlterado asks the dataset's own edit state, while
 * registroDifere compares with a list taken earlier by valoresDoRegistro. That list is matched by
 * field position, so the query must keep the same fields in the same order between the two calls.
 */
#include "core/U_KAVRO_Datasets.h"

#include "platform/db/MemDataset.h"

#include <QObject>

namespace kavro::core {

void reabreMantendoPosicao(db::Query& dataset)
{
    // The bookmark has to be taken before closing, while there is still a current record.
    const db::Bookmark mark = dataset.bookmark();
    dataset.close();
    dataset.open();
    if (!dataset.isEmpty() && dataset.bookmarkValid(mark))
        dataset.gotoBookmark(mark);
}

bool registroAlterado(const db::Query* consulta)
{
    if (!consulta || !consulta->active() || consulta->isEmpty())
        return false;
    const db::DatasetState state = consulta->state();
    for (int i = 0; i < consulta->fieldCount(); ++i) {
        const db::Field& f = consulta->field(i);
        if (f.isBlob()) {
            if (f.modified())
                return true;
            continue;
        }
        if (state == db::DatasetState::Edit) {
            if (!f.isCalculated() && db::convert::toString(f.value()) != db::convert::toString(f.oldValue()))
                return true;
        } else if (state == db::DatasetState::Insert) {
            // An inserted record counts as changed at its first filled field, and calculated
            // fields count here, unlike in edit state.
            if (!f.isNull())
                return true;
        }
    }
    return false;
}

QVariantList valoresDoRegistro(const db::Query* consulta)
{
    QVariantList valores;
    if (!consulta || !consulta->active() || consulta->isEmpty())
        return valores;
    for (int i = 0; i < consulta->fieldCount(); ++i)
        valores << consulta->field(i).value();
    return valores;
}

bool registroDifere(const db::Query* consulta, const QVariantList& valores)
{
    const QVariantList agora = valoresDoRegistro(consulta);
    // A record against an empty list is a difference; two empty lists have equal sizes, skip the
    // loop and give false.
    if (agora.size() != valores.size())
        return !agora.isEmpty() || !valores.isEmpty();
    for (int i = 0; i < agora.size(); ++i) {
        const db::Field& f = consulta->field(i);
        if (f.isCalculated())
            continue;
        if (f.dataType() == db::FieldType::Integer || f.dataType() == db::FieldType::Float) {
            if (db::convert::toFloat(agora[i]) != db::convert::toFloat(valores[i]))
                return true;
        } else if (db::convert::toString(agora[i]) != db::convert::toString(valores[i])) {
            return true;
        }
    }
    return false;
}

void fechaConsultasForm(QObject* form)
{
    if (!form)
        return;
    for (QObject* child : form->children()) {
        // The first cast accepts in-memory tables too, hence the second one to leave them out.
        auto* q = qobject_cast<db::Query*>(child);
        if (q && !qobject_cast<db::MemDataset*>(q) && q->active())
            q->close();
    }
}

} // namespace kavro::core
