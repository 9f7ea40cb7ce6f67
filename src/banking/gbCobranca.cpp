#include "banking/gbCobranca.h"

#include "banking/CheckDigits.h"
#include "banking/Mensagens.h"
#include "banking/Montagem.h"
#include "banking/gbRegraBanco.h"
#include "platform/core/Exceptions.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace kavro::banking {

namespace {

// The account's bank code fitted to three characters ("000" without a code).
struct CodigoBanco {
    char digitos[3];
    std::string_view texto() const { return {digitos, 3}; }
    QString paraQString() const { return QString::fromLatin1(digitos, 3); }
};

CodigoBanco tresDigitos(std::string_view codigo)
{
    CodigoBanco r;
    AjustarCampo(codigo, 3, false, '0', r.digitos);
    return r;
}

// The bank number that the title operations show in messages and write into the bar code.
CodigoBanco numeroBancoTitulo(const CodigoBanco& codigo)
{
    return codigo.texto() == "229" ? CodigoBanco{{'2', '3', '7'}} : codigo;
}

const TgbRegraBanco& regraOuErro(const CodigoBanco& codigo, const CodigoBanco& numero, const char* mensagem)
{
    const TgbRegraBanco* regra = RegraBanco(codigo.texto());
    if (!regra)
        throw kavro::Error(mensagens::texto(mensagem).arg(numero.paraQString()));
    return *regra;
}

template <class F>
auto executar(const CodigoBanco& numero, F&& operacao)
{
    try {
        return operacao();
    } catch (const TgbRegraBanco::OperacaoIndisponivel& e) {
        throw kavro::Error(TgbRegraBanco::MensagemIndisponivel(e.operacao, numero.paraQString()));
    }
}

bool somenteDigitos(std::string_view texto)
{
    return std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

QString valorEmReais(const Currency& valor)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor.toDouble(), 'f', 2);
}

// The fields of the account, the beneficiary and the title that Assign carries over.
constexpr std::uint32_t bits(std::initializer_list<int> campos)
{
    std::uint32_t r = 0;
    for (const int c : campos)
        r |= 1u << c;
    return r;
}

constexpr std::uint32_t CamposCopiadosConta = bits({
    TgbContaBancaria::cCodigoAgencia, TgbContaBancaria::cDigitoAgencia, TgbContaBancaria::cPostoAgencia,
    TgbContaBancaria::cNumeroConta, TgbContaBancaria::cDigitoConta, TgbContaBancaria::cNomeCliente,
    TgbContaBancaria::cTipoConta, TgbContaBancaria::cUsoBanco, TgbContaBancaria::cTipoContrato,
    TgbContaBancaria::cNumeroContrato, TgbContaBancaria::cDigitoContrato,
});
constexpr std::uint32_t CamposCopiadosPessoa = bits({
    TgbPessoa::cNumeroCPFCGC, TgbPessoa::cNome, TgbPessoa::cRazaoSocial, TgbPessoa::cEnderecoCedente,
});
constexpr std::uint32_t CamposCopiadosCedente = CamposCopiadosPessoa | bits({
    TgbPessoa::cCodigoConvenio, TgbPessoa::cCodigoCedente, TgbPessoa::cDigitoCodigoCedente,
    TgbPessoa::cLinhaDigitavelRecibPagador,
});
constexpr std::uint32_t CamposCopiadosTitulo = bits({
    TgbTitulo::cOcorrenciaOriginal, TgbTitulo::cMotivoRejeicaoComando, TgbTitulo::cLocalPagamento,
    TgbTitulo::cSeuNumero, TgbTitulo::cNossoNumero, TgbTitulo::cNumeroDocumento, TgbTitulo::cCarteira,
    TgbTitulo::cParcela, TgbTitulo::cInstrucoes,
});

// Instruction lines in one field: each line followed by a byte that UTF-8 never holds.
constexpr char FimDeInstrucao = '\xFF';

// The 54 characters of the digitable line of a 44-character code (ASCII or UTF-16 units); the three
// field digits through Modulo10, which fails on a non-digit in their fields.
int modulo10Campo(const char* campo, int n)
{
    return Modulo10Digito(std::string_view(campo, static_cast<std::size_t>(n)));
}

