#pragma once
// The occurrences of a payable title (KAVRO_FIN.HISTORICO_OCORRENCIA over the catalogue
// KAVRO_FIN.OCORRENCIA_PAGAR): the history dataset and its statements, the new row, the save and
// deletion rules, the delete button's rights, the occurrence exit of the dialog and the title's
// reload after the database has changed it.
#include <QString>
#include <functional>
#include <optional>

namespace kavro::db {
class Query;
class UpdateSQL;
} // namespace kavro::db

namespace kavro::payables {

class ITelaTituloDetalhe;

// Q_HistoricoOcorrencia (:sequencial_titulo_pagar) with Upd_HistoricoOcorrencia and cached updates:
// every history column, the catalogue's DESCRICAO_OCORRENCIA and CAMPO_MODIFICACAO, the first 250
// characters of the observation as OBSERVACAO_MOSTRAR and the logistics occurrence that made the
// row, by creation. The rules are installed: the new row for the title `titulo` answers, the save
// rules with the focus on the dialog `dialogo` answers (none: no focus), the deletion rules.
void montaHistoricoOcorrencia(db::Query& q, db::UpdateSQL& upd, std::function<double()> titulo,
                              std::function<ITelaTituloDetalhe*()> dialogo = {});
// AfterInsert: the key from KAVRO_FIN.SQ_HISTORICO_OCORRENCIA, the title, the user, the server's
// day and moment.
void novaOcorrencia(db::Query& historico, double titulo);

// A catalogue row as the rules read it, with PERMISSAO_USUARIO of the session user.
struct OcorrenciaCatalogo {
    QString descricao;
    QString tipoComplemento;
    QString campoModificacao;
    bool temComplemento = false;
    bool atualizaTitulo = false;
    bool permitida = false;
};
std::optional<OcorrenciaCatalogo> leOcorrenciaCatalogo(double idOcorrencia);

// The dialog's controls the rules address.
inline const QString kEditOcorrencia = QStringLiteral("DBEdit1");
inline const QString kEditComplemento = QStringLiteral("AdrockMaskEdit1");
inline const QString kMascaraData = QStringLiteral("!99/99/0000;0;");

// BeforePost: an occurrence the catalogue lacks is refused naming its code; one the user may not
// use is refused; an empty complement asks for one. `dialogo` takes the focus on DBEdit1.
void verificaOcorrencia(db::Query& historico, ITelaTituloDetalhe* dialogo);
// BeforeDelete: a row made by the fixed-day due-date rule ("(CVF)") and a title-updating
// instruction that is not the newest are refused.
void verificaExclusaoOcorrencia(db::Query& historico);
// The delete button's checks before anything is saved: the user's right to delete occurrences,
// the occurrence's permission; then (`logistica`) a row of a logistics occurrence.
void confereDireitoExclusaoOcorrencia(db::Query& historico);
void confereOcorrenciaLogistica(db::Query& historico);

// DBEdit1's exit: the complement edit by the kind's complement type; `complemento` writes the
// edit's text (the edit writes COMPLEMENTO in its turn). DESCRICAO_OCORRENCIA always follows the
// catalogue (empty for an unknown code). A refused permission aborts.
void ocorrenciaExit(db::Query& historico, db::Query& titulo, ITelaTituloDetalhe& dialogo,
                    const std::function<void(const QString&)>& complemento);
// The complement stored from the edit's text under its mask: with ";0;" the mask's literal
// characters are left out.
QString complementoDaMascara(const QString& texto, const QString& mascara);

// Reads the stored title again through the title dataset's own statement and copies it into the
// current record, which is left with nothing pending: a record in edit leaves it (its values
// unchanged since its save) and goes back into edit. `calculados`, when given, computes the record's
// calculated values anew before it goes back into edit. No row read leaves the record as it was.
void recarregaTituloDataset(db::Query& titulo, const std::function<void()>& calculados = {});

// Q_HistoricoCancelamento's amount display format.
void formataHistoricoCancelamento(db::Query& q);

} // namespace kavro::payables
