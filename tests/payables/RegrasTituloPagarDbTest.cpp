// The payable-title row: the defaults of a new title, the checks before post with their boxes, the
// update object as written, the delete rules, the edit lock and the audit texts.
#include "TitulosPagarTeste.h"

#include "core/U_KAVRO_Auditoria.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::payables;

// Drives the payable-title dataset through append, edit, post and delete on a real database and
// checks the fields, the boxes and the stored rows. A test opens a Lista on one title key with
// abre, changes fields of its query q and posts; a refusal shows as an Abort exception plus a text
// caught by ScopedScriptedDialogs. The estado object of the Lista carries what the rules read from
// outside the record, such as the company box, the invoice, the cost rows and the caller's origin.
// Where the defaults depend on estado, it is filled before abre and append.
class RegrasTituloPagarDb : public TitulosPagarTeste {
protected:
    // A new title posted as the user would: the defaults, then supplier 10 and a due date.
    void completa(db::Query& q)
    {
        // Runs after append(), so these values go over the defaults. Species, company and issue
        // date are left untouched, which lets the cases see what the defaults alone give.
        q.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(10);
        q.fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).setAsString(QStringLiteral("Frigorífico"));
        q.fieldByName(QStringLiteral("VALOR")).setAsFloat(100);
        // Ten days after the 10 May clock that several tests set, well inside the 30-day limit of
        // the refusal test.
        q.fieldByName(QStringLiteral("DATA_VENCIMENTO")).setAsDate(QDate(2026, 5, 20));
    }
    // Text of the last box shown, or an empty string when there was none, so a missing box fails
    // the comparison instead of calling back() on an empty list.
    QString mensagem(const ui::ScopedScriptedDialogs& d) { return d.shown().empty() ? QString() : d.shown().back().text; }
};

