#pragma once
// TF_eDocObservacao ("Observações"): the observation text of the current document of a
// fiscal-document manager's list, in a memo bound to the manager's observations dataset, saved into
// every document the manager has selected (the kinds and their columns: ObservacoesDocumento.h). A
// cancelled document's text ("C") is shown read-only. The dialog closes after its save whatever
// happened; a failure rolls the save back and shows "Problemas ao gravar Observações!".
#include "framework/forms/C_DetailGrid5.h"
#include "platform/db/Database.h"

#include <QString>

class QLabel;

namespace kavro::db {
class DataSource;
}
namespace kavro::framework {
class TDBMemo;
}

namespace kavro::edoc {

class IImplementsEdoc;

class TF_eDocObservacao : public framework::TF_DetailGrid5 {
    Q_OBJECT

public:
    explicit TF_eDocObservacao(QWidget* parent = nullptr);
    ~TF_eDocObservacao() override;

    QLabel* Label1 = nullptr;                 // "Observações"
    framework::TDBMemo* DBMemo1 = nullptr;    // OBSERVACOES

    // Set by the manager before showing the dialog.
    void prc_set_situacaoDocumento(const QString& p_situacao) { _situacao = p_situacao; }
    void prc_set_tipoObservacao(const QString& p_tipoObservacao) { _tipoObservacao = p_tipoObservacao; }
    // The connection the save writes on.
    void prc_set_database(const db::Database& p_database) { _database = p_database; }
    // The manager's observations data source; binds the memo.
    void prc_set_dsObservacoes(db::DataSource* p_dataSource);
    // The manager, asked for its selected documents on save.
    void prc_set_telaEdoc(IImplementsEdoc* p_telaEdoc) { _telaEdoc = p_telaEdoc; }

    void FormShow(QObject* Sender) override;
    void B_GravaClick(QObject* Sender) override;
    // Saves the memo's text into the manager's selected documents of the kind; shows a failure.
    void gravaObservacoes();

private:
    void gravarObservacaoEntrada(db::Query* Q_Notas);
    void gravarObservacaoCTe(db::Query* Q_Notas);
    void gravarObservacaoSaida(db::Query* Q_Notas);
    void gravarObservacaoMDFe();
    void grava(const QString& tipo, db::Query* Q_Notas);

    QString _situacao;
    QString _tipoObservacao;
    db::Database _database;
    IImplementsEdoc* _telaEdoc = nullptr;
    db::DataSource* _dataSource = nullptr;
};

} // namespace kavro::edoc
