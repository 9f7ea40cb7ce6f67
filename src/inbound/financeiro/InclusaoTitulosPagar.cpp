/*
 * Adds payable titles to an inbound invoice. executa() runs the refusals and the save, works out
 * the amount still open (total less what the titles use, less withheld tax), then either has the
 * instalments generated automatically or fills one new title and shows its form. The free
 * functions supply the sums, the suggested due date and the local company. Keys 3 and 70 of
 * KAVRO.CLAUSULA_IN carry selections from one step to a later SELECT, so they are cleared before
 * they are filled. ultimaChave_ tells vinculaCompensacao() at the end which title the compensated
 * receivables belong to.
 */
#include "inbound/financeiro/InclusaoTitulosPagar.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Financeiro.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_TextoSQL.h"
#include "core/U_Utilitarios_Numeros.h"
#include "inbound/custos/RateioCustoItens.h"
#include "inbound/financeiro/ParcelasFrete.h"
#include "inbound/financeiro/SqlTitulosNota.h"
#include "inbound/vinculos/U_KAVRO_OrdemCompra.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Exceptions.h"
#include "platform/db/FollowUps.h"
#include "platform/db/Query.h"
#include "platform/format/DisplayFormat.h"
#include "platform/ui/DialogService.h"

#include <cmath>

