/*
 * Prints an incoming invoice whose goods and services fill two separate areas of the form, and
 * decides where each page ends. The layout description is built once with the page settings, the
 * field tables and the composing function, and is passed to imprimeNotaEntrada. Composing hands
 * the data to a PaginasPulvenor object that lives for one call. Its loop writes one goods row at a
 * time and then checks the page; services are written only inside that check, once the goods area
 * of the page is finished. Remaining counts, next lines and running totals are shared by both
 * steps, so the order in which they change matters.
 */
#include "printing/LayoutPulvenor.h"

#include "platform/core/Exceptions.h"
#include "printing/PaginasContinuadas.h"
#include "printing/QuadroNotaEntrada.h"
#include "printing/TabelaPosicoes.h"

#include <QRegularExpression>

namespace kavro::printing {

using namespace dotmatrix;

namespace {

constexpr int kPrimeiraLinhaMercadoria = 26;
constexpr int kPrimeiraLinhaServico = 42;
constexpr int kMercadoriasPorPagina = 10;
constexpr int kServicosPorPagina = 13;

// Sets the column but no line, because an item row has no fixed place: the caller of escreveLinha
// supplies the line each time.
Campo mascara(const QString& nome, const QString& m, int largura, int coluna)
{
    Campo c = de(nome, Formato::Mascara, largura, {}, true);
    c.mascara = m;
    c.coluna = coluna;
    return c;
}

Campo coluna(Campo c, int col)
{
    c.coluna = col;
    return c;
}

const QString kValor = QStringLiteral("###,###,##0.00");

std::vector<Campo> colunasMercadoria()
{
    return {coluna(de("CODIGO_MATERIAL", Formato::Direita, 5), 1),
            coluna(de("DESCRICAO", Formato::T, 28), 11),
            coluna(de("CODIGO_SITUACAO_TRIBUTARIA"), 57),
            coluna(de("UNIDADE_ENTRADA"), 62),
            mascara("QUANTIDADE_UND", "#,##0.00", 7, 65),
            mascara("VALOR_UNITARIO", kValor, 7, 74),
            mascara("VALOR_TOTAL", kValor, 10, 84),
            mascara("ALIQUOTA_ICMS", "#0", 0, 95)};
}

std::vector<Campo> colunasServico()
{
    return {coluna(de("DESCRICAO", Formato::T, 28), 5),
            mascara("QUANTIDADE_UND", "#,##0.00", 7, 50),
            mascara("VALOR_UNITARIO", kValor, 7, 65),
            mascara("VALOR_TOTAL", kValor, 10, 74)};
}

// The two numbers after a name or a text are line and column, in the same order as in Imp. The
// table is written again after each page break, so only what belongs on every page may stand here.
std::vector<Campo> cabecalho()
{
    return {fixo("XX", 4, 74),
            campo("NOTA_ENTRADA", 3, 86, Formato::N),
            campo("DESCRICAO_NATUREZA_OPERACAO", 11, 1, Formato::T, 40),
            campo("CODIGO_NATUREZA_OPERACAO", 11, 33),
            campo("RAZAO_SOCIAL_FORNECEDOR", 14, 2),
            campo("CGC_FORNECEDOR", 14, 63, Formato::D),
            campo("DATA_EMISSAO", 14, 86),
            campo("ENDERECO_FORNECEDOR", 16, 2),
            campo("BAIRRO_FORNECEDOR", 16, 49),
            campo("CEP_FORNECEDOR", 16, 73),
            campo("DATA_ENTRADA", 16, 86),
            campo("CIDADE_FORNECEDOR", 18, 2),
            campo("FONE_FORNECEDOR", 18, 45),
            campo("UF_FORNECEDOR", 18, 59),
            campo("IE_FORNECEDOR", 18, 63)};
}

// Written once, after the last row, so these values reach the last page only. A box moved here has
// to be moved in asteriscos() too, or the continued pages will mark the old place.
std::vector<Campo> totais()
{
    return {campo("BASE_CALCULO_ICMS", 58, 8, Formato::M),
            campo("VALOR_ICMS", 58, 24, Formato::M),
            fixo("0,00", 58, 50),
            fixo("0,00", 58, 70),
            campo("TOTAL_PRODUTOS", 58, 82, Formato::M10),
            campo("FRETE", 60, 8, Formato::M),
            fixo("0,00", 60, 24),
            campo("VALOR_IPI", 60, 70, Formato::M),
            campo("VALOR_TOTAL", 60, 82, Formato::M10),
            campo("RAZAO_SOCIAL_TRANSPORTADORA", 63, 4),
            campo("TIPO_FRETE", 63, 56),
            campo("CGC_TRANSPORTADORA", 63, 75, Formato::D),
            campo("ENDERECO_TRANSPORTADORA", 65, 4),
            campo("CIDADE_TRANSPORTADORA", 65, 48),
            campo("UF_TRANSPORTADORA", 65, 70),
            campo("IE_TRANSPORTADORA", 65, 75),
            campo("QUANTIDADE_VOLUMES", 67, 10),
            campo("ESPECIE_VOLUMES", 67, 20),
            campo("PESO_BRUTO", 67, 72, Formato::M10),
            campo("PESO_LIQUIDO", 67, 85, Formato::M10),
            campo("NOTA_ENTRADA", 84, 87, Formato::N)};
}

std::vector<Campo> asteriscos()
{
    const QString k6 = QStringLiteral("******"), k8 = QStringLiteral("********"), k16 = QString(16, u'*');
    return {fixo(k6, 58, 8), fixo(k6, 58, 24), fixo(k6, 58, 50), fixo(k6, 58, 70), fixo(k6, 58, 82),
            fixo(k6, 60, 8), fixo(k6, 60, 24), fixo(k6, 60, 50), fixo(k6, 60, 70), fixo(k6, 60, 82),
            fixo(k16, 63, 4), fixo("*", 63, 56), fixo(k8, 63, 60), fixo(k8, 63, 75),
            fixo(k16, 65, 4), fixo(k16, 65, 48), fixo("**", 65, 70), fixo(QString(9, u'*'), 65, 75),
            fixo("***", 67, 10), fixo("*****", 67, 20), fixo(QString(7, u'*'), 67, 72), fixo(QString(7, u'*'), 67, 85)};
}

// The running state of one invoice, as the layout and its nested page break share it.
class PaginasPulvenor {
public:
    // cab_ is bound without a test, so the caller must already know that dados.cabecalho holds a
    // record. The four references must outlive the object.
    PaginasPulvenor(const DescricaoLayout& layout, const DadosNotaEntrada& dados, DotMatrixPrinter& p)
        : layout_(layout), dados_(dados), cab_(*dados.cabecalho), p_(p),
          mercadoriasRestantes_(dados.itens.size()), servicosRestantes_(dados.servicos.size())
    {
    }

