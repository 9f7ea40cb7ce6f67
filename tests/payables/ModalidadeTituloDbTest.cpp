// The payment-modality row: Q_Titulo_Modalidade with its fall-backs and totals, the defaults of a new
// row, the rules on post as one table, and what the modality form saves besides the row.
#include "TitulosPagarTeste.h"

#include "payables/ModalidadeFornecedor.h"
#include "payables/ModalidadeTitulo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/StatementFaults.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DialogService.h"

#include <functional>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::payables;
using ui::MessageKind;

// Runs the modality functions against a real database without any form. SetUp stores banks,
// suppliers 10 and 11 and three titles, and lets montaTituloModalidade and montaTotalModalidade
// prepare the queries; each test then adds its rows, calls abre with a title and works on the
// current row of q.
class ModalidadeTituloDb : public TitulosPagarTeste {
protected:
    void SetUp() override
    {
        // The base SetUp may skip the test, which only ends the base method; without the check
        // below the inserts would still run.
        TitulosPagarTeste::SetUp();
        if (IsSkipped())
            return;
        for (const char* b : {"(1, 'Banco do Brasil', 'CNAB 240')", "(33, 'Santander', 'CNAB 240')", "(237, 'Bradesco', 'CNAB 240')",
                              "(341, 'Itaú', 'CNAB 240')", "(399, 'HSBC', 'CNAB 240')", "(409, 'Unibanco', 'CNAB 240')",
                              "(756, 'Sicoob', 'CNAB 240')"})
            exec(QStringLiteral("INSERT INTO KAVRO_FIN.BANCO (CODIGO_BANCO, NOME, LEIAUTE_PAGFOR) VALUES %1").arg(QLatin1String(b)));
        // Supplier 10 has everything a row can fall back on: an account at bank 237, both check
        // digits, a person type, an account type and a PIX key of type 03.
        exec("UPDATE KAVRO_MAT.FORNECEDOR SET CODIGO_BANCO = 237, CODIGO_AGENCIA = '1234', DIGITO_AGENCIA = '3',"
             " CONTA_CORRENTE_FORNECEDOR = '123456', DIGITO_CONTA_CORRENTE = '0', TIPO_PESSOA = 'J', TIPO_CONTA = '2',"
             " TIPO_CHAVE = '03', CHAVE_PIX = '11144477735', ID_ENTIDADE = 500 WHERE CODIGO_FORNECEDOR = 10");
        // Supplier 11 is tied to entity 501, whose accounts follow out of key order. The expected
        // one is key 3, bank 341: key 2 is lower but inactive, and key 4 is active and inserted
        // first but higher. Taking the wrong account therefore shows as bank 1 or bank 33.
        exec("UPDATE KAVRO_MAT.FORNECEDOR SET ID_ENTIDADE = 501 WHERE CODIGO_FORNECEDOR = 11");
        // the entity's accounts: an inactive one first, then two active ones
        for (const char* c : {"(4, 501, 501, 33, '3333', '3', '33', '3', 1)", "(2, 501, 501, 1, '1111', '1', '11', '1', 0)",
                              "(3, 501, 501, 341, '7777', '7', '77', '7', 1)"})
            exec(QStringLiteral("INSERT INTO KAVRO_FIN.CONTA_CORRENTE_ENTIDADE (ID_CONTA_CORRENTE_ENTIDADE, ID_ENTIDADE,"
                                " ID_ENTIDADE_FAVORECIDO, CODIGO_BANCO, AGENCIA, DIGITO_AGENCIA, CONTA, DIGITO_CONTA, ATIVA) VALUES %1")
                     .arg(QLatin1String(c)));
        // Key 7 is the one the bank 756 cases put into ID_PARAMETRO_PAGAMENTO_INSS.
        exec("INSERT INTO KAVRO_RH.PARAMETRO_PAGAMENTO_INSS (ID_PARAMETRO_PAGAMENTO_INSS, CODIGO, DESCRICAO) VALUES (7, '2100', 'Empresas')");
        titulo(1, 1000, "2026-06-10");
        titulo(2, 500, "2026-06-10");
        // Title 2 moves to supplier 11, so opening it exercises the fall-back to the entity's
        // account.
        exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET CODIGO_FORNECEDOR = 11 WHERE SEQUENCIAL_TITULO_PAGAR = 2");
        titulo(3, 1000, "2026-06-10");
        montaTituloModalidade(q, upd);
        montaTotalModalidade(total);
    }

    void linha(int id, int tituloChave, double valor, const QString& colunas = {}, const QString& valores = {})
    {
        // The extra columns and values are SQL text and must match one to one. Each gets its
        // leading comma only when it is not empty, so a call without them still gives a valid
        // statement with the three fixed columns.
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, VALOR%1)"
                            " VALUES (%2, %3, %4%5)")
                 .arg(colunas.isEmpty() ? QString() : QStringLiteral(", ") + colunas)
                 .arg(id)
                 .arg(tituloChave)
                 .arg(valor)
                 .arg(valores.isEmpty() ? QString() : QStringLiteral(", ") + valores));
    }
    void retorno(int id, int modalidade, const char* r)
    {
        // The return is always tied to title 3, so modalidade has to be a row of that title. The
        // totals count a row with \"R\" as rejected and one with \"O\" as liquidated.
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.ITEM_PAGAMENTO_ELETRONICO (ID_ITEM_PAGAMENTO_ELETRONICO, SEQUENCIAL_TITULO_PAGAR,"
                            " ID_TITULO_PAGAR_MODALIDADE, RETORNO) VALUES (%1, 3, %2, '%3')")
                 .arg(id)
                 .arg(modalidade)
                 .arg(QLatin1String(r)));
    }
    void pagamento(int id, int modalidade, double valor)
    {
        // The link to the modality row is what makes that row count as settled in the totals.
        // Gross and net are the same amount, since %3 is used twice, and the title is always 3.
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.PAGAMENTO_TITULO (ID_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE,"
                            " VALOR_BRUTO, VALOR_LIQUIDO) VALUES (%1, 3, %2, %3, %3)")
                 .arg(id)
                 .arg(modalidade)
                 .arg(valor));
    }
    // The title's rows, 400 unsettled, 100 rejected, 200 settled, 300 liquidated by the bank.
    void linhasComRetornos()
    {
        // Each row falls in one class only and the amounts all differ, so a wrong sum tells which
        // class was counted or left out.
        linha(30, 3, 400);
        linha(31, 3, 100);
        retorno(1, 31, "R");
        linha(32, 3, 200);
        pagamento(1, 32, 200);
        linha(33, 3, 300);
        retorno(2, 33, "O");
    }
    void abre(double chave)
    {
        // Closing first makes the next open read again with the new key; it also drops the
        // position, so a test that needs a certain row has to move to it afterwards.
        q.close();
        q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(chave);
        q.open();
    }
    QVariant campo(const char* nome) { return q.fieldByName(QLatin1String(nome)).value(); }
    QString texto(const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); }
    void validacao(const char* v)
    {
        // The text goes into the statement unquoted, so \"NULL\" stores a real null. There is no
        // WHERE: the switch changes for every row of the table.
        exec(QStringLiteral("UPDATE KAVRO.CONFIG_KAVRO SET VALIDAR_CNPJ_CPF = %1").arg(QLatin1String(v)));
    }

    db::Query q{QStringLiteral("Data_Base")};
    db::UpdateSQL upd;
    db::Query total{QStringLiteral("Data_Base")};
};

