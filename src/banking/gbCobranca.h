#pragma once
// The slip engine: one bank-slip title (boleto) with its beneficiary (cedente), payer (sacado) and
// guarantor (sacador avalista), its bar code and digitable line, and the collection batch that holds
// titles for remittance and return files. The rules that differ between banks live in the rule
// classes of gbRegraBanco.h, found by the three-digit bank code.
//
// Objects are filled in place by the caller (titulo.Cedente.ContaBancaria.Banco.SetCodigo("341")).
// They are not copyable: Assign copies exactly the fields that a copy of that class carries.
#include "banking/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace kavro::banking {

enum TTipoInscricao { tiPessoaFisica, tiPessoaJuridica, tiOutro };
enum TAceiteDocumento { adSim, adNao };
enum TImprimeComprovanteEntrega { aSim, aNao };
enum TImprimeFichaRegistro { tSim, tNao };
enum TEmissaoBoleto { ebBancoEmite, ebClienteEmite, ebBancoReemite, ebBancoNaoReemite };
enum TLayoutArquivo { laCNAB240, laCNAB400, laOutro };
enum TTipoMovimento { tmRemessa, tmRetorno, tmRemessaTeste, tmRetornoTeste, tmOutro };

enum TEspecieDocumento {
    edAluguel, edApoliceSeguro, edCheque, edContrato, edContribuicaoConfederativa, edCosseguros,
    edDividaAtivaEstado, edDividaAtivaMunicipio, edDividaAtivaUniao, edDuplicataMercantil,
    edDuplicataMercantialIndicacao, edDuplicataRural, edDuplicataServico, edDuplicataServicoIndicacao,
    edFatura, edLetraCambio, edMensalidadeEscolar, edNotaCreditoComercial, edNotaCreditoExportacao,
    edNotaCreditoIndustrial, edNotaCreditoRural, edNotaDebito, edNotaPromissoria, edNotaPromissoriaRural,
    edNotaSeguro, edOutros, edParcelaConsorcio, edRecibo, edTriplicataMercantil, edTriplicataServico,
    edWarrant
};

// Instructions a remittance carries (toRemessa...) and occurrences a return reports (toRetorno...).
enum TTipoOcorrencia {
    toRemessaRegistrar, toRemessaBaixar, toRemessaDebitarEmConta, toRemessaConcederAbatimento,
    toRemessaCancelarAbatimento, toRemessaConcederDesconto, toRemessaCancelarDesconto,
    toRemessaAlterarVencimento, toRemessaProtestar, toRemessaCancelarInstrucaoProtesto,
    toRemessaDispensarJuros, toRemessaAlterarNomeEnderecoSacado, toRemessaAlterarNumeroControle,
    toRemessaOutrasOcorrencias,
    toRetornoRegistroConfirmado, toRetornoRegistroRecusado, toRetornoComandoRecusado, toRetornoLiquidado,
    toRetornoLiquidadoEmCartorio, toRetornoLiquidadoParcialmente, toRetornoLiquidadoSaldoRestante,
    toRetornoLiquidadoSemRegistro, toRetornoLiquidadoPorConta, toRetornoBaixaSolicitada, toRetornoBaixado,
    toRetornoBaixadoPorDevolucao, toRetornoBaixadoFrancoPagamento, toRetornoBaixaPorProtesto,
    toRetornoRecebimentoInstrucaoBaixar, toRetornoBaixaOuLiquidacaoEstornada, toRetornoTituloEmSer,
    toRetornoRecebimentoInstrucaoConcederAbatimento, toRetornoAbatimentoConcedido,
    toRetornoRecebimentoInstrucaoCancelarAbatimento, toRetornoAbatimentoCancelado,
    toRetornoRecebimentoInstrucaoConcederDesconto, toRetornoDescontoConcedido,
    toRetornoRecebimentoInstrucaoCancelarDesconto, toRetornoDescontoCancelado,
    toRetornoRecebimentoInstrucaoAlterarDados, toRetornoDadosAlterados,
    toRetornoRecebimentoInstrucaoAlterarVencimento, toRetornoVencimentoAlterado,
    toRetornoAlteracaoDadosNovaEntrada, toRetornoAlteracaoDadosBaixa, toRetornoRecebimentoInstrucaoProtestar,
    toRetornoProtestado, toRetornoRecebimentoInstrucaoSustarProtesto, toRetornoProtestoSustado,
    toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente, toRetornoDebitoEmConta,
    toRetornoRecebimentoInstrucaoAlterarNomeSacado, toRetornoNomeSacadoAlterado,
    toRetornoRecebimentoInstrucaoAlterarEnderecoSacado, toRetornoEnderecoSacadoAlterado,
    toRetornoEncaminhadoACartorio, toRetornoRetiradoDeCartorio, toRetornoRecebimentoInstrucaoDispensarJuros,
    toRetornoJurosDispensados, toRetornoManutencaoTituloVencido,
    toRetornoRecebimentoInstrucaoAlterarTipoCobranca, toRetornoTipoCobrancaAlterado,
    toRetornoDespesasProtesto, toRetornoDespesasSustacaoProtesto, toRetornoDebitoCustasAntecipadas,
    toRetornoCustasCartorioDistribuidor, toRetornoCustasEdital, toRetornoProtestoOuSustacaoEstornado,
    toRetornoDebitoTarifas, toRetornoAcertoDepositaria, toRetornoOutrasOcorrencias
};

