#pragma once
// The conference page of the invoice editor as plain rules: the SQL of its datasets, the texts and
// colours of its grids, and whether the invoice has composite items (the physical receipt's product
// level). The editor opens the datasets with these statements and paints with these answers.
#include <QString>

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

// Q_Compra: the invoice's divergences ordered by id; with :console = 1 only those without an
// occurrence item. Parameters :SEQUENCIAL_NOTA_ENTRADA, :console.
QString sqlCompra();
// Q_DivergenciaCompra: the divergences whose occurrence is not resolved, with the occurrence's
// situation as text. Parameter :SEQUENCIAL_NOTA_ENTRADA.
QString sqlDivergenciaCompra();
// Q_ItensOcorencias: the occurrence items of resolved occurrences, with their texts. Parameter
// :SEQUENCIAL_NOTA_ENTRADA.
QString sqlItensOcorrencias();
// Q_DivergenciaRecepcaoFisica: one row per material of PPL_DIVERGENCIA_NOTA, ordered by material.
// Parameter :P_SEQUENCIAL_NOTA_ENTRADA. PRODUTO and TOLERANCIA_DESC are filled by the functions below.
QString sqlDivergenciaRecepcaoFisica();
// Q_Divergencias: the physical-receipt divergences ("RF"). Parameter :SEQUENCIAL_NOTA_ENTRADA.
QString sqlDivergencias();
// Q_PermissaoBaixarDivergencias: the user's permission. Parameters :CODIGO_EMPRESA, :USUARIO.
QString sqlPermissaoBaixarDivergencias();

// "    5,00%": two decimals, decimal comma, a percent sign, left-padded to 9 characters.
QString toleranciaDesc(double tolerancia);
// Code, " - ", description, at most 255 characters.
QString produtoRecepcao(double codigoMaterial, const QString& descricao);

// Cell colours.
enum class CorCelula { Preto, Vermelho, Branco };
struct EstiloCelulaConferencia {
    CorCelula cor = CorCelula::Preto;
    bool negrito = false;
    bool riscado = false;
    bool fundoSelecao = false;   // dark blue (10, 36, 106)
};
// The divergence lists: red for an obligatory row ("O"); the selected row white on dark blue.
EstiloCelulaConferencia estiloDivergencia(const QString& tipo, bool selecionada);
// The physical-receipt rows: a row to be disregarded ("1") is black and struck out.
EstiloCelulaConferencia estiloRecepcaoFisica(const QString& desconsiderar);
// The weight difference: its shown text as a whole number (nearest); below 0 red and bold.
EstiloCelulaConferencia estiloDiferencaPeso(const QString& textoExibido, bool selecionada);

// The divergence lists as a clerk reads them: the values with the decimal comma, the type, the
// divergence's and the invoice's situation by their captions (the letters stay the fields' values).
void aplicaFormatosDivergencias(db::Query& q);

// The invoice has an item whose product is received by composition, or has a composition.
bool existemItensCompostos(double sequencialNota);

} // namespace kavro::inbound
