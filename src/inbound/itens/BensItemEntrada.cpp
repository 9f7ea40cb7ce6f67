/*
 * Generates, looks up and distributes the fixed assets of an invoice item, and checks its CIAP
 * instalments. geraBensItemNovo works under a table lock in one transaction, and
 * distribuiBensObjetoCusto later needs the assets stored, because it reads them back by the item's
 * key. The CIAP list has an order of calls: montaCiapBem sets up the query, abreCiapBem opens it
 * for an item, and recusaParcelasCiap judges the open rows. The remaining functions fill the
 * item's row from a category or an existing asset, answer questions about asset codes, or supply
 * SQL.
 */
#include "inbound/itens/BensItemEntrada.h"

#include "platform/core/Arredondamento.h"
#include "inbound/nota/CamposLinha.h"
#include "platform/db/Field.h"
#include "platform/db/TableLock.h"
#include "platform/db/Transaction.h"
#include "platform/db/UpdateSQL.h"

#include <algorithm>
#include <cmath>
#include <QLocale>
#include <utility>
#include <vector>

namespace kavro::inbound {
namespace {

// Binds numeric parameters only; the insert in geraBensItemNovo also passes texts and values that
// may be null, so it builds its own query.
void executaBlocoBemNovo(const db::Database& base, std::initializer_list<const char*> linhas,
                         std::initializer_list<std::pair<const char*, double>> valores)
{
    db::Query q(base);
    for (const char* l : linhas)
        q.sql() << QString::fromUtf8(l);
    for (const auto& [nome, v] : valores)
        q.paramByName(QString::fromLatin1(nome)).setAsFloat(v);
    q.execSql();
}

// The initial code, or the next free one when another item's asset holds one of the codes the
// item's assets take (the initial one up to one per whole unit).
double codigoBemLivre(const db::Database& base, double codigo, double quantidade, double chave)
{
    db::Query usado(base);
    // NVL makes an asset tied to no item count as someone else's. Without it the comparison with
    // null would be unknown, and a code held by such an asset would look free.
    usado.sql() << "SELECT 1 FROM KAVRO_FIS.BEM WHERE CODIGO_BEM BETWEEN :CODIGO_BEM AND :ULTIMO_CODIGO"
                << "   AND NVL(SEQUENCIAL_ITEM_ENTRADA, -1) <> :ITEM";
    usado.paramByName(QStringLiteral("CODIGO_BEM")).setAsFloat(codigo);
    // The last code of the range: 3 units from code 100 end at 102, 2.7 units at 101, and 0.5
    // units stay at 100 because max stops the range from going backwards. The 1e-9 keeps a
    // quantity such as 2.9999999999 from losing a unit.
    usado.paramByName(QStringLiteral("ULTIMO_CODIGO")).setAsFloat(codigo + std::max(0.0, std::floor(quantidade + 1e-9) - 1));
    usado.paramByName(QStringLiteral("ITEM")).setAsFloat(chave);
    usado.open();
    // A single taken code moves the whole range behind the highest code in the table, rather than
    // into a gap.
    return usado.isEmpty() ? codigo : propostaCodigoBem(base);
}

} // namespace

// The row is const and keeps its CODIGO_BEM_INICIAL, so the return value is the only way for the
// caller to learn that another initial code was used.
double geraBensItemNovo(const db::Database& base, const db::Query& item)
{
    const double chave = campos::numero(item, "SEQUENCIAL_ITEM_ENTRADA");
    db::Transaction unidade(base);
    // Taken inside the transaction, because Oracle holds a table lock until the transaction ends.
    // It must come before the search for a free code, or another session could take that code
    // between the search and the insert.
    db::lockTablesExclusive(base, {QStringLiteral("KAVRO_FIS.BEM")});
    executaBlocoBemNovo(base, {"BEGIN", " KAVRO_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA_BEM(:SEQUENCIAL_ITEM_ENTRADA, :QUANTIDADE_NEW);", "END;"},
                        {{"SEQUENCIAL_ITEM_ENTRADA", chave}, {"QUANTIDADE_NEW", campos::numero(item, "QUANTIDADE_UND")}});
    // Runs before the code search, so that codigoBemLivre sees the asset table as this call leaves
    // it.
    executaBlocoBemNovo(base, {"BEGIN", " KAVRO_MAT.PKG_ITEM_ENTRADA.EXCLUIR_BEM(:SEQUENCIAL_ITEM_ENTRADA);", "END;"},
                        {{"SEQUENCIAL_ITEM_ENTRADA", chave}});
    const double codigo = codigoBemLivre(base, campos::numero(item, "CODIGO_BEM_INICIAL"), campos::numero(item, "QUANTIDADE_UND"), chave);
    db::Query inclui(base);
    inclui.sql() << "BEGIN"
                 << " KAVRO_MAT.PKG_ITEM_ENTRADA.INCLUIR_BEM(:SEQUENCIAL_NOTA_ENTRADA, :QUANTIDADE, :SEQUENCIAL_ITEM_ENTRADA,"
                    " :DESCRICAO_BEM, :COMPLEMENTO_BEM, :ID_CATEGORIA_BEM, :ID_MARCA_BEM, :ID_MODELO_BEM, :VALOR_TOTAL,"
                    " :VALOR_BASE_DEPRECIACAO_BEM, :VIDA_UTIL_BEM, :TAXA_DEPRECIACAO_BEM, :VALOR_DEPRECIACAO_ACUMULADA,"
                    " :CODIGO_OBJETO_CUSTO_BEM, :ID_LOCAL_BEM, :RESPONSAVEL_BEM, :ID_BEM, :OBSERVACAO_LOCAL_BEM,"
                    " :CODIGO_BEM_INICIAL, :VALOR_BASE_CIAP, :CREDITA_PIS, :ALIQUOTA_PIS, :CREDITA_COFINS, :ALIQUOTA_COFINS,"
                    " :ID_AGREGADO, :NUMERO_PARCELA_CIAP_BEM, :VALOR_ORIGINAL_CIAP_BEM);"
                 << "END;";
    // Pairs of block parameter and item field. The names differ in three of them: QUANTIDADE takes
    // QUANTIDADE_UND, VALOR_TOTAL takes the unit value VALOR_UNITARIO_ITEM, and VALOR_BASE_CIAP
    // takes VALOR_BASE_CIAP_BEM. The array may share its name with the namespace campos, since a
    // name before :: is looked up only among namespaces and types.
    const std::pair<const char*, const char*> campos[] = {
        {"SEQUENCIAL_NOTA_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA"}, {"QUANTIDADE", "QUANTIDADE_UND"},
        {"SEQUENCIAL_ITEM_ENTRADA", "SEQUENCIAL_ITEM_ENTRADA"}, {"DESCRICAO_BEM", "DESCRICAO_BEM"},
        {"COMPLEMENTO_BEM", "COMPLEMENTO_BEM"}, {"ID_CATEGORIA_BEM", "ID_CATEGORIA_BEM"}, {"ID_MARCA_BEM", "ID_MARCA_BEM"},
        {"ID_MODELO_BEM", "ID_MODELO_BEM"}, {"VALOR_TOTAL", "VALOR_UNITARIO_ITEM"},
        {"VALOR_BASE_DEPRECIACAO_BEM", "VALOR_BASE_DEPRECIACAO_BEM"}, {"VIDA_UTIL_BEM", "VIDA_UTIL_BEM"},
        {"TAXA_DEPRECIACAO_BEM", "TAXA_DEPRECIACAO_BEM"}, {"VALOR_DEPRECIACAO_ACUMULADA", "VALOR_DEPRECIACAO_ACUMULADA"},
        {"CODIGO_OBJETO_CUSTO_BEM", "CODIGO_OBJETO_CUSTO_BEM"}, {"ID_LOCAL_BEM", "ID_LOCAL_BEM"},
        {"RESPONSAVEL_BEM", "RESPONSAVEL_BEM"}, {"ID_BEM", "ID_BEM"}, {"OBSERVACAO_LOCAL_BEM", "OBSERVACAO_LOCAL_BEM"},
        {"VALOR_BASE_CIAP", "VALOR_BASE_CIAP_BEM"}, {"CREDITA_PIS", "CREDITA_PIS"}, {"ALIQUOTA_PIS", "ALIQUOTA_PIS"},
        {"CREDITA_COFINS", "CREDITA_COFINS"}, {"ALIQUOTA_COFINS", "ALIQUOTA_COFINS"}, {"ID_AGREGADO", "ID_AGREGADO"},
        {"NUMERO_PARCELA_CIAP_BEM", "NUMERO_PARCELA_CIAP_BEM"}, {"VALOR_ORIGINAL_CIAP_BEM", "VALOR_ORIGINAL_CIAP_BEM"}};
    for (const auto& [parametro, campo] : campos)
        inclui.paramByName(QString::fromLatin1(parametro)).setValue(campos::valor(item, campo));
    // Left out of the pairs above because it must carry the code found by codigoBemLivre, not the
    // one in the row.
    inclui.paramByName(QStringLiteral("CODIGO_BEM_INICIAL")).setAsFloat(codigo);
    inclui.execSql();
    unidade.commit();
    return codigo;
}

// The left joins keep an asset that has no category, brand, model, cost object or place. The
// column aliases are the names copiaBemExistente reads, so a renamed one must change there too.
QStringList sqlBem()
{
    return {"SELECT /*PRG #1757*/ B.ID_BEM, B.CODIGO_BEM, B.DESCRICAO, B.COMPLEMENTO, B.ID_CATEGORIA, B.ID_MARCA_BEM, B.ID_MODELO_BEM,",
            "       B.NUMERO_SERIE, B.VALOR_BASE_DEPRECIACAO, B.VIDA_UTIL, B.TAXA_DEPRECIACAO, B.VALOR_DEPRECIACAO_ACUMULADA,",
            "       B.CODIGO_OBJETO_CUSTO, B.ID_LOCAL, B.RESPONSAVEL, C.DESCRICAO DESC_CATEGORIA, M.CODIGO_MARCA_BEM,",
            "       M.DESCRICAO DESC_MARCA_BEM, MO.CODIGO_MODELO_BEM, MO.DESCRICAO DESC_MODELO_BEM, O.DESCRICAO DESC_OBJETO_CUSTO,",
            "       L.DESCRICAO DESC_LOCAL",
            "  FROM KAVRO_FIS.BEM B",
            "  LEFT JOIN KAVRO_FIS.CATEGORIA C ON C.ID_CATEGORIA = B.ID_CATEGORIA",
            "  LEFT JOIN KAVRO_FIS.MARCA_BEM M ON M.ID_MARCA_BEM = B.ID_MARCA_BEM",
            "  LEFT JOIN KAVRO_FIS.MODELO_BEM MO ON MO.ID_MODELO_BEM = B.ID_MODELO_BEM",
            "  LEFT JOIN KAVRO_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = B.CODIGO_OBJETO_CUSTO",
            "  LEFT JOIN KAVRO_FIS.LOCAL L ON L.ID_LOCAL = B.ID_LOCAL",
            " WHERE B.CODIGO_BEM = :CODIGO_BEM AND B.DATA_BAIXA IS NULL"};
}

// Expects `bem` open on a row of sqlBem. Each target is overwritten whatever it held before,
// including values the user typed.
void copiaBemExistente(const db::Query& bem, db::Query& item)
{
    const std::pair<const char*, const char*> copia[] = {
        {"DESCRICAO", "DESCRICAO_BEM"}, {"ID_BEM", "ID_BEM"}, {"COMPLEMENTO", "COMPLEMENTO_BEM"},
        {"ID_CATEGORIA", "ID_CATEGORIA_BEM"}, {"ID_MARCA_BEM", "ID_MARCA_BEM"}, {"ID_MODELO_BEM", "ID_MODELO_BEM"},
        {"NUMERO_SERIE", "NUMERO_SERIE_BEM"}, {"VALOR_BASE_DEPRECIACAO", "VALOR_BASE_DEPRECIACAO_BEM"},
        {"VIDA_UTIL", "VIDA_UTIL_BEM"}, {"TAXA_DEPRECIACAO", "TAXA_DEPRECIACAO_BEM"},
        {"VALOR_DEPRECIACAO_ACUMULADA", "VALOR_DEPRECIACAO_ACUMULADA"}, {"CODIGO_OBJETO_CUSTO", "CODIGO_OBJETO_CUSTO_BEM"},
        {"ID_LOCAL", "ID_LOCAL_BEM"}, {"RESPONSAVEL", "RESPONSAVEL_BEM"}, {"DESC_CATEGORIA", "DESC_CATEGORIA"},
        {"CODIGO_MARCA_BEM", "CODIGO_MARCA_BEM"}, {"DESC_MARCA_BEM", "DESC_MARCA_BEM"}, {"CODIGO_MODELO_BEM", "CODIGO_MODELO_BEM"},
        {"DESC_MODELO_BEM", "DESC_MODELO_BEM"}, {"DESC_OBJETO_CUSTO", "DESC_OBJETO_CUSTO"}, {"DESC_LOCAL", "DESC_LOCAL"}};
    // A target the item's query lacks is skipped, so the same table serves item queries with fewer
    // columns.
    for (const auto& [origem, destino] : copia)
        if (item.findField(QString::fromLatin1(destino)))
            campos::grava(item, destino, campos::valor(bem, origem));
}

QString recusaBaseCiapItem(double valorBaseCiap, double valorUnitarioItem)
{
    // Equality is refused too: 100 against 100 gives the message, 99.99 against 100 passes. The
    // comparison uses the full values; the rounding below affects only the text.
    if (valorBaseCiap < valorUnitarioItem)
        return {};
    // numbers with thousands separators and 2 decimals, at 8 significant digits
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // For example 1234567.891 becomes 1234567.9 and is shown as 1.234.567,90.
    const auto numero = [&br](double v) { return br.toString(QString::number(v, 'g', 8).toDouble(), 'f', 2); };
    return QStringLiteral("ATENÇÃO! O valor ICMS unitário do CIAP %1 (Aba Patrimônio) deve ser menor que o valor unitário do item %2")
        .arg(numero(valorBaseCiap), numero(valorUnitarioItem));
}

// Counts over all companies and gives 1 for an empty table. The number is not reserved by the
// query; geraBensItemNovo relies on its table lock for that.
double propostaCodigoBem(const db::Database& base)
{
    db::Query q(base);
    q.sql() << "SELECT NVL(MAX(CODIGO_BEM), 0) + 1 PROXIMO FROM KAVRO_FIS.BEM";
    q.open();
    return q.field(0).asFloat();
}

// Tests one code within one company, whereas codigoBemLivre tests the item's whole range across
// companies. The item's own assets do not count, so saving an item again does not clash with
// itself.
bool codigoBemUsadoNaEmpresa(const db::Database& base, double codigo, double sequencialItemEntrada, double empresa)
{
    db::Query q(base);
    q.sql() << "SELECT COUNT(*) FROM KAVRO_FIS.BEM WHERE CODIGO_BEM = :CODIGO_BEM AND NVL(SEQUENCIAL_ITEM_ENTRADA, -1) <> :ITEM"
            << "   AND CODIGO_EMPRESA = :CODIGO_EMPRESA";
    q.paramByName(QStringLiteral("CODIGO_BEM")).setAsFloat(codigo);
    q.paramByName(QStringLiteral("ITEM")).setAsFloat(sequencialItemEntrada);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
    q.open();
    return q.field(0).asFloat() > 0;
}

// The description and the CALCULAR_DEPRECIACAO flag are written in both outcomes; the result tells
// whether the rate and useful life were written as well.
bool aplicaCategoriaBem(const db::Database& base, db::Query& item)
{
    db::Query c(base);
    c.sql() << "SELECT /*PRG# 1757*/ CALCULAR_DEPRECIACAO, TAXA_DEPRECIACAO, VIDA_UTIL, DESCRICAO FROM KAVRO_FIS.CATEGORIA"
            << " WHERE ID_CATEGORIA = :ID_CATEGORIA";
    c.paramByName(QStringLiteral("ID_CATEGORIA")).setValue(campos::valor(item, "ID_CATEGORIA_BEM"));
    c.open();
    campos::grava(item, "DESC_CATEGORIA", campos::valor(c, "DESCRICAO"));
    campos::grava(item, "CALCULAR_DEPRECIACAO", campos::valor(c, "CALCULAR_DEPRECIACAO"));
    const double taxa = campos::numero(c, "TAXA_DEPRECIACAO");
    // Leaves the row's rate and life as they were, and keeps a zero rate away from the division
    // below.
    if (campos::numero(c, "CALCULAR_DEPRECIACAO") != 1 || taxa == 0)
        return false;
    campos::grava(item, "TAXA_DEPRECIACAO_BEM", taxa);
    // The life is the time in which the rate adds up to 100 percent: a rate of 20 gives 5.
    campos::grava(item, "VIDA_UTIL_BEM", 100 / taxa);
    return true;
}

double buscaIdBem(const db::Database& base, double empresa, double codigoBem)
{
    db::Query q(base);
    // MAX without GROUP BY gives one row even when nothing matches, with a null ID_BEM, and picks
    // the highest ID among duplicates. Unlike sqlBem, it does not leave out assets written off.
    q.sql() << "SELECT /*PRG #1757*/ MAX(ID_BEM) ID_BEM FROM KAVRO_FIS.BEM WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND CODIGO_BEM = :CODIGO_BEM";
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
    q.paramByName(QStringLiteral("CODIGO_BEM")).setAsFloat(codigoBem);
    q.open();
    return campos::numero(q, "ID_BEM");
}

// Rewrites the life on each call, without looking at CALCULAR_DEPRECIACAO: a rate of 25 gives 4, a
// rate of 0 gives 0.
void aplicaTaxaDepreciacaoBem(db::Query& item)
{
    const double taxa = campos::numero(item, "TAXA_DEPRECIACAO_BEM");
    campos::grava(item, "VIDA_UTIL_BEM", taxa != 0 ? 100 / taxa : 0.0);
}

QStringList sqlSeriePlaca()
{
    // SEQ is numbered by the same key as the final ORDER BY, so the rows read 1, 2, 3 in sequence.
    // The left join keeps rows not yet linked to an asset.
    return {"SELECT /*PRG #1757*/ ROW_NUMBER() OVER (ORDER BY IB.ID_ITEM_ENTRADA_BEM) SEQ, IB.ID_ITEM_ENTRADA_BEM,",
            "       IB.SEQUENCIAL_ITEM_ENTRADA, IB.ID_BEM, IB.NUMERO_SERIE, IB.NUMERO_PLACA_REGISTRO, B.CODIGO_BEM",
            "  FROM KAVRO_MAT.ITEM_ENTRADA_BEM IB LEFT JOIN KAVRO_FIS.BEM B ON B.ID_BEM = IB.ID_BEM",
            " WHERE IB.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA", " ORDER BY IB.ID_ITEM_ENTRADA_BEM"};
}

void montaUpdSeriePlaca(db::UpdateSQL& upd)
{
    // The key is itself among the columns set, so the WHERE needs its value from before the edit,
    // the OLD_ parameter. SEQ and CODIGO_BEM are left out because they do not come from
    // ITEM_ENTRADA_BEM.
    upd.modifySQL() = QStringList{
        "UPDATE /*PRG #1757*/ KAVRO_MAT.ITEM_ENTRADA_BEM SET ID_ITEM_ENTRADA_BEM = :ID_ITEM_ENTRADA_BEM,",
        "  SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA, ID_BEM = :ID_BEM, NUMERO_SERIE = :NUMERO_SERIE,",
        "  NUMERO_PLACA_REGISTRO = :NUMERO_PLACA_REGISTRO", " WHERE ID_ITEM_ENTRADA_BEM = :OLD_ID_ITEM_ENTRADA_BEM"};
}

// The order matters beyond display: distribuiBensObjetoCusto serves the locations in this
// sequence.
QStringList sqlLocalizacaoBem()
{
    return {"SELECT /*PRG #1757*/ L.ID_LOCALIZACAO_BEM, L.SEQUENCIAL_ITEM_ENTRADA, L.CODIGO_OBJETO_CUSTO, L.QUANTIDADE, O.DESCRICAO",
            "  FROM KAVRO_FIS.LOCALIZACAO_BEM L JOIN KAVRO_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = L.CODIGO_OBJETO_CUSTO",
            " WHERE L.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA", " ORDER BY L.ID_LOCALIZACAO_BEM"};
}

QStringList sqlBensItem()
{
    return {"SELECT /*PRG #1757*/ ID_BEM FROM KAVRO_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA ORDER BY ID_BEM"};
}

// Hands the assets out in ID order, location by location: with 2 units for the first and 3 for the
// second, assets 10 to 14 go 10 and 11 to the first, 12 to 14 to the second, and the result is 5.
// When assets run out, later locations get none; surplus assets keep the cost object they had.
int distribuiBensObjetoCusto(const db::Database& base, double sequencialItemEntrada)
{
    db::Query locais(base);
    locais.sql() = sqlLocalizacaoBem();
    locais.paramByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).setAsFloat(sequencialItemEntrada);
    locais.open();
    db::Query bens(base);
    bens.sql() = sqlBensItem();
    bens.paramByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).setAsFloat(sequencialItemEntrada);
    bens.open();
    std::vector<double> ids;
    for (bens.first(); !bens.eof(); bens.next())
        ids.push_back(bens.field(0).asFloat());
    db::Query atualiza(base);
    atualiza.sql() << "UPDATE /*PRG #1757*/ KAVRO_FIS.BEM SET CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO WHERE ID_BEM = :ID_BEM";
    // Runs on across the locations and is not reset, so no asset is given out twice; at the end it
    // is also the number of assets updated.
    size_t proximo = 0;
    db::Transaction unidade(base);
    for (locais.first(); !locais.eof() && proximo < ids.size(); locais.next()) {
        const double quantidade = campos::numero(locais, "QUANTIDADE");
        // A fractional quantity takes one asset more than its whole part: 1.5 takes two. A
        // quantity of zero takes none.
        for (double tomados = 0; tomados < quantidade && proximo < ids.size(); ++tomados) {
            atualiza.paramByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(campos::valor(locais, "CODIGO_OBJETO_CUSTO"));
            atualiza.paramByName(QStringLiteral("ID_BEM")).setAsFloat(ids[proximo++]);
            atualiza.execSql();
        }
    }
    unidade.commit();
    return int(proximo);
}

