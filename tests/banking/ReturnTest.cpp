// Return files: the public returns and our own, the occurrence maps, the segments of CNAB 240, the
// files cut or broken, and the batch's report.
#include "TestSupport.h"

#include "Fixtures.h"
#include "banking/ArquivoBanco.h"
#include "banking/gbCobranca.h"
#include "banking/gbRegraBanco.h"
#include "platform/core/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

namespace kavro::banking {
namespace {

using testes::mensagemDe;

// Builds the path of a file kept beside these tests. KAVRO_SOURCE_DIR must be a string literal
// macro, because it is joined to the folder text at compile time.
QString nosso(const char* nome)
{
    return QStringLiteral(KAVRO_SOURCE_DIR "/tests/banking/arquivos/") + QLatin1String(nome);
}

// A record of n blanks with texts put at positions counted from 1.
class Linha {
public:
    explicit Linha(int n) : texto_(n, ' ') {}
    // Overwrites as many bytes as the text has, so the line keeps its length and the other columns
    // stay put: em(77, "341") fills bytes 76 to 78. A text running past the end would lengthen the
    // record, and a later call wins where two overlap. Returning the object lets the calls be
    // chained.
    Linha& em(int de, const char* texto)
    {
        texto_.replace(de - 1, static_cast<int>(qstrlen(texto)), texto);
        return *this;
    }
    QByteArray bytes() const { return texto_; }

private:
    QByteArray texto_;
};

// The last line gets its CR LF too. Splitting the result at '\n' therefore gives one empty element
// at the end, and the other elements keep their '\r'; the damage helpers further down work on such
// pieces.
QByteArray arquivo(const QList<QByteArray>& linhas)
{
    QByteArray r;
    for (const QByteArray& l : linhas)
        r += l + "\r\n";
    return r;
}

// A CNAB 400 return of the layout of 341 (bank code at 77-79) with details of the given occurrences.
QByteArray retornoItau(const char* banco, const QList<QByteArray>& ocorrencias)
{
    // The file number sits at 109 to 113 in this header, while the header for 104 below has it at
    // 390. A test overwrites these five digits to provoke the error on NumeroArquivo.
    QList<QByteArray> linhas{Linha(400).em(1, "02RETORNO01COBRANCA").em(47, "CEDENTE").em(77, banco).em(95, "010125").em(109, "00001").bytes()};
    for (const QByteArray& o : ocorrencias) {
        Linha d(400);
        d.em(1, "102").em(4, "12345678000195").em(18, "0057").em(24, "12345").em(29, "7").em(63, "00000001").em(83, "109");
        // The occurrence takes two digits at 109 to 110, so callers must pad it: 6 goes in as
        // "06". A third digit would spill into column 111.
        d.em(109, o.constData()).em(153, "0000000010000").em(174, "01");
        // Six amounts of 13 zeros. Some fields touch, as 215 to 227 does with 228 to 240, and the
        // last one ends at 292, short of the date at 296.
        for (const int de : {176, 215, 228, 241, 267, 280})
            d.em(de, "0000000000000");
        // YearsOfSixDigitDates finds this credit date by its text, not by its position. The value
        // must therefore differ from the header's "010125" and appear nowhere else in the record.
        d.em(296, "020125");
        linhas << d.bytes();
    }
    linhas << Linha(400).em(1, "9").bytes();
    return arquivo(linhas);
}

// The CNAB 400 counterpart for bank 104, whose columns differ from those of 341: the occurrence
// has three digits at 80 to 82, the file number starts at 390 and the credit date at 294. Callers
// pad the code to three digits, so 21 is passed as "021".
QByteArray retornoCaixa400(const QList<QByteArray>& ocorrencias)
{
    QList<QByteArray> linhas{Linha(400).em(1, "02RETORNO01COBRANCA").em(47, "CEDENTE").em(77, "104").em(95, "010125").em(390, "00001").bytes()};
    for (const QByteArray& o : ocorrencias) {
        Linha d(400);
        d.em(1, "102").em(4, "12345678000195").em(18, "0057").em(22, "00000012345").em(33, "7").em(63, "1400000001");
        d.em(80, o.constData()).em(107, "14").em(153, "0000000010000");
        for (const int de : {176, 215, 228, 241, 267, 280})
            d.em(de, "0000000000000");
        // Two columns earlier than in the layout of 341. The last amount ends at 292, so the date
        // still overlaps nothing.
        d.em(294, "020125");
        linhas << d.bytes();
    }
    linhas << Linha(400).em(1, "9").bytes();
    return arquivo(linhas);
}

// CNAB 240 of bank 104: file and lot headers, the given detail lines, lot and file trailers.
QByteArray cabecalho240()
{
    // Column 8 holds the record type, 0 for the file header, and the "2" at 143 marks a return.
    // FilesTheBatchRefuses changes one or the other to get the two different header errors.
    return Linha(240).em(1, "10400000").em(18, "2").em(19, "12345678000195").em(33, "0000000001234567").em(53, "00057").em(58, "3")
        .em(59, "000000012345").em(71, "7").em(73, "CEDENTE").em(143, "2").bytes();
}

QByteArray lote240()
{
    // Lot 0001 with record type 1 in column 8. The "T01" in columns 9 to 11 is what makes it a
    // return lot: with "C01" there the file is refused.
    return Linha(240).em(1, "10400011T01").em(184, "00000042").em(192, "06012014").bytes();
}

// Opens a title. Its amounts have 15 digits, the last two being cents, so the "000000000000150" at
// 199 is read as a charge of 1.50. The parameter nosso hides the function of that name inside this
// body.
QByteArray segmentoT(const char* ocorrencia, const char* nosso = "1400000001")
{
    return Linha(240).em(1, "1040001300001T").em(16, ocorrencia).em(47, nosso).em(59, "00000000001").em(74, "10022014")
        .em(82, "000000000010000").em(133, "1").em(134, "000012345678909").em(149, "SACADO").em(199, "000000000000150")
        .em(214, "0000000000").bytes();
}

// Completes the title opened by the segment T before it. The default juros of "000000000000025"
// reads as 0.25, and credito is day, month and four-digit year, so "07012014" is 7 January 2014.
QByteArray segmentoU(const char* juros = "000000000000025", const char* credito = "07012014")
{
    return Linha(240).em(1, "1040001300002U").em(18, juros).em(33, "000000000000000").em(48, "000000000000000")
        .em(63, "000000000000000").em(108, "000000000000000").em(123, "000000000000000").em(146, credito).bytes();
}

QByteArray retornoCaixa240(const QList<QByteArray>& detalhes)
{
    QList<QByteArray> linhas{cabecalho240(), lote240()};
    linhas << detalhes;
    linhas << Linha(240).em(1, "10400015").bytes() << Linha(240).em(1, "10499999").bytes();
    return arquivo(linhas);
}

// What one read leaves behind: the returned flag, the message if it threw, and the batch itself,
// so that a test can also count the titles stored before a failure.
struct Lido {
    bool resultado = false;
    QString erro;
    TgbCobranca lote;
};

// The name is set before reading because the error messages quote it. The batch is read in place
// inside the result, which is why its titles outlive an exception. Only kavro::Error is turned
// into text; an exception of another type goes on to the test and fails it.
Lido ler(const QByteArray& conteudo, const QString& nome = QStringLiteral("retorno.ret"))
{
    Lido r;
    r.lote.NomeArquivo = nome;
    try {
        r.resultado = r.lote.LerRetorno(conteudo);
    } catch (const kavro::Error& e) {
        r.erro = e.message();
    }
    return r;
}

TEST(Return, PublicReturnsAndOurOwn)
{
    // The field fixture chooses the folder: true means a path under the public fixtures, false a
    // name for nosso(). The count titulos and the sum soma cover all titles of the file, settled
    // or not.
    struct Caso {
        const char* caminho;
        bool fixture;
        TLayoutArquivo layout;
        int titulos, liquidados;
        const char* soma;
        QDate data;
        int numero;
        const char* cedente;
    };
    // In the first file 51 of 52 titles are settled; the remaining one is the written-off title
    // that FieldsOfPublicReturns looks at. The last file's date lies at the upper edge of the
    // two-digit year range, where 69 still means 2069.
    const Caso casos[] = {
        {"brcobranca/spec/arquivos/CNAB400ITAU.RET", true, laCNAB400, 52, 51, "2688.96", QDate(2013, 5, 20), 25,
         "PLUTO ALTO ELENTAS LTDA ME"},
        {"laravel-boleto/tests/Retorno/files/cnab400/itau.ret", true, laCNAB400, 4, 3, "1895.76", QDate(2013, 8, 22), 112,
         "Teste de Retorno"},
        {"laravel-boleto/tests/Retorno/files/cnab240/caixa.ret", true, laCNAB240, 9, 9, "1120", QDate(2014, 1, 6), 1622,
         "EMPRESA"},
        {"retorno-653-cnab400.ret", false, laCNAB400, 3, 1, "1362.33", QDate(2025, 3, 15), 42,
         "INDUSTRIA DE CARNES TESTE LTDA"},
        {"retorno-104-cnab400.ret", false, laCNAB400, 3, 1, "2250.49", QDate(2069, 12, 31), 15,
         "INDUSTRIA DE CARNES TESTE LTDA"},
    };
    const QString pasta = testes::pastaFixtures();
    // This records a failure without leaving the test, so the two files of our own are still read
    // when the public ones are absent.
    if (pasta.isEmpty() && kavro::test::fixturesRequired())
        ADD_FAILURE() << "fixture missing while KAVRO_FIXTURES_REQUIRED is set: public returns";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caminho);
        if (c.fixture && pasta.isEmpty())
            continue;
        TgbCobranca lote;
        lote.NomeArquivo = c.fixture ? pasta + QLatin1Char('/') + QLatin1String(c.caminho) : nosso(c.caminho);
        // Layout and movement start from values that no case expects. The checks after the read
        // can then pass only if LerRetorno set both by itself.
        lote.LayoutArquivo = laOutro;
        lote.TipoMovimento = tmOutro;
        // A file that cannot be read ends the whole test, not just this turn of the loop.
        ASSERT_TRUE(lote.LerRetorno()) << lote.NomeArquivo.toStdString();
        EXPECT_EQ(lote.LayoutArquivo, c.layout);
        EXPECT_EQ(lote.TipoMovimento, tmRetorno);
        EXPECT_EQ(lote.DataArquivo.date(), c.data);
        EXPECT_EQ(lote.NumeroArquivo, c.numero);
        // The count is asserted before summing, since a short list would only produce confusing
        // differences in the sum and the number settled.
        ASSERT_EQ(lote.Titulos.Count(), c.titulos);
        Currency soma;
        int liquidados = 0;
        for (const TgbTitulo& t : lote.Titulos) {
            soma += t.ValorDocumento;
            liquidados += t.TipoOcorrencia == toRetornoLiquidado ? 1 : 0;
            EXPECT_EQ(t.Cedente.Nome(), QString::fromUtf8(c.cedente));
        }
        EXPECT_EQ(liquidados, c.liquidados);
        EXPECT_EQ(soma, Currency::parse(QLatin1String(c.soma)));
    }
}

