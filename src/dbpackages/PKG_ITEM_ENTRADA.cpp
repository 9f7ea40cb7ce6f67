/*
 * Writes an inbound invoice's items from its purchase orders, the asset rows of an item and the
 * item's cost distribution, and computes tax bases and values. The routines share no state in
 * memory and meet in the tables: the asset routines read the material of an item such as
 * GERA_ITEM_ENTRADA writes. ITEM_ENTRADA_BEM is filled in two ways, adjusted in place by
 * GERA_ITEM_ENTRADA_BEM or deleted and rebuilt by INCLUIR_BEM. The base, value and social-security
 * calculations at the end work on their arguments alone.
 */
#include "dbpackages/PKG_ITEM_ENTRADA.h"

#include "dbpackages/Comandos.h"
#include "platform/db/Query.h"
#include "platform/db/Sequences.h"

#include "platform/core/Arredondamento.h"
#include "platform/core/Exceptions.h"

#include <cmath>
#include <string>
#include <vector>

namespace kavro::dbpackages::PKG_ITEM_ENTRADA {

int GERA_ITEM_ENTRADA(const db::Database& db, double sequencialNota, std::optional<double> anoOrdem,
                      std::optional<double> numeroOrdem)
{
    auto nota = consulta(db, "SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA", {{"NOTA", sequencialNota}});
    if (nota->isEmpty())
        return 0;
    db::Query abertos(db);
    // ENTREGUE sums what invoices already deliver of each order item. COALESCE on SITUACAO
    // matters: a Null state compared with 'C' would be unknown in SQL and drop that invoice from
    // the sum. The LEFT JOIN keeps order items whose material has no row.
    abertos.sql() << "SELECT C.SEQUENCIAL_ITEM_COMPRA, C.ANO_ORDEM_COMPRA, C.NUMERO_ORDEM_COMPRA, C.CODIGO_MATERIAL,"
                  << "       C.QUANTIDADE, C.VALOR_TOTAL, M.CODIGO_UNIDADE_MEDIDA UNIDADE,"
                  << "       (SELECT COALESCE(SUM(I.QUANTIDADE_UND), 0)"
                  << "          FROM KAVRO_MAT.ITEM_ENTRADA I, KAVRO_MAT.NOTA_ENTRADA N"
                  << "         WHERE I.SEQUENCIAL_ITEM_COMPRA = C.SEQUENCIAL_ITEM_COMPRA"
                  << "           AND N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
                  << "           AND COALESCE(N.SITUACAO, 'A') <> 'C') ENTREGUE"
                  << "  FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE E"
                  << "  JOIN KAVRO_MAT.ITEM_COMPRA C ON C.ANO_ORDEM_COMPRA = E.ANO_ORDEM_COMPRA"
                  << "   AND C.NUMERO_ORDEM_COMPRA = E.NUMERO_ORDEM_COMPRA"
                  << "  LEFT JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = C.CODIGO_MATERIAL"
                  << " WHERE E.SEQUENCIAL_NOTA_ENTRADA = :NOTA";
    // The filter needs both year and number; one given alone is ignored. The same condition guards
    // the binding below, because these parameters exist only when this text was added.
    if (anoOrdem && numeroOrdem)
        abertos.sql() << "   AND E.ANO_ORDEM_COMPRA = :ANO AND E.NUMERO_ORDEM_COMPRA = :ORDEM";
    abertos.sql() << " ORDER BY C.ANO_ORDEM_COMPRA, C.NUMERO_ORDEM_COMPRA, C.SEQUENCIAL_ITEM_COMPRA";
    abertos.paramByName("NOTA").setAsFloat(sequencialNota);
    if (anoOrdem && numeroOrdem) {
        abertos.paramByName("ANO").setAsFloat(*anoOrdem);
        abertos.paramByName("ORDEM").setAsFloat(*numeroOrdem);
    }
    abertos.open();

    // One statement serves all rows, so each pass of the loop must set every parameter again.
    // PRECO appears twice in the text and fills both unit-price columns from one value.
    db::Query grava(db);
    grava.sql() << "INSERT INTO KAVRO_MAT.ITEM_ENTRADA"
                << " (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE_UND, UNIDADE_ENTRADA,"
                << "  VALOR_UNITARIO, VALOR_UNITARIO_ITEM, VALOR_TOTAL, SEQUENCIAL_ITEM_COMPRA,"
                << "  ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
                << " VALUES (:ITEM, :NOTA, :MATERIAL, :QUANTIDADE, :UNIDADE, :PRECO, :PRECO, :TOTAL,"
                << "  :ITEM_COMPRA, :ANO, :ORDEM)";
    int escritos = 0;
    for (abertos.first(); !abertos.eof(); abertos.next()) {
        const double aberta = abertos.fieldByName("QUANTIDADE").asFloat() - abertos.fieldByName("ENTREGUE").asFloat();
        // The tolerance keeps a floating-point residue such as 1e-12 from becoming an item.
        // Over-delivered order items, whose difference is negative, are skipped here too.
        if (aberta <= 1e-9)
            continue;
        const double quantidadeOrdem = abertos.fieldByName("QUANTIDADE").asFloat();
        // The price divides by the ordered quantity, not the open one, so partial deliveries share
        // one unit price. With 10 ordered for 250.00 and 4 delivered, the new item has 6 at 25.00,
        // in total 150.00.
        const double preco = quantidadeOrdem > 0 ? abertos.fieldByName("VALOR_TOTAL").asFloat() / quantidadeOrdem : 0;
        grava.paramByName("ITEM").setAsFloat(db::nextSequenceValue(db, "KAVRO_MAT.SQ_ITEM_ENTRADA"));
        grava.paramByName("NOTA").setAsFloat(sequencialNota);
        grava.paramByName("MATERIAL").setValue(abertos.fieldByName("CODIGO_MATERIAL").value());
        grava.paramByName("QUANTIDADE").setAsFloat(aberta);
        grava.paramByName("UNIDADE").setAsString(abertos.fieldByName("UNIDADE").asString());
        grava.paramByName("PRECO").setAsFloat(preco);
        // Only the total is rounded, from the unrounded price: 3 ordered for 100.00 with 2 open
        // gives 66.67, where a price cut to 33.33 first would give 66.66.
        grava.paramByName("TOTAL").setAsFloat(arredondaCentavos(aberta * preco));
        grava.paramByName("ITEM_COMPRA").setAsFloat(abertos.fieldByName("SEQUENCIAL_ITEM_COMPRA").asFloat());
        grava.paramByName("ANO").setAsFloat(abertos.fieldByName("ANO_ORDEM_COMPRA").asFloat());
        grava.paramByName("ORDEM").setAsFloat(abertos.fieldByName("NUMERO_ORDEM_COMPRA").asFloat());
        grava.execSql();
        ++escritos;
    }
    return escritos;
}

void GERA_ITEM_ENTRADA_BEM(const db::Database& db, double sequencialItem, double quantidade)
{
    // Counts whole units: 2.5 gives 2. The small addition lets a quantity such as 2.9999999999
    // count as 3 instead of losing a unit to floating-point error.
    const int n = int(std::floor(quantidade + 1e-9));
    auto item = consulta(db,
                         "SELECT I.VALOR_TOTAL, M.NOME FROM KAVRO_MAT.ITEM_ENTRADA I"
                         "  LEFT JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
                         " WHERE I.SEQUENCIAL_ITEM_ENTRADA = :ITEM",
                         {{"ITEM", sequencialItem}});
    // Leaves before any write, so a quantity below 1 does not clear the rows already there;
    // EXCLUIR_BEM does that.
    if (item->isEmpty() || n < 1)
        return;
    // Each asset carries the same rounded share: an item of 100.00 with 3 assets gives 33.33 to
    // each.
    const double valor = arredondaCentavos(item->fieldByName("VALOR_TOTAL").asFloat() / n);
    const QString descricao = item->fieldByName("NOME").asString();
    // Surplus rows go first, so that the update touches only those that stay and MAX(NUMERO) below
    // cannot exceed n.
    executa(db, "DELETE FROM KAVRO_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM AND NUMERO > :N",
            {{"ITEM", sequencialItem}, {"N", double(n)}});
    executa(db, "UPDATE KAVRO_MAT.ITEM_ENTRADA_BEM SET VALOR = :VALOR, DESCRICAO = :DESCRICAO WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM",
            {{"VALOR", valor}, {"DESCRICAO", descricao}, {"ITEM", sequencialItem}});
    auto existentes = consulta(db, "SELECT COALESCE(MAX(NUMERO), 0) N FROM KAVRO_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM",
                               {{"ITEM", sequencialItem}});
    // Continues after the highest number kept, which relies on the numbering having no gaps. With
    // one row present and n = 3 it adds 2 and 3; with five rows, 4 and 5 were deleted above and
    // nothing is added.
    for (int numero = existentes->fieldByName("N").asInteger() + 1; numero <= n; ++numero)
        executa(db,
                "INSERT INTO KAVRO_MAT.ITEM_ENTRADA_BEM (ID_ITEM_ENTRADA_BEM, SEQUENCIAL_ITEM_ENTRADA, NUMERO, DESCRICAO, VALOR)"
                " VALUES (:ID, :ITEM, :NUMERO, :DESCRICAO, :VALOR)",
                {{"ID", db::nextSequenceValue(db, "KAVRO_MAT.SQ_ITEM_ENTRADA_BEM")},
                 {"ITEM", sequencialItem},
                 {"NUMERO", double(numero)},
                 {"DESCRICAO", descricao},
                 {"VALOR", valor}});
}

void EXCLUIR_BEM(const db::Database& db, double sequencialItem)
{
    // Removes only the item's own rows; assets in KAVRO_FIS.BEM are not touched.
    executa(db, "DELETE FROM KAVRO_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM", {{"ITEM", sequencialItem}});
}

void ATUALIZAR_DISTRIBUICAO_FINANC(const db::Database& db, double sequencialItem, double descontoAntigo,
                                   double despesasAntigas, double descontoNovo, double despesasNovas)
{
    // Expenses raise the cost and discounts lower it: expenses going from 10 to 16 and the
    // discount from 2 to 5 give 6 - 3 = 3.00.
    const double variacao = arredondaCentavos((despesasNovas - despesasAntigas) - (descontoNovo - descontoAntigo));
    // The value is already rounded to cents, so anything under half a cent is zero; the test
    // avoids comparing doubles for equality.
    if (std::abs(variacao) < 0.005)
        return;
    // The fixed order decides which of several equally large rows takes the rounding difference:
    // the one with the lowest id.
    auto linhas = consulta(db,
                           "SELECT ID_OBJETO_CUSTO_ITEM_ENTRADA, COALESCE(VALOR, 0) VALOR FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA"
                           " WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM ORDER BY ID_OBJETO_CUSTO_ITEM_ENTRADA",
                           {{"ITEM", sequencialItem}});
    struct Linha {
        // parte is the row's share of the change, to be added to valor, not its new value.
        double id, valor, parte;
    };
    std::vector<Linha> rows;
    double soma = 0;
    for (linhas->first(); !linhas->eof(); linhas->next()) {
        rows.push_back({linhas->field(0).asFloat(), linhas->field(1).asFloat(), 0});
        soma += rows.back().valor;
    }
    if (rows.empty())
        return;
    double distribuido = 0;
    size_t maior = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Without a positive sum there are no proportions to follow, so the rows share equally;
        // this also avoids dividing by zero.
        const double peso = soma > 0 ? rows[i].valor / soma : 1.0 / double(rows.size());
        rows[i].parte = arredondaCentavos(variacao * peso);
        distribuido += rows[i].parte;
        if (rows[i].valor > rows[maior].valor)
            maior = i;
    }
    // Shares rounded one by one may miss the total in either direction. A change of 1.00 over
    // three rows of 10.00 gives 0.33 each, 0.99 in all, and the first row ends with 0.34.
    rows[maior].parte = arredondaCentavos(rows[maior].parte + variacao - distribuido);
    for (const Linha& l : rows)
        executa(db, "UPDATE KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET VALOR = :VALOR WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = :ID",
                {{"VALOR", arredondaCentavos(l.valor + l.parte)}, {"ID", l.id}});
}

} // namespace kavro::dbpackages::PKG_ITEM_ENTRADA

