// The fiscal-document manager's selection and its checks, the precondition of sending and resolving,
// the invoicing-date control, the e-mail of documents through the components (the simulator) and as
// TX2 lines, the observation dialog, the tab set-up, the service's CT-e mode, the look-ups and the
// commitment term.
#include "EdocTestSupport.h"
#include "GerenciadorNativoFixture.h"
#include "GerenciadorNativoTeste.h"
#include "FakeEdocService.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/rotas/componente/ComponentesFiscais.h"
#include "edoc/motor/ConsultasGerenciadorEdoc.h"
#include "edoc/papeis/EmailDocumentosEdoc.h"
#include "edoc/motor/ModoEmissaoEdoc.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/gerenciador/fabrica/U_ControleTipoDocumento.h"
#include "edoc/gerenciador/dialogos/U_eDocObservacao.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/PrinterSettings.h"
#include "platform/ui/DialogService.h"
#include "printing/IImpressaoDocumentos.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::TF_eDoc_Nativo;

// Fixture for the tests below. Its helpers write invoices, invoicing dates and exit dates straight
// into the tables, `selecao` runs the selection query over chosen ids, and `mensagemVerificacao`
// turns a check into the text it showed. Recipient 1001 has two billing addresses and 1004 has
// none, and many expected counts rest on that.
class SelecaoEmailEdocDb : public GerenciadorNativoDb {
protected:
    // Tests seed their rows and settings first and then open a manager themselves with `nativo()`,
    // or use the query and the free functions without any form.
    bool abreGerenciador() const override { return false; }
    // The baseline that the tests share. A change here moves expected values further down: SMTP
    // server, port and sender, the joined address lists, and the number of mails per document.
    void preparaDados() override
    {
        // The server, port 587 and sender return in the assertions on the simulated mails, and the
        // password text is searched for in the log lines, where it must not appear. The group,
        // user and password must equal the credentials given to the fake service in the CT-e mode
        // test.
        exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO, EDOC_SENHA,"
             " EDOC_DELIMITADOR, SERVIDOR_SMTP, PORTA_SMTP, EMAIL_REMETENTE, USUARIO_AUT_SMTP, SENHA_EMAIL)"
             " VALUES (1, 'N', 'http://127.0.0.1', 1, 'FRIGO', 'edoc', 'Segredo#1', '|', 'smtp.frigo.test', 587, 'nfe@frigo.test',"
             " 'nfe@frigo.test', 'SmtpSegredo#9')");
        // `NFE_TARJA_CANCELADA` is NULL, and the selection query is expected to give 0 for it. The
        // commitment term's document is not set here either, which is the state its warning test
        // needs; the load-list test sets it to 55.
        exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, NFE_TARJA_CANCELADA) VALUES (1, 1, NULL)");
        // the recipient 1001 has two billing addresses and one of another kind; the carrier's entity one
        exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (1, 1001, 'FA', 'a@cliente.test')");
        // A second 'FA' address for the same entity: it makes two separate mails through the
        // components, but one joined entry in the TX2 lines, with a@ before b@.
        exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (2, 1001, 'FA', 'b@cliente.test')");
        // The 'CO' address must stay out of every expected recipient list; if it turned up, the
        // filter on the address kind would be gone.
        exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (3, 1001, 'CO', 'compras@cliente.test')");
        // Entity 1003 belongs to carrier 1, so this address becomes the blind copy, or the main
        // recipient when the invoice's own recipient has no address.
        exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (4, 1003, 'FA', 'cte@transp.test')");
        // Entity 1005 is the taker in the CT-e test. Its single address, against the two of 1001,
        // lets the mail count show which party was chosen.
        exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (5, 1005, 'FA', 'tomador@pagador.test')");
        exec("INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (1, 'Transportes', 1003)");
        // This carrier's entity 1004 has no address row, so an invoice to 1004 with carrier 2 has
        // nobody to mail.
        exec("INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (2, 'Sem endereço', 1004)");
    }

    // An NF-e of company 1; `criacao` orders the selection.
    void nfe(int id, int numero, const char* situacao, int forma = 1, int entidade = 1001, int criacao = 0, const QString& xml = {})
    {
        // Writes the row through parameters. Recipient name and access key are derived from
        // `entidade` and `numero`, so tests can rebuild the expected log lines and file names from
        // the same numbers.
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, ESPECIE, SERIE, NUMERO_DOCUMENTO,"
                   " SITUACAO, FORMA_EMISSAO, ID_ENTIDADE_DEST, NOME_DEST, CHAVE_ACESSO, DATA_CRIACAO, ARQUIVO_NFE)"
                   " VALUES (:id, 1, 1, 'NFE', '1', :numero, :situacao, :forma, :entidade, :nome, :chave, :criacao, :xml)";
        q.paramByName("id").setAsInteger(id);
        q.paramByName("numero").setAsInteger(numero);
        q.paramByName("situacao").setAsString(QLatin1String(situacao));
        q.paramByName("forma").setAsInteger(forma);
        q.paramByName("entidade").setAsInteger(entidade);
        q.paramByName("nome").setAsString(QStringLiteral("Cliente %1").arg(entidade));
        // The key comes from the document number, not from the id; two invoices with the same
        // number would share a key and therefore the names of their attachment files.
        q.paramByName("chave").setAsString(chaveDe(numero));
        // `criacao` is an offset in seconds from 08:00 on 1 December 2026: 20 gives 08:00:20.
        // Lower offsets come first in the selection, whatever the ids are.
        q.paramByName("criacao").setAsDateTime(QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(criacao));
        q.paramByName("xml").setAsString(xml);
        q.execSql();
    }
    // `situacao` is a QVariant so that a test can store a date whose state is NULL, a case the
    // date control has to refuse as well.
    void dataFaturamento(int id, const QDate& data, const QVariant& situacao)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_FIS.CONTROLE_DATA_FATURAMENTO (ID_CONTROLE_DATA_FATURAMENTO, CODIGO_EMPRESA, DATA_FATURAMENTO, SITUACAO)"
                   " VALUES (:id, 1, :data, :situacao)";
        q.paramByName("id").setAsInteger(id);
        q.paramByName("data").setAsDate(data);
        // The type is set before the value because a null QVariant carries no text type of its own
        // for the parameter.
        q.paramByName("situacao").setDataType(db::FieldType::String);
        q.paramByName("situacao").setValue(situacao);
        q.execSql();
    }
    // An update, so the invoice must already have been inserted with `nfe`; with an unknown id it
    // changes no row and raises nothing here.
    void dataSaida(int id, const QDate& data)
    {
        db::Query q(db());
        q.sql() << "UPDATE KAVRO_NFE.NOTA_FISCAL SET DATA_SAIDA_ENTRADA = :data WHERE ID_NOTA_FISCAL = :id";
        q.paramByName("id").setAsInteger(id);
        q.paramByName("data").setAsDate(data);
        q.execSql();
    }
    // A fixed prefix of 25 digits plus the number padded to 19 makes the 44 digits of an access
    // key. For 601 the tail is sixteen zeros and then 601. The attachment tests search the
    // temporary folder for this same prefix, so the two must change together.
    static QString chaveDe(int numero) { return QStringLiteral("2326121122233300018155001%1").arg(numero, 19, 10, QLatin1Char('0')); }

    // Q_NFeSelecionada over the ids put under key 1.
    std::unique_ptr<db::Query> selecao(const QVariantList& ids) { return selecaoNFeTeste(db(), ids); }

    // What a check shows: empty when it passed.
    static QString mensagemVerificacao(const std::function<void()>& verifica)
    {
        // Has to exist before the check runs, so that its boxes are recorded here instead of
        // waiting for a user.
        ui::ScopedScriptedDialogs dialogs;
        try {
            verifica();
        } catch (const Abort&) {
            // A refusal means exactly one box followed by Abort. Another exception type is not
            // caught here and fails the test by itself.
            EXPECT_EQ(dialogs.shown().size(), 1u);
            // EXPECT does not stop the function, so the list may still be empty at this point; the
            // marker text avoids reading the front of an empty list and shows up in the
            // comparison.
            return dialogs.shown().empty() ? QStringLiteral("<abort without a box>") : dialogs.shown().front().text;
        }
        // A check that returns normally must not have shown a box, otherwise a mere warning would
        // count as a pass.
        EXPECT_TRUE(dialogs.shown().empty());
        return {};
    }

    // The company's native manager through the factory.
    static std::unique_ptr<edoc::GerenciadorEdocNativo> nativo(double empresa = 1) { return gerenciadorNativo(empresa); }
};

