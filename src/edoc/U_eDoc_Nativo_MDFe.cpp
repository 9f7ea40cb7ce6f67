// TF_eDoc_Nativo: the MDF-e tab (the manifests of IN-list key 16, or of a load list or trip), its grid and
// its branches of the manager's facades: send, resolve, cancel, close, mode. The rules live in
// EnvioMDFe and OperacoesMDFe.
#include "edoc/U_eDoc_Nativo.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Sistema.h"
#include "edoc/SelecaoGerenciadorEdoc.h"
#include "edoc/U_eDocNFeCancelamento.h"
#include "edoc/U_eDocObservacao.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include "ui_U_eDoc_Base.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace kavro::edoc {
namespace {

// setTabVisible works by index, so the page is looked up on each call; indexOf gives -1 for a
// widget that is not among the pages, and the call then changes nothing.
void mostraAbaMDFe(QTabWidget* paginas, QWidget* aba, bool visivel)
{
    const int i = paginas->indexOf(aba);
    if (i >= 0)
        paginas->setTabVisible(i, visivel);
}

// The grid's current row moves its list (through the sorting proxy), so that the list's scroll runs.
void seguirLinhaGradeMDFe(QObject* dono, QTableView* grade, db::Query* lista)
{
    // Must run after the grid has received its model: QTableView::setModel installs a new
    // selection model, and a connection made to the former one would go silent. A missing grid,
    // selection model or list means no connection at all.
    if (!grade || !grade->selectionModel() || !lista)
        return;
    // The proxy is captured once, at connection time. A grid without a sorting proxy gives null
    // here, and its view row is then taken as the dataset row.
    const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(grade->model());
    ui::connectGuarded(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, dono, [proxy, lista](const QModelIndex& atual) {
        if (!atual.isValid() || !lista->active())
            return;
        // recNo() counts from 1 while moveTo() takes a row from 0. If view row 0 maps to source
        // row 4 and the list is on record 5, then 4 equals 5 - 1 and nothing moves, so the scroll
        // handlers do not run again for the same record.
        const int linha = proxy ? proxy->mapToSource(atual).row() : atual.row();
        if (linha >= 0 && linha != lista->recNo() - 1)
            lista->moveTo(linha);
    });
}

// A scroll handler after the one the list had.
void encadeiaRolagemMDFe(db::Query& lista, std::function<void(db::Query&)> depois)
{
    // The former handler is copied out before the assignment and then owned by the new one, so
    // both run, the older first. Calling this twice on a list stacks the handlers, and the added
    // one would run twice.
    db::Query::Event antes = lista.afterScroll;
    lista.afterScroll = [antes = std::move(antes), depois = std::move(depois)](db::Query& q) {
        if (antes)
            antes(q);
        depois(q);
    };
}

} // namespace

