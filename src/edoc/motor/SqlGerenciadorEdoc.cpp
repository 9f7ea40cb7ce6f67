/*
 * Builds the SELECT statements of the fiscal-document manager's lists and parameters as lines of
 * text, and prepares the queries that run them. The sql functions touch no database: a caller
 * loads the lines, sets the named parameters and opens the query. preparaParametrosGerenciador and
 * preparaCamposGerenciador add columns computed row by row from selected ones, while the display
 * helpers set onGetText and change only what is shown. Both kinds find their sources by column
 * name, so an alias renamed in a SELECT must be renamed in them too.
 */
#include "edoc/motor/SqlGerenciadorEdoc.h"

#include "core/U_Utilitarios_Texto.h"
#include "dbpackages/KAVRO_NFE.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::edoc {
namespace {

QStringList selectNFe(bool todosPaises, VarianteGerenciadorEdoc variante)
{
    QStringList s;
    s << "SELECT 1 AS sel, n.*, nf.cnpj_emit,"
      << "       CASE WHEN n.tipo_documento = 1 THEN 'Saída' ELSE 'Entrada' END AS tipo,";
    // Both halves of the union need the same number of columns, so a column added for one variant
    // must appear in both calls. The last one carries no comma because FROM follows it directly.
    if (variante == VarianteGerenciadorEdoc::Servico)
        s << "       NULL AS linha_digitavel";
    else
        s << "       NULL AS linha_digitavel,"
          << "       CASE WHEN nf.modelo_documento = '65' THEN 1 ELSE 0 END AS is_nfce";
    // The CROSS JOIN has no condition of its own: the NF-e comes once for each CONFIG_KAVRO row
    // that passes the country test below.
    s << "  FROM KAVRO_NFE.NOTA_FISCAL n"
      << "  JOIN KAVRO_NFE.VW_NFE2 nf ON n.id_nota_fiscal = nf.id_nota"
      << " CROSS JOIN KAVRO.CONFIG_KAVRO c"
      << " WHERE n.id_nota_fiscal = :id_nota_fiscal";
    if (todosPaises)
        s << "   AND c.codigo_pais_empresa = 5860";
    else
        s << "   AND c.codigo_pais_empresa <> 5860"
          << "   AND nf.visualizar = 1";
    return s;
}

// The columns every branch of the purchase order's list selects, from n (the NF-e) and m (its model).
QStringList colunasOrdemCompra(const char* tipo, const char* categoria)
{
    // Column positions count here: tipo is the 2nd and id_nota_fiscal the 14th, the two that ORDER
    // BY 2, 14 names, so a column inserted before them changes the sort without any error.
    // categoria is pasted in as an SQL expression, not bound as a value. Each branch must join
    // both m and mc, because modelo reads the two.
    return {QStringLiteral("SELECT CASE WHEN n.situacao IN ('P', 'D') THEN 1 ELSE 0 END AS sel, '%1' AS tipo,").arg(QLatin1String(tipo)),
            QStringLiteral("       COALESCE(m.codigo, mc.codigo) AS modelo, n.especie, n.serie, n.numero_documento,"),
            QStringLiteral("       %1 AS categoria,").arg(QLatin1String(categoria)),
            QStringLiteral("       n.id_entidade_dest, n.nome_dest, n.data_emissao, n.data_saida_entrada, n.valor_total,"),
            QStringLiteral("       COALESCE(n.usuario_criacao, '') || ' ' || COALESCE(CAST(n.data_criacao AS VARCHAR(30)), '') AS criacao,"),
            QStringLiteral("       n.id_nota_fiscal, n.chave_acesso, n.situacao, n.codigo_empresa, n.tipo_documento, n.forma_emissao,"),
            QStringLiteral("       n.usuario_criacao, n.data_criacao")};
}

} // namespace

QStringList sqlGerenciadorNFe(VarianteGerenciadorEdoc variante)
{
    QStringList s;
    // UNION ALL removes no duplicates and needs to remove none here, since one configuration row
    // can satisfy only one half. The parameter :id_nota_fiscal stands in both halves under the
    // same name.
    s << "/*9038*/" << selectNFe(false, variante) << "UNION ALL" << selectNFe(true, variante);
    return s;
}

