/*
 * Sends CT-e documents to the fiscal-document service over HTTP, asks it to resolve, discard,
 * consult or cancel them, and records locally what it reports. Actions over a selection go to
 * shared helpers with the steps from passos(); the work on one CT-e or one batch belongs to a
 * FluxoCTe built by fluxo() over this object, which calls back into the request and result methods
 * here. Replies are split on the service's delimiter only after validaException has accepted them.
 * The object holds the manager's context in c_ and the flag postado_, which the send methods set
 * around their POST and envioNaoTransmitidoCTe reads after a failure.
 */
#include "edoc/rotas/servico/EnvioCTeServico.h"

#include "core/U_KAVRO_Sessao.h"
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "edoc/motor/fluxos/FluxoCTe.h"
#include "edoc/papeis/ImpressaoDocumentosEdoc.h"
#include "edoc/motor/fluxos/CancelamentoNoBanco.h"
#include "edoc/motor/SituacaoCTe.h"
#include "edoc/motor/SituacaoNFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/DialogService.h"


namespace kavro::edoc {

const QString kNumeracaoAutomaticaCTeServico = QStringLiteral(
    "Atenção! Operação não permitida!\r    O ducumento CT-e está com numeração\r      automática ativa no ManagerEdoc.");

namespace {

const QString kBaseCTeServico = QStringLiteral("Data_Base");
const QString kCaminhoEnviaCTe = QStringLiteral("/ManagerAPIWeb/cte/envia");
// The order in Campos matters: pedirEnvioLoteCTe takes the key from position 1, where `chave` is
// asked for. The text ends in "lote=" so that the batch number can be appended directly.
const QString kCaminhoConsultaLoteCTe = QStringLiteral(
    "/ManagerAPIWeb/cte/consulta?Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,emailtomador,dtCancelamento,dtAutorizacao,nct,"
    "serie,nprotcanc,xmlcteautorizado&Visao=TspdCTe&Filtro=lote=");
// These eleven fields stand in the same positions as the first eleven of the batch query, though
// the reason and the number go by other names there. A field inserted in the middle of either list
// shifts the ones after it.
const QString kCaminhoConsultaChaveCTe = QStringLiteral(
    "/ManagerAPIWeb/cte/consulta?limite=1&Campos=nprotenvio,chave,cstat,motivo,situacao,envemail,emailtomador,dtCancelamento,"
    "dtAutorizacao,numero,serie&Filtro=chave=");
const QString kCaminhoXmlCancelamentoCTe =
    QStringLiteral("/ManagerAPIWeb/cte/consulta?limite=1&Campos=xmlctecancelamento&Visao=TspdCTe&Filtro=chave=");
const QString kFimEventoCTe = QStringLiteral("</procEventoCTe>");
const QString kLayoutUmPorVez = QStringLiteral("4.00");

QString campoCTeServico(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); }

// The pointer form of dynamic_cast gives null for another type instead of throwing.
// pedirResolucaoCTe relies on this test to tell a request without reply from one answered with a
// failure.
bool semRespostaCTeServico(const std::exception& e) { return dynamic_cast<const http::HttpError*>(&e) != nullptr; }

// A value of the status text: after `inicio` up to `fim` (the rest when absent), "|" and ";" as blanks.
QString valorStatusCTe(const QString& texto, const QString& inicio, const QString& fim)
{
    // Labels are found without regard to case, and a missing `inicio` gives an empty text. With
    // "SCAN=" and "NORMAL=", the text "SCAN=ativo|ok;NORMAL=x" gives "ativo ok": the cut is
    // "ativo|ok;", both separators become blanks and the last one is trimmed.
    const qsizetype i = texto.indexOf(inicio, 0, Qt::CaseInsensitive);
    if (i < 0)
        return {};
    const qsizetype de = i + inicio.size();
    // `fim` is searched from the start of the value, so an earlier occurrence does not cut it. An
    // empty `fim` is tested apart because indexOf would find it at once and leave an empty value.
    const qsizetype ate = fim.isEmpty() ? -1 : texto.indexOf(fim, de, Qt::CaseInsensitive);
    QString v = ate < 0 ? texto.mid(de) : texto.mid(de, ate - de);
    v.replace(QLatin1Char('|'), QLatin1Char(' ')).replace(QLatin1Char(';'), QLatin1Char(' '));
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v.trimmed();
}

} // namespace

