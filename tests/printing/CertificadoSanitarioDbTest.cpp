// The sanitary certificate and transit guide print form on both backends: the parameters shown, the
// refusals, the missing layout routine, the page of each layout, the edible check, the product
// query and a layout routine of the test's own that prints the products and every totals block.
#include "ImpressaoTestSupport.h"
#include "RelatoriosTestSupport.h"

#include "framework/widgets/NumEdit.h"
#include "platform/core/Exceptions.h"
#include "platform/dotmatrix/DotMatrixPrinter.h"
#include "platform/dotmatrix/TextPages.h"
#include "platform/ui/DialogService.h"
#include "printing/ConsultasCertificado.h"
#include "printing/GrupoRadio.h"
#include "printing/RotinasCertificado.h"
#include "printing/U_Rel_Nota_Avulsa_Certificado.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::printing;
using Form = TF_Rel_Nota_Avulsa_Certificado_Inspecao;

namespace {

// Expected when the chosen document type has no routine to run: the first for item 0 of the type
// group, the second for item 1. The accented text is why the tests read them with fromUtf8.
const char* const kMensagemGuia = "Não foi possível executar a impressão da(s) guia(s) de transito!";
const char* const kMensagemCertificado = "Não foi possível executar a impressão do(s) certificado(s) sanitário!";

// A routine registered for the time of a test.
class RotinaRegistrada {
public:
    RotinaRegistrada(const QString& nome, RotinaCertificado rotina) : nome_(nome)
    {
        registraRotinaCertificado(nome, std::move(rotina));
    }
    // Registering an empty routine under the same name removes the test's one. The registry
    // outlives the test, while the routines capture the test's locals by reference, so a routine
    // left behind would point at dead variables and would also turn up in tests that expect the
    // name to be unknown.
    ~RotinaRegistrada() { registraRotinaCertificado(nome_, {}); }

private:
    QString nome_;
};

// The sequence is the invoice's key and the number is what is printed on it; two invoices may
// share a number. The fiscal id is derived from the key, so 900 gives 1900.
NotaCertificado nota(double sequencial, double numero, double empresa)
{
    NotaCertificado n;
    n.sequencialNotaSaida = sequencial;
    n.notaSaida = numero;
    n.codigoEmpresa = empresa;
    n.idNotaFiscal = sequencial + 1000;
    n.nomeEmpresa = QStringLiteral("NORVESA FAMELO");
    n.cidade = QStringLiteral("TERENOS");
    return n;
}

// Reads one column over all rows by position, without moving the query's cursor, so several
// columns can be compared one after the other.
QStringList coluna(db::Query& q, const char* campo)
{
    QStringList valores;
    const int indice = q.fieldByName(QString::fromLatin1(campo)).index();
    for (int linha = 0; linha < q.recordCount(); ++linha)
        valores << db::convert::toString(q.valueAt(linha, indice));
    return valores;
}

} // namespace

class CertificadoInspecaoDb : public kavro::test::RelatoriosDbTest {
protected:
    void SetUp() override
    {
        RelatoriosDbTest::SetUp();
        // A skip in the base SetUp returns only from there; without this the invoices would still
        // be inserted.
        if (IsSkipped())
            return;
        insereNotasSaida();
    }

    // A form shown for the invoice, whose printer keeps the jobs it hands over.
    framework::FormPtr<Form> abre(const NotaCertificado& n)
    {
        framework::FormPtr<Form> form(framework::makeForm<Form>(n));
        // Jobs land in enviados instead of going to a printer, so an empty list means nothing was
        // sent. The callback holds the fixture, which outlives the forms because they are locals
        // of the test bodies.
        form->RDprint1.setHandOver([this](const dotmatrix::DotMatrixJob& j) { enviados.push_back(j); });
        // Qt reports a child as visible only once its window is shown, and the SIF checks depend
        // on that.
        form->show();
        return form;
    }
    // Writes all three settings on each call, so one that is not passed is overwritten with an
    // empty text and nothing carries over from an earlier case.
    void configura(const QString& guia, const QString& certificado, const QString& calculo = QString())
    {
        db::Query q(db());
        q.sql() << "UPDATE KAVRO.CONFIG_KAVRO SET IMPRIME_GUIA_TRANSITO = :GUIA, IMPRIME_CERTIFICADO_INSPECAO = :CERT,"
                << "       CALCULO_FATURAMENTO = :CALCULO";
        q.paramByName("GUIA").setAsString(guia);
        q.paramByName("CERT").setAsString(certificado);
        q.paramByName("CALCULO").setAsString(calculo);
        q.execSql();
    }