TEST(Return, FieldsOfPublicReturns)
{
    const QString pasta = testes::pastaFixtures();
    // Unlike the test before, nothing here can run without the public files, so the check precedes
    // the first read.
    KAVRO_REQUIRE_FIXTURE(!pasta.isEmpty(), "brcobranca and laravel-boleto returns");
    TgbCobranca itau;
    itau.NomeArquivo = pasta + QStringLiteral("/brcobranca/spec/arquivos/CNAB400ITAU.RET");
    ASSERT_TRUE(itau.LerRetorno());
    // Line 53: written off, credit date blank.
    const TgbTitulo& baixado = itau.Titulos[51];
    EXPECT_EQ(baixado.TipoOcorrencia, toRetornoBaixado);
    EXPECT_FALSE(baixado.DataCredito.isValid());
    EXPECT_EQ(baixado.Cedente.ContaBancaria.Banco.Codigo(), QStringLiteral("341"));
    EXPECT_EQ(baixado.Sacado.TipoInscricao, tiOutro);

    TgbCobranca laravel;
    laravel.NomeArquivo = pasta + QStringLiteral("/laravel-boleto/tests/Retorno/files/cnab400/itau.ret");
    ASSERT_TRUE(laravel.LerRetorno());
    const TgbTitulo& primeiro = laravel.Titulos[0];
    // The six amounts of this title all differ, so a reader that swapped two columns would be
    // caught here, whereas fields of equal value would hide it.
    EXPECT_EQ(primeiro.ValorDespesaCobranca, Currency::parse("3.33"));
    EXPECT_EQ(primeiro.ValorIOF, Currency::parse("0.10"));
    EXPECT_EQ(primeiro.ValorAbatimento, Currency::parse("0.19"));
    EXPECT_EQ(primeiro.ValorDesconto, Currency::parse("176.45"));
    EXPECT_EQ(primeiro.ValorMoraJuros, Currency::parse("123123.12"));
    EXPECT_EQ(primeiro.ValorOutrosCreditos, Currency::parse("0.18"));
    // The table of the first test expects 3 settled titles out of 4 in this file; this accounts
    // for the fourth.
    int outras = 0;
    for (const TgbTitulo& t : laravel.Titulos)
        outras += t.TipoOcorrencia == toRetornoOutrasOcorrencias ? 1 : 0;
    EXPECT_EQ(outras, 1); // occurrence 25

    TgbCobranca caixa;
    caixa.NomeArquivo = pasta + QStringLiteral("/laravel-boleto/tests/Retorno/files/cnab240/caixa.ret");
    ASSERT_TRUE(caixa.LerRetorno());
    for (const TgbTitulo& t : caixa.Titulos) {
        EXPECT_EQ(t.DataCredito, QDate(2014, 1, 7));
        EXPECT_EQ(t.Cedente.ContaBancaria.Banco.Codigo(), QStringLiteral("104"));
    }
}

