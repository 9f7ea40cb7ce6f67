// The invoice editor's document model, access key, series and freight on both databases: what a model
// change does to the tabs and the key, the key-check panel, the series in the model's format, the
// freight rows through the freight dialog with the date question, the transport tab's lock by the
// category and the modality list by NF-e layout.
#include "CabecalhoNotaTestSupport.h"
#include "FakeEdocService.h"
#include "FakeXmlStore.h"
#include "ScopedSettings.h"
#include "xmlimport/ClienteISDM.h"

#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "platform/core/Exceptions.h"

#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

using namespace kavro;
using namespace kavro::inbound;
using kavro::test::Nota;

namespace {

// A widget that is not a page of the tab widget has index -1, for which Qt answers false, so an
// absent tab reads the same as a hidden one.
bool abaVisivelModelo(const QTabWidget* paginas, QWidget* aba)
{
    return paginas->isTabVisible(paginas->indexOf(aba));
}

// The control's own enabled state and its ancestors' up to the tab.
bool habilitadoModelo(const QWidget* w)
{
    // The window's own enabled state is left out, so the answer depends only on the widget and the
    // parents between it and the window.
    return w->isEnabledTo(w->window());
}

// Adds to the base fixture the rows these cases share: a model 06 without a series format, a
// three-digit format for model 55, and category 9202, which carries its own freight type and
// modality.
class ModeloFreteNota : public kavro::test::CabecalhoNotaDbTest {
protected:
    void SetUp() override
    {
        CabecalhoNotaDbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this test
        // the inserts below would still run.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO, ELETRONICO, FORMATO_SERIE) "
             "VALUES (9200, '06', 'NOTA FISCAL DE ENERGIA', 0, NULL)");
        // With this format a typed series 1 is stored as 001, which the series case relies on.
        exec("UPDATE KAVRO_FIS.MODELO_DOCUMENTO_EFD SET FORMATO_SERIE = '000' WHERE CODIGO = '55'");
        // Inserted before the category below, which refers to this row by its id 9201.
        exec("INSERT INTO KAVRO_MAT.MODALIDADE_TRANSPORTE (ID_MODALIDADE_TRANSPORTE, CODIGO_MODALIDADE_TRANSPORTE, DESCRICAO, "
             "UTILIZA_PLACA) VALUES (9201, '01', 'RODOVIARIO', 1)");
        // a CT-e category that fixes the freight type and the transport modality
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ID_MODELO_DOCUMENTO_EFD, FRETE, "
             "TIPO_FRETE, ID_MODALIDADE_TRANSPORTE) VALUES (9202, 'FRETE FOB', 2, 1, 'F', 9201)");
    }
    void consultaChaveDaEmpresa(int valor)
    {
        // Changes only the stored switch. An editor that is already open shows the effect once
        // configuraConsultaSefaz or a model exit runs again.
        exec(QString("UPDATE KAVRO_MAT.NOTA_ENTRADA_PARAMETROS SET CONSULTA_CHAVE_ACESSO_SEFAZ = %1 WHERE CODIGO_EMPRESA = 1").arg(valor));
    }
    // The model typed and its exit run; answers whether the exit refused it.
    static bool trocaModelo(TF_Nota_Entrada_Detalhe_Novo& e, const char* codigo)
    {
        // Setting the field does not move the focus, so the exit handler has to be called by hand
        // afterwards.
        campo(e, "CODIGO_MODELO_DOCUMENTO").setValue(QString::fromLatin1(codigo));
        try {
            e.DBEdtModeloDocumentoExit(e.DBEdtModeloDocumento);
        } catch (const Abort&) {
            // Abort is how the exit handler refuses a model. Another kind of exception is not
            // caught here and fails the test.
            return true;
        }
        return false;
    }
};

