// Bar codes of a payment modality: slip entries checked and cut by the bank's bar-code type, the
// field grid, the collection codes of the account-and-tax pages, and the small entry rules.
#include "TitulosPagarTeste.h"

#include "Fixtures.h"
#include "banking/AlteracaoConfigBoleto.h"
#include "payables/CodigoBarraModalidade.h"
#include "payables/ModalidadeTitulo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/UpdateSQL.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>
#include <map>

namespace kavro::test {
namespace {

using namespace kavro::payables;
using ui::MessageKind;

// The rows of the public bar-code samples by column name (quoted fields may hold commas).
std::vector<std::map<QString, QString>> amostrasCodigoBarra(QFile& arquivo)
{
    // Splits one CSV line. A quote switches the quoted state and is not kept, and a comma inside
    // quotes is text: a,"b,c" gives two fields, "a" and "b,c".
    const auto campos = [](const QString& linha) {
        // The list starts with one empty field so that last() is valid from the first character
        // on; an empty line therefore yields one empty field.
        QStringList saida(1);
        bool aspas = false;
        for (const QChar c : linha) {
            if (c == u'"')
                aspas = !aspas;
            else if (c == u',' && !aspas)
                saida.append(QString());
            else
                saida.last() += c;
        }
        return saida;
    };
    QTextStream entrada(&arquivo);
    const QStringList cabecalho = campos(entrada.readLine());
    std::vector<std::map<QString, QString>> linhas;
    while (!entrada.atEnd()) {
        const QStringList valores = campos(entrada.readLine());
        auto& linha = linhas.emplace_back();
        // The header decides the columns: a short row gets empty strings for the missing ones, so
        // at() finds any header column in any row, and values beyond the header are dropped.
        for (qsizetype i = 0; i < cabecalho.size(); ++i)
            linha[cabecalho[i]] = i < valores.size() ? valores[i] : QString();
    }
    return linhas;
}

// The right length with a wrong general digit. A sum of zero gives check digit 0 by modulo 10,
// which the three field digits satisfy, while the modulo-11 rule of the general digit does not
// yield 0 for a bank slip.
const QString kLinhaZeros = QString(47, u'0');

// A valid bank slip of the tests' own (bank 237): bar code and typable line.
const QString kCodigoBoleto = QStringLiteral("23791377000000135004042030077770016800619000");
// The same slip as the bar code above: bank 237, general digit 1, factor 3770 and amount
// 0000013500. In the bar code these start at positions 1, 5, 6 and 10; in the line the general
// digit is at 33, the factor at 34 and the amount at 38. The cutting tests count on these places.
const QString kLinhaBoleto = QStringLiteral("23794042013007777001168006190000137700000013500");

TEST(EntradaBoletoModalidade, EveryBankHasItsEntryAndReleaseForms)
{
    // One bank's entry: the widget that takes the code, a release form under which the code is
    // checked (conferida), one under which it is not (livre), and the widget of the supplier's
    // bank where the entry asks for one.
    struct Caso {
        const char* banco;
        const char* pagfor;
        const char* entrada;
        const char* conferida;
        const char* livre;
        const char* bancoFornecedor;
    };
    // The bank is matched as a number, "1" and "001" leading to the same widget. Bank 237 has two
    // entries, and the layout name given as second argument chooses between them.
    const Caso casos[] = {
        {"1", "", "edtCodBarBB", "30", "11", ""},
        {"001", "", "edtCodBarBB", "31", "", ""},
        {"33", "", "edtCodBarSantander", "11", "19", ""},
        {"41", "", "edtBanrisulCodBarraTT", "31", "3", "edtBanrisulBancoFornecedorTT"},
        {"237", "Pagfor", "ed_Codigo_Barra", "31", "30", ""},
        {"237", "CNAB 240", "edtCodBarBradesco", "19", "1", ""},
        {"341", "", "edtCodBarItau", "28", "29", ""},
        {"356", "", "edtCodBarReal", "30", "13", ""},
        {"399", "", "edtCodBarHSBC", "31", "30", ""},
        {"409", "", "edtCodBarUnb", "30", "19", ""},
        {"422", "", "edtSafraCodBarraTT", "COB", "CA", "edtSafraBancoFornecedorTT"},
        {"637", "", "edtSofisaCodBarraTT", "30", "1", "edtSofisaBancoFornecedorTT"},
        {"745", "", "edtCodBarCtb", "081", "08", ""},
        {"756", "", "EdtCodBarraSicoob", "31", "", "DBEdtCodBancoFornSicoob"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.banco);
        const auto* entrada = entradaBoletoBanco(QString::fromLatin1(caso.banco), QString::fromLatin1(caso.pagfor));
        ASSERT_NE(entrada, nullptr);
        EXPECT_STREQ(entrada->entrada, caso.entrada);
        EXPECT_STREQ(entrada->bancoFornecedor, caso.bancoFornecedor);
        EXPECT_TRUE(entradaConferida(*entrada, QString::fromLatin1(caso.conferida)));
        EXPECT_FALSE(entradaConferida(*entrada, QString::fromLatin1(caso.livre)));
        // an unchecked release form lets a wrong code through, a checked one refuses it
        EXPECT_FALSE(saidaEntradaBoleto(*entrada, kLinhaZeros, LeiauteEntrada::LinhaDigitavel, QString::fromLatin1(caso.livre),
                                        QStringLiteral("237")));
        // The same wrong line as in the call before, now under a checked form. The refusal also
        // names the widget that gets the focus back, which is the entry itself.
        const auto recusa = saidaEntradaBoleto(*entrada, kLinhaZeros, LeiauteEntrada::LinhaDigitavel,
                                               QString::fromLatin1(caso.conferida), QStringLiteral("237"));
        ASSERT_TRUE(recusa);
        EXPECT_EQ(recusa->campoFoco, QString::fromLatin1(caso.entrada));
        // both layouts of a good slip pass
        EXPECT_FALSE(saidaEntradaBoleto(*entrada, kLinhaBoleto, LeiauteEntrada::LinhaDigitavel, QString::fromLatin1(caso.conferida),
                                        QStringLiteral("237")));
        EXPECT_FALSE(saidaEntradaBoleto(*entrada, kCodigoBoleto, LeiauteEntrada::CodigoBarra, QString::fromLatin1(caso.conferida),
                                        QStringLiteral("237")));
        // the supplier bank first, for the banks that need it
        const auto semBanco = saidaEntradaBoleto(*entrada, kCodigoBoleto, LeiauteEntrada::CodigoBarra,
                                                 QString::fromLatin1(caso.conferida), QStringLiteral(" "));
        // The slip is a good one, so the refusal can come from nothing but the blank supplier
        // bank, and a single space counts as blank. Its focus goes to the supplier-bank widget
        // instead of the entry. Banks without such a widget ignore the blank.
        if (*caso.bancoFornecedor) {
            ASSERT_TRUE(semBanco);
            EXPECT_EQ(semBanco->tipo, MessageKind::Warning);
            EXPECT_EQ(semBanco->texto, QStringLiteral("Informe o banco do fornecedor/pagamento para continuar!"));
            EXPECT_EQ(semBanco->campoFoco, QString::fromLatin1(caso.bancoFornecedor));
        } else {
            EXPECT_FALSE(semBanco);
        }
    }
    // A bank without an entry gives null, so a caller has to test the pointer before using it.
    EXPECT_EQ(entradaBoletoBanco(QStringLiteral("104"), {}), nullptr);
    EXPECT_EQ(tituloAdvertenciaBancoFornecedor(), QStringLiteral(".:: Advertência ::."));
}

TEST(EntradaBoletoModalidade, ChecksOfBothLayouts)
{
    const QString linhaTamanho = QStringLiteral("Atenção! Quantidade de dígitos da Linha Digitável Incorreta!");
    const QString linhaDigitos = QStringLiteral("Atenção! Linha Digitável Incorreta!\rDac´s da Linha Digitável não conferem!");
    const QString codigoTamanho = QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!");
    const QString codigoDigito = QStringLiteral("Atenção! Código de Barra Incorreto!\rDígito verificador do Código de Barras não confere!");
    QString primeiroCampoErrado = kLinhaBoleto;
    // Index 9 is the tenth character, the check digit of the line's first field: it is 1 for
    // 237940420, so 0 makes that field wrong while the length stays at 47.
    primeiroCampoErrado[9] = u'0';
    QString geralErrado = kCodigoBoleto;
    // Index 4 is position 5, the general digit of the bar code; it is 1 for this slip.
    geralErrado[4] = u'2';
    struct Caso {
        QString texto;
        LeiauteEntrada leiaute;
        QString mensagem; // empty: accepted
    };
    const Caso casos[] = {
        {kLinhaBoleto, LeiauteEntrada::LinhaDigitavel, {}},
        {kLinhaBoleto + u'0', LeiauteEntrada::LinhaDigitavel, linhaTamanho}, // 48: length before digits
        {kLinhaZeros, LeiauteEntrada::LinhaDigitavel, linhaDigitos},         // field digits right, general wrong
        {primeiroCampoErrado, LeiauteEntrada::LinhaDigitavel, linhaDigitos},
        {kCodigoBoleto, LeiauteEntrada::CodigoBarra, {}},
        {kCodigoBoleto + u'1', LeiauteEntrada::CodigoBarra, codigoTamanho},
        {geralErrado, LeiauteEntrada::CodigoBarra, codigoDigito},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto.toStdString());
        // The result is empty for an accepted entry and otherwise holds kind and text. Both check
        // digits of the line, field and general, share one message, so the text does not tell
        // which failed.
        const auto recusa = verificaEntradaBoleto(caso.texto, caso.leiaute);
        if (caso.mensagem.isEmpty()) {
            EXPECT_FALSE(recusa);
        } else {
            ASSERT_TRUE(recusa);
            EXPECT_EQ(recusa->tipo, MessageKind::Error);
            EXPECT_EQ(recusa->texto, caso.mensagem);
        }
    }
    const auto* citibank = entradaBoletoBanco(QStringLiteral("745"), {});
    // A lone "!" stands for nothing to cut. For bank 745 the blanks around it are ignored, so " !
    // " is not cut either; for bank 1 the text is compared as it stands, and " ! " still goes on
    // to the cut.
    EXPECT_FALSE(entradaParaCorte(*citibank, QStringLiteral("  ")));
    EXPECT_FALSE(entradaParaCorte(*citibank, QStringLiteral(" ! ")));
    const auto* bb = entradaBoletoBanco(QStringLiteral("1"), {});
    EXPECT_FALSE(entradaParaCorte(*bb, QStringLiteral("!")));
    EXPECT_FALSE(entradaParaCorte(*bb, QString()));
    EXPECT_TRUE(entradaParaCorte(*bb, QStringLiteral(" ! ")));
}

TEST(EntradaBoletoModalidade, PublishedSlipsAcceptedAndWrongOnesRefused)
{
    QFile arquivo(fixturePath(QStringLiteral("vectors/barcodes.csv")));
    KAVRO_REQUIRE_FIXTURE(arquivo.open(QIODevice::ReadOnly | QIODevice::Text), "vectors/barcodes.csv");
    int aceitos = 0;
    int recusados = 0;
    for (const auto& linha : amostrasCodigoBarra(arquivo)) {
        // The checks under test are those of bank slips; rows of another kind have another layout
        // and would be refused for that alone.
        if (linha.at(QStringLiteral("kind")) != QLatin1String("cobranca"))
            continue;
        QString digitos;
        // The line may be printed with dots and spaces, while the check counts characters and
        // expects 47 bare digits.
        for (const QChar c : linha.at(QStringLiteral("typable_line")))
            if (c.isDigit())
                digitos += c;
        const QString codigo = linha.at(QStringLiteral("barcode"));
        SCOPED_TRACE(codigo.toStdString());
        if (linha.at(QStringLiteral("valid")) == QLatin1String("yes")) {
            EXPECT_FALSE(verificaEntradaBoleto(codigo, LeiauteEntrada::CodigoBarra));
            EXPECT_FALSE(verificaEntradaBoleto(digitos, LeiauteEntrada::LinhaDigitavel));
            // Rows that are invalid for a reason other than a check digit are passed over and
            // enter neither count.
            ++aceitos;
        } else if (linha.at(QStringLiteral("why_invalid")).contains(QLatin1String("DV"))) {
            // a row wrong in a check digit is refused by whichever of its forms is given
            const bool codigoRecusado = codigo.size() == 44 && verificaEntradaBoleto(codigo, LeiauteEntrada::CodigoBarra);
            // The size is tested first so that a refusal for length does not pass for one for
            // digits. Either form is enough: the field digits exist in the line alone, so an error
            // there leaves the bar code right.
            const bool linhaRecusada = digitos.size() == 47 && verificaEntradaBoleto(digitos, LeiauteEntrada::LinhaDigitavel);
            EXPECT_TRUE(codigoRecusado || linhaRecusada);
            ++recusados;
        }
    }
    // The two counts keep the test from passing on a file with no usable rows, where the loop
    // would check nothing.
    EXPECT_GT(aceitos, 100);
    EXPECT_GT(recusados, 0);
}

TEST(ArrecadacaoModalidade, CollectionCodesDecomposed)
{
    TCodBarFEBRABAN cod;
    // The code reads 8369, amount 00000012345 = 123.45, 0138, date 20250315, then the rest. It is
    // cut into four pieces of 11 digits and each gets its own check digit: 83690000001 + 6,
    // 23450138202 + 7, 50315123456 + 7, 78901234567 + 2. The third digit, 6, selects modulo 10.
    ASSERT_FALSE(decompoeCodBarFEBRABAN(QStringLiteral("83690000001234501382025031512345678901234567"), QDate(2025, 1, 2), cod));
    EXPECT_EQ(cod.linhaDigitavelBloco1, QStringLiteral("836900000016"));
    EXPECT_EQ(cod.linhaDigitavelBloco2, QStringLiteral("234501382027"));
    EXPECT_EQ(cod.linhaDigitavelBloco3, QStringLiteral("503151234567"));
    EXPECT_EQ(cod.linhaDigitavelBloco4, QStringLiteral("789012345672"));
    EXPECT_DOUBLE_EQ(cod.Valor, 123.45);
    EXPECT_EQ(cod.DataVencimento, QDate(2025, 3, 15));

    // With second digit 6 the part between amount and date takes eight digits instead of four, so
    // the date starts at position 24 and not at 20. The third digit, 8, selects modulo 11:
    // 86870000001 gets the check digit 1.
    ASSERT_FALSE(decompoeCodBarFEBRABAN(QStringLiteral("86870000001234512345678202503151234567890123"), QDate(2025, 1, 2), cod));
    EXPECT_EQ(cod.linhaDigitavelBloco1 + cod.linhaDigitavelBloco2 + cod.linhaDigitavelBloco3 + cod.linhaDigitavelBloco4,
              QStringLiteral("868700000011234512345675820250315128345678901235"));
    EXPECT_EQ(cod.DataVencimento, QDate(2025, 3, 15));

    // a date before the title's issue has no due date
    const QString antigo = QStringLiteral("86670000009990012345678202401010000000000001");
    ASSERT_FALSE(decompoeCodBarFEBRABAN(antigo, QDate(2025, 1, 2), cod));
    // The same structure was filled by the two calls before, so an invalid date here also shows
    // that the earlier 2025-03-15 does not stay behind.
    EXPECT_FALSE(cod.DataVencimento.isValid());
    EXPECT_FALSE(possuiVencimentoCodBar(antigo, QDate(2025, 1, 2)));
    // The code carries 2024-01-01: too old for a title issued on 2025-01-02, a due date for one
    // issued on 2023-12-31. Cut to 43 digits, it has none whatever the issue date.
    EXPECT_TRUE(possuiVencimentoCodBar(antigo, QDate(2023, 12, 31)));
    EXPECT_FALSE(possuiVencimentoCodBar(antigo.left(43), QDate(2023, 12, 31)));

    const QString tamanho = QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!");
    const QString digito = QStringLiteral("Atenção! Dígito Verificador não confere!");
    // Length comes before digits: 43 digits, 43 digits and a letter, and 45 digits get the length
    // text, the letter not counting as a digit although the string has 44 characters. The last two
    // have 44 digits and fail on the check digit; the final one is the good code with its last 7
    // turned into 8.
    const std::pair<QString, QString> recusas[] = {
        {QStringLiteral("8369000000123450138202503151234567890123456"), tamanho},
        {QStringLiteral("8369000000123450138202503151234567890123456A"), tamanho},
        {QStringLiteral("836900000012345013820250315123456789012345678"), tamanho},
        {QStringLiteral("86305555555555566667777777777777777777777777"), digito},
        {QStringLiteral("83690000001234501382025031512345678901234568"), digito},
    };
    for (const auto& [codigo, mensagem] : recusas) {
        SCOPED_TRACE(codigo.toStdString());
        const auto recusa = decompoeCodBarFEBRABAN(codigo, {}, cod);
        ASSERT_TRUE(recusa);
        EXPECT_EQ(recusa->tipo, MessageKind::Error);
        EXPECT_EQ(recusa->texto, mensagem);
    }
}

TEST(ArrecadacaoModalidade, BlocksTypedOneByOne)
{
    // The four blocks of the first code decomposed above, as a user types them: 11 digits and
    // their check digit. Blocks are numbered from 1, and block 1 goes along in each check because
    // its third digit tells the modulus. For 12345123456 modulo 11 gives 7 where modulo 10 would
    // give 1.
    const std::array<QString, 4> blocos = {QStringLiteral("836900000016"), QStringLiteral("234501382027"),
                                           QStringLiteral("503151234567"), QStringLiteral("789012345672")};
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(verificaBlocoArrecadacao(blocos[i], i + 1, blocos[0])) << i;
    // Joining drops the twelfth digit of each block, 4 x 11 = 44 digits. With one block still
    // empty there is no code to give.
    EXPECT_EQ(codigoDosBlocosArrecadacao(blocos), QStringLiteral("83690000001234501382025031512345678901234567"));
    EXPECT_FALSE(codigoDosBlocosArrecadacao({blocos[0], blocos[1], blocos[2], QString()}));

    const QString doze = QStringLiteral("Atenção! O Bloco da Linha digitável deverá conter 12 dígitos. Por favor verifique.");
    auto recusa = verificaBlocoArrecadacao(QStringLiteral("83690000001"), 1, {});
    ASSERT_TRUE(recusa);
    EXPECT_EQ(recusa->tipo, MessageKind::Warning);
    EXPECT_EQ(recusa->texto, doze);
    // The block itself is right; it is refused because block 1 is empty and the modulus is not
    // known without it.
    recusa = verificaBlocoArrecadacao(blocos[1], 2, QString());
    ASSERT_TRUE(recusa);
    EXPECT_EQ(recusa->texto,
              QStringLiteral("Atenção! O Bloco 1 deve ser preenchido antes de preencher os demais blocos. Por favor verifique."));
    // The right last digit is 7; the 8 makes this an error, where the two refusals before were
    // warnings.
    recusa = verificaBlocoArrecadacao(QStringLiteral("234501382028"), 2, blocos[0]);
    ASSERT_TRUE(recusa);
    EXPECT_EQ(recusa->tipo, MessageKind::Error);
    EXPECT_EQ(recusa->texto, QStringLiteral("Atenção! Dígito Verificardo não confere!"));
    // block 1 of a modulo-11 code decides the modulus of the others
    EXPECT_FALSE(verificaBlocoArrecadacao(QStringLiteral("123451234567"), 2, QStringLiteral("868700000011")));
    // An empty block passes even with block 1 empty, so the user can leave a field that was not
    // filled.
    EXPECT_FALSE(verificaBlocoArrecadacao(QString(), 3, QString()));
}

TEST(ArrecadacaoModalidade, EntryModeOfTheBillPages)
{
    // The bank is found with or without its leading zero, as "33" and "033" show.
    for (const char* banco : {"33", "033", "41", "237", "637", "756"})
        EXPECT_NE(paginaTributoBanco(QString::fromLatin1(banco)), nullptr) << banco;
    EXPECT_EQ(paginaTributoBanco(QStringLiteral("341")), nullptr);
    const auto& sicoob = *paginaTributoBanco(QStringLiteral("756"));
    // The list pairs a widget with a flag, true meaning closed for typing, in a fixed order: bar
    // code, four blocks, due date, amount. In mode "B" the code is typed and the blocks are
    // closed; in mode "L" it is the other way round. The last argument comes back as the due
    // date's flag.
    const auto codigo = estadoEntradaCodBarTributo(sicoob, QStringLiteral("B"), true);
    ASSERT_EQ(codigo.size(), 7U);
    EXPECT_EQ(codigo[0], std::make_pair(sicoob.codigoBarra, false));
    EXPECT_EQ(codigo[1], std::make_pair(sicoob.blocos[0], true));
    EXPECT_EQ(codigo[5], std::make_pair(sicoob.vencimento, true));
    EXPECT_EQ(codigo[6], std::make_pair(sicoob.valor, true));
    const auto linha = estadoEntradaCodBarTributo(sicoob, QStringLiteral("L"), false);
    EXPECT_EQ(linha[0], std::make_pair(sicoob.codigoBarra, true));
    EXPECT_EQ(linha[4], std::make_pair(sicoob.blocos[3], false));
    EXPECT_EQ(linha[5], std::make_pair(sicoob.vencimento, false));
}

TEST(ArrecadacaoModalidade, ClearButtonsAsTables)
{
    const auto* bb = botaoLimpaCodBar(QStringLiteral("btnApagaCodBarBB"));
    ASSERT_NE(bb, nullptr);
    // A button's row names the widget to focus after clearing and the column to empty; either can
    // be blank, as the column is here and the focus is for SpeedButton32, which clears four edits
    // at once.
    EXPECT_STREQ(bb->foco, "edtCodBarBB");
    EXPECT_STREQ(bb->coluna, "");
    const auto* sofisa = botaoLimpaCodBar(QStringLiteral("btnCodBarraSofisaCtaTriComCodigoBarra"));
    ASSERT_NE(sofisa, nullptr);
    EXPECT_STREQ(sofisa->foco, "EdtCodBarraSofisaCtaTriComCodigoBarra");
    EXPECT_STREQ(sofisa->coluna, "CODIGO_BARRA_BOLETO");
    const auto* sicoob = botaoLimpaCodBar(QStringLiteral("SpeedButton30"));
    ASSERT_NE(sicoob, nullptr);
    EXPECT_STREQ(sicoob->foco, "EdtCodBarraSicoobCtaTriComCodigoBarra");
    const auto* linha = botaoLimpaCodBar(QStringLiteral("SpeedButton32"));
    ASSERT_NE(linha, nullptr);
    ASSERT_EQ(linha->edicoes.size(), 4U);
    EXPECT_STREQ(linha->edicoes[3], "EdtLinDig4SicoobCtaTriComCodigoBarra");
    EXPECT_STREQ(linha->foco, "");
    EXPECT_STREQ(linha->coluna, "LINHA_DIGITAVEL_BOLETO");
    // The total guards the table: a button added or dropped has to be reflected here. A button
    // that is not in it gives null.
    EXPECT_EQ(botoesLimpaCodBar().size(), 13U + 5U + 5U);
    EXPECT_EQ(botaoLimpaCodBar(QStringLiteral("SpeedButton2")), nullptr);
}

// Fixture with one title and one modality row of it, held open in edit mode in q, so the functions
// under test write their columns there without a post. Type 9001 has a configuration for both
// layouts, 0 for the bar code and 1 for the typable line; type 9002 exists without any row.
class CodigoBarraModalidadeDb : public TitulosPagarTeste {
protected:
    void SetUp() override
    {
        TitulosPagarTeste::SetUp();
        if (IsSkipped())
            return;
        titulo(1, 1000, "2026-06-10");
        exec("INSERT INTO KAVRO_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, VALOR,"
             " CODIGO_BANCO_MODALIDADE, ID_TIPO_CODBAR) VALUES (10, 1, 1000, 237, 9001)");
        exec("INSERT INTO KAVRO_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO) VALUES (9001, 237, 'Cobrança', 1)");
        exec("INSERT INTO KAVRO_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO) VALUES (9002, 237, 'Vazio', 0)");
        // bar code: bank, general digit, factor, amount; the line: the same with the nosso número in two pieces
        config(1, 0, 1, "CODIGO_BANCO", "Banco", 1, 3);
        config(2, 0, 2, "DIGITO_CODIGO_BARRA", "Dígito verificador", 5, 1);
        config(3, 0, 3, "FATOR_VENCIMENTO", "Fator de vencimento", 6, 4);
        config(4, 0, 4, "VALOR_DOCUMENTO", "Valor", 10, 10);
        // Key 5 comes second and key 6 first, so a reading sorted by key instead of ORDEM shows up
        // in the tests. The nosso número is split over positions 12-13 and 14-15, and the row with
        // key 9 takes one digit of the amount a second time, to exercise the joining of a number
        // column.
        config(5, 1, 2, "NOSSO_NUMERO", "Nosso número", 12, 2);
        config(6, 1, 1, "CODIGO_BANCO", "Banco", 1, 3);
        config(7, 1, 3, "NOSSO_NUMERO", "Nosso número", 14, 2);
        config(8, 1, 4, "VALOR_DOCUMENTO", "Valor", 38, 10);
        config(9, 1, 5, "VALOR_DOCUMENTO", "Valor", 44, 1);
        // The SQL has to be in place before its parameter is set, and the parameter before the
        // open; edit() comes last because the fields can be written only in an edit state.
        montaTituloModalidade(q, upd);
        q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(1);
        q.open();
        q.edit();
    }
    // Adds one piece of type 9001: TAMANHO characters from POSICAO, counted from 1, go into the
    // column NOME_CAMPO. The description is read as UTF-8 because it carries accents.
    void config(int chave, int tipo, int ordem, const char* campo, const char* descricao, int posicao, int tamanho)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, CODIGO_BANCO, TIPO, ORDEM,"
                            " NOME_CAMPO, DESCRICAO, POSICAO, TAMANHO) VALUES (%1, 9001, 237, %2, %3, '%4', '%5', %6, %7)")
                 .arg(chave)
                 .arg(tipo)
                 .arg(ordem)
                 .arg(QLatin1String(campo), QString::fromUtf8(descricao))
                 .arg(posicao)
                 .arg(tamanho));
    }
    db::Query q{QStringLiteral("Data_Base")};
    db::UpdateSQL upd;
};

