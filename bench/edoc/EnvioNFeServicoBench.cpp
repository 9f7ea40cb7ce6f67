// 1,000 NF-e of three items each sent in 20 batches of 50 through the fiscal-document service's face on
// 127.0.0.1: for each NF-e its TX2, P, the batch posted and consulted by its number, and A with its
// protocol and the XML of its line, in one unit. Each iteration on a fresh database.
//
//   kavro_envio_nfe_servico_bench        SQLite (and PostgreSQL when KAVRO_TEST_DB is set)
//
// Target on SQLite: under 30 s for the 1,000 NF-e.
#include "BancosBench.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/DocumentoNFe.h"
#include "FakeEdocServiceNFe.h"
#include "edoc/ConexaoServicoEdoc.h"
#include "edoc/EnvioNFeServico.h"
#include "edoc/SelecaoGerenciadorEdoc.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"

#include <memory>

using namespace kavro;

namespace {

constexpr int kNotasEnvioServicoBench = 1000;
constexpr int kLoteEnvioServicoBench = 50;

QString chaveEnvioServicoBench(int numero)
{
    return QStringLiteral("2326121122233300018155001%1%2").arg(numero, 9, 10, QLatin1Char('0')).arg(numero, 10, 10, QLatin1Char('0'));
}

void criaNotasEnvioServicoBench(const db::Database& d)
{
    bench::executaSqlBench(d, "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CIDADE)"
                              " VALUES (1, 'Frigorífico Exemplo', '11.222.333/0001-81', 'CE', 'Fortaleza')");
    bench::executaSqlBench(d, "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (1001, 'Cliente Exemplo')");
    db::Transaction t(d);
    db::Query nfe(d);
    nfe.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, MODELO_DOCUMENTO, ESPECIE, SERIE,"
                 " NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, ID_ENTIDADE_DEST, NOME_DEST, CHAVE_ACESSO, DATA_CRIACAO, VALOR_TOTAL)"
                 " VALUES (:id, 1, 1, '55', 'NFE', '1', :id, 'D', 1, 1001, 'Cliente Exemplo', :chave, :criacao, 300)";
    db::Query item(d);
    item.sql() << "INSERT INTO KAVRO_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, NCM, CST_ICMS,"
                  " CFOP, UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, TOTAL_ITEM)"
                  " VALUES (:item, :id, :numero, 'P01', 'Picanha bovina resfriada', '02013000', '000', '5101', 'KG', 10, '10.00', 100)";
    for (int i = 1; i <= kNotasEnvioServicoBench; ++i) {
        nfe.paramByName("id").setAsInteger(i);
        nfe.paramByName("chave").setAsString(chaveEnvioServicoBench(i));
        nfe.paramByName("criacao").setAsDateTime(QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(i));
        nfe.execSql();
        for (int n = 1; n <= 3; ++n) {
            item.paramByName("item").setAsInteger(i * 10 + n);
            item.paramByName("id").setAsInteger(i);
            item.paramByName("numero").setAsInteger(n);
            item.execSql();
        }
    }
    t.commit();
}

void BM_EnvioNFeServico(benchmark::State& state, db::Backend backend)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto banco = std::make_unique<test::TestDatabase>(backend);
        db::Database::setAlias(QStringLiteral("Data_Base"), banco->db());
        banco->db().session().userName = QStringLiteral("JOAO");
        criaNotasEnvioServicoBench(banco->db());
        test::FakeEdocServiceNFe face;
        face.defineCredenciais(QStringLiteral("11222333000181"), QStringLiteral("FRIGO"), QStringLiteral("edoc"), QStringLiteral("Bench#1"));
        edoc::ConexaoServicoEdoc conexao;
        conexao.configura({QStringLiteral("http://127.0.0.1"), QString::number(face.porta()), QStringLiteral("FRIGO"), QStringLiteral("edoc"),
                           QStringLiteral("Bench#1"), QStringLiteral("|"), QStringLiteral("11222333000181")});
        edoc::ContextoEnvioNFeServico c;
        c.servico = &conexao;
        c.gerarTX2 = [](edoc::TNFe& n) { edoc::gerarTX2NFe(n, edoc::parametrosTX2NFeServico(QStringLiteral("H"), {}, {})); };
        edoc::EnvioNFeServico envio(c);
        db::Query selecao(banco->db());
        selecao.sql() << edoc::sqlNFeSelecionada();
        edoc::preparaNFeSelecionada(selecao);
        state.ResumeTiming();

        for (int inicio = 1; inicio <= kNotasEnvioServicoBench; inicio += kLoteEnvioServicoBench) {
            QVariantList ids;
            for (int i = inicio; i < inicio + kLoteEnvioServicoBench; ++i)
                ids << i;
            edoc::limpaSelecaoEdoc();
            edoc::insereSelecaoEdoc(ids);
            selecao.close();
            selecao.open();
            envio.enviarLoteNFe(selecao);
        }

        state.PauseTiming();
        const QVariant autorizadas = [&] {
            db::Query q(banco->db());
            q.sql() << "SELECT COUNT(*) FROM KAVRO_NFE.NOTA_FISCAL WHERE SITUACAO = 'A' AND NUMERO_PROTOCOLO IS NOT NULL"
                       " AND ARQUIVO_NFE LIKE '<nfeProc%' AND ARQUIVO_TX2 IS NOT NULL";
            q.open();
            return q.field(0).value();
        }();
        if (autorizadas.toInt() != kNotasEnvioServicoBench)
            state.SkipWithError("not every NF-e was authorised with its protocol, XML and TX2");
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        banco.reset();
        state.ResumeTiming();
    }
    state.counters["nfe"] = benchmark::Counter(double(kNotasEnvioServicoBench) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::executaBenchmarksPorBanco(argc, argv, [](const std::string& nome, db::Backend backend) {
        benchmark::RegisterBenchmark(("BM_EnvioNFeServico/" + nome).c_str(), BM_EnvioNFeServico, backend)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    });
}
