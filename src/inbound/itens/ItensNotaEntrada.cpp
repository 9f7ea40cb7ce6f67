/*
 * Prepares the dataset of an inbound invoice's items and describes how a grid shows it.
 * montaItensNotaEntrada gives the query its SQL, its update object and its event handlers; the
 * handlers share one cache of average costs, which opening, refreshing and writing rows empty, and
 * which the calculated fields fill again on demand. formataItensNotaEntrada then sets the display
 * formats of the fields it finds. The grid's columns come from one constant table, and
 * colunasModeloItens turns its visible entries into dataset columns, so a field named there also
 * has to be delivered by the SELECT.
 */
#include "inbound/itens/ItensNotaEntrada.h"

#include "core/U_KAVRO_Sessao.h"
#include "dbpackages/CUSTO_MEDIO.h"
#include "inbound/itens/UpdItemEntrada.h"
#include "platform/db/Field.h"

#include <map>
#include <memory>
#include <utility>

namespace kavro::inbound {

// One row per item, with the names and figures the editor and grid need beside its codes. The
// look-ups that may match several rows are subqueries with MAX or SUM: they yield exactly one
// value, so a material with three products neither repeats the item nor fails the statement. The
// other tables are joined with LEFT JOIN, so an item with an empty or unknown code still appears;
// only the invoice itself has to exist.
QStringList sqlItensNotaEntrada()
{
    // I.* already brings the LIBERADO_ and LIBERA_ columns, so their versions with Null read as 0
    // need the suffix 1. Constant zeros give grid columns such as "Isentas" or "MI" a field to
    // show, and start SELECIONADO unmarked. ALIQUOTAESTADOORIGEM is derived only when the origin
    // rate is missing: an internal rate of 18 and a differential of 6 give 12.
    // CODIGO_CONTA_CONTABIL comes from the invoice's cost row with the lowest id, so all items of
    // an invoice show the same account.
    return {
        QStringLiteral("SELECT /*PRG #1754*/ I.*, 0 SELECIONADO,"),
        // a returned product shows the description it was sold with
        QStringLiteral("       COALESCE((SELECT MAX(CASE WHEN NVL(P.PRODUTO_CONTAINER, 0) = 1 THEN P.DESCRICAO_EXPORTACAO"
                       "                                 ELSE P.DESCRICAO_FATURAMENTO END)"
                       "                   FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV B"
                       "                   JOIN KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI ON BI.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV"
                       "                   JOIN KAVRO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = BI.SEQUENCIAL_PRODUTO"
                       "                  WHERE B.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
                       "                    AND P.CODIGO_MATERIAL = I.CODIGO_MATERIAL), M.NOME) NOME_MATERIAL,"),
        QStringLiteral("       M.NOME NOME_MATERIAL_CADASTRO, A.NOME NOME_ALMOXARIFADO_CADASTRO,"),
        QStringLiteral("       (SELECT MAX(MF.CODIGO_MATERIAL_FORNECEDOR) FROM KAVRO_MAT.MATERIAL_FORNECEDOR MF"
                       "         WHERE MF.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND MF.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR)"
                       " CODIGO_MATERIAL_FORNECEDOR,"),
        QStringLiteral("       N.TOTAL_PRODUTOS TOTAL_PRODUTOS_NOTA, N.DESCONTOS DESCONTOS_NOTA,"
                       " N.DESPESAS_ACESSORIAS DESPESAS_ACESSORIAS_NOTA, N.FRETE FRETE_NOTA,"),
        QStringLiteral("       N.CODIGO_EMPRESA, N.CODIGO_FORNECEDOR,"),
        QStringLiteral("       M.CODIGO_UNIDADE_MEDIDA UNIDADE_ESTOQUE, M.UTILIZA_LOTE_VALIDADE, A.NOME NOME_ALMOXARIFADO,"
                       " CF.CODIGO_NCM, M.ID_CLASSIFICACAO_FISCAL,"),
        QStringLiteral("       (SELECT MAX(P.CODIGO_PRODUTO_ANP) FROM KAVRO_VEN.PRODUTO P WHERE P.CODIGO_MATERIAL = I.CODIGO_MATERIAL)"
                       " CODIGO_PRODUTO_ANP,"),
        QStringLiteral("       ST.CODIGO_TIPO_TRIBUTACAO, ST.DESCRICAO DESCRICAO_SITUACAO_TRIBUTARIA,"),
        QStringLiteral("       CASE WHEN EXISTS (SELECT 1 FROM KAVRO_VEN.PRODUTO P JOIN KAVRO_VEN.COMPOSICAO C"
                       " ON C.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO WHERE P.CODIGO_MATERIAL = I.CODIGO_MATERIAL)"
                       " THEN 1 ELSE 0 END POSSUI_COMPOSICAO,"),
        QStringLiteral("       (SELECT MAX(B.SEQUENCIAL_PEDIDO) FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV B"
                       "         WHERE B.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA) PEDIDO_BOLETIM,"),
        QStringLiteral("       (SELECT MAX(B.OPERACAO) FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV B"
                       "         WHERE B.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA) OPERACAO_BOLETIM,"),
        QStringLiteral("       (SELECT NVL(SUM(PR.VALOR), 0) FROM KAVRO_MAT.ITEM_ENTRADA_PROCESSO PR"
                       "         WHERE PR.SEQUENCIAL_ITEM_ENTRADA = I.SEQUENCIAL_ITEM_ENTRADA AND PR.TIPO = 'P') PREV_VALOR_PROCESSO_PRINCIPAL,"),
        QStringLiteral("       (SELECT NVL(SUM(PR.VALOR), 0) FROM KAVRO_MAT.ITEM_ENTRADA_PROCESSO PR"
                       "         WHERE PR.SEQUENCIAL_ITEM_ENTRADA = I.SEQUENCIAL_ITEM_ENTRADA AND PR.TIPO = 'A') PREV_VALOR_PROCESSO_ADICIONAL,"),
        QStringLiteral("       0 PREV_TOTAL_PRINCIPAL, 0 PREV_TOTAL_ADICIONAL, 0 PREV_TOTAL_GERAL,"),
        // the names beside the retention's and the import's codes
        QStringLiteral("       TI.DESCRICAO DESCRICAO_TIPO_IMPOSTO, TI.PERMITIR_ALIQUOTAS_DIVERSAS,"
                       " (SELECT MAX(CS.DESCRICAO) FROM KAVRO_FIS.V_REINF_CLASSIFICACAO_SERVICOS CS"
                       "   WHERE CS.CODIGO = I.CODIGO_TIPO_SERVICO) DESCRICAO_TIPO_SERVICO,"),
        QStringLiteral("       (SELECT MAX(FE.CODIGO_FORNECEDOR) FROM KAVRO_MAT.FORNECEDOR FE"
                       "         WHERE FE.ID_ENTIDADE = I.ID_ENTIDADE_EXPORTADOR) CODIGO_FORNECEDOR_EXPORTADOR,"
                       " (SELECT MAX(FE.RAZAO_SOCIAL) FROM KAVRO_MAT.FORNECEDOR FE"
                       "   WHERE FE.ID_ENTIDADE = I.ID_ENTIDADE_EXPORTADOR) RAZAO_FORNECEDOR_EXPORTADOR,"),
        QStringLiteral("       (SELECT MAX(EI.NOME) FROM KAVRO_VEN.ENTIDADE EI WHERE EI.ID_ENTIDADE = I.IMPORT_ID_ENTIDADE_INTER)"
                       " NOME_INTERMEDIADOR,"
                       " (SELECT MAX(UD.NOME) FROM KAVRO_MAT.ESTADO UD WHERE UD.UF = I.UF_DESEMBARACO) UF_DESEMBARACO_DESCRICAO,"),
        QStringLiteral("       NS.NOTA_SAIDA NOTA_REMESSA,"),
        // the fiscal views carry no split of the exempt and other values yet
        QStringLiteral("       0 VALOR_ICMS_ISENTAS, 0 VALOR_ICMS_OUTRAS, 0 VALOR_IPI_ISENTAS, 0 VALOR_IPI_OUTRAS,"),
        QStringLiteral("       0 BASE_PIS_MI, 0 BASE_PIS_NT, 0 BASE_PIS_EX, 0 VALOR_PIS_MI, 0 VALOR_PIS_NT, 0 VALOR_PIS_EX,"),
        QStringLiteral("       0 BASE_COFINS_MI, 0 BASE_COFINS_NT, 0 BASE_COFINS_EX, 0 VALOR_COFINS_MI, 0 VALOR_COFINS_NT,"
                       " 0 VALOR_COFINS_EX,"),
        QStringLiteral("       0 BASE_CREDITO_PIS, 0 VALOR_CREDITO_PIS, 0 BASE_CREDITO_COFINS, 0 VALOR_CREDITO_COFINS,"),
        QStringLiteral("       (SELECT MAX(C.CODIGO_CONTA_CONTABIL) FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO C"
                       "         WHERE C.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
                       "           AND C.ID_NOTA_ENTRADA_CUSTO = (SELECT MIN(C2.ID_NOTA_ENTRADA_CUSTO) FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO C2"
                       "                                           WHERE C2.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA))"
                       " CODIGO_CONTA_CONTABIL,"),
        QStringLiteral("       CASE WHEN I.DIFERENCIAL_ALIQUOTA > 0 AND I.ALIQUOTA_ESTADO_ORIGEM IS NULL AND I.ALIQUOTA_ICMS_INTERNO > 0"
                       " THEN I.ALIQUOTA_ICMS_INTERNO - I.DIFERENCIAL_ALIQUOTA ELSE NULL END ALIQUOTAESTADOORIGEM,"),
        QStringLiteral("       NVL(SP.POSSUI_EXCECAO_BASE_PIS_COFINS, 0) POSSUI_EXCECAO_BASE_PIS_COFINS,"
                       " NVL(SP.DEDUZ_ICMS_BASE_PIS, 0) DEDUZ_ICMS_BASE_PIS, NVL(SP.DEDUZ_ICMS_BASE_COFINS, 0) DEDUZ_ICMS_BASE_COFINS,"
                       " NVL(SP.DEDUZ_FECP_BASE_PIS, 0) DEDUZ_FECP_BASE_PIS, NVL(SP.DEDUZ_FECP_BASE_COFINS, 0) DEDUZ_FECP_BASE_COFINS,"),
        QStringLiteral("       NVL((SELECT MAX(P.INDICE_MISTURA) FROM KAVRO_VEN.PRODUTO P WHERE P.CODIGO_MATERIAL = I.CODIGO_MATERIAL), 0)"
                       " INDICE_MISTURA,"),
        // the descriptions beside the IPI and PIS/COFINS codes and the credit base and type
        QStringLiteral("       (SELECT MAX(SI.DESCRICAO) FROM KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI SI"
                       "         WHERE SI.CODIGO_SITUACAO_IPI = I.SITUACAO_TRIBUTARIA_IPI) DESCRICAO_SITUACAO_IPI,"
                       " SP.DESCRICAO DESCRICAO_SITUACAO_PIS_COFINS,"
                       " (SELECT MAX(BC.DESCRICAO) FROM KAVRO_FIS.BASE_CREDITO_PIS_COFINS BC"
                       "   WHERE BC.CODIGO_CREDITO = I.CODIGO_BASE_CREDITO) DESCRICAO_BASE_CREDITO,"
                       " (SELECT MAX(TC.DESCRICAO) FROM KAVRO_FIS.TIPO_CREDITO_PIS_COFINS TC"
                       "   WHERE TC.CODIGO_CREDITO = I.CODIGO_TIPO_CREDITO) DESCRICAO_TIPO_CREDITO,"),
        QStringLiteral("       NVL(I.LIBERADO_VALOR_ICMS_NFE, 0) LIBERADO_VALOR_ICMS_NFE1, NVL(I.LIBERADO_VALOR_IPI_NFE, 0) LIBERADO_VALOR_IPI_NFE1,"),
        QStringLiteral("       NVL(I.LIBERADO_VALOR_PIS_NFE, 0) LIBERADO_VALOR_PIS_NFE1, NVL(I.LIBERADO_VALOR_COFINS_NFE, 0)"
                       " LIBERADO_VALOR_COFINS_NFE1,"),
        QStringLiteral("       NVL(I.LIBERADO_VALOR_ISS, 0) LIBERADO_VALOR_ISS1, NVL(I.LIBERA_VALOR_DESONERACAO, 0) LIBERA_VALOR_DESONERACAO1"),
        QStringLiteral("  FROM KAVRO_MAT.ITEM_ENTRADA I"),
        QStringLiteral("  JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"),
        QStringLiteral("  LEFT JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
        QStringLiteral("  LEFT JOIN KAVRO_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO"),
        QStringLiteral("  LEFT JOIN KAVRO_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL"),
        QStringLiteral("  LEFT JOIN KAVRO_FIS.SITUACAO_TRIBUTARIA ST ON ST.CODIGO_SITUACAO_TRIBUTARIA = I.CODIGO_SITUACAO_TRIBUTARIA"),
        QStringLiteral("  LEFT JOIN KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SP ON SP.CODIGO_SITUACAO_PIS_COFINS = I.SITUACAO_TRIBUTARIA_PIS"),
        QStringLiteral("  LEFT JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA"),
        QStringLiteral("  LEFT JOIN KAVRO_FIS.TIPO_IMPOSTO TI ON TI.CODIGO_TIPO_IMPOSTO = I.CODIGO_TIPO_IMPOSTO"),
        // rows the order generation writes have no storeroom yet: they stay to be completed
        QStringLiteral(" WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
        QStringLiteral("   AND I.SEQUENCIAL_NOTA_ENTRADA > 0"),
        QStringLiteral("   AND I.CODIGO_MATERIAL IS NOT NULL"),
        QStringLiteral(" ORDER BY I.SEQUENCIAL_ITEM_ENTRADA")};
}

// Joins a zero-padded code and a name: code 123 with 6 digits and the name "Parafuso" gives
// "000123 - Parafuso". A code longer than digitos is kept whole, and decimals of the code are
// dropped.
QString codigoComNome(double codigo, int digitos, const QString& nome, int tamanho)
{
    const QString texto = QString::number(qint64(codigo)).rightJustified(digitos, QLatin1Char('0')) + QStringLiteral(" - ") + nome;
    // Cuts the whole text, code included, to tamanho characters, so that it fits the calculated
    // field it is written to.
    return texto.left(tamanho);
}

namespace {

// The average costs of one reading of the rows: each material's figure is read once for the
// company, on the day the rows are read, and again once the dataset has written a row. A reading
// takes the figures of all the invoice's materials in one statement; a material read again after a
// write, or one the invoice did not have when it was read, takes its own.
struct CustosItens {
    // Server date set by beforeOpen. Every figure of one opening is asked for this same date, so
    // the rows stay comparable even when the day changes meanwhile.
    QDateTime data;
    // Keyed by material and company. Items of the same material share one entry, so the database
    // is asked once for them.
    std::map<std::pair<double, double>, double> porMaterial;
    // Tells that the statement for the whole invoice was already used in this reading. It stays
    // true when a write empties porMaterial, which is what makes later figures be read one
    // material at a time.
    bool notaLida = false;

    // Looks for the figure in three steps: the cache, then the statement for the whole invoice if
    // it was not used yet, then a statement for this material alone. With ten materials on an
    // invoice, the first row loads the figures for all of them and the other nine rows are
    // answered from the map, as far as the statement returned their materials.
    double custo(const db::Database& db, double material, double empresa, double nota)
    {
        const auto chave = std::make_pair(material, empresa);
        auto it = porMaterial.find(chave);
        // A row with no invoice number yet skips this step without setting notaLida, so the
        // statement for the whole invoice remains available to the first row that has one.
        if (it == porMaterial.end() && !notaLida && nota > 0) {
            // Set before the call, so an invoice that returns no figures, or a call that throws,
            // does not make every further row repeat the statement.
            notaLida = true;
            // The statement returns materials only, so the company asked for completes each key.
            // emplace leaves an existing entry as it is, so a figure already handed out in this
            // reading does not change.
            for (const auto& [doMaterial, valor] : dbpackages::CUSTO_MEDIO_ITENS_NOTA(db, nota, data, empresa))
                porMaterial.emplace(std::make_pair(doMaterial, empresa), valor);
            it = porMaterial.find(chave);
        }
        // Reached for a material that the invoice's statement did not return, after a write has
        // emptied the map, or without an invoice number. The result is stored, so the next row of
        // that material finds it.
        if (it == porMaterial.end())
            it = porMaterial.emplace(chave, dbpackages::CUSTO_MEDIO(db, material, data, empresa)).first;
        return it->second;
    }
    // Resets the map and the flag together, unlike a write: after this the next row may again load
    // the whole invoice in one statement.
    void novaLeitura()
    {
        porMaterial.clear();
        notaLida = false;
    }
};

} // namespace

// Has to run before the query is opened, since beforeOpen is what sets the date for the costs.
// atualizacao is handed over by address and used again whenever a row is written, so it has to
// live as long as itens uses it.
void montaItensNotaEntrada(db::Query& itens, db::UpdateSQL& atualizacao)
{
    itens.sql() = sqlItensNotaEntrada();
    // Edits wait in the dataset until the updates are applied; each changed row then passes
    // through onUpdateRecord below.
    itens.setCachedUpdates(true);
    itens.setUpdateObject(&atualizacao);
    montaUpdItemEntrada(atualizacao);
    itens.keyFields = QStringList{QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")};
    // Lets the function be called again on the same query without adding the fields twice.
    // CUSTO_MEDIO stands for all four, so a new calculated field belongs inside this block. The
    // sizes 200 and 50 are repeated in the codigoComNome calls below and have to change with them.
    if (!itens.findField(QStringLiteral("CUSTO_MEDIO"))) {
        itens.addCalculatedField(QStringLiteral("CUSTO_MEDIO"), db::FieldType::Float);
        itens.addCalculatedField(QStringLiteral("MATERIAL"), db::FieldType::String, 200);
        itens.addCalculatedField(QStringLiteral("ALMOXARIFADO"), db::FieldType::String, 50);
        itens.addCalculatedField(QStringLiteral("DESC_BOLETIM"), db::FieldType::String, 100);
    }
    // Shared by the handlers, which outlive this call: each lambda holds its own reference, and
    // the cache goes away with the last of them. A second call creates a fresh cache and replaces
    // all the handlers together, so they never work on different ones.
    auto custos = std::make_shared<CustosItens>();
    itens.beforeOpen = [custos](db::Query&) {
        custos->data = core::dataServidor();
        custos->novaLeitura();
    };
    // Drops the figures but leaves the date that beforeOpen took, so a refresh reads new costs for
    // the same day.
    itens.beforeRefresh = [custos](db::Query&) { custos->novaLeitura(); };
    // a row added, removed or changed in what the figures sum makes them be read again
    itens.onUpdateRecord = [custos](db::Query& q, db::UpdateKind kind, db::UpdateAction& acao) {
        // Compares the current value of a field with the one it had before the edit, so a field
        // that was edited and put back counts as unchanged.
        const auto mudou = [&q](const char* c) {
            const db::Field& f = q.fieldByName(QString::fromLatin1(c));
            return f.value() != f.oldValue();
        };
        // An insert or delete always empties the map. A change does so only when it touches the
        // material, the invoice, the total or the quantity: editing just the CFOP of an item keeps
        // the figures. notaLida is left alone, so one write does not cause the costs of the entire
        // invoice to be loaded again.
        if (kind != db::UpdateKind::Modify || mudou("CODIGO_MATERIAL") || mudou("SEQUENCIAL_NOTA_ENTRADA") || mudou("VALOR_TOTAL")
            || mudou("QUANTIDADE_UND"))
            custos->porMaterial.clear();
        // Setting a handler puts the write in its hands, so it runs the update object itself and
        // then reports the row as Applied. Without an update object, acao keeps the value it came
        // with.
        if (db::UpdateSQL* u = q.updateObject()) {
            u->apply(kind);
            acao = db::UpdateAction::Applied;
        }
    };
    // Runs for each row whose calculated fields are needed, so it must stay cheap: apart from a
    // cost missing in the cache, it works only on values the SELECT already brought.
    itens.onCalcFields = [custos](db::Query& q) {
        const auto valor = [&q](const char* c) { return q.fieldByName(QString::fromLatin1(c)).value(); };
        const auto numero = [&q](const char* c) { return q.fieldByName(QString::fromLatin1(c)).asFloat(); };
        const QVariant material = valor("CODIGO_MATERIAL");
        // The SELECT leaves out items without a material, but a row being inserted can still lack
        // one. It then gets Null instead of a cost of 0, and no cost is asked for.
        q.fieldByName(QStringLiteral("CUSTO_MEDIO"))
            .setValue(material.isNull() ? QVariant()
                                        : QVariant(custos->custo(q.database(), numero("CODIGO_MATERIAL"), numero("CODIGO_EMPRESA"),
                                                                 numero("SEQUENCIAL_NOTA_ENTRADA"))));
        // Uses the name from the material's own record. NOME_MATERIAL would not do here, since for
        // a returned product it carries the sales description.
        q.fieldByName(QStringLiteral("MATERIAL"))
            .setValue(material.isNull() ? QVariant()
                                        : QVariant(codigoComNome(numero("CODIGO_MATERIAL"), 6,
                                                                 q.fieldByName(QStringLiteral("NOME_MATERIAL_CADASTRO")).asString(), 200)));
        const QVariant almoxarifado = valor("CODIGO_ALMOXARIFADO");
        // Null for an item without a storeroom; otherwise code 7 with the name "Central" shows as
        // "0007 - Central".
        q.fieldByName(QStringLiteral("ALMOXARIFADO"))
            .setValue(almoxarifado.isNull()
                          ? QVariant()
                          : QVariant(codigoComNome(numero("CODIGO_ALMOXARIFADO"), 4,
                                                   q.fieldByName(QStringLiteral("NOME_ALMOXARIFADO_CADASTRO")).asString(), 50)));
        // Null when no return bulletin belongs to the invoice, which leaves the text empty. Order
        // 4512 gives "Pedido: 4512 - Integral" for operation "I" and "Pedido: 4512 - Parcial" for
        // any other value.
        const QVariant pedido = valor("PEDIDO_BOLETIM");
        q.fieldByName(QStringLiteral("DESC_BOLETIM"))
            .setValue(pedido.isNull() ? QVariant()
                                      : QVariant(QStringLiteral("Pedido: ") + QString::number(qint64(numero("PEDIDO_BOLETIM")))
                                                 + QStringLiteral(" - ")
                                                 + (q.fieldByName(QStringLiteral("OPERACAO_BOLETIM")).asString() == QLatin1String("I")
                                                        ? QStringLiteral("Integral")
                                                        : QStringLiteral("Parcial"))));
    };
}

// Changes only how values are displayed, never the values. It can be called again, and has to be
// when the format of QUANTIDADE_CAIXA should follow another row.
void formataItensNotaEntrada(db::Query& itens)
{
    // Groups the fields by format, so a field should stand in one group only: the loop below goes
    // from top to bottom and a later group would override an earlier one.
    static const struct {
        const char* formato;
        std::vector<const char*> campos;
    } formatos[] = {
        {"###,###,##0.00",
         {"VALOR_TOTAL", "VALOR_IPI", "VALOR_MERCADORIA", "IPI", "PERCENTUAL_DESCONTO", "PERCENTUAL_ACRESCIMO", "VALOR_DESCONTO",
          "VALOR_ACRESCIMO", "VALOR_BASE_DEPRECIACAO_BEM", "VALOR_DEPRECIACAO_ACUMULADA", "BASE_CALCULO_ICMS_ST", "VALOR_ICMS_ST",
          "VALOR_ICMS_NFE", "BASE_CALCULO_ICMS", "DIFERENCIAL_ALIQUOTA", "VALOR_FRETE", "VALOR_IPI_NFE", "BASE_CALCULO_IPI",
          "BASE_CALCULO_COFINS", "VALOR_PIS_NFE", "VALOR_COFINS_NFE", "BASE_CALCULO_PIS", "BASE_CALCULO_ISS", "VALOR_ISS",
          "DESPESAS_ACESSORIAS", "DESPESAS_ADUANEIRAS", "IOF", "BASE_CALCULO_IMPORTACAO", "VALOR_IMPOSTO_IMPORTACAO",
          "BASE_CALCULO_ICMS_ST_RETIDO", "DESCONTO_NOTA", "VALOR_ICMS_ST_RETIDO", "IMPRIME_OBS_VALOR_ICMS",
          "IMPRIME_OBS_BASE_CALCULO_ICMS", "DIFAL_BASE_ICMS_DESTINO", "DIFAL_VALOR_ICMS_INICIO", "DIFAL_VALOR_ICMS_DESTINO",
          "DIFAL_VALOR_COMBATE_POBREZA", "BASE_DIFERENCIAL_ALIQUOTA", "VALOR_DESONERACAO", "VALOR_ICMS_DESTACADO_NFE",
          "VALOR_DIFERENCIAL_ALIQUOTA"}},
        {"###,###,##0.0000", {"QUANTIDADE_CONVERSAO", "REDUCAO_ICMS", "ICMS", "ALIQUOTA_REDUCAO_ICMS_ST"}},
        {",0.0000", {"QUANTIDADE_UND", "ICMS_DIFERIDO", "ADREMICMSRETEN", "ADREMICMSRET", "PERCENTUAL_DESTINO"}},
        {"###,##0.0000000", {"VALOR_UNITARIO"}},
        {",0.0000000", {"VALOR_UNITARIO_ITEM"}},
        {"###,##0.000000", {"CUSTO_MEDIO"}},
        {",0.000", {"VALOR_BASE_CIAP_BEM"}},
        {",0.00",
         {"PERCENTUAL_DESCONTO_ITEM", "VALOR_DESCONTO_ITEM", "TAXA_DEPRECIACAO_BEM", "VALOR_ORIGINAL_CIAP_BEM", "QBCMONORETEN",
          "VICMSMONORETEN", "QBCMONORET", "VICMSMONORET"}},
        {"#0.00",
         {"ALIQUOTA_ICMS_ST", "CREDITO_PRESUMIDO_PIS_COFINS", "ALIQUOTA_ICMS_INTERNO", "ALIQUOTA_ISS", "ALIQUOTA_ICMS_ST_RETIDO",
          "ALIQUOTA_RED_ICMS_ST_RETIDO", "IMPRIME_OBS_ALIQUOTA_ICMS", "IMPRIME_OBS_ALIQUOTA_REDUCAO", "IMPORT_VALOR_ADICIONAL_RENOV",
          "DIFAL_ALIQUOTA_ICMS_DESTINO", "DIFAL_PERCENTUAL_PARTILHA", "DIFAL_ALIQUOTA_REDUCAO_DESTINO", "DIFAL_ALIQUOTA_INTERESTADUAL",
          "DIFAL_PERCENTUAL_POBREZA", "ALIQUOTA_DESONERACAO", "ALIQUOTA_ESTADO_ORIGEM"}},
        {"#0.0000", {"ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS"}},
    };
    // A name the dataset does not have is skipped silently, so a misspelt entry shows up only as a
    // missing format.
    for (const auto& f : formatos)
        for (const char* c : f.campos)
            if (db::Field* campo = itens.findField(QString::fromLatin1(c)))
                campo->displayFormat = QString::fromLatin1(f.formato);
    if (db::Field* caixa = itens.findField(QStringLiteral("QUANTIDADE_CAIXA"))) {
        const db::Field* composicao = itens.findField(QStringLiteral("POSSUI_COMPOSICAO"));
        // Reads the flag of the current row, and only after making sure there is one. An item
        // whose product has a composition shows its boxes with two decimals, others as whole
        // numbers; an empty dataset gets the whole-number format.
        const bool composto = composicao && !itens.isEmpty() && composicao->asFloat() != 0;
        // The format belongs to the field and not to the row, so it holds for the entire column
        // until this function runs again.
        caixa->displayFormat = composto ? QStringLiteral(",0.00") : QStringLiteral(",0");
    }
}

const std::vector<ColunaGradeItens>& colunasGradeItens()
{
    // Each entry gives band, caption, field and, where written, visibility; the order here is the
    // order of the grid. ICMS stands twice: hidden without a band, and visible as "Alíquota" in
    // the ICMS band. A search by field name alone therefore meets the hidden entry first.
    static const std::vector<ColunaGradeItens> c = {
        {"Produto", {}, "SELECIONADO"},
        {"Produto", "Código", "CODIGO_MATERIAL"},
        {"Produto", "Nome", "NOME_MATERIAL"},
        {{}, "Cód. Fabricante", "CODIGO_MATERIAL_FORNECEDOR"},
        {{}, "Almox.", "CODIGO_ALMOXARIFADO"},
        {{}, "Nota Remessa", "NOTA_REMESSA"},
        {{}, "Quantidade", "QUANTIDADE_CONVERSAO"},
        {{}, "Und", "CODIGO_UNIDADE_MEDIDA"},
        {{}, "Unitário", "VALOR_UNITARIO_ITEM"},
        {{}, "Valor Total", "VALOR_TOTAL"},
        {{}, "ICMS", "ICMS", false},
        {{}, "% Desconto", "PERCENTUAL_DESCONTO"},
        {{}, "Desconto", "VALOR_DESCONTO"},
        {{}, "% Acréscimo", "PERCENTUAL_ACRESCIMO"},
        {{}, "Acréscimo", "VALOR_ACRESCIMO"},
        {{}, "Custo Médio", "VALOR_UNITARIO"},
        {{}, {}, "SEQUENCIAL_ITEM_ENTRADA", false},
        {{}, "CFOP", "CODIGO_NATUREZA_OPERACAO"},
        {{}, "Conta Contábil", "CODIGO_CONTA_CONTABIL"},
        {"ICMS", "CST", "CODIGO_SITUACAO_TRIBUTARIA"},
        {"ICMS", "Base Cálculo", "BASE_CALCULO_ICMS"},
        {"ICMS", "Alíquota", "ICMS"},
        {"ICMS", "Redução", "REDUCAO_ICMS"},
        {"ICMS", "Valor Imposto", "VALOR_ICMS_NFE"},
        {"ICMS", "Isentas", "VALOR_ICMS_ISENTAS"},
        {"ICMS", "Outras", "VALOR_ICMS_OUTRAS"},
        {"ST", "Base Cálculo", "BASE_CALCULO_ICMS_ST"},
        {"ST", "Alíquota Interna", "ALIQUOTA_ICMS_ST"},
        {"ST", "Redução", "ALIQUOTA_REDUCAO_ICMS_ST"},
        {"ST", "Valor Imposto", "VALOR_ICMS_ST"},
        {"IPI", "CST", "SITUACAO_TRIBUTARIA_IPI"},
        {"IPI", "Base Cálculo", "BASE_CALCULO_IPI"},
        {"IPI", "Alíquota", "IPI"},
        {"IPI", "Valor Imposto", "VALOR_IPI_NFE"},
        {"IPI", "Isentas", "VALOR_IPI_ISENTAS"},
        {"IPI", "Outras", "VALOR_IPI_OUTRAS"},
        {"DIFAL", "Base Cálculo", "DIFAL_BASE_ICMS_DESTINO"},
        {"DIFAL", "Alíquota Interna", "DIFAL_ALIQUOTA_ICMS_DESTINO"},
        {"DIFAL", "Redução", "DIFAL_ALIQUOTA_REDUCAO_DESTINO"},
        {"DIFAL", "Alíquota ICMS", "DIFAL_ALIQUOTA_INTERESTADUAL"},
        {"DIFAL", "Valor Remetente", "DIFAL_VALOR_ICMS_INICIO"},
        {"DIFAL", "Valor Destinatário", "DIFAL_VALOR_ICMS_DESTINO"},
        {"DIFAL", "Fundo Combate Pobreza", "DIFAL_VALOR_COMBATE_POBREZA"},
        {"PIS/PASEP", "CST", "SITUACAO_TRIBUTARIA_PIS"},
        {"PIS/PASEP", "Base Cálculo", "BASE_CALCULO_PIS"},
        {"PIS/PASEP", "Alíquota", "ALIQUOTA_PERCENTUAL_PIS"},
        {"PIS/PASEP", "MI", "BASE_PIS_MI"},
        {"PIS/PASEP", "NT", "BASE_PIS_NT"},
        {"PIS/PASEP", "EX", "BASE_PIS_EX"},
        {"PIS/PASEP", "Base Crédito", "BASE_CREDITO_PIS"},
        {"PIS/PASEP", "Valor Crédito", "VALOR_CREDITO_PIS"},
        {"COFINS", "CST", "SITUACAO_TRIBUTARIA_COFINS"},
        {"COFINS", "Base Cálculo", "BASE_CALCULO_COFINS"},
        {"COFINS", "Alíquota", "ALIQUOTA_PERCENTUAL_COFINS"},
        {"COFINS", "MI", "BASE_COFINS_MI"},
        {"COFINS", "NT", "BASE_COFINS_NT"},
        {"COFINS", "EX", "BASE_COFINS_EX"},
        {"COFINS", "Base Crédito", "BASE_CREDITO_COFINS"},
        {"COFINS", "Valor Crédito", "VALOR_CREDITO_COFINS"},
    };
    return c;
}

std::vector<db::DatasetColumn> colunasModeloItens()
{
    std::vector<db::DatasetColumn> colunas;
    for (const ColunaGradeItens& c : colunasGradeItens()) {
        // Hidden entries are left out altogether, so positions in the result do not match
        // positions in colunasGradeItens().
        if (!c.visivel)
            continue;
        // The band becomes the first line of the title, as in "ICMS" above "CST"; a column without
        // a band, such as "CFOP", keeps its caption alone.
        db::DatasetColumn coluna(c.campo, c.banda.isEmpty() ? c.legenda : c.banda + QLatin1Char('\n') + c.legenda);
        // The selection column has no caption, so its joined title would end in an empty second
        // line; the band "Produto" alone replaces it. It is also the one column left editable, as
        // a check box, while the others are shown read-only.
        if (c.campo == QLatin1String("SELECIONADO")) {
            coluna.checkBox = true;
            coluna.title = c.banda;
        } else {
            coluna.readOnly = true;
        }
        colunas.push_back(coluna);
    }
    return colunas;
}

} // namespace kavro::inbound
