/*
 * Loads a document model by the code typed in an edit, turns its parameters into input controls,
 * and on a run feeds those controls to the model's queries to print or preview the result.
 * NovoDocumento and AntigoDocumento hold the current and the last loaded code, and a difference
 * between them triggers a reload. A reload replaces parametros_, controles_ and idModelo_
 * together; the controls are found again by object name. The button clicks and the two calls
 * without a window meet in executa, which picks the office or the report path and frees the data
 * components on the way out.
 */
#include "printing/U_ImprimeDocumento.h"

#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/widgets/FormFactory.h"
#include "printing/IRelatoriosArmazenados.h"
#include "printing/ModeloDocumentoDados.h"
#include "printing/ModeloDocumentoOffice.h"
#include "printing/ModeloDocumentoParametros.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ReadOnly.h"
#include "platform/office/OfficeSuite.h"
#include "platform/report/PrinterSettings.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include "ui_U_ImprimeDocumento.h"

#include <QDateEdit>
#include <QFocusEvent>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace kavro::printing {

// Does not own the form; the destructor sets it back to null when it points at the form being
// destroyed.
TF_ImprimeDocumento* F_ImprimeDocumento = nullptr;

namespace {

const QString kDicaLista = QStringLiteral("Pressione Ctrl+ENTER para adicionar itens");
const QString kNenhum = QStringLiteral("<Nenhum>");
const QString kFalhaModeloOffice = QStringLiteral(
    "Não foi possível acessar o modelo do OpenOffice.\r"
    "Verifique se existe layout do modelo cadastrado ou se o mesmo não está sendo visualizado!");
// Bind name that parametroExit adds around a search query for the text typed. A model parameter of
// the same name would collide with it.
const QString kNomeValorDigitado = QStringLiteral("KAVRO_VALOR_DIGITADO");

// Runs the edit's exit step when the focus leaves it, and its enter step when the focus comes in.
class FocoEdit : public QObject {
public:
    // Either callback may be empty, and that step is then skipped. The parent owns the filter, so
    // it must not outlive what the callbacks capture.
    FocoEdit(QObject* parent, std::function<void()> entra, std::function<void()> sai)
        : QObject(parent), entra_(std::move(entra)), sai_(std::move(sai))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // a pop-up or another window taking the focus is no exit
            const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
            const bool real = motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason;
            if (real && event->type() == QEvent::FocusIn && entra_)
                ui::guard([this] { entra_(); });
            else if (real && event->type() == QEvent::FocusOut && sai_)
                ui::guard([this] { sai_(); });
        }
        // The base returns false, so the edit still receives its focus event and draws its cursor
        // as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> entra_;
    std::function<void()> sai_;
};

QString textoDe(const QVariant& v) { return db::convert::toString(v); }

// The first line of a memo's text.
QString primeiraLinha(const QString& texto) { return texto.section(QLatin1Char('\n'), 0, 0); }

// An empty memo gives a list with one empty line, not an empty list.
QStringList linhasDe(const QPlainTextEdit& memo) { return memo.toPlainText().split(QLatin1Char('\n')); }

} // namespace

TF_ImprimeDocumento::TF_ImprimeDocumento(QWidget* parent)
    : framework::TF_Print_Form5(parent), ui_(std::make_unique<Ui::TF_ImprimeDocumento>())
{
    setObjectName(QStringLiteral("F_ImprimeDocumento"));
    setWindowTitle(QStringLiteral("Impressão de Documentos"));
    ui_->setupUi(clientArea());
    Label1 = ui_->Label1;
    edtDocumento = ui_->edtDocumento;
    btnDocumento = ui_->btnDocumento;
    lblDocumento = ui_->lblDocumento;
    gbParametros = ui_->gbParametros;
    btnDocumento->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    resize(520, kAlturaFormInicial);
    DiretorioTemp = buscarPastaTemporaria();

    // Installed after setupUi, since the edit does not exist before it. The filter belongs to the
    // form and lives as long as the edit does.
    edtDocumento->installEventFilter(new FocoEdit(
        this, [this] { edtDocumentoEnter(edtDocumento); }, [this] { edtDocumentoExit(edtDocumento); }));
    // textChanged also fires when code calls setText, so NovoDocumento follows typed and assigned
    // text, but not an assignment of the text already there.
    ui::connectGuarded(edtDocumento, &QLineEdit::textChanged, this, [this] { edtDocumentoChange(edtDocumento); });
    ui::connectGuarded(btnDocumento, &QToolButton::clicked, this, [this] { btnDocumentoClick(btnDocumento); });
}

