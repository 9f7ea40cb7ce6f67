/*
 * Runs the lookup behind a code edit. A PesquisaCampo value says what to search; abrePesquisa
 * sends it to one of the shared dialogs, and pesquisaCampo writes the answer into the edit's
 * dataset field. The button click and F3 meet in one handler, because TeclaPesquisa normally
 * triggers the button instead of searching itself. The dialogs must exist before a search,
 * otherwise it throws.
 */
#include "framework/search/PesquisaCampo.h"

#include "framework/search/C_PesquisaGlobal.h"
#include "framework/search/C_PesquisaGlobal2.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/EventGuard.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

namespace kavro::framework {

// The edit is the parent, so the filter dies with it. The button is only borrowed and is
// dereferenced on F3, so it must live as long as the edit.
TeclaPesquisa::TeclaPesquisa(QWidget* edit, QAbstractButton* botao, bool sempre)
    : QObject(edit), botao_(botao), sempre_(sempre)
{
    edit->installEventFilter(this);
}

bool TeclaPesquisa::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F3 && (qualquerModificador || k->modifiers() == Qt::NoModifier)) {
            // `permite`, when set, overrides both `sempre_` and the button's state: if it answers
            // false, F3 does nothing even with the button enabled.
            if (permite ? permite() : (sempre_ || botao_->isEnabled())) {
                if (pesquisa)
                    ui::guard([&] { pesquisa(); });
                else if (botao_->isEnabled())
                    botao_->click();
                else
                    emit botao_->clicked(false);   // a disabled button ignores click()
            }
            // F3 is consumed even when the search was not permitted, so the edit never handles it.
            return true;
        }
    }
    return QObject::eventFilter(o, e);
}

namespace {

QVariant abrePesquisaGlobalCampo(const PesquisaCampo& p)
{
    TF_PesquisaGlobal* f = p.instancia ? p.instancia : F_PesquisaGlobal;
    if (!f)
        throw Error(QStringLiteral("A pesquisa não está disponível."));
    // Closed before its SQL is replaced; the binder comes after, since it fills the parameters of
    // the new text.
    f->Query.close();
    f->Query.sql() = QStringList{p.sql};
    f->ResultField = p.colunaResultado;
    f->WordSearch = p.wordSearch;
    if (p.vincula)
        p.vincula(f->Query);
    const int larguraAnterior = f->width();
    if (p.largura > 0)
        f->resize(p.largura, f->height());
    // Restores the width on every exit, including an exception from Open, because the dialog is
    // shared between callers.
    struct RestauraLargura {
        TF_PesquisaGlobal* f;
        int largura;
        bool muda;
        ~RestauraLargura()
        {
            if (muda)
                f->resize(largura, f->height());
        }
    } restaura{f, larguraAnterior, p.largura > 0};
    return f->Open();
}

} // namespace

PesquisaCampo pesquisaContendo(const QString& sql, int resultado, int padrao, std::function<void(db::Query&)> vincula)
{
    PesquisaCampo p;
    p.dialogo = PesquisaCampo::Dialogo::Global2;
    p.sql = sql;
    p.colunaResultado = resultado;
    p.campoPadrao = padrao;
    p.operadorPadrao = 1;
    p.vincula = std::move(vincula);
    return p;
}

QVariant abrePesquisa(const PesquisaCampo& p)
{
    // Only the second and fifth dialogs use this; the first reads `wordSearch` instead.
    const pgStyle estilo = p.palavra ? pgWordSearch : pgSingle;
    switch (p.dialogo) {
    case PesquisaCampo::Dialogo::Global:
        return abrePesquisaGlobalCampo(p);
    case PesquisaCampo::Dialogo::Global2:
        if (!F_PesquisaGlobal2)
            throw Error(QStringLiteral("A pesquisa não está disponível."));
        if (p.vincula)
            return F_PesquisaGlobal2->Open(p.sql, p.colunaResultado, p.campoPadrao, p.operadorPadrao, estilo, p.vincula);
        return F_PesquisaGlobal2->Open(p.sql, p.colunaResultado, p.campoPadrao, p.operadorPadrao, estilo);
    case PesquisaCampo::Dialogo::Global5:
        if (!F_PesquisaGlobal5)
            throw Error(QStringLiteral("A pesquisa não está disponível."));
        if (p.vincula)
            return F_PesquisaGlobal5->Open(p.sql, p.colunaResultado, p.campoPadrao, p.operadorPadrao, estilo, QString(), p.vincula);
        return F_PesquisaGlobal5->Open(p.sql, p.colunaResultado, p.campoPadrao, p.operadorPadrao, estilo);
    }
    return {};
}

bool pesquisaCampo(TDBEdit* edit, const PesquisaCampo& pesquisa)
{
    edit->setFocus();
    const QVariant escolhido = abrePesquisa(pesquisa);
    // A cancelled search stops here, before the dataset is put into edit.
    if (escolhido.isNull())
        return false;
    db::DataSource* fonte = edit->dataSource();
    db::Query* tabela = fonte ? fonte->dataSet() : nullptr;
    if (!tabela)
        return false;
    if (!tabela->editing())
        tabela->edit();
    tabela->fieldByName(edit->dataField()).setValue(escolhido);
    // Runs after the field holds the new value, so the handler checks that value and not the old
    // one.
    if (edit->OnExit)
        edit->OnExit(edit);
    return true;
}

TeclaPesquisa* ligaPesquisaCampo(TDBEdit* edit, QAbstractButton* botao, std::function<PesquisaCampo()> monta, bool f3Sempre)
{
    // `monta` is called on each click, so the SELECT and its parameters reflect the form at that
    // moment.
    ui::connectGuarded(botao, &QAbstractButton::clicked, edit, [edit, monta] { pesquisaCampo(edit, monta()); });
    return new TeclaPesquisa(edit, botao, f3Sempre);
}

} // namespace kavro::framework
