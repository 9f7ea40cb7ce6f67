/*
 * Looks an access key up in the XML store and, when nothing comes back, posts a synchronisation
 * request and looks again. The two main methods call each other, and SincronizaTecnoSpeed bounds
 * the recursion: a request sets it to 1, and an empty lookup that finds it set reports the key as
 * not found and returns it to 0. Both methods first run configuraServicoXml, which refreshes the
 * parameters, cookie, address and delimiter they use.
 */
#include "inbound/sefaz/ChaveAcessoSefaz.h"

#include "core/U_KAVRO_Sessao.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/http/ServicoManager.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/ISDM.h"

#include <QUrl>

namespace kavro::inbound {

namespace {

const char* const kCaminhoSincronizacaoSefaz = "/ManagerAPIWeb/nfe/envia";
const char* const kPrefixoExcecaoSefaz = "EXCEPTION,EspdAPIWebAuthenticationException,";
constexpr int kPausaSincronizacaoMs = 300;

// Accepts the ASCII digits alone, which is narrower than QChar::isDigit, and refuses an empty
// text.
bool soDigitosSefaz(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

ParametrosConexaoXml leParametrosServicoXml()
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT P.XML_HOST, P.XML_PORTA, P.XML_GRUPO, P.XML_USUARIO, P.XML_SENHA, P.EDOC_DELIMITADOR, E.CGC"
            << "  FROM KAVRO_NFE.PARAMETROS P"
            << "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
            << "  LEFT JOIN KAVRO_MAT.ESTADO ES ON ES.UF = E.UF"
            << " WHERE P.CODIGO_EMPRESA = :codigo_empresa";
    q.paramByName(QStringLiteral("codigo_empresa")).setValue(core::empresaAtual());
    q.open();
    ParametrosConexaoXml p;
    if (q.eof())
        return p;
    // A null column becomes an invalid QVariant, whatever value the field object would otherwise
    // hold.
    auto valor = [&q](const char* campo) -> QVariant {
        const db::Field& f = q.fieldByName(QString::fromLatin1(campo));
        return f.isNull() ? QVariant() : f.value();
    };
    p.host = valor("XML_HOST");
    p.porta = valor("XML_PORTA");
    p.grupo = valor("XML_GRUPO");
    p.usuario = valor("XML_USUARIO");
    p.senha = valor("XML_SENHA");
    p.delimitador = valor("EDOC_DELIMITADOR");
    // Punctuation is dropped, so a CGC stored as 12.345.678/0001-95 yields 12345678000195.
    for (const QChar c : q.fieldByName(QStringLiteral("CGC")).asString())
        if (c.isDigit())
            p.cnpj += c;
    return p;
}

QPair<QString, QString> periodoConsultaChave(const QDate& dataEntrada, const QDate& dataEmissao)
{
    const QString formato = QStringLiteral("dd/MM/yyyy");
    if (dataEntrada.isValid() && dataEmissao.isValid())
        return {dataEmissao.toString(formato), dataEntrada.toString(formato)};
    // An entry on the 20th without an emission date asks from the 5th to the 20th. Without an
    // entry date both texts come out empty, because an invalid QDate stays invalid after addDays.
    return {dataEntrada.addDays(-15).toString(formato), dataEntrada.toString(formato)};
}

ConsultaChaveSefaz::ConsultaChaveSefaz(LeParametros parametros, std::function<void()> repinta)
    : parametros_(std::move(parametros)), repinta_(std::move(repinta))
{
}

void ConsultaChaveSefaz::repinta()
{
    if (repinta_)
        repinta_();
}

// Changes the label only; callers set the icons themselves.
void ConsultaChaveSefaz::mostra(const QString& texto, CorRotuloSefaz cor)
{
    painel.texto = texto;
    painel.cor = cor;
    painel.rotuloVisivel = true;
}

void ConsultaChaveSefaz::limpaPainel()
{
    painel.iconeOk = false;
    painel.iconeErro = false;
    painel.texto.clear();
    painel.rotuloVisivel = false;
}

void ConsultaChaveSefaz::configuraServicoXml()
{
    lidos_ = parametros_();
    // a complete set-up leaves the label alone: the result of a synchronisation stays on it while the
    // key is looked up again
    const QStringList ausentes = parametrosXmlAusentes(lidos_);
    if (!ausentes.isEmpty()) {
        painel.texto = ausentes.last();
        painel.cor = CorRotuloSefaz::Vermelho;
        painel.rotuloVisivel = true;
        throw Error(QStringLiteral("Atenção! Host não configurado para CNPJ ") + lidos_.cnpj);
    }
    // Reached only with a complete set-up. When the check above raises, cookie_, ServerURL and
    // delimitador_ keep their earlier values although lidos_ already holds the new reading.
    cookie_ = cookieServicoXml(lidos_.cnpj, textoParametroXml(lidos_.grupo), textoParametroXml(lidos_.usuario),
                               textoParametroXml(lidos_.senha));
    ServerURL = enderecoServidorXml(textoParametroXml(lidos_.host), textoParametroXml(lidos_.porta));
    delimitador_ = textoParametroXml(lidos_.delimitador);
}

void ConsultaChaveSefaz::sincronizaSefaz(const NotaChaveSefaz& nota)
{
    painel.iconeOk = false;
    painel.iconeErro = false;
    timerAtivo = false;
    painel.rotuloVisivel = true;
    configuraServicoXml();   // an error leaves the timer stopped
    // Created only after the set-up has succeeded; from here on the timer restarts on every way
    // out, exceptions included.
    const db::ScopeExit reiniciaTimer{[this] { timerAtivo = true; }};

    // Set before the request goes out, so a failed send or a refused reply leaves the key marked
    // as not located; only a later lookup can replace it.
    ErroChaveAcessoSefaz = QStringLiteral("NÃO LOCALIZADA");
    mostra(QStringLiteral("Enviando solicitação a Sefaz...(esse processo demora um pouco)"), CorRotuloSefaz::Preto);
    // The send below blocks until the reply arrives, so the waiting text has to be painted now.
    repinta();

    http::Request pedido;
    pedido.method = "POST";
    pedido.url = ServerURL + QString::fromLatin1(kCaminhoSincronizacaoSefaz);
    pedido.http10 = true;
    pedido.headers = {{"Cookie", cookie_},
                      {"Content-Type", "application/x-www-form-urlencoded"},
                      {"Accept", "text/html, */*"}};
    pedido.body = http::formUrlEncoded({{QStringLiteral("arquivo"), QStringLiteral("Documento=dfe")}});
    const http::Response resposta = http::send(pedido);
    // Set before the status is checked: a request answered with an HTTP error also counts, and the
    // next empty lookup reports the key instead of sending again.
    SincronizaTecnoSpeed = 1;
    if (resposta.status >= 400)
        throw Error(QStringLiteral("O serviço de documentos fiscais respondeu HTTP %1.").arg(resposta.status));
    const QString texto = http::textoRespostaManager(pedido, resposta, QStringLiteral("Armazém de XML"));

    // Blanks the label, pauses and repaints before setting the new text, so a result equal to the
    // previous one is still seen to change.
    auto resultado = [this](const QString& mensagem, CorRotuloSefaz cor) {
        painel.texto.clear();
        workstationPause(kPausaSincronizacaoMs);
        repinta();
        mostra(mensagem, cor);
    };
    // The code is searched together with the delimiter that follows it, for example "138|", so
    // 1380 does not match. The first match wins, in the order 138, 137, 656; only the first two
    // look the key up again.
    if (texto.contains(QStringLiteral("138") + delimitador_)) {
        resultado(QStringLiteral("Existem mais documentos, por favor repita a operação."), CorRotuloSefaz::Vermelho);
        consultaChaveSefaz(nota);
    } else if (texto.contains(QStringLiteral("137") + delimitador_)) {
        resultado(QStringLiteral("Sincronismo OK. Não existem mais documentos para sincronizar."), CorRotuloSefaz::Azul);
        consultaChaveSefaz(nota);
    } else if (texto.contains(QStringLiteral("656") + delimitador_)) {
        resultado(QStringLiteral("Consumo indevido, tente mais tarde."), CorRotuloSefaz::Vermelho);
    } else {
        QString mensagem = texto;
        // An exception reply loses its fixed prefix, leaving the message after the second comma.
        // In other replies the delimiters become line breaks; an empty delimiter is skipped
        // because QString::replace would then insert a break around every character.
        if (texto.contains(QStringLiteral("EXCEPTION")))
            mensagem.remove(QString::fromLatin1(kPrefixoExcecaoSefaz));
        else if (!delimitador_.isEmpty())
            mensagem.replace(delimitador_, QStringLiteral("\r"));
        resultado(http::trechoResposta(mensagem, http::credenciaisDoPedido(pedido), QStringLiteral("Armazém de XML, sincronização")),
                  CorRotuloSefaz::Vermelho);
        painel.iconeErro = true;
        painel.iconeOk = false;
    }
}

void ConsultaChaveSefaz::consultaChaveSefaz(const NotaChaveSefaz& nota)
{
    timerAtivo = false;
    cursorEspera = true;
    // Covers the early returns and exceptions too, so the wait cursor never outlives the call.
    const db::ScopeExit fim{[this] {
        cursorEspera = false;
        timerAtivo = true;
    }};
    const QString chave = nota.chave.trimmed();
    if (chave.isEmpty())
        return;
    configuraServicoXml();
    auto servico = xmlimport::GetISDM(false, QString(), xmlimport::ConexaoISDM{});
    const auto periodo = periodoConsultaChave(nota.dataEntrada, nota.dataEmissao);
    if (!soDigitosSefaz(chave))
        return;   // only digits go into the store's filter
    const xmlimport::NFeStructArray registros =
        servico->ConsultaNotasDestinadas(textoParametroXml(lidos_.grupo), lidos_.cnpj, periodo.first, periodo.second, 50,
                                         QStringLiteral(" chave like '") + chave + QLatin1Char('\''));
    // Rows with a different key are passed over. If several rows carry the key, the last one
    // decides the icons and ErroChaveAcessoSefaz.
    for (const xmlimport::NFeStruct& r : registros) {
        if (r.chave.trimmed() != chave)
            continue;
        if (r.situacao != QLatin1String("AUTORIZADA")) {
            mostra(QStringLiteral("Nota Cancelada na SEFAZ!"), CorRotuloSefaz::Vermelho);
            painel.iconeErro = true;
            painel.iconeOk = false;
            ErroChaveAcessoSefaz = r.situacao;
            ui::dialogs().error(QStringLiteral("Não é permitido gravar essa Nota pois ela se encontra ") + r.situacao +
                                QStringLiteral(" na SEFAZ! Por favor, verifique!"));
        } else {
            painel.rotuloVisivel = false;
            painel.iconeErro = false;
            painel.iconeOk = true;
            ErroChaveAcessoSefaz = QStringLiteral("N");
        }
    }
    // Any row returned ends the check here; the synchronisation path is for an empty answer only.
    if (!registros.empty())
        return;
    if (SincronizaTecnoSpeed != 0) {
        mostra(QStringLiteral("Nota não localizada na SEFAZ! Tente a opção Sincronizar!"), CorRotuloSefaz::Vermelho);
        painel.iconeErro = true;
        ui::dialogs().error(
            QStringLiteral("Nota não localizada na SEFAZ! Pode ser que existam Documentos que não foram sincronizados!\n"
                           "Por favor, informe a Data de Entrada e Emissão da nota, verifique clicando no botão\n"
                           "\"Sincronizar com SEFAZ\" e repita a operação! "));
        ErroChaveAcessoSefaz = QStringLiteral("NÃO LOCALIZADA");
        // Back to 0, so the next check of a missing key may synchronise once more.
        SincronizaTecnoSpeed = 0;
    } else {
        // First miss: the request sets SincronizaTecnoSpeed to 1 before it calls back here, so a
        // second miss takes the branch above and the recursion stops.
        sincronizaSefaz(nota);
    }
}

// Goes straight to the synchronisation; the key is looked up only after a 138 or 137 reply.
void ConsultaChaveSefaz::SBConsultaSEFAZClick(const NotaChaveSefaz& nota)
{
    limpaPainel();
    sincronizaSefaz(nota);
}

// Starts with the lookup; a synchronisation follows only if the store returns no rows and
// SincronizaTecnoSpeed is 0.
void ConsultaChaveSefaz::SBSinconizaSEFAZClick(const NotaChaveSefaz& nota)
{
    limpaPainel();
    consultaChaveSefaz(nota);
}

// Hides the text only. The icons and ErroChaveAcessoSefaz stay, so the outcome remains available
// after the label has gone.
void ConsultaChaveSefaz::TimerSefazTimer()
{
    if (!painel.rotuloVisivel)
        return;
    painel.texto.clear();
    painel.rotuloVisivel = false;
    painel.cor = CorRotuloSefaz::TextoJanela;
}

} // namespace kavro::inbound
