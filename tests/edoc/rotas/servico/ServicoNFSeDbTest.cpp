// The NFS-e through the fiscal-document service on both backends: the RPS in its two layouts, the batch
// send and its reply loop, the two-try resolve, the discard, the e-mail and the files the service hands
// out, against the service's face on 127.0.0.1.
#include "FakeEdocService.h"
#include "core/CoreDbTest.h"
#include "core/TExtenso.h"
#include "edoc/motor/DocumentoNFSe.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/rotas/servico/ServicoNFSe.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::edoc;

// Used for the fake's credentials, the connection, the company in the context and the registered
// NFS-e. The EMPRESA insert repeats it as a literal, so both must change together.
const QString kCnpjNFSe = QStringLiteral("11222333000181");

// Seeds one company, one customer and the NFS-e 801 and 802, then joins the real service code to a
// fake server. The callbacks of the context write into the members at the end, which the tests
// read back.
class ServicoNFSeDbTest : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be tested here
        // before the inserts touch a database that may not be there.
        if (IsSkipped())
            return;
        // Two cities with their CEP: the company starts in VELIMOR and the customer lives in CAMPO
        // VERDE. The city decides which RPS layout and which batch header the tests expect.
        exec("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_IBGE) VALUES (10, 'VELIMOR', 'SP', 3550001)");
        exec("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_IBGE) VALUES (11, 'CAMPO VERDE', 'MS', 5002704)");
        exec("INSERT INTO KAVRO_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('13000000', 10)");
        exec("INSERT INTO KAVRO_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('79000000', 11)");
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CNPJ, CIDADE, CEP, INSCRICAO_MUNICIPAL, EMAIL_FINANCEIRO)"
             " VALUES (1, 'FRIGORIFICO MODELO LTDA', '11222333000181', 'VELIMOR', '13000000', '4455', 'financeiro@frigo.test')");
        // Environment 1 lets the company's own municipal registration, 4455, through to the RPS; a
        // later test switches to 2, which puts 555555 in its place.
        exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, IDENTIFICACAO_AMBIENTE_NFE) VALUES (1, 1)");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, ENDERECO, NUMERO, BAIRRO, CEP, CIDADE, UF, FONE, CPF_CNPJ, TIPO_ENTIDADE,"
             " INSCRICAO_MUNICIPAL) VALUES (500, 'AGRO TOMADORA SA', 'RUA DAS FLORES', '12', 'CENTRO', '79000000', 'CAMPO VERDE', 'MS',"
             " '6733334444', '99888777000166', 'J', '9911')");
        // The other numbers follow from the id: 801 gives document 12 and outgoing note 9801, 802
        // gives document 13 and note 9802. Both start in situation D.
        for (const int n : {801, 802}) {
            exec(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, EMITENTE, TIPO_DOCUMENTO, ESPECIE, SERIE,"
                                " NUMERO_DOCUMENTO, DATA_EMISSAO, SITUACAO, FORMA_EMISSAO, VALOR_TOTAL, ID_ENTIDADE_DEST, NOME_DEST)"
                                " VALUES (%1, 1, 1, 1, 'NFS', '1', %2, '2026-12-15', 'D', 1, 1500, 500, 'AGRO TOMADORA SA')")
                     .arg(n)
                     .arg(n - 789));
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, CODIGO_EMPRESA, ID_NOTA_FISCAL,"
                                " CODIGO_ATIVIDADE_SERVICO, OBSERVACOES_CORPO) VALUES (%1, %2, '1', 1, %3, '0107', 'ABATE TERCEIRIZADO')")
                     .arg(n + 9000)
                     .arg(n - 789)
                     .arg(n));
        }
        // two service items of NFS-e 801 whose PIS (3 x 0.55 %) rounds item by item: 0.02 + 0.02
        item(1, 9801, "ABATE BOVINO", 2, 50, 100, 2);
        // Items 1 and 2 belong to 801 and item 3 alone to 802, so one note tests the sums over
        // items and the other the values of a single item.
        item(2, 9801, "DESOSSA", 1, 100, 100, 5);
        item(3, 9802, "ARMAZENAGEM", 4, 25, 100, 3);
        // The two addresses differ so that the printing text shows which one was read: it has to
        // carry the billing address.
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, ENDERECO, ENDERECO_COBRANCA) VALUES (70, 'RUA A', 'AV COBRANCA 1')");
        // Two titles of 750 make up the total of 1500. Both hang on note 9801, so 802 has none.
        titulo(1, "A1", "2027-01-15");
        titulo(2, "A2", "2027-02-15");
        // Two addresses of type FA and one of type CO: the e-mail test expects a message to each
        // of the first two and none to the third.
        exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (1, 500, 'FA', 'a@tomadora.test')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (2, 500, 'FA', 'b@tomadora.test')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (3, 500, 'CO', 'c@tomadora.test')");
        // The credentials the fake accepts have to match those configured in the connection on the
        // next statement.
        servico_.defineCredenciais(kCnpjNFSe, QStringLiteral("FRIGO"), QStringLiteral("edoc"), QStringLiteral("Segredo#1"));
        conexao_.configura({QStringLiteral("http://127.0.0.1"), QString::number(servico_.porta()), QStringLiteral("FRIGO"),
                            QStringLiteral("edoc"), QStringLiteral("Segredo#1"), QStringLiteral("|"), kCnpjNFSe});
    }
    void item(int seq, int nota, const char* descricao, double qtd, double unitario, double total, double iss)
    {
        // The tax columns are the same for each item, which makes the sums easy to follow: COFINS
        // is 3 % of 100, so 3 an item and 6 for note 801; CSLL 1, IRRF 1.5 and INSS 11 double to
        // 2, 3 and 22. The last %1 reuses the item's sequence as its operation code.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, DESCRICAO,"
                            " QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, ALIQUOTA_ISSQN_NFE, BASE_PIS, ALIQUOTA_PIS, BASE_COFINS,"
                            " ALIQUOTA_COFINS, CSLL, IRRF, INSS, CODIGO_NATUREZA_OPERACAO)"
                            " VALUES (%1, %2, '%3', %4, %5, %6, %7, 3, 0.55, 100, 3, 1, 1.5, 11, %1)")
                 .arg(seq)
                 .arg(nota)
                 .arg(QLatin1String(descricao))
                 .arg(qtd)
                 .arg(unitario)
                 .arg(total)
                 .arg(iss));
    }
    void titulo(int seq, const char* numero, const char* vencimento)
    {
        // Company 1, customer 70 and the value 750 are fixed; the calls vary just the sequence,
        // the title number and the due date.
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE, NUMERO_TITULO,"
                            " DATA_VENCIMENTO, VALOR) VALUES (%1, 1, 70, '%2', '%3', 750)")
                 .arg(seq)
                 .arg(QLatin1String(numero), QLatin1String(vencimento)));
        // The link takes the title's sequence as its own key, so deleting link 2 is enough to take
        // title A2 off the note.
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_REC, SEQUENCIAL_TITULO_RECEBER,"
                            " SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA) VALUES (%1, %1, 0, 9801)")
                 .arg(seq));
    }
    void mudaCidade(const char* cidade, const char* cep)
    {
        // There is no WHERE because a single company is seeded. Name and CEP change together so
        // that both keep pointing to the same city.
        exec(QStringLiteral("UPDATE KAVRO_FIS.EMPRESA SET CIDADE = '%1', CEP = '%2'").arg(QLatin1String(cidade), QLatin1String(cep)));
    }
    // Runs the real generator for one note and returns the lines it wrote. The e-mail callback
    // adds a fixed line, so its place in the result shows at which point the generator calls it.
    QStringList rps(int id, const QString& cidade)
    {
        TNFe nfe;
        nfe.id_nota = id;
        ParametrosRpsNFSe p;
        p.cidade = cidade;
        p.email = [](TNFe& n) { n.NFe << QStringLiteral("EMAIL=tomador@test"); };
        gerarNFSe(nfe, p);
        return nfe.NFe;
    }
    // Returns the query already open. The order by id fixes the order of the notes in a batch and
    // in a resolve, which the request lists compared below depend on; an id that does not exist
    // gives an empty selection.
    std::unique_ptr<db::Query> selecao(const QString& ids)
    {
        auto q = std::make_unique<db::Query>();
        q->sql() << QStringLiteral("SELECT ID_NOTA_FISCAL, NUMERO_DOCUMENTO, SERIE, SITUACAO, NOME_DEST, ID_ENTIDADE_DEST"
                                   "  FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN (%1) ORDER BY ID_NOTA_FISCAL")
                        .arg(ids);
        q->open();
        return q;
    }
    // The connection is handed over by address and the callbacks capture the fixture, so a context
    // must not outlive the test that made it.
    ServicoNFSe::Contexto contexto(const QString& cidade)
    {
        ServicoNFSe::Contexto c;
        c.servico = &conexao_;
        c.empresa = {cidade, kCnpjNFSe, 1};
        // Turns the colour into a prefix, R: for red, G: for dark green and nothing for the rest,
        // so a test can pick failures or successes out of the log with a filter.
        c.log = [this](const QString& t, const QColor& cor) { log_ << (cor == Qt::red ? QStringLiteral("R:") : cor == Qt::darkGreen ? QStringLiteral("G:") : QString()) + t; };
        // The service's generator is the same gerarNFSe that the RPS tests check, so the batch
        // holds real lines. Only the lines of the note are replaced.
        c.gerarNFSe = [this, cidade](TNFe& n) { n.NFe = rps(n.id_nota, cidade); };
        c.informaChave = [this](const QString& rps) { chaves_ << rps; };
        c.reselecionar = [this](db::Query&) { ++reselecoes_; };
        c.habilitaBotoes = [this](bool b) { botoes_ << b; };
        return c;
    }
    // Reads the row back from the database, so the tests check what was stored and not what a
    // query object still holds.
    QString situacao(int id) const { return valor(QStringLiteral("SELECT SITUACAO FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = %1").arg(id)).toString(); }
    // Keeps the GET requests and reduces each to its filter, in order of arrival. This is how the
    // tests see which search was tried first.
    QStringList caminhosConsulta() const
    {
        QStringList out;
        for (const PedidoHttp& p : servico_.pedidos())
            if (p.metodo == "GET")
                out << FakeEdocService::filtroConsulta(p);
        return out;
    }
    static FakeEdocService::NFSe registro(const char* handle, const char* id, const char* nrps, const char* situacao)
    {
        return FakeEdocService::nfse(QLatin1String(handle), QLatin1String(id), QLatin1String(nrps), QLatin1String(situacao), kCnpjNFSe);
    }

    ui::ScopedScriptedDialogs dialogos_;
    FakeEdocService servico_;
    ConexaoServicoEdoc conexao_;
    // log_ holds the messages with their colour prefix; chaves_ holds the RPS numbers passed to
    // the key dialog.
    QStringList log_, chaves_;
    QList<bool> botoes_;
    // Counts how often the service asked for the selection to be read again.
    int reselecoes_ = 0;
};

