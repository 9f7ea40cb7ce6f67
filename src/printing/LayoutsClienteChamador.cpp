/*
 * Prints an incoming invoice with the caller's client as the addressee, on either of two forms
 * that share one set of tables and one composing function. descricao() turns a form into a layout
 * description holding its page settings, its positions and the two functions le and compoe, and
 * imprimeNotaEntrada receives that description. le fetches the header and then the items; compoe
 * writes them top down on a single page. The header reading, its SQL and the text helpers lie
 * outside the inner namespace, and the header reading can also be used without a layout, given a
 * context and an optional tag.
 */
#include "printing/LayoutsClienteChamador.h"

#include "dbpackages/FUNCOES_TRIBUTACAO_ENTRADA.h"
#include "platform/db/Query.h"
#include "printing/ContextoNotaImpressao.h"
#include "printing/QuadroNotaEntrada.h"
#include "printing/TabelaPosicoes.h"

#include <QRegularExpression>

namespace kavro::printing {

using namespace dotmatrix;

namespace {
namespace clientechamador {

// The values 0 and 1 are indexes into the position pairs of the tables and into
// ColunaItem::coluna, so the order here must match the order of the columns there.
enum Forma { Brinazzo, Tarvisco };

const QString kTag = QStringLiteral("/*PRG #7653*/");

using Linha = LinhaTabela<2>;

// Each row gives a field and its line and column on the two forms, Brinazzo first. An empty pair
// means the row has no place on that form. A field stands twice when the forms need a different
// font or cut, as NOTA_ENTRADA does: expanded at 6/70 on one, plain at 4/155 on the other.
const std::vector<Linha>& cabecalhos()
{
    static const std::vector<Linha> t = {
        {texto("XX"), {{6, 61}, {4, 125}}},
        {de("NOTA_ENTRADA", Formato::N, 0, expandido), {{6, 70}, {}}},
        {de("NOTA_ENTRADA", Formato::N), {{}, {4, 155}}},
        {de("DESCRICAO_NATUREZA_OPERACAO", Formato::T, 40, comp17), {{11, 2}, {}}},
        {de("DESCRICAO_NATUREZA_OPERACAO", Formato::T, 40), {{}, {11, 2}}},
        {de("CODIGO_NATUREZA_OPERACAO", Formato::Texto, 0, comp20), {{11, 28}, {}}},
        {de("CODIGO_NATUREZA_OPERACAO"), {{}, {11, 62}}},
        {de("RAZAO_SOCIAL_CLIENTE", Formato::T, 94, comp17), {{14, 2}, {}}},
        {de("RAZAO_SOCIAL_CLIENTE"), {{}, {15, 2}}},
        {de("CGC_CLIENTE", Formato::D), {{14, 53}, {15, 110}}},
        {de("DATA_EMISSAO"), {{14, 73}, {15, 151}}},
        {de("ENDERECO_CLIENTE", Formato::T, 77, comp17), {{16, 2}, {}}},
        {de("ENDERECO_CLIENTE"), {{}, {17, 2}}},
        {de("BAIRRO_CLIENTE"), {{}, {17, 90}}},
        {de("CEP_CLIENTE"), {{16, 62}, {17, 130}}},
        {de("DATA_ENTRADA"), {{16, 73}, {17, 151}}},
        {de("CIDADE_CLIENTE"), {{18, 2}, {20, 2}}},
        {de("FONE_CLIENTE", Formato::Texto, 0, comp17), {{18, 38}, {}}},
        {de("FONE_CLIENTE"), {{}, {20, 75}}},
        {de("UF_CLIENTE"), {{18, 49}, {20, 103}}},
        {de("IE_CLIENTE"), {{18, 53}, {20, 115}}},
    };
    return t;
}

// Same scheme as cabecalhos(). These rows are written after the observations, and not at all when
// the invoice has too many items.
const std::vector<Linha>& totais()
{
    static const std::vector<Linha> t = {
        {de("BASE_ICMS", Formato::M), {{47, 3}, {60, 3}}},
        {de("VALOR_ICMS", Formato::M), {{47, 20}, {60, 40}}},
        {de("TOTAL_PRODUTOS", Formato::M10), {{47, 70}, {60, 145}}},
        {de("FRETE", Formato::M), {{49, 3}, {63, 3}}},
        {texto("0,00"), {{49, 36}, {}}},
        {de("VALOR_IPI", Formato::M), {{49, 50}, {63, 110}}},
        {de("VALOR_TOTAL", Formato::M10), {{49, 70}, {63, 145}}},
        {de("RAZAO_SOCIAL_TRANSPORTADORA"), {{52, 2}, {67, 2}}},
        {de("TIPO_FRETE"), {{52, 50}, {67, 89}}},
        {de("CGC_TRANSPORTADORA", Formato::D), {{52, 65}, {67, 135}}},
        {de("ENDERECO_TRANSPORTADORA"), {{54, 2}, {69, 2}}},
        {de("CIDADE_TRANSPORTADORA"), {{54, 44}, {69, 75}}},
        {de("UF_TRANSPORTADORA"), {{54, 62}, {69, 124}}},
        {de("IE_TRANSPORTADORA"), {{54, 66}, {69, 135}}},
        {de("QUANTIDADE_VOLUMES"), {{56, 6}, {72, 6}}},
        {de("ESPECIE_VOLUMES"), {{56, 19}, {72, 30}}},
        {de("PESO_BRUTO", Formato::M10), {{56, 56}, {72, 128}}},
        {de("PESO_LIQUIDO", Formato::M10), {{56, 70}, {72, 150}}},
        {de("NOTA_ENTRADA", Formato::N, 0, expandido), {{69, 71}, {}}},
        {de("NOTA_ENTRADA", Formato::N), {{}, {90, 151}}},
    };
    return t;
}

// One column of the item row: its text from the item (empty: nothing written).
struct ColunaItem {
    // Indexed by Forma, like the position tables.
    int coluna[2];
    std::function<QString(const Registro&)> texto;
};

bool acimaDeZero(const Registro& r, const char* coluna) { return numeroDe(r.valor(QString::fromLatin1(coluna))) > 0; }

// Zero and negative values give an empty text, so the column stays blank instead of showing 0,00.
// A width of 0 means no padding.
QString mascara(const Registro& r, const char* coluna, const char* formato, int largura)
{
    if (!acimaDeZero(r, coluna))
        return {};
    return alinhadoSemAparar(formata(Formato::Mascara, r.valor(QString::fromLatin1(coluna)), 0, QString::fromLatin1(formato)), largura);
}

// The cuts keep neighbouring columns apart on the narrow form: 28 characters from column 8 end at
// 35, just before the classification at 36, whose 4 characters end at 39, just before the next
// column at 40.
const std::vector<ColunaItem>& colunasItens()
{
    static const std::vector<ColunaItem> t = {
        {{2, 1}, [](const Registro& r) { return alinhadoSemAparar(textoCampo(r.valor("CODIGO_MATERIAL")), 5); }},
        {{8, 11}, [](const Registro& r) { return primeirosCaracteres(textoCampo(r.valor("DESCRICAO")), 28); }},
        {{36, 87}, [](const Registro& r) { return primeirosCaracteres(textoCampo(r.valor("CODIGO_CLASSIFICACAO")), 4); }},
        {{40, 93}, [](const Registro& r) { return textoCampo(r.valor("CODIGO_SITUACAO_TRIBUTARIA")); }},
        {{44, 100}, [](const Registro& r) { return textoCampo(r.valor("UNIDADE_ENTRADA")); }},
        {{46, 100}, [](const Registro& r) { return mascara(r, "QUANTIDADE_UND", "#,##0.00", 10); }},
        {{57, 122}, [](const Registro& r) { return mascara(r, "VALOR_UNITARIO", "###,###,##0.00", 7); }},
        {{65, 145}, [](const Registro& r) { return mascara(r, "VALOR_TOTAL", "###,###,##0.00", 10); }},
        {{76, 160}, [](const Registro& r) { return mascara(r, "ALIQUOTA_ICMS", "#0", 0); }},
    };
    return t;
}

// The form is recognised by the layout's name, and any other name counts as Tarvisco. The text
// must stay equal to the one in descricao(), or Brinazzo would be printed at the other form's
// columns.
Forma formaDe(const DescricaoLayout& layout) { return layout.nome == u"imprime_nota_entrada_brinazzo" ? Brinazzo : Tarvisco; }

bool compoe(const DescricaoLayout& layout, const DadosNotaEntrada& dados, DotMatrixPrinter& p)
{
    // No header means nothing to print, which is not reported as a failure.
    if (!dados.cabecalho)
        return true;
    const Registro& cab = *dados.cabecalho;
    const Forma forma = formaDe(layout);
    escreveCampos(p, layout.cabecalho, cab);
    int linha = layout.primeiraLinhaItem;
    for (const Registro& item : dados.itens) {
        for (const ColunaItem& c : colunasItens()) {
            const QString t = c.texto(item);
            if (t.isEmpty())
                continue;
            // Brinazzo's job runs in S10cpp, so its item rows ask for comp12 one text at a time;
            // Tarvisco's rows use the font of the job.
            if (forma == Brinazzo)
                p.ImpF(linha, c.coluna[forma], t, comp12);
            else
                p.Imp(linha, c.coluna[forma], t);
        }
        ++linha;
    }
    // Tested only after the rows are written: with too many items the header and all rows are
    // already out, and false is returned without observations or totals. The cast keeps the
    // comparison between signed numbers.
    if (int(dados.itens.size()) > layout.limite)
        return false;
    for (const QString& l : linhasObservacao(cab.valor("OBSERVACOES_CORPO").toString())) {
        // An empty line is not sent to the printer but still moves the text below it down by one.
        if (!l.isEmpty())
            p.Imp(linha, layout.colunaObservacao, l);
        ++linha;
    }
    escreveCampos(p, layout.totais, cab);
    return true;
}

// A context's value as a key to bind: Null unless it is a number.
QVariant chave(const QVariant& v)
{
    bool ok = false;
    const double d = v.isNull() ? 0 : v.toString().trimmed().toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
}

DadosNotaEntrada le(const DescricaoLayout& layout, QObject* owner, double sequencialNotaEntrada)
{
    const db::Database d = db::Database::named(QStringLiteral("Data_Base"));
    DadosNotaEntrada dados;
    // Without a header the items are not queried, and compoe later returns at once. An invoice can
    // lack a header here although it exists, when the context's client is not found.
    dados.cabecalho = leCabecalhoClienteChamador(layout.tag, contextoDaNota(owner, sequencialNotaEntrada), sequencialNotaEntrada);
    if (!dados.cabecalho)
        return dados;

    db::Query itens(d);
    itens.sql() = sqlItensClienteChamador(layout.tag);
    itens.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNotaEntrada);
    itens.open();
    for (; !itens.eof(); itens.next())
        dados.itens.push_back(registroAtual(itens));
    return dados;
}

// Everything that differs between the two forms is chosen here or in the tables. A third form
// would need a new enum value, a third position in each table and more than these two-way choices.
DescricaoLayout descricao(Forma forma)
{
    DescricaoLayout l;
    l.nome = forma == Brinazzo ? "imprime_nota_entrada_brinazzo" : "imprime_nota_entrada_tarvisco";
    l.tag = kTag;
    l.variante = VarianteCabecalho::Cliente;
    l.leTitulos = false;
    // The reading is this file's own because the header depends on the caller's context, which le
    // takes from the owner.
    l.leitura = &le;
    // Both sizes describe a 12 inch form: 72 lines at 6 per inch and 96 lines at 8 per inch.
    l.linhas = forma == Brinazzo ? 72 : 96;
    l.colunas = forma == Brinazzo ? 83 : 175;
    l.lpp = forma == Brinazzo ? Seis : Oito;
    l.fonte = forma == Brinazzo ? S10cpp : S20cpp;
    l.gerenciador = true;
    l.preview = true;
    l.limite = forma == Brinazzo ? 11 : 20;
    l.contaObservacoes = false;
    l.cabecalho = daForma(cabecalhos(), forma);
    l.primeiraLinhaItem = forma == Brinazzo ? 25 : 32;
    l.colunaObservacao = forma == Brinazzo ? 8 : 2;
    l.totais = daForma(totais(), forma);
    l.compoe = &compoe;
    return l;
}

} // namespace clientechamador
} // namespace

