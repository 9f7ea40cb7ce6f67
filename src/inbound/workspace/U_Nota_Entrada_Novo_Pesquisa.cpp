// The browse form's search: Localiza on each tab and the search controls.
#include "inbound/workspace/U_Nota_Entrada_Novo.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Planilha.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_TextoSQL.h"
#include "edoc/motor/IImplementsEdoc.h"
#include "framework/report/ModeloGrade.h"
#include "framework/search/C_PesquisaGlobal5Report.h"
#include "framework/search/SearchQuery.h"
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/FormControlHelpers.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/sefaz/SelecaoImportacao.h"
#include "inbound/workspace/NotaEntradaSql.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"
#include "xmlimport/IDadosXml.h"

#include "ui_U_Nota_Entrada_Novo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace kavro::inbound {
namespace {
namespace pesquisa {

// Runs the search of the entry invoice form: the active tab picks the list, its original SQL is
// restored, the typed condition is put in, the parameters are set and the query is opened. The
// order matters, because the condition replaces a marker that is there again only after the
// original text is restored. A search by key switches off the period filter in the statements and
// also disables the period and situation controls. The remaining handlers keep the field, the
// operator, the search text and the issuer's name in step with each other.
const QString kInformacao = QStringLiteral("Informação");

} // namespace pesquisa
} // namespace

// ---- Localiza ----

AbaPesquisa TF_Nota_Entrada_Novo::abaAtiva() const
{
    QWidget* aba = pgPrincipal->currentWidget();
    if (aba == tsImportacaoXML)
        return AbaPesquisa::ImportacaoXml;
    if (aba == tsMultiCte)
        return AbaPesquisa::MultiCte;
    // Any page other than the two tested above counts as the entry invoices, so a new tab needs
    // its own test here.
    return AbaPesquisa::NotasEntrada;
}

CampoPesquisa TF_Nota_Entrada_Novo::campoAtual() const
{
    // The combo's items must stand in the order of CampoPesquisa, as the index is cast straight to
    // it. With nothing selected the index is -1, which becomes 0; an index past NomeEmitente
    // becomes NomeEmitente.
    return CampoPesquisa(qBound(0, ComboCampo->currentIndex(), int(CampoPesquisa::NomeEmitente)));
}

// Expects the list closed and its SQL just restored. Without a condition the statement keeps its
// marker, a plain SQL comment, and the search parameter is left alone.
void TF_Nota_Entrada_Novo::aplicaCondicaoPesquisa(db::Query& lista, AbaPesquisa aba)
{
    std::optional<CondicaoPesquisa> condicao;
    try {
        condicao = condicaoPesquisa(aba, campoAtual(), ComboOperador->currentText(), Word_Search->text());
    } catch (const PesquisaInvalida& e) {
        ui::dialogs().information(e.message(), pesquisa::kInformacao);
        Word_Search->setFocus();
        // Abort leaves the whole search before open(), so the list its caller has already closed
        // stays closed, and the focus stays in the search text.
        throw Abort();
    }
    if (!condicao)
        return;
    core::substituiTextoSQL(lista, QStringLiteral("/*FILTRO*/"), condicao->sql);
    db::Param& p = lista.paramByName(kParametroPesquisa);
    p.setDataType(condicao->tipo);
    p.setValue(condicao->valor);
}

void TF_Nota_Entrada_Novo::avisaPesquisaAtiva(AbaPesquisa aba)
{
    QLabel* aviso = aba == AbaPesquisa::NotasEntrada    ? lbPesquisaAtivaNotas
                    : aba == AbaPesquisa::ImportacaoXml ? lbPesquisaAtivaXml
                                                        : lbPesquisaAtivaMultiCte;
    aviso->setText(avisoPesquisaAtiva(campoAtual(), ComboOperador->currentText(), Word_Search->text()));
    // An empty notice hides the label, so a search without a condition also removes the notice of
    // the one before.
    aviso->setVisible(!aviso->text().isEmpty());
}

void TF_Nota_Entrada_Novo::ajustaColunas(framework::TDBGrid* grade)
{
    grade->setUpdatesEnabled(false);
    grade->resizeColumnsToContents();
    grade->setUpdatesEnabled(true);
}

