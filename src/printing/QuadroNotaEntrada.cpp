/*
 * Reads an inbound invoice and prints it on a dot-matrix form described by a DescricaoLayout.
 * imprimeNotaEntrada drives the run: it may pass the invoice to another company's form, otherwise
 * it reads the data into records, sets up the printer, composes the page and marks the invoice as
 * printed once the job has closed. The SQL builders give their columns fixed aliases, and
 * leNotaEntrada derives further names from them. Those names are what the layout's fields look up,
 * so a renamed alias must be changed in the layouts as well. Hooks in the layout replace or extend
 * single steps.
 */
#include "printing/QuadroNotaEntrada.h"

#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Texto.h"
#include "core/U_Utilitarios_Texto.h"
#include "dbpackages/FUNCOES_TRIBUTACAO_ENTRADA.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

namespace kavro::printing {

namespace {

const QString kDataBase = QStringLiteral("Data_Base");
const QString kAdvertencia = QStringLiteral(".:: Advertência ::.");

// A function-local static is built at its first use, so the clock can be set from another file's
// static initialisation without depending on the order. While it is empty, the server's time is
// used.
std::function<QDateTime()>& relogio()
{
    static std::function<QDateTime()> r;
    return r;
}

// Text made of blanks counts as empty, a numeric zero does not.
bool vazio(const QVariant& v) { return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty(); }

// The order of the list is the order of preference. An invalid QVariant comes back when all are
// empty.
QVariant primeiroPreenchido(std::initializer_list<QVariant> valores)
{
    for (const QVariant& v : valores)
        if (!vazio(v))
            return v;
    return {};
}

// Oracle's "a || ' ' || b" with either side empty.
QString juntaPreenchidosComBranco(const QVariant& a, const QVariant& b)
{
    return (vazio(a) ? QString() : a.toString()) + u' ' + (vazio(b) ? QString() : b.toString());
}

// Numeric codes are cut to an integer and padded to eight digits: 123 gives "00000123". A longer
// code keeps all its digits, and text that is not a number is returned as it is.
QString textoCodigo(const QVariant& v)
{
    if (vazio(v))
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QString::number(qint64(d)).rightJustified(8, u'0') : v.toString();
}

} // namespace

// Text is read as an ISO date from its first ten characters: "2024-03-05T10:00" gives
// "05/03/2024". What cannot be read as a date is returned unchanged, so a value already formatted
// passes through a second call without harm.
QString textoData(const QVariant& v)
{
    if (vazio(v))
        return {};
    const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date()
                  : v.typeId() == QMetaType::QDate     ? v.toDate()
                                                       : QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
}

// Copies names and values out of the current row, so the record stays usable after the query moves
// on or is closed.
Registro registroAtual(const db::Query& q)
{
    Registro r;
    for (int i = 0; i < q.fieldCount(); ++i)
        r.define(q.field(i).fieldName(), q.field(i).value());
    return r;
}

Campo campo(const QString& nome, int linha, int coluna, Formato formato, int largura, dotmatrix::TFonte estilo)
{
    Campo c;
    c.nome = nome;
    c.linha = linha;
    c.coluna = coluna;
    c.formato = formato;
    c.largura = largura;
    c.estilo = estilo;
    return c;
}

// Leaves nome empty, which is the mark by which textoDoCampo prints the fixed text instead of
// looking up a value.
Campo fixo(const QString& texto, int linha, int coluna)
{
    Campo c;
    c.linha = linha;
    c.coluna = coluna;
    c.fixo = texto;
    return c;
}

// Row 0 is a placeholder: escreveLinha supplies the row of each item when the column is printed.
Campo colunaItem(const QString& nome, int coluna, Formato formato, int largura, bool acimaDeZero)
{
    Campo c = campo(nome, 0, coluna, formato, largura);
    c.acimaDeZero = acimaDeZero;
    return c;
}

QString textoDoCampo(const Campo& c, const Registro& r)
{
    if (c.nome.isEmpty())
        return c.fixo;
    const QVariant v = r.valor(c.nome);
    // For such columns zero and negative values give an empty text, which escreveCampo then does
    // not print.
    if (c.acimaDeZero && !(numeroDe(v) > 0))
        return {};
    const QString t = formata(c.formato, v, c.largura, c.mascara);
    return c.semAcentos ? core::removeAcentos(t) : t;
}

void escreveCampo(DotMatrixPrinter& p, const Campo& c, int linha, const Registro& r)
{
    const QString texto = textoDoCampo(c, r);
    if (texto.isEmpty())
        return;
    // A field without a style of its own goes through Imp, the others through ImpF with theirs.
    if (c.estilo == dotmatrix::TFonte())
        p.Imp(linha, c.coluna, texto);
    else
        p.ImpF(linha, c.coluna, texto, c.estilo);
}

// Each field is printed on its own row, as headers and totals need. escreveLinha differs in
// placing all columns on the row it is given.
void escreveCampos(DotMatrixPrinter& p, const std::vector<Campo>& campos, const Registro& r)
{
    for (const Campo& c : campos)
        escreveCampo(p, c, c.linha, r);
}

void escreveLinha(DotMatrixPrinter& p, const std::vector<Campo>& colunas, int linha, const Registro& r)
{
    for (const Campo& c : colunas)
        escreveCampo(p, c, linha, r);
}

// The result ends in a blank in both cases, so callers can append the first column name directly.
QString comTag(const QString& palavra, const QString& tag) { return tag.isEmpty() ? palavra + u' ' : palavra + u' ' + tag + u' '; }

QStringList sqlCabecalho(const DescricaoLayout& layout)
{
    // The variant changes just the path by which the entity is reached. Both joins use the alias
    // E, so the column list and the code that reads it serve both.
    const bool cliente = layout.variante == VarianteCabecalho::Cliente;
    QStringList s;
    s << comTag("SELECT", layout.tag) + "NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA,"
      << "       NOTA_ENTRADA.NOTA_ENTRADA, NOTA_ENTRADA.CODIGO_FORNECEDOR, NOTA_ENTRADA.CODIGO_EMPRESA,"
      << "       NOTA_ENTRADA.ESPECIE, NOTA_ENTRADA.SERIE, NOTA_ENTRADA.DATA_EMISSAO, NOTA_ENTRADA.DATA_ENTRADA,"
      << "       NOTA_ENTRADA.TOTAL_PRODUTOS, NOTA_ENTRADA.VALOR_TOTAL, NOTA_ENTRADA.FRETE, NOTA_ENTRADA.OBSERVACOES,"
      << "       NOTA_ENTRADA.DESCONTOS DESCONTO, NOTA_ENTRADA.DESPESAS_ACESSORIAS, NOTA_ENTRADA.USO_INTERNO,"
      << "       NOTA_ENTRADA.PLACA_VEICULO PLACA_NOTA, NOTA_ENTRADA.ESPECIE_VOLUMES, NOTA_ENTRADA.PESO_BRUTO,"
      << "       NOTA_ENTRADA.PESO_LIQUIDO,"
      << "       E.TIPO_ENTIDADE TIPO_PESSOA, E.ID_ENTIDADE, E.REGIME_ESPECIAL, E.CODIGO_ENTIDADE, E.NOME NOME_ENTIDADE,"
      << "       E.CPF_CNPJ, E.RG_INSCRICAO, E.ENDERECO ENDERECO_ENTIDADE, E.NUMERO NUMERO_ENTIDADE,"
      << "       E.BAIRRO BAIRRO_ENTIDADE, E.CEP CEP_ENTIDADE, E.CIDADE CIDADE_ENTIDADE, E.UF UF_ENTIDADE,"
      << "       E.FONE FONE_FORNECEDOR,"
      << "       PR.ID_PROPRIEDADE_RURAL, PR.INSCRICAO_PRODUTOR, PR.DESCRICAO DESCRICAO_PROPRIEDADE,"
      << "       PR.BAIRRO BAIRRO_PROPRIEDADE, PR.CEP CEP_PROPRIEDADE,"
      << "       C.DESCRICAO CIDADE_PROPRIEDADE, C.UF UF_PROPRIEDADE,"
      << "       EMPRESA.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,"
      << "       CATEGORIA_NOTA_ENTRADA.DESCRICAO DESCRICAO_CATEGORIA, CATEGORIA_NOTA_ENTRADA.FRETE EH_FRETE,"
      << "       TRANSPORTADORA.SEQUENCIAL_TRANSPORTADORA, TRANSPORTADORA.RAZAO_SOCIAL RAZAO_TRANSPORTADORA,"
      << "       TRANSPORTADORA.CGC CGC_TRANSPORTADORA, TRANSPORTADORA.INSCRICAO_ESTADUAL IE_TRANSPORTADORA,"
      << "       TRANSPORTADORA.BAIRRO BAIRRO_TRANSPORTADORA, TRANSPORTADORA.CIDADE CIDADE_TRANSPORTADORA,"
      << "       TRANSPORTADORA.UF UF_TRANSPORTADORA, TRANSPORTADORA.ENDERECO ENDERECO_CARRO,"
      << "       TRANSPORTADORA.NUMERO NUMERO_TRANSPORTADORA, TRANSPORTADORA.PLACA_VEICULO PLACA_TRANSPORTADORA,"
      << "       (SELECT SUM(IV.QUANTIDADE_UND) FROM KAVRO_MAT.ITEM_ENTRADA IV"
      << "         WHERE IV.SEQUENCIAL_NOTA_ENTRADA = NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) QUANTIDADE_VOLUMES,"
      << "       NATUREZA_OPERACAO.NOME DESCRICAO_NATUREZA_OPERACAO"
      << "  FROM KAVRO_MAT.NOTA_ENTRADA NOTA_ENTRADA"
      << "  JOIN KAVRO_FIS.EMPRESA EMPRESA ON EMPRESA.CODIGO_EMPRESA = NOTA_ENTRADA.CODIGO_EMPRESA"
      << "  JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA CATEGORIA_NOTA_ENTRADA"
      << "    ON CATEGORIA_NOTA_ENTRADA.SEQUENCIAL_CATEGORIA_ENTRADA = NOTA_ENTRADA.SEQUENCIAL_CATEGORIA_ENTRADA";
    // These are inner joins: an invoice without a matching client or supplier, or without its
    // entity, gives no row and is later reported as not found.
    if (cliente)
        s << "  JOIN KAVRO_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = NOTA_ENTRADA.CODIGO_CLIENTE"
          << "  JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = CL.ID_ENTIDADE";
    else
        s << "  JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NOTA_ENTRADA.CODIGO_FORNECEDOR"
          << "  JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE";
    // Left joins, since rural property, carrier and operation name are optional and must not make
    // the invoice disappear. With a null NATUREZA_DEVOLUCAO the last one matches nothing and its
    // description is null.
    s << "  LEFT JOIN KAVRO_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = NOTA_ENTRADA.ID_PROPRIEDADE_RURAL"
      << "  LEFT JOIN KAVRO_FIN.CEP CEP ON CEP.CEP = PR.CEP"
      << "  LEFT JOIN KAVRO_FIN.CIDADE C ON C.ID_CIDADE = CEP.CODIGO_CIDADE"
      << "  LEFT JOIN KAVRO_VEN.TRANSPORTADORA TRANSPORTADORA"
      << "    ON TRANSPORTADORA.SEQUENCIAL_TRANSPORTADORA = NOTA_ENTRADA.SEQUENCIAL_TRANSPORTADORA"
      << "  LEFT JOIN KAVRO_MAT.NATUREZA_OPERACAO NATUREZA_OPERACAO"
      << "    ON NATUREZA_OPERACAO.CODIGO_NATUREZA_OPERACAO = :NATUREZA_DEVOLUCAO"
      << " WHERE NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA";
    return s;
}

// Ordered by due date and then number, because the layout's grid is filled in the order of the
// rows and surplus titles are dropped at the end.
QStringList sqlTitulos(const DescricaoLayout& layout)
{
    return {comTag("SELECT", layout.tagNosTitulos ? layout.tag : QString())
                + "TITULO_PAGAR.NUMERO_TITULO, TITULO_PAGAR.DATA_VENCIMENTO, TITULO_PAGAR.VALOR",
            "  FROM KAVRO_FIN.TITULO_PAGAR TITULO_PAGAR",
            "  JOIN KAVRO_MAT.NOTA_ENTRADA NOTA_ENTRADA",
            "    ON NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA = TITULO_PAGAR.SEQUENCIAL_NOTA_ENTRADA",
            "  JOIN KAVRO_FIN.ESPECIE_TITULO ESPECIE_TITULO",
            "    ON ESPECIE_TITULO.SEQUENCIAL_ESPECIE_TITULO = TITULO_PAGAR.SEQUENCIAL_ESPECIE_TITULO",
            " WHERE ESPECIE_TITULO.CODIGO_ESPECIE = 'TIT'",
            "   AND NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
            " ORDER BY TITULO_PAGAR.DATA_VENCIMENTO, TITULO_PAGAR.NUMERO_TITULO"};
}

QStringList sqlItens(const DescricaoLayout& layout, TipoItens tipo)
{
    const ColunasConsultaItens& c = layout.consultaItens;
    const QString valorUnitario = c.valorUnitarioDoItem ? "I.VALOR_UNITARIO" : "I.VALOR_UNITARIO_ITEM";
    // Services print the material's name. Other items prefer the details typed on the item and
    // fall back to the name when these are null.
    const QString descricao = tipo == TipoItens::Servicos ? "M.NOME DESCRICAO" : "COALESCE(I.DETALHES, M.NOME) DESCRICAO";
    QStringList s;
    s << comTag("SELECT", layout.tag) + "I.QUANTIDADE_UND, I.UNIDADE_ENTRADA, " + valorUnitario + " VALOR_UNITARIO,"
      << "       I.VALOR_TOTAL, I.CODIGO_MATERIAL, " + descricao + ", C.CODIGO_NCM,"
      << "       I.CODIGO_SITUACAO_TRIBUTARIA, 0 DESCONTO, I.ICMS ALIQUOTA_ICMS";
    // The optional columns are appended to the last line of the list, which therefore must still
    // be the end of the select list at this point, without a trailing comma.
    if (c.produtosEServicos)
        s.last() += ", M.TIPO_MATERIAL, C.CODIGO_CLASSIFICACAO";
    else if (c.classificacao)
        s.last() += ", C.CODIGO_CLASSIFICACAO";
    if (c.quantidadeItens)
        s.last() += ", COUNT(1) OVER() QTD_ITENS";
    s << "  FROM KAVRO_MAT.ITEM_ENTRADA I"
      << "  JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL";
    // Without the grouping, a material with three products would return each of its items three
    // times, tripling the printed rows.
    if (c.produtosEServicos)   // the classification of the material's products, one row a material
        s << "  LEFT JOIN (SELECT P.CODIGO_MATERIAL, MIN(CF.CODIGO_NCM) CODIGO_NCM,"
          << "                    MIN(CF.CODIGO_CLASSIFICACAO) CODIGO_CLASSIFICACAO"
          << "               FROM KAVRO_VEN.PRODUTO P"
          << "               JOIN KAVRO_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = P.ID_CLASSIFICACAO_FISCAL"
          << "              GROUP BY P.CODIGO_MATERIAL) C ON C.CODIGO_MATERIAL = M.CODIGO_MATERIAL";
    else
        s << "  LEFT JOIN KAVRO_FIS.CLASSIFICACAO_FISCAL C ON C.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL";
    s << " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA";
    // A tipo other than these two adds no filter, so goods and services then come in one list.
    if (tipo == TipoItens::Mercadorias)
        s << "   AND M.TIPO_MATERIAL               IN ('P','M')";
    else if (tipo == TipoItens::Servicos)
        s << "   AND M.TIPO_MATERIAL               = 'S'";
    // The item's sequence breaks ties between equal names, which keeps the printed order the same
    // from one run to the next.
    s << " ORDER BY M.NOME, I.SEQUENCIAL_ITEM_ENTRADA";
    return s;
}

QStringList sqlMarcacao(const QString& tag)
{
    return {comTag("UPDATE", tag) + "KAVRO_MAT.NOTA_ENTRADA ", "    SET USO_INTERNO = 'I' ",
            "  WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA "};
}

QStringList sqlEmpresa(const QString& tag)
{
    return {" " + comTag("SELECT", tag) + "codigo_empresa", "   FROM kavro_mat.nota_entrada",
            "  WHERE sequencial_nota_entrada = :nota_entrada"};
}

// Replaces the source of the printed entry time; an empty function goes back to the server's
// clock.
void setRelogioServidorImpressao(std::function<QDateTime()> r) { relogio() = std::move(r); }

namespace {

// Runs a query whose single parameter is SEQUENCIAL_NOTA_ENTRADA and copies out all its rows. A
// statement with further parameters cannot use it, which is why the header is read separately.
std::vector<Registro> leRegistros(const db::Database& d, const QStringList& sql, double sequencialNotaEntrada)
{
    db::Query q(d);
    q.sql() = sql;
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNotaEntrada);
    q.open();
    std::vector<Registro> out;
    for (; !q.eof(); q.next())
        out.push_back(registroAtual(q));
    return out;
}

// The goods-and-services form's two totals of the invoice, into the header record.
void leTotaisServico(const db::Database& d, const DescricaoLayout& layout, double sequencialNotaEntrada, Registro& cab)
{
    const QStringList servico = {comTag("SELECT", layout.tag) + "SUM(I.VALOR_TOTAL) TOTAL_SERVICO",
                                 "  FROM KAVRO_MAT.ITEM_ENTRADA I, KAVRO_MAT.MATERIAL M",
                                 " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
                                 "   AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL", "   AND M.TIPO_MATERIAL = 'S'"};
    const QStringList iss = {comTag("SELECT", layout.tag) + "SUM(NVL(T.IMPOSTO_CREDITADO,0)) VALOR_ISS",
                             "  FROM KAVRO_MAT.TRIBUTACAO_ENTRADA T", " WHERE T.CODIGO_TIPO_IMPOSTO = 11",
                             "   AND T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"};
    const std::vector<Registro> s = leRegistros(d, servico, sequencialNotaEntrada);
    const std::vector<Registro> i = leRegistros(d, iss, sequencialNotaEntrada);
    // SUM over no rows gives one row with null, so an invoice without services has a null total.
    // Both names are defined either way, and the layout can refer to them.
    cab.define("TOTAL_SERVICO", s.empty() ? QVariant() : s.front().valor("TOTAL_SERVICO"));
    cab.define("VALOR_ISS", i.empty() ? QVariant() : i.front().valor("VALOR_ISS"));
}

} // namespace

