/*
 * Fills the three category panels of the import form, turning a user's pick in a search dialog
 * into in-memory links or contract fields. Each add or search button builds a request, hands it to
 * abrePesquisa, and re-reads the picked row from Data_Base before using it. Results go to the
 * memory tables of motor_, to its estado, and to contrato; nothing here writes to the permanent
 * tables. The contract comes before its instalment, and both lean on the supplier held in estado.
 * The click handlers finish by calling the matching exit handlers, so typed and picked values pass
 * the same checks.
 */
#include "xmlimport/PaineisCategoria.h"

#include "core/U_KAVRO_Financeiro.h"
#include "core/U_Utilitarios_Numeros.h"
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/format/DisplayFormat.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/IAreaTrabalhoNota.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <cmath>

namespace kavro::xmlimport {

namespace {

db::Database basePaineis() { return db::Database::named(QStringLiteral("Data_Base")); }

// A title of the contract still open: not settled, and referenced by no invoice but its own.
const char* const kTituloAberto =
    "T.DATA_BAIXA IS NULL AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
    " AND N.SEQUENCIAL_NOTA_ENTRADA <> COALESCE(T.SEQUENCIAL_NOTA_ENTRADA, -1))";

// A subselect tied to the outer query through C.ID_CONTRATO, so the statement that embeds it must
// give KAVRO_FIN.CONTRATO the alias C. The inner alias T is likewise required by kTituloAberto.
QString valorPendente()
{
    // SUM over no rows yields NULL; COALESCE makes it 0, so a contract with no open title shows 0
    // as its value and fails the callers' "> 0" test.
    return QStringLiteral("(SELECT COALESCE(SUM(T.VALOR), 0) FROM KAVRO_FIN.TITULO_PAGAR T WHERE T.ID_CONTRATO = C.ID_CONTRATO AND %1)")
        .arg(QLatin1String(kTituloAberto));
}

// The column shows its number through the mask.
void mascaraColuna(db::Query& q, const QString& coluna, bool zeroInteiro)
{
    // A column missing from the result is skipped. The lambda copies zeroInteiro because the field
    // calls it long after this function has returned; a NULL value gives empty text, not a
    // formatted zero.
    if (db::Field* f = q.findField(coluna))
        f->onGetText = [zeroInteiro](const db::Field& campo, bool) { return campo.isNull() ? QString() : formataMascaraFM(campo.asFloat(), zeroInteiro); };
}

} // namespace

// Rounds to two decimals first and then works on the text, so a carry reaches the integer part
// before grouping. 1234567.5 becomes "1.234.567,50"; 0.5 becomes "0,50" with zeroInteiro and ",50"
// without it.
QString formataMascaraFM(double valor, bool zeroInteiro)
{
    // The sign is set aside and put back at the end; otherwise it would count as a digit and -123
    // would come out as "-.123,00".
    const bool negativo = valor < 0;
    const QString texto = QString::number(std::fabs(valor), 'f', 2);
    QString inteiro = texto.section(QLatin1Char('.'), 0, 0);
    const QString decimais = texto.section(QLatin1Char('.'), 1, 1);
    if (inteiro == QLatin1String("0") && !zeroInteiro)
        inteiro.clear();
    // Separators go in from right to left so that the positions still to be visited do not shift.
    // For "1234567" the dots enter at 4 and then at 1; a three-digit number starts at 0 and gets
    // none.
    for (int i = int(inteiro.size()) - 3; i > 0; i -= 3)
        inteiro.insert(i, QLatin1Char('.'));
    return (negativo ? QStringLiteral("-") : QString()) + inteiro + QLatin1Char(',') + decimais;
}

// Shared by the delete buttons of the memory tables. A closed or empty table returns before the
// question, so the user is never asked to confirm the deletion of nothing.
void PaineisCategoria::excluiRegistro(db::Query& tabela)
{
    if (!tabela.active() || tabela.isEmpty())
        return;
    if (ui::dialogs().ask(QStringLiteral("Confirma exclusão do registro selecionado?")))
        tabela.deleteRecord();
}

// ---------------------------------------------------------------------------------------------
// Return reports

PedidoPesquisaImportacao PaineisCategoria::pedidoBoletins() const
{
    PedidoPesquisaImportacao p;
    // Needs ClienteBOCodigo and ClienteBOCnpj already filled by btnAdicionaBOClick. The OR also
    // brings in reports of other customers whose CGC_MATRIZ equals the supplier's CGC, so a head
    // office sees its branches' returns. A NULL in NOTA_ENTRADA or OPERACAO keeps a report out,
    // since SQL comparisons with NULL are not true.
    p.sql = QStringLiteral(
        "SELECT /*PRG #1754*/ O.ID_BOLETIM_OCORRENCIA_DEV \"Número\", O.DATA \"Data\", O.SEQUENCIAL_PEDIDO \"Pedido\","
        " CASE WHEN O.GERA_RECEPCAO_FISICA = 1 THEN 'Sim' ELSE 'Não' END \"Efetuar Devolução Física\","
        " C.CODIGO_CLIENTE \"Código\", C.RAZAO_SOCIAL \"Cliente\""
        " FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV O"
        " JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = O.CODIGO_CLIENTE"
        " WHERE O.NOTA_ENTRADA = 0"
        " AND O.OPERACAO <> 'R'"
        " AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA"
        " AND (C.CODIGO_CLIENTE = :CODIGO_CLIENTE OR C.CGC_MATRIZ = :CGC)"
        " ORDER BY O.ID_BOLETIM_OCORRENCIA_DEV");
    p.valores = {{QStringLiteral("CODIGO_EMPRESA"), motor_.contexto.CodigoEmpresa},
                 {QStringLiteral("CODIGO_CLIENTE"), motor_.estado.ClienteBOCodigo},
                 {QStringLiteral("CGC"), motor_.estado.ClienteBOCnpj}};
    return p;
}

// Links one return report per click: it finds the customer record of the supplier's entity, lets
// the user pick a report, re-reads it and appends a row to RxMemoryBO. The customer must be
// resolved first, because pedidoBoletins takes its parameters from what that step stores in
// estado.
void PaineisCategoria::btnAdicionaBOClick()
{
    EstadoImportacao& e = motor_.estado;
    // 1 the supplier as a customer
    {
        db::Query c(basePaineis());
        // Several customers may share one entity; the ordering makes the lowest CODIGO_CLIENTE the
        // one used, so the choice is repeatable.
        c.sql() << "SELECT CODIGO_CLIENTE, CGC FROM KAVRO_FIN.CLIENTE WHERE ID_ENTIDADE = :ID_ENTIDADE ORDER BY CODIGO_CLIENTE";
        c.paramByName("ID_ENTIDADE").setAsFloat(e.IdEntidade);
        c.open();
        if (c.eof()) {
            // The previous customer is wiped before leaving, so that a later request cannot list
            // the reports of another supplier.
            e.ClienteBOCodigo = 0;
            e.ClienteBOCnpj.clear();
            ui::dialogs().warning(QStringLiteral("Cliente não encontrado! "));
            return;
        }
        e.ClienteBOCodigo = c.fieldByName(QStringLiteral("CODIGO_CLIENTE")).asFloat();
        e.ClienteBOCnpj = c.fieldByName(QStringLiteral("CGC")).asString();
    }
    // 2
    const QVariant escolhido = abrePesquisa(pedidoBoletins());
    if (escolhido.isNull() || !escolhido.isValid())
        return;
    // 3 the report with its items and the outbound invoice of its order
    db::Query q(basePaineis());
    // The inner join to the items makes a report without items return no row, which triggers the
    // warning below. The left join keeps a report whose order has no outbound invoice, and NF then
    // stays NULL. The query may give one row per item and invoice, but only the first is read.
    q.sql() << "SELECT O.ID_BOLETIM_OCORRENCIA_DEV, O.DATA, O.SEQUENCIAL_PEDIDO, O.GERA_RECEPCAO_FISICA, O.OPERACAO, NS.NOTA_SAIDA"
            << "  FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV O"
            << "  JOIN KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I ON I.ID_BOLETIM_OCORRENCIA_DEV = O.ID_BOLETIM_OCORRENCIA_DEV"
            << "  LEFT JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = O.SEQUENCIAL_PEDIDO"
            << " WHERE O.ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV AND O.OPERACAO <> 'R'"
            << " ORDER BY I.ID_BOLETIM_OCORRENCIA_DEV_ITEM";
    q.paramByName("ID_BOLETIM_OCORRENCIA_DEV").setAsFloat(db::convert::toFloat(escolhido));
    q.open();
    if (q.eof()) {
        ui::dialogs().warning(QStringLiteral("Não foram encontrados itens para este B.O. selecionado ! Favor verificar este B.O. "));
        return;
    }
    // 4
    db::MemDataset& bo = motor_.tabelas.RxMemoryBO;
    const QString operacao = q.fieldByName(QStringLiteral("OPERACAO")).asString();
    bo.append();
    bo.fieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).setValue(q.fieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).value());
    bo.fieldByName(QStringLiteral("DATA")).setValue(q.fieldByName(QStringLiteral("DATA")).value());
    bo.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(q.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).value());
    bo.fieldByName(QStringLiteral("DESC_RECEPCAO_FISICA"))
        .setAsString(q.fieldByName(QStringLiteral("GERA_RECEPCAO_FISICA")).asInteger() == 1 ? QStringLiteral("Sim") : QStringLiteral("Não"));
    bo.fieldByName(QStringLiteral("NF")).setValue(q.fieldByName(QStringLiteral("NOTA_SAIDA")).value());
    // An OPERACAO other than "I" or "P" leaves the description empty; "R" cannot arrive here
    // because the query excludes it.
    bo.fieldByName(QStringLiteral("TIPO_DEVOLUCAO"))
        .setAsString(operacao == QLatin1String("I") ? QStringLiteral("Integral") : operacao == QLatin1String("P") ? QStringLiteral("Parcial") : QString());
    bo.post();
}

