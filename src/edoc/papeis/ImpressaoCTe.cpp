/*
 * Prints and previews CT-e documents, either as the official DACTE or as a conference copy laid
 * out here. ImpressaoCTe decides by state and form of emission which documents get the official
 * print, produced by the caller's callbacks or, without them, by the CT-e component. The preview
 * puts the other documents in two id lists, conference and manual, and documentoConferenciaCTe
 * then reads one list and builds a report from it. Each report is filled from plain text rows,
 * with the details of a CT-e fetched through the functions of FonteDacteConferencia. The lists
 * must therefore be cleared and filled before a conference document is built.
 */
#include "edoc/papeis/ImpressaoCTe.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Sessao.h"
#include "edoc/papeis/ImpressaoDocumentosEdoc.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/DisplayFormat.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"

#include <QCoreApplication>
#include <map>

namespace kavro::edoc {
namespace {

// One format serves both the amounts built here as text and the query fields, so the copy shows
// money in one way.
const QString kFormatoDinheiroDacte = QStringLiteral("#,0.00");

// A column that the query does not have gives an empty text instead of an error, so the same code
// can read selections with different columns.
QString campoDacte(db::Query& q, const char* nome)
{
    const db::Field* f = q.findField(QLatin1String(nome));
    return f ? f->asString() : QString();
}

QString dinheiroDacte(double valor) { return report::formatValue(valor, report::FieldType::Float, kFormatoDinheiroDacte); }

// Q_DacteConferencia: the CT-e of the key with their parties.
QStringList sqlDacteConferencia(int chave)
{
    // The parties are LEFT JOINs, so a CT-e with a missing sender, recipient or taker still gets
    // its page, with that name blank. The list key is an integer put straight into the text, and
    // the final ordering decides the order of the pages.
    return {QStringLiteral("SELECT C.ID_CTE, C.NUMERO_DOCUMENTO, C.SERIE, C.ESPECIE, C.CHAVE_ACESSO, C.DATA_EMISSAO, C.SITUACAO,"
                           " C.VALOR_TOTAL_CARGA, NVL(C.VALOR_PRESTACAO_SERVICO_TOTAL, 0) AS VALOR_PREST_SERVICO_TOTAL,"
                           " E.NOME AS NOME_EMITENTE, E.CPF_CNPJ AS CNPJ_EMITENTE, R.NOME AS NOME_REMETENTE, D.NOME AS NOME_DESTINATARIO,"
                           " T.NOME AS NOME_TOMADOR"),
            QStringLiteral("  FROM KAVRO_FIS.CTE C"), QStringLiteral("  LEFT JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.EMITENTE_ID_ENTIDADE"),
            QStringLiteral("  LEFT JOIN KAVRO_VEN.ENTIDADE R ON R.ID_ENTIDADE = C.REMETENTE_ID_ENTIDADE"),
            QStringLiteral("  LEFT JOIN KAVRO_VEN.ENTIDADE D ON D.ID_ENTIDADE = C.DESTINATARIO_ID_ENTIDADE"),
            QStringLiteral("  LEFT JOIN KAVRO_VEN.ENTIDADE T ON T.ID_ENTIDADE = C.TOMADOR_ID_ENTIDADE"),
            QStringLiteral(" WHERE C.ID_CTE IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = %1)").arg(chave),
            QStringLiteral(" ORDER BY C.NUMERO_DOCUMENTO")};
}

// Lays out one CT-e as a single tall detail band, with a new page whenever ID_CTE changes. The
// field names must match the columns that documentoConferenciaCTe adds to its data set. The manual
// copy differs only in its heading.
void paginaDacte(report::Report& r, bool manual, const std::optional<QImage>& logotipo)
{
    const double largura = r.page.contentWidth();
    r.addGroup(QStringLiteral("CTe"), QStringLiteral("ID_CTE")).newPageBefore = true;
    report::Band& h = r.addBand(report::BandKind::Detail, 150);
    if (logotipo && !logotipo->isNull())
        h.addImage(QRectF(0, 0, 30, 22), *logotipo).name = QStringLiteral("ppImageDacte");
    // The heading starts at 32 and is largura - 62 wide, so it ends at largura - 30, just short of
    // the page field at largura - 28.
    h.addText(QRectF(32, 0, largura - 62, 6), manual ? QStringLiteral("CONHECIMENTO DE TRANSPORTE") : QStringLiteral("DACTE - CONFERÊNCIA"));
    h.addField(QRectF(largura - 28, 0, 28, 5), QStringLiteral("PAGINA")).name = QStringLiteral("ppLabelPagina");
    h.addField(QRectF(32, 7, largura - 32, 5), QStringLiteral("EMITENTE"));
    h.addField(QRectF(32, 13, largura - 32, 5), QStringLiteral("IDENTIFICACAO"));
    h.addField(QRectF(32, 19, largura - 32, 5), QStringLiteral("CHAVE_ACESSO"));
    // The blocks that hold several lines may stretch, while the headings between them keep fixed
    // positions; moving one block means shifting the ones below it too.
    h.addField(QRectF(0, 27, largura, 5), QStringLiteral("PARTES")).setStretch();
    h.addText(QRectF(0, 40, largura, 5), QStringLiteral("Documentos"));
    h.addField(QRectF(0, 46, largura, 5), QStringLiteral("DOCUMENTOS")).setStretch();
    h.addText(QRectF(0, 80, largura, 5), QStringLiteral("Componentes da Prestação"));
    h.addField(QRectF(0, 86, largura, 5), QStringLiteral("SERVICOS")).setStretch();
    h.addField(QRectF(0, 118, largura, 5), QStringLiteral("VALORES"));
    h.addText(QRectF(0, 126, largura, 5), QStringLiteral("Transportador"));
    h.addField(QRectF(0, 132, largura, 5), QStringLiteral("TRANSPORTADOR")).setStretch();
}

// The rows of `sql` for one CT-e (:id_cte), each read by `linha`.
template <typename Linha>
std::vector<Linha> linhasDacte(double id_cte, const QString& sql, const std::function<Linha(db::Query&)>& linha)
{
    // Each call opens its own query, so the caller's query over the CT-es keeps its position. The
    // SQL must contain :id_cte, and no rows give an empty vector. Callers name Linha explicitly
    // because it cannot be deduced from a lambda passed as std::function.
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << sql;
    q.paramByName(QStringLiteral("id_cte")).setAsFloat(id_cte);
    q.open();
    std::vector<Linha> linhas;
    for (; !q.eof(); q.next())
        linhas.push_back(linha(q));
    return linhas;
}

} // namespace

// Returns the database-backed readers of a CT-e's details. Nothing is read here; each function
// runs its query when the conference document asks for one CT-e.
FonteDacteConferencia fonteDacteConferenciaCTe()
{
    FonteDacteConferencia f;
    // Q_DocDacte
    f.documentos = [](double id) {
        // The pick-up number is the CNPJ, or the CPF when there is no CNPJ. It comes from the CT-e
        // and not from the document, so it repeats on each document of the same CT-e.
        return linhasDacte<DocumentoDacte>(
            id,
            QStringLiteral("SELECT D.CHAVE_ACESSO, D.SERIE, D.NUMERO_DOCUMENTO, COALESCE(V.RETIRADA_CNPJ, V.RETIRADA_CPF) AS RETIRADA_CNPJ"
                           " FROM KAVRO_FIS.CTE_DOCUMENTO D JOIN KAVRO_FIS.V_CTE V ON V.ID_CTE = D.ID_CTE"
                           " WHERE D.ID_CTE = :id_cte ORDER BY D.ID_CTE_DOCUMENTO"),
            [](db::Query& q) {
                return DocumentoDacte{campoDacte(q, "CHAVE_ACESSO"), campoDacte(q, "SERIE"), campoDacte(q, "NUMERO_DOCUMENTO"),
                                      campoDacte(q, "RETIRADA_CNPJ")};
            });
    };
    // Q_ServicoDacte (without its "TARIFA" row, which the report adds)
    f.servicos = [](double id) {
        // The columns are read by position, name first and value second, so the SELECT order
        // matters. A component without a material row keeps its value and has a blank name.
        return linhasDacte<ServicoDacte>(
            id,
            QStringLiteral("SELECT M.NOME, S.VALOR FROM KAVRO_FIS.CTE_SERVICO_COMPONENTE S"
                           " JOIN KAVRO_FIS.CTE_COMPONENTE_TRANSPORTE T ON T.ID_CTE_COMPONENTE_TRANSPORTE = S.ID_CTE_COMPONENTE_TRANSPORTE"
                           " LEFT JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = T.CODIGO_MATERIAL"
                           " WHERE S.ID_CTE = :id_cte ORDER BY S.ID_CTE_SERVICO_COMPONENTE"),
            [](db::Query& q) { return ServicoDacte{q.field(0).asString(), q.field(1).asFloat()}; });
    };
    f.cargas = [](double id) {
        // The unit code is trimmed because tarifaDacte compares it with the exact texts "01" and
        // "02"; a padded code would be left out of the tariff.
        return linhasDacte<CargaDacte>(
            id, QStringLiteral("SELECT C.CODIGO_UNIDADE, C.QUANTIDADE FROM KAVRO_FIS.CTE_CARGA C WHERE C.ID_CTE = :id_cte ORDER BY C.ID_CTE_CARGA"),
            [](db::Query& q) { return CargaDacte{q.field(0).asString().trimmed(), q.field(1).asFloat()}; });
    };
    // Q_DacteTransportador
    f.transportador = [](double id) {
        // Vehicles and drivers come from one UNION, and the constant 0 or 1 in the second column
        // puts the vehicles first. Only the first column is printed; the other two exist for the
        // ordering. For a driver, the name in the employee record wins over the one typed on the
        // CT-e.
        const std::vector<QString> linhas = linhasDacte<QString>(
            id,
            QStringLiteral("SELECT 'Placa: ' || VE.PLACA || COALESCE(' - ' || VE.UF, '')"
                           " || CASE WHEN VE.TIPO_PROPRIEDADE_VEICULO = 'T' THEN COALESCE('   Proprietário: ' || VE.PROPRIETARIO_NOME, '') ELSE '' END,"
                           " 0 AS GRUPO, VE.ID_CTE_VEICULO AS ID FROM KAVRO_FIS.CTE_VEICULO VE WHERE VE.ID_CTE = :id_cte AND VE.PLACA IS NOT NULL"
                           " UNION ALL"
                           " SELECT 'Motorista: ' || COALESCE(MF.NOME, M.NOME), 1, M.ID_CTE_MOTORISTA FROM KAVRO_FIS.CTE_MOTORISTA M"
                           " LEFT JOIN KAVRO_RH.FUNCIONARIO MF ON MF.CODIGO_FUNCIONARIO = M.CODIGO_FUNCIONARIO"
                           " WHERE M.ID_CTE = :id_cte AND COALESCE(MF.NOME, M.NOME) IS NOT NULL"
                           " ORDER BY 2, 3"),
            [](db::Query& q) { return q.field(0).asString(); });
        return QStringList(linhas.begin(), linhas.end());
    };
    return f;
}

QString descricaoDocumentoDacte(const QString& chave)
{
    if (chave.trimmed().isEmpty())
        return {};
    // The 9 characters from offset 25 of an access key are the invoice number, after state, year
    // and month, CNPJ, model and series (2 + 4 + 14 + 2 + 3 = 25). Leading zeros stay, so invoice
    // 1234 shows as 000001234.
    return QStringLiteral("CHAVE: ") + chave + QStringLiteral(" NF ") + chave.mid(25, 9);
}

// Divides the total of the components by the cargo quantity of each unit and adds the results;
// units other than "01" and "02" are ignored. With a total of 500, 20000 in "01" gives 20000 /
// 1000 = 20 and a rate of 25; a further 10 in "02" adds 50, for a tariff of 75. Without usable
// cargo the result is 0.
double tarifaDacte(double totalComponentes, const std::vector<CargaDacte>& cargas)
{
    std::map<QString, double> porUnidade;
    // Quantities are summed by unit first, so two cargo rows of the same unit give one division
    // and not two separate rates.
    for (const CargaDacte& c : cargas)
        if (c.unidade == QLatin1String("01") || c.unidade == QLatin1String("02"))
            porUnidade[c.unidade] += c.quantidade;
    double tarifa = 0;
    for (const auto& [unidade, soma] : porUnidade) {
        const double quantidade = unidade == QLatin1String("01") ? soma / 1000 : soma;
        // A unit whose quantities add up to zero is skipped, which avoids a division by zero.
        if (quantidade != 0)
            tarifa += totalComponentes / quantidade;
    }
    return tarifa;
}

// Builds the conference copy of the CT-es in one id list, the manual or the conference one.
// Functions not set in `fonte` leave their part empty. The returned count is the number of CT-es
// found, and 0 tells the caller that there is nothing to show.
ConferenciaCTe documentoConferenciaCTe(const db::Database& db, bool manual, const std::optional<QImage>& logotipo,
                                       const FonteDacteConferencia& fonte)
{
    db::Query q(db);
    q.sql() << sqlDacteConferencia(manual ? kChaveManualCTe : kChaveConferenciaEdoc);
    q.open();
    // Q_DacteConferenciaAfterOpen
    for (const char* campo : {"ICMS_BASE_CALCULO", "ICMS_ALIQUOTA", "ICMS_ALIQUOTA_REDUCAO", "ICMS_VALOR", "VALOR_TOTAL_CARGA",
                              "CTESUB_VALOR_DOCUMENTO", "VALOR_PRESTACAO_SERV_RECEBER", "VALOR_PREST_SERVICO_TOTAL"})
        if (db::Field* f = q.findField(QLatin1String(campo)))
            f->displayFormat = kFormatoDinheiroDacte;

    // The report reads from memory, not from the query. The values of addRow below must follow the
    // order of these columns.
    auto dados = std::make_shared<report::MemoryDataSource>();
    for (const char* c : {"ID_CTE", "PAGINA", "EMITENTE", "IDENTIFICACAO", "CHAVE_ACESSO", "PARTES", "DOCUMENTOS", "SERVICOS", "VALORES",
                          "TRANSPORTADOR"})
        dados->addColumn(QLatin1String(c), report::FieldType::String);
    int pagina = 0;
    // Every CT-e becomes one row, with its documents, services and vehicles already joined into
    // text blocks, one entry to a line.
    for (; !q.eof(); q.next()) {
        const double id = q.fieldByName(QStringLiteral("ID_CTE")).asFloat();
        // ppDetailBand6BeforePrint: a document with its key, or series/number and the pick-up CNPJ
        QStringList documentos;
        if (fonte.documentos)
            for (const DocumentoDacte& d : fonte.documentos(id))
                documentos << (d.chave.trimmed().isEmpty() ? QStringLiteral("NF ") + d.serie + QLatin1Char('/') + d.numero + QStringLiteral("  ")
                                                                 + d.retiradaCnpj
                                                           : QStringLiteral("NFe ") + descricaoDocumentoDacte(d.chave));
        // ppHeaderBand1BeforePrint: the services with their "TARIFA"
        QStringList servicos;
        double total = 0;
        if (fonte.servicos)
            for (const ServicoDacte& s : fonte.servicos(id)) {
                servicos << s.nome + QStringLiteral("  ") + dinheiroDacte(s.valor);
                total += s.valor;
            }
        // The tariff line comes last because it needs the total of the services above. It is
        // printed even without services or cargo, and then shows zero.
        servicos << QStringLiteral("TARIFA  ") + dinheiroDacte(tarifaDacte(total, fonte.cargas ? fonte.cargas(id) : std::vector<CargaDacte>{}));
        // ppDetailBand4BeforePrint: Q_DacteTransportador
        const QStringList transportador = fonte.transportador ? fonte.transportador(id) : QStringList{};
        ++pagina;
        // The id is written with all its digits because the report groups by this text. The
        // default number format keeps six digits, so 1234567 and 1234568 would both read
        // 1.23457e+06 and share a group.
        dados->addRow({QString::number(id, 'f', 0), QStringLiteral("1/") + QString::number(pagina),
                       campoDacte(q, "NOME_EMITENTE") + QStringLiteral("  ") + campoDacte(q, "CNPJ_EMITENTE"),
                       campoDacte(q, "ESPECIE") + QStringLiteral(" Série ") + campoDacte(q, "SERIE") + QStringLiteral(" Número ")
                           + campoDacte(q, "NUMERO_DOCUMENTO"),
                       campoDacte(q, "CHAVE_ACESSO"),
                       QStringLiteral("Remetente: ") + campoDacte(q, "NOME_REMETENTE") + QStringLiteral("\nDestinatário: ")
                           + campoDacte(q, "NOME_DESTINATARIO") + QStringLiteral("\nTomador: ") + campoDacte(q, "NOME_TOMADOR"),
                       documentos.join(u'\n'), servicos.join(u'\n'),
                       QStringLiteral("Valor da Carga: ") + campoDacte(q, "VALOR_TOTAL_CARGA") + QStringLiteral("   Valor da Prestação: ")
                           + campoDacte(q, "VALOR_PREST_SERVICO_TOTAL"),
                       transportador.join(u'\n')});
    }
    // Margins, bands and data source must be in place before layout() runs, since the bands take
    // their widths from the page and the result is built from the rows.
    auto relatorio = std::make_unique<report::Report>();
    relatorio->title = manual ? QStringLiteral("ppRCT") : QStringLiteral("DacteConferencia");
    relatorio->page.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    paginaDacte(*relatorio, manual, logotipo);
    relatorio->setDataSource(dados);
    ConferenciaCTe c;
    c.conhecimentos = pagina;
    c.documento = relatorio->layout();
    return c;
}

ImpressaoCTe::ImpressaoCTe(ContextoImpressaoCTe contexto) : c_(std::move(contexto))
{
    // Printing and exporting each fall back to the component, so without it both callbacks are
    // required; one alone is not enough. The test reads c_ because contexto has already been moved
    // from.
    if (!c_.spdCTe && !(c_.imprimirDacte && c_.exportarDacte))
        throw Error(QStringLiteral("O componente de CT-e não está disponível."));
}

// Sends the printable CT-es straight to the printer and collects the numbers of the others for one
// closing message. An exception from a print leaves the method at once, so that message is then
// not shown.
void ImpressaoCTe::imprimeCTe(db::Query& selecao)
{
    if (selecao.isEmpty()) {
        ui::dialogs().warning(kNenhumDocumentoImpressao);
        throw Abort();
    }
    ResultadoImpressaoEdoc resultado;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const QString situacao = campoDacte(selecao, "SITUACAO");
        // State A or C prints whatever the form of emission; in another state only a form other
        // than 1 does. A CT-e in D with form 1 is refused, while the same one with form 5 is
        // printed.
        if (situacao == QLatin1String("A") || situacao == QLatin1String("C") || selecao.fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger() != 1) {
            if (c_.imprimirDacte)
                c_.imprimirDacte(selecao);
            else
                c_.spdCTe->ImprimirDACTE(campoDacte(selecao, "ARQUIVO_CTE"), QString(), c_.impressora);
            resultado.impresso = true;
        } else {
            resultado.recusados << campoDacte(selecao, "NUMERO_DOCUMENTO");
        }
    }
    mostraResultadoImpressao(resultado);
}

