// The item editor's tab "Previdência": the retention's tax and service types, its computation, the
// release boxes, the totals and the suspension processes behind "Detalhes".
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Processos.h"

#include "core/U_KAVRO_Consultas.h"
#include "framework/widgets/AcoesTela.h"
#include "framework/widgets/FormControlHelpers.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/nota/CamposLinha.h"
#include "inbound/tributos/RetencaoPrevidenciaItem.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::inbound {

namespace {

// A click (mouse release) on a "Detalhes" label.
class CliqueRotuloPrevidencia : public QObject {
public:
    // The filter is created as a child of the label, so the label deletes it and the caller keeps
    // no pointer to it.
    CliqueRotuloPrevidencia(QLabel* rotulo, std::function<void()> clique) : QObject(rotulo), clique_(std::move(clique))
    {
        rotulo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A QLabel has no clicked signal, so the release of a mouse button delivered to it counts
        // as the click. The event is then handed to QObject::eventFilter, which answers false, and
        // the label still gets it.
        if (e->type() == QEvent::MouseButtonRelease)
            ui::guard([this] { clique_(); });
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> clique_;
};

// The click handlers of the tab that habilitaAbaPrevidencia attaches and detaches.
constexpr const char* kCliqueLigadoPrevidencia = "kavroCliqueLigado";
// A control that never had the property set counts as attached, so clicks work before
// habilitaAbaPrevidencia first runs: an unset property gives an invalid QVariant and true, a
// stored false gives false.
bool cliqueLigadoPrevidencia(const QObject* o) { return !o->property(kCliqueLigadoPrevidencia).isValid() || o->property(kCliqueLigadoPrevidencia).toBool(); }

} // namespace

// Controls are looked up by object name, so they must exist before this runs; a name not found is
// skipped without a message.
void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEventosPrevidencia()
{
    // The attached flag is read at each click and not when the signal is connected, so
    // habilitaAbaPrevidencia can switch a button off and on without touching the connection.
    const auto botao = [this](const char* nome, std::function<void(QObject*)> h) {
        if (auto* b = findChild<QToolButton*>(QString::fromLatin1(nome)))
            ui::connectGuarded(b, &QToolButton::clicked, this, [b, h] {
                if (cliqueLigadoPrevidencia(b))
                    h(b);
            });
    };
    botao("btnTipoImposto", [this](QObject* s) { btnTipoImpostoClick(s); });
    botao("btnTipoServico", [this](QObject* s) { btnTipoServicoClick(s); });
    const auto saida = [this](const char* nome, std::function<void(QObject*)> h) {
        if (auto* e = findChild<framework::TDBEdit*>(QString::fromLatin1(nome)))
            e->OnExit = h;
    };
    saida("edtTipoImposto", [this](QObject* s) { edtTipoImpostoExit(s); });
    saida("edtTipoServico", [this](QObject* s) { edtTipoServicoExit(s); });
    // A changed base or rate needs the retention computed again. The two calculated amounts in the
    // loop below only need new totals, so a typed amount is not put through the calculation on
    // leaving its edit.
    for (const char* n : {"edtPrevBaseCalculo", "edtPrincipalSub", "edt15Anos", "edt20anos", "edt25Anos", "edtPrincipalAliq", "edtAliq15Anos",
                          "edtAliq20Anos", "edtAliq25Anos"})
        saida(n, [this](QObject*) { calculaRetencaoPrevidencia(); });
    for (const char* n : {"edtPrincipalRetApurada", "edtAdicionalApurada"})
        saida(n, [this](QObject*) { totalizaRetencaoPrevidencia(); });
    // QAbstractButton::clicked does not fire on setChecked, so ticking one of these boxes from
    // code does not run its handler.
    if (auto* c = findChild<QCheckBox*>(QStringLiteral("chkPossuiContribuicao")))
        ui::connectGuarded(c, &QCheckBox::clicked, this, [this, c] { chkPossuiContribuicaoClick(c); });
    if (auto* c = findChild<QCheckBox*>(QStringLiteral("chkLiberaRetencaoPrincipal")))
        ui::connectGuarded(c, &QCheckBox::clicked, this, [this] { chkLiberaRetencaoClick(true); });
    if (auto* c = findChild<QCheckBox*>(QStringLiteral("chkLiberaRetencaoAdicional")))
        ui::connectGuarded(c, &QCheckBox::clicked, this, [this] { chkLiberaRetencaoClick(false); });
    // The lambda keeps campo as a bare pointer, which holds because the callers pass string
    // literals. The item key and the company are read at click time.
    const auto detalhes = [this](const char* nome, int tipo, const char* campo) {
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(nome)))
            new CliqueRotuloPrevidencia(l, [this, l, tipo, campo] {
                if (cliqueLigadoPrevidencia(l) && MainTable)
                    abreProcessosRetencao(tipo, campo, campos::numero(*MainTable, "SEQUENCIAL_ITEM_ENTRADA"),
                                          db::convert::toFloat(valorNota("CODIGO_EMPRESA")));
            });
    };
    detalhes("lblPrevProcessoPrincipal", 0, "PREV_VALOR_PROCESSO_PRINCIPAL");
    detalhes("lblPrevProcessoAdicional", 1, "PREV_VALOR_PROCESSO_ADICIONAL");
    // QTabWidget keeps its pages inside an internal stacked widget, so the tab widget is the
    // page's grandparent. If the page sits elsewhere the cast gives null and no signal is
    // connected.
    if (QWidget* aba = tab("tbPrevidencia"))
        if (auto* abas = qobject_cast<QTabWidget*>(aba->parentWidget() ? aba->parentWidget()->parentWidget() : nullptr))
            ui::connectGuarded(abas, &QTabWidget::currentChanged, this, [this, abas, aba] {
                if (abas->currentWidget() == aba)
                    tbPrevidenciaShow();
            });
}