bool servicoParalisado(const QString& resposta, const ui::Progress& log)
{
    // The numbers are matched anywhere in the reply, so a key or protocol that happens to contain
    // 108 is not enough: the word PARALISADO must be there too. When both numbers appear, 108
    // decides the message.
    const bool c108 = resposta.contains(QLatin1String("108"));
    if (!(c108 || resposta.contains(QLatin1String("109"))) || !resposta.toUpper().contains(QLatin1String("PARALISADO")))
        return false;
    // The log is optional; without one the answer is the same and only the red line is left out.
    if (log)
        log(c108 ? QStringLiteral("SEFAZ: Serviço paralizado Momentaneamente") : QStringLiteral("SEFAZ: Serviço paralizado sem Previsão"), Qt::red);
    return true;
}

QString recortarXmlCancelamentoCTe(const QString& texto)
{
    // The tag is searched after the nine characters are dropped, so `fim` counts from the
    // shortened text. The tag has 16 characters: found at position 500, the first 516 are kept. A
    // text of nine characters or fewer leaves nothing to search and gives an empty result.
    const QString resto = texto.mid(9);
    const qsizetype fim = resto.indexOf(kFimEventoCTe);
    // without the closing tag there is no event to keep
    return fim < 0 ? QString() : resto.left(fim + kFimEventoCTe.size());
}

StatusCTeServico lerStatusCTe(const QString& resposta)
{
    StatusCTeServico s;
    s.ambiente = valorStatusCTe(resposta, QStringLiteral("AMBIENTE="), QStringLiteral("MODOATUAL"));
    // Without this label indiceModo stays unset, which differs from 0, the index of Normal.
    const qsizetype m = resposta.indexOf(QLatin1String("MODOATUAL="), 0, Qt::CaseInsensitive);
    if (m >= 0) {
        // "MODOATUAL=" has 10 characters, so the value starts at m + 10 and the window covers its
        // first ten. For "MODOATUAL=SVCRS|SCAN=" the window is "SVCRS|SCAN", which contains SVCRS.
        const QString dez = resposta.mid(m + 10, 10);
        static const std::pair<const char*, int> modos[] = {{"NORMAL", 0}, {"FSDA", 1}, {"SVCRS", 2}, {"SVCSP", 3}};
        for (const auto& [palavra, indice] : modos) {
            if (dez.contains(QLatin1String(palavra), Qt::CaseInsensitive)) {
                // The word must also stand right at the start of the value. "SVCRS|SCAN" reads
                // back "SVCRS" and gives index 2; a word that begins later in the window reads
                // back something else and leaves the index unset. Either way the search ends at
                // the first word contained.
                const QString lida = resposta.mid(m + 10, qsizetype(qstrlen(palavra))).trimmed();
                if (lida.compare(QLatin1String(palavra), Qt::CaseInsensitive) == 0)
                    s.indiceModo = indice;
                break;
            }
        }
    }
    // The "=" in "NORMAL=" tells the server's label from the mode word: in "MODOATUAL=NORMAL|" the
    // word has no "=" after it and is passed over.
    s.scan = valorStatusCTe(resposta, QStringLiteral("SCAN="), QStringLiteral("NORMAL="));
    s.sefaz = valorStatusCTe(resposta, QStringLiteral("NORMAL="), QStringLiteral("[Estatística]"));
    return s;
}

