/*
 * Supplies what bank file writers and readers share for titles: refusals thrown as kavro::Error,
 * the bank code test, text pieces, and the CNAB 400 detail loop. A writer checks a title first and
 * then has its pieces put into a Registro at given positions. A reader hands its lines and a
 * callback to LerDetalhesCnab400, and the callback can leave the common amounts to
 * LerValoresCnab400. Nothing is kept between calls; the only shared object is the working title
 * that the caller passes in.
 */
#include "banking/ArquivoTitulos.h"

#include "platform/core/CheckDigits.h"
#include "banking/Mensagens.h"
#include "banking/Montagem.h"
#include "platform/core/BytesCurtos.h"
#include "platform/core/Exceptions.h"

#include <cstring>

namespace kavro::banking::arquivos {

void ExigirDatas(const TgbTitulo& t)
{
    // The due date is tested first, so a title lacking both dates is reported for its due date.
    const char* falta = !t.DataVencimento.isValid()  ? mensagens::DataVencimentoTexto
                      : !t.DataDocumento.isValid() ? mensagens::DataDocumentoTexto
                                                   : nullptr;
    if (falta)
        throw kavro::Error(mensagens::texto(mensagens::DataNaoInformadaRemessa).arg(t.NossoNumero(), mensagens::texto(falta)));
}

void OcorrenciaInvalida(const TgbTitulo& t)
{
    throw kavro::Error(mensagens::texto(mensagens::OcorrenciaInvalida).arg(t.NossoNumero(), t.SeuNumero()));
}

std::string CodigoBancoTitulo(const TgbTitulo& t)
{
    // AjustarCampo writes straight into this buffer, so its length must equal the width passed, 3.
    // A code "1" comes out as "001".
    std::string codigo(3, '0');
    AjustarCampo(t.Cedente.ContaBancaria.Banco.CodigoUtf8(), 3, false, '0', codigo.data());
    return codigo;
}

bool TituloDoBanco(const TgbTitulo& t, std::string_view codigo3)
{
    const std::string_view codigo = t.Cedente.ContaBancaria.Banco.CodigoUtf8();
    // Three ASCII digits are already in fitted form and compare directly. Anything else, such as
    // "1", is fitted first.
    if (codigo.size() == 3 && soDigitosAscii(codigo))
        return codigo == codigo3;
    return CodigoBancoTitulo(t) == codigo3;
}

namespace {

// Rua, a blank, Numero, a blank, Complemento: the payer's street line, fitted into X(ate - de + 1);
// joined on the stack when it fits there (a title a record, 100,000 in a file).
void EscreverRuaNumeroComplemento(Registro& r, int de, int ate, const TgbEndereco& e)
{
    const std::string_view partes[] = {e.RuaUtf8(), " ", e.NumeroUtf8(), " ", e.ComplementoUtf8()};
    std::size_t total = 0;
    for (const std::string_view p : partes)
        total += p.size();
    // Exactly 512 bytes still fit here. The heap string is declared outside the branch because
    // juntos points into it until r.X has run.
    char pilha[512];
    std::string heap;
    char* juntos = pilha;
    if (total > sizeof pilha) {
        heap.resize(total);
        juntos = heap.data();
    }
    std::size_t n = 0;
    for (const std::string_view p : partes) {
        bytes::copiarCurto(juntos + n, p.data(), p.size());
        n += p.size();
    }
    r.X(de, ate, std::string_view(juntos, total));
}

} // namespace

std::string InstrucoesComoTexto(const TgbTitulo& t)
{
    std::string r;
    // The last line gets its CR LF too; a title without instructions gives an empty text.
    for (const QString& linha : t.Instrucoes()) {
        acrescentarUtf8(r, linha);
        r += "\r\n";
    }
    return r;
}

const char* InscricaoDoisDigitos(TTipoInscricao ATipo)
{
    switch (ATipo) {
    case tiPessoaFisica: return "01";
    case tiPessoaJuridica: return "02";
    // Leaves the switch, so tiOutro and a value outside the enumerators both end at "03".
    case tiOutro: break;
    }
    return "03";
}

void EscreverEnderecoSacado(Registro& r, int de, int larguraBairro, const TgbEndereco& e)
{
    // With de 74 and a district of 15, the district takes 114-128, the postal code 129-136, the
    // town 137-151 and the state 152-153.
    const int bairro = de + 40;
    const int cep = bairro + larguraBairro;
    EscreverRuaNumeroComplemento(r, de, de + 39, e);
    r.X(bairro, cep - 1, e.BairroUtf8())
        .Campo(cep, cep + 7, e.CEPUtf8(), true, '0')
        .X(cep + 8, cep + 22, e.CidadeUtf8())
        .Campo(cep + 23, cep + 24, e.EstadoUtf8(), false, ' ');
}

void LerDetalhesCnab400(TgbCobranca& ACobranca, const LinhasArquivo& ARetorno, TgbTitulo& ATrabalho,
                        const std::function<void(const LeitorRegistro&, TgbTitulo&)>& APreencher)
{
    const int ultima = ARetorno.Count() - 1;
    if (ultima < 1 || Trecho(ARetorno[ultima], 0, 1) != "9")
        FalharSemTrailer(ACobranca.NomeArquivo, ultima + 1, ARetorno[ultima]);
    // Header and trailer are not titles: 10 lines give ultima 9 and room for 8.
    ACobranca.Titulos.Reserve(ultima - 1);
    for (int i = 1; i < ultima; ++i) {
        const LeitorRegistro d(ACobranca.NomeArquivo, i + 1, ARetorno[i]);
        if (Trecho(d.Linha(), 0, 1) != "1")
            continue;
        // ATrabalho is not reset between details. What the caller set beforehand reaches each
        // title, and a field that APreencher skips keeps the value of the detail before.
        APreencher(d, ATrabalho);
        ACobranca.Titulos.Add(ATrabalho);
    }
}

// Positions count from 1 and include both ends. Only these amounts are set; the other fields are
// the callback's task.
void LerValoresCnab400(const LeitorRegistro& d, TgbTitulo& t)
{
    t.ValorDocumento = d.Centavos(153, 165, "ValorDocumento");
    t.ValorDespesaCobranca = d.Centavos(176, 188, "ValorDespesaCobranca");
    t.ValorIOF = d.Centavos(215, 227, "ValorIOF");
    t.ValorAbatimento = d.Centavos(228, 240, "ValorAbatimento");
    t.ValorDesconto = d.Centavos(241, 253, "ValorDesconto");
    t.ValorMoraJuros = d.Centavos(267, 279, "ValorMoraJuros");
    t.ValorOutrosCreditos = d.Centavos(280, 292, "ValorOutrosCreditos", true);
}

} // namespace kavro::banking::arquivos
