/*
 * Turns a collection of titles into the lines of a 400-character remittance for bank 104, and
 * rebuilds titles from a return of the same record length. The writer emits a header taken from
 * the first title, one detail per title and a trailer, numbered by one running counter. The reader
 * accepts the first line by length, signature and bank code, copies its data to the collection,
 * then gives LerDetalhesCnab400 a lambda that maps a record to a title. Both clear their output
 * first and report refusals by exception; neither returns false.
 */
#include "banking/CnabCaixa.h"

#include "banking/ArquivoTitulos.h"
#include "banking/Mensagens.h"
#include "banking/Montagem.h"
#include "banking/gbCobranca.h"
#include "platform/core/Exceptions.h"

namespace kavro::banking {

using namespace arquivos;

namespace {

// Plain bytes, so record text compares with it directly; messages wrap it in QLatin1String.
constexpr const char* CodigoCaixa400 = "104";
const QString NomeCaixa400 = QStringLiteral("Caixa Econ. Federal");

// Folds the return codes into the engine's occurrence types, several to one: 2, 23 and 24 all
// become toRetornoBaixado. A code with no case of its own, 0 included, ends as
// toRetornoOutrasOcorrencias and raises no error.
TTipoOcorrencia ocorrenciaLida400(std::int64_t codigo)
{
    switch (codigo) {
    case 1: return toRetornoRegistroConfirmado;
    case 2:
    case 23:
    case 24: return toRetornoBaixado;
    case 3: return toRetornoAbatimentoConcedido;
    case 4: return toRetornoAbatimentoCancelado;
    case 5: return toRetornoVencimentoAlterado;
    case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 30: return toRetornoDadosAlterados;
    case 20: return toRetornoTituloEmSer;
    case 21:
    case 22: return toRetornoLiquidado;
    case 25: return toRetornoProtestado;
    case 26: return toRetornoEncaminhadoACartorio;
    case 27: return toRetornoProtestoSustado;
    case 28:
    case 29: return toRetornoProtestoOuSustacaoEstornado;
    case 31:
    case 32: return toRetornoDebitoTarifas;
    case 33: return toRetornoBaixaOuLiquidacaoEstornada;
    case 99: return toRetornoRegistroRecusado;
    default: return toRetornoOutrasOcorrencias;
    }
}

// The nosso número's check digit, written into the caller's assembly.
std::string_view digitoNossoNumero(const TgbTitulo& t, Montagem& digito)
{
    // One Montagem serves all the titles, so the previous digit is dropped first; limpar resets
    // the length and keeps the storage. The view returned points into digito and holds only until
    // its next change, so the caller must use it at once.
    digito.limpar();
    t.MontarDigitoNossoNumero(digito);
    return digito.texto();
}

} // namespace

bool GerarRemessaCnab400Caixa(TgbCobranca& ACobranca, LinhasArquivo& ARemessa)
{
    ARemessa.Clear();
    const TgbTituloList& titulos = ACobranca.Titulos;
    if (titulos.Count() == 0)
        throw kavro::Error(mensagens::texto(mensagens::SemTitulosRemessa));
    ARemessa.Reserve(titulos.Count() + 2, 400);
    const TgbTitulo& primeiro = titulos[0];
    const TgbContaBancaria& contaHeader = primeiro.Cedente.ContaBancaria;
    Registro header(400);
    // Positions count from 1 and both ends are included, so 27 to 30 is four characters. Positions
    // the chain does not name, such as 43 to 46, keep what Registro put there.
    header.Literal(1, "01REMESSA01")
        .X(12, 26, "COBRANCA")
        .N(27, 30, contaHeader.CodigoAgenciaUtf8())
        .N(31, 41, contaHeader.NumeroContaUtf8())
        .X(42, 42, contaHeader.DigitoContaUtf8())
        .X(47, 76, primeiro.Cedente.NomeUtf8())
        .N(77, 79, contaHeader.Banco.CodigoUtf8())
        .X(80, 94, "C ECON FEDERAL")
        .DataDDMMAA(95, ACobranca.DataArquivo.date())
        .N(390, 394, ACobranca.NumeroArquivo)
        .Literal(395, "000001");
    ARemessa.Adicionar(header.texto());

    // The header is record 1, and the increment comes before each use: with three titles the
    // details get 2, 3 and 4 and the trailer 5, matching the Count() + 2 lines reserved.
    int sequencia = 1;
    Montagem digito;
    for (const TgbTitulo& t : titulos) {
        // The header has already taken its account from the first title; this check on every
        // title, the first included, keeps another bank's titles out of a finished file.
        if (!TituloDoBanco(t, CodigoCaixa400))
            throw kavro::Error(mensagens::texto(mensagens::TituloDeOutroBanco).arg(QLatin1String(CodigoCaixa400), NomeCaixa400));
        // Must run before the record is built, since the due date goes to 121 and the document
        // date to 151.
        ExigirDatas(t);
        const TgbContaBancaria& conta = t.Cedente.ContaBancaria;
        Registro d(400);
        // The nosso número fills 63 to 72 and its check digit follows at 73. SeuNumero goes in
        // twice, with 25 places at 38 and 10 at 111; the return reader takes it from the longer
        // field.
        d.Literal(1, "1")
            .Literal(2, InscricaoDoisDigitos(t.Cedente.TipoInscricao))
            .N(4, 17, t.Cedente.NumeroCPFCGCUtf8())
            .N(18, 21, conta.CodigoAgenciaUtf8())
            .N(22, 32, conta.NumeroContaUtf8())
            .X(33, 33, conta.DigitoContaUtf8())
            .Literal(36, "00")
            .X(38, 62, t.SeuNumeroUtf8())
            .N(63, 72, t.NossoNumeroUtf8())
            .N(73, 73, digitoNossoNumero(t, digito))
            .X(77, 106, InstrucoesComoTexto(t))
            .N(107, 108, t.CarteiraUtf8())
            .Literal(109, "01")
            .X(111, 120, t.SeuNumeroUtf8())
            .DataDDMMAA(121, t.DataVencimento)
            .Valor(127, 139, t.ValorDocumento)
            .N(140, 142, conta.Banco.CodigoUtf8())
            .Zeros(143, 147)
            .Literal(148, "09")
            .Literal(150, "N")
            .DataDDMMAA(151, t.DataDocumento)
            .Zeros(161, 218)
            .Literal(219, InscricaoDoisDigitos(t.Sacado.TipoInscricao))
            .N(221, 234, t.Sacado.NumeroCPFCGCUtf8())
            .X(235, 274, t.Sacado.NomeUtf8())
            .Zeros(352, 367)
            .Literal(390, "0000")
            .Literal(394, "1")
            .N(395, 400, ++sequencia);
        // The address starts right after the payer's name, which ends at 274, and must be in place
        // before the record's text is added.
        EscreverEnderecoSacado(d, 275, 12, t.Sacado.Endereco);
        ARemessa.Adicionar(d.texto());
    }
    Registro trailer(400);
    trailer.Literal(1, "9").N(395, 400, ++sequencia);
    ARemessa.Adicionar(trailer.texto());
    return true;
}

bool LerRetornoCnab400Caixa(TgbCobranca& ACobranca, const LinhasArquivo& ARetorno)
{
    // Cleared before any check, so a refused return leaves no titles of an earlier file behind.
    ACobranca.Titulos.Clear();
    if (ARetorno.isEmpty())
        throw kavro::Error(mensagens::texto(mensagens::RetornoVazio));
    const QString& arquivo = ACobranca.NomeArquivo;
    const std::string_view primeira = ARetorno[0];
    // The length is settled before any field is read. The layout is recorded as laOutro before the
    // throw, so the collection keeps that verdict after the exception.
    if (primeira.size() != 400) {
        ACobranca.LayoutArquivo = laOutro;
        throw kavro::Error(mensagens::texto(mensagens::TamanhoDiferente400).arg(static_cast<qsizetype>(primeira.size())));
    }
    ACobranca.LayoutArquivo = laCNAB400;
    const LeitorRegistro header(arquivo, 1, primeira);
    if (Trecho(primeira, 0, 19) != "02RETORNO01COBRANCA")
        throw kavro::Error(mensagens::texto(mensagens::NaoERetornoCnab400).arg(arquivo));
    // Trecho counts from 0 and takes a length: offset 76 with 3 characters is positions 77 to 79,
    // where the remittance header also writes the bank code.
    if (Trecho(primeira, 76, 3) != CodigoCaixa400)
        throw kavro::Error(mensagens::texto(mensagens::RetornoDeOutroBanco).arg(QLatin1String(CodigoCaixa400), NomeCaixa400));
    const QLatin1StringView nomeCedente = header.TextoAparado(47, 76, "Nome do cedente");
    const QDate data = header.DataDDMMAA(95, "DataArquivo");
    // A date that is not valid becomes a null QDateTime, so no earlier file's date survives.
    ACobranca.DataArquivo = data.isValid() ? data.startOfDay() : QDateTime();
    ACobranca.NumeroArquivo = static_cast<int>(header.Numero(390, 394, "NumeroArquivo", true));

    // One working title for every detail; each field of the layout is written for each record.
    TgbTitulo t;
    t.Cedente.SetNome(nomeCedente);
    t.Cedente.ContaBancaria.Banco.SetCodigo(QLatin1String(CodigoCaixa400));
    // Assign every field unconditionally here: the title is reused, so a skipped assignment would
    // leave the previous record's value in it.
    LerDetalhesCnab400(ACobranca, ARetorno, t, [](const LeitorRegistro& d, TgbTitulo& t) {
        TgbContaBancaria& conta = t.Cedente.ContaBancaria;
        const std::string_view inscricao = d.Bruto(2, 3, "TipoInscricao");
        t.Cedente.TipoInscricao = inscricao == "01" ? tiPessoaFisica : inscricao == "02" ? tiPessoaJuridica : tiOutro;
        t.Cedente.SetNumeroCPFCGC(d.Texto(4, 17, "NumeroCPFCGC"));
        conta.SetCodigoAgencia(d.Texto(18, 21, "CodigoAgencia"));
        conta.SetNumeroConta(d.Texto(22, 32, "NumeroConta"));
        conta.SetDigitoConta(d.Texto(33, 33, "DigitoConta"));
        t.SetSeuNumero(d.Texto(38, 62, "SeuNumero"));
        t.SetNossoNumero(d.Texto(63, 72, "NossoNumero"));
        t.TipoOcorrencia = ocorrenciaLida400(d.Numero(80, 82, "TipoOcorrencia"));
        t.SetMotivoRejeicaoComando(d.Texto(80, 82, "MotivoRejeicaoComando"));
        t.SetCarteira(d.Texto(107, 108, "Carteira"));
        LerValoresCnab400(d, t);
        t.DataCredito = d.DataDDMMAA(294, "DataCredito");
        t.Sacado.SetNome(d.Texto(325, 354, "Nome do sacado"));
    });
    return true;
}

} // namespace kavro::banking
