/*
 * Writes each tape line through the shared progress helper, testing for an empty document just
 * before the write so that the first line gets no blank one above it.
 */
#include "edoc/cupons/FitaCupom.h"

#include "edoc/cupons/ProgressoEdoc.h"

#include <QTextEdit>

namespace kavro::edoc {

void FitaCupomEditor::acrescenta(const QString& texto, const QColor& cor)
{
    acrescentaLinhaProgresso(editor_, texto, cor, !editor_.document()->isEmpty());
}

QString FitaCupomEditor::texto() const { return editor_.toPlainText(); }

void FitaCupomDocumento::acrescenta(const QString& texto, const QColor& cor)
{
    acrescentaLinhaProgresso(documento_, texto, cor, !documento_.isEmpty());
}

} // namespace kavro::edoc
