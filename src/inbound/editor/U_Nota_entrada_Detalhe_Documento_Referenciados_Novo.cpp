// The frame of the related-documents dialog (pages, show, save, the search routine) and its inbound
// and outbound invoice pages. The other three pages are in the _Produtor file.
#include "inbound/editor/U_Nota_entrada_Detalhe_Documento_Referenciados_Novo.h"

#include "framework/search/C_PesquisaGlobal2.h"
#include "framework/search/PesquisaCampo.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/nota/ContextoEditorNota.h"
#include "inbound/vinculos/PesquisaDocumentosReferenciados.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::inbound {

namespace {

// Null and blanks-only values count as empty, but a text of 0 does not; FormShow tests for zero
// separately.
bool vazioDocRefTela(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

} // namespace

// Enables or locks a control and paints its background to match. The colours come from the
// application's palette rather than the control's own, so opening a control again restores the
// normal background after any number of changes. A null control is ignored.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::habilitaCampo(QWidget* w, bool habilita)
{
    if (!w)
        return;
    w->setEnabled(habilita);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(habilita ? QPalette::Base : QPalette::Window));
    w->setPalette(p);
}

TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo(QWidget* parent)
    : DialogoEdicaoSimples(QLatin1String(nomeFormulario), QStringLiteral("Detalhes Documentos Relacionados"), {}, parent),
      DS_DocumentoFiscal(&Q_modeloDocumentoFiscal, this)
{
    // The pages must exist before the monta methods run, because those add rows to the pages'
    // layouts. The tab signal is connected last: adding the first tab already changes the current
    // page, and pc_NotasChange would answer that by clearing the row's fields.
    pc_Notas = new QTabWidget(clientArea());
    pc_Notas->setObjectName(QStringLiteral("pc_Notas"));
    layoutCampos()->addRow(pc_Notas);
    // Gives the page the QFormLayout that formularioDocRef later casts to without checking.
    const auto pagina = [this](QWidget*& p, const char* nome, const QString& titulo) {
        p = new QWidget;
        p->setObjectName(QLatin1String(nome));
        new QFormLayout(p);
        pc_Notas->addTab(p, titulo);
    };
    pagina(TabNFP, "TabNFP", QStringLiteral("Recebimento de Gado"));
    pagina(ts_nota_saida, "ts_nota_saida", QStringLiteral("Nota Saída"));
    pagina(ts_nota_entrada, "ts_nota_entrada", QStringLiteral("Nota Entrada"));
    pagina(TabNP, "TabNP", QStringLiteral("Nota Fiscal Produtor"));
    pagina(TabCTe, "TabCTe", QStringLiteral("CT-e"));
    montaNotaEntrada();
    montaNotaSaida();
    montaRecebimento();
    montaProdutor();
    montaCte();
    ui::connectGuarded(pc_Notas, &QTabWidget::currentChanged, this, [this] { pc_NotasChange(pc_Notas); });
}

TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::~TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo() = default;

// ---------------------------------------------------------------- building the pages

namespace {
// The static cast is valid only because the constructor installs a QFormLayout on each page; a
// page with another kind of layout would make it undefined behaviour.
QFormLayout* formularioDocRef(QWidget* pagina) { return static_cast<QFormLayout*>(pagina->layout()); }
} // namespace

// Creates an edit bound to a field of the row and adds it to the page. With a null botao the edit
// itself is the row's field; otherwise edit and search button share a horizontal layout, and the
// new button is returned through botao. The page is the Qt parent of both, so it deletes them.
framework::TDBEdit* TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::novoEdit(QWidget* pagina, const char* nome, const char* campo,
                                                                                   const QString& rotulo, bool somenteLeitura,
                                                                                   QToolButton** botao, const char* nomeBotao)
{
    auto* e = new framework::TDBEdit(pagina);
    e->setObjectName(QLatin1String(nome));
    e->setDataSource(&fonte());
    e->setDataField(QLatin1String(campo));
    e->setReadOnly(somenteLeitura);
    if (!botao) {
        formularioDocRef(pagina)->addRow(rotulo, e);
        return e;
    }
    // The button takes no keyboard focus, so clicking it does not by itself move focus away from
    // the edit.
    auto* caixa = new QHBoxLayout;
    caixa->addWidget(e);
    *botao = new QToolButton(pagina);
    (*botao)->setObjectName(QLatin1String(nomeBotao));
    (*botao)->setText(QStringLiteral("..."));
    (*botao)->setFocusPolicy(Qt::NoFocus);
    caixa->addWidget(*botao);
    formularioDocRef(pagina)->addRow(rotulo, caixa);
    return e;
}