QStringList sqlGerenciadorParametros(VarianteGerenciadorEdoc variante)
{
    // svc follows the company's state: 'SP' is in the list and gives SVC-AN, while a state outside
    // it, or a null one, falls to SVC-RS. The NVL defaults stand in for null settings, for example
    // 50 notification days and environment 2.
    QStringList s{"SELECT p.edoc_usuario, p.edoc_host, p.edoc_porta, p.edoc_grupo, p.edoc_senha, p.edoc_serie_scan,",
            "       p.edoc_motivos_contingencia, p.edoc_delimitador, e.cgc, p.impressoras_edoc,",
            "       p.versao_cte_modal,",
            "       CASE WHEN e.uf IN ('AC', 'AL', 'AP', 'DF', 'ES', 'MG', 'PB', 'RJ', 'RN', 'RO', 'RR', 'RS', 'SC', 'SE', 'SP', 'TO')",
            "            THEN 'SVC-AN' ELSE 'SVC-RS' END AS svc,",
            "       NVL(p.qtd_dias_notificacao, 50) AS qtd_dias_notificacao, e.cidade,",
            "       NVL(pf.enviar_email_boleto, 0) AS enviar_email_boleto, p.codigo_empresa,",
            "       NVL(p.identificacao_ambiente_nfe, 2) AS identificacao_ambiente_nfe, p.id_csrt_resp_tecnico,",
            "       NVL(p.envia_hash_resp_tecnico, 0) AS envia_hash_resp_tecnico,",
            "       NVL(p.ativa_controle_epec, 0) AS ativa_controle_epec,",
            "       NVL(p.controle_epec_intervalo, 0) AS controle_epec_intervalo"};
    // the native form's report files
    if (variante == VarianteGerenciadorEdoc::Nativo)
        s.last() += QStringLiteral(", p.arquivo_logo, p.arquivo_rtm");
    // These lines must come after the native form's columns, which are appended to the last line
    // of the select list and bring their own leading comma. The company is an inner join, so
    // parameters without a company row return nothing; the finance parameters are optional, and
    // without them enviar_email_boleto is 0.
    s << "  FROM KAVRO_NFE.PARAMETROS p"
      << "  JOIN KAVRO_FIS.EMPRESA e ON e.codigo_empresa = p.codigo_empresa"
      << "  LEFT JOIN KAVRO_FIN.PARAMETROS pf ON pf.codigo_empresa = p.codigo_empresa"
      << " WHERE p.codigo_empresa = :codigo_empresa";
    return s;
}

QStringList sqlGerenciadorParametrosVendas()
{
    // The monitoring flag is 1 only when monitoring is on and the integration layout is 'R'; a
    // null in either falls to the ELSE and gives 0.
    return {"SELECT CASE WHEN P.UTILIZA_MONITORAMENTO_VIAGEM = 1 AND P.LAYOUT_INTEGRACAO = 'R' THEN 1 ELSE 0 END",
            "       AS UTILIZA_MONITORAMENTO_VIAGEM,",
            "       P.IMPRIME_RECIBO_PGTO_ENTREGA, P.UTILIZA_NFE, P.INTEGRA_SAFE_TRACE, P.NAO_ENVIAR_TRANSP_OP_INTERMUN,",
            "       P.ID_DOCUMENTO_TERMO_COMPROMISSO, E.TIPO_PESSOA",
            "  FROM KAVRO_VEN.PARAMETROS P",
            "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA",
            " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"};
}

QStringList sqlGerenciadorNotasDestinadas()
{
    // situacao leaves here already as a word, not a letter, with 'Desconhecida' for a null or
    // unlisted one, and modo and protocolo are constants. With those names taken and no
    // forma_emissao selected, this list does not fit preparaCamposGerenciador. Supplier and client
    // are left joins, so a note lacking either still shows.
    return {"SELECT 1 AS sel, n.importada, n.id_nota_fiscal, n.especie, n.nota_entrada, n.chave_acesso_nfe,",
            "       CASE WHEN COALESCE(f.cgc, '') = '' THEN c.codigo_cliente ELSE f.codigo_fornecedor END AS codigo_entidade,",
            "       CASE WHEN COALESCE(f.cgc, '') = '' THEN c.razao_social ELSE f.razao_social END AS nome_entidade,",
            "       n.data_emissao, n.valor_total,",
            "       CASE n.situacao WHEN 'A' THEN 'Aberta' WHEN 'F' THEN 'Fechada' WHEN 'C' THEN 'Cancelada'",
            "                       WHEN 'R' THEN 'Denegada' WHEN 'D' THEN 'Divergencias' WHEN 'V' THEN 'Advertencias'",
            "                       WHEN 'O' THEN 'Ag. Análise' WHEN 'L' THEN 'Análisado' ELSE 'Desconhecida' END AS situacao,",
            "       'Importação DFe' AS modo, '-' AS protocolo, n.usuario, n.codigo_empresa",
            "  FROM KAVRO_MAT.NOTA_ENTRADA n",
            "  JOIN KAVRO_FIS.EMPRESA e ON e.codigo_empresa = n.codigo_empresa",
            "  LEFT JOIN KAVRO_MAT.FORNECEDOR f ON f.codigo_fornecedor = n.codigo_fornecedor",
            "  LEFT JOIN KAVRO_FIN.CLIENTE c ON c.codigo_cliente = n.codigo_cliente",
            " WHERE n.id_nota_fiscal = :id_nota_fiscal",
            "   AND n.codigo_empresa IN (SELECT ep.codigo_empresa FROM KAVRO.EMPRESAS_PERMITIDAS ep)"};
}

