// The save's items: the supplier-code memory, the aggregation of the document's rows into invoice
// items, the unit conversions and DE_PARA memories, the items with their taxes, the cost objects and
// the delivered purchase orders.
#include "xmlimport/GravacaoImportacao.h"

#include "core/U_KAVRO_Sessao.h"
#include "core/U_Utilitarios_Texto.h"
#include "dbpackages/F_FATOR_CONVERSAO_COMPRA.h"
#include "dbpackages/PKG_NOTA_ENTRADA.h"
#include "dbpackages/SO_NUMERO.h"
#include "inbound/itens/UpdItemEntrada.h"
#include "inbound/tributos/U_KAVRO_Icms.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "xmlimport/ApoioRegrasItens.h"
#include "xmlimport/CategoriaImportacao.h"
#include "xmlimport/MapeamentoDePara.h"
#include "xmlimport/MotorImportacaoXml.h"
#include "xmlimport/PesquisaImportacao.h"
#include "xmlimport/ValoresGravacao.h"

#include <QHash>
#include <algorithm>
#include <string_view>
#include <vector>

namespace kavro::xmlimport {

using inbound::LayoutItemEntrada;
using inbound::RegistroItemEntrada;

namespace {

// The look-ups and writes below all ask for the database by this one name, the same name under
// which manifestaConfirmacao opens its transaction. A statement pointed at another name would
// leave that shared database.
db::Database baseItensGravacao() { return db::Database::named(QStringLiteral("Data_Base")); }

double numeroGravacao(db::Query& t, const char* campo) { return t.fieldByName(QLatin1String(campo)).asFloat(); }
QString textoGravacao(db::Query& t, const char* campo) { return t.fieldByName(QLatin1String(campo)).asString(); }
QVariant valorGravacao(db::Query& t, const char* campo) { return t.fieldByName(QLatin1String(campo)).value(); }

// Binds a typed null: the data type is set before the value is cleared, so the parameter still
// tells the database what it is when it carries no value. The type defaults to Float, as the
// numeric codes need.
void nuloGravacao(db::Query& q, const char* nome, db::FieldType tipo = db::FieldType::Float)
{
    db::Param& p = q.paramByName(QLatin1String(nome));
    p.setDataType(tipo);
    p.clear();
}

// One row of a look-up; empty when none.
std::optional<QVariantMap> linhaGravacao(const QString& sql, const QVariantMap& valores, const QStringList& colunas)
{
    // Runs the query with the named values and copies the columns asked for out of its first row,
    // so the caller holds plain values after the query is gone. With several matching rows the
    // first one fetched is taken; a query that needs a certain row must order them itself.
    db::Query q(baseItensGravacao());
    q.sql() << sql;
    vinculaValores(q, valores);
    q.open();
    if (q.eof())
        return std::nullopt;
    // A column that is selected but not listed in colunas does not reach the map. With an empty
    // colunas the map is empty, but the optional still holds a value, and that is how a bare
    // existence test works.
    QVariantMap r;
    for (const QString& c : colunas)
        r.insert(c, q.fieldByName(c).value());
    return r;
}

// The plant's IPI situation as its register holds it: the code chosen when the register has it
// (plants keep "03" on two digits), else the code on three digits.
QString situacaoIpiCadastrada(const QString& codigo)
{
    // Existence test: no columns are asked for, so a hit gives an empty map inside a filled
    // optional, which counts as true. With "03" in the register the code comes back as "03";
    // without it, the result of tresDigitos is returned unchecked.
    if (linhaGravacao(QStringLiteral("SELECT 1 UM FROM KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI = :CODIGO"),
                      {{QStringLiteral("CODIGO"), codigo}}, {}))
        return codigo;
    return GravacaoImportacao::tresDigitos(codigo);
}

// The type of taxation of the plant's IPI situation; none when the register lacks it.
std::optional<QVariantMap> tributacaoIpi(const QString& ipiPara)
{
    // The code goes through situacaoIpiCadastrada first, so a situation kept on two digits and one
    // kept on three are both found. An empty result means that neither form is registered, and
    // ipiTributado reads that as taxed.
    return linhaGravacao(QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO FROM KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI = :CODIGO"),
                         {{QStringLiteral("CODIGO"), situacaoIpiCadastrada(ipiPara)}}, {QStringLiteral("CODIGO_TIPO_TRIBUTACAO")});
}

// A situation missing from the register counts as taxed, so an unknown code keeps its rate and
// value instead of being zeroed. A registered one is taxed only when its type is 1.
bool ipiTributado(const std::optional<QVariantMap>& tributacao)
{
    return !tributacao || db::convert::toFloat(tributacao->value(QStringLiteral("CODIGO_TIPO_TRIBUTACAO"))) == 1;
}

} // namespace

// Works out the IPI of one row by its index, through valueAt, so the dataset's cursor stays where
// the caller left it. It applies the automatic-tax reasoning of gravaItem to a row that is not yet
// aggregated; a change to the IPI rule there has to be weighed here too.
double GravacaoImportacao::ipiGravadoLinha(const db::Query& itens, int linha) const
{
    const auto valor = [&](const char* campo) {
        // A dataset without the column gives an empty value here, where fieldByName would be asked
        // for a field that is not there.
        const db::Field* f = itens.findField(QLatin1String(campo));
        return f ? itens.valueAt(linha, f->index()) : QVariant();
    };
    const auto numero = [&](const char* campo) { return db::convert::toFloat(valor(campo)); };
    const double documento = numero("ValorIPI");
    const double aliquota = numero("AliquotaIPI");
    // The document's own IPI stands when taxes are not automatic, for a CT-e, when there is no
    // positive rate, or when the situation is not taxed. The register is read last, so rows
    // settled by the cheaper tests cost no query.
    if (!motor_.estado.vImpostoEntradaAutomatico || cte() || aliquota <= 0
        || !ipiTributado(tributacaoIpi(db::convert::toString(valor("IpiPara")))))
        return documento;
    // A zero base means the document gave none. It is rebuilt from the row's value, discount,
    // expenses and freight, the same four amounts gravaItem passes to baseCalculada.
    double base = numero("BaseCalculoIPI");
    if (base == 0)
        base = baseCalculada(numero("ProdutoValor"), numero("DescontoItem"), numero("DespesasAcessorias"), numero("ValorFrete"));
    return impostoCentavos(base, aliquota);
}

// Copies the chosen (PARA) tax codes and the ICMS ST figures from a row to the item's record. It
// expects the cursor to be on that row already. gravaItem calls it on the aggregated row.
void gravaTributacaoDePara(RegistroItemEntrada& r, db::Query& dePara)
{
    // One reduction feeds both the ICMS and the ICMS ST columns, since the row carries a single
    // ReducaoIcms.
    r.numero("REDUCAO_ICMS", numeroGravacao(dePara, "ReducaoIcms"));
    r.numero("ALIQUOTA_REDUCAO_ICMS_ST", numeroGravacao(dePara, "ReducaoIcms"));
    r.numero("CODIGO_NATUREZA_OPERACAO", apoioitens::numeroItem(textoGravacao(dePara, "CfopPara")));
    r.texto("CODIGO_SITUACAO_TRIBUTARIA", textoGravacao(dePara, "IcmsPara"));
    r.numero("ALIQUOTA_ICMS_ST", numeroGravacao(dePara, "AliquotaIcmsST"));
    r.numero("VALOR_ICMS_ST", numeroGravacao(dePara, "ValorIcmsST"));
    r.texto("SITUACAO_TRIBUTARIA_IPI", textoGravacao(dePara, "IpiPara"));
    // PIS and COFINS share one situation code: CofinsPara fills both columns, in line with the
    // DE_PARA memory, which keeps one table for the two taxes.
    r.texto("SITUACAO_TRIBUTARIA_PIS", textoGravacao(dePara, "CofinsPara"));
    r.texto("SITUACAO_TRIBUTARIA_COFINS", textoGravacao(dePara, "CofinsPara"));
}

// Gives the column list of an item's insert for one of three variants. The lists are built from
// one common list, so a column added there reaches all three unless it is taken out again below. A
// column paired with a fragment has its content fixed by the layout; the others expect a value in
// the record.
const LayoutItemEntrada& layoutItemImportacao(ColunasItemImportacao colunas)
{
    const auto layout = [](ColunasItemImportacao c) {
        using C = LayoutItemEntrada::Coluna;
        // The fragment is static because the layouts built from it are static as well and live
        // beyond this lambda's call.
        static constexpr db::SqlFragment zero("0");
        // PorCategoria differs from the other two in three columns: DESTACA_IPI_BASE_CALCULO_ICMS
        // comes from the material instead of zero, and the PIS and COFINS release flags are fixed
        // at zero. gravaItem sets those two flags only for PorTributacao, so the two places must
        // change together.
        const bool porCategoria = c == ColunasItemImportacao::PorCategoria;
        std::vector<C> r{
            C{"SEQUENCIAL_ITEM_ENTRADA"}, C{"CODIGO_MATERIAL"}, C{"SEQUENCIAL_NOTA_ENTRADA"}, C{"SEQUENCIAL_NOTA_SAIDA"},
            C{"CODIGO_ALMOXARIFADO"}, C{"APLICACAO_DIRETA"}, C{"CODIGO_UNIDADE_MEDIDA"}, C{"UNIDADE_ENTRADA"}, C{"VALOR_MERCADORIA"},
            C{"VALOR_TOTAL"}, C{"QUANTIDADE"}, C{"QUANTIDADE_CONVERSAO"}, C{"QUANTIDADE_UND"}, C{"VALOR_UNITARIO"}, C{"VALOR_UNITARIO_ITEM"},
            C{"VALOR_IPI"}, C{"ALIQUOTA_IPI_NFE"}, C{"BASE_CALCULO_IPI"}, C{"IPI"}, C{"CREDITA_IPI"}, C{"VALOR_IPI_NFE"}, C{"ICMS"},
            C{"ALIQUOTA_ICMS_NFE"}, C{"VALOR_ICMS_NFE"}, C{"CREDITA_ICMS"}, C{"CREDITA_ICMS_ST"}, C{"BASE_CALCULO_ICMS"},
            C{"QUANTIDADE_CAIXA"}, C{"REDUCAO_ICMS"}, C{"ALIQUOTA_REDUCAO_ICMS_ST"}, C{"CODIGO_NATUREZA_OPERACAO"},
            C{"CODIGO_SITUACAO_TRIBUTARIA"}, C{"BASE_CALCULO_ICMS_ST"}, C{"ALIQUOTA_ICMS_ST"}, C{"VALOR_ICMS_ST"},
            C{"SITUACAO_TRIBUTARIA_IPI"}, C{"SITUACAO_TRIBUTARIA_PIS"}, C{"SITUACAO_TRIBUTARIA_COFINS"}, C{"FORMATO_ICMS_ST_RETIDO"},
            C{"BASE_CALCULO_ICMS_ST_RETIDO"}, C{"ALIQUOTA_ICMS_ST_RETIDO"}, C{"ALIQUOTA_RED_ICMS_ST_RETIDO"}, C{"VALOR_ICMS_ST_RETIDO"},
            C{"ALIQUOTA_PIS"}, C{"ALIQUOTA_COFINS"}, C{"ALIQUOTA_PERCENTUAL_PIS"}, C{"ALIQUOTA_PERCENTUAL_COFINS"}, C{"VALOR_PIS_NFE"},
            C{"VALOR_COFINS_NFE"}, C{"CREDITA_PIS"}, C{"CREDITA_COFINS"}, C{"BASE_CALCULO_PIS"}, C{"BASE_CALCULO_COFINS"},
            C{"DESCONTO_NOTA", zero}, C{"VALOR_DESCONTO_ITEM"}, C{"DESPESAS_ACESSORIAS"}, C{"VALOR_FRETE"}, C{"LIBERADO_VALOR_ICMS_NFE"},
            C{"LIBERADO_VALOR_IPI_NFE"}, C{"LIBERADO_VALOR_ISS"}, C{"ID_PARAMETRO_IMP_ENT_ICMS"}, C{"ID_PARAMETRO_IMP_ENT_IPI"},
            C{"ID_PARAMETRO_IMP_ENT_PISCOFINS"}, C{"CODIGO_TIPO_CREDITO", inbound::kTipoCreditoDaNatureza},
            C{"CODIGO_BASE_CREDITO", inbound::kBaseCreditoDaNatureza},
            porCategoria ? C{"DESTACA_IPI_BASE_CALCULO_ICMS", inbound::kDestacaIpiDoMaterial} : C{"DESTACA_IPI_BASE_CALCULO_ICMS", zero},
            C{"PERCENTUAL_DESCONTO", zero}, C{"PERCENTUAL_ACRESCIMO", zero}, C{"VALOR_DESCONTO", zero}, C{"VALOR_ACRESCIMO", zero},
            C{"PERCENTUAL_DESCONTO_ITEM", zero}, C{"ACRESCIMO_NOTA", zero}, C{"CREDITO_PRESUMIDO_PIS_COFINS", zero},
            C{"BASE_CALCULO_ISS", zero}, C{"ALIQUOTA_ISS", zero}, C{"VALOR_ISS", zero}, C{"TRIBUTACAO_ALTERADA_MANUAL", zero},
            C{"NUMERO_PARCELA_CIAP_BEM", zero}, C{"VALOR_ORIGINAL_CIAP_BEM", zero}, C{"DESPESAS_ADUANEIRAS", zero},
            C{"BASE_CALCULO_IMPORTACAO", zero}, C{"VALOR_IMPOSTO_IMPORTACAO", zero}, C{"IOF", zero},
            porCategoria ? C{"LIBERADO_VALOR_PIS_NFE", zero} : C{"LIBERADO_VALOR_PIS_NFE"},
            porCategoria ? C{"LIBERADO_VALOR_COFINS_NFE", zero} : C{"LIBERADO_VALOR_COFINS_NFE"},
        };
        // The first generation starts from the same list as PorTributacao, because porCategoria is
        // false for it, and then loses ten columns.
        if (c == ColunasItemImportacao::PrimeiraGeracao) {
            // Neither remittance note, box quantity, retained ST nor entry tax rule: the table's defaults.
            static const std::string_view semElas[] = {
                "SEQUENCIAL_NOTA_SAIDA",       "QUANTIDADE_CAIXA",          "FORMATO_ICMS_ST_RETIDO",
                "BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO",   "ALIQUOTA_RED_ICMS_ST_RETIDO",
                "VALOR_ICMS_ST_RETIDO",        "ID_PARAMETRO_IMP_ENT_ICMS", "ID_PARAMETRO_IMP_ENT_IPI",
                "ID_PARAMETRO_IMP_ENT_PISCOFINS"};
            // The names are compared as text. A name misspelt in semElas would match nothing and
            // leave its column in the insert without any error.
            std::erase_if(r, [](const C& col) { return std::find(std::begin(semElas), std::end(semElas), col.nome) != std::end(semElas); });
        }
        return LayoutItemEntrada(r);
    };
    // All three layouts are built together on the first call and kept for the life of the program,
    // so the returned reference stays valid and later calls cost only the switch.
    static const LayoutItemEntrada porCategoria = layout(ColunasItemImportacao::PorCategoria),
                                   porTributacao = layout(ColunasItemImportacao::PorTributacao),
                                   primeira = layout(ColunasItemImportacao::PrimeiraGeracao);
    // The last case breaks out to the final return, so each path returns a layout while the switch
    // still names every variant. There is no default, which lets the compiler warn when a new
    // variant is added and forgotten here.
    switch (colunas) {
    case ColunasItemImportacao::PorCategoria: return porCategoria;
    case ColunasItemImportacao::PorTributacao: return porTributacao;
    case ColunasItemImportacao::PrimeiraGeracao: break;
    }
    return primeira;
}

// Reads the grouping flag as text: "true" in any case or "1", with or without spaces around it,
// means grouped. Anything else, an empty field included, means a plain row.
bool itemAgrupado(db::Query& itens)
{
    const QString v = itens.fieldByName(QStringLiteral("AgruparMaterial")).asString().trimmed().toLower();
    return v == QLatin1String("true") || v == QLatin1String("1");
}

// ---------------------------------------------------------------------------------------------
// 25: supplier-code memory

void GravacaoImportacao::gravaMaterialFornecedor()
{
    // Each document row links its supplier's code to the chosen material. Later rows see what
    // earlier ones wrote: with no link yet, two rows of one material with codes A1 and B2 first
    // insert A1 and then change it to B2.
    db::Query& itens = motor_.tabelas.RxMemoryData;
    const double fornecedor = motor_.estado.codFornec;
    for (itens.first(); !itens.eof(); itens.next()) {
        const QString de = textoGravacao(itens, "ProdutoDe");
        // A code without a digit is not remembered.
        if (core::somenteNumeros(de).isEmpty())
            continue;
        const QVariant material = dbpackages::SO_NUMERO(textoGravacao(itens, "ProdutoPara"));
        // A chosen code without digits comes back null and is searched as material 0 instead of
        // stopping the loop.
        const double codigoMaterial = material.isNull() ? 0 : material.toString().toDouble();
        db::Query busca(baseItensGravacao());
        // The order by sequence makes the first row the same one on each run. Without it, a
        // material with several codes for this supplier could have a different row rewritten each
        // time.
        busca.sql() << "SELECT MF.CODIGO_MATERIAL_FORNECEDOR, M.NOME FROM KAVRO_MAT.MATERIAL_FORNECEDOR MF"
                    << "  JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = MF.CODIGO_MATERIAL"
                    << " WHERE MF.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND MF.CODIGO_MATERIAL = :CODIGO_MATERIAL"
                    << " ORDER BY MF.SEQUENCIAL_MATERIAL_FORNECEDOR, MF.CODIGO_MATERIAL_FORNECEDOR";
        busca.paramByName("CODIGO_FORNECEDOR").setAsFloat(fornecedor);
        busca.paramByName("CODIGO_MATERIAL").setAsFloat(codigoMaterial);
        busca.open();
        // Three outcomes: a first row that already carries the code is left alone, one with
        // another code is offered the new one, and with no row at all the insert below creates the
        // link.
        if (!busca.eof()) {
            const QString atual = busca.fieldByName(QStringLiteral("CODIGO_MATERIAL_FORNECEDOR")).asString();
            if (atual == de)
                continue;
            // The first row takes the supplier's code as the document writes it (the mapping finds the
            // material by that text), unless another row already carries it.
            db::Query altera(baseItensGravacao());
            // The test on :ATUAL limits the change to the code just read. If the link has rows A1
            // and B2 and the document says B2, NOT EXISTS makes the update touch no row, so both
            // codes survive and B2 is not doubled.
            altera.sql() << "UPDATE KAVRO_MAT.MATERIAL_FORNECEDOR SET CODIGO_MATERIAL_FORNECEDOR = :NOVO"
                         << " WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND CODIGO_MATERIAL = :CODIGO_MATERIAL"
                         << "   AND CODIGO_MATERIAL_FORNECEDOR = :ATUAL"
                         << "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.MATERIAL_FORNECEDOR O WHERE O.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"
                         << "                   AND O.CODIGO_MATERIAL = :CODIGO_MATERIAL AND O.CODIGO_MATERIAL_FORNECEDOR = :NOVO)";
            altera.paramByName("NOVO").setAsString(de);
            altera.paramByName("CODIGO_FORNECEDOR").setAsFloat(fornecedor);
            altera.paramByName("CODIGO_MATERIAL").setAsFloat(codigoMaterial);
            altera.paramByName("ATUAL").setAsString(atual);
            altera.execSql();
            continue;
        }
        db::Query insere(baseItensGravacao());
        // The unit is read from the material's own record inside the insert, not from the
        // document, whose unit may be the supplier's.
        insere.sql() << "INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (SEQUENCIAL_MATERIAL_FORNECEDOR, CODIGO_FORNECEDOR, CODIGO_MATERIAL, DESCRICAO,"
                     << "  CODIGO_UNIDADE_MEDIDA, CODIGO_MATERIAL_FORNECEDOR)"
                     << " VALUES (:SEQUENCIAL_MATERIAL_FORNECEDOR, :CODIGO_FORNECEDOR, :CODIGO_MATERIAL, :DESCRICAO,"
                     << "  (SELECT M.CODIGO_UNIDADE_MEDIDA FROM KAVRO_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL), :CODIGO_MATERIAL_FORNECEDOR)";
        insere.paramByName("SEQUENCIAL_MATERIAL_FORNECEDOR").setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_MAT.SQ_MATERIAL_FORNECEDOR")));
        insere.paramByName("CODIGO_FORNECEDOR").setAsFloat(fornecedor);
        insere.paramByName("CODIGO_MATERIAL").setAsFloat(apoioitens::numeroItem(textoGravacao(itens, "ProdutoPara")));
        insere.paramByName("DESCRICAO").setAsString(textoGravacao(itens, "DescricaoProdutoPara"));
        insere.paramByName("CODIGO_MATERIAL_FORNECEDOR").setAsString(de);
        insere.execSql();
    }
}

// ---------------------------------------------------------------------------------------------
// 26: aggregation

void GravacaoImportacao::agregaItens()
{
    // Turns the document's rows into invoice items, one aggregated row for each run of rows with
    // the same material and remittance note. Amounts are added up, while rates and codes are taken
    // from a single row. gravaItens later reads the result, so this has to run first.
    db::Query& itens = motor_.tabelas.RxMemoryData;
    db::MemDataset& agregados = motor_.tabelas.RxMemoryDataAux;
    EstadoImportacao& e = motor_.estado;
    const auto& categoriaLida = motor_.categoria().q_CategoriaEntrada();
    const GeracaoImportacao& geracao = motor_.geracao();
    const bool naDevolucao = geracao.quantidadeExigidaNaDevolucao();
    // Quantity is demanded when no category was read. Otherwise it is waived for a complement
    // note, and for a return unless the generation demands it there. For example devolucao 1 with
    // nota_complemento 0 is checked only if naDevolucao is true.
    const bool exigeQuantidade =
        !categoriaLida || ((naDevolucao || categoriaLida->devolucao == 0) && categoriaLida->nota_complemento == 0);
    const bool automatico = e.vImpostoEntradaAutomatico;
    // The values are checked before the sort and before the aggregated rows are emptied or filled,
    // so a refusal here leaves the previous aggregation as it was.
    confereValoresItens(itens);
    // A group ends when the material changes from one row to the next, so rows of the same
    // material must lie together. Without this sort a material that appears twice in the document,
    // apart, would become two items.
    itens.sortOnFields(QStringLiteral("ProdutoPara;AgruparMaterial"));
    agregados.close();
    agregados.open();
    // gravaObjetosCusto falls back on this warehouse, so it starts from zero here. It ends up as
    // the last warehouse read over all the groups, not the warehouse of one given item.
    almoxarifadoLembrado_ = 0;
    motor_.tela.btnVisualizaRegrasImpostosVisivel = automatico;

    // Amounts that are added over the group's rows. The rates in the next list must stay out of
    // it: two rows at 18 are still one item at 18, not at 36.
    static const char* const kSomas[] = {"BaseCalculoIcmsST", "ValorIcmsST", "BaseCalculoIPI", "ValorIPI", "BaseCalculoPIS",
                                         "BaseCalculoCofins", "ValorPIS", "ValorCofins", "BaseCalculoIcms", "ValorIcms",
                                         "DescontoItem", "DespesasAcessorias", "BASE_CALCULO_ICMS_ST_RETIDO", "VALOR_ICMS_ST_RETIDO",
                                         "ValorFrete"};
    static const char* const kAliquotas[] = {"AliquotaIPI", "AliquotaPis", "AliquotaCofins", "AliquotaIcms", "AliquotaIcmsST"};

    itens.first();
    while (!itens.eof()) {
        const double material = apoioitens::numeroItem(textoGravacao(itens, "ProdutoPara"));
        const QVariant remessa = valorGravacao(itens, "SequencialNotaSaida");
        // Compares the current row with the material and remittance note captured from the group's
        // first row. Both are compared as numbers, so differences in how the text is written do
        // not split a group.
        auto mesmoGrupo = [&] {
            return apoioitens::numeroItem(textoGravacao(itens, "ProdutoPara")) == material
                && db::convert::toFloat(valorGravacao(itens, "SequencialNotaSaida")) == db::convert::toFloat(remessa);
        };
        // Cleared for each group, so that one without a format of its own does not inherit the
        // previous group's.
        e.FormatoIcmsStRetido = QVariant();
        // Tested before the append, so a refusal leaves no half-filled row for this group. Grouped
        // rows are excused, since their quantity is settled in the loop below.
        if (exigeQuantidade && numeroGravacao(itens, "QuantidadeConvertida") == 0 && !itemAgrupado(itens)) {
            const QString texto = QStringLiteral("Atenção! Existem itens sem quantidade informada!\r\nPara gravar o item é necessário que a "
                                                 "quantidade esteja preenchida! Por Favor Verifique os itens!");
            if (naDevolucao)
                paraComMensagemItens(texto);
            throw Error(texto);
        }
        agregados.append();
        auto poe = [&](const char* campo, const QVariant& v) { agregados.fieldByName(QLatin1String(campo)).setValue(v); };
        // These fields come from the group's first row. QuantidadeConvertida is written again
        // after the loop with the group's total; the others stay as copied here.
        for (const char* c : {"id_item", "ProdutoDescricao", "DescricaoProdutoPara", "FatorConversao", "QuantidadeConvertida", "QuantidadeCompra",
                              "AplicacaoDireta", "QtdeCxPc"})
            poe(c, valorGravacao(itens, c));
        // Written with format 'f' and no decimals, because the default format would turn 1234567
        // into 1.23457e+06, which could not be read back as the same material.
        poe("ProdutoPara", QString::number(material, 'f', 0));
        if (automatico) {
            for (const char* c : {"id_parametro_imp_ent_ICMS", "id_parametro_imp_ent_IPI", "id_parametro_imp_ent_PISCOFINS"})
                poe(c, valorGravacao(itens, c));
            // The retained ST's format of the group's first row, as its rule ids.
            e.FormatoIcmsStRetido = valorGravacao(itens, "FORMATO_ICMS_ST_RETIDO");
        }
        // The remittance note is stored only under this flag. gravaItem tests the same flag before
        // it reads the field.
        if (e.vRealizaApontamentoRetornoNotaRemessa == 1)
            poe("SequencialNotaSaida", remessa);

        QHash<QString, double> somas, aliquotas;
        double valor = 0, quantidade = 0, convertida = 0, somaAliquotaSt = 0;
        // A CT-e keeps the rates of the group's first row, taken here before the loop; other
        // documents end with those of the last row. With ICMS rates 12 and then 7 in one group,
        // the CT-e item gets 12 and any other document's item gets 7.
        if (cte()) {
            for (const char* c : {"AliquotaIPI", "AliquotaPis", "AliquotaCofins", "AliquotaIcms"})
                aliquotas[QLatin1String(c)] = numeroGravacao(itens, c);
            somaAliquotaSt += numeroGravacao(itens, "AliquotaIcmsST");
        }
        QVariant reducao, aliquotaStRetido, reducaoStRetido;
        // This loop also advances the outer one: when it ends, the cursor is on the next group's
        // first row, and a further next() outside would lose that row. The end is tested before
        // mesmoGrupo, which reads fields of the current row.
        for (; !itens.eof() && mesmoGrupo(); itens.next()) {
            valor += numeroGravacao(itens, "ProdutoValor");
            if (itemAgrupado(itens)) {
                // A grouped row's quantity replaces the running one instead of adding to it, while
                // its value is still added. Two grouped rows of value 50 and quantity 8 give value
                // 100 and quantity 8; as plain rows they would give quantity 16.
                quantidade = numeroGravacao(itens, "ProdutoQtde");
                convertida = numeroGravacao(itens, "QuantidadeConvertida");
                // A grouped row without a warehouse leaves the one already found in the group. The
                // units below follow the same rule, with empty text in place of zero.
                if (numeroGravacao(itens, "CodigoAlmoxarifado") > 0) {
                    poe("CodigoAlmoxarifado", valorGravacao(itens, "CodigoAlmoxarifado"));
                    almoxarifadoLembrado_ = numeroGravacao(itens, "CodigoAlmoxarifado");
                }
                for (const char* c : {"UnidadeMedida", "UnidadeMaterial", "UnidadeEstoque"})
                    if (!textoGravacao(itens, c).isEmpty())
                        poe(c, valorGravacao(itens, c));
            } else {
                quantidade += numeroGravacao(itens, "ProdutoQtde");
                convertida += numeroGravacao(itens, "QuantidadeConvertida");
                poe("CodigoAlmoxarifado", valorGravacao(itens, "CodigoAlmoxarifado"));
                almoxarifadoLembrado_ = numeroGravacao(itens, "CodigoAlmoxarifado");
                // The last plain row decides the units and the four tax codes. Grouped rows do not
                // supply tax codes, just as gravaConversoesDePara does not remember theirs.
                for (const char* c : {"UnidadeMedida", "UnidadeMaterial", "UnidadeEstoque", "CfopPara", "IcmsPara", "CofinsPara", "IpiPara"})
                    poe(c, valorGravacao(itens, c));
            }
            if (!cte())
                for (const char* c : kAliquotas)
                    aliquotas[QLatin1String(c)] = numeroGravacao(itens, c);
            // Kept as variants, not numbers, so a null in the last row stays null in the
            // aggregated one.
            reducao = valorGravacao(itens, "ReducaoIcms");
            aliquotaStRetido = valorGravacao(itens, "ALIQUOTA_ICMS_ST_RETIDO");
            reducaoStRetido = valorGravacao(itens, "ALIQUOTA_RED_ICMS_ST_RETIDO");
            // The freight of every row of the group is the item's (not only the last row's).
            for (const char* c : kSomas)
                somas[QLatin1String(c)] += numeroGravacao(itens, c);
        }
        // The ST rate goes in after the loop, because the loop leaves the rates alone for a CT-e.
        if (cte())
            aliquotas[QStringLiteral("AliquotaIcmsST")] = somaAliquotaSt;
        poe("ProdutoValor", valor);
        poe("ProdutoQtde", quantidade);
        poe("QuantidadeConvertida", convertida);
        for (const char* c : kAliquotas)
            poe(c, aliquotas.value(QLatin1String(c)));
        poe("ReducaoIcms", reducao);
        poe("ALIQUOTA_ICMS_ST_RETIDO", aliquotaStRetido);
        poe("ALIQUOTA_RED_ICMS_ST_RETIDO", reducaoStRetido);
        for (const char* c : kSomas)
            poe(c, somas.value(QLatin1String(c)));
        // With automatic taxes the format is the one read from the group's first row. Otherwise it
        // follows from the sums: 1 when the group carries any positive ICMS ST, null when it does
        // not.
        if (automatico)
            poe("FORMATO_ICMS_ST_RETIDO", e.FormatoIcmsStRetido);
        else
            poe("FORMATO_ICMS_ST_RETIDO", somas.value(QStringLiteral("ValorIcmsST")) > 0 ? QVariant(1) : QVariant());
        const double pis = somas.value(QStringLiteral("ValorPIS"));
        const double cofins = somas.value(QStringLiteral("ValorCofins"));
        const double aliqPis = aliquotas.value(QStringLiteral("AliquotaPis"));
        const double aliqCofins = aliquotas.value(QStringLiteral("AliquotaCofins"));
        const bool comoEstao = geracao.pisCofinsSomadosComoEstao();
        // A document may give a rate and leave the value at zero; the value is then worked out
        // from the summed base. A value that was given is kept, and a generation that takes the
        // sums as they are skips the calculation. COFINS below follows the same rule.
        poe("ValorPIS", !comoEstao && pis == 0 && aliqPis > 0 ? impostoCentavos(somas.value(QStringLiteral("BaseCalculoPIS")), aliqPis) : pis);
        poe("ValorCofins",
            !comoEstao && cofins == 0 && aliqCofins > 0 ? impostoCentavos(somas.value(QStringLiteral("BaseCalculoCofins")), aliqCofins) : cofins);
        // The price for the document's own quantity: rows of 60 and 40 with quantities 3 and 2
        // give 100 / 5 = 20. gravaItem divides by the converted quantity for a separate column. A
        // zero quantity gives 0 instead of a division by zero.
        poe("ProdutoUnitario", quantidade > 0 ? valor / quantidade : 0);
        agregados.post();
    }
}

// ---------------------------------------------------------------------------------------------
// 27: unit conversions and DE_PARA memory

void GravacaoImportacao::gravaDePara(const char* tabela, const char* sequencia, const char* chave, const char* de, const char* para,
                                     const QString& codigoDe, const QString& codigoPara)
{
    // Identifiers of the fixed list of the four tables only.
    db::Query existe(baseItensGravacao());
    // Remembers, for the current category, that the document's code codigoDe becomes codigoPara.
    // The key is the category with the DE code, so a later row with the same DE and another PARA
    // overwrites the earlier choice. Table and column names go into the text because they cannot
    // be bound; the codes are bound.
    existe.sql() << QStringLiteral("SELECT 1 UM FROM %1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA AND %2 = :DE")
                        .arg(QLatin1String(tabela), QLatin1String(de));
    existe.paramByName("CATEGORIA").setAsFloat(categoria());
    existe.paramByName("DE").setAsString(codigoDe);
    existe.open();
    db::Query grava(baseItensGravacao());
    if (!existe.eof()) {
        grava.sql() << QStringLiteral("UPDATE %1 SET %2 = :PARA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA AND %3 = :DE")
                           .arg(QLatin1String(tabela), QLatin1String(para), QLatin1String(de));
    } else {
        grava.sql() << QStringLiteral("INSERT INTO %1 (%2, SEQUENCIAL_CATEGORIA_ENTRADA, %3, %4) VALUES (:ID, :CATEGORIA, :DE, :PARA)")
                           .arg(QLatin1String(tabela), QLatin1String(chave), QLatin1String(de), QLatin1String(para));
        // Bound in this branch alone, as the UPDATE has no :ID. It also means a sequence number is
        // spent only when a row is really added.
        grava.paramByName("ID").setAsFloat(core::proximoValorSequencia(QLatin1String(sequencia)));
    }
    // Both statements use these three names, so they are bound once for either branch.
    grava.paramByName("CATEGORIA").setAsFloat(categoria());
    grava.paramByName("DE").setAsString(codigoDe);
    grava.paramByName("PARA").setAsString(codigoPara);
    grava.execSql();
}

// Walks the document's rows, not the aggregated ones, because the DE codes and the unit as the
// document wrote it exist only there. For each row it saves the unit's conversion factor and then
// the tax code choices.
void GravacaoImportacao::gravaConversoesDePara()
{
    db::Query& itens = motor_.tabelas.RxMemoryData;
    const bool comoDocumento = motor_.geracao().unidadeConversaoComoDocumento();
    for (itens.first(); !itens.eof(); itens.next()) {
        const QString lida = textoGravacao(itens, "UnidadeMedida");
        // The unit is part of the look-up key. Outside the generation that keeps the document's
        // writing, "kg" and "KG" become one conversion instead of two.
        const QString unidade = comoDocumento ? lida : lida.toUpper();
        if (!unidade.isEmpty()) {
            const double material = apoioitens::numeroItem(textoGravacao(itens, "ProdutoPara"));
            const auto conversao = linhaGravacao(QStringLiteral("SELECT UNIDADE_DEFAULT FROM KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO"
                                                                " WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL AND UNIDADE = :UNIDADE"),
                                                 {{QStringLiteral("CODIGO_MATERIAL"), material}, {QStringLiteral("UNIDADE"), unidade}},
                                                 {QStringLiteral("UNIDADE_DEFAULT")});
            db::Query grava(baseItensGravacao());
            // A new conversion enters with UNIDADE_DEFAULT at 0, so an import cannot make a unit
            // the material's default. For a unit that is already the default, the update's
            // condition matches no row and the factor stays.
            if (!conversao)
                grava.sql() << "INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR, UNIDADE_DEFAULT)"
                            << " VALUES (:CODIGO_MATERIAL, :UNIDADE, :FATOR, 0)";
            else
                // The default unit's factor is never changed.
                grava.sql() << "UPDATE KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO SET FATOR = :FATOR"
                            << " WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL AND UNIDADE = :UNIDADE AND COALESCE(UNIDADE_DEFAULT, 0) <> 1";
            grava.paramByName("CODIGO_MATERIAL").setAsFloat(material);
            grava.paramByName("UNIDADE").setAsString(unidade);
            db::Param& fator = grava.paramByName("FATOR");
            // The type is set before the value so that an empty FatorConversao still goes to the
            // database as a null number.
            fator.setDataType(db::FieldType::Float);
            fator.setValue(valorGravacao(itens, "FatorConversao"));
            executaValoresConferidos(grava, QStringLiteral("da conversão de %1 do material %2").arg(unidade, QString::number(material, 'f', 0)));
        }
        // Placed after the conversion on purpose: a grouped row still teaches its unit's factor,
        // but its tax codes are not remembered.
        if (itemAgrupado(itens))
            continue;
        gravaDePara("KAVRO_MAT.DEPARA_NATUREZA_OPERACAO", "KAVRO_MAT.SQ_DEPARA_NATUREZA_OPERACAO", "ID_DEPARA_NATUREZA_OPERACAO",
                    "CODIGO_NATUREZA_OPERACAO_DE", "CODIGO_NATUREZA_OPERACAO_PARA", textoGravacao(itens, "CfopDe"), textoGravacao(itens, "CfopPara"));
        // An empty ICMS code is remembered under "000", so such rows share one key. The COFINS
        // code below is treated differently: when it is empty, nothing is remembered.
        const QString icmsDe = textoGravacao(itens, "IcmsDe");
        gravaDePara("KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA", "KAVRO_MAT.SQ_DEPARA_SITUACAO_TRIBUTARIA", "ID_DEPARA_ST", "CODIGO_ST_DE",
                    "CODIGO_ST_PARA", icmsDe.isEmpty() ? QStringLiteral("000") : icmsDe, textoGravacao(itens, "IcmsPara"));
        // The IPI DE key as the mapping reads it ("049" for an empty code).
        gravaDePara("KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI", "KAVRO_MAT.SQ_DEPARA_ST_IPI", "ID_DEPARA_ST_IPI", "CODIGO_SITUACAO_IPI_DE",
                    "CODIGO_SITUACAO_IPI_PARA", chaveIpiDe(textoGravacao(itens, "IpiDe")), situacaoIpiCadastrada(textoGravacao(itens, "IpiPara")));
        const QString cofinsDe = textoGravacao(itens, "CofinsDe");
        if (!cofinsDe.isEmpty())
            gravaDePara("KAVRO_MAT.DEPARA_ST_PIS_COFINS", "KAVRO_MAT.SQ_DEPARA_ST_PIS_COFINS", "ID_DEPARA_ST_PIS_COFINS", "CODIGO_ST_PIS_COFINS_DE",
                        "CODIGO_ST_PIS_COFINS_PARA", cofinsDe, textoGravacao(itens, "CofinsPara"));
    }
}

// ---------------------------------------------------------------------------------------------
// 28: invoice items

void GravacaoImportacao::gravaItens()
{
    // Each aggregated row becomes one invoice item. gravaItem works on the current row and edits
    // it in place, so it must not move the cursor or this loop would skip or repeat items.
    db::Query& agregados = motor_.tabelas.RxMemoryDataAux;
    int numero = 0;
    // Emptied here and filled by gravaItem, so that gravaObjetosCusto finds the keys of this save
    // and not those of an earlier one.
    itemDoMaterial_.clear();
    const int total = agregados.recordCount();
    for (agregados.first(); !agregados.eof(); agregados.next()) {
        motor_.informaProgresso(QStringLiteral("gravando os itens"), numero + 1, total);
        gravaItem(++numero);
    }
}

// Writes one item from the aggregated row under the cursor: checks first, then the tax situations,
// the ICMS under automatic rules, the record column by column, and last the insert. Recomputed
// taxes also go back to the aggregated row. The order matters, as later blocks read what earlier
// ones wrote there.
void GravacaoImportacao::gravaItem(int numero)
{
    db::Query& a = motor_.tabelas.RxMemoryDataAux;
    EstadoImportacao& e = motor_.estado;
    const bool automatico = e.vImpostoEntradaAutomatico;
    // The key is taken before the insert because the ICMS calculation and the map used by the cost
    // objects both need it.
    const double chaveItem = core::proximoValorSequencia(QStringLiteral("KAVRO_MAT.SQ_ITEM_ENTRADA"));
    const double material = apoioitens::numeroItem(textoGravacao(a, "ProdutoPara"));
    // A refusal has shown its message: the wrapped error repeats it.
    if (!motor_.itens().validaAlmoxarifado(material, numeroGravacao(a, "CodigoAlmoxarifado")))
        throw Error(RegrasItensImportacao::textoAlmoxarifadoNaoPermitido(material, numeroGravacao(a, "CodigoAlmoxarifado")));
    if (const QString recusa = motor_.itens().recusaUnidadeMedida(textoGravacao(a, "UnidadeMaterial")); !recusa.isEmpty())
        throw Error(recusa);
    // Noted for gravaObjetosCusto, which knows a cost row's material but not the item it belongs
    // to.
    itemDoMaterial_.insert(material, {chaveItem, numeroGravacao(a, "CodigoAlmoxarifado")});

    const double valor = numeroGravacao(a, "ProdutoValor");
    const double desconto = numeroGravacao(a, "DescontoItem");
    const double mercadoria = valor - desconto;
    // The base used wherever the document gave none: IPI, ICMS, PIS and COFINS all fall back on
    // this same figure when theirs is zero, except on a CT-e.
    const double base = baseCalculada(valor, desconto, numeroGravacao(a, "DespesasAcessorias"), numeroGravacao(a, "ValorFrete"));

    // The taxes' situation codes.
    const auto ipi = tributacaoIpi(textoGravacao(a, "IpiPara"));
    const auto icms = linhaGravacao(QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO"
                                                   " FROM KAVRO_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :CODIGO"),
                                    {{QStringLiteral("CODIGO"), tresDigitos(textoGravacao(a, "IcmsPara"))}},
                                    {QStringLiteral("CODIGO_TIPO_TRIBUTACAO"), QStringLiteral("SUBSTITUICAO_TRIBUTARIA")});
    // The second generation's columns: the credits follow the taxation, not the category.
    const bool pelaTributacao = motor_.geracao().colunasItemPelaTributacao();
    // The category variant also reads INCIDE_CUSTO_MEDIO, which decides the credit further down.
    // Its join means that a company missing from EMPRESA gives no row at all, the same result as
    // an unregistered code.
    const auto pisCofins = pelaTributacao
                             ? linhaGravacao(QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO FROM KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"
                                                            " WHERE CODIGO_SITUACAO_PIS_COFINS = :CODIGO"),
                                             {{QStringLiteral("CODIGO"), textoGravacao(a, "CofinsPara")}},
                                             {QStringLiteral("CODIGO_TIPO_TRIBUTACAO"), QStringLiteral("TRIBUTADO_ALIQUOTA_ZERO")})
                             : linhaGravacao(
        QStringLiteral("SELECT S.CODIGO_TIPO_TRIBUTACAO, S.TRIBUTADO_ALIQUOTA_ZERO, S.INCIDE_CUSTO_MEDIO"
                       " FROM KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS S JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = :CODIGO_EMPRESA"
                       " WHERE S.CODIGO_SITUACAO_PIS_COFINS = :CODIGO"),
        {{QStringLiteral("CODIGO"), textoGravacao(a, "CofinsPara")}, {QStringLiteral("CODIGO_EMPRESA"), motor_.contexto.CodigoEmpresa}},
        {QStringLiteral("CODIGO_TIPO_TRIBUTACAO"), QStringLiteral("TRIBUTADO_ALIQUOTA_ZERO"), QStringLiteral("INCIDE_CUSTO_MEDIO")});
    // Without a row the answer is 0, so each comparison with 1 fails. Where a missing register
    // must count as taxed, the optional itself has to be tested as well, as the next line does.
    auto numeroDe = [](const std::optional<QVariantMap>& l, const char* c) { return l ? db::convert::toFloat(l->value(QLatin1String(c))) : 0; };
    const bool icmsTributado = !icms || numeroDe(icms, "CODIGO_TIPO_TRIBUTACAO") == 1;

    // Automatic taxes: the item's ICMS computed with its IPI and CFOP, into the aggregated row.
    if (automatico) {
        double aliquota = numeroGravacao(a, "AliquotaIcms"), reducao = numeroGravacao(a, "ReducaoIcms"), baseIcms = 0, valorIcms = 0;
        double despesasItem = 0, descontoItem = 0;
        // The results come back through pointers to the locals above, which must therefore outlive
        // the call. The base and the ICMS value are used afterwards; the shares of expenses and
        // discount are received but not read.
        core::TDadosCalculoIcms d;
        d.valorDescontoItem = desconto;
        d.sequencialItemEntrada = chaveItem;
        d.sequencialNotaEntrada = novaChave;
        d.calculaValorIcms = 1;
        d.atualizaBase = 1;
        d.valorIcms = &valorIcms;
        d.despesasAcessoriasItem = &despesasItem;
        d.descontoNotaItem = &descontoItem;
        d.codigoTipoTributacao = icmsTributado ? 1 : 0;
        d.valorIpiBase = numeroGravacao(a, "ValorIPI");
        d.valorFrete = numeroGravacao(a, "ValorFrete");
        // The item's own expenses are wholly its share.
        d.totalNota = valor;
        // With no value there is no total over which to share the expenses, so they go in as zero.
        d.despesasAcessoriasNota = valor > 0 ? numeroGravacao(a, "DespesasAcessorias") : 0;
        d.valorMercadoria = mercadoria;
        core::calculaIcmsItemEntrada(aliquota, reducao, baseIcms, d);
        // The results are stored in the row, not in locals, because the ICMS block further down
        // reads BaseCalculoIcms and ValorIcms from it. Moving this calculation below that block
        // would save the document's figures.
        a.edit();
        a.fieldByName(QStringLiteral("BaseCalculoIcms")).setAsFloat(baseIcms);
        a.fieldByName(QStringLiteral("ValorIcms")).setAsFloat(valorIcms);
        a.post();
    }

    RegistroItemEntrada r(layoutItemImportacao(pelaTributacao ? ColunasItemImportacao::PorTributacao : ColunasItemImportacao::PorCategoria));
    auto f = [&](const char* nome, double v) { r.numero(nome, v); };
    auto s = [&](const char* nome, const QString& v) { r.texto(nome, v); };
    auto nuloOu = [&](const char* nome, const QVariant& v) { r.numeroOuNulo(nome, v); };
    f("SEQUENCIAL_ITEM_ENTRADA", chaveItem);
    f("CODIGO_MATERIAL", material);
    f("SEQUENCIAL_NOTA_ENTRADA", novaChave);
    // Zero stands for no remittance note and is saved as null, so the column does not point to a
    // note numbered 0.
    const double remessa = e.vRealizaApontamentoRetornoNotaRemessa == 1 ? numeroGravacao(a, "SequencialNotaSaida") : 0;
    nuloOu("SEQUENCIAL_NOTA_SAIDA", remessa == 0 ? QVariant() : QVariant(remessa));
    f("CODIGO_ALMOXARIFADO", numeroGravacao(a, "CodigoAlmoxarifado"));
    f("APLICACAO_DIRETA", numeroGravacao(a, "AplicacaoDireta"));
    s("CODIGO_UNIDADE_MEDIDA", textoGravacao(a, "UnidadeMaterial"));
    s("UNIDADE_ENTRADA", textoGravacao(a, "UnidadeEstoque"));
    f("VALOR_MERCADORIA", mercadoria);
    const double convertida = numeroGravacao(a, "QuantidadeConvertida");
    // In the second generation the quantities are written as they come, and only the unit value is
    // guarded against dividing by zero or less.
    if (pelaTributacao) {
        f("QUANTIDADE", convertida);
        f("QUANTIDADE_CONVERSAO", numeroGravacao(a, "ProdutoQtde"));
        f("QUANTIDADE_UND", retornaQtd(material, numeroGravacao(a, "ProdutoQtde"), convertida, textoGravacao(a, "UnidadeMaterial")));
        f("VALOR_UNITARIO", convertida <= 0 ? valor : valor / convertida);
    } else if (convertida <= 0) {
        // Without a converted quantity the three quantities are zeroed and the unit value is the
        // whole value. A value of 100 gives 5 with a converted quantity of 20, and 100 with 0.
        f("QUANTIDADE", 0);
        f("QUANTIDADE_CONVERSAO", 0);
        f("QUANTIDADE_UND", 0);
        f("VALOR_UNITARIO", valor);
    } else {
        f("QUANTIDADE", convertida);
        f("QUANTIDADE_CONVERSAO", numeroGravacao(a, "ProdutoQtde"));
        f("QUANTIDADE_UND", convertida);
        f("VALOR_UNITARIO", valor / convertida);
    }
    f("VALOR_UNITARIO_ITEM", numeroGravacao(a, "ProdutoUnitario"));

    // IPI
    const double valorIpiDocumento = numeroGravacao(a, "ValorIPI");
    double aliquotaIpiNfe = 0, baseIpi = 0;
    const bool tributado = ipiTributado(ipi);
    if (!tributado) {
        aliquotaIpiNfe = 0;
        baseIpi = 0;
    } else {
        aliquotaIpiNfe = numeroGravacao(a, "AliquotaIPI");
        // A CT-e takes the header's total as its base and does not write it back to the row. For
        // other documents a zero base is replaced by the calculated one, which is also stored in
        // the row.
        if (cte()) {
            baseIpi = valorTotalCabecalho_;
        } else {
            baseIpi = numeroGravacao(a, "BaseCalculoIPI");
            if (baseIpi == 0) {
                baseIpi = base;
                a.edit();
                a.fieldByName(QStringLiteral("BaseCalculoIPI")).setAsFloat(base);
                a.post();
            }
        }
        // One taxed item is enough to ask for the average cost. The flag is raised here and not
        // lowered again in this method; atualizaDadosCustoMedioUnitario does nothing while it is
        // false.
        e.geraCustoMedio = true;
    }
    f("ALIQUOTA_IPI_NFE", aliquotaIpiNfe);
    f("BASE_CALCULO_IPI", baseIpi);
    f("CREDITA_IPI", pelaTributacao ? (tributado ? 1 : 0) : e.V_Categoria_CreditaIPI);
    // This column keeps the document's rate even when the situation is not taxed, whereas
    // ALIQUOTA_IPI_NFE above is then zero.
    f("IPI", numeroGravacao(a, "AliquotaIPI"));
    // A positive rate replaces the document's IPI with one worked out from the base. For an
    // untaxed item, or with no rate, the document's value stands.
    double valorIpiNfe = valorIpiDocumento;
    if (aliquotaIpiNfe > 0)
        valorIpiNfe = impostoCentavos(baseIpi, aliquotaIpiNfe);
    f("VALOR_IPI_NFE", valorIpiNfe);
    // Under automatic taxes the line never carries the document's IPI: the item's IPI is the rule's,
    // so that the item's total and its unit cost hold the IPI its credit is taken from.
    const double valorIpi = automatico ? valorIpiNfe : valorIpiDocumento;
    // With goods at 180 after the discount and IPI at 18, the total written below is 198 for the
    // category columns and 180 for the second generation.
    f("VALOR_IPI", valorIpi);
    // The second generation never adds the IPI to the item's total.
    f("VALOR_TOTAL", mercadoria + (valorIpi > 0 && !pelaTributacao ? valorIpi : 0));

    // ICMS
    if (icms && !icmsTributado) {
        // Reached only for a situation that is registered and not taxed. An unregistered one goes
        // to the other branch and keeps its rate and value. The base is still written further down
        // in both cases.
        f("ICMS", 0);
        f("ALIQUOTA_ICMS_NFE", 0);
        f("VALOR_ICMS_NFE", 0);
    } else {
        f("ICMS", numeroGravacao(a, "AliquotaIcms"));
        f("ALIQUOTA_ICMS_NFE", numeroGravacao(a, "AliquotaIcms"));
        f("VALOR_ICMS_NFE", numeroGravacao(a, "ValorIcms"));
        e.geraCustoMedio = true;
    }
    // The second generation takes the credit from the situation: 0 when registered as untaxed, 1
    // otherwise, including an unregistered code. The first rule set uses what the category says.
    f("CREDITA_ICMS", pelaTributacao ? (icms && !icmsTributado ? 0 : 1) : e.V_Categoria_CreditaICMS);
    // Here a missing register counts as no substitution, the opposite of the taxed tests, because
    // the credit of the ST needs a positive sign of it.
    const bool substituicao = icms && numeroDe(icms, "SUBSTITUICAO_TRIBUTARIA") == 1;
    f("CREDITA_ICMS_ST", substituicao ? 1 : 0);
    if (substituicao)
        e.geraCustoMedio = true;
    // The ICMS base of a CT-e is the header's total; any other document uses the row's base, or
    // the calculated one when that is zero.
    double baseIcms = cte() ? valorTotalCabecalho_ : numeroGravacao(a, "BaseCalculoIcms");
    if (!cte() && baseIcms == 0)
        baseIcms = base;
    f("BASE_CALCULO_ICMS", baseIcms);

    // PIS/COFINS
    double aliquotaPis = 0, aliquotaCofins = 0, valorPis = 0, valorCofins = 0, credita = 0;
    if (pisCofins && (numeroDe(pisCofins, "CODIGO_TIPO_TRIBUTACAO") != 1 || numeroDe(pisCofins, "TRIBUTADO_ALIQUOTA_ZERO") == 1)) {
        // Not taxed, or taxed at zero rate: zeros and no credit.
    } else {
        aliquotaPis = numeroGravacao(a, "AliquotaPis");
        aliquotaCofins = numeroGravacao(a, "AliquotaCofins");
        valorPis = numeroGravacao(a, "ValorPIS");
        valorCofins = numeroGravacao(a, "ValorCofins");
        // The second generation credits whatever reaches this branch. By category, the situation
        // must be registered as type 1 and also enter the average cost, so an unregistered code
        // keeps its rates and values but gives no credit.
        credita = pelaTributacao || (numeroDe(pisCofins, "CODIGO_TIPO_TRIBUTACAO") == 1 && numeroDe(pisCofins, "INCIDE_CUSTO_MEDIO") == 1) ? 1 : 0;
        e.geraCustoMedio = true;
    }
    // The bases are filled even when the taxes are zeroed. A CT-e keeps the bases it came with, a
    // zero included.
    double basePis = numeroGravacao(a, "BaseCalculoPIS"), baseCofins = numeroGravacao(a, "BaseCalculoCofins");
    if (!cte()) {
        if (basePis == 0)
            basePis = base;
        if (baseCofins == 0)
            baseCofins = base;
    }
    // A positive rate overrides the document's value, so the value saved agrees with the base and
    // rate saved beside it. An untaxed item has its rate at 0 here and keeps its zero value.
    if (aliquotaPis > 0)
        valorPis = impostoCentavos(basePis, aliquotaPis);
    if (aliquotaCofins > 0)
        valorCofins = impostoCentavos(baseCofins, aliquotaCofins);
    f("ALIQUOTA_PIS", aliquotaPis);
    f("ALIQUOTA_COFINS", aliquotaCofins);
    f("ALIQUOTA_PERCENTUAL_PIS", aliquotaPis);
    f("ALIQUOTA_PERCENTUAL_COFINS", aliquotaCofins);
    f("VALOR_PIS_NFE", valorPis);
    f("VALOR_COFINS_NFE", valorCofins);
    f("CREDITA_PIS", credita);
    f("CREDITA_COFINS", credita);
    f("BASE_CALCULO_PIS", basePis);
    f("BASE_CALCULO_COFINS", baseCofins);

    f("QUANTIDADE_CAIXA", numeroGravacao(a, "QtdeCxPc"));
    gravaTributacaoDePara(r, a);
    f("BASE_CALCULO_ICMS_ST", numeroGravacao(a, "BaseCalculoIcmsST"));
    nuloOu("FORMATO_ICMS_ST_RETIDO", valorGravacao(a, "FORMATO_ICMS_ST_RETIDO"));
    f("BASE_CALCULO_ICMS_ST_RETIDO", numeroGravacao(a, "BASE_CALCULO_ICMS_ST_RETIDO"));
    f("ALIQUOTA_ICMS_ST_RETIDO", numeroGravacao(a, "ALIQUOTA_ICMS_ST_RETIDO"));
    f("ALIQUOTA_RED_ICMS_ST_RETIDO", numeroGravacao(a, "ALIQUOTA_RED_ICMS_ST_RETIDO"));
    f("VALOR_ICMS_ST_RETIDO", numeroGravacao(a, "VALOR_ICMS_ST_RETIDO"));
    // These columns were given values above for both variants, so the nulls must come after them;
    // moved higher, this step would be overwritten.
    if (pelaTributacao)
        // No remittance note, box quantity or retained ICMS ST in these columns.
        for (const char* c : {"SEQUENCIAL_NOTA_SAIDA", "QUANTIDADE_CAIXA", "FORMATO_ICMS_ST_RETIDO", "BASE_CALCULO_ICMS_ST_RETIDO",
                              "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO", "VALOR_ICMS_ST_RETIDO"})
            r.nulo(c);
    f("VALOR_DESCONTO_ITEM", desconto);
    f("DESPESAS_ACESSORIAS", numeroGravacao(a, "DespesasAcessorias"));
    f("VALOR_FRETE", numeroGravacao(a, "ValorFrete"));
    // The document's values are released unless the automatic rules give them; the second generation
    // releases PIS and COFINS too.
    for (const char* c : {"LIBERADO_VALOR_ICMS_NFE", "LIBERADO_VALOR_IPI_NFE", "LIBERADO_VALOR_ISS"})
        f(c, automatico ? 0 : 1);
    // In the category layout these two columns are fixed at zero, so they are set here only for
    // the layout that expects a value.
    if (pelaTributacao)
        for (const char* c : {"LIBERADO_VALOR_PIS_NFE", "LIBERADO_VALOR_COFINS_NFE"})
            f(c, automatico ? 0 : 1);
    // The ids of the tax rules are kept only when the automatic rules produced the taxes;
    // otherwise the columns are null.
    for (const auto& [parametro, campo] : {std::pair{"ID_PARAMETRO_IMP_ENT_ICMS", "id_parametro_imp_ent_ICMS"},
                                           std::pair{"ID_PARAMETRO_IMP_ENT_IPI", "id_parametro_imp_ent_IPI"},
                                           std::pair{"ID_PARAMETRO_IMP_ENT_PISCOFINS", "id_parametro_imp_ent_PISCOFINS"}})
        nuloOu(parametro, automatico ? valorGravacao(a, campo) : QVariant());

    // The IPI and PIS/COFINS values recomputed from their rates go back to the aggregated row.
    a.edit();
    // ValorIPI is written back in every case. ValorPIS and ValorCofins are written only when a
    // positive rate recomputed them, so for an untaxed item the row keeps the document's amounts
    // while the invoice item holds zeros.
    a.fieldByName(QStringLiteral("ValorIPI")).setAsFloat(valorIpiNfe);
    if (aliquotaPis > 0)
        a.fieldByName(QStringLiteral("ValorPIS")).setAsFloat(valorPis);
    if (aliquotaCofins > 0)
        a.fieldByName(QStringLiteral("ValorCofins")).setAsFloat(valorCofins);
    a.post();

    // The observer is optional and is told before the insert runs, so hearing of an item does not
    // mean it has been written.
    if (observa)
        observa(QStringLiteral("item"), numero);
    db::Query q(baseItensGravacao());
    inbound::preparaInsercaoItemEntrada(q, r);
    // The text names the item and its material, so that an error about a value tells the user
    // which line of the invoice to look at.
    executaValoresConferidos(q, QStringLiteral("do item %1 (material %2)").arg(numero).arg(QString::number(material, 'f', 0)));
    // Runs after the item's insert and takes the same record, so it works with the values just
    // saved.
    if (cte())
        gravaParametrosCte(r);
}

