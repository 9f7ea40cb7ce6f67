/*
 * Answers the document service's HTTP routes from memory, so a client can be tested through real
 * requests. The constructor registers the routes; the setter methods script replies, and the
 * reader methods return copies of what was received. Routes and test code may run on different
 * threads, so the shared state is kept under one mutex, and helpers that take no lock rely on
 * their caller to hold it. Most routes first check the cookie, then record the request, then
 * answer. Coupons go further: they are stored when sent, and later calls change or query that
 * stored state.
 */
#include "FakeEdocService.h"

#include <QRegularExpression>
#include <QUrl>

#include <chrono>
#include <thread>

namespace kavro::test {
namespace {

// The value of a query parameter whatever its letter case; nullopt when absent.
std::optional<QString> parametro(const PedidoHttp& p, const QString& nome)
{
    // A walk through the entries, as a map lookup would be case sensitive. A parameter present
    // with an empty value still counts as present; when names differ only by case, the first in
    // the map's order wins.
    for (auto it = p.consulta.begin(); it != p.consulta.end(); ++it)
        if (it.key().compare(nome, Qt::CaseInsensitive) == 0)
            return it.value();
    return std::nullopt;
}

// The cnpj of a "ManagerAPIWeb=cnpj=...&..." cookie.
QString cnpjDoCookie(const QString& cookie)
{
    // For "ManagerAPIWeb=cnpj=123&grupo=g" the match is at 14, the value starts at 19 and ends
    // before the "&", giving "123". Without an end mark the rest of the text is taken.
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
            // recusaCookie, textoStatus and modo read shared state without locking, so the route
            // holds the mutex around them.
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
            // The order of the branches decides when a request has several of these parameters:
            // certificate expiry first, then the configuration, then a change of mode.
            if (parametro(p, QStringLiteral("GETVENCIMENTOCERTIFICADO"))) {
                // A CNPJ with nothing scripted gets an empty body, not an error.
                r.corpo = vencimentos_.value(parametro(p, QStringLiteral("CNPJ")).value_or(QString())).toUtf8();
            } else if (parametro(p, QStringLiteral("getconfig"))) {
                // Any environment text starting with a capital "P" is reported as 1, anything else
                // as 2.
                r.corpo = (QStringLiteral("NumeroAutomatico=") + numeroAutomatico_.value(t, QStringLiteral("0")) + QStringLiteral("\r\n")
                           + QStringLiteral("ModoOperacao=") + modo(t) + QStringLiteral("\r\n")
                           + QStringLiteral("Ambiente=") + (ambiente_.startsWith(QLatin1Char('P')) ? QStringLiteral("1") : QStringLiteral("2"))
                           + QStringLiteral("\r\n"))
                              .toUtf8();
            } else if (const auto novo = parametro(p, QStringLiteral("modo"))) {
                // This GET changes state: the new mode shows in later status and configuration
                // replies for the same document type.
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
            // Recorded after the cookie check, so a refused request does not appear among the
            // sends. The full path is the key that enviosNFSe expects.
            enviosNFSe_[c].push_back(Envio{QString::fromUtf8(p.cabecalho("Cookie")), p.formulario(), p});
            RespostaHttp r;
            if (c.endsWith(QLatin1String("/envia"))) {
                // Each send uses up one scripted reply. With none left, the response keeps its
                // defaults and an empty body.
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
        // "cnpj=123 and nrps=7" becomes {cnpj: 123, nrps: 7}. Names are lowered for the lookups
        // below, while values keep their case.
        QMap<QString, QString> termos;
        for (const QString& termo : filtro.split(QStringLiteral(" and "))) {
            const int igual = int(termo.indexOf(QLatin1Char('=')));
            // Requires at least one character before the "=", so a term without a name or without
            // a value sign is dropped.
            if (igual > 0)
                termos.insert(termo.left(igual).trimmed().toLower(), termo.mid(igual + 1).trimmed());
        }
        QStringList linhas;
        for (const NFSe& n : nfses_) {
            // A term missing from the filter sets no condition, so each test passes when its key
            // is absent.
            const bool casa = (!termos.contains(QStringLiteral("handle")) || termos.value(QStringLiteral("handle")) == n.handle)
                           && (!termos.contains(QStringLiteral("idintegracao")) || termos.value(QStringLiteral("idintegracao")) == n.idIntegracao)
                           && (!termos.contains(QStringLiteral("cnpj")) || termos.value(QStringLiteral("cnpj")) == n.cnpj)
                           && (!termos.contains(QStringLiteral("nrps")) || termos.value(QStringLiteral("nrps")) == n.nrps)
                           && (!termos.contains(QStringLiteral("serie")) || termos.value(QStringLiteral("serie")) == n.serie);
            // With no terms at all every document would match; the second condition makes an empty
            // filter find nothing.
            if (casa && !termos.isEmpty())
                linhas << (parametro(p, QStringLiteral("campos")).value_or(QString()).toLower() == QLatin1String("handle") ? n.handle : linhaNFSe(n));
        }
        RespostaHttp r;
        r.corpo = (linhas.isEmpty() ? QStringLiteral("Nenhum registro encontrado") : linhas.join(QStringLiteral("\r\n"))).toUtf8();
        return r;
    });
    // one consult for the NF-e of the manager (their lines as given) and the coupons sent as NF-e
    rota("GET", QStringLiteral("/ManagerAPIWeb/nfe/consulta"), [this](const PedidoHttp& p) {
        {
            // This lock must end with the block: consultaCupom below takes the same mutex itself.
            std::lock_guard lock(mutex_);
            if (auto recusa = recusaCookie(p))
                return *recusa;
            const QString filtro = filtroConsulta(p);
            // Takes the first term and skips the six characters of "chave=": "chave=351 and
            // situacao=AUTORIZADA" gives "351".
            const QString chave = filtro.section(QStringLiteral(" and "), 0, 0).trimmed().mid(6);
            const auto cupom = cupons_.find(chave);
            // A coupon stored under another type is not answered here; such a key falls back to
            // the lines given through respondeConsultaNFe.
            if (cupom == cupons_.end() || cupom->second.tipo != QLatin1String("nfe")) {
                RespostaHttp r;
                if (filtro.startsWith(QLatin1String("chave=")))
                    r.corpo = consultasNFe_.value(filtro.mid(6).trimmed()).toUtf8();
                return r;
            }
        }
        return consultaCupom(QStringLiteral("nfe"), p);
    });
    rota("POST", QStringLiteral("/ManagerAPIWeb/nfe/envia"), [this](const PedidoHttp& p) {
        // The route serves two kinds of send. The choice is made under the lock and acted on after
        // its release, because rotaCupom locks again.
        bool documento = false;
        {
            std::lock_guard lock(mutex_);
            // Both conditions are needed: without a connected reader, even a tx2 document is
            // treated as a plain send and answered from the queue.
            documento = leituraCupom_ && p.formulario().value(QStringLiteral("arquivo")).contains(QLatin1String("Formato=tx2"));
        }
        if (documento)
            return rotaCupom(QStringLiteral("/ManagerAPIWeb/nfe/envia"), p);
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
        // This lookup needs the exact spelling "ChaveNota", unlike those that go through
        // parametro. An unknown key gives an empty body.
        r.corpo = xmls_.value(p.consulta.value(QStringLiteral("ChaveNota"))).toUtf8();
        return r;
    });
    // These routes share one handler, which tells them apart by the end of the path; the path is
    // captured by value because the loop variable is gone when a request comes.
    for (const char* caminho : {"nfce/envia", "nfce/resolve", "nfe/resolve", "nfce/descarta", "nfe/descarta", "nfce/cancela", "nfe/cancela",
                                "nfce/email", "nfe/email", "printmanager"}) {
        const QString c = QStringLiteral("/ManagerAPIWeb/") + QLatin1String(caminho);
        rota("POST", c, [this, c](const PedidoHttp& p) { return rotaCupom(c, p); });
    }
    rota("GET", QStringLiteral("/ManagerAPIWeb/nfce/consulta"), [this](const PedidoHttp& p) { return consultaCupom(QStringLiteral("nfce"), p); });
    rota("GET", QStringLiteral("/ManagerAPIWeb/nfce/imprime"), [this](const PedidoHttp& p) {
        std::lock_guard lock(mutex_);
        if (auto recusa = recusaCookie(p))
            return *recusa;
        RespostaHttp r;
        // With url=1 the client gets the address of the printout; otherwise a plain confirmation
        // text.
        r.corpo = parametro(p, QStringLiteral("url")).value_or(QString()) == QLatin1String("1") ? enderecoImpressaoCupom_.toUtf8()
                                                                                                : QByteArray("Impressao enviada");
        return r;
    });
    for (const char* rotaPost : {"cte/inutiliza", "nfe/inutiliza", "nfce/inutiliza", "nfse/inutiliza", "mdfe/inccond"}) {
        const QString caminho = QStringLiteral("/ManagerAPIWeb/%1").arg(QLatin1String(rotaPost));
        rota("POST", caminho, [this, caminho](const PedidoHttp& p) {
            std::lock_guard lock(mutex_);
            if (auto recusa = recusaCookie(p))
                return *recusa;
            // Sends and replies are kept by full path, such as "/ManagerAPIWeb/nfe/inutiliza", so
            // a reply scripted for one document type is not used up by another.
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
    // The text is built now, with the delimiter in force; a later defineDelimitador does not
    // change it.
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
    // Returned as a copy, so a test can go through it while further requests arrive. A path with
    // no sends gives an empty list.
    return inutilizacoes_.value(caminho);
}

QString FakeEdocService::resposta(const QString& codigo, const QString& texto, const QString& delimitador)
{
    // The delimiter also closes the text: "100", "ok" and "|" give "100|ok|".
    return codigo + delimitador + texto + delimitador;
}

QString FakeEdocService::respostaFalhaAutenticacao(const QString& texto)
{
    // Always separated by commas, whatever delimiter the fake is set to.
    return QStringLiteral("EXCEPTION,EspdAPIWebAuthenticationException,") + texto;
}

void FakeEdocService::respondeEnvia(const QString& texto, int status)
{
    std::lock_guard lock(mutex_);
    // Replies queue up and are served in the order they were added, one a send.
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
    // textoStatus calls these functions while the mutex is held, so they must not call back into
    // methods of this object that lock.
    sefaz_ = std::move(sefaz);
}

void FakeEdocService::defineCredenciais(const QString& cnpj, const QString& grupo, const QString& usuario, const QString& senha)
{
    std::lock_guard lock(mutex_);
    // The whole cookie is compared as text, so the order of the fields and the closing semicolon
    // count. Until this is called the expected cookie is empty and every request is accepted.
    cookieEsperado_ = QStringLiteral("ManagerAPIWeb=cnpj=%1&grupo=%2&usuario=%3&senha=%4;").arg(cnpj, grupo, usuario, senha);
}

void FakeEdocService::defineDelimitador(const QString& delimitador)
{
    std::lock_guard lock(mutex_);
    delimitador_ = delimitador;
}

// Takes no lock, and neither do excecao and linha, which the routes call with the mutex already
// held.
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
    // The default applies until a mode is set, by defineModo or by a client's request; its letter
    // case differs for mdfe.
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
        // Spaces become separators too: "107|Servico em Operacao" goes out as
        // "107|Servico|em|Operacao".
        return s.replace(QLatin1Char(' '), QLatin1Char('|'));
    };
    QString texto;
    if (sefaz_.vencimentoCertificado) {
        const QDate vencimento = sefaz_.vencimentoCertificado(cnpj);
        // Strictly before today: a certificate that expires today adds no line, and neither does
        // an invalid date.
        if (vencimento.isValid() && vencimento < QDate::currentDate())
            texto += QStringLiteral("CERTIFICADO VENCIDO EM ") + vencimento.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("\r\n");
    }
    // The SCAN line asks for the situation in contingency and the NORMAL line for the one outside
    // it, so a test can have one up and the other down.
    return texto + QStringLiteral("AMBIENTE=") + ambiente_ + QStringLiteral("\r\nMODOATUAL=") + modo(tipo) + QStringLiteral("\r\nSCAN=")
        + situacao(true) + QStringLiteral("\r\nNORMAL=") + situacao(false) + QStringLiteral("\r\n[Estatística]\r\nDocumentos=0\r\n");
}

std::optional<RespostaHttp> FakeEdocService::recusaCookie(const PedidoHttp& p) const
{
    // No value means the request may go on. A refusal is a normal response with the exception text
    // in its body, so the client must read the body to notice it.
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
    // Read from the raw request target, so the value is cut at the real "&" before decoding and an
    // encoded one (%26) stays inside the filter.
    const int i = int(p.alvo.indexOf(QLatin1String("Filtro="), 0, Qt::CaseInsensitive));
    if (i < 0)
        return {};
    const int inicio = i + 7;
    const int fim = int(p.alvo.indexOf(QLatin1Char('&'), inicio));
    // A length of -1 takes everything to the end, for a filter that is the last parameter.
    QByteArray valor = p.alvo.mid(inicio, fim < 0 ? -1 : fim - inicio).toUtf8();
    // Plus signs become spaces before the percent decoding, so an encoded plus (%2B) survives:
    // "chave%3D35+and+situacao%3DAUTORIZADA" gives "chave=35 and situacao=AUTORIZADA".
    return QUrl::fromPercentEncoding(valor.replace('+', ' '));
}

QString FakeEdocService::valorFiltroConsulta(const PedidoHttp& p, const QString& prefixo)
{
    const QString filtro = filtroConsulta(p);
    // Here the prefix must match in letter case too; a filter of another kind gives an empty
    // string.
    return filtro.startsWith(prefixo) ? filtro.mid(prefixo.size()).trimmed() : QString();
}

QString FakeEdocService::cdata(const QString& xml) { return QStringLiteral("<![CDATA[") + xml + QStringLiteral("]]>"); }

FakeEdocService::NFSe FakeEdocService::nfse(const QString& handle, const QString& idIntegracao, const QString& nrps, const QString& situacao,
                                            const QString& cnpj)
{
    // Fills in the fields a test seldom cares about. The protocol follows from the handle, so
    // handle "12" gives "PRT12" and stays distinct between documents.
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
    // Added without a search for the same handle: registering one twice gives two lines in a
    // consult.
    nfses_.push_back(nfse);
}

void FakeEdocService::removeNFSe(const QString& handle)
{
    std::lock_guard lock(mutex_);
    // Removes every entry with this handle; an unknown one changes nothing.
    std::erase_if(nfses_, [&](const NFSe& n) { return n.handle == handle; });
}

QString FakeEdocService::linhaNFSe(const NFSe& n) const
{
    // The client reads these eleven fields by position, so the empty ones must stay to keep the
    // later ones in place.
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

void FakeEdocService::roteiroCupom(const QString& chave, const RoteiroCupom& roteiro)
{
    std::lock_guard lock(mutex_);
    // Replaces an earlier script for the key. Unlike the reply queues it is not used up, so it
    // holds for each later request about that coupon.
    roteirosCupom_[chave] = roteiro;
}

void FakeEdocService::ligaLeituraCupom(std::function<CupomLido(const QString&)> leitura)
{
    std::lock_guard lock(mutex_);
    // The reader runs while the mutex is held, so it must not call this object's locking methods.
    leituraCupom_ = std::move(leitura);
}

void FakeEdocService::registraCupom(const Cupom& cupom)
{
    std::lock_guard lock(mutex_);
    Cupom c = cupom;
    // A handle given by the test is kept; an empty one takes the next number of the counter that
    // sent coupons also use.
    if (c.handle.isEmpty())
        c.handle = QString::number(proximoHandleCupom_++);
    // The key identifies the coupon, so registering it again replaces the stored one.
    cupons_[c.chave] = c;
}

std::optional<FakeEdocService::Cupom> FakeEdocService::cupom(const QString& chave) const
{
    std::lock_guard lock(mutex_);
    const auto it = cupons_.find(chave);
    if (it == cupons_.end())
        return std::nullopt;
    return it->second;
}

QString FakeEdocService::linhaCupom(const Cupom& c) const
{
    // Thirteen fields in fixed positions. The XML comes last and is wrapped in CDATA; a coupon
    // without XML leaves that field empty, with no empty wrapper.
    return QStringList{c.protocolo, c.chave,   c.cstat,          c.motivo,           c.situacao, QStringLiteral("0"),   c.email,
                       c.dtCancelamento, c.dtAutorizacao, c.nnf, c.serie, c.nprotcanc,
                       c.xml.isEmpty() ? QString() : cdata(c.xml)}
        .join(delimitador_);
}

std::vector<FakeEdocService::Envio> FakeEdocService::enviosCupom(const QString& caminho) const
{
    std::lock_guard lock(mutex_);
    return enviosCupom_.value(caminho);
}

void FakeEdocService::respondeImpressaoCupom(const QString& endereco)
{
    std::lock_guard lock(mutex_);
    enderecoImpressaoCupom_ = endereco;
}

void FakeEdocService::recebeCupom(const QString& tipo, const QString& tx2, const RoteiroCupom& roteiro)
{
    // The caller must hold the mutex. With no reader connected, the key, number and series stay at
    // their defaults.
    const CupomLido lido = leituraCupom_ ? leituraCupom_(tx2) : CupomLido{};
    Cupom c;
    c.chave = lido.chave;
    c.handle = QString::number(proximoHandleCupom_++);
    c.tipo = tipo;
    c.nnf = lido.numero;
    c.serie = lido.serie;
    c.tx2 = tx2;
    c.situacao = roteiro.situacao;
    c.cstat = roteiro.cstat;
    c.motivo = roteiro.motivo;
    // Only these two situations carry a protocol, a date and the XML. Handle "7" gives the
    // protocol "13526000007".
    if (c.situacao == QLatin1String("AUTORIZADA") || c.situacao == QLatin1String("DENEGADA")) {
        c.protocolo = QStringLiteral("1352600000") + c.handle;
        c.dtAutorizacao = QStringLiteral("17/12/2026 10:00:00");
        c.xml = QStringLiteral("<nfeProc><NFe><infNFe Id=\"NFe%1\"/></NFe></nfeProc>").arg(c.chave);
    }
    // Sending the same key again overwrites the former coupon, which then has a new handle.
    cupons_[c.chave] = c;
}

FakeEdocService::~FakeEdocService()
{
    // A delayed answer may still be sleeping in rotaCupom and will touch the members when it
    // wakes, so they must not be destroyed before the count is back to zero.
    while (respostasCupomEmCurso_.load() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

RespostaHttp FakeEdocService::rotaCupom(const QString& caminho, const PedidoHttp& p)
{
    ++respostasCupomEmCurso_;
    // The count goes down in a destructor, so each return path below, early refusals included, is
    // covered.
    struct Fim {
        std::atomic<int>& n;
        ~Fim() { --n; }
    } fim{respostasCupomEmCurso_};
    RoteiroCupom roteiro;
    const QMap<QString, QString> form = p.formulario();
    // Three spellings of the field are accepted; when several are present, "chaveNota" wins, then
    // "ChaveNota", then "chave".
    QString chave = form.value(QStringLiteral("chaveNota"), form.value(QStringLiteral("ChaveNota"), form.value(QStringLiteral("chave"))));
    QString bloco;
    {
        // The script is copied under this lock, which is then released so that the waits below do
        // not hold up other requests.
        std::lock_guard lock(mutex_);
        if (auto recusa = recusaCookie(p))
            return *recusa;
        enviosCupom_[caminho].push_back(Envio{QString::fromUtf8(p.cabecalho("Cookie")), form, p});
        if (caminho.endsWith(QLatin1String("/email"))) {
            // the e-mail's fields come as one encoded block of lines
            QByteArray b = p.corpo;
            bloco = QUrl::fromPercentEncoding(b.replace('+', ' '));
            // The key runs from after the ten characters of "ChaveNota=" to the end of its line:
            // "ChaveNota=351" followed by a line break gives "351". Without the field the key is
            // empty.
            const int i = int(bloco.indexOf(QLatin1String("ChaveNota=")));
            chave = i < 0 ? QString() : bloco.mid(i + 10).section(QLatin1Char('\r'), 0, 0).trimmed();
        }
        // A send is identified by its document, so the key comes from the reader and replaces
        // whatever the form held.
        if (caminho.endsWith(QLatin1String("/envia")) && leituraCupom_)
            chave = leituraCupom_(form.value(QStringLiteral("arquivo"))).chave;
        const auto it = roteirosCupom_.find(chave);
        // A key without a script keeps the default one created above.
        if (it != roteirosCupom_.end())
            roteiro = it->second;
    }
    RespostaHttp r;
    const auto espera = [](int ms) {
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    if (caminho.endsWith(QLatin1String("/envia"))) {
        // A lock that can be released early, as the wait at the end must run without it.
        std::unique_lock lock(mutex_);
        if (!roteiro.respostaEnvia.isEmpty()) {
            r.corpo = roteiro.respostaEnvia.toUtf8();
            // A scripted exception means the service did not take the coupon, so none is stored.
            // Any other scripted text is sent as it stands and the coupon is still stored.
            if (!roteiro.respostaEnvia.toUpper().contains(QLatin1String("EXCEPTION")))
                recebeCupom(caminho.contains(QLatin1String("/nfce/")) ? QStringLiteral("nfce") : QStringLiteral("nfe"),
                            form.value(QStringLiteral("arquivo")), roteiro);
        } else {
            recebeCupom(caminho.contains(QLatin1String("/nfce/")) ? QStringLiteral("nfce") : QStringLiteral("nfe"),
                        form.value(QStringLiteral("arquivo")), roteiro);
            // Finds the coupon just stored only if the reader gives the same key for the same
            // document on both of its runs.
            r.corpo = linha({QStringLiteral("OK"), cupons_[chave].handle}).toUtf8();
        }
        lock.unlock();
        // The coupon is already stored when the wait starts, so a client that gives up waiting can
        // still find it with a consult.
        espera(roteiro.atrasoEnviaMs);
        return r;
    }
    if (caminho.endsWith(QLatin1String("/resolve"))) {
        // Here the wait comes before the change, so a consult made meanwhile still sees the old
        // situation.
        espera(roteiro.atrasoResolveMs);
        std::lock_guard lock(mutex_);
        // A scripted exception is answered before the lookup and leaves the stored coupon as it
        // was.
        if (roteiro.respostaResolve.toUpper().contains(QLatin1String("EXCEPTION"))) {
            r.corpo = roteiro.respostaResolve.toUtf8();
        } else if (cupons_.count(chave)) {
            Cupom& c = cupons_[chave];
            c.situacao = roteiro.situacaoAposResolve;
            // Only an authorization brings a new status code, reason, protocol and date; another
            // situation leaves those fields unchanged.
            if (c.situacao == QLatin1String("AUTORIZADA")) {
                c.cstat = QStringLiteral("100");
                c.motivo = QStringLiteral("Autorizado o uso da NF-e");
                c.protocolo = QStringLiteral("1352600000") + c.handle;
                c.dtAutorizacao = QStringLiteral("17/12/2026 10:05:00");
            }
            r.corpo = roteiro.respostaResolve.isEmpty() ? QByteArray("OK, Documento resolvido") : roteiro.respostaResolve.toUtf8();
        } else {
            r.corpo = excecao(QStringLiteral("EspdManNFCeHandleNotFoundException"), QStringLiteral("Documento não encontrado")).toUtf8();
        }
        return r;
    }
    std::lock_guard lock(mutex_);
    if (caminho.endsWith(QLatin1String("/descarta"))) {
        // Erasing an unknown key does nothing, and the reply is the same.
        cupons_.erase(chave);
        r.corpo = "Documento descartado";
    } else if (caminho.endsWith(QLatin1String("/cancela"))) {
        auto it = cupons_.find(chave);
        if (it == cupons_.end()) {
            r.corpo = excecao(QStringLiteral("EspdManNFCeHandleNotFoundException"), QStringLiteral("Documento não encontrado")).toUtf8();
        } else if (!roteiro.cancela) {
            r.corpo = roteiro.respostaCancela.toUtf8();
        } else {
            it->second.situacao = QStringLiteral("CANCELADA");
            // Built from the handle, so handle "7" gives "23526000007". Later consults show it in
            // the coupon's line.
            it->second.nprotcanc = QStringLiteral("2352600000") + it->second.handle;
            it->second.dtCancelamento = QStringLiteral("17/12/2026 11:00:00");
            r.corpo = linha({it->second.nprotcanc, QStringLiteral("135"), QStringLiteral("Evento registrado e vinculado a NFC-e")}).toUtf8();
        }
    } else if (caminho.endsWith(QLatin1String("/email"))) {
        r.corpo = "OK, e-mail enviado";
    } else {
        r.corpo = "OK";
    }
    return r;
}

RespostaHttp FakeEdocService::consultaCupom(const QString& tipo, const PedidoHttp& p)
{
    // Takes the lock itself, so a caller must have released it first.
    std::lock_guard lock(mutex_);
    if (auto recusa = recusaCookie(p))
        return *recusa;
    // Filtro: "chave=K" or "chave=K and situacao=AUTORIZADA"
    QString chave;
    // The situation term narrows the search: a coupon that exists but is not authorized is then
    // reported as not found. Terms of another kind are ignored.
    bool soAutorizada = false;
    for (const QString& termo : filtroConsulta(p).split(QStringLiteral(" and "))) {
        const QString t = termo.trimmed();
        if (t.startsWith(QLatin1String("chave="), Qt::CaseInsensitive))
            chave = t.mid(6);
        else if (t.compare(QLatin1String("situacao=AUTORIZADA"), Qt::CaseInsensitive) == 0)
            soAutorizada = true;
    }
    RespostaHttp r;
    const auto it = cupons_.find(chave);
    // The type must match too, so a coupon sent as NF-e is not found through the NFC-e route.
    const bool achou = it != cupons_.end() && it->second.tipo == tipo && (!soAutorizada || it->second.situacao == QLatin1String("AUTORIZADA"));
    const QString campos = parametro(p, QStringLiteral("campos")).value_or(QString()).toLower();
    if (campos == QLatin1String("xmldestinatario"))
        r.corpo = (QStringLiteral("<![CDATA[<") + (achou ? it->second.xml.mid(1) : QString()) + QStringLiteral("]]>")).toUtf8();
    else
        r.corpo = (achou ? linhaCupom(it->second) : QStringLiteral("Nenhum registro encontrado")).toUtf8();
    return r;
}

} // namespace kavro::test
