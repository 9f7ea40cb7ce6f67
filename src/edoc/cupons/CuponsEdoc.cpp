/*
 * Sends point-of-sale coupons to the ManagerAPIWeb service, reads its delimited replies and keeps
 * the matching KAVRO_PDV.CUPOM rows in step. setarParametrosEDocNFCe has to configure the
 * connection before a request goes out. A send stamps the form and date, marks the coupon P,
 * builds the text, posts it, consults the result by access key and stores the outcome; resolve and
 * re-send go through the same consult and the same mapping of situations. The methods share lazily
 * built queries, the origin that decides whether log lines reach the database, and a flag telling
 * whether the last send stored its reply.
 */
#include "edoc/cupons/CuponsEdoc.h"
#include "edoc/cupons/CuponsEdocComum.h"

#include "dbpackages/SO_NUMERO.h"
#include "edoc/motor/fluxos/CancelamentoNFe.h"
#include "edoc/rotas/componente/CancelamentoNFeComponente.h"
#include "edoc/motor/ControleEnvioEdoc.h"
#include "edoc/motor/DocumentoCupom.h"
#include "edoc/motor/ModoEmissaoEdoc.h"
#include "edoc/motor/TipoEmissaoPdv.h"
#include "edoc/rotas/conexao/ServicoModoEmissao.h"
#include "edoc/motor/SituacaoNFe.h"
#include "edoc/cupons/U_SAT.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Field.h"
#include "platform/db/Sequences.h"
#include "platform/db/CommitWithoutSync.h"
#include "platform/db/FollowUps.h"
#include "platform/db/Transaction.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/DialogService.h"
#include "core/U_KAVRO_Sistema.h"

#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
#include <QFile>

