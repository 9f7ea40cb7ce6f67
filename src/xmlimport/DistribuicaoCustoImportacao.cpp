/*
 * Builds and guards the rows that spread an item's cost over accounts and cost objects. A
 * material's linked purchase orders are grouped into shares, each share is applied to the current
 * item's values, and the result is posted through insereLinha, the one place where rows are added.
 * The table's change and post handlers fill in descriptions and refuse bad codes or missing
 * values, so they act on built rows as well as on typed ones. Amounts and item identifiers come
 * from the current row of the item table, so the builders must position it before inserting. On a
 * save, the rows of the previous save are dropped before new ones are built.
 */
#include "xmlimport/DistribuicaoCustoImportacao.h"

#include "inbound/nota/ImportacaoLoteCte.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/GravacaoImportacao.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MotorImportacaoXml.h"

namespace kavro::xmlimport {

namespace {

db::Database baseDistribuicao() { return db::Database::named(QStringLiteral("Data_Base")); }

// A material code of a text cell read as an integer; 0 when it is no number.
qint64 materialInteiro(const QString& texto)
{
    // Parsed as a floating number and then truncated, so "0012", "12" and "12.0" all give 12 and
    // compare as the same material. Text with a decimal comma is no number here and gives 0.
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
    return ok ? qint64(v) : 0;
}

// Goes through an integer because formatting the double directly would turn 1234567 into
// "1.23457e+06".
QString textoMaterial(double material) { return QString::number(qint64(material)); }

// Zero and negative codes count as absent, just like null.
bool temValor(const QVariant& v) { return !v.isNull() && v.isValid() && db::convert::toFloat(v) > 0; }

// The share query's sources by variant: the joins, the account and cost object of the source used
// and the summed value.
struct FonteRateio {
    // These are SQL fragments placed into the query text by partesRateio, so they must remain
    // constants; values from data go through parameters instead.
    const char* juncoes;
    const char* empenho;
    const char* objeto;
    const char* valor;
};

FonteRateio fonteRateio(VarianteRateio variante)
{
    switch (variante) {
    case VarianteRateio::OrdensDiretas:
        // The inner join leaves out order items that have no cost split.
        return {" JOIN KAVRO_MAT.ITEM_COMPRA_CUSTO C ON C.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA", "C.CODIGO_EMPENHO", "C.CODIGO_OBJETO_CUSTO",
                "C.VALOR"};
    case VarianteRateio::OutrasOrdens:
        // The left join keeps an order item without a purchase request; its value then falls in
        // the group with a null account and cost object.
        return {" LEFT JOIN KAVRO_MAT.SOLICITACAO_COMPRA S ON S.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA", "S.CODIGO_EMPENHO",
                "S.CODIGO_OBJETO_CUSTO", "I.VALOR_TOTAL"};
    case VarianteRateio::PorItem:
        break;
    }
    // The two joins exclude each other through APLICACAO_DIRETA, a null flag counting as not
    // direct, so at most one of C and S is filled and COALESCE picks that one.
    return {" LEFT JOIN KAVRO_MAT.ITEM_COMPRA_CUSTO C ON C.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA AND I.APLICACAO_DIRETA = 1"
            " LEFT JOIN KAVRO_MAT.SOLICITACAO_COMPRA S ON S.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA AND COALESCE(I.APLICACAO_DIRETA, 0) <> 1",
            "COALESCE(C.CODIGO_EMPENHO, S.CODIGO_EMPENHO)", "COALESCE(C.CODIGO_OBJETO_CUSTO, S.CODIGO_OBJETO_CUSTO)",
            // A line split over several accounts shares by its split, not by its whole value each time.
            "CASE WHEN C.ID_ITEM_COMPRA IS NOT NULL THEN C.VALOR ELSE I.VALOR_TOTAL END"};
}

} // namespace

double valorParteRateio(double rateio, const ValoresItemDistribuicao& i)
{
    // Each term is rounded before the sum, which can differ from rounding the net once. With a
    // share of 0.5, a value of 10.25 and a discount of 0.75, the terms are 5.12 (from 5.125) and
    // 0.38 (from 0.375), giving 4.74, while half of the net 9.50 would be 4.75.
    const auto r = [rateio](double v) { return arredondaMeioPar(rateio * v, 2); };
    return r(i.produtoValor) - r(i.desconto) + r(i.despesasAcessorias) + r(i.frete) + r(i.ipi) + r(i.icmsStRetido);
}

CategoriaFreteDistribuicao leCategoriaFreteDistribuicao(const QVariant& categoria)
{
    // A missing category, or one not found in the table, returns these defaults; frete 0 then
    // makes geraRateioFrete build nothing.
    CategoriaFreteDistribuicao c;
    if (categoria.isNull() || !categoria.isValid())
        return c;
    db::Query q(baseDistribuicao());
    q.sql() << "SELECT COALESCE(FRETE, 0) FRETE, EMPENHO_FRETE, OBJETO_CUSTO_FRETE, COALESCE(OBTER_CONTA_DOC_REFERENCIADO, 0) OBTER_CONTA_DOC_REFERENCIADO"
            << "  FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA";
    q.paramByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(db::convert::toFloat(categoria));
    q.open();
    if (q.eof())
        return c;
    c.frete = q.fieldByName(QStringLiteral("FRETE")).asInteger();
    c.empenhoFrete = q.fieldByName(QStringLiteral("EMPENHO_FRETE")).value();
    c.objetoCustoFrete = q.fieldByName(QStringLiteral("OBJETO_CUSTO_FRETE")).value();
    c.obterContaDocReferenciado = q.fieldByName(QStringLiteral("OBTER_CONTA_DOC_REFERENCIADO")).asInteger();
    return c;
}

// The handlers installed here capture this object and are stored in the engine's tables and item
// part, so the object must stay at its address for as long as they can fire.
DistribuicaoCustoImportacao::DistribuicaoCustoImportacao(MotorImportacaoXml& motor) : motor_(motor)
{
    instalaEventos();
    motor_.itens().geraRateioOrdemCompra = [this](const QString& material) { geraRateioOrdemCompra(material); };
}

db::Query& DistribuicaoCustoImportacao::tabela() { return motor_.tabelas.RxMDistribuicaoCusto; }
db::Query& DistribuicaoCustoImportacao::itens() { return motor_.tabelas.RxMemoryData; }

void DistribuicaoCustoImportacao::instalaEventos()
{
    db::MemDataset& d = motor_.tabelas.RxMDistribuicaoCusto;
    d.fieldByName(QStringLiteral("Valor")).displayFormat = QStringLiteral(",0.00");
    // Only the rows of the current item's material.
    d.onFilterRecord = [this](db::Query& q) {
        db::Query& i = itens();
        // Without a current item the comparison is with 0, which hides every row that has a real
        // material code.
        const qint64 atual = i.active() && !i.isEmpty() ? materialInteiro(i.fieldByName(QStringLiteral("ProdutoPara")).asString()) : 0;
        return materialInteiro(q.fieldByName(QStringLiteral("ProdutoPara")).asString()) == atual;
    };
    // Refuses an account without a value just before the row is stored. A row with neither passes,
    // which lets BIncluirDistribuicaoClick post a blank row to be filled in later. The generation
    // decides whether the refusal is a raised error or a message box followed by the silent Abort.
    d.beforePost = [this](db::Query& q) {
        if (q.fieldByName(QStringLiteral("Valor")).asFloat() == 0 && q.fieldByName(QStringLiteral("CodigoContaContabil")).asFloat() > 0) {
            const QString mensagem = QStringLiteral("É necessário informar o Valor! ");
            if (!motor_.geracao().distribuicaoRecusaEmCaixa())
                throw Error(mensagem);
            ui::dialogs().error(mensagem);
            throw Abort();
        }
    };
    d.fieldByName(QStringLiteral("CodigoContaContabil")).onChange = [this](db::Field& f) {
        if (!f.isNull())
            leContaContabil(f.asString().trimmed());
    };
    // Shared by both distribution tables, so the description is written through the field's own
    // data set and not through tabela(). An empty code is ignored and leaves the description as it
    // was; text that is no number is looked up as code 0 .
    const auto objetoCusto = [this](db::Field& f) {
        const QString codigo = f.asString().trimmed();
        if (f.isNull() || codigo.isEmpty())
            return;
        db::Query q(baseDistribuicao());
        q.sql() << "SELECT DESCRICAO FROM KAVRO_GER.OBJETO_CUSTO WHERE CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO";
        q.paramByName("CODIGO_OBJETO_CUSTO").setAsFloat(materialInteiro(codigo));
        q.open();
        if (q.eof())
            recusaDistribuicao(QStringLiteral("Objeto de Custo não existe!"));
        f.dataSet().fieldByName(QStringLiteral("ObjetoCusto")).setAsString(q.fieldByName(QStringLiteral("DESCRICAO")).asString());
    };
    d.fieldByName(QStringLiteral("CodigoObjetoCusto")).onChange = objetoCusto;
    db::MemDataset& aux = motor_.tabelas.RxMDistribuicaoCustoAux;
    // The auxiliary table follows the material held in the engine's state, not the current item
    // row.
    aux.onFilterRecord = [this](db::Query& q) {
        return materialInteiro(q.fieldByName(QStringLiteral("ProdutoPara")).asString()) == qint64(motor_.estado.CodigoProdutoAux);
    };
    aux.fieldByName(QStringLiteral("CodigoObjetoCusto")).onChange = objetoCusto;
}

// Leaves by an exception in both modes, so callers may go on as if the look-up had found its row.
void DistribuicaoCustoImportacao::recusaDistribuicao(const QString& mensagem)
{
    if (!motor_.geracao().distribuicaoRecusaEmCaixa())
        throw Error(mensagem);
    ui::dialogs().information(QStringLiteral(" - ") + mensagem, QStringLiteral("Distribuição de Custo"));
    throw Abort();
}

void DistribuicaoCustoImportacao::leContaContabil(const QString& codigo)
{
    const bool emCaixa = motor_.geracao().distribuicaoRecusaEmCaixa();
    // Code "0" means no account where refusals are raised as errors, but where they are shown in a
    // box it is looked up like any other code.
    if (codigo.isEmpty() || (codigo == QLatin1String("0") && !emCaixa))
        return;
    db::Query q(baseDistribuicao());
    // An account may belong to the company itself or to a company that has it as a branch. Only
    // the first row is read, so the ordering makes the company's own account win over the parent's
    // when both have the number.
    q.sql() << "SELECT DESCRICAO FROM KAVRO_FIS.CONTA_CONTABIL WHERE CONTA = :CONTA"
            << "   AND (CODIGO_EMPRESA = :CODIGO_EMPRESA"
            << "        OR CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KAVRO_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))"
            << " ORDER BY CASE WHEN CODIGO_EMPRESA = :CODIGO_EMPRESA THEN 0 ELSE 1 END, ID_CONTA_CONTABIL";
    q.paramByName("CONTA").setAsFloat(db::convert::toFloat(db::convert::fromText(codigo, db::FieldType::Float)));
    q.paramByName("CODIGO_EMPRESA").setAsFloat(motor_.contexto.CodigoEmpresa);
    q.open();
    if (q.eof()) {
        const QString mensagem = QStringLiteral("Conta Contábil não existe!");
        if (emCaixa)
            recusaDistribuicao(mensagem);
        // A batch import gets the error itself, with no box opened; a single import shows the box
        // and then stops silently.
        if (inbound::vImportacaoMultiCTe)
            throw Error(mensagem);
        ui::dialogs().information(mensagem, QStringLiteral(".:: Informação ::."));
        throw Abort();
    }
    tabela().fieldByName(QStringLiteral("ContaContabil")).setAsString(q.fieldByName(QStringLiteral("DESCRICAO")).asString());
}

// Returns one entry per pair of account and cost object found in the linked orders for the
// material. An empty list means that no linked order has the material, and callers then add no
// rows.
std::vector<ParteRateio> DistribuicaoCustoImportacao::partesRateio(VarianteRateio variante, double material)
{
    const FonteRateio f = fonteRateio(variante);
    // Yields both the SQL condition and the values it needs; the values can be bound only once the
    // text containing their parameters is complete.
    const CondicaoOrdens ordens = condicaoOrdensMemo(motor_.itens().Memo_OrdemCompra, QStringLiteral("I.ANO_ORDEM_COMPRA"),
                                                     QStringLiteral("I.NUMERO_ORDEM_COMPRA"));
    const QString empenho = QLatin1String(f.empenho), objeto = QLatin1String(f.objeto);
    db::Query q(baseDistribuicao());
    // The inner query sums each group and the outer one divides it by the sum of all groups:
    // groups of 60 and 40 give shares of 0.6 and 0.4. Multiplying by 1.0 prevents an integer
    // division, and NULLIF turns a zero sum into a null share instead of a division error. The
    // descriptions use MAX because the grouping is by code alone.
    q.sql() << QStringLiteral("SELECT X.CODIGO_MATERIAL, X.CODIGO_EMPENHO, X.DESC_EMPENHO, X.CODIGO_OBJETO_CUSTO, X.DESC_OBJETO_CUSTO, X.VALOR_TOTAL,"
                              "       X.VALOR_TOTAL * 1.0 / NULLIF(SUM(X.VALOR_TOTAL) OVER (), 0) RATEIO")
            << QStringLiteral("  FROM (SELECT I.CODIGO_MATERIAL, %1 CODIGO_EMPENHO, MAX(E.DESCRICAO) DESC_EMPENHO, %2 CODIGO_OBJETO_CUSTO,"
                              "               MAX(O.DESCRICAO) DESC_OBJETO_CUSTO, SUM(%3) VALOR_TOTAL")
                   .arg(empenho, objeto, QLatin1String(f.valor))
            << QStringLiteral("          FROM KAVRO_MAT.ITEM_COMPRA I%1").arg(QLatin1String(f.juncoes))
            << QStringLiteral("          LEFT JOIN KAVRO_GER.EMPENHO E ON E.CODIGO_EMPENHO = %1").arg(empenho)
            << QStringLiteral("          LEFT JOIN KAVRO_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = %1").arg(objeto)
            << QStringLiteral("         WHERE I.CODIGO_MATERIAL = :codigo_material AND %1").arg(ordens.sql)
            << QStringLiteral("         GROUP BY I.CODIGO_MATERIAL, %1, %2) X").arg(empenho, objeto)
            // Nulls last on both backends, so that both build the same list.
            << " ORDER BY CASE WHEN X.CODIGO_EMPENHO IS NULL THEN 1 ELSE 0 END, X.CODIGO_EMPENHO,"
            << "          CASE WHEN X.CODIGO_OBJETO_CUSTO IS NULL THEN 1 ELSE 0 END, X.CODIGO_OBJETO_CUSTO";
    vinculaValores(q, ordens.valores);
    q.paramByName("codigo_material").setAsFloat(material);
    q.open();
    std::vector<ParteRateio> partes;
    for (; !q.eof(); q.next()) {
        ParteRateio p;
        p.material = q.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat();
        p.empenho = q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value();
        p.descricaoEmpenho = q.fieldByName(QStringLiteral("DESC_EMPENHO")).asString();
        p.objetoCusto = q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value();
        p.descricaoObjetoCusto = q.fieldByName(QStringLiteral("DESC_OBJETO_CUSTO")).asString();
        p.valorTotal = q.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat();
        p.rateio = q.fieldByName(QStringLiteral("RATEIO")).asFloat();
        partes.push_back(p);
    }
    return partes;
}

// Reads the current item row, so that row must be the item being split. The result is filled by
// position, the last two places being the IPI and the retained ST. ipiGravadoLinha is given a
// zero-based index, hence recNo less one.
ValoresItemDistribuicao DistribuicaoCustoImportacao::valoresItem()
{
    db::Query& i = itens();
    const auto v = [&i](const char* campo) { return i.fieldByName(QLatin1String(campo)).asFloat(); };
    // The second generation shares neither the IPI nor the retained ST.
    if (!motor_.geracao().rateioComIpiEStRetido())
        return {v("ProdutoValor"), v("DescontoItem"), v("DespesasAcessorias"), v("ValorFrete"), 0, 0};
    // the IPI the item will store: under automatic taxes the rules', which the line does not hold
    return {v("ProdutoValor"), v("DescontoItem"), v("DespesasAcessorias"), v("ValorFrete"),
            motor_.gravacao().ipiGravadoLinha(i, i.recNo() - 1), v("VALOR_ICMS_ST_RETIDO")};
}

// Adds one row for the current item: the item gives the identifier and the warehouse, the argument
// gives the rest. The order matters: codes go in before their descriptions, so that a description
// supplied by the caller stands over one looked up by the change handler.
void DistribuicaoCustoImportacao::insereLinha(const LinhaNova& l)
{
    db::Query& d = tabela();
    db::Query& i = itens();
    d.append();
    try {
        d.fieldByName(QStringLiteral("Valor")).setAsFloat(0);
        d.fieldByName(QStringLiteral("id_item")).setValue(i.fieldByName(QStringLiteral("id_item")).value());
        d.fieldByName(QStringLiteral("ProdutoPara")).setValue(l.produtoPara);
        d.fieldByName(QStringLiteral("CodigoAlmoxarifado")).setValue(i.fieldByName(QStringLiteral("CodigoAlmoxarifado")).value());
        // The mark lets descartaRateiosGravacao tell these rows from those added by hand or from
        // the item screen.
        if (gravacao_)
            d.fieldByName(QStringLiteral("GeradoGravacao")).setAsInteger(1);
        // With no account the field is left untouched, so no account look-up is asked for.
        if (!l.conta.isNull() && l.conta.isValid())
            d.fieldByName(QStringLiteral("CodigoContaContabil")).setValue(l.conta);
        if (l.descricaoConta)
            d.fieldByName(QStringLiteral("ContaContabil")).setAsString(*l.descricaoConta);
        // The code is written as integer text, so a numeric 12.0 from the database is stored as
        // "12".
        if (temValor(l.objetoCusto))
            d.fieldByName(QStringLiteral("CodigoObjetoCusto")).setAsString(textoMaterial(db::convert::toFloat(l.objetoCusto)));
        if (l.descricaoObjetoCusto)
            d.fieldByName(QStringLiteral("ObjetoCusto")).setAsString(*l.descricaoObjetoCusto);
        // The real value must be in place before the post, since beforePost refuses a zero value
        // on a row with an account.
        d.fieldByName(QStringLiteral("Valor")).setAsFloat(l.valor);
        d.post();
    } catch (...) {
        // A refused row is not left half made.
        if (d.editing())
            d.cancel();
        // Passed on unchanged, so that a silent Abort stays silent and an Error still reaches the
        // caller.
        throw;
    }
}

// Applies a share of the material's orders to the values of the current item, not to the orders'
// own total; valorTotal is not used here.
void DistribuicaoCustoImportacao::insereParte(const ParteRateio& p)
{
    LinhaNova l;
    l.produtoPara = textoMaterial(p.material);
    l.conta = p.empenho;
    l.descricaoConta = p.descricaoEmpenho;
    l.objetoCusto = p.objetoCusto;
    l.descricaoObjetoCusto = p.descricaoObjetoCusto;
    l.valor = valorParteRateio(p.rateio, valoresItem());
    insereLinha(l);
}

// Expects the current item to be of the given material, because insereParte takes the amounts from
// the item row.
void DistribuicaoCustoImportacao::geraRateioOrdemCompra(const QString& material)
{
    db::Query& d = tabela();
    d.setFiltered(false);
    // The filter compares text, so the material is first brought to the same plain integer form
    // that insereParte writes; "0012" filters on '12'.
    d.setFilter(QStringLiteral("ProdutoPara = '%1'").arg(textoMaterial(double(materialInteiro(material)))));
    d.setFiltered(true);
    // Rows already present for the material, typed or built, are kept and stop the split, so
    // calling this twice does not double the cost.
    if (!d.isEmpty())
        return;
    const VarianteRateio variante = motor_.geracao().rateioOrdemPelasSolicitacoes() ? VarianteRateio::OutrasOrdens : VarianteRateio::PorItem;
    for (const ParteRateio& p : partesRateio(variante, double(materialInteiro(material))))
        insereParte(p);
}

void DistribuicaoCustoImportacao::BIncluirDistribuicaoClick()
{
    LinhaNova l;
    // Taking the material from the current item keeps the new row inside the table's filter, which
    // shows that item's rows.
    l.produtoPara = itens().fieldByName(QStringLiteral("ProdutoPara")).value();
    insereLinha(l);
    colunaFocada = QStringLiteral("CodigoContaContabil");
}

void DistribuicaoCustoImportacao::BExcluirDistribuicaoClick()
{
    db::Query& d = tabela();
    // Deleting needs a current row, so an empty or closed table is left alone.
    if (d.active() && !d.isEmpty())
        d.deleteRecord();
}

void DistribuicaoCustoImportacao::escolheConta()
{
    motor_.itens().escolheCodigoEm(PesquisaConta, tabela(), QStringLiteral("CodigoContaContabil"));
}

void DistribuicaoCustoImportacao::escolheObjetoCusto()
{
    motor_.itens().escolheCodigoEm(PesquisaObjetoCusto, tabela(), QStringLiteral("CodigoObjetoCusto"));
}

void DistribuicaoCustoImportacao::geraRateioItensAplicacaoDireta()
{
    db::Query& d = tabela();
    // With the filter off, the emptiness test covers the rows of all items and not just those of
    // the current one.
    d.setFiltered(false);
    // A single row anywhere in the table stops this builder, so a distribution made by hand is not
    // mixed with a generated one. Without linked orders there is nothing to split.
    if (!d.isEmpty() || motor_.itens().Memo_OrdemCompra.join(QString()).trimmed().isEmpty())
        return;
    const VarianteRateio variante = motor_.estado.ordemCompraDireta == 1 ? VarianteRateio::OrdensDiretas : VarianteRateio::OutrasOrdens;
    db::Query& i = itens();
    // Walks the item table itself because insereParte reads its current row; the cursor is left
    // past the last item.
    for (i.first(); !i.eof(); i.next()) {
        if (i.fieldByName(QStringLiteral("AplicacaoDireta")).asInteger() != 1)
            continue;
        for (const ParteRateio& p : partesRateio(variante, double(materialInteiro(i.fieldByName(QStringLiteral("ProdutoPara")).asString())))) {
            insereParte(p);
            colunaFocada = QStringLiteral("CodigoContaContabil");
        }
    }
}

void DistribuicaoCustoImportacao::geraRateioMultiCte()
{
    if (!inbound::vImportacaoMultiCTe)
        return;
    // Clears the filter left by earlier steps so that the new row is not judged by another
    // material.
    tabela().setFiltered(false);
    db::Query& i = itens();
    // The batch's single row is tied to the first item, which also supplies the amount.
    i.first();
    const ContextoImportacao& c = motor_.contexto;
    LinhaNova l;
    l.produtoPara = i.fieldByName(QStringLiteral("ProdutoPara")).value();
    l.conta = c.MultiCte_CONTA;
    l.descricaoConta = c.MultiCte_DESCR_CONTA_CONTABIL_MC;
    l.objetoCusto = c.MultiCte_OBJETO_CUSTO;
    l.descricaoObjetoCusto = c.MultiCte_DESCR_OBJETO_CUSTO_MC;
    // Takes the product value as it stands, without the discount and expense terms of
    // valorParteRateio; 10.125 becomes 10.12.
    l.valor = arredondaMeioPar(i.fieldByName(QStringLiteral("ProdutoValor")).asFloat(), 2);
    insereLinha(l);
}

// Spreads the items' net total as freight, either on the category's own account or on the stock
// accounts of the referenced invoice. All of its rows are tied to the first item.
void DistribuicaoCustoImportacao::geraRateioFrete()
{
    // A value set beforehand in categoriaFrete takes the place of the database read.
    const CategoriaFreteDistribuicao categoria = categoriaFrete ? *categoriaFrete : leCategoriaFreteDistribuicao(motor_.SeqCategoriaEntrada);
    if (categoria.frete != 1)
        return;
    db::Query& i = itens();
    double total = 0;
    for (i.first(); !i.eof(); i.next())
        total += i.fieldByName(QStringLiteral("ProdutoValorLiquido")).asFloat();
    tabela().setFiltered(false);
    // The summing loop ended past the last row; insereLinha needs a current item again for the
    // identifier and warehouse.
    i.first();
    const QVariant produtoPara = i.fieldByName(QStringLiteral("ProdutoPara")).value();
    if (categoria.obterContaDocReferenciado != 0) {
        db::Query& doc = motor_.tabelas.RxMemoryDocRelacionados;
        // Without a referenced inbound document no freight row is built at all; the category's own
        // account is not used in its place.
        if (!doc.active() || doc.isEmpty() || !doc.fieldByName(QStringLiteral("tipo_doc")).asString().startsWith(QLatin1Char('E')))
            return;
        // The stock accounts of the referenced inbound invoice's items, each with its share of the
        // invoice (none when the invoice's total is 0).
        db::Query q(baseDistribuicao());
        // PERC is the item's percentage of the invoice total: an item of 300 on an invoice of 1000
        // gives 30, so a freight total of 200 puts 60.00 on that item's stock account. The inner
        // joins leave out items whose material group has no stock account, and the condition on
        // VALOR_TOTAL keeps the division from failing.
        q.sql() << "SELECT CC.CONTA, I.VALOR_TOTAL * 100.0 / N.VALOR_TOTAL PERC"
                << "  FROM KAVRO_MAT.ITEM_ENTRADA I"
                << "  JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
                << "  JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
                << "  JOIN KAVRO_MAT.GRUPO_CONTA_CONTABIL G ON G.CODIGO_EMPRESA = N.CODIGO_EMPRESA AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA"
                << "       AND G.CODIGO_GRUPO = M.CODIGO_GRUPO"
                << "  JOIN KAVRO_FIS.CONTA_CONTABIL CC ON CC.ID_CONTA_CONTABIL = G.CONTA_ESTOQUE"
                << " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA AND N.CODIGO_EMPRESA = :CODIGO_EMPRESA AND N.VALOR_TOTAL <> 0"
                << " ORDER BY I.SEQUENCIAL_ITEM_ENTRADA";
        q.paramByName("SEQUENCIAL_NOTA").setAsFloat(doc.fieldByName(QStringLiteral("sequencial_nota")).asFloat());
        q.paramByName("CODIGO_EMPRESA").setAsFloat(motor_.contexto.CodigoEmpresa);
        q.open();
        for (; !q.eof(); q.next()) {
            LinhaNova l;
            l.produtoPara = produtoPara;
            // Only the code is given; the description is left to the account's change handler,
            // which also refuses a code that does not exist for the company.
            l.conta = q.fieldByName(QStringLiteral("CONTA")).value();
            l.objetoCusto = categoria.objetoCustoFrete;
            l.valor = arredondaMeioPar(total * q.fieldByName(QStringLiteral("PERC")).asFloat() / 100.0, 2);
            insereLinha(l);
        }
        return;
    }
    LinhaNova l;
    l.produtoPara = produtoPara;
    // An account of zero or less is treated as none, so the row is stored without an account for
    // the user to complete.
    l.conta = temValor(categoria.empenhoFrete) ? categoria.empenhoFrete : QVariant();
    l.objetoCusto = categoria.objetoCustoFrete;
    l.valor = arredondaMeioPar(total, 2);
    insereLinha(l);
}

void DistribuicaoCustoImportacao::descartaRateiosGravacao()
{
    db::Query& d = tabela();
    // The rows of all items must be visible here, or marked rows outside the filter would survive
    // and be counted again.
    d.setFiltered(false);
    d.first();
    while (!d.eof()) {
        if (d.fieldByName(QStringLiteral("GeradoGravacao")).asInteger() == 1)
            d.deleteRecord();
        else
            d.next();
    }
}

// Entry point of the save. Dropping the marked rows comes first because
// geraRateioItensAplicacaoDireta builds only into an empty table; leftovers of an earlier save
// would block it. Rows made by hand survive and block that builder too, but not the batch and
// freight ones.
void DistribuicaoCustoImportacao::geraRateiosGravacao()
{
    descartaRateiosGravacao();
    gravacao_ = true;
    // Resets the flag on leaving the function, also when a builder throws, so that rows added by
    // hand afterwards are not marked and then dropped by the next save.
    struct Restaura {
        bool& b;
        ~Restaura() { b = false; }
    } restaura{gravacao_};
    geraRateioItensAplicacaoDireta();
    if (!motor_.geracao().rateiosLoteEFreteGravacao())
        return;
    geraRateioMultiCte();
    // The batch's row carries the item's whole cost already: a freight row beside it would count the
    // cost twice.
    if (!inbound::vImportacaoMultiCTe)
        geraRateioFrete();
}

} // namespace kavro::xmlimport
