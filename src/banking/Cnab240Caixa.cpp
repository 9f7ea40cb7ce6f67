/*
 * Writes the CNAB 240 remittance of bank 104 and reads its return file. Writing goes from file
 * header and lot header through a P and a Q segment for each title to the two trailers, whose
 * counts follow from the number of titles. Reading checks both headers and the trailer first, then
 * fills one working title from each T segment and the U after it and adds it to the batch. Both
 * directions report failure by throwing kavro::Error, and positions in the records count from 1.
 */
#include "banking/CnabCaixa.h"

#include "banking/ArquivoTitulos.h"
#include "platform/core/CheckDigits.h"
#include "banking/Mensagens.h"
#include "banking/Montagem.h"
#include "banking/gbCobranca.h"
#include "platform/core/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace kavro::banking {

using namespace arquivos;

namespace {

constexpr const char* CodigoCaixa240 = "104";
const QString NomeCaixa240 = QStringLiteral("Caixa Econ. Federal");

// The beneficiary's "other" is "3" while the payer's in inscricaoSacado is "9", so the two
// functions can't be merged.
const char* inscricaoCedente(TTipoInscricao tipo)
{
    return tipo == tiPessoaFisica ? "1" : tipo == tiPessoaJuridica ? "2" : "3";
}

const char* inscricaoSacado(TTipoInscricao tipo)
{
    return tipo == tiPessoaFisica ? "1" : tipo == tiPessoaJuridica ? "2" : "9";
}

// Two occurrences share "31". One without a movement here, such as those that ocorrenciaLida240
// returns, is refused by OcorrenciaInvalida, which does not return.
const char* codigoMovimento(const TgbTitulo& t)
{
    switch (t.TipoOcorrencia) {
    case toRemessaRegistrar: return "01";
    case toRemessaBaixar: return "02";
    case toRemessaConcederAbatimento: return "04";
    case toRemessaCancelarAbatimento: return "05";
    case toRemessaAlterarVencimento: return "06";
    case toRemessaConcederDesconto: return "07";
    case toRemessaCancelarDesconto: return "08";
    case toRemessaProtestar: return "09";
    case toRemessaCancelarInstrucaoProtesto: return "10";
    case toRemessaDispensarJuros:
    case toRemessaAlterarNomeEnderecoSacado: return "31";
    default: OcorrenciaInvalida(t);
    }
}

// There is no default case: a value outside the four enumerators falls out of the switch and is
// refused below, naming the title.
const char* codigoEmissao(const TgbTitulo& t)
{
    switch (t.EmissaoBoleto) {
    case ebBancoEmite: return "11";
    case ebClienteEmite: return "22";
    case ebBancoReemite: return "41";
    case ebBancoNaoReemite: return "52";
    }
    throw kavro::Error(mensagens::texto(mensagens::EmissaoInvalida).arg(t.NossoNumero(), t.SeuNumero()));
}

// A kind without a code of its own is written as "99" and does not stop the file, unlike an
// unknown movement or issue type.
const char* codigoEspecie240(TEspecieDocumento especie)
{
    switch (especie) {
    case edCheque: return "01";
    case edDuplicataMercantil: return "02";
    case edDuplicataMercantialIndicacao: return "03";
    case edDuplicataServico: return "04";
    case edDuplicataServicoIndicacao: return "05";
    case edDuplicataRural: return "06";
    case edLetraCambio: return "07";
    case edNotaCreditoComercial: return "08";
    case edNotaCreditoExportacao: return "09";
    case edNotaCreditoIndustrial: return "10";
    case edNotaCreditoRural: return "11";
    case edNotaPromissoria: return "12";
    case edNotaPromissoriaRural: return "13";
    case edTriplicataMercantil: return "14";
    case edTriplicataServico: return "15";
    case edNotaSeguro: return "16";
    case edRecibo: return "17";
    case edFatura: return "18";
    case edNotaDebito: return "19";
    case edApoliceSeguro: return "20";
    case edMensalidadeEscolar: return "21";
    case edParcelaConsorcio: return "22";
    default: return "99";
    }
}

// Several codes meet in one occurrence: 3 and 30 are refusals, 6 and 17 settlements. A code not
// listed still yields a title, marked toRetornoOutrasOcorrencias. These are not the codes
// codigoMovimento writes: 9 asks for protest there and means written off here.
TTipoOcorrencia ocorrenciaLida240(std::int64_t codigo)
{
    switch (codigo) {
    case 2: return toRetornoRegistroConfirmado;
    case 3:
    case 30: return toRetornoRegistroRecusado;
    case 6:
    case 17: return toRetornoLiquidado;
    case 9: return toRetornoBaixado;
    case 12: return toRetornoRecebimentoInstrucaoConcederAbatimento;
    case 13: return toRetornoRecebimentoInstrucaoCancelarAbatimento;
    case 14: return toRetornoRecebimentoInstrucaoAlterarVencimento;
    case 19: return toRetornoRecebimentoInstrucaoProtestar;
    case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
    case 23: return toRetornoEncaminhadoACartorio;
    case 24: return toRetornoRetiradoDeCartorio;
    case 25: return toRetornoProtestado;
    case 26: return toRetornoComandoRecusado;
    case 27: return toRetornoRecebimentoInstrucaoAlterarDados;
    case 28: return toRetornoDebitoTarifas;
    case 36: return toRetornoRecebimentoInstrucaoConcederDesconto;
    case 37: return toRetornoRecebimentoInstrucaoCancelarDesconto;
    case 43: return toRetornoProtestoOuSustacaoEstornado;
    case 44: return toRetornoBaixaOuLiquidacaoEstornada;
    case 45: return toRetornoDadosAlterados;
    default: return toRetornoOutrasOcorrencias;
    }
}

// Agency 9(5), its digit, account 9(12), its digit, and the digit of agency and account together:
// Modulo11 base 9 of the 17 digits (agency 1234, account 56789 give 9).
void contaComDigito(Registro& r, int de, const TgbContaBancaria& conta)
{
    // The padding fixes which weight each digit meets. Agency 1234 and account 56789 become
    // 01234000000056789, whose products with weights 2 to 9 from the right sum to 200; the
    // remainder is 2 and the digit 11 - 2 = 9.
    Montagem agenciaConta;
    agenciaConta.zeros(conta.CodigoAgenciaUtf8(), 5).zeros(conta.NumeroContaUtf8(), 12);
    r.N(de, de + 4, conta.CodigoAgenciaUtf8())
        .N(de + 5, de + 5, conta.DigitoAgenciaUtf8())
        .N(de + 6, de + 17, conta.NumeroContaUtf8())
        .N(de + 18, de + 18, conta.DigitoContaUtf8())
        .N(de + 19, de + 19, Modulo11Digito(agenciaConta.texto(), 9));
}

// The same 20 positions kept for the last account written: the titles of a file share their
// beneficiary's account, whose digit would be worked out again for every P segment.
class ContasComDigito {
public:
    // Works out the 20 positions only when one of the four account values differs from those of
    // the last call, then writes the kept text at de. Titles that alternate between accounts are
    // still written correctly, only without the saving.
    void escrever(Registro& r, int de, const TgbContaBancaria& conta)
    {
        const std::string_view valores[] = {conta.CodigoAgenciaUtf8(), conta.DigitoAgenciaUtf8(), conta.NumeroContaUtf8(),
                                            conta.DigitoContaUtf8()};
        if (!escrita_ || !std::equal(std::begin(valores), std::end(valores), std::begin(valores_))) {
            // Built in a record of its own from position 1, so the kept text does not depend on
            // the de of the call that made it.
            Registro feito(20);
            contaComDigito(feito, 1, conta);
            std::memcpy(texto_, feito.texto().data(), sizeof texto_);
            std::copy(std::begin(valores), std::end(valores), std::begin(valores_));
            escrita_ = true;
        }
        r.Literal(de, std::string_view(texto_, sizeof texto_));
    }

private:
    // Needed because valores_ starts out empty: an account with four empty values would otherwise
    // match it and texto_ would be written before being filled.
    bool escrita_ = false;
    // Copies, not views, so the comparison does not rely on an earlier title's account still being
    // there.
    std::string valores_[4];
    // Has no terminating null, so it must be passed on with its size.
    char texto_[20];
};

// Protest or write-off after the due date: the code of "after so many days" and the days, or the
// code of "none" and zeros when the date is not after the due date. Days that do not fit the field
// are refused: written, they would lose their leading digits.
void prazo(Registro& r, int de, int digitos, const TgbTitulo& t, const QDate& data, const char* nenhum,
           const char* oque)
{
    // A date equal to the due date counts as none. Due on the 10th with the date on the 15th of
    // the same month gives 5 days: "1" and "05" in two digits. The due date itself must be valid,
    // which ExigirDatas has ensured before the segments are written.
    if (!data.isValid() || t.DataVencimento >= data) {
        r.Literal(de, nenhum).Zeros(de + 1, de + digitos);
        return;
    }
    const qint64 dias = t.DataVencimento.daysTo(data);
    // Only widths of 2 and 3 are provided for; another width needs its own maximum here.
    const qint64 maximo = digitos == 2 ? 99 : 999;
    if (dias > maximo)
        throw kavro::Error(mensagens::texto(mensagens::PrazoLongoDemais)
                               .arg(t.NossoNumero(), mensagens::texto(oque), QString::number(dias), QString::number(maximo)));
    r.Literal(de, "1").N(de + 1, de + digitos, dias);
}

// n counts titles from 0. Each title takes two record numbers in the lot, 2n + 1 for P and 2n + 2
// for Q: the first has 1 and 2, the second 3 and 4.
void segmentoP(Registro& p, const TgbTitulo& t, int n, const char* movimento, ContasComDigito& contas)
{
    p.Literal(1, CodigoCaixa240).Literal(4, "0001").Literal(8, "3").N(9, 13, 2 * n + 1).Literal(14, "P").Literal(16, movimento);
    // Fills positions 18-37 with agency, account and their digits.
    contas.escrever(p, 18, t.Cedente.ContaBancaria);
    p.N(47, 57, t.NossoNumeroUtf8())
        .Literal(58, "111")
        .Literal(61, codigoEmissao(t))
        .N(63, 73, t.SeuNumeroUtf8())
        .DataDDMMAAAA(78, t.DataVencimento)
        .Valor(86, 100, t.ValorDocumento)
        .Zeros(101, 105)
        .Literal(107, codigoEspecie240(t.EspecieDocumento))
        .Literal(109, t.AceiteDocumento == adSim ? "A" : "N")
        .DataDDMMAAAA(110, t.DataDocumento);
    // Code "1" goes with a date and an amount. Without interest the code is "4" and both fields
    // are zeros, so nothing of the title's interest date is written.
    if (t.ValorMoraJuros > Currency())
        p.Literal(118, "1").DataDDMMAAAA(119, t.DataMoraJuros).Valor(127, 141, t.ValorMoraJuros);
    else
        p.Literal(118, "4").Zeros(119, 141);
    // Same pattern as the interest, but the code for no discount is "0".
    if (t.ValorDesconto > Currency())
        p.Literal(142, "1").DataDDMMAAAA(143, t.DataDesconto).Valor(151, 165, t.ValorDesconto);
    else
        p.Literal(142, "0").Zeros(143, 165);
    p.Valor(166, 180, t.ValorIOF).Valor(181, 195, t.ValorAbatimento).X(196, 220, t.SeuNumeroUtf8());
    // The two calls must not overlap: a code and two digits take 221-223, a code and three digits
    // 224-227, and the literal after them starts at 228.
    prazo(p, 221, 2, t, t.DataProtesto, "3", mensagens::ProtestoTexto);
    prazo(p, 224, 3, t, t.DataBaixa, "2", mensagens::BaixaTexto);
    p.Literal(228, "09");
}

// Carries the payer. The same movement code as in P is passed in, so the two segments of a title
// can't disagree.
void segmentoQ(Registro& q, const TgbTitulo& t, int n, const char* movimento)
{
    q.Literal(1, CodigoCaixa240)
        .Literal(4, "0001")
        .Literal(8, "3")
        .N(9, 13, 2 * n + 2)
        .Literal(14, "Q")
        .Literal(16, movimento)
        .Literal(18, inscricaoSacado(t.Sacado.TipoInscricao))
        .N(19, 33, t.Sacado.NumeroCPFCGCUtf8())
        .X(34, 73, t.Sacado.NomeUtf8())
        .Literal(154, "0")
        .Zeros(155, 169);
    // Starting at 74 with a district of 15, the address ends at 153, exactly between the name and
    // the literal at 154.
    EscreverEnderecoSacado(q, 74, 15, t.Sacado.Endereco);
}

[[noreturn]] void tituloDeOutroBanco(const TgbTitulo& t)
{
    throw kavro::Error(mensagens::texto(mensagens::TituloNaoPertence240).arg(t.NossoNumero(), QLatin1String(CodigoCaixa240), NomeCaixa240));
}

} // namespace

