// The header of the payable-title detail form: each field's exit with its message and what it fills,
// the collection place of an invoice title, the favoured party's account, and the searches' SQL.
#include "TelaTituloFalsa.h"
#include "TitulosPagarTeste.h"

#include "payables/CabecalhoTituloPagar.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::payables;

// Calls the header's exit functions directly on a dataset holding a stored title, with a fake
// screen that records focus, captions, masks, colours and enabled state. An exit looks a value up
// and then either fills the related fields or refuses with an exception, in several cases after a
// message. SetUp adds suppliers, entities and contracts that differ in just the points that select
// a branch. Tests call editaTitulo first because exits such as empresaExit leave the title alone
// outside an edit.
class CabecalhoTituloPagarDb : public TitulosPagarTeste {
protected:
    void SetUp() override
    {
        TitulosPagarTeste::SetUp();
        if (IsSkipped())
            return;
        // Entity 101 is the only inactive one of the three; 100 stands behind the title's supplier
        // and 102 behind the favoured party.
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA) VALUES (100, 'Frigorífico', 1)");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA) VALUES (101, 'Inativo', 0)");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA) VALUES (102, 'Favorecido', 1)");
        exec("UPDATE KAVRO_MAT.FORNECEDOR SET ID_ENTIDADE = 100, CGC = '11222333000144', TIPO_PESSOA = 'J' WHERE CODIGO_FORNECEDOR = 10");
        // Supplier 12 is blocked but its entity is active, so only the blocking check can refuse
        // it.
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, SITUACAO, ID_ENTIDADE, BLOQUEADO)"
             " VALUES (12, 'Bloqueado', 'A', 100, 1)");
        // Supplier 13 fails both checks, which lets a test see which of them comes first.
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, SITUACAO, ID_ENTIDADE, BLOQUEADO)"
             " VALUES (13, 'Inativo e bloqueado', 'A', 101, 1)");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, SITUACAO, ID_ENTIDADE, CGC, TIPO_PESSOA)"
             " VALUES (20, 'Favorecido Ltda', 'A', 102, '99888777000166', 'J')");
        exec("INSERT INTO KAVRO_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (237, 'BRADESCO')");
        // The account belongs to entity 100 and names 102 as favoured. This pair is what links
        // supplier 10 to favoured supplier 20; without it the party would be refused.
        exec("INSERT INTO KAVRO_FIN.CONTA_CORRENTE_ENTIDADE (ID_CONTA_CORRENTE_ENTIDADE, ID_ENTIDADE, ID_ENTIDADE_FAVORECIDO, TIPO_PESSOA,"
             " CNPJ_CPF, CODIGO_BANCO, AGENCIA, DIGITO_AGENCIA, CONTA, DIGITO_CONTA)"
             " VALUES (5, 100, 102, 'J', '99888777000166', 237, '1234', '5', '98765', '0')");
        // The document masks come from this configuration row, and the favoured party test
        // compares against these exact strings.
        exec("UPDATE KAVRO.CONFIG_KAVRO SET MASCARA_CNPJ = '99.999.999/9999-99;0;_', MASCARA_CPF = '999.999.999-99;0;_'");
        exec("INSERT INTO KAVRO_FIN.TIPO_CONTRATO (TIPO_CONTRATO, DESCRICAO, TIPO) VALUES ('F', 'Fornecimento', 'FO')");
        // Contract 70 belongs to supplier 11 and contract 71 to supplier 10, the title's own, so
        // one must be refused and the other accepted.
        exec("INSERT INTO KAVRO_FIN.CONTRATO (ID_CONTRATO, CODIGO_EMPRESA, CODIGO_FORNECEDOR, TIPO_CONTRATO) VALUES (70, 1, 11, 'F')");
        exec("INSERT INTO KAVRO_FIN.CONTRATO (ID_CONTRATO, CODIGO_EMPRESA, CODIGO_FORNECEDOR, TIPO_CONTRATO) VALUES (71, 1, 10, 'F')");
        titulo(1, 500, "2026-06-10");
    }

    // The stored title 1 in edit state, as the form holds it.
    Lista& editaTitulo()
    {
        lista_.abre(1);
        lista_.q.edit();
        return lista_;
    }
    // Reads the current record of lista_, so a test sees at once what an exit wrote, before
    // anything is posted.
    db::Field& f(const char* nome) { return lista_.q.fieldByName(QLatin1String(nome)); }
    // Gives an empty string when no message was shown, so a missing message fails the comparison
    // instead of calling back on an empty list.
    static QString ultima(const ui::ScopedScriptedDialogs& d) { return d.shown().empty() ? QString() : d.shown().back().text; }

    Lista lista_;
    TelaTituloFalsa tela;
};

