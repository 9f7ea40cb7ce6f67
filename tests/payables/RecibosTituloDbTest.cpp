// The payment receipts of the selected titles: one per party and settled state, or per title in the
// default layout; the closing sentence of layout F; the dated layouts' latest payment date, their
// refusal and reference sentences; the payment date's range; the selection checks; each layout's
// printed texts.
#include "BancoDemoTeste.h"
#include "DetalheTituloTeste.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "payables/RelatorioRecibo.h"
#include "payables/U_Titulo_Pagar_DataPagamento.h"
#include "framework/widgets/DBGrid.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Clock.h"
#include "platform/db/Field.h"

#include <QItemSelectionModel>
#include <QLineEdit>

namespace kavro::test {
namespace {

using namespace kavro::payables;

// A fixed day keeps the printed dates and the range limits constant. The demo cases further down
// take the workstation's day instead, because their expected dates are relative to it.
const QDate kHoje(2026, 5, 20);

// The receipts are read from the database, not from arguments: seleciona() fills the selection
// list under key 0, recibos() builds receipts from the titles listed there, and textos() lays them
// out to search the printed words. A case that skips seleciona() works on whatever the list holds.
class RecibosTituloDb : public DetalheTituloTeste {
protected:
    void SetUp() override
    {
        DetalheTituloTeste::SetUp();
        if (IsSkipped())
            return;
        // Tax numbers are stored as bare digits, so the punctuated forms expected later, such as
        // 12.345.678/0001-95, prove that the receipt formats them.
        exec("UPDATE KAVRO_FIS.EMPRESA SET CIDADE = 'Barretos', UF = 'SP', ENDERECO = 'Rua do Frigorífico', NUMERO = '100',"
             " CEP = '14780000', CGC = '12345678000195', TIPO_PESSOA = 'J', INSCRICAO_ESTADUAL = '123.456.789.110', FONE = '1733221100'"
             " WHERE CODIGO_EMPRESA = 1");
        // There is no WHERE, so suppliers 10 and 11 share the same address and tax number and
        // differ as parties only by their code.
        exec("UPDATE KAVRO_MAT.FORNECEDOR SET CGC = '98765432000110', CIDADE = 'Colina', UF = 'SP', ENDERECO = 'Estrada 5'");
        exec("INSERT INTO KAVRO_FIN.TIPO_BAIXA (CODIGO_TIPO_BAIXA, DESCRICAO, TIPO, PAGAR) VALUES ('BX', 'Pagamento', 'B', 1)");
        // Title 3 gets one payment of each type, 300 by BX and 1 by CP. Its paid value must read
        // 300; 301 would mean the type was ignored.
        exec("INSERT INTO KAVRO_FIN.TIPO_BAIXA (CODIGO_TIPO_BAIXA, DESCRICAO, TIPO, PAGAR) VALUES ('CP', 'Compensação', 'X', 0)");
        exec("INSERT INTO KAVRO_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (237, 'Bradesco')");
        exec("INSERT INTO KAVRO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO) VALUES (1, 237)");
        exec("INSERT INTO KAVRO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA) VALUES (1, 1, '5500')");
        // supplier 10: title 1 settled, title 2 open and paid in part; supplier 11: title 3 settled
        titulo(1, 100, "2026-05-10", "DATA_BAIXA, OBSERVACAO", "'2026-05-10', 'Lote 7'");
        titulo(2, 200, "2026-05-30");
        titulo(3, 300, "2026-05-12", "DATA_BAIXA", "'2026-05-12'");
        exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET CODIGO_FORNECEDOR = 11 WHERE SEQUENCIAL_TITULO_PAGAR = 3");
        pagamento(1, 1, "2026-05-10", 100, "BX");
        pagamento(2, 2, "2026-05-08", 50, "BX");
        pagamento(3, 3, "2026-05-12", 300, "BX");
        pagamento(4, 3, "2026-05-12", 1, "CP");   // a type that pays nothing
    }
    // One id keys both the bank movement and the payment, and the movement goes in first because
    // the payment refers to it. Ids must be unique within a case, and the document is "D" plus the
    // id, so payment 5 prints as D5.
    void pagamento(int id, int titulo, const char* dia, double valor, const char* tipo)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.MOVIMENTO_BANCARIO (ID_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, ESPECIE, DOCUMENTO)"
                            " VALUES (%1, 1, 'TED', 'D%1')")
                 .arg(id));
        // Each arg() fills every occurrence of the lowest remaining marker, so the id lands in
        // three places at once. For id 5 these are the payment key, the movement key and 'obs 5'.
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.PAGAMENTO_TITULO (ID_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, ID_MOVIMENTO_BANCARIO,"
                            " DATA_PAGAMENTO, VALOR_LIQUIDO, CODIGO_TIPO_BAIXA, OBSERVACAO) VALUES (%1, %2, %1, '%3', %4, '%5', 'obs %1')")
                 .arg(id)
                 .arg(titulo)
                 .arg(QLatin1String(dia))
                 .arg(valor)
                 .arg(QLatin1String(tipo)));
    }
    void seleciona(std::initializer_list<int> chaves)
    {
        // Insertion only adds to the list, so the key is emptied first; otherwise titles chosen
        // earlier in the same case would get receipts too.
        core::limpaClausulaIn(0);
        for (int c : chaves)
            core::insereClausulaIn(0, double(c));
    }
    // The default date is an invalid QDate, which suits the undated layouts. C and D pick their
    // payments by day and need a real one.
    std::vector<ReciboImpressao> recibos(LayoutRecibo l, const QDate& data = {})
    {
        return recibosImpressao(l, leEmpresaRecibo(1), data, QStringLiteral("N1"), kHoje);
    }
    QString textos(LayoutRecibo l, const std::vector<ReciboImpressao>& r, int* paginas = nullptr)
    {
        // The data source is a named local so that it lives until layout() has finished with it.
        const report::MemoryDataSource fonte = fonteRecibos(l, r);
        const report::Document doc = relatorioRecibo(l, fonte, std::nullopt)->layout();
        if (paginas)
            *paginas = doc.pageCount();
        QStringList t;
        // The texts of all pages are joined into one string, so a count() on the result covers
        // both copies and every receipt.
        for (const auto& p : doc.pages)
            t << p.texts();
        return t.join(QLatin1Char('|'));
    }
};