// One editor goes through the models in sequence, 57, 55, 01, 55, 06 and 55, so each step starts
// from the state the previous one left and the order matters.
TEST_P(ModeloFreteNota, AnUnknownModelIsRefusedAndAChangeSwitchesTheTransportAndEnergyTabs)
{
    // Both defaults are non-zero and differ from the values typed later, so the result shows
    // whether a field was filled from here or kept.
    exec("INSERT INTO KAVRO_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO) VALUES (1, 3, 7)");
    const int chave = insereNota({.numero = 9200, .categoria = 4});   // model 57
    altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        ASSERT_EQ(e.v_codigo_modelo_documento_old, "57");
        EXPECT_TRUE(trocaModelo(e, "99"));
        EXPECT_TRUE(mensagens().contains(QString::fromUtf8("Modelo do Documento inválido ou não cadastrado!")));
        // A refused model leaves no id behind, so the typed code cannot stay paired with the id of
        // the former model.
        EXPECT_TRUE(campo(e, "ID_MODELO_DOCUMENTO_EFD").isNull());

        // 57 -> 55: the tab goes and the freight type and modality with it
        campo(e, "TIPO_FRETE").setValue("F");
        campo(e, "CODIGO_MODALIDADE_TRANSPORTE").setValue("01");
        EXPECT_FALSE(trocaModelo(e, "55"));
        EXPECT_EQ(campo(e, "ID_MODELO_DOCUMENTO_EFD").asInteger(), 1);
        EXPECT_FALSE(abaVisivelModelo(e.PageControl2, e.tbsTransporte));
        EXPECT_TRUE(campo(e, "TIPO_FRETE").isNull());
        EXPECT_TRUE(campo(e, "CODIGO_MODALIDADE_TRANSPORTE").isNull());

        // 55 -> 01: hidden, nothing cleared
        campo(e, "TIPO_FRETE").setValue("C");
        // The freight type survives here because the move starts from 55, while the move from 57
        // above emptied it.
        EXPECT_FALSE(trocaModelo(e, "01"));
        EXPECT_FALSE(abaVisivelModelo(e.PageControl2, e.tbsTransporte));
        EXPECT_EQ(campo(e, "TIPO_FRETE").asString(), "C");

        // a reversal category shows it for any model
        e.NFeEstorno = 1;
        // The same model 55 hid the tab a few steps earlier, so the flag alone accounts for the
        // different result. It is put back to 0 so that it does not affect the energy steps.
        EXPECT_FALSE(trocaModelo(e, "55"));
        EXPECT_TRUE(abaVisivelModelo(e.PageControl2, e.tbsTransporte));
        e.NFeEstorno = 0;

        // 06: the Energia tab with the company's defaults where the invoice had 0
        campo(e, "CODIGO_TIPO_LIGACAO").setValue(0);
        // A 5 beside the 0 above shows that the defaults are applied field by field: the 0 becomes
        // 3, while the 5 stays and is not replaced by the default 7.
        campo(e, "CODIGO_GRUPO_TENSAO").setValue(5);
        EXPECT_FALSE(trocaModelo(e, "06"));
        EXPECT_TRUE(abaVisivelModelo(e.PageControl2, e.tbsEnergia));
        EXPECT_EQ(campo(e, "CODIGO_TIPO_LIGACAO").asInteger(), 3);
        EXPECT_EQ(campo(e, "CODIGO_GRUPO_TENSAO").asInteger(), 5);
        // Leaving model 06 writes 0 to both energy fields, even to the 5 that the invoice had
        // before the tab appeared.
        EXPECT_FALSE(trocaModelo(e, "55"));
        EXPECT_FALSE(abaVisivelModelo(e.PageControl2, e.tbsEnergia));
        EXPECT_EQ(campo(e, "CODIGO_TIPO_LIGACAO").asInteger(), 0);
        EXPECT_EQ(campo(e, "CODIGO_GRUPO_TENSAO").asInteger(), 0);
        e.close();
    });
}

