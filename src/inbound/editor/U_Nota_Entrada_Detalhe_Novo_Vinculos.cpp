// The editor's links to other records: the datasets of the orders, related documents, attachments
// and invoice expenses with their own SQL and events, the grids and buttons, and the handlers of
// the orders and the expenses. The rules are in OrdemCompraNota and DespesaInvoiceNota.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "framework/widgets/TitulosGrade.h"

#include "core/U_KAVRO_Sistema.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editor/ISubDialogosNota.h"
#include "inbound/vinculos/AnexosNota.h"
#include "inbound/vinculos/DespesaInvoiceNota.h"
#include "inbound/vinculos/DocumentosRelacionados.h"
#include "inbound/vinculos/OrdemCompraNota.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QAction>
#include <QLayout>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::inbound {

namespace {

// A grid's popup menu item with its shortcut, running `acao`.
QAction* itemMenuVinculos(QWidget* grade, const char* nome, const QString& texto, const QKeySequence& atalho, QObject* contexto,
                          std::function<void()> acao)
{
    // The grid owns the action, so menu item and shortcut go away with it.
    auto* item = new QAction(texto, grade);
    item->setObjectName(QLatin1String(nome));
    item->setShortcut(atalho);
    // With the widget context the key works while this grid has the focus. The documents and
    // attachments grids both use Insert, Alt+Return and Ctrl+Delete, and a window-wide context
    // would make those keys ambiguous.
    item->setShortcutContext(Qt::WidgetShortcut);
    grade->addAction(item);
    // With this policy Qt builds the popup menu from the widget's actions, so adding the action is
    // enough to make it appear there.
    grade->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui::connectGuarded(item, &QAction::triggered, contexto, std::move(acao));
    return item;
}

QToolButton* botaoVinculos(QWidget* pai, const char* nome, const QString& texto, const QString& dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QLatin1String(nome));
    b->setText(texto);
    b->setToolTip(dica);
    // A parent without a layout still owns the button, but nobody positions it; callers that want
    // it arranged must give the parent its layout first.
    if (pai && pai->layout())
        pai->layout()->addWidget(b);
    return b;
}

// Binds a grid to a data source through a new model with the given columns. A grid that does not
// exist is skipped, so callers need no test. Editing in the grid has to be asked for by passing
// false.
void gradeVinculos(framework::TDBGrid* grade, db::DataSource* fonte, std::vector<db::DatasetColumn> colunas, bool somenteLeitura = true)
{
    if (!grade)
        return;
    auto* modelo = new db::DatasetModel(fonte, grade);
    modelo->setColumns(std::move(colunas));
    modelo->setReadOnly(somenteLeitura);
    grade->setModel(modelo);
    // Must follow setModel, because Qt gives the view a new selection model there; one fetched
    // earlier would belong to the previous model.
    modelo->setSelectionModel(grade->selectionModel());
    framework::mantemTitulosInteiros(grade);
}

// Zero stands for no open invoice, so the event handlers below can call this without testing
// MainTable first.
double chaveNotaVinculos(db::Query* nota)
{
    return nota ? nota->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat() : 0.0;
}

} // namespace

