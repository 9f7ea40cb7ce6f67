/*
 * Lists the entry invoices of a company and period that have a row in the XML table, lets the user
 * mark them and exports the marked ones to the company's base path. AtualizaDados is the entry
 * point after construction: it reloads the companies, restores the choice in the combo and opens
 * the invoices through abreNotas. The combo's current data is the company in force, and Q_Empresa
 * is positioned on it whenever its path or CGC is needed. The legend labels also store the row
 * colours: defineCorLegenda writes them into the palettes and corDaLinha reads them back while the
 * grid paints.
 */
#include "inbound/workspace/U_Nota_Entrada_ExportarXml.h"

#include "framework/widgets/DBGrid.h"
#include "inbound/nota/ListaNotasEntrada.h"
#include "inbound/sefaz/SelecaoImportacao.h"
#include "inbound/workspace/DelegateLinhaColorida.h"
#include "inbound/workspace/ExportacaoDocumentos.h"
#include "inbound/workspace/NotaEntradaSql.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::inbound {

TF_Nota_Entrada_ExportarXml* F_Nota_Entrada_ExportarXml = nullptr;

namespace {

// The column names handed to the shared marking functions. "CHECK" must stay equal to the alias in
// the select of Q_Nota_Entrada.
const ColunasSelecao kSelecaoExportacao{QStringLiteral("CHECK"), QStringLiteral("SITUACAO"), QStringLiteral("ESPECIE")};

// Regular text in the colour of the row's legend, the selected row white on navy.
class DelegateExportacaoXml : public DelegateLinhaColorida {
public:
    explicit DelegateExportacaoXml(TF_Nota_Entrada_ExportarXml* form) : DelegateLinhaColorida(form), form_(form) {}

    // The colour is asked of the form at each call and not kept, so a changed legend colour shows
    // the next time the cells are painted.
    EstiloCelula estilo(const QModelIndex& index) const override { return {form_->corDaLinha(index.row())}; }

private:
    TF_Nota_Entrada_ExportarXml* form_;
};

} // namespace

