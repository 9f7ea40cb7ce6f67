#pragma once
// The invoice editor as the browse form that creates it sees it: the workspace opens the editor on
// New, Alter and Delete and hands it to the row rules, and reaches it only through this header, so
// the workspace's room does not link the editor's. The editor's room fills the factory
// (instalaEditorNotaEntrada, at the plug-in's load stage and in the tests).
#include <QtGlobal>

#include <functional>
#include <stdexcept>

class QWidget;

namespace kavro::db {
class DataSource;
}

namespace kavro::framework {
class TF_DetailGrid2;
}

namespace kavro::inbound {

class IEstadoEditorNota;

class IEditorNotaEntrada {
public:
    virtual ~IEditorNotaEntrada() = default;

    // The form: New, Alter and Delete run its NovoRegistro, AlteraRegistro and ExcluiRegistro.
    virtual framework::TF_DetailGrid2& formEditor() = 0;
    virtual void ligaDataSource(db::DataSource* dsNotaEntrada) = 0;
    // A new invoice: the company, the company's button and the dates open.
    virtual void liberaCabecalhoInclusao() = 0;
    // A change: the company and the entry date locked, the items tab shown.
    virtual void travaCabecalhoAlteracao() = 0;
    virtual void HabilitaFornecedorOuCliente(int Devolucao) = 0;
    // "Nota Importada, válida no SEFAZ" for the invoice the list shows.
    virtual void exibeChaveValidaSefaz(bool visivel) = 0;
    // The editor as the row rules see it.
    virtual IEstadoEditorNota& estadoEditorNota() = 0;
    // Frees the editor (its FormDestroy runs) and clears the global that names it.
    virtual void libera() = 0;
};

// Creates the editor of a browse form (its parent) and makes it the editor's global.
using FabricaEditorNotaEntrada = std::function<IEditorNotaEntrada*(QWidget* browse)>;

inline FabricaEditorNotaEntrada& fabricaEditorNotaEntrada()
{
    static FabricaEditorNotaEntrada fabrica;
    return fabrica;
}

inline IEditorNotaEntrada* criaEditorNotaEntrada(QWidget* browse)
{
    if (!fabricaEditorNotaEntrada())
        throw std::logic_error("the invoice editor's factory is not installed (instalaEditorNotaEntrada)");
    return fabricaEditorNotaEntrada()(browse);
}

} // namespace kavro::inbound
