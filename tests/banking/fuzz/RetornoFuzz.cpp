// libFuzzer target of the return readers: any bytes given as a return file, read by the batch and
// by the readers of banks 341, 653 and 104 directly; a read either gives titles or fails with the
// engine's error. Built with clang only; see tests/banking/fuzz/README.md.
#include "banking/ArquivoBanco.h"
#include "banking/gbCobranca.h"
#include "banking/gbRegraBanco.h"
#include "platform/core/Exceptions.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho)
{
    using namespace kavro::banking;
    const QByteArray conteudo = QByteArray::fromRawData(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    {
        TgbCobranca lote;
        lote.NomeArquivo = QStringLiteral("fuzz.ret");
        try {
            lote.LerRetorno(conteudo);
        } catch (const kavro::Error&) {
        }
        (void)lote.GerarRelatorio();
    }
    const LinhasArquivo linhas = LinhasArquivo::DeBytes(conteudo);
    for (const char* banco : {"341", "653", "104"}) {
        TgbCobranca lote;
        lote.NomeArquivo = QStringLiteral("fuzz.ret");
        try {
            RegraBanco(banco)->LerRetorno(lote, linhas);
        } catch (const kavro::Error&) {
        }
    }
    return 0;
}