// Each branch starts from the settlement (alias a) and ends with the shared filter acerto. The
// brackets around its OR are essential: AND binds tighter, so without them every A, C or G invoice
// would pass whatever its order. UNION ALL keeps repeats, so an NF-e reached through two branches
// is listed twice.
QStringList sqlGerenciadorOrdemCompra(VarianteGerenciadorEdoc variante)
{
    // Each branch: an invoice of the order's settlements that are closed or whose NF-e is A, C or G.
    const QString acerto = QStringLiteral("   AND a.id_ordem_compra_gado = :id_ordem_compra_gado"
                                          " AND (a.encerrado = 1 OR n.situacao IN ('A', 'C', 'G'))");
    // Joined by the invoice's own model id and left outer, so an invoice without a model is kept.
    const QString modelos = QStringLiteral("  LEFT JOIN KAVRO_FIS.MODELO_DOCUMENTO_EFD m ON m.id_modelo_documento_efd = n.id_modelo_documento_efd");
    QStringList s;
    s << "/*9038*/";
    // Appends one inbound branch to s; the caller puts UNION ALL between branches. The lines in de
    // come first because they must define the aliases a and ne that the joins and the filter use.
    // An invoice with no model of its own shows the model of its entry category, through mc.
    const auto entrada = [&](const QStringList& de) {
        s << colunasOrdemCompra("E", "ct.descricao") << de
          << "  JOIN KAVRO_NFE.NOTA_FISCAL n ON n.id_nota_fiscal = ne.id_nota_fiscal" << modelos
          << "  LEFT JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA ct ON ct.sequencial_categoria_entrada = ne.sequencial_categoria_entrada"
          << "  LEFT JOIN KAVRO_FIS.MODELO_DOCUMENTO_EFD mc ON mc.id_modelo_documento_efd = ct.id_modelo_documento_efd"
          << " WHERE 1 = 1" << acerto;
    };
    // The outbound twin: de must define a and ns. There is no category, so NULL fills that column
    // to keep the union aligned, and mc is joined on the invoice's model id because the shared
    // select list names it.
    const auto saida = [&](const QStringList& de) {
        s << colunasOrdemCompra("S", "NULL") << de
          << "  JOIN KAVRO_NFE.NOTA_FISCAL n ON n.id_nota_fiscal = ns.id_nota_fiscal" << modelos
          << "  LEFT JOIN KAVRO_FIS.MODELO_DOCUMENTO_EFD mc ON mc.id_modelo_documento_efd = n.id_modelo_documento_efd"
          << " WHERE 1 = 1" << acerto;
    };
    // (1) the settlement's inbound invoices
    entrada({"  FROM KAVRO_PEC.ACERTO a",
             "  JOIN KAVRO_PEC.ACERTO_NOTA_FISCAL an ON an.id_acerto = a.id_acerto AND an.tipo_nota IN ('F', 'P')",
             "  JOIN KAVRO_MAT.NOTA_ENTRADA ne ON ne.sequencial_nota_entrada = an.sequencial_nota_entrada"});
    s << "UNION ALL";
    // (2) its return outbound invoice
    saida({"  FROM KAVRO_PEC.ACERTO a",
           "  JOIN KAVRO_MAT.NOTA_SAIDA ns ON ns.sequencial_nota_saida = a.seq_nota_saida_devolucao"});
    s << "UNION ALL";
    // (3) the outbound invoices of its cancelled notes
    saida({"  FROM KAVRO_PEC.ACERTO a",
           "  JOIN KAVRO_PEC.ACERTO_NOTA_CANCELADA nc ON nc.id_acerto = a.id_acerto",
           "  JOIN KAVRO_MAT.NOTA_SAIDA ns ON ns.sequencial_nota_saida = nc.sequencial_nota_saida"});
    // the service manager's list ends here: no return inbound invoice, complements, cancelled inbound
    // or reversed notes
    if (variante == VarianteGerenciadorEdoc::Servico) {
        // ORDER BY applies to the whole union, so it may stand only after the last branch, and
        // this variant needs its own. It sorts by tipo, with 'E' before 'S', then by
        // id_nota_fiscal.
        s << " ORDER BY 2, 14";
        return s;
    }
    s << "UNION ALL";
    // (4) its return inbound invoice
    entrada({"  FROM KAVRO_PEC.ACERTO a",
             "  JOIN KAVRO_MAT.NOTA_ENTRADA ne ON ne.sequencial_nota_entrada = a.seq_nota_entrada_devolucao"});
    // In the next branch nf is the settlement's original note and ne its complement. The number
    // alone does not identify the original, so series, supplier and company must match as well.
    s << "UNION ALL";
    // (5) the complementary inbound invoices of its "F" notes
    entrada({"  FROM KAVRO_PEC.ACERTO a",
             "  JOIN KAVRO_PEC.ACERTO_NOTA_FISCAL an ON an.id_acerto = a.id_acerto AND an.tipo_nota = 'F'",
             "  JOIN KAVRO_MAT.NOTA_ENTRADA nf ON nf.sequencial_nota_entrada = an.sequencial_nota_entrada",
             "  JOIN KAVRO_MAT.NOTA_ENTRADA ne ON ne.nota_complemento = nf.nota_entrada AND ne.serie = nf.serie",
             "                                AND ne.codigo_fornecedor = nf.codigo_fornecedor",
             "                                AND ne.codigo_empresa = nf.codigo_empresa"});
    s << "UNION ALL";
    // (6) the inbound invoices of its cancelled notes
    entrada({"  FROM KAVRO_PEC.ACERTO a",
             "  JOIN KAVRO_PEC.ACERTO_NOTA_CANCELADA nc ON nc.id_acerto = a.id_acerto",
             "  JOIN KAVRO_MAT.NOTA_ENTRADA ne ON ne.sequencial_nota_entrada = nc.sequencial_nota_entrada"});
    s << "UNION ALL";
    // (7) and (8) the inbound and outbound invoices of its reversed notes
    entrada({"  FROM KAVRO_PEC.ACERTO a",
             "  JOIN KAVRO_PEC.ACERTO_NOTAS_ESTORNADAS ee ON ee.id_acerto = a.id_acerto",
             "  JOIN KAVRO_MAT.NOTA_ENTRADA ne ON ne.sequencial_nota_entrada = ee.sequencial_nota_entrada"});
    s << "UNION ALL";
    saida({"  FROM KAVRO_PEC.ACERTO a",
           "  JOIN KAVRO_PEC.ACERTO_NOTAS_ESTORNADAS ee ON ee.id_acerto = a.id_acerto",
           "  JOIN KAVRO_MAT.NOTA_SAIDA ns ON ns.sequencial_nota_saida = ee.sequencial_nota_saida"});
    s << " ORDER BY 2, 14";
    return s;
}