framework::TDBText* TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::novoTexto(QWidget* pagina, const char* nome, const char* campo,
                                                                                    const QString& rotulo)
{
    auto* t = new framework::TDBText(pagina);
    t->setObjectName(QLatin1String(nome));
    t->setDataSource(&fonte());
    t->setDataField(QLatin1String(campo));
    formularioDocRef(pagina)->addRow(rotulo, t);
    return t;
}

// Unlike novoTexto, this label is not bound to a field. Code has to fill it: FormShow writes the
// company, and edt_numero_nota_nsExit writes the outbound invoice's party.
QLabel* TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::novoRotulo(QWidget* pagina, const char* nome, const QString& rotulo)
{
    auto* l = new QLabel(pagina);
    l->setObjectName(QLatin1String(nome));
    formularioDocRef(pagina)->addRow(rotulo, l);
    return l;
}

// Builds the inbound invoice page. Party and number are the two inputs, each with a search button;
// species, series and access key are read-only because they are copied from the invoice found.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::montaNotaEntrada()
{
    QWidget* p = ts_nota_entrada;
    DBTextEmpresaEntrada = novoRotulo(p, "DBTextEmpresaEntrada", QStringLiteral("Empresa"));
    edt_fornecedor_cliente_ne = novoEdit(p, "edt_fornecedor_cliente_ne", "CODIGO_FORNECEDOR", QStringLiteral("Fornecedor/Cliente"),
                                           false, &b_fornecedor_cliente_ne, "b_fornecedor_cliente_ne");
    DBTextFornClienteEntrada = novoTexto(p, "DBTextFornClienteEntrada", "CLIENTE_FORNECEDOR", QString());
    edt_numero_nota_ne = novoEdit(p, "edt_numero_nota_ne", "NUMERO_DOCUMENTO", QStringLiteral("Nº Nota"), false,
                                    &b_numero_nota_ne, "b_numero_nota_ne");
    edt_especie_ne = novoEdit(p, "edt_especie_ne", "ESPECIE", QStringLiteral("Espécie"), true);
    edt_serie_ne = novoEdit(p, "edt_serie_ne", "SERIE", QStringLiteral("Série"), true);
    DBEditChaveAcessoNE = novoEdit(p, "DBEditChaveAcessoNE", "CHAVE_ACESSO", QStringLiteral("Chave de Acesso"), true);
    DBTextDataEntrada = novoTexto(p, "DBTextDataEntrada", "DATA_ENTRADA", QStringLiteral("Data Entrada"));
    DBEditValorRateio = novoEdit(p, "DBEditValorRateio", "VALOR_RATEIO", QStringLiteral("Valor Rateio"));
    // labelForField finds the label because this edit was added without a button and so is itself
    // the row's field; with a button the field would be a layout. The label is kept so that
    // FormShow can hide it along with the edit.
    lblValorRateio = qobject_cast<QLabel*>(formularioDocRef(p)->labelForField(DBEditValorRateio));
    if (lblValorRateio)
        lblValorRateio->setObjectName(QStringLiteral("lblValorRateio"));

    // The handlers work in pairs: Enter remembers the value on arrival, and Exit compares with it
    // to decide whether dependent data must be dropped or looked up again.
    edt_fornecedor_cliente_ne->OnEnter = [this](QObject* s) { edt_fornecedor_cliente_neEnter(s); };
    edt_fornecedor_cliente_ne->OnExit = [this](QObject* s) { edt_fornecedor_cliente_neExit(s); };
    edt_numero_nota_ne->OnEnter = [this](QObject* s) { edt_numero_nota_neEnter(s); };
    edt_numero_nota_ne->OnExit = [this](QObject* s) { edt_numero_nota_neExit(s); };
    ui::connectGuarded(b_fornecedor_cliente_ne, &QToolButton::clicked, this,
                       [this] { b_fornecedor_cliente_neClick(b_fornecedor_cliente_ne); });
    ui::connectGuarded(b_numero_nota_ne, &QToolButton::clicked, this, [this] { b_numero_nota_neClick(b_numero_nota_ne); });
    new framework::TeclaPesquisa(edt_fornecedor_cliente_ne, b_fornecedor_cliente_ne);
    new framework::TeclaPesquisa(edt_numero_nota_ne, b_numero_nota_ne);
}