// Appends one title per case and reads the defaults before anything is typed. Company and species
// vary: DUP is taken when the user may use it, then TIT, then whatever code is left, and with no
// permitted code the species stays empty and the post is refused.
TEST_P(RegrasTituloPagarDb, DefaultsOfANewTitle)
{
    // Ties company 1 to collection place 2. The case with company 2 in the box still expects place
    // 2, because the place follows the current company and not the box.
    exec("INSERT INTO KAVRO_FIN.PARAMETROS (CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL_TIT_PAGAR) VALUES (1, 2)");
    // Fixes today for the whole test, since the default issue date is compared with 10 May 2026.
    ScopedWorkstationClock relogio(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
    struct Caso {
        const char* nome;
        // 0 stands for "<Todas>"; the new title then takes the current company, 1.
        double empresaCaixa;
        QStringList especiesUsuario;   // codes JOAO may use besides none
        double empresa;
        const char* especie;
    } casos[] = {
        {"<Todas>: the current company", 0, {"DUP"}, 1, "DUP"},
        {"a company in the box", 2, {"DUP"}, 2, "DUP"},
        {"TIT without DUP", 0, {"TIT", "OUT"}, 1, "TIT"},
        {"another code", 0, {"OUT"}, 1, "OUT"},
        {"no species", 0, {}, 1, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Permissions of the case before must go first: a DUP left over from the first case would
        // win in the later ones.
        exec("DELETE FROM KAVRO_FIN.ESPECIE_TITULO_USUARIO");
        // The user goes in as 'joao ', in lower case and with a trailing blank, while the creation
        // user reads JOAO. The expected species come out only if the permission lookup ignores
        // both differences.
        for (const QString& e : c.especiesUsuario)
            exec(QStringLiteral("INSERT INTO KAVRO_FIN.ESPECIE_TITULO_USUARIO (ID_ESPECIE_TITULO, USUARIO)"
                                " SELECT SEQUENCIAL_ESPECIE_TITULO, 'joao ' FROM KAVRO_FIN.ESPECIE_TITULO WHERE CODIGO_ESPECIE = '%1'")
                     .arg(e));
        Lista l;
        // Set before append, because the company of the new record is taken from it.
        l.estado.empresa = c.empresaCaixa;
        l.abre(1);
        l.q.append();
        // The key is already there after append, before any post. Other tests rely on this to
        // insert child rows for a title that is not yet stored.
        EXPECT_GT(l.q.fieldByName("SEQUENCIAL_TITULO_PAGAR").asFloat(), 0);
        EXPECT_EQ(l.q.fieldByName("CODIGO_EMPRESA").asFloat(), c.empresa);
        EXPECT_EQ(l.q.fieldByName("CODIGO_EMPRESA_LOCAL").asFloat(), 2) << "the current company's collection place";
        EXPECT_EQ(l.q.fieldByName("RAZAO_SOCIAL_LOCAL").asString(), QStringLiteral("Filial"));
        EXPECT_EQ(l.q.fieldByName("ORIGEM").asString(), QStringLiteral("D"));
        EXPECT_EQ(l.q.fieldByName("MODALIDADE_PAGAMENTO").asString(), QStringLiteral("00"));
        EXPECT_EQ(l.q.fieldByName("USUARIO_CRIACAO").asString(), QStringLiteral("JOAO"));
        EXPECT_EQ(l.q.fieldByName("TIPO_DESCONTO").asString(), QStringLiteral("P"));
        EXPECT_EQ(l.q.fieldByName("DESC_TIPO_DESCONTO").asString(), QStringLiteral("%"));
        EXPECT_EQ(l.q.fieldByName("MULTA").asFloat(), 0);
        EXPECT_EQ(l.q.fieldByName("CODIGO_ESPECIE").asString(), QString::fromLatin1(c.especie));
        EXPECT_EQ(l.q.fieldByName("CODIGO_INDICE").asFloat(), 1);
        EXPECT_EQ(l.q.fieldByName("DESCRICAO_INDICE").asString(), QStringLiteral("REAL"));
        EXPECT_EQ(l.q.fieldByName("DATA_EMISSAO").asDate(), QDate(2026, 5, 10));
        // The case without permitted species goes on to a post. Everything else is filled in by
        // completa, so the empty species code is what stops it, and the box quotes that empty
        // code.
        if (QLatin1String(c.especie).isEmpty()) {
            EXPECT_EQ(l.q.fieldByName("SEQUENCIAL_ESPECIE_TITULO").asFloat(), 0);
            ui::ScopedScriptedDialogs d;
            completa(l.q);
            EXPECT_THROW(l.q.post(), Abort);
            EXPECT_EQ(mensagem(d), QStringLiteral("Espécie de título '' não encontrada."));
        }
    }
}

// Opens the list with an invoice in its context and checks what a new title copies from it. The
// species has three sources in order: the invoice's category, the default of the invoice's
// company, and last the ESPECIE written on the invoice.
TEST_P(RegrasTituloPagarDb, AnInvoiceContextGivesOriginItsValueNumberAndSpecies)
{
    ScopedWorkstationClock relogio(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
    // Category 7 carries species key 2; category 8 below has none, so its invoices fall through to
    // the next source.
    exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, SEQUENCIAL_ESPECIE_TITULO) VALUES (7, 'Compra', 2)");
    exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (8, 'Sem espécie')");
    // Company 2 gets a default species here and company 1 does not. With category 8, company 2
    // therefore ends at key 3, while company 1 falls through to the invoice's own code.
    exec("INSERT INTO KAVRO_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, SEQUENCIAL_ESPECIE_DEFAULT) VALUES (2, 3)");
    struct Caso {
        const char* nome;
        double categoria, empresa;
        // In the first two cases this code differs from the expected one, which proves that the
        // earlier source won.
        const char* especieNota;
        const char* codigo;
    } casos[] = {{"the category's species", 7, 1, "DUP", "TIT"},
                 {"the company's default", 8, 2, "DUP", "OUT"},
                 {"the invoice's ESPECIE", 8, 1, "TIT", "TIT"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Lista l;
        // With an open invoice in the context the origin becomes M instead of the D of a title
        // typed by hand.
        l.estado.nota.aberta = true;
        l.estado.nota.SEQUENCIAL_NOTA_ENTRADA = 900;
        l.estado.nota.CODIGO_EMPRESA = c.empresa;
        l.estado.nota.CODIGO_FORNECEDOR = 10;
        // Differs from the clock's 10 May on purpose, so the issue date check at the end can tell
        // the two dates apart.
        l.estado.nota.DATA_ENTRADA = QDate(2026, 5, 2);
        l.estado.nota.VALOR_TOTAL = 1234.5;
        // A floating number that must reach both text fields as "4711", without decimals.
        l.estado.nota.NOTA_ENTRADA = 4711.0;
        l.estado.nota.SEQUENCIAL_CATEGORIA_ENTRADA = c.categoria;
        l.estado.nota.ESPECIE = QString::fromLatin1(c.especieNota);
        l.abre(1);
        l.q.append();
        EXPECT_EQ(l.q.fieldByName("ORIGEM").asString(), QStringLiteral("M"));
        EXPECT_EQ(l.q.fieldByName("VALOR").asFloat(), 1234.5);
        EXPECT_EQ(l.q.fieldByName("NUMERO_TITULO").asString(), QStringLiteral("4711"));
        EXPECT_EQ(l.q.fieldByName("NUMERO_TITULO_BANCO").asString(), QStringLiteral("4711"));
        EXPECT_EQ(l.q.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat(), 900);
        EXPECT_EQ(l.q.fieldByName("CODIGO_EMPRESA").asFloat(), c.empresa);
        EXPECT_EQ(l.q.fieldByName("RAZAO_SOCIAL_FORNECEDOR").asString(), QStringLiteral("Frigorífico"));
        // Looks up the key that belongs to the expected code, because the field under test holds
        // the key and not the code.
        EXPECT_EQ(l.q.fieldByName("SEQUENCIAL_ESPECIE_TITULO").asFloat(),
                  valor(QStringLiteral("SELECT SEQUENCIAL_ESPECIE_TITULO FROM KAVRO_FIN.ESPECIE_TITULO WHERE CODIGO_ESPECIE = '%1'")
                            .arg(QLatin1String(c.codigo)))
                      .toDouble());
        EXPECT_EQ(l.q.fieldByName("DATA_EMISSAO").asDate(), QDate(2026, 5, 10)) << "today replaces the entry date";
    }
}

// Gives an otherwise valid title one change per case and posts it. A refusal must raise Abort,
// show exactly one box with the given text and kind, and leave the record in insert state; a pass
// must show no box at all.
TEST_P(RegrasTituloPagarDb, RefusalsBeforePostWithTheirBoxesAndAPass)
{
    ScopedWorkstationClock relogio(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
    // The limit counts days from issue to due date and includes its last day: 1 March to 31 March
    // is 30 days and passes, 1 April makes 31 and is refused.
    exec("INSERT INTO KAVRO_FIN.PARAMETROS (CODIGO_EMPRESA, DIAS_VENCIMENTO_FUTURO_PAGAR) VALUES (1, 30)");
    exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, SITUACAO) VALUES (12, 'Inativo', 'I')");
    exec("INSERT INTO KAVRO_FIN.TIPO_CONTRATO (TIPO_CONTRATO, DESCRICAO, TIPO) VALUES ('FO', 'Fornecimento', 'FO')");
    // Contract 5 belongs to supplier 11, while completa types supplier 10; this mismatch drives
    // the contract case.
    exec("INSERT INTO KAVRO_FIN.CONTRATO (ID_CONTRATO, CODIGO_FORNECEDOR, TIPO_CONTRATO) VALUES (5, 11, 'FO')");
    // Enrolment 77 leads through series 1 and course 1 to company 2, whereas the new title
    // defaults to company 1.
    exec("INSERT INTO KAVRO_ACAD.CURSO (ID_CURSO, CODIGO_EMPRESA) VALUES (1, 2)");
    exec("INSERT INTO KAVRO_ACAD.SERIE (ID_SERIE, ID_CURSO) VALUES (1, 1)");
    exec("INSERT INTO KAVRO_ACAD.MATRICULA (ID_MATRICULA, ID_SERIE, ID_PESSOA_CONTRATANTE) VALUES (77, 1, 5)");
    using Tipo = ui::MessageKind;
    struct Caso {
        const char* nome;
        // Receives the record and the outside state. It is called after the defaults and completa,
        // so its values are the ones the post sees.
        std::function<void(db::Query&, EstadoTituloFalso&)> prepara;
        // An empty text marks a case that must pass; its tipo is then not read.
        QString texto;
        Tipo tipo;
    } casos[] = {
        {"no supplier", [](db::Query& q, EstadoTituloFalso&) { q.fieldByName("RAZAO_SOCIAL_FORNECEDOR").clear(); },
         QStringLiteral("Fornecedor inexistente ou inativo!"), Tipo::Error},
        {"an unknown species", [](db::Query& q, EstadoTituloFalso&) { q.fieldByName("CODIGO_ESPECIE").setAsString(QStringLiteral("XX")); },
         QStringLiteral("Espécie de título 'XX' não encontrada."), Tipo::Error},
        {"a non-numeric enrolment",
         [](db::Query& q, EstadoTituloFalso&) {
             // With origin C the document field is read as an enrolment number, so 'A12' is
             // refused as not numeric and no company comparison is reached.
             q.fieldByName("ORIGEM").setAsString(QStringLiteral("C"));
             q.fieldByName("DOCUMENTO").setAsString(QStringLiteral("A12"));
         },
         QStringLiteral("'A12' não é um número de matrícula válido."), Tipo::Error},
        {"an enrolment of another company",
         [](db::Query& q, EstadoTituloFalso&) {
             q.fieldByName("ORIGEM").setAsString(QStringLiteral("C"));
             // Numeric and present in the table, so this one gets past the number check and fails
             // on the company.
             q.fieldByName("DOCUMENTO").setAsString(QStringLiteral("77"));
         },
         QStringLiteral("A matrícula informada não pertence a mesma empresa do título!"), Tipo::Error},
        {"1 March to 1 April with a cost row",
         [](db::Query& q, EstadoTituloFalso& e) {
             // One cost row. The due-date limit depends on it: the same dates pass in the last
             // case, where custos is left alone.
             e.custos = 1;
             // Origin P also keeps the issue-date window out of the way: 1 March is far outside
             // the five days before 10 May, yet the 31 March case passes with it.
             q.fieldByName("ORIGEM").setAsString(QStringLiteral("P"));
             q.fieldByName("DATA_EMISSAO").setAsDate(QDate(2026, 3, 1));
             q.fieldByName("DATA_VENCIMENTO").setAsDate(QDate(2026, 4, 1));
         },
         QStringLiteral("Data vencimento maior que 30 dias!"), Tipo::Information},
        {"an inactive supplier",
         [](db::Query& q, EstadoTituloFalso&) { q.fieldByName("CODIGO_FORNECEDOR").setAsFloat(12); },
         QStringLiteral("ATENÇÃO: Este fornecedor está inativo !"), Tipo::Error},
        {"a contract title without contract", [](db::Query& q, EstadoTituloFalso&) { q.fieldByName("ORIGEM").setAsString(QStringLiteral("T")); },
         QStringLiteral("É necessário informar o contrato !"), Tipo::Warning},
        {"another supplier's contract",
         [](db::Query& q, EstadoTituloFalso&) {
             q.fieldByName("ORIGEM").setAsString(QStringLiteral("T"));
             // The contract exists, so the refusal comes from its supplier, 11 against 10, and not
             // from a missing contract.
             q.fieldByName("ID_CONTRATO").setAsFloat(5);
         },
         QStringLiteral("Este contrato não pertence a este fornecedor !"), Tipo::Warning},
        {"a company not allowed", [](db::Query& q, EstadoTituloFalso&) { q.fieldByName("CODIGO_EMPRESA").setAsFloat(3); },
         QStringLiteral("Empresa não permitida para este usuário! "), Tipo::Error},
        {"a collection place not allowed", [](db::Query& q, EstadoTituloFalso&) { q.fieldByName("CODIGO_EMPRESA_LOCAL").setAsFloat(3); },
         QStringLiteral("Local de Cobrança não permitido para este usuário! "), Tipo::Error},
        {"a discount without its date", [](db::Query& q, EstadoTituloFalso&) { q.fieldByName("DESCONTO").setAsFloat(5); },
         QStringLiteral("Foi informado Desconto para este Título mas não foi informado a Data Limite do Desconto. Por favor, verifique!"),
         Tipo::Error},
        {"a species not allowed", [](db::Query& q, EstadoTituloFalso&) { q.fieldByName("CODIGO_ESPECIE").setAsString(QStringLiteral("TIT")); },
         QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!"), Tipo::Error},
        {"4 May with 5 days", [](db::Query& q, EstadoTituloFalso&) { q.fieldByName("DATA_EMISSAO").setAsDate(QDate(2026, 5, 4)); },
         QStringLiteral("Data de Emissão não permitida!\r Informe uma data entre 05/05/2026 e 10/05/2026"), Tipo::Warning},
        {"11 May with 5 days", [](db::Query& q, EstadoTituloFalso&) { q.fieldByName("DATA_EMISSAO").setAsDate(QDate(2026, 5, 11)); },
         QStringLiteral("Data de Emissão não permitida!\r Informe uma data entre 05/05/2026 e 10/05/2026"), Tipo::Warning},
        {"31 March passes", [](db::Query& q, EstadoTituloFalso& e) {
             e.custos = 1;
             q.fieldByName("ORIGEM").setAsString(QStringLiteral("P"));
             q.fieldByName("DATA_EMISSAO").setAsDate(QDate(2026, 3, 1));
             // Exactly 30 days after the issue date, the last due date the limit accepts.
             q.fieldByName("DATA_VENCIMENTO").setAsDate(QDate(2026, 3, 31));
         }, QString(), Tipo::Information},
        {"5 May passes", [](db::Query& q, EstadoTituloFalso&) { q.fieldByName("DATA_EMISSAO").setAsDate(QDate(2026, 5, 5)); }, QString(),
         Tipo::Information},
        {"10 May passes", [](db::Query&, EstadoTituloFalso&) {}, QString(), Tipo::Information},
        {"1 April without cost rows passes", [](db::Query& q, EstadoTituloFalso&) {
             // Same origin and dates as the refused 1 April case, only without a cost row.
             q.fieldByName("ORIGEM").setAsString(QStringLiteral("P"));
             q.fieldByName("DATA_EMISSAO").setAsDate(QDate(2026, 3, 1));
             q.fieldByName("DATA_VENCIMENTO").setAsDate(QDate(2026, 4, 1));
         }, QString(), Tipo::Information},
    };
    // Five days back from the clock's 10 May gives 5 May as the first allowed issue date, and
    // today is the last. So 4 May and 11 May are refused, while 5 May and 10 May pass.
    exec("INSERT INTO KAVRO_FIS.PARAMETRO_CONTABIL (NOME, VALOR_N) VALUES ('p$dias_emissao_titulo_avulso', 5)");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Lista l;
        l.abre(1);
        l.q.append();
        completa(l.q);
        // No occurrence backs this amount. The post recomputes the abatement from the occurrences,
        // so the passing cases must end at 0.
        l.q.fieldByName("ABATIMENTO").setAsFloat(40);
        // Comes after completa and the abatement, as a case may clear or replace what they typed.
        c.prepara(l.q, l.estado);
        // Created only now, so the boxes counted below come from the post and not from filling in
        // the record.
        ui::ScopedScriptedDialogs d;
        if (c.texto.isEmpty()) {
            EXPECT_NO_THROW(l.q.post());
            EXPECT_TRUE(d.shown().empty()) << mensagem(d).toStdString();
            EXPECT_EQ(l.q.fieldByName("ABATIMENTO").asFloat(), 0) << "no occurrence: the typed abatement goes";
            continue;
        }
        EXPECT_THROW(l.q.post(), Abort);
        // An ASSERT because back() on the next line needs a box. When it fails, it ends the whole
        // test, including the cases still to come.
        ASSERT_EQ(d.shown().size(), 1u);
        EXPECT_EQ(d.shown().back().text, c.texto);
        EXPECT_EQ(d.shown().back().kind, c.tipo);
        EXPECT_EQ(l.q.state(), db::DatasetState::Insert) << "the record stays as typed";
        // Picks the two issue-date cases by the start of their text; the contract cases are
        // warnings too, and their caption is not checked.
        if (c.tipo == Tipo::Warning && c.texto.startsWith(QStringLiteral("Data de Emiss"))) {
            EXPECT_EQ(d.shown().back().caption, QStringLiteral("Atenção"));
        }
    }
}

// The steps before post write into the record one after another, and a later refusal does not undo
// them. Payment mode, species key and abatement are spoiled or left open here, and a forbidden
// company then stops the post; the three corrected values must still be in the record.
TEST_P(RegrasTituloPagarDb, EarlierStepsKeepWhatTheyWroteAfterARefusal)
{
    // An occurrence type whose history rows feed the abatement of the title.
    exec("INSERT INTO KAVRO_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, TIPO_COMPLEMENTO, CAMPO_MODIFICACAO, TIPO_MODIFICACAO, ATUALIZA_TITULO)"
         " VALUES (1, 'N', 'A', 'A', 1)");
    Lista l;
    l.abre(1);
    l.q.append();
    completa(l.q);
    const double chave = l.q.fieldByName("SEQUENCIAL_TITULO_PAGAR").asFloat();
    // The complement is text with a decimal comma, and '12,50' must arrive in the abatement as
    // 12.5. The row can go in before the title is stored because append has already given the key.
    exec(QStringLiteral("INSERT INTO KAVRO_FIN.HISTORICO_OCORRENCIA (SEQUENCIAL_TITULO_PAGAR, ID_OCORRENCIA_PAGAR, COMPLEMENTO)"
                        " VALUES (%1, 1, '12,50')").arg(chave));
    l.q.fieldByName("MODALIDADE_PAGAMENTO").clear();
    // 99 does not match the species code. The post looks the key up again from the code, so the
    // typed key has no effect and 1 comes back.
    l.q.fieldByName("SEQUENCIAL_ESPECIE_TITULO").setAsFloat(99);
    // Company 3 is not allowed for the user, which makes the post fail after the steps above have
    // done their work.
    l.q.fieldByName("CODIGO_EMPRESA").setAsFloat(3);
    ui::ScopedScriptedDialogs d;
    EXPECT_THROW(l.q.post(), Abort);
    EXPECT_EQ(l.q.fieldByName("MODALIDADE_PAGAMENTO").asString(), QStringLiteral("00"));
    EXPECT_EQ(l.q.fieldByName("SEQUENCIAL_ESPECIE_TITULO").asFloat(), 1) << "the key of the species code";
    EXPECT_EQ(l.q.fieldByName("ABATIMENTO").asFloat(), 12.5) << "what the occurrences say";
}

// With payment approval switched on, an approved title may not get a different payee, but its
// payee may be cleared. In both cases the payee's bank account is settled before the check, so the
// account field changes even when the post is refused.
TEST_P(RegrasTituloPagarDb, ThePayeeOfAnApprovedTitle)
{
    exec("UPDATE KAVRO.CONFIG_KAVRO SET APROVACAO_PAGAMENTO = 1");
    // Gives supplier 10 entity 110 and supplier 11 entity 111, matching the two entities inserted
    // next.
    exec("UPDATE KAVRO_MAT.FORNECEDOR SET ID_ENTIDADE = 100 + CODIGO_FORNECEDOR");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA) VALUES (110, 'Frigorífico', 1)");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA) VALUES (111, 'Curtume', 1)");
    // Account 8 names entity 111 as payee, so choosing supplier 11 leads to account 8.
    exec("INSERT INTO KAVRO_FIN.CONTA_CORRENTE_ENTIDADE (ID_CONTA_CORRENTE_ENTIDADE, ID_ENTIDADE, ID_ENTIDADE_FAVORECIDO) VALUES (8, 110, 111)");
    // Stored as approved ('A') with payee 10, the value the edits below move away from.
    titulo(50, 700, "2026-06-01", QStringLiteral("SITUACAO_APROVACAO, CODIGO_FAVORECIDO"), QStringLiteral("'A', 10"));
    Lista l;
    l.abre(50);
    ASSERT_EQ(l.q.recordCount(), 1);
    {
        // The inner block ends this recorder before the next one is made, so the boxes of the two
        // posts do not mix.
        ui::ScopedScriptedDialogs d;
        l.q.edit();
        l.q.fieldByName("CODIGO_FAVORECIDO").setAsFloat(11);
        EXPECT_THROW(l.q.post(), Abort);
        EXPECT_EQ(mensagem(d), QStringLiteral("Atenção! O Favorecido não pode ser alterado com o Título Aprovado, caso necessário desfaça o "
                                              "processo de aprovação!"));
        EXPECT_EQ(l.q.fieldByName("ID_CONTA_CORRENTE_ENTIDADE").asFloat(), 8) << "the account was chosen before the refusal";
        // Drops the refused change; the second edit then starts from the stored payee 10 and not
        // from 11.
        l.q.cancel();
    }
    ui::ScopedScriptedDialogs d;
    l.q.edit();
    l.q.fieldByName("CODIGO_FAVORECIDO").clear();
    EXPECT_NO_THROW(l.q.post()) << "clearing the payee passes";
    EXPECT_TRUE(l.q.fieldByName("ID_CONTA_CORRENTE_ENTIDADE").isNull());
}

// Takes one title through an insert, a modify and a modify that meets a foreign change, and reads
// the table after each. It pins down how the insert and the modify treat Null differently and
// which columns the modify never writes.
TEST_P(RegrasTituloPagarDb, TheUpdateObjectAsWrittenOnEachBackend)
{
    exec("INSERT INTO KAVRO_FIS.PARAMETRO_CONTABIL (NOME, VALOR_N) VALUES ('p$dias_emissao_titulo_avulso', 0)");
    Lista l;
    l.abre(1);
    l.q.append();
    completa(l.q);
    const double chave = l.q.fieldByName("SEQUENCIAL_TITULO_PAGAR").asFloat();
    // These three links are written by the insert. The modify further down types 999 over them and
    // must leave 31, 41 and 51 in the table.
    l.q.fieldByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(31);
    l.q.fieldByName("ID_ADIANTAMENTO_FORNECEDOR").setAsFloat(41);
    l.q.fieldByName("SEQUENCIAL_ROMANEIO").setAsFloat(51);
    // Null on purpose: the insert has to store 0 for this amount and for the document value, and
    // "." for the bank number.
    l.q.fieldByName("MULTA").clear();
    l.q.fieldByName("VALOR_DOCUMENTO").clear();
    l.q.fieldByName("NUMERO_TITULO_BANCO").clear();
    // Carries a time of 15:30 to show that only the day is stored; it reads back as midnight.
    l.q.fieldByName("DATA_VENCIMENTO_ORIGINAL").setValue(QDateTime(QDate(2026, 5, 20), QTime(15, 30)));
    {
        // The save runs in a transaction of the test's own and is committed before the table is
        // read or the title opened again.
        db::Transaction t(db());
        l.grava();
        t.commit();
    }
    // Reads one column of the stored row by SQL, past the dataset, so the checks see what was
    // written and not what the record still holds in memory.
    const auto lido = [&](const char* coluna) {
        return valor(QStringLiteral("SELECT %1 FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = %2").arg(QLatin1String(coluna)).arg(chave));
    };
    EXPECT_EQ(lido("MULTA").toDouble(), 0);
    // Needed next to the value check: a Null also converts to 0, so only this line tells a stored
    // 0 from a Null.
    EXPECT_FALSE(lido("MULTA").isNull());
    EXPECT_EQ(lido("VALOR_DOCUMENTO").toDouble(), 0);
    EXPECT_EQ(lido("NUMERO_TITULO_BANCO").toString(), QStringLiteral("."));
    EXPECT_EQ(db::convert::toDateTime(lido("DATA_VENCIMENTO_ORIGINAL")).time(), QTime(0, 0)) << "dates as days";
    EXPECT_EQ(lido("CODIGO_USUARIO").isNull(), false);

    // a modify leaves the insert-only columns alone and stores the closing rate's Null as 0
    exec(QStringLiteral("UPDATE KAVRO_FIN.TITULO_PAGAR SET VALOR_FECHAMENTO_CAMBIO = 3 WHERE SEQUENCIAL_TITULO_PAGAR = %1").arg(chave));
    // Loads the closing rate of 3 just set by SQL, so that clearing it below is a real change.
    l.abre(chave);
    ASSERT_EQ(l.q.recordCount(), 1);
    l.q.edit();
    for (const char* c : {"SEQUENCIAL_NOTA_ENTRADA", "ID_ADIANTAMENTO_FORNECEDOR", "SEQUENCIAL_ROMANEIO", "CODIGO_USUARIO"})
        l.q.fieldByName(QLatin1String(c)).setAsFloat(999);
    l.q.fieldByName("VALOR_FECHAMENTO_CAMBIO").clear();
    // The counterpart to the insert: there a Null document value became 0, here it must stay Null.
    l.q.fieldByName("VALOR_DOCUMENTO").clear();
    l.q.fieldByName("VALOR").setAsFloat(150);
    {
        db::Transaction t(db());
        l.grava();
        t.commit();
    }
    EXPECT_EQ(lido("VALOR").toDouble(), 150);
    EXPECT_EQ(lido("SEQUENCIAL_NOTA_ENTRADA").toDouble(), 31);
    EXPECT_EQ(lido("ID_ADIANTAMENTO_FORNECEDOR").toDouble(), 41);
    EXPECT_EQ(lido("SEQUENCIAL_ROMANEIO").toDouble(), 51);
    // The creating user's code is not known to the test, so it only checks that the typed 999 did
    // not get through.
    EXPECT_NE(lido("CODIGO_USUARIO").toDouble(), 999);
    EXPECT_EQ(lido("VALOR_FECHAMENTO_CAMBIO").toDouble(), 0);
    EXPECT_FALSE(lido("VALOR_FECHAMENTO_CAMBIO").isNull());
    EXPECT_TRUE(lido("VALOR_DOCUMENTO").isNull()) << "the modify keeps a Null document value";
    // The version reads 1 after the insert and one modify; the conflict check that follows builds
    // on this number.
    EXPECT_EQ(lido("VERSAO_REGISTRO").toDouble(), 1);

    // a row another session changed is not written over
    exec(QStringLiteral("UPDATE KAVRO_FIN.TITULO_PAGAR SET VERSAO_REGISTRO = 5 WHERE SEQUENCIAL_TITULO_PAGAR = %1").arg(chave));
    ui::ScopedScriptedDialogs d;
    // The record is not reopened, so it still holds the version from before the 5 was written. The
    // post finds the two apart and refuses.
    l.q.edit();
    l.q.fieldByName("VALOR").setAsFloat(175);
    EXPECT_THROW(l.q.post(), Abort);
    EXPECT_EQ(mensagem(d), QStringLiteral("O título foi alterado por outra sessão; reabra-o para ver as alterações e grave de novo."));
    // The 175 was not written; the value of the earlier modify stands.
    EXPECT_EQ(lido("VALOR").toDouble(), 150);
}

// The titles of one invoice may add up to its total and no further. Cancelled titles do not count,
// and an invoice whose total is 0 sets no bound.
TEST_P(RegrasTituloPagarDb, AnInvoiceTitleIsBoundedByTheInvoiceTotal)
{
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, VALOR_TOTAL) VALUES (31, 1, 1000)");
    // With a total of 0 even a title of 5000 passes on this invoice.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, VALOR_TOTAL) VALUES (32, 1, 0)");
    // Takes 600 of the invoice's 1000 and leaves 400: a new title of 400.00 just fits, and 400.01
    // is one cent too much.
    titulo(60, 600, "2026-06-01", QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), QStringLiteral("31"));
    // a cancelled title of the invoice takes nothing of its total
    titulo(61, 500, "2026-06-01", QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), QStringLiteral("31"));
    // Without the cancellation the stored titles would already make 1100, and the 400 that must
    // pass would be refused.
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET SITUACAO = 'C' WHERE SEQUENCIAL_TITULO_PAGAR = 61");
    // Each entry holds the invoice, the value of the new title and whether the post must be
    // refused.
    for (const auto& [nota, valorTitulo, recusa] : {std::tuple{31.0, 400.0, false}, std::tuple{31.0, 400.01, true}, std::tuple{32.0, 5000.0, false}}) {
        SCOPED_TRACE(QStringLiteral("%1 on %2").arg(valorTitulo).arg(nota).toStdString());
        Lista l;
        l.abre(1);
        l.q.append();
        completa(l.q);
        l.q.fieldByName("ORIGEM").setAsString(QStringLiteral("M"));
        l.q.fieldByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(nota);
        l.q.fieldByName("VALOR").setAsFloat(valorTitulo);
        ui::ScopedScriptedDialogs d;
        if (recusa) {
            EXPECT_THROW(l.q.post(), Abort);
            // 1.000,01 is 600 plus 400,01. Neither the cancelled 500 nor the 400 posted in the
            // round before is part of the sum.
            EXPECT_EQ(mensagem(d), QStringLiteral("A soma dos títulos a pagar (1.000,01) ultrapassa o valor total da nota (1.000,00). Por favor verifique!"));
        } else {
            EXPECT_NO_THROW(l.q.post());
        }
    }
}

