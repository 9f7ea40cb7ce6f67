// The invoice's counterpart and the other coded header fields on both databases: the supplier or
// client by code or CNPJ, the refusals of inactive entities, the choice among suppliers of one CNPJ,
// the placeholders, the rural property's state, the company, the carrier a CT-e proposes, the plate,
// the commission closings and the date locks.
#include "CabecalhoNotaTestSupport.h"

#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/nota/LookupsCabecalhoNota.h"
#include "platform/core/Exceptions.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

using namespace kavro;
using namespace kavro::inbound;
using kavro::test::Nota;

namespace {

// The closing space belongs to the message. The tests compare whole texts, so dropping it here or
// in the editor would make them fail. The accents are why the constants go through fromUtf8 where
// they are used.
const char* const kInativoFornecedor = "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ";
const char* const kInativoCliente = "Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ";

// Adds to the header fixture the entities whose lookups are ambiguous or refused, plus helpers
// that imitate typing in the two counterpart fields. The tests pass a lambda to altera or nova,
// which receives the open editor, and the lambda ends by closing it.
class ContraparteNota : public kavro::test::CabecalhoNotaDbTest {
protected:
    void SetUp() override
    {
        CabecalhoNotaDbTest::SetUp();
        // A skip in the base SetUp returns from that function alone. Without this check the
        // inserts below would run with no database ready.
        if (IsSkipped())
            return;
        // three suppliers of one CNPJ, an inactive supplier and an inactive client
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, ATIVA) VALUES (9200, 'GRUPO', 'J', 1)");
        // Being inactive is a mark on the entity, not on the supplier or client. Supplier 9204 and
        // client 9205 both hang on 9201, so this one row makes both be refused. The entities are
        // inserted ahead of the rows that name them.
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, ATIVA) VALUES (9201, 'INATIVA', 'J', 0)");
        // The three share a CNPJ and an entity but have names of their own, FILIAL 9201 to FILIAL
        // 9203, so the name shows which one was taken.
        for (int codigo : {9201, 9202, 9203})
            exec(QString("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE) "
                         "VALUES (%1, 'FILIAL %1', '99888777000166', 'PR', 9200)")
                     .arg(codigo));
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE) "
             "VALUES (9204, 'FORNECEDOR INATIVO', '55444333000122', 'SC', 9201)");
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE) "
             "VALUES (9205, 'CLIENTE INATIVO', '66555444000133', 'BA', 9201)");
    }
    // The code or CNPJ typed over the field as it stood when entered, then the edit left.
    static bool digita(TF_Nota_Entrada_Detalhe_Novo& e, framework::TDBEdit* edit, const QVariant& valor)
    {
        // The enter handler runs before the value changes, so that the exit has the earlier value
        // to compare with; the test of the unchanged code rests on this order. The same enter
        // handler serves both fields.
        e.DBEdit1Enter(edit);
        e.MainTable->fieldByName(edit->dataField()).setValue(valor);
        // A refused entity ends the exit with an Abort. It is turned into false here, so that a
        // table can hold accepted and refused values side by side; other exceptions go on and fail
        // the test.
        try {
            if (edit == e.DBEdit1)
                e.DBEdit1Exit(edit);
            else
                e.DBEdtCNPJPessoaExit(edit);
        } catch (const Abort&) {
            return false;
        }
        return true;
    }
    // A field that was cleared is compared with empty text in the tables below; where a null has
    // to be proved, the tests ask the field itself.
    static QString texto(TF_Nota_Entrada_Detalhe_Novo& e, const char* nome) { return campo(e, nome).asString(); }
    // A column name cannot be a bound parameter, so it is put into the text, while the date is
    // bound and needs no format of its own for each database. There is no WHERE, so the start
    // applies to every row of the configuration.
    void inicioFechamento(const char* coluna, const QDateTime& inicio)
    {
        db::Query q(db());
        q.sql() << QStringLiteral("UPDATE KAVRO.CONFIG_KAVRO SET %1 = :INICIO").arg(QLatin1String(coluna));
        q.paramByName("INICIO").setAsDateTime(inicio);
        q.execSql();
    }
    // Changes the supplier behind the open editor's back, which makes a new read visible. The name
    // is pasted between quotes, so it must not hold an apostrophe.
    void renomeiaFornecedor(int codigo, const char* nome)
    {
        exec(QString("UPDATE KAVRO_MAT.FORNECEDOR SET RAZAO_SOCIAL = '%1' WHERE CODIGO_FORNECEDOR = %2").arg(nome).arg(codigo));
    }
};

