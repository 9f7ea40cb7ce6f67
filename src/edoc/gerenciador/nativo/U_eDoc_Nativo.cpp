/*
 * Sets up the native manager's form and runs its entry operations for NF-e and load lists. Each
 * entry opens its list first, because the company and the NF-e or NFC-e choice come from the
 * loaded rows; it then prepares the panels and the status box, and shows the form last. The global
 * pointer to the current manager is shared with the factory and with the voiding dialog's road, so
 * it is released only by the form it points to.
 */
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"

#include "edoc/gerenciador/dialogos/U_Inutilizacao_eDoc.h"
#include "edoc/motor/fluxos/FluxoInutilizacao.h"
#include "edoc/rotas/componente/ComponentesFiscais.h"
#include "edoc/cupons/ProgressoEdoc.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "edoc/gerenciador/quadro/CaixaModoEdoc.h"
#include "edoc/motor/ConsultasGerenciadorEdoc.h"
#include "edoc/motor/SqlGerenciadorEdoc.h"
#include "edoc/rotas/componente/ConfiguracaoGerenciadorEdoc.h"
#include "framework/widgets/FormControlHelpers.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "framework/widgets/AbasPelaPagina.h"
#include "framework/widgets/TitulosGrade.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSource.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/report/PrinterSettings.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QBoxLayout>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace kavro::edoc {

TF_eDoc_Nativo* F_eDoc_Nativo = nullptr;

namespace {

bool temLinhasNativo(const db::Query* q) { return q && q->active() && !q->isEmpty(); }

} // namespace

TF_eDoc_Nativo::TF_eDoc_Nativo(QWidget* parent) : TF_eDoc_Base(parent)
{
    setObjectName(QStringLiteral("F_eDoc_Nativo"));
    lblComponentes->setText(descricaoComponentesFiscais());
    cmbImpressoras = new QComboBox(PanelImpressoras);
    cmbImpressoras->setObjectName(QStringLiteral("cmbImpressoras"));
    PanelImpressoras->layout()->addWidget(cmbImpressoras);
    // activated fires only on the user's choice, so the selections made by FormCreate do not run
    // this handler.
    ui::connectGuarded(cmbImpressoras, &QComboBox::activated, this, [this] { cmbImpressorasCloseUp(); });
    ui::connectGuarded(btnReenviaEmail, &QPushButton::clicked, this, [this] { btnReenviaClick(); });
    ligaEnvio();
    ligaAcompanhamentos();
    ligaImpressao();
    ligaCancelamento();
    ligaRolagemMDFe();
    ligaDocumentos();
    // the voiding dialog voids through the component of the native manager shown
    instalaRotaInutilizacaoDoGerenciador([]() -> std::unique_ptr<IRotaInutilizacao> {
        return F_eDoc_Nativo ? F_eDoc_Nativo->rotaInutilizacaoNFe() : nullptr;
    });
}

TF_eDoc_Nativo::~TF_eDoc_Nativo()
{
    // A newer manager may already be in the global; only this form's own pointer is cleared, so
    // destroying an old form does not unset the new one.
    if (F_eDoc_Nativo == this)
        F_eDoc_Nativo = nullptr;
}

void TF_eDoc_Nativo::liberaReferenciaGlobal()
{
    if (F_eDoc_Nativo == this)
        F_eDoc_Nativo = nullptr;
}

// The false keeps this wrapper from freeing the form, which is still in use; the factory's wrapper
// takes the default, true.
std::unique_ptr<IImplementsEdoc> TF_eDoc_Nativo::interfaceEdoc() { return std::make_unique<GerenciadorEdocNativo>(this, false); }

void TF_eDoc_Nativo::FormCreate(QObject* Sender)
{
    TF_eDoc_Base::FormCreate(Sender);
    const QStringList impressoras = report::printerCatalog().printerNames();
    cmbImpressoras->clear();
    cmbImpressoras->addItems(impressoras);
    // A blank last entry lets the user choose no printer; without printers the box stays empty.
    if (!impressoras.isEmpty())
        cmbImpressoras->addItem(QString());
    cmbImpressoras->setCurrentIndex(-1);

    const ConfiguracaoConsultaNFe consulta = lerConfiguracaoConsultaNFe();
    FIntervaloConsultaSefaz = consulta.intervaloConsulta;
    FNumeroTentativas = consulta.numeroTentativas;

    FNomeImpressora = impressoraLembrada();
    cmbImpressoras->setCurrentIndex(-1);
    // An empty remembered name selects the blank entry. A name that is not in the list leaves the
    // box unselected, though FNomeImpressora keeps it.
    for (int i = 0; i < cmbImpressoras->count(); ++i)
        if (cmbImpressoras->itemText(i) == FNomeImpressora)
            cmbImpressoras->setCurrentIndex(i);
}