    // Collects the messages until clear() is called. Tests that compare the whole list clear it
    // between cases.
    ui::ScopedScriptedDialogs dialogos;
    std::vector<dotmatrix::DotMatrixJob> enviados;
};

TEST_P(CertificadoInspecaoDb, ShowTakesTheCompanysCertificateParameters)
{
    // Expected state of the form for one company: series, degrees, number of copies and whether
    // the SIF field is offered.
    struct Caso {
        double empresa;
        const char* serie;
        const char* graus;
        double vias;
        bool sif;
    };
    // Company 4 and company 6 end with the same defaults, but only company 4 is asked for the SIF.
    // That separates a parameter row without values from no row at all.
    const Caso casos[] = {
        {4, "1", "0", 3, true},        // parameters without values: the defaults; the SIF asked for
        {5, "2", "-18,5", 2, false},
        {6, "1", "0", 3, false},       // no parameters at all
    };
    for (const Caso& c : casos) {
        auto form = abre(nota(900, 5501, c.empresa));
        EXPECT_EQ(form->edSerie->text(), QString::fromLatin1(c.serie)) << c.empresa;
        EXPECT_EQ(form->edGrau1->text(), QString::fromLatin1(c.graus)) << c.empresa;
        EXPECT_EQ(form->edGrau2->text(), QStringLiteral("GRAUS"));
        EXPECT_EQ(form->edVias->Value(), c.vias) << c.empresa;
        EXPECT_EQ(form->EdtSif->isVisible(), c.sif) << c.empresa;
        EXPECT_EQ(form->LblSIF->isVisible(), c.sif) << c.empresa;
        // the SIF of the session's company
        EXPECT_EQ(form->EdtSif->text(), c.sif ? QStringLiteral("1234") : QString()) << c.empresa;
        EXPECT_TRUE(form->Q_Verifica_Imprime_Dados.active());
        EXPECT_FALSE(form->Q_Parametro_Impressao.active());
        // No type is chosen at the start, which is what makes the refusal in the next test
        // reachable.
        EXPECT_EQ(form->rgTipoDocumento->ItemIndex(), -1);
    }
    auto form = abre(nota(900, 5501, 4));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Parâmetros de Impressão do Certificado / Guia"));
    EXPECT_EQ(form->rgTipoDocumento->botao(0)->text(), QStringLiteral("Guia Trânsito"));
    EXPECT_EQ(form->rgTipoDocumento->botao(1)->text(), QStringLiteral("Certificado Sanitário"));
    // The designed page, 44 lines by 142 columns. Layouts that set nothing of their own print on
    // these values, as the unknown certificate does in the page test.
    EXPECT_EQ(form->RDprint1.TamanhoQteLinhas, 44);
    EXPECT_EQ(form->RDprint1.TamanhoQteColunas, 142);
    EXPECT_EQ(form->RDprint1.TamanhoQteLPP, dotmatrix::Seis);
    EXPECT_EQ(form->RDprint1.FonteTamanhoPadrao, dotmatrix::S17cpp);
    EXPECT_EQ(form->RDprint1.output().codePage, QStringLiteral("ASCII"));
    // Covers all the forms opened above, so missing parameters must be filled with defaults
    // silently.
    EXPECT_TRUE(dialogos.texts().isEmpty()) << dialogos.texts().join(" | ").toStdString();
}