// Has to run before abreCiapBem, which only supplies the parameter and the date. TOTAL_PARCELAS
// repeats the sum on each row, which lets recusaParcelasCiap read it without walking the list.
void montaCiapBem(db::Query& ciap)
{
    // the place of each instalment counted in instalment order, so the months follow the instalments
    ciap.sql() = QStringList{"SELECT /*PRG #1757*/ C.ID_ITEM_ENTRADA_BEM_CIAP, C.SEQUENCIAL_ITEM_ENTRADA, C.NUMERO_PARCELA, C.VALOR,",
                             "       ROW_NUMBER() OVER (ORDER BY C.NUMERO_PARCELA) ORDEM_PARCELA, SUM(C.VALOR) OVER () TOTAL_PARCELAS",
                             "  FROM KAVRO_MAT.ITEM_ENTRADA_BEM_CIAP C",
                             " WHERE C.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA",
                             " ORDER BY C.NUMERO_PARCELA"};
    ciap.addCalculatedField(QStringLiteral("ANO"), db::FieldType::String, 4);
    ciap.addCalculatedField(QStringLiteral("MES"), db::FieldType::String, 2);
    // The handler captures nothing and takes the acquisition date from a property of the query, so
    // the same setup serves each item that is opened.
    ciap.onCalcFields = [](db::Query& q) {
        const QDate aquisicao = q.property("DATA_AQUISICAO").toDate();
        // The first instalment falls in the month of acquisition, hence the minus 1. addMonths
        // cuts the day to the month's length, so from 31 January the second instalment is still in
        // February. Without a valid date, year and month stay null.
        const QDate mes = aquisicao.isValid() ? aquisicao.addMonths(int(campos::numero(q, "ORDEM_PARCELA")) - 1) : QDate();
        q.fieldByName(QStringLiteral("ANO")).setValue(mes.isValid() ? QVariant(mes.toString(QStringLiteral("yyyy"))) : QVariant());
        q.fieldByName(QStringLiteral("MES")).setValue(mes.isValid() ? QVariant(mes.toString(QStringLiteral("MM"))) : QVariant());
    };
}