TEST_P(RecibosTituloDb, OneReceiptPerPartyOrPerTitle)
{
    seleciona({1, 2, 3});
    // Reopening title 1 puts both titles of supplier 10 in the same state, so they share a
    // receipt. Left settled, title 1 would get its own and the count would be 3.
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 1");
    for (LayoutRecibo l : {LayoutRecibo::B, LayoutRecibo::E, LayoutRecibo::F}) {
        // For supplier 10 the paid value is 100 + 50 = 150, while the amount in words follows the
        // titles' full value, 100 + 200 = 300. The two differ whenever a title is paid only in
        // part.
        const std::vector<ReciboImpressao> r = recibos(l);
        ASSERT_EQ(r.size(), 2u) << "three titles of two suppliers";
        EXPECT_EQ(r[0].parte.numeros, QStringLiteral("N1, N2"));
        EXPECT_EQ(r[0].valorPago, 150) << "the party's paid value";
        EXPECT_EQ(r[0].valorPorExtenso, 300) << "the words of the titles' value";
        EXPECT_EQ(r[1].valorPago, 300);
        // Two pages for two receipts: each receipt takes one page, and its copies share it.
        int paginas = 0;
        textos(l, r, &paginas);
        EXPECT_EQ(paginas, 2);
    }
    EXPECT_EQ(recibos(LayoutRecibo::A).size(), 3u);
}

