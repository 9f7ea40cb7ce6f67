// The TX2 of one NF-e of 500 items (ST, fuel origin and indirect-export lines on each) and a batch of
// 50 NF-e of 20 items.
//
//   kavro_documento_nfe_bench                                  SQLite
//   KAVRO_TEST_DB=postgresql://... kavro_documento_nfe_bench   SQLite and PostgreSQL
//
// Targets: the large NF-e under 500 ms on SQLite and 1.5 s on PostgreSQL; the batch under 1 s on SQLite.
#include "BancosBench.h"

#include "edoc/motor/DocumentoNFe.h"
#include "platform/db/Transaction.h"

#include <memory>

using namespace kavro;
using bench::executaSqlBench;

namespace {

// Times the building of TX2 text for NF-e rows already stored in a database. The data is loaded
// once by criaNotasBench and both benchmarks read it, so the note ids it assigns are a contract
// between loader and benchmarks. Each benchmark picks a database by its argument, publishes it
// under the alias Data_Base, and calls gerarTX2NFe with nothing but a note id and default
// parameters. The alias therefore has to be set before the timed loop and is removed after it.
constexpr int kNotaGrande = 9000;
constexpr int kItensNotaGrande = 500;
constexpr int kNotasLote = 50;
constexpr int kItensLote = 20;

// Indexed by the benchmark argument, 0 or 1. A slot may be null, so each benchmark checks its own
// before use.
std::unique_ptr<test::TestDatabase> bancosNFe[2];

// proximoItem is shared by successive calls because item ids must be unique across notes: the
// large note takes 1 to 500, the first batch note 501 to 520 and the last 1481 to 1500.
void criaNotaBench(const db::Database& db, int id, int itens, int& proximoItem)
{
    // The fixed 25 digits plus the id padded to 19 make a 44-digit key, different for each note;
    // id 9000 ends in 0000000000000009000.
    executaSqlBench(db,
                 QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, SERIE, NUMERO_DOCUMENTO, CHAVE_ACESSO,"
                 " ID_ENTIDADE_DEST, CODIGO_UF, FINALIDADE, IDENTIFICACAO_IE_DESTINATARIO, BASE_CALCULO_ICMS, VALOR_ICMS,"
                 " BASE_CALCULO_ICMS_ST, VALOR_ICMS_ST, TOTAL_PRODUTOS, VALOR_TOTAL, PLACA, UF_PLACA)"
                 " VALUES (:ID, 1, 1, '1', :ID, '2326121122233300018155001%1', 10, 23, 1, 1, 1000, 180, 700, 50, 1000, 1050,"
                 " 'ABC1D23', 'CE')")
                     .arg(id, 19, 10, QLatin1Char('0')),
                 {{"ID", id}});
    for (int i = 0; i < itens; ++i) {
        const int item = ++proximoItem;
        // NUMERO_ITEM restarts at 1 in each note while the id runs on. The amounts agree with each
        // other: 10 x 5 = 50, ICMS 18% = 9, ST base 50 + 40% = 70, and 20% of 70 less 9 = 5.
        executaSqlBench(db,
                     "INSERT INTO KAVRO_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, NCM, CST_ICMS,"
                     " CFOP, UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, TOTAL_ITEM, BASE_CALCULO_ICMS, ALIQUOTA_ICMS, VALOR_ICMS,"
                     " MODALIDADE_BC_ST, MVA_ST, BASE_CALCULO_ICMS_ST, ALIQUOTA_ICMS_ST, VALOR_ICMS_ST, BASE_FCP_ST, PERCENTUAL_FCP_ST,"
                     " VALOR_FCP_ST, CST_PIS, BASE_CALCULO_PIS, ALIQUOTA_PIS, VALOR_PIS, CODIGO_ANP, DESCRICAO_ANP, CODIGO_PRODUTO_VENDA,"
                     " NUMERO_DRAWBACK) VALUES (:ID, :NOTA, :N, 'P1', 'Oleo diesel', '27101921', '010', '5656', 'L', 10, '5.0000', 50,"
                     " 50, 18, 9, 4, 40, 70, 20, 5, 70, 2, 1.4, '01', 50, 1.65, 0.83, '820101001', 'OLEO DIESEL B S10', 77, '20260001')",
                     {{"ID", item}, {"NOTA", id}, {"N", i + 1}});
        // One export line per item, so the item id also serves as this row's own key.
        executaSqlBench(db,
                     "INSERT INTO KAVRO_NFE.ITEM_NOTA_EXPORTACAO_INDIRETA (ID_ITEM_NOTA_EXPORTACAO_IND, ID_ITEM_NOTA, REGISTRO_EXPORTACAO,"
                     " CHAVE_ACESSO, QUANTIDADE) VALUES (:ID, :ID, '123456789012345', '23261211222333000181550010000000000000000001', 10)",
                     {{"ID", item}});
    }
}

