/*
 * Runs a dialog that collects the instalment count, due-date rule and origin, and turns them into
 * a generation run. The constructor builds the fields and routes their signals to handlers;
 * showing the form then resets the outputs and picks starting choices. The widgets are the only
 * store of the user's input until the OK handler packs them, with the values and callbacks set by
 * the caller, into one EntradaParcelas. What the generation writes to its SaidaParcelas is copied
 * back to the members that the caller reads.
 */
#include "payables/U_GerarParcelasContasPagar.h"

#include "core/U_KAVRO_Consultas.h"
#include "framework/search/PesquisaCampo.h"
#include "payables/CabecalhoTituloPagar.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavro::payables {

namespace {

// Used both to write and to read the date fields, so the two directions must stay on one format.
// Text that does not fit it is read as an invalid QDate.
const QString kFormatoDataParcelas = QStringLiteral("dd/MM/yyyy");

// The field has no parent here; it gets one when a layout that belongs to the window takes it in.
QLineEdit* editParcelas(const char* nome)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(nome));
    return e;
}

// Each button's id is its position in itens, and the handlers and entrada() compare against those
// ids, so reordering the captions changes their meaning. No button starts checked. The group
// belongs to dono, while the box belongs to the window's layout.
QButtonGroup* gruposParcelas(QWidget* dono, QBoxLayout* l, const char* nome, const QString& titulo, const QStringList& itens)
{
    auto* caixa = new QGroupBox(titulo);
    caixa->setObjectName(QLatin1String(nome));
    auto* ll = new QHBoxLayout(caixa);
    auto* grupo = new QButtonGroup(dono);
    for (int i = 0; i < itens.size(); ++i) {
        auto* b = new QRadioButton(itens.at(i));
        b->setObjectName(QLatin1String(nome) + QString::number(i));
        // Without an explicit id Qt would hand out negative ones, and tests such as checkedId() ==
        // 1 would never match.
        grupo->addButton(b, i);
        ll->addWidget(b);
    }
    l->addWidget(caixa);
    return grupo;
}

} // namespace