// The cases run on one open invoice, so each starts from what the one before left. That is why 999
// after 104 proves that an unknown code empties the fields, and why a refused entity has to end
// with code, name and CNPJ all empty.
TEST_P(ContraparteNota, SupplierByCodeOrCnpjAndTheInactiveRefused)
{
    const int chave = insereNota({.numero = 9210});
    altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        const struct {
            bool porCnpj;
            const char* valor;
            bool aceito;
            const char* codigo;
            const char* nome;
            const char* cgc;
        } casos[] = {
            {false, "102", true, "102", "RANCHO D'AVILA", "12345678909"},
            {true, "33444555000181", true, "103", "TRANSPORTES SIMPLES", "33444555000181"},
            {false, "104", true, "104", "SEM CNPJ", ""},                 // by code only, never by an empty CNPJ
            {false, "999", true, "", "", ""},                             // nothing found: empty, no message
            {false, "9204", false, "", "", ""},                           // inactive
            {true, "55444333000122", false, "", "", ""},
        };
        for (const auto& c : casos) {
            dialogs->clear();
            const bool aceito = digita(e, c.porCnpj ? e.DBEdtCNPJPessoa : e.DBEdit1, QString::fromLatin1(c.valor));
            EXPECT_EQ(aceito, c.aceito) << c.valor;
            EXPECT_EQ(texto(e, "CODIGO_FORNECEDOR"), c.codigo) << c.valor;
            // The code and the name are each held twice, in the supplier's own field and in the
            // one shared by supplier and client, and the two have to agree after every exit.
            EXPECT_EQ(texto(e, "CODIGO_CLIENTE_FORNECEDOR"), c.codigo) << c.valor;
            EXPECT_EQ(texto(e, "RAZAO_SOCIAL_FORNECEDOR"), QString::fromLatin1(c.nome)) << c.valor;
            EXPECT_EQ(texto(e, "NOME_CLIENTE_FORNECEDOR"), QString::fromLatin1(c.nome)) << c.valor;
            EXPECT_EQ(texto(e, "CGC_FORNECEDOR"), c.cgc) << c.valor;
            EXPECT_EQ(mensagens(), c.aceito ? QStringList{} : QStringList{QString::fromUtf8(kInativoFornecedor)}) << c.valor;
            // A CNPJ or code with one match is taken straight away, so the last dialog run, if
            // there was one, must not be the search window.
            EXPECT_TRUE(dialogs->dialogsRun().empty() || dialogs->dialogsRun().back().className != "kavro::framework::TF_PesquisaGlobal5")
                << c.valor;
        }
        e.close();
    });
}

// With several suppliers on one CNPJ the user has to choose. An empty answer stands for a
// cancelled search: the CNPJ typed remains, but no supplier, name or state is guessed from the
// three.
TEST_P(ContraparteNota, ASharedCnpjOpensTheChoiceAndACancelKeepsOnlyTheCnpj)
{
    const int chave = insereNota({.numero = 9211});
    altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        responde5("Código", QVariant());
        EXPECT_TRUE(digita(e, e.DBEdtCNPJPessoa, QStringLiteral("99888777000166")));
        EXPECT_TRUE(campo(e, "CODIGO_FORNECEDOR").isNull());
        EXPECT_TRUE(campo(e, "RAZAO_SOCIAL_FORNECEDOR").isNull());
        EXPECT_TRUE(campo(e, "UF_CLIENTE_FORNECEDOR").isNull());
        EXPECT_EQ(texto(e, "CGC_FORNECEDOR"), "99888777000166");

        QStringList oferecidos;
        responde5("Código", 9202, &oferecidos);
        // The same CNPJ is typed again and the choice opens again, so after a cancel the user can
        // retry without clearing the field first.
        EXPECT_TRUE(digita(e, e.DBEdtCNPJPessoa, QStringLiteral("99888777000166")));
        // Sorted because the order of the rows offered is no part of the rule; that exactly the
        // three are offered is.
        oferecidos.sort();
        EXPECT_EQ(oferecidos, (QStringList{"9201", "9202", "9203"}));
        EXPECT_EQ(texto(e, "CODIGO_FORNECEDOR"), "9202");
        EXPECT_EQ(texto(e, "RAZAO_SOCIAL_FORNECEDOR"), "FILIAL 9202");
        EXPECT_EQ(texto(e, "UF_CLIENTE_FORNECEDOR"), "PR");
        e.close();
    });
}