void criaNotasBench(const db::Database& db)
{
    // All 3,056 inserts share this transaction and are committed together at the end.
    db::Transaction t(db);
    executaSqlBench(db, "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CIDADE, REGIME_TRIBUTARIO)"
                     " VALUES (1, 'Frigorífico Exemplo', '11.222.333/0001-81', 'CE', 'Fortaleza', 3)");
    executaSqlBench(db, "INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, IDENTIFICACAO_AMBIENTE_NFE, VERSAO_XML) VALUES (1, 1, '4.00')");
    executaSqlBench(db, "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, UF, CIDADE, RG_INSCRICAO)"
                     " VALUES (10, 'Posto Central', '22333444000155', 'CE', 'Fortaleza', '061111111')");
    // Two origins for product 77, the one each item points to, with shares of 60 and 40 that add
    // up to 100.
    executaSqlBench(db, "INSERT INTO KAVRO_VEN.PRODUTO_ORIGEM_COMBUSTIVEL (ID_PRODUTO_ORIGEM_COMBUSTIVEL, CODIGO_PRODUTO,"
                     " INDICADOR_IMPORTACAO, CODIGO_UF, PERCENTUAL_ORIGEM) VALUES (1, 77, 0, 23, 60)");
    executaSqlBench(db, "INSERT INTO KAVRO_VEN.PRODUTO_ORIGEM_COMBUSTIVEL (ID_PRODUTO_ORIGEM_COMBUSTIVEL, CODIGO_PRODUTO,"
                     " INDICADOR_IMPORTACAO, CODIGO_UF, PERCENTUAL_ORIGEM) VALUES (2, 77, 1, 35, 40)");
    int item = 0;
    criaNotaBench(db, kNotaGrande, kItensNotaGrande, item);
    // Ids 9001 to 9050; BM_Tx2LoteNFe rebuilds the same numbers, so both loops must change
    // together.
    for (int n = 1; n <= kNotasLote; ++n)
        criaNotaBench(db, kNotaGrande + n, kItensLote, item);
    t.commit();
}

void BM_Tx2NFeGrande(benchmark::State& state)
{
    test::TestDatabase* banco = bancosNFe[state.range(0)].get();
    // Leaves before the alias is set, so there is nothing to undo on this path.
    if (!banco) {
        state.SkipWithError("KAVRO_TEST_DB is not set");
        return;
    }
    db::Database::setAlias(QStringLiteral("Data_Base"), banco->db());
    // Declared outside the loop so that the line count of the last iteration can be reported as a
    // counter.
    size_t linhas = 0;
    for (auto _ : state) {
        edoc::TNFe nfe;
        nfe.id_nota = kNotaGrande;
        edoc::gerarTX2NFe(nfe, {});
        linhas = size_t(nfe.NFe.size());
        // Keeps the compiler from dropping a result that the loop does not otherwise use.
        benchmark::DoNotOptimize(linhas);
    }
    state.counters["linhas"] = double(linhas);
    db::Database::removeAlias(QStringLiteral("Data_Base"));
}
BENCHMARK(BM_Tx2NFeGrande)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Tx2LoteNFe(benchmark::State& state)
{
    test::TestDatabase* banco = bancosNFe[state.range(0)].get();
    if (!banco) {
        state.SkipWithError("KAVRO_TEST_DB is not set");
        return;
    }
    db::Database::setAlias(QStringLiteral("Data_Base"), banco->db());
    for (auto _ : state) {
        // One iteration covers the whole batch, so the reported time is for 50 documents and not
        // for one.
        for (int n = 1; n <= kNotasLote; ++n) {
            edoc::TNFe nfe;
            nfe.id_nota = kNotaGrande + n;
            edoc::gerarTX2NFe(nfe, {});
            benchmark::DoNotOptimize(nfe.NFe.size());
        }
    }
    db::Database::removeAlias(QStringLiteral("Data_Base"));
}
BENCHMARK(BM_Tx2LoteNFe)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kavro::bench::executaBenchmarksComBancos(argc, argv, bancosNFe, [](const kavro::db::Database& d) { criaNotasBench(d); });
}
