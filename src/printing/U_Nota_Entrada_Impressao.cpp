/*
 * Lets the user settle client, carrier and rural property on an invoice row before printing.
 * FormShow lays the dialog out by the calculo_faturamento setting and puts the row in edit; the
 * exit handlers look up names for the typed codes, and the search buttons write a chosen code and
 * then run the same exit handlers. B_OKClick checks, posts and applies the row. The flag
 * postadoAqui_ links it with B_CancelaClick, which must know whether a failed save left a posted
 * change in the cache.
 */
#include "printing/U_Nota_Entrada_Impressao.h"

#include "core/U_KAVRO_Consultas.h"
#include "framework/search/C_PesquisaGlobal2.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include "ui_U_Nota_Entrada_Impressao.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <functional>

namespace kavro::printing {

namespace {

// The setting is compared exactly with these two values, with no trimming or change of case; any
// other text falls into the third case, with a client and no property.
const QString kMetodoA = QStringLiteral("METODO_A");
const QString kMetodoC = QStringLiteral("METODO_C");

// A number field read as a number, Null as 0.
double numeroCampo(db::Query& q, const char* nome)
{
    const db::Field& f = q.fieldByName(QString::fromLatin1(nome));
    return f.isNull() ? 0 : f.asFloat();
}

// F3 in a code edit runs its row's search.
void ligaF3(QWidget* edit, QWidget* dono, std::function<void()> pesquisa)
{
    auto* f3 = new QAction(edit);
    f3->setObjectName(edit->objectName() + QStringLiteral("_F3"));
    f3->setShortcut(QKeySequence(Qt::Key_F3));
    // The shortcut answers only while its own edit has the focus. With a wider context the three
    // F3 actions of this dialog would be ambiguous and none would trigger.
    f3->setShortcutContext(Qt::WidgetShortcut);
    edit->addAction(f3);
    ui::connectGuarded(f3, &QAction::triggered, dono, std::move(pesquisa));
}

// Gives the shared search form as a reference, so the callers need no null test: without the form
// the click ends here with an error, before the row is changed.
framework::TF_PesquisaGlobal2& pesquisa()
{
    if (!framework::F_PesquisaGlobal2)
        throw Error(QStringLiteral("A pesquisa não está disponível."));
    return *framework::F_PesquisaGlobal2;
}

} // namespace

QVariant idPropriedadeDigitado(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    // Brazilian format whatever the workstation's locale: "1.234" reads as 1234 and "12,5" as
    // 12.5, while "12a" fails and raises the error.
    const double id = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(t, &ok);
    if (!ok)
        throw Error(QStringLiteral("Propriedade inválida: \"%1\" não é um código de propriedade. Por favor verifique!").arg(t));
    return id;
}

TF_Nota_Entrada_Impressao::TF_Nota_Entrada_Impressao(db::Query& notaEntrada, db::DataSource* fonte, QWidget* parent)
    : framework::TFilter(parent), ui_(std::make_unique<Ui::TF_Nota_Entrada_Impressao>()), nota_(notaEntrada)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Impressao"));
    setWindowTitle(QStringLiteral("Impressão"));
    ui_->setupUi(clientArea());
    resize(515, 162);
    Label1 = ui_->Label1;
    Label2 = ui_->Label2;
    Label3 = ui_->Label3;
    DBEdit1 = ui_->DBEdit1;
    DBText1 = ui_->DBText1;
    DBEdit2 = ui_->DBEdit2;
    Edit_Propriedade = ui_->Edit_Propriedade;
    b_Cliente = ui_->b_Cliente;
    b_transportadora = ui_->b_transportadora;
    b_propriedade = ui_->b_propriedade;
    Lb_Transportadora = ui_->Lb_Transportadora;
    Lb_Propriedade = ui_->Lb_Propriedade;