    void imprime()
    {
        imprimeCabecalho();
        // each turn prints a row or breaks the page, and a break is followed by a row: the bound
        // only stops a rule that would go round without printing
        const size_t limite = 2 * (dados_.itens.size() + dados_.servicos.size()) + 2;
        for (size_t volta = 0; mercadoriasRestantes_ > 0 || servicosRestantes_ > 0; ++volta) {
            if (volta > limite)
                throw Error(QStringLiteral("Impressão da nota interrompida: a paginação não avança."));
            // With 1 goods row and 13 services nothing is written here on the first turn:
            // quebraPagina prints 12 services, keeps 1 back and opens a page, and the second turn
            // prints the goods row there.
            if (mercadoriasRestantes_ > 0 && (mercadoriasRestantes_ > 1 || servicosRestantes_ <= 12)) {
                const Registro& m = dados_.itens[proximaMercadoria_++];
                totalMercadorias_ += numeroDe(m.valor("VALOR_TOTAL"));
                escreveLinha(p_, layout_.colunasItem, linhaMercadoria_++, m);
                ++mercadoriasNaPagina_;
                --mercadoriasRestantes_;
            }
            quebraPagina();
        }
        // The observations depend on linhaMercadoria_ as the loop left it. An invoice without any
        // rows skips the loop and still gets its header, observations and totals on one page.
        imprimeObservacoes();
        if (!dados_.servicos.empty()) {
            // Both amounts come from the header record; totalServicos_ only feeds the carry lines.
            p_.Imp(53, 84, formataValor10(numeroDe(cab_.valor("TOTAL_SERVICO"))));
            p_.Imp(48, 84, formataValor10(numeroDe(cab_.valor("VALOR_ISS"))));
        }
        escreveCampos(p_, layout_.totais, cab_);
    }

private:
    void imprimeCabecalho() { escreveCampos(p_, layout_.cabecalho, cab_); }

    // The last goods row waits while more than 12 services are left.
    bool ultimaMercadoriaEspera() const { return mercadoriasRestantes_ == 1 && servicosRestantes_ > 12; }