// Two invoices are read back in creation order, so the first group of assertions concerns 302 and
// the group after `next()` concerns 301, which carries the order and its re-delivery flag.
TEST_P(SelecaoEmailEdocDb, TheQueryOfTheSelectionHasItsColumnsInCreationOrder)
{
    // Offset 20 against 10 for the next invoice: id 1 was created later, so ordering by id would
    // put the rows the wrong way round and fail the test.
    nfe(1, 301, "D", 1, 1001, 20);
    nfe(2, 302, "A", 1, 1001, 10);
    exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, REENTREGA) VALUES (900, 1)");
    exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, MODO_EMBARQUE) VALUES (1, 900, 'L')");
    // A second item in the same order. `qtd_itens_leitor` is still expected to be 1, which shows
    // that orders are counted and not their items.
    exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, MODO_EMBARQUE) VALUES (2, 900, 'L')");
    // Links invoice 1 to order 900, the source of 'Sim' and of the order number. Invoice 2 has no
    // such row and must read 'Não' instead of dropping out of the result.
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO) VALUES (50, 1, 1, 900)");
    exec("INSERT INTO KAVRO_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, SEQUENCIAL_PDV, ID_NOTA_FISCAL, XML_SEFAZ) VALUES (7, 1, 1, 2, '<cupom/>')");
    // NULL is written explicitly, so that the fall-back to the coupon's XML does not depend on how
    // the database stores the empty text bound by `nfe`.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET ARQUIVO_NFE = NULL WHERE ID_NOTA_FISCAL = 2");
    auto q = selecao({1.0, 2.0});
    // ASSERT rather than EXPECT, since the field reads below need both rows to be there.
    ASSERT_EQ(q->recordCount(), 2);
    EXPECT_EQ(q->fieldByName("numero_documento").asInteger(), 302) << "the older creation first";
    EXPECT_EQ(q->fieldByName("arquivo_nfe").asString(), QStringLiteral("<cupom/>")) << "the coupon's XML when the NF-e has none";
    EXPECT_EQ(q->fieldByName("Reentrega").asString(), QStringLiteral("Não"));
    EXPECT_EQ(q->fieldByName("Situacao_nota").asString().isEmpty(), false);
    EXPECT_EQ(q->fieldByName("cidade").asString(), QStringLiteral("Fortaleza - CE"));
    EXPECT_EQ(q->fieldByName("NFE_TARJA_CANCELADA").asInteger(), 0);
    // These columns must exist and read 0 for an ordinary NF-e; a query that dropped one of them
    // would fail here and not first in the form.
    for (const char* constante : {"cte_importado_terceiro", "id_recepcao_produto", "sequencial_pedido_destino", "finalizada_tranferencia_pedido",
                                  "botao_tranferencia_pedido"})
        EXPECT_EQ(q->fieldByName(QLatin1String(constante)).asInteger(), 0) << constante;
    q->next();
    EXPECT_EQ(q->fieldByName("qtd_itens_leitor").asInteger(), 1) << "one order with reader items";
    EXPECT_EQ(q->fieldByName("Reentrega").asString(), QStringLiteral("Sim"));
    EXPECT_EQ(q->fieldByName("sequencial_pedido").asInteger(), 900);
    // Presence only: the values are not compared, but a column renamed or removed from the query
    // is caught by its name.
    for (const char* coluna : {"id_entidade_Dest", "nome_dest", "sequencial_nota", "tipo_documento", "forma_emissao", "nome_empresa",
                               "codigo_empresa", "imprime_documento_pdf", "linha_digitavel", "arquivo_tx2", "numero_recibo", "Modo", "chave_acesso"})
        EXPECT_NE(q->findField(QLatin1String(coluna)), nullptr) << coluna;
}

