#pragma once
// The slip engine: one bank-slip title (boleto) with its beneficiary (cedente), payer (sacado) and
// guarantor (sacador avalista), its bar code and digitable line, and the collection batch that holds
// titles for remittance and return files. The rules that differ between banks live in the rule
// classes of gbRegraBanco.h, found by the three-digit bank code.
//
// They are plain values: objects are filled in place by the caller
// (titulo.Cedente.ContaBancaria.Banco.SetCodigo("341"), titulo.SetNossoNumero("123")), their text
// fields live in one compact block per object (TextosCompactos), and a class whose Assign copies only
// some fields can be moved but not copied: Assign is its copy. Text fields are read as QString
// (Nome()), in place as UTF-8 (NomeUtf8(), valid until the object changes) and written from any Qt
// string (SetNome()).
#include "platform/core/Currency.h"
#include "banking/TextosCompactos.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace kavro::banking {

enum TTipoInscricao : std::uint8_t { tiPessoaFisica, tiPessoaJuridica, tiOutro };
enum TAceiteDocumento : std::uint8_t { adSim, adNao };
enum TImprimeComprovanteEntrega : std::uint8_t { aSim, aNao };
enum TImprimeFichaRegistro : std::uint8_t { tSim, tNao };
enum TEmissaoBoleto : std::uint8_t { ebBancoEmite, ebClienteEmite, ebBancoReemite, ebBancoNaoReemite };
enum TLayoutArquivo : std::uint8_t { laCNAB240, laCNAB400, laOutro };
enum TTipoMovimento : std::uint8_t { tmRemessa, tmRetorno, tmRemessaTeste, tmRetornoTeste, tmOutro };

enum TEspecieDocumento : std::uint8_t {
    edAluguel, edApoliceSeguro, edCheque, edContrato, edContribuicaoConfederativa, edCosseguros,
    edDividaAtivaEstado, edDividaAtivaMunicipio, edDividaAtivaUniao, edDuplicataMercantil,
    edDuplicataMercantialIndicacao, edDuplicataRural, edDuplicataServico, edDuplicataServicoIndicacao,
    edFatura, edLetraCambio, edMensalidadeEscolar, edNotaCreditoComercial, edNotaCreditoExportacao,
    edNotaCreditoIndustrial, edNotaCreditoRural, edNotaDebito, edNotaPromissoria, edNotaPromissoriaRural,
    edNotaSeguro, edOutros, edParcelaConsorcio, edRecibo, edTriplicataMercantil, edTriplicataServico,
    edWarrant
};