TF_GerarParcelasContasPagar::TF_GerarParcelasContasPagar(QWidget* parent) : framework::TF_Single_Form(parent)
{
    setObjectName(QStringLiteral("F_GerarParcelasContasPagar"));
    setWindowTitle(QStringLiteral("Gerar Parcelas Contas Pagar"));
    B_OK = addToolButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QStringLiteral("Grava e fecha a tela"));
    auto* principal = new QVBoxLayout(clientArea());
    auto* campos = new QFormLayout;
    principal->addLayout(campos);
    Edit1 = editParcelas("Edit1");
    campos->addRow(QStringLiteral("Parcelas"), Edit1);
    Label7 = new QLabel;
    Label7->setObjectName(QStringLiteral("Label7"));
    campos->addRow(QStringLiteral("Valor Parcela"), Label7);
    PanelContrato = new QWidget;
    PanelContrato->setObjectName(QStringLiteral("PanelContrato"));
    auto* contratoLinha = new QHBoxLayout(PanelContrato);
    contratoLinha->setContentsMargins(0, 0, 0, 0);
    auto* label5 = new QLabel(QStringLiteral("Valor Contrato"));
    label5->setObjectName(QStringLiteral("Label5"));
    contratoLinha->addWidget(label5);
    LabelValorContrato = new QLabel;
    LabelValorContrato->setObjectName(QStringLiteral("DBText1"));
    contratoLinha->addWidget(LabelValorContrato);
    principal->addWidget(PanelContrato);

    // The caption order gives the ids 0, 1 and 2, which entrada() casts straight to PrazoParcelas;
    // the order and that enum must change together.
    Prazo = gruposParcelas(this, principal, "Prazo", QStringLiteral("Prazo"),
                           {QStringLiteral("Data Fixa"), QStringLiteral("Dia Fixo"), QStringLiteral("Projeção Dias")});
    auto* prazos = new QFormLayout;
    principal->addLayout(prazos);
    cxDateEdit1 = editParcelas("cxDateEdit1");
    prazos->addRow(QStringLiteral("Data"), cxDateEdit1);
    edtDiaFixo = editParcelas("edtDiaFixo");
    prazos->addRow(QStringLiteral("Dia"), edtDiaFixo);
    Edit2 = editParcelas("Edit2");
    Edit2->setText(QStringLiteral("30"));
    prazos->addRow(QStringLiteral("Dias"), Edit2);

    cxRadioGroup1 = gruposParcelas(this, principal, "cxRadioGroup1", QStringLiteral("Origem"),
                                   {QStringLiteral("Manter  Origem"), QStringLiteral("Previsão")});
    PanelPrevisao = new QWidget;
    PanelPrevisao->setObjectName(QStringLiteral("PanelPrevisao"));
    auto* previsao = new QFormLayout(PanelPrevisao);
    auto* local = new QHBoxLayout;
    EditEmpresaLocal = editParcelas("EditEmpresaLocal");
    local->addWidget(EditEmpresaLocal);
    B_EmpresaLocal = new QToolButton;
    B_EmpresaLocal->setObjectName(QStringLiteral("B_EmpresaLocal"));
    B_EmpresaLocal->setText(QStringLiteral("..."));
    local->addWidget(B_EmpresaLocal);
    LabelEmpresaLocal = new QLabel;
    LabelEmpresaLocal->setObjectName(QStringLiteral("LabelEmpresaLocal"));
    local->addWidget(LabelEmpresaLocal, 1);
    previsao->addRow(QStringLiteral("Local"), local);
    cxDateEdit2 = editParcelas("cxDateEdit2");
    previsao->addRow(QStringLiteral("Emissão"), cxDateEdit2);
    principal->addWidget(PanelPrevisao);
    principal->addStretch();

    // Handlers such as Edit1Exit end by throwing Abort, and Qt does not support exceptions leaving
    // a slot, so each connection goes through a guard.
    ui::connectGuarded(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(B_OK); });
    ui::connectGuarded(B_EmpresaLocal, &QToolButton::clicked, this, [this] { B_EmpresaLocalClick(); });
    // idClicked comes from a click, not from setChecked(), which is why FormShow has to apply the
    // starting state itself.
    connect(Prazo, &QButtonGroup::idClicked, this, [this](int i) { ui::guard([&] { PrazoClick(i); }); });
    connect(cxRadioGroup1, &QButtonGroup::idClicked, this, [this](int i) { ui::guard([&] { cxRadioGroup1Click(i); }); });
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { ui::guard([&] { Edit1Exit(); }); });
    connect(EditEmpresaLocal, &QLineEdit::editingFinished, this, [this] { ui::guard([&] { EditEmpresaLocalExit(); }); });
    new framework::TeclaPesquisa(EditEmpresaLocal, B_EmpresaLocal);
    resize(460, 380);
}

// Prepares the dialog for each showing. The due-date rule chosen last time is kept, while the
// origin goes back to its first option.
void TF_GerarParcelasContasPagar::FormShow(QObject* Sender)
{
    TF_Single_Form::FormShow(Sender);
    bool ok = false;
    const double n = Edit1->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok)
        Edit1->setText(QString::number(std::llround(n)));
    // Cleared so that a dialog closed without generating leaves 0 and an empty number, not the
    // results of an earlier run.
    v_new_sequencial = 0;
    v_numero_titulo.clear();
    // Checking the button in code does not run cxRadioGroup1Click, so the panel is hidden by hand
    // on the next line.
    cxRadioGroup1->button(0)->setChecked(true);
    PanelPrevisao->hide();
    PanelContrato->setVisible(contrato);
    // checkedId() is -1 until a rule is chosen; the fallback 2 is "Projeção Dias", the same
    // default that entrada() uses.
    PrazoClick(Prazo->checkedId() < 0 ? 2 : Prazo->checkedId());
}

// Serves both a click and FormShow, so it checks the button itself; for a click that changes
// nothing. Only visibility changes: a hidden field keeps its text and entrada() still reads it.
void TF_GerarParcelasContasPagar::PrazoClick(int indice)
{
    if (QAbstractButton* b = Prazo->button(indice))
        b->setChecked(true);
    cxDateEdit1->setVisible(indice == 0 || indice == 2);
    edtDiaFixo->setVisible(indice == 1);
    Edit2->setVisible(indice == 2);
    // The due date is fetched again each time "Data Fixa" is applied while the dialog is on
    // screen, replacing a typed date. An invalid date from the callback leaves the field empty.
    if (indice == 0 && vencimentoDetalhe && isVisible())
        cxDateEdit1->setText(vencimentoDetalhe().toString(kFormatoDataParcelas));
}

