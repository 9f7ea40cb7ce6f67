// The freight letter of the trip's CT-e: first prints with their record, the reprint control by the
// users of Parametros_Usuario_2via (the question, "Modo Rascunho.", the void watermark), the CT-e the
// print skips, the letter's texts by the CIOT registration, its PDF, the inbound invoices of printed
// letters and the trip's fuelling orders.
#include "EdocTestSupport.h"
#include "GerenciadorDocumentosTeste.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "edoc/motor/ConsultasCTe.h"
#include "edoc/papeis/CartaFreteEdoc.h"
#include "framework/widgets/FormFactory.h"
#include "printing/IImpressaoDocumentos.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/report/Elements.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using SaidaCartaFrete = SaidaPapelTeste;

// Runs CartaFreteEdoc with its surroundings replaced by recorders: the selection comes from
// selecionados_, the reprint answer from resposta_, and documents, questions and button changes
// are gathered in lists. carta_ lives through the whole test, so state kept between two prints
// would show.
class CartaFreteEdocDb : public GerenciadorDocumentosDb {
protected:
    void SetUp() override
    {
        GerenciadorDocumentosDb::SetUp();
        if (IsSkipped())
            return;
        preparaViagemCartaFreteTeste([this](const char* sql) { exec(sql); });
        // CT-e 11 and 12 are authorised in the normal form, 13 is in P in form 5 (contingency), 14
        // is in P in the normal form, and 15 is authorised with a CIOT registration. The tests
        // rely on these roles by id.
        cte(11, "A", 1);
        cte(12, "A", 1);
        cte(13, "P", 5);
        cte(14, "P", 1);
        cte(15, "A", 1, "123456789012");
        // Makes letter 12 the one already printed. Record 900 is the baseline of the counts, so
        // emissoes(12) starts at 1 and tests that clean up must leave this row alone.
        exec("INSERT INTO KAVRO_FIS.CTE_CARTA_FRETE_EMISSAO (ID_CTE_CARTA_FRETE_EMISSAO, ID_CTE_CARTA_FRETE, USUARIO, DATA)"
             " VALUES (900, 12, 'MARIA', '2026-12-01 08:00:00')");
        ContextoCartaFreteEdoc c;
        // Fills list 1 again from selecionados_ at each call and opens a new query on it. The
        // caller gets a plain pointer while the fixture stays the owner, so the pointer is good
        // only until the next selection or TearDown.
        c.selecionarCTe = [this] {
            core::limpaClausulaIn(1);
            for (const QVariant& id : selecionados_)
                core::insereClausulaIn(1, id.toDouble());
            selecao_ = std::make_unique<db::Query>(db());
            selecao_->sql() = edoc::sqlCTeSelecionado();
            selecao_->open();
            return selecao_.get();
        };
        c.saida = [this](report::Document d, bool naImpressora) { saidas_.push_back({std::move(d), naImpressora}); };
        // The answer has three values: nullopt is No, true is a reprint in draft and false a
        // reprint for real. The question's text is kept even when the answer is No.
        c.pergunta = [this](const QString& texto) {
            perguntas_ << texto;
            return resposta_;
        };
        c.habilitaBotoes = [this](bool ligar) { botoes_ << ligar; };
        carta_ = std::make_unique<edoc::CartaFreteEdoc>(std::move(c));
    }
    void TearDown() override
    {
        // The letter goes first and then the query, both before the base takes down its own part.
        // Resetting an empty pointer does nothing, so this also holds when SetUp stopped at a
        // skip.
        carta_.reset();
        selecao_.reset();
        GerenciadorDocumentosDb::TearDown();
    }
    using ContextoCartaFreteEdoc = edoc::ContextoCartaFreteEdoc;

    void cte(int id, const char* situacao, int forma, const char* ciot = nullptr)
    {
        insereCTeCartaFreteTeste([this](const char* sql) { exec(sql); }, id, situacao, forma, ciot);
    }
    // Counts the print records by the letter's id, which here equals the CT-e's id. The number
    // shown to the user is another one: letter 12 appears as 112 in the reprint question.
    int emissoes(int carta)
    {
        return contagem(QStringLiteral("SELECT COUNT(1) FROM KAVRO_FIS.CTE_CARTA_FRETE_EMISSAO WHERE ID_CTE_CARTA_FRETE = %1").arg(carta));
    }
    // Puts JOAO, the user these tests print as, on the list. A listed user is asked about a
    // reprint; one who is not listed gets the void copy without a question.
    void usuarioLista() { exec("INSERT INTO KAVRO_FIS.PARAMETROS_USUARIO_2VIA (USUARIO) VALUES ('JOAO')"); }
    // Clears the documents and questions of the print before, so the checks after it speak of this
    // print alone. botoes_ is not cleared and goes on growing over the test.
    void imprime(const QVariantList& ids)
    {
        selecionados_ = ids;
        saidas_.clear();
        perguntas_.clear();
        carta_->imprimeCartaFrete(true);
    }

