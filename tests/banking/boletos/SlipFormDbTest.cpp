// The slip form: its values after creation, the two error modes, the fill of a title read by the
// slip query with the markers' look-ups on the database, the factory the managers use, and the
// duplicata report (its rows and its pages).
#include "MundoBoletoDb.h"

#include "banking/boletos/ConsultaBoleto.h"
#include "banking/boletos/ConsultasFormularioBoleto.h"
#include "banking/boletos/IImpressaoBoleto.h"
#include "banking/boletos/RelatorioDuplicata.h"
#include "banking/boletos/U_EdocImpressaoBoleto.h"
#include "framework/report/U_Preview.h"
#include "framework/widgets/FramedForm.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/SqlTranslator.h"
#include "platform/report/Renderer.h"

#include <QStandardPaths>
#include <QDir>
#include <QFile>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::banking::boletos::testes {
namespace {

// Every test gets a form made while the three calculation methods already stand in CONFIG_KAVRO,
// with the database world of the base class around it. The tests reach the form through form_, and
// some open its queries and change its state, so it is made anew for each one.
class SlipForm : public MundoBoletoDb {
protected:
    void SetUp() override
    {
        MundoBoletoDb::SetUp();
        // A skip raised in the base SetUp only leaves that function, so without this check the
        // statements below would run in a test that is already skipped.
        if (IsSkipped())
            return;
        // The UPDATE changes nothing on an empty table, so the count that follows decides whether
        // a row has to be inserted. Either way the methods are in place before the form is made.
        exec("UPDATE KAVRO.CONFIG_KAVRO SET CALCULO_FATURAMENTO = 'METODO_A', CALCULO_MORA = 'METODO_C', CALCULO_MULTA = 'METODO_M'");
        if (linhas("SELECT COUNT(*) FROM KAVRO.CONFIG_KAVRO") == QStringList{"0"})
            exec("INSERT INTO KAVRO.CONFIG_KAVRO (CALCULO_FATURAMENTO, CALCULO_MORA, CALCULO_MULTA) VALUES ('METODO_A', 'METODO_C', 'METODO_M')");
        form_.reset(framework::makeForm<TF_eDocImpressaoBoleto>());
    }
    void TearDown() override
    {
        // The form holds queries on the database, so it goes before the base class tears that
        // down. After a skipped SetUp the pointer is empty and the reset does nothing.
        form_.reset();
        MundoBoletoDb::TearDown();
    }
    framework::FormPtr<TF_eDocImpressaoBoleto> form_;
};

TEST_P(SlipForm, ValuesAfterCreation)
{
    // Set to true first, so that the check after the creation proves the form's creation clears
    // the flag and does not just find it at its default.
    avisoNotificacaoExibido = true;
    framework::FormPtr<TF_eDocImpressaoBoleto> f(framework::makeForm<TF_eDocImpressaoBoleto>());
    EXPECT_FALSE(avisoNotificacaoExibido);
    EXPECT_EQ(f->windowTitle(), "Detalhe Nota Faturada");
    EXPECT_EQ(f->objectName(), "F_eDocImpressaoBoleto");
    EXPECT_EQ(f->Empresa, 0);
    EXPECT_EQ(f->Imprimir, 1);
    EXPECT_EQ(f->Faturamento, 0);
    EXPECT_EQ(f->NotaDevolucao, 0);
    EXPECT_EQ(f->ID_SERASA_PEFIN_ITEM, 0);
    EXPECT_EQ(f->EnviaBoletoApenasSeNaoExistir(), 0);
    EXPECT_FALSE(f->ImpressaoBoletoPelaTelaTituloReceber);
    EXPECT_FALSE(f->Banco_Correspondente.isValid());
    // The form keeps each query as one text joined by line breaks, which is why the tests below
    // split it again before opening the query.
    EXPECT_EQ(f->sql_boleto_laser, sqlBoletoLaser().join('\n'));
    EXPECT_EQ(f->sql_boleto_avulso, sqlBoletoAvulso().join('\n'));
    EXPECT_EQ(f->MetodoFaturamento(), "METODO_A");
    EXPECT_EQ(f->CalculoMora(), "METODO_C");
    EXPECT_EQ(f->CalculoMulta(), "METODO_M");
    // The form is never shown here, so isVisible would be false for every button. isVisibleTo
    // tells whether the button itself is hidden within the form.
    EXPECT_FALSE(f->B_OK->isVisibleTo(f.get()));
    EXPECT_FALSE(f->B_OK->isEnabled());
    EXPECT_FALSE(f->B_Cancela->isVisibleTo(f.get()));
    EXPECT_FALSE(f->B_ImpressaoLaser->isVisibleTo(f.get()));
    EXPECT_EQ(f->b_Sair->text(), "&Sair");
    // the designed state of the slip component
    EXPECT_EQ(f->gbBoleto.LocalPagamento(), "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    EXPECT_EQ(f->gbBoleto.EspecieDocumento, edRecibo);
    EXPECT_EQ(f->gbBoleto.TipoIdentificadorBoleto, 4);
    EXPECT_EQ(f->gbBoleto.CobrancaRegistrada, 1);
}

TEST_P(SlipForm, TheTwoErrorModes)
{
    const QString texto = QStringLiteral("Não há boletos a serem impressos!");
    // With the flag at its default, the error is shown in a dialog and the flow ends by Abort,
    // which carries no text for the caller.
    EXPECT_THROW(form_->reportarErro(texto), Abort);
    ASSERT_EQ(dialogos->shown().size(), 1u);
    EXPECT_EQ(dialogos->shown().front().kind, ui::MessageKind::Error);
    EXPECT_EQ(dialogos->shown().front().text, texto);

    form_->ImpressaoBoletoPelaTelaTituloReceber = true;
    // In the other mode the caller gets the text in the exception. Abort is caught ahead of Error
    // so that the two modes are told apart whatever the relation between the two classes, and a
    // plain return is a failure too.
    try {
        form_->reportarErro(texto);
        ADD_FAILURE() << "no error";
    } catch (const Abort&) {
        ADD_FAILURE() << "silent abort";
    } catch (const Error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), texto);
    }
    // Still the one dialog of the first mode: the second call showed none.
    EXPECT_EQ(dialogos->shown().size(), 1u);
}

