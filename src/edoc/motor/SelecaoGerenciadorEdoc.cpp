/*
 * Takes a selection from a grid's marked rows to the checks that gate each action. The ids read
 * from the grid go under key 1 of the IN-list table; the selected-documents query and the state
 * test before sending both read that key, so it has to be filled before either is opened. The row
 * checks walk an open query forward and leave it at its end, so a caller that reads the rows
 * afterwards must reposition it. Refusals show a dialog and throw Abort, while the sending
 * precondition returns false. The date check uses only two texts and a company code.
 */
#include "edoc/motor/SelecaoGerenciadorEdoc.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Consultas.h"
#include "edoc/motor/SqlGerenciadorEdoc.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QAbstractItemModel>
#include <QDate>
#include <functional>

namespace kavro::edoc {
namespace {

// Shared by the NF-e export, e-mail and print checks and by the sending precondition; the other
// checks carry their own wording.
const QString kSelecioneNotaSelecao = QStringLiteral("Atenção! Selecione uma nota para prosseguir! ");

// Does not return, so callers write a refusal as a plain statement and the first one reached is
// the only one shown.
[[noreturn]] void recusaSelecao(const QString& texto)
{
    ui::dialogs().warning(texto);
    throw Abort();
}

// Walks the query from its current row: the numbers of the refused rows joined by ",", or the empty
// selection's warning.
void verificaLinhasSelecao(db::Query& selecao, const std::function<bool(db::Query&)>& passa, const QString& antes,
                           const QString& depois, const QString& vazia)
{
    // Counts rows walked, not rows held: nothing here calls first(), so a query that arrives
    // already at its end is reported as an empty selection.
    int linhas = 0;
    QStringList recusadas;
    for (; !selecao.eof(); selecao.next()) {
        ++linhas;
        // The predicate gets the query itself, placed on the row under test; it may only read,
        // since moving the cursor would make the loop skip rows.
        if (!passa(selecao))
            recusadas << selecao.fieldByName(QStringLiteral("numero_documento")).asString();
    }
    // Refusal waits until the walk is over so that one message names every refused row: under the
    // export rule, documents 10 (A), 11 (D) and 12 (P) give "11,12".
    if (!recusadas.isEmpty())
        recusaSelecao(antes + recusadas.join(QLatin1Char(',')) + depois);
    // Without this test an empty selection would pass, as no row was there to be refused.
    if (linhas == 0)
        recusaSelecao(vazia);
}

// Adds no trimming or case folding of its own; callers compare the result for exact equality with
// one capital letter.
QString situacaoSelecao(db::Query& q) { return q.fieldByName(QStringLiteral("situacao")).asString(); }

bool autorizadaOuCancelada(db::Query& q)
{
    const QString s = situacaoSelecao(q);
    return s == QLatin1String("A") || s == QLatin1String("C");
}

// Looks up the order sequence held by the outbound invoice of the current row's note; a positive
// number means yes.
bool pedidoFaturado(db::Query& q)
{
    try {
        const QVariant v = core::buscaCampo("KAVRO_MAT.NOTA_SAIDA", "SEQUENCIAL_PEDIDO_FATURADO", "ID_NOTA_FISCAL", "",
                                            q.fieldByName(QStringLiteral("id_nota_fiscal")).value());
        // An empty or non-numeric text leaves ok false, so a null value answers false just as 0
        // does, while "1523" answers true.
        bool ok = false;
        const double pedido = v.toString().toDouble(&ok);
        return ok && pedido > 0;
    } catch (const std::exception&) {
        // A lookup that throws counts as "no" instead of ending the check, so the row can still
        // pass by the later conditions of verificaSelecaoFaturamento.
        return false;
    }
}

QDate dataSelecao(const QString& texto)
{
    const QString t = texto.trimmed();
    for (const char* formato : {"dd/MM/yyyy", "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss"}) {
        // The text is cut to the format's length before parsing, which drops a time part:
        // "2024-03-10T08:00:00" becomes "2024-03-10", fails "dd/MM/yyyy" and matches "yyyy-MM-dd".
        const QDate d = QDate::fromString(t.left(QString::fromLatin1(formato).length()), QLatin1String(formato));
        if (d.isValid())
            return d;
    }
    // A text that fits no format gives a null date and no error; the caller has to allow for it.
    return {};
}

[[noreturn]] void recusaDataFaturamento(const QString& texto)
{
    ui::dialogs().error(texto);
    throw Abort();
}

} // namespace

// Reads the grid only through the model's data roles and changes nothing in it; with no marked row
// the result has no ids and a count of 0.
LinhasMarcadasGrade linhasMarcadasGrade(const QAbstractItemModel& grade, int colunaSel, int colunaId, int colunaReentrega)
{
    LinhasMarcadasGrade r;
    for (int linha = 0; linha < grade.rowCount(); ++linha) {
        const QModelIndex sel = grade.index(linha, colunaSel);
        const QVariant marca = sel.data(Qt::CheckStateRole);
        // A cell with a check state is judged by that alone, so a partially checked one is not
        // marked; a cell without one is marked when its edit text is exactly "1".
        if (marca.isValid() ? marca.toInt() != Qt::Checked : sel.data(Qt::EditRole).toString() != QLatin1String("1"))
            continue;
        r.ids << grade.index(linha, colunaId).data(Qt::EditRole).toString().toDouble();
        // The column is tested first, so with the default -1 the model is not asked for a cell and
        // the count stays 0.
        if (colunaReentrega >= 0 && grade.index(linha, colunaReentrega).data(Qt::EditRole).toString() == QLatin1String("Sim"))
            ++r.reentregas;
    }
    return r;
}

void limpaSelecaoEdoc()
{
    core::limpaClausulaIn(1);
    core::limpaClausulaIn(10);
}

// Clears nothing itself: when a new selection replaces an old one, limpaSelecaoEdoc has to run
// first. An empty list inserts nothing.
void insereSelecaoEdoc(const QVariantList& ids)
{
    for (const QVariant& id : ids)
        core::insereClausulaIn(1, id.toDouble());
}

// The checks below find situacao, numero_documento, forma_emissao, id_nota_fiscal and reentrega by
// these names, so renaming a column here shows up at run time, not at compile time.
QStringList sqlNFeSelecionada()
{
    // Only the company is required; the LEFT JOINs keep a note without sales parameters, outbound
    // invoice or coupon. With no order the re-delivery subquery is NULL, which is not 1, so the
    // CASE gives 'Não'. cte_importado_terceiro is a constant 0, so that condition of
    // verificaSelecaoFaturamento passes no row of this query.
    return {"SELECT n.id_nota_fiscal, n.serie, n.especie, n.numero_documento, n.situacao, n.chave_acesso,",
            "       n.id_entidade_dest, n.nome_dest, n.sequencial_nota, n.tipo_documento, n.forma_emissao,",
            "       e.razao_social AS nome_empresa, e.cidade || ' - ' || e.uf AS cidade, n.codigo_empresa,",
            "       NVL(pv.nfe_tarja_cancelada, 0) AS nfe_tarja_cancelada, pv.imprime_documento_pdf,",
            "       (SELECT MAX(tr.linha_digitavel_boleto) FROM kavro_fin.titulo_receber tr",
            "          JOIN kavro_fin.relacionamento_titulo_receber rt ON rt.sequencial_titulo_receber = tr.sequencial_titulo_receber",
            "         WHERE rt.sequencial_nota_saida = ns.sequencial_nota_saida) AS linha_digitavel, n.origem,",
            "       0 AS cte_importado_terceiro, 0 AS id_recepcao_produto,",
            "       0 AS sequencial_pedido_destino, 0 AS finalizada_tranferencia_pedido, 0 AS botao_tranferencia_pedido,",
            "       (SELECT COUNT(DISTINCT ip.sequencial_pedido) FROM kavro_ven.item_pedido ip",
            "         WHERE ip.sequencial_pedido = ns.sequencial_pedido AND ip.modo_embarque = 'L') AS qtd_itens_leitor,",
            "       CASE WHEN (SELECT pe.reentrega FROM kavro_ven.pedido pe WHERE pe.sequencial_pedido = ns.sequencial_pedido) = 1",
            "            THEN 'Sim' ELSE 'Não' END AS reentrega,",
            "       ns.sequencial_pedido, COALESCE(n.arquivo_nfe, cp.xml_sefaz) AS arquivo_nfe, n.arquivo_tx2, n.numero_recibo",
            "  FROM kavro_nfe.nota_fiscal n",
            "  JOIN kavro_fis.empresa e ON e.codigo_empresa = n.codigo_empresa",
            "  LEFT JOIN kavro_ven.parametros pv ON pv.codigo_empresa = n.codigo_empresa",
            "  LEFT JOIN kavro_mat.nota_saida ns ON ns.id_nota_fiscal = n.id_nota_fiscal",
            "  LEFT JOIN kavro_pdv.cupom cp ON cp.id_nota_fiscal = n.id_nota_fiscal",
            " WHERE n.id_nota_fiscal IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 1)",
            " ORDER BY n.data_criacao, n.serie, n.especie, n.numero_documento"};
}

void preparaNFeSelecionada(db::Query& selecao) { preparaCamposGerenciador(selecao, false); }

void verificaSelecaoExportaXml(db::Query& selecao)
{
    verificaLinhasSelecao(selecao, autorizadaOuCancelada, QStringLiteral("A(s) nota(s) "),
                          QStringLiteral(" selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de notas fiscais "
                                         "Autorizadas ou Canceladas! "),
                          kSelecioneNotaSelecao);
}

void verificaSelecaoReenviarEmail(db::Query& selecao, bool pEnviandoAposAutorizacao)
{
    // Skips the whole check: the query is not moved and even an empty selection goes through.
    if (pEnviandoAposAutorizacao)
        return;
    verificaLinhasSelecao(selecao, autorizadaOuCancelada, QStringLiteral("Para a(s) nota(s) "),
                          QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de notas "
                                         "fiscais Autorizadas ou Canceladas! "),
                          kSelecioneNotaSelecao);
}

