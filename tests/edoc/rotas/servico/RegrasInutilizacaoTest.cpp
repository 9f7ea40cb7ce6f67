// The service's road of voiding: the acceptance of its reply, the text of a refusal and the two
// readers of an accepted reply.
#include "edoc/rotas/servico/RegrasInutilizacao.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

namespace kavro::edoc {
namespace {

// Runs each reply through three functions that must agree: inutilizacaoAceita decides,
// textoRecusaInutilizacao gives the text, and validaRetornoInutilizacao either returns quietly or
// throws Error with that same text.
TEST(RegrasInutilizacao, AcceptanceAndRefusalText)
{
    // A reply with 102 between bars is accepted unless it carries a rejection, in either case of
    // letters, or the capital EXCEPTION. The text loses at most two leading comma fields:
    // "um,dois" leaves "dois", while "a,b,c,d" leaves "c,d".
    const struct {
        const char* retorno;
        bool aceita;
        const char* texto;
    } casos[] = {
        {"123|102|Inutilizacao homologada", true, "123|102|Inutilizacao homologada"},
        {"123|102|Rejeicao: faixa usada", false, "123|102|Rejeicao: faixa usada"},
        {"123|102|rejeicao minuscula", false, "123|102|rejeicao minuscula"},
        {"EXCEPTION,EspdException,Falha|102|", false, "Falha|102|"},
        {"exception,1,x|102|", true, "x|102|"},   // only the capitals are the service's exception
        {"123|241|Numero ja utilizado", false, "123|241|Numero ja utilizado"},
        {"123 102 sem barras", false, "123 102 sem barras"},
        {"um,dois", false, "dois"},
        {"a,b,c,d", false, "c,d"},
        {"", false, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.retorno);
        const QString r = QString::fromUtf8(c.retorno);
        EXPECT_EQ(inutilizacaoAceita(r), c.aceita);
        EXPECT_EQ(textoRecusaInutilizacao(r), QString::fromUtf8(c.texto));
        if (c.aceita) {
            EXPECT_NO_THROW(validaRetornoInutilizacao(r));
        } else {
            try {
                validaRetornoInutilizacao(r);
                // Reached only if nothing was thrown; it records the failure and lets the
                // remaining rows run.
                ADD_FAILURE() << "accepted";
            } catch (const Error& e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.texto));
            }
        }
    }
}

TEST(RegrasInutilizacao, ReadersOfAnAcceptedReply)
{
    // Both readers share the protocol but not the message. In the second row the protocol is
    // trimmed to "135" and semicolons separate fields as bars do; the CTe reader keeps the comma
    // in its message, while the Edoc reader keeps only what follows it. A reply of just "999"
    // gives empty messages, not an error.
    const struct {
        const char* retorno;
        const char* protocolo;
        const char* mensagemCTe;
        const char* mensagemEdoc;
    } casos[] = {
        {"123456|102|Inutilizacao homologada", "123456", "Inutilizacao homologada", "102 Inutilizacao homologada"},
        {"  135;102;Homologado, faixa 1 a 2|  ", "135", "Homologado, faixa 1 a 2", "faixa 1 a 2"},
        {"999", "999", "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.retorno);
        const auto cte = leRetornoInutilizacaoCTe(QString::fromUtf8(c.retorno));
        const auto edoc = leRetornoInutilizacaoEdoc(QString::fromUtf8(c.retorno));
        EXPECT_EQ(cte.protocolo, QString::fromUtf8(c.protocolo));
        EXPECT_EQ(edoc.protocolo, QString::fromUtf8(c.protocolo));
        EXPECT_EQ(cte.mensagem, QString::fromUtf8(c.mensagemCTe));
        EXPECT_EQ(edoc.mensagem, QString::fromUtf8(c.mensagemEdoc));
    }
}

} // namespace
} // namespace kavro::edoc