void TF_Nota_Entrada_Novo::localizaNotasEntrada()
{
    db::Query& q = Q_Nota_Entrada;
    q.close();
    // Starting from the original text drops the condition of the previous search and brings the
    // marker back.
    q.sql() = SQLOriginalNotaEntrada.split(QLatin1Char('\n'));
    q.paramByName("codigo_empresa").setAsFloat(empresaSelecionada());
    aplicaCondicaoPesquisa(q, AbaPesquisa::NotasEntrada);
    const bool porChave = pesquisaPorChave(campoAtual(), Word_Search->text());
    // A list of the period is planned for its situations and dates (a plan kept for any of them reads
    // its thousands of invoices by nested loops); one invoice by its key is read by an index whatever
    // the values, so its kept plan serves.
    q.planWithValues = !porChave;
    // A key search must find the invoice whatever its date or situation: the date filter goes off
    // and each situation goes in as "S", even if its box is unchecked.
    if (porChave) {
        q.paramByName("eliminar_filtro_data").setAsFloat(1);
        for (int i = 0; i < kCaixasSituacao; ++i)
            q.paramByName(parametroDaCaixa(CaixaSituacao(i))).setAsString(QStringLiteral("S"));
    } else {
        q.paramByName("eliminar_filtro_data").setAsFloat(0);
        for (int i = 0; i < kCaixasSituacao; ++i)
            q.paramByName(parametroDaCaixa(CaixaSituacao(i)))
                .setAsString(caixa(CaixaSituacao(i))->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    }
    q.paramByName("chave").setAsFloat(0);
    // a list left on the last imported invoice would hide every other one
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setDataType(db::FieldType::Float);
    // Null here means no single invoice is asked for; abreListaNaNota is the one that puts a key
    // in this parameter.
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").clear();
    // The server's day only for a period edit without a date (one round trip less a search).
    const QDate inicial = dataDoPeriodo(DataInicialEd->text(), QDate());
    const QDate final = dataDoPeriodo(DataFinalEd->text(), QDate());
    // When both edits hold a date, hoje stays null and is not used. With a start date and an empty
    // end date, the period runs from that start to the server's day.
    const QDate hoje = inicial.isValid() && final.isValid() ? QDate() : core::dataServidor().date();
    q.paramByName("data_inicial").setAsDate(inicial.isValid() ? inicial : hoje);
    q.paramByName("data_final").setAsDate(final.isValid() ? final : hoje);
    q.open();
    avisaPesquisaAtiva(AbaPesquisa::NotasEntrada);
    ajustaColunas(grd_NotasEntrada);
}

// Narrows the list to one invoice through SEQUENCIAL_NOTA_ENTRADA, with the date filter off and
// all situations let in. The search controls keep what was typed, so the next Localiza applies it
// again.
void TF_Nota_Entrada_Novo::abreListaNaNota(double codigoEmpresa, double chave)
{
    // The list's own statement: a search typed before leaves no condition in it.
    db::Query& q = Q_Nota_Entrada;
    q.close();
    if (!SQLOriginalNotaEntrada.isEmpty())
        q.sql() = SQLOriginalNotaEntrada.split(QLatin1Char('\n'));
    // One invoice by its key can use a kept plan; localizaNotasEntrada sets this flag anew at each
    // search, so the value does not linger.
    q.planWithValues = false;
    q.paramByName("codigo_empresa").setAsFloat(codigoEmpresa);
    q.paramByName("eliminar_filtro_data").setAsFloat(1);
    for (int i = 0; i < kCaixasSituacao; ++i)
        q.paramByName(parametroDaCaixa(CaixaSituacao(i))).setAsString(QStringLiteral("S"));
    q.paramByName("chave").setAsFloat(0);
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(chave);
    // The dates are set even though eliminar_filtro_data switches their filter off.
    q.paramByName("data_inicial").setAsDate(DataInicialEd->date());
    q.paramByName("data_final").setAsDate(DataFinalEd->date());
    q.open();
    // the list is no longer the one the search narrowed
    if (lbPesquisaAtivaNotas) {
        lbPesquisaAtivaNotas->clear();
        lbPesquisaAtivaNotas->hide();
    }
}

void TF_Nota_Entrada_Novo::localizaOutraAba(AbaPesquisa aba, QObject* Sender)
{
    // Company 0 goes to recusaTodas before the cursor changes or the list is closed.
    if (empresaSelecionada() == 0)
        recusaTodas();
    framework::WaitCursor espera;
    const bool xml = aba == AbaPesquisa::ImportacaoXml;
    db::Query& q = xml ? Q_ImportaXML : Q_MultiCTE;
    q.close();
    if (xml) {
        // The result text survives when the caller passes no Sender or has set vLimpaMemo to false
        // beforehand.
        if (vLimpaMemo && Sender)
            redtResultado->clear();
        q.sql() = SQLOriginalImportaXML.split(QLatin1Char('\n'));
        // The two tabs share this code but not their parameters, so findParam is used here and
        // below: a parameter absent from the statement is skipped.
        if (db::Param* cnpj = q.findParam(QStringLiteral("cnpj"))) {
            Q_Empresa.open();
            cnpj->setAsString(Q_Empresa.lookup(QStringLiteral("CODIGO_EMPRESA"), empresaSelecionada(), QStringLiteral("CNPJ"))
                                  .toString());
        }
        if (db::Param* ignoradas = q.findParam(QStringLiteral("ignorar_importacao")))
            ignoradas->setAsFloat(cbExibiDocumentosImportacaoXmllgnorada->isChecked() ? 1 : 0);
    } else {
        q.sql() = SQLOriginalMultiCTE.split(QLatin1Char('\n'));
    }
    // Must follow the restoring of the SQL in both branches above, as it looks for the marker in
    // that text.
    aplicaCondicaoPesquisa(q, aba);
    const bool porChave = pesquisaPorChave(campoAtual(), Word_Search->text());
    const QDate hoje = core::dataServidor().date();
    QDateEdit* inicial = xml ? cxDataInicial : cxDataInicialMultiCTE;
    QDateEdit* final = xml ? cxDataFinal : cxDataFinalMultiCTE;
    // A key search sends 1 to drop the period; the dates below are still filled in, with the
    // server's day for an edit that holds no date.
    if (db::Param* p = q.findParam(QStringLiteral("ELIMINAR_FILTRO_DATA")))
        p->setAsFloat(porChave ? 1 : 0);
    if (db::Param* p = q.findParam(QStringLiteral("data_inicial")))
        p->setAsDate(dataDoPeriodo(inicial->text(), hoje));
    if (db::Param* p = q.findParam(QStringLiteral("data_final")))
        p->setAsDate(dataDoPeriodo(final->text(), hoje));
    q.open();
    avisaPesquisaAtiva(aba);
    framework::TDBGrid* grade = xml ? grd_ImportacaoXml : grd_MultiCTE;
    ajustaColunas(grade);
    if (xml) {
        // The columns have just changed width, so the layout is told to ask for the grid's size
        // again before the growth to the content.
        grade->updateGeometry();
        cresceAoConteudoAtual();
    }
    grade->setFocus();
}

void TF_Nota_Entrada_Novo::btnLocalizaClick(QObject* Sender)
{
    // Sets vLimpaMemo back to true on leaving, also when the search ends in Abort. A caller that
    // sets it to false therefore keeps the result text for one search only.
    struct LimpaMemo {
        bool& v;
        ~LimpaMemo() { v = true; }
    } limpa{vLimpaMemo};
    const AbaPesquisa aba = abaAtiva();
    if (aba == AbaPesquisa::NotasEntrada)
        localizaNotasEntrada();
    else
        localizaOutraAba(aba, Sender);
}

// ---- the search controls ----

void TF_Nota_Entrada_Novo::ComboCampoCloseUp(QObject* /*Sender*/)
{
    // The text was typed for the field chosen before, and the name beside it belonged to that
    // text, so both go.
    Word_Search->clear();
    lbEmitente->clear();
    const bool codigo = campoAtual() == CampoPesquisa::CodigoEmitente;
    lbEmitente->setVisible(codigo);
    btnPesquisaEmitente->setVisible(codigo);
    // A code needs little room, and the narrow edit leaves space for the button and the issuer's
    // name, shown for this field only.
    Word_Search->setFixedWidth(codigo ? 50 : 280);
    // The operator goes back to the field's initial one; a text missing from the combo gives -1,
    // which leaves no operator selected.
    ComboOperador->setCurrentIndex(ComboOperador->findText(operadorInicial(campoAtual())));
    Word_Search->setFocus();
}

void TF_Nota_Entrada_Novo::ComboOperadorCloseUp(QObject* /*Sender*/) { Word_Search->setFocus(); }

void TF_Nota_Entrada_Novo::Combo_EmpresaCloseUp(QObject* Sender) { btnLocalizaClick(Sender); }

void TF_Nota_Entrada_Novo::Word_SearchChange(QObject* /*Sender*/)
{
    // A key search ignores the period and the situations, so their controls are disabled on all
    // three tabs at once, since the tabs share one search text.
    const bool habilita = !pesquisaPorChave(campoAtual(), Word_Search->text());
    for (QWidget* w : std::initializer_list<QWidget*>{CkbAbertas, CkbDivergentes, CkbFechadas, CkbAdvertencia,
                                                      CkbCanceladas, CkbDenegadas, DataInicialEd, DataFinalEd,
                                                      cxDataInicial, cxDataFinal, cxDataInicialMultiCTE,
                                                      cxDataFinalMultiCTE, lbPeriodoEmissaoXml,
                                                      lbPeriodoEmissaoMultiCte, lbSituacao, lbPeriodoEntrada})
        w->setEnabled(habilita);
}

void TF_Nota_Entrada_Novo::Word_SearchExit(QObject* /*Sender*/)
{
    if (campoAtual() != CampoPesquisa::CodigoEmitente)
        return;
    const QString texto = Word_Search->text().trimmed();
    bool numero = false;
    const double codigo = texto.toDouble(&numero);
    // "12" looks up the name of supplier 12, while "12a" or blanks only clear the label, without a
    // query.
    if (texto.isEmpty() || !numero) {
        lbEmitente->clear();
        return;
    }
    lbEmitente->setText(core::buscaCampo("KAVRO_MAT.FORNECEDOR", "RAZAO_SOCIAL", "CODIGO_FORNECEDOR", "", codigo).toString());
}

void TF_Nota_Entrada_Novo::FormKeyDown(QObject* Sender, int& key, Qt::KeyboardModifiers shift)
{
    // The base form sees the key first and may change it, as it goes by reference; the search then
    // judges what is left of it.
    TF_EntryGrid2::FormKeyDown(Sender, key, shift);
    if (Sender == Word_Search)
        Word_SearchKeyDown(Sender, key);
}

void TF_Nota_Entrada_Novo::Word_SearchKeyDown(QObject* /*Sender*/, int& key)
{
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || !btnLocaliza->isEnabled())
        return;
    // the Enter runs the search and goes no further: the clerk is left on the list it found
    key = 0;
    btnLocalizaClick(Word_Search);
    // localizaNotasEntrada does not move the focus itself, so it is done here for whichever tab is
    // active. An Abort skips this and leaves the clerk in the search text.
    const AbaPesquisa aba = abaAtiva();
    (aba == AbaPesquisa::NotasEntrada ? grd_NotasEntrada : aba == AbaPesquisa::ImportacaoXml ? grd_ImportacaoXml : grd_MultiCTE)->setFocus();
}