TEST_P(SlipForm, FillsTheTitlesOfARunEachFromTheDesignedState)
{
    chave(9, {8101, 8102});
    // The order is query, then parameters, then PrepararTitulo and PreencherBoleto for the current
    // row. The last two are repeated for each title of the run.
    abreConsultaBoleto(form_->Q_Impressao_Boleto_Laser, form_->sql_boleto_laser.split('\n'), "A", 0, QDate(2025, 3, 1));
    form_->abreParametrosBoleto();
    db::Query& q = form_->Q_Impressao_Boleto_Laser;
    ASSERT_EQ(q.fieldByName("SEQUENCIAL_TITULO_RECEBER").asInteger(), 8101);
    form_->PrepararTitulo(q.fieldByName("NUMERO_TITULO_BANCO").asString());
    ResultadoBoleto r = form_->PreencherBoleto();
    // A reference to the form's own component, so after the second fill it shows the second title.
    // The result r is a value and has to be assigned again.
    const TgbTitulo& t = form_->gbBoleto;
    EXPECT_EQ(t.Cedente.ContaBancaria.CodigoAgencia(), "1234");
    EXPECT_EQ(form_->V_PostoAgencia, "07");
    // Six fields parted by bars. This title has just the first two, so four stay empty; the second
    // title below fills all six.
    EXPECT_EQ(form_->V_DadosAgenciaBoleto, "1234|5||||");
    // The form keeps the observation with its marker; the replaced text goes into the instruction
    // lines of the result, where the marker has become note 501.
    EXPECT_EQ(form_->V_ObservacaoBoleto, "Obs do banco <numero nota>.");
    EXPECT_EQ(r.linhasInstrucao.value(0), "Obs do banco 501.");
    EXPECT_EQ(t.NossoNumero(), "1234567");
    EXPECT_EQ(t.ImprimeComprovanteEntrega, aSim);
    EXPECT_EQ(t.DescontoAbatimento, Currency::fromCents(875));
    EXPECT_EQ(t.ValorMoraJuros, Currency::fromCents(1500));   // METODO_C: 1,5% of 1000
    EXPECT_FALSE(r.linhaDigitavel.isEmpty());
    // The agency look-up is closed again once the title is filled.
    EXPECT_FALSE(form_->Q_AgenciaBoleto.active());

    q.next();
    ASSERT_EQ(q.fieldByName("SEQUENCIAL_TITULO_RECEBER").asInteger(), 8102);
    form_->PrepararTitulo(q.fieldByName("NUMERO_TITULO_BANCO").asString());
    r = form_->PreencherBoleto();
    // Invalid after creation, the value is set by this title, while the account's bank checked
    // below remains 341.
    EXPECT_EQ(form_->Banco_Correspondente.toDouble(), 104);
    EXPECT_EQ(form_->V_DadosAgenciaBoleto, "4321|0|0001|9|33333|3");
    EXPECT_EQ(form_->V_ObservacaoBoleto, "Obs da conta <codigo cliente>.");
    EXPECT_EQ(r.linhasInstrucao.value(0), "Obs da conta 8102.");
    EXPECT_EQ(t.SacadoAvalista.Nome(), "AVALISTA");
    EXPECT_EQ(t.Cedente.ContaBancaria.Banco.Codigo(), "341");
    EXPECT_EQ(t.Sacado.TipoInscricao, tiPessoaFisica);
}

