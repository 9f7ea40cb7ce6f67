#pragma once
// Invoices of a company that issues no electronic invoices, printed on pre-printed paper: the checks
// of the selection, the run that prints each invoice through the stored layout its category names
// (printing::IImpressaoLayoutNota, on the "Custom" 18 x 18 cm paper) and marks it printed (state A),
// the manager's invoice-print queries the layouts read ("RBpp_NotaFiscal", "RBpp_ItemNota"), and the
// release of retained ICMS-ST units when invoicing is undone.
#include "printing/IImpressaoDocumentos.h"

#include <QString>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

// The checks before printing the invoices of IN-list key 1 (the selection): none selected (warning,
// the later checks still run), 51 or more, any not in D.
bool verificaSelecaoImpressao(db::Query& selecao);

// Sets the invoice's state to A (printed), as one unit of work. "Problemas ao setar a situação da Nota
// para Impressa! " and the message on failure.
void marcarNotaImpressa(double id_nota);

// The manager's Q_NotaFiscal and Q_ItemNota, both by :ID_NOTA_FISCAL; the invoice carries its
// category's ID_LAYOUT_NOTA_FISCAL (0 without one) and DESC_CATEGORIA: the order category of an
// outbound invoice, the inbound category of an inbound one (TIPO_DOCUMENTO 0). The plug-in registers them as
// the managers' invoice-print queries (printing::IConsultasImpressaoNotaFiscal), which the layouts'
// designer and print take.
printing::ConsultaImpressao consultaNotaFiscalFormulario();
printing::ConsultaImpressao consultaItemNotaFormulario();

// The user's printer (blank: the current one) becomes the current printer, with the "Custom" paper
// form of 18 x 18 cm through the layout form.
void atribuiPropriedadesImpressora(const QString& impressoraUsuario);

// What the run needs of its manager: the number confirmation (true = confirmed) and the user's
// printer (blank: the current one).
struct ImpressaoFormularioEdoc {
    std::function<bool(double numero_esperado)> confirmaNumero;
    QString impressoraUsuario;
};
// The print run over the selection (from its first row); a failed check aborts silently, a category
// without layout stops the run with its error after the invoices printed before it, and a print or
// state change that fails raises "Impressão interrompida na Nota N: " and the message (the invoices
// before it stay printed and marked).
void imprimirNotasFormulario(db::Query& selecao, const ImpressaoFormularioEdoc& manager);

// Frees the retained ICMS-ST units of an outbound invoice: for each of its control rows, the inbound
// item's quantity less the units the other outbound invoices used becomes the available units of the
// first of their rows, when above 0; each row written as its own unit of work.
void liberarIcmsStRetido(const QString& nota_saida);

} // namespace kavro::edoc
