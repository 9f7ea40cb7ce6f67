// The "Documentos" button of the NF-e and load-list tabs: the duplicata by the installation's layout,
// the slips and the settled-titles warning, the side documents; the remittance road; the certificates.
#include "GerenciadorDocumentosTeste.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "banking/boletos/IImpressaoBoleto.h"
#include "edoc/motor/AcompanhamentosEdoc.h"
#include "edoc/acompanhamentos/AcompanhamentosEdocNativo.h"
#include "edoc/acompanhamentos/DocumentosEdoc.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "printing/ICertificadoSanitario.h"

#include <QCoreApplication>
#include <QDialog>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

// The slip form: what the documents road asked of it.
struct BoletoDocumentos : banking::boletos::IF_eDocImpressaoBoleto {
    // The query gets its SQL here and no rows yet. It picks the invoices of key 8 in state 'I', so
    // the count that mostraDuplicata() records shows what the documents road put under that key.
    BoletoDocumentos(QStringList& r, const db::Database& d) : registro(r), duplicata(d)
    {
        duplicata.sql() << "SELECT ns.sequencial_nota_saida FROM kavro_mat.nota_saida ns"
                        << " WHERE ns.sequencial_nota_saida IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 8)"
                        << "   AND ns.situacao = 'I'";
    }
    QDialog& form() override { return dialogo; }
    bool GerenciarGeracaoBoleto(banking::boletos::TOperacaoBoleto op, bool enviar, bool linha) override
    {
        // The line keeps the arguments and the properties set on the form before the call:
        // "boletos 2 1 0 empresa=1 apenas=0" is operation 2 with enviar true and linha false, for
        // company 1, with EnviaBoletoApenasSeNaoExistir false.
        registro << QStringLiteral("boletos %1 %2 %3 empresa=%4 apenas=%5").arg(int(op)).arg(enviar).arg(linha).arg(Empresa).arg(EnviaBoletoApenasSeNaoExistir());
        // Copied out during the call, because the form is handed over to the code under test and
        // may be gone by the time a test can look.
        if (notaDevolucao)
            *notaDevolucao = NotaDevolucao;
        return true;
    }
    db::Query& Q_Duplicata() override { return duplicata; }
    void mostraDuplicata() override { registro << QStringLiteral("duplicata %1").arg(duplicata.recordCount()); }
    QString carregarBoleto(double) override { return {}; }
    bool ImprimeBoletoGerado(double, bool) override { return true; }
    bool ImprimeBoletosGerados(const QStringList&) override { return true; }
    QStringList& registro;
    db::Query duplicata;
    QDialog dialogo;
    int* notaDevolucao = nullptr;
};

// The follow-ups as the button sees them.
struct AcompanhamentosDocumentos : edoc::IAcompanhamentosEdoc {
    explicit AcompanhamentosDocumentos(QStringList& r) : registro(r) {}
    QString tipoRemessaDocumentos() override
    {
        // The question itself is recorded, so a test can tell a button that asked the type and
        // stopped, "tipo" alone, from one that went on to "plugboleto".
        registro << QStringLiteral("tipo");
        return tipo;
    }
    void processarPlugBoleto() override { registro << QStringLiteral("plugboleto"); }
    bool verificaContasBoletoHomologadas() override { return true; }
    QStringList& registro;
    QString tipo = QStringLiteral("SM");
};

struct CertificadoGravado : printing::ICertificadoInspecao {
    explicit CertificadoGravado(QStringList& r) : registro(r) {}
    void certificadoInspecao(const printing::NotaCertificado& n) override
    {
        // One line per call lets a test check both the number of forms and their order: "10 10 10
        // Frigorífico Exemplo" is NF-e 10, outbound invoice 10, its number 10 and the company.
        registro << QStringLiteral("%1 %2 %3 %4").arg(n.idNotaFiscal).arg(n.sequencialNotaSaida).arg(n.notaSaida).arg(n.nomeEmpresa);
    }
    QStringList& registro;
};