// Gives QUANTIDADE_UND for the second generation; the category columns use the converted quantity
// directly. A nonzero setting in the category returns the converted quantity, otherwise the
// document's quantity is multiplied by the purchase factor: 3 boxes with a factor of 12 give 36.
double GravacaoImportacao::retornaQtd(double codigoMaterial, double produtoQtde, double qtdeConvertida, const QString& unidade)
{
    // calcula_qtd: the category's INFORMAR_QTDE_AUX_MOV_ESTOQUE.
    const auto categoriaLida = linhaGravacao(QStringLiteral("SELECT INFORMAR_QTDE_AUX_MOV_ESTOQUE FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA"
                                                            " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA"),
                                             {{QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), categoria()}},
                                             {QStringLiteral("INFORMAR_QTDE_AUX_MOV_ESTOQUE")});
    // A category that is not found counts as 0, which leads to the calculation by factor.
    const double calculaQtd = categoriaLida ? db::convert::toFloat(categoriaLida->value(QStringLiteral("INFORMAR_QTDE_AUX_MOV_ESTOQUE"))) : 0;
    if (calculaQtd != 0)
        return qtdeConvertida;
    return produtoQtde * dbpackages::F_FATOR_CONVERSAO_COMPRA(baseItensGravacao(), codigoMaterial, unidade);
}

