#pragma once
// Where the item editor stands on the screen: its height by the lower tabs shown, and its position
// kept inside the screen's available area.
#include <QPoint>
#include <QRect>

namespace kavro::inbound {

// The form's height: 742 when a lower tab is shown, else 515.
int alturaFormItem(bool algumaAbaInferior);

// The form's top-left corner so that it lies on `tela`: past the right edge it moves left, its bottom
// plus `margemInferior` past the bottom it moves up; then a left or top before the screen's own
// becomes the screen's, so that the tool bar stays reachable on a screen smaller than the form.
QPoint AjustaForm(const QRect& tela, const QRect& form, int margemInferior);

} // namespace kavro::inbound
