#pragma once
// What the EPEC contingency list (TF_eDocContingenciaEPEC) asks of the fiscal-document manager that
// opened it. Both managers implement it: the list asks its own opener, never a manager it did not
// get, and hands it only the notes the user selected.
#include <QColor>
#include <QString>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

// The manager's progress log: its whole text and the colour and style of its selection.
struct LogGerenciadorEPEC {
    QString texto;
    QColor cor = Qt::black;
    bool negrito = false;
};

class IGerenciadorEPEC {
public:
    virtual ~IGerenciadorEPEC() = default;

    // The company whose notes the list shows (the company of the manager's fiscal parameters).
    virtual double empresaGerenciador() const = 0;
    // Closes and reopens the manager's selected-notes dataset (the notes under IN-list key 1).
    virtual void reabrirNFeSelecionada() = 0;
    // Resolves the notes of Q_Notas from its current row to its end, writing to the manager's own
    // progress log. Q_Notas has at least id_nota_fiscal, chave_acesso, situacao and numero_recibo.
    virtual void resolverNFeFacade(db::Query& Q_Notas) = 0;
    virtual LogGerenciadorEPEC logGerenciador() const = 0;
};

} // namespace kavro::edoc