void TF_eDoc_Nativo::configurarConexaoServico()
{
    ParametrosServicoEdoc p;
    if (!Q_Parametros->isEmpty()) {
        const auto texto = [this](const char* campo) { return Q_Parametros->fieldByName(QLatin1String(campo)).asString(); };
        // Filled by position, so the order here must follow the fields of ParametrosServicoEdoc.
        // With no parameters row the service is still configured, with the defaults.
        p = {texto("edoc_host"), texto("edoc_porta"), texto("edoc_grupo"), texto("edoc_usuario"),
             texto("edoc_senha"), texto("edoc_delimitador"), texto("cnpj")};
    }
    servico.configura(p);
}

void TF_eDoc_Nativo::preparaCaixaStatusNFe()
{
    carregarModosNFe();
    // The first mode can be selected only after the modes are loaded.
    comboModo->setCurrentIndex(0);
    consultarStatusServicoNFe();
    GroupBoxMotivoContingencia->setVisible(emContingenciaNFe());
    // Without a component the label reads "Homologação", as it does for any environment other than
    // production.
    lblAmbiente->setText(spdNFe && spdNFe->Ambiente() == akProducao ? QStringLiteral("Produção") : QStringLiteral("Homologação"));
}

void TF_eDoc_Nativo::preparaCaixaStatusNFCe()
{
    carregarModosNFCe();
    comboModo->setCurrentIndex(0);
    exibirStatusNFCe();
    // The contingency reason is always hidden for an NFC-e, whatever the mode.
    GroupBoxMotivoContingencia->setVisible(false);
    lblAmbiente->setText(spdNFCe && spdNFCe->Ambiente() == akProducao ? QStringLiteral("Produção") : QStringLiteral("Homologação"));
}

TNFe TF_eDoc_Nativo::gerenciarNFe(int id_nota_fiscal)
{
    const bool importada = abreListaNFe(id_nota_fiscal);
    // An empty list only warns; the operation goes on, and the later checks decide whether the
    // form is shown.
    if (Q_NFe->isEmpty() && !importada)
        ui::dialogs().warning(QStringLiteral("Não foi encontrado nenhum documento eletrônico a ser gerenciado"));

    // Recomputed on each call from the current row; an empty list counts as NF-e. The NFC-e
    // component is made here because its company is known only once the row is loaded.
    FIs_NFCe = temLinhasNativo(Q_NFe.get()) && Q_NFe->fieldByName(QStringLiteral("IS_NFCE")).asInteger() == 1;
    if (FIs_NFCe)
        spdNFCe = criarSpdNFCe(Q_NFe->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger());

    reabreParametrosEmpresa(empresaAtual());
    reabreParametrosVendas();

    // An imported document takes its own path and returns early: it skips the own-document check
    // and panels, and gets the NF-e status box even when the row is marked as NFC-e.
    if (importada) {
        mostraDocumentoImportado();
        if (utilizaNFe()) {
            abrirParametros();
            VerificaVencimentoCertificado(QStringLiteral("nfe"));
            pnlVerificaCertificado->setVisible(true);
            Pnl_Impressao->setVisible(false);
            resize(width(), 531);
        }
        GroupBoxEdoc->setVisible(false);
        preparaCaixaStatusNFe();
        return exibeNFe();
    }
    // Returns the result without showing the form.
    if (!verificaNFePropria())
        return resultadoNFe();
    preparaPaineisNFePropria();
    verificaGuiaNotaEntrada();
    if (FIs_NFCe)
        preparaCaixaStatusNFCe();
    else
        preparaCaixaStatusNFe();
    return exibeNFe();
}

void TF_eDoc_Nativo::gerenciarRomaneio()
{
    // Clears IN-list key 14 on every way out, the early return and exceptions included, so this
    // selection does not remain for the next use.
    struct LimpaChaveRomaneio {
        ~LimpaChaveRomaneio()
        {
            // An exception leaving a destructor would end the program, so a failed cleanup is
            // handled here.
            try {
                core::limpaClausulaIn(14);
            } catch (...) {
                handleCurrentException();
            }
        }
    } limpaAoFim;

    if (!abreListaRomaneio())
        return;
    // A false answer skips only the status box; the trip checks and the form still follow.
    if (preparaPaineisRomaneio())
        preparaCaixaStatusNFe();
    // the trip of the load list's CT-e and its MDF-e
    verificarViagemRomaneio(v_sequencial_romaneio_selecionado);
    verificarMDFeViagem(v_sequencial_romaneio_selecionado, 0);
    exibeModal();
    // Runs after the modal form is closed, since exibeModal returns only then.
    editaListaAposExibir(*Q_Romaneio);
}

} // namespace kavro::edoc