// The load-list numbers must be in KAVRO.CLAUSULA_IN under key 14 before the query opens; with
// none there the list is empty. Orders, their categories and the load list are left joins, so an
// invoice without an order stays, with reentrega 'Não' and its flags at 0. qtde_reentrega counts
// over the whole load list, so its invoices all show the same number.
QStringList sqlGerenciadorRomaneio()
{
    return {"SELECT CASE WHEN n.situacao IN ('P', 'D') THEN 1 ELSE 0 END AS sel, n.id_nota_fiscal, n.especie, n.serie,",
            "       n.numero_documento, n.id_entidade_dest, n.nome_dest,",
            "       n.data_emissao, n.data_saida_entrada, n.valor_total, n.chave_acesso, n.situacao, n.codigo_empresa,",
            "       n.tipo_documento, n.forma_emissao, ns.sequencial_nota_saida, ns.sequencial_romaneio, n.peso_bruto,",
            "       CASE WHEN pe.reentrega = 1 THEN 'Sim' ELSE 'Não' END AS reentrega, ns.sequencial_pedido,",
            "       (SELECT COUNT(1) FROM KAVRO_VEN.PEDIDO px WHERE px.sequencial_romaneio = ns.sequencial_romaneio",
            "           AND px.reentrega = 1) AS qtde_reentrega,",
            "       COALESCE(cpe.exigir_chave_adiquirente_roman, 0) AS exigir_chave_adiquirente_roman,",
            "       ro.data_fechamento_remessa, COALESCE(pe.nota_remessa_referenciada, 0) AS nota_remessa_referenciada",
            "  FROM KAVRO_MAT.NOTA_SAIDA ns",
            "  JOIN KAVRO_NFE.NOTA_FISCAL n ON n.id_nota_fiscal = ns.id_nota_fiscal",
            "  LEFT JOIN KAVRO_VEN.PEDIDO pe ON pe.sequencial_pedido = ns.sequencial_pedido",
            "  LEFT JOIN KAVRO_VEN.CATEGORIA_PEDIDO cpe ON cpe.sequencial_categoria_pedido = pe.sequencial_categoria_pedido",
            "  LEFT JOIN KAVRO_VEN.ROMANEIO ro ON ro.sequencial_romaneio = ns.sequencial_romaneio",
            " WHERE ns.sequencial_romaneio IN (SELECT ci.numero FROM KAVRO.CLAUSULA_IN ci WHERE ci.chave = 14)",
            " ORDER BY n.numero_documento"};
}