TEST_P(RecibosTituloDb, ASettledAndAnOpenTitleOfOneSupplierCloseDifferentlyInLayoutF)
{
    // Titles 1 and 2 belong to the same supplier, but one is settled and the other open. Merging
    // them would put the full-discharge sentence on a debt that is still partly unpaid.
    seleciona({1, 2});
    const std::vector<ReciboImpressao> r = recibos(LayoutRecibo::F);
    ASSERT_EQ(r.size(), 2u);
    const QString t = textos(LayoutRecibo::F, r);
    EXPECT_EQ(t.count(QStringLiteral("dando ampla, geral e irrevogável quitação")), 2) << "both copies of the settled one";
    EXPECT_EQ(t.count(QStringLiteral("Por ser verdade, firmo o presente recibo.")), 2) << "both copies of the open one";
    for (const char* e : {"1ª Via", "2ª Via", "DECLARO, para os devidos fins de direito, ter recebido da empresa ", "12.345.678/0001-95",
                          "Inscrição Estadual", "Através das formas de Pagamento:", "Observação:", "Lote 7", "Data de Emissão:"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e;
    EXPECT_TRUE(t.contains(QStringLiteral("Tipo: Pagamento"))) << qPrintable(t);
}

TEST_P(RecibosTituloDb, TheLayoutsTextsCopiesAmountsAndWords)
{
    seleciona({1});
    // Layout B is dated with the day passed in, 20 May.
    const QString b = textos(LayoutRecibo::B, recibos(LayoutRecibo::B));
    for (const char* e : {"  Recibo", "Valor Recebido", "R$", "100,00", "(cem reais)", "referente ao pagamento do(s):", "Título(s):", "N1",
                          "Emissão(ões):", "01/01/2026", "Assinatura", "CPF/CNPJ:", "98.765.432/0001-10", "Barretos, 20 de Maio de 2026"})
        EXPECT_TRUE(b.contains(QString::fromUtf8(e))) << e << " in " << qPrintable(b);
    EXPECT_EQ(b.count(QStringLiteral("1ª Via")), 1);
    EXPECT_EQ(b.count(QStringLiteral("2ª Via")), 1);
    EXPECT_FALSE(b.contains(QStringLiteral("Vencimento(s):")));
    EXPECT_TRUE(textos(LayoutRecibo::E, recibos(LayoutRecibo::E)).contains(QStringLiteral("Vencimento(s):")));
    // Layout A carries 10 May, the day title 1 was paid and settled, instead of the current day,
    // and prints the city in capitals.
    const QString a = textos(LayoutRecibo::A, recibos(LayoutRecibo::A));
    for (const char* e : {"R E C I B O", "VALOR .....................", "LÍQUIDO...................", "A Importância de :", "(cem reais)",
                          "Referente a:", "Recebemos de MATRIZ", "BARRETOS, 10 de Maio de 2026", "CNPJ/CPF:", "FONE:"})
        EXPECT_TRUE(a.contains(QString::fromUtf8(e))) << e << " in " << qPrintable(a);
}

TEST_P(RecibosTituloDb, TheDatedLayoutsReferenceTheirDaysPayments)
{
    // title 4 paid in two parts; the second settled it
    titulo(4, 100, "2026-05-01", "DATA_BAIXA", "'2026-05-05'");
    // The wording follows the day asked for. 5 May settled the title after an earlier payment, so
    // it is "final"; 1 May left 40 owing, so it is "parcial"; a single payment that settles a
    // title is "total".
    pagamento(5, 4, "2026-05-01", 60, "BX");
    pagamento(6, 4, "2026-05-05", 40, "BX");
    EXPECT_EQ(ultimoPagamentoTitulo(4), QDate(2026, 5, 5));
    // A title with no payments yields an empty optional, not an invalid date, so callers must test
    // it before use.
    EXPECT_EQ(ultimoPagamentoTitulo(99), std::nullopt);
    seleciona({4});
    for (LayoutRecibo l : {LayoutRecibo::C, LayoutRecibo::D}) {
        std::vector<ReciboImpressao> r = recibos(l, QDate(2026, 5, 5));
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].referencia, QStringLiteral("referente ao pagamento final do(s):"));
        // Only the chosen day's payment counts, 40 here and 60 on 1 May, never the 100 of both.
        EXPECT_EQ(r[0].valorPago, 40);
        r = recibos(l, QDate(2026, 5, 1));
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].referencia, QStringLiteral("referente ao pagamento parcial do(s):"));
        EXPECT_EQ(r[0].valorPago, 60);
        const QString t = textos(l, r);
        EXPECT_TRUE(t.contains(QStringLiteral("(sessenta reais)"))) << qPrintable(t);
        EXPECT_TRUE(t.contains(QStringLiteral("Pagamento Nº D5 do Banco 237 - Bradesco"))) << qPrintable(t);
        // Layout C prints a second copy and layout D does not; otherwise the two meet the same
        // checks here.
        EXPECT_EQ(t.count(QStringLiteral("2ª Via")), l == LayoutRecibo::D ? 0 : 1);
    }
    // a title paid once, on the day that settled it
    seleciona({1});
    EXPECT_EQ(recibos(LayoutRecibo::C, QDate(2026, 5, 10))[0].referencia, QStringLiteral("referente ao pagamento total do(s):"));
    // no title of the selection paid that day
    EXPECT_THROW(recibos(LayoutRecibo::C, QDate(2026, 5, 11)), Abort);
    EXPECT_EQ(dialogos.texts().last(), QStringLiteral("Não existe pagamento para o título N1!"));
}

