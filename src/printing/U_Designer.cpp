/*
 * Runs the window of the report designer: a tree of bands and elements, the page with mouse, keys
 * and drops, the list of data fields and a table of properties, all over one SessaoDesigner. abre
 * has to create the session first; the editing handlers do nothing without one. User edits change
 * the definition through its editor, many of them inside edita, which shows an error and then
 * calls atualiza. atualiza rebuilds the tree, the page and the properties from the definition and
 * the session's selection, so these views need no updating one by one. Closing the window goes
 * through fecha, which asks the session.
 */
#include "printing/U_Designer.h"

#include "framework/widgets/FramedForm.h"
#include "framework/report/U_Preview.h"
#include "platform/core/Exceptions.h"
#include "platform/report/DesignPage.h"
#include "platform/report/NamedSources.h"
#include "platform/report/Renderer.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"
#include "printing/ImpressaoLayoutNota.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace kavro::printing {

namespace {

using json = report::DefinitionEditor::json;

constexpr double kPixelsPerMm = 4.0;       // the page at about 100 %
constexpr double kHandle = 1.5;            // mm: the resize handle at an element's bottom right
const char* const kMimeCampo = "application/x-kavro-campo";

// Strings show without quotes and other values as their JSON text, so a rectangle reads
// [0,0,30,4]; valorDigitado turns such text back into a value.
QString textoJson(const json& v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    return QString::fromStdString(v.dump());
}

// What the user typed into a property, of the type the member had.
json valorDigitado(const json& antes, const QString& texto)
{
    // A string member takes the text as typed, so "12" stays a string. For other members the text
    // must be JSON: "12" gives a number, "[0,0,30,4]" an array, and "abc" ends in the error below.
    // A member that did not exist comes in as null and is parsed too.
    if (antes.is_string())
        return texto.toStdString();
    try {
        return json::parse(texto.toStdString());
    } catch (const json::exception&) {
        throw Error(QStringLiteral("Valor inválido: \"%1\".").arg(texto));
    }
}

} // namespace

// The page: the design page painted by the report layer, the selection framed, mouse and drops.
class CanvasDesigner : public QWidget {
public:
    explicit CanvasDesigner(TF_Designer& designer) : QWidget(&designer), designer_(designer)
    {
        setObjectName(QStringLiteral("pagina"));
        setFocusPolicy(Qt::StrongFocus);
        setAcceptDrops(true);
        setAutoFillBackground(true);
    }

