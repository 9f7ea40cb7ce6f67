/*
 * Works out the value of an occurrence report, applies it to the invoice totals, and links the
 * report to an inbound invoice or releases it. leItensBoletimOcorrencia loads the items in the
 * form valorBoletimOcorrencia takes, and both that value and the totals go through the same
 * rounding. Linking and releasing are mirror UPDATEs whose optional NOTA_ENTRADA flag is what
 * sqlPesquisaBoletins filters on. Reports with OPERACAO 'R' are kept out by the same condition in
 * the link, the release, the list and the search, so those four statements have to change
 * together.
 */
#include "inbound/vinculos/BoletimOcorrencia.h"

#include "platform/core/Arredondamento.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <tuple>

namespace kavro::inbound {

namespace {

// The database's ROUND, as the report's statement rounds its exact decimal sums: the binary sum is
// first brought back to the decimals its values have.
double arredondaBoletim(double v)
{
    return arredondaBancoDados(arredondaBancoDados(v, 8), 2);
}

// The group's key, ordered as the values are (Null first).
QString chaveGrupoBoletim(const QVariant& v)
{
    // Zero padding to 20 characters makes text order equal numeric order for values that are not
    // negative: 9 gives "000000000000009.0000", which sorts before 15 as "000000000000015.0000".
    // Without it "15" would come before "9". Null gives the empty string, which sorts before both
    // and stays distinct from 0.
    return v.isNull() ? QString() : QStringLiteral("%1").arg(v.toDouble(), 20, 'f', 4, QLatin1Char('0'));
}

} // namespace

double valorBoletimOcorrencia(const std::vector<ItemBoletimOcorrencia>& itens)
{
    using Grupo = std::tuple<QString, QString, QString>;
    // per group, per product and unit price: the sum of the item values
    std::map<Grupo, std::map<std::pair<double, double>, double>> grupos;
    for (const ItemBoletimOcorrencia& i : itens) {
        const QString unidade = i.unidade.trimmed().toUpper();
        // The unit is compared trimmed and in upper case, so " kg" counts as "KG". An item of 10
        // in weight at 2.50 under "KG" adds 25.00; one of unit "CX" with quantity 4 at 3.00 adds
        // 12.00, whatever its weight.
        const double base = unidade.isEmpty() || unidade == QLatin1String("KG") ? i.peso : i.quantidade;
        grupos[{chaveGrupoBoletim(i.notaSaida), chaveGrupoBoletim(i.pedido), chaveGrupoBoletim(i.cliente)}]
              [{i.produto, i.valorUnitario}] += base * i.valorUnitario;
    }
    // begin() of an empty map must not be dereferenced below.
    if (grupos.empty())
        return 0;
    double total = 0;
    // The map is ordered by its key, so begin() is the lowest outbound invoice, then order, then
    // client; items of the other groups do not enter the value.
    for (const auto& [produto, valor] : grupos.begin()->second) {
        (void)produto;
        // Rounding comes after the sum per product and price, not per item. Two items of 0.004
        // with the same product and price sum to 0.008 and give 0.01; with different products each
        // rounds to 0.00 and the total is 0.
        total += arredondaBoletim(valor);
    }
    // The addends already have 2 places; rounding again removes the binary residue their sum may
    // leave.
    return arredondaBoletim(total);
}

std::vector<ItemBoletimOcorrencia> leItensBoletimOcorrencia(const db::Database& db, double boletim)
{
    db::Query q(db);
    q.sql() << "SELECT /*PRG #1754*/ B.SEQUENCIAL_NOTA_SAIDA, B.SEQUENCIAL_PEDIDO, B.CODIGO_CLIENTE,"
            << "       I.SEQUENCIAL_PRODUTO, I.VALOR_UNITARIO, I.PESO, I.QUANTIDADE, I.CODIGO_UNIDADE_MEDIDA"
            << "  FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV B"
            << "  JOIN KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I ON I.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV"
            << " WHERE B.ID_BOLETIM_OCORRENCIA_DEV = :BOLETIM";
    q.paramByName(QStringLiteral("BOLETIM")).setAsFloat(boletim);
    q.open();
    std::vector<ItemBoletimOcorrencia> itens;
    for (q.first(); !q.eof(); q.next()) {
        ItemBoletimOcorrencia i;
        // The three group columns are kept as variants so that a Null survives and
        // chaveGrupoBoletim can order it first; the remaining columns are read as plain numbers
        // and text.
        i.notaSaida = q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).value();
        i.pedido = q.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).value();
        i.cliente = q.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value();
        i.produto = q.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat();
        i.valorUnitario = q.fieldByName(QStringLiteral("VALOR_UNITARIO")).asFloat();
        i.peso = q.fieldByName(QStringLiteral("PESO")).asFloat();
        i.quantidade = q.fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
        i.unidade = q.fieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).asString();
        itens.push_back(i);
    }
    return itens;
}