namespace kavro::dbpackages::PKG_ITEM_ENTRADA {

void INCLUIR_BEM(const db::Database& db, const DadosInclusaoBem& d)
{
    const int n = int(std::floor(d.quantidade + 1e-9));
    auto nota = consulta(db, "SELECT CODIGO_EMPRESA FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA",
                         {{"NOTA", d.sequencialNota}});
    // Must come before the deletes below: an unknown invoice or a quantity below 1 leaves the
    // item's present assets as they are.
    if (nota->isEmpty() || n < 1)
        return;
    const QVariant empresa = nota->field(0).value();
    auto material = consulta(db,
                             "SELECT M.NOME FROM KAVRO_MAT.ITEM_ENTRADA I"
                             "  LEFT JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
                             " WHERE I.SEQUENCIAL_ITEM_ENTRADA = :ITEM",
                             {{"ITEM", d.sequencialItem}});
    const QString nome = material->isEmpty() ? QString() : material->field(0).asString();
    // The linking rows hold the assets' ID_BEM, so they are removed before the assets they refer
    // to.
    executa(db, "DELETE FROM KAVRO_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM", {{"ITEM", d.sequencialItem}});
    // Selects by the item's key on the asset. Tying an existing asset through idBem does not write
    // that key, so the tie alone does not expose it to this delete on a later run.
    executa(db, "DELETE FROM KAVRO_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM", {{"ITEM", d.sequencialItem}});

    // Writes the row that links the item to one asset. VALOR takes valorTotal undivided, because
    // here it is already the price of one unit, unlike the item total that GERA_ITEM_ENTRADA_BEM
    // splits. The description is the material's name, while the asset itself gets d.descricao.
    const auto liga = [&](int numero, const QVariant& idBem, const QVariant& codigo) {
        executa(db,
                "INSERT INTO KAVRO_MAT.ITEM_ENTRADA_BEM (ID_ITEM_ENTRADA_BEM, SEQUENCIAL_ITEM_ENTRADA, NUMERO, DESCRICAO, VALOR,"
                " CODIGO_BEM, ID_BEM) VALUES (:ID, :ITEM, :NUMERO, :DESCRICAO, :VALOR, :CODIGO, :ID_BEM)",
                {{"ID", db::nextSequenceValue(db, "KAVRO_MAT.SQ_ITEM_ENTRADA_BEM")},
                 {"ITEM", d.sequencialItem},
                 {"NUMERO", double(numero)},
                 {"DESCRICAO", nome},
                 {"VALOR", d.valorTotal},
                 {"CODIGO", codigo},
                 {"ID_BEM", idBem}});
    };
    // An id of zero counts as none, like Null. With an id, a single row numbered 1 is made
    // whatever the quantity, and the asset's code is looked up instead of derived from
    // codigoBemInicial.
    if (!d.idBem.isNull() && db::convert::toFloat(d.idBem) != 0) {
        auto existente = consulta(db, "SELECT CODIGO_BEM FROM KAVRO_FIS.BEM WHERE ID_BEM = :ID", {{"ID", d.idBem}});
        liga(1, d.idBem, existente->isEmpty() ? QVariant() : existente->field(0).value());
        return;
    }
    for (int i = 0; i < n; ++i) {
        // Taken ahead of the insert because the linking row needs the same key.
        const double id = db::nextSequenceValue(db, "KAVRO_FIS.SQ_BEM");
        // Codes run on from the first: codigoBemInicial 500 with n = 3 gives 500, 501 and 502,
        // linked as NUMERO 1, 2 and 3.
        const double codigo = d.codigoBemInicial + i;
        executa(db,
                "INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA, SEQUENCIAL_ITEM_ENTRADA, DESCRICAO, COMPLEMENTO,"
                " ID_CATEGORIA, ID_MARCA_BEM, ID_MODELO_BEM, VALOR_AQUISICAO, VALOR_BASE_DEPRECIACAO, VIDA_UTIL, TAXA_DEPRECIACAO,"
                " VALOR_DEPRECIACAO_ACUMULADA, CODIGO_OBJETO_CUSTO, ID_LOCAL, RESPONSAVEL, OBSERVACAO_LOCAL, VALOR_BASE_CIAP,"
                " CREDITA_PIS, ALIQUOTA_PIS, CREDITA_COFINS, ALIQUOTA_COFINS, ID_AGREGADO, NUMERO_PARCELA_CIAP, VALOR_ORIGINAL_CIAP)"
                " VALUES (:ID, :CODIGO, :EMPRESA, :ITEM, :DESCRICAO, :COMPLEMENTO, :CATEGORIA, :MARCA, :MODELO, :AQUISICAO,"
                " :BASE_DEPRECIACAO, :VIDA_UTIL, :TAXA, :ACUMULADA, :OBJETO_CUSTO, :LOCAL, :RESPONSAVEL, :OBSERVACAO, :BASE_CIAP,"
                " :CREDITA_PIS, :ALIQUOTA_PIS, :CREDITA_COFINS, :ALIQUOTA_COFINS, :AGREGADO, :PARCELAS, :ORIGINAL_CIAP)",
                {{"ID", id},
                 {"CODIGO", codigo},
                 {"EMPRESA", empresa},
                 {"ITEM", d.sequencialItem},
                 {"DESCRICAO", d.descricao},
                 {"COMPLEMENTO", d.complemento},
                 {"CATEGORIA", d.idCategoria},
                 {"MARCA", d.idMarca},
                 {"MODELO", d.idModelo},
                 {"AQUISICAO", d.valorTotal},
                 {"BASE_DEPRECIACAO", d.valorBaseDepreciacao},
                 {"VIDA_UTIL", d.vidaUtil},
                 {"TAXA", d.taxaDepreciacao},
                 {"ACUMULADA", d.valorDepreciacaoAcumulada},
                 {"OBJETO_CUSTO", d.codigoObjetoCusto},
                 {"LOCAL", d.idLocal},
                 {"RESPONSAVEL", d.responsavel},
                 {"OBSERVACAO", d.observacaoLocal},
                 {"BASE_CIAP", d.valorBaseCiap},
                 {"CREDITA_PIS", d.creditaPis},
                 {"ALIQUOTA_PIS", d.aliquotaPis},
                 {"CREDITA_COFINS", d.creditaCofins},
                 {"ALIQUOTA_COFINS", d.aliquotaCofins},
                 {"AGREGADO", d.idAgregado},
                 {"PARCELAS", d.numeroParcelaCiap},
                 {"ORIGINAL_CIAP", d.valorOriginalCiap}});
        liga(i + 1, id, codigo);
    }
}

int CALCULA_DIFAL_CTE(const db::Database& db, double sequencialNota)
{
    db::Query q(db);
    // The LEFT JOINs keep the invoice's row when the company or supplier is not found; its state
    // then reads as empty and the answer is 0.
    q.sql() << "SELECT E.UF UF_EMPRESA, F.UF UF_EMITENTE"
            << "  FROM KAVRO_MAT.NOTA_ENTRADA N"
            << "  LEFT JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
            << "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
            << " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA";
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNota);
    q.open();
    if (q.isEmpty())
        return 0;
    // Both states are trimmed and put in upper case, so that padding or letter case cannot make
    // equal states look different.
    const QString empresa = q.fieldByName("UF_EMPRESA").asString().trimmed().toUpper();
    const QString emitente = q.fieldByName("UF_EMITENTE").asString().trimmed().toUpper();
    if (empresa.isEmpty() || emitente.isEmpty() || empresa == QLatin1String("EX") || emitente == QLatin1String("EX"))
        return 0;
    return empresa != emitente ? 1 : 0;
}

