#include "edoc/rotas/componente/EnvioCTe.h"

#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "core/U_KAVRO_Sessao.h"
#include "edoc/papeis/ImpressaoDocumentosEdoc.h"
#include "edoc/motor/SituacaoCTe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

namespace kavro::edoc {
namespace {

const QString kBaseEnvioCTe = QStringLiteral("Data_Base");

QString campoEnvioCTe(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); }
double idEnvioCTe(db::Query& q) { return q.fieldByName(QStringLiteral("ID_CTE")).asFloat(); }

// The selected CT-e (key 1) whose trip order's NF-e is not authorised, as "CTe n - NFe m".
QStringList cteComNFeNaoAutorizada()
{
    db::Query q(kBaseEnvioCTe);
    q.sql() << "SELECT C.NUMERO_DOCUMENTO AS NUMERO_CTE, N.NUMERO_DOCUMENTO AS NUMERO_NFE"
            << "  FROM KAVRO_FIS.CTE C"
            << "  JOIN KAVRO_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE_VIAGEM_PEDIDO = C.ID_CTE_VIAGEM_PEDIDO OR VP.ID_CTE = C.ID_CTE"
            << "  JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = VP.SEQUENCIAL_PEDIDO"
            << "  JOIN KAVRO_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL"
            << " WHERE C.ID_CTE IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 1)"
            << "   AND COALESCE(N.SITUACAO, ' ') <> 'A'"
            << " ORDER BY C.NUMERO_DOCUMENTO, N.NUMERO_DOCUMENTO";
    q.open();
    QStringList lista;
    for (; !q.eof(); q.next())
        lista << QStringLiteral("CTe ") + q.fieldByName(QStringLiteral("NUMERO_CTE")).asString() + QStringLiteral(" - NFe ")
                + q.fieldByName(QStringLiteral("NUMERO_NFE")).asString();
    lista.removeDuplicates();
    return lista;
}

// The walk of a send or a resolve: `antes` when the selection has rows, the operation, then the
// insurance over the reopened selection (it reads the states the operation left); a failure marks the
// selection again and goes to the log in red.
void executaSelecaoEnvioCTe(db::Query& selecao, const PassosSelecaoCTe& p, const std::function<void()>& operacao)
{
    executaOuReselecionaEdoc(
        [&] {
            if (!selecao.isEmpty() && p.antes)
                p.antes();
            operacao();
            selecao.close();
            selecao.open();
            if (p.averbar)
                p.averbar(selecao);
        },
        [&] {
            if (p.reselecionar)
                p.reselecionar(selecao);
        },
        p.log);
}

} // namespace

void setarFormaEmissaoCTe(TCTe& cte, const TFormaEmissao& forma)
{
    cte.descricaoFormaEmissao = forma.descricao;
    try {
        const bool fsda = forma.codigo == 5;
        db::Query q(kBaseEnvioCTe);
        q.sql() << "BEGIN"
                << "  UPDATE KAVRO_FIS.CTE SET FORMA_EMISSAO = :forma_emissao, CONTINGENCIA_DATA = :contingencia_data,"
                << "         CONTINGENCIA_JUSTIFICATIVA = :contingencia_justificativa"
                << "   WHERE ID_CTE = :id_cte;"
                << "  COMMIT;"
                << "END;";
        q.paramByName("forma_emissao").setAsInteger(forma.codigo);
        if (fsda) {
            q.paramByName("contingencia_data").setAsDateTime(core::dataServidor());
            q.paramByName("contingencia_justificativa").setAsString(forma.MotivoContingencia);
        } else {
            q.paramByName("contingencia_data").clear();
            q.paramByName("contingencia_justificativa").clear();
        }
        q.paramByName("id_cte").setAsFloat(cte.id_cte);
        q.execSql();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Problemas ao setar a forma de Emissão do CTe! ") + exceptionMessage(e));
    }
}

LinhaResultadoEdoc linhaResultadoCTe(const core::TRetornoManager& resultado)
{
    return linhaResultadoDocumentoEdoc(resultado, QStringLiteral("CTe"), QStringLiteral("FS-DA"), {QStringLiteral("A")});
}

std::optional<QStringList> xmlDestinatarioCTe(const QString& pasta, const QString& chave)
{
    return xmlDestinatarioEdoc(pasta, chave, QStringLiteral("-cte.xml"));
}

