// TF_eDoc_Base: the selection of the visible tab and its checks, the observation dialog, the re-send
// facade of e-mail, the tab set-up, the invoicing-date control of the load list, the service's CT-e mode,
// the look-ups, the commitment term and the load list's Excel export.
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/gerenciador/dialogos/U_eDocObservacao.h"
#include "edoc/motor/ConsultasGerenciadorEdoc.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/motor/SqlGerenciadorEdoc.h"
#include "framework/report/ModeloGrade.h"
#include "framework/widgets/FormFactory.h"
#include "platform/db/DataSource.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"
#include "ui_U_eDoc_Base.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

namespace kavro::edoc {

namespace {

// Re-enables the action buttons however the operation ends.
struct ReabilitaBotoesDocumentos {
    TF_eDoc_Base& form;
    // This runs on every early return and also while an exception such as Abort unwinds.
    // reenviarEmailFacade therefore declares the guard before its first branch, so that no path
    // leaves the buttons disabled.
    ~ReabilitaBotoesDocumentos() { form.habilitarBotoes(true, false); }
};

} // namespace

// --- The selection

namespace {
// The marks are read from the grid's own model, but the column numbers come from modelo. This
// holds only while any proxy between the two keeps the columns in the source's order. A null
// reentregas means that the caller wants no count.
void insereMarcadasQuadro(QTableView* grade, db::DatasetModel* modelo, int* reentregas)
{
    const int reentrega = reentregas ? modelo->columnOfField(QStringLiteral("REENTREGA")) : -1;
    const LinhasMarcadasGrade linhas = linhasMarcadasGrade(*grade->model(), modelo->columnOfField(QStringLiteral("SEL")),
                                                           modelo->columnOfField(QStringLiteral("ID_NOTA_FISCAL")), reentrega);
    // The keys are only added here. The callers' entry points run limpaSelecaoEdoc first, because
    // keys from an earlier operation would otherwise mix with these.
    insereSelecaoEdoc(linhas.ids);
    if (reentregas)
        *reentregas = linhas.reentregas;
}
} // namespace

// Creates the two queries that the selection and the observation dialog depend on, so it must run
// before selecionarNFe or observacoes, which use them without a null test. Q_Romaneio and
// Q_Parametros must already exist, since their hooks are set here.
void TF_eDoc_Base::ligaSelecao()
{
    Q_NFeSelecionada = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
    Q_NFeSelecionada->sql() << sqlNFeSelecionada();
    preparaNFeSelecionada(*Q_NFeSelecionada);

    // Four branches share one result shape, and each is filtered by its document's key. A
    // parameter left null matches no row, because a comparison with NULL is not true in SQL, so
    // only the branches given a key can answer. ID_NOTA_FISCAL feeds both the 'ne' and the 'ns'
    // branch, and the tipo column tells which one did.
    Q_Observacoes = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
    // id_mdfe: the manifest's key, by which the dialog writes a 'mdf' text back.
    Q_Observacoes->sql() << "SELECT 'ne' AS tipo, ne.observacoes_adicionais AS observacoes, ne.id_nota_fiscal AS id_documento,"
                         << "       CAST(NULL AS INTEGER) AS id_mdfe"
                         << "  FROM kavro_mat.nota_entrada ne WHERE ne.id_nota_fiscal = :ID_NOTA_FISCAL"
                         << "UNION ALL"
                         << "SELECT 'ns' AS tipo, ns.observacoes_corpo AS observacoes, ns.id_nota_fiscal AS id_documento,"
                         << "       CAST(NULL AS INTEGER) AS id_mdfe"
                         << "  FROM kavro_mat.nota_saida ns WHERE ns.id_nota_fiscal = :ID_NOTA_FISCAL"
                         << "UNION ALL"
                         << "SELECT 'ct' AS tipo, ct.observacoes_gerais AS observacoes, ct.id_cte AS id_documento,"
                         << "       CAST(NULL AS INTEGER) AS id_mdfe"
                         << "  FROM kavro_fis.cte ct WHERE ct.id_cte = :ID_CTE"
                         << "UNION ALL"
                         << "SELECT 'mdf' AS tipo, m.informacao_complementar AS observacoes, m.id_mdfe AS id_documento, m.id_mdfe AS id_mdfe"
                         << "  FROM kavro_fis.mdfe m WHERE m.id_mdfe = :ID_MDFE";
    // With cached updates the dialog's edits stay in the query's own rows, since a union of four
    // tables offers no single table to post to.
    Q_Observacoes->setCachedUpdates(true);
    // The data source is given a raw pointer to the query, which the form owns. Replacing
    // Q_Observacoes later would mean building this object again too.
    DS_Observacoes = new db::DataSource(Q_Observacoes.get(), this);

    // The hooks run at each later opening, so a list opened before this point gets neither its
    // display formats nor its selected load number.
    Q_Romaneio->afterOpen = [this](db::Query& q) { Q_RomaneioAfterOpen(q); };
    Q_Parametros->afterOpen = [this](db::Query& q) { Q_ParametrosAfterOpen(q); };

    // The tab set-up follows the user's change of tab, not the entry operations' own.
    ui::connectGuarded(PageControl1, &QTabWidget::currentChanged, this, [this] {
        // currentChanged also fires when the index is set in code, for example while the frame is
        // still being prepared. Those changes are dropped until the frame is showing.
        if (Showing())
            PageControl1Change();
    });
    // Both observation buttons share one handler. It takes its document from the current tab, so
    // it need not know which button was pressed.
    ui::connectGuarded(btnObservacoesRomaneio, &QPushButton::clicked, this, [this] { observacoes(); });
    ui::connectGuarded(btnObservacoesOrdemCompra, &QPushButton::clicked, this, [this] { observacoes(); });
    ui::connectGuarded(btnTermoCompromisso, &QPushButton::clicked, this, [this] { btnTermoCompromissoClick(); });
    ui::connectGuarded(btnExportaRomaneioExcel, &QToolButton::clicked, this, [this] { btnExportaRomaneioExcelClick(); });
}

// A tab counts as shown only when it is visible in the bar and is also the current page. A page
// that is not in the tab widget has index -1, for which isTabVisible answers false.
bool TF_eDoc_Base::abaExibida(QWidget* aba) const
{
    return PageControl1->isTabVisible(PageControl1->indexOf(aba)) && PageControl1->currentWidget() == aba;
}

void TF_eDoc_Base::selecionarNotasOrdemCompra() { insereMarcadasQuadro(cxGridOrdemCompra, modeloOrdemCompra_, nullptr); }

void TF_eDoc_Base::selecionarNotasRomaneio()
{
    // Zeroed first, so that the count belongs to this reading of the marks even if the insertion
    // below throws.
    V_QtdeReentradaSelecionado = 0;
    insereMarcadasQuadro(cxGridRomaneio, modeloRomaneio_, &V_QtdeReentradaSelecionado);
}

// Puts the current tab's keys in the shared IN-list and then reopens Q_NFeSelecionada, which reads
// them. The two single-document tabs give their current row, the two list tabs their marked rows,
// and other tabs add no key. The form keeps ownership of the returned query, and each call reopens
// that same object, so values and position from an earlier call must not be relied on.
db::Query* TF_eDoc_Base::selecionarNFe()
{
    limpaSelecaoEdoc();
    QWidget* ativa = PageControl1->currentWidget();
    if (ativa == TabSheetNFe) {
        if (Q_NFe->active() && !Q_NFe->isEmpty())
            insereSelecaoEdoc({Q_NFe->fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat()});
    } else if (ativa == TabSheetNFSe) {
        // The NFS-e list comes with its tab; its row gives key 1 and its title key 10.
        if (Q_NFSe->active() && !Q_NFSe->isEmpty()) {
            insereSelecaoEdoc({Q_NFSe->fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat()});
            core::insereClausulaIn(10, Q_NFSe->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asFloat());
        }
    } else if (ativa == TabSheetOrdemCompra) {
        selecionarNotasOrdemCompra();
    } else if (ativa == TabSheetRomaneio) {
        selecionarNotasRomaneio();
    }
    // The SQL text stays the same and only the keys behind it change, so the query has to be
    // closed and opened to fetch the new rows.
    Q_NFeSelecionada->close();
    Q_NFeSelecionada->open();
    return Q_NFeSelecionada.get();
}

// Only the two lists with marked rows have a grid here. On every other tab the result is null, so
// callers must test it.
QTableView* TF_eDoc_Base::gridAtiva() const
{
    QWidget* ativa = PageControl1->currentWidget();
    if (ativa == TabSheetOrdemCompra)
        return cxGridOrdemCompra;
    if (ativa == TabSheetRomaneio)
        return cxGridRomaneio;
    return nullptr;
}

// Checks Q_NFeSelecionada as it stands and does not select again, so selecionarNFe must have run
// before. The emission form and the contingency reason are fetched at the moment of the call.
bool TF_eDoc_Base::verificaSelecaoEnvioResolucao(const QString& operacao)
{
    TFormaEmissao forma;
    formaEmissaoNFe(forma);
    return edoc::verificaSelecaoEnvioResolucao(*Q_NFeSelecionada, operacao, forma.codigo == 1, textoMotivoContingencia());
}

// The MDF-e and trip tabs count only when they are the current page, while the CT-e tab counts as
// soon as it is visible in the bar. With the CT-e tab visible and the NF-e page current, the check
// therefore runs as CTe. The MDF-e is tested first, so it wins when its page is current.
void TF_eDoc_Base::verificaSelecaoFaturamento(db::Query& selecao)
{
    AbaFaturamentoEdoc aba = AbaFaturamentoEdoc::Outra;
    if (abaExibida(TabSheetMDFe))
        aba = AbaFaturamentoEdoc::MDFe;
    else if (PageControl1->isTabVisible(PageControl1->indexOf(TabSheetCTe)) || abaExibida(TabSheetViagem))
        aba = AbaFaturamentoEdoc::CTe;
    edoc::verificaSelecaoFaturamento(selecao, aba);
}

void TF_eDoc_Base::aplicarFormaEmissaoNFe(TNFe& nfe)
{
    TFormaEmissao forma;
    formaEmissaoNFe(forma);
    nfe.descricaoFormaEmissao = forma.descricao;
    // The description goes into the note in memory, while the code is set by the note's id, so
    // nfe.id_nota must be filled before this method is called.
    setarFormaEmissaoNFe(nfe.id_nota, forma.codigo);
}

// Opens the observation dialog for one note of the visible tab. The selection is checked first,
// then the note's key picks the matching branch of Q_Observacoes, and the dialog edits that row
// through DS_Observacoes.
void TF_eDoc_Base::observacoes()
{
    db::Query* selecao = selecionarNFe();
    verificaSelecaoObservacoes(*selecao);
    // Selecting again reopens the query, so the fields below come from its first row wherever the
    // check left the cursor.
    selecao = selecionarNFe();
    const QString situacao = selecao->fieldByName(QStringLiteral("situacao")).asString();
    Q_Observacoes->close();
    Q_Observacoes->paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsFloat(selecao->fieldByName(QStringLiteral("id_nota_fiscal")).asFloat());
    // The CT-e and MDF-e keys are cleared because the trip tab's handler uses the same query and
    // may have left its ID_CTE set, which would bring a second row.
    Q_Observacoes->paramByName(QStringLiteral("ID_CTE")).clear();
    Q_Observacoes->paramByName(QStringLiteral("ID_MDFE")).clear();
    Q_Observacoes->open();

    auto dialogo = std::make_unique<TF_eDocObservacao>(this);
    const std::unique_ptr<IImplementsEdoc> tela = interfaceEdoc();
    dialogo->prc_set_situacaoDocumento(situacao);
    // A note without a row in either table gives an empty type, so no field is read from an empty
    // result.
    dialogo->prc_set_tipoObservacao(Q_Observacoes->isEmpty() ? QString() : Q_Observacoes->fieldByName(QStringLiteral("tipo")).asString());
    dialogo->prc_set_database(Q_Observacoes->database());
    dialogo->prc_set_dsObservacoes(DS_Observacoes);
    dialogo->prc_set_telaEdoc(tela.get());
    // The call is modal, so the query and the raw pointer taken from tela stay valid while the
    // dialog is on screen.
    dialogo->ShowModal();
}

void TF_eDoc_Base::Q_RomaneioAfterOpen(db::Query& q)
{
    // Display formats change only the text shown. asFloat and the calculations still see the full
    // value.
    q.fieldByName(QStringLiteral("VALOR_TOTAL")).displayFormat = QStringLiteral("#,0.00");
    q.fieldByName(QStringLiteral("PESO_BRUTO")).displayFormat = QStringLiteral("#,0.000");
    situacaoEmMaiusculas(q);
    // Right after opening, the cursor is on the first row, so that load becomes the selected one.
    // Zero stands for an empty list.
    v_sequencial_romaneio_selecionado = q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("sequencial_romaneio")).asInteger();
}

