#include "edoc/cupons/ProgressoEdoc.h"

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

} // namespace kavro::edoc
