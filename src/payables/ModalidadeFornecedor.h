#pragma once
// What the modality form saves besides the row: the Banrisul PIX checks of its save, the supplier's
// account or PIX key written from the row, and a bank's default bar-code type.
#include "payables/ModalidadeTitulo.h"

#include <QVariant>

namespace kavro::db {
class Query;
}

namespace kavro::payables {

// Bank 41: the PIX chamber only for release form 45, and form 45 with its key type and (but for
// "Dados Bancários") its key. The box is an information with the caption ".:: Opção Não Disponível ::.".
ResultadoModalidade regrasGravacaoBanrisul(db::Query& linha);
QString legendaOpcaoNaoDisponivel();

// Whether "&Atualizar Fornecedor" writes the PIX key (banks 341, 237, 41 and 637, forms 45 and 47)
// rather than the bank account.
bool atualizaChavePixFornecedor(db::Query& linha);
// The row's key type and key into the supplier. Raises kavro::Error, writing nothing, when the row
// lacks either.
void gravaChavePixFornecedor(db::Query& linha, const QVariant& codigoFornecedor);
// The row's bank, branch and account (as numbers) and their check digits into the supplier. Raises
// kavro::Error, writing nothing, when the bank, branch or account is missing or not a number; a
// digit the row lacks leaves the supplier's.
void gravaContaFornecedor(db::Query& linha, const QVariant& codigoFornecedor);

// The bank's default bar-code type (KAVRO_FIN.TIPO_CODBAR with CODIGO_BARRA_PADRAO 1), 0 when it has
// none; an empty bank answers 0 without reading.
double tipoCodBarPadraoBanco(const QVariant& codigoBanco);

} // namespace kavro::payables
