#pragma once
// TF_Copia_Config_Boleto: copies a bar-code layout type with its lines to another bank ("Copiar
// Configuração do Boleto de um Banco para Outro"). The caller sets the source bank and type before
// showing it; OK checks the destination bank, then copies as one unit of work.
#include "framework/filter/C_Filter.h"

#include <memory>

class QLabel;
class QToolButton;

namespace Ui {
class TF_Copia_Config_Boleto;
}

namespace kavro::framework {
class TNumEdit;
}

namespace kavro::banking::cadastro {

class TF_Copia_Config_Boleto : public framework::TFilter {
    Q_OBJECT

public:
    explicit TF_Copia_Config_Boleto(QWidget* parent = nullptr);
    ~TF_Copia_Config_Boleto() override;

    double codigoBancoOrigem = 0;
    double idTipoCodBarOrigem = 0;

    QLabel* lbBancoOrigem = nullptr;
    QLabel* lbTipoCodBar = nullptr;
    framework::TNumEdit* edBancoDestino = nullptr;
    QToolButton* B_Pesquisa_Banco = nullptr;
    QLabel* lbNomeBancoDestino = nullptr;

    // The fixed texts of the source bank and type.
    void setTextos(const QString& bancoOrigem, const QString& tipoCodBar);

    void B_OKClick(QObject* Sender) override;
    // Leaving the destination: the name of the bank with that code, nothing for 0.
    void edBancoDestinoExit(QObject* Sender);
    // The banks by name; the chosen code goes into the destination.
    void B_Pesquisa_BancoClick(QObject* Sender);

private:
    std::unique_ptr<Ui::TF_Copia_Config_Boleto> ui_;
};

} // namespace kavro::banking::cadastro