// The fall-back works field by field, not row by row: a row may keep its own bank and account and
// still take a missing digit from the supplier. Title 1 shows the row and the supplier, title 2
// the entity.
TEST_P(ModalidadeTituloDb, FallBacksFromTheRowTheSupplierAndTheEntitysFirstActiveAccount)
{
    // Row 10 brings bank, agency, account and PIX key but no check digits, which leaves those to
    // the supplier.
    linha(10, 1, 100, "CODIGO_BANCO_FORNECEDOR, CODIGO_AGENCIA_FORNECEDOR, CONTA_CORRENTE_FORNECEDOR, TIPO_CHAVE, CHAVE_PIX",
          "1, 55, '999', '04', 'chave'");
    linha(11, 1, 200);
    linha(20, 2, 50);
    abre(1);
    // The checks below read the rows by position, first 10 and then 11, so a wrong count has to
    // stop the test here.
    ASSERT_EQ(q.recordCount(), 2);
    // the row's own values; the field of the name is the first one, with the fall-back
    EXPECT_EQ(campo("CODIGO_BANCO_FORNECEDOR").toDouble(), 1);
    EXPECT_EQ(texto("CODIGO_AGENCIA_FORNECEDOR"), QStringLiteral("55"));
    EXPECT_EQ(texto("CONTA_CORRENTE_FORNECEDOR"), QStringLiteral("999"));
    // The agency 55 is the row's own, yet its digit 3 is that of supplier 10, because the row
    // holds none.
    EXPECT_EQ(texto("DIGITO_AGENCIA_FORNECEDOR"), QStringLiteral("3"));
    EXPECT_EQ(texto("TIPO_CHAVE"), QStringLiteral("04"));
    EXPECT_EQ(texto("BANCO_CREDITO"), QStringLiteral("Banco do Brasil"));
    q.next();
    // Row 11 stores only its amount, so all the account data seen here is supplier 10's.
    EXPECT_EQ(campo("CODIGO_BANCO_FORNECEDOR").toDouble(), 237);
    EXPECT_EQ(texto("CODIGO_AGENCIA_FORNECEDOR"), QStringLiteral("1234"));
    EXPECT_EQ(texto("CONTA_CORRENTE_FORNECEDOR"), QStringLiteral("123456"));
    EXPECT_EQ(texto("DIGITO_CONTA_FORNECEDOR"), QStringLiteral("0"));
    EXPECT_EQ(texto("TIPO_PESSOA_FAVORECIDO"), QStringLiteral("J"));
    EXPECT_EQ(texto("CHAVE_PIX"), QStringLiteral("11144477735"));
    EXPECT_TRUE(q.fieldByName(QStringLiteral("BANCO_CREDITO")).isNull());   // the stored bank's name
    // a save writes the fall-back into the row
    q.edit();
    // Only the amount is changed, but the fall-back values the query shows are written along with
    // it.
    q.fieldByName(QStringLiteral("VALOR")).setAsFloat(250);
    q.post();
    q.applyUpdates();
    q.commitUpdates();
    // These checks read the table and not q. Before the save the bank column of row 11 was empty;
    // now it holds 237, so a later change of the supplier's account no longer reaches this row.
    EXPECT_EQ(valor("SELECT CODIGO_BANCO_FORNECEDOR FROM KAVRO_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = 11").toDouble(), 237);
    EXPECT_EQ(valor("SELECT CODIGO_AGENCIA_FORNECEDOR FROM KAVRO_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = 11").toDouble(), 1234);
    EXPECT_EQ(valor("SELECT CHAVE_PIX FROM KAVRO_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = 11").toString(), "11144477735");
    // a supplier without an account: the first active account of its entity by key
    abre(2);
    ASSERT_EQ(q.recordCount(), 1);
    // The entity's account gives bank, agency and account, but no PIX key: TIPO_CHAVE stays null
    // for supplier 11.
    EXPECT_EQ(campo("CODIGO_BANCO_FORNECEDOR").toDouble(), 341);
    EXPECT_EQ(texto("CODIGO_AGENCIA_FORNECEDOR"), QStringLiteral("7777"));
    EXPECT_EQ(texto("CONTA_CORRENTE_FORNECEDOR"), QStringLiteral("77"));
    EXPECT_TRUE(q.fieldByName(QStringLiteral("TIPO_CHAVE")).isNull());
}

