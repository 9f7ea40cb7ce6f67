/*
 * Stores supplier XML files that a clerk picks by hand as if they had come from the authority. The
 * text is first read into DadosXmlManual, then recusaXmlManual checks it against the invoices, the
 * selected company and the XML already stored. A file that passes is written in one transaction:
 * gravaXml attaches it to the MD-e row the key already has, or to one insereMde creates. The
 * checks run twice, once before the lock and once under it, and only the second run is binding.
 * Refusals are answered as results and logged, while database and parsing errors are thrown.
 */
#include "inbound/workspace/ImportacaoManualXml.h"

#include "core/ArquivoXmlFornecedor.h"
#include "core/U_KAVRO_ChaveAcesso.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Sequences.h"
#include "platform/db/TableLock.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"
#include "platform/xml/Xml.h"

#include <optional>

namespace kavro::inbound {

namespace {

const QString kDataBase = QStringLiteral("Data_Base");

// Both inserts and proximoIdSequence draw their ids here, so a sequence failure reaches the user
// with the same prefix whichever table was being written.
double proximoId(const db::Database& base, const QString& sequence)
{
    try {
        return db::nextSequenceValue(base, sequence);
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Erro ao criar a sequence: ") + QString::fromUtf8(e.what()));
    }
}

// Only a processed CT-e counts, by the root's name without its namespace prefix. A bare CTe root
// is therefore taken for an NF-e, noPrincipal finds no NFe in it, and the file is reported as
// having no structure.
bool documentoCTe(const pugi::xml_document& d) { return xml::localName(d.document_element()) == QLatin1String("cteProc"); }

// CTe/infCte or NFe/infNFe under the root (an unprocessed NF-e is its own NFe node).
pugi::xml_node noPrincipal(const pugi::xml_document& d, bool cte)
{
    // Gives an empty node when a level is missing; lerDadosXmlManual tests for that.
    const pugi::xml_node raiz = d.document_element();
    const char* documento = cte ? "CTe" : "NFe";
    const pugi::xml_node n = xml::localName(raiz) == QLatin1String(documento) ? raiz : xml::child(raiz, documento);
    return xml::child(n, cte ? "infCte" : "infNFe");
}

bool existe(const db::Database& base, const char* sql, const QString& chave)
{
    db::Query q(base);
    q.sql() << QString::fromUtf8(sql);
    q.paramByName("chave").setAsString(chave);
    q.open();
    return !q.eof();
}

// The MD-e row the key already has (any company), 0 when none.
double mdeDaChave(const db::Database& base, const QString& chave)
{
    // The ordering makes the lowest id win when several companies hold the key. Zero is the "none"
    // answer, so it can't be a real id.
    db::Query q(base);
    q.sql() << "SELECT ID_MDECONSULTARETORNO FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :chave"
            << " ORDER BY ID_MDECONSULTARETORNO";
    q.paramByName("chave").setAsString(chave);
    q.open();
    return q.eof() ? 0 : q.fieldByName(QStringLiteral("ID_MDECONSULTARETORNO")).asFloat();
}

// The lowest company code among the companies of that CGC.
double empresaDoCgc(const db::Database& base, const QString& cgc)
{
    db::Query q(base);
    q.sql() << "SELECT MIN(CODIGO_EMPRESA) CODIGO_EMPRESA FROM KAVRO_FIS.EMPRESA WHERE CGC = :cgc";
    q.paramByName("cgc").setAsString(cgc);
    q.open();
    // MIN without GROUP BY answers one row even when no company matches, with a null in it, so the
    // null test is the one that catches an unknown CNPJ.
    if (q.eof() || q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).isNull())
        throw Error(QStringLiteral("Nenhuma empresa possui o CNPJ ") + cgc);
    return q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
}

double insereMde(const db::Database& base, const DadosXmlManual& d, double empresa)
{
    // Answers the new id because gravaXml needs it to link the XML. The download flags start as
    // 'N' and gravaXml turns them to 'S' in the same transaction.
    const double id = proximoId(base, QStringLiteral("kavro_fis.sq_mdeconsultaretorno"));
    db::Query q(base);
    q.sql() << "INSERT INTO kavro_fis.mde_consultaretorno (id_mdeconsultaretorno, codigo_empresa, nsu, chave, handle,"
            << "  dhemi, tipo_consulta, serie, nnf, situacao_nfe, valor_total, cnpj_emitente, nome_emitente,"
            << "  cienciaoperacao_confirmada, xml_download, xml_exportado, arquivo_xml_invalido, data_hora_criacao,"
            << "  webservice_retorno, chave_importadamanual, ignorar_importacao, origem_xml)"
            << " VALUES (:id, :empresa, 99999, :chave, '99999', :dhemi, :tipo, :serie, :nnf, 'AUTORIZADA', :valor,"
            << "  :cnpj, :nome, 'N', 'N', 'N', 'N', SYSDATE, :retorno, 'N', 0, 'M')";
    q.paramByName("id").setAsFloat(id);
    q.paramByName("empresa").setAsFloat(empresa);
    q.paramByName("chave").setAsString(d.chave);
    db::Param& dhemi = q.paramByName("dhemi");
    // The type is set by hand because an invalid date is bound as an empty QVariant, which carries
    // no type of its own. The two numbers below are handled the same way.
    dhemi.setDataType(db::FieldType::DateTime);
    dhemi.setValue(d.emissao.isValid() ? QVariant(d.emissao) : QVariant());
    q.paramByName("tipo").setAsString(d.tipo.toUpper());
    q.paramByName("serie").setAsString(d.serie);
    db::Param& nnf = q.paramByName("nnf");
    nnf.setDataType(db::FieldType::Float);
    // "1234.56" is read with a decimal point whatever the system's language. Text that is no
    // number is stored as null, so a missing value can't be mistaken for a zero.
    bool numero = false;
    const double n = d.numero.toDouble(&numero);
    nnf.setValue(numero ? QVariant(n) : QVariant());
    db::Param& valor = q.paramByName("valor");
    valor.setDataType(db::FieldType::Float);
    bool total = false;
    const double v = d.valorTotal.toDouble(&total);
    valor.setValue(total ? QVariant(v) : QVariant());
    q.paramByName("cnpj").setAsString(d.cnpjEmitente);
    q.paramByName("nome").setAsString(d.nomeEmitente);
    q.paramByName("retorno").setAsString(QStringLiteral("Importaçao Manual"));
    q.execSql();
    return id;
}

// Inserts the XML and then marks its MD-e row as downloaded. It commits nothing itself: the
// caller's transaction must cover both statements, or the flags and the stored XML could disagree.
void gravaXml(const db::Database& base, const QString& chave, double idMde, const QString& tipo, const QString& texto)
{
    const double id = proximoId(base, QStringLiteral("kavro_fis.sq_xmlnfe"));
    db::Query q(base);
    q.sql() << "INSERT INTO kavro_fis.mde_xmlnfe (id_xmlnfe, chave, id_mdeconsultaretorno, tipo_consulta, arquivo_xml)"
            << " VALUES (:id, :chave, :id_mde, :tipo, :xml)";
    q.paramByName("id").setAsFloat(id);
    q.paramByName("chave").setAsString(chave);
    q.paramByName("id_mde").setAsFloat(idMde);
    q.paramByName("tipo").setAsString(tipo.toUpper());
    q.paramByName("xml").setAsString(texto);
    q.execSql();

    db::Query u(base);
    // An existing row that came from the authority is also turned into a manual one ('M') and is
    // no longer ignored.
    u.sql() << "UPDATE kavro_fis.mde_consultaretorno SET cienciaoperacao_confirmada = 'S', xml_download = 'S',"
            << "  xml_exportado = 'S', arquivo_xml_invalido = 'N', origem_xml = 'M', ignorar_importacao = 0"
            << " WHERE id_mdeconsultaretorno = :id";
    u.paramByName("id").setAsFloat(idMde);
    u.execSql();
}

QString recusa(const QString& chave, const QString& motivo) { return QStringLiteral("Não é permitido importar a chave ") + chave + motivo; }

} // namespace

