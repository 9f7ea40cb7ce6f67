/*
 * Builds the ground for tests of dot-matrix invoice prints and reads the results back. SetUp puts
 * the test database behind the "Data_Base" alias, fixes the print clock and fills the registers; a
 * test then adds invoices that refer to those registers, runs a layout on a printer that keeps its
 * jobs, and looks at the jobs as lines of cells or as golden pages. The alias and the clock are
 * set through static or free calls, outside the fixture object, so TearDown has to undo both. The
 * free functions at the end count lines and columns from 1, as the layouts' pages do.
 */
#include "ImpressaoTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/dotmatrix/DotMatrixJob.h"
#include "platform/ui/DialogService.h"

#include <QDate>
#include <gtest/gtest.h>
#include <QDir>
#include <cmath>

namespace kavro::test {

namespace {

// A null QString becomes the keyword NULL, while an empty but non-null one becomes ''. Quotes are
// doubled on a copy, since replace changes the string it is called on: D'AGUA is written as
// 'D''AGUA'.
QString sqlText(const QString& t) { return t.isNull() ? QStringLiteral("NULL") : "'" + QString(t).replace("'", "''") + "'"; }
// Fixed notation with four decimals keeps exponents and locale commas out of the SQL: 1060.5 gives
// 1060.5000.
QString sqlNumber(double d) { return QString::number(d, 'f', 4); }

} // namespace

// The base SetUp goes first because the lines after it work on db(). The registers go in last,
// through that same database.
void ImpressaoDbTest::SetUp()
{
    DbTest::SetUp();
    // A skip raised in the base SetUp ends just that function, so it has to be tested here before
    // the database is touched.
    if (IsSkipped())
        return;
    db::Database::setAlias(QStringLiteral("Data_Base"), db());
    db().session().userName = QStringLiteral("JOAO");
    db().session().company = 4;
    // Fixes the prints' server time at 7 March 2024, 14:30:05, the same day insereNota writes as
    // DATA_ENTRADA. A moving clock would make any printed date or time differ from the golden
    // pages.
    printing::setRelogioServidorImpressao([] { return QDateTime(QDate(2024, 3, 7), QTime(14, 30, 5)); });
    insereCadastros();
}

// Undoes SetUp in reverse, with the base last because the alias refers to its database. GoogleTest
// calls TearDown after a skipped SetUp too, so these lines also run when no alias or clock was
// set.
void ImpressaoDbTest::TearDown()
{
    printing::setRelogioServidorImpressao({});
    db::Database::removeAlias(QStringLiteral("Data_Base"));
    DbTest::TearDown();
}

// The keys written here are fixed points for insereNota, which names supplier 30, client 20,
// category 1, property 1, species 1 and 2 and natures 1101 and 1949 as literals. Changing a key
// here means changing it there.
void ImpressaoDbTest::insereCadastros()
{
    // Rows stand before those that refer to them: entities before client and supplier, city before
    // postal code, classifications before materials. Client 20 leads to entity 10, a company, and
    // supplier 30 to entity 11, a person, so a print that takes the wrong party shows another
    // name. Just companies 95 and 96 get a PARAMETROS row, with opposite numbering flags. Carriers
    // 1 and 2 differ in the plate alone, and carrier 4 brings accented text.
    const QStringList sql = {
        "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (4, 'FRIGORIFICO NORVESA FAMELO LTDA')",
        "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (5, 'FRIGORIFICO NORVESA CALMIRA LTDA')",
        "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'FRIGORIFICO NORVESA LTDA')",
        "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (3, 'FRIGORIFICO TEBRANO LTDA')",
        "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (95, 'FRIGORIFICO DANOVELT LTDA')",
        "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (96, 'FRIGORIFICO LUMETA SA')",
        "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, CONTROLA_NUMERACAO_NOTA, ESPECIE, SERIE, IMPRIME_TIPO_NOTA)"
        " VALUES (95, 1, 'NF', '1', 0)",
        "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, CONTROLA_NUMERACAO_NOTA, IMPRIME_TIPO_NOTA) VALUES (96, 0, 2)",
        "INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, FRETE)"
        " VALUES (1, 'COMPRA DE GADO PARA ABATE', 0)",
        "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ, RG_INSCRICAO, ENDERECO,"
        " NUMERO, BAIRRO, CEP, CIDADE, UF, FONE) VALUES (10, 42, 'PECUARIA BOA VISTA LTDA', 'J', '11.222.333/0001-81',"
        " '123456789', 'RODOVIA BR 163', 'KM 12', 'ZONA RURAL', '79000000', 'CAMPO GRANDE', 'MS', '67 3333-4444')",
        "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ, RG_INSCRICAO, ENDERECO,"
        " NUMERO, BAIRRO, CEP, CIDADE, UF, FONE) VALUES (11, 7, 'JOSE DA SILVA', 'F', '123.456.789-09', '4455667',"
        " 'RUA DAS FLORES', '100', 'CENTRO', '78000000', 'CUIABA', 'MT', '65 3222-1111')",
        "INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, ID_ENTIDADE) VALUES (20, 10)",
        "INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (30, 'JOSE DA SILVA', 11)",
        "INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, CGC, INSCRICAO_ESTADUAL, ENDERECO,"
        " NUMERO, BAIRRO, CIDADE, UF, PLACA_VEICULO) VALUES (1, 'TRANSPORTES ESTRELA LTDA', '22333444000155', '2829304',"
        " 'AV. BRASIL', '500', 'INDUSTRIAL', 'DOURADOS', 'MS', 'ABC1D23')",
        "INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, CGC, INSCRICAO_ESTADUAL, ENDERECO,"
        " NUMERO, BAIRRO, CIDADE, UF) VALUES (2, 'TRANSPORTES ESTRELA LTDA', '22333444000155', '2829304',"
        " 'AV. BRASIL', '500', 'INDUSTRIAL', 'DOURADOS', 'MS')",
        "INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL) VALUES (3, 'PROPRIO')",
        "INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, CGC, ENDERECO, NUMERO, CIDADE, UF,"
        " PLACA_VEICULO) VALUES (4, 'TRANSPORTES SÃO JOÃO LTDA', '33444555000166', 'RUA DA ESTAÇÃO', '12', 'SÃO GABRIEL', 'MS',"
        " 'JKL2M34')",
        "INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF) VALUES (1, 'TERENOS', 'MS')",
        "INSERT INTO KAVRO_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('79190000', 1)",
        "INSERT INTO KAVRO_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, DESCRICAO, INSCRICAO_PRODUTOR, BAIRRO, CEP)"
        " VALUES (1, 10, 'FAZENDA SANTA RITA', '283940123', 'ZONA RURAL TERENOS', '79190000')",
        "INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME) VALUES (1101, 'COMPRA PARA INDUSTRIALIZACAO')",
        "INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME) VALUES (1949, 'OUTRA ENTRADA')",
        "INSERT INTO KAVRO_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) VALUES (1, 'TIT', 'TITULO')",
        "INSERT INTO KAVRO_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) VALUES (2, 'ADT', 'ADIANTAMENTO')",
        "INSERT INTO KAVRO_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM, CODIGO_CLASSIFICACAO)"
        " VALUES (1, '01022990', 'A01')",
        "INSERT INTO KAVRO_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM, CODIGO_CLASSIFICACAO)"
        " VALUES (2, '23099090', 'B07')",
        "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_CLASSIFICACAO_FISCAL, TIPO_MATERIAL)"
        " VALUES (3001, 'SAL MINERAL PROTEINADO PARA BOVINOS DE CORTE EM CONFINAMENTO', 1, 'M')",
    };
    for (const QString& s : sql)
        exec(s);
    // Forty goods and forty services, numbered alike with two digits: i = 7 gives material 1007
    // "MATERIAL 07" and service 2007 "SERVICO 07". An invoice with generated items can therefore
    // ask for at most 40 registered goods.
    for (int i = 1; i <= 40; ++i) {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_CLASSIFICACAO_FISCAL, TIPO_MATERIAL)"
                            " VALUES (%1, 'MATERIAL %2', 1, 'P')")
                 .arg(1000 + i)
                 .arg(i, 2, 10, QChar(u'0')));
        // Services carry type 'S' and leave ID_CLASSIFICACAO_FISCAL out, so a query that looks for
        // their fiscal classification finds none.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, TIPO_MATERIAL) VALUES (%1, 'SERVICO %2', 'S')")
                 .arg(2000 + i)
                 .arg(i, 2, 10, QChar(u'0')));
    }
}

