#pragma once
// The user's e-doc printer choice of the service manager as plain rules: the company's printer list
// ("impressoras_edoc", names separated by ";") with the saved printer selected, and the printer a
// print through the service names.
#include <QString>
#include <QStringList>

namespace kavro::edoc {

// The first entry of a company's list: the service's own default printer.
inline const QString kImpressoraPadraoEdoc = QStringLiteral("Impressora Padrão eDoc");

struct ListaImpressorasEdoc {
    QStringList nomes;
    int indice = -1;   // the selected entry; -1 for an empty list
};

// carregarImpressorasEdoc: every piece of the list that is not blank, trimmed; the selected entry is
// the last one equal to the saved printer, the first when none is.
ListaImpressorasEdoc listaImpressorasEdoc(const QString& lista, const QString& impressoraAtual);

// impressoraEdoc (impressoraEdocEscolhida): the printer box's text when the service prints for the user
// and an entry after the first is chosen; empty otherwise (the service's default printer).
QString impressoraEdocEscolhida(bool utilizaImpressaoEdoc, int indice, const QString& texto);

} // namespace kavro::edoc