// The two queries sum differently. The row query gives the gross, rejected and bank-liquidated
// sums as fields of its rows, while reabreTotalModalidade leaves rejected rows out and reports
// what payments have settled.
TEST_P(ModalidadeTituloDb, TotalsCountReturnsAndSettledRows)
{
    linhasComRetornos();
    // If a sum were not limited to its title, this 999 would show up in it.
    linha(40, 1, 999);   // another title's
    abre(3);
    ASSERT_EQ(q.recordCount(), 4);
    // 400 + 100 + 200 + 300: rejected and settled rows are both part of this sum.
    EXPECT_DOUBLE_EQ(campo("VALOR_TOTAL_LANCADO").toDouble(), 1000);
    EXPECT_DOUBLE_EQ(campo("VALOR_TOTAL_REJEITADO").toDouble(), 100);
    // Only row 33, with return \"O\", counts here; the 200 paid through PAGAMENTO_TITULO does not.
    EXPECT_DOUBLE_EQ(campo("VALOR_TOTAL_LIQUIDADO").toDouble(), 300);
    const TotaisModalidade t = reabreTotalModalidade(total, 3);
    // 1000 less the rejected 100. The settled 200 is still inside this 900 and is given apart as
    // valorBaixado, so a caller has to subtract it to get what is still pending.
    EXPECT_DOUBLE_EQ(t.valorTotal, 900);
    EXPECT_DOUBLE_EQ(t.valorBaixado, 200);
    // Title 77 has no rows; the sums come back as zero, so callers can calculate with them
    // directly.
    const TotaisModalidade vazio = reabreTotalModalidade(total, 77);
    EXPECT_DOUBLE_EQ(vazio.valorTotal, 0);
    EXPECT_DOUBLE_EQ(vazio.valorBaixado, 0);
    EXPECT_DOUBLE_EQ(valorDescobertoModalidades(1000, 50, 1000, 100), 50);
}

