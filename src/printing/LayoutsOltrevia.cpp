/*
 * Prints one inbound invoice on a fixed-position form, in two column arrangements. Both entry
 * points lead to one routine that reads the invoice context, rural property, taxes and header,
 * opens the job, settles the party's data and the invoice number, loads the items and hands it all
 * to compoeOltrevia. That function runs no query itself: it splits the items into pages and calls
 * the helpers that write header, rows, starred boxes and totals. The header record ties the steps
 * together, because values are found by column name: SQL aliases, the names defined in between and
 * the names printed must agree.
 */
#include "printing/LayoutsOltrevia.h"

#include "core/U_Utilitarios_Texto.h"
#include "dbpackages/FUNCOES_TRIBUTACAO_ENTRADA.h"
#include "platform/db/Query.h"
#include "platform/format/DisplayFormat.h"
#include "printing/ContextoNotaImpressao.h"
#include "printing/FormatosCampo.h"
#include "printing/LayoutsClienteChamador.h"
#include "printing/NumeracaoNotaEntrada.h"
#include "printing/QuadroNotaEntrada.h"

#include <QDateTime>

namespace kavro::printing {

using namespace dotmatrix;

namespace {
namespace oltrevia {

// The three queries below carry the same text as a literal inside their SQL, so a change here does
// not reach them; the constant itself goes to the invoice numbering.
const QString kTag = QStringLiteral("/*PRG# 1688*/");
// The property query returns this word through COALESCE when bairro, cidade or uf is null, and
// impSeDefinido drops it by exact, case-sensitive comparison. Both sides have to keep the same
// spelling.
const QString kNulo = QStringLiteral("null");
const QString kMascaraValor = QStringLiteral("###,###,##0.00");

// Columns are looked up by name at run time, so a misspelt literal still compiles; check names
// against the SQL aliases and the define calls in imprime.
QString texto(const Registro& r, const char* coluna) { return textoCampo(r.valor(QString::fromLatin1(coluna))); }
double numero(const Registro& r, const char* coluna) { return numeroDe(r.valor(QString::fromLatin1(coluna))); }
QString mascara(const char* m, double v) { return format::formatFloat(QString::fromLatin1(m), v); }
QString valor(double v, int largura) { return core::alinhaDireita(format::formatFloat(kMascaraValor, v), largura); }

// A cell written unless its text is the "null" marker (or empty).
void impSeDefinido(DotMatrixPrinter& p, int linha, int coluna, const QString& t)
{
    if (!t.isEmpty() && t != kNulo)
        p.Imp(linha, coluna, t);
}

// Leaves out empty text but, unlike impSeDefinido, would print the word "null"; it suits columns
// the property query does not wrap in COALESCE.
void imp(DotMatrixPrinter& p, int linha, int coluna, const QString& t)
{
    if (!t.isEmpty())
        p.Imp(linha, coluna, t);
}

// A null rate goes through a mask with no mandatory digit, while a stored zero uses one ending in
// 0, which keeps "no rate" apart from "rate of zero" on paper.
QString aliquota(const QVariant& v, int largura)
{
    const QString t = v.isNull() ? format::formatFloat(QStringLiteral("###%"), 0) : format::formatFloat(QStringLiteral("0%"), numeroDe(v));
    return core::alinhaDireita(t, largura);
}

// Written again on each continued page, with the same record and number. The continuacao flag
// changes one thing, the CEP: 12345678 is printed as it came on the first page and as 12345-678 on
// the following ones.
void cabecalhoPagina(const Registro& r, const QString& numeroTexto, bool continuacao, bool comPropriedade, DotMatrixPrinter& p)
{
    imp(p, 3, 130, numeroTexto);
    p.Imp(3, 112, QStringLiteral("X"));
    imp(p, 8, 24, texto(r, "DESCRICAO_NATUREZA_OPERACAO").left(25));
    imp(p, 8, 50, texto(r, "CODIGO_NATUREZA_OPERACAO"));
    imp(p, 11, 24, texto(r, "CODIGO_CLIENTE") + QStringLiteral("- ") + texto(r, "RAZAO_SOCIAL_CLIENTE"));
    const QString cnpjPropriedade = texto(r, "CNPJ_PROPRIEDADE");
    // The property's CNPJ wins only if a property row was found and its CNPJ is not empty;
    // otherwise the client's CGC is printed.
    imp(p, 11, 101, comPropriedade && !cnpjPropriedade.isEmpty() ? cnpjPropriedade : texto(r, "CGC_CLIENTE"));
    imp(p, 11, 126, textoDataHora(r.valor("DATA_EMISSAO")));
    imp(p, 13, 24, texto(r, "ENDERECO_CLIENTE"));
    impSeDefinido(p, 13, 81, texto(r, "BAIRRO_CLIENTE"));
    const QString cep = texto(r, "CEP_CLIENTE");
    impSeDefinido(p, 13, 109, continuacao && !cep.isEmpty() ? cep.mid(0, 5) + u'-' + cep.mid(5, 3) : cep);
    const QString entrada = textoDataHora(r.valor("DATA_ENTRADA"));
    imp(p, 13, 126, entrada.left(10));
    impSeDefinido(p, 15, 24, texto(r, "CIDADE_CLIENTE"));
    imp(p, 15, 75, texto(r, "FONE_CLIENTE"));
    impSeDefinido(p, 15, 92, texto(r, "UF_CLIENTE"));
    imp(p, 15, 102, texto(r, "INSCRICAO_ESTADUAL_CLIENTE"));
    imp(p, 15, 126, entrada.mid(10, 20));
}

// Writes one item on the given line. The two versions share the fields up to the ICMS rate but
// place most of them in different columns, so a shift in one form means changing one side of the
// conditionals.
void linhaItem(VersaoOltrevia v, const Registro& i, int linha, DotMatrixPrinter& p)
{
    const bool novo = v == VersaoOltrevia::Novo;
    imp(p, linha, 24, core::alinhaDireita(mascara("######", numero(i, "CODIGO_MATERIAL")), 7));
    imp(p, linha, 33, texto(i, "NOME").left(34));
    imp(p, linha, novo ? 80 : 89, texto(i, "CODIGO_SITUACAO_TRIBUTARIA"));
    imp(p, linha, novo ? 88 : 93, texto(i, "UNIDADE_ENTRADA"));
    imp(p, linha, novo ? 89 : 95, core::alinhaDireita(mascara("##0.000#", numero(i, "QUANTIDADE_UND")), 10));
    imp(p, linha, novo ? 96 : 107, valor(numero(i, "VALOR_UNITARIO"), 10));
    imp(p, linha, novo ? 111 : 122, valor(numero(i, "VALOR_TOTAL"), 11));
    imp(p, linha, novo ? 123 : 133, aliquota(i.valor("ALIQUOTA_ICMS"), novo ? 3 : 5));
    // ALIQUOTA_IPI and VALOR_IPI are selected by sqlItensOltrevia for the newer version alone, so
    // this condition and the one in that query must stay in step.
    if (novo) {
        imp(p, linha, 127, aliquota(i.valor("ALIQUOTA_IPI"), 3));
        imp(p, linha, 129, core::alinhaDireita(mascara("###,##0.00", numero(i, "VALOR_IPI")), 9));
    }
}

// Fills the total, carrier and volume boxes of a page that is not the last, so that no partial sum
// can be taken for the invoice total. It covers the area blocosUltimaPagina fills on the last
// page; if a box moves there, move it here too.
void caixasEstreladas(const QString& numeroTexto, DotMatrixPrinter& p)
{
    const QString seis(6, u'*');
    for (int c : {24, 52, 72, 94, 114})
        p.Imp(41, c, seis);
    // Row 43 gets no mark at column 72, where the last page writes nothing in that row either.
    for (int c : {24, 52, 94, 114})
        p.Imp(43, c, seis);
    p.Imp(46, 24, QString(16, u'*'));
    p.Imp(46, 109, QString(3, u'*'));
    p.Imp(46, 114, QString(8, u'*'));
    p.Imp(48, 24, QString(16, u'*'));
    p.Imp(48, 81, QString(7, u'*'));
    p.Imp(48, 114, QString(9, u'*'));
    p.Imp(50, 30, QString(3, u'*'));
    p.Imp(50, 46, QString(5, u'*'));
    p.Imp(50, 64, QStringLiteral("DIVERSAS"));
    p.Imp(50, 102, QString(7, u'*'));
    p.Imp(50, 119, QString(7, u'*'));
    p.Imp(53, 78, QStringLiteral("CODIGO DO POSTO FISCAL: 521-6"));
    imp(p, 64, 124, numeroTexto);
}

// Writes the closing blocks once, after the last item. The ICMS base and amount are those imprime
// took from the tax calculation, while the products and invoice totals are the stored header
// values, not a sum of the printed items.
void blocosUltimaPagina(const Registro& r, const QString& numeroTexto, DotMatrixPrinter& p)
{
    // The remarks are cut by position, not by word, into three rows of 80: a text of 200
    // characters gives 80, 80 and 40. Anything past 240 is not printed, and rows beyond the end
    // are empty, so imp skips them.
    const QString obs = texto(r, "OBSERVACOES_CORPO");
    imp(p, 36, 33, obs.mid(0, 80));
    imp(p, 37, 33, obs.mid(80, 80));
    imp(p, 38, 33, obs.mid(160, 80).trimmed());
    imp(p, 41, 24, valor(numero(r, "BASE_ICMS"), 15));
    imp(p, 41, 41, valor(numero(r, "IMPOSTO_ICMS"), 15));
    p.Imp(41, 72, QStringLiteral("0,00"));
    p.Imp(41, 94, QStringLiteral("0,00"));
    imp(p, 41, 105, valor(numero(r, "TOTAL_PRODUTOS"), 21));
    imp(p, 43, 24, valor(numero(r, "FRETE"), 15));
    p.Imp(43, 52, QStringLiteral("0,00"));
    p.Imp(43, 94, QStringLiteral("0,00"));
    imp(p, 43, 105, valor(numero(r, "VALOR_TOTAL"), 21));
    imp(p, 46, 24, texto(r, "RAZAO_SOCIAL_TRANSPORTADORA"));
    imp(p, 46, 91, texto(r, "TIPO_FRETE"));
    imp(p, 46, 109, texto(r, "UF_TRANSPORTADORA"));
    imp(p, 46, 114, texto(r, "CGC_TRANSPORTADORA"));
    imp(p, 48, 24, texto(r, "ENDERECO_TRANSPORTADORA"));
    imp(p, 48, 81, texto(r, "CIDADE_TRANSPORTADORA"));
    imp(p, 50, 30, texto(r, "QUANTIDADE_VOLUMES"));
    imp(p, 50, 46, texto(r, "ESPECIE_VOLUMES"));
    imp(p, 50, 102, core::alinhaDireita(mascara("#,##0.000", numero(r, "PESO_BRUTO")), 9));
    imp(p, 50, 119, core::alinhaDireita(mascara("#,##0.000", numero(r, "PESO_LIQUIDO")), 9));
    p.Imp(53, 78, QStringLiteral("CODIGO DO POSTO FISCAL: 521-6"));
    imp(p, 64, 124, numeroTexto);
}

// Gathers the data and drives the job. The reads down to the header run before Abrir, so an
// exception there comes before any job is opened; numbering and item reading happen inside the
// try. If the header query finds no row, the job is opened and closed with no invoice composed.
void imprime(VersaoOltrevia versao, QObject* owner, DotMatrixPrinter& p, double sequencialNotaEntrada)
{
    const db::Database d = db::Database::named(QStringLiteral("Data_Base"));
    const ValoresContextoNota contexto = contextoDaNota(owner, sequencialNotaEntrada);

    db::Query propriedade(d);
    propriedade.sql() = sqlPropriedadeOltrevia();
    propriedade.paramByName("propriedade").setAsFloat(numeroDe(contexto.propriedadeRural));
    propriedade.open();
    // Without a row for the chosen property the form falls back to the client's own address; this
    // flag also decides which document number is printed and whether the numbering receives a
    // property.
    const bool comPropriedade = !propriedade.isEmpty();
    const Registro prop = comPropriedade ? registroAtual(propriedade) : Registro();

    // Read before the header because its naturezaDevolucao is a parameter of that query.
    const auto tributos = dbpackages::FUNCOES_TRIBUTACAO_ENTRADA::tributosNota(d, sequencialNotaEntrada);
    db::Query cab(d);
    cab.sql() = sqlCabecalhoOltrevia();
    cab.paramByName("CODIGO_CLIENTE").setAsFloat(numeroDe(contexto.codigoCliente));
    // A null stays null instead of becoming a number: the left join then matches nothing, and the
    // header row still comes back, just without an operation description.
    cab.paramByName("NATUREZA_DEVOLUCAO").setValue(tributos.naturezaDevolucao.isNull() ? QVariant() : QVariant(numeroDe(tributos.naturezaDevolucao)));
    cab.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNotaEntrada);
    cab.open();