// Gives each linked dataset its SQL and events, binds the grids and connects the buttons. It is
// meant to run once per form: a second run would create the extra buttons again and connect each
// click twice. The handlers read MainTable when they fire, so it need not be set yet.
void TF_Nota_Entrada_Detalhe_Novo::montaVinculos()
{
    // The search is kept in a member so that the order and expense handlers share it. The global
    // search form is tested at each call, not here, so it may be created after this setup.
    pesquisaVinculos = [](const QString& sql, int coluna, const std::function<void(db::Query&)>& vincula) {
        if (!framework::F_PesquisaGlobal5)
            throw Error(QStringLiteral("A pesquisa não está disponível."));
        return framework::F_PesquisaGlobal5->Open(sql, coluna, 1, 1, framework::pgSingle, QString(), vincula);
    };
    abridorAnexos = [](const QString& caminho) { return core::abreArquivo(caminho); };

    // purchase orders
    Q_Ordem_Compra_Entregue.sql() = sqlOrdemCompraEntregue();
    preparaUpdOrdemCompraEntregue(Upd_Ordem_Compra_Entregue);
    // Runs on each append and gives the new row the key of the invoice open at that moment.
    Q_Ordem_Compra_Entregue.onNewRecord = [this](db::Query& q) { novaOrdemCompraEntregue(q, chaveNotaVinculos(MainTable)); };
    // Without an invoice there is nothing to check the order against, so the Abort cancels the
    // post.
    Q_Ordem_Compra_Entregue.beforePost = [this](db::Query& q) {
        if (!MainTable)
            throw Abort();
        TF_Nota_Entrada_Novo* browse = formNotaEntrada();
        // The company's setting is read at each post, so a change in the browse form takes effect
        // without reopening the editor. Without an open parameter dataset it counts as 0.
        const int permite = browse && browse->Q_NotaEntradaParametro.active()
                                ? browse->Q_NotaEntradaParametro.fieldByName(QStringLiteral("PERMITE_VARIAS_ORDENS_COMPRA")).asInteger()
                                : 0;
        verificaOrdemCompraEntregue(q, notaDaOrdemCompra(*MainTable, permite, validar_emissao_compra()));
    };
    // Insert, change and delete end in the same call, so a link is handled alike whichever way it
    // was altered.
    Q_Ordem_Compra_Entregue.afterPost = [](db::Query& q) { gravaVinculoImediato(q); };
    Q_Ordem_Compra_Entregue.afterDelete = [](db::Query& q) { gravaVinculoImediato(q); };
    // Set on each opening; findField lets the handler pass quietly when the SQL does not return
    // the column.
    Q_Ordem_Compra_Entregue.afterOpen = [](db::Query& q) {
        if (db::Field* f = q.findField(QStringLiteral("VALOR_TOTAL")))
            f->displayFormat = QStringLiteral("###,###,##0.00");
    };
    // The line break inside a title splits it over two header lines, which the narrow column
    // needs.
    gradeVinculos(view_OC, &DS_Ordem_Compra_Entregue,
                  {{"ANO_ORDEM_COMPRA", "Ano"}, {"NUMERO_ORDEM", "Número"}, {"CODIGO_EMPENHO", "Conta\nContábil"},
                   {"PRAZO_PAGAMENTO", "Prazo\nPagamento"}});
    // the four columns side by side in the header's narrow column, the long titles on two lines
    framework::colunasNosTitulos(view_OC);
    ui::connectGuarded(b_add_ordem, &QToolButton::clicked, this, [this] { b_add_ordemClick(b_add_ordem); });
    ui::connectGuarded(b_exclui_ordem, &QToolButton::clicked, this, [this] { b_exclui_ordemClick(b_exclui_ordem); });

    // cattle purchase orders
    qryOrdCompAnimais.sql() = sqlOrdCompAnimais();
    preparaUpdOrdCompAnimais(updOrdCompAnimais);
    // Same pattern as for the purchase orders: the invoice key is read when the row is created.
    qryOrdCompAnimais.onNewRecord = [this](db::Query& q) { novaOrdCompAnimais(q, chaveNotaVinculos(MainTable)); };
    qryOrdCompAnimais.afterOpen = [](db::Query& q) {
        if (db::Field* f = q.findField(QStringLiteral("VALOR_TOTAL")))
            f->displayFormat = QStringLiteral("###,###,##0.00");
    };
    gradeVinculos(view_OrdCompAnimais, &DS_OrdCompAnimais,
                  {{"ID_ORDEM_COMPRA_GADO", "Núumero"}, {"PECUARISTA", "Pecuarista"}, {"PROPRIEDADE", "Propriedade"},
                   {"VALOR_TOTAL", "Valor Total"}});
    framework::colunasNosTitulos(view_OrdCompAnimais);
    ui::connectGuarded(btnAdicionaOc, &QToolButton::clicked, this, [this] { btnAdicionaOcClick(btnAdicionaOc); });
    ui::connectGuarded(btnExcluiOc, &QToolButton::clicked, this, [this] { btnExcluiOcClick(btnExcluiOc); });

    // fuelling orders
    Q_OrdemAbastecimento.sql() = sqlOrdemAbastecimento();
    Q_OrdemAbastecimento.afterOpen = [](db::Query& q) {
        // The zeros pad the number to at least five digits: 42 is shown as 00042, while the stored
        // value stays 42.
        if (db::Field* f = q.findField(QStringLiteral("CODIGO_ORDEM_ABASTECIMENTO")))
            f->displayFormat = QStringLiteral("#00000");
    };
    gradeVinculos(view_OrdemAbastecimento, &DS_OrdemAbastecimento,
                  {{"CODIGO_ORDEM_ABASTECIMENTO", "Abastecimento"}, {"ID_CTE_VIAGEM", "Viagem"}, {"DATA_EMISSAO", "Data Emissão"}});
    // These two buttons are created here and kept in members, because their click handlers or
    // other code of the form need to reach them by name.
    btnAdicionaOrdemAbastecimento =
        botaoVinculos(gbOrdemAbastecimento, "btnAdicionaOrdemAbastecimento", QStringLiteral("+"), QStringLiteral("Adiciona registro "));
    btnExcluiOrdemAbastecimento =
        botaoVinculos(gbOrdemAbastecimento, "btnExcluiOrdemAbastecimento", QStringLiteral("-"), QStringLiteral("Exclui registro "));
    ui::connectGuarded(btnAdicionaOrdemAbastecimento, &QToolButton::clicked, this,
                       [this] { btnAdicionaOrdemAbastecimentoClick(btnAdicionaOrdemAbastecimento); });
    ui::connectGuarded(btnExcluiOrdemAbastecimento, &QToolButton::clicked, this,
                       [this] { btnExcluiOrdemAbastecimentoClick(btnExcluiOrdemAbastecimento); });

    // related documents
    q_DocumentosRelacionados.sql() = sqlDocumentosRelacionados();
    preparaDocumentosRelacionados(q_DocumentosRelacionados);
    preparaUpdDocumentosRelacionados(UPD_DocumentosRelacionados);
    // A row appended without an open invoice gets no initial values here; the beforePost below
    // then refuses it.
    q_DocumentosRelacionados.onNewRecord = [this](db::Query& q) {
        if (MainTable)
            novoDocumentoRelacionado(q, notaDosDocumentos(*MainTable, vNF_Frete));
    };
    // The check needs what the user has chosen in the documents dialog, so that state is copied
    // into a plain structure, checked, and copied back. The rule itself therefore knows no
    // widgets.
    q_DocumentosRelacionados.beforePost = [this](db::Query& q) {
        if (!MainTable)
            throw Abort();
        DialogoDocumentos dialogo;
        // When no dialog is open the page name stays unset, there is no exit action, and the check
        // works from the row and the invoice alone.
        if (dialogoDocumentos) {
            if (auto* paginas = qobject_cast<QTabWidget*>(dialogoDocumentos->controle(QStringLiteral("pc_Notas"))))
                if (QWidget* pagina = paginas->currentWidget())
                    dialogo.pagina = pagina->objectName();
            dialogo.nota_entrada_relacionada = dialogoDocumentos->nota_entrada_relacionada;
            dialogo.nota_saida_relacionada = dialogoDocumentos->nota_saida_relacionada;
            // Clicking the dialog's own exit button runs whatever that button is connected to,
            // instead of closing the window behind its back. The dialog pointer is read when the
            // action runs, so it must still be valid then.
            dialogo.sair = [this] {
                if (auto* sair = qobject_cast<QAbstractButton*>(dialogoDocumentos->controle(QStringLiteral("B_Sair"))))
                    sair->click();
            };
        }
        verificaDocumentoRelacionado(q, notaDosDocumentos(*MainTable, vNF_Frete), dialogo);
        // Reached when the check returned normally; if it throws, the dialog keeps the related
        // notes it had.
        if (dialogoDocumentos) {
            dialogoDocumentos->nota_entrada_relacionada = dialogo.nota_entrada_relacionada;
            dialogoDocumentos->nota_saida_relacionada = dialogo.nota_saida_relacionada;
        }
    };
    gradeVinculos(view_DocRelacionados, &DS_DocumentosRelacionados,
                  {{"VALOR_RATEIO", "Rateio"}, {"ESPECIE", "Espécie"}, {"SERIE", "Série"}, {"NUMERO_DOCUMENTO", "Documento"},
                   {"DATA_ENTRADA", "Data Entrada"}, {"DATA_EMISSAO", "Data Emissão"}, {"CLIENTE_FORNECEDOR", "Cliente/Fornecedor"},
                   {"VALOR_TOTAL", "Valor Documento"}, {"VALOR_FRETE", "Valor Frete"}, {"SEQUENCIAL_ROMANEIO", "Romaneio"}});
    if (dbcomboTipo) {
        // The form owns this data source, so it lives as long as the combo that lists from it.
        auto* tipos = new db::DataSource(&Q_TipoDocRelacionados, this);
        dbcomboTipo->setListSource(tipos);
        dbcomboTipo->setKeyField(QStringLiteral("CODIGO"));
        dbcomboTipo->setListField(QStringLiteral("DESCRICAO"));
        // Qt emits activated for a choice made by the user and not for a change made by code, so
        // loading a row does not run the handler.
        ui::connectGuarded(dbcomboTipo, &QComboBox::activated, this, [this] { dbcomboTipoCloseUp(dbcomboTipo); });
    }
    if (checkRateioManual)
        ui::connectGuarded(checkRateioManual, &QCheckBox::clicked, this, [this] { checkRateioManualClick(checkRateioManual); });
    if (view_DocRelacionados) {
        // "Modifica" changes the current row, as the change button does
        itemMenuVinculos(view_DocRelacionados, "AdicionaDocumento1", QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert), this,
                         [this] { b_addDocumentosRelacionadosClick(b_AdicionaDocumento); });
        itemMenuVinculos(view_DocRelacionados, "ModificaDocumento1", QStringLiteral("Modifica"), QKeySequence(Qt::ALT | Qt::Key_Return),
                         this, [this] { B_modificaRefClick(b_ModificaDocumento); });
        itemMenuVinculos(view_DocRelacionados, "ExcluiDocumento1", QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), this,
                         [this] { b_delDocumentosRelacionadosClick(b_ExcluiDocumento); });
    }
    ui::connectGuarded(b_AdicionaDocumento, &QToolButton::clicked, this, [this] { b_addDocumentosRelacionadosClick(b_AdicionaDocumento); });
    ui::connectGuarded(b_ModificaDocumento, &QToolButton::clicked, this, [this] { B_modificaRefClick(b_ModificaDocumento); });
    ui::connectGuarded(b_ExcluiDocumento, &QToolButton::clicked, this, [this] { b_delDocumentosRelacionadosClick(b_ExcluiDocumento); });

    // attachments
    Q_NotaEntradaAnexos.sql() = sqlNotaEntradaAnexos();
    // A row is identified by both fields together, since ID_ANEXO on its own is not taken as
    // unique across the types.
    Q_NotaEntradaAnexos.keyFields = QStringList{QStringLiteral("TIPO"), QStringLiteral("ID_ANEXO")};
    preparaUpdNotaEntradaAnexos(UPD_NotaEntradaAnexos);
    Q_NotaEntradaAnexos.onNewRecord = [this](db::Query& q) { novoAnexoNota(q, chaveNotaVinculos(MainTable)); };
    Q_NotaEntradaAnexos.beforePost = [](db::Query& q) { verificaAnexoNota(q); };
    Q_NotaEntradaAnexos.afterPost = [this](db::Query& q) {
        // Passed when the attachment form does not exist, so the call has a string to work with in
        // either case.
        QString semArquivo;
        gravaAnexoNota(q, F_Nota_Entrada_Detalhe_Anexos_Novo ? F_Nota_Entrada_Detalhe_Anexos_Novo->arquivoAnexado : semArquivo);
    };
    // The order matters: applyUpdates sends the cached deletion to the database and commitUpdates
    // then empties the cache. Emptying it first would lose the deletion.
    Q_NotaEntradaAnexos.afterDelete = [](db::Query& q) {
        q.applyUpdates();
        q.commitUpdates();
    };
    // Runs whenever the current row changes, because whether an attachment may be changed depends
    // on its type as well as on the invoice's situation.
    Q_NotaEntradaAnexos.afterScroll = [this](db::Query& q) {
        if (!MainTable || q.isEmpty())
            return;
        const std::optional<bool> h = botoesAnexoHabilitados(MainTable->fieldByName(QStringLiteral("SITUACAO")).asString(),
                                                             q.fieldByName(QStringLiteral("TIPO")).asString());
        // An empty answer means the rule has no say for this row, and the two buttons keep their
        // present state.
        if (h) {
            B_ModificaAnexos->setEnabled(*h);
            B_ExcluiAnexos->setEnabled(*h);
        }
    };
    gradeVinculos(view_Anexos, &DS_NotaEntradaAnexos,
                  {{"ORIGEM", "Origem"}, {"DESCRICAO", "Descrição"}, {"NOME_ARQUIVO", "Arquivo"}});
    ui::connectGuarded(B_AdicionaAnexos, &QToolButton::clicked, this, [this] { B_AdicionaAnexosClick(B_AdicionaAnexos); });
    ui::connectGuarded(B_ModificaAnexos, &QToolButton::clicked, this, [this] { B_ModificaAnexosClick(B_ModificaAnexos); });
    ui::connectGuarded(B_ExcluiAnexos, &QToolButton::clicked, this, [this] { B_ExcluiAnexosClick(B_ExcluiAnexos); });
    if (view_Anexos) {
        itemMenuVinculos(view_Anexos, "AdicionaAnexo1", QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert), this,
                         [this] { B_AdicionaAnexosClick(B_AdicionaAnexos); });
        itemMenuVinculos(view_Anexos, "ModificaAnexo1", QStringLiteral("Modifica"), QKeySequence(Qt::ALT | Qt::Key_Return), this,
                         [this] { B_ModificaAnexosClick(B_ModificaAnexos); });
        itemMenuVinculos(view_Anexos, "ExcluiAnexo1", QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), this,
                         [this] { B_ExcluiAnexosClick(B_ExcluiAnexos); });
        ui::connectGuarded(view_Anexos, &QAbstractItemView::doubleClicked, this, [this] { B_ModificaAnexosClick(view_Anexos); });
        // Column 2 is the file name, counted from 0 in the list given to gradeVinculos above
        // (origin, description, file). Moving a column there means changing this number too. A
        // click on another column does nothing more than select.
        ui::connectGuarded(view_Anexos, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
            if (i.column() == 2)
                cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(view_Anexos);
        });
    }

    // invoice expenses
    Q_NotaEntradaInvoice.sql() = sqlNotaEntradaInvoice();
    preparaUpdNotaEntradaInvoice(Upd_NotaEntradaInvoice);
    Q_NotaEntradaInvoice.onNewRecord = [this](db::Query& q) { novaDespesaInvoice(q, chaveNotaVinculos(MainTable)); };
    // The check is also told whether the invoice tab is shown. indexOf gives -1 for a page that is
    // not in the control, so that is tested before isTabVisible is asked.
    Q_NotaEntradaInvoice.beforePost = [this](db::Query& q) {
        try {
            verificaDespesaInvoice(q, chaveNotaVinculos(MainTable), PageControl1 && PageControl1->indexOf(TabInvoice) >= 0 &&
                                                                       PageControl1->isTabVisible(PageControl1->indexOf(TabInvoice)));
        } catch (const Abort&) {
            // the grid discards the refused row (a stored row gets its stored values back)
            QMetaObject::invokeMethod(this, [&q] { q.cancel(); }, Qt::QueuedConnection);
            // Rethrown so that the post stops. The cancel above is queued because the dataset is
            // still in the middle of posting; it runs once control is back in the event loop. With
            // the form as its context, Qt drops the call if the form is destroyed first.
            throw;
        }
    };
    // One function serves both post and delete, since either changes the sum that is held against
    // the invoice total. Without an invoice that total is taken as 0.
    auto gravaDespesa = [this](db::Query& q) {
        gravaDespesaInvoice(q, MainTable ? MainTable->fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat() : 0.0, valor_total_invoice,
                            [this] {
                                // Focus is requested just when the grid can take it; on a hidden
                                // or disabled one the request would have no visible effect.
                                if (grd_NotaEntradaInvoice && grd_NotaEntradaInvoice->isVisible() && grd_NotaEntradaInvoice->isEnabled())
                                    grd_NotaEntradaInvoice->setFocus();
                            });
    };
    Q_NotaEntradaInvoice.afterPost = gravaDespesa;
    Q_NotaEntradaInvoice.afterDelete = gravaDespesa;
    Q_NotaEntradaInvoice.afterOpen = [this](db::Query& q) {
        if (db::Field* f = q.findField(QStringLiteral("VALOR")))
            f->displayFormat = QStringLiteral("###,###,##0.00");
        // Null marks an invoice without expenses, which differs from expenses that add up to zero:
        // rows of 100 and 50 give 150, no rows give null.
        valor_total_invoice = q.isEmpty() ? QVariant() : QVariant(somaDespesasInvoice(q));
    };
    // The false at the end makes this grid editable, unlike the others here: expenses are typed
    // directly into its rows.
    gradeVinculos(grd_NotaEntradaInvoice, &DS_NotaEntradaInvoice,
                  {{"CODIGO_EMPRESA", "Empresa"}, {"NUMERO_INVOICE", "Número Invoice"}, {"ID_ORDEM_VENDA", "Ordem de Venda"},
                   {"DESCRICAO", "Descrição"}, {"VALOR", "Valor Despesa"}},
                  false);
    if (TabInvoice) {
        auto* botoes = new QWidget(TabInvoice);
        botoes->setObjectName(QStringLiteral("PanelBotoesInvoice"));
        // The layout has to be in place before the buttons are created, because botaoVinculos adds
        // each one to the layout its parent has at that time.
        botoes->setLayout(new QHBoxLayout);
        if (TabInvoice->layout())
            TabInvoice->layout()->addWidget(botoes);
        SpeedButton4 = botaoVinculos(botoes, "SpeedButton4", QStringLiteral("+"), QStringLiteral("Adiciona registro "));
        SpeedButton6 = botaoVinculos(botoes, "SpeedButton6", QStringLiteral("-"), QStringLiteral("Exclui registro "));
        btnPesquisaInvoice = botaoVinculos(botoes, "btnPesquisaInvoice", QStringLiteral("..."), QStringLiteral("Número Invoice"));
        ui::connectGuarded(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(SpeedButton4); });
        ui::connectGuarded(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(SpeedButton6); });
        ui::connectGuarded(btnPesquisaInvoice, &QToolButton::clicked, this,
                           [this] { cxGrid1DBTableView1NUMERO_INVOICEPropertiesButtonClick(btnPesquisaInvoice); });
        if (grd_NotaEntradaInvoice) {
            auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), grd_NotaEntradaInvoice);
            // F3 opens the invoice search while the grid itself has the focus and stays free for
            // other uses elsewhere in the form.
            f3->setContext(Qt::WidgetShortcut);
            ui::connectGuarded(f3, &QShortcut::activated, this,
                               [this] { cxGrid1DBTableView1NUMERO_INVOICEPropertiesButtonClick(grd_NotaEntradaInvoice); });
        }
    }
}