// The blank is added even when a part is missing: "RUA A" and null give "RUA A " with a blank at
// the end, and two nulls give a single blank, not an empty text.
QString juntaComBranco(const QVariant& a, const QVariant& b)
{
    return (a.isNull() ? QString() : a.toString()) + u' ' + (b.isNull() ? QString() : b.toString());
}

// A width of 5 turns "123" into two blanks and "123", but leaves "1234567" whole, so a long value
// runs into the next column rather than losing digits.
QString alinhadoSemAparar(const QString& texto, int largura)
{
    const qsizetype falta = largura - texto.size();
    return falta > 0 ? QString(falta, u' ') + texto : texto;
}

QStringList linhasObservacao(const QString& observacoes)
{
    // Splitting an empty text would give one empty line and move the caller's line counter.
    if (observacoes.isEmpty())
        return {};
    // \r\n comes before its single characters in the pattern, so "a\r\nb" gives two lines and not
    // three. A line end at the close of the text gives a last, empty line.
    static const QRegularExpression quebra(QStringLiteral("\r\n|\n|\r"));
    return observacoes.split(quebra);
}

std::optional<Registro> leCabecalhoClienteChamador(const QString& tag, const ValoresContextoNota& contexto,
                                                   double sequencialNotaEntrada)
{
    const db::Database d = db::Database::named(QStringLiteral("Data_Base"));
    // Needed before the header query, which takes its operation key from the result; the tax
    // values are added to the record further down.
    const auto tributos = dbpackages::FUNCOES_TRIBUTACAO_ENTRADA::tributosNota(d, sequencialNotaEntrada);
    db::Query q(d);
    q.sql() = sqlCabecalhoClienteChamador(tag);
    // The client is tied to the invoice only by this parameter. With Null the inner join finds
    // nobody and the function returns no header.
    q.paramByName("CODIGO_CLIENTE").setValue(clientechamador::chave(contexto.codigoCliente));
    q.paramByName("TRANSPORTADORA").setValue(clientechamador::chave(contexto.sequencialTransportadora));
    q.paramByName("NATUREZA_DEVOLUCAO").setValue(clientechamador::chave(tributos.naturezaDevolucao));
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNotaEntrada);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    Registro r = registroAtual(q);
    // Reads the record as it stands at that moment, so a field redefined above, such as
    // DATA_EMISSAO, comes back in its new form.
    auto v = [&](const char* c) { return r.valor(QString::fromLatin1(c)); };
    r.define("DATA_EMISSAO", textoData(v("DATA_EMISSAO")));
    r.define("DATA_ENTRADA", textoData(v("DATA_ENTRADA")));
    // The joined key tells whether a carrier row was found at all. A carrier with an empty name
    // still shows its address, while a missing one gets the text below and no address.
    const bool transportadora = !v("SEQUENCIAL_TRANSPORTADORA_LIDA").isNull();
    if (v("RAZAO_SOCIAL_TRANSPORTADORA").isNull())
        r.define("RAZAO_SOCIAL_TRANSPORTADORA", QStringLiteral("O Mesmo"));
    r.define("ENDERECO_TRANSPORTADORA", transportadora ? QVariant(juntaComBranco(v("ENDERECO_TRANSP"), v("NUMERO_TRANSP"))) : QVariant());
    r.define("ENDERECO_CLIENTE", juntaComBranco(v("ENDERECO_CL"), v("NUMERO_CL")));
    // A client with UF "EX" has state, postal code and state registration left blank; the raw
    // columns IE_CL, CEP_CL and UF_CL keep the stored values.
    const bool exterior = v("UF_CL").toString() == u"EX";
    r.define("IE_CLIENTE", exterior ? QVariant() : v("IE_CL"));
    r.define("CEP_CLIENTE", exterior ? QVariant() : v("CEP_CL"));
    r.define("UF_CLIENTE", exterior ? QVariant() : v("UF_CL"));
    r.define("TIPO_FRETE", QStringLiteral("2"));
    // The code printed is naturezaOperacao, while the description comes from the row found by
    // naturezaDevolucao.
    r.define("CODIGO_NATUREZA_OPERACAO", tributos.naturezaOperacao);
    if (v("DESCRICAO_NATUREZA_OPERACAO").isNull())
        r.define("DESCRICAO_NATUREZA_OPERACAO", QString());
    // The four tax values come from the tax package, not from the columns of the invoice row.
    r.define("ALIQUOTA_ICMS", tributos.aliquotaIcms);
    r.define("BASE_ICMS", tributos.baseIcms);
    r.define("VALOR_ICMS", tributos.valorIcms);
    r.define("VALOR_IPI", tributos.valorIpi);
    return r;
}

