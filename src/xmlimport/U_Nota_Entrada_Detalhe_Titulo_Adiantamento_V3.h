#pragma once
// TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3 ("Titulo Adiantamento"): the import's advance-title
// picker. A multi-select list over the import's advance list; "Adiciona no Vencimento" copies the
// ticked advances into the import's titles (SeletorAdiantamentos) and the list is read again
// without them. The picker stays open for further choices.
#include "framework/forms/C_Form.h"
#include "xmlimport/AdiantamentosImportacao.h"

class QTableView;
class QToolButton;

namespace kavro::db {
class DatasetModel;
}

namespace kavro::xmlimport {

class MotorImportacaoXml;

class TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3 : public framework::TF_Single_Form {
    Q_OBJECT

public:
    TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3(MotorImportacaoXml& motor, QWidget* parent = nullptr);

    // The document total; the opener sets it.
    double rVALOR_TOTAL = 0;

    QTableView* DBGrid1 = nullptr;
    QToolButton* btnAdicionaVencimento = nullptr;

    SeletorAdiantamentos& seletor() { return seletor_; }
    void DBGrid1TitleClick(const QString& campo);
    void btnAdicionaVencimentoClick(QObject* Sender);
    double somaValorAbertoSelecionado();

protected:
    void FormShow(QObject* Sender) override;

private:
    void leSelecao();

    SeletorAdiantamentos seletor_;
    db::DatasetModel* modelo_ = nullptr;
};

} // namespace kavro::xmlimport
