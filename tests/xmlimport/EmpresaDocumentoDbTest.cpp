// The document and the company that books it, in each generation: a homologation document refused for
// a company whose NF-e environment is production or unknown (no parameters, none or another code), a document of another recipient (a CT-e of another
// payer) refused, a document the supplier issued as an entry asked about; at the loading and again at
// the save, nothing written.
#include "GravacaoImportacaoTeste.h"
#include "xmlimport/GravacaoPrimeiraGeracao.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// The refusals are compared as whole texts; each test appends " Chave de Acesso: " and the key of
// its document.
const QString kRecusaDestinatario = QStringLiteral("CNPJ do Destinatário da Nota não confere com a Empresa selecionada.");
const QString kRecusaHomologacao = QStringLiteral("Documento emitido em ambiente de homologação - SEM VALOR FISCAL: não pode ser lançado numa "
                                                  "empresa cujo ambiente da NF-e é produção.");

// Used when the environment is not known to be production: no parameters row, a null column or a
// code such as 3. Only the code 1 gets the text above.
const QString kRecusaSemAmbiente = QStringLiteral("Documento emitido em ambiente de homologação - SEM VALOR FISCAL: não pode ser lançado numa "
                                                  "empresa cujo ambiente da NF-e não é homologação nos parâmetros da NF-e.");

// Adds fields to the ide group right after the number: with "<tpAmb>2</tpAmb>" the result reads
// <nNF>123</nNF><tpAmb>2</tpAmb>. It hangs on the literal number 123; a document without that
// exact text comes back unchanged and without error.
QString comIde(const QString& xml, const QString& campos)
{
    return QString(xml).replace(QStringLiteral("<nNF>123</nNF>"), QStringLiteral("<nNF>123</nNF>") + campos);
}

// The CT-e has nCT 45 in place of nNF 123, hence an anchor of its own.
QString comIdeCTe(const QString& xml, const QString& campos)
{
    return QString(xml).replace(QStringLiteral("<nCT>45</nCT>"), QStringLiteral("<nCT>45</nCT>") + campos);
}

// Derives from the save's fixture, so a test can go through the loading alone or through loading
// and save over the same database rows.
class EmpresaDocumentoDb : public GravacaoImportacaoDb {
protected:
    // The loading's refusal (empty when the document was loaded); the boxes asked are answered by
    // `resposta`.
    QString carrega(const QString& xml, const QString& especie = QStringLiteral("NFE"), ui::Button resposta = ui::Button::None)
    {
        // The engine is built inside the try as well, so an Error raised while building it is
        // returned like one raised by the loading.
        try {
            motor_ = motorTeste(xml, especie, tipo_, *geracao_);
            ui::ScopedScriptedDialogs d;
            // The default answers whatever box appears, whichever its text; the tests find out
            // what was asked from perguntas_.
            d.setDefaultAnswer(resposta);
            motor_->CarregaDadosNotaFiscal();
            // Reached only when the loading returns. After a refusal or an Abort perguntas_ still
            // holds the questions of the previous successful call.
            perguntas_ = d.texts();
        } catch (const Error& e) {
            return e.message();
        } catch (const Abort&) {
            // An Abort carries no refusal text here, so a fixed word tells it apart from both a
            // refusal and a loaded document.
            return QStringLiteral("Abort");
        }
        return {};
    }
    void ambiente(const char* identificacao)
    {
        // Clearing first leaves company 1 with one row at most. A null pointer leaves none, while
        // the text "NULL" goes into the statement as SQL and gives a row whose column is null; the
        // two cases are distinct.
        exec("DELETE FROM KAVRO_NFE.PARAMETROS");
        if (identificacao)
            exec(QStringLiteral("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, IDENTIFICACAO_AMBIENTE_NFE) VALUES (1, %1)").arg(QLatin1String(identificacao)));
    }
    // Invoices, items and due dates are added up, so zero means that none of the three tables
    // received a row.
    int escritos() { return notas() + itensGravados() + contagem("SELECT COUNT(*) FROM KAVRO_MAT.VENCIMENTOS_NOTA"); }
    QStringList perguntas_;
};