namespace kavro::inbound {

namespace {

// The sum is the first column of the first row, or 0 when the SELECT answers no row.
// SEQUENCIAL_NOTA_ENTRADA is the one parameter bound here, so a SELECT passed in cannot count on
// another.
double somaInclusao(const QStringList& sql, double sequencialNota)
{
    db::Query q;
    q.sql() = sql;
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    q.open();
    return q.isEmpty() ? 0.0 : q.field(0).asFloat();
}

// Going through qint64 drops a fraction and keeps long numbers in plain digits: 1234567 gives
// "1234567", where QString::number on the double would give "1.23457e+06". The text goes into a
// dataset filter and into messages, so an exponent would do harm.
QString numeroInteiroInclusao(const QVariant& v) { return QString::number(qint64(db::convert::toFloat(v))); }

} // namespace

// Nothing is cached: the sum of VALOR_PAGO is queried at each call. Callers rely on this and ask
// again after an advance may have been linked to the invoice.
double valorPagoNota(double sequencialNota)
{
    return somaInclusao({"SELECT /*PRG #1754*/ SUM(VN.VALOR_PAGO) VALOR FROM KAVRO_MAT.VENCIMENTOS_NOTA VN",
                         " WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"},
                        sequencialNota);
}

// The sum follows the core rule, run on the "Data_Base" connection. executa() subtracts it from
// the total to find what is left for new titles.
double valorUsadoNota(double sequencialNota)
{
    return core::valorUsadoTitulosNota(db::Database::named(QStringLiteral("Data_Base")), sequencialNota);
}

// Sums the withheld tax that reduces the title. A tax that generates its own title counts only
// with CONSIDERA_VALOR_FINANCEIRO = 1; one that generates none counts regardless. With 30
// (GERA_TITULO_PAGAR 0), 20 (1, considered) and 10 (1, not considered) the answer is 50.
double valorRetidoNota(double sequencialNota)
{
    return somaInclusao({"SELECT /*PRG #1754*/ SUM(T.IMPOSTO_CREDITADO) VALOR",
                         "  FROM KAVRO_MAT.TRIBUTACAO_ENTRADA T, KAVRO_FIS.TIPO_IMPOSTO I",
                         " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
                         "   AND I.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO",
                         "   AND I.RETENCAO_FONTE = 1",
                         "   AND (((I.GERA_TITULO_PAGAR = 1) AND (I.CONSIDERA_VALOR_FINANCEIRO = 1)) OR (I.GERA_TITULO_PAGAR = 0))"},
                        sequencialNota);
}

// Looks for withheld taxes of the invoice that generate a title but have no TIPO_IMPOSTO_TITULO
// row for the invoice's company. None found answers true. Otherwise a single warning names them
// together and the answer is false, on which executa() aborts before it saves the invoice.
bool Valida_GeracaoTitPagar_ImpostosRetidos(double sequencialNota)
{
    db::Query q;
    // The GROUP BY lists a tax once even when it sits on several TRIBUTACAO_ENTRADA rows of the
    // invoice. The company comes from NOTA_ENTRADA, not from the session.
    q.sql() << "SELECT /*PRG #1754*/ I.CODIGO_TIPO_IMPOSTO, I.DESCRICAO"
            << "  FROM KAVRO_MAT.TRIBUTACAO_ENTRADA T"
            << "  JOIN KAVRO_FIS.TIPO_IMPOSTO I ON I.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO"
            << "  JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA"
            << " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
            << "   AND I.RETENCAO_FONTE = 1 AND I.GERA_TITULO_PAGAR = 1"
            << "   AND NOT EXISTS (SELECT 1 FROM KAVRO_FIS.TIPO_IMPOSTO_TITULO TT"
            << "                    WHERE TT.CODIGO_TIPO_IMPOSTO = I.CODIGO_TIPO_IMPOSTO"
            << "                      AND TT.CODIGO_EMPRESA = N.CODIGO_EMPRESA)"
            << " GROUP BY I.CODIGO_TIPO_IMPOSTO, I.DESCRICAO"
            << " ORDER BY I.CODIGO_TIPO_IMPOSTO";
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    q.open();
    if (q.isEmpty())
        return true;
    QString texto = QStringLiteral("Configure os parâmetros para Geração do Título a Pagar Em Detalhes do Cadastro Tipo Imposto!") +
                    QStringLiteral("\rTipo Imposto: ");
    for (q.first(); !q.eof(); q.next())
        texto += QStringLiteral("\r") + numeroInteiroInclusao(q.field(0).value()) + QStringLiteral("-") + q.field(1).asString();
    ui::dialogs().warning(texto, QStringLiteral("Atenção"));
    return false;
}

// Links settled advances of the delivered purchase orders to the invoice, order by order, while
// the amount paid stays below `totalNota`. `adiantamentos` must arrive open with its parameters
// set, because it is filtered, closed and reopened here. It leaves unfiltered, and
// `ordensEntregues` ends past its last row.
void incluiAdiantamentoOrdemCompra(db::Query& adiantamentos, db::Query& ordensEntregues, double totalNota,
                                   double sequencialNota)
{
    for (ordensEntregues.first(); !ordensEntregues.eof(); ordensEntregues.next()) {
        // The paid amount is read again for each order, since the link made for the previous one
        // can have raised it. Once the total is reached, the remaining orders are passed over
        // without a change.
        if (!(valorPagoNota(sequencialNota) < totalNota))
            continue;
        const QString ano = numeroInteiroInclusao(ordensEntregues.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).value());
        const QString numero = numeroInteiroInclusao(ordensEntregues.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).value());
        // The filter needs both year and number, the pair by which the queries here join purchase
        // orders. Just the first advance left by the filter is examined; when its DATA_BAIXA is
        // Null, the order links nothing.
        adiantamentos.setFilter(QStringLiteral("ano_ordem_compra = %1 and numero_ordem_compra = %2").arg(ano, numero));
        adiantamentos.setFiltered(true);
        adiantamentos.first();
        if (!adiantamentos.isEmpty() && !adiantamentos.fieldByName(QStringLiteral("DATA_BAIXA")).isNull()) {
            const double titulo = adiantamentos.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat();
            const QString numeroTitulo = adiantamentos.fieldByName(QStringLiteral("NUMERO_TITULO")).asString();
            // The title row gets the invoice's key first, then the package procedure ties the same
            // title to the invoice's due dates. Both statements use the same two keys, copied from
            // the list before anything is written.
            db::Query vincula;
            vincula.sql() << "UPDATE KAVRO_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                          << " WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR";
            vincula.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
            vincula.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(titulo);
            vincula.execSql();
            db::Query vencimento;
            vencimento.sql() << "BEGIN KAVRO_MAT.PKG_VENCIMENTOS_NOTA.VINCULA_TITULO(:SEQUENCIAL_NOTA_ENTRADA, :SEQUENCIAL_TITULO_PAGAR); END;";
            vencimento.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
            vencimento.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(titulo);
            vencimento.execSql();
            // The amount for the message is read back after the procedure has run, restricted to
            // this title, so it shows what was recorded for the invoice and not the face value of
            // the advance.
            db::Query valor;
            valor.sql() << "SELECT /*PRG #1754*/ sum(valor_pago) valor_adiantamento FROM KAVRO_MAT.VENCIMENTOS_NOTA"
                        << " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR";
            valor.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
            valor.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(titulo);
            valor.open();
            ui::dialogs().information(QStringLiteral("Atenção! Adiantamento gerado a partir da Ordem de Compra ") + ano +
                                      QStringLiteral("/") + numero + QStringLiteral(" incluído automaticamente.") +
                                      QStringLiteral("\rTítulo: ") + numeroTitulo + QStringLiteral(" Valor Compensado: ") +
                                      format::formatFloat(QStringLiteral("0.00"), valor.field(0).asFloat()));
        }
        // The filter has to go before the next order sets its own, and before the caller tests
        // whether the list is empty. Closing and reopening reads the rows again after the link.
        adiantamentos.setFiltered(false);
        adiantamentos.setFilter(QString());
        adiantamentos.close();
        adiantamentos.open();
    }
}