// ---------------------------------------------------------------------------------------------
// 29: cost objects

void GravacaoImportacao::gravaObjetosCusto()
{
    // Saves the cost split of each material against the item created for it. It depends on
    // gravaItens having filled itemDoMaterial_ and on agregaItens having set the remembered
    // warehouse, so it must run after both.
    db::Query& distribuicao = motor_.tabelas.RxMDistribuicaoCusto;
    // The filter is removed so that the loop visits every cost row, not just those of the material
    // last shown.
    distribuicao.setFiltered(false);
    for (distribuicao.first(); !distribuicao.eof(); distribuicao.next()) {
        const double material = apoioitens::numeroItem(textoGravacao(distribuicao, "ProdutoPara"));
        // The row belongs to its material's item; without a warehouse it takes that item's.
        const auto item = itemDoMaterial_.constFind(material);
        // The warehouse is chosen in three steps: the cost row's own, else that of its material's
        // item, else the last one seen in the aggregation. With 0 in the row and 7 in the item, 7
        // is saved.
        const double almoxarifadoItem = item != itemDoMaterial_.cend() ? item->almoxarifado : almoxarifadoLembrado_;
        db::Query q(baseItensGravacao());
        q.sql() << "INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, CODIGO_MATERIAL,"
                << "  CODIGO_ALMOXARIFADO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR)"
                << " VALUES (:ID_OBJETO_CUSTO_ITEM_ENTRADA, :SEQUENCIAL_ITEM_ENTRADA, :CODIGO_MATERIAL, :CODIGO_ALMOXARIFADO,"
                << "  :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_OBJETO_CUSTO, :CODIGO_EMPENHO, :VALOR)";
        q.paramByName("ID_OBJETO_CUSTO_ITEM_ENTRADA").setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_MAT.SQ_OBJETO_CUSTO_ITEM_ENTRADA")));
        q.paramByName("SEQUENCIAL_ITEM_ENTRADA").setAsFloat(item != itemDoMaterial_.cend() ? item->chave : 0);
        q.paramByName("CODIGO_MATERIAL").setAsFloat(material);
        const double almoxarifado = numeroGravacao(distribuicao, "CodigoAlmoxarifado");
        q.paramByName("CODIGO_ALMOXARIFADO").setAsFloat(almoxarifado != 0 ? almoxarifado : almoxarifadoItem);
        q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(novaChave);
        const QString objeto = textoGravacao(distribuicao, "CodigoObjetoCusto").trimmed();
        // An empty cost object is saved as a typed null, which keeps it apart from an object
        // numbered 0.
        if (objeto.isEmpty())
            nuloGravacao(q, "CODIGO_OBJETO_CUSTO");
        else
            q.paramByName("CODIGO_OBJETO_CUSTO").setAsFloat(apoioitens::numeroItem(objeto));
        q.paramByName("CODIGO_EMPENHO").setValue(valorGravacao(distribuicao, "CodigoContaContabil"));
        q.paramByName("VALOR").setAsFloat(numeroGravacao(distribuicao, "Valor"));
        executaValoresConferidos(q, QStringLiteral("do material %1").arg(QString::number(material, 'f', 0)));
    }
}

