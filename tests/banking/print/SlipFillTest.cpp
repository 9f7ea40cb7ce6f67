// What a title's slip prints: layout choice, the nosso-número check, bank variants, filling rules.
#include "SlipTestSupport.h"

#include "platform/core/CheckDigits.h"
#include "banking/print/gbBoletoLayout.h"

#include <gtest/gtest.h>

namespace kavro::banking {
namespace {

using testes::preencherBoleto;

// These tests fill a title with sample data, change the fields a case is about, and compare the
// ValoresBoleto that PrepararBoleto returns with the exact texts expected in each area of the
// slip. The tables hold one row per rule, and their loops build a new title for each row so that
// no setting leaks between cases. Bank, registration and correspondent have to be set before the
// values are prepared, because the layout and many of the texts follow from them. Where a rule
// also decides what is drawn, the values go on to MontarBoleto and the first page is searched for
// the text.
const QDate Hoje(2025, 2, 14);

// The layout is chosen anew at each call from the title's current bank and registration, so
// changing either one and calling again can give another layout. The fixed day makes the
// processing date predictable: it prints as 14/02/2025.
ValoresBoleto preparar(TgbTitulo& t)
{
    return PrepararBoleto(t, EscolherLayout(t), Hoje);
}

TEST(SlipFill, ChoosesTheLayoutByBankAndRegistration)
{
    struct Caso {
        const char* banco;
        int registrada;
        TLayoutBoleto layout;
    };
    // Of the banks tried with both flags, 399 changes layout with the registration and 104 keeps
    // its own. Bank 001 without registration still gets the generic TBoleto, so the flag alone
    // does not select TBoletoSemRegistro.
    const Caso casos[] = {
        {"399", 0, TLayoutBoleto::TBoletoSemRegistro}, {"399", 1, TLayoutBoleto::TBoleto},
        {"104", 0, TLayoutBoleto::TBoleto104},         {"104", 1, TLayoutBoleto::TBoleto104},
        {"021", 1, TLayoutBoleto::TBoleto021},         {"001", 0, TLayoutBoleto::TBoleto},
        {"341", 1, TLayoutBoleto::TBoleto},
    };
    for (const Caso& c : casos) {
        TgbTitulo t;
        preencherBoleto(t, QString::fromLatin1(c.banco));
        t.CobrancaRegistrada = c.registrada;
        EXPECT_EQ(EscolherLayout(t), c.layout) << c.banco << " " << c.registrada;
    }
}

// Blank and zero numbers are refused with a fixed message, text that is not a number with a
// conversion error, and a bank code without rules with the engine's general error.
TEST(SlipFill, RefusesAnUnusableNossoNumero)
{
    // The check goes by numeric value, not by text: "0000000" and "0,0", with its decimal comma,
    // both count as zero. The message still quotes the number as it was typed.
    for (const char* nosso : {"", "0", "0000000", "0,0"}) {
        TgbTitulo t;
        preencherBoleto(t, QStringLiteral("001"));
        t.SetNossoNumero(QString::fromUtf8(nosso));
        try {
            preparar(t);
            // A plain failure record lets the loop go on to the remaining numbers, where FAIL
            // would leave the test at the first one.
            ADD_FAILURE() << "no error for " << nosso;
        } catch (const kavro::Error& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("Nosso Número em branco ou Inválido (") + QString::fromUtf8(nosso) + QStringLiteral(")!"));
        }
    }
    TgbTitulo t;
    preencherBoleto(t, QStringLiteral("001"));
    t.SetNossoNumero(QStringLiteral("12A4"));
    EXPECT_THROW(preparar(t), ErroConversao);
    // The number is valid this time, which leaves the bank code as the reason for the error. The
    // refill stands outside the check, so an error raised there would not count as the expected
    // one.
    preencherBoleto(t, QStringLiteral("999"));
    t.SetNossoNumero(QStringLiteral("1234"));
    EXPECT_THROW(preparar(t), kavro::Error);
}

TEST(SlipFill, BankHeadersCodesAndCaptions)
{
    struct Caso {
        const char* banco;
        const char* correspondente;
        const char* comprovante;   // bank code with digit in the delivery receipt
        const char* outras;        // and in the other areas
        const char* legenda;       // payment-place caption of the compensation form; "" = default naming the bank
        bool logo;
        bool nomeComLogo;
    };
    // The two code columns differ for 094 alone, which prints 094-9 on the delivery receipt and
    // 094-1 elsewhere. The digit can also depend on the correspondent: 237 prints 237-2 with 229
    // but 237-4 with 707.
    const Caso casos[] = {
        {"001", "", "001-9", "001-9", "Local de Pagamento", false, false},
        {"021", "", "021-3", "021-3", "Local de Pagamento (Pagável preferencialmente em qualquer agência até o vencimento)", true, false},
        {"104", "", "104-0", "104-0", "Local de Pagamento", true, false},
        {"094", "", "094-9", "094-1", "", true, false},
        {"237", "229", "237-2", "237-2", "Local de Pagamento", false, false},
        {"237", "707", "237-4", "237-4", "Local de Pagamento", false, false},
        {"329", "", "329-8", "329-8", "Local de Pagamento", true, false},
        {"748", "", "748-X", "748-X", "", true, false},
        {"341", "", "341-7", "341-7", "Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)", true, false},
        {"399", "", "399-9", "399-9", "Local de Pagamento (Pagar preferencialmente em agência do HSBC)", true, true},
        {"356", "", "356-5", "356-5", "", true, true},
        {"409", "", "409-0", "409-0", "Local de Pagamento:   Até o vencimento pagável em qualquer Banco.", false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        TgbTitulo t;
        preencherBoleto(t, QString::fromLatin1(c.banco));
        t.Cedente.ContaBancaria.SetBancoCorrespondente(QString::fromLatin1(c.correspondente));
        const ValoresBoleto v = preparar(t);
        const QString nome = t.Cedente.ContaBancaria.Banco.Nome();
        EXPECT_EQ(v.comprovante.codigoBanco, QString::fromLatin1(c.comprovante));
        // A header never goes without identification: the name is left out just when a picture
        // stands there and nomeComLogo is false. So 001 prints its name, 104 its picture, and 399
        // both.
        for (const AreaBoleto* a : {&v.recibo, &v.ficha, &v.compensacao}) {
            EXPECT_EQ(a->codigoBanco, QString::fromLatin1(c.outras));
            EXPECT_EQ(a->logo.isEmpty(), !c.logo);
            EXPECT_EQ(a->nomeBanco.isEmpty(), c.logo && !c.nomeComLogo);
        }
        // An empty caption in the table stands for the default one. It is built with the name the
        // title itself holds, so the test does not fix how a bank's name is spelt.
        const QString legenda = *c.legenda ? QString::fromUtf8(c.legenda)
                                           : QStringLiteral("Local de Pagamento (Pagável preferencialmente em qualquer Agência ") + nome + u')';
        EXPECT_EQ(v.compensacao.legendaLocal, legenda);
    }
}

TEST(SlipFill, NameAndPaymentPlaceSizes)
{
    struct Caso {
        const char* banco;
        double ptNome, ptLocal;
        bool maiusculo;
    };
    // Each row departs from the usual 10 and 8 points and upper case in at most one respect: 001
    // has a smaller payment place, 004 a smaller name, and 409 keeps the payment place as typed.
    // Upper case has to cover accented letters too, as in PAGÁVEL.
    for (const Caso& c : {Caso{"001", 10, 7, true}, Caso{"004", 8, 8, true}, Caso{"409", 10, 8, false},
                          Caso{"237", 10, 8, true}}) {
        SCOPED_TRACE(c.banco);
        TgbTitulo t;
        preencherBoleto(t, QString::fromLatin1(c.banco));
        t.SetLocalPagamento(QStringLiteral("Pagável em qualquer banco"));
        const ValoresBoleto v = preparar(t);
        EXPECT_EQ(v.recibo.ptNomeBanco, c.ptNome);
        EXPECT_EQ(v.compensacao.ptLocal, c.ptLocal);
        EXPECT_EQ(v.compensacao.localPagamento,
                  c.maiusculo ? QStringLiteral("PAGÁVEL EM QUALQUER BANCO") : QStringLiteral("Pagável em qualquer banco"));
    }
}

TEST(SlipFill, BeneficiaryByCorrespondentAndLayout)
{
    // The beneficiary prints in upper case here, while the instruction lines for correspondent 320
    // keep the name as it was entered.
    const QString nome = QStringLiteral("FRIGORÍFICO SERRA AZUL LTDA");
    const QString daycoval = nome + QStringLiteral(" / BANCO DAYCOVAL S.A");
    const QString cnpj = nome + QStringLiteral("      CNPJ: 12345678000195");
    struct Caso {
        const char* banco;
        const char* correspondente;
        bool comNumero;
        QString comprovante, recibo, ficha, compensacao;
    };
    // Correspondent 707 adds its bank to all four areas of the generic layout, but to the
    // registration form alone on 021. Correspondent 637 adds the CNPJ everywhere except the
    // delivery receipt.
    const Caso casos[] = {
        {"237", "707", true, daycoval, daycoval, daycoval, daycoval},
        {"021", "707", true, nome, nome, daycoval, nome},
        {"237", "637", true, nome, cnpj, cnpj, cnpj},
        {"237", "637", false, nome, nome, nome, nome},
        {"237", "", true, nome, nome, nome, nome},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.banco) + "/" + c.correspondente);
        TgbTitulo t;
        preencherBoleto(t, QString::fromLatin1(c.banco));
        t.Cedente.ContaBancaria.SetBancoCorrespondente(QString::fromLatin1(c.correspondente));
        // Without a registration number there is nothing to append, so correspondent 637 falls
        // back to the bare name instead of leaving an empty "CNPJ:" label.
        if (!c.comNumero)
            t.Cedente.SetNumeroCPFCGC(QString());
        const ValoresBoleto v = preparar(t);
        EXPECT_EQ(v.comprovante.beneficiario, c.comprovante);
        EXPECT_EQ(v.recibo.beneficiario, c.recibo);
        EXPECT_EQ(v.ficha.beneficiario, c.ficha);
        EXPECT_EQ(v.compensacao.beneficiario, c.compensacao);
    }
}