TEST_P(ServicoNFSeDbTest, TheVelimorRpsWritesItsTitlesItemsAndEmailAfterThem)
{
    const QStringList linhas = rps(801, QStringLiteral("VELIMOR"));
    // With more than one title the text names A2 as the invoice and says Parcelado where a single
    // title would show its due date.
    const QString dados = QStringLiteral("NumeroFatura=A2|ValorTotalLiquido=1500.00|DataVencimentoFatura=Parcelado|PrestacaoServ=xxxxx"
                                         "|ValorExtenso=")
                        + core::valorPorExtenso(1500).trimmed() + QStringLiteral("|EndCobranca=AV COBRANCA 1");
    // The order is part of the contract: the RPS group closes first, then come a group for each
    // title and one for each item, and the e-mail line ends the text. The tax totals are sums over
    // both items, and EmailTomador carries the company's financial address, not the customer's.
    const QStringList esperadas{
        "INCLUIRRPS", "Numerort=12", "codigoseriert=1", "DataEmissaoRT=15/12/2026", "NumeroNfd=0", "CodSerieDocumento=1",
        "CodNaturezaOperacao=2", "CodigoCidade=3550001", "InscricaoMunicipalEmissor=4455", "DataEmissao=15/12/2026",
        "RazaoTomador=AGRO TOMADORA SA", "NomeFantasiaTomador=AGRO TOMADORA SA", "EnderecoTomador=RUA DAS FLORES",
        "NumeroEnderecoTomador=12", "CidadeTomador=CAMPO VERDE", "EstadoTomador=MS", "FoneTomador=6733334444", "FaxTomador=6733334444",
        "CepTomador=79000000", "BairroTomador=CENTRO", "EmailTomador=financeiro@frigo.test", "tppessoa=J",
        "CpfCnpjTomador=99888777000166", "InscricaoMunicipalTomador=9911", "Observacao=ABATE TERCEIRIZADO", "Pis=0.04", "Cofins=6",
        "Csll=2", "Irrf=3", "Inss=22", "TotalDeducoesConstrucao=0", "TributadoNoMunicipio=True", "DADOSIMPRESSAO=" + dados,
        "idIntegracao=801", "SALVARRPS", "INCLUIRFATURA", "NumFatura=A1", "VencimentoFatura=15/01/2027", "ValorFatura=750",
        "SALVARFATURA", "INCLUIRFATURA", "NumFatura=A2", "VencimentoFatura=15/02/2027", "ValorFatura=750", "SALVARFATURA",
        "INCLUIRSERVICO", "Quantidade=2", "Descricao=ABATE BOVINO", "Codatividade=0107", "ValorUnitario=50", "Aliquota=2",
        "SALVARSERVICO", "INCLUIRSERVICO", "Quantidade=1", "Descricao=DESOSSA", "Codatividade=0107", "ValorUnitario=100", "Aliquota=5",
        "SALVARSERVICO", "EMAIL=tomador@test"};
    // Joined into one text so that a failure prints the lines that differ rather than two whole
    // lists.
    EXPECT_EQ(linhas.join("\n").toStdString(), esperadas.join("\n").toStdString());
    // The generator also stores what it wrote: the same lines, the e-mail line included, but
    // separated by CRLF.
    EXPECT_EQ(valor("SELECT ARQUIVO_TX2 FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 801").toString().toStdString(),
              esperadas.join("\r\n").toStdString());

    // one title: no title group; the one due date in the printing text
    exec("DELETE FROM KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE ID_RELACIONAMENTO_TITULO_REC = 2");
    const QStringList umTitulo = rps(801, QStringLiteral("VELIMOR"));
    EXPECT_FALSE(umTitulo.contains("INCLUIRFATURA"));
    EXPECT_TRUE(umTitulo.filter("DADOSIMPRESSAO=").value(0).contains("|DataVencimentoFatura=15/01/2027|")) << umTitulo.join('\n').toStdString();
}