void PaineisCategoria::btnExcluiBOClick() { excluiRegistro(motor_.tabelas.RxMemoryBO); }

bool PaineisCategoria::existeBOPedidoCartao(double sequencialNotaEntrada)
{
    return core::boletimPedidoCartao(basePaineis(), sequencialNotaEntrada);
}

// ---------------------------------------------------------------------------------------------
// Animal purchase orders

namespace {

// Common FROM part of the search and of the re-read, so both apply the same joins: an order
// lacking its property, rancher or entity appears in neither. The leading space matters, as the
// text is glued directly to the last selected column.
const char* const kOrdensGado = " FROM KAVRO_PEC.ORDEM_COMPRA_GADO O"
                                " JOIN KAVRO_PEC.PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL"
                                " JOIN KAVRO_PEC.PECUARISTA E ON E.ID_ENTIDADE = P.ID_ENTIDADE"
                                " JOIN KAVRO_VEN.ENTIDADE ENT ON ENT.ID_ENTIDADE = E.ID_ENTIDADE";

} // namespace

PedidoPesquisaImportacao PaineisCategoria::pedidoOrdensGado() const
{
    PedidoPesquisaImportacao p;
    p.colunaPadrao = 4;
    // Orders with a NULL or zero total are not offered. The newest issue date comes first, and the
    // order number breaks ties.
    p.sql = QStringLiteral("SELECT O.ID_ORDEM_COMPRA_GADO \"Número\", O.VALOR_TOTAL \"Valor\", E.ID_PECUARISTA \"Código\","
                           " ENT.NOME \"Pecuarista\", P.DESCRICAO \"Propriedade\"%1"
                           " WHERE COALESCE(O.VALOR_TOTAL, 0) > 0 ORDER BY O.DATA_EMISSAO DESC, O.ID_ORDEM_COMPRA_GADO DESC")
                .arg(QLatin1String(kOrdensGado));
    p.aposAbrir = [](db::Query& q) { mascaraColuna(q, QStringLiteral("Valor"), false); };
    return p;
}