TEST_P(CertificadoInspecaoDb, RefusesWithoutADocumentTypeOrWithoutProducts)
{
    configura(QStringLiteral("ex_teste_guia"), QStringLiteral("ex_teste_certificado"));
    int chamadas = 0;
    // The routine is registered so that a count of zero proves the refusal came first; with an
    // unknown name it would be zero anyway.
    RotinaRegistrada guia(QStringLiteral("ex_teste_guia"), [&](Form& f) {
        ++chamadas;
        f.RDprint1.Imp(1, 1, QStringLiteral("GUIA"));
    });
    {
        auto form = abre(nota(900, 5501, 4));
        // No type was set, so the click must stop at the question. This block uses the print
        // button and the next one the preview button, so both are covered.
        form->B_Imprime->click();
        EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Informe o tipo de Documento para imprimir!")});
        EXPECT_EQ(dialogos.shown().back().kind, ui::MessageKind::Information);
    }
    dialogos.clear();
    {
        auto form = abre(nota(904, 5503, 4));   // not issued: no products
        form->rgTipoDocumento->setItemIndex(0);
        form->B_Visualiza->click();
        EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Não há produtos para imprimir!")});
        EXPECT_EQ(dialogos.shown().back().kind, ui::MessageKind::Error);
        // The refusal must not leave a print job open on the form's printer.
        EXPECT_FALSE(form->RDprint1.jobOpen());
    }
    EXPECT_EQ(chamadas, 0);
    EXPECT_TRUE(enviados.empty());
}

TEST_P(CertificadoInspecaoDb, AnEmptyOrUnknownRoutineNameShowsItsMessageAndSendsNothing)
{
    struct Caso {
        int tipo;
        const char* guia;
        const char* certificado;
        const char* mensagem;
    };
    // The message follows the chosen type, whatever the other setting holds. The names in the
    // second and fourth rows look like real layouts, and the last one even has a page of its own
    // in the next test, but without a registered routine they end in the same message as an empty
    // name.
    const Caso casos[] = {
        {0, "", "ex_teste_certificado", kMensagemGuia},
        {0, "  ex_impressao_guia_transito_norvesa  ", "ex_teste_certificado", kMensagemGuia},
        {1, "ex_teste_guia", "", kMensagemCertificado},
        {1, "ex_teste_guia", "ex_impressao_certificado_sanitario_norvesa", kMensagemCertificado},
    };
    for (const Caso& c : casos) {
        // The texts add up over the cases, and the check below wants exactly one.
        dialogos.clear();
        configura(QString::fromUtf8(c.guia), QString::fromUtf8(c.certificado));
        auto form = abre(nota(900, 5501, 4));
        form->rgTipoDocumento->setItemIndex(c.tipo);
        form->B_Imprime->click();
        EXPECT_EQ(dialogos.texts(), QStringList{QString::fromUtf8(c.mensagem)}) << c.guia << " / " << c.certificado;
        EXPECT_EQ(dialogos.shown().back().kind, ui::MessageKind::Error);
        EXPECT_FALSE(form->RDprint1.jobOpen());
    }
    EXPECT_TRUE(enviados.empty());
}

