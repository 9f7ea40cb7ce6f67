/*
 * Declares the in-memory tables the import works on, opens and closes them together, and can copy
 * their contents and put them back. Constant lists describe the fields, and the TabelasImportacao
 * constructor turns them into datasets and attaches the handlers of the title table. Opening,
 * closing and copying go through todas(), so a table added to the class has to be listed there
 * too. A CopiaTabelasImportacao is made while the tables hold the state to keep, and only an
 * explicit call to restaura() brings that state back.
 */
#include "xmlimport/TabelasImportacao.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

namespace kavro::xmlimport {

namespace {

using db::FieldType;

// One field of a table: tamanho is the width of a text field and 0 for the other types, and a null
// formato leaves the display format unset.
struct CampoTabela {
    const char* nome;
    FieldType tipo;
    int tamanho;
    const char* formato;
};

constexpr FieldType kTexto = FieldType::String;
constexpr FieldType kReal = FieldType::Float;
constexpr FieldType kInteiro = FieldType::Integer;
constexpr FieldType kData = FieldType::Date;

const char* const kValorFmt = "###,###,###,##0.00";

// The item table's fields; `semAux` marks those the working copy lacks.
struct CampoItem {
    CampoTabela campo;
    bool semAux;
};

// Feeds both the item table and its working copy, in this order. AgruparMaterial and NotaRemessa
// are the two marked semAux, so code that walks the fields of RxMemoryData must not expect them in
// RxMemoryDataAux.
const CampoItem kCamposItem[] = {
    {{"ProdutoDe", kTexto, 60, nullptr}, false},
    {{"ProdutoPara", kTexto, 20, nullptr}, false},
    {{"ProdutoDescricao", kTexto, 40, nullptr}, false},
    {{"ProdutoQtde", kReal, 0, "#,###,##0.00"}, false},
    {{"ProdutoUnitario", kReal, 0, kValorFmt}, false},
    {{"ProdutoValor", kReal, 0, kValorFmt}, false},
    {{"ProdutoValorLiquido", kReal, 0, kValorFmt}, false},
    {{"CfopDe", kTexto, 20, nullptr}, false},
    {{"CfopPara", kTexto, 20, nullptr}, false},
    {{"IcmsDe", kTexto, 20, nullptr}, false},
    {{"IcmsPara", kTexto, 20, nullptr}, false},
    {{"IpiDe", kTexto, 20, nullptr}, false},
    {{"IpiPara", kTexto, 20, nullptr}, false},
    {{"CofinsDe", kTexto, 20, nullptr}, false},
    {{"CofinsPara", kTexto, 20, nullptr}, false},
    {{"AgruparMaterial", kTexto, 20, nullptr}, true},
    {{"AliquotaIcms", kReal, 0, nullptr}, false},
    {{"ReducaoIcms", kReal, 0, nullptr}, false},
    {{"AliquotaIcmsST", kReal, 0, nullptr}, false},
    {{"AliquotaIPI", kReal, 0, nullptr}, false},
    {{"AliquotaPis", kReal, 0, nullptr}, false},
    {{"AliquotaCofins", kReal, 0, nullptr}, false},
    {{"BaseCalculoIcms", kReal, 0, nullptr}, false},
    {{"BaseCalculoIcmsST", kReal, 0, nullptr}, false},
    {{"BaseCalculoIPI", kReal, 0, nullptr}, false},
    {{"BaseCalculoPIS", kReal, 0, nullptr}, false},
    {{"BaseCalculoCofins", kReal, 0, nullptr}, false},
    {{"ValorIcms", kReal, 0, nullptr}, false},
    {{"ValorIcmsST", kReal, 0, nullptr}, false},
    {{"ValorIPI", kReal, 0, nullptr}, false},
    {{"ValorPIS", kReal, 0, nullptr}, false},
    {{"ValorCofins", kReal, 0, nullptr}, false},
    {{"DescontoItem", kReal, 0, nullptr}, false},
    {{"ValorFrete", kReal, 0, nullptr}, false},
    {{"DespesasAcessorias", kReal, 0, nullptr}, false},
    {{"UnidadeMedida", kTexto, 20, nullptr}, false},
    {{"DescricaoProdutoPara", kTexto, 60, nullptr}, false},
    {{"UnidadeMaterial", kTexto, 20, nullptr}, false},
    {{"FatorConversao", kReal, 0, nullptr}, false},
    {{"QuantidadeConvertida", kReal, 0, "#,0.000"}, false},
    {{"QuantidadeCompra", kReal, 0, "#,0.000"}, false},
    {{"UnidadeEstoque", kTexto, 20, nullptr}, false},
    {{"CodigoAlmoxarifado", kReal, 0, nullptr}, false},
    {{"AplicacaoDireta", kInteiro, 0, nullptr}, false},
    {{"id_item", kInteiro, 0, nullptr}, false},
    {{"NotaRemessa", kInteiro, 0, nullptr}, true},
    {{"SequencialNotaSaida", kInteiro, 0, nullptr}, false},
    {{"QtdeCxPc", kInteiro, 0, nullptr}, false},
    {{"PctReducaoAliq", kInteiro, 0, nullptr}, false},
    {{"id_parametro_imp_ent_ICMS", kReal, 0, nullptr}, false},
    {{"id_parametro_imp_ent_IPI", kReal, 0, nullptr}, false},
    {{"id_parametro_imp_ent_PISCOFINS", kReal, 0, nullptr}, false},
    {{"FORMATO_ICMS_ST_RETIDO", kReal, 0, nullptr}, false},
    {{"ALIQUOTA_ICMS_ST_RETIDO", kReal, 0, nullptr}, false},
    {{"BASE_CALCULO_ICMS_ST_RETIDO", kReal, 0, nullptr}, false},
    {{"ALIQUOTA_RED_ICMS_ST_RETIDO", kReal, 0, nullptr}, false},
    {{"VALOR_ICMS_ST_RETIDO", kReal, 0, nullptr}, false},
};

const CampoTabela kCamposTitulos[] = {
    {"Fornecedor", kReal, 0, nullptr},     {"RazaoSocial", kTexto, 100, nullptr}, {"NumeroDuplicata", kTexto, 7, nullptr},
    {"DataVencimento", kData, 0, nullptr}, {"Valor", kReal, 0, kValorFmt},       {"Sequencial", kInteiro, 0, nullptr},
    {"Aprovado", kInteiro, 0, nullptr},       {"Adiantamento", kInteiro, 0, nullptr},  {"SequencialTitulo", kReal, 0, nullptr},
};

// DataEmissao and Valor are text here, unlike the due date and amount of the titles, so they have
// to be converted before being compared or summed.
const CampoTabela kCamposDocRelacionados[] = {
    {"Nota", kReal, 0, nullptr},           {"DataEmissao", kTexto, 100, nullptr},      {"especie", kTexto, 7, nullptr},
    {"serie", kTexto, 19, nullptr},         {"chaveacesso", kTexto, 44, nullptr},       {"Mod", kTexto, 20, nullptr},
    {"Valor", kTexto, 20, nullptr},         {"NotaNaoEncontrada", kInteiro, 0, nullptr},  {"sequencial_nota", kReal, 0, nullptr},
    {"tipo_doc", kTexto, 10, nullptr},      {"situacao", kTexto, 30, nullptr},
};

// Used for both RxMDistribuicaoCusto and RxMDistribuicaoCustoAux, so a field added here reaches
// both.
const CampoTabela kCamposDistribuicao[] = {
    {"CodigoContaContabil", kReal, 0, nullptr}, {"ContaContabil", kTexto, 100, nullptr}, {"CodigoObjetoCusto", kTexto, 7, nullptr},
    {"ObjetoCusto", kTexto, 19, nullptr},        {"Valor", kReal, 0, nullptr},           {"ProdutoPara", kTexto, 20, nullptr},
    {"CodigoAlmoxarifado", kReal, 0, nullptr},  {"id_item", kInteiro, 0, nullptr},
    {"GeradoGravacao", kInteiro, 0, nullptr},   // 1: built by the save, dropped when it runs again
};

const CampoTabela kCamposOrdemCompra[] = {
    {"NUMERO_ORDEM_COMPRA", kTexto, 15, nullptr}, {"ANO_ORDEM_COMPRA", kReal, 0, nullptr},
    {"CODIGO_EMPENHO", kReal, 0, nullptr},       {"PRAZO_PAGAMENTO", kTexto, 40, nullptr},
};

const CampoTabela kCamposBO[] = {
    {"ID_BOLETIM_OCORRENCIA_DEV", kReal, 0, nullptr}, {"DATA", FieldType::DateTime, 0, nullptr},
    {"SEQUENCIAL_PEDIDO", kReal, 0, nullptr},         {"DESC_RECEPCAO_FISICA", kTexto, 3, nullptr},
    {"NF", kReal, 0, nullptr},                        {"TIPO_DEVOLUCAO", kTexto, 8, nullptr},
};

const CampoTabela kCamposOcAnimais[] = {
    {"ID_NOTA_ENTRADA_ORD_COMP_GADO", kReal, 0, nullptr}, {"SEQUENCIAL_NOTA_ENTRADA", kReal, 0, nullptr},
    {"ID_ORDEM_COMPRA_GADO", kReal, 0, nullptr},          {"PECUARISTA", kTexto, 100, nullptr},
    {"PROPRIEDADE", kTexto, 40, nullptr},                  {"VALOR_TOTAL", kReal, 0, nullptr},
};

void declara(db::MemDataset& t, const CampoTabela& c)
{
    db::Field& f = t.addField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
    if (c.formato)
        f.displayFormat = QString::fromLatin1(c.formato);
}

// Taking the array by reference lets N come from the list itself, so adding a line to a list is
// enough to declare the field.
template <size_t N>
void declaraTodos(db::MemDataset& t, const QString& nome, const CampoTabela (&campos)[N])
{
    t.setObjectName(nome);
    for (const CampoTabela& c : campos)
        declara(t, c);
}

} // namespace

// Fills RazaoSocial in the same record from the supplier code. A null or blank code returns before
// any query; an unknown code throws before RazaoSocial is written, so the name there is left
// unchanged.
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

// Replaces the handler the constructor attached. The lookup is the same; only the refusal changes,
// from an Error that reaches the caller to a message box followed by Abort.
void fornecedorTituloRecusadoEmCaixa(TabelasImportacao& tabelas, const QString& prefixo)
{
    // The prefix is captured by value because the handler can be called after this function has
    // returned.
    tabelas.RxMTitulos.fieldByName(QStringLiteral("Fornecedor")).onChange = [prefixo](db::Field& f) {
        try {
            leRazaoSocialFornecedor(f);
        } catch (const Error& e) {
            ui::dialogs().information(prefixo + e.message(), QStringLiteral("Títulos"));
            // Thrown after the message so that the code setting the supplier does not carry on as
            // if the code had been accepted.
            throw Abort();
        }
    };
}

TabelasImportacao::TabelasImportacao()
{
    RxMemoryData.setObjectName(QStringLiteral("RxMemoryData"));
    RxMemoryDataAux.setObjectName(QStringLiteral("RxMemoryDataAux"));
    for (const CampoItem& c : kCamposItem) {
        declara(RxMemoryData, c.campo);
        if (!c.semAux) {
            // A copy of the entry is changed, since the list is constant: this description is 60
            // characters wide in the item table and 40 in the working copy.
            CampoTabela aux = c.campo;
            if (QLatin1String(aux.nome) == QLatin1String("DescricaoProdutoPara"))
                aux.tamanho = 40;
            declara(RxMemoryDataAux, aux);
        }
    }
    declaraTodos(RxMTitulos, QStringLiteral("RxMTitulos"), kCamposTitulos);
    // Calculated from Adiantamento and so not in kCamposTitulos: it reads "Adiantamento" when the
    // number is 1 and is blank for other values.
    RxMTitulos.addCalculatedField(QStringLiteral("AdiantamentoDescricao"), kTexto, 40);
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
    // Not part of todas(): abreTodas does not open it and CopiaTabelasImportacao does not copy it.
    Q_FormatoST.setObjectName(QStringLiteral("Q_FormatoST"));
    Q_FormatoST.addField(QStringLiteral("CODIGO"), FieldType::Integer);
    Q_FormatoST.addField(QStringLiteral("DESCRICAO"), kTexto, 60);
}

std::vector<db::MemDataset*> TabelasImportacao::todas()
{
    // The pointers lead into this object and are valid only while it lives.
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

// Copies the rows of each open table with its filter and position. It keeps pointers to the
// tables, which must outlive it.
CopiaTabelasImportacao::CopiaTabelasImportacao(TabelasImportacao& tabelas)
{
    for (db::MemDataset* t : tabelas.todas()) {
        Copia c;
        c.tabela = t;
        c.ativa = t->active();
        if (c.ativa) {
            // A pending edit is posted first so that its values are in the copy.
            if (t->editing())
                t->post();
            c.filtrada = t->filtered();
            c.filtro = t->filter();
            c.registro = t->recNo();
            // The filter is lifted for the copy so that hidden rows are kept as well, with the
            // controls disabled while it is switched. With five rows and a filter that shows
            // three, the copy holds five.
            t->disableControls();
            if (c.filtrada)
                t->setFiltered(false);
            c.linhas = std::make_unique<db::MemDataset>();
            c.linhas->copyStructure(*t);
            c.linhas->open();
            c.linhas->loadFromDataSet(*t);
            if (c.filtrada)
                t->setFiltered(true);
            t->enableControls();
        }
        // Closed tables are recorded too, with ativa false, so that restaura closes them again if
        // they were opened meanwhile.
        copias_.push_back(std::move(c));
    }
}

// Nothing is restored on destruction; dropping the object leaves the tables as they then are.
CopiaTabelasImportacao::~CopiaTabelasImportacao() = default;

void CopiaTabelasImportacao::restaura()
{
    for (Copia& c : copias_) {
        db::MemDataset& t = *c.tabela;
        if (!c.ativa) {
            t.close();
            continue;
        }
        if (!t.active())
            t.open();
        // Unposted changes are dropped, since the rows are about to be replaced.
        if (t.editing())
            t.cancel();
        t.disableControls();
        // The filter comes off before the table is emptied and loaded, and goes back on before the
        // position is set, because registro was read with the filter in force.
        t.setFiltered(false);
        t.emptyTable();
        t.loadFromDataSet(*c.linhas);
        t.setFilter(c.filtro);
        t.setFiltered(c.filtrada);
        // Only a position above zero is restored; an empty table has no record to go back to.
        if (c.registro > 0)
            t.setRecNo(c.registro);
        t.enableControls();
    }
}

} // namespace kavro::xmlimport