    void atualiza(report::DesignPage pagina)
    {
        pagina_ = std::move(pagina);
        const QSizeF mm = pagina_.page.sizeMm();
        // A page 210 mm wide gives 210 * 4 + 1 = 841 pixels; the fixed size is what the scroll
        // area scrolls over.
        setFixedSize(int(mm.width() * kPixelsPerMm) + 1, int(mm.height() * kPixelsPerMm) + 1);
        update();
    }
    const report::DesignPage& designPage() const { return pagina_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        // Painted at the scale by which the mouse handlers divide, so a point on the screen and
        // its millimetres on the page agree.
        report::paintPage(p, pagina_.page, kPixelsPerMm);
        SessaoDesigner* s = designer_.sessao();
        if (!s || s->selecao.isEmpty())
            return;
        const QRectF area = pagina_.areaOf(s->selecao);
        if (area.isNull())
            return;
        const QRectF px(area.x() * kPixelsPerMm, area.y() * kPixelsPerMm, area.width() * kPixelsPerMm,
                        area.height() * kPixelsPerMm);
        p.setPen(QPen(QColor(0, 120, 215), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(px.adjusted(-1, -1, 1, 1));
        // Only elements get the handle, as only they are resized by the mouse: a square of 1.5 mm
        // (6 pixels) centred on the bottom right corner.
        if (s->selecao.contains(QLatin1String("/elements/")))
            p.fillRect(QRectF(px.right() - kHandle * kPixelsPerMm / 2, px.bottom() - kHandle * kPixelsPerMm / 2,
                              kHandle * kPixelsPerMm, kHandle * kPixelsPerMm),
                       QColor(0, 120, 215));
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        setFocus();
        const QPointF mm = e->position() / kPixelsPerMm;
        SessaoDesigner* s = designer_.sessao();
        if (!s)
            return;
        // the handle of the selected element resizes it
        if (s->selecao.contains(QLatin1String("/elements/"))) {
            const QRectF area = pagina_.areaOf(s->selecao);
            // The zone that catches the mouse is 3 mm wide, twice the painted handle. It is tested
            // before elementAt because most of it lies outside the element, where a press would
            // otherwise select something else.
            if (QRectF(area.bottomRight() - QPointF(kHandle, kHandle), QSizeF(2 * kHandle, 2 * kHandle)).contains(mm)) {
                arrasto_ = {Arrasto::Redimensiona, mm, s->editor().rect(s->selecao), mm};
                return;
            }
        }
        // An element wins over the band under it. A press on neither gives an empty pointer, which
        // drops the selection and shows the page's properties.
        QString alvo = pagina_.elementAt(mm);
        if (alvo.isEmpty())
            alvo = pagina_.bandAt(mm);
        designer_.seleciona(alvo);
        if (alvo.contains(QLatin1String("/elements/")))
            arrasto_ = {Arrasto::Move, mm, s->editor().rect(alvo), mm};
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (arrasto_.modo == Arrasto::Nenhum)
            return;
        arrasto_.atual = e->position() / kPixelsPerMm;
        update();
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const Arrasto a = arrasto_;
        arrasto_ = {};
        SessaoDesigner* s = designer_.sessao();
        if (a.modo == Arrasto::Nenhum || !s)
            return;
        // At 4 pixels a millimetre, 10 pixels give 2.5 mm and a single pixel 0.25 mm, which rounds
        // to 0.3. A click without movement ends at the zero test and makes no edit.
        const QPointF d = e->position() / kPixelsPerMm - a.inicio;
        // steps of 0.1 mm, as the keys move
        const double dx = std::round(d.x() * 10) / 10, dy = std::round(d.y() * 10) / 10;
        if (dx == 0 && dy == 0)
            return;
        const QString alvo = s->selecao;
        try {
            // A move passes only the distance; a resize keeps the top left corner and adds the
            // distance to the size held at the press: 30 x 4 mm dragged by (2.5, 1) becomes 32.5 x
            // 5.
            if (a.modo == Arrasto::Move)
                s->editor().move(alvo, dx, dy);
            else
                s->editor().setRect(alvo, QRectF(a.original.topLeft(), a.original.size() + QSizeF(dx, dy)));
        } catch (const Error& erro) {
            ui::dialogs().error(erro.message());
        }
        designer_.atualiza();
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        SessaoDesigner* s = designer_.sessao();
        if (s) {
            try {
                // The arrows are taken here because the scroll area around the page would
                // otherwise scroll with them. Other keys go to the base class, which lets them
                // pass up to the window.
                if (s->teclaMove(e->key(), e->modifiers())) {
                    designer_.atualiza();
                    return;
                }
            } catch (const Error& erro) {
                ui::dialogs().error(erro.message());
                return;
            }
        }
        QWidget::keyPressEvent(e);
    }

    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (e->mimeData()->hasFormat(QLatin1String(kMimeCampo)))
            e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (e->mimeData()->hasFormat(QLatin1String(kMimeCampo)))
            e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override
    {
        SessaoDesigner* s = designer_.sessao();
        const QPointF mm = e->position() / kPixelsPerMm;
        const QString banda = pagina_.bandAt(mm);
        if (!s || banda.isEmpty())
            return;
        const QString campo = QString::fromUtf8(e->mimeData()->data(QLatin1String(kMimeCampo)));
        const QRectF area = pagina_.areaOf(banda);
        // The editor gets the position from the band's own corner, in steps of 0.1 mm and not
        // below zero: a drop at x 22.34 over a band at x 10 gives 12.3. The new element is 30 x 4
        // mm.
        const QPointF em(std::max(0.0, std::round((mm.x() - area.x()) * 10) / 10),
                         std::max(0.0, std::round((mm.y() - area.y()) * 10) / 10));
        try {
            designer_.seleciona(s->editor().addField(banda, campo, QRectF(em, QSizeF(30, 4))));
        } catch (const Error& erro) {
            ui::dialogs().error(erro.message());
        }
        designer_.atualiza();
        e->acceptProposedAction();
    }

private:
    // A drag in progress, in millimetres of the page. The default modo Nenhum means none, so
    // assigning {} ends a drag.
    struct Arrasto {
        enum Modo { Nenhum, Move, Redimensiona } modo = Nenhum;
        QPointF inicio;
        QRectF original;
        QPointF atual;
    };

    TF_Designer& designer_;
    // The layout from the last atualiza; hit tests and the selection frame read it, so it must be
    // replaced after each edit.
    report::DesignPage pagina_;
    Arrasto arrasto_;
};

namespace {

// The fields of the data, dragged onto the page.
class ListaCampos : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    // Replaces the list's own drag format with the item's text in UTF-8, which dropEvent decodes.
    // Only the first item is carried.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override
    {
        auto* dados = new QMimeData;
        if (!items.isEmpty())
            dados->setData(QLatin1String(kMimeCampo), items.first()->text().toUtf8());
        return dados;
    }
    QStringList mimeTypes() const override { return {QLatin1String(kMimeCampo)}; }
};

} // namespace

TF_Designer::TF_Designer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RB_Designer"));
    setWindowTitle(QStringLiteral("Gerador de Relatórios"));
    setWindowState(Qt::WindowMaximized);
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* barra = new QToolBar(this);
    layout->addWidget(barra);
    QAction* salvar = barra->addAction(QStringLiteral("&Salvar"));
    salvar->setShortcut(QKeySequence::Save);
    ui::connectGuarded(salvar, &QAction::triggered, this, [this] { salva(); });
    acaoDesfazer = barra->addAction(QStringLiteral("&Desfazer"));
    acaoDesfazer->setShortcut(QKeySequence::Undo);
    ui::connectGuarded(acaoDesfazer, &QAction::triggered, this, [this] { desfaz(); });
    acaoRefazer = barra->addAction(QStringLiteral("&Refazer"));
    acaoRefazer->setShortcut(QKeySequence::Redo);
    ui::connectGuarded(acaoRefazer, &QAction::triggered, this, [this] { refaz(); });
    barra->addSeparator();
    ui::connectGuarded(barra->addAction(QStringLiteral("Incluir &banda")), &QAction::triggered, this, [this] { incluiBanda(); });
    auto* incluir = new QToolButton(barra);
    incluir->setText(QStringLiteral("Incluir &elemento"));
    incluir->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(incluir);
    // The labels are also the values stored under "type", so changing one changes what is written
    // into the definition.
    for (const char* tipo : {"text", "line", "box", "barcode"})
        ui::connectGuarded(menu->addAction(QString::fromLatin1(tipo)), &QAction::triggered, this,
                           [this, tipo] { incluiElemento(QString::fromLatin1(tipo)); });
    incluir->setMenu(menu);
    barra->addWidget(incluir);
    ui::connectGuarded(barra->addAction(QStringLiteral("E&xcluir")), &QAction::triggered, this, [this] { excluiElemento(); });
    barra->addSeparator();
    ui::connectGuarded(barra->addAction(QStringLiteral("&Visualizar")), &QAction::triggered, this, [this] { visualiza(); });
    ui::connectGuarded(barra->addAction(QStringLiteral("&Fechar")), &QAction::triggered, this, [this] { fecha(); });

