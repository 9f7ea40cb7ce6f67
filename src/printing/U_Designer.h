#pragma once
// TF_Designer ("Gerador de Relatórios"): the report designer over a stored definition. The band and
// element tree, the page drawn by the report layer with the elements selectable, movable and
// resizable with the mouse and the arrow keys (0.1 mm, with Shift 1 mm), the properties of the
// selected element or band, the fields of the data to drop onto a band, undo and redo, and a preview
// over the data of a chosen invoice. Its rules live in SessaoDesigner and report::DefinitionEditor.
// Shown maximised and modally through the dialog service; closing with changes asks whether to save.
#include "printing/IRelatoriosArmazenados.h"
#include "printing/SessaoDesigner.h"

#include <QDialog>
#include <memory>

class QListWidget;
class QTableWidget;
class QTreeWidget;
class QScrollArea;
class QAction;
class QLabel;

namespace kavro::printing {

class CanvasDesigner;

class TF_Designer : public QDialog, public IDesignerRelatorio {
    Q_OBJECT

public:
    explicit TF_Designer(QWidget* parent = nullptr);
    ~TF_Designer() override;

    void Executa(DefinicaoArmazenada& definicao, const report::NamedSources& dados) override;

    // Loads a definition without showing the window (Executa does this, then shows it). A definition
    // that does not load throws kavro::Error.
    void abre(DefinicaoArmazenada& definicao, const report::NamedSources& dados);
    SessaoDesigner* sessao() const { return sessao_.get(); }

    // Selects an element or band (its pointer) in the tree, the page and the properties.
    void seleciona(const QString& ponteiro);
    // The window's close: asks about unsaved changes; true when it closed.
    bool fecha();
    void salva();
    void desfaz();
    void refaz();
    // The preview of the current definition; for an invoice layout over the invoice the user names.
    void visualiza();

    QTreeWidget* arvore = nullptr;
    QWidget* pagina = nullptr;             // the page (keys move the selected element)
    QTableWidget* propriedades = nullptr;
    QListWidget* campos = nullptr;
    QAction* acaoDesfazer = nullptr;
    QAction* acaoRefazer = nullptr;
    QLabel* status = nullptr;

    // After every edit: the tree, the page, the properties and the undo buttons follow the model.
    void atualiza();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    // Runs an edit; a refused one shows the layer's message and changes nothing.
    template <class F>
    void edita(F&& edicao);
    void incluiBanda();
    void incluiElemento(const QString& tipo);
    void excluiElemento();
    void propriedadeAlterada(int linha, int coluna);

    std::unique_ptr<SessaoDesigner> sessao_;
    CanvasDesigner* canvas_ = nullptr;
    bool atualizando_ = false;
    bool fechando_ = false;
};

} // namespace kavro::printing