TEST_P(CodigoBarraModalidadeDb, TheConfigurationOfATypeAndLayout)
{
    const auto codigo = leConfiguracaoCodBar(9001, 0);
    ASSERT_EQ(codigo.size(), 4U);
    EXPECT_EQ(codigo[0].nomeCampo, QStringLiteral("CODIGO_BANCO"));
    EXPECT_EQ(codigo[3].descricao, QStringLiteral("Valor"));
    // The last position is start + length - 1, here 10 + 10 - 1 = 19.
    EXPECT_EQ(posicaoMaximaCodBar(codigo), 19);
    const auto linha = leConfiguracaoCodBar(QStringLiteral("9001"), 1);
    ASSERT_EQ(linha.size(), 5U);
    EXPECT_EQ(linha[0].ordem, 1);
    EXPECT_EQ(linha[1].posicao, 12);
    // The greatest end counts, not that of the last row: the amount ends at 38 + 10 - 1 = 47,
    // while the row after it ends at 44.
    EXPECT_EQ(posicaoMaximaCodBar(linha), 47);
    // A type without rows and a null type both give an empty list and no error.
    EXPECT_TRUE(leConfiguracaoCodBar(9002, 0).empty());
    EXPECT_TRUE(leConfiguracaoCodBar(QVariant(), 0).empty());
}