TEST(Return, OurOwnReturnsOfBanks653And104)
{
    TgbCobranca indusval;
    indusval.NomeArquivo = nosso("retorno-653-cnab400.ret");
    ASSERT_TRUE(indusval.LerRetorno());
    // The three titles cover three states of the credit date and document kind: both filled, a
    // kind of 99 with a blank date, and both blank. An unknown or blank kind becomes edOutros
    // instead of an error.
    const TgbTitulo& recusado = indusval.Titulos[1];
    EXPECT_EQ(indusval.Titulos[0].TipoOcorrencia, toRetornoLiquidado);
    EXPECT_EQ(indusval.Titulos[0].DataCredito, QDate(2025, 3, 16));
    EXPECT_EQ(indusval.Titulos[0].ValorDespesaCobranca, Currency::parse("1.50"));
    EXPECT_EQ(indusval.Titulos[0].EspecieDocumento, edDuplicataMercantil);
    EXPECT_EQ(recusado.TipoOcorrencia, toRetornoRegistroRecusado);
    EXPECT_EQ(recusado.EspecieDocumento, edOutros); // 99
    EXPECT_FALSE(recusado.DataCredito.isValid());    // blanks
    EXPECT_EQ(indusval.Titulos[2].EspecieDocumento, edOutros); // blank
    EXPECT_FALSE(indusval.Titulos[2].DataCredito.isValid());
    // The blanks that pad the name field are kept by this reader. The CNAB 240 reader of 104 gives
    // the name without them, as the "SACADO" expected in SegmentsOfCnab240 shows.
    EXPECT_EQ(indusval.Titulos[2].Sacado.Nome(), QStringLiteral("COMPRADOR TRÊS                ")); // a byte, a character
    EXPECT_EQ(indusval.Titulos[2].Cedente.ContaBancaria.Banco.Codigo(), QStringLiteral("653"));

    TgbCobranca caixa;
    caixa.NomeArquivo = nosso("retorno-104-cnab400.ret");
    ASSERT_TRUE(caixa.LerRetorno());
    EXPECT_EQ(caixa.Titulos[0].TipoOcorrencia, toRetornoRegistroConfirmado);
    EXPECT_FALSE(caixa.Titulos[0].DataCredito.isValid()); // zeros
    EXPECT_EQ(caixa.Titulos[1].TipoOcorrencia, toRetornoRegistroRecusado);
    // The rejection reason is text with its leading zero, "099", and as a number it is the code
    // that the map for CNAB 400 of 104 below turns into a refusal.
    EXPECT_EQ(caixa.Titulos[1].MotivoRejeicaoComando(), QStringLiteral("099"));
    EXPECT_EQ(caixa.Titulos[2].TipoOcorrencia, toRetornoLiquidado);
    // This is the lower edge of the two-digit year range. The same file's header date is the upper
    // edge, 31 December 2069, so one read covers both.
    EXPECT_EQ(caixa.Titulos[2].DataCredito, QDate(1970, 1, 1));
    EXPECT_EQ(caixa.Titulos[2].ValorOutrosCreditos, Currency::parse("0.15")); // blanks before the digits
    EXPECT_EQ(caixa.Titulos[2].Carteira(), QStringLiteral("14"));
}

