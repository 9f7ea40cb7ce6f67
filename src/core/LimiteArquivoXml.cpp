/*
 * Converts the megabyte setting to bytes and raises an error for a larger file, asking for the
 * setting at each check.
 */
#include "core/LimiteArquivoXml.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"

namespace kavro::core {

qint64 limiteTamanhoXml()
{
    constexpr qint64 kPadraoMb = 20;
    bool ok = false;
    const qint64 mb = setting(QStringLiteral("importacao_xml/tamanho_maximo_mb"), kPadraoMb).toLongLong(&ok);
    // Non-numeric text, zero and negatives give the default: 20 * 1024 * 1024 = 20971520 bytes.
    return (ok && mb > 0 ? mb : kPadraoMb) * 1024 * 1024;
}

void verificaTamanhoArquivoXml(const QString& caminho, qint64 bytes)
{
    const qint64 limite = limiteTamanhoXml();
    // A file of exactly the bound passes.
    if (bytes > limite)
        throw Error(QStringLiteral("O arquivo \"%1\" tem %2 bytes: a importação aceita arquivos XML de até %3 MB (importacao_xml/tamanho_maximo_mb).")
                        .arg(caminho)
                        .arg(bytes)
                        .arg(limite / (1024 * 1024)));
}

} // namespace kavro::core