// The item's key comes from the invoice's key and the position: invoice 101, position 2 gives
// 101002. The two unit values go to different columns, valorUnitario to VALOR_UNITARIO_ITEM and
// valorUnitarioDocumento to VALOR_UNITARIO, so a test can tell which one a layout prints. Empty
// details are stored as NULL.
void ImpressaoDbTest::insereItem(double chave, int ordem, const ItemTeste& item)
{
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                        " QUANTIDADE_UND, UNIDADE_ENTRADA, VALOR_UNITARIO_ITEM, VALOR_UNITARIO, VALOR_TOTAL, DETALHES,"
                        " CODIGO_SITUACAO_TRIBUTARIA, ICMS) VALUES (%1, %2, %3, %4, 'KG', %5, %6, %7, %8, '000', 12)")
             .arg(chave * 1000 + ordem)
             .arg(chave)
             .arg(item.material)
             .arg(sqlNumber(item.quantidade), sqlNumber(item.valorUnitario), sqlNumber(item.valorUnitarioDocumento),
                  sqlNumber(item.total), item.detalhes.isEmpty() ? QStringLiteral("NULL") : sqlText(item.detalhes)));
}

void ImpressaoDbTest::apagaNotas()
{
    // The rows that point to an invoice are deleted before NOTA_ENTRADA itself. The registers
    // stay, so a test can insert new invoices, even under the same keys, right afterwards.
    for (const char* t : {"KAVRO_FIN.TITULO_PAGAR", "KAVRO_MAT.ITEM_ENTRADA", "KAVRO_MAT.TRIBUTACAO_ENTRADA", "KAVRO_MAT.NOTA_ENTRADA"})
        exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
}