TEST(Return, OccurrenceMaps)
{
    using Mapa = std::vector<std::pair<std::vector<int>, TTipoOcorrencia>>;
    // Codes are grouped by the type they must give. The last group holds codes without a type of
    // their own, gaps and 99 included: they must read as other occurrences and not fail.
    const Mapa itau = {
        {{2}, toRetornoRegistroConfirmado}, {{3}, toRetornoRegistroRecusado}, {{6, 8}, toRetornoLiquidado},
        {{9}, toRetornoBaixado}, {{11}, toRetornoTituloEmSer}, {{12}, toRetornoAbatimentoConcedido},
        {{13}, toRetornoAbatimentoCancelado}, {{14}, toRetornoVencimentoAlterado}, {{16, 17}, toRetornoComandoRecusado},
        {{19}, toRetornoRecebimentoInstrucaoProtestar}, {{20}, toRetornoRecebimentoInstrucaoSustarProtesto},
        {{23}, toRetornoEncaminhadoACartorio}, {{32}, toRetornoProtestado}, {{34, 45}, toRetornoDespesasProtesto},
        {{35, 46}, toRetornoDespesasSustacaoProtesto},
        {{26, 27, 28, 29, 30, 33, 36, 37, 38, 39, 40, 41, 42, 43, 44, 48, 51, 52, 53, 54, 55, 56}, toRetornoDebitoTarifas},
        {{0, 1, 4, 5, 7, 10, 15, 18, 21, 22, 24, 25, 31, 47, 49, 50, 57, 99}, toRetornoOutrasOcorrencias},
    };
    // Several codes differ from the map of 341 though the digits are the same: 12 is the receipt
    // of an instruction here and a granted reduction there, and 26 is a refused command here and a
    // tariff there. The maps cannot be merged.
    const Mapa caixa240 = {
        {{2}, toRetornoRegistroConfirmado}, {{3, 30}, toRetornoRegistroRecusado}, {{6, 17}, toRetornoLiquidado},
        {{9}, toRetornoBaixado}, {{12}, toRetornoRecebimentoInstrucaoConcederAbatimento},
        {{13}, toRetornoRecebimentoInstrucaoCancelarAbatimento}, {{14}, toRetornoRecebimentoInstrucaoAlterarVencimento},
        {{19}, toRetornoRecebimentoInstrucaoProtestar}, {{20}, toRetornoRecebimentoInstrucaoSustarProtesto},
        {{23}, toRetornoEncaminhadoACartorio}, {{24}, toRetornoRetiradoDeCartorio}, {{25}, toRetornoProtestado},
        {{26}, toRetornoComandoRecusado}, {{27}, toRetornoRecebimentoInstrucaoAlterarDados}, {{28}, toRetornoDebitoTarifas},
        {{36}, toRetornoRecebimentoInstrucaoConcederDesconto}, {{37}, toRetornoRecebimentoInstrucaoCancelarDesconto},
        {{43}, toRetornoProtestoOuSustacaoEstornado}, {{44}, toRetornoBaixaOuLiquidacaoEstornada},
        {{45}, toRetornoDadosAlterados}, {{0, 1, 4, 5, 7, 8, 10, 11, 15, 16, 18, 21, 22, 29, 31, 99}, toRetornoOutrasOcorrencias},
    };
    // The codes have three digits, so the last group can also try 100 and 999. Code 3, a refusal
    // in the other two maps, is a granted reduction here.
    const Mapa caixa400 = {
        {{1}, toRetornoRegistroConfirmado}, {{2, 23, 24}, toRetornoBaixado}, {{3}, toRetornoAbatimentoConcedido},
        {{4}, toRetornoAbatimentoCancelado}, {{5}, toRetornoVencimentoAlterado},
        {{6, 7, 8, 9, 10, 11, 12, 30}, toRetornoDadosAlterados}, {{20}, toRetornoTituloEmSer}, {{21, 22}, toRetornoLiquidado},
        {{25}, toRetornoProtestado}, {{26}, toRetornoEncaminhadoACartorio}, {{27}, toRetornoProtestoSustado},
        {{28, 29}, toRetornoProtestoOuSustacaoEstornado}, {{31, 32}, toRetornoDebitoTarifas},
        {{33}, toRetornoBaixaOuLiquidacaoEstornada}, {{99}, toRetornoRegistroRecusado},
        {{0, 13, 14, 19, 34, 98, 100, 999}, toRetornoOutrasOcorrencias},
    };
    // Binds a map to a builder that makes a one-title file for a given code. 341 and 653 share one
    // map but carry their own bank code in the header. The maps are held by reference, so they
    // must be declared before this table and outlive it.
    const struct {
        const char* layout;
        const Mapa& mapa;
        std::function<QByteArray(int)> arquivo;
    } layouts[] = {
        {"341", itau, [](int c) { return retornoItau("341", {QByteArray::number(c).rightJustified(2, '0')}); }},
        {"653", itau, [](int c) { return retornoItau("653", {QByteArray::number(c).rightJustified(2, '0')}); }},
        {"104/240", caixa240,
         [](int c) { return retornoCaixa240({segmentoT(QByteArray::number(c).rightJustified(2, '0').constData()), segmentoU()}); }},
        {"104/400", caixa400, [](int c) { return retornoCaixa400({QByteArray::number(c).rightJustified(3, '0')}); }},
    };
    for (const auto& l : layouts) {
        for (const auto& [codigos, tipo] : l.mapa) {
            // Reading one file per code keeps the codes apart. A failed read stops the test, since
            // Titulos[0] would not exist, but a wrong type is merely recorded, so one run lists
            // all the codes that are mapped wrongly.
            for (const int codigo : codigos) {
                const Lido lido = ler(l.arquivo(codigo));
                ASSERT_TRUE(lido.resultado) << l.layout << " " << codigo << " " << lido.erro.toStdString();
                ASSERT_EQ(lido.lote.Titulos.Count(), 1);
                EXPECT_EQ(lido.lote.Titulos[0].TipoOcorrencia, tipo) << l.layout << " " << codigo;
            }
        }
    }
}