// Builds the outbound invoice page. The load comes before the invoice number because a filled load
// narrows the invoice search.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::montaNotaSaida()
{
    QWidget* p = ts_nota_saida;
    DBTextEmpresaSaida = novoRotulo(p, "DBTextEmpresaSaida", QStringLiteral("Empresa"));
    edt_romaneio_ns = novoEdit(p, "edt_romaneio_ns", "SEQUENCIAL_ROMANEIO", QStringLiteral("Romaneio"), false, &b_romaneio_ns,
                                 "b_romaneio_ns");
    edt_numero_nota_ns = novoEdit(p, "edt_numero_nota_ns", "NUMERO_DOCUMENTO", QStringLiteral("Nº Nota"), false,
                                    &b_numero_nota_ns, "b_numero_nota_ns");
    txt_numero_documento_ns = novoRotulo(p, "txt_numero_documento_ns", QString());
    edt_especie_ns = novoEdit(p, "edt_especie_ns", "ESPECIE", QStringLiteral("Espécie"), true);
    edt_serie_ns = novoEdit(p, "edt_serie_ns", "SERIE", QStringLiteral("Série"), true);
    dbeditChaveAcessoNS = novoEdit(p, "dbeditChaveAcessoNS", "CHAVE_ACESSO", QStringLiteral("Chave de Acesso"), true);

    edt_romaneio_ns->OnEnter = [this](QObject* s) { edt_romaneio_nsEnter(s); };
    edt_romaneio_ns->OnExit = [this](QObject* s) { edt_romaneio_nsExit(s); };
    edt_numero_nota_ns->OnEnter = [this](QObject* s) { edt_numero_nota_nsEnter(s); };
    edt_numero_nota_ns->OnExit = [this](QObject* s) { edt_numero_nota_nsExit(s); };
    ui::connectGuarded(b_romaneio_ns, &QToolButton::clicked, this, [this] { b_romaneio_nsClick(b_romaneio_ns); });
    ui::connectGuarded(b_numero_nota_ns, &QToolButton::clicked, this, [this] { b_numero_nota_nsClick(b_numero_nota_ns); });
    new framework::TeclaPesquisa(edt_romaneio_ns, b_romaneio_ns);
    new framework::TeclaPesquisa(edt_numero_nota_ns, b_numero_nota_ns);
}

// ---------------------------------------------------------------- helpers

db::Query& TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::tabela()
{
    // For callers that cannot go on without a row; texto instead answers with an empty string when
    // there is none.
    if (!MainTable)
        throw Error(QStringLiteral("Nenhum registro em edição."));
    return *MainTable;
}

// A missing table, a missing field and a null value all give an empty string, and blanks are
// trimmed, so the handlers can compare values and test isEmpty without further checks.
QString TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::texto(const char* campo)
{
    const db::Field* f = MainTable ? MainTable->findField(QLatin1String(campo)) : nullptr;
    return f && !f->isNull() ? f->asString().trimmed() : QString();
}

// Puts the row in edit mode before writing. A field the table lacks is skipped silently, but the
// row has entered edit mode by then; with no row at all tabela throws.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::escreve(const char* campo, const QVariant& valor)
{
    db::Query& t = tabela();
    if (!t.editing())
        t.edit();
    if (db::Field* f = t.findField(QLatin1String(campo)))
        f->setValue(valor);
}

// Reads from the invoice open in the editor, not from the row being edited here. Without an
// invoice or the field it returns a null variant, which the callers turn into 0 or an empty
// string.
QVariant TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::campoNota(const char* campo)
{
    db::Query* n = contextoEditorNota().Q_Nota_Entrada;
    const db::Field* f = n ? n->findField(QLatin1String(campo)) : nullptr;
    return f ? f->value() : QVariant();
}

double TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::fornecedorNota() const
{
    return campoNota("CODIGO_FORNECEDOR").toDouble();
}

double TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::sequencialNota() const
{
    return campoNota("SEQUENCIAL_NOTA_ENTRADA").toDouble();
}

