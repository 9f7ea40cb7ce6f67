/*
 * Lists advance titles in a read-only grid and ties the selected ones to the invoice being edited.
 * The dialog owns the query and prepares it on construction but does not open it; the caller
 * reaches it through the interface, so the methods here allow for a closed list. Grid, header and
 * button all work on that one query. Selected rows travel as row numbers to the routine that ties
 * them, and header clicks reorder the same list.
 */
#include "inbound/editor/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"

#include "framework/forms/TitleSort.h"
#include "framework/widgets/TitulosGrade.h"
#include "inbound/financeiro/AdiantamentosNota.h"
#include "inbound/nota/ContextoEditorNota.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/ui/EventGuard.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::inbound {

TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento(QWidget* parent)
    : TF_Single_Form(parent), lista_(QStringLiteral("Data_Base"))
{
    setObjectName(QLatin1String(nomeFormulario));
    setWindowTitle(QStringLiteral("Titulo Adiantamento"));
    preparaListaAdiantamentos(lista_);

    auto* l = new QVBoxLayout(clientArea());
    DBGrid1 = new QTableView(clientArea());
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto* modelo = new db::DatasetModel(&lista_, DBGrid1);
    modelo->setColumns({{QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa")},
                        {QStringLiteral("DATA_EMISSAO"), QStringLiteral("Data Emissão")},
                        {QStringLiteral("NUMERO_TITULO"), QStringLiteral("Número Título")},
                        {QStringLiteral("OC"), QStringLiteral("Ordem Compra")},
                        {QStringLiteral("DESCRICAO_ORIGEM"), QStringLiteral("Origem")},
                        {QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("Vencimento")},
                        {QStringLiteral("VALOR"), QStringLiteral("Valor Título")},
                        {QStringLiteral("VALOR_ABERTO"), QStringLiteral("Valor Aberto")},
                        {QStringLiteral("RESSARCIMENTO_ABERTO"), QStringLiteral("Ressarcimento em Aberto")},
                        {QStringLiteral("DATA_BAIXA"), QStringLiteral("Data Liquidação")},
                        {QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("Fornecedor")},
                        {QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"), QStringLiteral("Razão Social")}});
    modelo->setReadOnly(true);
    DBGrid1->setModel(modelo);
    modelo->connectHeader(DBGrid1->horizontalHeader());
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Each click adds or removes a row without a modifier key, so several titles can be gathered
    // for one press of the button.
    DBGrid1->setSelectionMode(QAbstractItemView::MultiSelection);
    // the advances' values in sight beside their titles and numbers, without scrolling sideways
    framework::colunasInteirasLadoALado(DBGrid1);
    l->addWidget(DBGrid1);
    SpeedButton1 = addToolButton(QStringLiteral("SpeedButton1"), QStringLiteral("Adiciona no Vencimento"),
                                 QStringLiteral("Adiciona no Vencimento"));
    ui::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(SpeedButton1); });
    ui::connectGuarded(modelo, &db::DatasetModel::titleClicked, this,
                       [this](int, const QString& campo) { DBGrid1TitleClick(campo); });
}

// The interface and the form both have a ShowModal, so the call is passed on to the form's version
// by name.
int TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::ShowModal() { return FramedForm::ShowModal(); }

void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::FormShow(QObject* Sender)
{
    TF_Single_Form::FormShow(Sender);
    // Decided again at each show, because the rows may differ from those of the last one.
    mostraOrdemCompra();
    if (lista_.active())
        lista_.first();
}

void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::mostraOrdemCompra()
{
    bool comOrdem = false;
    if (lista_.active()) {
        const int campo = lista_.fieldByName(QStringLiteral("OC")).index();
        // Stops at the first row with an order number; blanks count as none. Rows are read by
        // number, so the list's current record is not used. A closed or empty list leaves the
        // column hidden.
        for (int i = 0; i < lista_.recordCount() && !comOrdem; ++i)
            comOrdem = !lista_.valueAt(i, campo).toString().trimmed().isEmpty();
    }
    // The cast holds because the constructor puts the dataset model directly on the grid; a proxy
    // model in between would break it.
    const auto* modelo = static_cast<db::DatasetModel*>(DBGrid1->model());
    DBGrid1->setColumnHidden(modelo->columnOfField(QStringLiteral("OC")), !comOrdem);
}

void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::SpeedButton1Click(QObject*)
{
    std::vector<int> linhas;
    // Grid row numbers serve as record numbers of the list, which is right only while the view
    // shows the dataset model without a sorting proxy.
    for (const QModelIndex& i : DBGrid1->selectionModel()->selectedRows())
        linhas.push_back(i.row());
    // With nothing selected the focus goes to the grid, and the call below still runs with an
    // empty list.
    if (linhas.empty())
        DBGrid1->setFocus();
    const ContextoEditorNota& contexto = contextoEditorNota();
    const db::Query* nota = contexto.Q_Nota_Entrada;
    // Without an invoice or its key field, the key passed on is 0.
    const db::Field* chave = nota ? nota->findField(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")) : nullptr;
    adicionaAdiantamentosNoVencimento(lista_, linhas, chave ? chave->asFloat() : 0, contexto.Q_Titulo_Pagar);
    // The selection goes by position, so it is dropped before the same positions can be sent again
    // for other rows.
    DBGrid1->clearSelection();
    mostraOrdemCompra();
}

void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::DBGrid1TitleClick(const QString& fieldName)
{
    if (fieldName.isEmpty() || !lista_.active())
        return;
    const db::Field* f = lista_.findField(fieldName);
    // A calculated field is not a column the SQL can order by, so the dataset itself does the
    // sorting.
    if (f && f->isCalculated()) {
        lista_.sortOnFields(fieldName);
        return;
    }
    // The next direction is worked out from the current SQL text, so the query itself remembers
    // how it is sorted and no flag is kept here.
    const QString direcao = framework::proximaDirecaoTitulo(lista_.sqlText(), fieldName);
    framework::aplicaOrdenacao(lista_, framework::ordenaTextoPrimeiraGeracao(lista_.sqlText(), fieldName, direcao));
}

std::unique_ptr<INota_Entrada_Detalhe_Titulo_Adiantamento> criaNota_Entrada_Detalhe_Titulo_Adiantamento(QWidget* parent)
{
    return std::make_unique<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento>(parent);
}

} // namespace kavro::inbound