    auto* divisor = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(divisor, 1);
    auto* esquerda = new QSplitter(Qt::Vertical, divisor);
    arvore = new QTreeWidget(esquerda);
    arvore->setObjectName(QStringLiteral("arvore"));
    arvore->setHeaderLabel(QStringLiteral("Bandas e elementos"));
    campos = new ListaCampos(esquerda);
    campos->setObjectName(QStringLiteral("campos"));
    campos->setDragEnabled(true);
    campos->setToolTip(QStringLiteral("Arraste um campo para uma banda"));
    auto* rolagem = new QScrollArea(divisor);
    rolagem->setBackgroundRole(QPalette::Dark);
    canvas_ = new CanvasDesigner(*this);
    pagina = canvas_;
    rolagem->setWidget(canvas_);
    propriedades = new QTableWidget(0, 2, divisor);
    propriedades->setObjectName(QStringLiteral("propriedades"));
    propriedades->setHorizontalHeaderLabels({QStringLiteral("Propriedade"), QStringLiteral("Valor")});
    propriedades->horizontalHeader()->setStretchLastSection(true);
    propriedades->verticalHeader()->hide();
    // Index 1 is the scroll area, by the order in which the splitter's children are created; the
    // page takes the extra width.
    divisor->setStretchFactor(1, 1);
    status = new QLabel(this);
    layout->addWidget(status);

