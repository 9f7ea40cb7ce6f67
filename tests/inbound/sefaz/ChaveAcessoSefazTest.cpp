// The access-key check against the fiscal-document service and the XML store, both faked on
// 127.0.0.1: the replies of the synchronisation, the store's answers, the service parameters, the
// cookie that carries the credentials and the period asked.
#include "FakeEdocService.h"
#include "FakeXmlStore.h"
#include "FechamentoTestSupport.h"
#include "ScopedSettings.h"
#include "inbound/sefaz/ChaveAcessoSefaz.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/ClienteISDM.h"

#include <gtest/gtest.h>

using namespace kavro;
using inbound::ConsultaChaveSefaz;
using inbound::CorRotuloSefaz;
using inbound::NotaChaveSefaz;
using inbound::ParametrosConexaoXml;

namespace {

// Drives ConsultaChaveSefaz against two local fake servers and checks the state it leaves: error
// text, label, icons, timer and dialogs. consultaChaveSefaz asks the store for the key first,
// synchronises only when the key isn't there, then asks once more. SBConsultaSEFAZClick
// synchronises first and looks the key up only after some of the replies. Both need complete
// service parameters, which parametrosDe supplies, and the fakes record their requests so that a
// test can also prove that none was sent.
const QString kChaveSefazTeste = QStringLiteral("35260322333444000181550010000047111000047110");
// Gives the store a record other than the one asked for, so that a match on the wrong row shows.
const QString kOutraChaveSefazTeste = QStringLiteral("35260322333444000181550010000047121000047125");

ParametrosConexaoXml parametrosDe(const test::FakeHttpServer& servico)
{
    ParametrosConexaoXml p;
    // The scheme is written out because a host without one gets https in ServerURL, while the fake
    // is reached over http.
    p.host = QStringLiteral("http://127.0.0.1");
    p.porta = servico.porta();
    p.grupo = QStringLiteral("G1");
    p.usuario = QStringLiteral("fiscal");
    p.senha = QStringLiteral("segredo");
    p.delimitador = QStringLiteral("|");
    p.cnpj = QStringLiteral("22333444000181");
    return p;
}

xmlimport::NFeStruct registroSefaz(const QString& chave, const QString& situacao)
{
    xmlimport::NFeStruct r;
    // The key comes back padded with spaces, so a lookup that compared it untrimmed would miss it.
    r.chave = QStringLiteral(" ") + chave + QStringLiteral(" ");
    r.situacao = situacao;
    return r;
}

class ChaveAcessoSefaz : public ::testing::Test {
protected:
    void SetUp() override
    {
        xmlimport::instalaClienteISDM();
        // The store is found through this setting and the synchronisation service through the
        // parameters, so both have to point at their fakes.
        settings.set(QStringLiteral("xmlstore/servidor"), loja.url());
        ui::setDialogService(&dialogos);
    }
    // The dialog service is a member handed over by address, so the global pointer must be cleared
    // before the fixture is destroyed.
    void TearDown() override { ui::setDialogService(nullptr); }

    ConsultaChaveSefaz consulta(ParametrosConexaoXml p)
    {
        // The lambda keeps its own copy of p, so a test can change p afterwards without altering
        // this object.
        return ConsultaChaveSefaz([p] { return p; });
    }
    ConsultaChaveSefaz consulta() { return consulta(parametrosDe(edoc)); }

    NotaChaveSefaz nota(const QString& chave = kChaveSefazTeste) const
    {
        return {chave, QDate(2026, 3, 20), QDate(2026, 3, 18)};
    }

