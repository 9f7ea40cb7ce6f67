/*
 * Lists the attachments of an entry note and of its related titles, and opens a chosen one from a
 * temporary copy. The type and id columns of the list are what abreAnexoNota needs to find the
 * stored bytes. Those go to gravaEAbreAnexo, which reduces the name to a plain file name, writes
 * the copy and calls the opener unless the name or the content marks a program. verificaAnexo and
 * leArquivoAnexo serve the other direction, checking the required fields and reading a file from
 * disk.
 */
#include "core/U_KAVRO_Anexos.h"

#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kavro::core {

namespace {

const QString kNomeAnexoPadrao = QStringLiteral("anexo");

// One branch of the union, so its seven columns must match the first SELECT in number, order and
// type; the casts give the two empty columns a numeric type. The condition is placed in the text
// as it is and can use the aliases T and TA.
QStringList anexosDeTitulos(const QString& condicao)
{
    return {"SELECT 'T' TIPO, 'Título' || ' - ' || T.NUMERO_TITULO ORIGEM, TA.DESCRICAO, TA.NOME_ARQUIVO,",
            "       CAST(NULL AS NUMERIC) ID_NOTA_ENTRADA_ANEXOS, CAST(NULL AS NUMERIC) SEQUENCIAL_NOTA_ENTRADA,",
            "       TA.ID_TITULO_PAGAR_ANEXOS ID_ANEXO",
            "  FROM KAVRO_FIN.TITULO_PAGAR_ANEXOS TA",
            "  JOIN KAVRO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = TA.SEQUENCIAL_TITULO_PAGAR",
            " WHERE " + condicao};
}

} // namespace

QStringList sqlNotaEntradaAnexos()
{
    QStringList sql{
        "SELECT /*PRG #1754*/ 'N' TIPO, 'Nota Entrada' ORIGEM, A.DESCRICAO, A.NOME_ARQUIVO, A.ID_NOTA_ENTRADA_ANEXOS,",
        "       A.SEQUENCIAL_NOTA_ENTRADA, A.ID_NOTA_ENTRADA_ANEXOS ID_ANEXO",
        "  FROM KAVRO_MAT.NOTA_ENTRADA_ANEXOS A",
        " WHERE A.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        "UNION ALL"};
    // Titles tied directly to the note, taken only when the note has no VENCIMENTOS_NOTA row and
    // the title has no ACERTO_FORMA_PAGAMENTO row. The next two branches reach titles through
    // those tables, and UNION ALL would not remove a repeated row.
    sql << anexosDeTitulos(
        "T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
        "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)"
        "   AND NOT EXISTS (SELECT 1 FROM KAVRO_PEC.ACERTO_FORMA_PAGAMENTO AF WHERE AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)");
    sql << "UNION ALL";
    sql << anexosDeTitulos(
        "T.SEQUENCIAL_TITULO_PAGAR IN (SELECT V.SEQUENCIAL_TITULO_PAGAR FROM KAVRO_MAT.VENCIMENTOS_NOTA V"
        "                               WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)");
    sql << "UNION ALL";
    sql << anexosDeTitulos(
        "T.SEQUENCIAL_TITULO_PAGAR IN (SELECT AF.SEQUENCIAL_TITULO_PAGAR FROM KAVRO_PEC.ACERTO_FORMA_PAGAMENTO AF"
        "                                JOIN KAVRO_PEC.ACERTO AC ON AC.ID_ACERTO = AF.ID_ACERTO"
        "                                JOIN KAVRO_PEC.ACERTO_NOTA_FISCAL AN ON AN.ID_ACERTO = AC.ID_ACERTO"
        "                               WHERE AN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)");
    // Sorted by position, across the whole union: column 1 puts 'N' before 'T', and column 7 is
    // ID_ANEXO.
    sql << " ORDER BY 1, 7";
    return sql;
}

// Keeps what follows the last separator: "C:\docs\nota.pdf" gives "nota.pdf". "docs/" leaves
// nothing and gets the default name, as do "." and "..", which would name a folder.
QString nomeSeguroAnexo(const QString& nomeArquivo)
{
    QString nome = nomeArquivo;
    // Backslashes are turned first, so a Windows path is cut correctly on other platforms too.
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
    nome = nome.section(QLatin1Char('/'), -1).trimmed();
    if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String(".."))
        return kNomeAnexoPadrao;
    return nome;
}

namespace {

// The name as the desktop and the Windows file systems take it: trailing dots and blanks dropped.
QString nomeSemPontosFinais(const QString& nome)
{
    // "nota.exe. " becomes "nota.exe"; without this the suffix would come out empty and miss the
    // list. A name of dots and blanks alone becomes empty.
    qsizetype fim = nome.size();
    while (fim > 0 && (nome[fim - 1] == QLatin1Char('.') || nome[fim - 1].isSpace()))
        --fim;
    return nome.left(fim);
}

// A desktop launcher or an Internet shortcut: its group header after blank and comment lines.
bool conteudoLancador(const QByteArray& conteudo)
{
    // Only the first 4096 bytes are searched, and the first line that is neither blank nor a
    // comment decides the answer.
    for (const QByteArray& linha : conteudo.left(4096).split('\n')) {
        const QByteArray l = linha.trimmed();
        if (l.isEmpty() || l.startsWith('#'))
            continue;
        return l.startsWith("[Desktop Entry]") || l.startsWith("[InternetShortcut]");
    }
    return false;
}

} // namespace