// Answers the suggested due date as dd/MM/yyyy text, or an empty text for no suggestion. With
// `ordens` it uses the payment terms of the purchase orders delivered by the invoice. Without it,
// it uses the sales orders whose keys the caller has put under key 70 of CLAUSULA_IN;
// `sequencialNota` and `empresa` then play no part.
QString retornaVencimentoCondicaoPagamento(bool ordens, double sequencialNota, double empresa, const QDate& dataEmissao)
{
    const auto texto = [](const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };
    db::Query q;
    if (ordens) {
        q.sql() << "SELECT /*PRG #1754*/ PC.DATA_VENCIMENTO, FP.DIAS"
                << "  FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE O"
                << "  JOIN KAVRO_MAT.ORDEM_COMPRA OC ON OC.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND OC.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"
                << "  JOIN KAVRO_MAT.PAGAMENTO_COMPRA PC ON PC.ANO_PROCESSO = OC.ANO_PROCESSO AND PC.NUMERO_PROCESSO = OC.NUMERO_PROCESSO"
                << "                                    AND PC.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR"
                << "  JOIN KAVRO_MAT.FORMA_PAGAMENTO FP ON FP.CODIGO_FORMA_PAGAMENTO = PC.CODIGO_FORMA_PAGAMENTO"
                << " WHERE O.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                << " ORDER BY PC.DATA_VENCIMENTO, PC.ID_PAGAMENTO_COMPRA";
        q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            // The date counts DIAS from the issue date; DATA_VENCIMENTO serves only to sort. The
            // first row that does not fall before the issue date wins: issued 10/03/2024 with DIAS
            // 30 gives 09/04/2024, and later rows are not read.
            const QDate d = dataEmissao.addDays(q.fieldByName(QStringLiteral("DIAS")).asInteger());
            if (d >= dataEmissao)
                return texto(d);
        }
        // Reached when no order row gave a date. The company's minimum number of days is then
        // counted from the issue date, and a company without a positive minimum yields no
        // suggestion.
        db::Query p;
        p.sql() << "SELECT DIAS_MINIMO_VENCIMENTO FROM KAVRO_FIN.PARAMETROS"
                << " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND DIAS_MINIMO_VENCIMENTO > 0";
        p.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
        p.open();
        return p.isEmpty() ? QString() : texto(dataEmissao.addDays(p.field(0).asInteger()));
    }
    // The rows come in ascending QUANTIDADE_DIAS and only the first is used, so the shortest
    // instalment among the listed sales orders decides the date. An empty key 70 finds no row and
    // gives no suggestion.
    q.sql() << "SELECT /*PRG #1754*/ PC.QUANTIDADE_DIAS"
            << "  FROM KAVRO_VEN.PEDIDO P"
            << "  JOIN KAVRO_VEN.CONDICAO_PAGAMENTO C ON C.CODIGO_CONDICAO_PAGAMENTO = P.CODIGO_CONDICAO_PAGAMENTO"
            << "  JOIN KAVRO_VEN.PARCELA_CONDICAO PC ON PC.CODIGO_CONDICAO_PAGAMENTO = C.CODIGO_CONDICAO_PAGAMENTO"
            << " WHERE P.SEQUENCIAL_PEDIDO IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 70)"
            << " ORDER BY PC.QUANTIDADE_DIAS";
    q.open();
    if (q.isEmpty())
        return {};
    return texto(dataEmissao.addDays(q.field(0).asInteger()));
}

// Chooses the local company in three steps: the financial parameter of the session's current
// company, then the user's own setting for the invoice's company, then the current company itself.
// A row whose column is Null counts as not configured and passes on to the next step.
double empresaLocalTitulos(double empresaNota)
{
    const double atual = db::convert::toFloat(core::empresaAtual());
    db::Query p;
    p.sql() << "SELECT CODIGO_EMPRESA_LOCAL_TIT_PAGAR FROM KAVRO_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    p.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(atual);
    p.open();
    if (!p.isEmpty() && !p.field(0).isNull())
        return p.field(0).asFloat();
    db::Query l;
    l.sql() << "SELECT P.CODIGO_EMPRESA_LOCAL FROM KAVRO_FIN.PARAMETRO_LOCAL_COBRANCA P"
            << " WHERE P.USUARIO = TRIM(USER) AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA";
    l.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresaNota);
    l.open();
    if (!l.isEmpty() && !l.field(0).isNull())
        return l.field(0).asFloat();
    return atual;
}