namespace kavro::edoc {

using namespace cupom;

namespace {

// The comparison is case-sensitive, so the caller passes text already in upper case. The terms are
// read as Latin-1, which limits them to plain ASCII: an accented term written in UTF-8 would not
// match and has to be tested separately with QStringLiteral.
bool contemAlgumCupom(const QString& texto, std::initializer_list<const char*> termos)
{
    for (const char* t : termos)
        if (texto.contains(QLatin1String(t)))
            return true;
    return false;
}

// A failure that never reached the service's answer (no connection, time-out).
bool semRespostaServicoCupom(const std::exception& e) { return dynamic_cast<const http::HttpError*>(&e) != nullptr; }

// In contingency: the service took the coupon in.
bool registradaCupom(const QString& situacao)
{
    // This is narrower than the list EnviarNFCe accepts in contingency, which also holds RECEBIDA
    // and P. A coupon in one of those two counts as sent there, but enviaCupom neither prints it
    // nor colours its line green.
    return situacao == QLatin1String("R") || situacao == QLatin1String("ENVIADA") || situacao == QLatin1String("REGISTRADA");
}


} // namespace

// A block of one statement on the coupon connection, committed; a failure raised as `mensagem` + its text.
void cupom::blocoCupom(const db::Database& banco, const QString& mensagem, const QString& sql,
                const std::function<void(db::Query&)>& parametros)
{
    // `sql` must bring its own closing semicolon, since it is placed between BEGIN and COMMIT of
    // one block. The COMMIT also ends whatever the same session had pending, for example the
    // TIPO_EMISSAO_NFCE update that EnviarNFCe runs just before the date block. Abort passes
    // through unchanged so that a silent stop does not turn into an error message.
    try {
        db::Query q(banco);
        q.sql() << "BEGIN" << sql << "  COMMIT;" << "END;";
        parametros(q);
        q.execSql();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(mensagem + exceptionMessage(e));
    }
}

// The opening marker is expected at the very start, because its nine characters are cut from
// position 0. The closing form with two backslashes and "linedelimiter" is 2 + 13 + 3 = 18
// characters and goes before the plain "]]>"; in the reverse order the backslashes and the word
// would stay behind. So <![CDATA[<a/>]]> becomes <a/>, and text without markers comes back as it
// was.
QString removerCDATA(const QString& xml)
{
    QString t = xml;
    if (t.toUpper().contains(QLatin1String("<![CDATA[<")))
        t.remove(0, 9);
    const qsizetype marca = t.indexOf(QLatin1String("\\\\linedelimiter]]>"));
    if (marca >= 0)
        t.remove(marca, 18);
    const qsizetype fim = t.indexOf(QLatin1String("]]>"));
    if (fim >= 0)
        t.remove(fim, 3);
    return t;
}

// The order of these names is a contract with lerConsultaCupom, which reads the reply by position:
// twelve fields one after another and then the rest as the XML. A field added or moved here needs
// the same change there, and xmldestinatario has to stay last because it may itself contain the
// delimiter.
QString camposConsultaCupom()
{
    return QStringLiteral("nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,serie,nprotcanc,"
                          "xmldestinatario");
}

// Holds what outlives a single call. The queries are created on first use and then kept, so each
// stays bound to the connection it was created with and is only given new parameters.
struct CuponsEdoc::Impl {
    ConexaoServicoEdoc servicoProprio;
    std::unique_ptr<db::Query> nfce;
    std::unique_ptr<db::Query> cancelamento;
    std::unique_ptr<db::Query> parametros;
    std::unique_ptr<db::Query> logVenda;   // the operation log's line with a tape, and without one
    std::unique_ptr<db::Query> logEnvio;
    // The company and point of sale of the last setarParametrosEDocNFCe, kept so that
    // abreParametrosSeFechado can open the parameters later without being told again.
    int empresa = 0;
    double pdv = 0;
    bool retornoGravado = false;   // the last send wrote the service's answer to its coupon
};

CuponsEdoc::CuponsEdoc(ContextoCuponsEdoc contexto) : c_(std::move(contexto)), d_(std::make_unique<Impl>()) {}

CuponsEdoc::~CuponsEdoc() = default;

// A connection given by the context wins over the own one, so setarParametrosEDocNFCe then
// configures the given one.
ConexaoServicoEdoc& CuponsEdoc::servico() { return c_.servico ? *c_.servico : d_->servicoProprio; }

db::Database CuponsEdoc::banco() const
{
    // The coupon reads and writes below go through this choice: the point-of-sale connection when
    // it is valid, otherwise Data_Base. The service parameters of a connection type other than
    // tcDBE are the exception and are read from Data_Base directly.
    return c_.conexaoPontoVenda.isValid() ? c_.conexaoPontoVenda : db::Database::named(QStringLiteral("Data_Base"));
}

// Prepares the statement without opening it. The row is a snapshot taken by reabreNFCe, so after a
// write to the coupon it has to be reopened before SITUACAO or CHAVE_ACESSO is trusted again.
db::Query& CuponsEdoc::Q_NFCe()
{
    if (!d_->nfce) {
        d_->nfce = std::make_unique<db::Query>(banco());
        d_->nfce->sql() << "SELECT SITUACAO, CHAVE_ACESSO, NUMERO_CUPOM, CRIACAO_USER, TIPO_EMISSAO_NFCE, SITUACAO_CUPOM_IGNORADO, EMAIL,"
                        << "       CODIGO_EMPRESA, SEQUENCIAL_PDV"
                        << "  FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM";
    }
    return *d_->nfce;
}

db::Query& CuponsEdoc::Q_Cancelamento_NFCe()
{
    if (!d_->cancelamento) {
        d_->cancelamento = std::make_unique<db::Query>(banco());
        d_->cancelamento->sql() << "SELECT CANCELAMENTO_DATA, SITUACAO, CANCELAMENTO_MOTIVO, NUMERO_CUPOM, DATA_EMISSAO, CHAVE_ACESSO, ID_CUPOM"
                                << "  FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM";
    }
    return *d_->cancelamento;
}

db::Query& CuponsEdoc::Q_Parametros_NFCe_DBE()
{
    if (!d_->parametros) {
        d_->parametros = std::make_unique<db::Query>(banco());
        // A SEQUENCIAL_PDV of 0 lifts the filter, and the ordering then makes the company's lowest
        // point of sale the first row. A contingency type that is null or 0 is read as 9, so a
        // stored 0 gives 9 while a stored 4 stays 4; a null reason is replaced by the fixed text.
        // The inner joins mean that a company without a row in one of the joined tables yields
        // nothing.
        d_->parametros->sql()
            << "SELECT P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_SENHA, P.EDOC_SERIE_SCAN,"
            << "       P.EDOC_MOTIVOS_CONTINGENCIA, P.EDOC_DELIMITADOR, P.VERSAO_XML_NFCE, P.VERSAO_XML, E.CGC, P.IMPRESSORAS_EDOC,"
            << "       PDV.SEQUENCIAL_PDV, PDV.NFCE_IMPRESSORA, PDV.FORMA_IMPRESSAO, PDV.SERIE_NOTA, VE.SERIE SERIE_NFE, PDV.CONTINGENCIA_FORMA,"
            << "       CASE WHEN COALESCE(PDV.TIPO_EMISSAO_CONTINGENCIA, 0) = 0 THEN 9 ELSE PDV.TIPO_EMISSAO_CONTINGENCIA END TIPO_EMISSAO_CONTINGENCIA,"
            << "       COALESCE(PDV.CONTINGENCIA_MOTIVO, 'Contingência OFFLINE configurada automaticamente pelo sistema') CONTINGENCIA_MOTIVO"
            << "  FROM KAVRO_PDV.PARAMETROS P"
            << "  JOIN KAVRO_PDV.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
            << "  JOIN KAVRO_PDV.PDV PDV ON PDV.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
            << "  JOIN KAVRO_PDV.PARAMETROS_VENDA VE ON VE.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
            << " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"
            << "   AND (PDV.SEQUENCIAL_PDV = :SEQUENCIAL_PDV OR :SEQUENCIAL_PDV = 0)"
            << " ORDER BY PDV.SEQUENCIAL_PDV";
    }
    return *d_->parametros;
}

// Closing first makes the open run again with the new id, even when the same coupon was already
// loaded; this is how callers see a state written moments earlier.
void CuponsEdoc::reabreNFCe(double idCupom)
{
    db::Query& q = Q_NFCe();
    q.close();
    q.paramByName(QStringLiteral("P_ID_CUPOM")).setAsFloat(idCupom);
    q.open();
}

void CuponsEdoc::reabreCancelamento(double idCupom)
{
    db::Query& q = Q_Cancelamento_NFCe();
    q.close();
    q.paramByName(QStringLiteral("P_ID_CUPOM")).setAsFloat(idCupom);
    q.open();
}

// Serves the case where the service was configured from the other parameter table and this query
// was never opened. An open query is left as it stands; only setarParametrosEDocNFCe closes and
// reopens it.
void CuponsEdoc::abreParametrosSeFechado()
{
    db::Query& q = Q_Parametros_NFCe_DBE();
    if (q.active())
        return;
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(d_->empresa);
    q.paramByName(QStringLiteral("SEQUENCIAL_PDV")).setAsFloat(d_->pdv);
    q.open();
}

// --- Parameters and the operation log

void CuponsEdoc::setarParametrosEDocNFCe(int empresa, TTipoConexao tipoConexao, double Sequencial_PDV, TOrigemEnvio_Log Origem_Envio_log)
{
    // The type, company and point of sale are remembered at once, but the service and the log
    // origin change only at the end, after the checks. When the company has no parameter row the
    // method returns without an error, and both keep what they had before.
    FtipoConexao = tipoConexao;
    d_->empresa = empresa;
    d_->pdv = Sequencial_PDV;
    ParametrosServicoEdoc p;
    const auto le = [](db::Query& q, const char* campo) { return q.fieldByName(QLatin1String(campo)).asString(); };
    // For tcDBE the parameters come from the KAVRO_PDV tables through the kept query, which stays
    // open for later readers. The other types read KAVRO_NFE with a local query that ends with
    // this block.
    if (tipoConexao == TTipoConexao::tcDBE) {
        db::Query& q = Q_Parametros_NFCe_DBE();
        q.close();
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
        q.paramByName(QStringLiteral("SEQUENCIAL_PDV")).setAsFloat(Sequencial_PDV);
        q.open();
        if (q.isEmpty())
            return;
        // The values fill the structure by position, so their order has to follow its declaration;
        // two neighbouring texts exchanged here would still compile. The same holds for the other
        // branch.
        p = {le(q, "EDOC_HOST"), le(q, "EDOC_PORTA"), le(q, "EDOC_GRUPO"), le(q, "EDOC_USUARIO"), le(q, "EDOC_SENHA"),
             le(q, "EDOC_DELIMITADOR"), dbpackages::SO_NUMERO(q.fieldByName(QStringLiteral("CGC")).value()).toString()};
    } else {
        db::Query q(QStringLiteral("Data_Base"));
        q.sql() << "SELECT P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_USUARIO, P.EDOC_SENHA, P.EDOC_DELIMITADOR, E.CGC"
                << "  FROM KAVRO_NFE.PARAMETROS P LEFT JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
                << " WHERE P.CODIGO_EMPRESA = :codigo_empresa";
        q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
        q.open();
        if (q.isEmpty())
            return;
        p = {le(q, "EDOC_HOST"), le(q, "EDOC_PORTA"), le(q, "EDOC_GRUPO"), le(q, "EDOC_USUARIO"), le(q, "EDOC_SENHA"),
             le(q, "EDOC_DELIMITADOR"), dbpackages::SO_NUMERO(q.fieldByName(QStringLiteral("CGC")).value()).toString()};
    }
    // The checks run in this order and the first blank value raises its own message, so the user
    // sees one at a time. Blanks alone count as missing. The company's CGC is not in the list and
    // may be empty.
    const std::pair<const QString*, const char*> exigidos[] = {
        {&p.host, "Atenção! Host não configurado!"},         {&p.porta, "Atenção! Porta não configurada!"},
        {&p.grupo, "Atenção! Grupo não configurado!"},       {&p.usuario, "Atenção! Usuario não configurado!"},
        {&p.senha, "Atenção! Senha não configurada!"},       {&p.delimitador, "Atenção! Delimitador não configurado!"}};
    for (const auto& [valor, mensagem] : exigidos)
        if (valor->trimmed().isEmpty())
            throw Error(QString::fromUtf8(mensagem));
    servico().configura(p);
    fOrigemEnvioNota = Origem_Envio_log;
}

// The text "Gravar" is a command here and not a line: linhas takes it as the request to store the
// whole tape.
void CuponsEdoc::RegistrarLogNFCe(const QString& Ocorrencia, FitaCupom* mmFita, double idCupom)
{
    linhas({{Ocorrencia}}, mmFita, idCupom);
}

void CuponsEdoc::linha(const QString& texto, FitaCupom* mmFita, double idCupom, const QColor& cor)
{
    linhas({{texto, cor}}, mmFita, idCupom);
}

// Writes a group of lines first to the coupon's log and then to the tape on screen. The stored
// text is built from the tape as it was plus the new lines, so the tape must not be extended
// before the write, or the lines would be stored twice. If the write fails, the tape does not
// receive them either.
void CuponsEdoc::linhas(std::initializer_list<LinhaFita> seguidas, FitaCupom* mmFita, double idCupom)
{
    // the tape and the coupon's log are read at the point of sale: a line quoting a reply carries no
    // credential of the service and at most a few hundred characters of it
    QStringList textos;
    for (const LinhaFita& l : seguidas)
        textos << http::trechoResposta(l.texto, servico().credenciais(), QStringLiteral("Fita do cupom"), kLinhaFitaMaxima);
    // Recognised only when it is the single line of the call; among other lines "Gravar" is
    // ordinary text.
    const bool gravar = textos.size() == 1 && textos.front() == QLatin1String("Gravar");
    // The point of sale and the sending thread store each group of lines as it comes. Other
    // origins store only on "Gravar", and an id of 0 keeps the database out of it for any origin.
    const bool escreveBanco = fOrigemEnvioNota == TOrigemEnvio_Log::oePDV || fOrigemEnvioNota == TOrigemEnvio_Log::oeThreadEnvio || gravar;
    // Lines that follow one another with nothing between them that waits or may fail are written once:
    // the log then holds what writing each in turn would leave in it (the whole tape, or the last line
    // without a tape).
    if (escreveBanco && idCupom > 0) {
        try {
            // a line of progress: it reaches the disk with the coupon's next state
            db::inTransactionWithoutSync(banco(), [&] {
                if (!mmFita) {
                    gravaLogCupom(d_->logEnvio, "LOG_OPERACAO_ENVIO", textos.back(), idCupom);
                    return;
                }
                QString texto;
                // From the manager, the tape is added after the log already stored. The read is
                // needed because the update below replaces the whole column, so without it the
                // earlier text would be lost.
                if (fOrigemEnvioNota == TOrigemEnvio_Log::oeGerenciadoreDOC && gravar) {
                    db::Query atual(banco());
                    atual.sql() << "SELECT LOG_OPERACAO_VENDA FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM";
                    atual.paramByName(QStringLiteral("P_ID_CUPOM")).setAsFloat(idCupom);
                    atual.open();
                    const QString guardado = atual.isEmpty() ? QString() : atual.fieldByName(QStringLiteral("LOG_OPERACAO_VENDA")).asString();
                    texto = guardado.isEmpty() ? mmFita->texto() : guardado + QLatin1Char('\n') + mmFita->texto();
                } else {
                    // With a tape holding "   A" and new lines B and C, the column receives "
                    // A", "   B" and "   C" on three lines, the same text the tape shows after the
                    // block further down has run.
                    texto = mmFita->texto();
                    if (!gravar)
                        for (const QString& t : std::as_const(textos))
                            texto += (texto.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("   ") + t;
                }
                gravaLogCupom(d_->logVenda, "LOG_OPERACAO_VENDA", texto, idCupom);
            });
        } catch (const Abort&) {
            throw;
        } catch (const db::FollowUpError&) {
            throw;   // the line is written: only a step after its commit failed
        } catch (const std::exception& e) {
            throw Error(QStringLiteral("Ocorreu o seguinte erro ao tentar gerar o log no banco de dados: ") + exceptionMessage(e));
        }
    }
    // The tape is extended even when nothing was stored, for example with id 0. The shortened
    // texts are paired with the colours by position, so both lists must keep the same length and
    // order.
    if (mmFita && !gravar) {
        qsizetype i = 0;
        for (const LinhaFita& l : seguidas)
            mmFita->acrescenta(QStringLiteral("   ") + textos[i++], l.cor);
    }
}

// The column name is put into the statement because a name cannot be bound as a parameter; linhas
// passes fixed literals. The statement is built only on the first call for a given slot, so one
// slot must always go with one column: another column passed later would be ignored.
void CuponsEdoc::gravaLogCupom(std::unique_ptr<db::Query>& consulta, const char* coluna, const QString& texto, double idCupom)
{
    // the same statement for every line of the coupon's sends, bound anew
    if (!consulta) {
        consulta = std::make_unique<db::Query>(banco());
        consulta->sql() << QStringLiteral("UPDATE KAVRO_PDV.CUPOM SET %1 = :P_DESCRICAO_LOG WHERE ID_CUPOM = :P_ID_CUPOM").arg(QLatin1String(coluna));
    }
    consulta->paramByName(QStringLiteral("P_DESCRICAO_LOG")).setAsString(texto);
    consulta->paramByName(QStringLiteral("P_ID_CUPOM")).setAsFloat(idCupom);
    consulta->execSql();
}

// --- The send

double CuponsEdoc::GerarNFCeNumeroLote(TTipoEnvioNFCe TipoEnvio)
{
    // NF-e and NFC-e batches draw from separate sequences. A number drawn for a send that then
    // fails is not given back, so gaps in the batch numbers are normal.
    return db::nextSequenceValue(banco(), TipoEnvio == TTipoEnvioNFCe::TeNFE ? QStringLiteral("KAVRO_PDV.SQ_NUMERO_LOTE_NFE")
                                                                              : QStringLiteral("KAVRO_PDV.SQ_NUMERO_LOTE_NFCE"));
}

// Moves the emission date to now only for a coupon not yet authorised and dated in the server's
// current month. The window includes its start and excludes its end: in December it runs from the
// 1st at 00:00 up to, but not including, 1 January 00:00. A coupon of an earlier month keeps its
// date, and the update then simply touches no row. The server's clock is used so that the window
// agrees with SYSDATE.
void CuponsEdoc::atualizarDataEmissaoCupom(double idCupom)
{
    const QDate hoje = fDataServidor(banco()).date();
    const QDate inicio(hoje.year(), hoje.month(), 1);
    blocoCupom(banco(), QString(),
               QStringLiteral("  UPDATE KAVRO_PDV.CUPOM SET DATA_EMISSAO = SYSDATE WHERE ID_CUPOM = :ID_CUPOM AND DATA_AUTORIZACAO IS NULL"
                              "     AND DATA_EMISSAO >= :INICIO AND DATA_EMISSAO < :FIM;"),
               [&](db::Query& q) {
                   q.paramByName(QStringLiteral("ID_CUPOM")).setAsFloat(idCupom);
                   q.paramByName(QStringLiteral("INICIO")).setAsDateTime(QDateTime(inicio, QTime(0, 0)));
                   q.paramByName(QStringLiteral("FIM")).setAsDateTime(QDateTime(inicio.addMonths(1), QTime(0, 0)));
               });
}

// Reads the state afresh and explains a refusal in a dialog. For "E" both checks run, so a coupon
// in the wrong state and without a contingency reason gives two warnings. Form code 1 needs no
// reason. For "R" the coupon must be in P, and an operation other than these two is accepted.
bool CuponsEdoc::validarSituacaoEnvioCupom(double idCupom, const QString& operacao, const TFormaEmissao& forma)
{
    reabreNFCe(idCupom);
    const QString situacao = Q_NFCe().fieldByName(QStringLiteral("SITUACAO")).asString();
    bool valido = true;
    if (operacao == QLatin1String("E")) {
        if (situacao != QLatin1String("D")) {
            ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido enviar NFCe em Digitação!\rUtilize o botão resolver caso tenha "
                                                 "NFCe em Processamento."));
            valido = false;
        }
        if (forma.codigo != 1 && forma.MotivoContingencia.trimmed().isEmpty()) {
            ui::dialogs().warning(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "));
            valido = false;
        }
    } else if (operacao == QLatin1String("R") && situacao != QLatin1String("P")) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido resolver NFCe em Processamento!\rUtilize o botão enviar caso tenha "
                                             "NFCe em Digitação."));
        valido = false;
    }
    return valido;
}