TEST_P(CodigoBarraModalidadeDb, AnEntryIsCutIntoTheRow)
{
    // An empty result means the cut was done. Positions 1-3, 5, 6-9 and 10-19 go to their columns;
    // the amount has its last two digits as cents, so 0000013500 is 135.00.
    ASSERT_FALSE(cortaCodigoBarra(kCodigoBoleto, leConfiguracaoCodBar(9001, 0), q));
    EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_BANCO")).asFloat(), 237);
    EXPECT_EQ(q.fieldByName(QStringLiteral("DIGITO_CODIGO_BARRA")).asString(), QStringLiteral("1"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("FATOR_VENCIMENTO")).asFloat(), 3770);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).asFloat(), 135.0);

    // the line: two pieces of one text column joined, a second piece of a number column after its "0.##" text
    ASSERT_FALSE(cortaCodigoBarra(kLinhaBoleto, leConfiguracaoCodBar(9001, 1), q));
    // Positions 12-13 hold "00" and 14-15 hold "77"; as the column is text, the zeros in front are
    // kept.
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOSSO_NUMERO")).asString(), QStringLiteral("0077"));
    // "0000013500" -> 135, then "135" + "3" -> 1353
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).asFloat(), 1353.0);

    QString pecas = kLinhaBoleto;
    // The replacements leave the line's check digits wrong, which does not matter here: the cut
    // looks at positions and length and leaves digits to the entry check. Index 11 is position 12,
    // and index 37 is position 38.
    pecas.replace(11, 4, QStringLiteral("1234"));
    pecas.replace(37, 10, QStringLiteral("0000000153"));
    // "1,53" + "0" (position 44) read back the Brazilian way
    ASSERT_FALSE(cortaCodigoBarra(pecas, leConfiguracaoCodBar(9001, 1), q));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).asFloat(), 1.53);
    pecas.replace(37, 10, QStringLiteral("0000000150"));
    // Without the extra one-digit piece, the amount comes from one piece alone and is not put
    // through text and back: 0000000150 is 1.50.
    exec("DELETE FROM KAVRO_FIN.CONFIG_BOLETO WHERE SEQUENCIAL_CONFIG_BOLETO = 9");
    ASSERT_FALSE(cortaCodigoBarra(pecas, leConfiguracaoCodBar(9001, 1), q));
    // Still "1234" after a second cut of the same line: a cut starts its columns afresh and does
    // not append to what the row already held.
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOSSO_NUMERO")).asString(), QStringLiteral("1234"));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).asFloat(), 1.50);
}