// The two fields treat a repeated value differently. An unchanged code is left alone and the name
// on the invoice stays; a CNPJ is looked up on exit even though the code has not changed, and the
// supplier found replaces the one that was there.
TEST_P(ContraparteNota, AnUnchangedCodeIsNotLookedUpAgainButARetypedCnpjIs)
{
    const int chave = insereNota({.numero = 9212});   // supplier 101
    altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // The stored name changes after the editor has read it. If the exit looked the supplier up
        // again, the new name would appear on the invoice.
        renomeiaFornecedor(101, "NOME NOVO");
        EXPECT_TRUE(digita(e, e.DBEdit1, 101));
        EXPECT_EQ(texto(e, "RAZAO_SOCIAL_FORNECEDOR"), "FORNECEDOR DO MS");   // not read again

        // another supplier's CNPJ typed while the code stays: the CNPJ's supplier is taken
        EXPECT_TRUE(digita(e, e.DBEdtCNPJPessoa, QStringLiteral("12345678909")));
        EXPECT_EQ(texto(e, "CODIGO_FORNECEDOR"), "102");
        EXPECT_EQ(texto(e, "RAZAO_SOCIAL_FORNECEDOR"), "RANCHO D'AVILA");

        // clearing either field clears the other
        EXPECT_TRUE(digita(e, e.DBEdit1, QVariant()));
        EXPECT_TRUE(campo(e, "CGC_FORNECEDOR").isNull());
        EXPECT_TRUE(digita(e, e.DBEdit1, 101));
        EXPECT_EQ(texto(e, "CGC_FORNECEDOR"), "22333444000181");
        EXPECT_TRUE(digita(e, e.DBEdtCNPJPessoa, QVariant()));
        EXPECT_TRUE(campo(e, "CODIGO_FORNECEDOR").isNull());

        // both empty and not focused: the placeholders stand in front
        e.alternaCamposPessoa();
        // Qt keeps the children of a widget in stacking order, a later one lying in front. The
        // index of a placeholder can therefore be compared with that of its edit, without painting
        // anything.
        const QObjectList ordem = e.edtCodTransparente->parentWidget()->children();
        EXPECT_GT(ordem.indexOf(e.edtCodTransparente), ordem.indexOf(e.DBEdit1));
        EXPECT_GT(ordem.indexOf(e.edtCNPJTransparente), ordem.indexOf(e.DBEdtCNPJPessoa));
        EXPECT_TRUE(digita(e, e.DBEdit1, 101));
        // The order is copied a second time, because the first copy does not follow the restacking
        // that the new code causes.
        const QObjectList depois = e.edtCodTransparente->parentWidget()->children();
        EXPECT_LT(depois.indexOf(e.edtCodTransparente), depois.indexOf(e.DBEdit1));
        e.close();
    });
}

