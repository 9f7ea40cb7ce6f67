/*
 * Builds and runs the dialog that records an occurrence against a title, plus a small read-only
 * viewer for its observation. The bound editors write straight into the history row; the
 * complement edit is unbound and reaches the row through its change signal, even when the code
 * sets its text. Leaving the occurrence code applies that occurrence's rules to row, title and
 * controls. Because the dialog is reused, FormShow undoes what the previous occurrence left on the
 * complement. Saving then runs a database procedure for the stored row, which is why the base
 * FormCreate comes before the commit hook.
 */
#include "payables/U_Titulo_Pagar_Detalhe_Ocorrencia.h"

#include "dbpackages/PKG_OCORRENCIA_PAGAR.h"
#include "framework/search/PesquisaCampo.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "framework/widgets/FramedForm.h"
#include "payables/OcorrenciasTitulo.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProcedures.h"
#include "platform/ui/EventGuard.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::payables {

namespace {

// Counted as QString::size() does, in UTF-16 units, so a character outside the basic plane takes
// two.
constexpr int kObservacaoMaximaOcorrencia = 1024;

// The catalogue kinds the user may use, as the search lists them (the keys are our own numbers).
framework::PesquisaCampo pesquisaOcorrenciaPagar()
{
    // This query is never opened; it just supplies the database for the permission call.
    db::Query q;
    const QList<double> permitidas = dbpackages::PKG_OCORRENCIA_PAGAR::OCORRENCIAS_PERMITIDAS(q.database());
    QStringList chaves;
    // Converted to an integer first, because a plain double would be written as 1e+06 for 1000000.
    for (double p : permitidas)
        chaves << QString::number(qlonglong(p));
    // With nothing permitted the condition becomes IN (NULL), which matches no row, while an empty
    // IN () would not be valid SQL.
    if (chaves.isEmpty())
        chaves << QStringLiteral("NULL");
    framework::PesquisaCampo p;
    p.sql = QStringLiteral("SELECT /*PRG #4044*/ O.DESCRICAO \"Descrição\", O.ID_OCORRENCIA_PAGAR \"Código\""
                           "  FROM KAVRO_FIN.OCORRENCIA_PAGAR O WHERE O.ID_OCORRENCIA_PAGAR IN (%1) ORDER BY O.DESCRICAO")
                .arg(chaves.join(QStringLiteral(", ")));
    // Counted from 1: the description is the first column of the SELECT and the code, which goes
    // back to the edit, the second.
    p.colunaResultado = 2;
    p.wordSearch = true;
    return p;
}

framework::TDBEdit* editorOcorrencia(QFormLayout* l, db::DataSource* fonte, const char* nome, const char* campo, const QString& rotulo)
{
    auto* e = new framework::TDBEdit;
    e->setObjectName(QLatin1String(nome));
    e->setDataSource(fonte);
    e->setDataField(QLatin1String(campo));
    // An empty label means the editor is put in no row and the caller must place it. The
    // constructor does so with the code and its description, which share one line.
    if (!rotulo.isEmpty())
        l->addRow(rotulo, e);
    return e;
}

} // namespace

TF_Titulo_Pagar_Detalhe_Ocorrencia::TF_Titulo_Pagar_Detalhe_Ocorrencia(db::DataSource* historico, std::function<db::Query*()> titulo,
                                                                       QWidget* parent)
    : framework::TF_DetailGrid2(parent), titulo_(std::move(titulo)), historico_(historico)
{
    setObjectName(QStringLiteral("F_Titulo_Pagar_Detalhe_Ocorrencia"));
    setWindowTitle(QStringLiteral("Detalhes Ocorrências"));
    MainTable = historico->dataSet();
    auto* campos = new QFormLayout(clientArea());
    AdrockDBDateTimeEdit1 = editorOcorrencia(campos, historico, "AdrockDBDateTimeEdit1", "DATA", QStringLiteral("Data"));
    auto* linha = new QHBoxLayout;
    DBEdit1 = editorOcorrencia(campos, historico, "DBEdit1", "ID_OCORRENCIA_PAGAR", QString());
    b_ocorrencia = new QToolButton;
    b_ocorrencia->setObjectName(QStringLiteral("b_ocorrencia"));
    b_ocorrencia->setText(QStringLiteral("..."));
    // Without focus of its own, the button can be clicked while the cursor is in DBEdit1, and the
    // click doesn't set off the edit's exit rules.
    b_ocorrencia->setFocusPolicy(Qt::NoFocus);
    DBEditDescricao = editorOcorrencia(campos, historico, "DBEditDescricao", "DESCRICAO_OCORRENCIA", QString());
    // The description follows from the code, so it can be neither typed nor reached by the
    // keyboard.
    DBEditDescricao->setReadOnly(true);
    DBEditDescricao->setFocusPolicy(Qt::NoFocus);
    linha->addWidget(DBEdit1);
    linha->addWidget(b_ocorrencia);
    linha->addWidget(DBEditDescricao, 1);
    campos->addRow(QStringLiteral("Ocorrência"), linha);
    AdrockMaskEdit1 = new QLineEdit;
    AdrockMaskEdit1->setObjectName(kEditComplemento);
    campos->addRow(QStringLiteral("Complemento"), AdrockMaskEdit1);
    DBMemo1 = new framework::TDBMemo;
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setDataSource(historico);
    DBMemo1->setDataField(QStringLiteral("OBSERVACAO"));
    campos->addRow(QStringLiteral("Observação"), DBMemo1);
    FirstTabField = AdrockDBDateTimeEdit1;

    ui::connectGuarded(DBMemo1, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = DBMemo1->toPlainText();
        // This test also ends the recursion: the setPlainText below fires the signal again, now
        // with 1024 characters, and that call returns here.
        if (t.size() <= kObservacaoMaximaOcorrencia)
            return;
        // A paste that makes 1030 characters loses the last 6. Replacing the text sends the cursor
        // to the start, so it is moved back to the end.
        DBMemo1->setPlainText(t.left(kObservacaoMaximaOcorrencia));
        DBMemo1->moveCursor(QTextCursor::End);
    });
    // every change of the complement's text goes into the row
    ui::connectGuarded(AdrockMaskEdit1, &QLineEdit::textChanged, this, [this](const QString& texto) {
        // Text set while the row is not in insert or edit stays on the screen and isn't written.
        db::Query* h = historico_->dataSet();
        if (!h || !h->active() || (h->state() != db::DatasetState::Insert && h->state() != db::DatasetState::Edit))
            return;
        // A mask on the edit, whatever its form, is taken as the date mask when its literals are
        // removed; without one the text goes through with an empty mask.
        const QString mascara = AdrockMaskEdit1->inputMask().isEmpty() ? QString() : kMascaraData;
        h->fieldByName(QStringLiteral("COMPLEMENTO")).setAsString(complementoDaMascara(texto, mascara));
    });
    DBEdit1->OnExit = [this](QObject*) { DBEdit1Exit(); };
    ui::connectGuarded(b_ocorrencia, &QToolButton::clicked, this, [this] { b_ocorrenciaClick(); });
    auto* f3 = new framework::TeclaPesquisa(DBEdit1, b_ocorrencia);
    // The key goes round the button, so the button's enabled state is tested here.
    f3->pesquisa = [this] {
        if (b_ocorrencia->isEnabled())
            b_ocorrenciaClick();
    };

    resize(520, 320);
}