TEST(Return, YearsOfSixDigitDates)
{
    // Years 70 to 99 belong to the 1900s and 00 to 69 to the 2000s: "010170" is 1970, but "010169"
    // is 2069. Zeros and blanks mean no date and give an invalid QDate without an error, unlike an
    // impossible day such as the "310213" tried in a later test.
    const std::pair<const char*, QDate> casos[] = {
        {"010170", QDate(1970, 1, 1)}, {"311269", QDate(2069, 12, 31)}, {"000000", QDate()},
        {"      ", QDate()},           {"290200", QDate(2000, 2, 29)},  {"010169", QDate(2069, 1, 1)},
    };
    for (const auto& [texto, data] : casos) {
        QByteArray conteudo = retornoItau("341", {"06"});
        // The replacement has the same six characters, so the columns after it do not move. The
        // date "290200" also checks that 2000 counts as a leap year.
        conteudo.replace(QByteArray("020125"), QByteArray(texto));
        const Lido lido = ler(conteudo);
        ASSERT_TRUE(lido.resultado) << texto << " " << lido.erro.toStdString();
        EXPECT_EQ(lido.lote.Titulos[0].DataCredito, data) << texto;
    }
}

TEST(Return, SegmentsOfCnab240)
{
    // A T adds a title and a U fills in the latest one. Lines of other segments and the headers
    // and trailers of further lots add nothing. In the case with two lots the trailer appended by
    // retornoCaixa240 still carries lot 0001, and the read succeeds all the same.
    const struct {
        const char* caso;
        QList<QByteArray> detalhes;
        int titulos;
        const char* erro;
    } casos[] = {
        {"T and U", {segmentoT("06"), segmentoU()}, 1, ""},
        {"T without U, then T and U", {segmentoT("06", "1400000001"), segmentoT("02", "1400000002"), segmentoU()}, 2, ""},
        {"another segment stepped past", {segmentoT("06"), segmentoU(), Linha(240).em(1, "1040001300003Y").bytes()}, 1, ""},
        {"a further lot stepped past",
         {segmentoT("06"), segmentoU(), Linha(240).em(1, "10400015").bytes(), Linha(240).em(1, "10400021T01").bytes(),
          segmentoT("09", "1400000003"), segmentoU()},
         2, ""},
        {"U without T", {segmentoT("06"), segmentoU(), segmentoU()}, 1,
         "Arquivo retorno.ret, linha 5: segmento U sem o segmento T do título antes dele"},
    };
    for (const auto& c : casos) {
        const Lido lido = ler(retornoCaixa240(c.detalhes));
        // An empty text in the table stands for no error: it compares equal to the null QString
        // that ler leaves when nothing was thrown.
        EXPECT_EQ(lido.erro, QString::fromUtf8(c.erro)) << c.caso;
        EXPECT_EQ(lido.lote.Titulos.Count(), c.titulos) << c.caso; // titles read before an error stay
    }
    // A T without its U has no U amounts nor credit date, whatever the title before it had.
    const Lido lido = ler(retornoCaixa240({segmentoT("06", "1400000001"), segmentoU("000000000000025", "07012014"),
                                           segmentoT("02", "1400000002")}));
    // The first title gets 0.25 and a credit date from its U. If the reader carried values from
    // one title to the next, they would turn up in the second, which has no U of its own.
    ASSERT_EQ(lido.lote.Titulos.Count(), 2);
    EXPECT_EQ(lido.lote.Titulos[0].ValorMoraJuros, Currency::parse("0.25"));
    EXPECT_EQ(lido.lote.Titulos[0].DataCredito, QDate(2014, 1, 7));
    EXPECT_EQ(lido.lote.Titulos[1].NossoNumero(), QStringLiteral("1400000002"));
    EXPECT_EQ(lido.lote.Titulos[1].ValorMoraJuros, Currency());
    EXPECT_FALSE(lido.lote.Titulos[1].DataCredito.isValid());
    EXPECT_EQ(lido.lote.Titulos[1].Sacado.Nome(), QStringLiteral("SACADO"));
    // This charge comes from the segment T, so it is present even without a U.
    EXPECT_EQ(lido.lote.Titulos[1].ValorDespesaCobranca, Currency::parse("1.50"));
}

