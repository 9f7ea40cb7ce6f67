#pragma once
// The field rules' view of the detail form: its widgets found by object name under the form. A
// name the form does not hold is ignored (a tab or panel another form's part builds).
#include "payables/TelaTituloDetalhe.h"

class QWidget;

namespace kavro::payables {

class TelaTituloDetalheWidgets : public ITelaTituloDetalhe {
public:
    explicit TelaTituloDetalheWidgets(QWidget* raiz) : raiz_(raiz) {}

    void foca(const QString& controle) override;
    bool podeFocar(const QString& controle) override;
    void habilita(const QString& controle, bool habilitado) override;
    bool habilitado(const QString& controle) override;
    void somenteLeitura(const QString& controle, bool somente) override;
    void colore(const QString& controle, CorControle cor) override;
    void mostra(const QString& controle, bool visivel) override;
    void legenda(const QString& controle, const QString& texto) override;
    void mascara(const QString& controle, const QString& mascara) override;

private:
    QWidget* busca(const QString& controle) const;
    QWidget* raiz_;
};

} // namespace kavro::payables