void incluirEmailDestinatarioCTe(double id_cte, QStringList& linhas, const ui::Progress& log)
{
    // Q_EnvEmail: the billing addresses of the party that pays the freight
    db::Query q(kBaseCTeServico);
    // The same TOMADOR_PAPEL code picks both the label for the messages and the entity to join.
    // The joins are inner, so a code outside 0 to 4, or an entity without an 'FA' row, returns no
    // rows and therefore logs nothing.
    q.sql() << "SELECT CASE C.TOMADOR_PAPEL WHEN 0 THEN 'Remetente' WHEN 1 THEN 'Expedidor' WHEN 2 THEN 'Recebedor'"
            << "            WHEN 3 THEN 'Destinatario' WHEN 4 THEN 'Tomador' END AS ENTIDADE,"
            << "       E.ID_ENTIDADE, E.NOME, EE.EMAIL"
            << "  FROM KAVRO_FIS.CTE C"
            << "  JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = CASE C.TOMADOR_PAPEL WHEN 0 THEN C.REMETENTE_ID_ENTIDADE"
            << "                                 WHEN 1 THEN C.EXPEDIDOR_ID_ENTIDADE WHEN 2 THEN C.RECEBEDOR_ID_ENTIDADE"
            << "                                 WHEN 3 THEN C.DESTINATARIO_ID_ENTIDADE WHEN 4 THEN C.TOMADOR_ID_ENTIDADE END"
            << "  JOIN KAVRO_VEN.ENTIDADE_EMAIL EE ON EE.ID_ENTIDADE = E.ID_ENTIDADE AND EE.TIPO_MAIL = 'FA'"
            << " WHERE C.ID_CTE = :id_cte"
            << " ORDER BY EE.ID_ENTIDADE_EMAIL";
    q.paramByName("id_cte").setAsFloat(id_cte);
    q.open();
    QStringList enderecos;
    for (; !q.eof(); q.next()) {
        const QString email = campoCTeServico(q, "EMAIL").trimmed();
        if (!email.isEmpty()) {
            enderecos << email;
            continue;
        }
        if (!log)
            continue;
        const QString entidade = campoCTeServico(q, "ENTIDADE");
        log(QStringLiteral("Email não enviado ao ") + entidade, Qt::red);
        log(QStringLiteral("Informe o email do tipo Faturamento no cadastro de Entidade - Aba \"Email\""), Qt::red);
        log(entidade + QStringLiteral(": ") + campoCTeServico(q, "ID_ENTIDADE") + QStringLiteral(" - ") + campoCTeServico(q, "NOME"), Qt::red);
    }
    // Two addresses a@x and b@x give "emaildestinatario=a@x,b@x". Blank ones were skipped above,
    // so they leave no empty item between commas.
    linhas << QStringLiteral("emaildestinatario=") + enderecos.join(QLatin1Char(','));
}

EnvioCTeServico::EnvioCTeServico(ContextoEnvioCTeServico contexto) : c_(std::move(contexto)) {}

void EnvioCTeServico::log(const QString& texto, const QColor& cor) const
{
    if (c_.log)
        c_.log(texto, cor);
}

const ConexaoServicoEdoc& EnvioCTeServico::servico() const
{
    // Requests reach the connection through this check, so a null pointer or an unconfigured
    // service becomes a readable error before anything is sent.
    if (!c_.servico || !c_.servico->configurada())
        throw Error(QStringLiteral("Os parâmetros do Manager eDoc não foram configurados."));
    return *c_.servico;
}

// Without a provider the form is code 1, "Normal", with no contingency reason, so the code 5 test
// in validaEnvioCTe is false.
TFormaEmissao EnvioCTeServico::forma() const { return c_.formaEmissao ? c_.formaEmissao() : TFormaEmissao{1, QStringLiteral("Normal"), {}}; }

void EnvioCTeServico::exibirResultadoCTe(const core::TRetornoManager& resultado) { fluxo().exibirResultado(resultado); }

double EnvioCTeServico::incluirLoteCTe(QStringList& lista, const QString& versao)
{
    const double numero = core::proximoValorSequencia(QStringLiteral("kavro_fis.sq_cte_numero_lote"));
    // The cast to qint64 keeps the number in plain digits. As a double, QString::number would
    // write 1234567 as "1.23457e+06", and the batch could not be consulted by that number.
    lista << QStringLiteral("incluirenviCTe") << QStringLiteral("idLote=") + QString::number(qint64(numero))
          << QStringLiteral("versao=") + versao << QStringLiteral("salvarenviCTe");
    return numero;
}