TEST(Return, BrokenFilesNameTheLineAndKeepWhatWasRead)
{
    const QByteArray itau = retornoItau("341", {"06", "06", "06"});
    // Line and column count from 1, as they do in the error messages. The content is taken by
    // value, so the shared base stays whole for the next case.
    const auto trocar = [](QByteArray conteudo, int linha, int de, const char* texto) {
        QList<QByteArray> linhas = conteudo.split('\n');
        linhas[linha - 1].replace(de - 1, static_cast<int>(qstrlen(texto)), texto);
        return linhas.join('\n');
    };
    // The cut also removes the '\r', which stood after column 400, so the line is left with
    // exactly the given number of characters.
    const auto cortarLinha = [](QByteArray conteudo, int linha, int tamanho) {
        QList<QByteArray> linhas = conteudo.split('\n');
        linhas[linha - 1] = linhas[linha - 1].left(tamanho);
        return linhas.join('\n');
    };
    // Keeps the first lines and drops the rest, the trailer among them.
    const auto cortar = [](QByteArray conteudo, int linhas) {
        QList<QByteArray> l = conteudo.split('\n');
        return l.mid(0, linhas).join('\n');
    };
    // A cut file gives no titles although its details are sound: the trailer is checked before any
    // title is kept. In the short detail the date field starts at 296 and the line ends at 300, so
    // the message shows the five characters left, "02012".
    const struct {
        const char* caso;
        QByteArray conteudo;
        int titulos;
        const char* erro;
    } casos[] = {
        {"an amount that is no number", trocar(itau, 3, 153, "00000000A0000"), 1,
         "Arquivo retorno.ret, linha 3: o campo ValorDocumento (posições 153 a 165) contém \"00000000A0000\": não é um número"},
        {"an impossible date", trocar(itau, 4, 296, "310213"), 2,
         "Arquivo retorno.ret, linha 4: o campo DataCredito (posições 296 a 301) contém \"310213\": não é uma data válida"},
        {"a detail too short", cortarLinha(itau, 2, 300), 0,
         "Arquivo retorno.ret, linha 2: o campo DataCredito (posições 296 a 301) contém \"02012\": a linha tem só 300 caracteres"},
        {"cut before its trailer", cortar(itau, 4), 0,
         "O arquivo retorno.ret não termina com o registro trailer: a última linha (4) começa com \"102123456780001950057  123457           \""},
        {"a file number that is none", trocar(itau, 1, 109, "  X  "), 0,
         "Arquivo retorno.ret, linha 1: o campo NumeroArquivo (posições 109 a 113) contém \"  X  \": não é um número"},
        {"an occurrence that is no number", trocar(itau, 2, 109, "0A"), 0,
         "Arquivo retorno.ret, linha 2: o campo TipoOcorrencia (posições 109 a 110) contém \"0A\": não é um número"},
        {"CNAB 240 cut before its trailers", cortar(retornoCaixa240({segmentoT("06"), segmentoU()}), 4), 0,
         "O arquivo retorno.ret não termina com o registro trailer: a última linha (4) começa com \"1040001300002U   00000000000002500000000\""},
    };
    for (const auto& c : casos) {
        const Lido lido = ler(c.conteudo);
        EXPECT_EQ(lido.erro, QString::fromUtf8(c.erro)) << c.caso;
        EXPECT_EQ(lido.lote.Titulos.Count(), c.titulos) << c.caso;
    }
}

TEST(Return, FilesTheBatchRefuses)
{
    const QString pasta = testes::pastaFixtures();
    if (pasta.isEmpty() && kavro::test::fixturesRequired())
        ADD_FAILURE() << "fixture missing while KAVRO_FIXTURES_REQUIRED is set: public returns";
    struct Caso {
        const char* caminho;
        const char* erro; // after the file's path when it starts with a blank; empty: false with no titles
    };
    // The errors differ in how far the file gets: some headers are not recognised as a return,
    // some name a bank with no support at all, and one names a bank known but without return
    // processing. The last file has no error text: it is read to the end and yields false.
    const Caso publicos[] = {
        {"laravel-boleto/tests/Retorno/files/cnab400/cef.ret", " não é um arquivo de retorno de cobrança com layout CNAB400"},
        {"laravel-boleto/tests/Retorno/files/cnab400/retorno_banco_fake.ret",
         "Processamento de arquivos remessa / retorno para o banco 999 não está disponível"},
        {"laravel-boleto/tests/Retorno/files/cnab400/retorno_banco_fake_2.ret",
         " não é um arquivo de retorno de cobrança com layout CNAB400"},
        {"laravel-boleto/tests/Retorno/files/cnab400/remessa.txt", " não é um arquivo de retorno de cobrança com layout CNAB400"},
        {"laravel-boleto/tests/Retorno/files/cnab240/btg.ret",
         " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400"},
        {"brcobranca/spec/arquivos/CNAB240.RET", " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400"},
        {"brcobranca/spec/arquivos/CNAB400SANTANDER.RET",
         "Processamento de arquivo retorno não está disponível para o banco 033 - Santander"},
        {"brcobranca/spec/arquivos/CNAB400BRADESCO.RET", ""},
    };
    for (const Caso& c : publicos) {
        // Leaves the loop only, so the cases built in memory below still run.
        if (pasta.isEmpty())
            break;
        TgbCobranca lote;
        lote.NomeArquivo = pasta + QLatin1Char('/') + QLatin1String(c.caminho);
        lote.Titulos.Add(TgbTitulo()); // replaced by what the file holds
        const QString erro = QString::fromUtf8(c.erro);
        if (erro.isEmpty()) {
            EXPECT_FALSE(lote.LerRetorno()) << c.caminho;
        } else {
            // A leading blank in the expected text means that the message begins with the file's
            // full path, which depends on the machine and so cannot stand in the table.
            EXPECT_EQ(mensagemDe([&] { lote.LerRetorno(); }),
                      erro.startsWith(QLatin1Char(' ')) ? lote.NomeArquivo + erro : erro)
                << c.caminho;
        }
        // Holds after an exception too: the title added above must be gone even when the file is
        // refused at its header.
        EXPECT_EQ(lote.Titulos.Count(), 0) << c.caminho;
    }

    QByteArray cnab240 = retornoCaixa240({segmentoT("06"), segmentoU()});
    QByteArray naoRetorno240 = cnab240;
    // Index 142 is column 143, the mark of a return. The rest of the header stays valid, so this
    // mark alone causes the refusal.
    naoRetorno240[142] = '1';
    QByteArray outroBanco240 = cnab240;
    outroBanco240.replace(0, 3, "341");
    QByteArray naoLote = cnab240;
    // The first record takes 240 bytes plus CR LF, so the second starts at byte 242, and 8 more
    // lead to its column 9, where "T01" stands.
    naoLote.replace(242 + 8, 3, "C01");
    // A file with a header and trailer but no titles, and an empty one, give false without an
    // exception. The other cases throw, and none leaves a title behind.
    const struct {
        const char* caso;
        QByteArray conteudo;
        bool resultado;
        const char* erro;
    } casos[] = {
        {"two lines", "02RETORNO01COBRANCA\r\n9\r\n", false, ""},
        {"empty", "", false, ""},
        {"a CNAB 240 remittance", naoRetorno240, false, "retorno.ret não é um arquivo de retorno de cobrança com layout CNAB240"},
        // 341 reads only CNAB 400: its reader finds no such header.
        {"CNAB 240 of bank 341", outroBanco240, false, "retorno.ret não é um arquivo de retorno de cobrança"},
        {"not a return lot", naoLote, false, "Este não é um lote de retorno de cobrança"},
    };
    for (const auto& c : casos) {
        const Lido lido = ler(c.conteudo);
        EXPECT_EQ(lido.resultado, c.resultado) << c.caso;
        EXPECT_EQ(lido.erro, QString::fromUtf8(c.erro)) << c.caso;
        EXPECT_EQ(lido.lote.Titulos.Count(), 0) << c.caso;
    }

    TgbCobranca semArquivo;
    semArquivo.NomeArquivo = QStringLiteral("/nao/existe/retorno.ret");
    EXPECT_EQ(mensagemDe([&] { semArquivo.LerRetorno(); }), QStringLiteral("O arquivo /nao/existe/retorno.ret não foi localizado"));

    // Called directly, the readers of 104 say what the batch would have said first.
    const auto regra = CriarRegraBanco(QStringLiteral("104"));
    TgbCobranca lote;
    EXPECT_EQ(mensagemDe([&] { regra->LerRetorno(lote, QStringList{QString(300, QLatin1Char(' '))}); }),
              QStringLiteral("Tamanho de registro inválido: 300"));
    // A record length that is neither 240 nor 400 is refused before the layout is set on the
    // batch.
    EXPECT_EQ(lote.LayoutArquivo, laOutro);
    EXPECT_EQ(mensagemDe([&] { regra->LerRetorno(lote, QStringList()); }),
              QStringLiteral("O retorno está vazio. Não há dados para processar"));
    QStringList header240 = LinhasArquivo::DeBytes(cnab240).ParaTexto();
    // Index 7 is column 8, the record type. With 1 there the line is no longer a file header,
    // though its length still selects CNAB 240.
    header240[0][7] = QLatin1Char('1');
    EXPECT_EQ(mensagemDe([&] { regra->LerRetorno(lote, header240); }),
              QStringLiteral("Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240"));
}

