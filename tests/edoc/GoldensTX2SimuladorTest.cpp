// The TX2 goldens of the NF-e and coupon documents are what the simulator's intake accepts: one
// document each, its key read from ID_A03, its lines kept as written.
#include "Golden.h"
#include "edoc/simulator/LoteTx2.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(GoldensTX2Simulador, EveryNFeAndCouponGoldenIsReadWithItsKeyAndLines)
{
    const QString goldens = QStringLiteral("edoc/goldens");
    const QDir pasta(kavro::test::caminhoGolden(goldens, QString()));
    const QStringList arquivos = pasta.entryList({QStringLiteral("nfe_tx2_*.tx2"), QStringLiteral("cupom_tx2_*.tx2")}, QDir::Files);
    ASSERT_GE(arquivos.size(), 12);
    static const QRegularExpression chave(QStringLiteral("^ID_A03=(?:NFe|NFE|NFCE)(\\d{44})$"), QRegularExpression::MultilineOption);
    for (const QString& nome : arquivos) {
        const QByteArray bytes = kavro::test::leGolden(goldens, nome);
        ASSERT_FALSE(bytes.isEmpty()) << nome.toStdString();
        // the 3.10 coupon's extra tags follow "SALVAR" for the service: the document ends there
        const QStringList linhas = QString::fromUtf8(bytes).trimmed().split('\n');
        const QStringList documento = linhas.mid(0, linhas.indexOf(QStringLiteral("SALVAR")) + 1);
        const QString texto = documento.join('\n');
        const kavro::edoc::simulador::LoteTx2 lote = kavro::edoc::simulador::leLoteTx2(texto);
        ASSERT_EQ(lote.documentos.size(), 1u) << nome.toStdString();
        const auto& d = lote.documentos.front();
        EXPECT_EQ(d.chave, chave.match(texto).captured(1)) << nome.toStdString();
        EXPECT_EQ(d.linhas.first(), QStringLiteral("INCLUIR")) << nome.toStdString();
        EXPECT_EQ(d.linhas.last(), QStringLiteral("SALVAR")) << nome.toStdString();
        EXPECT_EQ(d.linhas, documento) << nome.toStdString();
    }
}

} // namespace
