// Freight of the invoice in the editor: the invoices whose freight this one apportions (Q_Frete_Nota,
// added and removed through the freight dialog) and the lock of the transport tab by the category
// and the model. The rules are in FreteNota.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include "framework/widgets/FormControlHelpers.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/editor/ISubDialogosNota.h"
#include "inbound/nota/FreteNota.h"
#include "inbound/nota/ListaNotasEntrada.h"
#include "inbound/nota/LookupsCabecalhoNota.h"
#include "inbound/nota/ModeloDocumentoNota.h"
#include "inbound/nota/NumeroCampo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"

#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::inbound {

namespace {

// True gives an empty sheet, which drops the override so the control goes back to its inherited
// look. False paints it with the clMenu colour, the look used here for a locked field.
QString corFrete(bool janela)
{
    return janela ? QString() : QStringLiteral("background-color: %1;").arg(corDaTela(QStringLiteral("clMenu")).name());
}

// Tells whether the tab is shown in the bar, not whether it is the current one. indexOf gives -1
// for a page the widget does not hold, and that counts as not visible.
bool abaTransporteVisivelFrete(const QTabWidget* paginas, QWidget* aba)
{
    const int i = paginas->indexOf(aba);
    return i >= 0 && paginas->isTabVisible(i);
}

} // namespace

// Prepares Q_Frete_Nota without opening it: the select, the key, the three write statements and
// the hooks. It has to run before B_Adiciona_NotaClick, which only binds the parameter and opens.
void TF_Nota_Entrada_Detalhe_Novo::montaFreteNota()
{
    Q_Frete_Nota.sql() = sqlFreteNota();
    Q_Frete_Nota.keyFields = {QStringLiteral("ID_FRETE_NOTA_ENTRADA")};
    // the rows are written by their own columns; the carried invoice's columns are only shown
    Upd_Frete_Nota.insertSQL() = QStringList{
        QStringLiteral("INSERT INTO KAVRO_MAT.FRETE_NOTA_ENTRADA (ID_FRETE_NOTA_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_NOTA_FRETE, VALOR_FRETE)"),
        QStringLiteral(" VALUES (:ID_FRETE_NOTA_ENTRADA, :SEQUENCIAL_NOTA_ENTRADA, :SEQUENCIAL_NOTA_FRETE, :VALOR_FRETE)")};
    // The key is not among the columns set, so a change alters the link or the amount of a row but
    // not its identity.
    Upd_Frete_Nota.modifySQL() = QStringList{
        QStringLiteral("UPDATE KAVRO_MAT.FRETE_NOTA_ENTRADA SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA,"),
        QStringLiteral("       SEQUENCIAL_NOTA_FRETE = :SEQUENCIAL_NOTA_FRETE, VALOR_FRETE = :VALOR_FRETE"),
        QStringLiteral(" WHERE ID_FRETE_NOTA_ENTRADA = :OLD_ID_FRETE_NOTA_ENTRADA")};
    Upd_Frete_Nota.deleteSQL() = QStringList{
        QStringLiteral("DELETE FROM KAVRO_MAT.FRETE_NOTA_ENTRADA WHERE ID_FRETE_NOTA_ENTRADA = :OLD_ID_FRETE_NOTA_ENTRADA")};
    // Formats and captions are applied again at each opening. findField gives null for a column
    // the select does not bring, and that column is skipped.
    Q_Frete_Nota.afterOpen = [](db::Query& q) {
        if (db::Field* f = q.findField(QStringLiteral("VALOR_TOTAL")))
            f->displayFormat = QStringLiteral("###,###,##0.00");
        const std::pair<const char*, const char*> colunas[] = {
            {"ESPECIE", "Esp."},       {"NOTA_ENTRADA", "Nota Entrada"},  {"SERIE", "Série"},
            {"CODIGO_FORNECEDOR", "Fornecedor"}, {"RAZAO_SOCIAL", "Razão Social"}, {"VALOR_TOTAL", "Valor"},
        };
        // The captions carry accents and are decoded as UTF-8; the column names are plain ASCII,
        // so Latin-1 is enough for them.
        for (const auto& [campo, legenda] : colunas)
            if (db::Field* f = q.findField(QString::fromLatin1(campo)))
                f->displayLabel = QString::fromUtf8(legenda);
    };
    // The invoice in the editor is the one that carries the freight, so its key goes into
    // SEQUENCIAL_NOTA_FRETE. The row's own SEQUENCIAL_NOTA_ENTRADA is left open for the carried
    // invoice, which Q_Frete_NotaBeforePost looks up. Swapping the two would reverse the link.
    Q_Frete_Nota.afterInsert = [this](db::Query& q) {
        q.fieldByName(QStringLiteral("ID_FRETE_NOTA_ENTRADA")).setValue(proximaChaveFreteNota());
        q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_FRETE")).setValue(valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")));
    };
    Q_Frete_Nota.beforePost = [this](db::Query& q) { Q_Frete_NotaBeforePost(q); };
}

