// The NF-e cancellation workflow over a scripted road: P committed before the road is asked, the
// road's writes kept only when the authority answers cancelled, and what the user is told otherwise.
#include "MundoFiscal.h"
#include "core/CoreDbTest.h"
#include "edoc/motor/fluxos/FluxoNFe.h"
#include "edoc/motor/fluxos/IRotaNFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

enum class RespostaRoteiro { Cancelada, Recusada, Falha };

// A road that writes inside the unit of work as the package would, then answers by script.
class RotaNFeRoteiro : public edoc::IRotaNFe {
public:
    explicit RotaNFeRoteiro(const db::Database& db) : db_(db) {}
    RespostaRoteiro resposta = RespostaRoteiro::Cancelada;
    bool processamento = true;
    bool faturamento = true;
    QStringList pedidos;

    bool processamentoAntesDoCancelamento() const override { return processamento; }
    edoc::RespostaCancelamentoNFe pedirCancelamentoNFe(double id, db::Query&, edoc::DadosCancelamentoNFe&,
                                                      const edoc::LinhaCancelamentoNFe&) override
    {
        pedidos << QStringLiteral("pedido");
        escreve(id, "JUSTIFICATIVA_CANCELAMENTO = 'do pacote'");
        if (resposta == RespostaRoteiro::Falha)
            throw Error(QStringLiteral("sem resposta da autoridade"));
        edoc::RespostaCancelamentoNFe r;
        r.consulta.situacao = resposta == RespostaRoteiro::Cancelada ? QStringLiteral("C") : QStringLiteral("A");
        r.mensagem = resposta == RespostaRoteiro::Cancelada ? QStringLiteral("Cancelamento homologado") : QStringLiteral("Rejeição: prazo vencido");
        return r;
    }
    void gravarCancelamentoNFe(double id, db::Query&, const edoc::RespostaCancelamentoNFe&, edoc::DadosCancelamentoNFe&,
                               const edoc::LinhaCancelamentoNFe&) override
    {
        pedidos << QStringLiteral("gravação");
        escreve(id, "SITUACAO = 'C'");
    }
    bool cancelaFaturamento() const override { return faturamento; }

    // the send and resolve are not this road's part of the script
    bool lotePermitidoNFe(db::Query&) override { return false; }
    void iniciarLoteNFe() override {}
    void emProcessamentoNFe(int) override {}
    void incluirNoLoteNFe(const edoc::TNFe&, db::Query&) override {}
    void pedirLoteNFe(db::Query&, const std::function<void(const core::TRetornoManager&)>&) override {}
    edoc::RespostaEnvioNFe pedirNFeIgnorandoModo(const edoc::TNFe&, const QString&) override { return {{}, false}; }
    core::TRetornoManager consultarNFe(const QString&, double) override { return {}; }
    core::TRetornoManager pedirResolucaoNFe(int, const QString&, const core::TRetornoManager& c) override { return c; }
    void completarXmlNFe(double, const QString&) override {}
    std::optional<std::vector<core::TRetornoManager>> consultarReciboNFe(db::Query&) override { return std::nullopt; }
    void aplicarAutorizadaNFe(const core::TRetornoManager&) override {}
    void aplicarCanceladaNFe(const core::TRetornoManager&) override {}
    void descartarNFe(const QString&) override {}

private:
    void escreve(double id, const char* atribuicao)
    {
        db::Query q(db_);
        q.sql() << QStringLiteral("UPDATE KAVRO_NFE.NOTA_FISCAL SET %1 WHERE ID_NOTA_FISCAL = :id").arg(QLatin1String(atribuicao));
        q.paramByName("id").setAsFloat(id);
        q.execSql();
    }
    db::Database db_;
};

class FluxoNFeDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        MundoFiscal::instala(db(), OpcoesMundoFiscal().semConfiguracao().semUsuario());
    }
    using CoreDbTest::exec;

    void nfe(const char* situacao)
    {
        exec("DELETE FROM KAVRO_NFE.NOTA_FISCAL");
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, ESPECIE, SERIE, NUMERO_DOCUMENTO,"
                   " SITUACAO, FORMA_EMISSAO, CHAVE_ACESSO, NUMERO_PROTOCOLO) VALUES (7, 1, 1, 'NFE', '1', 7, :situacao, 1,"
                   " '23261211222333000181550010000000071000000070', '135260000000001')";
        q.paramByName("situacao").setAsString(QLatin1String(situacao));
        q.execSql();
    }
    QString coluna(const char* nome)
    {
        db::Query q(db());
        q.sql() << QStringLiteral("SELECT %1 FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 7").arg(QLatin1String(nome));
        q.open();
        return q.field(0).asString();
    }
};