// The tests reach the documents road either directly, through documentos(), or from the manager's
// buttons. Installed factories replace the slip form, the follow-ups and the certificate form by
// recorders; the slip factory is set for each test, the other two by the tests that need them.
class DocumentosEdocDb : public GerenciadorDocumentosDb {
protected:
    void SetUp() override
    {
        GerenciadorDocumentosDb::SetUp();
        if (IsSkipped())
            return;
        // The factory holds this fixture and its record list by reference and stays installed
        // beyond the test, which is why TearDown() has to take it out again.
        banking::boletos::instalaImpressaoBoleto([this](QWidget*) {
            auto b = std::make_unique<BoletoDocumentos>(registro_, db());
            b->notaDevolucao = &notaDevolucao_;
            return b;
        });
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (501, 'Cliente Exemplo', 1001)");
        exec("INSERT INTO KAVRO_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (1, 'Boleto', 'CO')");
        exec("INSERT INTO KAVRO_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (2, 'Carteira', 'CA')");
        // NF-e 10 paid by duplicata, NF-e 11 by slip with an open title
        nota(10, 2);
        nota(11, 1);
        // Title 61 is open because it has no settlement date. The next insert links it to order
        // and invoice 11, the way from the NF-e to its title.
        exec("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE, NUMERO_TITULO, VALOR,"
             " ID_ESPECIE_COBRANCA) VALUES (61, 1, 501, '11-1', 150, 1)");
        exec("INSERT INTO KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_REC, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO,"
             " SEQUENCIAL_NOTA_SAIDA) VALUES (1, 61, 11, 11)");
    }
    void TearDown() override
    {
        // The three are emptied whichever the test installed: the factories of single tests refer
        // to local variables that have already ended by now.
        banking::boletos::instalaImpressaoBoleto({});
        edoc::instalaFabricaAcompanhamentosEdoc({});
        printing::instalaFabricaCertificadoInspecao({});
        GerenciadorDocumentosDb::TearDown();
    }

    void nota(int id, int especie)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, ESPECIE, SERIE, NUMERO_DOCUMENTO,"
                            " SITUACAO, FORMA_EMISSAO, NOME_DEST) VALUES (%1, 1, 1, 'NFe', '1', %1, 'A', 1, 'Cliente Exemplo')")
                 .arg(id));
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, ID_ESPECIE_COBRANCA, SEQUENCIAL_ROMANEIO)"
                            " VALUES (%1, %1, 1, %2, 900)")
                 .arg(id)
                 .arg(especie));
        // State 'I' makes the invoice visible to the slip form's query. Load list 900 is common to
        // the notes, so key 14 with 900 opens the tab on all of them.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, CODIGO_CLIENTE, SITUACAO,"
                            " ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO) VALUES (%1, %1, 1, 501, 'I', %1, %1, 900)")
                 .arg(id));
    }
    void layout(const QString& valor)
    {
        db::Query q(db());
        q.sql() << "UPDATE KAVRO.CONFIG_KAVRO SET IMPRIME_DUPLICATA = :v";
        q.paramByName("v").setAsString(valor);
        q.execSql();
    }
    // The road over the NF-e of `ids`; the previews' titles in `saidas_`.
    void documentos(const QVariantList& ids, const std::function<void(const report::Document&)>& saida = {}, bool devolucaoPeloParametro = false)
    {
        // Each call starts with empty lists, so a test that runs the road several times checks the
        // last run alone.
        registro_.clear();
        saidas_.clear();
        edoc::ContextoDocumentosEdoc c;
        // The road gets a bare pointer, so the fixture owns the query and keeps it alive until a
        // later call replaces it.
        c.selecionarNFe = [this, ids]() -> db::Query* {
            selecao_ = selecaoNFeTeste(db(), ids);
            return selecao_.get();
        };
        c.acompanhamentos = &acomp_;
        c.devolucaoPeloParametro = devolucaoPeloParametro;
        // The title is kept before the test's own function runs, so a document whose output then
        // throws still appears in saidas_. Each output here has to be a preview and not a print.
        c.saida = [this, saida](report::Document d, bool naImpressora) {
            EXPECT_FALSE(naImpressora);
            saidas_ << d.title;
            if (saida)
                saida(d);
        };
        edoc::DocumentosEdoc(c).documentosFinanceiros();
    }

    QStringList registro_;
    QStringList saidas_;
    // Kept apart from registro_, so that questions to the follow-ups do not mix with the calls to
    // the slip form, which the tests compare exactly.
    QStringList acompRegistro_;
    AcompanhamentosDocumentos acomp_{acompRegistro_};
    std::unique_ptr<db::Query> selecao_;
    // -1 means that no slip form was asked; the form writes its own value over it, so tests set -1
    // again before each run they want to read.
    int notaDevolucao_ = -1;
};