// Each check runs over the same seven invoices with different ids picked. The table fixes both
// which states pass and the exact text, including the order of the numbers within it.
TEST_P(SelecaoEmailEdocDb, TheChecksPassOrNameTheRefusedNumbersInTheSelectionsOrder)
{
    nfe(1, 401, "D", 1, 1001, 1);
    nfe(2, 402, "A", 1, 1001, 2);
    nfe(3, 403, "C", 1, 1001, 3);
    // State P with emission form 2. The documents check lets it through, while 405, also in P but
    // with form 1, is refused.
    nfe(4, 404, "P", 2, 1001, 4);   // in contingency
    nfe(5, 405, "P", 1, 1001, 5);
    nfe(6, 406, "A", 1, 1001, 6);
    // The highest id with the lowest offset. With ids 5, 2, 1 and 7 the rows come as 407, 401,
    // 402, 405; 402 is in A and passes, so the message names 407,401,405.
    nfe(7, 407, "D", 1, 1001, 0);   // created first
    // Gives invoice 402 an invoiced order, which allows undoing the invoicing although it is in A.
    // Invoice 406, in A without such a row, is refused.
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO_FATURADO) VALUES (60, 1, 2, 77)");
    using namespace edoc;
    // The trailing space belongs to the text; the comparison is exact, so trimming it breaks the
    // cases that expect it.
    const QString selecione = QStringLiteral("Atenção! Selecione uma nota para prosseguir! ");
    const auto exporta = [](db::Query& q) { verificaSelecaoExportaXml(q); };
    // The second argument says whether the call follows an authorisation. With false, an empty
    // selection or a row in D aborts with a box; with true, both pass silently.
    const auto email = [](db::Query& q) { verificaSelecaoReenviarEmail(q, false); };
    const auto aposAutorizacao = [](db::Query& q) { verificaSelecaoReenviarEmail(q, true); };
    const auto documentos = [](db::Query& q) { verificaSelecaoAutorizada(q); };
    const auto observacoes = [](db::Query& q) { verificaSelecaoObservacoes(q); };
    // The tab passed in changes the wording: the same invoice 406 is refused on all three, but the
    // text speaks of notas fiscais, CTe´s or MDFe´s, and the empty selection has its own text for
    // each.
    const auto faturamento = [](db::Query& q) { verificaSelecaoFaturamento(q, AbaFaturamentoEdoc::Outra); };
    const auto faturamentoCTe = [](db::Query& q) { verificaSelecaoFaturamento(q, AbaFaturamentoEdoc::CTe); };
    const auto faturamentoMDFe = [](db::Query& q) { verificaSelecaoFaturamento(q, AbaFaturamentoEdoc::MDFe); };
    struct Caso {
        const char* nome;
        // The lambdas give every check the same shape, with its extra argument already bound, so
        // that one loop can run them all.
        std::function<void(db::Query&)> verifica;
        QVariantList ids;
        // An empty message means that the check must pass without showing a box.
        QString mensagem;
    } const casos[] = {
        {"export, empty", exporta, {}, selecione},
        {"export, A and C", exporta, {2.0, 3.0}, {}},
        {"export, D P A in order", exporta, {5.0, 2.0, 1.0, 7.0},
         QStringLiteral("A(s) nota(s) 407,401,405 selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de notas fiscais "
                        "Autorizadas ou Canceladas! ")},
        {"e-mail, empty", email, {}, selecione},
        {"e-mail, D", email, {1.0},
         QStringLiteral("Para a(s) nota(s) 401 selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de notas "
                        "fiscais Autorizadas ou Canceladas! ")},
        {"e-mail after authorisation, empty", aposAutorizacao, {}, {}},
        {"e-mail after authorisation, D", aposAutorizacao, {1.0}, {}},
        {"documents, P in contingency", documentos, {4.0}, {}},
        {"documents, P normal", documentos, {4.0, 5.0},
         QStringLiteral("Não é permitido a impressão dos Documentos da(s) nota(s) 405 pois somente é permitido a impressão de Documentos de "
                        "notas fiscais Autorizadas ou Emitidas em Contingência! ")},
        {"documents, empty", documentos, {}, selecione},
        {"observations, D", observacoes, {1.0}, {}},
        {"observations, D and A", observacoes, {1.0, 2.0}, QStringLiteral("Somente é permitido alterar observações de notas fiscais em digitaçao!")},
        {"observations, D A and C", observacoes, {1.0, 2.0, 3.0}, {}},
        {"observations, two A", observacoes, {2.0, 6.0}, QStringLiteral("Somente é permitido alterar observações de notas fiscais em digitaçao!")},
        {"observations, empty", observacoes, {}, QStringLiteral("Selecione uma nota para prosseguir!")},
        {"undo invoicing, A with an invoiced order", faturamento, {2.0, 1.0}, {}},
        {"undo invoicing, A without", faturamento, {6.0},
         QStringLiteral("Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!")},
        {"undo invoicing, empty", faturamento, {}, QStringLiteral("Selecione uma nota para prosseguir!")},
        {"undo invoicing on the CT-e tab", faturamentoCTe, {6.0}, QStringLiteral("Somente é permitido Desfazer o faturamento de CTe´s em digitaçao!")},
        {"undo invoicing on the CT-e tab, empty", faturamentoCTe, {}, QStringLiteral("Selecione um CTe para prosseguir!")},
        {"undo invoicing on the MDF-e tab", faturamentoMDFe, {6.0}, QStringLiteral("Somente é permitido Desfazer o faturamento de MDFe´s em digitaçao!")},
        {"undo invoicing on the MDF-e tab, empty", faturamentoMDFe, {}, QStringLiteral("Selecione um MDFe para processeguir!")},
    };
    // The query is built anew for each case, so neither the previous ids nor the cursor left by
    // the previous check reaches the next one.
    for (const Caso& c : casos) {
        auto q = selecao(c.ids);
        EXPECT_EQ(mensagemVerificacao([&] { c.verifica(*q); }), c.mensagem) << c.nome;
    }
}

