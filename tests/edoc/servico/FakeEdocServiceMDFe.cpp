/*
 * Plays the MDF-e side of the service: it reads TX2 batches, keeps one entry per key and answers
 * consults and events from it. A send creates the entry with the fate scripted for its key, and
 * later events move it to another state that the consult then reports. Scripted replies are looked
 * at before the registry and are used once, so a test can force an answer for one request and get
 * the normal rules again on the next. mutexMDFe_ guards all of this, and the private helpers that
 * change an entry expect their caller to hold it. Fates must be set before the send they are meant
 * for.
 */
#include "FakeEdocServiceMDFe.h"

#include "edoc/simulator/LoteTx2.h"
#include "edoc/simulator/XmlSimulado.h"
#include "platform/core/ErrorHandler.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>

namespace kavro::test {
namespace {

// One fixed date for authorisation, cancellation and closing, so the consulted fields can be
// compared exactly.
const QString kDataFaceMDFe = QStringLiteral("17/12/2026 10:00:00");
const QString kNaoEncontradaFaceMDFe = QStringLiteral("EspdManCTeHandleNotFoundException");

QByteArray pdfFaceMDFe(const QString& texto)
{
    QByteArray dados;
    QBuffer buffer(&dados);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the painter and then the writer before the bytes are returned.
        // Without it the PDF could be returned before its end was written.
        QPdfWriter pdf(&buffer);
        QPainter pintor(&pdf);
        pintor.drawText(200, 200, texto);
    }
    return dados;
}

} // namespace

FakeEdocServiceMDFe::FakeEdocServiceMDFe()
{
    rota("POST", QStringLiteral("/ManagerAPIWeb/mdfe/envia"), [this](const PedidoHttp& p) { return envia(p); });
    rota("GET", QStringLiteral("/ManagerAPIWeb/mdfe/consulta"), [this](const PedidoHttp& p) { return consulta(p); });
    for (const char* nome : {"resolve", "descarta", "cancela", "encerra", "email"}) {
        const QString caminho = QStringLiteral("/ManagerAPIWeb/mdfe/") + QLatin1String(nome);
        // Each lambda keeps its own copy of the path, because the loop variable is gone when a
        // request arrives. The shared handler uses that path to tell the events apart.
        rota("POST", caminho, [this, caminho](const PedidoHttp& p) { return evento(caminho, p); });
    }
    rota("GET", QStringLiteral("/ManagerAPIWeb/mdfe/status"), [this](const PedidoHttp& p) {
        if (auto recusa = recusaCookie(p))
            return *recusa;
        RespostaHttp r;
        r.corpo = textoStatus(QStringLiteral("mdfe"), QString()).toUtf8();
        return r;
    });
    rota("GET", QStringLiteral("/ManagerAPIWeb/mdfe/xml"), [this](const PedidoHttp& p) {
        if (auto recusa = recusaCookie(p))
            return *recusa;
        std::lock_guard lock(mutexMDFe_);
        RespostaHttp r;
        const auto it = mdfes_.find(p.consulta.value(QStringLiteral("ChaveNota")));
        // An entry without XML, such as one still processing, answers like an unknown key. The
        // descartada flag is not looked at here, unlike in the consult.
        r.corpo = (it == mdfes_.end() || it->second.xml.isEmpty() ? excecao(kNaoEncontradaFaceMDFe, QStringLiteral("Documento não encontrado"))
                                                                  : it->second.xml)
                      .toUtf8();
        return r;
    });
    rota("GET", QStringLiteral("/ManagerAPIWeb/mdfe/imprime"), [this](const PedidoHttp& p) {
        if (auto recusa = recusaCookie(p))
            return *recusa;
        std::lock_guard lock(mutexMDFe_);
        RespostaHttp r;
        const QString chave = p.consulta.value(QStringLiteral("ChaveNota"));
        if (!mdfes_.count(chave))
            r.corpo = excecao(kNaoEncontradaFaceMDFe, QStringLiteral("Documento não encontrado")).toUtf8();
        else if (p.consulta.value(QStringLiteral("Url")) == QLatin1String("1"))
            r.corpo = (enderecoImpressao_.isEmpty() ? url() + QStringLiteral("/ManagerAPIWeb/mdfe/pdf?ChaveNota=") + chave : enderecoImpressao_)
                          .toUtf8();
        else
            r.corpo = linha({QStringLiteral("OK"), QStringLiteral("Impresso")}).toUtf8();
        return r;
    });
    // made here, on the test's thread; every DAMDFE is this page
    rota("GET", QStringLiteral("/ManagerAPIWeb/mdfe/pdf"), [pdf = pdfFaceMDFe(QStringLiteral("DAMDFE"))](const PedidoHttp&) {
        RespostaHttp r;
        r.tipo = "application/pdf";
        r.corpo = pdf;
        return r;
    });
}