// The client side of the same two fields. The supplier's code has to stay null in all the cases,
// so that an invoice does not end with a client and a supplier at once.
TEST_P(ContraparteNota, ClientByCodeOrCnpjNeverWhileTheFormIsShown)
{
    const int chave = insereNota({.numero = 9213, .fornecedor = 0, .cliente = 201, .categoria = 2});
    altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // Switches the shared fields over to the client; the exits that follow then fill the
        // client's columns.
        e.HabilitaFornecedorOuCliente(1);
        const struct {
            bool porCnpj;
            const char* valor;
            bool aceito;
            const char* codigo;
            const char* nome;
        } casos[] = {
            {false, "201", true, "201", "CLIENTE SIMPLES"},
            {true, "98765432100", true, "202", "CONSUMIDOR FINAL"},
            {false, "999", true, "", ""},
            {false, "9205", false, "", ""},
        };
        for (const auto& c : casos) {
            dialogs->clear();
            EXPECT_EQ(digita(e, c.porCnpj ? e.DBEdtCNPJPessoa : e.DBEdit1, QString::fromLatin1(c.valor)), c.aceito) << c.valor;
            EXPECT_EQ(texto(e, "CODIGO_CLIENTE"), c.codigo) << c.valor;
            EXPECT_EQ(texto(e, "RAZAO_SOCIAL_CLIENTE"), QString::fromLatin1(c.nome)) << c.valor;
            EXPECT_TRUE(campo(e, "CODIGO_FORNECEDOR").isNull()) << c.valor;
            EXPECT_EQ(mensagens(), c.aceito ? QStringList{} : QStringList{QString::fromUtf8(kInativoCliente)}) << c.valor;
        }
        // while the form is being shown nothing is looked up
        e.V_Carrega_CPF_CNPJ = false;
        EXPECT_TRUE(digita(e, e.DBEdit1, 201));
        EXPECT_TRUE(campo(e, "RAZAO_SOCIAL_CLIENTE").isNull());
        e.V_Carrega_CPF_CNPJ = true;
        e.close();
    });
}

// The property's state takes precedence over that of the counterpart: supplier 102 is of SP, its
// property of MT, and the invoice shows MT. When supplier 101, without property, replaces it, the
// property goes and the state becomes MS, so no state of an old property is left.
TEST_P(ContraparteNota, ARuralPropertysStateReplacesTheCounterpartsAndGoesWithIt)
{
    const int chave = insereNota({.numero = 9214, .fornecedor = 102});
    altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // isVisibleTo tells whether the panel would be seen if the form were, so the check works
        // without the form on the screen.
        EXPECT_TRUE(e.panel_propriedade->isVisibleTo(&e));
        QStringList oferecidos;
        responde5("Código", 1, &oferecidos);
        e.b_propriedadeClick(e.b_propriedade);
        EXPECT_EQ(oferecidos, QStringList{"1"});
        EXPECT_EQ(texto(e, "ID_PROPRIEDADE_RURAL"), "1");
        EXPECT_EQ(texto(e, "DESC_PROPRIEDADE_RURAL"), "FAZENDA");
        EXPECT_EQ(texto(e, "UF_CLIENTE_FORNECEDOR"), "MT");   // the supplier is of SP

        // a supplier without property: panel hidden and the property cleared
        EXPECT_TRUE(digita(e, e.DBEdit1, 101));
        EXPECT_FALSE(e.panel_propriedade->isVisibleTo(&e));
        EXPECT_TRUE(campo(e, "ID_PROPRIEDADE_RURAL").isNull());
        EXPECT_EQ(texto(e, "UF_CLIENTE_FORNECEDOR"), "MS");
        e.close();
    });
}

TEST_P(ContraparteNota, ACompanyNotPermittedIsRefusedAsAnUnregisteredOneAndAChangeRechecksTheKey)
{
    const QString chaveNfe = QStringLiteral("35260311222333000181550010000092151000092152");
    const int chave = insereNota({.numero = 9215, .chave = chaveNfe});
    altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // Both codes get the same message and both are cleared, so the user is not told whether a
        // company exists that he may not use.
        for (int empresa : {3, 999}) {
            dialogs->clear();
            campo(e, "CODIGO_EMPRESA").setValue(empresa);
            EXPECT_THROW(e.DBEdit5Exit(e.DBEdit5), Abort) << empresa;
            EXPECT_EQ(mensagens(), QStringList{QString::fromUtf8("Empresa não permitida ou não cadastrada!")}) << empresa;
            EXPECT_TRUE(campo(e, "CODIGO_EMPRESA").isNull()) << empresa;
        }
        // Marker values that the key's own exit would replace. Finding the real key and "N"
        // afterwards proves that changing the company ran that check again, which is needed
        // because the check involves the company.
        e.v_ChaveAcessoNfe = QStringLiteral("OUTRA");
        e.ErroChaveAcessoSefaz = QStringLiteral("S");
        campo(e, "CODIGO_EMPRESA").setValue(2);
        e.DBEdit5Exit(e.DBEdit5);
        EXPECT_EQ(texto(e, "RAZAO_SOCIAL_EMPRESA"), "PLANTA DOIS");
        EXPECT_EQ(texto(e, "UF_EMPRESA"), "MS");
        EXPECT_EQ(e.v_ChaveAcessoNfe, chaveNfe);   // the key's exit ran again
        EXPECT_EQ(e.ErroChaveAcessoSefaz, "N");

        // the search lists the permitted companies only
        QStringList oferecidos;
        // The answer 1 is chosen from what is offered, and the list holds 1 and 2: neither the
        // barred company 3 nor an unknown one can be picked.
        responde1("Código Empresa", 1, &oferecidos);
        e.b_empresaClick(e.b_empresa);
        oferecidos.sort();
        EXPECT_EQ(oferecidos, (QStringList{"1", "2"}));
        EXPECT_EQ(texto(e, "CODIGO_EMPRESA"), "1");
        e.close();
    });
}

