#pragma once
// The complement chain of inbound invoices, as the unit costs walk it: an invoice complements another
// when its NOTA_COMPLEMENTO and SERIE_COMPLEMENTO are the other's number and series and both belong to
// the same supplier (the same client on a return). The walks end at an invoice they have already
// visited, so stored references that form a cycle are walked once.
#include "platform/db/Query.h"

#include <functional>
#include <optional>

namespace kavro::core {

// An invoice of the chain as the walks follow it.
struct EloNotaComplemento {
    double sequencialNota = 0;
    double empresa = 0;
    double devolucao = 0;
    double cliFor = 0;
};

class IFonteCadeiaComplemento {
public:
    virtual ~IFonteCadeiaComplemento() = default;
    // The first invoice (in key order) complementing the one given; the one it complements.
    virtual std::optional<EloNotaComplemento> complementar(const EloNotaComplemento& nota) = 0;
    virtual std::optional<EloNotaComplemento> origem(const EloNotaComplemento& nota) = 0;
};

// What one row's cost reads: the item row (with its invoice's totals) or a stored item of another
// invoice of the chain.
struct LinhaCustoNota {
    double quantidadeUnd = 0;
    double valorMercadoria = 0;
    double valorDescontoItem = 0;
    double totalProdutosNota = 0;
    double descontosNota = 0;
    double despesasAcessoriasNota = 0;
    double valorFrete = 0;
    double valorIpi = 0;
    double ipi = 0;
    double creditaIpi = 0;
    double creditaIcms = 0;
    double icms = 0;
    double reducaoIcms = 0;
    double creditaPis = 0;
    double valorPisNfe = 0;
    double creditaCofins = 0;
    double valorCofinsNfe = 0;
    double creditaIcmsSt = 0;
    double valorIcmsSt = 0;
    double valorIcmsStRetido = 0;
    double valorDiferencialAliquota = 0;
};

// The row's columns (the invoice totals under TOTAL_PRODUTOS_NOTA, DESCONTOS_NOTA and
// DESPESAS_ACESSORIAS_NOTA); a column the row lacks reads 0.
LinhaCustoNota linhaCustoNotaDe(const db::Query& linha);

// The chain, and what a unit cost reads of its invoices.
class IFonteCustoCadeia : public IFonteCadeiaComplemento {
public:
    // nvl(DEVOLUCAO, 0) of the entry category.
    virtual double devolucaoCategoria(double sequencialCategoria) = 0;
    // The first stored item (in key order) of the material on the invoice.
    virtual std::optional<LinhaCustoNota> itemDaNota(double sequencialNota, double codigoMaterial) = 0;
};

// On Q_NF_Complementar, Q_NF_Origem and Q_NF_Item (montaConsultasCadeiaComplemento gives them their
// statements), reading the database afresh each time.
class FonteCustoCadeiaBanco : public IFonteCustoCadeia {
public:
    FonteCustoCadeiaBanco(db::Query& complementar, db::Query& origem, db::Query& item)
        : complementar_(complementar), origem_(origem), item_(item)
    {
    }
    double devolucaoCategoria(double sequencialCategoria) override;
    std::optional<EloNotaComplemento> complementar(const EloNotaComplemento& nota) override;
    std::optional<EloNotaComplemento> origem(const EloNotaComplemento& nota) override;
    std::optional<LinhaCustoNota> itemDaNota(double sequencialNota, double codigoMaterial) override;

private:
    db::Query& complementar_;
    db::Query& origem_;
    db::Query& item_;
};

// Forward from the invoice to the last complement of the chain.
EloNotaComplemento ultimoComplemento(IFonteCadeiaComplemento& fonte, EloNotaComplemento nota);
// Backward from the invoice to the first of the chain, each invoice visited once, in order.
void percorreOrigens(IFonteCadeiaComplemento& fonte, EloNotaComplemento nota, const std::function<void(const EloNotaComplemento&)>& visita);

// The statements of Q_NF_Complementar and Q_NF_Origem (parameters EMPRESA, SEQUENCIAL_NOTA_ENTRADA,
// DEVOLUCAO, CLI_FOR) and of Q_NF_Item (SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL: the invoice's
// totals as TOTAL_PRODUTOS_NOTA, DESCONTOS_NOTA, DESPESAS_ACESSORIAS_NOTA, FRETE_NOTA and its item rows
// of the material).
void montaConsultasCadeiaComplemento(db::Query& complementar, db::Query& origem, db::Query& item);
// One step of a walk on Q_NF_Complementar or Q_NF_Origem; none when the query returns no row.
std::optional<EloNotaComplemento> eloCadeiaComplemento(db::Query& consulta, const EloNotaComplemento& nota);

} // namespace kavro::core
