#pragma once
// TF_Titulo_Pagar_Detalhe_Anexos ("Título Pagar Detalhe Anexos"): attaches one file with its
// description to the title, or changes a row of the detail form's Q_TituloPagarAnexos. The file's
// path waits in arquivoAnexado for the save; a change without a new file keeps the stored bytes.
// Made once by the detail form.
// TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada ("Titulo Pagar Detalhe Anexos Nota Entrada"): the
// attachments of an inbound invoice and of the titles that pay it, each opened by its link.
#include "framework/forms/C_DetailGrid5.h"
#include "framework/forms/DialogoAnexo.h"
#include "framework/widgets/FramedForm.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <functional>

class QToolButton;

namespace kavro::framework {
class TDBGrid;
}

namespace kavro::payables {

class TF_Titulo_Pagar_Detalhe_Anexos : public framework::TF_DetailGrid5 {
public:
    TF_Titulo_Pagar_Detalhe_Anexos(db::DataSource* anexos, QWidget* parent = nullptr);
    ~TF_Titulo_Pagar_Detalhe_Anexos() override;

    QString arquivoAnexado;
    framework::TDBEdit* edtArquivo = nullptr;      // NOME_ARQUIVO, read-only
    QToolButton* B_Anexo = nullptr;
    framework::TDBMemo* edtDescricao = nullptr;    // DESCRICAO, at most 250 characters

    void FormShow(QObject* Sender) override;
    void B_NovoClick(QObject* Sender) override;
    void B_AnexoClick(QObject* Sender);

private:
    db::DataSource* anexos_;
    framework::ControlesAnexo controles_;
};

class TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada : public framework::FramedForm {
public:
    // `abre` is the desktop's opener (core::abreArquivo; tests replace it).
    TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada(std::function<bool(const QString&)> abre, QWidget* parent = nullptr);

    db::Query Q_NotaEntradaAnexos{QStringLiteral("Data_Base"), this};
    db::DataSource DS_NotaEntradaAnexos{&Q_NotaEntradaAnexos, this};
    framework::TDBGrid* cxGridAnexos = nullptr;
    QToolButton* B_Sair = nullptr;

    // The list of the invoice's attachments; the number of rows.
    int abre(double sequencialNota);
    // The link of the current row: a title's file under its cleaned name, the invoice's under its
    // last component (core::abreAnexoNota).
    void abreAnexoAtual();

private:
    std::function<bool(const QString&)> abre_;
};

// B_AnexosNotaEntrada of the detail form: the window over the invoice's attachments, shown when
// there are any; otherwise the warning.
void mostraAnexosNotaEntrada(double sequencialNota, const std::function<bool(const QString&)>& abre, QWidget* parent);

} // namespace kavro::payables
