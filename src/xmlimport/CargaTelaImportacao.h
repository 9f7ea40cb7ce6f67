#pragma once
// The loading of an import form's document as its FormShow runs it.
#include <functional>

class QDialog;

namespace kavro::xmlimport {

// Runs `carrega`, then `aplica` in every case. A silent stop ("Entidade não cadastrada") leaves the
// form with its header alone; a document that cannot become an invoice shows its message and the
// form is rejected once events are handled. True when the document was loaded.
bool carregaTelaImportacao(QDialog& form, const std::function<void()>& carrega, const std::function<void()>& aplica);

} // namespace kavro::xmlimport