    test::ScopedSettings settings;
    test::FakeEdocService edoc;
    test::FakeXmlStore loja;
    ui::ScriptedDialogService dialogos;
};

TEST_F(ChaveAcessoSefaz, TheStoresSituationDecidesTheResult)
{
    struct Caso {
        const char* nome;
        QString situacao;
        // "N" stands for no error; a blocked invoice gets the situation's own text, such as
        // CANCELADA.
        QString erro;            // ErroChaveAcessoSefaz
        bool ok, iconeErro, rotulo;
        QString caixa;           // the error box; empty: none
    };
    const Caso casos[] = {
        {"authorised", QStringLiteral("AUTORIZADA"), QStringLiteral("N"), true, false, false, {}},
        {"cancelled", QStringLiteral("CANCELADA"), QStringLiteral("CANCELADA"), false, true, true,
         QStringLiteral("Não é permitido gravar essa Nota pois ela se encontra CANCELADA na SEFAZ! Por favor, verifique!")},
        {"denied", QStringLiteral("DENEGADA"), QStringLiteral("DENEGADA"), false, true, true,
         QStringLiteral("Não é permitido gravar essa Nota pois ela se encontra DENEGADA na SEFAZ! Por favor, verifique!")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogos.clear();
        // The other key's cancelled record comes first: taking the first row instead of the
        // matching one would turn the authorised case into CANCELADA.
        loja.setRegistros({registroSefaz(kOutraChaveSefazTeste, QStringLiteral("CANCELADA")), registroSefaz(kChaveSefazTeste, c.situacao)});
        auto k = consulta();
        k.consultaChaveSefaz(nota());
        EXPECT_EQ(k.ErroChaveAcessoSefaz, c.erro);
        EXPECT_EQ(k.painel.iconeOk, c.ok);
        EXPECT_EQ(k.painel.iconeErro, c.iconeErro);
        EXPECT_EQ(k.painel.rotuloVisivel, c.rotulo);
        if (c.rotulo) {
            // A denied invoice gets this same label; ErroChaveAcessoSefaz and the dialog tell it
            // from a cancelled one.
            EXPECT_EQ(k.painel.texto, QStringLiteral("Nota Cancelada na SEFAZ!"));
        }
        EXPECT_EQ(dialogos.texts(), c.caixa.isEmpty() ? QStringList() : QStringList{c.caixa});
        EXPECT_TRUE(k.timerAtivo);
        EXPECT_FALSE(k.cursorEspera);
    }
    // The store knew the key in all three cases, so no synchronisation was due.
    EXPECT_TRUE(edoc.envios().empty());
}

TEST_F(ChaveAcessoSefaz, AKeyNotFoundIsSynchronisedOnceThenReportedOnce)
{
    // The store has no records and this reply adds none, so the second lookup misses too: one
    // synchronisation, two store calls, one error box.
    edoc.respondeEnvia(test::FakeEdocService::resposta(QStringLiteral("137"), QStringLiteral("Nenhum documento localizado")));
    auto k = consulta();
    k.consultaChaveSefaz(nota());
    EXPECT_EQ(edoc.envios().size(), 1u);
    EXPECT_EQ(loja.chamadas().size(), 2u);
    EXPECT_EQ(k.ErroChaveAcessoSefaz, QStringLiteral("NÃO LOCALIZADA"));
    // Ends at 0 after the automatic synchronisation, whereas the button's click in the next test
    // leaves it at 1.
    EXPECT_EQ(k.SincronizaTecnoSpeed, 0);
    EXPECT_EQ(k.painel.texto, QStringLiteral("Nota não localizada na SEFAZ! Tente a opção Sincronizar!"));
    EXPECT_TRUE(k.painel.iconeErro);
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Error);
    EXPECT_TRUE(dialogos.shown()[0].text.startsWith(QStringLiteral("Nota não localizada na SEFAZ! Pode ser que existam")));
}

TEST_F(ChaveAcessoSefaz, TheSynchronisationRepliesEachGiveTheirLabel)
{
    struct Caso {
        const char* nome;
        QString resposta;
        // For an unrecognised reply the label shows the reply itself, with the delimiter | of the
        // parameters turned into a carriage return.
        QString rotulo;
        CorRotuloSefaz cor;
        bool consultaDeNovo;     // the key is looked up after the reply
        bool iconeErro;
    };
    const Caso casos[] = {
        {"more documents", test::FakeEdocService::resposta(QStringLiteral("138"), QStringLiteral("Documento localizado")),
         QStringLiteral("Existem mais documentos, por favor repita a operação."), CorRotuloSefaz::Vermelho, true, false},
        {"nothing more", test::FakeEdocService::resposta(QStringLiteral("137"), QStringLiteral("Nenhum documento localizado")),
         QStringLiteral("Sincronismo OK. Não existem mais documentos para sincronizar."), CorRotuloSefaz::Azul, true, false},
        {"undue use", test::FakeEdocService::resposta(QStringLiteral("656"), QStringLiteral("Consumo Indevido")),
         QStringLiteral("Consumo indevido, tente mais tarde."), CorRotuloSefaz::Vermelho, false, false},
        {"authentication", test::FakeEdocService::respostaFalhaAutenticacao(QStringLiteral("Usuário ou senha inválidos")),
         QStringLiteral("Usuário ou senha inválidos"), CorRotuloSefaz::Vermelho, false, true},
        {"another text", QStringLiteral("999|Falha no processamento|"), QStringLiteral("999\rFalha no processamento\r"),
         CorRotuloSefaz::Vermelho, false, true},
    };
    // the store holds only another key: the result of the synchronisation stays on the label
    loja.setRegistros({registroSefaz(kOutraChaveSefazTeste, QStringLiteral("AUTORIZADA"))});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The store's call list grows over the cases, so each one measures its own share as a
        // difference.
        const size_t antes = loja.chamadas().size();
        edoc.respondeEnvia(c.resposta);
        const QDateTime inicio(QDate(2026, 3, 20), QTime(10, 0));
        // With the clock set to 10:00, the 300 ms by which the click moves it can be checked
        // exactly.
        ScopedWorkstationClock relogio(inicio);
        auto k = consulta();
        k.SBConsultaSEFAZClick(nota());
        EXPECT_EQ(k.painel.texto, c.rotulo);
        EXPECT_EQ(k.painel.cor, c.cor);
        EXPECT_TRUE(k.painel.rotuloVisivel);
        EXPECT_EQ(k.painel.iconeErro, c.iconeErro);
        // Holds also for the replies that skip the lookup: the key counts as not located even when
        // the store wasn't asked.
        EXPECT_EQ(k.ErroChaveAcessoSefaz, QStringLiteral("NÃO LOCALIZADA"));
        EXPECT_EQ(k.SincronizaTecnoSpeed, 1);
        EXPECT_EQ(loja.chamadas().size() - antes, c.consultaDeNovo ? 1u : 0u);
        EXPECT_EQ(workstationNow(), inicio.addMSecs(300));
        EXPECT_TRUE(k.timerAtivo);
        // the timer clears the label and leaves the icons
        k.TimerSefazTimer();
        EXPECT_FALSE(k.painel.rotuloVisivel);
        EXPECT_TRUE(k.painel.texto.isEmpty());
        EXPECT_EQ(k.painel.cor, CorRotuloSefaz::TextoJanela);
        EXPECT_EQ(k.painel.iconeErro, c.iconeErro);
    }
    // After the button's click the outcome goes to the label alone; consultaChaveSefaz opens an
    // error box for a key it can't find.
    EXPECT_TRUE(dialogos.shown().empty());
    const auto envios = edoc.envios();
    ASSERT_FALSE(envios.empty());
    EXPECT_EQ(envios[0].formulario.value(QStringLiteral("arquivo")), QStringLiteral("Documento=dfe"));
    EXPECT_EQ(envios[0].pedido.metodo, QByteArray("POST"));
}