TF_Nota_Entrada_ExportarXml::TF_Nota_Entrada_ExportarXml(QWidget* parent) : framework::TF_DetailGrid5(parent)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_ExportarXml"));
    setWindowTitle(QStringLiteral("Exportar XML"));
    Q_Empresa.setObjectName(QStringLiteral("Q_Empresa"));
    // The left join keeps companies without fiscal parameters, with a Null CAMINHO_BASE that
    // B_GravaClick tests for. The last select adds row 0, the choice of all permitted companies,
    // which has no path or CGC of its own.
    Q_Empresa.sql() << "SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL NOME_EMPRESA, PL.CAMINHO_BASE, E.CGC"
                    << "  FROM KAVRO_FIS.EMPRESA E"
                    << "  LEFT JOIN KAVRO_FIS.PARAMETRO_LIVROS PL ON PL.CODIGO_EMPRESA = E.CODIGO_EMPRESA"
                    << " WHERE E.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KAVRO.EMPRESAS_PERMITIDAS EP)"
                    << "UNION ALL"
                    << "SELECT 0, NULL, NULL, NULL FROM DUAL";
    Q_Empresa.readOnly = true;
    Q_Empresa.addCalculatedField(QStringLiteral("RAZAO_SOCIAL"), db::FieldType::String, 160);
    Q_Empresa.onCalcFields = [](db::Query& q) {
        q.fieldByName("RAZAO_SOCIAL")
            .setValue(rotuloEmpresa(q.fieldByName("CODIGO_EMPRESA").asFloat(), q.fieldByName("NOME_EMPRESA").asString()));
    };
    // The label is a calculated field that the statement cannot order by, so the rows are sorted
    // after opening. AtualizaDados fills the combo in this order.
    Q_Empresa.afterOpen = [](db::Query& q) { q.sortOnFields(QStringLiteral("RAZAO_SOCIAL"), false); };
    // Uses lbCaminho, which is created further down, so Q_Empresa must not be opened before the
    // constructor has built the controls.
    Q_Empresa.afterScroll = [this](db::Query& q) { lbCaminho->setText(q.fieldByName(QStringLiteral("CAMINHO_BASE")).asString()); };

    Q_Nota_Entrada.setObjectName(QStringLiteral("Q_Nota_Entrada"));
    // The inner join with MDE_XMLNFE leaves out invoices whose key has no row there. The
    // supplier's data come first and the client's fill in where they are Null; the document model
    // falls back to that of the invoice's category in the same way.
    Q_Nota_Entrada.sql() << "SELECT 0 \"CHECK\", N.*, X.ARQUIVO_XML DOWNLOAD, X.CHAVE,"
                         << "       COALESCE(F.CODIGO_FORNECEDOR, C.CODIGO_CLIENTE) CODIGO_CLIENTE_FORNECEDOR,"
                         << "       COALESCE(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL) NOME_CLIENTE_FORNECEDOR,"
                         << "       COALESCE(F.CGC, C.CGC) CGC_FORNECEDOR,"
                         << "       CASE WHEN MD.ID_MODELO_DOCUMENTO_EFD IS NULL THEN MDC.CODIGO ELSE MD.CODIGO END CODIGO_MODELO_DOCUMENTO,"
                         << "       CASE WHEN MD.ID_MODELO_DOCUMENTO_EFD IS NULL THEN MDC.DESCRICAO ELSE MD.DESCRICAO END DESCRICAO_MODELO_DOCUMENTO,"
                         << "       NFE.SITUACAO SITUACAO_NFE, NFE.FORMA_EMISSAO FORMA_EMISSAO_NFE, NFE.EMITENTE EMITENTE_NFE,"
                         << "       NFE.USUARIO_CRIACAO USUARIO_CRIACAO_NFE, NFE.DATA_CRIACAO DATA_CRIACAO_NFE,"
                         << "       TP.VALOR VALOR_TITULO,";
    // These columns read the alias HM, which sqlJuncaoUltimoEventoNota defines below, so the two
    // pieces go together. The comma that ends the previous line is needed to join them to the
    // list.
    Q_Nota_Entrada.sql() << sqlUltimoEventoNota();
    Q_Nota_Entrada.sql() << "  FROM KAVRO_MAT.NOTA_ENTRADA N"
                         << "  JOIN KAVRO_FIS.MDE_XMLNFE X ON X.CHAVE = N.CHAVE_ACESSO_NFE"
                         << "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
                         << "  LEFT JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE"
                         << "  LEFT JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA CAT ON CAT.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
                         << "  LEFT JOIN KAVRO_FIS.MODELO_DOCUMENTO_EFD MD ON MD.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD"
                         << "  LEFT JOIN KAVRO_FIS.MODELO_DOCUMENTO_EFD MDC ON MDC.ID_MODELO_DOCUMENTO_EFD = CAT.ID_MODELO_DOCUMENTO_EFD"
                         << "  LEFT JOIN KAVRO_NFE.NOTA_FISCAL NFE ON NFE.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
                         << "  LEFT JOIN KAVRO_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = N.SEQUENCIAL_TITULO_PAGAR";
    Q_Nota_Entrada.sql() << sqlJuncaoUltimoEventoNota();
    // Company 0 switches off only the first condition; the restriction to permitted companies
    // still applies. Both ends of the entry period are included.
    Q_Nota_Entrada.sql() << " WHERE (:codigo_empresa = 0 OR N.CODIGO_EMPRESA = :codigo_empresa)"
                         << "   AND N.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KAVRO.EMPRESAS_PERMITIDAS EP)"
                         << "   AND N.ORIGEM IN ('M', 'D', 'R', 'A')"
                         << "   AND NOT EXISTS (SELECT 1 FROM KAVRO_VEN.DEVOLUCAO_CLIENTE D"
                         << "                    WHERE D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)"
                         << "   AND N.DATA_ENTRADA BETWEEN :DATA_INICIAL AND :DATA_FINAL"
                         << " ORDER BY N.DATA_ENTRADA, N.SEQUENCIAL_NOTA_ENTRADA";
    calculaTextosListaNota(Q_Nota_Entrada);
    // "CHECK" is a literal 0 in the select with no table column behind it, so the marks are kept
    // as cached changes in the query.
    Q_Nota_Entrada.setCachedUpdates(true);

    auto* layout = new QVBoxLayout(clientArea());
    auto* filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(QStringLiteral("E&mpresa"), clientArea()));
    Combo_Empresa = new QComboBox(clientArea());
    Combo_Empresa->setObjectName(QStringLiteral("Combo_Empresa"));
    filtro->addWidget(Combo_Empresa);
    filtro->addWidget(new QLabel(QStringLiteral("Período Entrada"), clientArea()));
    DataInicialEd = new QDateEdit(clientArea());
    DataInicialEd->setObjectName(QStringLiteral("DataInicialEd"));
    DataFinalEd = new QDateEdit(clientArea());
    DataFinalEd->setObjectName(QStringLiteral("DataFinalEd"));
    for (QDateEdit* e : {DataInicialEd, DataFinalEd}) {
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
        filtro->addWidget(e);
    }
    lbCaminho = new QLabel(clientArea());
    lbCaminho->setObjectName(QStringLiteral("lbCaminho"));
    filtro->addWidget(lbCaminho, 1);
    layout->addLayout(filtro);
    auto* selecao = new QHBoxLayout;
    // Buttons appear in the order of the calls. Captions are decoded as UTF-8 because of accents
    // such as those in "Seleção"; object names are plain ASCII.
    auto botao = [&](const char* nome, const char* texto) {
        auto* b = new QToolButton(clientArea());
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(QString::fromUtf8(texto));
        selecao->addWidget(b);
        return b;
    };
    b_SelecionarTodos = botao("b_SelecionarTodos", "Selecionar Todos");
    b_DesmarcarTodos = botao("b_DesmarcarTodos", "Desmarcar Todos");
    b_InverterSelecao = botao("b_InverterSelecao", "Inverter Seleção");
    selecao->addStretch();
    layout->addLayout(selecao);
    grdNotas = new framework::TDBGrid(clientArea());
    grdNotas->setObjectName(QStringLiteral("grdNotas"));
    view_NotasEntrada = new db::DatasetModel(&DS_Nota_Entrada, this);
    view_NotasEntrada->setObjectName(QStringLiteral("view_NotasEntrada"));
    db::DatasetColumn check{"CHECK", " "};
    check.checkBox = true;
    std::vector<db::DatasetColumn> colunas{check};
    // The columns are moved out of the returned list, which requires colunasListaNota to return a
    // list of its own to each caller and not a shared one.
    for (db::DatasetColumn& c : colunasListaNota())
        colunas.push_back(std::move(c));
    // IMPORTADA_D and ULTIMO_EVENTO come from sqlUltimoEventoNota. The column captioned "MDe"
    // shows the text of the last event, not the MDE marker.
    colunas.insert(colunas.end(), {{"IMPORTADA_D", "Importada"}, {"CRIACAO", "Criação"}, {"ULTIMO_EVENTO", "MDe"}});
    view_NotasEntrada->setColumns(std::move(colunas));
    grdNotas->setModel(view_NotasEntrada);
    // Must come after setModel, which replaces the grid's selection model.
    view_NotasEntrada->setSelectionModel(grdNotas->selectionModel());
    grdNotas->verticalHeader()->hide();
    grdNotas->setItemDelegate(new DelegateExportacaoXml(this));
    layout->addWidget(grdNotas);
    auto* legendas = new QHBoxLayout;
    // Only the font is set here; the colour stays that of the default palette until
    // defineCorLegenda is called.
    auto rotulo = [&](const char* nome, const char* texto) {
        auto* l = new QLabel(QString::fromUtf8(texto), clientArea());
        l->setObjectName(QString::fromLatin1(nome));
        QFont fonte = l->font();
        fonte.setBold(true);
        l->setFont(fonte);
        legendas->addWidget(l);
        return l;
    };
    lbAbertas = rotulo("lbAbertas", "Abertas");
    lbDivergentes = rotulo("lbDivergentes", "Divergentes");
    lbCanceladas = rotulo("lbCanceladas", "Canceladas");
    lbFechadas = rotulo("lbFechadas", "Fechadas");
    lbAdvertencias = rotulo("lbAdvertencias", "Advertências");
    lbDenegadas = rotulo("lbDenegadas", "Denegadas");
    legendas->addStretch();
    layout->addLayout(legendas);

    B_Grava->setText(QStringLiteral("&Exportar"));
    B_Grava->setToolTip(QStringLiteral("Exportar XML para a Caminho configurado nos Parâmetros Fiscais"));
    B_Novo->hide();
    NO_Insert = true;
    NO_Delete = true;

    using ui::connectGuarded;
    // activated is emitted for a choice by the user and not when code changes the index, so
    // filling the combo in AtualizaDados does not reopen the invoices from here.
    connectGuarded(Combo_Empresa, &QComboBox::activated, this, [this] { Combo_EmpresaCloseUp(Combo_Empresa); });
    // editingFinished also comes when the edit loses focus, so leaving a date can reload the list
    // and bring every mark back to 0.
    for (QDateEdit* e : {DataInicialEd, DataFinalEd})
        connectGuarded(e, &QDateEdit::editingFinished, this, [this] { AtualizaDados(); });
    connectGuarded(b_SelecionarTodos, &QToolButton::clicked, this, [this] { marcarTodosExportacao(1); });
    connectGuarded(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { marcarTodosExportacao(0); });
    connectGuarded(b_InverterSelecao, &QToolButton::clicked, this, [this] { inverterSelecaoExportacao(); });
}

