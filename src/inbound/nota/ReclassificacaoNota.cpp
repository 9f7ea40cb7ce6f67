/*
 * Tracks, in two strings that live outside the struct, whether an operation on an invoice still
 * has to be reported, and sends that report during the save. The state methods move the strings as
 * the operation advances, armado reads them together, and the hook goes on only when it holds. A
 * successful post spends the state at once, while a callback on the transaction puts it back if
 * the save is not written.
 */
#include "inbound/nota/ReclassificacaoNota.h"

#include "core/U_KAVRO_Verificacoes.h"
#include "integrations/IReclassificacao.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

namespace kavro::inbound {

void EstadoWebhookNota::reinicia()
{
    Tipo_Operacao.clear();
    EnviaWebHooks.clear();
}

void EstadoWebhookNota::fechamentoOuReaberturaIniciado()
{
    Tipo_Operacao = QStringLiteral("N");
    EnviaWebHooks = QStringLiteral("N");
}

// This alone does not arm the state: after fechamentoOuReaberturaIniciado the operation stays "N"
// until fechamentoAprovado makes it "I".
void EstadoWebhookNota::avaliacaoFechou() { EnviaWebHooks = QStringLiteral("S"); }
void EstadoWebhookNota::fechamentoAprovado() { Tipo_Operacao = QStringLiteral("I"); }

void EstadoWebhookNota::reaberturaAprovada()
{
    Tipo_Operacao = QStringLiteral("D");
    EnviaWebHooks = QStringLiteral("S");
}

void EstadoWebhookNota::baixaIniciada() { EnviaWebHooks = QStringLiteral("N"); }

void EstadoWebhookNota::baixaConfirmada()
{
    Tipo_Operacao = QStringLiteral("I");
    EnviaWebHooks = QStringLiteral("S");
}

void EstadoWebhookNota::gravacaoFinalFalhou() { EnviaWebHooks = QStringLiteral("N"); }

void EstadoWebhookNota::postado()
{
    EnviaWebHooks = QStringLiteral("N");
    Tipo_Operacao = QStringLiteral("N");
}

bool EstadoWebhookNota::armado() const
{
    return (Tipo_Operacao == QLatin1String("I") || Tipo_Operacao == QLatin1String("D"))
        && EnviaWebHooks == QLatin1String("S");
}

bool existemItensCompostosEstoque(const db::Database& db, double sequencialNotaEntrada)
{
    db::Query q(db);
    q.sql() << "SELECT /*PRG #1754*/ 1 EXISTE"
            << "  FROM KAVRO_MAT.NOTA_ENTRADA NE"
            << " INNER JOIN KAVRO_MAT.ITEM_ENTRADA IE ON IE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA"
            << " INNER JOIN KAVRO_MAT.ITEM_ENTRADA_COMPOSTO I ON I.SEQUENCIAL_ITEM_ENTRADA = IE.SEQUENCIAL_ITEM_ENTRADA"
            << " INNER JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = IE.CODIGO_MATERIAL"
            << " INNER JOIN KAVRO_MAT.MATERIAL MC ON MC.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
            << " INNER JOIN KAVRO_MAT.CONTA_CORRENTE_ESTOQUE CC ON CC.SEQUENCIAL_MATERIAL = I.SEQUENCIAL_ESTOQUE"
            << " INNER JOIN KAVRO_FIS.TIPO_ITEM_EFD T ON T.ID_TIPO_ITEM_EFD = MC.ID_TIPO_ITEM_EFD"
            << " INNER JOIN KAVRO_VEN.PRODUTO P ON P.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
            << " INNER JOIN KAVRO_VEN.PRODUTO PC ON PC.CODIGO_MATERIAL = MC.CODIGO_MATERIAL"
            << " WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada";
    q.paramByName("sequencial_nota_entrada").setAsFloat(sequencialNotaEntrada);
    q.open();
    return !q.isEmpty();
}

bool reclassificacaoConfigurada()
{
    return core::integracaoApiAtiva(QStringLiteral("QuorvaneWebhooks"), QStringLiteral("Reclassificacao"));
}

// The struct is copied, but its members are references, so postado below changes the caller's own
// strings.
void notaEntradaAposGravar(bool exclusao, EstadoWebhookNota estado, const db::Database& db, double sequencialNotaEntrada)
{
    // the state first: it costs no statement
    if (exclusao || !estado.armado())
        return;
    if (!reclassificacaoConfigurada() || !existemItensCompostosEstoque(db, sequencialNotaEntrada))
        return;
    // A flag apart from the text, because an empty answer or an exception with no message must
    // still count as a failure.
    bool falhou = false;
    QString falha;
    try {
        const std::unique_ptr<integrations::IReclassificacao> cliente = integrations::criaReclassificacao();
        // The key goes through qlonglong to print as whole digits: QString::number on the double
        // 12345678 would give "1.23457e+07".
        const QString resposta = cliente->Post_Reclassificacao(QString::number(qlonglong(sequencialNotaEntrada)),
                                                               estado.Tipo_Operacao, QStringLiteral("NF"),
                                                               QStringLiteral("N"));
        if (resposta != QLatin1String("OK")) {
            falhou = true;
            falha = resposta;
        }
    } catch (const Error& e) {
        falhou = true;
        falha = e.message();
    } catch (const std::exception& e) {
        falhou = true;
        falha = QString::fromUtf8(e.what());
    }
    // Thrown before postado, so a failed post leaves both strings as they were.
    if (falhou)
        throw Error(QStringLiteral("Erro ao comunicar com o WebHooks ") + falha);
    // spent now, so that a second save of the same unit does not post again; armed again when the
    // save's transaction rolls back, since its close or reopen was then not written (the editor's
    // fields outlive the transaction)
    const QString tipo = estado.Tipo_Operacao, envia = estado.EnviaWebHooks;
    estado.postado();
    // The reference captures bind to the strings behind estado, not to the local copy, which is
    // gone when the callback runs. tipo and envia are held by value and keep what the strings had
    // before postado.
    db.afterTransaction([&t = estado.Tipo_Operacao, &e = estado.EnviaWebHooks, tipo, envia](bool gravada) {
        if (!gravada) {
            t = tipo;
            e = envia;
        }
    });
}

} // namespace kavro::inbound