// Saves the invoice before a linked record is added, so that the link refers to a stored invoice,
// and leaves it in edit mode. If Grava throws, the exception passes through and the caller adds
// nothing.
void TF_Nota_Entrada_Detalhe_Novo::gravaNotaVinculos()
{
    if (!MainTable)
        return;
    // Puts the invoice in edit mode first, so that Grava finds a row being edited even when the
    // user has changed nothing.
    if (!MainTable->editing())
        MainTable->edit();
    Grava();
    // Tested again because the save may have ended the edit mode that the caller's next steps and
    // the user's typing rely on.
    if (!MainTable->editing())
        MainTable->edit();
}

// ---- purchase orders ----

void TF_Nota_Entrada_Detalhe_Novo::b_add_ordemClick(QObject* /*Sender*/)
{
    // The enabled state is tested here as well, because the method can be called by code and not
    // just by a click, which Qt blocks on a disabled button.
    if (!b_add_ordem || !b_add_ordem->isEnabled() || !MainTable)
        return;
    // The order form is a separate dialog reached through its interface; when it has not been
    // created the user gets a message with its name instead of a call through a null pointer.
    if (!F_Nota_Entrada_Detalhe_Ordem_Novo)
        throw Error(QStringLiteral("O formulário %1 não está disponível nesta instalação.")
                        .arg(QLatin1String(INota_Entrada_Detalhe_Ordem_Novo::nomeFormulario)));
    TF_Nota_Entrada_Novo* browse = formNotaEntrada();
    const int permite = browse && browse->Q_NotaEntradaParametro.active()
                            ? browse->Q_NotaEntradaParametro.fieldByName(QStringLiteral("PERMITE_VARIAS_ORDENS_COMPRA")).asInteger()
                            : 0;
    // The rule receives its steps as callbacks, so it can save, weigh and recalculate without
    // knowing the form. They refer to this editor and are meant for use during the call below.
    PassosVinculosNota passos;
    passos.grava = [this] { gravaNotaVinculos(); };
    passos.pesoNota = [this] { PesoNota(); };
    // Acts as if the user had left the two edits: the first call renews the total, stores the new
    // products value and recalculates the items, the second renews the total again. Both do
    // nothing unless the invoice is being edited.
    passos.saidasValores = [this] {
        DBEdit7Exit(DBEdit7);
        valorNotaExit(DBEdit29);
    };
    passos.novaOrdem = [this](db::Query& lista) { F_Nota_Entrada_Detalhe_Ordem_Novo->NovoRegistro(lista); };
    adicionaOrdemCompra(Q_Ordem_Compra_Entregue, notaDaOrdemCompra(*MainTable, permite, validar_emissao_compra()), passos);
}