// Unlike the checks above, this precondition answers false instead of raising Abort, and it can
// show more than one warning in a single call.
TEST_P(SelecaoEmailEdocDb, ThePreconditionOfSendingAndResolvingShowsItsWarningsAndAnswersFalse)
{
    QVariantList ids;
    // 51 rows is one above the limit of 50. All of them are in P, which also breaks the state rule
    // for sending, so the first case proves that the limit ends the check before the states are
    // looked at.
    for (int i = 0; i < 51; ++i) {
        nfe(100 + i, 1000 + i, "P", 1, 1001, i);
        ids << double(100 + i);
    }
    struct Caso {
        const char* nome;
        QVariantList ids;
        // 'E' sends and 'R' resolves. The limit of 50 holds for sending: the same 51 ids resolve
        // with true and no warning.
        QString operacao;
        // False stands for contingency, which needs a reason; in normal emission an empty reason
        // brings no warning.
        bool normal;
        // A reason made of blanks counts as missing. In that case the state warning comes first
        // and the reason warning still follows, so the state failure does not end the check.
        QString motivo;
        bool resultado;
        // The full list in order of appearance, so an extra box fails the case as much as a
        // missing one.
        QStringList avisos;
    } const casos[] = {
        {"51 sent: the 50 limit, no state query", ids, "E", true, "", false, {QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 NFe´s")}},
        {"51 in P resolved", ids, "R", true, "", true, {}},
        {"one in P sent in contingency without a reason", {100.0}, "E", false, "  ", false,
         {QStringLiteral("Atenção! Somente é permitido enviar NFe em Digitação!\rUtilize o botão resolver caso tenha NFe em Processamento."),
          QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! ")}},
        {"one in P sent, normal", {100.0}, "E", true, "", false,
         {QStringLiteral("Atenção! Somente é permitido enviar NFe em Digitação!\rUtilize o botão resolver caso tenha NFe em Processamento.")}},
        {"empty", {}, "R", true, "", false, {QStringLiteral("Atenção! Selecione uma nota para prosseguir! ")}},
    };
    for (const Caso& c : casos) {
        auto q = selecao(c.ids);
        // Created inside the loop so that the recorded texts start empty for each case.
        ui::ScopedScriptedDialogs dialogs;
        EXPECT_EQ(edoc::verificaSelecaoEnvioResolucao(*q, c.operacao, c.normal, c.motivo), c.resultado) << c.nome;
        EXPECT_EQ(dialogs.texts(), c.avisos) << c.nome;
    }
    // a D row resolved is refused with the "resolver" text
    nfe(300, 3000, "D");
    // The mirror of the sending cases: a row in D cannot be resolved, and the warning points to
    // the send button instead.
    auto q = selecao({300.0});
    ui::ScopedScriptedDialogs dialogs;
    EXPECT_FALSE(edoc::verificaSelecaoEnvioResolucao(*q, QStringLiteral("R"), true, {}));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "Atenção! Somente é permitido resolver NFe em Processamento!\rUtilize o botão enviar caso tenha NFe em Digitação.")});
}

// The state of the date is judged before the two dates are compared: 09/12 against 09/12 is equal
// and still refused, because that day has no row.
TEST_P(SelecaoEmailEdocDb, TheInvoicingDateMustBeOpenAndEqualToTheExitDate)
{
    dataFaturamento(1, QDate(2026, 12, 10), QStringLiteral("A"));
    dataFaturamento(2, QDate(2026, 12, 11), QStringLiteral("F"));
    // Neither A nor F. Together with the NULL state below and the missing row of 9 December it
    // must give the "não foi aberta" text; F has its own text.
    dataFaturamento(3, QDate(2026, 12, 12), QStringLiteral("P"));
    dataFaturamento(4, QDate(2026, 12, 13), QVariant());
    const QString naoAberta = QStringLiteral("Operação não permitida! A Data de Faturamento escolhida não foi aberta! ");
    struct Caso {
        // Both dates travel as day/month/year text. With the invoicing date 10/12 open, an exit on
        // 09/12 and one on 11/12 are refused with different messages, and only the equal date
        // passes.
        const char* faturamento;
        const char* saida;
        QString mensagem;
    } const casos[] = {
        {"09/12/2026", "09/12/2026", naoAberta},
        {"12/12/2026", "12/12/2026", naoAberta},
        {"13/12/2026", "13/12/2026", naoAberta},
        {"11/12/2026", "11/12/2026", QStringLiteral("Operação não permitida! A Data de Faturamento escolhida está Fechada! ")},
        {"10/12/2026", "09/12/2026",
         QStringLiteral("Operação não permitida! A nota selecionada não pertence a mesma data de faturamento escolhida na tela principal! "
                        "(Data Saída Nota: 09/12/2026 Data de Faturamento: 10/12/2026)")},
        {"10/12/2026", "11/12/2026", QStringLiteral("A Data Movimento 11/12/2026 maior que a Data do Faturamento 10/12/2026")},
        {"10/12/2026", "10/12/2026", {}},
    };
    for (const Caso& c : casos) {
        ui::ScopedScriptedDialogs dialogs;
        QString mensagem;
        try {
            edoc::validarDataFaturamento(QLatin1String(c.faturamento), QLatin1String(c.saida), 1);
        } catch (const Abort&) {
            // ASSERT, because the next two lines read the first box.
            ASSERT_EQ(dialogs.shown().size(), 1u);
            EXPECT_EQ(dialogs.shown().front().kind, ui::MessageKind::Error);
            mensagem = dialogs.shown().front().text;
        }
        // Placed after the catch so that the accepted pair is compared too; its message stays
        // empty because nothing was raised.
        EXPECT_EQ(mensagem, c.mensagem) << c.faturamento << " " << c.saida;
    }
}

// Four invoices cover the combinations of recipient and carrier: both with an address, only the
// carrier, neither, and only the recipient. The address found decides which lines are appended.
TEST_P(SelecaoEmailEdocDb, TheTX2LinesFollowTheAddressesOfTheRecipientAndTheCarrier)
{
    nfe(1, 501, "D", 1, 1001);
    nfe(2, 502, "D", 1, 1004);
    nfe(3, 503, "D", 1, 1004);
    nfe(4, 504, "D", 1, 1001);
    // Invoice 1 has a recipient with addresses, so the carrier goes to EmailCCo. Invoice 2 goes to
    // 1004, which has none, so the carrier's address moves up to EmailDestinatario and no copy
    // line is written.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SEQUENCIAL_TRANSPORTADORA = 1 WHERE ID_NOTA_FISCAL IN (1, 2)");
    // Neither 1004 nor carrier 2 has an address, so no line at all may be added, not even the
    // subject or the text.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SEQUENCIAL_TRANSPORTADORA = 2 WHERE ID_NOTA_FISCAL = 3");
    // Ends in a space, which is part of the TX2 line; the component mail further down carries the
    // same sentence without it.
    const QString texto = QStringLiteral("Texto=Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica ");
    struct Caso {
        int id;
        QStringList linhas;
    } const casos[] = {
        {1,
         {QStringLiteral("EmailDestinatario=a@cliente.test,b@cliente.test"), QStringLiteral("EmailCCo=cte@transp.test"),
          QStringLiteral("Assunto=NOTA FISCAL ELETRÔNICA : 501"), texto, QStringLiteral("AnexaPDF=1")}},
        {2, {QStringLiteral("EmailDestinatario=cte@transp.test"), QStringLiteral("Assunto=NOTA FISCAL ELETRÔNICA : 502"), texto, QStringLiteral("AnexaPDF=1")}},
        {3, {}},
        {4,
         {QStringLiteral("EmailDestinatario=a@cliente.test,b@cliente.test"), QStringLiteral("Assunto=NOTA FISCAL ELETRÔNICA : 504"), texto,
          QStringLiteral("AnexaPDF=1")}},
    };
    for (const Caso& c : casos) {
        edoc::TNFe documento;
        documento.id_nota = c.id;
        // A line that is already there proves that the call appends to the document and does not
        // replace it; for invoice 3 it must remain alone.
        documento.NFe << QStringLiteral("INCLUIR");
        edoc::incluirEmailNFe(documento);
        EXPECT_EQ(documento.NFe, QStringList{QStringLiteral("INCLUIR")} + c.linhas) << c.id;
    }
    // NFS-e: ";" between the addresses, its own subject and text, no AnexaPDF
    edoc::TNFe servico;
    servico.id_nota = 1;
    edoc::incluirEmailNFSe(servico);
    EXPECT_EQ(servico.NFe, (QStringList{QStringLiteral("EmailDestinatario=a@cliente.test;b@cliente.test"), QStringLiteral("EmailCCo=cte@transp.test"),
                                        QStringLiteral("Assunto=NOTA FISCAL DE SERVICO ELETRONICA : 501"),
                                        QStringLiteral("Texto=Segue em anexo o XML e o PDF da Nota Fiscal de Serviço Eletrônica ")}));
    // The look-up on its own gives the same addresses as the lines for invoice 1, joined with
    // commas, with recipients and carriers kept apart.
    const edoc::DestinatariosEmailNFe d = edoc::destinatariosEmailNFe(1);
    EXPECT_EQ(d.destinatarios, QStringLiteral("a@cliente.test,b@cliente.test"));
    EXPECT_EQ(d.transportadoras, QStringLiteral("cte@transp.test"));
    EXPECT_EQ(d.numero_documento, QStringLiteral("501"));
}

// The manager's e-mail through the simulated components; the log lines as the form writes them.
class EmailNativo {
public:
    // The components are borrowed from the form, so the manager must outlive this object. Both
    // callbacks capture `this`, so the object must stay where it was built: a copy or a move would
    // leave them pointing at the old one. Red lines get the prefix "R:" so that the tests can tell
    // errors from progress.
    explicit EmailNativo(TF_eDoc_Nativo& f)
        : email(f.spdNFe.get(), f.spdCTe.get(), rtm, [this](const QString& t, const QColor& c) { linhas << (c == Qt::red ? "R:" : "") + t; },
                [this] { ++reabilitacoes; })
    {
    }
    // Handed to the mailer by the constructor and written during a run: it starts empty, and the
    // test later reads the model path chosen from here.
    QString rtm;
    QStringList linhas;
    int reabilitacoes = 0;
    // Declared last because members are built in declaration order; the path and the list that it
    // and its callbacks use must exist first.
    edoc::EmailDocumentosEdoc email;
};

// Three runs over the same invoices: a manual re-send, the silent send after authorisation, and a
// failing DANFE export. They differ in which rows are taken, what is logged and whether an error
// leaves the call.
TEST_P(SelecaoEmailEdocDb, TheComponentsMailEachBillingAddressAndTheAttachmentsAreRemoved)
{
    nfe(1, 601, "A", 1, 1001, 1, nfeProcessada(chaveDe(601)));
    nfe(2, 602, "A", 1, 1004, 2, nfeProcessada(chaveDe(602)));
    // In D, yet mailed by the manual run: the mailer does not filter by state there. After
    // authorisation the same row is skipped.
    nfe(3, 603, "D", 1, 1001, 3, nfeProcessada(chaveDe(603)));
    auto g = nativo();
    TF_eDoc_Nativo& f = *g->form();
    {
        // Declared after the manager, so it is destroyed before the form whose components it uses.
        EmailNativo e(f);
        auto q = selecao({1.0, 2.0, 3.0});
        e.email.gerenciaReenvioemails(*q, false);
        const auto& emails = registro().emails();
        // 2 for 601, 0 for 602 and 2 for 603 give 4. ASSERT guards the indexed reads that follow.
        ASSERT_EQ(emails.size(), 4u) << "two for the first NF-e, none for the second, two for the third";
        EXPECT_EQ(emails[0].destinatario, QStringLiteral("a@cliente.test"));
        EXPECT_EQ(emails[1].destinatario, QStringLiteral("b@cliente.test"));
        // Both addresses of one invoice receive the same pair of files, so these may be removed
        // only after the last address has been served.
        EXPECT_EQ(emails[0].anexos, emails[1].anexos);
        EXPECT_EQ(emails[0].anexos, (QStringList{buscarPastaTemporaria() + chaveDe(601) + ".pdf", buscarPastaTemporaria() + chaveDe(601) + ".xml"}));
        EXPECT_EQ(emails[0].assunto, QStringLiteral("NOTA FISCAL ELETRÔNICA : 601"));
        EXPECT_EQ(emails[0].mensagem, QStringLiteral("Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica"));
        EXPECT_EQ(emails[0].servidor, QStringLiteral("smtp.frigo.test"));
        EXPECT_EQ(emails[0].porta, 587);
        EXPECT_EQ(emails[0].remetente, QStringLiteral("nfe@frigo.test"));
        EXPECT_TRUE(emails[0].senhaInformada);
        EXPECT_TRUE(emails[0].copia.isEmpty() && emails[0].copiaOculta.isEmpty());
        EXPECT_TRUE(e.linhas.contains(QStringLiteral("R:Não  existe email cadastrado para destinatário: Cliente 1004, nota :602")));
        EXPECT_TRUE(e.linhas.contains(QStringLiteral("! Nota: 601 ! Destinatário :Cliente 1001")));
        EXPECT_EQ(e.linhas.mid(0, 3), (QStringList{"Configurando envio de email...", "Carregando parâmetros...", "Enviando email..."}));
        EXPECT_FALSE(e.linhas.join('\n').contains(QStringLiteral("SmtpSegredo"))) << "the password goes only to the component";
        // No model was configured, so the mailer falls back to the template folder of the
        // component and uses that path for the DANFE export.
        EXPECT_EQ(e.rtm, f.spdNFe->DiretorioTemplates() + QStringLiteral("Danfe/retrato.rtm"));
        EXPECT_EQ(registro().envios(edoc::simulador::Operacao::Danfe).front().modelo, e.rtm);
        // The filter uses the prefix shared by the keys of `chaveDe`, so a leftover file of any of
        // the three invoices would be found.
        EXPECT_TRUE(QDir(buscarPastaTemporaria()).entryList(QDir::Files).filter(QStringLiteral("2326121122233300018155001")).isEmpty())
            << "the attachments are gone";
    }
    // Clears the record of the simulator; without it the counts below would include the mails and
    // exports of the first run.
    registro().limpa();
    {
        // after authorisation: only the NF-e in A, silently; a failing send leaves its red line
        EmailNativo e(f);
        // The failure is set before the run. It hits 601 at its first address, and b@ is not tried
        // afterwards, which is why no mail is recorded at all.
        registro().falha(edoc::simulador::Operacao::Email, QStringLiteral("Servidor SMTP recusou a conexão"));
        auto q = selecao({1.0, 2.0, 3.0});
        e.email.gerenciaReenvioemails(*q, true);
        // 601 and 602 are both in A, so both get a DANFE, although 602 turns out to have no
        // address. That gap is not logged in this mode, so the failure is the single line.
        EXPECT_EQ(registro().envios(edoc::simulador::Operacao::Danfe).size(), 2u) << "the NF-e in D is not mailed";
        ASSERT_EQ(registro().emails().size(), 0u) << "the first send failed and ended that NF-e; the second has no address";
        EXPECT_EQ(e.linhas, QStringList{QStringLiteral("R:Falha no envio do e-mail da nota 601: Servidor SMTP recusou a conexão")});
        EXPECT_EQ(e.reabilitacoes, 1);
    }
    registro().limpa();
    {
        // a failing DANFE export ends the walk
        EmailNativo e(f);
        registro().falha(edoc::simulador::Operacao::Danfe, QStringLiteral("Modelo do DANFE não encontrado"));
        auto q = selecao({1.0, 2.0});
        // In the manual run an export error leaves the call as an exception, unlike a failed send
        // after authorisation, which becomes a red line.
        EXPECT_THROW(e.email.gerenciaReenvioemails(*q, false), Error);
        // One attempt recorded: 602 was not reached after the failure of 601.
        EXPECT_EQ(registro().envios(edoc::simulador::Operacao::Danfe).size(), 1u);
        // The temporary files must be cleared on the way out by exception too.
        EXPECT_TRUE(QDir(buscarPastaTemporaria()).entryList(QDir::Files).filter(chaveDe(601)).isEmpty());
    }
}

// Three CT-e: 801 with role 3 in A, 802 with role 4 in A, and 803 with role 4 in P. The role picks
// the party, the state matters only after authorisation, and a DACTE error stays within its own
// document.
TEST_P(SelecaoEmailEdocDb, TheCTeGoesToThePartyOfItsTakerRoleAndAFailingDacteEndsOnlyThatCTe)
{
    auto g = nativo();
    TF_eDoc_Nativo& f = *g->form();
    // The rows are literals instead of table data, so the column names of the first SELECT state
    // what the mailer reads from its query.
    db::Query q(db());
    q.sql() << "SELECT 1 AS id_cte, 'A' AS situacao, 3 AS tomador_papel, '" + kChaveCTe + "' AS chave_acesso, 801 AS numero_documento,"
            << "       1 AS codigo_empresa, 1001 AS destinatario_id_entidade, 'Destinatário' AS destinatario_razao_social,"
            << "       1005 AS tomador_id_entidade, 'Tomador' AS tomador_razao_social, 0 AS remetente_id_entidade, '' AS remetente_razao_social,"
            << "       0 AS expedidor_id_entidade, '' AS expedidor_razao_social, 0 AS recebedor_id_entidade, '' AS recebedor_razao_social,"
            << "       :xml AS arquivo_cte"
            << "UNION ALL"
            << "SELECT 2, 'A', 4, '35240511222333000181570010000004571000004572', 802, 1, 1001, 'Destinatário', 1005, 'Tomador', 0, '', 0, '', 0, '',"
            << "       :xml2"
            << "UNION ALL"
            << "SELECT 3, 'P', 4, '35240511222333000181570010000004581000004578', 803, 1, 1001, 'Destinatário', 1005, 'Tomador', 0, '', 0, '', 0, '',"
            << "       :xml3";
    // Each row has its own parameter because the XML has to carry the key of that row.
    q.paramByName("xml").setAsString(cteProcessado());
    q.paramByName("xml2").setAsString(cteProcessado(QStringLiteral("35240511222333000181570010000004571000004572")));
    q.paramByName("xml3").setAsString(cteProcessado(QStringLiteral("35240511222333000181570010000004581000004578")));
    q.open();
    {
        EmailNativo e(f);
        e.email.gerenciaReenvioEmailsCte(q, true);
        const auto& emails = registro().emails();
        // 801 goes to the two addresses of 1001 and 802 to the one of the taker, which makes 3;
        // 803 is in P and is left out.
        ASSERT_EQ(emails.size(), 3u);
        EXPECT_EQ(emails[0].destinatario, QStringLiteral("a@cliente.test")) << "role 3: the recipient";
        EXPECT_EQ(emails[2].destinatario, QStringLiteral("tomador@pagador.test")) << "role 4: the taker";
        EXPECT_EQ(emails[0].componente, QStringLiteral("CTe"));
        EXPECT_EQ(emails[0].assunto, QStringLiteral("Envio de Conhecimento Transporte Eletrônico CT-e: 801"));
        // For the CT-e the XML comes first among the attachments, whereas the NF-e lists the PDF
        // first.
        EXPECT_EQ(emails[0].anexos.front(), buscarPastaTemporaria() + kChaveCTe + ".xml");
        EXPECT_TRUE(e.linhas.isEmpty()) << "silent after authorisation";
    }
    registro().limpa();
    {
        EmailNativo e(f);
        registro().falha(edoc::simulador::Operacao::Dacte, QStringLiteral("DACTE indisponível"));
        // The same query, already walked to its end above, is passed again, so the mailer has to
        // return to the first row itself. The manual mode takes 803 as well: 801 fails, and 802
        // and 803 bring one mail each.
        e.email.gerenciaReenvioEmailsCte(q, false);
        EXPECT_EQ(registro().emails().size(), 2u) << "the second and third CT-e still mailed";
        EXPECT_EQ(e.linhas.front(), QStringLiteral("R:DACTE indisponível"));
        EXPECT_TRUE(e.linhas.contains(QStringLiteral("! CTe: 802 ! Destinatário :Tomador")));
    }
}

// The form runs as a modal dialog, so its steps sit in a scripted answer that only collects
// values; the assertions come after the dialog has closed.
TEST_P(SelecaoEmailEdocDb, TheLoadListSelectionCountsReDeliveriesAndTheFacadeMailsIt)
{
    exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, REENTREGA) VALUES (901, 1)");
    exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, REENTREGA) VALUES (902, 0)");
    // Invoices 11 and 12 go on load list 30 and 13 on load list 31. Only 11 belongs to order 901,
    // the re-delivery; the other two belong to order 902.
    const int ids[] = {11, 12, 13};
    for (int i = 0; i < 3; ++i) {
        nfe(ids[i], 700 + i, "A", 1, 1001, i, nfeProcessada(chaveDe(700 + i)));
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO,"
                            " SEQUENCIAL_PEDIDO) VALUES (%1, 1, %2, %3, %4)")
                 .arg(80 + i)
                 .arg(ids[i])
                 .arg(i == 2 ? 31 : 30)
                 .arg(i == 0 ? 901 : 902));
    }
    // The document number that the commitment term prints; it must come back as the id seen by the
    // recording printer.
    exec("UPDATE KAVRO_VEN.PARAMETROS SET ID_DOCUMENTO_TERMO_COMPROMISSO = 55 WHERE CODIGO_EMPRESA = 1");
    struct ImpressaoGravada {
        double id = 0;
        QString romaneios;
    };
    std::vector<ImpressaoGravada> impressoes;
    // Stands in for the printing form and notes the document id and the load lists instead of
    // printing.
    class ImprimeGravado : public printing::IImprimeDocumento {
    public:
        // Keeps a reference, so the vector must outlive every instance the factory makes; it is
        // declared before the factory for that reason.
        explicit ImprimeGravado(std::vector<ImpressaoGravada>& g) : g_(g) {}
        QObject* botaoVisualiza() override { return &v_; }
        QObject* botaoImprime() override { return &i_; }
        void ImprimeDocumentoSemTela(double ID, const db::Params& p, QObject*) override
        {
            // `findParam` is called on a parameter list received as const, hence the cast; the
            // value is read and stored as text at once, with nothing written back.
            g_.push_back({ID, const_cast<db::Params&>(p).findParam(QStringLiteral("SEQUENCIAL_ROMANEIO"))->value().toString()});
        }
        void VisualizaDocumentoSemTela(double, const db::Params&, QObject*) override {}

    private:
        std::vector<ImpressaoGravada>& g_;
        QObject v_, i_;
    };
    // While this object lives, a request for the printing interface gets the recording class.
    framework::ScopedFormFactory<printing::IImprimeDocumento> fabrica(
        [&impressoes](QWidget*) { return std::make_unique<ImprimeGravado>(impressoes); });

    // Key 14 holds the load lists that `Q_Romaneio` reads, so they have to be in place before the
    // manager opens that list.
    core::insereClausulaIn(14, 30.0);
    core::insereClausulaIn(14, 31.0);
    ui::ScopedScriptedDialogs dialogs;
    QStringList chaves, chavesDeNovo, avisos;
    // Starts at -1, so a dialog answer that never ran cannot pass for a real count or load list.
    int reentregas = -1, romaneioAtual = -1;
    QPoint preview, imprime, rotulo;
    QString textoRotulo;
    bool encerraVisivel = true;
    // The answer is registered before the form opens and is found by the dialog's name; the cast
    // inside relies on that name belonging to the native manager.
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<TF_eDoc_Nativo&>(d);
        romaneioAtual = f.v_sequencial_romaneio_selecionado;
        // only the first and the third rows marked: the first is a re-delivery
        for (f.Q_Romaneio->first(); !f.Q_Romaneio->eof(); f.Q_Romaneio->next()) {
            f.Q_Romaneio->edit();
            // Marks 11 and 13 and unmarks 12, which leaves one marked row on each load list.
            f.Q_Romaneio->fieldByName(QStringLiteral("SEL")).setValue(f.Q_Romaneio->fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger() == 12 ? 0 : 1);
            f.Q_Romaneio->post();
        }
        const auto chavesSelecao = [&f] {
            QStringList r;
            // The pointer is used without being freed, as the query stays with the form. It is
            // read from where it stands, so `selecionarNFe` has to return it on its first row.
            db::Query* s = f.selecionarNFe();
            for (; !s->eof(); s->next())
                r << s->fieldByName(QStringLiteral("id_nota_fiscal")).asString();
            return r;
        };
        chaves = chavesSelecao();
        // Read between the two calls, so it is the count of a single selection: of the marked
        // rows, only invoice 11 is a re-delivery.
        reentregas = f.V_QtdeReentradaSelecionado;
        chavesDeNovo = chavesSelecao();
        // the commitment term prints the two load lists of the marked rows
        f.btnTermoCompromisso->click();
        // re-send from the load list: the confirmation, then two e-mails per marked NF-e
        dialogs.answer(ui::Button::Yes);
        f.btnReenviaEmail->click();
        avisos = dialogs.texts();
        // the tab set-up after a change of tab
        f.PageControl1->setCurrentWidget(f.TabSheetNFe);
        f.PageControl1->setCurrentWidget(f.TabSheetRomaneio);
        preview = f.btnPreview->pos();
        imprime = f.btnImprime->pos();
        rotulo = f.LblDanfeDacte->pos();
        textoRotulo = f.LblDanfeDacte->text();
        // Asks about visibility relative to the form, so the answer does not depend on whether the
        // form itself is on screen.
        encerraVisivel = f.btnEncerra->isVisibleTo(&f);
        return 0;
    });
    auto g = nativo();
    // Runs the whole scripted answer before it returns, so the variables below are filled from
    // here on.
    g->gerenciarRomaneio();
    EXPECT_EQ(chaves, (QStringList{"11", "13"}));
    EXPECT_EQ(chavesDeNovo, chaves) << "each call rebuilds from scratch";
    EXPECT_EQ(reentregas, 1);
    EXPECT_EQ(romaneioAtual, 30);
    ASSERT_EQ(impressoes.size(), 1u);
    EXPECT_EQ(impressoes[0].id, 55);
    // One print holds both load lists, separated by a line break, not one print for each.
    EXPECT_EQ(impressoes[0].romaneios, QStringLiteral("30\r\n31"));
    EXPECT_EQ(avisos, QStringList{QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?")});
    // Two marked invoices with two addresses each; the unmarked 12 would have raised it to 6.
    EXPECT_EQ(registro().emails().size(), 4u);
    EXPECT_EQ(rotulo.x(), 273);
    EXPECT_EQ(textoRotulo, QStringLiteral("DAMDFE"));
    EXPECT_EQ(preview.x(), 273);
    EXPECT_EQ(imprime.x(), 273 + 75 + 5);
    EXPECT_FALSE(encerraVisivel);
}

// The baseline leaves the document parameter unset, so the term must stop with a warning that
// tells the user where to set it.
TEST_P(SelecaoEmailEdocDb, TheCommitmentTermWithoutItsDocumentWarns)
{
    nfe(11, 700, "A");
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO) VALUES (80, 1, 11, 30)");
    auto g = nativo();
    TF_eDoc_Nativo& f = *g->form();
    core::insereClausulaIn(14, 30.0);
    f.Q_Romaneio->open();
    ui::ScopedScriptedDialogs dialogs;
    // The handler is called directly instead of clicking the button, so that Abort reaches the
    // assertion without passing through Qt's signal delivery.
    EXPECT_THROW(f.btnTermoCompromissoClick(), Abort);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("É necessário parametrizar o documento referente ao Termo de Compromisso nos "
                                                          "Parâmetros Comerciais aba Faturamento. Verifique!")});
}

