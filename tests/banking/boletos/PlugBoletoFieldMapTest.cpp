// The field maps of the slip-registration service: the slip body's 59 keys in order with their
// types, the value rules and defaults per type (under the C locale, so the Brazilian number format is
// the code's own), the message lines cut from the bank's observation, the print body, and the text
// helpers of TFMXUtils.
#include "BoletoTestSupport.h"

#include "banking/boletos/FMXUtils.h"
#include "banking/boletos/UDeDadosParaJSON.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataset.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>

namespace kavro::banking::boletos::testes {
namespace {

using Json = nlohmann::ordered_json;

// The machine's locale set to C while it lives.
class LocaleCPlugBoleto {
public:
    // The Qt default is copied before the body changes it, so the destructor can put it back.
    LocaleCPlugBoleto() : anterior_(QLocale())
    {
        // The C library and Qt keep separate locales, and number formatting may go through either,
        // so both are set.
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(QLocale::c());
    }
    ~LocaleCPlugBoleto() { QLocale::setDefault(anterior_); }

private:
    QLocale anterior_;
};

// A titles dataset of one row: the columns given (name, type, value), plus the four the message
// lines need unless given.
struct TitulosMemoriaPlugBoleto {
    db::MemDataset titulos;
    db::MemDataset observacoes;
    FontesGravadas fontes;
    QString observacao;

