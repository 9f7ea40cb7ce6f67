/*
 * Turns a model's stored document into files on disk and hands them to a viewer or printer.
 * geraDocumentos creates a folder for the run, obtains the ODT form of the model, merges it once
 * per data row and writes the results. The paths it returns are the input of visualizaDocumentos
 * and imprimeDocumentos, and the failure lines of those two go to mensagemFalhas for the text
 * shown to the user. Generation stops at the first error with an exception, while showing and
 * printing collect failures and go on.
 */
#include "printing/ModeloDocumentoOffice.h"

#include "printing/ModeloDocumentoDados.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/office/OdtDocument.h"
#include "platform/office/OfficeSuite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace kavro::printing {
namespace {

// A folder of this run inside the private folder: documents a program still shows are never
// overwritten by the next run. It goes with the private folder when the library ends.
QString pastaDaExecucao()
{
    // An empty path has to be refused here, because QDir takes an empty path as the current
    // directory and the documents would be created there.
    const QString privada = buscarPastaTemporaria();
    if (privada.isEmpty())
        throw Error(QStringLiteral("Não foi possível criar a pasta temporária dos documentos."));
    QTemporaryDir pasta(QDir(privada).filePath(QStringLiteral("documentos-XXXXXX")));
    if (!pasta.isValid())
        throw Error(QStringLiteral("Não foi possível criar a pasta temporária dos documentos."));
    // QTemporaryDir deletes its folder in its destructor, which runs on return. Without this line
    // the path handed back would name a folder that no longer exists.
    pasta.setAutoRemove(false);
    return pasta.path();
}

void grava(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho);
    // A short write counts as a failure just like a failed open, so a truncated document is
    // reported instead of being passed on to a program.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size())
        throw Error(QStringLiteral("Não foi possível gravar o documento %1: %2").arg(QFileInfo(caminho).fileName(), f.errorString()));
}

// The model's document as an ODT; a document of another kind is converted by LibreOffice.
QByteArray documentoOdt(const Modelo& modelo, const QString& pasta)
{
    if (modelo.conteudo.isEmpty())
        throw Error(QStringLiteral("O modelo %1 não tem documento cadastrado. Verifique o cadastro de modelos!")
                        .arg(modelo.descricao));
    // The kind is judged by the content, not by the file name. An ODT leaves here unchanged, so a
    // computer without LibreOffice can still run ODT models.
    if (office::isOdt(modelo.conteudo))
        return modelo.conteudo;
    office::OfficeSuite& programa = office::officeSuite();
    if (!programa.canConvertAndPrint())
        throw Error(QStringLiteral("O documento do modelo %1 não está no formato ODT e o LibreOffice, que o converteria, não "
                                   "está instalado neste computador.")
                        .arg(modelo.descricao));
    // under its own extension (LibreOffice reads the kind from the content anyway)
    QString extensao = QFileInfo(QString(modelo.nomeArquivo).replace(QLatin1Char('\\'), QLatin1Char('/'))).suffix();
    // The suffix comes from a name stored with the model, so only ASCII letters and digits stay
    // and it cannot add a separator to the path. Backslashes were turned into slashes first so
    // that QFileInfo finds the last part of a Windows path: "C:\textos\contrato.v2.doc" gives
    // "doc".
    extensao.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
    const QString original = QFileInfo(nomeArquivoDocumento(modelo.nomeArquivo)).completeBaseName() + QLatin1Char('.')
                             + (extensao.isEmpty() ? QStringLiteral("doc") : extensao);
    const QString caminhoOriginal = QDir(pasta).filePath(original);
    grava(caminhoOriginal, modelo.conteudo);
    // The converted file gets a subfolder of its own, so it cannot land on the original even if
    // both have the same name.
    QDir(pasta).mkpath(QStringLiteral("odt"));
    const QString convertido = programa.convertToOdt(caminhoOriginal, QDir(pasta).filePath(QStringLiteral("odt")));
    QFile f(convertido);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível ler o documento convertido do modelo %1.").arg(modelo.descricao));
    const QByteArray odt = f.readAll();
    // The result is checked by content again, since a file that exists and can be read is not yet
    // proof of a conversion.
    if (!office::isOdt(odt))
        throw Error(QStringLiteral("O LibreOffice não converteu o documento do modelo %1 para ODT.").arg(modelo.descricao));
    return odt;
}