// Builds the chain query, dataset model, sorting proxy, grid, in that order, because each is the
// source of the next. Columns have to be set before columnOfField is asked for them, and the grid
// needs its model before columns can be hidden.
void TF_eDoc_Nativo::ligaMDFe()
{
    cxGridMDFe = ui_->cxGridMDFe;
    Q_MDFeSelecionado = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
    preparaListaMDFe(*Q_MDFeSelecionado);
    Q_MDFe->sql().clear();
    Q_MDFe->sql() << sqlListaMDFe();
    // the marks are written in the list's rows only
    Q_MDFe->setCachedUpdates(true);
    preparaListaMDFe(*Q_MDFe);
    modeloMDFe_ = new db::DatasetModel(Q_MDFe.get(), this);
    db::DatasetColumn sel(QStringLiteral("SEL"), QStringLiteral(" "), 24);
    // The check box edits the SEL field of the row; selecionarMDFe later reads that same column to
    // learn which manifests were marked.
    sel.checkBox = true;
    const db::DatasetColumn id(QStringLiteral("ID_MDFE"), QStringLiteral("MDFe"));
    const db::DatasetColumn emitente(QStringLiteral("EMITENTE_ID_ENTIDADE"), QStringLiteral("Emitente"));
    modeloMDFe_->setColumns({sel, {"MODELO_CODIGO_DOCUMENTO", "Mod"}, {"ESPECIE", "Esp"}, {"SERIE", "Série"}, {"NUMERO_MDFE", "Documento"}, id,
                             {"DESCRICAO_SITUACAO", "Situação"}, {"MODO", "Modo"}, {"DESCRICAO_TIPO_EMITENTE", "Tipo MDFe"}, emitente,
                             {"EMITENTE_NOME", "Emitente"}, {"PLACA", "Placa"}, {"DATA_EMISSAO", "Emissão"},
                             {"TOTAL_VALOR_MERCADORIA_TRANSP", "Valor Carga"}, {"USUARIO_CRIACAO", "Usuário Criação"},
                             {"TOTAL_QUANTIDADE_DOC", "Qtd Doc."}, {"USUARIO_CANCELAMENTO", "Usuário Cancelamento"},
                             {"DATA_CANCELAMENTO", "Data Cancelamento"}, {"CHAVE_ACESSO", "Chave Acesso"}});
    gradeMDFe_ = new QSortFilterProxyModel(this);
    gradeMDFe_->setSourceModel(modeloMDFe_);
    // Sorts by the edit value of a cell in place of the display text, which is the proxy's default
    // role, so the order does not depend on how a date or an amount is shown.
    gradeMDFe_->setSortRole(Qt::EditRole);
    cxGridMDFe->setModel(gradeMDFe_);
    cxGridMDFe->setSortingEnabled(true);
    // The column is hidden, not left out: selecionarMDFe reads the manifest ids through it. The
    // source model's column index can be used on the grid because the proxy reorders rows, not
    // columns.
    cxGridMDFe->setColumnHidden(modeloMDFe_->columnOfField(QStringLiteral("ID_MDFE")), true);
    cxGridMDFe->setColumnHidden(modeloMDFe_->columnOfField(QStringLiteral("EMITENTE_ID_ENTIDADE")), true);
    ui::connectGuarded(btnEncerra, &QPushButton::clicked, this, [this] { encerrarFacade(); });
    btnObservacaoMDFe = new QPushButton(QStringLiteral("Observações"), TabSheetMDFe);
    btnObservacaoMDFe->setObjectName(QStringLiteral("btnObservacaoMDFe"));
    // The button is already a child of the tab; if the tab's layout is of another kind the cast
    // gives null and the button is just not placed in it.
    if (auto* layout = qobject_cast<QVBoxLayout*>(TabSheetMDFe->layout()))
        layout->addWidget(btnObservacaoMDFe, 0, Qt::AlignLeft);
    ui::connectGuarded(btnObservacaoMDFe, &QPushButton::clicked, this, [this] { btnObservacaoMDFeClick(); });
    btnInserirCondutor = new QPushButton(QStringLiteral("Inserir Condutor"), TabSheetMDFe);
    btnInserirCondutor->setObjectName(QStringLiteral("btnInserirCondutor"));
    if (auto* layout = qobject_cast<QVBoxLayout*>(TabSheetMDFe->layout()))
        layout->addWidget(btnInserirCondutor, 0, Qt::AlignLeft);
    ui::connectGuarded(btnInserirCondutor, &QPushButton::clicked, this, [this] { btnInserirCondutorClick(); });
}

// Links both halves of the path: a new current row in the grid moves its query, and the query's
// scroll then runs the handler here. Handlers set earlier on the two lists are kept and run first.
void TF_eDoc_Nativo::ligaRolagemMDFe()
{
    seguirLinhaGradeMDFe(this, cxGridViagem, Q_Viagem.get());
    seguirLinhaGradeMDFe(this, cxGridRomaneio, Q_Romaneio.get());
    encadeiaRolagemMDFe(*Q_Viagem, [this](db::Query& q) { Q_ViagemAfterScroll(q); });
    encadeiaRolagemMDFe(*Q_Romaneio, [this](db::Query& q) { Q_RomaneioAfterScroll(q); });
}