TF_ImprimeDocumento::~TF_ImprimeDocumento()
{
    // Released first, while the form that was passed to the components as their first argument is
    // still whole.
    componentes_.reset();
    if (F_ImprimeDocumento == this)
        F_ImprimeDocumento = nullptr;
}

QObject* TF_ImprimeDocumento::botaoVisualiza() { return B_Visualiza; }
QObject* TF_ImprimeDocumento::botaoImprime() { return B_Imprime; }

void TF_ImprimeDocumento::FormClose(QObject* Sender, framework::CloseAction& action)
{
    framework::TF_Print_Form5::FormClose(Sender, action);
    componentes_.reset();
}

// The base form sees the key first and can consume it by changing it. F3 then climbs from the
// focused widget to the control named after a parameter and clicks the button named "psq" plus
// that name, so from CODIGO it reaches psqCODIGO. Without an enabled button the key is left
// untouched.
void TF_ImprimeDocumento::FormKeyDown(QObject* Sender, int& key, Qt::KeyboardModifiers shift)
{
    framework::TF_Print_Form5::FormKeyDown(Sender, key, shift);
    if (key != Qt::Key_F3)
        return;
    QWidget* focado = focusWidget();
    // the memo's viewport or a date edit's line edit take the focus in place of the control itself
    while (focado && focado != gbParametros && !parametro(focado->objectName()))
        focado = focado->parentWidget();
    if (!focado || focado == gbParametros)
        return;
    auto* botao = qobject_cast<QToolButton*>(controle(QStringLiteral("psq") + focado->objectName()));
    if (botao && botao->isEnabled()) {
        // Marked as handled before the click, because the click runs the whole search before it
        // returns.
        key = 0;
        botao->click();
    }
}

// ---- the model ----

void TF_ImprimeDocumento::btnDocumentoClick(QObject* /*Sender*/)
{
    edtDocumento->setFocus();
    const QVariant codigo = framework::F_PesquisaGlobal5->Open(sqlModelosPermitidos(), 1, 1, 2, framework::pgWordSearch);
    if (codigo.isNull())
        return;
    edtDocumento->setText(textoDe(codigo));
    // setText emits nothing when the chosen code equals the text already shown, and the focus
    // coming in may have emptied NovoDocumento. Copying the text here makes the exit step compare
    // the real code, so choosing the loaded model again keeps its controls and their values.
    NovoDocumento = edtDocumento->text();
    edtDocumentoExit(edtDocumento);
}

void TF_ImprimeDocumento::edtDocumentoEnter(QObject* /*Sender*/) { NovoDocumento.clear(); }

void TF_ImprimeDocumento::edtDocumentoChange(QObject* /*Sender*/) { NovoDocumento = edtDocumento->text(); }

// Replaces the loaded model in a fixed order: free the old data, remember the code, drop the old
// controls, then look the new code up. An empty edit stops after the clearing and leaves no model
// loaded.
void TF_ImprimeDocumento::edtDocumentoExit(QObject* /*Sender*/)
{
    if (NovoDocumento == AntigoDocumento)
        return;
    componentes_.reset();
    // Recorded before the lookup, so a refused code also counts as handled: executa does not look
    // it up a second time, but finds idModelo_ at 0 and reports the problem.
    AntigoDocumento = NovoDocumento;
    destroiControles();
    const QString texto = edtDocumento->text().trimmed();
    if (texto.isEmpty())
        return;
    // Text that yields no code and a code without a permitted model both end with no description,
    // and so give the same warning.
    const std::optional<double> codigo = codigoModelo(texto);
    const std::optional<QString> descricao = codigo ? descricaoModeloPermitido(*codigo) : std::nullopt;
    if (!descricao) {
        ui::dialogs().warning(kDocumentoNaoLocalizado);
        // Leaves the callers as well: the calls without a window stop here, before they fill
        // controls or print.
        throw Abort();
    }
    idModelo_ = *codigo;
    lblDocumento->setText(*descricao);
    constroiControles();
}