// Keys are the column names in upper case and values are the fields' text() rather than their raw
// values. The query must stand on the row wanted.
office::MergeValues valoresDaLinha(const db::Query& q)
{
    office::MergeValues valores;
    for (int c = 0; c < q.fieldCount(); ++c) {
        const db::Field& f = q.field(c);
        valores.insert(f.fieldName().toUpper(), f.text());
    }
    return valores;
}

} // namespace

QStringList geraDocumentos(const Modelo& modelo, ComponentesModelo& componentes, const QString& nomeArquivo,
                           bool detalhesPorLinha)
{
    const QString pasta = pastaDaExecucao();
    const QByteArray odt = documentoOdt(modelo, pasta);

    // Merged documents are held in memory until all queries have been read, so an error in a query
    // or merge leaves no partial set of output files. Memory use grows with the number of rows.
    std::vector<QByteArray> documentos;
    const std::vector<db::Query*> principais = componentes.consultasPrincipais();
    if (principais.empty()) {
        documentos.push_back(odt);
    } else {
        for (db::Query* q : principais) {
            componentes.abre(*q);
            for (q->first(); !q->eof(); q->next()) {
                // The details are opened while the master stands on its row, so this has to be
                // repeated after each step of the master.
                if (detalhesPorLinha)
                    componentes.abreDetalhes(*q);
                documentos.push_back(office::mergeOdt(odt, valoresDaLinha(*q)));
            }
        }
    }

    const QString nome = nomeArquivoDocumento(nomeArquivo);
    const QString base = QFileInfo(nome).completeBaseName();
    QStringList caminhos;
    for (size_t i = 0; i < documentos.size(); ++i) {
        // The count over all queries decides the names. With base "contrato", two queries of 2 and
        // 1 rows give contrato_1.odt to contrato_3.odt, while a single document keeps the plain
        // name.
        const QString arquivo = documentos.size() == 1 ? nome : QStringLiteral("%1_%2.odt").arg(base).arg(i + 1);
        const QString caminho = QDir(pasta).filePath(arquivo);
        grava(caminho, documentos[i]);
        caminhos << caminho;
    }
    return caminhos;
}

QStringList visualizaDocumentos(const QStringList& documentos)
{
    QStringList falhas;
    for (const QString& d : documentos)
        if (!office::officeSuite().open(d))
            falhas << QFileInfo(d).fileName() + QStringLiteral(": nenhum programa abriu o documento");
    return falhas;
}

QStringList imprimeDocumentos(const QStringList& documentos, const QString& impressora, int copias)
{
    QStringList falhas;
    for (const QString& d : documentos) {
        try {
            // A count below 1 is raised to 1. Only Error is caught for the list of failures; an
            // exception of another type ends the loop.
            office::officeSuite().print(d, impressora, std::max(1, copias));
        } catch (const Error& e) {
            falhas << QFileInfo(d).fileName() + QStringLiteral(": ") + e.message();
        }
    }
    return falhas;
}

QString mensagemFalhas(const QStringList& falhas, bool impressao)
{
    if (falhas.isEmpty())
        return {};
    // Lines are separated by a carriage return alone, both after the heading and between the
    // failures.
    return (impressao ? QStringLiteral("Não foi possível imprimir estes documentos:\r")
                      : QStringLiteral("Não foi possível abrir estes documentos:\r"))
           + falhas.join(QLatin1Char('\r'));
}

} // namespace kavro::printing
