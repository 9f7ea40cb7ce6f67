// The fill of the slip component from a slip query row: each bank rule of the steps, the discount and
// interest by billing method and value option, the observation markers, the fixed instructions, the
// eight stored instruction lines, the reset between titles, and a PDF of a filled title.
#include "BoletoTestSupport.h"

#include "banking/print/gbSaidaBoleto.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kavro::banking::boletos::testes {
namespace {

using banking::testes::codigoBarraValido;
using banking::testes::linhaDigitavelValida;

// Every bank with rules, and the two the fill builds as 237.
const int kBancos[] = {707, 237, 1, 4, 275, 356, 33, 341, 453, 422, 399, 479, 409, 347, 653,
                       745, 748, 756, 104, 246, 212, 643, 224, 21, 604, 329, 457, 94, 274, 107, 741};

// Runs the complete fill for each bank in the list. A bank whose fields have the wrong length or
// content for its bar code would show here, even without a row in the rules table below.
TEST(SlipFill, EveryBankGivesADigitableLineWhoseBarCodePassesTheChecks)
{
    for (int banco : kBancos) {
        SCOPED_TRACE(banco);
        Preenchimento p(banco);
        TgbTitulo boleto;
        const ResultadoBoleto r = p.preencher(boleto);
        const QString codigo = boleto.CodigoBarra().Codigo();
        EXPECT_TRUE(codigoBarraValido(codigo)) << codigo.toStdString();
        EXPECT_TRUE(linhaDigitavelValida(r.linhaDigitavel)) << r.linhaDigitavel.toStdString();
        // The digitable line is decoded back into a bar code and compared with the title's own.
        // The two are thus checked against each other and not just each by its check digits.
        TgbCobCodBar lido;
        EXPECT_TRUE(ValidarLinhaDigitavel(r.linhaDigitavel, &lido));
        EXPECT_EQ(lido.Codigo(), codigo);
        // The list has eight entries whatever the number of instructions, with empty strings
        // filling the rest.
        EXPECT_EQ(r.linhasInstrucao.size(), 8);
    }
}

// One row of the rules table: the bank to start from, an optional change to the query row or
// options, and the checks on the filled title.
struct CasoBanco {
    const char* nome;
    int banco;
    std::function<void(Preenchimento&)> prepara;
    std::function<void(const TgbTitulo&)> confere;
};

// Each row changes as little as possible from the default Preenchimento, so its name tells which
// rule the checks depend on.
TEST(SlipFill, BankRulesOfTheSteps)
{
    const CasoBanco casos[] = {
        {"107 as 237", 107, {}, [](const TgbTitulo& t) {
             // Bank 107 has no slip of its own here: the component is set to 237 with portfolio
             // 09.
             EXPECT_EQ(t.Cedente.ContaBancaria.Banco.Codigo(), "237");
             EXPECT_EQ(t.Carteira(), "09");
         }},
        {"741 as 237 with 19", 741, {}, [](const TgbTitulo& t) {
             // Bank 741 also becomes 237 but with portfolio 19, and the next row shows that a
             // printed portfolio does not replace the 19.
             EXPECT_EQ(t.Cedente.ContaBancaria.Banco.Codigo(), "237");
             EXPECT_EQ(t.Carteira(), "19");
         }},
        {"741 printed portfolio", 741, [](Preenchimento& p) { p.titulo.definir("CARTEIRA_IMPRESSAO", "X1"); },
         [](const TgbTitulo& t) { EXPECT_EQ(t.Carteira(), "19"); }},
        {"001: step 8 replaces the agreement of step 1", 1, {}, [](const TgbTitulo& t) {
             // The last value set wins, so the order of the steps matters: an agreement written
             // early in the fill does not survive step 8.
             EXPECT_EQ(t.Cedente.CodigoConvenio(), "87654321");
             EXPECT_EQ(t.Cedente.CodigoCedente(), "007654321");
         }},
        {"707 Daycoval", 707, {}, [](const TgbTitulo& t) {
             // Three fields change together for 707: the code, its digit and the agreement. The
             // general code 7654321 is not used.
             EXPECT_EQ(t.Cedente.CodigoCedente(), "000004444");
             EXPECT_EQ(t.Cedente.DigitoCodigoCedente(), "2");
             EXPECT_EQ(t.Cedente.CodigoConvenio(), "321");
         }},
        {"224", 224, {}, [](const TgbTitulo& t) {
             // Unlike 707, bank 224 keeps the general code padded to nine digits and takes just
             // the agreement 321.
             EXPECT_EQ(t.Cedente.CodigoCedente(), "007654321");
             EXPECT_EQ(t.Cedente.CodigoConvenio(), "321");
         }},
        {"033 with seven digits", 33, {}, [](const TgbTitulo& t) { EXPECT_EQ(t.Cedente.CodigoCedente(), "7654321"); }},
        {"033 with eight digits", 33, [](Preenchimento& p) { p.titulo.definir("CODIGO_CEDENTE", "12345678"); },
         [](const TgbTitulo& t) { EXPECT_EQ(t.Cedente.CodigoCedente(), "012345678"); }},
        {"104 with seven digits", 104, {}, [](const TgbTitulo& t) { EXPECT_TRUE(t.Cedente.Cedente7posicoes); }},
        {"104 with six digits", 104, [](Preenchimento& p) { p.titulo.definir("CODIGO_CEDENTE", "654321"); },
         [](const TgbTitulo& t) { EXPECT_FALSE(t.Cedente.Cedente7posicoes); }},
        {"237 with seven digits", 237, {}, [](const TgbTitulo& t) {
             // The code of 237 has seven digits too, yet the flag stays false. It needs both bank
             // 104 and a seven-digit code, as the two rows before this one show.
             EXPECT_FALSE(t.Cedente.Cedente7posicoes);
             EXPECT_EQ(t.Cedente.CodigoConvenio(), "87654321");
         }},
        {"246 agreement", 246, {}, [](const TgbTitulo& t) { EXPECT_EQ(t.Cedente.CodigoConvenio(), "5551234"); }},
        {"643 agreement", 643, {}, [](const TgbTitulo& t) { EXPECT_EQ(t.Cedente.CodigoConvenio(), "5551234"); }},
        {"453 contract and portfolio", 453, {}, [](const TgbTitulo& t) {
             // The contract reaches the component in three parts: type 12, number 3456789 and
             // digit 1. The portfolio of this bank also gets the prefix CS-.
             EXPECT_EQ(t.Cedente.ContaBancaria.TipoContrato(), "12");
             EXPECT_EQ(t.Cedente.ContaBancaria.NumeroContrato(), "3456789");
             EXPECT_EQ(t.Cedente.ContaBancaria.DigitoContrato(), "1");
             EXPECT_EQ(t.Carteira(), "CS-46");
         }},
        {"422 METODO_H", 422, [](Preenchimento& p) { p.metodo = "METODO_H"; }, [](const TgbTitulo& t) { EXPECT_EQ(t.Carteira(), "02"); }},
        {"422 other method", 422, {}, [](const TgbTitulo& t) { EXPECT_EQ(t.Carteira(), "09"); }},
        {"399 registered", 399, {}, [](const TgbTitulo& t) {
             // For bank 399 registration decides both the portfolio and the address. A registered
             // title gets CSB and no assignor street.
             EXPECT_EQ(t.Carteira(), "CSB");
             EXPECT_EQ(t.Cedente.Endereco.Rua(), "");
         }},
        {"399 unregistered", 399, [](Preenchimento& p) { p.titulo.definir("COBRANCA_REGISTRADA", 0.0); },
         [](const TgbTitulo& t) {
             // An unregistered title gets CNR, with the street in one field and postal code, city
             // and state joined in the complement.
             EXPECT_EQ(t.Carteira(), "CNR");
             EXPECT_EQ(t.Cedente.Endereco.Rua(), "AV. INDUSTRIAL, 100 DISTRITO");
             EXPECT_EQ(t.Cedente.Endereco.Complemento(), "74000000 GOIÂNIA GO");
             EXPECT_EQ(t.CobrancaRegistrada, 0);
         }},
        {"399 printed portfolio, registered, collection type 0", 399,
         [](Preenchimento& p) { p.titulo.definir("CARTEIRA_IMPRESSAO", "00"); }, [](const TgbTitulo& t) { EXPECT_EQ(t.Carteira(), "CSB"); }},
        {"399 printed portfolio, collection type 1", 399,
         [](Preenchimento& p) {
             p.titulo.definir("CARTEIRA_IMPRESSAO", "00");
             // For bank 399 the printed portfolio counts when the collection type is 1. With type
             // 0 the row above still gives CSB, although CARTEIRA_IMPRESSAO has the same value.
             p.titulo.definir("TIPO_COBRANCA_CARTEIRA", 1.0);
         },
         [](const TgbTitulo& t) { EXPECT_EQ(t.Carteira(), "00"); }},
        {"printed portfolio", 237, [](Preenchimento& p) { p.titulo.definir("CARTEIRA_IMPRESSAO", "06"); },
         [](const TgbTitulo& t) { EXPECT_EQ(t.Carteira(), "06"); }},
        {"604 beneficiary", 604, {}, [](const TgbTitulo& t) { EXPECT_EQ(t.Cedente.Nome(), "BENEFICIÁRIO FINAL LTDA"); }},
        {"assignor of the company when the account has no name", 237,
         [](Preenchimento& p) { p.titulo.definir("NOME_CEDENTE", QVariant()); },
         [](const TgbTitulo& t) { EXPECT_EQ(t.Cedente.Nome(), "FRIGORÍFICO MODELO S.A."); }},
        {"341 without payment place", 341, [](Preenchimento& p) { p.titulo.definir("LOCAL_PAGAMENTO", QVariant()); },
         [](const TgbTitulo& t) { EXPECT_EQ(t.LocalPagamento(), "APÓS O VENCIMENTO PAGUE SOMENTE NO ITAÚ"); }},
        {"other bank without payment place", 237, [](Preenchimento& p) { p.titulo.definir("LOCAL_PAGAMENTO", QVariant()); },
         [](const TgbTitulo& t) { EXPECT_EQ(t.LocalPagamento(), "SÃO PAULO"); }},
        {"correspondent 320", 237, [](Preenchimento& p) { p.titulo.definir("BANCO_CORRESPONDENTE", 320.0); },
         [](const TgbTitulo& t) {
             // Correspondent 320 replaces the assignor's name, document and address with the
             // company's, and fills the guarantor without a request to print it.
             EXPECT_EQ(t.Cedente.ContaBancaria.BancoCorrespondente(), "320");
             EXPECT_EQ(t.Cedente.RazaoSocial(), "FRIGORÍFICO MODELO S.A.");
             // The company's 14 digits get a zero on the left, making 15. The guarantor's document
             // below stays at 14.
             EXPECT_EQ(t.Cedente.NumeroCPFCGC(), "012345678000195");
             EXPECT_EQ(t.Cedente.Endereco.Rua(), "RODOVIA BR-060 KM 12");
             EXPECT_EQ(t.Cedente.Endereco.CEP().texto(), "74000-00");
             EXPECT_EQ(t.Cedente.Endereco.Estado().texto(), "GO");
             EXPECT_EQ(t.SacadoAvalista.Nome(), "AVALISTA FOMENTO LTDA");
             EXPECT_EQ(t.SacadoAvalista.NumeroCPFCGC(), "11222333000181");
         }},
        {"assignor address printed", 237, [](Preenchimento& p) { p.titulo.definir("IMPRIME_ENDERECO_CEDENTE", 1.0); },
         [](const TgbTitulo& t) { EXPECT_EQ(t.Cedente.EnderecoCedente(), "AV. INDUSTRIAL, 100 DISTRITO"); }},
        {"person as payer keeps the document", 237, [](Preenchimento& p) {
             // The type "F" turns off the reformatting of the payer's document: the CPF keeps its
             // punctuation, while a company's number is reduced to digits and padded.
             p.titulo.definir("TIPO_INSCRICAO", "F");
             p.titulo.definir("CNPJ_CLIENTE", "123.456.789-09");
         },
         [](const TgbTitulo& t) {
             EXPECT_EQ(t.Sacado.TipoInscricao, tiPessoaFisica);
             EXPECT_EQ(t.Sacado.NumeroCPFCGC(), "123.456.789-09");
         }},
    };
    for (const CasoBanco& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Preenchimento p(caso.banco);
        if (caso.prepara)
            caso.prepara(p);
        TgbTitulo boleto;
        const ResultadoBoleto r = p.preencher(boleto);
        caso.confere(boleto);
        // Checked for every row, since a rule that changes the code, agreement or portfolio can
        // also change what goes into the bar code.
        EXPECT_TRUE(linhaDigitavelValida(r.linhaDigitavel));
    }
}

TEST(SlipFill, CommonFieldsOfTheTitle)
{
    Preenchimento p(237);
    // Asks for the delivery receipt, which the second fill below turns off again.
    p.comprovante = 1;
    TgbTitulo t;
    const ResultadoBoleto r = p.preencher(t);
    EXPECT_EQ(t.NumeroDocumento(), "123-1");
    EXPECT_EQ(t.NossoNumero(), "1234567");
    EXPECT_EQ(t.DataDocumento, QDate(2025, 2, 10));
    EXPECT_EQ(t.DataProcessamento, QDate(2025, 2, 20));
    EXPECT_EQ(t.DataVencimento, QDate(2025, 3, 10));
    // Day of the year in three digits, then the last digit of the year. 10 March 2025 is day 31 +
    // 28 + 10 = 69, which gives 069 and 5.
    EXPECT_EQ(t.DataJuliana(), "0695");
    EXPECT_EQ(t.ValorDocumento, Currency::fromCents(15000));
    EXPECT_EQ(t.AceiteDocumento, adSim);
    EXPECT_EQ(t.EspecieDocumento, edDuplicataMercantil);
    EXPECT_EQ(t.ImprimeComprovanteEntrega, aSim);
    EXPECT_EQ(t.Sacado.TipoInscricao, tiPessoaJuridica);
    // A company's document is brought to 15 digits: 77888999000181 has 14 and gets one zero on the
    // left.
    EXPECT_EQ(t.Sacado.NumeroCPFCGC(), "077888999000181");
    EXPECT_EQ(t.Sacado.Endereco.CEP().texto(), "01310100");
    EXPECT_EQ(t.Sacado.Endereco.Estado().texto(), "SP");
    EXPECT_EQ(t.Cedente.ContaBancaria.BoletoResponsabilidade(), "E");
    EXPECT_EQ(t.Cedente.ContaBancaria.CodigoAgencia(), "1234");
    EXPECT_EQ(t.Cedente.ContaBancaria.PostoAgencia(), "07");
    EXPECT_EQ(r.postoAgencia, "07");
    // Six values joined by bars in a fixed order, beginning with the agency code 1234. The agency
    // post, 07, is not among them and has its own field.
    EXPECT_EQ(r.dadosAgencia, "1234|5|77|1|998877|3");
    EXPECT_EQ(r.localPagamento, "PAGÁVEL EM QUALQUER BANCO");
    // The guarantor is left out of an ordinary title. It appears when IMPRIME_SACADOR_AVALISTA is
    // 1 or with correspondent 320.
    EXPECT_TRUE(t.SacadoAvalista.Nome().isEmpty());

    // Ninety characters are one way to see the limit: the result keeps the first 70.
    p.titulo.definir("LOCAL_PAGAMENTO", QString(90, QLatin1Char('L')));
    p.titulo.definir("ESPECIE_BOLETO", "DMI");
    // A null responsibility falls back to "B", where the first fill had "E" from the row.
    p.titulo.definir("BOLETO_RESPONSABILIDADE", QVariant());
    p.titulo.definir("ACEITE_COBRANCA", "N");
    p.comprovante = 0;
    // The same title is filled a second time, so these checks also show that the new values
    // replace those of the first fill.
    const ResultadoBoleto r2 = p.preencher(t);
    EXPECT_EQ(r2.localPagamento.size(), 70);
    EXPECT_EQ(t.EspecieDocumento, edDuplicataMercantialIndicacao);
    EXPECT_EQ(t.Cedente.ContaBancaria.BoletoResponsabilidade(), "B");
    EXPECT_EQ(t.AceiteDocumento, adNao);
    EXPECT_EQ(t.ImprimeComprovanteEntrega, aNao);
}

TEST(SlipFill, DiscountAndInterestByBillingMethodAndValueOption)
{
    // The inputs come first (billing method, interest method, value option), then the amounts and
    // dates expected on the title. A default Currency or QDate means that the field must stay
    // empty.
    struct Caso {
        const char* metodo;
        const char* mora;
        int opcao;
        Currency abatimento, desconto, juros;
        QDate dataAbatimento, dataDesconto;
    };
    // The discount date of the default row, the same one that <data desconto> prints as
    // 01/03/2025.
    const QDate d(2025, 3, 1);
    // The title is worth 150,00 and the discount is 2%, so 3,00. METODO_A puts it in the discount
    // with its date; C, H and E put it in the abatement, and of these E alone adds the date.
    // Option 2 leaves amounts and dates empty.
    const Caso casos[] = {
        {"METODO_A", "", 0, {}, Currency::fromCents(300), Currency::fromCents(50), {}, d},
        {"METODO_C", "METODO_C", 0, Currency::fromCents(300), {}, Currency::fromUnits(7500), {}, {}},
        {"METODO_H", "", 1, Currency::fromCents(300), {}, Currency::fromCents(50), {}, {}},
        {"METODO_E", "", 0, Currency::fromCents(300), {}, Currency::fromCents(50), d, {}},
        {"METODO_E", "METODO_C", 2, {}, {}, {}, {}, {}},
    };
    for (const Caso& c : casos) {
        // The method alone would not tell the two METODO_E rows apart, so the trace includes the
        // option.
        SCOPED_TRACE(std::string(c.metodo) + " " + std::to_string(c.opcao));
        Preenchimento p(237);
        p.metodo = c.metodo;
        p.calculoMora = c.mora;
        p.opcaoValor = c.opcao;
        TgbTitulo t;
        p.preencher(t);
        EXPECT_EQ(t.ValorAbatimento, c.abatimento);
        EXPECT_EQ(t.ValorDesconto, c.desconto);
        EXPECT_EQ(t.ValorMoraJuros, c.juros);
        EXPECT_EQ(t.DataAbatimento, c.dataAbatimento);
        EXPECT_EQ(t.DataDesconto, c.dataDesconto);
    }
}

// Builds an observation as the look-up would return it. With gerar at 0 a marker becomes the bare
// value; with 1 some markers become a whole sentence.
ObservacaoBanco observacaoTeste(const QString& texto, int gerar = 0) { return {texto, gerar}; }

// Each model goes through the real fill and not through a replacing function alone, so the amounts
// and dates come from the row and the numbers from the look-ups.
TEST(SlipFill, ObservationMarkersEachReplacedEverywhere)
{
    struct Caso {
        const char* modelo;
        int gerar;
        const char* esperado;
    };
    // Compare the rows for <dias protesto>: gerar 0 gives 5, and gerar 1 gives "Sujeito a Protesto
    // após 5 dias do Vencimento". The sentence for the abatement brings its own leading space, so
    // its model has none before the marker.
    const Caso casos[] = {
        {"NF <numero nota> e <numero nota>.", 0, "NF 4711 e 4711."},
        {"Pedido <numero pedido>.", 0, "Pedido 815."},
        {"Cliente <codigo cliente> agente <codigo agente>.", 0, "Cliente 201 agente 33."},
        {"Abatimento <valor abatimento>.", 0, "Abatimento 12,50."},
        {"Abatimento<valor abatimento>.", 1, "Abatimento Conceder Abatimento de R$12,50 sobre o Valor do Título."},
        {"Multa <valor_multa>.", 0, "Multa 3,00."},
        {"Protesto <dias protesto> dias.", 0, "Protesto 5 dias."},
        {"<dias protesto>.", 1, "Sujeito a Protesto após 5 dias do Vencimento."},
        {"M <valor multa> <multa> <percentual multa>.", 0, "M 3,00 2,00 2,00."},
        {"Mora <valor mora diaria> <percentual mora diaria>.", 0, "Mora 0,50 0,03."},
        {"Desconto <valor desconto> <percentual desconto>.", 0, "Desconto 3,00 2,00."},
        {"Ate <data desconto>, protesto <data protesto>.", 0, "Ate 01/03/2025, protesto 15/03/2025."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo);
        Preenchimento p(237);
        // The key must be the bank of the Preenchimento, since the fill looks the observation up
        // by bank.
        p.fontes.porBanco[237] = observacaoTeste(QString::fromUtf8(c.modelo), c.gerar);
        TgbTitulo t;
        const ResultadoBoleto r = p.preencher(t);
        EXPECT_EQ(r.observacaoSubstituida, QString::fromUtf8(c.esperado));
        // The result keeps the model with its markers beside the replaced text, so the replacement
        // does not alter the original.
        EXPECT_EQ(r.observacaoBoleto, QString::fromUtf8(c.modelo));
        EXPECT_EQ(t.GeraObsevacaoPadraoVariaveis, c.gerar);
        // On the title the observation follows a line of two spaces, and no fixed instruction is
        // added for this default method.
        EXPECT_EQ(t.Instrucoes(), (QStringList{"  ", QString::fromUtf8(c.esperado)}));
    }
}

TEST(SlipFill, MarkersWithoutAmountsAndFailingLookUps)
{
    Preenchimento p(237);
    // Zero days and null dates take away what the markers would print. The brackets in the model
    // make it visible that they become empty text and do not stay in place.
    p.titulo.definir("DIAS_PROTESTO", 0.0);
    p.titulo.definir("DATA_PROTESTO", QVariant());
    p.titulo.definir("DATA_DESCONTO", QVariant());
    p.fontes.porBanco[237] = observacaoTeste("[<dias protesto>][<data protesto>][<data desconto>]", 1);
    TgbTitulo t;
    EXPECT_EQ(p.preencher(t).observacaoSubstituida, "[][][]");

    // abatement when the option is not 0: empty
    p.opcaoValor = 1;
    // Even with gerar at 1 no sentence is written around a missing amount; the marker simply
    // disappears.
    p.fontes.porBanco[237] = observacaoTeste("[<valor abatimento>]", 1);
    EXPECT_EQ(p.preencher(t).observacaoSubstituida, "[]");

    // a look-up that raises leaves its marker, the others go on
    p.opcaoValor = 0;
    // Makes the look-ups raise. Note, order and client come from them and keep their markers, but
    // the fine is worked out from the row, 2% of 150,00, and is still replaced.
    p.fontes.falhar = true;
    p.fontes.porBanco[237] = observacaoTeste("NF <numero nota> PED <numero pedido> CLI <codigo cliente> MULTA <valor_multa>.");
    EXPECT_EQ(p.preencher(t).observacaoSubstituida, "NF <numero nota> PED <numero pedido> CLI <codigo cliente> MULTA 3,00.");

    // markers that do not occur are not looked up
    p.fontes.falhar = false;
    // The earlier fills have already counted look-ups, so the counter goes back to zero before the
    // one that must not make any.
    p.fontes.consultas = 0;
    p.fontes.porBanco[237] = observacaoTeste("Sem marcadores.");
    p.preencher(t);
    EXPECT_EQ(p.fontes.consultas, 0);
}

TEST(SlipFill, AbatementMarkerZeroesTheAbatementEvenWhenTheCompanyGrantsIt)
{
    Preenchimento p(237);
    // The company grants the abatement, so the amount of 12,50 reaches the title as long as the
    // observation does not mention it.
    p.descontoAbatimentoBoleto = 1;
    TgbTitulo t;
    ResultadoBoleto r = p.preencher(t);
    EXPECT_EQ(t.DescontoAbatimento, Currency::fromCents(1250));
    EXPECT_EQ(r.observacaoValorAbatimento, 0);

    p.fontes.porBanco[237] = observacaoTeste("Abatimento <valor abatimento>.");
    r = p.preencher(t);
    // The marker raises the flag, and the flag sets the amount to zero although the company's
    // switch is still on.
    EXPECT_EQ(r.observacaoValorAbatimento, 1);
    EXPECT_EQ(t.DescontoAbatimento, Currency());

    p.descontoAbatimentoBoleto = 0;
    // The observation is removed so that the zero below comes from the company's switch and not
    // from the marker.
    p.fontes.porBanco.clear();
    p.preencher(t);
    EXPECT_EQ(t.DescontoAbatimento, Currency());
}

// Each block uses one method, and some refill the same title with another bank or option. A refill
// must start from an empty instruction list, or the earlier lines would show in the comparison.
TEST(SlipFill, FixedInstructionsOfTheBillingMethods)
{
    {
        SCOPED_TRACE("METODO_B, local company, no observation, over 300");
        Preenchimento p(237);
        p.metodo = "METODO_B";
        // Just over the limit: 301 gives 05 days, while exactly 300 in the next block gives 20.
        p.titulo.definir("VALOR", 301.0);
        TgbTitulo t;
        p.preencher(t);
        EXPECT_EQ(t.Instrucoes(), (QStringList{"  ", "PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO", "  ",
                                                "C.N.P.J./CEDENTE - 12.345.678/0001-95", "  ", "  ", "  ",
                                                "(77) (NF: 4711)"}));
    }
    {
        SCOPED_TRACE("METODO_B with observation, 300");
        Preenchimento p(237);
        p.metodo = "METODO_B";
        p.titulo.definir("VALOR", 300.0);
        p.fontes.porBanco[237] = observacaoTeste("Obs.");
        TgbTitulo t;
        p.preencher(t);
        // The observation takes the second place and pushes the fixed lines down. Two blanks near
        // the end go away in exchange, so the list still has eight entries.
        EXPECT_EQ(t.Instrucoes(), (QStringList{"  ", "Obs.", "  ", "PROTESTAR APOS 20 DIAS CORRIDOS DO VENCIMENTO", "  ",
                                                "C.N.P.J./CEDENTE - 12.345.678/0001-95", "  ", "(77) (NF: 4711)"}));
    }
    {
        SCOPED_TRACE("METODO_E");
        Preenchimento p(237);
        p.metodo = "METODO_E";
        TgbTitulo t;
        p.preencher(t);
        EXPECT_EQ(t.EspecieDocumento, edFatura);
        EXPECT_EQ(t.Instrucoes(), (QStringList{"Apos o vencimento cobrar 2%", "***Ordem de pagamento nao quita o boleto***",
                                                "Sujeito a protesto apos 03 dias do vencimento"}));
        // Bank 1 keeps the document kind of METODO_E but gets none of its lines.
        p.titulo.definir("CODIGO_BANCO", 1.0);
        p.preencher(t);
        EXPECT_EQ(t.EspecieDocumento, edFatura);
        EXPECT_TRUE(t.Instrucoes().isEmpty());
        p.titulo.definir("CODIGO_BANCO", 453.0);
        // A rate with decimals shows the format: 2.5 is printed as 2,5%. Bank 453 also has 05 days
        // in place of 03 and no payment order line.
        p.titulo.definir("MULTA", 2.5);
        p.preencher(t);
        EXPECT_EQ(t.Instrucoes(), (QStringList{"Apos o vencimento cobrar 2,5%", "Sujeito a protesto apos 05 dias do vencimento"}));
        p.titulo.definir("CODIGO_BANCO", 237.0);
        // Correspondent 320 turns METODO_E off altogether: the kind comes from the row again and
        // no lines are added.
        p.titulo.definir("BANCO_CORRESPONDENTE", 320.0);
        p.preencher(t);
        EXPECT_EQ(t.EspecieDocumento, edDuplicataMercantil);
        EXPECT_TRUE(t.Instrucoes().isEmpty());
    }
    {
        SCOPED_TRACE("METODO_H of bank 107 with the updated value");
        Preenchimento p(107);
        p.metodo = "METODO_H";
        TgbTitulo t;
        p.preencher(t);
        EXPECT_EQ(t.Instrucoes(), (QStringList{"Após o vencimento cobrar R$300,00 diários, referentes a mora.",
                                                "Crédito empenhado ao banco BBM o pagamento somente pode ser feito por este boleto."}));
        // Option 2 means that the value is already updated. The daily interest line goes away and
        // two lines about the updated value are added after the bank's own.
        p.opcaoValor = 2;
        p.preencher(t);
        EXPECT_EQ(t.Instrucoes(),
                  (QStringList{"Crédito empenhado ao banco BBM o pagamento somente pode ser feito por este boleto.",
                               "ESTE BOLETO DESTINA-SE A PAGAMENTO EXCLUSIVO ATÉ A DATA EXPRESSA NO CAMPO VENCIMENTO.",
                               "VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS."}));
    }
}

TEST(SlipFill, ProtestMarkerSuppressesTheThreeDaysLine)
{
    Preenchimento p(237);
    p.metodo = "METODO_E";
    // with an observation METODO_E adds nothing; the flag is what the observation set
    p.fontes.porBanco[237] = observacaoTeste("Protesto em <dias protesto> dias.");
    TgbTitulo t;
    const ResultadoBoleto r = p.preencher(t);
    // The flag is raised by the marker in the observation, and it is checked beside the absence of
    // the fixed line, so the slip does not carry two protest periods.
    EXPECT_EQ(r.observacaoDiasProtesto, 1);
    EXPECT_FALSE(t.Instrucoes().contains("Sujeito a protesto apos 03 dias do vencimento"));
}

TEST(SlipFill, EightInstructionLines)
{
    // The observation is cut at full stops. Without one it yields no line, and the given
    // instructions are not used in its place because the text is not blank.
    EXPECT_EQ(linhasInstrucaoBoleto("Sem ponto nenhum", {"A", "B"}), QStringList(8, QString()));
    // Eighty-nine letters and the full stop make a sentence of 90 characters, longer than the 70 a
    // stored line can hold.
    const QString frase = QString(89, QLatin1Char('x')) + '.';
    // Line breaks and spaces around a sentence are dropped, and so is the ending "resto", which
    // has no full stop.
    QStringList linhas = linhasInstrucaoBoleto(frase + " Segunda.\r\n Terceira. resto", {});
    EXPECT_EQ(linhas.value(0), QString(70, QLatin1Char('x')));
    EXPECT_EQ(linhas.value(1), "Segunda.");
    EXPECT_EQ(linhas.value(2), "Terceira.");
    EXPECT_EQ(linhas.value(3), "");
    EXPECT_EQ(linhas.size(), 8);
    // A blank observation makes the instructions the source. They are cut to 70 as well but not
    // trimmed, so the line of two spaces is kept.
    linhas = linhasInstrucaoBoleto("   ", {"  ", QString(80, QLatin1Char('y'))});
    EXPECT_EQ(linhas, (QStringList{"  ", QString(70, QLatin1Char('y')), "", "", "", "", "", ""}));
}

TEST(SlipFill, TitleWithoutObservationAfterOneWithIt)
{
    // One title serves both fills, as it does when several slips are made in a row; values left
    // over from the first would show in the second.
    TgbTitulo t;
    Preenchimento com(237);
    com.metodo = "METODO_E";
    // Both markers are used so that the first fill raises both flags, which the second must then
    // bring back to 0.
    com.fontes.porBanco[237] = observacaoTeste("Linha um. <valor abatimento> <dias protesto>.");
    ResultadoBoleto r = com.preencher(t);
    EXPECT_EQ(r.linhasInstrucao.value(0), "Linha um.");

    Preenchimento sem(341);
    sem.metodo = "METODO_E";
    r = sem.preencher(t);
    EXPECT_EQ(r.observacaoValorAbatimento, 0);
    EXPECT_EQ(r.observacaoDiasProtesto, 0);
    EXPECT_TRUE(r.observacaoBoleto.isEmpty());
    // With no observation the three lines of METODO_E are stored, followed by five empty ones to
    // make eight.
    EXPECT_EQ(r.linhasInstrucao, (QStringList{"Apos o vencimento cobrar 2%", "***Ordem de pagamento nao quita o boleto***",
                                              "Sujeito a protesto apos 03 dias do vencimento", "", "", "", "", ""}));
}

TEST(SlipFill, EveryTitleStartsFromTheDesignedState)
{
    TgbTitulo t;
    Preenchimento com(237);
    com.titulo.definir("IMPRIME_SACADOR_AVALISTA", 1.0);
    com.titulo.definir("IMPRIME_ENDERECO_CEDENTE", 1.0);
    com.metodo = "METODO_E";
    // With no kind in the row, the kind must come from the method here and from the component's
    // starting state in the second fill.
    com.titulo.definir("ESPECIE_BOLETO", QVariant());
    com.preencher(t);
    // These are assertions because the checks after the second fill mean nothing unless the first
    // one really set the fields.
    ASSERT_EQ(t.SacadoAvalista.Nome(), "AVALISTA FOMENTO LTDA");
    ASSERT_EQ(t.EspecieDocumento, edFatura);
    ASSERT_FALSE(t.Cedente.EnderecoCedente().isEmpty());
    ASSERT_TRUE(t.DataAbatimento.isValid());

    Preenchimento sem(237);
    sem.titulo.definir("ESPECIE_BOLETO", QVariant());
    sem.fontes.porBanco[237] = observacaoTeste("Com observação.");
    // METODO_A does not set the kind or the abatement date, so a Fatura or a date found below
    // could only be left over from the first fill.
    sem.metodo = "METODO_A";
    sem.preencher(t);
    EXPECT_TRUE(t.SacadoAvalista.Nome().isEmpty());
    EXPECT_TRUE(t.SacadoAvalista.NumeroCPFCGC().isEmpty());
    EXPECT_TRUE(t.Cedente.EnderecoCedente().isEmpty());
    EXPECT_EQ(t.EspecieDocumento, edRecibo);
    EXPECT_FALSE(t.DataAbatimento.isValid());
    EXPECT_EQ(t.TipoOcorrencia, toRemessaRegistrar);
    EXPECT_EQ(t.EmissaoBoleto, ebClienteEmite);
}

// Punctuation is dropped and a short number is padded to 14 digits: the 11 digits of the CPF get
// three zeros. Text without digits gives fifteen zeros.
TEST(SlipFill, GuarantorDocument)
{
    EXPECT_EQ(formatarCpfCnpjAvalista("11.222.333/0001-81"), "11222333000181");
    EXPECT_EQ(formatarCpfCnpjAvalista("123.456.789-09"), "00012345678909");
    EXPECT_EQ(formatarCpfCnpjAvalista("sem número"), "000000000000000");
}

TEST(SlipFill, FilledTitleRendersToPdf)
{
    Preenchimento p(341);
    TgbTitulo t;
    p.preencher(t);
    QStringList mensagens;
    // The slip is written to a file whose path is returned, and the caller owns that file; this
    // test removes it at the end.
    const QString pdf = GerarPDF(t, QStringLiteral("X"), QStringLiteral("A"), mensagens);
    ASSERT_TRUE(QFile::exists(pdf));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    // The file is closed before it is removed, because Windows refuses to delete a file that is
    // still open.
    f.close();
    QFile::remove(pdf);
}

} // namespace
} // namespace kavro::banking::boletos::testes
