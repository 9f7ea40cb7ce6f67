/*
 * Builds the printable copy of a set of NFS-e from the database. One main query brings the notes
 * of an IN-list key with their tax sums, and for each note two further queries, shared with the
 * NF-e copy, bring the services and the instalments. Everything is turned into finished text and
 * stored as one row per note in a memory source, so the page layout only places texts and fields
 * by column name. The layout and the rows meet in those names: a column renamed on one side has to
 * be renamed on the other.
 */
#include "edoc/papeis/RelatorioConferenciaNFSe.h"

#include "core/TExtenso.h"
#include "dbpackages/FORMATA_CNPJ.h"
#include "edoc/papeis/RelatorioConferenciaNFe.h"
#include "platform/core/Settings.h"
#include "platform/db/Query.h"
#include "platform/report/DisplayFormat.h"
#include "platform/report/Report.h"

#include <QLocale>

namespace kavro::edoc {

namespace {

const QString kDinheiroNFSe = QStringLiteral("#,##0.00");

QFont fonteNFSe(double pontos, bool negrito = false)
{
    QFont f = report::defaultFont();
    f.setBold(negrito);
    f.setPointSizeF(pontos);
    return f;
}

QString dinheiroNFSe(double valor) { return report::formatValue(valor, report::FieldType::Float, kDinheiroNFSe); }

// Q_DanfeConferenciaNFSe: the NFS-e of the key with the issuer's municipal registration and the sums of
// its service items (the withholdings by the tag queries' rule, each item rounded before the sum).
QStringList sqlConferenciaNFSe(int chave)
{
    // Builds one correlated subquery over the service items. A subquery keeps a single row per
    // note whatever its number of items, where a plain join would repeat the note for each item.
    // When the note has no items the aggregate is NULL.
    const auto soma = [](const char* expressao, const char* alias) {
        return QStringLiteral("(SELECT %1 FROM kavro_mat.item_nota_servico i WHERE i.sequencial_nota_saida = s.sequencial_nota_saida) AS %2")
            .arg(QLatin1String(expressao), QLatin1String(alias));
    };
    // The aliases are the names read back later through valorNFSe. Rounding per item shows in the
    // cents: two items of 10.30 at 1.5 % give 0.15 + 0.15 = 0.30, while rounding the rate on their
    // total would give 0.31. The ISS differs: its value is the plain sum of the stored amounts and
    // its rate the highest among the items. The LEFT JOINs keep a note that has no nota_saida or
    // empresa row.
    return {QStringLiteral("SELECT v.*, e.inscricao_municipal AS inscricao_municipal_emit, e.razao_social AS razao_social_emit,"
                           "       n.chave_acesso, n.situacao, n.nome_dest AS nome_tomador, s.observacoes_corpo,"),
            soma("SUM(ROUND(i.valor_total * i.inss / 100, 2))", "valor_inss") + QLatin1Char(','),
            soma("SUM(ROUND(i.valor_total * i.irrf / 100, 2))", "valor_irrf") + QLatin1Char(','),
            soma("SUM(ROUND(i.base_pis * i.aliquota_pis / 100, 2))", "valor_pis") + QLatin1Char(','),
            soma("SUM(ROUND(i.base_cofins * i.aliquota_cofins / 100, 2))", "valor_cofins") + QLatin1Char(','),
            soma("SUM(ROUND(i.valor_total * i.csll / 100, 2))", "valor_csll") + QLatin1Char(','),
            soma("MAX(i.aliquota_issqn_nfe)", "aliquota_iss") + QLatin1Char(','), soma("SUM(i.valor_issqn)", "valor_iss"),
            QStringLiteral("  FROM kavro_nfe.vw_nfe2 v"), QStringLiteral("  JOIN kavro_nfe.nota_fiscal n ON n.id_nota_fiscal = v.id_nota_fiscal"),
            QStringLiteral("  LEFT JOIN kavro_mat.nota_saida s ON s.id_nota_fiscal = n.id_nota_fiscal"),
            QStringLiteral("  LEFT JOIN kavro_fis.empresa e ON e.codigo_empresa = n.codigo_empresa"),
            QStringLiteral(" WHERE v.id_nota_fiscal IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = %1)").arg(chave),
            QStringLiteral(" ORDER BY v.id_nota_fiscal")};
}

// Gives 0 when the query has no column of that name, so a misspelt name prints as zero instead of
// stopping the report. textoNFSe follows the same rule with an empty text.
double valorNFSe(const db::Query& q, const char* nome)
{
    const db::Field* f = const_cast<db::Query&>(q).findField(QLatin1String(nome));
    return f ? f->asFloat() : 0;
}

QString textoNFSe(const db::Query& q, const char* nome)
{
    const db::Field* f = const_cast<db::Query&>(q).findField(QLatin1String(nome));
    return f ? f->asString() : QString();
}

// The page of one NFS-e, laid out as texts of its own (RelatorioNFSeBeforePrint puts the logo once).
void paginaNFSe(report::Report& r, const std::optional<QImage>& logotipo, const QString& endereco)
{
    // Positions are absolute on the band, and y carries the top of the next block. Anything
    // inserted in the middle has to move y, which shifts all that follows.
    const double largura = r.page.contentWidth();
    // The group breaks on the note's id and asks for a new page. As the source holds one row per
    // note, this is what puts each NFS-e on its own page.
    r.addGroup(QStringLiteral("NFSe"), QStringLiteral("ID_NOTA_FISCAL")).newPageBefore = true;
    // The steps of y below end at 132, so the observations line finishes at 136.5 and leaves the
    // rest of the 160 for it to stretch.
    report::Band& h = r.addBand(report::BandKind::Detail, 160);
    double y = 0;
    // The optional may hold an image that is itself null, so both are tested before the logo is
    // placed.
    if (logotipo && !logotipo->isNull())
        h.addImage(QRectF(0, 0, 30, 22), *logotipo).name = QStringLiteral("ppImage5");
    h.addText(QRectF(32, 0, largura - 32, 6),
              QStringLiteral("PREFEITURA MUNICIPAL DE VELIMOR - Nota Fiscal de Serviços Eletrônicos - NFS-e"))
        .setFont(fonteNFSe(9, true));
    h.addText(QRectF(32, 6, largura - 32, 4.5), endereco).name = QStringLiteral("lblEnderecoPrefeitura");
    h.addField(QRectF(32, 11, 110, 4.5), QStringLiteral("RAZAO_SOCIAL_EMIT")).setFont(fonteNFSe(8, true));
    h.addField(QRectF(32, 16, 110, 4.5), QStringLiteral("ENDERECO_EMITENTE"));
    h.addField(QRectF(32, 21, 110, 4.5), QStringLiteral("CNPJ_EMITENTE"));
    // Places a bold label on the first 45 % of the width and its field on the other 55 %. With l =
    // 120 the label takes 54 and the field starts at x + 54.
    const auto par = [&](double x, double yy, double l, const QString& rotulo, const QString& campo, const QString& formato = {}) {
        h.addText(QRectF(x, yy, l * 0.45, 4.5), rotulo).setFont(fonteNFSe(7, true));
        h.addField(QRectF(x + l * 0.45, yy, l * 0.55, 4.5), campo, formato);
    };
    par(145, 11, largura - 145, QStringLiteral("Número RPS:"), QStringLiteral("NUMERO_DOCUMENTO"));
    par(145, 16, largura - 145, QStringLiteral("Número Nota Fiscal:"), QStringLiteral("NUMERO_DOCUMENTO"));
    par(145, 21, largura - 145, QStringLiteral("Data Emissão:"), QStringLiteral("DATA_EMISSAO_NFSE"));
    y = 27;
    par(0, y, 120, QStringLiteral("Chave:"), QStringLiteral("CHAVE_ACESSO"));
    y += 6;
    h.addText(QRectF(0, y, largura, 4.5), QStringLiteral("Dados do Tomador de Serviço")).setFont(fonteNFSe(8, true));
    y += 5;
    h.addField(QRectF(0, y, 110, 4.5), QStringLiteral("NOME_DEST"));
    h.addField(QRectF(110, y, largura - 110, 4.5), QStringLiteral("CNPJ_CPF_DESTINATARIO"));
    y += 5;
    h.addField(QRectF(0, y, largura, 4.5), QStringLiteral("ENDERECO_TOMADOR"));
    y += 7;
    h.addText(QRectF(0, y, largura, 4.5), QStringLiteral("Discriminação dos Serviços")).setFont(fonteNFSe(8, true));
    y += 5;
    h.addText(QRectF(0, y, 110, 4), QStringLiteral("Descrição")).setFont(fonteNFSe(7, true));
    h.addText(QRectF(110, y, 15, 4), QStringLiteral("Qtd")).setFont(fonteNFSe(7, true));
    h.addText(QRectF(125, y, 15, 4), QStringLiteral("Un")).setFont(fonteNFSe(7, true));
    h.addText(QRectF(140, y, 25, 4), QStringLiteral("Valor")).setFont(fonteNFSe(7, true));
    h.addText(QRectF(165, y, largura - 165, 4), QStringLiteral("Valor Total")).setFont(fonteNFSe(7, true));
    y += 4;
    // These five fields each hold a whole column of the services table as one text, a line per
    // service, which is why a single detail row can show several services. They share the same
    // top, and the next block starts 30 further down.
    h.addField(QRectF(0, y, 110, 4), QStringLiteral("SERVICOS_DESCRICAO")).setStretch();
    h.addField(QRectF(110, y, 15, 4), QStringLiteral("SERVICOS_QTD")).setStretch();
    h.addField(QRectF(125, y, 15, 4), QStringLiteral("SERVICOS_UN")).setStretch();
    h.addField(QRectF(140, y, 25, 4), QStringLiteral("SERVICOS_VALOR")).setStretch();
    h.addField(QRectF(165, y, largura - 165, 4), QStringLiteral("SERVICOS_TOTAL")).setStretch();
    y += 30;
    h.addText(QRectF(0, y, 45, 4.5), QStringLiteral("Valor Aprox. Tributos: R$")).setFont(fonteNFSe(7, true));
    h.addField(QRectF(45, y, 80, 4.5), QStringLiteral("TRIBUTOS_APROXIMADOS"));
    y += 6;
    h.addText(QRectF(0, y, 40, 4), QStringLiteral("Fatura Nro")).setFont(fonteNFSe(7, true));
    h.addText(QRectF(40, y, 40, 4), QStringLiteral("Valor R$")).setFont(fonteNFSe(7, true));
    h.addText(QRectF(80, y, 40, 4), QStringLiteral("Vencimento")).setFont(fonteNFSe(7, true));
    y += 4;
    // Same scheme as the services: three texts with a line per instalment, under headings at the
    // same x positions.
    h.addField(QRectF(0, y, 40, 4), QStringLiteral("FATURA_NDUP")).setStretch();
    h.addField(QRectF(40, y, 40, 4), QStringLiteral("FATURA_VDUP")).setStretch();
    h.addField(QRectF(80, y, 40, 4), QStringLiteral("FATURA_DATA_VENCIMENTO")).setStretch();
    y += 16;
    h.addField(QRectF(0, y, largura, 4.5), QStringLiteral("RETENCOES"));
    y += 5;
    h.addField(QRectF(0, y, largura, 4.5), QStringLiteral("ISS"));
    y += 6;
    h.addField(QRectF(0, y, largura, 4.5), QStringLiteral("VALOR_EXTENSO"));
    y += 6;
    h.addText(QRectF(0, y, 25, 4.5), QStringLiteral("Observação:")).setFont(fonteNFSe(7, true));
    h.addField(QRectF(25, y, largura - 25, 4.5), QStringLiteral("OBSERVACOES_CORPO")).setStretch();
}

} // namespace

QString enderecoPrefeituraNFSe() { return setting(QStringLiteral("edoc/endereco_prefeitura_nfse")).toString(); }

ConferenciaNFSe documentoConferenciaNFSe(const db::Database& db, const std::optional<QImage>& logotipo, int chave)
{
    db::Query nfses(db);
    nfses.sql() << sqlConferenciaNFSe(chave);
    nfses.open();
    // The item and instalment queries are prepared once here and run again for each note with a
    // new :nota value.
    db::Query itens(db);
    itens.sql() << sqlItensConferenciaNFe();
    db::Query faturas(db);
    faturas.sql() << sqlFaturaConferenciaNFe();

    auto fonte = std::make_shared<report::MemoryDataSource>();
    // The order of this list is a contract with addRow further down, which passes its values by
    // position: 23 names here, 23 values there. A new column goes at the same place in both.
    const QStringList colunas{"ID_NOTA_FISCAL", "RAZAO_SOCIAL_EMIT", "ENDERECO_EMITENTE", "CNPJ_EMITENTE", "NUMERO_DOCUMENTO",
                              "DATA_EMISSAO_NFSE", "CHAVE_ACESSO", "NOME_DEST", "CNPJ_CPF_DESTINATARIO", "ENDERECO_TOMADOR",
                              "SERVICOS_DESCRICAO", "SERVICOS_QTD", "SERVICOS_UN", "SERVICOS_VALOR", "SERVICOS_TOTAL",
                              "TRIBUTOS_APROXIMADOS", "FATURA_NDUP", "FATURA_VDUP", "FATURA_DATA_VENCIMENTO", "RETENCOES", "ISS",
                              "VALOR_EXTENSO", "OBSERVACOES_CORPO"};
    // All columns are text because dates, money and CNPJ are formatted before the row is added;
    // the layout's fields need no format of their own.
    for (const QString& c : colunas)
        fonte->addColumn(c, report::FieldType::String);
    for (; !nfses.eof(); nfses.next()) {
        const double id = nfses.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat();
        // ppDetailBand19BeforePrint: the services of the NFS-e
        itens.close();
        // The query was closed just before, so that open runs it for this note rather than staying
        // on the previous one's items.
        itens.paramByName(QStringLiteral("nota")).setAsFloat(id);
        itens.open();
        QStringList descricao, qtd, un, valor, total;
        for (; !itens.eof(); itens.next()) {
            const QString adicional = textoNFSe(itens, "INFORMACOES_ADICIONAIS");
            // Code and description are joined by a space, and the additional information follows
            // after another space only when there is some, so no trailing blank is left.
            descricao << (textoNFSe(itens, "CODIGO_PRODUTO") + QLatin1Char(' ') + textoNFSe(itens, "DESCRICAO")
                          + (adicional.isEmpty() ? QString() : QLatin1Char(' ') + adicional));
            qtd << textoNFSe(itens, "QUANTIDADE");
            un << textoNFSe(itens, "UNIDADE_MEDIDA");
            // The unit price goes out as the view's own text, while the item's total is read as a
            // number and formatted with two decimals.
            valor << textoNFSe(itens, "VALOR_UNITARIO");
            total << dinheiroNFSe(valorNFSe(itens, "TOTAL_ITEM"));
        }
        // ppGroupHeaderBand9BeforePrint: the instalments above zero
        faturas.close();
        faturas.paramByName(QStringLiteral("nota")).setAsFloat(id);
        faturas.open();
        QStringList ndup, vdup, vencimento;
        for (; !faturas.eof(); faturas.next()) {
            // The test comes before the first append, so a skipped instalment is missing from all
            // three lists and they keep equal lengths.
            if (valorNFSe(faturas, "VDUP") <= 0)
                continue;
            ndup << textoNFSe(faturas, "NDUP");
            vdup << dinheiroNFSe(valorNFSe(faturas, "VDUP"));
            // The first ten characters drop a time part if there is one. A due date that can't be
            // read becomes an empty line, which still holds its place beside the number and the
            // value.
            vencimento << QDate::fromString(textoNFSe(faturas, "DVENC").left(10), QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("dd/MM/yyyy"));
        }
        // Also the base of the approximate taxes at the fixed 17.59 %: a total of 1000 prints
        // "175,90 (17,59%) Fonte IBPT".
        const double valorTotal = valorNFSe(nfses, "VALOR_TOTAL");
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        // Brazilian format whatever the machine's locale: 1234.5 becomes "1.234,50".
        const auto moeda = [&](const char* nome) { return br.toString(valorNFSe(nfses, nome), 'f', 2); };
        const QString data = textoNFSe(nfses, "DATA_EMISSAO").left(10);
        // An emission date that doesn't parse is printed as the raw text further down, unlike the
        // due dates, which go blank.
        const QDate emissao = QDate::fromString(data, QStringLiteral("yyyy-MM-dd"));
        // One row per note, the values in the order of colunas. The service and instalment lists
        // are joined with line breaks here, which turns each into the text of one table column.
        fonte->addRow({textoNFSe(nfses, "ID_NOTA_FISCAL"), textoNFSe(nfses, "RAZAO_SOCIAL_EMIT"),
                       textoNFSe(nfses, "LOGRADOURO_EMIT") + QLatin1Char(' ') + textoNFSe(nfses, "NUMERO_EMIT") + QStringLiteral(" - ")
                           + textoNFSe(nfses, "MUNICIPIO_EMIT") + QLatin1Char('/') + textoNFSe(nfses, "UF_EMIT"),
                       dbpackages::FORMATA_CNPJ(nfses.fieldByName(QStringLiteral("CNPJ_EMIT")).value()).toString(),
                       textoNFSe(nfses, "NUMERO_DOCUMENTO"), emissao.isValid() ? emissao.toString(QStringLiteral("dd/MM/yyyy")) : data,
                       textoNFSe(nfses, "CHAVE_ACESSO"), textoNFSe(nfses, "NOME_DEST"),
                       dbpackages::FORMATA_CNPJ(nfses.fieldByName(QStringLiteral("CNPJ_CPF_DEST")).value()).toString(),
                       textoNFSe(nfses, "LOGRADOURO_DEST") + QLatin1Char(',') + textoNFSe(nfses, "NUMERO_DEST") + QStringLiteral(" - ")
                           + textoNFSe(nfses, "MUNICIPIO_DEST") + QLatin1Char('/') + textoNFSe(nfses, "UF_DEST"),
                       descricao.join(u'\n'), qtd.join(u'\n'), un.join(u'\n'), valor.join(u'\n'), total.join(u'\n'),
                       br.toString(valorTotal * 17.59 / 100, 'f', 2) + QStringLiteral(" (17,59%) Fonte IBPT"), ndup.join(u'\n'),
                       vdup.join(u'\n'), vencimento.join(u'\n'),
                       QStringLiteral("INSS: %1   IRRF: %2   PIS: %3   COFINS: %4   CSLL: %5")
                           .arg(moeda("VALOR_INSS"), moeda("VALOR_IRRF"), moeda("VALOR_PIS"), moeda("VALOR_COFINS"), moeda("VALOR_CSLL")),
                       QStringLiteral("ISS SEM RETENÇÃO   ISS ") + br.toString(valorNFSe(nfses, "ALIQUOTA_ISS"), 'f', 2) + QStringLiteral("%   ")
                           + moeda("VALOR_ISS"),
                       core::valorPorExtenso(valorTotal).trimmed(), textoNFSe(nfses, "OBSERVACOES_CORPO")});
    }
    auto relatorio = std::make_unique<report::Report>();
    relatorio->title = QStringLiteral("Conferência NFS-e");
    relatorio->page.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    paginaNFSe(*relatorio, logotipo, enderecoPrefeituraNFSe());
    // Both the page and the rows have to be in place before layout() is called, since its result
    // is what the caller receives as the document.
    relatorio->setDataSource(fonte);
    ConferenciaNFSe c;
    // Counts the notes of the main query; a key without notes gives 0, which lets the caller tell
    // an empty copy from a filled one.
    c.notas = nfses.recordCount();
    c.documento = relatorio->layout();
    return c;
}

} // namespace kavro::edoc