// The caller must hold mutexMDFe_, since the counter is shared by authorisations, cancellations
// and closings. A count of 1 gives "900000000000001": the 9, then the count padded to fourteen
// digits.
QString FakeEdocServiceMDFe::novoProtocolo() { return QStringLiteral("9%1").arg(++protocolo_, 14, 10, QLatin1Char('0')); }

// Read only when the key is next sent. An entry already in the registry keeps its state.
void FakeEdocServiceMDFe::defineDestinoMDFe(const QString& chave, MDFe::Destino destino)
{
    std::lock_guard lock(mutexMDFe_);
    destinos_[chave] = destino;
}

// Puts an MDF-e in the registry without a send, replacing any entry of the same key. It starts
// with authorised data whatever the state asked for, so a cancelled or closed one has both its
// authorisation protocol and the later one.
void FakeEdocServiceMDFe::registraMDFe(const QString& chave, const QString& numero, const QString& situacao)
{
    std::lock_guard lock(mutexMDFe_);
    MDFe m;
    m.chave = chave;
    m.numero = numero;
    m.serie = QStringLiteral("1");
    m.situacao = situacao;
    m.cstat = QStringLiteral("100");
    m.motivo = QStringLiteral("Autorizado o uso do MDF-e");
    m.protocolo = novoProtocolo();
    m.dataAutorizacao = kDataFaceMDFe;
    m.xml = QStringLiteral("<mdfeProc versao=\"3.00\"><MDFe><infMDFe Id=\"MDFe%1\"/></MDFe></mdfeProc>").arg(chave);
    // These run after the key is set, because the cancellation XML is built from it, and they
    // overwrite the code and message given above.
    if (situacao == QLatin1String("CANCELADA"))
        cancela(m);
    else if (situacao == QLatin1String("ENCERRADA"))
        encerra(m);
    mdfes_[chave] = m;
}

std::optional<FakeEdocServiceMDFe::MDFe> FakeEdocServiceMDFe::mdfe(const QString& chave) const
{
    std::lock_guard lock(mutexMDFe_);
    const auto it = mdfes_.find(chave);
    return it == mdfes_.end() ? std::nullopt : std::optional<MDFe>(it->second);
}

QStringList FakeEdocServiceMDFe::lotesMDFe() const
{
    std::lock_guard lock(mutexMDFe_);
    return lotes_;
}

std::vector<FakeEdocServiceMDFe::Pedido> FakeEdocServiceMDFe::pedidosMDFe(const QString& caminho) const
{
    std::lock_guard lock(mutexMDFe_);
    const auto it = pedidos_.find(caminho);
    return it == pedidos_.end() ? std::vector<Pedido>{} : it->second;
}

// Adds to the end of the path's queue, so several texts for one key are given in the order they
// were added. An empty key fits the next request of any key.
void FakeEdocServiceMDFe::respondeMDFe(const QString& caminho, const QString& texto, const QString& chave)
{
    std::lock_guard lock(mutexMDFe_);
    respostas_[caminho].emplace_back(chave, texto);
}

void FakeEdocServiceMDFe::respondeConsultaMDFe(const QString& chave, const QString& campos, const QString& texto)
{
    std::lock_guard lock(mutexMDFe_);
    consultasRoteiro_.push_back({chave, campos, texto});
}

// Needs the lock held and m.chave filled. It does not look at the current state, so the caller
// decides whether a cancellation applies; the authorisation protocol, date and XML are kept.
void FakeEdocServiceMDFe::cancela(MDFe& m)
{
    m.situacao = QStringLiteral("CANCELADA");
    m.cstat = QStringLiteral("135");
    m.motivo = QStringLiteral("Cancelamento de MDF-e homologado");
    m.protocoloCancelamento = novoProtocolo();
    m.dataCancelamento = kDataFaceMDFe;
    m.xmlCancelamento = QStringLiteral("<procCancMDFe><chMDFe>%1</chMDFe><nProt>%2</nProt></procCancMDFe>").arg(m.chave, m.protocoloCancelamento);
}

