#pragma once
// What the two number-range voiding dialogs build and show alike: an edit of the typed row with its
// label, the list of voided ranges, the "&Inutilizar" button in place of new and save, the refusal of
// a typed range and the two error texts of a voiding.
#include "edoc/rotas/servico/RegrasInutilizacao.h"

#include <exception>
#include <functional>

class QGridLayout;
class QToolButton;
class QWidget;

namespace kavro::db {
class DataSource;
class DatasetModel;
} // namespace kavro::db

namespace kavro::framework {
class TDBEdit;
class TDBGrid;
class TF_DetailGrid5;
} // namespace kavro::framework

namespace kavro::edoc {

// A labelled edit of `campo` at (linha, coluna) of the grid; the edit takes the next column.
framework::TDBEdit* campoInutilizacao(QWidget* pai, QGridLayout* grade, db::DataSource* fonte, const char* nome,
                                      const QString& rotulo, const char* campo, int linha, int coluna);
// The columns of the list ("Operação" too for NF-e), read-only.
void montaListaInutilizacoes(framework::TDBGrid* grade, db::DatasetModel* dados, bool comOperacao);
// Hides new and save and adds "&Inutilizar" (hint "Inutiliza faixa de numeração"), which asks
// "Deseja realmente Inutilizar essa faixa de numeração?" and on Yes runs `inutiliza`.
QToolButton* botaoInutilizar(framework::TF_DetailGrid5& form, std::function<void()> inutiliza);
// The range's first failing check in its message box (error, or warning), then the silent abort.
void verificaFaixaOuAborta(const FaixaInutilizacao& faixa);
// Whether the range goes through the service (escolheRotaInutilizacao); a refusal in an error box,
// then the silent abort.
bool inutilizacaoPeloServicoOuAborta(DocumentoInutilizacao documento, const ParametrosServicoInutilizacao& parametros,
                                     double codigo_empresa);
// "Problemas ao inutilizar faixa de numeração!" + CR + the error's text in an error box, then the
// silent abort: a failure of the voiding itself.
[[noreturn]] void falhaEnvioInutilizacao(const std::exception& e);
// The error raised again as "Problemas ao Inutilizar numeração!" + CR + its text.
[[noreturn]] void relancaErroInutilizacao(const std::exception& e);

} // namespace kavro::edoc