QStringList sqlGerenciadorUsuarioPreferencias()
{
    return {"SELECT p.id_usuario_preferencias, p.utiliza_impressao_edoc, p.impressora, p.id_entidade",
            "  FROM kavro.usuario_preferencias p",
            " WHERE p.id_entidade = :id_entidade"};
}

// CNPJ is filled from the CGC column that sqlGerenciadorParametros selects. A punctuated
// 12.345.678/0001-95 has 18 characters and becomes the 14 digits 12345678000195, which is the
// field's size.
void preparaParametrosGerenciador(db::Query& parametros)
{
    parametros.addCalculatedField(QStringLiteral("CNPJ"), db::FieldType::String, 14);
    parametros.onCalcFields = [](db::Query& q) {
        q.fieldByName(QStringLiteral("CNPJ")).setValue(core::somenteNumeros(q.fieldByName(QStringLiteral("CGC")).asString()));
    };
}

// Needs all three columns; a list lacking one is left as it is. User and date are read again from
// their own columns because CRIACAO holds them already joined, with the date in whatever form the
// database's CAST gives.
void criacaoComData(db::Query& lista)
{
    db::Field* criacao = lista.findField(QStringLiteral("CRIACAO"));
    if (!criacao || !lista.findField(QStringLiteral("DATA_CRIACAO")) || !lista.findField(QStringLiteral("USUARIO_CRIACAO")))
        return;
    // The handler keeps a reference to lista and reads its current row, so it must not outlive the
    // query. Only display text is rebuilt; other reads get the database's text. A row without a
    // date shows the user and a trailing blank.
    criacao->onGetText = [&lista](const db::Field& f, bool exibicao) {
        if (!exibicao)
            return f.asString();
        const QDateTime quando = lista.fieldByName(QStringLiteral("DATA_CRIACAO")).asDateTime();
        return lista.fieldByName(QStringLiteral("USUARIO_CRIACAO")).asString() + QLatin1Char(' ')
               + (quando.isValid() ? quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString());
    };
}

// A list without the column is left alone. Code that compares the value still sees the original
// capitals and small letters, since only the display text changes.
void situacaoEmMaiusculas(db::Query& lista, const QString& campo)
{
    if (db::Field* situacao = lista.findField(campo))
        situacao->onGetText = [](const db::Field& f, bool exibicao) { return exibicao ? f.asString().toUpper() : f.asString(); };
}

void chaveEmBlocos(db::Query& lista)
{
    db::Field* chave = lista.findField(QStringLiteral("CHAVE_ACESSO"));
    if (!chave)
        return;
    chave->onGetText = [](const db::Field& f, bool exibicao) {
        QString texto = f.asString();
        // Only a text of exactly 44 characters is split; an empty or incomplete key is shown as
        // stored.
        if (!exibicao || texto.size() != 44)
            return texto;
        // Working from the end keeps the positions still to come unshifted. The blanks go in at
        // 40, 36 and so on down to 4, ten in all, so 44 characters become 54.
        for (qsizetype i = 40; i > 0; i -= 4)
            texto.insert(i, QLatin1Char(' '));
        return texto;
    };
}

