// The NF-e text of inbound invoices on both backends: golden files, the joins that leave an invoice
// out, the field rules read from the note and item queries, the refusal of a value that overflows its
// format, the database functions' stand-ins and the structure of the public text samples.
#include "Golden.h"
#include "Fixtures.h"
#include "NFeTextoTestSupport.h"
#include "core/U_KAVRO_ChaveAcesso.h"
#include "dbpackages/FUNCOES_NFE_ENTRADA.h"
#include "edoc/textonfe/ConsultasNFeEntrada.h"
#include "edoc/motor/RegistrosNFeTexto.h"
#include "edoc/textonfe/TextoNFeEntrada.h"

#include <QDir>
#include <QFile>

namespace kavro::test {
namespace {

// Every test first creates its own rows with criaNotasNFe, then reads either one field of the note
// query (campoNota) or the whole text cut into records (registros).
class TextoNFeEntradaDb : public NFeTextoDbTest {
protected:
    void comparaGolden(const QString& nome, const QString& texto)
    {
        // The comparison is made on the encoded bytes, so a wrong encoding fails as well as a
        // wrong character; the line feed check holds the layout to carriage returns alone.
        const QByteArray bytes = edoc::textoWindows1252(texto);
        EXPECT_TRUE(confereGolden(QStringLiteral("edoc/goldens"), nome, bytes));
        EXPECT_FALSE(bytes.contains('\n'));
    }
    // The value of a field of the note query for one invoice.
    QString campoNota(double nota, const char* campo)
    {
        // The query takes its invoices from the stored list, so the list is filled before open. It
        // replaces whatever the test had listed, and a test that needs several invoices afterwards
        // must list them again.
        listaNotas({nota});
        db::Query q(db());
        edoc::preparaConsultaNotasNFe(q);
        q.open();
        // The marker separates an invoice dropped by a join from one whose field is empty, which
        // is a valid result for infCpl.
        return q.isEmpty() ? QStringLiteral("<ausente>") : q.fieldByName(QLatin1String(campo)).asString();
    }
    // The records of a text whose tag is the one given.
    static QStringList registros(const QString& texto, const QString& tag)
    {
        QStringList r;
        // Skipping empty parts drops the piece after the final carriage return. The tag is
        // compared as the whole first field, so asking for E does not also return E05.
        for (const QString& linha : texto.split(u'\r', Qt::SkipEmptyParts))
            if (linha.section(u'|', 0, 0) == tag)
                r << linha;
        return r;
    }
};

TEST_P(TextoNFeEntradaDb, GoldenWithCarrierEveryIcmsRowAndIpiRecovery)
{
    criaNotasNFe(true);
    const QString texto = textoArquivo({5001});
    ASSERT_TRUE(texto.startsWith(QStringLiteral("NOTA FISCAL|1|\r")));
    comparaGolden(QStringLiteral("nfe_5001_recupera_ipi.txt"), texto);
    // The item without material is left out; the other thirteen are numbered in key order.
    EXPECT_EQ(registros(texto, QStringLiteral("H")).size(), 13);
    EXPECT_EQ(registros(texto, QStringLiteral("H")).last(), QStringLiteral("H|13| |"));
}

TEST_P(TextoNFeEntradaDb, GoldenWithRuralPropertiesAndWithoutCarrierOrIpiRecovery)
{
    criaNotasNFe(false);
    // The keys are given in descending order on purpose: the file's ascending order then has to
    // come from the query and not from the list.
    const QString texto = textoArquivo({5003, 5002});
    ASSERT_TRUE(texto.startsWith(QStringLiteral("NOTA FISCAL|2|\r")));
    comparaGolden(QStringLiteral("nfe_5002_5003_propriedades.txt"), texto);
    // Without IPI recovery neither record may appear; the two tags need separate checks because
    // registros matches a tag exactly.
    EXPECT_TRUE(registros(texto, QStringLiteral("O")).isEmpty());
    EXPECT_TRUE(registros(texto, QStringLiteral("O08")).isEmpty());
    // Ordered by number: 124 before 125.
    EXPECT_LT(texto.indexOf(QStringLiteral("|124|")), texto.indexOf(QStringLiteral("|125|")));
}

TEST_P(TextoNFeEntradaDb, AnInvoiceMissingARequiredJoinIsAbsent)
{
    criaNotasNFe();
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CEP) VALUES (2, 'Sem parâmetros', '15000000')");
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CEP) VALUES (3, 'CEP não cadastrado', '99999999')");
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CEP) VALUES (4, 'CEP sem cidade', '79100000')");
    // Companies 3 and 4 receive a parameters row so that their postal code is the single link that
    // fails; company 2 stays without one. Each case below has to break one join only, or it would
    // prove nothing about that join.
    exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA) VALUES (3)");
    exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA) VALUES (4)");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CEP) VALUES (20, 'Destinatário sem CEP cadastrado', '88888888')");
    exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (20, 'Sem CEP', 20)");
    exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (21, 'Sem entidade', 999)");
    struct Caso {
        double nota;
        const char* colunas;
        const char* valores;
    };
    const Caso casos[] = {
        {6001, "CODIGO_EMPRESA, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_FORNECEDOR", "2, 1, 10"},   // no parameters row
        {6002, "CODIGO_EMPRESA, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_FORNECEDOR", "3, 1, 10"},   // company's postal code unknown
        {6003, "CODIGO_EMPRESA, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_FORNECEDOR", "4, 1, 10"},   // postal code without city
        {6004, "CODIGO_EMPRESA, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_FORNECEDOR", "1, 1, 20"},   // recipient's postal code unknown
        {6005, "CODIGO_EMPRESA, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_FORNECEDOR", "1, 1, 21"},   // no entity
        {6006, "CODIGO_EMPRESA, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_FORNECEDOR", "1, 99, 10"},  // no category
    };
    // Invoice 5003 satisfies all the joins and serves as the control: seven invoices are listed
    // and the file must count one.
    QList<double> notas{5003};
    for (const Caso& c : casos) {
        // Every occurrence of %2 is replaced by the one number, so the invoice's key and its
        // number are equal. The column list has to name exactly as many columns as the values text
        // supplies.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, %1) VALUES (%2, %2, %3)")
                 .arg(QLatin1String(c.colunas))
                 .arg(c.nota)
                 .arg(QLatin1String(c.valores)));
        notas << c.nota;
        EXPECT_EQ(campoNota(c.nota, "nNF"), QStringLiteral("<ausente>")) << c.nota;
    }
    // The comma operator lists the invoices before the file is built. This is needed because
    // campoNota in the loop left only the last invoice in the list.
    const auto arquivo = (listaNotas(notas), edoc::textoArquivoNFe(db()));
    EXPECT_EQ(arquivo.quantidade, 1);
    EXPECT_TRUE(arquivo.texto.startsWith(QStringLiteral("NOTA FISCAL|1|\r")));
    // A customer's entity stands in when the invoice has no supplier.
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET CODIGO_FORNECEDOR = NULL, CODIGO_CLIENTE = 30 WHERE SEQUENCIAL_NOTA_ENTRADA = 6004");
    // Invoice 6004 was absent because supplier 20's entity has an unknown postal code. With the
    // supplier gone, customer 30 leads to entity 10, whose postal code is known, and the invoice
    // appears again under that entity's name.
    exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (30, 'Cliente', 10)");
    EXPECT_EQ(campoNota(6004, "xNomedest"), QStringLiteral("Agropecuária São José Ltda"));
}