TEST_P(CabecalhoTituloPagarDb, TheHeaderExitsWithTheirTexts)
{
    editaTitulo();
    ui::ScopedScriptedDialogs d;

    // À and é lose their accents and the dollar sign becomes a dot, while the hyphen and ç stay.
    numeroTituloExit(lista_.q, QStringLiteral("NFÀé-ç$12"));
    EXPECT_EQ(f("NUMERO_TITULO").asString(), QStringLiteral("NFAe-ç.12"));
    // Each of the seven leading symbols becomes one dot, so the length is kept; vowels lose their
    // accents, but Ç, Ñ and ñ are left as they are.
    EXPECT_EQ(reescreveNumeroTitulo(QStringLiteral("@^`~ª´º ÁÉÍÓÚ àèìòù ÇÑñ")), QStringLiteral("....... AEIOU aeiou ÇÑñ"));

    // An empty species gets the same refusal as a forbidden one, and both the code and its
    // description are set to null.
    EXPECT_THROW(especieExit(lista_.q, tela, QString()), Abort) << "the species left empty";
    EXPECT_EQ(ultima(d), QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!"));
    EXPECT_TRUE(f("CODIGO_ESPECIE").isNull());
    EXPECT_TRUE(f("DESCRICAO_ESPECIE_TITULO").isNull());
    EXPECT_THROW(especieExit(lista_.q, tela, QStringLiteral("TIT")), Abort) << "a species of another user";
    // The field is set by hand because the exit receives the typed text separately from the
    // dataset.
    f("CODIGO_ESPECIE").setAsString(QStringLiteral("DUP"));
    especieExit(lista_.q, tela, QStringLiteral("DUP"));
    EXPECT_EQ(f("DESCRICAO_ESPECIE_TITULO").asString(), QStringLiteral("Duplicata"));

    d.clear();
    f("CODIGO_FORNECEDOR").setAsFloat(13);
    EXPECT_THROW(fornecedorExit(lista_.q, tela, QStringLiteral("13")), Abort);
    // One message only: the inactive entity stops the exit before the blocking check could add its
    // own.
    ASSERT_EQ(d.shown().size(), 1u) << "the inactive entity is refused first";
    EXPECT_EQ(d.shown()[0].kind, ui::MessageKind::Error);
    EXPECT_EQ(d.shown()[0].text,
              QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
    d.clear();
    f("CODIGO_FORNECEDOR").setAsFloat(12);
    // Here the entity is active, so the exit gets as far as the blocking check, which warns and
    // sends the focus back to the field.
    EXPECT_THROW(fornecedorExit(lista_.q, tela, QStringLiteral("12")), Abort);
    ASSERT_EQ(d.shown().size(), 1u);
    EXPECT_EQ(d.shown()[0].kind, ui::MessageKind::Warning);
    EXPECT_EQ(d.shown()[0].caption, QStringLiteral("Fornecedor bloqueado"));
    EXPECT_EQ(d.shown()[0].text, QStringLiteral("Não é possível realizar esta operação com um fornecedor bloqueado"));
    EXPECT_EQ(tela.focos.back(), QStringLiteral("DBEdit2"));
    EXPECT_EQ(f("CODIGO_FORNECEDOR").asFloat(), 12) << "the blocked supplier stays in the field";
    d.clear();
    f("CODIGO_FORNECEDOR").setAsFloat(10);
    fornecedorExit(lista_.q, tela, QStringLiteral("10"));
    EXPECT_TRUE(d.shown().empty());
    EXPECT_EQ(f("RAZAO_SOCIAL_FORNECEDOR").asString(), QStringLiteral("Frigorífico"));
    EXPECT_EQ(f("CGC_FORNECEDOR").asString(), QStringLiteral("11222333000144"));
    EXPECT_EQ(f("TIPO_PESSOA_FORNECEDOR").asString(), QStringLiteral("J"));
    // The field still holds 10 while the text says 99, so the cleared name shows that the typed
    // text drives the search. No exception is raised for an unknown code.
    fornecedorExit(lista_.q, tela, QStringLiteral("99"));
    EXPECT_TRUE(f("RAZAO_SOCIAL_FORNECEDOR").isNull()) << "no active supplier clears the name";

    // Caught by hand because this refusal carries its text in the exception; ADD_FAILURE covers
    // the case where nothing is thrown.
    try {
        empresaExit(lista_.q, tela, QStringLiteral("3"));
        ADD_FAILURE() << "a company the user may not use";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Empresa não permitida!"));
    }
    EXPECT_EQ(tela.focos.back(), QStringLiteral("DBEdit20"));
    EXPECT_THROW(localExit(lista_.q, tela, QStringLiteral("x1")), Error) << "not an integer";
    empresaExit(lista_.q, tela, QStringLiteral("2"));
    EXPECT_EQ(f("RAZAO_SOCIAL_EMPRESA").asString(), QStringLiteral("Filial"));
    localExit(lista_.q, tela, QStringLiteral("1"));
    EXPECT_EQ(f("RAZAO_SOCIAL_LOCAL").asString(), QStringLiteral("Matriz"));

    d.clear();
    // With origin T the contract's supplier is compared with the title's. The field holds 10 from
    // the step above and contract 70 belongs to 11, so it is refused.
    f("ORIGEM").setAsString(QStringLiteral("T"));
    EXPECT_THROW(contratoExit(lista_.q, tela, QStringLiteral("70")), Abort) << "a contract of another supplier";
    EXPECT_EQ(ultima(d), QStringLiteral("Este contrato não pertence a este fornecedor !"));
    EXPECT_EQ(tela.focos.back(), QStringLiteral("DBEdit18"));
    d.clear();
    contratoExit(lista_.q, tela, QStringLiteral("71"));
    // With origin D the very contract refused above is accepted, so the comparison depends on the
    // origin.
    f("ORIGEM").setAsString(QStringLiteral("D"));
    contratoExit(lista_.q, tela, QStringLiteral("70"));
    EXPECT_TRUE(d.shown().empty()) << "only a contract title checks it";

    f("CODIGO_BANCO").setAsFloat(237);
    bancoExit(lista_.q, QStringLiteral("237"));
    EXPECT_EQ(f("NOME_BANCO").asString(), QStringLiteral("BRADESCO"));

    exec("INSERT INTO KAVRO_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO) VALUES (31, 1, 'Exportação 31')");
    EXPECT_EQ(descricaoOrdemVenda(QStringLiteral("31")), QStringLiteral("Exportação 31"));
    // An unknown order gives an empty description rather than an error.
    EXPECT_EQ(descricaoOrdemVenda(QStringLiteral("32")), QString());
}

TEST_P(CabecalhoTituloPagarDb, ExitsOutsideAnEditDoNothing)
{
    // Opened but not put into edit, so the exits below meet a dataset that is only being browsed.
    lista_.abre(1);
    ui::ScopedScriptedDialogs d;
    // Company 3 and supplier 12 are both refused during an edit; here they must raise neither
    // message nor exception.
    empresaExit(lista_.q, tela, QStringLiteral("3"));
    fornecedorExit(lista_.q, tela, QStringLiteral("12"));
    numeroTituloExit(lista_.q, QStringLiteral("$"));
    EXPECT_EQ(f("NUMERO_TITULO").asString(), QStringLiteral("N1"));
    EXPECT_TRUE(d.shown().empty());
    // The exception to the rule: DUP is accepted during an edit, yet outside one this exit still
    // aborts.
    EXPECT_THROW(especieExit(lista_.q, tela, QStringLiteral("DUP")), Abort) << "the species is refused when not editing";
}

TEST_P(CabecalhoTituloPagarDb, TheCollectionPlaceOfAnInvoiceTitle)
{
    // local is the place expected afterwards and bloqueado whether the field ends up locked. The
    // first case starts at place 1 and must end at 2; the second has the same parameter but keeps
    // 1, though its field is locked as well.
    const struct {
        const char* nome;
        bool novo, comParametro;
        double local;
        bool bloqueado;
    } casos[] = {
        {"a new title takes the user's place", true, true, 2, true},
        {"a stored title keeps its own place", false, true, 1, true},
        {"without a row the field is open", true, false, 1, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts without parameters, or the last one would find the row left by the case
        // before it.
        exec("DELETE FROM KAVRO_FIN.PARAMETRO_LOCAL_COBRANCA");
        if (c.comParametro)
            exec("INSERT INTO KAVRO_FIN.PARAMETRO_LOCAL_COBRANCA (USUARIO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL) VALUES ('joao', 1, 2)");
        Lista l;
        l.abre(1);
        // An appended row has no stored values, so company and place are set to 1 here; the
        // company is needed to match the parameter, and place 1 makes the change to 2 visible.
        if (c.novo) {
            l.q.append();
            l.q.fieldByName("CODIGO_EMPRESA").setAsFloat(1);
            l.q.fieldByName("CODIGO_EMPRESA_LOCAL").setAsFloat(1);
        } else {
            l.q.edit();
        }
        l.q.fieldByName("ORIGEM").setAsString(QStringLiteral("M"));
        TelaTituloFalsa t;
        aplicaLocalCobranca(l.q, t);
        EXPECT_EQ(l.q.fieldByName("CODIGO_EMPRESA_LOCAL").asFloat(), c.local);
        // The name is checked only where the place was replaced, since that is when it has to
        // follow the new code.
        if (c.local == 2) {
            EXPECT_EQ(l.q.fieldByName("RAZAO_SOCIAL_LOCAL").asString(), QStringLiteral("Filial"));
        }
        // The edit and its search button must be locked together, or the place could still be
        // changed through the button.
        EXPECT_EQ(t.habilitado(QStringLiteral("DBEdit13")), !c.bloqueado);
        EXPECT_EQ(t.habilitado(QStringLiteral("B_Local")), !c.bloqueado);
        EXPECT_EQ(t.cores.value(QStringLiteral("DBEdit13")), c.bloqueado ? CorControle::Menu : CorControle::Branco);
        // Discards the row, so no new title is stored and the next case opens title 1 unchanged.
        l.q.cancel();
    }
    // another origin leaves the place alone
    Lista l;
    l.abre(1);
    l.q.append();
    l.q.fieldByName("CODIGO_EMPRESA").setAsFloat(1);
    l.q.fieldByName("CODIGO_EMPRESA_LOCAL").setAsFloat(1);
    l.q.fieldByName("ORIGEM").setAsString(QStringLiteral("D"));
    TelaTituloFalsa t;
    aplicaLocalCobranca(l.q, t);
    EXPECT_EQ(l.q.fieldByName("CODIGO_EMPRESA_LOCAL").asFloat(), 1);
    // No colour at all means the screen was not touched. This differs from the case without a
    // parameter, where the field is painted white.
    EXPECT_TRUE(t.cores.isEmpty());
}

TEST_P(CabecalhoTituloPagarDb, TheFavouredPartyFoundAndNotRegistered)
{
    editaTitulo();
    ui::ScopedScriptedDialogs d;
    f("CODIGO_FAVORECIDO").clear();
    favorecidoExit(lista_.q, tela);
    EXPECT_TRUE(d.shown().empty()) << "a Null party counts as 0";

    // The title's supplier leads to entity 100 and party 20 to entity 102, the pair held by
    // account 5.
    f("CODIGO_FAVORECIDO").setAsFloat(20);
    favorecidoExit(lista_.q, tela);
    EXPECT_TRUE(d.shown().empty());
    EXPECT_EQ(f("RAZAO_FAVORECIDO").asString(), QStringLiteral("Favorecido Ltda"));
    EXPECT_EQ(f("CGC_FAVORECIDO").asString(), QStringLiteral("99888777000166"));
    // The account is written twice: joined for display, as in 237-BRADESCO and 1234-5, and in
    // separate parts for bank, branch, account and digits.
    EXPECT_EQ(f("CODIGO_BANCO_FAVORECIDO_CCE").asString(), QStringLiteral("237-BRADESCO"));
    EXPECT_EQ(f("AGENCIA_FAVORECIDO_CCE").asString(), QStringLiteral("1234-5"));
    EXPECT_EQ(f("CONTA_FAVORECIDO_CCE").asString(), QStringLiteral("98765-0"));
    EXPECT_EQ(f("BANCO_FAV").asFloat(), 237);
    EXPECT_EQ(f("CODIGO_AGENCIA_FAV").asString(), QStringLiteral("1234"));
    EXPECT_EQ(f("DIGITO_AGENCIA_CCE").asString(), QStringLiteral("5"));
    EXPECT_EQ(f("CONTA_CORRENTE_FAV").asString(), QStringLiteral("98765"));
    EXPECT_EQ(f("DIGITO_CONTA_FAVORECIDO_CCE").asString(), QStringLiteral("0"));
    EXPECT_EQ(f("TIPO_PESSOA_FAVORECIDO_CCE").asString(), QStringLiteral("J"));
    EXPECT_EQ(f("ID_CONTA_CORRENTE_ENTIDADE").asFloat(), 5);
    EXPECT_EQ(tela.legendas.value(QStringLiteral("lblCGCFavorecido")), QStringLiteral("CNPJ"));
    EXPECT_EQ(tela.mascaras.value(QStringLiteral("edtCGCFavorecido")), QStringLiteral("99.999.999/9999-99;0;_"));
    // The type of person alone switches the caption and the mask; no dataset is involved.
    documentoFavorecido(tela, QStringLiteral("F"));
    EXPECT_EQ(tela.legendas.value(QStringLiteral("lblCGCFavorecido")), QStringLiteral("CPF"));
    EXPECT_EQ(tela.mascaras.value(QStringLiteral("edtCGCFavorecido")), QStringLiteral("999.999.999-99;0;_"));

    f("CODIGO_FAVORECIDO").setAsFloat(11);   // a supplier with no account for the title's supplier
    EXPECT_THROW(favorecidoExit(lista_.q, tela), Abort);
    EXPECT_EQ(ultima(d), QStringLiteral("Favorecido inválido, ou não ativo no Sistema!"));
    // These fields were filled for party 20 just before. They must be emptied on refusal, or the
    // title would keep the account of a party it no longer has.
    for (const char* c : {"RAZAO_FAVORECIDO", "CGC_FAVORECIDO", "BANCO_FAV", "CODIGO_AGENCIA_FAV", "CONTA_CORRENTE_FAV"})
        EXPECT_TRUE(f(c).isNull()) << c;

    // Drops the refused party, then starts a new edit in which only the supplier is missing.
    lista_.q.cancel();
    f("CODIGO_FORNECEDOR");
    lista_.q.edit();
    f("CODIGO_FORNECEDOR").clear();
    d.clear();
    // The search depends on the title's supplier, so it is refused with a message before any SQL
    // is returned.
    EXPECT_THROW(pesquisaFavorecido(lista_.q), Abort);
    EXPECT_EQ(ultima(d), QStringLiteral("Informe o Fornecedor!"));
}

// Each search's SELECT as the dialogs run it: the rows it offers on both backends.
TEST_P(CabecalhoTituloPagarDb, TheSearchesRunOnTheBackend)
{
    // The contract, enrolment and favoured party searches take the title's dataset, so it has to
    // be open on a row first.
    editaTitulo();
    exec("INSERT INTO KAVRO_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO) VALUES (31, 1, 'Exportação 31')");
    // Enrolment 44 rests on a chain of rows: series 1, its course in company 1, and person 8 as
    // the enrolled pupil.
    exec("INSERT INTO KAVRO_ACAD.CURSO (ID_CURSO, DESCRICAO, CODIGO_EMPRESA) VALUES (1, 'Curso', 1)");
    exec("INSERT INTO KAVRO_ACAD.SERIE (ID_SERIE, ID_CURSO, DESCRICAO) VALUES (1, 1, 'Série')");
    exec("INSERT INTO KAVRO_ACAD.PESSOA (ID_PESSOA, NOME) VALUES (8, 'Aluno')");
    exec("INSERT INTO KAVRO_ACAD.MATRICULA (ID_MATRICULA, ID_SERIE, ANO, ID_PESSOA_MATRICULADA, SITUACAO) VALUES (44, 1, 2026, 8, 'Ativa')");
    const auto linhas = [](const framework::PesquisaCampo& p) {
        db::Query q(QStringLiteral("Data_Base"));
        q.sql() << p.sql;
        // Not every search has this parameter, so a null result is skipped; where it exists, the
        // percent sign matches any text.
        if (db::Param* w = q.findParam(QStringLiteral("WordSearch")))
            w->setAsString(QStringLiteral("%"));
        // Binds the values the search needs from its context, and must run before the query is
        // opened.
        if (p.vincula)
            p.vincula(q);
        q.open();
        QStringList r;
        // colunaResultado counts from 1 and field from 0, hence the subtraction.
        for (q.first(); !q.eof(); q.next())
            r << q.field(p.colunaResultado - 1).asString();
        return r;
    };
    EXPECT_EQ(linhas(pesquisaEmpresa()), (QStringList{"1", "2"}));
    // TIT is left out here, in line with the species exit, which refuses it for this user.
    EXPECT_EQ(linhas(pesquisaEspecie()), (QStringList{"DUP"}));
    // Suppliers 10, 12, 13 and 20 have an entity. Being blocked, or having an inactive entity,
    // does not take a supplier off the list; the exit refuses it later.
    EXPECT_EQ(linhas(pesquisaFornecedor()).size(), 4) << "the active suppliers with an entity";
    EXPECT_EQ(linhas(pesquisaBanco()), (QStringList{"237"}));
    EXPECT_EQ(linhas(pesquisaIndice()).size(), 2);
    // Contract 70 is missing because it belongs to supplier 11, so the exit's check is already
    // applied in the list.
    EXPECT_EQ(linhas(pesquisaContrato(lista_.q)), (QStringList{"71"}));
    EXPECT_EQ(linhas(pesquisaMatricula(lista_.q)), (QStringList{"44"}));
    // Only party 20 is offered, since account 5 is the one account that ties a favoured entity to
    // the title's supplier.
    EXPECT_EQ(linhas(pesquisaFavorecido(lista_.q)), (QStringList{"20"}));
    EXPECT_EQ(linhas(pesquisaOrdemVenda()), (QStringList{"31"}));
    EXPECT_TRUE(pesquisaOrdemVenda().sql.contains(QLatin1String("/*PRG #7801*/")));
}

KAVRO_DB_TEST_SUITE(CabecalhoTituloPagarDb);

} // namespace
} // namespace kavro::test
