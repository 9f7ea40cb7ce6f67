// The detail form's payment modalities: Q_Titulo_Modalidade with its events, Q_Total_Modalidade, the
// tab's buttons and the modality form they open.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "core/U_KAVRO_Sessao.h"
#include "framework/widgets/DBGrid.h"
#include "framework/forms/DetailGridSupport.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "payables/EncargosTituloPagar.h"
#include "payables/HistoricoPagamentoTitulo.h"
#include "payables/ModalidadeTitulo.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QAction>
#include <QScopeGuard>
#include <algorithm>
#include <QToolButton>

namespace kavro::payables {

namespace {

// 0 stands for "no title" and is bound as such by the queries that take this key.
double chaveTituloModalidades(db::Query* t)
{
    return t && t->active() ? t->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat() : 0;
}

// The editor of the modality form's Pagfor page of bank 237 bound to the field, focused when it can.
void focaCampoPagfor(TF_Titulo_Pagar_Detalhe_Modalidade* f, const QString& campo)
{
    // Data-aware editors share no widget base here, so all children of the page are walked and
    // tested by cast. A disabled or hidden match is passed over, which lets a later editor of the
    // same field take the focus.
    QWidget* pagina = f ? f->findChild<QWidget*>(QStringLiteral("TabBradesco")) : nullptr;
    if (!pagina)
        return;
    for (QWidget* w : pagina->findChildren<QWidget*>()) {
        auto* d = dynamic_cast<framework::DataAware*>(w);
        if (d && d->dataField().compare(campo, Qt::CaseInsensitive) == 0 && w->isEnabled() && w->isVisible()) {
            w->setFocus();
            return;
        }
    }
}

} // namespace

void TF_Titulo_Pagar_Detalhe::montaModalidades()
{
    // The queries are built first, then given their events, and the buttons and the form that work
    // on them come after.
    Q_Titulo_Modalidade.setObjectName(QStringLiteral("Q_Titulo_Modalidade"));
    Q_Total_Modalidade.setObjectName(QStringLiteral("Q_Total_Modalidade"));
    montaTituloModalidade(Q_Titulo_Modalidade, Upd_Titulo_Modalidade);
    montaTotalModalidade(Q_Total_Modalidade);
    Q_Titulo_Modalidade.afterOpen = [this](db::Query& q) { Q_Titulo_ModalidadeAfterOpen(q); };
    Q_Titulo_Modalidade.afterInsert = [this](db::Query& q) { Q_Titulo_ModalidadeAfterInsert(q); };
    Q_Titulo_Modalidade.beforePost = [this](db::Query& q) { Q_Titulo_ModalidadeBeforePost(q); };

    // Ties one click method to a button, to a menu item on that button and to the same item on the
    // grid. A button the form lacks is skipped along with its item.
    const auto liga = [this](const char* nome, void (TF_Titulo_Pagar_Detalhe::*clique)(QObject*)) {
        auto* b = findChild<QToolButton*>(QLatin1String(nome));
        if (!b)
            return;
        ui::connectGuarded(b, &QToolButton::clicked, this, [this, b, clique] { (this->*clique)(b); });
        auto* item = new QAction(b->text(), this);
        // The item takes the last character of the button's name: SpeedButton2 gives MenuItem2.
        // This suits one-digit names; a SpeedButton12 would also give MenuItem2.
        item->setObjectName(QStringLiteral("MenuItem") + QLatin1Char(nome[qstrlen(nome) - 1]));
        // The item isn't disabled together with the button, so it asks for the button's state when
        // triggered. Without the test the menu would get round the rule that disables
        // SpeedButton1.
        ui::connectGuarded(item, &QAction::triggered, this, [this, b, clique] {
            if (b->isEnabled())
                (this->*clique)(b);
        });
        b->addAction(item);
        // the grid's pop-up menu holds the same items
        if (auto* grade = findChild<framework::TDBGrid*>(QStringLiteral("DBGrid3"))) {
            grade->setContextMenuPolicy(Qt::ActionsContextMenu);
            grade->addAction(item);
        }
    };
    liga("SpeedButton1", &TF_Titulo_Pagar_Detalhe::SpeedButton1Click);
    liga("SpeedButton2", &TF_Titulo_Pagar_Detalhe::SpeedButton2Click);
    liga("SpeedButton3", &TF_Titulo_Pagar_Detalhe::SpeedButton3Click);
    // A double click on a row is the same as SpeedButton2 and obeys its enabled state.
    if (auto* grade = findChild<framework::TDBGrid*>(QStringLiteral("DBGrid3")))
        ui::connectGuarded(grade, &QAbstractItemView::doubleClicked, this, [this] {
            auto* b = findChild<QToolButton*>(QStringLiteral("SpeedButton2"));
            if (b && b->isEnabled())
                SpeedButton2Click(b);
        });
    // Made once and reused by the three buttons, which do nothing while modalidade_ is null.
    modalidade_.reset(framework::makeForm<TF_Titulo_Pagar_Detalhe_Modalidade>(this));
}

void TF_Titulo_Pagar_Detalhe::reabreModalidades()
{
    // Opening the query runs Q_Titulo_ModalidadeAfterOpen, so a call here also recomputes the
    // title's amounts and may save the title. The totals are reopened for the same key afterwards.
    const double chave = chaveTituloModalidades(titulos_->dataSet());
    Q_Titulo_Modalidade.close();
    Q_Titulo_Modalidade.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(chave);
    Q_Titulo_Modalidade.open();
    reabreTotalModalidade(Q_Total_Modalidade, chave);
}

// Runs at every open of the modalities and brings the title in line with them: it works out what
// they leave uncovered, writes or shows that amount, and sets the controls that depend on it.
void TF_Titulo_Pagar_Detalhe::Q_Titulo_ModalidadeAfterOpen(db::Query& q)
{
    // 1
    for (const char* c : {"valor", "valor_documento", "valor_receita_bruta_acumulada", "valor_honorario", "valor_outras_entidades"})
        if (db::Field* f = q.findField(QLatin1String(c)))
            f->displayFormat = QStringLiteral("##,###,##0.00");
    // Without an open title just the display formats are set; the amounts and the control rules
    // below need its row.
    db::Query* t = titulos_->dataSet();
    if (!t || !t->active())
        return;
    const double chave = chaveTituloModalidades(t);
    // 2, 3
    const double liquido = calculaValorLiquidoTitulo(*t);
    const double semModalidade = totalPagoSemModalidade(chave);
    abreHistoricoPagamento(Q_Baixa, chave, core::dataServidor().date());
    // 4, 5
    const auto total = [&q](const char* c) { return q.isEmpty() ? 0.0 : q.fieldByName(QLatin1String(c)).asFloat(); };
    // The two totals are columns of the modality rows themselves, so with no row they count as 0.
    const double descoberto = valorDescobertoModalidades(liquido, semModalidade, total("VALOR_TOTAL_LANCADO"), total("VALOR_TOTAL_REJEITADO"));
    // A new modality makes sense only while something is left to cover, and a closed entry note
    // forbids it even then.
    if (auto* adiciona = findChild<QToolButton*>(QStringLiteral("SpeedButton1")))
        adiciona->setEnabled(descoberto > 0 && v_nota_entrada_fechado != 1);
    // 6: the uncovered amount into the title
    if (t->fieldByName(QStringLiteral("DATA_BAIXA")).isNull() && (q.isEmpty() || liquido - semModalidade > 0)) {
        // With net 1000 and 200 paid without a modality, an empty list gives 800. With rows the
        // uncovered amount is taken instead, and a negative result becomes 0.
        const bool vazia = q.isEmpty();
        const double carteira = std::max(vazia ? liquido - semModalidade : descoberto, 0.0);
        // Three cases: a title in edit is written and may be saved, one not in edit has the
        // amounts put in its cached row, and one in edit on a consultation form is left untouched.
        if (somenteConsulta_ || !t->editing()) {
            // a title only looked at shows the amounts and stays as stored
            if (!t->editing()) {
                for (const auto& [campo, valor] : {std::pair{"VALOR_CARTEIRA", carteira}, std::pair{"VALOR_LIQUIDO", liquido}})
                    if (t->findField(QLatin1String(campo))) {
                        t->restoreCachedField(QLatin1String(campo), valor);
                        t->acceptCachedField(QLatin1String(campo));
                    }
            }
        } else {
            // The portfolio amount is set first, so the net value is recalculated over a title
            // that already holds it.
            t->fieldByName(QStringLiteral("VALOR_CARTEIRA")).setAsFloat(carteira);
            Calcula_Valor_Liquido(*t);
            // A title still being inserted gets the amounts but isn't saved here; only one already
            // stored is.
            if (t->state() == db::DatasetState::Edit) {
                const bool devolucao = lista && lista->utiliza_devolucao == 1;
                // The flag is raised just for a save made with no modality left. The guard lowers
                // it again however the save ends, so it can't leak into a later save.
                if (lista && vazia)
                    lista->v_atualiza_modalidade = 1;
                const auto zera = qScopeGuard([this] {
                    if (lista)
                        lista->v_atualiza_modalidade = 0;
                });
                // a save the title's rules refuse leaves the title in edit with the amounts and the
                // show goes on, so that the controls' rules that follow still apply
                try {
                    if (devolucao)
                        Gravar(*t);
                    else {
                        Grava();
                        t->edit();
                    }
                } catch (const Abort&) {
                } catch (const Error& e) {
                    // An Abort passes silently, while other errors are shown. None is thrown on,
                    // since that would skip the rule for the favoured party below.
                    ui::dialogs().error(e.message());
                } catch (const std::exception& e) {
                    ui::dialogs().error(QString::fromUtf8(e.what()));
                }
                // Gravar is not followed by an edit() above, and a failure may come between Grava
                // and its edit(), so the state is restored here for all paths.
                if (!t->editing())
                    t->edit();
            }
        }
    }
    // 7
    for (framework::TDBEdit* e : findChildren<framework::TDBEdit*>())
        if (e->dataField().compare(QLatin1String("CODIGO_FAVORECIDO"), Qt::CaseInsensitive) == 0) {
            // The favoured party can be changed only while the title has no modality. The buttons
            // inside the edit are set too, so that they follow the same rule.
            e->setEnabled(q.isEmpty());
            for (QToolButton* b : e->findChildren<QToolButton*>())
                b->setEnabled(q.isEmpty());
        }
}

void TF_Titulo_Pagar_Detalhe::Q_Titulo_ModalidadeAfterInsert(db::Query& q)
{
    db::Query* t = titulos_->dataSet();
    // If the defaults can't be filled in, the new row is cancelled before the error goes on, so no
    // half-filled modality stays in the dataset.
    try {
        const TituloDaModalidade titulo = t ? tituloDaModalidade(*t) : TituloDaModalidade{};
        // The callback refers to the local titulo, so it is valid only during this call.
        novaModalidade(q, titulo, [this, &titulo] { return reabreTotalModalidade(Q_Total_Modalidade, titulo.sequencial); });
    } catch (...) {
        q.cancel();
        throw;
    }
}

void TF_Titulo_Pagar_Detalhe::Q_Titulo_ModalidadeBeforePost(db::Query& q)
{
    db::Query* t = titulos_->dataSet();
    TF_Titulo_Pagar_Detalhe_Modalidade* f = F_Titulo_Pagar_Detalhe_Modalidade;
    const TituloDaModalidade titulo = t ? tituloDaModalidade(*t) : TituloDaModalidade{};
    ContextoGravacaoModalidade contexto;
    // Without the modality form the context keeps its default layout and has no bar-code grid to
    // copy into the row.
    if (f) {
        contexto.leiaute_pagfor = f->leiaute_pagfor;
        contexto.copiaGradeBoleto = [f] { f->SetaValorCampoBoleto(true); };
    }
    contexto.reabreTotais = [this, &titulo] { return reabreTotalModalidade(Q_Total_Modalidade, titulo.sequencial); };
    // A result means the row is refused. Its message is shown first, the focus then goes to the
    // field at fault, and the Abort stops the post without a second message.
    if (const ResultadoModalidade r = regrasAntesGravarModalidade(q, titulo, contexto)) {
        ui::Message m;
        m.kind = r->tipo;
        m.text = r->texto;
        ui::dialogs().show(m);
        if (!r->campoFoco.isEmpty())
            focaCampoPagfor(f, r->campoFoco);
        throw Abort();
    }
}

void TF_Titulo_Pagar_Detalhe::SpeedButton1Click(QObject* /*Sender*/)
{
    // Unlike SpeedButton2Click, this needs the title in edit, because the title is saved before
    // the modality is added.
    db::Query* t = titulos_->dataSet();
    if (!t || !t->editing() || !modalidade_)
        return;
    // The reopening happens at every exit, even when a save throws, so grid and amounts are
    // refreshed in each case.
    const auto reabre = qScopeGuard([this] { reabreModalidades(); });
    if (lista && lista->utiliza_devolucao == 1) {
        Gravar(*t);
        Q_Titulo_Modalidade.insert();
        modalidade_->ShowModal();
        // A row still in edit once the form has closed was not confirmed, so it is dropped.
        if (Q_Titulo_Modalidade.editing())
            Q_Titulo_Modalidade.cancel();
    } else {
        // The title is stored before the modality form opens, so the new row has a stored parent,
        // and it returns to edit at once.
        Grava();
        t->edit();
        modalidade_->NovoRegistro(Q_Titulo_Modalidade);
    }
    // This runs before the guard's reopening, so the after-open event finds the title in edit and
    // can write the amounts. With a closed note the title stays as it is.
    if (v_nota_entrada_fechado != 1 && !t->editing())
        t->edit();
}

void TF_Titulo_Pagar_Detalhe::SpeedButton2Click(QObject* /*Sender*/)
{
    // An open title is enough here; it needn't be in edit, so a modality can also be opened from a
    // title being viewed.
    db::Query* t = titulos_->dataSet();
    if (!t || !t->active() || !modalidade_ || Q_Titulo_Modalidade.isEmpty())
        return;
    const auto reabre = qScopeGuard([this] { reabreModalidades(); });
    const bool devolucao = lista && lista->utiliza_devolucao == 1;
    // Only a title being inserted must be saved first. One in edit already has its stored row.
    if (t->state() == db::DatasetState::Insert) {
        if (devolucao)
            Gravar(*t);
        else {
            Grava();
            t->edit();
        }
    }
    if (devolucao) {
        Q_Titulo_Modalidade.edit();
        modalidade_->ShowModal();
        if (Q_Titulo_Modalidade.editing())
            Q_Titulo_Modalidade.cancel();
    } else {
        modalidade_->AlteraRegistro(Q_Titulo_Modalidade);
    }
}

void TF_Titulo_Pagar_Detalhe::SpeedButton3Click(QObject* /*Sender*/)
{
    // Deleting never saves the title first: an existing modality row is the one condition. In
    // return mode the row is deleted directly, otherwise through the modality form.
    if (!modalidade_ || !Q_Titulo_Modalidade.active() || Q_Titulo_Modalidade.isEmpty())
        return;
    const auto reabre = qScopeGuard([this] { reabreModalidades(); });
    if (lista && lista->utiliza_devolucao == 1)
        framework::excluiEmTransacao(Q_Titulo_Modalidade, {}, [this] { Q_Titulo_Modalidade.cancelUpdates(); });
    else
        modalidade_->ExcluiRegistro(Q_Titulo_Modalidade);
}

} // namespace kavro::payables
