/*
 * Plays the CT-e side of the fiscal-document service for tests, on top of a fake HTTP server. The
 * constructor ties each path to a handler. A sent batch is parsed, each document takes the outcome
 * a test set for its key, and the result is stored by key; later consults, cancellations, resolves
 * and discards work on that store. The test-side setters and getters share it with the handlers
 * under one mutex. Outcomes have to be set before the batch arrives, because they are copied into
 * the document at that point.
 */
#include "FakeEdocServiceCTe.h"

#include "edoc/simulator/LoteTx2.h"
#include "edoc/simulator/XmlSimulado.h"
#include "platform/core/ErrorHandler.h"

#include <QUrl>

namespace kavro::test {
namespace {

// The same moment in the two forms needed: this one for the delimited reply lines, the next for
// the XML. Being fixed, they can be compared literally in tests.
const QString kDataFaceCTe = QStringLiteral("17/12/2026 10:00:00");
const QString kDataXmlFaceCTe = QStringLiteral("2026-12-17T10:00:00-03:00");
const QString kCTeNaoEncontrado = QStringLiteral("EspdManCTeHandleNotFoundException");

} // namespace

FakeEdocServiceCTe::FakeEdocServiceCTe()
{
    rota("POST", QStringLiteral("/ManagerAPIWeb/cte/envia"), [this](const PedidoHttp& p) { return enviaCTe(p); });
    rota("GET", QStringLiteral("/ManagerAPIWeb/cte/consulta"), [this](const PedidoHttp& p) { return consultaCTe(p); });
    rota("POST", QStringLiteral("/ManagerAPIWeb/cte/cancela"), [this](const PedidoHttp& p) { return cancelaCTe(p); });
    rota("POST", QStringLiteral("/ManagerAPIWeb/cte/email"), [this](const PedidoHttp& p) {
        // The cookie is checked before anything is stored, so a refused request leaves no trace
        // among the received e-mails.
        if (auto recusa = recusaCookie(p))
            return *recusa;
        std::lock_guard lock(mutexCTe_);
        QMap<QString, QString> campos;
        // The body is one encoded block. Plus signs are turned into spaces before decoding, so
        // that an encoded plus survives.
        const QString bloco = QUrl::fromPercentEncoding(QByteArray(p.corpo).replace('+', ' '));
        // Cuts at the first equals sign, so Texto=a=b gives the key Texto and the value a=b. A
        // line without one becomes a key with an empty value, and a repeated key keeps its last
        // value.
        for (const QString& l : bloco.split(QStringLiteral("\r\n")))
            campos.insert(l.section(QLatin1Char('='), 0, 0), l.section(QLatin1Char('='), 1));
        emailsCTe_.push_back(campos);
        RespostaHttp r;
        r.corpo = QByteArrayLiteral("Email enviado com sucesso");
        return r;
    });
    rota("GET", QStringLiteral("/ManagerAPIWeb/cte/imprime"), [this](const PedidoHttp& p) {
        if (auto recusa = recusaCookie(p))
            return *recusa;
        std::lock_guard lock(mutexCTe_);
        RespostaHttp r;
        // With url=1 the caller wants the address of the printed document, which the test sets
        // beforehand; otherwise a plain OK is enough.
        r.corpo = p.consulta.value(QStringLiteral("url")) == QLatin1String("1") ? enderecoDacte_.toUtf8() : QByteArrayLiteral("OK");
        return r;
    });
    rota("GET", QStringLiteral("/ManagerAPIWeb/cte/status"), [this](const PedidoHttp& p) {
        if (auto recusa = recusaCookie(p))
            return *recusa;
        RespostaHttp r;
        {
            // The inner block holds the lock just long enough to read the text set by the test;
            // the default text is built after it is released.
            std::lock_guard lock(mutexCTe_);
            if (statusCTe_) {
                r.corpo = statusCTe_->toUtf8();
                return r;
            }
        }
        // The company is known from the cookie: what follows cnpj= up to the next ampersand or
        // semicolon. A cookie without it gives an empty CNPJ.
        const QString cookie = QString::fromUtf8(p.cabecalho("Cookie"));
        const qsizetype i = cookie.indexOf(QLatin1String("cnpj="));
        const QString cnpj = i < 0 ? QString() : cookie.mid(i + 5).section(QLatin1Char('&'), 0, 0).section(QLatin1Char(';'), 0, 0);
        r.corpo = textoStatus(QStringLiteral("cte"), cnpj).toUtf8();
        return r;
    });
    // Reply texts shared by the XML, resolve and discard routes, so that an unknown key gets the
    // same exception name there as in a cancellation.
    const TextosDocumento textos{kCTeNaoEncontrado, QStringLiteral("CTe não foi encontrado"), QStringLiteral("CTe descartado"),
                                 QStringLiteral("CTe resolvido"), true};
    // Handed the same mutex and store as the handlers of this class, and two spellings of the key
    // parameter.
    rotaXml(QStringLiteral("/ManagerAPIWeb/cte/xml"), mutexCTe_, ctes_, {QStringLiteral("ChaveNota"), QStringLiteral("chavenota")}, true,
            textos);
    rotasResolveDescarta(QStringLiteral("/ManagerAPIWeb/cte/"), mutexCTe_, ctes_, chavesCTe_, respostasResolveCTe_, textos);
}

// Applies to batches received from now on; a CT-e already stored keeps the outcome it was given. A
// second call for the same key replaces the first.
void FakeEdocServiceCTe::defineDestinoCTe(const QString& chave, const DestinoCTe& destino)
{
    std::lock_guard lock(mutexCTe_);
    destinosCTe_[chave] = destino;
}

// Returns a copy taken under the lock, so a test can examine it while requests go on changing the
// store. An unknown key gives nullopt.
std::optional<FakeEdocServiceCTe::CTe> FakeEdocServiceCTe::cte(const QString& chave) const
{
    std::lock_guard lock(mutexCTe_);
    const auto it = ctes_.find(chave);
    return it == ctes_.end() ? std::nullopt : std::optional<CTe>(it->second);
}

std::vector<FakeEdocServiceCTe::LoteCTe> FakeEdocServiceCTe::lotesCTe() const
{
    std::lock_guard lock(mutexCTe_);
    return lotesCTe_;
}

// The keys recorded for a path, in the list shared with the resolve and discard routes; a path
// without a record gives an empty list.
QStringList FakeEdocServiceCTe::chavesCTe(const QString& caminho) const
{
    std::lock_guard lock(mutexCTe_);
    const auto it = chavesCTe_.find(caminho);
    return it == chavesCTe_.end() ? QStringList() : it->second;
}

// These lines stay set and close the reply of each consult by batch, even when no stored CT-e
// belongs to that batch.
void FakeEdocServiceCTe::acrescentaLinhaLoteCTe(const QString& l)
{
    std::lock_guard lock(mutexCTe_);
    linhasExtrasCTe_ << l;
}

// Adds to a list and does not replace, so a test can line up several replies for the resolve
// route.
void FakeEdocServiceCTe::respondeResolveCTe(const QString& texto)
{
    std::lock_guard lock(mutexCTe_);
    respostasResolveCTe_.push_back(texto);
}

// Code and message apply to each cancellation until changed. Codes 101 and 135 cancel the CT-e;
// with another code the reply carries it and the document stays as it was.
void FakeEdocServiceCTe::respondeCancelaCTe(const QString& codigo, const QString& mensagem)
{
    std::lock_guard lock(mutexCTe_);
    codigoCancela_ = codigo;
    mensagemCancela_ = mensagem;
}

std::vector<QMap<QString, QString>> FakeEdocServiceCTe::emailsCTe() const
{
    std::lock_guard lock(mutexCTe_);
    return emailsCTe_;
}

void FakeEdocServiceCTe::respondeImprimeCTe(const QString& enderecoDacte)
{
    std::lock_guard lock(mutexCTe_);
    enderecoDacte_ = enderecoDacte;
}

// Once set, this text replaces the generated status, even if it is empty.
void FakeEdocServiceCTe::respondeStatusCTe(const QString& texto)
{
    std::lock_guard lock(mutexCTe_);
    statusCTe_ = texto;
}

std::vector<FakeEdocServiceCTe::CancelamentoRecebido> FakeEdocServiceCTe::cancelamentosCTe() const
{
    std::lock_guard lock(mutexCTe_);
    return cancelamentos_;
}

RespostaHttp FakeEdocServiceCTe::enviaCTe(const PedidoHttp& p)
{
    if (auto recusa = recusaCookie(p))
        return *recusa;
    std::lock_guard lock(mutexCTe_);
    RespostaHttp r;
    LoteCTe recebido;
    recebido.texto = p.formulario().value(QStringLiteral("arquivo"));
    edoc::simulador::LoteTx2 lote;
    try {
        // A batch that cannot be parsed is still recorded, with nothing but its raw text, and
        // answered with an exception. No document reaches the store.
        lote = edoc::simulador::leLoteTx2(recebido.texto);
    } catch (const std::exception& e) {
        lotesCTe_.push_back(recebido);
        r.corpo = excecao(QStringLiteral("EspdManCTeTx2Exception"), exceptionMessage(e)).toUtf8();
        return r;
    }
    recebido.numero = lote.numeroLote;
    recebido.versao = lote.versao;
    recebido.cabecalho = lote.cabecalhoCTe;
    using T = DestinoCTe::Tipo;
    for (const edoc::simulador::DocumentoTx2& d : lote.documentos) {
        recebido.chaves << d.chave;
        recebido.emails << d.emailDestinatario;
        CTe c;
        c.chave = d.chave;
        c.numero = d.numero;
        c.serie = d.serie;
        c.lote = lote.numeroLote;
        c.email = d.emailDestinatario;
        // A key without a configured outcome takes the defaults of DestinoCTe.
        c.destino = destinosCTe_.count(d.chave) ? destinosCTe_.at(d.chave) : DestinoCTe{};
        // The countdown is copied into the document, so consults use it up there and the
        // configured outcome stays intact.
        c.consultasProcessando = c.destino.consultasProcessando;
        // A rejected CT-e gets no protocol, date or XML, while a denied one gets all three.
        if (c.destino.tipo != T::Rejeitada) {
            // A 3 followed by the counter padded to 14 digits: counter 1 gives 300000000000001.
            // Cancellations draw on the same counter.
            c.protocolo = QStringLiteral("3%1").arg(++protocoloCTe_, 14, 10, QLatin1Char('0'));
            // A test can override this date for the reply line; the protocol in the XML keeps the
            // fixed one.
            c.dataAutorizacao = c.destino.dataAutorizacao.value_or(kDataFaceCTe);
            const bool autorizada = c.destino.tipo == T::Autorizada;
            // The issuer's CNPJ is cut out of the access key, where it takes the 14 digits after
            // the state code (2) and the year and month (4).
            const QString documento = edoc::simulador::xmlDocumento(edoc::simulador::tipoCTe(), d, QStringLiteral("57"), d.chave.mid(6, 14),
                                                                   QStringLiteral("2"));
            c.xml = edoc::simulador::xmlProcessado(
                edoc::simulador::tipoCTe(), documento,
                edoc::simulador::xmlProtocolo(edoc::simulador::tipoCTe(), QStringLiteral("2"), d.chave, kDataXmlFaceCTe, c.protocolo,
                                              autorizada ? QStringLiteral("100") : QStringLiteral("301"), QStringLiteral("Autorizado")));
        }
        switch (c.destino.tipo) {
        case T::Autorizada:
            c.situacao = QStringLiteral("AUTORIZADA");
            c.cstat = QStringLiteral("100");
            c.motivo = QStringLiteral("Autorizado o uso do CT-e");
            break;
        case T::Denegada:
            c.situacao = QStringLiteral("DENEGADA");
            c.cstat = QStringLiteral("301");
            c.motivo = QStringLiteral("Uso Denegado: Irregularidade fiscal do emitente");
            break;
        case T::Rejeitada:
            c.situacao = QStringLiteral("REJEITADA");
            c.cstat = QStringLiteral("225");
            c.motivo = QStringLiteral("Rejeição: Falha no Schema XML do CT-e");
            break;
        }
        // Sending the same key again replaces the stored document, and with it an earlier
        // cancellation or discard.
        ctes_[d.chave] = c;
    }
    lotesCTe_.push_back(recebido);
    // The reply acknowledges the batch and says nothing of its documents, rejected ones included;
    // their results come from a consult.
    r.corpo = linha({QStringLiteral("OK"), QStringLiteral("Lote ") + lote.numeroLote + QStringLiteral(" recebido")}).toUtf8();
    return r;
}

QString FakeEdocServiceCTe::linhaCTe(const CTe& c, bool lote) const
{
    // Any value but zero counts as processing. The consults lower positive values alone, so a
    // negative one keeps the CT-e in processing for good.
    const bool processando = c.consultasProcessando != 0;
    // While processing, the code, reason and situation are replaced and the authorization date is
    // held back, but the protocol already shows.
    QStringList campos{c.protocolo,
                       c.chave,
                       processando ? QStringLiteral("105") : c.cstat,
                       processando ? QStringLiteral("Lote em processamento") : c.motivo,
                       processando ? QStringLiteral("ENVIADA") : c.situacao,
                       QStringLiteral("N"),
                       c.email,
                       c.dataCancelamento,
                       processando ? QString() : c.dataAutorizacao,
                       c.numero,
                       c.serie};
    // The batch form has 13 fields against 11 for a single key. Without XML the last one is left
    // empty and not dropped, so the number of columns stays the same.
    if (lote) {
        campos << c.protocoloCancelamento;
        campos << (c.destino.xmlNaLinha && !processando && !c.xml.isEmpty() ? cdata(c.xml) : QString());
    }
    return linha(campos);
}

RespostaHttp FakeEdocServiceCTe::consultaCTe(const PedidoHttp& p)
{
    if (auto recusa = recusaCookie(p))
        return *recusa;
    std::lock_guard lock(mutexCTe_);
    RespostaHttp r;
    // A batch filter takes precedence; the key is looked at when no batch is given.
    const QString lote = valorFiltroConsulta(p, QStringLiteral("lote="));
    if (!lote.isEmpty()) {
        QStringList linhas;
        for (auto& [chave, c] : ctes_) {
            if (c.lote != lote || c.descartada)
                continue;
            // The line is written before the countdown, so a value of 2 gives two replies in
            // processing and the result on the third.
            linhas << linhaCTe(c, true);
            if (c.consultasProcessando > 0)
                --c.consultasProcessando;
        }
        linhas << linhasExtrasCTe_;
        r.corpo = linhas.join(QStringLiteral("\r\n")).toUtf8();
        return r;
    }
    const auto it = ctes_.find(valorFiltroConsulta(p, QStringLiteral("chave=")));
    // An unknown or discarded key gets an empty body here, not an exception as in a cancellation.
    if (it == ctes_.end() || it->second.descartada)
        return r;
    // Asking for the cancellation XML returns before the countdown, so it does not bring the
    // result any nearer. Without a cancellation it answers with an exception.
    if (p.consulta.value(QStringLiteral("Campos")).compare(QLatin1String("xmlctecancelamento"), Qt::CaseInsensitive) == 0) {
        r.corpo = it->second.xmlCancelamento.isEmpty() ? excecao(kCTeNaoEncontrado, QStringLiteral("Sem cancelamento")).toUtf8()
                                                       : cdata(it->second.xmlCancelamento).toUtf8();
        return r;
    }
    r.corpo = linhaCTe(it->second, false).toUtf8();
    if (it->second.consultasProcessando > 0)
        --it->second.consultasProcessando;
    return r;
}

RespostaHttp FakeEdocServiceCTe::cancelaCTe(const PedidoHttp& p)
{
    if (auto recusa = recusaCookie(p))
        return *recusa;
    std::lock_guard lock(mutexCTe_);
    CancelamentoRecebido recebido;
    recebido.campos = p.formulario();
    // Recorded before the key is looked up, so tests also see the attempts made for unknown keys.
    cancelamentos_.push_back(recebido);
    RespostaHttp r;
    const auto it = ctes_.find(recebido.campos.value(QStringLiteral("ChaveNota")));
    if (it == ctes_.end()) {
        r.corpo = excecao(kCTeNaoEncontrado, QStringLiteral("CTe não foi encontrado")).toUtf8();
        return r;
    }
    // Drawn even when the configured code refuses the cancellation, because the reply line carries
    // it either way. If the counter stood at 1, this gives 400000000000002.
    const QString protocolo = QStringLiteral("4%1").arg(++protocoloCTe_, 14, 10, QLatin1Char('0'));
    if (codigoCancela_ == QLatin1String("101") || codigoCancela_ == QLatin1String("135")) {
        CTe& c = it->second;
        c.situacao = QStringLiteral("CANCELADA");
        // Stored as 101 for both accepted codes, while the reply below returns the code that was
        // configured.
        c.cstat = QStringLiteral("101");
        c.motivo = mensagemCancela_;
        c.protocoloCancelamento = protocolo;
        c.dataCancelamento = kDataFaceCTe;
        // Just enough of the event for a reader to find the key, the event type and the protocol.
        // A consult for the cancellation XML returns this text.
        c.xmlCancelamento = QStringLiteral("<procEventoCTe versao=\"4.00\"><eventoCTe><infEvento><chCTe>%1</chCTe><tpEvento>110111</tpEvento>"
                                           "</infEvento></eventoCTe><retEventoCTe><infEvento><nProt>%2</nProt></infEvento></retEventoCTe>"
                                           "</procEventoCTe>")
                                .arg(c.chave, protocolo);
    }
    r.corpo = linha({protocolo, codigoCancela_, mensagemCancela_}).toUtf8();
    return r;
}

} // namespace kavro::test
