// Remittance files: golden files written by hand from the layouts' tables, the code tables field by
// field, the refusals, and the batch's handling of the file it writes.
#include "TestSupport.h"

#include "Fixtures.h"
#include "banking/ArquivoBanco.h"
#include "platform/core/CheckDigits.h"
#include "banking/gbCobranca.h"
#include "banking/gbRegraBanco.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace kavro::banking {
namespace {

using testes::mensagemDe;

// A file that cannot be opened reads as empty, the same as an empty file. Tests that compare two
// files must therefore check that the expected one has content, or two missing files would count
// as equal.
QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The golden files are read from the source tree, through a path fixed at build time, so the tests
// do not depend on the working directory.
QString golden(const char* nome)
{
    return QStringLiteral(KAVRO_SOURCE_DIR "/tests/banking/arquivos/") + QLatin1String(nome);
}

// The beneficiary of every golden remittance.
void preencherCedente(TgbTitulo& t, const QString& banco)
{
    // Agency 0057-3 and account 12345-7 feed the computed account digit of the CNAB 240 lines.
    // Changing them here changes the golden files and the expected texts of the account tests.
    TgbCedente& c = t.Cedente;
    c.TipoInscricao = tiPessoaJuridica;
    c.SetNumeroCPFCGC("12345678000195");
    c.SetNome(QStringLiteral("Frigorífico São João Ltda"));
    c.SetCodigoCedente("1234567");
    c.ContaBancaria.Banco.SetCodigo(banco);
    c.ContaBancaria.SetCodigoAgencia("0057");
    c.ContaBancaria.SetDigitoAgencia("3");
    c.ContaBancaria.SetNumeroConta("12345");
    c.ContaBancaria.SetDigitoConta("7");
}

// The accented name, street and city make the golden files cover the conversion of text to the
// file's characters. This payer also has an address complement, which the company below leaves
// empty.
void preencherPessoa(TgbTitulo& t)
{
    t.Sacado.TipoInscricao = tiPessoaFisica;
    t.Sacado.SetNumeroCPFCGC("12345678909");
    t.Sacado.SetNome(QStringLiteral("José da Conceição"));
    t.Sacado.Endereco.SetRua(QStringLiteral("Rua das Acácias"));
    t.Sacado.Endereco.SetNumero("120");
    t.Sacado.Endereco.SetComplemento("apto 3");
    t.Sacado.Endereco.SetBairro(QStringLiteral("Jardim América"));
    t.Sacado.Endereco.SetCEP("74000100");
    t.Sacado.Endereco.SetCidade(QStringLiteral("Goiânia"));
    t.Sacado.Endereco.SetEstado("GO");
}

// The other payer kind: a fourteen-digit registration instead of the eleven digits of a person, so
// the golden files cover both forms of the inscription.
void preencherEmpresa(TgbTitulo& t)
{
    t.Sacado.TipoInscricao = tiPessoaJuridica;
    t.Sacado.SetNumeroCPFCGC("98765432000110");
    t.Sacado.SetNome(QStringLiteral("Açougue Boi Gordo Ltda ME"));
    t.Sacado.Endereco.SetRua("Avenida Brasil");
    t.Sacado.Endereco.SetNumero("2000");
    t.Sacado.Endereco.SetBairro("Centro");
    t.Sacado.Endereco.SetCEP("01310100");
    t.Sacado.Endereco.SetCidade(QStringLiteral("São Paulo"));
    t.Sacado.Endereco.SetEstado("SP");
}

// The file number and the date with its time are fixed, because the golden comparison needs the
// same bytes on each run. The layout is left at the constructor's CNAB 400, and an empty file name
// suits tests that only write lines in memory.
TgbCobranca novoLote(const QString& arquivo = {})
{
    TgbCobranca c;
    c.NomeArquivo = arquivo;
    c.NumeroArquivo = 7;
    c.DataArquivo = QDateTime(QDate(2025, 3, 10), QTime(10, 15));
    // Needed because a new batch is a return by default.
    c.TipoMovimento = tmRemessa;
    return c;
}

// The two titles of the CNAB 400 remittances of banks 341 and 653: a person with a twelve-character
// document number and interest, a company with IOF and rebate; no discount dates.
TgbCobranca loteItau(const QString& banco, const QString& arquivo = {})
{
    // The layout is not set here: the golden files for 341 and 653 rely on CNAB 400 being the
    // default of a new batch.
    TgbCobranca c = novoLote(arquivo);
    TgbTitulo t1;
    preencherCedente(t1, banco);
    preencherPessoa(t1);
    t1.SetSeuNumero("TIT-0001");
    t1.SetNossoNumero("12345678");
    t1.SetCarteira("109");
    t1.TipoOcorrencia = toRemessaRegistrar;
    t1.SetNumeroDocumento("NF123456-001");
    t1.DataVencimento = QDate(2025, 4, 10);
    t1.ValorDocumento = Currency::parse("1234.56");
    t1.EspecieDocumento = edDuplicataMercantil;
    t1.AceiteDocumento = adNao;
    t1.DataDocumento = QDate(2025, 3, 10);
    t1.ValorMoraJuros = Currency::parse("0.41");
    // The list stores its own copy made by Assign, so a change to t1 after this line would not
    // reach the batch. Tests that adjust a title do it through Titulos[i].
    c.Titulos.Add(t1);

    TgbTitulo t2;
    preencherCedente(t2, banco);
    preencherEmpresa(t2);
    t2.SetSeuNumero("TIT-0002");
    t2.SetNossoNumero("87654321");
    t2.SetCarteira("109");
    // A different instruction, species, acceptance and payer from the first title, so a writer
    // that carried a value over from the previous detail would not match the golden file.
    t2.TipoOcorrencia = toRemessaProtestar;
    t2.SetNumeroDocumento("NF123457");
    t2.DataVencimento = QDate(2025, 5, 15);
    t2.ValorDocumento = Currency::parse("99999.99");
    t2.EspecieDocumento = edRecibo;
    t2.AceiteDocumento = adSim;
    t2.DataDocumento = QDate(2025, 3, 11);
    t2.ValorIOF = Currency::parse("0.38");
    t2.ValorAbatimento = Currency::parse("5");
    c.Titulos.Add(t2);
    return c;
}

// The titles of the CNAB 240 remittances of bank 104: interest with its date, protest 10 days and
// write-off 120 days after the due date; then a company with a discount and no dates.
TgbCobranca loteCaixa240(int titulos, const QString& arquivo = {})
{
    TgbCobranca c = novoLote(arquivo);
    // The constructor's default is CNAB 400, so without this line bank 104 would write its other
    // layout.
    c.LayoutArquivo = laCNAB240;
    TgbTitulo t1;
    preencherCedente(t1, QStringLiteral("104"));
    preencherPessoa(t1);
    t1.SetSeuNumero("1001");
    t1.SetNossoNumero("14000000001");
    t1.TipoOcorrencia = toRemessaRegistrar;
    t1.EmissaoBoleto = ebClienteEmite;
    t1.DataVencimento = QDate(2025, 4, 10);
    t1.ValorDocumento = Currency::parse("1234.56");
    t1.EspecieDocumento = edDuplicataMercantil;
    t1.DataDocumento = QDate(2025, 3, 10);
    t1.ValorMoraJuros = Currency::parse("0.41");
    // The interest starts the day after the due date. The segment P tests use this same date and
    // also clear it to see the zeros written in its place.
    t1.DataMoraJuros = QDate(2025, 4, 11);
    t1.DataProtesto = QDate(2025, 4, 20);
    // From 10 April to 8 August is 20 + 31 + 30 + 31 + 8 = 120 days. The file holds this count of
    // days, not the date.
    t1.DataBaixa = QDate(2025, 8, 8);
    c.Titulos.Add(t1);
    if (titulos == 1)
        return c;
    TgbTitulo t2;
    preencherCedente(t2, QStringLiteral("104"));
    preencherEmpresa(t2);
    t2.SetSeuNumero("1002");
    t2.SetNossoNumero("14000000002");
    t2.TipoOcorrencia = toRemessaBaixar;
    t2.EmissaoBoleto = ebBancoEmite;
    t2.DataVencimento = QDate(2025, 5, 15);
    t2.ValorDocumento = Currency::parse("99999.99");
    t2.EspecieDocumento = edRecibo;
    t2.AceiteDocumento = adSim;
    t2.DataDocumento = QDate(2025, 3, 11);
    t2.ValorDesconto = Currency::parse("10");
    t2.ValorIOF = Currency::parse("0.38");
    t2.ValorAbatimento = Currency::parse("5");
    c.Titulos.Add(t2);
    return c;
}

TgbCobranca loteCaixa400(const QString& arquivo = {})
{
    TgbCobranca c = novoLote(arquivo);
    c.LayoutArquivo = laCNAB400;
    TgbTitulo t1;
    preencherCedente(t1, QStringLiteral("104"));
    preencherPessoa(t1);
    t1.SetSeuNumero("TIT-0001");
    t1.SetNossoNumero("1400000001");
    t1.SetCarteira("14");
    // Two instruction texts are given to the first title only, so the golden file has one detail
    // with them and one without.
    t1.SetInstrucoes({QStringLiteral("Não receber após 30 dias"), QStringLiteral("Multa de 2%")});
    t1.TipoOcorrencia = toRemessaDebitarEmConta; // every title goes as "01"
    t1.DataVencimento = QDate(2025, 4, 10);
    t1.ValorDocumento = Currency::parse("1234.56");
    t1.DataDocumento = QDate(2025, 3, 10);
    t1.ValorMoraJuros = Currency::parse("0.41"); // not written in this layout
    c.Titulos.Add(t1);
    TgbTitulo t2;
    preencherCedente(t2, QStringLiteral("104"));
    preencherEmpresa(t2);
    t2.SetSeuNumero("TIT-0002");
    t2.SetNossoNumero("1400000002");
    t2.SetCarteira("14");
    t2.DataVencimento = QDate(2025, 5, 15);
    t2.ValorDocumento = Currency::parse("99999.99");
    t2.DataDocumento = QDate(2025, 3, 11);
    c.Titulos.Add(t2);
    return c;
}

TEST(Remittance, GoldenFilesByteForByte)
{
    const QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Each case pairs a golden file with the function that builds its batch. The function takes
    // the output path because the batch carries the name of the file it writes.
    const struct {
        const char* golden;
        std::function<TgbCobranca(const QString&)> lote;
    } casos[] = {
        {"remessa-341-cnab400.rem", [](const QString& a) { return loteItau(QStringLiteral("341"), a); }},
        {"remessa-653-cnab400.rem", [](const QString& a) { return loteItau(QStringLiteral("653"), a); }},
        {"remessa-104-cnab240-um.rem", [](const QString& a) { return loteCaixa240(1, a); }},
        {"remessa-104-cnab240-dois.rem", [](const QString& a) { return loteCaixa240(2, a); }},
        {"remessa-104-cnab240-teste.rem",
         [](const QString& a) {
             TgbCobranca c = loteCaixa240(1, a);
             // Only the movement differs from the one-title case. It must put "REMESSA-TESTE" in
             // the file header, which is checked at the end of this test.
             c.TipoMovimento = tmRemessaTeste;
             return c;
         }},
        {"remessa-104-cnab400.rem", [](const QString& a) { return loteCaixa400(a); }},
    };
    for (const auto& c : casos) {
        const QString arquivo = pasta.filePath(QLatin1String(c.golden));
        TgbCobranca lote = c.lote(arquivo);
        ASSERT_TRUE(lote.GerarRemessa()) << c.golden;
        const QByteArray escrito = lerArquivo(arquivo);
        const QByteArray esperado = lerArquivo(golden(c.golden));
        // lerArquivo answers empty for a missing golden file, so this stops the case with its name
        // before lines are compared.
        ASSERT_FALSE(esperado.isEmpty()) << c.golden;
        // Splitting on LF alone leaves the CR at the end of each piece, so the comparison covers
        // the line endings too.
        const QList<QByteArray> linhasEscritas = escrito.split('\n');
        const QList<QByteArray> linhasEsperadas = esperado.split('\n');
        // Must hold before the loop, which uses the same index for both lists.
        ASSERT_EQ(linhasEscritas.size(), linhasEsperadas.size()) << c.golden;
        for (qsizetype i = 0; i < linhasEsperadas.size(); ++i)
            EXPECT_EQ(linhasEscritas[i].toStdString(), linhasEsperadas[i].toStdString()) << c.golden << " line " << i + 1;
    }
    // The counts the layouts ask for, read off the goldens.
    const QList<QByteArray> um = lerArquivo(golden("remessa-104-cnab240-um.rem")).split('\n');
    ASSERT_EQ(um.size(), 7); // six lines and the empty piece after the last CR LF
    // mid counts from 0, so this is columns 9 to 14: the record's five-digit number in the batch,
    // then its segment letter. P and Q of one title are numbered 1 and 2.
    EXPECT_EQ(um[2].mid(8, 6), "00001P");
    EXPECT_EQ(um[3].mid(8, 6), "00002Q");
    // The batch trailer counts its own lines, header and trailer included: batch header, P, Q and
    // trailer make 4. The file trailer on the next line counts all 6 lines, with the file's header
    // and trailer.
    EXPECT_EQ(um[4].mid(17, 6), "000004");
    EXPECT_EQ(um[5].mid(23, 6), "000006");
    EXPECT_EQ(lerArquivo(golden("remessa-104-cnab240-teste.rem")).split('\n')[0].mid(191, 20), "REMESSA-TESTE       ");
}

// The lines a bank's writer makes for the batch (no file).
LinhasArquivo escrever(TgbCobranca& lote)
{
    // Three characters with no terminating zero, so the code must be passed on with its length. It
    // comes from the first title, so the batch must have at least one, and that title decides
    // which bank's writer runs.
    char codigo[3];
    AjustarCampo(lote.Titulos[0].Cedente.ContaBancaria.Banco.CodigoUtf8(), 3, false, '0', codigo);
    LinhasArquivo linhas;
    // An exception from the writer passes through to the caller, which lets mensagemDe read the
    // message of a refusal. An answer of false is recorded as a failure here.
    EXPECT_TRUE(RegraBanco(std::string_view(codigo, 3))->GerarRemessa(lote, linhas));
    return linhas;
}

std::string campo(const LinhasArquivo& linhas, int linha, int de, int ate)
{
    return std::string(linhas[linha - 1].substr(static_cast<std::size_t>(de - 1), static_cast<std::size_t>(ate - de + 1)));
}

// The three remittance forms under test. Two of them belong to bank 104, so the bank code alone
// does not identify a layout.
enum class Layout { Itau, Caixa240, Caixa400 };

// Gives a new batch on each call, so a test may change it freely. The 240 batch has a single
// title, which makes its first title also its last; the other two batches have two titles.
TgbCobranca loteDe(Layout layout)
{
    switch (layout) {
    case Layout::Itau: return loteItau(QStringLiteral("341"));
    case Layout::Caixa240: return loteCaixa240(1);
    case Layout::Caixa400: break;
    }
    return loteCaixa400();
}

TEST(Remittance, InstructionCodesOfEachLayout)
{
    // The placeholders take the title's own numbers at the point of comparison, since they differ
    // from layout to layout.
    const QString invalida = QStringLiteral("Ocorrência inválida em remessa - Nosso número: %1 / Seu número: %2");
    // "-": the layout has no code for it.
    const struct {
        TTipoOcorrencia tipo;
        const char* itau;
        const char* caixa240;
    } casos[] = {
        {toRemessaRegistrar, "01", "01"},
        {toRemessaBaixar, "02", "02"},
        {toRemessaDebitarEmConta, "-", "-"},
        {toRemessaConcederAbatimento, "04", "04"},
        {toRemessaCancelarAbatimento, "05", "05"},
        {toRemessaConcederDesconto, "-", "07"},
        {toRemessaCancelarDesconto, "-", "08"},
        {toRemessaAlterarVencimento, "06", "06"},
        {toRemessaProtestar, "09", "09"},
        {toRemessaCancelarInstrucaoProtesto, "18", "10"},
        {toRemessaDispensarJuros, "47", "31"},
        {toRemessaAlterarNomeEnderecoSacado, "-", "31"},
        {toRemessaAlterarNumeroControle, "08", "-"},
        {toRemessaOutrasOcorrencias, "-", "-"},
        {toRetornoLiquidado, "-", "-"},
    };
    for (const auto& c : casos) {
        for (const Layout layout : {Layout::Itau, Layout::Caixa240, Layout::Caixa400}) {
            TgbCobranca lote = loteDe(layout);
            // Only the first title is changed, because the columns read below belong to its lines.
            lote.Titulos[0].TipoOcorrencia = c.tipo;
            // The CNAB 400 form of bank 104 expects "01" whatever the occurrence, even for those
            // the other layouts refuse, so it never reaches the "-" branch.
            const char* esperado = layout == Layout::Itau ? c.itau : layout == Layout::Caixa240 ? c.caixa240 : "01";
            SCOPED_TRACE(testing::Message() << int(c.tipo) << " layout " << int(layout));
            // Wrapping the text in QByteArray compares characters. Two const char pointers
            // compared directly would only compare addresses.
            if (QByteArray(esperado) == "-") {
                const TgbTitulo& t = lote.Titulos[0];
                EXPECT_EQ(mensagemDe([&] { escrever(lote); }), invalida.arg(t.NossoNumero(), t.SeuNumero()));
                continue;
            }
            const LinhasArquivo linhas = escrever(lote);
            if (layout == Layout::Caixa240) {
                EXPECT_EQ(campo(linhas, 3, 16, 17), esperado); // P
                EXPECT_EQ(campo(linhas, 4, 16, 17), esperado); // Q
            } else {
                EXPECT_EQ(campo(linhas, 2, 109, 110), esperado);
            }
        }
    }
}

TEST(Remittance, SpeciesCodesOfEachLayout)
{
    // The table has one row per species with the code each layout gives it. Species without a code
    // of their own go as "99", so such a row also guards against an accidental mapping.
    const struct {
        TEspecieDocumento especie;
        const char* itau;
        const char* caixa240;
    } casos[] = {
        {edAluguel, "99", "99"}, {edApoliceSeguro, "99", "20"}, {edCheque, "99", "01"}, {edContrato, "06", "99"},
        {edContribuicaoConfederativa, "99", "99"}, {edCosseguros, "07", "99"}, {edDividaAtivaEstado, "99", "99"},
        {edDuplicataMercantil, "01", "02"}, {edDuplicataMercantialIndicacao, "01", "03"}, {edDuplicataRural, "99", "06"},
        {edDuplicataServico, "08", "04"}, {edDuplicataServicoIndicacao, "08", "05"}, {edFatura, "99", "18"},
        {edLetraCambio, "09", "07"}, {edMensalidadeEscolar, "04", "21"}, {edNotaCreditoComercial, "99", "08"},
        {edNotaCreditoExportacao, "99", "09"}, {edNotaCreditoIndustrial, "99", "10"}, {edNotaCreditoRural, "99", "11"},
        {edNotaDebito, "13", "19"}, {edNotaPromissoria, "02", "12"}, {edNotaPromissoriaRural, "02", "13"},
        {edNotaSeguro, "03", "16"}, {edOutros, "99", "99"}, {edParcelaConsorcio, "99", "22"}, {edRecibo, "05", "17"},
        {edTriplicataMercantil, "99", "14"}, {edTriplicataServico, "99", "15"}, {edWarrant, "99", "99"},
    };
    for (const auto& c : casos) {
        // New batches for each species, so no change from an earlier row is left in them.
        TgbCobranca itau = loteDe(Layout::Itau), caixa240 = loteDe(Layout::Caixa240), caixa400 = loteDe(Layout::Caixa400);
        for (TgbCobranca* lote : {&itau, &caixa240, &caixa400})
            lote->Titulos[0].EspecieDocumento = c.especie;
        EXPECT_EQ(campo(escrever(itau), 2, 148, 149), c.itau) << int(c.especie);
        EXPECT_EQ(campo(escrever(caixa240), 3, 107, 108), c.caixa240) << int(c.especie);
        // This layout writes "09" for each species in the table, so the title's own species has no
        // effect on its file.
        EXPECT_EQ(campo(escrever(caixa400), 2, 148, 149), "09") << int(c.especie);
    }
}

TEST(Remittance, SegmentPFieldsOfBank104)
{
    // Each case changes one thing in the standard 240 title, due on 10 April 2025, and gives the
    // columns of segment P to read with their whole expected text. Coded fields open with a kind
    // digit: protest "110" is kind 1 and 10 days, while "300" means none.
    const struct {
        const char* caso;
        std::function<void(TgbTitulo&)> ajuste;
        int de, ate;
        const char* esperado;
    } casos[] = {
        {"account digit of agency 1234 and account 56789",
         [](TgbTitulo& t) {
             // The 20 columns are agency 01234, its digit 3, account 000000056789, its digit 7,
             // and a computed digit. That digit covers agency and account without their own
             // digits: with weights 2 to 9 from the right the sum is 200, remainder 2 by 11, so 11
             // - 2 = 9.
             t.Cedente.ContaBancaria.SetCodigoAgencia("1234");
             t.Cedente.ContaBancaria.SetNumeroConta("56789");
         },
         18, 37, "01234300000005678979"},
        {"bank issues", [](TgbTitulo& t) { t.EmissaoBoleto = ebBancoEmite; }, 61, 62, "11"},
        {"client issues", [](TgbTitulo& t) { t.EmissaoBoleto = ebClienteEmite; }, 61, 62, "22"},
        {"bank reissues", [](TgbTitulo& t) { t.EmissaoBoleto = ebBancoReemite; }, 61, 62, "41"},
        {"bank does not reissue", [](TgbTitulo& t) { t.EmissaoBoleto = ebBancoNaoReemite; }, 61, 62, "52"},
        {"interest with its date", [](TgbTitulo& t) { t.DataMoraJuros = QDate(2025, 4, 11); }, 118, 141,
         "111042025000000000000041"},
        {"interest without a date", [](TgbTitulo& t) { t.DataMoraJuros = QDate(); }, 118, 141,
         "100000000000000000000041"},
        {"no interest", [](TgbTitulo& t) { t.ValorMoraJuros = Currency(); }, 118, 141, "400000000000000000000000"},
        {"discount with its date",
         [](TgbTitulo& t) {
             // The amount goes in cents over 15 columns, so 12.5 ends in "1250". Before it come
             // the kind "1" and the date as "01042025", which makes 1 + 8 + 15 = 24 columns.
             t.ValorDesconto = Currency::parse("12.5");
             t.DataDesconto = QDate(2025, 4, 1);
         },
         142, 165, "101042025000000000001250"},
        {"discount without a date", [](TgbTitulo& t) { t.ValorDesconto = Currency::parse("12.5"); }, 142, 165,
         "100000000000000000001250"},
        {"no discount", [](TgbTitulo&) {}, 142, 165, "000000000000000000000000"},
        {"protest 10 days after", [](TgbTitulo& t) { t.DataProtesto = t.DataVencimento.addDays(10); }, 221, 223, "110"},
        {"protest not set", [](TgbTitulo& t) { t.DataProtesto = QDate(); }, 221, 223, "300"},
        {"protest on the due date", [](TgbTitulo& t) { t.DataProtesto = t.DataVencimento; }, 221, 223, "300"},
        {"protest 99 days after", [](TgbTitulo& t) { t.DataProtesto = t.DataVencimento.addDays(99); }, 221, 223, "199"},
        {"write-off 120 days after", [](TgbTitulo& t) { t.DataBaixa = t.DataVencimento.addDays(120); }, 224, 227, "1120"},
        {"write-off not set", [](TgbTitulo& t) { t.DataBaixa = QDate(); }, 224, 227, "2000"},
        {"write-off before the due date", [](TgbTitulo& t) { t.DataBaixa = t.DataVencimento.addDays(-1); }, 224, 227,
         "2000"},
    };
    // The batch is rebuilt for each case, so adjustments do not add up and the order of the table
    // does not matter.
    for (const auto& c : casos) {
        TgbCobranca lote = loteCaixa240(1);
        c.ajuste(lote.Titulos[0]);
        EXPECT_EQ(campo(escrever(lote), 3, c.de, c.ate), c.esperado) << c.caso;
    }
}

// Each P segment writes its own title's agency, account and their digit, whatever the account of the
// title before it: 0057-3 / 12345-7 weigh 127 (digit 5), 1234-3 / 56789-7 give 9.
TEST(Remittance, SegmentPAccountOfEachTitle)
{
    TgbCobranca lote = loteCaixa240(2);
    // A second batch is built because Insert moves titles in. The first batch's own two titles
    // stay where they are, at indexes 0 and 1.
    TgbCobranca mais = loteCaixa240(2);
    lote.Titulos.Insert(2, std::move(mais.Titulos[0]));
    lote.Titulos.Insert(3, std::move(mais.Titulos[1]));
    // Indexes 1 and 3 get the second account, so the accounts alternate. Any digit or text kept
    // from the title before would be wrong on each following line, including where the first
    // account returns.
    for (const int i : {1, 3}) {
        lote.Titulos[i].Cedente.ContaBancaria.SetCodigoAgencia("1234");
        lote.Titulos[i].Cedente.ContaBancaria.SetNumeroConta("56789");
    }
    const LinhasArquivo linhas = escrever(lote);
    const char* esperados[] = {"00057300000001234575", "01234300000005678979", "00057300000001234575",
                               "01234300000005678979"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(campo(linhas, 3 + 2 * i, 18, 37), esperados[i]) << "title " << i + 1;
    // a first title with no account writes its zeros and their digit
    TgbCobranca semConta = loteCaixa240(1);
    // An account that is entirely empty on the very first title would also reveal a writer that
    // compares with a previous account which does not exist yet.
    TgbContaBancaria& conta = semConta.Titulos[0].Cedente.ContaBancaria;
    conta.SetCodigoAgencia("");
    conta.SetDigitoAgencia("");
    conta.SetNumeroConta("");
    conta.SetDigitoConta("");
    // The 19 zeros are 5 for the agency, 1 for its digit, 12 for the account and 1 for its digit.
    // The last column is computed over the 17 agency and account zeros, as for a filled account.
    EXPECT_EQ(campo(escrever(semConta), 3, 18, 37),
              std::string(19, '0') + std::to_string(Modulo11Digito(std::string(17, '0'), 9)));
}

TEST(Remittance, TitlesTheBankCouldNotReadAreRefused)
{
    // The limits follow from the field widths: two digits of protest days hold at most 99, three
    // digits of write-off days at most 999. The titles without a due date in the 240 layout still
    // have protest and write-off dates, so the missing date must be reported before days are
    // counted from it.
    const struct {
        const char* caso;
        Layout layout;
        std::function<void(TgbTitulo&)> ajuste;
        const char* mensagem;
    } casos[] = {
        {"protest after 100 days", Layout::Caixa240, [](TgbTitulo& t) { t.DataProtesto = t.DataVencimento.addDays(120); },
         "O título (Nosso número: 14000000001) pede protesto 120 dias após o vencimento; o arquivo comporta até 99 dias"},
        {"write-off after 1000 days", Layout::Caixa240, [](TgbTitulo& t) { t.DataBaixa = t.DataVencimento.addDays(1000); },
         "O título (Nosso número: 14000000001) pede baixa 1000 dias após o vencimento; o arquivo comporta até 999 dias"},
        {"no due date, 240", Layout::Caixa240, [](TgbTitulo& t) { t.DataVencimento = QDate(); },
         "O título (Nosso número: 14000000001) não tem data de vencimento: o arquivo remessa não pode ser gerado"},
        {"no document date, 240", Layout::Caixa240, [](TgbTitulo& t) { t.DataDocumento = QDate(); },
         "O título (Nosso número: 14000000001) não tem data do documento: o arquivo remessa não pode ser gerado"},
        {"no due date, 400 of 104", Layout::Caixa400, [](TgbTitulo& t) { t.DataVencimento = QDate(); },
         "O título (Nosso número: 1400000002) não tem data de vencimento: o arquivo remessa não pode ser gerado"},
        {"no document date, 341", Layout::Itau, [](TgbTitulo& t) { t.DataDocumento = QDate(); },
         "O título (Nosso número: 87654321) não tem data do documento: o arquivo remessa não pode ser gerado"},
        {"another bank in 341", Layout::Itau, [](TgbTitulo& t) { t.Cedente.ContaBancaria.Banco.SetCodigo("237"); },
         "Titulo não pertence ao banco 341 - Banco Itaú S.A."},
        {"another bank in 240", Layout::Caixa240, [](TgbTitulo& t) { t.Cedente.ContaBancaria.Banco.SetCodigo("341"); },
         "O título (Nosso Número: 14000000001) não pertence ao banco 104 (Caixa Econ. Federal)"},
        {"another bank in 400 of 104", Layout::Caixa400, [](TgbTitulo& t) { t.Cedente.ContaBancaria.Banco.SetCodigo("341"); },
         "Titulo não pertence ao banco 104 - Caixa Econ. Federal"},
    };
    for (const auto& c : casos) {
        TgbCobranca lote = loteDe(c.layout);
        // The last title is the one refused, so the writer has lines by then; none reach a file.
        c.ajuste(lote.Titulos[lote.Titulos.Count() - 1]);
        // The rule is created by bank code here and not through escrever, which picks the bank
        // from the first title. The 240 batch has only one title, so giving it another bank would
        // select that bank's writer and the mismatch would never be seen.
        const auto regra = CriarRegraBanco(c.layout == Layout::Itau ? QStringLiteral("341") : QStringLiteral("104"));
        LinhasArquivo linhas;
        EXPECT_EQ(mensagemDe([&] { regra->GerarRemessa(lote, linhas); }), QString::fromUtf8(c.mensagem)) << c.caso;
    }
    // A 653 remittance with titles of 341.
    TgbCobranca lote = loteItau(QStringLiteral("341"));
    // The titles are consistent among themselves but belong to 341, so the refusal comes from
    // comparing them with the rule's own bank.
    LinhasArquivo linhas;
    EXPECT_EQ(mensagemDe([&] { CriarRegraBanco(QStringLiteral("653"))->GerarRemessa(lote, linhas); }),
              QStringLiteral("Titulo não pertence ao banco 653 - Banco Indusval S. A. - Voiter"));
}

TEST(Remittance, TheBatchWritesWholeFilesOnly)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString arquivo = pasta.filePath(QStringLiteral("remessa.rem"));
    // Puts known content in the target before each case. The QFile closes when the lambda returns,
    // so the bytes are on disk before the batch runs. A failed assertion inside ends only the
    // lambda, not the test.
    const auto anterior = [&] {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("arquivo anterior\r\n");
    };

    // No titles: refused before any bank is looked up.
    TgbCobranca vazio;
    // The file name is valid, so the missing titles are the only reason for the refusal. The list
    // has to be checked first, since the bank is taken from its first title.
    vazio.NomeArquivo = arquivo;
    EXPECT_EQ(mensagemDe([&] { vazio.GerarRemessa(); }),
              QStringLiteral("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia"));

    // A movement that is not a remittance proceeds as one.
    TgbCobranca retorno = loteItau(QStringLiteral("341"), arquivo);
    // The batch is otherwise the one of the 341 golden file, so the result can be compared byte
    // for byte. GerarRemessa also changes the caller's object: the movement stays a remittance
    // afterwards.
    retorno.TipoMovimento = tmRetorno;
    EXPECT_TRUE(retorno.GerarRemessa());
    EXPECT_EQ(retorno.TipoMovimento, tmRemessa);
    EXPECT_EQ(lerArquivo(arquivo), lerArquivo(golden("remessa-341-cnab400.rem")));

    // Covers both ways a remittance can end without a file: the writer answers false, or an
    // exception is raised. Neither may touch what the target already holds.
    const struct {
        const char* caso;
        std::function<TgbCobranca()> lote;
        const char* mensagem; // empty: the writer answers false
    } casos[] = {
        {"a bank that answers false",
         [&] {
             TgbCobranca c = loteItau(QStringLiteral("341"), arquivo);
             // All titles move to 237, so no title differs from the bank chosen. The false answer
             // comes from that bank's own writer and not from a mismatch.
             for (TgbTitulo& t : c.Titulos)
                 t.Cedente.ContaBancaria.Banco.SetCodigo("237");
             return c;
         },
         ""},
        {"104 in another layout",
         [&] {
             TgbCobranca c = loteCaixa240(2, arquivo);
             c.LayoutArquivo = laOutro;
             return c;
         },
         ""},
        {"a writer that fails half way",
         [&] {
             TgbCobranca c = loteItau(QStringLiteral("341"), arquivo);
             // The 341 layout has no code for this occurrence. The first title is valid and has
             // already given its lines when the second one fails, so writing straight to the
             // target would have damaged it.
             c.Titulos[1].TipoOcorrencia = toRemessaConcederDesconto;
             return c;
         },
         "Ocorrência inválida em remessa - Nosso número: 87654321 / Seu número: TIT-0002"},
        {"a bank that refuses files",
         [&] {
             TgbCobranca c = loteItau(QStringLiteral("341"), arquivo);
             // Changing the first title alone is enough, because it selects the bank for the whole
             // batch. The code "1" is fitted to "001", as the message shows.
             c.Titulos[0].Cedente.ContaBancaria.Banco.SetCodigo("1");
             return c;
         },
         "Geração de arquivo remessa não está disponível para o banco 001 - Banco do Brasil SA"},
        {"a bank without rules",
         [&] {
             TgbCobranca c = loteItau(QStringLiteral("341"), arquivo);
             // No rule class exists for 999, so the batch fails at the lookup, before any writer
             // runs.
             c.Titulos[0].Cedente.ContaBancaria.Banco.SetCodigo("999");
             return c;
         },
         "Processamento de arquivos remessa / retorno para o banco 999 não está disponível"},
    };
    for (const auto& c : casos) {
        anterior();
        TgbCobranca lote = c.lote();
        // An empty message marks the cases that must answer false. Calling GerarRemessa in only
        // one branch matters, since a second run could hide what the first did to the file.
        if (*c.mensagem)
            EXPECT_EQ(mensagemDe([&] { lote.GerarRemessa(); }), QString::fromUtf8(c.mensagem)) << c.caso;
        else
            EXPECT_FALSE(lote.GerarRemessa()) << c.caso;
        // The earlier bytes must still be there, neither emptied nor replaced.
        EXPECT_EQ(lerArquivo(arquivo), QByteArray("arquivo anterior\r\n")) << c.caso;
    }

    // A file that cannot be written is reported, and nothing is left half written.
    TgbCobranca semPasta = loteItau(QStringLiteral("341"), pasta.filePath(QStringLiteral("nao/existe/remessa.rem")));
    EXPECT_TRUE(mensagemDe([&] { semPasta.GerarRemessa(); }).startsWith(QStringLiteral("O arquivo ")));
}

// A remittance of several write blocks: the file holds the same bytes as the lines written in memory,
// in each layout.
TEST(Remittance, FileOfManyBlocksIsTheLinesWritten)
{
    const QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    for (const Layout layout : {Layout::Itau, Layout::Caixa240, Layout::Caixa400}) {
        TgbCobranca lote = loteDe(layout);
        lote.NomeArquivo = pasta.filePath(QStringLiteral("grande.rem"));
        TgbTitulo modelo;
        // The model is a copy outside the list, so Add never receives a reference to an item of
        // the list that it is enlarging.
        modelo.Assign(lote.Titulos[0]);
        // 240 bytes is the shortest line of the three layouts, and each title adds at least one
        // line. Counting on that minimum makes the file pass two blocks in each layout; bank 104's
        // 240 form, with two lines per title, goes well beyond it.
        for (int i = 1; static_cast<qsizetype>(i) * 240 < 3 * LinhasArquivo::BlocoGravacao; ++i) {
            TgbTitulo& t = lote.Titulos[lote.Titulos.Add(modelo)];
            // A different amount for each title, 1.01, 1.02 and so on, makes the lines distinct,
            // so a block written twice, lost or out of order changes the bytes.
            t.ValorDocumento = Currency::fromCents(100 + i);
        }
        // The expected bytes come from the same writer in memory, so this test checks only how the
        // lines are stored in the file. Their content is checked by the golden files.
        const QByteArray esperado = escrever(lote).ComCRLF();
        ASSERT_TRUE(lote.GerarRemessa());
        const QByteArray escrito = lerArquivo(lote.NomeArquivo);
        // Proves that the file really needed more than two blocks. If the block size grows, the
        // loop above grows with it.
        EXPECT_GT(escrito.size(), 2 * LinhasArquivo::BlocoGravacao);
        // The comparison is made inside EXPECT_TRUE so that a failure reports the two sizes and
        // does not print both files in full.
        EXPECT_TRUE(escrito == esperado) << int(layout) << ": " << escrito.size() << " bytes, " << esperado.size() << " expected";
    }
}

// Other programs wrote these public remittances to other versions of the layouts: only the record
// lengths, the order of record kinds, the header literals and the positions shared with ours hold.
TEST(Remittance, PublicRemittancesHaveOurStructure)
{
    const QString pasta = testes::pastaFixtures();
    KAVRO_REQUIRE_FIXTURE(!pasta.isEmpty(), "brcobranca/spec/fixtures/remessa");
    // Splits the bytes into lines with the engine's own reader, so the lengths checked below do
    // not include the line endings.
    const auto linhas = [&](const char* nome) {
        const QByteArray bytes = lerArquivo(pasta + QStringLiteral("/brcobranca/spec/fixtures/remessa/") + QLatin1String(nome));
        return LinhasArquivo::DeBytes(bytes).ParaTexto();
    };
    const QStringList itau = linhas("remessa-itau-cnab400.rem");
    // Header, one detail and trailer are the least a file can have. The assertion also protects
    // the access to itau[1] below.
    ASSERT_GE(itau.size(), 3);
    for (const QString& l : itau)
        EXPECT_EQ(l.size(), 400);
    EXPECT_EQ(itau.first().left(11), QStringLiteral("01REMESSA01"));
    EXPECT_EQ(itau.first().mid(11, 8), QStringLiteral("COBRANCA"));
    EXPECT_EQ(itau.first().mid(76, 3), QStringLiteral("341"));
    EXPECT_TRUE(itau.last().startsWith(QLatin1Char('9')));
    // The last six columns number the lines through the whole file, starting at 1 in the header.
    for (qsizetype i = 0; i < itau.size(); ++i)
        EXPECT_EQ(itau[i].right(6).toInt(), i + 1);
    EXPECT_TRUE(itau[1].startsWith(QLatin1Char('1'))); // a detail after the header (that layout adds others)

    const QStringList caixa = linhas("remessa-caixa-cnab240.rem");
    // Six lines are the least for one title: two headers, segments P and Q, and two trailers.
    ASSERT_GE(caixa.size(), 6);
    for (const QString& l : caixa) {
        EXPECT_EQ(l.size(), 240);
        EXPECT_EQ(l.left(3), QStringLiteral("104"));
    }
    // Gathers column 8, the kind of record, from each line into one string. A file with one batch
    // must start with "01", its file and batch headers, and end with "59", its batch and file
    // trailers.
    const QString tipos = [&] {
        QString r;
        for (const QString& l : caixa)
            r += l.at(7);
        return r;
    }();
    EXPECT_TRUE(tipos.startsWith(QStringLiteral("01")) && tipos.endsWith(QStringLiteral("59"))) << tipos.toStdString();
    EXPECT_EQ(caixa.first().at(142), QLatin1Char('1'));
    int n = 0;
    // Leaves out the two headers and the two trailers, so only segments are visited. Their numbers
    // in columns 9 to 13 must rise by one without gaps, across titles and segment kinds.
    for (qsizetype i = 2; i + 2 < caixa.size(); ++i) {
        EXPECT_EQ(caixa[i].mid(8, 5).toInt(), ++n);
        EXPECT_TRUE(caixa[i].at(13) == QLatin1Char('P') || caixa[i].at(13) == QLatin1Char('Q') || caixa[i].at(13) == QLatin1Char('R'));
    }
    EXPECT_EQ(caixa.last().mid(3, 4), QStringLiteral("9999"));
    // The file trailer's count includes the headers and trailers, as it does in our golden file
    // with its 6 lines.
    EXPECT_EQ(caixa.last().mid(23, 6).toInt(), caixa.size());
}

// A record's dates as QDate gives them, every day from year 1 to 9999 and some before it, and its
// numbers fitted as the fitter fits their decimal text (zeros on the left, the rightmost digits kept).
TEST(Remittance, RecordDatesAndNumbersAsTheirTexts)
{
    // Starts 800 days before 1 January of year 1, so negative years are covered as well, and
    // visits more than 3.6 million days.
    for (qint64 dia = QDate(1, 1, 1).toJulianDay() - 800; dia <= QDate(9999, 12, 31).toJulianDay(); ++dia) {
        const QDate data = QDate::fromJulianDay(dia);
        // Fourteen columns hold both forms side by side: eight for the date with a four-digit
        // year, from column 1, and six for the short form, from column 9.
        Registro r(14);
        r.DataDDMMAAAA(1, data).DataDDMMAA(9, data);
        int ano = 0, mes = 0, d = 0;
        data.getDate(&ano, &mes, &d);
        char esperado[15];
        // The expected text is built part by part with the fitter, since that is the rule the
        // record must follow even before year 1. There getDate gives a negative year, and ano %
        // 100 keeps its sign.
        AjustarCampo(QString::number(d).toStdString(), 2, false, '0', esperado);
        AjustarCampo(QString::number(mes).toStdString(), 2, false, '0', esperado + 2);
        AjustarCampo(QString::number(ano).toStdString(), 4, false, '0', esperado + 4);
        // Day and month are the same in both forms, so the first four characters are repeated and
        // only the two-digit year is fitted again.
        std::memcpy(esperado + 8, esperado, 4);
        AjustarCampo(QString::number(ano % 100).toStdString(), 2, false, '0', esperado + 12);
        // An assertion, so the test stops at the first wrong day and does not report millions of
        // them.
        ASSERT_EQ(r.texto(), std::string_view(esperado, 14)) << data.toString(Qt::ISODate).toStdString();
    }
    // written again out of order, days that share a place among those kept following each other
    for (const qint64 dia : {2460776LL, 2460840LL, 2460776LL, 2460777LL, 2460840LL, 1721426LL, 1721490LL, 1721426LL, 5373484LL}) {
        // The pairs lie 64 days apart: 2460840 - 2460776 and 1721490 - 1721426. Going back to
        // 2460776 after 2460840 shows that a kept text is used only for its own day. 2460776 is 10
        // April 2025, and the last value is 31 December 9999.
        const QDate data = QDate::fromJulianDay(dia);
        Registro r(14);
        r.DataDDMMAAAA(1, data).DataDDMMAA(9, data);
        // Qt's own formatting can serve as the expected text here because these dates all lie in
        // years 1 to 9999, where the year has four digits.
        const std::string esperado = (data.toString(QStringLiteral("ddMMyyyy")) + data.toString(QStringLiteral("ddMMyy"))).toStdString();
        EXPECT_EQ(r.texto(), esperado) << data.toString(Qt::ISODate).toStdString();
    }
    // The two limits matter most: the smallest 64-bit value has no positive counterpart in the
    // same type, so code that simply negates it would overflow.
    for (const std::int64_t valor : {std::int64_t{0}, std::int64_t{7}, std::int64_t{-7}, std::int64_t{10}, std::int64_t{-10},
                                     std::int64_t{100}, std::int64_t{12345}, std::int64_t{-12345}, std::int64_t{123456},
                                     std::int64_t{-123456}, std::numeric_limits<std::int64_t>::max(),
                                     std::numeric_limits<std::int64_t>::min()}) {
        // The widths lie below, at and above the length of the texts. The largest value has 19
        // digits, the smallest has 20 characters with its sign, and 25 leaves room to fill.
        for (const int tamanho : {1, 2, 3, 4, 5, 6, 7, 8, 19, 20, 25}) {
            Registro r(tamanho);
            r.N(1, tamanho, valor);
            std::string esperado(static_cast<std::size_t>(tamanho), ' ');
            // The buffer must already have the full width, because the fitter writes exactly that
            // many characters into it. The sign is part of the decimal text passed in, so the
            // record has to treat negative numbers as the fitter does.
            AjustarCampo(std::to_string(valor), tamanho, false, '0', esperado.data());
            EXPECT_EQ(r.texto(), esperado) << valor << " / " << tamanho;
        }
    }
}

} // namespace
} // namespace kavro::banking
