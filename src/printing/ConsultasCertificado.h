#pragma once
// The statements of the sanitary certificate and transit guide print.
#include "platform/db/SqlFragment.h"

#include <QStringList>

namespace kavro::printing {

// The products of the issued outbound invoices (situation 'I') that `selecao` selects (the print
// form: its invoice, parameter NOTA_SAIDA = SEQUENCIAL_NOTA_SAIDA), grouped by description (the
// product's certificate description, else the item's), unit, product and invoice, by DESCRICAO.
// Columns: DESCRICAO, UNIDADE, QUANTIDADE and PESO (sums), PONTO_EMBARQUE (company city " - "
// state), CIDADE, ENDERECO_ORIGEM, REMETENTE and EMBARCADOR (the company's name),
// ESTABELECIMENTO_ORIGEM, SIF, MARCA, DATA_EMISSAO, NATUREZA_VOLUME (the product's kind of volume,
// else the item's unit), and over all rows QUANTIDADE_TOTAL (their count), PESO_TOTAL, NOTAS (the
// lowest and the highest invoice number, "a" between them when they differ), CONSIGNATARIO (the
// client), DESTINO (client city " - " state) and ENDERECO_DESTINO, each "DIVERSOS" when the rows
// name more than one. With `codigoProdutoSif` one column more: CODIGO_PRODUTO_SIF (the product's
// code "/" the company's SIF).
QStringList sqlProdutosCertificado(bool codigoProdutoSif,
                                   db::SqlFragment selecao = "NOTA.SEQUENCIAL_NOTA_SAIDA = :NOTA_SAIDA");

// IMPRIME_DADOS_CERTIFICADO and CODIGO_EMPRESA of the company's sales parameters (CODIGO_EMPRESA).
QStringList sqlVerificaImprimeDados();
// SERIE, GRAUS and VIAS of the company's certificates (1, 0 and 3 when not set) and
// INFORMAR_NUMERO_SIF (CODIGO_EMPRESA).
QStringList sqlParametroImpressao();
// COMESTIVEL (Null as 0) of the products of an invoice's items, the first item first
// (SEQUENCIAL_NOTA_SAIDA).
QStringList sqlProdutoComestivel();

} // namespace kavro::printing
