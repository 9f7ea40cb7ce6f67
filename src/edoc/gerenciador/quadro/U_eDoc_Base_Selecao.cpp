// TF_eDoc_Base: the selection bar over the lists of the purchase order, the load list, the trips and
// the CT-e (the walk follows the rows in the grid's order and filter), and the access key's pop-up.
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"

#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>

namespace kavro::edoc {
namespace {
// Sets, clears and inverts the SEL mark on the rows shown in the purchase order, load list, trip
// and CT-e grids. The three selection buttons find the active page and reach the matching list
// method, which hands marcaLinhasGrade() its dataset, grid, key and a function from old mark to
// new. That walk takes its keys from the grid and writes through the dataset, so it touches only
// rows the grid shows. The pop-up for the access key remembers the clicked label until the copy is
// chosen. This constant caps a partial marking of the load list.
const int kRomaneioMaximoSelecaoNativo = 50;
} // namespace

// Reads the key column of the grid, then locates each key in the dataset and posts the new SEL. An
// empty list or an unknown column title changes no mark. With reabrir the query runs again first,
// so the walk sees fresh rows.
void TF_eDoc_Base::marcaLinhasGrade(db::Query& lista, QTableView* grade, const QString& tituloChave, const QString& campoChave,
                                      const std::function<QVariant(const QVariant&)>& novoValor, bool reabrir)
{
    if (reabrir) {
        lista.close();
        lista.open();
    }
    if (!lista.active() || lista.isEmpty())
        return;
    lista.first();
    QAbstractItemModel* modelo = grade->model();
    int coluna = -1;
    // The column is found by its visible heading, so a heading renamed in the grid must be renamed
    // in the callers too, or the method returns without marking.
    for (int c = 0; c < modelo->columnCount(); ++c)
        if (modelo->headerData(c, Qt::Horizontal).toString() == tituloChave)
            coluna = c;
    if (coluna < 0)
        return;
    // The keys are gathered before the first edit, because posting a row can refresh or reorder
    // the model that is being read.
    QVariantList chaves;
    for (int r = 0; r < modelo->rowCount(); ++r) {
        const QString texto = modelo->index(r, coluna).data(Qt::EditRole).toString();
        bool numero = false;
        const double valor = texto.toDouble(&numero);
        // Numeric text is searched as a number and the rest as text: "1520" becomes 1520.0, while
        // "A-12" stays a string.
        chaves << (numero ? QVariant(valor) : QVariant(texto));
    }
    for (const QVariant& chave : chaves) {
        if (!lista.locate(campoChave, chave))
            continue;
        db::Field& sel = lista.fieldByName(QStringLiteral("SEL"));
        // Computed from the old mark before the edit, which is what lets one walk serve both
        // marking and inverting.
        const QVariant valor = novoValor(sel.value());
        lista.edit();
        sel.setValue(valor);
        lista.post();
    }
}

void TF_eDoc_Base::marcarOrdemCompra(int valor)
{
    marcaLinhasGrade(*Q_OrdemCompra, cxGridOrdemCompra, QStringLiteral("Documento"), QStringLiteral("NUMERO_DOCUMENTO"),
                     [valor](const QVariant&) { return QVariant(valor); }, true);
}

void TF_eDoc_Base::marcarRomaneio(int valor)
{
    // Reopened here and not in marcaLinhasGrade(), so the row count below is current and the
    // clearing pass comes after the refresh.
    Q_Romaneio->close();
    Q_Romaneio->open();
    if (Q_Romaneio->isEmpty())
        return;
    int limite = -1;
    // The question appears only when marking, and only above the cap: 51 rows ask, 50 do not. A No
    // leaves limite at -1, which means no limit.
    if (valor == 1 && cxGridRomaneio->model()->rowCount() > kRomaneioMaximoSelecaoNativo
        && ui::dialogs().confirm(QStringLiteral("Deseja selecionar apenas as 50 primeiras NFe´s ?"), {ui::Button::Yes, ui::Button::No},
                                 QStringLiteral("Atenção"))
               == ui::Button::Yes)
        limite = kRomaneioMaximoSelecaoNativo;
    Q_Romaneio->disableControls();
    // The destructor turns the controls back on however the method ends, including by an exception
    // from an edit or post.
    struct ReativaRomaneio {
        db::Query& q;
        ~ReativaRomaneio() { q.enableControls(); }
    } reativa{*Q_Romaneio};
    // Clears old marks first, since rows beyond the cap keep the value they have. With 120 rows,
    // the first 50 in grid order get 1 and the other 70 stay at 0.
    if (limite > 0) {
        for (Q_Romaneio->first(); !Q_Romaneio->eof(); Q_Romaneio->next()) {
            Q_Romaneio->edit();
            Q_Romaneio->fieldByName(QStringLiteral("SEL")).setValue(0);
            Q_Romaneio->post();
        }
    }
    int marcadas = 0;
    marcaLinhasGrade(*Q_Romaneio, cxGridRomaneio, QStringLiteral("ID"), QStringLiteral("ID_NOTA_FISCAL"),
                     [&](const QVariant& atual) {
                         if (limite > 0 && marcadas >= limite)
                             return atual;
                         ++marcadas;
                         return QVariant(valor);
                     },
                     false);
}

// The CT-e of the CT-e and trip lists by their id: a number repeats across series and issuers.
void TF_eDoc_Base::marcarCTe(int valor)
{
    marcaLinhasGrade(*Q_Cte, cxGridCTe, QStringLiteral("ID"), QStringLiteral("ID_CTE"), [valor](const QVariant&) { return QVariant(valor); }, true);
}

void TF_eDoc_Base::marcarViagem(int valor)
{
    marcaLinhasGrade(*Q_Viagem, cxGridViagem, QStringLiteral("ID"), QStringLiteral("ID_CTE"), [valor](const QVariant&) { return QVariant(valor); },
                     true);
}

namespace {
// Whatever is not 1, a null included, becomes 1.
QVariant invertidoNativo(const QVariant& atual) { return QVariant(atual.toInt() == 1 ? 0 : 1); }
} // namespace

// Inversion passes false for reabrir, so it starts from the marks the open dataset holds now.
void TF_eDoc_Base::inverterOrdemCompra()
{
    marcaLinhasGrade(*Q_OrdemCompra, cxGridOrdemCompra, QStringLiteral("Documento"), QStringLiteral("NUMERO_DOCUMENTO"), invertidoNativo, false);
}

void TF_eDoc_Base::inverterRomaneio()
{
    Q_Romaneio->disableControls();
    marcaLinhasGrade(*Q_Romaneio, cxGridRomaneio, QStringLiteral("ID"), QStringLiteral("ID_NOTA_FISCAL"), invertidoNativo, false);
    Q_Romaneio->enableControls();
}

void TF_eDoc_Base::inverterCTe() { marcaLinhasGrade(*Q_Cte, cxGridCTe, QStringLiteral("ID"), QStringLiteral("ID_CTE"), invertidoNativo, false); }

void TF_eDoc_Base::inverterViagem()
{
    marcaLinhasGrade(*Q_Viagem, cxGridViagem, QStringLiteral("ID"), QStringLiteral("ID_CTE"), invertidoNativo, false);
}

// The selection buttons act on the active page: purchase order, load list, trip, CT-e; on the NF-e
// and NFS-e pages they do nothing.
void TF_eDoc_Base::selecaoDaPagina(const std::function<void()>& ordemCompra, const std::function<void()>& romaneio,
                                     const std::function<void()>& viagem, const std::function<void()>& cte)
{
    QWidget* ativa = PageControl1->currentWidget();
    if (ativa == TabSheetOrdemCompra)
        ordemCompra();
    else if (ativa == TabSheetRomaneio)
        romaneio();
    else if (ativa == TabSheetViagem)
        viagem();
    else if (ativa == TabSheetCTe)
        cte();
}

void TF_eDoc_Base::b_SelecionarTodosClick()
{
    // The MDF-e page is handled here because selecaoDaPagina() has no branch for it.
    if (PageControl1->currentWidget() == TabSheetMDFe) {
        marcarMDFe(1);
        return;
    }
    selecaoDaPagina([this] { marcarOrdemCompra(1); }, [this] { marcarRomaneio(1); }, [this] { marcarViagem(1); }, [this] { marcarCTe(1); });
}

void TF_eDoc_Base::b_DesmarcarTodosClick()
{
    if (PageControl1->currentWidget() == TabSheetMDFe) {
        marcarMDFe(0);
        return;
    }
    selecaoDaPagina([this] { marcarOrdemCompra(0); }, [this] { marcarRomaneio(0); }, [this] { marcarViagem(0); }, [this] { marcarCTe(0); });
}

void TF_eDoc_Base::b_InverterSelecaoClick()
{
    if (PageControl1->currentWidget() == TabSheetMDFe) {
        inverterMDFe();
        return;
    }
    selecaoDaPagina([this] { inverterOrdemCompra(); }, [this] { inverterRomaneio(); }, [this] { inverterViagem(); }, [this] { inverterCTe(); });
}

// --- The access key's pop-up

void TF_eDoc_Base::DBText4Click(QLabel* origem, const QPoint& posicao)
{
    // popup() returns at once and the later menu action does not say which label opened it, so the
    // label is kept for CopiarChaveAcesso1Click().
    chaveClicada_ = origem;
    ppChaveAcesso->popup(posicao);
}

void TF_eDoc_Base::CopiarChaveAcesso1Click()
{
    // DBText4 is the fallback when no label has been recorded yet.
    QLabel* chave = chaveClicada_ ? chaveClicada_ : DBText4;
    QGuiApplication::clipboard()->setText(chave->text());
}

} // namespace kavro::edoc