bool EnvioCTeServico::validaEnvioCTe(const QString& operacao, db::Query& selecao)
{
    const TFormaEmissao f = forma();
    return validaSelecaoEnvioCTe(operacao, selecao, f.codigo == 5, f.MotivoContingencia, c_.sequencialRomaneio);
}

PassosSelecaoCTe EnvioCTeServico::passos()
{
    // The common steps come from the context, and two are then replaced by this road's own. The
    // lambda holds `this`, so the steps must not outlive this object.
    PassosSelecaoCTe p = passosSelecaoCTeDe(c_);
    p.valida = [this](const QString& operacao, db::Query& selecao) { return validaEnvioCTe(operacao, selecao); };
    p.antes = c_.atualizarStatus;
    return p;
}

void EnvioCTeServico::enviarCTe(db::Query& selecao, const QStringList& ordemGrade)
{
    enviarSelecaoCTe(selecao, passos(), [&] { transmitirCTe(selecao, ordemGrade); });
}

core::TRetornoManager EnvioCTeServico::transmitirCTe(db::Query& selecao, const QStringList& ordemGrade)
{
    try {
        // Both refusals come before the transmission, so a service that numbers the CT-e itself,
        // or a manager without a TX2 generator, stops the action before a row is sent.
        verificarEnvioCTe();
        if (!c_.gerarTX2)
            throw Error(QStringLiteral("O documento TX2 do CT-e não está disponível neste gerenciador."));
        return loteCTe() ? fluxo().enviarLote(selecao) : transmitirCTeUmPorVez(selecao, ordemGrade);
    } catch (const Abort&) {
        // Abort has its own clause ahead of the general one so that it leaves unchanged instead of
        // being turned into an Error.
        throw;
    } catch (const std::exception& e) {
        // Only the message survives here. A caller of transmitirCTe can no longer tell an
        // http::HttpError from another failure by its type, so decisions that need the type must
        // be taken further in.
        throw Error(exceptionMessage(e));
    }
}

void EnvioCTeServico::verificarEnvioCTe()
{
    // Only the answer "1" refuses the send; another answer, or a context without this query, lets
    // it through.
    if (c_.numeracaoAutomatica && c_.numeracaoAutomatica() == QLatin1String("1"))
        throw Error(kNumeracaoAutomaticaCTeServico);
}

// The layout is trimmed before the comparison, so " 4.00 " also sends one at a time, while "3.00"
// or an empty layout sends in batches.
bool EnvioCTeServico::loteCTe() const { return c_.versaoLayout.trimmed() != kLayoutUmPorVez; }

core::TRetornoManager EnvioCTeServico::montarRetorno(double id, const QString& chave, bool reconsultar, const QString& linha)
{
    // Two uses meet here. A batch line comes with reconsultar false and carries the emission
    // form's description; a resolve comes with true, an empty line and no description, and its
    // state is read through the consult callback.
    return montarRetornoServico(id, chave, reconsultar, reconsultar ? QString() : forma().descricao, linha, servico().delimitador, c_.aba,
                                [this](const QString& k, double i) { return consultarCTe(k, i); });
}

std::vector<core::TRetornoManager> EnvioCTeServico::pedirEnvioLoteCTe(const std::vector<TCTe>& ctes)
{
    QStringList lote;
    // The number written in the header is kept, because the consult below finds the batch by it.
    const double numero = incluirLoteCTe(lote, c_.versaoLayout.trimmed());
    lote << QStringLiteral("Formato=tx2");
    for (const TCTe& cte : ctes)
        lote << cte.CTe;
    // Cleared just before the POST and set just after it. If the POST throws, the flag stays
    // false, and envioNaoTransmitidoCTe passes that on to judge whether the documents left at all.
    // A failure in the validation or the consult below comes with the flag true, since the service
    // has already answered.
    postado_ = false;
    const QString resposta = servico().post(kCaminhoEnviaCTe, corpoArquivoServico(lote));
    postado_ = true;
    validaException(resposta, servico().delimitador);
    const QString consulta = servico().get(kCaminhoConsultaLoteCTe + QString::number(qint64(numero)));
    validaException(consulta, servico().delimitador);
    std::vector<core::TRetornoManager> linhas;
    for (const QString& linha : linhasRespostaServico(consulta)) {
        core::TRetornoManager l;
        const QStringList campos = camposLinhaServico(linha, servico().delimitador);
        // A line with fewer than two fields gets an empty key but is still returned with its full
        // text, so the guard avoids reading past the end of the list.
        l.chaveAcesso = campos.size() > 1 ? campos.at(1).trimmed() : QString();
        l.retorno_completo = linha;
        linhas.push_back(l);
    }
    return linhas;
}

