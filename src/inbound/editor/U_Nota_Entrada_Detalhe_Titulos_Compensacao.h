/*
 * Declares a modal dialog that holds one query of receivables and an update object beside it. The
 * buttons act on that list, and callers work through the interface, which hands out the query, the
 * form and the modal run.
 */
#pragma once
// "Adicionar Títulos a Receber": the client's open receivables, ticked in memory; "&OK" records the
// ticked ones for compensation against the invoice.
#include "framework/forms/C_Form.h"
#include "inbound/editor/ISubDialogosNota.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <memory>

class QPushButton;
class QTableView;
class QToolButton;

namespace kavro::inbound {

class TF_Nota_Entrada_Detalhe_Titulos_Compensacao : public framework::TF_Single_Form,
                                                     public INota_Entrada_Detalhe_Titulos_Compensacao {
public:
    explicit TF_Nota_Entrada_Detalhe_Titulos_Compensacao(QWidget* parent = nullptr);

    QToolButton* btnAdiciona = nullptr;
    QTableView* view_Titulo = nullptr;
    QPushButton* b_MarcarTodos = nullptr;
    QPushButton* b_DesmarcarTodos = nullptr;
    QPushButton* b_InverterSelecao = nullptr;

    void FormShow(QObject* Sender) override;
    void btnAdicionaClick(QObject* Sender);
    void b_MarcarTodosClick(QObject* Sender);
    void b_DesmarcarTodosClick(QObject* Sender);
    void b_InverterSelecaoClick(QObject* Sender);
    void B_SairClick(QObject* Sender) override;

    // The query belongs to the dialog, so the reference is valid only while the dialog exists.
    db::Query& Q_Titulo_Compensacao() override { return lista_; }
    QDialog& form() override { return *this; }
    int ShowModal() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Members are destroyed in reverse order, so upd_ goes before lista_; keep this order if
    // either one comes to refer to the other.
    db::Query lista_;
    db::UpdateSQL upd_;
};

std::unique_ptr<INota_Entrada_Detalhe_Titulos_Compensacao> criaNota_Entrada_Detalhe_Titulos_Compensacao(QWidget* parent);

} // namespace kavro::inbound