int modulo10Campo(const char16_t* campo, int n)
{
    return Modulo10(QString(reinterpret_cast<const QChar*>(campo), n)).toInt();
}

template <class Ch>
void montarLinha(const Ch* c, Ch* linha)
{
    Ch campo1[10], campo2[11], campo3[11];
    std::copy(c, c + 4, campo1);
    std::copy(c + 19, c + 24, campo1 + 4);
    campo1[9] = static_cast<Ch>('0' + modulo10Campo(campo1, 9));
    std::copy(c + 24, c + 34, campo2);
    campo2[10] = static_cast<Ch>('0' + modulo10Campo(campo2, 10));
    std::copy(c + 34, c + 44, campo3);
    campo3[10] = static_cast<Ch>('0' + modulo10Campo(campo3, 10));

    Ch* p = linha;
    const auto copiar = [&p](const Ch* de, int n) { p = std::copy(de, de + n, p); };
    copiar(campo1, 5);
    *p++ = '.';
    copiar(campo1 + 5, 5);
    *p++ = ' ';
    copiar(campo2, 5);
    *p++ = '.';
    copiar(campo2 + 5, 6);
    *p++ = ' ';
    copiar(campo3, 5);
    *p++ = '.';
    copiar(campo3 + 5, 6);
    *p++ = ' ';
    *p++ = c[4];
    *p++ = ' ';
    copiar(c + 5, 14);
}

constexpr int TamanhoLinha = 54;

} // namespace

// --- parties -------------------------------------------------------------------------------------

void TgbBanco::SetCodigo(QAnyStringView Value)
{
    std::string utf8;
    acrescentarUtf8(utf8, Value);
    const CodigoBanco codigo = tresDigitos(utf8);
    if (codigo.texto() == "000") {
        tamanho_ = 0;
        return;
    }
    std::memcpy(codigo_, codigo.digitos, 3);
    tamanho_ = 3;
}

QString TgbBanco::Digito() const
{
    return tamanho_ == 0 ? QString() : QString::number(Modulo11Digito(CodigoUtf8(), 9));
}

QString TgbBanco::Nome() const
{
    const CodigoBanco codigo = tresDigitos(CodigoUtf8());
    const TgbRegraBanco& regra = regraOuErro(codigo, codigo, mensagens::BancoIndisponivel);
    return executar(codigo, [&] { return regra.GetNomeBanco(); });
}

void TgbContaBancaria::Assign(const TgbContaBancaria& AContaBancaria)
{
    Banco.Assign(AContaBancaria.Banco);
    textos_.copiar(AContaBancaria.textos_, CamposCopiadosConta);
}

void TgbPessoa::Assign(const TgbPessoa& APessoa)
{
    TipoInscricao = APessoa.TipoInscricao;
    textos_.copiar(APessoa.textos_, CamposCopiadosPessoa);
    Endereco.Assign(APessoa.Endereco);
    ContaBancaria.Assign(APessoa.ContaBancaria);
}

void TgbCedente::Assign(const TgbCedente& ACedente)
{
    TipoInscricao = ACedente.TipoInscricao;
    textos_.copiar(ACedente.textos_, CamposCopiadosCedente);
    Endereco.Assign(ACedente.Endereco);
    ContaBancaria.Assign(ACedente.ContaBancaria);
    Cedente7posicoes = ACedente.Cedente7posicoes;
}

// --- title ---------------------------------------------------------------------------------------

const QString TgbTitulo::LocalPagamentoPadrao = QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");

namespace {
const std::string LocalPagamentoPadraoUtf8 = TgbTitulo::LocalPagamentoPadrao.toStdString();
}

QString TgbTitulo::LocalPagamento() const
{
    return localPagamentoPadrao_ ? LocalPagamentoPadrao : textos_.texto(cLocalPagamento);
}

std::string_view TgbTitulo::LocalPagamentoUtf8() const noexcept
{
    return localPagamentoPadrao_ ? std::string_view(LocalPagamentoPadraoUtf8) : textos_.utf8(cLocalPagamento);
}

