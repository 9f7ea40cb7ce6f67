/*
 * Turns an NF-e access key into a DANFE file on disk and opens it. Control runs through two
 * requests: the fiscal-document service is asked to render the key and answers with an address,
 * then that address is downloaded with a plain HTTP request. The service is handed over as a base
 * address plus a GET closure, so mostraDanfe works the same on the workspace's connection and on
 * one built from the company's parameters. Each step raises on failure, so the opener is reached
 * only after the file is completely written.
 */
#include "xmlimport/DanfeImportacao.h"

#include "core/U_KAVRO_ConexaoXml.h"
#include "core/U_KAVRO_Sistema.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Query.h"
#include "platform/http/HttpClient.h"
#include "xmlimport/IAreaTrabalhoNota.h"

#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <QUrl>

namespace kavro::xmlimport {

ServicoDanfe servicoDanfeDaEmpresa(double codigoEmpresa)
{
    // The closure keeps a bare pointer to the workspace, so the returned service may be used only
    // while that workspace exists. A workspace with an empty address falls through to the
    // company's parameters.
    if (inbound::IAreaTrabalhoNota* area = inbound::areaTrabalhoNota(); area && !area->enderecoServidor().isEmpty())
        return {area->enderecoServidor(), [area](const QString& url) { return area->obtemDoServidor(url); }};
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT p.xml_usuario, p.xml_host, p.xml_porta, p.xml_grupo, p.xml_senha, p.edoc_delimitador, e.cgc cnpj"
            << "  FROM kavro_nfe.parametros p JOIN kavro_fis.empresa e ON e.codigo_empresa = p.codigo_empresa"
            << " WHERE p.codigo_empresa = :codigo_empresa";
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
    q.open();
    const core::ConexaoXml conexao = core::montaConexaoXmlVerificada(core::parametrosConexaoXml(q));
    // The connection is captured by value because the closure outlives this function.
    return {conexao.ServerURL, [conexao](const QString& url) { return conexao.obtem(url); }};
}

QString enderecoImpressaoDanfe(const QString& servidor, const QString& chave)
{
    // The path brings its own leading slash, so the base address is expected without a trailing
    // one.
    return servidor + QStringLiteral("/ManagerAPIWeb/nfe/imprime?ChaveNota=") + QString::fromLatin1(http::urlEncodedText(chave))
         + QStringLiteral("&Url=1");
}

QString mostraDanfe(const QString& chave, const ServicoDanfe& servico, const std::function<bool(const QString&)>& abre)
{
    // The key names the file: digits only.
    if (chave.isEmpty() || std::any_of(chave.begin(), chave.end(), [](QChar c) { return !c.isDigit() || c.unicode() > 127; }))
        throw Error(QStringLiteral("Chave de acesso inválida para o DANFE: %1").arg(chave));
    // Trimmed because strict parsing would refuse an address followed by a line break.
    const QString resposta = servico.obtem(enderecoImpressaoDanfe(servico.servidor, chave)).trimmed();
    const QUrl endereco(resposta, QUrl::StrictMode);
    const QString esquema = endereco.scheme().toLower();
    // A reply that is a message instead of an address, such as "Nota não encontrada", has no http
    // scheme and stops here.
    if (!endereco.isValid() || endereco.host().isEmpty() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")))
        throw Error(QStringLiteral("O serviço de documentos fiscais não informou um endereço válido para o DANFE da chave %1.").arg(chave));
    http::Request pedido;
    pedido.url = endereco.toString();
    pedido.documento = true;
    const http::Response pdf = http::send(pedido);
    if (pdf.status >= 400)
        throw Error(QStringLiteral("Não foi possível baixar o DANFE da chave %1 (HTTP %2).").arg(chave).arg(pdf.status));
    // Catches an error page delivered with a success status, which the check above lets through.
    if (!pdf.body.startsWith("%PDF"))
        throw Error(QStringLiteral("O arquivo baixado para o DANFE da chave %1 não é um PDF.").arg(chave));
    const QString pasta = buscarPastaTemporaria();
    if (pasta.isEmpty())
        throw Error(QStringLiteral("Não foi possível criar a pasta temporária para o DANFE."));
    const QString arquivo = pasta + chave + QStringLiteral(".pdf");
    // QSaveFile replaces the target only on commit, so a failed or short write leaves an earlier
    // PDF of the same key as it was.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf.body) != pdf.body.size() || !f.commit())
        throw Error(QStringLiteral("Não foi possível gravar o DANFE em \"%1\".").arg(arquivo));
    if (abre)
        abre(arquivo);
    else
        core::abreArquivo(arquivo);
    return arquivo;
}

} // namespace kavro::xmlimport
