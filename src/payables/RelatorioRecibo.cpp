/*
 * Produces the payment receipts in layouts A to F. recibosImpressao reads the titles and works out
 * one record for each receipt, fonteRecibos flattens the records into rows of text, and
 * relatorioRecibo draws a page whose fields name the columns of those rows. The same layout must
 * go to all three, because it decides which parts of a record are filled, how they are worded and
 * which columns are drawn. Amounts and dates are already formatted when they enter a row, so the
 * fields carry no formats.
 */
#include "payables/RelatorioRecibo.h"

#include "platform/core/Arredondamento.h"
#include "core/TExtenso.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

#include <QLocale>
#include <algorithm>

namespace kavro::payables {

namespace {

// A4 portrait less the margins of 10 on both sides: 210 - 20.
constexpr double kLarguraRecibo = 190;
// Half a page: two copies take 276 of the 277 that the margins leave of A4's 297. A larger value
// would push the second copy off the page.
constexpr double kAlturaVia = 138;
const QString kQuitacaoTotal =
    QStringLiteral("Por ser verdade, firmo o presente recibo, dando ampla, geral e irrevogável quitação, nada mais tendo a receber. ");
const QString kQuitacaoCurta = QStringLiteral("Por ser verdade, firmo o presente recibo. ");

// The columns in the order in which fonteRecibos fills a row. Values are matched by position, so a
// column inserted here needs its value at the same place there.
const QStringList& colunasRecibo()
{
    static const QStringList c = {
        "EMPRESA", "FILIAL", "ENDERECO_EMPRESA", "IE", "CNPJ_EMPRESA", "FONE_EMPRESA", "VALOR_PAGO", "EXTENSO", "REFERENCIA",
        "TITULOS", "EMISSOES", "VENCIMENTOS", "OBSERVACAO", "FECHAMENTO", "DATA_LOCAL", "PARTE_NOME", "PARTE_ENDERECO",
        "PARTE_CIDADE", "PARTE_CNPJ", "PAGAMENTOS", "OBSERVACOES_TITULO", "OBSERVACOES", "VALOR", "ACRESCIMOS", "DESCONTOS",
        "LIQUIDO", "REFERENTE", "BANCO", "AGENCIA", "CONTA", "PARTE_FONE", "RECEBEMOS_DE", "DATA_VENCIMENTO_DESC"};
    return c;
}

// Up to `limite` payment descriptions, one a line.
QString linhasPagamento(const std::vector<PagamentoRecibo>& p, LayoutRecibo layout, size_t limite)
{
    QStringList r;
    // Layout F puts its line together from the parts, ending like "Data: 05/03/2024   Valor :
    // 1.234,50"; type and document are joined with no separator added. The other layouts take the
    // ready description.
    for (size_t i = 0; i < p.size() && i < limite; ++i)
        r << (layout == LayoutRecibo::F ? p[i].tipo + p[i].documento + QStringLiteral("Data: ") + p[i].data.toString(QStringLiteral("dd/MM/yyyy"))
                                              + QStringLiteral("   Valor : ") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(p[i].valorLiquido, 'f', 2)
                                        : p[i].descricao);
    return r.join(QLatin1Char('\n'));
}

// Adds a fixed text in a box 5 high and returns the element, so that callers can chain the
// alignment.
report::TextElement& texto(report::Band& b, double x, double y, double w, const QString& t, double tamanho = 8, bool negrito = false)
{
    report::TextElement& e = b.addText({x, y, w, 5}, t);
    e.setFont(report::makeFont(tamanho, negrito));
    return e;
}

// Adds a field bound to a column of colunasRecibo. A height above 5 also turns on word wrap, so 5
// means a single line; some callers pass that 5 merely to reach the font size after it.
report::TextElement& campo(report::Band& b, double x, double y, double w, const char* nome, double altura = 5, double tamanho = 8)
{
    report::TextElement& e = b.addField({x, y, w, altura}, QLatin1String(nome));
    e.setFont(report::makeFont(tamanho, false));
    if (altura > 5)
        e.setWordWrap(true);
    return e;
}

// The company block with its logo at the top of a copy.
void blocoEmpresa(report::Band& b, double y, const std::optional<QImage>& logo, bool formatado)
{
    if (logo)
        b.addImage({0, y, 30, 18}, *logo);
    const struct {
        const char* rotulo;
        const char* nome;
    } linhas[] = {{"Empresa", "EMPRESA"}, {"Filial", "FILIAL"}, {"Endereço", "ENDERECO_EMPRESA"},
                  {formatado ? "Inscrição Estadual" : "Inscr. Est.", "IE"}, {"CNPJ", "CNPJ_EMPRESA"}, {"Fone/Fax", "FONE_EMPRESA"}};
    // Six lines of 4 end at y + 24, below the logo's 18 and clear of the text that starts at y +
    // 28. The flag changes just the caption of the state registration; the formatted CNPJ itself
    // is chosen in fonteRecibos.
    double l = y;
    for (const auto& linha : linhas) {
        texto(b, 35, l, 28, QString::fromUtf8(linha.rotulo), 7, true);
        campo(b, 63, l, 80, linha.nome, 4, 7);
        l += 4;
    }
}

// The party's block at the foot of a copy.
void blocoParte(report::Band& b, double y)
{
    // The signature rule; the party's four lines start at y + 10 and end at y + 26, so the block
    // needs 26 of height from y.
    b.addLine({100, y + 4}, {kLarguraRecibo, y + 4}, 0.2);
    texto(b, 100, y + 5, 90, QStringLiteral("Assinatura"), 7);
    const struct {
        const char* rotulo;
        const char* nome;
    } linhas[] = {{"Nome", "PARTE_NOME"}, {"Endereço", "PARTE_ENDERECO"}, {"Cidade", "PARTE_CIDADE"}, {"CPF/CNPJ:", "PARTE_CNPJ"}};
    double l = y + 10;
    for (const auto& linha : linhas) {
        texto(b, 100, l, 18, QString::fromUtf8(linha.rotulo), 7, true);
        campo(b, 118, l, 72, linha.nome, 4, 7);
        l += 4;
    }
}

// One copy of layouts B, C, E and F from `y`.
void viaRecibo(report::Band& b, double y, const QString& via, LayoutRecibo layout, const std::optional<QImage>& logo)
{
    const bool f = layout == LayoutRecibo::F;
    blocoEmpresa(b, y, logo, f);
    texto(b, 150, y, 40, via, 8, true).setAlignment(Qt::AlignRight);
    texto(b, 150, y + 6, 40, QStringLiteral("  Recibo"), 12, true);
    texto(b, 150, y + 13, 40, QStringLiteral("Valor Recebido"), 7, true);
    texto(b, 150, y + 17, 8, QStringLiteral("R$"), 9, true);
    campo(b, 158, y + 17, 32, "VALOR_PAGO", 5, 9).setAlignment(Qt::AlignRight);
    // From here on l is the running position. Each optional section draws at l and then moves it
    // by its own height, so what follows closes up when a section is absent.
    double l = y + 28;
    texto(b, 0, l, kLarguraRecibo,
          f ? QStringLiteral("DECLARO, para os devidos fins de direito, ter recebido da empresa ")
            : QStringLiteral("DECLARO, para os devidos fins de direito, ter recebido da firma"));
    campo(b, 0, l + 5, kLarguraRecibo, "EMPRESA");
    texto(b, 0, l + 10, 45, QStringLiteral("a importância líquida de R$"));
    campo(b, 45, l + 10, 30, "VALOR_PAGO");
    campo(b, 75, l + 10, 115, "EXTENSO", 10);
    // The amount in words began at l + 10 and is 10 high, so 21 leaves a gap of 1 below it.
    l += 21;
    campo(b, 0, l, kLarguraRecibo, "REFERENCIA");
    texto(b, 0, l + 5, 30, QStringLiteral("Título(s):"), 8, true);
    campo(b, 30, l + 5, 160, "TITULOS", 5);
    texto(b, 0, l + 10, 30, f ? QStringLiteral("Data de Emissão:") : QStringLiteral("Emissão(ões):"), 8, true);
    campo(b, 30, l + 10, 160, "EMISSOES", 5);
    l += 15;
    if (layout == LayoutRecibo::E) {
        texto(b, 0, l, 30, QStringLiteral("Vencimento(s):"), 8, true);
        campo(b, 30, l, 160, "VENCIMENTOS", 5);
        l += 5;
    }
    if (f) {
        texto(b, 0, l, 30, QStringLiteral("Observação:"), 8, true);
        campo(b, 30, l, 160, "OBSERVACAO", 8);
        l += 9;
    }
    // Caption 5, field 17 and a gap of 1 make the 23 added to l.
    if (f || layout == LayoutRecibo::C) {
        texto(b, 0, l, kLarguraRecibo, f ? QStringLiteral("Através das formas de Pagamento:") : QStringLiteral("Através das formas de pagamento:"),
              8, true);
        campo(b, 0, l + 5, kLarguraRecibo, "PAGAMENTOS", 17, 7);
        l += 23;
    }
    if (layout == LayoutRecibo::C) {
        texto(b, 0, l, kLarguraRecibo, QStringLiteral("Observações:"), 8, true);
        // Two boxes side by side that must keep the same top, font and height: fonteRecibos writes
        // one line into each for every observation, and the title's number is read beside its
        // text.
        campo(b, 0, l + 5, 30, "OBSERVACOES_TITULO", 17, 7);
        campo(b, 30, l + 5, 160, "OBSERVACOES", 17, 7);
        l += 23;
    }
    campo(b, 0, l, kLarguraRecibo, "FECHAMENTO", 9);
    campo(b, 0, l + 10, 95, "DATA_LOCAL");
    // The block is held 30 above the end of the copy, so that signatures fall at the same height
    // whatever the layout leaves out, and moves down only if the text runs lower. In layout B l is
    // y + 64, so y + 74 loses to y + 108; in F l is y + 96 and y + 106 still loses.
    blocoParte(b, std::max(l + 10, y + kAlturaVia - 30));
}

// One copy of layout A from y, without logo or company block. Its amounts are those of the title
// and its charges, not VALOR_PAGO. The closing rule falls at y + 102, well inside a copy's height.
void reciboLayoutA(report::Band& b, double y, const QString& via)
{
    texto(b, 0, y, kLarguraRecibo, QStringLiteral("R E C I B O"), 14, true).setAlignment(Qt::AlignHCenter);
    texto(b, 150, y, 40, via, 8, true).setAlignment(Qt::AlignRight);
    const struct {
        const char* rotulo;
        const char* nome;
    } valores[] = {{"VALOR .....................", "VALOR"},
                   {"ACRÉSCIMOS..........", "ACRESCIMOS"},
                   {"DESCONTOS...........", "DESCONTOS"},
                   {"LÍQUIDO...................", "LIQUIDO"}};
    double l = y + 10;
    for (const auto& v : valores) {
        texto(b, 110, l, 45, QString::fromUtf8(v.rotulo), 8, true);
        texto(b, 155, l, 8, QStringLiteral("R$"), 8, true);
        campo(b, 163, l, 27, v.nome).setAlignment(Qt::AlignRight);
        l += 5;
    }
    texto(b, 0, l + 2, 35, QStringLiteral("A Importância de :"), 8, true);
    campo(b, 35, l + 2, 155, "EXTENSO", 10);
    texto(b, 0, l + 13, 35, QStringLiteral("Referente a:"), 8, true);
    campo(b, 35, l + 13, 155, "REFERENTE");
    l += 20;
    const struct {
        const char* rotulo;
        const char* nome;
        double x;
    } banco[] = {{"BANCO", "BANCO", 0}, {"AGENCIA", "AGENCIA", 50}, {"C/ CORRENTE", "CONTA", 100}};
    // Three pairs 50 apart, caption 25 and value 25, so the boxes touch without overlapping.
    for (const auto& c : banco) {
        texto(b, c.x, l, 25, QString::fromUtf8(c.rotulo), 7, true);
        campo(b, c.x + 25, l, 25, c.nome);
    }
    l += 7;
    campo(b, 0, l, 120, "PARTE_NOME");
    campo(b, 0, l + 5, 120, "PARTE_ENDERECO");
    campo(b, 0, l + 10, 120, "PARTE_CIDADE");
    texto(b, 0, l + 15, 20, QStringLiteral("CNPJ/CPF:"), 7, true);
    campo(b, 20, l + 15, 50, "PARTE_CNPJ");
    texto(b, 75, l + 15, 12, QStringLiteral("FONE:"), 7, true);
    campo(b, 87, l + 15, 40, "PARTE_FONE");
    l += 25;
    campo(b, 0, l, kLarguraRecibo, "RECEBEMOS_DE");
    campo(b, 0, l + 6, kLarguraRecibo, "DATA_VENCIMENTO_DESC");
    b.addLine({100, l + 20}, {kLarguraRecibo, l + 20}, 0.2);
}

} // namespace

// Turns an amount into text because the receipt's columns are strings: 1234.5 gives "1.234,50".
QString valorRecibo(double valor)
{
    // "#,0.00;-#,0.00"
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor, 'f', 2);
}

