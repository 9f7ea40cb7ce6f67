// The native manager's own part of the NFS-e tab (the tab itself is the frame's, U_eDoc_NFSe.cpp): the
// recording of a cancelled NFS-e, the XML export, print and preview of NFS-e through the service.
#include "edoc/U_eDoc_Nativo.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Sistema.h"
#include "edoc/DocumentoNFSe.h"
#include "edoc/EmailDocumentosEdoc.h"
#include "edoc/ImpressaoDocumentosEdoc.h"
#include "edoc/RelatorioConferenciaNFSe.h"
#include "edoc/SelecaoGerenciadorEdoc.h"
#include "edoc/U_eDocSetaChaveNFSe.h"
#include "framework/FramedForm.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTableView>

namespace kavro::edoc {

// Passes on the document id, the protocol, the date and the recipient's XML; the recording itself
// is left to setarSituacaoNFeCancelada.
void TF_eDoc_Nativo::nfseCancelada(const core::TRetornoManager& r)
{
    setarSituacaoNFeCancelada(r.id_documento, r.protocoloCancelamento, r.dataCancelamento, r.xmlDestinatario);
}

// The export identifies the note by emission date and number, not by id, so both are read from the
// database first. A note that is not found raises an error before the service is called.
void TF_eDoc_Nativo::exportarXmlNFSe(const QString& caminho, double id_nota_fiscal)
{
    exibirLog(QStringLiteral("Recuperando XML"), Qt::black);
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT data_emissao, numero_documento FROM KAVRO_NFE.NOTA_FISCAL WHERE id_nota_fiscal = :id_nota_fiscal";
    q.paramByName(QStringLiteral("id_nota_fiscal")).setAsFloat(id_nota_fiscal);
    q.open();
    // The cast to an integer keeps the id readable in the message: 1234567 is written in plain
    // digits, where a double could come out in exponent form.
    if (q.isEmpty())
        throw Error(QStringLiteral("NFS-e %1 não encontrada.").arg(qint64(id_nota_fiscal)));
    // Qualified so that the free function of the same name is called and not this member.
    edoc::exportarXmlNFSe(servico, empresaNFSe(), q.fieldByName(QStringLiteral("data_emissao")).asDate(),
                          q.fieldByName(QStringLiteral("numero_documento")).asString(), caminho);
}

// Takes one of two roads: download the PDFs and print them joined, or have the service print note
// by note. Notes that are not authorized go to the conference key list on the first road and to
// the refused numbers on the second.
void TF_eDoc_Nativo::imprimeNFSe(db::Query& selecao)
{
    const EmpresaNFSe empresa = empresaNFSe();
    // Cleared before the walk, so that the key holds the notes of this run and none from an
    // earlier one.
    core::limpaClausulaIn(kChaveConferenciaEdoc);
    if (selecao.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"));
        throw Abort();
    }
    selecao.first();
    // The first row decides the road for the whole selection; the flag of the later rows is not
    // read.
    const bool estradaPdf = selecao.fieldByName(QStringLiteral("imprime_documento_pdf")).asInteger() != 0;
    QStringList recusadas, pdfs;
    int impressas = 0;
    const QString pasta = estradaPdf ? buscarPastaTemporaria() : QString();
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const QString numero = selecao.fieldByName(QStringLiteral("numero_documento")).asString();
        const QString serie = selecao.fieldByName(QStringLiteral("serie")).asString();
        const QString chave = selecao.fieldByName(QStringLiteral("chave_acesso")).asString();
        // Situation A passes with any form of emission, and a form other than 1 passes in any
        // situation. So A with 1 and C with 2 are printed, while C with 1 is not.
        const bool autorizada = selecao.fieldByName(QStringLiteral("situacao")).asString() == QLatin1String("A")
                             || selecao.fieldByName(QStringLiteral("forma_emissao")).asInteger() != 1;
        if (!autorizada) {
            if (estradaPdf)
                core::insereClausulaIn(kChaveConferenciaEdoc, selecao.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat());
            else
                recusadas << numero;
            continue;
        }
        if (estradaPdf) {
            pdfs << baixarPdfNFSe(servico, empresa, numero, serie, chave, pasta);
        } else {
            imprimirNFSeServico(servico, empresa, numero, serie, chave, QString());
            ++impressas;
        }
    }
    // Printing waits for the end of the walk: a download that raises leaves the method before any
    // of the PDFs is printed.
    if (!pdfs.isEmpty()) {
        core::imprimeArquivo(uneDocumentosEdoc(pdfs, QStringLiteral("Danfe")));
        impressas = int(pdfs.size());
    }
    mostraResultadoImpressao({recusadas, impressas > 0});
}