void TF_Nota_Entrada_Detalhe_Item_Novo::btnTipoImpostoClick(QObject*)
{
    PedidoPesquisaItem p;
    p.sql = RetencaoPrevidenciaSql::pesquisaTipoImposto().join(QLatin1Char(' '));
    p.campoPadrao = 2;
    const QVariant categoria = valorNota("SEQUENCIAL_CATEGORIA_ENTRADA");
    p.vincula = [categoria](db::Query& q) {
        if (db::Param* c = q.findParam(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")))
            c->setAsFloat(db::convert::toFloat(categoria));
    };
    // A code picked in the search does not move the focus out of the edit, so the exit handler is
    // called by hand to bring in the description and the calculation.
    if (pesquisaCampoItem(p, "edtTipoImposto", "CODIGO_TIPO_IMPOSTO"))
        edtTipoImpostoExit(this);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtTipoImpostoExit(QObject*)
{
    if (!MainTable || !MainTable->editing())
        return;
    db::Query& item = *MainTable;
    if (campos::texto(item, "CODIGO_TIPO_IMPOSTO").trimmed().isEmpty()) {
        campos::grava(item, "DESCRICAO_TIPO_IMPOSTO", QVariant());
        return;
    }
    const auto tipo = leTipoImpostoRetencao(item.database(), campos::valor(item, "CODIGO_TIPO_IMPOSTO"), valorNota("SEQUENCIAL_CATEGORIA_ENTRADA"));
    // The unknown code stays in the item; only its description is cleared, and the focus goes back
    // to the edit. Nothing is recalculated.
    if (!tipo) {
        campos::grava(item, "DESCRICAO_TIPO_IMPOSTO", QVariant());
        ui::dialogs().warning(QStringLiteral("Código tipo imposto informado não foi encontrado.\n Verifique o cadastro de Tipo Imposto!"));
        if (QWidget* e = controle(QStringLiteral("edtTipoImposto")))
            e->setFocus();
        return;
    }
    const QVariant cprb = core::buscaCampo(db::SqlFragment("KAVRO_MAT.FORNECEDOR"), db::SqlFragment("PREVIDENCIA_SOBRE_RECEITA_BRU"),
                                           db::SqlFragment("CODIGO_FORNECEDOR"), db::SqlFragment(""), valorNota("CODIGO_FORNECEDOR"));
    // The order matters: the type is applied to the item first, the calculation then works on that
    // item, and tbPrevidenciaShow comes last because it reads PERMITIR_ALIQUOTAS_DIVERSAS from it.
    aplicaTipoImpostoRetencao(item, *tipo, cprb);
    calculaRetencaoPrevidencia();
    tbPrevidenciaShow();
}

// Runs when the tab becomes current and after a tax type is applied. The rate edits can be typed
// in only while the item's PERMITIR_ALIQUOTAS_DIVERSAS is not zero; without an item they are
// read-only.
void TF_Nota_Entrada_Detalhe_Item_Novo::tbPrevidenciaShow()
{
    const bool diversas = MainTable && campos::numero(*MainTable, "PERMITIR_ALIQUOTAS_DIVERSAS") != 0;
    if (MainTable)
        for (const char* c : {"PREV_ALIQUOTA", "PREV_ALIQUOTA_15_ANOS", "PREV_ALIQUOTA_20_ANOS", "PREV_ALIQUOTA_25_ANOS"})
            if (db::Field* f = MainTable->findField(QString::fromLatin1(c)))
                f->displayFormat = QStringLiteral(",0.00 %");
    for (const char* n : {"edtPrincipalAliq", "edtAliq15Anos", "edtAliq20Anos", "edtAliq25Anos"})
        if (auto* e = findChild<framework::TDBEdit*>(QString::fromLatin1(n))) {
            e->setReadOnly(!diversas);
            QPalette p = e->palette();
            p.setColor(QPalette::Base, diversas ? QApplication::palette().color(QPalette::Base) : QApplication::palette().color(QPalette::Button));
            e->setPalette(p);
        }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::btnTipoServicoClick(QObject*)
{
    PedidoPesquisaItem p;
    p.sql = RetencaoPrevidenciaSql::pesquisaTipoServico();
    p.campoPadrao = 2;
    if (pesquisaCampoItem(p, "edtTipoServico", "CODIGO_TIPO_SERVICO"))
        edtTipoServicoExit(this);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtTipoServicoExit(QObject*)
{
    if (!MainTable || !MainTable->editing())
        return;
    db::Query& item = *MainTable;
    const QString codigo = campos::texto(item, "CODIGO_TIPO_SERVICO").trimmed();
    if (codigo.isEmpty()) {
        campos::grava(item, "DESCRICAO_TIPO_SERVICO", QVariant());
        return;
    }
    // Text that is not a number, such as 12a, leaves ok false, so no query runs and the null
    // description leads to the same warning as an unknown code.
    bool ok = false;
    const double numero = codigo.toDouble(&ok);
    const QVariant descricao = ok ? core::buscaCampo(db::SqlFragment("KAVRO_FIS.V_REINF_CLASSIFICACAO_SERVICOS"), db::SqlFragment("DESCRICAO"),
                                                     db::SqlFragment("CODIGO"), db::SqlFragment(""), numero)
                                  : QVariant();
    campos::grava(item, "DESCRICAO_TIPO_SERVICO", descricao);
    if (descricao.isNull()) {
        ui::dialogs().warning(QStringLiteral("Código tipo serviço informado não foi encontrado."));
        if (QWidget* e = controle(QStringLiteral("edtTipoServico")))
            e->setFocus();
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::calculaRetencaoPrevidencia()
{
    if (!MainTable)
        return;
    // The inbound:: qualifier is required: without it the name would find this member function
    // first. The two release boxes are passed along as they stand now.
    inbound::calculaRetencaoPrevidencia(MainTable->database(), *MainTable, liberado("chkLiberaRetencaoPrincipal"),
                                        liberado("chkLiberaRetencaoAdicional"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::totalizaRetencaoPrevidencia()
{
    if (MainTable && MainTable->editing())
        inbound::totalizaRetencaoPrevidencia(*MainTable);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::chkPossuiContribuicaoClick(QObject*)
{
    auto* caixa = findChild<QCheckBox*>(QStringLiteral("chkPossuiContribuicao"));
    const bool marcada = caixa && caixa->isChecked();
    const auto liberaCaixas = [this, marcada] {
        for (const char* n : {"chkLiberaRetencaoPrincipal", "chkLiberaRetencaoAdicional"})
            if (QWidget* w = controle(QString::fromLatin1(n)))
                w->setEnabled(marcada);
    };
    if (!MainTable || !MainTable->editing()) {
        liberaCaixas();
        return;
    }
    if (db::convert::toString(valorNota("SITUACAO")) == QLatin1String("F"))
        throw Abort();
    habilitaAbaPrevidencia(marcada);
    db::Query& item = *MainTable;
    // A base is proposed only while the field is zero, so a base of 1500 already in the item
    // survives unticking and ticking the box again.
    if (marcada && campos::numero(item, "PREV_BASE_CALCULO") == 0) {
        auto* semDesconto = findChild<QCheckBox*>(QStringLiteral("cbNaoConsideraDesconto"));
        campos::grava(item, "PREV_BASE_CALCULO", baseRetencaoProposta(item, semDesconto && semDesconto->isChecked()));
    }
    // habilitaAbaPrevidencia handles edits, labels and tool buttons but no check boxes, so the
    // release boxes are switched separately.
    liberaCaixas();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::habilitaAbaPrevidencia(bool habilita)
{
    for (const char* n : {"btnTipoImposto", "btnTipoServico", "lblPrevProcessoPrincipal", "lblPrevProcessoAdicional"})
        if (QObject* o = findChild<QObject*>(QString::fromLatin1(n)))
            o->setProperty(kCliqueLigadoPrevidencia, habilita);
    const QStringList pais = {QStringLiteral("pnlPrevClient"), QStringLiteral("pnlTotalPrev"), QStringLiteral("tbPrincipal"),
                              QStringLiteral("tbAdicional")};
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!w->parentWidget() || !pais.contains(w->parentWidget()->objectName()))
            continue;
        // The comparison is by exact class, unlike qobject_cast: a subclass with its own meta
        // object is passed over and keeps its state.
        const QMetaObject* classe = w->metaObject();
        const bool edit = classe == &framework::TDBEdit::staticMetaObject || classe == &framework::TcxDBCurrencyEdit::staticMetaObject;
        if (!edit && classe != &QLabel::staticMetaObject && classe != &QToolButton::staticMetaObject)
            continue;
        w->setEnabled(habilita);
        if (edit && framework::tagOf(w) == 1) {
            auto* e = static_cast<framework::TDBEdit*>(w);
            e->setReadOnly(!habilita);
            QPalette p = e->palette();
            p.setColor(QPalette::Base, habilita ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button));
            e->setPalette(p);
        }
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::chkLiberaRetencaoClick(bool principal)
{
    auto* caixa = findChild<QCheckBox*>(QString::fromLatin1(principal ? "chkLiberaRetencaoPrincipal" : "chkLiberaRetencaoAdicional"));
    QWidget* valor = controle(QString::fromLatin1(principal ? "edtPrincipalRetApurada" : "edtAdicionalApurada"));
    const bool marcada = caixa && caixa->isChecked();
    if (valor) {
        valor->setEnabled(marcada);
        framework::aplicaEstadoCampo(valor, marcada ? framework::EstadoCampo::Liberado : framework::EstadoCampo::Retido);
    }
    // Unticking gives the amount back to the calculation at once. Ticking recalculates nothing, so
    // the amount on screen is the starting point for typing.
    if (!marcada && MainTable)
        calculaRetencaoPrevidencia();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::abreProcessosRetencao(int tipo, const char* campo, double sequencialItem, double codigoEmpresa)
{
    // The item is stored first because the processes are opened by its key, and a new item gets
    // that key only by being stored.
    preGravaItem(true);
    const QString letra = tipo == 0 ? QStringLiteral("P") : QStringLiteral("A");
    // the key of an item stored just now
    if (sequencialItem == 0 && MainTable)
        sequencialItem = campos::numero(*MainTable, "SEQUENCIAL_ITEM_ENTRADA");
    double total = 0;
    if (mostraProcessos) {
        total = mostraProcessos(sequencialItem, letra, codigoEmpresa);
    } else {
        // The dialog lives on the stack of this branch, so its total has to be read before the
        // branch ends. When the mostraProcessos callable is set it supplies the total and no
        // dialog is built.
        TF_Nota_Entrada_Detalhe_Item_Processos processos(nullptr, sequencialItem, letra, codigoEmpresa);
        processos.ShowModal();
        total = processos.valorTotalDosProcessos();
    }
    if (!MainTable)
        return;
    // Storing the item may have ended its edit, so it is put in edit again before the total is
    // written. The calculation follows the write, because it works on the item's fields.
    campos::edita(*MainTable);
    campos::grava(*MainTable, campo, total);
    calculaRetencaoPrevidencia();
}

} // namespace kavro::inbound
