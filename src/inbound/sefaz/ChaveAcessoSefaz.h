#pragma once
// The check of a typed access key against the documents the tax authority addressed to the company:
// the XML store answers whether it holds the key and in which situation; a key it lacks starts a
// synchronisation of the company's fiscal-document service, after which the key is looked up once more.
// The editor keeps the result in ErroChaveAcessoSefaz ("N" authorised, "NÃO LOCALIZADA", or the
// situation found), which its save rules read, and shows it in the panel beside the key.
//
// The service's user and password travel in a cookie: its values are percent-encoded, a value with a
// control character is refused before anything is sent, the cookie is never logged nor shown, and a
// host without a scheme is reached over https.
#include "inbound/sefaz/ConexaoXml.h"
#include "platform/http/HttpClient.h"
#include "platform/http/ServicoManager.h"

#include <QDate>
#include <QString>
#include <functional>

namespace kavro::inbound {

enum class CorRotuloSefaz { TextoJanela, Preto, Azul, Vermelho };

// What the panel beside the key shows.
struct PainelChaveSefaz {
    QString texto;
    CorRotuloSefaz cor = CorRotuloSefaz::TextoJanela;
    bool rotuloVisivel = false;
    bool iconeOk = false;
    bool iconeErro = false;
};

// The values of the invoice row that the check reads.
struct NotaChaveSefaz {
    QString chave;               // CHAVE_ACESSO_NFE
    QDate dataEntrada;
    QDate dataEmissao;
};

// The service parameters of the session's company (KAVRO_NFE.PARAMETROS, the company's CNPJ digits).
ParametrosConexaoXml leParametrosServicoXml();

// The service's cookie (platform/http).
using http::cookieServicoXml;

// The period asked of the store, "dd/mm/yyyy": emission to entry, or the 15 days before the entry when
// either date is missing.
QPair<QString, QString> periodoConsultaChave(const QDate& dataEntrada, const QDate& dataEmissao);

class ConsultaChaveSefaz {
public:
    using LeParametros = std::function<ParametrosConexaoXml()>;

    // `parametros` reads the service parameters (the editor's Q_ParametrosEDoc); `repinta` shows the
    // panel at once while a request waits.
    explicit ConsultaChaveSefaz(LeParametros parametros = leParametrosServicoXml, std::function<void()> repinta = {});

    // Reads the parameters, paints the label with the last one missing, sets ServerURL and the cookie;
    // raises "Atenção! Host não configurado para CNPJ " + CNPJ when any is missing.
    void configuraServicoXml();
    // Asks the fiscal-document service to download the documents addressed to the company, and by its
    // reply checks the key again.
    void sincronizaSefaz(const NotaChaveSefaz& nota);
    // Looks the key up in the XML store; a key not found starts one synchronisation.
    void consultaChaveSefaz(const NotaChaveSefaz& nota);
    void SBConsultaSEFAZClick(const NotaChaveSefaz& nota);
    void SBSinconizaSEFAZClick(const NotaChaveSefaz& nota);
    // Every 6000 ms while the timer runs: the result text disappears.
    void TimerSefazTimer();

    QString ErroChaveAcessoSefaz = QStringLiteral("N");
    int SincronizaTecnoSpeed = 0;
    QString ServerURL;
    PainelChaveSefaz painel;
    bool timerAtivo = false;     // TimerSefaz
    bool cursorEspera = false;

    static constexpr int intervaloTimerMs = 6000;

private:
    void limpaPainel();
    void mostra(const QString& texto, CorRotuloSefaz cor);
    void repinta();

    LeParametros parametros_;
    std::function<void()> repinta_;
    ParametrosConexaoXml lidos_;
    QString delimitador_ = QStringLiteral("|");
    QByteArray cookie_;
};

} // namespace kavro::inbound
