/*
 * Seeds one linked chain of rows and hands the tests a context whose callbacks report to the
 * fixture's own members. A test adds its notes with nfe(), picks them with selecao(), builds the
 * follow-ups over contexto(), then reads the log through textos() or queries the tables. A derived
 * fixture runs the base SetUp first, returns if it skipped, and adds its rows afterwards; its
 * TearDown removes what it installed before calling the base. The slip form and the registration
 * routines append texts to string lists, so comparing a list checks both what was called and in
 * which order.
 */
#pragma once
// The follow-ups' database fixture: company 1 with its NF-e of customer 1001 (customer code 501) on load
// list 900 of carrier 70, the follow-ups' context over a recorded log, and the slip form and slip
// registration routines that record what they were handed.
#include "EdocTestSupport.h"
#include "GerenciadorNativoTeste.h"
#include "LogEdocTeste.h"
#include "core/CoreDbTest.h"
#include "dbpackages/PKG_SUPPLIER_PAY.h"
#include "edoc/acompanhamentos/AcompanhamentosEdocNativo.h"
#include "edoc/rotas/componente/ComponentesFiscais.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "integrations/FilaNotificacao.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "banking/boletos/IImpressaoBoleto.h"

#include <QDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavro::test {

// Company 1 with its NF-e of customer 1001 (customer code 501) on load list 900 of carrier 70.
class AcompanhamentosEdocDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip raised in the parent's SetUp leaves that function alone, so this one has to ask
        // again before it touches db().
        if (IsSkipped())
            return;
        preparaGerenciadorNativoTeste(db());
        integrations::instalaComposicaoNotificacao();
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (1001, 'Cliente Exemplo')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (7001, 'Transportes Rápidos')");
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (501, 'Cliente Exemplo', 1001)");
        exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, SERVIDOR_SMTP) VALUES (1, 'smtp.exemplo')");
        exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, MAIL_FATURAMENTO_SAIDA) VALUES (1, 'faturamento@frigo.exemplo')");
        // The carrier wants e-mail (flag 1) and points to text 31. Its addresses hang on entity
        // 7001 and none is inserted here, so a test of the e-mail must add its own.
        exec("INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE, ENVIAR_EMAIL_TRANSPORTADORA, ID_AUTO_TEXTO)"
             " VALUES (70, 'Transportes Rápidos', 7001, 1, 31)");
        exec("INSERT INTO KAVRO.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, DESCRICAO, REMETENTE_DEFAULT) VALUES (7, 'Expedição', 'expedicao@frigo.exemplo')");
        exec("INSERT INTO KAVRO.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM)"
             " VALUES (31, 4, 'Carga <PLACA_VEICULO> romaneio <sequencial_romaneio>', 'De <razao_social_empresa> para <Razao_Social_Transportadora>:<lista_dados_notas>')");
        exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_TRANSPORTADORA, PLACA_VEICULO, CODIGO_EMPRESA) VALUES (900, 70, 'ABC1D23', 1)");
        edoc::ParametrosFiscaisEmpresa p;
        // chave() embeds the same CNPJ in the access keys it builds; change both together or the
        // issuer and its notes stop agreeing.
        p.CNPJ = QStringLiteral("11222333000181");
        p.UF = QStringLiteral("CE");
        spd_ = edoc::simulador::criaSpdNFeSimulado(p);
        // The registry is global to the process, so it is emptied here and again in TearDown to
        // keep one test's entries out of the next.
        edoc::simulador::RegistroSefaz::global().limpa();
    }
    void TearDown() override
    {
        // A test may register its own Supplier Pay procedure with a lambda that refers to its
        // locals. Registering the package again puts the ordinary procedures back before another
        // test can call into a finished frame.
        dbpackages::PKG_SUPPLIER_PAY::registraPkgSupplierPay();
        // The empty argument takes out what SetUp installed. gtest runs TearDown even after a
        // skipped SetUp, so these steps must also work with nothing installed.
        integrations::instalaNotificacao({});
        edoc::simulador::RegistroSefaz::global().limpa();
        CoreDbTest::TearDown();
    }

    // NF-e `id` number `numero` in `situacao`, with its outbound invoice on load list `romaneio` and order `id` + 100.
    void nfe(int id, int numero, const char* situacao = "A", int romaneio = 900)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, MODELO_DOCUMENTO, ESPECIE, SERIE,"
                   " NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, ID_ENTIDADE_DEST, NOME_DEST, CHAVE_ACESSO, DATA_CRIACAO, ARQUIVO_NFE, VALOR_TOTAL, DATA_EMISSAO)"
                   " VALUES (:id, 1, 1, '55', 'NFE', '1', :numero, :situacao, 1, 1001, 'Cliente Exemplo', :chave, :criacao, :xml, 150, :emissao)";
        q.paramByName("id").setAsInteger(id);
        q.paramByName("numero").setAsInteger(numero);
        q.paramByName("situacao").setAsString(QLatin1String(situacao));
        q.paramByName("chave").setAsString(chave(numero));
        // The id is added as seconds, so creation times rise with the id: note 1 is created at
        // 08:00:01, note 23 at 08:00:23.
        q.paramByName("criacao").setAsDateTime(QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(id));
        q.paramByName("xml").setAsString(nfeProcessada(chave(numero)));
        q.paramByName("emissao").setAsDate(QDate(2026, 12, 17));
        q.execSql();
        db::Query ns(db());
        // The outbound invoice is written as 'I' whatever `situacao` says, so a note created with
        // "C" still has an invoice in 'I'. A test that needs another invoice status updates
        // NOTA_SAIDA afterwards. The bound :id serves both as the invoice's key and as its link to
        // the NF-e.
        ns.sql() << "INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, CODIGO_EMPRESA, CODIGO_CLIENTE, DATA_EMISSAO, SITUACAO,"
                    " ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, VALOR_TOTAL, PESO_BRUTO)"
                    " VALUES (:id, :numero, '1', 1, 501, :emissao, 'I', :id, :pedido, :romaneio, 150, 20.5)";
        ns.paramByName("id").setAsInteger(id);
        ns.paramByName("numero").setAsInteger(numero);
        ns.paramByName("emissao").setAsDate(QDate(2026, 12, 17));
        ns.paramByName("pedido").setAsInteger(id + 100);
        ns.paramByName("romaneio").setAsInteger(romaneio);
        ns.execSql();
        db::Query pe(db());
        pe.sql() << "INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO)"
                    " VALUES (:pedido, :pedido, 1, 501, :romaneio)";
        pe.paramByName("pedido").setAsInteger(id + 100);
        pe.paramByName("romaneio").setAsInteger(romaneio);
        pe.execSql();
    }
    // Lays the number out as a 44-digit NF-e access key: 26 fixed digits (state 23, month 2612,
    // CNPJ, model 55, series 001 and the number's leading zero), the number in eight digits,
    // emission form 1, and the number again in nine. For 901 the part after the fixed digits is
    // 00000901, 1, 000000901. The last digit is simply the number's own; no check digit is
    // calculated.
    static QString chave(int numero)
    {
        return QStringLiteral("23261211222333000181550010%1%2%3").arg(numero, 8, 10, QLatin1Char('0')).arg(1).arg(numero, 9, 10, QLatin1Char('0'));
    }
    std::unique_ptr<db::Query> selecao(const QVariantList& ids) { return selecaoNFeTeste(db(), ids); }

    // The log and tab callbacks capture the fixture and spdNFe is a raw pointer to the object spd_
    // owns, so the context must not outlive the test. romaneio_ is read when a tab callback runs,
    // so flipping it later still takes effect, and the two tabs are opposites by construction.
    edoc::ContextoAcompanhamentosEdoc contexto()
    {
        edoc::ContextoAcompanhamentosEdoc c;
        c.log = [this](const QString& t, const QColor& cor) { log_.push_back({t, cor}); };
        c.abaRomaneio = [this] { return romaneio_; };
        c.abaNFe = [this] { return !romaneio_; };
        c.empresa = [] { return 1.0; };
        c.spdNFe = spd_.get();
        c.caminhoRtm = [] { return QStringLiteral("danfe.rtm"); };
        c.numeroPedido = [] { return QStringLiteral("PED-77"); };
        c.romaneios = [] { return QVariantList{900}; };
        c.idNFeAtual = [] { return 1.0; };
        c.pasta = pasta_.path() + QLatin1Char('/');
        return c;
    }
    // Keeps the logging order and matches the colour exactly, so comparing this with textos()
    // shows whether a line came out in another colour.
    QStringList textos(const QColor& cor) const
    {
        QStringList t;
        for (const auto& l : log_)
            if (l.cor == cor)
                t << l.texto;
        return t;
    }
    QStringList textos() const
    {
        QStringList t;
        for (const auto& l : log_)
            t << l.texto;
        return t;
    }
    QString situacao(int id) { return valor(QStringLiteral("SELECT SITUACAO FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = %1").arg(id)).toString(); }

    std::unique_ptr<edoc::TspdNFe> spd_;
    QTemporaryDir pasta_;
    std::vector<LinhaLogEdoc> log_;
    bool romaneio_ = true;
};

