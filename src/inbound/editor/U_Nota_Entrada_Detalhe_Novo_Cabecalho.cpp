// The left header of the invoice editor: its controls and their wiring, and the counterpart by code
// or CNPJ with its rural property. The rules are in ContraparteNota; these handlers read the
// controls, call them and show the result. The coded look-ups are in _Pesquisas.cpp, the document
// model, key and series in _Modelo.cpp.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Verificacoes.h"
#include "framework/search/C_PesquisaGlobal.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/widgets/FormControlHelpers.h"
#include "framework/search/PesquisaCampo.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/editor/ApoioCabecalhoNota.h"
#include "inbound/nota/ContraparteNota.h"
#include "inbound/nota/EstadoTelaNota.h"
#include "inbound/nota/FormatoSerie.h"
#include "inbound/nota/FreteNota.h"
#include "inbound/nota/ListaNotasEntrada.h"
#include "inbound/nota/LookupsCabecalhoNota.h"
#include "inbound/nota/ModeloDocumentoNota.h"
#include "inbound/nota/NumeroCampo.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace kavro::inbound {

namespace {

// Entering and leaving a placeholder edit.
class FocoMarcadorCabecalho : public QObject {
public:
    // The watched widget is also the parent, so the filter is destroyed together with it and the
    // bare `new` in montaCabecalho needs no owner of its own.
    FocoMarcadorCabecalho(QWidget* w, std::function<void()> entra, std::function<void()> sai)
        : QObject(w), entra_(std::move(entra)), sai_(std::move(sai))
    {
        w->installEventFilter(this);
    }

protected:
    // Runs before the widget handles the focus event itself. The base class result, false, lets
    // the event go on to the widget, so the edit still gets its normal focus behaviour.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn)
            ui::guard([&] { entra_(); });
        else if (e->type() == QEvent::FocusOut)
            ui::guard([&] { sai_(); });
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> entra_, sai_;
};

} // namespace

// ---- frame ----

bool TF_Nota_Entrada_Detalhe_Novo::notaEditando() const
{
    // The order matters: MainTable may be null, so it is tested before it is used. Handlers that
    // write invoice fields on leaving an edit ask this first, because leaving a control also
    // happens while the invoice is merely being viewed.
    return MainTable && MainTable->active() && MainTable->editing();
}

namespace {

// The panel's row of controls in lines, a new line at each control named in `inicios`; the controls
// keep their parent and their order (Tab follows them as before).
void emLinhas(QWidget* painel, const QStringList& inicios)
{
    // The panel must already have a layout, as it is used without a test.
    auto* antigo = painel->layout();
    QList<QWidget*> campos;
    // takeAt hands over the item, which has to be deleted here; deleting the item does not delete
    // its widget. Widgets are collected first and placed again below in the same order.
    while (QLayoutItem* item = antigo->takeAt(0)) {
        // Items without a widget, such as stretches and spacers, are dropped. A nested layout
        // would be dropped as well, so controls have to sit directly in the panel's layout or
        // inside a child widget of it.
        if (item->widget())
            campos << item->widget();
        delete item;
    }
    // Read before the old layout goes, so the new one keeps the same margins.
    const QMargins margens = antigo->contentsMargins();
    // Qt refuses a second layout on a widget that still has one, so the old one is deleted before
    // the new one is created. Any pointer the caller holds to the old layout is invalid from here
    // on.
    delete antigo;
    auto* linhas = new QVBoxLayout(painel);
    linhas->setContentsMargins(margens);
    linhas->setSpacing(2);
    QHBoxLayout* linha = nullptr;
    for (QWidget* w : campos) {
        // The first control opens a line even when it is not named. With the names
        // {LabelQuantidadeVolumes}, the controls from LabelMunicipioOrigem to DBTextCidadeDestino
        // form line one, and the volume controls form line two.
        if (!linha || inicios.contains(w->objectName())) {
            if (linha)
                linha->addStretch(1);
            // The new line is added to the column before it receives controls, so it already
            // belongs to the panel when addWidget is called.
            linhas->addLayout(linha = new QHBoxLayout);
        }
        linha->addWidget(w);
    }
    // The loop closes a line only when the next one starts, so the last line gets its stretch
    // here. An empty panel has no line to close.
    if (linha)
        linha->addStretch(1);
}

} // namespace