void verificaSelecaoReenviarEmailNFSe(db::Query& selecao)
{
    verificaLinhasSelecao(selecao, autorizadaOuCancelada, QStringLiteral("Para a(s) NFSe(s) "),
                          QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de NFSes "
                                         "Autorizadas ou Canceladas! "),
                          QStringLiteral("Atenção! Selecione uma NFS-e para prosseguir! "));
}

void verificaSelecaoAutorizada(db::Query& selecao)
{
    verificaLinhasSelecao(
        selecao,
        [](db::Query& q) {
            // State A passes with any emission form; D and P pass only when the form is not 1. So
            // P with form 1 is refused and P with form 5 is accepted.
            const QString s = situacaoSelecao(q);
            if (s == QLatin1String("A"))
                return true;
            return (s == QLatin1String("D") || s == QLatin1String("P")) && q.fieldByName(QStringLiteral("forma_emissao")).asInteger() != 1;
        },
        QStringLiteral("Não é permitido a impressão dos Documentos da(s) nota(s) "),
        QStringLiteral(" pois somente é permitido a impressão de Documentos de notas fiscais Autorizadas ou Emitidas em Contingência! "),
        kSelecioneNotaSelecao);
}

void verificaSelecaoObservacoes(db::Query& selecao)
{
    // Starts from the first row wherever the cursor stands, unlike the checks built on
    // verificaLinhasSelecao.
    selecao.first();
    int linhas = 0, foraDigitacao = 0, canceladas = 0;
    for (; !selecao.eof(); selecao.next()) {
        ++linhas;
        const QString s = situacaoSelecao(selecao);
        if (s != QLatin1String("D"))
            ++foraDigitacao;
        if (s == QLatin1String("C"))
            ++canceladas;
    }
    if (linhas == 0)
        recusaSelecao(QStringLiteral("Selecione uma nota para prosseguir!"));
    // Refuses when some row is outside D and no row is cancelled: states D and A count 1 and 0 and
    // are refused, A and C count 2 and 1 and go through.
    if (foraDigitacao > 0 && canceladas == 0)
        recusaSelecao(QStringLiteral("Somente é permitido alterar observações de notas fiscais em digitaçao!"));
}