// Gives nullptr for a situation box without a label on this form. defineCorLegenda ignores that
// case, but corDaLinha uses the label directly, so legendaExportacaoXml has to return only boxes
// handled here.
QLabel* TF_Nota_Entrada_ExportarXml::legenda(CaixaSituacao caixa) const
{
    switch (caixa) {
    case CaixaSituacao::Abertas: return lbAbertas;
    case CaixaSituacao::Divergentes: return lbDivergentes;
    case CaixaSituacao::Canceladas: return lbCanceladas;
    case CaixaSituacao::Fechadas: return lbFechadas;
    case CaixaSituacao::Advertencia: return lbAdvertencias;
    case CaixaSituacao::Denegadas: return lbDenegadas;
    default: return nullptr;
    }
}

void TF_Nota_Entrada_ExportarXml::defineCorLegenda(CaixaSituacao caixa, const QColor& cor)
{
    if (QLabel* l = legenda(caixa)) {
        // The palette is copied, changed and set again, which keeps its other colours.
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, cor);
        l->setPalette(p);
    }
}

// Takes the row's SITUACAO by index, without making that row the current record, since painting
// must not move the query. Black is the answer when the field does not exist, when the row is out
// of range and when the situation has no legend.
QColor TF_Nota_Entrada_ExportarXml::corDaLinha(int row) const
{
    const db::Field* situacao = Q_Nota_Entrada.findField(QStringLiteral("SITUACAO"));
    if (!situacao || row < 0 || row >= Q_Nota_Entrada.recordCount())
        return Qt::black;
    const std::optional<CaixaSituacao> caixa = legendaExportacaoXml(db::convert::toString(Q_Nota_Entrada.valueAt(row, situacao->index())));
    return caixa ? legenda(*caixa)->palette().color(QPalette::WindowText) : QColor(Qt::black);
}