TEST_P(CodigoBarraModalidadeDb, AShortEntryIsRefusedAndChangesNothing)
{
    ASSERT_FALSE(cortaCodigoBarra(kCodigoBoleto, leConfiguracaoCodBar(9001, 0), q));
    // The new piece ends at 40 + 5 - 1 = 44, past the 40 characters given below. The other pieces
    // would fit, but one that does not is enough to refuse the whole entry.
    config(10, 0, 5, "NOSSO_NUMERO", "Nosso número", 40, 5);
    const auto recusa = cortaCodigoBarra(kCodigoBoleto.left(40), leConfiguracaoCodBar(9001, 0), q);
    ASSERT_TRUE(recusa);
    EXPECT_EQ(recusa->tipo, MessageKind::Error);
    EXPECT_EQ(recusa->texto, QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra é insuficiente para a parametrização desse "
                                            "banco!\rExistem campos parametrizados que vão até a posição 44 e o código de barras "
                                            "informado possui apenas 40 posições."));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).asFloat(), 135.0);
    // a type without rows cuts nothing
    EXPECT_FALSE(cortaCodigoBarra(kCodigoBoleto, leConfiguracaoCodBar(9002, 0), q));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).asFloat(), 135.0);
    // a letter in the amount is the conversion error
    QString letra = kCodigoBoleto;
    // Index 12 is position 13, inside the amount at 10-19. The length is right, so no refusal is
    // returned and the failure comes out as an exception, which a caller has to handle apart from
    // the returned message.
    letra[12] = u'x';
    EXPECT_THROW(cortaCodigoBarra(letra, leConfiguracaoCodBar(9001, 0), q), kavro::Error);
}

