// The slip generation run: per title the stored slip or a new one (numbered, rendered, stored with
// its texts, e-mailed), the merged print, the first-row and approval checks, regeneration, the
// outside slip printer reported, homologation divergences, and each new slip as one unit of work.
#include "MundoGeracaoBoletoDb.h"

#include "banking/boletos/GeracaoBoleto.h"
#include "banking/boletos/GravacaoBoleto.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Embaralhador.h"
#include "framework/U_Preview.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

namespace kavro::banking::boletos::testes {
namespace {

class SlipRun : public MundoGeracaoBoletoDb {
protected:
    // The run over the notes' titles (origin "A").
    bool gera(const QString& operacao = QStringLiteral("I"), bool regerar = false, bool enviar = false,
              bool somenteLinha = false)
    {
        return form_->GerarBoleto("A", operacao, 0, QDate(2025, 3, 1), QString(), regerar, enviar, somenteLinha);
    }
    QStringList textos() const
    {
        QStringList t;
        for (const ui::Message& m : dialogos->shown())
            t << m.text;
        return t;
    }
};

TEST(SlipRunOrigin, OriginAndOperationFollowTheManagerShowingItsNfseTab)
{
    GerenciadorGravado servico, nativo;
    struct Caso {
        const char* nome;
        TOperacaoBoleto operacao;
        bool servicoExiste, servicoMostra, servicoNfse, nativoExiste, nativoNfse;
        const char* origem;
        const char* letra;
    } casos[] = {
        {"no manager", opVisualizar, false, false, false, false, false, "A", "I"},
        {"service NFS-e tab", opVisualizar, true, true, true, false, false, "M", "I"},
        {"service not showing", opVisualizar, true, false, true, false, false, "A", "I"},
        {"service without the tab, native with it", opVisualizar, true, true, false, true, true, "M", "I"},
        {"native without the tab", opVisualizar, false, false, false, true, false, "A", "I"},
        {"send", opEnviar, true, true, true, true, true, "A", "N"},
        {"send again", opReenviar, true, true, true, false, false, "A", "N"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        servico.mostrando = c.servicoMostra;
        servico.nfse = c.servicoNfse;
        nativo.nfse = c.nativoNfse;
        std::optional<edoc::RegistroGerenciadorAberto> s, n;
        if (c.servicoExiste)
            s.emplace(edoc::gerenciadorServicoAberto(), &servico);
        if (c.nativoExiste)
            n.emplace(edoc::gerenciadorNativoAberto(), &nativo);
        const OrigemOperacaoBoleto o = origemOperacaoBoleto(c.operacao);
        EXPECT_EQ(o.Origem, c.origem);
        EXPECT_EQ(o.Operacao, c.letra);
    }
}

TEST_P(SlipRun, NewSlipsAreNumberedRenderedStoredAndMerged)
{
    chave(9, {8101, 8102});
    exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 8102");
    EXPECT_TRUE(form_->GerenciarGeracaoBoleto(opVisualizar, false, false));
    EXPECT_EQ(boletos(), (QStringList{"8101|A|Tit", "8102|A|Tit"}));
    EXPECT_EQ(paginasImpressas(), 2);
    EXPECT_TRUE(textos().isEmpty()) << textos().join('\n').toStdString();
}

KAVRO_DB_TEST_SUITE(SlipRun);

} // namespace
} // namespace kavro::banking::boletos::testes
