// The "Importação XML" list over 10,000 MD-e rows with 30,000 manifestation events and 10,000
// invoices (one key in ten already on an invoice), as Localiza opens it on that tab; and the manual
// import of XML files, in files per second.
//
//   kavro_importacao_xml_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_importacao_xml_bench   SQLite and PostgreSQL
//
// Target on SQLite: the list under 1 s.
#include "BrowseFormBench.h"
#include "TestDatabase.h"

#include "framework/widgets/FramedForm.h"
#include "inbound/workspace/ImportacaoManualXml.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/db/Query.h"
#include "platform/db/SqlTranslator.h"
#include "platform/ui/DialogService.h"

#include <QDateEdit>
#include <QTabWidget>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kavro;
using namespace kavro::db;

namespace {

// Times the list of imported XML rows through the real browse form and the manual import through a
// direct function call. preenche loads the data with set-based native SQL, and ambiente passes it
// to the shared environment, which runs it once per backend and shows the form. listaImportacaoXml
// then calls the form's search handler and checks the row count, while importacaoManual builds a
// document with a new key in each iteration. Both work on the same database, so the order in which
// they are registered matters.
constexpr int kLinhas = 10000;

const char* const kBase[] = {
    "INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, ATIVA_NOTA_ENTRADA_UNIFICADA) VALUES (1, 1)",
    "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (1, 'PLANTA UM', '11222333000181', 'SP')",
    "INSERT INTO KAVRO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('BENCH', 1)",
    "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE) VALUES (1, 'FORNECEDOR', 'J')",
    "INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE) VALUES (101, 'FORNECEDOR A', '22333444000181', 'MS', 1)",
};

// MD-e row i (key of 44 digits ending in i, emitted i mod 30 days ago), three events a key, and an
// invoice for every key whose number ends in 0, plus 9,000 invoices of other keys.
void preenche(const Database& db, Backend backend)
{
    for (const char* s : kBase) {
        Query q(db);
        q.sql() << s;
        q.execSql();
    }
    // execNative is given SQL in the backend's own dialect, so the table names are put in their
    // physical form first; the statements of kBase go through Query instead.
    const QString mde = physicalName("KAVRO_FIS", "MDE_CONSULTARETORNO", backend);
    const QString hist = physicalName("KAVRO_NFE", "HISTORICO_MANIFESTO", backend);
    const QString nota = physicalName("KAVRO_MAT", "NOTA_ENTRADA", backend);
    // Both dialects yield the numbers 1 to kLinhas in a column named i: SQLite by this recursive
    // prefix, PostgreSQL by generate_series in the FROM clause, where the prefix stays empty.
    const QString serie = backend == Backend::SQLite
        ? QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(kLinhas)
        : QString();
    const QString de = backend == Backend::SQLite ? QStringLiteral("FROM n") : QString("FROM generate_series(1, %1) i").arg(kLinhas);
    const QString chave = backend == Backend::SQLite ? QStringLiteral("printf('%044d', i)") : QStringLiteral("lpad(i::text, 44, '0')");
    // i % 30 gives ages of 0 to 29 days, all inside the 40 days that listaImportacaoXml asks for.
    const QString emissao = backend == Backend::SQLite ? QStringLiteral("datetime('now', 'localtime', '-' || (i % 30) || ' days')")
                                                       : QStringLiteral("LOCALTIMESTAMP(0) - (i % 30) * INTERVAL '1 day'");
    // The three texts go in through one arg call, which replaces the markers in a single pass.
    // Chained calls would scan the inserted text again and could take the '%044d' in chave for a
    // marker.
    db.execNative(serie + QString("INSERT INTO %1 (ID_MDECONSULTARETORNO, CODIGO_EMPRESA, NSU, CHAVE, DHEMI, TIPO_CONSULTA, NNF, "
                                  "SITUACAO_NFE, VALOR_TOTAL, CNPJ_EMITENTE, CIENCIAOPERACAO_CONFIRMADA, XML_DOWNLOAD, "
                                  "IGNORAR_IMPORTACAO, ORIGEM_XML) SELECT i, 1, i, %2, %3, 'NFE', i, 'AUTORIZADA', i * 1.5, "
                                  "'22333444000181', 'N', 'N', 0, 'A' ")
                              .arg(mde, chave, emissao)
                  + de);
    // Each pass adds one event to each key, 3 x 10,000 rows in all, and the last one inserted for
    // a key is a '2'.
    for (const char* evento : {"2", "1", "2"})
        db.execNative(QString("INSERT INTO %1 (CHAVE_ACESSO, EVENTO, USUARIO) SELECT CHAVE, '%2', 'BENCH' FROM %3 ORDER BY 1")
                          .arg(hist, QLatin1String(evento), mde));
    // The CASE has no ELSE, so only invoices 10, 20 and so on up to 10,000 carry a key, 1,000 in
    // all; the other 9,000 have NULL there.
    db.execNative(serie + QString("INSERT INTO %1 (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, SITUACAO, ORIGEM, "
                                  "CHAVE_ACESSO_NFE) SELECT i, 1, i, '1', 'A', 'M', CASE WHEN i % 10 = 0 THEN %2 END ")
                              .arg(nota, chave)
                  + de);
    // Refreshes the planner's statistics after the bulk load, so the list is planned with the real
    // table sizes.
    db.execNative("ANALYZE");
}

using Ambiente = bench::AmbienteNotaEntrada;

Ambiente& ambiente(Backend backend)
{
    return bench::ambienteNotaEntrada(backend, preenche);
}

void listaImportacaoXml(benchmark::State& state, Backend backend)
{
    // Checked before ambiente, which would otherwise try to create the PostgreSQL database.
    if (backend == Backend::PostgreSQL && !test::postgresAvailable()) {
        state.SkipWithError("KAVRO_TEST_DB is not set");
        return;
    }
    inbound::TF_Nota_Entrada_Novo& f = *ambiente(backend).form;
    {
        // Keeps the tab change from running its handlers; the blocker ends with this block, so
        // signals are back before the search.
        const QSignalBlocker b(f.pgPrincipal);
        f.pgPrincipal->setCurrentWidget(f.tsImportacaoXML);
    }
    f.cxDataInicial->setDate(QDate::currentDate().addDays(-40));
    int linhas = 0;
    for (auto _ : state) {
        f.btnLocalizaClick(f.btnLocaliza);
        linhas = f.Q_ImportaXML.recordCount();
    }
    state.counters["linhas"] = linhas;
    // 10,000 rows less the 1,000 whose key is on an invoice leave 9,000.
    if (linhas != kLinhas - kLinhas / 10)
        state.SkipWithError("the list does not hold the rows without an invoice");
}

void importacaoManual(benchmark::State& state, Backend backend)
{
    if (backend == Backend::PostgreSQL && !test::postgresAvailable()) {
        state.SkipWithError("KAVRO_TEST_DB is not set");
        return;
    }
    // The result is not needed, but the call is: it sets the alias "Data_Base" to this backend's
    // database, and importarXmlManual is given no database of its own.
    ambiente(backend);
    int n = 0;
    const auto log = [](const QString&, inbound::CorMensagem) {};
    for (auto _ : state) {
        ++n;
        // Padding n to nine digits keeps the key's length constant, for example 000000007 for the
        // seventh file.
        const QString base = QStringLiteral("3526052233344400018155001") + QString::number(n).rightJustified(9, u'0') + QStringLiteral("10000000");
        int soma = 0, peso = 2;
        // Weights run from 2 to 9 from the right and then start again: the eight closing digits
        // take 2 to 9, and the last digit of n takes 2.
        for (int i = base.size() - 1; i >= 0; --i) {
            soma += base[i].digitValue() * peso;
            peso = peso == 9 ? 2 : peso + 1;
        }
        const int resto = soma % 11;
        // A remainder of 0 or 1 gives the check digit 0; otherwise it is 11 less the remainder, so
        // 4 gives 7.
        const QString chave = base + QString::number(resto < 2 ? 0 : 11 - resto);
        const QString xml = QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe versao=\"4.00\">"
                                           "<ide><serie>1</serie><nNF>%2</nNF><dhEmi>2026-05-02T10:15:30-03:00</dhEmi></ide>"
                                           "<emit><CNPJ>22333444000181</CNPJ><xNome>FORNECEDOR A</xNome></emit>"
                                           "<dest><CNPJ>11222333000181</CNPJ></dest><total><ICMSTot><vNF>10.00</vNF></ICMSTot></total>"
                                           "</infNFe></NFe><protNFe><infProt><chNFe>%1</chNFe></infProt></protNFe></nfeProc>")
                                .arg(chave)
                                .arg(n);
        // The CNPJ passed is the one in the document's dest element and in the company row of
        // kBase.
        inbound::importarXmlManual(xml, QStringLiteral("11222333000181"), log);
    }
    state.SetItemsProcessed(n);
}

} // namespace

// Within each backend the list is registered before the import, since it expects exactly 9,000
// rows in a database the import also works on.
BENCHMARK_CAPTURE(listaImportacaoXml, sqlite, Backend::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importacaoManual, sqlite, Backend::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(listaImportacaoXml, postgresql, Backend::PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importacaoManual, postgresql, Backend::PostgreSQL)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::executaBenchmarksNotaEntrada(argc, argv);
}