// The slip form: records what each run was asked.
struct BoletoGravadoAcomp : banking::boletos::IF_eDocImpressaoBoleto {
    // The list is held by reference because the installed factory makes a new form per request;
    // the records stay in the fixture after the form is destroyed.
    explicit BoletoGravadoAcomp(QStringList& r) : registro(r) {}
    QDialog& form() override { return dialogo; }
    // Empresa and EnviaBoletoApenasSeNaoExistir() are read during the call, so the text shows what
    // the caller had set on the form beforehand. The operation is recorded as its enum number and
    // the flags as 0 or 1.
    bool GerenciarGeracaoBoleto(banking::boletos::TOperacaoBoleto op, bool enviar, bool linha) override
    {
        registro << QStringLiteral("Gerenciar %1 enviar=%2 linha=%3 empresa=%4 apenasSeNaoExistir=%5")
                        .arg(int(op)).arg(enviar).arg(linha).arg(Empresa).arg(EnviaBoletoApenasSeNaoExistir());
        return true;
    }
    // There is no query to return a reference to, so a path that reaches for the title data fails
    // loudly.
    db::Query& Q_Duplicata() override { throw Error(QStringLiteral("não usado")); }
    void mostraDuplicata() override {}
    QString carregarBoleto(double) override { return {}; }
    bool ImprimeBoletoGerado(double, bool) override { return true; }
    bool ImprimeBoletosGerados(const QStringList&) override { return true; }
    QStringList& registro;
    QDialog dialogo;
};

