/*
 * Builds an editor for one attachment row and a read-only list of an invoice's attachments. The
 * editor works on the dataset behind the caller's data source and keeps the chosen file's path in
 * arquivoAnexado, which the detail form reads after the row is posted. The list window is created
 * for each request, loaded before it is shown, and replaced by a warning when it has no rows. Its
 * file links go through the opener given by the caller, by a route that depends on the row's type.
 */
#include "payables/U_Titulo_Pagar_Detalhe_Anexos.h"

#include "core/U_KAVRO_Anexos.h"
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "payables/AnexosTitulo.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::payables {

namespace {
// Position of NOME_ARQUIVO in the list window's setColumns: ORIGEM is 0, DESCRICAO 1 and
// NOME_ARQUIVO 2. It must follow any change of that order.
constexpr int kColunaArquivoNota = 2;
} // namespace

TF_Titulo_Pagar_Detalhe_Anexos::TF_Titulo_Pagar_Detalhe_Anexos(db::DataSource* anexos, QWidget* parent)
    : framework::TF_DetailGrid5(parent), anexos_(anexos)
{
    setObjectName(QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos"));
    setWindowTitle(QStringLiteral("Título Pagar Detalhe Anexos"));
    MainTable = anexos->dataSet();
    auto* campos = new QFormLayout(clientArea());
    auto* arquivo = new framework::TDBEdit;
    arquivo->setObjectName(QStringLiteral("edtArquivo"));
    arquivo->setDataSource(anexos);
    arquivo->setDataField(QStringLiteral("NOME_ARQUIVO"));
    auto* botao = new QToolButton;
    botao->setObjectName(QStringLiteral("B_Anexo"));
    botao->setText(QStringLiteral("..."));
    // Clicking the button leaves the keyboard focus where it was.
    botao->setFocusPolicy(Qt::NoFocus);
    auto* linha = new QHBoxLayout;
    linha->addWidget(arquivo, 1);
    linha->addWidget(botao);
    campos->addRow(QStringLiteral("Arquivo"), linha);
    // The file edit and its button are made here and handed over; the description editor comes
    // back in controles_. The public pointers below are shortcuts to the same widgets.
    controles_ = framework::montaControlesAnexo(clientArea(), campos, *anexos, arquivo, botao);
    edtArquivo = controles_.edtArquivo;
    B_Anexo = controles_.B_Anexo;
    edtDescricao = controles_.edtDescricao;
    FirstTabField = edtArquivo;
    ui::connectGuarded(B_Anexo, &QToolButton::clicked, this, [this] { B_AnexoClick(B_Anexo); });
    resize(520, 260);
}

TF_Titulo_Pagar_Detalhe_Anexos::~TF_Titulo_Pagar_Detalhe_Anexos() = default;

void TF_Titulo_Pagar_Detalhe_Anexos::FormShow(QObject* Sender)
{
    // The dataset is taken from the data source again at each show, so the form follows the source
    // if it has been pointed at another dataset.
    MainTable = anexos_->dataSet();
    // The dialog is reused, so a path left from an earlier showing must be cleared, or it would be
    // saved with a different row.
    arquivoAnexado.clear();
    edtArquivo->setFocus();
    TF_DetailGrid5::FormShow(Sender);
}

// The focus moves to the file field before the base class starts the new record.
void TF_Titulo_Pagar_Detalhe_Anexos::B_NovoClick(QObject* Sender)
{
    edtArquivo->setFocus();
    TF_DetailGrid5::B_NovoClick(Sender);
}

// The chosen path goes into arquivoAnexado and waits there until the row is posted.
void TF_Titulo_Pagar_Detalhe_Anexos::B_AnexoClick(QObject*) { framework::escolheArquivoAnexo(MainTable, arquivoAnexado, controles_); }

// Only prepares the query and the grid. The query stays closed until abre supplies the invoice
// key.
TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada(std::function<bool(const QString&)> abre,
                                                                                         QWidget* parent)
    : framework::FramedForm(framework::FrameGeneration::First, parent), abre_(std::move(abre))
{
    setObjectName(QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada"));
    setWindowTitle(QStringLiteral("Titulo Pagar Detalhe Anexos Nota Entrada"));
    Q_NotaEntradaAnexos.setObjectName(QStringLiteral("Q_NotaEntradaAnexos"));
    Q_NotaEntradaAnexos.sql() = core::sqlNotaEntradaAnexos();
    Q_NotaEntradaAnexos.readOnly = true;
    auto* l = new QVBoxLayout(clientArea());
    cxGridAnexos = new framework::TDBGrid;
    cxGridAnexos->setObjectName(QStringLiteral("cxGridAnexos"));
    auto* modelo = new db::DatasetModel(&DS_NotaEntradaAnexos, cxGridAnexos);
    modelo->setReadOnly(true);
    modelo->setColumns({{QStringLiteral("ORIGEM"), QStringLiteral("Origem")},
                        {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")},
                        {QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Arquivo")}});
    cxGridAnexos->setModel(modelo);
    cxGridAnexos->setReadOnly(true);
    l->addWidget(cxGridAnexos);
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("Sair da Tela"), QStringLiteral("Sair da Tela"));
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { close(); });
    ui::connectGuarded(cxGridAnexos, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() == kColunaArquivoNota)
            abreAnexoAtual();
    });
    resize(640, 320);
}

// The query is closed before the parameter changes, so that opening it runs for the new invoice. A
// result of 0 tells the caller that there is nothing to show.
int TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::abre(double sequencialNota)
{
    Q_NotaEntradaAnexos.close();
    Q_NotaEntradaAnexos.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    Q_NotaEntradaAnexos.open();
    return Q_NotaEntradaAnexos.recordCount();
}

// Does nothing on an empty list or on a row without a file name.
void TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::abreAnexoAtual()
{
    if (!Q_NotaEntradaAnexos.active() || Q_NotaEntradaAnexos.isEmpty()
        || Q_NotaEntradaAnexos.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString().isEmpty())
        return;
    const double id = Q_NotaEntradaAnexos.fieldByName(QStringLiteral("ID_ANEXO")).asFloat();
    // ID_ANEXO is a key of one of two kinds and TIPO tells which. With ID_ANEXO 15, type T opens
    // title attachment 15, while another type opens invoice attachment 15 through the core
    // function with N.
    if (Q_NotaEntradaAnexos.fieldByName(QStringLiteral("TIPO")).asString() == QLatin1String("T"))
        abreAnexoTitulo(id, abre_);
    else
        core::abreAnexoNota(QStringLiteral("N"), id, abre_);
}

// The window lives on the stack, which works because ShowModal returns only after it is closed.
// Loading comes before showing, so an invoice without attachments gives the warning and no empty
// window.
void mostraAnexosNotaEntrada(double sequencialNota, const std::function<bool(const QString&)>& abre, QWidget* parent)
{
    TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada janela(abre, parent);
    janela.ensureCreated();
    if (janela.abre(sequencialNota) == 0) {
        ui::dialogs().warning(QStringLiteral("ATENÇÃO! A Nota Fiscal selecionada não possue anexos."));
        return;
    }
    janela.ShowModal();
}

} // namespace kavro::payables