void TF_Nota_Entrada_Detalhe_Novo::b_exclui_ordemClick(QObject* /*Sender*/)
{
    // An empty list has no current row to delete, so it leaves before the order form is called.
    if (!b_exclui_ordem || !b_exclui_ordem->isEnabled() || Q_Ordem_Compra_Entregue.isEmpty() || !F_Nota_Entrada_Detalhe_Ordem_Novo)
        return;
    F_Nota_Entrada_Detalhe_Ordem_Novo->ExcluiRegistro(Q_Ordem_Compra_Entregue);
}

// Saves the invoice as gravaNotaVinculos does, but with the cattle-order rule switched off, and
// then searches for the order to add. With the rule on, an invoice that requires an order could
// not be saved in order to receive its first one.
void TF_Nota_Entrada_Detalhe_Novo::btnAdicionaOcClick(QObject* /*Sender*/)
{
    if (!btnAdicionaOc || !btnAdicionaOc->isEnabled() || !MainTable)
        return;
    // the save skips the category's rule that asks for a cattle order
    if (!MainTable->editing())
        MainTable->edit();
    valida_ordem_compra_animais = false;
    {
        // The destructor sets the flag back to true however the block is left, also when Grava
        // throws. It restores true and not the earlier value, so true is the flag's normal state.
        // The inner block ends right after the save, so the rule is on again before the order is
        // added.
        struct Restaura {
            bool& v;
            ~Restaura() { v = true; }
        } restaura{valida_ordem_compra_animais};
        Grava();
    }
    // The save may have ended the edit mode, so it is entered again before the order is added.
    if (!MainTable->editing())
        MainTable->edit();
    adicionaOrdemCompraGado(qryOrdCompAnimais, chaveNotaVinculos(MainTable), pesquisaVinculos);
}

