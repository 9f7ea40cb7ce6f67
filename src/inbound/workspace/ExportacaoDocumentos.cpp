/*
 * Turns stored XML into files on disk, in two independent ways. exportarXmlNotas walks an open
 * list and writes the XML of its checked rows into month folders. exportarDanfeDacte puts the
 * wanted keys in a shared IN-list, joins it to the stored XML and has the fiscal components render
 * each document as a PDF, which is then either zipped or merged and opened. Both pass a key
 * through exigeChaveDeArquivo before it becomes part of a path, and both use destructors to undo
 * temporary state when an error cuts them short.
 */
#include "inbound/workspace/ExportacaoDocumentos.h"

#include "core/ArquivoXmlFornecedor.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Pdf.h"
#include "core/U_KAVRO_Sistema.h"
#include "edoc/motor/IFiscalComponents.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Query.h"
#include "platform/office/OdtDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kavro::inbound {

namespace {

// The query in exportarDanfeDacte repeats this number as a literal, so the two must change
// together.
constexpr int kListaDanfe = 25;

void escreveArquivo(const QString& caminho, const QByteArray& dados)
{
    // A write shorter than the data counts as a failure too, so a full disk is reported and not
    // taken for success.
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo ") + QDir::toNativeSeparators(caminho) + QStringLiteral(": ")
                    + f.errorString());
}

QByteArray leArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível ler o arquivo ") + QDir::toNativeSeparators(caminho));
    return f.readAll();
}

} // namespace

void exigeChaveDeArquivo(const QString& chave)
{
    // Compares with '0' to '9' directly, so digits of other scripts are refused along with
    // separators and dots.
    bool digitos = chave.size() == 44;
    for (const QChar c : chave)
        digitos = digitos && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digitos)
        throw Error(QStringLiteral("A chave de acesso \"") + chave
                    + QStringLiteral("\" não possui 44 dígitos: nenhum arquivo é gravado com esse nome."));
}

QString pastaExportacaoXml(const QString& base, const QString& cgc, const QDate& dataEntrada)
{
    // Base "C:/fiscal/", cgc "123" and 5 March 2024 give "C:/fiscal/123/2024-03"; cleanPath folds
    // the doubled slash.
    return QDir::cleanPath(base + QLatin1Char('/') + cgc + QLatin1Char('/') + dataEntrada.toString(QStringLiteral("yyyy-MM")));
}

QStringList exportarXmlNotas(db::Query& notas, const QString& base, const QString& cgc)
{
    QStringList gravados;
    const db::Bookmark marca = notas.bookmark();
    notas.disableControls();
    // Runs on every exit, a throw included: without it the bound grid would stay frozen and on the
    // wrong row. It is declared after the bookmark it refers to, so it is destroyed first. The
    // jump back is skipped when the query is closed or empty.
    struct Restaura {
        db::Query& q;
        const db::Bookmark& m;
        ~Restaura()
        {
            if (q.active() && !q.isEmpty())
                q.gotoBookmark(m);
            q.enableControls();
        }
    } restaura{notas, marca};
    for (notas.first(); !notas.eof(); notas.next()) {
        if (notas.fieldByName(QStringLiteral("CHECK")).asInteger() == 1) {
            const QString chave = notas.fieldByName(QStringLiteral("CHAVE")).asString();
            exigeChaveDeArquivo(chave);
            const QString pasta = pastaExportacaoXml(base, cgc, notas.fieldByName(QStringLiteral("DATA_ENTRADA")).value().toDate());
            if (!QDir().mkpath(pasta))
                throw Error(QStringLiteral("Não foi possível criar a pasta ") + QDir::toNativeSeparators(pasta));
            const QString arquivo = pasta + QStringLiteral("/NF") + chave + QStringLiteral(".xml");
            // A file already there is left out of the answer, yet its row is still unchecked
            // below.
            if (!QFileInfo::exists(arquivo)) {
                escreveArquivo(arquivo, core::bytesDocumentoXml(notas.fieldByName(QStringLiteral("DOWNLOAD")).asString()));
                gravados << arquivo;
            }
        }
        // The check is cleared row by row, as the loop passes. If a row throws, it and the rows
        // after it keep their checks, while those before it are already cleared.
        notas.edit();
        notas.fieldByName(QStringLiteral("CHECK")).setValue(0);
        notas.post();
    }
    return gravados;
}

