#include "platform/ui/Progress.h"

#include <gtest/gtest.h>

using namespace kavro::ui;

namespace {

// A worker as the forms hand it a Progress: its lines in order, black unless given.
void passos(const Progress& progresso)
{
    progresso(QStringLiteral("Iniciando"));
    progresso(QStringLiteral("Rejeitado"), Qt::red);
    progresso(QString(), Qt::darkGreen);
}

TEST(Progress, LinesReachTheSinkInOrderWithTheirColours)
{
    RecordingProgress gravado;
    const Progress progresso(gravado);
    ASSERT_TRUE(progresso);
    EXPECT_EQ(progresso.sink(), &gravado);
    passos(progresso);
    const Progress copia = progresso;   // a copy reports to the same sink
    copia(QStringLiteral("Fim"), Qt::blue);
    EXPECT_EQ(gravado.lines, (std::vector<RecordingProgress::Line>{{"Iniciando", QColor(Qt::black)},
                                                                   {"Rejeitado", QColor(Qt::red)},
                                                                   {"", QColor(Qt::darkGreen)},
                                                                   {"Fim", QColor(Qt::blue)}}));
    EXPECT_EQ(gravado.texts(), (QStringList{"Iniciando", "Rejeitado", "", "Fim"}));
}

TEST(Progress, NoSinkReportsNowhere)
{
    const Progress nenhum;
    EXPECT_FALSE(nenhum);
    EXPECT_EQ(nenhum.sink(), nullptr);
    passos(nenhum);
    EXPECT_FALSE(Progress(static_cast<ProgressSink*>(nullptr)));
    ProgressFunction vazia;
    passos(Progress(vazia));
}

TEST(Progress, AFunctionSinkCallsItsFunction)
{
    QStringList linhas;
    ProgressFunction f([&linhas](const QString& texto, const QColor& cor) { linhas << cor.name() + QLatin1Char(' ') + texto; });
    passos(f);
    EXPECT_EQ(linhas, (QStringList{"#000000 Iniciando", "#ff0000 Rejeitado", "#008000 "}));

    // a Progress made from a function keeps its own sink, shared by its copies
    linhas.clear();
    Progress deFuncao = [&linhas](const QString& texto, const QColor&) { linhas << texto; };
    ASSERT_TRUE(deFuncao);
    const Progress copia = deFuncao;
    deFuncao = {};
    passos(copia);
    EXPECT_EQ(linhas, (QStringList{"Iniciando", "Rejeitado", ""}));
    EXPECT_FALSE(deFuncao);
    // an empty function is no sink
    EXPECT_FALSE(Progress(std::function<void(const QString&, const QColor&)>()));
}

} // namespace
