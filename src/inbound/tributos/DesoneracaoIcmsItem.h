#pragma once
// The ICMS exoneration of an inbound item: when its three controls are open (configuraDesoneracao)
// and the exonerated value, reason and adjustment code by the configured method of calculation
// (calculaDesoneracaoIcms). Reasons are those of the NF-e layout: 7 SUFRAMA, 8 sale to a public
// body, 9 other. No value is rounded.
#include "inbound/tributos/ValidacoesFiscaisItem.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace kavro::inbound {

// What the exoneration reads of the database. Errors pass to the caller.
class IFonteDesoneracaoIcms {
public:
    virtual ~IFonteDesoneracaoIcms() = default;
    // The company holds a benefit (kavro_fis.empresa_beneficio_icms) for the ICMS situation.
    virtual bool possuiBeneficioIcms(const QString& codigo_situacao_tributaria, double codigo_empresa) = 0;
    // The entry category's adjustment code of the exonerated ICMS in the state (finalidade 'ID');
    // empty when there is none.
    virtual QString codigoAjusteDesoneracao(const QString& uf, double sequencial_categoria_entrada) = 0;
    // The company's exige_beneficio_fiscal_icms (Null and no row: 0).
    virtual int exigeBeneficioFiscalIcms(double codigo_empresa) = 0;
};

class FonteDesoneracaoIcmsBanco : public IFonteDesoneracaoIcms {
public:
    explicit FonteDesoneracaoIcmsBanco(db::Database base) : base_(std::move(base)) {}
    bool possuiBeneficioIcms(const QString& codigo_situacao_tributaria, double codigo_empresa) override;
    QString codigoAjusteDesoneracao(const QString& uf, double sequencial_categoria_entrada) override;
    int exigeBeneficioFiscalIcms(double codigo_empresa) override;

private:
    db::Database base_;
};

// The editor's members the calculation reads (the situation last typed and last applied).
struct SituacaoDesoneracao {
    int V_CodigoTipoTributacao = 0;
    QString V_CodigoSituacaoTributaria;
    int V_Diferimento = 0;
    int V_CodigoTipoReducao = 0;
};

// Value, reason and code into the item row by the method (the configuration's calculo_faturamento):
// "METODO_M", "METODO_E", "METODO_H", "METODO_O" or "METODO_P"; any other does nothing. Answers a
// warning to show when a gross-up was refused (a rate of 100 % or more), else an empty text.
QString calculaDesoneracaoIcms(db::Query& item, const db::Query& nota, const QString& metodo, const SituacaoDesoneracao& situacao,
                               IFonteDesoneracaoIcms& fonte);

// What configuraDesoneracao reads.
struct EntradaConfiguraDesoneracao {
    bool monofasica = false;
    int solicitaBoletimOcorrencia = 0;   // the invoice editor's solicita_boletim_ocorrencia
    bool possuiMotivo = false;           // the item's MOTIVO_DESONERACAO_ICMS is not empty
    std::function<int()> exigeBeneficioFiscalIcms;   // of the invoice's company, asked only when needed
    int regimeEspecial = 0;
    bool liberaMarcada = false;          // chkLiberadaValorDesoneracao
};
struct ConfiguracaoDesoneracao {
    bool aplica = false;                 // False for a single-phase item: nothing changes
    // Edt_AliquotaDesoneracao and Edt_ValorDesoneracao (Aberto or Bloqueado).
    std::vector<std::pair<QString, EstadoCampo>> estados;
    bool liberaHabilitada = false;       // chkLiberadaValorDesoneracao enabled
    bool zeraCampos = false;             // value, rate and release flag to 0
};
ConfiguracaoDesoneracao configuraDesoneracao(const EntradaConfiguraDesoneracao& e);

} // namespace kavro::inbound
