#pragma once
// What the fiscal-document managers ask of the printing subsystem for their "Certificados" button:
// for each selected NF-e, the print form of its sanitary certificate or transit guide over its
// outbound invoice. The plug-in installs the printing subsystem's implementation at load.
#include "platform/core/Exceptions.h"

#include <QString>
#include <functional>
#include <memory>

namespace kavro::printing {

// The outbound invoice of one NF-e and the NF-e's company name and city.
struct NotaCertificado {
    double sequencialNotaSaida = 0;    // KAVRO_MAT.NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA
    double notaSaida = 0;              // its number (NOTA_SAIDA)
    double codigoEmpresa = 0;          // its company
    double idNotaFiscal = 0;           // the NF-e (id_nota_fiscal)
    QString nomeEmpresa;               // the NF-e's NOME_EMPRESA
    QString cidade;                    // the NF-e's CIDADE
};

class ICertificadoInspecao {
public:
    virtual ~ICertificadoInspecao() = default;
    // Creates the print form for the invoice, shows it modally and releases it.
    virtual void certificadoInspecao(const NotaCertificado& nota) = 0;
};

using FabricaCertificadoInspecao = std::function<std::unique_ptr<ICertificadoInspecao>()>;

inline FabricaCertificadoInspecao& fabricaCertificadoInspecao()
{
    static FabricaCertificadoInspecao fabrica;
    return fabrica;
}

// Installs the factory (an empty one removes it).
inline void instalaFabricaCertificadoInspecao(FabricaCertificadoInspecao fabrica)
{
    fabricaCertificadoInspecao() = std::move(fabrica);
}

// The installed implementation; throws kavro::Error when none is installed.
inline std::unique_ptr<ICertificadoInspecao> criaCertificadoInspecao()
{
    if (!fabricaCertificadoInspecao())
        throw Error(QStringLiteral("A impressão de certificados não está disponível."));
    return fabricaCertificadoInspecao()();
}

} // namespace kavro::printing
