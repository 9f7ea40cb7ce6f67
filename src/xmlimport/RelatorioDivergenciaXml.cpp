/*
 * Prints the XML import divergences of one company on one day. imprimeDivergencias runs the whole
 * path: it prepares the query, opens it for today, wraps it as a data source, builds the report
 * over it and hands the viewer a function that lays the report out. The query text must be set
 * before its parameters are filled, and the query, source and report must stay alive while the
 * viewer can call that function. The logo is looked up at most once per report object, the user
 * label on each layout.
 */
#include "xmlimport/RelatorioDivergenciaXml.h"

#include "core/U_KAVRO_Sessao.h"
#include "framework/widgets/FramedForm.h"
#include "framework/report/QuadroRelatorio.h"
#include "framework/report/QueryReportSource.h"
#include "framework/report/U_Preview.h"
#include "platform/db/Query.h"

namespace kavro::xmlimport {

void montaConsultaDivergencia(db::Query& q)
{
    q.setObjectName(QStringLiteral("Q_Divergencia"));
    q.sql().clear();
    // Both joins are inner: a divergence is listed only when its return code and its company are
    // registered too.
    q.sql() << "SELECT D.DATA_IMPORTACAO, D.USUARIO_IMPORTACAO, D.CHAVE_NFE, D.CODIGO_EMPRESA, D.CODIGO_RETORNO_SEFAZ,"
            << "       S.DESCRICAO_SEFAZ, E.RAZAO_SOCIAL"
            << "  FROM KAVRO_MAT.DIVERGENCIA_XML D"
            << "  JOIN KAVRO_MAT.DIVERGENCIAS_SEFAZ S ON S.CODIGO_RETORNO_SEFAZ = D.CODIGO_RETORNO_SEFAZ"
            << "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = D.CODIGO_EMPRESA"
            << " WHERE D.CODIGO_EMPRESA = :Codigo_Empresa"
            << "   AND D.DATA_IMPORTACAO >= :Data_Importacao AND D.DATA_IMPORTACAO < :Dia_Seguinte";
}

void abreConsultaDivergencia(db::Query& q, double codigoEmpresa, const QDate& dia)
{
    // Closed first so that the same query can be opened again with another company or day.
    q.close();
    q.paramByName(QStringLiteral("Codigo_Empresa")).setAsFloat(codigoEmpresa);
    q.paramByName(QStringLiteral("Data_Importacao")).setAsDateTime(QDateTime(dia, QTime(0, 0)));
    // The upper bound is the next midnight and is excluded: for 10 March the range runs from 10
    // March 00:00 up to, but not including, 11 March 00:00, so a row at 23:59:59 still counts.
    q.paramByName(QStringLiteral("Dia_Seguinte")).setAsDateTime(QDateTime(dia.addDays(1), QTime(0, 0)));
    q.open();
}

RelatorioDivergenciaXml::RelatorioDivergenciaXml(const report::DataSource& divergencias)
{
    using report::makeFont;
    report_.title = QStringLiteral("RELATÓRIO DE DIVERGENCIAS DA IMPORTAÇÃO DO XML DA NFe - ENTRADA");
    report_.page.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    report_.printIfEmpty = true;
    report_.setDataSource(&divergencias);
    const double largura = report_.page.contentWidth();

    report::Band& cabecalho = report_.addBand(report::BandKind::PageHeader, 32.0);
    ppImage1 = &cabecalho.addImage({0, 0, 42.9, 14.8}, QImage());
    ppImage1->fit = report::ImageElement::Fit::Stretch;
    cabecalho.addText({63.3, 2, 133.3, 6}, report_.title).setFont(makeFont(10, true)).setAlignment(Qt::AlignRight);
    cabecalho.addLine({63.3, 9}, {largura, 9});
    cabecalho.addText({0, 16, 20, 5}, QStringLiteral("Empresa:")).setFont(makeFont(10, true));
    cabecalho.addField({20, 16, 150, 5}, QStringLiteral("RAZAO_SOCIAL")).setFont(makeFont(10, true));
    cabecalho.addLine({0, 22}, {largura, 22});
    // One table places both the titles in the page header and the fields in the detail band, so a
    // column moved here stays aligned in both. The last column takes what is left of the page:
    // with a content width of 197.3 the key gets 48.1.
    const struct {
        const char* titulo;
        const char* campo;
        double x, w;
    } colunas[] = {{"Data Importação", "DATA_IMPORTACAO", 0, 26}, {"Usuário", "USUARIO_IMPORTACAO", 26.2, 23},
                   {"Cód. Divergencia", "CODIGO_RETORNO_SEFAZ", 49.5, 26}, {"Descrição Divergencia", "DESCRICAO_SEFAZ", 75.7, 71.7},
                   {"Chave NFe", "CHAVE_NFE", 149.2, largura - 149.2}};
    for (const auto& c : colunas)
        cabecalho.addText({c.x, 25, c.w, 4.5}, QString::fromUtf8(c.titulo)).setFont(makeFont(8, true));
    cabecalho.addLine({0, 31}, {largura, 31});

    report::Band& linha = report_.addBand(report::BandKind::Detail, 4.2);
    for (const auto& c : colunas)
        linha.addField({c.x, 0, c.w, 4.2}, QString::fromLatin1(c.campo)).setFont(makeFont(8, true));

    report::Band& rodape = report_.addBand(report::BandKind::PageFooter, 5.3);
    rodape.addText({0, 0.5, 60, 4.5}, framework::kNomeSistemaRelatorio).setFont(makeFont(10, false));
    ppLabel2 = &rodape.addText({66.9, 0.5, 60, 4.5}, QString());
    ppLabel2->setFont(makeFont(10, false));
    rodape.addText({128, 0.5, 17, 4.5}, QStringLiteral("Emissão:")).setFont(makeFont(10, false));
    rodape.addPrintDate({145, 0.5, 30, 4.5}, QStringLiteral("dd/mm/yyyy hh:nn")).setFont(makeFont(10, false));
    rodape.addPageNumber({175, 0.5, largura - 175, 4.5}, QStringLiteral("Página %1 de %2")).setFont(makeFont(10, false)).setAlignment(Qt::AlignRight);
}

void RelatorioDivergenciaXml::antesDeImprimir()
{
    if (ppImage1->visible && ppImage1Tag == 0) {
        // Marked before the read, so a logo that fails or is absent is not looked up again on
        // later layouts.
        ppImage1Tag = 1;
        try {
            const std::optional<QImage> logo = fonteLogotipo ? fonteLogotipo() : core::logotipoEmpresa();
            if (logo)
                ppImage1->image = *logo;
        } catch (...) {
            // a logo that cannot be read leaves the area empty
        }
    }
    ppLabel2->text = QStringLiteral("Usuário: ") + (fonteUsuario ? fonteUsuario() : core::usuarioAtual());
}

report::Document RelatorioDivergenciaXml::imprime()
{
    antesDeImprimir();
    return report_.layout();
}

void imprimeDivergencias(double codigoEmpresa, QWidget* dono)
{
    db::Query divergencias(QStringLiteral("Data_Base"));
    montaConsultaDivergencia(divergencias);
    abreConsultaDivergencia(divergencias, codigoEmpresa, QDate::currentDate());
    framework::QueryReportSource fonte(&divergencias);
    RelatorioDivergenciaXml relatorio(fonte);
    // Declared last, so the viewer is destroyed before the report that its function holds by
    // reference.
    framework::FormPtr<framework::TF_Preview> preview(framework::makeForm<framework::TF_Preview>(dono));
    preview->Execute([&relatorio] { return relatorio.imprime(); });
}

} // namespace kavro::xmlimport