// Rounded to cents before it is put into words, since a total added up in doubles can carry a tiny
// remainder. The brackets are part of the text, as the fields print it right after the figure.
QString extensoRecibo(double valor) { return QStringLiteral("(") + core::valorPorExtenso(Redonda(valor, 2)) + QStringLiteral(")"); }

report::MemoryDataSource fonteRecibos(LayoutRecibo layout, const std::vector<ReciboImpressao>& recibos)
{
    report::MemoryDataSource fonte;
    // Every column is text, numbers and dates included, so a field shows exactly what the row
    // holds.
    for (const QString& c : colunasRecibo())
        fonte.addColumn(c, report::FieldType::String);
    for (const ReciboImpressao& r : recibos) {
        // recibosImpressao fills titulo for layout A and parte for the others; the one not filled
        // keeps its defaults. Reading the wrong one would print an empty party.
        const TituloRecibo& p = layout == LayoutRecibo::A ? r.titulo : r.parte.dados;
        QStringList observacoesTitulo, observacoes;
        // Stands for "no title yet", so the first observation gets its title's number.
        double anterior = -1;
        for (const PagamentoRecibo& pg : r.pagamentos) {
            // At most four observations are kept. Payments without one are skipped before anything
            // is added, so they use up no place and do not change the title compared below. Both
            // lists grow together and stay line for line in step. With observations from titles 7,
            // 7 and 9, the first list holds 7's number, a blank and 9's number.
            if (pg.observacao.isEmpty() || observacoes.size() >= 4)
                continue;
            // the title's number at its first observation, a blank at its further ones
            observacoesTitulo << (pg.titulo != anterior ? QStringLiteral("Título No. ") + pg.numeroTitulo + QStringLiteral(": ") : QStringLiteral(" "));
            observacoes << pg.observacao;
            anterior = pg.titulo;
        }
        // The short closing is for layout F when the party's payment is not marked as settled,
        // since the full one declares that nothing more is owed. The other layouts get the full
        // closing.
        const bool quitacaoCurta = layout == LayoutRecibo::F && !r.parte.baixaLiquidada;
        // Same order as colunasRecibo. Some columns take a value their name does not tell:
        // FONE_EMPRESA gets the fax and REFERENTE the title's number. The city is followed by " -
        // " and the state only when there is a state. Layout C lists up to four payments, the
        // others all they were given.
        fonte.addRow({r.empresa.razaoSocial, r.empresa.filial, r.empresa.endereco,
                      r.empresa.inscricaoEstadual,
                      layout == LayoutRecibo::F ? r.empresa.cgcFormatado : r.empresa.cgc, r.empresa.fax, valorRecibo(r.valorPago),
                      extensoRecibo(r.valorPorExtenso), r.referencia, r.parte.numeros, r.parte.emissoes, r.parte.vencimentos,
                      r.parte.observacao, quitacaoCurta ? kQuitacaoCurta : kQuitacaoTotal,
                      r.empresa.cidade + QStringLiteral(", ") + r.parte.atualEmissao, p.razaoSocial, p.endereco,
                      p.cidade + (p.uf.isEmpty() ? QString() : QStringLiteral(" - ") + p.uf), p.cnpj,
                      linhasPagamento(r.pagamentos, layout, layout == LayoutRecibo::C ? 4 : r.pagamentos.size()),
                      observacoesTitulo.join(QLatin1Char('\n')), observacoes.join(QLatin1Char('\n')), valorRecibo(r.titulo.valor),
                      valorRecibo(r.encargos.acrescimos()), valorRecibo(r.encargos.descontos()), valorRecibo(r.titulo.liquido), r.titulo.numero,
                      p.codigoBanco, p.agencia, p.conta, p.fone, r.recebemosDe, r.dataVencimentoDesc});
    }
    return fonte;
}