bool boletimTemItens(const db::Database& db, double boletim)
{
    db::Query q(db);
    // The items are counted in a subquery, not a join, so a report without items still returns its
    // row and OPERACAO can be tested. An empty result therefore means that the report itself does
    // not exist.
    q.sql() << "SELECT /*PRG #1754*/ B.OPERACAO,"
            << "       (SELECT COUNT(*) FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I"
            << "         WHERE I.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV) ITENS"
            << "  FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV B"
            << " WHERE B.ID_BOLETIM_OCORRENCIA_DEV = :BOLETIM";
    q.paramByName(QStringLiteral("BOLETIM")).setAsFloat(boletim);
    q.open();
    if (q.isEmpty())
        return false;
    return q.fieldByName(QStringLiteral("OPERACAO")).asString() == QLatin1String("R")
           || q.fieldByName(QStringLiteral("ITENS")).asInteger() > 0;
}

TotaisBoletim totaisComBoletim(double totalProdutosAtual, double valor, bool adiciona, bool temOutrosBoletins)
{
    // With a current total of 100 and a value of 30, removing leaves 70 and adding beside other
    // reports gives 130. Adding the first report gives 30: it replaces the current total instead
    // of adding to it, and only this case sets `primeiro`. Both totals leave with the same amount.
    TotaisBoletim t;
    if (!adiciona)
        t.totalProdutos = totalProdutosAtual - valor;
    else if (temOutrosBoletins)
        t.totalProdutos = totalProdutosAtual + valor;
    else {
        t.totalProdutos = valor;
        t.primeiro = true;
    }
    t.totalProdutos = arredondaBoletim(t.totalProdutos);
    t.valorTotal = t.totalProdutos;
    return t;
}

void vinculaBoletim(const db::Database& db, double boletim, double notaEntrada, bool marcaUsado)
{
    db::Query q(db);
    // NVL is needed because a Null OPERACAO compared with 'R' is neither true nor false in SQL,
    // and the row would be skipped. When the condition excludes the report, the UPDATE changes no
    // row and nothing tells the caller.
    q.sql() << "UPDATE KAVRO_VEN.BOLETIM_OCORRENCIA_DEV"
            << "   SET SEQUENCIAL_NOTA_ENTRADA = :NOTA"
            << (marcaUsado ? ",       NOTA_ENTRADA = 1" : "")
            << " WHERE ID_BOLETIM_OCORRENCIA_DEV = :BOLETIM"
            << "   AND NVL(OPERACAO, ' ') <> 'R'";
    q.paramByName(QStringLiteral("NOTA")).setAsFloat(notaEntrada);
    q.paramByName(QStringLiteral("BOLETIM")).setAsFloat(boletim);
    q.execSql();
}

void liberaBoletim(const db::Database& db, double boletim, bool marcaUsado)
{
    // `marcaUsado` should equal the one used for the link: a report linked with True and released
    // with False keeps NOTA_ENTRADA at 1, and sqlPesquisaBoletins no longer offers it.
    db::Query q(db);
    q.sql() << "UPDATE KAVRO_VEN.BOLETIM_OCORRENCIA_DEV"
            << "   SET SEQUENCIAL_NOTA_ENTRADA = NULL"
            << (marcaUsado ? ",       NOTA_ENTRADA = 0" : "")
            << " WHERE ID_BOLETIM_OCORRENCIA_DEV = :BOLETIM"
            << "   AND NVL(OPERACAO, ' ') <> 'R'";
    q.paramByName(QStringLiteral("BOLETIM")).setAsFloat(boletim);
    q.execSql();
}

QVariant clienteBoletim(const db::Database& db, double boletim)
{
    db::Query q(db);
    q.sql() << "SELECT /*PRG #1754*/ CODIGO_CLIENTE FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV WHERE ID_BOLETIM_OCORRENCIA_DEV = :BOLETIM";
    q.paramByName(QStringLiteral("BOLETIM")).setAsFloat(boletim);
    q.open();
    return q.isEmpty() ? QVariant() : q.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value();
}

