#include "edoc/rotas/servico/EnvioMDFeServico.h"

#include "core/U_KAVRO_Sessao.h"
#include "edoc/motor/ConexaoServicoEdoc.h"
#include "edoc/rotas/componente/EnvioMDFe.h"
#include "edoc/motor/fluxos/FluxoMDFe.h"
#include "edoc/motor/SituacaoMDFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/DialogService.h"

namespace kavro::edoc {
namespace {

const QString kBaseEnvioMDFeServico = QStringLiteral("Data_Base");
const QString kCaminhoConsultaLoteMDFe = QStringLiteral(
    "/ManagerAPIWeb/mdfe/consulta?Campos=nprotenvio,chave,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nmdf,serie,"
    "nprotcanc,dtEncerramento,nprotenc,nlote&Filtro=chave=");
const QString kCaminhoConsultaMDFe = QStringLiteral(
    "/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,"
    "nmdf,serie,nprotcanc,dtencerramento,nprotenc&Filtro=chave=");
const QString kCaminhoXmlMDFe = QStringLiteral("/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=xml&Visao=TspdMDFe&Filtro=chave=");
const QString kCaminhoXmlCancelamentoMDFe =
    QStringLiteral("/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=xmlcancdestinatario&Visao=TspdMDFe&Filtro=chave=");
const QString kFimCancelamentoMDFe = QStringLiteral("</procCancMDFe>");
const QString kNaoEncontradaMDFe = QStringLiteral("EspdManCTeHandleNotFoundException");
const QString kXmlEmBrancoMDFe = QStringLiteral("  ");
constexpr int kTamanhoLogRetornoMDFe = 1800;

QString textoStatusMDFe(QString texto) { return texto.replace(QLatin1Char('|'), QLatin1Char(' ')).replace(QLatin1Char(';'), QLatin1Char(' ')).trimmed(); }

// The text after the first `marca` (empty when absent).
QString aposMarcaMDFe(const QString& texto, const QString& marca)
{
    const qsizetype i = texto.indexOf(marca);
    return i < 0 ? QString() : texto.mid(i + marca.size());
}

QString antesMarcaMDFe(const QString& texto, const QString& marca)
{
    const qsizetype i = texto.indexOf(marca);
    return i < 0 ? texto : texto.left(i);
}

bool semRespostaMDFeServico(const std::exception& e) { return dynamic_cast<const http::HttpError*>(&e) != nullptr; }

QString xmlGuardadoMDFe(double id_mdfe)
{
    db::Query q(kBaseEnvioMDFeServico);
    q.sql() << "SELECT ARQUIVO_MDFE FROM KAVRO_FIS.MDFE WHERE ID_MDFE = :id_mdfe";
    q.paramByName("id_mdfe").setAsFloat(id_mdfe);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

} // namespace

StatusServicoMDFe lerStatusMDFe(const QString& retorno)
{
    StatusServicoMDFe s;
    QString texto = retorno;
    texto.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    texto = aposMarcaMDFe(texto, QStringLiteral("AMBIENTE="));
    s.ambiente = textoStatusMDFe(antesMarcaMDFe(texto, QStringLiteral("MODOATUAL")));
    texto = aposMarcaMDFe(texto, QStringLiteral("MODOATUAL="));
    s.modo = (texto.left(10).toUpper().contains(QLatin1String("NORMAL")) ? texto.left(6) : texto.left(12)).trimmed();
    s.indiceModo = s.modo == QLatin1String("Normal") ? 0 : 1;
    // the authority's status code and its delimiter come before its situation: three digits as a rule,
    // any count of them read here
    QString sefaz = aposMarcaMDFe(texto, QStringLiteral("NORMAL="));
    qsizetype p = 0;
    while (p < sefaz.size() && sefaz.at(p).isDigit())
        ++p;
    if (p < sefaz.size() && !sefaz.at(p).isLetter())
        ++p;
    s.sefaz = textoStatusMDFe(antesMarcaMDFe(sefaz.mid(p), QStringLiteral("[Estatística]")));
    return s;
}

QString chaveLinhaLoteMDFe(const QString& linha, const QString& delimitador)
{
    QString resto = linha;
    if (!linha.contains(QLatin1String("999")) && !linha.toUpper().contains(QStringLiteral("CONTINGÊNCIA"))) {
        const qsizetype i = delimitador.isEmpty() ? -1 : linha.indexOf(delimitador);
        resto = i < 0 ? linha : linha.mid(i + delimitador.size());
    }
    const qsizetype fim = delimitador.isEmpty() ? -1 : resto.indexOf(delimitador);
    return (fim < 0 ? resto : resto.left(fim)).trimmed();
}

QString linhaConsultaLoteMDFe(const QString& linha, const QString& delimitador)
{
    QStringList campos = camposLinhaServico(linha, delimitador);
    if (campos.size() < 2)
        return linha;
    campos.insert(2, QString());
    return campos.join(delimitador);
}

EnvioMDFeServico::EnvioMDFeServico(ContextoEnvioMDFeServico contexto) : c_(std::move(contexto))
{
    if (!c_.servico)
        throw Error(QStringLiteral("A conexão com o Manager eDoc não está disponível."));
}

void EnvioMDFeServico::log(const QString& texto, const QColor& cor) const
{
    if (c_.log)
        c_.log(texto, cor);
}

const ConexaoServicoEdoc& EnvioMDFeServico::servico() const { return *c_.servico; }

TFormaEmissao EnvioMDFeServico::forma() const
{
    return c_.formaEmissao ? c_.formaEmissao() : formaEmissaoMDFe(0, QString());
}

void EnvioMDFeServico::registra(const QString& texto) const
{
    if (c_.registraRetorno)
        c_.registraRetorno(texto);
}

void EnvioMDFeServico::exibirResultadoMDFe(const core::TRetornoManager& resultado) { FluxoMDFe(*this, c_.log).exibirResultado(resultado); }

// --- The send

void EnvioMDFeServico::enviarMDFe(db::Query& selecao)
{
    EnvioMDFe regras = regrasMDFe();
    regras.verificaNotasRomaneioMDFe(selecao);
    if (!regras.verificaSelecaoEnvioResolucaoMDFe('E', selecao))
        return;
    executarEReselecionar(selecao, [&] {
        if (c_.limparLog)
            c_.limparLog();
        montarEnviarLoteMDFe(selecao);
        log(QString());
    });
}

EnvioMDFe EnvioMDFeServico::regrasMDFe()
{
    ContextoEnvioMDFe c;
    c.formaEmissao = [this] { return forma(); };
    c.log = c_.log;
    c.reselecionar = c_.reselecionar;
    return EnvioMDFe(std::move(c));
}

void EnvioMDFeServico::executarEReselecionar(db::Query& selecao, const std::function<void()>& corpo)
{
    regrasMDFe().executarEReselecionar(selecao, [&] {
        if (!selecao.isEmpty() && c_.atualizarStatus)
            c_.atualizarStatus();
        corpo();
    });
}

void EnvioMDFeServico::setarFormaEmissaoMDFe(TMDFe& mdfe)
{
    const TFormaEmissao f = forma();
    mdfe.descricaoFormaEmissao = f.descricao;
    gravarFormaEmissaoMDFe(mdfe.id_mdfe, f);
}

void EnvioMDFeServico::montarEnviarLoteMDFe(db::Query& selecao)
{
    try {
        if (c_.numeracaoAutomatica && c_.numeracaoAutomatica() == QLatin1String("1"))
            throw Error(QStringLiteral("Atenção! Operação não permitida!\r    O ducumento MDF-e está com numeração\r      automática ativa no ManagerEdoc."));
        log(QStringLiteral("Montando lote de envio MDFe..."));
        const double numeroLote = core::proximoValorSequencia(QStringLiteral("kavro_fis.sq_mdfe_numero_lote"));
        QStringList lote{QStringLiteral("Formato=tx2")};
        QHash<QString, double> idsPorChave;
        QString ultimo;
        for (selecao.first(); !selecao.eof(); selecao.next()) {
            TMDFe mdfe;
            mdfe.id_mdfe = selecao.fieldByName(QStringLiteral("ID_MDFE")).asInteger();
            setarFormaEmissaoMDFe(mdfe);
            setarSituacaoMDFeProcessamento(mdfe.id_mdfe);
            gerarTX2MDFe(mdfe, numeroLote, c_.tx2);
            lote << mdfe.MDFe;
            idsPorChave.insert(mdfe.chave_acesso, mdfe.id_mdfe);
            ultimo = selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString();
            log(QStringLiteral("MDFe ") + ultimo + QStringLiteral(" adicionado ao lote."));
        }
        log(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"));
        const QString resposta = servico().post(QStringLiteral("/ManagerAPIWeb/mdfe/envia"), corpoArquivoServico(lote));
        registra(QStringLiteral("Retorno MDFE - ") + ultimo + QStringLiteral(" - ") + resposta.left(kTamanhoLogRetornoMDFe).trimmed());
        validaException(resposta, servico().delimitador);

        QStringList consultas;
        for (const QString& linha : linhasRespostaServico(resposta)) {
            const QString chave = chaveLinhaLoteMDFe(linha, servico().delimitador);
            if (chave.isEmpty())
                continue;
            consultas << linhasRespostaServico(servico().get(kCaminhoConsultaLoteMDFe + codificaValorServico(chave)));
            registra(QStringLiteral("Consulta MDFE - ") + ultimo + QStringLiteral(" - ")
                     + consultas.join(QStringLiteral("\r\n")).left(kTamanhoLogRetornoMDFe).trimmed());
        }
        aplicarConsultasLote(consultas, idsPorChave);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(exceptionMessage(e));
    }
}

void EnvioMDFeServico::aplicarConsultasLote(const QStringList& consultas, const QHash<QString, double>& idsPorChave)
{
    for (const QString& consulta : consultas) {
        const QString linha = linhaConsultaLoteMDFe(consulta, servico().delimitador);
        const QStringList campos = camposLinhaServico(linha, servico().delimitador);
        const QString chave = campos.size() > 1 ? campos.at(1).trimmed() : QString();
        const auto id = idsPorChave.constFind(chave);
        if (chave.isEmpty() || id == idsPorChave.constEnd())
            continue;
        try {
            core::TRetornoManager r = montarRetorno(*id, chave, false, linha);
            r.descricaoFormaEmissao = forma().descricao;
            tratarRetornoMDFe(r, false);
            exibirResultadoMDFe(r);
        } catch (const Abort&) {
            throw;
        } catch (const std::exception& e) {
            try {
                TMDFe mdfe;
                mdfe.id_mdfe = int(*id);
                setarFormaEmissaoMDFe(mdfe);
            } catch (const std::exception&) {
                // the line's own error is the one shown
            }
            log(exceptionMessage(e), Qt::red);
        }
    }
}

core::TRetornoManager EnvioMDFeServico::montarRetorno(double id, const QString& chave, bool reconsultar, const QString& linha)
{
    AbaRetornoServico aba;
    aba.mdfe = true;
    return montarRetornoServico(id, chave, reconsultar, reconsultar ? QString() : forma().descricao, linha, servico().delimitador, aba,
                                [this](const QString& k, double i) { return consultarMDFe(k, i); });
}

// --- Results and states

void EnvioMDFeServico::tratarRetornoMDFe(const core::TRetornoManager& r, bool resolvendo)
{
    salvarXmlMDFe(r);
    aplicarSituacaoMDFe(
        r, resolvendo, [this](const core::TRetornoManager& c) { setarSituacaoMDFeCancelado(c.chaveAcesso, c.id_documento); },
        [this](const core::TRetornoManager& d) { descartarMDFe(d.chaveAcesso); });
}

void EnvioMDFeServico::salvarXmlMDFe(const core::TRetornoManager& r)
{
    QString xml = r.xmlDestinatario;
    if (xml.isEmpty()) {
        try {
            xml = servico().get(kCaminhoXmlMDFe + codificaValorServico(r.chaveAcesso));
            if (validaExceptionSemRetornarExcecao(xml))
                xml = kXmlEmBrancoMDFe;
        } catch (const Abort&) {
            throw;
        } catch (const std::exception&) {
            xml.clear();
        }
    }
    // the blanks of an exception reply never replace a stored XML
    if (xml.isEmpty() || (xml == kXmlEmBrancoMDFe && !xmlGuardadoMDFe(r.id_documento).isEmpty()))
        return;
    gravarXmlMDFe(r.id_documento, {xml});
}

void EnvioMDFeServico::setarSituacaoMDFeCancelado(const QString& chave, double id_mdfe)
{
    const core::TRetornoManager consulta = consultarMDFe(chave, id_mdfe);
    edoc::setarSituacaoMDFeCancelado(id_mdfe, buscarXmlCancelamentoMDFe(chave), consulta.dataCancelamento);
}

QString EnvioMDFeServico::buscarXmlCancelamentoMDFe(const QString& chave)
{
    try {
        const QString resposta = servico().get(kCaminhoXmlCancelamentoMDFe + codificaValorServico(chave));
        validaException(resposta, servico().delimitador);
        const QString texto = resposta.mid(9);
        const qsizetype fim = texto.indexOf(kFimCancelamentoMDFe);
        return fim < 0 ? texto : texto.left(fim + kFimCancelamentoMDFe.size());
    } catch (const Abort&) {
        throw;
    } catch (const std::exception&) {
        return {};
    }
}

core::TRetornoManager EnvioMDFeServico::consultarMDFe(const QString& chave, double id_mdfe)
{
    const QString resposta = servico().get(kCaminhoConsultaMDFe + codificaValorServico(chave));
    const QStringList linhas = linhasRespostaServico(resposta);
    AbaRetornoServico aba;
    aba.mdfe = true;
    return normalizarRetornoServico(linhas.isEmpty() ? QString() : linhas.first(), servico().delimitador, id_mdfe, aba);
}

void EnvioMDFeServico::descartarMDFe(const QString& chave)
{
    try {
        const QString resposta =
            servico().post(QStringLiteral("/ManagerAPIWeb/mdfe/descarta"), {QStringLiteral("chaveNota=") + codificaValorServico(chave)});
        validaException(resposta, servico().delimitador);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Problemas ao descartar MDFe do Manager e-Doc!") + exceptionMessage(e));
    }
}

// --- The resolve

void EnvioMDFeServico::resolverMDFe(db::Query& selecao)
{
    if (c_.limparLog)
        c_.limparLog();
    if (forma().codigo != 1) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"));
        return;
    }
    if (!regrasMDFe().verificaSelecaoEnvioResolucaoMDFe('R', selecao))
        return;
    executarEReselecionar(selecao, [&] { FluxoMDFe(*this, c_.log).resolverSelecao(selecao); });
}

void EnvioMDFeServico::resolverUmMDFe(double id_mdfe, const QString& chave, const QString& numero)
{
    FluxoMDFe(*this, c_.log).resolver(id_mdfe, chave, numero);
}

core::TRetornoManager EnvioMDFeServico::pedirResolucaoMDFe(double id_mdfe, const QString& chave, const QString& numero,
                                                           const core::TRetornoManager&)
{
    try {
        const QString resposta =
            servico().post(QStringLiteral("/ManagerAPIWeb/mdfe/resolve"), {QStringLiteral("chaveNota=") + codificaValorServico(chave)});
        registra(QStringLiteral("Resolve MDFE - ") + numero + QStringLiteral(" - ") + resposta.left(kTamanhoLogRetornoMDFe).trimmed());
        validaException(resposta, servico().delimitador);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // No reply: the service may have authorised it; it stays in P for the next resolve.
        if (semRespostaMDFeServico(e))
            throw;
        setarSituacaoMDFeDigitacao(id_mdfe);
        if (!exceptionMessage(e).contains(kNaoEncontradaMDFe))
            descartarMDFe(chave);
        throw;
    }
    return montarRetorno(id_mdfe, chave, true, QString());
}

} // namespace kavro::edoc