    QVariantList selecionados_;
    std::unique_ptr<db::Query> selecao_;
    std::vector<SaidaCartaFrete> saidas_;
    QStringList perguntas_;
    // Empty by default, so a test that does not set it answers No to a reprint.
    std::optional<bool> resposta_;
    QList<bool> botoes_;
    std::unique_ptr<edoc::CartaFreteEdoc> carta_;
};

TEST_P(CartaFreteEdocDb, ANeverPrintedLetterPrintsWithItsRecordThenThePrintedOneIsAskedAbout)
{
    usuarioLista();
    ui::ScopedScriptedDialogs dialogs;
    // Letter 11 has no record and prints at once. Letter 12 has record 900, so the question comes
    // up, and the default No leaves the count of 12 at 1 while 11 goes from 0 to 1.
    imprime({11, 12});
    ASSERT_EQ(saidas_.size(), 1u) << "answered No: the second letter prints nothing";
    EXPECT_TRUE(saidas_[0].naImpressora);
    EXPECT_FALSE(saidas_[0].texto().contains(QStringLiteral("Sem Valor")));
    EXPECT_TRUE(saidas_[0].texto().contains(QStringLiteral("232612112223330001815700100000011")));
    EXPECT_EQ(emissoes(11), 1);
    EXPECT_EQ(emissoes(12), 1);
    EXPECT_EQ(perguntas_, QStringList{QStringLiteral("Carta Frete  Nº [112] já impressa.\rDeseja reimprimir?")});
    EXPECT_EQ(valor("SELECT USUARIO FROM KAVRO_FIS.CTE_CARTA_FRETE_EMISSAO WHERE ID_CTE_CARTA_FRETE = 11").toString(), QStringLiteral("JOAO"));
    // Exactly two changes for the whole run: the buttons go off at the start and come on at the
    // end, not once per letter.
    EXPECT_EQ(botoes_, (QList<bool>{false, true}));
}

TEST_P(CartaFreteEdocDb, TheReprintByUserAndAnswer)
{
    // `registros` is the number of print records added by the case, on top of record 900. Only a
    // reprint for real adds one; a draft prints the same void copy that an unlisted user gets.
    struct Caso {
        const char* nome;
        bool listado;
        std::optional<bool> resposta;   // nullopt: No; true: "Modo Rascunho." ticked
        bool imprime;
        bool marcaDagua;
        int registros;
        bool pergunta;
    } const casos[] = {
        {"not listed", false, std::nullopt, true, true, 0, false},
        {"listed, No", true, std::nullopt, false, false, 0, true},
        {"listed, Yes in draft", true, true, true, true, 0, true},
        {"listed, Yes for real", true, false, true, false, 1, true},
    };
    ui::ScopedScriptedDialogs dialogs;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM KAVRO_FIS.PARAMETROS_USUARIO_2VIA");
        // Removes what the case before recorded but keeps record 900. Without that row letter 12
        // would count as never printed and come out with no question and no watermark.
        exec("DELETE FROM KAVRO_FIS.CTE_CARTA_FRETE_EMISSAO WHERE ID_CTE_CARTA_FRETE = 12 AND ID_CTE_CARTA_FRETE_EMISSAO <> 900");
        if (c.listado)
            usuarioLista();
        resposta_ = c.resposta;
        imprime({12});
        // Has to be an ASSERT, because the next check reads saidas_[0].
        ASSERT_EQ(saidas_.size(), c.imprime ? 1u : 0u);
        if (c.imprime) {
            // The page carries three copies of the letter and each has its own mark, so a void
            // print has the text three times.
            EXPECT_EQ(saidas_[0].texto().count(QStringLiteral("Sem Valor")), c.marcaDagua ? 3 : 0);
        }
        EXPECT_EQ(emissoes(12), 1 + c.registros);
        EXPECT_EQ(perguntas_.size(), c.pergunta ? 1 : 0);
    }
}

