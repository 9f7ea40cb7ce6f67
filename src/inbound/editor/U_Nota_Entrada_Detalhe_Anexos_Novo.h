#pragma once
// "Detalhes Anexos": attaches one file with its description to the invoice, or changes the
// description or the file of one of its own attachments (a row of the editor's Q_NotaEntradaAnexos).
// The file's path is kept in memory (arquivoAnexado) until the editor's after-post stores its bytes;
// the row keeps only the file's name. Made once by the editor.
#include "framework/forms/C_DetailGrid5.h"
#include "framework/forms/DialogoAnexo.h"
#include "framework/forms/DialogoEdicaoSimples.h"
#include "inbound/editor/ISubDialogosNota.h"

#include <memory>

class QToolButton;

namespace kavro::framework {
class TDBEdit;
class TDBMemo;
}

namespace kavro::inbound {

// The size limit of an attachment lives with the attachment dialogs' controls.
using framework::msgAnexoGrandeDemais;
using framework::tamanhoMaximoAnexoMb;

class TF_Nota_Entrada_Detalhe_Anexos_Novo
    : public framework::DialogoEdicaoSimples<framework::TF_DetailGrid5, INota_Entrada_Detalhe_Anexos_Novo> {
public:
    explicit TF_Nota_Entrada_Detalhe_Anexos_Novo(QWidget* parent = nullptr);
    ~TF_Nota_Entrada_Detalhe_Anexos_Novo() override;

    framework::TDBEdit* edtArquivo = nullptr;      // NOME_ARQUIVO, read-only
    QToolButton* B_Anexo = nullptr;
    framework::TDBMemo* edtDescricao = nullptr;    // DESCRICAO, at most 250 characters

    void FormShow(QObject* Sender) override;
    void B_NovoClick(QObject* Sender) override;
    // The file choice: cancel changes nothing; a file above the limit is refused with its message;
    // otherwise its full path into arquivoAnexado, its name into NOME_ARQUIVO, the focus on the
    // description.
    void B_AnexoClick(QObject* Sender);

private:
    framework::ControlesAnexo controles_;
};

std::unique_ptr<INota_Entrada_Detalhe_Anexos_Novo> criaNota_Entrada_Detalhe_Anexos_Novo(QWidget* parent);

} // namespace kavro::inbound
