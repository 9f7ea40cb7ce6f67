// The item editor's save ("&Grava"), next item ("&Novo"), leave ("&Sair") and close, and where the
// form stands on the screen.
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "core/U_KAVRO_Datasets.h"
#include "framework/forms/DetailGridSupport.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/itens/PosicaoFormItem.h"
#include "inbound/nota/CamposLinha.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::inbound {

// Refreshes the derived figures before the inherited click saves: line totals first, then the
// invoice's cost total, then the withholding check. An Abort on the way leaves the inherited save
// unreached.
void TF_Nota_Entrada_Detalhe_Item_Novo::B_GravaClick(QObject* Sender)
{
    Valor_Total(Sender);
    Valor_Unitario(Sender);
    // The total query belongs to the editor's context, so it can be absent or have no SQL. It is
    // closed before its parameter changes, and reopening reads the total again for the current
    // invoice.
    if (db::Query* total = contextoEditorNota().Q_Total_Custo; total && !total->sql().isEmpty()) {
        total->close();
        if (db::Param* p = total->findParam(QStringLiteral("sequencial_nota_entrada")))
            p->setValue(valorNota("SEQUENCIAL_NOTA_ENTRADA"));
        total->open();
    }
    // With the withholding box ticked, a zero in either code is enough to refuse. Tax type 3 with
    // service type 0 stops here, and so does 0 with 5.
    if (auto* retencao = findChild<QCheckBox*>(QStringLiteral("chkPossuiContribuicao")); retencao && retencao->isChecked() && MainTable
        && (campos::numero(*MainTable, "CODIGO_TIPO_IMPOSTO") == 0 || campos::numero(*MainTable, "CODIGO_TIPO_SERVICO") == 0)) {
        ui::dialogs().warning(
            QStringLiteral("Atenção! Esta Nota exige que seja informado o Tipo Imposto e Tipo Serviço do item da Nota de Entrada!"));
        throw Abort();
    }
    TF_DetailGrid2::B_GravaClick(Sender);
}

// ---- the item's save ----

void TF_Nota_Entrada_Detalhe_Item_Novo::Novo()
{
    // The inherited insert has to come first, because iniciaNovoItem fills the row it opens.
    TF_DetailGrid2::Novo();
    if (editorItens && MainTable)
        iniciaNovoItem();
}

// Unlocks the fields, lets editorItens fill the new row, then shapes the form from what it
// answers. When a CFOP was copied, DBEdit18Exit runs by hand because no user leaves that field.
void TF_Nota_Entrada_Detalhe_Item_Novo::iniciaNovoItem()
{
    habilitaEdicaoNovoItem();
    const ValoresNovoItem novo = editorItens->iniciaItem(*MainTable, contextoGravacao());
    preparaNovoItem(novo.mostraIntermediador);
    if (novo.cfopCopiado)
        DBEdit18Exit(nullptr);
}

// Turns a refusal into an exception. Without one it simply returns, so code after this call can
// count on the item having been accepted.
void TF_Nota_Entrada_Detalhe_Item_Novo::recusaGravacao(const std::optional<RecusaItem>& recusa)
{
    if (!recusa)
        return;
    mostraRecusaItem(*recusa);
    focaItem(recusa->foco);
    throw Abort();
}

// Brings the unit value and the taxes up to date just before a full save. The unit value goes
// first, so the tax engine starts from the current one. A row with no material has nothing to
// compute.
void TF_Nota_Entrada_Detalhe_Item_Novo::antesDeGravarItem()
{
    if (!MainTable || campos::nulo(*MainTable, "CODIGO_MATERIAL"))
        return;
    Valor_Unitario(nullptr);
    verificaSituacao(FlagsVerificaSituacao{});
}