// Deleting is refused by the title's origin and by its approval rows, and those rows also decide
// whether the title opens for editing or for view only. The parameters change on the way, so the
// order of the steps matters.
TEST_P(RegrasTituloPagarDb, DeleteRulesAndEditLock)
{
    exec("UPDATE KAVRO.CONFIG_KAVRO SET APROVACAO_PAGAMENTO = 1");
    const char* const origens[] = {"M", "T", "A", "O"};
    // Raised before each new title: 71 to 74 go to the origins, 75 to 77 to the approval cases.
    // The end of the test counts back from it.
    int chave = 70;
    for (const char* o : origens) {
        SCOPED_TRACE(o);
        titulo(++chave, 10, "2026-06-01");
        exec(QStringLiteral("UPDATE KAVRO_FIN.TITULO_PAGAR SET ORIGEM = '%1' WHERE SEQUENCIAL_TITULO_PAGAR = %2").arg(QLatin1String(o)).arg(chave));
        Lista l;
        l.abre(chave);
        ui::ScopedScriptedDialogs d;
        EXPECT_THROW(l.q.deleteRecord(), Abort);
        EXPECT_EQ(mensagem(d), QStringLiteral("Atenção! Só é permitido excluir Títulos de Origem Notas de Entrada, Contratos, Adiantamentos e "
                                              "Conversão por suas respectivas Telas!"));
        // This is the caller's origin, not the title's own ORIGEM. With it set to O the record
        // just refused can be deleted, whichever of the four origins it has.
        l.estado.origem = QStringLiteral("O");
        EXPECT_NO_THROW(l.q.deleteRecord()) << "from the invoice editor";
    }
    struct Caso {
        // The approval rows of the title. The strongest one picks the message: A wins over V, and
        // V over R.
        QStringList tipos;
        const char* texto;
    } casos[] = {{{"R", "V", "A"}, "Atenção! Não é permitido excluir um título já aprovado!"},
                 {{"R", "V"}, "Atenção! Não é permitido excluir um título já vistado!"},
                 {{"R"}, "Atenção! Não é permitido excluir um título reprovado!"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        titulo(++chave, 10, "2026-06-01");
        for (const QString& t : c.tipos)
            exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR_APROVACAO (SEQUENCIAL_TITULO_PAGAR, TIPO, USUARIO) VALUES (%1, '%2', 'ANA')")
                     .arg(chave)
                     .arg(t));
        Lista l;
        l.abre(chave);
        ui::ScopedScriptedDialogs d;
        EXPECT_THROW(l.q.deleteRecord(), Abort);
        EXPECT_EQ(mensagem(d), QString::fromUtf8(c.texto));
        // approved or endorsed rows open it for view while ALTERA_TITULO_PAGAR is 0; a rejection alone does not
        EXPECT_EQ(bloqueioAlteracao(l.q), c.tipos.size() > 1 ? AberturaTitulo::Visualizacao : AberturaTitulo::Alteracao);
    }
    exec("UPDATE KAVRO.CONFIG_KAVRO SET APROVACAO_PAGAMENTO = 0");
    Lista l;
    // Still title 77, whose single R row caused a refusal while payment approval was on.
    l.abre(chave);
    EXPECT_NO_THROW(l.q.deleteRecord()) << "without payment approval a rejected title goes";
    exec("INSERT INTO KAVRO_FIN.PARAMETROS (CODIGO_EMPRESA, ALTERA_TITULO_PAGAR) VALUES (1, 1)");
    // Title 76 has the rows R and V and opened for view above; with ALTERA_TITULO_PAGAR at 1 it
    // opens for editing.
    l.abre(chave - 1);
    EXPECT_EQ(bloqueioAlteracao(l.q), AberturaTitulo::Alteracao);
    // Title 78 has no approval rows, so it stays editable even after the parameter goes back to 0.
    titulo(++chave, 10, "2026-06-01");
    exec("UPDATE KAVRO_FIN.PARAMETROS SET ALTERA_TITULO_PAGAR = 0");
    l.abre(chave);
    EXPECT_EQ(bloqueioAlteracao(l.q), AberturaTitulo::Alteracao) << "no approval rows";
}