// Makes the look-ups that read a column fail: the column takes another name.
void renomeiaColunaBoleto(const db::Database& banco, const char* esquema, const char* tabela, const char* coluna)
{
    // The table name depends on the backend, hence physicalName. The second argument fills both
    // places of %2, so NUMERO_PEDIDO becomes NUMERO_PEDIDO_ANTIGA.
    banco.execNative(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %2_ANTIGA")
                         .arg(db::physicalName(QLatin1String(esquema), QLatin1String(tabela), banco.backend()), QLatin1String(coluna)));
}

TEST_P(SlipForm, MarkerLookUpsOnTheDatabase)
{
    FontesBoletoBanco fontes(db());
    CamposValores semNota;
    // The title's key is the one field given; the note, order and client numbers in the results
    // are all found from it.
    semNota.definir("SEQUENCIAL_TITULO_RECEBER", 8107.0);
    CamposValores comNota;
    comNota.definir("SEQUENCIAL_TITULO_RECEBER", 8101.0);
    const QString observacao = QStringLiteral("NF <numero nota> PED <numero pedido> CLI <codigo cliente>.");
    // a relation without a note: the note's marker goes empty
    EXPECT_EQ(MarcadoresBoleto(semNota, fontes, 0, 0).substituir(observacao), "NF  PED 9001 CLI 8101.");
    EXPECT_EQ(MarcadoresBoleto(comNota, fontes, 0, 0).substituir(observacao), "NF 501 PED 9001 CLI 8101.");

    // the order's look-up fails: its marker stays, the others are replaced
    renomeiaColunaBoleto(db(), "KAVRO_VEN", "PEDIDO", "NUMERO_PEDIDO");
    // The same sources object found order 9001 just before, so the marker left in place also shows
    // that the earlier answer is not reused. A failed look-up keeps the marker, whereas a look-up
    // without a result empties it.
    EXPECT_EQ(MarcadoresBoleto(comNota, fontes, 0, 0).substituir(observacao), "NF 501 PED <numero pedido> CLI 8101.");
}

TEST_P(SlipForm, AFailingMarkerLookUpLeavesTheSlipObservationAsItStood)
{
    chave(9, {8101});
    abreConsultaBoleto(form_->Q_Impressao_Boleto_Laser, form_->sql_boleto_laser.split('\n'), "A", 0, QDate(2025, 3, 1));
    form_->abreParametrosBoleto();
    db::Query& q = form_->Q_Impressao_Boleto_Laser;
    ASSERT_EQ(q.fieldByName("SEQUENCIAL_TITULO_RECEBER").asInteger(), 8101);
    form_->PrepararTitulo(q.fieldByName("NUMERO_TITULO_BANCO").asString());
    // Renamed after the slip query is open and the title prepared, so the failure falls inside
    // PreencherBoleto, in the look-up of the note number.
    renomeiaColunaBoleto(db(), "KAVRO_MAT", "NOTA_SAIDA", "NOTA_SAIDA");
    const ResultadoBoleto r = form_->PreencherBoleto();
    EXPECT_EQ(form_->V_ObservacaoBoleto, "Obs do banco <numero nota>.");
    EXPECT_EQ(r.observacaoSubstituida, "Obs do banco <numero nota>.");
    EXPECT_EQ(r.linhasInstrucao.value(0), "Obs do banco <numero nota>.");
    // The failure stays confined to the observation: the fill still runs to its end and gives the
    // typed line.
    EXPECT_FALSE(r.linhaDigitavel.isEmpty());
}

