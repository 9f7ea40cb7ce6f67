#pragma once
// TF_LayoutNotaFiscal ("Layout Nota Fiscal"): the list of the invoice print layouts (LayoutNotaFiscal.h)
// with its edit form, and the printer operations the fiscal-document managers call before they print
// on pre-printed paper: SetCustomForm and SetFormToPrinter (platform/report/PrinterSettings.h).
// Novo, Altera (and a double click) and Exclui work through the edit form on the main query; the
// search and print buttons are hidden.
#include "framework/forms/C_EntryGrid5.h"
#include "framework/widgets/FramedForm.h"
#include "printing/IImpressaoDocumentos.h"

#include <memory>

namespace Ui {
class TF_LayoutNotaFiscal;
}

namespace kavro::db {
class DatasetModel;
}

namespace kavro::printing {

class TF_LayoutNotaFiscalDetalhe;

class TF_LayoutNotaFiscal : public framework::TF_EntryGrid5, public ILayoutNotaFiscal {
    Q_OBJECT

public:
    explicit TF_LayoutNotaFiscal(QWidget* parent = nullptr);
    ~TF_LayoutNotaFiscal() override;

    framework::TDBGrid* DBGrid1 = nullptr;
    db::DatasetModel* modeloGrade() const { return modelo_; }
    // Created with the list and released with it.
    TF_LayoutNotaFiscalDetalhe* detalhe() const { return detalhe_.get(); }

    // ILayoutNotaFiscal
    void SetCustomForm(const QString& FormName, int ax, int ay) override;
    void SetFormToPrinter(const QString& FormName) override;

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    void B_NovoClick(QObject* Sender) override;
    void B_AlteraClick(QObject* Sender) override;
    void B_ExcluiClick(QObject* Sender) override;
    void DBGrid1DblClick(QObject* Sender);

private:
    std::unique_ptr<Ui::TF_LayoutNotaFiscal> ui_;
    db::DatasetModel* modelo_ = nullptr;
    framework::FormPtr<TF_LayoutNotaFiscalDetalhe> detalhe_;
};

} // namespace kavro::printing