// Two invoices on one load list with different exit dates: 11 in normal emission on 10/12, and 12
// in contingency on 09/12. Only 10/12 is an open invoicing date.
TEST_P(SelecaoEmailEdocDb, TheLoadListsInvoicingDateIsCheckedOnlyWithTheControlOnAndInNormalEmission)
{
    nfe(11, 700, "D", 1);
    nfe(12, 701, "D", 2);
    dataSaida(11, QDate(2026, 12, 10));
    dataSaida(12, QDate(2026, 12, 9));
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO) VALUES (80, 1, 11, 30)");
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO) VALUES (81, 1, 12, 30)");
    dataFaturamento(1, QDate(2026, 12, 10), QStringLiteral("A"));
    auto g = nativo();
    TF_eDoc_Nativo& f = *g->form();
    core::insereClausulaIn(14, 30.0);
    f.Q_Romaneio->open();
    ui::ScopedScriptedDialogs dialogs;
    // With the control off, even a date without any row must pass, so the date given here is not
    // looked at.
    f.parametroControleDataFaturamento(0, QStringLiteral("01/01/2020"), 1);
    EXPECT_NO_THROW(f.validarDataFaturamentoRomaneio()) << "control off";
    // 11 matches 10/12. 12 left on 09/12 and would be refused if it were compared, so passing
    // shows that the row in contingency is skipped.
    f.parametroControleDataFaturamento(1, QStringLiteral("10/12/2026"), 1);
    EXPECT_NO_THROW(f.validarDataFaturamentoRomaneio()) << "the contingency row's date is not checked";
    EXPECT_TRUE(dialogs.shown().empty());
    // 9 December has no row in the control table, so invoice 11 now fails on the date not being
    // open, before its exit date is compared.
    f.parametroControleDataFaturamento(1, QStringLiteral("09/12/2026"), 1);
    EXPECT_THROW(f.validarDataFaturamentoRomaneio(), Abort);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Operação não permitida! A Data de Faturamento escolhida não foi aberta! ")});
}

