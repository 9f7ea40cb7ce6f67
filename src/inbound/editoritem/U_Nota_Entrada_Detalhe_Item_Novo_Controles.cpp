// The item editor's widgets: the header (code, values, stock and taxation groups), the tax tabs and
// the lower tabs, each control under its name and bound to its field. The whole sits in a scroll
// area, so the form fits a small screen's available height.
#include "framework/widgets/AbasPelaPagina.h"
#include "framework/widgets/FormControlHelpers.h"
#include "framework/search/PesquisaCampo.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/itens/ImportacaoItemEntrada.h"

#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "platform/ui/EventGuard.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kavro::inbound {
namespace {

using framework::TcxDBCalcEdit;
using framework::TDBCheckBox;
using framework::TDBEdit;
using framework::TDBText;

// A key released in the unit list runs the quantity's exit (the list's KeyUp).
class SoltaTeclaUnidadeItem : public QObject {
public:
    // The list is the filter's parent, so the filter is deleted with the list it watches and the
    // pointer from new need not be kept.
    SoltaTeclaUnidadeItem(QWidget* lista, std::function<void()> saida) : QObject(lista), saida_(std::move(saida))
    {
        lista->installEventFilter(this);
    }

protected:
    // Runs the exit for any key released while the list has the focus, then hands the event on, so
    // the list still handles the key itself. ui::guard stands around the call because exits of
    // this editor can throw Abort, and Qt does not support exceptions leaving an event handler.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyRelease)
            ui::guard([this] { saida_(); });
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> saida_;
};

// The building of named controls into a grid, row by row.
struct MontaItem {
    // Borrowed, not owned. One source serves the controls built through this struct, so they
    // follow the same row.
    db::DataSource* fonte;