// A text of at most N characters; a longer value is cut to its first N.
template <int N>
class TextoLimitado {
public:
    TextoLimitado() = default;
    TextoLimitado(const QString& valor) : valor_(valor.left(N)) {}
    TextoLimitado(const char* valor) : TextoLimitado(QString::fromUtf8(valor)) {}
    operator const QString&() const { return valor_; }
    const QString& texto() const { return valor_; }
    bool operator==(const TextoLimitado&) const = default;

private:
    QString valor_;
};

using TEstado = TextoLimitado<2>;
using TCEP = TextoLimitado<8>;

class TgbEndereco {
public:
    TgbEndereco() = default;
    TgbEndereco(const TgbEndereco&) = delete;
    TgbEndereco& operator=(const TgbEndereco&) = delete;

    // Copies all eight fields.
    void Assign(const TgbEndereco& AEndereco);

    QString Rua;
    QString Numero;
    QString Complemento;
    QString Bairro;
    QString Cidade;
    QString EMail;
    TEstado Estado;
    TCEP CEP;
};

// The bank of an account, by its three-digit code.
class TgbBanco {
public:
    TgbBanco() = default;
    TgbBanco(const TgbBanco&) = delete;
    TgbBanco& operator=(const TgbBanco&) = delete;

    void Assign(const TgbBanco& ABanco) { SetCodigo(ABanco.Codigo()); }

    const QString& Codigo() const { return codigo_; }
    // Fitted to three digits with zeros on the left ("1" -> "001", "12345" -> "345");
    // an empty or zero code clears it.
    void SetCodigo(const QString& Value);
    // The bank's own check digit; empty without a code.
    QString Digito() const;
    // The bank's name from its rule class.
    QString Nome() const;

private:
    QString codigo_;
};

class TgbContaBancaria {
public:
    TgbContaBancaria() = default;
    TgbContaBancaria(const TgbContaBancaria&) = delete;
    TgbContaBancaria& operator=(const TgbContaBancaria&) = delete;

    // Copies the bank, agency, account, client, kind, bank use and contract fields; the
    // correspondent-bank fields, CIP, BoletoResponsabilidade, ImprimirDigitoBoleto and
    // NossoNumeroRegraPadrao are not copied.
    void Assign(const TgbContaBancaria& AContaBancaria);

