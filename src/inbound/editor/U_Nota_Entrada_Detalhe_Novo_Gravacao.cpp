// The save of the invoice editor: its Grava and Novo buttons, the divergence evaluation that sets
// the invoice's situation, the commit hook to the reclassification webhook, and the helpers the row
// rules call while the invoice is posted. The decisions are the plain units of
// AvaliacaoDivergencias and ReclassificacaoNota; this file reads the controls and applies them.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editor/ISubDialogosNota.h"
#include "inbound/fechamento/AvaliacaoDivergencias.h"
#include "inbound/fechamento/FechamentoNota.h"
#include "inbound/nota/ConsultasGravacaoNota.h"
#include "inbound/nota/ReclassificacaoNota.h"
#include "inbound/nota/TravaChaveNota.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/CacheAteCommit.h"
#include "platform/db/FollowUps.h"
#include "platform/db/TableLock.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QTabWidget>
#include <QToolButton>
#include <optional>

namespace kavro::inbound {
namespace {

// Closed, cancelled or denied: the save runs only the evaluation and the base save.
bool notaSemConferenciaGravacao(const QString& situacao)
{
    return situacao == QLatin1String("F") || situacao == QLatin1String("C") || situacao == QLatin1String("R");
}

// A read-only list of the invoice reopened with its key (a list whose statement is not built yet
// stays closed).
void reabreListaGravacao(db::Query& lista, double sequencialNota)
{
    lista.close();
    if (lista.sql().isEmpty())
        return;
    for (const char* nome : {"SEQUENCIAL_NOTA_ENTRADA", "SEQUENCIAL_NOTA", "sequencial_nota_entrada"})
        if (db::Param* p = lista.findParam(QString::fromLatin1(nome))) {
            p->setAsFloat(sequencialNota);
            break;
        }
    lista.open();
}

} // namespace

void TF_Nota_Entrada_Detalhe_Novo::preparaGravacao()
{
    EstadoWebhookNota{Tipo_Operacao, EnviaWebHooks}.reinicia();
    OnCommit = [](bool exclusao) {
        if (F_Nota_Entrada_Detalhe_Novo)
            F_Nota_Entrada_Detalhe_Novo->NotaEntradaAposGravar(exclusao);
    };
}

void TF_Nota_Entrada_Detalhe_Novo::B_GravaClick(QObject* /*Sender*/)
{
    if (!MainTable)
        throw Error(QStringLiteral("Nenhum registro em edição."));
    db::Query& nota = *MainTable;
    const bool notaNova = auxT == 0;
    const QString situacaoAntes = nota.fieldByName("SITUACAO").asString();
    QString auditoria;
    {
        // One unit of work: a failure anywhere (the evaluation's own save, the packages, the close,
        // the save itself, the webhook) leaves the database as it was and the row in edit state with
        // what the user typed. A refusal keeps what ran before it, as each step stood alone.
        db::KeepCacheUntilCommit cacheDaUnidade(nota);
        std::optional<db::Transaction> unidade;
        if (nota.hasDatabase())
            unidade.emplace(nota.database());
        try {
            // on SQLite the unit writes before it reads, so that another session's write is waited for
            if (unidade)
                db::lockForWriting(nota.database());
            Verifica_Divergencia();
            if (!notaSemConferenciaGravacao(nota.fieldByName("SITUACAO").asString())) {
                if (faltaSolicitante(GroupBox1 && !GroupBox1->isHidden(), panel_Solicitante && !panel_Solicitante->isHidden(),
                                     Q_Ordem_Compra_Entregue.isEmpty(), nota.fieldByName("CODIGO_FUNCIONARIO").value())) {
                    if (PageControl1)
                        PageControl1->setCurrentIndex(0);
                    if (DBEdit11 && DBEdit11->isEnabled())
                        DBEdit11->setFocus();
                    ui::dialogs().error(QStringLiteral("Informe o solicitante da ordem de compra!"));
                    throw Abort();
                }
                if (DBEdit1 && DBEdit1->isEnabled())
                    DBEdit1->setFocus();
                if (nota.fieldByName("DATA_BAIXA_DIVERGENCIA").isNull() && b_conferir_nota && b_conferir_nota->isEnabled())
                    b_conferir_notaClick(b_conferir_nota);
                const AuditoriaNumero a = auditoriaNumeroNota(nota.database(), notaNova, numero_antigo,
                                                              nota.fieldByName("NOTA_ENTRADA").value());
                if (!a.texto.isEmpty()) {
                    Usuario = a.usuario;
                    Log_Kavro = a.texto;
                    auditoria = a.texto;
                }
            }
            gravaComChaveUnica(nota.fieldByName("CHAVE_ACESSO_NFE").asString(), [this] { Grava(); });
            if (unidade)
                unidade->commit();
        } catch (const Abort&) {
            if (unidade)
                unidade->commit();
            mostraDetalheDivergenciaPendente();
            throw;
        } catch (...) {
            detalheDivergenciaPendente = 0;
            if (unidade) {
                try {
                    unidade->rollback();
                } catch (...) {
                    // a failed commit has already rolled back
                }
            }
            try {
                if (nota.active() && !nota.editing())
                    Altera();
            } catch (...) {
            }
            throw;
        }
    }
    // after the commit the invoice stays, whatever the steps that follow do (inside a caller's unit
    // their failures are the caller's)
    db::FollowUps seguimentos;
    if (nota.hasDatabase() && !nota.database().inTransaction())
        seguimentos.committed(QStringLiteral("A nota de entrada %1 (sequencial %2) foi gravada")
                                  .arg(nota.fieldByName("NOTA_ENTRADA").asString(),
                                       QString::number(qint64(nota.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat()))));
    seguimentos.run(QStringLiteral("exibição das divergências da nota"), [this] { mostraDetalheDivergenciaPendente(); });
    // the audit names a change that was written
    seguimentos.run(QStringLiteral("registro da alteração do número na auditoria"), [&] { gravaAuditoriaNumero(auditoria); });
    // a save that closed the invoice, or left it divergent, says so once it is kept
    const QString situacao = nota.fieldByName("SITUACAO").asString();
    if (!vNotaGeradaImportacaoXML && situacao != situacaoAntes && QStringList{"F", "D", "V"}.contains(situacao))
        ui::dialogs().information(avisoComandoNota(true, nota.fieldByName("NOTA_ENTRADA").asString(), situacao,
                                                   nota.fieldByName("DESCRICAO_SITUACAO").asString()));
    seguimentos.run(QStringLiteral("fechamento do editor"), [this] { close(); });
}

void TF_Nota_Entrada_Detalhe_Novo::B_NovoClick(QObject* Sender)
{
    if (MainTable && !notaSemConferenciaGravacao(MainTable->fieldByName("SITUACAO").asString())) {
        db::Query& nota = *MainTable;
        DBEdit1->setEnabled(true);
        DBEdtCNPJPessoa->setEnabled(true);
        DBEdtCNPJPessoa->setFocus();
        Edit1->clear();
        Edit1->clearEditText();
        if (nota.fieldByName("DATA_BAIXA_DIVERGENCIA").isNull() && b_conferir_nota->isEnabled()) {
            b_conferir_notaClick(b_conferir_nota);
            if (nota.fieldByName("SITUACAO").asString() == QLatin1String("D")) {
                if (!nota.editing())
                    nota.edit();
                throw Abort();   // the editor stays on the invoice with divergences
            }
        }
    }
    ativaDesativaTela(true);
    TF_DetailGrid2::B_NovoClick(Sender);
    QPalette p = DBEdit5->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
    DBEdit5->setPalette(p);
}

bool TF_Nota_Entrada_Detalhe_Novo::usaConsoleDivergencia()
{
    TF_Nota_Entrada_Novo* browse = formNotaEntrada();
    if (!browse || !browse->Q_NotaEntradaParametro.active())
        return false;
    const db::Field* f = browse->Q_NotaEntradaParametro.findField(QStringLiteral("UTILIZA_CONSOLE_DIVERGENCIA"));
    return f && f->asInteger() == 1;
}

void TF_Nota_Entrada_Detalhe_Novo::Verifica_Divergencia()
{
    if (!MainTable)
        return;
    db::Query& nota = *MainTable;
    if (nota.editing()) {
        Grava();
        Altera();
    }
    const double chave = nota.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat();
    const bool console = usaConsoleDivergencia();
    OpcoesAvaliacao opcoes;
    opcoes.importada = nota.fieldByName("IMPORTADA").asInteger() == 1;
    opcoes.modoImportacao = vNotaGeradaImportacaoXML;
    opcoes.usaConsole = console;
    opcoes.atualizaCustoMedio = [this] { atualizaDadosCustoMedioUnitario(); };
    const AvaliacaoDivergencias a = avaliaDivergencias(nota.database(), chave, opcoes);
    if (a.encontrouDivergencia)
        encontrouDivergencia = true;

    if (!nota.editing())
        nota.edit();
    nota.fieldByName("SITUACAO").setAsString(a.situacao.situacao);
    nota.fieldByName("DESCRICAO_SITUACAO").setAsString(a.situacao.descricao);
    auto reabreDivergencias = [&] {
        reabreListaGravacao(Q_Compra, chave);
        if (console) {
            reabreListaGravacao(Q_DivergenciaRecepcaoFisica, chave);
            reabreListaGravacao(Q_DivergenciaRecepcaoFisicaDet, chave);
        }
    };
    if (a.armaWebHooks) {
        reabreDivergencias();
        EstadoWebhookNota{Tipo_Operacao, EnviaWebHooks}.avaliacaoFechou();
    }
    if (V_Ressarcimento_Automatico != QLatin1String("N"))
        calculaRessarcimento();
    if (!a.armaWebHooks) {
        if (a.mostraDetalhe && F_Consulta_Divergencia_Detalhe_Novo) {
            detalheDivergenciaPendente = chave;
            if (!nota.database().inTransaction())
                mostraDetalheDivergenciaPendente();
        }
        reabreDivergencias();
    }
    const bool advertencias = nota.fieldByName("SITUACAO").asString() == QLatin1String("V");
    b_baixar->setEnabled(advertencias);
    b_reabrir->setEnabled(false);
    BaixarDivergncias1->setEnabled(advertencias);
    ReabrirDivergncias1->setEnabled(false);
}

void TF_Nota_Entrada_Detalhe_Novo::mostraDetalheDivergenciaPendente()
{
    const double chave = detalheDivergenciaPendente;
    detalheDivergenciaPendente = 0;
    if (chave == 0 || !F_Consulta_Divergencia_Detalhe_Novo)
        return;
    db::Query& detalhe = F_Consulta_Divergencia_Detalhe_Novo->Q_Compra();
    detalhe.close();
    if (db::Param* p = detalhe.findParam(QStringLiteral("sequencial_nota_entrada")))
        p->setAsFloat(chave);
    detalhe.open();
    if (!detalhe.isEmpty())
        F_Consulta_Divergencia_Detalhe_Novo->ShowModal();
}

void TF_Nota_Entrada_Detalhe_Novo::NotaEntradaAposGravar(bool exclusao)
{
    if (!MainTable)
        return;
    notaEntradaAposGravar(exclusao, {Tipo_Operacao, EnviaWebHooks}, MainTable->database(),
                          MainTable->fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat());
}

bool TF_Nota_Entrada_Detalhe_Novo::existemItensCompostosEstoque(double sequencialNotaEntrada)
{
    return inbound::existemItensCompostosEstoque(db::Database::named(QStringLiteral("Data_Base")), sequencialNotaEntrada);
}

bool TF_Nota_Entrada_Detalhe_Novo::validar_emissao_compra()
{
    return MainTable && inbound::validar_emissao_compra(*MainTable);
}

void TF_Nota_Entrada_Detalhe_Novo::verifica_conta_contabil(double codigo_empenho)
{
    if (!MainTable)
        return;
    const ContaContabilNota c = inbound::verifica_conta_contabil(*MainTable, codigo_empenho);
    if (c.controles) {
        b_objeto_custo->setEnabled(c.controles->botaoHabilitado);
        DBEdit24->setReadOnly(c.controles->somenteLeitura);
    }
}

QString TF_Nota_Entrada_Detalhe_Novo::retornaSituacaoNfe(double sequencialNotaEntrada)
{
    return inbound::retornaSituacaoNfe(db::Database::named(QStringLiteral("Data_Base")), sequencialNotaEntrada);
}

} // namespace kavro::inbound
