// The document/literal records: elements in their declared order, the two presence rules, lists named
// after their entries' type, the widths of short and byte, decimals kept as their digits, date-times
// on the wire, the request body and a reply read back by local name.
#include "ClienteExternoLimite.h"
#include "ScopedSettings.h"
#include "integrations/SoapDocumento.h"
#include "platform/xml/Xml.h"

#include <array>

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::integrations;

namespace {

// Checks how records are written to XML and read back, using two small types declared here: a
// parent with elements of several kinds and the line type its list holds. The tests fill a record
// through its setters, write it under a presence rule and compare the whole XML text. Decimals,
// the request body with its action, and a reply parsed into a record have tests of their own. The
// last test sends a real call to a server that answers badly and checks the error it ends in.
extern const TipoRegistroSoap kTipoLinhaTeste;

constexpr std::array kElementosLinhaTeste{
    ElementoSoap{"Ordem", TipoElementoSoap::Byte},
    ElementoSoap{"Nome", TipoElementoSoap::Texto},
};

constexpr std::array kElementosPaiTeste{
    ElementoSoap{"Codigo", TipoElementoSoap::Texto},   ElementoSoap{"Curto", TipoElementoSoap::Curto},
    ElementoSoap{"Ativo", TipoElementoSoap::Flag},     ElementoSoap{"Valor", TipoElementoSoap::Decimal},
    ElementoSoap{"Quando", TipoElementoSoap::DataHora}, ElementoSoap{"Linhas", TipoElementoSoap::Lista, &kTipoLinhaTeste},
    ElementoSoap{"Vazio", TipoElementoSoap::Texto},
};

// The name given here, Linha, is what each list entry is called inside Linhas. The type is
// declared ahead with extern because the parent's element table takes its address.
const TipoRegistroSoap kTipoLinhaTeste{"Linha", kElementosLinhaTeste};
const TipoRegistroSoap kTipoPaiTeste{"Pai", kElementosPaiTeste};

QString escritoSoapTeste(const RegistroSoap& r, PresencaSoap presenca)
{
    pugi::xml_document doc;
    escreveRegistroSoap(doc, "Pai", r, presenca);
    return xml::outerXml(doc.document_element());
}

TEST(SoapDocumento, PresenceRulesOrderAndLists)
{
    RegistroSoap r(kTipoPaiTeste);
    // Under this rule numbers and flags are written with their defaults even when unset, while the
    // texts, the list and also the date-time are left out.
    EXPECT_EQ(escritoSoapTeste(r, PresencaSoap::TextosEListasQuandoAtribuidos),
              QStringLiteral("<Pai><Curto>0</Curto><Ativo>false</Ativo><Valor>0</Valor></Pai>"));
    EXPECT_EQ(escritoSoapTeste(r, PresencaSoap::QuandoAtribuidos), QStringLiteral("<Pai/>"));

    // A null QString still counts as an assignment, so the element appears empty; an empty list
    // behaves alike.
    r.defineTexto("Vazio", QString());
    r.defineLista("Linhas");
    // Only the low 16 bits are kept: 70000 - 65536 = 4464.
    r.defineInteiro("Curto", 70000);   // 16 bits
    EXPECT_EQ(escritoSoapTeste(r, PresencaSoap::TextosEListasQuandoAtribuidos),
              QStringLiteral("<Pai><Curto>4464</Curto><Ativo>false</Ativo><Valor>0</Valor><Linhas/><Vazio/></Pai>"));

    r.defineTexto("Codigo", QStringLiteral("A&B <1>"));
    r.defineFlag("Ativo", true);
    r.defineDecimal("Valor", DecimalSoap::deTexto(QStringLiteral("123456789012.345")));
    // Local midnight is expected as 00:00:00.000Z: the clock fields are written as they stand,
    // without conversion to UTC.
    r.defineDataHora("Quando", QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // 256 does not fit in a byte and wraps to 0, but is still written because it was assigned. The
    // next entry sets only Nome, so its Ordem is absent.
    r.adiciona("Linhas").defineInteiro("Ordem", 256);
    r.adiciona("Linhas").defineTexto("Nome", QStringLiteral(" "));
    EXPECT_EQ(escritoSoapTeste(r, PresencaSoap::QuandoAtribuidos),
              QStringLiteral("<Pai><Codigo>A&amp;B &lt;1&gt;</Codigo><Curto>4464</Curto><Ativo>true</Ativo><Valor>123456789012.345</Valor>"
                             "<Quando>1899-12-30T00:00:00.000Z</Quando><Linhas><Linha><Ordem>0</Ordem></Linha><Linha><Nome> </Nome></Linha>"
                             "</Linhas><Vazio/></Pai>"));
    // Setters are checked against the type: an unknown name throws, and so does a text given to
    // the flag Ativo.
    EXPECT_THROW(r.defineTexto("NaoExiste", QString()), Error);
    EXPECT_THROW(r.defineTexto("Ativo", QString()), Error);
}

TEST(SoapDocumento, DecimalsKeepTheirDigits)
{
    // As a double 0.1 + 0.2 is 0.30000000000000004 and must print as 0.3, yet 123456789012345
    // keeps its 15 digits, so the rounding lies between those lengths. 1e20 and 1e-7 must come out
    // without an exponent.
    const QList<QPair<double, QString>> casos = {
        {0, "0"}, {20.1, "20.1"}, {-23.5505, "-23.5505"}, {45.123456, "45.123456"}, {12345.6789, "12345.6789"},
        {0.1 + 0.2, "0.3"}, {1e20, "100000000000000000000"}, {0.000001, "0.000001"}, {1e-7, "0.0000001"},
        {123456789012345.0, "123456789012345"},
    };
    for (const auto& [valor, texto] : casos)
        EXPECT_EQ(decimalCurto(valor), texto) << valor;
    // Text input is trimmed but not normalised: the last zero of 10.040 stays. A decimal comma and
    // an exponent are refused.
    EXPECT_EQ(DecimalSoap::deTexto(QStringLiteral(" 10.040 ")).texto(), QStringLiteral("10.040"));
    EXPECT_THROW(DecimalSoap::deTexto(QStringLiteral("10,04")), Error);
    EXPECT_THROW(DecimalSoap::deTexto(QStringLiteral("1e5")), Error);
}

TEST(SoapDocumento, RequestBodyActionAndReplyByLocalName)
{
    ServicoSoapDocumento s;
    s.espacoNomes = QStringLiteral("http://ws.example/svc.asmx");
    s.padraoAcao = s.espacoNomes + QStringLiteral("/%operationName%");
    EXPECT_EQ(acaoSoap(s.padraoAcao, QStringLiteral("Op")), QStringLiteral("http://ws.example/svc.asmx/Op"));
    RegistroSoap r(kTipoLinhaTeste);
    r.defineInteiro("Ordem", 7);
    // Parts appear in the order given, and a null text still yields an empty element. The
    // namespace is declared once, on the operation, and its children inherit it.
    EXPECT_EQ(corpoSoapDocumento(s, QStringLiteral("Op"),
                                 {ParteSoap::deTexto(QStringLiteral("Login"), QStringLiteral("ana")),
                                  ParteSoap::deTexto(QStringLiteral("Senha"), QString()),
                                  ParteSoap::deInteiro(QStringLiteral("Id"), -5), ParteSoap::deRegistro(QStringLiteral("Linha"), r)}),
              QStringLiteral("<Op xmlns=\"http://ws.example/svc.asmx\"><Login>ana</Login><Senha/><Id>-5</Id>"
                             "<Linha><Ordem>7</Ordem></Linha></Op>"));

    pugi::xml_document doc;
    // The type's names have no prefix, so the x: in the reply must be ignored. Desconhecido is not
    // in the type and has to be passed over without an error.
    xml::parse(doc, QStringLiteral("<x:Pai xmlns:x=\"urn:x\"><x:Codigo>ab</x:Codigo><x:Desconhecido>1</x:Desconhecido>"
                                   "<x:Ativo>true</x:Ativo><x:Valor>-1.50</x:Valor><x:Quando>2026-12-20T08:30:00.250Z</x:Quando>"
                                   "<x:Linhas><x:Linha><x:Ordem>3</x:Ordem></x:Linha></x:Linhas></x:Pai>"));
    RegistroSoap lido(kTipoPaiTeste);
    leRegistroSoap(doc.document_element(), lido);
    EXPECT_EQ(lido.texto("Codigo"), QStringLiteral("ab"));
    EXPECT_TRUE(lido.flag("Ativo"));
    EXPECT_EQ(lido.decimal("Valor").texto(), QStringLiteral("-1.50"));
    EXPECT_EQ(dataHoraSoap(lido.dataHora("Quando")), QStringLiteral("2026-12-20T08:30:00.250Z"));
    ASSERT_EQ(lido.lista("Linhas").size(), 1u);
    EXPECT_EQ(lido.lista("Linhas")[0].inteiro("Ordem"), 3);
    // An element the reply lacks stays unassigned, which a reader can tell from an empty one.
    EXPECT_FALSE(lido.atribuido("Vazio"));
}

// A document/literal call of the trip services, its login in the body, through the bad replies of
// tests/support/ClienteExternoLimite.h: each ends in a short error without the password, in any form.
TEST(SoapDocumento, BadRepliesEndInShortErrorsWithoutThePassword)
{
    kavro::test::ScopedSettings settings;
    const QString senha = QStringLiteral("Senha-Da-Rota/88+Q");
    kavro::test::FakeRespostaGrande ruim;
    kavro::test::verificaClientesExternos(ruim, {{"a document/literal call",
                                                 [&senha](const QString& base) {
                                                     // The service is built anew from the base address
                                                     // whenever the lambda runs, so the call can be
                                                     // repeated. The password is also listed after the
                                                     // lambda, so the helper knows which text must not
                                                     // appear in the outcome.
                                                     return kavro::test::desfechoDe([&] {
                                                         ServicoSoapDocumento s;
                                                         s.endereco = base + QStringLiteral("/svc.asmx");
                                                         s.espacoNomes = QStringLiteral("http://ws.example/svc.asmx");
                                                         s.padraoAcao = s.espacoNomes + QStringLiteral("/%operationName%");
                                                         pugi::xml_document resposta;
                                                         chamaSoapDocumento(s, QStringLiteral("Autentica"),
                                                                            {ParteSoap::deTexto(QStringLiteral("Login"), QStringLiteral("rota")),
                                                                             ParteSoap::deTexto(QStringLiteral("Senha"), senha)},
                                                                            resposta);
                                                     });
                                                 },
                                                 {senha}}});
}

} // namespace
