#pragma once
// The code lists of the modality row's coded columns (the radio groups' codes and captions), and which
// list each bank page's group shows. The codes are stored data; the captions are the screen's own.
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace kavro::payables {

struct ListaCodigos {
    const char* nome;   // "L-PES", or the group's own list
    std::vector<std::pair<const char*, const char*>> itens;   // code, caption
};

// The list by name ("L-PES" … "L-DOCP", or a bank's own "L-BB-SERV", "L-UNB-CMP" …); nullptr when unknown.
const ListaCodigos* listaCodigos(const QString& nome);
const std::vector<ListaCodigos>& listasCodigos();

} // namespace kavro::payables