// Brings the form back to the state without a model. The controls are deleted at once, and the
// exit filters go with the edits that own them; pointers taken earlier from controle or parametro
// are invalid afterwards.
void TF_ImprimeDocumento::destroiControles()
{
    for (QWidget* w : controles_)
        delete w;
    controles_.clear();
    parametros_.clear();
    // Zero stands for no model loaded; executa tests for it before reading the model.
    idModelo_ = 0;
    lblDocumento->setText(kNenhum);
    gbParametros->setFixedHeight(kAlturaGrupoInicial);
    resize(width(), kAlturaFormInicial);
}

// Expects destroiControles to have run, since it appends to controles_. The layout is worked out
// first from the parameters and the screen height; the loop then creates one widget per entry, and
// the group and the form take the heights the layout returned.
void TF_ImprimeDocumento::constroiControles()
{
    parametros_ = leParametros(idModelo_, true);
    const QScreen* tela = screen();
    // 768 pixels serve as the height when the form has no screen.
    const int alturaTela = tela ? tela->geometry().height() : 768;
    const DisposicaoParametros disposicao = dispoeParametros(parametros_, alturaTela);
    for (const ControleParametro& c : disposicao.controles) {
        QWidget* w = nullptr;
        switch (c.tipo) {
        case TipoControle::Rotulo: {
            auto* l = new QLabel(c.texto, gbParametros);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            w = l;
            break;
        }
        case TipoControle::RotuloDescricao: {
            auto* l = new QLabel(gbParametros);
            l->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
            w = l;
            break;
        }
        case TipoControle::Edit: {
            auto* e = new QLineEdit(c.texto, gbParametros);
            const QString nome = c.nome;
            // Only an edit whose layout also holds a label "lblPsq" plus its name gets the exit
            // lookup: CODIGO needs lblPsqCODIGO. The other edits have nowhere to show a
            // description.
            const bool comDescricao = std::any_of(disposicao.controles.begin(), disposicao.controles.end(),
                                                  [&](const ControleParametro& o) {
                                                      return o.tipo == TipoControle::RotuloDescricao
                                                             && o.nome == QStringLiteral("lblPsq") + nome;
                                                  });
            // The filter is a child of the edit and is deleted with it. The name is captured by
            // value because the layout is local to this method.
            if (comDescricao)
                e->installEventFilter(new FocoEdit(e, {}, [this, nome] { parametroExit(nome); }));
            w = e;
            break;
        }
        case TipoControle::Data: {
            // Starts at the workstation's current date, so a date parameter has a value even if
            // the user does not touch it.
            auto* d = new QDateEdit(workstationToday(), gbParametros);
            d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            w = d;
            break;
        }
        case TipoControle::Memo: {
            auto* m = new QPlainTextEdit(gbParametros);
            m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            m->setToolTip(kDicaLista);
            w = m;
            break;
        }
        case TipoControle::BotaoPesquisa: {
            auto* b = new QToolButton(gbParametros);
            b->setAutoRaise(true);
            b->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
            // Drops the "psq" prefix to get the parameter's name: psqCODIGO becomes CODIGO.
            const QString nome = c.nome.mid(3);
            ui::connectGuarded(b, &QToolButton::clicked, this, [this, nome] { pesquisaParametroClick(nome); });
            w = b;
            break;
        }
        }
        // This name is the key by which controle finds the widget; the F3 key, the lookups and the
        // parameter binding depend on it.
        w->setObjectName(c.nome);
        w->setProperty("Tag", c.tag);
        w->setGeometry(c.geometria);
        if (c.tipo == TipoControle::RotuloDescricao)
            w->adjustSize();
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        w->show();
        controles_.push_back(w);
    }
    gbParametros->setFixedHeight(disposicao.alturaGrupo);
    resize(width(), disposicao.alturaForm);
}

