#pragma once
// The automatic entry taxes of an inbound item as plain rules: the switch of the invoice (category,
// configured start day, the entry day), the rule-driven fields and their controls (what the switch
// locks and what a missing rule clears), and the application of the three rules to the item row
// through the same enter and exit handlers a user's typing runs. The item editor reaches its
// controls' handlers through IAlvoRegrasImposto and applies the control states these answer.
#include "inbound/tributos/U_RegraImpostoEntrada.h"
#include "inbound/tributos/ValidacoesFiscaisItem.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace kavro::db {
class Database;
class Query;
} // namespace kavro::db

namespace kavro::inbound {

using EstadosRegra = std::vector<std::pair<QString, EstadoCampo>>;

// A rule-driven field: the item column, its edit, its search button and the description column the
// search fills (either may be empty).
struct CampoRegraImposto {
    const char* campo;
    const char* edit;
    const char* botao;
    const char* descricao;
};
const std::vector<CampoRegraImposto>& camposRegraImposto();
// The six credit boxes ("ICMS (-)", "IPI (-)", "PIS (-)", "COFINS (-)", "ICMS ST (+)", "DIF (+)").
const QStringList& caixasCreditoRegra();
// The controls corCamposRegra colours.
const QStringList& controlesCorRegra();

// Every edit, combo and button of the rule-driven fields and the six boxes disabled.
EstadosRegra bloqueiaTributacaoAutomatica();
// Every rule-driven field (with its description) of the item cleared; answers its edits, combo and
// buttons disabled (the credit boxes untouched).
EstadosRegra limpaTributacaoAutomatica(db::Query& item);

// The switch for one invoice.
struct ImpostoAutomaticoItem {
    bool ativo = false;               // vImpostoEntradaAutomatico
    QDate inicio;                     // vDataImpostoEntradaAutomatico (only read when the switch is on)
    bool botaoRegrasVisivel = false;  // btnVisualizaRegrasImpostos
    EstadosRegra estados;             // bloqueiaTributacaoAutomatica when on; nothing when off
};
// DEVOLUCAO of the category (0 without a row) turns it off; otherwise the configured switch and an
// entry day on or after the start day.
ImpostoAutomaticoItem configuraImpostoEntradaAutomatico(const db::Database& db, double categoria, const QDateTime& dataEntrada);

// What the rule application needs of the item editor.
class IAlvoRegrasImposto {
public:
    virtual ~IAlvoRegrasImposto() = default;
    // The item row (in insert or edit state).
    virtual db::Query& item() = 0;
    // The enter and the exit handler of a control named so, run without a sender (nothing when the
    // control or its handler is absent).
    virtual void entra(const QString& controle) = 0;
    virtual void sai(const QString& controle) = 0;
    // Valor_Unitario, the close-up of the retained-ST format combo.
    virtual void valorUnitario() = 0;
    virtual void fechaFormatoIcmsSt() = 0;
    // V_TributacaoMonofasica; the fuel data again (v_aliquota_adrem_icms, v_indice_mistura, answered
    // as the mixture index); the single-phase recalculation.
    virtual bool tributacaoMonofasica() = 0;
    virtual double dadosCombustivel() = 0;
    virtual void recalculaMonofasico() = 0;
};

// Each writes its rule into the item in the order of its table and answers the locks of its
// controls; what an exit raises passes on.
EstadosRegra aplicaRegraIcms(IAlvoRegrasImposto& alvo, const TRetornaRegra& regra);
EstadosRegra aplicaRegraIpi(IAlvoRegrasImposto& alvo, const TRetornaRegra& regra);
EstadosRegra aplicaRegraPisCofins(IAlvoRegrasImposto& alvo, const TRetornaRegra& regra);

// What the three look-ups are given.
struct CriteriosRegrasItem {
    int categoria = 0;
    QString ufOrigem, ufDestino;
    int natureza = 0, enquadramento = 0;
    int idClassificacaoFiscal = 0;
    int idEntidade = 0;
    QDate dataEntrada;
};

// The automatic rules of one item: each rule looked up and, when found, applied; an exception while a
// rule is looked up or applied ends the run with that tax's message.
struct ResultadoRegrasItem {
    bool faltaIcms = false, faltaIpi = false, faltaPisCofins = false;
    QString erro;                 // the message of a failure; empty when none
    bool focoMaterial = false;    // the material edit takes the focus after the failure
    EstadosRegra estados;         // the locks, in order (a failure answers those applied before it)
    bool falta() const { return faltaIcms || faltaIpi || faltaPisCofins; }
};
ResultadoRegrasItem aplicaRegrasImpostoItem(IAlvoRegrasImposto& alvo, const CriteriosRegrasItem& criterios);

// The texts of the missing-rule dialog: the nature (1 "Distribuidor" … 4 "Importador") and the
// regime (1 "Consumidor", 2 "Simples Nacional") of the counterpart; empty otherwise.
QString textoNaturezaEstabelecimento(int natureza);
QString textoEnquadramentoEstabelecimento(int enquadramento);

} // namespace kavro::inbound
