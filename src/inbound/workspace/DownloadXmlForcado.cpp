/*
 * Fetches one document again from the tax authority and brings the two MD-e tables in line with
 * the reply. forcarDownloadXml drives it: it removes the empty stored row, asks by key or by NSU,
 * then reads the status and the docZip schema name to choose the outcome. A full document goes
 * through gravaDocumento, a summary through marcaResumo, and another reply writes nothing more.
 * Both helpers send their row update through executa, so the flags in mde_consultaretorno follow
 * what mde_xmlnfe holds.
 */
#include "inbound/workspace/DownloadXmlForcado.h"

#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "edoc/motor/IFiscalComponents.h"
#include "platform/db/Query.h"
#include "platform/xml/Xml.h"

namespace kavro::inbound {

namespace {

const QString kDataBaseDownload = QStringLiteral("Data_Base");

// The schema attribute of the last docZip of a reply.
QString esquemaDocZip(const QString& resposta)
{
    // Each docZip overwrites the one before, so the last one decides. A reply with no docZip gives
    // an empty string, which matches no schema test below and ends as SemResposta.
    pugi::xml_document d;
    xml::parse(d, resposta);
    QString esquema;
    for (const pugi::xml_node& n : xml::descendants(d.document_element(), "docZip"))
        esquema = xml::attribute(n, "schema");
    return esquema;
}

// Binds a parameter only where the statement names it, so callers can pass both key and id to SQL
// that uses just one of them.
void executa(const QStringList& sql, const QString& chave, double idMde)
{
    db::Query q(kDataBaseDownload);
    q.sql() = sql;
    if (db::Param* p = q.findParam(QStringLiteral("chave")))
        p->setAsString(chave);
    if (db::Param* p = q.findParam(QStringLiteral("id_mdeconsultaretorno")))
        p->setAsFloat(idMde);
    q.execSql();
}

void gravaDocumento(const LinhaDownloadXml& l, const QString& xmlDocumento, bool nfe)
{
    db::Query q(kDataBaseDownload);
    q.sql() << "INSERT INTO kavro_fis.mde_xmlnfe (chave, id_mdeconsultaretorno, tipo_consulta, arquivo_xml)"
            << " VALUES (:chave, :id_mdeconsultaretorno, :tipo_consulta, :arquivo_xml)";
    q.paramByName("chave").setAsString(l.chave);
    q.paramByName("id_mdeconsultaretorno").setAsFloat(l.idMdeConsultaRetorno);
    // Stored in upper case because exportarDanfeDacte compares this column with exactly "NFE" and
    // "CTE".
    q.paramByName("tipo_consulta").setAsString(l.especie.toUpper());
    q.paramByName("arquivo_xml").setAsString(xmlDocumento);
    q.execSql();
    QStringList u{"UPDATE kavro_fis.mde_consultaretorno SET cienciaoperacao_confirmada = 'S', xml_download = 'S',",
                  "       xml_exportado = 'S'"};
    // Only the NF-e path replaces webservice_retorno; for a CT-e the row keeps the text it had.
    if (nfe)
        u << "     , webservice_retorno = 'Download NFe gerado a partir da importação'";
    u << " WHERE id_mdeconsultaretorno = :id_mdeconsultaretorno";
    executa(u, l.chave, l.idMdeConsultaRetorno);
}

void marcaResumo(const LinhaDownloadXml& l, const ui::Progress& log, bool& vAborta)
{
    log(QStringLiteral("Xml completo ainda não disponível, caso a chave não possua um manifesto de ciência execute-o "
                       "novamente e aguarde até a Sefaz disponibilizar o arquivo completo."),
        CorMensagem::Azul);
    // Deletes by key, not by id, so every stored XML of this key goes. The update after it then
    // marks the row as not downloaded.
    executa({"DELETE FROM kavro_fis.mde_xmlnfe WHERE chave = :chave"}, l.chave, l.idMdeConsultaRetorno);
    executa({"UPDATE kavro_fis.mde_consultaretorno SET cienciaoperacao_confirmada = 'N', xml_download = 'N',",
             "       xml_exportado = 'N', webservice_retorno = 'XML Resumo'",
             " WHERE id_mdeconsultaretorno = :id_mdeconsultaretorno"},
            l.chave, l.idMdeConsultaRetorno);
    // The flag is only ever raised here, never lowered, so the caller has to start it as false.
    vAborta = true;
}

const QString kIndisponivel = QStringLiteral("Indisponibilidade na consulta com a Sefaz, aguarde e tente novamente mais tarde.");

} // namespace

// "123" becomes "000000000000123". A longer number is not cut, and an empty one becomes fifteen
// zeros.
QString nsuCompleto(const QString& nsu) { return nsu.trimmed().rightJustified(15, QLatin1Char('0')); }

QString buscarCodigoOrgaoSefaz(const QString& uf)
{
    db::Query q(kDataBaseDownload);
    q.sql() << "select codigo_orgao_sefaz from kavro_mat.estado where uf = :puf";
    q.paramByName("puf").setAsString(uf);
    q.open();
    return q.eof() ? QString() : q.fieldByName(QStringLiteral("codigo_orgao_sefaz")).asString();
}

ResultadoDownloadXml forcarDownloadXml(const LinhaDownloadXml& l, const ui::Progress& log, bool& vAborta)
{
    // Comes before the delete, so an exception raised here leaves the stored row in place.
    edoc::exigeComponentesFiscais();
    if (!l.idXmlVazio.isNull() && l.idXmlVazio.isValid()) {
        db::Query q(kDataBaseDownload);
        q.sql() << "DELETE FROM kavro_fis.mde_xmlnfe WHERE id_xmlnfe = :id_xmlnfe";
        q.paramByName("id_xmlnfe").setAsFloat(l.idXmlVazio.toDouble());
        q.execSql();
    }
    // Every kind other than "NFE", in whatever case, takes the CT-e path below.
    const bool nfe = l.especie.toUpper() == QLatin1String("NFE");
    const int empresa = int(l.codigoEmpresa);
    if (nfe) {
        const auto componente = edoc::criarSpdNFe(empresa);
        const QString orgao = buscarCodigoOrgaoSefaz(componente->UF());
        log(QStringLiteral("Executando download da NFe."), CorMensagem::Preto);
        QString resposta, situacao, esquema;
        // Only the consultation and the reading of its reply get the red line. An error while
        // unpacking or storing passes to the caller without it.
        try {
            resposta = componente->ConsultarDistribuicaoDFeChave(orgao, l.cnpjEmpresa, l.chave);
            situacao = core::lerRetornoConsulta(resposta).situacao;
            esquema = esquemaDocZip(resposta);
        } catch (const std::exception&) {
            log(kIndisponivel, CorMensagem::Vermelho);
            throw;
        }
        // Status and schema must both agree before anything is stored. The schema is searched, not
        // compared whole, because its name also carries a version.
        if (situacao == QLatin1String("138") && esquema.contains(QLatin1String("procNFe"))) {
            gravaDocumento(l, componente->DescompactarXMLZip(core::extrairDocZip(resposta)), true);
            log(QStringLiteral("Download da NFe") + l.especie + QStringLiteral(" concluído."), CorMensagem::Verde);
            return ResultadoDownloadXml::Baixado;
        }
        // The summary test looks at the schema alone, whatever the status.
        if (esquema.contains(QLatin1String("resNFe"))) {
            marcaResumo(l, log, vAborta);
            return ResultadoDownloadXml::Resumo;
        }
        return ResultadoDownloadXml::SemResposta;
    }

    // This try spans everything from creating the component to storing the document. A
    // std::exception at any of these steps therefore writes the red line and ends as Falhou,
    // unlike the NF-e path, which rethrows.
    try {
        const auto componente = edoc::criarSpdCTe(empresa);
        const QString orgao = buscarCodigoOrgaoSefaz(componente->UF());
        log(QStringLiteral("Executando download da CTe."), CorMensagem::Preto);
        const QString resposta =
            componente->ConsultarDistribuicaoDFe(orgao, l.cnpjEmpresa, edoc::nkEspecifico, nsuCompleto(l.nsu));
        const QString situacao = core::lerRetornoConsulta(resposta).situacao;
        const QString esquema = esquemaDocZip(resposta);
        if (situacao == QLatin1String("138") && esquema.contains(QLatin1String("procCTe"))) {
            gravaDocumento(l, componente->DescompactarXMLZip(core::extrairDocZip(resposta)), false);
            log(QStringLiteral("Download da CTe") + l.especie + QStringLiteral(" concluído."), CorMensagem::Verde);
            return ResultadoDownloadXml::Baixado;
        }
        if (esquema.contains(QLatin1String("resCTe"))) {
            marcaResumo(l, log, vAborta);
            return ResultadoDownloadXml::Resumo;
        }
        return ResultadoDownloadXml::SemResposta;
    } catch (const std::exception&) {
        log(kIndisponivel, CorMensagem::Vermelho);
        return ResultadoDownloadXml::Falhou;
    }
}

} // namespace kavro::inbound
