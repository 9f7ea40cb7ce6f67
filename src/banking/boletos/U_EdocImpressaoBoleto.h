#pragma once
// TF_eDocImpressaoBoleto ("Detalhe Nota Faturada"): the worker that turns the receivable titles of
// invoiced outbound documents into bank slips. The fiscal-document managers create it unseen
// (IImpressaoBoleto.h), set its public fields and ask it for slips or the duplicata report; it is
// never shown. gbBoleto is the slip being built, one object for every title of a run, filled by
// PreencherBoleto from the current row of the slip query.
//
// Every validation of its operations reports through reportarErro: with
// ImpressaoBoletoPelaTelaTituloReceber False an error box and the silent abort, with True an error
// carrying the same text and no box.
#include "banking/boletos/IImpressaoBoleto.h"
#include "banking/boletos/PreenchimentoBoleto.h"
#include "banking/gbCobranca.h"
#include "framework/filter/C_Filter.h"
#include "platform/db/Query.h"

#include <memory>

class QToolButton;

namespace kavro::banking::boletos {

// The missing e-mail sender or recipient has been reported once; creating the form clears it.
inline bool avisoNotificacaoExibido = false;

class TF_eDocImpressaoBoleto : public framework::TFilter, public IF_eDocImpressaoBoleto {
    Q_OBJECT

public:
    explicit TF_eDocImpressaoBoleto(QWidget* parent = nullptr);
    ~TF_eDocImpressaoBoleto() override;

    QDialog& form() override { return *this; }

    TgbTitulo gbBoleto;
    db::Query Q_Impressao_Boleto_Laser;
    db::Query Q_Impressao_Boleto_Avulsa_Laser;
    db::Query Q_Parametros;
    db::Query Q_ParametrosFinanceiro;
    db::Query Q_DadosCedente;
    db::Query Q_AgenciaBoleto;
    db::Query Q_Observacao_Banco;
    db::Query Q_Duplicata_;
    db::Query qryDadosEmail;
    db::Query qryEntidade;
    QToolButton* b_Sair = nullptr;
    QToolButton* B_ImpressaoLaser = nullptr;

    db::Query& Q_Duplicata() override { return Q_Duplicata_; }
    void mostraDuplicata() override;

    QString carregarBoleto(double SequencialTitulo) override;
    bool ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar) override;
    // In the form's error mode, printing unless Imprimir is 0 or the user's mode shows.
    bool ImprimeBoletosGerados(const QStringList& Boletos) override;

    // The generation run: the origin and operation letters from the managers' state, value option 0,
    // today, no justification, no forced regeneration.
    bool GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel) override;
    // Origem "A" the titles of the notes under key 9, else the titles under key 10; Operacao "N" sends
    // the e-mail of a stored slip again. Each new slip (number, stored row, digitable line) is one
    // unit of work; earlier titles stay stored when a later one fails.
    bool GerarBoleto(const QString& Origem, const QString& Operacao, int OpcaoValor, const QDate& DataBase,
                     const QString& Justificativa, bool regerar, bool Enviar, bool SomenteLinhaDigitavel);

    // Queues the slip e-mail of a title with the PDF Caminho, or its stored slip when Caminho is
    // empty. True: queued or nothing to do; False: not queued, or the sender or recipient is missing.
    // A missing set-up is a red line of the driving manager's log (a warning box, or the raised error,
    // when none drives the form).
    bool GerarNotificacaoEnvioBoleto(double SequencialTitulo, const QString& Caminho, bool Enviar);
    bool GerarNotificacaoEnvioBoleto(double SequencialTitulo, bool Enviar);

    // The "&Impressão" button: the titles of the notes under key 9 (the loose slips' query when the
    // driving manager's NF-e tab is visible) printed (or shown, Imprimir 0) one by one through the
    // slip engine; nothing stored, no e-mail.
    void B_ImpressaoLaserClick(QObject* Sender);

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void b_SairClick(QObject* Sender);

    // A failed validation in the form's mode (never returns).
    [[noreturn]] void reportarErro(const QString& texto) const;

    // The slip query's text for a run: sql_boleto_avulso when the driving manager has its NF-e or NFS-e
    // tab visible, else sql_boleto_laser.
    const QString& sqlVarianteBoleto() const;

    // For a run: Q_ParametrosFinanceiro and Q_Parametros of the company, Q_DadosCedente of the local
    // company, from the slip query's current row.
    void abreParametrosBoleto();
    // For the current row of the slip query: keeps its title, bank and correspondent account, opens
    // Q_AgenciaBoleto for its accounts and takes the title's nosso número.
    void PrepararTitulo(const QString& nossoNumero);
    // Fills gbBoleto from the current row (from its designed initial state); the form's
    // V_PostoAgencia, V_DadosAgenciaBoleto, V_ObservacaoBoleto and observation flags follow the
    // title. Answers the texts to store. Closes Q_AgenciaBoleto.
    ResultadoBoleto PreencherBoleto(int OpcaoValor = 0, bool impressaoDireta = false);

    // Opens qryDadosEmail for a title: no row when its company does not send slips by e-mail.
    void abreDadosEmail(double SequencialTitulo);
    // The entity's financial e-mail addresses (qryEntidade) joined with ";" in their order; empty
    // when it has none.
    QString emailsFinanceirosEntidade(const QVariant& idEntidade);

    // Working fields, as read at creation and per title.
    const QString& MetodoFaturamento() const { return Metodo_Faturamento; }
    const QString& CalculoMora() const { return Calculo_Mora; }
    const QString& CalculoMulta() const { return Calculo_Multa; }
    int observacaoValorAbatimento() const { return ObservacaoValorAbatimento; }
    int observacaoDiasProtesto() const { return ObservacaoDiasProtesto; }

private:
    // The first row's checks: the title's bank and account (skipped with a supplier authorisation
    // code unless sempre).
    void verificaPrimeiroTitulo(bool sempre) const;
    // A title whose account prints through the outside slip component: reported in the form's mode.
    void reportaCobreBemX() const;
    // The current row's number and range check, as the run and the print button do them.
    void numeraTitulo();
    // Steps 6 to 11 of the run for the current row as one unit of work: the PDF's path, or empty
    // when a homologation divergence leaves the title without one.
    QString geraBoletoTitulo(const QString& Origem, int OpcaoValor, const QString& Justificativa);
    // The homologation check and its reaction; false when the title may not get a PDF.
    bool passaHomologacao();

    QString Calculo_Mora;
    QString Calculo_Multa;
    QString Metodo_Faturamento;
    QString NumeroBoletoTitulo;
    double Seq_Titulo = 0;
    double Codigo_Banco = 0;
    int ObservacaoValorAbatimento = 0;
    int ObservacaoDiasProtesto = 0;
    QVariant CaminhoExe;
    QVariant CobreBemX;
    std::unique_ptr<FontesBoleto> fontes_;
};

// Installs the form's factory (the plug-in's load stage).
void instalaImpressaoBoletoFormulario();

} // namespace kavro::banking::boletos
