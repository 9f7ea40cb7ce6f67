#pragma once
// A page control as high as the page it shows, not as its highest page: the window is sized for the
// page in sight, and a higher page chosen later scrolls inside the window.
class QTabWidget;

namespace kavro::framework {

// Keeps doing so each time another page is chosen.
void abasPelaPaginaAtual(QTabWidget* abas);

} // namespace kavro::framework