void TgbTitulo::SetLocalPagamento(QAnyStringView Valor)
{
    localPagamentoPadrao_ = QAnyStringView::equal(Valor, LocalPagamentoPadrao);
    textos_.definir(cLocalPagamento, localPagamentoPadrao_ ? QAnyStringView() : Valor);
}

QStringList TgbTitulo::Instrucoes() const
{
    QStringList linhas;
    std::string_view resto = textos_.utf8(cInstrucoes);
    while (!resto.empty()) {
        const std::size_t fim = resto.find(FimDeInstrucao);
        linhas << QString::fromUtf8(resto.data(), static_cast<qsizetype>(std::min(fim, resto.size())));
        resto.remove_prefix(fim == std::string_view::npos ? resto.size() : fim + 1);
    }
    return linhas;
}

void TgbTitulo::SetInstrucoes(const QStringList& Linhas)
{
    std::string texto;
    for (const QString& linha : Linhas) {
        acrescentarUtf8(texto, linha);
        texto += FimDeInstrucao;
    }
    textos_.definirUtf8(cInstrucoes, texto);
}

void TgbTitulo::Assign(const TgbTitulo& ATitulo)
{
    TipoOcorrencia = ATitulo.TipoOcorrencia;
    textos_.copiar(ATitulo.textos_, CamposCopiadosTitulo);
    localPagamentoPadrao_ = ATitulo.localPagamentoPadrao_;
    Cedente.Assign(ATitulo.Cedente);
    Sacado.Assign(ATitulo.Sacado);
    SacadoAvalista.Assign(ATitulo.SacadoAvalista);
    AceiteDocumento = ATitulo.AceiteDocumento;
    ImprimeComprovanteEntrega = ATitulo.ImprimeComprovanteEntrega;
    ImprimeFichaRegistro = ATitulo.ImprimeFichaRegistro;
    EspecieDocumento = ATitulo.EspecieDocumento;
    DataProcessamento = ATitulo.DataProcessamento;
    DataDocumento = ATitulo.DataDocumento;
    DataVencimento = ATitulo.DataVencimento;
    DataOcorrencia = ATitulo.DataOcorrencia;
    DataCredito = ATitulo.DataCredito;
    DataAbatimento = ATitulo.DataAbatimento;
    DataDesconto = ATitulo.DataDesconto;
    DataMoraJuros = ATitulo.DataMoraJuros;
    DataProtesto = ATitulo.DataProtesto;
    DataBaixa = ATitulo.DataBaixa;
    ValorDocumento = ATitulo.ValorDocumento;
    DescontoAbatimento = ATitulo.DescontoAbatimento;
    ValorCobrado = ATitulo.ValorCobrado;
    ValorDespesaCobranca = ATitulo.ValorDespesaCobranca;
    ValorAbatimento = ATitulo.ValorAbatimento;
    ValorDesconto = ATitulo.ValorDesconto;
    ValorMoraJuros = ATitulo.ValorMoraJuros;
    ValorIOF = ATitulo.ValorIOF;
    ValorOutrasDespesas = ATitulo.ValorOutrasDespesas;
    ValorOutrosCreditos = ATitulo.ValorOutrosCreditos;
    EmissaoBoleto = ATitulo.EmissaoBoleto;
    TipoIdentificadorBoleto = ATitulo.TipoIdentificadorBoleto;
    CobrancaRegistrada = ATitulo.CobrancaRegistrada;
    GeraObsevacaoPadraoVariaveis = ATitulo.GeraObsevacaoPadraoVariaveis;
}

QString TgbTitulo::CalcularDigitoNossoNumero() const
{
    const CodigoBanco codigo = tresDigitos(Cedente.ContaBancaria.Banco.CodigoUtf8());
    const CodigoBanco numero = numeroBancoTitulo(codigo);
    const TgbRegraBanco& regra = regraOuErro(codigo, numero, mensagens::BoletosIndisponiveis);
    return executar(numero, [&] { return regra.CalcularDigitoNossoNumero(*this); });
}

