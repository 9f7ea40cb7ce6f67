#pragma once
// The tax engine of an inbound item (the item editor's verifica_situacao): it re-applies the item's
// ICMS, IPI and PIS/COFINS situations and recomputes the bases and values they allow, on the item row
// and the invoice row, with no form. The editor applies the control states it answers; a caller that
// walks a whole invoice serves the rows that do not change meanwhile once (FonteImpostosItemMemoria).
#include "inbound/tributos/ParesComparacaoItem.h"
#include "inbound/tributos/U_KAVRO_Icms.h"
#include "inbound/tributos/ValidacoesFiscaisItem.h"
#include "platform/db/Query.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kavro::inbound {

// A situation that has no row reads as type 0, reduction type 0, no substitution and no deferral.
struct SituacaoIcmsItem {
    int tipo = 0;
    int substituicao = 0;
    int tipoReducao = 0;
    int diferimento = 0;
};
struct SituacoesItem {
    SituacaoIcmsItem icms;
    int tipoIpi = 0;
    int tipoPisCofins = 0;
    int incideCustoMedio = 0;
};
// The entry category's switches (a transfer or special-regime category is one where either is 1).
struct CategoriaImpostosItem {
    int transferenciaIcms = 0;
    int regimeEspecial = 0;
    bool transferenciaOuRegime() const { return transferenciaIcms == 1 || regimeEspecial == 1; }
};
// Which of the highlighted ICMS and the poverty fund leave the PIS and COFINS bases.
struct DeducaoBasePisCofins {
    int icmsPis = 0;
    int icmsCofins = 0;
    int fecpPis = 0;
    int fecpCofins = 0;
};

// What the engine reads besides the two rows. Database errors pass to the caller.
class IFonteImpostosItem {
public:
    virtual ~IFonteImpostosItem() = default;
    virtual CategoriaImpostosItem categoria(double sequencialCategoria) = 0;
    virtual SituacoesItem situacoes(const QString& icms, const QString& ipi, const QString& pisCofins) = 0;
    // TIPO_NATUREZA of the CFOP; empty when Null or without row.
    virtual QString tipoNatureza(double cfop) = 0;
    // The invoice's category is neither an import nor a complement (no row: False).
    virtual bool BuscaBaseICMS(double sequencialNota) = 0;
    // The supplier's liminar_excluir_icms_base_pis (Null and no row: 0).
    virtual int liminarExcluiIcmsBasePis(double codigoFornecedor) = 0;
    // The company's DEDUZ_ICMS_PIS, DEDUZ_ICMS_COFINS, DEDUZ_FECP_BASE_PIS, DEDUZ_FECP_BASE_COFINS.
    virtual DeducaoBasePisCofins deducaoEmpresa(double codigoEmpresa) = 0;
    // What the ICMS calculation reads.
    virtual const core::FonteCalculoIcms& fonteIcms() = 0;
};

// Every read afresh on a database.
class FonteImpostosItemBanco : public IFonteImpostosItem {
public:
    explicit FonteImpostosItemBanco(db::Database base) : base_(std::move(base)) {}
    CategoriaImpostosItem categoria(double sequencialCategoria) override;
    SituacoesItem situacoes(const QString& icms, const QString& ipi, const QString& pisCofins) override;
    QString tipoNatureza(double cfop) override;
    bool BuscaBaseICMS(double sequencialNota) override;
    int liminarExcluiIcmsBasePis(double codigoFornecedor) override;
    DeducaoBasePisCofins deducaoEmpresa(double codigoEmpresa) override;
    const core::FonteCalculoIcms& fonteIcms() override { return core::fonteCalculoIcms(); }

private:
    db::Database base_;
};

// The rows that do not change while a whole invoice is walked (configuration, category, company,
// supplier, situations, CFOPs), each read once from the source below; the other items' shares are
// read each time.
class FonteImpostosItemMemoria : public IFonteImpostosItem {
public:
    explicit FonteImpostosItemMemoria(IFonteImpostosItem& fonte);
    CategoriaImpostosItem categoria(double sequencialCategoria) override;
    SituacoesItem situacoes(const QString& icms, const QString& ipi, const QString& pisCofins) override;
    QString tipoNatureza(double cfop) override;
    bool BuscaBaseICMS(double sequencialNota) override;
    int liminarExcluiIcmsBasePis(double codigoFornecedor) override;
    DeducaoBasePisCofins deducaoEmpresa(double codigoEmpresa) override;
    const core::FonteCalculoIcms& fonteIcms() override { return icms_; }

private:
    IFonteImpostosItem& fonte_;
    core::FonteCalculoIcms icms_;
    QHash<double, CategoriaImpostosItem> categorias_;
    QHash<QString, SituacoesItem> situacoes_;
    QHash<double, QString> naturezas_;
    QHash<double, bool> buscaBase_;
    QHash<double, int> liminares_;
    QHash<double, DeducaoBasePisCofins> deducoes_;
    std::shared_ptr<QHash<QString, QVariant>> configuracao_ = std::make_shared<QHash<QString, QVariant>>();
    std::shared_ptr<QHash<double, QVariant>> indices_ = std::make_shared<QHash<double, QVariant>>();
};

