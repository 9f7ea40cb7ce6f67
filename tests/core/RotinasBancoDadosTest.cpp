// The database routines of the global unit on both backends: look-ups, configuration, session values,
// sequences, the IN-list table, the audit log, error texts and the single-purpose checks.
#include "CoreDbTest.h"

#include "core/U_KAVRO_Auditoria.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Erros.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Verificacoes.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Schema.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::core;

namespace {

// Runs the global unit's database routines against a real database, once for each backend the
// suite is instantiated with. A test inserts its rows with exec, sets the user or company in
// db().session(), calls the routine and checks the result, the table or the recorded dialogs. Some
// state reaches beyond a single statement: the alias Data_Base, which two tests remove and must
// set again, and the mark that a base form was created, which belongs to the process and opens the
// audit log. Second connections show what other sessions can see.
class RotinasBancoDados : public test::CoreDbTest {
protected:
    // Company 2 has no NOME_FANTASIA, which gives the look-ups a Null column in an existing row.
    // The lower-case alfa and the accented name give the upper-case conversions something to
    // change.
    void empresas() const
    {
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, RAMO_ATIVIDADE) "
             "VALUES (1, 'Frigorífico Alfa Ltda', 'alfa', 'FRIGORIFICO')");
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE) "
             "VALUES (2, 'Beta SA', 'CURTUME')");
    }
    // Leaves exactly one configuration row. The value is pasted in as SQL text, not bound, so a
    // caller can pass "NULL" as well as a digit.
    void configuracao(const QString& ativaLog) const
    {
        exec("DELETE FROM KAVRO.CONFIG_KAVRO");
        exec("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, ATIVA_LOG_AUDITORIA) VALUES (1, " + ativaLog + ")");
    }
    void criaSequencia(const QString& script) const
    {
        // A parsed statement may expand to several native commands, depending on the backend given
        // by GetParam().
        for (const auto& st : db::parseSchemaScript(script))
            for (const QString& ddl : db::ddlFor(st, GetParam()))
                db().execNative(ddl);
    }
};

TEST_P(RotinasBancoDados, BuscaCampo)
{
    empresas();
    // The key may arrive as an integer, a floating-point number or text and must find the same
    // numeric column: 2.0 and "2" both lead to Beta SA. A missing row, a failed extra condition, a
    // Null key and a Null column all give the same Null, so a caller cannot tell them apart.
    const struct {
        const char* nome;
        db::SqlFragment campo;
        db::SqlFragment extra;
        QVariant chave;
        QVariant esperado;
    } casos[] = {
        {"key as a number", "RAZAO_SOCIAL", "", 1, "Frigorífico Alfa Ltda"},
        {"key as a floating-point number", "RAZAO_SOCIAL", "", 2.0, "Beta SA"},
        {"key as text", "RAZAO_SOCIAL", "", "2", "Beta SA"},
        {"a column expression", "UPPER(NOME_FANTASIA)", "", 1, "ALFA"},
        {"extra condition that holds", "RAZAO_SOCIAL", "RAMO_ATIVIDADE = 'CURTUME'", 2, "Beta SA"},
        {"extra condition that does not hold", "RAZAO_SOCIAL", "RAMO_ATIVIDADE = 'CURTUME'", 1, QVariant()},
        {"key without row", "RAZAO_SOCIAL", "", 99, QVariant()},
        {"Null key", "RAZAO_SOCIAL", "", QVariant(), QVariant()},
        {"Null column of a row", "NOME_FANTASIA", "", 2, QVariant()},
    };
    for (const auto& c : casos) {
        const QVariant v = buscaCampo("KAVRO_FIS.EMPRESA", c.campo, "CODIGO_EMPRESA", c.extra, c.chave);
        // Null and empty text both convert to an empty string, so the comparison below could not
        // tell them apart without this one.
        EXPECT_EQ(v.isNull(), c.esperado.isNull()) << c.nome;
        EXPECT_EQ(v.toString(), c.esperado.toString()) << c.nome;
    }
}

