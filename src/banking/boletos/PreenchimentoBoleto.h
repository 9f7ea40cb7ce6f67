#pragma once
// The fill of the slip component from one row of the slip query: each bank's rules, the account's
// observation template with its markers, the billing method's fixed instructions, and the texts
// stored with the slip (digitable line, payment place, eight instruction lines).
//
// Every title starts from the component's designed initial state (a new TgbTitulo), so nothing a
// title does not set (the guarantor, the assignor's address, discount dates, the species) is left
// over from the title before it.
#include "banking/gbCobranca.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantHash>
#include <optional>

namespace kavro::db {
class Query;
}

namespace kavro::banking::boletos {

// A row read by column name (any case); a column that is not there reads Null.
class CamposBoleto {
public:
    virtual ~CamposBoleto() = default;
    virtual QVariant valor(const QString& nome) const = 0;

    bool nulo(const QString& nome) const { return valor(nome).isNull(); }
    // Numbers without decimals as integers ("320", not "320.0"), texts as they stand, Null empty.
    QString texto(const QString& nome) const;
    double numero(const QString& nome) const;
    int inteiro(const QString& nome) const;
    QDate data(const QString& nome) const;
};

// The current row of a dataset.
class CamposConsulta : public CamposBoleto {
public:
    explicit CamposConsulta(const db::Query& consulta) : consulta_(consulta) {}
    QVariant valor(const QString& nome) const override;

private:
    const db::Query& consulta_;
};

// Values given by name (the keys in capitals).
class CamposValores : public CamposBoleto {
public:
    CamposValores() = default;
    explicit CamposValores(QVariantHash valores) : valores_(std::move(valores)) {}
    QVariant valor(const QString& nome) const override { return valores_.value(nome.toUpper()); }
    void definir(const QString& nome, const QVariant& v) { valores_.insert(nome.toUpper(), v); }

private:
    QVariantHash valores_;
};

// The account's or bank's observation template (Q_Observacao_Banco).
struct ObservacaoBanco {
    QVariant observacao;               // OBSERVACAO_BOLETO, Null when there is none
    int gerarObsPadraoVariaveis = 0;   // GERAR_OBS_PADRAO_VARIAVEIS
};

// What the fill reads beyond the row; each look-up may raise, and a marker whose look-up raises
// leaves the text as it stood.
class FontesBoleto {
public:
    virtual ~FontesBoleto() = default;
    virtual ObservacaoBanco observacao(const QVariant& banco, const QVariant& contaCorrente) = 0;
    // nota_saida of the title's first related note; Null when none.
    virtual QVariant numeroNota(double sequencialTitulo) = 0;
    // numero_pedido of the title's first related sales order; Null when none.
    virtual QVariant numeroPedido(double sequencialTitulo) = 0;
    // The title's codigo_cliente and codigo_representante.
    virtual QVariantList codigoClienteAgente(double sequencialTitulo) = 0;
};

struct EntradaBoleto {
    EntradaBoleto(const CamposBoleto& titulo_, const CamposBoleto& agencia_, const CamposBoleto& dadosCedente_,
                  FontesBoleto& fontes_)
        : titulo(titulo_), agencia(agencia_), dadosCedente(dadosCedente_), fontes(fontes_)
    {
    }
    const CamposBoleto& titulo;            // the slip query's row
    const CamposBoleto& agencia;           // Q_AgenciaBoleto
    const CamposBoleto& dadosCedente;      // Q_DadosCedente
    FontesBoleto& fontes;
    QString metodoFaturamento;             // calculo_faturamento of the configuration
    QString calculoMora;                   // calculo_mora
    int opcaoValor = 0;
    int descontoAbatimentoBoleto = 0;      // DESCONTO_ABATIMENTO_BOLETO of Q_Parametros
    std::optional<int> imprimeComprovanteEntrega; // of Q_ParametrosFinanceiro, when it has a row
    QString nossoNumero;                   // NumeroBoletoTitulo
    QDateTime agora;                       // DataProcessamento
    // The fill of the direct print button: no bank 604 rule, one assignor-code rule for every bank,
    // Cedente7posicoes left alone, the "METODO_B" block without its protest line, the "METODO_E"
    // block in its own order, and no texts for storage (value option 0 is the caller's).
    bool impressaoDireta = false;
};

struct ResultadoBoleto {
    QString linhaDigitavel;
    QString localPagamento;                // cut to 70
    QStringList linhasInstrucao;           // eight, each of at most 70 characters
    QString postoAgencia;                  // V_PostoAgencia
    QString dadosAgencia;                  // V_DadosAgenciaBoleto
    QString observacaoBoleto;              // V_ObservacaoBoleto: the template as read
    QString observacaoSubstituida;         // the template with its markers replaced
    int observacaoValorAbatimento = 0;
    int observacaoDiasProtesto = 0;
};

// Fills gbBoleto for the title (from its designed initial state) and answers the texts to store.
// Raises when the slip cannot make a bar code (a bank without rules, a due date or amount the bar
// code cannot hold).
ResultadoBoleto preencheBoleto(TgbTitulo& gbBoleto, const EntradaBoleto& entrada);

// The markers of an observation, in their order, each everywhere it occurs.
struct MarcadoresBoleto {
    MarcadoresBoleto(const CamposBoleto& titulo_, FontesBoleto& fontes_, int gerar, int opcao)
        : titulo(titulo_), fontes(fontes_), gerarObsPadraoVariaveis(gerar), opcaoValor(opcao)
    {
    }
    const CamposBoleto& titulo;
    FontesBoleto& fontes;
    int gerarObsPadraoVariaveis = 0;
    int opcaoValor = 0;
    int observacaoValorAbatimento = 0;     // set when "<valor abatimento>" occurs
    int observacaoDiasProtesto = 0;        // set when "<dias protesto>" occurs

    QString substituir(const QString& observacao);

    QString substituirNumeroNota(const QString& s);
    QString substituirNumeroPedido(const QString& s);
    QString substituirCodigoClienteAgente(const QString& s);
    QString substituirValorAbatimento(const QString& s);
    QString substituirValorMultaTitulo(const QString& s);
    QString substituirDiasProtesto(const QString& s);
    QString substituirMulta(const QString& s);
    QString substituirMoraDiaria(const QString& s);
    QString substituirDesconto(const QString& s);
    QString substituirDataDesconto(const QString& s);
    QString substituirDataProtesto(const QString& s);
};

// The eight instruction lines stored with a slip: from the substituted observation cut at its
// periods when it is not blank, else from the slip's instructions.
QStringList linhasInstrucaoBoleto(const QString& observacaoSubstituida, const QStringList& instrucoes);

// The guarantor's document: its digits as at least 14 digits, "000000000000000" without a digit.
QString formatarCpfCnpjAvalista(const QString& documento);

} // namespace kavro::banking::boletos
