// The item editor's creation, datasets, the reads of the invoice and the item, and the members of
// the interface the invoice editor calls.
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "core/U_KAVRO_Consultas.h"
#include "framework/search/C_PesquisaGlobal.h"
#include "framework/search/C_PesquisaGlobal2.h"
#include "framework/widgets/DBGrid.h"
#include "inbound/custos/DistribuicaoItemEntrada.h"
#include "inbound/editoritem/FabricaItemNota.h"
#include "inbound/editoritem/U_NotaEntradaDetalheItemAdicao_Novo.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "inbound/itens/BensItemEntrada.h"
#include "inbound/itens/CabecalhoItemEntrada.h"
#include "inbound/itens/CustoUnitarioItem.h"
#include "inbound/itens/ImportacaoItemEntrada.h"
#include "inbound/itens/LoteValidadeItem.h"
#include "inbound/nota/CamposLinha.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"

#include <QAbstractItemModel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>

namespace kavro::inbound {
namespace {

// The local queries of this region run on the same named database as the form's member datasets,
// looked up again at each call.
db::Database baseItemNovo() { return db::Database::named(QStringLiteral("Data_Base")); }

// Blocked materials in red while the material search is open: a selected cell of the focused grid
// stays white, any other cell of a row whose "Situação" is "Bloqueado" is red.
class CorGridPesquisa : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The option is const, so the colour change goes on a copy. State_Selected and State_HasFocus
    // must both be set for a cell to keep its normal look; selection without focus is not enough
    // to leave this branch.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o(option);
        const bool selecionada = (option.state & QStyle::State_Selected) && (option.state & QStyle::State_HasFocus);
        if (!selecionada && bloqueado(index)) {
            // The red goes down before the base class paints, because the base draws the cell's
            // text; filled afterwards, the rectangle would cover it.
            painter->fillRect(option.rect, Qt::red);
            o.palette.setColor(QPalette::Text, Qt::white);
        }
        QStyledItemDelegate::paint(painter, o, index);
    }
    // The column is found by its header title, so the search's SQL may place it anywhere. The
    // match on title and value is exact, accents and case included, and the first column with that
    // title decides. A result without it has no blocked rows.
    static bool bloqueado(const QModelIndex& index)
    {
        const QAbstractItemModel* m = index.model();
        // A default-constructed index has no model, and the header scan below would dereference
        // null.
        if (!m)
            return false;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Situação"))
                return m->index(index.row(), c).data().toString() == QStringLiteral("Bloqueado");
        return false;
    }
};

} // namespace

std::unique_ptr<INota_Entrada_Detalhe_Item_Novo> criaItemNota(QWidget* parent)
{
    return std::make_unique<TF_Nota_Entrada_Detalhe_Item_Novo>(parent);
}

TF_Nota_Entrada_Detalhe_Item_Novo::TF_Nota_Entrada_Detalhe_Item_Novo(QWidget* parent) : TF_DetailGrid2(parent)
{
    setObjectName(QLatin1String(nomeFormulario));
    setWindowTitle(QStringLiteral("Detalhes Item Entrada"));
    // The three owned dialogs are not made in this constructor: their pointers stay null until
    // FormCreate, so code that runs before it must not use them.
    montaDatasets();
    montaControles();
    ligaEventos();
    ligaEventosImpostos();
    ligaEventosValores();
    montaAbasImpostos();
    arrumaCaixasLibera();
    ligaEventosAbasImpostos();
    ligaEventosSt();
    ligaEventosDifal();
    ligaEventosRegras();
    ligaEventosDistribuicao();
    ligaEventosLotes();
    ligaEventosBens();
}

// The dialogs are made with a null parent, so Qt does not delete them with the form. After
// FormDestroy the pointers are null and these deletes do nothing.
TF_Nota_Entrada_Detalhe_Item_Novo::~TF_Nota_Entrada_Detalhe_Item_Novo()
{
    // the owned dialogs go with the editor even when it was never shown
    delete F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo;
    delete F_NotaEntradaDetalheItemAdicao_Novo;
    delete F_Nota_Entrada_Detalhe_Item_RegrasImposto;
}

