#include "edoc/rotas/servico/EventosMDFeServico.h"

#include "core/U_KAVRO_Sessao.h"
#include "edoc/motor/ConexaoServicoEdoc.h"
#include "edoc/rotas/componente/EnvioMDFe.h"
#include "edoc/rotas/servico/EnvioMDFeServico.h"
#include "edoc/motor/SituacaoMDFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

namespace kavro::edoc {
namespace {

const QString kBaseEventosMDFe = QStringLiteral("Data_Base");

// Q_CancelamentoMDFe and Q_EncerramentoMDFe: the manifest's row (empty when it has none).
void abrirEventoMDFe(db::Query& q, double id_mdfe)
{
    q.sql() << "SELECT M.* FROM KAVRO_FIS.MDFE M WHERE M.ID_MDFE = :id_mdfe";
    q.paramByName("id_mdfe").setAsFloat(id_mdfe);
    q.open();
}

QString campoEventoMDFe(const db::Query& q, const char* nome)
{
    const db::Field* f = q.findField(QLatin1String(nome));
    return f && !f->isNull() ? f->asString() : QString();
}

QString codigoEventoMDFe(const db::Query& q, const char* nome)
{
    const db::Field* f = q.findField(QLatin1String(nome));
    return f && !f->isNull() ? QString::number(f->asInteger()) : QString();
}

// DATA_ENCERRAMENTO_MDFE: the closing date, else the server's day, "yyyy-MM-dd".
QString dataEncerramentoEventoMDFe(const db::Query& q)
{
    const db::Field* f = q.findField(QStringLiteral("DATA_ENCERRAMENTO"));
    return (f && !f->isNull() ? f->asDateTime().date() : core::dataServidor().date()).toString(QStringLiteral("yyyy-MM-dd"));
}

// One body line of fields, every value URL-encoded.
QStringList corpoEventoMDFe(const QList<QPair<QString, QString>>& campos)
{
    QStringList partes;
    for (const auto& [nome, valor] : campos)
        partes << nome + QLatin1Char('=') + codificaValorServico(valor);
    return {partes.join(QLatin1Char('&'))};
}

} // namespace

EventosMDFeServico::EventosMDFeServico(ContextoEventosMDFeServico contexto, EnvioMDFeServico& envio) : c_(std::move(contexto)), envio_(envio)
{
    if (!c_.servico)
        throw Error(QStringLiteral("A conexão com o Manager eDoc não está disponível."));
}

void EventosMDFeServico::log(const QString& texto, const QColor& cor) const
{
    if (c_.log)
        c_.log(texto, cor);
}

const ConexaoServicoEdoc& EventosMDFeServico::servico() const { return *c_.servico; }

// --- Cancellation

void EventosMDFeServico::cancelarUmMDFe(double id_mdfe, const QString& justificativa)
{
    db::Query q(kBaseEventosMDFe);
    abrirEventoMDFe(q, id_mdfe);
    if (campoEventoMDFe(q, "SITUACAO_MDFE") != QLatin1String("A")) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido cancelar uma MDFe na situação \"Autorizada\"!"));
        return;
    }
    setarSituacaoMDFeProcessamento(id_mdfe);
    ultimaMensagem_.clear();
    log(QStringLiteral("Configurando Cancelamento..."));
    try {
        db::Transaction unidade(db::Database::named(kBaseEventosMDFe));
        const QStringList corpo = corpoEventoMDFe({{QStringLiteral("ChaveNota"), campoEventoMDFe(q, "CHAVE_ACESSO")},
                                                   {QStringLiteral("Justificativa"), justificativa},
                                                   {QStringLiteral("DHEvento"), dataHoraEventoMDFe(q)}});
        log(QStringLiteral("Carregando dados Cancelamento..."));
        log(QStringLiteral("Recebendo Retorno..."));
        const QString resposta = servico().post(QStringLiteral("/ManagerAPIWeb/mdfe/cancela"), corpo);
        validaException(resposta, servico().delimitador);
        validaRetornoCancelamentoMDFe(resposta, id_mdfe, justificativa);
        unidade.commit();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(exceptionMessage(e));
    }
}