void TF_Nota_Entrada_ExportarXml::formataNotas(const QString& mascaraNumero) { formataListaNota(Q_Nota_Entrada, mascaraNumero); }

// An empty combo has no current data and gives 0, which the invoice query reads as all permitted
// companies.
double TF_Nota_Entrada_ExportarXml::empresaAtual() const { return Combo_Empresa->currentData().toDouble(); }

// Reopening selects "CHECK" as 0 again, so marks do not survive a change of company or period.
void TF_Nota_Entrada_ExportarXml::abreNotas()
{
    Q_Nota_Entrada.close();
    Q_Nota_Entrada.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresaAtual());
    Q_Nota_Entrada.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(DataInicialEd->date());
    Q_Nota_Entrada.paramByName(QStringLiteral("DATA_FINAL")).setAsDate(DataFinalEd->date());
    Q_Nota_Entrada.open();
}

void TF_Nota_Entrada_ExportarXml::AtualizaDados()
{
    // On the first call the combo is still empty and empresaInicial decides; later calls keep the
    // user's choice across the reload.
    const double empresa = Combo_Empresa->count() ? empresaAtual() : empresaInicial;
    Q_Empresa.close();
    Q_Empresa.open();
    {
        // Silences the combo while it is emptied and refilled, so that listeners do not see the
        // passing indexes.
        const QSignalBlocker b(Combo_Empresa);
        Combo_Empresa->clear();
        for (Q_Empresa.first(); !Q_Empresa.eof(); Q_Empresa.next())
            Combo_Empresa->addItem(Q_Empresa.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(),
                                   Q_Empresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
        // findData gives -1 for a company that is no longer in the list, and max turns that into
        // 0, the first entry.
        Combo_Empresa->setCurrentIndex(std::max(0, Combo_Empresa->findData(empresa)));
    }
    // The loop above left the query past its last row, so it is put back on the chosen company
    // before its path is read.
    Q_Empresa.locate(QStringLiteral("CODIGO_EMPRESA"), empresaAtual());
    lbCaminho->setText(Q_Empresa.fieldByName(QStringLiteral("CAMINHO_BASE")).asString());
    abreNotas();
}

// Repositions the company query without reloading it; the path label follows through its
// afterScroll.
void TF_Nota_Entrada_ExportarXml::Combo_EmpresaCloseUp(QObject* /*Sender*/)
{
    Q_Empresa.locate(QStringLiteral("CODIGO_EMPRESA"), empresaAtual());
    abreNotas();
}

// valor is 1 to mark and 0 to unmark, as the two buttons pass it.
void TF_Nota_Entrada_ExportarXml::marcarTodosExportacao(int valor) { marcarTodos(Q_Nota_Entrada, valor, kSelecaoExportacao); }

void TF_Nota_Entrada_ExportarXml::inverterSelecaoExportacao() { inverterSelecao(Q_Nota_Entrada, kSelecaoExportacao); }

int TF_Nota_Entrada_ExportarXml::contarSelecionadosExportacao() const { return contarMarcados(Q_Nota_Entrada, kSelecaoExportacao); }

// Exports after three checks in turn: something is marked, the company has a base path, and the
// user confirms. A failed check ends in Abort, so nothing is exported.
void TF_Nota_Entrada_ExportarXml::B_GravaClick(QObject* /*Sender*/)
{
    const QString informacao = QStringLiteral("Informação");
    if (!Q_Nota_Entrada.active() || contarSelecionadosExportacao() == 0) {
        ui::dialogs().information(QStringLiteral("Não há notas fiscais selecionadas."), informacao);
        throw Abort();
    }
    // Path and CGC are both read from this row, so it has to be the company shown in the combo.
    Q_Empresa.locate(QStringLiteral("CODIGO_EMPRESA"), empresaAtual());
    const db::Field& base = Q_Empresa.fieldByName(QStringLiteral("CAMINHO_BASE"));
    // Row 0 has a Null path, so an export with all companies chosen also stops here, even when
    // invoices are marked.
    if (base.isNull()) {
        ui::dialogs().information(
            QStringLiteral("É necessário configurar o Caminho Base na aba \"Importação XML\" dos Parâmetros Fiscais."), informacao);
        throw Abort();
    }
    if (!ui::dialogs().ask(QStringLiteral("Deseja exportar o arquivo XML das Notas selecionadas?")))
        throw Abort();
    const QString caminho = base.asString();
    exportarXmlNotas(Q_Nota_Entrada, caminho, Q_Empresa.fieldByName(QStringLiteral("CGC")).asString());
    // Reached only when exportarXmlNotas returns without throwing.
    ui::dialogs().information(QStringLiteral("Arquivos exportados com sucesso no caminho \"") + caminho + QStringLiteral("\"!"),
                              informacao);
}

} // namespace kavro::inbound