// Going back to the first option hides the panel but does not clear it. entrada() then reports
// previsao as false and still passes on the place and issue date.
void TF_GerarParcelasContasPagar::cxRadioGroup1Click(int indice)
{
    PanelPrevisao->setVisible(indice == 1);
    if (indice == 1 && preencheprevisao)
        preencheprevisao();
}

// Only emptiness is checked here, blanks counting as empty; whether the text is a usable count is
// left to quantidadeParcelas in B_OKClick.
void TF_GerarParcelasContasPagar::Edit1Exit()
{
    if (Edit1->text().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("Digite a quantidade de parcelas !"));
        Edit1->setFocus();
        throw Abort();
    }
    Label7->show();
}

void TF_GerarParcelasContasPagar::EditEmpresaLocalExit()
{
    const QString codigo = EditEmpresaLocal->text().trimmed();
    // An empty code clears the name without a query.
    LabelEmpresaLocal->setText(codigo.isEmpty() ? QString()
                                                : core::buscaCampo("KAVRO_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", codigo.toDouble()).toString());
}

void TF_GerarParcelasContasPagar::B_EmpresaLocalClick()
{
    framework::PesquisaCampo p = pesquisaEmpresa();
    p.dialogo = framework::PesquisaCampo::Dialogo::Global2;
    const QVariant escolhido = framework::abrePesquisa(p);
    // A null answer means nothing was chosen, and the current code and name stay as they are.
    if (escolhido.isNull())
        return;
    EditEmpresaLocal->setText(escolhido.toString());
    // setText() does not emit editingFinished, so the name lookup is called directly.
    EditEmpresaLocalExit();
}

// Copies the screen without judging it: an unreadable date goes on as an invalid QDate and an
// unreadable interval as 0. It asks tituloAtual for the key at this moment, so it must run after
// the title has been saved.
EntradaParcelas TF_GerarParcelasContasPagar::entrada(int parcelas) const
{
    EntradaParcelas e;
    e.titulo = tituloAtual ? tituloAtual() : 0;
    e.parcelas = parcelas;
    e.contrato = contrato;
    e.valorContrato = valorContrato;
    e.prazo = PrazoParcelas(Prazo->checkedId() < 0 ? 2 : Prazo->checkedId());
    e.base = QDate::fromString(cxDateEdit1->text().trimmed(), kFormatoDataParcelas);
    e.intervalo = Edit2->text().trimmed().toInt();
    e.previsao = cxRadioGroup1->checkedId() == 1;
    // A blank place leaves empresaLocal at its default instead of turning it into company 0.
    if (!EditEmpresaLocal->text().trimmed().isEmpty())
        e.empresaLocal = EditEmpresaLocal->text().trimmed().toDouble();
    e.emissao = QDate::fromString(cxDateEdit2->text().trimmed(), kFormatoDataParcelas);
    e.verificaRateio = verificaRateio;
    e.copiaCusto = copiaCusto;
    return e;
}

// The count is checked before the question, and the title is saved before entrada() reads its key,
// so a bad count or a refusal leaves everything unsaved.
void TF_GerarParcelasContasPagar::B_OKClick(QObject* /*Sender*/)
{
    int n = 0;
    try {
        n = quantidadeParcelas(Edit1->text());
    } catch (const Abort&) {
        Edit1->setFocus();
        throw;
    }
    ui::Message pergunta;
    pergunta.kind = ui::MessageKind::Information;
    pergunta.text = QStringLiteral("Confirma a criação das parcelas?");
    pergunta.buttons = {ui::Button::Yes, ui::Button::No};
    // Anything but Yes, including a box closed without an answer, stops here.
    if (ui::dialogs().show(pergunta) != ui::Button::Yes)
        return;
    if (gravaTitulo)
        gravaTitulo();
    SaidaParcelas saida;
    // Reads saida at the time of the call, so it serves the normal and the failing path alike.
    const auto guarda = [&] {
        v_new_sequencial = saida.v_new_sequencial;
        v_numero_titulo = saida.v_numero_titulo;
        Label7->setText(saida.valorParcela);
    };
    try {
        geraParcelas(entrada(n), saida);
    } catch (...) {
        // Results that geraParcelas had already written to saida before failing still reach the
        // members and the label; the exception then goes on to the guard.
        guarda();
        throw;
    }
    guarda();
    Edit1->setFocus();
}

} // namespace kavro::payables
