// "Imprime" of 50 authorised NF-e through the fiscal-document service's PDF road on the face on
// 127.0.0.1: for each NF-e the print request, the address answered and the PDF downloaded from the
// service into the private temporary folder; then the 50 PDFs merged into one file handed to the
// printer (recorded, nothing is printed). Each iteration on a fresh database.
//
//   kavro_impressao_nfe_servico_bench    SQLite (and PostgreSQL when KAVRO_TEST_DB is set)
//
// Target: under 5 s for the 50 NF-e.
#include "BancoEnvioBench.h"
#include "BancosBench.h"
#include "NotasEnvioBench.h"

#include "FakeEdocServiceDocumentosNFe.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "edoc/papeis/ImpressaoDocumentosEdoc.h"
#include "edoc/rotas/servico/ImpressaoServicoEdoc.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Desktop.h"

#include <QFile>

using namespace kavro;

namespace {

// Times the printing of stored NF-e whose PDFs come over HTTP from a fake service in the same
// process. Each iteration builds its own database, service, connection and print object with the
// timer paused, then measures imprimeNFe alone. Control comes back through two nested callbacks:
// the outer one gets a selected row and asks for its PDF by access key, the inner one gets an
// address and a file path and does the download. The fake's download count and the recorded prints
// are checked afterwards.
constexpr int kNotasImpressaoBench = 50;

void criaNotasImpressaoBench(const db::Database& d)
{
    bench::executaSqlBench(d, "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CIDADE)"
                              " VALUES (1, 'Frigorífico Exemplo', '11.222.333/0001-81', 'CE', 'Fortaleza')");
    bench::executaSqlBench(d, "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, IMPRIME_DOCUMENTO_PDF) VALUES (1, 1, 1)");
    db::Query nfe(d);
    nfe.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, MODELO_DOCUMENTO, ESPECIE, SERIE,"
                 " NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, NOME_DEST, CHAVE_ACESSO, DATA_CRIACAO, VALOR_TOTAL)"
                 " VALUES (:id, 1, 1, '55', 'NFE', '1', :id, 'A', 1, 'Cliente Exemplo', :chave, :criacao, 300)";
    // List 1 is emptied before the loop puts the 50 ids in it, so ids left by an earlier iteration
    // cannot add to this selection.
    core::limpaClausulaIn(1);
    for (int i = 1; i <= kNotasImpressaoBench; ++i) {
        nfe.paramByName("id").setAsInteger(i);
        nfe.paramByName("chave").setAsString(bench::chaveEnvioBench(i));
        // Creation times are one second apart, from 08:00:01 for note 1 to 08:00:50 for note 50,
        // so no two notes share one.
        nfe.paramByName("criacao").setAsDateTime(QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(i));
        nfe.execSql();
        core::insereClausulaIn(1, i);
    }
}

void BM_ImpressaoNFeServico(benchmark::State& state, db::Backend backend)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto banco = bench::abreBancoEnvioBench(backend);
        criaNotasImpressaoBench(banco->db());
        test::FakeEdocServiceDocumentosNFe face;
        // The same four values are given to the connection below; change them in both places.
        face.defineCredenciais(QStringLiteral("11222333000181"), QStringLiteral("FRIGO"), QStringLiteral("edoc"), QStringLiteral("Bench#1"));
        edoc::ConexaoServicoEdoc conexao;
        // The port is read from the running fake, so it must exist before the connection is
        // configured.
        conexao.configura({QStringLiteral("http://127.0.0.1"), QString::number(face.porta()), QStringLiteral("FRIGO"), QStringLiteral("edoc"),
                           QStringLiteral("Bench#1"), QStringLiteral("|"), QStringLiteral("11222333000181")});
        QString rtm;
        edoc::ImpressaoDocumentosEdoc impressao({}, rtm, QString(), false, {}, {});
        // The callbacks hold the connection by reference. It is declared before impressao and so
        // is destroyed after it.
        impressao.usaServico({[&conexao](db::Query& linha) {
                                  return edoc::baixaPdfNFeServico(conexao, linha.fieldByName(QStringLiteral("chave_acesso")).asString(),
                                                                  [&conexao](const QString& endereco, const QString& arquivo) {
                                                                      const QByteArray pdf = conexao.baixaArquivo(endereco);
                                                                      // Truncate replaces earlier content of the file.
                                                                      // QFile closes on leaving the lambda, so the data is
                                                                      // flushed before the caller goes on with the
                                                                      // returned path.
                                                                      QFile f(arquivo);
                                                                      f.open(QIODevice::WriteOnly | QIODevice::Truncate);
                                                                      f.write(pdf);
                                                                      return arquivo;
                                                                  });
                              },
                              {}});
        db::Query selecao(banco->db());
        selecao.sql() << edoc::sqlNFeSelecionada();
        edoc::preparaNFeSelecionada(selecao);
        // Opened while the timer is paused, which keeps this first run of the query out of the
        // measurement.
        selecao.open();
        ui::ScopedScriptedDialogs dialogos;
        // Lives until the end of the iteration, so its record of prints can still be read by the
        // check after the run.
        ui::ScopedRecordingDesktop desktop;
        state.ResumeTiming();

        impressao.imprimeNFe(selecao);

        state.PauseTiming();
        // Both conditions matter: 50 downloads sent to the printer as 50 separate prints would
        // fail on the second.
        if (face.downloadsPdf() != kNotasImpressaoBench || desktop.printed.size() != 1)
            state.SkipWithError("the 50 PDFs were not downloaded and merged into one print");
        bench::fechaBancoEnvioBench(banco);
        state.ResumeTiming();
    }
    // kIsRate divides by the measured time: 50 notes in 2 s would show as 25 per second.
    state.counters["nfe"] = benchmark::Counter(double(kNotasImpressaoBench) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::executaBenchmarksPorBanco(argc, argv, [](const std::string& nome, db::Backend backend) {
        // Registered at run time, once for each database the runner passes in, with its name as
        // suffix. The single iteration means the costly setup runs once per measurement.
        benchmark::RegisterBenchmark(("BM_ImpressaoNFeServico/" + nome).c_str(), BM_ImpressaoNFeServico, backend)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    });
}
