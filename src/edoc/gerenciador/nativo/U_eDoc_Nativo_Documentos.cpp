// TF_eDoc_Nativo: the e-mail of documents through the components, "Reenvia", the parameters' opening
// (the selection and the tab set-up are the frame's, U_eDoc_Base_Documentos.cpp).
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"

#include "banking/boletos/IImpressaoBoleto.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Planilha.h"
#include "edoc/gerenciador/dialogos/U_eDocObservacao.h"
#include "edoc/motor/ConsultasGerenciadorEdoc.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/motor/SqlGerenciadorEdoc.h"
#include "edoc/papeis/EmailDocumentosEdoc.h"
#include "framework/report/ModeloGrade.h"
#include "framework/widgets/FormFactory.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSource.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"
#include "printing/IImpressaoDocumentos.h"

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
// --- The selection

// --- E-mail

EmailDocumentosEdoc TF_eDoc_Nativo::emailDocumentos()
{
    // Each call builds a new object from the components and Caminho_RTM as they stand, so a path
    // changed by Q_ParametrosAfterOpen reaches the next e-mail. The methods below use it as a
    // temporary that ends with the statement, so nothing it holds carries over from one e-mail to
    // the next.
    return EmailDocumentosEdoc(
        spdNFe.get(), spdCTe.get(), Caminho_RTM, progresso(),
        [this] { habilitarBotoes(true, false); });
}

void TF_eDoc_Nativo::enviarEmailNFe(const QString& chave_acesso, double id_nota, double id_entidade, const QString& numero_documento,
                                    const QString& nome_destinatario, int codigo_empresa, const QStringList& xml, bool log)
{
    emailDocumentos().enviarEmailNFe(chave_acesso, id_nota, id_entidade, numero_documento, nome_destinatario, codigo_empresa, xml, log);
}

void TF_eDoc_Nativo::enviarEmailCTe(const QString& chave_acesso, double id_cte, double id_entidade, const QString& numero_documento,
                                    const QString& nome, int codigo_empresa, const QStringList& xml, bool log)
{
    emailDocumentos().enviarEmailCTe(chave_acesso, id_cte, id_entidade, numero_documento, nome, codigo_empresa, xml, log);
}

void TF_eDoc_Nativo::gerenciaReenvioemails(db::Query& selecao, bool pEnviandoAposAutorizacao)
{
    // The NF-e road's e-mail callback, set in contextoRotaNFe, comes here with true.
    emailDocumentos().gerenciaReenvioemails(selecao, pEnviandoAposAutorizacao);
}

void TF_eDoc_Nativo::gerenciaReenvioEmailsCte(db::Query& selecao, bool pEnviandoAposAutorizacao)
{
    // The e-mail step of passosCTeGerenciador comes here with true.
    emailDocumentos().gerenciaReenvioEmailsCte(selecao, pEnviandoAposAutorizacao);
}

void TF_eDoc_Nativo::btnReenviaClick()
{
    reenviarEmailFacade();
    // Asks whether the romaneio tab is visible, not whether it is the current one.
    if (PageControl1->isTabVisible(PageControl1->indexOf(TabSheetRomaneio))) {
        // Taken after the resend and shared by both follow-ups, so the carrier's e-mail and the
        // shipping file work on one selection.
        db::Query* selecao = selecionarNFe();
        acompanhamentosEdoc().EnviarEmailTransportadora(*selecao);
        acompanhamentosEdoc().enviarArquivoExpedicaoClientes(*selecao);
    }
}

void TF_eDoc_Nativo::Q_ParametrosAfterOpen(db::Query& q)
{
    // With no row, both paths keep the values of the previous opening.
    if (q.isEmpty())
        return;
    Caminho_Logo = q.fieldByName(QStringLiteral("arquivo_logo")).asString();
    Caminho_RTM = q.fieldByName(QStringLiteral("arquivo_rtm")).asString();
    // A path in arquivo_rtm wins; the component's default is a fallback for a blank field. With a
    // blank field and no component, Caminho_RTM stays empty.
    if (Caminho_RTM.isEmpty() && spdNFe)
        Caminho_RTM = caminhoRtmPadrao(*spdNFe);
}

} // namespace kavro::edoc