TEST_P(TextoNFeEntradaDb, APipeInsideAValueNoLongerShiftsTheFields)
{
    criaNotasNFe();
    exec("UPDATE KAVRO_VEN.ENTIDADE SET NOME = 'Agro | Sul' WHERE ID_ENTIDADE = 10");
    exec("UPDATE KAVRO_VEN.ENTIDADE SET ENDERECO = 'Av. Brasil|fundos' WHERE ID_ENTIDADE = 10");
    const QString texto = textoArquivo({5001});
    // The pipe becomes a blank between the two that were already there, hence three, and the
    // registration stays in the next field.
    EXPECT_EQ(registros(texto, QStringLiteral("E")), QStringList{QStringLiteral("E|Agro   Sul|283.123.456| |")});
    const QStringList e05 = registros(texto, QStringLiteral("E05"));
    // Guards the calls to first() below, which need at least one record.
    ASSERT_EQ(e05.size(), 1);
    EXPECT_EQ(e05.first().split(u'|').size(), 13);   // the tag, eleven fields and the closing separator
    EXPECT_TRUE(e05.first().startsWith(QStringLiteral("E05|Av. Brasil fundos|500|")));
    // infCpl loses its line breaks without a blank in their place.
    EXPECT_EQ(registros(texto, QStringLiteral("Z")), QStringList{QStringLiteral("Z| |Pedido 77. Entrega nopatio 3|")});
}