// A show cuts by the configuration it read at its first cut until the bank register of this process
// writes a line (it moves banking::versaoConfigBoleto); a line written elsewhere is read at the next show.
TEST_P(CodigoBarraModalidadeDb, AConfigurationEditedAfterAFirstCutIsTheOneTheNextCutUses)
{
    // The four combinations of a version moved or not and a new show or not. Either one is enough
    // to read the configuration again; with neither, the first reading is still used and the
    // amount stays at 135.
    const struct {
        const char* caso;
        bool registro;      // written through the bank register of this process
        bool novaExibicao;  // the next cut in a new show of the form
        double valor;
    } casos[] = {
        {"the register's write, same show", true, false, 37.70},
        {"a write elsewhere, next show", false, true, 37.70},
        {"the register's write, next show", true, true, 37.70},
        {"a write elsewhere, same show", false, false, 135.0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Puts the amount's row back in place, since the case before left it on the due-date
        // factor.
        exec("UPDATE KAVRO_FIN.CONFIG_BOLETO SET POSICAO = 10, TAMANHO = 10 WHERE SEQUENCIAL_CONFIG_BOLETO = 4");
        // A new object for each case, so that a reading kept by one case does not serve the next.
        // Its first call to pecas() reads the rows and keeps them.
        ConfiguracaoCodBar configuracao;
        ASSERT_FALSE(cortaCodigoBarra(kCodigoBoleto, configuracao.pecas(9001, 0), q));
        ASSERT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).asFloat(), 135.0);
        // the amount's line now takes the due-date factor "3770"
        exec("UPDATE KAVRO_FIN.CONFIG_BOLETO SET POSICAO = 6, TAMANHO = 4 WHERE SEQUENCIAL_CONFIG_BOLETO = 4");
        // Called after the UPDATE, so that the reading this version change leads to finds the new
        // row.
        if (c.registro)
            banking::configBoletoAlterada();
        // Dropping the kept rows is what a new show of the form amounts to.
        if (c.novaExibicao)
            configuracao.esquece();
        // The type is given as text here and as a number before, and both must lead to the same
        // kept rows: otherwise the last case would read again and get 37.70 instead of 135.
        const auto& pecas = configuracao.pecas(QStringLiteral("9001"), 0);
        ASSERT_FALSE(cortaCodigoBarra(kCodigoBoleto, pecas, q));
        // The piece is now "3770", and with two digits of cents it gives 37.70. The grid writes
        // numbers as "0.##" with a decimal comma, so it shows 37,7 without the final zero.
        EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).asFloat(), c.valor);
        // the grid shows what the cut wrote
        EXPECT_EQ(camposGridBoleto(pecas, q)[3].valor, c.valor == 135.0 ? QStringLiteral("135") : QStringLiteral("37,7"));
    }
    // each type and layout on its own
    ConfiguracaoCodBar configuracao;
    // Both layouts are asked of one object, so rows kept under the type alone would give five
    // again for layout 0.
    EXPECT_EQ(configuracao.pecas(9001, 1).size(), 5U);
    EXPECT_EQ(configuracao.pecas(9001, 0).size(), 4U);
    EXPECT_TRUE(configuracao.pecas(9002, 0).empty());
    EXPECT_TRUE(configuracao.pecas(QVariant(), 0).empty());
}