// Adds one receivable for note 1: title 61 of kind 1 at bank 341, whose account 40 has no
// remittance type. Tests reach the other slip roads by updating these rows.
class BoletosDb : public AcompanhamentosEdocDb {
protected:
    void SetUp() override
    {
        AcompanhamentosEdocDb::SetUp();
        if (IsSkipped())
            return;
        banking::boletos::instalaImpressaoBoleto([this](QWidget*) { return std::make_unique<BoletoGravadoAcomp>(registro_); });
        exec("INSERT INTO KAVRO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO_CONTA, TIPO_REMESSA) VALUES (40, 1, '12345', '6', NULL)");
        exec("INSERT INTO KAVRO_FIN.BANCO (CODIGO_BANCO, NOME, SEQUENCIAL_CONTA_CORRENTE) VALUES (341, 'Banco', 40)");
        exec("INSERT INTO KAVRO_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (1, 'Boleto', 'CO')");
        exec("INSERT INTO KAVRO_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (2, 'Carteira', 'CA')");
        nfe(1, 901);
        exec("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE, NUMERO_TITULO, VALOR, CODIGO_BANCO,"
             " ID_ESPECIE_COBRANCA) VALUES (61, 1, 501, '901-1', 150, 341, 1)");
        // Order 101 is the one nfe(1, 901) created, by its rule of id + 100; a different note id
        // here would leave the title linked to no order.
        exec("INSERT INTO KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_REC, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA) VALUES (1, 61, 101, 1)");
    }
    void TearDown() override
    {
        // The factory captures this fixture, so it has to go before the fixture does.
        banking::boletos::instalaImpressaoBoleto({});
        AcompanhamentosEdocDb::TearDown();
    }
    QStringList registro_;
    ui::ScopedScriptedDialogs dialogos_;
};

// The slip-registration routines: record what they were handed.
struct PlugBoletoGravadoAcomp : banking::boletos::IRotinasPlugBoleto {
    // Rewinds before reading, so the record does not depend on the row the caller stood on, and
    // leaves the query at its end.
    int incluirBoletosPlugBoleto(db::Query& titulos, db::Query&, const ui::Progress&) override
    {
        for (titulos.first(); !titulos.eof(); titulos.next())
            chamadas << QStringLiteral("inclui %1").arg(titulos.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asInteger());
        return 0;
    }
    // Takes the title from the first column by position, so the query handed over must select the
    // title's key first.
    void consultarBoletosPlugBoleto(db::Query& titulos, const QString& modulo, const QString& origem, const QString&,
                                    const ui::Progress&) override
    {
        for (titulos.first(); !titulos.eof(); titulos.next())
            chamadas << QStringLiteral("consulta %1 %2 %3").arg(titulos.field(0).asInteger()).arg(modulo, origem);
    }
    QStringList chamadas;
};

} // namespace kavro::test
