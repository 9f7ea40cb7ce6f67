/*
 * Drives the electronic-document manager that talks to a fiscal-document service by text requests
 * and replies. The base form owns the lists and common widgets; this class replaces three of their
 * selects, adds the printer preference and supplies the service calls. The connection is built
 * from the parameter row of the current company and cleared when that row is incomplete, so it has
 * to be configured before a request. The visible tab decides which document type a reply, a status
 * or a mode change concerns. A failure to read the mode sets FSemControle, which then blocks send
 * and resolve.
 */
#include "edoc/gerenciador/servico/U_eDoc.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_ConexaoXml.h"
#include "core/U_KAVRO_Datasets.h"
#include "core/U_KAVRO_Sessao.h"
#include "edoc/motor/ConsultasGerenciadorEdoc.h"
#include "edoc/motor/ControleEnvioEdoc.h"
#include "edoc/motor/ModoEmissaoEdoc.h"
#include "edoc/rotas/conexao/ServicoModoEmissao.h"
#include "edoc/motor/SituacaoNFe.h"
#include "edoc/motor/SqlGerenciadorEdoc.h"
#include "edoc/papeis/PreferenciaImpressoraEdoc.h"
#include "framework/widgets/FramedForm.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace kavro::edoc {

// May be null, so test it before use; the destructor of the form it points to resets it.
TF_eDoc* F_eDoc = nullptr;

namespace {

bool temLinhasServicoEdoc(const db::Query* q) { return q && q->active() && !q->isEmpty(); }

} // namespace

// The base constructor must have run first, since the panel, buttons and queries used here come
// from it. The two new widgets are children of PanelImpressoras, so Qt deletes them with it.
TF_eDoc::TF_eDoc(QWidget* parent) : TF_eDoc_Base(parent)
{
    setObjectName(QStringLiteral("F_eDoc"));
    // this manager reaches the tax authority through the fiscal-document service, not through components
    lblComponentes->setText(QStringLiteral("Serviço eDoc"));
    CheckUtilizaImpressaoEdoc = new QCheckBox(QStringLiteral("Utilizar Gerenciador eDoc"), PanelImpressoras);
    CheckUtilizaImpressaoEdoc->setObjectName(QStringLiteral("CheckUtilizaImpressaoEdoc"));
    ComboBoxImpressoras = new QComboBox(PanelImpressoras);
    ComboBoxImpressoras->setObjectName(QStringLiteral("ComboBoxImpressoras"));
    ComboBoxImpressoras->setVisible(false);
    PanelImpressoras->layout()->addWidget(CheckUtilizaImpressaoEdoc);
    PanelImpressoras->layout()->addWidget(ComboBoxImpressoras);
    // QCheckBox emits clicked for a user's click but not for setChecked, which is why
    // carregarPreferenciaImpressora calls the handler itself.
    ui::connectGuarded(CheckUtilizaImpressaoEdoc, &QCheckBox::clicked, this, [this] { CheckUtilizaImpressaoEdocClick(); });
    // The activated signal comes only from a choice by the user, so filling the box from code does
    // not write to the preference.
    ui::connectGuarded(ComboBoxImpressoras, &QComboBox::activated, this, [this] { ComboBoxImpressorasCloseUp(); });
    ui::connectGuarded(btnEnvia, &QPushButton::clicked, this, [this] { btnEnviaClick(); });
    ui::connectGuarded(btnResolve, &QPushButton::clicked, this, [this] { btnResolveClick(); });
    ligaCTeServico();
    ligaAcompanhamentos();
    ligaMDFeServico();
    ligaCancelamentoImpressao();
    ligaCancelamento();
    ligaImpressao();
    ligaDocumentos();
    // the service form's variants of the lists
    const auto variante = [](db::Query& q, const QStringList& sql) {
        // Without the clear the new lines would be appended to the select the base had loaded.
        q.sql().clear();
        q.sql() << sql;
    };
    variante(*Q_NFe, sqlGerenciadorNFe(VarianteGerenciadorEdoc::Servico));
    variante(*Q_Parametros, sqlGerenciadorParametros(VarianteGerenciadorEdoc::Servico));
    variante(*Q_OrdemCompra, sqlGerenciadorOrdemCompra(VarianteGerenciadorEdoc::Servico));
}