TEST_P(TextoNFeEntradaDb, AValueBeyondItsFormatRefusesTheNote)
{
    criaNotasNFe();
    // Twelve digits before the point against the eleven that the unit value's format admits.
    exec("UPDATE KAVRO_MAT.ITEM_ENTRADA SET VALOR_UNITARIO = 123456789012.5 WHERE SEQUENCIAL_ITEM_ENTRADA = 102");
    listaNotas({5001});
    // The error is caught by hand because its text matters: it has to lead the user to the invoice
    // and the field.
    try {
        edoc::textoArquivoNFe(db());
        FAIL() << "no error";
    } catch (const Error& e) {
        // The message carries the invoice number 123, not the key 5001 used in the list, and shows
        // the value already written with the format's four decimals.
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Nota fiscal 123: o valor 123456789012.5000 do campo vUnCom excede o formato do leiaute NF-e "
                                 "(11 dígitos antes do ponto)."));
    }
}

TEST_P(TextoNFeEntradaDb, TelephoneFallsBackToTheProperty)
{
    criaNotasNFe();
    struct Caso {
        const char* foneEntidade;
        const char* esperado;
    };
    // The fallback happens for Null only: a telephone without digits gives a blank and does not
    // reach for the property's. The property's number passes through the same rule, its eleven
    // digits losing the first. In '55 067 3321-4455' the digits are 5506733214455, and the 2nd to
    // the 11th are 5067332144.
    const Caso casos[] = {
        {"'(67) 3321-4455'", "6733214455"},     // ten digits as they are
        {"'067 3321-4455'", "6733214455"},      // eleven: the first one dropped
        {"'55 067 3321-4455'", "5067332144"},   // twelve: the 2nd to the 11th
        {"'3321-4455'", "33214455"},            // eight as they are
        {"'sem número'", " "},                  // no digits: blank
        {"NULL", "7999887766"},                 // no telephone: the property's (eleven digits)
    };
    for (const Caso& c : casos) {
        // The cases carry their own SQL quotes, so that NULL can be placed in the statement as a
        // keyword.
        exec(QStringLiteral("UPDATE KAVRO_VEN.ENTIDADE SET FONE = %1 WHERE ID_ENTIDADE = 11").arg(QLatin1String(c.foneEntidade)));
        EXPECT_EQ(campoNota(5002, "fonedest"), QLatin1String(c.esperado)) << c.foneEntidade;
    }
}

TEST_P(TextoNFeEntradaDb, WeightsRoundedToTheCompanysDecimalsAndWrittenWithThree)
{
    criaNotasNFe();
    struct Caso {
        const char* peso;
        const char* casas;
        const char* exibe;
        const char* esperado;
    };
    // Two steps show here: 1234.567 is first rounded to the company's two places, 1234.57, and
    // then written with three, 1234.570; formatting alone would give 1234.567. A setting of NULL
    // acts like three places. A weight that rounds to zero is written as 0.000, while a Null
    // weight or a display switch of 0 gives a blank.
    const Caso casos[] = {
        {"1234.567", "2", "1", "1234.570"}, {"1234.565", "2", "1", "1234.570"}, {"10", "2", "1", "10.000"},
        {"0.4", "0", "1", "0.000"},         {"1234.5678", "3", "1", "1234.568"}, {"1234.5678", "NULL", "1", "1234.568"},
        {"NULL", "2", "1", " "},            {"1234.567", "2", "0", " "},
    };
    for (const Caso& c : casos) {
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET PESO_LIQUIDO = %1 WHERE SEQUENCIAL_NOTA_ENTRADA = 5001").arg(QLatin1String(c.peso)));
        // There is no WHERE, so all parameters rows change, and the values last until the next
        // case; each case therefore sets both columns.
        exec(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET CASA_DECIMAL_PESO_NFE = %1, EXIBE_PESO_NFE_ENTRADA = %2")
                 .arg(QLatin1String(c.casas), QLatin1String(c.exibe)));
        EXPECT_EQ(campoNota(5001, "pesoL"), QLatin1String(c.esperado)) << c.peso << " " << c.casas << " " << c.exibe;
    }
}