// Shows the official documents as one merged PDF and the remaining ones as conference copies.
// Unlike imprimeCTe, an empty selection returns after the warning instead of raising Abort.
void ImpressaoCTe::previewCTe(db::Query& selecao)
{
    // Both lists are emptied first, even for an empty selection, so ids left by an earlier preview
    // do not appear among the new copies.
    core::limpaClausulaIn(kChaveConferenciaEdoc);
    core::limpaClausulaIn(kChaveManualCTe);
    if (selecao.isEmpty()) {
        ui::dialogs().warning(kNenhumDocumentoImpressao);
        return;
    }
    bool conferencia = false;
    bool manual = false;
    try {
        QStringList dactes;
        for (selecao.first(); !selecao.eof(); selecao.next()) {
            // This test differs from the one in imprimeCTe: outside A and C, only form 5 gets the
            // official PDF here. A CT-e in D with form 2 therefore goes to a conference copy.
            const QString situacao = campoDacte(selecao, "SITUACAO");
            if (situacao != QLatin1String("A") && situacao != QLatin1String("C")
                && selecao.fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger() != 5) {
                // The manual flag picks the list, and the matching boolean records that the list
                // has at least one id, so the loop at the end builds only the copies needed.
                const bool documentoManual = selecao.fieldByName(QStringLiteral("DOCUMENTO_MANUAL")).asInteger() != 0;
                core::insereClausulaIn(documentoManual ? kChaveManualCTe : kChaveConferenciaEdoc, selecao.fieldByName(QStringLiteral("ID_CTE")).value());
                (documentoManual ? manual : conferencia) = true;
                continue;
            }
            // The access key names the file, which keeps the PDFs of one run apart until they are
            // merged.
            const QString pdf = buscarPastaTemporaria() + campoDacte(selecao, "CHAVE_ACESSO") + QStringLiteral(".pdf");
            if (c_.exportarDacte)
                c_.exportarDacte(selecao, pdf);
            else
                c_.spdCTe->ExportarDACTEParaPDF(campoDacte(selecao, "ARQUIVO_CTE"), QString(), pdf, 1);
            dactes << pdf;
            // Lets the window repaint between exports, since the loop runs on the calling thread.
            QCoreApplication::processEvents();
        }
        // The merge waits until all exports are done, so the user gets one file; it is skipped
        // when there is no PDF or nobody to open it.
        if (!dactes.isEmpty() && c_.abreArquivo)
            c_.abreArquivo(uneDocumentosEdoc(dactes, QStringLiteral("Dactes")));
    } catch (const Abort&) {
        // Abort leaves the method here, so no conference copy follows. After another exception the
        // copies are still built for the documents already listed when the loop stopped.
        throw;
    } catch (const std::exception&) {
        // the official part ends quietly; the conference copies still follow
    }
    std::optional<QImage> logotipo;
    try {
        logotipo = core::logotipoEmpresa();
    } catch (...) {
        // The logo is optional: when it cannot be loaded, the copies are laid out without the
        // image.
        logotipo.reset();
    }
    db::Query banco(QStringLiteral("Data_Base"));
    // The conference copy comes before the manual one, each as its own report because heading and
    // title differ.
    for (const bool m : {false, true}) {
        if (!(m ? manual : conferencia))
            continue;
        ConferenciaCTe c = documentoConferenciaCTe(banco.database(), m, logotipo, c_.fonte);
        // A list that yields no CT-e opens no empty preview. The document is moved to the viewer,
        // so c must not be used for it afterwards.
        if (c.conhecimentos > 0 && c_.visualizar)
            c_.visualizar(std::move(c.documento));
    }
}

} // namespace kavro::edoc