TEST(Return, ReportOfABatch)
{
    TgbCobranca vazio;
    // A batch without titles still gives a report, of 9 lines.
    EXPECT_EQ(vazio.GerarRelatorio().size(), 9);

    TgbCobranca lote;
    lote.NomeArquivo = nosso("retorno-104-cnab400.ret");
    ASSERT_TRUE(lote.LerRetorno());
    // Removal is by the address of the element. The remaining titles move up, so Titulos[1] below
    // is the settled title that was at index 2. The reference to it must be taken after this line.
    lote.Titulos.Remove(&lote.Titulos[0]);
    TgbTitulo& t = lote.Titulos[1];
    // From here on, fields are filled by hand with distinct values, so that the report has
    // something to show for them and a value printed under the wrong label is noticed.
    t.Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;
    t.SetNumeroDocumento(QStringLiteral("NF-77"));
    t.DataVencimento = QDate(1970, 1, 10);
    t.ValorDesconto = Currency::parse("1.25");
    t.ValorMoraJuros = Currency::parse("0.40");
    t.DataMoraJuros = QDate(1970, 1, 11);
    t.ValorIOF = Currency::parse("0.02");
    t.DataProtesto = QDate(1970, 2, 1);
    t.Sacado.TipoInscricao = tiPessoaFisica;
    t.Sacado.SetNumeroCPFCGC("12345678909");
    t.Sacado.Endereco.SetRua(QStringLiteral("Rua das Acácias"));
    t.Sacado.Endereco.SetNumero("120");
    t.Sacado.Endereco.SetCEP("74000100");
    t.SetInstrucoes({QStringLiteral("Não receber após o vencimento"), QStringLiteral("Multa de 2%")});

    QFile golden(nosso("relatorio-104.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The report shows the file's path, which varies between machines, so the expected text has a
    // placeholder in its place.
    const QString esperado = QString::fromUtf8(golden.readAll()).replace(QStringLiteral("{ARQUIVO}"), lote.NomeArquivo);
    // The final newline matches the one that ends the expected file. The comparison is exact,
    // blanks and line ends included.
    const QString relatorio = lote.Relatorio().join(QLatin1Char('\n')) + QLatin1Char('\n');
    EXPECT_EQ(relatorio, esperado);
    // On a mismatch the report obtained is written to the working directory, where it can be
    // compared with the expected file. The test has already failed by then, so a file that cannot
    // be opened is ignored.
    if (relatorio != esperado) {
        QFile saida(QStringLiteral("relatorio-104.obtido.txt"));
        if (saida.open(QIODevice::WriteOnly))
            saida.write(relatorio.toUtf8());
    }
}

// Files cut, lines dropped or doubled, bytes changed: every case reads or fails with an error of the
// engine, and the errors of a detail name its line.
TEST(Return, DamagedFilesFailCleanly)
{
    // These four are built in memory, so the list is never empty and the modulo that picks a base
    // is valid even when no file can be opened.
    QList<QByteArray> bases{retornoItau("341", {"06", "09", "03"}), retornoItau("653", {"06"}), retornoCaixa400({"021", "099"}),
                            retornoCaixa240({segmentoT("06"), segmentoU(), segmentoT("02"), segmentoU()})};
    for (const char* nome : {"retorno-653-cnab400.ret", "retorno-104-cnab400.ret"}) {
        QFile f(nosso(nome));
        if (f.open(QIODevice::ReadOnly))
            bases << f.readAll();
    }
    const QString pasta = testes::pastaFixtures();
    if (pasta.isEmpty() && kavro::test::fixturesRequired())
        ADD_FAILURE() << "fixture missing while KAVRO_FIXTURES_REQUIRED is set: public returns";
    for (const char* nome : {"brcobranca/spec/arquivos/CNAB400ITAU.RET", "laravel-boleto/tests/Retorno/files/cnab400/itau.ret",
                             "laravel-boleto/tests/Retorno/files/cnab240/caixa.ret"}) {
        // Adding public files changes the size of the list, and with it which base each draw
        // picks. A failing case number can be reproduced only with the same set of files.
        QFile f(pasta + QLatin1Char('/') + QLatin1String(nome));
        if (!pasta.isEmpty() && f.open(QIODevice::ReadOnly))
            bases << f.readAll();
    }
    // The seed is fixed, and the standard defines the output of mt19937 exactly. Taking remainders
    // instead of using the library's distributions keeps the cases equal across standard
    // libraries.
    std::mt19937 aleatorio(20250310);
    // Besides plain wrong characters these include a NUL, bytes above 127 and both line end
    // characters. A '\n' put inside a record splits it in two once the lines are joined.
    const char trocas[] = {'A', 'z', ' ', '\0', '\r', '\n', '\xE9', '\xC7', '9', '0'};
    int erros = 0;
    for (int caso = 0; caso < 3000; ++caso) {
        QByteArray c = bases[static_cast<qsizetype>(aleatorio() % bases.size())];
        QList<QByteArray> linhas = c.split('\n');
        // Values 3 and 4 both fall to the default, so two draws in five change bytes and the other
        // kinds of damage get one in five each.
        switch (aleatorio() % 5) {
        case 0: // a line dropped
            linhas.removeAt(static_cast<qsizetype>(aleatorio() % linhas.size()));
            break;
        case 1: { // a line doubled
            const qsizetype i = static_cast<qsizetype>(aleatorio() % linhas.size());
            linhas.insert(i, linhas[i]);
            break;
        }
        case 2: { // a line cut
            QByteArray& l = linhas[static_cast<qsizetype>(aleatorio() % linhas.size())];
            // The extra 1 allows any length from zero to the full one, and also avoids a division
            // by zero on the empty piece after the last newline.
            l.truncate(static_cast<qsizetype>(aleatorio() % (l.size() + 1)));
            break;
        }
        default: // bytes changed
            for (int k = 0, n = 1 + static_cast<int>(aleatorio() % 8); k < n; ++k) {
                QByteArray& l = linhas[static_cast<qsizetype>(aleatorio() % linhas.size())];
                // An empty line has no byte to change, and the remainder by its size would divide
                // by zero.
                if (!l.isEmpty())
                    l[static_cast<qsizetype>(aleatorio() % l.size())] = trocas[aleatorio() % sizeof trocas];
            }
            break;
        }
        c = linhas.join('\n');
        // Comes on top of the damage above, in about one case in four. The cut may fall anywhere,
        // from an empty file to no cut at all.
        if (aleatorio() % 4 == 0) // the file cut mid-line
            c.truncate(static_cast<qsizetype>(aleatorio() % (c.size() + 1)));
        TgbCobranca lote;
        lote.NomeArquivo = QStringLiteral("danificado.ret");
        try {
            // The result is ignored, since true and false are both acceptable here. What must not
            // happen is an exception of another type, which would not be caught below.
            lote.LerRetorno(c);
        } catch (const kavro::Error& e) {
            ++erros;
            // A message that names a line must also say where on it: either the columns of a field
            // or the segment out of place.
            if (e.message().startsWith(QStringLiteral("Arquivo danificado.ret, linha "))) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("posições")) || e.message().contains(QStringLiteral("segmento")))
                    << e.message().toStdString();
            }
        }
        // Runs after failures as well, over the titles stored before the error.
        for (const TgbTitulo& t : lote.Titulos)
            EXPECT_TRUE(t.NossoNumero().size() <= 10); // nothing read past its field
    }
    // Guards against a test that passes for nothing: if the damage stopped reaching the reader,
    // few of the 3000 cases would fail.
    EXPECT_GT(erros, 100); // the damage is seen
}

// A numeric field of 18 characters that are no digits (bytes above '9'): refused as a number, the
// sum of the bytes never overflowing on the way.
TEST(Return, ANumberFieldOfHighBytesIsRefused)
{
    // Three fields of 18 characters after a prefix of two: columns 3 to 20, 21 to 38 and 39 to 56.
    // The byte '\xff' is negative where char is signed and 255 where it is not, so both kinds of
    // platform are put to the test.
    const std::string linha = std::string(2, '0') + std::string(18, '\xff') + std::string(18, 'z') + "000000000000000123";
    const LeitorRegistro r(QStringLiteral("retorno.ret"), 2, linha);
    EXPECT_THROW(r.Numero(3, 20, "Valor"), kavro::Error);
    EXPECT_THROW(r.Numero(21, 38, "Valor"), kavro::Error);
    // A field of the same width with real digits reads as 123, which shows that the two refusals
    // come from the characters and not from the length.
    EXPECT_EQ(r.Numero(39, 56, "Valor"), 123);
}

} // namespace
} // namespace kavro::banking