// The carrier is found through the entity of the supplier, not through the supplier's code.
// Supplier 101 belongs to entity 1001, so carrier 9216 is proposed. An existing invoice asks
// before it replaces its carrier; a new one has none to lose and takes it at once.
TEST_P(ContraparteNota, ACteProposesTheCarrierOfTheCounterpartsOwnEntity)
{
    // the carrier of supplier 101's entity, and one whose entity id is supplier 102's code
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, ATIVA) VALUES (102, 'OUTRA', 'J', 1)");
    exec("INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE, PLACA_VEICULO) "
         "VALUES (9216, 'TRANSP DO MS', 1001, 'ABC1D23')");
    exec("INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (9217, 'TRANSP OUTRA', 102)");
    const int existente = insereNota({.numero = 9216, .fornecedor = 102, .categoria = 4});
    exec(QString("UPDATE KAVRO_MAT.NOTA_ENTRADA SET SEQUENCIAL_TRANSPORTADORA = 9217 WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(existente));
    const struct {
        ui::Button resposta;
        int esperada;
    } casos[] = {{ui::Button::No, 9217}, {ui::Button::Yes, 9216}};
    for (const auto& c : casos) {
        altera(existente, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            e.PageControl2->setTabVisible(e.PageControl2->indexOf(e.tbsTransporte), true);
            dialogs->clear();
            // The answer is prepared before the exit, since the question comes up inside it. No
            // keeps carrier 9217, Yes puts 9216 in its place.
            dialogs->answer(c.resposta);
            EXPECT_TRUE(digita(e, e.DBEdit1, 101));
            EXPECT_EQ(mensagens(), QStringList{"Deseja alterar a Transportadora da aba de Transporte ?"});
            EXPECT_EQ(campo(e, "SEQUENCIAL_TRANSPORTADORA").asInteger(), c.esperada);
            // back to supplier 102, whose entity has no carrier: nothing proposed, the carrier cleared
            EXPECT_TRUE(digita(e, e.DBEdit1, 102));
            EXPECT_TRUE(campo(e, "SEQUENCIAL_TRANSPORTADORA").isNull());
            e.close();
        });
    }
    // a new invoice takes the carrier without a question
    nova([&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.PageControl2->setTabVisible(e.PageControl2->indexOf(e.tbsTransporte), true);
        campo(e, "CODIGO_MODELO_DOCUMENTO").setValue("57");
        dialogs->clear();
        EXPECT_TRUE(digita(e, e.DBEdit1, 101));
        // No answer was queued, and the message list has to be empty: the carrier arrived without
        // a question, together with its name and plate.
        EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
        EXPECT_EQ(campo(e, "SEQUENCIAL_TRANSPORTADORA").asInteger(), 9216);
        EXPECT_EQ(texto(e, "RAZAO_SOCIAL"), "TRANSP DO MS");
        EXPECT_EQ(texto(e, "PLACA_VEICULO"), "ABC1D23");
        e.close();
    });
}

