#pragma once
// TF_Titulo_Pagar_Detalhe_Ocorrencia ("Detalhes Ocorrências"): records one occurrence against the
// title, over the detail form's DS_HistoricoOcorrencia. The complement edit is unbound: its text,
// without the literals of its mask, is written into COMPLEMENTO at every change. The save writes the
// row and runs what recording it does to the title, in one unit of work. Made once by the detail
// form. TF_Titulo_Pagar_Ocorrencia ("Observação") shows a long observation read-only.
#include "framework/forms/C_DetailGrid2.h"
#include "payables/TelaTituloDetalheWidgets.h"

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace kavro::db {
class DataSource;
class Query;
} // namespace kavro::db

namespace kavro::framework {
class TDBEdit;
class TDBMemo;
} // namespace kavro::framework

namespace kavro::payables {

class TF_Titulo_Pagar_Detalhe_Ocorrencia : public framework::TF_DetailGrid2 {
public:
    // `titulo` answers the title dataset the occurrence is recorded against.
    TF_Titulo_Pagar_Detalhe_Ocorrencia(db::DataSource* historico, std::function<db::Query*()> titulo, QWidget* parent = nullptr);
    ~TF_Titulo_Pagar_Detalhe_Ocorrencia() override;

    framework::TDBEdit* AdrockDBDateTimeEdit1 = nullptr;   // DATA
    framework::TDBEdit* DBEdit1 = nullptr;                 // ID_OCORRENCIA_PAGAR
    framework::TDBEdit* DBEditDescricao = nullptr;         // DESCRICAO_OCORRENCIA
    QToolButton* b_ocorrencia = nullptr;
    QLineEdit* AdrockMaskEdit1 = nullptr;                  // the complement, unbound
    framework::TDBMemo* DBMemo1 = nullptr;                 // OBSERVACAO, at most 1024 characters

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void B_NovoClick(QObject* Sender) override;
    void DBEdit1Exit();
    void b_ocorrenciaClick();
    ITelaTituloDetalhe& tela() { return tela_; }

private:
    std::function<db::Query*()> titulo_;
    db::DataSource* historico_;
    TelaTituloDetalheWidgets tela_{this};
};

// Shows `texto` in the read-only viewer, modally.
void mostraObservacaoOcorrencia(const QString& texto, QWidget* parent);

} // namespace kavro::payables