// The pointers are assigned without deleting what they held, so a second run needs a FormDestroy
// before it.
void TF_Nota_Entrada_Detalhe_Item_Novo::FormCreate(QObject* Sender)
{
    TF_DetailGrid2::FormCreate(Sender);
    F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo = new TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo(nullptr);
    F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo->setEditor(this);
    F_NotaEntradaDetalheItemAdicao_Novo = new TF_NotaEntradaDetalheItemAdicao_Novo(nullptr);
    F_Nota_Entrada_Detalhe_Item_RegrasImposto = new TF_Nota_Entrada_Detalhe_Item_RegrasImposto(nullptr);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::FormDestroy(QObject* Sender)
{
    TF_DetailGrid2::FormDestroy(Sender);
    // The exchange clears the member before the dialog's destructor runs: code reached during the
    // delete finds null, and the form's own destructor later does not free the same dialog twice.
    delete std::exchange(F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo, nullptr);
    delete std::exchange(F_NotaEntradaDetalheItemAdicao_Novo, nullptr);
    delete std::exchange(F_Nota_Entrada_Detalhe_Item_RegrasImposto, nullptr);
}

// ---- datasets ----

void TF_Nota_Entrada_Detalhe_Item_Novo::montaDatasets()
{
    // Only the special-regime flag is turned from null into 0 here; the other columns can reach
    // their readers as null.
    Q_Categoria_.sql() << "SELECT CONTROLE_PATRIMONIAL, OPERACAO_CONTROLE_PATRIMONIAL, SOLICITAR_BOLETIM_OCORRENCIA, NOTA_COMPLEMENTO,"
                       << "       IMPORTACAO, NOTA_TRANSFERENCIA_ICMS, COALESCE(POSSUI_REGIME_ESPECIAL, 0) POSSUI_REGIME_ESPECIAL,"
                       << "       OBJETO_CUSTO_ITEM_NOTA_ENTRADA, UTILIZA_QUANTIDADE_CAIXA, CREDITA_ICMS, CREDITA_IPI"
                       << "  FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA"
                       << " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA";
    Q_Unidade.sql() << sqlUnidadesMaterialItem();
    Q_BaseCreditoCFOP.sql() << sqlBaseCreditoCfopItem();
    Q_LoteValidade.sql() = LoteValidadeSql::loteValidade();
    // The editable datasets set up here in full share one pattern: the SELECT, cached updates on,
    // the write statements built into the update object, then that object attached by address. The
    // update object must therefore stay a member of the form, not a local. Datasets that are just
    // read get the SELECT alone.
    Q_LoteValidade.setCachedUpdates(true);
    LoteValidadeSql::montaUpdLoteValidade(Upd_LoteValidade, false);
    Q_LoteValidade.setUpdateObject(&Upd_LoteValidade);
    Q_SeriePlaca_.sql() = sqlSeriePlaca();
    Q_SeriePlaca_.setCachedUpdates(true);
    montaUpdSeriePlaca(UPD_SeriePlaca);
    Q_SeriePlaca_.setUpdateObject(&UPD_SeriePlaca);
    montaCiapBem(Q_CiapBem);
    Q_Adicao.sql() = ImportacaoItemSql::adicoes();
    Q_Adicao.setCachedUpdates(true);
    ImportacaoItemSql::montaUpdAdicao(Upd_Adiciao);
    Q_Adicao.setUpdateObject(&Upd_Adiciao);
    Q_Localizacao_Bem.sql() = sqlLocalizacaoBem();
    Q_Objeto_Custo_Empenho_.sql() = DistribuicaoItemSql::objetoCustoEmpenho();
    Q_Objeto_Custo_Empenho_.setCachedUpdates(true);
    DistribuicaoItemSql::montaUpdObjetoCustoEmpenho(UPD_Objeto_Custo_Empenho);
    Q_Objeto_Custo_Empenho_.setUpdateObject(&UPD_Objeto_Custo_Empenho);
    Q_Viagem_Despesa.sql() = DistribuicaoItemSql::viagemDespesa();
    montaTotalCusto(Q_Total_Custo);
    montaTotalLote(Q_TotalLote_);
    Q_Bem_.sql() = sqlBem();
    Q_Bens.sql() = sqlBensItem();
    montaConsultasCustoItem(Q_NF_Complementar, Q_NF_Origem, Q_NF_Item);
    Q_VerificaOrdemServicoIndustrial.sql() = DistribuicaoItemSql::verificaOrdemServicoIndustrial();
    Q_ValidaNotaAlmoxarifado.sql() = DistribuicaoItemSql::validaNotaAlmoxarifado();
    // the ST format list: a blank row, then the view of the formats
    Q_FormatoICMSSTRetido.addField(QStringLiteral("CODIGO"), db::FieldType::Float);
    // Only the structure is declared here, since a memory dataset has no SELECT to take its fields
    // from.
    Q_FormatoICMSSTRetido.addField(QStringLiteral("DESCRICAO"), db::FieldType::String, 100);
}

// The query is closed first so that opening it runs again with the new value. A parameter missing
// from the SQL is skipped without an error, and the query then opens unfiltered by it.
void TF_Nota_Entrada_Detalhe_Item_Novo::reabre(db::Query& q, const char* parametro, const QVariant& valor)
{
    q.close();
    if (db::Param* p = q.findParam(QString::fromLatin1(parametro)))
        p->setValue(valor);
    q.open();
}

// MainTable and DS_Item have to change together: code reads the item through the first, bound
// controls through the second. The table is borrowed from the caller and not freed by this form.
void TF_Nota_Entrada_Detalhe_Item_Novo::setMainTable(db::Query* tabela)
{
    MainTable = tabela;
    DS_Item.setDataSet(tabela);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::NovoRegistro(db::Query& tabela)
{
    // Bound before the base class acts, so whatever it triggers in this form already reads the
    // caller's table. The other two entry points keep the same order.
    setMainTable(&tabela);
    TF_DetailGrid2::NovoRegistro(tabela);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::AlteraRegistro(db::Query& tabela)
{
    setMainTable(&tabela);
    TF_DetailGrid2::AlteraRegistro(tabela);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::ExcluiRegistro(db::Query& tabela)
{
    setMainTable(&tabela);
    TF_DetailGrid2::ExcluiRegistro(tabela);
}

// ---- reads ----

QVariant TF_Nota_Entrada_Detalhe_Item_Novo::valorNota(const char* campo) const
{
    const db::Query* n = nota();
    // Without an invoice row the answer is an invalid QVariant, so callers can convert it without
    // testing for the row first.
    return n ? campos::valor(*n, campo) : QVariant();
}

QVariant TF_Nota_Entrada_Detalhe_Item_Novo::valorItem(const char* campo) const
{
    return MainTable ? campos::valor(*MainTable, campo) : QVariant();
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::itemEditando() const { return MainTable && MainTable->editing(); }

QString TF_Nota_Entrada_Detalhe_Item_Novo::situacaoNota() const
{
    // The blanks go before the first letter is taken: " a" gives "A", where cutting first would
    // leave a blank. An empty status gives an empty string.
    return db::convert::toString(valorNota("SITUACAO")).trimmed().left(1).toUpper();
}

QVariant TF_Nota_Entrada_Detalhe_Item_Novo::configuracao(const char* coluna) const
{
    // The configuration row the invoice editor already has open is preferred, sparing a query. A
    // null in it is returned as it is; the table is read only when that dataset is absent, closed,
    // empty or lacks the column.
    if (const db::Query* c = contextoEditorNota().Q_ConfigKavro; c && c->active() && !c->isEmpty())
        if (const db::Field* f = c->findField(QString::fromLatin1(coluna)))
            return f->value();
    db::Query q(baseItemNovo());
    q.sql() << "SELECT * FROM KAVRO.CONFIG_KAVRO";
    q.open();
    return q.isEmpty() ? QVariant() : campos::valor(q, coluna);
}

double TF_Nota_Entrada_Detalhe_Item_Novo::codigoPaisEmpresa() const
{
    return db::convert::toFloat(configuracao("CODIGO_PAIS_EMPRESA"));
}

QVariant TF_Nota_Entrada_Detalhe_Item_Novo::pesquisa(const PedidoPesquisaItem& pedido)
{
    // The hook answers before either dialog is looked at, so it works where the shared dialogs do
    // not exist.
    if (pesquisaItem)
        return pesquisaItem(pedido);
    if (pedido.dialogo == PedidoPesquisaItem::Dialogo::Global) {
        if (!framework::F_PesquisaGlobal)
            throw Error(QStringLiteral("A pesquisa não está disponível."));
        framework::TF_PesquisaGlobal& f = *framework::F_PesquisaGlobal;
        f.Query.close();
        f.Query.sql() = QStringList{pedido.sql};
        // The parameters belong to the SQL just assigned, so binding has to follow it. This route
        // ignores corBloqueados and campoPadrao, which only the second dialog uses.
        if (pedido.vincula)
            pedido.vincula(f.Query);
        f.ResultField = pedido.coluna;
        f.WordSearch = false;
        return f.Open();
    }
    if (!framework::F_PesquisaGlobal2)
        throw Error(QStringLiteral("A pesquisa não está disponível."));
    framework::TF_PesquisaGlobal2& f = *framework::F_PesquisaGlobal2;
    QAbstractItemDelegate* anterior = f.DBGrid1->itemDelegate();
    // The grid does not take ownership of a delegate, so this one can live on the stack, but it
    // must outlast the search. It is declared before the restorer, and locals die in reverse
    // order, so the old delegate is back before this one goes.
    CorGridPesquisa cor;
    if (pedido.corBloqueados)
        f.DBGrid1->setItemDelegate(&cor);
    struct Restaura {
        framework::TF_PesquisaGlobal2& f;
        QAbstractItemDelegate* anterior;
        bool trocou;
        // Running in a destructor, the restore also happens when Open throws; otherwise the shared
        // dialog's grid would keep pointing at a dead local.
        ~Restaura()
        {
            if (trocou)
                f.DBGrid1->setItemDelegate(anterior);
        }
    } restaura{f, anterior, pedido.corBloqueados};
    // Calling an empty std::function throws, so a request without parameters gets a binder that
    // does nothing.
    const std::function<void(db::Query&)> vincula = pedido.vincula ? pedido.vincula : [](db::Query&) {};
    return f.Open(pedido.sql, pedido.coluna, pedido.campoPadrao, 1, framework::pgWordSearch, vincula);
}

// ---- the header discount ----

bool TF_Nota_Entrada_Detalhe_Item_Novo::configurarCampoDesconto(double sequencial_item_entrada, double desconto_item,
                                                                const QString& gravar_valor)
{
    db::Query* n = nota();
    if (!n)
        return false;
    // The stored discount of the item being worked on is left out and its current value added in
    // its place. With stored discounts 10, 5 and 3, changing the 5 to 8 gives 13 + 8 = 21. An item
    // key of 0 excludes no row, as suits an item not yet stored.
    db::Query q(baseItemNovo());
    q.sql() << "SELECT COALESCE(SUM(VALOR_DESCONTO_ITEM), 0) DESCONTO FROM KAVRO_MAT.ITEM_ENTRADA"
            << " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
            << "   AND (:SEQUENCIAL_ITEM_ENTRADA = 0 OR SEQUENCIAL_ITEM_ENTRADA <> :SEQUENCIAL_ITEM_ENTRADA)";
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setValue(n->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value());
    q.paramByName("SEQUENCIAL_ITEM_ENTRADA").setAsFloat(sequencial_item_entrada);
    q.open();
    const double soma = q.fieldByName("DESCONTO").asFloat() + desconto_item;
    // The callback receives true only when the items' discounts add up to exactly zero.
    if (const auto& habilita = contextoEditorNota().habilitaDescontoNota)
        habilita(soma == 0);
    // Any text other than "S" leaves the invoice row alone and only reports through the callback.
    // With "S" the total is set in the row, which is not posted here.
    if (gravar_valor == QLatin1String("S")) {
        campos::edita(*n);
        n->fieldByName(QStringLiteral("DESCONTOS")).setValue(soma);
    }
    // This path answers false just like the one without an invoice, so the result does not tell
    // whether DESCONTOS was set.
    return false;
}

} // namespace kavro::inbound
