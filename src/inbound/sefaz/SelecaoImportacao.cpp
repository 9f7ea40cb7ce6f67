/*
 * Changes and counts the checks in the rows of a list dataset. Changes to the whole list go
 * through percorre, which moves the cursor and posts row by row; counts go through conta, which
 * reads each row of a const dataset without that walk.
 */
#include "inbound/sefaz/SelecaoImportacao.h"

#include "platform/db/Query.h"

#include <functional>

namespace kavro::inbound {
namespace {

// Runs fn on every row with the controls held, then returns to the starting row.
void percorre(db::Query& lista, const std::function<void(db::Query&)>& fn)
{
    if (!lista.active() || lista.isEmpty())
        return;
    const int inicio = lista.recNo();
    lista.disableControls();
    // The destructor re-enables the controls even when an edit or post throws.
    struct Reabilita {
        db::Query& q;
        ~Reabilita() { q.enableControls(); }
    } reabilita{lista};
    for (lista.first(); !lista.eof(); lista.next()) {
        lista.edit();
        fn(lista);
        lista.post();
    }
    // Runs while the controls are still held, so they come back with the starting row current.
    lista.setRecNo(inicio);
}

template <typename Pred>
int conta(const db::Query& lista, Pred pred)
{
    if (!lista.active())
        return 0;
    int n = 0;
    for (int row = 0; row < lista.recordCount(); ++row) {
        bool sim = false;
        // The predicate takes no row argument: it reads the fields of lista, so it must run inside
        // this callback, while the row is in place.
        lista.readRow(row, [&] { sim = pred(); });
        n += sim ? 1 : 0;
    }
    return n;
}

QString texto(const db::Query& lista, const QString& campo)
{
    // A missing column reads as empty text, so a list without the check column counts no rows.
    const db::Field* f = lista.findField(campo);
    return f ? f->displayText().trimmed() : QString();
}

} // namespace

void marcarTodos(db::Query& lista, int valor, const ColunasSelecao& c)
{
    percorre(lista, [&](db::Query& q) { q.fieldByName(c.check).setValue(valor); });
}

void inverterSelecao(db::Query& lista, const ColunasSelecao& c)
{
    percorre(lista, [&](db::Query& q) {
        db::Field& f = q.fieldByName(c.check);
        // Anything other than 1 becomes 1, so 0 and 2 both end up checked.
        f.setValue(f.asInteger() == 1 ? 0 : 1);
    });
}

int contarMarcados(const db::Query& lista, const ColunasSelecao& c)
{
    return conta(lista, [&] { return texto(lista, c.check) == QLatin1String("1"); });
}

int contarMarcadosAutorizados(const db::Query& lista, const ColunasSelecao& c)
{
    return conta(lista, [&] {
        return texto(lista, c.check) == QLatin1String("1") && texto(lista, c.situacao) == QLatin1String("AUTORIZADA");
    });
}

bool especieMisturada(const db::Query& lista, const QString& especie, const ColunasSelecao& c)
{
    // The comparison is case-sensitive: a checked "nfe" row counts as different from "NFE".
    return conta(lista, [&] {
               return texto(lista, c.check) == QLatin1String("1") && texto(lista, c.especie) != especie;
           })
           > 0;
}

void desmarcarAtual(db::Query& lista, const ColunasSelecao& c)
{
    lista.edit();
    lista.fieldByName(c.check).setValue(0);
    lista.post();
}

QString mensagemNotaCancelada(const QString& situacao)
{
    return situacao.toUpper() == QLatin1String("CANCELADA") ? QStringLiteral("Operação não permitida, a Nota está Cancelada.")
                                                            : QString();
}

QString textoNaLinha(const db::Query& lista, int row, const QString& campo)
{
    const db::Field* f = lista.findField(campo);
    if (!f || row < 0 || row >= lista.recordCount())
        return {};
    // Converts the stored value without trimming, unlike texto, which trims the display text.
    return db::convert::toString(lista.valueAt(row, f->index()));
}

} // namespace kavro::inbound
