#pragma once
// TF_Titulo_Pagar_Detalhe_Modalidade ("Modalidade de Pagamento"): edits the current payment-modality
// row of the detail form's Q_Titulo_Modalidade (ModalidadeTitulo). Made and freed with the detail
// form; each show binds it anew to that dataset, whose row is in insert or edit state. It holds the
// paying-bank edit DBEdit2, the bank pages of PageControl1 (one a paying bank), the bar-code field
// grid Q_Grid and Q_EmpresaLocal. The bank pages, bar-code entries, release forms and look-ups are
// operations of their own (U_Titulo_Pagar_Detalhe_Modalidade_Paginas.cpp) that the show and the save
// call in their order.
#include "framework/forms/C_DetailGrid2.h"
#include "payables/AbasBancoModalidade.h"
#include "payables/CodigoBarraModalidade.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/serial/PortaSerial.h"

#include <memory>

class QTabWidget;

namespace kavro::framework {
class TDBEdit;
}

namespace kavro::payables {

class TF_Titulo_Pagar_Detalhe;

class TF_Titulo_Pagar_Detalhe_Modalidade : public framework::TF_DetailGrid2 {
    Q_OBJECT

public:
    explicit TF_Titulo_Pagar_Detalhe_Modalidade(TF_Titulo_Pagar_Detalhe* detalhe);
    ~TF_Titulo_Pagar_Detalhe_Modalidade() override;

    // "CNAB 240" selects the CNAB 240 pages of bank 237; also set by the paying bank's exit.
    QString leiaute_pagfor;
    // The supplier's bank when the form was shown.
    double NovoCodBanco = 0;

    framework::TDBEdit* DBEdit2 = nullptr;       // CODIGO_BANCO_MODALIDADE
    QToolButton* SpeedButton6 = nullptr;         // the paying bank's search
    QToolButton* SpeedButton7 = nullptr;         // "Cadastrar Bancos"
    QTabWidget* PageControl1 = nullptr;          // one page a paying bank
    QToolButton* B_AtualizaCadForn = nullptr;    // "&Atualizar Fornecedor"

    db::Query Q_EmpresaLocal{QStringLiteral("Data_Base"), this};
    // The bar-code field grid: one line a field of the row's bar-code type (DESCRICAO_CAMPO,
    // VALOR_CAMPO, NOME_CAMPO), held in memory.
    db::MemDataset Q_Grid{this};
    db::DataSource DS_Grid{&Q_Grid, this};

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void Grava() override;
    void B_GravaClick(QObject* Sender) override;
    void B_AtualizaCadFornClick(QObject* Sender);
    void atualizaContaFornecedor();
    void cadBancoClick(QObject* Sender);
    void TabBrasilShow(QObject* Sender);
    void TabRealShow(QObject* Sender);
    void TabCreditoCCBBShow(QObject* Sender);
    void PageControl1Change(int indice);
    double tipoCodBarPadrao(const QVariant& codigoBanco);
    void linhaDigitavelParaCodigoBarra(const QString& linha, QString& codigoBarra);

    // The bank pages and their entries (filled by the pages' own units).
    void MostraTabBanco();
    void configuraAbasBanco();
    void SetaValorCampoBoleto(bool todosCampos);
    // The bank-slip entry of the row's bank cut into the row by its bar-code type; the grid rebuilt.
    void SetarCodBarraBoleto();
    void cortaEntradaBoleto(const QString& entrada);
    void montaGridCamposBoleto();
    // The account-and-tax page of the row's bank: "B" the bar-code entry, else the four blocks.
    void configuraEntradaCodBarTributo(const QString& modo);
    // Exits of an account-and-tax page: its bar-code edit, and a block edit (1 to 4) in the
    // typable-line layout; a refusal shows its box, focuses the edit and aborts.
    void saidaCodigoBarraTributoPagina();
    void saidaBlocoTributoPagina(int indice);
    // The item of the entry's layout group (0 bar code, 1 typable line); 0 without the group.
    int leiauteEntradaBoleto(const QString& grupo) const;
    // The item chosen in a radio or plain choice group of the pages (0 without the group).
    int itemGrupoPagina(const QString& grupo) const;
    // Enter and exit of a bank-slip entry of the row's bank.
    void enterEntradaBoleto();
    void saidaEntradaBoletoPagina();
    void aplicaFormaLancamentoBrasil();
    void abreLeitorCodBar();
    void DBM_chave_pixExit(QObject* Sender);
    // The supplier-bank exit of bank 237's Pagfor credit page.
    void DBEdit19Exit(QObject* Sender);