// Runs the whole addition of a title. A refusal shows its message and throws Abort, while a
// disabled add button returns quietly. The cost-allocation check stands before the button test, so
// a divergence is reported even when the button is disabled.
void InclusaoTitulosPagar::executa()
{
    EstadoTitulosPagar& estado = editor_.estado();
    const QStringList divergentes = editor_.itensDivergenciaRateio();
    if (!divergentes.isEmpty()) {
        ui::dialogs().information(mensagemDivergenciaRateio(divergentes));
        throw Abort();
    }
    if (!editor_.adicionaHabilitado())
        return;
    db::Query& nota = editor_.notaEntrada();
    const double chaveNota = nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat();
    if (!Valida_GeracaoTitPagar_ImpostosRetidos(chaveNota))
        throw Abort();
    estado.flag = QStringLiteral("Adiciona");
    // Zero means that this run has produced no title yet. A key left from an earlier run would
    // make vinculaCompensacao() tie the receivables to that older title.
    ultimaChave_ = 0;

    if (!nota.editing())
        nota.edit();
    // The invoice is saved before the sums below, which read the database by the invoice's key and
    // would miss values still pending in the editor. The row is put into edit before the save and
    // again after it if the save took it out of that state.
    editor_.grava();
    if (!nota.editing())
        nota.edit();

    // A zero total is replaced by the credited ICMS when the category marks an ICMS transfer.
    // Without this, such an invoice would be refused below as having no value.
    double total = nota.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat();
    if (total == 0 && estado.NFE_transferenciaICMS == 1)
        total = editor_.valorNotaTransferenciaICMS();
    const double empresaNota = nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();

    // advances of the purchase orders
    if (valorPagoNota(chaveNota) < total) {
        // The dialog object is made even if it is not shown, because its list feeds the automatic
        // inclusion first. The parameters are set between close() and open() so that the list is
        // read for this supplier and company.
        std::unique_ptr<IDialogoListaTitulos> adiantamento = editor_.dialogoAdiantamentos();
        db::Query& lista = adiantamento->lista();
        lista.close();
        lista.paramByName(QStringLiteral("CGC_FORNECEDOR")).setValue(nota.fieldByName(QStringLiteral("CGC_FORNECEDOR")).value());
        lista.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresaNota);
        lista.open();
        incluiAdiantamentoOrdemCompra(lista, editor_.ordensCompraEntregues(),
                                      nota.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), chaveNota);
        // The paid amount is asked for again because the automatic inclusion may have covered the
        // total. The clerk sees the dialog only when value is still uncovered and advances remain
        // in the list.
        if (valorPagoNota(chaveNota) < total && !lista.isEmpty())
            adiantamento->mostra();
    }

    // Read after the advances have been handled, so that those just linked can count. The
    // comparisons are made in cents, which keeps floating-point residue from causing a refusal.
    // Equal amounts pass both tests: with total 1000.00 and used 1000.00, `restante` is 0 and the
    // clerk gets the information message further down.
    const double usado = valorUsadoNota(chaveNota);
    if (emCentavos(usado) == 0 && emCentavos(total) == 0) {
        ui::dialogs().warning(QStringLiteral("Atenção! Não é possível adicionar título, pois o valor total da nota é igual a zero!"));
        throw Abort();
    }
    if (emCentavos(usado) > emCentavos(total)) {
        ui::dialogs().warning(QStringLiteral("Atenção! Não é possível adicionar título, pois a somatória dos títulos é superior ao valor total da nota!"));
        throw Abort();
    }
    // With a total of 1000.00 and 400.00 already used, 600.00 remains. If 50.00 of tax is
    // withheld, the title proposed by the form is worth 550.00.
    const double restante = total - usado;

    // compensation with the client's open receivables
    {
        db::Query p;
        p.sql() << "SELECT NVL(UTILIZA_COMPENSACAO_FINANCEIRA, 0) FROM KAVRO_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
        p.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(core::empresaAtual());
        p.open();
        // Kept in a member because it is needed again at the end, when it decides whether
        // vinculaCompensacao() runs. A company without a parameter row counts as not using
        // compensation.
        compensa_ = p.isEmpty() ? 0 : p.field(0).asInteger();
    }
    // Reset here because the dialog may not open in this run. An old true would send
    // vinculaCompensacao() down the branch that reads the selection under key 3.
    estado.InseriuCompensacao = false;
    if (nota.fieldByName(QStringLiteral("DEVOLUCAO")).asInteger() == 0) {
        // Key 3 is emptied before the dialog can record its choice there. Receivables left from an
        // earlier selection would otherwise be tied to the new title along with the chosen ones.
        core::limpaClausulaIn(3);
        if (compensa_ == 1) {
            db::Query aberto;
            aberto.sql() << "SELECT /*PRG #1754*/ SUM(A.VALOR_ABERTO) VALOR"
                         << "  FROM KAVRO_FIN.TITULO_RECEBER R"
                         << "  JOIN KAVRO_FIN.V_TITULO_RECEBER_ABERTO A ON A.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER"
                         << " WHERE R.CODIGO_CLIENTE = :CODIGO_CLIENTE AND R.DATA_BAIXA IS NULL AND A.VALOR_ABERTO > 0";
            aberto.paramByName(QStringLiteral("CODIGO_CLIENTE"))
                .setAsFloat(nota.fieldByName(QStringLiteral("CODIGO_CLIENTE_FORNECEDOR")).asFloat());
            aberto.open();
            // A SUM without GROUP BY answers one row even when nothing matches, so the field is
            // read without an isEmpty test. The question is put to the clerk only when there is an
            // open amount.
            if (aberto.field(0).asFloat() > 0 &&
                ui::dialogs().ask(QStringLiteral("Existem Títulos a Receber abertos a compensar. Deseja utiliza-los?"))) {
                std::unique_ptr<IDialogoCompensacaoTitulos> compensacao = editor_.dialogoCompensacao(chaveNota);
                db::Query& receber = compensacao->lista();
                receber.close();
                receber.paramByName(QStringLiteral("CODIGO_CLIENTE"))
                    .setAsFloat(nota.fieldByName(QStringLiteral("CODIGO_CLIENTE_FORNECEDOR")).asFloat());
                receber.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresaNota);
                receber.paramByName(QStringLiteral("MOEDA")).setValue(nota.fieldByName(QStringLiteral("CODIGO_INDICE")).value());
                receber.open();
                // The total above covers the client's receivables in general, while this list is
                // narrowed by company and currency. It can therefore be empty after a yes, and
                // then no dialog is shown.
                if (!receber.isEmpty()) {
                    compensacao->mostra();
                    estado.InseriuCompensacao = compensacao->inseriuCompensacao();
                }
            }
        }
    }

    const double retido = valorRetidoNota(chaveNota);
    // once the automatic titles are committed, what follows is a step after the commit
    db::FollowUps seguimentos;
    // Each side is rounded to two decimals before the subtraction, so a residue does not produce a
    // title: `restante` 50.001 against `retido` 50.00 gives 0 and goes to the information message.
    if (arredondaDecimais(2, restante) - arredondaDecimais(2, retido) > 0) {
        const double empresaLocal = empresaLocalTitulos(empresaNota);
        double fornecedor = nota.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat();
        // An invoice without a supplier code uses its client code as the supplier of the title.
        // This is accepted only if the entity has a relationship of type 3; a Null client or an
        // entity without that relationship is refused.
        if (fornecedor == 0) {
            const QVariant cliente = nota.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value();
            db::Query e;
            e.sql() << "SELECT /*PRG #1754*/ E.CODIGO_ENTIDADE"
                    << "  FROM KAVRO_VEN.ENTIDADE E, KAVRO_VEN.RELACIONAMENTO_ENTIDADE R, KAVRO_VEN.TIPO_ENTIDADE T"
                    << " WHERE E.CODIGO_ENTIDADE = :CODIGO_CLIENTE"
                    << "   AND R.ID_ENTIDADE = E.ID_ENTIDADE"
                    << "   AND T.CODIGO_TIPO_ENTIDADE = R.CODIGO_TIPO_ENTIDADE"
                    << "   AND T.CODIGO_TIPO_ENTIDADE = 3";
            e.paramByName(QStringLiteral("CODIGO_CLIENTE")).setAsFloat(db::convert::toFloat(cliente));
            e.open();
            if (cliente.isNull() || e.isEmpty()) {
                ui::dialogs().warning(QStringLiteral("Atenção! Este cliente não é um fornecedor!"));
                throw Abort();
            }
            fornecedor = db::convert::toFloat(cliente);
        }

        db::Query regra;
        regra.setObjectName(QStringLiteral("Q_VerificaTransportadora"));
        regra.sql() = SqlTitulosNota::verificaTransportadora();
        regra.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(chaveNota);
        regra.open();
        // A nonzero value generates the instalments directly, without a form, and `regra` goes on
        // to geraParcelasFrete() as the source of their rule. Zero leaves the clerk to complete
        // one title in the form.
        if (regra.fieldByName(QStringLiteral("GERA_TITULO_FRETE_AUTO")).asInteger() != 0) {
            NotaParcelasFrete dados;
            dados.sequencialNota = chaveNota;
            dados.empresa = empresaNota;
            dados.categoria = nota.fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).asFloat();
            dados.dataEntrada = nota.fieldByName(QStringLiteral("DATA_ENTRADA")).asDate();
            dados.fornecedor = fornecedor;
            dados.empresaLocal = empresaLocal;
            dados.numeroComplemento = nota.fieldByName(QStringLiteral("NUMERO_COMPLEMENTO")).value();
            dados.restante = restante;
            dados.retido = retido;
            // Must be read before the generation, while the transaction state still belongs to the
            // caller. Only when no transaction was open beforehand are the titles reported as
            // committed to the follow-ups.
            const bool commitProprio = !regra.database().inTransaction();
            ultimaChave_ = geraParcelasFrete(regra, dados);
            if (commitProprio)
                seguimentos.committed(QStringLiteral("Os títulos a pagar da nota de entrada %1 (sequencial %2) foram gerados")
                                          .arg(nota.fieldByName(QStringLiteral("NOTA_ENTRADA")).asString(),
                                               QString::number(qint64(chaveNota))));
            seguimentos.run(QStringLiteral("atualização da lista de títulos"), [this] {
                db::Query& titulos = editor_.titulosPagar();
                titulos.close();
                titulos.open();
                titulos.last();
            });
        } else {
            geraPorFormulario(fornecedor, empresaLocal, total, restante, retido);
        }
    } else {
        // nothing left to put in a title: the clerk is told, not left with a button that did nothing
        ui::dialogs().information(QStringLiteral("Não há valor a gerar em títulos: os títulos da nota já somam o seu valor total."));
    }

    // Runs even when no title was created in this run, because the link can fall back on the
    // current title of the list. It also has to come before the final refresh, which closes and
    // reopens that list and may move its current row.
    if (compensa_ == 1)
        seguimentos.run(QStringLiteral("vínculo dos títulos a receber compensados"), [&] { vinculaCompensacao(chaveNota); });

    // Common end of the automatic, form and nothing-to-generate paths. The title list is reopened
    // before the fields are enabled or disabled, so that the screen state is worked out over the
    // reloaded rows.
    seguimentos.run(QStringLiteral("atualização da tela dos títulos"), [&] {
        editor_.restauraTabelaPrincipal();
        db::Query& titulos = editor_.titulosPagar();
        titulos.close();
        titulos.open();
        estado.nao_gravou_detalhe = false;
        editor_.habilitaDesabilitaCampos();
    });
}