// UTILIZA_PLACA of the chosen modality decides whether the plate, its label and its state are
// shown. An unknown code is refused with an Abort and a message.
TEST_P(ContraparteNota, TheModalitysPlateSwitchAndItsRefusal)
{
    exec("INSERT INTO KAVRO_MAT.MODALIDADE_TRANSPORTE (ID_MODALIDADE_TRANSPORTE, CODIGO_MODALIDADE_TRANSPORTE, DESCRICAO, "
         "UTILIZA_PLACA) VALUES (9218, '01', 'RODOVIARIO', 1)");
    exec("INSERT INTO KAVRO_MAT.MODALIDADE_TRANSPORTE (ID_MODALIDADE_TRANSPORTE, CODIGO_MODALIDADE_TRANSPORTE, DESCRICAO, "
         "UTILIZA_PLACA) VALUES (9219, '02', 'AEREO', 0)");
    const int chave = insereNota({.numero = 9218});
    altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        const struct {
            const char* codigo;
            bool placa;
        } casos[] = {{"02", false}, {"01", true}};
        // The modality without plate comes first, so the second pass proves that the fields are
        // shown again and not merely left visible. It also leaves code 01 in place, whose id 9218
        // is checked after the loop.
        for (const auto& c : casos) {
            campo(e, "CODIGO_MODALIDADE_TRANSPORTE").setValue(QString::fromLatin1(c.codigo));
            e.DBEdit17Exit(e.DBEdit17);
            // Asked relative to the transport page, so the result does not depend on which page is
            // in front.
            EXPECT_EQ(e.lblPlaca->isVisibleTo(e.tbsTransporte), c.placa) << c.codigo;
            EXPECT_EQ(e.DBEditPlaca->isVisibleTo(e.tbsTransporte), c.placa) << c.codigo;
            EXPECT_EQ(e.DBEditUFPlaca->isVisibleTo(e.tbsTransporte), c.placa) << c.codigo;
        }
        EXPECT_EQ(campo(e, "ID_MODALIDADE_TRANSPORTE").asInteger(), 9218);
        campo(e, "CODIGO_MODALIDADE_TRANSPORTE").setValue("77");
        EXPECT_THROW(e.DBEdit17Exit(e.DBEdit17), Abort);
        EXPECT_TRUE(mensagens().contains(QString::fromUtf8("Modalidade de Transporte não encontrada!")));
        e.close();
    });
}