// The marked row decides how the dialog opens: the invoice in D can be edited and saved, the one
// in C is shown read-only and keeps its text.
TEST_P(SelecaoEmailEdocDb, TheObservationDialogGetsTheFirstRowsStateAndTypeAndSavesItsRow)
{
    nfe(1, 901, "D");
    nfe(2, 902, "C");
    for (int i = 1; i <= 2; ++i)
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO, OBSERVACOES_CORPO)"
                            " VALUES (%1, 1, %1, 30, 'Antes %1')")
                 .arg(i));
    core::insereClausulaIn(14, 30.0);
    struct Caso {
        int marcada;
        bool somenteLeitura;
    } const casos[] = {{1, false}, {2, true}};
    for (const Caso& c : casos) {
        ui::ScopedScriptedDialogs dialogs;
        QString tipoLido, textoLido;
        bool leitura = false;
        // Picked by dialog type. The text is read before it is changed, so the later check on it
        // proves which row was loaded.
        dialogs.answerDialog<edoc::TF_eDocObservacao>([&](edoc::TF_eDocObservacao& o) {
            leitura = o.DBMemo1->isReadOnly();
            textoLido = o.DBMemo1->toPlainText();
            if (!leitura) {
                o.DBMemo1->setPlainText(QStringLiteral("Entregar pela manhã"));
                // Saving goes through the dialog's own handler; setting the text of the box alone
                // is not taken as saved.
                o.B_GravaClick(nullptr);
            }
            return 0;
        });
        // A fresh manager for each case, so marks and the open list of the first do not carry
        // over. The load list under key 14 was inserted once and serves both.
        auto g = nativo();
        TF_eDoc_Nativo& f = *g->form();
        f.Q_Romaneio->open();
        f.PageControl1->setCurrentWidget(f.TabSheetRomaneio);
        for (f.Q_Romaneio->first(); !f.Q_Romaneio->eof(); f.Q_Romaneio->next()) {
            f.Q_Romaneio->edit();
            // Exactly one row is marked, so the first row of the selection is the one under test.
            f.Q_Romaneio->fieldByName(QStringLiteral("SEL")).setValue(f.Q_Romaneio->fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger() == c.marcada ? 1 : 0);
            f.Q_Romaneio->post();
        }
        f.observacoes();
        EXPECT_EQ(leitura, c.somenteLeitura) << c.marcada;
        EXPECT_EQ(textoLido, QStringLiteral("Antes %1").arg(c.marcada));
        // Read from the table and not from the form: 'Antes 2' must survive the read-only visit,
        // while the edited text must have reached the database for row 1.
        EXPECT_EQ(valor(QStringLiteral("SELECT OBSERVACOES_CORPO FROM KAVRO_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = %1").arg(c.marcada)).toString(),
                  c.somenteLeitura ? QStringLiteral("Antes 2") : QStringLiteral("Entregar pela manhã"));
    }
}

