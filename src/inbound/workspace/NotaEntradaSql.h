#pragma once
// The statements of the inbound-invoice browse form, as the form designs them: the invoice list with
// its markers, the company list, and the lists of the "Importação XML" and "Multi CTe" tabs.
#include <QStringList>

namespace kavro::inbound {

// The invoice list (Q_Nota_Entrada): every column of the invoice and the derived columns the
// workspace reads by name. Parameters: CODIGO_EMPRESA (0 for every permitted company), the eight
// situation flags ABERTA, DIVERGENTE, ADVERTENCIA, CANCELADA, DENEGADA, AG_ANALISE, ANALISADO,
// FECHADA ("S" or "N"), SEQUENCIAL_NOTA_ENTRADA (Null: any), CHAVE, DATA_INICIAL, DATA_FINAL,
// ELIMINAR_FILTRO_DATA. The typed search goes in place of the marker "/*FILTRO*/"; the sections
// "CHAVE" (one invoice by key) and "DATA" (the entry period) are switched by alternaMacrosSQL.
QStringList sqlNotaEntrada();

// The columns of an invoice N that its lists show of its last manifestation: IMPORTADA_D
// ("Sim"/"Não"), MDE ("Sim/Confirmado" for a confirmation, "Sim" for any other event, Null for
// none) and ULTIMO_EVENTO (the event's text), read from HM; and the join of HM, the key's last
// event (highest ID_HISTORICO_MANIFESTO).
QStringList sqlUltimoEventoNota();
QStringList sqlJuncaoUltimoEventoNota();

// The permitted companies (CODIGO_EMPRESA, NOME_EMPRESA, CNPJ) and the row 0 of "<Todas>".
QStringList sqlEmpresas();

// The lists of the other two tabs, each with its marker "/*FILTRO*/" and the aliases the search
// columns name. Parameters: cnpj, data_inicial, data_final, ELIMINAR_FILTRO_DATA, ignorar_importacao
// (Importação XML); data_inicial, data_final, ELIMINAR_FILTRO_DATA (Multi CTe).
QStringList sqlImportaXml();
QStringList sqlMultiCte();

// The sections of the invoice list for the key parameter CHAVE: the period section is on unless
// the list is asked for one invoice (CHAVE not 0), which switches the key section on.
void alternaSecoesNotaEntrada(QStringList& sql, double chave);

} // namespace kavro::inbound
