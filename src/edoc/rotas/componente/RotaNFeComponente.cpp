#include "edoc/rotas/componente/EnvioNFe.h"

#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "edoc/motor/AcompanhamentosEdoc.h"
#include "edoc/motor/SituacaoNFe.h"
#include "platform/core/Clock.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QDir>
#include <QFile>

namespace kavro::edoc {
namespace {

const QString kCStatProcessado = QStringLiteral("104");
const QString kCStatRecebido = QStringLiteral("103");
const QString kNumeroLoteNFe = QStringLiteral("1");
const QString kVersaoLayoutNFe = QStringLiteral("pl_009o");
const int kEsperaPrimeiraConsulta = 5000;

QString campoEnvio(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); }
double idEnvio(db::Query& q) { return q.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat(); }

} // namespace

EnvioNFe::EnvioNFe(ContextoEnvioNFe contexto) : c_(std::move(contexto))
{
    if (!c_.spdNFe)
        throw Error(QStringLiteral("O componente de NF-e não está disponível."));
}

void EnvioNFe::log(const QString& texto, const QColor& cor) const { logEnvioNFe(c_, texto, cor); }

QString EnvioNFe::modoAtual() const { return c_.formaEmissao ? c_.formaEmissao().descricao : QStringLiteral("Normal"); }

QString EnvioNFe::pastaXml() const { return c_.spdNFe->DiretorioXmlDestinatario(); }

QString EnvioNFe::transmitir(const QString& tx2)
{
    const QString xml = c_.spdNFe->ConverterLoteParaXml(tx2, lkTXTDataSet, kVersaoLayoutNFe);
    const QString assinado = c_.spdNFe->AssinarNota(xml);
    return c_.spdNFe->EnviarNF(kNumeroLoteNFe, assinado, false);
}

void EnvioNFe::exibirResultadoNFe(const core::TRetornoManager& resultado, const QString& documento)
{
    const LinhaResultadoEdoc linha = linhaResultadoNFe(resultado, documento);
    log(linha.texto, linha.cor);
}

core::TRetornoManager EnvioNFe::enviarLoteNFe(db::Query& selecao)
{
    log(QStringLiteral("Montando lote de envio NFe..."));
    QString lote;
    int quantidade = 0;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const TNFe nfe = nfeDaLinhaLoteEnvio(c_, selecao);
        lote += nfe.NFe.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        log(QStringLiteral("NFe ") + campoEnvio(selecao, "numero_documento") + QStringLiteral(" adicionado ao lote."));
        ++quantidade;
    }

    log(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"));
    const QString resposta = transmitir(lote);
    const core::TRetornoManager envio = core::lerRetornoEnvio(resposta);
    if (c_.validaException)
        c_.validaException(resposta);
    log(QStringLiteral("Processando retorno..."));

    // The receipt: consults that fail are as unanswered ones; the NF-e stay in P until one answers.
    core::TRetornoRecibo recibo;
    const auto consulta = [&] {
        try {
            recibo = core::lerRetornoRecibo(c_.spdNFe->ConsultarRecibo(envio.recibo), quantidade);
        } catch (const Abort&) {
            throw;
        } catch (const std::exception&) {
        }
    };
    workstationPause(kEsperaPrimeiraConsulta);
    consulta();
    for (int tentativa = 0; recibo.cStat != kCStatProcessado && tentativa < c_.numeroTentativas; ++tentativa) {
        workstationPause(c_.intervaloConsulta);
        consulta();
    }

    for (selecao.first(); !selecao.eof(); selecao.next()) {
        if (!envio.recibo.isEmpty())
            gravarReciboNFe(idEnvio(selecao), envio.recibo);
        if (const auto xml = xmlDestinatarioNFe(pastaXml(), campoEnvio(selecao, "chave_acesso")))
            gravarXmlNFe(idEnvio(selecao), *xml);
    }

    core::TRetornoManager resultado;
    if (recibo.cStat != kCStatProcessado) {
        log(recibo.xMotivo);
    } else {
        for (const core::TRetornoManager& entrada : recibo.protNFe) {
            if (entrada.chaveAcesso.isEmpty() || !selecao.locate(QStringLiteral("chave_acesso"), entrada.chaveAcesso))
                continue;
            resultado = montarRetornoNFe(idEnvio(selecao), entrada, modoAtual());
            aplicarSituacaoNFe(resultado, true);
            exibirResultadoNFe(resultado, QStringLiteral("NFe"));
        }
    }
    if (c_.email)
        c_.email(selecao);
    return resultado;
}