QStringList sqlListaBoletins()
{
    // NF comes from the report's own outbound invoice when OPCAO_DEVOLUCAO is 'C' or 'N',
    // otherwise from the invoices of its order. An order may have several; MAX keeps the subquery
    // to one value, the highest number, and gives Null when there is none.
    return {QStringLiteral("SELECT /*PRG #1754*/ B.ID_BOLETIM_OCORRENCIA_DEV, B.DATA, B.SEQUENCIAL_PEDIDO,"),
            QStringLiteral("       CASE WHEN B.GERA_RECEPCAO_FISICA = 1 THEN 'Sim' ELSE 'Não' END DESC_RECEPCAO_FISICA,"),
            QStringLiteral("       CASE WHEN B.OPCAO_DEVOLUCAO IN ('C', 'N')"),
            QStringLiteral("            THEN (SELECT MAX(S.NOTA_SAIDA) FROM KAVRO_MAT.NOTA_SAIDA S"),
            QStringLiteral("                   WHERE S.SEQUENCIAL_NOTA_SAIDA = B.SEQUENCIAL_NOTA_SAIDA)"),
            QStringLiteral("            ELSE (SELECT MAX(S.NOTA_SAIDA) FROM KAVRO_MAT.NOTA_SAIDA S"),
            QStringLiteral("                   WHERE S.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO) END NF,"),
            QStringLiteral("       CASE WHEN B.OPERACAO = 'I' THEN 'Integral' ELSE 'Parcial' END TIPO_DEVOLUCAO"),
            QStringLiteral("  FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV B"),
            QStringLiteral(" WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
            QStringLiteral("   AND NVL(B.OPERACAO, ' ') <> 'R'"),
            QStringLiteral(" ORDER BY B.ID_BOLETIM_OCORRENCIA_DEV")};
}

QString sqlPesquisaBoletins()
{
    // The inner join drops reports whose client is not registered. The parentheses around the OR
    // matter: without them a match on CGC_MATRIZ alone would bypass the company, flag and
    // operation conditions.
    return QStringLiteral(
        "SELECT B.ID_BOLETIM_OCORRENCIA_DEV \"Número\", B.DATA \"Data\", B.SEQUENCIAL_PEDIDO \"Pedido\","
        "       CASE WHEN B.GERA_RECEPCAO_FISICA = 1 THEN 'Sim' ELSE 'Não' END \"Efetuar Devolução Física\","
        "       C.CODIGO_CLIENTE \"Código\", C.RAZAO_SOCIAL \"Cliente\""
        "  FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV B"
        "  JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = B.CODIGO_CLIENTE"
        " WHERE B.CODIGO_EMPRESA = :CODIGO_EMPRESA"
        "   AND NVL(B.NOTA_ENTRADA, 0) = 0"
        "   AND NVL(B.OPERACAO, ' ') <> 'R'"
        "   AND (B.CODIGO_CLIENTE = :CODIGO_CLIENTE OR C.CGC_MATRIZ = :CGC_CLIENTE)"
        " ORDER BY B.ID_BOLETIM_OCORRENCIA_DEV");
}

QString sqlPesquisaNotaOrigem(bool modoCliente, bool comParte, bool porChave)
{
    // The mode decides which code wins when an invoice has both: with supplier 10 and client 20,
    // client mode shows and filters by 20, supplier mode by 10. With only one of them filled, both
    // modes use that one.
    const QString parte = modoCliente ? QStringLiteral("NVL(N.CODIGO_CLIENTE, N.CODIGO_FORNECEDOR)")
                                      : QStringLiteral("NVL(N.CODIGO_FORNECEDOR, N.CODIGO_CLIENTE)");
    QString sql = QStringLiteral("SELECT N.NOTA_ENTRADA \"N° NF\", N.SERIE \"Série\", ") + parte
                  + (modoCliente ? QStringLiteral(" \"Cliente\",") : QStringLiteral(" \"Fornecedor\","))
                  + QStringLiteral(
                        " CASE WHEN N.CODIGO_FORNECEDOR IS NOT NULL THEN F.RAZAO_SOCIAL ELSE C.RAZAO_SOCIAL END \"Razão Social\","
                        " N.SEQUENCIAL_NOTA_ENTRADA \"Chave NF\"")
                  + (modoCliente ? QString()
                                 : QStringLiteral(", CASE WHEN N.CODIGO_FORNECEDOR IS NOT NULL THEN F.CGC ELSE C.CGC END \"CGC\""))
                  + QStringLiteral("  FROM KAVRO_MAT.NOTA_ENTRADA N"
                                   "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
                                   "  LEFT JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE"
                                   " WHERE N.CODIGO_EMPRESA = :CODIGO_EMPRESA");
    // Each parameter exists in the text only when its flag is set, so the caller binds
    // CODIGO_PARTE and CHAVE under the same flags. The leading spaces keep the joined pieces
    // apart.
    if (comParte)
        sql += QStringLiteral("   AND ") + parte + QStringLiteral(" = :CODIGO_PARTE");
    if (porChave)
        sql += QStringLiteral("   AND N.SEQUENCIAL_NOTA_ENTRADA = :CHAVE");
    return sql + QStringLiteral(" ORDER BY N.NOTA_ENTRADA, N.SERIE");
}

} // namespace kavro::inbound