void TF_Nota_Entrada_Detalhe_Novo::btnExcluiOcClick(QObject* /*Sender*/)
{
    if (!btnExcluiOc || !btnExcluiOc->isEnabled())
        return;
    excluiOrdemCompraGado(qryOrdCompAnimais);
}

void TF_Nota_Entrada_Detalhe_Novo::btnAdicionaOrdemAbastecimentoClick(QObject* /*Sender*/)
{
    if (!btnAdicionaOrdemAbastecimento || !btnAdicionaOrdemAbastecimento->isEnabled() || !MainTable)
        return;
    // Moving the focus to the grid makes the header edit being left receive its focus-out before
    // the save, so its pending input is handled first.
    if (view_OrdemAbastecimento && view_OrdemAbastecimento->isVisible())
        view_OrdemAbastecimento->setFocus();
    // Comes before the search, so a failed save ends the action before any order is chosen.
    gravaNotaVinculos();
    adicionaOrdemAbastecimento(Q_OrdemAbastecimento, chaveNotaVinculos(MainTable),
                               MainTable->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat(), pesquisaVinculos);
}

void TF_Nota_Entrada_Detalhe_Novo::btnExcluiOrdemAbastecimentoClick(QObject* /*Sender*/)
{
    // The invoice key goes along with the dataset; without an invoice it is 0.
    excluiOrdemAbastecimento(Q_OrdemAbastecimento, chaveNotaVinculos(MainTable));
}