// Each condition for the panel is switched off alone and then restored, so every hidden panel has
// a single cause.
TEST_P(ModeloFreteNota, TheKeyPanelOnlyForANewHandTypedModel55AndTheSameKeyIsCheckedOnce)
{
    consultaChaveDaEmpresa(1);
    const QString chaveNfe = QStringLiteral("35260311222333000181550010000092011000092019");
    // the key's status service, answering that the key is authorised
    test::ScopedSettings settings;
    // Both fakes are created before their address and port are read below, and they live until the
    // end of the test, so they outlast the editor that queries them.
    test::FakeEdocService edoc;
    test::FakeXmlStore loja;
    xmlimport::instalaClienteISDM();
    settings.set(QStringLiteral("xmlstore/servidor"), loja.url());
    db::Query parametros(db());
    parametros.sql() << "INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, XML_HOST, XML_PORTA, XML_GRUPO, XML_USUARIO, XML_SENHA, "
                        "EDOC_DELIMITADOR) VALUES (1, 'http://127.0.0.1', :PORTA, 'G1', 'fiscal', 'segredo', '|')";
    // The port is taken from the running fake, so it is bound as a parameter instead of being
    // written into the statement.
    parametros.paramByName("PORTA").setAsInteger(edoc.porta());
    parametros.execSql();
    xmlimport::NFeStruct autorizada;
    autorizada.chave = chaveNfe;
    autorizada.situacao = QStringLiteral("AUTORIZADA");
    loja.setRegistros({autorizada});
    nova([&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // The query switch is stored per company, so the company is set before the model exit
        // decides on the panel.
        campo(e, "CODIGO_EMPRESA").setValue(1);
        EXPECT_FALSE(trocaModelo(e, "55"));
        EXPECT_TRUE(e.DBEdit_ChaveAcessoNFe->isEnabled());
        // isVisibleTo tells whether the panel would show if the editor were shown, so the check
        // does not depend on the window being on screen.
        EXPECT_TRUE(e.PnConsultaChaveAcesso->isVisibleTo(&e));

        campo(e, "CHAVE_ACESSO_NFE").setValue(chaveNfe);
        // The flag is set to 1 before each exit. The first exit brings it to 0; the second finds
        // the key unchanged and leaves it at 1.
        for (int vez = 0; vez < 2; ++vez) {
            e.SincronizaTecnoSpeed = 1;
            e.DBEdit_ChaveAcessoNFeExit(e.DBEdit_ChaveAcessoNFe);
            EXPECT_EQ(e.SincronizaTecnoSpeed, vez == 0 ? 0 : 1) << vez;   // asked the first time only
        }
        EXPECT_EQ(e.v_ChaveAcessoNfe, chaveNfe);

        // a typed-by-import invoice, a model that is not 55, a switch off: no panel
        campo(e, "IMPORTADA").setValue(1);
        e.configuraConsultaSefaz();
        EXPECT_FALSE(e.PnConsultaChaveAcesso->isVisibleTo(&e));
        campo(e, "IMPORTADA").setValue(0);
        EXPECT_FALSE(trocaModelo(e, "57"));
        EXPECT_FALSE(e.PnConsultaChaveAcesso->isVisibleTo(&e));
        EXPECT_EQ(e.ErroChaveAcessoSefaz, "N");
        // Back to model 55, where the panel would be shown, so that the company switch is the only
        // reason left for hiding it.
        EXPECT_FALSE(trocaModelo(e, "55"));
        consultaChaveDaEmpresa(0);
        e.configuraConsultaSefaz();
        EXPECT_FALSE(e.PnConsultaChaveAcesso->isVisibleTo(&e));
        consultaChaveDaEmpresa(1);

        // an invoice the plant prints never gets an editable key, whatever the model
        campo(e, "IMPRIME_NOTA").setValue(1);
        for (const char* m : {"55", "57", "01"}) {
            EXPECT_FALSE(trocaModelo(e, m));
            EXPECT_FALSE(e.DBEdit_ChaveAcessoNFe->isEnabled()) << m;
            EXPECT_FALSE(e.PnConsultaChaveAcesso->isVisibleTo(&e)) << m;
        }
        // Cleared first, so that the disabled key below comes from model 01 and not from the
        // printing flag.
        campo(e, "IMPRIME_NOTA").setValue(0);
        EXPECT_FALSE(trocaModelo(e, "01"));   // not electronic
        EXPECT_FALSE(e.DBEdit_ChaveAcessoNFe->isEnabled());
        e.close();
    });
    // an existing invoice never shows the panel
    const int chave = insereNota({.numero = 9201});
    // The company switch is still 1 and the model is 55, so only the invoice being an existing one
    // keeps the panel away, while its key stays editable.
    altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        EXPECT_FALSE(trocaModelo(e, "55"));
        EXPECT_TRUE(e.DBEdit_ChaveAcessoNFe->isEnabled());
        EXPECT_FALSE(e.PnConsultaChaveAcesso->isVisibleTo(&e));
        e.close();
    });
}