TEST_P(RotinasBancoDados, BuscaCampoComChaveDeData)
{
    db::Query ins(db());
    ins.sql() << "INSERT INTO KAVRO_FIN.LIBERACAO_VENCIMENTO_PAGAR (ID_LIBERACAO_VENCIMENTO_PAGAR, CODIGO_EMPRESA,"
              << " CODIGO_FORNECEDOR, NUMERO_TITULO, USUARIO_LIBERADO, DATA_VENCIMENTO)"
              << " VALUES (:ID, 1, 10, :TITULO, 'JOAO', :VENCIMENTO)";
    ins.paramByName("ID").setAsInteger(1);
    ins.paramByName("TITULO").setAsString("0042");
    ins.paramByName("VENCIMENTO").setAsDate(QDate(2026, 1, 25));
    ins.execSql();
    // The key's type must suit the column without spoiling its value. Were "0042" turned into a
    // number it would become 42 and miss the title, while "10" has to match a numeric column
    // although it is text.
    const struct {
        const char* nome;
        db::SqlFragment campoChave;
        QVariant chave;
        QVariant esperado;
    } casos[] = {
        {"a date key", "DATA_VENCIMENTO", QDate(2026, 1, 25), "0042"},
        {"a date key without row", "DATA_VENCIMENTO", QDate(2026, 1, 26), QVariant()},
        {"a number key over a number column", "CODIGO_FORNECEDOR", 10.0, "0042"},
        {"a text key over a text column keeps its zeros", "NUMERO_TITULO", "0042", "0042"},
        {"a text key over a number column", "CODIGO_FORNECEDOR", "10", "0042"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QVariant v;
        // A backend with strict types may refuse to compare a number with text, so the call itself
        // must not throw. The result is declared outside because the macro puts its statement in a
        // block of its own.
        ASSERT_NO_THROW(v = buscaCampo("KAVRO_FIN.LIBERACAO_VENCIMENTO_PAGAR", "NUMERO_TITULO", c.campoChave, "", c.chave));
        EXPECT_EQ(v.isNull(), c.esperado.isNull());
        EXPECT_EQ(v.toString(), c.esperado.toString());
    }
}

TEST_P(RotinasBancoDados, BuscaRegistro)
{
    empresas();
    // The record holds one parameter per column asked for, and is empty as a whole when no row
    // matches.
    const auto registro = buscaRegistro("KAVRO_FIS.EMPRESA", "CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA",
                                        "CODIGO_EMPRESA", "", 2);
    ASSERT_TRUE(registro);
    ASSERT_EQ(registro->count(), 3);
    EXPECT_EQ(registro->paramByName("CODIGO_EMPRESA").dataType(), db::FieldType::Float);
    // The column is reported as Float but its value is the text "2", so code that needs a number
    // has to convert it.
    EXPECT_EQ(registro->paramByName("CODIGO_EMPRESA").value(), QVariant("2"));
    EXPECT_EQ(registro->paramByName("RAZAO_SOCIAL").dataType(), db::FieldType::String);
    EXPECT_EQ(registro->paramByName("razao_social").value(), QVariant("Beta SA"));
    const QVariant nulo = registro->paramByName("NOME_FANTASIA").value();
    // A Null column arrives here as an empty but non-Null value, unlike buscaCampo, which returns
    // Null for the same column of the same row.
    EXPECT_FALSE(nulo.isNull());
    EXPECT_EQ(nulo.toString(), QString());

    EXPECT_FALSE(buscaRegistro("KAVRO_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", 99));
    EXPECT_FALSE(buscaRegistro("KAVRO_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "RAMO_ATIVIDADE = 'X'", 1));
}

TEST_P(RotinasBancoDados, ValorConfiguracao)
{
    EXPECT_TRUE(valorConfiguracao("ativa_log_auditoria").isNull()) << "empty table";
    exec("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG) VALUES (1)");
    // The insert names only ID_CONFIG, so 1058 and 0 are values the test did not supply. A column
    // left without a value reads as Null, not as zero. The column name is accepted in either case.
    EXPECT_EQ(valorConfiguracao("codigo_pais_empresa").toDouble(), 1058);
    EXPECT_EQ(valorConfiguracao("ATIVA_LOG_AUDITORIA").toDouble(), 0);
    EXPECT_TRUE(valorConfiguracao("imprime_nota_entrada").isNull());
    // A Null result compares unequal to any number.
    exec("DELETE FROM KAVRO.CONFIG_KAVRO");
    EXPECT_NE(valorConfiguracao("codigo_pais_empresa"), QVariant(5860.0));
}

TEST_P(RotinasBancoDados, SessaoEmpresaEInstalacao)
{
    empresas();
    db().session().userName = "MARIA";
    db().session().userId = 42;
    db().session().company = 2;
    EXPECT_EQ(usuarioAtual(), "MARIA");
    EXPECT_EQ(codigoUsuarioAtual(), 42);
    const QVariant empresa = empresaAtual();
    // The type is pinned as well as the number, because a comparison of the converted value alone
    // would also pass for a text or floating-point variant.
    EXPECT_EQ(empresa.typeId(), QMetaType::Int);
    EXPECT_EQ(empresa.toInt(), 2);

    // The accented letter must change too, í to Í, which a conversion limited to ASCII would leave
    // alone. An unknown company gives an empty string, not an error.
    EXPECT_EQ(nomeEmpresa(1), "FRIGORÍFICO ALFA LTDA");
    EXPECT_EQ(nomeEmpresa(99), "");
    EXPECT_EQ(ramoAtividadeEmpresa(2), "CURTUME");
    EXPECT_EQ(ramoAtividadeEmpresa(99), "");

    exec("INSERT INTO KAVRO.PARAMETERS (NAME) VALUES ('frigo sul')");
    exec("INSERT INTO KAVRO.PARAMETERS (NAME) VALUES ('abatedouro')");
    // Of the two rows the one inserted last is expected, the first in alphabetical order, and in
    // upper case.
    EXPECT_EQ(nomeInstalacao(), "ABATEDOURO");
    EXPECT_TRUE(dataServidor().isValid());

    // "<Todas>" without a query: with no database behind the name any query would fail.
    db::Database::removeAlias("Data_Base");
    EXPECT_EQ(nomeEmpresa(0), "<Todas>");
    EXPECT_EQ(nomeEmpresa(-1), "<Todas>");
    // Proves that the alias is really gone, and so that the two calls above got their answer
    // without a query.
    EXPECT_THROW(nomeEmpresa(1), Error);
    // Must be set again, because routines such as nomeEmpresa reach the database through this name
    // and would go on failing.
    db::Database::setAlias("Data_Base", db());
}

TEST_P(RotinasBancoDados, LogotipoEmpresa)
{
    empresas();
    // Width and height differ so that swapped sides would show in the size check below.
    QImage imagem(4, 3, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    auto gravaLogotipo = [&](double empresa, const QByteArray& bytes) {
        db::Query q(db());
        q.sql() << "UPDATE KAVRO_FIS.EMPRESA SET LOGOTIPO = :LOGO WHERE CODIGO_EMPRESA = :EMPRESA";
        q.paramByName("LOGO").setAsBlob(bytes);
        q.paramByName("EMPRESA").setAsFloat(empresa);
        q.execSql();
    };
    gravaLogotipo(1, png);
    // Bytes that no image format recognises: the row and its blob exist, so only the decoding can
    // fail.
    gravaLogotipo(2, "isto não é uma imagem");

    db().session().company = 1;
    const auto logo = logotipoEmpresa();
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->size(), QSize(4, 3));
    db().session().company = 2;
    EXPECT_FALSE(logotipoEmpresa()) << "not a picture";
    db().session().company = 3;
    EXPECT_FALSE(logotipoEmpresa()) << "no row";
    db::Database::removeAlias("Data_Base");
    // Here a database error is swallowed and looks like a missing logo, whereas nomeEmpresa throws
    // in the same situation.
    EXPECT_FALSE(logotipoEmpresa()) << "any error gives nothing";
    db::Database::setAlias("Data_Base", db());
}

TEST_P(RotinasBancoDados, ProximoValorSequencia)
{
    criaSequencia("CREATE SEQUENCE KAVRO_MAT.SQ_TESTE START WITH 5; CREATE SEQUENCE KAVRO.SQ_GERAL START WITH 1;");
    // The blanks around the name are ignored. The sequence starts at 5, so the first call gives 5
    // and the next 6; a call uses up a value and cannot serve as a mere look.
    EXPECT_EQ(proximoValorSequencia("  KAVRO_MAT.SQ_TESTE  "), 5);
    EXPECT_EQ(proximoValorSequencia("KAVRO_MAT.SQ_TESTE"), 6);
    EXPECT_EQ(proximoValorSequencia(" SQ_GERAL"), 1) << "a name without schema is in KAVRO";
    // The second name begins with an existing sequence, so it shows that the whole text is taken
    // as the name. Both must end in the same message, with the name trimmed but otherwise
    // unchanged.
    for (const char* nome : {"  KAVRO_MAT.SQ_NAO_EXISTE ", "KAVRO_MAT.SQ_TESTE; DROP TABLE X"}) {
        try {
            proximoValorSequencia(nome);
            ADD_FAILURE() << nome;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), "Sequence " + QString(nome).trimmed() + " não existe!");
        }
    }
}

TEST_P(RotinasBancoDados, InsereClausulaInPorTipo)
{
    enum Coluna { Numero, Data, Caracter, Invalido };
    // The variant's type, not its value, picks the column. That is why the rows spell out short,
    // uchar or float: a plain literal would be an int. The same 5 that is accepted as an int is
    // refused as a 64-bit or unsigned integer, so callers must convert such values first.
    const struct {
        const char* nome;
        QVariant valor;
        Coluna coluna;
        QVariant lido;
    } casos[] = {
        {"integer", 7, Numero, 7.0},
        {"small integer", QVariant::fromValue<short>(-3), Numero, -3.0},
        {"byte", QVariant::fromValue<uchar>(200), Numero, 200.0},
        {"single", QVariant::fromValue<float>(1.5f), Numero, 1.5},
        {"double", 2.25, Numero, 2.25},
        {"date", QDate(2024, 5, 10), Data, QDate(2024, 5, 10)},
        {"date and time", QDateTime(QDate(2024, 5, 10), QTime(13, 45)), Data, QDate(2024, 5, 10)},
        {"text", QString("ABC"), Caracter, "ABC"},
        {"8-bit text", QByteArray("xy"), Caracter, "xy"},
        {"Boolean", true, Invalido, {}},
        {"64-bit integer", QVariant::fromValue<qlonglong>(5), Invalido, {}},
        {"unsigned integer", QVariant::fromValue<uint>(5), Invalido, {}},
        {"Null", QVariant(), Invalido, {}},
        {"list", QStringList{"a"}, Invalido, {}},
    };
    for (const auto& c : casos) {
        // Empties the key first, so the row counted below can only come from this case.
        limpaClausulaIn(11);
        if (c.coluna == Invalido) {
            try {
                insereClausulaIn(11, c.valor);
                ADD_FAILURE() << c.nome;
            } catch (const Error& e) {
                EXPECT_EQ(e.message(), "Tipo de dado inválido!") << c.nome;
            }
            // The refusal must come before anything is written, leaving no half-filled row behind.
            EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN"), 0) << c.nome;
            continue;
        }
        insereClausulaIn(11, c.valor);
        db::Query q(db());
        q.sql() << "SELECT CHAVE, NUMERO, DATA, CARACTER FROM KAVRO.CLAUSULA_IN";
        q.open();
        ASSERT_EQ(q.recordCount(), 1) << c.nome;
        EXPECT_EQ(q.fieldByName("CHAVE").asInteger(), 11) << c.nome;
        // Taken together, these three checks demand that exactly one value column is filled and
        // the other two are Null.
        EXPECT_EQ(q.fieldByName("NUMERO").isNull(), c.coluna != Numero) << c.nome;
        EXPECT_EQ(q.fieldByName("DATA").isNull(), c.coluna != Data) << c.nome;
        EXPECT_EQ(q.fieldByName("CARACTER").isNull(), c.coluna != Caracter) << c.nome;
        switch (c.coluna) {
        case Numero: EXPECT_DOUBLE_EQ(q.fieldByName("NUMERO").asFloat(), c.lido.toDouble()) << c.nome; break;
        // Only the date part is compared, so the date and time case says nothing about whether
        // 13:45 is kept.
        case Data: EXPECT_EQ(q.fieldByName("DATA").asDate(), c.lido.toDate()) << c.nome; break;
        default: EXPECT_EQ(q.fieldByName("CARACTER").asString(), c.lido.toString()) << c.nome; break;
        }
    }
}

TEST_P(RotinasBancoDados, ClausulaInPorChaveEPrivadaDaSessao)
{
    for (double n : {10.0, 20.0, 30.0})
        insereClausulaIn(3, n);
    // The 99 is cleared before 40 is added. The sum of 40 below shows that clearing removed it;
    // otherwise it would be 139.
    insereClausulaIn(70, 99.0);
    limpaClausulaIn(70);
    insereClausulaIn(70, 40.0);
    empresas();
    // The protocol: a statement restricts a column to the values of one key.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 3"), 3);
    EXPECT_EQ(valor("SELECT SUM(NUMERO) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 70").toDouble(), 40);
    // Clearing one key must leave the others alone: of the four rows, only the one under key 70
    // remains.
    limpaClausulaIn(3);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN"), 1);

    const QString outra = "coredb_outra_sessao";
    // A second connection stands for another user. It starts with no rows, and the row it adds
    // under the same key 70 does not raise the first session's count, so sessions can use the same
    // keys without mixing their lists.
    const db::Database segunda = database().openAnother(outra);
    EXPECT_EQ(contagem(segunda, "SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN"), 0);
    {
        db::Query q(segunda);
        q.sql() << "INSERT INTO KAVRO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (70, 1)";
        q.execSql();
    }
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 70"), 1);
    db::Database::close(outra);
}

TEST_P(RotinasBancoDados, LogAuditoriaNadaAntesDoPrimeiroFormBase)
{
    // The mark lasts for the whole process and other tests here set it, so once it is set this
    // case can no longer be reproduced and is skipped.
    if (formBaseCriado())
        GTEST_SKIP() << "a browse base form was already created in this process";
    // The log is switched on, so the missing row is due to the form mark and not to the
    // configuration.
    configuracao("1");
    gravaLogAuditoria("obs", "Alterar", "F_Teste");
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO.LOG_KAVRO"), 0);
}

TEST_P(RotinasBancoDados, LogAuditoriaPortoes)
{
    marcaFormBaseCriado();
    // A row is written only when the switch is 1 and the user is not KAVRO. A Null switch and an
    // empty configuration table both count as off, without an error.
    const struct {
        const char* nome;
        const char* ativa;   // nullptr: empty configuration table
        const char* usuario;
        int linhas;
    } casos[] = {
        {"switched on", "1", "JOAO", 1},
        {"the user KAVRO", "1", "KAVRO", 0},
        {"switched off", "0", "JOAO", 0},
        {"switch Null", "NULL", "JOAO", 0},
        {"no configuration row", nullptr, "JOAO", 0},
    };
    for (const auto& c : casos) {
        exec("DELETE FROM KAVRO.LOG_KAVRO");
        if (c.ativa)
            configuracao(c.ativa);
        else
            exec("DELETE FROM KAVRO.CONFIG_KAVRO");
        db().session().userName = c.usuario;
        gravaLogAuditoria("Nota 15 alterada", "Alterar", "F_Nota_Entrada_Novo");
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO.LOG_KAVRO"), c.linhas) << c.nome;
    }
    db().session().userName = "JOAO";
    configuracao("1");
    exec("DELETE FROM KAVRO.LOG_KAVRO");
    // Logged again because the last cases of the loop write nothing and leave the table empty.
    gravaLogAuditoria("Nota 15 alterada", "Alterar", "F_Nota_Entrada_Novo");
    db::Query q(db());
    q.sql() << "SELECT USUARIO, DATA, FORM, ACTION, OBSERVACAO FROM KAVRO.LOG_KAVRO";
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("USUARIO").asString(), "JOAO");
    // Only checked for presence, since the moment of writing differs in each run.
    EXPECT_FALSE(q.fieldByName("DATA").isNull());
    EXPECT_EQ(q.fieldByName("FORM").asString(), "F_Nota_Entrada_Novo");
    EXPECT_EQ(q.fieldByName("ACTION").asString(), "Alterar");
    EXPECT_EQ(q.fieldByName("OBSERVACAO").asString(), "Nota 15 alterada");
}