// ---- invoice expenses ----

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton4Click(QObject* /*Sender*/)
{
    if (!SpeedButton4 || !SpeedButton4->isEnabled() || !MainTable)
        return;
    // The expense row carries the invoice key, so the invoice is stored before the row is
    // appended.
    gravaNotaVinculos();
    if (grd_NotaEntradaInvoice && grd_NotaEntradaInvoice->isVisible())
        grd_NotaEntradaInvoice->setFocus();
    // append fires onNewRecord, which fills in the key, and leaves the new row open for typing;
    // the checks run when it is posted.
    Q_NotaEntradaInvoice.append();
}

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton6Click(QObject* /*Sender*/)
{
    if (!SpeedButton6 || !SpeedButton6->isEnabled() || !MainTable)
        return;
    gravaNotaVinculos();
    // Tested after the save, so that it sees the list as the save left it, and before the
    // question, so the user is not asked about a row that does not exist.
    if (Q_NotaEntradaInvoice.isEmpty())
        return;
    // Deleting fires afterDelete, which runs the same total handling as a posted expense.
    if (ui::dialogs().ask(QStringLiteral("Deseja excluir registro?")))
        Q_NotaEntradaInvoice.deleteRecord();
}

void TF_Nota_Entrada_Detalhe_Novo::cxGrid1DBTableView1NUMERO_INVOICEPropertiesButtonClick(QObject* /*Sender*/)
{
    // The result is written to the expense list, so without an open list the search is not even
    // shown.
    if (!pesquisaVinculos || !Q_NotaEntradaInvoice.active())
        return;
    // The empty last argument means this search binds no parameters, unlike those that filter by
    // the invoice's values.
    const QVariant escolhida = pesquisaVinculos(sqlPesquisaInvoice(), 2, {});
    // The answer is passed on as it came, so handling a search closed without a choice is left to
    // escolheInvoice.
    escolheInvoice(Q_NotaEntradaInvoice, escolhida);
}

} // namespace kavro::inbound
