/*
 * Shows the divergences of one invoice in a read-only grid and colours each row by its TIPO. The
 * caller binds SEQUENCIAL_NOTA_ENTRADA on the form's query and opens it; the model feeds the rows
 * to the grid, and the delegate asks the shared colour rule for the style of each cell. The form
 * itself never opens the query.
 */
#include "inbound/editor/U_Consulta_Divergencia_Detalhe_Novo.h"

#include "inbound/fechamento/ConferenciaNota.h"
#include "platform/db/DatasetModel.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace kavro::inbound {

namespace {

// Every cell of a row gets the same style, because the type is read from the TIPO column of that
// row and not from the cell being painted. The focus flag is passed as false, so the current row
// is coloured by the same rule as the others.
class DelegateDivergenciaDetalhe : public DelegateLinhaColorida {
public:
    using DelegateLinhaColorida::DelegateLinhaColorida;

protected:
    EstiloCelula estilo(const QModelIndex& index) const override
    {
        const auto* m = qobject_cast<const db::DatasetModel*>(index.model());
        // An index from another kind of model, or a model without TIPO, gives -1 and then an empty
        // type, which still goes through the colour rule.
        const int coluna = m ? m->columnOfField(QStringLiteral("TIPO")) : -1;
        const QString tipo = coluna >= 0 ? m->index(index.row(), coluna).data(Qt::EditRole).toString() : QString();
        return estiloCelulaDivergencia(tipo, false);
    }
};

} // namespace

EstiloCelula estiloCelulaDivergencia(const QString& tipo, bool focada)
{
    const EstiloCelulaConferencia e = estiloDivergencia(tipo, focada);
    EstiloCelula c;
    // Translates the colour chosen by estiloDivergencia into a QColor; any value other than Branco
    // or Vermelho comes out black.
    c.cor = e.cor == CorCelula::Branco ? QColor(Qt::white) : e.cor == CorCelula::Vermelho ? QColor(Qt::red) : QColor(Qt::black);
    return c;
}

TF_Consulta_Divergencia_Detalhe_Novo::TF_Consulta_Divergencia_Detalhe_Novo(QWidget* parent)
    : TF_Single_Form(parent), compra_(QStringLiteral("Data_Base"))
{
    setObjectName(QLatin1String(nomeFormulario));
    setWindowTitle(QStringLiteral("Detalhes Divergências"));
    // Leaves out divergences in situation R and those already tied to a row of
    // NOTA_ENTRADA_OCORR_ITEM. In SQL a null SITUACAO fails the <> test too, so such a row is not
    // listed.
    compra_.sql() << "SELECT D.DESCRICAO OCORRENCIA, D.VALOR_A, D.VALOR_B, D.TIPO"
                  << "  FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA D"
                  << " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                  << "   AND D.SITUACAO <> 'R'"
                  << "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM O"
                  << "                    WHERE O.ID_NOTA_ENTRADA_DIVERGENCIA = D.ID_NOTA_ENTRADA_DIVERGENCIA)";
    // Hooked to the opening, so the formats are applied again each time a caller reopens the query
    // for another invoice.
    compra_.afterOpen = [](db::Query& q) { aplicaFormatosDivergencias(q); };
    auto* l = new QVBoxLayout(clientArea());
    grdDivergencias = new QTableView(clientArea());
    grdDivergencias->setObjectName(QStringLiteral("grdDivergencias"));
    auto* modelo = new db::DatasetModel(&compra_, grdDivergencias);
    modelo->setColumns({{QStringLiteral("TIPO"), QStringLiteral("Tipo"), 60},
                        {QStringLiteral("OCORRENCIA"), QStringLiteral("Ocorrência"), 643},
                        {QStringLiteral("VALOR_A"), QStringLiteral("Valor A"), 80},
                        {QStringLiteral("VALOR_B"), QStringLiteral("Valor B"), 87}});
    modelo->setReadOnly(true);
    grdDivergencias->setModel(modelo);
    modelo->connectHeader(grdDivergencias->horizontalHeader());
    grdDivergencias->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdDivergencias->setSelectionMode(QAbstractItemView::SingleSelection);
    // setItemDelegate does not take ownership; the grid as parent is what deletes the delegate.
    grdDivergencias->setItemDelegate(new DelegateDivergenciaDetalhe(grdDivergencias));
    l->addWidget(grdDivergencias);
}

int TF_Consulta_Divergencia_Detalhe_Novo::ShowModal() { return FramedForm::ShowModal(); }

void TF_Consulta_Divergencia_Detalhe_Novo::FormShow(QObject* Sender)
{
    TF_Single_Form::FormShow(Sender);
    // Comes after the inherited show handling so that the grid is the last to ask for the focus.
    grdDivergencias->setFocus();
}

std::unique_ptr<IConsulta_Divergencia_Detalhe_Novo> criaConsulta_Divergencia_Detalhe_Novo(QWidget* parent)
{
    return std::make_unique<TF_Consulta_Divergencia_Detalhe_Novo>(parent);
}

} // namespace kavro::inbound