// The cases are tested in order: a released base wins over the form, and form "U" wins over the
// double base. The unnamed parameter takes no part in the result.
double CALCULA_BASE_DIF_ALIQUOTA(const QString& formaCalculoDifal, double valorMercadoria, double, double aliquotaEstadoOrigem,
                                 double aliquotaIcmsInterno, double liberaBaseDifAliquota, double baseDiferencialAliquota)
{
    if (liberaBaseDifAliquota == 1)
        return arredondaCentavos(baseDiferencialAliquota);
    if (formaCalculoDifal == QLatin1String("U"))
        return arredondaCentavos(valorMercadoria);
    // A rate of 100 would make the divisor below zero, and a higher one would make it negative.
    // The other two cases never divide and so accept such a rate.
    if (aliquotaIcmsInterno >= 100)
        throw Error(QStringLiteral("A alíquota interna de ICMS (%1) não permite calcular a base dupla do diferencial de alíquota.")
                        .arg(aliquotaIcmsInterno));
    // Takes the origin tax out of the goods value, then grosses the rest up by the internal rate.
    // Goods of 1000.00 at 12 and 18 percent give 880 / 0.82 = 1073.17.
    return arredondaCentavos((valorMercadoria - valorMercadoria * aliquotaEstadoOrigem / 100) / (1 - aliquotaIcmsInterno / 100));
}