    // The bank fields and coded look-ups (U_Titulo_Pagar_Detalhe_Modalidade_Bancos.cpp), by the
    // objectName of their edit or button.
    void DBEdit2Exit(QObject* Sender);
    void pesquisaBancoClick(const QString& botao);
    // The exit of a supplier-bank edit, credit or collection page.
    void saidaBancoPagina(const QString& edit);
    void pesquisaTipoCodBarClick(const QString& edit);
    void verificaTipoCodBarPagina(const QString& edit);
    void pesquisaParametroInssClick(const QString& edit);
    void saidaParametroInssPagina(const QString& edit);
    void psqCodPagGPSUnbClick(QObject* Sender);
    void psqTipoDocUnbClick(QObject* Sender);
    void psqFilialCitiBankClick(QObject* Sender);
    void dbeFilialCitiBankExit(QObject* Sender);
    // Show steps 3, 5 and 6: the Itaú payer panel hidden; the bar-code entries cleared and the layout
    // groups on their first item; the inner pages of 237 Pagfor and 399, CNAB 240's PIX page hidden.
    void escondePainelPagadorItau();
    void limpaEntradasCodigoBarra();
    void escolhePaginasInternas();

    // The serial bar-code reader (U_Titulo_Pagar_Detalhe_Modalidade_Leitor.cpp): the port, its packets
    // (one a CR LF), the station's parameters, "&Leitor"; every page's indicator follows the port.
    std::unique_ptr<serial::PortaSerial> ComPortLeitor;
    serial::SeparadorPacotes ComDataPacketLeitor;
    db::Query Q_ParametroPerifericos{QStringLiteral("Data_Base"), this};
    QToolButton* B_Leitor = nullptr;
    void B_LeitorClick(QObject* Sender);
    void ComDataPacketLeitorPacket(QObject* Sender, const QString& pacote);
    void ComLedChange(bool aberto);

    // The lists of the list-driven banks (41, 422, 637, 756), by the row's paying bank.
    db::Query Q_ModalidadePagFor{QStringLiteral("Data_Base"), this};
    db::Query Q_FinalidadeDocPagto{QStringLiteral("Data_Base"), this};
    db::Query Q_CompTipoServicoPagto{QStringLiteral("Data_Base"), this};
    db::Query Q_FinalidadeTedPagto{QStringLiteral("Data_Base"), this};
    db::DataSource DS_ModalidadePagFor{&Q_ModalidadePagFor, this};
    db::DataSource DS_FinalidadeDocPagto{&Q_FinalidadeDocPagto, this};
    db::DataSource DS_CompTipoServicoPagto{&Q_CompTipoServicoPagto, this};
    db::DataSource DS_FinalidadeTedPagto{&Q_FinalidadeTedPagto, this};
    void abreListasPagamentoBanco();
    // The change of a list-driven bank's release-form chooser (cmbBanrisulModalidade …).
    void formaLancamentoListaChange(const QString& chooser);

    // The state of the bank pages; each run of the rules is pushed to the widgets (aplicaAbasBanco).
    ModeloAbasBanco abasBanco;
    void aplicaAbasBanco();

    // The statements the look-ups and the bar-code grid open.
    const QString& sqlTipoDocUnb() const { return SQL_TipoDocUnb; }
    const QString& sqlFilialCitiBank() const { return SQL_FilialCitiBank; }
    const QString& sqlBoleto() const { return SQL_Boleto; }

    // The rows' owner.
    TF_Titulo_Pagar_Detalhe& detalhe() const { return *detalhe_; }
    // The list form's current title.
    db::Query* titulo() const;
    // The detail form's Q_Titulo_Modalidade.
    db::Query& modalidades() const;

    // The release-form choosers of the fixed-list banks and the PIX key entries
    // (U_Titulo_Pagar_Detalhe_Modalidade_Formas.cpp).
    std::unique_ptr<LinhaAbasBanco> linhaAbas();
    void formaLancamentoFixaChange(const QString& combo);
    // The exit check of a PIX key entry (by its objectName); false when refused (the box shown).
    bool chavePixSaida(const QString& entrada);

private:
    void montaTela();
    void montaEscolhasFormaLancamento();
    void montaGruposFormaLancamento();
    // The bank tab sheets, inner pages, panels and controls (PaginasBancoModalidade).
    void montaPaginasBanco();
    // The exits of the account-and-tax pages' edits.
    void ligaPaginasTributo();
    // The bank fields' searches, exits, F3 keys and register buttons.
    void ligaCamposBanco();
    // The bar-code field grid on each collection page: five lines and the value edit.
    void montaGradesCampoBoleto();
    void montaLeitorCodBar();
    // Steps 11 and 12 of the show: a closed invoice, a favoured party of the title's own.
    void bloqueiaNotaFechada();
    void bloqueiaFavorecido();

    TF_Titulo_Pagar_Detalhe* detalhe_;
    bool gridMontando_ = false;   // the grid's own appends and walks: no copy back, no refusal
    ConfiguracaoCodBar configuracaoCodBar_;   // the cut and the grid of this show
    std::map<QString, EstadoControleAba> abasAplicadas_;   // what aplicaAbasBanco pushed last
    QString SQL_TipoDocUnb;
    QString SQL_FilialCitiBank;
    QString SQL_Boleto;
    QString V_ModalidadePagamento;

};

// The form variable: the modality form of the detail form that lives, or nullptr.
inline TF_Titulo_Pagar_Detalhe_Modalidade* F_Titulo_Pagar_Detalhe_Modalidade = nullptr;

} // namespace kavro::payables
