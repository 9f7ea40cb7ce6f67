/*
 * Builds the printable conference copy of NF-e notes. The prepara functions give each query its
 * SQL and calculated fields, and documentoConferenciaNFe opens them and flattens note, items and
 * instalments into a memory source with one row per item. relatorioConferencia lays out the page
 * without touching the database: note data in a group header, items in the detail band, additional
 * information in the group footer. Queries, rows and layout are tied together by column names
 * alone. The item and instalment SQL also serves the NFS-e copy, so a change to either statement
 * reaches both reports.
 */
#include "edoc/papeis/RelatorioConferenciaNFe.h"

#include "dbpackages/FORMATA_CNPJ.h"
#include "framework/report/QueryReportSource.h"
#include "platform/report/DisplayFormat.h"
#include "platform/report/Report.h"

#include <QLocale>

namespace kavro::edoc {

namespace {

// Keeps the item columns apart from the note's in the same row: BASE_CALCULO_ICMS, VALOR_ICMS and
// VALOR_IPI exist in both. The data source and the layout both build their names with it.
const char* const kPrefixoItem = "ITEM_";
const QString kDinheiroConferencia = QStringLiteral("#,##0.00");

// The column has to exist in the query: the field found is used directly, without the fallback
// textoNFSe has.
QString textoConferencia(const db::Query& q, const char* nome) { return q.findField(QLatin1String(nome))->asString(); }

// A "YYYY-MM-DD" text of the views as a date (a backend may already deliver it as one).
QVariant dataConferencia(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        return db::convert::toDate(v);
    // Ten characters are enough for the date and cut off a time part. Text that isn't a valid date
    // gives a null value, so the field is left without a date rather than with a wrong one.
    const QDate d = QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? QVariant(d) : QVariant();
}

// Runs as the onCalcFields of the main query and fills the fields that
// preparaRelatorioConferenciaNFe declares. A field written here must be declared there under the
// same name.
void calculaPrincipal(db::Query& q, const QTime& horaSaida)
{
    auto define = [&](const char* nome, const QVariant& v) { q.fieldByName(QLatin1String(nome)).setValue(v); };
    const QVariant tipo = q.fieldByName("TIPO_DOCUMENTO").value();
    // Only a document type that is present and equal to 0 becomes 2; null and other values become
    // 1. The page header explains the digit with "Saída: 1" and "Entrada: 2".
    define("TIPO_NOTA", !tipo.isNull() && db::convert::toLargeInt(tipo) == 0 ? 2 : 1);
    // Pads the id to eight digits: 1234 becomes "00001234". A longer number is kept whole, as
    // rightJustified doesn't cut unless told to.
    define("NOTA_SAIDA", QString::number(q.fieldByName("ID_NOTA_FISCAL").asLargeInt()).rightJustified(8, u'0'));
    define("FONE_EMITENTE", QStringLiteral("FONE: ") + textoConferencia(q, "FONE_EMIT"));
    define("CNPJ_EMITENTE", dbpackages::FORMATA_CNPJ(q.fieldByName("CNPJ_EMIT").value()));
    define("CPF_CNPJ_TRANSPORTADORA", dbpackages::FORMATA_CNPJ(q.fieldByName("CPF_CNPJ_TRANS").value()));
    define("CNPJ_CPF_DESTINATARIO", dbpackages::FORMATA_CNPJ(q.fieldByName("CNPJ_CPF_DEST").value()));
    define("ENDERECO_MUNICIPIO", textoConferencia(q, "CEP_EMIT") + u' ' + textoConferencia(q, "MUNICIPIO_EMIT") + u' '
                                     + textoConferencia(q, "UF_EMIT"));
    define("ENDERECO_REMETENTE", textoConferencia(q, "LOGRADOURO_EMIT") + u' ' + textoConferencia(q, "NUMERO_EMIT")
                                     + QStringLiteral("  ") + textoConferencia(q, "BAIRRO_EMIT"));
    define("ENDERECO_DESTINATARIO", textoConferencia(q, "LOGRADOURO_DEST") + u',' + textoConferencia(q, "NUMERO_DEST"));
    // The time is the caller's, not a column of the note, so all notes of one run show the same
    // one.
    define("HORA_SAIDA", horaSaida.toString(QStringLiteral("HH:mm")));
    const QVariant forma = q.fieldByName("FORMA_PAGAMENTO").value();
    // Null is mapped to -1 because 0 is a real value here, "PAGAMENTO A VISTA"; a note without a
    // payment form gets an empty description.
    const qlonglong f = forma.isNull() ? -1 : db::convert::toLargeInt(forma);
    define("DESCRICAO_FATURAMENTO", f == 0   ? QStringLiteral("PAGAMENTO A VISTA")
                                    : f == 1 ? QStringLiteral("PAGAMENTO A PRAZO")
                                    : f == 2 ? QStringLiteral("OUTROS")
                                             : QString());
    auto data = [&](const char* nome) { return dataConferencia(q.fieldByName(QLatin1String(nome)).value()); };
    define("DATA_EMISSAO_NOTA", data("DATA_EMISSAO"));
    define("DATA_SAIDA_ENTRADA_NOTA", data("DATA_SAIDA_ENTRADA"));
    const QVariant modalidade = q.fieldByName("MODALIDADE_FRETE").value();
    const qlonglong m = modalidade.isNull() ? -1 : db::convert::toLargeInt(modalidade);
    // Shifts the stored 0 and 1 to the 1 and 2 that the layout's legend explains ("1-Emitente",
    // "2-Destinatario"). Other values, and null through -1, leave the box empty.
    define("MODALIDADE_FRETES", m == 0 ? QVariant(1) : m == 1 ? QVariant(2) : QVariant());
}

// A layout value: a label in small letters above its field.
void campoRotulado(report::Band& banda, double x, double y, double largura, const QString& rotulo, const QString& campo,
                   const QString& formato = {})
{
    // The box is 8 high: the label runs from 0.3 to 3.3 and the field from there to 7.8. Callers
    // move y by 8 between rows so that the boxes touch; a change of this height has to be followed
    // there.
    QFont pequena = report::defaultFont();
    pequena.setPointSizeF(5.5);
    banda.addBox(QRectF(x, y, largura, 8), 0.15);
    banda.addText(QRectF(x + 0.5, y + 0.3, largura - 1, 3), rotulo).setFont(pequena);
    banda.addField(QRectF(x + 0.5, y + 3.3, largura - 1, 4.5), campo, formato);
}

QFont negrito(double pontos)
{
    QFont f = report::defaultFont();
    f.setBold(true);
    f.setPointSizeF(pontos);
    return f;
}

// Places texts and fields only. The field names have to match the columns that
// documentoConferenciaNFe adds to the source, and the logo and the stamp are the only contents
// passed in.
std::unique_ptr<report::Report> relatorioConferencia(const std::optional<QImage>& logotipo, const QStringList& carimbo)
{
    auto r = std::make_unique<report::Report>();
    r->title = QStringLiteral("Conferência NF-e");
    r->page.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    const double largura = r->page.contentWidth();

    report::Band& cabecalho = r->addBand(report::BandKind::PageHeader, 26);
    if (logotipo && !logotipo->isNull())
        cabecalho.addImage(QRectF(0, 0, 30, 22), *logotipo);
    cabecalho.addField(QRectF(32, 0, 100, 6), QStringLiteral("FANTASIA_EMIT")).setFont(negrito(10));
    cabecalho.addField(QRectF(32, 7, 100, 4.5), QStringLiteral("ENDERECO_REMETENTE"));
    cabecalho.addField(QRectF(32, 12, 100, 4.5), QStringLiteral("MUNICIPIO_EMIT"));
    cabecalho.addField(QRectF(32, 17, 100, 4.5), QStringLiteral("FONE_EMITENTE"));
    cabecalho.addText(QRectF(135, 2, 22, 4.5), QStringLiteral("Saída: 1"));
    cabecalho.addText(QRectF(135, 7, 22, 4.5), QStringLiteral("Entrada: 2"));
    cabecalho.addBox(QRectF(158, 3, 7, 7), 0.2);
    cabecalho.addField(QRectF(159, 4, 5, 5), QStringLiteral("TIPO_NOTA")).setAlignment(Qt::AlignCenter);
    cabecalho.addText(QRectF(168, 2, 8, 4.5), QStringLiteral("No."));
    cabecalho.addField(QRectF(176, 2, largura - 176, 4.5), QStringLiteral("NUMERO_DOCUMENTO"));
    cabecalho.addText(QRectF(168, 8, 10, 4.5), QStringLiteral("Série:"));
    cabecalho.addField(QRectF(178, 8, largura - 178, 4.5), QStringLiteral("SERIE"));
    // The copy's stamp, across the middle of the header.
    static const char* const nomesCarimbo[] = {"ppLabel75", "ppLabel76", "ppLabel77"};
    // At most three lines are used, since there are three names for them; further ones are
    // ignored. With a step of 4.3 their tops are 13, 17.3 and 21.6, and the third ends at 25.9,
    // just inside the header's 26.
    for (int i = 0; i < std::min<int>(int(carimbo.size()), 3); ++i) {
        auto& linha = cabecalho.addText(QRectF(100, 13 + i * 4.3, 60, 4.3), carimbo.at(i));
        linha.name = QLatin1String(nomesCarimbo[i]);
        linha.setFont(negrito(9)).setAlignment(Qt::AlignCenter);
    }

    // The group changes with the note's id, so the rows of one note must follow one another. The
    // ORDER BY of the main query and the row loop of documentoConferenciaNFe provide that.
    report::Group& nota = r->addGroup(QStringLiteral("Nota"), QStringLiteral("ID_NOTA_FISCAL"));
    nota.newPageBefore = true;
    // The whole form of the note goes into the group header, which prints once although the note's
    // data is repeated on each of its item rows. y is the running top of the next row and finally
    // becomes the header's height.
    report::Band& h = nota.header;
    double y = 0;
    h.addText(QRectF(0, y, largura, 4), QStringLiteral("Destinatário/Remetente")).setFont(negrito(7));
    y += 4;
    campoRotulado(h, 0, y, 110, QStringLiteral("NOME/RAZÂO SOCIAL"), QStringLiteral("NOME_DEST"));
    campoRotulado(h, 110, y, 50, QStringLiteral("CNPJ/CPF"), QStringLiteral("CNPJ_CPF_DESTINATARIO"));
    campoRotulado(h, 160, y, largura - 160, QStringLiteral("DATA DA EMISSÂO"), QStringLiteral("DATA_EMISSAO_NOTA"));
    y += 8;
    campoRotulado(h, 0, y, 90, QStringLiteral("ENDEREÇO"), QStringLiteral("ENDERECO_DESTINATARIO"));
    campoRotulado(h, 90, y, 45, QStringLiteral("BAIRRO/ DISTRITO"), QStringLiteral("BAIRRO_DEST"));
    campoRotulado(h, 135, y, 25, QStringLiteral("CEP"), QStringLiteral("CEP_DEST"));
    campoRotulado(h, 160, y, largura - 160, QStringLiteral("DATA DE SAÍDA/ENTRADA"), QStringLiteral("DATA_SAIDA_ENTRADA_NOTA"));
    y += 8;
    campoRotulado(h, 0, y, 70, QStringLiteral("MINICIPIO"), QStringLiteral("MUNICIPIO_DEST"));
    campoRotulado(h, 70, y, 35, QStringLiteral("FONE/FAX"), QStringLiteral("TELEFONE_DEST"));
    campoRotulado(h, 105, y, 10, QStringLiteral("UF"), QStringLiteral("UF_DEST"));
    campoRotulado(h, 115, y, 45, QStringLiteral("INSCRIÇÃO ESTADUAL"), QStringLiteral("INSCRICAO_ESTADUAL_DEST"));
    campoRotulado(h, 160, y, largura - 160, QStringLiteral("HORA DE SAÍDA"), QStringLiteral("HORA_SAIDA"));
    y += 8;
    h.addField(QRectF(0, y, 60, 4.5), QStringLiteral("DESCRICAO_FATURAMENTO"));
    campoRotulado(h, 110, y, largura - 110, QStringLiteral("INSCRIÇÃO ESTADUAL DO SUBST. TRIBUTÁRIO"), QStringLiteral("IEST"));
    y += 9;
    h.addText(QRectF(0, y, largura, 4), QStringLiteral("Cálculo do Imposto")).setFont(negrito(7));
    y += 4;
    // The tax block is a grid of six equal columns. In its first row the products' total takes two
    // of them, so four single boxes and a double one fill the same width as the six boxes below.
    const double coluna = largura / 6;
    campoRotulado(h, 0, y, coluna, QStringLiteral("BASE DE CALCULO ICMS"), QStringLiteral("BASE_CALCULO_ICMS"), kDinheiroConferencia);
    campoRotulado(h, coluna, y, coluna, QStringLiteral("VALOR DO ICMS"), QStringLiteral("VALOR_ICMS"), kDinheiroConferencia);
    campoRotulado(h, 2 * coluna, y, coluna, QStringLiteral("BASE DE CALCULO DE ICMS SUBSTITUIÇÂO"), QStringLiteral("BASE_CALCULO_ICMS_ST"),
                  kDinheiroConferencia);
    campoRotulado(h, 3 * coluna, y, coluna, QStringLiteral("VALOR DO ICMS SUBSTITUIÇÂO"), QStringLiteral("VALOR_ICMS_ST"),
                  kDinheiroConferencia);
    campoRotulado(h, 4 * coluna, y, 2 * coluna, QStringLiteral("VALOR TOTAL DOS PRODUTOS"), QStringLiteral("TOTAL_PRODUTOS"),
                  kDinheiroConferencia);
    y += 8;
    campoRotulado(h, 0, y, coluna, QStringLiteral("VALOR DO FRETE"), QStringLiteral("VALOR_FRETE"), kDinheiroConferencia);
    campoRotulado(h, coluna, y, coluna, QStringLiteral("VALOR DO SEGURO"), QStringLiteral("VALOR_SEGURO"), kDinheiroConferencia);
    campoRotulado(h, 2 * coluna, y, coluna, QStringLiteral("DESCONTO"), QStringLiteral("VALOR_DESCONTO"), kDinheiroConferencia);
    campoRotulado(h, 3 * coluna, y, coluna, QStringLiteral("OUTRAS DESPESAS ACESSORIAS"), QStringLiteral("DESPESAS_ACESSORIAS"),
                  kDinheiroConferencia);
    campoRotulado(h, 4 * coluna, y, coluna, QStringLiteral("VALOR IPI"), QStringLiteral("VALOR_IPI"), kDinheiroConferencia);
    campoRotulado(h, 5 * coluna, y, coluna, QStringLiteral("VALOR TOTAL DA NOTA"), QStringLiteral("VALOR_TOTAL"), kDinheiroConferencia);
    y += 9;
    h.addText(QRectF(0, y, largura, 4), QStringLiteral("Transportador / Volumes Transportados")).setFont(negrito(7));
    y += 4;
    campoRotulado(h, 0, y, 70, QStringLiteral("RAZÂO SOCIAL"), QStringLiteral("XNOME_TRANS"));
    campoRotulado(h, 70, y, 30, QStringLiteral("FRETE POR CONTA"), QStringLiteral("MODALIDADE_FRETES"));
    QFont pequena = report::defaultFont();
    pequena.setPointSizeF(5.5);
    // The legend is placed inside the freight box, starting 8 to the right of its edge so that the
    // single digit of MODALIDADE_FRETES stays readable at the left.
    h.addText(QRectF(78, y + 3.5, 22, 2.5), QStringLiteral("1-Emitente")).setFont(pequena);
    h.addText(QRectF(78, y + 5.8, 22, 2.5), QStringLiteral("2-Destinatario")).setFont(pequena);
    campoRotulado(h, 100, y, 25, QStringLiteral("CODIGO ANTT"), QString());
    campoRotulado(h, 125, y, 25, QStringLiteral("PLACA DO VEICULO"), QStringLiteral("PLACA"));
    campoRotulado(h, 150, y, 10, QStringLiteral("UF"), QStringLiteral("UF_PLACA"));
    campoRotulado(h, 160, y, largura - 160, QStringLiteral("CNPJ / CPF"), QStringLiteral("CPF_CNPJ_TRANSPORTADORA"));
    y += 8;
    campoRotulado(h, 0, y, 70, QStringLiteral("ENDEREÇO"), QStringLiteral("XENDER_TRANS"));
    campoRotulado(h, 70, y, 70, QStringLiteral("ENDEREÇO"), QStringLiteral("XMUN_TRANS"));
    campoRotulado(h, 140, y, 10, QStringLiteral("UF"), QStringLiteral("UF"));
    campoRotulado(h, 150, y, largura - 150, QStringLiteral("INSCRIÇÂO ESTADUAL"), QStringLiteral("IE_TRANS"));
    y += 8;
    campoRotulado(h, 0, y, 25, QStringLiteral("QUANTIDADE"), QStringLiteral("QUANTIDADE_VOLUMES"));
    campoRotulado(h, 25, y, 35, QStringLiteral("ESPECIE"), QStringLiteral("ESPECIE_VOLUMES"));
    campoRotulado(h, 60, y, 35, QStringLiteral("MARCA"), QStringLiteral("MARCA"));
    campoRotulado(h, 95, y, 35, QStringLiteral("NUMERAÇÂO"), QStringLiteral("NUMERO_DOCUMENTO"));
    campoRotulado(h, 130, y, 30, QStringLiteral("PESO BRUTO"), QStringLiteral("PESO_BRUTO"));
    campoRotulado(h, 160, y, largura - 160, QStringLiteral("PESO LIQUIDO"), QStringLiteral("PESO_LIQUIDO"));
    y += 9;
    h.addText(QRectF(0, y, largura, 4), QStringLiteral("Fatura")).setFont(negrito(7));
    y += 4;
    h.addText(QRectF(0, y, 40, 4), QStringLiteral("Fatura")).setFont(negrito(6));
    h.addText(QRectF(40, y, 40, 4), QStringLiteral("Data Vencimento")).setFont(negrito(6));
    h.addText(QRectF(80, y, 40, 4), QStringLiteral("Valor")).setFont(negrito(6));
    y += 4;
    // The three fields receive the instalments as ready text, one line each, so the note's header
    // shows them all without a band of their own.
    h.addField(QRectF(0, y, 40, 4), QStringLiteral("FATURA_NDUP")).setStretch();
    h.addField(QRectF(40, y, 40, 4), QStringLiteral("FATURA_DATA_VENCIMENTO")).setStretch();
    h.addField(QRectF(80, y, 40, 4), QStringLiteral("FATURA_VDUP")).setStretch();
    y += 5;
    h.addText(QRectF(0, y, largura, 4), QStringLiteral("Dados do Produto/Serviço")).setFont(negrito(7));
    y += 4;
    // One column of the items table: the title for the header, the item field without its prefix,
    // the width and the number format, empty for text.
    struct ColunaItem {
        const char* titulo;
        const char* campo;
        double largura;
        const char* formato;
    };
    // The fourteen widths add up to 196, and the loop below doesn't compare them with largura, so
    // a wider column should take its extra from another. Each field named here must also be in the
    // item list of documentoConferenciaNFe, which creates the prefixed columns.
    static const ColunaItem colunas[] = {
        {"Cod. Prod.", "CODIGO_PRODUTO", 16, ""},   {"Descriçao do Produto/Serviço", "DESCRICAO", 45, ""},
        {"NCM/SH", "NCM", 13, ""},                  {"CST", "CST_ICMS", 7, ""},
        {"CFOP", "CFOP", 8, ""},                    {"Unid.", "UNIDADE_MEDIDA", 8, ""},
        {"Qtd.", "QUANTIDADE", 13, "#,##0.0000"},   {"Vlr. Unit.", "VALOR_UNITARIO_NUMERICO", 15, "#,####0.0000"},
        {"Vlr. Total", "TOTAL_ITEM", 14, "#,##0.00"}, {"BC. ICMS", "BASE_CALCULO_ICMS", 14, "#,##0.00"},
        {"Vlr. ICMS", "VALOR_ICMS", 12, "#,##0.00"}, {"Vlr. IPI", "VALOR_IPI", 11, "#,##0.00"},
        {"Aliq.\nICMS", "ALIQUOTA_ICMS", 10, "#,##0.00"}, {"Aliq.\nIPI", "ALIQUOTA_IPI", 10, "#,##0.00"},
    };
    h.addText(QRectF(0, y, largura, 3), QStringLiteral("Serviço")).setFont(pequena);
    y += 3;
    report::Band& item = r->addBand(report::BandKind::Detail, 4.5);
    // A note without items still has one row, with null item columns, so that its group exists.
    // This test keeps that row from printing as an empty item line; either a description or a code
    // is enough to print.
    item.printWhen = [](const report::Context& c) { return !c.value(QStringLiteral("ITEM_DESCRICAO")).isNull()
                                                           || !c.value(QStringLiteral("ITEM_CODIGO_PRODUTO")).isNull(); };
    double x = 0;
    // Title and field come from the same entry and the same x, the title in the group header and
    // the field in the detail band, so the two can't drift apart.
    for (const ColunaItem& c : colunas) {
        h.addText(QRectF(x, y, c.largura, 6), QString::fromUtf8(c.titulo)).setFont(negrito(5.5)).setWordWrap();
        auto& campo = item.addField(QRectF(x, 0, c.largura, 4.5), QLatin1String(kPrefixoItem) + QLatin1String(c.campo),
                                    QLatin1String(c.formato));
        // The description is the one item text allowed to stretch; the other columns keep their
        // single line.
        if (QLatin1String(c.campo) == QLatin1String("DESCRICAO"))
            campo.setStretch();
        x += c.largura;
    }
    y += 6;
    // Set last, once y has passed the column titles. Rows added to the header after this line
    // would fall outside its height.
    h.height = y;

    // Prints after the last item of the note. Both text fields run from 8 to 20 within the
    // footer's 22 and may stretch beyond it.
    report::Band& rodape = nota.footer;
    rodape.height = 22;
    rodape.addText(QRectF(0, 1, largura, 4), QStringLiteral("Dados Adicionais")).setFont(negrito(7));
    rodape.addText(QRectF(0, 5, 120, 3), QStringLiteral("INFORMAÇÔES COMPLEMENTARES")).setFont(pequena);
    rodape.addField(QRectF(0, 8, 120, 12), QStringLiteral("INFORMACOES_COMPLEMENTARES")).setStretch();
    rodape.addText(QRectF(122, 5, largura - 122, 3), QStringLiteral("RESERVADO AO FISCO")).setFont(pequena);
    rodape.addField(QRectF(122, 8, largura - 122, 12), QStringLiteral("INFORMACOES_ADICIONAIS_FISCO")).setStretch();
    return r;
}

} // namespace

// The numbers stored under the key are compared with ID_NOTA, while ordering, grouping and the
// item and instalment queries go by ID_NOTA_FISCAL. The key is an integer, so putting it into the
// text can't alter the statement's form.
QStringList sqlRelatorioConferenciaNFe(int chave)
{
    return {"SELECT N.*", "  FROM KAVRO_NFE.VW_NFE2 N",
            QStringLiteral(" WHERE N.ID_NOTA IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = %1)").arg(chave),
            " ORDER BY N.ID_NOTA_FISCAL"};
}

// Needs :nota bound to an ID_NOTA_FISCAL before it is opened; the NFS-e copy binds it the same
// way.
QStringList sqlItensConferenciaNFe()
{
    return {"SELECT I.*", "  FROM kavro_nfe.vw_item_nfe2 I", " WHERE I.ID_NOTA_FISCAL = :nota"};
}

QStringList sqlFaturaConferenciaNFe()
{
    // in the order of their numbers, those without one last
    return {"SELECT F.*", "  FROM kavro_nfe.vw_fatura2 F", " WHERE F.ID_NOTA_FISCAL = :nota",
            " ORDER BY CASE WHEN F.NDUP IS NULL THEN 1 ELSE 0 END, F.NDUP, F.ID_FATURA_NOTA"};
}

// Sets the query up without opening it. The calculated fields are declared before the caller opens
// the query, and the names and types have to agree with what calculaPrincipal writes.
void preparaRelatorioConferenciaNFe(db::Query& Q_Relatorio, const QTime& horaSaida, int chave)
{
    Q_Relatorio.sql() = sqlRelatorioConferenciaNFe(chave);
    for (const char* nome : {"NOTA_SAIDA", "FONE_EMITENTE", "CNPJ_EMITENTE", "CPF_CNPJ_TRANSPORTADORA", "CNPJ_CPF_DESTINATARIO",
                             "ENDERECO_MUNICIPIO", "ENDERECO_REMETENTE", "ENDERECO_DESTINATARIO", "HORA_SAIDA",
                             "DESCRICAO_FATURAMENTO"})
        Q_Relatorio.addCalculatedField(QLatin1String(nome), db::FieldType::String);
    Q_Relatorio.addCalculatedField(QStringLiteral("TIPO_NOTA"), db::FieldType::Integer);
    Q_Relatorio.addCalculatedField(QStringLiteral("MODALIDADE_FRETES"), db::FieldType::Integer);
    Q_Relatorio.addCalculatedField(QStringLiteral("DATA_EMISSAO_NOTA"), db::FieldType::Date);
    Q_Relatorio.addCalculatedField(QStringLiteral("DATA_SAIDA_ENTRADA_NOTA"), db::FieldType::Date);
    Q_Relatorio.autoCalcFields = false;
    // The time is captured by value: the handler stays with the query and runs after this function
    // has returned, when the caller's reference may no longer be valid.
    Q_Relatorio.onCalcFields = [horaSaida](db::Query& q) { calculaPrincipal(q, horaSaida); };
}

// Adds the unit price as a number beside the view's text, because the layout applies a numeric
// format to it.
void preparaItensConferenciaNFe(db::Query& Q_RelatorioItens)
{
    Q_RelatorioItens.sql() = sqlItensConferenciaNFe();
    Q_RelatorioItens.addCalculatedField(QStringLiteral("VALOR_UNITARIO_NUMERICO"), db::FieldType::Float);
    Q_RelatorioItens.autoCalcFields = false;
    Q_RelatorioItens.onCalcFields = [](db::Query& q) {
        // The layout's text, read with "." as its decimal point whatever the session's setting.
        bool ok = false;
        // "12.5000" becomes 12.5. An empty or unreadable text becomes null rather than 0, so a
        // missing price isn't shown as a price of zero.
        const double v = QLocale::c().toDouble(q.fieldByName("VALOR_UNITARIO").asString().trimmed(), &ok);
        q.fieldByName("VALOR_UNITARIO_NUMERICO").setValue(ok ? QVariant(v) : QVariant());
    };
}

// DVENC is turned into a real date through dataConferencia, whether it arrives as text or as a
// date, so the caller can format it in one way.
void preparaFaturaConferenciaNFe(db::Query& Q_RelatorioFatura)
{
    Q_RelatorioFatura.sql() = sqlFaturaConferenciaNFe();
    Q_RelatorioFatura.addCalculatedField(QStringLiteral("DATA_VENCIMENTO"), db::FieldType::Date);
    Q_RelatorioFatura.autoCalcFields = false;
    Q_RelatorioFatura.onCalcFields = [](db::Query& q) {
        q.fieldByName("DATA_VENCIMENTO").setValue(dataConferencia(q.fieldByName("DVENC").value()));
    };
}

// Prepares the three queries, opens the main one, writes the flattened rows and lays out the
// report. The position of each value counts: a row is the note's columns, then the item's, then
// the three instalment texts, in the order the columns are added.
ConferenciaNFe documentoConferenciaNFe(const db::Database& db, const std::optional<QImage>& logotipo, const QTime& horaSaida,
                                       const OpcoesConferenciaNFe& opcoes)
{
    db::Query Q_Relatorio(db);
    db::Query Q_RelatorioItens(db);
    db::Query Q_RelatorioFatura(db);
    preparaRelatorioConferenciaNFe(Q_Relatorio, horaSaida, opcoes.chave);
    preparaItensConferenciaNFe(Q_RelatorioItens);
    preparaFaturaConferenciaNFe(Q_RelatorioFatura);
    Q_Relatorio.close();
    Q_Relatorio.open();

    // One row per item of each note (one row without item for a note that has none), carrying the
    // note's columns, the item's under "ITEM_" and the instalments as lines.
    auto fonte = std::make_shared<report::MemoryDataSource>();
    // Read after opening because SELECT N.* leaves the column list to the view. The same list
    // later fills each row, so columns and values keep one order.
    const QStringList principais = Q_Relatorio.fieldNames();
    // Supplies the report type of each column of the main query, so the note's numbers and dates
    // aren't reduced to text.
    const framework::QueryReportSource tipos(&Q_Relatorio);
    for (const QString& nome : principais)
        fonte->addColumn(nome, tipos.fieldType(nome));
    QStringList itens;
    for (const char* nome : {"CODIGO_PRODUTO", "DESCRICAO", "NCM", "CST_ICMS", "CFOP", "UNIDADE_MEDIDA", "QUANTIDADE",
                             "VALOR_UNITARIO_NUMERICO", "TOTAL_ITEM", "BASE_CALCULO_ICMS", "VALOR_ICMS", "VALOR_IPI",
                             "ALIQUOTA_ICMS", "ALIQUOTA_IPI"}) {
        itens << QLatin1String(nome);
        // Names the item columns that hold text; the rest become Float so that their number
        // formats apply. A new text column has to be added to this condition, or it would be
        // declared as a number.
        const bool texto = QByteArray(nome).contains("PRODUTO") || QByteArray(nome) == "DESCRICAO" || QByteArray(nome) == "NCM"
                           || QByteArray(nome) == "CST_ICMS" || QByteArray(nome) == "CFOP" || QByteArray(nome) == "UNIDADE_MEDIDA";
        fonte->addColumn(QLatin1String(kPrefixoItem) + QLatin1String(nome), texto ? report::FieldType::String : report::FieldType::Float);
    }
    for (const char* nome : {"FATURA_NDUP", "FATURA_DATA_VENCIMENTO", "FATURA_VDUP"})
        fonte->addColumn(QLatin1String(nome), report::FieldType::String);

    for (; !Q_Relatorio.eof(); Q_Relatorio.next()) {
        // The note's values are copied once and reused as the start of each of its rows.
        QVariantList nota;
        for (const QString& nome : principais)
            nota << Q_Relatorio.fieldByName(nome).value();
        const double chave = Q_Relatorio.fieldByName("ID_NOTA_FISCAL").asFloat();
        Q_RelatorioFatura.paramByName("nota").setAsFloat(chave);
        Q_RelatorioFatura.open();
        QStringList ndup, vencimento, vdup;
        for (; !Q_RelatorioFatura.eof(); Q_RelatorioFatura.next()) {
            // All instalments are taken, zero values included, whereas the NFS-e copy leaves out
            // those not above zero. One entry goes to each list per pass, which keeps number, date
            // and value on the same line.
            ndup << Q_RelatorioFatura.fieldByName("NDUP").asString();
            vencimento << Q_RelatorioFatura.fieldByName("DATA_VENCIMENTO").asDate().toString(QStringLiteral("dd/MM/yyyy"));
            vdup << report::formatValue(Q_RelatorioFatura.fieldByName("VDUP").value(), report::FieldType::Float, kDinheiroConferencia);
        }
        // Three values for the three FATURA_ columns, repeated at the end of each row of the note.
        // The group header can therefore read them from whichever row it is printed with.
        const QVariantList fatura{ndup.join(u'\n'), vencimento.join(u'\n'), vdup.join(u'\n')};
        Q_RelatorioItens.paramByName("nota").setAsFloat(chave);
        Q_RelatorioItens.open();
        // Without this row a note that has no items would be absent from the source and so from
        // the report. The nulls, one per item column, keep the instalment texts in their own
        // positions.
        if (Q_RelatorioItens.isEmpty()) {
            QVariantList linha = nota;
            for (int i = 0; i < itens.size(); ++i)
                linha << QVariant();
            fonte->addRow(linha + fatura);
        }
        // Makes no pass for an empty result, so the row above isn't doubled. A note with three
        // items gives three rows that differ only in the item columns.
        for (; !Q_RelatorioItens.eof(); Q_RelatorioItens.next()) {
            QVariantList linha = nota;
            for (const QString& nome : itens)
                linha << Q_RelatorioItens.fieldByName(nome).value();
            fonte->addRow(linha + fatura);
        }
    }
    auto relatorio = relatorioConferencia(logotipo, opcoes.carimbo);
    // The source has to be attached before layout(), which produces the finished document.
    relatorio->setDataSource(fonte);
    ConferenciaNFe c;
    // Counts notes, not rows: two notes with three items each fill six rows and give 2.
    c.notas = Q_Relatorio.recordCount();
    c.documento = relatorio->layout();
    return c;
}

} // namespace kavro::edoc
