#pragma once
// A card checkout client for tests: installed while the object lives, it records every call (the
// operation's name and the order) and answers from a script, one entry a call (the result and the
// reply text handed back); "OK" with an empty reply once the script is spent.
#include "integrations/ICieloCheckout.h"

#include <QString>
#include <deque>
#include <memory>
#include <vector>

namespace kavro::test {

class FakeCieloCheckout {
public:
    struct Chamada {
        QString operacao;     // "CapturarTransacao", ...
        QString idPedido;
    };
    struct Resposta {
        QString resultado = QStringLiteral("OK");
        QString jsonRetorno;
    };
    struct Estado {
        std::vector<Chamada> chamadas;
        std::deque<Resposta> roteiro;
    };

    FakeCieloCheckout();
    ~FakeCieloCheckout();
    FakeCieloCheckout(const FakeCieloCheckout&) = delete;
    FakeCieloCheckout& operator=(const FakeCieloCheckout&) = delete;

    void responde(const QString& resultado, const QString& jsonRetorno = {})
    {
        estado_->roteiro.push_back({resultado, jsonRetorno});
    }
    const std::vector<Chamada>& chamadas() const { return estado_->chamadas; }

private:
    std::shared_ptr<Estado> estado_;
    std::unique_ptr<integrations::CieloCheckoutInstalado> instalado_;
};

} // namespace kavro::test
