/*
 * Answers the e-mail, print and print-setting requests for NF-e, recording what arrives so that a
 * test can read it back. The constructor registers the routes, whose handlers run later for each
 * request and share the recorded lists and scripted replies with the test's own calls.
 * mutexDocumentos_ guards that shared state, and the readers return copies made under it. The
 * scripts stay in force until replaced, so they may be set once for several requests.
 */
#include "FakeEdocServiceDocumentosNFe.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>

namespace kavro::test {
namespace {

// The encoded block of the e-mail paths read back into its name=value lines.
QMap<QString, QString> camposBlocoFace(QByteArray corpo)
{
    // The plus signs become spaces before the percent decoding. In the other order a "%2B" would
    // first turn into a real plus and then be lost as a space.
    const QString texto = QUrl::fromPercentEncoding(corpo.replace('+', ' '));
    QMap<QString, QString> campos;
    for (const QString& l : texto.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const int i = int(l.indexOf(QLatin1Char('=')));
        // Only the first equals sign splits, so "a=b=c" gives "a" the value "b=c". Lines with no
        // name or no equals sign are dropped, and a repeated name keeps its last value.
        if (i > 0)
            campos.insert(l.left(i), l.mid(i + 1));
    }
    return campos;
}

QByteArray pdfUmaPaginaFace()
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter escritor(&buffer);
    QPainter pintor(&escritor);
    pintor.drawText(100, 100, QStringLiteral("DANFE"));
    // Ending the painter writes the close of the PDF into the buffer. It must happen before the
    // return, or the bytes could be taken while still incomplete.
    pintor.end();
    return pdf;
}

} // namespace

FakeEdocServiceDocumentosNFe::FakeEdocServiceDocumentosNFe()
{
    ligaEmail();
    ligaImpressao();
    ligaCancelamento();
}

void FakeEdocServiceDocumentosNFe::ligaEmail()
{
    rota("POST", QStringLiteral("/ManagerAPIWeb/nfe/email"), [this](const PedidoHttp& p) {
        if (auto recusa = recusaCookie(p))
            return *recusa;
        std::lock_guard lock(mutexDocumentos_);
        const QMap<QString, QString> campos = camposBlocoFace(p.corpo);
        emails_.push_back(campos);
        RespostaHttp r;
        // The lookup is by the exact EmailDestinatario text as decoded, and an address without a
        // script gets the success reply.
        r.corpo = respostasEmail_.value(campos.value(QStringLiteral("EmailDestinatario")), QStringLiteral("OK,Email enviado com sucesso")).toUtf8();
        return r;
    });
}

std::vector<QMap<QString, QString>> FakeEdocServiceDocumentosNFe::emails() const
{
    std::lock_guard lock(mutexDocumentos_);
    return emails_;
}

void FakeEdocServiceDocumentosNFe::respondeEmail(const QString& endereco, const QString& texto)
{
    std::lock_guard lock(mutexDocumentos_);
    respostasEmail_.insert(endereco, texto);
}

void FakeEdocServiceDocumentosNFe::ligaImpressao()
{
    // Drawn once, before the route that serves it is registered, and the same bytes answer each
    // download.
    pdfModelo_ = pdfUmaPaginaFace();
    rota("GET", QStringLiteral("/ManagerAPIWeb/nfe/imprime"), [this](const PedidoHttp& p) {
        if (auto recusa = recusaCookie(p))
            return *recusa;
        std::lock_guard lock(mutexDocumentos_);
        // Both print forms are recorded here, and the PDF route adds to the same list, so a print
        // followed by its download leaves two entries.
        impressoes_.push_back(p);
        const QString chave = p.consulta.value(QStringLiteral("ChaveNota"));
        RespostaHttp r;
        if (p.consulta.value(QStringLiteral("ModoImpressao")) == QLatin1String("PDF"))
            r.corpo = respostasImpressao_.value(chave, url() + QStringLiteral("/ManagerAPIWeb/pdf?chave=") + chave).toUtf8();
        else
            r.corpo = "Impressao enviada";
        return r;
    });
    // This route asks for no cookie, so the address given by the print reply can be opened on its
    // own.
    rota("GET", QStringLiteral("/ManagerAPIWeb/pdf"), [this](const PedidoHttp& p) {
        std::lock_guard lock(mutexDocumentos_);
        impressoes_.push_back(p);
        ++downloadsPdf_;
        RespostaHttp r;
        r.corpo = pdfModelo_;
        r.tipo = "application/pdf";
        return r;
    });
    // The handler already registered is taken before the same path is registered again, and the
    // new lambda keeps its own copy. Reading it afterwards would make the lambda call itself.
    const Rota modo = rotaRegistrada("GET", QStringLiteral("/ManagerAPIWeb/nfe/modo"));
    rota("GET", QStringLiteral("/ManagerAPIWeb/nfe/modo"), [this, modo](const PedidoHttp& p) {
        if (!p.consulta.contains(QStringLiteral("ImprimirUnidadeTributada")))
            return modo(p);
        if (auto recusa = recusaCookie(p))
            return *recusa;
        std::lock_guard lock(mutexDocumentos_);
        // The value is recorded even when the reply is the exception, so a test can see what was
        // sent in both cases.
        unidadesTributadas_ << p.consulta.value(QStringLiteral("ImprimirUnidadeTributada"));
        RespostaHttp r;
        r.corpo = excecaoUnidadeTributada_ ? excecao(QStringLiteral("EspdManConfigException"), QStringLiteral("Configuração recusada")).toUtf8()
                                           : QByteArray("OK");
        return r;
    });
}

void FakeEdocServiceDocumentosNFe::respondeImpressaoNFe(const QString& chave, const QString& texto)
{
    std::lock_guard lock(mutexDocumentos_);
    respostasImpressao_.insert(chave, texto);
}

// Builds the same address the PDF print form gives by default, for a test to compare with.
QString FakeEdocServiceDocumentosNFe::enderecoPdf(const QString& chave) const { return url() + QStringLiteral("/ManagerAPIWeb/pdf?chave=") + chave; }

std::vector<PedidoHttp> FakeEdocServiceDocumentosNFe::impressoes() const
{
    std::lock_guard lock(mutexDocumentos_);
    return impressoes_;
}

int FakeEdocServiceDocumentosNFe::downloadsPdf() const
{
    std::lock_guard lock(mutexDocumentos_);
    return downloadsPdf_;
}

QStringList FakeEdocServiceDocumentosNFe::unidadesTributadas() const
{
    std::lock_guard lock(mutexDocumentos_);
    return unidadesTributadas_;
}

void FakeEdocServiceDocumentosNFe::excecaoUnidadeTributada(bool e)
{
    std::lock_guard lock(mutexDocumentos_);
    excecaoUnidadeTributada_ = e;
}

} // namespace kavro::test