TEST_P(SlipForm, QueryVariantFollowsTheDrivingManagersTabs)
{
    EXPECT_EQ(&form_->sqlVarianteBoleto(), &form_->sql_boleto_laser) << "no manager drives the form";
    // Either of the two flags is enough to choose the loose variant; the laser one needs both off.
    const struct {
        bool nfe, nfse, avulso;
    } casos[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const auto& c : casos) {
        form_->gerenciador = GerenciadorBoleto{{}, c.nfe, c.nfse};
        // Addresses are compared, so the method must return the form's own member and not a copy
        // with the same text.
        EXPECT_EQ(&form_->sqlVarianteBoleto(), c.avulso ? &form_->sql_boleto_avulso : &form_->sql_boleto_laser)
            << c.nfe << c.nfse;
    }
}

TEST_P(SlipForm, ManagersMakeTheFormThroughItsFactory)
{
    // Installs the maker that criaImpressaoBoleto calls, so the caller needs just the interface
    // and not the form's class.
    instalaImpressaoBoletoFormulario();
    std::unique_ptr<IF_eDocImpressaoBoleto> f = criaImpressaoBoleto();
    ASSERT_TRUE(f);
    // The caller sets this global pointer itself, but the form's destruction clears it, as checked
    // after the reset, so no dangling pointer is left.
    F_eDocImpressaoBoleto = f.get();
    f->SetEnviaBoletoApenasSeNaoExistir(1);
    EXPECT_EQ(f->EnviaBoletoApenasSeNaoExistir(), 1);
    EXPECT_EQ(f->form().windowTitle(), "Detalhe Nota Faturada");
    EXPECT_EQ(f->Imprimir, 1);
    f.reset();
    EXPECT_EQ(F_eDocImpressaoBoleto, nullptr);
    // The maker is shared by the whole process; an empty one is put back so that later tests don't
    // inherit it.
    instalaImpressaoBoleto({});
}

TEST_P(SlipForm, DuplicataRowsOfThePermittedCompaniesInOrder)
{
    // Two keys give four rows: 8104 comes in through note 501, which it shares with both keys, and
    // 8107 through order 9001, which it shares with 8101.
    chave(8, {8101, 8103});
    db::Query& d = form_->Q_Duplicata();
    d.open();
    QStringList linhasLidas;
    for (d.first(); !d.eof(); d.next())
        linhasLidas << QStringList{d.fieldByName("sequencial_titulo_receber").asString(), d.fieldByName("numero_fatura").asString(),
                                   d.fieldByName("valor_duplicata").asString(), d.fieldByName("data_vencimento").asDate().toString("dd/MM/yyyy")}
                           .join('|');
    // the note's own titles of any kind (the settled one too) and the order's title of a relation
    // without note (the note's total); the note of company 83 left out
    EXPECT_EQ(linhasLidas, (QStringList{"8101|501|1000|10/03/2025", "8103|501|300|20/03/2025", "8104|501|400|21/03/2025",
                                           "8107|501|1800|10/04/2025"}));
    // The loop above left the query at its end, so the row has to be found again before its fields
    // are read.
    ASSERT_TRUE(d.locate("sequencial_titulo_receber", 8101));
    EXPECT_EQ(d.fieldByName("cnpj").asString(), "12.345.678/0001-95");
    EXPECT_EQ(d.fieldByName("valor_extenso").asString(), "**mil reais**");
    EXPECT_EQ(d.fieldByName("empresa").asString(), "FRIGORIFICO MODELO SA");
    EXPECT_EQ(d.fieldByName("endereco_empresa").asString(), "RUA A, 10");
    EXPECT_EQ(d.fieldByName("cidade_fone_empresa").asString(), "GOIANIA-GO             Fone 62 3333-0000");
    EXPECT_EQ(d.fieldByName("cnpj_Insc_empresa").asString(), "Insc. CNPJ: 12345678000195             Insc. Est.: 10.123.456-7");
    EXPECT_EQ(d.fieldByName("Mensagem").asString(),
              "Reconheço (cemos) a exatidão desta DUPLICATA DE VENDA MERCANTIL, na importância acima que pagarei à "
              "FRIGORIFICO MODELO SA., ou à sua ordem na praça e vencimento acima indicados.");
}

