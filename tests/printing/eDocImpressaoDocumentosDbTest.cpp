// The documents form of the selected CT-e on both databases: the kinds each CT-e has, the refusals,
// the contract and declaration models merged for their CT-e and printed on the current printer, and
// the manager asked for the freight letter and the fuelling report.
#include "ModelosTestSupport.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "printing/ImprimeDocumentoCTe.h"
#include "printing/ModeloDocumento.h"
#include "printing/U_eDocImpressaoDocumentos.h"
#include "platform/core/Exceptions.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::printing::test {
namespace {

using framework::FormPtr;

// Opens the documents form over chosen CT-e, presses its buttons and checks the boxes it ticks,
// the documents it prints or opens and the messages it gives. A test stores its CT-e through cte,
// lists their ids and shows the form through abre, then clicks. Contracts and declarations end up
// in the lists of the fake office, while the freight letter and the fuelling report go to this
// fake manager, which notes 1 for a print and 0 for a preview. Messages and calls pile up from
// click to click, so they are cleared before a round that compares them anew.
struct GerenciadorFalso : IGerenciadorDocumentosCTe {
    QStringList chamadas;
    void imprimeCartaFrete(bool p_imprimir) override { chamadas << QStringLiteral("carta %1").arg(p_imprimir); }
    void previewAbastecimentoViagem(bool p_imprimir) override { chamadas << QStringLiteral("abastecimento %1").arg(p_imprimir); }
};

// The cases fill this by position, so the order of the fields matters: in {106, 1506, "A", 1, 0,
// 1, 61} the last value is subcontratado. With the defaults a CT-e of company 4 gets all four
// kinds of document.
struct CTe {
    int id;
    int numero;
    // "A" passes as authorised; "P" stops the run unless forma is 5, the contingency.
    QString situacao = QStringLiteral("A");
    int forma = 1;
    // 1 is a complement, which gets no documents; 3 is a substitute, which gets the same ones as 0
    // but takes the declaration away from the CT-e it replaces.
    int tipo = 0;
    int viagem = 1;            // 0: no trip order
    int subcontratado = 60;    // an entity; 61 is the carrier of company 3
    // With 0 the declaration model of the sender, entity 50, applies; with 2 the receiver pays and
    // there is no declaration.
    int tomadorPapel = 0;
};

class eDocImpressaoDocumentosDb : public ModelosDbTest {
protected:
    void SetUp() override
    {
        ModelosDbTest::SetUp();
        // A skip in the base set-up does not leave this method, and the inserts below need the
        // database.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (50, 'Pecuária Boa Vista', '11222333000181')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (60, 'José Caminhoneiro', '12345678909')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (61, 'Frota Cestavio', '44.555.666/0001-72')");
        exec("INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (1, 'Frota Cestavio', 61)");
        exec("INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (2, 'José', 60)");
        // The three models share this content, so a printed declaration also reads "Contrato do
        // CT-e". The escaped double angle brackets enclose merge fields, whose names must match
        // the column aliases of the query below.
        const QByteArray contrato = kavro::test::odtTeste(
            QStringLiteral("<text:p>Contrato do CT-e &lt;&lt;NUMERO&gt;&gt; com &lt;&lt;SUBCONTRATADO&gt;&gt;</text:p>"));
        // The ids come from key 17, not from key 16 that abre fills with the whole selection, so a
        // document is merged for its own CT-e. The LEFT JOIN keeps the row of a CT-e whose
        // subcontracted entity is not found.
        const QString sql = QStringLiteral(
            "SELECT C.NUMERO_DOCUMENTO NUMERO, E.NOME SUBCONTRATADO FROM KAVRO_FIS.CTE C "
            "LEFT JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE_SUBCONTRATADO "
            "WHERE C.ID_CTE IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 17)");
        modelo(1, "CONTRATO", contrato, "contrato.odt");
        consulta(11, 1, "CTE", sql);
        // Stored with a Windows folder to check that the document name drops it and takes the CT-e
        // id: declaracao-101.odt.
        modelo(2, "DECLARAÇÃO", contrato, "C:\\modelos\\declaracao.odt");
        consulta(21, 2, "CTE", sql);
        // Belongs to another user, so company 3, whose parameters name it as the contract, gets no
        // contract box.
        modelo(3, "CONTRATO DE OUTRO", contrato, "outro.odt", "O", 200);
        insere("KAVRO_VEN.PARAMETROS", {{"CODIGO_EMPRESA", 4}, {"ID_MODELO_DOCUMENTO_CONTRATO", 1}});
        insere("KAVRO_VEN.PARAMETROS", {{"CODIGO_EMPRESA", 3}, {"ID_MODELO_DOCUMENTO_CONTRATO", 3}});
        // Ties the declaration to company 4 and entity 50 together; a CT-e of company 3 has none
        // although its sender is the same.
        insere("KAVRO_VEN.DOCUMENTOS_TRANSPORTADORA",
               {{"ID_DOCUMENTOS_TRANSPORTADORA", 1}, {"CODIGO_EMPRESA", 4}, {"ID_ENTIDADE", 50}, {"ID_MODELO_DOCUMENTO", 2}});
        // trip 1 subcontracted, with a fuelling order; trip 2 not
        insere("KAVRO_FIS.CTE_VIAGEM", {{"ID_CTE_VIAGEM", 1}, {"CODIGO_EMPRESA", 4}, {"SUBCONTRATACAO", 1}});
        insere("KAVRO_FIS.CTE_VIAGEM", {{"ID_CTE_VIAGEM", 2}, {"CODIGO_EMPRESA", 4}, {"SUBCONTRATACAO", 0}});
        insere("KAVRO_FIS.CTE_VIAGEM_ABASTECIMENTO", {{"ID_CTE_VIAGEM_ABASTECIMENTO", 1}, {"ID_CTE_VIAGEM", 1}});
    }

