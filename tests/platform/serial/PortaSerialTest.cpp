// The serial port layer: packets split at CR LF whatever the pieces the port delivers, the start
// string, and the device a station's port name stands for.
#include "platform/serial/PortaSerial.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::serial;

TEST(SeparadorPacotes, SplitsAtTheStopStringAcrossPieces)
{
    SeparadorPacotes s;
    EXPECT_TRUE(s.recebe("23790").isEmpty());
    EXPECT_TRUE(s.recebe("1234\r").isEmpty()) << "half the stop string waits";
    EXPECT_EQ(s.recebe("\n8360\r\n\r\n  999"), (QList<QByteArray>{"237901234", "8360", ""}));
    EXPECT_EQ(s.recebe("\r\n"), QList<QByteArray>{"  999"});
    s.recebe("pendente");
    s.limpa();
    EXPECT_EQ(s.recebe("x\r\n"), QList<QByteArray>{"x"});
    // with a start string, what comes before it is dropped, and a packet without it too
    s.inicio = "#";
    EXPECT_EQ(s.recebe("lixo#123\r\nsem\r\n#4\r\n"), (QList<QByteArray>{"123", "4"}));
}

TEST(PortaSerial, TheDeviceOfAStationsPortName)
{
    EXPECT_EQ(dispositivoPortaSerial(QStringLiteral("COM2")), QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(dispositivoPortaSerial(QStringLiteral("com1")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(dispositivoPortaSerial(QStringLiteral(" /dev/ttyUSB0 ")), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(dispositivoPortaSerial(QStringLiteral("COM0")), QStringLiteral("COM0"));
    EXPECT_EQ(dispositivoPortaSerial(QStringLiteral("ttyACM0")), QStringLiteral("ttyACM0"));
}

TEST(PortaSerial, ThePortsOwnOpenFailsWithTheReason)
{
    std::unique_ptr<PortaSerial> p = criaPortaSerial();
    p->configuracao.porta = QStringLiteral("/dev/kavro-nenhuma-porta");
    bool mudou = false;
    QObject::connect(p.get(), &PortaSerial::conexaoMudou, [&mudou](bool) { mudou = true; });
    EXPECT_THROW(p->abre(), std::exception);
    EXPECT_FALSE(p->aberta());
    EXPECT_FALSE(mudou);
}

} // namespace
} // namespace kavro::test
