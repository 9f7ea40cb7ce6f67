#pragma once
// TF_ImprimeDocumento ("Impressão de Documentos"): prints one document model chosen by its code,
// after building input controls for the model's parameters (ModeloDocumentoParametros.h). The
// fiscal-document managers print with it without showing it (ImprimeDocumentoSemTela).
//
// Leaving the code edit loads the model among those the user may use ("Atenção! Documento não
// localizado. Por favor verifique." otherwise) and builds its controls; "&Visualiza" shows the
// documents, "&Imprime" prints them. An office model is merged by the library and shown or printed
// through the office program (ModeloDocumentoOffice.h); a stored report definition (type "R") runs
// through the report executor once one is registered (IRelatoriosArmazenados.h).
//
// A parameter's search takes the SQL of its search query with every parameter bound from the controls
// of the same name; a list's lines reach the queries only through the IN-list under the list's
// ORDEM. F3 in a parameter's control presses its search button.
#include "framework/forms/C_Print_Form5.h"
#include "printing/IImpressaoDocumentos.h"
#include "printing/ModeloDocumento.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace Ui {
class TF_ImprimeDocumento;
}

namespace kavro::db {
class Query;
}

namespace kavro::printing {

class ComponentesModelo;

class TF_ImprimeDocumento : public framework::TF_Print_Form5, public IImprimeDocumento {
    Q_OBJECT

public:
    explicit TF_ImprimeDocumento(QWidget* parent = nullptr);
    ~TF_ImprimeDocumento() override;

    QLabel* Label1 = nullptr;
    QLineEdit* edtDocumento = nullptr;
    QToolButton* btnDocumento = nullptr;
    QLabel* lblDocumento = nullptr;
    QGroupBox* gbParametros = nullptr;

    // IImprimeDocumento
    QObject* botaoVisualiza() override;
    QObject* botaoImprime() override;
    void ImprimeDocumentoSemTela(double ID, const db::Params& Params, QObject* Sender) override;
    void VisualizaDocumentoSemTela(double ID, const db::Params& Params, QObject* Sender) override;

    void FormClose(QObject* Sender, framework::CloseAction& action) override;
    void FormKeyDown(QObject* Sender, int& key, Qt::KeyboardModifiers shift) override;

    void btnDocumentoClick(QObject* Sender);
    void edtDocumentoEnter(QObject* Sender);
    void edtDocumentoChange(QObject* Sender);
    // Loads the model of the code typed (when it changed) and builds its parameter controls.
    void edtDocumentoExit(QObject* Sender);
    // Both print buttons; the sender tells them apart.
    void B_VisualizaClick(QObject* Sender) override;
    void B_ImprimeClick(QObject* Sender) override;

    // The search button of a parameter ("psq" + NOME).
    void pesquisaParametroClick(const QString& nomeParametro);
    // The exit step of a text or number parameter with a description: fills "lblPsq" + NOME.
    void parametroExit(const QString& nomeParametro);

    // The parameter controls of the loaded model, by name ("lbl", "psq", "lblPsq" + NOME and NOME).
    QWidget* controle(const QString& nome) const;
    const std::vector<QWidget*>& controles() const { return controles_; }
    // The loaded model's data components while a run lasts (nullptr between runs).
    const ComponentesModelo* componentes() const { return componentes_.get(); }
    QString diretorioTemp() const { return DiretorioTemp; }

private:
    void destroiControles();
    void constroiControles();
    void executa(bool imprimir);
    void executaOffice(const Modelo& modelo, bool imprimir);
    void executaRelatorio(const Modelo& modelo, bool imprimir);
    void preparaDados();
    void preencheControles(const db::Params& Params);
    void gravaListas();
    const ParametroModelo* parametro(const QString& nome) const;
    // The value a query parameter of that name takes from the controls; none without a control.
    std::optional<QVariant> valorControle(const QString& nome) const;
    // Binds the parameters of a search query from the controls.
    void vinculaParametrosPesquisa(db::Query& q) const;

    std::unique_ptr<Ui::TF_ImprimeDocumento> ui_;
    QString NovoDocumento;
    QString AntigoDocumento;
    QString DiretorioTemp;
    double idModelo_ = 0;
    std::vector<ParametroModelo> parametros_;
    std::vector<QWidget*> controles_;
    std::unique_ptr<ComponentesModelo> componentes_;
};

// The form while a caller holds it.
extern TF_ImprimeDocumento* F_ImprimeDocumento;

} // namespace kavro::printing
