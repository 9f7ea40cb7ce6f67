#pragma once
// TF_NFe: the NF-e text generation of inbound invoices. For the company's emitter type it writes the
// requested invoices in the NF-e text layout into the company's NF-e folder, keeping a copy of each
// note's text, or writes nothing; then it lists the invoices it could not write, shows the NF-e
// conference print and offers the web emitter's transmission page.
#include "edoc/textonfe/GeracaoNFeEntrada.h"
#include "platform/db/Query.h"

#include <QDialog>
#include <QImage>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;

namespace Ui {
class TF_NFe;
}

namespace kavro::edoc {

class TF_NFe : public QDialog {
    Q_OBJECT

public:
    explicit TF_NFe(QWidget* parent = nullptr);
    ~TF_NFe() override;

    QLabel* lblBuscandoNFs = nullptr;
    QLabel* lblMontandoNFe = nullptr;
    QLabel* lblGravandoNFe = nullptr;
    QProgressBar* GaugeProgressao = nullptr;
    db::Query Q_NF;
    db::Query Q_NFItem;

    // The whole generation for the first `count` keys of nronf. tpnf "ES" and funcaoEmissor 1 are what
    // every caller passes; nfini is unused. Errors reach the caller with the step's text.
    void gerarNFe(const TNronf& nronf, int count, const QString& tpnf, double nfini, int funcaoEmissor);

    // What the last run did, for the caller and tests.
    struct Resultado {
        QString arquivo;               // the path of the file written, empty when none
        int lidas = 0;                 // notes read
        bool conferenciaEncontrou = false;
    };
    const Resultado& resultado() const { return resultado_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void destaca(QLabel* label, bool negrito);
    void repinta();
    // The conference print of the invoices under IN-list key 2; true when it found an NF-e.
    bool imprimeConferencia();

    std::unique_ptr<Ui::TF_NFe> ui_;
    std::optional<QImage> logotipo_;
    bool logotipoCarregado_ = false;
    Resultado resultado_;
};

} // namespace kavro::edoc