// The table goes from showing the duplicata to refusing it. "padrao" is matched in either case,
// without lines the form is not shown, a layout that cannot be run gives a message and the slips
// still follow, and an unknown one aborts before them. The unknown name comes back in capitals,
// "layout_x" as LAYOUT_X.
TEST_P(DocumentosEdocDb, TheDuplicataByTheInstallationsLayout)
{
    struct Caso {
        const char* layout;
        bool comLinhas;
        QStringList registro;
        QStringList textos;
        bool aborta;
    } const casos[] = {
        {"", true, {"boletos 2 1 0 empresa=1 apenas=0"}, {}, false},
        {"padrao", true, {"duplicata 1", "boletos 2 1 0 empresa=1 apenas=0"}, {}, false},
        {"PADRAO", false, {"boletos 2 1 0 empresa=1 apenas=0"}, {}, false},
        {"EX_EDOC_IMPRESSAO_DUPLICATA_OLTREVIA", true, {"boletos 2 1 0 empresa=1 apenas=0"},
         {"Não foi possível executar a impressão da(s) duplicata(s)!"}, false},
        {"layout_x", true, {}, {"Layout de Duplicata (LAYOUT_X) não homologado para o eDoc! Verifique os parametros de configuração do sistema."}, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.layout);
        layout(QLatin1String(c.layout));
        // State 'X' falls outside the slip form's query, so with comLinhas false there is no
        // duplicata line although NF-e 10 is still selected. It is written in each pass because
        // the cases share the database.
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_SAIDA SET SITUACAO = '%1' WHERE SEQUENCIAL_NOTA_SAIDA = 10").arg(c.comLinhas ? "I" : "X"));
        ui::ScopedScriptedDialogs dialogs;
        if (c.aborta)
            EXPECT_THROW(documentos({10, 11}), Abort);
        else
            documentos({10, 11});
        EXPECT_EQ(registro_, c.registro);
        EXPECT_EQ(dialogs.texts(), c.textos);
        EXPECT_EQ(banking::boletos::F_eDocImpressaoBoleto, nullptr) << "the slip form's global is released";
        // Keys 7, 8 and 9 are checked as emptied just for the runs that end normally.
        if (!c.aborta) {
            EXPECT_EQ(contagem("SELECT COUNT(1) FROM KAVRO.CLAUSULA_IN WHERE CHAVE IN (7, 8, 9)"), 0);
        }
    }
}