TEST(SlipFill, InstructionLines)
{
    const QString protesto = QStringLiteral("Protestar em 20/03/2025");
    // An abatement without a date of its own still prints one, 10/03/2025, taken from the filled
    // title. Discount and interest drop the "para pagamento" part in that case, and the protest
    // line disappears altogether.
    const QString abatDue = QStringLiteral("Conceder abatimento de R$ 1.234,50 para pagamento até 10/03/2025");
    const QString abatData = QStringLiteral("Conceder abatimento de R$ 1.234,50 para pagamento até 01/03/2025");
    // A negative discount is printed with its sign and not skipped: -500 cents become R$ -5,00.
    const QString descSem = QStringLiteral("Conceder desconto de R$ -5,00");
    const QString descCom = QStringLiteral("Conceder desconto de R$ -5,00 para pagamento até 05/03/2025");
    const QString jurosSem = QStringLiteral("Cobrar juros de R$ 0,41 por dia de atraso");
    const QString jurosCom = QStringLiteral("Cobrar juros de R$ 0,41 por dia de atraso para pagamento a partir de 11/03/2025");
    const QString propria = QStringLiteral("Não receber após 30 dias");
    struct Caso {
        const char* nome;
        const char* banco;
        int gera;
        bool datas;
        const char* correspondente;
        QStringList esperado;
        // The default lets the rows leave this out. Only the last one sets 0, which bank 399 needs
        // to reach TBoletoSemRegistro.
        int registrada = 1;
    };
    const QString l320a = QStringLiteral("Titulo cedido fiduciariamente, não pagar diretamente a Frigorífico Serra Azul Ltda");
    const QString l320b = QStringLiteral("Frigorífico Serra Azul Ltda CNPJ: 12345678000195");
    const QString l320c = QStringLiteral("Av. Brasil, 900 - 89800000 Passo dos Fortes Chapecó SC");
    // Order matters, since the lists are compared as they stand. Generated lines come before the
    // title's own instruction, except on 329, where they follow it. The lines of correspondent 320
    // come after the own instruction even with generation off, but 021 prints none of them and
    // TBoletoSemRegistro leaves out the first.
    const Caso casos[] = {
        {"not generated", "001", 0, true, "", {propria}},
        {"with dates", "001", 1, true, "", {protesto, abatData, descCom, jurosCom, propria}},
        {"without dates", "001", 1, false, "", {abatDue, descSem, jurosSem, propria}},
        {"329 own first", "329", 1, false, "", {propria, abatDue, descSem, jurosSem}},
        {"320 on TBoleto", "001", 0, true, "320", {propria, l320a, l320b, l320c}},
        {"320 on TBoleto104", "104", 0, true, "320", {propria, l320a, l320b, l320c}},
        {"320 on TBoleto021", "021", 0, true, "320", {propria}},
        {"320 on TBoletoSemRegistro", "399", 0, true, "320", {propria, l320b, l320c}, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TgbTitulo t;
        preencherBoleto(t, QString::fromLatin1(c.banco));
        t.GeraObsevacaoPadraoVariaveis = c.gera;
        t.CobrancaRegistrada = c.registrada;
        t.Cedente.ContaBancaria.SetBancoCorrespondente(QString::fromLatin1(c.correspondente));
        // The address parts feed the third line of correspondent 320, which joins them as street,
        // number, postal code, district, city and state.
        t.Cedente.Endereco.SetRua(QStringLiteral("Av. Brasil"));
        t.Cedente.Endereco.SetNumero(QStringLiteral("900"));
        t.Cedente.Endereco.SetCEP(QStringLiteral("89800000"));
        t.Cedente.Endereco.SetBairro(QStringLiteral("Passo dos Fortes"));
        t.Cedente.Endereco.SetCidade(QStringLiteral("Chapecó"));
        t.Cedente.Endereco.SetEstado(QStringLiteral("SC"));
        t.ValorAbatimento = Currency::fromCents(123450);
        t.ValorDesconto = Currency::fromCents(-500);
        t.ValorMoraJuros = Currency::fromCents(41);
        // The dates are set in the "not generated" row as well, which shows that the zero flag
        // suppresses the lines and not a lack of data.
        if (c.datas) {
            t.DataProtesto = QDate(2025, 3, 20);
            t.DataAbatimento = QDate(2025, 3, 1);
            t.DataDesconto = QDate(2025, 3, 5);
            t.DataMoraJuros = QDate(2025, 3, 11);
        }
        t.SetInstrucoes({propria});
        EXPECT_EQ(preparar(t).instrucoes, c.esperado);
    }
}

TEST(SlipFill, InstructionCaptionsByLayoutAndResponsibility)
{
    const QString beneficiario =
        QStringLiteral("Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do beneficiário.)");
    const QString sacador =
        QStringLiteral("Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do Sacador/Avalista.)");
    const QString caixaBenef = QStringLiteral("Instruções (Texto de Responsabilidade do Beneficiário)");
    const QString caixaSacador = QStringLiteral("Instruções (Texto de Responsabilidade do Sacador/Avalista)");
    // This differs from caixaSacador only by the full stop before the bracket, which 104 prints on
    // the registration form and not in the other two areas. The comparison is exact, so the two
    // must stay separate.
    const QString caixaSacadorFicha = QStringLiteral("Instruções (Texto de Responsabilidade do Sacador/Avalista.)");
    struct Caso {
        const char* banco;
        const char* responsabilidade;
        QString recibo, ficha, compensacao;
    };
    // "S" makes the guarantor responsible; "N" and an empty setting both name the beneficiary.
    const Caso casos[] = {
        {"001", "S", sacador, sacador, sacador},
        {"001", "N", beneficiario, beneficiario, beneficiario},
        {"021", "", beneficiario, beneficiario, beneficiario},
        {"104", "S", caixaSacador, caixaSacadorFicha, caixaSacador},
        {"104", "N", caixaBenef, caixaBenef, caixaBenef},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.banco) + " " + c.responsabilidade);
        TgbTitulo t;
        preencherBoleto(t, QString::fromLatin1(c.banco));
        t.Cedente.ContaBancaria.SetBoletoResponsabilidade(QString::fromLatin1(c.responsabilidade));
        const ValoresBoleto v = preparar(t);
        EXPECT_EQ(v.recibo.legendaInstrucoes, c.recibo);
        EXPECT_EQ(v.ficha.legendaInstrucoes, c.ficha);
        EXPECT_EQ(v.compensacao.legendaInstrucoes, c.compensacao);
    }
}

