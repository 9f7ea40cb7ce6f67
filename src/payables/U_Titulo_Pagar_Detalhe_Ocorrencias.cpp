// The detail form's tab "Ocorrências": the history grid, adding and deleting occurrences through
// their dialog, the observation viewer and the title's reload after the database changed it.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/widgets/DBGrid.h"
#include "payables/DadosDetalheTitulo.h"
#include "payables/OcorrenciasTitulo.h"
#include "payables/RegrasTituloPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Ocorrencia.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/ui/EventGuard.h"

#include <QLayout>
#include <QToolButton>

namespace kavro::payables {

namespace {

// Counted from 0 in the setColumns list of montaOcorrencias, where 4 is DESCRICAO_OCORRENCIA. A
// column added or moved before it has to change this number too.
constexpr int kColunaDescricaoOcorrencia = 4;

double chaveTituloOcorr(db::Query* t)
{
    // 0 stands for a missing or closed title.
    return t && t->active() ? t->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat() : 0;
}

// A title without a write-off in edit, or one being inserted, is saved before a child row.
bool salvaAntesDaOcorrencia(db::Query& t, bool semBaixa)
{
    if (t.state() == db::DatasetState::Insert)
        return true;
    // With semBaixa false a title in edit counts even when it has a write-off date; both callers
    // here pass true.
    return t.state() == db::DatasetState::Edit && (!semBaixa || t.fieldByName(QStringLiteral("DATA_BAIXA")).isNull());
}

} // namespace

void TF_Titulo_Pagar_Detalhe::montaOcorrencias()
{
    // Key and screen are passed as functions and asked for when needed: the key follows the
    // current title, and the screen is null until the dialog is made further down.
    montaHistoricoOcorrencia(
        Q_HistoricoOcorrencia, Upd_HistoricoOcorrencia, [this] { return chaveTituloOcorr(titulos_->dataSet()); },
        [this]() -> ITelaTituloDetalhe* { return F_Titulo_Pagar_Detalhe_Ocorrencia ? &F_Titulo_Pagar_Detalhe_Ocorrencia->tela() : nullptr; });
    // Each posted occurrence renews the list form's audit text from the title as it stands then.
    Q_HistoricoOcorrencia.afterPost = [this](db::Query&) {
        if (db::Query* t = titulos_->dataSet(); lista && t && t->active())
            lista->Log_Kavro = textoAuditoriaAlteracao(*t);
    };
    Q_HistoricoCancelamento.afterOpen = [](db::Query& q) { formataHistoricoCancelamento(q); };

    // The dialog shares DS_HistoricoOcorrencia with the grid below, so both stand on the same row.
    // It gets the title as a function, never as a pointer to keep.
    F_Titulo_Pagar_Detalhe_Ocorrencia = std::make_unique<TF_Titulo_Pagar_Detalhe_Ocorrencia>(
        &DS_HistoricoOcorrencia, [this] { return titulos_->dataSet(); }, this);
    F_Titulo_Pagar_Detalhe_Ocorrencia->ensureCreated();

    // The tab and its layout come with the form and are needed here; the grid is added to them in
    // code.
    QWidget* aba = PageControl1->findChild<QWidget*>(QStringLiteral("TabSheet5"));
    auto* grade = new framework::TDBGrid;
    grade->setObjectName(QStringLiteral("DBGrid4"));
    // The grid is the model's parent, so the model is destroyed with it.
    auto* modelo = new db::DatasetModel(&DS_HistoricoOcorrencia, grade);
    modelo->setReadOnly(true);
    modelo->setColumns({{QStringLiteral("ID_HISTORICO_OCORRENCIA"), QStringLiteral("Id")},
                        {QStringLiteral("DATA"), QStringLiteral("Data")},
                        {QStringLiteral("USUARIO"), QStringLiteral("Usuário")},
                        {QStringLiteral("ID_OCORRENCIA_PAGAR"), QStringLiteral("Ocorrência")},
                        {QStringLiteral("DESCRICAO_OCORRENCIA"), QStringLiteral("Descrição")},
                        {QStringLiteral("COMPLEMENTO"), QStringLiteral("Complemento")},
                        {QStringLiteral("OBSERVACAO_MOSTRAR"), QStringLiteral("Observação")}});
    grade->setModel(modelo);
    grade->setReadOnly(true);
    aba->layout()->addWidget(grade);
    // A click on any column is reported, and DBGrid4CellClick decides which one matters.
    ui::connectGuarded(grade, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { DBGrid4CellClick(i.column()); });

    auto* adiciona = aba->findChild<QToolButton*>(QStringLiteral("b_add_ocorrencia"));
    auto* exclui = aba->findChild<QToolButton*>(QStringLiteral("b_del_ocorrencia"));
    if (adiciona)
        adiciona->setText(QStringLiteral("Adiciona"));
    if (exclui)
        exclui->setText(QStringLiteral("Exclui"));
    ui::connectGuarded(adiciona, &QToolButton::clicked, this, [this, adiciona] { b_add_ocorrenciaClick(adiciona); });
    ui::connectGuarded(exclui, &QToolButton::clicked, this, [this, exclui] { b_del_ocorrenciaClick(exclui); });
    // The menu items add the keys Insert and Ctrl+Delete and pass through the same click methods
    // as the buttons.
    itemMenuDoBotao(grade, "Adiciona2", QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert), adiciona,
                    [this](QObject* s) { b_add_ocorrenciaClick(s); });
    itemMenuDoBotao(grade, "Exclui2", QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), exclui,
                    [this](QObject* s) { b_del_ocorrenciaClick(s); });
}

