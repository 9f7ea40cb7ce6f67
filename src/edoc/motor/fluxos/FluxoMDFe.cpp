#include "edoc/motor/fluxos/FluxoMDFe.h"

#include "edoc/motor/fluxos/IRotaMDFe.h"
#include "edoc/motor/SituacaoMDFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QStringList>

namespace kavro::edoc {

bool mdfeAbertoParaResolver(const QString& situacao)
{
    static const QStringList abertas{QStringLiteral("P"), QString(), QStringLiteral("REGISTRADA"), QStringLiteral("ENVIADA"),
                                     QStringLiteral("REJEITADA")};
    return abertas.contains(situacao);
}

FluxoMDFe::FluxoMDFe(IRotaMDFe& rota, std::function<void(const QString&, const QColor&)> log) : rota_(rota), log_(std::move(log)) {}

void FluxoMDFe::log(const QString& texto, const QColor& cor) const
{
    if (log_)
        log_(texto, cor);
}

void FluxoMDFe::exibirResultado(const core::TRetornoManager& resultado) const
{
    const LinhaResultadoEdoc linha = linhaResultadoMDFe(resultado);
    log(linha.texto, linha.cor);
}

void FluxoMDFe::resolverSelecao(db::Query& selecao)
{
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const db::Field* numero = selecao.findField(QStringLiteral("NUMERO_MDFE"));
        resolver(selecao.fieldByName(QStringLiteral("ID_MDFE")).asFloat(), selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(),
                 numero ? numero->asString() : QString());
        log(QString());
    }
}

core::TRetornoManager FluxoMDFe::resolver(double id_mdfe, const QString& chave, const QString& numero)
{
    core::TRetornoManager r;
    try {
        log(QStringLiteral("Consultando MDFe ..."));
        r = rota_.consultarMDFe(chave, id_mdfe);
        if (mdfeAbertoParaResolver(r.situacao)) {
            log(QStringLiteral("Setando parâmetros ..."));
            log(QStringLiteral("Resolvendo MDFe..."));
            r = rota_.pedirResolucaoMDFe(id_mdfe, chave, numero, r);
        } else if (rota_.pedeCorrecaoDoResolvido() && r.descricaoRetorno.isEmpty()) {
            r.descricaoRetorno = QStringLiteral("MDFe Resolvido, faça as correções e transmita novamente");
        }
        log(QStringLiteral("Processando retorno..."));
        rota_.completarXmlMDFe(id_mdfe, r);
        rota_.aplicarRetornoMDFe(r, true);
        exibirResultado(r);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        log(exceptionMessage(e), Qt::red);
    }
    return r;
}

} // namespace kavro::edoc
