// Rules of the inbound-invoice list that need no database: per-row texts, situation boxes, colours,
// the typed search and the selection of the "Importação XML" list.
#include "inbound/nota/ListaNotasEntrada.h"
#include "inbound/sefaz/SelecaoImportacao.h"
#include "inbound/workspace/NotaEntradaSql.h"
#include "inbound/workspace/PesquisaNotas.h"
#include "platform/db/MemDataset.h"

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

// Pins the rules that turn invoice values into list texts, situation boxes, colours and search
// conditions, and the marking of rows for import. Most checks call a function with literal values
// and compare its result, while the selection test works on a small in-memory dataset whose
// current row matters. The search rules return SQL text apart from the value to bind, and the key
// and period sections are switched by editing the statement in place.
TEST(ListaNotasEntrada, RowTextsCalculatedAfterReading)
{
    // an NF-e the plant issued shows its own state (in capitals, as every situation of the list) and
    // mode; a received invoice its situation
    EXPECT_EQ(descricaoSituacaoLista("A", "C", 0), QVariant("CANCELADA"));
    // The third argument picks the source: 0 reads the second letter, so D wins over A here, while
    // 1 or null reads the first.
    EXPECT_EQ(descricaoSituacaoLista("A", "D", 0), QVariant("DIGITAÇÃO"));
    // An unknown state gives null; it does not fall back to the first letter.
    EXPECT_TRUE(descricaoSituacaoLista("A", "Z", 0).isNull());
    EXPECT_EQ(descricaoSituacaoLista("V", "A", 1), QVariant("ADVERTÊNCIAS"));
    EXPECT_EQ(descricaoSituacaoLista("O", QVariant(), QVariant()), QVariant("AG. ANÁLISE"));
    EXPECT_EQ(descricaoFormaEmissaoLista(QVariant(), 0), QVariant("Normal"));
    EXPECT_EQ(descricaoFormaEmissaoLista(5, 0), QVariant("FS-DA"));
    // The same mode 5 that reads FS-DA for an invoice the plant issued gives null for a received
    // one.
    EXPECT_TRUE(descricaoFormaEmissaoLista(5, 1).isNull());

    // the minutes after the hour, not the month
    EXPECT_EQ(textoCriacao("ANA", QDateTime(QDate(2026, 3, 4), QTime(9, 47, 12))), QVariant("ANA 04/03/2026 09:47"));
    // Without a user the date stands alone, with no leading space.
    EXPECT_EQ(textoCriacao(QVariant(), QDateTime(QDate(2026, 11, 30), QTime(23, 5))), QVariant("30/11/2026 23:05"));
    EXPECT_TRUE(textoCriacao(QVariant(), QVariant()).isNull());

    EXPECT_EQ(rotuloEmpresa(1, "PLANTA UM"), "( 01) PLANTA UM");
    EXPECT_EQ(rotuloEmpresa(42, "X"), "( 42) X");
    // The number is padded to two digits but not cut, so 1 becomes 01 and 123 keeps its three.
    EXPECT_EQ(rotuloEmpresa(123, "LARGA"), "( 123) LARGA");
    EXPECT_EQ(rotuloEmpresa(0, QString()), "<Todas>");
}

