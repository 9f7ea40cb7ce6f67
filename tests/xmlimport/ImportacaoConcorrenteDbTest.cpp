// Two clerks importing one supplier document at once, each on a workstation (a connection) of his
// own: one invoice and one set of titles whatever the order in which their saves interleave; the
// clerk who comes second is refused with the invoice that exists named, and nothing of his stays.
#include "GravacaoImportacaoTeste.h"
#include "OutraEstacao.h"
#include "ScopedSettings.h"
#include "platform/db/ScopeExit.h"
#include "platform/db/TableLock.h"
#include "platform/db/Transaction.h"
#include "xmlimport/GravacaoPrimeiraGeracao.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

const QString kRecusaChave = QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema\r\n\r\n"
                                            "Documento: %1\r\nData de Entrada: %2");

struct Geracao {
    const char* nome;
    const GeracaoImportacao& (*geracao)();
    bool cte;
    bool lote;        // headless, as the batch CT-e import drives it
    bool primeira;    // the first generation's own save
};

const Geracao kGeracoes[] = {
    {"NF-e 4.00, third generation (list route, source dialog)", &terceiraGeracao, false, false, false},
    {"CT-e 3.00 of the batch, third generation", &terceiraGeracao, true, true, false},
    {"CT-e of the batch, second generation", &segundaGeracao, true, true, false},
    {"NF-e of an older layout, first generation (source dialog)", &primeiraGeracao, false, false, true},
};

class ImportacaoConcorrenteDb : public GravacaoImportacaoDb {
protected:
    void SetUp() override
    {
        GravacaoImportacaoDb::SetUp();
        if (IsSkipped())
            return;
        outra_ = database().openAnother(QStringLiteral("segunda_estacao"));
        outra_.session().userName = QStringLiteral("MARIA");
        outra_.session().company = 1;
    }
    void TearDown() override
    {
        segundo_.reset();
        if (outra_.isValid()) {
            db::Database::setAlias(QStringLiteral("Data_Base"), db());
            db::Database::close(QStringLiteral("segunda_estacao"));
        }
        GravacaoImportacaoDb::TearDown();
    }

    // `work` as the second workstation does it: the library's database name stands for its
    // connection meanwhile.
    template <class F>
    void naSegundaEstacao(F&& work)
    {
        db::Database::setAlias(QStringLiteral("Data_Base"), outra_);
        const db::ScopeExit volta{[this] { db::Database::setAlias(QStringLiteral("Data_Base"), db()); }};
        work();
    }