DadosNotaEntrada leNotaEntrada(const DescricaoLayout& layout, double sequencialNotaEntrada)
{
    const db::Database d = db::Database::named(kDataBase);
    // Read before the header, whose statement needs naturezaDevolucao as a parameter. The tax
    // figures go into the record further down.
    const auto tributos = dbpackages::FUNCOES_TRIBUTACAO_ENTRADA::tributosNota(d, sequencialNotaEntrada);
    DadosNotaEntrada dados;
    {
        db::Query q(d);
        q.sql() = sqlCabecalho(layout);
        q.paramByName("NATUREZA_DEVOLUCAO").setValue(tributos.naturezaDevolucao.isNull() ? QVariant() : QVariant(tributos.naturezaDevolucao.toDouble()));
        q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNotaEntrada);
        q.open();
        // Without a row the header stays unset. This is how the rest of the printing code
        // recognises an invoice that was not found.
        if (!q.isEmpty()) {
            Registro r = registroAtual(q);
            // Reads from the record itself, so it also sees values redefined above the point of
            // the call, such as the dates that are now text.
            auto v = [&](const char* c) { return r.valor(QString::fromLatin1(c)); };
            r.define("DATA_EMISSAO", textoData(v("DATA_EMISSAO")));
            r.define("DATA_ENTRADA", textoData(v("DATA_ENTRADA")));
            if (layout.variante == VarianteCabecalho::Cliente) {
                // The time is that of the reading, not one stored with the invoice, and only the
                // Cliente variant defines it.
                const QDateTime agora = relogio() ? relogio()() : core::dataServidor();
                r.define("HORA_ENTRADA", agora.time().toString(QStringLiteral("HH:mm:ss")));
            }
            r.define("RAZAO_SOCIAL_FORNECEDOR", textoCodigo(v("CODIGO_ENTIDADE")) + " - " + v("NOME_ENTIDADE").toString());
            QString documento = v("CPF_CNPJ").toString();
            // Only the digits are printed: "00.000.000/0001-00" becomes "00000000000100".
            documento.remove(u'.').remove(u'-').remove(u'/');
            r.define("CGC_FORNECEDOR", documento);
            r.define("IE_FORNECEDOR", primeiroPreenchido({v("INSCRICAO_PRODUTOR"), v("RG_INSCRICAO")}));
            // A rural property's description takes the place of the whole street address.
            // Otherwise street and number are joined by a blank.
            r.define("ENDERECO_FORNECEDOR", vazio(v("DESCRICAO_PROPRIEDADE"))
                                                ? QVariant(juntaPreenchidosComBranco(v("ENDERECO_ENTIDADE"), v("NUMERO_ENTIDADE")))
                                                : v("DESCRICAO_PROPRIEDADE"));
            // The choice is made field by field, so a property without a district still takes its
            // own postcode, and the district comes from the entity.
            r.define("BAIRRO_FORNECEDOR", primeiroPreenchido({v("BAIRRO_PROPRIEDADE"), v("BAIRRO_ENTIDADE")}));
            r.define("CEP_FORNECEDOR", primeiroPreenchido({v("CEP_PROPRIEDADE"), v("CEP_ENTIDADE")}));
            r.define("CIDADE_FORNECEDOR", primeiroPreenchido({v("CIDADE_PROPRIEDADE"), v("CIDADE_ENTIDADE")}));
            r.define("UF_FORNECEDOR", primeiroPreenchido({v("UF_PROPRIEDADE"), v("UF_ENTIDADE")}));
            r.define("NOME_CATEGORIA", v("DESCRICAO_CATEGORIA").toString().left(40));
            const bool transportadora = !vazio(v("SEQUENCIAL_TRANSPORTADORA"));
            const QString razao = v("RAZAO_TRANSPORTADORA").toString();
            // "O Mesmo" is printed when there is no carrier and also when the carrier has no name.
            r.define("RAZAO_SOCIAL_TRANSPORTADORA", transportadora && !razao.isEmpty() ? razao : QStringLiteral("O Mesmo"));
            // The value is 1 only for a carrier whose name is exactly PROPRIO; another carrier, or
            // none, gives 2.
            r.define("TIPO_FRETE", transportadora && razao == u"PROPRIO" ? 1 : 2);
            r.define("ENDERECO_TRANSPORTADORA",
                     transportadora ? QVariant(juntaPreenchidosComBranco(v("ENDERECO_CARRO"), v("NUMERO_TRANSPORTADORA"))) : QVariant());
            // The carrier's plate comes first, then the one on the invoice, then the fixed "DVS",
            // so the field is not left blank.
            r.define("PLACA_CAMINHAO", primeiroPreenchido({v("PLACA_TRANSPORTADORA"), v("PLACA_NOTA"), QStringLiteral("DVS")}));
            r.define("CODIGO_NATUREZA_OPERACAO", tributos.naturezaOperacao);
            if (vazio(v("DESCRICAO_NATUREZA_OPERACAO")))
                r.define("DESCRICAO_NATUREZA_OPERACAO", QString());
            r.define("BASE_CALCULO_ICMS", tributos.baseIcms);
            r.define("VALOR_ICMS", tributos.valorIcms);
            r.define("VALOR_IPI", tributos.valorIpi);
            dados.cabecalho = std::move(r);
        }
    }
    // Nothing else is read for an invoice that was not found. leTotaisServico below also relies on
    // this, as it writes into the header record.
    if (!dados.cabecalho)
        return dados;
    if (layout.leTitulos) {
        dados.titulos = leRegistros(d, sqlTitulos(layout), sequencialNotaEntrada);
        // Turned into text here, as with the header's dates, so the grid can print the value
        // without a date format.
        for (Registro& t : dados.titulos)
            t.define("DATA_VENCIMENTO", textoData(t.valor("DATA_VENCIMENTO")));
    }
    if (layout.consultaItens.produtosEServicos) {
        dados.itens = leRegistros(d, sqlItens(layout, TipoItens::Mercadorias), sequencialNotaEntrada);
        dados.servicos = leRegistros(d, sqlItens(layout, TipoItens::Servicos), sequencialNotaEntrada);
        leTotaisServico(d, layout, sequencialNotaEntrada, *dados.cabecalho);
    } else {
        dados.itens = leRegistros(d, sqlItens(layout), sequencialNotaEntrada);
    }
    // Runs last, so the hook finds header, titles and items complete and can change them before
    // composition.
    if (layout.complementaLeitura)
        layout.complementaLeitura(dados);
    return dados;
}