// The unregistered layout's receipt carries the beneficiary's street and complement, no address line.
TEST(SlipFill, UnregisteredReceiptAddressLines)
{
    TgbTitulo t;
    preencherBoleto(t, QStringLiteral("399"));
    t.CobrancaRegistrada = 0;
    // The one-line address is filled on purpose: the areas must leave it out although the title
    // has it, and print the separate street and complement instead.
    t.Cedente.SetEnderecoCedente(QStringLiteral("Rodovia SC 283, km 5"));
    t.Cedente.Endereco.SetRua(QStringLiteral("Rodovia SC 283"));
    t.Cedente.Endereco.SetComplemento(QStringLiteral("Km 5, Linha Tomazelli"));
    const ValoresBoleto v = preparar(t);
    EXPECT_EQ(v.enderecoCedente, (QStringList{QStringLiteral("Rodovia SC 283"), QStringLiteral("Km 5, Linha Tomazelli")}));
    for (const AreaBoleto* a : {&v.recibo, &v.ficha, &v.compensacao})
        EXPECT_TRUE(a->enderecoBeneficiario.isEmpty());
    // The page is copied because the document it comes from is a temporary. The text items found
    // below point into this copy, so it has to outlive them.
    const report::Page p = MontarBoleto(v)->layout().pages.front();
    for (const QString& linha : v.enderecoCedente) {
        const auto* item = testes::acharTexto(p, linha);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->font.pointSizeF(), 8);
    }
    EXPECT_NE(testes::acharTexto(p, QStringLiteral("Para Uso do Banco")), nullptr);

    // The same bank with registration goes to the generic layout, which does not use these two
    // lines, so the list must come back empty.
    preencherBoleto(t, QStringLiteral("399"));
    t.CobrancaRegistrada = 1;
    EXPECT_TRUE(preparar(t).enderecoCedente.isEmpty());
}