TEST_P(ServicoNFSeDbTest, TheGeneralRpsWithoutTitlesAndTheHomologationRegistration)
{
    // The company has to move before the RPS is written, since the expected city code 5002704
    // comes from its own data.
    mudaCidade("CAMPO VERDE", "79000000");
    // This layout has one group. The item's values sit among those of the RPS, and the e-mail line
    // comes before SALVARRPS, not after it. PIS is 3 x 0.55 % = 0.0165, written as 0.02.
    const QStringList esperadas{
        "INCLUIRRPS", "NumeroRps=13", "SerieRps=1", "DataEmissao=15/12/2026", "TipoTributacao=6", "CodigoCidadePrestacao=5002704",
        "RazaoSocialTomador=AGRO TOMADORA SA", "EnderecoTomador=RUA DAS FLORES", "NumeroTomador=12", "DescricaoCidadeTomador=CAMPO VERDE",
        "CodigoCidadeTomador=5002704", "UfTomador=MS", "TelefoneTomador=6733334444", "CepTomador=79000000", "BairroTomador=CENTRO",
        "CpfCnpjTomador=99888777000166", "InscricaoMunicipalPrestador=4455", "razaoSocialPrestador=FRIGORIFICO MODELO LTDA",
        "CodigoTributacaoMunicipio=0107", "InscricaoMunicipalTomador=9911", "ValorPis=0.02", "ValorCofins=3", "ValorCsll=1",
        "ValorIr=1.5", "ValorInss=11", "QuantidadeServicos=4", "DiscriminacaoServico=ARMAZENAGEM", "ValorUnitarioServico=25",
        "AliquotaISS=3", "IssRetido=2", "idIntegracao=802", "dadosimpressao=|Observacao=ABATE TERCEIRIZADO", "EMAIL=tomador@test",
        "SALVARRPS"};
    EXPECT_EQ(rps(802, QStringLiteral("CAMPO VERDE")).join("\n").toStdString(), esperadas.join("\n").toStdString());

    // In environment 2 both layouts replace the registration. Note 801 still comes out in the
    // Velimor layout although the company row is now in CAMPO VERDE: the layout follows the city
    // passed in the parameters.
    exec("UPDATE KAVRO_NFE.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFE = 2");
    EXPECT_TRUE(rps(802, QStringLiteral("CAMPO VERDE")).contains("InscricaoMunicipalPrestador=555555"));
    EXPECT_TRUE(rps(801, QStringLiteral("VELIMOR")).contains("InscricaoMunicipalEmissor=555555"));
}

