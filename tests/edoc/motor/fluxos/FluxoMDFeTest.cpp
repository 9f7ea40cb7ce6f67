// The MDF-e resolve workflow over a scripted road: the road is asked only while the manifest is open,
// only its answer is applied, a failure is told in red and nothing of it applied.
#include "edoc/motor/fluxos/FluxoMDFe.h"
#include "edoc/motor/fluxos/IRotaMDFe.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace kavro::test {
namespace {

enum class FalhaMDFe { Nenhuma, Consulta, Resolve, Aborta };

class RotaMDFeRoteiro : public edoc::IRotaMDFe {
public:
    const char* situacaoConsulta = "P";
    FalhaMDFe falha = FalhaMDFe::Nenhuma;
    bool pedeCorrecao = true;
    QStringList pedidos;
    QStringList aplicados;

    core::TRetornoManager consultarMDFe(const QString&, double id) override
    {
        pedidos << QStringLiteral("consulta");
        if (falha == FalhaMDFe::Consulta)
            throw Error(QStringLiteral("consulta recusada"));
        core::TRetornoManager r;
        r.id_documento = id;
        r.situacao = QLatin1String(situacaoConsulta);
        return r;
    }
    core::TRetornoManager pedirResolucaoMDFe(double id, const QString&, const QString& numero, const core::TRetornoManager&) override
    {
        pedidos << QStringLiteral("resolve ") + numero;
        if (falha == FalhaMDFe::Resolve)
            throw Error(QStringLiteral("resolve recusado"));
        if (falha == FalhaMDFe::Aborta)
            throw Abort();
        core::TRetornoManager r;
        r.id_documento = id;
        r.situacao = QStringLiteral("A");
        return r;
    }
    bool pedeCorrecaoDoResolvido() const override { return pedeCorrecao; }
    void completarXmlMDFe(double, const core::TRetornoManager&) override {}
    void aplicarRetornoMDFe(const core::TRetornoManager& r, bool resolvendo) override
    {
        aplicados << r.situacao + (resolvendo ? QStringLiteral(" resolvendo") : QString());
    }
};

TEST(FluxoMDFe, TheResolveAsksTheRoadOnlyWhileOpenAndAppliesOnlyItsAnswer)
{
    struct Caso {
        const char* nome;
        const char* situacaoConsulta;
        FalhaMDFe falha;
        bool pedeCorrecao;
        QStringList pedidos;
        QStringList aplicados;
        const char* vermelho;
        const char* descricao;   // the answer's text after the workflow
        bool abortado;
    };
    const Caso casos[] = {
        {"open, resolved", "P", FalhaMDFe::Nenhuma, true, {"consulta", "resolve 12"}, {"A resolvendo"}, nullptr, "", false},
        {"resolved, told to correct", "D", FalhaMDFe::Nenhuma, true, {"consulta"}, {"D resolvendo"}, nullptr,
         "MDFe Resolvido, faça as correções e transmita novamente", false},
        {"resolved, a road that tells nothing", "D", FalhaMDFe::Nenhuma, false, {"consulta"}, {"D resolvendo"}, nullptr, "", false},
        {"the resolve refused", "P", FalhaMDFe::Resolve, true, {"consulta", "resolve 12"}, {}, "resolve recusado", "", false},
        {"the consult refused", "P", FalhaMDFe::Consulta, true, {"consulta"}, {}, "consulta recusada", "", false},
        {"an abort goes up", "P", FalhaMDFe::Aborta, true, {"consulta", "resolve 12"}, {}, nullptr, "", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        RotaMDFeRoteiro rota;
        rota.situacaoConsulta = caso.situacaoConsulta;
        rota.falha = caso.falha;
        rota.pedeCorrecao = caso.pedeCorrecao;
        std::vector<std::pair<QString, QColor>> log;
        edoc::FluxoMDFe fluxo(rota, [&](const QString& t, const QColor& cor) { log.emplace_back(t, cor); });
        core::TRetornoManager r;
        bool abortado = false;
        try {
            r = fluxo.resolver(3, QStringLiteral("chave"), QStringLiteral("12"));
        } catch (const Abort&) {
            abortado = true;
        }
        EXPECT_EQ(abortado, caso.abortado);
        EXPECT_EQ(rota.pedidos, caso.pedidos);
        EXPECT_EQ(rota.aplicados, caso.aplicados);
        QStringList vermelhas;
        for (const auto& [texto, cor] : log)
            if (cor == QColor(Qt::red) && !texto.contains(QLatin1String("Resultado")))
                vermelhas << texto;
        EXPECT_EQ(vermelhas, caso.vermelho ? QStringList{QLatin1String(caso.vermelho)} : QStringList{});
        if (!abortado) {
            EXPECT_EQ(r.descricaoRetorno, QString::fromUtf8(caso.descricao));
        }
    }
}

} // namespace
} // namespace kavro::test