void TF_Titulo_Pagar_Detalhe::reabreOcorrencias(double chave)
{
    reabre(Q_HistoricoOcorrencia, QStringLiteral("sequencial_titulo_pagar"), chave);
}

// In return mode a deleted occurrence waits in the cache and is written with the title, inside the
// title's unit of work; a rollback gives the cache its deletion back.
void TF_Titulo_Pagar_Detalhe::ocorrenciasAoGravar(bool exclusao)
{
    // The deletion of the title itself writes nothing here, nor does a cache without pending
    // changes.
    if (exclusao || !Q_HistoricoOcorrencia.active() || !Q_HistoricoOcorrencia.updatesPending())
        return;
    // The changes are written first, and the cache is then told to treat them as final only along
    // with the transaction, which is what lets a rollback restore them.
    Q_HistoricoOcorrencia.applyUpdates();
    Q_HistoricoOcorrencia.commitUpdatesWithTransaction();
}

void TF_Titulo_Pagar_Detalhe::b_add_ocorrenciaClick(QObject*)
{
    db::Query* t = titulos_->dataSet();
    if (!t || !t->active())
        return;
    // The title must be stored before a child row refers to it. A title in edit that already has a
    // write-off date is not saved.
    if (salvaAntesDaOcorrencia(*t, true)) {
        if (lista && lista->utiliza_devolucao == 1)
            Gravar(*t);
        else
            Grava();
        t->edit();
    }
    // The key is read after the save, so a title that was being inserted is taken with the key it
    // was stored under.
    reabreOcorrencias(chaveTituloOcorr(t));
    F_Titulo_Pagar_Detalhe_Ocorrencia->NovoRegistro(Q_HistoricoOcorrencia);
    // Saving the occurrence runs a procedure that may change the title in the database, so the
    // title is read again before it goes back to edit. The history is then reopened to match.
    recarregaTitulo();
    t->edit();
    reabreOcorrencias(chaveTituloOcorr(t));
}

void TF_Titulo_Pagar_Detalhe::b_del_ocorrenciaClick(QObject*)
{
    db::Query* t = titulos_->dataSet();
    if (!t || !t->active() || !Q_HistoricoOcorrencia.active() || Q_HistoricoOcorrencia.isEmpty())
        return;
    // The right to delete is checked before the title is saved, so a refusal leaves it unsaved.
    // These checks return nothing and can stop the method only by an exception.
    confereDireitoExclusaoOcorrencia(Q_HistoricoOcorrencia);
    // The added test leaves out a title being inserted, which the helper alone would accept.
    if (salvaAntesDaOcorrencia(*t, true) && t->state() == db::DatasetState::Edit) {
        if (lista && lista->utiliza_devolucao == 1)
            Gravar(*t);
        else
            Grava();
        t->edit();
    }
    confereOcorrenciaLogistica(Q_HistoricoOcorrencia);
    // In return mode the row just leaves the cache, and ocorrenciasAoGravar writes that with the
    // title. Otherwise the dialog deletes it at once.
    if (lista && lista->utiliza_devolucao == 1)
        Q_HistoricoOcorrencia.deleteRecord();
    else
        F_Titulo_Pagar_Detalhe_Ocorrencia->ExcluiRegistro(Q_HistoricoOcorrencia);
    recarregaTitulo();
    t->edit();
}

void TF_Titulo_Pagar_Detalhe::DBGrid4CellClick(int coluna)
{
    // The observation opens from the description column, though the text shown comes from
    // OBSERVACAO_MOSTRAR; an empty one opens nothing.
    if (coluna != kColunaDescricaoOcorrencia || !Q_HistoricoOcorrencia.active() || Q_HistoricoOcorrencia.isEmpty())
        return;
    const QString texto = Q_HistoricoOcorrencia.fieldByName(QStringLiteral("OBSERVACAO_MOSTRAR")).asString();
    if (texto.isEmpty())
        return;
    mostraObservacaoOcorrencia(texto, this);
    if (Q_HistoricoOcorrencia.state() == db::DatasetState::Browse)
        Q_HistoricoOcorrencia.edit();
}

void TF_Titulo_Pagar_Detalhe::recarregaTitulo()
{
    db::Query* t = titulos_->dataSet();
    if (!t)
        return;
    // What must follow a reload, successful or not: the cost lines, then the controls. With an
    // entry note's context open the controls are left as they are.
    const auto depois = [this, t] {
        linhasCusto();
        if (lista && lista->ITitulo_Pagar::contextoNota.aberta)
            return;
        for (const char* c : {"RG_Origem", "DBEdit20", "b_Empresa", "DBEdit15", "B_Especie", "DBEdit1", "DBDateEdit2", "DBDateEdit3",
                              "DBEdit4", "b_indice", "DBEdit7", "DBEdit2", "b_Fornecedor"})
            tela_.habilita(QLatin1String(c), false);
        const QString origemTitulo = t->active() ? t->fieldByName(QStringLiteral("ORIGEM")).asString() : QString();
        // Origins M, T and A show the entry note's tab and label. With the title closed the origin
        // is empty, so both are hidden.
        const bool comNota = origemTitulo == QLatin1String("M") || origemTitulo == QLatin1String("T") || origemTitulo == QLatin1String("A");
        tela_.mostra(QStringLiteral("Label32"), comNota);
        tela_.mostra(QStringLiteral("TabSheetNotaEntrada"), comNota);
    };
    // A failed reload still runs the control rules before the error goes on, so the form is not
    // left with the fields above open to editing.
    try {
        recarregaTituloDataset(*t, [this] {
            if (lista)
                lista->releValoresTitulo();
        });
    } catch (...) {
        depois();
        throw;
    }
    depois();
}

} // namespace kavro::payables
