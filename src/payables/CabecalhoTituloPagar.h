#pragma once
// The header of the payable-title detail form over the title row (the list's Q_TituloPagar): the
// exit check of each field with the message it shows and the columns it fills, and the search each
// code field opens. A failed check shows its box and throws Abort, so the focus stays in the field
// and the typed value stays in the row. The checks act only while the title is inserted or edited,
// except where said.
#include "framework/search/PesquisaCampo.h"
#include "payables/TelaTituloDetalhe.h"

#include <QString>
#include <QVariant>

namespace kavro::db {
class Query;
}

namespace kavro::payables {

// The title number as stored: "$", "@", "^", "`", "~", "ª", "´" and "º" become a full stop and the
// vowels lose their accents; Ç, ç, Ñ, ñ and every other character stay as typed.
QString reescreveNumeroTitulo(const QString& numero);
// DBEdit1Exit: NUMERO_TITULO rewritten from the typed text.
void numeroTituloExit(db::Query& titulo, const QString& texto);

// The typed company code of the user's permitted companies (KAVRO.EMPRESAS_PERMITIDAS); else
// focuses `controle` and raises "Empresa não permitida!". A text that is not an integer fails first.
void verificaEmpresaPermitida(const QString& texto, ITelaTituloDetalhe& tela, const QString& controle);
// DBEdit20Exit (company) and DBEdit13Exit (local): the permission, for the company also
// aplicaLocalCobranca, then the company's name (empty when none).
void empresaExit(db::Query& titulo, ITelaTituloDetalhe& tela, const QString& texto);
void localExit(db::Query& titulo, ITelaTituloDetalhe& tela, const QString& texto);
// Origin "M" only: the collection place of KAVRO_FIN.PARAMETRO_LOCAL_COBRANCA for the title's
// company and the database user (names in upper case). With a row the title takes it when it is
// being inserted or has local 0, and the local field is locked; without one it is open.
void aplicaLocalCobranca(db::Query& titulo, ITelaTituloDetalhe& tela);

// DBEdit15Exit: the species' description among the user's species; none (also for an empty field
// or a title not being edited) clears the species with the message.
void especieExit(db::Query& titulo, ITelaTituloDetalhe& tela, const QString& texto);

// DBEdit2Exit: the active supplier's name, document and person type; an inactive entity is refused
// first, then a blocked supplier (KAVRO_MAT.SITUACAO_FORNECEDOR "B").
void fornecedorExit(db::Query& titulo, ITelaTituloDetalhe& tela, const QString& texto);
// DBEdit10Exit: the bank's name.
void bancoExit(db::Query& titulo, const QString& texto);
// DBEdit18Exit: origin "T" only, a contract of type FO, DP or CG whose supplier is empty or the
// title's.
void contratoExit(db::Query& titulo, ITelaTituloDetalhe& tela, const QString& texto);

// edtFavorecidoExit: the favoured party's first account registered for the title's supplier
// (KAVRO_FIN.CONTA_CORRENTE_ENTIDADE); CODIGO_FAVORECIDO 0 or Null does nothing.
void favorecidoExit(db::Query& titulo, ITelaTituloDetalhe& tela);
// The document label ("CNPJ" for a person type "J", else "CPF") and CGC_FAVORECIDO's mask
// (MASCARA_CNPJ, MASCARA_CPF of the configuration): after the exit and on the tab change.
void documentoFavorecido(ITelaTituloDetalhe& tela, const QString& tipoPessoa);

// edtOrdemExpExit: the sales order's description (empty when none).
QString descricaoOrdemVenda(const QString& texto);

// The searches of the header, as the buttons open them.
framework::PesquisaCampo pesquisaEmpresa();       // b_Empresa and B_Local
framework::PesquisaCampo pesquisaEspecie();       // B_Especie
framework::PesquisaCampo pesquisaFornecedor();    // b_Fornecedor
framework::PesquisaCampo pesquisaBanco();         // b_Banco
framework::PesquisaCampo pesquisaIndice();        // b_indice
framework::PesquisaCampo pesquisaContrato(db::Query& titulo);   // B_Contrato (no exit after it)
framework::PesquisaCampo pesquisaMatricula(db::Query& titulo);  // b_Matricula
// btnFavorecidoClick: "Informe o Fornecedor!" and Abort without a supplier on the title.
framework::PesquisaCampo pesquisaFavorecido(db::Query& titulo);
framework::PesquisaCampo pesquisaOrdemVenda();    // btnOrdemVenda

} // namespace kavro::payables