// Layout F's payment lines: a reversed title or invoice payment keeps its line and its reversal adds
// the opposite value on its own date; an abatement occurrence with a numeric complement is a line
// "(OCOR.)"; the paid value nets them all. The dated layouts leave the reversed payments out.
TEST_P(RecibosTituloDb, LayoutFListsReversalsAndAbatementOccurrences)
{
    // Payment 7 is entered on 9 May and reversed on the 11th, through its own bank movement of
    // kind EST. Payment and reversal therefore show different documents, D7 and R8.
    pagamento(7, 1, "2026-05-09", 25, "BX");
    exec("INSERT INTO KAVRO_FIN.MOVIMENTO_BANCARIO (ID_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, ESPECIE, DOCUMENTO) VALUES (8, 1, 'EST', 'R8')");
    exec("INSERT INTO KAVRO_FIN.ESTORNO_PAGAMENTO_TITULO (ID_ESTORNO_PAGAMENTO_TITULO, ID_PAGAMENTO_TITULO, ID_MOVIMENTO_BANCARIO, DATA_ESTORNO)"
         " VALUES (1, 7, 8, '2026-05-11')");
    exec("INSERT INTO KAVRO_FIN.PAGAMENTO_FATURA (ID_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO, VALOR_LIQUIDO, CODIGO_TIPO_BAIXA)"
         " VALUES (1, 1, '2026-05-07', 30, 'BX')");
    // This reversal has no bank movement of its own, so its line repeats the invoice payment's
    // document, (DUP) N1, with the sign turned.
    exec("INSERT INTO KAVRO_FIN.ESTORNO_PAGAMENTO (ID_ESTORNO_PAGAMENTO, ID_PAGAMENTO_FATURA, DATA_ESTORNO) VALUES (1, 1, '2026-05-12')");
    // the abatement kind, a number-changing kind, and a complement that is no number
    exec("INSERT INTO KAVRO_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, DESCRICAO, COMPLEMENTO, TIPO_COMPLEMENTO, CAMPO_MODIFICACAO, ATUALIZA_TITULO)"
         " VALUES (31, 'Abatimento concedido', 1, 'N', 'A', 1)");
    // Kind 32 differs from 31 in the field it modifies, U instead of A. Its numeric complement of
    // 40 must therefore give no payment line.
    exec("INSERT INTO KAVRO_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, DESCRICAO, COMPLEMENTO, TIPO_COMPLEMENTO, CAMPO_MODIFICACAO, ATUALIZA_TITULO)"
         " VALUES (32, 'Valor informado', 1, 'N', 'U', 1)");
    // The last two values go through one arg() call, which fills both markers in a single pass, so
    // a percent sign inside the complement could not be taken for a marker.
    const auto historico = [&](int id, int ocorrencia, const char* complemento, const char* dia) {
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.HISTORICO_OCORRENCIA (ID_HISTORICO_OCORRENCIA, SEQUENCIAL_TITULO_PAGAR, ID_OCORRENCIA_PAGAR,"
                            " COMPLEMENTO, USUARIO, DATA) VALUES (%1, 1, %2, '%3', 'JOAO', '%4 09:30:00')")
                 .arg(id)
                 .arg(ocorrencia)
                 .arg(QLatin1String(complemento), QLatin1String(dia)));
    };
    // The complement is text in Brazilian notation, a dot for thousands and a comma for decimals,
    // so "1.012,50" has to be read as 1012.5.
    historico(1, 31, "1.012,50", "2026-05-13");
    historico(2, 32, "40", "2026-05-13");
    historico(3, 31, "abc", "2026-05-13");

    const std::vector<PagamentoRecibo> f = formasPagamentoRecibo({1});
    QStringList linhas;
    // Folding date, document and value into one string lets a single comparison check order, sign
    // and the absence of extra lines together.
    for (const PagamentoRecibo& p : f)
        linhas << p.data.toString(Qt::ISODate) + QLatin1Char(' ') + p.documento.trimmed() + QLatin1Char(' ') + QString::number(p.valorLiquido);
    EXPECT_EQ(linhas.join(QLatin1Char('|')).toStdString(),
              "2026-05-07 Documento: (DUP) N1 30|2026-05-09 Documento: (TED) D7 25|2026-05-10 Documento: (TED) D1 100|"
              "2026-05-11 Documento: (EST) R8 -25|2026-05-12 Documento: (DUP) N1 -30|2026-05-13 Documento: (OCOR.) 1012.5");
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[5].tipo.trimmed(), QStringLiteral("Tipo: Abatimento concedido"));
    // The reversed pairs cancel out, 30 - 30 and 25 - 25, which leaves the 100 paid plus the
    // abatement of 1012.5.
    EXPECT_DOUBLE_EQ(valorPagoRecibo({1}), 100 + 1012.5);

    seleciona({1});
    const std::vector<ReciboImpressao> r = recibos(LayoutRecibo::F);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_DOUBLE_EQ(r[0].valorPago, 1112.5);
    const QString t = textos(LayoutRecibo::F, r);
    EXPECT_TRUE(t.contains(QStringLiteral("Documento: (OCOR.)"))) << qPrintable(t);
    EXPECT_TRUE(t.contains(QStringLiteral("Valor : -25,00"))) << qPrintable(t);
    EXPECT_TRUE(t.contains(QStringLiteral("Data: 11/05/2026"))) << qPrintable(t);

    // the dated layouts: only what was not reversed
    EXPECT_TRUE(historicoPagamentoRecibo({1}, QDate(2026, 5, 9)).empty());
    EXPECT_TRUE(historicoPagamentoRecibo({1}, QDate(2026, 5, 7)).empty());
    EXPECT_EQ(historicoPagamentoRecibo({1}, QDate(2026, 5, 10)).size(), 1u);
    // Later dates exist for this title, the reversals of 11 and 12 May and the occurrence of 13
    // May, but none of them is a payment, so 10 May stays the latest.
    EXPECT_EQ(ultimoPagamentoTitulo(1), QDate(2026, 5, 10));
}

