#pragma once
// TF_Dados_XML_Novo ("Dados XML"): the XML source dialog of the supplier XML import. An NF-e comes by
// its access key from the fiscal-document service, a CT-e from one file or from a folder (its file moved
// to a backup folder once the second generation has saved it); the dialog opens the import form of the
// document's generation with its context, checks an NF-e against the company and shows the form.
#include "core/U_KAVRO_ConexaoXml.h"
#include "framework/forms/C_Form5.h"
#include "platform/db/Query.h"
#include "xmlimport/IDadosXml.h"
#include "xmlimport/OrigemDadosXml.h"

#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QAction;

namespace kavro::xmlimport {

class IImportacaoXml;

class TF_Dados_XML_Novo : public framework::TF_Single_Form5, public IDadosXml {
    Q_OBJECT

public:
    explicit TF_Dados_XML_Novo(QWidget* parent = nullptr);
    ~TF_Dados_XML_Novo() override;

    QVariant codEmpresa;
    bool FNotaEntradaNovo = false;      // the caller fixes the kind to CT-e
    QString Erro, MsgErro;
    QString CNPJDestinatario;           // of the NF-e loaded, compared with the company

    QGroupBox* RGPTIPO = nullptr;       // "NFe", "CTe"
    QRadioButton* rbNFe = nullptr;
    QRadioButton* rbCTe = nullptr;
    QGroupBox* RGTipoImportacao = nullptr;   // "Arquivo", "Pasta"
    QRadioButton* rbArquivo = nullptr;
    QRadioButton* rbPasta = nullptr;
    QLabel* lblComando = nullptr;
    QLineEdit* edt_ChaveAcesso = nullptr;
    QToolButton* b_arquivo = nullptr;
    QToolButton* btnImportacaoPasta = nullptr;
    QLabel* lblCaminhoBackup = nullptr;
    QLineEdit* edtCaminhoBackup = nullptr;
    QToolButton* btnCaminhoBackup = nullptr;
    QLabel* lblChaveAcesso = nullptr;
    QLineEdit* edtChaveAcesso = nullptr;
    QToolButton* B_Importa = nullptr;
    QAction* Importar1 = nullptr;

    db::Query Q_ParametrosEDoc;
    db::Query Q_CNPJDestinatario;
    db::Query Q_ConsultaNota;

    // IDadosXml
    void ImportaXML(QObject* Sender, const QVariant& CodigoEmpresa) override;
    void moverXML() override;

    void B_ImportaClick(QObject* Sender);
    void Importar1Click(QObject* Sender) { B_ImportaClick(Sender); }
    // Creates and loads the import form of a CT-e text's generation.
    void inicializaDePara(const QString& sXML, const QString& sEspecie);
    QString retornaVersao(const QString& texto) const;
    void rdgTipoDocumentoClick(QObject* Sender);
    void RGTipoImportacaoClick(QObject* Sender);
    void b_arquivoClick(QObject* Sender);
    void btnImportacaoPastaClick(QObject* Sender);
    void btnCaminhoBackupClick(QObject* Sender);
    void edt_ChaveAcessoExit(QObject* Sender);
    void edtCaminhoBackupExit(QObject* Sender);
    void FormShow(QObject* Sender) override;
    void FormKeyDown(QObject* Sender, int& key, Qt::KeyboardModifiers shift) override;

    // The user's preferences "caminho" and "caminhoBackup": reading errors give an empty text, writing
    // errors raise.
    static void salvarRegistro(const QString& dir, const QString& campo);
    static QString carregarRegistro(const QString& campo);

    bool modoDesenvolvedor() const { return vAtivaModoDesenvolvedor; }
    TipoDocumentoOrigem tipo() const;
    FonteCTe fonte() const;
    // The import form of the last import, while it lives (freed when it closes).
    IImportacaoXml* formImportacao() const { return form_.get(); }
    // The CT-e of the last folder import.
    const std::optional<ArquivoCTePasta>& arquivoPasta() const { return arquivo_; }

private:
    void aplicaEstado(bool fonteMudou);
    void importaNFe(const core::ConexaoXml& conexao);
    void confereNFe();
    void criaForm(int geracao, const QString& texto, const QString& especie, const QString& chave);

    QString ServerURL;
    QString delimitador;
    QString ambiente_;                  // identificacao_ambiente_nfe, "1" in production
    bool vAtivaModoDesenvolvedor = false;
    core::ConexaoXml IdHTTP1;
    std::optional<ArquivoCTePasta> arquivo_;
    std::unique_ptr<IImportacaoXml> form_;
    QString chaveDocumento_;            // the key of the document loaded
};

} // namespace kavro::xmlimport