void EnvioNFe::aplicarSituacaoNFe(const core::TRetornoManager& r, bool reenvio)
{
    const double id = r.id_documento;
    if (r.situacao == QLatin1String("A")) {
        setarSituacaoNFeAutorizada(id, r.dataAutorizacao, r.protocolo);
    } else if (r.situacao == QLatin1String("G")) {
        setarSituacaoNFeDenegada(id);
    } else if (r.situacao == QLatin1String("C")) {
        if (!c_.cancelada)
            throw Error(QStringLiteral("Problemas ao setar a NFe para Cancelada\rO cancelamento não está disponível no gerenciador e-Doc."));
        c_.cancelada(r);
    } else if (r.situacao == QLatin1String("P")) {
        setarSituacaoNFeProcessamento(id);
        // one re-send per registration: an authority that answers the re-send with the registration
        // again leaves the NF-e in P instead of sending it forever
        if (r.EPEC && reenvio && reenviosEPEC_ == 0) {
            ++reenviosEPEC_;
            struct Fim {
                int& n;
                ~Fim() { --n; }
            } fim{reenviosEPEC_};
            enviarNFeIgnorandoModo(id);
        }
    } else if (r.situacao == QLatin1String("D")) {
        setarSituacaoNFeDigitacao(id, motivoContingenciaEnvioNFe(c_));
    }
}

core::TRetornoManager EnvioNFe::enviarNFeIgnorandoModo(double id_nota)
{
    log(QStringLiteral("Envio NFe..."));
    const TNFe nfe = nfeSozinhaEnvio(c_, id_nota);
    const QString tx2 = (nfe.NFe + QStringList{QStringLiteral("ignorarmodo=true")}).join(QStringLiteral("\r\n"));

    log(QStringLiteral("Enviando NFe...aguardando retorno da SEFAZ"));
    const QString resposta = transmitir(tx2);
    if (c_.validaException)
        c_.validaException(resposta);
    const core::TRetornoManager envio = core::lerRetornoEnvio(resposta);
    log(QStringLiteral("Processando retorno..."));

    if (envio.situacao != kCStatRecebido) {
        core::TRetornoManager r;
        r.id_documento = id_nota;
        r.chaveAcesso = nfe.chave_acesso;
        r.numero_documento = nfe.chave_acesso.mid(25, 9);
        r.codigoRetorno = envio.situacao;
        r.descricaoRetorno = envio.descricaoSituacao;
        exibirResultadoNFe(r, QStringLiteral("NFe"));
        return r;
    }

    const core::TRetornoRecibo recibo = core::lerRetornoRecibo(c_.spdNFe->ConsultarRecibo(envio.recibo), 1);
    core::TRetornoManager entrada = recibo.protNFe.empty() ? core::TRetornoManager{} : recibo.protNFe.front();
    if (!envio.recibo.isEmpty())
        gravarReciboNFe(id_nota, envio.recibo);
    if (const auto xml = xmlDestinatarioNFe(pastaXml(), nfe.chave_acesso)) {
        gravarXmlNFe(id_nota, *xml);
        entrada.XML = *xml;
    }
    const core::TRetornoManager r = montarRetornoNFe(id_nota, entrada, modoAtual());
    aplicarSituacaoNFe(r, true);
    exibirResultadoNFe(r, QStringLiteral("NFe"));
    return r;
}

core::TRetornoManager EnvioNFe::resolverNFe(double id_nota, const core::TRetornoManager& resultado)
{
    try {
        static const QStringList abertas{QString(), QStringLiteral("P"), QStringLiteral("REGISTRADA"), QStringLiteral("ENVIADA"),
                                         QStringLiteral("RECEBIDA")};
        if (abertas.contains(resultado.situacao)) {
            log(QStringLiteral("Setando parâmetros ..."));
            log(QStringLiteral("Resolvendo NFe..."));
        }
        log(QStringLiteral("Processando retorno..."));
        core::TRetornoManager r = resultado;
        r.id_documento = id_nota;
        aplicarSituacaoNFe(r, true);
        exibirResultadoNFe(r, QStringLiteral("NFe"));
        return r;
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        log(exceptionMessage(e), Qt::red);
    }
    return resultado;
}

core::TRetornoManager EnvioNFe::consultarNFe(const QString& chave, double id_nota)
{
    return normalizarRetorno(lerConsultaNFe(c_.spdNFe->ConsultarNF(chave), chave), id_nota);
}

void EnvioNFe::gravarXmlDaPasta(double id_nota, const QString& chave)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT ARQUIVO_NFE FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id_nota";
    q.paramByName("id_nota").setAsFloat(id_nota);
    q.open();
    if (!q.eof() && !q.fieldByName("ARQUIVO_NFE").asString().isEmpty())
        return;
    if (const auto xml = xmlDestinatarioNFe(pastaXml(), chave))
        gravarXmlNFe(id_nota, *xml);
}

