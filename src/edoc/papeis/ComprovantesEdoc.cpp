/*
 * Builds and outputs two delivery papers for selected NF-e: a two-copy delivery receipt cut into
 * fixed-length pages, and a list of stubs with the access key as a barcode. Selections travel
 * through rows of kavro.clausula_in: key 1 holds the NF-e to receipt, while key 13 holds first the
 * orders gathered by the receipt and then the NF-e of the stub list. Because key 13 is shared,
 * each builder clears it before filling it, and its readers must run before the next refill. The
 * button handler filters the selection, asks which papers are wanted and runs the receipt before
 * the stubs; the finished documents leave through the context's saida callback.
 */
#include "edoc/papeis/ComprovantesEdoc.h"

#include "platform/core/Arredondamento.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/papeis/RelatoriosEdoc.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "platform/core/Exceptions.h"
#include "platform/report/Barcode.h"
#include "platform/ui/DialogService.h"

#include <cmath>

namespace kavro::edoc {
namespace {

const QString kBaseComprovantes = QStringLiteral("Data_Base");
// The SQL texts in this file write keys 1 and 13 as literals, so a change to either constant must
// be made in those texts too. The 13 lines per page of the receipt is a separate number that
// merely equals the second key.
constexpr int kChaveSelecaoComprovantes = 1;
constexpr int kChaveComprovantes = 13;
const QString kMoedaComprovantes = QStringLiteral("#,0.00;-#,0.00");

// A column that is absent from the query and one that is null both read as 0, so callers can test
// an optional id with a plain "> 0".
double numeroComprovantes(const db::Query& q, const char* nome)
{
    const db::Field* f = q.findField(QLatin1String(nome));
    return f && !f->isNull() ? f->asFloat() : 0;
}

// An absent column reads as an empty string, which lets callers compare or join the result without
// checking the field first.
QString textoComprovantes(const db::Query& q, const char* nome)
{
    const db::Field* f = q.findField(QLatin1String(nome));
    return f ? f->asString() : QString();
}

// The receipt's header columns of each NF-e of key 1.
QStringList sqlCabecalhoComprovante()
{
    // The LEFT JOINs keep an NF-e that has no outbound note, order, freight list or driver; its
    // receipt then prints with those fields blank. Every column selected here also becomes a
    // column of the report's data source, so a new header field needs no other registration.
    return {"SELECT n.id_nota_fiscal, n.numero_documento, n.serie, n.data_emissao, n.nome_dest, n.valor_total valor_nota,",
            "       ns.sequencial_pedido, p.numero_pedido, ns.sequencial_romaneio, r.placa_veiculo placa,",
            "       rp.razao_social representante, cp.descricao condicao_pagamento, mo.nome motorista, e.razao_social nome_empresa",
            "  FROM kavro_nfe.nota_fiscal n",
            "  LEFT JOIN kavro_mat.nota_saida ns ON ns.id_nota_fiscal = n.id_nota_fiscal",
            "  LEFT JOIN kavro_ven.pedido p ON p.sequencial_pedido = ns.sequencial_pedido",
            "  LEFT JOIN kavro_ven.romaneio r ON r.sequencial_romaneio = ns.sequencial_romaneio",
            "  LEFT JOIN kavro_fin.representante rp ON rp.codigo_representante = p.codigo_representante",
            "  LEFT JOIN kavro_ven.condicao_pagamento cp ON cp.codigo_condicao_pagamento = p.codigo_condicao_pagamento",
            "  LEFT JOIN kavro_rh.funcionario mo ON mo.codigo_funcionario = r.codigo_motorista",
            "  LEFT JOIN kavro_fis.empresa e ON e.codigo_empresa = n.codigo_empresa",
            " WHERE n.id_nota_fiscal IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 1)",
            " ORDER BY n.id_nota_fiscal"};
}

// Q_Comprovante: the item lines of one NF-e in their order.
QStringList sqlItensComprovante()
{
    // This order decides which page an item falls on. The query is reopened for each page of the
    // same NF-e, so id_item_nota breaks ties between equal item numbers; without it a line could
    // appear on two pages or on none.
    return {"SELECT i.numero_item, i.codigo_produto, i.descricao, i.unidade_medida, i.quantidade, i.quantidade_volumes,",
            "       i.valor_unitario, COALESCE(i.valor_icms_st, 0) valor_icms_st",
            "  FROM kavro_nfe.item_nota i",
            " WHERE i.id_nota_fiscal = :id_nota_fiscal",
            " ORDER BY i.numero_item, i.id_item_nota"};
}

// Parses the price with the C locale, so the decimal mark is a point whatever the workstation's
// regional settings: " 12.50 " gives 12.5. Text that doesn't parse counts as 0.
double valorUnitarioComprovante(const QString& texto)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(texto.trimmed(), &ok);
    return ok ? v : 0;
}

// Reads one integer setting of a company. A company with no parameter row and a null setting both
// give 0, which the callers treat as switched off.
int parametroEmpresaComprovante(const char* coluna, double empresa)
{
    db::Query q(kBaseComprovantes);
    // A column name can't be a bind parameter, so it is spliced into the text; pass literals only,
    // as the callers here do. The company does go in as a parameter.
    q.sql() << QStringLiteral("SELECT COALESCE(p.%1, 0) FROM kavro_ven.parametros p WHERE p.codigo_empresa = :empresa").arg(QLatin1String(coluna));
    q.paramByName("empresa").setAsFloat(empresa);
    q.open();
    return q.eof() ? 0 : q.field(0).asInteger();
}

} // namespace