    p.FonteTamanhoPadrao = S17cpp;
    p.TamanhoQteColunas = 80;
    p.TamanhoQteLinhas = 68;
    p.TamanhoQteLPP = Oito;
    p.Abrir();
    try {
        bool primeira = true;
        for (; !cab.eof(); cab.next()) {
            // The break goes before the second and later header rows, so the job does not start
            // with a blank page.
            if (!primeira)
                p.Novapagina();
            primeira = false;
            Registro r = registroAtual(cab);
            // Captures r by reference, so it also sees what the define calls below put there; the
            // UF parameter of the item query relies on this.
            auto v = [&](const char* c) { return r.valor(QString::fromLatin1(c)); };
            // The name is null when the invoice has no carrier, because of the left join, and the
            // form then shows "O Mesmo".
            if (v("RAZAO_SOCIAL_TRANSPORTADORA").isNull())
                r.define("RAZAO_SOCIAL_TRANSPORTADORA", QStringLiteral("O Mesmo"));
            // This is the key read from the joined carrier row, so it is null exactly when no
            // carrier was matched; the address is then left null rather than built from two null
            // parts.
            const bool transportadora = !v("SEQUENCIAL_TRANSPORTADORA_LIDA").isNull();
            r.define("ENDERECO_TRANSPORTADORA", transportadora ? QVariant(juntaComBranco(v("ENDERECO_TRANSP"), v("NUMERO_TRANSP"))) : QVariant());
            r.define("TIPO_FRETE", QStringLiteral("2"));
            r.define("DATA_EMISSAO", cab.fieldByName("DATA_EMISSAO").value());
            r.define("DATA_ENTRADA", cab.fieldByName("DATA_ENTRADA").value());
            // The printed code comes from naturezaOperacao, while the description beside it was
            // looked up with naturezaDevolucao.
            r.define("CODIGO_NATUREZA_OPERACAO", tributos.naturezaOperacao);
            r.define("ALIQUOTA_ICMS", tributos.aliquotaIcms);
            r.define("BASE_ICMS", tributos.baseIcms);
            r.define("IMPOSTO_ICMS", tributos.valorIcms);
            r.define("VALOR_TOTAL_IPI", tributos.valorIpi);
            // The property replaces address, district, registration, city, CEP and UF; code, name
            // and phone remain the client's.
            if (comPropriedade) {
                r.define("ENDERECO_CLIENTE", prop.valor("ENDERECO"));
                r.define("BAIRRO_CLIENTE", prop.valor("BAIRRO"));
                r.define("INSCRICAO_ESTADUAL_CLIENTE", prop.valor("INSCRICAO_PRODUTOR"));
                r.define("CIDADE_CLIENTE", prop.valor("CIDADE"));
                r.define("CEP_CLIENTE", prop.valor("CEP"));
                r.define("UF_CLIENTE", prop.valor("UF"));
                r.define("CNPJ_PROPRIEDADE", prop.valor("CNPJ"));
            } else {
                // For a client whose UF is "EX", registration, CEP and UF are blanked. District
                // and city need no define here, as the header query already returns them under the
                // names the form prints.
                const bool exterior = v("UF_CL").toString() == u"EX";
                r.define("ENDERECO_CLIENTE", juntaComBranco(v("ENDERECO_CL"), v("NUMERO_CL")));
                r.define("INSCRICAO_ESTADUAL_CLIENTE", exterior ? QVariant() : v("IE_CL"));
                r.define("CEP_CLIENTE", exterior ? QVariant() : v("CEP_CL"));
                r.define("UF_CLIENTE", exterior ? QVariant() : v("UF_CL"));
            }

            double numeroNota = numeroDe(v("NOTA_ENTRADA"));
            // With USO_INTERNO filled the stored NOTA_ENTRADA is printed as it is; otherwise the
            // number comes from NumeraNotaEntrada. This has to be settled before composing, since
            // the number appears at the top and foot of every page.
            if (v("USO_INTERNO").isNull()) {
                ContextoNumeracao n;
                n.notaEntrada = contexto.notaEntrada;
                n.CodigoEmpresa = numeroDe(v("CODIGO_EMPRESA"));
                n.SequencialNotaEntrada = numeroDe(v("SEQUENCIAL_NOTA_ENTRADA"));
                if (comPropriedade)
                    n.propriedadeRural = numeroDe(prop.valor("ID_PROPRIEDADE_RURAL"));
                n.tag = kTag;
                numeroNota = NumeraNotaEntrada(n);
            }

            db::Query itens(d);
            itens.sql() = sqlItensOltrevia(versao);
            itens.paramByName("sequencial_nota_entrada").setAsFloat(numeroDe(v("SEQUENCIAL_NOTA_ENTRADA")));
            // This may be null for a foreign client; the query uses it in a left join, so the
            // items are still returned.
            itens.paramByName("UF").setValue(v("UF_CLIENTE"));
            itens.open();
            // The items are collected first because compoeOltrevia needs their count before it
            // writes the first one.
            std::vector<Registro> linhas;
            for (; !itens.eof(); itens.next())
                linhas.push_back(registroAtual(itens));
            compoeOltrevia(versao, r, linhas, numeroNota, comPropriedade, p);
        }
        // Closing stands inside the try, so a failure here also goes through Abortar before the
        // exception reaches the caller.
        p.Fechar();
    } catch (...) {
        p.Abortar();
        throw;
    }
}

} // namespace oltrevia
} // namespace