TEST_P(EmpresaDocumentoDb, theEnvironmentAndTheRecipientAreCheckedInEveryGeneration)
{
    const QString chaveNFe = QStringLiteral(" Chave de Acesso: ") + kChaveNFeTeste;
    const QString chaveCTe = QStringLiteral(" Chave de Acesso: ") + kChaveCTeTeste;
    // With toma 3 the payer is the recipient, whose CNPJ is the company's; toma 0 moves the
    // payment to the sender, and the matching dest no longer helps.
    const QString cteOutroTomador = QString(cteTeste()).replace(QStringLiteral("<toma>3</toma>"), QStringLiteral("<toma>0</toma>"));
    // Each row pairs a document with the company's environment. The recipient rows carry no tpAmb,
    // so the environment cannot be what refuses them: the CPF row has no parameters at all and
    // still expects the recipient's text. An empty recusa means that the document must load.
    const struct {
        const char* caso;
        QString xml;
        const char* especie;
        const char* ambiente;   // the company's IDENTIFICACAO_AMBIENTE_NFE; null: no parameters row
        QString recusa;
    } casos[] = {
        {"homologação, empresa em produção", comIde(nfeTeste(), "<tpAmb>2</tpAmb>"), "NFE", "1", kRecusaHomologacao + chaveNFe},
        {"homologação, empresa em homologação", comIde(nfeTeste(), "<tpAmb>2</tpAmb>"), "NFE", "2", QString()},
        {"homologação, empresa sem parâmetros", comIde(nfeTeste(), "<tpAmb>2</tpAmb>"), "NFE", nullptr, kRecusaSemAmbiente + chaveNFe},
        {"homologação, ambiente vazio", comIde(nfeTeste(), "<tpAmb>2</tpAmb>"), "NFE", "NULL", kRecusaSemAmbiente + chaveNFe},
        {"homologação, ambiente desconhecido", comIde(nfeTeste(), "<tpAmb>2</tpAmb>"), "NFE", "3", kRecusaSemAmbiente + chaveNFe},
        {"CT-e de homologação, empresa sem parâmetros", comIdeCTe(cteTeste(), "<tpAmb>2</tpAmb>"), "CTE", nullptr, kRecusaSemAmbiente + chaveCTe},
        {"CT-e de homologação, empresa em homologação", comIdeCTe(cteTeste(), "<tpAmb>2</tpAmb>"), "CTE", "2", QString()},
        {"produção, empresa sem parâmetros", comIde(nfeTeste(), "<tpAmb>1</tpAmb>"), "NFE", nullptr, QString()},
        {"produção, empresa em produção", comIde(nfeTeste(), "<tpAmb>1</tpAmb>"), "NFE", "1", QString()},
        {"outro destinatário", QString(nfeTeste()).replace(QStringLiteral("44555666000199"), QStringLiteral("99888777000166")), "NFE", "2",
         kRecusaDestinatario + chaveNFe},
        {"destinatário por CPF", QString(nfeTeste()).replace(QStringLiteral("<CNPJ>44555666000199</CNPJ>"), QStringLiteral("<CPF>12345678909</CPF>")),
         "NFE", nullptr, kRecusaDestinatario + chaveNFe},
        {"CT-e tomado pelo destinatário", cteTeste(), "CTE", "1", QString()},
        {"CT-e tomado pelo remetente", cteOutroTomador, "CTE", "1", kRecusaDestinatario + chaveCTe},
    };
    // The same table goes through the three generations, so a rule that holds in one and is
    // missing in another fails with the case and the generation in the trace.
    for (const GeracaoImportacao* geracao : {&terceiraGeracao(), &segundaGeracao(), &primeiraGeracao()}) {
        geracao_ = geracao;
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.caso) + " / geração " + std::to_string(geracao == &terceiraGeracao() ? 3 : geracao == &segundaGeracao() ? 2 : 1));
            ambiente(c.ambiente);
            EXPECT_EQ(carrega(c.xml, QString::fromLatin1(c.especie)), c.recusa);
            // Checked for the accepted documents too: loading alone must not write.
            EXPECT_EQ(escritos(), 0);
        }
    }
}

