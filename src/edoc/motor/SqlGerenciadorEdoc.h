#pragma once
// The SQL of the fiscal-document managers' lists and parameter queries, shared by both back-ends, and
// the calculated columns that stand for the database functions of their select lists (the state's and
// the emission form's names, the protocol texts). The lists of the tabs that later operations fill
// (CT-e, trips, NFS-e, MDF-e) are not here yet.
#include <QStringList>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

// Which manager's form a list is for: the service manager's variants select less (no NFC-e flag, no
// report files, three branches of the purchase order's list).
enum class VarianteGerenciadorEdoc { Nativo, Servico };

// Q_NFe: one NF-e by :id_nota_fiscal, in two halves by the country code of the configuration row;
// the native form's also is_nfce.
QStringList sqlGerenciadorNFe(VarianteGerenciadorEdoc variante = VarianteGerenciadorEdoc::Nativo);
// Q_Parametros: the company's e-document parameters by :codigo_empresa, with svc and the defaults;
// the native form's also arquivo_logo and arquivo_rtm.
QStringList sqlGerenciadorParametros(VarianteGerenciadorEdoc variante = VarianteGerenciadorEdoc::Nativo);
// Q_ParametrosVendas: the sales parameters by :CODIGO_EMPRESA.
QStringList sqlGerenciadorParametrosVendas();
// Q_NotasDestinadas: the inbound invoice that points at :id_nota_fiscal, of the user's companies.
QStringList sqlGerenciadorNotasDestinadas();
// Q_OrdemCompra: the NF-e of the cattle purchase order :id_ordem_compra_gado: eight branches for the
// native form; the service form's first three (the settlement's inbound invoices, its return invoice,
// the outbound invoices of its cancelled notes).
QStringList sqlGerenciadorOrdemCompra(VarianteGerenciadorEdoc variante = VarianteGerenciadorEdoc::Nativo);
// Q_Romaneio: the NF-e of the outbound invoices of the load lists under IN-list key 14.
QStringList sqlGerenciadorRomaneio();
// Q_NFSe: the NFS-e whose ids are under the IN-list key :id_nota_fiscal, with their outbound invoice,
// model, recipient and first receivable title, by species, series and outbound number.
QStringList sqlGerenciadorNFSe();
// Q_UsuarioPreferencias: the preference row of :id_entidade.
QStringList sqlGerenciadorUsuarioPreferencias();

// Adds the calculated cnpj (the digits of the company's e.cgc) to Q_Parametros.
void preparaParametrosGerenciador(db::Query& parametros);

// Adds the calculated Situacao_nota and Modo (the first 100 characters of the names of situacao and
// forma_emissao) to a list that selects those two columns, and, with `protocolos`, protocolo and
// protocolo_cancelamento (number + " - " + date "dd/mm/yyyy hh:mm:ss").
void preparaCamposGerenciador(db::Query& lista, bool protocolos);
// After an open: the list's access keys (CHAVE_ACESSO) shown in eleven blocks of four digits, as the
// document prints them, so a grid can break a key between its blocks; the key's value and text stay.
void chaveEmBlocos(db::Query& lista);
// After an open: the list's creation (CRIACAO) shown as its user and its date "dd/mm/yyyy hh:mm:ss", as
// the other lists show dates.
void criacaoComData(db::Query& lista);
// After an open: the list's situation (`campo`) shown in capitals, as the invoice lists show
// situations; its value stays the database's text.
void situacaoEmMaiusculas(db::Query& lista, const QString& campo = QStringLiteral("SITUACAO_NOTA"));

} // namespace kavro::edoc