void TF_Nota_Entrada_Novo::btnPesquisaEmitenteClick(QObject* /*Sender*/)
{
    // Done first, so that every early return below leaves the clerk in the search text.
    Word_Search->setFocus();
    framework::TF_PesquisaGlobal5Report* pesquisa = framework::F_PesquisaGlobal5Report;
    if (!pesquisa)
        return;
    pesquisa->parametrosPesquisa.Sql = QStringLiteral(
        "SELECT 0 SEL, CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Razão Social\", CGC \"CNPJ\" FROM KAVRO_MAT.FORNECEDOR");
    // Columns count from 0 here: 0 is SEL, 1 is the supplier's code, which comes back as the
    // result, and 2 is the name.
    pesquisa->parametrosPesquisa.ResultField = 1;
    pesquisa->parametrosPesquisa.DefaultField = 2;
    pesquisa->parametrosPesquisa.utilizaMultiplasSelecao = true;
    const std::optional<QStringList> escolhidos = pesquisa->Open();
    // Closing without a choice and confirming an empty one are treated alike: the text typed
    // before is kept.
    if (!escolhidos || escolhidos->isEmpty())
        return;
    // Several suppliers can be marked, but the search takes one code, the first returned.
    Word_Search->setText(escolhidos->first());
    // Setting the text does not make the edit lose the focus, so the exit handler is called
    // directly to show the supplier's name.
    Word_SearchExit(Word_Search);
}

} // namespace kavro::inbound