TEST_P(ServicoNFSeDbTest, TheReplyLineIsReadByTheNamesOfItsFields)
{
    // By position: protocol, id, reason, situation, two fields not checked here, cancellation
    // date, authorization date, number, series and cancellation protocol. The cancellation date
    // comes before the authorization date, so swapping them is an easy mistake.
    const core::TRetornoManager r = lerRetornoNFSe("PRT9|801|Autorizada com sucesso|AUTORIZADA|1|x@y|22/12/2026|16/12/2026 10:00:00|12|1|PC7", "|");
    EXPECT_EQ(r.id_documento, 801);
    EXPECT_EQ(r.protocolo, "PRT9");
    EXPECT_EQ(r.situacao, "A");
    EXPECT_EQ(r.descricaoRetorno, "Autorizada com sucesso");
    EXPECT_EQ(r.dataAutorizacao, "16/12/2026 10:00:00");
    EXPECT_EQ(r.dataCancelamento, "22/12/2026");
    EXPECT_EQ(r.numero_documento, "12");
    EXPECT_EQ(r.serie_documento, "1");
    EXPECT_EQ(r.protocoloCancelamento, "PC7");
    // REGISTRADA and PENDENTE, in either case, go back to D, and a word without a letter of its
    // own is kept whole. A rejection gives D unless its reason is a duplicate RPS, which gives P.
    // When the reason is empty the situation word serves as description.
    const struct {
        const char* situacao;
        const char* motivo;
        const char* letra;
        const char* descricao;
    } casos[] = {{"REGISTRADA", "", "D", "REGISTRADA"},   {"pendente", "", "D", "pendente"},
                 {"CANCELADA", "ok", "C", "ok"},          {"REJEITADA", "Erro de schema", "D", "Erro de schema"},
                 {"REJEITADA", "Duplicidade de RPS", "P", "Duplicidade de RPS"}, {"ENVIADA", "", "ENVIADA", "ENVIADA"}};
    for (const auto& c : casos) {
        const core::TRetornoManager l =
            lerRetornoNFSe(QStringLiteral("|802|%1|%2|||||13|1|").arg(QLatin1String(c.motivo), QLatin1String(c.situacao)), "|");
        EXPECT_EQ(l.situacao, QLatin1String(c.letra)) << c.situacao << " " << c.motivo;
        EXPECT_EQ(l.descricaoRetorno, QLatin1String(c.descricao)) << c.situacao;
        EXPECT_EQ(l.id_documento, 802);
    }
}

