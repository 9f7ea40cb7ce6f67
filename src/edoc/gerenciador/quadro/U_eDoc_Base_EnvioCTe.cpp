// TF_eDoc_Base: the CT-e and trip tabs' send and resolve helpers, the insurance registration, the
// CT-e's checks and observations, the marks of the trip and single-CT-e grids.
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"
#include "edoc/motor/DocumentoCTe.h"

#include "integrations/AverbacaoCTe.h"
#include "edoc/motor/DocumentoNFe.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/motor/fluxos/FluxoCTe.h"
#include "edoc/gerenciador/dialogos/U_eDocObservacao.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

namespace kavro::edoc {

namespace {

// The grid's model: a tick the user writes in the SEL column runs the marks handler after it lands.
class ProxyMarcasGradeCTe : public QSortFilterProxyModel {
public:
    ProxyMarcasGradeCTe(int colunaSel, std::function<void()> aoMarcar, QObject* dono)
        : QSortFilterProxyModel(dono), colunaSel_(colunaSel), aoMarcar_(std::move(aoMarcar))
    {
    }
    // The value is written first, so the handler already finds the new tick in the model when it
    // reads the marks. A refused write, or an edit in another column, does not run it.
    bool setData(const QModelIndex& indice, const QVariant& valor, int papel) override
    {
        const bool ok = QSortFilterProxyModel::setData(indice, valor, papel);
        // colunaSel_ is counted in the source model. It can be compared with the proxy's column
        // because this class filters out no columns. The handler goes through ui::guard because it
        // runs inside the view's edit, where an exception must not travel through Qt.
        if (ok && indice.column() == colunaSel_ && aoMarcar_)
            ui::guard(aoMarcar_);
        return ok;
    }

private:
    int colunaSel_;
    std::function<void()> aoMarcar_;
};

} // namespace

namespace {

// The CT-e road's workflow steps: the manager's beside the frame's log, emission form and pre-send check.
PassosFluxoCTe passosFluxoCTeGerenciador(TF_eDoc_Base& f, const TF_eDoc_Base::PassosCTeGerenciador& g)
{
    // The log, emission form and validation steps keep a reference to the form, so the result must
    // not outlive it. The manager's status update and insurance steps are not passed here, since
    // they belong to the selection and go through passosSelecaoCTe.
    PassosFluxoCTe p;
    p.log = [&f](const QString& texto, const QColor& cor) { f.exibirLog(texto, cor); };
    p.formaEmissao = [&f] { return f.formaEmissaoCTeEscolhida(); };
    p.gerarTX2 = g.gerarTX2;
    p.validarDados = [&f](const QString& chave, double id) { return f.validarDadosCTe(chave, id); };
    p.email = g.email;
    return p;
}

} // namespace

// --- The grids' marks

namespace {

// The ID_CTE of the grid's rows whose SEL reads 1, under IN-list key 1.
void insereMarcadasGradeCTe(QTableView* grade, db::DatasetModel* modelo)
{
    // A missing grid, source model or view model adds no key, which leaves the selection empty and
    // raises no error.
    if (grade && modelo && grade->model())
        insereSelecaoEdoc(linhasMarcadasGrade(*grade->model(), modelo->columnOfField(QStringLiteral("SEL")),
                                              modelo->columnOfField(QStringLiteral("ID_CTE")))
                              .ids);
}

} // namespace

// Adds the insurance buttons, puts the marks proxy on both CT-e grids and fills the hooks for
// document, validation data and insurance sending. The methods below use those hooks, so this must
// run before them.
void TF_eDoc_Base::ligaEnvioCTe()
{
    // Gives null when the page or its layout does not exist, so the two button members can be null
    // and need a test before use.
    const auto botao = [this](QWidget* aba, const char* nome) -> QPushButton* {
        if (!aba || !aba->layout())
            return nullptr;
        auto* b = new QPushButton(QStringLiteral("Averbar Seguro"), aba);
        b->setObjectName(QLatin1String(nome));
        aba->layout()->addWidget(b);
        ui::connectGuarded(b, &QPushButton::clicked, this, [this] { btnAverbarSeguroClick(); });
        return b;
    };
    // The button is looked up by its object name. A form without it simply gets no handler.
    btnObservacoesViagem = findChild<QPushButton*>(QStringLiteral("btnObservacoesViagem"));
    if (btnObservacoesViagem)
        ui::connectGuarded(btnObservacoesViagem, &QPushButton::clicked, this, [this] { btnObservacoesViagemClick(); });
    btnAverbarSeguro = botao(TabSheetViagem, "btnAverbarSeguro");
    btnAverbarSeguroManual = botao(TabSheetCTe, "btnAverbarSeguroManual");
    // the SEL column's edit, as the user ticks it (a list reopened or marked again in code is not one)
    const auto marcas = [this](QTableView* grade, db::DatasetModel* modelo, bool viagem) {
        if (!grade || !modelo)
            return;
        // The grid is the proxy's parent, so both are destroyed together. The flag captured here
        // tells the shared marks code which grid was ticked.
        auto* proxy = new ProxyMarcasGradeCTe(modelo->columnOfField(QStringLiteral("SEL")), [this, viagem] {
            if (viagem)
                cxGridDBTViagemSelPropertiesEditValueChanged();
            else
                cxGridDBTCTeAvulsoSelPropertiesEditValueChanged();
        }, grade);
        proxy->setSourceModel(modelo);
        // Sorting compares the raw values and not the displayed text, so number 9 comes before 10.
        proxy->setSortRole(Qt::EditRole);
        // From here on grade->model() is the proxy, and its rows are in the order the user sees.
        // setModel also gives the view a new selection model, so a connection to the selection
        // model has to be made after this line.
        grade->setModel(proxy);
    };
    marcas(cxGridViagem, modeloViagem_, true);
    marcas(cxGridCTe, modeloCTe_, false);
    // The company is read each time a document is generated, so a change of company after the
    // set-up is respected.
    documentoTX2CTe = [this](TCTe& cte) {
        ParametrosTX2CTe p;
        p.csrt = csrtEmpresa(int(empresaAtual()));
        gerarTX2CTe(cte, p);
    };
    dadosValidacaoCTe = [](double id_cte) { return dadosValidacaoDocumentoCTe(int(id_cte)); };
    enviarAverbacao = enviarAverbacaoCTe;
}

// Builds a new object on each call with the current hooks, so enviarAverbacao must be set
// beforehand. The callbacks refer to this form, and the query returned by reabrirSelecao remains
// the form's property.
AverbacaoCTe TF_eDoc_Base::averbacaoCTe()
{
    ContextoAverbacaoCTe c;
    c.log = progresso();
    c.reselecionar = [this](db::Query& selecao) { reselecionarCTe(selecao); };
    c.reabrirSelecao = [this] {
        Q_CTeSelecionado->close();
        Q_CTeSelecionado->open();
        return Q_CTeSelecionado.get();
    };
    c.enviar = enviarAverbacao;
    return AverbacaoCTe(std::move(c));
}

// Lists the document numbers in the order the grid shows them, with all rows included and not only
// the marked ones. enviarCTe uses it to send one by one in the user's order. Every tab other than
// the trip reads the single CT-e grid.
QStringList TF_eDoc_Base::ordemGradeCTe() const
{
    const bool viagem = PageControl1->currentWidget() == TabSheetViagem;
    QTableView* grade = viagem ? cxGridViagem : cxGridCTe;
    db::DatasetModel* modelo = viagem ? modeloViagem_ : modeloCTe_;
    QStringList numeros;
    // An empty list tells enviarCTe to fall back on the order of the selection.
    if (!grade || !modelo || !grade->model())
        return numeros;
    const int coluna = modelo->columnOfField(QStringLiteral("NUMERO_DOCUMENTO"));
    const QAbstractItemModel* m = grade->model();
    // Rows are read through the view's model, so a sorted grid showing 103, 101, 102 gives exactly
    // that sequence.
    for (int r = 0; r < m->rowCount(); ++r)
        numeros << m->index(r, coluna).data(Qt::EditRole).toString();
    return numeros;
}

// Joins the emission form with the contingency reason typed on screen, so the checks and the
// sending both work from one value.
TFormaEmissao TF_eDoc_Base::formaEmissaoCTeEscolhida() const
{
    TFormaEmissao forma;
    formaEmissaoCTe(forma);
    forma.MotivoContingencia = textoMotivoContingencia();
    return forma;
}

// The temporary road lives until the end of the whole expression, which is long enough because the
// result is returned by value.
core::TRetornoManager TF_eDoc_Base::consultarCTe(const QString& chave, double id_cte) { return rotaCTe()->consultarCTe(chave, id_cte); }

core::TRetornoManager TF_eDoc_Base::resolverCTe(double id_cte, const QString& chave)
{
    const std::unique_ptr<IRotaCTe> rota = rotaCTe();
    // Only the log step is supplied and the other four are empty. resolverSelecaoCTe passes the
    // full set, so a change to one path does not reach the other.
    return FluxoCTe(*rota, {[this](const QString& texto, const QColor& cor) { exibirLog(texto, cor); }, {}, {}, {}, {}}).resolver(id_cte, chave);
}

// The steps around a whole selection, shared by sending and resolving. The steps for a single
// document come from passosFluxoCTeGerenciador.
PassosSelecaoCTe TF_eDoc_Base::passosSelecaoCTe(const PassosCTeGerenciador& g)
{
    PassosSelecaoCTe p;
    p.log = [this](const QString& texto, const QColor& cor) { exibirLog(texto, cor); };
    p.limparLog = [this] { limparLog(); };
    // The emission form is read when the check runs, not when the steps are built. The load number
    // is 0 when the load list is missing, closed or empty.
    p.valida = [this](const QString& operacao, db::Query& selecao) {
        const TFormaEmissao f = formaEmissaoCTeEscolhida();
        const double romaneio = Q_Romaneio && Q_Romaneio->active() && !Q_Romaneio->isEmpty()
                                    ? Q_Romaneio->fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asFloat()
                                    : 0;
        return validaSelecaoEnvioCTe(operacao, selecao, f.codigo == 5, f.MotivoContingencia, romaneio);
    };
    p.antes = g.atualizarStatus;
    p.averbar = g.averbar;
    p.reselecionar = [this](db::Query& selecao) { reselecionarCTe(selecao); };
    return p;
}

// enviarSelecaoCTe wraps the selection's steps around the sending given in the lambda. The lambda
// captures rota, g and selecao by reference, so it is valid only during this call.
void TF_eDoc_Base::enviarCTe(db::Query& selecao)
{
    const std::unique_ptr<IRotaCTe> rota = rotaCTe();
    const PassosCTeGerenciador g = passosCTeGerenciador();
    enviarSelecaoCTe(selecao, passosSelecaoCTe(g), [&] {
        // The road's own check comes before the choice between batch and single sending, so both
        // are covered by it.
        rota->verificarEnvioCTe();
        FluxoCTe fluxo(*rota, passosFluxoCTeGerenciador(*this, g));
        // A batch takes the selection as it is, and the grid's order matters only for the
        // one-by-one path below.
        if (rota->loteCTe()) {
            fluxo.enviarLote(selecao);
            return;
        }
        // The numbers set the sequence of the sending. If the grid gave none, the selection's own
        // order is used, so the list is not left empty while there are rows to send.
        QStringList ordem = ordemGradeCTe();
        if (ordem.isEmpty())
            for (selecao.first(); !selecao.eof(); selecao.next())
                ordem << selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
        fluxo.enviarUmPorVez(selecao, ordem);
    });
}

void TF_eDoc_Base::resolverSelecaoCTe(db::Query& selecao)
{
    const std::unique_ptr<IRotaCTe> rota = rotaCTe();
    const PassosCTeGerenciador g = passosCTeGerenciador();
    // The edoc:: prefix calls the free function, since the plain name would find this member. The
    // emission form is read once here, so the whole selection is resolved with the same code.
    edoc::resolverSelecaoCTe(selecao, passosSelecaoCTe(g), int(formaEmissaoCTeEscolhida().codigo),
                             [&](double id, const QString& chave) { FluxoCTe(*rota, passosFluxoCTeGerenciador(*this, g)).resolver(id, chave); });
}

void TF_eDoc_Base::averbarCTeCancelados(db::Query& selecao)
{
    // The insurance step is optional. When the manager supplies none, cancelled documents are left
    // as they are, without a message.
    if (const PassosCTeGerenciador g = passosCTeGerenciador(); g.averbar)
        g.averbar(selecao);
}

void TF_eDoc_Base::btnAverbarSeguroClick()
{
    // In this state the insurance is refused before the log is cleared, so the previous log
    // remains readable.
    if (FSemControle) {
        ui::dialogs().warning(QStringLiteral("Atenção! \"Não poder ser efetuada a Averbação do Documento Fiscal\"! Processo sem Controle."));
        return;
    }
    // Abort is swallowed because it is a deliberate stop, and any other standard exception ends as
    // a red line in the log.
    try {
        limparLog();
        exibirLog(QStringLiteral("Iniciando processo de Averbação Seguro CTe..."), Qt::black);
        averbacaoCTe().averbarSeguroCTe(*selecionarCTe());
    } catch (const Abort&) {
    } catch (const std::exception& e) {
        // a failure before the run's own handler still shows on screen
        exibirLog(exceptionMessage(e), Qt::red);
    }
}

void TF_eDoc_Base::exibirResultadoCTe(const core::TRetornoManager& resultado)
{
    const LinhaResultadoEdoc linha = linhaResultadoCTe(resultado);
    exibirLog(linha.texto, linha.cor);
}

// The document's data comes from a hook that ligaEnvioCTe fills. Without it the method throws a
// readable message, where calling an empty function would give a generic error.
bool TF_eDoc_Base::validarDadosCTe(const QString& chave, double id_cte)
{
    if (!dadosValidacaoCTe)
        throw Error(QStringLiteral("As consultas do documento do CT-e não estão disponíveis neste gerenciador."));
    return edoc::validarDadosCTe(chave, dadosValidacaoCTe(id_cte), progresso());
}

// --- Trip observations

bool TF_eDoc_Base::validarSelecaoObservacoesCTe(db::Query& documentos)
{
    if (documentos.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Selecione um conhecimento para prosseguir!"));
        return false;
    }
    // One document outside situation "D" refuses the whole selection. The loop leaves the cursor
    // past the last row when all of them pass, so callers must go back to the first.
    for (documentos.first(); !documentos.eof(); documentos.next())
        if (documentos.fieldByName(QStringLiteral("Situacao")).asString() != QLatin1String("D")) {
            ui::dialogs().warning(QStringLiteral("Somente é permitido alterar observações de conhecimento de transporte em digitaçao!"));
            return false;
        }
    return true;
}

// Edits the observations of the first selected CT-e only, although every selected one must pass
// the check.
void TF_eDoc_Base::btnObservacoesViagemClick()
{
    db::Query* selecao = selecionarCTe();
    // The check has already shown its warning, so Abort just ends the click.
    if (!selecao || !validarSelecaoObservacoesCTe(*selecao))
        throw Abort();
    selecao->first();
    const QString situacao = selecao->fieldByName(QStringLiteral("situacao")).asString();
    Q_Observacoes->close();
    Q_Observacoes->paramByName(QStringLiteral("ID_NOTA_FISCAL")).clear();
    // Only the CT-e key is set and the note and manifest keys are cleared, so a note with the same
    // number cannot bring in a row of its own.
    Q_Observacoes->paramByName(QStringLiteral("ID_CTE")).setAsFloat(selecao->fieldByName(QStringLiteral("id_cte")).asFloat());
    Q_Observacoes->paramByName(QStringLiteral("ID_MDFE")).clear();
    Q_Observacoes->open();
    auto dialogo = std::make_unique<TF_eDocObservacao>(this);
    const std::unique_ptr<IImplementsEdoc> tela = interfaceEdoc();
    dialogo->prc_set_situacaoDocumento(situacao);
    // Only the 'ct' branch can answer, so the type is fixed here and stays right even when no row
    // comes back.
    dialogo->prc_set_tipoObservacao(QStringLiteral("ct"));
    dialogo->prc_set_database(Q_Observacoes->database());
    dialogo->prc_set_dsObservacoes(DS_Observacoes);
    dialogo->prc_set_telaEdoc(tela.get());
    dialogo->ShowModal();
}

void TF_eDoc_Base::averbarCTes(db::Query& selecao) { averbacaoCTe().averbarCTes(selecao); }

db::Query* TF_eDoc_Base::selecionarCTeAverbacaoPendente() { return averbacaoCTe().selecionarCTeAverbacaoPendente(); }

void TF_eDoc_Base::selecionarCTeViagem() { insereMarcadasGradeCTe(cxGridViagem, modeloViagem_); }

void TF_eDoc_Base::selecionarCTeAvulso() { insereMarcadasGradeCTe(cxGridCTe, modeloCTe_); }

void TF_eDoc_Base::cxGridDBTViagemSelPropertiesEditValueChanged() { marcasGradeCTe(true); }

void TF_eDoc_Base::cxGridDBTCTeAvulsoSelPropertiesEditValueChanged() { marcasGradeCTe(false); }

// Runs after each tick made by the user. It rebuilds the keys from the grid's marks, reopens the
// selected CT-e query and sets the action buttons from the result.
void TF_eDoc_Base::marcasGradeCTe(bool viagem)
{
    limpaSelecaoEdoc();
    if (viagem)
        selecionarCTeViagem();
    else
        selecionarCTeAvulso();
    Q_CTeSelecionado->close();
    Q_CTeSelecionado->open();
    // With several documents marked, the last row of the query decides the buttons for all of
    // them. That is the query's order and not the order of ticking.
    Q_CTeSelecionado->last();
    // With nothing marked, the choice is made from an empty species and a false flag, so no field
    // is read from an empty query.
    const AcoesEspecieCTe acoes = acoesEspecieCTe(Q_CTeSelecionado->isEmpty() ? QString() : Q_CTeSelecionado->fieldByName(QStringLiteral("ESPECIE")).asString(),
                                                  !Q_CTeSelecionado->isEmpty()
                                                      && Q_CTeSelecionado->fieldByName(QStringLiteral("DOCUMENTO_EMITIDO_FORA_SISTEMA")).asInteger() == 1);
    switch (acoes.modo) {
    case AcoesEspecieCTe::Modo::Todas:
        habilitarBotoes(true, true);
        break;
    case AcoesEspecieCTe::Modo::SomenteImpressao:
        // This mode enables printing and preview and disables the other actions one by one, while
        // the commitment term button is hidden and not just disabled.
        btnImprime->setEnabled(true);
        btnPreview->setEnabled(true);
        for (QWidget* b : std::initializer_list<QWidget*>{btnEnvia, btnResolve, btnCancela, btnEncerra, btnReenviaEmail, btnExportaXML,
                                                          btnInutiliza, btnDocumentos, btnCertificados})
            b->setEnabled(false);
        btnTermoCompromisso->setVisible(false);
        break;
    case AcoesEspecieCTe::Modo::Nenhuma:
        habilitarBotoes(false, false);
        break;
    }
    // Comes after the switch on purpose of order: cancelling can be allowed even where the mode
    // above has just disabled the button.
    if (acoes.cancela)
        btnCancela->setEnabled(true);
}

} // namespace kavro::edoc
