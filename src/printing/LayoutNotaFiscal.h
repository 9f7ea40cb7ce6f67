#pragma once
// The invoice print layouts (KAVRO_FIS.LAYOUT_NOTA_FISCAL): one stored report definition per layout,
// found by its description, which is typed in upper case and may not repeat. What the list and edit
// forms do to a layout row, and the data a layout's definition reads:
//   "RBpp_NotaFiscal" and "RBpp_ItemNota": the invoice and its items, through the SQL and parameters
//   of the service manager's invoice-print queries (IConsultasImpressaoNotaFiscal);
//   "RBpp_Imprime_Comprovante_Retencao": an IVA retention voucher by :ID_RELACIONAMENTO_RETENCAO_IVA.
#include "printing/IRelatoriosArmazenados.h"

#include "platform/report/NamedSources.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace kavro::db {
class DataSource;
class Query;
class UpdateSQL;
} // namespace kavro::db

namespace kavro::printing {

extern const QString kDescricaoObrigatoria;   // "É necessário preencher o campo Descrição! Por favor, verifique!"
extern const QString kDesignerIndisponivel;   // "Designer de relatórios ainda não disponível."

// The list's SQL: every column of the layouts, with the filter and sort markers.
QStringList sqlLayouts();
// Insert (ID_LAYOUT_NOTA_FISCAL, DESCRICAO), modify (DESCRICAO by the key), delete (by the key).
void preencheUpdateLayout(db::UpdateSQL& upd);
// After a row is inserted: its key from KAVRO_FIS.SQ_LAYOUT_NOTA_FISCAL.
void novoLayout(db::Query& q);
// Before a post: the description trimmed and in upper case; an empty one, or one another layout has,
// is refused with its message (the silent abort).
void antesGravarLayout(db::Query& q);

// The layout row of a description as its definition: the text of LAYOUT (empty when null) and a
// `grava` that writes a new text into LAYOUT of that row, as one unit of work. None without a row.
std::optional<DefinicaoArmazenada> leDefinicaoLayout(const QString& descricao);

// The data of a layout's designer, owned by `dono`: the queries Q_NotaFiscal, Q_ItemNota (the service
// manager's when one is registered, else ConsultasImpressaoNotaFiscal.h) and Q_Imprime_Comprovante_Retencao with their data sources
// DS_NotaFiscal, DS_ItemNota and DS_Imprime_Comprovante_Retencao. Q_ItemNota follows Q_NotaFiscal's
// current row (its parameters take the fields of the same name).
class DadosLayoutNotaFiscal {
public:
    explicit DadosLayoutNotaFiscal(QObject* dono);
    ~DadosLayoutNotaFiscal();
    DadosLayoutNotaFiscal(const DadosLayoutNotaFiscal&) = delete;
    DadosLayoutNotaFiscal& operator=(const DadosLayoutNotaFiscal&) = delete;

    db::Query* Q_NotaFiscal = nullptr;
    db::Query* Q_ItemNota = nullptr;
    db::Query* Q_Imprime_Comprovante_Retencao = nullptr;
    db::DataSource* DS_NotaFiscal = nullptr;
    db::DataSource* DS_ItemNota = nullptr;
    db::DataSource* DS_Imprime_Comprovante_Retencao = nullptr;

    // Opens the queries that are closed (without parameters: no rows), so that their fields are known.
    void abreCampos();
    // The named sources of the three pipelines; the items, when the invoice has their key (the items
    // query's first parameter), with the invoice's fields as "RBpp_NotaFiscal.<field>".
    report::NamedSources fontes() const;
};

} // namespace kavro::printing