// Adds the chosen order to RxMemoryOcAnimais. The duplicate test runs before the database is read,
// so picking a linked order again ends without a message or a second row.
void PaineisCategoria::btnAdicionaOcAnimaisClick()
{
    const QVariant escolhido = abrePesquisa(pedidoOrdensGado());
    if (escolhido.isNull() || !escolhido.isValid())
        return;
    const double ordem = db::convert::toFloat(escolhido);
    db::MemDataset& oc = motor_.tabelas.RxMemoryOcAnimais;
    // One link row an order.
    const int coluna = oc.fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).index();
    // Compares as numbers, whatever type the table and the dialog deliver, and reads the rows by
    // position.
    for (int i = 0; i < oc.recordCount(); ++i)
        if (db::convert::toFloat(oc.valueAt(i, coluna)) == ordem)
            return;
    // The dialog returns just the order number, so the remaining columns of the link row are
    // fetched here. If the order no longer exists, nothing is added.
    db::Query q(basePaineis());
    q.sql() << QStringLiteral("SELECT O.ID_ORDEM_COMPRA_GADO, ENT.NOME PECUARISTA, P.DESCRICAO PROPRIEDADE, O.VALOR_TOTAL%1"
                              " WHERE O.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO")
                   .arg(QLatin1String(kOrdensGado));
    q.paramByName("ID_ORDEM_COMPRA_GADO").setAsFloat(ordem);
    q.open();
    if (q.eof())
        return;
    oc.append();
    oc.fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).setAsFloat(ordem);
    oc.fieldByName(QStringLiteral("PECUARISTA")).setAsString(q.fieldByName(QStringLiteral("PECUARISTA")).asString());
    oc.fieldByName(QStringLiteral("PROPRIEDADE")).setAsString(q.fieldByName(QStringLiteral("PROPRIEDADE")).asString());
    oc.fieldByName(QStringLiteral("VALOR_TOTAL")).setAsFloat(q.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat());
    oc.post();
}

