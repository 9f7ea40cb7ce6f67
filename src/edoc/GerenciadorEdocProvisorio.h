#pragma once
// The stand-in fiscal-document manager, until the managers of the fiscal-document subsystem are
// installed: a small modal form captioned "Gerenciador e-Doc" that shows one document's key and state
// and returns its record. It transmits nothing.
#include "edoc/IImplementsEdoc.h"
#include "framework/FramedForm.h"

#include <memory>

class QLabel;
class QToolButton;

namespace Ui {
class TF_GerenciadorEdocProvisorio;
}

namespace kavro::edoc {

class TF_GerenciadorEdocProvisorio : public framework::FramedForm {
    Q_OBJECT

public:
    explicit TF_GerenciadorEdocProvisorio(QWidget* parent = nullptr);
    ~TF_GerenciadorEdocProvisorio() override;

    QToolButton* B_Sair = nullptr;
    QLabel* lblEmpresa = nullptr;
    QLabel* lblDocumento = nullptr;
    QLabel* lblChaveAcesso = nullptr;
    QLabel* lblSituacao = nullptr;
    QLabel* lblIdentificador = nullptr;

    // Shows the document's data (read from KAVRO_NFE.NOTA_FISCAL); its record as shown.
    TNFe carregaNFe(double codigoEmpresa, int idNotaFiscal, const QString& identificador);

private:
    std::unique_ptr<Ui::TF_GerenciadorEdocProvisorio> ui_;
};

class GerenciadorEdocProvisorio : public IImplementsEdoc {
public:
    explicit GerenciadorEdocProvisorio(double codigoEmpresa) : codigoEmpresa_(codigoEmpresa) {}

    void parametroControleDataFaturamento(int, const QString&, int) override {}
    void gerenciarRomaneio() override { mostra(); }
    void gerenciarCTe() override { mostra(); }
    void gerenciarMDFe() override { mostra(); }
    void gerenciarViagem() override { mostra(); }
    void gerenciarNFSe(int) override { mostra(); }
    void gerenciarOrdemCompra(int) override { mostra(); }
    TNFe gerenciarNFe(int id_nota_fiscal) override;
    void fncSetIdentificador(const QString& pIdentificador) override { identificador_ = pIdentificador; }
    void fncSetEmitenteCTe(double) override {}
    db::Query* selecionarNFe() override { return nullptr; }
    db::Query* selecionarCTe() override { return nullptr; }

    const QString& identificador() const { return identificador_; }

private:
    void mostra();
    double codigoEmpresa_;
    QString identificador_;
};

} // namespace kavro::edoc
