#include "edoc/rotas/servico/EnvioNFeServico.h"

#include "core/U_KAVRO_Sessao.h"
#include "edoc/motor/AcompanhamentosEdoc.h"
#include "edoc/motor/ConexaoServicoEdoc.h"
#include "edoc/motor/ControleEnvioEdoc.h"
#include "edoc/motor/DocumentoNFe.h"
#include "edoc/papeis/EmailDocumentosEdoc.h"
#include "edoc/motor/SituacaoNFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/DialogService.h"

#include <QDir>
#include <QHash>
#include <QFile>

namespace kavro::edoc {

const QString kNumeracaoAutomaticaNFeServico = QStringLiteral(
    "Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração\r      automática ativa no ManagerEdoc.");

namespace {

const QString kBaseEnvioServico = QStringLiteral("Data_Base");
const QString kCaminhoEnviaNFe = QStringLiteral("/ManagerAPIWeb/nfe/envia");
const QString kCaminhoConsultaLote = QStringLiteral(
    "/ManagerAPIWeb/nfe/consulta?Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,"
    "serie,nprotcanc,xmldestinatario&Visao=TspdNFe&Filtro=lote=");
const QString kCaminhoXmlNFe = QStringLiteral("/ManagerAPIWeb/nfe/xml?ChaveNota=");
const QString kCaminhoXmlCancelamento = QStringLiteral(
    "/ManagerAPIWeb/nfe/consulta?limite=1&Campos=xmlcancdestinatario&Visao=TspdNFe&Filtro=chave=");
const QString kFimCancelamento = QStringLiteral("</procCancNFe>");
// What an XML exception reply leaves in arquivo_nfe when none is stored.
const QString kXmlEmBranco = QStringLiteral("  ");

QString campoEnvioServico(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); }

QString textoNumeroLoteServico(double numero) { return QString::number(qint64(numero)); }

bool semRespostaEnvioServico(const std::exception& e) { return dynamic_cast<const http::HttpError*>(&e) != nullptr; }

// The XML stored for the NF-e (empty when none).
QString xmlGuardadoEnvioServico(double id_nota)
{
    db::Query q(kBaseEnvioServico);
    q.sql() << "SELECT ARQUIVO_NFE FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id_nota";
    q.paramByName("id_nota").setAsFloat(id_nota);
    q.open();
    return q.eof() ? QString() : q.fieldByName("ARQUIVO_NFE").asString();
}

void gravarXmlEnvioServico(double id_nota, const QString& xml)
{
    unidadeSituacaoEdoc(QStringLiteral("Problemas ao setar o XML na NFe!"), [&] {
        db::Query q(kBaseEnvioServico);
        q.sql() << " update kavro_nfe.nota_fiscal "
                << "    set arquivo_nfe = :xml "
                << "  where id_nota_fiscal = :id_nota ";
        q.paramByName("xml").setAsString(xml);
        q.paramByName("id_nota").setAsFloat(id_nota);
        q.execSql();
    });
}

} // namespace

QVariant impressoraTX2NFeServico(bool temPreferencia, int utilizaImpressaoEdoc, const QString& impressora, int indiceCaixa)
{
    if (!temPreferencia || utilizaImpressaoEdoc == 0 || (utilizaImpressaoEdoc == 1 && indiceCaixa == 0) || impressora.isEmpty())
        return {};
    return impressora;
}

ParametrosTX2NFe parametrosTX2NFeServico(const QString& ambiente, const QVariant& impressora, const QString& csrt)
{
    ParametrosTX2NFe p;
    p.ambiente = ambiente;
    p.impressoraEdoc = impressora;
    p.csrt = csrt;
    p.enviaGrupoCredPresumido = true;
    p.consultas = &consultasTX2NFeServico();
    p.email = [](TNFe& n) { incluirEmailNFe(n); };
    return p;
}

EnvioNFeServico::EnvioNFeServico(ContextoEnvioNFeServico contexto) : c_(std::move(contexto))
{
    if (!c_.servico)
        throw Error(QStringLiteral("A conexão com o Manager eDoc não está disponível."));
}

void EnvioNFeServico::log(const QString& texto, const QColor& cor) const { logEnvioNFe(c_, texto, cor); }

const ConexaoServicoEdoc& EnvioNFeServico::servico() const { return *c_.servico; }

TFormaEmissao EnvioNFeServico::forma() const
{
    if (c_.formaEmissao)
        return c_.formaEmissao();
    TFormaEmissao f;
    f.descricao = QStringLiteral("Normal");
    return f;
}

