// What the save writes beside the invoice's own rows: the supplier's XML on the new invoice and, for a
// CT-e, the choices made for its item, remembered per entry category and item description.
#include "xmlimport/GravacaoImportacao.h"

#include "core/U_KAVRO_Sessao.h"
#include "inbound/itens/UpdItemEntrada.h"
#include "inbound/nota/GravacaoNotaEntrada.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "xmlimport/MotorImportacaoXml.h"

namespace kavro::xmlimport {

namespace {

db::Database baseXmlGravacao() { return db::Database::named(QStringLiteral("Data_Base")); }

bool existeParametroCte(double categoria, const QString& descricao);

} // namespace

void GravacaoImportacao::gravaArquivoXML(double sequencialNotaEntrada)
{
    // A unit of its own: durable on its own, never committing a caller's open work. The text is
    // stored whole, whatever its length.
    db::Transaction unidade(baseXmlGravacao());
    inbound::gravaArquivoXmlNota(baseXmlGravacao(), sequencialNotaEntrada, motor_.xml);
    unidade.commit();
}

namespace {

bool existeParametroCte(double categoria, const QString& descricao)
{
    // Q_parametros_cte: a row whose material is gone is not found.
    db::Query q(baseXmlGravacao());
    q.sql() << "SELECT P.SEQUENCIAL_CATEGORIA_ENTRADA, P.MATERIAL_DESCRICAO_DE, P.CODIGO_MATERIAL, P.UNIDADE_MEDIDA, P.CST_ICMS,"
            << "       P.ALIQUOTA_ICMS, P.CST_IPI, P.ALIQUOTA_IPI, P.CST_PIS_COFINS, P.ALIQUOTA_PIS, P.ALIQUOTA_COFINS,"
            << "       REPLACE(M.NOME, 'Ç', 'C') DESCRICAO_MATERIAL, M.APLICACAO_DIRETA, M.ID_CLASSIFICACAO_FISCAL"
            << "  FROM KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE P"
            << "  JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"
            << " WHERE P.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA"
            << "   AND P.MATERIAL_DESCRICAO_DE = UPPER(:MATERIAL_DESCRICAO_DE)";
    q.paramByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(categoria);
    q.paramByName("MATERIAL_DESCRICAO_DE").setAsString(descricao);
    q.open();
    return !q.eof();
}

} // namespace

void GravacaoImportacao::gravaParametrosCte(const inbound::RegistroItemEntrada& itemGravado)
{
    const double categoriaCte = db::convert::toFloat(motor_.SeqCategoriaEntrada);
    const QString descricao = motor_.tabelas.RxMemoryDataAux.fieldByName(QStringLiteral("ProdutoDescricao")).asString();
    // Nothing to remember without a description; the pair already remembered decides alone: never a
    // second row, never an update.
    if (descricao.trimmed().isEmpty() || existeParametroCte(categoriaCte, descricao))
        return;
    db::Query q(baseXmlGravacao());
    q.sql() << "INSERT INTO KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE (ID_PARAMETRO_IMPORT_XML_CTE, SEQUENCIAL_CATEGORIA_ENTRADA,"
            << "  MATERIAL_DESCRICAO_DE, CODIGO_MATERIAL, UNIDADE_MEDIDA, CST_ICMS, ALIQUOTA_ICMS, CST_IPI, ALIQUOTA_IPI, CST_PIS_COFINS,"
            << "  ALIQUOTA_PIS, ALIQUOTA_COFINS)"
            << " VALUES (:ID_PARAMETRO_IMPORT_XML_CTE, :SEQUENCIAL_CATEGORIA_ENTRADA, UPPER(:MATERIAL_DESCRICAO_DE), :CODIGO_MATERIAL,"
            << "  :UNIDADE_MEDIDA, :CST_ICMS, :ALIQUOTA_ICMS, :CST_IPI, :ALIQUOTA_IPI, :CST_PIS_COFINS, :ALIQUOTA_PIS, :ALIQUOTA_COFINS)";
    q.paramByName("ID_PARAMETRO_IMPORT_XML_CTE").setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_MAT.SQ_PARAMETRO_IMPORT_XML_CTE")));
    q.paramByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(categoriaCte);
    q.paramByName("MATERIAL_DESCRICAO_DE").setAsString(descricao);
    // The values as the item's insert sent them.
    auto copia = [&](const char* destino, const char* origem) {
        const db::Param& p = itemGravado.coluna(origem);
        db::Param& d = q.paramByName(QLatin1String(destino));
        d.setDataType(p.dataType());
        d.setValue(p.value());
    };
    copia("CODIGO_MATERIAL", "CODIGO_MATERIAL");
    copia("UNIDADE_MEDIDA", "CODIGO_UNIDADE_MEDIDA");
    copia("CST_ICMS", "CODIGO_SITUACAO_TRIBUTARIA");
    copia("ALIQUOTA_ICMS", "ALIQUOTA_ICMS_NFE");
    copia("CST_IPI", "SITUACAO_TRIBUTARIA_IPI");
    copia("ALIQUOTA_IPI", "ALIQUOTA_IPI_NFE");
    copia("CST_PIS_COFINS", "SITUACAO_TRIBUTARIA_PIS");
    copia("ALIQUOTA_PIS", "ALIQUOTA_PIS");
    copia("ALIQUOTA_COFINS", "ALIQUOTA_COFINS");
    q.execSql();
}

} // namespace kavro::xmlimport