TF_eDoc::~TF_eDoc() { liberaReferenciaGlobal(); }

// Only the form the global points to resets it; destroying another instance leaves the reference
// intact.
void TF_eDoc::liberaReferenciaGlobal()
{
    if (F_eDoc == this)
        F_eDoc = nullptr;
}

// Each call builds a new object around this form, and the caller owns it.
std::unique_ptr<IImplementsEdoc> TF_eDoc::interfaceEdoc() { return std::make_unique<GerenciadorEdocServico>(this, false); }

// --- Creation and close

void TF_eDoc::FormCreate(QObject* Sender)
{
    TF_eDoc_Base::FormCreate(Sender);
    // the slip-registration query's text as loaded; the query comes with the slips after invoicing
    FSQLPlugBoleto.clear();
}

void TF_eDoc::FormCloseQuery(QObject* Sender, bool& canClose)
{
    TF_eDoc_Base::FormCloseQuery(Sender, canClose);
    // Edits of the printer preference reach the database here, on closing, and not at each click.
    gravarPreferenciaImpressora();
    // Set last, so the form closes whatever answer the base left in the flag.
    canClose = true;
}

// --- Entry operations

TNFe TF_eDoc::gerenciarNFe(int id_nota_fiscal)
{
    // The list query tells an imported document from an own one, and the two take different paths.
    // The company and sales parameters are reopened before the split because the panels of either
    // path may depend on them.
    const bool importada = abreListaNFe(id_nota_fiscal);
    reabreParametrosEmpresa(empresaAtual());
    reabreParametrosVendas();

    if (importada) {
        mostraDocumentoImportado();
        if (utilizaNFe()) {
            // A null CNPJ leaves the issuer empty, so the connection is configured with the
            // company's parameters alone.
            setarParametrosEDoc(QVariant());
            Pnl_Impressao->setVisible(false);
            resize(width(), 531);
        }
        GroupBoxEdoc->setVisible(false);
        return exibeNFe();
    }
    // A note refused by this check is never displayed; the caller gets the result as it stands.
    if (!verificaNFePropria())
        return resultadoNFe();
    preparaPaineisNFePropria();
    verificaGuiaNotaEntrada();
    return exibeNFe();
}

void TF_eDoc::gerenciarRomaneio()
{
    // whatever happens: IN-list key 14 cleared, then every query of the form closed
    db::ScopeExit aoFim{[this] {
        // This runs inside a destructor, where an escaping exception would end the program.
        // Handling it here also lets the queries be closed after a failed clearing of the key.
        try {
            core::limpaClausulaIn(14);
        } catch (...) {
            handleCurrentException();
        }
        fechaConsultasForm();
    }};
    // The early return also passes through the cleanup, because the guard was declared before it.
    if (!abreListaRomaneio())
        return;
    preparaPaineisRomaneio();
    BtnMonitoramento->setVisible(utilizaSistemaMonitoramento);
    exibeModal();
    editaListaAposExibir(*Q_Romaneio);
}


void TF_eDoc::fechaConsultasForm()
{
    // Queries that were not created or are already closed are passed over, so the method can be
    // called at any point and more than once.
    for (db::Query* q : {Q_NFe.get(), Q_Parametros.get(), Q_ParametrosVendas.get(), Q_NotasDestinadas.get(), Q_OrdemCompra.get(),
                         Q_Romaneio.get(), Q_Cte.get(), Q_Viagem.get(), Q_NFSe.get(), Q_MDFe.get(), Q_UsuarioPreferencias.get(),
                         Q_NFeSelecionada.get(), Q_Observacoes.get(), Q_CTeSelecionado.get()})
        if (q && q->active())
            q->close();
    // The qualifier is needed: inside the class the plain name finds this method, which takes no
    // argument.
    core::fechaConsultasForm(this);
}

// --- The service connection

