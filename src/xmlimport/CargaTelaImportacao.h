#pragma once
// The loading of an import form's document as its FormShow runs it, and the progress it shows.
#include <functional>

class QDialog;
class QLabel;

namespace kavro::xmlimport {

// Runs `carrega`, then `aplica` in every case. A silent stop ("Entidade não cadastrada") leaves the
// form with its header alone; a document that cannot become an invoice shows its message, and one
// the clerk declined (`ImportacaoRecusada`) shows nothing more: in both the form is rejected once
// events are handled. True when the document was loaded.
bool carregaTelaImportacao(QDialog& form, const std::function<void()>& carrega, const std::function<void()>& aplica);

class MotorImportacaoXml;
// The form's waiting panel tells the item at hand while a document of many items is read or saved
// ("Aguarde, lendo os itens: 120 de 900"); it goes back to its own text, hidden, after the last item.
// Every generation's form shows the engine's progress this way.
void mostraProgressoNoPainel(MotorImportacaoXml& motor, QLabel* painel);

} // namespace kavro::xmlimport
