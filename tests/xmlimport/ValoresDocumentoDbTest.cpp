// The supplier document's values read as the layout writes them: a malformed amount, quantity,
// rate or date in the header, an item or a duplicate refuses the document with a message naming the
// group, the position and the field, before anything is written; the layout's item and size limits.
#include "CadastrosImportacaoTeste.h"
#include "DocumentosTeste.h"
#include "InstantaneoBanco.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MotorImportacaoXml.h"
#include "xmlimport/ValoresDocumento.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// Checks that the numbers, dates, item keys and sizes of a supplier's document are validated
// before the import writes anything. The first test calls the two parsers directly. The others
// start from a document that is accepted, change one fragment and pass it to recusa, which builds
// an engine and returns the message of the refusal, or an empty text when the document is taken.
// Each message is compared whole, since it must lead the user to the group, the position and the
// field. The tests then check that the database was left alone.
const QString kDup = QStringLiteral("<cobr><dup><nDup>001</nDup><dVenc>2024-04-05</dVenc><vDup>500.00</vDup></dup>"
                                    "<dup><nDup>002</nDup><dVenc>2024-05-05</dVenc><vDup>500.00</vDup></dup></cobr>");

TEST(ValoresDocumento, numeroXmlAceitaOQueOLeiauteEscreve)
{
    // kValorXml takes up to 13 integer digits and 2 decimals: 1234567890123.45 passes, while
    // 12345678901234.00 has 14 integer digits and 1.234 has three decimals. A leading minus has a
    // defect of its own, but a leading plus counts as bad format. A decimal point needs digits on
    // both sides, so "5." and ".5" are refused.
    const struct {
        const char* texto;
        FormatoDecimal formato;
        std::optional<double> esperado;
        DefeitoValor defeito;
    } casos[] = {
        {"1000.00", kValorXml, 1000.0, DefeitoValor::Nenhum},
        {"10", kQuantidadeXml, 10.0, DefeitoValor::Nenhum},
        {"0.0000000001", kUnitarioXml, 1e-10, DefeitoValor::Nenhum},
        {"1234567890123.45", kValorXml, 1234567890123.45, DefeitoValor::Nenhum},
        {"12345678901234.00", kValorXml, std::nullopt, DefeitoValor::Digitos},
        {"1.234", kValorXml, std::nullopt, DefeitoValor::Digitos},
        {"", kValorXml, std::nullopt, DefeitoValor::Vazio},
        {"-1.00", kValorXml, std::nullopt, DefeitoValor::Negativo},
        {"NaN", kValorXml, std::nullopt, DefeitoValor::Formato},
        {"inf", kValorXml, std::nullopt, DefeitoValor::Formato},
        {"1,000.00", kValorXml, std::nullopt, DefeitoValor::Formato},
        {"1000,00", kValorXml, std::nullopt, DefeitoValor::Formato},
        {"0x1F", kValorXml, std::nullopt, DefeitoValor::Formato},
        {"1e3", kValorXml, std::nullopt, DefeitoValor::Formato},
        {"+5", kValorXml, std::nullopt, DefeitoValor::Formato},
        {"5.", kValorXml, std::nullopt, DefeitoValor::Formato},
        {".5", kValorXml, std::nullopt, DefeitoValor::Formato},
    };
    for (const auto& c : casos) {
        DefeitoValor defeito = DefeitoValor::Nenhum;
        EXPECT_EQ(numeroXml(QString::fromUtf8(c.texto), c.formato, &defeito), c.esperado) << c.texto;
        // The missing result alone does not tell why a text was refused, so the defect is compared
        // as well.
        EXPECT_EQ(defeito, c.defeito) << c.texto;
    }
    // The time after the T is dropped and the date is kept as written, with no conversion of the
    // offset. 29 February is taken for 2024, a leap year, and refused for 2023 below.
    EXPECT_EQ(dataLeiauteXml(u"2024-02-29T10:00:00-03:00"), QDate(2024, 2, 29));
    EXPECT_EQ(dataLeiauteXml(u"2024-04-05"), QDate(2024, 4, 5));
    // These cover both ends of the accepted years, 2000 to 2099, a day that does not exist,
    // another order of fields, a month and day of one digit, a space in place of the T, and an
    // empty text.
    for (const char* invalida : {"1899-12-31", "2023-02-29", "05/04/2024", "2024-4-5", "2100-01-01", "2024-04-05 10:00", ""})
        EXPECT_FALSE(dataLeiauteXml(QString::fromUtf8(invalida))) << invalida;
}

