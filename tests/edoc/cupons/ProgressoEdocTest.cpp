// The coloured lines of a progress memo as an outside client writes them.
#include "edoc/cupons/ProgressoEdoc.h"

#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace kavro;

namespace {

// Appends three lines to one QTextEdit through mostraLinhaClienteProgresso and reads the document
// back block by block: each call must leave one block with its text and colour, in normal weight
// for black and in bold for red and dark green.
TEST(ProgressoEdoc, AClientsLinesInTheirColoursBoldUnlessBlack)
{
    QTextEdit log;
    edoc::mostraLinhaClienteProgresso(log, QStringLiteral("Iniciando o envio do XML da Safe Trace... Romaneio: 700"), Qt::black);
    edoc::mostraLinhaClienteProgresso(log, QStringLiteral("Falha no envio do XML."), Qt::red);
    edoc::mostraLinhaClienteProgresso(log, QStringLiteral("Envio do XML Concluído!"), QColor(Qt::darkGreen));
    // A QTextEdit starts with one empty block, so the first line has to fill it; a block left
    // empty would make four and put the loop out of step.
    ASSERT_EQ(log.document()->blockCount(), 3);
    const struct {
        const char* texto;
        QColor cor;
        bool negrito;
    } linhas[] = {{"Iniciando o envio do XML da Safe Trace... Romaneio: 700", Qt::black, false},
                  {"Falha no envio do XML.", Qt::red, true},
                  {"Envio do XML Concluído!", QColor(Qt::darkGreen), true}};
    QTextBlock bloco = log.document()->begin();
    for (const auto& l : linhas) {
        EXPECT_EQ(bloco.text(), QString::fromUtf8(l.texto));
        const QTextCharFormat f = bloco.begin().fragment().charFormat();
        EXPECT_EQ(f.foreground().color(), l.cor) << l.texto;
        EXPECT_EQ(f.fontWeight() == QFont::Bold, l.negrito) << l.texto;
        bloco = bloco.next();
    }
}

} // namespace