void EnvioNFeServico::exibirResultadoNFe(const core::TRetornoManager& resultado, const QString& documento)
{
    const LinhaResultadoEdoc linha = linhaResultadoNFe(resultado, documento);
    log(linha.texto, linha.cor);
}

double EnvioNFeServico::gerarNumeroLoteNFe(QStringList& lote)
{
    const double numero = core::proximoValorSequencia(QStringLiteral("kavro_nfe.sq_numero_lote"));
    lote << QStringLiteral("NumLote=") + textoNumeroLoteServico(numero);
    return numero;
}

core::TRetornoManager EnvioNFeServico::montarRetorno(int id, const QString& chave, bool reconsultar, const QString& linha)
{
    return montarRetornoServico(id, chave, reconsultar, reconsultar ? QString() : forma().descricao, linha, servico().delimitador, c_.aba,
                                [this](const QString& k, double i) { return consultarNFe(k, i); });
}

QStringList EnvioNFeServico::postaLote(const QStringList& lote, double numero)
{
    const QString resposta = servico().post(kCaminhoEnviaNFe, corpoArquivoServico(lote));
    validaException(resposta, servico().delimitador);
    log(QStringLiteral("Processando retorno..."));
    const QString consulta = servico().get(kCaminhoConsultaLote + textoNumeroLoteServico(numero));
    validaException(consulta, servico().delimitador);
    return linhasRespostaServico(consulta);
}