TgbCobCodBar TgbTitulo::CodigoBarra()
{
    const CodigoBanco codigo = tresDigitos(Cedente.ContaBancaria.Banco.CodigoUtf8());
    const CodigoBanco numero = numeroBancoTitulo(codigo);
    const TgbRegraBanco& regra = regraOuErro(codigo, numero, mensagens::BoletosIndisponiveis);

    // A code that a bank cannot read is refused rather than written: no due date, a factor that does
    // not fit four digits, an amount that does not fit ten.
    if (DataVencimento.isNull())
        throw kavro::Error(mensagens::texto(mensagens::VencimentoNaoInformado).arg(numero.paraQString()));
    const int fator = FatorVencimentoNumero(DataVencimento);
    if (fator < 0 || fator > 9999)
        throw kavro::Error(mensagens::texto(mensagens::VencimentoForaDaFaixa)
                               .arg(numero.paraQString(), DataVencimento.toString(QStringLiteral("dd/MM/yyyy")))
                               .arg(fator));
    const std::int64_t centavos = ValorDocumento.roundedCents();
    if (centavos < 0 || centavos > 9999999999LL)
        throw kavro::Error(
            mensagens::texto(mensagens::ValorForaDaFaixa).arg(numero.paraQString(), valorEmReais(ValorDocumento)));

    Montagem campoLivre;
    executar(numero, [&] { regra.MontarCampoLivre(*this, campoLivre); });
    if (campoLivre.tamanho() != 25 || !somenteDigitos(campoLivre.texto()))
        throw kavro::Error(mensagens::texto(mensagens::CampoLivreInvalido).arg(numero.paraQString(), campoLivre.paraQString()));

    // Bank, currency, factor, amount and free field; the general digit goes in at position 5.
    char digitos[44];
    std::memcpy(digitos, numero.digitos, 3);
    digitos[3] = '9';
    for (int i = 8, f = fator; i >= 5; --i, f /= 10)
        digitos[i] = static_cast<char>('0' + f % 10);
    auto resto = static_cast<std::uint64_t>(centavos);
    for (int i = 18; i >= 9; --i, resto /= 10)
        digitos[i] = static_cast<char>('0' + resto % 10);
    std::memcpy(digitos + 19, campoLivre.texto().data(), 25);
    char outros[43];
    std::memcpy(outros, digitos, 4);
    std::memcpy(outros + 4, digitos + 5, 39);
    digitos[4] = static_cast<char>('0' + DigitoGeral(std::string_view(outros, 43)));

    textos_.definirUtf8(cChaveASBACE, codigo.texto() == "021" ? campoLivre.texto() : std::string_view());
    return TgbCobCodBar::DeUtf8(std::string_view(digitos, 44));
}

QString TgbTitulo::ModuloHsbc(const QString& Valor1, const QString& Valor2, const QString& Valor3) const
{
    return banking::ModuloHsbc(Valor1, Valor2, Valor3);
}

// --- bar code ------------------------------------------------------------------------------------

TgbCobCodBar TgbCobCodBar::DeUtf8(std::string_view ACodigo)
{
    TgbCobCodBar r;
    const bool ascii = std::all_of(ACodigo.begin(), ACodigo.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii && ACodigo.size() <= NoObjeto) {
        std::memcpy(r.ascii_, ACodigo.data(), ACodigo.size());
        r.tamanho_ = static_cast<std::uint8_t>(ACodigo.size());
    } else {
        r.emTexto_ = true;
        r.texto_ = QString::fromUtf8(ACodigo.data(), static_cast<qsizetype>(ACodigo.size()));
    }
    return r;
}

QString TgbCobCodBar::Codigo() const
{
    return emTexto_ ? texto_ : QString::fromLatin1(ascii_, tamanho_);
}

