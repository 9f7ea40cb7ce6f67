/*
 * Shows the import's advance titles in a read-only, multi-select grid and hands the ticked ones to
 * the selector that totals or copies them. The grid's model sits directly on the selector's own
 * list, so a grid row number is also a position in that query. Both the sum and the button first
 * turn the ticked rows into bookmarks, then let the selector work from those. Sorting moves the
 * rows, so it also drops the ticks.
 */
#include "xmlimport/U_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3.h"

#include "framework/widgets/TitulosGrade.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/EventGuard.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <QHeaderView>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::xmlimport {

TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3(MotorImportacaoXml& motor, QWidget* parent)
    : TF_Single_Form(parent), seletor_(motor)
{
    setObjectName(QStringLiteral("TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3"));
    setWindowTitle(QStringLiteral("Titulo Adiantamento"));
    auto* layout = new QVBoxLayout(clientArea());
    DBGrid1 = new QTableView(clientArea());
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::MultiSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    modelo_ = new db::DatasetModel(&seletor_.lista(), DBGrid1);
    // Titles go through UTF-8 because of their accents: read as Latin-1, the two bytes of "ã" in
    // "Emissão" would become two characters. Field names are plain ASCII.
    const auto c = [](const char* campo, const char* titulo) { return db::DatasetColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo)); };
    modelo_->setColumns({c("CODIGO_EMPRESA", "Empresa"), c("DATA_EMISSAO", "Data Emissão"), c("NUMERO_TITULO", "Número Título"),
                         c("OC", "Ordem Compra"), c("DESCRICAO_ORIGEM", "Origem"), c("DATA_VENCIMENTO", "Vencimento"),
                         c("VALOR", "Valor Título"), c("VALOR_ABERTO", "Valor Aberto"), c("RESSARCIMENTO_ABERTO", "Ressarcimento em Aberto"),
                         c("DATA_BAIXA", "Data Liquidação"), c("CODIGO_FORNECEDOR", "Fornecedor"), c("RAZAO_SOCIAL_FORNECEDOR", "Razão Social")});
    modelo_->setReadOnly(true);
    DBGrid1->setModel(modelo_);
    modelo_->currentSelectionFlags = QItemSelectionModel::NoUpdate;
    // Must follow setModel, which gives the view a new selection model; one taken earlier would
    // not be the grid's.
    modelo_->setSelectionModel(DBGrid1->selectionModel());
    modelo_->connectHeader(DBGrid1->horizontalHeader());
    ui::connectGuarded(modelo_, &db::DatasetModel::titleClicked, this, [this](int, const QString& campo) { DBGrid1TitleClick(campo); });
    // the advances' values in sight beside their titles and numbers, without scrolling sideways
    framework::colunasInteirasLadoALado(DBGrid1);
    layout->addWidget(DBGrid1);
    btnAdicionaVencimento = addToolButton(QStringLiteral("btnAdicionaVencimento"), QStringLiteral("Adiciona no Vencimento"),
                                          QStringLiteral("Adiciona no Vencimento"));
    ui::connectGuarded(btnAdicionaVencimento, &QToolButton::clicked, this, [this] { btnAdicionaVencimentoClick(btnAdicionaVencimento); });
}

void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3::FormShow(QObject* Sender)
{
    TF_Single_Form::FormShow(Sender);
    // Looked up by field name, so reordering the columns above cannot hide the wrong one.
    const int oc = modelo_->columnOfField(QStringLiteral("OC"));
    DBGrid1->setColumnHidden(oc, true);
    if (seletor_.mostraOrdemCompra())
        DBGrid1->setColumnHidden(oc, false);
}

void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3::DBGrid1TitleClick(const QString& campo)
{
    // The list is the import's own, in memory: sorted by the clicked column.
    if (!campo.isEmpty())
        seletor_.lista().sortOnFields(campo);
    // Ticks belong to row numbers: after a sort, row 2 may hold another advance.
    DBGrid1->clearSelection();
}

void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3::leSelecao()
{
    db::Query& a = seletor_.lista();
    // Cleared before the early return, so bookmarks of a previous reading never survive. The total
    // is copied at each reading because the opener may set it after construction.
    seletor_.selecionados.clear();
    seletor_.rVALOR_TOTAL = rVALOR_TOTAL;
    if (!DBGrid1->selectionModel())
        return;
    // Visiting the ticked rows moves the list's shared cursor; ticks on rows 0 and 2 move it
    // twice. The bookmark puts it back, if still valid.
    const db::Bookmark volta = a.bookmark();
    for (const QModelIndex& i : DBGrid1->selectionModel()->selectedRows()) {
        a.moveTo(i.row());
        seletor_.selecionados.push_back(a.bookmark());
    }
    if (a.bookmarkValid(volta))
        a.gotoBookmark(volta);
}

double TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3::somaValorAbertoSelecionado()
{
    // Read afresh at each call, so the sum follows the current ticks.
    leSelecao();
    return seletor_.somaValorAbertoSelecionado();
}

void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3::btnAdicionaVencimentoClick(QObject*)
{
    leSelecao();
    // Taken before the call, so it reflects the ticks at the click whatever the selector does to
    // its list.
    const bool copia = !seletor_.selecionados.empty();
    seletor_.btnAdicionaVencimentoClick();
    // When the selector asks for the grid, the ticks stay for correction.
    if (seletor_.focaGrade)
        DBGrid1->setFocus();
    else if (copia)
        DBGrid1->clearSelection();
}

} // namespace kavro::xmlimport