// Returns true when the stored situation ends as A or G, or, in a form other than 1, when the
// service's reply shows that it took the coupon in. A failure inside the send does not surface as
// an exception here, apart from those enviaCupom lets through, so callers must look at the result
// and the tape.
bool CuponsEdoc::EnviarNFCe(double idCupom, FitaCupom* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, TTipoEnvioNFCe TipoEnvio)
{
    reabreNFCe(idCupom);
    // The form of emission and the date reach the disk with the coupon's P, committed before anything
    // is sent; a send that stops before it sent nothing.
    db::inTransactionWithoutSync(banco(), [&] {
        // The form is written only when it differs, and the statement itself skips a coupon whose
        // ID_TRANSMITIDO is already set.
        if (Q_NFCe().fieldByName(QStringLiteral("TIPO_EMISSAO_NFCE")).asInteger() != FormaEmissaoSelecionada.codigo) {
            db::Query q(banco());
            q.sql() << "UPDATE KAVRO_PDV.CUPOM SET TIPO_EMISSAO_NFCE = :P_ID_EMISSAO_CUPOM"
                    << " WHERE ID_CUPOM = :P_ID_CUPOM AND NVL(ID_TRANSMITIDO, 0) = 0";
            q.paramByName(QStringLiteral("P_ID_EMISSAO_CUPOM")).setAsInteger(FormaEmissaoSelecionada.codigo);
            q.paramByName(QStringLiteral("P_ID_CUPOM")).setAsFloat(idCupom);
            q.execSql();
        }
        atualizarDataEmissaoCupom(idCupom);
    });
    if (!validarSituacaoEnvioCupom(idCupom, QStringLiteral("E"), FormaEmissaoSelecionada))
        return false;

    core::TRetornoManager r;
    if (TipoEnvio == TTipoEnvioNFCe::TeNFE)
        r = enviarCupomComoNFe(idCupom, mmFita, FormaEmissaoSelecionada);
    else if (TipoEnvio == TTipoEnvioNFCe::teNFCE)
        r = enviarNFCeServico(idCupom, mmFita, FormaEmissaoSelecionada);
    else
        return false;

    // enviaCupom turns failures into lines on the tape and still returns what it had read, so a
    // reply that names an exception is recognised here by its text.
    if (r.descricaoRetorno.contains(QLatin1String("Exception")))
        return false;
    // Only when the reply was written does the reading below count as a step after it, so that its
    // failure is reported as such and not as a failed send. Otherwise an empty set of follow-ups
    // is used.
    const db::FollowUps seguimentos = d_->retornoGravado ? seguimentoCupom(idCupom, r) : db::FollowUps();
    QString situacao;
    seguimentos.run(QStringLiteral("leitura da situação gravada do cupom"), [&] {
        reabreNFCe(idCupom);
        situacao = Q_NFCe().fieldByName(QStringLiteral("SITUACAO")).asString();
    });
    // The stored situation decides first. G, a denied coupon, also returns true: the service has
    // given its answer, and the coupon is not waiting to be sent.
    if (situacao == QLatin1String("A") || situacao == QLatin1String("G"))
        return true;
    if (FormaEmissaoSelecionada.codigo == 1)
        return false;
    // In contingency the coupon went out only when the service registered it.
    static const QStringList registrado{QStringLiteral("R"), QStringLiteral("REGISTRADA"), QStringLiteral("ENVIADA"),
                                        QStringLiteral("RECEBIDA"), QStringLiteral("P")};
    // This looks at the reply and not at the stored letter, because aplicarSituacaoCupom stores D
    // for R, REGISTRADA, ENVIADA and RECEBIDA. By the coupon row alone, a registered contingency
    // coupon would look like one never sent.
    return registrado.contains(r.situacao);
}