ParametrosServicoEdoc TF_eDoc::parametrosVerificados() const
{
    // The values stay raw until checked. Without a parameter row they keep their defaults, and the
    // same check then decides what is missing.
    core::ParametrosConexaoXml lidos;
    if (!Q_Parametros->isEmpty()) {
        const auto valor = [this](const char* campo) { return Q_Parametros->fieldByName(QLatin1String(campo)).value(); };
        lidos.host = valor("edoc_host");
        lidos.porta = valor("edoc_porta");
        lidos.grupo = valor("edoc_grupo");
        lidos.usuario = valor("edoc_usuario");
        lidos.senha = valor("edoc_senha");
        lidos.delimitador = valor("edoc_delimitador");
    }
    // the six checks in their order, the messages of the one rule
    if (const QStringList ausentes = core::parametrosXmlAusentes(lidos); !ausentes.isEmpty())
        throw Error(ausentes.first());
    ParametrosServicoEdoc p;
    p.host = core::textoParametroXml(lidos.host);
    p.porta = core::textoParametroXml(lidos.porta);
    p.grupo = core::textoParametroXml(lidos.grupo);
    p.usuario = core::textoParametroXml(lidos.usuario);
    p.senha = core::textoParametroXml(lidos.senha);
    p.delimitador = core::textoParametroXml(lidos.delimitador);
    // Read only after the connection checks have passed; the CNPJ itself is not among them.
    p.cnpj = Q_Parametros->fieldByName(QStringLiteral("CNPJ")).asString();
    return p;
}

// The quiet counterpart of setarParametrosEDoc: it uses the parameter row already open and the
// issuer already stored, and a failure clears the connection without a message. Only an Abort
// reaches the caller.
void TF_eDoc::configurarConexaoServico()
{
    // a company of incomplete parameters leaves no connection of the previous one
    try {
        servico.configura(parametrosVerificados(), cnpjEmitente_);
    } catch (const Abort&) {
        servico.limpa();
        throw;
    } catch (const std::exception&) {
        servico.limpa();
    }
}

// Stores the issuer, reads the parameters of the current company again and configures the
// connection. The issuer is kept in the form, so a later configurarConexaoServico uses the same
// one. Errors are shown to the user and not passed on, so callers cannot tell from the call that
// it failed.
void TF_eDoc::setarParametrosEDoc(const QVariant& cnpj)
{
    try {
        cnpjEmitente_ = cnpj.isNull() || !cnpj.isValid() ? QString() : cnpj.toString();
        // Closing before the new company code is set makes the open fetch that company's row.
        Q_Parametros->close();
        Q_Parametros->paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresaAtual());
        Q_Parametros->open();
        servico.configura(parametrosVerificados(), cnpjEmitente_);
    } catch (const Abort&) {
        servico.limpa();
        throw;
    } catch (const std::exception& e) {
        // Cleared before the message, so no connection is in place while the user reads it.
        servico.limpa();
        ui::dialogs().error(QStringLiteral("Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro retornado.\r")
                                + exceptionMessage(e),
                            windowTitle());
    }
}

// --- Replies of the service

AbaRetornoServico TF_eDoc::abaRetorno() const
{
    // A snapshot of the tabs at the moment of the call; replies are interpreted by it, so it is
    // taken anew for each one.
    AbaRetornoServico aba;
    aba.mdfe = abaMDFeVisivel();
    aba.cte = abaCTeVisivel();
    aba.nfse = abaExibida(TabSheetNFSe);
    return aba;
}

core::TRetornoManager TF_eDoc::normalizarRetorno(const QString& linha, double id_documento)
{
    return normalizarRetornoServico(linha, delimitador(), id_documento, abaRetorno());
}

core::TRetornoManager TF_eDoc::montarRetornoNFe(int id_documento, const QString& chave, bool reconsultar, const QString& forma,
                                                const QString& linha)
{
    // The lambda hands over consultarPorChave as the way to ask again, so a second query follows
    // the document type of the visible tab.
    return montarRetornoServico(id_documento, chave, reconsultar, forma, linha, delimitador(), abaRetorno(),
                                [this](const QString& c, double id) { return consultarPorChave(c, id); });
}

core::TRetornoManager TF_eDoc::consultarPorChave(const QString& chave, double id_documento)
{
    // MDF-e is tested before CT-e, and whatever is neither falls to the NF-e query.
    if (abaMDFeVisivel())
        return consultarMDFe(chave, id_documento);
    if (abaCTeVisivel())
        return consultarCTe(chave, id_documento);
    return consultarNFe(chave, id_documento);
}

core::TRetornoManager TF_eDoc::consultarNFe(const QString& chave, double id) { return consultarNFeServico(servico, chave, id, abaRetorno()); }