// The default amount is what the title still has to cover, and the key comes from the sequence
// before anything is posted. The last part removes that sequence and therefore has to stay at the
// end of the test.
TEST_P(ModalidadeTituloDb, ANewRowTakesWhatIsLeftOfTheTitle)
{
    linha(30, 3, 400);
    linha(31, 3, 100);
    retorno(1, 31, "R");
    linha(32, 3, 200);
    pagamento(1, 32, 200);
    abre(3);
    TituloDaModalidade titulo;
    titulo.sequencial = 3;
    titulo.codigoFornecedor = 10;
    titulo.VALOR_ATUALIZADO = 1000;
    q.insert();
    // q must already be in insert, since novaModalidade fills the current row. The totals come
    // through a callback, which lets the test read them from the same database rows it has just
    // added.
    novaModalidade(q, titulo, [&] { return reabreTotalModalidade(total, 3); });
    EXPECT_GT(campo("ID_TITULO_PAGAR_MODALIDADE").toDouble(), 0);
    EXPECT_EQ(campo("SEQUENCIAL_TITULO_PAGAR").toDouble(), 3);
    EXPECT_EQ(texto("MODALIDADE_PAGAMENTO"), QStringLiteral("01"));
    EXPECT_EQ(texto("DESCRICAO_MODALIDADE"), QStringLiteral("Crédito Conta Corrente"));
    // The rows that count add up to 400 + 200 = 600, as the rejected 100 is left out. Of these,
    // 200 is settled, so 400 is pending and 1000 - 400 = 600 is proposed.
    EXPECT_DOUBLE_EQ(campo("VALOR").toDouble(), 600);
    for (const char* c : {"VALOR_RECEITA_BRUTA_ACUMULADA", "PAGAMENTO_FGTS", "VALOR_OUTRAS_ENTIDADES"})
        EXPECT_EQ(campo(c).toDouble(), 0) << c;
    EXPECT_EQ(campo("CODIGO_INDICE").toDouble(), 1);
    // Taken from supplier 10, whose TIPO_CONTA was set to 2 in SetUp.
    EXPECT_EQ(texto("TIPO_CONTA"), QStringLiteral("2"));
    // The unsaved row is dropped, so the next insert starts from an empty one.
    q.cancel();
    titulo.codigoFornecedor = 11;
    q.insert();
    // An empty callback is allowed and means that nothing is subtracted: the amount is then the
    // whole 1000. For supplier 11, which SetUp gives no account type, TIPO_CONTA becomes 1.
    novaModalidade(q, titulo, {});
    EXPECT_EQ(texto("TIPO_CONTA"), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(campo("VALOR").toDouble(), 1000);
    q.cancel();

    // The sequence is a database object on PostgreSQL and a row of kavro__sequences otherwise, so
    // each kind is removed in its own way.
    if (isPostgres())
        db().execNative("DROP SEQUENCE kavro_fin.sq_titulo_pagar_modalidade");
    else
        db().execNative("DELETE FROM kavro__sequences WHERE name = 'kavro_fin.sq_titulo_pagar_modalidade'");
    q.insert();
    try {
        novaModalidade(q, titulo, {});
        // Reached only when nothing was thrown; without it the test would pass although the error
        // never came.
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sequence KAVRO_FIN.SQ_TITULO_PAGAR_MODALIDADE não existe!"));
    }
}

// One case of the rules on post: the row as it is filled, the title, the layout and what comes out.
struct CasoRegra {
    const char* nome;
    std::function<void(db::Query&)> preenche;
    // An empty value means that the rules accept the row; otherwise kind, text and focus field all
    // have to match.
    ResultadoModalidade esperado;
    // Looks at the row after the rules have run and before it is cancelled, for values the rules
    // change or clear. The cases fill this struct by position, so one that gives a title, layout
    // or totals has to pass {} here when it has nothing to look at.
    std::function<void(db::Query&)> confere = {};
    // Sequence and supplier first, then four amounts. The equal amounts keep the limit and slip
    // rules quiet in cases about something else.
    TituloDaModalidade titulo = {3, 10, 1000, 1000, 1000, 1000};
    QString leiaute = QStringLiteral("CNAB 240");
    TotaisModalidade totais = {};
};

void campos(db::Query& q, std::initializer_list<std::pair<const char*, QVariant>> valores)
{
    // Fields are set in list order and q has to be in insert or edit. A QVariant() empties the
    // field, which several cases use to remove a value set earlier.
    for (const auto& [c, v] : valores)
        q.fieldByName(QLatin1String(c)).setValue(v);
}

// Without foco the refusal names no field, and the table checks that campoFoco is then empty.
RecusaModalidade aviso(const QString& t, const QString& foco = {}) { return {MessageKind::Warning, t, foco}; }
RecusaModalidade erro(const QString& t) { return {MessageKind::Error, t, {}}; }

// Texts are compared character by character, line break included, so any change of wording in the
// rules has to be made here too.
const QString kPix45Bradesco = QStringLiteral(
    "Os Campos: Tipo de Chave, Chave Pix, Tipo de Conta e Tipo de serviço são obrigatórios para a modalidade 45.\r\nFavor Verificar!");
const QString kPix47Bradesco =
    QStringLiteral("Os Campos: Pix QR-CODE, Tipo de Conta e Tipo de serviço são obrigatórios para a modalidade 47.\r\nFavor Verificar!");
// Unlike the texts of bank 237, those of bank 341 do not name Tipo de Conta among the required
// fields.
const QString kPix45Itau =
    QStringLiteral("Os Campos: Tipo de Chave, Chave Pix e Tipo de serviço são obrigatórios para a modalidade 45.\r\nFavor Verificar!");
const QString kPix47Itau = QStringLiteral("Os Campos: Pix QR-CODE e Tipo de serviço são obrigatórios para a modalidade 47.\r\nFavor Verificar!");
// Comes when a key type is set and the key is empty, for both banks; with the type itself missing,
// the bank's general text comes instead.
const QString kSemChave = QStringLiteral("O tipo de chave está marcado, necessário informar a chave pix.");
const QString kCpfInvalido = QStringLiteral("CPF do Favorecido inválido !");
const QString kCnpjInvalido = QStringLiteral("CNPJ do Favorecido inválido !");

// A PIX-by-key row of the bank with each field the form asks for; `sem` left empty.
std::function<void(db::Query&)> pix(int banco, const char* modalidade, const char* sem = "")
{
    // The copy keeps the pointers and not the text behind them, so modalidade and sem have to be
    // string literals or otherwise outlive the case.
    return [=](db::Query& q) {
        // Key and QR code are both filled, so the same row is complete for form 45 and for form
        // 47. The account type is given as \"1\" on purpose of the checks that expect it back as
        // \"01\".
        campos(q, {{"CODIGO_BANCO_MODALIDADE", banco}, {"MODALIDADE_PAGAMENTO", QLatin1String(modalidade)}, {"TIPO_CHAVE", "04"},
                   {"CHAVE_PIX", "a1b2c3"}, {"TIPO_CONTA", "1"}, {"FINALIDADE_DOC", "01"}, {"PIX_QRCODE", "000201"}});
        if (*sem)
            q.fieldByName(QLatin1String(sem)).clear();
    };
}

std::function<void(db::Query&)> favorecido(int banco, const char* modalidade, const char* pessoa, const char* documento,
                                           const char* finalidade = "01")
{
    // The supplier's bank is set to the paying bank, so the rules for accounts of the same bank
    // see a match unless a case overrides it. The document \"1\" used in many cases is never
    // valid: when such a row is accepted, the document was not checked for that bank and form.
    return [=](db::Query& q) {
        campos(q, {{"CODIGO_BANCO_MODALIDADE", banco}, {"MODALIDADE_PAGAMENTO", QLatin1String(modalidade)},
                   {"RAZAO_SOCIAL_FAVORECIDO", "Favorecido"}, {"TIPO_PESSOA_FAVORECIDO", QLatin1String(pessoa)},
                   {"CNPJ_CPF_FAVORECIDO", QLatin1String(documento)}, {"FINALIDADE_DOC", QLatin1String(finalidade)},
                   {"CODIGO_BANCO_FORNECEDOR", banco}});
    };
}

std::function<void(db::Query&)> mais(std::function<void(db::Query&)> a, std::initializer_list<std::pair<const char*, QVariant>> valores)
{
    // The array behind an initializer_list ends with the calling expression, while the returned
    // function runs later. The pairs are therefore copied into a vector, and capturing the list
    // itself would leave it dangling.
    std::vector<std::pair<const char*, QVariant>> v(valores);
    return [a, v](db::Query& q) {
        // The base row is filled first and the extra values after it, so for a field named in both
        // the extra value wins.
        a(q);
        for (const auto& [c, x] : v)
            q.fieldByName(QLatin1String(c)).setValue(x);
    };
}

std::function<void(db::Query&)> espera(const char* c, const QVariant& v)
{
    // Both sides are compared as text, so a number such as 237 can be expected of a field whatever
    // its type.
    return [=](db::Query& q) { EXPECT_EQ(q.fieldByName(QLatin1String(c)).asString(), v.toString()) << c; };
}

TEST_P(ModalidadeTituloDb, RulesOnPostAsOneTable)
{
    // The document check depends on this switch; with it off the invalid CPF and CNPJ cases would
    // be accepted.
    validacao("1");
    // Fills no favoured party and no document, so the party check has nothing to refuse and the
    // case reaches the rule it is about.
    const auto bancoApenas = [](int b, const char* m) {
        return [=](db::Query& q) { campos(q, {{"CODIGO_BANCO_MODALIDADE", b}, {"MODALIDADE_PAGAMENTO", QLatin1String(m)}}); };
    };
    // Traced for the limit: 700 in rows less 200 settled leaves 500 pending, so a title of 1000
    // takes 500 more. 500 and 500.004 pass and 500.01 is refused, so a difference below a cent is
    // ignored. A slip of 150 passes when one of the title's amounts equals it, here the first of
    // 150, 120 and 160; with 149.99 none does and it is refused, except for a supplier's account
    // at bank 33.
    const std::vector<CasoRegra> casos = {
        // the favoured party, by bank and release form
        {"237 invalid CPF", favorecido(237, "01", "F", "11144477736"), erro(kCpfInvalido)},
        {"237 invalid CNPJ", favorecido(237, "01", "J", "01838723000128"), erro(kCnpjInvalido)},
        {"237 CPF with its mask, kept as digits", favorecido(237, "01", "F", "111.444.777-35"), std::nullopt,
         espera("CNPJ_CPF_FAVORECIDO", "11144477735")},
        {"399 purpose 22", favorecido(399, "01", "F", "1", "22"), std::nullopt},
        {"399 purpose 01", favorecido(399, "01", "F", "1"), erro(kCpfInvalido)},
        {"1 form 11", favorecido(1, "11", "F", "1"), std::nullopt},
        {"1 form 22", favorecido(1, "22", "F", "1"), std::nullopt},
        {"1 form 01", favorecido(1, "01", "F", "1"), erro(kCpfInvalido)},
        {"275 form 25", favorecido(275, "25", "F", "1"), std::nullopt},
        {"275 form 01", favorecido(275, "01", "F", "1"), erro(kCpfInvalido)},
        {"409 form 06", favorecido(409, "06", "F", "1"), std::nullopt},
        {"409 form 01", favorecido(409, "01", "F", "1"), erro(kCpfInvalido)},
        {"341 form 16", favorecido(341, "16", "F", "1"), std::nullopt},
        {"341 form 01", favorecido(341, "01", "F", "1"), erro(kCpfInvalido)},
        {"33 has no check", favorecido(33, "01", "F", "1"), std::nullopt},
        {"no party named", mais(favorecido(341, "01", "F", " "), {{"RAZAO_SOCIAL_FAVORECIDO", " "}}), std::nullopt},
        // PIX by key and by QR code: every field the message names
        {"237 45 complete", pix(237, "45"), std::nullopt, espera("TIPO_CONTA", "01")},
        {"237 45 without key type", pix(237, "45", "TIPO_CHAVE"), aviso(kPix45Bradesco)},
        {"237 45 without key", pix(237, "45", "CHAVE_PIX"), aviso(kSemChave)},
        {"237 45 without account type", pix(237, "45", "TIPO_CONTA"), aviso(kPix45Bradesco)},
        {"237 45 without service", pix(237, "45", "FINALIDADE_DOC"), aviso(kPix45Bradesco)},
        {"237 47 complete", pix(237, "47"), std::nullopt, espera("TIPO_CONTA", "01")},
        {"237 47 without QR code", pix(237, "47", "PIX_QRCODE"), aviso(kPix47Bradesco)},
        {"237 47 without account type", pix(237, "47", "TIPO_CONTA"), aviso(kPix47Bradesco)},
        {"237 47 without service", pix(237, "47", "FINALIDADE_DOC"), aviso(kPix47Bradesco)},
        {"237 45 account type 02 kept", mais(pix(237, "45"), {{"TIPO_CONTA", "02"}}), std::nullopt, espera("TIPO_CONTA", "02")},
        {"341 45 complete", pix(341, "45"), std::nullopt, espera("TIPO_CONTA", "01")},
        {"341 45 without key type", pix(341, "45", "TIPO_CHAVE"), aviso(kPix45Itau)},
        {"341 45 without key", pix(341, "45", "CHAVE_PIX"), aviso(kSemChave)},
        {"341 45 without service", pix(341, "45", "FINALIDADE_DOC"), aviso(kPix45Itau)},
        {"341 47 without QR code", pix(341, "47", "PIX_QRCODE"), aviso(kPix47Itau)},
        {"341 47 without service", pix(341, "47", "FINALIDADE_DOC"), aviso(kPix47Itau)},
        // a CPF or CNPJ key
        {"key 03 masked CPF", mais(pix(237, "45"), {{"TIPO_CHAVE", "03"}, {"CHAVE_PIX", "111.444.777-35"}}), std::nullopt,
         espera("CHAVE_PIX", "11144477735")},
        {"key 03 ten digits", mais(pix(237, "45"), {{"TIPO_CHAVE", "03"}, {"CHAVE_PIX", "1114447773"}}),
         erro(QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar."))},
        {"key 03 wrong digits", mais(pix(341, "45"), {{"TIPO_CHAVE", "03"}, {"CHAVE_PIX", "11144477732"}}),
         erro(QStringLiteral("Chave PIX CPF/CNPJ inválida!\r\nFavor verificar."))},
        {"key 03 CNPJ", mais(pix(341, "45"), {{"TIPO_CHAVE", "03"}, {"CHAVE_PIX", "01.838.723/0001-27"}}), std::nullopt,
         espera("CHAVE_PIX", "01838723000127")},
        {"key 02 without @", mais(pix(237, "45"), {{"TIPO_CHAVE", "02"}, {"CHAVE_PIX", "fornecedor.com.br"}}),
         erro(QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar."))},
        // the value limit on insert: 1000 net, 700 in rows of which 200 settled
        {"limit reached", mais(bancoApenas(341, "01"), {{"VALOR", 500}}), std::nullopt, {}, {3, 10, 1000, 1000, 1000, 1000},
         QStringLiteral("CNAB 240"), {700, 200}},
        {"half a cent over", mais(bancoApenas(341, "01"), {{"VALOR", 500.004}}), std::nullopt, {}, {3, 10, 1000, 1000, 1000, 1000},
         QStringLiteral("CNAB 240"), {700, 200}},
        {"a cent over", mais(bancoApenas(341, "01"), {{"VALOR", 500.01}}),
         aviso(QStringLiteral("O valor a pagar não pode ser maior que o valor do título!"), QStringLiteral("VALOR")), {},
         {3, 10, 1000, 1000, 1000, 1000}, QStringLiteral("CNAB 240"), {700, 200}},
        // the slip against the title's value, open and updated amounts
        {"slip equal to the value", mais(bancoApenas(341, "01"), {{"VALOR", 10}, {"VALOR_DOCUMENTO", 150}}), std::nullopt, {},
         {3, 10, 150, 120, 160, 1000}},
        {"slip equal to none", mais(bancoApenas(341, "01"), {{"VALOR", 10}, {"VALOR_DOCUMENTO", 150}}),
         aviso(QStringLiteral("Atenção! O valor aberto do título é diferente do valor contido na linha digitável do Boleto. Verifique!"),
               QStringLiteral("DESCRICAO_MODALIDADE")),
         {}, {3, 10, 149.99, 120, 160, 1000}},
        {"slip of bank 33", mais(bancoApenas(341, "01"), {{"VALOR", 10}, {"VALOR_DOCUMENTO", 150}, {"CODIGO_BANCO_FORNECEDOR", 33}}),
         std::nullopt, {}, {3, 10, 149.99, 120, 160, 1000}},
        // bank 237 accounts of form 31
        {"account with a hyphen", mais(bancoApenas(341, "31"), {{"CODIGO_BANCO_FORNECEDOR", 237}, {"CONTA_CORRENTE_FORNECEDOR", "12345-6"}}),
         aviso(QStringLiteral("Atenção! A Conta Corrente informada(12345-6) possui caracteres especiais. Verifique o cadastro de Entidades!"))},
        {"account digits computed",
         mais(bancoApenas(341, "31"),
              {{"CODIGO_BANCO_FORNECEDOR", 237}, {"CODIGO_AGENCIA_FORNECEDOR", "1234"}, {"CONTA_CORRENTE_FORNECEDOR", "123456"}}),
         std::nullopt,
         [](db::Query& q) {
             // The case gives agency 1234 and account 123456 without digits, so both values come
             // from the rules. They match the digits SetUp stores for supplier 10.
             EXPECT_EQ(q.fieldByName(QStringLiteral("DIGITO_AGENCIA_FORNECEDOR")).asString(), QStringLiteral("3"));
             EXPECT_EQ(q.fieldByName(QStringLiteral("DIGITO_CONTA_FORNECEDOR")).asString(), QStringLiteral("0"));
         }},
        {"no paying bank", [](db::Query& q) { campos(q, {{"MODALIDADE_PAGAMENTO", "01"}}); }, erro(QStringLiteral("É necessário informar o Banco! "))},
        // same bank or different banks
        {"399 01 to another bank", mais(favorecido(399, "01", "F", "1", "22"), {{"CODIGO_BANCO_FORNECEDOR", 237}}),
         aviso(QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do mesmo banco"))},
        {"399 01 to 399", favorecido(399, "01", "F", "1", "22"), std::nullopt},
        {"399 03 to 399", favorecido(399, "03", "F", "1", "22"),
         aviso(QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas de bancos diferentes"))},
        {"409 03 to 237", mais(favorecido(409, "05", "F", "1"), {{"MODALIDADE_PAGAMENTO", "03"}, {"CODIGO_BANCO_FORNECEDOR", 237},
                                                                  {"RAZAO_SOCIAL_FAVORECIDO", QVariant()}, {"CNPJ_CPF_FAVORECIDO", QVariant()}}),
         aviso(QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do banco 409-Unibanco!."))},
        {"409 03 to 409", mais(favorecido(409, "03", "F", "1"), {{"RAZAO_SOCIAL_FAVORECIDO", QVariant()}, {"CNPJ_CPF_FAVORECIDO", QVariant()}}),
         std::nullopt},
        // bank 33 keeps its bar code for its slip forms only
        {"33 01 loses the bar code", mais(bancoApenas(33, "01"), {{"CODIGO_BARRA_BOLETO", "2379"}}), std::nullopt,
         [](db::Query& q) { EXPECT_TRUE(q.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).isNull()); }},
        {"33 11 keeps it", mais(bancoApenas(33, "11"), {{"CODIGO_BARRA_BOLETO", "2379"}}), std::nullopt, espera("CODIGO_BARRA_BOLETO", "2379")},
        // bank 237 on CNAB 240: the slip's data
        {"237 11 without bar code", mais(favorecido(237, "11", "J", "01838723000127"), {}),
         erro(QStringLiteral("Atenção! É obrigatório o preenchimento do código de barras. Por favor verique."))},
        {"237 11 without due date", mais(favorecido(237, "11", "J", "01838723000127"), {{"CODIGO_BARRA_BOLETO", "2379"}}),
         erro(QStringLiteral("Atenção! É obrigatório o preenchimento da data vencimento Por favor verique."))},
        {"237 11 without payment date",
         mais(favorecido(237, "11", "J", "01838723000127"), {{"CODIGO_BARRA_BOLETO", "2379"}, {"DATA_VENCIMENTO_BOLETO", QDate(2026, 6, 1)}}),
         erro(QStringLiteral("Atenção! É obrigatório o preenchimento da data pagamento Por favor verique."))},
        {"237 11 complete",
         mais(favorecido(237, "11", "J", "01838723000127"), {{"CODIGO_BARRA_BOLETO", "2379"}, {"DATA_VENCIMENTO_BOLETO", QDate(2026, 6, 1)},
                                                             {"DATA_PAGAMENTO_BOLETO", QDate(2026, 6, 1)}}),
         std::nullopt, espera("CODIGO_BANCO", 237)},
        {"237 11 on Pagfor", favorecido(237, "11", "J", "01838723000127"), std::nullopt,
         [](db::Query& q) { EXPECT_TRUE(q.fieldByName(QStringLiteral("CODIGO_BANCO")).isNull()); }, {3, 10, 1000, 1000, 1000, 1000},
         QStringLiteral("CNAB 400")},
        // bank 756: the tax fields only for form 16
        {"756 01 clears the INSS fields",
         mais(favorecido(756, "01", "J", "01838723000127"), {{"NUMERO_REFERENCIA_TRIBUTO", "R1"}, {"ID_PARAMETRO_PAGAMENTO_INSS", 7}}),
         std::nullopt,
         [](db::Query& q) {
             // Form 01 is not the tax form of bank 756, so values left over from an earlier choice
             // must not stay in the row.
             for (const char* c : {"NUMERO_REFERENCIA_TRIBUTO", "ID_PARAMETRO_PAGAMENTO_INSS"})
                 EXPECT_TRUE(q.fieldByName(QLatin1String(c)).isNull()) << c;
             // The accepted row also receives the paying bank in CODIGO_BANCO, as in the complete
             // 237 case; the CNAB 400 case shows it staying null there.
             EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_BANCO")).asFloat(), 756);
         }},
        {"756 16 keeps them",
         mais(favorecido(756, "16", "J", "01838723000127"), {{"NUMERO_REFERENCIA_TRIBUTO", "R1"}, {"ID_PARAMETRO_PAGAMENTO_INSS", 7}}),
         std::nullopt, espera("NUMERO_REFERENCIA_TRIBUTO", "R1")},
        {"756 invalid CNPJ", favorecido(756, "01", "J", "01838723000128"), erro(kCnpjInvalido)},
    };
    // One opening serves all cases: each is inserted and cancelled, never posted, so none sees the
    // row of another.
    abre(3);
    for (const CasoRegra& c : casos) {
        SCOPED_TRACE(c.nome);
        q.insert();
        c.preenche(q);
        ContextoGravacaoModalidade contexto;
        contexto.leiaute_pagfor = c.leiaute;
        // The totals come from the case and not from the database, which lets one case have 700 in
        // rows without storing any. The reference is valid because the callback is used only
        // within this turn of the loop.
        contexto.reabreTotais = [&c] { return c.totais; };
        const ResultadoModalidade r = regrasAntesGravarModalidade(q, c.titulo, contexto);
        // An EXPECT and not an ASSERT, so one failing case does not hide the ones after it. The
        // details are compared only when there is a refusal on both sides.
        EXPECT_EQ(r.has_value(), c.esperado.has_value());
        if (r && c.esperado) {
            EXPECT_EQ(r->texto, c.esperado->texto);
            EXPECT_EQ(r->tipo, c.esperado->tipo);
            EXPECT_EQ(r->campoFoco, c.esperado->campoFoco);
        }
        // Cases without a check leave this function empty, and calling an empty std::function
        // would throw.
        if (c.confere)
            c.confere(q);
        q.cancel();
    }
}

// Zero and null both turn the check off. The CPF used is the one the table sees refused at bank
// 237 while the switch is on.
TEST_P(ModalidadeTituloDb, TheFavouredPartyCheckFollowsTheSwitch)
{
    abre(3);
    for (const char* v : {"0", "NULL"}) {
        validacao(v);
        q.insert();
        favorecido(341, "01", "F", "11144477736")(q);
        EXPECT_FALSE(validaDocumentoFavorecido(q).has_value()) << v;
        q.cancel();
    }
}

// The totals are read from the table, where the edited row still counts with its old amount. That
// amount has to be taken out first, or raising a row would count it twice.
TEST_P(ModalidadeTituloDb, TheValueLimitOfAnEditedRowUsesItsNewValue)
{
    // Bank and form are stored too, since a row without a paying bank is refused before the limit
    // matters.
    linha(30, 3, 300, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO", "341, '01'");
    linha(31, 3, 400);
    abre(3);
    ASSERT_TRUE(q.locate(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), 30));
    ContextoGravacaoModalidade contexto;
    contexto.reabreTotais = [this] { return reabreTotalModalidade(total, 3); };
    const TituloDaModalidade titulo{3, 10, 1000, 1000, 1000, 1000};
    q.edit();
    q.fieldByName(QStringLiteral("VALOR")).setAsFloat(600);
    // The table holds 300 + 400 = 700. Without the row's old 300, 400 remains, so the title of
    // 1000 allows exactly 600.
    EXPECT_FALSE(regrasAntesGravarModalidade(q, titulo, contexto).has_value());
    // One cent above the limit; the row is still in edit, so the same rules can run on it again.
    q.fieldByName(QStringLiteral("VALOR")).setAsFloat(600.01);
    const ResultadoModalidade r = regrasAntesGravarModalidade(q, titulo, contexto);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->texto, QStringLiteral("O valor a pagar não pode ser maior que o valor do título!"));
    q.cancel();
}

// The rules compare the version the row had when it was read with the one in the table. A
// difference stops the save before the other session's amount is overwritten.
TEST_P(ModalidadeTituloDb, ARowAnotherSessionChangedIsNotWrittenOver)
{
    linha(30, 3, 300, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO", "341, '01'");
    abre(3);
    ContextoGravacaoModalidade contexto;
    // Zero totals keep the value limit out of this test.
    contexto.reabreTotais = [] { return TotaisModalidade{}; };
    const TituloDaModalidade titulo{3, 10, 1000, 1000, 1000, 1000};
    q.edit();
    q.fieldByName(QStringLiteral("VALOR")).setAsFloat(200);
    // Stands for the other session: the table changes directly while q still holds the row and
    // version it read before.
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR_MODALIDADE SET VALOR = 250, VERSAO_REGISTRO = 1 WHERE ID_TITULO_PAGAR_MODALIDADE = 30");
    ui::ScopedScriptedDialogs dialogos;
    // This refusal is shown by the rules themselves and ends in Abort, unlike the others, which
    // are returned for the caller to show.
    EXPECT_THROW(regrasAntesGravarModalidade(q, titulo, contexto), Abort);
    EXPECT_EQ(dialogos.texts(),
              QStringList{QStringLiteral("A modalidade foi alterada por outra sessão; reabra o título para ver as alterações e grave de novo.")});
    // The row stays in edit after the refusal, so what the user typed is not thrown away by the
    // check.
    EXPECT_TRUE(q.editing());
    q.cancel();
    // read again, it is saved and its version grows
    abre(3);
    q.edit();
    q.fieldByName(QStringLiteral("VALOR")).setAsFloat(200);
    q.post();
    q.applyUpdates();
    q.commitUpdates();
    // The other session left version 1 and the save raises it to 2; this growth is what lets a
    // session with an older copy notice the change.
    EXPECT_EQ(valor("SELECT VERSAO_REGISTRO FROM KAVRO_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = 30").toDouble(), 2);
    EXPECT_EQ(valor("SELECT VALOR FROM KAVRO_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = 30").toDouble(), 200);
}

// These checks concern rows paid by bank 41 with clearing code 009: the form has to be 45, a key
// type is required, and a key is required too unless the type is 05.
TEST_P(ModalidadeTituloDb, TheBanrisulChecksOfTheSave)
{
    abre(3);
    const QString pix = QStringLiteral("\"Transferências via PIX\"");
    struct Caso {
        const char* modalidade;
        const char* camara;
        QVariant tipo;
        QVariant chave;
        // Empty means that the row is accepted.
        QString texto;
    };
    // The third case has a key of two blanks, which counts as no key. The last keeps form 03 but
    // has clearing code 018, and passes.
    const Caso casos[] = {
        {"03", "009", {}, {}, QStringLiteral("Atenção: Somente é permitido PIX para Forma de Lançamento = ") + pix},
        {"45", "009", {}, {}, QStringLiteral("Atenção: para Forma de Lançamento = ") + pix + QStringLiteral(" é obrigatório o campo \"Tipo PIX\" prenchido! Por favor verifique")},
        {"45", "009", "01", "  ", QStringLiteral("Atenção: para Forma de Lançamento = ") + pix + QStringLiteral(" é obrigatório o campo \"CHAVE PIX\" prenchido! Por favor verifique")},
        {"45", "009", "05", {}, {}},
        {"45", "009", "01", "x@y", {}},
        {"03", "018", {}, {}, {}},
    };
    for (const Caso& c : casos) {
        q.insert();
        campos(q, {{"CODIGO_BANCO_MODALIDADE", 41}, {"MODALIDADE_PAGAMENTO", QLatin1String(c.modalidade)},
                   {"CODIGO_COMPENSACAO", QLatin1String(c.camara)}, {"TIPO_CHAVE", c.tipo}, {"CHAVE_PIX", c.chave}});
        const ResultadoModalidade r = regrasGravacaoBanrisul(q);
        // An accepted row is turned into an empty text, so one comparison covers both outcomes.
        EXPECT_EQ(r ? r->texto : QString(), c.texto) << c.modalidade << " " << c.tipo.toString().toStdString();
        if (r) {
            EXPECT_EQ(r->tipo, MessageKind::Information);
        }
        // The same row with another paying bank passes, whatever was refused before: the checks
        // apply to bank 41 only.
        q.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).setAsFloat(237);
        EXPECT_FALSE(regrasGravacaoBanrisul(q).has_value());
        q.cancel();
    }
}

// The row is never posted: both functions read the current row of q and write straight to the
// supplier. What the row leaves empty must not wipe out what the supplier already has.
TEST_P(ModalidadeTituloDb, TheSupplierTakesOnlyWhatTheRowHolds)
{
    const auto fornecedor = [this](const char* c) {
        return valor(QStringLiteral("SELECT %1 FROM KAVRO_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 11").arg(QLatin1String(c)));
    };
    // Old values are stored first, so the checks can tell a field that was replaced from one that
    // was left alone.
    exec("UPDATE KAVRO_MAT.FORNECEDOR SET TIPO_CHAVE = '04', CHAVE_PIX = 'antiga', DIGITO_AGENCIA = '9' WHERE CODIGO_FORNECEDOR = 11");
    abre(2);
    q.insert();
    campos(q, {{"CODIGO_BANCO_MODALIDADE", 41}, {"MODALIDADE_PAGAMENTO", "45"}, {"TIPO_CHAVE", "02"}, {"CHAVE_PIX", "a@b.com"}});
    // The answer decides which write applies: true for this form 45 row with a key, false for the
    // form 01 row further down, whose account is written instead.
    ASSERT_TRUE(atualizaChavePixFornecedor(q));
    gravaChavePixFornecedor(q, 11);
    EXPECT_EQ(fornecedor("TIPO_CHAVE").toString(), "02");
    EXPECT_EQ(fornecedor("CHAVE_PIX").toString(), "a@b.com");
    // Writing the key leaves the account fields alone; the supplier still has no bank.
    EXPECT_TRUE(fornecedor("CODIGO_BANCO").isNull());
    // a 47 row whose key was cleared writes nothing
    campos(q, {{"MODALIDADE_PAGAMENTO", "47"}, {"TIPO_CHAVE", QVariant()}, {"CHAVE_PIX", QVariant()}});
    // A missing key is an error and not an empty update, so the key saved above survives.
    EXPECT_THROW(gravaChavePixFornecedor(q, 11), Error);
    EXPECT_EQ(fornecedor("CHAVE_PIX").toString(), "a@b.com");
    // the account: numbers, the digits the row holds
    campos(q, {{"MODALIDADE_PAGAMENTO", "01"}, {"CODIGO_BANCO_FORNECEDOR", 41}, {"CODIGO_AGENCIA_FORNECEDOR", "0432"},
               {"CONTA_CORRENTE_FORNECEDOR", "778899"}, {"DIGITO_CONTA_FORNECEDOR", "5"}, {"DIGITO_AGENCIA_FORNECEDOR", QVariant()}});
    EXPECT_FALSE(atualizaChavePixFornecedor(q));
    gravaContaFornecedor(q, 11);
    EXPECT_EQ(fornecedor("CODIGO_BANCO").toDouble(), 41);
    // The agency is written as a number, so \"0432\" loses its leading zero.
    EXPECT_EQ(fornecedor("CODIGO_AGENCIA").toString(), "432");
    EXPECT_EQ(fornecedor("CONTA_CORRENTE_FORNECEDOR").toString(), "778899");
    EXPECT_EQ(fornecedor("DIGITO_CONTA_CORRENTE").toString(), "5");
    // The row's agency digit is empty, so the supplier keeps the 9 it had.
    EXPECT_EQ(fornecedor("DIGITO_AGENCIA").toString(), "9");
    // a non-numeric account, or none, changes nothing
    for (const QVariant& conta : {QVariant(QStringLiteral("12.345-6")), QVariant()}) {
        // Bank 1 differs from the stored 41, so a write that got as far as the bank before failing
        // on the account would be seen below.
        campos(q, {{"CONTA_CORRENTE_FORNECEDOR", conta}, {"CODIGO_BANCO_FORNECEDOR", 1}});
        EXPECT_THROW(gravaContaFornecedor(q, 11), Error);
        EXPECT_EQ(fornecedor("CODIGO_BANCO").toDouble(), 41);
        EXPECT_EQ(fornecedor("CONTA_CORRENTE_FORNECEDOR").toString(), "778899");
    }
    q.cancel();
}

// Only the type marked as the bank's default counts: bank 341 has types 5 and 6 and gives 6, while
// bank 237 has one unmarked type and gives 0.
TEST_P(ModalidadeTituloDb, DefaultBarCodeTypeOfABank)
{
    exec("INSERT INTO KAVRO_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO) VALUES (5, 341, 'Outro', 0)");
    exec("INSERT INTO KAVRO_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO) VALUES (6, 341, 'Padrão', 1)");
    exec("INSERT INTO KAVRO_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO) VALUES (7, 237, 'Outro', 0)");
    EXPECT_EQ(tipoCodBarPadraoBanco(341), 6);
    // The bank may also come as text, as a field or an edit box would give it.
    EXPECT_EQ(tipoCodBarPadraoBanco(QStringLiteral("341")), 6);
    EXPECT_EQ(tipoCodBarPadraoBanco(237), 0);
    // an empty bank is answered without a statement
    db::ScopedStatementFault falha(db(), 1);
    // The fault set above waits for a statement, so any query made for a null or empty bank would
    // set it off.
    EXPECT_EQ(tipoCodBarPadraoBanco(QVariant()), 0);
    EXPECT_EQ(tipoCodBarPadraoBanco(QString()), 0);
    EXPECT_FALSE(falha.fired());
}

// Tests written with TEST_P run only when their suite is instantiated with parameters, which is
// left to this macro.
KAVRO_DB_TEST_SUITE(ModalidadeTituloDb);

} // namespace
} // namespace kavro::test