    // Builds a named control; the name matters, since findChild, controle and tab look controls up
    // by it later. Without a field the control gets no data source either and stays unbound.
    // TcxDBCalcEdit is the default kind, and callers name another type for text, dates or
    // currency.
    template <class T = TcxDBCalcEdit>
    T* edit(QWidget* pai, const char* nome, const char* campo)
    {
        auto* e = new T(pai);
        e->setObjectName(QString::fromLatin1(nome));
        if (campo) {
            e->setDataSource(fonte);
            e->setDataField(QString::fromLatin1(campo));
        }
        return e;
    }
    TDBText* texto(QWidget* pai, const char* nome, const char* campo)
    {
        auto* t = new TDBText(pai);
        t->setObjectName(QString::fromLatin1(nome));
        t->setDataSource(fonte);
        if (campo)
            t->setDataField(QString::fromLatin1(campo));
        return t;
    }
    // Ticked stores "1" and unticked "0", matching the 1 that cbTipoAplicacaoClick writes to
    // APLICACAO_DIRETA. Captions are read as UTF-8 for their accents; names and fields are plain
    // ASCII, so Latin-1 is enough. A null field gives an unbound box, as for ckbBaseICMSPauta.
    TDBCheckBox* caixa(QWidget* pai, const char* nome, const char* titulo, const char* campo)
    {
        auto* c = new TDBCheckBox(pai);
        c->setObjectName(QString::fromLatin1(nome));
        c->setText(QString::fromUtf8(titulo));
        c->ValueChecked = QStringLiteral("1");
        c->ValueUnchecked = QStringLiteral("0");
        if (campo) {
            c->setDataSource(fonte);
            c->setDataField(QString::fromLatin1(campo));
        }
        return c;
    }
    static QToolButton* botao(QWidget* pai, const char* nome)
    {
        auto* b = new QToolButton(pai);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(QStringLiteral("..."));
        // The button takes no focus, so a click on it does not leave the edit being typed in or
        // set off that edit's exit; the click handlers place the focus themselves.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    }
    static QLabel* rotulo(QWidget* pai, const char* nome, const char* titulo)
    {
        auto* l = new QLabel(QString::fromUtf8(titulo), pai);
        if (nome)
            l->setObjectName(QString::fromLatin1(nome));
        return l;
    }
    static QWidget* pagina(QTabWidget* abas, const char* nome, const char* titulo)
    {
        // Made without a parent because addTab hands the page to the tab widget. Pages stand in
        // the order of the calls.
        auto* p = new QWidget;
        p->setObjectName(QString::fromLatin1(nome));
        abas->addTab(p, QString::fromUtf8(titulo));
        return p;
    }
    static QFrame* painel(QWidget* pai, const char* nome)
    {
        auto* f = new QFrame(pai);
        f->setObjectName(QString::fromLatin1(nome));
        return f;
    }
    // A row of labelled edits on a page: (label, name, field) each; an empty label puts the control alone.
    void campos(QWidget* pagina, std::initializer_list<std::tuple<const char*, const char*, const char*>> linhas)
    {
        auto* g = qobject_cast<QGridLayout*>(pagina->layout());
        if (!g)
            g = new QGridLayout(pagina);
        // Rows are added below what the grid already holds, so one page can be filled by several
        // calls. A new QGridLayout already counts one row, so on a fresh page three fields land in
        // rows 1, 2 and 3, and row 0 stays empty until compactaLinhas closes it.
        int linha = g->rowCount();
        for (const auto& [titulo, nome, campo] : linhas) {
            if (titulo && *titulo)
                g->addWidget(rotulo(pagina, nullptr, titulo), linha, 0);
            g->addWidget(edit(pagina, nome, campo), linha, 1);
            ++linha;
        }
    }
};

// The rows left empty by the controls moved elsewhere closed up: an empty row of a grid still takes
// its spacing. A control spanning rows keeps spanning the same controls.
void compactaLinhas(QGridLayout* grade)
{
    struct Posicao {
        QLayoutItem* item;
        int linha, coluna, linhas, colunas;
    };
    std::vector<Posicao> itens;
    // Only a control one row high marks its row as used. A control spanning several rows does not,
    // so rows that nothing but a span crosses are closed as well.
    std::vector<bool> usada(size_t(grade->rowCount()), false);
    for (int i = 0; i < grade->count(); ++i) {
        Posicao p{grade->itemAt(i), 0, 0, 0, 0};
        grade->getItemPosition(i, &p.linha, &p.coluna, &p.linhas, &p.colunas);
        if (p.linhas == 1)
            usada[size_t(p.linha)] = true;
        itens.push_back(p);
    }
    // nova[l] counts the used rows above row l, which is the row's new number. With rows 1 and 3
    // used out of 0 to 3, nova is 0, 0, 1, 1, 2: row 1 moves to 0 and row 3 to 1. The extra last
    // entry lets a span ending on the last row read its end.
    std::vector<int> nova(usada.size() + 1, 0);
    for (size_t l = 0; l < usada.size(); ++l)
        nova[l + 1] = nova[l] + (usada[l] ? 1 : 0);
    // takeAt does not delete the items, which belong to nobody until they are added again, so
    // nothing may leave the method between the two loops.
    while (grade->count() > 0)
        grade->takeAt(0);
    for (const Posicao& p : itens) {
        const int inicio = nova[size_t(p.linha)];
        // A span from row 1 over 3 rows, in the same example, goes from nova[1] = 0 to nova[4] = 2
        // and keeps 2 rows. The max leaves at least one row to a control whose rows were all
        // empty.
        const int fim = std::max(inicio + 1, nova[size_t(p.linha + p.linhas)]);
        // The alignment is passed back because addItem sets it anew; without it a control aligned
        // to the top would fill its cells.
        grade->addItem(p.item, inicio, p.coluna, fim - inicio, p.colunas, p.item->alignment());
    }
}

// The rows of a grid from the row of `primeiro` on moved into a second column of rows beside the
// first, from the top, after a narrow gap: a tab of many fields as low as the ICMS tab.
void linhasAoLado(QGridLayout* grade, QWidget* primeiro, int coluna)
{
    // A control that is null or not in this grid ends the call with the grid unchanged, so callers
    // may pass the result of a look-up that found nothing.
    const int indice = primeiro ? grade->indexOf(primeiro) : -1;
    if (indice < 0)
        return;
    int desde = 0, c = 0, rs = 0, cs = 0;
    grade->getItemPosition(indice, &desde, &c, &rs, &cs);
    struct Posicao {
        QLayoutItem* item;
        int linha, coluna, linhas, colunas;
    };
    std::vector<Posicao> mudam;
    // topo becomes the first row among the controls that stay, and the moved block starts there.
    // With topo 1 and the block beginning at row 6, row 6 goes to 1 and row 8 to 3. If no control
    // stays, topo remains desde and just the columns change.
    int topo = desde;
    for (int i = 0; i < grade->count(); ++i) {
        Posicao p{grade->itemAt(i), 0, 0, 0, 0};
        grade->getItemPosition(i, &p.linha, &p.coluna, &p.linhas, &p.colunas);
        if (p.linha >= desde)
            mudam.push_back(p);
        else
            topo = std::min(topo, p.linha);
    }
    // The positions were all read beforehand, because taking an item out shifts the indexes of
    // those after it. With coluna 4, a control from column 0 lands in column 5, and column 4 is
    // left free as the gap.
    for (const Posicao& p : mudam) {
        grade->removeItem(p.item);
        grade->addItem(p.item, topo + p.linha - desde, coluna + 1 + p.coluna, p.linhas, p.colunas, p.item->alignment());
    }
    grade->setColumnMinimumWidth(coluna, 16);
}

} // namespace

// Searches the whole tree below the form, at any depth, and gives null for an unknown name, so
// callers test the result.
QWidget* TF_Nota_Entrada_Detalhe_Item_Novo::tab(const char* nome) const { return findChild<QWidget*>(QString::fromLatin1(nome)); }

// Sets the members that ligaEventos dereferences without a test, so it has to run before it, and
// before arrumaCaixasLibera, which moves some of these controls to their final cells. The order of
// the statements also sets the order of the tabs.
void TF_Nota_Entrada_Detalhe_Item_Novo::montaControles()
{
    MontaItem m{&DS_Item};
    // the frame's client area scrolls what the screen cannot show
    QWidget* conteudo = clientArea();
    auto* corpo = new QVBoxLayout(conteudo);
    corpo->setContentsMargins(9, 4, 9, 4);
    corpo->setSpacing(4);

    // ---- Panel1: the header ----
    Panel1 = MontaItem::painel(conteudo, "Panel1");
    corpo->addWidget(Panel1);
    // the upper panels dense, so a lower page has its room under them within the screen
    auto* cabecalho = new QVBoxLayout(Panel1);
    cabecalho->setContentsMargins(0, 0, 0, 0);
    cabecalho->setSpacing(4);

    pnlCodigo = MontaItem::painel(Panel1, "pnlCodigo");
    cabecalho->addWidget(pnlCodigo);
    auto* codigo = new QHBoxLayout(pnlCodigo);
    codigo->setContentsMargins(0, 0, 0, 0);
    pnlCodigoProduto = MontaItem::painel(pnlCodigo, "pnlCodigoProduto");
    auto* lp = new QHBoxLayout(pnlCodigoProduto);
    lp->addWidget(MontaItem::rotulo(pnlCodigoProduto, nullptr, "Código Produto"));
    DBEdit1 = m.edit(pnlCodigoProduto, "DBEdit1", "CODIGO_MATERIAL");
    b_fornecedor = MontaItem::botao(pnlCodigoProduto, "b_fornecedor");
    lp->addWidget(DBEdit1);
    lp->addWidget(b_fornecedor);
    pnlNotaSaida = MontaItem::painel(pnlCodigo, "pnlNotaSaida");
    auto* ln = new QHBoxLayout(pnlNotaSaida);
    ln->addWidget(MontaItem::rotulo(pnlNotaSaida, nullptr, "Nota Remessa"));
    // A TDBEdit instead of the default TcxDBCalcEdit, as the exit handles the note's number as
    // text.
    edtNotaRemessa = m.edit<TDBEdit>(pnlNotaSaida, "edtNotaRemessa", "NOTA_REMESSA");
    btnNotaRemessa = MontaItem::botao(pnlNotaSaida, "btnNotaRemessa");
    ln->addWidget(edtNotaRemessa);
    ln->addWidget(btnNotaRemessa);
    pnlFabricante = MontaItem::painel(pnlCodigo, "pnlFabricante");
    auto* lf = new QHBoxLayout(pnlFabricante);
    lf->addWidget(MontaItem::rotulo(pnlFabricante, nullptr, "Código Fabricante"));
    Edit1 = new QLineEdit(pnlFabricante);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    lf->addWidget(Edit1);
    pnlAplicacaoDireta = MontaItem::painel(pnlCodigo, "pnlAplicacaoDireta");
    auto* la = new QHBoxLayout(pnlAplicacaoDireta);
    cbTipoAplicacao = m.caixa(pnlAplicacaoDireta, "cbTipoAplicacao", "Aplicação Direta", "APLICACAO_DIRETA");
    la->addWidget(cbTipoAplicacao);
    for (QFrame* p : {pnlCodigoProduto, pnlNotaSaida, pnlFabricante, pnlAplicacaoDireta}) {
        p->layout()->setContentsMargins(0, 0, 12, 0);
        codigo->addWidget(p);
    }
    codigo->addStretch();
    // the material's name beside its details
    DBText1 = m.texto(Panel1, "DBText1", "NOME_MATERIAL");
    auto* detalhes = new QHBoxLayout;
    detalhes->addWidget(DBText1, 1);
    detalhes->addWidget(MontaItem::rotulo(Panel1, nullptr, "Detalhes"));
    DBMemo1 = new framework::TDBMemo(Panel1);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setDataSource(&DS_Item);
    DBMemo1->setDataField(QStringLiteral("DETALHES"));
    DBMemo1->setMaximumHeight(44);
    detalhes->addWidget(DBMemo1, 3);
    cabecalho->addLayout(detalhes);

    // values
    pnlValores = MontaItem::painel(Panel1, "pnlValores");
    cabecalho->addWidget(pnlValores);
    auto* gv = new QGridLayout(pnlValores);
    gv->setContentsMargins(0, 0, 0, 0);
    gv->addWidget(MontaItem::rotulo(pnlValores, nullptr, "Almoxarifado"), 0, 0);
    DBEdit11 = m.edit(pnlValores, "DBEdit11", "CODIGO_ALMOXARIFADO");
    b_almoxarifado = MontaItem::botao(pnlValores, "b_almoxarifado");
    DBText3 = m.texto(pnlValores, "DBText3", "NOME_ALMOXARIFADO");
    gv->addWidget(DBEdit11, 0, 1);
    gv->addWidget(b_almoxarifado, 0, 2);
    gv->addWidget(DBText3, 0, 3, 1, 5);
    gv->addWidget(MontaItem::rotulo(pnlValores, nullptr, "Unidade"), 0, 8);
    DBLookupComboBox1 = new framework::TDBLookupComboBox(pnlValores);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setDataSource(&DS_Item);
    DBLookupComboBox1->setDataField(QStringLiteral("CODIGO_UNIDADE_MEDIDA"));
    // The list reads its rows from DS_Unidade, not from the item: the chosen row's
    // CODIGO_UNIDADE_MEDIDA goes into the item's field of the same name, while DESCRICAO is what
    // the user sees.
    DBLookupComboBox1->setListSource(&DS_Unidade);
    DBLookupComboBox1->setKeyField(QStringLiteral("CODIGO_UNIDADE_MEDIDA"));
    DBLookupComboBox1->setListField(QStringLiteral("DESCRICAO"));
    gv->addWidget(DBLookupComboBox1, 0, 9);
    Label23 = MontaItem::rotulo(pnlValores, "Label23", "Quantidade Caixas / Peças");
    DBEdit19 = m.edit(pnlValores, "DBEdit19", "QUANTIDADE_CAIXA");
    gv->addWidget(Label23, 1, 0);
    gv->addWidget(DBEdit19, 1, 1);
    // Freight has no member of its own, yet the loop below stores each edit through alvo without a
    // test, so its row needs a target too.
    framework::TDBEdit* frete = nullptr;
    const struct {
        const char* titulo;
        framework::TDBEdit** alvo;
        const char* nome;
        const char* campo;
    } valores[] = {
        {"Quantidade", &DBEdit13, "DBEdit13", "QUANTIDADE_CONVERSAO"},   {"Valor Unitário", &DBEdit3, "DBEdit3", "VALOR_UNITARIO_ITEM"},
        {"Valor Produtos", &DBEdit14, "DBEdit14", "VALOR_MERCADORIA"},   {"Valor IPI", &DBEdit15, "DBEdit15", "VALOR_IPI"},
        {"% Desconto", &DBEdit12, "DBEdit12", "PERCENTUAL_DESCONTO_ITEM"}, {"Desconto", &DBEdit17, "DBEdit17", "VALOR_DESCONTO_ITEM"},
        {"Frete", &frete, "DBEdit9", "VALOR_FRETE"},
    };
    // Starts at column 2 because the boxes' label and edit fill columns 0 and 1 of row 1. The four
    // pairs from Quantidade to Valor IPI take columns 2 to 9, then coluna reaches 10 and row 2
    // starts at 0 with % Desconto, Desconto and Frete.
    int coluna = 2;
    int linha = 1;
    for (const auto& v : valores) {
        framework::TDBEdit* e = m.edit(pnlValores, v.nome, v.campo);
        *v.alvo = e;
        gv->addWidget(MontaItem::rotulo(pnlValores, nullptr, v.titulo), linha, coluna);
        gv->addWidget(e, linha, coluna + 1);
        coluna += 2;
        if (coluna > 9) {
            coluna = 0;
            ++linha;
        }
    }
    // After the seven values coluna is 6 and linha 2, so the total takes columns 6 and 7 and the
    // stock 8 and 9, which fills the row. One more value in the table would push the stock to
    // columns 10 and 11.
    gv->addWidget(MontaItem::rotulo(pnlValores, nullptr, "Valor Total"), linha, coluna);
    gv->addWidget(m.edit(pnlValores, "DBEdit2", "VALOR_TOTAL"), linha, coluna + 1);
    gv->addWidget(MontaItem::rotulo(pnlValores, nullptr, "Qtde. Estoque"), linha, coluna + 2);
    DBTxtQdtEstoque = m.edit(pnlValores, "DBTxtQdtEstoque", "QUANTIDADE_UND");
    DBTxtDescUnidadeEntrada = m.texto(pnlValores, "DBTxtDescUnidadeEntrada", "DESC_UNIDADE_ENTRADA");
    auto* estoque = new QHBoxLayout;
    estoque->addWidget(DBTxtQdtEstoque, 1);
    estoque->addWidget(DBTxtDescUnidadeEntrada);
    gv->addLayout(estoque, linha, coluna + 3);

    auto* grupos = new QHBoxLayout;
    cabecalho->addLayout(grupos);
    GroupBox2 = new QGroupBox(QStringLiteral("Estoque"), Panel1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* ge = new QGridLayout(GroupBox2);
    ge->setContentsMargins(6, 2, 6, 4);
    Label10 = MontaItem::rotulo(GroupBox2, "Label10", "Custo Médio Unitário");
    DBEdit10 = m.edit(GroupBox2, "DBEdit10", "VALOR_UNITARIO");
    ge->addWidget(Label10, 0, 0);
    ge->addWidget(DBEdit10, 0, 1);
    const std::tuple<const char*, const char*, const char*> creditos[] = {
        {"cbIcms", "ICMS (-)", "CREDITA_ICMS"},         {"cbIpi", "IPI (-)", "CREDITA_IPI"},
        {"cbPis", "PIS (-)", "CREDITA_PIS"},            {"cbCofins", "COFINS (-)", "CREDITA_COFINS"},
        {"CBICMSST", "ICMS ST (+)", "CREDITA_ICMS_ST"}, {"cbxDifAliquota", "DIF (+)", "CREDITA_DIFERENCIAL_ALIQUOTA"},
    };
    // Three boxes a row, below the average cost in row 0: index 0 to 2 go to row 1, and index 3,
    // cbCofins, starts row 2 at column 0.
    int c = 0;
    for (const auto& [nome, titulo, campo] : creditos) {
        ge->addWidget(m.caixa(GroupBox2, nome, titulo, campo), 1 + c / 3, c % 3);
        ++c;
    }
    grupos->addWidget(GroupBox2);

    GroupBox1 = new QGroupBox(QStringLiteral("Tributação"), Panel1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* gt = new QGridLayout(GroupBox1);
    gt->setContentsMargins(6, 2, 6, 4);
    gt->setVerticalSpacing(4);
    gt->addWidget(MontaItem::rotulo(GroupBox1, nullptr, "Código NCM"), 0, 0);
    gt->addWidget(m.edit<TDBEdit>(GroupBox1, "DBEditNCM", "NCM"), 0, 1);
    gt->addWidget(MontaItem::rotulo(GroupBox1, nullptr, "CFOP"), 0, 2);
    DBEdit18 = m.edit(GroupBox1, "DBEdit18", "CODIGO_NATUREZA_OPERACAO");
    b_cfop = MontaItem::botao(GroupBox1, "b_cfop");
    DBText5 = m.texto(GroupBox1, "DBText5", "DESCRICAO_NATUREZA_OPERACAO");
    gt->addWidget(DBEdit18, 0, 3);
    gt->addWidget(b_cfop, 0, 4);
    gt->addWidget(DBText5, 0, 5);
    DBText14 = m.texto(GroupBox1, "DBText14", "DESCRICAO_BASE_CREDITO");
    DBText15 = m.texto(GroupBox1, "DBText15", "DESCRICAO_TIPO_CREDITO");
    gt->addWidget(m.caixa(GroupBox1, "cbNaoConsideraDesconto", "Não Considerar Desconto nos Impostos", "NAO_CONSIDERA_DESCONTO"), 0, 6);
    gt->addWidget(DBText14, 1, 0, 1, 4);
    gt->addWidget(DBText15, 1, 4, 1, 4);
    auto* regras = new QToolButton(GroupBox1);
    regras->setObjectName(QStringLiteral("btnVisualizaRegrasImpostos"));
    regras->setToolTip(QStringLiteral("Visualizar Regras de Impostos"));
    regras->setText(QStringLiteral("Regras"));
    gt->addWidget(regras, 0, 7);

    PageControl4 = new QTabWidget(GroupBox1);
    PageControl4->setObjectName(QStringLiteral("PageControl4"));
    gt->addWidget(PageControl4, 2, 0, 1, 8);
    grupos->addWidget(GroupBox1, 1);

    QWidget* icms = MontaItem::pagina(PageControl4, "TabSheet10", "ICMS");
    m.campos(icms, {{"Situação Tributária", "DBEdit20", "CODIGO_SITUACAO_TRIBUTARIA"},
                    {"Alíquota ICMS", "DBEdit4", "ICMS"},
                    {"Redução ICMS", "DBEdit16", "REDUCAO_ICMS"},
                    {"Valor ICMS", "DBEdit44", "VALOR_ICMS_NFE"},
                    {"ICMS Destacado Nota", "Edt_ValorIcmsDestacadoNfe", "VALOR_ICMS_DESTACADO_NFE"}});
    // campos returns no pointers, so the member is fetched by name once the page is in the form's
    // tree.
    DBEdit16 = findChild<framework::TDBEdit*>(QStringLiteral("DBEdit16"));
    auto* gi = qobject_cast<QGridLayout*>(icms->layout());
    // Boxes and observation edits are stacked below the fields for now; arrumaCaixasLibera later
    // moves the release boxes and the observation controls. ckbBaseICMSPauta and
    // chkLiberadaBaseICMS have no field, so ticking them does not by itself store anything in the
    // row.
    int li = gi->rowCount();
    for (const auto& [nome, titulo, campo] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"ckImprimeObsLivros", "Imprime na OBS. dos Livros", "IMPRIME_OBS_LIVROS"},
             {"ckbBaseICMSPauta", "Base ICMS Calculada com Pauta", nullptr},
             {"chkLiberadaBaseICMS", "Libera", nullptr},
             {"chkLiberadoICMS", "Libera", "LIBERADO_VALOR_ICMS_NFE"},
             {"chkLiberadaValorDesoneracao", "Libera", "LIBERA_VALOR_DESONERACAO"}})
        gi->addWidget(m.caixa(icms, nome, titulo, campo), li++, 1);
    for (const char* obs : {"IMPRIME_OBS_ALIQUOTA_ICMS", "IMPRIME_OBS_CST_ICMS_NOTA", "IMPRIME_OBS_ALIQUOTA_REDUCAO",
                            "IMPRIME_OBS_BASE_CALCULO_ICMS", "IMPRIME_OBS_VALOR_ICMS"}) {
        // The field's name serves as the control's name too, and arrumaCaixasLibera finds these
        // edits by it.
        framework::TDBEdit* e = m.edit(icms, obs, obs);
        gi->addWidget(e, li++, 1);
    }
    montaControlesSt();
    QWidget* ipi = MontaItem::pagina(PageControl4, "TabSheet12", "IPI");
    m.campos(ipi, {{"Situação IPI", "DBEdit38", "SITUACAO_TRIBUTARIA_IPI"}, {"Alíquota IPI", "DBEdit5", "IPI"}, {"Valor IPI", "DBEdit48", "VALOR_IPI_NFE"}});
    // A temporary cell: arrumaCaixasLibera moves the box to column 3 in the row of DBEdit48, the
    // value it releases. The PIS, COFINS and ISS boxes are treated the same way.
    qobject_cast<QGridLayout*>(ipi->layout())->addWidget(m.caixa(ipi, "chkLiberadoIPI", "Libera", "LIBERADO_VALOR_IPI_NFE"), 3, 1);
    QWidget* pis = MontaItem::pagina(PageControl4, "TabSheet13", "PIS/COFINS");
    m.campos(pis, {{"Situação PIS/COFINS", "DBEdit51", "SITUACAO_TRIBUTARIA_PIS"},
                   {"Alíquota PIS", "DBEdit53", "ALIQUOTA_PERCENTUAL_PIS"},
                   {"Valor PIS", "DBEdit56", "VALOR_PIS_NFE"},
                   {"Alíquota COFINS", "DBEdit54", "ALIQUOTA_PERCENTUAL_COFINS"},
                   {"Valor COFINS", "DBEdit57", "VALOR_COFINS_NFE"}});
    auto* gp = qobject_cast<QGridLayout*>(pis->layout());
    gp->addWidget(m.caixa(pis, "chkLiberadoPIS", "Libera", "LIBERADO_VALOR_PIS_NFE"), 5, 1);
    gp->addWidget(m.caixa(pis, "chkLiberadoCOFINS", "Libera", "LIBERADO_VALOR_COFINS_NFE"), 6, 1);
    QWidget* iss = MontaItem::pagina(PageControl4, "TabSheet14", "ISS");
    m.campos(iss, {{"Base ISS", "DBEdit58", "BASE_CALCULO_ISS"}, {"Alíquota ISS", "DBEdit59", "ALIQUOTA_ISS"}});
    qobject_cast<QGridLayout*>(iss->layout())->addWidget(m.caixa(iss, "chkLiberadoISS", "Libera", "LIBERADO_VALOR_ISS"), 2, 1);
    QWidget* iva = MontaItem::pagina(PageControl4, "TabIVA", "IVA");
    auto* giva = new QGridLayout(iva);
    giva->addWidget(MontaItem::rotulo(iva, nullptr, "Rubro"), 0, 0);
    // This tab edits the same columns as the ICMS tab under other control names: the rubro is
    // CODIGO_SITUACAO_TRIBUTARIA, the rate ICMS and the tax VALOR_ICMS_NFE. A value stored from
    // here is therefore also the value of DBEdit20, DBEdit4 or DBEdit44.
    giva->addWidget(m.edit<TDBEdit>(iva, "DBEditRubro", "CODIGO_SITUACAO_TRIBUTARIA"), 0, 1);
    giva->addWidget(MontaItem::botao(iva, "B_Rubro"), 0, 2);
    giva->addWidget(m.texto(iva, "DBText20", "DESCRICAO_SITUACAO_TRIBUTARIA"), 0, 3);
    m.campos(iva, {{"Alíquota", "DBEditAliquotaIVA", "ICMS"}, {"Base Cálculo", "DBEditBaseIVA", "BASE_CALCULO_ICMS"},
                   {"Valor Imposto", "DBEditImpostoIVA", "VALOR_ICMS_NFE"}});
    // Rows 4 and 5 are fixed numbers that count on the rubro in row 0 and on the three fields
    // campos put in rows 1 to 3; another field in that call needs them raised.
    giva->addWidget(MontaItem::rotulo(iva, nullptr, "Inciso"), 4, 0);
    giva->addWidget(m.edit<TDBEdit>(iva, "DBEditInciso", "IVA_INCISO"), 4, 1);
    giva->addWidget(MontaItem::rotulo(iva, nullptr, "Casilla"), 5, 0);
    giva->addWidget(m.edit(iva, "DBEditCasilla", "IVA_CAIXA"), 5, 1);
    new framework::TeclaPesquisa(controle(QStringLiteral("DBEditRubro")), findChild<QToolButton*>(QStringLiteral("B_Rubro")), false);
    montaControlesDifal();
    QWidget* prev = MontaItem::pagina(PageControl4, "tbPrevidencia", "Previdência");
    auto* lprev = new QVBoxLayout(prev);
    QFrame* cliente = MontaItem::painel(prev, "pnlPrevClient");
    lprev->addWidget(cliente, 1);
    // the types and the box on the left, the retentions' pages beside them: the tab as low as the ICMS tab
    auto* gcli = new QGridLayout(cliente);
    gcli->setContentsMargins(0, 0, 0, 0);
    // typed edits carry Tag 1; the computed ones start read-only, navy bold, out of the tab order
    const auto digitado = [](QWidget* w) {
        framework::setTag(w, 1);
        return w;
    };
    const auto calculado = [](QWidget* w) {
        // The cast is used without a test, so calculado is for controls derived from QLineEdit
        // alone. It gives the widget back so that it can wrap the creation inside an addWidget
        // call.
        auto* e = qobject_cast<QLineEdit*>(w);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setStyleSheet(QStringLiteral("background-color: palette(button); color: navy; font-weight: bold;"));
        return w;
    };
    gcli->addWidget(MontaItem::rotulo(cliente, "lblTipoImposto", "Tipo Imposto"), 0, 0);
    gcli->addWidget(digitado(m.edit<TDBEdit>(cliente, "edtTipoImposto", "CODIGO_TIPO_IMPOSTO")), 0, 1);
    gcli->addWidget(digitado(MontaItem::botao(cliente, "btnTipoImposto")), 0, 2);
    gcli->addWidget(m.texto(cliente, "txtTipoImposto", "DESCRICAO_TIPO_IMPOSTO"), 0, 3);
    gcli->addWidget(MontaItem::rotulo(cliente, "lblTipoServico", "Tipo Serviço"), 1, 0);
    gcli->addWidget(digitado(m.edit<TDBEdit>(cliente, "edtTipoServico", "CODIGO_TIPO_SERVICO")), 1, 1);
    gcli->addWidget(digitado(MontaItem::botao(cliente, "btnTipoServico")), 1, 2);
    gcli->addWidget(m.texto(cliente, "txtTipoServico", "DESCRICAO_TIPO_SERVICO"), 1, 3);
    gcli->addWidget(m.caixa(cliente, "chkPossuiContribuicao", "Possui Retenção da Contribuição Previdenciária", "PREV_POSSUI_CONTRIBUICAO"),
                    2, 0, 1, 4);
    auto* retencoes = new QTabWidget(cliente);
    retencoes->setObjectName(QStringLiteral("pgctrlPrevidRetencoes"));
    // The retention pages span rows 0 to 3 of column 4, beside the type, service and contribution
    // rows. Row 3 holds nothing else and takes the stretch, which keeps those three rows at their
    // own height.
    gcli->addWidget(retencoes, 0, 4, 4, 1);
    gcli->setRowStretch(3, 1);
    gcli->setColumnStretch(3, 1);
    gcli->setColumnStretch(4, 2);
    QWidget* principal = MontaItem::pagina(retencoes, "tbPrincipal", "Retenção Principal");
    auto* gpri = new QGridLayout(principal);
    // Fills columns 0 and 1 only; column 2 is left to the caller for the rate, the release box or
    // the details label of the same row.
    const auto linhaPrev = [](QGridLayout* g, QWidget* pai, int l, const char* titulo, QWidget* w) {
        g->addWidget(MontaItem::rotulo(pai, nullptr, titulo), l, 0);
        g->addWidget(w, l, 1);
    };
    // The signs in the captions tell how the total is made up: retention found, less
    // subcontractors, less processes. Nothing is added up here; each edit just shows its field.
    linhaPrev(gpri, principal, 0, "Base Retenção", digitado(m.edit<framework::TcxDBCurrencyEdit>(principal, "edtPrevBaseCalculo", "PREV_BASE_CALCULO")));
    gpri->addWidget(calculado(m.edit<TDBEdit>(principal, "edtPrincipalAliq", "PREV_ALIQUOTA")), 0, 2);
    linhaPrev(gpri, principal, 1, "Retenção Apurada (+)", calculado(m.edit<framework::TcxDBCurrencyEdit>(principal, "edtPrincipalRetApurada", "PREV_RETENCAO_PRINCIPAL")));
    gpri->addWidget(m.caixa(principal, "chkLiberaRetencaoPrincipal", "", "LIBERA_RETENCAO_PRINCIPAL"), 1, 2);
    linhaPrev(gpri, principal, 2, "Ret. Subcontratados (-)", digitado(m.edit<framework::TcxDBCurrencyEdit>(principal, "edtPrincipalSub", "PREV_RETENCAO_SUBCONTRATADO")));
    linhaPrev(gpri, principal, 3, "Não Retidos por Processos (-)", calculado(m.edit<framework::TcxDBCurrencyEdit>(principal, "edtPrincipalRetido", "PREV_VALOR_PROCESSO_PRINCIPAL")));
    gpri->addWidget(MontaItem::rotulo(principal, "lblPrevProcessoPrincipal", "Detalhes"), 3, 2);
    linhaPrev(gpri, principal, 4, "TOTAL   = ", calculado(m.edit<framework::TcxDBCurrencyEdit>(principal, "edtPrincipalTotal", "PREV_TOTAL_PRINCIPAL")));
    QWidget* adicional = MontaItem::pagina(retencoes, "tbAdicional", "Retenção Adicional");
    auto* gadi = new QGridLayout(adicional);
    const struct {
        const char* titulo;
        const char* base;
        const char* campoBase;
        const char* aliquota;
        const char* campoAliquota;
    } classes[] = {{"15 anos", "edt15Anos", "PREV_BASE_15_ANOS", "edtAliq15Anos", "PREV_ALIQUOTA_15_ANOS"},
                   {"20 anos", "edt20anos", "PREV_BASE_20_ANOS", "edtAliq20Anos", "PREV_ALIQUOTA_20_ANOS"},
                   {"25 anos", "edt25Anos", "PREV_BASE_25_ANOS", "edtAliq25Anos", "PREV_ALIQUOTA_25_ANOS"}};
    // The row number grows in the last statement that uses it, so base and rate share a row. The
    // three classes take rows 0 to 2, the retention found and its release box row 3, the processes
    // row 4 and the total row 5.
    int l = 0;
    for (const auto& c : classes) {
        linhaPrev(gadi, adicional, l, c.titulo, digitado(m.edit<framework::TcxDBCurrencyEdit>(adicional, c.base, c.campoBase)));
        gadi->addWidget(calculado(m.edit<TDBEdit>(adicional, c.aliquota, c.campoAliquota)), l++, 2);
    }
    linhaPrev(gadi, adicional, l, "Retenção Apurada (+)", calculado(m.edit<framework::TcxDBCurrencyEdit>(adicional, "edtAdicionalApurada", "PREV_RETENCAO_ADICIONAL")));
    gadi->addWidget(m.caixa(adicional, "chkLiberaRetencaoAdicional", "", "LIBERA_RETENCAO_ADICIONAL"), l++, 2);
    linhaPrev(gadi, adicional, l, "Não Retido por Processo (-)", calculado(m.edit<framework::TcxDBCurrencyEdit>(adicional, "edtValorProcessoAdicional", "PREV_VALOR_PROCESSO_ADICIONAL")));
    gadi->addWidget(MontaItem::rotulo(adicional, "lblPrevProcessoAdicional", "Detalhes"), l++, 2);
    linhaPrev(gadi, adicional, l, "TOTAL    =", calculado(m.edit<framework::TcxDBCurrencyEdit>(adicional, "edtAdicionalTotal", "PREV_TOTAL_ADICIONAL")));
    QFrame* totalPrev = MontaItem::painel(prev, "pnlTotalPrev");
    lprev->addWidget(totalPrev);
    auto* gtot = new QHBoxLayout(totalPrev);
    gtot->setContentsMargins(0, 0, 0, 0);
    gtot->addWidget(MontaItem::rotulo(totalPrev, "lblPrevTotalRetencao", "Total Retenção"));
    gtot->addWidget(calculado(m.edit<framework::TcxDBCurrencyEdit>(totalPrev, "edtTotalGeralPrevidencia", "PREV_TOTAL_GERAL")));
    new framework::TeclaPesquisa(controle(QStringLiteral("edtTipoImposto")), findChild<QToolButton*>(QStringLiteral("btnTipoImposto")), false);
    new framework::TeclaPesquisa(controle(QStringLiteral("edtTipoServico")), findChild<QToolButton*>(QStringLiteral("btnTipoServico")), false);

    // ---- PageControl1: the lower tabs ----
    PageControl1 = new QTabWidget(conteudo);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    corpo->addWidget(PageControl1, 1);
    // The name TabSheet2 is the one cbTipoAplicacaoClick passes to mostraAba, so both must change
    // together.
    montaAbaDistribuicao(MontaItem::pagina(PageControl1, "TabSheet2", "Distribuição Financeira"));
    montaAbaLotes(MontaItem::pagina(PageControl1, "TabLoteValidade", "Lote Validade"));
    QWidget* patrimonio = MontaItem::pagina(PageControl1, "TabSheet1", "Patrimônio");
    auto* lpat = new QVBoxLayout(patrimonio);
    lpat->setContentsMargins(0, 0, 0, 0);
    pcPatrimonio = new QTabWidget(patrimonio);
    pcPatrimonio->setObjectName(QStringLiteral("pcPatrimonio"));
    lpat->addWidget(pcPatrimonio);
    QWidget* serie = MontaItem::pagina(pcPatrimonio, "tsSeriePlaca", "Série e Placa (Registro)");
    QWidget* deprec = MontaItem::pagina(pcPatrimonio, "tsDepreciacao", "Depreciação");
    QWidget* local = MontaItem::pagina(pcPatrimonio, "tsLocalizacao", "Localização");
    QWidget* ciap = MontaItem::pagina(pcPatrimonio, "tsCiap", "CIAP");
    QWidget* compl_ = MontaItem::pagina(pcPatrimonio, "tsComplemento", "Complemento");
    MontaItem::pagina(pcPatrimonio, "tsAgregado", "Agregado");
    // the asset's pages as low as the room under the upper panels: each grid in a column of its own
    // beside the fields
    const auto baixa = [](QGridLayout* g, int margem = 4) {
        // The grid is given back so that the call can wrap its creation; margem 0 is for the grid
        // of a panel that already sits inside a page with margins.
        g->setContentsMargins(margem, 2, margem, 2);
        g->setVerticalSpacing(2);
        return g;
    };
    auto* lserie = baixa(new QGridLayout(serie));
    QFrame* geral = MontaItem::painel(serie, "PnlPatrimonioGeral");
    lserie->addWidget(geral, 0, 0, 1, 3);
    auto* lg = baixa(new QGridLayout(geral), 0);
    lg->addWidget(MontaItem::rotulo(geral, nullptr, "Código Bem Inicial"), 0, 0);
    auto* codigoDescricao = new QHBoxLayout;
    codigoDescricao->addWidget(m.edit(geral, "DBEditCodigoBemInicial", "CODIGO_BEM_INICIAL"));
    codigoDescricao->setSpacing(6);
    codigoDescricao->addSpacing(12);
    codigoDescricao->addWidget(MontaItem::rotulo(geral, nullptr, "Descrição"));
    codigoDescricao->addWidget(m.edit<TDBEdit>(geral, "DBEditDescricaoBem", "DESCRICAO_BEM"), 1);
    lg->addLayout(codigoDescricao, 0, 1, 1, 3);
    lg->setColumnStretch(3, 1);
    lserie->addWidget(MontaItem::rotulo(serie, nullptr, "Bem"), 1, 0);
    lserie->addWidget(m.edit(serie, "DBEdit29", "ID_BEM"), 1, 1);
    lserie->addWidget(MontaItem::botao(serie, "SpeedButton8"), 1, 2);
    // The empty row 2 takes the spare height, so the fields stay at the top of the page.
    lserie->setRowStretch(2, 1);
    lserie->setColumnStretch(1, 1);
    lserie->setColumnStretch(3, 1);
    auto* ldep = baixa(new QGridLayout(deprec));
    QFrame* pdep = MontaItem::painel(deprec, "PnlPatrimonioDepreciacao");
    ldep->addWidget(pdep, 0, 0, 1, 2);
    ldep->addWidget(MontaItem::rotulo(deprec, nullptr, "Vida Útil"), 1, 0);
    ldep->addWidget(m.edit(deprec, "DBEditVidaUtil", "VIDA_UTIL_BEM"), 1, 1);
    ldep->addWidget(MontaItem::rotulo(deprec, nullptr, "Taxa"), 2, 0);
    ldep->addWidget(m.edit(deprec, "DBEditTaxaDepreciacao", "TAXA_DEPRECIACAO_BEM"), 2, 1);
    ldep->addWidget(MontaItem::rotulo(deprec, "lblDepreciacaoAcumulada", "Acumulada"), 3, 0);
    ldep->addWidget(m.edit(deprec, "DBEditDepreciacaoAcumulada", "VALOR_DEPRECIACAO_ACUMULADA"), 3, 1);
    ldep->setRowStretch(4, 1);
    ldep->setColumnStretch(2, 1);
    // the location's pages fill its page; the panel of operation "R" beside them
    auto* lloc = new QHBoxLayout(local);
    lloc->setContentsMargins(0, 0, 0, 0);
    PageControl3 = new QTabWidget(local);
    PageControl3->setObjectName(QStringLiteral("PageControl3"));
    QWidget* objeto = MontaItem::pagina(PageControl3, "tsObjetoCusto", "Objeto Custo");
    MontaItem::pagina(PageControl3, "tsLocalizacaoGeral", "Geral");
    lloc->addWidget(PageControl3, 1);
    QFrame* objetoGeral = MontaItem::painel(local, "PnlLocalizacaoObjetoGeral");
    lloc->addWidget(objetoGeral);
    auto* lobj = baixa(new QGridLayout(objeto));
    lobj->addWidget(m.edit(objeto, "DBEditObjetoCustoBem", "CODIGO_OBJETO_CUSTO_BEM"), 0, 0);
    lobj->addWidget(MontaItem::botao(objeto, "b_objeto_custo_bem"), 0, 1);
    auto* lciap = baixa(new QGridLayout(ciap));
    lciap->addWidget(MontaItem::painel(ciap, "PnlPatrimonioCiap"), 0, 0);
    lciap->addWidget(m.caixa(ciap, "chkGerarCiap", "Gerar CIAP", "GERAR_CIAP_BEM"), 1, 0);
    m.campos(compl_, {{"Complemento", "DBEditComplementoBem", "COMPLEMENTO_BEM"}});
    // The page is fresh, so campos put its one field in row 1. compactaLinhas brings it to row 0;
    // the grid's row count does not shrink, and the stretch goes to a new row after the last one.
    if (auto* lcompl = qobject_cast<QGridLayout*>(compl_->layout())) {
        compactaLinhas(lcompl);
        lcompl->setRowStretch(lcompl->rowCount(), 1);
    }

    QWidget* importacao = MontaItem::pagina(PageControl1, "TS_Importacao", "Importação");
    auto* limp = new QVBoxLayout(importacao);
    limp->setContentsMargins(0, 0, 0, 0);
    PageControl2 = new QTabWidget(importacao);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    limp->addWidget(PageControl2);
    QWidget* di = MontaItem::pagina(PageControl2, "TabSheet3", "Declaração de Importação");
    QWidget* valoresDi = MontaItem::pagina(PageControl2, "TabSheet11", "Valores");
    QWidget* inter = MontaItem::pagina(PageControl2, "tsIntermediador", "Intermediador");
    MontaItem::pagina(PageControl2, "tsAdicao", "Adição");
    m.campos(di, {{"Número DI", "DBEdit62", "NUMERO_DI"}, {"UF Desembaraço", "DBEdit66", "UF_DESEMBARACO"},
                  {"Local Desembaraço", "DBEdit67", "LOCAL_DESEMBARACO"}, {"Exportador", "DBEdtExportador", "CODIGO_FORNECEDOR_EXPORTADOR"}});
    auto* gdi = qobject_cast<QGridLayout*>(di->layout());
    // each search button and description on the row of its edit
    const auto linhaDe = [gdi, this](const char* nome) {
        // The row is asked of the grid, so the buttons and descriptions follow their edits when
        // fields are added to the list or reordered.
        int linha = 0, coluna = 0, linhas = 0, colunas = 0;
        gdi->getItemPosition(gdi->indexOf(findChild<QWidget*>(QString::fromLatin1(nome))), &linha, &coluna, &linhas, &colunas);
        return linha;
    };
    // Row 1 here, as the page is fresh. The right-hand block is placed relative to it, the dates
    // in primeira and primeira + 1 and the drawback in primeira + 2, so it stays level with the
    // fields on the left.
    const int primeira = linhaDe("DBEdit62");
    gdi->addWidget(MontaItem::botao(di, "B_UF_Desembaracao"), linhaDe("DBEdit66"), 2);
    gdi->addWidget(m.texto(di, "DBText17", "UF_DESEMBARACO_DESCRICAO"), linhaDe("DBEdit66"), 3);
    gdi->addWidget(MontaItem::botao(di, "B_exportador"), linhaDe("DBEdtExportador"), 2);
    gdi->addWidget(m.texto(di, "DBTxtEsportador", "RAZAO_FORNECEDOR_EXPORTADOR"), linhaDe("DBEdtExportador"), 3);
    // the dates and the drawback beside the first fields, the DI type beside them: the page as low as
    // the room under the item's upper panels
    gdi->addWidget(MontaItem::rotulo(di, nullptr, "Ato Concessório Drawback"), primeira + 2, 5);
    gdi->addWidget(m.edit<TDBEdit>(di, "DBEdit63", "NUMERO_ACDRAW"), primeira + 2, 6);
    auto* dataRegistro = m.edit<framework::TcxDBDateEdit>(di, "cxDBDateEdit1", "DATA_REGISTRO_DI");
    auto* dataDesembaraco = m.edit<framework::TcxDBDateEdit>(di, "cxDBDateEdit2", "DATA_DESEMBARACO");
    gdi->addWidget(MontaItem::rotulo(di, nullptr, "Data Registro DI"), primeira, 5);
    gdi->addWidget(dataRegistro, primeira, 6);
    gdi->addWidget(MontaItem::rotulo(di, nullptr, "Data Desembaraço"), primeira + 1, 5);
    gdi->addWidget(dataDesembaraco, primeira + 1, 6);
    auto* tipoDi = new framework::TcxDBRadioGroup(di);
    tipoDi->setObjectName(QStringLiteral("cxDBRadioGroup2"));
    tipoDi->setTitle(QStringLiteral("Tipo DI"));
    tipoDi->setItems({QStringLiteral("Declaração de Importação"), QStringLiteral("Declaração Simplificada de Importação")});
    // Values match the items by position: the first text stores "0", the second "1".
    tipoDi->setValues({QStringLiteral("0"), QStringLiteral("1")});
    tipoDi->setDataSource(&DS_Item);
    tipoDi->setDataField(QStringLiteral("TIPO_DI"));
    // Four rows are the height of the four fields on the left, so the group does not stretch a
    // single row. Column 8 comes after the fields in 0 to 3, a gap in 4, the dates in 5 and 6 and
    // a gap in 7.
    gdi->addWidget(tipoDi, primeira, 8, 4, 1, Qt::AlignTop);
    gdi->setColumnMinimumWidth(4, 16);
    gdi->setColumnMinimumWidth(7, 16);
    // Has to follow the last placement by row number, because it renumbers the rows: 1 to 4 become
    // 0 to 3, and the DI type still spans all four.
    compactaLinhas(gdi);
    gdi->setRowStretch(gdi->rowCount(), 1);
    m.campos(valoresDi, {{"Base Cálculo Imposto", "DBEdit26", "BASE_CALCULO_IMPORTACAO"}, {"Despesas Aduaneiras", "DBEdit36", "DESPESAS_ADUANEIRAS"},
                         {"Valor Imposto Importação", "DBEdit61", "VALOR_IMPOSTO_IMPORTACAO"}, {"Valor IOF", "DBEdit64", "IOF"}});
    auto* gin = new QGridLayout(inter);
    auto* via = new framework::TcxDBRadioGroup(inter);
    via->setObjectName(QStringLiteral("rgViaTransporteIntermediador"));
    via->setTitle(QStringLiteral("Via Transporte Intermediador"));
    via->setDataSource(&DS_Item);
    {
        // Texts and values are filled in one loop so that both lists keep the same order and
        // length, which pairs them by position.
        QStringList textos, valores;
        for (const OpcaoImportacao& o : viasTransporteIntermediador()) {
            textos << QString::fromUtf8(o.texto);
            valores << QString::number(o.valor);
        }
        via->setItems(textos);
        via->setValues(valores);
        // five columns, filled down first
        delete via->layout();
        // A widget holds one layout, so the group's own had to go before this one could be set.
        // Deleting a layout leaves its widgets alive, and the buttons are placed again below.
        auto* colunas = new QGridLayout(via);
        colunas->setContentsMargins(6, 2, 6, 2);
        colunas->setVerticalSpacing(2);
        // Rounds up to the rows needed for five columns: 13 options give (13 + 4) / 5 = 3 rows,
        // and option 4 lands in row 1, column 1. With no option linhas is 0, but there is no
        // button either, so the division by it is not reached.
        const int linhas = int(textos.size() + 4) / 5;
        for (int i = 0; via->button(i); ++i)
            colunas->addWidget(via->button(i), i % linhas, i / linhas);
    }
    via->setDataField(QStringLiteral("TPVIA_TRANSPORTE_INTERMEDIARIO"));
    // The page has six columns: in row 0 the ways take 0 to 3 and the intermediary's type 4 and 5,
    // and in row 1 the entity takes 0 to 3 and the renewal value 4 and 5.
    gin->addWidget(via, 0, 0, 1, 4);
    gin->addWidget(MontaItem::rotulo(inter, "lbValorAdicionalRenovacao", "Valor Adicional Renovação M. Mercante"), 1, 4);
    gin->addWidget(m.edit<framework::TcxDBCurrencyEdit>(inter, "DBEValorAdicionalRenovacao", "IMPORT_VALOR_ADICIONAL_RENOV"), 1, 5);
    auto* tipoInter = new framework::TcxDBRadioGroup(inter);
    tipoInter->setObjectName(QStringLiteral("rgTipoIntermediador"));
    tipoInter->setTitle(QStringLiteral("Tipo Intermediador"));
    tipoInter->setItems({QStringLiteral("Importação por conta própria"), QStringLiteral("Importação por conta e ordem"),
                         QStringLiteral("Importação por encomenda")});
    tipoInter->setValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    tipoInter->setDataSource(&DS_Item);
    tipoInter->setDataField(QStringLiteral("IMPORT_TIPO_INTERMEDIADOR"));
    if (QLayout* l = tipoInter->layout()) {
        l->setContentsMargins(6, 2, 6, 2);
        l->setSpacing(2);
    }
    // the intermediary's type beside the ways, its entity and the renewal value under them
    gin->addWidget(tipoInter, 0, 4, 1, 2);
    gin->addWidget(MontaItem::rotulo(inter, "lbIntermediador", "Intermediador"), 1, 0);
    gin->addWidget(m.edit(inter, "DBIntermediador", "IMPORT_ID_ENTIDADE_INTER"), 1, 1);
    gin->addWidget(MontaItem::botao(inter, "b_Intermediador"), 1, 2);
    gin->addWidget(m.texto(inter, "DBTxtIntermediador", "NOME_INTERMEDIADOR"), 1, 3);
    gin->setRowStretch(2, 1);
    montaAbaAdicao(findChild<QWidget*>(QStringLiteral("tsAdicao")));
    // the import's pages dense and the page control as high as the page in sight
    for (int i = 0; i < PageControl2->count(); ++i)
        if (QLayout* l = PageControl2->widget(i)->layout()) {
            l->setContentsMargins(4, 4, 4, 4);
            l->setSpacing(4);
        }
    // Comes after the loop, because setSpacing(4) there had set this grid's vertical spacing as
    // well.
    gdi->setVerticalSpacing(2);
    framework::abasPelaPaginaAtual(PageControl2);

    // the asset-location menu
    auto* menuLocal = new QMenu(this);
    menuLocal->setObjectName(QStringLiteral("PopupMenuLocalizacao"));
    MenuItem1 = menuLocal->addAction(QStringLiteral("Adiciona"));
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    MenuItem2 = menuLocal->addAction(QStringLiteral("Exclui"));
    MenuItem2->setObjectName(QStringLiteral("MenuItem2"));

    // search buttons and F3
    new framework::TeclaPesquisa(DBEdit1, b_fornecedor, false);
    new framework::TeclaPesquisa(DBEdit11, b_almoxarifado, false);
    new framework::TeclaPesquisa(DBEdit18, b_cfop, false);
    new framework::TeclaPesquisa(edtNotaRemessa, btnNotaRemessa, true);
    for (const auto& [edit, botao] : {std::pair{"DBEdit66", "B_UF_Desembaracao"}, std::pair{"DBEdtExportador", "B_exportador"},
                                      std::pair{"DBIntermediador", "b_Intermediador"}})
        new framework::TeclaPesquisa(controle(QString::fromLatin1(edit)), findChild<QToolButton*>(QString::fromLatin1(botao)), false);
    FirstTabField = DBEdit1;
    resize(1000, 515);
}

// Moves controls built earlier to their final cells and then closes the empty rows. The release
// boxes move first, since the PIS/COFINS block set beside them starts to their right, and the
// closing comes after a page's moves, because it renumbers rows. Run it once: on a second call
// linhasAoLado would push whole pages further right.
void TF_Nota_Entrada_Detalhe_Item_Novo::arrumaCaixasLibera()
{
    const struct {
        const char* caixa;
        const char* campo;
        const char* dica;
    } caixas[] = {
        {"chkLiberadaBaseICMS", "DBEdit43", "Alterar o valor da base de cálculo"},
        {"chkLiberadoICMS", "DBEdit44", "Alterar o valor do imposto"},
        {"chkLiberadaValorDesoneracao", "Edt_ValorDesoneracao", "Alterar o valor da Desoneração"},
        {"chkLiberadoIPI", "DBEdit48", "Alterar o valor do imposto"},
        {"chkLiberadoPIS", "DBEdit56", "Alterar o valor do imposto"},
        {"chkLiberadoCOFINS", "DBEdit57", "Alterar o valor do imposto"},
        {"chkLiberadoISS", "DBEdit60", "Alterar o valor do imposto"},
    };
    for (const auto& c : caixas) {
        auto* caixa = findChild<QWidget*>(QString::fromLatin1(c.caixa));
        if (!caixa)
            continue;
        // Set before the tests on the value's place, so a box that stays where it is has its hint
        // too.
        caixa->setToolTip(QString::fromUtf8(c.dica));
        QWidget* campo = c.campo ? findChild<QWidget*>(QString::fromLatin1(c.campo)) : nullptr;
        auto* grade = campo && campo->parentWidget() ? qobject_cast<QGridLayout*>(campo->parentWidget()->layout()) : nullptr;
        // A value whose parent has no grid, or that is not a direct cell of it, gives no row to
        // share, so the box stays where it was built.
        if (!grade || grade->indexOf(campo) < 0)
            continue;
        int linha = 0, coluna = 0, linhas = 0, colunas = 0;
        grade->getItemPosition(grade->indexOf(campo), &linha, &coluna, &linhas, &colunas);
        // The old cell is freed first so that compactaLinhas can close the row if nothing else
        // uses it. The parents of box and value may differ, which is why the parent is set as
        // well.
        if (auto* antiga = qobject_cast<QGridLayout*>(caixa->parentWidget()->layout()))
            antiga->removeWidget(caixa);
        caixa->setParent(campo->parentWidget());
        grade->addWidget(caixa, linha, 3);
        // setParent hides a widget whose parent changes, so the box has to be shown again.
        caixa->show();
    }
    // PIS/COFINS: the credit's base and type and the bases beside the rates and values; the
    // situation's and the credit's descriptions, long in the official tables, take more lines rather than
    // the room
    if (QWidget* pis = tab("TabSheet13"))
        if (auto* grade = qobject_cast<QGridLayout*>(pis->layout())) {
            // The rows from DBEdit49 on go beside the first ones. Column 4 becomes the gap because
            // the release boxes were just put in column 3; controls that were in column 0 start
            // again in column 5.
            linhasAoLado(grade, controle(QStringLiteral("DBEdit49")), 4);
            for (const char* texto : {"DBText14", "DBText15", "DBText16"})
                if (auto* descricao = pis->findChild<QLabel*>(QLatin1String(texto)))
                    descricao->setWordWrap(true);
        }
    // DIFAL: the values and the calculation beside the bases and rates
    if (QWidget* difal = tab("tbDifal"))
        if (auto* grade = qobject_cast<QGridLayout*>(difal->layout())) {
            // The gap is column 2 here, so the moved controls start in column 3; the row after the
            // last takes the spare height.
            linhasAoLado(grade, controle(QStringLiteral("edtDifaValorICMSInicio")), 2);
            grade->setRowStretch(grade->rowCount(), 1);
        }
    // the rates', bases' and values' boxes of IPI, PIS/COFINS and ISS as wide as an amount of hundreds
    // of millions, whatever the codes beside them in their column: a value never reads cut
    const int larguraValor = fontMetrics().horizontalAdvance(QStringLiteral("999.999.999,99")) + 16;
    for (const char* valor : {"DBEdit5", "DBEdit47", "DBEdit48", "DBEdit52", "Edt_BaseCalculoCofins", "DBEdit53", "DBEdit54",
                              "DBEdit55", "DBEdit56", "DBEdit57", "DBEdit58", "DBEdit59", "DBEdit60"})
        if (QWidget* caixa = controle(QString::fromLatin1(valor)))
            caixa->setMinimumWidth(std::max(caixa->minimumWidth(), larguraValor));
    // the rows the boxes left closed up
    for (const char* aba : {"TabSheet12", "TabSheet13", "TabSheet14"})
        if (QWidget* pagina = tab(aba))
            if (auto* grade = qobject_cast<QGridLayout*>(pagina->layout())) {
                compactaLinhas(grade);
                // The grid keeps its row count after the closing, so this stretch falls on a fresh
                // row below the controls and holds them at the top.
                grade->setRowStretch(grade->rowCount(), 1);
            }
    // the book observation's box and values, labelled, in a column of their own beside the ICMS fields
    QWidget* icms = tab("TabSheet10");
    auto* gi = icms ? qobject_cast<QGridLayout*>(icms->layout()) : nullptr;
    if (!gi)
        return;
    // A control that is null or no direct cell of the ICMS grid is left alone, so the calls below
    // need no tests of their own.
    const auto muda = [gi](QWidget* w, int linha, int coluna, int colunas = 1) {
        if (!w || gi->indexOf(w) < 0)
            return;
        gi->removeWidget(w);
        gi->addWidget(w, linha, coluna, 1, colunas);
    };
    muda(findChild<QWidget*>(QStringLiteral("ckImprimeObsLivros")), 0, 5, 2);
    const std::pair<const char*, const char*> observacoes[] = {
        {"IMPRIME_OBS_CST_ICMS_NOTA", "CST Nota"},    {"IMPRIME_OBS_ALIQUOTA_ICMS", "Alíquota"},
        {"IMPRIME_OBS_ALIQUOTA_REDUCAO", "Alíquota Redução"}, {"IMPRIME_OBS_BASE_CALCULO_ICMS", "Base Cálculo"},
        {"IMPRIME_OBS_VALOR_ICMS", "Valor"},
    };
    // Row 0 holds the box, so the values start in row 1. linha grows only for an edit that is
    // found, so a skipped one leaves no gap and five found take rows 1 to 5.
    int linha = 1;
    for (const auto& [nome, rotulo] : observacoes) {
        QWidget* campo = findChild<QWidget*>(QString::fromLatin1(nome));
        if (!campo || gi->indexOf(campo) < 0)
            continue;
        gi->addWidget(MontaItem::rotulo(icms, nullptr, rotulo), linha, 5);
        muda(campo, linha, 6);
        ++linha;
    }
    // the rate difference's group in a third column, so the tab is no higher than its ICMS fields
    // and the window fits the workstation's screen
    if (QWidget* difal = findChild<QWidget*>(QStringLiteral("GroupBox5")); difal && gi->indexOf(difal) >= 0) {
        gi->removeWidget(difal);
        // Spans all rows of the grid, aligned to the top, so a tall group does not stretch a
        // single row of fields. Column 7 is the gap before it. compactaLinhas below shortens the
        // span together with the rows.
        gi->addWidget(difal, 0, 8, gi->rowCount(), 1, Qt::AlignTop);
        gi->setColumnMinimumWidth(7, 16);
    }
    gi->setColumnMinimumWidth(4, 16);
    // muda placed the controls by fixed row numbers, so the closing can only follow it.
    compactaLinhas(gi);
    gi->setRowStretch(gi->rowCount(), 1);
    framework::abasPelaPaginaAtual(PageControl4);
    // the lower tabs ask only for the room of the page shown
    if (PageControl1)
        for (int i = 0; i < PageControl1->count(); ++i)
            PageControl1->widget(i)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
}

// Connects the controls once they exist. Qt signals go through ui::connectGuarded, while entry and
// exit are function members of the edits, so assigning one again replaces the handler set here.
void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEventos()
{
    // Passes the button to the handler as its Sender, and captures the member pointer by value, as
    // the lambda outlives this call.
    const auto clique = [this](QToolButton* b, void (TF_Nota_Entrada_Detalhe_Item_Novo::*h)(QObject*)) {
        ui::connectGuarded(b, &QToolButton::clicked, this, [this, b, h] { (this->*h)(b); });
    };
    clique(b_fornecedor, &TF_Nota_Entrada_Detalhe_Item_Novo::b_fornecedorClick);
    clique(b_almoxarifado, &TF_Nota_Entrada_Detalhe_Item_Novo::b_almoxarifadoClick);
    clique(b_cfop, &TF_Nota_Entrada_Detalhe_Item_Novo::b_cfopClick);
    clique(btnNotaRemessa, &TF_Nota_Entrada_Detalhe_Item_Novo::btnNotaRemessaClick);
    // Qt emits editingFinished on Enter as well as on loss of focus, so Edit1Exit can run twice
    // for one code; its steps must bear repeating.
    ui::connectGuarded(Edit1, &QLineEdit::editingFinished, this, [this] { Edit1Exit(Edit1); });
    DBEdit11->OnExit = [this](QObject* s) { DBEdit11Exit(s); };
    DBEdit18->OnEnter = [this](QObject* s) { DBEdit18Enter(s); };
    DBEdit18->OnExit = [this](QObject* s) { DBEdit18Exit(s); };
    DBEdit1->OnExit = [this](QObject* s) { DBEdit1Exit(s); };
    // OnExit belongs to TDBEdit, the type the control was built with, and the cast reaches it
    // whatever type the member is declared as.
    if (auto* remessa = qobject_cast<framework::TDBEdit*>(edtNotaRemessa))
        remessa->OnExit = [this](QObject* s) { edtNotaRemessaExit(s); };
    // The three values check the occurrence report on entry, before anything is typed; the check
    // then locks or opens all three together.
    for (framework::TDBEdit* e : {DBEdit13, DBEdit3, DBEdit14})
        e->OnEnter = [this](QObject*) { verificaBoletimNotaEntrada(); };
    // clicked, not toggled: it comes from the user's click and not from setChecked, so ticking the
    // box again in cbTipoAplicacaoClick does not call the handler a second time.
    ui::connectGuarded(cbTipoAplicacao, &QCheckBox::clicked, this, [this] { cbTipoAplicacaoClick(cbTipoAplicacao); });
    // activated comes from a choice made by the user, even of the same entry, and not when the
    // list follows the item's data.
    ui::connectGuarded(DBLookupComboBox1, QOverload<int>::of(&QComboBox::activated), this,
                       [this] { DBLookupComboBox1Click(DBLookupComboBox1); });
    // The sender is the list here, while DBLookupComboBox1Click passes DBEdit13 to the same exit.
    new SoltaTeclaUnidadeItem(DBLookupComboBox1, [this] { DBEdit13Exit(DBLookupComboBox1); });
    // Connected after the tabs were built, because adding the first page changes the current index
    // and would already call the handler.
    ui::connectGuarded(PageControl4, &QTabWidget::currentChanged, this, [this] { PageControl4Change(PageControl4); });
    ligaEventosImportacao();
    ligaEventosPrevidencia();
}

} // namespace kavro::inbound
