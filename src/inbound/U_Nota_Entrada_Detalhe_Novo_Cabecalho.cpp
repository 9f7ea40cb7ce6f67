// The left header of the invoice editor: the counterpart by code or CNPJ with its rural property,
// the coded fields with their searches and exits, the document model with the access key, the
// key-check panel and the series, and the Energia tab. The rules are in ContraparteNota,
// LookupsCabecalhoNota, ModeloDocumentoNota and FormatoSerie; these handlers read the controls,
// call them and show the result.
#include "inbound/U_Nota_Entrada_Detalhe_Novo.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Verificacoes.h"
#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/FormControlHelpers.h"
#include "framework/dbcontrols/DBComboBox.h"
#include "framework/dbcontrols/DBEdit.h"
#include "framework/dbcontrols/DBText.h"
#include "inbound/ContraparteNota.h"
#include "inbound/EstadoTelaNota.h"
#include "inbound/FormatoSerie.h"
#include "inbound/FreteNota.h"
#include "inbound/ListaNotasEntrada.h"
#include "inbound/LookupsCabecalhoNota.h"
#include "inbound/ModeloDocumentoNota.h"
#include "inbound/U_Nota_Entrada_Novo.h"
#include "inbound/NumeroCampo.h"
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

// F3 in an edit clicks its search button (only while the button is enabled, unless told otherwise).
class TeclaPesquisaCabecalho : public QObject {
public:
    // The filter is a child of the edit and is deleted with it, which is why the callers can drop
    // the pointer they get from new.
    TeclaPesquisaCabecalho(QWidget* edit, QToolButton* botao, bool semprePesquisa)
        : QObject(edit), botao_(botao), sempre_(semprePesquisa)
    {
        edit->installEventFilter(this);
    }
    // Optional. When set, F3 runs it instead of clicking the button. That matters for the "always"
    // mode, because QToolButton::click() does nothing on a disabled button.
    std::function<void()> pesquisa;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Only the bare key counts: Shift+F3 or Ctrl+F3 goes on to the edit as usual.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F3 &&
            static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier) {
            if (sempre_ || botao_->isEnabled()) {
                // The search runs inside ui::guard because the handlers can throw Abort or Error,
                // and Qt does not support exceptions that leave an event filter.
                if (pesquisa)
                    ui::guard([&] { pesquisa(); });
                else
                    botao_->click();
            }
            // The key is consumed even when the button is disabled and no search runs, so the edit
            // and its parents do not see it.
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    QToolButton* botao_;
    bool sempre_;
};

// Entering and leaving a placeholder edit.
class FocoMarcadorCabecalho : public QObject {
public:
    // Owned by the watched widget, like the F3 filter. The callbacks capture the form, so they
    // must not outlive it; the widget's place inside the form ensures that.
    FocoMarcadorCabecalho(QWidget* w, std::function<void()> entra, std::function<void()> sai)
        : QObject(w), entra_(std::move(entra)), sai_(std::move(sai))
    {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The callback runs before the widget has handled the focus event. The event is still
        // passed on afterwards, so the widget also does its own focus work.
        if (e->type() == QEvent::FocusIn)
            ui::guard([&] { entra_(); });
        else if (e->type() == QEvent::FocusOut)
            ui::guard([&] { sai_(); });
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> entra_, sai_;
};

// Null gives an empty string, so callers can compare and trim without a null test of their own.
QString textoCabecalho(const QVariant& v)
{
    return v.isNull() ? QString() : db::convert::toString(v);
}

// Disables the control and gives it the menu colour as background. Enabling clears the whole style
// sheet, so a control with a style of its own would lose it here. A null widget is accepted.
void coloreCabecalho(QWidget* w, bool habilita)
{
    if (!w)
        return;
    w->setEnabled(habilita);
    w->setStyleSheet(habilita ? QString()
                              : QStringLiteral("background-color: %1;").arg(corDaTela(QStringLiteral("clMenu")).name()));
}

// indexOf gives -1 for a page that is not in this tab control, and the call then does nothing. The
// page keeps its place and contents while its tab is hidden.
void abaVisivelCabecalho(QTabWidget* paginas, QWidget* aba, bool visivel)
{
    const int i = paginas->indexOf(aba);
    if (i >= 0)
        paginas->setTabVisible(i, visivel);
}

// Tells whether the tab is offered to the user, not whether its page is the current one. A page
// outside the control counts as not visible.
bool abaEstaVisivelCabecalho(const QTabWidget* paginas, QWidget* aba)
{
    const int i = paginas->indexOf(aba);
    return i >= 0 && paginas->isTabVisible(i);
}

// A search of the first dialog: SQL, result column, word search.
QVariant pesquisaGlobalCabecalho(const QString& sql, int coluna, bool wordSearch)
{
    // The dialog is a global that may not have been created; the error tells the user instead of
    // letting a null pointer be used.
    if (!framework::F_PesquisaGlobal)
        throw Error(QStringLiteral("A pesquisa não está disponível."));
    framework::TF_PesquisaGlobal& f = *framework::F_PesquisaGlobal;
    // The dialog object is shared by the searches, so its query is closed and the SQL, result
    // column and word search are all set again. Leaving one out would carry over the setting of
    // the last search.
    f.Query.close();
    f.Query.sql() = QStringList{sql};
    f.ResultField = coluna;
    f.WordSearch = wordSearch;
    return f.Open();
}

// A search of the fifth dialog.
QVariant pesquisaGlobal5Cabecalho(const QString& sql, int coluna, int campoPadrao, int operadorPadrao,
                                  const std::function<void(db::Query&)>& vincula = {})
{
    if (!framework::F_PesquisaGlobal5)
        throw Error(QStringLiteral("A pesquisa não está disponível."));
    // The vincula callback fills the SQL's own parameters, such as the owner's code in the rural
    // property search. Without one, the shorter form of Open is enough.
    if (vincula)
        return framework::F_PesquisaGlobal5->Open(sql, coluna, campoPadrao, operadorPadrao, framework::pgWordSearch, QString(), vincula);
    return framework::F_PesquisaGlobal5->Open(sql, coluna, campoPadrao, operadorPadrao, framework::pgWordSearch);
}

// A value chosen in a search goes to the field (a cancel changes nothing); true when one was chosen.
bool gravaEscolhaCabecalho(db::Query& nota, const char* campo, const QVariant& escolhido)
{
    // A null choice is a cancel. Returning before edit() keeps a record that was only being viewed
    // out of edit mode.
    if (escolhido.isNull())
        return false;
    if (!nota.editing())
        nota.edit();
    nota.fieldByName(QString::fromLatin1(campo)).setValue(escolhido);
    return true;
}

// A refusal of an exit: the message, the focus back on the edit, the silent abort.
[[noreturn]] void recusaCabecalho(QWidget* foco, bool erro, const QString& texto)
{
    // Being [[noreturn]], it ends the caller too: the code after a call to it runs only when the
    // value was accepted.
    if (erro)
        ui::dialogs().error(texto);
    else
        ui::dialogs().warning(texto);
    // The focus moves before the throw, as nothing after the throw would run. The user lands on
    // the field to correct.
    if (foco)
        foco->setFocus();
    // The message has already been shown, so the exception carries none.
    throw Abort();
}

// A closing the exit does not accept: the warning, the closing cleared, the focus kept.
void descartaFechamentoCabecalho(db::Query& nota, const char* campo, QWidget* foco, const QString& aviso)
{
    // An empty message means the closing was accepted. Unlike recusaCabecalho, a refusal here does
    // not throw, so the caller goes on. The caller must have the dataset in edit, which both exits
    // test first.
    if (aviso.isEmpty())
        return;
    ui::dialogs().warning(aviso);
    nota.fieldByName(QString::fromLatin1(campo)).setValue(QVariant());
    foco->setFocus();
}

// The lock of a date edit by the occurrence reports (nothing changes without the category's flag).
void travaDataCabecalho(QLineEdit* data, bool dataEntrada, const std::optional<bool>& trava)
{
    // There are three cases: no value leaves the edit as it is, true warns and locks it, and false
    // unlocks it. The last one matters because an earlier entry may have locked the edit.
    if (!trava)
        return;
    if (*trava)
        ui::dialogs().warning(avisoDataComBoletim(dataEntrada));
    data->setReadOnly(*trava);
}

bool vazioCabecalho(const QVariant& v)
{
    // Text made only of spaces counts as empty, but a zero does not: "  " gives true and 0 gives
    // false. Where 0 also means "none", the code uses numeroOuZero instead.
    return v.isNull() || v.toString().trimmed().isEmpty();
}

} // namespace