TEST(ListaNotasEntrada, SituationBoxesLettersAndColours)
{
    // The unknown letter Z falls into Fechadas here, whereas the export legend below gives it no
    // value.
    const std::pair<const char*, CaixaSituacao> linhas[] = {
        {"D", CaixaSituacao::Divergentes}, {"A", CaixaSituacao::Abertas},  {"F", CaixaSituacao::Fechadas},
        {"V", CaixaSituacao::Advertencia}, {"C", CaixaSituacao::Canceladas}, {"R", CaixaSituacao::Denegadas},
        {"O", CaixaSituacao::AgAnalise},   {"L", CaixaSituacao::Analisado}, {"Z", CaixaSituacao::Fechadas},
    };
    for (const auto& [letra, caixa] : linhas)
        EXPECT_EQ(caixaDaSituacao(letra), caixa) << letra;
    // the XML export's legend has no colour for the analysis letters nor for unknown ones
    const std::pair<const char*, std::optional<CaixaSituacao>> legendas[] = {
        {"D", CaixaSituacao::Divergentes}, {"A", CaixaSituacao::Abertas}, {" f ", CaixaSituacao::Fechadas},
        {"V", CaixaSituacao::Advertencia}, {"C", CaixaSituacao::Canceladas}, {"R", CaixaSituacao::Denegadas},
        {"O", std::nullopt},               {"L", std::nullopt},            {"Z", std::nullopt},
        {"", std::nullopt},
    };
    // The letter is trimmed and its case ignored, so " f " counts as F.
    for (const auto& [letra, legenda] : legendas)
        EXPECT_EQ(legendaExportacaoXml(letra), legenda) << letra;
    // the boxes pass the screens' letters, not the invoice's
    EXPECT_EQ(letraDaCaixa(CaixaSituacao::Abertas), "D");
    // These letters do not lead back through caixaDaSituacao: Abertas gives D, which as an invoice
    // letter means Divergentes.
    EXPECT_EQ(letraDaCaixa(CaixaSituacao::Divergentes), "I");
    EXPECT_EQ(parametroDaCaixa(CaixaSituacao::AgAnalise), "AG_ANALISE");

    EXPECT_EQ(corDaTela("clRed"), QColor(255, 0, 0));
    EXPECT_EQ(corDaTela("clNavy"), QColor(0, 0, 128));
    EXPECT_EQ(corDaTela("$00FF8000"), QColor(0, 0x80, 0xFF));   // blue, green, red
    // A name that cannot be read gives black and not an invalid QColor.
    EXPECT_EQ(corDaTela("nonsense"), QColor(Qt::black));

    EXPECT_TRUE(ofereceHistoricoManifesto("Sim", ""));
    EXPECT_TRUE(ofereceHistoricoManifesto("Não", "Sim/Confirmado"));
    // A plain Sim in the second argument is not enough; there it must be Sim/Confirmado, while in
    // the first Sim alone will do.
    EXPECT_FALSE(ofereceHistoricoManifesto("Não", "Sim"));
}