void PaineisCategoria::btnExcluiOcAnimaisClick() { excluiRegistro(motor_.tabelas.RxMemoryOcAnimais); }

// ---------------------------------------------------------------------------------------------
// The expense contract

double PaineisCategoria::numeroContrato() const { return core::textoParaNumero(contrato.edtContrato, 0); }

// Empties the visible contract fields; regraFinanceira, which does not belong to the contract,
// keeps its value. The null QDate counts as no due date, and edtDataVencimentoExit accepts it.
void PaineisCategoria::limpaCamposContrato()
{
    contrato.edtContrato.clear();
    contrato.txtContrato.clear();
    contrato.edtParcela.clear();
    contrato.txtValor.clear();
    contrato.edtDataVencimento = QDate();
}

void PaineisCategoria::limpaContrato()
{
    motor_.estado.NumeroTitulo.clear();
    limpaCamposContrato();
}

PedidoPesquisaImportacao PaineisCategoria::pedidoContratos() const
{
    PedidoPesquisaImportacao p;
    // The pending value is inserted twice, as a column and as a filter, since arg replaces each
    // %1. What the user sees is therefore the same sum that decided whether the contract is
    // listed.
    p.sql = QStringLiteral("SELECT C.ID_CONTRATO \"Contrato\", C.DESCRICAO \"Descrição\", C.TIPO_CONTRATO \"Tipo\", TC.DESCRICAO \"Descrição Tipo\","
                           " %1 \"Valor Pendente\""
                           " FROM KAVRO_FIN.CONTRATO C LEFT JOIN KAVRO_FIN.TIPO_CONTRATO TC ON TC.TIPO_CONTRATO = C.TIPO_CONTRATO"
                           " WHERE C.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND %1 > 0 ORDER BY C.ID_CONTRATO")
                .arg(valorPendente());
    p.valores = {{QStringLiteral("CODIGO_FORNECEDOR"), motor_.estado.codFornec}};
    p.aposAbrir = [](db::Query& q) { mascaraColuna(q, QStringLiteral("Valor Pendente"), true); };
    return p;
}

