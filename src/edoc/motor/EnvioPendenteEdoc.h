#pragma once
// The documents a send has stamped (emission form, reason) and put in P but not yet handed to the
// authority, each with what it was before. When the send fails before any of them left the workstation
// (the TX2 or key not built, the conversion or the signature failed, the connection refused) they are
// written back as they were, each as one unit, and the failure says so; once the request that transmits
// them has started, only the road can tell (a time-out or a lost reply leaves them in P: the authority
// may have them). One for the NF-e, CT-e and MDF-e sends.
#include <QString>
#include <QVariant>
#include <exception>
#include <vector>

namespace kavro::edoc {

enum class DocumentoEnvioEdoc { NFe, CTe, MDFe };

class EnvioPendenteEdoc {
public:
    explicit EnvioPendenteEdoc(DocumentoEnvioEdoc documento);

    // Document `id` read before the send stamps it.
    void guarda(double id);
    // The request that transmits what is kept begins.
    void transmitindo() { transmitindo_ = true; }
    // What is kept was transmitted (answered or not): a later failure leaves it.
    void transmitido();

    // `falha` raised again as an Error. The documents kept are written back first, and the text ends
    // with "Nada foi transmitido à SEFAZ", when it came before the transmission or when the road says
    // nothing of the request left (`naoTransmitido`).
    [[noreturn]] void falhou(const std::exception& falha, bool naoTransmitido) const;

private:
    struct Estado {
        double id = 0;
        std::vector<QVariant> valores;
    };
    DocumentoEnvioEdoc documento_;
    std::vector<Estado> antes_;
    bool transmitindo_ = false;
};

} // namespace kavro::edoc
