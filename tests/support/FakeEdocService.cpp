#include "FakeEdocService.h"

namespace kavro::test {

FakeEdocService::FakeEdocService()
{
    rota("POST", QStringLiteral("/ManagerAPIWeb/nfe/envia"), [this](const PedidoHttp& p) {
        std::lock_guard lock(mutex_);
        envios_.push_back(Envio{QString::fromUtf8(p.cabecalho("Cookie")), p.formulario(), p});
        RespostaHttp r;
        if (!respostasEnvia_.empty()) {
            r.corpo = respostasEnvia_.front().first.toUtf8();
            r.status = respostasEnvia_.front().second;
            respostasEnvia_.pop_front();
        }
        return r;
    });
    rota("GET", QStringLiteral("/ManagerAPIWeb/nfe/xml"), [this](const PedidoHttp& p) {
        std::lock_guard lock(mutex_);
        RespostaHttp r;
        r.corpo = xmls_.value(p.consulta.value(QStringLiteral("ChaveNota"))).toUtf8();
        return r;
    });
    for (const char* tipo : {"cte", "nfe", "nfse"}) {
        const QString caminho = QStringLiteral("/ManagerAPIWeb/%1/inutiliza").arg(QLatin1String(tipo));
        rota("POST", caminho, [this, caminho](const PedidoHttp& p) {
            std::lock_guard lock(mutex_);
            inutilizacoes_[caminho].push_back(Envio{QString::fromUtf8(p.cabecalho("Cookie")), p.formulario(), p});
            RespostaHttp r;
            auto& fila = respostasInutiliza_[caminho];
            if (!fila.empty()) {
                r.corpo = fila.front().first.toUtf8();
                r.status = fila.front().second;
                fila.pop_front();
            }
            return r;
        });
    }
}

void FakeEdocService::respondeInutiliza(const QString& caminho, const QString& texto, int status)
{
    std::lock_guard lock(mutex_);
    respostasInutiliza_[caminho].emplace_back(texto, status);
}

std::vector<FakeEdocService::Envio> FakeEdocService::inutilizacoes(const QString& caminho) const
{
    std::lock_guard lock(mutex_);
    return inutilizacoes_.value(caminho);
}

QString FakeEdocService::resposta(const QString& codigo, const QString& texto, const QString& delimitador)
{
    return codigo + delimitador + texto + delimitador;
}

QString FakeEdocService::respostaFalhaAutenticacao(const QString& texto)
{
    return QStringLiteral("EXCEPTION,EspdAPIWebAuthenticationException,") + texto;
}

void FakeEdocService::respondeEnvia(const QString& texto, int status)
{
    std::lock_guard lock(mutex_);
    respostasEnvia_.emplace_back(texto, status);
}

void FakeEdocService::respondeXml(const QString& chave, const QString& texto)
{
    std::lock_guard lock(mutex_);
    xmls_.insert(chave, texto);
}

std::vector<FakeEdocService::Envio> FakeEdocService::envios() const
{
    std::lock_guard lock(mutex_);
    return envios_;
}

} // namespace kavro::test
