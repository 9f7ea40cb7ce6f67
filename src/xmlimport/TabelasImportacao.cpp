#include "xmlimport/TabelasImportacao.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

namespace kavro::xmlimport {

namespace {

using db::FieldType;

struct CampoTabela {
    const char* nome;
    FieldType tipo;
    int tamanho;
    const char* formato;
};

constexpr FieldType T = FieldType::String;
constexpr FieldType F = FieldType::Float;
constexpr FieldType I = FieldType::Integer;
constexpr FieldType D = FieldType::Date;

const char* const kValorFmt = "###,###,###,##0.00";

// The item table's fields; `semAux` marks those the working copy lacks.
struct CampoItem {
    CampoTabela campo;
    bool semAux;
};

const CampoItem kCamposItem[] = {
    {{"ProdutoDe", T, 20, nullptr}, false},
    {{"ProdutoPara", T, 20, nullptr}, false},
    {{"ProdutoDescricao", T, 40, nullptr}, false},
    {{"ProdutoQtde", F, 0, "#,###,##0.00"}, false},
    {{"ProdutoUnitario", F, 0, kValorFmt}, false},
    {{"ProdutoValor", F, 0, kValorFmt}, false},
    {{"ProdutoValorLiquido", F, 0, kValorFmt}, false},
    {{"CfopDe", T, 20, nullptr}, false},
    {{"CfopPara", T, 20, nullptr}, false},
    {{"IcmsDe", T, 20, nullptr}, false},
    {{"IcmsPara", T, 20, nullptr}, false},
    {{"IpiDe", T, 20, nullptr}, false},
    {{"IpiPara", T, 20, nullptr}, false},
    {{"CofinsDe", T, 20, nullptr}, false},
    {{"CofinsPara", T, 20, nullptr}, false},
    {{"AgruparMaterial", T, 20, nullptr}, true},
    {{"AliquotaIcms", F, 0, nullptr}, false},
    {{"ReducaoIcms", F, 0, nullptr}, false},
    {{"AliquotaIcmsST", F, 0, nullptr}, false},
    {{"AliquotaIPI", F, 0, nullptr}, false},
    {{"AliquotaPis", F, 0, nullptr}, false},
    {{"AliquotaCofins", F, 0, nullptr}, false},
    {{"BaseCalculoIcms", F, 0, nullptr}, false},
    {{"BaseCalculoIcmsST", F, 0, nullptr}, false},
    {{"BaseCalculoIPI", F, 0, nullptr}, false},
    {{"BaseCalculoPIS", F, 0, nullptr}, false},
    {{"BaseCalculoCofins", F, 0, nullptr}, false},
    {{"ValorIcms", F, 0, nullptr}, false},
    {{"ValorIcmsST", F, 0, nullptr}, false},
    {{"ValorIPI", F, 0, nullptr}, false},
    {{"ValorPIS", F, 0, nullptr}, false},
    {{"ValorCofins", F, 0, nullptr}, false},
    {{"DescontoItem", F, 0, nullptr}, false},
    {{"ValorFrete", F, 0, nullptr}, false},
    {{"DespesasAcessorias", F, 0, nullptr}, false},
    {{"UnidadeMedida", T, 20, nullptr}, false},
    {{"DescricaoProdutoPara", T, 60, nullptr}, false},
    {{"UnidadeMaterial", T, 20, nullptr}, false},
    {{"FatorConversao", F, 0, nullptr}, false},
    {{"QuantidadeConvertida", F, 0, "#,0.000"}, false},
    {{"QuantidadeCompra", F, 0, "#,0.000"}, false},
    {{"UnidadeEstoque", T, 20, nullptr}, false},
    {{"CodigoAlmoxarifado", F, 0, nullptr}, false},
    {{"AplicacaoDireta", I, 0, nullptr}, false},
    {{"id_item", I, 0, nullptr}, false},
    {{"NotaRemessa", I, 0, nullptr}, true},
    {{"SequencialNotaSaida", I, 0, nullptr}, false},
    {{"QtdeCxPc", I, 0, nullptr}, false},
    {{"PctReducaoAliq", I, 0, nullptr}, false},
    {{"id_parametro_imp_ent_ICMS", F, 0, nullptr}, false},
    {{"id_parametro_imp_ent_IPI", F, 0, nullptr}, false},
    {{"id_parametro_imp_ent_PISCOFINS", F, 0, nullptr}, false},
    {{"FORMATO_ICMS_ST_RETIDO", F, 0, nullptr}, false},
    {{"ALIQUOTA_ICMS_ST_RETIDO", F, 0, nullptr}, false},
    {{"BASE_CALCULO_ICMS_ST_RETIDO", F, 0, nullptr}, false},
    {{"ALIQUOTA_RED_ICMS_ST_RETIDO", F, 0, nullptr}, false},
    {{"VALOR_ICMS_ST_RETIDO", F, 0, nullptr}, false},
};

const CampoTabela kCamposTitulos[] = {
    {"Fornecedor", F, 0, nullptr},     {"RazaoSocial", T, 100, nullptr}, {"NumeroDuplicata", T, 7, nullptr},
    {"DataVencimento", D, 0, nullptr}, {"Valor", F, 0, kValorFmt},       {"Sequencial", I, 0, nullptr},
    {"Aprovado", I, 0, nullptr},       {"Adiantamento", I, 0, nullptr},  {"SequencialTitulo", F, 0, nullptr},
};

const CampoTabela kCamposDocRelacionados[] = {
    {"Nota", F, 0, nullptr},           {"DataEmissao", T, 100, nullptr},      {"especie", T, 7, nullptr},
    {"serie", T, 19, nullptr},         {"chaveacesso", T, 44, nullptr},       {"Mod", T, 20, nullptr},
    {"Valor", T, 20, nullptr},         {"NotaNaoEncontrada", I, 0, nullptr},  {"sequencial_nota", F, 0, nullptr},
    {"tipo_doc", T, 10, nullptr},      {"situacao", T, 30, nullptr},
};

const CampoTabela kCamposDistribuicao[] = {
    {"CodigoContaContabil", F, 0, nullptr}, {"ContaContabil", T, 100, nullptr}, {"CodigoObjetoCusto", T, 7, nullptr},
    {"ObjetoCusto", T, 19, nullptr},        {"Valor", F, 0, nullptr},           {"ProdutoPara", T, 20, nullptr},
    {"CodigoAlmoxarifado", F, 0, nullptr},  {"id_item", I, 0, nullptr},
};

const CampoTabela kCamposOrdemCompra[] = {
    {"NUMERO_ORDEM_COMPRA", T, 15, nullptr}, {"ANO_ORDEM_COMPRA", F, 0, nullptr},
    {"CODIGO_EMPENHO", F, 0, nullptr},       {"PRAZO_PAGAMENTO", T, 40, nullptr},
};

const CampoTabela kCamposBO[] = {
    {"ID_BOLETIM_OCORRENCIA_DEV", F, 0, nullptr}, {"DATA", FieldType::DateTime, 0, nullptr},
    {"SEQUENCIAL_PEDIDO", F, 0, nullptr},         {"DESC_RECEPCAO_FISICA", T, 3, nullptr},
    {"NF", F, 0, nullptr},                        {"TIPO_DEVOLUCAO", T, 8, nullptr},
};

const CampoTabela kCamposOcAnimais[] = {
    {"ID_NOTA_ENTRADA_ORD_COMP_GADO", F, 0, nullptr}, {"SEQUENCIAL_NOTA_ENTRADA", F, 0, nullptr},
    {"ID_ORDEM_COMPRA_GADO", F, 0, nullptr},          {"PECUARISTA", T, 100, nullptr},
    {"PROPRIEDADE", T, 40, nullptr},                  {"VALOR_TOTAL", F, 0, nullptr},
};

void declara(db::MemDataset& t, const CampoTabela& c)
{
    db::Field& f = t.addField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
    if (c.formato)
        f.displayFormat = QString::fromLatin1(c.formato);
}

template <size_t N>
void declaraTodos(db::MemDataset& t, const QString& nome, const CampoTabela (&campos)[N])
{
    t.setObjectName(nome);
    for (const CampoTabela& c : campos)
        declara(t, c);
}

} // namespace

void leRazaoSocialFornecedor(db::Field& fornecedor)
{
    if (fornecedor.isNull() || fornecedor.asString().trimmed().isEmpty())
        return;
    db::Query q(db::Database::named(QStringLiteral("Data_Base")));
    q.sql() << "SELECT RAZAO_SOCIAL FROM KAVRO_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR";
    q.paramByName("CODIGO_FORNECEDOR").setAsFloat(fornecedor.asFloat());
    q.open();
    if (q.eof())
        throw Error(QStringLiteral("Fornecedor não existe!"));
    fornecedor.dataSet().fieldByName(QStringLiteral("RazaoSocial")).setAsString(q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString());
}

TabelasImportacao::TabelasImportacao()
{
    RxMemoryData.setObjectName(QStringLiteral("RxMemoryData"));
    RxMemoryDataAux.setObjectName(QStringLiteral("RxMemoryDataAux"));
    for (const CampoItem& c : kCamposItem) {
        declara(RxMemoryData, c.campo);
        if (!c.semAux) {
            CampoTabela aux = c.campo;
            if (QLatin1String(aux.nome) == QLatin1String("DescricaoProdutoPara"))
                aux.tamanho = 40;
            declara(RxMemoryDataAux, aux);
        }
    }
    declaraTodos(RxMTitulos, QStringLiteral("RxMTitulos"), kCamposTitulos);
    RxMTitulos.addCalculatedField(QStringLiteral("AdiantamentoDescricao"), T, 40);
    RxMTitulos.onCalcFields = [](db::Query& t) {
        t.fieldByName(QStringLiteral("AdiantamentoDescricao"))
            .setAsString(t.fieldByName(QStringLiteral("Adiantamento")).asInteger() == 1 ? QStringLiteral("Adiantamento") : QString());
    };
    RxMTitulos.onNewRecord = [](db::Query& t) {
        t.fieldByName(QStringLiteral("Adiantamento")).setAsInteger(0);
        t.fieldByName(QStringLiteral("Sequencial")).setAsInteger(0);
    };
    RxMTitulos.fieldByName(QStringLiteral("Fornecedor")).onChange = [](db::Field& f) { leRazaoSocialFornecedor(f); };
    declaraTodos(RxMemoryDocRelacionados, QStringLiteral("RxMemoryDocRelacionados"), kCamposDocRelacionados);
    declaraTodos(RxMDistribuicaoCusto, QStringLiteral("RxMDistribuicaoCusto"), kCamposDistribuicao);
    declaraTodos(RxMDistribuicaoCustoAux, QStringLiteral("RxMDistribuicaoCustoAux"), kCamposDistribuicao);
    declaraTodos(RxMemoryOrdemCompra, QStringLiteral("RxMemoryOrdemCompra"), kCamposOrdemCompra);
    declaraTodos(RxMemoryBO, QStringLiteral("RxMemoryBO"), kCamposBO);
    declaraTodos(RxMemoryOcAnimais, QStringLiteral("RxMemoryOcAnimais"), kCamposOcAnimais);
    Q_FormatoST.setObjectName(QStringLiteral("Q_FormatoST"));
    Q_FormatoST.addField(QStringLiteral("CODIGO"), FieldType::Integer);
    Q_FormatoST.addField(QStringLiteral("DESCRICAO"), T, 60);
}

std::vector<db::MemDataset*> TabelasImportacao::todas()
{
    return {&RxMDistribuicaoCusto, &RxMDistribuicaoCustoAux, &RxMemoryBO,         &RxMemoryData,     &RxMemoryDataAux,
            &RxMemoryDocRelacionados, &RxMemoryOrdemCompra,   &RxMemoryOcAnimais, &RxMTitulos};
}

void TabelasImportacao::abreTodas()
{
    for (db::MemDataset* t : todas())
        if (!t->active())
            t->open();
}

void TabelasImportacao::fechaTodas()
{
    for (db::MemDataset* t : todas())
        t->close();
    Q_FormatoST.close();
}

} // namespace kavro::xmlimport