TEST_P(CartaFreteEdocDb, TheFirstPrintAfterAWatermarkedOneHasNoWatermark)
{
    ui::ScopedScriptedDialogs dialogs;
    // JOAO is not on the list here, so letter 12 prints void without a question. Letter 11 then
    // goes through the same carta_ object and must come out unmarked, which fails if the mark
    // stays set from one print to the next.
    imprime({12});
    ASSERT_EQ(saidas_.size(), 1u);
    EXPECT_TRUE(saidas_[0].texto().contains(QStringLiteral("Sem Valor")));
    imprime({11});
    ASSERT_EQ(saidas_.size(), 1u);
    EXPECT_FALSE(saidas_[0].texto().contains(QStringLiteral("Sem Valor")));
}

TEST_P(CartaFreteEdocDb, AProcessingCTeInContingencyPrintsAndOneInNormalFormIsSkippedWithItsWarning)
{
    ui::ScopedScriptedDialogs dialogs;
    // Both are in P, and the form of emission decides: 13, in form 5, prints and gets its record,
    // while 14, in the normal form, is passed over with the warning. The skipped one does not stop
    // the run.
    imprime({13, 14});
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("O CT-e 14 Não esta com situação Autorizada! Por favor Verifique.")});
    ASSERT_EQ(saidas_.size(), 1u);
    EXPECT_EQ(emissoes(13), 1);
    EXPECT_EQ(emissoes(14), 0);

    selecionados_ = {};
    // An empty selection ends in Abort, not in a quiet return. The buttons were already off by
    // then, so the last check makes sure that leaving by exception turns them on again.
    EXPECT_THROW(carta_->imprimeCartaFrete(false), Abort);
    EXPECT_EQ(dialogs.texts().back(), QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"));
    EXPECT_EQ(botoes_.back(), true) << "the buttons are on again after the abort";
}

TEST_P(CartaFreteEdocDb, ACIOTRegistrationGivesTheContractTextsWhateverTheHeaderParameter)
{
    // The text function is checked by itself before any print: a registration gives the contract
    // title and the same notice in memo1 and memo3, an empty one gives "CARTA FRETE" and no road
    // transport line.
    const edoc::TextosCartaFrete ciot = edoc::textosCartaFrete(QStringLiteral("123456789012"));
    EXPECT_EQ(ciot.memo1, QStringLiteral("A T E N Ç Ã O\nNÃO NEGOGIAVEL EM POSTOS DE COMBUSTÍVEIS\nREGISTRO NO CIOT: 123456789012"));
    EXPECT_EQ(ciot.memo3, ciot.memo1);
    EXPECT_EQ(ciot.titulo, QStringLiteral("CONTRATO DE TRANSPORTES"));
    EXPECT_EQ(ciot.rodoviario, QStringLiteral("RODOVIÁRIO DE BENS"));
    const edoc::TextosCartaFrete sem = edoc::textosCartaFrete(QString());
    EXPECT_EQ(sem.titulo, QStringLiteral("CARTA FRETE"));
    EXPECT_TRUE(sem.rodoviario.isEmpty());
    EXPECT_EQ(sem.memo3, QStringLiteral("A T E N Ç Ã O\nNÃO VALE PARA RECEBIMENTO DE FRETE"));

    ui::ScopedScriptedDialogs dialogs;
    for (int retirar : {0, 1}) {
        SCOPED_TRACE(retirar);
        // The parameter row is made again on each turn so that only one value of
        // RETIRAR_CABECALHO_CARTA_FRETE is in force for carrier 701.
        exec("DELETE FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = 9");
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, SEQUENCIAL_TRANSPORTADORA, RETIRAR_CABECALHO_CARTA_FRETE)"
                            " VALUES (9, 701, %1)")
                 .arg(retirar));
        EXPECT_EQ(edoc::verificaRetirarCabecalhoCartaFrete(701), retirar == 1);
        // Keeps letter 15 a first print on both turns. JOAO is not listed, so with the record of
        // the first turn left in place the second would be a void reprint.
        exec("DELETE FROM KAVRO_FIS.CTE_CARTA_FRETE_EMISSAO WHERE ID_CTE_CARTA_FRETE = 15");
        imprime({15});
        ASSERT_EQ(saidas_.size(), 1u);
        const QString texto = saidas_[0].texto();
        EXPECT_TRUE(texto.contains(QStringLiteral("REGISTRO NO CIOT: 123456789012")));
        EXPECT_FALSE(texto.contains(QStringLiteral("VALIDO PARA TROCA EM POSTOS DE COMBUSTÍVEIS")));
        // with the header rule the contract label is hidden and the issuer blocks show by the registration
        EXPECT_EQ(texto.contains(QStringLiteral("CONTRATO DE TRANSPORTES")), retirar == 0);
        EXPECT_TRUE(texto.contains(QStringLiteral("Transportes do Frigorífico")));
    }
}