void TgbCobCodBar::SetCodigo(QStringView ACodigo)
{
    const bool ascii = std::all_of(ACodigo.begin(), ACodigo.end(), [](QChar c) { return c.unicode() < 0x80; });
    emTexto_ = !ascii || ACodigo.size() > NoObjeto;
    if (emTexto_) {
        texto_ = ACodigo.toString();
        tamanho_ = 0;
        return;
    }
    texto_.clear();
    tamanho_ = static_cast<std::uint8_t>(ACodigo.size());
    for (qsizetype i = 0; i < ACodigo.size(); ++i)
        ascii_[i] = static_cast<char>(ACodigo.at(i).unicode());
}

QString TgbCobCodBar::LinhaDigitavel() const
{
    if (!emTexto_) {
        Montagem linha;
        LinhaDigitavel(linha);
        return QString::fromLatin1(linha.texto().data(), static_cast<qsizetype>(linha.tamanho()));
    }
    if (texto_.size() != 44)
        throw kavro::Error(mensagens::texto(mensagens::CodigoBarraInvalido).arg(texto_));
    char16_t linha[TamanhoLinha];
    montarLinha(reinterpret_cast<const char16_t*>(texto_.utf16()), linha);
    return QString(reinterpret_cast<const QChar*>(linha), TamanhoLinha);
}

void TgbCobCodBar::LinhaDigitavel(Montagem& Linha) const
{
    if (emTexto_) {
        std::string utf8;
        acrescentarUtf8(utf8, LinhaDigitavel());
        Linha.bruto(utf8);
        return;
    }
    if (tamanho_ != 44)
        throw kavro::Error(mensagens::texto(mensagens::CodigoBarraInvalido).arg(Codigo()));
    char linha[TamanhoLinha];
    montarLinha(ascii_, linha);
    Linha.bruto(std::string_view(linha, TamanhoLinha));
}

QString TgbCobCodBar::GetPadraoBarras() const
{
    static const char* const padroes[] = {"00110", "10001", "01001", "11000", "00101",
                                          "10100", "01100", "00011", "10010", "01010"};
    const QString codigo = Codigo();
    QString elementos;
    for (QChar c : codigo) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("Erro");
        elementos += QLatin1String(padroes[c.unicode() - '0']);
    }
    if (codigo.size() % 2 != 0)
        elementos.prepend(QLatin1String(padroes[0]));

    // Two digits at a time: the first gives the bars, the second the spaces between them.
    QString entrelacado;
    entrelacado.reserve(elementos.size());
    for (qsizetype i = 0; i + 10 <= elementos.size(); i += 10) {
        for (int k = 0; k < 5; ++k) {
            entrelacado += elementos.at(i + k);
            entrelacado += elementos.at(i + 5 + k);
        }
    }
    return QStringLiteral("0000") + entrelacado + QStringLiteral("100");
}

QImage TgbCobCodBar::Imagem() const
{
    constexpr int altura = 50;
    const QString padrao = GetPadraoBarras();
    int largura = 0;
    for (QChar c : padrao)
        largura += c == QLatin1Char('0') ? 1 : 3;

    const bool erro = padrao == QLatin1String("Erro");
    QFont fonte;
    if (erro) // wide enough for the word to be read
        largura = qMax(largura, QFontMetrics(fonte).horizontalAdvance(padrao) + 1);

    QImage imagem(largura, altura, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    if (erro) {
        pintor.setFont(fonte);
        pintor.setPen(Qt::black);
        pintor.drawText(QRect(0, 0, largura, altura), Qt::AlignLeft | Qt::AlignTop, padrao);
        return imagem;
    }
    int x = 0;
    for (qsizetype i = 0; i < padrao.size(); ++i) {
        const int colunas = padrao.at(i) == QLatin1Char('0') ? 1 : 3;
        pintor.fillRect(x, 0, colunas, altura, i % 2 == 0 ? Qt::black : Qt::white);
        x += colunas;
    }
    return imagem;
}

bool ValidarLinhaDigitavel(QStringView ALinha, TgbCobCodBar* ACodigoBarra)
{
    char d[47];
    int n = 0;
    for (const QChar c : ALinha) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9') {
            if (n == 47)
                return false;
            d[n++] = static_cast<char>(u);
        } else if (u != ' ' && u != '.') {
            return false;
        }
    }
    if (n != 47)
        return false;
    const auto campo = [&d](int inicio, int tamanho) {
        return std::string_view(d + inicio, static_cast<std::size_t>(tamanho));
    };
    if (Modulo10Digito(campo(0, 9)) != d[9] - '0' || Modulo10Digito(campo(10, 10)) != d[20] - '0'
        || Modulo10Digito(campo(21, 10)) != d[31] - '0')
        return false;
    // The bar code: bank and currency, general digit, factor and amount, then the free field.
    char codigo[44];
    std::memcpy(codigo, d, 4);
    codigo[4] = d[32];
    std::memcpy(codigo + 5, d + 33, 14);
    std::memcpy(codigo + 19, d + 4, 5);
    std::memcpy(codigo + 24, d + 10, 10);
    std::memcpy(codigo + 34, d + 21, 10);
    char outros[43];
    std::memcpy(outros, codigo, 4);
    std::memcpy(outros + 4, codigo + 5, 39);
    if (DigitoGeral(std::string_view(outros, 43)) != codigo[4] - '0')
        return false;
    if (ACodigoBarra)
        *ACodigoBarra = TgbCobCodBar::DeUtf8(std::string_view(codigo, 44));
    return true;
}