    if (!fonte) {
        // Kept in a member because the controls bound below go on using the source after the
        // constructor returns.
        fontePropria_ = std::make_unique<db::DataSource>(&nota_);
        fonte = fontePropria_.get();
    }
    DBEdit1->setDataSource(fonte);
    DBEdit1->setDataField(QStringLiteral("CODIGO_CLIENTE"));
    DBText1->setDataSource(fonte);
    DBText1->setDataField(QStringLiteral("RAZAO_SOCIAL_CLIENTE"));
    DBEdit2->setDataSource(fonte);
    DBEdit2->setDataField(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"));
    DBEdit1->OnExit = [this](QObject* s) { DBEdit1Exit(s); };
    DBEdit2->OnExit = [this](QObject* s) { DBEdit2Exit(s); };
    // A plain line edit has no OnExit hook; editingFinished stands in for it and also fires on
    // Enter, so the handler can run while the focus stays in the edit.
    ui::connectGuarded(Edit_Propriedade, &QLineEdit::editingFinished, this, [this] { Edit_PropriedadeExit(Edit_Propriedade); });
    ui::connectGuarded(b_Cliente, &QToolButton::clicked, this, [this] { b_ClienteClick(b_Cliente); });
    ui::connectGuarded(b_transportadora, &QToolButton::clicked, this, [this] { b_transportadoraClick(b_transportadora); });
    ui::connectGuarded(b_propriedade, &QToolButton::clicked, this, [this] { b_propriedadeClick(b_propriedade); });
    // F3: the client's and the property's search while their button is enabled, the carrier's always
    ligaF3(DBEdit1, this, [this] {
        if (b_Cliente->isEnabled())
            b_ClienteClick(b_Cliente);
    });
    ligaF3(DBEdit2, this, [this] { b_transportadoraClick(b_transportadora); });
    ligaF3(Edit_Propriedade, this, [this] {
        if (b_propriedade->isEnabled())
            b_propriedadeClick(b_propriedade);
    });
}

TF_Nota_Entrada_Impressao::~TF_Nota_Entrada_Impressao() = default;

QString TF_Nota_Entrada_Impressao::calculoFaturamento() const
{
    return core::valorConfiguracao("calculo_faturamento").toString();
}

// Only METODO_C hides the client row, and B_OKClick then skips the check that the client exists.
// FormShow applies the same condition to the controls, so the two must change together.
bool TF_Nota_Entrada_Impressao::clienteVisivel() const { return calculoFaturamento() != kMetodoC; }

// METODO_A shows client and property, METODO_C only the property, any other value only the client.
// The carrier is shown in all three cases.
void TF_Nota_Entrada_Impressao::FormShow(QObject* Sender)
{
    framework::TFilter::FormShow(Sender);
    DBEdit2Exit(DBEdit2);
    const QString metodo = calculoFaturamento();
    const db::Field& propriedade = nota_.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"));
    const bool clienteVisivel = metodo != kMetodoC;
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, DBEdit1, b_Cliente, DBText1})
        w->setVisible(clienteVisivel);
    const bool propriedadeVisivel = metodo == kMetodoA || metodo == kMetodoC;
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Edit_Propriedade, b_propriedade, Lb_Propriedade})
        w->setVisible(propriedadeVisivel);
    if (metodo == kMetodoA) {
        Edit_Propriedade->clear();
        Lb_Propriedade->setText(QStringLiteral("-"));
        Edit_Propriedade->setText(propriedade.isNull() ? QString() : propriedade.asString());
        // setText does not emit editingFinished, so the handler is called by hand to show the
        // address of the stored property.
        Edit_PropriedadeExit(Edit_Propriedade);
    } else if (metodo == kMetodoC) {
        Edit_Propriedade->setText(propriedade.isNull() ? QString() : propriedade.asString());
    } else {
        // OK writes this edit's text to the row, so with the property hidden the saved
        // ID_PROPRIEDADE_RURAL is Null.
        Edit_Propriedade->clear();
    }
    // The row stays in edit while the dialog is used; OK posts this edit and Cancel drops it.
    nota_.edit();
    // A choice left by an earlier showing must not pass for one made now; only a completed OK sets
    // it again.
    PropriedadeRuralImpressao = 0;
}

// Writes the client's name into the row, and DBText1 shows it through the data source. The row
// must already be in edit: FormShow sees to that, and b_ClienteClick calls edit() itself. A Null
// code is looked up as 0.
void TF_Nota_Entrada_Impressao::DBEdit1Exit(QObject* /*Sender*/)
{
    const QVariant razao = core::buscaCampo("KAVRO_FIN.CLIENTE", "Razao_Social", "CODIGO_CLIENTE", "",
                                            numeroCampo(nota_, "CODIGO_CLIENTE"));
    nota_.fieldByName(QStringLiteral("RAZAO_SOCIAL_CLIENTE")).setValue(razao);
}