// Chooses the re-send by tab: MDF-e, then NFS-e, then CT-e, each ending the method. Whatever is
// left takes the NF-e path below, the only one here that asks for confirmation and also re-sends
// the boletos.
void TF_eDoc_Base::reenviarEmailFacade()
{
    ReabilitaBotoesDocumentos reabilita{*this};
    if (abaMDFeVisivel()) {
        reenviarEmailMDFeDaAba();
        return;
    }
    if (abaExibida(TabSheetNFSe)) {
        gerenciaReenvioemailsNFSe(*selecionarNFSeMarcadas());
        return;
    }
    if (abaCTeVisivel()) {
        reenviarEmailCTeFacade();
        return;
    }
    db::Query* selecao = selecionarNFe();
    verificaSelecaoReenviarEmail(*selecao, false);
    if (ui::dialogs().confirm(QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?")) != ui::Button::Yes)
        return;
    limparLog();
    // The buttons are disabled only after the user has confirmed. The guard at the top enables
    // them again when the method ends.
    habilitarBotoes(false, false);
    // The selection is read again because time passed in the confirmation and the check may have
    // moved the cursor.
    reenviaEmailsNFe(*selecionarNFe());
    reenviarBoletosFaturamento(acompanhamentosGerenciador());
}

// --- Tab set-up

void TF_eDoc_Base::configurarAbaAtiva()
{
    // The NF-e page gets no set-up.
    if (PageControl1->currentWidget() == TabSheetViagem) {
        // The trip set-up returns whether the print buttons have to be placed again.
        if (configurarAbaViagem())
            posicionarBotoesImpressao();
        return;
    }
    if (PageControl1->currentWidget() == TabSheetMDFe) {
        configurarAbaMDFe();
        return;
    }
    // The remaining tabs leave here, so the buttons and the label keep the state that the previous
    // tab gave them.
    if (PageControl1->currentWidget() != TabSheetRomaneio)
        return;
    for (QWidget* b : {btnComprovante, btnDocumentos, btnTermoCompromisso, btnPreview, btnExportaXML, btnInutiliza})
        b->setVisible(true);
    for (QWidget* b : {btnEncerra, btnCertificados})
        b->setVisible(false);
    LblDanfeDacte->setText(QStringLiteral("DAMDFE"));
    // posicionarBotoesImpressao takes the label's x as its left edge, so this move has to come
    // before the call at the end.
    LblDanfeDacte->move(273, LblDanfeDacte->y());
    abrirParametros();
    carregarModosNFe();
    // The combo must be filled before this line. On an empty combo, index 0 selects nothing.
    comboModo->setCurrentIndex(0);
    GroupBoxMotivoContingencia->setVisible(emContingenciaNFe());
    posicionarBotoesImpressao();
}

// Lines up the print buttons from the label's left edge. Call it after the label has been moved
// and btnPreview shown or hidden, since both decide the result.
void TF_eDoc_Base::posicionarBotoesImpressao()
{
    const int esquerda = LblDanfeDacte->x();
    btnPreview->move(esquerda, btnPreview->y());
    // isVisibleTo answers whether the button would show once the form does, so the layout is also
    // right while the frame is hidden. With the label at 273 and a preview button 80 wide,
    // btnImprime goes to 358. With the preview hidden it goes to 273.
    btnImprime->move(btnPreview->isVisibleTo(this) ? esquerda + btnPreview->width() + 5 : esquerda, btnImprime->y());
    // the panel of the buttons grows to hold them where they were put
    QWidget* painel = ui_->PanelBotoes;
    // In Qt right() is x plus width minus 1, so a button at 358 that is 80 wide ends at 437 and
    // asks for a width of 442. The minimum is only ever raised, so the panel does not shrink when
    // a later tab needs less.
    const int direita = std::max({btnImprime->geometry().right(), btnPreview->geometry().right(), LblDanfeDacte->geometry().right()}) + 5;
    if (painel->minimumWidth() < direita)
        painel->setMinimumWidth(direita);
}

// --- Invoicing-date control of the load list

void TF_eDoc_Base::validarDataFaturamentoRomaneio()
{
    // The control applies only when the parameter is 1. A closed list has no rows to check.
    if (vParametroDataFaturamento != 1 || !Q_Romaneio->active())
        return;
    // The walk uses the list's own cursor, so the current row is no longer the same after the
    // call.
    for (Q_Romaneio->first(); !Q_Romaneio->eof(); Q_Romaneio->next()) {
        if (Q_Romaneio->fieldByName(QStringLiteral("forma_emissao")).asInteger() != 1)
            continue;
        const QDate saida = Q_Romaneio->fieldByName(QStringLiteral("DATA_SAIDA_ENTRADA")).asDate();
        // The validator receives the date as text, such as 05/03/2024 for 5 March 2024. A missing
        // date is passed as an empty string, and the validator decides what to do with it.
        validarDataFaturamento(vDataFaturamento, saida.isValid() ? saida.toString(QStringLiteral("dd/MM/yyyy")) : QString(), vCodigoEmpresa);
    }
}

// --- The service's CT-e mode

QString TF_eDoc_Base::retornaModoCTe()
{
    const QString resposta = servico.get(QStringLiteral("/ManagerAPIWeb/cte/modo?getconfig"));
    // The reply is checked before it is read, because a text without the mode marker would
    // otherwise be taken as NORMAL.
    validaException(resposta);
    // Any other mode returns here and leaves the environment label, the combo and the contingency
    // group as they were.
    if (!resposta.toUpper().contains(QLatin1String("MODOOPERACAO=FSDA")))
        return QStringLiteral("NORMAL");
    QString texto = resposta;
    texto.replace(QLatin1Char('|'), QLatin1Char(' ')).replace(QLatin1String("#$"), QLatin1String(" "));
    const qsizetype inicio = texto.toUpper().indexOf(QLatin1String("AMBIENTE="));
    // "AMBIENTE=" has nine characters, so the value is the one at inicio + 9. In
    // "MODOOPERACAO=FSDA|AMBIENTE=2" the marker starts at 18 and the digit is at 27. When the
    // marker is missing or nothing follows it, the character is null and the label reads Produção,
    // as for any value other than 2.
    const QChar ambiente = inicio >= 0 && inicio + 9 < texto.size() ? texto.at(inicio + 9) : QChar();
    lblAmbiente->setText(ambiente == QLatin1Char('2') ? QStringLiteral("Homologação") : QStringLiteral("Produção"));
    // The second entry is selected only if the combo has one.
    if (comboModo->count() > 1)
        comboModo->setCurrentIndex(1);
    GroupBoxMotivoContingencia->setVisible(true);
    return QStringLiteral("CONTINGENCIA");
}

// --- Look-ups

QString TF_eDoc_Base::identificacaoPerfilNFe(double id_nota) const { return edoc::identificacaoPerfilNFe(id_nota); }

// The edoc:: prefix is needed in these look-ups. Without it the name would resolve to the member
// itself, which would call itself without end.
QString TF_eDoc_Base::identificacaoPerfilCategoriaPDV(double categoria) const { return edoc::identificacaoPerfilCategoriaPDV(categoria); }

int TF_eDoc_Base::geraDocSemValidadeFiscal(int id_nota) const { return edoc::geraDocSemValidadeFiscal(id_nota); }

double TF_eDoc_Base::cteEmitidoForaSistema(double id_cte) const { return edoc::cteEmitidoForaSistema(id_cte); }

// --- Commitment term and the load list's export

void TF_eDoc_Base::btnTermoCompromissoClick()
{
    if (!Q_ParametrosVendas->active())
        reabreParametrosVendas();
    // A missing parameter row and a row without a document both stop the printing with the same
    // message.
    if (Q_ParametrosVendas->isEmpty() || Q_ParametrosVendas->fieldByName(QStringLiteral("ID_DOCUMENTO_TERMO_COMPROMISSO")).isNull()) {
        ui::dialogs().warning(QStringLiteral("É necessário parametrizar o documento referente ao Termo de Compromisso nos Parâmetros "
                                             "Comerciais aba Faturamento. Verifique!"));
        throw Abort();
    }
    const double documento = Q_ParametrosVendas->fieldByName(QStringLiteral("ID_DOCUMENTO_TERMO_COMPROMISSO")).asFloat();
    // only the rows marked now: the keys of an earlier operation do not count
    limpaSelecaoEdoc();
    selecionarNotasRomaneio();
    // Reads the keys inserted just above, so the order of these calls matters. With no row marked
    // the text is empty and the click ends without a message.
    const QString romaneios = romaneiosDaSelecao();
    if (romaneios.isEmpty())
        return;
    auto impressao = framework::FormFactory<printing::IImprimeDocumento>::create(this);
    db::Params parametros;
    parametros.add(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsString(romaneios);
    impressao->ImprimeDocumentoSemTela(documento, parametros, impressao->botaoImprime());
}

void TF_eDoc_Base::btnExportaRomaneioExcelClick()
{
    // The sheet is built from the grid's model and not from the query, so it follows the rows as
    // the grid presents them.
    if (Q_Romaneio->active() && !Q_Romaneio->isEmpty())
        core::exportaGrid(framework::dadosPlanilha(*cxGridRomaneio->model()));
}

} // namespace kavro::edoc
