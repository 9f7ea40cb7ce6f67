#pragma once
// TF_eDocImpressaoDocumentos ("Impressão de Documentos"): the documents of the CT-e a fiscal-document
// manager selected (IN-list key 16; ImprimeDocumentoCTe.h). Its show ticks the kinds found; either
// print button refuses an empty choice and a CT-e that is not authorised (unless issued in
// contingency), then prints each contract and declaration model for its CT-e (put under IN-list key
// 17, which the model's queries read), merged under the row's file name, on the current printer with
// one copy and no dialog (or shows it), and has the opening manager print the freight letters and the
// fuelling report. "Processo Concluído!" only when every document went through; otherwise the
// documents that failed are listed.
#include "framework/forms/C_Print_Form5.h"
#include "platform/db/Query.h"
#include "printing/IImpressaoDocumentos.h"

#include <QString>
#include <QStringList>
#include <memory>

class QCheckBox;

namespace Ui {
class TF_eDocImpressaoDocumentos;
}

namespace kavro::printing {

struct Modelo;

class TF_eDocImpressaoDocumentos : public framework::TF_Print_Form5, public IeDocImpressaoDocumentos {
    Q_OBJECT

public:
    explicit TF_eDocImpressaoDocumentos(QWidget* parent = nullptr);
    ~TF_eDocImpressaoDocumentos() override;

    QCheckBox* chkCartaFrete = nullptr;
    QCheckBox* chkAbastecimento = nullptr;
    QCheckBox* chkContrato = nullptr;
    QCheckBox* chkDeclaracao = nullptr;
    // The documents of the CT-e.
    db::Query ppQ_Reports{QStringLiteral("Data_Base"), this};

    // IeDocImpressaoDocumentos
    void setGerenciador(IGerenciadorDocumentosCTe* gerenciador) override { gerenciador_ = gerenciador; }
    int ShowModal() override { return framework::TF_Print_Form5::ShowModal(); }

    void FormShow(QObject* Sender) override;
    void B_VisualizaClick(QObject* Sender) override;
    void B_ImprimeClick(QObject* Sender) override;

    // The office program found at the show: "LIBREOFFICE", or "NENHUM".
    QString software() const { return Software; }
    // Models run in the last print.
    int documentosExecutados() const { return cont; }

private:
    void executa(bool imprimir);
    // Runs the model of the current row for its CT-e; what failed goes into `falhas`.
    void executaModelo(const Modelo& modelo, const QString& nomeArquivo, const QString& cte, bool imprimir,
                       QStringList& falhas);

    std::unique_ptr<Ui::TF_eDocImpressaoDocumentos> ui_;
    IGerenciadorDocumentosCTe* gerenciador_ = nullptr;
    QString Software;
    int cont = 0;
};

extern TF_eDocImpressaoDocumentos* F_eDocImpressaoDocumentos;

} // namespace kavro::printing