TEST_P(TextoNFeEntradaDb, AdditionalInformationJoinsBothColumns)
{
    criaNotasNFe();
    // 250 + 5 characters make 255, the length kept; the word after them has to vanish entirely.
    const QString longa = QString(250, u'a') + QStringLiteral("bbbbbCORTADO");
    struct Caso {
        QString adicionais;
        QString observacoes;
        QString esperado;
    };
    // The first column is followed by a point, and by a blank only when the second has text, so
    // "Só adicionais" alone still ends in a point. With the first column empty no point is written
    // and the outer blanks go.
    const QList<Caso> casos = {
        {"Pedido 77", "Entrega no pátio", "Pedido 77. Entrega no pátio"},
        {"", "  Só observações  ", "Só observações"},
        {"", longa, QString(250, u'a') + "bbbbb"},
        {"Linha 1\r\nLinha 2", "Fim\nda nota", "Linha 1Linha 2. Fimda nota"},
        {"Só adicionais", "", "Só adicionais."},
        {"", "", ""},
    };
    // The last case leaves both columns empty, and the record check after the loop reads that
    // state, so it must stay last.
    for (const Caso& c : casos) {
        db::Query q(db());
        // Bound parameters carry the line breaks and empty texts of the cases without any quoting.
        q.sql() << "UPDATE KAVRO_MAT.NOTA_ENTRADA SET OBSERVACOES_ADICIONAIS = :A, OBSERVACOES = :O WHERE SEQUENCIAL_NOTA_ENTRADA = 5001";
        q.paramByName("A").setAsString(c.adicionais);
        q.paramByName("O").setAsString(c.observacoes);
        q.execSql();
        EXPECT_EQ(campoNota(5001, "infCpl"), c.esperado) << c.adicionais.toStdString() << "/" << c.observacoes.toStdString();
    }
    // Both empty: the field stays empty, no blank.
    EXPECT_EQ(registros(textoArquivo({5001}), QStringLiteral("Z")), QStringList{QStringLiteral("Z| ||")});
}

TEST_P(TextoNFeEntradaDb, AZeroIcmsBaseWritesZeroOnEveryItem)
{
    criaNotasNFe();
    // Only the invoice's tax row is set to zero and the items keep their own bases, so the zeros
    // below come from the invoice-level value overriding them.
    exec("UPDATE KAVRO_MAT.TRIBUTACAO_ENTRADA SET BASE_CALCULO = 0 WHERE CODIGO_TIPO_IMPOSTO = 1");
    listaNotas({5001});
    db::Query notas(db());
    db::Query itens(db());
    edoc::preparaConsultaNotasNFe(notas);
    edoc::preparaConsultaItensNFe(itens);
    notas.open();
    // The item query takes its parameters from the note query's current row, so the order is: open
    // the notes, hand the row over, open the items.
    edoc::defineNotaConsultaItensNFe(itens, notas);
    itens.open();
    // Without this count an empty result would skip the loop and pass.
    ASSERT_EQ(itens.recordCount(), 13);
    for (; !itens.eof(); itens.next())
        EXPECT_EQ(itens.fieldByName("vBC").asString(), QStringLiteral("0.00"));
    // With the base, the item's own.
    exec("UPDATE KAVRO_MAT.TRIBUTACAO_ENTRADA SET BASE_CALCULO = 1000 WHERE CODIGO_TIPO_IMPOSTO = 1");
    // Both queries are opened again and the row handed over again, since the earlier rows were
    // read before the update.
    notas.open();
    edoc::defineNotaConsultaItensNFe(itens, notas);
    itens.open();
    // Only the first item is read here: its own base is 100.00, not the invoice's 1000.
    EXPECT_EQ(itens.fieldByName("vBC").asString(), QStringLiteral("100.00"));
}

