#pragma once
// The service's roads of the NF-e it holds after the send: POST ".../nfe/email" (the encoded block
// read back into its fields, recorded; "OK," replies or the exception scripted for an address), GET
// ".../nfe/imprime" in both forms (the PDF form answers an address on the face itself, whose GET gives
// a one-page PDF naming the key; the printer form is recorded), ".../nfe/modo?ImprimirUnidadeTributada="
// recorded, POST ".../nfe/cancela" (the key's NF-e cancelled with a protocol, the date and its
// cancellation XML, the reply "protocol|135|message") and ".../nfse/cancela", each with its scripts.
#include "FakeEdocServiceNFe.h"

#include <QMap>
#include <optional>
#include <vector>

namespace kavro::test {

class FakeEdocServiceDocumentosNFe : public FakeEdocServiceNFe {
public:
    FakeEdocServiceDocumentosNFe();

    // --- E-mail: the fields of each request, in order.
    std::vector<QMap<QString, QString>> emails() const;
    // The requests to that address answer this text.
    void respondeEmail(const QString& endereco, const QString& texto);

    // --- Print
    // The PDF form of ".../nfe/imprime" for that key answers this text instead of the face's address.
    void respondeImpressaoNFe(const QString& chave, const QString& texto);
    QString enderecoPdf(const QString& chave) const;
    // The GETs of ".../nfe/imprime" and of the PDFs, in order.
    std::vector<PedidoHttp> impressoes() const;
    int downloadsPdf() const;
    // The values of ImprimirUnidadeTributada received; the next ones answer an exception when set.
    QStringList unidadesTributadas() const;
    void excecaoUnidadeTributada(bool excecao);

    // --- Cancellation
    struct RoteiroCancelamento {
        std::optional<QString> resposta;   // the reply instead of "protocol|135|message"
        bool cancela = true;               // the registry cancels the NF-e
    };
    void roteiroCancelamento(const QString& chave, const RoteiroCancelamento& roteiro);
    // The next ".../nfse/cancela" replies this text (empty: "OK|100|Cancelamento homologado").
    void respondeCancelamentoNFSe(const QString& texto);
    // The forms received on ".../nfe/cancela" or ".../nfse/cancela".
    std::vector<QMap<QString, QString>> cancelamentos(const QString& caminho) const;
    // The cancellation XML the service keeps (with a tail after its end, which the reader cuts).
    static QString xmlCancelamento(const QString& chave, const QString& protocolo);

private:
    void ligaEmail();
    void ligaImpressao();
    void ligaCancelamento();

    mutable std::mutex mutexDocumentos_;
    std::vector<QMap<QString, QString>> emails_;
    QMap<QString, QString> respostasEmail_;
    QMap<QString, QString> respostasImpressao_;
    std::vector<PedidoHttp> impressoes_;
    int downloadsPdf_ = 0;
    QStringList unidadesTributadas_;
    bool excecaoUnidadeTributada_ = false;
    std::map<QString, RoteiroCancelamento> roteirosCancelamento_;
    QString respostaCancelamentoNFSe_;
    std::map<QString, std::vector<QMap<QString, QString>>> cancelamentos_;
    QByteArray pdfModelo_;
};

} // namespace kavro::test
