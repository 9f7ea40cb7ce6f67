/*
 * Checks an inbound invoice against its purchase orders, its own totals, its payable titles and
 * the physical reception, and keeps the differences as divergence rows. VALIDAR_NOTA gathers its
 * findings in memory, then replaces the rows that are neither in SITUACAO 'R' nor linked to an
 * occurrence. VINCULAR_OCORRENCIA puts unlinked divergences under an occurrence, so it works on
 * what a validation has already stored, and DESVINCULAR_OCORRENCIA takes such links away again.
 * The reception comparison is shared: the validation uses its weight excess, PPL_DIVERGENCIA_NOTA
 * the whole lines. The wording of a description ties a stored row to later validations and to its
 * display format.
 */
#include "dbpackages/PKG_NOTA_ENTRADA.h"

#include "dbpackages/Comandos.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <map>

namespace kavro::dbpackages::PKG_NOTA_ENTRADA {
namespace {

// The divergences whose values are no amounts, by the words their descriptions carry.
const QString kAcimaDoPreco = QStringLiteral("valor unitário acima da ordem de compra");
const QString kAcimaDoSaldo = QStringLiteral("quantidade acima do saldo da ordem de compra");
const QString kForaDaTolerancia = QStringLiteral("peso recebido fora da tolerância da recepção física");
// Session key shared by the setter and the getter below; the package prefix keeps it apart from
// other variables in the same hash.
const QString kNotaSuprimento = QStringLiteral("KAVRO_MAT.PKG_NOTA_ENTRADA.NOTA_SUPRIMENTO");

QString numero(double v) { return QString::number(v, 'f', 2); }
// Rounds to the nearest whole number and prints it without decimals or exponent, so that 1234567
// does not come out as 1.23457e+06 in a description.
QString codigo(double v) { return QString::number(qlonglong(std::llround(v))); }

// One finding on its way to NOTA_ENTRADA_DIVERGENCIA. The two values are the sides compared, and
// what stands first depends on the check: the invoice's unit value before the order's price, the
// header's total before the sum of the items, the invoice's weight before the received one.
struct Divergencia {
    QString tipo, descricao;
    double valorA = 0, valorB = 0;
};

// The flag existe tells a missing invoice from one whose fields are all zero, so callers test it
// before using the rest.
struct Cabecalho {
    bool existe = false;
    double empresa = 0, numero = 0, totalProdutos = 0, valorServico = 0, valorTotal = 0, exigeTitulos = 0;
    QString serie;
};

Cabecalho cabecalho(const db::Database& db, double sequencialNota)
{
    // The left join keeps an invoice that has no category; with an inner join it would look as if
    // it did not exist.
    auto q = consulta(db,
                      "SELECT N.CODIGO_EMPRESA, N.NOTA_ENTRADA, N.SERIE, N.TOTAL_PRODUTOS, N.VALOR_SERVICO, N.VALOR_TOTAL,"
                      "       C.OBRIGATORIO_TITULO_PAGAR"
                      "  FROM KAVRO_MAT.NOTA_ENTRADA N"
                      "  LEFT JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
                      " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA",
                      {{"NOTA", sequencialNota}});
    Cabecalho c;
    if (q->isEmpty())
        return c;
    c.existe = true;
    c.empresa = q->fieldByName("CODIGO_EMPRESA").asFloat();
    c.numero = q->fieldByName("NOTA_ENTRADA").asFloat();
    c.serie = q->fieldByName("SERIE").asString();
    c.totalProdutos = q->fieldByName("TOTAL_PRODUTOS").asFloat();
    c.valorServico = q->fieldByName("VALOR_SERVICO").asFloat();
    c.valorTotal = q->fieldByName("VALOR_TOTAL").asFloat();
    c.exigeTitulos = q->fieldByName("OBRIGATORIO_TITULO_PAGAR").asFloat();
    return c;
}

// The item's goods before its own discount, on the footing of the header's TOTAL_PRODUTOS: the goods
// value is net of the item discount (a value or a percentage), and the item's total adds its IPI and
// ICMS-ST. A row that carries only its total gives its goods as the total less those two taxes.
double mercadoriaBruta(db::Query& item)
{
    const double ipi = item.fieldByName("VALOR_IPI").asFloat();
    const double st = item.fieldByName("VALOR_ICMS_ST").asFloat();
    const double mercadoria = item.fieldByName("VALOR_MERCADORIA").isNull() ? item.fieldByName("VALOR_TOTAL").asFloat() - ipi - st
                                                                              : item.fieldByName("VALOR_MERCADORIA").asFloat();
    const double percentual = item.fieldByName("PERCENTUAL_DESCONTO_ITEM").asFloat();
    // The percentage wins over the discount value: goods of 90 net of 10% give 90 / 0.9 = 100. At
    // 100% the divisor would be zero, so outside the open range 0 to 100 the discount value is
    // added instead.
    if (percentual > 0 && percentual < 100)
        return mercadoria / ((100 - percentual) / 100);
    return mercadoria + item.fieldByName("VALOR_DESCONTO_ITEM").asFloat();
}

// Builds one line per material in two passes: the invoice's items are summed first, then the
// received totals are laid over them, and the differences are worked out last, when both sides are
// complete. The map returns the lines in ascending order of material code.
std::vector<LinhaRecepcao> recepcao(const db::Database& db, double sequencialNota, const Cabecalho& c, bool* temRecepcao)
{
    std::map<double, LinhaRecepcao> porMaterial;
    auto itens = consulta(db,
                          "SELECT I.CODIGO_MATERIAL, M.NOME, I.UNIDADE_ENTRADA, I.QUANTIDADE_UND, I.PESO_LIQUIDO"
                          "  FROM KAVRO_MAT.ITEM_ENTRADA I"
                          "  LEFT JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
                          " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND I.CODIGO_MATERIAL IS NOT NULL",
                          {{"NOTA", sequencialNota}});
    for (itens->first(); !itens->eof(); itens->next()) {
        // Several items of one material share this entry, so quantities and weights accumulate,
        // while the unit is the first non-empty one met.
        LinhaRecepcao& l = porMaterial[itens->fieldByName("CODIGO_MATERIAL").asFloat()];
        l.codigoMaterial = itens->fieldByName("CODIGO_MATERIAL").asFloat();
        l.descricaoMaterial = itens->fieldByName("NOME").asString();
        if (l.unidadeEntrada.isEmpty())
            l.unidadeEntrada = itens->fieldByName("UNIDADE_ENTRADA").asString();
        const double quantidade = itens->fieldByName("QUANTIDADE_UND").asFloat();
        l.qtdeNota += quantidade;
        // An item without a net weight counts its quantity as weight when its unit is KG; in
        // another unit it adds nothing to the invoice's weight.
        if (!itens->fieldByName("PESO_LIQUIDO").isNull())
            l.pesoNota += itens->fieldByName("PESO_LIQUIDO").asFloat();
        else if (itens->fieldByName("UNIDADE_ENTRADA").asString().trimmed().compare(QLatin1String("KG"), Qt::CaseInsensitive) == 0)
            l.pesoNota += quantidade;
    }
    auto tolerancia = consulta(db, "SELECT TOLERANCIA_RECEPCAO_FISICA FROM KAVRO_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :EMPRESA",
                               {{"EMPRESA", c.empresa}});
    // A company without a parameter row gets a tolerance of 0, so any weight difference then
    // counts as excess.
    const double tol = tolerancia->isEmpty() ? 0 : tolerancia->fieldByName("TOLERANCIA_RECEPCAO_FISICA").asFloat();
    auto recebido = consulta(db,
                             "SELECT I.CODIGO_MATERIAL, SUM(I.QUANTIDADE) QUANTIDADE, SUM(I.PESO) PESO"
                             "  FROM KAVRO_VEN.RECEPCAO_PRODUTO R"
                             "  JOIN KAVRO_VEN.ITEM_RECEPCAO_PRODUTO I ON I.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO"
                             " WHERE R.NUMERO_NOTA_ENTRADA = :NUMERO AND R.SERIE = :SERIE"
                             "   AND COALESCE(R.TIPO_DOCUMENTO, 'N') = 'N'"
                             " GROUP BY I.CODIGO_MATERIAL",
                             {{"NUMERO", c.numero}, {"SERIE", c.serie}});
    // Set from the raw result, before materials are matched, so a reception holding only materials
    // foreign to the invoice still counts as one. The pointer may be null when the caller does not
    // need the answer.
    if (temRecepcao)
        *temRecepcao = !recebido->isEmpty();
    for (recebido->first(); !recebido->eof(); recebido->next()) {
        auto it = porMaterial.find(recebido->fieldByName("CODIGO_MATERIAL").asFloat());
        // A received material that is not on the invoice gets no line, since find, unlike
        // operator[], does not create an entry.
        if (it == porMaterial.end())
            continue;
        // Plain assignment is enough, because the query has already summed the reception by
        // material.
        it->second.qtdeRecepcao = recebido->fieldByName("QUANTIDADE").asFloat();
        it->second.pesoRecepcao = recebido->fieldByName("PESO").asFloat();
    }
    std::vector<LinhaRecepcao> out;
    for (auto& [material, l] : porMaterial) {
        l.tolerancia = tol;
        l.diferencaQtde = l.qtdeRecepcao - l.qtdeNota;
        l.diferencaPeso = l.pesoRecepcao - l.pesoNota;
        // Only the part beyond the tolerance is kept, in either direction. With 1000 kg on the
        // invoice, 2% and 970 kg received, the difference is -30, the allowance 20 and the excess
        // 10; with 990 kg the result is -10 and becomes 0. The 1e-9 threshold keeps floating-point
        // residue from counting as excess.
        const double alem = std::abs(l.diferencaPeso) - l.pesoNota * tol / 100.0;
        l.diferencaAjusteManual = alem > 1e-9 ? alem : 0;
        if (l.diferencaAjusteManual > 0)
            l.comoResolver = QStringLiteral("Peso recebido (%1 kg) difere do peso da nota (%2 kg) além da tolerância de %3%. "
                                            "Corrija a nota ou a recepção física.")
                                 .arg(numero(l.pesoRecepcao), numero(l.pesoNota), numero(tol));
        out.push_back(l);
    }
    return out;
}
} // namespace

void SET_NOTA_SUPRIMENTO(const db::Database& db, double valor) { db.session().packageVariables.insert(kNotaSuprimento, valor); }

// Answers 0 as long as nothing was set on this session.
double GET_NOTA_SUPRIMENTO(const db::Database& db)
{
    return db.session().packageVariables.value(kNotaSuprimento, 0.0).toDouble();
}

// Gives a line for each material of the invoice even when nothing was received, because the null
// pointer drops the reception flag that VALIDAR_NOTA relies on. An invoice that does not exist
// gives an empty list.
std::vector<LinhaRecepcao> PPL_DIVERGENCIA_NOTA(const db::Database& db, double sequencialNota)
{
    const Cabecalho c = cabecalho(db, sequencialNota);
    if (!c.existe)
        return {};
    return recepcao(db, sequencialNota, c, nullptr);
}

// Stores the lines of PPL_DIVERGENCIA_NOTA with one statement whose parameters are set again for
// each row. The twelve columns between PESO_RECEPCAO and DIFERENCA_QTDE are written as constant
// zeros. It only inserts, so rows already in the table stay there.
void preenchePplDivergenciaNota(const db::Database& db, double sequencialNota)
{
    db::Query grava(db);
    grava.sql() << "INSERT INTO KAVRO_MAT.TT_PPL_DIVERGENCIA_NOTA"
                << " (CODIGO_MATERIAL, DESCRICAO_MATERIAL, UNIDADE_ENTRADA, TOLERANCIA, QTDE_NOTA, PESO_NOTA,"
                << "  QTDE_RECEPCAO, PESO_RECEPCAO, QTDE_REFATURAMENTO, PESO_REFATURAMENTO, AJUSTE_ENTRADA_PC,"
                << "  AJUSTE_ENTRADA, AJUSTE_SAIDA_PC, AJUSTE_SAIDA, QUANTIDADE_SAIDA, PESO_SAIDA, QTDE_NF_COMPLEMENTO,"
                << "  PESO_NF_COMPLEMENTO, QTDE_NF_DEVOLUCAO, PESO_NF_DEVOLUCAO, DIFERENCA_QTDE, DIFERENCA_PESO,"
                << "  DIFERENCA_AJUSTE_MANUAL, DESCONSIDERAR, COMO_RESOLVER)"
                << " VALUES (:MATERIAL, :DESCRICAO, :UNIDADE, :TOLERANCIA, :QTDE_NOTA, :PESO_NOTA, :QTDE_RECEPCAO,"
                << "  :PESO_RECEPCAO, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, :DIFERENCA_QTDE, :DIFERENCA_PESO,"
                << "  :AJUSTE, '0', :COMO_RESOLVER)";
    for (const LinhaRecepcao& l : PPL_DIVERGENCIA_NOTA(db, sequencialNota)) {
        grava.paramByName("MATERIAL").setAsFloat(l.codigoMaterial);
        grava.paramByName("DESCRICAO").setAsString(l.descricaoMaterial);
        grava.paramByName("UNIDADE").setAsString(l.unidadeEntrada);
        grava.paramByName("TOLERANCIA").setAsFloat(l.tolerancia);
        grava.paramByName("QTDE_NOTA").setAsFloat(l.qtdeNota);
        grava.paramByName("PESO_NOTA").setAsFloat(l.pesoNota);
        grava.paramByName("QTDE_RECEPCAO").setAsFloat(l.qtdeRecepcao);
        grava.paramByName("PESO_RECEPCAO").setAsFloat(l.pesoRecepcao);
        grava.paramByName("DIFERENCA_QTDE").setAsFloat(l.diferencaQtde);
        grava.paramByName("DIFERENCA_PESO").setAsFloat(l.diferencaPeso);
        grava.paramByName("AJUSTE").setAsFloat(l.diferencaAjusteManual);
        grava.paramByName("COMO_RESOLVER").setAsString(l.comoResolver);
        grava.execSql();
    }
}

// Runs every comparison first and touches the divergence table only afterwards, so that the
// findings do not depend on the rows being replaced. A missing invoice returns before the deletion
// and leaves the stored rows alone.
void VALIDAR_NOTA(const db::Database& db, double sequencialNota)
{
    const Cabecalho c = cabecalho(db, sequencialNota);
    if (!c.existe)
        return;
    std::vector<Divergencia> achadas;

    // items against their purchase-order items
    auto itens = consulta(db,
                          "SELECT I.SEQUENCIAL_ITEM_ENTRADA, I.CODIGO_MATERIAL, I.QUANTIDADE_UND, I.VALOR_TOTAL, I.VALOR_MERCADORIA,"
                          "       I.VALOR_IPI, I.VALOR_ICMS_ST, I.VALOR_DESCONTO_ITEM, I.PERCENTUAL_DESCONTO_ITEM,"
                          "       I.SEQUENCIAL_ITEM_COMPRA, C.ANO_ORDEM_COMPRA, C.NUMERO_ORDEM_COMPRA,"
                          "       C.VALOR_TOTAL / C.QUANTIDADE PRECO_ORDEM, C.QUANTIDADE QUANTIDADE_ORDEM"
                          "  FROM KAVRO_MAT.ITEM_ENTRADA I"
                          "  LEFT JOIN KAVRO_MAT.ITEM_COMPRA C ON C.SEQUENCIAL_ITEM_COMPRA = I.SEQUENCIAL_ITEM_COMPRA AND C.QUANTIDADE > 0"
                          " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA"
                          " ORDER BY I.SEQUENCIAL_ITEM_ENTRADA",
                          {{"NOTA", sequencialNota}});
    // What other invoices have delivered against the same order items. This invoice is left out
    // because its quantities are added up separately, and those in SITUACAO 'C' do not use up the
    // balance; a null SITUACAO counts as 'A'.
    auto outras = consulta(db,
                           "SELECT I.SEQUENCIAL_ITEM_COMPRA, SUM(I.QUANTIDADE_UND) ENTREGUE"
                           "  FROM KAVRO_MAT.ITEM_ENTRADA I, KAVRO_MAT.NOTA_ENTRADA N"
                           " WHERE N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
                           "   AND I.SEQUENCIAL_ITEM_COMPRA IN (SELECT X.SEQUENCIAL_ITEM_COMPRA FROM KAVRO_MAT.ITEM_ENTRADA X"
                           "                                     WHERE X.SEQUENCIAL_NOTA_ENTRADA = :NOTA)"
                           "   AND I.SEQUENCIAL_NOTA_ENTRADA <> :NOTA"
                           "   AND COALESCE(N.SITUACAO, 'A') <> 'C'"
                           " GROUP BY I.SEQUENCIAL_ITEM_COMPRA",
                           {{"NOTA", sequencialNota}});
    // Keyed by the whole-number item key, so that look-ups do not depend on comparing doubles.
    QHash<qlonglong, double> entreguePorOutras;
    for (outras->first(); !outras->eof(); outras->next())
        entreguePorOutras.insert(qlonglong(outras->field(0).asFloat()), outras->field(1).asFloat());

    double somaItens = 0;
    QHash<qlonglong, double> destaNota;   // quantity of each order item on this invoice
    // Filled by position in the loop below, so the order of the fields must match the initialiser.
    // temPreco is kept apart because a null price could not be told from a number once read as a
    // float.
    struct ItemOrdem {
        double material, quantidade, total, preco, quantidadeOrdem, ano, ordem;
        qlonglong itemCompra;
        bool temPreco;
    };
    std::vector<ItemOrdem> comOrdem;
    for (itens->first(); !itens->eof(); itens->next()) {
        const double total = mercadoriaBruta(*itens);
        // Summed before the order test, as items without a purchase order are part of the
        // invoice's total too.
        somaItens += total;
        if (itens->fieldByName("SEQUENCIAL_ITEM_COMPRA").isNull() || itens->fieldByName("QUANTIDADE_ORDEM").isNull())
            continue;
        ItemOrdem o{itens->fieldByName("CODIGO_MATERIAL").asFloat(), itens->fieldByName("QUANTIDADE_UND").asFloat(), total,
                    itens->fieldByName("PRECO_ORDEM").asFloat(), itens->fieldByName("QUANTIDADE_ORDEM").asFloat(),
                    itens->fieldByName("ANO_ORDEM_COMPRA").asFloat(), itens->fieldByName("NUMERO_ORDEM_COMPRA").asFloat(),
                    qlonglong(itens->fieldByName("SEQUENCIAL_ITEM_COMPRA").asFloat()),
                    !itens->fieldByName("PRECO_ORDEM").isNull()};
        // The whole invoice is added up before any balance is checked, since one order item may be
        // spread over several lines that each fit the balance alone.
        destaNota[o.itemCompra] += o.quantidade;
        comOrdem.push_back(o);
    }
    QSet<qlonglong> acimaDoSaldo;
    for (const ItemOrdem& o : comOrdem) {
        const QString ordem = codigo(o.ano) + "/" + codigo(o.ordem);
        if (o.quantidade > 0 && o.temPreco) {
            // The unit value comes from the goods before the item's discount. The margin is half a
            // cent: against an order price of 10.00, a value of 10.004 passes and 10.006 is
            // reported. Lower prices are not reported.
            const double unitario = o.total / o.quantidade;
            if (unitario > o.preco + 0.005)
                achadas.push_back({"O", (QStringLiteral("Material %1: ") + kAcimaDoPreco + QStringLiteral(" %2")).arg(codigo(o.material), ordem),
                                   unitario, o.preco});
        }
        // For an order of 100 with 70 delivered by other invoices the balance is 30. Two lines of
        // 20 on this invoice make 40, which is reported once with the values 40 and 30; the set
        // stops the second line from repeating it.
        const double saldo = o.quantidadeOrdem - entreguePorOutras.value(o.itemCompra, 0);
        if (destaNota.value(o.itemCompra) > saldo + 1e-6 && !acimaDoSaldo.contains(o.itemCompra)) {
            acimaDoSaldo.insert(o.itemCompra);
            achadas.push_back({"A", (QStringLiteral("Material %1: ") + kAcimaDoSaldo + QStringLiteral(" %2")).arg(codigo(o.material), ordem),
                               destaNota.value(o.itemCompra), saldo});
        }
    }
    // the header's products and services are gross of the discounts, as the items' goods are here;
    // an invoice without items sums nothing, whatever its header says
    const double produtosNota = c.totalProdutos + c.valorServico;
    // Differences up to one cent pass as rounding. The second branch is reached only when the sums
    // agree, so for an invoice without items it means that the header's products and services are
    // zero as well.
    if (std::abs(somaItens - produtosNota) > 0.01)
        achadas.push_back({"O", QStringLiteral("Soma dos itens difere do total dos produtos da nota"), produtosNota, somaItens});
    else if (itens->isEmpty())
        achadas.push_back({"O", QStringLiteral("Nota sem itens e sem valor de produtos: informe os itens antes de fechar a nota"), 0, 0});

    // the titles that pay the invoice: its own (withheld-tax titles among them), the parts of advance
    // and contract titles it consumes, and the withheld taxes that generate no title
    auto titulos = consulta(db,
                            "SELECT COUNT(*) QUANTIDADE, COALESCE(SUM(T.VALOR), 0) TOTAL FROM KAVRO_FIN.TITULO_PAGAR T"
                            " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND COALESCE(T.SITUACAO, 'A') <> 'C'"
                            "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.VENCIMENTOS_NOTA VN"
                            "                    WHERE VN.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA"
                            "                      AND VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)",
                            {{"NOTA", sequencialNota}});
    auto partes = consulta(db,
                           "SELECT COUNT(*) QUANTIDADE, COALESCE(SUM(VN.VALOR_PAGO), 0) TOTAL FROM KAVRO_MAT.VENCIMENTOS_NOTA VN"
                           " WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :NOTA",
                           {{"NOTA", sequencialNota}});
    auto retidos = consulta(db,
                            "SELECT COALESCE(SUM(T.IMPOSTO_CREDITADO), 0) TOTAL"
                            "  FROM KAVRO_MAT.TRIBUTACAO_ENTRADA T, KAVRO_FIS.TIPO_IMPOSTO I"
                            " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND I.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO"
                            "   AND I.RETENCAO_FONTE = 1 AND COALESCE(I.GERA_TITULO_PAGAR, 0) = 0",
                            {{"NOTA", sequencialNota}});
    const bool temTitulos = titulos->fieldByName("QUANTIDADE").asInteger() + partes->fieldByName("QUANTIDADE").asInteger() > 0;
    // Withheld taxes complete a sum only where titles exist. For a total of 1000, a title of 950
    // plus 50 withheld matches; with no title at all the sum stays 0 and the taxes alone do not
    // pass for payment.
    const double soma = titulos->fieldByName("TOTAL").asFloat() + partes->fieldByName("TOTAL").asFloat() +
                        (temTitulos ? retidos->fieldByName("TOTAL").asFloat() : 0.0);
    // An invoice with no titles is checked only when its category requires them; once it has one,
    // the sum must match within a cent whatever the category says.
    if ((c.exigeTitulos == 1 || temTitulos) && std::abs(soma - c.valorTotal) > 0.01)
        achadas.push_back({"O", QStringLiteral("Soma dos títulos a pagar difere do valor total da nota"), c.valorTotal, soma});

    bool temRecepcao = false;
    const std::vector<LinhaRecepcao> linhas = recepcao(db, sequencialNota, c, &temRecepcao);
    // Without this test, an invoice not yet received would have its whole weight reported as
    // missing.
    if (temRecepcao)
        for (const LinhaRecepcao& l : linhas)
            if (l.diferencaAjusteManual > 0)
                achadas.push_back({"RF", (QStringLiteral("Material %1: ") + kForaDaTolerancia).arg(codigo(l.codigoMaterial)),
                                   l.pesoNota, l.pesoRecepcao});

    // Rows in SITUACAO 'R' and rows linked to an occurrence survive. The IS NOT NULL filter
    // matters: a single null in the list would make NOT IN true for no row, and nothing would be
    // deleted.
    executa(db,
            "DELETE FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA"
            " WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA"
            "   AND COALESCE(SITUACAO, 'P') <> 'R'"
            "   AND ID_NOTA_ENTRADA_DIVERGENCIA NOT IN (SELECT O.ID_NOTA_ENTRADA_DIVERGENCIA FROM KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM O"
            "                                            WHERE O.ID_NOTA_ENTRADA_DIVERGENCIA IS NOT NULL)",
            {{"NOTA", sequencialNota}});
    // Read after the deletion, so the set holds only the survivors. The description serves as the
    // identity of a divergence: a finding with the same text is not inserted again, and the kept
    // row retains its earlier values. Changing the wording would therefore add a second row beside
    // the kept one.
    auto ficaram = consulta(db, "SELECT DESCRICAO FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
                            {{"NOTA", sequencialNota}});
    QSet<QString> mantidas;
    for (ficaram->first(); !ficaram->eof(); ficaram->next())
        mantidas.insert(ficaram->field(0).asString());

    db::Query grava(db);
    grava.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA"
                << " (SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, VALOR_A, VALOR_B, TIPO, SITUACAO)"
                << " VALUES (:NOTA, :DESCRICAO, :VALOR_A, :VALOR_B, :TIPO, 'P')";
    for (const Divergencia& d : achadas) {
        if (mantidas.contains(d.descricao))
            continue;
        grava.paramByName("NOTA").setAsFloat(sequencialNota);
        grava.paramByName("DESCRICAO").setAsString(d.descricao);
        grava.paramByName("VALOR_A").setAsFloat(d.valorA);
        grava.paramByName("VALOR_B").setAsFloat(d.valorB);
        grava.paramByName("TIPO").setAsString(d.tipo);
        grava.execSql();
    }
}

// Links each divergence that has no link yet, so a second call with nothing new changes nothing.
// All of them go to the same occurrence: the open one with the lowest key, or a new one if none is
// open.
void VINCULAR_OCORRENCIA(const db::Database& db, double sequencialNota)
{
    auto aberta = consulta(db,
                           "SELECT MIN(ID_NOTA_ENTRADA_OCORRENCIA) ID FROM KAVRO_MAT.NOTA_ENTRADA_OCORRENCIA"
                           " WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND COALESCE(SITUACAO, 'P') <> 'R'",
                           {{"NOTA", sequencialNota}});
    auto pendentes = consulta(db,
                              "SELECT D.ID_NOTA_ENTRADA_DIVERGENCIA FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA D"
                              " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND COALESCE(D.SITUACAO, 'P') <> 'R'"
                              "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM O"
                              "                    WHERE O.ID_NOTA_ENTRADA_DIVERGENCIA = D.ID_NOTA_ENTRADA_DIVERGENCIA)"
                              " ORDER BY D.ID_NOTA_ENTRADA_DIVERGENCIA",
                              {{"NOTA", sequencialNota}});
    // Leaves before an occurrence is created, so that none is left without items.
    if (pendentes->isEmpty())
        return;
    QVariant ocorrencia = aberta->fieldByName("ID").value();
    // MIN gives null when the invoice has no open occurrence.
    if (ocorrencia.isNull()) {
        executa(db, "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_OCORRENCIA (SEQUENCIAL_NOTA_ENTRADA, SITUACAO) VALUES (:NOTA, 'P')",
                {{"NOTA", sequencialNota}});
        // The insert supplies no key, so it is read back as the highest of this invoice, which
        // relies on keys that grow.
        auto nova = consulta(db,
                             "SELECT MAX(ID_NOTA_ENTRADA_OCORRENCIA) ID FROM KAVRO_MAT.NOTA_ENTRADA_OCORRENCIA"
                             " WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
                             {{"NOTA", sequencialNota}});
        ocorrencia = nova->fieldByName("ID").asFloat();
    }
    for (pendentes->first(); !pendentes->eof(); pendentes->next())
        executa(db,
                "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM (ID_NOTA_ENTRADA_DIVERGENCIA, ID_NOTA_ENTRADA_OCORRENCIA, SITUACAO)"
                " VALUES (:DIVERGENCIA, :OCORRENCIA, 'P')",
                {{"DIVERGENCIA", pendentes->field(0).asFloat()}, {"OCORRENCIA", ocorrencia.toDouble()}});
}

// Links in SITUACAO 'A' stay, and with them their occurrences. The divergences themselves are not
// deleted here, but once unlinked they lose that protection from the deletion in VALIDAR_NOTA.
void DESVINCULAR_OCORRENCIA(const db::Database& db, double sequencialNota)
{
    executa(db,
            "DELETE FROM KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM"
            " WHERE COALESCE(SITUACAO, 'P') <> 'A'"
            "   AND ID_NOTA_ENTRADA_DIVERGENCIA IN (SELECT D.ID_NOTA_ENTRADA_DIVERGENCIA FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA D"
            "                                        WHERE D.SEQUENCIAL_NOTA_ENTRADA = :NOTA)",
            {{"NOTA", sequencialNota}});
    // Must follow the removal of the links, since it deletes only occurrences that no link refers
    // to any more. The null filter keeps NOT IN from matching nothing.
    executa(db,
            "DELETE FROM KAVRO_MAT.NOTA_ENTRADA_OCORRENCIA"
            " WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND COALESCE(SITUACAO, 'P') <> 'R'"
            "   AND ID_NOTA_ENTRADA_OCORRENCIA NOT IN (SELECT O.ID_NOTA_ENTRADA_OCORRENCIA FROM KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM O"
            "                                           WHERE O.ID_NOTA_ENTRADA_OCORRENCIA IS NOT NULL)",
            {{"NOTA", sequencialNota}});
}

// Gives 1 when the invoice refers to another, 2 when another refers to it and 0 when neither
// holds. An invoice on both sides gives 1, because that test comes first.
double VERIFICANOTAREFERENCIADA(const db::Database& db, double sequencialNota)
{
    auto q = consulta(db,
                      "SELECT (SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS"
                      "         WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND NOTA_ENTRADA_RELACIONADA IS NOT NULL) RELACIONA,"
                      "       (SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS"
                      "         WHERE NOTA_ENTRADA_RELACIONADA = :NOTA) RELACIONADA"
                      "  FROM DUAL",
                      {{"NOTA", sequencialNota}});
    if (q->fieldByName("RELACIONA").asFloat() > 0)
        return 1;
    if (q->fieldByName("RELACIONADA").asFloat() > 0)
        return 2;
    return 0;
}

void AtualizaOrdemCompra(const db::Database& db, double sequencialNota)
{
    Q_UNUSED(db);
    Q_UNUSED(sequencialNota);
}

// Recognises the kind of divergence by the phrases VALIDAR_NOTA puts in the description, as it
// receives nothing else to go by. If a phrase changes, rows stored with the old text fall through
// to the two-decimal format for amounts.
QString formatoValoresDivergencia(const QString& descricao)
{
    if (descricao.contains(kAcimaDoPreco))
        return QStringLiteral("###,##0.0000000");   // the item's unit value
    if (descricao.contains(kAcimaDoSaldo))
        return QStringLiteral(",0.0000");            // the item's quantity
    if (descricao.contains(kForaDaTolerancia))
        return QStringLiteral("#,###,###,##0.0000"); // the physical receipt's weights
    return QStringLiteral("###,###,##0.00");
}

} // namespace kavro::dbpackages::PKG_NOTA_ENTRADA
