#pragma once
// The tax lines of an inbound invoice (KAVRO_MAT.TRIBUTACAO_ENTRADA) as the editor's taxes tab reads,
// edits and regenerates them: the automatic lines (ORIGEM "A", Null counts as "A") are made again from
// the items, the lines typed by hand (ORIGEM "M") stay. The two grids' SELECTs and update objects, the
// new-line values and the checks of a post, the button rules, the observation configured for a line,
// the credited transfer ICMS and the rounding the checks compare with.
#include "inbound/nota/EstadoTelaNota.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kavro::inbound {

// valor x 10^casas to the nearest integer, halves to the even neighbour, divided by 10^casas: the
// core's rounding of a binary value (2.675 gives 2.67). The checks pass 2 (or 4).
double arredondaValor(int casas, double valor);

// A tax line's value (IMPOSTO_CREDITADO) from its base and rate, as both line dialogs compute it:
// rate / 100 × base, not rounded to the cent, kept at the six places the column holds (the database's
// rounding of a NUMBER, halves away from zero), so it reads back the same on every backend.
double valorImpostoLinha(double base, double aliquota);

// ---- regeneration ----

// The statement that deletes the invoice's automatic lines (parameter SEQUENCIAL_NOTA_ENTRADA).
QStringList sqlExclusaoTributacaoAutomatica();
// The automatic lines of the invoice deleted, then generated again from its items by the block of
// kavro_mat.pkg_tributacao_entrada.gera_tributacao_item, both in one unit of work: a failure of
// either leaves the lines the invoice had; the lines typed by hand stay. Every caller regenerates
// through this routine.
void regeraTributacaoNota(const db::Database& db, double sequencialNota);

// ---- the grids ----

// Q_Grid_Tributacao: the main taxes (ICMS or "IVA" for country 5860, IPI, PIS, COFINS and ISS unless
// :frete = 1), taxation types 1 to 5. Parameters SEQUENCIAL_NOTA_ENTRADA, frete.
QStringList sqlGridTributacao();
// Q_Outra_Tributacao: the other taxes of taxation type 1 with their tax type's name and attributes;
// the types by :codigo_pais (55: all but 1, 2, 3, 4, 11; any other: all) and, for :frete = 1, all
// but 1, 2, 3, 4 (the ISS of a freight invoice). Parameters SEQUENCIAL_NOTA_ENTRADA, codigo_pais, frete.
QStringList sqlOutraTributacao();
// The update objects of both grids. The other-tax insert writes ORIGEM "M": a line typed by hand must
// survive the regeneration, which deletes the lines without origin.
void preencheUpdGridTributacao(db::UpdateSQL& upd);
void preencheUpdOutraTributacao(db::UpdateSQL& upd);
// The display formats of the main grid and of the other grid.
void formataGridTributacao(db::Query& grid);
void formataOutraTributacao(db::Query& grid);

// ---- lines ----

// Q_Grid_TributacaoAfterInsert: key from KAVRO_MAT.SQ_TRIBUTACAO_ENTRADA, the invoice, values 0,
// ORIGEM "M".
void novaLinhaTributacao(db::Query& linha, double sequencialNota);
// The text of a taxation type 1 to 4 ("Tributado", "Isentas", "Outras", "Diferença"); empty otherwise.
QString textoTipoTributacao(int codigo);
// Q_Grid_TributacaoBeforePost: the selector's CFOP and its name, the taxation text and, for a new line
// without an observation, the observation configured for it (`observacao`, asked only then).
struct LinhaTributacaoPrincipal {
    QString cfop;          // the selector's text
    QString nomeNatureza;  // the label's text
};
void antesGravarLinhaTributacao(db::Query& linha, const LinhaTributacaoPrincipal& entrada,
                                const std::function<QString()>& observacao);

// Q_Outra_TributacaoAfterInsert: key, invoice, the selector's CFOP when not empty, DESTACADO 1,
// LIBERADO_IMPOSTO_CREDITADO 0.
void novaLinhaOutraTributacao(db::Query& linha, double sequencialNota, const QString& cfop);

// What the other-tax checks read besides the line.
struct ContextoOutraTributacao {
    double codigoPais = 0;         // the dataset's codigo_pais
    double ehFrete = 0;            // the invoice's EH_FRETE
    double categoria = 0;          // the invoice's SEQUENCIAL_CATEGORIA_ENTRADA
    double valorTotalNota = 0;     // the invoice's VALOR_TOTAL
    bool codigoRetencaoVisivel = false;
};
// A refusal of a post: the message box (error or warning) and the dialog's control to focus.
struct RecusaTributacao {
    enum class Caixa { Erro, Aviso } caixa = Caixa::Erro;
    QString mensagem;
    QString foco;                  // "DBEdit4" tax type, "DBEdit1" base; empty: none
    bool operator==(const RecusaTributacao&) const = default;
};
// Q_Outra_TributacaoBeforePost: the five checks in order; on the way DESTACADO of a withholding type
// becomes 0 and the retention id follows the code. Answers the first refusal.
std::optional<RecusaTributacao> verificaOutraTributacao(const db::Database& db, db::Query& linha,
                                                        const ContextoOutraTributacao& c);

// ---- buttons ----

// ds_grid_tributacaoDataChange: with the items tab visible only a manual line can be deleted; hidden,
// a grid with lines can delete, an empty one can add and delete.
AcoesTela botoesGridTributacao(bool abaItensVisivel, bool temLinhas, const QString& origemLinha);
// Q_Outra_TributacaoAfterScroll: a manual line can be changed, and deleted while the invoice is
// neither cancelled nor closed.
AcoesTela botoesOutraTributacao(const QString& origemLinha, const QString& situacaoNota);

// ---- routines of the tab ----

// The credited ICMS of the invoice's lines: type 1, not exempt (taxation type 2), positive; 0 for a
// key <= 0 or without such lines.
double ValorNotaTransferenciaICMS(const db::Database& db, double sequencialNota);
// The observation of KAVRO_MAT.OBSERVACAO_IMPOSTO for the CFOP, tax type, taxation type and company
// (a row without company serves every company); empty without one.
QString Observacao_Imposto(const db::Database& db, double cfop, double tipoImposto, double tipoTributacao,
                           double codigoEmpresa);

} // namespace kavro::inbound
