// What keeps an invoice from being deleted, and what is deleted with it.
#include "inbound/nota/RegrasNotaEntrada.h"

#include "platform/db/Query.h"

namespace kavro::inbound {

namespace {

// Rows that keep an invoice from being deleted: its own purchase-order links, and what other
// documents or the finance department built on it. Each count is of the invoice's key.
struct BloqueioExclusaoNota {
    // One SELECT COUNT(*) whose only parameter is :NOTA. verificaExclusao binds it by that name
    // and reads the first column of the first row, so a new entry has to keep both.
    const char* sql;
    // Text given to recusa when the count is above zero. It holds accented letters, so it is
    // decoded with fromUtf8 before use.
    const char* mensagem;
};
// Order matters to the user: the first entry with a count above zero supplies the message, so an
// invoice with both a purchase order and paid titles is refused for the purchase order. In the
// payable-title entry a null ORIGEM counts as 'M', so the title is the invoice's own; with no
// settlement date and nothing paid, it still blocks when SITUACAO_APROVACAO is 'A'. Origins 'A'
// and 'T' are skipped because those titles are later unlinked, not deleted. The related-documents
// entry ignores rows the invoice holds about itself, since they go with it.
constexpr BloqueioExclusaoNota kBloqueiosExclusaoNota[] = {
    {"SELECT COUNT(*) FROM kavro_mat.ordem_compra_entregue WHERE sequencial_nota_entrada = :NOTA",
     "NÃO FOI POSSÍVEL EXCLUIR A NOTA PORQUE POSSUI ORDEM DE COMPRA. EXCLUA A ORDEM DE COMPRA ANTES DE EXCLUIR A NOTA"},
    {"SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
     "Não foi possível excluir a nota porque possui ordem de compra de gado. Exclua a ordem antes de excluir a nota."},
    {"SELECT COUNT(*) FROM KAVRO_FIN.TITULO_PAGAR T"
     " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND COALESCE(T.ORIGEM, 'M') NOT IN ('A', 'T')"
     "   AND (T.DATA_BAIXA IS NOT NULL OR COALESCE(T.VALOR_PAGO, 0) > 0 OR T.SITUACAO_APROVACAO = 'A')",
     "Não foi possível excluir a nota porque possui títulos a pagar pagos ou aprovados para pagamento."},
    {"SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
     "Não foi possível excluir a nota porque possui títulos a receber compensados."},
    {"SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D"
     " WHERE D.NOTA_ENTRADA_RELACIONADA = :NOTA AND D.SEQUENCIAL_NOTA_ENTRADA <> :NOTA",
     "Não foi possível excluir a nota porque ela está relacionada em outra nota de entrada."},
    {"SELECT COUNT(*) FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
     "Não foi possível excluir a nota porque está vinculada a um boletim de ocorrência."},
    {"SELECT COUNT(*) FROM KAVRO_FIS.BEM B, KAVRO_MAT.ITEM_ENTRADA I"
     " WHERE B.SEQUENCIAL_ITEM_ENTRADA = I.SEQUENCIAL_ITEM_ENTRADA AND I.SEQUENCIAL_NOTA_ENTRADA = :NOTA",
     "Não foi possível excluir a nota porque seus itens geraram bens do patrimônio."},
};

// What goes with the invoice, children before parents.
constexpr const char* kExclusoesNota[] = {
    "DELETE FROM KAVRO_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA IN"
    " (SELECT SEQUENCIAL_ITEM_ENTRADA FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA)",
    "DELETE FROM KAVRO_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA IN"
    " (SELECT SEQUENCIAL_ITEM_ENTRADA FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA)",
    "DELETE FROM KAVRO_MAT.ITEM_ENTRADA_PROCESSO WHERE SEQUENCIAL_ITEM_ENTRADA IN"
    " (SELECT SEQUENCIAL_ITEM_ENTRADA FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA)",
    "DELETE FROM KAVRO_MAT.ITEM_ENTRADA_ADICAO WHERE SEQUENCIAL_ITEM_ENTRADA IN"
    " (SELECT SEQUENCIAL_ITEM_ENTRADA FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA)",
    "DELETE FROM KAVRO_MAT.ITEM_ENTRADA_COMPOSTO WHERE SEQUENCIAL_ITEM_ENTRADA IN"
    " (SELECT SEQUENCIAL_ITEM_ENTRADA FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA)",
    "DELETE FROM KAVRO_MAT.LOTE_VALIDADE WHERE SEQUENCIAL_ITEM_ENTRADA IN"
    " (SELECT SEQUENCIAL_ITEM_ENTRADA FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA)",
    "DELETE FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA IN"
    " (SELECT SEQUENCIAL_ITEM_ENTRADA FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA)",
    "DELETE FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
    "DELETE FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
    "DELETE FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
    "DELETE FROM KAVRO_MAT.FRETE_NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
    "DELETE FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
    "DELETE FROM KAVRO_MAT.NOTA_ENTRADA_ANEXOS WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
    "DELETE FROM KAVRO_MAT.NOTA_ENTRADA_INVOICE WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
    "DELETE FROM KAVRO_MAT.HISTORICO_NOTA_EQUIPAMENTO WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
    "DELETE FROM KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM WHERE ID_NOTA_ENTRADA_DIVERGENCIA IN"
    " (SELECT ID_NOTA_ENTRADA_DIVERGENCIA FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA)",
    "DELETE FROM KAVRO_MAT.NOTA_ENTRADA_OCORRENCIA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
    "DELETE FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
    // the invoice's own titles (open, unpaid: checked above) with their cost shares and payment methods
    "DELETE FROM KAVRO_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR IN"
    " (SELECT SEQUENCIAL_TITULO_PAGAR FROM KAVRO_FIN.TITULO_PAGAR"
    "   WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND COALESCE(ORIGEM, 'M') NOT IN ('A', 'T'))",
    "DELETE FROM KAVRO_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR IN"
    " (SELECT SEQUENCIAL_TITULO_PAGAR FROM KAVRO_FIN.TITULO_PAGAR"
    "   WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND COALESCE(ORIGEM, 'M') NOT IN ('A', 'T'))",
    "DELETE FROM KAVRO_FIN.TITULO_PAGAR_ANEXOS WHERE SEQUENCIAL_TITULO_PAGAR IN"
    " (SELECT SEQUENCIAL_TITULO_PAGAR FROM KAVRO_FIN.TITULO_PAGAR"
    "   WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND COALESCE(ORIGEM, 'M') NOT IN ('A', 'T'))",
    "DELETE FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND COALESCE(ORIGEM, 'M') NOT IN ('A', 'T')",
    // advance and contract titles are only unlinked: they belong to their own origin
    "UPDATE KAVRO_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
    "DELETE FROM KAVRO_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
};

} // namespace

// Checks first, then runs kExclusoesNota from top to bottom on the invoice's key. The list order
// is part of the logic: rows found through ITEM_ENTRADA, NOTA_ENTRADA_DIVERGENCIA or TITULO_PAGAR
// must go while those parents still exist, or their subselects match nothing and the children
// stay. The UPDATE that clears SEQUENCIAL_NOTA_ENTRADA has no origin filter, so it must follow the
// DELETE of the invoice's own titles; run earlier, it would unlink them too and they would
// survive. The NOTA_ENTRADA row itself is not in the list.
void RegrasNotaEntrada::antesDeExcluir()
{
    // No result is tested here, so the deletes start whenever this call returns. A refusal
    // therefore has to leave by exception.
    verificaExclusao();
    const db::Database base = nota_.database();
    // Taken from the current row of the dataset, so nota_ must be positioned on the invoice being
    // deleted. A double holds whole keys exactly up to 2^53.
    const double chave = nota_.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat();
    for (const char* sql : kExclusoesNota) {
        // A new query for each statement, so no SQL text or parameter is carried over from the
        // previous one.
        db::Query d(base);
        d.sql() << QString::fromUtf8(sql);
        d.paramByName("NOTA").setAsFloat(chave);
        // A DELETE or UPDATE that matches no row is not an error in SQL, so an invoice without
        // freight, attachments or titles passes through the same list.
        d.execSql();
    }
}

// Changes nothing in the database: it reads the stored situation, then each blocking count, and
// calls recusa on the first obstacle. A closed invoice is reported before its links are counted,
// because reopening it is the first thing the user has to do.
void RegrasNotaEntrada::verificaExclusao() const
{
    const db::Database base = nota_.database();
    const double chave = nota_.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat();
    // Captures base and chave by reference, which is fine because the lambda is used only inside
    // this method.
    auto conta = [&](const char* sql) {
        db::Query q(base);
        q.sql() << QString::fromUtf8(sql);
        q.paramByName("NOTA").setAsFloat(chave);
        q.open();
        // COUNT(*) without GROUP BY returns exactly one row, 0 when nothing matches, so no isEmpty
        // test is needed, unlike the situation query below.
        return q.field(0).asInteger();
    };
    // the stored situation, not the one on screen
    {
        db::Query s(base);
        s.sql() << "SELECT SITUACAO FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA";
        s.paramByName("NOTA").setAsFloat(chave);
        s.open();
        // An invoice with no stored row yet gives an empty result and is not refused here. Only
        // "F" refuses at this point; any other situation goes on to the counts.
        if (!s.isEmpty() && s.field(0).asString() == QLatin1String("F"))
            recusa(QStringLiteral("Não é possível excluir uma nota fechada. Reabra a nota antes de excluí-la."));
    }
    // The loop has no exit of its own: stopping at the first obstacle rests on recusa not
    // returning.
    for (const BloqueioExclusaoNota& b : kBloqueiosExclusaoNota)
        if (conta(b.sql) > 0)
            recusa(QString::fromUtf8(b.mensagem));
}

} // namespace kavro::inbound
