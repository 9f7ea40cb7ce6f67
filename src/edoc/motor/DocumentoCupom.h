#pragma once
// The TX2 document of a point-of-sale coupon sent as NFC-e (model 65) or NF-e: header, totals, items,
// payment parts, printer and e-mail lines, on the one TX2 writer.
#include "edoc/motor/IImplementsEdoc.h"
#include "platform/ui/Progress.h"

#include <QHash>
#include <QString>
#include <functional>

namespace kavro::edoc {

struct ConsultasTX2Cupom {
    QString cabecalho;   // :P_ID_CUPOM, :PTIPO_ENVIO, :AMBIENTE; key ID_CUPOM
    QString totais;      // :P_ID_CUPOM
    QString itens;       // :P_ID_CUPOM
    QString extra;       // :P_ID_CUPOM (layout 3.10, after "SALVAR")
};
const ConsultasTX2Cupom& consultasTX2Cupom();
// The decimals of the coupon's numeric tags (FORMAT_VALOR_NFCE's two and four).
const QHash<QString, int>& casasTX2Cupom();

struct ParametrosTX2Cupom {
    // The environment letter of the form's label; when empty, the first letter of the Ambiente of
    // the service's status text (statusNFCe: GET nfce/status), "P" without one.
    QString ambiente = QStringLiteral("P");
    std::function<QString()> statusNFCe;
    QString banco = QStringLiteral("Data_Base");  // the point-of-sale connection, the shared one when none
    const ConsultasTX2Cupom* consultas = nullptr;
    ui::Progress logVermelho;  // the 16-19 payment codes' line (red)
    // In homologation an NFC-e's identified consumer is "NFC-E EMITIDA ..." (else "NF-E EMITIDA ...").
    bool nomeHomologacaoNFCe = false;
    // indIntermed_b25c only for an NFC-e or the 3.10/4.00 layouts (else by the technical note alone).
    bool intermediadorNovoLayout = false;
};

// Builds the coupon's document into registro.NFCe and sets its key (without the prefix).
void gerarTX2Cupom(double id_cupom, TNFCe& registro, TTipoEnvioNFCe tipo, const ParametrosTX2Cupom& parametros = {});

} // namespace kavro::edoc
