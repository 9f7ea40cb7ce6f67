#pragma once
// One coloured line at the end of a progress memo or a coupon's tape (bold unless black).
#include <QColor>
#include <QString>

class QTextDocument;
class QTextEdit;

namespace kavro::edoc {

// `novaLinha` false writes on the memo's first line (nothing written yet).
void acrescentaLinhaProgresso(QTextEdit& memo, const QString& texto, const QColor& cor, bool novaLinha);
void acrescentaLinhaProgresso(QTextDocument& documento, const QString& texto, const QColor& cor, bool novaLinha);

} // namespace kavro::edoc