// The namespace is spelled out because the plain name would find this member again; the same holds
// for permiteContingenciaFSDA and Registra_Log_Retorno.
QString TF_eDoc::descricaoSituacao(const QString& situacao) const { return edoc::descricaoSituacao(situacao); }

QString TF_eDoc::baixarArquivoEdoc(const QString& endereco, const QString& arquivo) const
{
    // The content is fetched whole before the file is opened, so a failed download does not
    // truncate an existing file.
    const QByteArray conteudo = servico.baixaArquivo(endereco);
    QFile f(arquivo);
    // An existing file is replaced, and a write shorter than the content counts as a failure just
    // as a failed open does.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
    return arquivo;
}

// --- Status box and emission mode

void TF_eDoc::alterarModoFacade()
{
    // CT-e and NF-e take the mode from the text of the box, while MDF-e takes it from its own form
    // of emission.
    if (abaCTeVisivel()) {
        alterarModoCTe(comboModo->currentText());
        return;
    }
    if (abaMDFeVisivel()) {
        alterarModoMDFe(formaEmissaoMDFe().descricao);
        return;
    }
    alterarModoNFe(comboModo->currentText());
    // Also runs after a change that failed and was reported, since alterarModoNFe handles that
    // error itself; an Abort skips it.
    HabilitarControleContingenciaEPEC(true);
}

void TF_eDoc::alterarModoNFe(const QString& modo)
{
    try {
        limparLog();
        exibirLog(QStringLiteral("Solicitando alteração de modo ..."), Qt::black);
        // Hyphens are dropped before encoding, so a text such as FS-DA is sent as FSDA. The
        // removal works on a copy because the parameter is constant and its original text is still
        // needed for the message.
        const QString resposta = servico.get(QStringLiteral("/ManagerAPIWeb/nfe/modo?Modo=") + codificaValorServico(QString(modo).remove(QLatin1Char('-'))));
        exibirLog(QStringLiteral("recuperando retorno ..."), Qt::black);
        // Both checks can stop the method by exception, so the reason box and the success message
        // follow only an accepted change.
        validaException(resposta);
        validarModo(resposta);
        // The comparison ignores case: Normal and NORMAL both hide the reason box, and any other
        // text shows it.
        const bool contingencia = modo.toUpper() != QLatin1String("NORMAL");
        GroupBoxMotivoContingencia->setVisible(contingencia);
        ui::dialogs().information(mensagemModoAlterado(contingencia, modo));
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The message comes before the refresh because a completed refresh clears the log, and the
        // text sends the user to that log.
        ui::dialogs().error(QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r")
                            + exceptionMessage(e));
        atualizarStatusNFe();
    }
}

void TF_eDoc::atualizarStatusFacade()
{
    // This country code switches the refresh off for all tabs. A setting that is not a number
    // reads as 0 and lets it go on.
    if (core::valorConfiguracao("CODIGO_PAIS_EMPRESA").toInt() == 5860)
        return;
    try {
        // the NFS-e tab asks the service nothing
        if (abaNFSeAtiva())
            exibirStatusNFSe();
        else if (abaCTeVisivel())
            atualizarStatusCTe();
        else if (abaMDFeVisivel())
            atualizarStatusMDFe();
        else if (!abaCTeVisivel() && PageControl1->currentWidget() != TabSheetMDFe && !abaExibida(TabSheetNFSe))
            atualizarStatusNFe();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // Failures of the refresh go to the log and not to a dialog; the status methods throw and
        // leave the reporting to this place.
        exibirLog(exceptionMessage(e), Qt::red);
    }
}

void TF_eDoc::atualizarStatusNFe()
{
    try {
        // When the start is refused nothing is sent and the timer and the log stay as they are.
        if (!iniciaConsultaStatusNFe())
            return;
        const QString resposta = servico.get(QStringLiteral("/ManagerAPIWeb/nfe/status"));
        // An expired certificate ends the refresh before the modes are loaded or the timer is
        // touched.
        if (verificaCertificadoVencido(resposta))
            return;
        carregarModosNFe();
        const QString modo = validarStatus(resposta);
        // In EPEC the reply is not checked for an exception and the periodic refresh stops; in the
        // other modes the check must pass before the timer starts again.
        if (modo != QLatin1String("EPEC")) {
            validaException(resposta);
            TimerAtualizaStatus->start();
        } else {
            TimerAtualizaStatus->stop();
        }
        // Only a refresh that ran to its end clears the log; on an error the earlier lines remain.
        limparLog();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(exceptionMessage(e));
    }
}