// The tag is a comment placed inside the statement right after SELECT; an empty tag leaves the
// statement without one.
QStringList sqlCabecalhoClienteChamador(const QString& tag)
{
    const QString select = tag.isEmpty() ? QStringLiteral("SELECT ") : "SELECT " + tag + ' ';
    // The carrier is the invoice's own; the :TRANSPORTADORA of the context counts only when the
    // invoice names none, not when its key has no row. QUANTIDADE_VOLUMES is the sum of the item
    // quantities. Names such as ENDERECO_TRANSP, ENDERECO_CL and UF_CL are raw values, which
    // leCabecalhoClienteChamador turns into the printed fields.
    return {select + "NE.SEQUENCIAL_NOTA_ENTRADA, NE.NOTA_ENTRADA, NE.CODIGO_FORNECEDOR, NE.CODIGO_EMPRESA,",
            "       NE.ESPECIE, NE.SERIE, NE.DATA_ENTRADA, NE.DATA_EMISSAO, NE.TOTAL_PRODUTOS, NE.VALOR_TOTAL,",
            "       NE.FRETE, NE.DESPESAS_ACESSORIAS, NE.USO_INTERNO, NE.ESPECIE_VOLUMES, NE.SITUACAO,",
            "       NE.PESO_BRUTO, NE.PESO_LIQUIDO,",
            "       NE.OBSERVACOES OBSERVACOES_CORPO, NE.OBSERVACOES OBSERVACAO_NOTA, NE.DESCONTOS DESCONTO,",
            "       T.SEQUENCIAL_TRANSPORTADORA SEQUENCIAL_TRANSPORTADORA_LIDA,",
            "       T.RAZAO_SOCIAL RAZAO_SOCIAL_TRANSPORTADORA, T.UF UF_TRANSPORTADORA, T.CGC CGC_TRANSPORTADORA,",
            "       T.BAIRRO BAIRRO_TRANSPORTADORA, T.CIDADE CIDADE_TRANSPORTADORA,",
            "       T.INSCRICAO_ESTADUAL IE_TRANSPORTADORA, T.ENDERECO ENDERECO_TRANSP, T.NUMERO NUMERO_TRANSP,",
            "       (SELECT SUM(IV.QUANTIDADE_UND) FROM KAVRO_MAT.ITEM_ENTRADA IV",
            "         WHERE IV.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA) QUANTIDADE_VOLUMES,",
            "       CL.CODIGO_CLIENTE, CL.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, CL.NOME_FANTAZIA,",
            "       CL.BAIRRO BAIRRO_CLIENTE, CL.CIDADE CIDADE_CLIENTE, CL.CGC CGC_CLIENTE, CL.FONE FONE_CLIENTE,",
            "       CL.FAX FAX_CLIENTE, CL.TIPO_PESSOA, CL.ENDERECO ENDERECO_CL, CL.NUMERO NUMERO_CL,",
            "       CL.INSCRICAO_ESTADUAL IE_CL, CL.CEP CEP_CL, CL.UF UF_CL,",
            "       NATUREZA_OPERACAO.NOME DESCRICAO_NATUREZA_OPERACAO",
            "  FROM KAVRO_MAT.NOTA_ENTRADA NE",
            "  JOIN KAVRO_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = :CODIGO_CLIENTE",
            "  LEFT JOIN KAVRO_VEN.TRANSPORTADORA T",
            "    ON (T.SEQUENCIAL_TRANSPORTADORA = NE.SEQUENCIAL_TRANSPORTADORA",
            "        OR (NE.SEQUENCIAL_TRANSPORTADORA IS NULL AND T.SEQUENCIAL_TRANSPORTADORA = :TRANSPORTADORA))",
            "  LEFT JOIN KAVRO_MAT.NATUREZA_OPERACAO NATUREZA_OPERACAO",
            "    ON NATUREZA_OPERACAO.CODIGO_NATUREZA_OPERACAO = :NATUREZA_DEVOLUCAO",
            " WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"};
}

