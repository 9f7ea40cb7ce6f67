/*
 * Prints or previews the documents listed by one query, ppQ_Reports, which the show reopens and
 * the print walks again row by row. Both buttons lead to executa, which checks the choice, the
 * authorisation and the opening manager before anything prints. It then runs the contract and
 * declaration models one row at a time through executaModelo and leaves freight letters and
 * fuelling to the manager. FormShow has to run before a print, because it opens the query and sets
 * Software. Model failures are gathered as text and shown together at the end, while an Abort
 * stops the whole run.
 */
#include "printing/U_eDocImpressaoDocumentos.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "framework/widgets/FormFactory.h"
#include "printing/IRelatoriosArmazenados.h"
#include "printing/ImprimeDocumentoCTe.h"
#include "printing/ModeloDocumento.h"
#include "printing/ModeloDocumentoDados.h"
#include "printing/ModeloDocumentoOffice.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/office/OfficeSuite.h"
#include "platform/report/PrinterSettings.h"
#include "platform/ui/DialogService.h"

#include "ui_U_eDocImpressaoDocumentos.h"

#include <QCheckBox>
#include <QToolButton>

namespace kavro::printing {

TF_eDocImpressaoDocumentos* F_eDocImpressaoDocumentos = nullptr;

namespace {

const QString kInformeTipo = QStringLiteral("É Necessário Informar um Tipo de Documento!");
const QString kSoftwareLibreOffice = QStringLiteral("LIBREOFFICE");
const QString kSoftwareDesktop = QStringLiteral("DESKTOP");
const QString kSoftwareNenhum = QStringLiteral("NENHUM");

QString textoCTe(const db::Query& q) { return q.findField(QStringLiteral("NUMERO_DOCUMENTO"))->asString(); }

} // namespace

TF_eDocImpressaoDocumentos::TF_eDocImpressaoDocumentos(QWidget* parent)
    : framework::TF_Print_Form5(parent), ui_(std::make_unique<Ui::TF_eDocImpressaoDocumentos>())
{
    setObjectName(QStringLiteral("F_eDocImpressaoDocumentos"));
    setWindowTitle(QStringLiteral("Impressão de Documentos"));
    ui_->setupUi(clientArea());
    chkCartaFrete = ui_->chkCartaFrete;
    chkAbastecimento = ui_->chkAbastecimento;
    chkContrato = ui_->chkContrato;
    chkDeclaracao = ui_->chkDeclaracao;
    ppQ_Reports.setObjectName(QStringLiteral("ppQ_Reports"));
    preparaListaDocumentosCTe(ppQ_Reports);
}

TF_eDocImpressaoDocumentos::~TF_eDocImpressaoDocumentos()
{
    // The global is cleared when it points to this very form, so destroying another instance does
    // not drop a pointer still in use.
    if (F_eDocImpressaoDocumentos == this)
        F_eDocImpressaoDocumentos = nullptr;
}

void TF_eDocImpressaoDocumentos::FormShow(QObject* Sender)
{
    framework::TF_Print_Form5::FormShow(Sender);
    // Closing first forces a new read, since the documents selected may differ from those of the
    // previous show.
    ppQ_Reports.close();
    ppQ_Reports.open();
    // A kind without a row stays disabled and unticked, so it cannot be chosen for printing.
    for (QCheckBox* c : {chkCartaFrete, chkAbastecimento, chkContrato, chkDeclaracao}) {
        c->setEnabled(false);
        c->setChecked(false);
    }
    for (ppQ_Reports.first(); !ppQ_Reports.eof(); ppQ_Reports.next()) {
        const QString tipo = ppQ_Reports.fieldByName(QStringLiteral("TIPO")).asString();
        QCheckBox* caixa = tipo == QLatin1String("CO")   ? chkContrato
                           : tipo == QLatin1String("DE") ? chkDeclaracao
                           : tipo == QLatin1String("CA") ? chkCartaFrete
                           : tipo == QLatin1String("AB") ? chkAbastecimento
                                                         : nullptr;
        if (caixa) {
            caixa->setEnabled(true);
            caixa->setChecked(true);
        }
    }
    ppQ_Reports.first();
    const office::OfficeSuite& programa = office::officeSuite();
    // The stronger ability is tested first: a program that converts and prints gives LIBREOFFICE,
    // one that can just open files gives DESKTOP. executa accepts DESKTOP for a preview but not
    // for a print.
    Software = programa.canConvertAndPrint() ? kSoftwareLibreOffice : programa.canOpen() ? kSoftwareDesktop : kSoftwareNenhum;
}

// Both handlers decide by the sender and not by their own name: B_Imprime prints, and any other
// sender previews.
void TF_eDocImpressaoDocumentos::B_VisualizaClick(QObject* Sender) { executa(Sender == B_Imprime); }

void TF_eDocImpressaoDocumentos::B_ImprimeClick(QObject* Sender) { executa(Sender == B_Imprime); }

void TF_eDocImpressaoDocumentos::executa(bool imprimir)
{
    const bool contrato = chkContrato->isChecked();
    const bool declaracao = chkDeclaracao->isChecked();
    const bool cartaFrete = chkCartaFrete->isChecked();
    const bool abastecimento = chkAbastecimento->isChecked();
    if (!contrato && !declaracao && !cartaFrete && !abastecimento) {
        ui::dialogs().warning(kInformeTipo);
        throw Abort();
    }
    // This walk covers every row, also those whose kind is not ticked, so one CT-e that is not
    // authorised stops the run before the first document goes out.
    for (ppQ_Reports.first(); !ppQ_Reports.eof(); ppQ_Reports.next()) {
        if (cteNaoAutorizado(ppQ_Reports.fieldByName(QStringLiteral("SITUACAO")).asString(),
                             ppQ_Reports.fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger())) {
            ui::dialogs().warning(mensagemCTeNaoAutorizado(textoCTe(ppQ_Reports)));
            throw Abort();
        }
    }
    if ((cartaFrete || abastecimento) && !gerenciador_)
        throw Error(QStringLiteral("O gerenciador de documentos que abriu esta tela não foi informado."));

    QStringList falhas;
    if (contrato || declaracao) {
        cont = 0;
        // Printing needs LIBREOFFICE, while a preview is refused just for NENHUM. With DESKTOP,
        // imprimir true ends here in an Abort and imprimir false goes on.
        if (imprimir ? Software != kSoftwareLibreOffice : Software == kSoftwareNenhum) {
            ui::dialogs().error(kSemSoftware, kTituloAdvertencia);
            throw Abort();
        }
        for (ppQ_Reports.first(); !ppQ_Reports.eof(); ppQ_Reports.next()) {
            const QString tipo = ppQ_Reports.fieldByName(QStringLiteral("TIPO")).asString();
            // Rows of type CA and AB are passed over here, because the manager prints those kinds
            // after the loop.
            if (!(tipo == QLatin1String("CO") && contrato) && !(tipo == QLatin1String("DE") && declaracao))
                continue;
            const QString cte = textoCTe(ppQ_Reports);
            try {
                // The key is emptied before the insert so that it holds this row's CT-e alone;
                // otherwise the model's queries would also read the CT-e of earlier rows. This
                // must come before executaModelo, and a failure here ends the run. The count rises
                // once the key is set, so a model that fails later is still counted.
                core::limpaClausulaIn(kChaveCTeImpresso);
                core::insereClausulaIn(kChaveCTeImpresso, ppQ_Reports.fieldByName(QStringLiteral("ID_CTE")).asFloat());
                ++cont;
            } catch (const Error&) {
                ui::dialogs().error(kProblemasModelo, kTituloAdvertencia);
                throw Abort();
            }
            Modelo modelo;
            modelo.id = ppQ_Reports.fieldByName(QStringLiteral("ID_MODELO_DOCUMENTO")).asFloat();
            modelo.descricao = ppQ_Reports.fieldByName(QStringLiteral("DESCRICAO_MODELO")).asString();
            modelo.tipo = ppQ_Reports.fieldByName(QStringLiteral("TIPO_DOCUMENTO")).asString();
            modelo.nomeArquivo = ppQ_Reports.fieldByName(QStringLiteral("NOME_ARQUIVO_MODELO")).asString();
            modelo.conteudo = ppQ_Reports.fieldByName(QStringLiteral("MODELO")).asBytes();
            executaModelo(modelo, ppQ_Reports.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString(), cte, imprimir, falhas);
        }
    }
    if (cartaFrete)
        gerenciador_->imprimeCartaFrete(imprimir);
    if (abastecimento)
        gerenciador_->previewAbastecimentoViagem(imprimir);
    // The list holds failures of contract and declaration models; the manager's documents have
    // already been handled by now. With one failure or more, the closing message is left out.
    if (!falhas.isEmpty()) {
        ui::dialogs().error(mensagemFalhas(falhas, imprimir), kTituloAdvertencia);
        return;
    }
    ui::dialogs().information(kProcessoConcluido, kTituloAviso);
}

void TF_eDocImpressaoDocumentos::executaModelo(const Modelo& modelo, const QString& nomeArquivo, const QString& cte,
                                               bool imprimir, QStringList& falhas)
{
    // The key is a double, and the cast writes it as a whole number: 1234567 passed as a double
    // would read 1.23457e+06.
    const QString quem = QStringLiteral("CT-e %1, modelo %2 - %3").arg(cte).arg(qlonglong(modelo.id)).arg(modelo.descricao);
    try {
        // the models of this form read their CT-e from the IN-list: no parameter is typed or assigned
        ComponentesModelo componentes(this, leConsultasDados(modelo.id), QStringLiteral("RBspd_"));
        if (modelo.relatorio()) {
            // Without a registered report executor the model is noted as a failure and the run
            // goes on with the next row.
            if (!framework::FormFactory<IExecutorRelatorio>::isSet()) {
                falhas << quem + QStringLiteral(": relatório armazenado (tipo \"R\"), que esta versão ainda não imprime");
                return;
            }
            // Each main query is opened before its details, and all of this happens before the
            // executor receives the data sources.
            for (db::Query* q : componentes.consultasPrincipais()) {
                componentes.abre(*q);
                componentes.abreDetalhes(*q);
            }
            const DefinicaoArmazenada definicao{modelo.descricao, QString::fromUtf8(modelo.conteudo), {}};
            auto executor = framework::FormFactory<IExecutorRelatorio>::create(this);
            if (imprimir)
                executor->Imprime(definicao, componentes.fontesRelatorio());
            else
                executor->Visualiza(definicao, componentes.fontesRelatorio());
            return;
        }
        // Models that are not stored reports become files first, which are then printed or shown.
        // Each failure text that comes back gets the CT-e and model in front, so the final list
        // tells which row it belongs to.
        const QStringList documentos = geraDocumentos(modelo, componentes, nomeArquivo, true);
        const QStringList deste = imprimir ? imprimeDocumentos(documentos, report::CurrentPrinter::printerName(), 1)
                                           : visualizaDocumentos(documentos);
        for (const QString& f : deste)
            falhas << quem + QStringLiteral(": ") + f;
    } catch (const Abort&) {
        // An Abort passes on to executa's caller and ends the batch, whereas an Error is added to
        // the failures and the next row still runs.
        throw;
    } catch (const Error& e) {
        falhas << quem + QStringLiteral(": ") + e.message();
    }
}

} // namespace kavro::printing
