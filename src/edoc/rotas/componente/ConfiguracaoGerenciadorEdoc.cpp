/*
 * Reads and changes single keys of INI files as lists of text lines, and builds on that the
 * receipt-consult settings and the remembered printer. A read loads the whole file, finds the
 * key's line and cuts the value out. A write loads the file again, replaces or inserts one line
 * and rewrites everything, so comments and unknown keys survive. Nothing is cached between calls,
 * so each one sees the file as it is on disk.
 */
#include "edoc/rotas/componente/ConfiguracaoGerenciadorEdoc.h"

#include "edoc/rotas/componente/ComponentesFiscais.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace kavro::edoc {
namespace {

// A missing file gives an empty list, which reads as no value and lets a first write create the
// file; one that exists but cannot be opened raises.
QStringList linhasIni(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível ler o arquivo ") + arquivo + QStringLiteral("."));
    QString texto = QString::fromUtf8(f.readAll());
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    // The final line break yields one empty element: "a=1\n" splits into "a=1" and "". It is
    // dropped because the write adds that break again, and the file would otherwise grow by a
    // blank line each time.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

bool ehSecao(const QString& linha, QString* nome = nullptr)
{
    const QString l = linha.trimmed();
    if (!(l.startsWith(QLatin1Char('[')) && l.endsWith(QLatin1Char(']'))))
        return false;
    if (nome)
        *nome = l.mid(1, l.size() - 2).trimmed();
    return true;
}

// The line of the key inside the section; -1 when absent. `fimSecao` gets the line after the
// section's last line (-1 without the section).
int linhaDaChave(const QStringList& linhas, const QString& secao, const QString& chave, int* fimSecao)
{
    bool dentro = false;
    *fimSecao = -1;
    for (int i = 0; i < linhas.size(); ++i) {
        QString nome;
        if (ehSecao(linhas[i], &nome)) {
            // The next header ends the search, so only the first section of that name is looked
            // at; fimSecao is already set for an insertion.
            if (dentro)
                return -1;
            dentro = nome.compare(secao, Qt::CaseInsensitive) == 0;
            if (dentro)
                *fimSecao = i + 1;
            continue;
        }
        if (!dentro)
            continue;
        // Blank lines do not move the end. For "[NFe]", "A=1", "", "[X]" it stays at 2, so a new
        // key lands right after A=1 and the blank line still separates the sections.
        if (!linhas[i].trimmed().isEmpty())
            *fimSecao = i + 1;
        const qsizetype igual = linhas[i].indexOf(QLatin1Char('='));
        if (igual > 0 && linhas[i].left(igual).trimmed().compare(chave, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int inteiroIni(const QString& texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' não é um número inteiro válido.").arg(texto));
    return v;
}

} // namespace

QString valorIniTexto(const QString& arquivo, const QString& secao, const QString& chave)
{
    const QStringList linhas = linhasIni(arquivo);
    int fim = -1;
    const int i = linhaDaChave(linhas, secao, chave, &fim);
    // A missing key and a key without a value both come back empty, and lerConfiguracaoConsultaNFe
    // treats them alike.
    return i < 0 ? QString() : linhas[i].mid(linhas[i].indexOf(QLatin1Char('=')) + 1).trimmed();
}

void defineValorIniTexto(const QString& arquivo, const QString& secao, const QString& chave, const QString& valor)
{
    QStringList linhas = linhasIni(arquivo);
    int fim = -1;
    const int i = linhaDaChave(linhas, secao, chave, &fim);
    const QString linha = chave + QLatin1Char('=') + valor;
    if (i >= 0) {
        linhas[i] = linha;
    } else if (fim >= 0) {
        // The section exists without the key, so the line goes after its last non-blank line.
        linhas.insert(fim, linha);
    } else {
        if (!linhas.isEmpty() && !linhas.last().trimmed().isEmpty())
            linhas << QString();
        linhas << QLatin1Char('[') + secao + QLatin1Char(']') << linha;
    }
    // The folder may not exist yet on a first write, and opening the file would not create it.
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo + QStringLiteral("."));
    f.write((linhas.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

ConfiguracaoConsultaNFe lerConfiguracaoConsultaNFe()
{
    const QString arquivo = QDir(pastaConfiguracaoFiscal()).filePath(QStringLiteral("nfeConfig.ini"));
    const QString secao = QStringLiteral("NFe");
    const QString intervalo = valorIniTexto(arquivo, secao, QStringLiteral("IntervaloConsulta"));
    const QString tentativas = valorIniTexto(arquivo, secao, QStringLiteral("NumeroTentativas"));
    // Both texts are converted before either default is written, so an invalid number raises with
    // the file untouched.
    const ConfiguracaoConsultaNFe c{inteiroIni(intervalo.isEmpty() ? QStringLiteral("5000") : intervalo),
                                    inteiroIni(tentativas.isEmpty() ? QStringLiteral("2") : tentativas)};
    if (intervalo.isEmpty())
        defineValorIniTexto(arquivo, secao, QStringLiteral("IntervaloConsulta"), QStringLiteral("5000"));
    if (tentativas.isEmpty())
        defineValorIniTexto(arquivo, secao, QStringLiteral("NumeroTentativas"), QStringLiteral("2"));
    return c;
}

QString arquivoPreferenciasEdoc()
{
    return QFileInfo(settingsFilePath()).absoluteDir().filePath(QStringLiteral("eDOC.ini"));
}

QString impressoraLembrada() { return valorIniTexto(arquivoPreferenciasEdoc(), QStringLiteral("NFe"), QStringLiteral("Printer")); }

void lembraImpressora(const QString& impressora)
{
    defineValorIniTexto(arquivoPreferenciasEdoc(), QStringLiteral("NFe"), QStringLiteral("Printer"), impressora);
}

} // namespace kavro::edoc
