#include "banking/gbCobranca.h"

#include "banking/CheckDigits.h"
#include "banking/Mensagens.h"
#include "banking/gbRegraBanco.h"
#include "platform/core/Exceptions.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace kavro::banking {

namespace {

QString tresDigitos(const QString& codigo)
{
    return FormatarCampo(codigo, 3, false, QLatin1Char('0'));
}

// The bank number that the title operations show in messages and write into the bar code.
QString numeroBancoTitulo(const QString& codigo)
{
    return codigo == QLatin1String("229") ? QStringLiteral("237") : codigo;
}

std::unique_ptr<TgbRegraBanco> regraOuErro(const QString& codigo, const QString& numero, const char* mensagem)
{
    auto regra = CriarRegraBanco(codigo);
    if (!regra)
        throw kavro::Error(mensagens::texto(mensagem).arg(numero));
    return regra;
}

template <class F>
auto executar(const QString& numero, F&& operacao)
{
    try {
        return operacao();
    } catch (const TgbRegraBanco::OperacaoIndisponivel& e) {
        throw kavro::Error(TgbRegraBanco::MensagemIndisponivel(e.operacao, numero));
    }
}

bool somenteDigitos(const QString& texto)
{
    return std::all_of(texto.cbegin(), texto.cend(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QString valorEmReais(const Currency& valor)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor.toDouble(), 'f', 2);
}

} // namespace

// --- parties -------------------------------------------------------------------------------------

void TgbEndereco::Assign(const TgbEndereco& AEndereco)
{
    Rua = AEndereco.Rua;
    Numero = AEndereco.Numero;
    Complemento = AEndereco.Complemento;
    Bairro = AEndereco.Bairro;
    Cidade = AEndereco.Cidade;
    Estado = AEndereco.Estado;
    CEP = AEndereco.CEP;
    EMail = AEndereco.EMail;
}

void TgbBanco::SetCodigo(const QString& Value)
{
    const QString codigo = tresDigitos(Value);
    codigo_ = codigo == QLatin1String("000") ? QString() : codigo;
}

QString TgbBanco::Digito() const
{
    return codigo_.isEmpty() ? QString() : Modulo11(codigo_, 9, false);
}

QString TgbBanco::Nome() const
{
    const QString codigo = tresDigitos(codigo_);
    const auto regra = regraOuErro(codigo, codigo, mensagens::BancoIndisponivel);
    return executar(codigo, [&] { return regra->GetNomeBanco(); });
}

void TgbContaBancaria::Assign(const TgbContaBancaria& AContaBancaria)
{
    Banco.Assign(AContaBancaria.Banco);
    CodigoAgencia = AContaBancaria.CodigoAgencia;
    DigitoAgencia = AContaBancaria.DigitoAgencia;
    PostoAgencia = AContaBancaria.PostoAgencia;
    NumeroConta = AContaBancaria.NumeroConta;
    DigitoConta = AContaBancaria.DigitoConta;
    NomeCliente = AContaBancaria.NomeCliente;
    TipoConta = AContaBancaria.TipoConta;
    UsoBanco = AContaBancaria.UsoBanco;
    TipoContrato = AContaBancaria.TipoContrato;
    NumeroContrato = AContaBancaria.NumeroContrato;
    DigitoContrato = AContaBancaria.DigitoContrato;
}

void TgbPessoa::Assign(const TgbPessoa& APessoa)
{
    TipoInscricao = APessoa.TipoInscricao;
    NumeroCPFCGC = APessoa.NumeroCPFCGC;
    Nome = APessoa.Nome;
    EnderecoCedente = APessoa.EnderecoCedente;
    RazaoSocial = APessoa.RazaoSocial;
    Endereco.Assign(APessoa.Endereco);
    ContaBancaria.Assign(APessoa.ContaBancaria);
}

void TgbCedente::Assign(const TgbCedente& ACedente)
{
    TgbPessoa::Assign(ACedente);
    CodigoConvenio = ACedente.CodigoConvenio;
    CodigoCedente = ACedente.CodigoCedente;
    DigitoCodigoCedente = ACedente.DigitoCodigoCedente;
    LinhaDigitavelRecibPagador = ACedente.LinhaDigitavelRecibPagador;
    Cedente7posicoes = ACedente.Cedente7posicoes;
}

// --- title ---------------------------------------------------------------------------------------

TgbTitulo::TgbTitulo(QObject* AOwner)
    : QObject(AOwner), LocalPagamento(QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO"))
{
}

TgbTitulo::~TgbTitulo() = default;

void TgbTitulo::Assign(const TgbTitulo& ATitulo)
{
    OcorrenciaOriginal = ATitulo.OcorrenciaOriginal;
    TipoOcorrencia = ATitulo.TipoOcorrencia;
    MotivoRejeicaoComando = ATitulo.MotivoRejeicaoComando;
    Cedente.Assign(ATitulo.Cedente);
    Sacado.Assign(ATitulo.Sacado);
    SacadoAvalista.Assign(ATitulo.SacadoAvalista);
    LocalPagamento = ATitulo.LocalPagamento;
    SeuNumero = ATitulo.SeuNumero;
    NossoNumero = ATitulo.NossoNumero;
    NumeroDocumento = ATitulo.NumeroDocumento;
    Carteira = ATitulo.Carteira;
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
    Instrucoes = ATitulo.Instrucoes;
    EmissaoBoleto = ATitulo.EmissaoBoleto;
    Parcela = ATitulo.Parcela;
    TipoIdentificadorBoleto = ATitulo.TipoIdentificadorBoleto;
    CobrancaRegistrada = ATitulo.CobrancaRegistrada;
    GeraObsevacaoPadraoVariaveis = ATitulo.GeraObsevacaoPadraoVariaveis;
}

QString TgbTitulo::CalcularDigitoNossoNumero() const
{
    const QString codigo = tresDigitos(Cedente.ContaBancaria.Banco.Codigo());
    const QString numero = numeroBancoTitulo(codigo);
    const auto regra = regraOuErro(codigo, numero, mensagens::BoletosIndisponiveis);
    return executar(numero, [&] { return regra->CalcularDigitoNossoNumero(*this); });
}

TgbCobCodBar TgbTitulo::CodigoBarra()
{
    const QString codigo = tresDigitos(Cedente.ContaBancaria.Banco.Codigo());
    const QString numero = numeroBancoTitulo(codigo);
    const auto regra = regraOuErro(codigo, numero, mensagens::BoletosIndisponiveis);

    // A code that a bank cannot read is refused rather than written: no due date, a factor that does
    // not fit four digits, an amount that does not fit ten.
    if (DataVencimento.isNull())
        throw kavro::Error(mensagens::texto(mensagens::VencimentoNaoInformado).arg(numero));
    const QString fator = FatorVencimento(DataVencimento);
    if (fator.toInt() < 0 || fator.toInt() > 9999)
        throw kavro::Error(mensagens::texto(mensagens::VencimentoForaDaFaixa)
                               .arg(numero, DataVencimento.toString(QStringLiteral("dd/MM/yyyy")), fator));
    const std::int64_t centavos = ValorDocumento.roundedCents();
    if (centavos < 0 || centavos > 9999999999LL)
        throw kavro::Error(mensagens::texto(mensagens::ValorForaDaFaixa).arg(numero, valorEmReais(ValorDocumento)));

    const QString campoLivre = executar(numero, [&] { return regra->GetCampoLivreCodigoBarra(*this); });
    if (campoLivre.size() != 25 || !somenteDigitos(campoLivre))
        throw kavro::Error(mensagens::texto(mensagens::CampoLivreInvalido).arg(numero, campoLivre));

    const QString digitos = numero + QLatin1Char('9') + FormatarCampo(fator, 4, false, QLatin1Char('0'))
        + QStringLiteral("%1").arg(centavos, 10, 10, QLatin1Char('0')) + campoLivre;
    ChaveASBACE = codigo == QLatin1String("021") ? campoLivre : QString();
    return TgbCobCodBar(digitos.left(4) + DigitoGeralCodigoBarra(digitos) + digitos.mid(4));
}

QString TgbTitulo::ModuloHsbc(const QString& Valor1, const QString& Valor2, const QString& Valor3) const
{
    return banking::ModuloHsbc(Valor1, Valor2, Valor3);
}

// --- bar code ------------------------------------------------------------------------------------

QString TgbCobCodBar::LinhaDigitavel() const
{
    if (Codigo.size() != 44)
        throw kavro::Error(mensagens::texto(mensagens::CodigoBarraInvalido).arg(Codigo));
    const QString campo1 = Codigo.left(4) + Codigo.mid(19, 5);
    const QString campo2 = Codigo.mid(24, 10);
    const QString campo3 = Codigo.mid(34, 10);
    const QString c1 = campo1 + Modulo10(campo1);
    const QString c2 = campo2 + Modulo10(campo2);
    const QString c3 = campo3 + Modulo10(campo3);
    return c1.left(5) + QLatin1Char('.') + c1.mid(5) + QLatin1Char(' ') + c2.left(5) + QLatin1Char('.') + c2.mid(5)
        + QLatin1Char(' ') + c3.left(5) + QLatin1Char('.') + c3.mid(5) + QLatin1Char(' ') + Codigo.mid(4, 1)
        + QLatin1Char(' ') + Codigo.mid(5, 14);
}

QString TgbCobCodBar::GetPadraoBarras() const
{
    static const char* const padroes[] = {"00110", "10001", "01001", "11000", "00101",
                                          "10100", "01100", "00011", "10010", "01010"};
    QString elementos;
    for (QChar c : Codigo) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("Erro");
        elementos += QLatin1String(padroes[c.unicode() - '0']);
    }
    if (Codigo.size() % 2 != 0)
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

QString FatorVencimento(const QDate& Data)
{
    static const QDate reinicio(2025, 2, 22);
    static const QDate base(1997, 10, 7);
    const QDate data = Data.isNull() ? QDate(1899, 12, 30) : Data;
    if (data >= reinicio)
        return QString::number(1000 + reinicio.daysTo(data));
    return QString::number(base.daysTo(data));
}

// --- title list and collection -------------------------------------------------------------------

void TgbTituloList::verificaIndice(int Index, int limite) const
{
    if (Index < 0 || Index > limite)
        throw kavro::Error(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
}

int TgbTituloList::Add(const TgbTitulo& ATitulo)
{
    auto copia = std::make_unique<TgbTitulo>();
    copia->Assign(ATitulo);
    itens_.push_back(std::move(copia));
    return Count() - 1;
}

void TgbTituloList::Insert(int Index, std::unique_ptr<TgbTitulo> ATitulo)
{
    verificaIndice(Index, Count());
    if (ATitulo)
        ATitulo->setParent(nullptr); // the list is its only owner
    itens_.insert(itens_.begin() + Index, std::move(ATitulo));
}

void TgbTituloList::SetItem(int Index, std::unique_ptr<TgbTitulo> ATitulo)
{
    verificaIndice(Index, Count() - 1);
    if (ATitulo)
        ATitulo->setParent(nullptr);
    itens_[Index] = std::move(ATitulo);
}

TgbTitulo& TgbTituloList::GetItem(int Index) const
{
    verificaIndice(Index, Count() - 1);
    if (!itens_[Index])
        throw kavro::Error(QStringLiteral("O item %1 da lista não é um título").arg(Index));
    return *itens_[Index];
}

int TgbTituloList::IndexOf(const TgbTitulo* ATitulo) const
{
    for (int i = 0; i < Count(); ++i) {
        if (itens_[i].get() == ATitulo)
            return i;
    }
    return -1;
}

int TgbTituloList::Remove(const TgbTitulo* ATitulo)
{
    const int i = IndexOf(ATitulo);
    if (i >= 0)
        itens_.erase(itens_.begin() + i);
    return i;
}

int TgbTituloList::FindInstanceOf(const QMetaObject& AClass, bool AExact, int AStartAt) const
{
    for (int i = qMax(0, AStartAt); i < Count(); ++i) {
        const TgbTitulo* t = itens_[i].get();
        if (!t)
            continue;
        const QMetaObject* classe = t->metaObject();
        if (AExact ? classe == &AClass : classe->inherits(&AClass))
            return i;
    }
    return -1;
}

TgbCobranca::TgbCobranca(QObject* AOwner) : QObject(AOwner) {}

TgbCobranca::~TgbCobranca() = default;

} // namespace kavro::banking
