/*
 * Keeps the header amounts and weights of an inbound invoice in step with its items. Two functions
 * sum the item rows by SEQUENCIAL_NOTA_ENTRADA in SQL and write the results to the open invoice
 * dataset; the third adds up the header's own fields into VALOR_TOTAL. The total reads fields that
 * the item sums write, so it has to be taken after them. Each function leaves the dataset in edit
 * when it succeeds and leaves the saving to the caller.
 */
#include "inbound/TotaisNotaEntrada.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"

#include <cmath>

namespace kavro::inbound {
namespace {

db::Database tnBase() { return db::Database::named(QStringLiteral("Data_Base")); }

// A field absent from the query counts as 0, so the sums also work on datasets that carry fewer
// columns.
double tnNumero(const db::Query& q, const char* campo)
{
    const db::Field* f = q.findField(QString::fromLatin1(campo));
    return f ? f->asFloat() : 0;
}

void tnEdita(db::Query& q)
{
    if (!q.editing())
        q.edit();
}

// A missing field is skipped without an error, unlike fieldByName, which is used where the field
// is required.
void tnGrava(db::Query& q, const char* campo, const QVariant& v)
{
    if (db::Field* f = q.findField(QString::fromLatin1(campo)))
        f->setValue(v);
}

} // namespace

bool Valor_Total(db::Query& nota, bool v_nf_importacao_cat108)
{
    if (v_nf_importacao_cat108)
        return false;
    try {
        // Discounts are the one part subtracted. With products 1000, freight 50, other expenses
        // 10, IPI 100, ICMS substitution 30, discounts 40 and the rest 0, the total is 1150.
        const double total = tnNumero(nota, "TOTAL_PRODUTOS") + tnNumero(nota, "FRETE") + tnNumero(nota, "DESPESAS_ACESSORIAS")
                             + tnNumero(nota, "VALOR_IPI") + tnNumero(nota, "VICMSMONORETEN") + tnNumero(nota, "SUBSTITUICAO_ICMS")
                             + tnNumero(nota, "VALOR_SERVICO") - tnNumero(nota, "DESCONTOS");
        // Throwing here leads to the handler below, which shows the message and returns false
        // before VALOR_TOTAL is touched.
        if (!std::isfinite(total))
            throw Error(QStringLiteral("O Valor Total da nota não pôde ser calculado."));
        tnEdita(nota);
        nota.fieldByName(QStringLiteral("VALOR_TOTAL")).setValue(total);
        return true;
    } catch (const Abort&) {
        return false;
    } catch (const Error& e) {
        // The total stays as it was: a 0 here would be saved with the invoice.
        ui::dialogs().error(e.message());
        return false;
    }
}

// The nvl around each SUM gives 0 for an invoice without items, so old header amounts are
// overwritten rather than kept.
void AtualizaValorNota(db::Query& nota, const std::function<void()>& Grava)
{
    db::Query q(tnBase());
    q.sql() << "SELECT /*PRG #1754*/ nvl(SUM(t.valor_icms_st),0) valor_total_icms_st, nvl(SUM(t.valor_frete),0) valor_frete,"
            << "       nvl(SUM(t.valor_imposto_importacao),0) valor_imposto_importacao, nvl(SUM(T.QBCMONORETEN),0) QBCMONORETEN,"
            << "       nvl(SUM(T.VICMSMONORETEN),0) VICMSMONORETEN"
            << "  FROM kavro_mat.item_entrada t"
            << " WHERE t.sequencial_nota_entrada = :sequencial_nota_entrada";
    q.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(tnNumero(nota, "SEQUENCIAL_NOTA_ENTRADA"));
    q.open();
    tnEdita(nota);
    tnGrava(nota, "SUBSTITUICAO_ICMS", tnNumero(q, "valor_total_icms_st"));
    tnGrava(nota, "FRETE", tnNumero(q, "valor_frete"));
    tnGrava(nota, "VALOR_IMPOSTO_IMPORTACAO", tnNumero(q, "valor_imposto_importacao"));
    tnGrava(nota, "VICMSMONORETEN", tnNumero(q, "VICMSMONORETEN"));
    tnGrava(nota, "QBCMONORETEN", tnNumero(q, "QBCMONORETEN"));
    if (Grava)
        Grava();
    // Grava may have saved the record and ended the edit, so the dataset is put back in edit for
    // the caller.
    tnEdita(nota);
}

void PesoNota(db::Query& nota)
{
    // Net weight of one item: a KG line weighs its quantity; with APURACAO_QUANTIDADE_EXPEDIDA 0
    // or null, boxes (or the quantity when boxes are null) times PESO_LIQUIDO, so 4 boxes at 2.5
    // give 10; otherwise the quantity.
    static const char* const liquido =
        "CASE WHEN IE.CODIGO_UNIDADE_MEDIDA = 'KG' THEN IE.QUANTIDADE"
        "     WHEN NVL(P.APURACAO_QUANTIDADE_EXPEDIDA, 0) = 0 THEN NVL(IE.QUANTIDADE_CAIXA, IE.QUANTIDADE) * P.PESO_LIQUIDO"
        "     ELSE IE.QUANTIDADE END";
    db::Query q(tnBase());
    // The gross weight adds the packaging once per item row: a net 10 with 4 packages of 0.1, a
    // package weight of 0.5 and a collective 0.3 gives 11.2.
    q.sql() << QStringLiteral("SELECT SUM(%1) PESO_LIQUIDO_NOTA,").arg(QLatin1String(liquido))
            << QStringLiteral("       SUM(%1 + NVL(P.QUANTIDADE_EMBALAGEM, 1) * NVL(P.EMBALAGEM_INDIVIDUAL, 0) + NVL(EM.PESO, 0)"
                              " + NVL(P.EMBALAGEM_COLETIVA, 0)) PESO_BRUTO_NOTA")
                   .arg(QLatin1String(liquido))
            << "  FROM KAVRO_MAT.ITEM_ENTRADA IE"
            << "  JOIN KAVRO_VEN.PRODUTO P ON P.CODIGO_MATERIAL = IE.CODIGO_MATERIAL"
            << "  LEFT JOIN KAVRO_VEN.EMBALAGEM EM ON EM.ID_EMBALAGEM = P.ID_EMBALAGEM"
            << " WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA";
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(tnNumero(nota, "SEQUENCIAL_NOTA_ENTRADA"));
    q.open();
    tnEdita(nota);
    // These sums have no outer NVL, so an invoice without items gets null weights, not 0.
    tnGrava(nota, "PESO_BRUTO", q.fieldByName(QStringLiteral("PESO_BRUTO_NOTA")).value());
    tnGrava(nota, "PESO_LIQUIDO", q.fieldByName(QStringLiteral("PESO_LIQUIDO_NOTA")).value());
}

} // namespace kavro::inbound