// The item's own DETALHES replaces the material's name in print, but the order follows the
// material's name. The classification is reached through PRODUTO, so a material without a product
// keeps its row with an empty classification, and one with two products would appear twice.
QStringList sqlItensClienteChamador(const QString& tag)
{
    return {"SELECT " + tag + " I.QUANTIDADE_UND, I.UNIDADE_ENTRADA, I.VALOR_UNITARIO_ITEM VALOR_UNITARIO, I.VALOR_TOTAL,",
            "       I.CODIGO_MATERIAL, COALESCE(I.DETALHES, M.NOME) DESCRICAO, C.CODIGO_NCM, C.CODIGO_CLASSIFICACAO,",
            "       I.CODIGO_SITUACAO_TRIBUTARIA, 0 DESCONTO, I.ICMS ALIQUOTA_ICMS",
            "  FROM KAVRO_MAT.ITEM_ENTRADA I",
            "  JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL",
            "  LEFT JOIN KAVRO_VEN.PRODUTO P ON P.CODIGO_MATERIAL = M.CODIGO_MATERIAL",
            "  LEFT JOIN KAVRO_FIS.CLASSIFICACAO_FISCAL C ON C.ID_CLASSIFICACAO_FISCAL = P.ID_CLASSIFICACAO_FISCAL",
            " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
            " ORDER BY M.NOME, I.SEQUENCIAL_ITEM_ENTRADA"};
}

// The description is built at the first call and shared by later prints. It copies kTag, so the
// first call must come after this file's static objects exist.
const DescricaoLayout& layoutBrinazzo()
{
    static const DescricaoLayout l = clientechamador::descricao(clientechamador::Brinazzo);
    return l;
}

const DescricaoLayout& layoutTarvisco()
{
    static const DescricaoLayout l = clientechamador::descricao(clientechamador::Tarvisco);
    return l;
}

// Nothing form-specific happens here: the description already carries its own reading and
// composing functions, so a change to the form belongs in the tables or in descricao().
void imprime_nota_entrada_brinazzo(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    imprimeNotaEntrada(layoutBrinazzo(), AOwner, RDprint, SequencialNotaEntrada);
}

void imprime_nota_entrada_tarvisco(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    imprimeNotaEntrada(layoutTarvisco(), AOwner, RDprint, SequencialNotaEntrada);
}

} // namespace kavro::printing