core::TRetornoManager EnvioNFeServico::enviarLoteNFe(db::Query& selecao)
{
    try {
        if (c_.numeracaoAutomatica && c_.numeracaoAutomatica() == QLatin1String("1"))
            throw Error(kNumeracaoAutomaticaNFeServico);
        if (c_.abaOrdemCompra && entradaEDevolucaoNaSelecao(selecao))
            return {};

        log(QStringLiteral("Montando lote de envio NFe..."));
        QStringList lote;
        const double numero = gerarNumeroLoteNFe(lote);
        lote << QStringLiteral("Formato=tx2");
        QHash<QString, int> idsPorChave;
        for (selecao.first(); !selecao.eof(); selecao.next()) {
            const TNFe nfe = nfeDaLinhaLoteEnvio(c_, selecao, [](int id) { validarRegraTransportadora(id); });
            lote << nfe.NFe;
            // the key the document was written with (the row's when the writer set none)
            const QString chave = nfe.chave_acesso.isEmpty() ? campoEnvioServico(selecao, "chave_acesso") : nfe.chave_acesso;
            if (!chave.isEmpty())
                idsPorChave.insert(chave, nfe.id_nota);
            log(QStringLiteral("NFe ") + campoEnvioServico(selecao, "numero_documento") + QStringLiteral(" adicionado ao lote."));
        }

        log(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"));
        const QStringList linhas = postaLote(lote, numero);

        core::TRetornoManager resultado;
        for (const QString& linha : linhas) {
            const QStringList campos = camposLinhaServico(linha, servico().delimitador);
            const QString chave = campos.size() > 1 ? campos.at(1).trimmed() : QString();
            const auto id = idsPorChave.constFind(chave);
            if (chave.isEmpty() || id == idsPorChave.constEnd())
                continue;
            resultado = montarRetorno(*id, chave, false, linha);
            aplicarSituacaoNFe(resultado, true);
            exibirResultadoNFe(resultado, QStringLiteral("NFe"));
        }
        return resultado;
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(exceptionMessage(e));
    }
}

core::TRetornoManager EnvioNFeServico::enviarNFeIgnorandoModo(double id_nota, const QString& chave)
{
    try {
        log(QStringLiteral("Envio NFe..."));
        QStringList lote;
        const double numero = gerarNumeroLoteNFe(lote);
        lote << QStringLiteral("Formato=tx2");
        const TNFe nfe = nfeSozinhaEnvio(c_, id_nota);
        lote << nfe.NFe << QStringLiteral("ignorarmodo=true");
        log(QStringLiteral("Enviando NFe...aguardando retorno da SEFAZ"));
        const QStringList linhas = postaLote(lote, numero);
        const core::TRetornoManager r = montarRetorno(int(id_nota), chave, false, linhas.isEmpty() ? QString() : linhas.first());
        aplicarSituacaoNFe(r, false);
        exibirResultadoNFe(r, QStringLiteral("NFe"));
        return r;
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(exceptionMessage(e));
    }
}

void EnvioNFeServico::aplicarSituacaoNFe(const core::TRetornoManager& r, bool reenvio)
{
    const double id = r.id_documento;
    if (r.situacao == QLatin1String("A")) {
        aplicarAutorizada(r);
    } else if (r.situacao == QLatin1String("G")) {
        setarSituacaoNFeDenegada(id);
    } else if (r.situacao == QLatin1String("C")) {
        setarSituacaoNFeCancelada(id, r.chaveAcesso, r.protocoloCancelamento, r.dataCancelamento);
    } else if (r.situacao == QLatin1String("P")) {
        setarSituacaoNFeProcessamento(id);
        validarRegraTransportadora(int(id));
        if (r.EPEC && reenvio) {
            descartarNFe(r.chaveAcesso);
            enviarNFeIgnorandoModo(id, r.chaveAcesso);
        }
    } else if (r.situacao == QLatin1String("D")) {
        // discarded at the service first: a failed discard leaves the NF-e in P
        descartarNFe(r.chaveAcesso);
        setarSituacaoNFeDigitacao(id, motivoContingenciaEnvioNFe(c_));
    }
}

QString EnvioNFeServico::obterXmlNFe(const core::TRetornoManager& r)
{
    QString xml = r.xmlDestinatario;
    if (xml.isEmpty()) {
        try {
            xml = servico().get(kCaminhoXmlNFe + r.chaveAcesso);
        } catch (const Abort&) {
            throw;
        } catch (const std::exception& e) {
            throw Error(QStringLiteral(" Falha ao obter o XML da NFe!\r") + exceptionMessage(e));
        }
    }
    if (validaExceptionSemRetornarExcecao(xml))
        return kXmlEmBranco;
    return xml;
}

// The A of a result and its XML in one unit: the XML is fetched before anything is written, so a
// fetch without reply leaves the NF-e in P for the resolve.
void EnvioNFeServico::aplicarAutorizada(const core::TRetornoManager& r)
{
    const QString xml = obterXmlNFe(r);
    const bool emBranco = xml == kXmlEmBranco;
    const bool guardado = emBranco && !xmlGuardadoEnvioServico(r.id_documento).isEmpty();
    unidadeSituacaoEdoc(QStringLiteral("Problemas ao setar a NFe para Autorizada"), [&] {
        db::Transaction unidade(db::Database::named(kBaseEnvioServico));
        setarSituacaoNFeAutorizada(r.id_documento, r.dataAutorizacao, r.protocolo);
        if (!guardado)
            gravarXmlEnvioServico(r.id_documento, xml);
        unidade.commit();
    });
    if (emBranco)
        log(QStringLiteral("O Manager eDoc não devolveu o XML da NFe %1 (chave %2)%3")
                .arg(r.numero_documento, r.chaveAcesso, guardado ? QStringLiteral("; o XML gravado foi mantido.") : QStringLiteral(".")),
            Qt::red);
}

void EnvioNFeServico::buscarXmlNFe(const core::TRetornoManager& r)
{
    const QString xml = obterXmlNFe(r);
    if (xml == kXmlEmBranco) {
        const bool guardado = !xmlGuardadoEnvioServico(r.id_documento).isEmpty();
        if (!guardado)
            gravarXmlEnvioServico(r.id_documento, xml);
        log(QStringLiteral("O Manager eDoc não devolveu o XML da NFe %1 (chave %2)%3")
                .arg(r.numero_documento, r.chaveAcesso, guardado ? QStringLiteral("; o XML gravado foi mantido.") : QStringLiteral(".")),
            Qt::red);
        return;
    }
    gravarXmlEnvioServico(r.id_documento, xml);
}

void EnvioNFeServico::descartarNFe(const QString& chave)
{
    try {
        const QString resposta = servico().post(QStringLiteral("/ManagerAPIWeb/nfe/descarta"),
                                                {QStringLiteral("chaveNota=") + codificaValorServico(chave)});
        validaException(resposta, servico().delimitador);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Problemas ao descartar NFe do Manager e-Doc!") + exceptionMessage(e));
    }
}

core::TRetornoManager EnvioNFeServico::consultarNFe(const QString& chave, double id)
{
    return consultarNFeServico(servico(), chave, id, c_.aba);
}

core::TRetornoManager EnvioNFeServico::resolverNFe(int id, const QString& chave)
{
    core::TRetornoManager r;
    try {
        log(QStringLiteral("Consultando NFe ..."));
        r = consultarNFe(chave, id);
        static const QStringList abertas{QStringLiteral("P"), QString(), QStringLiteral("REGISTRADA"), QStringLiteral("ENVIADA"),
                                         QStringLiteral("RECEBIDA")};
        if (abertas.contains(r.situacao)) {
            log(QStringLiteral("Setando parâmetros ..."));
            log(QStringLiteral("Resolvendo NFe..."));
            try {
                const QString resposta = servico().post(QStringLiteral("/ManagerAPIWeb/nfe/resolve"),
                                                        {QStringLiteral("chaveNota=") + codificaValorServico(chave)});
                validaException(resposta, servico().delimitador);
            } catch (const Abort&) {
                throw;
            } catch (const std::exception& e) {
                // No reply: the service may have authorised it; it stays in P for the next resolve.
                if (semRespostaEnvioServico(e))
                    throw;
                const QString mensagem = exceptionMessage(e);
                if (!mensagem.contains(QLatin1String("EspdManNFeHandleNotFoundException"))
                    && !mensagem.toUpper().contains(QLatin1String("CERTIFICADO VENCIDO")))
                    descartarNFe(chave);
                setarSituacaoNFeDigitacao(id, motivoContingenciaEnvioNFe(c_));
                throw;
            }
            r = montarRetorno(id, chave, true, QString());
        }
        log(QStringLiteral("Processando retorno..."));
        aplicarSituacaoNFe(r, true);
        exibirResultadoNFe(r, QStringLiteral("NFe"));
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        log(exceptionMessage(e), Qt::red);
    }
    return r;
}

void EnvioNFeServico::resolverNFeFacade(db::Query& Q_Notas)
{
    if (c_.limparLog)
        c_.limparLog();
    const TFormaEmissao f = forma();
    if (f.codigo != 1 && f.codigo != 3) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"));
        return;
    }
    if (c_.verificaResolucao && !c_.verificaResolucao())
        return;
    try {
        for (; !Q_Notas.eof(); Q_Notas.next()) {
            const int id = Q_Notas.fieldByName(QStringLiteral("id_nota_fiscal")).asInteger();
            const QString chave = campoEnvioServico(Q_Notas, "chave_acesso").trimmed();
            if (!chave.isEmpty()) {
                resolverNFe(id, chave);
            } else {
                resolverNFeSemChaveEnvio(c_, id);
            }
            log(QString());
        }
        if (c_.reselecionar)
            c_.reselecionar(Q_Notas);
        if (IAcompanhamentosEdoc* a = c_.acompanhamentos) {
            a->enviarFaturamentoSupplierPay();
            a->solicitarBoletosSupplierPay();
            a->capturarTransacoesCartao();
            for (Q_Notas.first(); !Q_Notas.eof(); Q_Notas.next())
                a->cancelarFaturamentoSupplierPay(Q_Notas.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat());
        }
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        if (c_.reselecionar)
            c_.reselecionar(Q_Notas);
        log(exceptionMessage(e), Qt::red);
    }
}