TF_Titulo_Pagar_Detalhe_Ocorrencia::~TF_Titulo_Pagar_Detalhe_Ocorrencia() = default;

void TF_Titulo_Pagar_Detalhe_Ocorrencia::FormCreate(QObject* Sender)
{
    TF_DetailGrid2::FormCreate(Sender);
    // the save records what the occurrence does to the title, inside the save's unit of work
    OnCommit = [this](bool exclusao) {
        db::Query* h = historico_->dataSet();
        // A deletion, or a history with no row, has nothing to apply to the title.
        if (exclusao || !h || !h->active() || h->isEmpty())
            return;
        // The block uses the history's own database, so it belongs to the transaction that has
        // just written the row, and a failure here can undo both.
        db::Query bloco(h->database());
        bloco.sql() << "BEGIN KAVRO_FIN.PKG_OCORRENCIA_PAGAR.ATUALIZA_TITULO(:id); END;";
        bloco.paramByName(QStringLiteral("id")).setAsFloat(h->fieldByName(QStringLiteral("ID_HISTORICO_OCORRENCIA")).asFloat());
        bloco.execSql();
    };
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::FormShow(QObject* Sender)
{
    MainTable = historico_->dataSet();
    {
        // The signal is blocked because clearing the edit would otherwise write an empty
        // COMPLEMENTO into a row already in insert or edit.
        const QSignalBlocker calado(AdrockMaskEdit1);
        // The mask goes first; with one still set, clear() would leave its literals in the text.
        AdrockMaskEdit1->setInputMask(QString());
        AdrockMaskEdit1->clear();
    }
    // The last occurrence may have disabled or coloured the edit, so each showing starts from
    // enabled and white.
    AdrockMaskEdit1->setEnabled(true);
    tela_.colore(kEditComplemento, CorControle::Branco);
    AdrockDBDateTimeEdit1->setEnabled(false);
    TF_DetailGrid2::FormShow(Sender);
    // The date is disabled, so the cursor starts on the occurrence code.
    if (DBEdit1->isEnabled())
        DBEdit1->setFocus();
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::B_NovoClick(QObject* Sender)
{
    if (DBEdit1->isEnabled() && DBEdit1->isVisibleTo(this))
        DBEdit1->setFocus();
    TF_DetailGrid2::B_NovoClick(Sender);
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::DBEdit1Exit()
{
    db::Query* h = historico_->dataSet();
    // The title is asked for at each exit rather than kept, and both the function and its answer
    // may be empty.
    db::Query* t = titulo_ ? titulo_() : nullptr;
    if (!h || !h->active() || !t)
        return;
    // The rules set the complement through the callback, and that setText fires the change signal,
    // which carries the text into COMPLEMENTO.
    ocorrenciaExit(*h, *t, tela_, [this](const QString& texto) { AdrockMaskEdit1->setText(texto); });
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::b_ocorrenciaClick() { framework::pesquisaCampo(DBEdit1, pesquisaOcorrenciaPagar()); }

void mostraObservacaoOcorrencia(const QString& texto, QWidget* parent)
{
    // The viewer lives on the stack and goes away when ShowModal returns; the memo becomes its
    // child through the layout.
    framework::FramedForm viewer(framework::FrameGeneration::First, parent);
    viewer.setObjectName(QStringLiteral("F_Titulo_Pagar_Ocorrencia"));
    viewer.setWindowTitle(QStringLiteral("Observação"));
    auto* l = new QVBoxLayout(viewer.clientArea());
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(QStringLiteral("mObservacao"));
    memo->setReadOnly(true);
    memo->clear();
    memo->setPlainText(texto);
    l->addWidget(memo);
    viewer.ShowModal();
}

} // namespace kavro::payables
