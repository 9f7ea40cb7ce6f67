// The item editor's tab "Patrimônio", its screen: the searches and exits of the asset, category,
// brand, model, place and aggregate, the CIAP controls, the location rows by cost object with their
// footer, the general location of operation "R" and the depreciation base. The rules are
// AbaPatrimonioItem's and BensItemEntrada's; the routines the invoice editor calls are in _Bens.
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "core/U_KAVRO_Consultas.h"
#include "framework/widgets/DBGrid.h"
#include "framework/search/PesquisaCampo.h"
#include "framework/widgets/FormControlHelpers.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/itens/AbaPatrimonioItem.h"
#include "inbound/itens/BensItemEntrada.h"
#include "inbound/nota/CamposLinha.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/db/Sequences.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::inbound {
namespace {

// Looks the connection up by name on each call, so no handle is kept between uses; the row
// sequence and the brand and model rules take it from here.
db::Database basePatrimonioAba() { return db::Database::named(QStringLiteral("Data_Base")); }

// The object name is more than a label: montaAbaPatrimonio finds the button again by it when it
// connects the clicks, so a name changed here must change in that list too. The caption is read as
// UTF-8, the name as Latin-1.
QToolButton* botaoPatrimonio(QWidget* pai, const char* nome, const char* texto = "...")
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(QString::fromUtf8(texto));
    return b;
}

// Builds a data-aware control bound to one field of the source; T picks the kind, an edit by
// default, a text or memo when named. The parent owns the control, and the caller still has to
// place it in a layout.
template <class T = framework::TDBEdit>
T* campoPatrimonio(QWidget* pai, db::DataSource* fonte, const char* nome, const char* campo)
{
    auto* e = new T(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setDataSource(fonte);
    e->setDataField(QString::fromLatin1(campo));
    return e;
}

QLabel* rotuloPatrimonio(QWidget* pai, const char* texto) { return new QLabel(QString::fromUtf8(texto), pai); }

// The model is made a child of the grid and so goes with it, since setModel alone takes no
// ownership. The query is only pointed to, and must outlive the grid; the callers here pass
// queries that are members of the editor.
framework::TDBGrid* gradePatrimonio(QWidget* pai, const char* nome, db::Query* dados, std::vector<db::DatasetColumn> colunas)
{
    auto* grade = new framework::TDBGrid(pai);
    grade->setObjectName(QString::fromLatin1(nome));
    auto* modelo = new db::DatasetModel(dados, grade);
    modelo->setColumns(std::move(colunas));
    grade->setModel(modelo);
    return grade;
}

// For queries in cached-updates mode, where a posted row would otherwise wait in the cache. The
// changes are applied first and the cache settled after, so the two calls keep this order.
void gravaPatrimonioJa(db::Query& q)
{
    q.applyUpdates();
    q.commitUpdates();
}

// The framework's save of the item, which is then put back into edit.
void gravaEditandoPatrimonio(TF_Nota_Entrada_Detalhe_Item_Novo& editor, db::Query& item)
{
    editor.Grava();
    // Edit is asked for only when the save has taken the item out of it, so the calls that follow
    // can go on writing its fields.
    if (!item.editing())
        item.edit();
}

// Brazilian format with three decimals: 1234.5 becomes "1.234,500". The instalment edit is read
// back with the same locale, so the two must be changed together.
QString valorCiapTexto(double v) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 3); }

// The count's drop-down left: its exit handler, through the event guard.
class SaidaComboPatrimonio : public QObject {
public:
    // The filter is a child of the combo it watches, which deletes it; the caller therefore
    // creates it with new and keeps no pointer.
    SaidaComboPatrimonio(QWidget* combo, std::function<void()> saida) : QObject(combo), saida_(std::move(saida))
    {
        combo->installEventFilter(this);
    }

protected:
    // Runs the exit on each FocusOut the combo gets, whatever its reason, then hands the event to
    // the base class, so the combo still handles its own loss of focus.
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (evento->type() == QEvent::FocusOut)
            ui::guard(saida_);
        return QObject::eventFilter(alvo, evento);
    }

private:
    std::function<void()> saida_;
};

} // namespace

// ---- the controls ----