    connect(arvore, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!atualizando_ && item)
            seleciona(item->data(0, Qt::UserRole).toString());
    });
    connect(propriedades, &QTableWidget::cellChanged, this, [this](int linha, int coluna) { propriedadeAlterada(linha, coluna); });
}

TF_Designer::~TF_Designer() = default;

// The session keeps references to both arguments, so they must outlive it. If the definition does
// not load, the error leaves before the assignment and a former session stays in place.
void TF_Designer::abre(DefinicaoArmazenada& definicao, const report::NamedSources& dados)
{
    sessao_ = std::make_unique<SessaoDesigner>(definicao, dados);
    campos->clear();
    campos->addItems(sessao_->editor().fields());
    atualiza();
}

void TF_Designer::Executa(DefinicaoArmazenada& definicao, const report::NamedSources& dados)
{
    try {
        abre(definicao, dados);
    } catch (const Error& e) {
        ui::dialogs().error(e.message());
        return;
    }
    // An earlier closing left this true, and then closeEvent would close without asking.
    fechando_ = false;
    ui::dialogs().exec(*this);
}

// Common path of the edits: without a session nothing runs, an Error is shown, and the views are
// rebuilt in either case, so a refused value disappears from the property table and the stored one
// returns.
template <class F>
void TF_Designer::edita(F&& edicao)
{
    if (!sessao_)
        return;
    try {
        edicao(sessao_->editor());
    } catch (const Error& e) {
        ui::dialogs().error(e.message());
    }
    atualiza();
}

void TF_Designer::seleciona(const QString& ponteiro)
{
    if (!sessao_)
        return;
    sessao_->selecao = ponteiro;
    atualiza();
}