// Must run before Abrir, as imprimeNotaEntrada does. The print manager setting is left alone when
// the layout has none, and preview is switched on here but not off.
void ajustaPagina(const DescricaoLayout& layout, DotMatrixPrinter& p)
{
    p.FonteTamanhoPadrao = layout.fonte;
    p.TamanhoQteColunas = layout.colunas;
    p.TamanhoQteLinhas = layout.linhas;
    p.TamanhoQteLPP = layout.lpp;
    if (layout.gerenciador)
        p.UsaGerenciadorImpr = *layout.gerenciador;
    if (layout.preview)
        p.OpcoesPreview.Preview = true;
}

// Cuts at fixed positions without regard to words: "ABCDEFGH" with width 3 gives "ABC", "DEF" and
// "GH". A maximum of 2 would drop "GH", and 0 means no maximum. Empty text or a width of zero or
// less gives no pieces.
QStringList pecasTexto(const QString& texto, int largura, int maximo)
{
    QStringList out;
    if (largura <= 0)
        return out;
    for (int i = 0; maximo == 0 || i < maximo; ++i) {
        const QString peca = texto.mid(qsizetype(i) * largura, largura);
        if (peca.isEmpty())
            break;
        out << peca;
    }
    return out;
}

// Line breaks are joined before cutting, so that the pieces fill the width of the form instead of
// following the lines as typed.
QStringList pecasObservacao(const DescricaoLayout& layout, const QString& observacoes)
{
    return pecasTexto(core::juntaLinhas(observacoes), layout.larguraObservacao, layout.pecasObservacao);
}