// Malformed XML throws out of here. A well-formed file without the expected node shows a dialog
// and answers with only tipo filled; importarXmlManual doesn't test estruturaEncontrada, but such
// a file has no CNPJ to match and so ends as TomadorDiferente.
DadosXmlManual lerDadosXmlManual(const QString& texto)
{
    pugi::xml_document d;
    xml::parse(d, texto);
    DadosXmlManual r;
    const bool cte = documentoCTe(d);
    r.tipo = cte ? QStringLiteral("CTe") : QStringLiteral("NFe");
    const pugi::xml_node raiz = d.document_element();
    const pugi::xml_node inf = noPrincipal(d, cte);
    if (!inf) {
        ui::dialogs().information(QStringLiteral("Erro ao encontrar a estrutura do XML."));
        return r;
    }
    r.estruturaEncontrada = true;
    // the key as the authority wrote it, without the blanks an editor may leave around it
    r.chave = xml::textAt(raiz, cte ? "protCTe/infProt/chCTe" : "protNFe/infProt/chNFe").trimmed();
    // The first 19 characters drop the offset: "2024-03-05T14:07:09-03:00" is kept as 14:07:09,
    // the clock time written in the file. Text that can't be read gives an invalid date, stored as
    // null.
    r.emissao = QDateTime::fromString(xml::textAt(inf, "ide/dhEmi").left(19), Qt::ISODate);
    r.serie = xml::textAt(inf, "ide/serie");
    r.numero = xml::textAt(inf, cte ? "ide/nCT" : "ide/nNF");
    r.valorTotal = xml::textAt(inf, cte ? "vPrest/vTPrest" : "total/ICMSTot/vNF");
    r.cnpjEmitente = xml::textAt(inf, "emit/CNPJ");
    r.nomeEmitente = xml::textAt(inf, "emit/xNome");
    return r;
}