// Opens the joined PDFs of the authorized notes first and then one conference document for the
// others, which are gathered under the key during the walk.
void TF_eDoc_Nativo::previewNFSe()
{
    habilitarBotoes(false, false);
    db::ScopeExit reabilita{[this] { habilitarBotoes(true, false); }};
    const EmpresaNFSe empresa = empresaNFSe();
    core::limpaClausulaIn(kChaveConferenciaEdoc);
    db::Query& selecao = *selecionarNFe();
    // Only the warning is given and the method goes on; with no rows the walk adds neither a PDF
    // nor a key entry.
    if (selecao.isEmpty())
        ui::dialogs().warning(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"));
    QStringList pdfs;
    try {
        const QString pasta = buscarPastaTemporaria();
        for (selecao.first(); !selecao.eof(); selecao.next()) {
            // The exact opposite of the test for authorized notes in imprimeNFSe, so both methods
            // split a selection in the same way.
            const bool conferencia = selecao.fieldByName(QStringLiteral("situacao")).asString() != QLatin1String("A")
                                  && selecao.fieldByName(QStringLiteral("forma_emissao")).asInteger() == 1;
            if (conferencia) {
                core::insereClausulaIn(kChaveConferenciaEdoc, selecao.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat());
                continue;
            }
            pdfs << baixarPdfNFSe(servico, empresa, selecao.fieldByName(QStringLiteral("numero_documento")).asString(),
                                  selecao.fieldByName(QStringLiteral("serie")).asString(),
                                  selecao.fieldByName(QStringLiteral("chave_acesso")).asString(), pasta);
        }
        // Stands inside the try after the walk: when a download fails, the PDFs already fetched
        // are not opened.
        if (!pdfs.isEmpty())
            core::abreArquivo(uneDocumentosEdoc(pdfs, QStringLiteral("Danfe")));
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // a failed download ends the walk; the conference copy still follows
        exibirLog(exceptionMessage(e), Qt::red);
    }
    // RelatorioNFSe: the conference copy of the NFS-e of key 5
    selecao.last();
    // Tells the situation of the last selected note, as the cursor was just moved there; the
    // emptiness test keeps the field from being read without a row.
    const bool cancelada = !selecao.isEmpty() && selecao.fieldByName(QStringLiteral("situacao")).asString() == QLatin1String("C");
    db::Query base(QStringLiteral("Data_Base"));
    ConferenciaNFSe c = documentoConferenciaNFSe(base.database(), core::logotipoEmpresa(), kChaveConferenciaEdoc);
    // Leaves when no note was gathered for the conference, which is the normal end when all of
    // them had a PDF.
    if (c.notas == 0)
        return;
    // The cursor is still on the last note. Situation C with the flag at 0 warns and aborts; with
    // the flag at 1 the conference copy is shown.
    if (cancelada && selecao.fieldByName(QStringLiteral("nfe_tarja_cancelada")).asInteger() == 0) {
        ui::dialogs().warning(QStringLiteral("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!"));
        throw Abort();
    }
    // The output is an optional callback. The document is moved into it, so c.documento must not
    // be used afterwards.
    if (saidaConferencia)
        saidaConferencia(std::move(c.documento), false);
}

} // namespace kavro::edoc
