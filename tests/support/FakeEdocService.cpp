#include "FakeEdocService.h"

#include <QRegularExpression>
#include <QUrl>

namespace kavro::test {
namespace {

// The value of a query parameter whatever its letter case; nullopt when absent.
std::optional<QString> parametro(const PedidoHttp& p, const QString& nome)
{
    for (auto it = p.consulta.begin(); it != p.consulta.end(); ++it)
        if (it.key().compare(nome, Qt::CaseInsensitive) == 0)
            return it.value();
    return std::nullopt;
}

// The cnpj of a "ManagerAPIWeb=cnpj=...&..." cookie.
QString cnpjDoCookie(const QString& cookie)
{
    const qsizetype i = cookie.indexOf(QLatin1String("cnpj="));
    if (i < 0)
        return {};
    const QString resto = cookie.mid(i + 5);
    const qsizetype fim = resto.indexOf(QRegularExpression(QStringLiteral("[&;]")));
    return fim < 0 ? resto : resto.left(fim);
}

} // namespace

FakeEdocService::FakeEdocService()
{
    for (const char* tipo : {"nfe", "nfce"}) {
        const QString t = QLatin1String(tipo);
        rota("GET", QStringLiteral("/ManagerAPIWeb/%1/status").arg(t), [this, t](const PedidoHttp& p) {
            std::lock_guard lock(mutex_);
            if (auto recusa = recusaCookie(p))
                return *recusa;
            RespostaHttp r;
            r.corpo = textoStatus(t, cnpjDoCookie(QString::fromUtf8(p.cabecalho("Cookie")))).toUtf8();
            return r;
        });
    }
    for (const char* tipo : {"nfe", "nfce", "cte", "mdfe", "nfse"}) {
        const QString t = QLatin1String(tipo);
        rota("GET", QStringLiteral("/ManagerAPIWeb/%1/modo").arg(t), [this, t](const PedidoHttp& p) {
            std::lock_guard lock(mutex_);
            if (auto recusa = recusaCookie(p))
                return *recusa;
            RespostaHttp r;
            if (parametro(p, QStringLiteral("GETVENCIMENTOCERTIFICADO"))) {
                r.corpo = vencimentos_.value(parametro(p, QStringLiteral("CNPJ")).value_or(QString())).toUtf8();
            } else if (parametro(p, QStringLiteral("getconfig"))) {
                r.corpo = (QStringLiteral("NumeroAutomatico=") + numeroAutomatico_.value(t, QStringLiteral("0")) + QStringLiteral("\r\n")
                           + QStringLiteral("ModoOperacao=") + modo(t) + QStringLiteral("\r\n")
                           + QStringLiteral("Ambiente=") + (ambiente_.startsWith(QLatin1Char('P')) ? QStringLiteral("1") : QStringLiteral("2"))
                           + QStringLiteral("\r\n"))
                              .toUtf8();
            } else if (const auto novo = parametro(p, QStringLiteral("modo"))) {
                modos_[t] = *novo;
                r.corpo = linha({QStringLiteral("OK"), QStringLiteral("Modo de emissão alterado para ") + *novo}).toUtf8();
            } else {
                // Without a parameter: the mode in force (the reachability check reads no more).
                r.corpo = (QStringLiteral("ModoOperacao=") + modo(t) + QStringLiteral("\r\n")).toUtf8();
            }
            return r;
        });
    }
    for (const char* caminho : {"envia", "resolve", "descarta", "email", "exportaxml"}) {
        const QString c = QStringLiteral("/ManagerAPIWeb/nfse/") + QLatin1String(caminho);
        rota("POST", c, [this, c](const PedidoHttp& p) {
            std::lock_guard lock(mutex_);
            if (auto recusa = recusaCookie(p))
                return *recusa;
            enviosNFSe_[c].push_back(Envio{QString::fromUtf8(p.cabecalho("Cookie")), p.formulario(), p});
            RespostaHttp r;
            if (c.endsWith(QLatin1String("/envia"))) {
                if (!respostasEnviaNFSe_.empty()) {
                    r.corpo = respostasEnviaNFSe_.front().first.toUtf8();
                    r.status = respostasEnviaNFSe_.front().second;
                    respostasEnviaNFSe_.pop_front();
                }
            } else if (c.endsWith(QLatin1String("/email"))) {
                r.corpo = "OK, e-mail enviado";
            } else if (c.endsWith(QLatin1String("/exportaxml"))) {
                r.corpo = enderecoExportaNFSe_.toUtf8();
            }
            return r;
        });
    }
    rota("GET", QStringLiteral("/ManagerAPIWeb/nfse/imprime"), [this](const PedidoHttp& p) {
        std::lock_guard lock(mutex_);
        if (auto recusa = recusaCookie(p))
            return *recusa;
        RespostaHttp r;
        if (parametro(p, QStringLiteral("url")).value_or(QString()) == QLatin1String("1"))
            r.corpo = enderecoImprimeNFSe_.toUtf8();
        return r;
    });
    rota("GET", QStringLiteral("/ManagerAPIWeb/nfse/consulta"), [this](const PedidoHttp& p) {
        std::lock_guard lock(mutex_);
        if (auto recusa = recusaCookie(p))
            return *recusa;
        // Filtro: "handle=H", "idintegracao=I", "cnpj=C and nrps=N and serie=S", "cnpj=C and idintegracao=I"
        const QString filtro = filtroConsulta(p);
        QMap<QString, QString> termos;
        for (const QString& termo : filtro.split(QStringLiteral(" and "))) {
            const int igual = int(termo.indexOf(QLatin1Char('=')));
            if (igual > 0)
                termos.insert(termo.left(igual).trimmed().toLower(), termo.mid(igual + 1).trimmed());
        }
        QStringList linhas;
        for (const NFSe& n : nfses_) {
            const bool casa = (!termos.contains(QStringLiteral("handle")) || termos.value(QStringLiteral("handle")) == n.handle)
                           && (!termos.contains(QStringLiteral("idintegracao")) || termos.value(QStringLiteral("idintegracao")) == n.idIntegracao)
                           && (!termos.contains(QStringLiteral("cnpj")) || termos.value(QStringLiteral("cnpj")) == n.cnpj)
                           && (!termos.contains(QStringLiteral("nrps")) || termos.value(QStringLiteral("nrps")) == n.nrps)
                           && (!termos.contains(QStringLiteral("serie")) || termos.value(QStringLiteral("serie")) == n.serie);
            if (casa && !termos.isEmpty())
                linhas << (parametro(p, QStringLiteral("campos")).value_or(QString()).toLower() == QLatin1String("handle") ? n.handle : linhaNFSe(n));
        }
        RespostaHttp r;
        r.corpo = (linhas.isEmpty() ? QStringLiteral("Nenhum registro encontrado") : linhas.join(QStringLiteral("\r\n"))).toUtf8();
        return r;
    });
    rota("GET", QStringLiteral("/ManagerAPIWeb/nfe/consulta"), [this](const PedidoHttp& p) {
        std::lock_guard lock(mutex_);
        if (auto recusa = recusaCookie(p))
            return *recusa;
        const QString filtro = filtroConsulta(p);
        RespostaHttp r;
        if (filtro.startsWith(QLatin1String("chave=")))
            r.corpo = consultasNFe_.value(filtro.mid(6).trimmed()).toUtf8();
        return r;
    });
    rota("POST", QStringLiteral("/ManagerAPIWeb/nfe/envia"), [this](const PedidoHttp& p) {
        std::lock_guard lock(mutex_);
        if (auto recusa = recusaCookie(p))
            return *recusa;
        envios_.push_back(Envio{QString::fromUtf8(p.cabecalho("Cookie")), p.formulario(), p});
        RespostaHttp r;
        if (!respostasEnvia_.empty()) {
            r.corpo = respostasEnvia_.front().first.toUtf8();
            r.status = respostasEnvia_.front().second;
            respostasEnvia_.pop_front();
        }
        return r;
    });
    rota("GET", QStringLiteral("/ManagerAPIWeb/nfe/imprime"), [this](const PedidoHttp& p) {
        std::lock_guard lock(mutex_);
        if (auto recusa = recusaCookie(p))
            return *recusa;
        RespostaHttp r;
        r.corpo = enderecoImpressao_.toUtf8();
        return r;
    });
    rota("GET", QStringLiteral("/ManagerAPIWeb/nfe/xml"), [this](const PedidoHttp& p) {
        std::lock_guard lock(mutex_);
        if (auto recusa = recusaCookie(p))
            return *recusa;
        RespostaHttp r;
        r.corpo = xmls_.value(p.consulta.value(QStringLiteral("ChaveNota"))).toUtf8();
        return r;
    });
    for (const char* rotaPost : {"cte/inutiliza", "nfe/inutiliza", "nfse/inutiliza", "mdfe/inccond"}) {
        const QString caminho = QStringLiteral("/ManagerAPIWeb/%1").arg(QLatin1String(rotaPost));
        rota("POST", caminho, [this, caminho](const PedidoHttp& p) {
            std::lock_guard lock(mutex_);
            if (auto recusa = recusaCookie(p))
                return *recusa;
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

void FakeEdocService::respondeConsultaNFe(const QString& chave, const QString& linha)
{
    std::lock_guard lock(mutex_);
    consultasNFe_.insert(chave, linha);
}

void FakeEdocService::defineVencimentoCertificado(const QString& cnpj, const QString& texto)
{
    std::lock_guard lock(mutex_);
    vencimentos_.insert(cnpj, texto);
}

void FakeEdocService::excecaoVencimentoCertificado(const QString& cnpj, const QString& codigo, const QString& texto)
{
    std::lock_guard lock(mutex_);
    vencimentos_.insert(cnpj, excecao(codigo, texto));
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

void FakeEdocService::ligaSefaz(Sefaz sefaz)
{
    std::lock_guard lock(mutex_);
    sefaz_ = std::move(sefaz);
}

void FakeEdocService::defineCredenciais(const QString& cnpj, const QString& grupo, const QString& usuario, const QString& senha)
{
    std::lock_guard lock(mutex_);
    cookieEsperado_ = QStringLiteral("ManagerAPIWeb=cnpj=%1&grupo=%2&usuario=%3&senha=%4;").arg(cnpj, grupo, usuario, senha);
}

void FakeEdocService::defineDelimitador(const QString& delimitador)
{
    std::lock_guard lock(mutex_);
    delimitador_ = delimitador;
}

QString FakeEdocService::delimitador() const { return delimitador_; }

QString FakeEdocService::excecao(const QString& codigo, const QString& texto) const
{
    return QStringLiteral("EXCEPTION") + delimitador_ + codigo + delimitador_ + texto;
}

QString FakeEdocService::linha(const QStringList& campos) const { return campos.join(delimitador_); }

void FakeEdocService::defineModo(const QString& tipo, const QString& modo)
{
    std::lock_guard lock(mutex_);
    modos_[tipo] = modo;
}

QString FakeEdocService::modo(const QString& tipo) const
{
    return modos_.value(tipo, tipo == QLatin1String("mdfe") ? QStringLiteral("NORMAL") : QStringLiteral("Normal"));
}

void FakeEdocService::defineNumeroAutomatico(const QString& tipo, const QString& valor)
{
    std::lock_guard lock(mutex_);
    numeroAutomatico_[tipo] = valor;
}

void FakeEdocService::defineAmbiente(const QString& ambiente)
{
    std::lock_guard lock(mutex_);
    ambiente_ = ambiente;
}

QString FakeEdocService::textoStatus(const QString& tipo, const QString& cnpj) const
{
    const auto situacao = [&](bool contingencia) {
        QString s = sefaz_.situacao ? sefaz_.situacao(tipo, contingencia) : QStringLiteral("107|Servico em Operacao");
        return s.replace(QLatin1Char(' '), QLatin1Char('|'));
    };
    QString texto;
    if (sefaz_.vencimentoCertificado) {
        const QDate vencimento = sefaz_.vencimentoCertificado(cnpj);
        if (vencimento.isValid() && vencimento < QDate::currentDate())
            texto += QStringLiteral("CERTIFICADO VENCIDO EM ") + vencimento.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("\r\n");
    }
    return texto + QStringLiteral("AMBIENTE=") + ambiente_ + QStringLiteral("\r\nMODOATUAL=") + modo(tipo) + QStringLiteral("\r\nSCAN=")
        + situacao(true) + QStringLiteral("\r\nNORMAL=") + situacao(false) + QStringLiteral("\r\n[Estatística]\r\nDocumentos=0\r\n");
}

std::optional<RespostaHttp> FakeEdocService::recusaCookie(const PedidoHttp& p) const
{
    if (cookieEsperado_.isEmpty() || QString::fromUtf8(p.cabecalho("Cookie")) == cookieEsperado_)
        return std::nullopt;
    RespostaHttp r;
    r.corpo = excecao(QStringLiteral("EspdAPIWebAuthenticationException"), QStringLiteral("Usuário ou senha inválidos.")).toUtf8();
    return r;
}

void FakeEdocService::respondeImpressao(const QString& endereco)
{
    std::lock_guard lock(mutex_);
    enderecoImpressao_ = endereco;
}

QString FakeEdocService::filtroConsulta(const PedidoHttp& p)
{
    const int i = int(p.alvo.indexOf(QLatin1String("Filtro="), 0, Qt::CaseInsensitive));
    if (i < 0)
        return {};
    const int inicio = i + 7;
    const int fim = int(p.alvo.indexOf(QLatin1Char('&'), inicio));
    QByteArray valor = p.alvo.mid(inicio, fim < 0 ? -1 : fim - inicio).toUtf8();
    return QUrl::fromPercentEncoding(valor.replace('+', ' '));
}

FakeEdocService::NFSe FakeEdocService::nfse(const QString& handle, const QString& idIntegracao, const QString& nrps, const QString& situacao,
                                            const QString& cnpj)
{
    NFSe n;
    n.handle = handle;
    n.idIntegracao = idIntegracao;
    n.cnpj = cnpj;
    n.nrps = nrps;
    n.serie = QStringLiteral("1");
    n.situacao = situacao;
    n.protocolo = QStringLiteral("PRT") + handle;
    n.dtAutorizacao = QStringLiteral("16/12/2026 10:00:00");
    return n;
}

void FakeEdocService::registraNFSe(const NFSe& nfse)
{
    std::lock_guard lock(mutex_);
    nfses_.push_back(nfse);
}

void FakeEdocService::removeNFSe(const QString& handle)
{
    std::lock_guard lock(mutex_);
    std::erase_if(nfses_, [&](const NFSe& n) { return n.handle == handle; });
}

QString FakeEdocService::linhaNFSe(const NFSe& n) const
{
    return QStringList{n.protocolo, n.idIntegracao, n.motivo, n.situacao, QStringLiteral("0"), QString(), QString(), n.dtAutorizacao,
                       n.nrps,      n.serie,        QString()}
        .join(delimitador_);
}

void FakeEdocService::respondeEnviaNFSe(const QString& texto, int status)
{
    std::lock_guard lock(mutex_);
    respostasEnviaNFSe_.emplace_back(texto, status);
}

void FakeEdocService::respondeExportaXmlNFSe(const QString& endereco)
{
    std::lock_guard lock(mutex_);
    enderecoExportaNFSe_ = endereco;
}

void FakeEdocService::respondeImprimeNFSe(const QString& endereco)
{
    std::lock_guard lock(mutex_);
    enderecoImprimeNFSe_ = endereco;
}

std::vector<FakeEdocService::Envio> FakeEdocService::enviosNFSe(const QString& caminho) const
{
    std::lock_guard lock(mutex_);
    return enviosNFSe_.value(caminho);
}

} // namespace kavro::test