// Fills a new title with proposed values and shows its form. `total` is the base for the discount
// and the cost share, while `restante` less `retido` is the title's value. The title species is
// checked before the form is opened, so a refusal leaves no half-filled title.
void InclusaoTitulosPagar::geraPorFormulario(double fornecedor, double empresaLocal, double total, double restante, double retido)
{
    EstadoTitulosPagar& estado = editor_.estado();
    db::Query& nota = editor_.notaEntrada();
    const double chaveNota = nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat();
    const double empresaNota = nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    const QString usuario = core::usuarioAtual().trimmed().toUpper();

    // the species: the category's, else the company's default must be the user's
    {
        const double categoria = nota.fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).asFloat();
        // An answer of 0 sends the check on to the company's default species, which must be linked
        // to the user. Any other answer accepts the category's species without that second query.
        if (especieCategoriaUsuario(categoria, usuario) == 0) {
            db::Query d;
            d.sql() << "SELECT 1 FROM KAVRO_MAT.PARAMETRO_MATERIAIS PM, KAVRO_FIN.ESPECIE_TITULO_USUARIO E"
                    << " WHERE PM.CODIGO_EMPRESA = :CODIGO_EMPRESA AND E.ID_ESPECIE_TITULO = PM.SEQUENCIAL_ESPECIE_DEFAULT"
                    << "   AND E.USUARIO = :USUARIO";
            d.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresaNota);
            d.paramByName(QStringLiteral("USUARIO")).setAsString(usuario);
            d.open();
            if (d.isEmpty()) {
                ui::dialogs().error(QStringLiteral("Espécie de Título não permitida para o usuário! Verifique!"));
                throw Abort();
            }
        }
    }

    // the due date the payment terms suggest
    QString sugerida;
    // Cleared before any branch, since only the return-report branch fills key 70. Leftover sales
    // orders would otherwise take part in choosing the shortest payment term.
    core::limpaClausulaIn(70);
    const QDate emissao = nota.fieldByName(QStringLiteral("DATA_EMISSAO")).asDate();
    {
        db::Query bo;
        bo.setObjectName(QStringLiteral("Q_BO"));
        // The link between report and invoice can be stored on either side, in the report's
        // SEQUENCIAL_NOTA_ENTRADA or in the invoice's ID_BOLETIM_OCORRENCIA_DEV, so both are
        // searched.
        bo.sql() << "SELECT /*PRG #1754*/ B.ID_BOLETIM_OCORRENCIA_DEV, B.SEQUENCIAL_PEDIDO"
                 << "  FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV B"
                 << " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                 << "    OR B.ID_BOLETIM_OCORRENCIA_DEV = (SELECT N.ID_BOLETIM_OCORRENCIA_DEV FROM KAVRO_MAT.NOTA_ENTRADA N"
                 << "                                       WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)"
                 << " ORDER BY B.ID_BOLETIM_OCORRENCIA_DEV";
        bo.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(chaveNota);
        bo.open();
        // A return report takes precedence over purchase orders. If the reports found carry no
        // sales order, key 70 stays empty and there is no suggestion; the purchase orders are not
        // tried instead.
        if (!bo.isEmpty()) {
            for (bo.first(); !bo.eof(); bo.next())
                if (!bo.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).isNull())
                    core::insereClausulaIn(70, bo.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).asFloat());
            sugerida = retornaVencimentoCondicaoPagamento(false, chaveNota, empresaNota, emissao);
        } else if (!editor_.ordensCompraEntregues().isEmpty()) {
            sugerida = retornaVencimentoCondicaoPagamento(true, chaveNota, empresaNota, emissao);
        }
    }

    std::unique_ptr<IFormularioTituloNota> form = editor_.formularioTitulo(1);
    db::Query& titulo = form->titulo();
    titulo.insert();
    // The key is read straight after insert(), so the dataset must have assigned it by then. It is
    // kept in ultimaChave_ for the compensation link and used below to find the title again once
    // it is posted.
    const double chave = titulo.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat();
    ultimaChave_ = chave;

    titulo.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(chaveNota);
    titulo.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresaNota);
    titulo.fieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).setAsFloat(empresaLocal);

    const QDate entrada = nota.fieldByName(QStringLiteral("DATA_ENTRADA")).asDate();
    // The due date starts at the entry date and moves forward by the company's minimum days when
    // these are positive. A suggested date replaces it only if later: entry 10/03 with 5 days
    // gives 15/03, which a suggestion of 12/03 leaves as it is and one of 09/04 replaces.
    QDate vencimento = entrada;
    {
        db::Query pf;
        pf.setObjectName(QStringLiteral("Q_ParametrosFinanceiro"));
        pf.sql() << "SELECT dias_minimo_vencimento FROM KAVRO_FIN.PARAMETROS WHERE codigo_empresa = :codigo_empresa";
        pf.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresaNota);
        pf.open();
        const int dias = pf.isEmpty() ? 0 : pf.field(0).asInteger();
        if (dias > 0)
            vencimento = entrada.addDays(dias);
    }

    double valorDesconto = 0, taxaDesconto = 0;
    {
        db::Query p;
        p.sql() << "SELECT GERA_DESC_TIT_ACORDO_COMERCIAL FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
        p.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresaNota);
        p.open();
        if (!p.isEmpty() && p.field(0).asInteger() == 1) {
            // The highest contractual discount among the items of the reports' sales orders
            // applies to the whole invoice. A rate of 2 on a total of 1000.00 gives 20.00.
            db::Query taxa;
            taxa.setObjectName(QStringLiteral("Q_TaxaDescontoContratual"));
            taxa.sql() << "SELECT /*PRG #1754*/ MAX(NVL(I.DESCONTO_CONTRATUAL, 0)) DESCONTO_CONTRATUAL"
                       << "  FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV B, KAVRO_VEN.ITEM_PEDIDO I"
                       << " WHERE I.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO"
                       << "   AND (B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                       << "        OR B.ID_BOLETIM_OCORRENCIA_DEV = (SELECT N.ID_BOLETIM_OCORRENCIA_DEV FROM KAVRO_MAT.NOTA_ENTRADA N"
                       << "                                           WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA))";
            taxa.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(chaveNota);
            taxa.open();
            if (!taxa.isEmpty()) {
                taxaDesconto = taxa.field(0).asFloat();
                valorDesconto = arredondaDecimais(2, taxaDesconto * total / 100);
            }
        }
    }

    if (!sugerida.isEmpty()) {
        // The mark "S" says that payment terms gave a suggestion, even when the date below stays
        // at the later minimum. The text is parsed in the same dd/MM/yyyy format in which
        // retornaVencimentoCondicaoPagamento() writes it.
        estado.InsereDataVencimentoTitulo = QStringLiteral("S");
        QDate d = QDate::fromString(sugerida, QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid())
            d = core::dataServidor().date();
        if (d > vencimento)
            vencimento = d;
    } else {
        estado.InsereDataVencimentoTitulo.clear();
    }

    const auto campo = [&titulo](const char* nome) -> db::Field* { return titulo.findField(QLatin1String(nome)); };
    titulo.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(fornecedor);
    // The title's DATA_EMISSAO receives the invoice's entry date. The invoice's own issue date
    // serves only the suggested due date and the index value of the cost row.
    titulo.fieldByName(QStringLiteral("DATA_EMISSAO")).setAsDate(entrada);
    titulo.fieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).setAsDate(vencimento);
    titulo.fieldByName(QStringLiteral("DATA_VENCIMENTO")).setAsDate(vencimento);
    titulo.fieldByName(QStringLiteral("ORIGEM")).setValue(QStringLiteral("M"));
    titulo.fieldByName(QStringLiteral("VALOR")).setAsFloat(restante - retido);
    titulo.fieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).setValue(QStringLiteral("."));
    titulo.fieldByName(QStringLiteral("CODIGO_EMPENHO"))
        .setValue(core::buscaCampo("KAVRO_MAT.FORNECEDOR", "CODIGO_EMPENHO", "CODIGO_FORNECEDOR", "", editor_.textoCodigoFornecedor()));
    titulo.fieldByName(QStringLiteral("CODIGO_INDICE")).setValue(nota.fieldByName(QStringLiteral("CODIGO_INDICE")).value());
    // The amount decides whether there is a discount, but DESCONTO stores the rate, marked by "%".
    // A rate so small that its amount rounds to 0.00 is therefore left out. DATA_DESCONTO is the
    // due date or today, whichever is later.
    if (valorDesconto > 0) {
        titulo.fieldByName(QStringLiteral("DESCONTO")).setAsFloat(taxaDesconto);
        const QDate hoje = core::dataServidor().date();
        titulo.fieldByName(QStringLiteral("DATA_DESCONTO")).setAsDate(vencimento > hoje ? vencimento : hoje);
        titulo.fieldByName(QStringLiteral("DESC_TIPO_DESCONTO")).setValue(QStringLiteral("%"));
    }
    // findField answers null when the title's SELECT lacks this descriptive column, so it is
    // filled only where present. The invoice's own description is preferred, and the index table
    // is consulted when the invoice does not carry one.
    if (db::Field* f = campo("DESCRICAO_INDICE"))
        f->setValue(nota.findField(QStringLiteral("DESCRICAO_INDICE")) ? nota.fieldByName(QStringLiteral("DESCRICAO_INDICE")).value()
                                                                        : core::buscaCampo("KAVRO_FIN.INDICE", "DESCRICAO", "CODIGO_INDICE", "",
                                                                                           nota.fieldByName(QStringLiteral("CODIGO_INDICE")).value()));
    {
        db::Query pm;
        pm.sql() << "SELECT COMPLEMENTO_TITULO FROM KAVRO_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
        pm.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresaNota);
        pm.open();
        titulo.fieldByName(QStringLiteral("NUMERO_TITULO"))
            .setAsString(SqlTitulosNota::numeroTitulo(chaveNota, pm.isEmpty() ? QVariant() : pm.field(0).value(),
                                                       nota.fieldByName(QStringLiteral("NUMERO_COMPLEMENTO")).value()));
    }
    if (db::Field* f = campo("RAZAO_SOCIAL_FORNECEDOR"))
        f->setValue(core::buscaCampo("KAVRO_MAT.Fornecedor", "Razao_Social", "Codigo_Fornecedor", "", fornecedor));

    if (db::convert::toFloat(core::valorConfiguracao("insere_titulo_automatico_nf")) == 1) {
        if (titulo.fieldByName(QStringLiteral("VALOR")).asFloat() <= 0) {
            titulo.cancel();
        } else {
            // The title has to be in the database before the cost INSERT, whose SELECT joins
            // TITULO_PAGAR on this key and would insert nothing without the row.
            titulo.post();
            titulo.applyUpdates();
            titulo.commitUpdates();
            titulo.close();
            // The list was opened for a new title, so it is closed and pointed at the stored key.
            // The macro change is made while it is closed and takes effect with open(); edit()
            // then leaves the stored title ready for the form.
            titulo.paramByName(QStringLiteral("CHAVE")).setAsFloat(chave);
            core::alternaMacrosSQL(titulo, {QStringLiteral("CRITERIO-01")}, true);
            titulo.open();
            titulo.edit();
            const QVariant inicioCusto = core::valorConfiguracao("Data_Sistema_Custo_NE");
            // A cost row is written only for an entry on or after the configured start date. The
            // test for a positive total also protects the SQL, which divides by :valor_total.
            if (!inicioCusto.isNull() && entrada.isValid() && db::convert::toDate(inicioCusto) <= entrada && total > 0) {
                db::Query custo;
                // The title's cost is the purchase order's share of the invoice applied to the
                // title's value. An order of 500.00 at factor 1, an invoice of 1000.00 and a title
                // of 550.00 give 275.00. LIMIT 1 matters because a single key is drawn from the
                // sequence: only the first order, by year and number, that has both a cost object
                // and a CODIGO_EMPENHO is used.
                custo.sql() << "INSERT INTO KAVRO_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR)"
                            << "SELECT /*+RULE*/ /*PRG #1754*/ :ID_CUSTO_TITULO_PAGAR, T.SEQUENCIAL_TITULO_PAGAR, E.CODIGO_OBJETO_CUSTO, OC.CODIGO_EMPENHO,"
                            << "       ROUND(((OC.VALOR_TOTAL * " + core::sqlFatorIndice("VI") + ") / :valor_total) * T.VALOR, 2)"
                            << "  FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE OE"
                            << "  JOIN KAVRO_MAT.ORDEM_COMPRA OC ON OC.ANO_ORDEM_COMPRA = OE.ANO_ORDEM_COMPRA"
                            << "                               AND OC.NUMERO_ORDEM_COMPRA = OE.NUMERO_ORDEM_COMPRA"
                            << "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = OC.CODIGO_EMPRESA"
                            << "  JOIN KAVRO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"
                            << "  " + core::sqlJoinValorIndice("OC", "VI", "DATA_EMISSAO")
                            << " WHERE OE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                            << "   AND E.CODIGO_OBJETO_CUSTO IS NOT NULL AND OC.CODIGO_EMPENHO IS NOT NULL"
                            << " ORDER BY OE.ANO_ORDEM_COMPRA, OE.NUMERO_ORDEM_COMPRA"
                            << " LIMIT 1";
                custo.paramByName(QStringLiteral("ID_CUSTO_TITULO_PAGAR"))
                    .setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_FIN.SQ_CUSTO_TITULO_PAGAR")));
                custo.paramByName(QStringLiteral("valor_total")).setAsFloat(total);
                custo.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(chave);
                // Needed by the index-value join built above, which is given this parameter's
                // name. The purchase order is thus converted with the index of the invoice's issue
                // date.
                custo.paramByName(QStringLiteral("DATA_EMISSAO")).setAsDate(emissao);
                custo.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(chaveNota);
                custo.execSql();
            }
        }
    }

    form->mostraNovo();
}

