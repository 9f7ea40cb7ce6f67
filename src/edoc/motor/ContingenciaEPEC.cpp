/*
 * Configures the EPEC list query and its calculated columns, decides selection marks, and rebuilds
 * a note's NF-e rows by calling database packages. preparaConsultaNotasEPEC only sets up the
 * query; its user still binds :empresa and opens it, and calculaNotaEPEC then supplies the three
 * derived texts for a row. regerarNFe reads the note's source key and origin, regenerates the
 * header row, and walks the item queries that consultasItensOrigemNFe picks for that origin, all
 * inside one transaction.
 */
#include "edoc/motor/ContingenciaEPEC.h"

#include "dbpackages/KAVRO_NFE.h"
#include "dbpackages/PKG_RPL.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace kavro::edoc {
namespace {

const QString kTextoDataCriacaoEPEC = QStringLiteral("dd/MM/yyyy HH:mm:ss");

// The first 100 characters, as the list's columns hold them.
QVariant cemCaracteresEPEC(const QVariant& v) { return v.isNull() ? v : QVariant(v.toString().left(100)); }

void calculaNotaEPEC(db::Query& q)
{
    // The code is translated by the database package and cut to 100 characters, the size the
    // calculated field is created with below; a longer description would not fit the column.
    q.fieldByName(QStringLiteral("Situacao_nota"))
        .setValue(cemCaracteresEPEC(dbpackages::KAVRO_NFE::DESCRICAO_SITUACAO(q.fieldByName(QStringLiteral("situacao")).value())));
    q.fieldByName(QStringLiteral("Modo"))
        .setValue(cemCaracteresEPEC(dbpackages::KAVRO_NFE::DESCRICAO_FORMA_EMISSAO(q.fieldByName(QStringLiteral("forma_emissao")).value())));
    const db::Field& data = q.fieldByName(QStringLiteral("data_criacao"));
    const QString quando = data.isNull() ? QString() : data.asDateTime().toString(kTextoDataCriacaoEPEC);
    // A null creation date leaves the user name followed by one space; with a date the text reads
    // like "USER 31/01/2024 08:15:00".
    q.fieldByName(QStringLiteral("criacao"))
        .setValue(q.fieldByName(QStringLiteral("usuario_criacao")).asString() + QLatin1Char(' ') + quando);
}

void executaBlocoGeracao(const db::Database& db, const char* rotina, const QVariant& chave, const QString& origem)
{
    db::Query bloco(db);
    // A bind parameter cannot stand for a procedure name, so the routine is spliced into the text.
    // Callers must therefore pass a fixed name from the code; the key and the origin travel as
    // parameters, and the third argument is fixed at 1.
    bloco.sql() << QStringLiteral("BEGIN %1(:chave, :origem, 1); END;").arg(QLatin1String(rotina));
    bloco.paramByName(QStringLiteral("chave")).setValue(chave);
    bloco.paramByName(QStringLiteral("origem")).setAsString(origem);
    bloco.execSql();
}

} // namespace

