#pragma once
// The small radio groups and boxes of the bank pages: the layout groups of the title-settlement and
// bill pages, the Banrisul/Safra compensation chamber, the FGTS boxes, the Pagfor DOC and DDA groups,
// and the PIX key-type groups (length limit; on bank 41, the bank-account entries).
#include "payables/AbasBancoModalidade.h"

#include <QString>

#include <vector>

namespace kavro::payables {

// A "Tipo Lay-Out" group: a title page's group sets its code label, a bill page's group switches the entry.
struct GrupoLeiauteAba {
    const char* grupo;
    const char* pagina;
    const char* rotulo;   // the code label of a title page; nullptr for a bill page
};
const std::vector<GrupoLeiauteAba>& gruposLeiauteAbas();
// The click of a layout group with its chosen item (0 bar code, 1 typable line).
void leiauteAbaClick(ModeloAbasBanco& modelo, LinhaAbasBanco& linha, const QString& grupo, int item);

// rgpBanrisulCamaraCompensacaoClick (Banrisul and Safra): the PIX controls follow the Banrisul chamber,
// the key is cleared but for release form 45, and PIX without 45 is refused with a box.
void camaraCompensacaoBanrisulClick(ModeloAbasBanco& modelo, LinhaAbasBanco& linha, const QString& leiautePagfor = {});

// The FGTS boxes: in insert, FGTS makes the contributor a CNPJ (2); then the set-up.
void pagamentoFgtsAlterado(ModeloAbasBanco& modelo, LinhaAbasBanco& linha, const QString& leiautePagfor);

// The Pagfor DOC page: which purpose group shows for the DOC/TED kind; the exits' defaults. The exits
// answer the control that takes the focus (empty: it stays).
void tipoDocTedPagforClick(ModeloAbasBanco& modelo, const LinhaAbasBanco& linha);
QString tipoDocTedPagforSaida(ModeloAbasBanco& modelo, LinhaAbasBanco& linha);
QString finalidadeDocPagforSaida(LinhaAbasBanco& linha);
QString tipoContaDdaSaida(const ModeloAbasBanco& modelo, LinhaAbasBanco& linha);

// A PIX key-type group: the key entry's length; bank 341 empties the key.
struct GrupoChavePix {
    const char* banco;
    const char* grupo;
    const char* chave;
    const char* qrcode;   // nullptr: none
};
const std::vector<GrupoChavePix>& gruposChavePix();
const GrupoChavePix* grupoChavePix(const QString& grupoOuChave);
void tipoChavePixAlterado(ModeloAbasBanco& modelo, LinhaAbasBanco& linha, const QString& grupo);
// ckb_Banrisul_tipo_chave_pixClick: the bank and account entries editable for "Dados Bancários", no
// choice or a disabled group; read-only for the other key types.
void tipoChaveBanrisulClick(ModeloAbasBanco& modelo, const LinhaAbasBanco& linha);

} // namespace kavro::payables