TEST_P(CodigoBarraModalidadeDb, TheGridShowsAndWritesBackTheColumns)
{
    const auto pecas = leConfiguracaoCodBar(9001, 1);
    // Taken before any cut, while the columns are still empty: an empty column shows as a single
    // blank, not as an empty text.
    auto campos = camposGridBoleto(pecas, q);
    ASSERT_EQ(campos.size(), 3U); // two rows of one description and column count once
    EXPECT_EQ(campos[0], (CampoGridBoleto{QStringLiteral("Banco"), QStringLiteral("CODIGO_BANCO"), QStringLiteral(" ")}));
    ASSERT_FALSE(cortaCodigoBarra(kLinhaBoleto, pecas, q));
    campos = camposGridBoleto(pecas, q);
    EXPECT_EQ(campos[0].valor, QStringLiteral("237"));
    EXPECT_EQ(campos[1].valor, QStringLiteral("0077"));
    EXPECT_EQ(campos[2].valor, QStringLiteral("1353"));
    campos[1].valor = QStringLiteral("9999");
    // Typed the Brazilian way, with a dot for thousands and a comma for decimals; the write-back
    // turns it into 1234.56 for the number column.
    campos[2].valor = QStringLiteral("1.234,56");
    gravaCampoGridBoleto(campos[1], q);
    gravaCampoGridBoleto(campos[2], q);
    // A grid row without a column name has nowhere to go: it is passed over without an error.
    gravaCampoGridBoleto(CampoGridBoleto{QStringLiteral("Sem coluna"), QString(), QStringLiteral("x")}, q);
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOSSO_NUMERO")).asString(), QStringLiteral("9999"));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).asFloat(), 1234.56);
}

