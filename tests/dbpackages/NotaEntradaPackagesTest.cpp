// Stand-ins of the stored routines the inbound-invoice list calls, reached as the screens reach them:
// through SQL text on the connection.
#include "TestDatabase.h"

#include "dbpackages/KAVRO_NFE.h"
#include "dbpackages/PKG_NOTA_ENTRADA.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

using namespace kavro;
using namespace kavro::db;
using namespace kavro::dbpackages;
using kavro::test::DbTest;

// Pure lookups called without a connection. Each table pairs an input with its expected text, and
// a null QVariant stands for no description.
TEST(KavroNfe, DescriptionsOfStatesAndEmissionModes)
{
    // The same letter reads differently by tipo: "A" is ABERTA under "NE" but Autorizada under
    // "NF", and an empty tipo gives the "NF" wording. The lowercase "d" row requires case to be
    // ignored. A null letter stays null even under "NE", where an unknown letter falls back to
    // FECHADA; under "NF" an unknown letter gives null.
    struct Case {
        QVariant letra;
        const char* tipo;
        QVariant esperado;
    } const situacoes[] = {
        {"A", "NE", "ABERTA"},
        {"d", "NE", "DIVERGÊNCIAS"},
        {"V", "NE", "ADVERTÊNCIAS"},
        {"O", "NE", "AG. ANÁLISE"},
        {"L", "NE", "ANALISADO"},
        {"C", "NE", "CANCELADA"},
        {"R", "NE", "DENEGADA"},
        {"F", "NE", "FECHADA"},
        {"Z", "NE", "FECHADA"},     // any other letter of an invoice reads closed
        {QVariant(), "NE", QVariant()},
        {"A", "NF", "Autorizada"},
        {"C", "NF", "Cancelada"},
        {"P", "NF", "Processamento"},
        {"G", "NF", "Denegada"},
        {"E", "NF", "Encerrada"},
        {"X", "NF", "Consumo Indevido"},
        {"D", "NF", "Digitação"},
        {"I", "NF", "Inutilizada"},
        {"Z", "NF", QVariant()},
        {"A", "", "Autorizada"},
    };
    for (const Case& c : situacoes) {
        SCOPED_TRACE(c.letra.toString().toStdString() + "/" + c.tipo);
        EXPECT_EQ(KAVRO_NFE::DESCRICAO_SITUACAO(c.letra, c.tipo), c.esperado);
    }

    // Code 8 is a gap between 7 and 9 and has no name. 1.5 must give null, neither rounded to 2
    // nor cut to 1.
    const std::pair<QVariant, QVariant> formas[] = {
        {1, "Normal"}, {2, "FS-IA"}, {3, "SCAN"},   {4, "EPEC"},    {5, "FS-DA"},
        {6, "SVC-AN"}, {7, "SVC-RS"}, {9, "Off-line"}, {8, QVariant()}, {QVariant(), QVariant()}, {1.5, QVariant()},
    };
    for (const auto& [codigo, nome] : formas)
        EXPECT_EQ(KAVRO_NFE::DESCRICAO_FORMA_EMISSAO(codigo), nome) << codigo.toString().toStdString();

    // The screens use their own letters: "D" is Abertas here but DIVERGÊNCIAS in the "NE" table
    // above, and divergence is "I". An unknown letter such as "Q" comes back as its own caption in
    // the default colour, not as null.
    struct Tela {
        const char* letra;
        const char16_t* legenda;
        const char* cor;
    } const telas[] = {
        {"D", u"Abertas", "clWindowText"}, {"V", u"Advertências", "clOlive"}, {"I", u"Divergentes", "clRed"},
        {"C", u"Canceladas", "clGray"},    {"R", u"Denegadas", "clMaroon"},   {"F", u"Fechadas", "clGreen"},
        {"O", u"Ag. Análise", "clPurple"}, {"L", u"Analisado", "clTeal"},     {"Q", u"Q", "clWindowText"},
    };
    for (const Tela& t : telas) {
        const KAVRO_NFE::SituacaoTela r = KAVRO_NFE::DESCRICAO_SITUACAO_TELAS(t.letra);
        EXPECT_EQ(r.situacao, QString::fromUtf16(t.legenda)) << t.letra;
        EXPECT_EQ(r.corLabel, QString::fromLatin1(t.cor)) << t.letra;
    }
}

