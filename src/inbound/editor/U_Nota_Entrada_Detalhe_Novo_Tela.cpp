// The invoice editor's screen state: which controls are editable in which situation of the
// invoice, the lock of an invoice waiting for analysis, and the refresh of a tab when it is opened.
// The form reads its controls and datasets, asks the rules (EstadoTelaNota, TrocaAbaNota) and
// applies what they answer; the generation blocks are GeracoesNotaEntrada's.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include "core/U_KAVRO_Consultas.h"
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editor/AplicaAcoesTela.h"
#include "inbound/nota/EstadoTelaNota.h"
#include "inbound/nota/GeracoesNotaEntrada.h"
#include "inbound/nota/TrocaAbaNota.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace kavro::inbound {

namespace {

// The control's own enabled state, as the form set it (a disabled parent does not count).
bool habilitadoTelaNota(const QWidget* w)
{
    return w && !w->testAttribute(Qt::WA_ForceDisabled);
}

// The control's own visibility (a hidden tab page does not count).
bool visivelTelaNota(const QWidget* w)
{
    return w && !w->isHidden();
}

// The page's tab is shown in its page control.
bool abaVisivelTelaNota(QWidget* pagina)
{
    for (QWidget* p = pagina ? pagina->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* abas = qobject_cast<QTabWidget*>(p)) {
            const int i = abas->indexOf(pagina);
            return i >= 0 && abas->isTabVisible(i);
        }
    return false;
}

// Reads a dataset again with the values of the parameters it has; a dataset whose SQL its tab has
// not given yet is left alone.
void reabreConsultaTelaNota(db::Query& q, std::initializer_list<std::pair<const char*, QVariant>> valores)
{
    if (q.sql().isEmpty())
        return;
    q.close();
    for (const auto& [nome, valor] : valores)
        if (db::Param* p = q.findParam(QString::fromLatin1(nome)))
            p->setValue(valor);
    q.open();
}

db::DatasetModel* modeloGradeTelaNota(QAbstractItemView* grade)
{
    return grade ? qobject_cast<db::DatasetModel*>(grade->model()) : nullptr;
}

// Shows or hides the grid's column of a field, when the grid shows that field.
void colunaVisivelTelaNota(framework::TDBGrid* grade, const QString& campo, bool visivel)
{
    if (db::DatasetModel* m = modeloGradeTelaNota(grade)) {
        const int c = m->columnOfField(campo);
        if (c >= 0)
            grade->setColumnHidden(c, !visivel);
    }
}

// utiliza_console_divergencia of the browse form's parameters of the company.
int consoleDivergenciaTelaNota(TF_Nota_Entrada_Novo* browse)
{
    if (!browse || !browse->Q_NotaEntradaParametro.active() || browse->Q_NotaEntradaParametro.isEmpty())
        return 0;
    const db::Field* f = browse->Q_NotaEntradaParametro.findField(QStringLiteral("UTILIZA_CONSOLE_DIVERGENCIA"));
    return f ? f->asInteger() : 0;
}

} // namespace

QStringList TF_Nota_Entrada_Detalhe_Novo::aplicaAcoesNaTela(const std::vector<AcaoTela>& acoes)
{
    const std::pair<QString, QWidget*> outrosNomes[] = {{QStringLiteral("DBEdit4"), DBEdit4}, {QStringLiteral("DBEdit10"), DBEdit10}};
    AcoesTela resolvidas = acoes;
    for (AcaoTela& a : resolvidas)
        for (const auto& [nome, controle] : outrosNomes)
            if (a.controle == nome && controle)
                a.controle = controle->objectName();
    return aplicaAcoesTela(this, resolvidas);
}

