// The physical reception and the purchase-order history of the invoice editor: the reception's
// search and check, and the history dialog of the selected item. The rules are the plain unit
// RecepcaoProduto; this file reads the row, calls it and shows the result.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editor/ISubDialogosNota.h"
#include "inbound/nota/CategoriaEntrada.h"
#include "inbound/nota/RecepcaoProduto.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QToolButton>

namespace kavro::inbound {

namespace {

// The exit of the reception edit.
class SaidaRecepcaoNota : public QObject {
public:
    // The editor is the QObject parent, so Qt deletes this filter together with the form and
    // nobody has to keep a pointer to it.
    explicit SaidaRecepcaoNota(TF_Nota_Entrada_Detalhe_Novo& editor) : QObject(&editor), editor_(editor) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // DBEdit16Exit leaves with an Abort when it refuses the reception. Qt does not support
        // exceptions passing out of an event handler, so the call goes through ui::guard. The test
        // on the watched object keeps the check to this one edit, even if the filter is installed
        // on others.
        if (event->type() == QEvent::FocusOut && watched == editor_.DBEdit16)
            ui::guard([&] { editor_.DBEdit16Exit(watched); });
        // False lets the event go on to the edit, which still has to handle its own loss of focus.
        return false;
    }

private:
    TF_Nota_Entrada_Detalhe_Novo& editor_;
};

// Sets one display format on several fields. A name the query does not return is skipped, so the
// lists passed in may be wider than the result.
void formataHistoricoOC(db::Query& q, std::initializer_list<const char*> campos, const char* formato)
{
    for (const char* c : campos)
        if (db::Field* f = q.findField(QString::fromLatin1(c)))
            f->displayFormat = QString::fromLatin1(formato);
}

} // namespace

void TF_Nota_Entrada_Detalhe_Novo::montaControlesRecepcao()
{
    // the purchase-order items of a material delivered with the invoice, with what each received and cost
    Q_ItensOrdemCompra.setObjectName(QStringLiteral("Q_ItensOrdemCompra"));
    // An order counts only if ORDEM_COMPRA_ENTREGUE links it to this invoice; the left join keeps
    // an item whose material has no row. NVL stops one null from wiping out a sum: 10 ordered with
    // a null received quantity leaves a balance of 10, and a null ICMS_ST with an IPI of 5 gives
    // taxes of 5. The casts to INTEGER come before those to text, so year 2024 and number 15 read
    // 2024/15.
    Q_ItensOrdemCompra.sql() = QStringList{
        QStringLiteral("SELECT /*PRG #1754*/ I.ANO_ORDEM_COMPRA, I.NUMERO_ORDEM_COMPRA, I.SEQUENCIAL_ITEM_COMPRA ID_ITEM_COMPRA,"),
        QStringLiteral("       I.CODIGO_MATERIAL, M.NOME DESCR_MATERIAL, I.QUANTIDADE,"),
        QStringLiteral("       I.QUANTIDADE_RECEBIDA, M.CODIGO_UNIDADE_MEDIDA,"),
        QStringLiteral("       I.VALOR_UNITARIO, I.FRETE, NVL(I.VALOR_ICMS_ST, 0) + NVL(I.VALOR_IPI, 0) VALOR_IMPOSTOS,"),
        QStringLiteral("       I.DESCONTO_VALOR, I.ACRESCIMO_VALOR, I.VALOR_TOTAL,"),
        QStringLiteral("       CAST(CAST(I.ANO_ORDEM_COMPRA AS INTEGER) AS VARCHAR(4)) || '/' ||"),
        QStringLiteral("       CAST(CAST(I.NUMERO_ORDEM_COMPRA AS INTEGER) AS VARCHAR(20)) ANO_NUMERO_ORDEM_COMPRA,"),
        QStringLiteral("       NVL(I.QUANTIDADE, 0) - NVL(I.QUANTIDADE_RECEBIDA, 0) QUANTIDADE_SALDO,"),
        QStringLiteral("       CAST(CAST(I.CODIGO_MATERIAL AS INTEGER) AS VARCHAR(20)) || ' - ' || M.NOME CODIGO_DESCRICAO_MATERIAL"),
        QStringLiteral("  FROM KAVRO_MAT.ITEM_COMPRA I"),
        QStringLiteral("  JOIN KAVRO_MAT.ORDEM_COMPRA_ENTREGUE O ON O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA"),
        QStringLiteral("                                        AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("  LEFT JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
        QStringLiteral(" WHERE I.CODIGO_MATERIAL = :codigo_material"),
        QStringLiteral("   AND O.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada"),
        QStringLiteral(" ORDER BY I.ANO_ORDEM_COMPRA, I.NUMERO_ORDEM_COMPRA, I.SEQUENCIAL_ITEM_COMPRA")};
    Q_ItensOrdemCompra.readOnly = true;

    DBEdit16->installEventFilter(new SaidaRecepcaoNota(*this));
    // Both buttons run the same search; each lambda holds its own copy of the button pointer, so
    // the loop variable may go out of scope.
    for (QToolButton* b : {SpeedButton7, SpeedButton5})
        ui::connectGuarded(b, &QToolButton::clicked, this, [this, b] { SpeedButton7Click(b); });
    ui::connectGuarded(b_Historico_OC, &QToolButton::clicked, this, [this] { b_Historico_OCClick(b_Historico_OC); });
}

// Searches the receptions of the invoice's company and supplier, writes the chosen one to the
// invoice and then has DBEdit16Exit check it like a typed number.
void TF_Nota_Entrada_Detalhe_Novo::SpeedButton7Click(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    db::Query& nota = *MainTable;
    const QVariant empresa = nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
    const QVariant fornecedor = nota.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value();
    PedidoPesquisaNota pedido;
    pedido.sql = sqlPesquisaRecepcoes();
    pedido.colunaResultado = 1;
    pedido.pesquisaPalavra = true;
    // The lambda refers to the two locals above, so the request must not be kept beyond this
    // method.
    pedido.vincula = [&](db::Query& q) {
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(empresa);
        q.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setValue(fornecedor);
    };
    const QVariant escolhida = abrePesquisaNota(pedido, false);
    // A null answer leaves before edit(), so a search closed without a choice does not put the
    // invoice in edit mode.
    if (escolhida.isNull())
        return;
    if (!nota.editing())
        nota.edit();
    nota.fieldByName(QStringLiteral("ID_RECEPCAO_PRODUTO")).setValue(escolhida);
    // Setting the field from code moves no focus, so the event filter would not run the check; it
    // is called here instead.
    DBEdit16Exit(DBEdit16);
}

// Gathers the invoice's reception, company, supplier and key, and asks recepcaoAceita. When that
// refuses, it warns, clears the field, returns the focus to the edit and aborts.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit16Exit(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    db::Query& nota = *MainTable;
    db::Field& campo = nota.fieldByName(QStringLiteral("ID_RECEPCAO_PRODUTO"));
    NotaRecepcao n;
    n.recepcao = campo.value();
    n.empresa = nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
    n.fornecedor = nota.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value();
    n.chaveNota = nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat();
    const QVariant gravada = campo.oldValue();
    // The use check is asked for on a new invoice or when the reception differs from the stored
    // one. Stored 120 and now 120 gives false; 120 changed to 121, null changed to 121, or 120
    // cleared gives true. The null comparison comes first because a null has no number to compare,
    // and comparing as floats ignores a difference in variant type.
    n.verificaUso = nota.state() == db::DatasetState::Insert || gravada.isNull() != n.recepcao.isNull()
                    || (!gravada.isNull() && db::convert::toFloat(gravada) != db::convert::toFloat(n.recepcao));
    if (recepcaoAceita(nota.database(), n))
        return;
    ui::dialogs().warning(QStringLiteral("Recepção do Produto não informada no Sistema!"));
    if (!nota.editing())
        nota.edit();
    // The refused number is replaced by null before the focus returns, so it cannot be saved with
    // the invoice later.
    campo.setValue(QVariant());
    if (DBEdit16->isEnabled())
        DBEdit16->setFocus();
    // Abort stops the caller's remaining steps; the user has already seen the warning above.
    throw Abort();
}