void EnvioNFe::resolverNFeFacade(db::Query& Q_Notas)
{
    if (c_.limparLog)
        c_.limparLog();
    const TFormaEmissao forma = c_.formaEmissao ? c_.formaEmissao() : TFormaEmissao{};
    if (forma.codigo != 1 && forma.codigo != 3) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"));
        return;
    }

    bool atalho = false;
    try {
        const QString numeroRecibo = campoEnvio(Q_Notas, "numero_recibo").trimmed();
        if (!Q_Notas.eof() && !numeroRecibo.isEmpty() && campoEnvio(Q_Notas, "situacao") == QLatin1String("P")) {
            db::Query lote(QStringLiteral("data_base"));
            lote.sql() << "SELECT count(1)over() qtde_nfe, numero_recibo, chave_acesso, id_nota_fiscal, situacao, arquivo_nfe, numero_documento"
                       << "  FROM KAVRO_NFE.NOTA_FISCAL WHERE NUMERO_RECIBO = :P_RECIBO ";
            lote.paramByName("P_RECIBO").setAsString(numeroRecibo);
            lote.open();
            const int qtde = lote.isEmpty() ? 0 : lote.fieldByName("qtde_nfe").asInteger();
            if (qtde > 1) {
                const core::TRetornoRecibo recibo = core::lerRetornoRecibo(c_.spdNFe->ConsultarRecibo(numeroRecibo), qtde);
                if (recibo.cStat == kCStatProcessado
                    && ui::dialogs().ask(QStringLiteral("Deseja resolver todos os documentos em \"Processamento\" deste mesmo Lote/Recibo?"))) {
                    atalho = true;
                    for (const core::TRetornoManager& entrada : recibo.protNFe) {
                        if (entrada.chaveAcesso.isEmpty() || !lote.locate(QStringLiteral("chave_acesso"), entrada.chaveAcesso)
                            || campoEnvio(lote, "situacao") != QLatin1String("P"))
                            continue;
                        const double id = idEnvio(lote);
                        resolverNFe(id, normalizarRetorno(entrada, id));
                        gravarXmlDaPasta(id, entrada.chaveAcesso);
                    }
                }
            }
        }
    } catch (const Abort&) {
        throw;
    } catch (const std::exception&) {
        // the shortcut is a convenience: the per-row resolve below (or a later one) settles the rest
    }

    if (!atalho) {
        try {
            if (c_.verificaResolucao && !c_.verificaResolucao())
                return;
            for (; !Q_Notas.eof(); Q_Notas.next()) {
                const double id = idEnvio(Q_Notas);
                const QString chave = campoEnvio(Q_Notas, "chave_acesso").trimmed();
                if (!chave.isEmpty()) {
                    log(QStringLiteral("Consultando NFe ..."));
                    resolverNFe(id, consultarNFe(chave, id));
                    gravarXmlDaPasta(id, chave);
                } else {
                    resolverNFeSemChaveEnvio(c_, id);
                }
                log(QString());
            }
        } catch (const Abort&) {
            throw;
        } catch (const std::exception& e) {
            if (c_.reselecionar)
                c_.reselecionar(Q_Notas);
            log(exceptionMessage(e), Qt::red);
        }
    }

    try {
        if (c_.reselecionar)
            c_.reselecionar(Q_Notas);
        if (IAcompanhamentosEdoc* a = c_.acompanhamentos) {
            a->enviarFaturamentoSupplierPay();
            a->solicitarBoletosSupplierPay();
            a->processarBoletosPorTipoRemessa(Q_Notas);
            a->capturarTransacoesCartao();
            for (Q_Notas.first(); !Q_Notas.eof(); Q_Notas.next())
                a->cancelarFaturamentoSupplierPay(idEnvio(Q_Notas));
        }
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        log(exceptionMessage(e), Qt::red);
    }
}

void EnvioNFe::enviarNFeEpecCompleto(db::Query& q_notas)
{
    try {
        QString xml;
        int quantidade = 0;
        for (; !q_notas.eof(); q_notas.next()) {
            xml += campoEnvio(q_notas, "arquivo_nfe");
            ++quantidade;
        }
        const QString resposta = c_.spdNFe->EnviarNF(kNumeroLoteNFe, xml, false);
        const core::TRetornoManager envio = core::lerRetornoEnvio(resposta);
        if (c_.validaException)
            c_.validaException(resposta);
        log(QStringLiteral("Processando retorno..."));
        if (envio.situacao != kCStatRecebido)
            return;
        const core::TRetornoRecibo recibo = core::lerRetornoRecibo(c_.spdNFe->ConsultarRecibo(envio.recibo), quantidade);
        for (core::TRetornoManager entrada : recibo.protNFe) {
            if (entrada.chaveAcesso.isEmpty() || !q_notas.locate(QStringLiteral("chave_acesso"), entrada.chaveAcesso))
                continue;
            const double id = idEnvio(q_notas);
            if (!envio.recibo.isEmpty())
                gravarReciboNFe(id, envio.recibo);
            entrada.XML = QStringList{campoEnvio(q_notas, "arquivo_nfe")};
            const core::TRetornoManager r = montarRetornoNFe(id, entrada, modoAtual());
            aplicarSituacaoNFe(r, true);
            exibirResultadoNFe(r, QStringLiteral("NFe"));
        }
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(exceptionMessage(e));
    }
}

void EnvioNFe::exportarXmlNFe(db::Query& selecao, const QString& caminho)
{
    log(QStringLiteral("Recuperando XML"));
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const QString xml = campoEnvio(selecao, "arquivo_nfe");
        if (c_.validaException)
            c_.validaException(xml);
        QFile f(QDir(caminho).filePath(campoEnvio(selecao, "chave_acesso").trimmed() + QStringLiteral(".xml")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(f.fileName()));
        f.write(xml.toUtf8());
    }
}

} // namespace kavro::edoc
