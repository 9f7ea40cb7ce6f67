/*
 * Keeps the routines in one table that registration and lookup both reach through rotinas().
 */
#include "printing/RotinasCertificado.h"

#include <QHash>

namespace kavro::printing {

namespace {

QHash<QString, RotinaCertificado>& rotinas()
{
    // Built on first use, so registrations made during static initialization find it ready.
    static QHash<QString, RotinaCertificado> tabela;
    return tabela;
}

} // namespace

void registraRotinaCertificado(const QString& nome, RotinaCertificado rotina)
{
    // Registering a name again replaces its earlier routine.
    if (rotina)
        rotinas().insert(nome.trimmed(), std::move(rotina));
    else
        rotinas().remove(nome.trimmed());
}

RotinaCertificado rotinaCertificado(const QString& nome)
{
    const QString chave = nome.trimmed();
    if (chave.isEmpty())
        return {};
    return rotinas().value(chave);
}

} // namespace kavro::printing