// Changes the label only and leaves the row alone, which is why FormShow can call it before the
// row is in edit.
void TF_Nota_Entrada_Impressao::DBEdit2Exit(QObject* /*Sender*/)
{
    const QVariant razao = core::buscaCampo("KAVRO_VEN.TRANSPORTADORA", "Razao_Social", "sequencial_transportadora", "",
                                            numeroCampo(nota_, "SEQUENCIAL_TRANSPORTADORA"));
    Lb_Transportadora->setText(razao.isNull() ? QString() : razao.toString());
}

// Under METODO_A this only shows the address from KAVRO_COOP, and the id reaches the row at OK.
// Otherwise it shows the description from KAVRO_PEC and writes the id to the row at once. A text
// such as "abc" clears the label in the first case and raises the error in the second.
void TF_Nota_Entrada_Impressao::Edit_PropriedadeExit(QObject* /*Sender*/)
{
    const QString texto = Edit_Propriedade->text();
    if (calculoFaturamento() == kMetodoA) {
        // a text that is no number names no property (OK refuses it)
        QVariant id;
        try {
            id = idPropriedadeDigitado(texto);
        } catch (const Error&) {
        }
        const QVariant endereco = id.isNull() ? QVariant()
                                              : core::buscaCampo("KAVRO_COOP.Propriedade_Rural", "endereco", "id_propriedade_rural", "", id);
        Lb_Propriedade->setText(endereco.isNull() ? QString() : endereco.toString());
        return;
    }
    const QVariant id = idPropriedadeDigitado(texto);
    const QVariant descricao =
        id.isNull() ? QVariant() : core::buscaCampo("KAVRO_PEC.Propriedade_Rural", "descricao", "id_propriedade_rural", "", id);
    Lb_Propriedade->setText(descricao.isNull() ? QString() : descricao.toString());
    nota_.edit();
    nota_.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).setValue(id);
}

void TF_Nota_Entrada_Impressao::b_ClienteClick(QObject* /*Sender*/)
{
    DBEdit1->setFocus();
    const QVariant codigo = pesquisa().Open(QStringLiteral("SELECT razao_social \"Razão Social\", codigo_cliente \"Código\","
                                                           " cgc \"CGC\", nome_fantazia \"Fantasia\" FROM KAVRO_FIN.CLIENTE"),
                                            2, 1, 1, framework::pgWordSearch);
    if (codigo.isNull())
        return;
    // The order counts: the field is set with the row in edit, and DBEdit1Exit reads the new code
    // back from the row to find the name.
    nota_.edit();
    nota_.fieldByName(QStringLiteral("CODIGO_CLIENTE")).setValue(codigo);
    DBEdit1Exit(DBEdit1);
}

void TF_Nota_Entrada_Impressao::b_transportadoraClick(QObject* /*Sender*/)
{
    DBEdit2->setFocus();
    const QVariant codigo = pesquisa().Open(QStringLiteral("SELECT razao_social \"Razão Social\", sequencial_transportadora \"Código\""
                                                           " FROM KAVRO_VEN.TRANSPORTADORA"),
                                            2, 1, 1, framework::pgWordSearch);
    // A Null result means that nothing was chosen; row and label stay as they were.
    if (codigo.isNull())
        return;
    nota_.edit();
    nota_.fieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).setValue(codigo);
    DBEdit2Exit(DBEdit2);
}

// Searches the table that fits the method. Under METODO_A a row with a client offers only the
// properties whose id_entidade is that client's, and a row without one offers them all; the other
// methods list KAVRO_PEC by description.
void TF_Nota_Entrada_Impressao::b_propriedadeClick(QObject* /*Sender*/)
{
    Edit_Propriedade->setFocus();
    QVariant codigo;
    if (calculoFaturamento() == kMetodoA) {
        const db::Field& cliente = nota_.fieldByName(QStringLiteral("CODIGO_CLIENTE"));
        if (cliente.isNull()) {
            codigo = pesquisa().Open(QStringLiteral("SELECT p.endereco \"Endereço\", p.id_propriedade_rural \"Código\""
                                                    " FROM kavro_coop.propriedade_rural p"),
                                     2, 1, 1, framework::pgWordSearch);
        } else {
            // Taken out as a number so that the parameter callback holds its own copy instead of a
            // reference to the field.
            const double codigoCliente = cliente.asFloat();
            codigo = pesquisa().Open(QStringLiteral("SELECT p.endereco \"Endereço\", p.id_propriedade_rural \"Código\""
                                                    " FROM kavro_coop.propriedade_rural p, kavro_fin.cliente c"
                                                    " WHERE c.id_entidade = p.id_entidade AND c.codigo_cliente = :codigo_cliente"),
                                     2, 1, 1, framework::pgWordSearch,
                                     [codigoCliente](db::Query& q) { q.paramByName("codigo_cliente").setAsFloat(codigoCliente); });
        }
    } else {
        codigo = pesquisa().Open(QStringLiteral("SELECT DESCRICAO \"Descrição\", id_propriedade_rural \"Código\""
                                                " FROM KAVRO_PEC.PROPRIEDADE_RURAL"),
                                 2, 1, 1, framework::pgWordSearch);
    }
    if (codigo.isNull())
        return;
    // The id goes through the edit's text, as if typed, and Edit_PropriedadeExit parses it back;
    // the call is explicit because setText does not emit editingFinished.
    Edit_Propriedade->setText(db::convert::toString(codigo));
    Edit_PropriedadeExit(Edit_Propriedade);
}