// A closed invoice's locked header disables the panels round the key, not the key's edit: after the
// close's lock and refresh the key query panel is as the model wants it (a new NF-e keeps it, a
// paper invoice never has it).
TEST_P(ModeloFreteNota, TheKeyPanelFollowsTheModelAndNotTheLockOfAClosedInvoice)
{
    consultaChaveDaEmpresa(1);
    const struct {
        const char* modelo;
        bool painel;
    } casos[] = {{"55", true}, {"01", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        // Each case opens its own editor, so the lock applied in one does not carry over to the
        // next.
        nova([&](TF_Nota_Entrada_Detalhe_Novo& e) {
            campo(e, "CODIGO_EMPRESA").setValue(1);
            EXPECT_FALSE(trocaModelo(e, c.modelo));
            EXPECT_EQ(e.PnConsultaChaveAcesso->isVisibleTo(&e), c.painel);
            // Applies the header lock directly, without closing an invoice. The call to
            // configuraConsultaSefaz after it stands for the refresh that follows a close.
            e.ativaDesativaTela(false);
            EXPECT_FALSE(e.DBEdit_ChaveAcessoNFe->isEnabled());
            e.configuraConsultaSefaz();
            EXPECT_EQ(e.PnConsultaChaveAcesso->isVisibleTo(&e), c.painel);
            e.close();
        });
    }
}

// A series of digits is padded with zeros to the width of the format. One with a letter is kept
// unchanged and the user gets a message.
TEST_P(ModeloFreteNota, TheSeriesTakesTheModelsFormatAndASeriesWithALetterStaysAsTyped)
{
    const int chave = insereNota({.numero = 9202});   // model 55, format "000"
    altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        const struct {
            const char* digitada;
            const char* gravada;
            bool aviso;
        } casos[] = {{"1", "001", false}, {"12", "012", false}, {"A1", "A1", true}};
        for (const auto& c : casos) {
            // Clears the messages of the previous case, so that the check below sees only what
            // this exit reported.
            dialogs->clear();
            campo(e, "SERIE").setValue(QString::fromLatin1(c.digitada));
            e.DBEdit3Exit(e.DBEdit3);
            EXPECT_EQ(campo(e, "SERIE").asString(), QString::fromLatin1(c.gravada)) << c.digitada;
            EXPECT_EQ(!mensagens().isEmpty(), c.aviso) << c.digitada;
        }
        e.close();
    });
}

