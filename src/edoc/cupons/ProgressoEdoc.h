#pragma once
// One coloured line at the end of a progress memo or a coupon's tape (bold unless black), and a line
// of an outside client shown at once while its run goes on.
#include <QColor>
#include <QString>

class QTextDocument;
class QTextEdit;

namespace kavro::edoc {

// `novaLinha` false writes on the memo's first line (nothing written yet).
void acrescentaLinhaProgresso(QTextEdit& memo, const QString& texto, const QColor& cor, bool novaLinha);
void acrescentaLinhaProgresso(QTextDocument& documento, const QString& texto, const QColor& cor, bool novaLinha);

// A line of an outside client (the slip registration) at the end of the memo, on a line of its own
// once the memo holds text; the memo is scrolled to it, takes the focus when it can, and is repainted
// with the pending events run, so the line shows while the client goes on.
void mostraLinhaClienteProgresso(QTextEdit& memo, const QString& texto, const QColor& cor);

} // namespace kavro::edoc