// Writes the items first, then the invoice, then its titles and taxes. The items have to come
// ahead because the invoice row needs the sum of their totals. With the default three items that
// sum is 1060.50 + 2091.00 + 3141.50 = 6293.00, and with the freight of 150 VALOR_TOTAL becomes
// 6443.00.
void ImpressaoDbTest::insereNota(const NotaTeste& n)
{
    double produtos = 0;
    std::vector<ItemTeste> itens = n.itensExplicitos;
    // Explicit items replace the generated ones: when the list is not empty the loop's bound is 0,
    // whatever n.itens says.
    for (int i = 1; i <= (n.itensExplicitos.empty() ? n.itens : 0); ++i) {
        ItemTeste item;
        item.material = 1000 + i;
        item.quantidade = 10 * i + 0.5;
        item.valorUnitario = 100 + i;
        // Rounded to cents, as a stored total would be: for i = 1, 10.5 × 101 = 1060.50.
        item.total = std::round(item.quantidade * item.valorUnitario * 100) / 100;
        itens.push_back(item);
    }
    // Services follow the goods and continue their numbering: after three goods the first service
    // of invoice 101 gets key 101004. Their totals also count in TOTAL_PRODUTOS.
    itens.insert(itens.end(), n.servicos.begin(), n.servicos.end());
    int ordem = 0;
    for (const ItemTeste& item : itens) {
        insereItem(n.chave, ++ordem, item);
        produtos += item.total;
    }
    const double frete = 150;
    // A given valorTotal replaces VALOR_TOTAL alone; TOTAL_PRODUTOS and FRETE keep the computed
    // values, so the parts need not add up. Empty optional texts are written as NULL, whereas
    // especie and serie go straight to sqlText and an empty one is stored as ''.
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, CODIGO_EMPRESA,"
                        " DATA_EMISSAO, DATA_ENTRADA, CODIGO_FORNECEDOR, CODIGO_CLIENTE, SEQUENCIAL_CATEGORIA_ENTRADA,"
                        " TOTAL_PRODUTOS, FRETE, DESCONTOS, DESPESAS_ACESSORIAS, VALOR_TOTAL, OBSERVACOES, ID_PROPRIEDADE_RURAL,"
                        " SEQUENCIAL_TRANSPORTADORA, PLACA_VEICULO, PESO_BRUTO, PESO_LIQUIDO, ESPECIE_VOLUMES, ESPECIE, SERIE,"
                        " USO_INTERNO) VALUES (%1, %2, %3, '2024-03-05', '2024-03-07', 30, %4, 1, %5, %6, 0, 0, %7, %8, %9, %10,"
                        " %11, 12500.5, 12000, 'CABECAS', %12, %13, %14)")
             .arg(n.chave)
             .arg(QString::number(n.numero, 'f', 0))
             .arg(n.empresa)
             .arg(n.semCliente ? QStringLiteral("NULL") : QStringLiteral("20"))
             .arg(sqlNumber(produtos), sqlNumber(frete), sqlNumber(n.valorTotal.value_or(produtos + frete)))
             .arg(n.observacoes.isEmpty() ? QStringLiteral("NULL") : sqlText(n.observacoes))
             .arg(n.propriedade ? QStringLiteral("1") : QStringLiteral("NULL"))
             .arg(n.transportadora ? QString::number(n.transportadora) : QStringLiteral("NULL"))
             .arg(n.placaNota.isEmpty() ? QStringLiteral("NULL") : sqlText(n.placaNota))
             .arg(sqlText(n.especie), sqlText(n.serie), n.usoInterno.isEmpty() ? QStringLiteral("NULL") : sqlText(n.usoInterno)));
    // titles written last due first, so that the print's order is the query's, not the insert's
    for (int k = n.titulos; k >= 1; --k) {
        // For invoice 101 with number 4711, k = 3 gives key 10103, title "4711/3", due 25 April
        // 2024 (5 April plus 20 days), value 1500.75.
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, NUMERO_TITULO,"
                            " DATA_VENCIMENTO, VALOR, SEQUENCIAL_ESPECIE_TITULO, SEQUENCIAL_NOTA_ENTRADA)"
                            " VALUES (%1, %2, '%3/%4', '%5', %6, 1, %7)")
                 .arg(n.chave * 100 + k)
                 .arg(n.empresa)
                 .arg(QString::number(n.numero, 'f', 0))
                 .arg(k)
                 .arg(QDate(2024, 4, 5).addDays(10 * (k - 1)).toString(Qt::ISODate))
                 .arg(sqlNumber(500.25 * k))
                 .arg(n.chave));
    }
    // Its key ends in 99, 10199 for invoice 101, so titulos has to stay below 99. It is due on 1
    // March, before the first title's 5 April: a print that failed to filter the species would
    // show it at the top of a list ordered by due date.
    if (n.titulos > 0)   // an advance of the invoice: another species, never printed
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, DATA_VENCIMENTO, VALOR,"
                            " SEQUENCIAL_ESPECIE_TITULO, SEQUENCIAL_NOTA_ENTRADA) VALUES (%1, 'ADIANT', '2024-03-01', 99, 2, %2)")
                 .arg(n.chave * 100 + 99)
                 .arg(n.chave));
    // Three rows over two tax types and two natures, so that sums by type and lists of natures can
    // be told apart. Each credit is base times rate, as in 1000 at 12% = 120.
    if (n.tributos) {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                            " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA,"
                            " IMPOSTO_CREDITADO) VALUES (%1, %2, 1, 1, 1101, 1000, 12, 120)")
                 .arg(n.chave * 10 + 1)
                 .arg(n.chave));
        // A second row of type 1 under nature 1949: a print that adds up the type must reach a
        // base of 1500 and a credit of 155.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                            " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA,"
                            " IMPOSTO_CREDITADO) VALUES (%1, %2, 1, 1, 1949, 500, 7, 35)")
                 .arg(n.chave * 10 + 2)
                 .arg(n.chave));
        // Type 2 repeats nature 1101, so a list of the invoice's distinct natures still has two
        // entries.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                            " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA,"
                            " IMPOSTO_CREDITADO) VALUES (%1, %2, 2, 1, 1101, 1000, 5, 50)")
                 .arg(n.chave * 10 + 3)
                 .arg(n.chave));
    }
}

