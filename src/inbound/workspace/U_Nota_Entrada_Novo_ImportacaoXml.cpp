// The "Importação XML" tab of TF_Nota_Entrada_Novo: its commands, the row drawing, the species rule
// of the check column, ignoring, the manual import, the forced download, the XML-store client and
// the result log. The rules live in their own units; this file wires them to the tab.
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/core/Exceptions.h"

#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Sistema.h"
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/FramedForm.h"
#include "framework/search/SearchQuery.h"
#include "inbound/nota/ListaNotasEntrada.h"
#include "inbound/sefaz/ManifestacaoDestinatario.h"
#include "inbound/sefaz/SelecaoImportacao.h"
#include "inbound/workspace/DelegateLinhaColorida.h"
#include "inbound/workspace/DownloadXmlForcado.h"
#include "inbound/workspace/ExportacaoDocumentos.h"
#include "inbound/workspace/ImportacaoManualXml.h"
#include "inbound/workspace/ImportacaoNotaDestinada.h"
#include "inbound/workspace/U_HistoricoManifesto.h"
#include "inbound/workspace/U_Nota_Entrada_ExportarXml.h"
#include "inbound/workspace/U_Notas_Destinadas_Mde.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"
#include "ui_U_Nota_Entrada_Novo.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QComboBox>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>

namespace kavro::inbound {

namespace {

// Each row in its legend's colour (struck out when not authorised), the selected row white on navy;
// the "MDe" cell of a manifested row with the button of the key's manifestation history.
class DelegateImportacaoXml : public DelegateLinhaColorida {
public:
    explicit DelegateImportacaoXml(TF_Nota_Entrada_Novo* form) : DelegateLinhaColorida(form), form_(form) {}

    // Asked for each cell as it is painted. The history button is drawn under the same two tests
    // that editorEvent and helpEvent apply, so what the user sees and what answers a click stay in
    // step; change the condition in all three places together.
    EstiloCelula estilo(const QModelIndex& index) const override
    {
        const DesenhoLinhaXml desenho = form_->desenhoLinhaXml(index.row());
        return {corDaLegenda(desenho.legenda), desenho.riscado, ehColunaMde(index) && ofereceHistorico(index.row())};
    }

