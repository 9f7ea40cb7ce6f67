#pragma once
// Rules of the inbound-invoice list that need no control: the per-row texts calculated after a row
// is read, the situation boxes with their letters, the colour names of the screens and the company
// list's captions.
#include "platform/db/DatasetModel.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

// DESC_SITUACAO: the state of the NF-e the plant issued (EMITENTE 0), in capitals, when the invoice has one, else
// the invoice's own situation; cut to 255 characters.
QVariant descricaoSituacaoLista(const QVariant& situacaoNota, const QVariant& situacaoNfe,
                                const QVariant& emitenteNfe);
// DESC_FORMA_EMISSAO: the NF-e's emission mode (1 when it has none) for an NF-e the plant issued,
// else empty; cut to 255 characters.
QVariant descricaoFormaEmissaoLista(const QVariant& formaEmissaoNfe, const QVariant& emitenteNfe);
// CRIACAO: the NF-e's creating user, a blank and its creation as "dd/mm/yyyy hh:mm"; Null without
// either.
QVariant textoCriacao(const QVariant& usuario, const QVariant& criacao);

// The texts an invoice list calculates for each row, DESC_SITUACAO, DESC_FORMA_EMISSAO and CRIACAO
// above, from its columns SITUACAO, SITUACAO_NFE, EMITENTE_NFE, FORMA_EMISSAO_NFE,
// USUARIO_CRIACAO_NFE and DATA_CRIACAO_NFE: the calculated fields made and filled.
void calculaTextosListaNota(db::Query& lista);
// The display formats of an open invoice list's values (and of the XML documents' VALORTOTAL) and
// the access key's edit mask; the document number takes `mascaraNumero` as display format and edit
// mask when one is given (the companies of country 5860).
void formataListaNota(db::Query& lista, const QString& mascaraNumero);
// The invoice columns both lists of invoices (the browse form's and the XML export's) open with, from
// the company to the access key.
std::vector<db::DatasetColumn> colunasListaNota();

// The caption of a company in the company list: "(" + the code as two digits after the sign's blank
// + ") " + the name; "<Todas>" for the code 0.
QString rotuloEmpresa(double codigo, const QString& nome);

// The situation boxes of the list, in the order of the tool panel.
enum class CaixaSituacao { Abertas, Advertencia, Divergentes, Canceladas, Denegadas, Fechadas, AgAnalise, Analisado };
inline constexpr int kCaixasSituacao = 8;
// The letter a box passes to the screens' situation procedure ("D" for Abertas, "I" for Divergentes, ...).
QString letraDaCaixa(CaixaSituacao caixa);
// The box whose colour a row of the invoice situation takes; Fechadas for "F" and any other letter.
CaixaSituacao caixaDaSituacao(const QString& situacao);
// The list parameter of a box ("ABERTA", "ADVERTENCIA", ...).
QString parametroDaCaixa(CaixaSituacao caixa);

// The legend of a row of the XML export by its situation letter: D Divergentes, A Abertas,
// F Fechadas, V Advertências, C Canceladas, R Denegadas; none (black) for any other letter.
std::optional<CaixaSituacao> legendaExportacaoXml(const QString& situacao);

// A colour of the screens by its name ("clRed", "clWindowText", "$00FF8000"); the window text colour
// for an unknown name.
QColor corDaTela(const QString& nome);

// The "MDe" cell offers the manifestation history for an imported invoice and for one whose last
// manifestation is a confirmation.
bool ofereceHistoricoManifesto(const QString& importadaD, const QString& mde);

} // namespace kavro::inbound