    void cte(const CTe& c, int empresa = 4) const
    {
        QVariantMap v{{"ID_CTE", c.id},          {"CODIGO_EMPRESA", empresa},   {"NUMERO_DOCUMENTO", c.numero},
                      {"SITUACAO", c.situacao},  {"FORMA_EMISSAO", c.forma},    {"TIPO_CTE", c.tipo},
                      {"REMETENTE_ID_ENTIDADE", 50}, {"TOMADOR_PAPEL", c.tomadorPapel},
                      {"ID_ENTIDADE_SUBCONTRATADO", c.subcontratado}};
        // The trip order id is ten times the CT-e id, 1010 for 101. With viagem 0 no order is
        // stored and the CT-e row is written without that column.
        if (c.viagem) {
            insere("KAVRO_FIS.CTE_VIAGEM_PEDIDO", {{"ID_CTE_VIAGEM_PEDIDO", c.id * 10}, {"ID_CTE_VIAGEM", c.viagem}, {"ID_CTE", c.id}});
            v["ID_CTE_VIAGEM_PEDIDO"] = c.id * 10;
        }
        insere("KAVRO_FIS.CTE", v);
        // Stored for each CT-e, so where the freight letter box stays empty the cause is the type
        // of CT-e or the carrier, not a missing letter.
        insere("KAVRO_FIS.CTE_CARTA_FRETE", {{"SEQUENCIAL_CARTA_FRETE", c.id}, {"ID_CTE", c.id}});
    }

    // The form over the CT-e listed under key 16, shown (its show ran).
    FormPtr<TF_eDocImpressaoDocumentos> abre(const QList<int>& ctes)
    {
        // A test may open the form several times, and without this the ids of the former selection
        // would stay among the new ones.
        core::limpaClausulaIn(kChaveCTeSelecionados);
        for (int id : ctes)
            core::insereClausulaIn(kChaveCTeSelecionados, double(id));
        auto f = framework::makeOwnedForm<TF_eDocImpressaoDocumentos>();
        f->setGerenciador(&gerenciador);
        f->FormShow(f.get());
        return f;
    }

    static QString caixas(const TF_eDocImpressaoDocumentos& f)
    {
        QString s;
        // A box counts if it is both enabled and ticked; one that is ticked but disabled gives a
        // dot. The order is fixed by the expected strings, so "x.xx" means all but the
        // declaration.
        for (const QCheckBox* c : {f.chkContrato, f.chkDeclaracao, f.chkCartaFrete, f.chkAbastecimento})
            s += c->isEnabled() && c->isChecked() ? QLatin1Char('x') : QLatin1Char('.');
        return s;
    }