double CALCULA_VALOR_DIF_ALIQUOTA(const QString& formaCalculoDifal, double valorMercadoria, double baseDiferencialAliquota,
                                  double diferencialAliquota, double aliquotaIcmsInterno, double aliquotaEstadoOrigem)
{
    // The base should be the one computed for the same form, since each form has its own formula.
    // Form "U" with a base of 1000.00 and a difference of 6 gives 60.00.
    if (formaCalculoDifal == QLatin1String("U"))
        return arredondaCentavos(baseDiferencialAliquota * diferencialAliquota / 100);
    // The difference rate is not used here. A base of 1073.17 at 18 percent less 1000.00 at 12
    // percent gives 193.17 - 120.00 = 73.17.
    return arredondaCentavos(baseDiferencialAliquota * aliquotaIcmsInterno / 100 - valorMercadoria * aliquotaEstadoOrigem / 100);
}

RetencaoPrevidencia CALCULAR_IMPOSTOS_PREVIDENCIA(double baseCalculo, double aliquota, double base15, double aliquota15,
                                                  double base20, double aliquota20, double base25, double aliquota25)
{
    const auto parte = [](double base, double aliquotaClasse) { return arredondaCentavos(base * aliquotaClasse / 100); };
    // Each class is rounded before the sum, which can differ from rounding once: three bases of
    // 100.04 at 10 percent give 10.00 each, 30.00 in all, not 30.01.
    return {parte(baseCalculo, aliquota), parte(base15, aliquota15) + parte(base20, aliquota20) + parte(base25, aliquota25)};
}

} // namespace kavro::dbpackages::PKG_ITEM_ENTRADA
