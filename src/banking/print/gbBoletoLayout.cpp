/*
 * Draws the prepared texts of a slip as a report of four bands: delivery receipt, payer's receipt,
 * registration form and compensation form. LayoutTitulo has PrepararBoleto fill the values, hands
 * them to MontarBoleto and lays out the result. MontarBoleto gives the last three bands the same
 * header and grid through cabecalho and grade, which rest on small text, caption and cell helpers,
 * and adds what differs by layout. Positions are absolute within a band, so a changed row or
 * height must be carried through by hand. RetanguloCompensacao later finds the compensation form
 * again by its foot caption.
 */
#include "banking/print/gbBoletoLayout.h"

#include "platform/core/Clock.h"
#include "platform/report/Band.h"
#include "platform/report/Elements.h"

#include <QHash>
#include <QMutex>
#include <QPainter>

namespace kavro::banking {

using report::Band;
using report::BandKind;
using report::makeFont;

namespace {

// The widths belong together: Direita + LarguraDireita = 135.5 + 54.5 = 190, the full Largura, and
// with the two side margins of 10 set in MontarBoleto this makes 210, the width of an A4 sheet in
// millimetres.
constexpr double Largura = 190;
constexpr double Direita = 135.5;     // the right column of the grid
constexpr double LarguraDireita = 54.5;
constexpr double Linha = 0.2;
const QString Fonte = QStringLiteral("Arial");
// Printed once, by MontarBoleto, and searched for by RetanguloCompensacao. No other text of the
// slip may be equal to it, or the form could be located in the wrong place.
const QString LegendaAutenticacaoCompensacao = QStringLiteral("Autenticação mecânica - Ficha de Compensação");

// Returns the element itself so that callers can go on to name it or switch off its word wrap.
report::TextElement& texto(Band& b, const QRectF& r, const QString& t, double pt, bool negrito = false,
                           Qt::Alignment a = Qt::AlignLeft | Qt::AlignTop)
{
    return b.addText(r, t).setFont(makeFont(pt, negrito, false, Fonte)).setAlignment(a);
}

void legenda(Band& b, double x, double y, double w, const QString& t)
{
    texto(b, {x + 0.8, y + 0.2, w - 1, 2.6}, t, 6);
}

// A caption and its value in one cell of the grid.
void celula(Band& b, double x, double y, double w, double h, const QString& cap, const QString& valor,
            Qt::Alignment a = Qt::AlignLeft, double pt = 8, bool negrito = false)
{
    // The caption hangs from the top edge and the value stands on the bottom one, so the height
    // decides whether they meet. At 6.4 the caption ends at 2.8 and the value's frame begins at
    // 2.8; in the lower rows of 5.8 the frames overlap by 0.6, and the bottom alignment keeps the
    // value down.
    b.addBox({x, y, w, h}, Linha);
    legenda(b, x, y, w, cap);
    texto(b, {x + 0.8, y + h - 3.6, w - 1.6, 3.4}, valor, pt, negrito, a | Qt::AlignBottom);
}

// The defaults are the captions of TBoleto and TBoleto021; legendasDe replaces only those that
// differ on the other layouts.
struct Legendas {
    QString beneficiario = QStringLiteral("Beneficiário"), pagador = QStringLiteral("Pagador"),
            dataDocumento = QStringLiteral("Data do Documento"),
            agencia = QStringLiteral("Agência/Código Beneficiário"), cpfPagador = QStringLiteral("CPF/CNPJ do Pagador"),
            bancoPagador = QStringLiteral("banco pagador."), especie = QStringLiteral("Espécie"),
            quantidade = QStringLiteral("Quantidade"), valor = QStringLiteral("Valor"),
            desconto = QStringLiteral("(-) Desconto/Abatimento"), deducoes = QStringLiteral("(-) Outras Deduções"),
            mora = QStringLiteral("(+) Mora/Multa"), acrescimos = QStringLiteral("(+) Outros Acréscimos");
};

Legendas legendasDe(const ValoresBoleto& v)
{
    Legendas l;
    if (v.layout == TLayoutBoleto::TBoleto104) {
        l.especie = QStringLiteral("Espécie Moeda");
        l.quantidade = QStringLiteral("Quantidade Moeda ");
        l.valor = QStringLiteral("xValor");
        l.desconto = QStringLiteral("(-) Desconto");
        l.deducoes = QStringLiteral("(-) Outras Deduções/Abatimentos");
        l.mora = QStringLiteral("(+) Mora/Multa/Juros");
    } else if (v.layout == TLayoutBoleto::TBoletoSemRegistro) {
        l.beneficiario = QStringLiteral("Cedente");
        l.pagador = QStringLiteral("Sacado");
        l.dataDocumento = QStringLiteral("Data de Emissão");
        l.agencia = QStringLiteral("Agência/Código Cedente");
        l.cpfPagador = QStringLiteral("CPF/CNPJ do Sacado");
        l.bancoPagador = QStringLiteral("banco sacado.");
    }
    // Empties two captions while their cells are still drawn. It goes with the values
    // PrepararBoleto has already cleared for the same case.
    if (v.semRegistro341) {
        l.deducoes.clear();
        l.acrescimos.clear();
    }
    return l;
}

// Logo or bank name and the boxed bank code at the left of an area's header.
void cabecalho(Band& b, const AreaBoleto& a, double y, bool comprovante)
{
    // Logo and name share the same left corner. Normally one of them is empty, because the area
    // empties the name when a logo stands for it.
    if (!a.logo.isEmpty())
        b.addImage({0, y, 36, 9}, LogoBanco(a.logo)).name = QStringLiteral("logo") + a.logo;
    texto(b, {0, y + 2, 36, 7}, a.nomeBanco, a.ptNomeBanco, true, Qt::AlignLeft | Qt::AlignBottom).name =
        QStringLiteral("nomeBanco");
    b.addLine({36, y + 1.5}, {36, y + 9.5}, 0.5);
    b.addLine({58.2, y + 1.5}, {58.2, y + 9.5}, 0.5);
    // The code is centred between the two upright rules: 36 + 22.2 = 58.2. The heavy line below at
    // 9.5 leaves 0.3 before the first grid row at 9.8.
    texto(b, {36, y + 1.5, 22.2, 8}, a.codigoBanco, comprovante ? 16 : 18, true, Qt::AlignCenter).name =
        QStringLiteral("codigoBanco");
    b.addLine({0, y + 9.5}, {Largura, y + 9.5}, 0.5);
}

// Rows 2 to 7 of the grid, its top at y (the header's top); yBenef: caption, name, address (with an
// address) and caption, name (without).
void grade(Band& b, const ValoresBoleto& v, const AreaBoleto& a, const Legendas& l, double y,
           const double (&comEnd)[3], const double (&semEnd)[2], bool comCip, double ptInstr,
           const QString& agenciaLegenda)
{
    // row 2
    const double xVenc = v.layout == TLayoutBoleto::TBoletoSemRegistro ? Direita + 18 : Direita;
    // Each row starts where the previous one ends: 9.8 + 5.8 = 15.6, + 6.6 = 22.2, + 6.4 = 28.6, +
    // 6.3 = 34.9, + 31.8 = 66.7, and the payer's box closes the grid at 81.8. Changing one height
    // shifts all the offsets after it, as well as the texts that the callers place from 82.2 on.
    b.addBox({0, y + 9.8, Direita, 5.8}, Linha);
    texto(b, {0.8, y + 10, Direita - 1, 2.6}, a.legendaLocal, 6).name = QStringLiteral("legendaLocal");
    texto(b, {0.8, y + 12.4, Direita - 1.6, 3.2}, a.localPagamento, a.ptLocal).name = QStringLiteral("localPagamento");
    if (v.layout == TLayoutBoleto::TBoletoSemRegistro)
        celula(b, Direita, y + 9.8, 18, 5.8, QStringLiteral("Parcela"), v.parcela, Qt::AlignHCenter, 9, true);
    celula(b, xVenc, y + 9.8, Direita + LarguraDireita - xVenc, 5.8, QStringLiteral("Vencimento"), v.vencimento,
           v.layout == TLayoutBoleto::TBoletoSemRegistro ? Qt::AlignHCenter : Qt::AlignRight, 9, true);
    // row 3
    b.addBox({0, y + 15.6, Direita, 6.6}, Linha);
    const bool comEndereco = !a.enderecoBeneficiario.isEmpty();
    // With an address, the name stands beside its caption at 12.7 and the address goes underneath.
    // Without one, the name moves below the caption, nearly to the left edge. The offsets come
    // from the caller because each area places these lines slightly differently.
    texto(b, {0.8, y + (comEndereco ? comEnd[0] : semEnd[0]), 12, 2.6}, l.beneficiario, 6);
    if (comEndereco) {
        texto(b, {12.7, y + comEnd[1], Direita - 13.5, 3}, a.beneficiario, 8).name = QStringLiteral("beneficiario");
        texto(b, {0.8, y + comEnd[2], Direita - 1.6, 2}, a.enderecoBeneficiario, 5).name =
            QStringLiteral("enderecoBeneficiario");
    } else {
        texto(b, {2.1, y + semEnd[1], Direita - 3, 3}, a.beneficiario, 8).name = QStringLiteral("beneficiario");
    }
    celula(b, Direita, y + 15.6, LarguraDireita, 6.6, agenciaLegenda, v.agenciaCodigo, Qt::AlignRight);
    // row 4
    celula(b, 0, y + 22.2, 33.1, 6.4, l.dataDocumento, v.dataDocumento);
    celula(b, 33.1, y + 22.2, 27.5, 6.4, QStringLiteral("Número do Documento"), v.numeroDocumento);
    celula(b, 60.6, y + 22.2, 21.2, 6.4, QStringLiteral("Espécie Doc."), v.especieDocumento);
    celula(b, 81.8, y + 22.2, 19, 6.4, QStringLiteral("Aceite"), v.aceite);
    celula(b, 100.8, y + 22.2, 34.7, 6.4, QStringLiteral("Data do Processamento"), v.dataProcessamento);
    celula(b, Direita, y + 22.2, LarguraDireita, 6.4, QStringLiteral("Nosso Número"), v.nossoNumero, Qt::AlignRight);
    // row 5
    if (comCip) {
        celula(b, 0, y + 28.6, 25.4, 6.3, QStringLiteral("Uso do Banco"), v.usoBanco);
        celula(b, 25.4, y + 28.6, 7.7, 6.3, QStringLiteral("CIP"), v.cip);
    } else {
        celula(b, 0, y + 28.6, 33.1, 6.3, QStringLiteral("Uso do Banco"), v.usoBanco);
    }
    celula(b, 33.1, y + 28.6, 14.5, 6.3, QStringLiteral("Carteira"), v.carteira);
    celula(b, 47.6, y + 28.6, 13, 6.3, l.especie, v.moeda);
    celula(b, 60.6, y + 28.6, 40.2, 6.3, l.quantidade, QString());
    celula(b, 100.8, y + 28.6, 34.7, 6.3, l.valor, QString());
    celula(b, Direita, y + 28.6, LarguraDireita, 6.3, QStringLiteral("(=) Valor do Documento"), v.valorDocumento,
           Qt::AlignRight, 9, true);
    // row 6: instructions and the five value cells
    b.addBox({0, y + 34.9, Direita, 31.8}, Linha);
    texto(b, {0.8, y + 35.1, Direita - 1.6, 2.6}, a.legendaInstrucoes, 6).name = QStringLiteral("legendaInstrucoes");
    // The full height ends at 37.9 + 28.6 = 66.5, just inside the box. With an ASBACE key the text
    // stops at 64.1, about where the key's own line begins, at 63.9.
    const double altInstr = v.chaveAsbace.isEmpty() ? 28.6 : 26.2;
    // Fewer than nine lines are simply all taken. Word wrap is off so that one entry uses one
    // printed line and a long one cannot push the others down.
    texto(b, {0.8, y + 37.9, Direita - 1.6, altInstr}, v.instrucoes.mid(0, LinhasInstrucaoVisiveis).join(u'\n'),
          ptInstr)
        .setWordWrap(false)
        .name = QStringLiteral("instrucoes");
    if (!v.chaveAsbace.isEmpty())
        texto(b, {0.8, y + 34.9 + 31.8 - 2.8, Direita - 1.6, 2.6}, v.chaveAsbace, 6, true);
    const QString cel[5][2] = {{l.desconto, v.desconto}, {l.deducoes, QString()}, {l.mora, QString()},
                               {l.acrescimos, v.outrosAcrescimos}, {QStringLiteral("(=) Valor Cobrado"), v.valorCobrado}};
    // Five cells of 6.35 make 31.75, which matches the 31.8 of the instruction box beside them.
    for (int i = 0; i < 5; ++i)
        celula(b, Direita, y + 34.9 + i * 6.35, LarguraDireita, 6.35, cel[i][0], cel[i][1], Qt::AlignRight);
    // row 7: payer and guarantor
    b.addBox({0, y + 66.7, Largura, 15.1}, Linha);
    legenda(b, 0, y + 66.7, 20, l.pagador);
    texto(b, {12.7, y + 66.9, Direita - 13.5, 3.2}, v.sacadoNome, 8).name = QStringLiteral("sacadoNome");
    texto(b, {12.7, y + 70.1, Direita - 13.5, 3.2}, v.sacadoRua, 8).name = QStringLiteral("sacadoRua");
    texto(b, {12.7, y + 73.3, Direita - 13.5, 3.2}, v.sacadoCep, 8).name = QStringLiteral("sacadoCep");
    legenda(b, Direita, y + 66.7, LarguraDireita, l.cpfPagador);
    texto(b, {Direita + 0.8, y + 69.2, LarguraDireita - 1.6, 3.2}, v.sacadoInscricao, 8).name =
        QStringLiteral("sacadoInscricao");
    legenda(b, Direita, y + 72.6, LarguraDireita, QStringLiteral("Código de Baixa"));
    texto(b, {Direita + 0.8, y + 75, LarguraDireita - 1.6, 3.2}, v.codigoBaixa, 8);
    texto(b, {0.8, y + 78.8, 20, 2.8}, v.legendaAvalista, 6, true).name = QStringLiteral("legendaAvalista");
    texto(b, {20.8, y + 78.8, 80, 2.8}, v.avalistaNome, 6, true).name = QStringLiteral("avalistaNome");
    texto(b, {Direita + 0.8, y + 78.8, LarguraDireita - 1.6, 2.8}, v.avalistaInscricao, 6, true).name =
        QStringLiteral("avalistaInscricao");
}

void corte(Band& b, double y)
{
    b.addLine({0, y}, {Largura, y}, Linha).style = Qt::DotLine;
}

void comprovante(Band& b, const ValoresBoleto& v, const Legendas& l)
{
    // This area has a grid of its own, with five rows of 6.4 from 9.8 down to 41.8, the same foot
    // as the box of reasons at the right (9.8 + 32). It takes its texts from the common values,
    // but of the captions only the beneficiary's, the agency's and the payer's follow the layout.
    const AreaBoleto& a = v.comprovante;
    cabecalho(b, a, 0, true);
    texto(b, {100, 3, 90, 6}, QStringLiteral("Comprovante de Entrega"), 11, false, Qt::AlignRight | Qt::AlignBottom);
    const double w = 120;
    celula(b, 0, 9.8, 85, 6.4, l.beneficiario, a.beneficiario, Qt::AlignLeft, 7);
    celula(b, 85, 9.8, w - 85, 6.4, l.agencia, v.agenciaCodigo, Qt::AlignLeft, 7);
    celula(b, 0, 16.2, 85, 6.4, l.pagador, v.sacadoNome, Qt::AlignLeft, 7);
    celula(b, 85, 16.2, w - 85, 6.4, QStringLiteral("Nosso Número"), v.nossoNumero, Qt::AlignLeft, 7);
    celula(b, 0, 22.6, 30, 6.4, QStringLiteral("Vencimento"), v.vencimento, Qt::AlignLeft, 7);
    celula(b, 30, 22.6, 30, 6.4, QStringLiteral("N. do Documento"), v.numeroDocumento, Qt::AlignLeft, 7);
    celula(b, 60, 22.6, 25, 6.4, QStringLiteral("Espécie Moeda"), v.moeda, Qt::AlignLeft, 7);
    celula(b, 85, 22.6, w - 85, 6.4, QStringLiteral("Valor do Documento"), v.valorDocumento, Qt::AlignLeft, 7);
    const QString assinatura[5] = {QStringLiteral("Recebi(emos) o bloqueto"), QStringLiteral("Data"),
                                   QStringLiteral("Assinatura"), QStringLiteral("Data"), QStringLiteral("Entregador")};
    // Six edges bound five cells; the last edge is w, so the signature row ends flush with the
    // rows above.
    const double xs[6] = {0, 30, 50, 75, 90, w};
    for (int i = 0; i < 5; ++i)
        celula(b, xs[i], 29, xs[i + 1] - xs[i], 6.4, assinatura[i], QString(), Qt::AlignLeft, 7);
    celula(b, 0, 35.4, 85, 6.4, a.legendaLocal, a.localPagamento, Qt::AlignLeft, 7);
    celula(b, 85, 35.4, w - 85, 6.4, QStringLiteral("Data Processamento"), v.dataProcessamento, Qt::AlignLeft, 7);
    b.addBox({w, 9.8, Largura - w, 32}, Linha);
    texto(b, {w + 0.8, 10, Largura - w - 1.6, 2.6}, QStringLiteral("Motivos de não entrega(para uso da empresa entregadora)"), 6);
    const QString motivos[9] = {QStringLiteral("(  ) Mudou-se"), QStringLiteral("(  ) Recusado"),
                                QStringLiteral("(  ) Desconhecido"), QStringLiteral("(  ) Ausente"),
                                QStringLiteral("(  ) Não Procurado"), QStringLiteral("(  ) Endereço insuficiente"),
                                QStringLiteral("(  ) Não existe n. indicado"), QStringLiteral("(  ) Falecido"),
                                QStringLiteral("(  ) Outros(anotar no verso)")};
    // Fills column by column, three reasons in each. Index 5 gives column 5 / 3 = 1 and row 5 % 3
    // = 2, hence x = 120.8 + 23 = 143.8 and y = 14 + 16 = 30.
    for (int i = 0; i < 9; ++i)
        texto(b, {w + 0.8 + (i / 3) * 23.0, 14 + (i % 3) * 8.0, 23, 2.6}, motivos[i], 6);
    corte(b, 45.8);
}

} // namespace

AlturasLayout Alturas(TLayoutBoleto ALayout)
{
    // Only the bands that need more room depart from the defaults of AlturasLayout. MontarBoleto
    // also measures the receipt's cut back from these heights, so they move its dotted line too.
    AlturasLayout a;
    if (ALayout == TLayoutBoleto::TBoleto104) {
        a.recibo = 103.2;
        a.compensacao = 100.5;
    } else if (ALayout == TLayoutBoleto::TBoletoSemRegistro) {
        a.recibo = 102.7;
    }
    return a;
}

namespace {

// The picture is the bank's code in a black frame. Its 360 by 90 pixels have the 4:1 shape of the
// 36 by 9 frame in cabecalho, so it is not distorted there.
QImage desenharLogo(const QString& codigo)
{
    QImage img(360, 90, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the background has to be painted first.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 4));
    p.drawRect(4, 4, 352, 82);
    QFont f(QStringLiteral("Liberation Sans"));
    // A size in pixels keeps the code in proportion to the frame whatever the resolution of the
    // device.
    f.setPixelSize(56);
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, codigo);
    return img;
}

} // namespace