// Looks for manifests of the trip just scrolled to, but leaves the work aside while the load list
// tab is visible or the trip list is empty. The 0 passed to verificarMDFeViagem stands in the load
// list's place.
void TF_eDoc_Nativo::Q_ViagemAfterScroll(db::Query& q)
{
    if (PageControl1->isTabVisible(PageControl1->indexOf(TabSheetRomaneio)) || q.isEmpty())
        return;
    const int viagem = q.fieldByName(QStringLiteral("ID_CTE_VIAGEM")).asInteger();
    // Spares a database query when the scroll lands on the trip already handled: going from trip
    // 12 to 15 stores 15 and queries, and another scroll event on 15 stops here.
    if (viagem == v_sequencial_viagem_selecionada)
        return;
    v_sequencial_viagem_selecionada = viagem;
    verificarMDFeViagem(0, viagem);
}

// The whole selection is checked, yet the dialog is opened for the first selected manifest, whose
// id and situation are the ones read below.
void TF_eDoc_Nativo::btnObservacaoMDFeClick()
{
    db::Query* selecao = selecionarMDFe();
    if (selecao->isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Selecione um mdfe para prosseguir!"));
        return;
    }
    // One manifest out of situation D refuses the whole selection: with D, D, A the third row
    // warns and no dialog opens.
    for (selecao->first(); !selecao->eof(); selecao->next())
        if (selecao->fieldByName(QStringLiteral("SITUACAO_MDFE")).asString() != QLatin1String("D")) {
            ui::dialogs().warning(QStringLiteral("Somente é permitido alterar observações de MDFe em digitaçao!"));
            return;
        }
    // The check above left the cursor past the last row; without this step the id and the
    // situation would not come from the first manifest.
    selecao->first();
    Q_Observacoes->close();
    // The query takes three document keys. The other two are set to null so that a value left by
    // an earlier opening cannot take part in this one.
    Q_Observacoes->paramByName(QStringLiteral("ID_NOTA_FISCAL")).clear();
    Q_Observacoes->paramByName(QStringLiteral("ID_CTE")).clear();
    Q_Observacoes->paramByName(QStringLiteral("ID_MDFE")).setAsFloat(selecao->fieldByName(QStringLiteral("ID_MDFE")).asFloat());
    Q_Observacoes->open();
    auto dialogo = std::make_unique<TF_eDocObservacao>(this);
    // A local object whose address is given to the dialog; it has to stay alive while the dialog
    // is shown, so ShowModal is called in this same scope.
    GerenciadorEdocNativo tela(this, false);
    dialogo->prc_set_situacaoDocumento(selecao->fieldByName(QStringLiteral("SITUACAO_MDFE")).asString());
    dialogo->prc_set_tipoObservacao(Q_Observacoes->isEmpty() ? QString() : Q_Observacoes->fieldByName(QStringLiteral("tipo")).asString());
    dialogo->prc_set_database(Q_Observacoes->database());
    dialogo->prc_set_dsObservacoes(DS_Observacoes);
    dialogo->prc_set_telaEdoc(&tela);
    dialogo->ShowModal();
}

// The selection is taken from the marks before the search opens. Nothing is inserted when the
// search form does not exist or when it returns a null code.
void TF_eDoc_Nativo::btnInserirCondutorClick()
{
    db::Query* selecao = selecionarMDFe();
    if (!framework::F_PesquisaGlobal5)
        return;
    const QVariant codigo = framework::F_PesquisaGlobal5->Open(OperacoesMDFe::sqlPesquisaCondutorMDFe(), 1, 2, 3, framework::pgWordSearch);
    if (codigo.isNull())
        return;
    // A named variable is needed here: operacoesMDFe takes a non-const reference, to which a
    // temporary does not bind.
    EnvioMDFe envio = envioMDFe();
    operacoesMDFe(envio).inserirCondutorMDFe(codigo, *selecao);
}

bool TF_eDoc_Base::abaMDFeVisivel() const { return abaExibida(TabSheetMDFe); }