// Gives the first field of the first row, or an invalid QVariant when the query returns no row.
QVariant ImpressaoDbTest::valor(const QString& sql) const
{
    db::Query q(db());
    q.sql() << sql;
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

// A NULL mark and an unknown key both come back as "", which is why the checks for an unmarked
// invoice compare with an empty string.
QString ImpressaoDbTest::usoInterno(double chave) const
{
    return valor(QStringLiteral("SELECT USO_INTERNO FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave)).toString();
}

ImpressaoDbTest::Impressora::Impressora()
{
    printer.Tag = 1;
    // The handler holds this object's address and copies each finished job into enviados. The
    // Impressora must therefore stay where it was built, as a local of the test, and not be copied
    // or moved.
    printer.setHandOver([this](const dotmatrix::DotMatrixJob& j) { enviados.push_back(j); });
}

QStringList ImpressaoDbTest::Impressora::linhas(size_t job, size_t pagina) const
{
    // Both indexes start at 0. A job that was not sent makes at() throw, so the test fails instead
    // of reading past the end.
    return linhasDaPagina(enviados.at(job), pagina);
}

void ImpressaoDbTest::verificaLimiteItens(const std::vector<CasoLimiteItens>& casos, double chave,
                                          const std::function<QString(int)>& observacao)
{
    for (const CasoLimiteItens& c : casos) {
        NotaTeste n;
        // Raised before use, so a start of 200 gives the first case invoice 201. The invoices are
        // left in the database, hence a new key for each case.
        n.chave = ++chave;
        n.empresa = c.empresa;
        n.itens = c.itens;
        n.observacoes = observacao(c.observacao);
        insereNota(n);
        // Dialogs and printer are new for each case, so messages and jobs of an earlier case can't
        // satisfy the checks below.
        ui::ScopedScriptedDialogs dialogs;
        Impressora imp;
        if (c.imprime) {
            c.layout(nullptr, imp.printer, n.chave);
            EXPECT_TRUE(dialogs.shown().empty()) << c.what;
            EXPECT_EQ(imp.enviados.size(), 1u) << c.what;
            EXPECT_EQ(usoInterno(n.chave), "I") << c.what;
        } else {
            // A refusal must leave the layout as an Abort; the checks after it then confirm that
            // nothing was sent or marked on the way out.
            EXPECT_THROW(c.layout(nullptr, imp.printer, n.chave), Abort) << c.what;
            EXPECT_EQ(dialogs.texts(), QStringList{"A nota possui mais itens que o permitido!"}) << c.what;
            // EXPECT_EQ lets the test go on after a mismatch, so the list may be empty here and
            // shown()[0] needs this guard.
            if (!dialogs.shown().empty()) {
                EXPECT_EQ(dialogs.shown()[0].kind, ui::MessageKind::Information) << c.what;
            }
            EXPECT_TRUE(imp.enviados.empty()) << c.what << ": nothing sent";
            EXPECT_FALSE(imp.printer.jobOpen()) << c.what << ": the job is discarded";
            EXPECT_EQ(usoInterno(n.chave), "") << c.what << ": not marked";
        }
    }
}

void ImpressaoDbTest::comparaComGolden(const QString& nome, const QString& paginas)
{
    // Kept before the comparison, so the file is there to look at even when the check fails.
    guardaSaida(nome, paginas.toUtf8());
    EXPECT_EQ(paginas.toStdString(), golden(nome).toStdString()) << "see build/test-output/printing/" << qPrintable(nome);
}

QStringList linhasDaPagina(const dotmatrix::DotMatrixJob& job, size_t pagina)
{
    const dotmatrix::ComposedPage page(job.settings, job.pages.at(pagina));
    QStringList out;
    // Page lines count from 1 while the list starts at 0: line n of the page is entry n - 1.
    for (int l = 1; l <= page.lastLine(); ++l)
        out << page.lineText(l);
    return out;
}

QString desde(const QStringList& linhas, int linha, int coluna)
{
    // linha and coluna start at 1. A line below the page's last one gives an empty string, so a
    // short page shows up as a failed comparison and not as a bad index.
    return linha <= linhas.size() ? linhas.at(linha - 1).mid(coluna - 1) : QString();
}

// The result is shorter than largura when the line ends early; it isn't padded.
QString celulas(const QStringList& linhas, int linha, int coluna, int largura)
{
    return desde(linhas, linha, coluna).left(largura);
}

// The letters repeat every 26 places, so the last one tells the length modulo 26: a text cut at 60
// ends in "h" (59 mod 26 = 7). Zero gives an empty text.
QString alfabeto(int tamanho)
{
    QString t;
    for (int i = 0; i < tamanho; ++i)
        t += QChar(u'a' + i % 26);
    return t;
}

QString golden(const QString& nome) { return QString::fromUtf8(goldenBytes(nome)); }

QByteArray goldenBytes(const QString& nome)
{
    QFile f(QStringLiteral(KAVRO_SOURCE_DIR "/tests/printing/goldens/") + nome);
    // A missing golden gives empty bytes instead of an error of its own; the comparison then fails
    // and shows the whole produced text.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the folder when needed and overwrites the output of the previous run. A file that can't
// be opened is passed over, since keeping the output does not decide a test's result.
void guardaSaida(const QString& nome, const QByteArray& conteudo)
{
    const QString dir = QStringLiteral(KAVRO_BINARY_DIR "/test-output/printing");
    QDir().mkpath(dir);
    QFile f(dir + u'/' + nome);
    if (f.open(QIODevice::WriteOnly))
        f.write(conteudo);
}

} // namespace kavro::test
