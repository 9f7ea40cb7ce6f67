#pragma once
// The fiscal-document managers as the worker forms they drive see them: whether a manager exists and
// is showing, which of its tab sheets are visible, and its progress log. Each manager registers
// itself here while it lives (RegistroGerenciadorAberto) and the worker forms read it; tests register
// fakes. The header stands alone: whoever includes it needs none of this folder's code.
#include <QColor>
#include <QString>

namespace kavro::edoc {

class IGerenciadorAberto {
public:
    virtual ~IGerenciadorAberto() = default;
    // The manager's form is showing.
    virtual bool Showing() const = 0;
    // Its tab sheets TabSheetNFe and TabSheetNFSe are visible.
    virtual bool TabSheetNFeVisible() const = 0;
    virtual bool TabSheetNFSeVisible() const = 0;
    // Appends the text as a new line of the manager's progress log in the colour, bold unless black.
    virtual void exibirLog(const QString& texto, const QColor& cor) = 0;
};

// F_eDoc: the service back-end manager while it exists; nullptr otherwise.
inline IGerenciadorAberto*& gerenciadorServicoAberto()
{
    static IGerenciadorAberto* gerenciador = nullptr;
    return gerenciador;
}

// F_eDoc_Nativo: the native manager while it exists; nullptr otherwise.
inline IGerenciadorAberto*& gerenciadorNativoAberto()
{
    static IGerenciadorAberto* gerenciador = nullptr;
    return gerenciador;
}

// Registers a manager for its lifetime (the slot given, e.g. gerenciadorServicoAberto()) and puts
// back what was there.
class RegistroGerenciadorAberto {
public:
    RegistroGerenciadorAberto(IGerenciadorAberto*& slot, IGerenciadorAberto* gerenciador)
        : slot_(slot), anterior_(slot)
    {
        slot_ = gerenciador;
    }
    ~RegistroGerenciadorAberto() { slot_ = anterior_; }
    RegistroGerenciadorAberto(const RegistroGerenciadorAberto&) = delete;
    RegistroGerenciadorAberto& operator=(const RegistroGerenciadorAberto&) = delete;

private:
    IGerenciadorAberto*& slot_;
    IGerenciadorAberto* anterior_;
};

// The first manager showing, the service back-end's before the native one; nullptr when neither is.
inline IGerenciadorAberto* gerenciadorAbertoVisivel()
{
    for (IGerenciadorAberto* g : {gerenciadorServicoAberto(), gerenciadorNativoAberto()})
        if (g && g->Showing())
            return g;
    return nullptr;
}

} // namespace kavro::edoc
