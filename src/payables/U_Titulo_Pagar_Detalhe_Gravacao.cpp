// The detail form's save, "new", close and the invoice's due-date list.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Datasets.h"
#include "framework/forms/DetailGridSupport.h"
#include "framework/widgets/dbcontrols/DataAware.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "payables/DadosDetalheTitulo.h"
#include "payables/U_GerarParcelasContasPagar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"
#include "payables/HistoricoPagamentoTitulo.h"
#include "payables/RelatorioHistoricoPagamento.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"
#include "payables/VinculosTituloPagar.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::payables {

namespace {

// Return-invoice mode exists only when the form was opened from a list; without one the answer is
// no.
bool devolucao(const TF_Titulo_Pagar* lista) { return lista && lista->utiliza_devolucao == 1; }

} // namespace

// The finishing steps for the origin and the cost run only when the transaction returns normally;
// an exception leaves the method before them. A successful save puts the record straight back into
// edit mode, which is why FormClose ends with a cancel.
void TF_Titulo_Pagar_Detalhe::Gravar(db::Query& tabela)
{
    framework::gravaEmTransacao(tabela, OnCommit, [&tabela] { tabela.edit(); });
    origem.concluiGravacao();
    concluiCustoGravado();
    tabela.edit();
}

void TF_Titulo_Pagar_Detalhe::B_GravaClick(QObject* /*Sender*/)
{
    db::Query* t = titulos_->dataSet();
    if (!t || !t->active())
        return;
    // Trimmed first, so a number made only of spaces counts as blank. Abort ends the click before
    // anything is saved or closed, and the user stays on the form with the data as typed.
    if (t->fieldByName(QStringLiteral("NUMERO_TITULO")).asString().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("Numero do Titulo Precisa Ser Preenchido !"));
        throw Abort();
    }
    if (t->fieldByName(QStringLiteral("CODIGO_ESPECIE")).asString().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("Espécie de Título não permitida para o usuário! Por favor, verifique!"));
        throw Abort();
    }
    // Saving may be asked for on a record that is only being viewed, so it is put into edit mode
    // before either save path runs.
    if (!t->editing())
        t->edit();
    // A return saves the title directly with Gravar; the normal path goes through Grava. If either
    // throws, close is not reached and the form stays open.
    if (devolucao(lista))
        Gravar(*t);
    else
        Grava();
    close();
}

void TF_Titulo_Pagar_Detalhe::B_NovoClick(QObject* Sender)
{
    // The current title's cost and apportionment are dealt with first, while it is still the
    // current record; the base class's "new" comes only after that.
    GeraCustoTituloPagar();
    Verifica_Rateio();
    db::Query* t = titulos_->dataSet();
    if (t && t->active() && !t->editing())
        t->edit();
    TF_DetailGrid2::B_NovoClick(Sender);
    b_parcela->setEnabled(true);
    // The rules may have disabled "new", in which case the origin is not given the focus.
    if (B_Novo->isEnabled())
        RG_Origem->setFocus();
    // Opens these fields for the new record whatever state the previous title left them in.
    // DBEdit20 takes three actions because being enabled, its field state and being read-only are
    // separate settings.
    aplica({{AcaoTela::Tipo::Habilita, QStringLiteral("DBEdit20"), true, {}},
            {AcaoTela::Tipo::Estado, QStringLiteral("DBEdit20"), false, {}, EstadoCampo::Aberto},
            {AcaoTela::Tipo::SomenteLeitura, QStringLiteral("DBEdit20"), false, {}},
            {AcaoTela::Tipo::Habilita, QStringLiteral("b_Empresa"), true, {}},
            {AcaoTela::Tipo::Habilita, QStringLiteral("AdrockDBCalcEdit4"), true, {}},
            {AcaoTela::Tipo::Habilita, QStringLiteral("DBDateEdit4"), true, {}},
            {AcaoTela::Tipo::Habilita, QStringLiteral("edmObservacao"), true, {}},
            {AcaoTela::Tipo::Habilita, QStringLiteral("edmObservacaoPagEletronico"), true, {}}});
}