void TF_eDoc::lerModoAtual()
{
    try {
        if (abaCTeVisivel()) {
            retornaModoCTe();
        } else {
            const QString resposta = servico.get(abaMDFeVisivel() ? QStringLiteral("/ManagerAPIWeb/mdfe/modo?getconfig")
                                                                  : QStringLiteral("/ManagerAPIWeb/nfe/modo?getconfig"));
            validaException(resposta);
            // The mode may be unknown or lie beyond the entries loaded: with three entries, index
            // 2 is accepted and index 3 leaves the box unchanged. The optional is tested before it
            // is read.
            if (const auto indice = indiceModoOperacaoServico(valorConfiguracaoServico(resposta, QStringLiteral("ModoOperacao")));
                indice && *indice < comboModo->count())
                comboModo->setCurrentIndex(*indice);
        }
        // Entry 0 counts as normal operation, and an empty selection, index -1, hides the reasons
        // as well.
        GroupBoxMotivoContingencia->setVisible(comboModo->currentIndex() > 0);
        exibirFalhaComunicacao(false, QString());
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // From here on despachaComControle refuses send and resolve.
        FSemControle = true;
        exibirFalhaComunicacao(true, QStringLiteral("Atenção! Falha de comunicação com o Manager eDoc! Verifique se ele está ativo. [")
                                         + exceptionMessage(e) + QStringLiteral("]"));
    }
}

bool TF_eDoc::permiteContingenciaFSDA(double codigo_empresa) const { return edoc::permiteContingenciaFSDA(codigo_empresa); }

void TF_eDoc::Registra_Log_Retorno(const QString& form, const QString& action, const QString& obs)
{
    edoc::Registra_Log_Retorno(form, action, obs);
}

// --- The user's e-doc printer preference

bool TF_eDoc::preferenciaImpressoraAberta() const { return Q_UsuarioPreferencias && Q_UsuarioPreferencias->active(); }

// Loads the saved choice into the widgets. An active preference goes through the click handler so
// that the printer list is filled the same way as after a click, which also puts the preference
// row in edit state.
void TF_eDoc::carregarPreferenciaImpressora()
{
    ComboBoxImpressoras->clear();
    TF_eDoc_Base::abrirPreferenciasUsuario();
    const bool utiliza = !Q_UsuarioPreferencias->isEmpty()
                      && Q_UsuarioPreferencias->fieldByName(QStringLiteral("utiliza_impressao_edoc")).asInteger() != 0;
    CheckUtilizaImpressaoEdoc->setChecked(utiliza);
    if (utiliza)
        CheckUtilizaImpressaoEdocClick();
    else
        ComboBoxImpressoras->setVisible(false);
}

void TF_eDoc::CheckUtilizaImpressaoEdocClick()
{
    if (!preferenciaImpressoraAberta())
        return;
    // Fields can be written only in an editing state; a row already being edited or inserted must
    // not be opened again.
    if (Q_UsuarioPreferencias->state() == db::DatasetState::Browse)
        Q_UsuarioPreferencias->edit();
    if (CheckUtilizaImpressaoEdoc->isChecked()) {
        ComboBoxImpressoras->setVisible(true);
        Q_UsuarioPreferencias->fieldByName(QStringLiteral("utiliza_impressao_edoc")).setAsInteger(1);
        // The available printers come from the company parameters and the selected one from the
        // user's row. Without a parameter row the list is empty.
        carregarImpressorasEdoc(temLinhasServicoEdoc(Q_Parametros.get()) ? Q_Parametros->fieldByName(QStringLiteral("impressoras_edoc")).asString()
                                                                           : QString(),
                                Q_UsuarioPreferencias->fieldByName(QStringLiteral("impressora")).asString());
    } else {
        ComboBoxImpressoras->clear();
        ComboBoxImpressoras->setVisible(false);
        // Only the flag changes here; the saved printer name is cleared when the form closes, so
        // ticking the box again before that finds it.
        Q_UsuarioPreferencias->fieldByName(QStringLiteral("utiliza_impressao_edoc")).setAsInteger(0);
    }
}

