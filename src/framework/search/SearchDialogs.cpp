/*
 * Creates and frees the four shared search dialogs.
 */
#include "framework/search/SearchDialogs.h"

#include "framework/search/C_PesquisaGlobal.h"
#include "framework/search/C_PesquisaGlobal2.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/search/C_PesquisaGlobal5Report.h"

namespace kavro::framework {
namespace {

// An existing dialog is kept, so creating twice is harmless.
template <typename T>
void create(T*& global)
{
    if (!global)
        global = makeForm<T>();
}

// Clears the global before freeing, so code running during Free sees null rather than a dying
// form.
template <typename T>
void release(T*& global)
{
    T* form = global;
    global = nullptr;
    if (form)
        form->Free();
}

} // namespace

void criaDialogosPesquisa()
{
    create(F_PesquisaGlobal);
    create(F_PesquisaGlobal2);
    create(F_PesquisaGlobal5);
    create(F_PesquisaGlobal5Report);
}

// Afterwards abrePesquisa throws for a shared dialog until they are created again.
void liberaDialogosPesquisa()
{
    release(F_PesquisaGlobal);
    release(F_PesquisaGlobal2);
    release(F_PesquisaGlobal5);
    release(F_PesquisaGlobal5Report);
}

} // namespace kavro::framework