void verificaSelecaoFaturamento(db::Query& selecao, AbaFaturamentoEdoc aba)
{
    selecao.first();
    int linhas = 0;
    bool recusada = false;
    for (; !selecao.eof(); selecao.next()) {
        ++linhas;
        // findField is tested for null, so a query without one of these two columns is still
        // accepted and that condition just counts as false.
        const db::Field* terceiro = selecao.findField(QStringLiteral("cte_importado_terceiro"));
        const db::Field* reentrega = selecao.findField(QStringLiteral("REENTREGA"));
        // One true condition is enough. The state comes first, so a row in D costs no lookup by
        // pedidoFaturado.
        const bool passa = situacaoSelecao(selecao) == QLatin1String("D") || pedidoFaturado(selecao)
                           || (terceiro && terceiro->asInteger() == 1) || (reentrega && reentrega->asString() == QLatin1String("Sim"));
        recusada = recusada || !passa;
    }
    QString vazia, recusa;
    // The tab changes only the wording; the rule applied to the rows above is the same for all
    // three.
    switch (aba) {
    case AbaFaturamentoEdoc::MDFe:
        vazia = QStringLiteral("Selecione um MDFe para processeguir!");
        recusa = QStringLiteral("Somente é permitido Desfazer o faturamento de MDFe´s em digitaçao!");
        break;
    case AbaFaturamentoEdoc::CTe:
        vazia = QStringLiteral("Selecione um CTe para prosseguir!");
        recusa = QStringLiteral("Somente é permitido Desfazer o faturamento de CTe´s em digitaçao!");
        break;
    case AbaFaturamentoEdoc::Outra:
        vazia = QStringLiteral("Selecione uma nota para prosseguir!");
        recusa = QStringLiteral("Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!");
        break;
    }
    if (recusada)
        recusaSelecao(recusa);
    if (linhas == 0)
        recusaSelecao(vazia);
}