void TF_Titulo_Pagar_Detalhe::FormClose(QObject* Sender, framework::CloseAction& action)
{
    FramedForm::FormClose(Sender, action);
    db::Query* t = titulos_->dataSet();
    // Asked twice in this method, before the save question and again after it, so it is a function
    // and not a stored value. It has a side effect: the focused editor's text is pushed into the
    // record.
    const auto pendente = [&] {
        if (!t || !t->active())
            return false;
        bool digitado = false;
        // Closing doesn't make the focused editor give up its text, so a value just typed would go
        // unnoticed without this. The push is guarded so that a rejected value doesn't break off
        // the close; the editor is then asked whether it still holds a change.
        if (auto* editor = dynamic_cast<framework::DataAware*>(focusWidget())) {
            ui::guard([&] { editor->dataLink().updateRecord(); });
            digitado = editor->dataLink().isModified();
        }
        return digitado || t->updatesPending() || core::registroAlterado(t);
    };
    // 1. the save question
    if (pendente()) {
        // In return mode there is no Cancel: Yes saves, and No lets the close go on to the final
        // cancel, which drops the changes.
        if (devolucao(lista)) {
            if (ui::dialogs().confirm(QStringLiteral("Dados alterados. Deseja gravar o registro?"), {ui::Button::Yes, ui::Button::No})
                == ui::Button::Yes)
                framework::gravaEmTransacao(*t, OnCommit, [t] { t->edit(); });
        } else if (!NO_Update) {
            // With NO_Update set, no question is asked at all. Otherwise Yes leads to Grava and No
            // to Cancela, which also records in nao_gravou that nothing was saved.
            const ui::Button resposta = ui::dialogs().confirm(QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                                                              {ui::Button::Yes, ui::Button::No, ui::Button::Cancel});
            framework::respondeGravarAoFechar(resposta, action, [this] { Grava(); }, [this] {
                Cancela();
                nao_gravou = true;
            });
            // The close has been called off, so the method leaves before any control is reset and
            // the form stays as the user had it.
            if (action == framework::CloseAction::caNone)
                return;
        }
    }
    // 2.
    if (AtivaOuDesativa != 0 && t && t->active()) {
        // An open invoice context skips the apportionment check.
        if (!(lista && lista->ITitulo_Pagar::contextoNota.aberta))
            Verifica_Rateio();
        // After instalments were generated the list is searched again by the title's number. Every
        // filter must be set before B_PesquisaClick, which runs the search with them: open titles
        // only, first entry in each combo.
        if (gerou_parcela == 1 && lista) {
            lista->Q_TituloPagarLista.close();
            lista->Q_TituloPagarLista.paramByName(QStringLiteral("chave")).setAsFloat(0);
            lista->Combo_Empresa->setCurrentIndex(0);
            lista->CB_Abertos->setChecked(true);
            lista->CB_Liquidados->setChecked(false);
            lista->CB_Vencidos->setChecked(false);
            lista->ComboBox1->setCurrentIndex(0);
            lista->ComboBox2->setCurrentIndex(0);
            lista->Word_Search->setText(numero);
            lista->B_PesquisaClick(lista->B_Pesquisa);
        }
        // the minimum term, only while changes are still pending
        if (t->active() && pendente()) {
            // After a successful save nothing is normally pending and this check is passed over;
            // it matters when changes remain, for example because NO_Update suppressed the
            // question.
            const auto campo = [t](const char* c) -> db::Field& { return t->fieldByName(QLatin1String(c)); };
            const double chave = campo("SEQUENCIAL_TITULO_PAGAR").asFloat();
            const PrazoMinimoVencimento p =
                prazoMinimoVencimento(chave, campo("CODIGO_EMPRESA_LOCAL").asFloat(), campo("CODIGO_EMPRESA").asFloat(),
                                      campo("DATA_EMISSAO").asDate(), campo("DATA_VENCIMENTO").asDate(), true);
            const QString mensagem = mensagemPrazoMinimo(p, conversaoDoTitulo(chave) != 0, t->editing());
            // An empty message means the due date is acceptable. Otherwise the close is refused
            // and the user is taken to the first tab with DBDateEdit2 focused, before the reset
            // below can touch the controls.
            if (!mensagem.isEmpty()) {
                ui::dialogs().information(mensagem);
                PageControl1->setCurrentIndex(0);
                tela_.foca(QStringLiteral("DBDateEdit2"));
                action = framework::CloseAction::caNone;
                return;
            }
        }
    }
    // 3. the designed state for the next show
    tela_.legenda(QStringLiteral("LbNacional"), QStringLiteral("Liquidado"));
    // The captions were changed for this title's currencies, and the form can be shown again for
    // another, so they go back to their starting text.
    tela_.legenda(QStringLiteral("LbEstrangeira1"), QStringLiteral("Liquidado"));
    tela_.legenda(QStringLiteral("lbMoedaNacional"), QStringLiteral("Moeda Nacional"));
    aplica(reabilitaControlesTitulo(db::convert::toFloat(core::valorConfiguracao("UTILIZA_ACADEMICO")) == 1));
    tela_aprovacao_titulo_chamou.clear();
    // Gravar leaves the record in edit mode even when all is saved, so this ends that edit; after
    // a declined return save it also discards the changes.
    if (t && t->editing())
        t->cancel();
}