// Three clicks on the add button run three prepared dialogs: a same-day invoice, one of another
// day refused with No, and that one again accepted with Yes.
TEST_P(ModeloFreteNota, CarriedInvoicesAreAddedAndRemovedThroughTheDialogAskingOnlyForAnotherEntryDate)
{
    const int freteNota = insereNota({.numero = 9203, .categoria = 4, .diasEntrada = 2});
    const int mesmoDia = insereNota({.numero = 9204, .diasEntrada = 2});
    const int outroDia = insereNota({.numero = 9205, .diasEntrada = 6});
    frete.configura = [&](kavro::test::FreteQueGrava& f) {
        // One entry for each opening of the dialog, in click order. The invoice of the other day
        // appears twice because its first attempt is refused.
        f.roteiros = {{{{"SEQUENCIAL_NOTA_ENTRADA", mesmoDia}}, {}, true},
                      {{{"SEQUENCIAL_NOTA_ENTRADA", outroDia}}, {}, true},
                      {{{"SEQUENCIAL_NOTA_ENTRADA", outroDia}}, {}, true}};
    };
    liberaForm();
    altera(freteNota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // Qt ignores click() on a disabled button, so both buttons are enabled by hand before they
        // are used.
        e.b_add_frete->setEnabled(true);
        e.b_exclui_frete->setEnabled(true);
        // a transport document is saved with its freight cities
        campo(e, "ORIGEM_FRETE").setValue(3);
        campo(e, "DESTINO_FRETE").setValue(3);
        e.b_add_frete->click();
        EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
        ASSERT_EQ(e.Q_Frete_Nota.recordCount(), 1);
        EXPECT_EQ(e.Q_Frete_Nota.fieldByName("NOTA_ENTRADA").asInteger(), 9204);
        EXPECT_EQ(e.Q_Frete_Nota.fieldByName("SEQUENCIAL_NOTA_FRETE").asInteger(), freteNota);
        EXPECT_EQ(e.Q_Frete_Nota.fieldByName("VALOR_TOTAL").displayFormat, "###,###,##0.00");

        // another entry date: No drops that row only
        dialogs->answer(ui::Button::No);
        e.b_add_frete->click();
        const QString pergunta = QStringLiteral("A nota entrada 9205 a qual irá fazer o rateio possui data entrada %1 diferente da nota "
                                                "do frete %2, deseja prosseguir ?")
                                     .arg(hoje().addDays(-6).toString("dd/MM/yyyy"), hoje().addDays(-2).toString("dd/MM/yyyy"));
        // The whole list is compared, so a second question or any other message would fail here as
        // well.
        EXPECT_EQ(mensagens(), QStringList{pergunta});
        EXPECT_EQ(e.Q_Frete_Nota.recordCount(), 1);
        dialogs->answer(ui::Button::Yes);
        e.b_add_frete->click();
        EXPECT_EQ(e.Q_Frete_Nota.recordCount(), 2);

        // The removal acts on the current row, so the cursor is first placed on invoice 9204,
        // which leaves only 9205 linked.
        ASSERT_TRUE(e.Q_Frete_Nota.locate("NOTA_ENTRADA", 9204));
        e.b_exclui_frete->click();
        e.close();
    });
    // The refused attempt counts too: the dates are compared after the dialog has run, so it was
    // opened three times for two accepted rows.
    EXPECT_EQ(subDialogos.registro->chamadas.count("TF_Nota_Entrada_Frete_Novo.NovoRegistro(Q_Frete_Nota)"), 3);
    // Reads the table itself instead of the editor's dataset, which proves that the addition and
    // the removal both reached the database.
    db::Query q(db());
    q.sql() << "SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_MAT.FRETE_NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_FRETE = :F";
    q.paramByName("F").setAsFloat(freteNota);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field(0).asInteger(), outroDia);
}