QString EventosMDFeServico::validaRetornoCancelamentoMDFe(const QString& retorno, double id_mdfe, const QString& justificativa)
{
    const QString& d = servico().delimitador;
    const qsizetype p1 = d.isEmpty() ? -1 : retorno.indexOf(d);
    const QString protocolo = p1 < 0 ? retorno : retorno.left(p1);
    const QString resto = p1 < 0 ? QString() : retorno.mid(p1 + d.size());
    const qsizetype p2 = d.isEmpty() ? -1 : resto.indexOf(d);
    const QString status = (p2 < 0 ? resto : resto.left(p2)).trimmed();
    ultimaMensagem_ = p2 < 0 ? QString() : resto.mid(p2 + d.size()).trimmed();
    if (status != QLatin1String("135"))
        throw Error(ultimaMensagem_);
    db::Query q(kBaseEventosMDFe);
    q.sql() << "UPDATE KAVRO_FIS.MDFE SET NUMERO_PROTOCOLO_CANCELAMENTO = :protocolo, JUSTIFICATIVA_CANCELAMENTO = :justificativa,"
            << "       USUARIO_CANCELAMENTO = TRIM(USER), SITUACAO_MDFE = 'C'"
            << " WHERE ID_MDFE = :id_mdfe";
    q.paramByName("protocolo").setAsString(protocolo.trimmed());
    q.paramByName("justificativa").setAsString(justificativa);
    q.paramByName("id_mdfe").setAsFloat(id_mdfe);
    q.execSql();
    log(QString(), Qt::darkGreen);
    log(ultimaMensagem_, Qt::darkGreen);
    return status;
}

// --- Closing

void EventosMDFeServico::encerrarUmMDFe(double id_mdfe)
{
    db::Query q(kBaseEventosMDFe);
    abrirEventoMDFe(q, id_mdfe);
    if (campoEventoMDFe(q, "SITUACAO_MDFE") != QLatin1String("A")) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido encerrar uma MDFe na situação \"Autorizada\"!"));
        return;
    }
    const QString chave = campoEventoMDFe(q, "CHAVE_ACESSO");
    try {
        log(QStringLiteral("Configurando Encerramento..."));
        db::Transaction unidade(db::Database::named(kBaseEventosMDFe));
        // closed in the issuer's own municipality
        const QStringList corpo = corpoEventoMDFe({{QStringLiteral("ChaveNota"), chave},
                                                   {QStringLiteral("DHEvento"), dataHoraEventoMDFe(q)},
                                                   {QStringLiteral("NumProtocolo"), campoEventoMDFe(q, "NUMERO_PROTOCOLO")},
                                                   {QStringLiteral("SequenciaEvento"), QStringLiteral("1")},
                                                   {QStringLiteral("DataEncerramento"), dataEncerramentoEventoMDFe(q)},
                                                   {QStringLiteral("CodUfEncerramento"), codigoEventoMDFe(q, "EMITENTE_UF_CODIGO_IBGE")},
                                                   {QStringLiteral("CodMunicipioEncerramento"), codigoEventoMDFe(q, "EMITENTE_MUNICIPIO_CODIGO")}});
        log(QStringLiteral("Carregando dados Encerramento..."));
        log(QStringLiteral("Recebendo Retorno..."));
        const QString resposta = servico().post(QStringLiteral("/ManagerAPIWeb/mdfe/encerra"), corpo);
        validaException(resposta, servico().delimitador);
        log(resposta, Qt::red);
        log(QStringLiteral("Processando retorno..."));
        unidade.commit();
        const core::TRetornoManager r = envio_.consultarMDFe(chave, id_mdfe);
        if (r.situacao == QLatin1String("E"))
            setarSituacaoMDFeEncerrada(id_mdfe, r.dataEncerramento, r.protocoloEncerramento);
        envio_.exibirResultadoMDFe(r);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        ui::dialogs().error(QStringLiteral("Ocorreu um erro durante o Encerramento da MDFe.\rVerifique a mensagem destacada em vermelho no "
                                           "campo \"Progresso\" !"));
        throw Error(exceptionMessage(e));
    }
}