QImage LogoBanco(const QString& ACodigo)
{
    // One picture a bank, drawn once: every slip shares it, and the PDF writer stores it once.
    static QMutex guarda;
    static QHash<QString, QImage> logos;
    // Held until the return value has been made, so neither the lookup nor the insertion can run
    // at the same time as another call. The first request for a bank draws its picture under the
    // lock.
    const QMutexLocker trava(&guarda);
    auto it = logos.constFind(ACodigo);
    if (it == logos.cend())
        it = logos.insert(ACodigo, desenharLogo(ACodigo));
    // Copies of a QImage share their pixels, so returning by value costs little and a caller that
    // alters its copy leaves the stored one untouched.
    return *it;
}

// Bands are added in printing order, and each is filled before the next is added. A band that is
// not to be shown is still filled and only has its visible flag turned off.
std::unique_ptr<report::Report> MontarBoleto(const ValoresBoleto& v)
{
    auto r = std::make_unique<report::Report>();
    r->title = v.tituloRelatorio;
    r->page.margins = QMarginsF(10, 5, 10, 0);
    const AlturasLayout alt = Alturas(v.layout);
    const Legendas l = legendasDe(v);
    // Has to agree with PrepararBoleto, which empties the CIP for the other two layouts.
    const bool comCip = v.layout == TLayoutBoleto::TBoleto || v.layout == TLayoutBoleto::TBoleto021;
    const double ptInstr = v.layout == TLayoutBoleto::TBoleto104 ? 6 : 7;

    Band& entrega = r->addBand(BandKind::Title, alt.comprovante);
    entrega.visible = v.comprovante.visivel;
    comprovante(entrega, v, l);

    Band& recibo = r->addBand(BandKind::Detail, alt.recibo);
    cabecalho(recibo, v.recibo, 0, false);
    // The order of these branches matters: linhaNoRecibo is also true for TBoleto104, whose own
    // header must be chosen first. The unregistered layout never prints the digitable line here.
    if (v.layout == TLayoutBoleto::TBoletoSemRegistro) {
        texto(recibo, {59.5, 2, 80, 7}, QStringLiteral("CNR - COBRANÇA NÃO REGISTRADA"), 10, true, Qt::AlignLeft | Qt::AlignBottom);
        texto(recibo, {140, 2, 50, 7}, QStringLiteral("Recibo do Sacado"), 12, false, Qt::AlignRight | Qt::AlignBottom);
    } else if (v.layout == TLayoutBoleto::TBoleto104) {
        texto(recibo, {140, 0, 50, 3.5}, QStringLiteral("Recibo do Pagador"), 9, false, Qt::AlignRight | Qt::AlignTop);
        texto(recibo, {59.5, 3.5, 127.3, 6}, v.linhaDigitavel, 12, false, Qt::AlignCenter).name = QStringLiteral("linhaRecibo");
    } else if (v.linhaNoRecibo) {
        texto(recibo, {59.5, 0, 130.5, 4}, QStringLiteral("Recibo Pagador"), 10, false, Qt::AlignRight | Qt::AlignTop);
        texto(recibo, {59.5, 4, 130.5, 5.5}, v.linhaDigitavel, 11, false, Qt::AlignRight | Qt::AlignBottom).name =
            QStringLiteral("linhaRecibo");
    } else {
        texto(recibo, {100, 2, 90, 7}, QStringLiteral("Recibo do Pagador"), 11, false, Qt::AlignRight | Qt::AlignBottom);
    }
    // The receipt words the agency caption in its own way except on the unregistered layout, which
    // is why grade takes that caption as a parameter.
    grade(recibo, v, v.recibo, l, 0, {16.7, 16.1, 19.6}, {16.1, 18.8}, comCip, ptInstr,
          v.layout == TLayoutBoleto::TBoletoSemRegistro ? l.agencia : QStringLiteral("Agência/Código Beneficiario"));
    texto(recibo, {0.8, 82.2, 120, 2.6}, QStringLiteral("Recebimento através do cheque núm.                             do banco"), 6);
    texto(recibo, {0.8, 84.8, 120, 2.6}, QStringLiteral("Esta quitação só terá validade após o pagamento do cheque pelo"), 6);
    texto(recibo, {0.8, 87.4, 120, 2.6}, l.bancoPagador, 6);
    texto(recibo, {Direita + 1, 82.2, 50, 2.6}, QStringLiteral("Autenticação mecânica"), 6);
    if (v.layout == TLayoutBoleto::TBoleto104) {
        // The bank's web address after the ombudsman's number is ours to choose.
        const QString nota[3] = {
            QStringLiteral("SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios)"),
            QStringLiteral("Para pessoas com deficiência auditiva ou de fala: 0800 726 2492"),
            QStringLiteral("Ouvidoria: 0800 725 7474 - www.caixa.gov.br")};
        // The three notes end at 91 + 2 * 3.2 + 3 = 100.4, above this layout's cut at 103.2 - 0.6
        // = 102.6.
        for (int i = 0; i < 3; ++i)
            texto(recibo, {0, 91 + i * 3.2, Largura, 3}, nota[i], 7, false, Qt::AlignHCenter | Qt::AlignTop);
    }
    if (v.layout == TLayoutBoleto::TBoletoSemRegistro) {
        texto(recibo, {Direita + 1, 86, 50, 2.6}, QStringLiteral("Para Uso do Banco"), 6);
        // PrepararBoleto supplies two lines, street and complement. The second ends at 90.2 + 3.2
        // + 3 = 96.4, exactly on the cut at 102.7 - 6.3, so a third would run across it.
        for (int i = 0; i < v.enderecoCedente.size(); ++i)
            texto(recibo, {0.8, 90.2 + i * 3.2, 120, 3}, v.enderecoCedente[i], 8).name = QStringLiteral("enderecoCedente");
    }
    // The cut ends the receipt; the taller receipts of 104 and of the unregistered layout keep
    // their notes and address lines above it.
    corte(recibo, v.layout == TLayoutBoleto::TBoleto104 ? alt.recibo - 0.6
                  : v.layout == TLayoutBoleto::TBoletoSemRegistro ? alt.recibo - 6.3 : 90.8);

    Band& ficha = r->addBand(BandKind::Detail, alt.ficha);
    ficha.visible = v.ficha.visivel;
    cabecalho(ficha, v.ficha, 0, false);
    texto(ficha, {100, 2, 90, 7}, QStringLiteral("Ficha de Registro"), 12, false, Qt::AlignRight | Qt::AlignBottom);
    grade(ficha, v, v.ficha, l, 0, {16.1, 15.6, 19.1}, {15.6, 18.0}, comCip, ptInstr, l.agencia);
    texto(ficha, {Direita + 1, 82.2, 50, 2.6}, QStringLiteral("Autenticação mecânica"), 6);
    corte(ficha, 88.1);

    Band& comp = r->addBand(BandKind::Summary, alt.compensacao);
    cabecalho(comp, v.compensacao, 0, false);
    // The digitable line is part of this form on each layout, whether or not the payer's receipt
    // repeats it.
    texto(comp, {59.5, 1.5, 127.3, 8}, v.linhaDigitavel, 12, false, Qt::AlignCenter).name = QStringLiteral("linhaDigitavel");
    grade(comp, v, v.compensacao, l, 0, {17.2, 16.7, 20.1}, {16.1, 19.1}, comCip, ptInstr, l.agencia);
    // the bar code from the engine's element string, stretched to its frame; nothing for a failed one
    comp.addBarcode(QRectF(0, 82.3 + 0.65, 109.8, 13), report::BarcodeType::WideNarrow,
                    v.padraoBarras == u"Erro" ? QString() : v.padraoBarras)
        .name = QStringLiteral("imgCodigoBarras3");
    // RetanguloCompensacao subtracts this position, 136.5 and 82.3, to get back to the corner of
    // the form. Both places must change together.
    texto(comp, {136.5, 82.3, 50.3, 2.6}, LegendaAutenticacaoCompensacao, 6);
    return r;
}