TEST_P(RotinasBancoDados, LogAuditoriaNaTransacaoDoChamador)
{
    marcaFormBaseCriado();
    configuracao("1");
    const QString outra = "coredb_observadora";
    // A separate connection sees committed rows only, so it shows what has really been stored, not
    // what the caller's transaction can see of its own work.
    const db::Database observadora = database().openAnother(outra);
    for (const bool confirma : {true, false}) {
        exec("DELETE FROM KAVRO.LOG_KAVRO");
        exec("DELETE FROM KAVRO_VEN.ENTIDADE");
        {
            db::Transaction t(db());
            exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (5, 'Cliente')");
            gravaLogAuditoria("entidade 5", "Incluir", "F_Entidade");
            // Held: neither the log row nor the caller's row is written before the caller ends.
            EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO.LOG_KAVRO"), 0);
            EXPECT_EQ(contagem(observadora, "SELECT COUNT(*) FROM KAVRO.LOG_KAVRO"), 0);
            EXPECT_EQ(contagem(observadora, "SELECT COUNT(*) FROM KAVRO_VEN.ENTIDADE"), 0);
            if (confirma)
                t.commit();
            else
                t.rollback();
        }
        // The log row is written once the transaction has ended, whichever way. After a rollback
        // the entity is gone but its log entry remains, so an entry does not prove that the change
        // was kept.
        EXPECT_EQ(contagem(observadora, "SELECT COUNT(*) FROM KAVRO.LOG_KAVRO"), 1) << confirma;
        EXPECT_EQ(contagem(observadora, "SELECT COUNT(*) FROM KAVRO_VEN.ENTIDADE"), confirma ? 1 : 0);
    }
    db::Database::close(outra);
}