bool EnvioCTeServico::envioNaoTransmitidoCTe(const std::exception& falha) const { return envioRecusadoServico(falha, postado_); }

core::TRetornoManager EnvioCTeServico::retornoLoteCTe(const TCTe& cte, const core::TRetornoManager& linha)
{
    return montarRetorno(cte.id_cte, linha.chaveAcesso, false, linha.retorno_completo);
}

FluxoCTe EnvioCTeServico::fluxo()
{
    // A new flow is built for each call, with its steps taken from c_ at that moment. What must
    // last from a request to the judging of its failure is kept in this object.
    return FluxoCTe(*this, passosFluxoCTeDe(c_, [this] { return forma(); }));
}

core::TRetornoManager EnvioCTeServico::transmitirCTeUmPorVez(db::Query& selecao, const QStringList& ordemGrade)
{
    QStringList ordem = ordemGrade;
    // Without an order from the grid, the documents go in the order of the selection, read from
    // its first row. This loop leaves the cursor past the last row.
    if (ordem.isEmpty())
        for (selecao.first(); !selecao.eof(); selecao.next())
            ordem << campoCTeServico(selecao, "NUMERO_DOCUMENTO");
    return fluxo().enviarUmPorVez(selecao, ordem);
}

std::optional<core::TRetornoManager> EnvioCTeServico::pedirEnvioCTe(const TCTe& cte, const QString&)
{
    QStringList tx2{QStringLiteral("Formato=tx2")};
    tx2 << cte.CTe;
    // The flag follows the same rule as in the batch: false until the service has answered this
    // POST.
    postado_ = false;
    const QString resposta = servico().post(kCaminhoEnviaCTe, corpoArquivoServico(tx2));
    postado_ = true;
    validaException(resposta, servico().delimitador);
    const core::TRetornoManager consultado = consultarCTe(cte.chave_acesso, cte.id_cte);
    // A failure reply has already thrown above. Here a CT-e that the consult reports in another
    // state, such as "P", gives no result, so there is nothing for the flow to apply.
    if (consultado.situacao != QLatin1String("A"))
        return std::nullopt;
    return consultado;
}

// The reading comes from consultarCTe, already normalised, so it needs no further assembly as a
// batch line does.
core::TRetornoManager EnvioCTeServico::retornoEnvioCTe(const TCTe&, const QString&, const core::TRetornoManager& leitura) { return leitura; }

core::TRetornoManager EnvioCTeServico::pedirResolucaoCTe(double id_cte, const QString& chave, const core::TRetornoManager&)
{
    try {
        const QString resposta = servico().post(QStringLiteral("/ManagerAPIWeb/cte/resolve"), {QStringLiteral("chaveNota=") + codificaValorServico(chave)});
        // This test runs before validaException so that the stopped authority gets its own red
        // line and its own exception type. The throw lies inside the try block.
        if (servicoParalisado(resposta, c_.log))
            throw AutoridadeParalisada();
        validaException(resposta, servico().delimitador);
    } catch (const std::exception& e) {
        // No reply: the service may have authorised it; it stays in P for the next resolve.
        if (semRespostaCTeServico(e))
            throw;
        const QString mensagem = exceptionMessage(e);
        // A CT-e the service does not know has nothing to discard there, but it still goes to D
        // here.
        if (!mensagem.contains(QLatin1String("EspdManCTeHandleNotFoundException")))
            descartarCTe(chave);
        // The local state changes only after the discard. If descartarCTe throws, its error
        // replaces the first one and the CT-e keeps its state, so that it does not become editable
        // while the service still holds it.
        setarSituacaoCTeDigitacao(id_cte);
        throw;
    }
    // the resolve's reply says the request was taken; the state is the consult's
    return montarRetorno(id_cte, chave, true, QString());
}

