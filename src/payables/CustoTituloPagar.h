#pragma once
// The cost distribution of a payable title ("Distribuição Financeira"): the share row
// (KAVRO_FIN.CUSTO_TITULO_PAGAR) with its statements and totals, the user's right to change the
// shares, the checks of a share's post and delete in both chart modes, the regeneration from the
// inbound invoice, the apportionment table, the total check and the share dialog's account rule.
// The forms read their controls and call these; tests call them directly.
#include "framework/search/PesquisaCampo.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace kavro::db {
class UpdateSQL;
}

namespace kavro::payables {

// Q_Custo_Titulo_Pagar (:SEQUENCIAL_TITULO_PAGAR) with the descriptions of object, empenho and
// history, ordered by object; Upd_Custo_Titulo_Pagar.
void montaCustoTituloPagar(db::Query& q, db::UpdateSQL& upd);
// Q_Total_Custo (:SEQUENCIAL_TITULO_PAGAR): VALOR_DISTRIBUIDO and A_DISTRIBUIR, no row without shares.
void montaTotalCusto(db::Query& q);
// Reopens Q_Total_Custo for the title; both columns take the currency index's mask.
void abreTotalCusto(db::Query& q, double titulo, const QString& mascara);
// AfterOpen of the shares: VALOR shown "##,###,##0.00"; the grid's columns, the third (the empenho)
// titled "Conta Contábil" under the unified chart, else "Empenho"; the keys hidden.
void formataCustoTitulo(db::Query& q, int planoContasUnificado);

// AfterInsert of a share: key from KAVRO_FIN.SQ_CUSTO_TITULO_PAGAR, the title, and VALOR proposing
// A_DISTRIBUIR of the (reopened) totals, or the title's VALOR when it has no share.
void novoCustoTitulo(db::Query& custo, db::Query& totais, double titulo, double valorTitulo, const QString& mascara);

// What is still to distribute after a delete: A_DISTRIBUIR when the title has shares, the title's
// VALOR when it has none; the warning's text when that is above 0 (the amount as plain number
// text), else empty.
QString avisoFaltaDistribuir(db::Query& totais, double valorTitulo);

enum class AcaoDistribuicao { Adicionar = 0, Alterar = 1, Excluir = 2 };
// verificaPermissaoDistribuicao: the employee's PERMITE_EXCLUIR_DISTRIB_FIN (0 or no row refuses all
// three actions), then, under payment approval, an approved or endorsed title of an origin other
// than "P" needs ALTERAR_DISTRIBUICAO (a row with 0 refuses). A refusal is an information and a
// silent abort; otherwise true.
bool verificaPermissaoDistribuicao(AcaoDistribuicao acao, const QString& situacaoAprovacao, const QString& origemTitulo);

// The share dialog's ledger account (Q_ContaContabil), read under the unified chart. The dialog
// answers with its own controls; tests use ContaCustoTitulo.
class IContaCustoTitulo {
public:
    virtual ~IContaCustoTitulo() = default;
    virtual int planoContasUnificado() const = 0;
    virtual void verifica_conta_contabil(double codigo_empenho) = 0;
    virtual db::Query& Q_ContaContabil() = 0;
};

// The account rule without controls: reopens the look-up for the empenho and the company, puts the
// share in edit, and fills the account's only object, keeps the share's object or clears it.
class ContaCustoTitulo : public IContaCustoTitulo {
public:
    enum class Objeto { Fixo, Livre, Nenhum };
    ContaCustoTitulo();
    // The share and the title's company the look-up reads.
    db::Query* custo = nullptr;
    double empresa = 0;
    int unificado = 0;
    int planoContasUnificado() const override { return unificado; }
    void verifica_conta_contabil(double codigo_empenho) override { estado(codigo_empenho); }
    db::Query& Q_ContaContabil() override { return conta_; }
    Objeto estado(double codigo_empenho);
    // POSSUI_OBJETO_CUSTO of the open look-up (0 when closed or empty), and its other columns.
    int possuiObjetoCusto() const;
    double numero(const char* coluna) const;

private:
    db::Query conta_;
};

// What a share's checks read besides the share.
struct TituloCusto {
    double titulo = 0;
    double empresa = 0;
    double empresaLocal = 0;
    double fornecedor = 0;
    QString numeroTitulo;
    QString origem;
    QVariant notaEntrada;       // SEQUENCIAL_NOTA_ENTRADA, Null without one
    QDate emissao, vencimento, baixa;
    int planoContasUnificado = 0;   // the detail form's copy
};
// The title row of the list dataset as the checks read it.
TituloCusto tituloCusto(db::Query& titulo, int planoContasUnificado);

// BeforePost of a share: the save rules in order (the user's empenho and object, their pairing, the
// group, the minimum term with its release, the unified chart's account, the invoice lock, the
// history's key). Each refusal shows its message and aborts silently.
void verificaCustoTitulo(db::Query& custo, const TituloCusto& t, IContaCustoTitulo& conta);
// BeforeDelete: the invoice lock refuses every delete of such a title's share.
void verificaExclusaoCustoTitulo(const TituloCusto& t);
// The invoice lock: a manual title of a manual invoice entered on or after the cost system's date.
bool travaNotaCustoTitulo(const TituloCusto& t);

// GeraCustoTituloPagar's condition: an invoice title without shares or whose VALOR changed, issued on
// or after the cost system's date.
bool regeneraCustoNota(const QVariant& notaEntrada, bool temCustos, bool valorAlterado, const QDate& emissao);
// The block with its own commit (a unit of work): the title's shares regenerated from the invoice.
void geraCustoNota(double notaEntrada, double titulo, const QDate& vencimento);

// Verifica_Rateio: only while editing, for a VALOR other than 0 of a species that requires the
// distribution; the title's VALOR and the sum of its stored shares formatted "##,###,###,##0.00"
// and compared as texts. Answers the refusal's text (CR LF between its lines), or nothing.
std::optional<QString> verificaRateio(bool editando, double titulo, double valor, const QString& codigoEspecie);

// The apportionment table's id typed in Edit2: nothing for an empty text; a text that is not a whole
// number is refused with an error and a silent abort.
std::optional<double> idTabelaRateio(const QString& texto);
// Label44: the table's description (empty when there is none).
QString descricaoTabelaRateio(double id);
// SpeedButton5 after the title's save: the question naming the table, then the block with its own
// commit. Answers whether the shares were regenerated.
bool aplicaTabelaRateio(double id, const QString& descricao, double titulo);
framework::PesquisaCampo pesquisaTabelaRateio();

// The dialog's searches and look-ups (the same statement for a search and its exit).
framework::PesquisaCampo pesquisaObjetoCustoTitulo(int unificado, double empenho, double empresa, int possuiObjetoCusto,
                                                   double contaContabil);
framework::PesquisaCampo pesquisaEmpenhoTitulo(int unificado, double empresa);
framework::PesquisaCampo pesquisaHistoricoTitulo();
// The empenho exit's look-up: "(code) description" of an empenho the search offers, Null when none.
QVariant descricaoEmpenhoTitulo(int unificado, double empenho, double empresa);
// The object exit's look-up: the object's description among those the search offers, Null when none.
QVariant descricaoObjetoTitulo(int unificado, double objeto, double empenho, double empresa, int possuiObjetoCusto,
                               double contaContabil);
// L_Conta_Contabil: CONTA " - " DESCRICAO of the account PROCURA_CONTA_EMPENHO names, empty when none.
QString legendaContaContabil(double empenho, double empresa, double objeto);
// The history panel: KAVRO_FIS.PARAMETRO_CONTABIL "p$_visualiza_historico_titulo_pagar" is 1.
bool mostraHistoricoContabil();

} // namespace kavro::payables