    // The document with one title of its whole value; CT-e or NF-e.
    QString documento(const Geracao& g)
    {
        if (g.cte) {
            PartesCTe p;
            p.vTPrest = QStringLiteral("1000.00");
            p.cobr = QStringLiteral("<cobr><dup><nDup>001</nDup><dVenc>2024-04-05</dVenc><vDup>1000.00</vDup></dup></cobr>");
            return cteTeste(p);
        }
        PartesNFe p;
        p.cobr = QStringLiteral("<cobr><dup><nDup>001</nDup><dVenc>2024-04-05</dVenc><vDup>1000.00</vDup></dup></cobr>");
        return nfeTeste(p);
    }
    // The document's one item row: a CT-e's freight comes from another state, which the second
    // generation takes from the company's side.
    static Linha linha(const Geracao& g)
    {
        Linha l{{"ProdutoQtde", 10}, {"ProdutoValor", 1000.0}, {"ProdutoValorLiquido", 1000.0}};
        if (g.cte) {
            l[QStringLiteral("CfopDe")] = QStringLiteral("5353");
            l[QStringLiteral("CfopPara")] = &g.geracao() == &segundaGeracao() ? QStringLiteral("1353") : QStringLiteral("2353");
        }
        return l;
    }
    // Over empty invoice tables, an engine on the document, mapped: the first workstation's in
    // motor_ (entered on 10/03), the second's (prepared on its own connection, entered on 09/03) in
    // segundo_.
    void preparaEstacoes(const Geracao& g)
    {
        limpa();
        geracao_ = &g.geracao();
        tipo_ = g.cte ? QStringLiteral("CTe") : QStringLiteral("NFe");
        const QString especie = g.cte ? QStringLiteral("CTE") : QStringLiteral("NFE");
        naSegundaEstacao([&] {
            prepara(documento(g), especie).tela.dataEntrada = QDate(2024, 3, 9);
            escreveItens({linha(g)});
            segundo_ = std::move(motor_);
        });
        prepara(documento(g), especie);
        escreveItens({linha(g)});
        ASSERT_EQ(motor_->tabelas.RxMTitulos.recordCount(), 1);
        ASSERT_EQ(segundo_->tabelas.RxMTitulos.recordCount(), 1);
    }
    // One workstation's save, the batch's flag raised as the batch raises it (the boxes answered by
    // the test's scripted dialogs); its error's text, empty when it went through.
    static QString gravaEstacao(MotorImportacaoXml& m, const Geracao& g)
    {
        inbound::vImportacaoMultiCTe = g.lote;
        const db::ScopeExit baixa{[] { inbound::vImportacaoMultiCTe = false; }};
        try {
            if (g.primeira)
                GravacaoPrimeiraGeracao(m).grava();
            else
                m.gravacao().grava();
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }
    QString recusaDe(const Geracao& g, const QString& texto) const
    {
        // The first generation passes its failures on as they came.
        return g.primeira ? texto : g.geracao().textoFalhaGravacao(motor_->estado.NumeroNota, texto);
    }
    // What the two imports left: invoices with their entry dates, items, titles with their values.
    QStringList gravado()
    {
        QStringList r = linhas(QStringLiteral("SELECT NOTA_ENTRADA, CHAVE_ACESSO_NFE, DATA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA"));
        r << QStringLiteral("itens %1").arg(itensGravados());
        r << linhas(QStringLiteral("SELECT VALOR FROM KAVRO_FIN.TITULO_PAGAR"));
        return r;
    }
    void limpa()
    {
        for (const char* t : {"KAVRO_FIN.CUSTO_TITULO_PAGAR", "KAVRO_FIN.TITULO_PAGAR", "KAVRO_MAT.NOTA_ENTRADA_CUSTO", "KAVRO_MAT.TRIBUTACAO_ENTRADA",
                              "KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA", "KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE", "KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS",
                              "KAVRO_MAT.ITEM_ENTRADA", "KAVRO_FIS.MDE_XMLNFE", "KAVRO_MAT.NOTA_ENTRADA"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }

    db::Database outra_;
    std::unique_ptr<MotorImportacaoXml> segundo_;
};

TEST_P(ImportacaoConcorrenteDb, theSecondClerksCheckBetweenTheFirstsCheckAndInsertLeavesOneInvoice)
{
    // On SQLite A's unit holds the database's write lock from its start: B waits for it (briefly
    // here) and is told, and A's invoice is the one.
    ScopedSettings ajustes;
    ajustes.set(QStringLiteral("database/lock_timeout"), 150);
    for (const Geracao& g : kGeracoes) {
        SCOPED_TRACE(g.nome);
        preparaEstacoes(g);
        ui::ScopedScriptedDialogs dialogos;
        const QString chave = motor_->contexto.nChaveAcesso;
        // A has checked the key and finds no invoice; B imports the same document from the start
        // to its commit before A goes on to the header.
        QString deB = QStringLiteral("não rodou");
        int pausas = 0;
        motor_->gravacao().observa = [&](const QString& passo, int) {
            if (passo != QLatin1String("travaChave") || pausas++ > 0)
                return;
            EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA"), 0);
            naSegundaEstacao([&] { deB = gravaEstacao(*segundo_, g); });
        };
        const QString deA = gravaEstacao(*motor_, g);
        EXPECT_EQ(pausas, 1);
        const QStringList r = gravado();
        ASSERT_EQ(r.size(), 3) << r.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(r[0].contains(chave)) << r[0].toStdString();
        EXPECT_EQ(r[1], QStringLiteral("itens 1"));
        EXPECT_EQ(r[2].toDouble(), 1000.0);
        if (!isPostgres()) {
            EXPECT_EQ(deB, recusaDe(g, QStringLiteral("Outra sessão está gravando no banco de dados: o documento de chave de acesso %1 "
                                                      "não pôde ser importado agora. Tente de novo quando ela terminar.")
                                           .arg(chave)));
            EXPECT_EQ(deA, QString()) << deA.toStdString();
            EXPECT_TRUE(r[0].endsWith(QStringLiteral("|10/03/2024"))) << r[0].toStdString();
            continue;
        }
        EXPECT_EQ(deB, QString()) << deB.toStdString();
        EXPECT_EQ(deA, recusaDe(g, kRecusaChave.arg(motor_->estado.NumeroNota, QStringLiteral("09/03/2024"))))
            << dialogos.texts().join(QStringLiteral(" / ")).toStdString();
        // B's invoice, its item and its one title; nothing of A's.
        EXPECT_TRUE(r[0].endsWith(QStringLiteral("|09/03/2024"))) << r[0].toStdString();
        EXPECT_FALSE(motor_->gravacao().notaGravada);
        EXPECT_EQ(motor_->gravacao().novaChave, 0);
    }
}

TEST_P(ImportacaoConcorrenteDb, whileTheFirstHoldsTheKeyTheSecondWaitsThenFindsItsInvoice)
{
    // The wait for the other workstation, short: here it never ends by itself.
    ScopedSettings ajustes;
    ajustes.set(QStringLiteral("database/lock_timeout"), 150);
    for (const Geracao& g : kGeracoes) {
        SCOPED_TRACE(g.nome);
        preparaEstacoes(g);
        ui::ScopedScriptedDialogs dialogos;
        const QString chave = motor_->contexto.nChaveAcesso;
        // A holds the key and is writing its header when B saves the same document.
        QString primeiraDeB = QStringLiteral("não rodou");
        QStringList gravadoDuranteB;
        int pausas = 0;
        motor_->gravacao().observa = [&](const QString& passo, int) {
            if (passo != QLatin1String("cabecalho") || pausas++ > 0)
                return;
            naSegundaEstacao([&] {
                primeiraDeB = gravaEstacao(*segundo_, g);
                gravadoDuranteB = QStringList{QString::number(contagem(outra_, "SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA")),
                                              QString::number(contagem(outra_, "SELECT COUNT(*) FROM KAVRO_FIN.TITULO_PAGAR"))};
            });
        };
        EXPECT_EQ(gravaEstacao(*motor_, g), QString());
        EXPECT_EQ(pausas, 1);
        // SQLite has one writer: the wait was for the database, not for this document alone.
        const QString espera = isPostgres() ? QStringLiteral("Outra sessão está importando o documento de chave de acesso %1. "
                                                             "Tente de novo quando ela terminar.")
                                            : QStringLiteral("Outra sessão está gravando no banco de dados: o documento de chave de acesso %1 "
                                                             "não pôde ser importado agora. Tente de novo quando ela terminar.");
        EXPECT_EQ(primeiraDeB, recusaDe(g, espera.arg(chave)))
            << primeiraDeB.toStdString();
        EXPECT_EQ(gravadoDuranteB, (QStringList{"0", "0"}));
        // B tries again once A committed: the invoice A made is named.
        QString segundaDeB;
        naSegundaEstacao([&] { segundaDeB = gravaEstacao(*segundo_, g); });
        EXPECT_EQ(segundaDeB, recusaDe(g, kRecusaChave.arg(motor_->estado.NumeroNota, QStringLiteral("10/03/2024")))) << segundaDeB.toStdString();
        const QStringList r = gravado();
        ASSERT_EQ(r.size(), 3) << r.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(r[0].endsWith(QStringLiteral("|10/03/2024"))) << r[0].toStdString();
        EXPECT_EQ(r[1], QStringLiteral("itens 1"));
        EXPECT_EQ(r[2].toDouble(), 1000.0);
        EXPECT_FALSE(segundo_->gravacao().notaGravada);
    }
}

TEST_P(ImportacaoConcorrenteDb, theHoldIsOnTheDocumentOfTheCompanyNotOnEveryImport)
{
    // Another key, or the same key in another company, is not held by A's import.
    ScopedSettings ajustes;
    ajustes.set(QStringLiteral("database/lock_timeout"), 150);
    const Geracao& g = kGeracoes[0];
    preparaEstacoes(g);
    ui::ScopedScriptedDialogs dialogos;
    const QString chave = motor_->contexto.nChaveAcesso;
    struct Caso {
        const char* nome;
        double empresa;
        QString chave;
        bool livre;
    };
    const Caso casos[] = {
        {"the same document", 1, chave, false},
        {"another document", 1, kChaveCTeTeste, true},
        {"the same document in another company", 2, chave, true},
    };
    std::vector<bool> livres;
    motor_->gravacao().observa = [&](const QString& passo, int) {
        if (passo != QLatin1String("cabecalho") || !livres.empty())
            return;
        naSegundaEstacao([&] {
            for (const Caso& c : casos) {
                db::Transaction t(outra_);
                try {
                    travaChaveDocumento(c.empresa, c.chave);
                    livres.push_back(true);
                } catch (const ChaveDocumentoOcupada&) {
                    livres.push_back(false);
                }
                t.rollback();
            }
        });
    };
    EXPECT_EQ(gravaEstacao(*motor_, g), QString());
    ASSERT_EQ(livres.size(), std::size(casos));
    for (size_t i = 0; i < std::size(casos); ++i)
        // SQLite has one writer at a time: while A writes, every hold waits.
        EXPECT_EQ(livres[i], casos[i].livre && isPostgres()) << casos[i].nome;
}

TEST_P(ImportacaoConcorrenteDb, anotherSessionWritingWhenTheImportBeginsIsWaitedForOnBothBackends)
{
    // Workstation C is writing other rows (a category's name) when A saves. On SQLite, one writer at
    // a time, A's unit waits for C's commit before it reads, within the setting's wait, and then
    // goes through; on PostgreSQL A's rows are not C's and it goes through at once.
    for (const Geracao& g : {kGeracoes[0], kGeracoes[1]}) {
        SCOPED_TRACE(g.nome);
        preparaEstacoes(g);
        ui::ScopedScriptedDialogs dialogos;
        const QString descricao = QStringLiteral("Serviços tomados %1").arg(g.cte);
        OutraEstacao c(database(), [&](const db::Database& d) {
            db::Query q(d);
            q.sql() << "UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET DESCRICAO = :D WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 7";
            q.paramByName("D").setAsString(descricao);
            q.execSql();
        });
        c.solta();
        EXPECT_EQ(gravaEstacao(*motor_, g), QString()) << dialogos.texts().join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(c.termina(), QString());
        const QStringList r = gravado();
        ASSERT_EQ(r.size(), 3) << r.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(r[0].endsWith(QStringLiteral("|10/03/2024"))) << r[0].toStdString();
        EXPECT_EQ(r[1], QStringLiteral("itens 1"));
        EXPECT_EQ(r[2].toDouble(), 1000.0);
        EXPECT_EQ(linhas(QStringLiteral("SELECT DESCRICAO FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 7")),
                  QStringList{descricao});
    }
}

KAVRO_DB_TEST_SUITE(ImportacaoConcorrenteDb);

} // namespace
} // namespace kavro::test
