#pragma once
// The log writer of the integration clients (GravaLogIntegracao): one row of KAVRO_MAT.INTEGRACAO_LOG
// a call, written on the client's own session, with the variants of each client as options.
#include "integrations/ChamadaServico.h"
#include "integrations/IntegracaoTabelas.h"

#include <QString>
#include <optional>

namespace kavro::integrations {

class SessaoIntegracao;

struct OpcoesLog {
    enum class Recurso {
        PorCaminho,          // the resource name found for the service path under the service name
        PorNomeEServico,     // the resource name and the service id
    };
    enum class Movimento { QuandoNadaResolvido, Sempre, SoPonteiro, Nunca };

    Recurso recurso = Recurso::PorCaminho;
    bool resolveAnteriores = true;      // earlier open rows of the resource, identifier and key
    bool textosGrandesDepois = false;   // short columns inserted, then the three large texts updated
    Movimento movimento = Movimento::QuandoNadaResolvido;
    bool engoleFalhas = false;          // otherwise a failure reaches the caller
    int corteTextos = 0;                // reply and message cut to this many characters; 0 keeps them
    TabelaStatus tabela = TabelaStatus::Servicos;

    static OpcoesLog webhook();
    static OpcoesLog checkout();
    // The trip-monitoring form: resource by name and service id, no resolution, its status table,
    // reply and message cut at 2,000 characters, only the resource's pointer moved.
    static OpcoesLog monitoramento();
};

struct ChamadaLog {
    QString nomeApi;                 // the service name (PorCaminho)
    QString servico;                 // the service path (PorCaminho)
    QString nomeRecurso;             // PorNomeEServico
    double idIntegracaoApi = 0;      // PorNomeEServico
    int operacao = 0;                // index of the operation
    int status = 0;
    QString chave;
    QString envio;
    QString retorno;
    QString identificador;           // put before the operation word when not empty
    std::optional<QString> mensagem; // MENSAGEM_RETORNO; the reply text when none
};

// Writes the row. The look-up of the resource name by path runs on the host session, the rest on
// the own session in one transaction (held until the host's transaction ends where it must wait;
// a failure of a held write is shown). Secrets are masked out of the texts.
void GravaLogIntegracao(SessaoIntegracao& sessao, const OpcoesLog& opcoes, const ChamadaLog& chamada,
                        const MascaraSegredos& mascara);
// The same on a connection the caller names (the shared one for a client without a session of its
// own), as one unit of work there (a savepoint inside the caller's transaction); a failure reaches
// the caller.
void GravaLogIntegracao(const db::Database& d, const OpcoesLog& opcoes, const ChamadaLog& chamada,
                        const MascaraSegredos& mascara);

} // namespace kavro::integrations