TEST_P(TextoNFeEntradaDb, StandInsGiveTheValuesOfTheRows)
{
    criaNotasNFe();
    namespace F = dbpackages::FUNCOES_NFE_ENTRADA;
    const QString chave = F::CHAVE_ACESSO_NFE(db(), 5001, QStringLiteral("E")).toString();
    ASSERT_EQ(chave.size(), 44);
    // The 43 digits read 35, 2612, 11222333000181, 55, 001, 000000123 and 000005001: state, year
    // and month, company, model, series, number and the invoice's key. The last one, the check
    // digit, is left to the validation that follows.
    EXPECT_EQ(chave.left(43), QStringLiteral("3526121122233300018155001000000123000005001"));
    EXPECT_TRUE(core::validaChaveAcesso(chave, 35, QStringLiteral("11222333000181"), QString(), 123, 1, 55, QDate(2026, 12, 1))
                    .isEmpty());
    // A stored key of 44 digits stands; another kind gives nothing.
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET CHAVE_ACESSO_NFE = '35261211222333000181550010000001231000050014' WHERE SEQUENCIAL_NOTA_ENTRADA = 5002");
    // The stored key holds number 123 and 5001 in its digits although it sits on invoice 5002, so
    // getting it back unchanged shows that it was read and not built.
    EXPECT_EQ(F::CHAVE_ACESSO_NFE(db(), 5002, QStringLiteral("E")).toString(), QStringLiteral("35261211222333000181550010000001231000050014"));
    EXPECT_TRUE(F::CHAVE_ACESSO_NFE(db(), 5001, QStringLiteral("S")).isNull());
    // Series "U-2" gives its digits; a series without digits, 1; no emission date: no key.
    EXPECT_EQ(F::CHAVE_ACESSO_NFE(db(), 5003, QStringLiteral("E")).toString().mid(22, 3), QStringLiteral("001"));
    // The date is removed only after the key of 5003 has been checked above, as that check needs
    // it.
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET DATA_EMISSAO = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = 5003");
    EXPECT_TRUE(F::CHAVE_ACESSO_NFE(db(), 5003, QStringLiteral("E")).isNull());

    EXPECT_EQ(F::CODIGO_UF_IBGE(db(), QStringLiteral("SP")).toInt(), 35);
    EXPECT_EQ(F::CODIGO_UF_IBGE(db(), QStringLiteral("MS")).toInt(), 50);
    // A state that is not found gives Null rather than 0, which could pass for a code.
    EXPECT_TRUE(F::CODIGO_UF_IBGE(db(), QStringLiteral("RJ")).isNull());
    EXPECT_EQ(F::CONCATENA_CFOP_ENTRADA(db(), 5001).toString(),
              QStringLiteral("Compra para industrialização/Compra p/ industrialização"));
    EXPECT_TRUE(F::CONCATENA_CFOP_ENTRADA(db(), 5003).isNull());
    // Outer blanks are trimmed before the text is judged, so a registration of blanks alone counts
    // as none and gives Null.
    EXPECT_EQ(F::COMPLETAR_IE(QStringLiteral(" ISENTO "), QStringLiteral("SP"), QStringLiteral("J")).toString(), QStringLiteral("ISENTO"));
    EXPECT_TRUE(F::COMPLETAR_IE(QStringLiteral("  "), QStringLiteral("SP"), QStringLiteral("J")).isNull());
    EXPECT_DOUBLE_EQ(F::BASE_ICMS_SUBSTITUICAO_ENTR(db(), 5001), 650);    // 13 items of 50; the one without material has none
    EXPECT_DOUBLE_EQ(F::VALOR_ICMS_SUBSTITUICAO_ENTR(db(), 5001), 117);   // 13 items of 9
    // An invoice that does not exist sums to 0, so these two functions can be used in arithmetic
    // without a Null check.
    EXPECT_DOUBLE_EQ(F::BASE_ICMS_SUBSTITUICAO_ENTR(db(), 9999), 0);

    // Reached as the database's functions.
    EXPECT_EQ(valor("SELECT KAVRO.CODIGO_UF_IBGE('MS') UF FROM DUAL").toInt(), 50);
    // Nothing in this test has changed invoice 5001 since its key was built, so the SQL route must
    // return the same 44 digits.
    EXPECT_EQ(valor("SELECT KAVRO_MAT.CHAVE_ACESSO_NFE(5001, 'E') CHAVE FROM DUAL").toString(), chave);
}