// Finds the CNPJ that must equal the selected company's. An empty answer means it could not be
// found, and recusaXmlManual treats that as a mismatch.
QString buscarCnpjTomador(const QString& texto, const QString& tipo)
{
    pugi::xml_document d;
    try {
        xml::parse(d, texto);
    } catch (const xml::XmlError&) {
        return {};
    }
    if (tipo.compare(QLatin1String("CTe"), Qt::CaseInsensitive) == 0) {
        const pugi::xml_node inf = noPrincipal(d, true);
        const pugi::xml_node toma3 = xml::child(xml::child(inf, "ide"), "toma3");
        if (!toma3)
            return xml::textAt(inf, "rem/CNPJ");
        bool ok = false;
        const int toma = xml::textAt(toma3, "toma").trimmed().toInt(&ok);
        if (!ok)
            return {};
        // The code names the party that pays for the transport: with toma 3 the CNPJ comes from
        // dest, with 0 from rem. An unlisted code gives an empty answer.
        switch (toma) {
        case 0: return xml::textAt(inf, "rem/CNPJ");
        case 1: return xml::textAt(inf, "exped/CNPJ");
        case 2: return xml::textAt(inf, "receb/CNPJ");
        case 3: return xml::textAt(inf, "dest/CNPJ");
        default: return {};
        }
    }
    // For an NF-e the recipient is compared; one without a CNPJ gives an empty answer too.
    return xml::textAt(noPrincipal(d, false), "dest/CNPJ");
}

namespace {

// The refusals of a file, in their order, each with its log line; nullopt when it may be stored.
std::optional<ResultadoImportacaoManual> recusaXmlManual(const db::Database& base, const DadosXmlManual& d, const QString& texto, const QString& cgcEmpresa,
                                                         const ui::Progress& log)
{
    // An empty key, as in an NF-e without its protocol, skips this query and is left to the later
    // checks.
    if (!d.chave.isEmpty()
        && existe(base, "SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :chave", d.chave)) {
        log(recusa(d.chave, QStringLiteral(", pois já possui uma nota de entrada")), CorMensagem::Vermelho);
        return ResultadoImportacaoManual::PossuiNotaEntrada;
    }
    // The test for an empty cgcEmpresa matters: without it, a file with no CNPJ would equal a
    // company with none and pass.
    if (buscarCnpjTomador(texto, d.tipo) != cgcEmpresa || cgcEmpresa.isEmpty()) {
        log(recusa(d.chave, QStringLiteral(" Tomador diferente da empresa selecionada")), CorMensagem::Vermelho);
        return ResultadoImportacaoManual::TomadorDiferente;
    }
    if (existe(base, "SELECT 1 FROM KAVRO_FIS.MDE_XMLNFE WHERE CHAVE = :chave", d.chave)) {
        log(recusa(d.chave, QStringLiteral(" já possui download")), CorMensagem::Vermelho);
        return ResultadoImportacaoManual::PossuiDownload;
    }
    // the stored key later names exported files: only a real access key is taken
    const QString invalida = core::validaChaveAcesso(d.chave, 0, QString(), QString(), 0, 0, 0, QDate());
    // validaChaveAcesso answers with the reason for refusing, so an empty text means the key is
    // accepted.
    if (!invalida.isEmpty()) {
        log(recusa(d.chave, QStringLiteral(": ") + invalida.trimmed()), CorMensagem::Vermelho);
        return ResultadoImportacaoManual::ChaveInvalida;
    }
    return std::nullopt;
}

} // namespace

