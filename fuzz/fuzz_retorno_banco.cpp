// The slip engine's reading of a bank's return file (CNAB 240 or 400, any bank the engine knows): any
// bytes, then the report of what was read. Only kavro::Error may come out.
#include "banking/gbCobranca.h"
#include "platform/core/Exceptions.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kavro::banking::TgbCobranca lote;
    lote.NomeArquivo = QStringLiteral("retorno.ret");
    try {
        if (lote.LerRetorno(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
            lote.GerarRelatorio();
    } catch (const kavro::Error&) {
    }
    return 0;
}
