#pragma once
// A fake SAT manager of a point of sale on 127.0.0.1: the send, the consult by integration id
// ("consultaoffline"), the cancellation and the print answer the texts a test sets; "/cupom.pdf" serves
// the PDF of a print.
#include "FakeHttpServer.h"

#include <QString>
#include <QUrl>
#include <deque>
#include <mutex>

namespace kavro::test {

inline const QString kChaveCupomSat = QStringLiteral("35261211222333000181590009000040190012345678");

class FakeSatManager : public FakeHttpServer {
public:
    FakeSatManager()
    {
        rota("POST", QStringLiteral("/ManagerAPIWeb/nfce/envia"), [this](const PedidoHttp&) { return texto(envia); });
        rota("GET", QStringLiteral("/ManagerAPIWeb/nfce/consultaoffline"), [this](const PedidoHttp&) {
            QString proxima;
            {
                std::lock_guard<std::mutex> l(m_);
                if (!consultas.empty()) {
                    proxima = consultas.front();
                    consultas.pop_front();
                }
            }
            return texto(proxima.isEmpty() ? consulta : proxima);
        });
        rota("POST", QStringLiteral("/ManagerAPIWeb/nfce/cancela"), [this](const PedidoHttp&) { return texto(cancela); });
        rota("GET", QStringLiteral("/ManagerAPIWeb/nfce/imprime"), [this](const PedidoHttp&) { return texto(imprime); });
        rota("GET", QStringLiteral("/cupom.pdf"), [this](const PedidoHttp&) {
            RespostaHttp r;
            std::lock_guard<std::mutex> l(m_);
            r.corpo = pdf;
            r.tipo = "application/pdf";
            return r;
        });
    }

    // The body of a request decoded ("+" a blank, %XX a byte of UTF-8).
    static QString decodifica(const QByteArray& corpo)
    {
        QByteArray b = corpo;
        b.replace('+', ' ');
        return QUrl::fromPercentEncoding(b);
    }

    QString envia = QStringLiteral("123456|") + kChaveCupomSat + QStringLiteral("|06000|Emitido com sucesso");
    // The next consults answer these texts, in order; then `consulta`.
    std::deque<QString> consultas;
    QString consulta = kChaveCupomSat + QStringLiteral("|x|06000|x|2026-12-16|10:15:30|4019|x|x|Autorizado");
    QString cancela = QStringLiteral("654321|07000|Cupom cancelado com sucesso");
    QString imprime = QStringLiteral("OK");
    QByteArray pdf = "%PDF-1.4\n% cupom\n";

private:
    RespostaHttp texto(const QString& s)
    {
        RespostaHttp r;
        std::lock_guard<std::mutex> l(m_);
        r.corpo = s.toUtf8();
        return r;
    }
    std::mutex m_;
};

} // namespace kavro::test
