/*
 * Writes and reads 400-character collection files for the bank whose rule object is passed in,
 * which supplies the code and name used in records, checks and messages. The small functions at
 * the top translate between the engine's enumerations and the two-digit codes of the layout;
 * remittance and return codes are separate sets. The writer goes through header, details and
 * trailer with one running number. The reader checks the header's signature and bank, then passes
 * LerDetalhesCnab400 a working title and a lambda that fills it from a record.
 */
#include "banking/Cnab400Itau.h"

#include "banking/ArquivoTitulos.h"
#include "banking/Mensagens.h"
#include "banking/gbCobranca.h"
#include "banking/gbRegraBanco.h"
#include "platform/core/Exceptions.h"

namespace kavro::banking {

using namespace arquivos;

namespace {

// Instruction code for positions 109 and 110. Only remittance occurrences have one; for the others
// the default hands over to OcorrenciaInvalida, which must not return, because no value follows
// it.
const char* codigoInstrucao(const TgbTitulo& t)
{
    switch (t.TipoOcorrencia) {
    case toRemessaRegistrar: return "01";
    case toRemessaBaixar: return "02";
    case toRemessaConcederAbatimento: return "04";
    case toRemessaCancelarAbatimento: return "05";
    case toRemessaAlterarVencimento: return "06";
    case toRemessaAlterarNumeroControle: return "08";
    case toRemessaProtestar: return "09";
    case toRemessaCancelarInstrucaoProtesto: return "18";
    case toRemessaDispensarJuros: return "47";
    default: OcorrenciaInvalida(t);
    }
}

// Several species share a code, so the mapping cannot be fully undone: edDuplicataServicoIndicacao
// is written as 08, and especieLida turns 08 into edDuplicataServico. Species without a code of
// their own go out as 99.
const char* codigoEspecieItau(TEspecieDocumento especie)
{
    switch (especie) {
    case edDuplicataMercantil:
    case edDuplicataMercantialIndicacao: return "01";
    case edNotaPromissoria:
    case edNotaPromissoriaRural: return "02";
    case edNotaSeguro: return "03";
    case edMensalidadeEscolar: return "04";
    case edRecibo: return "05";
    case edContrato: return "06";
    case edCosseguros: return "07";
    case edDuplicataServico:
    case edDuplicataServicoIndicacao: return "08";
    case edLetraCambio: return "09";
    case edNotaDebito: return "13";
    default: return "99";
    }
}

// Inverse of codigoEspecieItau as far as the codes allow; a code added there needs its pair in
// this table too.
TEspecieDocumento especieLida(std::string_view codigo)
{
    static const std::pair<const char*, TEspecieDocumento> especies[] = {
        {"01", edDuplicataMercantil}, {"02", edNotaPromissoria}, {"03", edNotaSeguro}, {"04", edMensalidadeEscolar},
        {"05", edRecibo},             {"06", edContrato},        {"07", edCosseguros}, {"08", edDuplicataServico},
        {"09", edLetraCambio},        {"13", edNotaDebito},
    };
    // The comparison is on text, both characters included: "01" matches, while " 1" or "1" falls
    // through to edOutros.
    for (const auto& [texto, especie] : especies) {
        if (codigo == texto)
            return especie;
    }
    return edOutros; // blank, 99 or any other code
}

// These numbers are not those of codigoInstrucao: 06 sent asks for a new due date, while 6
// received means the title was paid; 02 sent asks for a write-off, while 2 received confirms the
// registration. Never share one table between the two directions.
TTipoOcorrencia ocorrenciaLidaItau(std::int64_t codigo)
{
    switch (codigo) {
    case 2: return toRetornoRegistroConfirmado;
    case 3: return toRetornoRegistroRecusado;
    case 6:
    case 8: return toRetornoLiquidado;
    case 9: return toRetornoBaixado;
    case 11: return toRetornoTituloEmSer;
    case 12: return toRetornoAbatimentoConcedido;
    case 13: return toRetornoAbatimentoCancelado;
    case 14: return toRetornoVencimentoAlterado;
    case 16:
    case 17: return toRetornoComandoRecusado;
    case 19: return toRetornoRecebimentoInstrucaoProtestar;
    case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
    case 23: return toRetornoEncaminhadoACartorio;
    case 32: return toRetornoProtestado;
    case 34:
    case 45: return toRetornoDespesasProtesto;
    case 35:
    case 46: return toRetornoDespesasSustacaoProtesto;
    // The list has gaps on purpose of the switch: 32, 34, 35, 45 and 46 have cases of their own
    // above, and 31 or 47, in no case, go to the default.
    case 26: case 27: case 28: case 29: case 30: case 33: case 36: case 37: case 38: case 39: case 40:
    case 41: case 42: case 43: case 44: case 48: case 51: case 52: case 53: case 54: case 55: case 56:
        return toRetornoDebitoTarifas;
    default: return toRetornoOutrasOcorrencias;
    }
}

// Needs the exact two characters; blanks or any other text give tiOutro instead of an error.
TTipoInscricao inscricaoLida(std::string_view codigo)
{
    return codigo == "01" ? tiPessoaFisica : codigo == "02" ? tiPessoaJuridica : tiOutro;
}

} // namespace

bool GerarRemessaCnab400Itau(const TgbRegraBanco& ABanco, TgbCobranca& ACobranca, LinhasArquivo& ARemessa)
{
    ARemessa.Clear();
    if (ACobranca.Titulos.Count() == 0)
        throw kavro::Error(mensagens::texto(mensagens::SemTitulosRemessa));
    // The code is kept as bytes for the records and for TituloDoBanco; the name stays a QString
    // for the messages and is converted once for the header.
    const std::string codigo = ABanco.Codigo().toStdString();
    const QString nome = ABanco.GetNomeBanco();
    ARemessa.Reserve(ACobranca.Titulos.Count() + 2, 400);

    const TgbTitulo& primeiro = ACobranca.Titulos[0];
    const TgbContaBancaria& contaHeader = primeiro.Cedente.ContaBancaria;
    Registro header(400);
    // The account takes five places here, 33 to 37, after a fixed "00", with its digit at 38. The
    // details repeat the same arrangement at 22 to 29.
    header.Literal(1, "01REMESSA01")
        .X(12, 26, "COBRANCA")
        .N(27, 30, contaHeader.CodigoAgenciaUtf8())
        .Literal(31, "00")
        .N(33, 37, contaHeader.NumeroContaUtf8())
        .X(38, 38, contaHeader.DigitoContaUtf8())
        .X(47, 76, primeiro.Cedente.NomeUtf8())
        .N(77, 79, codigo)
        .X(80, 94, nome.toStdString())
        .DataDDMMAA(95, ACobranca.DataArquivo.date())
        .Literal(395, "000001");
    ARemessa.Adicionar(header.texto());

    // Counts the header as record 1. For two titles the details carry 2 and 3 and the trailer 4.
    int sequencia = 1;
    for (const TgbTitulo& t : ACobranca.Titulos) {
        // Checked title by title against the rule object's code, because the header speaks for the
        // whole file with that one code.
        if (!TituloDoBanco(t, codigo))
            throw kavro::Error(mensagens::texto(mensagens::TituloDeOutroBanco).arg(ABanco.Codigo(), nome));
        // Guards the due date and document date written below, at 121 and 151.
        ExigirDatas(t);
        const TgbContaBancaria& conta = t.Cedente.ContaBancaria;
        Registro d(400);
        // SeuNumero goes to 38 to 62, the field the return reader takes it back from, while 111 to
        // 120 carries NumeroDocumento. Acceptance is "A" only for adSim; any other value gives
        // "N". An occurrence with no instruction code stops the file here, through
        // codigoInstrucao.
        d.Literal(1, "1")
            .Literal(2, InscricaoDoisDigitos(t.Cedente.TipoInscricao))
            .N(4, 17, t.Cedente.NumeroCPFCGCUtf8())
            .N(18, 21, conta.CodigoAgenciaUtf8())
            .Literal(22, "00")
            .N(24, 28, conta.NumeroContaUtf8())
            .X(29, 29, conta.DigitoContaUtf8())
            .X(38, 62, t.SeuNumeroUtf8())
            .N(63, 70, t.NossoNumeroUtf8())
            .Zeros(71, 83)
            .N(84, 86, t.CarteiraUtf8())
            .Literal(108, "I")
            .Literal(109, codigoInstrucao(t))
            .X(111, 120, t.NumeroDocumentoUtf8())
            .DataDDMMAA(121, t.DataVencimento)
            .Valor(127, 139, t.ValorDocumento)
            .N(140, 142, codigo)
            .Zeros(143, 147)
            .Literal(148, codigoEspecieItau(t.EspecieDocumento))
            .Literal(150, t.AceiteDocumento == adSim ? "A" : "N")
            .DataDDMMAA(151, t.DataDocumento)
            .Valor(161, 173, t.ValorMoraJuros)
            .DataDDMMAA(174, t.DataDesconto)
            .Valor(180, 192, t.ValorDesconto)
            .Valor(193, 205, t.ValorIOF)
            .Valor(206, 218, t.ValorAbatimento)
            .Literal(219, InscricaoDoisDigitos(t.Sacado.TipoInscricao))
            .N(221, 234, t.Sacado.NumeroCPFCGCUtf8())
            .X(235, 264, t.Sacado.NomeUtf8())
            .N(395, 400, ++sequencia);
        // The payer's name ends at 264 and the address begins at 275, so the chain above leaves
        // 265 to 274 untouched.
        EscreverEnderecoSacado(d, 275, 12, t.Sacado.Endereco);
        ARemessa.Adicionar(d.texto());
    }

    // Holds just the record type and the closing number, which equals the count of lines in the
    // file.
    Registro trailer(400);
    trailer.Literal(1, "9").N(395, 400, ++sequencia);
    ARemessa.Adicionar(trailer.texto());
    return true;
}

bool LerRetornoCnab400Itau(const TgbRegraBanco& ABanco, TgbCobranca& ACobranca, const LinhasArquivo& ARetorno)
{
    // Emptied before the checks, so titles of an earlier return do not remain when this one is
    // refused.
    ACobranca.Titulos.Clear();
    if (ARetorno.isEmpty())
        throw kavro::Error(mensagens::texto(mensagens::RetornoVazio));
    const QString& arquivo = ACobranca.NomeArquivo;
    const std::string codigo = ABanco.Codigo().toStdString();

    // The file name and line number go in with the text so that a field error can say where it
    // happened.
    const LeitorRegistro header(arquivo, 1, ARetorno[0]);
    if (Trecho(header.Linha(), 0, 19) != "02RETORNO01COBRANCA")
        throw kavro::Error(mensagens::texto(mensagens::NaoERetorno).arg(arquivo));
    // The length test must come first: it short-circuits, so a header shorter than 79 characters
    // is refused as another bank's return and Bruto is never asked for positions it lacks.
    if (header.Linha().size() < 79 || header.Bruto(77, 79, "Codigo do banco") != codigo)
        throw kavro::Error(mensagens::texto(mensagens::RetornoDeOutroBanco).arg(ABanco.Codigo(), ABanco.GetNomeBanco()));
    const QLatin1StringView nomeCedente = header.TextoAparado(47, 76, "Nome do cedente");
    const QDate data = header.DataDDMMAA(95, "DataArquivo");
    // An invalid date is stored as a null QDateTime, replacing whatever the collection held.
    ACobranca.DataArquivo = data.isValid() ? data.startOfDay() : QDateTime();
    // The return header has the file number at 109 to 113, not at 390 to 394 as in the Caixa
    // layout.
    ACobranca.NumeroArquivo = static_cast<int>(header.Numero(109, 113, "NumeroArquivo", true));

    // One working title for every detail; each field of the layout is written for each record.
    TgbTitulo t;
    t.Cedente.SetNome(nomeCedente);
    t.Cedente.ContaBancaria.Banco.SetCodigo(ABanco.Codigo());
    // The lambda sets no payer registration type, so this value holds for all the titles read.
    t.Sacado.TipoInscricao = tiOutro;
    // The title is reused between records, so assignments here must stay unconditional; one that
    // is skipped would carry over the previous record's value.
    LerDetalhesCnab400(ACobranca, ARetorno, t, [](const LeitorRegistro& d, TgbTitulo& t) {
        TgbContaBancaria& conta = t.Cedente.ContaBancaria;
        t.Cedente.TipoInscricao = inscricaoLida(d.Bruto(2, 3, "TipoInscricao"));
        t.Cedente.SetNumeroCPFCGC(d.Texto(4, 17, "NumeroCPFCGC"));
        conta.SetCodigoAgencia(d.Texto(18, 21, "CodigoAgencia"));
        conta.SetNumeroConta(d.Texto(24, 28, "NumeroConta"));
        // The same five digits serve as account number and as assignor code, and the digit at 29
        // is likewise stored in both places.
        t.Cedente.SetCodigoCedente(d.Texto(24, 28, "NumeroConta"));
        conta.SetDigitoConta(d.Texto(29, 29, "DigitoConta"));
        t.Cedente.SetDigitoCodigoCedente(d.Texto(29, 29, "DigitoConta"));
        t.SetSeuNumero(d.Texto(38, 62, "SeuNumero"));
        t.SetNossoNumero(d.Texto(63, 70, "NossoNumero"));
        t.SetCarteira(d.Texto(83, 85, "Carteira"));
        // Read as a number, so "06" reaches the switch as 6 and becomes toRetornoLiquidado.
        t.TipoOcorrencia = ocorrenciaLidaItau(d.Numero(109, 110, "TipoOcorrencia"));
        t.EspecieDocumento = especieLida(d.Bruto(174, 175, "EspecieDocumento"));
        LerValoresCnab400(d, t);
        // The credit date starts at 296 here and at 294 in the Caixa layout, which is why each
        // reader fetches it itself, apart from LerValoresCnab400.
        t.DataCredito = d.DataDDMMAA(296, "DataCredito");
        t.Sacado.SetNome(d.Texto(325, 354, "Nome do sacado"));
    });
    return true;
}

} // namespace kavro::banking
