/*
 * Plays the NF-e part of the fiscal-document service for tests, keeping batches, NF-e and scripted
 * answers in memory. A fate set for a key is copied into the NF-e when a batch carrying that key
 * is sent, so it must be set before the send. The send itself only answers that the batch was
 * received; the outcome is read later by consulting the batch or the key, and those consults are
 * what use up a scripted processing wait. The handlers and the test-side methods share the same
 * maps, each taking the one mutex first.
 */
#include "FakeEdocServiceNFe.h"

#include "edoc/simulator/LoteTx2.h"
#include "edoc/simulator/XmlSimulado.h"
#include "platform/core/ErrorHandler.h"

namespace kavro::test {
namespace {

// The same instant in two forms: this one goes in the consult line, the ISO one with its offset in
// the protocol XML. Change both together.
const QString kDataFace = QStringLiteral("17/12/2026 10:00:00");
const QString kDataXmlFace = QStringLiteral("2026-12-17T10:00:00-03:00");
const QString kNaoEncontrada = QStringLiteral("EspdManNFeHandleNotFoundException");

// The key's emission form (35th digit) "4": an EPEC NF-e.
bool chaveEpecFace(const QString& chave) { return chave.mid(34, 1) == QLatin1String("4"); }

} // namespace

// The shared route helpers capture the mutex and the maps by reference, so they work on this
// object's live state. The false passed to rotaXml makes a held NF-e without XML answer its empty
// XML instead of the exception, and textos leaves descartaSoConhecido false, so discarding an
// unknown key still answers OK.
FakeEdocServiceNFe::FakeEdocServiceNFe()
{
    rota("POST", QStringLiteral("/ManagerAPIWeb/nfe/envia"), [this](const PedidoHttp& p) { return envia(p); });
    rota("GET", QStringLiteral("/ManagerAPIWeb/nfe/consulta"), [this](const PedidoHttp& p) { return consulta(p); });
    const TextosDocumento textos{kNaoEncontrada, QStringLiteral("Documento não encontrado"), QStringLiteral("Documento descartado"),
                                 QStringLiteral("Documento resolvido")};
    rotaXml(QStringLiteral("/ManagerAPIWeb/nfe/xml"), mutexNFe_, nfes_, {QStringLiteral("ChaveNota")}, false, textos);
    rotasResolveDescarta(QStringLiteral("/ManagerAPIWeb/nfe/"), mutexNFe_, nfes_, chavesRecebidas_, respostasResolve_, textos);
}

void FakeEdocServiceNFe::defineDestino(const QString& chave, const Destino& destino)
{
    std::lock_guard lock(mutexNFe_);
    destinos_[chave] = destino;
}

// The NF-e gets no batch number, so only a consult by key finds it; a batch consult never lists
// it. It replaces whatever was held under the key.
void FakeEdocServiceNFe::registraAutorizada(const QString& chave, const QString& numero)
{
    std::lock_guard lock(mutexNFe_);
    NFe n;
    n.chave = chave;
    n.numero = numero;
    n.serie = QStringLiteral("1");
    n.situacao = QStringLiteral("AUTORIZADA");
    n.cstat = QStringLiteral("100");
    n.motivo = QStringLiteral("Autorizado o uso da NF-e");
    // A "1" followed by the counter padded to 14 digits: the first protocol of a new object is
    // 100000000000001.
    n.protocolo = QStringLiteral("1%1").arg(++protocolo_, 14, 10, QLatin1Char('0'));
    n.dataAutorizacao = kDataFace;
    n.xml = QStringLiteral("<nfeProc versao=\"4.00\"><NFe><infNFe Id=\"NFe%1\"/></NFe><protNFe><infProt><nProt>%2</nProt></infProt></protNFe>"
                           "</nfeProc>")
                .arg(chave, n.protocolo);
    nfes_[chave] = n;
}

std::optional<FakeEdocServiceNFe::NFe> FakeEdocServiceNFe::nfe(const QString& chave) const
{
    std::lock_guard lock(mutexNFe_);
    const auto it = nfes_.find(chave);
    if (it == nfes_.end())
        return std::nullopt;
    return it->second;
}

// The callback runs with the mutex held, and that mutex is not recursive: it must not call nfe(),
// lotes() or any other method here that locks.
bool FakeEdocServiceNFe::alteraNFe(const QString& chave, const std::function<void(NFe&)>& altera)
{
    std::lock_guard lock(mutexNFe_);
    const auto it = nfes_.find(chave);
    if (it == nfes_.end())
        return false;
    altera(it->second);
    return true;
}

std::vector<FakeEdocServiceNFe::Lote> FakeEdocServiceNFe::lotes() const
{
    std::lock_guard lock(mutexNFe_);
    return lotes_;
}

// The path must be the full one the route was registered with, such as
// "/ManagerAPIWeb/nfe/resolve"; any other gives an empty list.
QStringList FakeEdocServiceNFe::chavesRecebidas(const QString& caminho) const
{
    std::lock_guard lock(mutexNFe_);
    const auto it = chavesRecebidas_.find(caminho);
    return it == chavesRecebidas_.end() ? QStringList() : it->second;
}

// Each text serves one resolve, whatever its key, and leaves the document as it was.
void FakeEdocServiceNFe::respondeResolve(const QString& texto)
{
    std::lock_guard lock(mutexNFe_);
    respostasResolve_.push_back(texto);
}

// Unlike the resolve answers, the line is not used up: every later batch consult repeats it.
void FakeEdocServiceNFe::acrescentaLinhaLote(const QString& l)
{
    std::lock_guard lock(mutexNFe_);
    linhasExtras_ << l;
}

RespostaHttp FakeEdocServiceNFe::envia(const PedidoHttp& p)
{
    if (auto recusa = recusaCookie(p))
        return *recusa;
    std::lock_guard lock(mutexNFe_);
    RespostaHttp r;
    Lote recebido;
    recebido.texto = p.formulario().value(QStringLiteral("arquivo"));
    edoc::simulador::LoteTx2 lote;
    try {
        lote = edoc::simulador::leLoteTx2(recebido.texto);
    } catch (const std::exception& e) {
        // An unreadable batch is still recorded, with its text only, so a test can see what was
        // sent; no NF-e is stored.
        lotes_.push_back(recebido);
        r.corpo = excecao(QStringLiteral("EspdManNFeTx2Exception"), exceptionMessage(e)).toUtf8();
        return r;
    }
    recebido.numero = lote.numeroLote;
    recebido.formatoTx2 = lote.formatoTx2;
    recebido.ignorarModo = lote.ignorarModo;
    for (const edoc::simulador::DocumentoTx2& d : lote.documentos) {
        recebido.chaves << d.chave;
        NFe n;
        n.chave = d.chave;
        n.numero = d.numero;
        n.serie = d.serie;
        n.lote = lote.numeroLote;
        n.ignorarModo = lote.ignorarModo;
        n.destino = destinos_.count(d.chave) ? destinos_.at(d.chave) : Destino{};
        n.consultasProcessando = n.destino.consultasProcessando;
        using T = Destino::Tipo;
        // A local copy, so the fate kept in the NF-e still says Registrada when the ignored mode
        // turns it into an authorisation.
        T tipo = n.destino.tipo;
        // the contingency registration is sent to the authority when the mode is ignored
        if (tipo == T::Registrada && lote.ignorarModo)
            tipo = T::Autorizada;
        // The scripted motive counts only while the scripted type does: a Registrada sent as
        // Autorizada drops its contingency motive and takes the usual authorised one.
        const auto estado = [&](const char* situacao, const char* cstat, const QString& motivo) {
            n.situacao = QLatin1String(situacao);
            n.cstat = QLatin1String(cstat);
            n.motivo = n.destino.motivo.isEmpty() || tipo != n.destino.tipo ? motivo : n.destino.motivo;
        };
        // A cancelled NF-e was authorised first, so it also needs a protocol and processed XML.
        // That XML keeps status 100 while its consult line says 101.
        const bool autorizada = tipo == T::Autorizada || tipo == T::Cancelada;
        if (autorizada || tipo == T::Denegada) {
            n.protocolo = QStringLiteral("1%1").arg(++protocolo_, 14, 10, QLatin1Char('0'));
            n.dataAutorizacao = kDataFace;
            // Characters 7 to 20 of the access key are the issuer's CNPJ.
            const QString documento = edoc::simulador::xmlDocumento(edoc::simulador::tipoNFe(), d, QStringLiteral("55"), d.chave.mid(6, 14),
                                                                   QStringLiteral("2"));
            const QString cstat = autorizada ? QStringLiteral("100") : QStringLiteral("301");
            n.xml = edoc::simulador::xmlProcessado(edoc::simulador::tipoNFe(), documento,
                                                   edoc::simulador::xmlProtocolo(edoc::simulador::tipoNFe(), QStringLiteral("2"), d.chave,
                                                                                 kDataXmlFace, n.protocolo, cstat, QStringLiteral("Autorizado")));
        }
        switch (tipo) {
        case T::Autorizada: estado("AUTORIZADA", "100", QStringLiteral("Autorizado o uso da NF-e")); break;
        case T::Denegada: estado("DENEGADA", "301", QStringLiteral("Uso Denegado: Irregularidade fiscal do emitente")); break;
        case T::Rejeitada:
            // The status follows the scripted motive: one containing "Duplicidade", in any case,
            // gives 204; any other, or none, gives 225.
            estado("REJEITADA", n.destino.motivo.contains(QLatin1String("Duplicidade"), Qt::CaseInsensitive) ? "204" : "225",
                   QStringLiteral("Rejeição: Falha no Schema XML"));
            break;
        case T::Recebida: estado("RECEBIDA", "103", QStringLiteral("Lote recebido com sucesso")); break;
        case T::Enviada: estado("ENVIADA", "103", QStringLiteral("Documento enviado")); break;
        case T::Registrada:
            estado("REGISTRADA", "124", chaveEpecFace(d.chave) ? QStringLiteral("EPEC RECEBIDO pelo Sistema de Registro de Eventos")
                                                               : QStringLiteral("REGISTRADA em contingência 999"));
            break;
        case T::Cancelada:
            estado("CANCELADA", "101", QStringLiteral("Cancelamento de NF-e homologado"));
            // The counter is shared with authorisations, so a cancelled NF-e takes two numbers:
            // sent first, it gets 100000000000001 and then 200000000000002.
            n.protocoloCancelamento = QStringLiteral("2%1").arg(++protocolo_, 14, 10, QLatin1Char('0'));
            n.dataCancelamento = kDataFace;
            n.xmlCancelamento = QStringLiteral("<procCancNFe versao=\"1.00\"><cancNFe><infCanc><chNFe>%1</chNFe><nProt>%2</nProt></infCanc>"
                                               "</cancNFe></procCancNFe>")
                                    .arg(d.chave, n.protocoloCancelamento);
            break;
        }
        // Sending a key again replaces its NF-e whole, which also clears a discard and restarts
        // the processing wait.
        nfes_[d.chave] = n;
    }
    lotes_.push_back(recebido);
    r.corpo = linha({QStringLiteral("OK"), QStringLiteral("Lote ") + lote.numeroLote + QStringLiteral(" recebido")}).toUtf8();
    return r;
}

// Only positive counts go down. With 2, two consults answer as processing and the third gives the
// real state; -1 never moves, so it stays processing until a resolve sets it to 0.
void FakeEdocServiceNFe::avancaProcessamento(NFe& n)
{
    if (n.consultasProcessando > 0)
        --n.consultasProcessando;
}

// Takes no lock, since consulta calls it with the mutex already held. Any count other than 0,
// negative included, shows as processing.
QString FakeEdocServiceNFe::linhaNFe(const NFe& n, bool comXml) const
{
    const bool processando = n.consultasProcessando != 0;
    QStringList campos{n.protocolo,
                       n.chave,
                       processando ? QStringLiteral("105") : n.cstat,
                       processando ? QStringLiteral("Lote em processamento") : n.motivo,
                       processando ? QStringLiteral("ENVIADA") : n.situacao,
                       QStringLiteral("N"),
                       QString(),
                       n.dataCancelamento,
                       processando ? QString() : n.dataAutorizacao,
                       n.numero,
                       n.serie,
                       n.protocoloCancelamento};
    // The thirteenth field is added even when there is no XML to show, so the batch line keeps its
    // field count.
    if (comXml)
        campos << (n.destino.xmlNaLinha && !processando && !n.xml.isEmpty() ? cdata(n.xml)
                                                                             : QString());
    return linha(campos);
}

RespostaHttp FakeEdocServiceNFe::consulta(const PedidoHttp& p)
{
    if (auto recusa = recusaCookie(p))
        return *recusa;
    std::lock_guard lock(mutexNFe_);
    RespostaHttp r;
    const QString campos = p.consulta.value(QStringLiteral("Campos")).toLower();
    const QString lote = valorFiltroConsulta(p, QStringLiteral("lote="));
    if (!lote.isEmpty()) {
        QStringList linhas;
        // Lines come out in key order, the map's, not in the order the batch listed them.
        for (auto& [chave, n] : nfes_) {
            if (n.lote != lote || n.descartada || n.destino.semLinhaNoLote)
                continue;
            // The line must be built before the count goes down; otherwise a wait of 1 would never
            // be seen.
            linhas << linhaNFe(n, true);
            avancaProcessamento(n);
        }
        // Added even when no NF-e matches the batch number.
        linhas << linhasExtras_;
        r.corpo = linhas.join(QStringLiteral("\r\n")).toUtf8();
        return r;
    }
    const QString chave = valorFiltroConsulta(p, QStringLiteral("chave="));
    // An unknown or discarded key leaves the body unset here, instead of the exception the resolve
    // and XML routes give.
    const auto it = nfes_.find(chave);
    if (it == nfes_.end() || it->second.descartada)
        return r;
    // Compared in lower case because campos was lowered above. This answer returns before the
    // count goes down, so it does not use up a processing consult.
    if (campos == QLatin1String("xmlcancdestinatario")) {
        r.corpo = it->second.xmlCancelamento.isEmpty() ? excecao(kNaoEncontrada, QStringLiteral("Sem cancelamento")).toUtf8()
                                                       : cdata(it->second.xmlCancelamento).toUtf8();
        return r;
    }
    r.corpo = linhaNFe(it->second, false).toUtf8();
    avancaProcessamento(it->second);
    return r;
}

} // namespace kavro::test