TEST(SlipFill, PayerGuarantorAndValueCells)
{
    struct Caso {
        TTipoInscricao tipo;
        const char* numero;
        const char* esperado;
    };
    // The payer's type selects label and mask: 11 digits become 123.456.789-09 and 14 become
    // 12.345.678/0001-95. Under tiOutro the text prints untouched and without a label.
    for (const Caso& c : {Caso{tiPessoaFisica, "12345678909", "CPF: 123.456.789-09"},
                          Caso{tiPessoaJuridica, "12345678000195", "CNPJ: 12.345.678/0001-95"},
                          Caso{tiOutro, "ISENTO-77", "ISENTO-77"}}) {
        TgbTitulo t;
        preencherBoleto(t, QStringLiteral("001"));
        t.Sacado.TipoInscricao = c.tipo;
        t.Sacado.SetNumeroCPFCGC(QString::fromLatin1(c.numero));
        EXPECT_EQ(preparar(t).sacadoInscricao, QString::fromLatin1(c.esperado));
    }

    TgbTitulo t;
    preencherBoleto(t, QStringLiteral("001"));
    ValoresBoleto v = preparar(t);
    EXPECT_EQ(v.sacadoNome, QStringLiteral("AÇOUGUE SÃO JOÃO"));
    EXPECT_EQ(v.sacadoRua, QStringLiteral("RUA DAS FLORES, 120   SALA 2"));
    EXPECT_EQ(v.sacadoCep, QStringLiteral("89801-000    CENTRO    CHAPECÓ    SC"));
    EXPECT_EQ(v.aceite, QStringLiteral("N"));
    // A title without a discount leaves the cell blank and does not print 0,00.
    EXPECT_EQ(v.desconto, QString());
    EXPECT_EQ(v.valorDocumento, QStringLiteral("1.234,50"));
    EXPECT_EQ(v.dataProcessamento, QStringLiteral("14/02/2025"));
    EXPECT_TRUE(v.legendaAvalista.isEmpty() && v.avalistaNome.isEmpty() && v.avalistaInscricao.isEmpty());
    // The leading space and the two spaces after the document number belong to the expected text.
    // The unregistered slip's title, checked further down, has neither, and both keep the payer's
    // name as entered.
    EXPECT_EQ(v.tituloRelatorio, QStringLiteral(" Cobrança - NF4521/1  ") + t.Cedente.ContaBancaria.Banco.Nome()
                                     + QStringLiteral(" - Sacado: Açougue São João"));

    t.AceiteDocumento = adSim;
    t.DescontoAbatimento = Currency::fromCents(1000);
    t.SacadoAvalista.SetNome(QStringLiteral("Cooperativa Oeste"));
    // The type says natural person while the number has 14 digits. The CNPJ mask expected below
    // shows that, unlike the payer's, the guarantor's label does not follow this field.
    t.SacadoAvalista.TipoInscricao = tiPessoaFisica;
    t.SacadoAvalista.SetNumeroCPFCGC(QStringLiteral("98765432000110"));
    v = preparar(t);
    EXPECT_EQ(v.aceite, QStringLiteral("S"));
    EXPECT_EQ(v.desconto, QStringLiteral("10,00"));
    EXPECT_EQ(v.legendaAvalista, QStringLiteral("Sacador / Avalista "));
    EXPECT_EQ(v.avalistaNome, QStringLiteral("COOPERATIVA OESTE"));
    EXPECT_EQ(v.avalistaInscricao, QStringLiteral("CNPJ: 98.765.432/0001-10"));

    TgbTitulo semReg;
    preencherBoleto(semReg, QStringLiteral("399"));
    semReg.CobrancaRegistrada = 0;
    v = preparar(semReg);
    EXPECT_EQ(v.tituloRelatorio, QStringLiteral("Cobrança - NF4521/1 - ") + semReg.Cedente.ContaBancaria.Banco.Nome()
                                     + QStringLiteral(" - Sacado: Açougue São João"));
    // The unregistered layout words some cells its own way, such as REAL for the currency, and
    // leaves acceptance and processing date empty although a day was passed in.
    EXPECT_EQ(v.moeda, QStringLiteral("REAL"));
    EXPECT_EQ(v.agenciaCodigo, QStringLiteral("7654321"));
    EXPECT_TRUE(v.codigoBaixa.isEmpty() && v.aceite.isEmpty() && v.dataProcessamento.isEmpty());
    EXPECT_EQ(v.parcela, QStringLiteral("001"));
}