void EnvioCTeServico::completarXmlCTe(double, const core::TRetornoManager&)
{
    // the service's XML is taken by aplicarSituacaoCTe
}

void EnvioCTeServico::aplicarSituacaoCTe(const core::TRetornoManager& resultado, bool aplicaDigitacao)
{
    // The XML comes before the state, and also when a D is then left unapplied. If fetching it
    // throws, no state is recorded.
    setarXmlCTe(resultado);
    const QString& s = resultado.situacao;
    if (s == QLatin1String("D")) {
        if (!aplicaDigitacao)
            return;
        descartarCTe(resultado.chaveAcesso);
        setarSituacaoCTeDigitacao(resultado.id_documento);
    } else if (s == QLatin1String("C")) {
        // Only the key and the id are handed on; the cancellation date is consulted again there,
        // not taken from this result.
        setarSituacaoCTeCancelado(resultado.chaveAcesso, QStringLiteral("R"), resultado.id_documento);
    } else {
        // The qualifier is essential: the plain name would find this method and call itself
        // without end. D and C are handled above, so they do not reach this call.
        edoc::aplicarSituacaoCTe(resultado, false);
    }
}

void EnvioCTeServico::setarXmlCTe(const core::TRetornoManager& resultado)
{
    QString xml = resultado.xmlDestinatario;
    if (xml.isEmpty())
        xml = servico().get(QStringLiteral("/ManagerAPIWeb/cte/xml?ChaveNota=") + codificaValorServico(resultado.chaveAcesso));
    // an exception reply, or no document at all, keeps what is stored
    if (xml.trimmed().isEmpty() || edoc::validaExceptionSemRetornarExcecao(xml))
        return;
    edoc::setarXmlCTe(QStringList{xml}, resultado.id_documento);
}

void EnvioCTeServico::descartarCTe(const QString& chave)
{
    try {
        const QString resposta =
            servico().post(QStringLiteral("/ManagerAPIWeb/cte/descarta"), {QStringLiteral("chaveNota=") + codificaValorServico(chave)});
        validaException(resposta, servico().delimitador);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        const QString mensagem = exceptionMessage(e);
        // The word is cut before its last letter so that both "encontrado" and "encontrada" match.
        if (mensagem.contains(QLatin1String("não foi encontrad")))
            return;
        throw Error(QStringLiteral("Problemas ao descartar CTe do Manager e-Doc!") + mensagem);
    }
}

core::TRetornoManager EnvioCTeServico::consultarCTe(const QString& chave, double id_cte)
{
    const QString resposta = servico().get(kCaminhoConsultaChaveCTe + codificaValorServico(chave));
    validaException(resposta, servico().delimitador);
    const QStringList linhas = linhasRespostaServico(resposta);
    // A reply without lines is normalised from an empty line instead of failing, so callers must
    // check the state they get back.
    return normalizarRetornoServico(linhas.isEmpty() ? QString() : linhas.first(), servico().delimitador, id_cte, c_.aba);
}

void EnvioCTeServico::resolverSelecaoCTe(db::Query& selecao)
{
    edoc::resolverSelecaoCTe(selecao, passos(), int(forma().codigo), [this](double id, const QString& chave) { resolverCTe(id, chave); });
}

core::TRetornoManager EnvioCTeServico::resolverCTe(double id_cte, const QString& chave) { return fluxo().resolver(id_cte, chave); }

QString EnvioCTeServico::buscarXmlCancelamentoCTe(const QString& chave)
{
    try {
        const QString resposta = servico().get(kCaminhoXmlCancelamentoCTe + codificaValorServico(chave));
        validaException(resposta, servico().delimitador);
        return recortarXmlCancelamentoCTe(resposta);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception&) {
        // A missing XML must not stop a cancellation from being recorded. Callers turn the empty
        // text into an empty list, which stands for no new XML.
        return {};
    }
}

