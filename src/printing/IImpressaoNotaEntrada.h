#pragma once
// What the inbound-invoice browse form asks of the printing subsystem for its print button, and
// what the print route asks of the NF-e generation (a later subsystem). The plug-in installs the
// printing subsystem's implementation at load; tests install fakes.
#include "platform/core/Exceptions.h"

#include <QString>
#include <functional>
#include <memory>

class QObject;

namespace kavro::db {
class Query;
class DataSource;
}

namespace kavro::dotmatrix {
class DotMatrixPrinter;
}

namespace kavro::printing {

class IImpressaoNotaEntrada {
public:
    virtual ~IImpressaoNotaEntrada() = default;

    // The print button: the print dialog over the current row of the invoice dataset (with its data
    // source); on OK, the NF-e hand-off when utilizaNfe is 1, and the layout export that the
    // configuration's imprime_nota_entrada names when utilizaNfe is 0, or 1 with tipoAmbiente 2,
    // called with `dono` as owner (its invoice context carrying the chosen property), the printer
    // and the invoice key. The layout's exceptions, the silent abort included, pass on.
    virtual void imprimeNotaEntrada(QObject* dono, db::Query& notaEntrada, db::DataSource* fonte,
                                    dotmatrix::DotMatrixPrinter& RDprint, int utilizaNfe, int tipoAmbiente) = 0;
};

using FabricaImpressaoNotaEntrada = std::function<std::unique_ptr<IImpressaoNotaEntrada>()>;

inline FabricaImpressaoNotaEntrada& fabricaImpressaoNotaEntrada()
{
    static FabricaImpressaoNotaEntrada fabrica;
    return fabrica;
}

inline void instalaFabricaImpressaoNotaEntrada(FabricaImpressaoNotaEntrada fabrica)
{
    fabricaImpressaoNotaEntrada() = std::move(fabrica);
}

// The installed implementation; throws kavro::Error when none is installed.
inline std::unique_ptr<IImpressaoNotaEntrada> criaImpressaoNotaEntrada()
{
    if (!fabricaImpressaoNotaEntrada())
        throw Error(QStringLiteral("A impressão da nota de entrada não está disponível."));
    return fabricaImpressaoNotaEntrada()();
}

// The NF-e generation the print route hands a confirmed invoice to (the company uses NF-e).
class IGeracaoNFeNotaEntrada {
public:
    virtual ~IGeracaoNFeNotaEntrada() = default;
    // Generates the NF-e of the current row of the invoice dataset (it reads imprime_nota and warns
    // itself when the invoice is not one to print).
    virtual void geraNFe(db::Query& notaEntrada) = 0;
};

using FabricaGeracaoNFe = std::function<std::unique_ptr<IGeracaoNFeNotaEntrada>()>;

inline FabricaGeracaoNFe& fabricaGeracaoNFe()
{
    static FabricaGeracaoNFe fabrica;
    return fabrica;
}

inline void instalaFabricaGeracaoNFe(FabricaGeracaoNFe fabrica) { fabricaGeracaoNFe() = std::move(fabrica); }

// The installed generation; throws kavro::Error when none is installed.
inline std::unique_ptr<IGeracaoNFeNotaEntrada> criaGeracaoNFe()
{
    if (!fabricaGeracaoNFe())
        throw Error(QStringLiteral("A geração da NF-e não está disponível."));
    return fabricaGeracaoNFe()();
}

} // namespace kavro::printing