// Finds the order items of the selected material on this invoice, loads the notes of the first of
// them into the dialog and shows it.
void TF_Nota_Entrada_Detalhe_Novo::b_Historico_OCClick(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    Q_ItensOrdemCompra.close();
    Q_ItensOrdemCompra.paramByName(QStringLiteral("sequencial_nota_entrada"))
        .setValue(MainTable->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value());
    // Without a selected item the material is null. In SQL a comparison with null matches no row,
    // so the list opens empty and does not keep the previous material's rows.
    Q_ItensOrdemCompra.paramByName(QStringLiteral("codigo_material"))
        .setValue(Q_Item_Entrada.active() && !Q_Item_Entrada.isEmpty()
                      ? Q_Item_Entrada.fieldByName(QStringLiteral("CODIGO_MATERIAL")).value()
                      : QVariant());
    Q_ItensOrdemCompra.open();
    std::unique_ptr<INota_Entrada_Detalhe_OC_Novo> historico = framework::FormFactory<INota_Entrada_Detalhe_OC_Novo>::create();
    db::Query& notas = historico->Q_Notas();
    notas.close();
    // The query has just been opened, so its values come from the first row in its order: with
    // 2023/40 and 2024/7 the dialog gets the notes of 2023/40. Without a row the three parameters
    // are set to null.
    const bool temItem = !Q_ItensOrdemCompra.isEmpty();
    notas.paramByName(QStringLiteral("ANO_ORDEM_COMPRA"))
        .setValue(temItem ? Q_ItensOrdemCompra.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).value() : QVariant());
    notas.paramByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))
        .setValue(temItem ? Q_ItensOrdemCompra.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).value() : QVariant());
    notas.paramByName(QStringLiteral("CODIGO_MATERIAL"))
        .setValue(temItem ? Q_ItensOrdemCompra.fieldByName(QStringLiteral("CODIGO_MATERIAL")).value() : QVariant());
    notas.open();
    formataHistoricoOC(Q_ItensOrdemCompra, {"VALOR_UNITARIO", "FRETE", "VALOR_IMPOSTOS", "ACRESCIMO_VALOR", "DESCONTO_VALOR", "VALOR_TOTAL"},
                       "#,###,###,##0.00");
    formataHistoricoOC(Q_ItensOrdemCompra, {"QUANTIDADE", "QUANTIDADE_RECEBIDA", "QUANTIDADE_SALDO"}, "#,###,###,##0.0000 UN");
    // The label is found by object name and set through its text property, so its widget class
    // need not be known here; a dialog without it still opens.
    if (QWidget* material = historico->form().findChild<QWidget*>(QStringLiteral("DBText3")))
        material->setProperty("text", temItem ? Q_ItensOrdemCompra.fieldByName(QStringLiteral("CODIGO_DESCRICAO_MATERIAL")).asString()
                                              : QString());
    // The call is modal, so the dialog object stays alive until the user closes it and is
    // destroyed when this method ends.
    historico->ShowModal();
}

} // namespace kavro::inbound