core::TRetornoManager CuponsEdoc::enviarNFCeServico(double idCupom, FitaCupom* mmFita, const TFormaEmissao& forma)
{
    return enviaCupom(idCupom, mmFita, forma, TTipoEnvioNFCe::teNFCE);
}

core::TRetornoManager CuponsEdoc::enviarCupomComoNFe(double idCupom, FitaCupom* mmFita, const TFormaEmissao& forma)
{
    if (c_.limpaLog)
        c_.limpaLog();
    return enviaCupom(idCupom, mmFita, forma, TTipoEnvioNFCe::TeNFE);
}

// The one path of both kinds of send; the kind selects the route, the view, the sequence and the
// wording. Failures other than Abort are caught and written to the tape with the closing lines,
// and the result then holds whatever had been read so far, possibly nothing.
core::TRetornoManager CuponsEdoc::enviaCupom(double idCupom, FitaCupom* mmFita, const TFormaEmissao& forma, TTipoEnvioNFCe tipo)
{
    const bool nfce = tipo == TTipoEnvioNFCe::teNFCE;
    const QString palavra = palavraCupom(tipo);
    core::TRetornoManager r;
    // once the service's answer is written to the coupon, the log lines and the print follow it
    db::FollowUps seguimentos;
    // The flag outlives the call. Without this reset, a send that failed early would be judged by
    // the stored reply of the one before it.
    d_->retornoGravado = false;
    linhas({{kTracosCupom}, {QStringLiteral("Início do Envio da %1 a SEFAZ").arg(palavra)}, {QStringLiteral(" ")}}, mmFita, idCupom);
    // the failure's line, written with the closing lines
    QString falha;
    try {
        // Asked before the batch number is drawn and before the coupon goes to P, so a refused
        // send leaves the coupon's state as it was.
        if (consultarNumeracaoAutomatica(servico(), nfce ? QStringLiteral("NFCE") : QStringLiteral("NFE")) == QLatin1String("1"))
            throw Error(QStringLiteral("Atenção! Operação não permitida!\r    O ducumento %1 está com numeração\r      automática ativa no "
                                       "ManagerEdoc.")
                            .arg(nfce ? QStringLiteral("NFC-e") : QStringLiteral("NF-e")));
        // the batch number goes out only in the request below, after the P that reaches the disk with
        // it; the line after it goes with it
        double numeroLote = 0;
        db::inTransactionWithoutSync(banco(), [&] {
            numeroLote = GerarNFCeNumeroLote(tipo);
            linha(QStringLiteral("   Enviando arquivo..."), mmFita, idCupom);
        });
        // The number goes through qint64 because a double printed directly keeps six significant
        // digits: 1234567 would come out as 1.23457e+06.
        QStringList lote{QStringLiteral("Formato=tx2"), QStringLiteral("NumLote=") + QString::number(qint64(numeroLote))};
        // P is committed before the request leaves. If the program stops after the post, the
        // coupon is found in P, which a new send refuses and a resolve accepts, so it is not sent
        // twice unnoticed.
        setarCupomProcessamento(idCupom);
        // Takes the key the coupon had before this document is generated. It tells in which form
        // an earlier attempt was made; the consult after the post reads the key again.
        reabreNFCe(idCupom);
        const QString chaveGuardada = Q_NFCe().fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed();

        TNFCe documento;
        gerarDocumentoCupom(idCupom, documento, tipo, mmFita);
        lote << documento.NFCe;
        if (nfce && !chaveGuardada.isEmpty()) {
            // The emission type is the 35th digit of the access key, after 2 + 4 + 14 + 2 + 3 + 9
            // = 34 digits, hence index 34. A shorter key counts as type 0. When an earlier attempt
            // carries 9 and the present form is another, the extra line asks the service to ignore
            // the mode.
            const QString tipoChave = chaveGuardada.size() >= 35 ? chaveGuardada.mid(34, 1) : QStringLiteral("0");
            if (tipoChave == QLatin1String("9") && QString::number(forma.codigo) != QLatin1String("9"))
                lote << QStringLiteral("ignorarmodo=true");
        }
        const QString texto = lote.join(QStringLiteral("\r\n"));
        // Stored before the post so that the text is there even when the request fails. A failure
        // to store it does not stop the send.
        gravarTX2Cupom(idCupom, texto);

        const QString envio =
            servico().post(QStringLiteral("/ManagerAPIWeb/%1/envia").arg(rotaCupom(tipo)), {QStringLiteral("arquivo=") + codificaValorServico(texto)});
        linha(QStringLiteral("   Aguardando retorno da SEFAZ..."), mmFita, idCupom);
        reabreNFCe(idCupom);
        const QString chave = Q_NFCe().fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed();
        // The newest record is asked for first, because the reply is read from its beginning. Qt
        // also sees %20 as a place marker: with four values for %1 to %4 it is left alone, but a
        // fifth value would replace it.
        const QString consulta = servico().get(QStringLiteral("/ManagerAPIWeb/%1/consulta?&Campos=%2&Visao=%3&Filtro=chave=%4&Ordem=handle%20desc")
                                                   .arg(rotaCupom(tipo), camposConsultaCupom(), visaoCupom(tipo), chave));
        linha(QStringLiteral("   Processando retorno da SEFAZ..."), mmFita, idCupom);
        r = lerRetornoEnvioCupom(consulta, forma.descricao, tipo, idCupom);
        // The raw reply is stored before the situation is applied. If this write fails, the coupon
        // keeps its P and can be resolved later.
        GravarXMLRetornoSefaz(r.xmlDestinatario, consulta, idCupom);
        aplicarSituacaoCupom(r, tipo, mmFita);
        seguimentos = seguimentoCupom(idCupom, r);
        d_->retornoGravado = true;
        // By now the situation is already on the coupon, so an exception found in the reply only
        // changes what the tape shows and skips the print. For an NF-e the description read from
        // the consult is examined together with the answer to the post.
        if (r.situacao != QLatin1String("A"))
            validaException(nfce ? envio : r.descricaoRetorno + envio, servico().delimitador);

        const bool registrada = forma.codigo != 1 && registradaCupom(r.situacao);
        seguimentos.run(kEtapaRegistroCupom, [&] {
            if (r.situacao == QLatin1String("A"))
                linha(QStringLiteral("   Autorizado o uso da %1").arg(palavra), mmFita, idCupom, kVerdeCupom);
            else
                linha(QStringLiteral("   ") + r.descricaoRetorno, mmFita, idCupom, registrada ? kVerdeCupom : QColor(Qt::red));
        });
        // Printing is a follow-up: a printer failure does not undo or hide the stored
        // authorisation. In a form other than 1, a registered coupon is printed as well, without
        // waiting for A.
        if (r.situacao == QLatin1String("A") || registrada)
            seguimentos.run(QStringLiteral("impressão do documento"),
                            [&] { ImprimirNFe_NFCeManagerEdoc(QString::number(idCupom), r.chaveAcesso, tipo, QStringLiteral("I")); });
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        const QString mensagem = exceptionMessage(e);
        // Both sides are put in upper case so that the exception's name is found however the
        // message spells it. The flag is kept for NFC-e only.
        if (nfce)
            exceptionStandBy = mensagem.toUpper().contains(QStringLiteral("EspdManNFCeStandByException").toUpper());
        falha = QStringLiteral("   ") + mensagem;
    }
    const LinhaFita branco{QStringLiteral(" ")};
    const LinhaFita termino{QStringLiteral("Término do Envio da %1 a SEFAZ").arg(palavra)};
    seguimentos.run(kEtapaRegistroCupom, [&] {
        if (falha.isEmpty())
            linhas({branco, termino, {kTracosCupom}}, mmFita, idCupom);
        else
            linhas({{falha, Qt::red}, branco, termino, {kTracosCupom}}, mmFita, idCupom);
    });
    return r;
}