void preparaConsultaNotasEPEC(db::Query& Q_Nota)
{
    // The parentheses around the OR keep the company and form 4 filters on both halves. A note in
    // P or R is listed by its state, while one that has moved on, to A for instance, stays listed
    // only if its id is stored under key 2, the value of kChaveNotasListaEPEC. The window counts
    // run after the WHERE and repeat on each row: states P, R and A give qtd_erros 2,
    // qtd_autorizados 1 and qtd_total 3.
    Q_Nota.sql() = QStringList{
        "SELECT CASE WHEN nf.situacao IN ('P', 'D', 'R') THEN 1 ELSE 0 END sel,",
        "       COALESCE(mod_nfe.codigo, '55') modelo,",
        "       nf.especie, nf.serie, nf.numero_documento, nf.categoria, nf.id_entidade_dest, nf.nome_dest,",
        "       nf.data_emissao, nf.data_saida_entrada, nf.valor_total, nf.id_nota_fiscal, nf.chave_acesso,",
        "       nf.situacao, nf.codigo_empresa, nf.tipo_documento, nf.forma_emissao, nf.peso_bruto, nf.arquivo_nfe,",
        "       nf.numero_recibo, nf.usuario_criacao, nf.data_criacao,",
        "       ent.codigo_entidade codigo_entidade_dest, ent.nome razao,",
        "       SUM(CASE WHEN nf.situacao IN ('R', 'P') THEN 1 ELSE 0 END) OVER () qtd_erros,",
        "       SUM(CASE WHEN nf.situacao = 'A' THEN 1 ELSE 0 END) OVER () qtd_autorizados,",
        "       COUNT(*) OVER () qtd_total",
        "  FROM KAVRO_NFE.NOTA_FISCAL nf",
        "  JOIN KAVRO_VEN.ENTIDADE ent ON ent.id_entidade = nf.id_entidade_dest",
        "  LEFT JOIN KAVRO_FIS.MODELO_DOCUMENTO_EFD mod_nfe ON mod_nfe.id_modelo_documento_efd = nf.id_modelo_documento_efd",
        " WHERE nf.codigo_empresa = :empresa",
        "   AND nf.forma_emissao = 4",
        "   AND (nf.situacao IN ('P', 'R')",
        "        OR nf.id_nota_fiscal IN (SELECT ci.numero FROM KAVRO.CLAUSULA_IN ci WHERE ci.chave = 2))",
        " ORDER BY nf.numero_documento, nf.id_nota_fiscal",
    };
    Q_Nota.addCalculatedField(QStringLiteral("Situacao_nota"), db::FieldType::String, 100);
    Q_Nota.addCalculatedField(QStringLiteral("Modo"), db::FieldType::String, 100);
    Q_Nota.addCalculatedField(QStringLiteral("criacao"), db::FieldType::String, 60);
    Q_Nota.autoCalcFields = false;
    Q_Nota.onCalcFields = calculaNotaEPEC;
}

int marcaNotaEPEC(int modo, const QVariant& atual)
{
    switch (modo) {
    case 0: return 0;
    case 1: return 1;
    // Any mode other than 0 and 1 lands here, so 5 inverts just as 2 does.
    default: return db::convert::toFloat(atual) == 1 ? 0 : 1;
    }
}