// The public samples are of a later layout: the tags this layout writes come in the same order.
TEST_P(TextoNFeEntradaDb, RecordOrderAgreesWithThePublicTextSamples)
{
    const QDir pasta(fixturePath(QStringLiteral("sped-nfe/tests/fixtures/txt")));
    KAVRO_REQUIRE_FIXTURE(pasta.exists(), pasta.path().toStdString());
    criaNotasNFe(true);
    // One kind of record per group: the tax tags by their letter.
    auto tipo = [](const QString& tag) -> QString {
        // The exact tags are tested first because O10 would otherwise match the
        // letter-and-two-digits rule below and be folded into Oxx.
        static const QStringList fixas = {"A", "B", "C", "C02", "C05", "E", "E05", "H", "I", "M", "N", "O", "O10",
                                          "Q", "R", "R02", "S", "W", "W02", "X", "X03", "X18", "X26", "Z"};
        if (fixas.contains(tag))
            return tag;
        // E02 and E03 share one kind, as do X04 and X05, so a sample that uses the one our invoice
        // does not write still finds its rank.
        if (tag == QLatin1String("E02") || tag == QLatin1String("E03"))
            return QStringLiteral("E0x");
        if (tag == QLatin1String("X04") || tag == QLatin1String("X05"))
            return QStringLiteral("X0x");
        if (tag.size() == 3 && QStringLiteral("NOQS").contains(tag.at(0)) && tag.at(1).isDigit() && tag.at(2).isDigit())
            return tag.left(1) + QStringLiteral("xx");
        // An empty kind marks a tag outside the compared set; the sample loop drops it, which also
        // removes the header line.
        return {};
    };
    const QStringList ours = [&] {
        QStringList r;
        // The first tag is the file header's, which belongs to no invoice.
        for (const QString& t : tagsNFe(textoArquivo({5001})).mid(1))
            r << tipo(t);
        return r;
    }();
    // Our note's kinds in order, items folded into one: what a sample note may hold, in that order.
    QStringList ordem;
    // Takes the kinds up to the second H, that is the invoice's head and its first item. The loop
    // after it adds the kinds from W onwards, which follow the last item.
    for (const QString& k : ours) {
        if (k == QLatin1String("H") && ordem.contains(QStringLiteral("H")))
            break;
        if (!ordem.contains(k))
            ordem << k;
    }
    for (const QString& k : ours.mid(ours.lastIndexOf(QStringLiteral("W"))))
        if (!ordem.contains(k))
            ordem << k;
    int notas = 0;
    for (const QString& nome : pasta.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile f(pasta.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Latin-1 gives one character per byte and cannot fail, whatever the sample's encoding;
        // the ASCII tags and separators are unaffected.
        QString texto = QString::fromLatin1(f.readAll());
        // CR LF is replaced first, or each such pair would end up as two carriage returns.
        texto.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(u'\n', u'\r');
        QStringList kinds;
        for (const QString& t : tagsNFe(texto)) {
            const QString k = tipo(t);
            if (!k.isEmpty())
                kinds << k;
        }
        // Each note from its A: the rank in our order never falls, except back to H at a new item.
        qsizetype anterior = -1;
        for (const QString& k : kinds) {
            const qsizetype posicao = ordem.indexOf(k);
            // A known tag that our invoice does not write has no rank, and the test stops there
            // because the comparisons below need one.
            ASSERT_GE(posicao, 0) << nome.toStdString() << " " << k.toStdString();
            // A file may hold several invoices, so each A restarts the ranking instead of being
            // compared with the previous invoice's end.
            if (k == QLatin1String("A")) {
                ++notas;
                anterior = posicao;
                continue;
            }
            // This is the one permitted fall: from a later kind of an item, or a bare H, back to
            // H. A fall to any other kind fails below, and an equal rank passes, since a record
            // may repeat.
            if (k == QLatin1String("H") && anterior >= posicao) {
                anterior = posicao;
                continue;
            }
            // The message looks up the previous kind only on failure, and failure requires a
            // previous rank above this one, so the initial -1 is never used as an index.
            EXPECT_GE(posicao, anterior) << nome.toStdString() << ": " << k.toStdString() << " after " << ordem.at(anterior).toStdString();
            anterior = posicao;
        }
    }
    // Without this a folder with no invoices would pass unnoticed.
    EXPECT_GT(notas, 0);
}

KAVRO_DB_TEST_SUITE(TextoNFeEntradaDb);

} // namespace
} // namespace kavro::test
