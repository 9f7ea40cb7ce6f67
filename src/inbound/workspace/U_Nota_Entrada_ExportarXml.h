#pragma once
// TF_Nota_Entrada_ExportarXml ("Exportar XML"): the inbound invoices of a company and entry period
// whose XML is stored; "&Exportar" writes the checked ones into the company's base folder of the
// fiscal books (ExportacaoDocumentos).
#include "framework/forms/C_DetailGrid5.h"
#include "inbound/nota/ListaNotasEntrada.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QToolButton;

namespace kavro::framework {
class TDBGrid;
}

namespace kavro::inbound {

class TF_Nota_Entrada_ExportarXml : public framework::TF_DetailGrid5 {
    Q_OBJECT

public:
    explicit TF_Nota_Entrada_ExportarXml(QWidget* parent = nullptr);

    db::Query Q_Empresa{QStringLiteral("Data_Base"), this};
    db::Query Q_Nota_Entrada{QStringLiteral("Data_Base"), this};
    db::DataSource DS_Nota_Entrada{&Q_Nota_Entrada, this};
    QComboBox* Combo_Empresa = nullptr;
    QDateEdit* DataInicialEd = nullptr;
    QDateEdit* DataFinalEd = nullptr;
    QLabel* lbCaminho = nullptr;
    QToolButton* b_SelecionarTodos = nullptr;
    QToolButton* b_DesmarcarTodos = nullptr;
    QToolButton* b_InverterSelecao = nullptr;
    framework::TDBGrid* grdNotas = nullptr;
    db::DatasetModel* view_NotasEntrada = nullptr;
    // The legend under the grid; its labels take the colours of the browse form's situation boxes.
    QLabel* lbAbertas = nullptr;
    QLabel* lbDivergentes = nullptr;
    QLabel* lbCanceladas = nullptr;
    QLabel* lbFechadas = nullptr;
    QLabel* lbAdvertencias = nullptr;
    QLabel* lbDenegadas = nullptr;
    double empresaInicial = 0;   // the browse form's company

    // The label of a legend (null for the boxes without one) and its colour.
    QLabel* legenda(CaixaSituacao caixa) const;
    void defineCorLegenda(CaixaSituacao caixa, const QColor& cor);
    // The text colour of a row of the list: its legend's, black without one.
    QColor corDaLinha(int row) const;
    // The display formats of the list's values, the document number with the given mask when one is.
    void formataNotas(const QString& mascaraNumero);

    void AtualizaDados();
    void Combo_EmpresaCloseUp(QObject* Sender);
    void marcarTodosExportacao(int valor);
    void inverterSelecaoExportacao();
    int contarSelecionadosExportacao() const;
    void B_GravaClick(QObject* Sender) override;

private:
    double empresaAtual() const;
    void abreNotas();
};

extern TF_Nota_Entrada_ExportarXml* F_Nota_Entrada_ExportarXml;

} // namespace kavro::inbound
