/*
 * Opens a serial line with the caller's settings, passes on the bytes that arrive and cuts them
 * into packets. Callers get a port from the factory function, which prefers an installed factory
 * over the Qt port. The port emits raw chunks of whatever size arrived; the splitter is
 * independent of it and must be fed those chunks in order, because it keeps the unfinished tail
 * between calls.
 */
#include "platform/serial/PortaSerial.h"

#include "platform/core/Exceptions.h"

#include <QRegularExpression>
#include <QSerialPort>

namespace kavro::serial {

QString dispositivoPortaSerial(const QString& porta)
{
    static const QRegularExpression com(QStringLiteral("^COM(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(porta.trimmed());
    // "COM2" gives /dev/ttyS1. "COM0", or a number too large for an int (toInt then gives 0),
    // falls through and stays as written.
    if (m.hasMatch() && m.captured(1).toInt() > 0)
        return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    return porta.trimmed();
}

namespace {

class PortaSerialQt : public PortaSerial {
public:
    explicit PortaSerialQt(QObject* dono) : PortaSerial(dono)
    {
        connect(&porta_, &QSerialPort::readyRead, this, [this] { emit dadosRecebidos(porta_.readAll()); });
    }
    void abre() override
    {
        if (porta_.isOpen())
            return;
        const ConfiguracaoPortaSerial& c = configuracao;
        porta_.setPortName(dispositivoPortaSerial(c.porta));
        // The chain stops at the first refusal, so errorString() below describes that step. The
        // settings follow the opening, so each one is tried on the device itself.
        const bool ok = porta_.open(QIODevice::ReadWrite) && porta_.setBaudRate(c.velocidade)
            && porta_.setDataBits(QSerialPort::DataBits(c.bitsDados))
            && porta_.setStopBits(c.parada == BitsParada::Um ? QSerialPort::OneStop
                                  : c.parada == BitsParada::UmEMeio ? QSerialPort::OneAndHalfStop : QSerialPort::TwoStop)
            && porta_.setParity(paridadeQt(c.paridade))
            && porta_.setFlowControl(c.fluxo == ControleFluxo::Nenhum ? QSerialPort::NoFlowControl
                                     : c.fluxo == ControleFluxo::Hardware ? QSerialPort::HardwareControl : QSerialPort::SoftwareControl);
        if (!ok) {
            // Read before close(), which resets the error text.
            const QString erro = porta_.errorString();
            porta_.close();
            throw Error(QStringLiteral("Porta %1: %2").arg(porta_.portName(), erro));
        }
        emit conexaoMudou(true);
    }
    void fecha() override
    {
        if (!porta_.isOpen())
            return;
        porta_.close();
        emit conexaoMudou(false);
    }
    bool aberta() const override { return porta_.isOpen(); }

private:
    static QSerialPort::Parity paridadeQt(Paridade p)
    {
        switch (p) {
        case Paridade::Nenhuma: return QSerialPort::NoParity;
        case Paridade::Par: return QSerialPort::EvenParity;
        case Paridade::Impar: return QSerialPort::OddParity;
        case Paridade::Marca: return QSerialPort::MarkParity;
        case Paridade::Espaco: return QSerialPort::SpaceParity;
        }
        return QSerialPort::NoParity;
    }
    QSerialPort porta_;
};

// Built on first use, so a factory can be installed at any moment, even while other static objects
// are being built.
FabricaPortaSerial& fabricaPortaSerial()
{
    static FabricaPortaSerial f;
    return f;
}

} // namespace

// With a parent, the port is also its Qt child: the unique_ptr must let go of it before `dono` is
// destroyed.
std::unique_ptr<PortaSerial> criaPortaSerial(QObject* dono)
{
    if (fabricaPortaSerial())
        return fabricaPortaSerial()(dono);
    return std::make_unique<PortaSerialQt>(dono);
}

void instalaFabricaPortaSerial(FabricaPortaSerial fabrica) { fabricaPortaSerial() = std::move(fabrica); }

QList<QByteArray> SeparadorPacotes::recebe(const QByteArray& dados)
{
    // Joined to the earlier tail first, so a stop string split between two reads is still found.
    pendente_ += dados;
    QList<QByteArray> pacotes;
    for (;;) {
        // With an empty stop string no packet ever ends and the bytes just accumulate.
        const qsizetype f = fim.isEmpty() ? -1 : pendente_.indexOf(fim);
        if (f < 0)
            break;
        QByteArray pacote = pendente_.left(f);
        pendente_.remove(0, f + fim.size());
        // With start "A" and stop "\r\n", "xA12\r\nA3" yields "12" and leaves "A3" waiting. A
        // packet without the start string is dropped whole; it has already left the buffer, so the
        // loop moves on.
        if (!inicio.isEmpty()) {
            const qsizetype i = pacote.indexOf(inicio);
            if (i < 0)
                continue;
            pacote.remove(0, i + inicio.size());
        }
        pacotes << pacote;
    }
    return pacotes;
}

} // namespace kavro::serial
