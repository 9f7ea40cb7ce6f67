/*
 * Brings stored slip PDFs from the database to the temporary folder and hands them to the desktop
 * to be opened or printed. ImprimeBoletoGerado goes through carregarBoleto for one title, while
 * ImprimeBoletosGerados takes files that already exist and merges them first. The two printing
 * routines turn exceptions into False, but carregarBoleto lets a failing query through to its
 * caller.
 */
#include "banking/boletos/BoletosArmazenados.h"

#include "core/U_KAVRO_Pdf.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Sistema.h"
#include "core/U_KAVRO_Texto.h"
#include "platform/core/Clock.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QFile>
#include <QFileInfo>

namespace kavro::banking::boletos {

namespace {

// The stored name's last component, cleaned; empty when nothing usable is left.
QString nomeArmazenadoBoleto(const QString& armazenado)
{
    // The folder part is dropped before the name is cleaned, and the result is trimmed again
    // because cleaning may leave blanks at its ends.
    const QString base = core::nomeArquivoValido(QFileInfo(armazenado.trimmed()).fileName()).trimmed();
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return {};
    return base;
}

} // namespace

QString nomeArquivoBoleto(double SequencialTitulo, const QDateTime& agora)
{
    // Separators are dropped because a file name cannot hold slashes or colons: a time of 14:07:09
    // adds 140709.
    QString digitos;
    for (const QChar c : agora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")))
        if (c.isDigit())
            digitos += c;
    return QStringLiteral("Tit") + db::convert::toString(SequencialTitulo) + digitos + QStringLiteral(".pdf");
}

QString carregarBoleto(double SequencialTitulo)
{
    db::Query q;
    q.sql() << "SELECT /*PRG# 0000*/ T.BOLETO_IMPRESSO, T.NOME_ARQUIVO"
            << "  FROM KAVRO_FIN.TITULO_RECEBER_BOLETO T"
            << " WHERE T.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"
            << " ORDER BY T.DATA_CRIACAO DESC";
    q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).setAsFloat(SequencialTitulo);
    q.open();
    if (q.isEmpty())
        return {};
    q.first();
    // The query ran outside this block, so its errors reach the caller; from here on a failure
    // gives an empty path.
    try {
        QString nome = nomeArmazenadoBoleto(q.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString());
        if (nome.isEmpty())
            nome = nomeArquivoBoleto(SequencialTitulo, workstationNow());
        const QString pasta = buscarPastaTemporaria();
        if (pasta.isEmpty())
            return {};
        // Joined without a separator, so the folder's text has to end with one.
        const QString caminho = pasta + nome;
        QFile arquivo(caminho);
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        const QByteArray pdf = q.fieldByName(QStringLiteral("BOLETO_IMPRESSO")).asBytes();
        // A short write or a failed flush counts as failure, so the path of a truncated PDF is not
        // returned.
        if (arquivo.write(pdf) != pdf.size() || !arquivo.flush())
            return {};
        return caminho;
    } catch (...) {
        return {};
    }
}

bool ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar)
{
    try {
        const QString caminho = carregarBoleto(SequencialTitulo);
        if (caminho.isEmpty())
            return false;
        if (Visualizar)
            core::abreArquivo(caminho);
        else
            core::imprimeArquivo(caminho);
        return true;
    } catch (...) {
        return false;
    }
}

QString modoEmissaoDocumento()
{
    db::Query q;
    q.sql() << "SELECT F.MODO_EMISSAO_DOCUMENTO_EDOC FROM KAVRO_RH.FUNCIONARIO F"
            << " WHERE TRIM(F.USERNAME) = :USUARIO";
    q.paramByName(QStringLiteral("USUARIO")).setAsString(core::usuarioAtual().trimmed());
    q.open();
    return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("MODO_EMISSAO_DOCUMENTO_EDOC")).asString();
}

bool ImprimeBoletosGerados(const QStringList& Boletos, bool modoLevantaErro, int Imprimir)
{
    try {
        // Read inside the try block, so a failing lookup of the user's mode also ends in False,
        // before anything is merged.
        const bool mostra = modoEmissaoDocumento() == QLatin1String("V");
        const QString unido = core::unePdfs(Boletos, QStringLiteral("Merge.pdf"));
        // Whether the merged file exists is what tells that there was something to print; the list
        // itself is not examined.
        if (!QFileInfo::exists(unido)) {
            if (modoLevantaErro)
                return false;
            ui::dialogs().information(QStringLiteral("Nenhum Boleto a Ser Impresso!"));
            return true;
        }
        if (mostra || Imprimir == 0)
            core::abreArquivo(unido);
        else
            core::imprimeArquivo(unido);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace kavro::banking::boletos