// Returns false when the rows exceed the layout's limit. Header and items have been sent to the
// printer by then, so the job must be aborted by whoever receives false. A missing header returns
// true with nothing printed.
bool compoeNotaEntrada(const DescricaoLayout& layout, const DadosNotaEntrada& dados, DotMatrixPrinter& p)
{
    if (!dados.cabecalho)
        return true;
    const Registro& cab = *dados.cabecalho;
    escreveCampos(p, layout.cabecalho, cab);

    if (!layout.gradeTitulos.empty()) {
        // The smaller of the two counts: grid positions without a title stay blank, and titles
        // beyond the grid are not printed.
        const size_t n = std::min(layout.gradeTitulos.size(), dados.titulos.size());
        for (size_t i = 0; i < n; ++i) {
            const PosicaoTitulo& pos = layout.gradeTitulos[i];
            const Registro& t = dados.titulos[i];
            escreveCampo(p, campo("NUMERO_TITULO", pos.linha, pos.numero), pos.linha, t);
            escreveCampo(p, campo("DATA_VENCIMENTO", pos.linha, pos.vencimento), pos.linha, t);
            escreveCampo(p, campo("VALOR", pos.linha, pos.valor, Formato::M10), pos.linha, t);
        }
    } else if (layout.titulos && !dados.titulos.empty()) {
        layout.titulos(dados.titulos, p);
    }
    if (layout.aposCabecalho)
        layout.aposCabecalho(dados, p);

    int linha = layout.primeiraLinhaItem;
    for (const Registro& item : dados.itens)
        escreveLinha(p, layout.colunasItem, linha++, item);
    // Counts rows against the limit, apart from linha, which also moves over the blank rows before
    // the observation.
    int contadas = int(dados.itens.size());
    linha += layout.linhasAntesObservacao;
    for (const QString& peca : pecasObservacao(layout, cab.valor("OBSERVACOES").toString())) {
        p.Imp(linha++, layout.colunaObservacao, peca);
        if (layout.contaObservacoes)
            ++contadas;
    }
    // Reaching the limit is allowed. With a limit of 20, 18 items and 2 counted observation rows
    // pass, while a third row makes 21 and is refused.
    if (contadas > layout.limite)
        return false;

    if (!layout.observacoesFixas.empty()) {
        const QString gravada = cab.valor("OBSERVACOES").toString();
        const QString texto = layout.observacaoComoGravada ? gravada : core::juntaLinhas(gravada);
        for (const LinhaObservacao& l : layout.observacoesFixas) {
            // The layout counts characters from 1 and mid from 0, so a start of 1 takes the text
            // from its first character.
            const QString trecho = texto.mid(l.inicio - 1, l.tamanho);
            p.Imp(l.linha, l.coluna, l.apara ? trecho.trimmed() : trecho);
        }
    }
    escreveCampos(p, layout.totais, cab);
    if (layout.aposTotais)
        layout.aposTotais(dados, p);
    // Layouts with a second table print the items again here with other columns. A first row of 0
    // means there is no such table.
    if (layout.primeiraLinhaRodape > 0) {
        int rodape = layout.primeiraLinhaRodape;
        for (const Registro& item : dados.itens)
            escreveLinha(p, layout.colunasRodape, rodape++, item);
    }
    return true;
}

