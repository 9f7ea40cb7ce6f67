#include "SlipTestSupport.h"

namespace kavro::banking::testes {

void preencherBoleto(TgbTitulo& t, const QString& banco)
{
    TgbContaBancaria& c = t.Cedente.ContaBancaria;
    c.Banco.SetCodigo(banco);
    c.SetCodigoAgencia(QStringLiteral("1234"));
    c.SetDigitoAgencia(QStringLiteral("5"));
    c.SetPostoAgencia(QStringLiteral("07"));
    c.SetNumeroConta(QStringLiteral("56789"));
    c.SetDigitoConta(QStringLiteral("0"));
    c.SetTipoConta(QStringLiteral("03"));
    c.SetNumeroContrato(QStringLiteral("3456789"));
    c.SetDigitoContrato(QStringLiteral("1"));
    c.SetCIP(QStringLiteral("865"));
    t.Cedente.SetCodigoCedente(QStringLiteral("7654321"));
    t.Cedente.SetDigitoCodigoCedente(QStringLiteral("9"));
    t.Cedente.SetCodigoConvenio(QStringLiteral("1234567"));
    t.Cedente.SetCodigoEmpresaBanco(QStringLiteral("87654321"));
    t.Cedente.SetNome(QStringLiteral("Frigorífico Serra Azul Ltda"));
    t.Cedente.SetRazaoSocial(QStringLiteral("Frigorífico Serra Azul Ltda"));
    t.Cedente.SetNumeroCPFCGC(QStringLiteral("12345678000195"));
    t.Cedente.TipoInscricao = tiPessoaJuridica;
    t.Sacado.SetNome(QStringLiteral("Açougue São João"));
    t.Sacado.TipoInscricao = tiPessoaFisica;
    t.Sacado.SetNumeroCPFCGC(QStringLiteral("12345678909"));
    t.Sacado.Endereco.SetRua(QStringLiteral("Rua das Flores"));
    t.Sacado.Endereco.SetNumero(QStringLiteral("120"));
    t.Sacado.Endereco.SetComplemento(QStringLiteral("Sala 2"));
    t.Sacado.Endereco.SetBairro(QStringLiteral("Centro"));
    t.Sacado.Endereco.SetCidade(QStringLiteral("Chapecó"));
    t.Sacado.Endereco.SetEstado(QStringLiteral("SC"));
    t.Sacado.Endereco.SetCEP(QStringLiteral("89801000"));
    t.SetCarteira(QStringLiteral("09"));
    t.SetNossoNumero(QStringLiteral("1234567"));
    t.SetNumeroDocumento(QStringLiteral("NF4521/1"));
    t.EspecieDocumento = edDuplicataMercantil;
    t.DataDocumento = QDate(2025, 2, 10);
    t.DataVencimento = QDate(2025, 3, 10);
    t.ValorDocumento = Currency::fromCents(123450);
    t.SetParcela(QStringLiteral("001"));
    t.SetDataJuliana(QStringLiteral("0695"));
    t.CobrancaRegistrada = 1;
}

const report::TextItem* acharTexto(const report::Page& page, const QString& texto)
{
    for (const report::DrawCommand& c : page.commands)
        if (const auto* t = std::get_if<report::TextItem>(&c); t && t->text == texto)
            return t;
    return nullptr;
}

} // namespace kavro::banking::testes
