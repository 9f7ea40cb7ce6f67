// Helpers the invoice editor's header handlers share: the searches, the choice written to the row,
// the refusal of an exit, the tab and colour switches, the closing and date locks.
#pragma once

#include "platform/db/Query.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QLineEdit;
class QTabWidget;
class QWidget;

namespace kavro::inbound {

QString textoCabecalho(const QVariant& v);
bool vazioCabecalho(const QVariant& v);
void coloreCabecalho(QWidget* w, bool habilita);
void abaVisivelCabecalho(QTabWidget* paginas, QWidget* aba, bool visivel);
bool abaEstaVisivelCabecalho(const QTabWidget* paginas, QWidget* aba);
// A search of the first dialog: SQL, result column, word search.
QVariant pesquisaGlobalCabecalho(const QString& sql, int coluna, bool wordSearch);
// A search of the fifth dialog.
QVariant pesquisaGlobal5Cabecalho(const QString& sql, int coluna, int campoPadrao, int operadorPadrao,
                                  const std::function<void(db::Query&)>& vincula = {});
// A value chosen in a search goes to the field (a cancel changes nothing); true when one was chosen.
bool gravaEscolhaCabecalho(db::Query& nota, const char* campo, const QVariant& escolhido);
// A refusal of an exit: the message, the focus back on the edit, the silent abort.
[[noreturn]] void recusaCabecalho(QWidget* foco, bool erro, const QString& texto);
// A closing the exit does not accept: the warning, the closing cleared, the focus kept.
void descartaFechamentoCabecalho(db::Query& nota, const char* campo, QWidget* foco, const QString& aviso);
// The lock of a date edit by the occurrence reports (nothing changes without the category's flag).
void travaDataCabecalho(QLineEdit* data, bool dataEntrada, const std::optional<bool>& trava);

} // namespace kavro::inbound
