#pragma once
// TF_RelatorioExportar: the small export dialog. The user picks the format ("Excel" or "PDF") and the
// target file; "&Salvar" exports through a hidden TF_Print_Form5 (F_Print_Form5 while the dialog
// lives) and leaves the dialog open. A PDF target gets ".pdf" unless it already ends in it.
#include "framework/forms/C_Form5.h"
#include "framework/widgets/FramedForm.h"

#include <memory>

class QAbstractItemModel;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace Ui {
class TF_RelatorioExportar;
}
namespace kavro::report {
class Report;
}

namespace kavro::framework {

class TF_Print_Form5;

class TF_RelatorioExportar : public TF_Single_Form5 {
    Q_OBJECT

public:
    explicit TF_RelatorioExportar(QWidget* parent = nullptr);
    ~TF_RelatorioExportar() override;

    QToolButton* B_Localiza = nullptr;   // "&Salvar"
    QToolButton* b_detalhe = nullptr;    // invisible
    QToolButton* b_imprime = nullptr;    // invisible
    QToolButton* b_grafico = nullptr;    // invisible
    QComboBox* cxComboFormaExportar = nullptr;
    QLineEdit* caminho = nullptr;
    QToolButton* b_arquivo = nullptr;

    QAbstractItemModel* Q_Registro = nullptr;
    report::Report* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    virtual void b_arquivoClick(QObject* Sender);
    virtual void B_LocalizaClick(QObject* Sender);

private:
    std::unique_ptr<Ui::TF_RelatorioExportar> ui_;
    FormPtr<TF_Print_Form5> printForm_;
    TF_Print_Form5* previousPrintForm_ = nullptr;
};

// The export dialog while TF_Print_Form5::exportar_relatorio shows one.
extern TF_RelatorioExportar* F_RelatorioExportar;

} // namespace kavro::framework