// The callbacks hold references to this call's arguments, so they are valid only while
// gerarTX2Cupom runs and must not be kept. The service status is passed as a callback and not as a
// value, so the request is made only if the generator asks for it.
void CuponsEdoc::gerarDocumentoCupom(double idCupom, TNFCe& documento, TTipoEnvioNFCe tipo, FitaCupom* mmFita)
{
    documento.id_NFCe = idCupom;
    documento.TipoEnvio = tipo;
    ParametrosTX2Cupom p;
    p.ambiente = c_.ambiente;
    p.statusNFCe = [this] { return servico().get(QStringLiteral("/ManagerAPIWeb/nfce/status")); };
    p.banco = c_.conexaoPontoVenda.isValid() ? c_.conexaoPontoVenda.connectionName() : QStringLiteral("Data_Base");
    p.logVermelho = [&](const QString& t, const QColor& cor) { linha(t, mmFita, idCupom, cor); };
    p.nomeHomologacaoNFCe = c_.documentoGerenciadorServico;
    p.intermediadorNovoLayout = c_.documentoGerenciadorServico;
    gerarTX2Cupom(idCupom, documento, tipo, p);
}

void CuponsEdoc::gravarTX2Cupom(double idCupom, const QString& texto)
{
    try {
        // a copy for reference: it reaches the disk with the coupon's next state
        db::inTransactionWithoutSync(banco(), [&] {
            db::Query q(banco());
            q.sql() << "UPDATE KAVRO_PDV.CUPOM SET TXT2 = :PTXT2 WHERE ID_CUPOM = :PID_CUPOM";
            q.paramByName(QStringLiteral("PTXT2")).setAsString(texto);
            q.paramByName(QStringLiteral("PID_CUPOM")).setAsFloat(idCupom);
            q.execSql();
        });
    } catch (const Abort&) {
        throw;
    } catch (const std::exception&) {
        // the TX2 of the last send is kept for reference only
    }
}

// The XML loses its CDATA wrapping, while the reply is kept word for word. Unlike the TX2 copy, a
// failure here is raised, and in a send it stops the step that would apply the situation.
void CuponsEdoc::GravarXMLRetornoSefaz(const QString& XMLEnvio_RetornadoSEFAZ, const QString& RetornoSEFAZ, double id_cupom)
{
    try {
        db::Query q(banco());
        q.sql() << "UPDATE KAVRO_PDV.CUPOM SET XML_SEFAZ = :XML_SEFAZ, RETORNO_SEFAZ = :RETORNO_SEFAZ WHERE ID_CUPOM = :ID_CUPOM";
        q.paramByName(QStringLiteral("XML_SEFAZ")).setAsString(removerCDATA(XMLEnvio_RetornadoSEFAZ));
        q.paramByName(QStringLiteral("RETORNO_SEFAZ")).setAsString(RetornoSEFAZ);
        q.paramByName(QStringLiteral("ID_CUPOM")).setAsFloat(id_cupom);
        q.execSql();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Ocorreu o seguinte erro ao gravar o XML de retorno: ") + exceptionMessage(e));
    }
}

// --- Reading the service's replies