// Transaction mode: net values from the listed transactions (key 99), payments only of the listed
// payment transactions (key 12), a receipt per title, no occurrence lines.
TEST_P(RecibosTituloDb, TransactionModeReadsTheListedTransactions)
{
    // Settling title 2 gives both titles the same state, so outside transaction mode they fall
    // into one receipt and the split seen later comes from the mode alone.
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET DATA_BAIXA = '2026-05-08' WHERE SEQUENCIAL_TITULO_PAGAR = 2");
    exec("INSERT INTO KAVRO_FIN.TEMP_TRANSACAO_TITULO_PAGAR (ID_TRANSACAO, SEQUENCIAL_TITULO_PAGAR, VALOR_LIQUIDO) VALUES (500, 1, 60)");
    exec("INSERT INTO KAVRO_FIN.TEMP_TRANSACAO_TITULO_PAGAR (ID_TRANSACAO, SEQUENCIAL_TITULO_PAGAR, VALOR_LIQUIDO) VALUES (500, 1, 30)");
    exec("INSERT INTO KAVRO_FIN.TEMP_TRANSACAO_TITULO_PAGAR (ID_TRANSACAO, SEQUENCIAL_TITULO_PAGAR, VALOR_LIQUIDO) VALUES (500, 2, 45)");
    // Transaction 501 is left out of the list, so its 999 must not appear. Title 1 nets 60 + 30 =
    // 90 from transaction 500, and title 2 nets 45.
    exec("INSERT INTO KAVRO_FIN.TEMP_TRANSACAO_TITULO_PAGAR (ID_TRANSACAO, SEQUENCIAL_TITULO_PAGAR, VALOR_LIQUIDO) VALUES (501, 1, 999)");
    exec("INSERT INTO KAVRO_FIN.TRANSACAO_PAGAR_EFETUADA (ID_TRANSACAO_PAGAR_EFETUADA, ID_PAGAMENTO_TITULO) VALUES (700, 1)");
    // Payment 2 belongs to transaction 701, which is not listed either, so title 2 ends with a
    // paid value of 0 although 50 was paid.
    exec("INSERT INTO KAVRO_FIN.TRANSACAO_PAGAR_EFETUADA (ID_TRANSACAO_PAGAR_EFETUADA, ID_PAGAMENTO_TITULO) VALUES (701, 2)");
    exec("INSERT INTO KAVRO_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, DESCRICAO, COMPLEMENTO, TIPO_COMPLEMENTO, CAMPO_MODIFICACAO, ATUALIZA_TITULO)"
         " VALUES (31, 'Abatimento concedido', 1, 'N', 'A', 1)");
    exec("INSERT INTO KAVRO_FIN.HISTORICO_OCORRENCIA (ID_HISTORICO_OCORRENCIA, SEQUENCIAL_TITULO_PAGAR, ID_OCORRENCIA_PAGAR, COMPLEMENTO, DATA)"
         " VALUES (1, 1, 31, '5', '2026-05-13 09:00:00')");
    // Three lists work side by side: key 0 holds the titles, key 99 the transactions that give the
    // net values, and key 12 the payment transactions whose payments count. Each is emptied before
    // it is filled.
    core::limpaClausulaIn(99);
    core::insereClausulaIn(99, 500.0);
    core::limpaClausulaIn(12);
    core::insereClausulaIn(12, 700.0);
    seleciona({1, 2});

    // outside the mode: one receipt for the settled pair, with the occurrence line
    std::vector<ReciboImpressao> r = recibos(LayoutRecibo::F);
    ASSERT_EQ(r.size(), 1u);
    // Outside the mode the payments 100 and 50 and the abatement of 5 add up to 155, and the
    // titles' own values give 300.
    EXPECT_DOUBLE_EQ(r[0].valorPago, 155);
    EXPECT_DOUBLE_EQ(r[0].parte.valorTitulo, 300);

    // The last argument turns the mode on; the selection and the lists stay as they were.
    r = recibosImpressao(LayoutRecibo::F, leEmpresaRecibo(1), {}, QStringLiteral("N1"), kHoje, true);
    ASSERT_EQ(r.size(), 2u) << "a receipt per title";
    EXPECT_EQ(r[0].parte.titulos, std::vector<double>{1});
    EXPECT_DOUBLE_EQ(r[0].parte.valorLiquido, 90) << "the listed transaction only";
    EXPECT_DOUBLE_EQ(r[0].parte.valorTitulo, 90) << "the net values";
    EXPECT_DOUBLE_EQ(r[0].valorPago, 100) << "the payment of transaction 700, no occurrence";
    ASSERT_EQ(r[0].pagamentos.size(), 1u);
    EXPECT_DOUBLE_EQ(r[1].parte.valorTitulo, 45);
    EXPECT_DOUBLE_EQ(r[1].valorPago, 0) << "its payment belongs to a transaction not listed";
    EXPECT_TRUE(historicoPagamentoRecibo({2}, QDate(2026, 5, 8), true).empty());
    EXPECT_EQ(historicoPagamentoRecibo({2}, QDate(2026, 5, 8), false).size(), 1u);
    // the dated layouts keep only titles paid that day by a listed transaction
    EXPECT_EQ(leTitulosRecibo(QDate(2026, 5, 8), true, kHoje, true).size(), 0u);
    // Payment 1, made on 10 May, belongs to listed transaction 700, so title 1 stays. The only
    // payment of 8 May belongs to 701, so that day keeps no title.
    EXPECT_EQ(leTitulosRecibo(QDate(2026, 5, 10), true, kHoje, true).size(), 1u);
}