    // Takes the columns by value because it adds to them: a test names only those it is about, and
    // the required ones it leaves out come last with the value 0.
    explicit TitulosMemoriaPlugBoleto(std::vector<std::tuple<QString, db::FieldType, QVariant>> colunas)
    {
        for (const char* obrigatoria : {"SEQUENCIAL_TITULO_RECEBER", "DESCONTO_ABATIMENTO", "VALOR_MULTA", "DIAS_PROTESTO"}) {
            bool tem = false;
            for (const auto& c : colunas)
                tem = tem || std::get<0>(c) == QLatin1String(obrigatoria);
            if (!tem)
                colunas.emplace_back(QLatin1String(obrigatoria), db::FieldType::Float, 0);
        }
        // Fields and values are gathered in one pass, so the record's values stand in the order of
        // the fields.
        QVariantList valores;
        for (const auto& [nome, tipo, valor] : colunas) {
            titulos.addField(nome, tipo);
            valores << valor;
        }
        titulos.open();
        titulos.appendRecord(valores);
        observacoes.addField(QStringLiteral("OBSERVACAO_BOLETO"), db::FieldType::String);
        // The row is appended when the dataset opens, with the text `observacao` has at that
        // moment, so a test may set it after construction. The hook holds `this`, so the object
        // must not be copied or moved.
        observacoes.afterOpen = [this](db::Query& q) { q.appendRecord({observacao}); };
    }
    // Builds the whole body and returns its only slip. The ordered JSON type keeps the keys as
    // written, without which the order test would see them sorted.
    Json slip()
    {
        const QString texto = montarJsonBoletos(&titulos, mapaCamposBoleto(), observacoes, fontes);
        const Json lista = Json::parse(texto.toStdString());
        EXPECT_EQ(lista.size(), 1u);
        return lista.at(0);
    }
};

using db::FieldType;

// The position counts as well as the name: this is the expected order, and positions 22, 37 and 58
// are those the map test looks at.
const char* const kChavesBoleto[] = {
    "TituloLocalPagamento", "CedenteContaNumero", "CedenteContaNumeroDV", "CedenteConvenioNumero", "CedenteContaCodigoBanco",
    "SacadoCPFCNPJ", "SacadoEmail", "SacadoEnderecoNumero", "SacadoEnderecoBairro", "SacadoEnderecoCep", "SacadoEnderecoCidade",
    "SacadoEnderecoComplemento", "SacadoEnderecoLogradouro", "SacadoEnderecoPais", "SacadoEnderecoUf", "SacadoNome",
    "SacadoTelefone", "SacadoCelular", "TituloDataEmissao", "TituloDataVencimento", "TituloNossoNumero", "TituloNumeroDocumento",
    "TituloValor", "TituloAceite", "TituloDocEspecie", "TituloCodDesconto", "TituloDataDesconto", "TituloValorDescontoTaxa",
    "TituloCodDesconto2", "TituloDataDesconto2", "TituloValorDescontoTaxa2", "TituloCodigoJuros", "TituloDataJuros",
    "TituloValorJuros", "TituloCodigoMulta", "TituloDataMulta", "TituloValorMultaTaxa", "titulocodprotesto",
    "TituloPrazoProtesto", "TituloCodBaixaDevolucao", "TituloPrazoBaixa", "TituloSacadorAvalista",
    "TituloSacadorAvalistaEndereco", "TituloSacadorAvalistaCidade", "TituloSacadorAvalistaCEP", "TituloSacadorAvalistaUF",
    "TituloInscricaoSacadorAvalista", "TituloEmissaoBoleto", "TituloCategoria", "TituloPostagemBoleto",
    "TituloCodEmissaoBloqueto", "TituloOutrosAcrescimos", "TituloInformacoesAdicionais", "TituloInstrucoes", "TituloParcela",
    "TituloVariacaoCarteira", "TituloCodigoReferencia", "TituloTipoCobranca", "hibrido"};

TEST(PlugBoletoFieldMap, TheSlipBodyHasTheFiftyNineKeysInOrderWithTheirTypesThenTheMessageLines)
{
    const LocaleCPlugBoleto c;
    TitulosMemoriaPlugBoleto t({{"LOCAL_PAGAMENTO", FieldType::String, "PAGÁVEL EM QUALQUER BANCO"},
                      {"CONTA_CORRENTE_DEFAULT", FieldType::String, "11111"},
                      {"CODIGO_BANCO", FieldType::Float, 237},
                      {"NOME_CLIENTE", FieldType::String, "JOSÉ ÁVILA"},
                      {"DATA_VENCIMENTO", FieldType::Date, QDate(2025, 3, 10)},
                      {"VALOR", FieldType::Float, 1234.5},
                      {"DESCONTO", FieldType::Float, 2.5},
                      {"DATA_DESCONTO", FieldType::Date, QVariant()},
                      {"hibrido", FieldType::String, "true"},
                      {"SEQUENCIAL_TITULO_RECEBER", FieldType::Float, 8101},
                      {"DIAS_PROTESTO", FieldType::Float, 5}});
    // Three parts, of which the last has no period and is dropped, so two message lines are left.
    // The protest tag stands for a whole sentence built from the row's 5 days.
    t.observacao = QStringLiteral("Nota <numero nota>. <dias protesto>. sem ponto");
    const Json s = t.slip();
    std::vector<std::string> chaves;
    for (const auto& [k, v] : s.items())
        chaves.push_back(k);
    // The 59 mapped keys and two message lines; asserted first because the loop below indexes the
    // list.
    ASSERT_EQ(chaves.size(), 61u);
    for (size_t i = 0; i < std::size(kChavesBoleto); ++i)
        EXPECT_EQ(chaves[i], kChavesBoleto[i]) << i;
    EXPECT_EQ(chaves[59], "TituloMensagem01");
    EXPECT_EQ(chaves[60], "TituloMensagem02");
    for (const auto& [k, v] : s.items()) {
        // Numbers, dates and even the null discount date travel as texts; only `hibrido` is of
        // another type.
        EXPECT_TRUE(k == "hibrido" || v.is_string()) << k;
    }
    EXPECT_EQ(s.at("hibrido"), true);
    // only "Á" loses its accent in a text; dates travel as the dataset's text; numbers as their text
    EXPECT_EQ(s.at("TituloLocalPagamento"), "PAGAVEL EM QUALQUER BANCO");
    EXPECT_EQ(s.at("SacadoNome"), "JOSÉ AVILA");
    EXPECT_EQ(s.at("TituloDataVencimento"), "10/03/2025");
    EXPECT_EQ(s.at("CedenteContaCodigoBanco"), "237");
    // A plain number keeps its own decimals, 2.5 giving "2,5", while money has two decimals and
    // points between thousands, 1234.5 giving "1.234,50".
    EXPECT_EQ(s.at("TituloValorDescontoTaxa"), "2,5");
    EXPECT_EQ(s.at("TituloValor"), "1.234,50");
    EXPECT_EQ(s.at("TituloMensagem01"), "Nota 4711.");
    EXPECT_EQ(s.at("TituloMensagem02"), "Sujeito a Protesto apos 5 dias do Vencimento.");
}

TEST(PlugBoletoFieldMap, ValuesAndDefaultsPerTypeUnderTheCLocale)
{
    const LocaleCPlugBoleto c;
    // A null in `esperado` means that the key must be absent from the slip, which differs from a
    // key with an empty text.
    struct Caso {
        const char* nome;
        std::vector<std::tuple<QString, FieldType, QVariant>> colunas;
        const char* chave;
        Json esperado;
    };
    // The type of the column matters as well as its presence: money from a text column leaves the
    // key out, while money without the column gives the number 0. A column named like the
    // service's key fills nothing, since the map looks for its own column name.
    const std::vector<Caso> casos{
        {"money in the Brazilian format", {{"VALOR", FieldType::Float, 1234.5}}, "TituloValor", "1.234,50"},
        {"money of millions", {{"VALOR", FieldType::Float, 1234567.891}}, "TituloValor", "1.234.567,89"},
        {"money of a text column left out", {{"VALOR", FieldType::String, "10"}}, "TituloValor", nullptr},
        {"money without the column", {}, "TituloValor", 0},
        {"hibrido missing", {}, "hibrido", false},
        {"hibrido true", {{"hibrido", FieldType::String, "true"}}, "hibrido", true},
        {"hibrido of another text", {{"hibrido", FieldType::String, "talvez"}}, "hibrido", false},
        {"no DATA_DESCONTO column", {}, "TituloDataDesconto", ""},
        {"a key without a column", {{"TituloCodDesconto", FieldType::String, "9"}}, "TituloCodDesconto", ""},
        {"a null text", {{"NOME_CLIENTE", FieldType::String, QVariant()}}, "SacadoNome", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A new world for each case, as the columns are fixed when the dataset opens.
        TitulosMemoriaPlugBoleto t(caso.colunas);
        const Json s = t.slip();
        if (caso.esperado.is_null()) {
            EXPECT_FALSE(s.contains(caso.chave));
        } else {
            EXPECT_EQ(s.at(caso.chave), caso.esperado);
        }
    }
}

TEST(PlugBoletoFieldMap, TheMessageLinesAreCutAtThePeriods)
{
    // 89 letters and a period make 90 characters, and the line expected below is the first 70
    // letters, so the period is cut off with the rest.
    const QString noventa = QString(89, u'x') + u'.';
    QString dez;
    // Ten sentences are two more than the eight message lines a slip can take; the ninth and tenth
    // are lost.
    for (int i = 1; i <= 10; ++i)
        dez += QStringLiteral("Frase %1. ").arg(i);
    struct Caso {
        const char* nome;
        QString observacao;
        QStringList linhas;
    };
    // Beyond the cuts, the cases show that accents are removed, that the line break after a period
    // does not reach the next line, and that a repeated tag is replaced each time. The numbers
    // 4711, 201 and 33 are the defaults of `FontesGravadas`.
    const std::vector<Caso> casos{
        {"three sentences, the last without a point",
         QStringLiteral("Não receber após o vencimento.\r\nCobrar juros de mora. Último aviso"),
         {"Nao receber apos o vencimento.", "Cobrar juros de mora."}},
        {"a sentence of 90 characters", noventa, {QString(70, u'x')}},
        {"ten sentences", dez,
         {"Frase 1.", "Frase 2.", "Frase 3.", "Frase 4.", "Frase 5.", "Frase 6.", "Frase 7.", "Frase 8."}},
        {"a tag twice", QStringLiteral("Nota <numero nota> e <numero nota>."), {"Nota 4711 e 4711."}},
        {"client and agent", QStringLiteral("Cliente <codigo cliente>, agente <codigo agente>."), {"Cliente 201, agente 33."}},
        {"blank", QStringLiteral("   "), {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TitulosMemoriaPlugBoleto t({});
        t.observacao = caso.observacao;
        const Json s = t.slip();
        // Goes through all eight keys and not just the expected ones, so a line too many fails as
        // well.
        for (int i = 1; i <= 8; ++i) {
            const std::string chave = "TituloMensagem0" + std::to_string(i);
            if (i <= caso.linhas.size()) {
                // The fallback text turns a missing key into a readable mismatch where `at` would
                // throw.
                EXPECT_EQ(s.value(chave, std::string("(ausente)")), caso.linhas.at(i - 1).toStdString()) << chave;
            } else {
                EXPECT_FALSE(s.contains(chave)) << chave;
            }
        }
    }
}

// A look-up that raises does not stop the slip: its tag stays in the line as written. The
// abatement and the fine come from the title's row, not from a look-up, so they are filled in all
// the same.
TEST(PlugBoletoFieldMap, AFailingLookUpLeavesItsTagAndTheAbatementAndFineTagsFollowTheTitle)
{
    TitulosMemoriaPlugBoleto t({{"DESCONTO_ABATIMENTO", FieldType::Float, 12.5}, {"VALOR_MULTA", FieldType::Float, 3}});
    t.fontes.falhar = true;
    // No space follows the first period, so the cut depends on the period alone. The abatement tag
    // becomes a whole sentence with 12.5 as "12,50", while the fine tag becomes just the amount, 3
    // as "3,00".
    t.observacao = QStringLiteral("Nota <numero nota>.<valor abatimento>. Multa <valor_multa>.");
    const Json s = t.slip();
    EXPECT_EQ(s.at("TituloMensagem01"), "Nota <numero nota>.");
    EXPECT_EQ(s.at("TituloMensagem02"), "Conceder Abatimento de R$12,50 sobre o Valor do Titulo.");
    EXPECT_EQ(s.at("TituloMensagem03"), "Multa 3,00.");
}

TEST(PlugBoletoFieldMap, AMissingRequiredColumnRaises)
{
    db::MemDataset titulos;
    // Only one of the four columns the message lines need is there; `TitulosMemoriaPlugBoleto` is
    // not used because it would add the others.
    titulos.addField(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), FieldType::Float);
    titulos.open();
    titulos.appendRecord({1});
    db::MemDataset obs;
    obs.addField(QStringLiteral("OBSERVACAO_BOLETO"), FieldType::String);
    FontesGravadas fontes;
    EXPECT_ANY_THROW(montarJsonBoletos(&titulos, mapaCamposBoleto(), obs, fontes));
    // No dataset at all is not an error: the body is an empty text.
    EXPECT_EQ(montarJsonBoletos(nullptr, mapaCamposBoleto(), obs, fontes), QString());
}

TEST(PlugBoletoFieldMap, ThePrintBodyWritesTheIdsThroughTheWriter)
{
    db::MemDataset titulos;
    titulos.addField(QStringLiteral("VALOR"), FieldType::Float);
    titulos.open();
    titulos.appendRecord({10});
    // The row has no print type column, so the type falls back to 0.
    EXPECT_EQ(montarJsonImpressao(titulos, mapaCamposImpressao(), {QStringLiteral("PB-1")}),
              QStringLiteral(R"({"TipoImpressao":0,"Boletos":["PB-1"]})"));
    // An id made only of digits is written as a number, without quotes.
    EXPECT_EQ(montarJsonImpressao(titulos, mapaCamposImpressao(), {QStringLiteral("12345")}),
              QStringLiteral(R"({"TipoImpressao":0,"Boletos":[12345]})"));
    // a crafted id stays one string: it cannot add members or close the array
    const Json j = Json::parse(
        montarJsonImpressao(titulos, mapaCamposImpressao(), {QStringLiteral(R"(x","TipoImpressao":9,"y)")}).toStdString());
    // The type is still 0 and the list still has one entry: the quotes inside the id are dropped,
    // and what is left, commas and colons included, is just text.
    EXPECT_EQ(j.at("TipoImpressao"), 0);
    ASSERT_EQ(j.at("Boletos").size(), 1u);
    EXPECT_EQ(j.at("Boletos").at(0), "x,TipoImpressao:9,y");

    db::MemDataset comTipo;
    comTipo.addField(QStringLiteral("TIPO_IMPRESSAO_PLUGBOLETO"), FieldType::Float);
    comTipo.open();
    comTipo.appendRecord({2});
    // With the column present its value is used, here 2.
    EXPECT_EQ(montarJsonImpressao(comTipo, mapaCamposImpressao(), {QStringLiteral("PB-9")}),
              QStringLiteral(R"({"TipoImpressao":2,"Boletos":["PB-9"]})"));
}

TEST(PlugBoletoFieldMap, TheTypesNotInTheServicesMapsFollowTheirRulesInBothBodies)
{
    const LocaleCPlugBoleto c;
    // A map made for the test, with an empty column name for the entries that have no source. It
    // reaches the rules for types that the service's own maps do not use.
    const TMapaCampos mapa{{"D", "Data", tpDate},          {"DH", "DataHora", tpDateTime}, {"F", "Numero", tpNumeric},
                           {"I", "Inteiro", tpNumeric},    {"V", "Vazia", tpDate},          {"S", "Texto", tpString},
                           {"", "SemData", tpDateTime},     {"", "SemNumero", tpNumeric},    {"F", "Dinheiro", tpMoney}};
    // The four added columns do not show in the bodies, because only mapped columns are written.
    TitulosMemoriaPlugBoleto t({{"D", FieldType::Date, QDate(2025, 3, 9)},
                      {"DH", FieldType::DateTime, QDateTime(QDate(2025, 3, 9), QTime(14, 5, 7, 42))},
                      {"F", FieldType::Float, 1234.5},
                      {"I", FieldType::Integer, 7},
                      {"V", FieldType::Date, QVariant()},
                      {"S", FieldType::String, "ÁGUA"}});
    const Json boleto = Json::parse(montarJsonBoletos(&t.titulos, mapa, t.observacoes, t.fontes).toStdString()).at(0);
    // A date type gives day-month-year with dashes, and 42 milliseconds are padded to 042. The
    // numeric type depends on the column: a float becomes the text "1234,5" and an integer the
    // number 7. A null or missing date is null, and a missing number is 0.
    EXPECT_EQ(boleto.dump(), R"({"Data":"09-03-2025","DataHora":"09-03-2025T14:05:07.042","Numero":"1234,5","Inteiro":7,)"
                             R"("Vazia":null,"Texto":"AGUA","SemData":null,"SemNumero":0,"Dinheiro":"1.234,50"})");
    // the print body: a colon before the milliseconds, numbers as numbers, no money, texts untouched
    const Json impressao = Json::parse(montarJsonImpressao(t.titulos, mapa, {}).toStdString());
    // The money entry is missing here although its column has a value, and the empty id list still
    // writes `Boletos` as an empty array.
    EXPECT_EQ(impressao.dump(), R"({"Data":"09-03-2025","DataHora":"09-03-2025T14:05:07:042","Numero":1234.5,"Inteiro":7,)"
                                R"("Vazia":null,"Texto":"ÁGUA","SemData":null,"SemNumero":0,"Boletos":[]})");
}

TEST(PlugBoletoFieldMap, TheMapsHaveTheirSizesAndTheLowerCaseProtestKey)
{
    ASSERT_EQ(mapaCamposBoleto().size(), 59u);
    // Counted from 0, so 37 is the thirty-eighth entry. Its lower-case name differs from its
    // neighbours and must stay so, as the slip body is compared with it exactly.
    EXPECT_EQ(mapaCamposBoleto().at(37).NomeColunaAPI, QStringLiteral("titulocodprotesto"));
    EXPECT_EQ(mapaCamposBoleto().at(37).NomeColunaDataSet, QStringLiteral("CODIGO_PROTESTO"));
    EXPECT_EQ(mapaCamposBoleto().at(58).TipoDoCampoJSON, tpBoolean);
    EXPECT_EQ(mapaCamposBoleto().at(22).TipoDoCampoJSON, tpMoney);
    // Both calls return the same object, so a reference to the map stays good and the table is not
    // rebuilt.
    EXPECT_EQ(&mapaCamposBoleto(), &mapaCamposBoleto());
    ASSERT_EQ(mapaCamposImpressao().size(), 1u);
    EXPECT_EQ(mapaCamposImpressao().at(0).TipoDoCampoJSON, tpInteger);
}

// The result has to remain valid JSON, so only escapes that can stand as plain characters are
// decoded.
TEST(PlugBoletoFmxUtils, EscapesDecodeAsJsonDoes)
{
    struct Caso {
        QString entrada;
        QString saida;
    };
    const std::vector<Caso> casos{
        {QStringLiteral(R"({"a":"caf\u00e9"})"), QStringLiteral(R"({"a":"café"})")},
        {QStringLiteral(R"(\u20AC 10)"), QStringLiteral("€ 10")},                       // above U+00FF: kept whole
        {QStringLiteral(R"(\ud83d\ude00)"), QString::fromUtf8("\xF0\x9F\x98\x80")},      // a surrogate pair
        {QStringLiteral(R"(\u00e9\u00e9)"), QStringLiteral("éé")},
        {QStringLiteral(R"("\u0022")"), QStringLiteral(R"("\u0022")")},                 // a quote stays escaped
        {QStringLiteral(R"(\u000a)"), QStringLiteral(R"(\u000a)")},
        {QStringLiteral(R"(c:\\u00e9)"), QStringLiteral(R"(c:\\u00e9)")},               // an escaped backslash
        {QStringLiteral(R"(\u12)"), QStringLiteral(R"(\u12)")},
        {QStringLiteral(R"(\ud83d)"), QStringLiteral(R"(\ud83d)")},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TFMXUtils::ReplaceHexToString(c.entrada), c.saida) << c.entrada.toStdString();
}

TEST(PlugBoletoFmxUtils, HexTextsQuotesAndAccents)
{
    // Two upper-case digits for each character, the line feed as 0A with its leading zero.
    EXPECT_EQ(TFMXUtils::StringToHex(QStringLiteral("Aé\n")), QStringLiteral("41E90A"));
    // The leading "00" adds no character: the result is the single "é".
    EXPECT_EQ(TFMXUtils::HexToString(QStringLiteral("00E9")), QStringLiteral("é"));
    EXPECT_EQ(TFMXUtils::HexToString(QStringLiteral("0041")), QStringLiteral("A"));
    // After the "00" come 210 digits, which would make 105 characters; the result stops at 100.
    EXPECT_EQ(TFMXUtils::HexToString(QStringLiteral("00") + QString(210, u'4')).size(), 100);
    // Quotes go and the commas between the items stay.
    EXPECT_EQ(TFMXUtils::ReplaceCommaText(QStringLiteral(R"("a","b")")), QStringLiteral("a,b"));
    // Letters with accents become their base letter, while "€" and "ß", which have none, become
    // "?".
    EXPECT_EQ(TFMXUtils::RemoveAcento(QStringLiteral("Ação Çé ñ ü € ß")), QStringLiteral("Acao Ce n u ? ?"));
    // The emoji is two UTF-16 units in a QString but gives one "?", so a surrogate pair is
    // replaced as a whole.
    EXPECT_EQ(TFMXUtils::RemoveAcento(QString::fromUtf8("ok \xF0\x9F\x98\x80.")), QStringLiteral("ok ?."));
}

} // namespace
} // namespace kavro::banking::boletos::testes