core::TRetornoManager CuponsEdoc::lerConsultaCupom(const QString& texto, double idCupom)
{
    // Splits one record by position, in the order of camposConsultaCupom, and then turns the
    // service's words into the system's letters. With ";" as delimiter, "11;22;100;ok;AUTORIZADA"
    // gives protocol 11, key 22, code 100, text "ok" and situation A, and the remaining fields
    // stay empty.
    const QString delimitador = servico().delimitador;
    QString resto = texto;
    const auto proximo = [&] {
        // When no delimiter is left, the whole rest becomes the field and later calls return
        // empty, so a short reply does not fail. With an empty delimiter the complete text lands
        // in the protocol.
        const qsizetype p = delimitador.isEmpty() ? -1 : resto.indexOf(delimitador);
        QString campo = p < 0 ? resto : resto.left(p);
        resto = p < 0 ? QString() : resto.mid(p + delimitador.size());
        return campo;
    };
    core::TRetornoManager r;
    r.id_documento = idCupom;
    r.protocolo = proximo();
    r.chaveAcesso = proximo();
    r.digitoChaveAcesso = r.chaveAcesso.right(1);
    r.codigoRetorno = proximo();
    r.descricaoRetorno = proximo();
    r.situacao = proximo();
    r.eMailEnviado = proximo();
    r.destinatariosEmail = proximo();
    r.dataCancelamento = proximo();
    r.dataAutorizacao = proximo();
    r.numero_documento = proximo();
    r.serie_documento = proximo();
    r.protocoloCancelamento = proximo();
    // The rest is taken uncut, so a delimiter inside the XML does no harm.
    if (!resto.trimmed().isEmpty())
        r.xmlDestinatario = resto;

    // REGISTRADA, ENVIADA and RECEBIDA are not translated and stay as words, which is why callers
    // compare with both letters and words.
    const QString s = r.situacao.toUpper();
    if (s == QLatin1String("AUTORIZADA"))
        r.situacao = QStringLiteral("A");
    else if (s == QLatin1String("CANCELADA"))
        r.situacao = QStringLiteral("C");
    else if (s == QLatin1String("DENEGADA"))
        r.situacao = QStringLiteral("G");
    else if (s == QLatin1String("REJEITADA") || s == QLatin1String("INUTILIZADA"))
        r.situacao = QStringLiteral("D");
    const QString m = r.descricaoRetorno.toUpper();
    // The message outranks the situation word. A REJEITADA reply mentioning "Duplicidade" first
    // becomes D and then P, which matters because D makes aplicarSituacaoCupom discard the
    // document at the service, while P leaves it to be resolved. The accented form is tested apart
    // because the list holds ASCII only. The word NULL is weaker and does not displace A, C or G.
    if (contemAlgumCupom(m, {"INDEVIDO", "EXISTE NFE JA AUTORIZADO", "LOTE EM PROCESSAMENTO", "DUPLICIDADE", "INVALIDCONTENTTYPE",
                        "OPERATION TIMED OUT", "NAO CONSTA NA BASE DE DADOS DA SEFAZ", "ENVIADA", "ENVIADO"})
        || m.contains(QStringLiteral("NÃO CONSTA NA BASE DE DADOS DA SEFAZ")))
        r.situacao = QStringLiteral("P");
    else if (m.contains(QLatin1String("NULL")) && !r.situacao.startsWith(QLatin1Char('A')) && !r.situacao.startsWith(QLatin1Char('C'))
             && !r.situacao.startsWith(QLatin1Char('G')))
        r.situacao = QStringLiteral("P");
    if (!r.situacao.isEmpty())
        r.descricaoSituacao = descricaoSituacaoCupom(r.situacao);
    return r;
}

// The description is for display, so a failure shows a warning and returns an empty text and does
// not interrupt the reading of the reply. The text is cut to 100 characters.
QString CuponsEdoc::descricaoSituacaoCupom(const QString& situacao)
{
    try {
        db::Query q(banco());
        q.sql() << "SELECT KAVRO_PDV.DESCRICAO_SITUACAO(:SITUACAO) DESCRICAO FROM DUAL";
        q.paramByName(QStringLiteral("SITUACAO")).setAsString(situacao);
        q.open();
        return q.fieldByName(QStringLiteral("DESCRICAO")).asString().left(100);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        ui::dialogs().warning(QStringLiteral("Ocorreu o seguinte erro ao buscar a situação da NFCe:") + exceptionMessage(e));
        return {};
    }
}

// Asks for one record by key and changes nothing in the database. Codes 100 and 150 then get a
// fixed text, which for an NFC-e tells apart an authorisation outside the deadline (150). This
// happens after the situation was derived, so the replaced text cannot affect it.
core::TRetornoManager CuponsEdoc::consultarCupomPorChave(const QString& chave, TTipoEnvioNFCe tipo, double idCupom)
{
    const QString resposta = servico().get(QStringLiteral("/ManagerAPIWeb/%1/consulta?limite=1&Campos=%2&Visao=%3&Filtro=chave=%4")
                                               .arg(rotaCupom(tipo), camposConsultaCupom(), visaoCupom(tipo), chave));
    core::TRetornoManager r = lerConsultaCupom(resposta, idCupom);
    if (r.descricaoRetorno == QLatin1String("100") || r.codigoRetorno == QLatin1String("100") || r.codigoRetorno == QLatin1String("150")) {
        if (tipo != TTipoEnvioNFCe::teNFCE)
            r.descricaoRetorno = QStringLiteral("Autorizado o uso da NFe");
        else if (r.codigoRetorno == QLatin1String("150"))
            r.descricaoRetorno = QStringLiteral("Autorizado o uso da NFCe, Autorização Fora Do Prazo");
        else
            r.descricaoRetorno = QStringLiteral("Autorizado o uso da NFCe");
    }
    return r;
}

// Reads the consult after a send and adjusts it to the emission form, given by its description.
// FS-DA, DPEC and OFFLINE count as registered only when the reply contains the expected words;
// FSDA and Contingencia Offline do so whatever the reply says. The spelling matters: FS-DA and
// FSDA are separate cases.
core::TRetornoManager CuponsEdoc::lerRetornoEnvioCupom(const QString& texto, const QString& modo, TTipoEnvioNFCe tipo, double idCupom)
{
    core::TRetornoManager r;
    try {
        const QString t = texto.toUpper();
        bool registrado = false;
        if (modo == QLatin1String("FS-DA"))
            registrado = t.contains(QLatin1String("REGISTRADA")) && t.contains(QLatin1String("999"));
        else if (modo == QLatin1String("DPEC"))
            registrado = t.contains(QLatin1String("DPEC")) && t.contains(QLatin1String("124")) && t.contains(QLatin1String("RECEBIDO"));
        else if (modo == QLatin1String("OFFLINE"))
            registrado = t.contains(QLatin1String("REGISTRADA"));
        else if (modo == QLatin1String("FSDA") || modo == QLatin1String("Contingencia Offline"))
            registrado = true;
        r = lerConsultaCupom(texto, idCupom);
        r.protocoloCancelamento.clear();
        // For a registered OFFLINE reply the situation becomes R, described as "Em Digitação"
        // because aplicarSituacaoCupom stores D for it. FSDA and Contingencia Offline keep
        // REGISTRADA and turn any other situation into P. FS-DA and DPEC change only the code and
        // the texts.
        if (registrado) {
            if (modo == QLatin1String("FS-DA"))
                r.codigoRetorno = QStringLiteral("999");
            else if (modo == QLatin1String("DPEC"))
                r.codigoRetorno = QStringLiteral("124");
            else if (modo == QLatin1String("OFFLINE")) {
                r.situacao = QStringLiteral("R");
                r.descricaoSituacao = QStringLiteral("Em Digitação");
            } else if (r.situacao != QLatin1String("REGISTRADA")) {
                r.situacao = QStringLiteral("P");
                r.descricaoSituacao = QStringLiteral("Processamento");
            }
            r.descricaoRetorno = (tipo == TTipoEnvioNFCe::TeNFE ? QStringLiteral("NFe emitida em Contingência ")
                                                                : QStringLiteral("NFCe emitida em Contingência "))
                + modo;
            r.descricaoFormaEmissao = modo;
        }
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Atenção! O Manager eDoc encontrou problemas com esta NFCe! Verifique! \r") + exceptionMessage(e));
    }
    return r;
}

// --- States

