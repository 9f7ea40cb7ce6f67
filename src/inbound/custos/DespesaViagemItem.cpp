/*
 * Turns the open trip expenses of a supplier into cost distribution rows of one invoice item. The
 * list query delivers the rows unticked, pesquisaDespesa builds an extra condition from what the
 * user typed, marcaDespesas changes the ticks in the dataset and totalSelecionadoDespesas adds
 * them up. The ticks are then the input of gravaDespesasDistribuicao, which inserts the rows and
 * links the expenses to them through the dataset's cached updates, inside one transaction.
 */
#include "inbound/custos/DespesaViagemItem.h"

#include "core/U_KAVRO_Sessao.h"
#include "dbpackages/Comandos.h"
#include "inbound/nota/CamposLinha.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/ScopeExit.h"
#include "platform/db/Transaction.h"
#include "platform/db/UpdateSQL.h"
#include "platform/format/DisplayFormat.h"
#include "platform/ui/DialogService.h"

namespace kavro::inbound {

namespace DespesaViagemSql {

// The company condition on c also drops an expense without a ledger account, in spite of the LEFT
// JOIN. A missing asset or cost object only leaves its description null.
QStringList viagemDespesa()
{
    return {"SELECT d.id_cte_viagem, d.id_cte_viagem_despesa, d.id_objeto_custo_item_entrada, d.quantidade, d.despesa_valor,",
            "       d.id_bem, b.descricao descricao_bem, d.codigo_conta_contabil, c.conta conta_contabil,",
            "       c.descricao descricao_conta, d.codigo_objeto_custo, o.descricao descricao_obj_custo, 0 selecionado",
            "  FROM kavro_fis.cte_viagem_despesa d",
            "  LEFT JOIN kavro_fis.bem b ON b.id_bem = d.id_bem",
            "  LEFT JOIN kavro_fis.conta_contabil c ON c.id_conta_contabil = d.codigo_conta_contabil",
            "  LEFT JOIN kavro_ger.objeto_custo o ON o.codigo_objeto_custo = d.codigo_objeto_custo",
            " WHERE d.codigo_fornecedor = :codigo_fornecedor",
            "   AND c.codigo_empresa = :codigo_empresa",
            "   AND d.id_objeto_custo_item_entrada IS NULL",
            "/* Clausula WHERE */",
            " ORDER BY d.id_cte_viagem, d.id_cte_viagem_despesa",
            "/* Clausula ORDER BY */"};
}

// Only the link column is stored. SELECIONADO is a constant of the SELECT with no table column
// behind it, so a tick stays in the dataset.
void montaUpdViagemDespesa(db::UpdateSQL& upd)
{
    upd.modifySQL() = QStringList{"UPDATE kavro_fis.cte_viagem_despesa",
                                  "   SET id_objeto_custo_item_entrada = :id_objeto_custo_item_entrada",
                                  " WHERE id_cte_viagem_despesa = :OLD_id_cte_viagem_despesa",
                                  "   AND id_objeto_custo_item_entrada IS NULL"};
}

} // namespace DespesaViagemSql

QString Predicado(const QString& operador)
{
    if (operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado") || operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE :valor_pesquisa");
    // The operator becomes part of the SQL text, so it must be one of these six; another one
    // throws Error.
    static const QStringList comparacoes{"=", "<", "<=", ">", ">=", "<>"};
    if (!comparacoes.contains(operador))
        throw Error(QStringLiteral("Operador inválido: ") + operador);
    return operador + QStringLiteral(" :valor_pesquisa");
}

PesquisaDespesa pesquisaDespesa(const QString& campo, bool campoTexto, const QString& operador, const QString& texto)
{
    PesquisaDespesa p;
    const QString valor = texto.trimmed();
    // A blank text means no filter and returns before the operator is checked.
    if (valor.isEmpty())
        return p;
    const bool like = Predicado(operador).startsWith(QLatin1String("LIKE"));
    QString comparado;
    if (campoTexto) {
        comparado = valor.toUpper();
    } else {
        QVariant lido;
        // A failed conversion leaves lido null, so unreadable text ends in the same message and
        // Abort as a null result.
        try {
            lido = db::convert::fromUserText(valor, db::FieldType::Float);
        } catch (const Error&) {
        }
        const double numero = lido.toDouble();
        if (lido.isNull()) {
            ui::dialogs().error(QStringLiteral("Valor Inválido!"));
            throw Abort();
        }
        if (!like) {
            // a number compared as a number: its text differs between the backends
            p.condicao = QStringLiteral("%1 %2").arg(campo, Predicado(operador));
            p.valor = numero;
            return p;
        }
        // LIKE needs text. The 'g' format drops trailing zeros, so a value of 12.50 is searched as
        // "12.5", and "Contendo" binds "%12.5%".
        comparado = QString::number(numero, 'g', 15);
    }
    if (operador == QLatin1String("Contendo"))
        comparado = QLatin1Char('%') + comparado + QLatin1Char('%');
    else if (operador == QLatin1String("Iniciado"))
        comparado += QLatin1Char('%');
    else if (operador == QLatin1String("Finalizado"))
        comparado = QLatin1Char('%') + comparado;
    // A text column with a plain comparison also arrives here, without wildcards: "=" with "abc"
    // gives UPPER ( campo ) = :valor_pesquisa bound to "ABC".
    p.condicao = QStringLiteral("UPPER ( %1 ) %2").arg(campo, Predicado(operador));
    p.valor = comparado;
    return p;
}

double totalSelecionadoDespesas(db::Query& despesas)
{
    double total = 0;
    if (!despesas.active())
        return total;
    despesas.disableControls();
    // Restores the controls on leaving the function, also when reading a row throws.
    const db::ScopeExit religa{[&despesas] { despesas.enableControls(); }};
    for (int r = 0; r < despesas.recordCount(); ++r)
        despesas.readRow(r, [&] {
            if (campos::numero(despesas, "SELECIONADO") == 1)
                total += campos::numero(despesas, "DESPESA_VALOR");
        });
    return total;
}

QString textoTotalDespesasInicial(double total) { return format::formatFloat(QStringLiteral(",0000000000.00"), total); }
QString textoTotalDespesas(double total) { return format::formatFloat(QStringLiteral(",00000000.00"), total); }

void marcaDespesas(db::Query& despesas, const QList<double>& chaves, MarcaDespesa marca)
{
    for (double chave : chaves) {
        // A key that is not in the list is skipped without an error.
        if (!despesas.locate(QStringLiteral("ID_CTE_VIAGEM_DESPESA"), chave))
            continue;
        const bool marcado = campos::numero(despesas, "SELECIONADO") == 1;
        const bool novo = marca == MarcaDespesa::Todos ? true : marca == MarcaDespesa::Nenhum ? false : !marcado;
        // A row already in the wanted state is not edited again. With Inverter the state is read
        // afresh for each key, so a key given twice flips twice and ends as it began.
        if (novo == marcado)
            continue;
        despesas.edit();
        despesas.fieldByName(QStringLiteral("SELECIONADO")).setValue(novo ? 1 : 0);
        // a grid over the list may have posted the tick already
        if (despesas.editing())
            despesas.post();
    }
}

int gravaDespesasDistribuicao(db::Query& despesas, const db::Query& item)
{
    // A tick still being edited is posted first, so that the loop below counts it.
    if (despesas.editing())
        despesas.post();
    despesas.disableControls();
    const db::ScopeExit religa{[&despesas] { despesas.enableControls(); }};
    // Uses the dataset's own database, the one the transaction is opened on, so the inserts and
    // the expense links succeed or fail together.
    db::Query insere(despesas.database());
    // A ledger account with several rows in EMPENHO gives the lowest code; with none, MIN yields
    // null and the row is inserted without an account.
    insere.sql() << "INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA"
                 << "  (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO,"
                 << "   VALOR, ID_BEM, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, QUANTIDADE_COMBUSTIVEL)"
                 << " VALUES (:ID, :ITEM, :NOTA, :OBJETO,"
                 << "   (SELECT MIN(E.CODIGO_EMPENHO) FROM KAVRO_GER.EMPENHO E WHERE E.CODIGO_CONTA_CONTABIL = :CONTA),"
                 << "   :VALOR, :BEM, :MATERIAL, :ALMOXARIFADO, :QUANTIDADE)";
    const auto vincula = [&insere](const char* nome, const QVariant& valor) {
        dbpackages::vinculaNumeroOuNulo(insere, QString::fromLatin1(nome), valor);
    };
    int gravadas = 0;
    QList<int> marcadas;
    try {
        // Declared inside the try so that it is destroyed, and the rollback done, before the catch
        // block touches the dataset.
        db::Transaction unidade(despesas.database());
        for (despesas.first(); !despesas.eof(); despesas.next()) {
            if (campos::numero(despesas, "SELECIONADO") != 1)
                continue;
            // The key is drawn before the insert because the new row and the expense that points
            // to it both need it.
            const double chave = core::proximoValorSequencia(QStringLiteral("kavro_mat.Sq_Objeto_Custo_Item_Entrada"));
            vincula("ID", chave);
            vincula("ITEM", campos::valor(item, "SEQUENCIAL_ITEM_ENTRADA"));
            vincula("NOTA", campos::valor(item, "SEQUENCIAL_NOTA_ENTRADA"));
            vincula("OBJETO", campos::valor(despesas, "CODIGO_OBJETO_CUSTO"));
            vincula("CONTA", campos::valor(despesas, "CODIGO_CONTA_CONTABIL"));
            vincula("VALOR", campos::valor(despesas, "DESPESA_VALOR"));
            vincula("BEM", campos::valor(despesas, "ID_BEM"));
            vincula("MATERIAL", campos::valor(item, "CODIGO_MATERIAL"));
            vincula("ALMOXARIFADO", campos::valor(item, "CODIGO_ALMOXARIFADO"));
            vincula("QUANTIDADE", campos::valor(despesas, "QUANTIDADE"));
            insere.execSql();
            despesas.edit();
            despesas.fieldByName(QStringLiteral("ID_OBJETO_CUSTO_ITEM_ENTRADA")).setAsFloat(chave);
            if (despesas.editing())
                despesas.post();
            // recNo counts from 1 and moveTo from 0: the third row has recNo 3 and is kept as 2
            // for the undo.
            marcadas << despesas.recNo() - 1;
            ++gravadas;
        }
        // The links are sent after the last insert, so the row an expense refers to already exists
        // when its update runs.
        despesas.applyUpdates();
        unidade.commit();
    } catch (...) {
        // the rows are gone with the rollback: no expense stays marked with one
        for (int r : marcadas) {
            despesas.moveTo(r);
            despesas.edit();
            despesas.fieldByName(QStringLiteral("ID_OBJETO_CUSTO_ITEM_ENTRADA")).clear();
            if (despesas.editing())
                despesas.post();
        }
        throw;
    }
    // Reached only after a successful commit: a failure leaves through the catch, and the cached
    // changes are not confirmed.
    despesas.commitUpdates();
    return gravadas;
}

} // namespace kavro::inbound