// Shows exactly the given pages and makes sure that the current one is among them; an empty list
// hides all tabs and leaves the selection to Qt.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::mostraPaginas(const QList<QWidget*>& paginas)
{
    // Hiding or selecting tabs can change the current page. Unblocked, that signal would reach
    // limparCampos and wipe the row that has just been loaded.
    const QSignalBlocker bloqueio(pc_Notas);
    for (int i = 0; i < pc_Notas->count(); ++i)
        pc_Notas->setTabVisible(i, paginas.contains(pc_Notas->widget(i)));
    // For example, with only ts_nota_saida allowed while TabNFP is current, the selection moves to
    // ts_nota_saida.
    if (!paginas.isEmpty() && !paginas.contains(pc_Notas->currentWidget()))
        pc_Notas->setCurrentWidget(paginas.first());
}

// Only three pages name a first field; on the others focus stays where it is. It also stays when
// the field is locked, as on an already linked invoice, or when the page is hidden.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::focaPrimeiroCampo()
{
    QWidget* atual = pc_Notas->currentWidget();
    QWidget* campo = atual == ts_nota_entrada ? static_cast<QWidget*>(edt_fornecedor_cliente_ne)
                     : atual == ts_nota_saida ? static_cast<QWidget*>(edt_romaneio_ns)
                     : atual == TabNFP        ? static_cast<QWidget*>(edtforn)
                                              : nullptr;
    if (campo && campo->isEnabled() && pc_Notas->isTabVisible(pc_Notas->indexOf(atual)))
        campo->setFocus();
}

// ---------------------------------------------------------------- frame

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::FormCreate(QObject* Sender)
{
    TF_DetailGrid5::FormCreate(Sender);
    // On an "NS" invoice the rows left without an outbound invoice (a load typed alone, whose invoices
    // the save has just added) go with the same unit of work.
    OnCommit = [this](bool exclusao) {
        // A deletion skips the cleanup; it belongs to saving only.
        if (!exclusao)
            limpaNotasRomaneio();
    };
}

// Acts only when the invoice's related document type is NS. Null and 0 both count as no outbound
// invoice: a row with load 50 and a null link is deleted, while one linked to key 812 stays.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::limpaNotasRomaneio()
{
    if (campoNota("TIPO_DOCUMENTOS_RELACIONADOS").toString() != QLatin1String("NS") || !MainTable)
        return;
    // The query uses the row's own database connection, which is what lets the deletion share the
    // transaction of the save.
    db::Query q(MainTable->database());
    q.sql() << "DELETE FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS"
            << " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
            << "   AND NVL(NOTA_SAIDA_RELACIONADA, 0) = 0";
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota());
    q.execSql();
}