TEST_P(ServicoNFSeDbTest, TheBatchReplyLoop)
{
    // The service already holds both notes: 12 authorized and 13 merely registered. The loop below
    // has to end differently for each.
    servico_.registraNFSe(registro("H12", "801", "12", "AUTORIZADA"));
    servico_.registraNFSe(registro("H13", "802", "13", "REGISTRADA"));
    // One line for each path of the loop: an RPS that already exists, an accepted one, a line with
    // its own exception, a line without delimiter and a valid line after it that must not be
    // reached.
    servico_.respondeEnviaNFSe(QStringLiteral("EXCEPTION|EspdManNFSeJaExiste|O rps(12) série(1) já existe\r\n"
                                              "H13|ENVIADA\r\n"
                                              "HX|EXCEPTION|EspdManException|falha da linha\r\n"
                                              "sem delimitador\r\n"
                                              "H12|ENVIADA\r\n"));
    ServicoNFSe envio(contexto(QStringLiteral("CAMPO VERDE")));
    auto sel = selecao("801, 802");
    envio.enviarLoteNFSe(*sel);

    const auto envios = servico_.enviosNFSe("/ManagerAPIWeb/nfse/envia");
    ASSERT_EQ(envios.size(), 1u);
    // Outside Velimor the batch starts with a header that names the standard and the city, and the
    // RPS follow in the order of the selection.
    const QString lote = envios.at(0).formulario.value("arquivo");
    EXPECT_TRUE(lote.startsWith("formato=tx2\r\npadrao=TecnoNFSe\r\nnomecidade=CAMPO VERDE\r\nINCLUIRRPS\r\nNumeroRps=12")) << lote.toStdString();
    // the existing RPS by its number and series; the accepted line by its own handle, the dialog with its own RPS
    EXPECT_EQ(caminhosConsulta().value(0), "cnpj=11222333000181 and nrps=12 and serie=1");
    // Just the accepted line opens the key dialog. RPS 12, found as already existing, goes
    // straight to the consult.
    EXPECT_EQ(chaves_, QStringList{"13"});
    const auto resolves = servico_.enviosNFSe("/ManagerAPIWeb/nfse/resolve");
    // An ASSERT, because the next lines index the first element.
    ASSERT_EQ(resolves.size(), 1u);
    EXPECT_EQ(resolves.at(0).formulario.value("NomeCidade"), "CAMPO VERDE") << "a company elsewhere resolves at its own city";
    EXPECT_EQ(resolves.at(0).formulario.value("Handle"), "H13");
    // REGISTRADA: discarded at the service, back to D
    const auto descartes = servico_.enviosNFSe("/ManagerAPIWeb/nfse/descarta");
    ASSERT_EQ(descartes.size(), 1u);
    EXPECT_EQ(descartes.at(0).formulario.value("handle"), "H13");
    EXPECT_EQ(descartes.at(0).formulario.value("NomeCidade"), "CAMPO VERDE");
    // Note 801 gets its A and its protocol from the consult after the "already exists" line; its
    // own ENVIADA line stands behind the point where the loop stops.
    EXPECT_EQ(situacao(801), "A");
    EXPECT_EQ(situacao(802), "D");
    EXPECT_EQ(valor("SELECT NUMERO_PROTOCOLO FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 801").toString(), "PRTH12");
    // the failing line is logged in red and the next one follows; the line without delimiter ends the loop
    EXPECT_EQ(log_.filter("falha da linha").size(), 1) << log_.join('\n').toStdString();
    // One refresh for the whole batch, not one for each line.
    EXPECT_EQ(reselecoes_, 1);
    EXPECT_EQ(log_.filter("G:NFS-e: 12").size(), 1) << "the line after the one without delimiter is not read";
    EXPECT_TRUE(log_.contains("NFSe 12 adicionada ao lote."));
}