// Clears ARemessa before anything else. If a title is refused in the loop, the lines added up to
// then remain in it, so after an exception the content is not a complete file. The return value is
// true whenever the function returns.
bool GerarRemessaCnab240Caixa(TgbCobranca& ACobranca, LinhasArquivo& ARemessa)
{
    ARemessa.Clear();
    const TgbTituloList& titulos = ACobranca.Titulos;
    if (titulos.Count() == 0)
        throw kavro::Error(mensagens::texto(mensagens::SemTitulosRemessa240));
    // Both headers take the beneficiary and account from the first title, which is why its bank is
    // checked before the loop does so for each title.
    const TgbTitulo& primeiro = titulos[0];
    if (CodigoBancoTitulo(primeiro) != CodigoCaixa240)
        tituloDeOutroBanco(primeiro);
    // Two records a title plus file header, lot header, lot trailer and file trailer: 3 titles
    // make 10 lines.
    ARemessa.Reserve(2 * titulos.Count() + 4, 240);
    const TgbCedente& cedente = primeiro.Cedente;
    const QDateTime& data = ACobranca.DataArquivo;

    Registro arquivo(240);
    arquivo.Literal(1, CodigoCaixa240)
        .Literal(4, "0000")
        .Literal(8, "0")
        .Literal(18, inscricaoCedente(cedente.TipoInscricao))
        .N(19, 32, cedente.NumeroCPFCGCUtf8())
        .N(33, 48, cedente.CodigoCedenteUtf8());
    contaComDigito(arquivo, 53, cedente.ContaBancaria);
    arquivo.X(73, 102, cedente.NomeUtf8())
        .X(103, 132, "CAIXA ECONOMICA FEDERAL")
        .Literal(143, "1")
        .DataDDMMAAAA(144, data.date())
        .HoraHHMMSS(152, data.time())
        .N(158, 163, ACobranca.NumeroArquivo)
        .Literal(164, "030")
        .Zeros(167, 171);
    // The mark is written only for a test remittance.
    if (ACobranca.TipoMovimento == tmRemessaTeste)
        arquivo.X(192, 211, "REMESSA-TESTE");
    ARemessa.Adicionar(arquivo.texto());

    // The registration number is 15 wide here against 14 in the file header, so the fields after
    // it stand one position later: the account at 54 instead of 53, the name at 74 instead of 73.
    Registro lote(240);
    lote.Literal(1, CodigoCaixa240)
        .Literal(4, "0001")
        .Literal(8, "1")
        .Literal(9, "R")
        .Literal(10, "01")
        .Literal(12, "00")
        .Literal(14, "020")
        .Literal(18, inscricaoCedente(cedente.TipoInscricao))
        .N(19, 33, cedente.NumeroCPFCGCUtf8())
        .N(34, 49, cedente.CodigoCedenteUtf8());
    contaComDigito(lote, 54, cedente.ContaBancaria);
    lote.X(74, 103, cedente.NomeUtf8()).N(184, 191, ACobranca.NumeroArquivo).DataDDMMAAAA(192, data.date());
    ARemessa.Adicionar(lote.texto());

    int n = 0;
    // Lives for the whole loop, so the account digit is worked out again only when the account
    // changes.
    ContasComDigito contas;
    for (const TgbTitulo& t : titulos) {
        // The checks come before any record of the title is built. ExigirDatas in particular must
        // precede segmentoP, where prazo counts days from the due date.
        if (!TituloDoBanco(t, CodigoCaixa240))
            tituloDeOutroBanco(t);
        ExigirDatas(t);
        const char* movimento = codigoMovimento(t);
        Registro p(240), q(240);
        segmentoP(p, t, n, movimento, contas);
        segmentoQ(q, t, n, movimento);
        // Q must follow its P directly, as their record numbers are consecutive.
        ARemessa.Adicionar(p.texto());
        ARemessa.Adicionar(q.texto());
        ++n;
    }

    // The count covers the lot with its own header and trailer: 3 titles give 2*3 + 2 = 8.
    Registro trailerLote(240);
    trailerLote.Literal(1, CodigoCaixa240)
        .Literal(4, "0001")
        .Literal(8, "5")
        .N(18, 23, 2 * n + 2)
        .Zeros(24, 29)
        .Zeros(30, 46)
        .Zeros(70, 75)
        .Zeros(76, 92);
    ARemessa.Adicionar(trailerLote.texto());
    // Counts the whole file, which adds the file header and this trailer: 3 titles give 2*3 + 4 =
    // 10. The literal "000001" matches the single lot written above.
    Registro trailerArquivo(240);
    trailerArquivo.Literal(1, CodigoCaixa240).Literal(4, "9999").Literal(8, "9").Literal(18, "000001").N(24, 29, 2 * n + 4);
    ARemessa.Adicionar(trailerArquivo.texto());
    return true;
}