void TF_Titulo_Pagar_Detalhe::FormDestroy(QObject* Sender)
{
    // The helper forms are released before the base class tears this one down.
    F_Titulo_Pagar_Detalhe_Custo.reset();
    F_GerarParcelasContasPagar.reset();
    TF_DetailGrid2::FormDestroy(Sender);
}

void TF_Titulo_Pagar_Detalhe::SpeedButton6Click(QObject* /*Sender*/)
{
    // Nothing to show is no error here: without a linked invoice the click simply does nothing. A
    // blank key that reads as 0 is stopped by the test below as well.
    if (!Q_NotaEntrada.active() || Q_NotaEntrada.isEmpty())
        return;
    const double nota = Q_NotaEntrada.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat();
    if (nota < 1)
        return;
    // The invoice key must be set before ShowModal. The call returns only when the dialog is
    // closed, so a local owner is enough to keep the form alive and free it afterwards.
    framework::FormPtr<TF_Titulo_Pagar_Vencimentos_Notas_Entrada> f(framework::makeForm<TF_Titulo_Pagar_Vencimentos_Notas_Entrada>(this));
    f->pb_Sequencial_Nota_Entrada = nota;
    f->ShowModal();
}

// Gathers the figures for the printed summary. Each source is checked separately, so a closed or
// empty query just leaves its figures at their defaults and the rest is still printed.
ResumoHistorico TF_Titulo_Pagar_Detalhe::resumoHistorico()
{
    ResumoHistorico r;
    db::Query* t = titulos_->dataSet();
    if (t && t->active()) {
        r.original = t->fieldByName(QStringLiteral("VALOR")).asFloat();
        if (const db::Field* f = t->findField(QStringLiteral("VALOR_LIQUIDO")))
            r.atualizado = f->asFloat();
    }
    if (Q_Baixa.active() && !Q_Baixa.isEmpty())
        r.emAberto = Q_Baixa.fieldByName(QStringLiteral("VALOR_ABERTO")).asFloat();
    if (Q_Resumo.active() && !Q_Resumo.isEmpty()) {
        r.liquidadoNacional = Q_Resumo.fieldByName(QStringLiteral("VALOR_LIQUIDADO_N")).asFloat();
        r.liquidadoEstrangeiro = Q_Resumo.fieldByName(QStringLiteral("VALOR_LIQUIDADO1_E")).asFloat();
    }
    // Uses isHidden and not isVisible: a widget on a tab that isn't in front is not visible, yet
    // it wasn't hidden by a rule, and the report can be printed from the menu with another tab
    // open. A widget that doesn't exist counts as shown.
    const auto visivel = [this](const char* nome) {
        const QWidget* w = findChild<QWidget*>(QLatin1String(nome));
        return !w || !w->isHidden();
    };
    // each settled row: its label and its value
    r.nacionalVisivel = visivel("LbNacional") && visivel("DBTextLiquidadoN");
    r.estrangeiraVisivel = visivel("LbEstrangeira1") && visivel("DBTextLiquidado1E");
    // Captions are taken from the screen, so the report carries the currency wording set for this
    // title.
    if (const auto* l = findChild<QLabel*>(QStringLiteral("LbNacional")))
        r.legendaNacional = l->text();
    if (const auto* l = findChild<QLabel*>(QStringLiteral("LbEstrangeira1")))
        r.legendaEstrangeira1 = l->text();
    return r;
}

void TF_Titulo_Pagar_Detalhe::b_imprimirClick(QObject* /*Sender*/)
{
    // The button is already disabled for an empty history, but the handler checks again for itself
    // and tells the user before aborting.
    if (!Q_Baixa.active() || Q_Baixa.isEmpty()) {
        ui::dialogs().information(QStringLiteral("Não há Dados para Imprimir! "));
        throw Abort();
    }
    db::Query* t = titulos_->dataSet();
    CabecalhoHistorico c;
    // Without an open title the header stays empty and the history is still printed. Names and
    // number may be missing from the query and then come out blank.
    if (t && t->active()) {
        const auto texto = [t](const char* campo) {
            const db::Field* f = t->findField(QLatin1String(campo));
            return f ? f->asString() : QString();
        };
        c.empresa = texto("RAZAO_SOCIAL_EMPRESA");
        c.fornecedor = texto("RAZAO_SOCIAL_FORNECEDOR");
        c.numeroTitulo = texto("NUMERO_TITULO");
        c.vencimento = t->fieldByName(QStringLiteral("DATA_VENCIMENTO")).asDate();
        c.valor = t->fieldByName(QStringLiteral("VALOR")).asFloat();
    }
    imprimeHistoricoPagamento(Q_Baixa, c, resumoHistorico(), this);
}

} // namespace kavro::payables
