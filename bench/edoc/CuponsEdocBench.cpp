// 1,000 point-of-sale coupons of five items each sent as NFC-e to the fiscal-document service's face on
// 127.0.0.1, one by one as the point of sale sends them: for each its emission date, P, the TX2 with
// its batch number, the POST, the consult by key, the authorised XML and A with its protocol. Sent by
// the manager (no log lines in the database) and by the point of sale's sending thread (each log line
// of the send written as the coupon's single-line log). Each iteration on a fresh database; the
// counter gives the statements a coupon sends to the database.
//
//   kavro_cupons_bench        SQLite (and PostgreSQL when KAVRO_TEST_DB is set)
//
// Target on SQLite: under 30 s for the 1,000 coupons sent by the manager.
#include "BancosBench.h"
#include "FakeEdocService.h"

#include "edoc/cupons/CuponsEdoc.h"
#include "edoc/simulator/LoteTx2.h"
#include "platform/db/Field.h"
#include "platform/db/StatementFaults.h"
#include "platform/db/Transaction.h"

#include <limits>
#include <memory>

using namespace kavro;

namespace {

constexpr int kCuponsBench = 1000;
constexpr int kItensCupomBench = 5;

void criaCuponsBench(const db::Database& d, int porta)
{
    bench::executaSqlBench(d, QStringLiteral("INSERT INTO KAVRO_PDV.PARAMETROS (CODIGO_EMPRESA, IDENTIFICACAO_AMBIENTE_NFCE, VERSAO_XML,"
                                             " VERSAO_XML_NFCE, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO, EDOC_SENHA, EDOC_DELIMITADOR)"
                                             " VALUES (1, 2, '4.00', '4.00', 'http://127.0.0.1', '%1', 'PDV', 'pdv', 'bench', '|')")
                                  .arg(porta));
    bench::executaSqlBench(d, "INSERT INTO KAVRO_PDV.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC) VALUES (1, 'Frigorifico', '11.222.333/0001-81')");
    bench::executaSqlBench(d, "INSERT INTO KAVRO_PDV.PDV (SEQUENCIAL_PDV, CODIGO_EMPRESA, FORMA_IMPRESSAO) VALUES (1, 1, 'E')");
    bench::executaSqlBench(d, "INSERT INTO KAVRO_PDV.PARAMETROS_VENDA (CODIGO_EMPRESA, SERIE) VALUES (1, '2')");
    bench::executaSqlBench(d, "INSERT INTO KAVRO_PDV.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO) VALUES (65, '65')");
    bench::executaSqlBench(d, "INSERT INTO KAVRO_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM, CEST) VALUES (1, '0201.30.00', NULL)");
    bench::executaSqlBench(d, "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_UNIDADE_MEDIDA,"
                              " ID_CLASSIFICACAO_FISCAL) VALUES (300, 1300, 'Picanha bovina', 'KG', 1)");
    bench::executaSqlBench(d, "INSERT INTO KAVRO_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, DESCRICAO, CODIGO_FORMA_PGTO_SEFAZ) VALUES (1, 'Dinheiro', '01')");
    db::Transaction t(d);
    db::Query cupom(d);
    cupom.sql() << "INSERT INTO KAVRO_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, SEQUENCIAL_PDV, NUMERO_CUPOM, SERIE, CPF, ID_MODELO_DOCUMENTO_EFD,"
                   " SITUACAO, CHAVE_ACESSO, VALOR_TROCO, CRIACAO_DATA, DATA_EMISSAO) VALUES (:id, 1, 1, :id, '1', '00000000000', 65, 'D',"
                   " :chave, 0, :data, :data)";
    db::Query item(d);
    item.sql() << "INSERT INTO KAVRO_PDV.CUPOM_ITEM (ID_CUPOM_ITEM, ID_CUPOM, SEQUENCIAL_INS, SEQUENCIAL_PRODUTO, CODIGO_NATUREZA_OPERACAO,"
                  " QUANTIDADE, VALOR_UNITARIO, ICMS_CST) VALUES (:item, :id, :numero, 300, 5102, 1.5, 20, '102')";
    db::Query recebimento(d);
    recebimento.sql() << "INSERT INTO KAVRO_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, ID_FORMA_PAGAMENTO, ORIGEM, VALOR)"
                         " VALUES (:id, :id, 1, 'M', 150)";
    const QDateTime agora = QDateTime::currentDateTime();
    for (int i = 1; i <= kCuponsBench; ++i) {
        cupom.paramByName("id").setAsInteger(i);
        cupom.paramByName("chave").setAsString(QStringLiteral("352612112223330001816500100%1").arg(i, 7, 10, QLatin1Char('0'))
                                               + QStringLiteral("1123456780"));
        cupom.paramByName("data").setAsDateTime(agora);
        cupom.execSql();
        for (int n = 1; n <= kItensCupomBench; ++n) {
            item.paramByName("item").setAsInteger(i * 10 + n);
            item.paramByName("id").setAsInteger(i);
            item.paramByName("numero").setAsInteger(n);
            item.execSql();
        }
        recebimento.paramByName("id").setAsInteger(i);
        recebimento.execSql();
    }
    t.commit();
}

void BM_EnvioCuponsServico(benchmark::State& state, db::Backend backend, edoc::TOrigemEnvio_Log origem)
{
    int sentencas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::FakeEdocService servico;
        servico.ligaLeituraCupom([](const QString& tx2) {
            const auto lote = edoc::simulador::leLoteTx2(tx2);
            return test::FakeEdocService::CupomLido{lote.documentos.front().chave, lote.documentos.front().numero,
                                                    lote.documentos.front().serie};
        });
        auto banco = std::make_unique<test::TestDatabase>(backend);
        db::Database::setAlias(QStringLiteral("Data_Base"), banco->db());
        criaCuponsBench(banco->db(), servico.porta());
        edoc::ContextoCuponsEdoc c;
        c.conexaoPontoVenda = banco->db();
        c.ambiente = QStringLiteral("H");
        edoc::CuponsEdoc cupons(c);
        cupons.setarParametrosEDocNFCe(1, edoc::TTipoConexao::tcDBE, 1, origem);
        const edoc::TFormaEmissao normal{1, QStringLiteral("Normal"), QString()};
        // the statements the sends give the connection, counted by the fault hook armed past them
        db::StatementFaults::arm(banco->db(), std::numeric_limits<int>::max());
        state.ResumeTiming();

        for (int i = 1; i <= kCuponsBench; ++i)
            cupons.EnviarNFCe(i, nullptr, normal, edoc::TTipoEnvioNFCe::teNFCE);

        state.PauseTiming();
        sentencas += db::StatementFaults::sent(banco->db());
        db::StatementFaults::disarm(banco->db());
        db::Query q(banco->db());
        q.sql() << "SELECT COUNT(*) FROM KAVRO_PDV.CUPOM WHERE SITUACAO = 'A' AND NUMERO_PROTOCOLO IS NOT NULL AND TXT2 IS NOT NULL"
                   " AND XML_SEFAZ IS NOT NULL";
        q.open();
        if (q.field(0).asInteger() != kCuponsBench)
            state.SkipWithError("not every coupon was authorised with its protocol, TX2, XML and log");
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        banco.reset();
        state.ResumeTiming();
    }
    state.counters["cupons"] = benchmark::Counter(double(kCuponsBench) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["sentencas_por_cupom"] = double(sentencas) / (double(kCuponsBench) * double(state.iterations()));
}

} // namespace

int main(int argc, char** argv)
{
    return bench::executaBenchmarksPorBanco(argc, argv, [](const std::string& nome, db::Backend backend) {
        for (const auto& [quem, origem] : {std::pair{"Gerenciador", edoc::TOrigemEnvio_Log::oeGerenciadoreDOC},
                                           std::pair{"ThreadEnvio", edoc::TOrigemEnvio_Log::oeThreadEnvio}})
            benchmark::RegisterBenchmark(("BM_EnvioCuponsServico/" + std::string(quem) + "/" + nome).c_str(), BM_EnvioCuponsServico, backend,
                                         origem)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
    });
}
