#pragma once
// The edit protocol of the edit base forms (DetailForm: NovoRegistro, AlteraRegistro, ExcluiRegistro)
// as an interface: what a form's caller asks of an edit dialog it made through a FormFactory. The
// header only names QDialog and QWidget.
#include <QString>

class QDialog;
class QWidget;

namespace kavro::db {
class Query;
}

namespace kavro::framework {

// The edit protocol of the edit base forms on one of its caller's datasets: each returns when the
// form closes (ExcluiRegistro shows no form).
class IDialogoEdicao {
public:
    virtual ~IDialogoEdicao() = default;
    virtual void NovoRegistro(db::Query& tabela) = 0;
    virtual void AlteraRegistro(db::Query& tabela) = 0;
    virtual void ExcluiRegistro(db::Query& tabela) = 0;
    // The form itself (caption, visibility); modal runs go through the dialog service.
    virtual QDialog& form() = 0;
    // A control of the form by its name (nullptr: none). A template so that it compiles where it is
    // called, on the form's side, which includes the widgets this header only names.
    template <class Dialogo = QDialog>
    QWidget* controle(const QString& nome)
    {
        return static_cast<Dialogo&>(form()).template findChild<QWidget*>(nome);
    }
};

} // namespace kavro::framework