// Builds the page for one layout. The report gets the address of the source, so the caller must
// keep the source alive as long as the report is used. The logo is optional, and layout A does not
// draw it.
std::unique_ptr<report::Report> relatorioRecibo(LayoutRecibo layout, const report::DataSource& fonte, const std::optional<QImage>& logo)
{
    auto r = std::make_unique<report::Report>();
    r->title = QStringLiteral("Recibo");
    r->page.margins = QMarginsF(10, 10, 10, 10);
    r->setDataSource(&fonte);
    // A single detail band holds both copies, so one row of the source is one receipt and both
    // copies read the same row.
    report::Band& b = r->addBand(report::BandKind::Detail, 2 * kAlturaVia);
    b.newPageBefore = true;
    if (layout == LayoutRecibo::A) {
        reciboLayoutA(b, 0, QStringLiteral("1ª Via"));
        // Thin rule between the copies, 2 above the start of the second.
        b.addLine({0, kAlturaVia - 2}, {kLarguraRecibo, kAlturaVia - 2}, 0.1);
        reciboLayoutA(b, kAlturaVia, QStringLiteral("2ª Via"));
        return r;
    }
    if (layout == LayoutRecibo::D) {
        // one copy: the party's header, every payment of the day, the party's footer
        blocoEmpresa(b, 0, logo, false);
        texto(b, 150, 0, 40, QStringLiteral("1ª Via"), 8, true).setAlignment(Qt::AlignRight);
        texto(b, 150, 6, 40, QStringLiteral("  Recibo"), 12, true);
        texto(b, 150, 13, 40, QStringLiteral("Valor Recebido"), 7, true);
        texto(b, 150, 17, 8, QStringLiteral("R$"), 9, true);
        campo(b, 158, 17, 32, "VALOR_PAGO", 5, 9).setAlignment(Qt::AlignRight);
        texto(b, 0, 28, kLarguraRecibo, QStringLiteral("DECLARO, para os devidos fins de direito, ter recebido da firma"));
        // The positions down to EMISSOES repeat those of viaRecibo with y at 0; a change of the
        // common text has to be made in both places.
        campo(b, 0, 33, kLarguraRecibo, "EMPRESA");
        texto(b, 0, 38, 45, QStringLiteral("a importância líquida de R$"));
        campo(b, 45, 38, 30, "VALOR_PAGO");
        campo(b, 75, 38, 115, "EXTENSO", 10);
        campo(b, 0, 49, kLarguraRecibo, "REFERENCIA");
        texto(b, 0, 54, 30, QStringLiteral("Título(s):"), 8, true);
        campo(b, 30, 54, 160, "TITULOS");
        texto(b, 0, 59, 30, QStringLiteral("Emissão(ões):"), 8, true);
        campo(b, 30, 59, 160, "EMISSOES");
        texto(b, 0, 66, kLarguraRecibo, QStringLiteral("Através das formas de pagamento:"), 8, true);
        // The room that the second copy takes in other layouts goes to the payments: the field
        // runs from 71 to 191 and the closing follows at 195.
        campo(b, 0, 71, kLarguraRecibo, "PAGAMENTOS", 120, 7).setStretch(true);
        // Written as fixed text instead of the FECHAMENTO field; the result is the same, since
        // that column holds the short closing for layout F alone.
        texto(b, 0, 195, kLarguraRecibo, kQuitacaoTotal).setWordWrap(true);
        campo(b, 0, 205, 95, "DATA_LOCAL");
        // Starts level with the place and date, which is 95 wide and so ends before the block's
        // left edge at 100.
        blocoParte(b, 205);
        return r;
    }
    viaRecibo(b, 0, QStringLiteral("1ª Via"), layout, logo);
    b.addLine({0, kAlturaVia - 2}, {kLarguraRecibo, kAlturaVia - 2}, 0.1);
    viaRecibo(b, kAlturaVia, QStringLiteral("2ª Via"), layout, logo);
    return r;
}

