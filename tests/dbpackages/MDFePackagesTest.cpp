// KAVRO_FIS.PKG_MDFE: the issuer type of a manifest by its code.
#include "dbpackages/PKG_MDFE.h"

#include <QString>
#include <gtest/gtest.h>

using namespace kavro::dbpackages;

// Calls the function directly, without a database. The failure message prints the code as text, so
// the null and blank cases both show almost nothing there.
TEST(MDFePackages, TheIssuerTypeIsDescribedByItsCodeAndNullOtherwise)
{
    // Text "3" must match like a number, while 2.5 must give null instead of being cut to 2.
    const std::pair<QVariant, QVariant> tipos[] = {
        {1, QStringLiteral("Prestador de serviço de transporte")},
        {2, QStringLiteral("Transportador de Carga Própria")},
        {QStringLiteral("3"), QStringLiteral("Prestador de serviço de transporte que emitirá CT-e Globalizado")},
        {0, QVariant()}, {4, QVariant()}, {2.5, QVariant()}, {QStringLiteral(" "), QVariant()}, {QVariant(), QVariant()},
    };
    for (const auto& [codigo, texto] : tipos)
        EXPECT_EQ(PKG_MDFE::DESCRICAO_TIPO_EMITENTE(codigo), texto) << codigo.toString().toStdString();
}