// Plans the receipt's pages: one entry per page of each NF-e of key 1, with the page number, the
// page total and the first and last item position it shows. `linhas` is a divisor and must be
// positive.
std::vector<QuebraComprovante> quebrasComprovante(int linhas)
{
    db::Query q(kBaseComprovantes);
    q.sql() << "SELECT n.id_nota_fiscal, (SELECT COUNT(1) FROM kavro_nfe.item_nota i WHERE i.id_nota_fiscal = n.id_nota_fiscal) itens"
            << "  FROM kavro_nfe.nota_fiscal n"
            << " WHERE n.id_nota_fiscal IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 1)"
            << " ORDER BY n.id_nota_fiscal";
    q.open();
    std::vector<QuebraComprovante> quebras;
    for (; !q.eof(); q.next()) {
        const int itens = q.field(1).asInteger();
        // quebra_final is the item count over 13, whatever `linhas` is.
        const int finais = int(std::ceil(itens / 13.0));
        // The division is done in double so that a partial page rounds up, and the minimum of 1
        // gives an NF-e without items a page too. With 13 lines, 30 items give ceil(2.31) = 3
        // pages.
        const int paginas = std::max(1, int(std::ceil(itens / double(linhas))));
        // Positions are 1-based and inclusive. With 13 lines the pages cover 1 to 13, 14 to 26 and
        // 27 to 39; the last range may run past the final item, which does no harm because it only
        // filters.
        for (int pagina = 1; pagina <= paginas; ++pagina)
            quebras.push_back({q.field(0).asFloat(), pagina, finais, pagina * linhas - (linhas - 1), pagina * linhas});
    }
    return quebras;
}

