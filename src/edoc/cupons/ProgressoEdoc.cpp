/*
 * Appends coloured lines through a cursor made on the document, so the same code serves a widget
 * and a bare document. Only the client line goes on to move the widget's caret, repaint it and run
 * events.
 */
#include "edoc/cupons/ProgressoEdoc.h"

#include <QCoreApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace kavro::edoc {

void acrescentaLinhaProgresso(QTextEdit& memo, const QString& texto, const QColor& cor, bool novaLinha)
{
    acrescentaLinhaProgresso(*memo.document(), texto, cor, novaLinha);
}

void acrescentaLinhaProgresso(QTextDocument& documento, const QString& texto, const QColor& cor, bool novaLinha)
{
    QTextCharFormat formato;
    formato.setForeground(cor);
    formato.setFontWeight(cor == QColor(Qt::black) ? QFont::Normal : QFont::Bold);
    QTextCursor cursor(&documento);
    cursor.movePosition(QTextCursor::End);
    if (novaLinha)
        cursor.insertBlock();
    cursor.insertText(texto, formato);
}

void mostraLinhaClienteProgresso(QTextEdit& memo, const QString& texto, const QColor& cor)
{
    acrescentaLinhaProgresso(memo, texto, cor, !memo.document()->isEmpty());
    QTextCursor fim(memo.document());
    fim.movePosition(QTextCursor::End);
    memo.setTextCursor(fim);
    memo.ensureCursorVisible();
    if (memo.isVisible() && memo.isEnabled() && memo.focusPolicy() != Qt::NoFocus)
        memo.setFocus();
    memo.repaint();
    // Queued events run inside this call, so their handlers can re-enter the caller's code before
    // it returns.
    QCoreApplication::processEvents();
}

} // namespace kavro::edoc