bool validaSelecaoEnvioCTe(const QString& operacao, db::Query& selecao, bool fsda, const QString& motivoContingencia,
                           double sequencialRomaneio)
{
    const bool envio = operacao == QLatin1String("E");
    bool ok = true;
    if (selecao.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Atenção! Selecione um CTe para prosseguir! "));
        ok = false;
    }

    db::Query q(kBaseEnvioCTe);
    q.sql() << "SELECT COUNT(1) FROM KAVRO_FIS.CTE C"
            << " WHERE C.ID_CTE IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 1)"
            << "   AND (COALESCE(C.SITUACAO, ' ') <> :situacao OR COALESCE(C.FECHADO, 0) = 0)";
    q.paramByName("situacao").setAsString(envio ? QStringLiteral("D") : QStringLiteral("P"));
    q.open();
    if (q.field(0).asInteger() > 0) {
        ui::dialogs().warning(envio ? QStringLiteral("Atenção! Somente é permitido enviar CTe fechado e em Digitação!\r"
                                                     "Utilize o botão resolver caso tenha CTe em Processamento.")
                                    : QStringLiteral("Atenção! Somente é permitido resolver CTe em Processamento!\r"
                                                     "Utilize o botão enviar caso tenha CTe em Digitação."));
        ok = false;
    }

    if (viagemDoRomaneioCTe(sequencialRomaneio) > 0) {
        const QStringList lista = cteComNFeNaoAutorizada();
        if (envio && !lista.isEmpty()) {
            ui::dialogs().warning(QStringLiteral("Atenção! O(s) CTe(s) possuem NFe(s) que ainda não foram Autorizadas!\rVerifique: \r")
                                  + lista.join(QLatin1Char(',')));
            ok = false;
        }
    }

    if (envio && fsda && motivoContingencia.trimmed().isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "));
        ok = false;
    }
    return ok;
}

bool cteAbertoParaResolver(const QString& situacao)
{
    static const QStringList abertas{QStringLiteral("P"), QString(), QStringLiteral("REGISTRADA"), QStringLiteral("ENVIADA"),
                                     QStringLiteral("REJEITADA")};
    return abertas.contains(situacao);
}

void enviarSelecaoCTe(db::Query& selecao, const PassosSelecaoCTe& p, const std::function<void()>& transmitir)
{
    if (p.valida && !p.valida(QStringLiteral("E"), selecao))
        return;
    executaSelecaoEnvioCTe(selecao, p, [&] {
        if (p.limparLog)
            p.limparLog();
        transmitir();
        if (p.log)
            p.log(QString(), Qt::black);
    });
}

void resolverSelecaoCTe(db::Query& selecao, const PassosSelecaoCTe& p, int formaEmissao,
                        const std::function<void(double id_cte, const QString& chave)>& resolver)
{
    if (p.limparLog)
        p.limparLog();
    if (formaEmissao != 1) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"));
        return;
    }
    if (p.valida && !p.valida(QStringLiteral("R"), selecao))
        return;
    executaSelecaoEnvioCTe(selecao, p, [&] {
        for (; !selecao.eof(); selecao.next()) {
            resolver(selecao.fieldByName(QStringLiteral("ID_CTE")).asFloat(), campoEnvioCTe(selecao, "CHAVE_ACESSO"));
            if (p.log)
                p.log(QString(), Qt::black);
        }
    });
}

EnvioCTe::EnvioCTe(ContextoEnvioCTe contexto) : c_(std::move(contexto))
{
    if (!c_.spdCTe)
        throw Error(QStringLiteral("O componente de CT-e não está disponível."));
}

void EnvioCTe::log(const QString& texto, const QColor& cor) const
{
    if (c_.log)
        c_.log(texto, cor);
}

TFormaEmissao EnvioCTe::forma() const { return c_.formaEmissao ? c_.formaEmissao() : TFormaEmissao{1, QStringLiteral("Normal"), {}}; }

void EnvioCTe::exibirResultadoCTe(const core::TRetornoManager& resultado)
{
    const LinhaResultadoEdoc linha = linhaResultadoCTe(resultado);
    log(linha.texto, linha.cor);
}

bool EnvioCTe::validaEnvioCTe(const QString& operacao, db::Query& selecao)
{
    const TFormaEmissao f = forma();
    return validaSelecaoEnvioCTe(operacao, selecao, f.descricao == QLatin1String("FS-DA"), f.MotivoContingencia, c_.sequencialRomaneio);
}

void EnvioCTe::enviarCTe(db::Query& selecao, const QStringList& ordemGrade)
{
    enviarSelecaoCTe(selecao, passos(), [&] { transmitirCTe(selecao, ordemGrade); });
}

QStringList EnvioCTe::guardarXmlDaPasta(double id_cte, const QString& chave)
{
    const auto xml = xmlDestinatarioCTe(c_.spdCTe->DiretorioXmlTomadorServico(), chave);
    if (!xml)
        return {};
    setarXmlCTe(*xml, id_cte);
    return *xml;
}