// Flattens header, item and total data into one in-memory row per printed line, then lays the
// report out over those rows with groups for page and copy. Key 1 must already hold the NF-e; key
// 13 is overwritten with their orders.
report::Document documentoComprovante(int linhas)
{
    db::Query cabecalho(kBaseComprovantes);
    cabecalho.sql() = sqlCabecalhoComprovante();
    cabecalho.open();
    db::Query itens(kBaseComprovantes);
    itens.sql() = sqlItensComprovante();

    const QStringList colunasCabecalho = cabecalho.fieldNames();
    auto fonte = std::make_shared<report::MemoryDataSource>();
    // Rows are added by position, so the columns must be declared in exactly the order in which
    // the values are appended below: header columns, the five page and copy numbers, the seven
    // item values, then the four totals.
    for (const QString& nome : colunasCabecalho)
        fonte->addColumn(nome, report::FieldType::String);
    for (const char* nome : {"QUEBRA", "QUEBRA_FINAL", "CHAVE_QUEBRA", "VIA", "CHAVE_VIA"})
        fonte->addColumn(QLatin1String(nome), report::FieldType::Integer);
    for (const char* nome : {"CODIGO_PRODUTO", "DESCRICAO", "UNIDADE_MEDIDA"})
        fonte->addColumn(QLatin1String(nome), report::FieldType::String);
    for (const char* nome : {"QUANTIDADE", "QUANTIDADE_VOLUMES", "VALOR_UNITARIO", "VALOR_TOTAL", "VALOR_TOTAL_GERAL", "PESO", "VOLUMES_NOTA", "ITENS"})
        fonte->addColumn(QLatin1String(nome), report::FieldType::Float);

    // Key 13 may still hold rows of an earlier print; left there, they would add foreign orders to
    // the traceability query further down.
    core::limpaClausulaIn(kChaveComprovantes);
    const std::vector<QuebraComprovante> quebras = quebrasComprovante(linhas);
    for (const QuebraComprovante& quebra : quebras) {
        // Moves the header query to this page's NF-e, since the fields read below come from its
        // current row. A page whose NF-e has no header row is left out.
        if (!cabecalho.locate(QStringLiteral("ID_NOTA_FISCAL"), quebra.id_nota_fiscal))
            continue;
        QVariantList base;
        for (const QString& nome : colunasCabecalho)
            base << cabecalho.fieldByName(nome).value();
        // Only the first page registers the order, so an NF-e of three pages inserts it once
        // rather than three times. NF-e without an order add nothing.
        if (quebra.quebra == 1 && numeroComprovantes(cabecalho, "sequencial_pedido") > 0)
            core::insereClausulaIn(kChaveComprovantes, numeroComprovantes(cabecalho, "sequencial_pedido"));
        itens.close();
        itens.paramByName("id_nota_fiscal").setAsFloat(quebra.id_nota_fiscal);
        itens.open();
        // The NF-e's totals, printed on its last page.
        double geral = 0, peso = 0, volumes = 0;
        std::vector<QVariantList> linhasItens;
        int numero = 0;
        for (; !itens.eof(); itens.next()) {
            // Counts every item of the NF-e, not just those of this page, because it serves both
            // as the position tested against the page range and as the item total.
            ++numero;
            const bool kg = textoComprovantes(itens, "unidade_medida").trimmed().toUpper() == QLatin1String("KG");
            const double quantidade = numeroComprovantes(itens, "quantidade");
            const double vols = numeroComprovantes(itens, "quantidade_volumes");
            const double unitario = valorUnitarioComprovante(textoComprovantes(itens, "valor_unitario"));
            // Lines in KG are priced by quantity, the others by number of volumes, and the ICMS-ST
            // is added before rounding to two decimals. 12.5 KG at 10.00 with 3.20 of ST gives
            // 128.20; 4 boxes at 25.00 with 1.10 give 101.10, whatever their quantity. The weight
            // total likewise takes in the KG lines alone.
            const double total = arredondaBancoDados((kg ? quantidade : vols) * unitario + numeroComprovantes(itens, "valor_icms_st"), 2);
            geral += total;
            peso += kg ? quantidade : 0;
            volumes += vols;
            // The filter comes after the sums, so each page carries the totals of the whole NF-e
            // while keeping only its own lines.
            if (numero >= quebra.inicio_selecao && numero <= quebra.fim_selecao)
                linhasItens.push_back({textoComprovantes(itens, "codigo_produto"), textoComprovantes(itens, "descricao"),
                                       textoComprovantes(itens, "unidade_medida"), quantidade, vols, unitario, total});
        }
        // Without any row the page would vanish from the data source, so a single line of seven
        // nulls, one per item column, keeps its header and footer printing.
        if (linhasItens.empty())
            linhasItens.push_back({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        // the page's lines twice on the page: the first and the second copy
        const qint64 chaveQuebra = qint64(quebra.id_nota_fiscal) * 1000 + quebra.quebra;
        // The copy is the outer loop so that all rows of copy 1 come before those of copy 2.
        // Swapping the loops would change the copy key on every row and break the Via group at
        // each line.
        for (int via = 1; via <= 2; ++via)
            for (const QVariantList& item : linhasItens) {
                QVariantList linha = base;
                // The keys make each page and copy distinct for the grouping: page 2 of NF-e 4521
                // has page key 4521002, and its copies have 45210021 and 45210022. This holds
                // while an NF-e has fewer than 1000 pages. They are 64-bit because the
                // multiplication by 10000 in all would soon outgrow an int.
                linha << quebra.quebra << quebra.quebra_final << chaveQuebra << via << chaveQuebra * 10 + via;
                linha << item << geral << peso << volumes << numero;
                fonte->addRow(std::move(linha));
            }
    }

    report::Report r;
    r.title = QStringLiteral("Comprovante de Entrega");
    r.page.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r.setDataSource(fonte);
    const double largura = r.page.contentWidth();
    report::Group& pagina = r.addGroup(QStringLiteral("Quebra"), QStringLiteral("CHAVE_QUEBRA"));
    // The sheet changes with the page key and not with the copy key, which is how both copies of a
    // page share one sheet.
    pagina.newPageBefore = true;
    report::Group& vias = r.addGroup(QStringLiteral("Via"), QStringLiteral("CHAVE_VIA"));
    report::Band& h = vias.header;
    h.height = 46;
    cabecalhoRelatorioEdoc(h, QStringLiteral("COMPROVANTE DE ENTREGA"), largura);
    auto& copia = h.addValue(QRectF(largura - 30, 0, 30, 5), [](const report::Context& ctx) {
        return ctx.value(QStringLiteral("VIA")).toInt() > 1 ? QStringLiteral("2a. Via") : QStringLiteral("1a. Via");
    });
    copia.setAlignment(Qt::AlignRight);
    h.addValue(QRectF(largura - 40, 6, 40, 5), [](const report::Context& ctx) {
        return QStringLiteral("Página %1 de %2").arg(ctx.value(QStringLiteral("QUEBRA")).toInt()).arg(ctx.value(QStringLiteral("QUEBRA_FINAL")).toInt());
    }).setAlignment(Qt::AlignRight);
    campoRelatorioEdoc(h, 0, 18, 110, QStringLiteral("Cliente"), QStringLiteral("NOME_DEST"));
    campoRelatorioEdoc(h, 110, 18, 30, QStringLiteral("Nota Fiscal"), QStringLiteral("NUMERO_DOCUMENTO"));
    campoRelatorioEdoc(h, 140, 18, 15, QStringLiteral("Série"), QStringLiteral("SERIE"));
    campoRelatorioEdoc(h, 155, 18, largura - 155, QStringLiteral("Emissão"), QStringLiteral("DATA_EMISSAO"));
    campoRelatorioEdoc(h, 0, 27, 30, QStringLiteral("Pedido"), QStringLiteral("NUMERO_PEDIDO"));
    campoRelatorioEdoc(h, 30, 27, 60, QStringLiteral("Representante"), QStringLiteral("REPRESENTANTE"));
    campoRelatorioEdoc(h, 90, 27, 50, QStringLiteral("Pagamento"), QStringLiteral("CONDICAO_PAGAMENTO"));
    campoRelatorioEdoc(h, 140, 27, largura - 140, QStringLiteral("Motorista"), QStringLiteral("MOTORISTA"));
    campoRelatorioEdoc(h, 0, 36, 30, QStringLiteral("Placa"), QStringLiteral("PLACA"));
    campoRelatorioEdoc(h, 30, 36, 30, QStringLiteral("Romaneio"), QStringLiteral("SEQUENCIAL_ROMANEIO"));

    report::Band& d = r.addBand(report::BandKind::Detail, 5);
    d.addField(QRectF(0, 0, 25, 5), QStringLiteral("CODIGO_PRODUTO"));
    d.addField(QRectF(25, 0, 85, 5), QStringLiteral("DESCRICAO"));
    d.addField(QRectF(110, 0, 12, 5), QStringLiteral("UNIDADE_MEDIDA"));
    d.addField(QRectF(122, 0, 20, 5), QStringLiteral("QUANTIDADE"), QStringLiteral("#,0.000")).setAlignment(Qt::AlignRight);
    d.addField(QRectF(142, 0, 14, 5), QStringLiteral("QUANTIDADE_VOLUMES"), QStringLiteral("#,0")).setAlignment(Qt::AlignRight);
    d.addField(QRectF(156, 0, 18, 5), QStringLiteral("VALOR_UNITARIO"), kMoedaComprovantes).setAlignment(Qt::AlignRight);
    d.addField(QRectF(174, 0, largura - 174, 5), QStringLiteral("VALOR_TOTAL"), kMoedaComprovantes).setAlignment(Qt::AlignRight);

    report::Band& f = vias.footer;
    f.height = 20;
    // Decides between the two faces of the footer: totals and the receipt sentence on the last
    // page, the dots on the ones before. QUEBRA_FINAL is counted in 13-line pages, so the test
    // matches the real last page when `linhas` is 13, the value btnComprovanteClick passes.
    auto ultima = [](const report::Context& ctx) { return ctx.value(QStringLiteral("QUEBRA")) == ctx.value(QStringLiteral("QUEBRA_FINAL")); };
    auto& pontos = f.addText(QRectF(0, 0, largura, 5), QStringLiteral("......"));
    pontos.printWhen = [ultima](const report::Context& ctx) { return !ultima(ctx); };
    pontos.name = QStringLiteral("lblContinua");
    // Adds a caption with its value underneath, both limited to the last page. The lambda captures
    // by reference and is only called right here, while f and ultima are still alive.
    auto total = [&](double x, double w, const QString& rotulo, const char* campo, const QString& formato) {
        auto& t = f.addText(QRectF(x, 0, w, 4), rotulo);
        t.setFont(fonteRelatorioEdoc(6));
        t.printWhen = ultima;
        auto& v = f.addField(QRectF(x, 4, w, 5), QLatin1String(campo), formato);
        v.setAlignment(Qt::AlignRight);
        v.printWhen = ultima;
    };
    total(0, 30, QStringLiteral("Itens"), "ITENS", QStringLiteral("#0"));
    total(100, 30, QStringLiteral("Volumes"), "VOLUMES_NOTA", QStringLiteral("#,0"));
    total(130, 30, QStringLiteral("Peso"), "PESO", QStringLiteral("#,0.000"));
    total(160, largura - 160, QStringLiteral("Valor Total"), "VALOR_TOTAL_GERAL", kMoedaComprovantes);
    auto& recebi = f.addText(QRectF(0, 11, largura, 8), QStringLiteral("Recebi(emos) as mercadorias constantes desta nota fiscal."));
    recebi.printWhen = ultima;

    // The orders' traceability on a page of its own; otherwise the payment-on-delivery receipt.
    db::Query rastreio(kBaseComprovantes);
    QStringList linhasRastreio;
    // One company's settings govern the whole print. If the selection mixes companies 1 and 3, the
    // highest code, 3, is the one consulted.
    const double empresaRecibo = [&] {
        db::Query e(kBaseComprovantes);
        e.sql() << "SELECT MAX(n.codigo_empresa) FROM kavro_nfe.nota_fiscal n"
                << " WHERE n.id_nota_fiscal IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 1)";
        e.open();
        return e.eof() ? 0.0 : e.field(0).asFloat();
    }();
    // Must come after the page loop, which is what fills key 13 with the orders this query reads.
    if (parametroEmpresaComprovante("imp_rastreab_comprov_entrega", empresaRecibo) == 1) {
        rastreio.sql() << "SELECT p.numero_pedido, t.data_abate, t.lote_abate, t.propriedade, t.municipio_origem, t.uf_origem"
                       << "  FROM kavro_ven.pedido_rastreabilidade t"
                       << "  JOIN kavro_ven.pedido p ON p.sequencial_pedido = t.sequencial_pedido"
                       << " WHERE t.sequencial_pedido IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 13)"
                       << " ORDER BY p.numero_pedido, t.id_pedido_rastreabilidade";
        rastreio.open();
        for (; !rastreio.eof(); rastreio.next())
            linhasRastreio << QStringLiteral("Pedido %1  Abate %2  Lote %3  %4  %5 - %6")
                                  .arg(textoComprovantes(rastreio, "numero_pedido"),
                                       rastreio.fieldByName("data_abate").asDate().toString(QStringLiteral("dd/MM/yyyy")),
                                       textoComprovantes(rastreio, "lote_abate"), textoComprovantes(rastreio, "propriedade"),
                                       textoComprovantes(rastreio, "municipio_origem"), textoComprovantes(rastreio, "uf_origem"));
    }
    // Starts with no height, so nothing is added after the last receipt unless one of the branches
    // below sizes the band.
    report::Band& resumo = r.addBand(report::BandKind::Summary, 0);
    // Tests the lines found, not the setting: when traceability is switched on but the orders have
    // none recorded, the payment receipt still gets its turn.
    if (!linhasRastreio.isEmpty()) {
        resumo.newPageBefore = true;
        // Each order line takes 5 units below a 20-unit heading, with 4 to spare: three lines give
        // a text 15 high in a band of 39.
        resumo.height = 24 + 5 * linhasRastreio.size();
        cabecalhoRelatorioEdoc(resumo, QStringLiteral("RASTREABILIDADE"), largura);
        auto& texto = resumo.addText(QRectF(0, 20, largura, 5 * linhasRastreio.size()), linhasRastreio.join(QLatin1Char('\n')));
        texto.setWordWrap();
        texto.name = QStringLiteral("ppRastreabilidade");
    } else if (parametroEmpresaComprovante("imprime_recibo_pgto_entrega", empresaRecibo) == 1) {
        resumo.height = 24;
        // ppFooterBand4
        resumo.addText(QRectF(0, 2, largura, 6), QStringLiteral("RECIBO DE PAGAMENTO NA ENTREGA")).setFont(fonteRelatorioEdoc(10, true));
        resumo.addText(QRectF(0, 10, largura, 5), QStringLiteral("Recebi o valor referente às notas fiscais acima."));
        resumo.addLine(QPointF(20, 21), QPointF(largura - 20, 21), 0.15);
    }
    return r.layout();
}

// Builds the stub list from the NF-e ids in key 13, or returns null when no row qualifies. The
// inner join and the filters drop NF-e without an outbound note, of a species other than NFE, or
// of a company not linked to the database user.
std::unique_ptr<report::Report> relatorioCanhotos()
{
    db::Query q(kBaseComprovantes);
    q.sql() << "SELECT n.id_nota_fiscal, n.nome_dest, 'SÉRIE : ' || COALESCE(n.serie, '') serie_texto,"
            << "       n.numero_documento, r.placa_veiculo placa,"
            << "       ns.sequencial_romaneio, n.chave_acesso"
            << "  FROM kavro_nfe.nota_fiscal n"
            << "  JOIN kavro_mat.nota_saida ns ON ns.id_nota_fiscal = n.id_nota_fiscal"
            << "  LEFT JOIN kavro_ven.romaneio r ON r.sequencial_romaneio = ns.sequencial_romaneio"
            << " WHERE n.id_nota_fiscal IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 13)"
            << "   AND UPPER(n.especie) = 'NFE'"
            << "   AND EXISTS (SELECT 1 FROM kavro.usuario_empresa ue WHERE ue.codigo_empresa = n.codigo_empresa AND ue.usuario = TRIM(USER))"
            << " ORDER BY ns.sequencial_romaneio, n.numero_documento";
    q.addCalculatedField(QStringLiteral("numero_texto"), db::FieldType::String, 30);
    // Goes through qint64 because QString::number on a double keeps six significant digits:
    // 1234567 would print as 1.23457e+06 instead of "No. 1234567". A null number leaves just the
    // prefix.
    q.onCalcFields = [](db::Query& d) {
        const db::Field& numero = d.fieldByName(QStringLiteral("numero_documento"));
        d.fieldByName(QStringLiteral("numero_texto"))
            .setValue(QStringLiteral("No. ") + (numero.isNull() ? QString() : QString::number(qint64(numero.asFloat()))));
    };
    q.open();
    if (q.isEmpty())
        return nullptr;
    auto r = std::make_unique<report::Report>();
    r->title = QStringLiteral("Relação de Canhotos");
    // The report is returned to the caller and outlives q, which is local, so it gets its own
    // source rather than a reference to the query.
    r->setDataSource(copiaConsultaRelatorio(q));
    const double largura = r->page.contentWidth();
    cabecalhoRelatorioEdoc(r->addBand(report::BandKind::PageHeader, 20), QStringLiteral("RELAÇÃO DE CANHOTOS"), largura);
    report::Band& d = r->addBand(report::BandKind::Detail, 24);
    d.addField(QRectF(0, 1, 100, 5), QStringLiteral("NOME_DEST")).setFont(fonteRelatorioEdoc(8, true));
    d.addField(QRectF(100, 1, 30, 5), QStringLiteral("SERIE_TEXTO"));
    d.addField(QRectF(130, 1, 40, 5), QStringLiteral("NUMERO_TEXTO"));
    d.addField(QRectF(0, 7, 40, 5), QStringLiteral("PLACA"));
    d.addField(QRectF(40, 7, 40, 5), QStringLiteral("SEQUENCIAL_ROMANEIO"), QStringLiteral("#0"));
    d.addBarcodeField(QRectF(80, 7, largura - 80, 12), report::BarcodeType::Code128, QStringLiteral("CHAVE_ACESSO")).name = QStringLiteral("ppBarCode");
    d.addLine(QPointF(0, 23), QPointF(largura, 23), 0.1);
    return r;
}

// Expects key 1 to hold the NF-e already. With no saida set, nothing is built and key 13 stays as
// it was. The flag is inverted on the way out: saida receives true when no preview was asked for.
void ComprovantesEdoc::imprimeComprovante(int linhas, bool Visualiza)
{
    if (c_.saida)
        c_.saida(documentoComprovante(linhas), !Visualiza);
}

// Stub list for the whole current selection, without the status filter that btnComprovanteClick
// applies.
void ComprovantesEdoc::imprimeRelacaoCanhotos(bool Visualiza)
{
    QVariantList ids;
    db::Query* selecao = c_.selecionarNFe();
    for (selecao->first(); !selecao->eof(); selecao->next())
        ids << numeroComprovantes(*selecao, "id_nota_fiscal");
    imprimeCanhotos(ids, Visualiza);
}

// Replaces the contents of key 13 with the given NF-e ids, so orders left there by a receipt don't
// get read as NF-e. When no id qualifies for the list, nothing is output and no message appears.
void ComprovantesEdoc::imprimeCanhotos(const QVariantList& ids, bool Visualiza)
{
    core::limpaClausulaIn(kChaveComprovantes);
    for (const QVariant& id : ids)
        core::insereClausulaIn(kChaveComprovantes, id.toDouble());
    std::unique_ptr<report::Report> canhotos = relatorioCanhotos();
    if (canhotos && c_.saida)
        c_.saida(canhotos->layout(), !Visualiza);
}

// Splits the selection into printable and refused NF-e, prints the chosen papers for the former
// and names the latter in one warning at the end. An empty selection stops at a warning.
void ComprovantesEdoc::btnComprovanteClick()
{
    db::Query* selecao = c_.selecionarNFe();
    if (!selecao || selecao->isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Nenhum Documento Selecionado para Impressão do Comprovante!"));
        return;
    }
    QStringList recusadas;
    QVariantList imprimiveis;
    for (selecao->first(); !selecao->eof(); selecao->next()) {
        const QString situacao = textoComprovantes(*selecao, "situacao");
        // An NF-e is refused only if all three conditions hold: its status is neither A nor C, its
        // forma_emissao is 1, and the context's callback is absent or returns 0 for it. A status
        // of "P" with forma_emissao 2 is therefore printable, as is one for which the callback
        // returns 1.
        const bool recusada = situacao != QLatin1String("A") && situacao != QLatin1String("C")
                              && int(numeroComprovantes(*selecao, "forma_emissao")) == 1
                              && (!c_.geraDocSemValidadeFiscal || c_.geraDocSemValidadeFiscal(int(numeroComprovantes(*selecao, "id_nota_fiscal"))) == 0);
        if (recusada)
            recusadas << textoComprovantes(*selecao, "numero_documento");
        else
            imprimiveis << numeroComprovantes(*selecao, "id_nota_fiscal");
    }
    bool impresso = false;
    if (!imprimiveis.isEmpty()) {
        // The receipts read key 1: it holds the printable ones only.
        if (!recusadas.isEmpty()) {
            // Done after the loop over the selection has ended. When nothing was refused, key 1 is
            // left alone and is relied on to hold the full selection already.
            core::limpaClausulaIn(kChaveSelecaoComprovantes);
            for (const QVariant& id : imprimiveis)
                core::insereClausulaIn(kChaveSelecaoComprovantes, id.toDouble());
        }
        core::limpaClausulaIn(kChaveComprovantes);
        // A missing callback counts as a cancelled choice, so nothing is printed; the warning
        // about refused documents still follows.
        const std::optional<EscolhaComprovantes> escolha = c_.escolhe ? c_.escolhe() : std::nullopt;
        if (escolha) {
            // The receipt goes first and is fully laid out before returning, so the stub list can
            // then reuse key 13. The stubs get their ids from the list in memory, not from key 1.
            if (escolha->comprovanteEntrega)
                imprimeComprovante(13, escolha->visualiza);
            if (escolha->relacaoCanhotos)
                imprimeCanhotos(imprimiveis, escolha->visualiza);
            impresso = escolha->comprovanteEntrega || escolha->relacaoCanhotos;
        }
    }
    if (!recusadas.isEmpty()) {
        QString texto = QStringLiteral("Os Documentos ") + recusadas.join(QStringLiteral(", "))
                        + QStringLiteral(" não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!");
        if (impresso)
            texto += QLatin1Char('\r') + QStringLiteral("OS outros Documentos Selecionados foram impressos!");
        ui::dialogs().warning(texto);
    }
}

} // namespace kavro::edoc