TEST_P(RotinasBancoDados, LogAuditoriaQueNaoGravaEAvisado)
{
    marcaFormBaseCriado();
    configuracao("1");
    // Native commands need the backend's own table name: a schema on PostgreSQL, a prefix joined
    // by two underscores on the other.
    db().execNative(isPostgres() ? "DROP TABLE kavro.log_kavro" : "DROP TABLE kavro__log_kavro");
    // With no transaction open the row is written at once, so the failure reaches the caller as an
    // exception.
    EXPECT_THROW(gravaLogAuditoria("obs", "Excluir", "F_Teste"), DatabaseError);
    ui::ScopedScriptedDialogs dialogos;
    {
        db::Transaction t(db());
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (6, 'Outra')");
        gravaLogAuditoria("obs", "Excluir", "F_Teste");
        // Inside a transaction the write is held until the end. By then the caller's work is
        // already committed, so the failure is shown in a dialog and must not make commit look as
        // if it had failed.
        EXPECT_NO_THROW(t.commit());
    }
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_VEN.ENTIDADE"), 1) << "the caller's work is committed";
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_TRUE(dialogos.texts().front().startsWith("Não foi possível gravar o log de auditoria"));
}

TEST_P(RotinasBancoDados, MensagemErroPacote)
{
    // A translation that holds only a blank must be ignored, or the user would see an empty
    // message instead of the original error.
    exec("INSERT INTO KAVRO.MENSAGEM_ERRO (CHAVE, MENSAGEM) VALUES ('ERRO-EM-BRANCO', ' ')");
    const struct {
        const char* entrada;
        const char* esperado;
    } casos[] = {
        {"ORA-00001: unique constraint (KAVRO.PK) violated", "Registro já cadastrado. Por favor verifique!"},
        {"erro sem tradução", "erro sem tradução"},
        {"ERRO-EM-BRANCO na gravação", "ERRO-EM-BRANCO na gravação"},
        {"", ""},
    };
    // A key is found inside a longer text and the translation replaces the whole of it: everything
    // after ORA-00001 disappears. Text without a usable translation comes back unchanged.
    for (const auto& c : casos)
        EXPECT_EQ(mensagemErroPacote(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.esperado)) << c.entrada;
}

