/*
 * Prints an invoice over as many pages as its items need, carrying a subtotal from page to page.
 * compoePaginasComAsteriscos writes the first header, lets the class run through the items and
 * adds the totals after the last one. The class keeps two counters in step, the printer row and
 * the rows used on the page, and each header resets both.
 */
#include "printing/PaginasContinuadas.h"

#include "core/U_KAVRO_Texto.h"
#include "platform/format/DisplayFormat.h"
#include "printing/QuadroNotaEntrada.h"

namespace kavro::printing {

namespace {

// The running state of one invoice, shared by the header and the asterisks as the layouts'
// nested procedures share it.
class PaginasComAsteriscos {
public:
    // Layout and header record are held by reference, so they must outlive this object.
    PaginasComAsteriscos(const DescricaoLayout& layout, const Registro& cabecalho, DotMatrixPrinter& p)
        : layout_(layout), cabecalho_(cabecalho), p_(p)
    {
    }

    void imprimeCabecalho()
    {
        escreveCampos(p_, layout_.cabecalho, cabecalho_);
        linha_ = layout_.linhaBase;
        linhas_ = 0;
    }

    void preencheTotaisAsteriscos() { escreveCampos(p_, layout_.asteriscos, cabecalho_); }

    void imprimeItens(const std::vector<Registro>& itens)
    {
        const int porPagina = layout_.linhasPorPagina;
        const QString junta = core::juntaLinhas(cabecalho_.valor("OBSERVACOES").toString());
        const int observacao = linhasObservacao(layout_, junta);
        size_t vistos = 0;
        double transportado = 0;
        for (const Registro& item : itens) {
            ++linha_;
            ++vistos;
            ++linhas_;
            const bool ultimo = vistos == itens.size();
            // With 10 rows a page and 2 observation rows, a last item on row 9 moves to a new page
            // because 9 + 2 is above 10. The same item stays if others follow it.
            if (linhas_ > porPagina || (ultimo && linhas_ + observacao > porPagina)) {
                p_.Imp(linha_, layout_.colunaTransporte, kATransportar + formataTransporte("##,###,##0.00", transportado));
                preencheTotaisAsteriscos();
                p_.Novapagina();
                imprimeCabecalho();
                ++linha_;
                p_.Imp(linha_, layout_.colunaTransporte, kDeTransporte + formataTransporte("##,###,##0.00", transportado));
                // The brought-forward line took row 1 and the pending item takes row 2. The header
                // had just set the count to 0.
                linhas_ = 2;
                ++linha_;
            }
            escreveLinha(p_, layout_.colunasItem, linha_, item);
            // Added after the break test and the printing, so a carry line never includes the item
            // that moves to the next page.
            transportado += numeroDe(item.valor("VALOR_TOTAL"));
        }
        if (itens.empty())
            return;
        for (const QString& peca : pecasTexto(junta, layout_.larguraObservacao, 0))
            p_.Imp(++linha_, layout_.colunaObservacao, peca);
    }

private:
    const DescricaoLayout& layout_;
    const Registro& cabecalho_;
    DotMatrixPrinter& p_;
    int linha_ = 0;
    int linhas_ = 0;
};

} // namespace

int linhasObservacao(const DescricaoLayout& layout, const QString& observacoes)
{
    const qsizetype n = core::juntaLinhas(observacoes).size();
    const int largura = layout.larguraObservacao;
    // Integer division rounded up: 81 characters in pieces of 40 need 3 rows. A width of zero or
    // less gives 0 and avoids the division.
    return largura > 0 ? int((n + largura - 1) / largura) : 0;
}

QString formataTransporte(const QString& mascara, double valor) { return format::formatFloat(mascara, valor); }

bool compoePaginasComAsteriscos(const DescricaoLayout& layout, const DadosNotaEntrada& dados, DotMatrixPrinter& p)
{
    if (!dados.cabecalho)
        return true;
    const Registro& cab = *dados.cabecalho;
    PaginasComAsteriscos paginas(layout, cab, p);
    paginas.imprimeCabecalho();
    paginas.imprimeItens(dados.itens);
    // Written after all items, and so on the page where the last one was printed.
    escreveCampos(p, layout.totais, cab);
    if (layout.aposTotais)
        layout.aposTotais(dados, p);
    return true;
}

} // namespace kavro::printing
