/*
 * Prints an invoice addressed to the caller's client, has it numbered when needed, and carries a
 * running total from page to page. The entry function reads the header with
 * leCabecalhoClienteChamador, opens the job, asks for the set-up, adds the field names this form
 * uses, and loads the items. compoeVasquedol then lays out the pages from those records alone,
 * using small helpers for the header, an item row, the asterisks and the last page. It needs an
 * open job and the full item list, because a page breaks only when more items follow.
 */
#include "printing/LayoutVasquedol.h"

#include "core/U_Utilitarios_Texto.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/format/DisplayFormat.h"
#include "printing/ContextoNotaImpressao.h"
#include "printing/FormatosCampo.h"
#include "printing/LayoutsClienteChamador.h"
#include "printing/NumeracaoNotaEntrada.h"
#include "printing/QuadroNotaEntrada.h"

namespace kavro::printing {

using namespace dotmatrix;

namespace {
namespace vasquedol {

QString texto(const Registro& r, const char* coluna) { return textoCampo(r.valor(QString::fromLatin1(coluna))); }
double numero(const Registro& r, const char* coluna) { return numeroDe(r.valor(QString::fromLatin1(coluna))); }
QString direita(const char* mascara, double v, int largura)
{
    return core::alinhaDireita(format::formatFloat(QString::fromLatin1(mascara), v), largura);
}

// An empty text sends nothing to the printer. It does not move any line counter, so callers keep
// the place of an empty line themselves.
void imp(DotMatrixPrinter& p, int linha, int coluna, const QString& t)
{
    if (!t.isEmpty())
        p.Imp(linha, coluna, t);
}

// Called for the first page and again right after each Novapagina. INSCRICAO_ESTADUAL_CLIENTE is
// not a name the header reading gives; the entry function defines it beforehand.
void cabecalhoPagina(const Registro& r, DotMatrixPrinter& p)
{
    p.Imp(2, 75, QStringLiteral("XX"));
    imp(p, 7, 1, texto(r, "DESCRICAO_NATUREZA_OPERACAO").left(25));
    imp(p, 7, 33, texto(r, "CODIGO_NATUREZA_OPERACAO"));
    imp(p, 10, 2, texto(r, "RAZAO_SOCIAL_CLIENTE"));
    imp(p, 10, 63, texto(r, "CGC_CLIENTE"));
    imp(p, 10, 86, texto(r, "DATA_EMISSAO"));
    imp(p, 12, 2, texto(r, "ENDERECO_CLIENTE"));
    imp(p, 12, 48, texto(r, "BAIRRO_CLIENTE"));
    imp(p, 12, 73, texto(r, "CEP_CLIENTE"));
    imp(p, 12, 86, texto(r, "DATA_ENTRADA").left(10));
    imp(p, 14, 2, texto(r, "CIDADE_CLIENTE"));
    imp(p, 14, 45, texto(r, "FONE_CLIENTE"));
    imp(p, 14, 59, texto(r, "UF_CLIENTE"));
    imp(p, 14, 63, texto(r, "INSCRICAO_ESTADUAL_CLIENTE"));
}

// The caller chooses the line. The cut of the name to 35 characters keeps it in columns 7 to 41,
// clear of the next field at 48.
void linhaItem(const Registro& i, int linha, DotMatrixPrinter& p)
{
    imp(p, linha, 1, core::alinhaDireita(texto(i, "CODIGO_MATERIAL"), 5));
    imp(p, linha, 7, texto(i, "NOME").left(35));
    imp(p, linha, 48, texto(i, "CODIGO_SITUACAO_TRIBUTARIA"));
    imp(p, linha, 52, texto(i, "UNIDADE_ENTRADA"));
    imp(p, linha, 55, direita("00#.###", numero(i, "QUANTIDADE_UND"), 6));
    imp(p, linha, 65, direita(",##0.0000", numero(i, "VALOR_UNITARIO"), 10));
    imp(p, linha, 79, direita(",##0.00", numero(i, "VALOR_TOTAL"), 11));
    imp(p, linha, 91, direita("0%", numero(i, "ALIQUOTA_ICMS"), 6));
}

// Marks the boxes of a page that is not the last, so it must run before Novapagina. The boxes
// follow ultimaPagina, but the right-hand totals start at 82 here and at 80 there, where the
// number is aligned in a width of 16.
void asteriscos(DotMatrixPrinter& p)
{
    const QString seis(6, u'*');
    for (int linha : {42, 44})
        for (int c : {8, 24, 50, 70, 82})
            p.Imp(linha, c, seis);
    p.Imp(47, 4, QString(16, u'*'));
    p.Imp(47, 58, QString(3, u'*'));
    p.Imp(47, 60, QString(8, u'*'));
    p.Imp(47, 75, QString(3, u'*'));
    p.Imp(49, 4, QString(16, u'*'));
    p.Imp(49, 48, QString(16, u'*'));
    p.Imp(49, 71, QString(3, u'*'));
    p.Imp(49, 75, QString(9, u'*'));
    p.Imp(51, 10, QString(3, u'*'));
    p.Imp(51, 20, QString(5, u'*'));
    p.Imp(51, 72, QString(7, u'*'));
    p.Imp(51, 85, QString(7, u'*'));
}

// Reads IMPOSTO_ICMS and INSCRICAO_ESTADUAL_TRANSP, which the entry function adds to the record;
// another caller of compoeVasquedol has to define them too.
void ultimaPagina(const Registro& r, DotMatrixPrinter& p)
{
    const char* valor = "###,###,##0.00";
    imp(p, 42, 8, direita(valor, numero(r, "BASE_ICMS"), 12));
    imp(p, 42, 24, direita(valor, numero(r, "IMPOSTO_ICMS"), 11));
    p.Imp(42, 50, QStringLiteral("0,00"));
    p.Imp(42, 70, QStringLiteral("0,00"));
    imp(p, 42, 80, direita(valor, numero(r, "TOTAL_PRODUTOS"), 16));
    imp(p, 44, 8, direita(valor, numero(r, "FRETE"), 12));
    p.Imp(44, 24, QStringLiteral("0,00"));
    p.Imp(44, 50, QStringLiteral("0,00"));
    p.Imp(44, 70, QStringLiteral("0,00"));
    imp(p, 44, 80, direita(valor, numero(r, "VALOR_TOTAL"), 16));
    imp(p, 47, 4, texto(r, "RAZAO_SOCIAL_TRANSPORTADORA"));
    imp(p, 47, 58, texto(r, "TIPO_FRETE"));
    imp(p, 47, 75, texto(r, "CGC_TRANSPORTADORA"));
    imp(p, 49, 4, texto(r, "ENDERECO_TRANSPORTADORA"));
    imp(p, 49, 48, texto(r, "CIDADE_TRANSPORTADORA"));
    imp(p, 49, 71, texto(r, "UF_TRANSPORTADORA"));
    imp(p, 49, 75, texto(r, "INSCRICAO_ESTADUAL_TRANSP"));
    imp(p, 51, 10, texto(r, "QUANTIDADE_VOLUMES"));
    imp(p, 51, 20, texto(r, "ESPECIE_VOLUMES"));
    imp(p, 51, 72, direita("#,##0.000", numero(r, "PESO_BRUTO"), 11));
    imp(p, 51, 85, direita("#,##0.000", numero(r, "PESO_LIQUIDO"), 11));
}

} // namespace vasquedol
} // namespace

void compoeVasquedol(const Registro& r, const std::vector<Registro>& itens, DotMatrixPrinter& p)
{
    vasquedol::cabecalhoPagina(r, p);
    // One line above the first item, because the loop advances before it writes: the first item
    // lands on 22.
    int linha = 21;
    int naPagina = 0;
    double acumulado = 0;
    bool transportar = false;
    bool continuacao = false;
    // Becomes 1 with the first brought-forward line and stays so, lowering the rows of a page from
    // 14 to 13.
    int c = 0;
    for (size_t i = 0; i < itens.size(); ++i) {
        ++linha;
        if (transportar && acumulado != 0) {
            p.Imp(linha, 1, QStringLiteral("DE TRANSPORTE .....  ") + format::formatFloat(QStringLiteral("###,###,##0.00"), acumulado));
            c = 1;
            transportar = false;
            ++linha;
        }
        ++naPagina;
        vasquedol::linhaItem(itens[i], linha, p);
        // Added before the page test, so that the carry line includes the row just printed.
        acumulado += numeroDe(itens[i].valor("VALOR_TOTAL"));
        // a full page breaks while items remain (its last row: 35 on the first page, 36 on the others)
        const bool cheia = naPagina >= 14 - c || linha >= (continuacao ? 36 : 35);
        // Testing for a further item avoids a page without rows. With totals above zero, 14 items
        // stay on one page, 15 give 14 and 1, and 28 give 14, 13 and 1.
        if (cheia && i + 1 < itens.size()) {
            transportar = true;
            ++linha;
            p.Imp(linha, 28, QStringLiteral("A TRANSPORTAR....    ") + format::formatFloat(QStringLiteral("##,###,##0.00"), acumulado));
            vasquedol::asteriscos(p);
            p.Novapagina();
            vasquedol::cabecalhoPagina(r, p);
            // The next turn moves to 23 for the brought-forward line and to 24 for the item.
            linha = 22;
            naPagina = 0;
            continuacao = true;
        }
    }
    const QStringList observacoes = linhasObservacao(vasquedol::texto(r, "OBSERVACOES_CORPO"));
    // An empty observation line is not written but still takes its line, since j counts it.
    // Without items linha is still 21 and the text starts on 22.
    for (qsizetype j = 0; j < observacoes.size(); ++j)
        vasquedol::imp(p, linha + 1 + int(j), 20, observacoes[j]);
    vasquedol::ultimaPagina(r, p);
}

// The aliases VALOR_UNITARIO and ALIQUOTA_ICMS are the names linhaItem reads. An item whose
// material has no row is left out by the inner join, while one without a fiscal classification
// stays. The item key settles the order of equal names.
QStringList sqlItensVasquedol()
{
    return {"SELECT I.QUANTIDADE_UND, I.UNIDADE_ENTRADA, I.VALOR_UNITARIO_ITEM VALOR_UNITARIO, I.VALOR_TOTAL,",
            "       I.CODIGO_MATERIAL, M.NOME, C.CODIGO_NCM, I.CODIGO_SITUACAO_TRIBUTARIA, 0 DESCONTO, I.ICMS ALIQUOTA_ICMS",
            "  FROM KAVRO_MAT.ITEM_ENTRADA I",
            "  JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL",
            "  LEFT JOIN KAVRO_FIS.CLASSIFICACAO_FISCAL C ON C.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL",
            "  LEFT JOIN KAVRO_MAT.ESTADO ES ON ES.UF = :UF",
            " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada",
            " ORDER BY M.NOME, I.SEQUENCIAL_ITEM_ENTRADA"};
}

void imprime_nota_entrada_vasquedol(QObject* AOwner, DotMatrixPrinter& p, double SequencialNotaEntrada)
{
    // Context and header are read before the job is opened and outside the try, so a failure here
    // leaves no job to abort.
    const ValoresContextoNota contexto = contextoDaNota(AOwner, SequencialNotaEntrada);
    std::optional<Registro> cab = leCabecalhoClienteChamador(QString(), contexto, SequencialNotaEntrada);
    p.FonteTamanhoPadrao = S12cpp;
    p.TamanhoQteLPP = Seis;
    p.TamanhoQteLinhas = 66;
    p.TamanhoQteColunas = 166;
    p.UsaGerenciadorImpr = true;
    p.Abrir();
    try {
        // A cancelled set-up leaves through the catch below, which aborts the job and passes the
        // exception on. Numbering comes later, so no number has been taken.
        if (!p.Setup())
            throw Abort();
        // Without a header the job is still opened and closed, with no page composed.
        if (cab) {
            Registro& r = *cab;
            // The shared header reading uses other names than this form's helpers; these copies
            // must exist before compoeVasquedol runs.
            r.define("INSCRICAO_ESTADUAL_TRANSP", r.valor("IE_TRANSPORTADORA"));
            r.define("INSCRICAO_ESTADUAL_CLIENTE", r.valor("IE_CLIENTE"));
            r.define("IMPOSTO_ICMS", r.valor("VALOR_ICMS"));
            r.define("VALOR_TOTAL_IPI", r.valor("VALOR_IPI"));
            // Only an invoice whose USO_INTERNO is null is passed to the numbering.
            if (r.valor("USO_INTERNO").isNull()) {
                ContextoNumeracao n;
                n.notaEntrada = contexto.notaEntrada;
                n.CodigoEmpresa = numeroDe(r.valor("CODIGO_EMPRESA"));
                n.SequencialNotaEntrada = numeroDe(r.valor("SEQUENCIAL_NOTA_ENTRADA"));
                NumeraNotaEntrada(n);
            }
            db::Query itens(db::Database::named(QStringLiteral("Data_Base")));
            itens.sql() = sqlItensVasquedol();
            itens.paramByName("sequencial_nota_entrada").setAsFloat(numeroDe(r.valor("SEQUENCIAL_NOTA_ENTRADA")));
            // For a client abroad the header reading has cleared UF_CLIENTE. The state join then
            // finds nothing, but as a left join it still keeps the items.
            itens.paramByName("UF").setValue(r.valor("UF_CLIENTE"));
            itens.open();
            std::vector<Registro> linhas;
            for (; !itens.eof(); itens.next())
                linhas.push_back(registroAtual(itens));
            compoeVasquedol(r, linhas, p);
        }
        p.Fechar();
    } catch (...) {
        // Any exception after Abrir, including one from Fechar, ends the job here before it goes
        // on unchanged to the caller.
        p.Abortar();
        throw;
    }
}

} // namespace kavro::printing
