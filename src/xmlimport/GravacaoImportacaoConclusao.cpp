// The completion of the save, after the commit: the new invoice reopened in the workspace, its XML
// stored, the invoice closed by the close of inbound/fechamento (what the close asks of the editor,
// the editor answers), the recipient's confirmation of an NF-e, the report, the editor shown on the
// invoice and the import form closed.
#include "xmlimport/GravacaoImportacao.h"

#include "core/U_KAVRO_HistoricoManifesto.h"
#include "core/U_KAVRO_Sessao.h"
#include "edoc/motor/IFiscalComponents.h"
#include "inbound/fechamento/FechamentoNota.h"
#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "inbound/nota/ContextoEditorNota.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "platform/core/Exceptions.h"
#include "platform/db/FollowUps.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/IAreaTrabalhoNota.h"
#include "xmlimport/IDadosXml.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MotorImportacaoXml.h"

namespace kavro::xmlimport {

void GravacaoImportacao::conclui()
{
    const bool interativo = !inbound::vImportacaoMultiCTe;
    const QString numero = motor_.estado.NumeroNota;
    inbound::IAreaTrabalhoNota* area = inbound::areaTrabalhoNota();
    // 1
    if (area) {
        inbound::IEditorNotaImportacao& editor = area->editorNota();
        if (interativo && aguarde)
            aguarde(true);
        struct Esconde {
            const std::function<void(bool)>& aguarde;
            bool interativo;
            ~Esconde()
            {
                if (interativo && aguarde)
                    aguarde(false);
            }
        } esconde{aguarde, interativo};
        etapaAposGravacao("areaTrabalho", "abertura da nota na área de trabalho", [&] {
            editor.defineSequenceNotaEntradaImportacao(novaChave);
            area->abreListaNaNota(motor_.contexto.CodigoEmpresa, novaChave);
            editor.defineTabelaPrincipal(&area->notasEntrada());
        });
        etapaAposGravacao("arquivoXml", "armazenamento do XML", [&] { gravaArquivoXML(novaChave); });
        // The close of the rule room on the invoice of the list. A refused closing leaves the invoice
        // as the routine left it: an inconsistency, not a failure.
        try {
            // the editor reads as the new invoice, whichever it showed last (a closed one reads "Reabrir")
            editor.mostraSituacaoNotaImportada();
            inbound::FechamentoNota(area->notasEntrada(), editor.fechamentoNota()).b_conferir_notaClick();
        } catch (const db::FollowUpError&) {
            // the close committed, a step after it did not run: its message says which
            throw;
        } catch (...) {
            vImportadoComInconsistencia = true;
        }
    }
    // 2, 3
    if (interativo) {
        if (vImportadoComInconsistencia) {
            ui::dialogs().warning(QStringLiteral("Documento ") + numero + QStringLiteral(" - Importado com inconsistências!"), QStringLiteral("Atenção"));
        } else {
            if (motor_.contexto.nEspecie == QLatin1String("NFE"))
                etapaAposGravacao("manifestacao", "manifestação de confirmação da operação", [&] { manifestaConfirmacao(); });
            ui::dialogs().information(QStringLiteral("Documento ") + numero + QStringLiteral(" - Dados Importados com sucesso."),
                                      QStringLiteral("Informação"));
        }
    } else if (vImportadoComInconsistencia) {
        throw Error(QStringLiteral("Documento ") + numero + QStringLiteral(" - Multi CTe importado com inconsistências"));
    }
    // 4, 5
    if (area)
        etapaAposGravacao("editor", "abertura da nota no editor", [&] { area->editorNota().AlteraRegistro(area->notasEntrada()); });
    if (fechaFormulario)
        etapaAposGravacao("fechaFormulario", "fechamento do formulário de importação", [&] { fechaFormulario(); });
}

void GravacaoImportacao::manifestaConfirmacao()
{
    edoc::exigeComponentesFiscais();
    const QString chave = motor_.contexto.nChaveAcesso;
    if (core::confirmacaoManifestada(chave))
        return;
    const QString dataHora = core::dataHoraEventoServidor();
    inbound::IAreaTrabalhoNota* area = inbound::areaTrabalhoNota();
    const int empresa = area ? area->notasEntrada().fieldByName(QStringLiteral("codigo_empresa")).asInteger()
                             : int(motor_.contexto.CodigoEmpresa);
    const QString cnpj = area ? area->empresas().fieldByName(QStringLiteral("cnpj")).asString() : motor_.contexto.CNPJDestinatario;
    const auto componente = edoc::criarSpdNFe(empresa);
    const QString resposta = componente->EnviarManifestacaoDestinatario(1, chave, cnpj, QStringLiteral("Confirmação"), dataHora, 1,
                                                                        edoc::buscarFusoHorario(componente->UF()), QStringLiteral("91"));
    const core::TRetornoManager retorno = core::lerRetornoSefaz(resposta);
    if (retorno.situacao != QLatin1String("135")) {
        ui::dialogs().error(QStringLiteral("Chave de Acesso ") + chave + QStringLiteral(" não pode ser manifestada pelo seguinte motivo: ")
                            + retorno.descricaoSituacao + QLatin1Char('!'));
        throw Abort();
    }
    db::inTransaction(db::Database::named(QStringLiteral("Data_Base")),
                      [&] { core::gravaHistoricoManifesto(chave, QStringLiteral("1"), resposta); });
}

// ---------------------------------------------------------------------------------------------
// The end that leaves the invoice open (second generation)

void GravacaoImportacao::concluiDentroDaUnidade()
{
    // Inside the unit: a failure here takes the invoice and its XML back with it.
    gravaArquivoXML(novaChave);
    inbound::IAreaTrabalhoNota* area = inbound::areaTrabalhoNota();
    moverXML(area ? area->dadosXml() : F_Dados_XML_Novo().data());
    atualizaDadosCustoMedioUnitario(novaChave);
}

void GravacaoImportacao::concluiReabrindoAreaTrabalho()
{
    vImportadoComInconsistencia = false;
    if (aguarde)
        aguarde(true);
    struct Esconde {
        const std::function<void(bool)>& aguarde;
        ~Esconde()
        {
            if (aguarde)
                aguarde(false);
        }
    };
    {
        Esconde esconde{aguarde};
        etapaAposGravacao("areaTrabalho", "abertura da nota na área de trabalho", [&] { atualizaTelaNotaEntrada(novaChave); });
    }
    ui::dialogs().information(QStringLiteral("Documento ") + motor_.estado.NumeroNota + QStringLiteral(" - Dados Importados com sucesso."),
                              QStringLiteral("Informação"));
    // The editor on the list's current row, the new invoice, still open.
    if (inbound::IAreaTrabalhoNota* area = inbound::areaTrabalhoNota())
        etapaAposGravacao("editor", "abertura da nota no editor", [&] { area->B_AlteraClick(nullptr); });
    if (fechaFormulario)
        etapaAposGravacao("fechaFormulario", "fechamento do formulário de importação", [&] { fechaFormulario(); });
}

void GravacaoImportacao::atualizaTelaNotaEntrada(double sequencialNotaEntrada)
{
    vNotaGeradaImportacaoXML = true;
    inbound::IAreaTrabalhoNota* area = inbound::areaTrabalhoNota();
    if (!area)
        return;
    area->FormShow(nullptr);
    // The list on the one invoice, whatever its date, so that the editor opens on it.
    db::Query& empresas = area->empresas();
    const double empresa = empresas.active() && !empresas.isEmpty() && empresas.findField(QStringLiteral("codigo_empresa"))
                               ? empresas.fieldByName(QStringLiteral("codigo_empresa")).asFloat()
                               : motor_.contexto.CodigoEmpresa;
    area->abreListaNaNota(empresa > 0 ? empresa : motor_.contexto.CodigoEmpresa, sequencialNotaEntrada);
    inbound::IEditorNotaImportacao& editor = area->editorNota();
    db::Query& itens = editor.itensNotaEntrada();
    itens.close();
    itens.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(sequencialNotaEntrada);
    itens.open();
    editor.defineSolicitaBoletimOcorrencia(0);
    editor.defineSequenceNotaEntradaImportacao(sequencialNotaEntrada);
    db::Query& lista = area->notasEntrada();
    const int devolucao = lista.findField(QStringLiteral("DEVOLUCAO")) ? lista.fieldByName(QStringLiteral("DEVOLUCAO")).asInteger() : 0;
    editor.HabilitaFornecedorOuCliente(devolucao);
}

void GravacaoImportacao::restringeAreaTrabalhoEmpresaAtual(inbound::IAreaTrabalhoNota& area, double chave)
{
    // The browse form's companies narrowed to the session's company, its list reshown on it.
    db::Query& empresas = area.empresas();
    const QString lista = empresas.sql().join(QLatin1Char('\n'));
    empresas.close();
    empresas.sql().clear();
    empresas.sql() << QStringLiteral("SELECT X.* FROM (%1) X WHERE X.CODIGO_EMPRESA = :CODIGO_EMPRESA_ATUAL").arg(lista);
    empresas.paramByName(QStringLiteral("CODIGO_EMPRESA_ATUAL")).setAsFloat(core::empresaAtual().toDouble());
    empresas.open();
    area.FormShow(nullptr);
    const double empresa = !empresas.isEmpty() && empresas.findField(QStringLiteral("CODIGO_EMPRESA"))
                               ? empresas.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat()
                               : core::empresaAtual().toDouble();
    area.abreListaNaNota(empresa, chave);
}

void GravacaoImportacao::atualizaDadosCustoMedioUnitario(double sequencialNotaEntrada, const CustoItemImportado& custo)
{
    if (!motor_.estado.geraCustoMedio)
        return;
    inbound::IAreaTrabalhoNota* area = inbound::areaTrabalhoNota();
    if (!area)
        return;
    if (motor_.geracao().conclusaoDentroDaUnidade() && area->chamadaComoAreaTrabalho())
        restringeAreaTrabalhoEmpresaAtual(*area, sequencialNotaEntrada);
    inbound::IEditorNotaImportacao& editor = area->editorNota();
    db::Query& itens = editor.itensNotaEntrada();
    itens.close();
    itens.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(sequencialNotaEntrada);
    itens.open();
    editor.defineSolicitaBoletimOcorrencia(0);
    if (itens.isEmpty())
        return;
    // The unit value reads the invoice header from the list, on the new invoice.
    area->abreListaNaNota(motor_.contexto.CodigoEmpresa, sequencialNotaEntrada);
    // the editor saves each row through the item's save (its checks, the write), then the taxes and sums
    editor.gravaCustoItens(itens, &area->notasEntrada(),
                           custo ? std::function<void()>([&] { custo(itens, area->notasEntrada()); }) : std::function<void()>());
}

} // namespace kavro::xmlimport