void TF_Designer::atualiza()
{
    if (!sessao_)
        return;
    // Refilling the tree and the table raises their change signals. Without the flag the tree
    // would select again and start a rebuild inside this one, and propriedadeAlterada would take
    // each filled cell as a typed value.
    atualizando_ = true;
    report::DefinitionEditor& ed = sessao_->editor();
    // a selection the last edit took away (an undone band) is dropped
    if (!sessao_->selecao.isEmpty()) {
        // at serves as the test for existence, as it throws for a pointer that leads nowhere. This
        // comes first because the page and the properties below look the selection up again.
        try {
            ed.at(sessao_->selecao);
        } catch (const Error&) {
            sessao_->selecao.clear();
        }
    }
    arvore->clear();
    QTreeWidgetItem* atual = nullptr;
    const report::DesignPage desenho = report::designPage(ed);
    for (const QString& banda : ed.bands()) {
        auto* b = new QTreeWidgetItem(arvore);
        const json& bj = ed.at(banda);
        b->setText(0, bj.contains("kind") ? textoJson(bj["kind"]) : banda.section(u'/', 3));
        b->setData(0, Qt::UserRole, banda);
        if (banda == sessao_->selecao)
            atual = b;
        for (const QString& elemento : ed.elements(banda)) {
            const json& ej = ed.at(elemento);
            auto* e = new QTreeWidgetItem(b);
            QString nome = textoJson(ej["type"]);
            // A filled field comes before the text: an element of type text bound to a field NOME
            // shows as text [NOME], one with only the text NOME as text "NOME".
            if (ej.contains("field") && !textoJson(ej["field"]).isEmpty())
                nome += QStringLiteral(" [%1]").arg(textoJson(ej["field"]));
            else if (ej.contains("text") && !textoJson(ej["text"]).isEmpty())
                nome += QStringLiteral(" \"%1\"").arg(textoJson(ej["text"]));
            e->setText(0, nome);
            e->setData(0, Qt::UserRole, elemento);
            if (elemento == sessao_->selecao)
                atual = e;
        }
    }
    arvore->expandAll();
    if (atual)
        arvore->setCurrentItem(atual);
    canvas_->atualiza(desenho);

    propriedades->setRowCount(0);
    const QString alvo = sessao_->selecao.isEmpty() ? QString() : sessao_->selecao;
    // Without a selection the table shows the members of the page. propriedadeAlterada makes the
    // same choice, and the two must agree.
    const json& obj = alvo.isEmpty() ? ed.at(QStringLiteral("/page")) : ed.at(alvo);
    int linha = 0;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (it.key() == "elements" || it.key() == "type")
            continue;
        propriedades->insertRow(linha);
        auto* nome = new QTableWidgetItem(QString::fromStdString(it.key()));
        nome->setFlags(Qt::ItemIsEnabled);
        propriedades->setItem(linha, 0, nome);
        propriedades->setItem(linha, 1, new QTableWidgetItem(textoJson(it.value())));
        ++linha;
    }
    acaoDesfazer->setEnabled(ed.canUndo());
    acaoDesfazer->setToolTip(ed.undoText());
    acaoRefazer->setEnabled(ed.canRedo());
    acaoRefazer->setToolTip(ed.redoText());
    status->setText(ed.modified() ? QStringLiteral("Alterado") : QString());
    atualizando_ = false;
}

void TF_Designer::propriedadeAlterada(int linha, int coluna)
{
    if (atualizando_ || coluna != 1 || !sessao_)
        return;
    const QString membro = propriedades->item(linha, 0)->text();
    const QString texto = propriedades->item(linha, 1)->text();
    const QString alvo = sessao_->selecao.isEmpty() ? QStringLiteral("/page") : sessao_->selecao;
    edita([&](report::DefinitionEditor& ed) {
        const json& atual = ed.at(alvo);
        const std::string chave = membro.toStdString();
        // The value held now decides how the text is read, so it is fetched before set replaces
        // it.
        ed.set(alvo, chave, valorDigitado(atual.contains(chave) ? atual[chave] : json(), texto));
    });
}

void TF_Designer::incluiBanda()
{
    if (!sessao_)
        return;
    const QString tipo = ui::dialogs().inputBox(QStringLiteral("Incluir banda"),
                                                QStringLiteral("Tipo (title, pageHeader, columnHeader, detail, summary, pageFooter):"),
                                                QStringLiteral("detail"));
    if (tipo.trimmed().isEmpty())
        return;
    // addBand returns the new band's pointer, which becomes the selection before edita refreshes;
    // if it throws, the selection stays as it was.
    edita([&](report::DefinitionEditor& ed) { sessao_->selecao = ed.addBand(tipo.trimmed(), 10); });
}

void TF_Designer::incluiElemento(const QString& tipo)
{
    if (!sessao_)
        return;
    QString banda = sessao_->selecao;
    // With an element selected, the new one goes into the same band: the pointer is cut at
    // "/elements/", leaving the band's part.
    if (banda.contains(QLatin1String("/elements/")))
        banda = banda.left(banda.indexOf(QLatin1String("/elements/")));
    if (banda.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Selecione a banda que recebe o elemento."));
        return;
    }
    json e;
    e["type"] = tipo.toStdString();
    if (tipo == QLatin1String("line")) {
        e["from"] = {0, 0};
        e["to"] = {30, 0};
    } else {
        e["rect"] = {0, 0, 30, tipo == QLatin1String("barcode") ? 10 : 4};
        if (tipo == QLatin1String("text"))
            e["text"] = "Texto";
        if (tipo == QLatin1String("barcode"))
            e["data"] = "0";
    }
    edita([&](report::DefinitionEditor& ed) { sessao_->selecao = ed.addElement(banda, e); });
}