void TF_Nota_Entrada_Detalhe_Item_Novo::antesDasChecagens()
{
    // the asset code can be typed while the row has none
    if (controle_patrimonial == 1 && MainTable)
        habilitaCodigoBem(campos::nulo(*MainTable, "CODIGO_BEM"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Altera()
{
    // Read before the inherited call, which may itself put the row in edit. A row already being
    // edited keeps its values instead of being initialised a second time.
    const bool entra = MainTable && !MainTable->editing();
    TF_DetailGrid2::Altera();
    if (entra)
        valoresAoEntrar();
}

// Opens the row for editing without going through Altera, and does nothing when it is already
// open, so the entry values are set once per edit.
void TF_Nota_Entrada_Detalhe_Item_Novo::editaItem()
{
    if (!MainTable || MainTable->editing())
        return;
    MainTable->edit();
    valoresAoEntrar();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::valoresAoEntrar()
{
    if (!editorItens || !MainTable)
        return;
    // an empty dataset's edit is an insert
    if (MainTable->state() == db::DatasetState::Insert)
        iniciaNovoItem();
    else if (MainTable->state() == db::DatasetState::Edit)
        editorItens->editaItem(*MainTable, contextoGravacao());
}

// With an item editor, gravaItem takes the place of the inherited post. Only the Completa mode
// recomputes and prepares the row first; other modes go straight to the write. A refusal leaves
// here as Abort.
void TF_Nota_Entrada_Detalhe_Item_Novo::PostaRegistro()
{
    if (!editorItens || !MainTable) {
        TF_DetailGrid2::PostaRegistro();
        return;
    }
    if (modoGravacao_ == ModoGravacaoItem::Completa) {
        antesDeGravarItem();
        antesDasChecagens();
    }
    recusaGravacao(editorItens->gravaItem(*MainTable, contextoGravacao(), modoGravacao_));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::itemEscrito(bool compraGrade, const QVariant& sequencialItem)
{
    // a purchase in grades keeps the material of a written item
    DBEdit1->setReadOnly(compraGrade);
    b_fornecedor->setEnabled(!compraGrade);
    reabre(Q_SeriePlaca_, "SEQUENCIAL_ITEM_ENTRADA", sequencialItem);
}

// Collects what the item editor needs from the form. Flags are copied at this moment, while the
// callbacks hold the form's pointer and read it when called, so a context must not outlive the
// form and is built anew for each operation.
ContextoGravacaoItem TF_Nota_Entrada_Detalhe_Item_Novo::contextoGravacao()
{
    ContextoGravacaoItem c;
    c.notaSemQuantidade = campos::numero(Q_Categoria_, "NOTA_COMPLEMENTO") != 0 || campos::numero(Q_Categoria_, "NOTA_TRANSFERENCIA_ICMS") != 0;
    c.controle_patrimonial = controle_patrimonial;
    c.vOperacaoControlePatrimonial = vOperacaoControlePatrimonial;
    c.ClickAdiciona = ClickAdiciona;
    // The distribution row is filled in only when its query is open and has a record; otherwise
    // the member stays as constructed.
    if (Q_Objeto_Custo_Empenho_.active() && !Q_Objeto_Custo_Empenho_.isEmpty())
        c.distribuicao = ContextoGravacaoItem::LinhaDistribuicao{campos::numero(Q_Objeto_Custo_Empenho_, "SEQUENCIAL_NOTA_ENTRADA"),
                                                                 campos::numero(Q_Objeto_Custo_Empenho_, "codigo_material"),
                                                                 campos::numero(Q_Objeto_Custo_Empenho_, "codigo_almoxarifado")};
    c.validaSomaParcelaCIAPBem = [this] { return validaSomaParcelaCIAPBem(); };
    c.GerarBem = [this] { GerarBem(); };
    c.atualizaDadosBemPatrimonio = [this] { atualizaDadosBemPatrimonio(); };
    // Looks an asset up by code and answers its description and ID_BEM, or nothing when there is
    // no row. If the query has no such parameter, it is not reopened and its current row is used.
    c.bem = [this](const QVariant& codigo) -> std::optional<std::pair<QVariant, QVariant>> {
        if (db::Param* p = Q_Bem_.findParam(QStringLiteral("CODIGO_BEM"))) {
            Q_Bem_.close();
            p->setValue(codigo);
            Q_Bem_.open();
        }
        if (!Q_Bem_.active() || Q_Bem_.isEmpty())
            return std::nullopt;
        return std::make_pair(campos::valor(Q_Bem_, "DESCRICAO"), campos::valor(Q_Bem_, "ID_BEM"));
    };
    c.totalLote = [this](const QVariant& sequencialItem) {
        // Closing and reopening makes the sum include lots written since the last read.
        if (db::Param* p = Q_TotalLote_.findParam(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))) {
            Q_TotalLote_.close();
            p->setValue(sequencialItem);
            Q_TotalLote_.open();
        }
        return campos::numero(Q_TotalLote_, "QUANTIDADE");
    };
    c.edicaoFiscal = [this](CampoFiscalItem campo) { return edicaoFiscal(campo); };
    return c;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::B_NovoClick(QObject* Sender)
{
    novoEmCurso = true;
    if (QWidget* ciap = controle(QStringLiteral("chkGerarCiap")))
        ciap->setProperty("Tag", 0);
    // Clears novoEmCurso when the inherited click throws. Otherwise a failed insert would leave
    // the form believing a new item is still under way.
    struct FimNovo {
        bool& novo;
        ~FimNovo() { novo = false; }
    } fim{novoEmCurso};
    TF_DetailGrid2::B_NovoClick(Sender);
    // Cleared here as well, because the guard acts only at the end of the method and the lines
    // below should run with the flag off.
    novoEmCurso = false;
    DBEdit11->setEnabled(true);
    b_almoxarifado->setEnabled(true);
    // Undoes a read-only material field left by an earlier item, so that the new one can receive
    // its material.
    if (MainTable)
        if (db::Field* f = MainTable->findField(QStringLiteral("CODIGO_MATERIAL")))
            f->readOnly = false;
    b_fornecedor->setEnabled(true);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::B_SairClick(QObject* Sender)
{
    // The disabled save button is what marks the invoice as read-only here.
    if (!B_Grava->isEnabled() && MainTable) {
        // a read-only invoice: what was typed goes, the row is not saved
        MainTable->cancelUpdates();
        if (MainTable->editing())
            MainTable->cancel();
    }
    TF_DetailGrid2::B_SairClick(Sender);
}

// Runs the closing checks in order and keeps the form open at the first one that fails. Queries
// are closed only after the last possible refusal, so a form that stays open still has its data.
void TF_Nota_Entrada_Detalhe_Item_Novo::FormClose(QObject* /*Sender*/, framework::CloseAction& action)
{
    const auto aborta = [&action] { action = framework::CloseAction::caNone; };
    // 1, 2, 3
    if (!validaSomaParcelaCIAPBem())
        return aborta();
    if (!distribuiBensLocalizacao())
        return aborta();
    if (!verificaLotesFechamento())
        return aborta();
    // 4
    db::Query* item = MainTable;
    if (item && itemAlterado()) {
        const ui::Button resposta = ui::dialogs().confirm(QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                                                          {ui::Button::Yes, ui::Button::No, ui::Button::Cancel});
        if (resposta == ui::Button::Yes) {
            // A failed save is reported here and the close is called off. Let through, the
            // exception would leave the close action undecided.
            try {
                Grava();
            } catch (...) {
                handleCurrentException();
                return aborta();
            }
        } else if (resposta == ui::Button::No) {
            const bool inserindo = item->state() == db::DatasetState::Insert;
            // Discarding an existing row, or an insert with pending updates, first has to pass the
            // cost apportionment check. An insert with nothing pending only has its material
            // cleared before it is cancelled.
            if (item->updatesPending() || !inserindo) {
                db::Query categoria(QStringLiteral("Data_Base"));
                categoria.sql() << "SELECT * FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA";
                categoria.paramByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).setValue(valorNota("SEQUENCIAL_CATEGORIA_ENTRADA"));
                categoria.open();
                // Either the invoice category or the item's direct application asks for the
                // apportionment; one of them equal to 1 is enough.
                const bool exigeRateio = campos::numero(categoria, "OBJETO_CUSTO_ITEM_NOTA_ENTRADA") == 1
                                         || campos::numero(*item, "APLICACAO_DIRETA") == 1;
                const auto& rateio = contextoEditorNota().Verifica_RateioItem;
                // The check is an optional callback. When it answers false, the row goes back to
                // edit and the form stays open, so the user can complete the apportionment.
                if (exigeRateio && rateio && !rateio()) {
                    campos::edita(*item);
                    return aborta();
                }
            } else {
                campos::grava(*item, "CODIGO_MATERIAL", QVariant());
            }
            item->cancelUpdates();
            if (item->editing())
                item->cancel();
        } else {
            return aborta();
        }
    }
    // 5
    if (QWidget* ciap = controle(QStringLiteral("chkGerarCiap")))
        ciap->setProperty("Tag", 0);
    // Elements of a braced list in a range-for must share one type, hence the cast on
    // Q_FormatoICMSSTRetido.
    for (db::Query* q : {&Q_Adicao, &Q_BaseCreditoCFOP, &Q_Bens, &Q_Categoria_, &Q_CiapBem, static_cast<db::Query*>(&Q_FormatoICMSSTRetido),
                         &Q_Localizacao_Bem, &Q_LoteValidade, &Q_NF_Complementar, &Q_NF_Item, &Q_NF_Origem, &Q_Objeto_Custo_Empenho_,
                         &Q_SeriePlaca_, &Q_Unidade, &Q_TotalLote_, &Q_ValidaNotaAlmoxarifado, &Q_Viagem_Despesa,
                         &Q_VerificaOrdemServicoIndustrial, &Q_Total_Custo})
        q->close();
    if (db::Query* total = contextoEditorNota().Q_Total_Custo)
        total->close();
}

// ---- size and position ----

void TF_Nota_Entrada_Detalhe_Item_Novo::AjustaForm()
{
    bool abaInferior = false;
    // One visible tab of these four is enough to ask for the taller form.
    for (const char* aba : {"TabSheet2", "TabLoteValidade", "TabSheet1", "TS_Importacao"})
        abaInferior = abaInferior || abaVisivel(PageControl1, aba);
    const QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect disponivel = tela ? tela->availableGeometry() : QRect(0, 0, 1366, 768);
    // as high as the content asks, at least the form's own height, never past the screen (the frame's
    // client area scrolls what the screen cannot show)
    const int moldura = frameGeometry().height() - height();
    const int altura = std::min(std::max(alturaFormItem(abaInferior), sizeHint().height()), disponivel.height() - moldura);
    resize(std::min(width(), disponivel.width()), altura);
    // Computed after the resize, since the position depends on the form's new size.
    const QPoint p = inbound::AjustaForm(disponivel, frameGeometry(), 30);
    // Keeps moveEvent from answering this move with a correction of its own.
    ajustandoPosicao_ = true;
    move(p);
    ajustandoPosicao_ = false;
}

// Brings the form back when a move leaves it outside what inbound::AjustaForm allows. It moves
// only if the corrected corner differs, and the flag stops the correction from calling itself
// again.
void TF_Nota_Entrada_Detalhe_Item_Novo::moveEvent(QMoveEvent* event)
{
    TF_DetailGrid2::moveEvent(event);
    if (ajustandoPosicao_ || !isVisible())
        return;
    const QScreen* tela = screen();
    if (!tela)
        return;
    const QPoint p = inbound::AjustaForm(tela->availableGeometry(), frameGeometry(), 0);
    if (p != frameGeometry().topLeft()) {
        ajustandoPosicao_ = true;
        move(p);
        ajustandoPosicao_ = false;
    }
}

} // namespace kavro::inbound