// Null gives an empty text, and a value that cannot be read as a date and time comes back as its
// own string. A time of exactly midnight counts as no time, so only the date is shown.
QString textoDataHora(const QVariant& valor)
{
    if (valor.isNull())
        return {};
    if (valor.metaType().id() == QMetaType::QDate)
        return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QDateTime dt = valor.toDateTime();
    if (!dt.isValid())
        return valor.toString();
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Expects an open job placed on a fresh page. With no items it still writes the header and the
// closing blocks on one page.
void compoeOltrevia(VersaoOltrevia versao, const Registro& r, const std::vector<Registro>& itens, double numero,
                    bool comPropriedade, DotMatrixPrinter& p)
{
    const QString numeroTexto = numeroNotaSeisDigitos(numero);
    const int n = int(itens.size());
    // Used only to tell whether the invoice breaks at all: 20 items give 39 / 20 = 1 and stay
    // together, 21 give 40 / 20 = 2.
    const int paginas = (n + 19) / 20;
    oltrevia::cabecalhoPagina(r, numeroTexto, false, comPropriedade, p);
    // This is the line above the first item, as the loop advances before it writes.
    int linha = 18;
    int naPagina = 0;
    double acumulado = 0;
    bool transportar = false;
    int k = 0;
    for (const Registro& item : itens) {
        ++linha;
        if (transportar && acumulado != 0) {
            p.Imp(linha, 32, QStringLiteral("DE TRANSPORTE .....  ") + format::formatFloat(oltrevia::kMascaraValor, acumulado));
            k = 1;
            transportar = false;
            ++linha;
        }
        ++naPagina;
        oltrevia::linhaItem(versao, item, linha, p);
        // Runs over the whole invoice and is not reset at a break, so each carry line shows the
        // total up to that point.
        acumulado += numeroDe(item.valor("VALOR_TOTAL"));
        // a full page breaks, and so does one whose next line is the carry line's
        if (paginas > 1 && (naPagina >= 19 - k || linha >= 37)) {
            transportar = true;
            ++linha;
            p.Imp(linha, 32, QStringLiteral("A TRANSPORTAR....    ") + format::formatFloat(QStringLiteral("##,###,##0.00"), acumulado));
            oltrevia::caixasEstreladas(numeroTexto, p);
            p.Novapagina();
            oltrevia::cabecalhoPagina(r, numeroTexto, true, comPropriedade, p);
            linha = 18;
            naPagina = 0;
        }
    }
    oltrevia::blocosUltimaPagina(r, numeroTexto, p);
}

// The state registration is preferred and the producer's is the fallback, both under the alias
// INSCRICAO_PRODUTOR. The id is selected because the numbering needs it.
QStringList sqlPropriedadeOltrevia()
{
    return {"select /*PRG# 1688*/ endereco, ",
            "       COALESCE(bairro, 'null') bairro, ",
            "       COALESCE(INSCRICAO_ESTADUAL, INSCRICAO_PRODUTOR) INSCRICAO_PRODUTOR, ",
            "       CNPJ, ",
            "       COALESCE(cidade, 'null') cidade, ",
            "       COALESCE(uf, 'null') uf, ",
            "       cep, ",
            "       id_propriedade_rural ",
            " from kavro_coop.propriedade_rural",
            " where id_propriedade_rural  = :propriedade"};
}

// The client is joined by parameter, not through a column of the invoice, and with an inner join:
// an unknown client code returns no row and nothing is composed. The carrier and the operation are
// left joins and may be missing. QUANTIDADE_VOLUMES is the sum of the item quantities. Aliases
// such as ENDERECO_CL and ENDERECO_TRANSP are raw parts that imprime turns into the printed names.
QStringList sqlCabecalhoOltrevia()
{
    return {"SELECT /*PRG# 1688*/ NE.SEQUENCIAL_NOTA_ENTRADA, NE.NOTA_ENTRADA, NE.CODIGO_FORNECEDOR, NE.CODIGO_EMPRESA,",
            "       NE.ESPECIE, NE.SERIE, NE.DATA_ENTRADA, NE.DATA_EMISSAO, NE.TOTAL_PRODUTOS, NE.VALOR_TOTAL,",
            "       NE.FRETE, NE.DESPESAS_ACESSORIAS, NE.USO_INTERNO, NE.ESPECIE_VOLUMES, NE.SITUACAO,",
            "       NE.SEQUENCIAL_LANCAMENTO, NE.PESO_BRUTO, NE.PESO_LIQUIDO,",
            "       NE.OBSERVACOES OBSERVACOES_CORPO, NE.OBSERVACOES OBSERVACAO_NOTA, NE.DESCONTOS DESCONTO,",
            "       T.SEQUENCIAL_TRANSPORTADORA SEQUENCIAL_TRANSPORTADORA_LIDA,",
            "       T.RAZAO_SOCIAL RAZAO_SOCIAL_TRANSPORTADORA, T.UF UF_TRANSPORTADORA, T.CGC CGC_TRANSPORTADORA,",
            "       T.BAIRRO BAIRRO_TRANSPORTADORA, T.CIDADE CIDADE_TRANSPORTADORA,",
            "       T.ENDERECO ENDERECO_TRANSP, T.NUMERO NUMERO_TRANSP,",
            "       (SELECT SUM(IV.QUANTIDADE_UND) FROM KAVRO_MAT.ITEM_ENTRADA IV",
            "         WHERE IV.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA) QUANTIDADE_VOLUMES,",
            "       CL.CODIGO_CLIENTE, CL.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, CL.NOME_FANTAZIA, CL.CGC CGC_CLIENTE,",
            "       CL.FONE FONE_CLIENTE, CL.FAX FAX_CLIENTE, CL.TIPO_PESSOA,",
            "       CL.ENDERECO ENDERECO_CL, CL.NUMERO NUMERO_CL, CL.BAIRRO BAIRRO_CLIENTE, CL.CIDADE CIDADE_CLIENTE,",
            "       CL.INSCRICAO_ESTADUAL IE_CL, CL.CEP CEP_CL, CL.UF UF_CL,",
            "       NATUREZA_OPERACAO.NOME DESCRICAO_NATUREZA_OPERACAO",
            "  FROM KAVRO_MAT.NOTA_ENTRADA NE",
            "  JOIN KAVRO_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = :CODIGO_CLIENTE",
            "  LEFT JOIN KAVRO_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = NE.SEQUENCIAL_TRANSPORTADORA",
            "  LEFT JOIN KAVRO_MAT.NATUREZA_OPERACAO NATUREZA_OPERACAO",
            "    ON NATUREZA_OPERACAO.CODIGO_NATUREZA_OPERACAO = :NATUREZA_DEVOLUCAO",
            " WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"};
}

// The inner join drops an item whose material has no row. Sorting by name and then by item
// sequence keeps equal names in a fixed order, so page breaks and carried sums repeat on a
// reprint.
QStringList sqlItensOltrevia(VersaoOltrevia versao)
{
    QStringList s{"SELECT /*PRG# 1688*/ I.QUANTIDADE_UND, I.UNIDADE_ENTRADA, I.VALOR_UNITARIO_ITEM VALOR_UNITARIO, I.VALOR_TOTAL,",
                  "       I.CODIGO_MATERIAL, M.NOME, C.CODIGO_NCM, I.CODIGO_SITUACAO_TRIBUTARIA, 0 DESCONTO,"};
    // The fragment before ends in a comma and FROM follows, so either variant must start with a
    // column and end without a comma.
    s << (versao == VersaoOltrevia::Novo ? "       I.ICMS ALIQUOTA_ICMS, I.IPI ALIQUOTA_IPI, I.VALOR_IPI"
                                         : "       I.ICMS ALIQUOTA_ICMS");
    s << "  FROM KAVRO_MAT.ITEM_ENTRADA I"
      << "  JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
      << "  LEFT JOIN KAVRO_MAT.ESTADO ES ON ES.UF = :UF"
      << "  LEFT JOIN KAVRO_FIS.CLASSIFICACAO_FISCAL C ON C.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL"
      << " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada"
      << " ORDER BY M.NOME, I.SEQUENCIAL_ITEM_ENTRADA";
    return s;
}

// The version passed here and in the function below affects the item query and the item columns;
// header, paging and closing blocks are common to both forms.
void imprime_nota_entrada_oltrevia(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    oltrevia::imprime(VersaoOltrevia::Original, AOwner, RDprint, SequencialNotaEntrada);
}

void ImprimeNotaEntradaOltreviaNovo(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    oltrevia::imprime(VersaoOltrevia::Novo, AOwner, RDprint, SequencialNotaEntrada);
}

} // namespace kavro::printing
