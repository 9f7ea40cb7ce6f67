/*
 * Builds the dialog around one query, Q_Nota, whose rows reach the grid through a dataset model
 * and a sorting proxy, and whose afterOpen and afterScroll handlers keep the counters current.
 * Marks live in the `sel` field of the rows. processarNotas collects the marked ids, registers
 * them in the id lists, filters the query down to them and passes that same query to the manager.
 * The manager's moves over it advance the sent counter, by way of vEnviandoSefaz and qtdEnvio. The
 * query must be open before rows are marked or sent, so both paths reopen it when it is closed.
 */
#include "edoc/gerenciador/dialogos/U_eDocContingenciaEPEC.h"
#include "edoc/cupons/ProgressoEdoc.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/motor/ContingenciaEPEC.h"
#include "framework/widgets/DBGrid.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/EventGuard.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace kavro::edoc {
namespace {

const QString kCampoSelEPEC = QStringLiteral("sel");
const QString kCampoChaveEPEC = QStringLiteral("id_nota_fiscal");

QLabel* rotuloContadorEPEC(QWidget* pai, QHBoxLayout* linha, const QString& titulo, const char* nome)
{
    linha->addWidget(new QLabel(titulo, pai));
    auto* valor = new QLabel(pai);
    valor->setObjectName(QLatin1String(nome));
    QFont negrito = valor->font();
    negrito.setBold(true);
    valor->setFont(negrito);
    linha->addWidget(valor);
    linha->addSpacing(24);
    return valor;
}

QPushButton* botaoSelecaoEPEC(QWidget* pai, QHBoxLayout* linha, const QString& titulo, const char* nome)
{
    auto* b = new QPushButton(titulo, pai);
    b->setObjectName(QLatin1String(nome));
    b->setToolTip(titulo);
    linha->addWidget(b);
    return b;
}

} // namespace