// A refusal is expected when the engine is built over the document, so these tests never load the
// note. Counting the rows written then shows that the refusal came early enough.
class ValoresDocumentoDb : public ImportacaoEmpresaDb {
protected:
    // The message of the refusal at the binding; empty when the document was taken.
    QString recusa(const QString& xml, const QString& especie = QStringLiteral("NFE"))
    {
        try {
            // The engine is discarded at once, since only the checks made while it is built matter
            // here. Exceptions of other types are not caught and fail the test.
            motorTeste(xml, especie, tipo_);
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }
    int escritos()
    {
        // Adds the rows of the note, its items and its due dates. The tests compare the sum with
        // 0, which relies on these tables being empty when a test starts.
        return contagem("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA") + contagem("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA")
             + contagem("SELECT COUNT(*) FROM KAVRO_MAT.VENCIMENTOS_NOTA");
    }
    QString tipo_;
};

TEST_P(ValoresDocumentoDb, valorMalFormadoRecusaODocumentoNomeandoGrupoPosicaoECampo)
{
    PartesNFe comDuplicatas;
    comDuplicatas.cobr = kDup;
    const QString base = nfeTeste(comDuplicatas);
    // The text to replace includes a neighbouring tag where the field alone would be ambiguous.
    // vProd followed by vFrete is the one in the totals, vProd followed by the end of prod is the
    // item's, and the vDup just before the end of cobr belongs to the second duplicate. Positions
    // in the messages count from 1. For pICMS, 1200.00 has four integer digits where the layout
    // takes three.
    const struct {
        const char* de;
        const char* para;
        const char* mensagem;
    } casos[] = {
        // header
        {"<vProd>1000.00</vProd><vFrete>", "<vProd></vProd><vFrete>",
         "Valor inválido no XML: grupo \"total/ICMSTot\", campo \"vProd\": o valor está vazio ou ausente."},
        {"<vNF>1000.00</vNF>", "<vNF>-1000.00</vNF>", "Valor inválido no XML: grupo \"total/ICMSTot\", campo \"vNF\": o valor \"-1000.00\" é negativo."},
        {"<vNF>1000.00</vNF>", "<vNF>NaN</vNF>",
         "Valor inválido no XML: grupo \"total/ICMSTot\", campo \"vNF\": o valor \"NaN\" não é um número escrito com algarismos e ponto decimal."},
        {"<vNF>1000.00</vNF>", "<vNF>Infinity</vNF>",
         "Valor inválido no XML: grupo \"total/ICMSTot\", campo \"vNF\": o valor \"Infinity\" não é um número escrito com algarismos e ponto decimal."},
        {"<vNF>1000.00</vNF>", "<vNF>1,000.00</vNF>",
         "Valor inválido no XML: grupo \"total/ICMSTot\", campo \"vNF\": o valor \"1,000.00\" não é um número escrito com algarismos e ponto decimal."},
        {"<vNF>1000.00</vNF>", "<vNF>0x3E8</vNF>",
         "Valor inválido no XML: grupo \"total/ICMSTot\", campo \"vNF\": o valor \"0x3E8\" não é um número escrito com algarismos e ponto decimal."},
        {"<vNF>1000.00</vNF>", "<vNF>99999999999999999999.00</vNF>",
         "Valor inválido no XML: grupo \"total/ICMSTot\", campo \"vNF\": o valor \"99999999999999999999.00\" tem mais algarismos do que o leiaute "
         "permite (13 inteiros e 2 decimais)."},
        {"<vDesc>0.00</vDesc><vIPI>", "<vDesc>1e2</vDesc><vIPI>",
         "Valor inválido no XML: grupo \"total/ICMSTot\", campo \"vDesc\": o valor \"1e2\" não é um número escrito com algarismos e ponto decimal."},
        {"<dhEmi>2024-03-05T10:00:00-03:00</dhEmi>", "<dhEmi>1899-12-31T00:00:00-03:00</dhEmi>",
         "Valor inválido no XML: grupo \"ide\", campo \"dhEmi\": \"1899-12-31T00:00:00-03:00\" não é uma data AAAA-MM-DD entre 2000 e 2099."},
        {"<dhEmi>2024-03-05T10:00:00-03:00</dhEmi>", "<dhEmi></dhEmi>",
         "Valor inválido no XML: grupo \"ide\", campo \"dhEmi\": o valor está vazio ou ausente."},
        // an item
        {"<qCom>10</qCom>", "<qCom></qCom>", "Valor inválido no XML: grupo \"det/prod\", item 1, campo \"qCom\": o valor está vazio ou ausente."},
        {"<qCom>10</qCom>", "<qCom>-10</qCom>", "Valor inválido no XML: grupo \"det/prod\", item 1, campo \"qCom\": o valor \"-10\" é negativo."},
        {"<vUnCom>100.00</vUnCom>", "<vUnCom>NaN</vUnCom>",
         "Valor inválido no XML: grupo \"det/prod\", item 1, campo \"vUnCom\": o valor \"NaN\" não é um número escrito com algarismos e ponto decimal."},
        {"<vUnCom>100.00</vUnCom>", "<vUnCom>-inf</vUnCom>",
         "Valor inválido no XML: grupo \"det/prod\", item 1, campo \"vUnCom\": o valor \"-inf\" não é um número escrito com algarismos e ponto decimal."},
        {"<vProd>1000.00</vProd></prod>", "<vProd>1.000,00</vProd></prod>",
         "Valor inválido no XML: grupo \"det/prod\", item 1, campo \"vProd\": o valor \"1.000,00\" não é um número escrito com algarismos e ponto decimal."},
        {"<vProd>1000.00</vProd></prod>", "<vProd>0x3E8</vProd></prod>",
         "Valor inválido no XML: grupo \"det/prod\", item 1, campo \"vProd\": o valor \"0x3E8\" não é um número escrito com algarismos e ponto decimal."},
        {"<vICMS>120.00</vICMS></ICMS00>", "<vICMS>-120.00</vICMS></ICMS00>",
         "Valor inválido no XML: grupo \"det/imposto/ICMS/ICMS00\", item 1, campo \"vICMS\": o valor \"-120.00\" é negativo."},
        {"<pICMS>12.00</pICMS>", "<pICMS>1200.00</pICMS>",
         "Valor inválido no XML: grupo \"det/imposto/ICMS/ICMS00\", item 1, campo \"pICMS\": o valor \"1200.00\" tem mais algarismos do que o leiaute "
         "permite (3 inteiros e 4 decimais)."},
        {"<det nItem=\"1\">", "<det nItem=\"x\">",
         "Valor inválido no XML: grupo \"det\", item 1, atributo \"nItem\": \"x\" não é um número de item de 1 a 990."},
        // a duplicate
        {"<vDup>500.00</vDup></dup></cobr>", "<vDup>-500.00</vDup></dup></cobr>",
         "Valor inválido no XML: grupo \"cobr/dup\", duplicata 2, campo \"vDup\": o valor \"-500.00\" é negativo."},
        {"<vDup>500.00</vDup></dup></cobr>", "<vDup></vDup></dup></cobr>",
         "Valor inválido no XML: grupo \"cobr/dup\", duplicata 2, campo \"vDup\": o valor está vazio ou ausente."},
        {"<vDup>500.00</vDup></dup></cobr>", "<vDup>500,00</vDup></dup></cobr>",
         "Valor inválido no XML: grupo \"cobr/dup\", duplicata 2, campo \"vDup\": o valor \"500,00\" não é um número escrito com algarismos e ponto decimal."},
        {"<dVenc>2024-04-05</dVenc>", "<dVenc>05/04/2024</dVenc>",
         "Valor inválido no XML: grupo \"cobr/dup\", duplicata 1, campo \"dVenc\": \"05/04/2024\" não é uma data AAAA-MM-DD entre 2000 e 2099."},
    };
    for (const auto& c : casos) {
        QString xml = base;
        // If the sample document changed and the fragment were gone, the replacement would do
        // nothing. This stops the test there, with the fragment named.
        ASSERT_TRUE(xml.contains(QString::fromUtf8(c.de))) << c.de;
        xml.replace(QString::fromUtf8(c.de), QString::fromUtf8(c.para));
        EXPECT_EQ(recusa(xml), QString::fromUtf8(c.mensagem)) << c.para;
    }
    // A CT-e's service value.
    PartesCTe cte;
    // vPrest occurs once in the document, so this message names the group and the field without a
    // position.
    cte.vTPrest = QStringLiteral("-100.01");
    EXPECT_EQ(recusa(cteTeste(cte), QStringLiteral("CTE")),
              QStringLiteral("Valor inválido no XML: grupo \"vPrest\", campo \"vTPrest\": o valor \"-100.01\" é negativo."));
    EXPECT_EQ(escritos(), 0);
    // The document as it came is taken.
    EXPECT_EQ(recusa(base), QString());
}

// nItem is the item's key in an NF-e: a second item of one number refuses the document naming the
// item and its number, nothing written; items numbered apart are taken.
TEST_P(ValoresDocumentoDb, doisItensDeUmNumeroRecusamODocumento)
{
    const QString base = nfeTeste();
    const qsizetype inicio = base.indexOf(QStringLiteral("<det nItem=\"1\">"));
    // The 6 is the length of the closing det tag, so the slice from inicio to fim holds the whole
    // item.
    const qsizetype fim = base.indexOf(QStringLiteral("</det>")) + 6;
    ASSERT_GT(inicio, 0);
    const QString item = base.mid(inicio, fim - inicio);
    // Builds a document whose items are copies of the original one, differing only in nItem. Any
    // refusal must then come from the numbers. The copies made with QString(...) are needed
    // because replace changes the string it is called on.
    const auto comItens = [&](const QStringList& numeros) {
        QString itens;
        for (const QString& n : numeros)
            itens += QString(item).replace(QStringLiteral("nItem=\"1\""), QStringLiteral("nItem=\"%1\"").arg(n));
        return QString(base).replace(inicio, fim - inicio, itens);
    };
    // The first placeholder is the item's position in the document and the second is its number,
    // so arg must be called in that order.
    const QString repetido = QStringLiteral("Valor inválido no XML: grupo \"det\", item %1, atributo \"nItem\": o número de item %2 já é o "
                                            "de outro item; cada item da NF-e tem um número próprio.");
    // In 1, 2, 3, 2 the fourth item repeats number 2, so the message says item 4, number 2. Spaces
    // around a number do not make it a different one. Numbers may come out of order, as 2, 1
    // shows.
    const struct {
        QStringList numeros;
        QString mensagem;
    } casos[] = {
        {{"1", "1"}, repetido.arg(2).arg(1)},
        {{"1", "2", "3", "2"}, repetido.arg(4).arg(2)},
        {{"1", " 1 "}, repetido.arg(2).arg(1)},
        {{"2", "1"}, QString()},
        {{"1", "2", "3"}, QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numeros.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(recusa(comItens(c.numeros)), c.mensagem);
    }
    EXPECT_EQ(escritos(), 0);
}

// A tax value is checked on the text the tax readers take, whatever comes before it in its element
// (a child element, a comment, an empty CDATA): refused naming the group and the field, in an NF-e's
// item and in a CT-e, and nothing of the database changed.
TEST_P(ValoresDocumentoDb, umValorDeImpostoDepoisDeUmElementoFilhoTambemEVerificado)
{
    const QString base = nfeTeste();
    const QString icms00 = QStringLiteral("Valor inválido no XML: grupo \"det/imposto/ICMS/ICMS00\", item 1, campo ");
    const QString formato = QStringLiteral("não é um número escrito com algarismos e ponto decimal.");
    // In these cases the value is not the first node inside vICMS. The text of a child element
    // does not count as the value: with a 1 inside x, the amount read is still -120.00, and with
    // an empty x and nothing after it the field counts as empty.
    const struct {
        const char* para;
        QString mensagem;
    } casos[] = {
        {"<vICMS><x/>-120.00</vICMS>", icms00 + QStringLiteral("\"vICMS\": o valor \"-120.00\" é negativo.")},
        {"<vICMS><x/>NaN</vICMS>", icms00 + QStringLiteral("\"vICMS\": o valor \"NaN\" ") + formato},
        {"<vICMS><x/>Infinity</vICMS>", icms00 + QStringLiteral("\"vICMS\": o valor \"Infinity\" ") + formato},
        {"<vICMS><x/>1e300</vICMS>", icms00 + QStringLiteral("\"vICMS\": o valor \"1e300\" ") + formato},
        {"<vICMS><x>1</x>-120.00</vICMS>", icms00 + QStringLiteral("\"vICMS\": o valor \"-120.00\" é negativo.")},
        {"<vICMS><x/></vICMS>", icms00 + QStringLiteral("\"vICMS\": o valor está vazio ou ausente.")},
        {"<vICMS><!-- c -->-120.00</vICMS>", icms00 + QStringLiteral("\"vICMS\": o valor \"-120.00\" é negativo.")},
        {"<vICMS><![CDATA[]]>-120.00</vICMS>", icms00 + QStringLiteral("\"vICMS\": o valor \"-120.00\" é negativo.")},
    };
    // A snapshot of the database is compared at the end, which would also show a change outside
    // the three tables that escritos counts.
    const InstantaneoBanco antes = instantaneoBanco(db());
    for (const auto& c : casos) {
        QString xml = base;
        // The closing ICMS00 tag is part of the match and is put back after the new fragment, so
        // the element stays well formed.
        xml.replace(QStringLiteral("<vICMS>120.00</vICMS></ICMS00>"), QString::fromUtf8(c.para) + QStringLiteral("</ICMS00>"));
        EXPECT_EQ(recusa(xml), c.mensagem) << c.para;
    }
    // A rate past the layout's digits after a child element, and the same in a CT-e's taxes.
    EXPECT_EQ(recusa(QString(base).replace(QStringLiteral("<pICMS>12.00</pICMS>"), QStringLiteral("<pICMS><x/>1200.00</pICMS>"))),
              icms00 + QStringLiteral("\"pICMS\": o valor \"1200.00\" tem mais algarismos do que o leiaute permite (3 inteiros e 4 decimais)."));
    // In a CT-e the tax group lies under imp and belongs to no item, so the message gives the path
    // without an item number.
    EXPECT_EQ(recusa(QString(cteTeste()).replace(QStringLiteral("<vICMS>12.00</vICMS>"), QStringLiteral("<vICMS><x/>-12.00</vICMS>")),
                     QStringLiteral("CTE")),
              QStringLiteral("Valor inválido no XML: grupo \"imp/ICMS/ICMS00\", campo \"vICMS\": o valor \"-12.00\" é negativo."));
    EXPECT_EQ(diferencasBanco(antes, instantaneoBanco(db())), QStringList());
    // The unchanged document must still be accepted, which ties the refusals above to the replaced
    // fragments.
    EXPECT_EQ(recusa(base), QString());
}

// The supplier's product code is taken whole up to the layout's 60 characters (accented letters
// counted as one each), and refused past them.
TEST_P(ValoresDocumentoDb, oCodigoDoProdutoTemAteSessentaCaracteres)
{
    // Seven characters plus 53 digits make 60. The accented letter takes two bytes in UTF-8, so a
    // limit counted in bytes would see 61 and refuse this code.
    const QString sessenta = QStringLiteral("CÓDIGO-") + QString(53, QLatin1Char('9'));
    ASSERT_EQ(sessenta.size(), 60);
    const auto comCodigo = [](const QString& codigo) {
        return QString(nfeTeste()).replace(QStringLiteral("<cProd>A1</cProd>"), QStringLiteral("<cProd>%1</cProd>").arg(codigo));
    };
    EXPECT_EQ(recusa(comCodigo(sessenta)), QString());
    // One more digit gives 61 characters. The code is refused with its length in the message, not
    // cut to fit.
    EXPECT_EQ(recusa(comCodigo(sessenta + QLatin1Char('9'))),
              QStringLiteral("Valor inválido no XML: grupo \"det/prod\", item 1, campo \"cProd\": o código tem 61 caracteres, e o leiaute permite até 60."));
    EXPECT_EQ(escritos(), 0);
}

// A document of more items than the layout allows, and a text above the size bound, are refused.
TEST_P(ValoresDocumentoDb, limitesDoLeiauteEDoTamanho)
{
    // A short item that the checks accept: its ICMS00 has only the origin and the CST, so an
    // absent tax value is no defect here, unlike one that is present but empty.
    const QString det = QStringLiteral(
        "<det nItem=\"%1\"><prod><cProd>A1</cProd><xProd>Sal grosso</xProd><CFOP>5102</CFOP><uCom>KG</uCom><qCom>1</qCom>"
        "<vUnCom>1.00</vUnCom><vProd>1.00</vProd></prod><imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST></ICMS00></ICMS></imposto></det>");
    // Replaces the single item of the sample with the requested number of items, numbered from 1
    // without gaps, so that neither a repeated nor a missing number can cause the refusal.
    auto comItens = [&](int quantos) {
        QString itens;
        for (int i = 1; i <= quantos; ++i)
            itens += det.arg(i);
        QString xml = nfeTeste();
        const qsizetype inicio = xml.indexOf(QLatin1String("<det nItem=\"1\">"));
        const qsizetype fim = xml.indexOf(QLatin1String("</det>")) + 6;
        return xml.replace(inicio, fim - inicio, itens);
    };
    // The items add up to 990.00 while the totals of the sample still say 1000.00. The document is
    // taken, so the sums are not compared at this stage.
    EXPECT_EQ(recusa(comItens(990)), QString());
    // The last item also has nItem 991, outside the range 1 to 990. The message expected is the
    // one about the count, so the count must be checked before the item numbers.
    EXPECT_EQ(recusa(comItens(991)), QStringLiteral("O XML informado tem 991 itens: o leiaute da NF-e permite no máximo 990 itens (det). "
                                                    "Chave de Acesso: ")
                                         + kChaveNFeTeste);

    ScopedSettings configuracao;
    // The default of 20 MB has to be read before the setting is changed on the next line.
    EXPECT_EQ(limiteTamanhoXml(), 20 * 1024 * 1024);
    configuracao.set(QStringLiteral("importacao_xml/tamanho_maximo_mb"), 1);
    // One MB of spaces on top of the document puts it over the limit by the document's own size.
    // Blanks after the root element are valid XML, so the size is the only reason to refuse it.
    const QString grande = nfeTeste() + QString(1024 * 1024, QLatin1Char(' '));
    // The size in the message is measured in UTF-8 bytes, not in the characters of the QString,
    // which can be fewer when the text has accents.
    EXPECT_EQ(recusa(grande), QStringLiteral("O XML informado tem %1 bytes: a importação aceita arquivos de até 1 MB.").arg(grande.toUtf8().size()));
    EXPECT_EQ(escritos(), 0);
}

// The parameterised tests above need this instantiation to run. The plain ValoresDocumento test is
// not part of the suite and runs without it.
KAVRO_DB_TEST_SUITE(ValoresDocumentoDb);

} // namespace
} // namespace kavro::test