// Works like the cancellation, with its own protocol and date fields, but makes no XML.
void FakeEdocServiceMDFe::encerra(MDFe& m)
{
    m.situacao = QStringLiteral("ENCERRADA");
    m.cstat = QStringLiteral("135");
    m.motivo = QStringLiteral("Encerramento de MDF-e homologado");
    m.protocoloEncerramento = novoProtocolo();
    m.dataEncerramento = kDataFaceMDFe;
}

void FakeEdocServiceMDFe::respondeImpressaoMDFe(const QString& endereco)
{
    std::lock_guard lock(mutexMDFe_);
    enderecoImpressao_ = endereco;
}

RespostaHttp FakeEdocServiceMDFe::envia(const PedidoHttp& p)
{
    if (auto recusa = recusaCookie(p))
        return *recusa;
    // The mode is read before mutexMDFe_ is taken, so the call to modo is not made under this
    // class's lock.
    const bool contingencia = modo(QStringLiteral("mdfe")).toUpper() == QLatin1String("CONTINGENCIA");
    std::lock_guard lock(mutexMDFe_);
    RespostaHttp r;
    const QString texto = p.formulario().value(QStringLiteral("arquivo"));
    // Recorded before the reading, so a batch that fails to parse is still seen by lotesMDFe and
    // still takes a number: after one bad batch, the next is "2".
    lotes_ << texto;
    edoc::simulador::LoteTx2 lote;
    try {
        lote = edoc::simulador::leLoteTx2(texto);
    } catch (const std::exception& e) {
        // A batch that cannot be read is refused whole: no document of it reaches the registry.
        r.corpo = excecao(QStringLiteral("EspdManMDFeTx2Exception"), exceptionMessage(e)).toUtf8();
        return r;
    }
    const QString numeroLote = QString::number(lotes_.size());
    QStringList linhas;
    for (const edoc::simulador::DocumentoTx2& d : lote.documentos) {
        MDFe m;
        m.chave = d.chave;
        m.numero = d.numero;
        m.serie = d.serie;
        m.lote = numeroLote;
        // A key with no scripted fate is authorised.
        m.destino = destinos_.count(d.chave) ? destinos_.at(d.chave) : MDFe::Destino::Autorizada;
        using D = MDFe::Destino;
        // The reasons have accents and are decoded as UTF-8; the state and code are plain ASCII,
        // so Latin-1 is enough for them.
        const auto estado = [&m](const char* situacao, const char* cstat, const char* motivo) {
            m.situacao = QLatin1String(situacao);
            m.cstat = QLatin1String(cstat);
            m.motivo = QString::fromUtf8(motivo);
        };
        // Contingency overrides the scripted fate: the document is only registered, without
        // protocol or XML, and its line begins with the key instead of the batch number. A later
        // resolve authorises it.
        if (contingencia) {
            estado("REGISTRADA", "999", "MDF-e registrado em contingência");
            linhas << linha({d.chave, QStringLiteral("999"), QStringLiteral("MDFe registrado em CONTINGÊNCIA")});
        } else {
            switch (m.destino) {
            case D::Autorizada: estado("AUTORIZADA", "100", "Autorizado o uso do MDF-e"); break;
            case D::Denegada: estado("DENEGADA", "301", "Uso Denegado"); break;
            case D::Rejeitada: estado("REJEITADA", "225", "Rejeição: Falha no Schema XML"); break;
            case D::Processando: estado("ENVIADA", "103", "Lote em processamento"); break;
            // These two begin as authorised so that they get a protocol and XML below; the final
            // state is applied after that.
            case D::Cancelada:
            case D::Encerrada: estado("AUTORIZADA", "100", "Autorizado o uso do MDF-e"); break;
            }
            // The reply says only that the document was received, even for a rejected one. Its
            // fate is learnt through the consult.
            linhas << linha({numeroLote, d.chave, QStringLiteral("Recebido")});
        }
        // Only authorised and denied documents get a protocol and processed XML. Rejected,
        // processing and contingency ones keep those fields empty.
        if (m.situacao == QLatin1String("AUTORIZADA") || m.situacao == QLatin1String("DENEGADA")) {
            m.protocolo = novoProtocolo();
            m.dataAutorizacao = kDataFaceMDFe;
            // Characters 7 to 20 of the access key are the issuer's CNPJ, after two digits of
            // state and four of year and month.
            const QString documento = edoc::simulador::xmlDocumento(edoc::simulador::tipoMDFe(), d, QStringLiteral("58"), d.chave.mid(6, 14),
                                                                   QStringLiteral("2"));
            m.xml = edoc::simulador::xmlProcessado(edoc::simulador::tipoMDFe(), documento,
                                                   edoc::simulador::xmlProtocolo(edoc::simulador::tipoMDFe(), QStringLiteral("2"), d.chave,
                                                                                 QStringLiteral("2026-12-17T10:00:00-03:00"), m.protocolo, m.cstat,
                                                                                 m.motivo));
        }
        // Done after the XML is built. Earlier, the protocol inside the authorised XML would carry
        // code 135 instead of 100.
        if (m.destino == MDFe::Destino::Cancelada && !contingencia)
            cancela(m);
        if (m.destino == MDFe::Destino::Encerrada && !contingencia)
            encerra(m);
        // Sending a key again replaces its whole entry, earlier events included.
        mdfes_[d.chave] = m;
    }
    r.corpo = linhas.join(QStringLiteral("\r\n")).toUtf8();
    return r;
}

