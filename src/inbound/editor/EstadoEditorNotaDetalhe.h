#pragma once
// The invoice editor as the row rules see it: its state fields (the key's situation at the tax
// authority, the rural-producer switch, the chart of accounts, the expense contract, the animal
// purchase orders), the close button's direction, its window, the party label and edit, the model,
// series and key edits, the items tab, the cost object and the category and company edits a post
// locks.
#include "inbound/nota/RegrasNotaEntrada.h"

#include <QPointer>

class QWidget;

namespace kavro::inbound {

class TF_Nota_Entrada_Detalhe_Novo;

// Whether the document model leaves the access key's edit enabled: the edit's own state, which the
// model sets; a closed invoice's locked header disables the panels around it, not the edit.
bool chaveAcessoDoModelo(const QWidget* edit);

class EstadoEditorNotaDetalhe : public IEstadoEditorNota {
public:
    explicit EstadoEditorNotaDetalhe(TF_Nota_Entrada_Detalhe_Novo* editor);
    ~EstadoEditorNotaDetalhe() override;

    QString erroChaveAcessoSefaz() const override;
    int nfeProdutorRural() const override;
    int planoContasUnificado() const override;
    int contratoDespesa() const override;
    bool validaOrdemCompraAnimais() const override;
    bool semOrdensCompraAnimais() const override;
    bool notaFechada() const override;
    bool mostrando() const override;
    bool chaveAcessoHabilitada() const override;
    QString rotuloParte() const override;
    QString campoParte() const override;

    void habilitaFornecedorOuCliente(int devolucao) override;
    void focaModelo() override;
    void focaSerie() override;
    void focaChaveAcesso() override;
    void focaFornecedor() override;
    void ativaAbaItens() override;
    void ajustaObjetoCusto(const ControlesObjetoCusto& controles) override;
    void bloqueiaCategoriaEmpresa(bool categoria, bool empresa) override;

private:
    QPointer<TF_Nota_Entrada_Detalhe_Novo> editor_;
};

} // namespace kavro::inbound
