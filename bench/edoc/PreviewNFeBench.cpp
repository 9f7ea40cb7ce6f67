// The preview of 50 authorised NF-e: 50 DANFE PDFs made by the fiscal component (the simulator) into
// the library's temporary folder and merged into one file, which the desktop would open.
//
//   kavro_preview_nfe_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_preview_nfe_bench   SQLite and PostgreSQL
//
// Target: under 5 s on either backend.
#include "BancosBench.h"
#include "TestDatabase.h"

#include "core/U_KAVRO_Pdf.h"
#include "edoc/papeis/ImpressaoDocumentosEdoc.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kavro;

namespace {

constexpr int kNotasPreview = 50;

// Indexed by the benchmark argument. A slot stays null when its backend is not available, and the
// benchmark tests for that before use.
std::unique_ptr<test::TestDatabase> bancosPreview[2];

// The 25-digit prefix plus 19 zero-padded digits gives the 44 digits of an access key; 1001 ends
// in 0000000000000001001.
QString chavePreview(int numero) { return QStringLiteral("2326121122233300018155001%1").arg(numero, 19, 10, QLatin1Char('0')); }

// Builds the authorised XML that is stored with a note: the NF-e and its protocol with cStat 100.
// Apart from the key and the number, the notes share the same content.
QString nfeProcPreview(const QString& chave, int numero)
{
    // The marker %1 stands both in the Id and in chNFe, and one `arg` call replaces both, so the
    // note and its protocol carry the same key.
    return QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe Id=\"NFe%1\" versao=\"4.00\">"
                          "<ide><serie>1</serie><nNF>%2</nNF><dhEmi>2026-12-01T10:00:00-03:00</dhEmi><tpNF>1</tpNF></ide>"
                          "<emit><CNPJ>11222333000181</CNPJ><xNome>Frigorífico Exemplo Ltda</xNome></emit>"
                          "<dest><CNPJ>44555666000199</CNPJ><xNome>Kavro Carnes</xNome></dest>"
                          "<total><ICMSTot><vNF>1500.00</vNF></ICMSTot></total></infNFe></NFe>"
                          "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><chNFe>%1</chNFe><dhRecbto>2026-12-01T10:05:00-03:00</dhRecbto>"
                          "<nProt>135260000000123</nProt><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>")
        .arg(chave)
        .arg(numero);
}

void criaNotasPreview(const db::Database& db)
{
    db::Transaction t(db);
    // Each call prepares a query of its own and binds the values by name; the empty default list
    // serves the statements without parameters.
    auto exec = [&](const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> valores = {}) {
        db::Query q(db);
        q.sql() << sql;
        for (const auto& [nome, valor] : valores)
            q.paramByName(QString::fromLatin1(nome)).setValue(valor);
        q.execSql();
    };
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CIDADE) VALUES (1, 'Frigorífico Exemplo', '11222333000181', 'CE', 'Fortaleza')");
    exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, NFE_TARJA_CANCELADA, IMPRIME_DOCUMENTO_PDF) VALUES (1, 1, 0, 0)");
    // Ids run from 1 to 50 and document numbers from 1001 to 1050. Column and XML take their key
    // from the same function and number, so they agree for each note.
    for (int i = 1; i <= kNotasPreview; ++i)
        exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, ESPECIE, SERIE, NUMERO_DOCUMENTO, SITUACAO,"
             " FORMA_EMISSAO, CHAVE_ACESSO, ARQUIVO_NFE) VALUES (:ID, 1, 1, 'NFE', '1', :NUMERO, 'A', 1, :CHAVE, :XML)",
             {{"ID", i}, {"NUMERO", 1000 + i}, {"CHAVE", chavePreview(1000 + i)}, {"XML", nfeProcPreview(chavePreview(1000 + i), 1000 + i)}});
    t.commit();
}

void BM_Preview50NFe(benchmark::State& state)
{
    test::TestDatabase* banco = bancosPreview[state.range(0)].get();
    if (!banco) {
        state.SkipWithError("KAVRO_TEST_DB is not set");
        return;
    }
    // Set before the first edoc call and removed after the loop, so the run on the other backend
    // can register its own database under the same name.
    db::Database::setAlias(QStringLiteral("Data_Base"), banco->db());
    edoc::ParametrosFiscaisEmpresa parametros;
    parametros.codigoEmpresa = 1;
    parametros.CNPJ = QStringLiteral("11222333000181");
    parametros.UF = QStringLiteral("CE");
    auto spdNFe = edoc::simulador::criaSpdNFeSimulado(parametros);
    // Records what the preview would open on the desktop; the loop reads the merged file's address
    // from here.
    ui::ScopedRecordingDesktop desktop;
    ui::ScopedScriptedDialogs dialogos;
    QString caminhoRTM;
    int paginas = 0;
    for (auto _ : state) {
        edoc::limpaSelecaoEdoc();
        QVariantList ids;
        for (int i = 1; i <= kNotasPreview; ++i)
            ids << i;
        // The same 50 ids that the loader inserted. Filling the selection and opening the query
        // are inside the measured time, as they are part of a preview.
        edoc::insereSelecaoEdoc(ids);
        db::Query selecao(banco->db());
        selecao.sql() << edoc::sqlNFeSelecionada();
        edoc::preparaNFeSelecionada(selecao);
        selecao.open();
        edoc::ImpressaoDocumentosEdoc impressao({spdNFe.get(), nullptr, nullptr}, caminhoRTM, QString(), false, {}, {});
        impressao.previewNFe(selecao);
        // Counting the pages is a check on the result, not part of the preview, so the clock
        // stands still for it.
        state.PauseTiming();
        if (desktop.opened.empty()) {
            state.SkipWithError("no merged file was opened");
            // SkipWithError does not leave the loop by itself, hence the break; `opened.back()`
            // below needs a non-empty list.
            break;
        }
        paginas = core::contaPaginasPdf(desktop.opened.back().toLocalFile());
        // Emptied so that the next iteration's test sees only a file opened by that iteration.
        desktop.opened.clear();
        state.ResumeTiming();
    }
    // Page count of the last iteration's merged file; a drop shows that documents were left out,
    // which the time alone would not tell.
    state.counters["paginas"] = paginas;
    // The registry is global and would otherwise carry this run's entries into the next one.
    edoc::simulador::RegistroSefaz::global().limpa();
    db::Database::removeAlias(QStringLiteral("Data_Base"));
}
// The argument is the index into the database array. Three fixed iterations keep the run short,
// since each one produces 50 PDFs.
BENCHMARK(BM_Preview50NFe)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The lambda is the loader that the runner applies to a database before it is measured.
    return kavro::bench::executaBenchmarksComBancos(argc, argv, bancosPreview, [](const kavro::db::Database& d) { criaNotasPreview(d); });
}