// The list and the typed code apply different limits. The list leaves out 9221, held by another
// invoice, and 9225, from the day before the start; it keeps 9222, which is this invoice's own.
// 9224, created at 8:00 on the start day, is listed, yet refused when typed because the start is
// at 10:00.
TEST_P(ContraparteNota, AClosingOfAnotherInvoiceIsNeitherListedNorAcceptedThisInvoicesIs)
{
    inicioFechamento("INICIO_FECHAMENTO_COMISSAO", QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    exec("INSERT INTO KAVRO_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, NOME_FANTASIA, ID_ENTIDADE) VALUES (9220, 'REPR MS', 1001)");
    const struct {
        int id;
        QDateTime criacao;
    } fechamentos[] = {{9221, QDateTime(QDate(2026, 3, 5), QTime(9, 0))},
                       {9222, QDateTime(QDate(2026, 3, 5), QTime(9, 0))},
                       {9223, QDateTime(QDate(2026, 3, 6), QTime(9, 0))},
                       {9224, QDateTime(QDate(2026, 3, 2), QTime(8, 0))},   // the start day, before the start time
                       {9225, QDateTime(QDate(2026, 3, 1), QTime(23, 0))}}; // before the start day
    for (const auto& f : fechamentos) {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_FIN.CONTA_CORRENTE_AGENTE (ID_CONTA_CORRENTE_AGENTE, CODIGO_REPRESENTANTE, VALOR, DATA_CRIACAO,"
                << " ID_HISTORICO_CALCULO_COMISSAO) VALUES (:ID, 9220, 10, :CRIACAO, 1)";
        q.paramByName("ID").setAsFloat(f.id);
        q.paramByName("CRIACAO").setAsDateTime(f.criacao);
        q.execSql();
    }
    const int outra = insereNota({.numero = 9219});
    const int esta = insereNota({.numero = 9220});
    // One closing is tied to the other invoice and one to this, which is the difference between
    // 9221 and 9222; both were created at the same moment.
    exec(QString("UPDATE KAVRO_MAT.NOTA_ENTRADA SET ID_CONTA_CORRENTE_AGENTE = 9221 WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(outra));
    exec(QString("UPDATE KAVRO_MAT.NOTA_ENTRADA SET ID_CONTA_CORRENTE_AGENTE = 9222 WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(esta));
    altera(esta, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // Switches on the check of the closing, which the exit below depends on in these cases.
        e.valida_comissao = true;
        QStringList oferecidos;
        responde5("Código Fechamento Comissão", 9223, &oferecidos);
        e.SbtContaCorrenteClick(e.SbtContaCorrente);
        oferecidos.sort();
        EXPECT_EQ(oferecidos, (QStringList{"9222", "9223", "9224"}));
        EXPECT_EQ(texto(e, "ID_CONTA_CORRENTE_AGENTE"), "9223");

        const struct {
            int id;
            bool aceito;
        } casos[] = {{9222, true}, {9221, false}, {9224, false}};
        for (const auto& c : casos) {
            dialogs->clear();
            campo(e, "ID_CONTA_CORRENTE_AGENTE").setValue(c.id);
            e.DBContaCorrenteExit(e.DBContaCorrente);
            // A refused closing does not stay in the field: it is cleared and the message given,
            // here without an Abort.
            EXPECT_EQ(campo(e, "ID_CONTA_CORRENTE_AGENTE").isNull(), !c.aceito) << c.id;
            EXPECT_EQ(mensagens(), c.aceito ? QStringList{}
                                            : QStringList{QString::fromUtf8("Comissão de Fechamento inválida ou não foi fechada a comissão!")})
                << c.id;
        }
        e.close();
    });
}

// The dates are locked when both conditions hold, reports requested and the invoice printed by the
// plant. Either one alone leaves them free, although the occurrence report exists in all three
// cases.
TEST_P(ContraparteNota, TheDatesLockWithOccurrenceReportsOnAnInvoiceThePlantPrints)
{
    const int chave = insereNota({.numero = 9221});
    exec(QString("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, OPERACAO, "
                 "SEQUENCIAL_NOTA_ENTRADA) VALUES (9222, 1, 'I', %1)")
             .arg(chave));
    altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        const struct {
            int solicita, imprime;
            bool trava;
        } casos[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}};
        for (const auto& c : casos) {
            dialogs->clear();
            // The first case locks this date, so it is released before each pass. dbDataEmissao is
            // not reset, so the second case also shows that its lock is lifted when the conditions
            // no longer hold.
            e.DBDateEdit1->setReadOnly(false);
            e.FsolicitarBoletimOcorrencia = c.solicita;
            campo(e, "IMPRIME_NOTA").setValue(c.imprime);
            e.DBDateEdit1Enter(e.DBDateEdit1);
            e.dbDataEmissaoEnter(e.dbDataEmissao);
            EXPECT_EQ(e.DBDateEdit1->isReadOnly(), c.trava) << c.solicita << c.imprime;
            EXPECT_EQ(e.dbDataEmissao->isReadOnly(), c.trava) << c.solicita << c.imprime;
            // Each date gives its own message when it is entered, hence two for a locked invoice.
            EXPECT_EQ(mensagens().size(), c.trava ? 2 : 0) << c.solicita << c.imprime;
        }
        e.close();
    });
}

// A closing has to match in kind and in entity. Commission takes CG and freight takes FG, so 9226
// and 9228 change places between accepted and refused when the switches change. 9227 has the right
// kind but belongs to entity 9200, while supplier 101 is of 1001, and so gets the warning about
// the supplier.
TEST_P(ContraparteNota, AnEntityClosingOfTheKindAndOfTheSupplierIsAcceptedOtherwiseTheWarningOfItsKind)
{
    inicioFechamento("INI_FECHAMENTO_COMISSAO_COMPRA", QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    exec("INSERT INTO KAVRO_FIN.ESPECIE_COMISSAO (ID_ESPECIE_COMISSAO, DESCRICAO, GERAR_TITULO) VALUES (9226, 'COMPRA', 0)");
    const struct {
        int id, entidade;
        const char* tipo;
    } fechamentos[] = {{9226, 1001, "CG"}, {9227, 9200, "CG"}, {9228, 1001, "FG"}};
    for (const auto& f : fechamentos) {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_VEN.CONTA_CORRENTE_ENTIDADE (ID_CONTA_CORRENTE_ENTIDADE, ID_ENTIDADE, ID_ESPECIE_COMISSAO, TIPO,"
                << " VALOR, DATA_CRIACAO, ORIGEM) VALUES (:ID, :ENTIDADE, 9226, :TIPO, 10, :CRIACAO, 'E')";
        q.paramByName("ID").setAsFloat(f.id);
        q.paramByName("ENTIDADE").setAsFloat(f.entidade);
        q.paramByName("TIPO").setAsString(f.tipo);
        q.paramByName("CRIACAO").setAsDateTime(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        q.execSql();
    }
    const int chave = insereNota({.numero = 9222});   // supplier 101, entity 1001
    altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        const QString outroFornecedor =
            QString::fromUtf8("Fornecedor informado na nota diferente da entidade informada no fechamento da comissão!");
        const struct {
            bool comissao, frete;
            int id;
            QString aviso;
        } casos[] = {
            {true, false, 9226, {}},
            {true, false, 9227, outroFornecedor},
            {true, false, 9228, avisoFechamentoEntidadeNaoLocalizado(false)},
            {false, true, 9228, {}},
            {false, true, 9226, avisoFechamentoEntidadeNaoLocalizado(true)},
        };
        for (const auto& c : casos) {
            dialogs->clear();
            e.valida_comissao_compra = c.comissao;
            e.valida_fechamento_frete_compra = c.frete;
            campo(e, "ID_CONTA_CORRENTE_ENTIDADE").setValue(c.id);
            e.DBE_ComissaoEntidadeExit(e.DBE_ComissaoEntidade);
            // Any warning goes with a cleared field, so a closing that does not fit cannot be
            // saved with the invoice.
            EXPECT_EQ(campo(e, "ID_CONTA_CORRENTE_ENTIDADE").isNull(), !c.aviso.isEmpty()) << c.id;
            EXPECT_EQ(mensagens(), c.aviso.isEmpty() ? QStringList{} : QStringList{c.aviso}) << c.id;
        }
        QStringList oferecidos;
        e.valida_comissao_compra = true;
        e.valida_fechamento_frete_compra = false;
        // The empty answer cancels the search; what counts is the list offered. It holds 9226
        // alone, so the search filters by kind and by entity, as the exit does.
        responde5("Código Fechamento Comissão", QVariant(), &oferecidos);
        e.b_comissaoentidadeClick(e.b_comissaoentidade);
        EXPECT_EQ(oferecidos, QStringList{"9226"});
        e.close();
    });
}

// F3 in the company field respects the state of the search button beside it. In the closing's
// field it does not: the search starts even with its button disabled, and stops at once if no
// supplier has been given.
TEST_P(ContraparteNota, F3SearchesWhileTheButtonIsEnabledAndTheClosingsSearchAlways)
{
    const int chave = insereNota({.numero = 9223, .fornecedor = 0});
    altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // The key is sent straight to the widget and handled before sendEvent returns, so neither
        // focus nor a running event loop is needed.
        const auto f3 = [](QWidget* w) {
            QKeyEvent tecla(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &tecla);
        };
        // Counts the search windows run since the last clear; each comparison adds 1 or 0.
        const auto pesquisas = [&] {
            int n = 0;
            for (const auto& r : dialogs->dialogsRun())
                n += r.className.startsWith("kavro::framework::TF_PesquisaGlobal");
            return n;
        };
        e.b_empresa->setEnabled(true);
        responde1("Código Empresa", QVariant());
        f3(e.DBEdit5);
        EXPECT_EQ(pesquisas(), 1);
        // The count is not cleared in between, so staying at 1 after the second key means that the
        // disabled button kept the search from opening.
        e.b_empresa->setEnabled(false);
        f3(e.DBEdit5);
        EXPECT_EQ(pesquisas(), 1);

        // without a supplier the closing's search asks for one, even with its button disabled
        e.SbtContaCorrente->setEnabled(false);
        dialogs->clear();
        f3(e.DBContaCorrente);
        EXPECT_EQ(mensagens(), QStringList{"Informe o Fornecedor!"});
        e.close();
    });
}

} // namespace

// Instantiates the parameterised tests of the fixture; a TEST_P added above needs no further
// registration.
KAVRO_DB_TEST_SUITE(ContraparteNota);