TEST_P(CartaFreteEdocDb, ThePdfHoldsTheBalanceAndTheWatermarkOnlyOnVoidCopies)
{
    // Reading the PDF back needs the external pdftotext program, so a machine without it skips the
    // test instead of failing it.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    ui::ScopedScriptedDialogs dialogs;
    imprime({11});
    ASSERT_EQ(saidas_.size(), 1u);
    const QString valido = textoDoPdf(saidas_[0].documento);
    EXPECT_TRUE(valido.contains(QStringLiteral("Saldo a Receber")));
    // 1,000.00 - 30 - 5 - 100 - 20 - 15 - 10
    EXPECT_TRUE(valido.contains(QStringLiteral("820,00")));
    EXPECT_FALSE(valido.contains(QStringLiteral("Sem Valor")));
    // Letter 12 already has its record and the user is not listed, so this print is the void one
    // to set against the valid letter 11.
    imprime({12});
    ASSERT_EQ(saidas_.size(), 1u);
    const QString anulado = textoDoPdf(saidas_[0].documento);
    EXPECT_EQ(anulado.count(QStringLiteral("Sem Valor")), 3);
    EXPECT_EQ(saidas_[0].documento.pageCount(), 1) << "three copies on one A4 page";
}

TEST_P(CartaFreteEdocDb, AFirstPrintMakesItsInboundInvoiceAndAReprintAlreadyOnOneMakesNone)
{
    usuarioLista();
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, SEQUENCIAL_CARTA_FRETE) VALUES (800, 1, 12)");
    ui::ScopedScriptedDialogs dialogs;
    // False means Yes without draft, so letter 12 is reprinted for real and is a candidate for an
    // inbound invoice together with 11.
    resposta_ = false;
    imprime({11, 12});
    // Works on the letters of the print just made, which carta_ remembers, so it has to follow
    // imprime(). Letter 11 gets its invoice, while 12 is already on invoice 800 and its count
    // stays at 1.
    carta_->geraNotaEntradaCartaFrete();
    EXPECT_EQ(contagem("SELECT COUNT(1) FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_CARTA_FRETE = 11"), 1);
    EXPECT_EQ(contagem("SELECT COUNT(1) FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_CARTA_FRETE = 12"), 1);
    // a reprinted letter not yet on one gets it
    exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 800");
    imprime({12});
    carta_->geraNotaEntradaCartaFrete();
    EXPECT_EQ(contagem("SELECT COUNT(1) FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_CARTA_FRETE = 12"), 1);
}

