#pragma once
// What the service manager's cancellation dialog (TF_eDocCancelamento) reads and answers of the manager
// shown: its selection and sales parameters, whether its load-list tab shows, and the cancellation's
// data. The service manager hands the one it shows (instalaGerenciadorCancelamento), so the dialog
// includes no manager header.
#include <QString>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

class IGerenciadorCancelamento {
public:
    virtual ~IGerenciadorCancelamento() = default;

    virtual db::Query* selecaoCancelamento() = 0;
    virtual db::Query* parametrosVendasCancelamento() = 0;
    // The load-list tab shows (active or not): the invoice comes from invoicing.
    virtual bool abaRomaneioVisivel() const = 0;
    virtual void dadosCancelamento(const QString& justificativa, const QString& motivo, int reimprime, int id_recepcao_produto,
                                   int sequencial_pedido_destino, bool cancelamento_nota) = 0;
};

} // namespace kavro::edoc