db::FollowUps CuponsEdoc::seguimentoCupom(double idCupom, const core::TRetornoManager& r) const
{
    // inside a caller's transaction nothing is committed yet: its failures are the caller's
    if (banco().inTransaction())
        return {};
    return db::FollowUps(QStringLiteral("O retorno da SEFAZ foi gravado no cupom %1 (situação \"%2\")")
                             .arg(QString::number(qint64(idCupom)), r.descricaoSituacao.isEmpty() ? r.situacao : r.descricaoSituacao));
}

// Translates the situation read into the writes on the coupon. C and unknown values have no branch
// and leave the row untouched; a cancellation is written by ReenviarNFCe. An empty situation puts
// the coupon back to D.
void CuponsEdoc::aplicarSituacaoCupom(const core::TRetornoManager& r, TTipoEnvioNFCe tipo, FitaCupom* mmFita)
{
    const QString s = r.situacao;
    if (s == QLatin1String("A")) {
        setarCupomAutorizado(r);
    } else if (s == QLatin1String("G")) {
        // The order matters: the first call stores protocol, date and key but also sets A, and the
        // second replaces that letter with G.
        setarCupomAutorizado(r);
        setarCupomDenegado(r.id_documento);
    } else if (s == QLatin1String("P")) {
        setarCupomProcessamento(r.id_documento);
    } else if (s == QLatin1String("D")) {
        // The document is discarded at the service first. If that fails, the exception leaves the
        // coupon's state alone, so it does not become free to send while the service still holds
        // the rejected document.
        DescartarNFCe(r.id_documento, r.chaveAcesso, mmFita, tipo);
        setarCupomDigitacao(r.id_documento);
    } else if (s.isEmpty() || s == QLatin1String("R") || s == QLatin1String("ENVIADA") || s == QLatin1String("RECEBIDA")
               || s == QLatin1String("REGISTRADA")) {
        setarCupomDigitacao(r.id_documento);
    }
}

void CuponsEdoc::setarCupomAutorizado(const core::TRetornoManager& r)
{
    try {
        // Without a date in the reply, the clock of the machine running the program is used, not
        // the database server's.
        const QDateTime data = r.dataAutorizacao.trimmed().isEmpty() ? QDateTime::currentDateTime()
                                                                     : dataHoraRetornoEdoc(r.dataAutorizacao, QStringLiteral("autorização"));
        blocoCupom(banco(), QString(),
                   QStringLiteral("  UPDATE KAVRO_PDV.CUPOM SET SITUACAO = 'A', NUMERO_PROTOCOLO = :NUMERO_PROTOCOLO,"
                                  "         DATA_AUTORIZACAO = :DATA_AUTORIZACAO, CHAVE_ACESSO = :CHAVE_ACESSO WHERE ID_CUPOM = :ID_CUPOM;"),
                   [&](db::Query& q) {
                       q.paramByName(QStringLiteral("NUMERO_PROTOCOLO")).setAsString(r.protocolo);
                       q.paramByName(QStringLiteral("DATA_AUTORIZACAO")).setAsDateTime(data);
                       q.paramByName(QStringLiteral("CHAVE_ACESSO")).setAsString(r.chaveAcesso);
                       q.paramByName(QStringLiteral("ID_CUPOM")).setAsFloat(r.id_documento);
                   });
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Ocorreu o seguinte erro ao atualizar a NFCe com autorizada: ") + exceptionMessage(e));
    }
}

namespace {

// The letter is placed in the statement itself, so it must remain a literal chosen by the callers
// below. Each change commits by itself through blocoCupom.
void gravaSituacaoCupom(const db::Database& banco, double idCupom, const char* letra, const QString& mensagem)
{
    blocoCupom(banco, mensagem, QStringLiteral("  UPDATE KAVRO_PDV.CUPOM SET SITUACAO = '%1' WHERE ID_CUPOM = :ID_CUPOM;").arg(QLatin1String(letra)),
               [&](db::Query& q) { q.paramByName(QStringLiteral("ID_CUPOM")).setAsFloat(idCupom); });
}

} // namespace

void CuponsEdoc::setarCupomDenegado(double idCupom)
{
    gravaSituacaoCupom(banco(), idCupom, "G", QStringLiteral("Problemas ao setar a situação da NFCe para Denegada!\r"));
}

void CuponsEdoc::setarCupomDigitacao(double idCupom)
{
    gravaSituacaoCupom(banco(), idCupom, "D", QStringLiteral("Problemas ao setar a situação da NFCe para Digitação\r"));
}

void CuponsEdoc::setarCupomProcessamento(double idCupom)
{
    gravaSituacaoCupom(banco(), idCupom, "P", QStringLiteral("Problemas ao setar a situação da NFCe para Em Processamento!\r"));
}

// --- Resolve, consult, re-send, discard

QString CuponsEdoc::ResolverNFCe(double id_cupom, const QString& chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio)
{
    // Asks the service to finish a document it already holds and brings the coupon in line with
    // the outcome. The result is the service's reply text, for TratarRejeicaoManagerNFCe to
    // examine; it is empty when the situation does not allow a resolve or no reply came.
    const QString palavra = palavraCupom(TipoEnvio);
    QString resultado;
    linha(kTracosCupom, mmFita, id_cupom);
    linha(QStringLiteral("Consultando a %1...").arg(palavra), mmFita, id_cupom);
    core::TRetornoManager r = consultarCupomPorChave(chave_Acesso, TipoEnvio, id_cupom);
    static const QStringList resolviveis{QStringLiteral("P"), QStringLiteral("REGISTRADA"), QStringLiteral("ENVIADA"),
                                         QStringLiteral("RECEBIDA"), QStringLiteral("REJEITADA")};
    if (!resolviveis.contains(r.situacao)) {
        linha(QStringLiteral("Somente os Cupons com a situação em: Processamento, Registrado, Enviado ou Recebido podem ser resolvidos!"), mmFita,
              id_cupom);
        linha(kTracosCupom, mmFita, id_cupom);
        return resultado;
    }
    try {
        linha(QStringLiteral("Resolvendo..."), mmFita, id_cupom);
        const QString resposta = servico().post(QStringLiteral("/ManagerAPIWeb/%1/resolve").arg(rotaCupom(TipoEnvio)),
                                                {QStringLiteral("chaveNota=") + codificaValorServico(chave_Acesso)});
        // Taken before the reply is validated, so the caller still gets the text of a rejection
        // that validaException raises on the next line.
        resultado = TF_SAT::ReplaceCaracteres(resposta);
        validaException(resposta, servico().delimitador);
        // The situation comes from a new consult and not from the reply to the resolve, since
        // aplicarSituacaoCupom needs the fields that only a consult returns.
        r = consultarCupomPorChave(chave_Acesso, TipoEnvio, id_cupom);
        aplicarSituacaoCupom(r, TipoEnvio, mmFita);
        linha(r.descricaoRetorno, mmFita, id_cupom);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        const QString mensagem = exceptionMessage(e);
        linha(QStringLiteral("   ") + mensagem, mmFita, id_cupom);
        exceptionStandBy = mensagem.toUpper().contains(QStringLiteral("EspdManNFCeStandByException").toUpper());
        // Without the service's answer nothing is known: the coupon waits as it is for the next resolve.
        bool semResposta = semRespostaServicoCupom(e);
        // Three outcomes follow a failure. Without an answer the coupon is left alone; for an
        // unknown handle, contingency mode or stand-by it returns to D without a discard; for
        // other failures the document is discarded first and then the coupon returns to D. If the
        // discard itself gets no answer, the coupon is again left alone.
        if (!semResposta && !mensagem.contains(QLatin1String("EspdManNFCeHandleNotFoundException"))
            && !mensagem.contains(QStringLiteral("O ManagerEdoc está em modo de contingência"))
            && !mensagem.contains(QLatin1String("EspdManNFCeStandByException"))) {
            try {
                DescartarNFCe(id_cupom, chave_Acesso, mmFita, TipoEnvio);
            } catch (const Abort&) {
                throw;
            } catch (const std::exception& d) {
                linha(QStringLiteral("   ") + exceptionMessage(d), mmFita, id_cupom);
                semResposta = semRespostaServicoCupom(d);
            }
        }
        if (!semResposta)
            setarCupomDigitacao(id_cupom);
    }
    linha(kTracosCupom, mmFita, id_cupom);
    return resultado;
}