TEST(PesquisaNotas, ConditionOfEachFieldAndOperator)
{
    struct Caso {
        AbaPesquisa aba;
        CampoPesquisa campo;
        const char* operador;
        const char* texto;
        // The typed text never enters the SQL; it travels in PESQUISA_VALOR, so the quote in
        // D'AVILA needs no escaping. Each condition starts with AND because it is appended to an
        // existing WHERE clause.
        const char* sql;
        // The type follows the operator as well as the field. A document compared with = binds the
        // number 123.0, but Contendo, Iniciado and Finalizado bind the patterns %12%, 12% and %12
        // against the column cast to text. Keys and CPF/CNPJ keep their digits alone, so 22.333
        // becomes 22333%, while names pass unchanged.
        QVariant valor;
    } const casos[] = {
        {AbaPesquisa::NotasEntrada, CampoPesquisa::Documento, "=", " 123 ", " AND N.NOTA_ENTRADA = :PESQUISA_VALOR", 123.0},
        {AbaPesquisa::NotasEntrada, CampoPesquisa::Documento, "Contendo", "12",
         " AND CAST(CAST(N.NOTA_ENTRADA AS INTEGER) AS VARCHAR(20)) LIKE :PESQUISA_VALOR", "%12%"},
        {AbaPesquisa::NotasEntrada, CampoPesquisa::Documento, "Iniciado", "12",
         " AND CAST(CAST(N.NOTA_ENTRADA AS INTEGER) AS VARCHAR(20)) LIKE :PESQUISA_VALOR", "12%"},
        {AbaPesquisa::NotasEntrada, CampoPesquisa::Documento, "Finalizado", "12",
         " AND CAST(CAST(N.NOTA_ENTRADA AS INTEGER) AS VARCHAR(20)) LIKE :PESQUISA_VALOR", "%12"},
        {AbaPesquisa::NotasEntrada, CampoPesquisa::Documento, "<>", "7", " AND N.NOTA_ENTRADA <> :PESQUISA_VALOR", 7.0},
        {AbaPesquisa::NotasEntrada, CampoPesquisa::ChaveAcesso, "=", "3526.1122/333-0001", " AND N.CHAVE_ACESSO_NFE = :PESQUISA_VALOR",
         "352611223330001"},
        {AbaPesquisa::NotasEntrada, CampoPesquisa::CodigoEmitente, ">=", "101",
         " AND CASE WHEN F.CGC IS NULL THEN N.CODIGO_CLIENTE ELSE N.CODIGO_FORNECEDOR END >= :PESQUISA_VALOR", 101.0},
        {AbaPesquisa::NotasEntrada, CampoPesquisa::CpfCnpjEmitente, "Iniciado", "22.333", " AND COALESCE(F.CGC, C.CGC) LIKE :PESQUISA_VALOR",
         "22333%"},
        {AbaPesquisa::NotasEntrada, CampoPesquisa::NomeEmitente, "Contendo", "D'AVILA",
         " AND CASE WHEN F.CGC IS NULL THEN C.RAZAO_SOCIAL ELSE F.RAZAO_SOCIAL END LIKE :PESQUISA_VALOR", "%D'AVILA%"},
        {AbaPesquisa::ImportacaoXml, CampoPesquisa::Documento, "<", "50", " AND MDE.NNF < :PESQUISA_VALOR", 50.0},
        {AbaPesquisa::ImportacaoXml, CampoPesquisa::CodigoEmitente, "=", "5",
         " AND COALESCE(F.CODIGO_FORNECEDOR, C.CODIGO_CLIENTE) = :PESQUISA_VALOR", 5.0},
        {AbaPesquisa::ImportacaoXml, CampoPesquisa::NomeEmitente, ">", "M", " AND MDE.NOME_EMITENTE > :PESQUISA_VALOR", "M"},
        {AbaPesquisa::MultiCte, CampoPesquisa::Documento, "<=", "9", " AND N.NUMERO_DOCUMENTO <= :PESQUISA_VALOR", 9.0},
        {AbaPesquisa::MultiCte, CampoPesquisa::ChaveAcesso, "Finalizado", "-99", " AND I.CTE_CHAVE_ACESSO LIKE :PESQUISA_VALOR", "%99"},
        {AbaPesquisa::MultiCte, CampoPesquisa::CpfCnpjEmitente, "=", "1.2", " AND C.CGC = :PESQUISA_VALOR", "12"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.operador) + " " + c.texto);
        const auto r = condicaoPesquisa(c.aba, c.campo, c.operador, c.texto);
        // This must stop the test, since the next lines dereference the optional.
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->sql, QString::fromUtf8(c.sql));
        EXPECT_EQ(r->valor, c.valor);
    }
    // Blank text gives no condition at all, so it is not an invalid search and nothing is thrown.
    EXPECT_FALSE(condicaoPesquisa(AbaPesquisa::NotasEntrada, CampoPesquisa::Documento, "=", "   ").has_value());
    for (CampoPesquisa campo : {CampoPesquisa::Documento, CampoPesquisa::CodigoEmitente}) {
        try {
            condicaoPesquisa(AbaPesquisa::NotasEntrada, campo, "=", "12A");
            // Reached when nothing was thrown. Both numeric fields must refuse 12A rather than
            // search for its leading 12.
            ADD_FAILURE() << "a text was taken for a number";
        } catch (const PesquisaInvalida& e) {
            EXPECT_EQ(e.message(), mensagemPesquisaInvalida(campo));
        }
    }
    EXPECT_EQ(mensagemPesquisaInvalida(CampoPesquisa::Documento),
              "Conteúdo digitado é inválido para pesquisar o campo \"Documento\".");
    EXPECT_EQ(operadorInicial(CampoPesquisa::NomeEmitente), "Contendo");
    EXPECT_EQ(operadorInicial(CampoPesquisa::ChaveAcesso), "=");
    // The 31st of February does not exist, so the second argument is returned; the next line shows
    // the text is read day first.
    EXPECT_EQ(dataDoPeriodo("31/02/2026", QDate(2026, 5, 1)), QDate(2026, 5, 1));
    EXPECT_EQ(dataDoPeriodo("05/01/2026", QDate(2026, 5, 1)), QDate(2026, 1, 5));
}