// Opens the manager for manifests alone: the other tabs are hidden, the list is loaded, and then
// the component, the certificate check and the service status follow for the company found. With
// an empty list it warns and returns before the window is shown.
void TF_eDoc_Nativo::abrirGerenciadorMDFe()
{
    for (QWidget* aba : {TabSheetNFe, TabSheetDFe, TabSheetCTe, TabSheetNFSe, TabSheetOrdemCompra, TabSheetRomaneio, TabSheetViagem})
        mostraAbaMDFe(PageControl1, aba, false);
    mostraAbaMDFe(PageControl1, TabSheetMDFe, true);
    PageControl1->setCurrentWidget(TabSheetMDFe);
    Panel4->setVisible(true);
    for (QWidget* w : std::initializer_list<QWidget*>{btnEncerra, btnPreview, btnExportaXML})
        w->setVisible(true);
    for (QWidget* w : std::initializer_list<QWidget*>{btnComprovante, btnInutiliza, btnDocumentos, btnTermoCompromisso, btnCertificados})
        w->setVisible(false);
    posicionaImpressaoMDFe();

    // The statement is written again because habilitaEdocViagem may have left the query with the
    // one for a load list or trip.
    Q_MDFe->close();
    Q_MDFe->sql().clear();
    Q_MDFe->sql() << sqlListaMDFe();
    Q_MDFe->open();
    if (Q_MDFe->isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"));
        return;
    }
    // The company comes from the list's current row, the first after opening, and this one
    // component then serves the whole list. It has to exist before the status steps below, which
    // read its mode and environment.
    spdMDFe = criarSpdMDFe(Q_MDFe->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger());
    VerificaVencimentoCertificado(QStringLiteral("mdfe"));
    preparaCaixaStatusMDFe();
    consultarStatusServicoMDFe();
    // Without a component the label reads Homologação, the same as for an environment other than
    // production.
    lblAmbiente->setText(spdMDFe && spdMDFe->Ambiente() == akProducao ? QStringLiteral("Produção") : QStringLiteral("Homologação"));
    exibeModal();
}

void TF_eDoc_Nativo::posicionaImpressaoMDFe()
{
    LblDanfeDacte->setText(QStringLiteral("DAMDFE"));
    LblDanfeDacte->move(350, LblDanfeDacte->y());
    posicionarBotoesImpressao();
}