void TF_Nota_Entrada_Detalhe_Novo::ativaDesativaTela(bool status)
{
    if (!MainTable)
        return;
    EntradaAtivaDesativaTela e;
    e.status = status;
    e.situacao = MainTable->fieldByName("SITUACAO").asString();
    e.creditoIcmsAtivoPermanente = v_credito_icms_ativo_permanente;
    e.importada = MainTable->fieldByName("IMPORTADA").asInteger();
    e.notaNova = auxT == 0;
    e.permitirDigitacaoManual =
        permitirDigitacaoManualCategoria(MainTable->database(), MainTable->fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").value());
    if (Q_Outra_Tributacao.active() && !Q_Outra_Tributacao.isEmpty())
        e.origemOutraTributacao = Q_Outra_Tributacao.fieldByName("ORIGEM").asString();
    e.grupoOrdensHabilitado = habilitadoTelaNota(GroupBox1);
    e.grupoOrdensAnimaisHabilitado = habilitadoTelaNota(groupOrdemCompraAnimais);
    e.regraFinanceiraVisivel = visivelTelaNota(GRB_RegraFinanceira);
    const ResultadoAtivaDesativaTela r = inbound::ativaDesativaTela(e);
    aplicaAcoesNaTela(r.acoes);
    if (r.aplicaRegraFinanceira)
        cxDB_RegraFinanceira->setEnabled(!regraFinanceiraBloqueada());
    if (status)
        aplicaAcoesNaTela(travasDaNotaTela(valorNota(QStringLiteral("ORIGEM")).toString(), auxT == 0));
}

void TF_Nota_Entrada_Detalhe_Novo::habilitaDesabilitaCampos()
{
    const double chave = MainTable ? MainTable->fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat() : 0;
    for (const DatasetFilhoNota& filho : datasetsFilhos())
        if ((filho.dataset == &Q_Item_Entrada || filho.dataset == &Q_Titulo_Pagar) && !filho.dataset->active())
            reabreDatasetFilho(filho, chave);
    aplicaAcoesNaTela(inbound::habilitaDesabilitaCampos(!Q_Item_Entrada.isEmpty(), !Q_Titulo_Pagar.isEmpty(),
                                                            habilitadoTelaNota(DBEdit28)));
    // the entry date of a new invoice is locked by its titles only, after an item as on a tab change
    if (auxT == 0)
        aplicaAcoesNaTela(dataEntradaNotaNova(!Q_Titulo_Pagar.isEmpty()));
}

void TF_Nota_Entrada_Detalhe_Novo::exibePageControlInferior()
{
    pnlPageControl2->setVisible(inbound::exibePageControlInferior(
        abaVisivelTelaNota(tbsTransporte), abaVisivelTelaNota(tbsContabil), abaVisivelTelaNota(tbsEnergia)));
    ajustaAlturaCabecalho();
}

void TF_Nota_Entrada_Detalhe_Novo::habilitaTelaAnalise(bool status)
{
    QStringList abas;
    for (QTabWidget* t : findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            if (!t->widget(i)->objectName().isEmpty())
                abas << t->widget(i)->objectName();
    QStringList grupos;
    for (QGroupBox* g : findChildren<QGroupBox*>())
        if (g->metaObject() == &QGroupBox::staticMetaObject && !g->objectName().isEmpty())
            grupos << g->objectName();
    aplicaAcoesNaTela(inbound::habilitaTelaAnalise(status, MainTable ? MainTable->fieldByName("SITUACAO").asString() : QString(),
                                                       abas, grupos));
    if (status && MainTable)
        aplicaAcoesNaTela(travasDaNotaTela(valorNota(QStringLiteral("ORIGEM")).toString(), auxT == 0));
}

void TF_Nota_Entrada_Detalhe_Novo::PageControl1Change(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    QWidget* pagina = PageControl1->currentWidget();
    const std::optional<AbaNota> aba = abaNotaPorNome(pagina ? pagina->objectName() : QString());
    auto naAba = [&](AbaNota a) { return aba == a; };
    const db::Database base = MainTable->database();
    const double chave = MainTable->fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat();
    const QVariant chaveNota = chave;
    auto reabreFilho = [&](db::Query& q) {
        for (const DatasetFilhoNota& filho : datasetsFilhos())
            if (filho.dataset == &q)
                reabreDatasetFilho(filho, chave);
    };
    auto gravaAntes = [this] {
        if (!MainTable->editing())
            MainTable->edit();
        TF_DetailGrid2::Grava();
        MainTable->edit();
    };

    // the referenced notes
    reabreConsultaTelaNota(Q_VerificaNotasReferenciadas, {{"SEQUENCIAL_NOTA_ENTRADA", chaveNota}});

    // the taxes, generated once while the invoice has none
    if (aba && atualizaTributacaoNaAba(*aba, visivelTelaNota(GrIcmsIpi))) {
        executaGeracaoNaAba({!notaTemTributacao(base, chave), false}, {}, [&] { geraTributacaoNota(base, chave); });
        Edit1->clear();
        Edit1->addItems(naturezasOperacaoTributacao(base, chave));
        Edit1->setCurrentIndex(Edit1->count() > 0 ? 0 : -1);
        if (Edit1->currentText().isEmpty())
            Label32->clear();
        reabreFilho(Q_Grid_Tributacao);
        reabreFilho(Q_Outra_Tributacao);
        // a refused CFOP keeps its focus; the rest of the tab is refreshed all the same
        try {
            atualizaGradesTributacao();
        } catch (const Abort&) {
        }
    }

    // the items, generated from the purchase orders while the invoice has none
    if (naAba(AbaNota::Itens)) {
        reabreFilho(Q_Item_Entrada);
        const GeracaoComGravacao g = geracaoItensNaAba(AbaNota::Itens, Q_Item_Entrada.isEmpty(), GERAR_ITEM_ENTRADA,
                                                       MainTable->fieldByName("SITUACAO").asString());
        if (executaGeracaoNaAba(g, gravaAntes, [&] { geraItensNota(base, chave); }))
            reabreFilho(Q_Item_Entrada);
        cbCampoPesq->setCurrentIndex(cbCampoPesq->findText(QStringLiteral("Código")));
        edtPesq->clear();
        if (TabSheetItens->isEnabled() && edtPesq->isVisible())
            edtPesq->setFocus();
        colunaVisivelTelaNota(view_ItensEntrada, QStringLiteral("NOTA_REMESSA"), vRealizaApontamentoRetornoNotaRemessa == 1);
    }

    // the product column of the physical receipt; the identifying fields
    if (db::DatasetModel* m = modeloGradeTelaNota(view_RecepcaoFisica))
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->fieldAt(c) && m->fieldAt(c)->fieldName().contains(QStringLiteral("PRODUTO"), Qt::CaseInsensitive)) {
                view_RecepcaoFisica->setColumnWidth(c, v_larguracoluna);
                break;
            }
    habilitaDesabilitaCampos();

    // which layout the physical-receipt grid takes (its bands and columns are the conference tab's)
    const bool layoutOcorrencia = aba && layoutOcorrenciaRecepcao(*aba, solicita_boletim_ocorrencia);
    aplicaLayoutRecepcaoFisica(layoutOcorrencia);

    // the conference
    if (naAba(AbaNota::Conferencia)) {
        reabreConsultaTelaNota(Q_Compra, {{"SEQUENCIAL_NOTA_ENTRADA", chaveNota}});
        reabreConsultaTelaNota(Q_DivergenciaRecepcaoFisica, {{"p_sequencial_nota_entrada", chaveNota}});
        reabreConsultaTelaNota(Q_DivergenciaRecepcaoFisicaDet, {{"p_sequencial_nota", chaveNota}});
        view_RecepcaoFisicaDet->setVisible(existemItensCompostos());
        const int console = consoleDivergenciaTelaNota(formNotaEntrada());
        QWidget* destino = paginaRecepcaoFisica(console) == QLatin1String("tbsDivergenciaCompra") ? tbsDivergenciaCompra
                                                                                                  : tbsDivergenciaNota;
        if (grd_RecepcaoFisica->parentWidget() != destino) {
            if (!destino->layout())
                new QVBoxLayout(destino);
            destino->layout()->addWidget(grd_RecepcaoFisica);
        }
        pgcConferenciaChange(pgcConferencia);
    }

    // the equipment history
    if (naAba(AbaNota::Equipamento))
        reabreFilho(Q_HistoricoEquip);

    // the financial tab: saved first unless closed; the freight cost while the distribution shows
    if (naAba(AbaNota::Financeiro)) {
        const bool grupoCusto = grupoCustoVisivelNotaExistente(
            core::valorConfiguracao("DATA_SISTEMA_CUSTO_NE").toDate(), MainTable->fieldByName("DATA_ENTRADA").asDate());
        GrCusto->setVisible(grupoCusto);
        executaGeracaoNaAba(geracaoCustoFreteNaAba(AbaNota::Financeiro, grupoCusto, MainTable->fieldByName("SITUACAO").asString()),
                            gravaAntes, [&] { geraCustoFreteNota(base, chave); });
        reabreFilho(Q_DistribuicaoCusto);
        reabreConsultaTelaNota(Q_Total_Custo, {{"SEQUENCIAL_NOTA_ENTRADA", chaveNota}});
        if (abaVisivelTelaNota(tbsTituloReceber))
            reabreFilho(Q_Titulo_Compensacao);
    }

    // generated taxes are not deleted by hand
    std::optional<QString> origem;
    if (Q_Grid_Tributacao.active() && !Q_Grid_Tributacao.isEmpty())
        origem = Q_Grid_Tributacao.fieldByName("ORIGEM").asString();
    aplicaAcoesNaTela(botoesExclusaoTributacao(origem));

    // the entry date of a new invoice, once it has titles
    if (auxT == 0)
        aplicaAcoesNaTela(dataEntradaNotaNova(!Q_Titulo_Pagar.isEmpty()));

    // the other taxes
    if (naAba(AbaNota::Impostos))
        reabreFilho(Q_Outra_Tributacao);

    // the lock by situation
    ativaDesativaTela(!situacaoBloqueiaNota(MainTable->fieldByName("SITUACAO").asString()));
    Panel13->setVisible(false);

    // the payable titles
    if (naAba(AbaNota::Financeiro)) {
        reabreFilho(Q_Titulo_Pagar);
        controlaBotoesTitulosPagar();
    }

    // the related documents
    if (naAba(AbaNota::DocumentosRelacionados)) {
        if (!Q_Parametros.active())
            reabreConsultaTelaNota(Q_Parametros, {{"CODIGO_EMPRESA", MainTable->fieldByName("CODIGO_EMPRESA").value()}});
        const bool temDocumentos = q_DocumentosRelacionados.active() && !q_DocumentosRelacionados.isEmpty();
        aplicaAcoesNaTela(bloqueioTipoDocumentosRelacionados(temDocumentos));
        EntradaDocumentosRelacionados d;
        d.temDocumentos = temDocumentos;
        d.tipoSelecionado = MainTable->fieldByName("TIPO_DOCUMENTOS_RELACIONADOS").asString();
        d.ehFrete = MainTable->fieldByName("EH_FRETE").asInteger();
        if (Q_Parametros.active() && Q_Parametros.findField(QStringLiteral("FECHAMENTO_FRETE_FATURAMENTO")))
            d.fechamentoFreteFaturamento = Q_Parametros.fieldByName("FECHAMENTO_FRETE_FATURAMENTO").asInteger();
        const ColunasDocumentosRelacionados c = colunasDocumentosRelacionados(d);
        colunaVisivelTelaNota(view_DocRelacionados, QStringLiteral("VALOR_FRETE"), c.valorFrete);
        colunaVisivelTelaNota(view_DocRelacionados, QStringLiteral("DATA_EMISSAO"), c.dataEmissao);
        colunaVisivelTelaNota(view_DocRelacionados, QStringLiteral("DATA_ENTRADA"), c.dataEntrada);
    }

    // the attachments
    if (naAba(AbaNota::Anexos)) {
        const QString tipo = Q_NotaEntradaAnexos.active() && !Q_NotaEntradaAnexos.isEmpty()
                                 ? Q_NotaEntradaAnexos.fieldByName("TIPO").asString()
                                 : QString();
        aplicaAcoesNaTela(botoesAnexosNaAba(AbaNota::Anexos, MainTable->fieldByName("SITUACAO").asString(), tipo));
    }

    // the workflow
    verificaWorkflow();
}

} // namespace kavro::inbound