// Gives one record for each title in layout A and one for each party in the others. Apart from
// layout A, it warns and throws Abort when there is no payment to print, so the caller then gets
// no list at all. numeroAtual serves just for that warning.
std::vector<ReciboImpressao> recibosImpressao(LayoutRecibo layout, const EmpresaRecibo& empresa, const QDate& data,
                                              const QString& numeroAtual, const QDate& hoje, bool transacao)
{
    const bool datado = reciboDatado(layout);
    // The same day value goes to the reading of the titles and to their grouping, so both work on
    // the same selection.
    const QVariant dia = dataParametroRecibo(data, hoje);
    const std::vector<TituloRecibo> titulos = leTitulosRecibo(dia, datado, hoje, transacao);
    std::vector<ReciboImpressao> r;
    // Layout A is made from the title alone: no payments are read, and the title's amount is both
    // the figure and the amount in words. Without titles it returns an empty list and no warning.
    if (layout == LayoutRecibo::A) {
        for (const TituloRecibo& t : titulos) {
            ReciboImpressao i;
            i.empresa = empresa;
            i.titulo = t;
            i.encargos = encargosTituloRecibo(t, hoje, true);
            i.valorPago = t.valor;
            i.valorPorExtenso = t.valor;
            i.dataVencimentoDesc = empresa.cidade.toUpper() + QStringLiteral(", ") + dataPorExtensoRecibo(t.vencimento);
            i.recebemosDe = QStringLiteral("Recebemos de ") + empresa.razaoSocial.toUpper();
            r.push_back(i);
        }
        return r;
    }
    const std::vector<ParteRecibo> partes = agrupaRecibos(titulos, dia, hoje, transacao);
    // The test for an empty list has to come first, because front() on an empty vector is
    // undefined. The amount tested is that of the first party.
    if (partes.empty() || valorPagoRecibo(partes.front().titulos, transacao) <= 0) {
        ui::dialogs().warning(QStringLiteral("Não existe pagamento para o título ") + numeroAtual + QStringLiteral("!"));
        throw Abort();
    }
    for (const ParteRecibo& p : partes) {
        ReciboImpressao i;
        i.empresa = empresa;
        i.parte = p;
        // In the dated layouts the figure is added up from the payments read for the day, so it
        // agrees with the payments passed on in the same record: 100.00 and 50.25 give 150.25, in
        // figures and in words.
        if (datado) {
            // the paid total and the reference sentence of the day's payments
            i.pagamentos = historicoPagamentoRecibo(p.titulos, data, transacao);
            double total = 0;
            for (const PagamentoRecibo& pg : i.pagamentos)
                total += pg.valorLiquido;
            i.valorPago = total;
            i.valorPorExtenso = total;
            // The sentence is taken from the first payment, so a party without payments that day
            // gets an empty one.
            i.referencia = i.pagamentos.empty() ? QString() : referenciaPagamentoRecibo(i.pagamentos.front(), data);
        } else {
            i.valorPago = valorPagoRecibo(p.titulos, transacao);
            i.valorPorExtenso = p.valorTitulo;
            // Among the undated layouts F alone gets payments here; the others keep an empty list,
            // and no undated layout gets a reference sentence.
            if (layout == LayoutRecibo::F)
                i.pagamentos = formasPagamentoRecibo(p.titulos, transacao);
        }
        r.push_back(i);
    }
    return r;
}

} // namespace kavro::payables