// Compares the audit texts for a change and for a deletion, then follows one text into the log
// table. The deletion text names the title by number instead of key and leaves out the collection
// place.
TEST_P(RegrasTituloPagarDb, AuditTextsAndTheirRow)
{
    // Settled in part on 2 June, so that the settlement date and the paid amount have something to
    // show; 1234.5 must print as 1.234,50.
    titulo(90, 1234.5, "2026-06-01", QStringLiteral("DATA_BAIXA, VALOR_PAGO"), QStringLiteral("'2026-06-02', 1000"));
    Lista l;
    l.abre(90);
    EXPECT_EQ(textoAuditoriaAlteracao(l.q), QStringLiteral("Chave: 90; Emissao: 01/01/2026; Vencimento: 01/06/2026; Valor: 1.234,50; "
                                                           "Baixa: 02/06/2026; Valor Pago: 1.000,00; Local de cobrança: 1"));
    EXPECT_EQ(textoAuditoriaExclusao(l.q), QStringLiteral("Número: N90; Emissao: 01/01/2026; Vencimento: 01/06/2026; Valor: 1.234,50; "
                                                          "Baixa: 02/06/2026; Valor Pago: 1.000,00"));
    QString log = QStringLiteral("texto");
    // Called while the audit switch is off: no row may appear, and the text must survive for the
    // next call.
    Registra_Log_Kavro(log, QStringLiteral("Alteração"), QStringLiteral("F_Titulo_Pagar"));
    EXPECT_EQ(log, QStringLiteral("texto")) << "ativa_log_auditoria 0 keeps the text";
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO.LOG_KAVRO"), 0);
    exec("UPDATE KAVRO.CONFIG_KAVRO SET ATIVA_LOG_AUDITORIA = 1");
    // The first call ran before both the switch and this mark were set; the second has both and
    // writes its row.
    core::marcaFormBaseCriado();
    Registra_Log_Kavro(log, QStringLiteral("Alteração"), QStringLiteral("F_Titulo_Pagar"));
    // The text is passed by reference and emptied once written, so the same text is not logged
    // twice by a further call.
    EXPECT_TRUE(log.isEmpty()) << "1 writes the row and clears the text";
    EXPECT_EQ(valor("SELECT OBSERVACAO FROM KAVRO.LOG_KAVRO WHERE FORM = 'F_Titulo_Pagar'").toString(), QStringLiteral("texto"));
}

// The parameterised tests above run only through an instantiation, so this line has to stay with
// the suite.
KAVRO_DB_TEST_SUITE(RegrasTituloPagarDb);

} // namespace
} // namespace kavro::test