void EnvioCTeServico::exportarXmlCTe(const QString& chave_acesso, const QString& pasta)
{
    // The check is handed to the shared export, which receives the raw reply. The try block below
    // therefore covers only the request itself.
    const auto valida = [this](const QString& retorno) { validaException(retorno, servico().delimitador); };
    QString xml;
    try {
        xml = servico().get(QStringLiteral("/ManagerAPIWeb/cte/xml?Grupo=") + codificaValorServico(c_.grupo) + QStringLiteral("&CNPJ=")
                            + codificaValorServico(c_.cnpjEmpresa) + QStringLiteral("&chavenota=") + codificaValorServico(chave_acesso));
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The user sees the message in a dialog, and the same text is then thrown so that the
        // caller also stops.
        ui::dialogs().error(QStringLiteral("Problemas ao exportar XML!\r") + exceptionMessage(e));
        throw Error(QStringLiteral("Problemas ao exportar XML!\r") + exceptionMessage(e));
    }
    edoc::exportarXmlCTe(chave_acesso, pasta, xml, valida, c_.log);
}

void EnvioCTeServico::cancelarCTeNoBanco(double id_cte, const QString& dataCancelamento, DadosCancelamentoNFe& dados)
{
    cancelarCTeBanco(int(id_cte), dataCancelamento, dados);
}

RespostaCancelamentoCTe EnvioCTeServico::pedirCancelamentoCTe(const PedidoCancelamentoCTe& pedido)
{
    // each value encoded: a reason with "&" or "=" stays one field
    const QStringList corpo{QStringLiteral("ChaveNota=") + codificaValorServico(pedido.chave) + QStringLiteral("&Justificativa=")
                                + codificaValorServico(pedido.justificativa) + QStringLiteral("&fuso=") + codificaValorServico(pedido.fuso),
                            QStringLiteral("CNPJ=") + codificaValorServico(pedido.cnpj),
                            QStringLiteral("Grupo=") + codificaValorServico(c_.grupo)};
    const QString resposta = servico().post(QStringLiteral("/ManagerAPIWeb/cte/cancela"), corpo);
    validaException(resposta, servico().delimitador);
    // With "|" as delimiter, "123|101|aceito|ok" gives protocol "123", code "101" and message
    // "aceito|ok": the fields from the third on are joined again, so a delimiter inside the
    // message is kept. value() gives an empty text for a field a short reply lacks.
    const QStringList campos = camposLinhaServico(resposta.trimmed(), servico().delimitador);
    RespostaCancelamentoCTe r;
    r.protocolo = campos.value(0).trimmed();
    r.codigo = campos.value(1).trimmed();
    r.mensagem = campos.mid(2).join(servico().delimitador).trimmed();
    return r;
}

void EnvioCTeServico::completarCancelamentoCTe(const PedidoCancelamentoCTe& pedido, RespostaCancelamentoCTe& resposta)
{
    // The two requests fail differently: a failed consult throws and leaves the reply uncompleted,
    // while a failed XML search only leaves the list empty.
    resposta.dataCancelamento = consultarCTe(pedido.chave, pedido.id_cte).dataCancelamento;
    const QString xml = buscarXmlCancelamentoCTe(pedido.chave);
    resposta.xml = xml.isEmpty() ? QStringList() : QStringList{xml};
}

void EnvioCTeServico::setarSituacaoCTeCancelado(const QString& chave_acesso, const QString& tipo, double id_cte)
{
    // The consult comes first and may throw, in which case nothing is recorded; the cancellation
    // state is stored only with an answer from the service.
    const core::TRetornoManager consultado = consultarCTe(chave_acesso, id_cte);
    const QString xml = buscarXmlCancelamentoCTe(chave_acesso);
    edoc::setarSituacaoCTeCancelado(id_cte, chave_acesso, tipo, xml.isEmpty() ? QStringList() : QStringList{xml}, consultado.dataCancelamento);
}

} // namespace kavro::edoc