report::Document LayoutTitulo(TgbTitulo& ATitulo, TLayoutBoleto ALayout)
{
    // The processing date is the workstation's current day. Errors about the number, the bank or
    // the bar code leave from this call, before any report exists.
    const ValoresBoleto v = PrepararBoleto(ATitulo, ALayout, kavro::workstationToday());
    return MontarBoleto(v)->layout();
}

QRectF RetanguloCompensacao(const report::Document& ADocumento)
{
    // The compensation form is the last area, on the last page; its foot caption gives its top.
    if (ADocumento.pages.empty())
        return {};
    // The whole text must match, so the shorter "Autenticação mecânica" of the other areas is
    // passed over. A caption found at x = 146.5 puts the left edge of the form at 146.5 - 136.5 =
    // 10.
    for (const report::DrawCommand& c : ADocumento.pages.back().commands) {
        const auto* t = std::get_if<report::TextItem>(&c);
        if (t && t->text == LegendaAutenticacaoCompensacao)
            return {t->rect.left() - 136.5, t->rect.top() - 82.3, Largura, Alturas(TLayoutBoleto::TBoleto).compensacao};
    }
    // Without the caption on the last page the result is an empty rectangle, as for a document
    // with no pages, so callers have to test for it.
    return {};
}

} // namespace kavro::banking
