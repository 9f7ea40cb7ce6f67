#pragma once
// The payable titles of the import on the form: the manual rows of a CT-e, the supplier of a row,
// the edit lock of the advance rows and the regeneration of a CT-e's titles when a category is
// confirmed (its billing group, or the carrier's instalment rules with the grid locked). The form
// reads the screen state kept here and passes its search dialog through the item rules.
#include <QString>

namespace kavro::db {
class Query;
}

namespace kavro::xmlimport {

class MotorImportacaoXml;

// The text colour of a title row: advance rows in blue, the others in the window text colour.
enum class CorTitulo { Padrao, Azul };
CorTitulo corTitulo(int adiantamento);

class RegrasTitulosImportacao {
public:
    explicit RegrasTitulosImportacao(MotorImportacaoXml& motor);

    // Inserting, editing and deleting in the titles grid (off while the carrier's rules make them).
    bool gradeEditavel = true;
    // The grid's column the rules moved the focus to (a field name), empty when none.
    QString colunaFocada;

    // Nothing for an NF-e; for a CT-e the table emptied and made again from the billing group or,
    // when the carrier's rules make the freight titles, from them.
    void geraTitulosAutomaticos();

    // The two buttons and their pop-up items (a CT-e only).
    void sbInserirTituloClick();
    void sbExcluirTituloClick();
    // The supplier search of the Fornecedor cell (the import's search of kind 6).
    void escolheFornecedor();
    // Whether a cell of the current row may be edited: never on an advance row (the edit is
    // cancelled).
    bool iniciaEdicao();

private:
    bool cte() const;
    db::Query& tabela();

    MotorImportacaoXml& motor_;
};

} // namespace kavro::xmlimport