// Uses a transaction of its own, so the mark is stored as soon as this returns and does not wait
// for other work.
void marcaNotaImpressa(const QString& tag, double sequencialNotaEntrada)
{
    const db::Database d = db::Database::named(kDataBase);
    db::Transaction unidade(d);
    db::Query q(d);
    q.sql() = sqlMarcacao(tag);
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNotaEntrada);
    q.execSql();
    unidade.commit();
}

double leEmpresaNota(const QString& tag, double sequencialNotaEntrada)
{
    db::Query q(db::Database::named(kDataBase));
    q.sql() = sqlEmpresa(tag);
    q.paramByName("nota_entrada").setAsFloat(sequencialNotaEntrada);
    q.open();
    // An invoice that does not exist gives 0 instead of an error, so failing to find it does not
    // trigger the protected handling in despachaEmpresa.
    return q.isEmpty() ? 0 : numeroDe(q.field(0).value());
}

bool despachaEmpresa(const DescricaoLayout& layout, QObject* owner, DotMatrixPrinter& p, double sequencialNotaEntrada)
{
    // Skips the query when its answer would have no use: there is no form to pass on to, and no
    // warning to give.
    if (layout.despacho.empty() && !layout.leituraEmpresaProtegida)
        return false;
    double empresa = 0;
    try {
        empresa = leEmpresaNota(layout.tagEmpresa, sequencialNotaEntrada);
    } catch (const Error&) {
        // An unprotected layout lets the database error through. A protected one warns, and goes
        // on with its own form only if it has no other destinations.
        if (!layout.leituraEmpresaProtegida)
            throw;
        ui::dialogs().warning(kNotaNaoEncontrada, kAdvertencia);
        if (!layout.despacho.empty())
            throw Abort();   // the invoice may be another plant's: print nothing
        return false;
    }
    for (const Despacho& d : layout.despacho) {
        // The first entry for the company wins. True tells imprimeNotaEntrada that the destination
        // has taken over the printing, so it must not print again.
        if (empresa == d.empresa) {
            d.destino(owner, p, sequencialNotaEntrada);
            return true;
        }
    }
    return false;
}