TEST(PesquisaNotas, KeySectionAndPeriodSectionOfTheList)
{
    QStringList sql = sqlNotaEntrada();
    const QString original = sql.join('\n');
    EXPECT_TRUE(original.contains("/*FILTRO*/"));
    alternaSecoesNotaEntrada(sql, 0);
    EXPECT_EQ(sql.join('\n'), original);   // the period on, the key off
    // The same list is edited again, so this call starts from the text left by the call with 0. A
    // key other than 0 turns the sections round.
    alternaSecoesNotaEntrada(sql, 15);
    const QString umaNota = sql.join('\n');
    // The marker closes before the AND, which makes the key condition live SQL. CHAVE is still a
    // bind parameter, so the caller has to supply its value.
    EXPECT_TRUE(umaNota.contains("/*CHAVE(I)*/ AND (:CHAVE = 0 OR N.SEQUENCIAL_NOTA_ENTRADA = :CHAVE) /*CHAVE(F)*/"));
    // Here the comment opened before DATA(R) is not closed ahead of the condition, so the period
    // no longer filters and an invoice outside it can be found by key.
    EXPECT_TRUE(umaNota.contains("/*DATA(R) AND (::ELIMINAR_FILTRO_DATA = 1"));
}

namespace {

// Holds an import list in memory with the three columns the selection functions are tested on: the
// mark, the situation and the species.
struct ListaImportacao {
    db::MemDataset lista;
    explicit ListaImportacao(const std::vector<std::tuple<int, const char*, const char*>>& linhas)
    {
        // Check has to stay the first field, because checks() reads column 0 by position.
        lista.addField("Check", db::FieldType::Integer);
        lista.addField("situacao", db::FieldType::String, 20);
        lista.addField("especie", db::FieldType::String, 3);
        lista.open();
        for (const auto& [check, situacao, especie] : linhas)
            lista.appendRecord({check, situacao, especie});
        // Appending moves the current row, so the list is put back on its first one and each test
        // starts from a known place.
        lista.first();
    }
    QList<int> checks()
    {
        QList<int> out;
        // Rows count from 0 here but from 1 in setRecNo, so record 3 is index 2.
        for (int r = 0; r < lista.recordCount(); ++r)
            out << lista.valueAt(r, 0).toInt();
        return out;
    }
};

} // namespace

TEST(SelecaoImportacao, MarkInvertCountAndMixedSpecies)
{
    ListaImportacao t({{0, "AUTORIZADA", "NFE"}, {1, "CANCELADA", "NFE"}, {0, "AUTORIZADA", "CTE"}, {1, "AUTORIZADA", "NFE"}});
    // The cursor is put away from both ends, so a walk over the list that failed to restore it
    // would show.
    t.lista.setRecNo(3);
    marcarTodos(t.lista, 1);
    EXPECT_EQ(t.checks(), QList<int>({1, 1, 1, 1}));
    EXPECT_EQ(t.lista.recNo(), 3);   // back on the row it started on
    EXPECT_EQ(contarMarcados(t.lista), 4);
    // All four rows are marked, but the cancelled one is left out of this count.
    EXPECT_EQ(contarMarcadosAutorizados(t.lista), 3);
    marcarTodos(t.lista, 0);
    EXPECT_EQ(contarMarcados(t.lista), 0);

    ListaImportacao u({{0, "AUTORIZADA", "NFE"}, {1, "CANCELADA", "NFE"}, {0, "AUTORIZADA", "CTE"}});
    inverterSelecao(u.lista);
    EXPECT_EQ(u.checks(), QList<int>({1, 0, 1}));
    // Inverting marked rows 1 and 3, an NFE and a CTE, so next to NFE there is another species.
    EXPECT_TRUE(especieMisturada(u.lista, "NFE"));
    u.lista.setRecNo(3);
    // Unmarks the CTE row alone. The one mark left is an NFE, so NFE is no longer mixed, but
    // asking for CTE now finds a different species.
    desmarcarAtual(u.lista);
    EXPECT_FALSE(especieMisturada(u.lista, "NFE"));
    EXPECT_TRUE(especieMisturada(u.lista, "CTE"));

    EXPECT_EQ(mensagemNotaCancelada("cancelada"), "Operação não permitida, a Nota está Cancelada.");
    // An empty text means the operation may go on.
    EXPECT_TRUE(mensagemNotaCancelada("AUTORIZADA").isEmpty());
}