TEST_P(RotinasBancoDados, EntidadeEIntegracaoApi)
{
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA) VALUES (1, 'A', 1)");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA) VALUES (2, 'B', 0)");
    EXPECT_EQ(entidadeAtiva(1), 1);
    EXPECT_EQ(entidadeAtiva(2), 0);
    // An entity that does not exist gives 0, the same answer as an inactive one.
    EXPECT_EQ(entidadeAtiva(3), 0);

    exec("INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (1, 'Webhook Plataforma', 'http://127.0.0.1:1')");
    exec("INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (2, 'Rastreio', NULL)");
    exec("INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO) VALUES (1, 1, 'NotaEntrada')");
    exec("INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO) VALUES (2, 2, 'Viagem')");
    // The API name matches on any part, ignoring case, so webhook finds Webhook Plataforma. The
    // resource must match in full apart from case, which is why an empty one finds nothing, and it
    // must belong to that same API. An API without a URL counts as inactive.
    const struct {
        const char* api;
        const char* recurso;
        bool esperado;
    } casos[] = {
        {"webhook", "NOTAENTRADA", true},
        {"plataforma", "notaentrada", true},
        {"", "NotaEntrada", true},          // an empty name is contained in any name
        {"outra", "NotaEntrada", false},
        {"webhook", "Viagem", false},       // the resource of another API
        {"rastreio", "Viagem", false},      // no address
        {"webhook", "", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(integracaoApiAtiva(c.api, c.recurso), c.esperado) << c.api << " / " << c.recurso;
}

TEST_P(RotinasBancoDados, PermissaoFaturarCte)
{
    const QString aviso = "O seu Usuário não tem Permissão para Manifestar um CTe (Cadastro de Funcionário aba "
                          "\"Permissões\" sub-aba \"CTe\". Por Favor Verifique!";
    const struct {
        const char* nome;
        const char* linha;   // nullptr: the user has no row
        bool recusa;
    } casos[] = {
        {"allowed", "1", false},
        {"Null reads as allowed", "NULL", false},
        {"refused", "0", true},
        {"no employee row", nullptr, true},
    };
    db().session().userName = "MARIA";
    for (const auto& c : casos) {
        exec("DELETE FROM KAVRO_RH.FUNCIONARIO");
        // Another user with permission is present in every case. If the look-up ignored the user
        // name, the case without a row for MARIA could wrongly pass.
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, USERNAME, CTE_PERMITIR_FATURAR) VALUES (1, 'OUTRO', 1)");
        if (c.linha)
            exec(QString("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, USERNAME, CTE_PERMITIR_FATURAR) "
                         "VALUES (2, 'MARIA', %1)").arg(c.linha));
        // Created anew for each case so that the count of dialogs starts at zero.
        ui::ScopedScriptedDialogs dialogos;
        if (c.recusa) {
            // A refusal shows the warning and then throws Abort, which ends the caller's action; a
            // caller that catches it must not carry on. A Null permission lets the user through,
            // but a missing row does not.
            EXPECT_THROW(verificaPermissaoFaturarCte(), Abort) << c.nome;
            ASSERT_EQ(dialogos.shown().size(), 1u) << c.nome;
            EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Warning);
            EXPECT_EQ(dialogos.shown()[0].text, aviso);
        } else {
            EXPECT_NO_THROW(verificaPermissaoFaturarCte()) << c.nome;
            EXPECT_TRUE(dialogos.shown().empty()) << c.nome;
        }
    }
}