// ---------------------------------------------------------------------------------------------
// 30: delivered purchase orders

void GravacaoImportacao::gravaOrdensEntregues()
{
    // Links the invoice to the purchase orders listed in the memo. A memo with nothing but blank
    // lines ends here, before a condition is built from no orders at all.
    const QStringList& memo = motor_.itens().Memo_OrdemCompra;
    if (memo.join(QStringLiteral("\n")).trimmed().isEmpty())
        return;
    const CondicaoOrdens c = condicaoOrdensMemo(memo, QStringLiteral("ANO_ORDEM_COMPRA"), QStringLiteral("NUMERO_ORDEM_COMPRA"));
    db::Query ordens(baseItensGravacao());
    // The orders are read back from the table instead of being taken from the memo, so one that
    // does not exist there is not linked to the invoice.
    ordens.sql() << QStringLiteral("SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA FROM KAVRO_MAT.ORDEM_COMPRA WHERE %1"
                                   " ORDER BY ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA")
                        .arg(c.sql);
    vinculaValores(ordens, c.valores);
    ordens.open();
    if (ordens.eof())
        return;
    const auto inicio = linhaGravacao(QStringLiteral("SELECT INICIO_BAIXA_OC_FECHAMENTO FROM KAVRO.CONFIG_KAVRO"), {},
                                      {QStringLiteral("INICIO_BAIXA_OC_FECHAMENTO")});
    // The date is invalid when the setting has no row or is empty, and the orders are then updated
    // at this point whatever the entry date.
    const QDate inicioBaixa = inicio ? inicio->value(QStringLiteral("INICIO_BAIXA_OC_FECHAMENTO")).toDate() : QDate();
    const QDate entrada = motor_.tela.dataEntrada;
    for (; !ordens.eof(); ordens.next()) {
        db::Query q(baseItensGravacao());
        q.sql() << "INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
                << " VALUES (:SEQUENCIAL_NOTA_ENTRADA, :ANO_ORDEM_COMPRA, :NUMERO_ORDEM_COMPRA)";
        q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(novaChave);
        q.paramByName("ANO_ORDEM_COMPRA").setAsFloat(numeroGravacao(ordens, "ANO_ORDEM_COMPRA"));
        q.paramByName("NUMERO_ORDEM_COMPRA").setAsFloat(numeroGravacao(ordens, "NUMERO_ORDEM_COMPRA"));
        q.execSql();
        // From the configured date on, the orders are not updated here. With a start of 10 March,
        // an invoice entered on 9 March updates them now and one entered on 10 March does not. The
        // call follows the insert, so the link of the current order is already in the table.
        if (!inicioBaixa.isValid() || entrada < inicioBaixa)
            dbpackages::PKG_NOTA_ENTRADA::AtualizaOrdemCompra(baseItensGravacao(), novaChave);
    }
}

} // namespace kavro::xmlimport