void PaineisCategoria::btnContratoClick()
{
    if (motor_.estado.codFornec <= 0) {
        limpaCamposContrato();
        ui::dialogs().warning(QStringLiteral("É necessário informar o fornecedor!"));
        return;
    }
    const QVariant escolhido = abrePesquisa(pedidoContratos());
    if (escolhido.isNull() || !escolhido.isValid())
        return;
    // The picked number is placed in the field first because edtContratoExit reads it from there,
    // validates it and brings the description.
    contrato.edtContrato = db::convert::toString(escolhido);
    edtContratoExit();
}

// Checks the contract number typed or picked, for the current supplier, and loads its description.
// An empty or zero number clears the fields silently; a missing supplier clears them with a
// warning.
void PaineisCategoria::edtContratoExit()
{
    // Reset before the checks so that each early return leaves it false; it turns true only after
    // a contract has been accepted.
    contrato.focoParcela = false;
    if (numeroContrato() <= 0) {
        limpaCamposContrato();
        return;
    }
    if (motor_.estado.codFornec <= 0) {
        limpaCamposContrato();
        ui::dialogs().warning(QStringLiteral("É necessário informar o fornecedor!"));
        return;
    }
    // The search's conditions: a contract of the document's supplier with a pending value.
    db::Query q(basePaineis());
    q.sql() << QStringLiteral("SELECT C.DESCRICAO FROM KAVRO_FIN.CONTRATO C WHERE C.ID_CONTRATO = :ID_CONTRATO"
                              " AND C.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND %1 > 0")
                   .arg(valorPendente());
    q.paramByName("ID_CONTRATO").setAsFloat(numeroContrato());
    q.paramByName("CODIGO_FORNECEDOR").setAsFloat(motor_.estado.codFornec);
    q.open();
    if (q.eof()) {
        // Not one the search offers: nothing of it stays to be saved.
        limpaCamposContrato();
        return;
    }
    contrato.txtContrato = q.fieldByName(QStringLiteral("DESCRICAO")).asString();
    contrato.focoParcela = true;
}

PedidoPesquisaImportacao PaineisCategoria::pedidoParcelas() const
{
    PedidoPesquisaImportacao p;
    // The first column is the title's sequential key, which the dialog returns by default;
    // btnParcelaClick turns it into the title number. The latest due dates are listed first.
    p.sql = QStringLiteral("SELECT T.SEQUENCIAL_TITULO_PAGAR \"Sequencial\", T.NUMERO_TITULO \"Número Título\", T.DATA_VENCIMENTO \"Data Vencimento\","
                           " T.VALOR \"Valor\" FROM KAVRO_FIN.TITULO_PAGAR T WHERE T.ID_CONTRATO = :ID_CONTRATO AND %1"
                           " ORDER BY T.DATA_VENCIMENTO DESC, T.SEQUENCIAL_TITULO_PAGAR DESC")
                .arg(QLatin1String(kTituloAberto));
    p.valores = {{QStringLiteral("ID_CONTRATO"), numeroContrato()}};
    p.aposAbrir = [](db::Query& q) { mascaraColuna(q, QStringLiteral("Valor"), true); };
    return p;
}