// Names are compared without case or outer spaces, so " CStat" finds cstat. An unknown name gives
// an empty value rather than being skipped, which keeps the later columns in their places.
QString FakeEdocServiceMDFe::campoMDFe(const MDFe& m, const QString& nome) const
{
    const QString n = nome.trimmed().toLower();
    if (n == QLatin1String("nprotenvio")) return m.protocolo;
    if (n == QLatin1String("chave")) return m.chave;
    if (n == QLatin1String("cstat")) return m.cstat;
    if (n == QLatin1String("motivo")) return m.motivo;
    if (n == QLatin1String("situacao")) return m.situacao;
    // A fixed answer: it stays "N" even after an e-mail request for the key.
    if (n == QLatin1String("envemail")) return QStringLiteral("N");
    if (n == QLatin1String("dtcancelamento")) return m.dataCancelamento;
    if (n == QLatin1String("dtautorizacao")) return m.dataAutorizacao;
    if (n == QLatin1String("nmdf")) return m.numero;
    if (n == QLatin1String("serie")) return m.serie;
    if (n == QLatin1String("nprotcanc")) return m.protocoloCancelamento;
    if (n == QLatin1String("dtencerramento")) return m.dataEncerramento;
    if (n == QLatin1String("nprotenc")) return m.protocoloEncerramento;
    if (n == QLatin1String("nlote")) return m.lote;
    return {};
}

RespostaHttp FakeEdocServiceMDFe::consulta(const PedidoHttp& p)
{
    if (auto recusa = recusaCookie(p))
        return *recusa;
    std::lock_guard lock(mutexMDFe_);
    RespostaHttp r;
    const QString campos = p.consulta.value(QStringLiteral("Campos"));
    const QString chave = valorFiltroConsulta(p, QStringLiteral("chave="));
    for (auto roteiro = consultasRoteiro_.begin(); roteiro != consultasRoteiro_.end(); ++roteiro)
        if (roteiro->chave == chave && campos.startsWith(roteiro->campos)) {
            r.corpo = roteiro->texto.toUtf8();
            // The erase makes the iterator invalid, so the loop must be left at once. Scripts come
            // before the registry and can therefore answer for a key it does not hold.
            consultasRoteiro_.erase(roteiro);
            return r;
        }
    const auto it = mdfes_.find(chave);
    // An unknown or discarded key gets an empty body here, not the exception text the event roads
    // use.
    if (it == mdfes_.end() || it->second.descartada)
        return r;
    MDFe& m = it->second;
    const QString lista = campos.toLower();
    // The XML is given only when it is the sole field asked for. In a list such as "situacao,xml"
    // the second column comes out empty.
    if (lista == QLatin1String("xml")) {
        r.corpo = (m.xml.isEmpty() ? excecao(kNaoEncontradaFaceMDFe, QStringLiteral("Sem XML")) : m.xml).toUtf8();
        return r;
    }
    if (lista == QLatin1String("xmlcancdestinatario")) {
        // The cancellation XML goes through cdata, while the authorised XML above is returned
        // bare.
        r.corpo = (m.xmlCancelamento.isEmpty() ? excecao(kNaoEncontradaFaceMDFe, QStringLiteral("Sem cancelamento"))
                                               : cdata(m.xmlCancelamento))
                      .toUtf8();
        return r;
    }
    QStringList valores;
    // The values follow the order of the request: "cstat,situacao" on an authorised MDF-e gives
    // 100 and then AUTORIZADA.
    for (const QString& nome : campos.split(QLatin1Char(',')))
        valores << campoMDFe(m, nome);
    r.corpo = linha(valores).toUtf8();
    return r;
}

