// The invoice editor's close and reopen ("&Fechar Nota" / "&Reabrir Nota"): the command's steps are
// FechamentoNota's; the editor answers what the command asks of it through IEditorFechamentoNota.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "inbound/fechamento/FechamentoNota.h"
#include "inbound/nota/EstadoTelaNota.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/ui/DialogService.h"

#include <QGroupBox>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::inbound {

namespace {

void reabreFechamentoNota(db::Query& q, const char* parametro, const QVariant& chave)
{
    if (q.sql().isEmpty())
        return;
    q.close();
    if (db::Param* p = q.findParam(QString::fromLatin1(parametro)))
        p->setValue(chave);
    q.open();
}

class EditorFechamentoNotaDetalhe final : public IEditorFechamentoNota {
public:
    explicit EditorFechamentoNotaDetalhe(TF_Nota_Entrada_Detalhe_Novo& e) : e_(e) {}

    QString captionConferirNota() const override { return e_.b_conferir_nota->text(); }
    void setTipo_Operacao(const QString& tipo) override { e_.Tipo_Operacao = tipo; }
    void setEnviaWebHooks(const QString& envia) override { e_.EnviaWebHooks = envia; }
    bool notaGeradaImportacaoXml() const override { return vNotaGeradaImportacaoXML; }
    double SequenceNotaEntradaImportacao() const override { return e_.SequenceNotaEntradaImportacao; }
    void setEncontrouDivergencia() override { e_.encontrouDivergencia = true; }
    int utilizaConsoleDivergencia() const override { return e_.usaConsoleDivergencia() ? 1 : 0; }
    bool boletimOcorrenciaVisivel() const override { return !e_.GroupBox6->isHidden(); }
    bool possuiBoletinsOcorrencia() const override { return e_.Q_BO.active() && !e_.Q_BO.isEmpty(); }
    bool regraFinanceiraVisivel() const override { return !e_.GRB_RegraFinanceira->isHidden(); }
    bool regraFinanceiraEscolhida() const override { return e_.cxDB_RegraFinanceira->itemIndex() >= 0; }
    void mostraTributacao() override { e_.atualizaGradesTributacao(); }
    void avaliaDivergencias() override { e_.Verifica_Divergencia(); }
    void Grava() override { e_.Grava(); }
    void reabreRecepcaoFisica() override
    {
        const QVariant chave = e_.MainTable->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value();
        reabreFechamentoNota(e_.Q_DivergenciaRecepcaoFisica, "P_SEQUENCIAL_NOTA_ENTRADA", chave);
        reabreFechamentoNota(e_.Q_DivergenciaRecepcaoFisicaDet, "p_sequencial_nota", chave);
    }
    void ativaDesativaTela(bool ativa) override { e_.ativaDesativaTela(ativa); }
    void verificaPropriedadeRural() override { e_.verificaPropriedadeRural(); }
    void atualizaPaginaAtiva() override
    {
        QWidget* pagina = e_.PageControl1->currentWidget();
        if (pagina == e_.TabSheetCusto) {
            const double chave = e_.MainTable->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat();
            for (const DatasetFilhoNota& filho : e_.datasetsFilhos())
                if (filho.dataset == &e_.Q_Titulo_Pagar ||
                    (filho.dataset == &e_.Q_Titulo_Compensacao && e_.tbsTituloReceber && !e_.tbsTituloReceber->isHidden()))
                    TF_Nota_Entrada_Detalhe_Novo::reabreDatasetFilho(filho, chave);
            e_.controlaBotoesTitulosPagar();
            e_.PageControl1Change(e_.PageControl1);
        } else if (pagina == e_.TabSheetConferencia) {
            e_.pgcConferenciaChange(e_.pgcConferencia);
        }
    }
    void habilitaBaixar(bool habilitado) override
    {
        e_.b_baixar->setEnabled(habilitado);
        e_.BaixarDivergncias1->setEnabled(habilitado);
    }
    void configuraConsultaSefaz() override { e_.configuraConsultaSefaz(); }
    void configuraPainelTransporte() override { e_.configuraPainelTransporte(); }

private:
    TF_Nota_Entrada_Detalhe_Novo& e_;
};

} // namespace

IEditorFechamentoNota& TF_Nota_Entrada_Detalhe_Novo::fechamentoNota()
{
    if (!fechamentoNota_)
        fechamentoNota_ = std::make_shared<EditorFechamentoNotaDetalhe>(*this);
    return *fechamentoNota_;
}

void TF_Nota_Entrada_Detalhe_Novo::b_conferir_notaClick(QObject* /*Sender*/) { conferirNota(); }

void TF_Nota_Entrada_Detalhe_Novo::conferirNota()
{
    if (!MainTable)
        return;
    try {
        // the divergence detail follows the command's own commit; inside a caller's unit, the caller's
        FechamentoNota comando(*MainTable, fechamentoNota());
        const bool fechamento = comando.fechamento();
        comando.b_conferir_notaClick([this] { mostraDetalheDivergenciaPendente(); });
        // inside a caller's unit (the save) the caller says what its commit kept
        db::Query& nota = *MainTable;
        if (!vNotaGeradaImportacaoXML && !nota.database().inTransaction())
            ui::dialogs().information(avisoComandoNota(fechamento, nota.fieldByName(QStringLiteral("NOTA_ENTRADA")).asString(),
                                                       nota.fieldByName(QStringLiteral("SITUACAO")).asString(),
                                                       nota.fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString()));
    } catch (...) {
        // a refused or failed command rolled back what the evaluation found
        if (!MainTable->database().inTransaction())
            detalheDivergenciaPendente = 0;
        throw;
    }
}

void TF_Nota_Entrada_Detalhe_Novo::mostraSituacaoNotaImportada()
{
    if (!MainTable)
        return;
    // the close reads its command as the situation of the invoice it runs on: until the editor shows
    // the new invoice, its buttons are those of the invoice it showed last (a closed one reads "Reabrir")
    ativaDesativaTela(!situacaoBloqueiaNota(MainTable->fieldByName(QStringLiteral("SITUACAO")).asString()));
}

} // namespace kavro::inbound