void PaineisCategoria::btnParcelaClick()
{
    if (numeroContrato() <= 0) {
        ui::dialogs().warning(QStringLiteral("É necessário informar o contrato antes de pesquisar a parcela!"));
        return;
    }
    const QVariant escolhido = abrePesquisa(pedidoParcelas());
    if (escolhido.isNull() || !escolhido.isValid())
        return;
    // The panel works with NUMERO_TITULO while the search yields the key, hence this second read.
    // If the title has vanished the number becomes empty, and edtParcelaExit then clears the
    // value.
    db::Query q(basePaineis());
    q.sql() << "SELECT NUMERO_TITULO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR";
    q.paramByName("SEQUENCIAL_TITULO_PAGAR").setAsFloat(db::convert::toFloat(escolhido));
    q.open();
    motor_.estado.NumeroTitulo = q.eof() ? QString() : q.fieldByName(QStringLiteral("NUMERO_TITULO")).asString();
    contrato.edtParcela = motor_.estado.NumeroTitulo;
    edtParcelaExit();
}

// Looks up the typed instalment among the open titles of the contract and, when found, fills the
// due date, the value and estado.NumeroTitulo. An empty instalment, or one without a contract,
// clears the number and the value; only the second case warns.
void PaineisCategoria::edtParcelaExit()
{
    EstadoImportacao& e = motor_.estado;
    const QString parcela = contrato.edtParcela.trimmed();
    if (parcela.isEmpty()) {
        e.NumeroTitulo.clear();
        contrato.txtValor.clear();
        return;
    }
    if (numeroContrato() <= 0) {
        e.NumeroTitulo.clear();
        contrato.txtValor.clear();
        ui::dialogs().warning(QStringLiteral("É necessário informar o contrato!"));
        return;
    }
    db::Query q(basePaineis());
    // The title number alone does not identify a row, so the contract is part of the filter. If
    // several open titles of the contract share the number, the one with the earliest due date is
    // read.
    q.sql() << QStringLiteral("SELECT T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR FROM KAVRO_FIN.TITULO_PAGAR T"
                              " WHERE T.ID_CONTRATO = :ID_CONTRATO AND T.NUMERO_TITULO = :NUMERO_TITULO AND %1"
                              " ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO DESC")
                   .arg(QLatin1String(kTituloAberto));
    q.paramByName("ID_CONTRATO").setAsFloat(numeroContrato());
    q.paramByName("NUMERO_TITULO").setAsString(parcela);
    q.open();
    if (q.eof())
        return;
    contrato.edtDataVencimento = q.fieldByName(QStringLiteral("DATA_VENCIMENTO")).asDate();
    e.NumeroTitulo = q.fieldByName(QStringLiteral("NUMERO_TITULO")).asString();
    contrato.txtValor = format::formatFloat(QStringLiteral(",0.00"), q.fieldByName(QStringLiteral("VALOR")).asFloat());
    // The work area is optional: when none is registered, the number stays only in estado.
    if (inbound::IAreaTrabalhoNota* area = inbound::areaTrabalhoNota())
        area->defineNumeroTitulo(e.NumeroTitulo);
}

// Applies only when contrato_despesa is 1; otherwise the date is accepted unchecked.
bool PaineisCategoria::edtDataVencimentoExit()
{
    if (motor_.estado.contrato_despesa != 1)
        return true;
    const QDate vencimento = contrato.edtDataVencimento;
    // Both dates must be valid for the comparison to count, so an empty one passes. With an entry
    // on the 10th, a due date on the 9th is refused and one on the 10th is accepted.
    if (vencimento.isValid() && motor_.tela.dataEntrada.isValid() && vencimento < motor_.tela.dataEntrada) {
        ui::dialogs().warning(QStringLiteral("Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do título do contrato!"));
        return false;
    }
    return true;
}

} // namespace kavro::xmlimport