bool verificaSelecaoEnvioResolucao(db::Query& selecao, const QString& operacao, bool modoNormal, const QString& motivo)
{
    // Starts true and can only turn false, so several warnings may follow one another before the
    // answer is given.
    bool resultado = true;
    if (selecao.isEmpty()) {
        ui::dialogs().warning(kSelecioneNotaSelecao);
        resultado = false;
    }
    // 50 rows are accepted and 51 are not. This is the one failure that returns at once, without
    // the later tests; resolving has no limit.
    if (operacao == QLatin1String("E") && selecao.recordCount() > 50) {
        ui::dialogs().warning(QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 NFe´s"));
        return false;
    }
    db::Query estados(QStringLiteral("Data_Base"));
    // The states are read again from the table through key 1, not from `selecao`, so both must
    // stand for the same selection. COALESCE turns a null state into a blank, which differs from D
    // and P; a bare NULL comparison would leave that note out of the result.
    estados.sql() << "SELECT n.numero_documento"
                  << "  FROM kavro_nfe.nota_fiscal n"
                  << " WHERE n.id_nota_fiscal IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 1)"
                  << "   AND COALESCE(n.situacao, ' ') <> CASE WHEN :operacao = 'E' THEN 'D' ELSE 'P' END";
    estados.paramByName(QStringLiteral("operacao")).setAsString(operacao);
    estados.open();
    if (!estados.eof()) {
        if (operacao == QLatin1String("E"))
            ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido enviar NFe em Digitação!\r"
                                                 "Utilize o botão resolver caso tenha NFe em Processamento."));
        else
            ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido resolver NFe em Processamento!\r"
                                                 "Utilize o botão enviar caso tenha NFe em Digitação."));
        resultado = false;
    }
    // Asked only when sending outside normal emission; a reason made of blanks counts as missing.
    if (operacao == QLatin1String("E") && !modoNormal && motivo.trimmed().isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "));
        resultado = false;
    }
    return resultado;
}

// The state of the invoicing date is settled first and the two dates are compared only afterwards,
// so a date that is not open is reported even if the dates also differ.
void validarDataFaturamento(const QString& dataFaturamento, const QString& dataSaida, double codigo_empresa)
{
    const QDate faturamento = dataSelecao(dataFaturamento);
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT c.situacao"
            << "  FROM kavro_fis.controle_data_faturamento c"
            << " WHERE c.data_faturamento = :data_faturamento"
            << "   AND c.codigo_empresa = :codigo_empresa";
    q.paramByName(QStringLiteral("data_faturamento")).setAsDate(faturamento);
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigo_empresa);
    q.open();
    // A date with no control row for the company gives an empty state, refused below with the same
    // message as P.
    const QString situacao = q.eof() ? QString() : q.fieldByName(QStringLiteral("situacao")).asString().trimmed();
    if (situacao.isEmpty() || situacao == QLatin1String("P"))
        recusaDataFaturamento(QStringLiteral("Operação não permitida! A Data de Faturamento escolhida não foi aberta! "));
    if (situacao == QLatin1String("F"))
        recusaDataFaturamento(QStringLiteral("Operação não permitida! A Data de Faturamento escolhida está Fechada! "));
    const QDate saida = dataSelecao(dataSaida);
    // The comparison is by day, without time. An exit date that cannot be read is null, and a null
    // QDate sorts before any valid one, so it is refused here.
    if (saida < faturamento)
        recusaDataFaturamento(QStringLiteral("Operação não permitida! A nota selecionada não pertence a mesma data de faturamento "
                                             "escolhida na tela principal! (Data Saída Nota: %1 Data de Faturamento: %2)")
                                  .arg(dataSaida, dataFaturamento));
    // With the test above, only equal dates pass: for 10/03/2024, an exit on 09/03/2024 stops
    // there and one on 11/03/2024 stops here.
    if (saida > faturamento)
        recusaDataFaturamento(QStringLiteral("A Data Movimento %1 maior que a Data do Faturamento %2").arg(dataSaida, dataFaturamento));
}

} // namespace kavro::edoc
