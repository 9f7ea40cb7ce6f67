#pragma once
// Which controls of the invoice editor are editable, as the invoice's situation, its items and titles,
// an import and the analysis workflow demand. Each rule answers a list of actions on controls named
// as in the editor (objectName); the editor reads its state, calls the rule and applies the list in
// order (aplicaAcoesTela). Nothing here touches a widget.
#include "framework/widgets/AcoesTela.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace kavro::inbound {

// The action list and its final state are the framework's (framework/AcoesTela.h).
using framework::AcaoTela;
using framework::AcoesTela;
using framework::EstadoControleTela;
using framework::estadoFinalTela;

// Names of the editor's grids (the other controls go by their own names).
namespace gradesNota {
inline const QString Itens = QStringLiteral("view_ItensEntrada");
inline const QString Tributacao = QStringLiteral("view_Tributacao");
inline const QString OutraTributacao = QStringLiteral("view_OutraTributacao");
inline const QString Frete = QStringLiteral("view_FreteNota");
inline const QString DistribuicaoCusto = QStringLiteral("view_DistribuicaoCusto");
inline const QString TituloPagar = QStringLiteral("view_Titulo_Pagar");
} // namespace gradesNota

// The situation letters that lock the editor: closed, cancelled, denied, awaiting analysis.
bool situacaoBloqueiaNota(const QString& situacao);

// The divergence, close and protocol buttons by situation (the editor's show and the screen lock).
AcoesTela botoesSituacaoNota(const QString& situacao);

// What ativaDesativaTela reads.
struct EntradaAtivaDesativaTela {
    bool status = true;                        // true: editable, false: locked
    QString situacao;                          // SITUACAO of the invoice row
    int creditoIcmsAtivoPermanente = 0;        // v_credito_icms_ativo_permanente
    int importada = 0;                         // IMPORTADA
    bool notaNova = false;                     // the row is in insert state
    QString permitirDigitacaoManual;           // the category's PERMITIR_DIGITACAO_MANUAL; empty without one
    std::optional<QString> origemOutraTributacao;  // ORIGEM of Q_Outra_Tributacao's row; none without rows
    bool grupoOrdensHabilitado = true;         // GroupBox1 enabled
    bool grupoOrdensAnimaisHabilitado = true;  // groupOrdemCompraAnimais enabled
    bool regraFinanceiraVisivel = false;       // GRB_RegraFinanceira visible
};
struct ResultadoAtivaDesativaTela {
    AcoesTela acoes;
    // The financial-rule radio group is set as the editor's show sets it.
    bool aplicaRegraFinanceira = false;
};
ResultadoAtivaDesativaTela ativaDesativaTela(const EntradaAtivaDesativaTela& e);
// PERMITIR_DIGITACAO_MANUAL of the invoice's category as text; empty without a category (not read)
// or for a category that does not exist.
QString permitirDigitacaoManualCategoria(const db::Database& db, const QVariant& categoria);

// The title, order and item buttons by the invoice's origin (the editor's show): an invoice made by a
// receipt (origin "R") has none of them; an asset ICMS credit keeps the title buttons off.
AcoesTela botoesOrigemNota(const QString& origem, int creditoIcmsAtivoPermanente);

// What the show locks for the invoice itself and an enabled screen keeps locked (the screen lock and
// the analysis lock enable whole panels): reopening divergences, which a write-off or the workflow
// gives; the category of a saved invoice; the titles, orders and items of an invoice made by a receipt
// (origin "R").
AcoesTela travasDaNotaTela(const QString& origem, bool notaNova);

// The identifying header fields: locked once the invoice has an item or a title; otherwise editable,
// the document number only while the category field is enabled (a new invoice).
AcoesTela habilitaDesabilitaCampos(bool temItens, bool temTitulos, bool categoriaHabilitada);

// The entry date of a new invoice: locked once it has a title.
AcoesTela dataEntradaNotaNova(bool temTitulos);

// The lock while the invoice waits for analysis. `abas` and `grupos` are every tab sheet and every
// group box of the editor. Lifting it (true) gives the close and protocol buttons back as the
// situation has them (no protocol of an open invoice, no close of a cancelled or denied one).
AcoesTela habilitaTelaAnalise(bool status, const QString& situacao, const QStringList& abas, const QStringList& grupos);

// pnlPageControl2 shows while one of its tabs (Transporte, Contábil, Energia) is visible.
bool exibePageControlInferior(bool transporteVisivel, bool contabilVisivel, bool energiaVisivel);

// The financial distribution of an existing invoice shows when the cost-system date is set, the entry
// date is too and the cost-system date is not later than it.
bool grupoCustoVisivelNotaExistente(const QDate& dataSistemaCusto, const QDate& dataEntrada);

} // namespace kavro::inbound