core::TRetornoManager EnvioCTe::transmitirCTe(db::Query& selecao, const QStringList& ordemGrade)
{
    if (!c_.gerarTX2)
        throw Error(QStringLiteral("O documento TX2 do CT-e não está disponível neste gerenciador."));
    core::TRetornoManager resultado;
    for (const QString& numero : ordemGrade) {
        if (!selecao.locate(QStringLiteral("NUMERO_DOCUMENTO"), numero))
            continue;
        const double id = idEnvioCTe(selecao);
        const QString chaveLinha = campoEnvioCTe(selecao, "CHAVE_ACESSO").trimmed();

        // Up to the reply: an error ends the run (the CT-e at hand stays in P until a resolve).
        core::TRetornoManager leitura;
        TCTe cte;
        try {
            QStringList tx2{QStringLiteral("Formato=tx2")};
            cte.id_cte = int(id);
            cte.chave_acesso = chaveLinha;
            if (c_.validarDados && !c_.validarDados(chaveLinha, id))
                continue;
            setarFormaEmissaoCTe(cte, forma());
            setarSituacaoCTeProcessamento(id);
            c_.gerarTX2(cte);
            tx2 << cte.CTe;
            log(QStringLiteral("CTe ") + numero + QStringLiteral(" enviado a SEFAZ."));
            log(QStringLiteral("CTe ") + numero + QStringLiteral(" aguardando retorno da SEFAZ"));
            const QString xml = c_.spdCTe->GerarXMLporTX2(tx2.join(QStringLiteral("\r\n")));
            const QString assinado = c_.spdCTe->AssinarCT(xml);
            const QString resposta = c_.spdCTe->EnviarCTSincrono(assinado);
            if (c_.validaException)
                c_.validaException(resposta);
            leitura = core::lerRetornoEnvio(resposta);
            if (leitura.chaveAcesso.trimmed().isEmpty())
                leitura.chaveAcesso = chaveLinha;
        } catch (const Abort&) {
            throw;
        } catch (const std::exception& e) {
            throw Error(exceptionMessage(e));
        }

        // After the reply: an error stays with this CT-e.
        try {
            // the key the document was built with stands for a row that had none yet
            const QString chave = chaveLinha.isEmpty() ? cte.chave_acesso.trimmed() : chaveLinha;
            if (leitura.chaveAcesso.trimmed() == chave) {
                const QStringList arquivo = guardarXmlDaPasta(id, chave);
                if (!arquivo.isEmpty())
                    leitura.XML = arquivo;
            }
            const TFormaEmissao f = forma();
            resultado = montarRetornoNFe(id, leitura, f.descricao);
            resultado.descricaoFormaEmissao = f.descricao;
            aplicarSituacaoCTe(resultado, false);
            exibirResultadoCTe(resultado);
            log(QString());
        } catch (const Abort&) {
            throw;
        } catch (const std::exception& e) {
            log(exceptionMessage(e), Qt::red);
        }
    }
    if (c_.email)
        c_.email(selecao);
    return resultado;
}

core::TRetornoManager EnvioCTe::consultarCTe(const QString& chave, double id_cte)
{
    return normalizarRetorno(lerConsultaNFe(c_.spdCTe->ConsultarCT(chave), chave), id_cte);
}

void EnvioCTe::resolverSelecaoCTe(db::Query& selecao)
{
    edoc::resolverSelecaoCTe(selecao, passos(), int(forma().codigo), [this](double id, const QString& chave) { resolverCTe(id, chave); });
}

PassosSelecaoCTe EnvioCTe::passos()
{
    PassosSelecaoCTe p;
    p.log = c_.log;
    p.limparLog = c_.limparLog;
    p.valida = [this](const QString& operacao, db::Query& selecao) { return validaEnvioCTe(operacao, selecao); };
    p.averbar = c_.averbar;
    p.reselecionar = c_.reselecionar;
    return p;
}

core::TRetornoManager EnvioCTe::resolverCTe(double id_cte, const QString& chave)
{
    core::TRetornoManager r;
    try {
        log(QStringLiteral("Consultando CTe ..."));
        r = consultarCTe(chave, id_cte);
        if (!cteAbertoParaResolver(r.situacao)) {
            if (r.descricaoRetorno.isEmpty())
                r.descricaoRetorno = QStringLiteral("CTe Resolvido, faça as correções e transmita novamente");
        } else {
            log(QStringLiteral("Setando parâmetros ..."));
            log(QStringLiteral("Resolvendo CTe..."));
            // the consult's protocol read again as the authority gave it
            core::TRetornoManager leitura = r;
            leitura.situacao = r.codigoRetorno;
            leitura.descricaoSituacao = r.descricaoRetorno;
            r = montarRetornoNFe(id_cte, leitura, QString());
        }
        log(QStringLiteral("Processando retorno..."));
        if (r.situacao == QLatin1String("A")) {
            db::Query q(kBaseEnvioCTe);
            q.sql() << "SELECT ARQUIVO_CTE FROM KAVRO_FIS.CTE WHERE ID_CTE = :id_cte";
            q.paramByName("id_cte").setAsFloat(id_cte);
            q.open();
            if (!q.eof() && q.field(0).asString().isEmpty())
                guardarXmlDaPasta(id_cte, r.chaveAcesso);
        }
        aplicarSituacaoCTe(r, true);
        exibirResultadoCTe(r);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        log(exceptionMessage(e), Qt::red);
    }
    return r;
}

} // namespace kavro::edoc
