#pragma once
// What the service manager's database tests start from: the native manager's start, the service
// manager's factory and the follow-ups' maker installed, the fake service's login, and company 1
// pointing at the fake service (messenger "M", no EPEC control) with electronic invoices and FS-DA
// contingency (the world's service emission); limpaGerenciadorServicoTeste undoes the installs.
#include "FakeEdocServiceNFe.h"
#include "GerenciadorNativoTeste.h"
#include "edoc/gerenciador/fabrica/U_ControleTipoDocumento.h"
#include "edoc/gerenciador/servico/U_eDoc.h"

#include <QCoreApplication>
#include <QEvent>

namespace kavro::test {

template <class Face = FakeEdocServiceNFe>
void preparaGerenciadorServicoTeste(const db::Database& db, Face& face, const QString& cnpj, const QString& senha,
                                    edoc::FabricaAcompanhamentosServico acompanhamentos)
{
    preparaGerenciadorNativoTeste(db);
    edoc::instalaGerenciadorEdocServico();
    edoc::instalaFabricaAcompanhamentosServico(std::move(acompanhamentos));
    face.defineCredenciais(cnpj, QStringLiteral("FRIGO"), QStringLiteral("edoc"), senha);
    MundoFiscal::emissao(db, OpcoesMundoFiscal().emissaoServico(int(face.porta()), senha));
}

inline void limpaGerenciadorServicoTeste()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    edoc::instalaFabricaAcompanhamentosServico({});
    edoc::instalaFabricaGerenciadorServico({});
}

} // namespace kavro::test
