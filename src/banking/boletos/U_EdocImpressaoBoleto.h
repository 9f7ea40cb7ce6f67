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
#include "framework/C_Filter.h"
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

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void b_SairClick(QObject* Sender);

    // A failed validation in the form's mode (never returns).
    [[noreturn]] void reportarErro(const QString& texto) const;

    // The slip query's text for a run: sql_boleto_avulso when the first manager showing (the service
    // back-end's before the native one) has its NF-e or NFS-e tab visible, else sql_boleto_laser.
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
    ResultadoBoleto PreencherBoleto(int OpcaoValor = 0);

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
