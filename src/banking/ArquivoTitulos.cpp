#include "banking/ArquivoTitulos.h"

#include "banking/CheckDigits.h"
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

} // namespace kavro::banking::arquivos