TF_eDocContingenciaEPEC::TF_eDocContingenciaEPEC(IGerenciadorEPEC& gerenciador, QWidget* parent)
    : framework::TF_DetailGrid5(parent), gerenciador_(gerenciador)
{
    setObjectName(QStringLiteral("F_eDocContingenciaEPEC"));
    setWindowTitle(QStringLiteral("Documentos em Contingência EPEC não Autorizados"));
    resize(1000, 600);

    Q_Nota.setObjectName(QStringLiteral("Q_Nota"));
    preparaConsultaNotasEPEC(Q_Nota);
    Q_Nota.setCachedUpdates(true);
    UpdNota.setObjectName(QStringLiteral("UpdNota"));
    Q_Nota.setUpdateObject(&UpdNota);
    // The handler writes to labels that are created further down in this constructor, so the query
    // must not be opened before the constructor has finished; FormShow does the first open.
    Q_Nota.afterOpen = [this](db::Query& q) {
        mostraEnviados();
        lblAutorizadosQTD->setText(q.fieldByName(QStringLiteral("qtd_autorizados")).asString());
        lblErrosQTD->setText(q.fieldByName(QStringLiteral("qtd_erros")).asString());
    };
    // While a run is on, each move to another row counts as one note sent. The count stops at
    // qtd_total: with 3 notes and qtdEnvio already 3, min(4, 3) leaves it at 3, so extra moves
    // cannot show "4 / 3".
    Q_Nota.afterScroll = [this](db::Query& q) {
        if (vEnviandoSefaz)
            qtdEnvio = std::min(qtdEnvio + 1, q.fieldByName(QStringLiteral("qtd_total")).asInteger());
        mostraEnviados();
    };
    // during a resolve the manager sees the selected notes only
    Q_Nota.onFilterRecord = [](db::Query& q) { return q.fieldByName(kCampoSelEPEC).asInteger() == 1; };

    B_Novo->hide();
    B_Sair->hide();
    B_Grava->setText(QStringLiteral("&Transmitir"));
    B_Grava->setToolTip(QStringLiteral("Transmitir NFe"));
    b_Resolver = addToolButton(QStringLiteral("b_Resolver"), QStringLiteral("&Resolver"), QStringLiteral("Resolver NFe"));
    b_localiza = addToolButton(QStringLiteral("b_localiza"), QStringLiteral("&Localiza"), QStringLiteral("Localizar NFe"));
    SpeedButton2 = addToolButton(QStringLiteral("SpeedButton2"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    ui::connectGuarded(b_Resolver, &QToolButton::clicked, this, [this] { b_ResolverClick(b_Resolver); });
    ui::connectGuarded(b_localiza, &QToolButton::clicked, this, [this] { b_localizaClick(b_localiza); });
    ui::connectGuarded(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(SpeedButton2); });
    NO_Insert = true;
    NO_Delete = true;

    auto* layout = new QVBoxLayout(clientArea());
    auto* contadores = new QHBoxLayout;
    lblTransmQTD = rotuloContadorEPEC(clientArea(), contadores, QStringLiteral("Documentos Enviados:"), "lblTransmQTD");
    lblAutorizadosQTD = rotuloContadorEPEC(clientArea(), contadores, QStringLiteral("Autorizados:"), "lblAutorizadosQTD");
    lblErrosQTD = rotuloContadorEPEC(clientArea(), contadores, QStringLiteral("Com Erro:"), "lblErrosQTD");
    contadores->addStretch();
    layout->addLayout(contadores);

    cxGridNFe = new framework::TDBGrid(clientArea());
    cxGridNFe->setObjectName(QStringLiteral("cxGridNFe"));
    cxGridNFeDados = new db::DatasetModel(&DS_Nota, this);
    cxGridNFeDados->setObjectName(QStringLiteral("cxGridNFeDados"));
    std::vector<db::DatasetColumn> colunas{{kCampoSelEPEC, QString()},
                                           {"modelo", "Mod."},
                                           {"especie", "Esp."},
                                           {"serie", "Serie "},
                                           {"numero_documento", "Documento"},
                                           {kCampoChaveEPEC, "Chave"},
                                           {"Modo", "Modo "},
                                           {"Situacao_nota", "Situação"},
                                           {"codigo_entidade_dest", "Destinatário"},
                                           {"nome_dest", "Razão Social"},
                                           {"data_emissao", "Emissão"},
                                           {"data_saida_entrada", "Saída/Entrada"},
                                           {"valor_total", "Valor Total"},
                                           {"categoria", "Categoria "},
                                           {"criacao", "Usuário Criação"},
                                           {"chave_acesso", "Chave de Acesso"}};
    // Only the first column, the selection, is a check box the user can change. The loop below
    // starts at 1 to lock the others, so a new column must be added after it.
    colunas.front().checkBox = true;
    for (size_t i = 1; i < colunas.size(); ++i)
        colunas[i].readOnly = true;
    cxGridNFeDados->setColumns(std::move(colunas));
    cxGridNFeTB = new QSortFilterProxyModel(this);
    cxGridNFeTB->setObjectName(QStringLiteral("cxGridNFeTB"));
    cxGridNFeTB->setSourceModel(cxGridNFeDados);
    // Key column -1 makes the proxy match its filter text against every column instead of one.
    cxGridNFeTB->setFilterKeyColumn(-1);
    cxGridNFeTB->setFilterCaseSensitivity(Qt::CaseInsensitive);
    cxGridNFe->setModel(cxGridNFeTB);
    cxGridNFe->setSortingEnabled(true);
    cxGridNFe->verticalHeader()->hide();
    layout->addWidget(cxGridNFe, 3);

    GroupProgresso = new QGroupBox(QStringLiteral("Progresso"), clientArea());
    GroupProgresso->setObjectName(QStringLiteral("GroupProgresso"));
    auto* progresso = new QVBoxLayout(GroupProgresso);
    RichProgresso = new QTextEdit(GroupProgresso);
    RichProgresso->setObjectName(QStringLiteral("RichProgresso"));
    RichProgresso->setReadOnly(true);
    progresso->addWidget(RichProgresso);
    layout->addWidget(GroupProgresso, 2);

    auto* selecao = new QHBoxLayout;
    b_SelecionarTodos = botaoSelecaoEPEC(clientArea(), selecao, QStringLiteral("Selecionar Todos"), "b_SelecionarTodos");
    b_DesmarcarTodos = botaoSelecaoEPEC(clientArea(), selecao, QStringLiteral("Desmarcar Todos"), "b_DesmarcarTodos");
    b_InverterSelecao = botaoSelecaoEPEC(clientArea(), selecao, QStringLiteral("Inverter Seleção"), "b_InverterSelecao");
    selecao->addStretch();
    layout->addLayout(selecao);
    ui::connectGuarded(b_SelecionarTodos, &QPushButton::clicked, this, [this] { marcarNotas(1); });
    ui::connectGuarded(b_DesmarcarTodos, &QPushButton::clicked, this, [this] { marcarNotas(0); });
    ui::connectGuarded(b_InverterSelecao, &QPushButton::clicked, this, [this] { marcarNotas(2); });
}

TF_eDocContingenciaEPEC::~TF_eDocContingenciaEPEC() = default;

// The list key is emptied once per dialog, so it gathers the notes of successive runs, whereas
// processarNotas empties the run key before each run.
void TF_eDocContingenciaEPEC::FormCreate(QObject* Sender)
{
    framework::TF_DetailGrid5::FormCreate(Sender);
    vEnviandoSefaz = false;
    qtdEnvio = 0;
    core::limpaClausulaIn(kChaveNotasListaEPEC);
}

void TF_eDocContingenciaEPEC::FormShow(QObject* Sender)
{
    framework::TF_DetailGrid5::FormShow(Sender);
    reabreNotas();
}

// The query is closed first so that the company parameter takes effect on a fresh open, and the
// selection filter is dropped so that the whole list comes back. Marks are lost here, because they
// exist only in the cached rows.
void TF_eDocContingenciaEPEC::reabreNotas()
{
    Q_Nota.close();
    Q_Nota.setFiltered(false);
    Q_Nota.paramByName(QStringLiteral("empresa")).setAsFloat(gerenciador_.empresaGerenciador());
    Q_Nota.open();
}

// Shows "sent / total", for example "2 / 5". The total is a field of the current row, so a closed
// or empty query has none to read and "0" stands in for it.
void TF_eDocContingenciaEPEC::mostraEnviados()
{
    const db::Field* total = Q_Nota.findField(QStringLiteral("qtd_total"));
    const QString quantos = total && Q_Nota.active() && !Q_Nota.isEmpty() ? total->asString() : QStringLiteral("0");
    lblTransmQTD->setText(QString::number(qtdEnvio) + QStringLiteral(" / ") + quantos);
}

void TF_eDocContingenciaEPEC::B_GravaClick(QObject* /*Sender*/) { processarNotas(false); }

void TF_eDocContingenciaEPEC::b_ResolverClick(QObject* /*Sender*/) { processarNotas(true); }

void TF_eDocContingenciaEPEC::b_localizaClick(QObject* /*Sender*/) { reabreNotas(); }

void TF_eDocContingenciaEPEC::SpeedButton2Click(QObject* Sender)
{
    framework::TF_DetailGrid5::B_SairClick(Sender);
    close();
}

// Works on the rows of the proxy, so notes hidden by the grid's filter keep their marks. The keys
// are read from the proxy, but the edits go through the query, which is positioned on each key in
// turn.
void TF_eDocContingenciaEPEC::marcarNotas(int modo)
{
    if (!Q_Nota.active())
        reabreNotas();
    Q_Nota.first();
    // the keys first: a view sorted by the selection reorders itself as the marks change
    const int coluna = cxGridNFeDados->columnOfField(kCampoChaveEPEC);
    QVariantList chaves;
    for (int linha = 0; linha < cxGridNFeTB->rowCount(); ++linha)
        chaves << cxGridNFeTB->index(linha, coluna).data(Qt::EditRole);
    for (const QVariant& chave : chaves) {
        // A key the query cannot find is skipped, so that the edit does not fall on whichever row
        // happens to be current.
        if (!Q_Nota.locate(kCampoChaveEPEC, chave))
            continue;
        Q_Nota.edit();
        db::Field& sel = Q_Nota.fieldByName(kCampoSelEPEC);
        // The new mark is computed from the mode and the present value, as inverting depends on
        // what the row already holds.
        sel.setValue(marcaNotaEPEC(modo, sel.value()));
        Q_Nota.post();
    }
}

void TF_eDocContingenciaEPEC::habilitarTela(bool habilitar)
{
    B_Grava->setEnabled(habilitar);
    b_Resolver->setEnabled(habilitar);
    // no mark changes while the manager walks the list
    cxGridNFeDados->setReadOnly(!habilitar);
    if (habilitar)
        cxGridNFe->selectAll();
    else
        cxGridNFe->clearSelection();
}

// The order matters: lock the screen, collect the ids, regenerate if asked, register them, filter,
// and only then call the manager. An exception on the way, say from regerarNFe on the second note,
// means the manager is not called, although the first note has already been regenerated and
// registered.
void TF_eDocContingenciaEPEC::processarNotas(bool regerar)
{
    habilitarTela(false);
    vEnviandoSefaz = true;
    // Runs on every way out, exceptions included. The sending flag is lowered before the filter is
    // removed, so moves caused by showing the full list again are not counted as sent notes.
    db::ScopeExit fim{[this] {
        vEnviandoSefaz = false;
        Q_Nota.setFiltered(false);
        habilitarTela(true);
        focaProgresso();
    }};
    if (!Q_Nota.active())
        reabreNotas();
    // A mark the user has just changed may still be in an open edit; it is settled here, before
    // the loop reads `sel`.
    Q_Nota.checkBrowseMode();
    Q_Nota.first();
    core::limpaClausulaIn(kChaveNotasRunEPEC);
    core::limpaClausulaIn(kChaveNotasTituloEPEC);
    // The ids are copied out first, so regenerating the notes and filling the lists do not depend
    // on the position of the query.
    std::vector<double> selecionadas;
    for (Q_Nota.first(); !Q_Nota.eof(); Q_Nota.next())
        if (Q_Nota.fieldByName(kCampoSelEPEC).asInteger() == 1)
            selecionadas.push_back(Q_Nota.fieldByName(kCampoChaveEPEC).asFloat());
    for (double id : selecionadas) {
        if (regerar)
            regerarNFe(Q_Nota.database(), id);
        core::insereClausulaIn(kChaveNotasRunEPEC, id);
        core::insereClausulaIn(kChaveNotasListaEPEC, id);
    }
    // From here onFilterRecord lets through only rows with `sel` equal to 1; the collecting loop
    // above needed the whole list.
    Q_Nota.setFiltered(true);
    // The flag was already up during the collecting loop, so its moves went through the counter
    // too. Resetting here makes the manager's walk start from zero.
    qtdEnvio = 0;
    mostraEnviados();
    RichProgresso->clear();
    adicionarProgresso(QStringLiteral("Aguarde o processamento em vermelho"), Qt::red);
    focaProgresso();
    // With no note marked, the manager is neither reopened nor called, and the box shows just the
    // waiting line and the closing line.
    if (!selecionadas.empty()) {
        gerenciador_.reabrirNFeSelecionada();
        Q_Nota.first();
        gerenciador_.resolverNFeFacade(Q_Nota);
        // This clears the box, waiting line included, before copying the manager's log; the
        // closing line is therefore added after it.
        copiarProgressoGerenciador();
    }
    adicionarProgresso(QStringLiteral("Processo Concluído"), Qt::black);
}

void TF_eDocContingenciaEPEC::adicionarProgresso(const QString& texto, const QColor& cor)
{
    // The last argument tells the helper whether the box already holds text before this line.
    acrescentaLinhaProgresso(*RichProgresso, texto, cor, !RichProgresso->document()->isEmpty());
}

void TF_eDocContingenciaEPEC::copiarProgressoGerenciador()
{
    RichProgresso->clear();
    ui::ProgressFunction lista([this](const QString& texto, const QColor& cor) { adicionarProgresso(texto, cor); });
    gerenciador_.copiarLog(lista);
    focaProgresso();
}

void TF_eDocContingenciaEPEC::focaProgresso()
{
    // Focus is requested only when the box can take it, as a run may end with the dialog hidden or
    // disabled.
    if (RichProgresso->isVisible() && RichProgresso->isEnabled())
        RichProgresso->setFocus();
}

} // namespace kavro::edoc