TEST_P(CartaFreteEdocDb, TheFuellingOrdersLeaveOutTheCancelledAndThoseOnAnInboundInvoice)
{
    exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CIDADE, UF) VALUES (50, 'Posto Estrada', 'Caucaia', 'CE')");
    exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, CPF) VALUES (60, 'Antônio Motorista', '98765432100')");
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_MOTORISTA (ID_CTE_VIAGEM, ORDEM, CODIGO_FUNCIONARIO) VALUES (1, 1, 60)");
    // Four orders of the same trip: 301 with 350 litres, 302 to fill the tank, 303 already on
    // inbound invoice 777 and 304 cancelled. Only the first two may come back.
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, ID_CTE_VIAGEM, CODIGO_ORDEM_ABASTECIMENTO, CODIGO_FORNECEDOR,"
         " QUANTIDADE, COMPLETAR_TANQUE) VALUES (1, 1, 301, 50, 350, 0)");
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, ID_CTE_VIAGEM, CODIGO_ORDEM_ABASTECIMENTO, CODIGO_FORNECEDOR,"
         " QUANTIDADE, COMPLETAR_TANQUE) VALUES (2, 1, 302, 50, 0, 1)");
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, ID_CTE_VIAGEM, CODIGO_ORDEM_ABASTECIMENTO, QUANTIDADE,"
         " SEQUENCIAL_NOTA_ENTRADA) VALUES (3, 1, 303, 100, 777)");
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, ID_CTE_VIAGEM, CODIGO_ORDEM_ABASTECIMENTO, QUANTIDADE,"
         " DATA_CANCELAMENTO, USUARIO_CANCELAMENTO) VALUES (4, 1, 304, 100, '2026-12-01 08:00:00', 'MARIA')");
    // The query is first tried by itself, with CT-e 11 put straight into list 5. The print further
    // down starts from selecionados_ instead.
    core::insereClausulaIn(5, 11.0);
    db::Query q(db());
    q.sql() = edoc::sqlAbastecimentoViagem();
    edoc::preparaAbastecimentoViagem(q);
    q.open();
    QStringList linhas;
    // Joins the four fields of each row into one line so that order, text and parity are compared
    // together. PAG_PAR_IMPAR goes 1 for the first order and 0 for the second, and a full tank
    // replaces the quantity "350,00 LITROS" with "COMPLETAR O TANQUE".
    for (; !q.eof(); q.next())
        linhas << q.fieldByName(QStringLiteral("codigo_ordem_abastecimento")).asString() + QLatin1Char(' ')
                      + q.fieldByName(QStringLiteral("quantidade_texto")).asString() + QLatin1Char(' ')
                      + q.fieldByName(QStringLiteral("PAG_PAR_IMPAR")).asString() + QLatin1Char(' ')
                      + q.fieldByName(QStringLiteral("motorista_texto")).asString();
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("301 350,00 LITROS 1 Motorista: Antônio Motorista"),
                                   QStringLiteral("302 COMPLETAR O TANQUE 0 Motorista: Antônio Motorista")}));

    ui::ScopedScriptedDialogs dialogs;
    selecionados_ = {11};
    carta_->previewAbastecimentoViagem(false);
    ASSERT_EQ(saidas_.size(), 1u);
    EXPECT_FALSE(saidas_[0].naImpressora);
    EXPECT_EQ(saidas_[0].documento.pageCount(), 1);
    // the divider under the first order only
    int divisorias = 0;
    // get_if gives null for drawing commands of another kind, so only line items are looked at,
    // and the dashed style picks out the divider.
    for (const report::DrawCommand& c : saidas_[0].documento.pages[0].commands)
        if (const auto* l = std::get_if<report::LineItem>(&c); l && l->style == Qt::DashLine)
            ++divisorias;
    EXPECT_EQ(divisorias, 1);
    selecionados_ = {};
    // With nothing selected the user gets a message and the call returns normally. That differs
    // from the letter's own print, which ends in Abort.
    carta_->previewAbastecimentoViagem(true);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Não foi Encontrado Dados para a Impressão!")});
}

TEST_P(CartaFreteEdocDb, TheManagersReprintQuestionGoesThroughTheDialogServiceWithTheDraftBoxTicked)
{
    auto g = gerenciadorNativo(1);
    ui::ScopedScriptedDialogs dialogs;
    QString titulo;
    bool marcadaNoInicio = false;
    // Two answers are set up for the same dialog and are used in order: this one accepts with the
    // draft box unticked, the next one rejects.
    dialogs.answerDialog(QStringLiteral("PerguntaReimpressaoCartaFrete"), [&](QDialog& d) {
        titulo = d.windowTitle();
        auto* rascunho = d.findChild<QCheckBox*>(QStringLiteral("chkModoRascunho"));
        marcadaNoInicio = rascunho && rascunho->isChecked() && rascunho->text() == QStringLiteral("Modo Rascunho.");
        rascunho->setChecked(false);
        return int(QDialog::Accepted);
    });
    dialogs.answerDialog(QStringLiteral("PerguntaReimpressaoCartaFrete"), [&](QDialog&) { return int(QDialog::Rejected); });
    // Compares an optional with false, so an empty optional would not pass: the result must be a
    // Yes for real, the value that SetUp's `pergunta` also uses. The rejected dialog below must
    // give nullopt.
    EXPECT_EQ(g->form()->perguntaReimpressaoCartaFrete(QStringLiteral("Carta Frete  Nº [112] já impressa.\rDeseja reimprimir?")), false);
    EXPECT_EQ(titulo, QStringLiteral("Reimpressão de Carta frete"));
    EXPECT_TRUE(marcadaNoInicio);
    EXPECT_EQ(g->form()->perguntaReimpressaoCartaFrete(QStringLiteral("x")), std::nullopt);
}