void TF_Nota_Entrada_Detalhe_Item_Novo::montaAbaPatrimonio()
{
    // Order matters in this method: the controls are created and named first, and only then are
    // clicks, exits and shortcuts attached, because these are found by object name. A name that is
    // not found is skipped silently, so a misspelling shows up as a dead button and not as an
    // error.
    db::DataSource* fonte = &DS_Item;
    // category, brand and model
    if (QWidget* geral = controle(QStringLiteral("PnlPatrimonioGeral"))) {
        auto* lg = qobject_cast<QGridLayout*>(geral->layout());
        // The rows are added below whatever the panel's layout already holds, so the start is its
        // row count and not zero.
        int linha = lg->rowCount();
        // Each tuple gives the row's title, the edit's name and field, the button's name, and the
        // description text's name and field. The names are used again further down to attach
        // clicks and exits.
        for (const auto& [titulo, edit, campo, botao, texto, descricao] :
             {std::tuple{"Categoria do Bem", "DBEdit22", "ID_CATEGORIA_BEM", "SpeedButton3", "DBText7", "DESC_CATEGORIA"},
              std::tuple{"Marca", "DBEdit25", "CODIGO_MARCA_BEM", "B_Marca", "DBText10", "DESC_MARCA_BEM"},
              std::tuple{"Modelo", "DBEdit24", "CODIGO_MODELO_BEM", "SpeedButton4", "DBText9", "DESC_MODELO_BEM"}}) {
            lg->addWidget(rotuloPatrimonio(geral, titulo), linha, 0);
            auto* e = campoPatrimonio(geral, fonte, edit, campo);
            lg->addWidget(e, linha, 1);
            QToolButton* b = botaoPatrimonio(geral, botao);
            lg->addWidget(b, linha, 2);
            lg->addWidget(campoPatrimonio<framework::TDBText>(geral, fonte, texto, descricao), linha, 3);
            new framework::TeclaPesquisa(e, b, false);
            ++linha;
        }
    }
    // the registration rows
    if (QWidget* serie = tab("tsSeriePlaca"))
        if (auto* ls = qobject_cast<QGridLayout*>(serie->layout()))
            ls->addWidget(gradePatrimonio(serie, "dbgSeriePlaca", &Q_SeriePlaca_,
                                          {{QStringLiteral("SEQ"), QStringLiteral("Seq")},
                                           {QStringLiteral("CODIGO_BEM"), QStringLiteral("Código Bem")},
                                           {QStringLiteral("NUMERO_SERIE"), QStringLiteral("Número Série")},
                                           {QStringLiteral("NUMERO_PLACA_REGISTRO"), QStringLiteral("Placa (Registro)")}}),
                          0, 3, 3, 1);
    // the CIAP panel and its instalments
    QWidget* ciap = tab("tsCiap");
    // Both the panel and the page are needed: the values go into a new layout on the panel, the
    // instalment grid and its total into the layout the page already has.
    if (QWidget* painel = controle(QStringLiteral("PnlPatrimonioCiap")); painel && ciap) {
        // the values two by two, the button at the end of their second row
        auto* lp = new QGridLayout(painel);
        lp->setContentsMargins(0, 0, 0, 0);
        lp->setVerticalSpacing(2);
        lp->addWidget(rotuloPatrimonio(painel, "Valor ICMS Unitário"), 0, 0);
        lp->addWidget(campoPatrimonio(painel, fonte, "DBValorCredito", "VALOR_BASE_CIAP_BEM"), 0, 1);
        lp->addWidget(rotuloPatrimonio(painel, "Número Parcela(s)"), 0, 2);
        auto* parcelas = new QComboBox(painel);
        parcelas->setObjectName(QStringLiteral("cbNumeroParcela"));
        // The blank first entry makes the index equal to the count: index 12 is "12" and index 0
        // means no count. The activated handler and sincronizaNumeroParcelaCiap both rely on this,
        // so no entry may be put before or between these.
        parcelas->addItem(QString());
        for (int n = 1; n <= 48; ++n)
            parcelas->addItem(QString::number(n));
        lp->addWidget(parcelas, 0, 3);
        lp->addWidget(rotuloPatrimonio(painel, "Valor Original CIAP"), 1, 0);
        lp->addWidget(campoPatrimonio(painel, fonte, "dbeValorOriginalCiap", "VALOR_ORIGINAL_CIAP_BEM"), 1, 1);
        lp->addWidget(rotuloPatrimonio(painel, "Valor Parcela"), 1, 2);
        auto* valorParcela = new QLineEdit(painel);
        valorParcela->setObjectName(QStringLiteral("edtValorParcela"));
        lp->addWidget(valorParcela, 1, 3);
        auto* gerar = new QPushButton(QStringLiteral("Gerar Parcelas"), painel);
        gerar->setObjectName(QStringLiteral("bGerarParcelas"));
        gerar->setMinimumWidth(framework::larguraDaLegenda(gerar));
        lp->addWidget(gerar, 1, 4);
        // activated fires for the user's choice only, not for setCurrentIndex, so showing the
        // field's count in the combo does not write it back. The count goes into the field first,
        // as cbNumeroParcelaChange reads it from there: choosing "12" stores 12, the blank entry
        // stores null.
        ui::connectGuarded(parcelas, &QComboBox::activated, this, [this, parcelas](int indice) {
            if (MainTable && MainTable->editing())
                campos::grava(*MainTable, "NUMERO_PARCELA_CIAP_BEM", indice > 0 ? QVariant(double(indice)) : QVariant());
            cbNumeroParcelaChange(parcelas);
        });
        ui::connectGuarded(valorParcela, &QLineEdit::editingFinished, this, [this, valorParcela] {
            valorParcelaCiap = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(valorParcela->text());
        });
        ui::connectGuarded(gerar, &QPushButton::clicked, this, [this] { bGerarParcelasClick(nullptr); });
        auto* lc = qobject_cast<QGridLayout*>(ciap->layout());
        std::vector<db::DatasetColumn> colunas{{QStringLiteral("NUMERO_PARCELA"), QStringLiteral("Parcela")},
                                               {QStringLiteral("ANO"), QStringLiteral("Ano")},
                                               {QStringLiteral("MES"), QStringLiteral("Mês")},
                                               {QStringLiteral("VALOR"), QStringLiteral("Valor")}};
        // Instalment number, year and month are fixed as read-only here by their position in the
        // list. VALOR, the fourth, is left out because colunaValorCiapEditavel opens and closes it
        // later.
        for (int c = 0; c <= 2; ++c)
            colunas[size_t(c)].readOnly = true;
        // the instalments beside the values, as high as the page; their total under the box
        lc->addWidget(gradePatrimonio(ciap, "cxgCiap", &Q_CiapBem, std::move(colunas)), 0, 1, 3, 1);
        auto* total = new QLabel(ciap);
        total->setObjectName(QStringLiteral("lblTotalCiap"));
        lc->addWidget(total, 2, 0, Qt::AlignTop);
        // The last row and the grid's column take the spare room, which keeps the panel and the
        // total at the top left while the grid grows.
        lc->setRowStretch(2, 1);
        lc->setColumnStretch(1, 1);
    }
    // the location rows by cost object
    if (QWidget* objeto = tab("tsObjetoCusto")) {
        auto* lo = qobject_cast<QGridLayout*>(objeto->layout());
        auto* grade = gradePatrimonio(objeto, "cxGrid1", &Q_Localizacao_Bem,
                                      {{QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("Objeto Custo")},
                                       {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")},
                                       {QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade")}});
        // the rows beside the cost object, as high as the page; the buttons and the footer under it
        lo->addWidget(grade, 0, 2, 3, 1);
        auto* rodape = new QLabel(objeto);
        rodape->setObjectName(QStringLiteral("lblTotalLocalizacao"));
        lo->addWidget(rodape, 2, 0, 1, 2, Qt::AlignTop);
        lo->setRowStretch(2, 1);
        lo->setColumnStretch(2, 1);
        auto* botoes = new QHBoxLayout;
        for (const auto& [nome, texto] : {std::pair{"b_AdicionaHistorico", "Adiciona"}, std::pair{"b_ExcluiHistorico", "Exclui   "}}) {
            QToolButton* b = botaoPatrimonio(objeto, nome, texto);
            botoes->addWidget(b);
            // Compared as string_view because nome is a plain character pointer, and == between
            // two of those would compare addresses and not text.
            const bool adiciona = std::string_view(nome) == "b_AdicionaHistorico";
            ui::connectGuarded(b, &QToolButton::clicked, this, [this, adiciona] {
                adiciona ? b_AdicionaHistoricoClick(nullptr) : b_ExcluiHistoricoClick(nullptr);
            });
        }
        botoes->addStretch(1);
        lo->addLayout(botoes, 1, 0, 1, 2);
        // The menu actions share the handlers of the two buttons, so a row added or deleted from
        // the menu goes through the same save and confirmation. Either action may be absent.
        if (MenuItem1)
            ui::connectGuarded(MenuItem1, &QAction::triggered, this, [this] { b_AdicionaHistoricoClick(nullptr); });
        if (MenuItem2)
            ui::connectGuarded(MenuItem2, &QAction::triggered, this, [this] { b_ExcluiHistoricoClick(nullptr); });
        // With this policy the grid shows its own actions as the context menu, so they also have
        // to be added to it; this is done only when both exist.
        grade->setContextMenuPolicy(Qt::ActionsContextMenu);
        if (MenuItem1 && MenuItem2)
            grade->addActions({MenuItem1, MenuItem2});
    }
    // the general location
    if (QWidget* geral = tab("tsLocalizacaoGeral")) {
        // A new layout is set here, unlike on the cost-object page, whose existing one is
        // extended. Qt accepts one layout per widget, so this page must come without any.
        auto* lg = new QGridLayout(geral);
        lg->setContentsMargins(4, 2, 4, 2);
        lg->setVerticalSpacing(2);
        int linha = 0;
        for (const auto& [titulo, edit, campo, botao] : {std::tuple{"Local", "DBEdit28", "ID_LOCAL_BEM", "SpeedButton5"},
                                                         std::tuple{"Responsável", "DBEdit33", "RESPONSAVEL_BEM", "SpeedButton6"}}) {
            lg->addWidget(rotuloPatrimonio(geral, titulo), linha, 0);
            auto* e = campoPatrimonio(geral, fonte, edit, campo);
            lg->addWidget(e, linha, 1);
            QToolButton* b = botaoPatrimonio(geral, botao);
            lg->addWidget(b, linha, 2);
            new framework::TeclaPesquisa(e, b, false);
            ++linha;
        }
        // Only the place has a description beside it; the person in charge is shown by the field's
        // own value.
        lg->addWidget(campoPatrimonio<framework::TDBText>(geral, fonte, "DBTextLocal", "DESC_LOCAL"), 0, 3);
        // the observations beside the place and the person in charge
        lg->addWidget(rotuloPatrimonio(geral, "Observações"), 0, 4, Qt::AlignTop);
        // After the loop linha is 2, so the memo spans three rows: the two edits and the empty row
        // 2, which gets the vertical stretch. An edit added to the list above lengthens the memo
        // by itself.
        lg->addWidget(campoPatrimonio<framework::TDBMemo>(geral, fonte, "DBMemo3", "OBSERVACAO_LOCAL_BEM"), 0, 5, linha + 1, 1);
        lg->setRowStretch(linha, 1);
        lg->setColumnStretch(3, 1);
        lg->setColumnStretch(5, 2);
    }
    // the aggregate
    if (QWidget* agregado = tab("tsAgregado")) {
        auto* la = new QGridLayout(agregado);
        la->setContentsMargins(4, 2, 4, 2);
        la->setRowStretch(1, 1);
        la->addWidget(rotuloPatrimonio(agregado, "Bem a ser Agregado"), 0, 0);
        auto* e = campoPatrimonio(agregado, fonte, "DBEdit35", "CODIGO_AGREGADO");
        la->addWidget(e, 0, 1);
        QToolButton* b = botaoPatrimonio(agregado, "SpeedButton9");
        la->addWidget(b, 0, 2);
        la->addWidget(campoPatrimonio<framework::TDBText>(agregado, fonte, "DBText12", "DESC_AGREGADO"), 0, 3);
        new framework::TeclaPesquisa(e, b, false);
    }
    // This pair and the next are not built in this method, so both the button and the edit are
    // looked up and joined only if they exist.
    if (auto* b = qobject_cast<QAbstractButton*>(controle(QStringLiteral("SpeedButton8"))))
        if (QWidget* e = controle(QStringLiteral("DBEdit29")))
            new framework::TeclaPesquisa(e, b, false);
    if (auto* b = qobject_cast<QAbstractButton*>(controle(QStringLiteral("b_objeto_custo_bem"))))
        if (QWidget* e = controle(QStringLiteral("DBEditObjetoCustoBem")))
            new framework::TeclaPesquisa(e, b, false);
    // Connects a button by name to a handler through the event guard. The handlers get a null
    // sender, so one that needs to know its button cannot be attached this way without a change.
    const auto clique = [this](const char* nome, void (TF_Nota_Entrada_Detalhe_Item_Novo::*acao)(QObject*)) {
        if (auto* b = qobject_cast<QAbstractButton*>(controle(QString::fromLatin1(nome))))
            ui::connectGuarded(b, &QAbstractButton::clicked, this, [this, acao] { (this->*acao)(nullptr); });
    };
    clique("SpeedButton8", &TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton8Click);
    clique("SpeedButton3", &TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton3Click);
    clique("B_Marca", &TF_Nota_Entrada_Detalhe_Item_Novo::B_MarcaClick);
    clique("SpeedButton4", &TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton4Click);
    clique("b_objeto_custo_bem", &TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton7Click);
    clique("SpeedButton5", &TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton5Click);
    clique("SpeedButton6", &TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton6Click);
    clique("SpeedButton9", &TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton9Click);
    using Tratador = void (TF_Nota_Entrada_Detalhe_Item_Novo::*)(QObject*);
    // Sets the enter and exit handlers of a TDBEdit found by name. The enter handler may be null
    // and is then left unset; the exit handler is called without a check and must be given.
    const auto saidas = [this](const char* nome, Tratador entrada, Tratador saida) {
        auto* e = qobject_cast<framework::TDBEdit*>(controle(QString::fromLatin1(nome)));
        if (!e)
            return;
        if (entrada)
            e->OnEnter = [this, entrada](QObject* s) { (this->*entrada)(s); };
        e->OnExit = [this, saida](QObject* s) { (this->*saida)(s); };
    };
    using E = TF_Nota_Entrada_Detalhe_Item_Novo;
    saidas("DBEditCodigoBemInicial", &E::DBEdit34Enter, &E::DBEdit34Exit);
    saidas("DBEdit29", nullptr, &E::DBEdit29Exit);
    saidas("DBEdit22", nullptr, &E::DBEdit22Exit);
    saidas("DBEdit25", nullptr, &E::DBEdit25Exit);
    saidas("DBEdit24", nullptr, &E::DBEdit24Exit);
    saidas("DBEditTaxaDepreciacao", nullptr, &E::DBEdit31Exit);
    saidas("DBEditObjetoCustoBem", nullptr, &E::DBEdit23Exit);
    saidas("DBEdit28", nullptr, &E::DBEdit28Exit);
    saidas("DBEdit35", nullptr, &E::DBEdit35Exit);
    saidas("DBValorCredito", &E::DBValorCreditoEnter, &E::DBValorCreditoExit);
    // A QComboBox has no OnExit of the kind the TDBEdit controls offer, so its exit comes through
    // the event filter.
    if (auto* parcelas = findChild<QComboBox*>(QStringLiteral("cbNumeroParcela")))
        new SaidaComboPatrimonio(parcelas, [this, parcelas] { cbNumeroParcelaExit(parcelas); });
    // F3 on the location grid's cost-object cell opens its search
    if (auto* grade = findChild<framework::TDBGrid*>(QStringLiteral("cxGrid1"))) {
        // The shortcut covers the grid and its children, so F3 also works while the cell's editor
        // has the focus. Column 0 is the cost-object code, by the order in which the columns were
        // given to cxGrid1; moving that column means changing the test.
        auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), grade, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        ui::connectGuarded(f3, &QShortcut::activated, this, [this, grade] {
            if (grade->currentIndex().column() == 0)
                objetoCustoLocalizacaoPesquisa();
        });
    }
    // clicked and not toggled: a setChecked from code must not run the handler, which can clear
    // the CIAP values and delete the instalments.
    if (auto* caixa = qobject_cast<QAbstractButton*>(controle(QStringLiteral("chkGerarCiap"))))
        ui::connectGuarded(caixa, &QAbstractButton::clicked, this, [this] { cbGerarCIAPClick(nullptr); });
    // While mostrando_ is set, page changes are ignored here and in the outer page control below,
    // so switching pages from code at that time causes no save and no reopening of queries.
    if (pcPatrimonio)
        ui::connectGuarded(pcPatrimonio, &QTabWidget::currentChanged, this, [this] {
            if (!mostrando_)
                pcPatrimonioChange(nullptr);
        });
    if (PageControl1)
        ui::connectGuarded(PageControl1, &QTabWidget::currentChanged, this, [this](int indice) {
            if (!mostrando_ && PageControl1->widget(indice) == tab("TabSheet1"))
                TabSheet1Enter(nullptr);
        });
}

// The location rows: a new row keyed from the sequence for the item; each change written at once.
void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEventosPatrimonio()
{
    // Rows are posted to the cache and then written by the statements below. DESCRICAO is in none
    // of them: it is filled for display only. The update leaves SEQUENCIAL_ITEM_ENTRADA out too,
    // so an edited row stays with its item.
    Q_Localizacao_Bem.setCachedUpdates(true);
    Upd_Localizacao_Bem.insertSQL() = QStringList{"INSERT INTO KAVRO_FIS.LOCALIZACAO_BEM (ID_LOCALIZACAO_BEM, SEQUENCIAL_ITEM_ENTRADA, CODIGO_OBJETO_CUSTO,"
                                      " QUANTIDADE) VALUES (:ID_LOCALIZACAO_BEM, :SEQUENCIAL_ITEM_ENTRADA, :CODIGO_OBJETO_CUSTO, :QUANTIDADE)"};
    Upd_Localizacao_Bem.modifySQL() = QStringList{"UPDATE KAVRO_FIS.LOCALIZACAO_BEM SET CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, QUANTIDADE = :QUANTIDADE"
                                      " WHERE ID_LOCALIZACAO_BEM = :OLD_ID_LOCALIZACAO_BEM"};
    Upd_Localizacao_Bem.deleteSQL() = QStringList{"DELETE FROM KAVRO_FIS.LOCALIZACAO_BEM WHERE ID_LOCALIZACAO_BEM = :OLD_ID_LOCALIZACAO_BEM"};
    Q_Localizacao_Bem.setUpdateObject(&Upd_Localizacao_Bem);
    Q_Localizacao_Bem.afterInsert = [this](db::Query& q) {
        // The key is taken as soon as the row is inserted, before it is posted, so a row that is
        // then cancelled uses up a sequence value. Gaps in the ids are normal.
        campos::grava(q, "ID_LOCALIZACAO_BEM", db::nextSequenceValue(basePatrimonioAba(), QStringLiteral("KAVRO_FIS.SQ_LOCALIZACAO_BEM")));
        if (MainTable)
            campos::grava(q, "SEQUENCIAL_ITEM_ENTRADA", campos::valor(*MainTable, "SEQUENCIAL_ITEM_ENTRADA"));
    };
    // The row is written first and the footer summed afterwards, so the total and its check
    // already include the change.
    Q_Localizacao_Bem.afterPost = [this](db::Query& q) {
        gravaPatrimonioJa(q);
        totalLocalizacaoBem();
    };
    Q_Localizacao_Bem.afterDelete = [this](db::Query& q) {
        gravaPatrimonioJa(q);
        totalLocalizacaoBem();
    };
    // The change handler is attached again at each opening, to the field object found then. It
    // holds the query by reference, which works because the query is a member that outlives its
    // fields.
    Q_Localizacao_Bem.afterOpen = [this](db::Query& q) {
        // a code typed in the cell brings the active cost object's description
        if (db::Field* f = q.findField(QStringLiteral("CODIGO_OBJETO_CUSTO")))
            f->onChange = [&q](db::Field& codigo) {
                // Writes the description only while the row is being edited. A cleared code clears
                // the description as well, so the old text does not stay beside an empty code.
                if (q.editing())
                    campos::grava(q, "DESCRICAO",
                                  codigo.isNull() ? QVariant()
                                                  : core::buscaCampo("KAVRO_GER.OBJETO_CUSTO", "DESCRICAO", "CODIGO_OBJETO_CUSTO", "ATIVO = 1",
                                                                     codigo.value()));
            };
        // Opening only fills the footer; false keeps the quantity message back, since the user has
        // changed nothing yet.
        totalLocalizacaoBem(false);
    };
    // Only an update statement is set: through this grid an instalment's VALOR can be changed, but
    // no row added or removed. The row is found by the id it had before the edit.
    Q_CiapBem.setCachedUpdates(true);
    upd_CiapBem.modifySQL() = QStringList{"UPDATE /*PRG #1757*/ KAVRO_MAT.ITEM_ENTRADA_BEM_CIAP SET VALOR = :VALOR",
                                          " WHERE ID_ITEM_ENTRADA_BEM_CIAP = :OLD_ID_ITEM_ENTRADA_BEM_CIAP"};
    Q_CiapBem.setUpdateObject(&upd_CiapBem);
    Q_CiapBem.afterPost = [](db::Query& q) { gravaPatrimonioJa(q); };
}

// ---- entering the tab and its sub-pages ----

// A blank new item is saved first, so its assets' children have a key.
void TF_Nota_Entrada_Detalhe_Item_Novo::TabSheet1Enter(QObject* /*Sender*/)
{
    // Only an item in Insert state is of interest; one that is being edited or browsed is left as
    // it is.
    db::Query* item = MainTable;
    if (!item || item->state() != db::DatasetState::Insert)
        return;
    // One field with text is enough to skip the save. Values are trimmed, so a field holding only
    // spaces still counts as blank.
    for (const char* campo : {"CODIGO_BEM_INICIAL", "DESCRICAO_BEM", "ID_CATEGORIA_BEM", "CODIGO_MARCA_BEM", "CODIGO_MODELO_BEM"})
        if (!campos::texto(*item, campo).trimmed().isEmpty())
            return;
    gravaEditandoPatrimonio(*this, *item);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::pcPatrimonioChange(QObject* /*Sender*/)
{
    db::Query* item = MainTable;
    if (!item || !pcPatrimonio)
        return;
    // Situation "F" closes the registration rows and the CIAP value column to typing, though both
    // can still be looked at.
    const bool fechada = situacaoNota() == QLatin1String("F");
    QWidget* atual = pcPatrimonio->currentWidget();
    if (atual == tab("tsSeriePlaca")) {
        // The key is read once and used for both openings, so it relies on the item having its key
        // before the save and keeping it through the save.
        const QVariant chave = campos::valor(*item, "SEQUENCIAL_ITEM_ENTRADA");
        reabre(Q_SeriePlaca_, "SEQUENCIAL_ITEM_ENTRADA", chave);
        // A second opening is needed because the first one ran before the rows existed. An item
        // that is not in edit is not saved just for being looked at, and its grid then stays
        // empty.
        if (Q_SeriePlaca_.isEmpty() && item->editing()) {
            gravaItemPatrimonio();   // saving the item makes its registration rows
            reabre(Q_SeriePlaca_, "SEQUENCIAL_ITEM_ENTRADA", chave);
        }
        if (auto* g = findChild<framework::TDBGrid*>(QStringLiteral("dbgSeriePlaca")))
            g->setReadOnly(fechada);
    } else if (atual == tab("tsCiap")) {
        // The operation decides too: with "T" the instalment values may be typed, with the others
        // the column stays read-only even while the invoice is open.
        colunaValorCiapEditavel(!fechada && vOperacaoControlePatrimonial == QLatin1String("T"));
    }
}

// Finds the column by field name, so its position does not matter, and gives the whole list back
// through setColumns, since changing the local copy would not reach the grid.
void TF_Nota_Entrada_Detalhe_Item_Novo::colunaValorCiapEditavel(bool editavel)
{
    auto* g = findChild<framework::TDBGrid*>(QStringLiteral("cxgCiap"));
    auto* modelo = g ? qobject_cast<db::DatasetModel*>(g->model()) : nullptr;
    if (!modelo)
        return;
    std::vector<db::DatasetColumn> colunas = modelo->columns();
    for (db::DatasetColumn& c : colunas)
        if (c.fieldName == QLatin1String("VALOR"))
            c.readOnly = !editavel;
    modelo->setColumns(std::move(colunas));
}

// Reads the state back from the grid's model, with no separate flag to keep in step. It answers
// false when the grid, its model or the VALOR column is missing.
bool TF_Nota_Entrada_Detalhe_Item_Novo::colunaValorCiapEditavel() const
{
    auto* g = findChild<framework::TDBGrid*>(QStringLiteral("cxgCiap"));
    auto* modelo = g ? qobject_cast<db::DatasetModel*>(g->model()) : nullptr;
    if (!modelo)
        return false;
    for (const db::DatasetColumn& c : modelo->columns())
        if (c.fieldName == QLatin1String("VALOR"))
            return !c.readOnly;
    return false;
}

// ---- the asset, category, brand and model ----

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton8Click(QObject* /*Sender*/)
{
    // The searches of this tab share one pattern: the chosen value is written to the field, then
    // the field's exit handler is run directly, so a value picked from the list gets the same
    // treatment as a typed one. A search left without a choice runs neither.
    if (pesquisaCampoPatrimonio(sqlPesquisaBemAtivo(), 2, "CODIGO_BEM"))
        DBEdit29Exit(nullptr);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton3Click(QObject* /*Sender*/)
{
    if (pesquisaCampoPatrimonio(sqlPesquisaCategoriaBem(), 1, "ID_CATEGORIA_BEM"))
        DBEdit22Exit(nullptr);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::B_MarcaClick(QObject* /*Sender*/)
{
    if (pesquisaCampoPatrimonio(sqlPesquisaMarcaBem(), 1, "CODIGO_MARCA_BEM"))
        DBEdit25Exit(nullptr);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit25Exit(QObject* /*Sender*/)
{
    // An empty brand code is skipped here, so the brand rule can count on having a code to work
    // with.
    if (MainTable && MainTable->editing() && !campos::nulo(*MainTable, "CODIGO_MARCA_BEM"))
        aplicaMarcaBem(basePatrimonioAba(), *MainTable);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton4Click(QObject* /*Sender*/)
{
    // The brand's id, not the code the user types, limits the models. It is copied into the
    // binding, so the search works with the brand the item had when the button was pressed.
    const QVariant marca = MainTable ? campos::valor(*MainTable, "ID_MARCA_BEM") : QVariant();
    if (pesquisaCampoPatrimonio(sqlPesquisaModeloBem(), 1, "CODIGO_MODELO_BEM",
                                [marca](db::Query& q) { q.paramByName(QStringLiteral("ID_MARCA_BEM")).setValue(marca); }))
        DBEdit24Exit(nullptr);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit24Exit(QObject* /*Sender*/)
{
    // A model is looked up only within a brand, so both fields must be filled. A model code typed
    // while the brand id is still null is left alone.
    if (MainTable && MainTable->editing() && !campos::nulo(*MainTable, "CODIGO_MODELO_BEM") && !campos::nulo(*MainTable, "ID_MARCA_BEM"))
        aplicaModeloBem(basePatrimonioAba(), *MainTable);
}

// ---- the general location of operation "R" and the aggregate ----

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton7Click(QObject* /*Sender*/)
{
    if (pesquisaCampoPatrimonio(sqlPesquisaObjetoCustoBem(), 2, "CODIGO_OBJETO_CUSTO_BEM"))
        DBEdit23Exit(nullptr);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit23Exit(QObject* /*Sender*/)
{
    if (!MainTable || !MainTable->editing())
        return;
    // Only an active cost object gives its description. Clearing the code clears the description,
    // so the item never shows the name of a cost object it no longer has.
    campos::grava(*MainTable, "DESC_OBJETO_CUSTO",
                  campos::nulo(*MainTable, "CODIGO_OBJETO_CUSTO_BEM")
                      ? QVariant()
                      : core::buscaCampo("KAVRO_GER.OBJETO_CUSTO", "DESCRICAO", "CODIGO_OBJETO_CUSTO", "ATIVO = 1",
                                         campos::valor(*MainTable, "CODIGO_OBJETO_CUSTO_BEM")));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton5Click(QObject* /*Sender*/)
{
    db::Query* item = MainTable;
    if (!item)
        return;
    // Whether the general cost-object edit is enabled decides how the places are narrowed: by that
    // cost object when it is, otherwise by the item's key. The same flag picks the SQL and the
    // parameter, and the two must agree because each form of the query has its own parameter name.
    const QWidget* objetoGeral = controle(QStringLiteral("DBEditObjetoCustoBem"));
    const bool porObjetoGeral = objetoGeral && objetoGeral->isEnabled();
    const QVariant objeto = campos::valor(*item, "CODIGO_OBJETO_CUSTO_BEM");
    const QVariant chave = campos::valor(*item, "SEQUENCIAL_ITEM_ENTRADA");
    if (pesquisaCampoPatrimonio(sqlPesquisaLocalBem(porObjetoGeral), 2, "ID_LOCAL_BEM", [=](db::Query& q) {
            if (porObjetoGeral)
                q.paramByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(objeto);
            else
                q.paramByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).setValue(chave);
        }))
        DBEdit28Exit(nullptr);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit28Exit(QObject* /*Sender*/)
{
    if (!MainTable || !MainTable->editing())
        return;
    // Follows the cost object's rule: the description is looked up again on each exit and emptied
    // with the id.
    campos::grava(*MainTable, "DESC_LOCAL",
                  campos::nulo(*MainTable, "ID_LOCAL_BEM")
                      ? QVariant()
                      : core::buscaCampo("KAVRO_FIS.LOCAL", "DESCRICAO", "ID_LOCAL", "", campos::valor(*MainTable, "ID_LOCAL_BEM")));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton6Click(QObject* /*Sender*/)
{
    // The result is not used: the person in charge has no description to fetch, so there is no
    // exit handler to run.
    pesquisaCampoPatrimonio(sqlPesquisaResponsavelBem(), 2, "RESPONSAVEL_BEM");
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton9Click(QObject* /*Sender*/)
{
    // Uses the same search as the asset itself, but stores the code in the aggregate field, whose
    // own exit then runs.
    if (pesquisaCampoPatrimonio(sqlPesquisaBemAtivo(), 2, "CODIGO_AGREGADO"))
        DBEdit35Exit(nullptr);
}

// A search of the tab with word search; the chosen value into the item's field (false: none chosen).
bool TF_Nota_Entrada_Detalhe_Item_Novo::pesquisaCampoPatrimonio(const QString& sql, int coluna, const char* campo,
                                                                 std::function<void(db::Query&)> vincula)
{
    db::Query* item = MainTable;
    if (!item)
        return false;
    PedidoPesquisaItem pedido;
    pedido.sql = sql;
    pedido.coluna = coluna;
    // The binding is optional; searches without parameters leave it empty.
    pedido.vincula = std::move(vincula);
    const QVariant escolhido = pesquisa(pedido);
    if (escolhido.isNull())
        return false;
    // The item is put into edit only after a value was chosen, so a cancelled search does not
    // change its state or leave an edit open.
    if (!item->editing())
        item->edit();
    campos::grava(*item, campo, escolhido);
    return true;
}

// ---- CIAP ----

// Ticked: the CIAP values and instalments by the operation ("T" types its count and values, the
// others take 48). Unticked by the user: the CIAP values cleared, the item saved and its
// instalments deleted at once. During the show's set-up (Tag 0) nothing is cleared.
void TF_Nota_Entrada_Detalhe_Item_Novo::cbGerarCIAPClick(QObject* /*Sender*/)
{
    db::Query* item = MainTable;
    auto* caixa = qobject_cast<QAbstractButton*>(controle(QStringLiteral("chkGerarCiap")));
    if (!item || !caixa)
        return;
    // Shows or hides a group of controls by name and passes over the missing ones, so the lists
    // can be read as the plain picture of each case.
    const auto mostra = [this](std::initializer_list<const char*> nomes, bool visivel) {
        for (const char* nome : nomes)
            if (QWidget* w = controle(QString::fromLatin1(nome)))
                w->setVisible(visivel);
    };
    QWidget* grade = controle(QStringLiteral("cxgCiap"));
    const bool editando = item->editing();
    // The box must be ticked and the item in edit. A ticked box on an item that is not in edit
    // takes the other branch, which hides the controls and closes the instalments but clears no
    // field.
    if (caixa->isChecked() && editando) {
        mostra({"DBValorCredito", "dbeValorOriginalCiap", "bGerarParcelas"}, true);
        if (grade)
            grade->setEnabled(true);
        // With "T" the count starts null and both the combo and the instalment value are shown for
        // typing. With another operation the count is 48, the combo and the instalment value are
        // hidden, and the original value, shown just above, is hidden again.
        const bool digitada = vOperacaoControlePatrimonial == QLatin1String("T");
        mostra({"cbNumeroParcela", "edtValorParcela"}, digitada);
        if (!digitada)
            mostra({"dbeValorOriginalCiap"}, false);
        colunaValorCiapEditavel(digitada);
        campos::grava(*item, "NUMERO_PARCELA_CIAP_BEM", digitada ? QVariant() : QVariant(48.0));
        // Must follow the write of the count, as the combo is set from the field: 48 selects index
        // 48, null the blank entry.
        sincronizaNumeroParcelaCiap();
        abreCiapBem(Q_CiapBem, campos::valor(*item, "SEQUENCIAL_ITEM_ENTRADA"), db::convert::toDate(valorNota("DATA_ENTRADA")));
    } else {
        mostra({"DBValorCredito", "cbNumeroParcela", "dbeValorOriginalCiap", "edtValorParcela", "bGerarParcelas"}, false);
        mostraValorParcelaCiap(0);
        if (caixa->property("Tag").toInt() == 1 && editando) {
            campos::grava(*item, "GERAR_CIAP_BEM", 0);
            // The old base is remembered before the zeros are written and compared after them. The
            // depreciation base takes its old and new values from this pair, so moving either call
            // would give it the wrong difference.
            pares.lembra(QStringLiteral("valorBaseCiap"), *item, "VALOR_BASE_CIAP_BEM");
            campos::grava(*item, "VALOR_BASE_CIAP_BEM", 0);
            campos::grava(*item, "VALOR_ORIGINAL_CIAP_BEM", 0);
            campos::grava(*item, "NUMERO_PARCELA_CIAP_BEM", 0);
            pares.mudou(QStringLiteral("valorBaseCiap"), *item, "VALOR_BASE_CIAP_BEM");
            // The item is saved with its cleared values before its instalments are deleted, so the
            // deletion comes after the item has stopped asking for them.
            gravaItemPatrimonio();
            excluirCiapItem(campos::numero(*item, "SEQUENCIAL_ITEM_ENTRADA"));
        }
        Q_CiapBem.close();
        if (grade)
            grade->setEnabled(false);
    }
    // The state is asked again and not taken from editando, because the save above may have ended
    // the edit.
    if (item->editing())
        Base_Depreciacao_Bem();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBValorCreditoEnter(QObject* /*Sender*/)
{
    // Keeps the value the field had on entry, which is what the exit compares with to tell whether
    // the user changed it.
    if (MainTable)
        pares.lembra(QStringLiteral("valorBaseCiap"), *MainTable, "VALOR_BASE_CIAP_BEM");
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBValorCreditoExit(QObject* /*Sender*/)
{
    db::Query* item = MainTable;
    if (!item || !item->editing())
        return;
    // The exit rule runs first, then the combo is set from the field, so it shows the count as the
    // rule left it.
    aplicaSaidaBaseCiap(*item);
    sincronizaNumeroParcelaCiap();
    // Leaving the field without a change stops here. After a change the shown instalment drops to
    // 0 and the depreciation base is worked out again; with "T" the instalment is then computed
    // from the new base and the count.
    if (pares.mudou(QStringLiteral("valorBaseCiap"), *item, "VALOR_BASE_CIAP_BEM")) {
        mostraValorParcelaCiap(0);
        Base_Depreciacao_Bem();
        if (vOperacaoControlePatrimonial == QLatin1String("T"))
            cbNumeroParcelaChange(nullptr);
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::cbNumeroParcelaChange(QObject* /*Sender*/)
{
    // Works from the item's fields and not from the combo, so whoever changes the count must store
    // it before calling. This also lets DBValorCreditoExit call it without a sender.
    if (MainTable)
        mostraValorParcelaCiap(
            valorParcelaDaContagem(campos::numero(*MainTable, "VALOR_BASE_CIAP_BEM"), campos::numero(*MainTable, "NUMERO_PARCELA_CIAP_BEM")));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::cbNumeroParcelaExit(QObject* /*Sender*/)
{
    if (!MainTable || !MainTable->editing())
        return;
    // The rule's answer opens the original CIAP value for typing when true and blocks it when
    // false.
    const EstadoCampo e = aplicaSaidaNumeroParcelaCiap(*MainTable) ? EstadoCampo::Aberto : EstadoCampo::Bloqueado;
    aplicaEstados({{QStringLiteral("dbeValorOriginalCiap"), e}});
}

void TF_Nota_Entrada_Detalhe_Item_Novo::mostraValorParcelaCiap(double valor)
{
    // Variable and text are set together because setText does not fire editingFinished. The
    // variable keeps the full value while the edit shows three decimals: 1000 / 3 is shown as
    // "333,333".
    valorParcelaCiap = valor;
    if (auto* e = qobject_cast<QLineEdit*>(controle(QStringLiteral("edtValorParcela"))))
        e->setText(valorCiapTexto(valor));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::sincronizaNumeroParcelaCiap()
{
    if (auto* c = qobject_cast<QComboBox*>(controle(QStringLiteral("cbNumeroParcela"))); c && MainTable) {
        const int n = int(campos::numero(*MainTable, "NUMERO_PARCELA_CIAP_BEM"));
        // The count is its own index. Anything outside 1 to 48 falls back to 0, the blank entry,
        // so a stored 60 shows as no count and the field itself is not changed.
        c->setCurrentIndex(n >= 1 && n <= 48 ? n : 0);
    }
}

// ---- the location rows by cost object ----

void TF_Nota_Entrada_Detalhe_Item_Novo::b_AdicionaHistoricoClick(QObject* /*Sender*/)
{
    // The item is saved before its row is added, so the row refers to an item that is already
    // stored, and then put back into edit so the user can go on.
    if (MainTable && MainTable->editing())
        gravaEditandoPatrimonio(*this, *MainTable);
    // The rows may not have been opened yet; they are then loaded by the item's key, so the new
    // row joins the existing ones.
    if (!Q_Localizacao_Bem.active() && MainTable)
        reabre(Q_Localizacao_Bem, "SEQUENCIAL_ITEM_ENTRADA", campos::valor(*MainTable, "SEQUENCIAL_ITEM_ENTRADA"));
    if (QWidget* g = controle(QStringLiteral("cxGrid1")))
        g->setFocus();
    // Inserting fires afterInsert, which gives the row its id and the item's key. Nothing is
    // written to the database until the row is posted.
    Q_Localizacao_Bem.insert();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_ExcluiHistoricoClick(QObject* /*Sender*/)
{
    if (MainTable && MainTable->editing())
        gravaEditandoPatrimonio(*this, *MainTable);
    // Checked before the question, so the user is not asked to confirm the deletion of nothing.
    if (Q_Localizacao_Bem.isEmpty())
        return;
    // Only an explicit Yes deletes. The afterDelete handler then writes the deletion at once and
    // sums the footer again.
    if (ui::dialogs().confirm(QStringLiteral("Deseja excluir registro?"), {ui::Button::Yes, ui::Button::No}) == ui::Button::Yes)
        Q_Localizacao_Bem.deleteRecord();
}

// The cost-object cell's button (or F3): the active cost objects; the chosen one into the row.
void TF_Nota_Entrada_Detalhe_Item_Novo::objetoCustoLocalizacaoPesquisa()
{
    PedidoPesquisaItem pedido;
    pedido.sql = sqlPesquisaObjetoCustoBem();
    pedido.coluna = 2;
    const QVariant escolhido = pesquisa(pedido);
    if (!escolhido.isNull())
        objetoCustoLocalizacaoValida(escolhido);
}

// A cost object typed or chosen in the row: its code and the active cost object's description.
void TF_Nota_Entrada_Detalhe_Item_Novo::objetoCustoLocalizacaoValida(const QVariant& codigo)
{
    // With the rows closed there is nothing to write to, so the code is dropped silently.
    // Otherwise the current row is put into edit first if it is not in it already.
    if (!Q_Localizacao_Bem.active())
        return;
    if (!Q_Localizacao_Bem.editing())
        Q_Localizacao_Bem.edit();
    campos::grava(Q_Localizacao_Bem, "CODIGO_OBJETO_CUSTO", codigo);   // its change brings the description
}

// The footer: the rows' sum in qtde_objeto; after a change of the rows, refused above the purchase
// quantity (shown once a change, not at every repaint).
void TF_Nota_Entrada_Detalhe_Item_Novo::totalLocalizacaoBem(bool avisa)
{
    // Each row's quantity is read inside readRow, where the query's fields give that row's values.
    // With no rows the sum stays 0 and the footer shows "0".
    double soma = 0;
    for (int r = 0; r < Q_Localizacao_Bem.recordCount(); ++r)
        Q_Localizacao_Bem.readRow(r, [&] { soma += campos::numero(Q_Localizacao_Bem, "QUANTIDADE"); });
    qtde_objeto = soma;
    // The label is rounded to whole units, the check below is not: rows of 1.2 and 1.2 show "2"
    // but are compared as 2.4.
    if (auto* l = qobject_cast<QLabel*>(controle(QStringLiteral("lblTotalLocalizacao"))))
        l->setText(QString::number(soma, 'f', 0));
    // An empty text means the sum is accepted. Without an item the purchase quantity counts as 0.
    const QString recusa = recusaSomaLocalizacao(soma, MainTable ? campos::numero(*MainTable, "QUANTIDADE_CONVERSAO") : 0.0);
    // The refusal is a message and a return to the grid; the rows themselves are not touched here,
    // and correcting them is left to the user.
    if (avisa && !recusa.isEmpty()) {
        ui::dialogs().error(recusa);
        if (QWidget* g = controle(QStringLiteral("cxGrid1")))
            g->setFocus();
    }
}

// ---- the depreciation base ----

void TF_Nota_Entrada_Detalhe_Item_Novo::Base_Depreciacao_Bem()
{
    db::Query* item = MainTable;
    // Items outside asset control, where controle_patrimonial is not 1, keep their depreciation
    // base untouched. The item's edit state is not tested here; the callers in this tab do that
    // beforehand.
    if (!item || controle_patrimonial != 1)
        return;
    ParesBaseDepreciacao p;
    // Fills one old and new couple from what pares last recorded under that name, so a change must
    // be recorded there before this routine runs. The CIAP base is recorded by the credit value's
    // exit and by the unticking of the CIAP box.
    const auto par = [this](const char* nome, double& antigo, double& novo) {
        antigo = db::convert::toFloat(pares.antigo(QString::fromLatin1(nome)));
        novo = db::convert::toFloat(pares.novo(QString::fromLatin1(nome)));
    };
    par("valor_unitario", p.unitarioAntigo, p.unitarioNovo);
    par("quantidade", p.quantidadeAntiga, p.quantidadeNova);
    par("valorBaseCiap", p.baseCiapAntiga, p.baseCiapNova);
    // The average cost does not go through pares: its old and new values come from two variables
    // of the editor, which must be up to date by now.
    p.custoAntigo = Custo_medio_unit_old;
    p.custoNovo = Custo_medio_unit_new;
    aplicaBaseDepreciacaoBem(*item, p);
}

} // namespace kavro::inbound