// The same steps run on an open and on a closed invoice of category 9202. The field values must
// match in both, and only the enabled states differ.
TEST_P(ModeloFreteNota, TheCategoryLocksTheTransportTabAndUnlocksItAfterwardsForAnOpenInvoiceOnly)
{
    const int aberta = insereNota({.numero = 9206, .categoria = 9202});
    const int fechada = insereNota({.numero = 9207, .situacao = "F", .categoria = 9202});
    for (const int chave : {aberta, fechada}) {
        altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            // configuraPainelTransporte writes to the invoice's fields, so the dataset has to be
            // in edit mode. The test avoids a second edit() when the editor has already started
            // one.
            if (!e.MainTable->editing())
                e.MainTable->edit();
            ASSERT_EQ(e.v_codigo_modelo_documento_old, "57");
            e.PageControl2->setTabVisible(e.PageControl2->indexOf(e.tbsTransporte), true);
            // as the category exit runs it when the category was just chosen
            e.v_sequencial_categoria_entrada_old = 0;
            e.configuraPainelTransporte();
            EXPECT_EQ(campo(e, "TIPO_FRETE").asString(), "F");
            EXPECT_EQ(campo(e, "CODIGO_MODALIDADE_TRANSPORTE").asString(), "01");
            EXPECT_EQ(campo(e, "ID_MODALIDADE_TRANSPORTE").asInteger(), 9201);
            const bool aberto = chave == aberta;
            EXPECT_EQ(e.PnlTransporte->isEnabled(), aberto) << chave;
            EXPECT_EQ(e.Pn_ModalidadeFrete->isEnabled(), aberto) << chave;
            EXPECT_EQ(e.b_transportadora->isEnabled(), aberto) << chave;
            // Binds the closed invoice only: its label must be disabled, while for an open one
            // either state passes.
            EXPECT_FALSE(e.Label17->isEnabled() && !aberto);

            // unchanged since the show: the user's freight type stands
            e.v_sequencial_categoria_entrada_old = 9202;
            campo(e, "TIPO_FRETE").setValue("C");
            e.configuraPainelTransporte();
            EXPECT_EQ(campo(e, "TIPO_FRETE").asString(), "C");

            // model 55 always unlocks it; a closed invoice's locked header still holds it
            e.v_codigo_modelo_documento_old = "55";
            campo(e, "CODIGO_MODELO_DOCUMENTO").setValue("55");
            e.configuraPainelTransporte();
            // Qt sets this attribute on a widget that was disabled itself, whereas isEnabled()
            // also turns false through a parent. Both checks together show that a closed invoice
            // is held from above and not by the panel's own lock.
            EXPECT_FALSE(e.PnlTransporte->testAttribute(Qt::WA_ForceDisabled)) << chave;
            EXPECT_FALSE(e.b_modalidade->testAttribute(Qt::WA_ForceDisabled)) << chave;
            EXPECT_EQ(e.PnlTransporte->isEnabled(), aberto) << chave;
            EXPECT_EQ(habilitadoModelo(e.b_modalidade), aberto) << chave;
            e.close();
        });
    }
}

// The table keeps numeric codes, but the list returns 0 as C and 1 as F. Code 5 is left out under
// layout 3.10 and offered under 4.00.
TEST_P(ModeloFreteNota, TheFreightModalityListFollowsTheNfeLayout)
{
    for (int codigo : {0, 1, 2, 3, 4, 5, 9})
        exec(QString("INSERT INTO KAVRO_FIS.MODALIDADE_FRETE_NFE (CODIGO, DESCRICAO) VALUES (%1, 'MODALIDADE %1')").arg(codigo));
    const int chave = insereNota({.numero = 9208});
    const struct {
        const char* versao;
        QStringList codigos;
    } casos[] = {{"3.10", {"C", "F", "2", "3", "4", "9"}}, {"4.00", {"C", "F", "2", "3", "4", "5", "9"}}};
    for (const auto& c : casos) {
        // Stored before the editor opens, so that the list is built with the layout of this case.
        exec(QString("UPDATE KAVRO_VEN.PARAMETROS SET VERSAO_XML_NFE = '%1' WHERE CODIGO_EMPRESA = 1").arg(c.versao));
        altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            // Closing and reopening runs the query again, so the rows read below come from a fresh
            // execution.
            e.Q_ModalidadeFrete.close();
            e.Q_ModalidadeFrete.open();
            QStringList codigos;
            for (e.Q_ModalidadeFrete.first(); !e.Q_ModalidadeFrete.eof(); e.Q_ModalidadeFrete.next())
                codigos << e.Q_ModalidadeFrete.fieldByName("CODIGO").asString();
            // String lists compare element by element, so the order of the modalities is checked
            // along with their presence.
            EXPECT_EQ(codigos, c.codigos) << c.versao;
            ASSERT_TRUE(e.Q_ModalidadeFrete.locate("CODIGO", "F"));
            // The description keeps the number from the table in front, so the user still sees 1
            // although the stored code is F.
            EXPECT_EQ(e.Q_ModalidadeFrete.fieldByName("DESCRICAO").asString(), "1 - MODALIDADE 1");
            e.close();
        });
    }
}

} // namespace

// The TEST_P bodies run only once the suite is instantiated with its parameters, so the cases
// above depend on this line.
KAVRO_DB_TEST_SUITE(ModeloFreteNota);