// Chooses the pages in two steps. The row's state and links give a first list and set the locks
// and buttons; the invoice's document type, when it is one of the five known codes, then replaces
// the list but not the locks. Showing the pages and setting the focus come last because they
// depend on both.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::FormShow(QObject* Sender)
{
    TF_DetailGrid5::FormShow(Sender);
    db::Query& t = tabela();
    const QString empresa = campoNota("RAZAO_SOCIAL_EMPRESA").toString();
    for (QLabel* l : {DBTextEmpresaEntrada, DBTextEmpresaSaida, DBTextEmpresaNFP})
        l->setText(empresa);
    // A link counts as absent when the field is missing, blank or 0.
    const auto vazio = [&t](const char* campo) {
        const db::Field* f = t.findField(QLatin1String(campo));
        return !f || vazioDocRefTela(f->value()) || f->asFloat() == 0;
    };
    const QString tipoNota = campoNota("TIPO_DOCUMENTOS_RELACIONADOS").toString();
    QList<QWidget*> paginas;
    // Keeps Grava1 and Novo1 in step with the buttons B_Grava and B_Novo.
    const auto botoes = [this](bool grava, bool novo) {
        B_Grava->setEnabled(grava);
        Grava1->setEnabled(grava);
        B_Novo->setEnabled(novo);
        Novo1->setEnabled(novo);
    };
    // An existing row is classified by the single link it carries. With NOTA_SAIDA_RELACIONADA at
    // 120 and the other two at 0 it is an outbound invoice: its page is shown with inputs, save
    // and new closed. An inbound one keeps save open, though its party and number are locked. NP
    // is considered only when none of these cases fits.
    if (t.state() == db::DatasetState::Edit) {
        const bool entrada = !vazio("NOTA_ENTRADA_RELACIONADA");
        const bool saida = !vazio("NOTA_SAIDA_RELACIONADA");
        if (!vazio("ID_NOTA_FISCAL_PRODUTOR") && !entrada && !saida) {
            paginas = {TabNFP};
            botoes(true, true);
        } else if (saida && !entrada && vazio("ID_NOTA_FISCAL_PRODUTOR")) {
            paginas = {ts_nota_saida};
            botoes(false, false);
            for (QWidget* w : {static_cast<QWidget*>(edt_romaneio_ns), static_cast<QWidget*>(edt_numero_nota_ns)})
                habilitaCampo(w, false);
            b_romaneio_ns->setEnabled(false);
            b_numero_nota_ns->setEnabled(false);
        } else if (entrada && !saida && vazio("ID_NOTA_FISCAL_PRODUTOR")) {
            paginas = {ts_nota_entrada};
            botoes(true, false);
            for (QWidget* w : {static_cast<QWidget*>(edt_fornecedor_cliente_ne), static_cast<QWidget*>(edt_numero_nota_ne)})
                habilitaCampo(w, false);
            b_fornecedor_cliente_ne->setEnabled(false);
            b_numero_nota_ne->setEnabled(false);
        } else if (tipoNota == QLatin1String("NP")) {
            paginas = {TabNP};
            botoes(true, true);
        }
    } else {
        paginas = {ts_nota_entrada, ts_nota_saida, TabNFP};
        botoes(true, true);
        // Opens again what an earlier show of an existing row may have locked, since FormShow runs
        // more than once on the same dialog, for instance from B_NovoClick.
        for (QWidget* w : std::initializer_list<QWidget*>{edt_romaneio_ns, edt_numero_nota_ns, edt_fornecedor_cliente_ne, edt_numero_nota_ne,
                                                          DBEditValorRateio})
            habilitaCampo(w, true);
        for (QToolButton* b : {b_romaneio_ns, b_numero_nota_ns, b_fornecedor_cliente_ne, b_numero_nota_ne})
            b->setEnabled(true);
        for (const char* campo : {"ID_NOTA_FISCAL_PRODUTOR", "NUMERO_DOCUMENTO", "SEQUENCIAL_ROMANEIO", "CODIGO_FORNECEDOR", "SERIE",
                                  "CHAVE_ACESSO", "ESPECIE"})
            if (db::Field* f = t.findField(QLatin1String(campo)))
                f->clear();
    }
    // The apportioned value is typed only when the invoice is marked for manual apportionment;
    // otherwise both the edit and its label are hidden.
    const bool rateioManual = campoNota("RATEIO_MANUAL").toInt() == 1;
    DBEditValorRateio->setVisible(rateioManual);
    if (lblValorRateio)
        lblValorRateio->setVisible(rateioManual);
    // On an NE invoice, for example, the three pages offered for a new row shrink to the inbound
    // one. With an unlisted type the list chosen above stands.
    if (tipoNota == QLatin1String("NE"))
        paginas = {ts_nota_entrada};
    else if (tipoNota == QLatin1String("NS"))
        paginas = {ts_nota_saida};
    else if (tipoNota == QLatin1String("RG"))
        paginas = {TabNFP};
    else if (tipoNota == QLatin1String("NP"))
        paginas = {TabNP};
    else if (tipoNota == QLatin1String("CT"))
        paginas = {TabCTe};
    // Must precede focaPrimeiroCampo, which looks at the current page and whether its tab is
    // visible.
    mostraPaginas(paginas);
    if (tipoNota == QLatin1String("NP"))
        preparaProdutor();
    focaPrimeiroCampo();
}

// Reached when the user changes page; mostraPaginas blocks the signal for its own changes.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::pc_NotasChange(QObject*) { limparCampos(); }

