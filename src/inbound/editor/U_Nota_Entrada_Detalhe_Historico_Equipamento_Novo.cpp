/*
 * Edits one equipment-history row and accepts only an asset that has a posting in the current
 * invoice. The button opens a search that leaves the picked code in DBEdit4. Leaving that field
 * runs DBEdit4Exit, which looks the code up again and fills the row's asset fields from the
 * result. Both paths take the invoice key from the shared contextoEditorNota(), so the invoice
 * editor must have published its dataset there first.
 */
#include "inbound/editor/U_Nota_Entrada_Detalhe_Historico_Equipamento_Novo.h"

#include "framework/search/PesquisaCampo.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/custos/HistoricoEquipamento.h"
#include "inbound/nota/ContextoEditorNota.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QFormLayout>
#include <QTextCursor>
#include <QToolButton>

namespace kavro::inbound {

namespace {

using Tipo = framework::CampoSimples::Tipo;

// Gives 0 when no invoice dataset is published or it lacks the key column, so the search and the
// look-up then run for invoice 0 instead of failing.
double notaDoHistorico()
{
    const db::Query* nota = contextoEditorNota().Q_Nota_Entrada;
    const db::Field* f = nota ? nota->findField(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")) : nullptr;
    return f ? f->asFloat() : 0;
}

} // namespace

TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo(QWidget* parent)
    : DialogoEdicaoSimples(QLatin1String(nomeFormulario), QStringLiteral("Detalhes Histórico do Equipamento"),
                           {{QStringLiteral("DBEdit4"), QStringLiteral("CODIGO_BEM"), QStringLiteral("Bem"), Tipo::Numero}}, parent)
{
    DBEdit4 = findChild<framework::TDBEdit*>(QStringLiteral("DBEdit4"));
    b_equipamento = botaoAoLado(0, QStringLiteral("b_equipamento"));
    DBText5 = new framework::TDBText(clientArea());
    DBText5->setObjectName(QStringLiteral("DBText5"));
    DBText5->setDataSource(&fonte());
    DBText5->setDataField(QStringLiteral("DESCRICAO"));
    layoutCampos()->addRow(QString(), DBText5);
    DBMemo1 = new framework::TDBMemo(clientArea());
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setDataSource(&fonte());
    DBMemo1->setDataField(QStringLiteral("OBSERVACOES"));
    layoutCampos()->addRow(QStringLiteral("Observações"), DBMemo1);
    // Cuts the notes on every change, typed or pasted: 600 pasted characters leave the first 512.
    // setPlainText fires textChanged again, but the text then has exactly 512 characters and the
    // nested call stops at the test. It also sends the cursor to the start, hence the move to the
    // end.
    QObject::connect(DBMemo1, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = DBMemo1->toPlainText();
        if (t.size() > kLimiteObservacoes) {
            DBMemo1->setPlainText(t.left(kLimiteObservacoes));
            DBMemo1->moveCursor(QTextCursor::End);
        }
    });

    ui::connectGuarded(b_equipamento, &QToolButton::clicked, this, [this] { b_equipamentoClick(b_equipamento); });
    new framework::TeclaPesquisa(DBEdit4, b_equipamento, true);
    DBEdit4->OnExit = [this](QObject* s) { DBEdit4Exit(s); };
}

void TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::FormCreate(QObject* Sender)
{
    FirstTabField = DBEdit4;
    TF_DetailGrid2::FormCreate(Sender);
}

void TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::b_equipamentoClick(QObject*)
{
    framework::PesquisaCampo p;
    p.sql = sqlPesquisaBemNota();
    p.colunaResultado = 1;
    p.wordSearch = true;
    const double nota = notaDoHistorico();
    // The lambda holds a copy of the number read at the click.
    p.vincula = [nota](db::Query& q) { q.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(nota); };
    framework::pesquisaCampo(DBEdit4, p);
}

void TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::DBEdit4Exit(QObject*)
{
    if (!MainTable)
        return;
    db::Query& t = *MainTable;
    // The result is read by position: 0 is the code, 1 ID_BEM, 2 DESCRICAO. An empty list means
    // the asset was not found.
    const QVariantList bem = leBemNota(notaDoHistorico(), t.fieldByName(QStringLiteral("CODIGO_BEM")).value());
    if (bem.isEmpty()) {
        ui::dialogs().information(QStringLiteral("Bem Inválido! Não existe lançamento para o mesmo nesta nota !"));
        // Focus goes back before Abort is thrown, because the throw ends the exit here and the row
        // keeps its old ID_BEM and DESCRICAO.
        DBEdit4->setFocus();
        throw Abort();
    }
    if (!t.editing())
        t.edit();
    t.fieldByName(QStringLiteral("CODIGO_BEM")).setValue(bem.at(0));
    t.fieldByName(QStringLiteral("ID_BEM")).setValue(bem.at(1));
    t.fieldByName(QStringLiteral("DESCRICAO")).setValue(bem.at(2));
}

std::unique_ptr<INota_Entrada_Detalhe_Historico_Equipamento_Novo> criaNota_Entrada_Detalhe_Historico_Equipamento_Novo(QWidget* parent)
{
    return std::make_unique<TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo>(parent);
}

} // namespace kavro::inbound