// --- E-mail

void EventosMDFeServico::verificaSelecaoReenviarEmailMDFe(db::Query& selecao)
{
    // cancelled manifests are mailed too, as the NF-e and NFS-e re-sends do
    const QString lista = numerosForaDaSituacaoMDFe(selecao, {QStringLiteral("A"), QStringLiteral("C")});
    if (!lista.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Para a(s) mdfe(s) ") + lista
                              + QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de MDFes "
                                               "Autorizadas ou Canceladas! "));
        throw Abort();
    }
}

void EventosMDFeServico::enviarEmailMDFe(const QString& chave, double id_mdfe, const QString& numero)
{
    try {
        const QString assunto = QStringLiteral("Envio de Manifesto Eletrônico de Documentos Fiscais");
        const QString texto = QStringLiteral("Segue em anexo o XML e o PDF do Manifesto Eletrônico de Documentos Fiscais");
        log(QStringLiteral("Configurando envio de email..."));
        log(QStringLiteral("Carregando parâmetros..."));
        // Q_MDFeEmail
        db::Query q(kBaseEventosMDFe);
        q.sql() << "SELECT DISTINCT EE.EMAIL FROM KAVRO_VEN.ENTIDADE_EMAIL EE"
                << " WHERE EE.TIPO_MAIL = 'FA' AND EE.ID_ENTIDADE IN (" << sqlEntidadesEmailMDFe() << ")"
                << " ORDER BY EE.EMAIL";
        q.paramByName("id_mdfe").setAsFloat(id_mdfe);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString endereco = q.field(0).asString();
            const QStringList formulario{QStringLiteral("EmailDestinatario=") + endereco, QStringLiteral("ChaveNota=") + chave,
                                         QStringLiteral("EmailCCo="), QStringLiteral("EmailCC="), QStringLiteral("Assunto=") + assunto,
                                         QStringLiteral("Texto=") + texto, QStringLiteral("AnexaPDF=1")};
            log(QStringLiteral("Enviando email..."));
            const QString resposta = servico().post(QStringLiteral("/ManagerAPIWeb/mdfe/email"), corpoBlocoServico(formulario));
            log(QStringLiteral("Recuperando retorno..."));
            validaException(resposta, servico().delimitador);
            log(resposta + QStringLiteral("! MDFe: ") + numero + QStringLiteral(" ! Destinatário :") + endereco, Qt::darkGreen);
        }
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        if (c_.habilitarBotoes)
            c_.habilitarBotoes();
        log(exceptionMessage(e), Qt::red);
    }
}

// --- XML and DAMDFE

QString EventosMDFeServico::xmlMDFe(const QString& chave) const
{
    return servico().get(QStringLiteral("/ManagerAPIWeb/mdfe/xml?ChaveNota=") + codificaValorServico(chave));
}

void EventosMDFeServico::pdfMDFe(db::Query& linha, const QString& arquivo) const
{
    const QString chave = linha.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString();
    const QString resposta = servico().get(QStringLiteral("/ManagerAPIWeb/mdfe/imprime?ChaveNota=") + codificaValorServico(chave)
                                           + QStringLiteral("&Url=1"));
    validaException(resposta, servico().delimitador);
    if (!c_.baixarArquivo)
        throw Error(QStringLiteral("O download do DAMDFE não está disponível."));
    c_.baixarArquivo(resposta.trimmed(), arquivo);
}

void EventosMDFeServico::imprimirMDFe(db::Query& linha, const QString& impressora) const
{
    const QString chave = linha.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString();
    const QString resposta = servico().get(QStringLiteral("/ManagerAPIWeb/mdfe/imprime?ChaveNota=") + codificaValorServico(chave)
                                           + QStringLiteral("&Impressora=") + codificaValorServico(impressora)
                                           + QStringLiteral("&ModoImpressao=Impressora&quantidade=1&Url=0"));
    validaException(resposta, servico().delimitador);
}

} // namespace kavro::edoc
