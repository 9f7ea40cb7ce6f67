#pragma once
// What the inbound-invoice browse form asks of the printing subsystem for its single-invoice report
// button (BtnImprime1) and its receipt button (b_recibo). The plug-in installs the printing
// subsystem's implementation at load.
#include "platform/core/Exceptions.h"

#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace kavro::db {
class Query;
}

namespace kavro::printing {

class IRelatoriosNotaEntrada {
public:
    virtual ~IRelatoriosNotaEntrada() = default;

    // The single-invoice report's dialog over the current row of the invoice dataset (it reads
    // NOTA_ENTRADA, CODIGO_EMPRESA, RAZAO_SOCIAL_EMPRESA, SEQUENCIAL_NOTA_ENTRADA, DATA_ENTRADA,
    // DATA_EMISSAO, TOTAL_PRODUTOS and VALOR_TOTAL), owned by `dono`, shown modally and released.
    virtual void relatorioNotaEntradaUnica(QWidget* dono, const db::Query& notaEntrada) = 0;

    // After the user's confirmation and the browse form's print dialog: prints the materials receipt
    // of the invoice, received by the confirmed user, on the printer the dialog set up (its copies).
    virtual void imprimeReciboNota(double sequencialNotaEntrada, const QString& usuarioConfirmado,
                                   QPrinter& impressora) = 0;
};

using FabricaRelatoriosNotaEntrada = std::function<std::unique_ptr<IRelatoriosNotaEntrada>()>;

inline FabricaRelatoriosNotaEntrada& fabricaRelatoriosNotaEntrada()
{
    static FabricaRelatoriosNotaEntrada fabrica;
    return fabrica;
}

// Installs the factory (an empty one removes it).
inline void instalaFabricaRelatoriosNotaEntrada(FabricaRelatoriosNotaEntrada fabrica)
{
    fabricaRelatoriosNotaEntrada() = std::move(fabrica);
}

// The installed implementation; throws kavro::Error when none is installed.
inline std::unique_ptr<IRelatoriosNotaEntrada> criaRelatoriosNotaEntrada()
{
    if (!fabricaRelatoriosNotaEntrada())
        throw Error(QStringLiteral("Os relatórios da nota de entrada não estão disponíveis."));
    return fabricaRelatoriosNotaEntrada()();
}

} // namespace kavro::printing