// Works on a plain struct and needs no database. The daily rate of 1.333 makes three days 3.999,
// so any rounding to cents would show in the sum.
TEST(EncargosRecibo, TheChargesOfATitleAreNotRounded)
{
    TituloRecibo t;
    t.valor = 1000;
    t.liquido = 1010;
    t.vencimento = t.vencimentoOriginal = QDate(2026, 5, 10);
    t.multa = 20;
    t.moraDiaria = 1.333;
    t.juros = 5;
    t.desconto = 0.5;
    t.abatimento = 3;
    t.descontoDiario = 0.25;
    // Three days past the due date of 10 May. The increases are 20 + 3.999 + 5 = 28.999 and the
    // reductions 1.5 + 3 = 4.5, with the discount multiplied by the days.
    const QDate hoje(2026, 5, 13);
    const EncargosRecibo e = encargosTituloRecibo(t, hoje);
    EXPECT_EQ(e.diasAtraso, 3);
    EXPECT_DOUBLE_EQ(e.acrescimos(), 20 + 3 * 1.333 + 5);
    EXPECT_DOUBLE_EQ(e.descontos(), 3 * 0.5 + 3) << "no daily discount once due";
    const EncargosRecibo a = encargosTituloRecibo(t, hoje, true);
    EXPECT_DOUBLE_EQ(a.multa, 3 * 20.0) << "the per-title receipt: days late times the fine";
    // Four days before the due date the fine and daily interest drop out and only the fixed 5
    // remains, while the daily discount gives 4 × 0.25 = 1.
    t.vencimento = t.vencimentoOriginal = QDate(2026, 5, 17);
    // Making the net value equal to the title's value is what brings the discount to 0; in the
    // first case they differ, 1010 against 1000.
    t.liquido = t.valor;
    const EncargosRecibo antes = encargosTituloRecibo(t, hoje);
    EXPECT_DOUBLE_EQ(antes.acrescimos(), 5) << "nothing late yet";
    EXPECT_DOUBLE_EQ(antes.descontoDiario, 4 * 0.25);
    EXPECT_DOUBLE_EQ(antes.desconto, 0) << "the net value is the value";
}

