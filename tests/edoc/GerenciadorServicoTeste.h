#pragma once
// What the service manager's database tests start from: the native manager's start, the service
// manager's factory and the follow-ups' maker installed, the fake service's login, and company 1
// pointing at the fake service (messenger "M", no EPEC control) with electronic invoices and FS-DA
// contingency. `exec` runs one statement; limpaGerenciadorServicoTeste undoes the installs.
#include "FakeEdocServiceNFe.h"
#include "GerenciadorNativoTeste.h"
#include "edoc/gerenciador/U_eDoc.h"

#include <QCoreApplication>
#include <QEvent>

namespace kavro::test {

template <class Exec, class Face = FakeEdocServiceNFe>
void preparaGerenciadorServicoTeste(Exec&& exec, Face& face, const QString& cnpj, const QString& senha,
                                    edoc::FabricaAcompanhamentosServico acompanhamentos)
{
    preparaGerenciadorNativoTeste(exec);
    edoc::instalaGerenciadorEdocServico();
    edoc::instalaFabricaAcompanhamentosServico(std::move(acompanhamentos));
    face.defineCredenciais(cnpj, QStringLiteral("FRIGO"), QStringLiteral("edoc"), senha);
    exec(QStringLiteral("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO,"
                        " EDOC_SENHA, EDOC_DELIMITADOR, ATIVA_CONTROLE_EPEC, CONTROLE_EPEC_INTERVALO)"
                        " VALUES (1, 'M', 'http://127.0.0.1', %1, 'FRIGO', 'edoc', '%2', '|', 0, 0)")
             .arg(face.porta())
             .arg(senha)
             .toUtf8()
             .constData());
    exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, PERMITE_CONTIGENCIA_FSDA) VALUES (1, 1, 1)");
}

inline void limpaGerenciadorServicoTeste()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    edoc::instalaFabricaAcompanhamentosServico({});
    edoc::instalaFabricaGerenciadorServico({});
}

} // namespace kavro::test