// Builds the transport tab in code, prepares the look-up queries, then wires the handlers of the
// whole header. The controls it moves or wires without creating them, such as DBEdit17,
// b_modalidade and DBEdit1, must exist before the call. Fields are bound separately, in
// ligaDataSourceCabecalho.
void TF_Nota_Entrada_Detalhe_Novo::montaCabecalho()
{
    // the transport tab: freight modality, transport modality with the carrier, cities and volumes
    auto* transporte = static_cast<QBoxLayout*>(PnlTransporte->layout());
    Pn_ModalidadeFrete = new QWidget(PnlTransporte);
    Pn_ModalidadeFrete->setObjectName(QStringLiteral("Pn_ModalidadeFrete"));
    auto* frete = new QHBoxLayout(Pn_ModalidadeFrete);
    frete->setContentsMargins(0, 0, 0, 0);
    Label17 = new QLabel(QStringLiteral("Modalidade Frete"), Pn_ModalidadeFrete);
    Label17->setObjectName(QStringLiteral("Label17"));
    DBLookupComboBox2 = new framework::TDBLookupComboBox(Pn_ModalidadeFrete);
    DBLookupComboBox2->setObjectName(QStringLiteral("DBLookupComboBox2"));
    // The list shows DESCRICAO while the invoice stores CODIGO, in the TIPO_FRETE field bound in
    // ligaDataSourceCabecalho.
    DBLookupComboBox2->setListSource(&DS_ModalidadeFrete);
    DBLookupComboBox2->setKeyField(QStringLiteral("CODIGO"));
    DBLookupComboBox2->setListField(QStringLiteral("DESCRICAO"));
    frete->addWidget(Label17);
    frete->addWidget(DBLookupComboBox2);
    transporte->insertWidget(0, Pn_ModalidadeFrete);

    Pn_ModalidadeTransporte = new QWidget(PnlTransporte);
    Pn_ModalidadeTransporte->setObjectName(QStringLiteral("Pn_ModalidadeTransporte"));
    auto* modalidade = new QHBoxLayout(Pn_ModalidadeTransporte);
    modalidade->setContentsMargins(0, 0, 0, 0);
    // Label20 takes over from this label inside the new group. Deleting it also takes it out of
    // the panel's layout, so emLinhas does not pick it up later.
    if (auto* antigo = PnlTransporte->findChild<QLabel*>(QStringLiteral("LabelModalidade")))
        delete antigo;
    Label20 = new QLabel(QStringLiteral("Modalidade Transporte"), Pn_ModalidadeTransporte);
    Label20->setObjectName(QStringLiteral("Label20"));
    // Both controls leave the panel's layout before they change parent, so that one layout alone
    // manages them. They then travel as a group with their label and description, and emLinhas
    // sees the group as a single control.
    transporte->removeWidget(DBEdit17);
    transporte->removeWidget(b_modalidade);
    DBEdit17->setParent(Pn_ModalidadeTransporte);
    b_modalidade->setParent(Pn_ModalidadeTransporte);
    DBTextModalidade = new framework::TDBText(Pn_ModalidadeTransporte);
    DBTextModalidade->setObjectName(QStringLiteral("DBTextModalidade"));
    modalidade->addWidget(Label20);
    modalidade->addWidget(DBEdit17);
    modalidade->addWidget(b_modalidade);
    modalidade->addWidget(DBTextModalidade);
    // Index 1 relies on the freight group having been inserted at 0 above.
    transporte->insertWidget(1, Pn_ModalidadeTransporte);
    DBTextTransportadora = new framework::TDBText(PnlTransporte);
    DBTextTransportadora->setObjectName(QStringLiteral("DBTextTransportadora"));
    // The position is looked up now, after the removals and insertions above have shifted the
    // indexes, so the carrier's name lands right after its search button.
    transporte->insertWidget(transporte->indexOf(b_transportadora) + 1, DBTextTransportadora);
    lblPlaca->setText(QStringLiteral("Placa Veículo / UF"));
    // two lines: the modalities, then the carrier with its plate (one line runs past the header)
    emLinhas(PnlTransporte, {QStringLiteral("LabelTransportadora")});
    // This layout belongs to Pn_ModalidadeTransporte, so it survives the rearrangement of the
    // outer panel. The `transporte` pointer does not: emLinhas has deleted that layout, so further
    // insertions must go above that call.
    modalidade->addStretch(1);

    Panel4 = new QWidget(tbsTransporte);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* cidades = new QHBoxLayout(Panel4);
    cidades->setContentsMargins(0, 0, 0, 0);
    // The four helpers below append to `cidades`, so the order of the calls is the order on
    // screen. Object names matter too, since emLinhas finds its line breaks by them.
    const auto rotulo = [&](const char* nome, const QString& texto) {
        auto* l = new QLabel(texto, Panel4);
        l->setObjectName(QString::fromLatin1(nome));
        cidades->addWidget(l);
    };
    const auto edit = [&](const char* nome, int largura) {
        auto* e = new framework::TDBEdit(Panel4);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaximumWidth(largura);
        cidades->addWidget(e);
        return e;
    };
    const auto botao = [&](const char* nome) {
        auto* b = new QToolButton(Panel4);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(QStringLiteral("..."));
        cidades->addWidget(b);
        return b;
    };
    const auto texto = [&](const char* nome) {
        auto* t = new framework::TDBText(Panel4);
        t->setObjectName(QString::fromLatin1(nome));
        cidades->addWidget(t);
        return t;
    };
    rotulo("LabelMunicipioOrigem", QStringLiteral("Município Origem"));
    DBEdit19 = edit("DBEdit19", 80);
    btnCidadeOrigem = botao("btnCidadeOrigem");
    DBTextCidadeOrigem = texto("DBTextCidadeOrigem");
    rotulo("LabelMunicipioDestino", QStringLiteral("Município Destino"));
    DBEdit22 = edit("DBEdit22", 80);
    btnCidadeDestino = botao("btnCidadeDestino");
    DBTextCidadeDestino = texto("DBTextCidadeDestino");
    rotulo("LabelQuantidadeVolumes", QStringLiteral("Quantidade Volumes"));
    DBEditQuantidadeVolumes = edit("DBEditQuantidadeVolumes", 80);
    rotulo("LabelEspecieVolumes", QStringLiteral("Espécie Volumes"));
    DBEditEspecieVolumes = edit("DBEditEspecieVolumes", 120);
    tbsTransporte->layout()->addWidget(Panel4);
    // This deletes the layout behind `cidades`, which the helpers hold by reference, so none of
    // them may be called after this point.
    emLinhas(Panel4, {QStringLiteral("LabelQuantidadeVolumes")});

    preparaModalidadeFrete(Q_ModalidadeFrete);
    Q_ModalidadeFrete.setObjectName(QStringLiteral("Q_ModalidadeFrete"));
    // The parameter is worked out when the query opens, not here, because the company's parameters
    // may be loaded or change after the header is built. The version stays empty when they are
    // closed or have no row.
    Q_ModalidadeFrete.beforeOpen = [this](db::Query& q) {
        // the NF-e layout version of the company's parameters ("3.10" when not configured)
        QString versao;
        if (Q_Parametros.active() && !Q_Parametros.isEmpty())
            versao = Q_Parametros.fieldByName(QStringLiteral("VERSAO_XML_NFE")).asString();
        db::Param& todas = q.paramByName(QStringLiteral("todas"));
        todas.setDataType(db::FieldType::Float);
        // The yes or no answer travels to the SQL as a number, 1 for every modality and 0 for the
        // restricted list.
        todas.setValue(todasModalidadesFrete(versao) ? 1.0 : 0.0);
    };
    Q_ModalidadeTransporte.setObjectName(QStringLiteral("Q_ModalidadeTransporte"));
    Q_ModalidadeTransporte.sql() = sqlModalidadeTransporte();
    Q_ModalidadeTransporte.readOnly = true;
    // The entry category is read from the invoice at opening time, so after the category changes
    // the query has to be opened again to show the matching modalities.
    Q_ModalidadeTransporte.beforeOpen = [this](db::Query& q) {
        db::Param& p = q.paramByName(QStringLiteral("sequencial_categoria_entrada"));
        p.setDataType(db::FieldType::Float);
        p.setValue(valorNota(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")));
    };
    montaFreteNota();

    // ---- handlers ----
    const auto clique = [this](QToolButton* b, void (TF_Nota_Entrada_Detalhe_Novo::*h)(QObject*)) {
        // The button itself is passed as Sender. The form is the connection's context object, so
        // the connection ends when the form is destroyed.
        ui::connectGuarded(b, &QToolButton::clicked, this, [this, b, h] { (this->*h)(b); });
    };
    const auto saida = [this](framework::TDBEdit* e, void (TF_Nota_Entrada_Detalhe_Novo::*h)(QObject*)) {
        // OnExit is assigned, not added to, so a second call for the same edit replaces the first
        // handler.
        e->OnExit = [this, h](QObject* s) { (this->*h)(s); };
    };
    // Returns the key helper so that a caller can still set its `pesquisa` callback, as the two
    // current account edits do below.
    const auto f3 = [](QWidget* e, QToolButton* b, bool sempre = false) { return new framework::TeclaPesquisa(e, b, sempre); };

    clique(b_fornecedor, &TF_Nota_Entrada_Detalhe_Novo::b_fornecedorClick);
    // Code and CNPJ are two ways to name the same counterpart, so they share the enter and change
    // handlers and the search button. Their exits are wired separately below, but both end in
    // DBEdit1Exit with the edit as Sender.
    for (framework::TDBEdit* e : {DBEdit1, DBEdtCNPJPessoa}) {
        e->OnEnter = [this](QObject* s) { DBEdit1Enter(s); };
        e->OnChange = [this](QObject* s) { DBEdit1Change(s); };
        f3(e, b_fornecedor);
    }
    saida(DBEdit1, &TF_Nota_Entrada_Detalhe_Novo::DBEdit1Exit);
    saida(DBEdtCNPJPessoa, &TF_Nota_Entrada_Detalhe_Novo::DBEdtCNPJPessoaExit);
    // The placeholder edits get their enter and leave handlers through an event filter. The two
    // need different enter handlers, as each hands the focus to its own data edit, but share one
    // exit, which does not look at its sender.
    new FocoMarcadorCabecalho(edtCodTransparente, [this] { edtCodTransparenteEnter(edtCodTransparente); },
                              [this] { edtCodTransparenteExit(edtCodTransparente); });
    new FocoMarcadorCabecalho(edtCNPJTransparente, [this] { edtCNPJTransparenteEnter(edtCNPJTransparente); },
                              [this] { edtCodTransparenteExit(edtCNPJTransparente); });
    clique(b_propriedade, &TF_Nota_Entrada_Detalhe_Novo::b_propriedadeClick);
    saida(DBEdit32, &TF_Nota_Entrada_Detalhe_Novo::DBEdit32Exit);
    f3(DBEdit32, b_propriedade);

    clique(b_empresa, &TF_Nota_Entrada_Detalhe_Novo::b_empresaClick);
    saida(DBEdit5, &TF_Nota_Entrada_Detalhe_Novo::DBEdit5Exit);
    f3(DBEdit5, b_empresa);
    clique(b_moeda, &TF_Nota_Entrada_Detalhe_Novo::b_moedaClick);
    saida(DBEdit31, &TF_Nota_Entrada_Detalhe_Novo::DBEdit31Exit);
    f3(DBEdit31, b_moeda);
    clique(b_solicitante, &TF_Nota_Entrada_Detalhe_Novo::b_solicitanteClick);
    saida(DBEdit11, &TF_Nota_Entrada_Detalhe_Novo::DBEdit11Exit);
    f3(DBEdit11, b_solicitante);
    clique(b_transportadora, &TF_Nota_Entrada_Detalhe_Novo::b_transportadoraClick);
    saida(DBEdit13, &TF_Nota_Entrada_Detalhe_Novo::DBEdit13Exit);
    f3(DBEdit13, b_transportadora);
    clique(b_modalidade, &TF_Nota_Entrada_Detalhe_Novo::b_modalidadeClick);
    saida(DBEdit17, &TF_Nota_Entrada_Detalhe_Novo::DBEdit17Exit);
    f3(DBEdit17, b_modalidade);
    clique(btnCidadeOrigem, &TF_Nota_Entrada_Detalhe_Novo::btnCidadeOrigemClick);
    clique(btnCidadeDestino, &TF_Nota_Entrada_Detalhe_Novo::btnCidadeDestinoClick);
    saida(DBEdit19, &TF_Nota_Entrada_Detalhe_Novo::DBEdit19Exit);
    saida(DBEdit22, &TF_Nota_Entrada_Detalhe_Novo::DBEdit22Exit);
    f3(DBEdit19, btnCidadeOrigem);
    f3(DBEdit22, btnCidadeDestino);
    clique(SbtContaCorrente, &TF_Nota_Entrada_Detalhe_Novo::SbtContaCorrenteClick);
    saida(DBContaCorrente, &TF_Nota_Entrada_Detalhe_Novo::DBContaCorrenteExit);
    // The callback calls the click handler with the edit, not the button, as Sender, so the
    // handler can tell the key from a click.
    f3(DBContaCorrente, SbtContaCorrente, true)->pesquisa = [this] { SbtContaCorrenteClick(DBContaCorrente); };
    clique(b_comissaoentidade, &TF_Nota_Entrada_Detalhe_Novo::b_comissaoentidadeClick);
    saida(DBE_ComissaoEntidade, &TF_Nota_Entrada_Detalhe_Novo::DBE_ComissaoEntidadeExit);
    f3(DBE_ComissaoEntidade, b_comissaoentidade, true)->pesquisa = [this] { b_comissaoentidadeClick(DBE_ComissaoEntidade); };
    DBDateEdit1->OnEnter = [this](QObject* s) { DBDateEdit1Enter(s); };
    saida(DBDateEdit1, &TF_Nota_Entrada_Detalhe_Novo::DBDateEdit1Exit);
    dbDataEmissao->OnEnter = [this](QObject* s) { dbDataEmissaoEnter(s); };

    clique(B_ModeloDocumento, &TF_Nota_Entrada_Detalhe_Novo::B_ModeloDocumentoClick);
    saida(DBEdtModeloDocumento, &TF_Nota_Entrada_Detalhe_Novo::DBEdtModeloDocumentoExit);
    f3(DBEdtModeloDocumento, B_ModeloDocumento);
    saida(DBEdit_ChaveAcessoNFe, &TF_Nota_Entrada_Detalhe_Novo::DBEdit_ChaveAcessoNFeExit);
    saida(DBEdit3, &TF_Nota_Entrada_Detalhe_Novo::DBEdit3Exit);

    clique(b_add_frete, &TF_Nota_Entrada_Detalhe_Novo::B_Adiciona_NotaClick);
    clique(b_exclui_frete, &TF_Nota_Entrada_Detalhe_Novo::B_Exclui_NotaClick);
}

void TF_Nota_Entrada_Detalhe_Novo::ligaDataSourceCabecalho(db::DataSource* ds)
{
    // Pairs each control with its invoice field; a new bound control on the transport tab needs a
    // row here. DBEdit1 and DBEdtCNPJPessoa are not in the table, and their field names tell the
    // handlers below whether the counterpart is a customer or a supplier.
    const std::pair<framework::DataAware*, const char*> campos[] = {
        {DBLookupComboBox2, "TIPO_FRETE"},
        {DBEdit17, "CODIGO_MODALIDADE_TRANSPORTE"},
        {DBTextModalidade, "DESCRICAO_MODALIDADE_TRANSP"},
        {DBEdit13, "SEQUENCIAL_TRANSPORTADORA"},
        {DBTextTransportadora, "RAZAO_SOCIAL"},
        {DBEditPlaca, "PLACA_VEICULO"},
        {DBEditUFPlaca, "UF_PLACA"},
        {DBEdit19, "ORIGEM_FRETE"},
        {DBTextCidadeOrigem, "CID_ORIG_DESC"},
        {DBEdit22, "DESTINO_FRETE"},
        {DBTextCidadeDestino, "CID_DEST_DESC"},
        {DBEditQuantidadeVolumes, "QUANTIDADE_VOLUMES"},
        {DBEditEspecieVolumes, "ESPECIE_VOLUMES"},
        {DBContaCorrente, "ID_CONTA_CORRENTE_AGENTE"},
        {DBE_ComissaoEntidade, "ID_CONTA_CORRENTE_ENTIDADE"},
        {cmbTipoLigacao, "CODIGO_TIPO_LIGACAO"},
        {cmbGrupoTensao, "CODIGO_GRUPO_TENSAO"},
    };
    for (const auto& [controle, campo] : campos) {
        controle->setDataSource(ds);
        controle->setDataField(QString::fromLatin1(campo));
    }
}

// ---- counterpart ----

void TF_Nota_Entrada_Detalhe_Novo::b_fornecedorClick(QObject* /*Sender*/)
{
    // The F3 key is tied to this button too, so the state of the edit is tested here before it is
    // given the focus.
    if (!(DBEdit1->isVisible() && DBEdit1->isEnabled()))
        return;
    DBEdit1->setFocus();
    // Comes after setFocus, because entering the edit runs DBEdit1Enter, which stores the current
    // code here. Setting "0" makes the chosen code count as changed, so picking the same supplier
    // again still reloads its data.
    vCGCFornecedorold = QStringLiteral("0");
    // The edit serves customers and suppliers alike; the field it is bound to decides which table
    // is searched.
    const bool cliente = DBEdit1->dataField().toUpper() == QLatin1String("CODIGO_CLIENTE");
    const QVariant escolhido = pesquisaGlobal5Cabecalho(sqlPesquisaContraparte(cliente), 2, 1, 1);
    if (!escolhido.isNull()) {
        codigo_fornecedor_pesquisa_lupa = numeroOuZero(escolhido);
        db::Query& nota = *MainTable;
        if (!nota.editing())
            nota.edit();
        // The chosen code is read back from its table, and this confirmed value, null when the
        // code is not there, is what goes into the invoice.
        const QVariant confirmado =
            cliente ? core::buscaCampo("kavro_fin.cliente", "codigo_cliente", "codigo_cliente", "", escolhido)
                    : core::buscaCampo("kavro_mat.fornecedor", "codigo_fornecedor", "codigo_fornecedor", "", escolhido);
        const QVariant entidade =
            cliente ? core::buscaCampo("kavro_fin.cliente", "id_entidade", "codigo_cliente", "", escolhido)
                    : core::buscaCampo("kavro_mat.fornecedor", "id_entidade", "codigo_fornecedor", "", escolhido);
        // The field is optional in the invoice query, so a missing one is skipped.
        if (db::Field* f = nota.findField(QStringLiteral("ID_ENTIDADE")))
            f->setValue(entidade);
        // Taken before the field is set, since the edit then shows the new code and the old one
        // could not be compared any more.
        const QString mostrado = DBEdit1->text().trimmed();
        db::Field& campo = nota.fieldByName(DBEdit1->dataField());
        // Warns when a different code replaces one already shown while the origin invoice is
        // visible. With 120 shown and 345 chosen the warning appears and the origin number and
        // series are cleared; with an empty edit, or 120 chosen again, the code is simply set.
        if (!confirmado.isNull() && textoCabecalho(confirmado) != mostrado && !mostrado.isEmpty() && dbNFOrigem->isVisible()) {
            ui::dialogs().warning(QStringLiteral("A Nota Fiscal de origem informada não pertence a esse fornecedor!"));
            campo.setValue(confirmado);
            DBEdit1Exit(DBEdit1);
            nota.fieldByName(QStringLiteral("NOTA_COMPLEMENTO")).setValue(QVariant());
            nota.fieldByName(QStringLiteral("SERIE_COMPLEMENTO")).setValue(QVariant());
        } else {
            campo.setValue(confirmado);
            // Called directly because the focus is still in the edit; this loads the name, state
            // and CNPJ for the code just set.
            DBEdit1Exit(DBEdit1);
        }
    }
    ajustaAlturaCabecalho();
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit1Enter(QObject* /*Sender*/)
{
    // Remembers the values on entry, so that the exit can tell a real change from just passing
    // through. In spite of its name, vCGCFornecedorold holds the supplier code; the CNPJ is in
    // vCNPJPessoaOld.
    vCGCFornecedorold = textoCabecalho(valorNota(QStringLiteral("CODIGO_FORNECEDOR")));
    vCNPJPessoaOld = textoCabecalho(valorNota(DBEdtCNPJPessoa->dataField()));
    alternaCamposPessoa();
}

// The common exit for code and CNPJ, also called after a search. It clears the other edit if this
// one is empty, loads the counterpart, applies the rural property's state, suggests a carrier if
// the counterpart changed, and refreshes the remembered values and the display.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit1Exit(QObject* Sender)
{
    // With the invoice not in edit there is nothing to load or write; the remembered values and
    // the placeholders are brought up to date and the fields stay as they are.
    if (!notaEditando()) {
        vCGCFornecedorold = textoCabecalho(valorNota(QStringLiteral("CODIGO_FORNECEDOR")));
        codigo_fornecedor_pesquisa_lupa = 0;
        alternaCamposPessoa();
        return;
    }
    db::Query& nota = *MainTable;
    try {
        // A sender that is not one of the data edits counts as the code edit.
        auto* edit = qobject_cast<framework::TDBEdit*>(Sender);
        if (!edit)
            edit = DBEdit1;
        framework::TDBEdit* outro = edit == DBEdit1 ? DBEdtCNPJPessoa : DBEdit1;
        // an empty code clears the CNPJ, an empty CNPJ the code
        if (vazioCabecalho(valorNota(edit->dataField())))
            nota.fieldByName(outro->dataField()).setValue(QVariant());
        // The load methods read `ctrl` to decide between searching by code and by CNPJ, so it must
        // be set before they run.
        ctrl = edit;
        if (DBEdit1->dataField().toUpper() == QLatin1String("CODIGO_FORNECEDOR"))
            carregaFornecedor();
        else
            carregaCliente();
        // Must follow the load, which writes the state from the counterpart's own record. When a
        // rural property is chosen and found, its state replaces that one.
        const QVariant propriedade = valorNota(QStringLiteral("ID_PROPRIEDADE_RURAL"));
        if (!vazioCabecalho(propriedade)) {
            const PropriedadeRural p = lePropriedadeRural(propriedade);
            if (p.encontrada)
                nota.fieldByName(QStringLiteral("UF_CLIENTE_FORNECEDOR")).setValue(p.uf);
        }
        // Compared with the codes from the last successful exit. Leaving the edit with supplier
        // 120 still in place suggests nothing, so a carrier entered by hand is kept; changing to
        // 345 asks for a new suggestion.
        const double cliente = numeroOuZero(valorNota(QStringLiteral("CODIGO_CLIENTE")));
        const double fornecedor = numeroOuZero(valorNota(QStringLiteral("CODIGO_FORNECEDOR")));
        if (cliente != v_codigo_cliente_old || fornecedor != v_codigo_fornecedor_old)
            sugereTransportadora();
        v_codigo_cliente_old = cliente;
        v_codigo_fornecedor_old = fornecedor;
        // The accepted values become the new reference, so the next exit without a change does not
        // search again.
        vCGCFornecedorold = textoCabecalho(valorNota(QStringLiteral("CODIGO_FORNECEDOR")));
        vCNPJPessoaOld = textoCabecalho(valorNota(DBEdtCNPJPessoa->dataField()));
    } catch (...) {
        // An Abort for an inactive counterpart arrives here. The remembered code and the display
        // are brought in line with what is left in the fields, then the exception goes on to the
        // caller. The codes compared for the carrier keep their earlier values.
        vCGCFornecedorold = textoCabecalho(valorNota(QStringLiteral("CODIGO_FORNECEDOR")));
        alternaCamposPessoa();
        throw;
    }
    alternaCamposPessoa();
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdtCNPJPessoaExit(QObject* Sender)
{
    // The sender is passed on because DBEdit1Exit uses it to see that the CNPJ was edited.
    DBEdit1Exit(Sender);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit1Change(QObject* /*Sender*/)
{
    // retyping the supplier drops the commission closings chosen for the last one
    if (!DBEdit1->hasFocus() || !notaEditando())
        return;
    db::Query& nota = *MainTable;
    // Testing for a value first avoids writing null again on every further keystroke.
    if (valida_comissao && !vazioCabecalho(valorNota(QStringLiteral("ID_CONTA_CORRENTE_AGENTE"))))
        nota.fieldByName(QStringLiteral("ID_CONTA_CORRENTE_AGENTE")).setValue(QVariant());
    if ((valida_comissao_compra || valida_fechamento_frete_compra) && !vazioCabecalho(valorNota(QStringLiteral("ID_CONTA_CORRENTE_ENTIDADE"))))
        nota.fieldByName(QStringLiteral("ID_CONTA_CORRENTE_ENTIDADE")).setValue(QVariant());
}

// Replaces the supplier data of the invoice from the code or the CNPJ, whichever `ctrl` points at.
// It goes from the change test to clearing, searching and filling, then adapts the rural panel,
// the plate mask and the number format. It throws Abort for a single match that is inactive.
void TF_Nota_Entrada_Detalhe_Novo::carregaFornecedor()
{
    if (!notaEditando())
        return;
    db::Query& nota = *MainTable;
    const bool porCnpj = ctrl == DBEdtCNPJPessoa || ctrl == edtCNPJTransparente;
    // Read now because CGC_FORNECEDOR is cleared further down, before the result is written.
    const QString cnpjDigitado = textoCabecalho(valorNota(QStringLiteral("CGC_FORNECEDOR"))).trimmed();
    // a code left as it was is not looked up again; a CNPJ typed over the supplier's is
    const bool cnpjRedigitado = porCnpj && cnpjDigitado != vCNPJPessoaOld.trimmed();
    // Returning here leaves the fields untouched, so the clearing must not move above this test.
    if (!buscaFornecedorNecessaria(vCGCFornecedorold, valorNota(QStringLiteral("CODIGO_FORNECEDOR")), cnpjRedigitado))
        return;
    const auto limpa = [&](std::initializer_list<const char*> campos) {
        for (const char* c : campos)
            if (db::Field* f = nota.findField(QString::fromLatin1(c)))
                f->setValue(QVariant());
    };
    // Drops the customer side and the contract and title data, which belonged to the previous
    // counterpart. The supplier's code and CNPJ are not in this list, because the search still
    // needs them.
    limpa({"CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "CODIGO_CLIENTE_FORNECEDOR", "NOME_CLIENTE_FORNECEDOR", "UF_CLIENTE_FORNECEDOR",
           "ID_CONTRATO", "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO", "VENCIMENTO_PARCELA"});
    BuscaContraparte busca;
    busca.porCnpj = porCnpj;
    busca.codigo = valorNota(QStringLiteral("CODIGO_FORNECEDOR"));
    busca.cnpj = cnpjDigitado;
    const std::vector<ContraparteEncontrada> linhas = buscaFornecedores(busca);
    // Clears the supplier only after the search has its input. If nothing is found, the fields
    // stay empty and a mistyped code does not remain in the invoice.
    limpa({"CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "NOME_CLIENTE_FORNECEDOR", "CODIGO_CLIENTE_FORNECEDOR",
           "UF_CLIENTE_FORNECEDOR", "CGC_FORNECEDOR"});
    if (linhas.empty())
        return;
    // The code and the name are written twice, to the supplier's fields and to the fields shared
    // by customer and supplier, so the two sets stay equal.
    const auto preenche = [&](const QVariant& codigo, const QVariant& nome, const QVariant& uf, const QVariant& cgc) {
        nota.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setValue(codigo);
        nota.fieldByName(QStringLiteral("CODIGO_CLIENTE_FORNECEDOR")).setValue(codigo);
        nota.fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).setValue(nome);
        nota.fieldByName(QStringLiteral("NOME_CLIENTE_FORNECEDOR")).setValue(nome);
        nota.fieldByName(QStringLiteral("UF_CLIENTE_FORNECEDOR")).setValue(uf);
        nota.fieldByName(QStringLiteral("CGC_FORNECEDOR")).setValue(cgc);
    };
    if (linhas.size() == 1) {
        const ContraparteEncontrada& f = linhas.front();
        // The supplier's fields are already cleared at this point, so after the Abort the inactive
        // supplier is not left in the invoice.
        if (core::entidadeAtiva(numeroOuZero(f.idEntidade)) == 0) {
            ui::dialogs().error(
                QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
            throw Abort();
        }
        preenche(f.codigo, f.razaoSocial, f.uf, f.cgc);
    } else {
        // Several suppliers can share one CNPJ, for instance with different codes, so the user
        // picks one. Cancelling gives empty values: the CNPJ stays, the code is null, and the
        // steps below that need a code are skipped.
        const QVariant cnpj = linhas.front().cgc;
        const FornecedorEscolhido e = escolheFornecedorCnpj(textoCabecalho(cnpj));
        preenche(e.codigo, e.razaoSocial, e.uf, cnpj);
        if (e.codigo.isNull())
            return;
    }
    // Read from the field rather than from a local, since both branches above have left the final
    // code there.
    const EntidadeFornecedor entidade = leEntidadeFornecedor(valorNota(QStringLiteral("CODIGO_FORNECEDOR")));
    exibePropriedadeRural(entidade.encontrado && !entidade.propriedadeRural.isNull());
    // The empty string removes the mask, so one set for the previous supplier does not remain for
    // a supplier from another country.
    DBEditPlaca->setInputMask(entidade.encontrado && numeroOuZero(entidade.codigoPais) == 55 ? QStringLiteral("LLL 0A00") : QString());
    // The mask starts empty and is written to the field even so, which removes the previous
    // supplier's format. It is filled only for an entity type other than "E" and while the list
    // form is there with its parameters loaded.
    if (db::Field* numero = nota.findField(QStringLiteral("NOTA_ENTRADA"))) {
        QString mascara;
        TF_Nota_Entrada_Novo* browse = formNotaEntrada();
        if (entidade.tipoEntidade != QLatin1String("E") && browse && browse->Q_NotaEntradaParametro.active() &&
            !browse->Q_NotaEntradaParametro.isEmpty())
            mascara = browse->Q_NotaEntradaParametro.fieldByName(QStringLiteral("MASCARA_NUMERO_DOCUMENTO")).asString();
        numero->displayFormat = mascara;
        numero->editFormat = mascara;
    }
}

TF_Nota_Entrada_Detalhe_Novo::FornecedorEscolhido TF_Nota_Entrada_Detalhe_Novo::escolheFornecedorCnpj(const QString& cnpj)
{
    // The dialog yields just the code, so the CNPJ is bound before it runs and the name and state
    // are read afterwards.
    const QVariant codigo = pesquisaGlobal5Cabecalho(sqlFornecedoresDoCnpj(), 1, 2, 3,
                                                     [&](db::Query& q) { q.paramByName(QStringLiteral("CGC")).setAsString(cnpj); });
    if (codigo.isNull())
        return {};
    const ContraparteEncontrada f = leFornecedor(codigo);
    // The values follow the member order of the result type: code, state, then name.
    return {codigo, f.uf, f.razaoSocial};
}

// Does for a customer what carregaFornecedor does for a supplier, with two differences: it has no
// test for an unchanged code, so it searches on every exit while editing, and with several matches
// it takes the first without asking.
void TF_Nota_Entrada_Detalhe_Novo::carregaCliente()
{
    // never while the form is being shown
    if (!V_Carrega_CPF_CNPJ || !notaEditando())
        return;
    db::Query& nota = *MainTable;
    const auto limpa = [&](std::initializer_list<const char*> campos) {
        for (const char* c : campos)
            if (db::Field* f = nota.findField(QString::fromLatin1(c)))
                f->setValue(QVariant());
    };
    // CODIGO_CLIENTE and CGC_CLIENTE are left out on purpose of this list: the search below reads
    // them from the invoice.
    limpa({"CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "NOME_CLIENTE_FORNECEDOR", "CODIGO_CLIENTE_FORNECEDOR", "UF_CLIENTE_FORNECEDOR"});
    BuscaContraparte busca;
    busca.porCnpj = ctrl == DBEdtCNPJPessoa || ctrl == edtCNPJTransparente;
    busca.codigo = valorNota(QStringLiteral("CODIGO_CLIENTE"));
    busca.cnpj = textoCabecalho(valorNota(QStringLiteral("CGC_CLIENTE"))).trimmed();
    const std::vector<ContraparteEncontrada> linhas = buscaClientes(busca);
    if (linhas.empty()) {
        // With no match the typed code and CNPJ go as well, so the invoice does not keep a
        // customer that was not found.
        limpa({"CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "NOME_CLIENTE_FORNECEDOR", "CODIGO_CLIENTE_FORNECEDOR", "UF_CLIENTE_FORNECEDOR",
               "CGC_CLIENTE"});
    } else {
        const ContraparteEncontrada& c = linhas.front();
        if (core::entidadeAtiva(numeroOuZero(c.idEntidade)) == 0) {
            // Cleared before the message, because the Abort that follows ends the method and the
            // inactive customer must not stay in the fields.
            limpa({"CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "CGC_CLIENTE"});
            ui::dialogs().error(
                QStringLiteral("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
            throw Abort();
        }
        nota.fieldByName(QStringLiteral("CODIGO_CLIENTE")).setValue(c.codigo);
        nota.fieldByName(QStringLiteral("CODIGO_CLIENTE_FORNECEDOR")).setValue(c.codigo);
        nota.fieldByName(QStringLiteral("RAZAO_SOCIAL_CLIENTE")).setValue(c.razaoSocial);
        nota.fieldByName(QStringLiteral("NOME_CLIENTE_FORNECEDOR")).setValue(c.razaoSocial);
        nota.fieldByName(QStringLiteral("UF_CLIENTE_FORNECEDOR")).setValue(c.uf);
        nota.fieldByName(QStringLiteral("CGC_CLIENTE")).setValue(textoCabecalho(c.cgc));
    }
    // Shows or hides the rural property for the new customer, and also runs when none was found.
    verificaPropriedadeCliente();
}

void TF_Nota_Entrada_Detalhe_Novo::edtCodTransparenteEnter(QObject* /*Sender*/)
{
    // The placeholder lies over the data edit. It is put behind and the real edit in front before
    // the focus moves, so the user types into the bound control.
    edtCodTransparente->lower();
    DBEdit1->raise();
    DBEdit1->setFocus();
}

void TF_Nota_Entrada_Detalhe_Novo::edtCNPJTransparenteEnter(QObject* /*Sender*/)
{
    edtCNPJTransparente->lower();
    DBEdtCNPJPessoa->raise();
    DBEdtCNPJPessoa->setFocus();
}

void TF_Nota_Entrada_Detalhe_Novo::edtCodTransparenteExit(QObject* /*Sender*/)
{
    alternaCamposPessoa();
}

void TF_Nota_Entrada_Detalhe_Novo::alternaCamposPessoa()
{
    // The placeholders come to the front when both code and CNPJ are empty and neither data edit
    // has the focus. A filled CNPJ with an empty code is enough to keep both data edits in front.
    const bool vazios = vazioCabecalho(valorNota(DBEdit1->dataField())) && vazioCabecalho(valorNota(DBEdtCNPJPessoa->dataField()));
    const bool semFoco = !DBEdit1->hasFocus() && !DBEdtCNPJPessoa->hasFocus();
    if (vazios && semFoco) {
        DBEdit1->lower();
        DBEdtCNPJPessoa->lower();
        edtCodTransparente->raise();
        edtCNPJTransparente->raise();
    } else {
        edtCodTransparente->lower();
        edtCNPJTransparente->lower();
        DBEdit1->raise();
        DBEdtCNPJPessoa->raise();
    }
    // Keeps the stacking decision as a readable property, since a widget's stacking order has no
    // simple getter in Qt.
    edtCodTransparente->setProperty("naFrente", vazios && semFoco);
    edtCNPJTransparente->setProperty("naFrente", vazios && semFoco);
    // Every switch also refreshes the rural property panel, which can clear fields while the
    // invoice is being edited; see exibePropriedadeRural.
    verificaPropriedadeRural();
}

void TF_Nota_Entrada_Detalhe_Novo::verificaPropriedadeRural()
{
    if (DBEdit1->dataField().toUpper() == QLatin1String("CODIGO_FORNECEDOR"))
        verificaPropriedadeFornecedor();
    else
        verificaPropriedadeCliente();
}

void TF_Nota_Entrada_Detalhe_Novo::verificaPropriedadeFornecedor()
{
    const EntidadeFornecedor e = leEntidadeFornecedor(valorNota(QStringLiteral("CODIGO_FORNECEDOR")));
    // The panel appears when the supplier's entity is found and has a rural property; otherwise it
    // is hidden and a property already chosen is dropped.
    exibePropriedadeRural(e.encontrado && !e.propriedadeRural.isNull());
}

void TF_Nota_Entrada_Detalhe_Novo::verificaPropriedadeCliente()
{
    exibePropriedadeRural(clienteTemPropriedadeRural(valorNota(QStringLiteral("CODIGO_CLIENTE"))));
}

void TF_Nota_Entrada_Detalhe_Novo::exibePropriedadeRural(bool visivel)
{
    // Hiding the panel while editing also empties the property, so an invoice is not saved with
    // one that the user cannot see. When the invoice is just being viewed the record is left
    // alone. Fields that are already null are not written again.
    if (!visivel && notaEditando()) {
        for (const char* c : {"ID_PROPRIEDADE_RURAL", "DESC_PROPRIEDADE_RURAL"})
            if (db::Field* f = MainTable->findField(QString::fromLatin1(c)); f && !f->isNull())
                f->setValue(QVariant());
    }
    panel_propriedade->setVisible(visivel);
    DBEdit32->setEnabled(visivel);
    DBEdit32->setReadOnly(!visivel);
    b_propriedade->setEnabled(visivel);
}

void TF_Nota_Entrada_Detalhe_Novo::b_propriedadeClick(QObject* /*Sender*/)
{
    DBEdit32->setFocus();
    const bool cliente = DBEdit1->dataField().toUpper() == QLatin1String("CODIGO_CLIENTE");
    // The search lists the properties of the invoice's current counterpart, so the owner is taken
    // from the field matching the customer or supplier mode.
    const QVariant dono = valorNota(cliente ? QStringLiteral("CODIGO_CLIENTE") : QStringLiteral("CODIGO_FORNECEDOR"));
    const QVariant escolhida = pesquisaGlobal5Cabecalho(sqlPesquisaPropriedades(cliente), 1, 4, 1, [&](db::Query& q) {
        q.paramByName(QStringLiteral("CODIGO")).setAsFloat(numeroOuZero(dono));
    });
    if (escolhida.isNull())
        return;
    // Needed before the write, and also because DBEdit32Exit returns at once when the invoice is
    // not being edited. A cancelled search returns above, without putting the invoice into edit.
    if (!MainTable->editing())
        MainTable->edit();
    MainTable->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).setValue(escolhida);
    // Fills in the description and the state for the id just written, as if the user had typed it
    // and left the edit.
    DBEdit32Exit(DBEdit32);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit32Exit(QObject* /*Sender*/)
{
    if (!notaEditando())
        return;
    db::Query& nota = *MainTable;
    const QVariant propriedade = valorNota(QStringLiteral("ID_PROPRIEDADE_RURAL"));
    // An emptied id takes its description with it; the state keeps its last value until a
    // counterpart or property is loaded.
    if (vazioCabecalho(propriedade)) {
        nota.fieldByName(QStringLiteral("DESC_PROPRIEDADE_RURAL")).setValue(QVariant());
        return;
    }
    const PropriedadeRural p = lePropriedadeRural(propriedade);
    // An id that is not found changes neither the state nor the description.
    if (p.encontrada) {
        // The invoice takes the state of the property, not of its owner, the same rule DBEdit1Exit
        // applies after loading the counterpart.
        nota.fieldByName(QStringLiteral("UF_CLIENTE_FORNECEDOR")).setValue(p.uf);
        nota.fieldByName(QStringLiteral("DESC_PROPRIEDADE_RURAL")).setValue(p.descricao);
    }
}

} // namespace kavro::inbound
