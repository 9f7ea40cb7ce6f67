/*
 * Decides whether an invoice's divergences are written off directly or through approval requests,
 * and what the editor may do meanwhile. The company's setting, the closed state and the text of
 * the newest request go into telaWorkflow, which answers a plain layout; no control is touched
 * here. The write-off checks first have the database validate the invoice and only then query its
 * divergence rows. Refusals show a box and throw Abort, and writes go through transactions of
 * their own on the shared connection.
 */
#include "inbound/fechamento/WorkflowDivergencias.h"

#include "core/U_KAVRO_Sessao.h"
#include "inbound/nota/GravacaoNotaEntrada.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

namespace kavro::inbound {

namespace {

const char* const kBaseWorkflow = "Data_Base";

// Tests existence only: the row's SITUACAO is not looked at, so a row of that type counts whatever
// its state. The callers pass "O" for obligatory divergences and "A" for warnings.
bool temDivergenciaTipo(double sequencialNota, const char* tipo)
{
    db::Query q(QString::fromLatin1(kBaseWorkflow));
    q.sql() << "SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA"
            << " WHERE SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada AND TIPO = :tipo";
    q.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(sequencialNota);
    q.paramByName(QStringLiteral("tipo")).setAsString(QString::fromLatin1(tipo));
    q.open();
    return !q.eof();
}

void executaWorkflow(db::Query& q)
{
    db::inTransaction(q.database(), [&q] { q.execSql(); });
}

} // namespace

int formaBaixarDivergencia(double codigoEmpresa)
{
    db::Query q(QString::fromLatin1(kBaseWorkflow));
    q.sql() << "select FORMA_BAIXAR_DIVERGENCIA"
            << " from KAVRO_MAT.NOTA_ENTRADA_PARAMETROS "
            << "where CODIGO_EMPRESA =:codigo_empresa";
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
    q.open();
    // A company without a parameter row answers 0 and so gets the direct write-off.
    return q.eof() ? 0 : q.fieldByName(QStringLiteral("FORMA_BAIXAR_DIVERGENCIA")).asInteger();
}

// The CASE folds any code other than R, A and V, a null included, into "Pendente"; that is how the
// 'P' inserted by verificaAdvertencia is shown. telaWorkflow compares with these exact words, so
// changing one here changes the layout chosen there. The id breaks ties between requests of the
// same date.
QString sqlWorkflow()
{
    // newest first: the newest request decides the screen on every backend
    return QStringLiteral(
        "SELECT W.DATA, W.USUARIO,"
        "       CASE W.SITUACAO WHEN 'R' THEN 'Reprovado' WHEN 'A' THEN 'Aprovado' WHEN 'V' THEN 'Vistado'"
        "            ELSE 'Pendente' END SITUACAO,"
        "       W.JUSTIFICATIVA"
        "  FROM KAVRO_MAT.APROVACAO_DIVERGENCIA_WORKFLOW W"
        " WHERE W.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada"
        " ORDER BY W.DATA DESC, W.ID_APROVACAO_DIVERG_WORKFLOW DESC");
}

std::optional<QString> situacaoWorkflow(double sequencialNota)
{
    db::Query q(QString::fromLatin1(kBaseWorkflow));
    q.sql() << sqlWorkflow();
    q.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(sequencialNota);
    q.open();
    if (q.eof())
        return std::nullopt;
    // Trimmed because blanks around the text would defeat the exact comparisons in telaWorkflow.
    return q.fieldByName(QStringLiteral("SITUACAO")).asString().trimmed();
}

// The order of the tests is the rule: the company's setting first, then the closed invoice, then
// the request. With forma 1, an open invoice and "Vistado" the answer is Bloqueia; with forma 0
// the other two arguments have no effect.
TelaWorkflow telaWorkflow(int forma, bool notaFechada, const std::optional<QString>& situacao)
{
    TelaWorkflow t;
    if (forma == 0) {
        t.acao = AcaoWorkflow::Direta;
        t.menuReabrir = false;
        return t;
    }
    t.leftProtocolo = 646;
    t.reabrirVisivel = true;
    t.painelBaixaVisivel = false;
    t.painelWorkflowVisivel = true;
    // A closed invoice outranks its request: even a "Pendente" one ends here, with b_reabrir
    // disabled by the default and the three menu items left unset.
    if (notaFechada) {
        t.acao = AcaoWorkflow::NotaFechada;
        return t;
    }
    if (situacao && (*situacao == QLatin1String("Pendente") || *situacao == QLatin1String("Vistado"))) {
        t.acao = AcaoWorkflow::Bloqueia;
        t.reabrirHabilitado = true;
        t.menuFechar = false;
        t.menuBaixar = false;
        t.menuReabrir = true;
        return t;
    }
    // "Pendente" and "Vistado" have already returned, so this takes "Aprovado" and unknown texts.
    // The reset is needed because the default is false, which would disable b_reabrir instead of
    // leaving it as it is.
    if (situacao && *situacao != QLatin1String("Reprovado")) {
        t.acao = AcaoWorkflow::Mantem;
        t.reabrirHabilitado.reset();
        return t;
    }
    // Reached with "Reprovado" or without a request, so a rejected invoice can be worked on and
    // submitted again. reabrirHabilitado keeps its default false.
    t.acao = AcaoWorkflow::Libera;
    t.menuFechar = true;
    t.menuBaixar = true;
    t.menuReabrir = false;
    return t;
}

bool speedButtonHabilitadoNoBloqueio(const QString& nome)
{
    return nome == QLatin1String("B_Novo") || nome == QLatin1String("B_Grava") || nome == QLatin1String("B_Sair");
}

bool botaoHabilitadoNoBloqueio(const QString& nome) { return nome == QLatin1String("b_reabrir"); }

std::optional<EstadoControleWorkflow> dbEditNaLiberacao(const QString& campo, bool inserindo)
{
    const QString c = campo.toUpper();
    static const QStringList desabilitados = {QStringLiteral("NOTA_ENTRADA"), QStringLiteral("DOCUMENTO"),
                                              QStringLiteral("NUMERO_COMPLEMENTO"), QStringLiteral("ID_PROPRIEDADE_RURAL"),
                                              QStringLiteral("ESPECIE"), QStringLiteral("SERIE")};
    static const QStringList mantidos = {QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"),
                                         QStringLiteral("FRETE"), QStringLiteral("CODIGO_INDICE"),
                                         QStringLiteral("CGC_FORNECEDOR"), QStringLiteral("CODIGO_FORNECEDOR"),
                                         QStringLiteral("SUBSTITUICAO_ICMS")};
    // Must come before the lists: both supplier fields are also in `mantidos`. While inserting,
    // CGC_FORNECEDOR is enabled here; while editing, it falls through and keeps its state.
    if (inserindo && (c == QLatin1String("CGC_FORNECEDOR") || c == QLatin1String("CODIGO_FORNECEDOR")))
        return EstadoControleWorkflow{true, false};
    if (desabilitados.contains(c))
        return EstadoControleWorkflow{false, false};
    if (mantidos.contains(c))
        return std::nullopt;
    return EstadoControleWorkflow{true, false};
}

std::optional<EstadoControleWorkflow> dbDateEditNaLiberacao(const QString& campo, bool inserindo)
{
    const QString c = campo.toUpper();
    if (c != QLatin1String("DATA_ENTRADA") && c != QLatin1String("DATA_EMISSAO"))
        return std::nullopt;
    // Unlike the edits above, a disabled date takes the menu colour.
    return inserindo ? EstadoControleWorkflow{true, false} : EstadoControleWorkflow{false, true};
}

bool botaoHabilitadoNaLiberacao(const QString& nome, const QString& situacaoNota, bool inserindo)
{
    if (nome == QLatin1String("b_reabrir"))
        return false;
    if (nome == QLatin1String("b_baixar"))
        return situacaoNota == QLatin1String("D") || (situacaoNota == QLatin1String("V") && !inserindo);
    return true;
}

// Runs an anonymous PL/SQL block in its own transaction, so the procedure has finished before the
// callers query the divergence rows.
void validaNota(double sequencialNota)
{
    db::Query q(QString::fromLatin1(kBaseWorkflow));
    q.sql() << "BEGIN" << " KAVRO_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA(:SEQUENCIAL_NOTA);" << "END;";
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA")).setAsFloat(sequencialNota);
    executaWorkflow(q);
}

// False has two meanings the caller cannot tell apart: there were no warnings, or the user
// cancelled the justification. pedeJustificativa and gravaJustificativa are called without a test
// and must be set; only gravaSeEditando may be empty.
bool verificaAdvertencia(const EditorAdvertencia& editor)
{
    validaNota(editor.sequencialNota);
    if (temDivergenciaTipo(editor.sequencialNota, "O")) {
        ui::dialogs().information(
            QStringLiteral("Para baixar divergências pelo workflow é necessário resolver todas as divergências do tipo \"Obrigatório!\""));
        throw Abort();
    }
    if (!temDivergenciaTipo(editor.sequencialNota, "A"))
        return false;
    const std::optional<QString> justificativa = editor.pedeJustificativa();
    // Only a cancelled dialog stops here; an empty text is still a justification and goes on to
    // the request.
    if (!justificativa)
        return false;
    // Keeps the first 250 characters, so a text of 300 loses its last 50. The text goes to the
    // editor's row, as the INSERT below does not fill the request's own JUSTIFICATIVA.
    editor.gravaJustificativa(justificativa->left(250));
    db::Query q(QString::fromLatin1(kBaseWorkflow));
    // The new row is pending and carries the server's time, so it normally sorts first in
    // sqlWorkflow and makes telaWorkflow answer Bloqueia for an open invoice.
    q.sql() << "INSERT INTO KAVRO_MAT.APROVACAO_DIVERGENCIA_WORKFLOW"
            << "  (ID_APROVACAO_DIVERG_WORKFLOW, SEQUENCIAL_NOTA_ENTRADA, DATA, USUARIO, SITUACAO)"
            << " VALUES (:id, :sequencial_nota_entrada, :data, :usuario, 'P')";
    q.paramByName(QStringLiteral("id")).setAsFloat(core::proximoValorSequencia(QStringLiteral("kavro_mat.sq_aprovacao_diverg_workflow")));
    q.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(editor.sequencialNota);
    q.paramByName(QStringLiteral("data")).setAsDateTime(core::dataServidor());
    q.paramByName(QStringLiteral("usuario")).setAsString(core::usuarioAtual());
    executaWorkflow(q);
    if (editor.gravaSeEditando)
        editor.gravaSeEditando();
    return true;
}

// Warnings pass here without a question; only the obligatory rows stop the direct write-off.
void verificaAdvertenciaObrigatoria(double sequencialNota)
{
    validaNota(sequencialNota);
    if (temDivergenciaTipo(sequencialNota, "O")) {
        ui::dialogs().information(QStringLiteral("É necessário resolver todas as divergências do tipo \"Obrigatório!\""));
        throw Abort();
    }
}

// The caption serves as the state: the exact text of kCaptionEnviarAnalise sends, and any other
// text is taken as the undo. The new caption is returned only after the write, so an exception
// leaves the caller with the old one.
QString enviaAnalise(const QString& caption, double sequencialNota)
{
    const db::Database base = db::Database::named(QString::fromLatin1(kBaseWorkflow));
    if (caption == kCaptionEnviarAnalise) {
        if (!ui::dialogs().ask(QStringLiteral("Confirma o envio das divergências da Nota Fiscal de Entrada para Análise?")))
            throw Abort();
        db::inTransaction(base, [&] { enviaNotaAnaliseDivergencias(base, sequencialNota); });
        return kCaptionDesfazerEnvio;
    }
    if (!ui::dialogs().ask(QStringLiteral("Deseja \"desfazer\" o envio das divergências da Nota Fiscal de Entrada para Análise?")))
        throw Abort();
    // One divergence past 'P' is enough to refuse the undo. A null SITUACAO does not match `<>` in
    // SQL and so does not block it.
    db::Query resolvidas(QString::fromLatin1(kBaseWorkflow));
    resolvidas.sql() << "SELECT 1 " << "FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA"
                     << " WHERE SEQUENCIAL_NOTA_ENTRADA = :SequencialNotaEntrada" << " AND SITUACAO <> 'P'";
    resolvidas.paramByName(QStringLiteral("SequencialNotaEntrada")).setAsFloat(sequencialNota);
    resolvidas.open();
    if (!resolvidas.eof()) {
        ui::dialogs().error(QStringLiteral(
            "É necessário desfazer a Resolução no Console de Divergências Compras Suprimentos antes de Desfazer o Envio!"));
        throw Abort();
    }
    db::inTransaction(base, [&] { desfazEnvioNotaAnaliseDivergencias(base, sequencialNota); });
    return kCaptionEnviarAnalise;
}

} // namespace kavro::inbound
