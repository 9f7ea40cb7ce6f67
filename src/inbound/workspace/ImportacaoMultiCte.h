#pragma once
// The batch CT-e import of the "Multi CTe" tab: the current batch row becomes an inbound invoice
// through the import forms driven without a screen (third generation for layout 3.00, second for
// the others), with the entry category, account and cost object of the company's batch parameters.
// Every failure is written into the row's own error column (CTE_LOG_ERROS of its own table, by its
// own key), never shown; a row addressed to a company that does not share the selected company's
// CNPJ is refused.
#include "inbound/sefaz/ResultadoImportacao.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

namespace kavro::inbound {

// The row of the list being imported.
struct LinhaMultiCte {
    QString tipo;                // "MultiCTe" or "MultiCTe Complementar"
    double id = 0;               // ID_ITEM_MULTICTE or ID_MULTICTE_COMPLEMENTAR
    double protocolo = 0;        // PROTOCOLO_INTEGRACAO
    QString chave;
    QDateTime emissao;
    QVariant idMde;              // the MD-e row of the key, Null when the list has none

    bool complementar() const { return tipo.toUpper() == QLatin1String("MULTICTE COMPLEMENTAR"); }
};

// The company's batch parameters (or those of the company it is a branch of); 0 where unset.
struct ParametrosMultiCte {
    double categoria = 0;
    double categoriaComplementar = 0;
    double contaContabil = 0;
    double objetoCusto = 0;
    int possuiCentroCusto = 0;
    double conta = 0;
    QString descricaoConta;
    QString descricaoObjetoCusto;
};
ParametrosMultiCte lerParametrosMultiCte(double codigoEmpresa);

// The first refusal of the configuration for the row's category; empty when complete.
QString recusaConfiguracaoMultiCte(const ParametrosMultiCte& p, double categoria);

// Writes the row's log (an empty message clears it).
void gravaLogLinhaMultiCte(const LinhaMultiCte& linha, const QString& mensagem);

struct ContextoMultiCte {
    double codigoEmpresa = 0;    // the company box's
    QString ufEmpresa;
    QWidget* owner = nullptr;
    ui::Progress logAba;        // the result log of the "Importação XML" tab (the version check's lines)
    std::function<void()> mostraAguarde;   // "Aguarde, criando nota!" shown and hidden around the import
    std::function<void()> escondeAguarde;
};

// The whole import of one row: its log cleared, the rules' switch and start day, the configuration,
// the company of the row, then the import forms. Every message and error ends in the row's log.
void importarLinhaMultiCte(const LinhaMultiCte& linha, const ContextoMultiCte& contexto);

} // namespace kavro::inbound
