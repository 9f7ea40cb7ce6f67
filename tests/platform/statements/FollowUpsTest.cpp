// The steps after a commit: what a failing one says, by what failed, and the steps of an action whose
// commit is still to come, which pass their failures on untouched.
#include "platform/core/Exceptions.h"
#include "platform/db/FollowUps.h"

#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>

namespace kavro::db {
namespace {

// The five cases go through the same run() with the same kept text and step name, so only the
// reason at the end of the message may differ: "kept, mas a etapa "step" não foi executada:
// reason".
TEST(FollowUps, AFailingStepSaysWhatWasKeptWhichStepAndWhy)
{
    struct Caso {
        const char* nome;
        std::function<void()> passo;
        const char* motivo;
    };
    // For a database error the reason is its first text, never "raw". An Abort gives a fixed
    // sentence, and a thrown int, which is no std::exception, falls to "Erro desconhecido".
    const Caso casos[] = {
        {"an error of ours", [] { throw Error(QStringLiteral("disk I/O error")); }, "disk I/O error"},
        {"a database error", [] { throw DatabaseError(QStringLiteral("conexão perdida"), QStringLiteral("raw")); }, "conexão perdida"},
        {"a silent abort", [] { throw Abort(); }, "a etapa foi interrompida."},
        {"another exception", [] { throw std::runtime_error("sem memória"); }, "sem memória"},
        {"anything else", [] { throw 42; }, "Erro desconhecido"},
    };
    const FollowUps seguimentos(QStringLiteral("A nota de entrada 7 foi gravada"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            seguimentos.run(QStringLiteral("atualização da tela"), c.passo);
            // Reached only when run() swallowed the failure. It is not fatal, so the cases that
            // follow are still tried.
            ADD_FAILURE() << "no error";
        } catch (const FollowUpError& e) {
            EXPECT_EQ(e.message().toStdString(),
                      std::string("A nota de entrada 7 foi gravada, mas a etapa \"atualização da tela\" não foi executada: ") + c.motivo);
            EXPECT_EQ(e.kept().toStdString(), "A nota de entrada 7 foi gravada");
            EXPECT_EQ(e.step().toStdString(), "atualização da tela");
            EXPECT_EQ(e.reason().toStdString(), c.motivo);
        }
    }
}

TEST(FollowUps, AStepThatRunsThroughOrAFollowUpInsideItPassesAsItIs)
{
    const FollowUps seguimentos(QStringLiteral("O cupom 5 foi gravado"));
    int rodou = 0;
    seguimentos.run(QStringLiteral("impressão"), [&] { ++rodou; });
    EXPECT_EQ(rodou, 1);
    // the inner step's message names what its own commit kept
    try {
        // The outer run() must not wrap a FollowUpError again: the message keeps "A nota 3 foi
        // fechada" and "tela", with no trace of "O cupom 5" or "fechamento".
        seguimentos.run(QStringLiteral("fechamento"), [] {
            FollowUps(QStringLiteral("A nota 3 foi fechada")).run(QStringLiteral("tela"), [] { throw Error(QStringLiteral("falhou")); });
        });
        ADD_FAILURE() << "no error";
    } catch (const FollowUpError& e) {
        EXPECT_EQ(e.message().toStdString(), "A nota 3 foi fechada, mas a etapa \"tela\" não foi executada: falhou");
    }
}

TEST(FollowUps, BeforeTheCommitAStepsFailurePassesOnUntouched)
{
    // Built without a kept text, the object counts as before the commit until committed() gives it
    // one.
    FollowUps seguimentos;
    EXPECT_FALSE(seguimentos.afterCommit());
    EXPECT_THROW(seguimentos.run(QStringLiteral("registro"), [] { throw Abort(); }), Abort);
    try {
        seguimentos.run(QStringLiteral("registro"), [] { throw Error(QStringLiteral("recusado")); });
    } catch (const FollowUpError&) {
        // This handler stands before the one for Error, so a wrapped failure is reported here
        // whatever its base class.
        ADD_FAILURE() << "nothing was committed yet";
    } catch (const Error& e) {
        EXPECT_EQ(e.message().toStdString(), "recusado");
    }
    // The same object changes over: the Abort that came out as itself above is now turned into a
    // FollowUpError.
    seguimentos.committed(QStringLiteral("O cupom 9 foi gravado"));
    EXPECT_TRUE(seguimentos.afterCommit());
    EXPECT_THROW(seguimentos.run(QStringLiteral("registro"), [] { throw Abort(); }), FollowUpError);
}

} // namespace
} // namespace kavro::db