// The date is set before the opening so that the rows are calculated with this item's date and not
// the previous one's.
void abreCiapBem(db::Query& ciap, const QVariant& sequencialItemEntrada, const QDate& dataAquisicao)
{
    ciap.close();
    ciap.setProperty("DATA_AQUISICAO", dataAquisicao);
    ciap.paramByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).setValue(sequencialItemEntrada);
    ciap.open();
}

// Needs the list open for the item. The tests go from coarse to fine, and the first that fails
// gives the message: no instalments, wrong count, wrong sum.
QString recusaParcelasCiap(const db::Query& ciap, double numeroParcelas, double valorBaseCiap)
{
    const QString verifique = QStringLiteral("Por favor, verifique na aba CIAP dentro da aba Patrimônio!");
    if (ciap.isEmpty())
        return QStringLiteral("As parcelas do CIAP não foram geradas. \r") + verifique;
    if (ciap.recordCount() != int(numeroParcelas))
        return QStringLiteral("A quantidade de parcelas do CIAP não confere com o número de parcelas informado. \r") + verifique;
    // Both sides are rounded to 4 places so that floating-point noise from the sum does not count
    // as a difference. A real one does: 48 instalments of 20.8333 add up to 999.9984 and are
    // refused against a base of 1000.
    const double total = Redonda(campos::numero(ciap, "TOTAL_PARCELAS"), 4);
    const double base = Redonda(valorBaseCiap, 4);
    if (total != base) {
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        return QStringLiteral("A Soma das parcelas do CIAP (R$ %1) não confere com o valor do Crédito (R$ %2). \r")
                   .arg(br.toString(total, 'f', 2), br.toString(base, 'f', 2))
               + QStringLiteral("Por favor, verifique os valores na aba CIAP dentro da aba Patrimônio!");
    }
    return {};
}

} // namespace kavro::inbound
