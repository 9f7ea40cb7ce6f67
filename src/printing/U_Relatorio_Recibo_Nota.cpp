/*
 * Builds the landscape receipt of the materials of one inbound invoice: a header with the invoice,
 * its supplier, purchase orders, approvers and buyers, then numbered item lines with the invoiced
 * and the checked quantity. The constructor sets four SQL statements and the layout, and opens
 * nothing. The caller must run abreConsultas with the invoice's key before the report is produced.
 * Q_Recibo feeds the item lines and the header's fields, while the other three queries are joined
 * into text when the header band is about to print.
 */
#include "printing/U_Relatorio_Recibo_Nota.h"

#include "framework/report/QueryReportSource.h"
#include "platform/report/DisplayFormat.h"

namespace kavro::printing {

namespace {

// Each row's text of a field, trimmed, followed by "; ".
QString lista(db::Query& q, const char* campo)
{
    QString texto;
    // A query that was not opened gives an empty list instead of an error.
    if (!q.active())
        return texto;
    // The column is resolved once and the rows are then read by number. The values " A1 " and "B2"
    // give "A1; B2; ", with the last separator kept.
    const int indice = q.fieldByName(QString::fromLatin1(campo)).index();
    for (int linha = 0; linha < q.recordCount(); ++linha)
        texto += db::convert::toString(q.valueAt(linha, indice)).trimmed() + QStringLiteral("; ");
    return texto;
}

// Closing first lets the same query serve another invoice. The key arrives as a double and the
// cast cuts any fraction; whole numbers are exact up to 2^53. Q_Autorizante names the parameter in
// both halves of its UNION and gets it through this single call.
void abre(db::Query& q, double sequencialNota)
{
    q.close();
    q.paramByName(QStringLiteral("sequencial_nota")).setAsInteger(qlonglong(sequencialNota));
    q.open();
}

} // namespace

TF_Relatorio_Recibo_Nota::TF_Relatorio_Recibo_Nota()
{
    using namespace report;
    report_.title = QStringLiteral("Recibo Materiais");
    setTitulo(QStringLiteral("Recibo Materiais"));
    // The layout below is 277 wide, which needs the landscape page.
    mudaParaPaisagem();

    // The LEFT JOIN keeps the items of an invoice whose supplier has no record. Items and
    // materials are inner joins, so an invoice without items gives no row at all, not even for the
    // header. Materials of the same name stay in the order of their entry.
    Q_Recibo.sql() << "SELECT N.NOTA_ENTRADA, N.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, N.DATA_ENTRADA,"
                   << "       I.CODIGO_MATERIAL, M.NOME, I.UNIDADE_ENTRADA, I.QUANTIDADE_UND, I.QUANTIDADE_CONFERIDA"
                   << "  FROM KAVRO_MAT.NOTA_ENTRADA N"
                   << "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
                   << "  JOIN KAVRO_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
                   << "  JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
                   << " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota"
                   << " ORDER BY M.NOME, I.SEQUENCIAL_ITEM_ENTRADA";
    // Without DISTINCT, an order appears once for each of its delivery rows on this invoice.
    Q_Ordem_Compra.sql() << "SELECT OCE.ANO_ORDEM_COMPRA, OCE.NUMERO_ORDEM_COMPRA"
                         << "  FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE OCE"
                         << " WHERE OCE.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota"
                         << " ORDER BY OCE.ANO_ORDEM_COMPRA, OCE.NUMERO_ORDEM_COMPRA";
    // the approvers are the application's users of the orders' approval levels: the special level's
    // for an order of kind 'E', the normal level's for 'N'
    Q_Autorizante.sql() << "SELECT DISTINCT U.USERNAME"
                        << "  FROM KAVRO.USUARIO U"
                        << " WHERE U.USERNAME IN (SELECT UAE.USUARIO"
                        << "                        FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE OCE, KAVRO_MAT.ORDEM_COMPRA OC,"
                        << "                             KAVRO_MAT.USUARIO_ALCADA_ESPECIAL UAE"
                        << "                       WHERE OCE.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota"
                        << "                         AND OC.ANO_ORDEM_COMPRA = OCE.ANO_ORDEM_COMPRA"
                        << "                         AND OC.NUMERO_ORDEM_COMPRA = OCE.NUMERO_ORDEM_COMPRA"
                        << "                         AND OC.TIPO_ALCADA = 'E'"
                        << "                         AND UAE.SEQUENCIAL_ALCADA = OC.SEQUENCIAL_ALCADA"
                        << "                      UNION"
                        << "                      SELECT UA.USUARIO"
                        << "                        FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE OCE, KAVRO_MAT.ORDEM_COMPRA OC,"
                        << "                             KAVRO_MAT.USUARIO_ALCADA UA"
                        << "                       WHERE OCE.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota"
                        << "                         AND OC.ANO_ORDEM_COMPRA = OCE.ANO_ORDEM_COMPRA"
                        << "                         AND OC.NUMERO_ORDEM_COMPRA = OCE.NUMERO_ORDEM_COMPRA"
                        << "                         AND OC.TIPO_ALCADA = 'N'"
                        << "                         AND UA.SEQUENCIAL_ALCADA = OC.SEQUENCIAL_ALCADA)"
                        << " ORDER BY U.USERNAME";
    // The join goes by order, not by item, so it covers the users of all the items of those
    // orders, even items that did not come with this invoice. DISTINCT reduces a user with many
    // items to one entry, and the null test avoids an empty one.
    Q_Executor.sql() << "SELECT DISTINCT IC.USUARIO"
                     << "  FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE OCE, KAVRO_MAT.ITEM_COMPRA IC"
                     << " WHERE OCE.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota"
                     << "   AND IC.ANO_ORDEM_COMPRA = OCE.ANO_ORDEM_COMPRA"
                     << "   AND IC.NUMERO_ORDEM_COMPRA = OCE.NUMERO_ORDEM_COMPRA"
                     << "   AND IC.USUARIO IS NOT NULL"
                     << " ORDER BY IC.USUARIO";

    const QFont rotulo = makeFont(8, true);
    const QFont dado = makeFont(8);
    ColumnHeaderBand1 = &report_.addBand(BandKind::ColumnHeader, 52);
    // Returns the element so that a caller can change the default top-left alignment, as the
    // column headings do.
    const auto texto = [&](const QRectF& r, const QString& t) -> TextElement& {
        return ColumnHeaderBand1->addText(r, t).setFont(rotulo).setAlignment(Qt::AlignLeft | Qt::AlignTop);
    };
    // Runs from 36 to 277 and wraps within a height of 8. The lists start at 16, 25 and 34, which
    // leaves 1 between them, and the last ends at 42, above the rule at 43. Longer text needs more
    // height and a shift of everything below.
    const auto linhaLista = [&](const QString& nome, double y) {
        TextElement& e = ColumnHeaderBand1->addText({36, y, 241, 8}, QString());
        e.name = nome;
        e.setFont(dado).setWordWrap().setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return &e;
    };
    texto({0, 1, 12, 5}, QStringLiteral("Nota:"));
    ColumnHeaderBand1->addField({13, 1, 35, 5}, QStringLiteral("NOTA_ENTRADA")).setFont(dado);
    texto({50, 1, 20, 5}, QStringLiteral("Fornecedor:"));
    ColumnHeaderBand1
        ->addValue({71, 1, 140, 5},
                   [](const Context& c) {
                       // With no current row the field stays blank; otherwise the "-" would print
                       // alone. Code 12 with the name X gives "12-X".
                       if (c.value(QStringLiteral("NOTA_ENTRADA")).isNull())
                           return QVariant();
                       return QVariant(formatValue(c.value(QStringLiteral("CODIGO_FORNECEDOR")), FieldType::Integer)
                                       + QStringLiteral("-") + c.value(QStringLiteral("RAZAO_SOCIAL")).toString());
                   })
        .setFont(dado);
    texto({215, 1, 20, 5}, QStringLiteral("Dt. Entrada:"));
    ColumnHeaderBand1->addField({236, 1, 41, 5}, QStringLiteral("DATA_ENTRADA"), QStringLiteral("dd/mm/yyyy")).setFont(dado);
    texto({0, 7, 12, 5}, QStringLiteral("O.C.:"));
    // Created empty; ColumnHeaderBand1BeforePrint writes the purchase orders into it.
    QRLabel9 = &ColumnHeaderBand1->addText({13, 7, 264, 8}, QString());
    QRLabel9->name = QStringLiteral("QRLabel9");
    QRLabel9->setFont(dado).setWordWrap();
    texto({0, 16, 35, 5}, QStringLiteral("Autorizante Compra:"));
    QRLabel20 = linhaLista(QStringLiteral("QRLabel20"), 16);
    texto({0, 25, 35, 5}, QStringLiteral("Executor Compra:"));
    QRLabel21 = linhaLista(QStringLiteral("QRLabel21"), 25);
    texto({0, 34, 35, 5}, QStringLiteral("Receptor Compra:"));
    QRLabel22 = linhaLista(QStringLiteral("QRLabel22"), 34);
    ColumnHeaderBand1->addLine({0, 43}, {277, 43}, 0.3);

    // There is no mask here: the loop below derives it from the field's name.
    struct Coluna {
        const char* titulo;
        const char* campo;
        double x, largura;
        Qt::Alignment alinhamento;
    };
    // The first entry has no field, which marks it as the line number. The last column ends at 232
    // + 45 = 277, level with the rules.
    const Coluna colunas[] = {
        {"Itens", "", 0, 14, Qt::AlignRight},
        {"Código", "CODIGO_MATERIAL", 18, 20, Qt::AlignLeft},
        {"Material", "NOME", 40, 130, Qt::AlignLeft},
        {"Und.", "UNIDADE_ENTRADA", 172, 14, Qt::AlignLeft},
        {"Qtd. Nota", "QUANTIDADE_UND", 188, 40, Qt::AlignRight},
        {"Qtd. Conferida", "QUANTIDADE_CONFERIDA", 232, 45, Qt::AlignRight},
    };
    DetailBand1 = &report_.addBand(BandKind::Detail, 5);
    for (const Coluna& c : colunas) {
        const Qt::Alignment a = c.alinhamento | Qt::AlignVCenter;
        // Drawn in the header band at the x and width of the data below, so a column moves as a
        // whole when its entry changes.
        texto({c.x, 45, c.largura, 5}, QString::fromUtf8(c.titulo)).setAlignment(a);
        const QString campo = QString::fromLatin1(c.campo);
        // An empty field name prints the record number, so the numbering follows the sort by
        // material name. A name that starts with QUANTIDADE gets the mask with two decimals, which
        // covers both quantities and would cover a new column so named; the others pass an empty
        // mask.
        TextElement& e = campo.isEmpty()
                             ? DetailBand1->addValue({c.x, 0.5, c.largura, 4},
                                                     [](const Context& ctx) { return QVariant(ctx.recordNumber()); })
                             : DetailBand1->addField({c.x, 0.5, c.largura, 4}, campo,
                                                     campo.startsWith(QLatin1String("QUANTIDADE"))
                                                         ? QStringLiteral("###,###,##0.00")
                                                         : QString());
        e.setFont(dado).setAlignment(a);
    }
    ColumnHeaderBand1->addLine({0, 51}, {277, 51}, 0.3);

    // The texts are built when the band prints, not here, because the queries are not open yet in
    // the constructor.
    ColumnHeaderBand1->beforePrint = [this](Band&, const Context&) { ColumnHeaderBand1BeforePrint(); };
    report_.setDataSource(std::make_shared<framework::QueryReportSource>(Q_Recibo));
}

TF_Relatorio_Recibo_Nota::~TF_Relatorio_Recibo_Nota() = default;

// The four queries take the same key and must be opened together; otherwise the header could show
// the orders or people of an earlier invoice beside the new items.
void TF_Relatorio_Recibo_Nota::abreConsultas(double sequencialNota)
{
    abre(Q_Recibo, sequencialNota);
    abre(Q_Ordem_Compra, sequencialNota);
    abre(Q_Executor, sequencialNota);
    abre(Q_Autorizante, sequencialNota);
}

void TF_Relatorio_Recibo_Nota::ColumnHeaderBand1BeforePrint()
{
    // Cleared first, so that a second printing of the band does not append the orders again.
    ordensCompra_.clear();
    if (Q_Ordem_Compra.active()) {
        // Both columns are looked up inside the test for an open query, so a closed one just
        // leaves the text empty. Order 57 of 2023 becomes "57/2023; ": the number comes first in
        // the text, although the rows are sorted by year first.
        const int numero = Q_Ordem_Compra.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).index();
        const int ano = Q_Ordem_Compra.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).index();
        for (int linha = 0; linha < Q_Ordem_Compra.recordCount(); ++linha)
            ordensCompra_ += db::convert::toString(Q_Ordem_Compra.valueAt(linha, numero)) + QStringLiteral("/")
                             + db::convert::toString(Q_Ordem_Compra.valueAt(linha, ano)) + QStringLiteral("; ");
    }
    autorizantes_ = lista(Q_Autorizante, "USERNAME");
    executores_ = lista(Q_Executor, "USUARIO");
    // Assigned before the band is drawn, so the labels show the lists just built and replace those
    // of an earlier run.
    QRLabel9->text = ordensCompra_;
    QRLabel20->text = autorizantes_;
    QRLabel21->text = executores_;
}

} // namespace kavro::printing