    TgbBanco Banco;
    QString CodigoAgencia;
    QString DigitoAgencia;
    QString PostoAgencia;
    QString NumeroConta;
    QString DigitoConta;
    QString BancoCorrespondente;
    QString CodigoAgenciaCorrespondente;
    QString DigitoAgenciaCorrespondente;
    QString NumeroContaCorrespondente;
    QString DigitoContaCorrespondente;
    QString CIP;
    QString NomeCliente;
    QString TipoConta;
    QString UsoBanco;
    QString TipoContrato;
    QString NumeroContrato;
    QString DigitoContrato;
    QString BoletoResponsabilidade;
    int ImprimirDigitoBoleto = 0; // 1: show the nosso-número check digit on slips and reports
    int NossoNumeroRegraPadrao = 0;
};

class TgbPessoa {
public:
    TgbPessoa() = default;
    virtual ~TgbPessoa() = default;
    TgbPessoa(const TgbPessoa&) = delete;
    TgbPessoa& operator=(const TgbPessoa&) = delete;

    // Copies the kind and number of inscription, names, the one-line address, the address and the account.
    void Assign(const TgbPessoa& APessoa);

    TTipoInscricao TipoInscricao = tiPessoaFisica;
    QString NumeroCPFCGC;
    QString Nome;
    QString RazaoSocial;
    TgbEndereco Endereco;
    TgbContaBancaria ContaBancaria;
    QString EnderecoCedente; // the beneficiary's address as one line
};

class TgbCedente : public TgbPessoa {
public:
    // TgbPessoa's copy plus the agreement and beneficiary codes, LinhaDigitavelRecibPagador and
    // Cedente7posicoes; IdentificacaoEmpresa and CodigoEmpresaBanco are not copied.
    using TgbPessoa::Assign;
    void Assign(const TgbCedente& ACedente);

    QString CodigoConvenio;
    QString IdentificacaoEmpresa;
    QString CodigoEmpresaBanco;
    QString CodigoCedente;
    QString DigitoCodigoCedente;
    QString LinhaDigitavelRecibPagador;
    bool Cedente7posicoes = false; // the beneficiary code has seven positions
};

// A 44-digit bar code with its digitable line and picture.
class TgbCobCodBar {
public:
    TgbCobCodBar() = default;
    explicit TgbCobCodBar(const QString& codigo) : Codigo(codigo) {}

    // "AAAAA.AAAAA BBBBB.BBBBBB CCCCC.CCCCCC D EEEEEEEEEEEEEE" with the three modulo-10 field
    // digits. Throws when Codigo is not 44 characters; a non-digit raises ErroConversao.
    QString LinhaDigitavel() const;
    // Interleaved 2 of 5 elements of Codigo ("0" narrow, "1" wide) with start and stop, or "Erro"
    // when Codigo holds a character other than a digit.
    QString GetPadraoBarras() const;
    // The bar code drawn 50 pixels high, one column per narrow and three per wide element,
    // bars black and spaces white; the text "Erro" for a code that is not all digits.
    QImage Imagem() const;

    QString Codigo;
};

class TgbTitulo : public QObject {
    Q_OBJECT
public:
    explicit TgbTitulo(QObject* AOwner = nullptr);
    ~TgbTitulo() override;

    // Copies another title; DataJuliana, ChaveASBACE and the fields the parties' Assign leaves out
    // are not copied.
    void Assign(const TgbTitulo& ATitulo);

    // The check digit of NossoNumero by the rule class of the beneficiary's bank.
    QString CalcularDigitoNossoNumero() const;
    QString DigitoNossoNumero() const { return CalcularDigitoNossoNumero(); }
    // Builds the bar code; sets ChaveASBACE to the free field for bank 021 and clears it otherwise.
    // Refuses (kavro::Error) a title whose bank has no rule class, or whose due date, amount or free
    // field cannot make a valid 44-digit code.
    TgbCobCodBar CodigoBarra();
    QString ModuloHsbc(const QString& Valor1, const QString& Valor2, const QString& Valor3) const;

