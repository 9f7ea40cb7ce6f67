/*
 * Computes header values of an invoice row and writes them into that row in memory. The item-based
 * functions sum the stored items in SQL, so item changes not yet written to the database are not
 * counted. Valor_Total works only from the header's own fields, some of which AtualizaValorNota
 * fills, so it has to run after that function for the total to follow the items. Each write is
 * preceded by campos::edita, which puts the row in edit state.
 */
#include "inbound/nota/TotaisNotaEntrada.h"

#include "inbound/nota/CamposLinha.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"

#include <cmath>

namespace kavro::inbound {
namespace {

db::Database tnBase() { return db::Database::named(QStringLiteral("Data_Base")); }

} // namespace

bool Valor_Total(db::Query& nota, bool v_nf_importacao_cat108)
{
    if (v_nf_importacao_cat108)
        return false;
    try {
        // For example, products 1000, freight 50, IPI 30 and discounts 100, the rest empty, give
        // 980.
        const double total = campos::numero(nota, "TOTAL_PRODUTOS") + campos::numero(nota, "FRETE") + campos::numero(nota, "DESPESAS_ACESSORIAS")
                             + campos::numero(nota, "VALOR_IPI") + campos::numero(nota, "VICMSMONORETEN") + campos::numero(nota, "SUBSTITUICAO_ICMS")
                             + campos::numero(nota, "VALOR_SERVICO") - campos::numero(nota, "DESCONTOS");
        // Tested before the row is put in edit state, so a NaN or infinite sum leaves the row
        // untouched.
        if (!std::isfinite(total))
            throw Error(QStringLiteral("O Valor Total da nota não pôde ser calculado."));
        campos::edita(nota);
        nota.fieldByName(QStringLiteral("VALOR_TOTAL")).setValue(total);
        return true;
    } catch (const Abort&) {
        // An Abort is silent by convention: the caller gets false and no dialog appears.
        return false;
    } catch (const Error& e) {
        // The total stays as it was: a 0 here would be saved with the invoice.
        ui::dialogs().error(e.message());
        return false;
    }
}

void entraTotalProdutos(db::Query& nota, double& old_total_produtos, int FsolicitarBoletimOcorrencia, bool possuiBoletimVinculado)
{
    // Taken before any refusal or clearing, so the caller has the earlier value in both cases.
    old_total_produtos = campos::numero(nota, "TOTAL_PRODUTOS");
    if (FsolicitarBoletimOcorrencia != 1)
        return;
    if (possuiBoletimVinculado) {
        ui::dialogs().warning(QStringLiteral("Não é possível alterar o \"Valor Produtos\", pois existe Boletim de Ocorrencia vinculado na "
                                             "Nota de Entrada "));
        // Thrown before the row is edited, so the linked invoice keeps its products value.
        throw Abort();
    }
    campos::edita(nota);
    campos::grava(nota, "TOTAL_PRODUTOS", 0.0);
}

void AtualizaValorNota(db::Query& nota, const std::function<void()>& Grava)
{
    db::Query q(tnBase());
    // SUM over no rows is NULL and nvl makes it 0, so an invoice without items gets 0 in all five
    // fields, replacing whatever was there.
    q.sql() << "SELECT /*PRG #1754*/ nvl(SUM(t.valor_icms_st),0) valor_total_icms_st, nvl(SUM(t.valor_frete),0) valor_frete,"
            << "       nvl(SUM(t.valor_imposto_importacao),0) valor_imposto_importacao, nvl(SUM(T.QBCMONORETEN),0) QBCMONORETEN,"
            << "       nvl(SUM(T.VICMSMONORETEN),0) VICMSMONORETEN"
            << "  FROM kavro_mat.item_entrada t"
            << " WHERE t.sequencial_nota_entrada = :sequencial_nota_entrada";
    q.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(campos::numero(nota, "SEQUENCIAL_NOTA_ENTRADA"));
    q.open();
    campos::edita(nota);
    campos::grava(nota, "SUBSTITUICAO_ICMS", campos::numero(q, "valor_total_icms_st"));
    campos::grava(nota, "FRETE", campos::numero(q, "valor_frete"));
    campos::grava(nota, "VALOR_IMPOSTO_IMPORTACAO", campos::numero(q, "valor_imposto_importacao"));
    campos::grava(nota, "VICMSMONORETEN", campos::numero(q, "VICMSMONORETEN"));
    campos::grava(nota, "QBCMONORETEN", campos::numero(q, "QBCMONORETEN"));
    // The save is optional; calling an empty std::function would throw.
    if (Grava)
        Grava();
    // Repeated because the save may have ended the edit state.
    campos::edita(nota);
}

void PesoNota(db::Query& nota)
{
    // Net weight of one item row, used in both sums below. With APURACAO_QUANTIDADE_EXPEDIDA 0, 5
    // boxes and a product weight of 12 it gives 60; an item in 'KG' takes its quantity whatever
    // the product says.
    static const char* const liquido =
        "CASE WHEN IE.CODIGO_UNIDADE_MEDIDA = 'KG' THEN IE.QUANTIDADE"
        "     WHEN NVL(P.APURACAO_QUANTIDADE_EXPEDIDA, 0) = 0 THEN NVL(IE.QUANTIDADE_CAIXA, IE.QUANTIDADE) * P.PESO_LIQUIDO"
        "     ELSE IE.QUANTIDADE END";
    db::Query q(tnBase());
    // The NVLs keep a row without packaging in the gross sum, since one NULL term would make SUM
    // skip the whole row. Continuing the 60 above, 10 packages of 0.2, a packaging weight of 3 and
    // a collective one of 0.5 give 65.5.
    q.sql() << QStringLiteral("SELECT SUM(%1) PESO_LIQUIDO_NOTA,").arg(QLatin1String(liquido))
            << QStringLiteral("       SUM(%1 + NVL(P.QUANTIDADE_EMBALAGEM, 1) * NVL(P.EMBALAGEM_INDIVIDUAL, 0) + NVL(EM.PESO, 0)"
                              " + NVL(P.EMBALAGEM_COLETIVA, 0)) PESO_BRUTO_NOTA")
                   .arg(QLatin1String(liquido))
            << "  FROM KAVRO_MAT.ITEM_ENTRADA IE"
            << "  JOIN KAVRO_VEN.PRODUTO P ON P.CODIGO_MATERIAL = IE.CODIGO_MATERIAL"
            << "  LEFT JOIN KAVRO_VEN.EMBALAGEM EM ON EM.ID_EMBALAGEM = P.ID_EMBALAGEM"
            << " WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA";
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(campos::numero(nota, "SEQUENCIAL_NOTA_ENTRADA"));
    q.open();
    campos::edita(nota);
    // Passed as the raw value, not through campos::numero, so a NULL sum stays NULL instead of
    // becoming 0.
    campos::grava(nota, "PESO_BRUTO", q.fieldByName(QStringLiteral("PESO_BRUTO_NOTA")).value());
    campos::grava(nota, "PESO_LIQUIDO", q.fieldByName(QStringLiteral("PESO_LIQUIDO_NOTA")).value());
}

} // namespace kavro::inbound