// The accepted result is set last, so a failed check or save leaves the dialog open. The row is
// posted only after the client and the property text have passed.
void TF_Nota_Entrada_Impressao::B_OKClick(QObject* /*Sender*/)
{
    // the active control's exit runs before the checks
    if (QWidget* ativo = focusWidget())
        ativo->clearFocus();
    if (clienteVisivel()) {
        db::Query existe(db::Database::named(QStringLiteral("Data_Base")));
        existe.sql() << "select 1 from kavro_fin.cliente where codigo_cliente = :codigo";
        // A Null client code is looked up as 0, so an empty client is refused unless a client with
        // code 0 exists.
        existe.paramByName("codigo").setAsFloat(numeroCampo(nota_, "CODIGO_CLIENTE"));
        existe.open();
        if (existe.isEmpty()) {
            ui::dialogs().error(QStringLiteral("Cliente não cadastrado !"));
            throw Abort();
        }
    }
    // Parsed again here because the METODO_A exit handler swallows a bad text; the error comes
    // before the post.
    const QVariant propriedade = idPropriedadeDigitado(Edit_Propriedade->text());
    nota_.edit();
    // Only an empty CGC_CLIENTE is filled, with the CGC of the client registered under the row's
    // CGC_FORNECEDOR. If there is none, the field becomes Null.
    if (nota_.fieldByName(QStringLiteral("CGC_CLIENTE")).asString().isEmpty()) {
        db::Query cgc(db::Database::named(QStringLiteral("Data_Base")));
        cgc.sql() << "select CGC from KAVRO_FIN.cliente where (cgc = :cgc)";
        cgc.paramByName("cgc").setAsString(nota_.fieldByName(QStringLiteral("CGC_FORNECEDOR")).asString());
        cgc.open();
        nota_.fieldByName(QStringLiteral("CGC_CLIENTE")).setValue(cgc.isEmpty() ? QVariant() : cgc.field(0).value());
    }
    nota_.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).setValue(propriedade);
    if (nota_.editing()) {
        nota_.post();
        // Set between the post and the write: if applyUpdates throws, the flag stays true and
        // tells Cancel that the cache holds a change of this dialog.
        postadoAqui_ = true;
        try {
            nota_.applyUpdates();
        } catch (...) {
            // nothing was written: the row stays as chosen, in edit, for another try or Cancel
            nota_.edit();
            throw;
        }
        // Reached only after a successful write; from here Cancel has nothing to revert.
        nota_.commitUpdates();
        postadoAqui_ = false;
    }
    PropriedadeRuralImpressao = propriedade.isNull() ? 0 : propriedade.toDouble();
    setModalResult(QDialog::Accepted);
}

// Undoes in reverse order. After a failed OK the row has a posted change and a newer edit on top:
// cancel() drops the edit, then revertRecord() removes the posted change. Without the flag,
// revertRecord() could also discard cached changes made before this dialog opened.
void TF_Nota_Entrada_Impressao::B_CancelaClick(QObject* Sender)
{
    PropriedadeRuralImpressao = 0;
    if (nota_.editing())
        nota_.cancel();
    if (postadoAqui_) {
        nota_.revertRecord();
        postadoAqui_ = false;
    }
    framework::TFilter::B_CancelaClick(Sender);
}

} // namespace kavro::printing