void EnvioNFeServico::exportarXmlNFe(const QString& chave, const QString& caminho, double)
{
    const QString xml = servico().get(kCaminhoXmlNFe + chave);
    validaException(xml, servico().delimitador);
    QFile arquivo(QDir(caminho).filePath(chave + QStringLiteral(".xml")));
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo.fileName() + QStringLiteral(": ") + arquivo.errorString());
    arquivo.write(xml.toUtf8());
}

QString EnvioNFeServico::buscarXmlCancelamentoNFe(const QString& chave)
{
    try {
        const QString resposta = servico().get(kCaminhoXmlCancelamento + chave);
        validaException(resposta, servico().delimitador);
        const QString texto = resposta.mid(9);
        const qsizetype fim = texto.indexOf(kFimCancelamento);
        return fim < 0 ? texto : texto.left(fim + kFimCancelamento.size());
    } catch (const Abort&) {
        throw;
    } catch (const std::exception&) {
        return {};
    }
}

void EnvioNFeServico::setarSituacaoNFeCancelada(double id_nota, const QString& chave, const QString& protocolo, const QString& data)
{
    edoc::setarSituacaoNFeCancelada(id_nota, protocolo, data, buscarXmlCancelamentoNFe(chave), dadosCancelamento_);
}

} // namespace kavro::edoc