// The lines go out with id 0, so they appear on the tape but are not stored in the coupon's log,
// whatever the origin. The coupon's state is not changed either: the caller gets the reply and
// decides.
core::TRetornoManager CuponsEdoc::ConsultarNFCe(double id_Cupom, const QString& chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio)
{
    linha(kTracosCupom, mmFita, 0);
    linha(QStringLiteral("Consultando NFCe..."), mmFita, 0);
    linha(QStringLiteral("   Aguardando retorno da SEFAZ..."), mmFita, 0);
    const core::TRetornoManager r = consultarCupomPorChave(chave_Acesso, TipoEnvio, id_Cupom);
    linha(QStringLiteral("   ") + r.descricaoRetorno, mmFita, 0);
    linha(QStringLiteral("Término da Consulta."), mmFita, 0);
    linha(kTracosCupom, mmFita, 0);
    return r;
}

// Consults the service before anything else and sends anew only when it returns no situation for
// the key. A known document is brought up to date, resolved or just reported, which keeps a coupon
// already authorised from going out twice.
bool CuponsEdoc::ReenviarNFCe(double idCupom, FitaCupom* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, const QString& UserName,
                              TTipoEnvioNFCe TipoEnvio, int docPendente)
{
    reabreNFCe(idCupom);
    const QString chave = Q_NFCe().fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed();
    const QString situacaoCupom = Q_NFCe().fieldByName(QStringLiteral("SITUACAO")).asString();
    const QString ignorado = Q_NFCe().fieldByName(QStringLiteral("SITUACAO_CUPOM_IGNORADO")).asString();
    // Without a key there is nothing to consult, so the coupon is not re-sent by this path.
    if (chave.isEmpty())
        return false;
    core::TRetornoManager r = consultarCupomPorChave(chave, TipoEnvio, idCupom);
    const QString s = r.situacao;
    if (s == QLatin1String("A")) {
        if (situacaoCupom != QLatin1String("A")) {
            linha(QStringLiteral("O Cupom está AUTORIZADO na SEFAZ e no sistema não. Será feita a atualização da situação no sistema."), mmFita,
                  idCupom);
            setarCupomAutorizado(r);
            seguimentoCupom(idCupom, r).run(kEtapaRegistroCupom, [&] {
                linha(QStringLiteral("Atualização realizada!"), mmFita, idCupom);
                linha(r.descricaoRetorno, mmFita, idCupom);
            });
        }
        return true;
    }
    if (s == QLatin1String("C")) {
        linha(QStringLiteral("O Cupom está CANCELADO na SEFAZ e no sistema não. Será feita a atualização da situação no sistema."), mmFita,
              idCupom);
        // The cancellation is written only when the coupon does not show it yet; the result is
        // false in both cases, because a cancelled coupon is neither sent nor authorised.
        if (situacaoCupom != QLatin1String("C")) {
            const QDateTime data = r.dataCancelamento.trimmed().isEmpty()
                ? QDateTime::currentDateTime()
                : dataHoraRetornoEdoc(r.dataCancelamento, QStringLiteral("cancelamento"));
            db::inTransaction(banco(), [&] { setarCupomCancelado(idCupom, data, QStringLiteral("Cancelamento da NFCe"), UserName, banco()); });
            seguimentoCupom(idCupom, r).run(kEtapaRegistroCupom, [&] {
                linha(QStringLiteral("Atualização realizada!"), mmFita, idCupom);
                linha(r.descricaoRetorno, mmFita, idCupom);
            });
        }
        return false;
    }
    if (s == QLatin1String("RECEBIDA") || s == QLatin1String("ENVIADA") || s == QLatin1String("REGISTRADA") || s == QLatin1String("P")) {
        const QString resolve = ResolverNFCe(idCupom, chave, mmFita, TipoEnvio);
        if (docPendente == 1)
            TratarRejeicaoManagerNFCe(resolve, idCupom);
        // Consulted and applied again because ResolverNFCe applies the situation only when its own
        // steps succeed; after a failure inside it, the service may still know better.
        r = consultarCupomPorChave(chave, TipoEnvio, idCupom);
        aplicarSituacaoCupom(r, TipoEnvio, mmFita);
        return r.situacao == QLatin1String("A");
    }
    // Situations such as D or G end here: the message is shown, nothing is sent, and the result is
    // true unless the message names an exception.
    if (!s.isEmpty()) {
        r = consultarCupomPorChave(chave, TipoEnvio, idCupom);
        linha(r.descricaoRetorno, mmFita, idCupom);
        return !validaExceptionSemRetornarExcecao(r.descricaoRetorno);
    }
    // The service knows no such document, so a P left by an interrupted send is taken back to D;
    // EnviarNFCe would refuse the coupon otherwise.
    if (situacaoCupom == QLatin1String("P"))
        setarCupomDigitacao(idCupom);
    if (ignorado == QLatin1String("N") && situacaoCupom == QLatin1String("I")) {
        marcarCupomNaoTransmitido(idCupom);
        linha(QStringLiteral("Documento Não encontrado. Cupom foi ANULADA"), mmFita, idCupom);
        return false;
    }
    return EnviarNFCe(idCupom, mmFita, FormaEmissaoSelecionada, TipoEnvio);
}

// Acts on two kinds of reply, a late emission date and the stand-by exception, and clears the
// offline resolve mark. The condition on the value 1 leaves a null or other value as it is, and
// other replies change nothing.
void CuponsEdoc::TratarRejeicaoManagerNFCe(const QString& retorno, double idCupom)
{
    const QString r = retorno.toUpper();
    if (!r.contains(QLatin1String("DATA-HORA DE EMISSAO ATRASADA")) && !r.contains(QStringLiteral("EspdManNFCeStandByException").toUpper()))
        return;
    db::Query q(banco());
    q.sql() << "update kavro_pdv.cupom set resolver_contingencia_offline = 0 where resolver_contingencia_offline = 1 and id_Cupom = :id_Cupom";
    q.paramByName(QStringLiteral("id_Cupom")).setAsFloat(idCupom);
    q.execSql();
}

void CuponsEdoc::DescartarNFCe(double id_cupom, const QString& chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio)
{
    linhas({{kTracosCupom}, {QStringLiteral("   Descartando %1...").arg(palavraCupom(TipoEnvio))}}, mmFita, id_cupom);
    // The request stays outside the try on purpose of its error type: a connection failure reaches
    // ResolverNFCe as an HttpError, which it reads as "no answer", whereas a refusal by the
    // service is wrapped as an Error. Moving the post inside would make the two look alike and
    // send an unanswered coupon back to D.
    const QString resposta = servico().post(QStringLiteral("/ManagerAPIWeb/%1/descarta").arg(rotaCupom(TipoEnvio)),
                                            {QStringLiteral("chaveNota=") + codificaValorServico(chave_Acesso)});
    try {
        validaException(resposta, servico().delimitador);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Problemas ao descartar no Manager e-Doc! ") + exceptionMessage(e));
    }
    linha(QStringLiteral("   ") + resposta, mmFita, id_cupom);
    validaException(resposta, servico().delimitador);
    linha(kTracosCupom, mmFita, id_cupom);
}

} // namespace kavro::edoc