void imprimeNotaEntrada(const DescricaoLayout& layout, QObject* owner, DotMatrixPrinter& p, double sequencialNotaEntrada)
{
    if (despachaEmpresa(layout, owner, p, sequencialNotaEntrada))
        return;
    // Read before Abrir, so an error in the database leaves no open print job to abort.
    const DadosNotaEntrada dados = layout.leitura ? layout.leitura(layout, owner, sequencialNotaEntrada)
                                                  : leNotaEntrada(layout, sequencialNotaEntrada);
    ajustaPagina(layout, p);
    p.Abrir();
    try {
        if (layout.setupAoAbrir && !p.Setup())
            throw Abort();
        if (!dados.cabecalho) {
            ui::dialogs().warning(kNotaNaoEncontrada, kAdvertencia);
            throw Abort();
        }
        // A layout's own composition follows the same contract as compoeNotaEntrada: false means
        // that the items do not fit.
        const bool cabe = layout.compoe ? layout.compoe(layout, dados, p) : compoeNotaEntrada(layout, dados, p);
        if (!cabe) {
            ui::dialogs().information(kMaisItensQuePermitido);
            throw Abort();
        }
        p.Novapagina();
        // The printer's Tag remembers that the setup was already confirmed. Several invoices
        // printed with the same printer object therefore ask once, at the first one.
        if (layout.setupUmaVez && p.Tag == 0) {
            if (!p.Setup())
                throw Abort();
            p.Tag = 1;
        }
        if (!p.Fechar())
            throw Abort();
    } catch (...) {
        // All failures after Abrir pass here, including refused setups and invoices with too many
        // items, so a job that was opened is aborted before the exception goes on.
        p.Abortar();
        throw;
    }
    // Reached only after Fechar succeeded. An aborted print leaves the invoice without this mark.
    marcaNotaImpressa(layout.tag, sequencialNotaEntrada);
}

} // namespace kavro::printing