    void quebraPagina()
    {
        // Any of the three conditions closes the goods area of this page. In other turns continua_
        // is still false and the method returns below without writing. With 12 goods and no
        // services, the tenth row closes page one and the other 2 go to page two.
        if (mercadoriasRestantes_ == 0 || mercadoriasNaPagina_ == kMercadoriasPorPagina || ultimaMercadoriaEspera()) {
            int servicosNaPagina = 0;
            while (servicosRestantes_ > 0) {
                // With 11 goods and 5 services, page one takes 10 goods and 4 services, and page
                // two takes the remaining one of each.
                if (mercadoriasRestantes_ > 0 && servicosRestantes_ == 1)
                    break;   // the last service waits for the last page
                const Registro& s = dados_.servicos[proximoServico_++];
                totalServicos_ += numeroDe(s.valor("VALOR_TOTAL"));
                escreveLinha(p_, layout_.colunasServico, linhaServico_++, s);
                --servicosRestantes_;
                if (++servicosNaPagina == kServicosPorPagina)
                    break;
            }
            // Has to come after the services are printed, since they may have used up the last
            // remaining rows, in which case this is the last page.
            continua_ = mercadoriasRestantes_ > 0 || servicosRestantes_ > 0;
        }
        if (!continua_)
            return;
        // The carry lines go on the next free line of each area, so they must be written before
        // the line counters are reset below. The totals are never reset: they run over the whole
        // invoice.
        if (totalMercadorias_ > 0)
            p_.Imp(linhaMercadoria_, 28, kATransportarPulvenor + formataTransporte("##,###,##0.00", totalMercadorias_));
        if (totalServicos_ > 0)
            p_.Imp(linhaServico_, 28, kATransportarPulvenor + formataTransporte("##,###,##0.00", totalServicos_));
        if (!dados_.servicos.empty()) {
            p_.Imp(53, 86, QStringLiteral("******"));
            p_.Imp(48, 86, QStringLiteral("******"));
        }
        escreveCampos(p_, layout_.asteriscos, cab_);
        p_.Imp(84, 87, textoCampo(cab_.valor("NOTA_ENTRADA")).right(6));
        p_.Novapagina();
        imprimeCabecalho();
        linhaMercadoria_ = kPrimeiraLinhaMercadoria;
        linhaServico_ = kPrimeiraLinhaServico;
        mercadoriasNaPagina_ = 0;
        continua_ = false;
        if (totalMercadorias_ > 0) {
            p_.Imp(kPrimeiraLinhaMercadoria, 2, kDeTransportePulvenor + formataTransporte(kValor, totalMercadorias_));
            mercadoriasNaPagina_ = 1;
            linhaMercadoria_ = kPrimeiraLinhaMercadoria + 1;
        }
        if (totalServicos_ > 0) {
            p_.Imp(kPrimeiraLinhaServico, 2, kDeTransportePulvenor + formataTransporte(kValor, totalServicos_));
            linhaServico_ = kPrimeiraLinhaServico + 1;
        }
    }

    // The observation's lines as stored, from the line below the last goods row.
    void imprimeObservacoes()
    {
        // The pair \r\n is tried first so that it counts as one line end; matched singly, it would
        // put a blank line after each line of text.
        static const QRegularExpression quebra(QStringLiteral("\r\n|\n|\r"));
        const QString obs = cab_.valor("OBSERVACOES").toString();
        if (obs.isEmpty())
            return;
        int linha = linhaMercadoria_;
        for (const QString& l : obs.split(quebra))
            p_.Imp(linha++, 2, l);
    }

    const DescricaoLayout& layout_;
    const DadosNotaEntrada& dados_;
    const Registro& cab_;
    DotMatrixPrinter& p_;
    size_t mercadoriasRestantes_, servicosRestantes_;
    // Index of the next row to print. Index plus remaining count always equals the size of the
    // list, so the two must change together.
    size_t proximaMercadoria_ = 0, proximoServico_ = 0;
    int linhaMercadoria_ = kPrimeiraLinhaMercadoria, linhaServico_ = kPrimeiraLinhaServico;
    int mercadoriasNaPagina_ = 0;
    double totalMercadorias_ = 0, totalServicos_ = 0;
    // True only between the end of a page and the opening of the next; left true, it would break
    // the page again after the next row.
    bool continua_ = false;
};

} // namespace

bool compoePulvenor(const DescricaoLayout& layout, const DadosNotaEntrada& dados, DotMatrixPrinter& p)
{
    // A missing header is not reported as a failure: nothing is written and the result is true.
    if (!dados.cabecalho)
        return true;
    PaginasPulvenor(layout, dados, p).imprime();
    return true;
}

const DescricaoLayout& layoutPulvenor()
{
    // Built at the first call and kept for the life of the program, so the reference may be
    // stored. It uses kValor, a namespace-level object, so the first call must not come from
    // another file's static initialisation.
    static const DescricaoLayout d = [] {
        DescricaoLayout l;
        l.nome = QStringLiteral("imprime_nota_entrada_pulvenor");
        l.tag = QStringLiteral("/*PRG #8153*/");
        l.consultaItens.produtosEServicos = true;
        l.leTitulos = false;
        l.colunas = 166;
        // At 8 lines per inch, 88 lines make an 11 inch form; line count and density have to
        // change together.
        l.linhas = 88;
        l.lpp = Oito;
        l.fonte = S12cpp;
        l.gerenciador = true;
        l.preview = true;
        l.setupUmaVez = false;
        l.cabecalho = cabecalho();
        l.colunasItem = colunasMercadoria();
        l.colunasServico = colunasServico();
        l.totais = totais();
        l.asteriscos = asteriscos();
        l.compoe = compoePulvenor;
        return l;
    }();
    return d;
}

void imprime_nota_entrada_pulvenor(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    imprimeNotaEntrada(layoutPulvenor(), AOwner, RDprint, SequencialNotaEntrada);
}

} // namespace kavro::printing
