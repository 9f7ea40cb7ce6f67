// The hash of the technical responsible of a CT-e: with the company's CSRT and with the switch's text
// standing in when none is configured.
#include "edoc/motor/DocumentoCTe.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

TEST(HashCSRTCTe, TheSha1OfCsrtAndKeyInHexadecimalEncodedSixBitsAtATime)
{
    const QString chave = QStringLiteral("23261211222333000181570010000082011000082016");
    struct Caso {
        QString csrt;
        QString hash;
    };
    const Caso casos[] = {
        {QString(), QStringLiteral("PZCoCJKoE6OoD3GpCs4vDZamOsCuE6LcOc8sD3CqEJ1aDZ1YD3aoCm")},
        {QStringLiteral("1"), QStringLiteral("PZCoCJKoE6OoD3GpCs4vDZamOsCuE6LcOc8sD3CqEJ1aDZ1YD3aoCm")},
        {QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"), QStringLiteral("PZHXP3XbPZarOMGrOM8tOs8mDp0rPM4vCZOrDMPXCpGvOZHZCsHaDG")},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(edoc::hashCSRTCTe(c.csrt, chave), c.hash) << c.csrt.toStdString();
        EXPECT_EQ(edoc::hashCSRTCTe(c.csrt, chave).size(), 54);
    }
}

} // namespace
} // namespace kavro::test