QStringList consultasItensOrigemNFe(const QString& origem)
{
    // Trimming and upper-casing let " fe " match "FE". The tests below are independent ifs rather
    // than an else chain, because FE has to collect two queries, the species items before the
    // description items.
    const QString o = origem.trimmed().toUpper();
    QStringList consultas;
    if (o == QLatin1String("F"))
        consultas << QStringLiteral("SELECT id_item_saida_produto FROM KAVRO_VEN.ITEM_SAIDA_PRODUTO"
                                    " WHERE sequencial_nota_saida = :sequencial ORDER BY id_item_saida_produto");
    if (o == QLatin1String("A"))
        consultas << QStringLiteral("SELECT sequencial_item_nota_servico FROM KAVRO_MAT.ITEM_NOTA_SERVICO"
                                    " WHERE sequencial_nota_saida = :sequencial ORDER BY sequencial_item_nota_servico");
    if (o == QLatin1String("ES"))
        consultas << QStringLiteral("SELECT sequencial_item_entrada FROM KAVRO_MAT.ITEM_ENTRADA"
                                    " WHERE sequencial_nota_entrada = :sequencial ORDER BY sequencial_item_entrada");
    if (o == QLatin1String("FEA") || o == QLatin1String("FE"))
        consultas << QStringLiteral("SELECT id_item_especie_nota FROM KAVRO_PEC.ITEM_ESPECIE_NOTA"
                                    " WHERE sequencial_nota_entrada = :sequencial ORDER BY id_item_especie_nota");
    if (o == QLatin1String("FEM") || o == QLatin1String("FE"))
        consultas << QStringLiteral("SELECT id_item_descricao_nota FROM KAVRO_PEC.ITEM_DESCRICAO_NOTA"
                                    " WHERE sequencial_nota_entrada = :sequencial ORDER BY id_item_descricao_nota");
    // This origin has no item table keyed by the invoice, so the path runs from the client return
    // that holds the entry invoice, through its notes, to their items.
    if (o == QLatin1String("DS"))
        consultas << QStringLiteral(
            "SELECT i.id_devolucao_cliente_item FROM KAVRO_VEN.DEVOLUCAO_CLIENTE_ITEM i"
            "  JOIN KAVRO_VEN.DEVOLUCAO_CLIENTE_NOTA n ON n.id_devolucao_cliente_nota = i.id_devolucao_cliente_nota"
            "  JOIN KAVRO_VEN.DEVOLUCAO_CLIENTE d ON d.id_devolucao_cliente = n.id_devolucao_cliente"
            " WHERE d.sequencial_nota_entrada = :sequencial ORDER BY i.id_devolucao_cliente_item");
    // The parameter is matched against the outgoing invoice of the return note, and the items are
    // then reached through the entry invoices tied to that return; both join columns are needed,
    // as an item belongs to one pair of entry and return.
    if (o == QLatin1String("DE"))
        consultas << QStringLiteral(
            "SELECT i.id_item_nota_devolucao FROM KAVRO_PEC.ITEM_NOTA_DEVOLUCAO i"
            "  JOIN KAVRO_MAT.ENTRADA_NOTA_DEVOLUCAO e ON e.sequencial_nota_entrada = i.sequencial_nota_entrada"
            "                                        AND e.id_nota_devolucao = i.id_nota_devolucao"
            "  JOIN KAVRO_MAT.NOTA_DEVOLUCAO d ON d.id_nota_devolucao = e.id_nota_devolucao"
            " WHERE d.sequencial_nota_saida = :sequencial ORDER BY i.id_item_nota_devolucao");
    return consultas;
}

void regerarNFe(const db::Database& db, double idNotaFiscal)
{
    db::Transaction unidade(db);
    // declared after the unit, so the mode is off before a failed unit is undone
    dbpackages::PKG_RPL::ModoReplicacao modo(db);
    db::Query notas(db);
    notas.sql() << "SELECT sequencial_nota, origem FROM KAVRO_NFE.NOTA_FISCAL WHERE id_nota_fiscal = :p_id_nota_fiscal";
    notas.paramByName(QStringLiteral("p_id_nota_fiscal")).setAsFloat(idNotaFiscal);
    notas.open();
    // An id that matches no note skips the loop and commits an empty unit without an error.
    for (notas.first(); !notas.eof(); notas.next()) {
        const QVariant sequencial = notas.fieldByName(QStringLiteral("sequencial_nota")).value();
        const QString origem = notas.fieldByName(QStringLiteral("origem")).asString();
        // The header row is generated before its items. The origin goes to the package exactly as
        // stored; only the choice of item queries normalises it.
        executaBlocoGeracao(db, "KAVRO_NFE.PKG_NOTA_FISCAL.GERAR_NFE", sequencial, origem);
        // An origin without item queries gives an empty list, and the note then gets only its
        // header regenerated.
        for (const QString& sql : consultasItensOrigemNFe(origem)) {
            db::Query itens(db);
            itens.sql() << sql;
            itens.paramByName(QStringLiteral("sequencial")).setValue(sequencial);
            itens.open();
            // The item key has a different column name in each origin's query, so it is read by
            // position; a new query must keep the key as its first column.
            for (itens.first(); !itens.eof(); itens.next())
                executaBlocoGeracao(db, "KAVRO_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE", itens.field(0).value(), origem);
        }
    }
    unidade.commit();
}

} // namespace kavro::edoc
