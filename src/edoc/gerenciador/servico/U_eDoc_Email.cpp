// TF_eDoc: one NF-e's e-mail through the fiscal-document service (EmailNFeServico); "Reenvia Email"
// walks the selection over the papers road (PapeisEdocServico), the facade by tab and the NFS-e walk
// are the frame's.
#include "edoc/rotas/servico/EmailServicoEdoc.h"
#include "edoc/gerenciador/servico/U_eDoc.h"
#include "platform/db/Query.h"

namespace kavro::edoc {

void TF_eDoc::enviarEmailNFe(const QString& chave_acesso, double id_nota, double id_entidade, const QString& numero_documento,
                             const QString& nome_destinatario)
{
    EmailNFeServico(servico, progresso(), [this] { habilitarBotoes(true, false); })
        .enviarEmailNFe(chave_acesso, id_nota, id_entidade, numero_documento, nome_destinatario);
}

} // namespace kavro::edoc
