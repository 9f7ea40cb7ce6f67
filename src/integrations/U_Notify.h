#pragma once
// TF_Notify ("Notificação"): the e-mail composer on screen. The caller prepares it for one
// notification process, one table and its entities (gerenciarNotificacoes) and shows it; the user
// picks the sender, the subject and message (typed or a stored text of the process), marks the
// recipients, adds addresses and files and sends. The recipient rows live only in the form. The
// rows are written by the queue's one writer (FilaNotificacao), which the headless composer uses too.
#include "framework/forms/C_Form5.h"
#include "integrations/INotificacao.h"
#include "platform/db/MemDataset.h"

#include <memory>
#include <vector>

class QComboBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTreeWidget;

namespace Ui {
class TF_Notify;
}

namespace kavro::db {
class DatasetModel;
class DataSource;
} // namespace kavro::db

namespace kavro::integrations {

// The caller's entities: the form and its notifications share them.
using TListaEntidades = std::vector<std::shared_ptr<TEntidade>>;

class TF_Notify : public framework::TF_Single_Form5 {
    Q_OBJECT

public:
    explicit TF_Notify(QWidget* parent = nullptr);
    ~TF_Notify() override;

    double idProcesso = 0;
    double codigoEmpresa = 0;
    QString vTabela;
    TListaNotificacoes listaNotificacoes;   // only during one Send
    std::vector<TAnexo> listaAnexos;
    TListaEntidades ListaEntidades;
    TNotificacoes* notificacoes = nullptr;  // the one built last

    QComboBox* cmbRemetente = nullptr;
    QLineEdit* edtAssunto = nullptr;
    QToolButton* btnLocalizarAssunto = nullptr;
    QPlainTextEdit* meMensagens = nullptr;
    QTableView* grdDestinatario = nullptr;
    QToolButton* btnEmailDestinatario = nullptr;
    QToolButton* b_SelecionarTodos = nullptr;
    QToolButton* b_DesmarcarTodos = nullptr;
    QToolButton* b_InverterSelecao = nullptr;
    QFrame* pnlAnexo = nullptr;
    QTreeWidget* lvAnexos = nullptr;
    QToolButton* btnAnexarArquivo = nullptr;
    QToolButton* btnRemoverAnexo = nullptr;
    QPushButton* btnEnviar = nullptr;

    db::Query qryRemetente;
    db::MemDataset qryDestinatario;   // SELECIONADO, ID_ENTIDADE, CODIGO_CLIENTE, RAZAO_SOCIAL, EMAIL

    bool notificar(const TListaNotificacoes& pListaNotificacoes);
    bool validarListaDeEmail(const TListaNotificacoes& pListaNotificacoes);
    QString SubstituiVariavelMensagem(const std::vector<TTag>& ListaTags, const QString& mensagemOriginal);
    QString getTamanhoArquivoFormatado(const QString& Caminho);
    qint64 TamanhoArquivoBytes(const QString& arquivo);
    void gerenciarNotificacoes(double idTipoProcesso, const QString& tabela, const TListaEntidades& ListaEntidade,
                               double vCodigoEmpresa, bool vExibiListaAnexos);
    void alimentarGridDestinatario(const TListaEntidades& ListaEntidade);
    void alimentarListaNotificacoes();
    bool adicionarAnexo(const TAnexo& anexo, double idEntidade);
    void removerAnexo(const QString& arquivo);

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    void btnEnviarClick();
    void btnEmailDestinatarioClick();
    void btnLocalizarAssuntoClick();
    void btnAnexarArquivoClick();
    void btnRemoverAnexoClick();
    void lvAnexosDblClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

private:
    void salvarEmailsDestinatarios(const TListaNotificacoes& pListaNotificacoes);
    bool existeDestinatarioSelecionado();
    // Writes SELECIONADO on every row from its current value.
    void marcaDestinatarios(int (*novo)(int atual));
    void postaDestinatario();

    std::unique_ptr<Ui::TF_Notify> ui_;
    db::DataSource* dstDestinatario_ = nullptr;
    db::DatasetModel* modeloDestinatario_ = nullptr;
};

extern TF_Notify* F_Notify;

} // namespace kavro::integrations
