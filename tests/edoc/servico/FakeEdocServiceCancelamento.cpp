// The cancellation roads of FakeEdocServiceDocumentosNFe.
#include "FakeEdocServiceDocumentosNFe.h"

namespace kavro::test {
namespace {

// Fixed text instead of the clock, so a test can compare a cancelled NF-e's date exactly.
const QString kDataCancelamentoFace = QStringLiteral("17/12/2026 11:00:00");

} // namespace

// Both values go in through one call of arg, which fills the two places in a single pass: a "%2"
// inside the key would stay as it is.
QString FakeEdocServiceDocumentosNFe::xmlCancelamento(const QString& chave, const QString& protocolo)
{
    return QStringLiteral("<procCancNFe versao=\"1.00\"><cancNFe><infCanc><chNFe>%1</chNFe><nProt>%2</nProt></infCanc></cancNFe>"
                          "</procCancNFe><sobra/>")
        .arg(chave, protocolo);
}

void FakeEdocServiceDocumentosNFe::ligaCancelamento()
{
    rota("POST", QStringLiteral("/ManagerAPIWeb/nfe/cancela"), [this](const PedidoHttp& p) {
        // The cookie is checked before anything is recorded, so a refused request leaves no entry
        // in cancelamentos_.
        if (auto recusa = recusaCookie(p))
            return *recusa;
        const QMap<QString, QString> form = p.formulario();
        const QString chave = form.value(QStringLiteral("ChaveNota"));
        RoteiroCancelamento roteiro;
        {
            // The script is copied out and the lock released at the end of this block, so
            // alteraNFe runs its lambda without mutexDocumentos_ held.
            std::lock_guard lock(mutexDocumentos_);
            cancelamentos_[QStringLiteral("/ManagerAPIWeb/nfe/cancela")].push_back(form);
            if (const auto it = roteirosCancelamento_.find(chave); it != roteirosCancelamento_.end())
                roteiro = it->second;
        }
        QString protocolo;
        // With cancela false the registry is not touched at all. Otherwise only an NF-e in
        // "AUTORIZADA" changes, and protocolo stays empty unless that change happens.
        const bool existe = roteiro.cancela && alteraNFe(chave, [&](NFe& n) {
            if (n.situacao != QLatin1String("AUTORIZADA"))
                return;
            n.situacao = QStringLiteral("CANCELADA");
            n.cstat = QStringLiteral("101");
            n.motivo = QStringLiteral("Cancelamento de NF-e homologado");
            // Number 42 gives "235260000000042": the ten fixed digits, then the number padded to
            // five. A number that toInt cannot read counts as 0.
            n.protocoloCancelamento = QStringLiteral("2352600000%1").arg(n.numero.toInt(), 5, 10, QLatin1Char('0'));
            n.dataCancelamento = kDataCancelamentoFace;
            n.xmlCancelamento = xmlCancelamento(chave, n.protocoloCancelamento);
            protocolo = n.protocoloCancelamento;
        });
        RespostaHttp r;
        // The scripted text comes first, but it replaces only the reply: the cancellation above
        // has already been made unless cancela is false.
        if (roteiro.resposta)
            r.corpo = roteiro.resposta->toUtf8();
        else if (!roteiro.cancela || existe)
            r.corpo = linha({protocolo, QStringLiteral("135"), QStringLiteral("Evento registrado e vinculado a NF-e")}).toUtf8();
        else
            r.corpo = excecao(QStringLiteral("EspdManNFeHandleNotFoundException"), QStringLiteral("Documento não encontrado")).toUtf8();
        return r;
    });
    rota("POST", QStringLiteral("/ManagerAPIWeb/nfse/cancela"), [this](const PedidoHttp& p) {
        if (auto recusa = recusaCookie(p))
            return *recusa;
        std::lock_guard lock(mutexDocumentos_);
        cancelamentos_[QStringLiteral("/ManagerAPIWeb/nfse/cancela")].push_back(p.formulario());
        RespostaHttp r;
        // The scripted text is not used up: it answers each request until respondeCancelamentoNFSe
        // changes it.
        r.corpo = (respostaCancelamentoNFSe_.isEmpty() ? linha({QStringLiteral("OK"), QStringLiteral("100"), QStringLiteral("Cancelamento homologado")})
                                                       : respostaCancelamentoNFSe_)
                      .toUtf8();
        return r;
    });
}

// Replaces the key's earlier script whole, and stays in force for repeated requests.
void FakeEdocServiceDocumentosNFe::roteiroCancelamento(const QString& chave, const RoteiroCancelamento& roteiro)
{
    std::lock_guard lock(mutexDocumentos_);
    roteirosCancelamento_[chave] = roteiro;
}

void FakeEdocServiceDocumentosNFe::respondeCancelamentoNFSe(const QString& texto)
{
    std::lock_guard lock(mutexDocumentos_);
    respostaCancelamentoNFSe_ = texto;
}

std::vector<QMap<QString, QString>> FakeEdocServiceDocumentosNFe::cancelamentos(const QString& caminho) const
{
    std::lock_guard lock(mutexDocumentos_);
    // A find instead of operator[], which would add an entry and cannot be used in a const method.
    // A path that received nothing gives an empty list.
    const auto it = cancelamentos_.find(caminho);
    return it == cancelamentos_.end() ? std::vector<QMap<QString, QString>>() : it->second;
}

} // namespace kavro::test