QString modeloDanfe(double codigoEmpresa, const QString& diretorioTemplates)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT *" << "  FROM KAVRO_NFE.PARAMETROS " << " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    q.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
    q.open();
    if (!q.eof() && !q.fieldByName(QStringLiteral("ARQUIVO_RTM")).isNull())
        return q.fieldByName(QStringLiteral("ARQUIVO_RTM")).asString();
    // Joined without a separator, so the template folder has to end in one.
    return diretorioTemplates + QStringLiteral("Danfe/retrato.rtm");
}

ResultadoDanfe exportarDanfeDacte(const PedidoDanfe& p)
{
    edoc::exigeComponentesFiscais();
    // Set up before the first insert, so the list is emptied even when a component or the query
    // throws.
    struct LimpaLista {
        ~LimpaLista() { core::limpaClausulaIn(kListaDanfe); }
    } limpa;
    // Keys left over from an earlier use of the list would otherwise be exported too.
    core::limpaClausulaIn(kListaDanfe);
    for (const QString& chave : p.chaves)
        core::insereClausulaIn(kListaDanfe, chave);

    const auto nfe = edoc::criarSpdNFe(int(p.codigoEmpresa));
    const auto cte = edoc::criarSpdCTe(int(p.codigoEmpresa));
    const QString modelo = modeloDanfe(p.codigoEmpresa, nfe->DiretorioTemplates());
    // The count of authorized rows decides the form of the output, not the number of keys.
    const bool varios = p.autorizados > 1;
    // One stamp serves both the zip and the merged copy: 5 March 2024 at 14:07:09 gives
    // "05032024140709".
    const QString carimbo = p.agora.toString(QStringLiteral("ddMMyyyyhhmmss"));
    ResultadoDanfe r;
    std::vector<office::ZipEntry> entradas;
    if (varios)
        r.arquivoZip = QDir(p.pasta).filePath(QStringLiteral("ArquivosCompactados - ") + carimbo + QStringLiteral(".zip"));
    // the archive holds what was made, also when a document fails
    auto fechaArquivo = [&] {
        // With no entry no file is written, although arquivoZip already carries its name.
        if (varios && !entradas.empty())
            escreveArquivo(r.arquivoZip, office::writeArchive(entradas));
    };

    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << " SELECT xmlnfe.arquivo_xml" << ", xmlnfe.chave" << ", xmlnfe.tipo_consulta" << "  FROM kavro_fis.mde_xmlnfe xmlnfe"
            << "WHERE xmlnfe.chave IN (SELECT CARACTER FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 25)";
    q.open();
    QStringList paraUnir;
    // The file name is appended directly, so the chosen folder gets its closing slash here.
    const QString pastaPdf = varios ? buscarPastaTemporaria() : QDir(p.pasta).absolutePath() + QLatin1Char('/');
    for (; !q.eof(); q.next()) {
        const QString chave = q.fieldByName(QStringLiteral("chave")).asString();
        const QString especie = q.fieldByName(QStringLiteral("tipo_consulta")).asString();
        const QString xml = q.fieldByName(QStringLiteral("arquivo_xml")).asString();
        try {
            exigeChaveDeArquivo(chave);
            const QString nome = chave + QLatin1Char('-') + especie + QStringLiteral(".pdf");
            const QString pdf = pastaPdf + nome;
            // The match is case-sensitive; a row of another kind is skipped without a PDF or an
            // error.
            if (especie == QLatin1String("NFE"))
                nfe->ExportarDanfe(QStringLiteral("1"), xml, modelo, 1, pdf, false);
            else if (especie == QLatin1String("CTE"))
                cte->ExportarDACTEParaPDF(xml, QString(), pdf, 1);
            else
                continue;
            r.pdfs << pdf;
            if (varios) {
                entradas.push_back({nome, leArquivo(pdf)});
            } else {
                paraUnir << pdf;
                // paraUnir grows with each document, so a second one in this mode is merged with
                // the first under the same name and opened again.
                r.copiaUnida = core::unePdfs(paraUnir, QStringLiteral("Danfe") + carimbo + QStringLiteral(".pdf"));
                if (p.abreArquivo)
                    p.abreArquivo(r.copiaUnida);
            }
        } catch (const std::exception& e) {
            // Closes the archive before the error leaves, so the documents already rendered are
            // kept.
            fechaArquivo();
            throw Error(QStringLiteral(" Falha ao obter a DANFE/DACTE da NFe/CTe!\r") + QString::fromUtf8(e.what()));
        }
    }
    fechaArquivo();
    return r;
}

} // namespace kavro::inbound