// Searches the generated controls, ignoring case, and returns null when none matches. The form's
// fixed widgets are not in this list.
QWidget* TF_ImprimeDocumento::controle(const QString& nome) const
{
    for (QWidget* w : controles_)
        if (w->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

// The pointer refers into parametros_ and holds until the next model is loaded or cleared. An
// empty name finds nothing, which lets FormKeyDown pass over unnamed inner widgets.
const ParametroModelo* TF_ImprimeDocumento::parametro(const QString& nome) const
{
    if (nome.isEmpty())
        return nullptr;
    for (const ParametroModelo& p : parametros_)
        if (p.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// ---- values of the controls ----

std::optional<QVariant> TF_ImprimeDocumento::valorControle(const QString& nome) const
{
    // The name must belong to a parameter, so a label or search button is not taken for a value. A
    // missing control stays null through the casts and ends in no value.
    const ParametroModelo* p = parametro(nome);
    QWidget* w = p ? controle(p->nome) : nullptr;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return QVariant(e->text());
    // A date is handed over as midnight at the start of that day.
    if (auto* d = qobject_cast<QDateEdit*>(w))
        return QVariant(QDateTime(d->date(), QTime(0, 0)));
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        return QVariant(m->toPlainText());
    return std::nullopt;
}

// Matches query parameters to controls by name. One without a control is left as it was, which is
// what lets parametroExit add its own parameter to the same query.
void TF_ImprimeDocumento::vinculaParametrosPesquisa(db::Query& q) const
{
    for (int i = 0; i < q.paramCount(); ++i) {
        db::Param& destino = q.param(i);
        const ParametroModelo* p = parametro(destino.name());
        QWidget* w = p ? controle(p->nome) : nullptr;
        if (!w)
            continue;
        if (auto* d = qobject_cast<QDateEdit*>(w)) {
            destino.setAsDate(d->date());
            continue;
        }
        QString texto;
        if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            texto = primeiraLinha(m->toPlainText());
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            texto = e->text();
        if (p->tipo == TipoParametro::Numerico) {
            destino.setDataType(db::FieldType::Float);
            // Text that is no number, such as a half-typed value, clears the parameter instead of
            // stopping the search.
            try {
                destino.setValue(db::convert::fromText(texto, db::FieldType::Float));
            } catch (const Error&) {
                destino.clear();
            }
        } else {
            // compared as Oracle compares a text: converted to the other side's type
            destino.setAsImplicitString(texto);
        }
    }
}

// Hands over each list's lines under its parameter's ORDEM. It has to run again after a memo
// changes and before a query that uses the list, so both the list search and preparaDados call it.
void TF_ImprimeDocumento::gravaListas()
{
    for (const ParametroModelo& p : parametros_)
        if (auto* m = qobject_cast<QPlainTextEdit*>(controle(p.nome)))
            gravaListaParametro(p.ordem, linhasDe(*m));
}

// Copies a caller's values into the controls of the same names, so a run without a window reads
// them just as it reads typed ones. Items without a control are skipped. The controls must exist
// already, hence the model is loaded first.
void TF_ImprimeDocumento::preencheControles(const db::Params& Params)
{
    // The cast gives access to the items; each is then taken as a const reference and only read.
    auto& lista = const_cast<db::Params&>(Params);
    for (int i = 0; i < lista.count(); ++i) {
        const db::Param& item = lista[i];
        const ParametroModelo* p = parametro(item.name());
        QWidget* w = p ? controle(p->nome) : nullptr;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(textoDe(item.value()));
        } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
            QDate dia = db::convert::toDate(item.value());
            // A date that arrives as text is parsed in a second attempt. If that fails too, the
            // control keeps the date it already shows.
            if (!dia.isValid() && item.value().typeId() == QMetaType::QString) {
                try {
                    dia = db::convert::fromText(item.value().toString(), db::FieldType::Date).toDate();
                } catch (const Error&) {
                }
            }
            if (dia.isValid())
                d->setDate(dia);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            QString texto = textoDe(item.value());
            // Line ends become the single newline at which linhasDe and primeiraLinha cut.
            texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            m->setPlainText(texto);
        }
    }
}

// ---- the parameters' searches ----

void TF_ImprimeDocumento::pesquisaParametroClick(const QString& nomeParametro)
{
    const ParametroModelo* p = parametro(nomeParametro);
    QWidget* w = p ? controle(p->nome) : nullptr;
    if (!w)
        return;
    const QString sql = sqlPesquisaParametro(idModelo_, p->nome);
    if (sql.trimmed().isEmpty())
        throw Error(QStringLiteral("O parâmetro %1 não tem consulta de pesquisa cadastrada. Verifique o cadastro de modelos!")
                        .arg(p->nome));
    verificaConsultaModelo(sql, p->nome);
    const bool lista = p->tipo == TipoParametro::Lista;
    // Done before the read-only unit below begins, so that the search finds the lines as they
    // stand now.
    if (lista)
        gravaListas();
    QVariant escolhido;
    {
        // The inner block ends this unit before the choice is applied, because parametroExit opens
        // a unit of its own.
        db::ReadOnlyUnit somenteLeitura(db::Database::named(QStringLiteral("Data_Base")));
        escolhido = framework::F_PesquisaGlobal5->Open(sql, 1, lista ? 2 : 1, lista ? 3 : 2, framework::pgWordSearch, {},
                                                       [this](db::Query& q) { vinculaParametrosPesquisa(q); });
    }
    if (escolhido.isNull())
        return;
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        // Adds a line and keeps those already there; choosing the same item twice lists it twice.
        m->appendPlainText(textoDe(escolhido));
        m->setFocus();
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(textoDe(escolhido));
        // Setting the text does not run the exit step, so the description is looked up here.
        parametroExit(p->nome);
        e->setFocus();
    }
}

// Looks the typed text up in the parameter's own search query, wrapped twice: once without rows to
// learn the first column's name and type, then filtered on that column. With a numeric first
// column CODIGO, the text "12" becomes the number 12 and the filter reads X."CODIGO" =
// :KAVRO_VALOR_DIGITADO.
void TF_ImprimeDocumento::parametroExit(const QString& nomeParametro)
{
    const ParametroModelo* p = parametro(nomeParametro);
    auto* e = p ? qobject_cast<QLineEdit*>(controle(p->nome)) : nullptr;
    auto* descricao = p ? qobject_cast<QLabel*>(controle(QStringLiteral("lblPsq") + p->nome)) : nullptr;
    if (!e || !descricao)
        return;
    // Cleared before the checks, so that no early return leaves the description of an earlier
    // value on show.
    descricao->clear();
    const QString texto = e->text();
    if (texto.isEmpty())
        return;
    const QString sql = sqlPesquisaParametro(idModelo_, p->nome);
    if (sql.trimmed().isEmpty())
        return;
    verificaConsultaModelo(sql, p->nome);
    const db::Database banco = db::Database::named(QStringLiteral("Data_Base"));
    db::ReadOnlyUnit somenteLeitura(banco);

    // the search's first column, by its name in the result
    db::Query colunas(banco);
    // The condition is false for every row: the result carries the columns and no data.
    colunas.sql() << QStringLiteral("SELECT * FROM (") << sql << QStringLiteral(") X WHERE 1 = 0");
    vinculaParametrosPesquisa(colunas);
    colunas.open();
    if (colunas.fieldCount() == 0)
        return;
    const db::Field& primeira = colunas.field(0);
    QVariant valor;
    try {
        // The text is converted to the column's own type, so the comparison is made between like
        // types; an unknown type is treated as text.
        valor = db::convert::fromText(texto, primeira.dataType() == db::FieldType::Unknown ? db::FieldType::String
                                                                                          : primeira.dataType());
    } catch (const Error&) {
        return;   // a text that is not of the column's type finds nothing
    }
    QString coluna = primeira.fieldName();
    // The column name goes between double quotes, where a quote inside it must be doubled: A"B
    // becomes A""B.
    coluna.replace(QLatin1Char('"'), QStringLiteral("\"\""));

    db::Query busca(banco);
    busca.sql() << QStringLiteral("SELECT * FROM (") << sql << QStringLiteral(") X")
                << QStringLiteral(" WHERE X.\"%1\" = :%2").arg(coluna, kNomeValorDigitado);
    vinculaParametrosPesquisa(busca);
    // Set after the controls are bound, so the typed value is the last one written to this
    // parameter.
    db::Param& digitado = busca.paramByName(kNomeValorDigitado);
    digitado.setDataType(primeira.dataType() == db::FieldType::Unknown ? db::FieldType::String : primeira.dataType());
    digitado.setValue(valor);
    busca.open();
    // The second column holds the description. With no row, or a query of one column, the label
    // stays empty.
    if (!busca.isEmpty() && busca.fieldCount() > 1)
        descricao->setText(busca.field(1).asString());
    descricao->adjustSize();
}

// ---- printing ----

void TF_ImprimeDocumento::B_VisualizaClick(QObject* Sender) { executa(Sender == B_Imprime); }

// Prints only when the sender is B_Imprime itself; a call with another object gives a preview.
// Callers get the right object from botaoImprime.
void TF_ImprimeDocumento::B_ImprimeClick(QObject* Sender) { executa(Sender == B_Imprime); }

// Goes through the same steps as a user: enter the code, leave the edit, fill the controls, run.
// The code is written as a whole number, so 123.0 becomes "123". If that model is already loaded
// its controls are reused, and parameters absent from Params keep the values they had.
void TF_ImprimeDocumento::ImprimeDocumentoSemTela(double ID, const db::Params& Params, QObject* /*Sender*/)
{
    edtDocumento->setText(QString::number(qlonglong(ID)));
    NovoDocumento = edtDocumento->text();
    edtDocumentoExit(edtDocumento);
    preencheControles(Params);
    executa(true);
}

// Same steps as ImprimeDocumentoSemTela, ending in a preview.
void TF_ImprimeDocumento::VisualizaDocumentoSemTela(double ID, const db::Params& Params, QObject* /*Sender*/)
{
    edtDocumento->setText(QString::number(qlonglong(ID)));
    NovoDocumento = edtDocumento->text();
    edtDocumentoExit(edtDocumento);
    preencheControles(Params);
    executa(false);
}

// Common end of both buttons and both calls without a window. The model is read again at each run,
// so the run uses its present content, and a read that fails with an Error is reported like a
// model that was not found.
void TF_ImprimeDocumento::executa(bool imprimir)
{
    if (edtDocumento->text().trimmed().isEmpty()) {
        ui::dialogs().warning(kInformeModelo, kTituloAdvertencia);
        return;
    }
    // a code typed and never left is loaded (and checked) first
    if (NovoDocumento != AntigoDocumento)
        edtDocumentoExit(edtDocumento);
    std::optional<Modelo> modelo;
    try {
        if (idModelo_ != 0)
            modelo = leModeloPermitido(idModelo_);
    } catch (const Error&) {
        modelo.reset();
    }
    if (!modelo) {
        ui::dialogs().error(kProblemasModelo, kTituloAdvertencia);
        return;
    }
    // Frees the data components on every way out of the run, exceptions included. It holds a
    // reference to the member, so it also covers components that are created later in the run.
    struct LiberaComponentes {
        std::unique_ptr<ComponentesModelo>& c;
        ~LiberaComponentes() { c.reset(); }
    } libera{componentes_};
    if (modelo->relatorio())
        executaRelatorio(*modelo, imprimir);
    else
        executaOffice(*modelo, imprimir);
}

// The order matters: the components are created from the model's data queries, their parameters
// get types, and then values from the controls. The lists are handed over last, still before
// either path reads any data.
void TF_ImprimeDocumento::preparaDados()
{
    componentes_ = std::make_unique<ComponentesModelo>(this, leConsultasDados(idModelo_), QStringLiteral("RBqry_"));
    componentes_->tipaParametros(leParametros(idModelo_, false));
    componentes_->atribuiParametros([this](const QString& nome) { return valorControle(nome); });
    gravaListas();
}

void TF_ImprimeDocumento::executaOffice(const Modelo& modelo, bool imprimir)
{
    office::OfficeSuite& programa = office::officeSuite();
    // Printing needs a program that can convert and print; a preview needs one that can open
    // documents. Checked before any data is prepared.
    if (imprimir ? !programa.canConvertAndPrint() : !programa.canOpen()) {
        ui::dialogs().error(kSemSoftware, kTituloAdvertencia);
        return;
    }
    preparaDados();
    QStringList documentos;
    try {
        documentos = geraDocumentos(modelo, *componentes_, modelo.nomeArquivo, false);
    } catch (const Abort&) {
        throw;
    } catch (const Error& e) {
        ui::dialogs().warning(kFalhaModeloOffice + QStringLiteral("\r") + e.message(), kTituloAdvertencia);
        return;
    }
    if (documentos.isEmpty()) {
        ui::dialogs().information(QStringLiteral("Nenhum documento foi gerado: a consulta do modelo não trouxe registros."),
                                  kTituloAviso);
        return;
    }
    QStringList falhas;
    if (!imprimir) {
        falhas = visualizaDocumentos(documentos);
    } else {
        // The dialog comes after the documents are generated, so an empty result is reported
        // without asking for a printer. Cancelling it prints nothing and shows no message.
        if (ui::dialogs().exec(*PrintDialog1()) != QDialog::Accepted)
            return;
        QPrinter* impressora = printer();
        // The printer chosen here also becomes the report layer's current printer.
        report::CurrentPrinter::setPrinterName(impressora->printerName());
        // At least one copy is requested, even if the printer reports a count of zero.
        falhas = imprimeDocumentos(documentos, impressora->printerName(), std::max(1, impressora->copyCount()));
    }
    if (!falhas.isEmpty()) {
        ui::dialogs().error(mensagemFalhas(falhas, imprimir), kTituloAdvertencia);
        return;
    }
    ui::dialogs().information(kProcessoConcluido, kTituloAviso);
}

void TF_ImprimeDocumento::executaRelatorio(const Modelo& modelo, bool imprimir)
{
    // Without a registered executor the run ends here, before any query is prepared.
    if (!framework::FormFactory<IExecutorRelatorio>::isSet()) {
        ui::dialogs().error(QStringLiteral("O modelo %1 - %2 é um relatório armazenado (tipo \"R\"), que esta versão ainda não "
                                           "imprime. Nada foi impresso.")
                                .arg(qlonglong(modelo.id))
                                .arg(modelo.descricao),
                            kTituloAdvertencia);
        return;
    }
    preparaDados();
    // Each main query is opened before its details, and all of them before the executor receives
    // the sources.
    for (db::Query* q : componentes_->consultasPrincipais()) {
        componentes_->abre(*q);
        componentes_->abreDetalhes(*q);
    }
    DefinicaoArmazenada definicao{modelo.descricao, QString::fromUtf8(modelo.conteudo), {}};
    // The executor must be done with the sources when its call returns, because executa frees the
    // components they come from right afterwards.
    auto executor = framework::FormFactory<IExecutorRelatorio>::create(this);
    if (imprimir)
        executor->Imprime(definicao, componentes_->fontesRelatorio());
    else
        executor->Visualiza(definicao, componentes_->fontesRelatorio());
}

} // namespace kavro::printing