// With protocolos the list must also select both protocol numbers and both dates. The purchase
// order, load list and NFS-e statements here do not, so they can only be prepared without it.
void preparaCamposGerenciador(db::Query& lista, bool protocolos)
{
    lista.addCalculatedField(QStringLiteral("SITUACAO_NOTA"), db::FieldType::String, 100);
    lista.addCalculatedField(QStringLiteral("MODO"), db::FieldType::String, 100);
    if (protocolos) {
        lista.addCalculatedField(QStringLiteral("PROTOCOLO"), db::FieldType::String, 60);
        lista.addCalculatedField(QStringLiteral("PROTOCOLO_CANCELAMENTO"), db::FieldType::String, 60);
    }
    // The handler runs after this function has returned, so it holds protocolos by copy. It is
    // assigned, not added: another onCalcFields set on the same query replaces it.
    lista.onCalcFields = [protocolos](db::Query& q) {
        using namespace dbpackages;
        // The cut at 100 matches the size the field was declared with; the same holds for MODO.
        q.fieldByName(QStringLiteral("SITUACAO_NOTA"))
            .setValue(db::convert::toString(KAVRO_NFE::DESCRICAO_SITUACAO(q.fieldByName(QStringLiteral("SITUACAO")).value())).left(100));
        q.fieldByName(QStringLiteral("MODO"))
            .setValue(db::convert::toString(KAVRO_NFE::DESCRICAO_FORMA_EMISSAO(q.fieldByName(QStringLiteral("FORMA_EMISSAO")).value())).left(100));
        if (!protocolos)
            return;
        // A 15-digit protocol gives 15 + 3 + 19 = 37 characters, within the field's 60. With
        // neither number nor date, the separator alone remains.
        const auto texto = [&q](const char* numero, const char* data) {
            const QDateTime quando = q.fieldByName(QLatin1String(data)).asDateTime();
            return q.fieldByName(QLatin1String(numero)).asString() + QStringLiteral(" - ")
                   + (quando.isValid() ? quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString());
        };
        q.fieldByName(QStringLiteral("PROTOCOLO")).setValue(texto("NUMERO_PROTOCOLO", "DATA_AUTORIZACAO"));
        q.fieldByName(QStringLiteral("PROTOCOLO_CANCELAMENTO")).setValue(texto("NUMERO_PROTOCOLO_CANCELAMENTO", "DATA_CANCELAMENTO"));
    };
}

QStringList sqlGerenciadorNFSe()
{
    // Here :id_nota_fiscal is the key of an IN-list, not an invoice id, and the ids must be stored
    // under it before the open. MIN reduces the receivable titles to one value per row, null when
    // there are none. The fragments of this entry join into a single line, so each needs its
    // leading blanks.
    return {QStringLiteral("SELECT CASE WHEN n.situacao IN ('P', 'D') THEN 1 ELSE 0 END AS sel,"
                           "       COALESCE(m.codigo, n.modelo_documento) AS modelo, n.especie, n.serie, n.numero_documento,"
                           "       n.categoria, n.id_entidade_dest, d.codigo_entidade AS codigo_entidade_dest, n.nome_dest, n.data_emissao,"
                           "       n.data_saida_entrada, n.valor_total,"
                           "       n.usuario_criacao || ' ' || CAST(n.data_criacao AS VARCHAR(30)) AS criacao,"
                           "       n.id_nota_fiscal, n.chave_acesso, n.situacao, n.codigo_empresa, n.tipo_documento, n.forma_emissao,"
                           "       s.sequencial_nota_saida, n.usuario_criacao, n.data_criacao,"
                           "       (SELECT MIN(r.sequencial_titulo_receber) FROM kavro_fin.relacionamento_titulo_receber r"
                           "         WHERE r.sequencial_nota_saida = s.sequencial_nota_saida) AS sequencial_titulo_receber,"
                           "       CAST(NULL AS VARCHAR(60)) AS linha_digitavel"),
            QStringLiteral("  FROM kavro_nfe.nota_fiscal n"),
            QStringLiteral("  JOIN kavro_mat.nota_saida s ON s.id_nota_fiscal = n.id_nota_fiscal"),
            QStringLiteral("  LEFT JOIN kavro_fis.modelo_documento_efd m ON m.id_modelo_documento_efd = n.id_modelo_documento_efd"),
            QStringLiteral("  LEFT JOIN kavro_ven.entidade d ON d.id_entidade = n.id_entidade_dest"),
            QStringLiteral(" WHERE n.id_nota_fiscal IN (SELECT c.numero FROM kavro.clausula_in c WHERE c.chave = :id_nota_fiscal)"),
            QStringLiteral(" ORDER BY n.especie, n.serie, s.nota_saida")};
}

} // namespace kavro::edoc