TEST_P(CodigoBarraModalidadeDb, TheBillPageBarCodeExit)
{
    bool vencimentoSomenteLeitura = false;
    // With no bar code in the row, the exit neither refuses nor writes, and the typable line stays
    // null.
    EXPECT_FALSE(saidaCodigoBarraTributo(q, QStringLiteral("33"), QDate(2025, 1, 2), vencimentoSomenteLeitura));
    EXPECT_TRUE(q.fieldByName(QStringLiteral("LINHA_DIGITAVEL_BOLETO")).isNull());

    q.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).setValue(QStringLiteral("83690000001234501382025031512345678901234567"));
    // A good code fills the rest of the row: the line as four blocks of 12 digits, the blocks on
    // their own, the amount and the due date. As the date came from the code, the flag closes its
    // edit. For bank 33 the amount goes to VALOR and VALOR_DOCUMENTO.
    ASSERT_FALSE(saidaCodigoBarraTributo(q, QStringLiteral("33"), QDate(2025, 1, 2), vencimentoSomenteLeitura));
    EXPECT_TRUE(vencimentoSomenteLeitura);
    EXPECT_EQ(q.fieldByName(QStringLiteral("LINHA_DIGITAVEL_BOLETO")).asString(),
              QStringLiteral("836900000016234501382027503151234567789012345672"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("LINHA_DIGITAVEL_BLOCO3")).asString(), QStringLiteral("503151234567"));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR")).asFloat(), 123.45);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).asFloat(), 123.45);
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA_VENCIMENTO_BOLETO")).asDate(), QDate(2025, 3, 15));

    // another bank writes only VALOR; an old date keeps the column and leaves the edit writable
    q.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).setValue(QStringLiteral("86670000009990012345678202401010000000000001"));
    // This code carries 2024-01-01, before the issue date passed in, so it gives no due date: the
    // flag goes from true back to false, and the 2025-03-15 of the previous code stays in the
    // column.
    ASSERT_FALSE(saidaCodigoBarraTributo(q, QStringLiteral("756"), QDate(2025, 1, 2), vencimentoSomenteLeitura));
    EXPECT_FALSE(vencimentoSomenteLeitura);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR")).asFloat(), 999.0);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).asFloat(), 123.45);
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA_VENCIMENTO_BOLETO")).asDate(), QDate(2025, 3, 15));

    // a wrong code leaves the row as it was
    q.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).setValue(QStringLiteral("86305555555555566667777777777777777777777777"));
    const auto recusa = saidaCodigoBarraTributo(q, QStringLiteral("756"), QDate(2025, 1, 2), vencimentoSomenteLeitura);
    ASSERT_TRUE(recusa);
    EXPECT_EQ(recusa->texto, QStringLiteral("Atenção! Dígito Verificador não confere!"));
    // Still the 999 of the code before: a refused code is found out before anything is written.
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR")).asFloat(), 999.0);
}

