/*
 * Prints the divergences recorded for the session by the homologation check.
 * Pr_ImprimeDivergenciaHomologacao drives it: preparaImpressao reopens Q_Divergencia and sets the
 * labels, then ppRelatorio lays the bands out over the open query. The constructor has already
 * given that query its SQL and its calculated fields, which the bands address by name. The labels
 * are copied into the report while it is built, so they must be set first, and the query must stay
 * open until the preview has finished.
 */
#include "banking/boletos/U_Rel_DivergenciaHomologacao.h"

#include "core/U_KAVRO_Sessao.h"
#include "framework/widgets/FramedForm.h"
#include "framework/report/QueryReportSource.h"
#include "framework/report/U_Preview.h"
#include "platform/db/Field.h"
#include "platform/report/Elements.h"

namespace kavro::banking::boletos {

namespace {

// The code and the name of a row joined by " - ".
QString parDivergencia(const db::Query& q, const char* codigo, const char* nome)
{
    // Both names must be columns of the query, as the result of findField is dereferenced
    // directly. The separator is added whatever the texts hold, so two empty ones still give " -
    // ".
    return q.findField(QLatin1String(codigo))->asString() + QStringLiteral(" - ") + q.findField(QLatin1String(nome))->asString();
}

} // namespace

// The lookups depend on one another: company through the title, agency through the account, bank
// through the agency. With left joins, a divergence whose title or account is not found is still
// listed, with those columns null.
QStringList sqlDivergenciaHomologacao()
{
    return {"SELECT D.CAMPO_ALTERADO, D.VALOR_ANTIGO, D.VALOR_NOVO, D.SEQUENCIAL_TITULO_RECEBER,",
            "       D.SEQUENCIAL_CONTA_CORRENTE, D.ID_ESPECIE_COBRANCA, EC.DESCRICAO DESCRICAO_ESPECIE,",
            "       E.CODIGO_EMPRESA, E.RAZAO_SOCIAL NOME_EMPRESA, B.CODIGO_BANCO, B.NOME NOME_BANCO,",
            "       A.CODIGO_AGENCIA, A.NOME NOME_AGENCIA, C.NUMERO_CONTA, C.DIGITO_CONTA, C.NOME NOME_CONTA",
            "  FROM KAVRO_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO D",
            "  LEFT JOIN KAVRO_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = D.SEQUENCIAL_CONTA_CORRENTE",
            "  LEFT JOIN KAVRO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = D.SEQUENCIAL_TITULO_RECEBER",
            "  LEFT JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA",
            "  LEFT JOIN KAVRO_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = D.ID_ESPECIE_COBRANCA",
            "  LEFT JOIN KAVRO_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA",
            "  LEFT JOIN KAVRO_FIN.BANCO B ON B.CODIGO_BANCO = A.CODIGO_BANCO",
            " WHERE D.SESSION_ID = :SESSION_ID",
            " ORDER BY D.CAMPO_ALTERADO"};
}

void preparaConsultaDivergenciaHomologacao(db::Query& q)
{
    for (const char* nome : {"EMPRESA", "ESPECIE", "BANCO", "AGENCIA", "CONTA"})
        q.addCalculatedField(QLatin1String(nome), db::FieldType::String);
    q.autoCalcFields = false;
    q.onCalcFields = [](db::Query& d) {
        const db::Field& codigoEmpresa = d.fieldByName(QStringLiteral("CODIGO_EMPRESA"));
        // Pads the code to two digits and leaves longer ones whole: 7 with the name ABC gives
        // "(07)ABC", 123 gives "(123)ABC". A null code leaves the brackets empty.
        const QString empresa = codigoEmpresa.isNull() ? QString() : QStringLiteral("%1").arg(codigoEmpresa.asInteger(), 2, 10, QLatin1Char('0'));
        d.fieldByName(QStringLiteral("EMPRESA")).setValue(QLatin1Char('(') + empresa + QLatin1Char(')') + d.fieldByName(QStringLiteral("NOME_EMPRESA")).asString());
        d.fieldByName(QStringLiteral("ESPECIE")).setValue(parDivergencia(d, "ID_ESPECIE_COBRANCA", "DESCRICAO_ESPECIE"));
        d.fieldByName(QStringLiteral("BANCO")).setValue(parDivergencia(d, "CODIGO_BANCO", "NOME_BANCO"));
        d.fieldByName(QStringLiteral("AGENCIA")).setValue(parDivergencia(d, "CODIGO_AGENCIA", "NOME_AGENCIA"));
        // Number 1234, digit 5 and name Matriz become "1234-5 - Matriz".
        d.fieldByName(QStringLiteral("CONTA"))
            .setValue(d.fieldByName(QStringLiteral("NUMERO_CONTA")).asString() + QLatin1Char('-') + d.fieldByName(QStringLiteral("DIGITO_CONTA")).asString()
                      + QStringLiteral(" - ") + d.fieldByName(QStringLiteral("NOME_CONTA")).asString());
    };
}

TF_Rel_DivergenciaHomologacao::TF_Rel_DivergenciaHomologacao()
{
    Q_Divergencia.setObjectName(QStringLiteral("Q_Divergencia"));
    Q_Divergencia.sql() = sqlDivergenciaHomologacao();
    preparaConsultaDivergenciaHomologacao(Q_Divergencia);
}

TF_Rel_DivergenciaHomologacao::~TF_Rel_DivergenciaHomologacao() = default;

void TF_Rel_DivergenciaHomologacao::preparaImpressao()
{
    // Closing first lets the same object print again with the rows as they are now. The session id
    // must equal the SESSION_ID the check wrote, or no row is found.
    Q_Divergencia.close();
    Q_Divergencia.paramByName(QStringLiteral("SESSION_ID")).setAsString(Q_Divergencia.database().session().sessionId);
    Q_Divergencia.open();
    lblUsuario = core::usuarioAtual();
    lblTitulo = QStringLiteral("Divergências Homologação Boleto");
}

report::Report& TF_Rel_DivergenciaHomologacao::ppRelatorio()
{
    using report::makeFont;
    // The flag is separate from the image because an empty logotipo_ can also mean that there is
    // no logo, which then is not asked for again.
    if (!logotipoLido_) {
        logotipo_ = core::logotipoEmpresa();
        logotipoLido_ = true;
    }
    // Each call replaces the previous source and report, so a reference returned earlier is no
    // longer valid. Both are members so that they outlive this method.
    fonte_ = std::make_unique<framework::QueryReportSource>(&Q_Divergencia);
    relatorio_ = std::make_unique<report::Report>();
    report::Report& r = *relatorio_;
    r.title = lblTitulo;
    r.page.size = QPageSize(QPageSize::Letter);
    r.page.orientation = QPageLayout::Portrait;
    r.page.margins = QMarginsF(10, 10, 10, 10);
    r.setDataSource(fonte_.get());
    const double w = r.page.contentWidth();

    // The height of 48 is used up: logo and title above 20, five lines of 4.5 from 20 to 42.5,
    // captions from 43 to 47.5, then the rule. A sixth entry in linhas would run into the
    // captions.
    report::Band& cabecalho = r.addBand(report::BandKind::PageHeader, 48);
    if (logotipo_)
        cabecalho.addImage({0, 0, 35, 18}, *logotipo_).fit = report::ImageElement::Fit::KeepAspect;
    cabecalho.addText({40, 2, w - 40, 8}, lblTitulo).setFont(makeFont(13, true));
    const struct {
        const char* rotulo;
        const char* campo;
    } linhas[] = {{"Empresa:", "EMPRESA"}, {"Banco:", "BANCO"}, {"Agência:", "AGENCIA"}, {"Conta Corrente:", "CONTA"},
                  {"Espécie Cobrança:", "ESPECIE"}};
    double y = 20;
    for (const auto& l : linhas) {
        cabecalho.addText({0, y, 32, 4.5}, QString::fromUtf8(l.rotulo)).setFont(makeFont(8, true));
        cabecalho.addField({32, y, w - 32, 4.5}, QLatin1String(l.campo)).setFont(makeFont(8));
        y += 4.5;
    }
    // The value columns share what the first 60 leave: with w at 196 each gets 68, so they start
    // at 60 and 128, in the detail band as well.
    const double colunaValor = (w - 60) / 2;
    cabecalho.addText({0, 43, 60, 4.5}, QStringLiteral("Campo Alterado")).setFont(makeFont(8, true));
    cabecalho.addText({60, 43, colunaValor, 4.5}, QStringLiteral("Valor Antigo")).setFont(makeFont(8, true));
    cabecalho.addText({60 + colunaValor, 43, colunaValor, 4.5}, QStringLiteral("Valor Novo")).setFont(makeFont(8, true));
    cabecalho.addLine({0, 47.5}, {w, 47.5}, 0.2);

    report::Band& detalhe = r.addBand(report::BandKind::Detail, 5);
    detalhe.addField({0, 0.5, 59, 4.5}, QStringLiteral("CAMPO_ALTERADO")).setFont(makeFont(8)).setStretch();
    detalhe.addField({60, 0.5, colunaValor - 1, 4.5}, QStringLiteral("VALOR_ANTIGO")).setFont(makeFont(8)).setStretch();
    detalhe.addField({60 + colunaValor, 0.5, colunaValor, 4.5}, QStringLiteral("VALOR_NOVO")).setFont(makeFont(8)).setStretch();

    report::Band& rodape = r.addBand(report::BandKind::PageFooter, 8);
    rodape.addLine({0, 0.5}, {w, 0.5}, 0.2);
    rodape.addText({0, 2, 40, 5}, QStringLiteral("QUORVANE Software")).setFont(makeFont(7));
    rodape.addText({45, 2, 14, 5}, QStringLiteral("Usuário:")).setFont(makeFont(7));
    rodape.addText({59, 2, 45, 5}, lblUsuario).setFont(makeFont(7));
    rodape.addText({106, 2, 14, 5}, QStringLiteral("Emissão:")).setFont(makeFont(7));
    rodape.addPrintDate({120, 2, 35, 5}, QStringLiteral("dd/mm/yyyy h:nn")).setFont(makeFont(7));
    rodape.addPageNumber({w - 30, 2, 30, 5}, QStringLiteral("Página %1")).setFont(makeFont(7)).setAlignment(Qt::AlignRight);
    return r;
}

void TF_Rel_DivergenciaHomologacao::Pr_ImprimeDivergenciaHomologacao()
{
    preparaImpressao();
    // Closes the query on each way out, exceptions included. Locals are destroyed in reverse
    // order, so declaring this before preview keeps the query open until the preview is gone.
    struct Fecha {
        db::Query& q;
        ~Fecha() { q.close(); }
    } fecha{Q_Divergencia};
    report::Report& relatorio = ppRelatorio();
    framework::FormPtr<framework::TF_Preview> preview(framework::makeForm<framework::TF_Preview>());
    preview->Execute(relatorio);
}

} // namespace kavro::banking::boletos
