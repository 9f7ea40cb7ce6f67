#pragma once
// The payable-title forms as the invoice editor's payable-titles tab uses them: the titles' browse
// form (TF_Titulo_Pagar) and the detail form it opens (F_Titulo_Pagar_Detalhe), made through
// framework::FormFactory. The composition root points the factory at the real forms
// (payables/U_Titulo_Pagar.h); tests install fakes. The header
// stands alone: whoever includes it needs none of this folder's code.
#include <QAction>
#include <QDialog>
#include <QKeySequence>
#include <QString>
#include <QVariant>
#include <QWidget>

class QAction;

namespace kavro::db {
class Query;
}

namespace kavro::payables {

// The title's detail form. Controls: B_Novo, RG_Origem; the menu item Novo1.
class IF_Titulo_Pagar_Detalhe {
public:
    virtual ~IF_Titulo_Pagar_Detalhe() = default;
    int AtivaOuDesativa = 0;
    // 1 locks the title (a closed, cancelled or denied invoice, or automatic freight instalments).
    int v_nota_entrada_fechado = 0;
    virtual QDialog& form() = 0;
    virtual QAction* Novo1() = 0;
    QWidget* controle(const QString& nome) { return form().findChild<QWidget*>(nome); }
    // The form kept to the invoice's title: B_Novo hidden; Novo1 hidden, disabled and without
    // shortcut; RG_Origem read-only and disabled.
    void restringeAoTituloDaNota()
    {
        if (QWidget* w = controle(QStringLiteral("B_Novo")))
            w->setVisible(false);
        if (QAction* novo = Novo1()) {
            novo->setVisible(false);
            novo->setEnabled(false);
            novo->setShortcut(QKeySequence());
        }
        if (QWidget* w = controle(QStringLiteral("RG_Origem"))) {
            w->setProperty("readOnly", true);
            w->setEnabled(false);
        }
    }
    // Shows the current title of the browse form's Q_TituloPagar for the user to complete and save.
    virtual int ShowModal() = 0;
    // Deletes the current row of the table (the editor's Q_Titulo_Pagar) after the user's yes.
    virtual void ExcluiRegistro(db::Query& tabela) = 0;
};

// The invoice open in the invoice editor, as the title forms read it (the editor's current invoice;
// `aberta` false when no editor hands one over). `flag` ("Adiciona", "AdicionaImpostoRetido") and
// `InsereDataVencimentoTitulo` ("S": the due date came from the payment terms) are the editor's.
struct ContextoNotaEntrada {
    bool aberta = false;
    QVariant SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, CODIGO_CLIENTE, DATA_ENTRADA, VALOR_TOTAL,
        NOTA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA, ESPECIE;
    QString flag;
    QString InsereDataVencimentoTitulo;
};

// The titles' browse form. Q_TituloPagar takes the parameters chave (a title key, or 1 for a new
// title), empresa, Usuario, aberto, liquidado and vencido ("S"), has the optional section
// "CRITERIO-01" and cached updates whose inserts take their key from the form's own rules.
class ITitulo_Pagar {
public:
    static constexpr const char* nomeFormulario = "TF_Titulo_Pagar";
    virtual ~ITitulo_Pagar() = default;
    QString SQL_INICIAL_Filtro;
    int titulo = 0;
    QString v_origem;                 // "O": the title is handled from another origin (the invoice)
    ContextoNotaEntrada contextoNota; // set by the invoice editor before it inserts or changes a title
    virtual QDialog& form() = 0;
    virtual db::Query& Q_TituloPagar() = 0;
    virtual db::Query& Q_Empresa() = 0;
    // Its B_Altera: the detail form on the current title.
    virtual void B_AlteraClick(QObject* Sender) = 0;
    virtual IF_Titulo_Pagar_Detalhe& F_Titulo_Pagar_Detalhe() = 0;
};

// The global reference the payable-titles tab creates the browse form into, frees and clears.
inline ITitulo_Pagar* F_Titulo_Pagar = nullptr;

} // namespace kavro::payables