TEST_P(CertificadoInspecaoDb, EachLayoutPrintsOnItsPage)
{
    // The settings and invoice of one print, then the page expected in the job: lines, columns,
    // line spacing and pitch. The last field tells whether the product query must carry the code
    // with the SIF.
    struct Caso {
        const char* descricao;
        int tipo;
        const char* guia;
        const char* certificado;
        double invoice;
        int linhas, colunas;
        dotmatrix::TLinha lpp;
        dotmatrix::TSize fonte;
        bool codigoProdutoSif;
    };
    // The page depends on the routine's name, the type and, for the Pardelio guide, the first
    // product: invoice 900 gives 63 by 140, while 902, whose first product is not edible, gives 44
    // by 136. The SIF column depends on the configured guide alone: the last row prints a
    // certificate and still has the column, because the Tembira guide is configured beside it.
    const Caso casos[] = {
        {"unknown guide", 0, "ex_guia_da_planta", "ex_certificado_da_planta", 900, 44, 136, dotmatrix::Seis, dotmatrix::S17cpp, false},
        {"unknown certificate", 1, "ex_guia_da_planta", "ex_certificado_da_planta", 900, 44, 142, dotmatrix::Seis, dotmatrix::S17cpp, false},
        {"Pardelio, edible first product", 0, "ex_impressao_guia_transito_pardelio", "", 900, 63, 140, dotmatrix::Oito, dotmatrix::S17cpp, false},
        {"Pardelio, not edible", 0, "ex_impressao_guia_transito_pardelio", "", 902, 44, 136, dotmatrix::Seis, dotmatrix::S17cpp, false},
        {"Soravinte guide", 0, "ex_impressao_guia_transito_soravinte", "", 900, 44, 136, dotmatrix::Seis, dotmatrix::S17cpp, false},
        {"Pardelio certificate", 1, "", "ex_impressao_certificado_sanitario_pardelio", 900, 44, 136, dotmatrix::Seis, dotmatrix::S17cpp, false},
        {"Norvesa certificate", 1, "", "ex_impressao_certificado_sanitario_norvesa", 900, 57, 155, dotmatrix::Oito, dotmatrix::S20cpp, false},
        {"Brezanti guide", 0, "ex_impressao_guia_transito_brezanti", "", 900, 64, 160, dotmatrix::Oito, dotmatrix::S17cpp, false},
        {"Lumeta Vintoreja keeps the design pitch", 0, "ex_impressao_guia_transito_lumeta_vintoreja", "", 900, 48, 136, dotmatrix::Seis, dotmatrix::S17cpp, false},
        {"Tembira guide", 0, "ex_impressao_guia_transito_tembira", "", 900, 44, 136, dotmatrix::Seis, dotmatrix::S20cpp, true},
        {"certificate beside the Tembira guide", 1, "ex_impressao_guia_transito_tembira", "ex_certificado_da_planta", 900, 44, 142, dotmatrix::Seis, dotmatrix::S17cpp, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        // Emptied so that the single job expected below is this case's own.
        enviados.clear();
        configura(QString::fromLatin1(c.guia), QString::fromLatin1(c.certificado));
        QStringList campos;
        const QString nome = QString::fromLatin1(c.tipo == 0 ? c.guia : c.certificado);
        // Registered for this pass only and under the name of the chosen type. The field names are
        // taken inside the routine, where the query is open with the columns chosen for this
        // print. Printing a description also proves that the query stands on a product.
        RotinaRegistrada rotina(nome, [&](Form& f) {
            campos = f.Q_Relatorio.fieldNames();
            f.RDprint1.Imp(1, 1, f.Q_Relatorio.fieldByName(QStringLiteral("DESCRICAO")).asString());
        });
        // The number is 0 although invoice 900 has number 5501, so the print must find its
        // products by the key.
        auto form = abre(nota(c.invoice, 0, 4));
        form->rgTipoDocumento->setItemIndex(c.tipo);
        form->B_Imprime->click();
        EXPECT_TRUE(dialogos.texts().isEmpty()) << dialogos.texts().join(" | ").toStdString();
        // Stops here on failure, because front() on an empty list is undefined.
        ASSERT_EQ(enviados.size(), 1u);
        const dotmatrix::PageSettings& p = enviados.front().settings;
        EXPECT_EQ(p.lines, c.linhas);
        EXPECT_EQ(p.columns, c.colunas);
        EXPECT_EQ(p.lpp, c.lpp);
        EXPECT_EQ(p.pitch, c.fonte);
        EXPECT_EQ(campos.contains(QStringLiteral("CODIGO_PRODUTO_SIF"), Qt::CaseInsensitive), c.codigoProdutoSif);
        EXPECT_FALSE(form->RDprint1.jobOpen());
    }
}

TEST_P(CertificadoInspecaoDb, EachPrintStartsFromTheDesignedPage)
{
    configura(QStringLiteral("ex_guia_da_planta"), QStringLiteral("ex_impressao_certificado_sanitario_norvesa"));
    const auto imprime = [](Form& f) { f.RDprint1.Imp(1, 1, QStringLiteral("X")); };
    RotinaRegistrada guia(QStringLiteral("ex_guia_da_planta"), imprime);
    RotinaRegistrada certificado(QStringLiteral("ex_impressao_certificado_sanitario_norvesa"), imprime);
    // One form for both prints, since the page settings live in its printer. The certificate goes
    // first because it changes the line spacing and the pitch; in the other order nothing could be
    // left over.
    auto form = abre(nota(900, 5501, 4));
    form->rgTipoDocumento->setItemIndex(1);
    form->B_Imprime->click();
    form->rgTipoDocumento->setItemIndex(0);
    form->B_Imprime->click();
    ASSERT_EQ(enviados.size(), 2u);
    // Shows that the first print really left the designed page; without that the checks on the
    // second would prove nothing.
    EXPECT_EQ(enviados[0].settings.lpp, dotmatrix::Oito);
    EXPECT_EQ(enviados[0].settings.pitch, dotmatrix::S20cpp);
    // the guide after it: 44 x 136 on the designed 6 lines per inch and S17cpp
    EXPECT_EQ(enviados[1].settings.lines, 44);
    EXPECT_EQ(enviados[1].settings.columns, 136);
    EXPECT_EQ(enviados[1].settings.lpp, dotmatrix::Seis);
    EXPECT_EQ(enviados[1].settings.pitch, dotmatrix::S17cpp);
}

TEST_P(CertificadoInspecaoDb, TheEdibleCheckReadsTheInvoiceItselfNotInvoicesOfItsNumber)
{
    // 902 and 903 share the number 5502: 902's first product is not edible, 903's is
    auto nao = abre(nota(902, 5502, 4));
    // The two invoices differ in key and company, so a search by number 5502 would find both and
    // could not give 0 for one and 1 for the other.
    EXPECT_EQ(nao->VerificaProdutoComestivelNaoComestivel(), 0);
    auto sim = abre(nota(903, 5502, 5));
    EXPECT_EQ(sim->VerificaProdutoComestivelNaoComestivel(), 1);
    EXPECT_TRUE(dialogos.texts().isEmpty());
    // Key 999 has no products while number 5502 does, so a search by number would find some and
    // not stop.
    auto semProdutos = abre(nota(999, 5502, 4));
    // Called directly and not through a button, so the Abort that follows the message reaches the
    // test.
    EXPECT_THROW(semProdutos->VerificaProdutoComestivelNaoComestivel(), Abort);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Não há produtos para imprimir!")});
}

TEST_P(CertificadoInspecaoDb, TheProductQueryGroupsTheInvoicesItems)
{
    auto form = abre(nota(900, 5501, 4));
    db::Query& q = form->Q_Relatorio;
    // The query is bound and opened by hand, so its rows are checked without a print or a routine.
    q.paramByName(QStringLiteral("NOTA_SAIDA")).setAsFloat(900);
    q.open();
    EXPECT_EQ(coluna(q, "DESCRICAO"), (QStringList{"CARNE BOVINA CONGELADA", "PALETES", "SEBO BOVINO"}));
    EXPECT_EQ(coluna(q, "QUANTIDADE"), (QStringList{"15", "3", "2"}));
    EXPECT_EQ(coluna(q, "PESO"), (QStringList{"370.75", "30", "80"}));
    // the product's kind of volume, else the item's unit
    EXPECT_EQ(coluna(q, "NATUREZA_VOLUME"), (QStringList{"CAIXAS", "UN", "KG"}));
    EXPECT_EQ(coluna(q, "MARCA"), (QStringList{"NORVESA", "", ""}));
    // The totals repeat on each row. The weight is the sum of the groups, 370.75 + 30 + 80 =
    // 480.75. The quantity total is not the sum 15 + 3 + 2 = 20: it is 3 here with three rows, and
    // 4 below with four.
    EXPECT_EQ(coluna(q, "QUANTIDADE_TOTAL"), (QStringList{"3", "3", "3"}));
    EXPECT_EQ(coluna(q, "PESO_TOTAL"), (QStringList{"480.75", "480.75", "480.75"}));
    // Values that belong to the invoice, the company or the customer and not to a product, so each
    // of the three rows must repeat them.
    const QStringList constantes[] = {
        {"NOTAS", "5501"},
        {"PONTO_EMBARQUE", "TERENOS - MS"},
        {"CIDADE", "TERENOS"},
        {"ENDERECO_ORIGEM", "RODOVIA BR 262 KM 10"},
        {"REMETENTE", "FRIGORIFICO NORVESA FAMELO LTDA"},
        {"EMBARCADOR", "FRIGORIFICO NORVESA FAMELO LTDA"},
        {"ESTABELECIMENTO_ORIGEM", "FRIGORIFICO FAMELO"},
        {"SIF", "1234"},
        {"CONSIGNATARIO", "SUPERMERCADO BOM PRECO LTDA"},
        {"DESTINO", "CAMPO GRANDE - MS"},
        {"ENDERECO_DESTINO", "AV. AFONSO PENA 100"},
    };
    // QStringList(3, x) is a list of three times x, so the check covers the row count as well as
    // the values.
    for (const QStringList& c : constantes)
        EXPECT_EQ(coluna(q, c.at(0).toLatin1().constData()), QStringList(3, c.at(1))) << c.at(0).toStdString();
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA_EMISSAO")).asDate(), QDate(2024, 3, 6));

    // over two invoices: the range of numbers and "DIVERSOS" for the consignee and destination
    db::Query duas(db());
    // The condition names two invoices in place of the bound key. Invoice 900 alone gives three
    // rows, and 905 adds a fourth.
    duas.sql() = sqlProdutosCertificado(true, "NOTA.SEQUENCIAL_NOTA_SAIDA IN (900, 905)");
    duas.open();
    // The beef stays on two rows although both have the same description and, below, the same code
    // 77, so the rows are not grouped by product alone.
    EXPECT_EQ(coluna(duas, "DESCRICAO"),
              (QStringList{"CARNE BOVINA CONGELADA", "CARNE BOVINA CONGELADA", "PALETES", "SEBO BOVINO"}));
    for (const char* campo : {"CONSIGNATARIO", "DESTINO", "ENDERECO_DESTINO"})
        EXPECT_EQ(coluna(duas, campo), QStringList(4, QStringLiteral("DIVERSOS"))) << campo;
    // The lowest and the highest number of the selection.
    EXPECT_EQ(coluna(duas, "NOTAS"), QStringList(4, QStringLiteral("5501 a 5510")));
    EXPECT_EQ(coluna(duas, "QUANTIDADE_TOTAL"), QStringList(4, QStringLiteral("4")));
    // the product's code "/" the company's SIF
    EXPECT_EQ(coluna(duas, "CODIGO_PRODUTO_SIF"), (QStringList{"77/1234", "77/1234", "/1234", "78/1234"}));
}

TEST_P(CertificadoInspecaoDb, ALayoutRoutinePrintsTheProductsAndEveryTotalsBlock)
{
    configura(QStringLiteral("ex_teste_guia"), QString());
    QString brezantiCertificado;
    QString brezantiGuia;
    // Does what a layout routine does: it walks the products, adds up the form's totals and then
    // prints the totals blocks. The blocks come after the loop because the sums are complete only
    // then.
    RotinaRegistrada rotina(QStringLiteral("ex_teste_guia"), [&](Form& f) {
        dotmatrix::DotMatrixPrinter& p = f.RDprint1;
        db::Query& q = f.Q_Relatorio;
        // The starting values come from the first row, and VerificaDiversos compares the rows with
        // them. With one invoice they agree, so the flag must stay false.
        f.Consignatario_Ini = q.fieldByName(QStringLiteral("CONSIGNATARIO")).asString();
        f.Destino_Ini = q.fieldByName(QStringLiteral("DESTINO")).asString();
        int linha = 5;
        for (q.first(); !q.eof(); q.next()) {
            p.Imp(linha, 5, q.fieldByName(QStringLiteral("DESCRICAO")).asString());
            p.Imp(linha, 40, q.fieldByName(QStringLiteral("NATUREZA_VOLUME")).asString());
            // The line advances only in the last of the three calls, which keeps description,
            // volume and brand on one line: 5, 6 and 7 for the three products.
            p.Imp(linha++, 60, f.RemoveChar(q.fieldByName(QStringLiteral("MARCA")).asString()));
            // Ends at 15 + 3 + 2 = 20, and the weight at 480.75.
            f.Total_Quantidade += q.fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
            f.Total_Peso += q.fieldByName(QStringLiteral("PESO")).asFloat();
            f.VerificaDiversos();
        }
        f.ImprimeTotaisCertificadoSanitario();
        // Starts a new page and then runs the given block. The first block shares its page with
        // the products, so the five calls below make six pages in all.
        const auto pagina = [&](void (Form::*bloco)()) {
            p.Novapagina();
            (f.*bloco)();
        };
        pagina(&Form::ImprimeTotaisGuiaTransitoLumeta);
        pagina(&Form::ImprimeTotaisGuiaTransitoLumetaVintoreja);
        pagina(&Form::ImprimeTotaisGuiaTransitoCaldevo);
        pagina(&Form::ImprimeTotaisCertificadoSanitarioBrezanti);
        pagina(&Form::ImprimeTotaisGuiaTransitoBrezanti);
    });
    auto form = abre(nota(900, 5501, 4));
    form->rgTipoDocumento->setItemIndex(0);
    // Fixed entries for the time, seal and transport, so that the text can match the stored file
    // on each run.
    form->AdrockDateTimeEdit3->setTime(QTime(14, 30));
    form->edNumeroLacre->setText(QStringLiteral("L-778899"));
    form->edMeioTransporte->setText(QStringLiteral("CAMINHAO BAU"));
    form->B_Imprime->click();
    EXPECT_TRUE(dialogos.texts().isEmpty()) << dialogos.texts().join(" | ").toStdString();
    ASSERT_EQ(enviados.size(), 1u);
    EXPECT_FALSE(form->ImprimeDiversos);
    const QString paginas = dotmatrix::toTextPages(enviados.front());
    // Written before the comparison, so a mismatch leaves the actual pages on disk to compare with
    // the expected ones.
    kavro::test::guardaSaida(QStringLiteral("certificado_rotina.txt"), paginas.toUtf8());
    EXPECT_EQ(paginas.toStdString(), kavro::test::golden(QStringLiteral("certificado_rotina.txt")).toStdString())
        << "see build/test-output/printing/certificado_rotina.txt";
    // the certificate's and the guide's Brezanti blocks are one
    ASSERT_EQ(enviados.front().pages.size(), 6u);
    // Turns a page into "line,column,text" entries, so a block that moved differs as much as one
    // whose text changed.
    const auto textos = [](const dotmatrix::JobPage& pagina) {
        QStringList t;
        for (const dotmatrix::Span& s : pagina.spans)
            t << QStringLiteral("%1,%2,%3").arg(s.line).arg(s.column).arg(s.text);
        return t;
    };
    EXPECT_EQ(textos(enviados.front().pages[4]), textos(enviados.front().pages[5]));
}

TEST_P(CertificadoInspecaoDb, ImprimeDiversosIsDecidedOncePerForm)
{
    struct Caso {
        const char* consignatario;
        const char* destino;
        bool diversos;
    };
    // The flag needs both the consignee and the destination to differ from the current row. The
    // second case differs only in the destination and stays false.
    const Caso casos[] = {
        {"OUTRO CLIENTE", "DOURADOS - MS", true},
        {"SUPERMERCADO BOM PRECO LTDA", "DOURADOS - MS", false},   // one of the two the same: not "DIVERSOS"
        {"SUPERMERCADO BOM PRECO LTDA", "CAMPO GRANDE - MS", false},
    };
    for (const Caso& c : casos) {
        auto form = abre(nota(900, 5501, 4));
        form->Q_Relatorio.paramByName(QStringLiteral("NOTA_SAIDA")).setAsFloat(900);
        // VerificaDiversos reads the current row of this query, so it has to be open before the
        // call.
        form->Q_Relatorio.open();
        form->Consignatario_Ini = QString::fromLatin1(c.consignatario);
        form->Destino_Ini = QString::fromLatin1(c.destino);
        form->VerificaDiversos();
        EXPECT_EQ(form->ImprimeDiversos, c.diversos) << c.consignatario;
        // Set even when the answer is false; otherwise the second call below would decide again.
        EXPECT_TRUE(form->ChecouDiversos);
        EXPECT_EQ(form->Consignatario_Fim, QStringLiteral("SUPERMERCADO BOM PRECO LTDA"));
        EXPECT_EQ(form->Destino_Fim, QStringLiteral("CAMPO GRANDE - MS"));
        // later rows and other starting values change the ends, never the decision
        form->Consignatario_Ini = c.diversos ? form->Consignatario_Fim : QStringLiteral("OUTRO");
        form->Destino_Ini = c.diversos ? form->Destino_Fim : QStringLiteral("OUTRO");
        form->Q_Relatorio.last();
        form->VerificaDiversos();
        EXPECT_EQ(form->ImprimeDiversos, c.diversos) << c.consignatario;
    }
}

TEST_P(CertificadoInspecaoDb, VisualizaPreviewsTheRoutinesPageAndImprimeSendsIt)
{
    configura(QString(), QStringLiteral("ex_teste_certificado"));
    // The printer's preview flag as the routine saw it, one entry per run.
    std::vector<bool> previa;
    RotinaRegistrada rotina(QStringLiteral("ex_teste_certificado"), [&](Form& f) {
        previa.push_back(f.RDprint1.OpcoesPreview.Preview);
        f.RDprint1.Imp(1, 1, QStringLiteral("CERTIFICADO"));
    });
    int previas = 0;
    // The handler is set for the whole program and captures a local counter, so it is taken away
    // again before the test ends.
    dotmatrix::setPreviewHandler([&](const report::Document&) {
        ++previas;
        return false;   // closed without printing
    });
    auto form = abre(nota(900, 5501, 4));
    form->rgTipoDocumento->setItemIndex(1);
    form->B_Visualiza->click();
    EXPECT_EQ(previas, 1);
    // The preview ran the routine and composed a page, but closing it must send nothing.
    EXPECT_TRUE(enviados.empty());
    form->B_Imprime->click();
    dotmatrix::setPreviewHandler({});
    EXPECT_EQ(previas, 1);
    EXPECT_EQ(enviados.size(), 1u);
    // Preview first, then print on the same form: the flag must go back to false, or the second
    // click would open another preview.
    EXPECT_EQ(previa, (std::vector<bool>{true, false}));
}

TEST_P(CertificadoInspecaoDb, ARoutineThatFailsSendsNothingItComposed)
{
    configura(QString(), QStringLiteral("ex_teste_certificado"));
    // Fails after something was already printed, so a half-composed job exists when the error
    // leaves the routine.
    RotinaRegistrada rotina(QStringLiteral("ex_teste_certificado"), [](Form& f) {
        f.RDprint1.Imp(1, 1, QStringLiteral("METADE"));
        throw Error(QStringLiteral("Falha da rotina."));
    });
    auto form = abre(nota(900, 5501, 4));
    form->rgTipoDocumento->setItemIndex(1);
    form->B_Imprime->click();
    // The form handles the error within the click and shows its text, so nothing is thrown into
    // the test.
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Falha da rotina.")});
    EXPECT_TRUE(enviados.empty());
    // The half-made job must be dropped as well as not sent; left open, it would still be there at
    // the form's next print.
    EXPECT_FALSE(form->RDprint1.jobOpen());
}

KAVRO_DB_TEST_SUITE(CertificadoInspecaoDb);
