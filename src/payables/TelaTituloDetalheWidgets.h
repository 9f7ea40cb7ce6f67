#pragma once
// The field rules' view of the detail form: its widgets found by object name under the form. A
// name the form does not hold is ignored (a tab or panel another form's part builds).
#include "payables/TelaTituloDetalhe.h"

#include <QKeySequence>
#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QAction;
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

// A context-menu item of a grid (its shortcut while the grid has the focus) that runs `acao` only
// while `botao` is enabled, as the tabs' menu twins of their buttons do.
QAction* itemMenuDoBotao(QAbstractItemView* grade, const char* nome, const QString& texto, const QKeySequence& atalho,
                         QAbstractButton* botao, std::function<void(QObject*)> acao);

} // namespace kavro::payables