// Ties the compensated receivables to the title of this run, or to the list's current title when
// the run made none. Without any title nothing is written, but a visible compensation page is
// still reloaded.
void InclusaoTitulosPagar::vinculaCompensacao(double sequencialNota)
{
    double t = ultimaChave_;
    db::Query& titulos = editor_.titulosPagar();
    if (t == 0 && titulos.active() && !titulos.isEmpty())
        t = titulos.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat();
    if (t != 0) {
        db::Query q;
        // When receivables were chosen in this run, their rows already exist and only receive the
        // title's key. The selection under key 3 limits the update, so the invoice's earlier
        // compensations keep their titles.
        if (editor_.estado().InseriuCompensacao) {
            q.sql() << "UPDATE KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO SET SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"
                    << " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                    << "   AND SEQUENCIAL_TITULO_RECEBER IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 3)";
        } else {
            // With no new choice, the invoice's existing receivables are repeated for this title.
            // Rows (R1, T1) and (R2, T1) add (R1, T2) and (R2, T2) for title T2. DISTINCT prevents
            // doubles when several titles already share a receivable, and NOT EXISTS makes a
            // second run for the same title insert nothing.
            q.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_TITULO_PAGAR)"
                    << "SELECT DISTINCT C.SEQUENCIAL_NOTA_ENTRADA, C.SEQUENCIAL_TITULO_RECEBER, :SEQUENCIAL_TITULO_PAGAR"
                    << "  FROM KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO C"
                    << " WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                    << "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO X"
                    << "                    WHERE X.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                    << "                      AND X.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR)";
        }
        q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(t);
        q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
        q.execSql();
    }
    // A null answer means that the compensation page is not visible, so there is nothing to
    // reload. The reload follows the write above so that the page can show the new links.
    if (db::Query* c = editor_.titulosCompensacao()) {
        c->close();
        c->paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
        c->open();
    }
}

} // namespace kavro::inbound