// Either test is enough: a listed extension decides without looking at the content, and a program
// renamed to "nota.pdf" is still recognized by its first bytes.
bool anexoExecutavel(const QString& nome, const QByteArray& conteudo)
{
    static const QStringList extensoes = {
        "desktop", "sh",   "bash", "csh", "ksh", "zsh",  "fish", "py",  "pyw", "pl",  "rb",  "php", "jar",
        "exe",     "com",  "bat",  "cmd", "msi", "scr",  "pif",  "lnk", "vbs", "vbe", "js",  "jse", "wsf",
        "wsh",     "ps1",  "psm1", "hta", "cpl", "run",  "bin",  "appimage", "elf", "so", "command", "deb", "rpm", "x86_64",
        "url"};
    // Only the part after the last dot counts, in lower case: "nota.pdf.EXE" gives "exe".
    const QString sufixo = QFileInfo(nomeSemPontosFinais(nome)).suffix().toLower();
    if (extensoes.contains(sufixo))
        return true;
    // whatever the name: scripts, ELF and Windows programs, launchers and shortcuts by their first bytes
    const QByteArray inicio = conteudo.startsWith("\xef\xbb\xbf") ? conteudo.mid(3) : conteudo;
    // The length is explicit because the literal holds zero bytes, where a C string would end.
    static const QByteArray atalhoWindows("\x4c\x00\x00\x00\x01\x14\x02\x00\x00\x00\x00\x00\xc0\x00\x00\x00\x00\x00\x00\x46", 20);
    return inicio.startsWith("#!") || inicio.startsWith("\x7f" "ELF") || inicio.startsWith("MZ") || inicio.startsWith(atalhoWindows)
        || conteudoLancador(inicio);
}

// The file name is checked before the description, so one message appears at a time. Abort then
// stops the caller after the message was shown; blanks alone count as empty.
void verificaAnexo(db::Query& anexo)
{
    if (anexo.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique."));
        throw Abort();
    }
    if (anexo.fieldByName(QStringLiteral("DESCRICAO")).asString().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É Obrigatório informar a Descrição do Arquivo. Por favor verifique."));
        throw Abort();
    }
}

QByteArray leArquivoAnexo(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, arquivo.errorString()));
    QByteArray bytes = arquivo.readAll();
    // readAll returns whatever it got before a failure, so only the error state tells a partial
    // read from a full one.
    if (arquivo.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, arquivo.errorString()));
    return bytes;
}

// The order matters: the copy is complete and closed before it is judged and opened. A program is
// still written to disk, with executavel set and aberto false, and the user is told where it is.
AnexoAberto gravaEAbreAnexo(const QString& pasta, const QString& nome, const QByteArray& bytes,
                            const std::function<bool(const QString&)>& abre)
{
    // QDir takes an empty path as the current directory, so the copy would land there.
    if (pasta.isEmpty())
        throw Error(QStringLiteral("Não foi possível criar a pasta temporária."));
    const QString seguro = nomeSeguroAnexo(nome);
    AnexoAberto r;
    r.caminho = QDir(pasta).filePath(seguro);
    QFile::remove(r.caminho);   // the earlier copy (the folder is the library's own)
    QFile copia(r.caminho);
    // NewOnly makes the open fail if something still stands at that path, so a failed removal ends
    // in an error and not in writing over it.
    if (!copia.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(r.caminho, copia.errorString()));
    // Restricted to the owner while the file is still empty, before the attachment's content goes
    // in.
    copia.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (copia.write(bytes) != bytes.size())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(r.caminho, copia.errorString()));
    // Closing flushes the buffered bytes, so the opener finds the whole file.
    copia.close();

    // Judged by the name the copy has on disk, which can differ from the one received.
    r.executavel = anexoExecutavel(seguro, bytes);
    if (r.executavel) {
        ui::dialogs().warning(QStringLiteral("O arquivo pode executar um programa e não foi aberto. Ele foi gravado em: %1").arg(r.caminho));
        return r;
    }
    // Without an opener the copy is still made and its path returned, with aberto false.
    r.aberto = abre ? abre(r.caminho) : false;
    return r;
}

// Takes TIPO and ID_ANEXO from a row of sqlNotaEntradaAnexos. The type picks the table, because
// ids of the two tables can coincide; anything other than "N" is read as a title's attachment.
AnexoAberto abreAnexoNota(const QString& tipo, double idAnexo, const std::function<bool(const QString&)>& abre)
{
    db::Query q;
    if (tipo != QLatin1String("N"))
        q.sql() << "SELECT /*PRG #1754*/ A.NOME_ARQUIVO, A.ARQUIVO FROM KAVRO_FIN.TITULO_PAGAR_ANEXOS A"
                << " WHERE A.ID_TITULO_PAGAR_ANEXOS = :ID_ANEXO";
    else
        q.sql() << "SELECT /*PRG #1754*/ A.NOME_ARQUIVO, A.ARQUIVO FROM KAVRO_MAT.NOTA_ENTRADA_ANEXOS A"
                << " WHERE A.ID_NOTA_ENTRADA_ANEXOS = :ID_ANEXO";
    q.paramByName(QStringLiteral("ID_ANEXO")).setAsFloat(idAnexo);
    q.open();
    if (q.isEmpty())
        throw Error(QStringLiteral("O anexo não foi encontrado."));
    return gravaEAbreAnexo(buscarPastaTemporaria(), q.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString(),
                           q.fieldByName(QStringLiteral("ARQUIVO")).asBytes(), abre);
}

} // namespace kavro::core