TEST_P(ServicoNFSeDbTest, AFirstLineWithoutDelimiterStopsAtOnceAndALostReplyLeavesP)
{
    // The first line has no delimiter, so the loop ends before the valid line that follows: no
    // dialog and no resolve.
    servico_.respondeEnviaNFSe(QStringLiteral("Lote recebido\r\nH12|ENVIADA"));
    ServicoNFSe envio(contexto(QStringLiteral("VELIMOR")));
    auto sel = selecao("801");
    envio.enviarLoteNFSe(*sel);
    EXPECT_TRUE(chaves_.isEmpty());
    EXPECT_TRUE(servico_.enviosNFSe("/ManagerAPIWeb/nfse/resolve").empty());
    // The note started in D. The send itself moved it to P, and without a usable reply it stays
    // there until a resolve settles it.
    EXPECT_EQ(situacao(801), "P");
    // The Velimor batch carries no padrao line, unlike the one for CAMPO VERDE.
    EXPECT_FALSE(servico_.enviosNFSe("/ManagerAPIWeb/nfse/envia").at(0).formulario.value("arquivo").contains("padrao="));

    // the POST's reply lost: P stays, the resolve finds it by integration code
    servico_.respondeEnviaNFSe(QString(), 500);
    auto sel2 = selecao("801");
    EXPECT_THROW(envio.enviarLoteNFSe(*sel2), Error);
    EXPECT_EQ(situacao(801), "P");
    // Registered after the failed send, so it is the resolve that finds the note and turns P into
    // A.
    servico_.registraNFSe(registro("H12", "801", "12", "AUTORIZADA"));
    auto sel3 = selecao("801");
    envio.resolverNFSe(*sel3);
    EXPECT_EQ(situacao(801), "A");
}

TEST_P(ServicoNFSeDbTest, TheResolveTriesTheIntegrationCodeThenTheRps)
{
    // Has no WHERE, so 801 and 802 both become pending; 803 is inserted as pending right after and
    // is unknown to the service.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'P'");
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SERIE, NUMERO_DOCUMENTO, SITUACAO) VALUES (803, 1, '1', 14, 'P')");
    servico_.registraNFSe(registro("H12", "801", "12", "AUTORIZADA"));
    servico_.registraNFSe(registro("H13", "", "13", "AUTORIZADA"));   // held without its integration code
    // Registered and removed at once, so the service has no record under integration code 802 and
    // the first search for that note has to miss.
    servico_.registraNFSe(registro("H13b", "802", "", "ENVIADA"));
    servico_.removeNFSe("H13b");
    ServicoNFSe envio(contexto(QStringLiteral("VELIMOR")));
    auto sel = selecao("801, 802, 803");
    envio.resolverNFSe(*sel);
    EXPECT_EQ(situacao(801), "A");
    // Neither search found it, so it returns to D, from where it can be sent again.
    EXPECT_EQ(situacao(803), "D");
    // Note 801 is found on the first try and asks once. 802 and 803 miss by integration code and
    // ask again by CNPJ, number and series, which makes five requests for three notes.
    EXPECT_EQ(caminhosConsulta().join(";").toStdString(),
              "idintegracao=801;idintegracao=802;cnpj=11222333000181 and nrps=13 and serie=1;idintegracao=803;"
              "cnpj=11222333000181 and nrps=14 and serie=1");
    EXPECT_TRUE(log_.contains("  NFSe não localizada, envie-a novamente..."));
    // found by its RPS without an integration code: applied to the row being resolved
    EXPECT_EQ(situacao(802), "A");
}