void TF_Designer::excluiElemento()
{
    if (!sessao_ || !sessao_->selecao.contains(QLatin1String("/elements/")))
        return;
    const QString alvo = sessao_->selecao;
    // The band is selected before the removal, because the old pointer could afterwards name an
    // element that moved into the freed place. alvo holds the copy that removeElement still needs.
    sessao_->selecao = alvo.left(alvo.indexOf(QLatin1String("/elements/")));
    edita([&](report::DefinitionEditor& ed) { ed.removeElement(alvo); });
}

void TF_Designer::salva()
{
    if (!sessao_)
        return;
    try {
        sessao_->salva();
    } catch (const Error& e) {
        ui::dialogs().error(e.message());
    }
    // Refreshed after a failure too, so "Alterado" goes away only when the editor reports no
    // changes. A title taken from the stored name also appears here.
    atualiza();
}

void TF_Designer::desfaz()
{
    // Undo can take away the selected element or band; atualiza, called by edita, then drops the
    // selection.
    edita([](report::DefinitionEditor& ed) { ed.undo(); });
}

void TF_Designer::refaz()
{
    edita([](report::DefinitionEditor& ed) { ed.redo(); });
}

void TF_Designer::visualiza()
{
    if (!sessao_)
        return;
    report::Document documento;
    try {
        // The text comes from the editor and not from the stored row, so the preview includes
        // changes not yet saved.
        const QByteArray texto = sessao_->editor().text();
        // With "RBpp_NotaFiscal" among the data, the layout is shown for one invoice asked by its
        // number; otherwise the session's own data fills the report.
        if (sessao_->dados().find(QStringLiteral("RBpp_NotaFiscal"))) {
            QString nota;
            if (!ui::dialogs().inputQuery(QStringLiteral("Visualizar"), QStringLiteral("Nota (sequencial):"), nota) ||
                nota.trimmed().isEmpty())
                return;
            bool ok = false;
            const double sequencial = nota.trimmed().toDouble(&ok);
            if (!ok)
                throw Error(QStringLiteral("Nota inválida: \"%1\".").arg(nota));
            documento = documentoLayoutNota(texto, sequencial);
        } else {
            documento = sessao_->editor().reportWithData()->layout();
        }
    } catch (const Error& e) {
        ui::dialogs().error(e.message());
        return;
    }
    framework::FormPtr<framework::TF_Preview> preview(framework::makeForm<framework::TF_Preview>(this));
    preview->Execute(std::move(documento));
}

bool TF_Designer::fecha()
{
    if (sessao_) {
        bool pode = false;
        // podeFechar may save, so a failed save is shown here and keeps the window open with the
        // changes still in it.
        try {
            pode = sessao_->podeFechar();
        } catch (const Error& e) {
            ui::dialogs().error(e.message());
            return false;
        }
        if (!pode)
            return false;
    }
    // Set before done, so that a close event from here on is accepted without a second question.
    fechando_ = true;
    done(QDialog::Accepted);
    return true;
}

void TF_Designer::closeEvent(QCloseEvent* event)
{
    if (fechando_ || fecha())
        event->accept();
    else
        event->ignore();
}

void TF_Designer::reject()
{
    fecha();   // Escape closes like the window's button, asking first
}

void TF_Designer::keyPressEvent(QKeyEvent* event)
{
    // Keys that the focused widget did not take arrive here, so the arrows can also move the
    // element when the page has no focus.
    if (sessao_) {
        try {
            if (sessao_->teclaMove(event->key(), event->modifiers())) {
                atualiza();
                return;
            }
        } catch (const Error& e) {
            ui::dialogs().error(e.message());
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

} // namespace kavro::printing