// The update switches of verifica_situacao, in its order (pergunta has no effect).
struct FlagsVerificaSituacao {
    bool pergunta = false;
    bool atualiza_base = false;
    bool atualiza_valor_imposto = false;
    bool atualiza_base_ipi = false;
    bool atualiza_valor_ipi = false;
    bool atualiza_base_pis_cofins = false;
    bool atualiza_base_iss = false;
    bool atualiza_valor_pis = false;
    bool atualiza_valor_cofins = false;
    bool atualiza_valor_iss = false;
    bool atualiza_valor_desoneracao = false;
    static FlagsVerificaSituacao todas(bool valor);
};

// The editor's members the engine reads and sets.
struct EstadoImpostosItem {
    bool executaVerificaSituacao = true;
    bool vImpostoEntradaAutomatico = false;
    int V_Categoria_CreditaICMS = 0;
    int V_Categoria_CreditaIPI = 0;
    int V_Codigo_TipoTributacao = 0;
    int V_Diferimento = 0;
    int V_CodigoTipoReducao = 0;
    QString V_CodigoSituacaoTributaria;
    bool V_TributacaoMonofasica = false;
    double V_Valor_ICMS = 0;
    double V_Valor_Desonerado = 0;
};

// The credit boxes as marcaCreditosSituacao leaves them.
struct CreditosSituacao {
    bool icms = false;
    bool icmsSt = false;
    bool ipi = false;
    bool pis = false;
    bool cofins = false;
};

// The rows and the calls of other tabs the engine runs at their steps (each may be empty).
struct ContextoImpostosItem {
    db::Query* item = nullptr;
    db::Query* nota = nullptr;
    bool descontoNotaHabilitado = true;          // the invoice editor's header discount edit
    std::function<void()> Valor_Unitario;        // after each credit box
    std::function<void(const QString& tipoNatureza)> configuraDifal;   // the DIFAL group by the CFOP's kind
    std::function<void(int substituicao)> configuraSubstituicao;   // the ST controls
    std::function<void()> recalculaDifalItem;    // after the ICMS calculation
    std::function<void()> calculaIcmsMonofasico; // single-phase items, at the end
};

struct ResultadoVerificaSituacao {
    bool executou = false;
    // DBEdit16 (its state only when the automatic tax rules are off) and edtIcmsDiferido.
    std::vector<std::pair<QString, EstadoCampo>> estados;
    std::optional<CreditosSituacao> creditos;    // set when a situation changed since the last call
    QString tipoNatureza;                        // for the DIFAL group
};

class ImpostosItemEntrada {
public:
    ImpostosItemEntrada(IFonteImpostosItem& fonte, EstadoImpostosItem& estado, ParesComparacaoItem& pares)
        : fonte_(fonte), estado_(estado), pares_(pares)
    {
    }

    ResultadoVerificaSituacao verifica_situacao(const ContextoImpostosItem& contexto, const QString& situacao_icms,
                                                const QString& situacao_ipi, const QString& situacao_pis_cofins,
                                                const FlagsVerificaSituacao& flags);
    // The highlighted ICMS (and the poverty fund) out of the PIS/COFINS bases, under the supplier's
    // injunction only.
    void deduzIcmsBasePisCofins(const ContextoImpostosItem& contexto, double valor_mercadoria, double despesas, double desconto,
                                double frete);
    // The credit boxes from the applied situations (nothing under the automatic tax rules): each
    // box's field and then the unit cost, in the boxes' order.
    std::optional<CreditosSituacao> marcaCreditosSituacao(const ContextoImpostosItem& contexto, int tipo_icms, int substituicao,
                                                          int incide_custo_medio, int tipo_pis_cofins, int tipo_ipi);

private:
    IFonteImpostosItem& fonte_;
    EstadoImpostosItem& estado_;
    ParesComparacaoItem& pares_;
};

// The single-phase ICMS situations.
bool situacaoMonofasica(const QString& situacao);

} // namespace kavro::inbound