TEST_P(CodigoBarraModalidadeDb, SmallEntryRules)
{
    struct Pessoa {
        const char* nome;
        const char* tipo;
        const char* esperado;
    };
    // a legal person's "J" is kept; an empty kind becomes "F" only with a name
    for (const Pessoa& p : {Pessoa{"Frigorífico Sul Ltda", "J", "J"}, Pessoa{"João da Silva", "", "F"}, Pessoa{"", "", ""},
                            Pessoa{"", "J", "J"}}) {
        q.fieldByName(QStringLiteral("RAZAO_SOCIAL_FAVORECIDO")).setValue(QString::fromUtf8(p.nome));
        q.fieldByName(QStringLiteral("TIPO_PESSOA_FAVORECIDO")).setValue(QString::fromLatin1(p.tipo));
        tipoPessoaSaidaFavorecido(q);
        EXPECT_EQ(q.fieldByName(QStringLiteral("TIPO_PESSOA_FAVORECIDO")).asString(), QString::fromLatin1(p.esperado)) << p.nome;
    }
    // The default goes in only where the field is empty; the "10" set next has to survive the same
    // call.
    q.fieldByName(QStringLiteral("FINALIDADE_DOC")).clear();
    finalidadePadraoHsbc(q);
    EXPECT_EQ(q.fieldByName(QStringLiteral("FINALIDADE_DOC")).asString(), QStringLiteral("20"));
    q.fieldByName(QStringLiteral("FINALIDADE_DOC")).setValue(QStringLiteral("10"));
    finalidadePadraoHsbc(q);
    EXPECT_EQ(q.fieldByName(QStringLiteral("FINALIDADE_DOC")).asString(), QStringLiteral("10"));
    // "D" and "C" are the two values kept. An empty field and an unknown letter both become "C",
    // so this rule corrects as well as fills.
    for (const auto& [antes, depois] : {std::pair{"D", "D"}, std::pair{"C", "C"}, std::pair{"", "C"}, std::pair{"X", "C"}}) {
        q.fieldByName(QStringLiteral("CAMPO_LIVRE")).setValue(QString::fromLatin1(antes));
        tipoDocTedPadraoPagfor(q);
        EXPECT_EQ(q.fieldByName(QStringLiteral("CAMPO_LIVRE")).asString(), QString::fromLatin1(depois)) << antes;
    }
}

// Tests declared with TEST_P run only through an instantiation of their suite, so a new fixture
// class needs such a line of its own.
KAVRO_DB_TEST_SUITE(CodigoBarraModalidadeDb);

} // namespace
} // namespace kavro::test