int FatorVencimentoNumero(const QDate& Data)
{
    static const qint64 reinicio = QDate(2025, 2, 22).toJulianDay();
    static const qint64 base = QDate(1997, 10, 7).toJulianDay();
    static const qint64 diaZero = QDate(1899, 12, 30).toJulianDay();
    const qint64 dia = Data.isNull() ? diaZero : Data.toJulianDay();
    return static_cast<int>(dia >= reinicio ? 1000 + (dia - reinicio) : dia - base);
}

QString FatorVencimento(const QDate& Data)
{
    return QString::number(FatorVencimentoNumero(Data));
}

// --- title list ----------------------------------------------------------------------------------

void TgbTituloList::verificaIndice(int Index, int limite) const
{
    if (Index < 0 || Index > limite)
        throw kavro::Error(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
}

int TgbTituloList::Add(const TgbTitulo& ATitulo)
{
    itens_.emplace_back().Assign(ATitulo);
    return Count() - 1;
}

void TgbTituloList::Insert(int Index, TgbTitulo&& ATitulo)
{
    verificaIndice(Index, Count());
    itens_.insert(itens_.begin() + Index, std::move(ATitulo));
}

void TgbTituloList::SetItem(int Index, TgbTitulo&& ATitulo)
{
    verificaIndice(Index, Count() - 1);
    itens_[static_cast<std::size_t>(Index)] = std::move(ATitulo);
}

TgbTitulo& TgbTituloList::GetItem(int Index)
{
    verificaIndice(Index, Count() - 1);
    return itens_[static_cast<std::size_t>(Index)];
}

const TgbTitulo& TgbTituloList::GetItem(int Index) const
{
    verificaIndice(Index, Count() - 1);
    return itens_[static_cast<std::size_t>(Index)];
}

int TgbTituloList::IndexOf(const TgbTitulo* ATitulo) const
{
    // Only the address of an item of this list is one of its items.
    const auto* inicio = itens_.data();
    if (!ATitulo || itens_.empty() || std::less<const TgbTitulo*>()(ATitulo, inicio)
        || !std::less<const TgbTitulo*>()(ATitulo, inicio + itens_.size()))
        return -1;
    return static_cast<int>(ATitulo - inicio);
}

int TgbTituloList::Remove(const TgbTitulo* ATitulo)
{
    const int i = IndexOf(ATitulo);
    if (i >= 0)
        itens_.erase(itens_.begin() + i);
    return i;
}

int TgbTituloList::FindInstanceOf(const std::type_info& AClass, bool AExact, int AStartAt) const
{
    Q_UNUSED(AExact); // an item is exactly a TgbTitulo, which derives from no other title class
    if (AClass != typeid(TgbTitulo) || AStartAt >= Count())
        return -1;
    return qMax(0, AStartAt);
}

} // namespace kavro::banking
