/*
 * Compares a test's output with a stored file byte for byte and, when they differ, keeps the
 * output in the build tree and reports the first lines that part. With the rewrite variable set,
 * the same call stores the output as the new golden and passes without comparing. The line
 * splitting serves the message alone and has no part in the verdict.
 */
#include "Golden.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace kavro::test {

namespace {

// Being set is enough, whatever the value: "0" rewrites the goldens too.
bool regravaGoldens() { return qEnvironmentVariableIsSet("KAVRO_GRAVA_GOLDENS"); }

bool gravaArquivoGolden(const QString& caminho, const QByteArray& conteudo)
{
    // The folder is made first, since opening a file for writing does not create it.
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(conteudo) == conteudo.size();
}

// Lines split at LF, CR LF or a lone CR (the NF-e texts end their lines with CR alone).
QList<QByteArray> linhasGolden(const QByteArray& bytes)
{
    QList<QByteArray> linhas;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n' && bytes[i] != '\r')
            continue;
        linhas << bytes.mid(inicio, i - inicio);
        // CR LF counts as one end, so "a\r\nb\r" gives "a" and "b" with no empty line between
        // them.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        inicio = i + 1;
    }
    // Adds a last line that has no line end; a text that ends with one gets no empty line after
    // it.
    if (inicio < bytes.size())
        linhas << bytes.mid(inicio);
    return linhas;
}

// A line as the message shows it: the goldens are UTF-8 or Windows-1252, shown as UTF-8 when valid.
std::string linhaMostrada(const QByteArray& linha)
{
    const QString texto = QString::fromUtf8(linha);
    // Bytes that are not valid UTF-8 come back as replacement characters and no longer equal the
    // line, which is then read one byte to a character.
    const QString mostrado = texto.toUtf8() == linha ? texto : QString::fromLatin1(linha);
    return mostrado.toStdString();
}

std::string diferencaGolden(const QByteArray& esperado, const QByteArray& obtido)
{
    const QList<QByteArray> a = linhasGolden(esperado);
    const QList<QByteArray> b = linhasGolden(obtido);
    qsizetype primeira = 0;
    while (primeira < a.size() && primeira < b.size() && a[primeira] == b[primeira])
        ++primeira;
    std::string m = "golden " + std::to_string(a.size()) + " lines, output " + std::to_string(b.size()) + " lines";
    // The bytes are known to differ here, so equal lines leave the line ends as the cause.
    if (primeira == a.size() && primeira == b.size())
        return m + "; the lines match, the line ends or the last line end differ";
    m += "; first difference at line " + std::to_string(primeira + 1) + ":";
    for (qsizetype i = std::max<qsizetype>(0, primeira - 2); i < primeira; ++i)
        m += "\n  " + linhaMostrada(a[i]);
    // the next lines, each once when alike, else golden (-) then output (+)
    for (qsizetype i = primeira; i < primeira + 4 && (i < a.size() || i < b.size()); ++i) {
        // Lines are paired by position, not realigned, so after an inserted line the following
        // ones may show as different.
        if (i < a.size() && i < b.size() && a[i] == b[i]) {
            m += "\n  " + linhaMostrada(a[i]);
            continue;
        }
        if (i < a.size())
            m += "\n- " + linhaMostrada(a[i]);
        if (i < b.size())
            m += "\n+ " + linhaMostrada(b[i]);
    }
    return m;
}

} // namespace

QString caminhoGolden(const QString& pasta, const QString& nome)
{
    return QStringLiteral(KAVRO_SOURCE_DIR "/tests/") + pasta + QLatin1Char('/') + nome;
}

QByteArray leGolden(const QString& pasta, const QString& nome)
{
    QFile f(caminhoGolden(pasta, nome));
    // A file that can't be opened gives the same empty result as an empty golden.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

::testing::AssertionResult confereGolden(const QString& pasta, const QString& nome, const QByteArray& obtido)
{
    const QString caminho = caminhoGolden(pasta, nome);
    if (regravaGoldens()) {
        if (!gravaArquivoGolden(caminho, obtido))
            return ::testing::AssertionFailure() << "could not write the golden " << caminho.toStdString();
        return ::testing::AssertionSuccess();
    }
    // Checked apart because leGolden returns nothing for a missing file, which would match an
    // empty output and pass.
    if (!QFile::exists(caminho))
        return ::testing::AssertionFailure() << "no golden " << caminho.toStdString() << " (KAVRO_GRAVA_GOLDENS=1 writes it)";
    const QByteArray esperado = leGolden(pasta, nome);
    if (esperado == obtido)
        return ::testing::AssertionSuccess();
    const QString saida = QStringLiteral(KAVRO_BINARY_DIR "/test-output/") + pasta + QLatin1Char('/') + nome;
    gravaArquivoGolden(saida, obtido);
    return ::testing::AssertionFailure() << "output differs from the golden " << caminho.toStdString() << " (output kept in "
                                         << saida.toStdString() << "): " << diferencaGolden(esperado, obtido);
}

::testing::AssertionResult confereGolden(const QString& pasta, const QString& nome, const QString& obtido)
{
    return confereGolden(pasta, nome, obtido.toUtf8());
}

} // namespace kavro::test