// The fake service reports the mode and the environment. FSDA moves the form to contingency, while
// the normal mode must leave the mode box and the reason box as they were.
TEST_P(SelecaoEmailEdocDb, TheServicesCTeModeSwitchesTheBoxOnlyInFSDA)
{
    FakeEdocService servico;
    // The same group, user and password as in the seeded parameters; the manager connects with
    // those.
    servico.defineCredenciais(QStringLiteral("11222333000181"), QStringLiteral("FRIGO"), QStringLiteral("edoc"), QStringLiteral("Segredo#1"));
    // The port is known only once the fake is running, so it is written here, before the form
    // reads its parameters.
    exec(QStringLiteral("UPDATE KAVRO_NFE.PARAMETROS SET EDOC_PORTA = %1 WHERE CODIGO_EMPRESA = 1").arg(servico.porta()));
    nfe(10, 1000, "A");
    auto g = nativo();
    TF_eDoc_Nativo& f = *g->form();
    f.Q_NFe->paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(10);
    f.Q_NFe->open();
    f.abrirParametros();
    // Fills the mode box; setting the index on an empty box would have no effect.
    f.carregarModosNFe();
    // A known starting point, index 0 with the reason box hidden, so that the switch to index 1
    // further down can only come from the call.
    f.comboModo->setCurrentIndex(0);
    f.GroupBoxMotivoContingencia->setVisible(false);
    EXPECT_EQ(f.retornaModoCTe(), QStringLiteral("NORMAL"));
    EXPECT_EQ(f.comboModo->currentIndex(), 0);
    EXPECT_FALSE(f.GroupBoxMotivoContingencia->isVisibleTo(&f));
    servico.defineModo(QStringLiteral("cte"), QStringLiteral("FSDA"));
    // Emptied so that the environment text checked below must have been written by this call and
    // not left by the one before.
    f.lblAmbiente->setText(QString());
    EXPECT_EQ(f.retornaModoCTe(), QStringLiteral("CONTINGENCIA"));
    EXPECT_EQ(f.lblAmbiente->text(), QStringLiteral("Homologação"));
    EXPECT_EQ(f.comboModo->currentIndex(), 1);
    EXPECT_TRUE(f.GroupBoxMotivoContingencia->isVisibleTo(&f));
    // Changes only the environment: the mode stays in contingency and the label follows the
    // service on the next call.
    servico.defineAmbiente(QStringLiteral("Producao"));
    EXPECT_EQ(f.retornaModoCTe(), QStringLiteral("CONTINGENCIA"));
    EXPECT_EQ(f.lblAmbiente->text(), QStringLiteral("Produção"));
}

