// TF_eDoc_Base: "Certificados", the undo button and the undo of invoicing over a selection, the
// company's own shipments and the NF-e's financial documents.
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"

#include "core/U_KAVRO_Consultas.h"
#include "edoc/acompanhamentos/DocumentosEdoc.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "printing/ICertificadoSanitario.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QDialog>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>

namespace kavro::edoc {

namespace {

// Runs the invoicing-side actions of the manager: inspection certificates, the NF-e's financial
// documents and the undo of invoicing. They work on the dataset that selecionarNFe() returns, and
// the certificate and undo actions check that selection before they touch a row. The undo then
// walks the current list, handles the rows whose sel is 1, and restores the buttons and the
// selection whether it succeeds or throws. Numeric columns are read through a helper that gives 0
// when the column is absent or null.
double numeroDocumentos2(const db::Query& q, const char* nome)
{
    const db::Field* f = q.findField(QLatin1String(nome));
    return f && !f->isNull() ? f->asFloat() : 0;
}

} // namespace

void TF_eDoc_Base::criaBotaoDesfazer()
{
    // The tab page is the button's Qt parent and so deletes it; if the page has no layout, the
    // button exists but nothing positions it.
    btnDesfazer = new QPushButton(QStringLiteral("Desfazer Faturamento"), TabSheetRomaneio);
    btnDesfazer->setObjectName(QStringLiteral("btnDesfazer"));
    if (TabSheetRomaneio->layout())
        TabSheetRomaneio->layout()->addWidget(btnDesfazer);
}

// Not a pure test: PM, PA and PG run processarPlugBoleto() as a side effect and still answer
// false. SM alone gives true, and any other code gives false with nothing done.
bool TF_eDoc_Base::remessaDocumentosPropria(IAcompanhamentosEdoc& a)
{
    const QString tipo = a.tipoRemessaDocumentos();
    if (tipo == QLatin1String("PM") || tipo == QLatin1String("PA") || tipo == QLatin1String("PG")) {
        a.processarPlugBoleto();
        return false;
    }
    return tipo == QLatin1String("SM");
}

void TF_eDoc_Base::documentosFinanceirosNFe(IAcompanhamentosEdoc& a, bool devolucaoPeloParametro)
{
    ContextoDocumentosEdoc c;
    c.dono = this;
    c.selecionarNFe = [this] { return selecionarNFe(); };
    c.acompanhamentos = &a;
    // The document is moved into the handler, so it can be consumed once; with no handler set it
    // is dropped without a message.
    c.saida = [this](report::Document documento, bool naImpressora) {
        if (saidaConferencia)
            saidaConferencia(std::move(documento), naImpressora);
    };
    c.devolucaoPeloParametro = devolucaoPeloParametro;
    c.gerenciadorBoleto = [this] { return gerenciadorBoleto(); };
    DocumentosEdoc documentos(std::move(c));
    try {
        documentos.documentosFinanceiros();
    } catch (...) {
        // The SQL text is copied back on the failing path too, so the member describes the latest
        // attempt even when the exception goes on to the caller.
        sql_impressao_duplicata = documentos.sqlImpressaoDuplicata;
        throw;
    }
    sql_impressao_duplicata = documentos.sqlImpressaoDuplicata;
}

void TF_eDoc_Base::BtnCertificadosClick()
{
    db::Query* selecao = selecionarNFe();
    verificaSelecaoAutorizada(*selecao);
    selecao = selecionarNFe();
    for (selecao->first(); !selecao->eof(); selecao->next()) {
        printing::NotaCertificado nota;
        nota.idNotaFiscal = numeroDocumentos2(*selecao, "id_nota_fiscal");
        nota.codigoEmpresa = numeroDocumentos2(*selecao, "codigo_empresa");
        nota.nomeEmpresa = selecao->fieldByName(QStringLiteral("nome_empresa")).asString();
        nota.cidade = selecao->fieldByName(QStringLiteral("cidade")).asString();
        const std::unique_ptr<db::Params> saida =
            core::buscaRegistro("kavro_mat.nota_saida", "sequencial_nota_saida, nota_saida", "id_nota_fiscal", "", nota.idNotaFiscal);
        // Without an outbound record the two numbers keep the defaults of NotaCertificado, and the
        // certificate is still requested for the note.
        if (saida) {
            nota.sequencialNotaSaida = saida->paramByName(QStringLiteral("sequencial_nota_saida")).value().toDouble();
            nota.notaSaida = saida->paramByName(QStringLiteral("nota_saida")).value().toDouble();
        }
        printing::criaCertificadoInspecao()->certificadoInspecao(nota);
    }
}

void TF_eDoc_Base::desfazerFaturamentoSelecao(IAcompanhamentosEdoc& a, bool verificaRemessaFechada)
{
    db::Query* selecao = selecionarNFe();
    verificaSelecaoFaturamento(*selecao);
    // A closed or empty load list counts as 0 redeliveries; otherwise the figure comes from the
    // row the cursor is on.
    const int qtdeReentrega = Q_Romaneio->active() && !Q_Romaneio->isEmpty() ? int(numeroDocumentos2(*Q_Romaneio, "QTDE_REENTREGA")) : 0;
    confirmaDesfazerFaturamento(qtdeReentrega, V_QtdeReentradaSelecionado);
    habilitarBotoes(false, false);
    db::Query* lista = datasetAtual();
    const auto posta = [&a](const QString& id, const QString& operacao) { a.enviarReclassificacaoWebhook(id, operacao); };
    try {
        // The first row that throws ends the walk, and the rows before it have already been
        // processed by then.
        if (lista)
            for (lista->first(); !lista->eof(); lista->next())
                if (lista->fieldByName(QStringLiteral("sel")).asInteger() == 1)
                    desfazerFaturamentoLinha(linhaDesfazerFaturamento(*lista), posta, verificaRemessaFechada);
    } catch (...) {
        // The screen is made usable and the selection restored before the rethrow, because the
        // lines after the block are not reached on failure.
        habilitarBotoes(true, false);
        reselecionarNFe(*selecionarNFe());
        throw;
    }
    ui::dialogs().information(QStringLiteral("Processamento Concluído!"));
    reselecionarNFe(*selecionarNFe());
    habilitarBotoes(true, false);
}

} // namespace kavro::edoc
