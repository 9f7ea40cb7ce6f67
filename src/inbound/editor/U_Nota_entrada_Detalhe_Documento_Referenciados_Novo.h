#pragma once
// "Detalhes Documentos Relacionados": adds or changes one document the invoice refers to (a row of
// the editor's q_DocumentosRelacionados) on one of five pages: another inbound invoice, an outbound
// invoice or a whole load, a producer invoice of a cattle receipt, a producer's document typed by
// hand, a CT-e. Made by the editor for each use and released after. The searches and look-ups are in
// PesquisaDocumentosReferenciados; the checks of the whole row are the editor's before-post.
#include "framework/forms/C_DetailGrid5.h"
#include "framework/forms/DialogoEdicaoSimples.h"
#include "inbound/editor/ISubDialogosNota.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <functional>
#include <memory>

class QLabel;
class QTabWidget;
class QToolButton;

namespace kavro::framework {
class TDBEdit;
class TDBText;
class TDBComboBox;
class TDBLookupComboBox;
}

namespace kavro::inbound {

class TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo
    : public framework::DialogoEdicaoSimples<framework::TF_DetailGrid5, INota_entrada_Detalhe_Documento_Referenciados_Novo> {
public:
    explicit TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo(QWidget* parent = nullptr);
    ~TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo() override;

    QTabWidget* pc_Notas = nullptr;
    QWidget* TabNFP = nullptr;           // "Recebimento de Gado"
    QWidget* ts_nota_saida = nullptr;    // "Nota Saída"
    QWidget* ts_nota_entrada = nullptr;  // "Nota Entrada"
    QWidget* TabNP = nullptr;            // "Nota Fiscal Produtor"
    QWidget* TabCTe = nullptr;           // "CT-e"

    // NE
    QLabel* DBTextEmpresaEntrada = nullptr;
    framework::TDBEdit* edt_fornecedor_cliente_ne = nullptr;   // CODIGO_FORNECEDOR: the party's CNPJ here
    QToolButton* b_fornecedor_cliente_ne = nullptr;
    framework::TDBText* DBTextFornClienteEntrada = nullptr;
    framework::TDBEdit* edt_numero_nota_ne = nullptr;
    QToolButton* b_numero_nota_ne = nullptr;
    framework::TDBEdit* edt_especie_ne = nullptr;
    framework::TDBEdit* edt_serie_ne = nullptr;
    framework::TDBEdit* DBEditChaveAcessoNE = nullptr;
    framework::TDBText* DBTextDataEntrada = nullptr;
    QLabel* lblValorRateio = nullptr;
    framework::TDBEdit* DBEditValorRateio = nullptr;
    // NS
    QLabel* DBTextEmpresaSaida = nullptr;
    framework::TDBEdit* edt_romaneio_ns = nullptr;
    QToolButton* b_romaneio_ns = nullptr;
    framework::TDBEdit* edt_numero_nota_ns = nullptr;
    QToolButton* b_numero_nota_ns = nullptr;
    QLabel* txt_numero_documento_ns = nullptr;
    framework::TDBEdit* edt_especie_ns = nullptr;
    framework::TDBEdit* edt_serie_ns = nullptr;
    framework::TDBEdit* dbeditChaveAcessoNS = nullptr;
    // RG
    QLabel* DBTextEmpresaNFP = nullptr;
    framework::TDBEdit* edtforn = nullptr;
    QToolButton* B_FORN = nullptr;
    framework::TDBText* DBTextFornecedor = nullptr;
    framework::TDBEdit* EDTnfp = nullptr;
    QToolButton* BT_NFP = nullptr;
    framework::TDBText* DBTextNotaFP = nullptr;
    framework::TDBEdit* edtSerie = nullptr;
    framework::TDBEdit* Editvalor = nullptr;
    framework::TDBEdit* edtRecebimento = nullptr;
    QToolButton* b_recebimento = nullptr;
    framework::TDBText* DBTextValor = nullptr;
    // NP
    db::Query Q_modeloDocumentoFiscal;
    framework::TDBLookupComboBox* DBLookupComboBox1 = nullptr;
    framework::TDBComboBox* DBComboBox1 = nullptr;
    framework::TDBEdit* DBEdit10ChaveAcesso = nullptr;
    framework::TDBEdit* DBEdit1 = nullptr;
    framework::TDBEdit* DBEdit8 = nullptr;
    framework::TDBEdit* DBEdit2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    framework::TDBText* DBText1 = nullptr;
    framework::TDBEdit* DBEdit3 = nullptr;
    QToolButton* SpeedButton12 = nullptr;
    framework::TDBText* DBText2 = nullptr;
    framework::TDBEdit* AdrockDBDateTimeEdit2 = nullptr;
    // CT
    framework::TDBEdit* edtNumeroCTe = nullptr;
    QToolButton* spbBuscaCTe = nullptr;
    framework::TDBEdit* edtEspecieCTe = nullptr;
    framework::TDBEdit* edtSerieCTe = nullptr;
    framework::TDBEdit* edtChaveAcessoCTe = nullptr;
    framework::TDBText* dbTextDataEmissao = nullptr;

    QVariant result;
    QString sql_busca;
    QString seq_anterior, seq_atual, cgc_anterior, cgc_atual, rom_anterior, rom_atual;
    double vPecuaristaOld = 0;

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void B_NovoClick(QObject* Sender) override;
    void B_GravaClick(QObject* Sender) override;
    void B_SairClick(QObject* Sender) override;
    void pc_NotasChange(QObject* Sender);
    void limparCampos();
    // The dialog's search: F_PesquisaGlobal2 over `sql` (its parameters set by `vincula`), word search,
    // column 1, "Contendo"; the value of column `return_field` kept in `result` and written into the
    // edit's field, whose exit then runs with `sender`; Null clears the edit.
    void b_pesquisaClick(framework::TDBEdit* edt_resultado, const QString& sql, int return_field, QObject* sender,
                         const std::function<void(db::Query&)>& vincula = {});

    // NE
    void b_fornecedor_cliente_neClick(QObject* Sender);
    void edt_fornecedor_cliente_neEnter(QObject* Sender);
    void edt_fornecedor_cliente_neExit(QObject* Sender);
    void b_numero_nota_neClick(QObject* Sender);
    void edt_numero_nota_neEnter(QObject* Sender);
    void edt_numero_nota_neExit(QObject* Sender);
    // NS
    void b_romaneio_nsClick(QObject* Sender);
    void edt_romaneio_nsEnter(QObject* Sender);
    void edt_romaneio_nsExit(QObject* Sender);
    void b_numero_nota_nsClick(QObject* Sender);
    void edt_numero_nota_nsEnter(QObject* Sender);
    void edt_numero_nota_nsExit(QObject* Sender);
    // RG
    void B_FORNClick(QObject* Sender);
    void edtfornExit(QObject* Sender);
    void BT_NFPClick(QObject* Sender);
    void EDTnfpExit(QObject* Sender);
    void b_recebimentoClick(QObject* Sender);
    void edtRecebimentoExit(QObject* Sender);
    // NP
    void preparaProdutor();
    void DBLookupComboBox1CloseUp(QObject* Sender);
    void SpeedButton3Click(QObject* Sender);
    void DBEdit2Enter(QObject* Sender);
    void DBEdit2Exit(QObject* Sender);
    void SpeedButton12Click(QObject* Sender);
    void DBEdit3Exit(QObject* Sender);
    // CT
    void spbBuscaCTeClick(QObject* Sender);
    void edtNumeroCTeEnter(QObject* Sender);
    void edtNumeroCTeExit(QObject* Sender);

    // Whether the save that runs is to close the dialog once it has succeeded (B_Sair clicked meanwhile).
    bool fechaAposGravar() const { return fecharAposGravar_; }

private:
    void montaNotaEntrada();
    void montaNotaSaida();
    void montaRecebimento();
    void montaProdutor();
    void montaCte();
    void mostraPaginas(const QList<QWidget*>& paginas);
    void focaPrimeiroCampo();
    void gravaProtegido(const std::function<void()>& aposGravar);
    void limpaNotasRomaneio();
    framework::TDBEdit* novoEdit(QWidget* pagina, const char* nome, const char* campo, const QString& rotulo,
                                 bool somenteLeitura = false, QToolButton** botao = nullptr, const char* nomeBotao = nullptr);
    framework::TDBText* novoTexto(QWidget* pagina, const char* nome, const char* campo, const QString& rotulo);
    QLabel* novoRotulo(QWidget* pagina, const char* nome, const QString& rotulo);
    // Enabled on the window colour, or disabled on the menu colour.
    static void habilitaCampo(QWidget* w, bool habilita);
    // A column of the invoice being edited.
    static QVariant campoNota(const char* campo);
    db::Query& tabela();
    QString texto(const char* campo);
    void escreve(const char* campo, const QVariant& valor);
    double fornecedorNota() const;
    double sequencialNota() const;

    db::DataSource DS_DocumentoFiscal;
    double CODIGO_PECUARISTA_NOTA = 0;
    bool gravando_ = false;
    bool fecharAposGravar_ = false;
};

std::unique_ptr<INota_entrada_Detalhe_Documento_Referenciados_Novo> criaNota_entrada_Detalhe_Documento_Referenciados_Novo(QWidget* parent);

} // namespace kavro::inbound
