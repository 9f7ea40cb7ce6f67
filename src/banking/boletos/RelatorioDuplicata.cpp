/*
 * Builds the SQL of the duplicata query, adds two calculated columns to that query and lays out a
 * printed page from its rows. The path runs from sqlDuplicata, whose text the query carries,
 * through preparaConsultaDuplicata, which adds what the SELECT does not return, to the
 * RelatorioDuplicata constructor, which opens the query and draws the page. The layout is tied to
 * the query by column names given as strings, so an alias renamed in the SQL must be renamed in
 * the layout and in the calculated-field handler too.
 */
#include "banking/boletos/RelatorioDuplicata.h"

#include "core/TExtenso.h"
#include "dbpackages/FORMATA_CNPJ.h"
#include "framework/report/QueryReportSource.h"
#include "platform/db/Field.h"
#include "platform/report/Elements.h"

namespace kavro::banking::boletos {

namespace {

// One union of the report's query; `ligacao` relates the title to the note, `valor` is the duplicata's value.
QStringList uniaoDuplicata(const QString& ligacao, const QString& valor)
{
    // Both arguments are pasted into the SQL as they are, so they must be fixed SQL text and not
    // user input. In standard SQL a null operand makes a whole concatenation null, hence the
    // COALESCE around the optional address, phone and registration columns. The inner joins drop
    // notes that have no related title, while the LEFT JOIN keeps a title whose client is not
    // found, with the client columns null.
    return {"SELECT EMP.RAZAO_SOCIAL empresa,",
            "       COALESCE(EMP.ENDERECO, '') || ', ' || COALESCE(EMP.NUMERO, '') endereco_empresa,",
            "       EMP.BAIRRO bairro_empresa,",
            "       COALESCE(EMP.CIDADE, '') || '-' || COALESCE(EMP.UF, '') || '             Fone ' || COALESCE(EMP.FONE, '') cidade_fone_empresa,",
            "       'Insc. CNPJ: ' || COALESCE(EMP.CGC, '') || '             Insc. Est.: ' || COALESCE(EMP.INSCRICAO_ESTADUAL, '') cnpj_Insc_empresa,",
            "       NS.NOTA_SAIDA numero_fatura,",
            "       NS.VALOR_TOTAL valor_fatura,",
            "       TR.NUMERO_TITULO numero_duplicata,",
            "       " + valor + " valor_duplicata,",
            "       TR.DATA_EMISSAO data_emissao,",
            "       TR.DATA_VENCIMENTO data_vencimento,",
            "       TR.DESCONTO desconto,",
            "       TR.DATA_DESCONTO data_desconto,",
            "       CLI.RAZAO_SOCIAL sacado,",
            "       CLI.ENDERECO endereco,",
            "       CLI.CIDADE cidade,",
            "       CLI.UF uf,",
            "       CLI.CEP cep,",
            "       CLI.CGC cgc_cliente,",
            "       CLI.INSCRICAO_ESTADUAL inscricao_estadual,",
            "       NS.SEQUENCIAL_NOTA_SAIDA sequencial_nota_saida,",
            "       EMP.LOGOTIPO logotipo,",
            "       'Reconheço (cemos) a exatidão desta DUPLICATA DE VENDA MERCANTIL, na importância acima que pagarei à '"
            " || EMP.RAZAO_SOCIAL || '., ou à sua ordem na praça e vencimento acima indicados.' Mensagem,",
            "       TR.SEQUENCIAL_TITULO_RECEBER sequencial_titulo_receber",
            "  FROM KAVRO_MAT.NOTA_SAIDA NS",
            "  JOIN KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER R ON " + ligacao,
            "  JOIN KAVRO_FIN.TITULO_RECEBER TR ON TR.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER",
            "  JOIN KAVRO_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = NS.CODIGO_EMPRESA",
            "  LEFT JOIN KAVRO_FIN.CLIENTE CLI ON CLI.CODIGO_CLIENTE = TR.CODIGO_CLIENTE",
            " WHERE NS.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 8)",
            "   AND NS.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KAVRO.EMPRESAS_PERMITIDAS EP)"};
}

// The part after the semicolon formats negative values: two decimals in both cases, with a minus
// sign in front of a negative one.
constexpr const char* kDinheiroDuplicata = "#,0.00;-#,0.00";
// In this mask mm is the month; in Qt's own date formats the month is MM and mm means minutes, so
// the two kinds of mask cannot be swapped.
constexpr const char* kDataDuplicata = "dd/mm/yyyy";

// A box with a small caption above a value.
void caixaDuplicata(report::Band& b, const QRectF& r, const QString& rotulo, const QString& campo, const QString& formato,
                    const QFont& fonte)
{
    // The caption takes the band from 0.5 to 4 and the value the band from 4.5 to 9.5, so a box
    // must be at least 9.5 mm high; the callers here pass 11.
    b.addBox(r, 0.2);
    b.addText(QRectF(r.x() + 1, r.y() + 0.5, r.width() - 2, 3.5), rotulo).setFont(report::makeFont(7));
    b.addField(QRectF(r.x() + 1, r.y() + 4.5, r.width() - 2, 5), campo, formato).setFont(fonte).setAlignment(Qt::AlignCenter);
}

// Puts a bold label and its value on one line. larguraRotulo comes out of largura, so it must be
// the smaller of the two: "Estado:" at x 95 with widths 35 and 15 has its value start at 110 and
// run 20 mm.
void rotuloDuplicata(report::Band& b, double x, double y, double largura, const QString& rotulo, const QString& campo,
                     double larguraRotulo)
{
    b.addText(QRectF(x, y, larguraRotulo, 4.5), rotulo).setFont(report::makeFont(8, true));
    b.addField(QRectF(x + larguraRotulo, y, largura - larguraRotulo, 4.5), campo).setFont(report::makeFont(9));
}

// One copy of the duplicata, from y0 down (139 mm).
void viaDuplicata(report::Band& b, double y0, double largura, const QString& via)
{
    const QFont italico = report::makeFont(10, false, true);
    b.addImageField(QRectF(0, y0, 38, 24), QStringLiteral("logotipo")).fit = report::ImageElement::Fit::KeepAspect;
    b.addField(QRectF(40, y0, largura - 40, 6), QStringLiteral("empresa")).setFont(report::makeFont(12, true, true)).setAlignment(Qt::AlignHCenter);
    b.addField(QRectF(40, y0 + 7, largura - 40, 5), QStringLiteral("endereco_empresa")).setFont(italico).setAlignment(Qt::AlignHCenter);
    b.addField(QRectF(40, y0 + 12, largura - 40, 5), QStringLiteral("cidade_fone_empresa")).setFont(italico).setAlignment(Qt::AlignHCenter);
    b.addField(QRectF(40, y0 + 17, largura - 40, 5), QStringLiteral("cnpj_Insc_empresa")).setFont(italico).setAlignment(Qt::AlignHCenter);
    // From here y walks down the copy and each block adds its own height plus a gap, so changing
    // one step moves everything placed from y below it. The steps add up to y0 + 133 for the last
    // caption, which ends at y0 + 137, inside the 139.4355 mm of a copy.
    double y = y0 + 26;
    b.addText(QRectF(0, y, 35, 5), QStringLiteral("DATA DE EMISSÃO:")).setFont(report::makeFont(9, true));
    b.addField(QRectF(36, y, 30, 5), QStringLiteral("data_emissao"), QLatin1String(kDataDuplicata)).setFont(report::makeFont(9));
    y += 7;
    const QFont valor = report::makeFont(9);
    // Four equal columns: invoice, duplicata, due date and the bank's space. The first two are
    // halved again into value and number. On A4 with 6.35 mm margins largura is 197.3, so w is
    // about 49.3.
    const double w = largura / 4;
    b.addText(QRectF(0, y, w, 4), QStringLiteral("F A T U R A")).setFont(report::makeFont(8, true)).setAlignment(Qt::AlignHCenter);
    b.addText(QRectF(w, y, w, 4), QStringLiteral("D U P L I C A T A")).setFont(report::makeFont(8, true)).setAlignment(Qt::AlignHCenter);
    y += 4;
    caixaDuplicata(b, QRectF(0, y, w / 2, 11), QStringLiteral("Valor R$"), QStringLiteral("valor_fatura"), QLatin1String(kDinheiroDuplicata), valor);
    caixaDuplicata(b, QRectF(w / 2, y, w / 2, 11), QStringLiteral("Número"), QStringLiteral("numero_fatura"), QString(), valor);
    caixaDuplicata(b, QRectF(w, y, w / 2, 11), QStringLiteral("Valor R$"), QStringLiteral("valor_duplicata"), QLatin1String(kDinheiroDuplicata), valor);
    caixaDuplicata(b, QRectF(1.5 * w, y, w / 2, 11), QStringLiteral("N° Ordem"), QStringLiteral("numero_duplicata"), QString(), valor);
    caixaDuplicata(b, QRectF(2 * w, y, w, 11), QStringLiteral("VENCIMENTO"), QStringLiteral("data_vencimento"), QLatin1String(kDataDuplicata),
                   report::makeFont(11, true));
    // This box starts 4 mm higher than its neighbours because its column has no heading: y - 4
    // plus 15 ends at y + 11, level with the other boxes.
    b.addBox(QRectF(3 * w, y - 4, w, 15), 0.2);
    b.addText(QRectF(3 * w + 1, y - 3.5, w - 2, 8), QStringLiteral("Para uso da Instituição Financeira")).setFont(report::makeFont(7)).setWordWrap();
    y += 13;
    b.addText(QRectF(0, y, 24, 4.5), QStringLiteral("Desconto de ")).setFont(report::makeFont(8, true));
    b.addField(QRectF(24, y, 30, 4.5), QStringLiteral("desconto"), QLatin1String(kDinheiroDuplicata)).setFont(valor);
    b.addText(QRectF(56, y, 8, 4.5), QStringLiteral("até")).setFont(report::makeFont(8, true));
    b.addField(QRectF(64, y, 30, 4.5), QStringLiteral("data_desconto"), QLatin1String(kDataDuplicata)).setFont(valor);
    y += 7;
    rotuloDuplicata(b, 0, y, largura, QStringLiteral("Nome Sacado:"), QStringLiteral("sacado"), 28);
    y += 5;
    rotuloDuplicata(b, 0, y, largura, QStringLiteral("Endereço:"), QStringLiteral("endereco"), 28);
    y += 5;
    rotuloDuplicata(b, 0, y, 95, QStringLiteral("Município:"), QStringLiteral("cidade"), 28);
    rotuloDuplicata(b, 95, y, 35, QStringLiteral("Estado:"), QStringLiteral("uf"), 15);
    rotuloDuplicata(b, 130, y, largura - 130, QStringLiteral("Cep:"), QStringLiteral("cep"), 10);
    y += 5;
    // The place of payment is the client's city, so the same column as "Município:" is bound a
    // second time.
    rotuloDuplicata(b, 0, y, largura, QStringLiteral("Praça Pagto.:"), QStringLiteral("cidade"), 28);
    y += 5;
    // Bound to the calculated cnpj and not to cgc_cliente, which holds the number as stored;
    // preparaConsultaDuplicata must have been applied to the query.
    rotuloDuplicata(b, 0, y, 95, QStringLiteral("Insc. CNPJ N°:"), QStringLiteral("cnpj"), 28);
    rotuloDuplicata(b, 95, y, largura - 95, QStringLiteral("Inscr. Est. N°:"), QStringLiteral("inscricao_estadual"), 28);
    y += 7;
    b.addBox(QRectF(0, y, largura, 12), 0.2);
    b.addText(QRectF(1, y + 1.5, 22, 4), QStringLiteral("VALOR POR")).setFont(report::makeFont(8, true));
    b.addText(QRectF(1, y + 6, 22, 4), QStringLiteral("EXTENSO")).setFont(report::makeFont(8, true));
    b.addField(QRectF(24, y + 1, largura - 25, 10), QStringLiteral("valor_extenso")).setFont(valor).setWordWrap();
    y += 14;
    b.addField(QRectF(0, y, largura, 10), QStringLiteral("Mensagem")).setFont(report::makeFont(8)).setWordWrap();
    y += 16;
    b.addText(QRectF(0, y, 60, 4.5), QStringLiteral("Em ______/_______/_______")).setFont(valor);
    b.addLine(QPointF(70, y + 4), QPointF(largura, y + 4), 0.2);
    y += 5;
    b.addText(QRectF(0, y, 60, 4), QStringLiteral("Data do Aceite")).setFont(report::makeFont(7));
    b.addText(QRectF(70, y, largura - 70, 4), QStringLiteral("Assinatura do Sacado")).setFont(report::makeFont(7)).setAlignment(Qt::AlignHCenter);
    y += 9;
    b.addField(QRectF(0, y, 65, 4.5), QStringLiteral("empresa")).setFont(report::makeFont(8, true));
    b.addLine(QPointF(70, y + 4), QPointF(largura, y + 4), 0.2);
    y += 5;
    b.addText(QRectF(70, y, largura - 70, 4), QStringLiteral("Assinatura do emitente")).setFont(report::makeFont(7)).setAlignment(Qt::AlignHCenter);
    // Placed from y0 and not from y, so the copy's mark stays at its foot when rows above are
    // added or resized.
    b.addText(QRectF(largura - 20, y0 + 134, 20, 3), via).setFont(report::makeFont(6, true)).setAlignment(Qt::AlignRight);
}

} // namespace

QStringList sqlDuplicata()
{
    // First the titles whose relation names the note itself; each carries its own value.
    QStringList s = uniaoDuplicata(QStringLiteral("R.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA"), QStringLiteral("TR.VALOR"));
    s << "UNION ALL";
    // UNION ALL keeps duplicates, so the IS NULL test is what holds the two unions apart: a
    // relation that names both the note and its order matches the first union alone. Without it
    // such a title would be printed on two pages.
    s << uniaoDuplicata(QStringLiteral("R.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO AND R.SEQUENCIAL_NOTA_SAIDA IS NULL"),
                        QStringLiteral("NS.VALOR_TOTAL"));
    // Stands after the second union and so sorts the joined result, which is why it uses the
    // column aliases and not the table columns.
    s << " ORDER BY sacado, numero_fatura, data_vencimento";
    return s;
}

void preparaConsultaDuplicata(db::Query& q)
{
    q.addCalculatedField(QStringLiteral("cnpj"), db::FieldType::String);
    q.addCalculatedField(QStringLiteral("valor_extenso"), db::FieldType::String);
    q.autoCalcFields = false;
    // Captures nothing and works on the query it is handed, so it does not depend on the lifetime
    // of an object outside. It reads cgc_cliente and valor_duplicata, which the SQL must therefore
    // return.
    q.onCalcFields = [](db::Query& d) {
        d.fieldByName(QStringLiteral("cnpj")).setValue(dbpackages::FORMATA_CNPJ(d.fieldByName(QStringLiteral("cgc_cliente")).value()));
        d.fieldByName(QStringLiteral("valor_extenso"))
            .setValue(QStringLiteral("**") + core::valorPorExtenso(d.fieldByName(QStringLiteral("valor_duplicata")).asFloat())
                      + QStringLiteral("**"));
    };
}

RelatorioDuplicata::RelatorioDuplicata(db::Query& Q_Duplicata)
{
    // An open query is used with the rows it already has; to print a new selection the caller
    // closes it first.
    if (!Q_Duplicata.active())
        Q_Duplicata.open();
    fonte_ = std::make_unique<framework::QueryReportSource>(&Q_Duplicata);
    relatorio_ = std::make_unique<report::Report>();
    report::Report& r = *relatorio_;
    r.title = QStringLiteral("Duplicata");
    r.page.size = QPageSize(QPageSize::A4);
    r.page.orientation = QPageLayout::Portrait;
    r.page.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    // The report gets a plain pointer to the source. fonte_ is declared before relatorio_ in the
    // class, so it is destroyed after it and the pointer stays valid for the report's whole life;
    // keep that order.
    r.setDataSource(fonte_.get());
    r.printIfEmpty = false;
    const double largura = r.page.contentWidth();
    // Two copies of 139.4355 mm make 278.871. A4 leaves 297 - 12.7 = 284.3 mm between the margins,
    // so the band fits one page with about 5.4 mm to spare.
    report::Band& detalhe = r.addBand(report::BandKind::Detail, 278.871);
    detalhe.newPageBefore = true;
    // Both copies are bound to the same row; they differ in their starting height and in the mark
    // at the foot.
    viaDuplicata(detalhe, 0, largura, QStringLiteral("1ª Via"));
    viaDuplicata(detalhe, 139.4355, largura, QStringLiteral("2ª Via"));
}

RelatorioDuplicata::~RelatorioDuplicata() = default;

} // namespace kavro::banking::boletos