TEST_P(DocumentosEdocDb, TheServiceManagersReturnNFeGoesByTheCompanysParameterAndMarksTheSlipForm)
{
    nota(12, 1);
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET ORIGEM = 'DE' WHERE ID_NOTA_FISCAL = 12");
    exec("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE, NUMERO_TITULO, VALOR,"
         " ID_ESPECIE_COBRANCA) VALUES (62, 1, 501, '12-1', 80, 1)");
    exec("INSERT INTO KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_REC, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO,"
         " SEQUENCIAL_NOTA_SAIDA) VALUES (2, 62, 12, 12)");
    // The parameter stays 0 for the first two runs. The second still gives a slip because
    // devolucaoPeloParametro is left false and the parameter is not consulted.
    exec("INSERT INTO KAVRO_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, DEVOLUCAO_ENTRADA_BOLETO) VALUES (1, 0)");
    ui::ScopedScriptedDialogs dialogs;
    // parameter 0: the return is left out of key 7, no slip
    documentos({12}, {}, true);
    EXPECT_FALSE(registro_.join(" ").contains("boletos")) << registro_.join(" / ").toStdString();
    // the native road keeps every NF-e
    notaDevolucao_ = -1;
    documentos({12});
    EXPECT_TRUE(registro_.join(" ").contains("boletos"));
    // 0 although NF-e 12 is a return: on the native road the slip form is not told so.
    EXPECT_EQ(notaDevolucao_, 0);
    // parameter 1: in, and the slip form knows it is a return
    exec("UPDATE KAVRO_MAT.PARAMETRO_MATERIAIS SET DEVOLUCAO_ENTRADA_BOLETO = 1");
    notaDevolucao_ = -1;
    documentos({12}, {}, true);
    EXPECT_TRUE(registro_.join(" ").contains("boletos"));
    EXPECT_EQ(notaDevolucao_, 1);
    // another NF-e beside it is always included; a first row not "DE" leaves the flag
    notaDevolucao_ = -1;
    exec("UPDATE KAVRO_MAT.PARAMETRO_MATERIAIS SET DEVOLUCAO_ENTRADA_BOLETO = 0");
    documentos({11, 12}, {}, true);
    EXPECT_TRUE(registro_.join(" ").contains("boletos"));
    // NF-e 11 comes first and is no return, so the flag is 0 even with return 12 in the same
    // selection.
    EXPECT_EQ(notaDevolucao_, 0);
}

TEST_P(DocumentosEdocDb, AllTitlesSettledWarnAndGiveNoSlip)
{
    // 61 is the only title of NF-e 11, so settling it settles them all.
    exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET DATA_BAIXA = '2026-12-10' WHERE SEQUENCIAL_TITULO_RECEBER = 61");
    ui::ScopedScriptedDialogs dialogs;
    documentos({11});
    EXPECT_TRUE(registro_.isEmpty());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Os Títulos a Receber estão baixados! Para reimprimir os boletos precisa ser feito "
                                                          "direto no programa de Títulos a Receber.")});
}

TEST_P(DocumentosEdocDb, TheSideDocumentsPreviewAndAFailingPalletOrPendingListIsIgnored)
{
    exec("INSERT INTO KAVRO_VEN.VALE_PALLET (ID_VALE_PALLET, ID_NOTA_FISCAL, QUANTIDADE_PALLET, TIPO_PALLET) VALUES (1, 11, 12, 'PBR')");
    exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, IMPRIME_CANHOTO_PENDENTE_FAT, CANHOTO_PENDENTE_DIAS) VALUES (1, 1, 5)");
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, CODIGO_CLIENTE, DATA_EMISSAO) VALUES (90, 90, 1, 501, '2026-01-05')");
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, VOUCHER_UTILIZADO) VALUES (70, 7070, 0)");
    // The voucher comes from this return of invoice 11 through inbound invoice 70, whose voucher
    // is still unused. The pallet row and the earlier invoice 90 of the same customer supply the
    // other two documents.
    exec("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, CODIGO_CLIENTE, CODIGO_EMPRESA, OPCAO_DEVOLUCAO,"
         " SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_NOTA_ENTRADA, VALOR_DEVOLUCAO) VALUES (1, 501, 1, 'C', 11, 70, 45.5)");
    core::insereClausulaIn(14, 900.0);
    ui::ScopedScriptedDialogs dialogs;
    documentos({11});
    EXPECT_EQ(saidas_, (QStringList{"Voucher", "Canhotos Pendentes", "Vale Pallet"}));
    // the pallet voucher in four copies
    std::optional<report::Document> vale = edoc::documentoValePallet(11);
    ASSERT_TRUE(vale);
    QString texto;
    for (const report::Page& p : vale->pages)
        texto += p.texts().join(QLatin1Char('\n'));
    // The heading is counted over the text of all the pages, once for each copy.
    EXPECT_EQ(texto.count(QStringLiteral("VALE PALLET")), 4);

    // The output fails for the pallet voucher and the pending list alone. The road must neither
    // throw nor stop, and the slips are still asked for at its end.
    EXPECT_NO_THROW(documentos({11}, [](const report::Document& d) {
        if (d.title != QLatin1String("Voucher"))
            throw Error(QStringLiteral("impressora indisponível"));
    }));
    EXPECT_EQ(registro_, QStringList{QStringLiteral("boletos 2 1 0 empresa=1 apenas=0")});
}