// Each look-up is tried with a row that has a category and with one that lacks it; the missing
// case must give an empty text or 0, not an error.
TEST_P(SelecaoEmailEdocDb, TheLookUpsReadTheCategories)
{
    exec("INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, IDENTIFICACAO_PERFIL, GERA_DOC_SEM_VALIDADE_FISCAL)"
         " VALUES (5, 'Venda', 'ATACADO', 1)");
    // The PDV schema has its own category table, so the codes of the two tables are independent; 6
    // exists here and 99 nowhere.
    exec("INSERT INTO KAVRO_PDV.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, IDENTIFICACAO_PERFIL) VALUES (6, 'Balcão', 'VAREJO')");
    exec("INSERT INTO KAVRO_FIS.CATEGORIA_CTE (ID_CATEGORIA_CTE, DESCRICAO, DOCUMENTO_EMITIDO_FORA_SISTEMA) VALUES (7, 'Terceiros', 1)");
    exec("INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, ID_CATEGORIA_CTE) VALUES (70, 1, 7)");
    // A CT-e without a category must count as issued inside the system, that is 0.
    exec("INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA) VALUES (71, 1)");
    nfe(1, 1, "A");
    nfe(2, 2, "A");
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET CATEGORIA = 5 WHERE ID_NOTA_FISCAL = 1");
    // The category is set on the invoice and on its outgoing note alike, so both look-ups by
    // invoice id find category 5.
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (1, 1, 1, 5)");
    EXPECT_EQ(edoc::identificacaoPerfilNFe(1), QStringLiteral("ATACADO"));
    EXPECT_EQ(edoc::identificacaoPerfilNFe(2), QString());
    EXPECT_EQ(edoc::identificacaoPerfilCategoriaPDV(6), QStringLiteral("VAREJO"));
    EXPECT_EQ(edoc::identificacaoPerfilCategoriaPDV(99), QString());
    EXPECT_EQ(edoc::geraDocSemValidadeFiscal(1), 1);
    EXPECT_EQ(edoc::geraDocSemValidadeFiscal(2), 0);
    EXPECT_EQ(edoc::cteEmitidoForaSistema(70), 1);
    EXPECT_EQ(edoc::cteEmitidoForaSistema(71), 0);
}

// Three separate parts on one form: the DANFE model path, the emission mode stamped on the
// invoice, and the load list with its export.
TEST_P(SelecaoEmailEdocDb, TheFormStampsTheModeReadsItsDanfeModelAndExportsTheLoadList)
{
    nfe(10, 1000, "D");
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO) VALUES (80, 1, 10, 30)");
    auto g = nativo();
    TF_eDoc_Nativo& f = *g->form();
    f.Q_NFe->paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(10);
    f.Q_NFe->open();

    // the DANFE model: the company's, or the component's template folder
    f.abrirParametros();
    EXPECT_EQ(f.Caminho_RTM, f.spdNFe->DiretorioTemplates() + QStringLiteral("Danfe/retrato.rtm"));
    // The form keeps what it read, so the parameters must be loaded again after this update for
    // the new paths to show.
    exec("UPDATE KAVRO_NFE.PARAMETROS SET ARQUIVO_RTM = '/modelos/danfe.rtm', ARQUIVO_LOGO = '/modelos/logo.png' WHERE CODIGO_EMPRESA = 1");
    f.abrirParametros();
    EXPECT_EQ(f.Caminho_RTM, QStringLiteral("/modelos/danfe.rtm"));
    EXPECT_EQ(f.Caminho_Logo, QStringLiteral("/modelos/logo.png"));

    // the mode of the box stamped on the NF-e with the reason
    f.carregarModosNFe();
    // Searched by text because the position depends on what the box was filled with. Without a
    // match the result is -1, and the ASSERT stops the test before it selects nothing.
    const int contingencia = f.comboModo->findText(QStringLiteral("SVC"), Qt::MatchContains);
    ASSERT_GE(contingencia, 0);
    f.comboModo->setCurrentIndex(contingencia);
    // The reasons come as a text with ';' as separator; the stored reason below must be without
    // it.
    f.carregarMotivosContingencia(QStringLiteral("Queda de energia;"));
    f.ComboBoxMotivoContingencia->setCurrentIndex(0);
    edoc::TNFe documento;
    documento.id_nota = 10;
    // Writes to two places: the description goes into the document in memory, while form code and
    // reason go into the row of invoice 10.
    f.aplicarFormaEmissaoNFe(documento);
    EXPECT_EQ(documento.descricaoFormaEmissao, edoc::formaEmissaoNFe(f.comboModo->currentText()).descricao);
    // The expected code is derived from the text chosen in the box, so the test holds for
    // whichever SVC entry was found first.
    EXPECT_EQ(valor(QStringLiteral("SELECT FORMA_EMISSAO FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 10")).toInt(),
              edoc::formaEmissaoNFe(f.comboModo->currentText()).codigo);
    EXPECT_EQ(valor(QStringLiteral("SELECT JUSTIFICATIVA_CONTINGENCIA FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 10")).toString(),
              QStringLiteral("Queda de energia"));

    // the load list's formats and its export
    core::insereClausulaIn(14, 30.0);
    f.Q_Romaneio->open();
    EXPECT_EQ(f.Q_Romaneio->fieldByName(QStringLiteral("VALOR_TOTAL")).displayFormat, QStringLiteral("#,0.00"));
    EXPECT_EQ(f.Q_Romaneio->fieldByName(QStringLiteral("PESO_BRUTO")).displayFormat, QStringLiteral("#,0.000"));
    // The folder and the exported file are removed when this goes out of scope, so nothing is left
    // between runs.
    QTemporaryDir pasta;
    const QString planilha = pasta.filePath(QStringLiteral("romaneio.xlsx"));
    ui::ScopedScriptedDialogs dialogs;
    // The path has to be queued before the export asks for it.
    dialogs.answerFile(planilha);
    f.btnExportaRomaneioExcelClick();
    EXPECT_TRUE(QFileInfo::exists(planilha));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Exportação do grid concluída.")});
}

} // namespace

// Supplies the parameters for the TEST_P cases above; without an instantiation they have nothing
// to run with.
KAVRO_DB_TEST_SUITE(SelecaoEmailEdocDb);

} // namespace kavro::test