class NotaEntradaPackages : public DbTest {};

TEST_P(NotaEntradaPackages, ReachedThroughTheConnection)
{
    Query f(db());
    f.sql() << "SELECT KAVRO_NFE.DESCRICAO_SITUACAO(:S, 'NE') DESCRICAO FROM DUAL";
    f.paramByName("S").setAsString("V");
    f.open();
    EXPECT_EQ(f.fieldByName("DESCRICAO").asString(), "ADVERTÊNCIAS");

    // SITUACAO goes both ways: the letter "I" is bound before the call and the caption is read
    // back from the same parameter, so the letter is lost. COR_LABEL is only read after execSql.
    Query p(db());
    p.sql() << "BEGIN KAVRO_NFE.DESCRICAO_SITUACAO_TELAS(:SITUACAO, :COR_LABEL); END;";
    p.paramByName("SITUACAO").setAsString("I");
    p.execSql();
    EXPECT_EQ(p.paramByName("SITUACAO").value().toString(), "Divergentes");
    EXPECT_EQ(p.paramByName("COR_LABEL").value().toString(), "clRed");
}

// Checks two things with one block: the flag set on one session is not seen by another, and the
// block's own commit does not end a transaction the caller already has open.
TEST_P(NotaEntradaPackages, SuppliesFlagBelongsToTheSessionAndItsBlockKeepsTheCallersWork)
{
    const Database other = database().openAnother("segunda_sessao");
    auto bloco = [](const Database& d, int valor) {
        Query q(d);
        q.sql() << "Begin" << QString("  Kavro_mat.pkg_nota_entrada.set_nota_suprimento(%1);").arg(valor) << "commit;"
                << "End;";
        q.execSql();
    };
    {
        // The pending row is the witness: if the block's commit reached the database, the rollback
        // could not remove it and the count at the end would be 1 instead of 0.
        Transaction caller(db());
        exec("INSERT INTO KAVRO.LOG_KAVRO (USUARIO, FORM) VALUES ('T', 'pendente')");
        bloco(db(), 1);
        EXPECT_TRUE(db().inTransaction());
        caller.rollback();
    }
    // The flag is still 1 after the rollback, so it is session state and not transactional data.
    EXPECT_EQ(PKG_NOTA_ENTRADA::GET_NOTA_SUPRIMENTO(db()), 1);
    EXPECT_EQ(PKG_NOTA_ENTRADA::GET_NOTA_SUPRIMENTO(other), 0);
    bloco(db(), 0);
    EXPECT_EQ(PKG_NOTA_ENTRADA::GET_NOTA_SUPRIMENTO(db()), 0);
    Query n(db());
    n.sql() << "SELECT COUNT(*) N FROM KAVRO.LOG_KAVRO WHERE FORM = 'pendente'";
    n.open();
    EXPECT_EQ(n.fieldByName("N").asInteger(), 0);
    Database::close("segunda_sessao");
}

TEST_P(NotaEntradaPackages, CompanyPermissionOfTheSessionUser)
{
    exec("INSERT INTO KAVRO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('ANA', 2)");
    // The SQL passes only the company, so the user has to be set on the session before the query
    // runs. ANA is linked to company 2 alone, giving 1 for 2 and 0 for 3.
    db().session().userName = "ANA";
    for (const auto& [empresa, esperado] : {std::pair{2, 1}, std::pair{3, 0}}) {
        Query q(db());
        q.sql() << "SELECT KAVRO.PERMISSAO_EMPRESA(:E) P FROM DUAL";
        q.paramByName("E").setAsFloat(empresa);
        q.open();
        EXPECT_EQ(q.fieldByName("P").asInteger(), esperado) << empresa;
    }
}

KAVRO_DB_TEST_SUITE(NotaEntradaPackages);