void TF_eDoc::carregarImpressorasEdoc(const QString& lista, const QString& impressoraAtual)
{
    const ListaImpressorasEdoc impressoras = listaImpressorasEdoc(lista, impressoraAtual);
    ComboBoxImpressoras->clear();
    ComboBoxImpressoras->addItems(impressoras.nomes);
    // Set after the items are added, since an index beyond the current entries would leave nothing
    // selected.
    ComboBoxImpressoras->setCurrentIndex(impressoras.indice);
}

void TF_eDoc::ComboBoxImpressorasCloseUp()
{
    if (!preferenciaImpressoraAberta())
        return;
    if (Q_UsuarioPreferencias->state() == db::DatasetState::Browse)
        Q_UsuarioPreferencias->edit();
    // Changes the row in memory only; gravarPreferenciaImpressora posts it.
    Q_UsuarioPreferencias->fieldByName(QStringLiteral("impressora")).setAsString(ComboBoxImpressoras->currentText());
}

void TF_eDoc::gravarPreferenciaImpressora()
{
    if (!preferenciaImpressoraAberta())
        return;
    // A user without a row gets a new one, an untouched row enters edit state, and a row already
    // in edit or insert state is used as it is, keeping its pending values.
    if (Q_UsuarioPreferencias->isEmpty() && Q_UsuarioPreferencias->state() != db::DatasetState::Insert)
        Q_UsuarioPreferencias->insert();
    else if (Q_UsuarioPreferencias->state() == db::DatasetState::Browse)
        Q_UsuarioPreferencias->edit();
    db::Query& q = *Q_UsuarioPreferencias;
    if (CheckUtilizaImpressaoEdoc->isChecked()) {
        q.fieldByName(QStringLiteral("utiliza_impressao_edoc")).setAsInteger(1);
        // An empty choice, for instance when no printer is listed, keeps the name already stored.
        if (!ComboBoxImpressoras->currentText().isEmpty())
            q.fieldByName(QStringLiteral("impressora")).setAsString(ComboBoxImpressoras->currentText());
    } else {
        q.fieldByName(QStringLiteral("utiliza_impressao_edoc")).setAsInteger(0);
        q.fieldByName(QStringLiteral("impressora")).clear();
    }
    // Written on both paths, so that a newly inserted row is tied to its user before the post.
    q.fieldByName(QStringLiteral("id_entidade")).setAsFloat(idEntidadePreferencias);
    q.post();
}

QString TF_eDoc::impressoraEdoc() const
{
    // Decides by what the widgets show now, which may not yet be posted to the preference row.
    return impressoraEdocEscolhida(CheckUtilizaImpressaoEdoc->isChecked(), ComboBoxImpressoras->currentIndex(), ComboBoxImpressoras->currentText());
}

// --- "Envia" and "Resolve"

void TF_eDoc::despachaComControle(const QString& avisoSemControle, void (TF_eDoc::*despacho)())
{
    // The date check and the control check come before the buttons are touched, so a refusal
    // leaves the form as it was.
    validarDataFaturamentoRomaneio();
    if (FSemControle) {
        ui::dialogs().warning(avisoSemControle);
        throw Abort();
    }
    habilitarBotoes(false, false);
    // Declared right after the buttons go off, so they come back even when the dispatched method
    // throws.
    db::ScopeExit reabilita{[this] { habilitarBotoes(true, false); }};
    (this->*despacho)();
}

void TF_eDoc::btnEnviaClick()
{
    despachaComControle(QStringLiteral("Atenção! \"Não poder ser efetuado o Envio do Documento Fiscal\"! Processo sem Controle."),
                        &TF_eDoc::enviarFacade);
}

void TF_eDoc::btnResolveClick()
{
    // Shares the checks and the button handling of the send; only the warning and the dispatched
    // method differ.
    despachaComControle(QStringLiteral("Atenção! \"Não poder ser efetuado o Evento de Resolver\"! Processo sem Controle."),
                        &TF_eDoc::resolverFacade);
}

// --- The coupons: the service manager's unit writes the coupon document with its two differences

void TF_eDoc::ajustaContextoCupons(ContextoCuponsEdoc& contexto) const { contexto.documentoGerenciadorServico = true; }

} // namespace kavro::edoc
