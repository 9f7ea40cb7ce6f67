/*
 * Lets the user tick receivable titles and registers the ticked ones as compensation for an
 * invoice. The caller has to set the invoice number before opening the list, since it is bound at
 * that moment; nothing here opens the query. Ticks live in the dataset, where grid, bulk buttons
 * and registration all find them. InseriuCompensacao carries the outcome to the caller and is true
 * only after OK with a registration that reported success.
 */
#include "inbound/editor/U_Nota_Entrada_Detalhe_Titulos_Compensacao.h"

#include "framework/widgets/FormControlHelpers.h"
#include "inbound/financeiro/CompensacaoNota.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/ui/EventGuard.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::inbound {

TF_Nota_Entrada_Detalhe_Titulos_Compensacao::TF_Nota_Entrada_Detalhe_Titulos_Compensacao(QWidget* parent)
    : TF_Single_Form(parent), lista_(QStringLiteral("Data_Base"))
{
    setObjectName(QLatin1String(nomeFormulario));
    setWindowTitle(QStringLiteral("Adicionar Títulos a Receber"));
    lista_.sql() = sqlTituloCompensacao();
    // The tick lives only in memory: the update object writes nothing.
    upd_.modifySQL() << "/* marca de seleção */";
    // Ticks are posted to the cache and not sent to the database row by row.
    lista_.setCachedUpdates(true);
    lista_.setUpdateObject(&upd_);
    // Reads the member when the query opens, not when the dialog is built, so a new invoice number
    // takes effect only after the list is reopened.
    lista_.beforeOpen = [this](db::Query& q) { q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(vSequencialNotaEntrada); };
    lista_.afterOpen = [](db::Query& q) {
        // The format is set after each opening, when the result's fields can be looked up; a
        // result without this field is left alone. An amount such as 1234.5 then shows two
        // decimals and a thousands separator.
        if (db::Field* f = q.findField(QStringLiteral("VALOR_ABERTO")))
            f->displayFormat = QStringLiteral("###,###,##0.00");
    };

    auto* grupo = new QGroupBox(QStringLiteral(" Selecionar Títulos "), clientArea());
    grupo->setObjectName(QStringLiteral("GroupBox1"));
    auto* lg = new QVBoxLayout(grupo);
    view_Titulo = new QTableView(grupo);
    view_Titulo->setObjectName(QStringLiteral("view_Titulo"));
    auto* modelo = new db::DatasetModel(&lista_, view_Titulo);
    // The tick is the only column the user can change. Its 1 and 0 match the values the bulk
    // buttons write, so ticks made either way look the same to the registration.
    db::DatasetColumn marca(QStringLiteral("SELECIONADO"), QString());
    marca.checkBox = true;
    marca.checkedValue = QStringLiteral("1");
    marca.uncheckedValue = QStringLiteral("0");
    std::vector<db::DatasetColumn> colunas{marca};
    const std::pair<const char*, const char*> somenteLeitura[] = {
        {"DATA_VENCIMENTO", "Vencimento"}, {"NUMERO_TITULO", "Título"},      {"CODIGO_ESPECIE", "Espécie"},
        {"SEQUENCIAL_TITULO_RECEBER", "Chave"}, {"DATA_EMISSAO", "Emissão"}, {"FAVORECIDO", "Favorecido"},
        {"CODIGO_EMPRESA", "Empresa"},     {"CODIGO_EMPRESA_LOCAL", "Empresa Local"}, {"CIFRA", "Moeda"},
        {"VALOR_ABERTO", "Valor"}};
    // Titles contain accented letters and are read as UTF-8, while the field names are plain
    // ASCII.
    for (const auto& [campo, titulo] : somenteLeitura) {
        db::DatasetColumn c(QString::fromLatin1(campo), QString::fromUtf8(titulo));
        c.readOnly = true;
        colunas.push_back(c);
    }
    modelo->setColumns(std::move(colunas));
    view_Titulo->setModel(modelo);
    modelo->connectHeader(view_Titulo->horizontalHeader());
    lg->addWidget(view_Titulo);
    auto* botoes = new QHBoxLayout;
    b_MarcarTodos = new QPushButton(QStringLiteral("Selecionar Todos"), grupo);
    b_MarcarTodos->setObjectName(QStringLiteral("b_MarcarTodos"));
    b_DesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), grupo);
    b_DesmarcarTodos->setObjectName(QStringLiteral("b_DesmarcarTodos"));
    b_InverterSelecao = new QPushButton(QStringLiteral("Inverter Seleção"), grupo);
    b_InverterSelecao->setObjectName(QStringLiteral("b_InverterSelecao"));
    for (QPushButton* b : {b_MarcarTodos, b_DesmarcarTodos, b_InverterSelecao})
        botoes->addWidget(b);
    botoes->addStretch();
    lg->addLayout(botoes);
    auto* l = new QVBoxLayout(clientArea());
    l->addWidget(grupo);

    btnAdiciona = addToolButton(QStringLiteral("btnAdiciona"), QStringLiteral("&OK"), QStringLiteral("Adiciona à Compensação"));
    framework::setTag(btnAdiciona, 1);
    B_Sair->setText(QStringLiteral("&Cancela"));
    framework::setTag(B_Sair, 2);

    ui::connectGuarded(btnAdiciona, &QToolButton::clicked, this, [this] { btnAdicionaClick(btnAdiciona); });
    ui::connectGuarded(b_MarcarTodos, &QPushButton::clicked, this, [this] { b_MarcarTodosClick(b_MarcarTodos); });
    ui::connectGuarded(b_DesmarcarTodos, &QPushButton::clicked, this, [this] { b_DesmarcarTodosClick(b_DesmarcarTodos); });
    ui::connectGuarded(b_InverterSelecao, &QPushButton::clicked, this, [this] { b_InverterSelecaoClick(b_InverterSelecao); });
}

