#pragma once
// Small control helpers the register's forms share: the search of a field, opened by its button
// and by F3 while the field has the focus, and the letter case a field is typed in.
#include <QChar>
#include <functional>

class QAbstractButton;
class QWidget;

namespace kavro::banking::cadastro {

// The button and F3 on the field run the search (through the event guard).
void ligaPesquisa(QWidget* campo, QAbstractButton* botao, std::function<void()> pesquisa);

enum class Caixa { Maiusculas, Minusculas };
// For a form's key preview: the typed character in the field's letter case.
void aplicaCaixa(QChar& key, Caixa caixa);

} // namespace kavro::banking::cadastro