// Instructions a remittance carries (toRemessa...) and occurrences a return reports (toRetorno...).
enum TTipoOcorrencia : std::uint8_t {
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

// One text field: Nome() reads it, NomeUtf8() reads it in place, SetNome() writes it.
#define KAVRO_BANKING_TEXTO(Nome)                                                                          \
    QString Nome() const { return textos_.texto(c##Nome); }                                              \
    std::string_view Nome##Utf8() const noexcept { return textos_.utf8(c##Nome); }                       \
    void Set##Nome(QAnyStringView Valor) { textos_.definir(c##Nome, Valor); }

class TgbEndereco {
public:
    enum Campo { cRua, cNumero, cComplemento, cBairro, cCidade, cEstado, cCEP, cEMail };

    // Copies all eight fields.
    void Assign(const TgbEndereco& AEndereco) { textos_ = AEndereco.textos_; }

    KAVRO_BANKING_TEXTO(Rua)
    KAVRO_BANKING_TEXTO(Numero)
    KAVRO_BANKING_TEXTO(Complemento)
    KAVRO_BANKING_TEXTO(Bairro)
    KAVRO_BANKING_TEXTO(Cidade)
    KAVRO_BANKING_TEXTO(EMail)
    TEstado Estado() const { return TEstado(textos_.texto(cEstado)); }
    std::string_view EstadoUtf8() const noexcept { return textos_.utf8(cEstado); }
    void SetEstado(const TEstado& Valor) { textos_.definir(cEstado, Valor.texto()); }
    TCEP CEP() const { return TCEP(textos_.texto(cCEP)); }
    std::string_view CEPUtf8() const noexcept { return textos_.utf8(cCEP); }
    void SetCEP(const TCEP& Valor) { textos_.definir(cCEP, Valor.texto()); }

    std::size_t BytesAlocados() const noexcept { return textos_.bytesAlocados(); }

private:
    TextosCompactos textos_;
};

// The bank of an account, by its three-digit code.
class TgbBanco {
public:
    void Assign(const TgbBanco& ABanco) { *this = ABanco; }

    QString Codigo() const { return QString::fromLatin1(codigo_, tamanho_); }
    std::string_view CodigoUtf8() const noexcept { return {codigo_, tamanho_}; }
    // Fitted to three digits with zeros on the left ("1" -> "001", "12345" -> "345");
    // an empty or zero code clears it.
    void SetCodigo(QAnyStringView Value);
    // The bank's own check digit; empty without a code.
    QString Digito() const;
    // The bank's name from its rule class.
    QString Nome() const;

private:
    char codigo_[3] = {};
    std::uint8_t tamanho_ = 0;
};

class TgbContaBancaria {
public:
    enum Campo {
        cCodigoAgencia, cDigitoAgencia, cPostoAgencia, cNumeroConta, cDigitoConta, cBancoCorrespondente,
        cCodigoAgenciaCorrespondente, cDigitoAgenciaCorrespondente, cNumeroContaCorrespondente,
        cDigitoContaCorrespondente, cCIP, cNomeCliente, cTipoConta, cUsoBanco, cTipoContrato, cNumeroContrato,
        cDigitoContrato, cBoletoResponsabilidade
    };

    TgbContaBancaria() = default;
    TgbContaBancaria(TgbContaBancaria&&) noexcept = default;
    TgbContaBancaria& operator=(TgbContaBancaria&&) noexcept = default;

    // Copies the bank, agency, account, client, kind, bank use and contract fields; the
    // correspondent-bank fields, CIP, BoletoResponsabilidade, ImprimirDigitoBoleto and
    // NossoNumeroRegraPadrao are not copied.
    void Assign(const TgbContaBancaria& AContaBancaria);

    TgbBanco Banco;
    KAVRO_BANKING_TEXTO(CodigoAgencia)
    KAVRO_BANKING_TEXTO(DigitoAgencia)
    KAVRO_BANKING_TEXTO(PostoAgencia)
    KAVRO_BANKING_TEXTO(NumeroConta)
    KAVRO_BANKING_TEXTO(DigitoConta)
    KAVRO_BANKING_TEXTO(BancoCorrespondente)
    KAVRO_BANKING_TEXTO(CodigoAgenciaCorrespondente)
    KAVRO_BANKING_TEXTO(DigitoAgenciaCorrespondente)
    KAVRO_BANKING_TEXTO(NumeroContaCorrespondente)
    KAVRO_BANKING_TEXTO(DigitoContaCorrespondente)
    KAVRO_BANKING_TEXTO(CIP)
    KAVRO_BANKING_TEXTO(NomeCliente)
    KAVRO_BANKING_TEXTO(TipoConta)
    KAVRO_BANKING_TEXTO(UsoBanco)
    KAVRO_BANKING_TEXTO(TipoContrato)
    KAVRO_BANKING_TEXTO(NumeroContrato)
    KAVRO_BANKING_TEXTO(DigitoContrato)
    KAVRO_BANKING_TEXTO(BoletoResponsabilidade)
    int ImprimirDigitoBoleto = 0; // 1: show the nosso-número check digit on slips and reports
    int NossoNumeroRegraPadrao = 0;

    std::size_t BytesAlocados() const noexcept { return textos_.bytesAlocados(); }

private:
    TextosCompactos textos_;
};

class TgbPessoa {
public:
    enum Campo {
        cNumeroCPFCGC, cNome, cRazaoSocial, cEnderecoCedente,
        // the beneficiary's own (TgbCedente)
        cCodigoConvenio, cIdentificacaoEmpresa, cCodigoEmpresaBanco, cCodigoCedente, cDigitoCodigoCedente,
        cLinhaDigitavelRecibPagador
    };

    TgbPessoa() = default;
    TgbPessoa(TgbPessoa&&) noexcept = default;
    TgbPessoa& operator=(TgbPessoa&&) noexcept = default;

    // Copies the kind and number of inscription, names, the one-line address, the address and the account.
    void Assign(const TgbPessoa& APessoa);

    TTipoInscricao TipoInscricao = tiPessoaFisica;
    KAVRO_BANKING_TEXTO(NumeroCPFCGC)
    KAVRO_BANKING_TEXTO(Nome)
    KAVRO_BANKING_TEXTO(RazaoSocial)
    KAVRO_BANKING_TEXTO(EnderecoCedente) // the beneficiary's address as one line
    TgbEndereco Endereco;
    TgbContaBancaria ContaBancaria;

    // Heap bytes of the person's texts, address and account (a block shared with copies counts whole).
    std::size_t BytesAlocados() const noexcept
    {
        return textos_.bytesAlocados() + Endereco.BytesAlocados() + ContaBancaria.BytesAlocados();
    }

protected:
    TextosCompactos textos_;
};

class TgbCedente : public TgbPessoa {
public:
    // TgbPessoa's copy plus the agreement and beneficiary codes, LinhaDigitavelRecibPagador and
    // Cedente7posicoes; IdentificacaoEmpresa and CodigoEmpresaBanco are not copied.
    using TgbPessoa::Assign;
    void Assign(const TgbCedente& ACedente);

    KAVRO_BANKING_TEXTO(CodigoConvenio)
    KAVRO_BANKING_TEXTO(IdentificacaoEmpresa)
    KAVRO_BANKING_TEXTO(CodigoEmpresaBanco)
    KAVRO_BANKING_TEXTO(CodigoCedente)
    KAVRO_BANKING_TEXTO(DigitoCodigoCedente)
    KAVRO_BANKING_TEXTO(LinhaDigitavelRecibPagador)
    bool Cedente7posicoes = false; // the beneficiary code has seven positions
};

class Montagem;

// A 44-digit bar code with its digitable line and picture.
class TgbCobCodBar {
public:
    TgbCobCodBar() = default;
    explicit TgbCobCodBar(QStringView ACodigo) { SetCodigo(ACodigo); }
    // A code given as ASCII or UTF-8 bytes.
    static TgbCobCodBar DeUtf8(std::string_view ACodigo);

    QString Codigo() const;
    void SetCodigo(QStringView ACodigo);
    // The code's bytes when it is ASCII of up to 48 characters (every code the engine makes); empty otherwise.
    std::string_view CodigoAscii() const noexcept { return emTexto_ ? std::string_view() : std::string_view(ascii_, tamanho_); }

    // "AAAAA.AAAAA BBBBB.BBBBBB CCCCC.CCCCCC D EEEEEEEEEEEEEE" with the three modulo-10 field
    // digits. Throws when Codigo is not 44 characters; a non-digit raises ErroConversao.
    QString LinhaDigitavel() const;
    // The same line appended to Linha as UTF-8 (54 bytes for a code of digits), with no allocation.
    void LinhaDigitavel(Montagem& Linha) const;
    // Interleaved 2 of 5 elements of Codigo ("0" narrow, "1" wide) with start and stop, or "Erro"
    // when Codigo holds a character other than a digit.
    QString GetPadraoBarras() const;
    // The bar code drawn 50 pixels high, one column per narrow and three per wide element,
    // bars black and spaces white; the text "Erro" for a code that is not all digits.
    QImage Imagem() const;

private:
    friend class TgbTitulo;
    friend bool ValidarLinhaDigitavel(QStringView, TgbCobCodBar*);
    // Up to NoObjeto characters known to be ASCII.
    void definirAscii(const char* ACodigo, std::size_t ATamanho) noexcept;
    // The same, the caller writing the characters into the buffer returned (all NoObjeto bytes of
    // it may be written).
    char* abrirAscii(std::size_t ATamanho) noexcept;

    static constexpr int NoObjeto = 48;
    char ascii_[NoObjeto] = {};
    std::uint8_t tamanho_ = 0;
    bool emTexto_ = false; // not ASCII, or longer: kept in texto_
    QString texto_;
};

class TgbTitulo {
public:
    enum Campo {
        cOcorrenciaOriginal, cMotivoRejeicaoComando, cLocalPagamento, cSeuNumero, cNossoNumero, cNumeroDocumento,
        cCarteira, cParcela, cDataJuliana, cChaveASBACE, cInstrucoes
    };
    static const QString LocalPagamentoPadrao; // "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO"

    TgbTitulo() = default;
    TgbTitulo(TgbTitulo&&) noexcept = default;
    TgbTitulo& operator=(TgbTitulo&&) noexcept = default;

    // Copies another title; DataJuliana, ChaveASBACE and the fields the parties' Assign leaves out
    // are not copied.
    void Assign(const TgbTitulo& ATitulo);

    // The check digit of NossoNumero by the rule class of the beneficiary's bank.
    QString CalcularDigitoNossoNumero() const;
    QString DigitoNossoNumero() const { return CalcularDigitoNossoNumero(); }
    // The same digit appended to ADigito.
    void MontarDigitoNossoNumero(Montagem& ADigito) const;
    // Builds the bar code; sets ChaveASBACE to the free field for bank 021 and clears it otherwise.
    // Refuses (kavro::Error) a title whose bank has no rule class, or whose due date, amount or free
    // field cannot make a valid 44-digit code.
    TgbCobCodBar CodigoBarra();
    QString ModuloHsbc(const QString& Valor1, const QString& Valor2, const QString& Valor3) const;

    TTipoOcorrencia TipoOcorrencia = toRemessaRegistrar;
    KAVRO_BANKING_TEXTO(OcorrenciaOriginal)
    KAVRO_BANKING_TEXTO(MotivoRejeicaoComando)
    TgbCedente Cedente;
    TgbPessoa Sacado;
    // Starts as LocalPagamentoPadrao (which then takes no room).
    QString LocalPagamento() const;
    std::string_view LocalPagamentoUtf8() const noexcept;
    void SetLocalPagamento(QAnyStringView Valor);
    KAVRO_BANKING_TEXTO(SeuNumero)
    KAVRO_BANKING_TEXTO(NossoNumero)
    KAVRO_BANKING_TEXTO(NumeroDocumento)
    KAVRO_BANKING_TEXTO(Carteira)
    TAceiteDocumento AceiteDocumento = adNao;
    TImprimeComprovanteEntrega ImprimeComprovanteEntrega = aNao;
    TImprimeFichaRegistro ImprimeFichaRegistro = tNao;
    TEspecieDocumento EspecieDocumento = edRecibo;
    TEmissaoBoleto EmissaoBoleto = ebClienteEmite;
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
    // The instruction lines printed on the slip; the writer copies the given lines.
    QStringList Instrucoes() const;
    void SetInstrucoes(const QStringList& Linhas);
    int TipoIdentificadorBoleto = 4;
    int CobrancaRegistrada = 1;
    KAVRO_BANKING_TEXTO(Parcela)
    KAVRO_BANKING_TEXTO(DataJuliana)
    KAVRO_BANKING_TEXTO(ChaveASBACE) // written by CodigoBarra
    TgbPessoa SacadoAvalista;
    int GeraObsevacaoPadraoVariaveis = 0;

    // Heap bytes of the title's texts and parties (blocks shared with copies count whole).
    std::size_t BytesAlocados() const noexcept
    {
        return textos_.bytesAlocados() + Cedente.BytesAlocados() + Sacado.BytesAlocados()
            + SacadoAvalista.BytesAlocados();
    }

private:
    TextosCompactos textos_;
    bool localPagamentoPadrao_ = true;
};

// Titles owned by a collection batch, held by value one after another. A reference or pointer to an
// item is valid until the list changes.
class TgbTituloList {
public:
    // Appends a copy of ATitulo (Assign) and returns its index; the caller keeps its own title.
    int Add(const TgbTitulo& ATitulo);
    // Moves the given title itself (every field, no Assign) to Index (0..Count).
    void Insert(int Index, TgbTitulo&& ATitulo);
    // Replaces the title at Index with the given one.
    void SetItem(int Index, TgbTitulo&& ATitulo);
    TgbTitulo& GetItem(int Index);
    const TgbTitulo& GetItem(int Index) const;
    TgbTitulo& operator[](int Index) { return GetItem(Index); }
    const TgbTitulo& operator[](int Index) const { return GetItem(Index); }
    // Removes that very item and returns the index it had, -1 when it is not an item of this list.
    int Remove(const TgbTitulo* ATitulo);
    int IndexOf(const TgbTitulo* ATitulo) const;
    // From AStartAt on, the first item whose class is AClass (AExact) or derives from it; -1 when none.
    // Every item is a TgbTitulo.
    int FindInstanceOf(const std::type_info& AClass, bool AExact, int AStartAt) const;
    int Count() const { return static_cast<int>(itens_.size()); }
    void Clear() { itens_.clear(); }
    void Reserve(int Quantidade) { itens_.reserve(static_cast<std::size_t>(Quantidade)); }

    auto begin() { return itens_.begin(); }
    auto end() { return itens_.end(); }
    auto begin() const { return itens_.begin(); }
    auto end() const { return itens_.end(); }

private:
    void verificaIndice(int Index, int limite) const;
    std::vector<TgbTitulo> itens_;
};

// A collection batch: the titles of one remittance or return file.
class TgbCobranca {
public:
    // Writes Titulos as a remittance to NomeArquivo through the rule class of the first title's bank;
    // true when the bank wrote one. The file (CR LF after every line) is written whole or not at all,
    // so a writer that fails or answers false leaves an earlier file as it was.
    bool GerarRemessa();
    // Replaces Titulos with the titles of the return file NomeArquivo; false (no titles) for a file of
    // fewer than three lines; otherwise the answer of the bank's reader.
    bool LerRetorno();
    // The same over a file's bytes already read; NomeArquivo names it in the messages.
    bool LerRetorno(const QByteArray& AConteudo);
    // The batch as a plain-text report (lines); Relatorio reads the same.
    QStringList GerarRelatorio() const;
    QStringList Relatorio() const { return GerarRelatorio(); }

    QString NomeArquivo;
    int NumeroArquivo = 0;
    QDateTime DataArquivo;
    TLayoutArquivo LayoutArquivo = laCNAB400;
    TTipoMovimento TipoMovimento = tmRetorno;
    TgbTituloList Titulos;
};

// A typed digitable line checked as a payer's bank does: blanks and dots dropped, 47 digits, the
// three field digits, and the general digit of the bar code rebuilt from the line, which is written
// to ACodigoBarra when the line is valid. Any other character makes the line invalid.
bool ValidarLinhaDigitavel(QStringView ALinha, TgbCobCodBar* ACodigoBarra = nullptr);

// The bar code rearranged from a 47-character digitable line, as ValidarLinhaDigitavel rebuilds it:
// positions 1-4 (bank and currency), 33 (general digit), 34-47 (factor and amount), then the free
// field 5-9, 11-20 and 22-31; the field digits 10, 21 and 32 are dropped. Nothing is checked; a
// position beyond the end of a shorter line is left out.
QString CodigoBarraDaLinhaDigitavel(QStringView ALinha);

// Due-date factor as decimal text: 1000 + days from 2025-02-22 for due dates from that day on,
// else days from 1997-10-07 (negative before it). A null date counts as 1899-12-30.
QString FatorVencimento(const QDate& Data);
// The same factor as a number.
int FatorVencimentoNumero(const QDate& Data);

#undef KAVRO_BANKING_TEXTO

} // namespace kavro::banking