// ---- frame ----

bool TF_Nota_Entrada_Detalhe_Novo::notaEditando() const
{
    // Exits also run when the user just passes through a field, so the handlers ask this before
    // writing. The order of the tests matters: the dataset pointer may still be null, and a closed
    // dataset has no state to edit.
    return MainTable && MainTable->active() && MainTable->editing();
}

// Completes the generated form in code: it adds the transport controls, prepares the two modality
// queries, and then connects the handlers. It must run once only, because each run would add the
// controls and the F3 filters again. PnlTransporte needs a box layout, since the cast below does
// not check it.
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
    // The list shows DESCRICAO and stores CODIGO; the field that receives the code is bound later,
    // in ligaDataSourceCabecalho.
    DBLookupComboBox2->setListSource(&DS_ModalidadeFrete);
    DBLookupComboBox2->setKeyField(QStringLiteral("CODIGO"));
    DBLookupComboBox2->setListField(QStringLiteral("DESCRICAO"));
    frete->addWidget(Label17);
    frete->addWidget(DBLookupComboBox2);
    // Position 0 puts the freight modality ahead of what the form already has in this row. The
    // transport modality goes in at 1 below, so the order of the two inserts matters.
    transporte->insertWidget(0, Pn_ModalidadeFrete);

    Pn_ModalidadeTransporte = new QWidget(PnlTransporte);
    Pn_ModalidadeTransporte->setObjectName(QStringLiteral("Pn_ModalidadeTransporte"));
    auto* modalidade = new QHBoxLayout(Pn_ModalidadeTransporte);
    modalidade->setContentsMargins(0, 0, 0, 0);
    // Label20 takes the place of the form's own label. Deleting a widget also takes it out of its
    // layout, and nothing happens if the label is not found.
    if (auto* antigo = PnlTransporte->findChild<QLabel*>(QStringLiteral("LabelModalidade")))
        delete antigo;
    Label20 = new QLabel(QStringLiteral("Modalidade Transporte"), Pn_ModalidadeTransporte);
    Label20->setObjectName(QStringLiteral("Label20"));
    // The existing edit and button are moved into the new panel, not made again, so DBEdit17 and
    // b_modalidade keep pointing to the widgets that the handlers use. They leave the old layout
    // before they change parents.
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
    transporte->insertWidget(1, Pn_ModalidadeTransporte);
    DBTextTransportadora = new framework::TDBText(PnlTransporte);
    DBTextTransportadora->setObjectName(QStringLiteral("DBTextTransportadora"));
    // The position is worked out from the button, so the carrier's name stands right after it
    // whatever was inserted earlier in the row.
    transporte->insertWidget(transporte->indexOf(b_transportadora) + 1, DBTextTransportadora);
    lblPlaca->setText(QStringLiteral("Placa Veículo / UF"));

    Panel4 = new QWidget(tbsTransporte);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* cidades = new QHBoxLayout(Panel4);
    cidades->setContentsMargins(0, 0, 0, 0);
    // The four helpers below create a control in Panel4, name it and add it to the row at once, so
    // the order of the calls is the order on the screen. The layout makes no use of the object
    // names; they serve lookups by name.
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
    // The second argument is the maximum width in pixels, which keeps the code edits short and
    // leaves the room to the city names.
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

    preparaModalidadeFrete(Q_ModalidadeFrete);
    Q_ModalidadeFrete.setObjectName(QStringLiteral("Q_ModalidadeFrete"));
    // Runs at each opening, so the list follows the company parameters loaded at that moment. With
    // Q_Parametros closed or empty, versao stays empty and todasModalidadesFrete decides on that.
    Q_ModalidadeFrete.beforeOpen = [this](db::Query& q) {
        // the NF-e layout version of the company's parameters ("3.10" when not configured)
        QString versao;
        if (Q_Parametros.active() && !Q_Parametros.isEmpty())
            versao = Q_Parametros.fieldByName(QStringLiteral("VERSAO_XML_NFE")).asString();
        db::Param& todas = q.paramByName(QStringLiteral("todas"));
        todas.setDataType(db::FieldType::Float);
        // The choice reaches the SQL as the number 1 or 0.
        todas.setValue(todasModalidadesFrete(versao) ? 1.0 : 0.0);
    };
    Q_ModalidadeTransporte.setObjectName(QStringLiteral("Q_ModalidadeTransporte"));
    Q_ModalidadeTransporte.sql() = sqlModalidadeTransporte();
    Q_ModalidadeTransporte.readOnly = true;
    // The category is read when the query opens. After the invoice's category changes, the query
    // must be opened again to list the right modalities.
    Q_ModalidadeTransporte.beforeOpen = [this](db::Query& q) {
        db::Param& p = q.paramByName(QStringLiteral("sequencial_categoria_entrada"));
        // The type is set as well as the value, so an invoice without a category still binds a
        // typed null.
        p.setDataType(db::FieldType::Float);
        p.setValue(valorNota(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")));
    };
    montaFreteNota();

    // ---- handlers ----
    const auto clique = [this](QToolButton* b, void (TF_Nota_Entrada_Detalhe_Novo::*h)(QObject*)) {
        // The handler is given as a member pointer and receives the button as its Sender. The
        // guarded connection is there because these handlers throw to stop.
        ui::connectGuarded(b, &QToolButton::clicked, this, [this, b, h] { (this->*h)(b); });
    };
    // Exits are hooked through the edit's OnExit callback. The search handlers also call the same
    // methods directly after a choice.
    const auto saida = [this](framework::TDBEdit* e, void (TF_Nota_Entrada_Detalhe_Novo::*h)(QObject*)) {
        e->OnExit = [this, h](QObject* s) { (this->*h)(s); };
    };
    // Returns the filter so that a caller can set its pesquisa; the edit owns it, and the other
    // callers ignore the result.
    const auto f3 = [](QWidget* e, QToolButton* b, bool sempre = false) { return new TeclaPesquisaCabecalho(e, b, sempre); };

    clique(b_fornecedor, &TF_Nota_Entrada_Detalhe_Novo::b_fornecedorClick);
    // Code and CNPJ are two ways into the same counterpart, so they share the enter and change
    // handlers and the search button. Only their exits are connected separately.
    for (framework::TDBEdit* e : {DBEdit1, DBEdtCNPJPessoa}) {
        e->OnEnter = [this](QObject* s) { DBEdit1Enter(s); };
        e->OnChange = [this](QObject* s) { DBEdit1Change(s); };
        f3(e, b_fornecedor);
    }
    saida(DBEdit1, &TF_Nota_Entrada_Detalhe_Novo::DBEdit1Exit);
    saida(DBEdtCNPJPessoa, &TF_Nota_Entrada_Detalhe_Novo::DBEdtCNPJPessoaExit);
    // The two placeholders cover the real edits while no counterpart is given. Each has its own
    // enter handler, to pass the focus to its own edit, but both leave through the same exit.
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
    // F3 has to work here even with the button disabled, so the filter calls the handler directly.
    // The handler still makes its own checks on the supplier and the flags.
    f3(DBContaCorrente, SbtContaCorrente, true)->pesquisa = [this] { SbtContaCorrenteClick(DBContaCorrente); };
    clique(b_comissaoentidade, &TF_Nota_Entrada_Detalhe_Novo::b_comissaoentidadeClick);
    saida(DBE_ComissaoEntidade, &TF_Nota_Entrada_Detalhe_Novo::DBE_ComissaoEntidadeExit);
    // The same arrangement as for the agent's closing: F3 calls the search handler even when its
    // button is disabled.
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

// Binds the controls of the transport, commission and energy parts. It must run after
// montaCabecalho, which creates several of them; before that their pointers cannot be used.
void TF_Nota_Entrada_Detalhe_Novo::ligaDataSourceCabecalho(db::DataSource* ds)
{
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
    // The binding is the same for edits, texts and combo boxes because the table holds them as
    // DataAware, their common base.
    for (const auto& [controle, campo] : campos) {
        controle->setDataSource(ds);
        controle->setDataField(QString::fromLatin1(campo));
    }
}

// ---- counterpart ----

void TF_Nota_Entrada_Detalhe_Novo::b_fornecedorClick(QObject* /*Sender*/)
{
    // isVisible() is also false when a parent is hidden, so nothing opens while the edit is off
    // the screen or locked.
    if (!(DBEdit1->isVisible() && DBEdit1->isEnabled()))
        return;
    DBEdit1->setFocus();
    // Set after setFocus, because gaining the focus runs DBEdit1Enter, which stores the current
    // code here. The "0" makes the chosen code differ from the remembered one, so the exit loads
    // the supplier even if the same one is picked again.
    vCGCFornecedorold = QStringLiteral("0");
    const bool cliente = DBEdit1->dataField().toUpper() == QLatin1String("CODIGO_CLIENTE");
    const QVariant escolhido = pesquisaGlobal5Cabecalho(sqlPesquisaContraparte(cliente), 2, 1, 1);
    if (!escolhido.isNull()) {
        codigo_fornecedor_pesquisa_lupa = numeroOuZero(escolhido);
        db::Query& nota = *MainTable;
        if (!nota.editing())
            nota.edit();
        // The choice is read back from its own table, and that value goes to the invoice. The
        // entity's id is read the same way from the client or the supplier table.
        const QVariant confirmado =
            cliente ? core::buscaCampo("kavro_fin.cliente", "codigo_cliente", "codigo_cliente", "", escolhido)
                    : core::buscaCampo("kavro_mat.fornecedor", "codigo_fornecedor", "codigo_fornecedor", "", escolhido);
        const QVariant entidade =
            cliente ? core::buscaCampo("kavro_fin.cliente", "id_entidade", "codigo_cliente", "", escolhido)
                    : core::buscaCampo("kavro_mat.fornecedor", "id_entidade", "codigo_fornecedor", "", escolhido);
        // ID_ENTIDADE is optional in the dataset, hence findField and the test.
        if (db::Field* f = nota.findField(QStringLiteral("ID_ENTIDADE")))
            f->setValue(entidade);
        // Read before the field is written, because writing it would change the text in the edit.
        // It holds the code shown before the search.
        const QString mostrado = DBEdit1->text().trimmed();
        db::Field& campo = nota.fieldByName(DBEdit1->dataField());
        // The origin invoice belongs to the old counterpart. With 120 shown and 345 chosen while
        // dbNFOrigem is visible, the user is warned and the origin's number and series are
        // cleared. An empty edit or the same code gives no warning.
        if (!confirmado.isNull() && textoCabecalho(confirmado) != mostrado && !mostrado.isEmpty() && dbNFOrigem->isVisible()) {
            ui::dialogs().warning(QStringLiteral("A Nota Fiscal de origem informada não pertence a esse fornecedor!"));
            campo.setValue(confirmado);
            // Writing the field from code does not make the focus leave the edit, so the exit is
            // called by hand to load the name, CNPJ and state. If it throws, the two lines that
            // clear the origin invoice do not run.
            DBEdit1Exit(DBEdit1);
            nota.fieldByName(QStringLiteral("NOTA_COMPLEMENTO")).setValue(QVariant());
            nota.fieldByName(QStringLiteral("SERIE_COMPLEMENTO")).setValue(QVariant());
        } else {
            campo.setValue(confirmado);
            DBEdit1Exit(DBEdit1);
        }
    }
    // isVisibleTo asks whether the group is shown within this form, even if the form itself is not
    // yet on the screen. The panel needs the extra height only when the contract and expenses
    // group is there.
    Panel1->setMinimumHeight(grbContratoDespesas->isVisibleTo(this) ? 320 : 220);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit1Enter(QObject* /*Sender*/)
{
    // Remembers the values at entry so that the exit can tell a changed counterpart from one that
    // was only passed through. The code is that of the supplier in both modes, while the CNPJ
    // follows the current binding.
    vCGCFornecedorold = textoCabecalho(valorNota(QStringLiteral("CODIGO_FORNECEDOR")));
    vCNPJPessoaOld = textoCabecalho(valorNota(DBEdtCNPJPessoa->dataField()));
    alternaCamposPessoa();
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit1Exit(QObject* Sender)
{
    // Outside edit mode nothing may be written, so only the remembered code and the placeholders
    // are brought up to date.
    if (!notaEditando()) {
        vCGCFornecedorold = textoCabecalho(valorNota(QStringLiteral("CODIGO_FORNECEDOR")));
        codigo_fornecedor_pesquisa_lupa = 0;
        alternaCamposPessoa();
        return;
    }
    db::Query& nota = *MainTable;
    try {
        auto* edit = qobject_cast<framework::TDBEdit*>(Sender);
        // The two edits share this method, and the Sender says which of them was left. A sender of
        // another kind counts as the code edit.
        if (!edit)
            edit = DBEdit1;
        framework::TDBEdit* outro = edit == DBEdit1 ? DBEdtCNPJPessoa : DBEdit1;
        // an empty code clears the CNPJ, an empty CNPJ the code
        if (vazioCabecalho(valorNota(edit->dataField())))
            nota.fieldByName(outro->dataField()).setValue(QVariant());
        // Must be set before the load, which reads it to decide between a search by code and a
        // search by CNPJ.
        ctrl = edit;
        if (DBEdit1->dataField().toUpper() == QLatin1String("CODIGO_FORNECEDOR"))
            carregaFornecedor();
        else
            carregaCliente();
        const QVariant propriedade = valorNota(QStringLiteral("ID_PROPRIEDADE_RURAL"));
        // Runs after the load because the load writes the counterpart's own state to the same
        // field. For a supplier in SP with a rural property in MG, UF_CLIENTE_FORNECEDOR ends as
        // MG.
        if (!vazioCabecalho(propriedade)) {
            const PropriedadeRural p = lePropriedadeRural(propriedade);
            if (p.encontrada)
                nota.fieldByName(QStringLiteral("UF_CLIENTE_FORNECEDOR")).setValue(p.uf);
        }
        const double cliente = numeroOuZero(valorNota(QStringLiteral("CODIGO_CLIENTE")));
        const double fornecedor = numeroOuZero(valorNota(QStringLiteral("CODIGO_FORNECEDOR")));
        // sugereTransportadora makes this comparison again with the same two remembered codes, so
        // they may be replaced only after it returns. Updating them first would hide the change
        // from it.
        if (cliente != v_codigo_cliente_old || fornecedor != v_codigo_fornecedor_old)
            sugereTransportadora();
        v_codigo_cliente_old = cliente;
        v_codigo_fornecedor_old = fornecedor;
        // From here the loaded counterpart is the remembered one, so leaving the edit again
        // without typing does not repeat the search.
        vCGCFornecedorold = textoCabecalho(valorNota(QStringLiteral("CODIGO_FORNECEDOR")));
        vCNPJPessoaOld = textoCabecalho(valorNota(DBEdtCNPJPessoa->dataField()));
    } catch (...) {
        // A refusal has often cleared fields already, so the code and the placeholders are brought
        // in line with the dataset before the exception goes on. The v_codigo_*_old pair keeps the
        // last accepted counterpart for the next comparison.
        vCGCFornecedorold = textoCabecalho(valorNota(QStringLiteral("CODIGO_FORNECEDOR")));
        alternaCamposPessoa();
        throw;
    }
    alternaCamposPessoa();
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdtCNPJPessoaExit(QObject* Sender)
{
    // The Sender must be passed on unchanged: it is what turns the shared exit into a search by
    // CNPJ.
    DBEdit1Exit(Sender);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit1Change(QObject* /*Sender*/)
{
    // retyping the supplier drops the commission closings chosen for the last one
    if (!DBEdit1->hasFocus() || !notaEditando())
        return;
    // This point is reached only while the user is in DBEdit1. The focus test keeps values written
    // by a load from counting as typing and dropping a closing.
    db::Query& nota = *MainTable;
    if (valida_comissao && !vazioCabecalho(valorNota(QStringLiteral("ID_CONTA_CORRENTE_AGENTE"))))
        nota.fieldByName(QStringLiteral("ID_CONTA_CORRENTE_AGENTE")).setValue(QVariant());
    // The entity's closing is shared by two options, purchase commission and purchase freight, so
    // either of them is enough to clear it.
    if ((valida_comissao_compra || valida_fechamento_frete_compra) && !vazioCabecalho(valorNota(QStringLiteral("ID_CONTA_CORRENTE_ENTIDADE"))))
        nota.fieldByName(QStringLiteral("ID_CONTA_CORRENTE_ENTIDADE")).setValue(QVariant());
}

// Loads the supplier by code or CNPJ and fills the invoice's copy of its data. The steps are:
// decide whether to search, clear the client side, search, clear the supplier side, fill it from
// the one match or from the user's choice, then adjust the controls that depend on the supplier.
void TF_Nota_Entrada_Detalhe_Novo::carregaFornecedor()
{
    if (!notaEditando())
        return;
    db::Query& nota = *MainTable;
    const bool porCnpj = ctrl == DBEdtCNPJPessoa || ctrl == edtCNPJTransparente;
    const QString cnpjDigitado = textoCabecalho(valorNota(QStringLiteral("CGC_FORNECEDOR"))).trimmed();
    // a code left as it was is not looked up again; a CNPJ typed over the supplier's is
    const bool cnpjRedigitado = porCnpj && cnpjDigitado != vCNPJPessoaOld.trimmed();
    // A skipped search leaves every field as it was, including names and states that may have been
    // set since the last load.
    if (!buscaFornecedorNecessaria(vCGCFornecedorold, valorNota(QStringLiteral("CODIGO_FORNECEDOR")), cnpjRedigitado))
        return;
    // Fields missing from the dataset are skipped, so one list serves datasets with different
    // columns.
    const auto limpa = [&](std::initializer_list<const char*> campos) {
        for (const char* c : campos)
            if (db::Field* f = nota.findField(QString::fromLatin1(c)))
                f->setValue(QVariant());
    };
    // CODIGO_FORNECEDOR is not in this list because the search below still reads it. The contract
    // and title fields go as well, since they belonged to the earlier counterpart.
    limpa({"CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "CODIGO_CLIENTE_FORNECEDOR", "NOME_CLIENTE_FORNECEDOR", "UF_CLIENTE_FORNECEDOR",
           "ID_CONTRATO", "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO", "VENCIMENTO_PARCELA"});
    BuscaContraparte busca;
    busca.porCnpj = porCnpj;
    busca.codigo = valorNota(QStringLiteral("CODIGO_FORNECEDOR"));
    busca.cnpj = cnpjDigitado;
    const std::vector<ContraparteEncontrada> linhas = buscaFornecedores(busca);
    // The supplier side is cleared only after the search has taken its inputs. If nothing is
    // found, the invoice is left without a supplier rather than with a code that has no name.
    limpa({"CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "NOME_CLIENTE_FORNECEDOR", "CODIGO_CLIENTE_FORNECEDOR",
           "UF_CLIENTE_FORNECEDOR", "CGC_FORNECEDOR"});
    if (linhas.empty())
        return;
    // The supplier's code and name are stored twice, in the supplier's fields and in the common
    // client-or-supplier ones. Writing them together keeps the two copies equal.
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
        // An inactive entity is refused before anything is filled, so the invoice stays with the
        // supplier fields cleared above.
        if (core::entidadeAtiva(numeroOuZero(f.idEntidade)) == 0) {
            ui::dialogs().error(
                QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
            throw Abort();
        }
        preenche(f.codigo, f.razaoSocial, f.uf, f.cgc);
    } else {
        // Several suppliers can share one CNPJ. The CNPJ is taken from the first match and the
        // user picks the supplier; on a cancel only the CNPJ stays, and the steps below are
        // skipped because there is no supplier to read.
        const QVariant cnpj = linhas.front().cgc;
        const FornecedorEscolhido e = escolheFornecedorCnpj(textoCabecalho(cnpj));
        preenche(e.codigo, e.razaoSocial, e.uf, cnpj);
        if (e.codigo.isNull())
            return;
    }
    const EntidadeFornecedor entidade = leEntidadeFornecedor(valorNota(QStringLiteral("CODIGO_FORNECEDOR")));
    exibePropriedadeRural(entidade.encontrado && !entidade.propriedadeRural.isNull());
    DBEditPlaca->setInputMask(entidade.encontrado && numeroOuZero(entidade.codigoPais) == 55 ? QStringLiteral("LLL 0A00") : QString());
    // The number's mask comes from the browse form's parameters and is used only when the entity
    // type is not "E". In the other cases it is set to empty, which removes a mask left by an
    // earlier supplier.
    if (db::Field* numero = nota.findField(QStringLiteral("NOTA_ENTRADA"))) {
        QString mascara;
        TF_Nota_Entrada_Novo* browse = formNotaEntrada();
        if (entidade.tipoEntidade != QLatin1String("E") && browse && browse->Q_NotaEntradaParametro.active() &&
            !browse->Q_NotaEntradaParametro.isEmpty())
            mascara = browse->Q_NotaEntradaParametro.fieldByName(QStringLiteral("MASCARA_NUMERO_DOCUMENTO")).asString();
        // Both formats are set so that the number looks the same while it is being edited and
        // while it is only shown.
        numero->displayFormat = mascara;
        numero->editFormat = mascara;
    }
}

// Lets the user pick one of the suppliers registered with a CNPJ. A cancel returns an empty
// result, and the caller tests for its null code. The search gives only the code, so the state and
// name are read afterwards.
TF_Nota_Entrada_Detalhe_Novo::FornecedorEscolhido TF_Nota_Entrada_Detalhe_Novo::escolheFornecedorCnpj(const QString& cnpj)
{
    const QVariant codigo = pesquisaGlobal5Cabecalho(sqlFornecedoresDoCnpj(), 1, 2, 3,
                                                     [&](db::Query& q) { q.paramByName(QStringLiteral("CGC")).setAsString(cnpj); });
    if (codigo.isNull())
        return {};
    const ContraparteEncontrada f = leFornecedor(codigo);
    // The values follow the member order of the struct: code, state, name. The state comes before
    // the name, the reverse of how preenche takes them.
    return {codigo, f.uf, f.razaoSocial};
}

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
    // CODIGO_CLIENTE and CGC_CLIENTE are spared because the search below is made with them.
    limpa({"CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "NOME_CLIENTE_FORNECEDOR", "CODIGO_CLIENTE_FORNECEDOR", "UF_CLIENTE_FORNECEDOR"});
    // The search works as for the supplier, but there is no test for an unchanged code and no
    // choice among several matches: the first row is used.
    BuscaContraparte busca;
    busca.porCnpj = ctrl == DBEdtCNPJPessoa || ctrl == edtCNPJTransparente;
    busca.codigo = valorNota(QStringLiteral("CODIGO_CLIENTE"));
    busca.cnpj = textoCabecalho(valorNota(QStringLiteral("CGC_CLIENTE"))).trimmed();
    const std::vector<ContraparteEncontrada> linhas = buscaClientes(busca);
    if (linhas.empty()) {
        // No match also clears what the user typed, so no client code stays without a name. No
        // message is shown here.
        limpa({"CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "NOME_CLIENTE_FORNECEDOR", "CODIGO_CLIENTE_FORNECEDOR", "UF_CLIENTE_FORNECEDOR",
               "CGC_CLIENTE"});
    } else {
        const ContraparteEncontrada& c = linhas.front();
        if (core::entidadeAtiva(numeroOuZero(c.idEntidade)) == 0) {
            // In this method the typed client is still in the dataset at this point, so it is
            // cleared before the message and the abort.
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
    // Also runs when no client was found. The code is then null, and the property panel is set
    // from that.
    verificaPropriedadeCliente();
}

void TF_Nota_Entrada_Detalhe_Novo::edtCodTransparenteEnter(QObject* /*Sender*/)
{
    // The placeholder lies over the real edit. It goes to the back and hands over the focus, so
    // the user types in the bound edit without noticing the change.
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

// Puts the placeholders in front only when code and CNPJ are both empty and neither edit has the
// focus. One filled value or the focus brings both real edits forward, so the pair always changes
// together.
void TF_Nota_Entrada_Detalhe_Novo::alternaCamposPessoa()
{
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
    // Qt has no simple way to ask a widget whether it lies in front, so the state is also kept in
    // a property that other code can read.
    edtCodTransparente->setProperty("naFrente", vazios && semFoco);
    edtCNPJTransparente->setProperty("naFrente", vazios && semFoco);
    // The property panel depends on the same counterpart, so it is checked each time the
    // placeholders are. Each call therefore reads the entity again.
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
    // Shows the panel only for a supplier that was found and has a rural property.
    const EntidadeFornecedor e = leEntidadeFornecedor(valorNota(QStringLiteral("CODIGO_FORNECEDOR")));
    exibePropriedadeRural(e.encontrado && !e.propriedadeRural.isNull());
}

void TF_Nota_Entrada_Detalhe_Novo::verificaPropriedadeCliente()
{
    exibePropriedadeRural(clienteTemPropriedadeRural(valorNota(QStringLiteral("CODIGO_CLIENTE"))));
}

// Hiding the panel also clears the property from an invoice being edited, so no value stays where
// the user cannot see it. While the invoice is only viewed nothing is written, and fields that are
// already null are left alone.
void TF_Nota_Entrada_Detalhe_Novo::exibePropriedadeRural(bool visivel)
{
    if (!visivel && notaEditando()) {
        for (const char* c : {"ID_PROPRIEDADE_RURAL", "DESC_PROPRIEDADE_RURAL"})
            if (db::Field* f = MainTable->findField(QString::fromLatin1(c)); f && !f->isNull())
                f->setValue(QVariant());
    }
    panel_propriedade->setVisible(visivel);
    // The edit and button are switched along with the panel, so F3 in DBEdit32 opens no search
    // while the property does not apply.
    DBEdit32->setEnabled(visivel);
    DBEdit32->setReadOnly(!visivel);
    b_propriedade->setEnabled(visivel);
}

void TF_Nota_Entrada_Detalhe_Novo::b_propriedadeClick(QObject* /*Sender*/)
{
    DBEdit32->setFocus();
    const bool cliente = DBEdit1->dataField().toUpper() == QLatin1String("CODIGO_CLIENTE");
    // The search is limited to the properties of the invoice's counterpart. Without one the code
    // is bound as 0.
    const QVariant dono = valorNota(cliente ? QStringLiteral("CODIGO_CLIENTE") : QStringLiteral("CODIGO_FORNECEDOR"));
    const QVariant escolhida = pesquisaGlobal5Cabecalho(sqlPesquisaPropriedades(cliente), 1, 4, 1, [&](db::Query& q) {
        q.paramByName(QStringLiteral("CODIGO")).setAsFloat(numeroOuZero(dono));
    });
    if (escolhida.isNull())
        return;
    if (!MainTable->editing())
        MainTable->edit();
    MainTable->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).setValue(escolhida);
    // The search returns only the id; the exit loads the description and the property's state.
    DBEdit32Exit(DBEdit32);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit32Exit(QObject* /*Sender*/)
{
    if (!notaEditando())
        return;
    db::Query& nota = *MainTable;
    const QVariant propriedade = valorNota(QStringLiteral("ID_PROPRIEDADE_RURAL"));
    // Spaces and null both mean no property, and the old description must not stay beside an empty
    // id.
    if (vazioCabecalho(propriedade)) {
        nota.fieldByName(QStringLiteral("DESC_PROPRIEDADE_RURAL")).setValue(QVariant());
        return;
    }
    const PropriedadeRural p = lePropriedadeRural(propriedade);
    // The property's state replaces the counterpart's in the common field, as it does after a
    // counterpart is loaded.
    if (p.encontrada) {
        nota.fieldByName(QStringLiteral("UF_CLIENTE_FORNECEDOR")).setValue(p.uf);
        nota.fieldByName(QStringLiteral("DESC_PROPRIEDADE_RURAL")).setValue(p.descricao);
    }
}

// ---- company, currency, requester ----

void TF_Nota_Entrada_Detalhe_Novo::b_empresaClick(QObject* /*Sender*/)
{
    DBEdit5->setFocus();
    // The other code searches follow this pattern: focus on the edit, search, write the choice,
    // and run the exit by hand, because a value written by code does not trigger it. A cancel
    // writes nothing and skips the exit.
    if (gravaEscolhaCabecalho(*MainTable, "CODIGO_EMPRESA", pesquisaGlobalCabecalho(sqlPesquisaEmpresa(), 1, false)))
        DBEdit5Exit(DBEdit5);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit5Exit(QObject* /*Sender*/)
{
    if (!notaEditando())
        return;
    db::Query& nota = *MainTable;
    const EmpresaNota e = leEmpresaNota(valorNota(QStringLiteral("CODIGO_EMPRESA")));
    // An unknown company and one the user may not use get the same message. The code is cleared
    // before the abort, so the refused company does not stay in the invoice.
    if (!e.permitida) {
        ui::dialogs().error(QStringLiteral("Empresa não permitida ou não cadastrada!"));
        nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(QVariant());
        DBEdit5->setFocus();
        throw Abort();
    }
    nota.fieldByName(QStringLiteral("RAZAO_SOCIAL_EMPRESA")).setValue(e.razaoSocial);
    nota.fieldByName(QStringLiteral("UF_EMPRESA")).setValue(e.uf);
    nota.fieldByName(QStringLiteral("CODIGO_PAIS")).setValue(e.codigoPais);
    // The key query depends on the company, so its panel is set up again after the new code has
    // been accepted.
    configuraConsultaSefaz();
    // Clearing the remembered key makes an unchanged key look new to the exit called below, which
    // otherwise would not query it again. An invoice without a key skips this.
    if (!vazioCabecalho(valorNota(QStringLiteral("CHAVE_ACESSO_NFE")))) {
        // the key is checked again for the new company
        v_ChaveAcessoNfe.clear();
        ErroChaveAcessoSefaz = QStringLiteral("N");
        DBEdit_ChaveAcessoNFeExit(DBEdit_ChaveAcessoNFe);
    }
}

void TF_Nota_Entrada_Detalhe_Novo::b_moedaClick(QObject* /*Sender*/)
{
    DBEdit31->setFocus();
    if (gravaEscolhaCabecalho(*MainTable, "CODIGO_INDICE", pesquisaGlobalCabecalho(sqlPesquisaIndice(), 2, false)))
        DBEdit31Exit(DBEdit31);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit31Exit(QObject* /*Sender*/)
{
    if (!notaEditando())
        return;
    // The description is rewritten at each exit, so it follows a code that was changed or cleared.
    MainTable->fieldByName(QStringLiteral("DESCRICAO_INDICE"))
        .setValue(core::buscaCampo("kavro_fin.indice", "descricao", "codigo_indice", "", valorNota(QStringLiteral("CODIGO_INDICE"))));
}

void TF_Nota_Entrada_Detalhe_Novo::b_solicitanteClick(QObject* /*Sender*/)
{
    DBEdit11->setFocus();
    if (gravaEscolhaCabecalho(*MainTable, "CODIGO_FUNCIONARIO", pesquisaGlobalCabecalho(sqlPesquisaSolicitante(), 2, true)))
        DBEdit11Exit(DBEdit11);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit11Exit(QObject* /*Sender*/)
{
    if (!notaEditando())
        return;
    const SolicitanteNota s = leSolicitante(valorNota(QStringLiteral("CODIGO_FUNCIONARIO")));
    // The name is written before the entity is checked, so an inactive requester's name is on the
    // screen beside the refusal. An unknown code gives a null name and no message.
    MainTable->fieldByName(QStringLiteral("NOME")).setValue(s.nome);
    if (!s.nome.isNull() && core::entidadeAtiva(numeroOuZero(s.idEntidade)) == 0) {
        recusaCabecalho(DBEdit11, true, QStringLiteral("Atenção! Esse Solicitante encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
    }
}

// ---- carrier, transport modality, plate and cities ----

void TF_Nota_Entrada_Detalhe_Novo::b_transportadoraClick(QObject* /*Sender*/)
{
    DBEdit13->setFocus();
    if (gravaEscolhaCabecalho(*MainTable, "SEQUENCIAL_TRANSPORTADORA", pesquisaGlobalCabecalho(sqlPesquisaTransportadora(), 2, true)))
        DBEdit13Exit(DBEdit13);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit13Exit(QObject* /*Sender*/)
{
    // With its button disabled the carrier is locked, so the exit neither checks nor changes it.
    if (!notaEditando() || !b_transportadora->isEnabled())
        return;
    db::Query& nota = *MainTable;
    const QVariant codigo = valorNota(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"));
    // Empty, zero and negative codes all mean no carrier. Only the name is cleared here.
    if (numeroOuZero(codigo) <= 0) {
        nota.fieldByName(QStringLiteral("RAZAO_SOCIAL")).setValue(QVariant());
        return;
    }
    const TransportadoraNota t = leTransportadora(codigo);
    // An unknown code is refused before anything is written, so the fields of the last valid
    // carrier are still there while the user corrects it.
    if (!t.encontrada) {
        recusaCabecalho(DBEdit13, false, QStringLiteral("Tranportadora não encontrada ou não cadastrada!"));
    }
    // Each exit with a valid carrier overwrites the plate and its state with those of the
    // carrier's record, including a plate typed by hand.
    nota.fieldByName(QStringLiteral("PLACA_VEICULO")).setValue(t.placa);
    nota.fieldByName(QStringLiteral("UF_PLACA")).setValue(t.ufPlaca);
    nota.fieldByName(QStringLiteral("RAZAO_SOCIAL")).setValue(t.razaoSocial);
    if (core::entidadeAtiva(numeroOuZero(t.idEntidade)) == 0) {
        recusaCabecalho(DBEdit13, true, QStringLiteral("Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! "));
    }
}

void TF_Nota_Entrada_Detalhe_Novo::b_modalidadeClick(QObject* /*Sender*/)
{
    DBEdit17->setFocus();
    if (gravaEscolhaCabecalho(*MainTable, "CODIGO_MODALIDADE_TRANSPORTE", pesquisaGlobalCabecalho(sqlPesquisaModalidadeTransporte(), 1, true)))
        DBEdit17Exit(DBEdit17);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit17Exit(QObject* /*Sender*/)
{
    if (!notaEditando())
        return;
    db::Query& nota = *MainTable;
    const QVariant codigo = valorNota(QStringLiteral("CODIGO_MODALIDADE_TRANSPORTE"));
    // No modality also means no plate is required, hence the 0 in UTILIZA_PLACA.
    if (vazioCabecalho(codigo)) {
        nota.fieldByName(QStringLiteral("ID_MODALIDADE_TRANSPORTE")).setValue(QVariant());
        nota.fieldByName(QStringLiteral("DESCRICAO_MODALIDADE_TRANSP")).setValue(QString());
        nota.fieldByName(QStringLiteral("UTILIZA_PLACA")).setValue(0);
        return;
    }
    const ModalidadeTransporteNota m = leModalidadeTransporte(codigo);
    // The id, description and plate flag are written only after this test, so a refused code does
    // not change them.
    if (!m.encontrada) {
        recusaCabecalho(DBEdit17, false, QStringLiteral("Modalidade de Transporte não encontrada!"));
    }
    nota.fieldByName(QStringLiteral("ID_MODALIDADE_TRANSPORTE")).setValue(m.id);
    nota.fieldByName(QStringLiteral("DESCRICAO_MODALIDADE_TRANSP")).setValue(m.descricao);
    nota.fieldByName(QStringLiteral("UTILIZA_PLACA")).setValue(m.utilizaPlaca);
    // The plate fields are shown only when the flag is exactly 1; a null flag reads as 0 and hides
    // them.
    exibePlaca(numeroOuZero(m.utilizaPlaca) == 1);
}

// The label and both edits change together. Their values stay in the dataset while hidden.
void TF_Nota_Entrada_Detalhe_Novo::exibePlaca(bool visivel)
{
    lblPlaca->setVisible(visivel);
    DBEditPlaca->setVisible(visivel);
    DBEditUFPlaca->setVisible(visivel);
}

void TF_Nota_Entrada_Detalhe_Novo::btnCidadeOrigemClick(QObject* /*Sender*/)
{
    DBEdit19->setFocus();
    if (gravaEscolhaCabecalho(*MainTable, "ORIGEM_FRETE", pesquisaGlobal5Cabecalho(sqlPesquisaCidade(), 1, 2, 1)))
        DBEdit19Exit(DBEdit19);
}

void TF_Nota_Entrada_Detalhe_Novo::btnCidadeDestinoClick(QObject* /*Sender*/)
{
    DBEdit22->setFocus();
    if (gravaEscolhaCabecalho(*MainTable, "DESTINO_FRETE", pesquisaGlobal5Cabecalho(sqlPesquisaCidade(), 1, 2, 1)))
        DBEdit22Exit(DBEdit22);
}

// Only the name is looked up; an unknown city code is not refused here. The destination's exit
// works in the same way.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit19Exit(QObject* /*Sender*/)
{
    if (notaEditando())
        MainTable->fieldByName(QStringLiteral("CID_ORIG_DESC"))
            .setValue(core::buscaCampo("kavro_fin.cidade", "descricao", "id_cidade", "", valorNota(QStringLiteral("ORIGEM_FRETE"))));
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit22Exit(QObject* /*Sender*/)
{
    if (notaEditando())
        MainTable->fieldByName(QStringLiteral("CID_DEST_DESC"))
            .setValue(core::buscaCampo("kavro_fin.cidade", "descricao", "id_cidade", "", valorNota(QStringLiteral("DESTINO_FRETE"))));
}

// Gathers the state of the invoice, lets propoeTransportadora decide, and applies the answer. The
// decision itself touches no control, so dialogs and writes to the dataset happen only here.
void TF_Nota_Entrada_Detalhe_Novo::sugereTransportadora()
{
    if (!notaEditando())
        return;
    db::Query& nota = *MainTable;
    EntradaPropostaTransportadora e;
    e.modelo = textoCabecalho(valorNota(QStringLiteral("CODIGO_MODELO_DOCUMENTO")));
    // The visibility of the transport tab is an input, so a change of document model must show or
    // hide the tab before this method is called.
    e.abaTransporteVisivel = abaEstaVisivelCabecalho(PageControl2, tbsTransporte);
    // Compares with the counterpart of the last accepted exit. With supplier 120 remembered and
    // 345 now in the invoice, the counterpart has changed.
    e.contraparteMudou = numeroOuZero(valorNota(QStringLiteral("CODIGO_FORNECEDOR"))) != v_codigo_fornecedor_old ||
                         numeroOuZero(valorNota(QStringLiteral("CODIGO_CLIENTE"))) != v_codigo_cliente_old;
    // A filled client code wins over the supplier, and the code passed on is taken from the same
    // side.
    e.cliente = !vazioCabecalho(valorNota(QStringLiteral("CODIGO_CLIENTE")));
    e.codigoContraparte = e.cliente ? valorNota(QStringLiteral("CODIGO_CLIENTE")) : valorNota(QStringLiteral("CODIGO_FORNECEDOR"));
    e.notaNova = nota.state() == db::DatasetState::Insert;
    e.transportadoraAtual = valorNota(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"));
    const PropostaTransportadora p = propoeTransportadora(e);
    using A = PropostaTransportadora::Acao;
    db::Field& transportadora = nota.fieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"));
    switch (p.acao) {
    case A::Nada:
        break;
    case A::Limpa:
        transportadora.setValue(QVariant());
        // When the exit is going to run it clears the name itself, because an empty code reads as
        // 0 there. Otherwise the name must be cleared here.
        if (!p.executaSaida)
            nota.fieldByName(QStringLiteral("RAZAO_SOCIAL")).setValue(QVariant());
        break;
    case A::Pergunta:
        // A "no" keeps the present carrier. The exit below still runs if the proposal asks for it,
        // and it then loads that carrier again.
        if (ui::dialogs().ask(QStringLiteral("Deseja alterar a Transportadora da aba de Transporte ?")))
            transportadora.setValue(p.transportadora);
        break;
    case A::Substitui:
        transportadora.setValue(p.transportadora);
        break;
    }
    // Runs after the code has been set, to load the carrier's name and plate. It can refuse the
    // carrier and throw, which also stops the caller.
    if (p.executaSaida)
        DBEdit13Exit(DBEdit13);
}

// ---- commission closings ----

void TF_Nota_Entrada_Detalhe_Novo::SbtContaCorrenteClick(QObject* /*Sender*/)
{
    const QVariant fornecedor = valorNota(QStringLiteral("CODIGO_FORNECEDOR"));
    // The closings are listed for one supplier, so the supplier must be given first. The focus
    // moves only if its edit is enabled.
    if (vazioCabecalho(fornecedor)) {
        ui::dialogs().warning(QStringLiteral("Informe o Fornecedor!"));
        if (DBEdit1->isEnabled())
            DBEdit1->setFocus();
        return;
    }
    // With the option off the button does nothing and shows no message. The supplier warning above
    // comes first in either case.
    if (!valida_comissao)
        return;
    const QVariant escolhido = pesquisaGlobal5Cabecalho(sqlPesquisaFechamentoComissao(), 4, 1, 1, [&](db::Query& q) {
        // The invoice's own number goes into the search along with the supplier.
        ligaPesquisaFechamento(q, false, {}, fornecedor, valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")));
    });
    if (escolhido.isNull())
        return;
    if (!MainTable->editing())
        MainTable->edit();
    MainTable->fieldByName(QStringLiteral("ID_CONTA_CORRENTE_AGENTE")).setValue(escolhido);
    // The chosen closing goes through the same check as one typed by hand.
    DBContaCorrenteExit(DBContaCorrente);
}

void TF_Nota_Entrada_Detalhe_Novo::DBContaCorrenteExit(QObject* /*Sender*/)
{
    const QVariant codigo = valorNota(QStringLiteral("ID_CONTA_CORRENTE_AGENTE"));
    // Nothing is checked for an empty code, with the option off, or outside edit mode. The last
    // test is also what allows descartaFechamentoCabecalho to write.
    if (vazioCabecalho(codigo) || !valida_comissao || !notaEditando())
        return;
    const FechamentoLido f = leFechamentoComissao(codigo, valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")));
    QString aviso;
    // The supplier is compared only when the closing exists, so the user sees one message at most.
    // Codes are compared as numbers, which keeps differences of type or format from counting.
    if (!f.encontrado)
        aviso = QStringLiteral("Comissão de Fechamento inválida ou não foi fechada a comissão!");
    else if (numeroOuZero(f.codigoFornecedor) != numeroOuZero(valorNota(QStringLiteral("CODIGO_FORNECEDOR"))))
        aviso = QStringLiteral("Fornecedor informado na nota diferente do representante informado no fechamento da comissão!");
    descartaFechamentoCabecalho(*MainTable, "ID_CONTA_CORRENTE_AGENTE", DBContaCorrente, aviso);
}

void TF_Nota_Entrada_Detalhe_Novo::b_comissaoentidadeClick(QObject* /*Sender*/)
{
    const QVariant fornecedor = valorNota(QStringLiteral("CODIGO_FORNECEDOR"));
    if (vazioCabecalho(fornecedor)) {
        ui::dialogs().warning(QStringLiteral("Informe o Fornecedor!"));
        if (DBEdit1->isEnabled())
            DBEdit1->setFocus();
        return;
    }
    if (!valida_comissao_compra && !valida_fechamento_frete_compra)
        return;
    // When both options are on, commission wins: the search uses "CG", and "FG" only when freight
    // alone is on.
    const QString tipo = valida_comissao_compra ? QStringLiteral("CG") : QStringLiteral("FG");
    const QVariant escolhido = pesquisaGlobal5Cabecalho(sqlPesquisaFechamentoEntidade(), 4, 1, 1, [&](db::Query& q) {
        ligaPesquisaFechamento(q, true, tipo, fornecedor, valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")));
    });
    if (escolhido.isNull())
        return;
    if (!MainTable->editing())
        MainTable->edit();
    MainTable->fieldByName(QStringLiteral("ID_CONTA_CORRENTE_ENTIDADE")).setValue(escolhido);
    DBE_ComissaoEntidadeExit(DBE_ComissaoEntidade);
}

void TF_Nota_Entrada_Detalhe_Novo::DBE_ComissaoEntidadeExit(QObject* /*Sender*/)
{
    const QVariant codigo = valorNota(QStringLiteral("ID_CONTA_CORRENTE_ENTIDADE"));
    if (vazioCabecalho(codigo) || !(valida_comissao_compra || valida_fechamento_frete_compra) || !notaEditando())
        return;
    // Must pick the type by the same rule as the search button. A different rule here would refuse
    // closings that the search had just offered.
    const bool frete = !valida_comissao_compra;
    const FechamentoLido f = leFechamentoEntidade(codigo, frete ? QStringLiteral("FG") : QStringLiteral("CG"),
                                                  valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")));
    QString aviso;
    if (!f.encontrado)
        aviso = avisoFechamentoEntidadeNaoLocalizado(frete);
    else if (numeroOuZero(f.codigoFornecedor) != numeroOuZero(valorNota(QStringLiteral("CODIGO_FORNECEDOR"))))
        aviso = QStringLiteral("Fornecedor informado na nota diferente da entidade informada no fechamento da comissão!");
    descartaFechamentoCabecalho(*MainTable, "ID_CONTA_CORRENTE_ENTIDADE", DBE_ComissaoEntidade, aviso);
}

// ---- dates ----

void TF_Nota_Entrada_Detalhe_Novo::DBDateEdit1Enter(QObject* /*Sender*/)
{
    // The lock is worked out each time the date is entered, so it follows reports added or removed
    // since the last time. A locked date gives the warning at each entry.
    travaDataCabecalho(DBDateEdit1, true,
                       dataBloqueadaPorBoletim(FsolicitarBoletimOcorrencia, Q_BO.active() && !Q_BO.isEmpty(),
                                               valorNota(QStringLiteral("IMPRIME_NOTA"))));
}

void TF_Nota_Entrada_Detalhe_Novo::dbDataEmissaoEnter(QObject* /*Sender*/)
{
    travaDataCabecalho(dbDataEmissao, false,
                       dataBloqueadaPorBoletim(FsolicitarBoletimOcorrencia, Q_BO.active() && !Q_BO.isEmpty(),
                                               valorNota(QStringLiteral("IMPRIME_NOTA"))));
}

// Skipped when the group is hidden within the form. Otherwise the combo is enabled or disabled
// again from the date just entered.
void TF_Nota_Entrada_Detalhe_Novo::DBDateEdit1Exit(QObject* /*Sender*/)
{
    // the financial-rule group of the occurrence reports follows the entry date
    if (GRB_RegraFinanceira->isVisibleTo(this))
        cxDB_RegraFinanceira->setEnabled(!regraFinanceiraBloqueada());
}

QString TF_Nota_Entrada_Detalhe_Novo::ressarcimentoAutomatico()
{
    return ressarcimentoAutomaticoEmpresa(valorNota(QStringLiteral("CODIGO_EMPRESA")));
}

// ---- document model, access key and series ----

void TF_Nota_Entrada_Detalhe_Novo::B_ModeloDocumentoClick(QObject* /*Sender*/)
{
    DBEdtModeloDocumento->setFocus();
    const QVariant escolhido = pesquisaGlobalCabecalho(
        QStringLiteral("Select /*PRG #1498*/ Codigo \"Código\", Descricao \"Descrição\" from kavro_fis.modelo_documento_efd \n"
                       "Where Descricao Like :WordSearch "),
        1, true);
    if (escolhido.isNull())
        return;
    if (!MainTable->editing())
        MainTable->edit();
    // The code is stored as text, because the exit and the model rules compare it as a string such
    // as "55".
    MainTable->fieldByName(QStringLiteral("CODIGO_MODELO_DOCUMENTO")).setValue(textoCabecalho(escolhido));
    DBEdtModeloDocumentoExit(DBEdtModeloDocumento);
}

// Applies a document model to the rest of the header: description and id, energy tab, transport
// tab, carrier, and the access key with its query. Later steps read what earlier ones wrote, so
// the order has to be kept.
void TF_Nota_Entrada_Detalhe_Novo::DBEdtModeloDocumentoExit(QObject* /*Sender*/)
{
    if (!MainTable || !MainTable->active())
        return;
    db::Query& nota = *MainTable;
    const QString codigo = textoCabecalho(valorNota(QStringLiteral("CODIGO_MODELO_DOCUMENTO"))).trimmed();
    // This exit needs only an open dataset, not one in edit, so the helper starts the edit at the
    // first write.
    const auto escreve = [&](const char* campo, const QVariant& v) {
        if (!nota.editing())
            nota.edit();
        nota.fieldByName(QString::fromLatin1(campo)).setValue(v);
    };
    if (!codigo.isEmpty()) {
        const ModeloDocumentoLido m = leModeloDocumento(codigo);
        // An unknown model loses its description and id, then the method aborts. The remembered
        // model is not replaced, so the next valid code is still compared with the last accepted
        // one.
        if (!m.encontrado) {
            escreve("DESCRICAO_MODELO_DOCUMENTO", QString());
            escreve("ID_MODELO_DOCUMENTO_EFD", QVariant());
            ui::dialogs().warning(QStringLiteral("Modelo do Documento inválido ou não cadastrado!"));
            DBEdtModeloDocumento->setFocus();
            throw Abort();
        }
        escreve("DESCRICAO_MODELO_DOCUMENTO", m.descricao);
        escreve("ID_MODELO_DOCUMENTO_EFD", m.id);
        configuraAbaEnergia();
        // The tabs and freight fields react only to a real change. Leaving the edit with "55"
        // still in it does not touch freight data already typed.
        if (codigo != v_codigo_modelo_documento_old) {
            const TrocaModeloTransporte t = trocaModeloTransporte(codigo, v_codigo_modelo_documento_old, NFeEstorno);
            abaVisivelCabecalho(PageControl2, tbsTransporte, t.mostraTransporte);
            // The freight fields are emptied only when the change asks for it, and the code goes
            // together with its description so that the two stay in agreement.
            if (t.limpaFrete) {
                escreve("TIPO_FRETE", QVariant());
                escreve("CODIGO_MODALIDADE_TRANSPORTE", QVariant());
                escreve("DESCRICAO_MODALIDADE_TRANSP", QVariant());
            }
            if (t.mostraTransporte)
                configuraPainelTransporte();
            exibePageControlInferior();
        }
        // Must come after the transport tab has been shown or hidden, because the proposal reads
        // the tab's visibility.
        sugereTransportadora();
        // Replaced last, since trocaModeloTransporte needs the previous model. An abort in the
        // carrier's exit leaves the old value in place.
        v_codigo_modelo_documento_old = codigo;
    } else {
        escreve("DESCRICAO_MODELO_DOCUMENTO", QString());
        escreve("ID_MODELO_DOCUMENTO_EFD", QVariant());
    }
    // Enables or disables the key edit from the model id written above. It comes before
    // configuraConsultaSefaz, which reads whether that edit is enabled.
    ExibeChaveAcesso();
    configuraConsultaSefaz();
    if (PnConsultaChaveAcesso->isVisibleTo(this)) {
        // the key is checked again for the new model
        v_ChaveAcessoNfe.clear();
        ErroChaveAcessoSefaz = QStringLiteral("N");
        DBEdit_ChaveAcessoNFeExit(DBEdit_ChaveAcessoNFe);
    }
    // The flag means something only for model 55. For any other model it is set back, so an error
    // found under the former model does not stay.
    if (codigo != QLatin1String("55"))
        ErroChaveAcessoSefaz = QStringLiteral("N");
}

// Works from the model's id, not its code, so the id must already be in the dataset. A key that
// cannot be edited is also shown in grey.
void TF_Nota_Entrada_Detalhe_Novo::ExibeChaveAcesso()
{
    const bool editavel = chaveAcessoEditavel(valorNota(QStringLiteral("ID_MODELO_DOCUMENTO_EFD")), valorNota(QStringLiteral("IMPRIME_NOTA")));
    coloreCabecalho(DBEdit_ChaveAcessoNFe, editavel);
}

bool TF_Nota_Entrada_Detalhe_Novo::consultaChaveSefazAtiva()
{
    // The namespace is needed: the method has the same name as the free function and would hide
    // it.
    return inbound::consultaChaveSefazAtiva(textoCabecalho(valorNota(QStringLiteral("CODIGO_MODELO_DOCUMENTO"))),
                                            valorNota(QStringLiteral("CODIGO_EMPRESA")));
}

// Starts from a clean state each time: result hidden and emptied, timer stopped. The timer starts
// again only if the panel is shown, so it does not run for an invoice that needs no query.
void TF_Nota_Entrada_Detalhe_Novo::configuraConsultaSefaz()
{
    LblResultadoSefaz->setVisible(false);
    LblResultadoSefaz->clear();
    TimerSefaz->stop();
    const bool visivel = painelConsultaSefazVisivel(consultaChaveSefazAtiva(), DBEdit_ChaveAcessoNFe->isEnabled(), auxT,
                                                    valorNota(QStringLiteral("IMPORTADA")));
    PnConsultaChaveAcesso->setVisible(visivel);
    if (visivel)
        TimerSefaz->start();
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit_ChaveAcessoNFeExit(QObject* /*Sender*/)
{
    const QString chave = textoCabecalho(valorNota(QStringLiteral("CHAVE_ACESSO_NFE"))).trimmed();
    // There is nothing to ask without a key or for an imported invoice, so an earlier key error is
    // withdrawn as well.
    if (chave.isEmpty() || numeroOuZero(valorNota(QStringLiteral("IMPORTADA"))) != 0) {
        ErroChaveAcessoSefaz = QStringLiteral("N");
        return;
    }
    SBSinconizaSEFAZ->setEnabled(true);
    SBConsultaSEFAZ->setEnabled(true);
    configuraConsultaSefaz();
    // A key is queried once: leaving the edit again with the same key asks nothing. Callers that
    // need a new query clear v_ChaveAcessoNfe first.
    if (PnConsultaChaveAcesso->isVisibleTo(this) && chave != v_ChaveAcessoNfe) {
        SincronizaTecnoSpeed = 0;
        consultaChaveSefaz();
    }
    // Stored after the query, so if the query throws, the key still counts as new at the next
    // exit. It is stored even when the panel is hidden and nothing was asked.
    v_ChaveAcessoNfe = chave;
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit3Exit(QObject* /*Sender*/)
{
    // Without a format in the species and series record the series is free text, and the exit
    // leaves it alone.
    if (!Q_EspecieSerie.active() || Q_EspecieSerie.isEmpty() || vazioCabecalho(Q_EspecieSerie.fieldByName(QStringLiteral("FORMATO_SERIE")).value()))
        return;
    const QString serie = textoCabecalho(valorNota(QStringLiteral("SERIE")));
    if (serie.trimmed().isEmpty())
        return;
    // the format of the invoice's own model
    const QString formato = textoCabecalho(formatoSerieModelo(textoCabecalho(valorNota(QStringLiteral("CODIGO_MODELO_DOCUMENTO")))));
    const SerieFormatada s = formataSerie(formato, serie);
    // A series that does not fit gives a warning but no abort: the typed text stays and the focus
    // is free to move on.
    if (!s.mensagem.isEmpty()) {
        ui::dialogs().warning(s.mensagem);
        return;
    }
    // Writing only a series that differs keeps a record from going into edit just because the user
    // passed through the field.
    if (s.serie != serie) {
        if (!MainTable->editing())
            MainTable->edit();
        MainTable->fieldByName(QStringLiteral("SERIE")).setValue(s.serie);
    }
    // Shows the formatted series in the edit at once, even when the field needed no change.
    DBEdit3->setText(s.serie);
}

// Shows the energy tab only for the models that need it. Leaving such a model sets both codes to
// 0, so values from a hidden tab are not saved; coming to one offers the company's defaults.
void TF_Nota_Entrada_Detalhe_Novo::configuraAbaEnergia()
{
    const QString modelo = textoCabecalho(valorNota(QStringLiteral("CODIGO_MODELO_DOCUMENTO")));
    const bool energia = modeloEnergia(modelo);
    if (!energia) {
        if (notaEditando()) {
            // Only codes that are not already 0 are written; null also reads as 0 and stays null.
            for (const char* c : {"CODIGO_TIPO_LIGACAO", "CODIGO_GRUPO_TENSAO"})
                if (db::Field* f = MainTable->findField(QString::fromLatin1(c)); f && numeroOuZero(f->value()) != 0)
                    f->setValue(0);
        }
        abaVisivelCabecalho(PageControl2, tbsEnergia, false);
        return;
    }
    abaVisivelCabecalho(PageControl2, tbsEnergia, true);
    const PadroesEnergiaNota p = padroesEnergia(valorNota(QStringLiteral("CODIGO_EMPRESA")));
    // The tab is shown even when the company has no defaults or the invoice is only being viewed;
    // only the filling is skipped.
    if (!p.encontrado || !notaEditando())
        return;
    for (const auto& [campo, padrao] : {std::pair<const char*, QVariant>{"CODIGO_TIPO_LIGACAO", p.tipoLigacao},
                                        std::pair<const char*, QVariant>{"CODIGO_GRUPO_TENSAO", p.grupoTensao}}) {
        db::Field& f = MainTable->fieldByName(QString::fromLatin1(campo));
        // valorEnergia gets both the present code and the default and returns the one to keep. The
        // field is written only when that differs, so a code that stands is not set again.
        const QVariant novo = valorEnergia(f.value(), padrao);
        if (novo != f.value())
            f.setValue(novo);
    }
}

} // namespace kavro::inbound
