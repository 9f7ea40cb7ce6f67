/*
 * Lays out and fills the report of one inbound invoice: a title band with boxes and headings, and
 * a detail band with a line for each item. The constructor fixes the layout, the SQL and the query
 * hooks but reads no data. documento() then copies the invoice row into the boxes, opens the items
 * and produces the pages. The average cost is not selected by the SQL: it is computed row by row,
 * at a server date taken when the query opens.
 */
#include "printing/U_Relatorio_Nota_Entrada_Unica.h"

#include "core/U_KAVRO_Sessao.h"
#include "dbpackages/CUSTO_MEDIO.h"
#include "framework/report/QueryReportSource.h"
#include "platform/core/Exceptions.h"
#include "platform/format/DisplayFormat.h"

namespace kavro::printing {

namespace {
namespace notaentradaunica {

// The same mask as the quantity and value columns of kColunas, so the totals in the boxes match
// the lines below them.
const QString kMascaraValor = QStringLiteral("###,##0.00");

// A date of the invoice row as text; a value that is no date as it stands.
QString textoData(const db::Field& campo)
{
    if (campo.isNull())
        return {};
    const QDate data = campo.asDate();
    // 5 March 2024 gives "05/03/2024".
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : campo.asString();
}

// A box with its caption over its value; answers the value's element.
report::TextElement* caixa(report::Band& faixa, const QString& nome, const QString& titulo, const QRectF& r)
{
    // For the box {0, 2, 38, 12} the caption sits at (1, 2.5), 36 wide and 3.5 high, and the value
    // at (1, 6.5), 36 wide and 7 high, which ends 0.5 above the lower edge.
    faixa.addBox(r, 0.3);
    faixa.addText({r.x() + 1, r.y() + 0.5, r.width() - 2, 3.5}, titulo).setFont(report::makeFont(6.5, true));
    report::TextElement& valor = faixa.addText({r.x() + 1, r.y() + 4.5, r.width() - 2, r.height() - 5}, QString());
    valor.name = nome;
    valor.setFont(report::makeFont(9)).setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The constructor keeps this pointer and QuickRepBeforePrint writes through it, so the element
    // must stay at its address while the band gains more.
    return &valor;
}

// One entry describes both the heading and the data of a column; x and largura are in the units of
// the bands.
struct Coluna {
    const char* titulo;
    const char* campo;
    const char* mascara;
    double x, largura;
    Qt::Alignment alinhamento;
};

// The columns fill the width of 190 with gaps of 1 or 2: the last starts at 165 and is 25 wide.
// Widening one means moving those to its right. A campo must be a column of Q_Item_Entrada,
// selected or calculated.
const Coluna kColunas[] = {
    {"Item", "CODIGO_MATERIAL", "00000", 0, 14, Qt::AlignLeft},
    {"Material", "NOME_MATERIAL", "", 15, 73, Qt::AlignLeft},
    {"Almox.", "CODIGO_ALMOXARIFADO", "000", 89, 12, Qt::AlignLeft},
    {"Qtde.", "QUANTIDADE_UND", "###,##0.00", 102, 22, Qt::AlignRight},
    {"Unid.", "UNIDADE_ENTRADA", "AAAAA", 126, 12, Qt::AlignLeft},
    {"Total", "VALOR_TOTAL", "###,##0.00", 139, 25, Qt::AlignRight},
    {"C.Médio (R$)", "CUSTO_MEDIO", "###,##0.00", 165, 25, Qt::AlignRight},
};

} // namespace notaentradaunica
} // namespace

TF_Relatorio_Nota_Entrada_Unica::TF_Relatorio_Nota_Entrada_Unica(const db::Query& notaEntrada)
    : notaEntrada_(notaEntrada)
{
    using namespace report;
    report_.title = QStringLiteral("Nota de Entrada");
    setTitulo(QStringLiteral("Nota de Entrada"));
    report_.page.size = QPageSize(QPageSize::A4);
    report_.page.orientation = QPageLayout::Portrait;
    // the report's own before-print takes the place of the frame's (the logo is not loaded)
    QRBand2->beforePrint = nullptr;
    // the invoice's boxes print also when no item is listed
    report_.printIfEmpty = true;

    DetailBand1 = &report_.addBand(BandKind::Title, 52);
    DetailBand1->newPageBefore = true;
    NotaEntradaID = notaentradaunica::caixa(*DetailBand1, QStringLiteral("NotaEntradaID"), QStringLiteral("Número"), {0, 2, 38, 12});
    EmpresaOrigemID = notaentradaunica::caixa(*DetailBand1, QStringLiteral("EmpresaOrigemID"), QStringLiteral("Empresa Origem"), {40, 2, 48, 12});
    EmpresaDestinoID = notaentradaunica::caixa(*DetailBand1, QStringLiteral("EmpresaDestinoID"), QStringLiteral("Empresa Destino"), {90, 2, 48, 12});
    DataEntrada = notaentradaunica::caixa(*DetailBand1, QStringLiteral("DataEntrada"), QStringLiteral("Entrada"), {140, 2, 24, 12});
    DataEmissao = notaentradaunica::caixa(*DetailBand1, QStringLiteral("DataEmissao"), QStringLiteral("Emissão"), {166, 2, 24, 12});
    TotalItens = notaentradaunica::caixa(*DetailBand1, QStringLiteral("TotalItens"), QStringLiteral("Total dos Itens"), {0, 16, 94, 12});
    TotalGeral = notaentradaunica::caixa(*DetailBand1, QStringLiteral("TotalGeral"), QStringLiteral("Total da Nota"), {96, 16, 94, 12});
    // caixa aligns its value to the left; the two amounts are turned to the right afterwards.
    TotalItens->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TotalGeral->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DetailBand1->addText({0, 32, 190, 7}, QStringLiteral("M A T E R I A I S"))
        .setFont(makeFont(11, true))
        .setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    DetailBand1->addLine({0, 51}, {190, 51}, 0.3);

    SubDetailBand1 = &report_.addBand(BandKind::Detail, 5);
    // Heading and data take x, width and alignment from the same entry, so they stay in line. The
    // headings go into the title band at 45 to 50, just above the rule at 51.
    for (const notaentradaunica::Coluna& c : notaentradaunica::kColunas) {
        const Qt::Alignment alinhamento = c.alinhamento | Qt::AlignVCenter;
        DetailBand1->addText({c.x, 45, c.largura, 5}, QString::fromUtf8(c.titulo))
            .setFont(makeFont(8, true))
            .setAlignment(alinhamento);
        TextElement& dado = SubDetailBand1->addField({c.x, 0.5, c.largura, 4}, QString::fromLatin1(c.campo),
                                                     QString::fromLatin1(c.mascara));
        dado.setFont(makeFont(8)).setAlignment(alinhamento);
    }
    // The query is still closed here and gets its SQL below; QuickRepBeforePrint opens it.
    report_.setDataSource(std::make_shared<framework::QueryReportSource>(Q_Item_Entrada));

    // The inner joins drop items whose material or warehouse has no record, and the > 0 tests also
    // drop null codes. ALMOXARIFADO adds no column, it just restricts the rows. The boxes' totals
    // come from the invoice row, so they can differ from the sum of the lines listed.
    Q_Item_Entrada.sql() << "/*PRG #1922*/"
                         << "SELECT I.SEQUENCIAL_ITEM_ENTRADA, MATERIAL.CODIGO_MATERIAL, MATERIAL.NOME NOME_MATERIAL,"
                         << "       I.CODIGO_ALMOXARIFADO, I.QUANTIDADE_UND, I.UNIDADE_ENTRADA, I.VALOR_TOTAL,"
                         << "       N.CODIGO_EMPRESA"
                         << "  FROM KAVRO_MAT.ITEM_ENTRADA I, KAVRO_MAT.MATERIAL MATERIAL,"
                         << "       KAVRO_MAT.ALMOXARIFADO A, KAVRO_MAT.NOTA_ENTRADA N"
                         << " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                         << "   AND I.CODIGO_MATERIAL > 0"
                         << "   AND I.CODIGO_ALMOXARIFADO > 0"
                         << "   AND MATERIAL.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
                         << "   AND A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO"
                         << "   AND N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
                         << " ORDER BY I.SEQUENCIAL_ITEM_ENTRADA";
    // KAVRO_MAT.CUSTO_MEDIO(MATERIAL.CODIGO_MATERIAL, SYSDATE, N.CODIGO_EMPRESA), for each row read
    Q_Item_Entrada.addCalculatedField(QStringLiteral("CUSTO_MEDIO"), db::FieldType::Float);
    // Taken once per opening, so the rows of one report are costed at the same moment and a new
    // opening uses a fresh date.
    Q_Item_Entrada.beforeOpen = [this](db::Query&) { dataCusto_ = core::dataServidor(); };
    // CODIGO_EMPRESA is not printed in the list, but it must stay in the SELECT because the cost
    // is computed from it.
    Q_Item_Entrada.onCalcFields = [this](db::Query& q) {
        q.fieldByName(QStringLiteral("CUSTO_MEDIO"))
            .setAsFloat(dbpackages::CUSTO_MEDIO(q.database(), q.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat(),
                                                dataCusto_, q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat()));
    };
}

TF_Relatorio_Nota_Entrada_Unica::~TF_Relatorio_Nota_Entrada_Unica() = default;

// Can run again for the same report: it closes the items, sets the key, reopens them and
// overwrites the boxes' text.
void TF_Relatorio_Nota_Entrada_Unica::QuickRepBeforePrint()
{
    const auto campo = [this](const char* nome) -> const db::Field& {
        const db::Field* f = notaEntrada_.findField(QString::fromLatin1(nome));
        // Naming the absent column stops the report instead of printing an empty box.
        if (!f)
            throw Error(QStringLiteral("Campo %1 não encontrado.").arg(QString::fromLatin1(nome)));
        return *f;
    };
    Q_Item_Entrada.close();
    Q_Item_Entrada.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(campo("SEQUENCIAL_NOTA_ENTRADA").asFloat());
    Q_Item_Entrada.open();

    NotaEntradaID->text = campo("NOTA_ENTRADA").asString();
    EmpresaOrigemID->text = campo("CODIGO_EMPRESA").asString();
    DataEntrada->text = notaentradaunica::textoData(campo("DATA_ENTRADA"));
    DataEmissao->text = notaentradaunica::textoData(campo("DATA_EMISSAO"));
    TotalItens->text = format::formatFloat(notaentradaunica::kMascaraValor, campo("TOTAL_PRODUTOS").asFloat());
    TotalGeral->text = format::formatFloat(notaentradaunica::kMascaraValor, campo("VALOR_TOTAL").asFloat());
    // Empty unless setEmpresaDestino was called before documento().
    EmpresaDestinoID->text = FEmpresaDestinoID;
    // The constructor removed the hook that loads the logo, so its image is hidden as well.
    QRImage1->visible = false;
}

report::Document TF_Relatorio_Nota_Entrada_Unica::documento()
{
    // Must come before prepara(): until then the boxes have no text and the item query is not open
    // for the current invoice.
    QuickRepBeforePrint();
    return prepara();
}

} // namespace kavro::printing
