#pragma once
// The four shared search dialogs of the library: F_PesquisaGlobal, F_PesquisaGlobal2,
// F_PesquisaGlobal5 and F_PesquisaGlobal5Report. The library creates them at load, without an
// owner, and frees them at LibExit.
namespace kavro::framework {

// Creates the four dialogs (each global still nullptr is created; FormCreate runs).
void criaDialogosPesquisa();
// For each dialog in that order: the global becomes nullptr, then the dialog is freed.
void liberaDialogosPesquisa();

} // namespace kavro::framework
