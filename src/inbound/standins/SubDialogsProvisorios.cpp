/*
 * Builds the purchase-order history dialog and tells FormFactory which function creates each of
 * three sub-dialogs. The dialog shows its own query in a grid through a model. That query yields
 * no rows whatever its parameters hold, because of the 1 = 0, but it still names the three order
 * parameters, so callers can bind them and open it. The registration must run before the factories
 * are asked for these forms.
 */
#include "inbound/standins/SubDialogsProvisorios.h"

#include "inbound/item/FabricaItemNota.h"

#include "framework/C_DetailGrid5.h"
#include "framework/C_Form.h"
#include "framework/FormFactory.h"
#include "framework/dbcontrols/DBText.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace kavro::inbound {
namespace {

using framework::TF_DetailGrid5;

// The grid owns its model, but the model only points at the query, which stays the caller's and
// must remain valid while the grid is in use.
QTableView* novaGrade(QWidget* parent, const QString& nome, db::Query& q)
{
    auto* grade = new QTableView(parent);
    grade->setObjectName(nome);
    grade->setModel(new db::DatasetModel(&q, grade));
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->horizontalHeader()->setStretchLastSection(true);
    return grade;
}

// ---------------------------------------------------------------- purchase-order history
class HistoricoOrdemCompraProvisorio : public TF_DetailGrid5, public INota_Entrada_Detalhe_OC_Novo {
public:
    explicit HistoricoOrdemCompraProvisorio(QWidget* parent) : TF_DetailGrid5(parent), notas_(QStringLiteral("Data_Base"))
    {
        setObjectName(QLatin1String(nomeFormulario));
        setWindowTitle(QStringLiteral("Notas de Entrada vinculadas ao Item da Ordem de Compra"));
        // The purchase orders live with their own subsystem: the list stays empty until it comes.
        notas_.sql() << "SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.ESPECIE, N.SERIE, N.NOTA_ENTRADA, N.DATA_EMISSAO, N.DATA_ENTRADA,"
                     << "       N.SITUACAO, N.CODIGO_FORNECEDOR"
                     << "  FROM KAVRO_MAT.NOTA_ENTRADA N"
                     << " WHERE 1 = 0"
                     << "   AND :ANO_ORDEM_COMPRA IS NOT NULL AND :NUMERO_ORDEM_COMPRA IS NOT NULL AND :CODIGO_MATERIAL IS NOT NULL";
        // The label has no text yet; its object name lets it be found.
        auto* l = new QVBoxLayout(clientArea());
        auto* material = new QLabel;
        material->setObjectName(QStringLiteral("DBText3"));
        l->addWidget(material);
        l->addWidget(novaGrade(this, QStringLiteral("grdNotas"), notas_));
    }
    db::Query& Q_Notas() override { return notas_; }
    QDialog& form() override { return *this; }
    // Answers the interface's call with the frame's own ShowModal, named in full so that it does
    // not call itself.
    int ShowModal() override { return FramedForm::ShowModal(); }

private:
    db::Query notas_;
};

} // namespace

std::unique_ptr<INota_Entrada_Detalhe_OC_Novo> criaHistoricoOrdemCompraProvisorio(QWidget* p)
{
    return std::make_unique<HistoricoOrdemCompraProvisorio>(p);
}

void registraSubDialogosProvisorios()
{
    using framework::FormFactory;
    FormFactory<INota_Entrada_Detalhe_Item_Novo>::set(criaItemNota);
    FormFactory<INota_Entrada_Detalhe_Item_RegrasImposto>::set(criaRegrasImpostoItem);
    FormFactory<INota_Entrada_Detalhe_OC_Novo>::set(criaHistoricoOrdemCompraProvisorio);
}

} // namespace kavro::inbound