// Compares the carried invoice with the entry date of the invoice in the editor. An empty question
// lets the post go on; a "no" to a question throws Abort, which leaves the post before the row is
// written.
void TF_Nota_Entrada_Detalhe_Novo::Q_Frete_NotaBeforePost(db::Query& q)
{
    // In this dataset the column names the carried invoice, while valorNota with the same name
    // reads the invoice in the editor.
    const NotaCarregada carregada = leNotaCarregada(q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value());
    const QString pergunta = perguntaDataFrete(carregada, db::convert::toDate(valorNota(QStringLiteral("DATA_ENTRADA"))));
    if (!pergunta.isEmpty() && !ui::dialogs().ask(pergunta))
        throw Abort();
}

void TF_Nota_Entrada_Detalhe_Novo::B_Adiciona_NotaClick(QObject* /*Sender*/)
{
    if (!b_add_frete->isEnabled() || !MainTable)
        return;
    if (!F_Nota_Entrada_Frete_Novo)
        throw Error(QStringLiteral("O rateio de frete não está disponível."));
    if (!MainTable->editing())
        MainTable->edit();
    // The invoice is saved before its freight rows are added, so they refer to a stored invoice.
    // The qualified name calls the base class version directly, past any override. The edit()
    // after it puts the invoice back in edit state for the user.
    TF_DetailGrid2::Grava();
    MainTable->edit();
    // Copied into a local so that the opening below and the reopening at the end use the same
    // invoice.
    const double chave = numeroOuZero(valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")));
    Q_Frete_Nota.close();
    Q_Frete_Nota.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(chave);
    Q_Frete_Nota.open();
    // Runs however the method is left, also when the dialog throws, as it may when the date
    // question is answered "no". The list then shows the rows as they are stored, without a
    // half-typed one.
    db::ScopeExit reabre{[this, chave] {
        Q_Frete_Nota.close();
        Q_Frete_Nota.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(chave);
        Q_Frete_Nota.open();
    }};
    F_Nota_Entrada_Frete_Novo->NovoRegistro(Q_Frete_Nota);
}

// Hands the dataset to the dialog for the removal. Unlike the add, it does not save the invoice
// first.
void TF_Nota_Entrada_Detalhe_Novo::B_Exclui_NotaClick(QObject* /*Sender*/)
{
    if (!b_exclui_frete->isEnabled())
        return;
    if (!F_Nota_Entrada_Frete_Novo)
        throw Error(QStringLiteral("O rateio de frete não está disponível."));
    F_Nota_Entrada_Frete_Novo->ExcluiRegistro(Q_Frete_Nota);
}

// ---- the transport tab ----

void TF_Nota_Entrada_Detalhe_Novo::travaPainelTransporte(bool trava)
{
    // findChildren searches all levels, so labels inside nested panels are included. A label found
    // under both panels is just set twice.
    QList<QLabel*> rotulos = PnlTransporte->findChildren<QLabel*>();
    rotulos += Panel4->findChildren<QLabel*>();
    // These controls are only coloured here; Qt disables them along with the panel that contains
    // them.
    const QList<QWidget*> edits{DBLookupComboBox2, DBEdit17, DBEdit13, DBEditPlaca, DBEditUFPlaca,
                                DBEdit19,          DBEdit22, DBEditQuantidadeVolumes, DBEditEspecieVolumes};
    if (trava) {
        for (QWidget* w : {PnlTransporte, Panel4, Pn_ModalidadeTransporte})
            w->setEnabled(false);
        // Labels and buttons are disabled one by one besides their panels. In Qt such a widget
        // stays disabled when its parent is enabled again, which is why the unlocking below names
        // them too.
        for (QLabel* l : rotulos)
            l->setEnabled(false);
        for (QWidget* e : edits)
            e->setStyleSheet(corFrete(false));
        for (QToolButton* b : {b_modalidade, b_transportadora, btnCidadeOrigem, btnCidadeDestino})
            b->setEnabled(false);
        return;
    }
    framework::habilitaControles(PnlTransporte, true);
    for (QWidget* w : {PnlTransporte, Panel4, Pn_ModalidadeFrete})
        w->setEnabled(true);
    // Qt's isEnabled also counts the ancestors, so it is read after the panels above are released.
    // Read earlier, it could still report the lock.
    const bool modalidadeFrete = Pn_ModalidadeFrete->isEnabled();
    Pn_ModalidadeTransporte->setEnabled(modalidadeFrete);
    Label17->setEnabled(modalidadeFrete);
    Label20->setEnabled(modalidadeFrete);
    // Label17 and Label20 have just been set from the freight panel's state; without the exception
    // this loop would overwrite that.
    for (QLabel* l : rotulos)
        if (l != Label17 && l != Label20)
            l->setEnabled(true);
    DBLookupComboBox2->setStyleSheet(corFrete(true));
    for (QWidget* e : edits)
        e->setStyleSheet(DBLookupComboBox2->styleSheet());
    for (QToolButton* b : {b_modalidade, b_transportadora, btnCidadeOrigem, btnCidadeDestino})
        b->setEnabled(true);
}

// Collects the facts of the invoice into e, asks passosPainelTransporte for the steps and applies
// them to the controls and the row.
void TF_Nota_Entrada_Detalhe_Novo::configuraPainelTransporte()
{
    EntradaPainelTransporte e;
    e.abaVisivel = abaTransporteVisivelFrete(PageControl2, tbsTransporte);
    e.modelo = db::convert::toString(valorNota(QStringLiteral("CODIGO_MODELO_DOCUMENTO")));
    e.editando = notaEditando();
    e.situacao = valorNota(QStringLiteral("SITUACAO")).toString();
    // Compares the category and the model with the remembered values. A null category reads as
    // zero: with 0 remembered it is no change, while 15 against a remembered 12 is one.
    e.mudou = numeroOuZero(valorNota(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))) != v_sequencial_categoria_entrada_old ||
              e.modelo != v_codigo_modelo_documento_old;
    // the category is read between the lock and the rest of the rule
    if (e.abaVisivel && e.editando && modeloTransporte(e.modelo)) {
        // Closed first so that the category is read afresh. With no row, e.categoria stays as it
        // was constructed and the rules see no category.
        Q_ModalidadeTransporte.close();
        Q_ModalidadeTransporte.open();
        if (!Q_ModalidadeTransporte.isEmpty())
            e.categoria = TransporteCategoria{Q_ModalidadeTransporte.fieldByName(QStringLiteral("TIPO_FRETE")).asString().trimmed(),
                                              Q_ModalidadeTransporte.fieldByName(QStringLiteral("ID_MODALIDADE_TRANSPORTE")).value()};
    }
    using T = PassoPainelTransporte::Tipo;
    // The order matters, since a later step overrides an earlier one: Destrava clears the colour
    // of DBLookupComboBox2, and a TravaModalidadeFrete after it paints the same combo as locked.
    for (const PassoPainelTransporte& p : passosPainelTransporte(e)) {
        switch (p.tipo) {
        case T::Trava:
            travaPainelTransporte(true);
            break;
        case T::Destrava:
            travaPainelTransporte(false);
            break;
        // Nothing is left to do here: the category was reopened above, because the steps
        // themselves depend on it.
        case T::ReabreCategoria:
            break;
        case T::TravaModalidadeFrete:
            Label17->setEnabled(false);
            Pn_ModalidadeFrete->setEnabled(false);
            DBLookupComboBox2->setStyleSheet(corFrete(false));
            // Opened only when closed, so a list already in use is not read again.
            if (!Q_ModalidadeFrete.active())
                Q_ModalidadeFrete.open();
            break;
        case T::LiberaModalidadeFrete:
            Pn_ModalidadeFrete->setEnabled(true);
            Label17->setEnabled(true);
            DBLookupComboBox2->setStyleSheet(corFrete(true));
            break;
        case T::DefineTipoFrete:
            MainTable->fieldByName(QStringLiteral("TIPO_FRETE")).setValue(p.valor);
            break;
        case T::DefineModalidadeTransporte: {
            // the category names the modality by its id; the field holds the modality's code
            const QVariant codigo = codigoModalidadeTransporte(p.valor);
            // When no code is found for the id, the id itself is stored rather than a null.
            MainTable->fieldByName(QStringLiteral("CODIGO_MODALIDADE_TRANSPORTE")).setValue(codigo.isNull() ? p.valor : codigo);
            // Setting the field from code moves no focus, so the exit handler of the modality
            // field is run by hand.
            DBEdit17Exit(DBEdit17);
            break;
        }
        case T::LiberaModalidadeTransporte:
            Label20->setEnabled(true);
            Pn_ModalidadeTransporte->setEnabled(true);
            DBEdit17->setStyleSheet(corFrete(true));
            break;
        }
    }
}

} // namespace kavro::inbound