TEST_P(SlipForm, DuplicataIsShownInThePreview)
{
    chave(8, {8101});
    bool mostrado = false;
    // The answer must be registered before the dialog runs. It takes the place of the user,
    // records that the preview came up and closes it with 0.
    dialogos->answerDialog<framework::TF_Preview>([&](framework::TF_Preview&) {
        mostrado = true;
        return 0;
    });
    form_->mostraDuplicata();
    EXPECT_TRUE(mostrado);
    ASSERT_EQ(dialogos->dialogsRun().size(), 1u);
    EXPECT_EQ(dialogos->dialogsRun().front().className, "kavro::framework::TF_Preview");
}

TEST_P(SlipForm, DuplicataReportHasTwoCopiesAPage)
{
    chave(8, {8101});
    // The report works on the form's own query, which is not opened here as it is in the row test.
    RelatorioDuplicata relatorio(form_->Q_Duplicata());
    report::Report& r = relatorio.ppRpDuplicata();
    EXPECT_EQ(r.page.margins, QMarginsF(6.35, 6.35, 6.35, 6.35));
    ASSERT_EQ(r.details().size(), 1u);
    EXPECT_DOUBLE_EQ(r.details().front()->height, 278.871);
    const report::Document doc = r.layout();
    // One page per row: 8101 alone brings in the other titles of note 501 and the one of its
    // order, the same four rows as in the row test.
    ASSERT_EQ(doc.pageCount(), 4);
    const QStringList textos = doc.pages.front().texts();
    EXPECT_EQ(textos.count("1ª Via"), 1);
    EXPECT_EQ(textos.count("2ª Via"), 1);
    // The list counts whole texts, so the name inside the long message is not included: the
    // company stands twice on each of the two copies.
    EXPECT_EQ(textos.count("FRIGORIFICO MODELO SA"), 4);
    EXPECT_EQ(textos.count("**mil reais**"), 2);
    EXPECT_EQ(textos.count("1.000,00"), 2);
    // The total of the note, beside the title's own 1.000,00, once on each copy.
    EXPECT_EQ(textos.count("1.800,00"), 2);
    EXPECT_EQ(textos.count("10/03/2025"), 2);
    EXPECT_EQ(textos.count("D U P L I C A T A"), 2);

    // The layout checks above have already run; only the reading of the PDF depends on this tool.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // kept in the tests' output folder for a look
    const QString pasta = QStringLiteral(KAVRO_BINARY_DIR "/test-output/boletos");
    QDir().mkpath(pasta);
    // One name per backend, so that the runs don't overwrite each other's file.
    const QString pdf = pasta + (isPostgres() ? QStringLiteral("/duplicata-pg.pdf") : QStringLiteral("/duplicata.pdf"));
    // A file left by an earlier run must not be read in place of the new one.
    QFile::remove(pdf);
    ASSERT_TRUE(report::writePdf(doc, pdf));
    const QString texto = textoPdfBoleto(pdf);
    // Here the count is over the text of the whole document: four pages with one of each copy.
    EXPECT_EQ(texto.count("1ª Via"), 4);
    EXPECT_EQ(texto.count("2ª Via"), 4);
    EXPECT_TRUE(texto.contains("**mil reais**"));
    EXPECT_TRUE(texto.contains("Reconheço (cemos) a exatidão desta DUPLICATA DE VENDA MERCANTIL"));
}

// TEST_P only registers patterns; the suite has to be instantiated with its parameters for any of
// the tests above to run.
KAVRO_DB_TEST_SUITE(SlipForm);

} // namespace
} // namespace kavro::banking::boletos::testes