// The pages write to the same row fields, NUMERO_DOCUMENTO, SERIE and ESPECIE among them, so what
// was entered on one page would otherwise show up on the next as if it belonged there.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::limparCampos()
{
    if (!MainTable || !MainTable->active())
        return;
    db::Query& t = *MainTable;
    if (!t.editing())
        t.edit();
    for (const char* campo : {"ID_NOTA_FISCAL_PRODUTOR", "NUMERO_DOCUMENTO", "SEQUENCIAL_ROMANEIO", "CODIGO_FORNECEDOR", "SERIE",
                              "CHAVE_ACESSO", "ESPECIE", "ID_RECEBIMENTO_GADO", "DESCRICAO_FORNECEDOR", "VALOR_FRETE",
                              "CLIENTE_FORNECEDOR", "DATA_ENTRADA", "ID_CTE"})
        if (db::Field* f = t.findField(QLatin1String(campo)))
            f->clear();
    // These keys are held outside the row and identify the invoice chosen earlier, so they have to
    // go together with the fields that describe it.
    nota_entrada_relacionada = QVariant();
    nota_saida_relacionada = QVariant();
}

// Runs the save with gravando_ raised, so that a B_SairClick arriving meanwhile is only recorded.
// After a successful save a recorded request closes the dialog and aposGravar is skipped;
// otherwise aposGravar runs.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::gravaProtegido(const std::function<void()>& aposGravar)
{
    ExecutaOnExit();
    gravando_ = true;
    fecharAposGravar_ = false;
    try {
        Grava();
    } catch (...) {
        // On failure both flags are reset before the exception travels on. The dialog stays open,
        // and a later B_SairClick is not mistaken for one made during a save.
        gravando_ = false;
        fecharAposGravar_ = false;
        throw;
    }
    gravando_ = false;
    // Reads the request and clears it in one step, so it cannot carry over to the next save.
    const bool fecha = std::exchange(fecharAposGravar_, false);
    if (fecha)
        close();
    else if (aposGravar)
        aposGravar();
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::B_GravaClick(QObject*)
{
    // Closing is the follow-up action, so it happens only once Grava has returned normally.
    gravaProtegido([this] { close(); });
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::B_NovoClick(QObject* Sender)
{
    // Moving to the first field leaves the edit in use before the save starts.
    focaPrimeiroCampo();
    // Novo runs only after a successful save with no pending close. FormShow is then repeated so
    // that pages, locks and fields are set for the new row instead of the one just saved.
    gravaProtegido([this, Sender] {
        Novo();
        if (onShowAtribuido())
            FormShow(Sender);
    });
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::B_SairClick(QObject* Sender)
{
    // clicked by the row check while the save runs: the dialog closes once that save has succeeded
    if (gravando_) {
        // Closing right here would pull the dialog away from under the running Grava;
        // gravaProtegido picks the flag up afterwards.
        fecharAposGravar_ = true;
        return;
    }
    TF_DetailGrid5::B_SairClick(Sender);
}

// Common path of the search buttons. The chosen value is kept in result and written to the edit's
// field, then the edit's own exit handler completes the row. In the invoice number searches the
// value is a key, not a number: picking key 9001 puts 9001 in NUMERO_DOCUMENTO for a moment, until
// the exit handler reads that invoice and writes its real number, say 457.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_pesquisaClick(framework::TDBEdit* edt_resultado, const QString& sql,
                                                                          int return_field, QObject* sender,
                                                                          const std::function<void(db::Query&)>& vincula)
{
    sql_busca = sql;
    framework::PesquisaCampo p;
    p.dialogo = framework::PesquisaCampo::Dialogo::Global2;
    p.sql = sql;
    p.colunaResultado = return_field;
    p.campoPadrao = 1;
    p.operadorPadrao = 1;
    p.palavra = true;
    p.vincula = vincula;
    result = framework::abrePesquisa(p);
    if (!edt_resultado)
        return;
    const QString campo = edt_resultado->dataField();
    // A search closed without a choice empties the field and does not run the exit handler.
    if (result.isNull()) {
        escreve(campo.toLatin1().constData(), QVariant());
        return;
    }
    escreve(campo.toLatin1().constData(), result);
    // The sender passed on is how edt_numero_nota_nsExit tells a picked invoice from a typed
    // number.
    if (edt_resultado->OnExit)
        edt_resultado->OnExit(sender);
}

// ---------------------------------------------------------------- NE

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_fornecedor_cliente_neClick(QObject*)
{
    b_pesquisaClick(edt_fornecedor_cliente_ne, sqlPesquisaParteNE(), 2, edt_fornecedor_cliente_ne);
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_fornecedor_cliente_neEnter(QObject*)
{
    // Remembers the party on arrival, for the comparison in the exit handler.
    cgc_anterior = texto("CODIGO_FORNECEDOR");
    result = QVariant();
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_fornecedor_cliente_neExit(QObject*)
{
    cgc_atual = texto("CODIGO_FORNECEDOR");
    // The chosen invoice belongs to the former party, so a different party drops its data and its
    // key. An unchanged party keeps them.
    if (cgc_atual != cgc_anterior) {
        escreve("CLIENTE_FORNECEDOR", QString());
        for (const char* campo : {"NUMERO_DOCUMENTO", "SERIE", "ESPECIE", "CHAVE_ACESSO", "DATA_ENTRADA"})
            escreve(campo, QVariant());
        nota_entrada_relacionada = QVariant();
    }
    if (!cgc_atual.isEmpty())
        escreve("CLIENTE_FORNECEDOR", nomeParteNE(cgc_atual));
    // The search calls this handler directly, and leaving the edit can call it again; updating the
    // remembered value makes the second pass see no change.
    cgc_anterior = cgc_atual;
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_numero_nota_neClick(QObject*)
{
    // The same party text selects the SQL variant and is bound to it, so both must come from this
    // one reading; the values are captured by copy for the callback.
    const QString cnpj = texto("CODIGO_FORNECEDOR");
    const double nota = sequencialNota();
    b_pesquisaClick(edt_numero_nota_ne, sqlPesquisaNotaEntradaNE(!cnpj.isEmpty()), 5, b_numero_nota_ne,
                    [nota, cnpj](db::Query& q) { vinculaPesquisaNotaEntradaNE(q, nota, cnpj); });
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_numero_nota_neEnter(QObject*)
{
    // Clearing result lets the exit handler recognise a typed number: only a search fills it
    // between entering and leaving.
    result = QVariant();
    seq_anterior = texto("NUMERO_DOCUMENTO");
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_numero_nota_neExit(QObject*)
{
    seq_atual = texto("NUMERO_DOCUMENTO");
    // A typed number is resolved to a key here, using the party and the current invoice. After a
    // search, result already holds the key and no lookup is needed.
    if (result.isNull() && !seq_atual.isEmpty())
        result = buscaNotaEntradaNE(texto("CODIGO_FORNECEDOR"), seq_atual, sequencialNota());
    if (seq_atual == seq_anterior)
        return;
    // An emptied box or an unknown number leaves result null, so the link is dropped and the
    // descriptive fields are cleared in the branch below.
    nota_entrada_relacionada = result;
    const NotaEntradaReferenciada n = result.isNull() ? NotaEntradaReferenciada{} : leNotaEntradaNE(result);
    if (n.achou) {
        // The party is written too because the search can run without one; it then comes from the
        // invoice. Setting cgc_anterior keeps the party's exit handler from taking that as a
        // change and dropping the invoice again.
        escreve("CODIGO_FORNECEDOR", n.cnpj);
        escreve("CLIENTE_FORNECEDOR", n.parte);
        escreve("NUMERO_DOCUMENTO", n.numero);
        escreve("SERIE", n.serie);
        escreve("ESPECIE", n.especie);
        escreve("CHAVE_ACESSO", n.chaveAcesso);
        escreve("DATA_ENTRADA", n.dataEntrada);
        cgc_anterior = n.cnpj;
    } else {
        for (const char* campo : {"NUMERO_DOCUMENTO", "SERIE", "ESPECIE", "CHAVE_ACESSO", "DATA_ENTRADA"})
            escreve(campo, QVariant());
    }
    // Read back from the row, so that the remembered value is the invoice's number and not the key
    // the search had put there.
    seq_anterior = texto("NUMERO_DOCUMENTO");
}

// ---------------------------------------------------------------- NS

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_romaneio_nsClick(QObject*)
{
    // Only loads of the current invoice's supplier are searched, the same tie that
    // edt_romaneio_nsExit checks for a typed load.
    const double fornecedor = fornecedorNota();
    b_pesquisaClick(edt_romaneio_ns, sqlPesquisaRomaneioNS(), 1, edt_romaneio_ns,
                    [fornecedor](db::Query& q) { q.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(fornecedor); });
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_romaneio_nsEnter(QObject*) { rom_anterior = texto("SEQUENCIAL_ROMANEIO"); }

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_romaneio_nsExit(QObject*)
{
    rom_atual = texto("SEQUENCIAL_ROMANEIO");
    // The check also runs when the load has not changed. A load of another supplier is removed,
    // focus returns to the box, and Abort stops the action in progress, including a save that ran
    // this handler first.
    if (!rom_atual.isEmpty() && !romaneioDoFornecedorNS(fornecedorNota(), rom_atual.toDouble())) {
        ui::dialogs().information(kMsgRomaneioNaoPertenceNS);
        escreve("SEQUENCIAL_ROMANEIO", QVariant());
        habilitaCampo(edt_romaneio_ns, true);
        edt_romaneio_ns->setFocus();
        throw Abort();
    }
    // An outbound invoice was chosen within the former load, so another load drops its key and the
    // party shown beside the number.
    if (rom_atual != rom_anterior) {
        for (const char* campo : {"NUMERO_DOCUMENTO", "SERIE", "ESPECIE"})
            escreve(campo, QVariant());
        txt_numero_documento_ns->clear();
        nota_saida_relacionada = QVariant();
    }
    rom_anterior = rom_atual;
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_numero_nota_nsClick(QObject*)
{
    const QString romaneio = texto("SEQUENCIAL_ROMANEIO");
    const double nota = sequencialNota();
    const double fornecedor = fornecedorNota();
    // A null load goes with the SQL variant without the load filter; both follow from the same
    // emptiness test.
    const QVariant rom = romaneio.isEmpty() ? QVariant() : QVariant(romaneio.toDouble());
    b_pesquisaClick(edt_numero_nota_ns, sqlPesquisaNotaSaidaNS(!romaneio.isEmpty()), 6, b_numero_nota_ns,
                    [nota, fornecedor, rom](db::Query& q) { vinculaPesquisaNotaSaidaNS(q, nota, fornecedor, rom); });
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_numero_nota_nsEnter(QObject*) { seq_anterior = texto("NUMERO_DOCUMENTO"); }

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_numero_nota_nsExit(QObject* Sender)
{
    seq_atual = texto("NUMERO_DOCUMENTO");
    // Typing and searching share this handler. A pick is processed even when the text equals the
    // remembered number, because the field holds a key at that moment.
    const bool daPesquisa = Sender == b_numero_nota_ns;
    if (seq_atual == seq_anterior && !daPesquisa)
        return;
    // From here result is either a key from the search or the typed number. The lookup below takes
    // them as separate arguments and receives null for the one that does not apply.
    if (!daPesquisa)
        result = seq_atual.isEmpty() ? QVariant() : QVariant(seq_atual);
    if (result.isNull()) {
        escreve("SERIE", QVariant());
        escreve("ESPECIE", QVariant());
        txt_numero_documento_ns->clear();
        return;
    }
    const QString romaneio = texto("SEQUENCIAL_ROMANEIO");
    const QVariant rom = romaneio.isEmpty() ? QVariant() : QVariant(romaneio.toDouble());
    // only what the search offers: a cancelled or denied invoice is not taken here
    const NotaSaidaReferenciada n = leNotaSaidaNS(sequencialNota(), fornecedorNota(), rom, daPesquisa ? result : QVariant(),
                                                  daPesquisa ? QVariant() : result);
    if (!n.achou)
        return;
    nota_saida_relacionada = n.chave;
    // An invoice without a load leaves the row's load as it is instead of overwriting it with 0.
    if (n.romaneio.toDouble() > 0)
        escreve("SEQUENCIAL_ROMANEIO", n.romaneio);
    escreve("NUMERO_DOCUMENTO", n.numero);
    escreve("SERIE", n.serie);
    escreve("ESPECIE", n.especie);
    escreve("CHAVE_ACESSO", n.chaveAcesso);
    txt_numero_documento_ns->setText(n.parte);
    // The row now holds the invoice's own number, so leaving the box again without typing triggers
    // no new lookup.
    seq_anterior = texto("NUMERO_DOCUMENTO");
}

std::unique_ptr<INota_entrada_Detalhe_Documento_Referenciados_Novo> criaNota_entrada_Detalhe_Documento_Referenciados_Novo(QWidget* parent)
{
    return std::make_unique<TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo>(parent);
}

} // namespace kavro::inbound