TEST_P(ServicoNFSeDbTest, TheEmailOfEachAddressAndItsFailures)
{
    servico_.registraNFSe(registro("H12", "801", "12", "AUTORIZADA"));
    ServicoNFSe envio(contexto(QStringLiteral("VELIMOR")));
    envio.enviarEmailNFSe(801, "AGRO TOMADORA SA", "12", 500);
    const auto emails = servico_.enviosNFSe("/ManagerAPIWeb/nfse/email");
    ASSERT_EQ(emails.size(), 2u);
    QStringList tomadores;
    for (const auto& e : emails) {
        // The plus signs must become spaces before the percent decoding; done the other way round,
        // an encoded plus in the text would turn into a space as well.
        const QString corpo = QUrl::fromPercentEncoding(QByteArray(e.pedido.corpo).replace('+', ' '));
        const QStringList campos = corpo.split("\r\n");
        // Six lines exactly: a line break slipping into a value would shift the ones compared
        // below.
        ASSERT_EQ(campos.size(), 6) << corpo.toStdString();
        tomadores << campos.at(0);
        EXPECT_EQ(campos.mid(1), (QStringList{"Handle=H12", "CNPJ=11222333000181", "NomeCidade=VELIMOR",
                                              "Assunto=Envio de Nota de Serviço Eletronica - 12",
                                              "Texto=Segue em anexo o XML e o PDF da Nota de Servico Eletronica, numero documento: 12"}));
    }
    EXPECT_EQ(tomadores, (QStringList{"EmailTomador=a@tomadora.test", "EmailTomador=b@tomadora.test"}));
    EXPECT_EQ(log_.filter("G:").value(0), "G:OK, e-mail enviado! Nota: 12 ! Destinatário :AGRO TOMADORA SA");

    log_.clear();
    // Entity 501 has no address on file, so the call reports it in red and does not raise.
    envio.enviarEmailNFSe(801, "SEM EMAIL", "12", 501);
    EXPECT_TRUE(log_.contains("R:Não existe email cadastrado para destinatário: SEM EMAIL, nota :12"));
    log_.clear();
    // This entity has addresses, but 802 was never registered at the service, so the search by
    // integration code fails.
    envio.enviarEmailNFSe(802, "AGRO TOMADORA SA", "13", 500);
    ASSERT_FALSE(log_.filter("R:").isEmpty());
    EXPECT_EQ(log_.filter("R:").at(0), "R:NFSe não encontrada no Manager e-Doc! CNPJ 11222333000181Código Integração: 802");
    // The three sends together switch the buttons back on once.
    EXPECT_EQ(botoes_, QList<bool>{true});

    // the re-send refuses the selection that holds an NFS-e in D, naming it
    auto sel = selecao("801, 802");
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 801");
    // Opened after the update so that 801 shows as authorized; 802, still in D, is then the one
    // named in the message, by its document number 13.
    auto sel2 = selecao("801, 802");
    EXPECT_THROW(envio.gerenciaReenvioemailsNFSe(*sel2), Abort);
    EXPECT_EQ(dialogos_.texts().value(0), "Para a(s) NFSe(s) 13 selecionada(s) não é permitido envio de email! Somente é permitido enviar "
                                          "e-mail de NFSes Autorizadas ou Canceladas! ");
    // No note has id 0. An empty selection is refused too, with a message of its own.
    auto vazia = selecao("0");
    // Drops the earlier refusal so that the comparison sees the new box alone.
    dialogos_.clear();
    EXPECT_THROW(envio.gerenciaReenvioemailsNFSe(*vazia), Abort);
    EXPECT_EQ(dialogos_.texts(), QStringList{"Atenção! Selecione uma NFS-e para prosseguir! "});
}