    GerenciadorFalso gerenciador;
};

TEST_P(eDocImpressaoDocumentosDb, TheBoxesOfTheKindsEachCTeHasAreTicked)
{
    const struct {
        const char* caso;
        CTe cte;
        int empresa;
        const char* caixas;   // contract, declaration, freight letter, fuelling
    } casos[] = {
        {"everything", {101, 1501}, 4, "xxxx"},
        {"a complement", {102, 1502, "A", 1, 1}, 4, "...."},
        {"a substitute", {103, 1503, "A", 1, 3}, 4, "xxxx"},
        {"trip not subcontracted", {104, 1504, "A", 1, 0, 2}, 4, ".xx."},
        {"no trip", {105, 1505, "A", 1, 0, 0}, 4, ".xx."},
        {"own fleet", {106, 1506, "A", 1, 0, 1, 61}, 4, ".x.x"},
        {"freight paid by the receiver", {107, 1507, "A", 1, 0, 1, 60, 2}, 4, "x.xx"},
        {"contract model of another user", {108, 1508}, 3, "..xx"},
    };
    for (const auto& c : casos) {
        cte(c.cte, c.empresa);
        auto f = abre({c.cte.id});
        EXPECT_EQ(caixas(*f), c.caixas) << c.caso;
    }
    // a CT-e another one replaces has no declaration
    insere("KAVRO_FIS.CTE", {{"ID_CTE", 199}, {"CODIGO_EMPRESA", 4}, {"TIPO_CTE", 3}, {"ID_CTE_SUBSTITUIDO", 101}});
    // Opened again because the boxes are set when the form is shown; 101 had all four in the first
    // case and loses one now that 199 names it as replaced.
    auto f = abre({101});
    EXPECT_EQ(caixas(*f), "x.xx");
    // One record for each kind left: contract, freight letter and fuelling.
    EXPECT_EQ(f->ppQ_Reports.recordCount(), 3);
}

TEST_P(eDocImpressaoDocumentosDb, NoKindChosenOrACTeNotAuthorisedStopsTheRun)
{
    cte({101, 1501});
    cte({102, 1502, "P", 1});
    cte({103, 1503, "P", 5});
    auto f = abre({101});
    for (QCheckBox* c : {f->chkContrato, f->chkDeclaracao, f->chkCartaFrete, f->chkAbastecimento})
        c->setChecked(false);
    f->B_Imprime->click();
    EXPECT_EQ(mensagens(), QStringList{"É Necessário Informar um Tipo de Documento!"});

    dialogs->clear();
    // One refused CT-e stops the whole selection: 101 is authorised, yet nothing is printed for it
    // and the manager is not called.
    f = abre({101, 102});
    f->B_Imprime->click();
    EXPECT_EQ(mensagens(), QStringList{"O CT-e 1502 Não esta com situação Autorizada! Por favor Verifique."});
    EXPECT_TRUE(office->impressos.empty());
    EXPECT_TRUE(gerenciador.chamadas.isEmpty());

    // one in contingency passes whatever its state
    dialogs->clear();
    f = abre({101, 103});
    f->B_Visualiza->click();
    EXPECT_EQ(mensagens(), QStringList{kProcessoConcluido});
}

TEST_P(eDocImpressaoDocumentosDb, TheModelsArePrintedForTheirCTeAndTheManagerPrintsTheRest)
{
    cte({101, 1501});
    // On trip 2, which is not subcontracted, so it adds a declaration but no contract: two
    // documents for 101 and one for 102.
    cte({102, 1502, "A", 1, 0, 2});
    auto f = abre({101, 102});
    f->B_Imprime->click();
    EXPECT_EQ(mensagens(), QStringList{kProcessoConcluido});
    EXPECT_EQ(f->documentosExecutados(), 3) << "the contract of 101 and the declarations of both";
    QStringList impressos;
    for (const auto& i : office->impressos) {
        EXPECT_EQ(i.impressora, "EPSON_LX300");
        EXPECT_EQ(i.copias, 1);
        impressos << QFileInfo(i.documento).fileName() + ": " + textoDocumento(i.documento).join("");
    }
    EXPECT_EQ(impressos, (QStringList{"contrato-101.odt: Contrato do CT-e 1501 com José Caminhoneiro",
                                      "declaracao-101.odt: Contrato do CT-e 1501 com José Caminhoneiro",
                                      "declaracao-102.odt: Contrato do CT-e 1502 com José Caminhoneiro"}));
    EXPECT_TRUE(dialogs->dialogsRun().empty()) << "no print dialog";
    // One call for each kind over the whole selection, although both CT-e have a freight letter.
    EXPECT_EQ(gerenciador.chamadas, (QStringList{"carta 1", "abastecimento 1"}));

    // a preview asks the manager to preview, and reports the document no program opened
    dialogs->clear();
    gerenciador.chamadas.clear();
    // One of the three documents fails to open, so two are counted as opened, and the single
    // message names the failure in place of the usual closing text.
    office->falhaAbertura = QStringList{"declaracao-102.odt"};
    f->B_Visualiza->click();
    EXPECT_EQ(office->abertos.size(), 2);
    EXPECT_EQ(gerenciador.chamadas, (QStringList{"carta 0", "abastecimento 0"}));
    // Stops the test on another count, since the next line reads the first message.
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_TRUE(mensagens()[0].contains("CT-e 1502, modelo 2 - DECLARAÇÃO: declaracao-102.odt")) << mensagens()[0].toStdString();
}

TEST_P(eDocImpressaoDocumentosDb, WithoutLibreOfficeTheModelsAreNotPrintedAndTheManagerIsNotAsked)
{
    cte({101, 1501});
    office->instalado = false;
    auto f = abre({101});
    EXPECT_EQ(f->software(), "DESKTOP");
    f->B_Imprime->click();
    // The check covers the whole run: while a model is ticked, the manager's kinds, ticked as
    // well, are not started either.
    EXPECT_EQ(mensagens(), QStringList{kSemSoftware});
    EXPECT_TRUE(gerenciador.chamadas.isEmpty());
    // only the manager's prints need no office program
    dialogs->clear();
    f->chkContrato->setChecked(false);
    f->chkDeclaracao->setChecked(false);
    f->B_Imprime->click();
    EXPECT_EQ(gerenciador.chamadas, (QStringList{"carta 1", "abastecimento 1"}));
    EXPECT_EQ(mensagens(), QStringList{kProcessoConcluido});
}

KAVRO_DB_TEST_SUITE(eDocImpressaoDocumentosDb);

} // namespace
} // namespace kavro::printing::test