// Requires Q_MDFe to be open and on a row, since the company code is read from it; both callers
// test for an empty list first. The parameters are reopened before the contingency reasons are
// read from them.
void TF_eDoc_Nativo::preparaCaixaStatusMDFe()
{
    reabreParametrosEmpresa(Q_MDFe->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    carregarMotivosContingencia(Q_Parametros->isEmpty() ? QString() : Q_Parametros->fieldByName(QStringLiteral("edoc_motivos_contingencia")).asString());
    carregarModosMDFe();
    comboModo->setCurrentIndex(0);
    // Visibility follows the component's real mode, not the combo, which was just put back to its
    // first item. Without a component the group is hidden.
    GroupBoxMotivoContingencia->setVisible(spdMDFe && spdMDFe->ModoOperacao() != moNormal);
}

// Prepares the tab inside a manager that is already open. Unlike abrirGerenciadorMDFe it keeps the
// query's present statement and parameters, hides the preview button and creates no component.
void TF_eDoc_Nativo::configurarAbaMDFe()
{
    Q_MDFe->close();
    Q_MDFe->open();
    for (QWidget* w : std::initializer_list<QWidget*>{btnEncerra, btnExportaXML})
        w->setVisible(true);
    for (QWidget* w : std::initializer_list<QWidget*>{btnComprovante, btnDocumentos, btnTermoCompromisso, btnPreview, btnInutiliza, btnCertificados})
        w->setVisible(false);
    posicionaImpressaoMDFe();
    if (!Q_MDFe->isEmpty())
        preparaCaixaStatusMDFe();
}

// Carries the grid's marks to the database: the ids of the marked rows go into the selection list,
// and the returned query is opened over it. The form owns that query and hands out the same one on
// each call, so a new call replaces the rows a caller still holds from an earlier one.
db::Query* TF_eDoc_Nativo::selecionarMDFe()
{
    // Emptied first, or ids of an earlier selection would be added to the present one.
    limpaSelecaoEdoc();
    const LinhasMarcadasGrade linhas = linhasMarcadasGrade(*cxGridMDFe->model(), modeloMDFe_->columnOfField(QStringLiteral("SEL")),
                                                           modeloMDFe_->columnOfField(QStringLiteral("ID_MDFE")));
    insereSelecaoEdoc(linhas.ids);
    abrirMDFeSelecionado(*Q_MDFeSelecionado);
    return Q_MDFeSelecionado.get();
}

// Gives the numbers of all rows, marked or not, in the order seen on screen, because it reads the
// grid's proxy. Sorted in descending order, manifests 10, 11 and 12 come out as 12, 11, 10;
// enviarMDFeDaAba passes this next to the selection.
QStringList TF_eDoc_Nativo::ordemGradeMDFe() const
{
    QStringList numeros;
    const int coluna = modeloMDFe_->columnOfField(QStringLiteral("NUMERO_MDFE"));
    const QAbstractItemModel* m = cxGridMDFe->model();
    for (int r = 0; r < m->rowCount(); ++r)
        numeros << m->index(r, coluna).data(Qt::EditRole).toString();
    return numeros;
}

// Writes the same mark in all rows. Reopening first drops the earlier cached marks and brings the
// rows up to date; inverterMDFe does not reopen, as it needs the marks that are there.
void TF_eDoc_Nativo::marcarMDFe(int valor)
{
    Q_MDFe->close();
    Q_MDFe->open();
    for (Q_MDFe->first(); !Q_MDFe->eof(); Q_MDFe->next()) {
        Q_MDFe->edit();
        Q_MDFe->fieldByName(QStringLiteral("SEL")).setAsInteger(valor);
        Q_MDFe->post();
    }
    Q_MDFe->first();
}

void TF_eDoc_Nativo::inverterMDFe()
{
    for (Q_MDFe->first(); !Q_MDFe->eof(); Q_MDFe->next()) {
        const int atual = Q_MDFe->fieldByName(QStringLiteral("SEL")).asInteger();
        Q_MDFe->edit();
        // A mark of 1 becomes 0 and another value becomes 1, so 1, 0, 1 turns into 0, 1, 0.
        Q_MDFe->fieldByName(QStringLiteral("SEL")).setAsInteger(atual == 1 ? 0 : 1);
        Q_MDFe->post();
    }
    Q_MDFe->first();
}

TFormaEmissao TF_eDoc_Nativo::formaEmissaoMDFe() const
{
    // The namespace qualifier matters: inside the class the bare name would find this member,
    // which takes no arguments, and not the free function.
    return edoc::formaEmissaoMDFe(comboModo->currentIndex(), ComboBoxMotivoContingencia->currentText());
}

// The order of the items is part of the contract: preparaCaixaStatusMDFe picks index 0 as the
// normal mode, and formaEmissaoMDFe passes the index on.
void TF_eDoc_Nativo::carregarModosMDFe()
{
    comboModo->clear();
    comboModo->addItems({QStringLiteral("Normal"), QStringLiteral("Contingência")});
}

void TF_eDoc_Nativo::alterarModoMDFe(const QString& modo)
{
    try {
        const QString m = modo.toUpper();
        if (m == QLatin1String("NORMAL")) {
            spdMDFe->SetModoOperacao(moNormal);
            // Going back to normal also drops the chosen reason, whose text formaEmissaoMDFe would
            // otherwise keep reading.
            ComboBoxMotivoContingencia->setCurrentIndex(-1);
        } else if (m == QLatin1String("CONTINGENCIA")) {
            spdMDFe->SetModoOperacao(moContingencia);
        }
        // The group and the message below follow the mode read back from the component, not the
        // text requested.
        GroupBoxMotivoContingencia->setVisible(spdMDFe->ModoOperacao() != moNormal);
        if (spdMDFe->ModoOperacao() != moNormal)
            ui::dialogs().information(QStringLiteral("Modo de Emissão alterado com sucesso para Contingência ") + modo
                                      + QStringLiteral("\rInforme o Motivo da Contingência."));
        else
            ui::dialogs().information(QStringLiteral("Modo de Emissão alterado com sucesso para Normal"));
    } catch (const Abort&) {
        // Abort goes on to the caller without a dialog, while other failures end here with a
        // message.
        throw;
    } catch (const std::exception& e) {
        ui::dialogs().error(QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r") + exceptionMessage(e));
    }
}

void TF_eDoc_Nativo::atualizarStatusMDFe()
{
    try {
        // The button's enabled state doubles as a guard: it is switched off before the service is
        // consulted, so a call that arrives meanwhile returns at once.
        if (!btnAtualizaStatus->isEnabled())
            return;
        btnAtualizaStatus->setEnabled(false);
        exibirLog(QStringLiteral("Consultando Status do Serviço..."), Qt::black);
        consultarStatusServicoMDFe();
        // The timer starts while the certificate is valid by the server's date, not the
        // workstation's. The expiry day itself still passes the test; the day after does not.
        if (spdMDFe && core::dataServidor().date() <= spdMDFe->GetVencimentoCertificado())
            TimerAtualizaStatus->start();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // Whatever the original type, callers receive an Error with the translated message.
        throw Error(exceptionMessage(e));
    }
}

// The selection is opened inside the try, so an Abort from it or from the printing ends quietly;
// other exceptions go on to the caller.
void TF_eDoc_Nativo::imprimirMDFeDaAba()
{
    EnvioMDFe envio = envioMDFe();
    try {
        operacoesMDFe(envio).imprimirMDFe(*selecionarMDFe(), FNomeImpressora);
    } catch (const Abort&) {
        // the empty selection's warning was shown
    }
}

// Reloads the list after an operation so that it shows the new situations, and puts the marks
// back, which reopening would lose. The ids are gathered before Q_MDFe is closed and matched by
// value; a manifest that left the list is simply not marked again.
void TF_eDoc_Nativo::reselecionarMDFe(db::Query& selecao)
{
    try {
        QVariantList ids;
        for (selecao.first(); !selecao.eof(); selecao.next())
            ids << selecao.fieldByName(QStringLiteral("ID_MDFE")).value();
        Q_MDFe->close();
        Q_MDFe->open();
        try {
            for (Q_MDFe->first(); !Q_MDFe->eof(); Q_MDFe->next()) {
                Q_MDFe->edit();
                // Both values are written, so rows out of the selection are cleared as well: with
                // 101 and 103 selected, the rows 101, 102, 103 get 1, 0, 1.
                Q_MDFe->fieldByName(QStringLiteral("SEL")).setAsInteger(ids.contains(Q_MDFe->fieldByName(QStringLiteral("ID_MDFE")).value()) ? 1 : 0);
                Q_MDFe->post();
            }
        } catch (const std::exception&) {
            // the marking stops; the list stays as it is
        }
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The failure is logged, not raised: callers run this inside their own error handlers and
        // still have the first error to show.
        exibirLog(exceptionMessage(e), Qt::black);
    }
}

// Builds a new sender for each operation, with callbacks into this form. The component pointer is
// borrowed from spdMDFe, so the result must not outlive the form nor be kept after the component
// is replaced.
EnvioMDFe TF_eDoc_Nativo::envioMDFe()
{
    ContextoEnvioMDFe c;
    c.spdMDFe = spdMDFe.get();
    c.log = [this](const QString& texto, const QColor& cor) { exibirLog(texto, cor); };
    c.limparLog = [this] { limparLog(); };
    c.formaEmissao = [this] { return formaEmissaoMDFe(); };
    c.validaException = [this](const QString& r) { validaException(r); };
    c.reselecionar = [this](db::Query& s) { reselecionarMDFe(s); };
    // The helpers for the e-mail are created when the callback runs. Calling envioMDFe here does
    // not recurse while the context is being built, because the lambda is merely stored.
    c.email = [this](db::Query& s) {
        EnvioMDFe envio = envioMDFe();
        OperacoesMDFe op = operacoesMDFe(envio);
        op.verificaSelecaoReenviarEmailMDFe(s, true);
        op.gerenciaReenvioEmailsMDFe(s, true);
    };
    return EnvioMDFe(std::move(c));
}

// Declare envio before the result and keep both in one scope, as the callers here do, since the
// operations work together with that sender. The component and the service connection are borrowed
// pointers too.
OperacoesMDFe TF_eDoc_Nativo::operacoesMDFe(EnvioMDFe& envio)
{
    ContextoOperacoesMDFe c;
    c.spdMDFe = spdMDFe.get();
    c.log = [this](const QString& texto, const QColor& cor) { exibirLog(texto, cor); };
    c.limparLog = [this] { limparLog(); };
    c.validaException = [this](const QString& r) { validaException(r); };
    c.conexao = &servico;
    c.pastaTemporaria = QDir::tempPath();
    c.abreArquivo = [](const QString& arquivo) { return core::abreArquivo(arquivo); };
    c.habilitarBotoes = [this] { habilitarBotoes(true, true); };
    return OperacoesMDFe(std::move(c), envio);
}

// The result tells the facade whether this tab took the request: false means that the manifest tab
// is not shown, true that the sending was done here.
bool TF_eDoc_Nativo::enviarMDFeDaAba()
{
    if (!abaMDFeVisivel())
        return false;
    db::Query* selecao = selecionarMDFe();
    envioMDFe().transmitirMDFe(*selecao, ordemGradeMDFe());
    return true;
}

bool TF_eDoc_Nativo::resolverMDFeDaAba()
{
    if (!abaMDFeVisivel())
        return false;
    // An exception from the resolution reaches the caller, so true is returned just when it ran to
    // its end.
    envioMDFe().resolverMDFeSelecionados(*selecionarMDFe());
    return true;
}

// Checks the selection, asks, collects the reason in the dialog and then cancels. Refusals on the
// way also return true, because the request belonged to this tab even though nothing was
// cancelled.
bool TF_eDoc_Nativo::cancelarMDFeDaAba()
{
    if (!abaMDFeVisivel())
        return false;
    db::Query* selecao = selecionarMDFe();
    EnvioMDFe envio = envioMDFe();
    OperacoesMDFe op = operacoesMDFe(envio);
    try {
        op.verificaSelecaoCancelamentoMDFe(*selecao);
    } catch (const Abort&) {
        return true;
    }
    if (!ui::dialogs().ask(QStringLiteral("Deseja realmente Cancelar esta(s) MDFe(s)?")))
        return true;
    // the dialog's per-invoice panels (reader items, transfers) have no manifest rows to read
    F_eDocNFeCancelamento = new TF_eDocNFeCancelamento(QApplication::activeWindow() ? QApplication::activeWindow() : this, nullptr,
                                                       Q_ParametrosVendas.get(), false,
                                                       [this](QObject* sender) { InformacoesDoCancelamento(sender); });
    // Releases the dialog on each way out, exceptions included. The shared pointer is tested
    // because it may have been cleared by then.
    db::ScopeExit libera{[this] {
        if (F_eDocNFeCancelamento)
            F_eDocNFeCancelamento->Release();
    }};
    limparLog();
    // The dialog answers through these shared fields. Resetting them first keeps an earlier reason
    // or confirmation from being taken for the present one; closing without confirming leaves the
    // flag false and cancels nothing.
    dadosCancelamentoNFe.justificativa.clear();
    dadosCancelamentoNFe.cancelamento_nota = false;
    habilitarBotoes(false, false);
    try {
        F_eDocNFeCancelamento->MemoJustificativaCancelamento->clear();
        F_eDocNFeCancelamento->validaReimpressao(vTipoReimpressao);
        F_eDocNFeCancelamento->ShowModal();
        if (!dadosCancelamentoNFe.cancelamento_nota)
            return true;
        op.gerenciaCancelamentoMDFe(*selecao, dadosCancelamentoNFe.justificativa);
        reselecionarMDFe(*selecao);
    } catch (const Abort&) {
    } catch (const std::exception& e) {
        // The list is reloaded after a failure as well, since part of the selection may already
        // have changed. It happens before the log lines, so the error stays the last thing
        // written.
        reselecionarMDFe(*selecao);
        exibirLog(QString(), Qt::red);
        exibirLog(exceptionMessage(e), Qt::red);
    }
    return true;
}

void TF_eDoc_Nativo::exportarXmlMDFeDaAba()
{
    EnvioMDFe envio = envioMDFe();
    OperacoesMDFe op = operacoesMDFe(envio);
    db::Query* selecao = selecionarMDFe();
    try {
        // The check comes before the question and the folder choice; its Abort ends the export
        // with nothing written.
        op.verificaSelecaoExportaXMLMDFe(*selecao);
    } catch (const Abort&) {
        return;
    }
    if (!ui::dialogs().ask(QStringLiteral("Deseja realmente Exportar o XML?")))
        return;
    habilitarBotoes(false, false);
    const QString pasta = ui::dialogs().chooseFolder(QStringLiteral("Selecione a pasta"));
    // An empty path means that the folder choice was dismissed.
    if (pasta.isEmpty())
        return;
    limparLog();
    // Writes the selected manifests one by one to the same folder. An exception leaves the loop
    // and the method, so the success line below appears just when the whole selection went
    // through.
    for (selecao->first(); !selecao->eof(); selecao->next())
        op.exportarXmlMDFe(selecao->fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(), pasta,
                           selecao->fieldByName(QStringLiteral("ARQUIVO_MDFE")).asString());
    exibirLog(QString(), Qt::darkGreen);
    exibirLog(QStringLiteral("Xml gerado com Sucesso no caminho: ") + pasta, Qt::darkGreen);
}

// Follows the course of the cancellation without a reason dialog. It returns nothing, because its
// own button calls it.
void TF_eDoc_Nativo::encerrarFacade()
{
    if (!abaMDFeVisivel())
        return;
    if (!ui::dialogs().ask(QStringLiteral("Deseja realmente Encerrar esta(s) MDFe(s)?")))
        return;
    limparLog();
    habilitarBotoes(false, false);
    // Set right after the buttons are disabled, so that they come back even if selecionarMDFe,
    // which stands outside the try, raises.
    db::ScopeExit reabilita{[this] { habilitarBotoes(true, false); }};
    db::Query* selecao = selecionarMDFe();
    EnvioMDFe envio = envioMDFe();
    try {
        operacoesMDFe(envio).gerenciaEncerramentoMDFe(*selecao);
        reselecionarMDFe(*selecao);
    } catch (const Abort&) {
    } catch (const std::exception& e) {
        reselecionarMDFe(*selecao);
        exibirLog(QString(), Qt::red);
        exibirLog(exceptionMessage(e), Qt::red);
    }
}

// Probes with a query of its own, so that the list on screen is left alone when the load list or
// trip has no manifest. Only when rows exist does habilitaEdocViagem load them into Q_MDFe.
void TF_eDoc_Nativo::verificarMDFeViagem(int sequencial_romaneio, int id_cte_viagem)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << sqlMDFeRomaneioViagem();
    q.paramByName("sequencial_romaneio").setAsInteger(sequencial_romaneio);
    q.paramByName("id_cte_viagem").setAsInteger(id_cte_viagem);
    q.open();
    if (!q.isEmpty())
        habilitaEdocViagem(sequencial_romaneio, id_cte_viagem);
}

// The statement and its parameters stay in Q_MDFe, so later reopenings for marking or reselecting
// show the same load list or trip. The tab is shown here when rows come back, but it is not hidden
// when none do.
void TF_eDoc_Nativo::habilitaEdocViagem(int sequencial_romaneio, int id_cte_viagem)
{
    Q_MDFe->close();
    Q_MDFe->sql().clear();
    Q_MDFe->sql() << sqlMDFeRomaneioViagem();
    Q_MDFe->paramByName(QStringLiteral("sequencial_romaneio")).setAsInteger(sequencial_romaneio);
    Q_MDFe->paramByName(QStringLiteral("id_cte_viagem")).setAsInteger(id_cte_viagem);
    Q_MDFe->open();
    if (!Q_MDFe->isEmpty())
        mostraAbaMDFe(PageControl1, TabSheetMDFe, true);
}

} // namespace kavro::edoc