TEST_P(RotinasBancoDados, HomologacaoBoleto)
{
    // HOMOLOGADO is 0 on purpose: the existence of a row for the account and kind decides the
    // answer, not this column, so the first case still expects true.
    exec("INSERT INTO KAVRO_FIN.HOMOLOGACAO_BOLETO (ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO) "
         "VALUES (7, 100, 0)");
    // The kind of charge is padded to five digits, so 8 appears as 00008. The text is compared
    // exactly, spaces included.
    const QString texto = "ATENÇÃO: Não está homologada a impressão de boleto para a conta Banco X - 1234, espécie de "
                          "cobrança 00008  e não será possível a emissão do boleto, por favor, contacte o administrador "
                          "do sistema!";
    const struct {
        const char* nome;
        double conta, especie;
        bool avisa, esperado;
        int mensagens;
    } casos[] = {
        {"a row, even not approved", 100, 7, true, true, 0},
        {"no row, no warning asked", 100, 8, false, false, 0},
        {"no row, warned", 100, 8, true, false, 1},
        {"another account", 101, 7, false, false, 0},
    };
    for (const auto& c : casos) {
        ui::ScopedScriptedDialogs dialogos;
        EXPECT_EQ(verificaHomologacaoBoleto("Banco X - 1234", c.avisa, c.conta, c.especie), c.esperado) << c.nome;
        // Must stop the test on a mismatch, because the lines below read the first dialog. The
        // flag avisa only controls the message; the result is false with or without it.
        ASSERT_EQ(int(dialogos.shown().size()), c.mensagens) << c.nome;
        if (c.mensagens) {
            EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Warning);
            EXPECT_EQ(dialogos.shown()[0].caption, ".:: Advertência ::.");
            EXPECT_EQ(dialogos.shown()[0].text, texto);
        }
    }
}

// Tests written with TEST_P run only once their suite is instantiated with parameters, so this
// line has to stay for the tests above to run.
KAVRO_DB_TEST_SUITE(RotinasBancoDados);

} // namespace
