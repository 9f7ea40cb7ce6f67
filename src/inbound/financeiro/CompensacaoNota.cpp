/*
 * Lists a client's open receivables, lets the rows be marked and records the marked ones for an
 * invoice. The marks live in the SELECIONADO column that the SELECT delivers as 0, and every
 * reading or change of them goes through percorreTitulosCompensacao, which walks the rows and
 * returns to the current one. registraTitulosCompensacao counts the marks, collects the keys,
 * hands them over through KAVRO.CLAUSULA_IN and inserts them all with one statement.
 */
#include "inbound/financeiro/CompensacaoNota.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QVariant>
#include <functional>
#include <vector>

namespace kavro::inbound {

namespace {

const QString kSelecionadoCompensacao = QStringLiteral("SELECIONADO");

bool marcadoCompensacao(db::Query& q) { return q.fieldByName(kSelecionadoCompensacao).asString() == QLatin1String("1"); }

// Each row shown, the current one kept and the grid not repainted meanwhile.
void percorreTitulosCompensacao(db::Query& lista, const std::function<void()>& linha)
{
    // A closed list is walked as if it had no rows, so it counts 0 marks and the recording refuses
    // it as unmarked.
    if (!lista.active())
        return;
    // Settles an edit still open on the current row before the cursor moves.
    lista.checkBrowseMode();
    // The row is remembered by its title key, not its position; an empty list gives Null and no
    // search afterwards.
    const QVariant atual = lista.isEmpty() ? QVariant() : lista.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value();
    lista.disableControls();
    try {
        for (lista.first(); !lista.eof(); lista.next())
            linha();
    } catch (...) {
        // Without this an exception from `linha` would leave the grid frozen.
        lista.enableControls();
        throw;
    }
    lista.enableControls();
    if (!atual.isNull())
        lista.locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), atual);
}

// Works on the current row only, so it belongs inside a walk.
void marcaCompensacao(db::Query& lista, int valor)
{
    lista.edit();
    lista.fieldByName(kSelecionadoCompensacao).setValue(valor);
    lista.post();
}

} // namespace

// The joins with ESPECIE_TITULO, EMPENHO and INDICE are inner ones: a title without its row in any
// of them is not listed. Because of the NOT EXISTS, titles recorded for the invoice drop out when
// the list is reopened.
QStringList sqlTituloCompensacao()
{
    return {"SELECT 0 SELECIONADO, R.*, I.CIFRA,",
            "       SUBSTR(CASE WHEN R.CODIGO_CLIENTE IS NULL THEN E.DESCRICAO ELSE C.RAZAO_SOCIAL END, 1, 40) FAVORECIDO,",
            "       A.VALOR_ABERTO",
            "  FROM KAVRO_FIN.TITULO_RECEBER R",
            "  JOIN KAVRO_FIN.ESPECIE_TITULO ET ON ET.CODIGO_ESPECIE = R.CODIGO_ESPECIE",
            "  JOIN KAVRO_GER.EMPENHO E ON E.CODIGO_EMPENHO = R.CODIGO_EMPENHO",
            "  JOIN KAVRO_FIN.INDICE I ON I.CODIGO_INDICE = R.CODIGO_INDICE",
            "  JOIN KAVRO_FIN.V_TITULO_RECEBER_ABERTO A ON A.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER",
            "  LEFT JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = R.CODIGO_CLIENTE",
            " WHERE R.DATA_BAIXA IS NULL",
            "   AND R.CODIGO_CLIENTE = :CODIGO_CLIENTE",
            "   AND (COALESCE(:MOEDA, 0) = 0 OR R.CODIGO_INDICE = :MOEDA)",
            "   AND (COALESCE(:CODIGO_EMPRESA, 0) = 0 OR R.CODIGO_EMPRESA = :CODIGO_EMPRESA)",
            "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO NC",
            "                    WHERE NC.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
            "                      AND NC.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER)",
            "   AND A.VALOR_ABERTO > 0",
            " ORDER BY R.DATA_VENCIMENTO, R.SEQUENCIAL_TITULO_RECEBER"};
}

void marcaTodosTitulos(db::Query& lista, int valor)
{
    percorreTitulosCompensacao(lista, [&] {
        // Rows already at the wanted value are spared the edit and post.
        if (lista.fieldByName(kSelecionadoCompensacao).asInteger() != valor)
            marcaCompensacao(lista, valor);
    });
}

void inverteSelecaoTitulos(db::Query& lista)
{
    // Anything other than "1" counts as unmarked and becomes 1.
    percorreTitulosCompensacao(lista, [&] { marcaCompensacao(lista, marcadoCompensacao(lista) ? 0 : 1); });
}

int contaTitulosSelecionados(db::Query& lista)
{
    int n = 0;
    percorreTitulosCompensacao(lista, [&] { n += marcadoCompensacao(lista) ? 1 : 0; });
    return n;
}

bool registraTitulosCompensacao(db::Query& lista, double sequencialNotaEntrada)
{
    // Refused before KAVRO.CLAUSULA_IN is touched.
    if (contaTitulosSelecionados(lista) == 0) {
        ui::dialogs().warning(QStringLiteral("Não há Títulos selecionados!"));
        throw Abort();
    }
    // The keys are gathered in one walk and written after it, when the grid is live again and the
    // current row is back.
    std::vector<QVariant> marcados;
    percorreTitulosCompensacao(lista, [&] {
        if (marcadoCompensacao(lista))
            marcados.push_back(lista.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value());
    });
    // Key 3 is emptied first; numbers left from an earlier recording would otherwise enter the
    // INSERT below.
    core::limpaClausulaIn(3);
    for (const QVariant& titulo : marcados)
        core::insereClausulaIn(3, titulo.toDouble());
    // The key of each row is left to the database.
    db::Query ins(lista.database());
    // The IN yields one row per receivable even if a number were listed twice under the key.
    ins.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO"
              << " (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_TITULO_PAGAR)"
              << " SELECT :SEQUENCIAL_NOTA_ENTRADA, R.SEQUENCIAL_TITULO_RECEBER, NULL"
              << "   FROM KAVRO_FIN.TITULO_RECEBER R"
              << "  WHERE R.SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 3)"
              << "  ORDER BY R.DATA_VENCIMENTO";
    ins.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNotaEntrada);
    ins.execSql();
    return true;
}

} // namespace kavro::inbound
