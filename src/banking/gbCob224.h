#pragma once
// Slip rules of bank 224 (Banco Fibra).
#include "banking/gbCobGrupoConvenio.h"

namespace kavro::banking {

class TgbBanco224 final : public TgbRegraAgenciaCarteiraConvenio {
public:
    QString Codigo() const override { return QStringLiteral("224"); }
    QString GetNomeBanco() const override;
    void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
    // No file exchange with this bank: nothing is written or read.
    using TgbRegraBanco::GerarRemessa;
    using TgbRegraBanco::LerRetorno;
    bool GerarRemessa(TgbCobranca&, LinhasArquivo&) const override { return false; }
    bool LerRetorno(TgbCobranca&, const LinhasArquivo&) const override { return false; }
};

} // namespace kavro::banking