// A company changed between the loading and the save: the save checks again, before anything is
// written, in each generation's own save.
TEST_P(EmpresaDocumentoDb, theSaveChecksTheCompanyAgain)
{
    for (const GeracaoImportacao* geracao : {&terceiraGeracao(), &primeiraGeracao()}) {
        geracao_ = geracao;
        // The loading must pass with environment 2, so that the change to 1 below leaves the save
        // as the only place where the refusal can arise. The second round needs the reset, as the
        // first one ends with 1.
        ambiente("2");
        prepara(comIde(nfeTeste(), QStringLiteral("<tpAmb>2</tpAmb>")));
        escreveItens({{}});
        ambiente("1");
        QString erro;
        try {
            ui::ScopedScriptedDialogs d;
            // The first generation saves through a class of its own built over the engine, the
            // third through the engine's gravacao; each path needs the check.
            if (geracao == &primeiraGeracao())
                GravacaoPrimeiraGeracao(*motor_).grava();
            else
                motor_->gravacao().grava();
        } catch (const Error& e) {
            erro = e.message();
        }
        // If the save went through, erro would still be empty and this comparison would fail.
        EXPECT_EQ(erro, kRecusaHomologacao + QStringLiteral(" Chave de Acesso: ") + kChaveNFeTeste);
        EXPECT_EQ(escritos(), 0);
    }
    // The default document has no tpAmb, so the missing parameters do not matter here and only the
    // recipient is at stake.
    ambiente(nullptr);
    prepara();
    escreveItens({{}});
    // The CNPJ changes in the database after the document was loaded against the old one. The save
    // has to read the company again to notice; a value remembered from the loading would let the
    // document through.
    exec("UPDATE KAVRO_FIS.EMPRESA SET CGC = '99888777000166' WHERE CODIGO_EMPRESA = 1");
    EXPECT_EQ(grava(), kRecusaDestinatario + QStringLiteral(" Chave de Acesso: ") + kChaveNFeTeste);
    EXPECT_EQ(escritos(), 0);
}

// A document the supplier issued as an entry (tpNF 0) is asked about; No stops the loading.
TEST_P(EmpresaDocumentoDb, anEntryIssuedBySupplierIsAskedAbout)
{
    const QString pergunta = QStringLiteral("O fornecedor emitiu este documento como nota de entrada (tpNF 0), e não como nota de saída. "
                                            "Deseja continuar a importação?");
    for (const GeracaoImportacao* geracao : {&terceiraGeracao(), &segundaGeracao(), &primeiraGeracao()}) {
        geracao_ = geracao;
        // No raises an Abort rather than an Error, so the clerk's own choice produces no refusal
        // text.
        EXPECT_EQ(carrega(comIde(nfeTeste(), QStringLiteral("<tpNF>0</tpNF>")), QStringLiteral("NFE"), ui::Button::No), QStringLiteral("Abort"));
        // The questions are examined after Yes, since carrega does not record them when the
        // loading is aborted.
        EXPECT_EQ(carrega(comIde(nfeTeste(), QStringLiteral("<tpNF>0</tpNF>")), QStringLiteral("NFE"), ui::Button::Yes), QString());
        ASSERT_FALSE(perguntas_.isEmpty());
        EXPECT_EQ(perguntas_.first(), pergunta);
        // tpNF 1 with No as the default answer: had the question been asked, the loading would
        // have stopped. An empty result and the missing text both show that it was not.
        EXPECT_EQ(carrega(comIde(nfeTeste(), QStringLiteral("<tpNF>1</tpNF>")), QStringLiteral("NFE"), ui::Button::No), QString());
        EXPECT_FALSE(perguntas_.contains(pergunta));
        EXPECT_EQ(escritos(), 0);
    }
}

// A TEST_P runs nothing until its suite is instantiated, and the base fixture's instantiation does
// not cover a derived one.
KAVRO_DB_TEST_SUITE(EmpresaDocumentoDb);

} // namespace
} // namespace kavro::test