TEST_P(CartaFreteEdocDb, TheCTeTabsDocumentsOpenTheDialogThenMakeTheLettersInboundInvoices)
{
    QStringList chave16;
    // While this object lives, the manager gets the recording form in place of the real printing
    // form. The form writes into chave16, which is declared first and so outlives it.
    framework::ScopedFormFactory<printing::IeDocImpressaoDocumentos> fabrica(
        [&](QWidget*) { return std::make_unique<DocumentosCTeGravados>(chave16); });
    core::insereClausulaIn(15, 11.0);
    ui::ScopedScriptedDialogs dialogs;
    int impressas = 0;
    // Runs inside gerenciarCTe(), at the point where the window would wait for the user. The cast
    // depends on the dialog name matching the native manager form.
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
        f.saidaConferencia = [&](report::Document, bool naImpressora) { impressas += naImpressora ? 1 : 0; };
        db::Query& lista = *f.Q_Cte;
        EXPECT_TRUE(lista.locate(QStringLiteral("ID_CTE"), 11));
        // Ticks the CT-e as a user would in the grid: the row is found, put in edit mode, changed
        // and posted before the button reads it.
        lista.edit();
        lista.fieldByName(QStringLiteral("SEL")).setAsInteger(1);
        lista.post();
        f.btnDocumentosClick();
        EXPECT_TRUE(f.btnDocumentos->isEnabled());
        return 0;
    });
    // Everything set up above happens within this call. The checks that follow find the print
    // record and the inbound invoice although the test does not ask for the invoice itself, so the
    // button's own run has to make both.
    gerenciadorNativo(1)->gerenciarCTe();
    EXPECT_EQ(chave16, QStringList{QStringLiteral("11")});
    EXPECT_EQ(impressas, 1);
    EXPECT_EQ(emissoes(11), 1);
    EXPECT_EQ(contagem("SELECT COUNT(1) FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_CARTA_FRETE = 11"), 1);
}

TEST_P(CartaFreteEdocDb, TheTripsObservationsOnlyForACTeInTyping)
{
    // CT-e 16 is in typing (D) and 11 is authorised, and list 15 limits the manager to these two.
    cte(16, "D", 1);
    core::insereClausulaIn(15, 11.0);
    core::insereClausulaIn(15, 16.0);
    ui::ScopedScriptedDialogs dialogs;
    QStringList avisos;
    int observacoes = 0;
    // Counts how often the observations window opens and closes it as rejected, so nothing is
    // typed or saved through it.
    dialogs.onDialog(QStringLiteral("TF_eDocObservacao"), [&](QDialog&) {
        ++observacoes;
        return int(QDialog::Rejected);
    });
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
        db::Query& lista = *f.Q_Cte;
        // Moves to the CT-e's row before changing its mark, so the two marks can be set one by one
        // between the clicks.
        const auto marca = [&](int id, int sel) {
            lista.locate(QStringLiteral("ID_CTE"), id);
            lista.edit();
            lista.fieldByName(QStringLiteral("SEL")).setAsInteger(sel);
            lista.post();
        };
        marca(11, 0);
        marca(16, 0);
        // Three clicks in turn: nothing marked aborts with the first message, the authorised CT-e
        // 11 aborts with the second, and CT-e 16 in typing goes through to the window.
        EXPECT_THROW(f.btnObservacoesViagemClick(), Abort);
        marca(11, 1);
        EXPECT_THROW(f.btnObservacoesViagemClick(), Abort);
        marca(11, 0);
        marca(16, 1);
        f.btnObservacoesViagemClick();
        // Copied while the manager is still open, and compared after it has closed. The window
        // count of 1 shows that neither aborted click got as far as opening it.
        avisos = dialogs.texts();
        return 0;
    });
    gerenciadorNativo(1)->gerenciarCTe();
    EXPECT_EQ(avisos, (QStringList{"Selecione um conhecimento para prosseguir!",
                                   "Somente é permitido alterar observações de conhecimento de transporte em digitaçao!"}));
    EXPECT_EQ(observacoes, 1);
}

KAVRO_DB_TEST_SUITE(CartaFreteEdocDb);

} // namespace
} // namespace kavro::test
