#pragma once
// The other-tax line of the invoice ("Detalhes Imposto"): the tax types an inbound invoice may take
// for its entry category and country, the attributes of a typed type, the retention codes a type
// permits, and the line's value from its base and rate.
#include <QString>
#include <QStringList>
#include <optional>

namespace kavro::db {
class Database;
}

namespace kavro::inbound {

// The type search: "Código" and "Nome" of the inbound types of the country (:codigo_pais) allowed
// for the entry category (:sequencial_categoria_entrada); a freight invoice (:eh_frete not 0) leaves
// out ICMS and IPI, any other invoice also PIS, COFINS, 8 and ISS.
QStringList sqlPesquisaTipoImpostoOutra();

// What the type's exit reads of the typed type.
struct TipoImpostoOutra {
    QString descricao;
    double retencaoFonte = 0;
    double incluirDirf = 0;
    QString tipoAliquota;             // "F": a fixed rate
    double aliquotaFixa = 0;
    double permitirTodasCategorias = 1;   // Null counts as 1
    double possuiCategoria = 0;       // 1 when listed for the invoice's category
    bool aliquotaFixada() const { return tipoAliquota.trimmed() == QLatin1String("F"); }
    // A type that serves only listed categories and is not listed for this one.
    bool foraDaCategoria() const { return permitirTodasCategorias == 0 && !(possuiCategoria > 0); }
    bool pedeCodigoRetencao() const { return incluirDirf == 1; }
};
// The type by its code with the same exclusions by the freight flag as the search; none when the
// code is not such a type.
std::optional<TipoImpostoOutra> buscaTipoImpostoOutra(const db::Database& db, double codigoTipo, double categoria, double ehFrete);

// The retention codes the row's type (:codigo_tipo_imposto) permits, by code.
QStringList sqlPesquisaCodigoRetencao();
// The description of a retention code the type permits; none when it does not permit it.
std::optional<QString> descricaoCodigoRetencao(const db::Database& db, const QString& codigo, double codigoTipo);

QString msgTipoImpostoForaCategoria();
QString msgCodigoRetencaoNaoLocalizado();
QString msgCodigoRetencaoNaoPermitido();

} // namespace kavro::inbound
