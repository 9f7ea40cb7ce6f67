#pragma once
// The payment modalities of a payable title (KAVRO_FIN.TITULO_PAGAR_MODALIDADE): how much of the title
// goes through which of the company's banks, by which release form, to whom and where. The detail
// form's Q_Titulo_Modalidade (with its fall-backs from the supplier), Upd_Titulo_Modalidade and
// Q_Total_Modalidade; the defaults of a new row and the rules on post, over the row and a view of the
// title, answering a refusal that the form shows. No rule reads a form.
#include "platform/ui/DialogService.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace kavro::db {
class Query;
class UpdateSQL;
} // namespace kavro::db

namespace kavro::payables {

// A column of the row as text (empty when the dataset has no such field or it is null).
QString textoModalidade(db::Query& linha, const char* coluna);

// The 73 columns of a modality row in the order the update object writes them.
const QStringList& colunasModalidade();

// Q_Titulo_Modalidade: the title's rows (parameter SEQUENCIAL_TITULO_PAGAR) with the supplier's
// account and PIX key as fall-backs ahead of M.* (the first field of a name is the one the dataset
// reads and writes), the bank names, the social-security parameter, the title's totals and the four
// blocks of the typable line; cached updates through Upd_Titulo_Modalidade.
QStringList sqlTituloModalidade();
void montaUpdateModalidade(db::UpdateSQL& upd);
void montaTituloModalidade(db::Query& q, db::UpdateSQL& upd);
// Q_Total_Modalidade: VALOR_TOTAL (the rows less the rejected ones) and VALOR_MODALIDADE_BAIXADA (the
// rows a payment refers to) of the title.
void montaTotalModalidade(db::Query& q);

struct TotaisModalidade {
    double valorTotal = 0;
    double valorBaixado = 0;
};
// Reopens Q_Total_Modalidade for the title and reads it.
TotaisModalidade reabreTotalModalidade(db::Query& total, double sequencialTitulo);

// What the row rules read of the title (the detail form's main row).
struct TituloDaModalidade {
    double sequencial = 0;
    QVariant codigoFornecedor;
    double VALOR = 0, VALOR_ABERTO = 0, VALOR_ATUALIZADO = 0, VALOR_LIQUIDO = 0;
};
TituloDaModalidade tituloDaModalidade(db::Query& titulo);

// A refused post: the box's kind and text and, when the rule names one, the field whose editor on the
// Pagfor page of bank 237 takes the focus.
struct RecusaModalidade {
    ui::MessageKind tipo = ui::MessageKind::Warning;
    QString texto;
    QString campoFoco;
    bool operator==(const RecusaModalidade&) const = default;
};
using ResultadoModalidade = std::optional<RecusaModalidade>;
// Shows the refusal's box (with the caption, when given) through the dialog service.
void mostraRecusaModalidade(const RecusaModalidade& r, const QString& legenda = {});

// The defaults of a new row (after insert), step by step; a missing sequence raises the core's error.
// reabreTotais reopens Q_Total_Modalidade for the title (step 5).
void novaModalidade(db::Query& linha, const TituloDaModalidade& titulo, const std::function<TotaisModalidade()>& reabreTotais);

// Rounds to cents with ties to even (the core's arredondaMeioPar), as the value limit compares.
double arredondaValorCentavos(int casas, double valor);

// The favoured party's CNPJ or CPF, when "validar_cnpj_cpf" is 1 and the row names a party; a valid
// number is kept as its digits.
ResultadoModalidade validaDocumentoFavorecido(db::Query& linha);

// What the rules on post need besides the row and the title.
struct ContextoGravacaoModalidade {
    QString leiaute_pagfor;                        // the modality form's, "CNAB 240" for bank 237's pages
    std::function<void()> copiaGradeBoleto;        // the bar-code grid into the row, when the form exists
    std::function<TotaisModalidade()> reabreTotais;
};

// The rules before post in their order; the row is changed as they say (account types, check digits,
// cleared bar code and tax fields). A refusal leaves the rest undone.
ResultadoModalidade regrasAntesGravarModalidade(db::Query& linha, const TituloDaModalidade& titulo,
                                                 const ContextoGravacaoModalidade& contexto);

// What is left of the title after the modality rows that count: (P − B) − (lancado − rejeitado).
double valorDescobertoModalidades(double valorLiquido, double pagoSemModalidade, double lancado, double rejeitado);

} // namespace kavro::payables
