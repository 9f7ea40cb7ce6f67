#pragma once
// The invoice editor as the row rules see it: its window, the party label and edit, the model,
// series and key edits, the items tab, and the category and company edits a post locks. What the
// editor does not have yet answers with the defaults of IEstadoEditorNota.
#include "inbound/RegrasNotaEntrada.h"

#include <QPointer>

namespace kavro::inbound {

class TF_Nota_Entrada_Detalhe_Novo;

class EstadoEditorNotaDetalhe : public IEstadoEditorNota {
public:
    explicit EstadoEditorNotaDetalhe(TF_Nota_Entrada_Detalhe_Novo* editor);
    ~EstadoEditorNotaDetalhe() override;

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
    void bloqueiaCategoriaEmpresa(bool categoria, bool empresa) override;

private:
    QPointer<TF_Nota_Entrada_Detalhe_Novo> editor_;
};

} // namespace kavro::inbound