TEST_F(ChaveAcessoSefaz, EachMissingParameterStopsTheCheckBeforeAnyRequest)
{
    struct Caso {
        const char* nome;
        // A pointer to member lets one loop blank a different field per case, through p.*c.campo,
        // while the other parameters stay filled.
        QVariant ParametrosConexaoXml::*campo;
        QString rotulo;          // the label after the set-up
    };
    const Caso casos[] = {
        {"host", &ParametrosConexaoXml::host, QStringLiteral("Atenção! Host não configurado!")},
        {"port", &ParametrosConexaoXml::porta, QStringLiteral("Atenção! Porta não configurada!")},
        {"group", &ParametrosConexaoXml::grupo, QStringLiteral("Atenção! Grupo não configurado!")},
        {"user", &ParametrosConexaoXml::usuario, QStringLiteral("Atenção! Usuario não configurado!")},
        {"password", &ParametrosConexaoXml::senha, QStringLiteral("Atenção! Senha não configurada!")},
        {"delimiter", &ParametrosConexaoXml::delimitador, QStringLiteral("Atenção! Delimitador não configurado!")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ParametrosConexaoXml p = parametrosDe(edoc);
        p.*c.campo = QVariant();
        auto k = consulta(p);
        try {
            k.SBConsultaSEFAZClick(nota());
            // Without this line, a click that raises nothing would skip the message check in the
            // catch unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // The exception has the same text in the six cases, so the label is what tells which
            // parameter is missing.
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Atenção! Host não configurado para CNPJ 22333444000181"));
        }
        EXPECT_EQ(k.painel.texto, c.rotulo);
        EXPECT_EQ(k.painel.cor, CorRotuloSefaz::Vermelho);
        EXPECT_FALSE(k.timerAtivo);   // a synchronisation whose set-up failed leaves the timer stopped
        auto k2 = consulta(p);
        EXPECT_THROW(k2.consultaChaveSefaz(nota()), Error);
        // Unlike the click above, a lookup that fails on its parameters still leaves the timer
        // running.
        EXPECT_TRUE(k2.timerAtivo);
    }
    // with everything missing the label keeps the last message
    auto vazio = consulta(ParametrosConexaoXml{});
    // The checks don't stop at the first gap: a later one overwrites the label, so the delimiter's
    // message is what remains.
    EXPECT_THROW(vazio.configuraServicoXml(), Error);
    EXPECT_EQ(vazio.painel.texto, QStringLiteral("Atenção! Delimitador não configurado!"));
    EXPECT_TRUE(edoc.envios().empty());
    EXPECT_TRUE(loja.chamadas().empty());
}

TEST_F(ChaveAcessoSefaz, OnlyADigitKeyIsSentAndThePeriodFollowsTheDates)
{
    // The first key has the full 44 characters but ends in X, so a length check alone would let it
    // through. The second holds quotes, which would end the quoted literal in customwhere early.
    for (const QString& chave : {QStringLiteral("3526032233344400018155001000004711100004711X"), QStringLiteral("35' or '1'='1")}) {
        auto k = consulta();
        k.consultaChaveSefaz(nota(chave));
        // A key that isn't all digits is passed over without an error, and neither server is
        // asked.
        EXPECT_EQ(k.ErroChaveAcessoSefaz, QStringLiteral("N"));
    }
    EXPECT_TRUE(loja.chamadas().empty());
    EXPECT_TRUE(edoc.envios().empty());

    loja.setRegistros({registroSefaz(kChaveSefazTeste, QStringLiteral("AUTORIZADA"))});
    auto k = consulta();
    // With no second date the period starts 15 days before the first one: 20/03/2026 gives
    // 05/03/2026. The next call has a second date, and 18/03/2026 is used as it is.
    k.consultaChaveSefaz({kChaveSefazTeste, QDate(2026, 3, 20), QDate()});
    k.consultaChaveSefaz(nota());
    const auto chamadas = loja.chamadas();
    ASSERT_EQ(chamadas.size(), 2u);
    EXPECT_EQ(chamadas[0].datainicial, QStringLiteral("05/03/2026"));
    EXPECT_EQ(chamadas[0].datafinal, QStringLiteral("20/03/2026"));
    EXPECT_EQ(chamadas[1].datainicial, QStringLiteral("18/03/2026"));
    EXPECT_EQ(chamadas[0].limit, 50);
    EXPECT_EQ(chamadas[0].grupo, QStringLiteral("G1"));
    EXPECT_EQ(chamadas[0].cnpj, QStringLiteral("22333444000181"));
    EXPECT_EQ(chamadas[0].customwhere, QStringLiteral(" chave like '") + kChaveSefazTeste + QStringLiteral("'"));
}

TEST_F(ChaveAcessoSefaz, TheCookieCarriesEncodedValuesAndRefusesControlCharacters)
{
    ParametrosConexaoXml p = parametrosDe(edoc);
    // These values contain the cookie's own separators ; = and &, which unencoded would read as
    // the end of a value or a new field. The é becomes its two UTF-8 bytes, %C3%A9.
    p.grupo = QStringLiteral("G1;x=1");
    p.usuario = QStringLiteral("fiscal&admin");
    p.senha = QStringLiteral("s3nh@ é");
    edoc.respondeEnvia(test::FakeEdocService::resposta(QStringLiteral("656"), QStringLiteral("Consumo Indevido")));
    auto k = consulta(p);
    k.sincronizaSefaz(nota());
    EXPECT_EQ(inbound::cookieServicoXml(QStringLiteral("22333444000181"), QStringLiteral("G1;x=1"), QStringLiteral("fiscal&admin"),
                                        QStringLiteral("s3nh@ é")),
              QByteArray("ManagerAPIWeb=cnpj=22333444000181&grupo=G1%3Bx%3D1&usuario=fiscal%26admin&senha=s3nh%40%20%C3%A9;"));
    // the local server hands the header over decoded: one cookie header with the values intact
    const auto envios = edoc.envios();
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_EQ(envios[0].cookie, QStringLiteral("ManagerAPIWeb=cnpj=22333444000181&grupo=G1;x=1&usuario=fiscal&admin&senha=s3nh@ é;"));
    EXPECT_EQ(k.ServerURL, QStringLiteral("http://127.0.0.1:") + QString::number(edoc.porta()));

    // Control characters raise an error instead of being encoded, and do so before sending: the
    // count below stays at the one request made above.
    for (const QString& senha : {QStringLiteral("a\r\nSet-Cookie: x"), QStringLiteral("a\tb")}) {
        p.senha = senha;
        auto k2 = consulta(p);
        EXPECT_THROW(k2.sincronizaSefaz(nota()), Error);
    }
    EXPECT_EQ(edoc.envios().size(), 1u);

    // p still holds the password with the tab, so it is rebuilt before the host is changed.
    p = parametrosDe(edoc);
    p.host = QStringLiteral("edoc.exemplo.com.br");
    auto k3 = consulta(p);
    // The set-up alone fills ServerURL, so the https given to a host without a scheme can be
    // checked without a synchronisation.
    k3.configuraServicoXml();
    EXPECT_EQ(k3.ServerURL, QStringLiteral("https://edoc.exemplo.com.br:") + QString::number(edoc.porta()));
}

} // namespace