TEST(SlipFill, BankSpecificCells)
{
    TgbTitulo t;
    preencherBoleto(t, QStringLiteral("033"));
    t.SetCarteira(QStringLiteral("101"));
    EXPECT_EQ(preparar(t).carteira, QStringLiteral("RCR"));
    t.SetCarteira(QStringLiteral("102"));
    EXPECT_NE(preparar(t).carteira, QStringLiteral("RCR"));

    preencherBoleto(t, QStringLiteral("341"));
    t.CobrancaRegistrada = 0;
    // These amounts are not zero, so the empty cells checked below come from the rule for
    // unregistered 341 titles and not from missing values. Two captions vanish with their values,
    // but the discount caption stays.
    t.DescontoAbatimento = Currency::fromCents(1000);
    t.ValorCobrado = Currency::fromCents(1000);
    t.ValorOutrosCreditos = Currency::fromCents(1000);
    const ValoresBoleto v = preparar(t);
    EXPECT_TRUE(v.semRegistro341);
    EXPECT_TRUE(v.carteira.isEmpty() && v.desconto.isEmpty() && v.valorCobrado.isEmpty() && v.outrosAcrescimos.isEmpty());
    const QStringList textos = MontarBoleto(v)->layout().pages.front().texts();
    EXPECT_FALSE(textos.contains(QStringLiteral("(-) Outras Deduções")));
    EXPECT_FALSE(textos.contains(QStringLiteral("(+) Outros Acréscimos")));
    EXPECT_TRUE(textos.contains(QStringLiteral("(-) Desconto/Abatimento")));

    preencherBoleto(t, QStringLiteral("021"));
    // The flag was set to 0 on this same title for 341, so it is put back explicitly.
    t.CobrancaRegistrada = 1;
    const QString chave = preparar(t).chaveAsbace;
    // An empty key would let the next comparison pass on the prefix alone.
    EXPECT_FALSE(t.ChaveASBACE().isEmpty());
    EXPECT_EQ(chave, QStringLiteral("CHAVE ASBACE: ") + t.ChaveASBACE());
}

TEST(SlipFill, PayerReceiptDigitableLine)
{
    for (const char* banco : {"001", "021"}) {
        TgbTitulo t;
        preencherBoleto(t, QString::fromLatin1(banco));
        t.Cedente.SetLinhaDigitavelRecibPagador(QStringLiteral("1"));
        EXPECT_TRUE(preparar(t).linhaNoRecibo) << banco;
        // This setting is switched on by "1". "S" leaves the line off, although it means yes in
        // SetBoletoResponsabilidade.
        t.Cedente.SetLinhaDigitavelRecibPagador(QStringLiteral("S"));
        EXPECT_FALSE(preparar(t).linhaNoRecibo) << banco;
    }
}

} // namespace
} // namespace kavro::banking