RespostaHttp FakeEdocServiceMDFe::evento(const QString& caminho, const PedidoHttp& p)
{
    if (auto recusa = recusaCookie(p))
        return *recusa;
    std::lock_guard lock(mutexMDFe_);
    Pedido pedido;
    pedido.caminho = caminho;
    pedido.corpo = QString::fromUtf8(p.corpo);
    if (caminho.endsWith(QLatin1String("/email"))) {
        // the encoded block: lines of name=value
        QByteArray codificado = p.corpo;
        // Plus signs are turned into spaces before the percent decoding, so an encoded plus in a
        // value survives.
        const QString bloco = QUrl::fromPercentEncoding(codificado.replace('+', ' '));
        for (const QString& l : bloco.split(QStringLiteral("\r\n"))) {
            const qsizetype i = l.indexOf(QLatin1Char('='));
            if (i > 0)
                pedido.campos.insert(l.left(i), l.mid(i + 1));
        }
    } else {
        pedido.campos = p.formulario();
    }
    // Recorded before any reply is chosen, so requests met by a script or by an exception are also
    // listed.
    pedidos_[caminho].push_back(pedido);
    RespostaHttp r;
    // The form may spell the key's field with a small or a capital first letter; the small one
    // wins when both are present.
    const QString chave = pedido.campos.value(QStringLiteral("chaveNota"), pedido.campos.value(QStringLiteral("ChaveNota")));
    auto& fila = respostas_[caminho];
    for (auto roteiro = fila.begin(); roteiro != fila.end(); ++roteiro)
        if (roteiro->first.isEmpty() || roteiro->first == chave) {
            r.corpo = roteiro->second.toUtf8();
            fila.erase(roteiro);
            return r;
        }
    const auto it = mdfes_.find(chave);
    const bool conhecida = it != mdfes_.end() && !it->second.descartada;
    // E-mail and discard are handled before the test for a known key, so both answer success for a
    // key the registry does not hold.
    if (caminho.endsWith(QLatin1String("/email"))) {
        r.corpo = QStringLiteral("Email enviado com sucesso").toUtf8();
    } else if (caminho.endsWith(QLatin1String("/descarta"))) {
        if (it != mdfes_.end())
            it->second.descartada = true;
        r.corpo = linha({QStringLiteral("OK"), QStringLiteral("Documento descartado")}).toUtf8();
    } else if (!conhecida) {
        r.corpo = excecao(kNaoEncontradaFaceMDFe, QStringLiteral("Documento não encontrado")).toUtf8();
    } else if (caminho.endsWith(QLatin1String("/resolve"))) {
        MDFe& m = it->second;
        // Only a document still waiting or registered in contingency is authorised, with a new
        // protocol. In any other state the reply is the same and the entry is left unchanged.
        if (m.situacao == QLatin1String("ENVIADA") || m.situacao == QLatin1String("REGISTRADA")) {
            m.situacao = QStringLiteral("AUTORIZADA");
            m.cstat = QStringLiteral("100");
            m.motivo = QStringLiteral("Autorizado o uso do MDF-e");
            m.protocolo = novoProtocolo();
            m.dataAutorizacao = kDataFaceMDFe;
            m.xml = QStringLiteral("<mdfeProc versao=\"3.00\"><MDFe><infMDFe Id=\"MDFe%1\"/></MDFe></mdfeProc>").arg(chave);
        }
        r.corpo = linha({QStringLiteral("OK"), QStringLiteral("Documento resolvido")}).toUtf8();
    } else if (caminho.endsWith(QLatin1String("/cancela"))) {
        // The change comes first because the reply carries the protocol it creates. Repeating the
        // request gives a new protocol each time.
        cancela(it->second);
        r.corpo = linha({it->second.protocoloCancelamento, QStringLiteral("135"), QStringLiteral("Evento registrado e vinculado a MDF-e")}).toUtf8();
    } else if (caminho.endsWith(QLatin1String("/encerra"))) {
        // As with the cancellation, no earlier state is required, so a cancelled MDF-e would
        // become closed.
        encerra(it->second);
        r.corpo = linha({it->second.protocoloEncerramento, QStringLiteral("135"), QStringLiteral("Encerramento homologado")}).toUtf8();
    }
    return r;
}

} // namespace kavro::test