TEST_P(FluxoNFeDb, OnlyACancelledAnswerKeepsTheRoadsWritesAndTheUserIsToldEachFate)
{
    struct Caso {
        const char* nome;
        const char* situacaoInicial;
        bool confirmado;
        bool processamento;          // the road commits P first
        RespostaRoteiro resposta;
        const char* situacao;        // the NF-e's state after the workflow
        const char* justificativa;   // the package's write, kept only with the commit
        QStringList pedidos;
        const char* linha;           // the last line of the log
        Qt::GlobalColor cor;
        const char* erro;            // raised to the caller
        int faturamentos;
        int caixasDeErro;
        int avisos;
    };
    const Caso casos[] = {
        {"cancelled", "A", true, true, RespostaRoteiro::Cancelada, "C", "do pacote", {"pedido", "gravação"}, "Cancelamento homologado", Qt::darkGreen,
         nullptr, 1, 0, 0},
        {"refused: rolled back, left in P", "A", true, true, RespostaRoteiro::Recusada, "P", "", {"pedido"}, "Rejeição: prazo vencido", Qt::red, nullptr, 0, 0,
         0},
        {"no answer after P: rolled back, P stays, the box and the error", "A", true, true, RespostaRoteiro::Falha, "P", "", {"pedido"},
         "Configurando Cancelamento...", Qt::black, "sem resposta da autoridade", 0, 1, 0},
        {"a road that keeps the state: refused leaves it authorised", "A", true, false, RespostaRoteiro::Recusada, "A", "", {"pedido"},
         "Rejeição: prazo vencido", Qt::red, nullptr, 0, 0, 0},
        {"not confirmed: P and nothing asked", "A", false, true, RespostaRoteiro::Cancelada, "P", "", {}, nullptr, Qt::black, nullptr, 0, 0, 0},
        {"not authorised: the warning, nothing changes", "D", true, true, RespostaRoteiro::Cancelada, "D", "", {}, nullptr, Qt::black, nullptr, 0, 0, 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        nfe(caso.situacaoInicial);
        RotaNFeRoteiro rota(db());
        rota.resposta = caso.resposta;
        rota.processamento = caso.processamento;
        edoc::DadosCancelamentoNFe dados;
        dados.cancelamento_nota = caso.confirmado;
        std::vector<std::pair<QString, QColor>> log;
        int faturamentos = 0;
        edoc::PassosFluxoNFe p;
        p.log = [&](const QString& t, const QColor& cor) { log.emplace_back(t, cor); };
        p.utilizaNFe = [] { return 1; };
        p.cancelarFaturamentoSupplierPay = [&](double) { ++faturamentos; };
        p.dados = &dados;
        ui::ScopedScriptedDialogs dialogos;
        try {
            edoc::FluxoNFe(rota, std::move(p)).cancelar(7, nullptr);
            EXPECT_EQ(caso.erro, nullptr);
        } catch (const Error& e) {
            ASSERT_NE(caso.erro, nullptr) << exceptionMessage(e).toStdString();
            EXPECT_EQ(exceptionMessage(e), QLatin1String(caso.erro));
        }
        EXPECT_EQ(coluna("SITUACAO"), QLatin1String(caso.situacao));
        EXPECT_EQ(coluna("JUSTIFICATIVA_CANCELAMENTO"), QLatin1String(caso.justificativa));
        EXPECT_EQ(rota.pedidos, caso.pedidos);
        EXPECT_EQ(faturamentos, caso.faturamentos);
        if (caso.linha) {
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back().first, QString::fromUtf8(caso.linha));
            EXPECT_EQ(log.back().second, QColor(caso.cor));
        } else {
            EXPECT_TRUE(log.empty());
        }
        int erros = 0, avisos = 0;
        for (const ui::Message& m : dialogos.shown()) {
            erros += m.kind == ui::MessageKind::Error;
            avisos += m.kind == ui::MessageKind::Warning;
        }
        EXPECT_EQ(erros, caso.caixasDeErro);
        EXPECT_EQ(avisos, caso.avisos);
    }
}

} // namespace

KAVRO_DB_TEST_SUITE(FluxoNFeDb);

} // namespace kavro::test