TEST_P(RecibosTituloDb, APaymentDateOutsideItsRangeIsEmpty)
{
    EXPECT_EQ(dataParametroRecibo(QDate(2026, 5, 1), kHoje).toDate(), QDate(2026, 5, 1));
    // Both limits are inclusive, 1 January 1970 and 3650 days after today. One day beyond either,
    // or an invalid date, gives a null value.
    EXPECT_EQ(dataParametroRecibo(QDate(1970, 1, 1), kHoje).toDate(), QDate(1970, 1, 1));
    EXPECT_EQ(dataParametroRecibo(kHoje.addDays(3650), kHoje).toDate(), kHoje.addDays(3650));
    for (const QDate& d : {QDate(1969, 12, 31), kHoje.addDays(3651), QDate()})
        EXPECT_TRUE(dataParametroRecibo(d, kHoje).isNull()) << qPrintable(d.toString());
    seleciona({1});
    // the receipt's date is then today's
    const std::vector<ReciboImpressao> r = recibosImpressao(LayoutRecibo::B, leEmpresaRecibo(1), QDate(1900, 1, 1), QStringLiteral("N1"), kHoje);
    EXPECT_EQ(r[0].parte.atualEmissao, QStringLiteral("20 de Maio de 2026"));
}

TEST_P(RecibosTituloDb, TheButtonRefusesNoSelectionAndAskesTheLatestPaymentDate)
{
    db::Query& q = formLista->Q_TituloPagarLista;
    q.close();
    // Key 0 with all three state flags on lists every seeded title, where a real key would narrow
    // the query to one.
    q.paramByName("chave").setAsFloat(0);
    q.paramByName("empresa").setAsFloat(0);
    q.paramByName("Usuario").setAsString(QStringLiteral("JOAO"));
    for (const char* s : {"aberto", "liquidado", "vencido"})
        q.paramByName(QString::fromLatin1(s)).setAsString(QStringLiteral("S"));
    q.open();
    ASSERT_EQ(q.recordCount(), 3);
    framework::TDBGrid& grade = *formLista->DBGrid1;
    const QString selecione = QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Título(s) !");
    grade.clearSelection();
    formLista->B_ReciboClick(nullptr);
    EXPECT_EQ(dialogos.texts(), QStringList{selecione}) << "no selection";
    // a row selected, the cursor on another
    q.first();
    // Row 2 is selected while the cursor stays on the first record. A selection alone is not
    // enough: the current record must be part of it.
    grade.selectionModel()->select(grade.model()->index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    dialogos.clear();
    formLista->B_ReciboClick(nullptr);
    EXPECT_EQ(dialogos.texts(), QStringList{selecione}) << "the current row unselected";

    // layout C: the dialog proposes the current title's latest payment; none: the warning
    exec("UPDATE KAVRO.CONFIG_KAVRO SET IMPRIME_RECIBO_PAGAR = 'LAYOUT_C'");
    ASSERT_TRUE(q.locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), 2.0));
    // recNo() counts from 1 and model rows from 0, hence the subtraction. The second row is
    // whichever of the first two is not the current one, so two different rows are selected
    // wherever title 2 was sorted.
    for (int linha : {q.recNo() - 1, q.recNo() == 1 ? 1 : 0})
        grade.selectionModel()->select(grade.model()->index(linha, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QDate proposta;
    dialogos.clear();
    // The handler copies the proposed date and rejects the dialog, so the proposal can be checked
    // without going on to print.
    dialogos.answerDialog(QStringLiteral("F_Titulo_Pagar_DataPagamento"), [&](QDialog& d) {
        proposta = dynamic_cast<TF_Titulo_Pagar_DataPagamento&>(d).data();
        return int(QDialog::Rejected);
    });
    formLista->B_ReciboClick(nullptr);
    EXPECT_EQ(proposta, QDate(2026, 5, 8));
    // The list under key 0 holds the two rows even though the dialog was rejected, so cancelling
    // does not empty it.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 0"), 2) << "the selected rows";
    // With its only payment gone, title 2 has no date to propose. The button must warn and stop
    // before the date dialog runs at all.
    exec("DELETE FROM KAVRO_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = 2");
    dialogos.clear();
    formLista->B_ReciboClick(nullptr);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Não existe Pagamento nesta data!")});
    EXPECT_TRUE(dialogos.dialogsRun().empty());

    // the dialog's OK refuses an empty date
    TF_Titulo_Pagar_DataPagamento& d = *formLista->F_Titulo_Pagar_DataPagamento;
    d.data_pagamento->clear();
    dialogos.clear();
    // The handler is called directly on the form's own dialog, without showing it: the message
    // comes up and Abort ends the action.
    EXPECT_THROW(d.B_OKClick(nullptr), Abort);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Informe uma data válida !")});
}

// The demo database: the title paid on two dates with a reversed payment, in the dated layout.
class RecibosDemoDb : public BancoDemoTeste {};

TEST_P(RecibosDemoDb, TheDemoTitlePaidOnTwoDates)
{
    core::limpaClausulaIn(0);
    core::insereClausulaIn(0, 120450.0);
    // The day is read once and reused, so the demo offsets and the receipt's own date rest on the
    // same value.
    const QDate hoje = workstationToday();
    EXPECT_EQ(ultimoPagamentoTitulo(120450), hoje.addDays(-3));
    // Of these 4000, the last payment day accounts for 2500, which leaves 1500 for the earlier
    // date and nothing for the reversed payment.
    EXPECT_EQ(valorPagoRecibo({120450}), 4000) << "the reversed payment does not count";
    const EmpresaRecibo empresa = leEmpresaRecibo(1);
    std::vector<ReciboImpressao> r = recibosImpressao(LayoutRecibo::C, empresa, hoje.addDays(-10), QStringLiteral("EMB-881"), hoje);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].referencia, QStringLiteral("referente ao pagamento parcial do(s):"));
    ASSERT_EQ(r[0].pagamentos.size(), 1u);
    EXPECT_TRUE(r[0].pagamentos[0].descricao.startsWith(QStringLiteral("Débito em conta do Banco "))) << "type 29 names no document";
    r = recibosImpressao(LayoutRecibo::C, empresa, hoje.addDays(-3), QStringLiteral("EMB-881"), hoje);
    EXPECT_EQ(r[0].referencia, QStringLiteral("referente ao pagamento final do(s):"));
    EXPECT_EQ(r[0].valorPago, 2500);
    EXPECT_TRUE(r[0].pagamentos[0].descricao.startsWith(QStringLiteral("Pagamento bancário Nº 98050 do Banco ")));
}

// The demo title EMB-905: its transfer, the invoice payment and its reversal, the abatement.
TEST_P(RecibosDemoDb, TheDemoTitlesPaymentLinesInLayoutF)
{
    const QDate hoje = workstationToday();
    // The invoice payment and its reversal cancel out, so the total of 750 is the 150 abatement
    // plus 600 from the transfer.
    const std::vector<PagamentoRecibo> f = formasPagamentoRecibo({120460});
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].data, hoje.addDays(-5));
    EXPECT_EQ(f[2].data, hoje.addDays(-2));
    EXPECT_DOUBLE_EQ(f[2].valorLiquido, -100) << "the reversal";
    EXPECT_EQ(f[3].documento.trimmed(), QStringLiteral("Documento: (OCOR.)"));
    EXPECT_DOUBLE_EQ(f[3].valorLiquido, 150);
    EXPECT_DOUBLE_EQ(valorPagoRecibo({120460}), 750);
    EXPECT_EQ(ultimoPagamentoTitulo(120460), hoje.addDays(-5)) << "the reversed invoice payment is no payment";
}

KAVRO_DB_TEST_SUITE(RecibosDemoDb);
KAVRO_DB_TEST_SUITE(RecibosTituloDb);

} // namespace
} // namespace kavro::test