    TTipoOcorrencia TipoOcorrencia = toRemessaRegistrar;
    QString OcorrenciaOriginal;
    QString MotivoRejeicaoComando;
    TgbCedente Cedente;
    TgbPessoa Sacado;
    QString LocalPagamento;
    QString SeuNumero;
    QString NossoNumero;
    QString NumeroDocumento;
    QString Carteira;
    TAceiteDocumento AceiteDocumento = adNao;
    TImprimeComprovanteEntrega ImprimeComprovanteEntrega = aNao;
    TImprimeFichaRegistro ImprimeFichaRegistro = tNao;
    TEspecieDocumento EspecieDocumento = edRecibo;
    // Dates: a null QDate is "not set".
    QDate DataProcessamento;
    QDate DataDocumento;
    QDate DataVencimento;
    QDate DataOcorrencia;
    QDate DataCredito;
    QDate DataAbatimento;
    QDate DataDesconto;
    QDate DataMoraJuros;
    QDate DataProtesto;
    QDate DataBaixa;
    Currency ValorDocumento;
    Currency DescontoAbatimento;
    Currency ValorCobrado;
    Currency ValorDespesaCobranca;
    Currency ValorAbatimento;
    Currency ValorDesconto;
    Currency ValorMoraJuros;
    Currency ValorIOF;
    Currency ValorOutrasDespesas;
    Currency ValorOutrosCreditos;
    QStringList Instrucoes;
    int TipoIdentificadorBoleto = 4;
    int CobrancaRegistrada = 1;
    QString Parcela;
    QString DataJuliana;
    QString ChaveASBACE; // written by CodigoBarra
    TEmissaoBoleto EmissaoBoleto = ebClienteEmite;
    TgbPessoa SacadoAvalista;
    int GeraObsevacaoPadraoVariaveis = 0;
};

// Titles owned by a collection batch.
class TgbTituloList {
public:
    TgbTituloList() = default;
    TgbTituloList(const TgbTituloList&) = delete;
    TgbTituloList& operator=(const TgbTituloList&) = delete;

    // Appends a copy of ATitulo (Assign) and returns its index; the caller keeps its own title.
    int Add(const TgbTitulo& ATitulo);
    // Stores the given title itself at Index (0..Count); the list owns it from then on.
    void Insert(int Index, std::unique_ptr<TgbTitulo> ATitulo);
    // Replaces the title at Index with the given one, freeing the one it held.
    void SetItem(int Index, std::unique_ptr<TgbTitulo> ATitulo);
    TgbTitulo& GetItem(int Index) const;
    TgbTitulo& operator[](int Index) const { return GetItem(Index); }
    // Frees that very title and returns the index it had, -1 when absent.
    int Remove(const TgbTitulo* ATitulo);
    int IndexOf(const TgbTitulo* ATitulo) const;
    // From AStartAt on, the first title whose class is AClass (AExact) or derives from it; -1 when none.
    int FindInstanceOf(const QMetaObject& AClass, bool AExact, int AStartAt) const;
    int Count() const { return static_cast<int>(itens_.size()); }
    void Clear() { itens_.clear(); }

private:
    void verificaIndice(int Index, int limite) const;
    std::vector<std::unique_ptr<TgbTitulo>> itens_;
};

// A collection batch: the titles of one remittance or return file.
class TgbCobranca : public QObject {
    Q_OBJECT
public:
    explicit TgbCobranca(QObject* AOwner = nullptr);
    ~TgbCobranca() override;

    QString NomeArquivo;
    int NumeroArquivo = 0;
    QDateTime DataArquivo;
    TLayoutArquivo LayoutArquivo = laCNAB400;
    TTipoMovimento TipoMovimento = tmRetorno;
    TgbTituloList Titulos;
};

// Due-date factor as decimal text: 1000 + days from 2025-02-22 for due dates from that day on,
// else days from 1997-10-07 (negative before it). A null date counts as 1899-12-30.
QString FatorVencimento(const QDate& Data);

} // namespace kavro::banking
