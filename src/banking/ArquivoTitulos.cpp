#include "banking/ArquivoTitulos.h"

#include "platform/core/CheckDigits.h"
#include "banking/Mensagens.h"
#include "platform/core/Exceptions.h"

namespace kavro::banking::arquivos {

void ExigirDatas(const TgbTitulo& t)
{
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
    std::string codigo(3, '0');
    AjustarCampo(t.Cedente.ContaBancaria.Banco.CodigoUtf8(), 3, false, '0', codigo.data());
    return codigo;
}

std::string RuaNumeroComplemento(const TgbEndereco& e)
{
    std::string r(e.RuaUtf8());
    r += ' ';
    r += e.NumeroUtf8();
    r += ' ';
    r += e.ComplementoUtf8();
    return r;
}

std::string InstrucoesComoTexto(const TgbTitulo& t)
{
    std::string r;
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
    case tiOutro: break;
    }
    return "03";
}

void EscreverEnderecoSacado(Registro& r, int de, int larguraBairro, const TgbEndereco& e)
{
    const int bairro = de + 40;
    const int cep = bairro + larguraBairro;
    r.X(de, de + 39, RuaNumeroComplemento(e))
        .X(bairro, cep - 1, e.BairroUtf8())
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
    ACobranca.Titulos.Reserve(ultima - 1);
    for (int i = 1; i < ultima; ++i) {
        const LeitorRegistro d(ACobranca.NomeArquivo, i + 1, ARetorno[i]);
        if (Trecho(d.Linha(), 0, 1) != "1")
            continue;
        APreencher(d, ATrabalho);
        ACobranca.Titulos.Add(ATrabalho);
    }
}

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