ResultadoImportacaoManual importarXmlManual(const QString& texto, const QString& cgcEmpresa, const ui::Progress& log)
{
    return importarXmlManual(db::Database::named(kDataBase), texto, cgcEmpresa, log);
}

ResultadoImportacaoManual importarXmlManual(const db::Database& base, const QString& texto, const QString& cgcEmpresa,
                                            const ui::Progress& log)
{
    const DadosXmlManual d = lerDadosXmlManual(texto);
    // Refuses most unsuitable files before a transaction is opened or a lock is waited for. Its
    // answer can be out of date by the time the lock is held.
    if (const auto r = recusaXmlManual(base, d, texto, cgcEmpresa, log))
        return *r;
    // Both rows in one unit under the hold of the key, the checks again under it: two clerks
    // importing one file store it once, and the second is told it is already there.
    db::Transaction unidade(base);
    try {
        // The lock's name contains the key, so imports of different keys don't wait for each other
        // on it. A timeout from either call becomes a message the clerk can act on.
        db::lockForWriting(base);
        db::lockNameExclusive(base, QStringLiteral("KAVRO_FIS.MDE_XMLNFE ") + d.chave);
    } catch (const db::TableLockTimeout&) {
        throw Error(QStringLiteral("Outra sessão está gravando o XML da chave %1. Tente de novo quando ela terminar.").arg(d.chave));
    }
    // Another session may have stored this key while this one waited; then it ends here as
    // PossuiDownload, with nothing written or committed.
    if (const auto r = recusaXmlManual(base, d, texto, cgcEmpresa, log))
        return *r;
    const double existente = mdeDaChave(base, d.chave);
    // The row found keeps its own company and header data; cgcEmpresa is not used to change them.
    if (existente != 0) {
        gravaXml(base, d.chave, existente, d.tipo, texto);
        unidade.commit();
        log(QStringLiteral("Importada a chave ") + d.chave + QStringLiteral(" com retorno DFe com sucesso"), CorMensagem::Verde);
        return ResultadoImportacaoManual::ImportadaRetornoDFe;
    }
    // The company is looked up before insereMde runs, so an unknown CNPJ throws before anything is
    // written.
    const double id = insereMde(base, d, empresaDoCgc(base, cgcEmpresa));
    gravaXml(base, d.chave, id, d.tipo, texto);
    // Committed before the green line, so success is never logged for rows that a failing commit
    // would lose.
    unidade.commit();
    log(QStringLiteral("Importada a chave ") + d.chave + QStringLiteral(" com sucesso"), CorMensagem::Verde);
    return ResultadoImportacaoManual::Importada;
}

// Each file has its own transaction. A refused file is only logged and the next one goes on, but
// an exception ends the run, with the files before it already stored.
void importarArquivosXmlManual(const QStringList& arquivos, const QString& cgcEmpresa, const ui::Progress& log)
{
    for (const QString& caminho : arquivos)
        importarXmlManual(core::leArquivoXmlFornecedor(caminho), cgcEmpresa, log);
}

QString proximoIdSequence(const QString& sequence)
{
    // Fixed format with no decimals: the default would turn 1234567 into "1.23457e+06".
    return QString::number(proximoId(db::Database::named(kDataBase), sequence), 'f', 0);
}

} // namespace kavro::inbound
