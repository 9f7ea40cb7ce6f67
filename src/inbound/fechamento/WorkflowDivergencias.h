#pragma once
// How an invoice's divergences are written off: directly, or through an approval workflow whose
// newest request decides the editor's state; the pre-checks of a write-off; the hand-over of the
// divergences to the purchase-divergence console for analysis and its undoing. The editor walks its
// controls and applies what these rules answer.
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace kavro::inbound {

// FORMA_BAIXAR_DIVERGENCIA of the company: 0 writes off directly, any other value through the workflow.
int formaBaixarDivergencia(double codigoEmpresa);

// The workflow rows of an invoice as qryWorkflow shows them: DATA, USUARIO, SITUACAO as text
// ("Reprovado", "Aprovado", "Vistado", "Pendente") and JUSTIFICATIVA, newest first (date, then id),
// parameter :sequencial_nota_entrada.
QString sqlWorkflow();
// SITUACAO of the newest row, trimmed; nullopt without rows.
std::optional<QString> situacaoWorkflow(double sequencialNota);

enum class AcaoWorkflow {
    Direta,                  // direct write-off layout; no request
    NotaFechada,             // workflow layout on a locked invoice: b_reabrir disabled
    Bloqueia,                // a pending or endorsed request locks the invoice
    Mantem,                  // approved (or any other text): nothing changes
    Libera,                  // rejected, or no request: the invoice is released
};

// The editor's state of the workflow (verificaWorkflow).
struct TelaWorkflow {
    AcaoWorkflow acao = AcaoWorkflow::Direta;
    int leftProtocolo = 510;          // btnProtocolo
    bool reabrirVisivel = false;      // b_reabrir
    std::optional<bool> reabrirHabilitado = false;   // unset: as it is
    bool painelBaixaVisivel = true;   // Panel36
    bool painelWorkflowVisivel = false;   // pnlWorkflow, with qryWorkflow reopened
    // the pop-up menu items "Fechar Nota", "Baixar Divergências", "Reabrir Divergências"; unset: as they are
    std::optional<bool> menuFechar, menuBaixar, menuReabrir;
};
// forma: the company's FORMA_BAIXAR_DIVERGENCIA; notaFechada: b_conferir_nota reads "&Reabrir Nota";
// situacao: the newest request's, nullopt without one.
TelaWorkflow telaWorkflow(int forma, bool notaFechada, const std::optional<QString>& situacao);

// What a control becomes when the workflow locks or releases the invoice.
struct EstadoControleWorkflow {
    bool habilitado = true;
    bool corMenu = false;             // clMenu; else the window colour
};
// Locking: speed buttons stay enabled only for B_Novo, B_Grava and B_Sair; of the large buttons only
// b_reabrir; every data-aware or plain edit, combo, memo, radio group and date edit is disabled
// (clMenu where it has a colour).
bool speedButtonHabilitadoNoBloqueio(const QString& nome);
bool botaoHabilitadoNoBloqueio(const QString& nome);
// Releasing a data-aware edit bound to `campo`: nullopt keeps its state.
std::optional<EstadoControleWorkflow> dbEditNaLiberacao(const QString& campo, bool inserindo);
// Releasing a data-aware date edit bound to `campo`: nullopt keeps its state.
std::optional<EstadoControleWorkflow> dbDateEditNaLiberacao(const QString& campo, bool inserindo);
// Releasing the large buttons: b_reabrir disabled; b_baixar only for "D", or "V" while not inserting.
bool botaoHabilitadoNaLiberacao(const QString& nome, const QString& situacaoNota, bool inserindo);

// What the write-off checks need of the editor.
struct EditorAdvertencia {
    double sequencialNota = 0;
    // The justification dialog ("Informe uma Justificativa..."): the text, or nullopt when cancelled.
    std::function<std::optional<QString>()> pedeJustificativa;
    // JUSTIFICATIVA_BAIXA_DIVERGEN of the row.
    std::function<void(const QString&)> gravaJustificativa;
    // The row is being edited or inserted: Grava, then edit state again.
    std::function<void()> gravaSeEditando;
};

// The workflow request (verificaAdvertencia): the divergences validated again; any obligatory row
// refuses (information box, abort); with warnings the justification is asked and, when given, a
// pending request recorded on its own. Answers whether a request was made.
bool verificaAdvertencia(const EditorAdvertencia& editor);
// The direct write-off's pre-check: any obligatory divergence refuses (information box, abort).
void verificaAdvertenciaObrigatoria(double sequencialNota);
// Runs VALIDAR_NOTA for the invoice.
void validaNota(double sequencialNota);

// The hand-over to analysis by the button's caption ("Enviar para Análise" / "Desfazer Envio"): asks,
// writes at once, and answers the button's next caption. A No aborts; undoing is refused (error box,
// abort) while a divergence is no longer pending. The undo leaves SITUACAO_ANTERIOR Null.
QString enviaAnalise(const QString& caption, double sequencialNota);

inline const QString kCaptionEnviarAnalise = QStringLiteral("Enviar para Análise");
inline const QString kCaptionDesfazerEnvio = QStringLiteral("Desfazer Envio");

} // namespace kavro::inbound