// Earlier titles are dropped at once, so they are gone even if the file is then refused. The first
// line's checks run from general to specific: length, return or remittance, bank, record type.
// After them come the lot header and the trailer, and only then are details read.
bool LerRetornoCnab240Caixa(TgbCobranca& ACobranca, const LinhasArquivo& ARetorno)
{
    ACobranca.Titulos.Clear();
    if (ARetorno.isEmpty())
        throw kavro::Error(mensagens::texto(mensagens::RetornoVazio));
    const QString& arquivo = ACobranca.NomeArquivo;
    const std::string_view primeira = ARetorno[0];
    // Must come before the indexing below, which reaches position 143 of this line. A wrong length
    // also marks the batch's layout as laOutro.
    if (primeira.size() != 240) {
        ACobranca.LayoutArquivo = laOutro;
        throw kavro::Error(mensagens::texto(mensagens::TamanhoDiferente240).arg(static_cast<qsizetype>(primeira.size())));
    }
    ACobranca.LayoutArquivo = laCNAB240;
    const LeitorRegistro header(arquivo, 1, primeira);
    // Index 142 is position 143, where GerarRemessaCnab240Caixa writes "1"; a return has "2", so a
    // remittance opened by mistake stops here.
    if (primeira[142] != '2')
        throw kavro::Error(mensagens::texto(mensagens::NaoERetornoCnab240).arg(arquivo));
    if (Trecho(primeira, 0, 3) != CodigoCaixa240)
        throw kavro::Error(mensagens::texto(mensagens::RetornoDeOutroBanco).arg(QLatin1String(CodigoCaixa240), NomeCaixa240));
    if (primeira[7] != '0')
        throw kavro::Error(mensagens::texto(mensagens::HeaderInvalido240));
    // The count is tested first because the second line may not exist. "T01" must stand at
    // positions 9-11.
    if (ARetorno.Count() < 2 || Trecho(ARetorno[1], 8, 3) != "T01")
        throw kavro::Error(mensagens::texto(mensagens::LoteInvalido240));
    const LeitorRegistro loteHeader(arquivo, 2, ARetorno[1]);

    // The header's beneficiary and account, given to every title.
    TgbTitulo t;
    // Refers into t, so what is set here once stays in the working title and goes into each copy
    // added to the batch.
    TgbCedente& cedente = t.Cedente;
    const std::string_view inscricao = header.Bruto(18, 18, "TipoInscricao");
    cedente.TipoInscricao = inscricao == "1" ? tiPessoaFisica : inscricao == "2" ? tiPessoaJuridica : tiOutro;
    cedente.SetNumeroCPFCGC(header.Texto(19, 32, "NumeroCPFCGC"));
    cedente.SetCodigoCedente(header.Texto(33, 48, "CodigoCedente"));
    cedente.ContaBancaria.SetCodigoAgencia(header.Texto(53, 57, "CodigoAgencia"));
    cedente.ContaBancaria.SetDigitoAgencia(header.Texto(58, 58, "DigitoAgencia"));
    cedente.ContaBancaria.SetNumeroConta(header.Texto(59, 70, "NumeroConta"));
    cedente.ContaBancaria.SetDigitoConta(header.Texto(71, 71, "DigitoConta"));
    cedente.SetNome(header.TextoAparado(73, 102, "Nome do cedente"));
    cedente.ContaBancaria.Banco.SetCodigo(QLatin1String(CodigoCaixa240));
    const QDate data = loteHeader.DataDDMMAAAA(192, "DataArquivo");
    // An invalid date in the lot header leaves the batch without a file date instead of failing.
    ACobranca.DataArquivo = data.isValid() ? data.startOfDay() : QDateTime();
    ACobranca.NumeroArquivo = static_cast<int>(loteHeader.Numero(184, 191, "NumeroArquivo", true));

    const int ultima = ARetorno.Count() - 1;
    // Position 8 of the last line must be "9". A file cut off at its end is refused here, before
    // any title is added.
    if (Trecho(ARetorno[ultima], 7, 1) != "9")
        FalharSemTrailer(arquivo, ultima + 1, ARetorno[ultima]);

    // Each title comes from its T, completed by the U right after it. Other segments and further
    // lots' headers and trailers are stepped past.
    ACobranca.Titulos.Reserve((ultima - 1) / 2);
    bool pendente = false; // a T read, not yet added
    // Adds the working title if one is waiting, otherwise does nothing, so it can be called at
    // each point where a title may end.
    const auto fechar = [&] {
        if (pendente)
            ACobranca.Titulos.Add(t);
        pendente = false;
    };
    // Starts after the two headers and stops before the trailer. The reader is given i + 1 because
    // line numbers count from 1.
    for (int i = 2; i < ultima; ++i) {
        const LeitorRegistro d(arquivo, i + 1, ARetorno[i]);
        const std::string_view linha = d.Linha();
        const bool detalhe = Trecho(linha, 7, 1) == "3";
        // Stays empty for a record that is not a detail, which sends lot headers and trailers to
        // the last branch even if they have a T or U at position 14.
        const std::string_view segmento = detalhe ? Trecho(linha, 13, 1) : std::string_view();
        if (segmento == "T") {
            // A T straight after another T means the earlier one had no U: it is added now, before
            // its values are overwritten.
            fechar();
            t.TipoOcorrencia = ocorrenciaLida240(d.Numero(16, 17, "TipoOcorrencia"));
            t.SetNossoNumero(d.Texto(47, 56, "NossoNumero"));
            t.SetSeuNumero(d.Texto(59, 69, "SeuNumero"));
            t.DataVencimento = d.DataDDMMAAAA(74, "DataVencimento");
            t.ValorDocumento = d.Centavos(82, 96, "ValorDocumento");
            const std::string_view tipoSacado = d.Bruto(133, 133, "TipoInscricao do sacado");
            t.Sacado.TipoInscricao = tipoSacado == "1" ? tiPessoaFisica : tipoSacado == "2" ? tiPessoaJuridica : tiOutro;
            t.Sacado.SetNumeroCPFCGC(d.Texto(134, 148, "NumeroCPFCGC do sacado"));
            t.Sacado.SetNome(d.TextoAparado(149, 188, "Nome do sacado"));
            t.ValorDespesaCobranca = d.Centavos(199, 213, "ValorDespesaCobranca");
            t.SetMotivoRejeicaoComando(d.Texto(214, 223, "MotivoRejeicaoComando"));
            // Until its U says otherwise.
            t.ValorMoraJuros = t.ValorDesconto = t.ValorAbatimento = t.ValorIOF = Currency();
            t.ValorOutrasDespesas = t.ValorOutrosCreditos = Currency();
            // The same t serves every title, so without these resets a T lacking its U would show
            // the amounts and credit date of the title before it.
            t.DataCredito = QDate();
            pendente = true;
        } else if (segmento == "U") {
            // Raised for a U at the start, after another U, or after any other record, since each
            // of those leaves nothing pending.
            if (!pendente)
                throw kavro::Error(mensagens::texto(mensagens::SegmentoUSemT).arg(arquivo, QString::number(i + 1)));
            t.ValorMoraJuros = d.Centavos(18, 32, "ValorMoraJuros");
            t.ValorDesconto = d.Centavos(33, 47, "ValorDesconto");
            t.ValorAbatimento = d.Centavos(48, 62, "ValorAbatimento");
            t.ValorIOF = d.Centavos(63, 77, "ValorIOF");
            t.ValorOutrasDespesas = d.Centavos(108, 122, "ValorOutrasDespesas", true);
            t.ValorOutrosCreditos = d.Centavos(123, 137, "ValorOutrosCreditos", true);
            t.DataCredito = d.DataDDMMAAAA(146, "DataCredito");
            // Adding the title here makes a second U in a row fail instead of changing a title
            // already complete.
            fechar();
        } else {
            fechar(); // a T is completed only by the U right after it
        }
    }
    // The last T before the trailer may have had no U; without this call that title would be lost.
    fechar();
    return true;
}

} // namespace kavro::banking