    // Reacts to the release, not the press, and only inside the button's rectangle at the end of
    // the cell. Returning true marks the event as handled; a release elsewhere in the row takes
    // the normal item path.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (event->type() == QEvent::MouseButtonRelease && form_->onHistoricoManifesto && ehColunaMde(index)
            && ofereceHistorico(index.row())
            && retanguloBotaoReticencias(option.rect).contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            // The row number is copied first because the handler opens a dialog and may move the
            // dataset, and a model index is not meant to be kept across such changes.
            const int row = index.row();
            ui::guard([&] { form_->onHistoricoManifesto(row); });
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        // The "MDe" column has two hints: the button's own when the pointer is over a button that
        // is really offered, and the general one for the rest of the cell. Other columns keep the
        // standard tooltip.
        if (event->type() == QEvent::ToolTip && ehColunaMde(index)) {
            const bool sobreBotao = ofereceHistorico(index.row()) && retanguloBotaoReticencias(option.rect).contains(event->pos());
            QToolTip::showText(event->globalPos(),
                               sobreBotao ? QStringLiteral("Histórico de Manifesto")
                                          : QStringLiteral("Clique aqui para visualizar os Detalhes da Manifestação"),
                               view);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

private:
    // The column is recognised by the field behind it and not by a fixed position, so a change in
    // the order of the fields does not break it. A column without a field gives false.
    bool ehColunaMde(const QModelIndex& index) const
    {
        const db::Field* f = form_->view_ImportacaoXml->fieldAt(index.column());
        return f && f->fieldName().compare(QLatin1String("mdedescricao"), Qt::CaseInsensitive) == 0;
    }
    // The comparison is exact, case included: "Sim" and "Sim/Confirmado" offer the history, any
    // other text does not. The row is passed explicitly, since painting must not move the
    // dataset's current record.
    bool ofereceHistorico(int row) const
    {
        const QString mde = textoNaLinha(form_->Q_ImportaXML, row, QStringLiteral("MDe"));
        return mde == QLatin1String("Sim") || mde == QLatin1String("Sim/Confirmado");
    }

    TF_Nota_Entrada_Novo* form_;
};

// The parent widget owns the button. The caption is decoded as UTF-8 because captions carry
// accents, while object names are plain ASCII.
QToolButton* botao(QWidget* pai, const char* nome, const char* texto)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(QString::fromUtf8(texto));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

void TF_Nota_Entrada_Novo::criaAbaImportacaoXml()
{
    // Needs the designed widgets and the list to exist already: it moves buttons between layouts
    // of ui_ and sets up grd_ImportacaoXml.
    QWidget* aba = tsImportacaoXML;
    btnImportarManual = botao(aba, "btnImportarManual", "Importar XML manual para base");
    btnForcarDownloadXML = botao(aba, "btnForcarDownloadXML", "Forçar importação do XML");
    btnForcarDownloadXML->setVisible(false);
    btnForcarDownloadXML->setEnabled(false);
    b_mde = botao(aba, "b_mde", "Manifestação");
    b_importa_nota = botao(aba, "b_importa_nota", "&Gerar Nota Entrada");
    btnExportarXML = botao(aba, "btnExportarXML", "Exportar XML em pasta local");
    btnArquivoRTM = botao(aba, "btnArquivoRTM", "Download DaNFe/DaCTe");
    auto* comandos = new QHBoxLayout;
    comandos->setObjectName(QStringLiteral("importacaoComandosLayout"));
    for (QToolButton* b : {b_mde, b_importa_nota, btnImportarManual, btnExportarXML, btnArquivoRTM, btnForcarDownloadXML})
        comandos->addWidget(b);
    comandos->addStretch();
    // the selection buttons close the command row, so the period row fits a small screen
    for (QToolButton* b : {ui_->b_SelecionarTodos, ui_->b_DesmarcarTodos, ui_->b_InverterSelecao, ui_->btnExportaExcel}) {
        // The button leaves its old layout before it joins the new one, so that one layout alone
        // positions it. Added after the stretch, these four end up at the right edge of the row.
        ui_->importacaoTopoLayout->removeWidget(b);
        comandos->addWidget(b);
    }
    // the legends on a row of their own, bold in their colours, so the tab fits a small screen
    auto* legendas = new QHBoxLayout;
    legendas->setObjectName(QStringLiteral("importacaoLegendasLayout"));
    for (LegendaXml l : {LegendaXml::Pendente, LegendaXml::Manifestado, LegendaXml::ManifestadoConfirmado,
                         LegendaXml::ManifestadoDesconhecimento, LegendaXml::XmlBaixadoAutomatico,
                         LegendaXml::XmlBaixadoManual}) {
        auto* rotulo = new QLabel(textoDaLegenda(l), aba);
        QFont fonte = rotulo->font();
        fonte.setBold(true);
        rotulo->setFont(fonte);
        QPalette p = rotulo->palette();
        p.setColor(QPalette::WindowText, corDaLegenda(l));
        rotulo->setPalette(p);
        legendas->addWidget(rotulo);
    }
    legendas->addStretch();
    // The order of the two inserts matters: the commands take position 1 and the legends position
    // 2, directly below them. The inserts also hand both layouts over to importacaoLayout, which
    // owns them from here on.
    ui_->importacaoLayout->insertLayout(1, comandos);
    ui_->importacaoLayout->insertLayout(2, legendas);

    grd_ImportacaoXml->setItemDelegate(new DelegateImportacaoXml(this));
    // one line a document: a long event text widens its column, never wraps in its row
    grd_ImportacaoXml->setWordWrap(false);
    // thirteen columns, the 44-digit key among them: the list a point smaller than the window's text
    // and the window as wide as its columns ask (within the screen), so that every document reads
    // whole at 1366 pixels
    QFont fonteLista = grd_ImportacaoXml->font();
    // Works on a font sized in points, for instance 9 becoming 8. Qt reports -1 as the point size
    // of a font set in pixels, so such a font must not reach this line.
    fonteLista.setPointSizeF(fonteLista.pointSizeF() - 1);
    grd_ImportacaoXml->setFont(fonteLista);
    grd_ImportacaoXml->setLarguraDasColunas(true);
    // the species rule of a row's check, kept in the field's change event (fields live across opens)
    Q_ImportaXML.afterOpen = [this](db::Query& q) {
        // the documents' values in the money format of the invoice list; the emission as a date and
        // a time on every row, midnight included
        formataListaNota(q, {});
        // findField is used with a test, so an opening whose result lacks the column simply goes
        // without the format.
        if (db::Field* emissao = q.findField(QStringLiteral("dtemissao")))
            emissao->displayFormat = QStringLiteral("dd/mm/yyyy hh:nn:ss");
        if (db::Field* check = q.findField(QStringLiteral("check"))) {
            // Assigned again at each opening. The assignment replaces the former handler, so
            // reopening the list does not pile up several checks on one field.
            check->onChange = [this](db::Field& f) {
                // the selection buttons walk the list with its controls held and apply no rule
                if (f.asInteger() != 1 || Q_ImportaXML.controlsDisabled())
                    return;
                // Runs after the check has become 1, with the row being checked as the current
                // one, so its species is the one compared with the rest of the selection.
                if (especieMisturada(Q_ImportaXML, Q_ImportaXML.fieldByName(QStringLiteral("especie")).asString())) {
                    exibirMensagem(kEspeciesMisturadas, CorMensagem::Vermelho);
                    // Takes the check back. Should this assignment raise the change event again,
                    // the value is then 0 and the handler leaves at its first test, so it cannot
                    // loop.
                    f.setValue(0);
                }
            };
        }
    };

    // Takes the row clicked in the list of the active tab and makes it current, because the
    // history handler reads the current record and knows nothing of rows.
    onHistoricoManifesto = [this](int row) {
        // Rows count from 0 and recNo from 1: row 4 is record 5, and when that is already current
        // no move is made, which spares the scroll events. A row outside the list is ignored and
        // the current record is used.
        db::Query& q = abaAtiva() == AbaPesquisa::NotasEntrada ? Q_Nota_Entrada : Q_ImportaXML;
        if (row >= 0 && row < q.recordCount() && row != q.recNo() - 1)
            q.moveTo(row);
        cxEditRepository1ButtonItem1PropertiesButtonClick(nullptr);
    };

    using ui::connectGuarded;
    connectGuarded(b_mde, &QToolButton::clicked, this, [this] { b_mdeClick(b_mde); });
    connectGuarded(btnArquivoRTM, &QToolButton::clicked, this, [this] { btnArquivoRTMClick(btnArquivoRTM); });
    connectGuarded(btnExportarXML, &QToolButton::clicked, this, [this] { btnExportarXMLClick(btnExportarXML); });
    // The default opener is set here, so a replacement has to be assigned after the tab has been
    // built or it would be overwritten.
    abreArquivoDanfe = [](const QString& arquivo) { return core::abreArquivo(arquivo); };
    connectGuarded(b_importa_nota, &QToolButton::clicked, this, [this] { b_importa_notaClick(b_importa_nota); });
    b_importa_nota->setToolTip(QStringLiteral("Importar XML e Gerar Documento de Entrada"));
    connectGuarded(btnIgnorarImportacao, &QToolButton::clicked, this, [this] { btnIgnorarImportacaoClick(btnIgnorarImportacao); });
    connectGuarded(btnDesfazerIgnorarImportacao, &QToolButton::clicked, this,
                   [this] { btnDesfazerIgnorarImportacaoClick(btnDesfazerIgnorarImportacao); });
    connectGuarded(btnImportarManual, &QToolButton::clicked, this, [this] { btnImportarManualClick(btnImportarManual); });
    connectGuarded(btnForcarDownloadXML, &QToolButton::clicked, this, [this] { btnForcarDownloadXMLClick(btnForcarDownloadXML); });
}

// ---- the result log ----

void TF_Nota_Entrada_Novo::exibirMensagem(const QString& texto, const QColor& cor, bool negrito)
{
    QTextCharFormat formato;
    formato.setForeground(cor);
    formato.setFontWeight(negrito ? QFont::Bold : QFont::Normal);
    // A cursor of its own writes at the end of the document, so the user's own cursor and
    // selection in the log are left alone.
    QTextCursor cursor(redtResultado->document());
    cursor.movePosition(QTextCursor::End);
    // The line break goes before a new line and not after it, so the log starts without an empty
    // line and does not end with one.
    if (!redtResultado->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(texto, formato);
    redtResultado->verticalScrollBar()->setValue(redtResultado->verticalScrollBar()->maximum());
    // The callers run long work on the window's thread, so the line is painted at once instead of
    // waiting for the event loop. User input is held back meanwhile; otherwise a click could start
    // a second command in the middle of the first.
    redtResultado->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The returned function holds a pointer to the form and must not be called after the form is gone.
// It passes no weight, so these lines come out in normal type.
ui::Progress TF_Nota_Entrada_Novo::logImportacao()
{
    return [this](const QString& texto, const QColor& cor) { exibirMensagem(texto, cor); };
}

QString TF_Nota_Entrada_Novo::cnpjEmpresaSelecionada()
{
    // Opens the companies on demand, so callers need not care whether the list is loaded. With
    // "<Todas>" selected, the code looked up is 0.
    if (!Q_Empresa.active())
        Q_Empresa.open();
    return Q_Empresa.lookup(QStringLiteral("CODIGO_EMPRESA"), empresaSelecionada(), QStringLiteral("CNPJ")).toString();
}

DesenhoLinhaXml TF_Nota_Entrada_Novo::desenhoLinhaXml(int row) const
{
    const db::Query& q = Q_ImportaXML;
    // Reads by row number on a const dataset, so drawing leaves the current record where it is.
    auto t = [&](const char* campo) { return textoNaLinha(q, row, QString::fromLatin1(campo)); };
    // The values are matched by position and all of them are text: swapping two would still
    // compile and would draw the rows in the wrong style.
    return desenhoLinhaImportacaoXml({t("MDe"), t("Cadastrado"), t("XML"), t("evento"), t("cienciaoperacao_confirmada"),
                                      t("origem_xml"), t("situacao")});
}

// ---- ignoring a document ----

void TF_Nota_Entrada_Novo::marcaIgnorarImportacao(int valor, const QString& pergunta)
{
    // Works on the current row of the list, not on the checked ones, and does nothing when the
    // list is closed or empty.
    if (!Q_ImportaXML.active() || Q_ImportaXML.isEmpty())
        return;
    if (!ui::dialogs().ask(pergunta))
        return;
    // The mark is written straight to the table by a separate query, not through the list's
    // dataset; the search below is what brings the new value into the list.
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "UPDATE kavro_fis.mde_consultaretorno SET ignorar_importacao = :valor"
            << "WHERE id_mdeconsultaretorno = :id_mdeconsultaretorno";
    q.paramByName("valor").setAsInteger(valor);
    q.paramByName("id_mdeconsultaretorno").setAsFloat(Q_ImportaXML.fieldByName(QStringLiteral("id_mdeconsultaretorno")).asFloat());
    q.execSql();
    btnLocalizaClick(nullptr);
}

// The value 1 marks the document as ignored; the undo command below writes 0 through the same
// routine.
void TF_Nota_Entrada_Novo::btnIgnorarImportacaoClick(QObject* /*Sender*/)
{
    marcaIgnorarImportacao(1, QStringLiteral("Deseja realmente marcar esse documento como \"Importação de XML ignorada\"?"));
}

void TF_Nota_Entrada_Novo::btnDesfazerIgnorarImportacaoClick(QObject* /*Sender*/)
{
    marcaIgnorarImportacao(0, QStringLiteral("Deseja realmente desmarcar esse documento como \"Importação de XML ignorada\"?"));
}

// ---- manual import ----

void TF_Nota_Entrada_Novo::btnImportarManualClick(QObject* Sender)
{
    ui::FileChooserRequest pedido;
    pedido.kind = ui::FileChooserKind::OpenMany;
    // An empty answer means that the user cancelled: nothing is imported and the list is not
    // searched again.
    const QStringList arquivos = ui::dialogs().openFiles(pedido);
    if (arquivos.isEmpty())
        return;
    importarArquivosXmlManual(arquivos, cnpjEmpresaSelecionada(), logImportacao());
    vLimpaMemo = false;
    btnLocalizaClick(Sender);
}

// ---- forced download of the current row ----

void TF_Nota_Entrada_Novo::btnForcarDownloadXMLClick(QObject* Sender)
{
    if (!Q_ImportaXML.active() || Q_ImportaXML.isEmpty())
        return;
    // The row is copied out before anything else runs, because the search at the end reloads the
    // dataset these values come from.
    LinhaDownloadXml linha;
    linha.idMdeConsultaRetorno = Q_ImportaXML.fieldByName(QStringLiteral("id_mdeconsultaretorno")).asFloat();
    linha.chave = Q_ImportaXML.fieldByName(QStringLiteral("chave")).asString();
    linha.especie = Q_ImportaXML.fieldByName(QStringLiteral("especie")).asString();
    linha.codigoEmpresa = Q_ImportaXML.fieldByName(QStringLiteral("codigo_empresa")).asFloat();
    linha.nsu = Q_ImportaXML.fieldByName(QStringLiteral("nsu")).asString();
    linha.cnpjEmpresa = cnpjEmpresaSelecionada();
    linha.idXmlVazio = idXmlVazioImportacao;
    // The id is handed over once and cleared, so a later download of another document cannot carry
    // the id left by this one.
    idXmlVazioImportacao = QVariant();

    Q_ImportaXML.disableControls();
    // Puts the list back on the same document at every exit, exceptions included. As it is
    // destroyed last, it also runs after the new search, which would otherwise leave the list on
    // another row. The move comes before the controls are enabled again, so the grid shows only
    // the final position.
    struct Restaura {
        TF_Nota_Entrada_Novo* f;
        QString chave;
        ~Restaura()
        {
            // A search that fails may leave the dataset closed, and then there is no row to find;
            // the controls must be enabled again in either case.
            if (f->Q_ImportaXML.active())
                f->Q_ImportaXML.locate(QStringLiteral("chave"), chave);
            f->Q_ImportaXML.enableControls();
        }
    } restaura{this, linha.chave};
    const ResultadoDownloadXml r = forcarDownloadXml(linha, logImportacao(), vAborta);
    // The list is searched again for every result except Resumo. A null Sender is replaced by the
    // import button, so the search receives a real sender.
    if (r != ResultadoDownloadXml::Resumo)
        btnLocalizaClick(Sender ? Sender : b_importa_nota);
}

// ---- the XML-store client ----

void TF_Nota_Entrada_Novo::configurarConexaoXml()
{
    // An open dataset would go on showing the row it was opened with, so it is closed first to
    // read the parameters afresh.
    Q_ParametrosEDoc.close();
    Q_ParametrosEDoc.open();
    const ParametrosConexaoXml p = core::parametrosConexaoXml(Q_ParametrosEDoc);
    try {
        IdHTTP1 = inbound::configurarConexaoXml(p, logImportacao());
    } catch (...) {
        // The delimiter is set even when the connection cannot be configured. Only a null value
        // becomes "|"; one that is empty but not null is kept as it is. The client and ServerURL
        // keep their former values, since their assignments are not reached.
        e_delimitador = p.delimitador.isNull() ? QStringLiteral("|") : p.delimitador.toString();
        throw;
    }
    ServerURL = IdHTTP1.ServerURL;
    e_delimitador = IdHTTP1.delimitador;
}

// ---- import of the checked document ----

void TF_Nota_Entrada_Novo::b_importa_notaClick(QObject* Sender)
{
    // The checks come before anything is changed: with no authorised document checked, or more
    // than one, the command ends by Abort after telling the user why.
    const int autorizados = contarMarcadosAutorizados();
    if (autorizados == 0) {
        exibirMensagem(QStringLiteral("Nenhuma nota foi selecionada para gerar a entrada!"), CorMensagem::Vermelho);
        throw Abort();
    }
    if (autorizados > 1) {
        const QString texto = QStringLiteral("Não é permitido selecionar mais que 1 nota simultaneamente!");
        exibirMensagem(texto, CorMensagem::Vermelho);
        ui::dialogs().warning(texto);
        throw Abort();
    }
    // the import starts on committed data: work left open on the connection is committed first
    db::commitOpenTransaction(Q_ImportaXML.database());
    redtResultado->clear();
    // on the checked authorised row: every step below works on the list's current row
    for (int r = 0; r < Q_ImportaXML.recordCount(); ++r) {
        Q_ImportaXML.moveTo(r);
        if (Q_ImportaXML.fieldByName(QStringLiteral("check")).asString() == QLatin1String("1")
            && Q_ImportaXML.fieldByName(QStringLiteral("situacao")).asString() == QLatin1String("AUTORIZADA"))
            break;
    }
    // The flag is a field of the form and still holds the result of the previous run, so each
    // import starts by clearing it. From here on, each stage tests it before it does its work.
    vAborta = false;
    // These values are taken once, before the download below searches the list again. The later
    // steps therefore use the event and key as they were when the command started.
    const QString chave = Q_ImportaXML.fieldByName(QStringLiteral("chave")).asString();
    const QString especie = Q_ImportaXML.fieldByName(QStringLiteral("especie")).asString().toUpper();
    const QString evento = Q_ImportaXML.fieldByName(QStringLiteral("evento")).asString();
    const bool semXml = Q_ImportaXML.fieldByName(QStringLiteral("XML")).asString() == QStringLiteral("Não");
    const double idMde = Q_ImportaXML.fieldByName(QStringLiteral("id_mdeconsultaretorno")).asFloat();
    const double empresa = empresaSelecionada();
    const ui::Progress log = logImportacao();

    // The situation is asked for before any download. A cancelled document is recorded as such and
    // skips the remaining stages, but the search at the end still runs, so the list shows the
    // change.
    const QString situacao = consultarSituacaoSefaz(especie, empresa, chave, log);
    if (situacaoCancelada(situacao)) {
        marcarCancelada(idMde, especie, chave, log);
        vAborta = true;
    }
    // the stored XML of the key, and whether it is empty
    db::Query arquivo(QStringLiteral("Data_Base"));
    arquivo.sql() << "select xmlnfe.id_xmlnfe,"
                  << "       case when xmlnfe.arquivo_xml is null then 'N' else 'S' end tem_arquivo, xmlnfe.arquivo_xml"
                  << "  from kavro_fis.mde_xmlnfe xmlnfe where xmlnfe.chave = :chave";
    arquivo.paramByName(QStringLiteral("chave")).setAsString(chave);
    arquivo.open();
    // Three cases are told apart. No stored row: vazio is false and eof alone starts the download.
    // A row whose XML is null or only blanks: vazio is true and the download also receives the
    // row's id. A row with text: no download unless the list itself says "Não".
    const bool vazio = !arquivo.eof()
        && (arquivo.fieldByName(QStringLiteral("tem_arquivo")).asString() == QLatin1String("N")
            || arquivo.fieldByName(QStringLiteral("arquivo_xml")).asString().trimmed().isEmpty());
    if (!vAborta && (semXml || arquivo.eof() || vazio)) {
        exibirMensagem(QStringLiteral("Buscando xml pendente de importação."), CorMensagem::Preto);
        // Set before the call, because btnForcarDownloadXMLClick takes the id from this field and
        // clears it.
        if (vazio)
            idXmlVazioImportacao = arquivo.fieldByName(QStringLiteral("id_xmlnfe")).value();
        // Called directly, as its button is disabled. It works on the list's current row, which is
        // why the loop above had to stop on the checked document.
        btnForcarDownloadXMLClick(Sender);
    }
    // Tested after the download, so a document with a refusing event may still get its XML stored;
    // only the generation of the invoice is held back. The flag is tested again because the
    // download may have ended the import.
    if (!vAborta && eventoRecusaEntrada(evento)) {
        exibirMensagem(mensagemEventoRecusado(chave), CorMensagem::Vermelho);
        vAborta = true;
    }
    if (!vAborta) {
        Q_ParametrosEDoc.close();
        Q_ParametrosEDoc.open();
        // The company is kept on the form as well as in the request, so it stays readable there
        // after this handler has ended.
        codEmpresa = empresa;
        DadosImportacaoNota dados;
        dados.codigoEmpresa = empresa;
        dados.ufEmpresa = Q_ParametrosEDoc.eof() ? QString() : Q_ParametrosEDoc.fieldByName(QStringLiteral("UF")).asString();
        dados.chave = chave;
        dados.especie = especie;
        importarXmlNotaDestinada(dados, this, log);
        vAborta = false;
    }
    // For a cancelled document vAborta is true, so the flag is false during the search below;
    // after a completed import it is true. The guard then sets it back to true even if the search
    // throws, so one aborted import does not affect later searches.
    vLimpaMemo = !vAborta;
    struct Volta {
        bool& v;
        ~Volta() { v = true; }
    } volta{vLimpaMemo};
    btnLocalizaClick(Sender);
}

// ---- DANFE / DACTE ----

void TF_Nota_Entrada_Novo::btnArquivoRTMClick(QObject* /*Sender*/)
{
    PedidoDanfe pedido;
    pedido.autorizados = contarMarcadosAutorizados();
    if (pedido.autorizados == 0) {
        exibirMensagem(QStringLiteral("Nenhuma nota foi selecionada para gerar a entrada!"), CorMensagem::Vermelho);
        throw Abort();
    }
    // Rows are read by number, so the list stays on its current record while the keys are gathered
    // in the order shown.
    for (int r = 0; r < Q_ImportaXML.recordCount(); ++r)
        if (textoNaLinha(Q_ImportaXML, r, QStringLiteral("check")) == QLatin1String("1"))
            pedido.chaves << textoNaLinha(Q_ImportaXML, r, QStringLiteral("chave"));
    // An empty folder means that the user cancelled the choice, and nothing is exported.
    pedido.pasta = ui::dialogs().chooseFolder(QStringLiteral("Selecione a pasta"));
    if (pedido.pasta.isEmpty())
        return;
    pedido.codigoEmpresa = empresaSelecionada();
    pedido.abreArquivo = abreArquivoDanfe;
    exportarDanfeDacte(pedido);
    if (pedido.autorizados > 1)
        ui::dialogs().information(QStringLiteral("Danfe/Dactes(s) exportado(s) com sucesso!"));
}

void TF_Nota_Entrada_Novo::btnExportarXMLClick(QObject* /*Sender*/)
{
    framework::FormPtr<TF_Nota_Entrada_ExportarXml> dialogo = framework::makeOwnedForm<TF_Nota_Entrada_ExportarXml>(this);
    // The global reference is valid only while this dialog lives. The guard is declared after the
    // dialog and so destroyed before it: the global is null by the time the form goes away, also
    // when an exception leaves the method.
    F_Nota_Entrada_ExportarXml = dialogo.get();
    struct Limpa {
        ~Limpa() { F_Nota_Entrada_ExportarXml = nullptr; }
    } limpa;
    // Both ends of the period start at the server's date, so a wrong clock on the workstation does
    // not shift it.
    const QDate hoje = core::dataServidor().date();
    dialogo->DataInicialEd->setDate(hoje);
    dialogo->DataFinalEd->setDate(hoje);
    dialogo->empresaInicial = empresaSelecionada();
    dialogo->AtualizaDados();
    // The colours come from this form's situation boxes, so both windows show a situation in the
    // same colour.
    for (CaixaSituacao c : {CaixaSituacao::Abertas, CaixaSituacao::Advertencia, CaixaSituacao::Divergentes,
                            CaixaSituacao::Canceladas, CaixaSituacao::Denegadas, CaixaSituacao::Fechadas})
        dialogo->defineCorLegenda(c, corDaCaixa(c));
    dialogo->formataNotas(mascaraNumeroDocumento());
    dialogo->ShowModal();
}

// ---- manifestation ----

void TF_Nota_Entrada_Novo::b_mdeClick(QObject* /*Sender*/)
{
    if (!Q_ImportaXML.active() || Q_ImportaXML.isEmpty())
        return;
    if (contarMarcados() == 0) {
        exibirMensagem(QStringLiteral("Nenhuma nota foi selecionada para Manifestar!"), CorMensagem::Vermelho);
        throw Abort();
    }
    // Besides the client, this reopens Q_ParametrosEDoc, from which the dialog's time zone is read
    // further down; keep it ahead of the dialog.
    configurarConexaoXml();
    const SelecaoManifestacao selecao = selecaoManifestacao(Q_ImportaXML);
    // Cleared after the connection has been configured, so the lines that step wrote go away and a
    // refusal stands alone in the log.
    redtResultado->clear();
    // An empty text means that the selection is accepted; any other text is the reason shown to
    // the user.
    const QString recusa = recusaSelecaoManifestacao(selecao);
    if (!recusa.isEmpty()) {
        exibirMensagem(recusa, CorMensagem::Vermelho);
        throw Abort();
    }
    framework::FormPtr<TF_Notas_Destinadas_Mde> dialogo = framework::makeOwnedForm<TF_Notas_Destinadas_Mde>(this);
    F_Notas_Destinadas_Mde = dialogo.get();
    struct Limpa {
        ~Limpa() { F_Notas_Destinadas_Mde = nullptr; }
    } limpa;
    dialogo->edFuso->setText(Q_ParametrosEDoc.fieldByName(QStringLiteral("FUSO_HORARIO")).asString());
    // One key per line. After the dialog is accepted the memo is split again at the same line
    // breaks, so what it holds at that moment is what is sent, not the original selection.
    dialogo->Memo1->setPlainText(selecao.chaves.join(QLatin1Char('\n')));
    dialogo->ofereceEventos(ofertaEventos(selecao));
    if (dialogo->ShowModal() != QDialog::Accepted)
        return;

    EnvioManifestacao envio;
    envio.especie = selecao.especie;
    envio.evento = dialogo->eventoEscolhido();
    envio.chaves = dialogo->Memo1->toPlainText().split(QLatin1Char('\n'));
    envio.justificativa = dialogo->Memo2->toPlainText();
    envio.codigoEmpresa = empresaSelecionada();
    framework::WaitCursor espera;
    redtResultado->clear();
    // The progress value is the index of a key, so three keys run from 0 to 2. With a single key
    // the range is 0 to 0, which Qt shows as a busy bar. The guard below hides the bar again even
    // if the sending fails.
    ProgressBar1->setMaximum(std::max(0, int(envio.chaves.size()) - 1));
    ProgressBar1->show();
    struct Esconde {
        QProgressBar* p;
        ~Esconde() { p->hide(); }
    } esconde{ProgressBar1};
    enviarManifestacao(envio, logImportacao(), [this](int i) { ProgressBar1->setValue(i); });
}

void TF_Nota_Entrada_Novo::cxEditRepository1ButtonItem1PropertiesButtonClick(QObject* /*Sender*/)
{
    framework::FormPtr<TF_HistoricoManifesto> historico = framework::makeOwnedForm<TF_HistoricoManifesto>(this);
    F_HistoricoManifesto = historico.get();
    struct Limpa {
        ~Limpa() { F_HistoricoManifesto = nullptr; }
    } limpa;
    // For an invoice the key, the species and the company are handed over and B_Grava is offered.
    // For a row of the XML list only the key goes along and B_Grava is hidden.
    QString chave;
    if (abaAtiva() == AbaPesquisa::NotasEntrada) {
        historico->B_Grava->setVisible(true);
        chave = Q_Nota_Entrada.fieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).asString();
        historico->sEspecie = Q_Nota_Entrada.fieldByName(QStringLiteral("ESPECIE")).asString();
        historico->empresa = empresaSelecionada();
    } else {
        historico->B_Grava->setVisible(false);
        chave = Q_ImportaXML.fieldByName(QStringLiteral("chave")).asString();
    }
    historico->chave = chave;
    historico->abreHistorico(chave);
    historico->ShowModal();
}

// Uses the client as configurarConexaoXml last left it, so that method has to succeed before the
// first request.
QString TF_Nota_Entrada_Novo::obtemDoServidor(const QString& url) { return IdHTTP1.obtem(url); }

} // namespace kavro::inbound