TEST_P(DocumentosEdocDb, TheDuplicataSqlByTheLineOfBusiness)
{
    using edoc::SqlDuplicata;
    // The rows are best read in pairs: FRIG gives MetodoC with marchant 0 and Marchant with 1;
    // soap gives SemTitulo with "N" and 2 representatives, SOAP gives Marchant with "C" and 0.
    // VAREJO stays at Padrao even with 5, "C" and 1 set.
    struct Caso {
        const char* ramo;
        double marchant;
        const char* distribuir;
        int representantes;
        SqlDuplicata esperado;
    } const casos[] = {
        {"VAREJO", 5, "C", 1, SqlDuplicata::Padrao},  {"FRIG", 0, "", 0, SqlDuplicata::MetodoC},   {"soap", 0, "N", 2, SqlDuplicata::SemTitulo},
        {"FRIG", 1, "", 0, SqlDuplicata::Marchant},   {"SOAP", 0, "C", 0, SqlDuplicata::Marchant},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(edoc::escolheSqlDuplicata(QLatin1String(c.ramo), c.marchant, QLatin1String(c.distribuir), c.representantes), c.esperado) << c.ramo;
    for (SqlDuplicata t : {SqlDuplicata::Padrao, SqlDuplicata::MetodoC, SqlDuplicata::SemTitulo, SqlDuplicata::Marchant}) {
        EXPECT_TRUE(edoc::textoSqlDuplicata(t).contains(QStringLiteral("/*PRG#4492*/")));
        // Opening each text on the current backend proves that its tables, columns and syntax are
        // accepted there; the rows it returns do not matter.
        db::Query q(db());
        q.sql() << edoc::textoSqlDuplicata(t);
        EXPECT_NO_THROW(q.open()) << int(t);
    }
}

TEST_P(DocumentosEdocDb, TheButtonTakesTheRegistrationRoadOrEndsByTheRemittanceType)
{
    QStringList registro;
    QString tipo;
    // The factory captures tipo by reference and reads it when it is called, so each pass sets
    // tipo before it creates the manager.
    edoc::instalaFabricaAcompanhamentosEdoc([&](edoc::TF_eDoc_Nativo&) {
        auto a = std::make_unique<AcompanhamentosDocumentos>(registro);
        a->tipo = tipo;
        return a;
    });
    for (const char* t : {"PG", "PM", "PA", "XX"}) {
        registro.clear();
        tipo = QLatin1String(t);
        auto g = gerenciadorNativo(1);
        abaNFeTeste(*g->form(), 11);
        ui::ScopedScriptedDialogs dialogs;
        g->form()->btnDocumentosClick();
        // PG, PM and PA ask the type and go on to the registration; the unknown XX ends after the
        // question.
        EXPECT_EQ(registro, tipo == QLatin1String("XX") ? QStringList{"tipo"} : (QStringList{"tipo", "plugboleto"})) << t;
        EXPECT_TRUE(registro_.isEmpty()) << "no slip form";
    }
}

TEST_P(DocumentosEdocDb, AnAccountWithARegistrationIdIsThePlugBoletoRoadEvenWithTypeSM)
{
    exec("INSERT INTO KAVRO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO_CONTA, TIPO_REMESSA,"
         " ID_CONTA_PLUGBOLETO) VALUES (40, 1, '12345', '6', 'SM', 'acc-77')");
    exec("INSERT INTO KAVRO_FIN.BANCO (CODIGO_BANCO, NOME, SEQUENCIAL_CONTA_CORRENTE) VALUES (341, 'Banco', 40)");
    exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET CODIGO_BANCO = 341 WHERE SEQUENCIAL_TITULO_RECEBER = 61");
    edoc::ContextoAcompanhamentosEdoc c;
    // With the load-list tab not active the type is found from the current NF-e, 11, whose title
    // 61 leads through bank 341 to account 40.
    c.abaRomaneio = [] { return false; };
    c.idNFeAtual = [] { return 11.0; };
    edoc::AcompanhamentosEdocNativo a(c);
    EXPECT_EQ(a.tipoRemessaDocumentos(), QStringLiteral("PG"));
    // The same object is asked again, so its answer has to follow the database and not the first
    // reading. Without the registration id the account's own type, SM, comes back.
    exec("UPDATE KAVRO_FIN.CONTA_CORRENTE SET ID_CONTA_PLUGBOLETO = NULL");
    EXPECT_EQ(a.tipoRemessaDocumentos(), QStringLiteral("SM"));
}

TEST_P(DocumentosEdocDb, TheSendsFollowUpPreviewsThePalletVoucherOfTheSelectedNFe)
{
    exec("INSERT INTO KAVRO_VEN.VALE_PALLET (ID_VALE_PALLET, ID_NOTA_FISCAL, QUANTIDADE_PALLET, TIPO_PALLET) VALUES (1, 11, 12, 'PBR')");
    QStringList titulos;
    edoc::ContextoAcompanhamentosEdoc c;
    c.saida = [&](report::Document d, bool naImpressora) {
        EXPECT_FALSE(naImpressora);
        titulos << d.title;
    };
    edoc::AcompanhamentosEdocNativo a(c);
    auto selecao = selecaoNFeTeste(db(), {11});
    a.previewValePallet(*selecao);
    EXPECT_EQ(titulos, QStringList{QStringLiteral("Vale Pallet")});
    titulos.clear();
    // NF-e 10 has no pallet row, so the preview ends without a document and without an error.
    selecao = selecaoNFeTeste(db(), {10});
    a.previewValePallet(*selecao);
    EXPECT_TRUE(titulos.isEmpty());
}

TEST_P(DocumentosEdocDb, TheCertificateFormOncePerSelectedRow)
{
    QStringList certificados;
    printing::instalaFabricaCertificadoInspecao([&] { return std::make_unique<CertificadoGravado>(certificados); });
    core::insereClausulaIn(14, 900.0);
    ui::ScopedScriptedDialogs dialogs;
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
        f.marcarRomaneio(1);
        f.BtnCertificadosClick();
        return 0;
    });
    auto g = gerenciadorNativo(1);
    g->gerenciarRomaneio();
    EXPECT_EQ(certificados, (QStringList{"10 10 10 Frigorífico Exemplo", "11 11 11 Frigorífico Exemplo"}));

    // a selection not authorised stops before any form
    certificados.clear();
    // One NF-e back in 'D' is enough to hold back the certificate of the authorised NF-e 10 as
    // well.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 11");
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
        f.marcarRomaneio(1);
        // The Abort is expected inside the handler, so it does not escape through the dialog,
        // which still ends with 0.
        EXPECT_THROW(f.BtnCertificadosClick(), Abort);
        return 0;
    });
    core::insereClausulaIn(14, 900.0);
    auto g2 = gerenciadorNativo(1);
    g2->gerenciarRomaneio();
    EXPECT_TRUE(certificados.isEmpty());
}

KAVRO_DB_TEST_SUITE(DocumentosEdocDb);

} // namespace
} // namespace kavro::test