int TF_Nota_Entrada_Detalhe_Titulos_Compensacao::ShowModal() { return FramedForm::ShowModal(); }

void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::FormShow(QObject* Sender)
{
    TF_Single_Form::FormShow(Sender);
    framework::organizaBotoesToolBar(ToolBar1);
    // Clears the outcome of an earlier show, so that a reused dialog does not report it again.
    InseriuCompensacao = false;
}

void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::btnAdicionaClick(QObject*)
{
    // The outcome is stored before done() closes the dialog. If the registration throws, done() is
    // not reached and the dialog stays open with its ticks. The dialog is accepted even when this
    // returns false, so the caller has to look at the flag and not only at the dialog's result.
    InseriuCompensacao = registraTitulosCompensacao(lista_, vSequencialNotaEntrada);
    done(QDialog::Accepted);
}

// The bulk buttons work on the list itself and not on the grid's selection, so it does not matter
// which rows are highlighted.
void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::b_MarcarTodosClick(QObject*) { marcaTodosTitulos(lista_, 1); }
void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::b_DesmarcarTodosClick(QObject*) { marcaTodosTitulos(lista_, 0); }
void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::b_InverterSelecaoClick(QObject*) { inverteSelecaoTitulos(lista_); }

void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::B_SairClick(QObject* Sender)
{
    // Cleared before the base class closes the form, so the flag is already right for whatever
    // runs during the close.
    InseriuCompensacao = false;
    TF_Single_Form::B_SairClick(Sender);
}

void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::closeEvent(QCloseEvent* event)
{
    // Closing by the window frame does not pass through the cancel button, so the flag is cleared
    // here as well. After OK the result is Accepted and the stored outcome is kept.
    if (result() != QDialog::Accepted)
        InseriuCompensacao = false;
    TF_Single_Form::closeEvent(event);
}

std::unique_ptr<INota_Entrada_Detalhe_Titulos_Compensacao> criaNota_Entrada_Detalhe_Titulos_Compensacao(QWidget* parent)
{
    return std::make_unique<TF_Nota_Entrada_Detalhe_Titulos_Compensacao>(parent);
}

} // namespace kavro::inbound
