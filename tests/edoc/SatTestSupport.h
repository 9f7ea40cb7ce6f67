#pragma once
// The coupon world of the CF-e SAT tests: two companies' coupon parameters, their points of sale, a
// consumer with a rural property, products and payment forms, and three coupons; and a fake SAT
// manager on 127.0.0.1 with the replies a test sets.
#include "FakeHttpServer.h"
#include "TestDatabase.h"

#include "platform/db/MemDataset.h"

#include <QString>
#include <QUrl>
#include <mutex>

namespace kavro::test {

inline constexpr double kCupomPropriedade = 1001;   // company 1, production: rural property, five items, payments
inline constexpr double kCupomCpf = 1002;           // company 2, homologation: a CPF, one item, no payment
inline constexpr double kCupomAnonimo = 1003;       // company 1: consumer not identified, no item, no payment
inline const QString kChaveCupomSat = QStringLiteral("35261211222333000181590009000040190012345678");

class FakeSatManager : public FakeHttpServer {
public:
    FakeSatManager()
    {
        rota("POST", QStringLiteral("/ManagerAPIWeb/nfce/envia"), [this](const PedidoHttp&) { return texto(envia); });
        rota("GET", QStringLiteral("/ManagerAPIWeb/nfce/consultaoffline"), [this](const PedidoHttp&) { return texto(consulta); });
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

// The caller's point-of-sale row (FORMA_IMPRESSAO, NFCE_IMPRESSORA).
inline void parametrosPdvSat(db::MemDataset& p, const QString& forma, const QString& impressora)
{
    p.close();
    if (p.fieldCount() == 0) {
        p.addField(QStringLiteral("FORMA_IMPRESSAO"), db::FieldType::String);
        p.addField(QStringLiteral("NFCE_IMPRESSORA"), db::FieldType::String);
    }
    p.open();
    p.appendRecord({forma, impressora.isEmpty() ? QVariant() : QVariant(impressora)});
}

// Writes the coupon world; the points of sale answer at 127.0.0.1:porta.
void criaMundoSat(const db::Database& db, int porta);

} // namespace kavro::test