TEST_P(ServicoNFSeDbTest, TheExportAndThePdfComeOnlyFromTheCompanysService)
{
    // The accented letters are given as UTF-8 bytes, so a conversion to another encoding on the
    // way to disk would show in the comparison.
    const QByteArray xml = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFSe><Tomador>Jos\xc3\xa9 \xc3\x87</Tomador></NFSe>");
    servico_.rota("GET", "/arquivos/12.xml", [xml](const PedidoHttp&) {
        RespostaHttp r;
        r.corpo = xml;
        r.tipo = "application/xml";
        return r;
    });
    servico_.rota("GET", "/arquivos/12.pdf", [](const PedidoHttp&) {
        RespostaHttp r;
        r.corpo = "%PDF-1.4 rps";
        return r;
    });
    QTemporaryDir pasta;
    const EmpresaNFSe empresa{QStringLiteral("CAMPO VERDE"), kCnpjNFSe, 1};
    // The export answers with an address, not with the XML; the client has to fetch the file in a
    // second request.
    servico_.respondeExportaXmlNFSe(servico_.url() + "/arquivos/12.xml");
    const QString arquivo = exportarXmlNFSe(conexao_, empresa, QDate(2026, 12, 15), "12", pasta.path());
    // The file takes its name from the document number passed in and lands in the folder given.
    EXPECT_EQ(arquivo, pasta.path() + "/12.xml");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), xml) << "the downloaded bytes as they came";
    const auto pedidos = servico_.enviosNFSe("/ManagerAPIWeb/nfse/exportaxml");
    ASSERT_EQ(pedidos.size(), 1u);
    // A single day is asked for: the one date fills both ends of the range. The block is decoded
    // first because it travels percent-encoded.
    EXPECT_EQ(QUrl::fromPercentEncoding(QByteArray(pedidos.at(0).pedido.corpo).replace('+', ' ')),
              "DtInicial=15/12/2026\r\nDtFinal=15/12/2026\r\nNInicial=24323941\r\nNFinal=24323941\r\nTipo=EMISSAO\r\n"
              "NomeCidade=CAMPO VERDE\r\nURL=1\r\nCNPJ=11222333000181");

    // an address on another host is refused, nothing written
    servico_.respondeExportaXmlNFSe("http://127.0.0.2:" + QString::number(servico_.porta()) + "/arquivos/12.xml");
    EXPECT_THROW(exportarXmlNFSe(conexao_, empresa, QDate(2026, 12, 15), "13", pasta.path()), Error);
    EXPECT_FALSE(QFile::exists(pasta.path() + "/13.xml"));
    // Another scheme and another port on the same host are refused as well; the service's own
    // address passes.
    EXPECT_FALSE(conexao_.enderecoDoServico("file:///etc/passwd"));
    EXPECT_FALSE(conexao_.enderecoDoServico("http://127.0.0.1:1/x.pdf"));
    EXPECT_TRUE(conexao_.enderecoDoServico(servico_.url() + "/x.pdf"));

    // the PDF by the print address, its values encoded; a reply that is not a PDF is refused
    servico_.respondeImprimeNFSe(servico_.url() + "/arquivos/12.pdf");
    // The ampersand in the series would split the query in two if it were not encoded.
    const QString pdf = baixarPdfNFSe(conexao_, empresa, "12", "A&B", "", pasta.path());
    EXPECT_EQ(pdf, pasta.path() + "/12.pdf");
    // Keeps the last print request. If there was none it stays empty and the expectations below
    // fail.
    PedidoHttp imprime;
    for (const PedidoHttp& p : servico_.pedidos())
        if (p.caminho == "/ManagerAPIWeb/nfse/imprime")
            imprime = p;
    EXPECT_EQ(imprime.consulta.value("NomeCidade"), "CAMPO VERDE");
    EXPECT_EQ(imprime.consulta.value("SerieRPS"), "A&B");
    // The address is now acceptable but what it serves is XML, so the refusal has to come from
    // looking at the content.
    servico_.respondeImprimeNFSe(servico_.url() + "/arquivos/12.xml");
    EXPECT_THROW(baixarPdfNFSe(conexao_, empresa, "14", "1", "", pasta.path()), Error);
    EXPECT_FALSE(QFile::exists(pasta.path() + "/14.pdf"));

    // Velimor keeps the service's spellings
    EXPECT_EQ(cidadeResolveNFSe("VELIMOR"), "VelimorSP");
    EXPECT_EQ(cidadeDescarteNFSe("VELIMOR"), "Velimor");
    EXPECT_EQ(cidadeResolveNFSe("CAMPO VERDE"), "CAMPO VERDE");
}

// Cases written with TEST_P do not run until their suite is instantiated, so the fixture needs
// this line.
KAVRO_DB_TEST_SUITE(ServicoNFSeDbTest);

} // namespace
} // namespace kavro::test
