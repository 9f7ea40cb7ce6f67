// The item editor's header: the material search and the supplier's code, the warehouse, the unit
// list, "Aplicação Direta", the CFOP with its PIS/COFINS credit base and type, the shipment note,
// the occurrence-report lock and the copy of the purchase order's size grid. The SQL and look-ups
// are CabecalhoItemEntrada and CfopNota; these handlers read the controls and show the result.
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "dbpackages/F_UNIDADE_COMPRA.h"
#include "framework/widgets/FormControlHelpers.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/itens/CabecalhoItemEntrada.h"
#include "inbound/nota/CamposLinha.h"
#include "inbound/tributos/CfopNota.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::inbound {
namespace {

db::Database baseCabecalhoItem() { return db::Database::named(QStringLiteral("Data_Base")); }

// This editor's texts of the CFOP refusals.
const TextosRecusaCfop& textosRecusaCfopItem()
{
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid. The three texts are positional: inside the state, foreign trade, outside the
    // state, in that order.
    static const TextosRecusaCfop t{QStringLiteral("Não pode utilizar este CFOP, pois não é de Dentro do Estado!"),
                                    QStringLiteral("Não pode utilizar esta CFOP, pois não é Exportação/Importação !"),
                                    QStringLiteral("Não pode utilizar este CFOP, pois não é Fora do Estado!")};
    return t;
}

// A field the query does not have counts as read-only, so callers skip the write instead of asking
// for a missing column. The null test comes first and keeps readOnly from being read through a
// null pointer.
bool campoSomenteLeitura(const db::Query& q, const char* campo)
{
    const db::Field* f = q.findField(QString::fromLatin1(campo));
    return !f || f->readOnly;
}

} // namespace

// ---- material ----

void TF_Nota_Entrada_Detalhe_Item_Novo::b_fornecedorClick(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    DBEdit1->setFocus();
    const double fornecedor = db::convert::toFloat(valorNota("CODIGO_FORNECEDOR"));
    // The supplier filter needs both the setting at 1 and a supplier on the note: setting 1 with
    // supplier 0 searches without it. The same flag picks the SQL here and binds CODIGO_FORNECEDOR
    // below, so the parameter is bound only for the SQL built for the filter.
    const bool porFornecedor = db::convert::toFloat(configuracao("UTILIZA_MATERIAL_FORNECEDOR")) == 1 && fornecedor != 0;
    const bool soBoletim = campos::numero(Q_Categoria_, "SOLICITAR_BOLETIM_OCORRENCIA") == 1;
    PedidoPesquisaItem pedido;
    pedido.sql = sqlPesquisaMaterialItem(porFornecedor, soBoletim);
    pedido.coluna = 2;
    pedido.corBloqueados = true;
    if (porFornecedor)
        pedido.vincula = [fornecedor](db::Query& q) { q.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(fornecedor); };
    const QVariant escolhido = pesquisa(pedido);
    if (escolhido.isNull())
        return;
    // A locked code keeps its value and the choice is dropped, yet the exit below still runs on
    // the code the item holds.
    if (!campoSomenteLeitura(*MainTable, "CODIGO_MATERIAL")) {
        campos::edita(*MainTable);
        campos::grava(*MainTable, "CODIGO_MATERIAL", escolhido);
    }
    DBEdit1Exit(DBEdit1);
}

// Turns the supplier's own code into a material, then refills what hangs on that material: entry
// unit, purchase unit, the unit list and, for a new row, the warehouse. An unknown code shows an
// error and moves the focus, but the steps after it still run for the material already in the
// item.
void TF_Nota_Entrada_Detalhe_Item_Novo::Edit1Exit(QObject* /*Sender*/)
{
    const QString codigo = Edit1->text();
    if (codigo.isEmpty() || !MainTable)
        return;
    db::Query& item = *MainTable;
    const db::Database base = baseCabecalhoItem();
    campos::edita(item);
    // 1, 2
    if (const auto material = materialDoCodigoFornecedor(base, db::convert::toFloat(valorNota("CODIGO_FORNECEDOR")), codigo)) {
        if (!campoSomenteLeitura(item, "CODIGO_MATERIAL")) {
            campos::grava(item, "NOME_MATERIAL", material->nome);
            campos::grava(item, "CODIGO_MATERIAL", material->codigo);
        }
        campos::grava(item, "CODIGO_MATERIAL_FORNECEDOR", codigo);
        (DBEdit19->isVisibleTo(this) ? DBEdit19 : DBEdit13)->setFocus();
    } else {
        ui::dialogs().error(QStringLiteral("Código Material Fornecedor não Cadastrado !"));
        DBEdit1->setFocus();
    }
    // Read back from the item rather than from the look-up, because a locked field or an unknown
    // code leaves the item with another material than the one just searched.
    const double codigoMaterial = campos::numero(item, "CODIGO_MATERIAL");
    // 3, 4: a failing look-up leaves the field as it was
    try {
        // A material that is not found is no failure here: nothing is thrown, and the entry unit
        // is written as empty text.
        const auto material = leMaterialItem(base, codigoMaterial);
        const QString unidade = material ? material->unidade : QString();
        campos::grava(item, "UNIDADE_ENTRADA", unidade);
        campos::grava(item, "DESC_UNIDADE_ENTRADA", descricaoUnidade(base, unidade));
        campos::grava(item, "CODIGO_MATERIAL_FORNECEDOR", codigo);
    } catch (const std::exception&) {
    }
    try {
        const QString compra =
            dbpackages::F_UNIDADE_COMPRA(base, db::convert::toFloat(valorNota("SEQUENCIAL_NOTA_ENTRADA")), codigoMaterial);
        // The suggested unit fills an empty field only, so a unit already chosen survives a second
        // exit. No suggestion is stored as null, not as empty text.
        if (campos::nulo(item, "CODIGO_UNIDADE_MEDIDA"))
            campos::grava(item, "CODIGO_UNIDADE_MEDIDA", compra.isEmpty() ? QVariant() : QVariant(compra));
    } catch (const std::exception&) {
    }
    // 5, 6
    reabre(Q_Unidade, "MATERIAL", qint64(codigoMaterial));
    // Only a row being inserted takes the material's warehouse; an edited row keeps its own. This
    // look-up stands outside the try blocks above, so a failure reaches the caller, and a material
    // without a record stops the exit with Abort.
    if (item.state() == db::DatasetState::Insert && codigoMaterial != 0) {
        const auto material = leMaterialItem(base, codigoMaterial);
        if (!material) {
            ui::dialogs().error(QStringLiteral("Este material não possui almoxarifado !"));
            throw Abort();
        }
        campos::grava(item, "CODIGO_ALMOXARIFADO", material->almoxarifado);
    }
}

// ---- warehouse and unit ----

void TF_Nota_Entrada_Detalhe_Item_Novo::b_almoxarifadoClick(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    DBEdit11->setFocus();
    PedidoPesquisaItem pedido;
    pedido.dialogo = PedidoPesquisaItem::Dialogo::Global;
    pedido.sql = sqlPesquisaAlmoxarifadoItem();
    pedido.coluna = 2;
    const QVariant empresa = valorNota("CODIGO_EMPRESA");
    const QVariant material = valorItem("CODIGO_MATERIAL");
    pedido.vincula = [empresa, material](db::Query& q) {
        q.paramByName(QStringLiteral("EMPRESA")).setValue(empresa);
        q.paramByName(QStringLiteral("CODIGO_MATERIAL")).setValue(material);
    };
    const QVariant escolhido = pesquisa(pedido);
    if (escolhido.isNull())
        return;
    campos::edita(*MainTable);
    campos::grava(*MainTable, "CODIGO_ALMOXARIFADO", escolhido);
    DBEdit11Exit(DBEdit11);
}

// Checks the warehouse and shows its name. The check comes before the row is put in edit, so a
// refused code leaves the stored name as it was; a code of zero or less skips the check and clears
// the name.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit11Exit(QObject* /*Sender*/)
{
    if (!MainTable || !DBEdit11->isEnabled() || DBEdit11->isReadOnly())
        return;
    db::Query& item = *MainTable;
    const bool inserindo = item.state() == db::DatasetState::Insert;
    const double empresa = db::convert::toFloat(inserindo ? valorNota("CODIGO_EMPRESA") : campos::valor(item, "CODIGO_EMPRESA"));
    const double almoxarifado = campos::numero(item, "CODIGO_ALMOXARIFADO");
    QString nome;
    if (almoxarifado > 0) {
        const auto& valida = contextoEditorNota().ValidaAlmoxarifado;
        // An empty name is the refusal, and it also results when no validator is set: code 12 then
        // ends in Abort, just as code 12 refused by the validator does.
        nome = valida ? valida(almoxarifado, empresa, campos::numero(item, "CODIGO_MATERIAL")) : QString();
        if (nome.isEmpty())
            throw Abort();
    }
    campos::edita(item);
    campos::grava(item, "NOME_ALMOXARIFADO", nome);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBLookupComboBox1Click(QObject* /*Sender*/)
{
    reabre(Q_Unidade, "MATERIAL", qint64(db::convert::toFloat(valorItem("CODIGO_MATERIAL"))));
    DBEdit13Exit(DBEdit13);
}

// ---- "Aplicação Direta" ----

void TF_Nota_Entrada_Detalhe_Item_Novo::cbTipoAplicacaoClick(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    db::Query& item = *MainTable;
    // Unticking would delete the item's distributions in the last branch below, so while any exist
    // the box is ticked again, the field set back to 1 and the click ended by Abort. A hidden
    // form, or novoEmCurso set, passes this test.
    if (Q_Objeto_Custo_Empenho_.active() && !Q_Objeto_Custo_Empenho_.isEmpty() && isVisible() && !novoEmCurso) {
        cbTipoAplicacao->setChecked(true);
        campos::edita(item);
        campos::grava(item, "APLICACAO_DIRETA", 1);
        ui::dialogs().error(QStringLiteral(
            "Não é possível desabilitar esta opção, pois existe uma ou mais distribuições financeiras relacionadas !"));
        throw Abort();
    }
    // With the form hidden neither the refusal above nor the steps below take place, so the
    // handler then changes no tab and deletes no distribution.
    if (!isVisible())
        return;
    validaAplicacaoDireta();
    if (campos::numero(Q_Categoria_, "OBJETO_CUSTO_ITEM_NOTA_ENTRADA") != 0) {
        mostraAba(PageControl1, "TabSheet2", true);
        mostraDistribuicaoFinanceira();
    } else if (cbTipoAplicacao->isChecked()) {
        mostraAba(PageControl1, "TabSheet2", true);
        mostraDistribuicaoFinanceira();
        aplicaEstados({{QStringLiteral("DBMemo1"), EstadoCampo::Aberto}});
        framework::habilitaControles(PageControl1, true);
    } else {
        mostraAba(PageControl1, "TabSheet2", false);
        aplicaEstados({{QStringLiteral("DBMemo1"), EstadoCampo::Bloqueado}});
        // The rows are deleted by note, material and warehouse, outside the open query, so the
        // query is reopened afterwards; the other order would still show the deleted rows.
        excluiDistribuicaoAplicacaoDireta(baseCabecalhoItem(), campos::numero(item, "SEQUENCIAL_NOTA_ENTRADA"),
                                          campos::numero(item, "CODIGO_MATERIAL"), campos::numero(item, "CODIGO_ALMOXARIFADO"));
        reabreDistribuicao();
    }
    AjustaForm();
}

// ---- CFOP ----

void TF_Nota_Entrada_Detalhe_Item_Novo::b_cfopClick(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    // The focus enters the CFOP field before the search, so its OnEnter can remember the old CFOP
    // that the exit compares with the new one.
    DBEdit18->setFocus();
    const bool frete = db::convert::toFloat(valorNota("eh_frete")) == 1;
    PedidoPesquisaItem pedido;
    pedido.sql = sqlPesquisaCfop(frete);
    pedido.coluna = 2;
    if (!frete) {
        const QString tipo = tipoNaturezaExigido(db::convert::toString(valorNota("uf_empresa")),
                                                 db::convert::toString(valorNota("uf_cliente_fornecedor")));
        pedido.vincula = [tipo](db::Query& q) { q.paramByName(QStringLiteral("TIPO_NATUREZA")).setAsString(tipo); };
    }
    const QVariant escolhido = pesquisa(pedido);
    if (escolhido.isNull())
        return;
    campos::edita(*MainTable);
    campos::grava(*MainTable, "CODIGO_NATUREZA_OPERACAO", escolhido);
    DBEdit18Exit(DBEdit18);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit18Enter(QObject* /*Sender*/)
{
    if (MainTable)
        pares.lembra(QStringLiteral("Cfop"), *MainTable);
}

// Checks the CFOP in order: filled in, credit base and type (skipped when the company's country
// code is 5860), existence, then the match with the two states. Each refusal throws Abort, so the
// call to Valor_Unitario on the last line runs for an accepted CFOP alone.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit18Exit(QObject* /*Sender*/)
{
    db::Query* linha = MainTable;
    if (!linha)
        return;
    db::Query& item = *linha;
    // the DIFAL tab follows the CFOP whatever the exit's end
    struct DifalAoFim {
        TF_Nota_Entrada_Detalhe_Item_Novo& f;
        // The destructor runs on a normal return and while an Abort unwinds. Destructors are
        // noexcept by default, so configuraAbaDifal must keep its exceptions inside.
        ~DifalAoFim() { f.configuraAbaDifal(); }
    } difal{*this};
    // Never returns: it shows the text, gives the focus back if the field can take it, and throws.
    // The code after its calls counts on this, as natureza is dereferenced right after the test
    // for a missing one.
    const auto recusa = [this](const QString& texto) {
        ui::dialogs().error(texto);
        if (DBEdit18->isEnabled() && DBEdit18->isVisibleTo(this))
            DBEdit18->setFocus();
        throw Abort();
    };
    // 1
    pares.mudou(QStringLiteral("Cfop"), item);
    const QVariant cfopCampo = campos::valor(item, "CODIGO_NATUREZA_OPERACAO");
    const double cfop = db::convert::toFloat(cfopCampo);
    if (cfopCampo.isNull() || db::convert::toString(cfopCampo).trimmed().isEmpty()) {
        campos::edita(item);
        campos::grava(item, "CODIGO_NATUREZA_OPERACAO", QVariant());
        throw Abort();
    }
    const bool pais5860 = codigoPaisEmpresa() == 5860;
    // 2
    if (!pais5860) {
        if (!ValidaCFOPEntrada(cfop)) {
            if (DBEdit18->isEnabled() && DBEdit18->isVisibleTo(this))
                DBEdit18->setFocus();
            throw Abort();
        }
        reabre(Q_BaseCreditoCFOP, "CODIGO_NATUREZA_OPERACAO", cfop);
        campos::edita(item);
        if (Q_BaseCreditoCFOP.isEmpty() || campos::nulo(Q_BaseCreditoCFOP, "CODIGO_BASE_CREDITO")
            || campos::nulo(Q_BaseCreditoCFOP, "CODIGO_TIPO_CREDITO")) {
            // Cleared before the refusal throws, so the row does not keep the credit data of an
            // earlier CFOP.
            for (const char* c : {"CODIGO_BASE_CREDITO", "DESCRICAO_BASE_CREDITO", "CODIGO_TIPO_CREDITO", "DESCRICAO_TIPO_CREDITO"})
                campos::grava(item, c, QVariant());
            recusa(QStringLiteral("É necessário parametrizar a Base de Crédito e o Tipo de Crédito no cadastro de Natureza de Operação, "
                                  "para o CFOP ")
                   + QString::number(cfop, 'g', 15) + QStringLiteral("! Por favor, verifique!"));
        }
        // A changed CFOP overwrites base and type; an unchanged one fills only what is null. From
        // 1102 to 1556 both are replaced, while leaving 1102 as it was keeps a base already in the
        // row and may still fill a missing type.
        const bool mudouCfop = pares.antigo(QStringLiteral("Cfop")) != pares.novo(QStringLiteral("Cfop"));
        if (mudouCfop || campos::nulo(item, "CODIGO_BASE_CREDITO")) {
            campos::grava(item, "CODIGO_BASE_CREDITO", campos::valor(Q_BaseCreditoCFOP, "CODIGO_BASE_CREDITO"));
            campos::grava(item, "DESCRICAO_BASE_CREDITO", campos::valor(Q_BaseCreditoCFOP, "DESCRICAO_BASE_CREDITO"));
        }
        if (mudouCfop || campos::nulo(item, "CODIGO_TIPO_CREDITO")) {
            campos::grava(item, "CODIGO_TIPO_CREDITO", campos::valor(Q_BaseCreditoCFOP, "CODIGO_TIPO_CREDITO"));
            campos::grava(item, "DESCRICAO_TIPO_CREDITO", campos::valor(Q_BaseCreditoCFOP, "DESCRICAO_TIPO_CREDITO"));
        }
    }
    // 3
    const auto natureza = leNaturezaCfop(baseCabecalhoItem(), cfop);
    if (!natureza)
        recusa(mensagemCfopInexistente());
    // A freight note skips both the check against the states and the writing of the CFOP's
    // description.
    if (db::convert::toFloat(valorNota("eh_frete")) == 0) {
        const EntradaCfop entrada{0, db::convert::toString(valorNota("uf_empresa")),
                                  db::convert::toString(valorNota("uf_cliente_fornecedor")), codigoPaisEmpresa()};
        if (const auto r = verificaNaturezaCfop(entrada, *natureza, textosRecusaCfopItem()))
            recusa(r->mensagem);
        campos::edita(item);
        campos::grava(item, "DESCRICAO_NATUREZA_OPERACAO", natureza->nome);
    }
    // 4
    Valor_Unitario(DBEdit18);
}

// ---- shipment note ----

void TF_Nota_Entrada_Detalhe_Item_Novo::btnNotaRemessaClick(QObject* /*Sender*/)
{
    if (!btnNotaRemessa->isEnabled() || !MainTable)
        return;
    edtNotaRemessa->setFocus();
    PedidoPesquisaItem pedido;
    pedido.sql = sqlPesquisaNotaRemessaItem();
    pedido.coluna = 1;
    const QVariant fornecedor = valorNota("CODIGO_FORNECEDOR");
    const QVariant material = valorItem("CODIGO_MATERIAL");
    pedido.vincula = [fornecedor, material](db::Query& q) {
        q.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setValue(fornecedor);
        q.paramByName(QStringLiteral("CODIGO_MATERIAL")).setValue(material);
    };
    const QVariant escolhido = pesquisa(pedido);
    if (escolhido.isNull())
        return;
    campos::edita(*MainTable);
    campos::grava(*MainTable, "NOTA_REMESSA", escolhido);
    edtNotaRemessaExit(edtNotaRemessa);
}

// Resolves the typed shipment note to the key of the outgoing note. That key does not stay behind
// from an earlier number: a blank number clears it quietly, an unknown one clears it before the
// Abort.
void TF_Nota_Entrada_Detalhe_Item_Novo::edtNotaRemessaExit(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    db::Query& item = *MainTable;
    const QString numero = campos::texto(item, "NOTA_REMESSA").trimmed();
    campos::edita(item);
    if (numero.isEmpty()) {
        campos::grava(item, "SEQUENCIAL_NOTA_SAIDA", QVariant());
        return;
    }
    const auto chave = sequencialNotaRemessa(baseCabecalhoItem(), numero, db::convert::toFloat(valorNota("CODIGO_FORNECEDOR")),
                                             campos::numero(item, "CODIGO_MATERIAL"));
    if (!chave) {
        ui::dialogs().information(QStringLiteral("Atenção! Nota Remessa não localizada. Por favor verifique."));
        campos::grava(item, "SEQUENCIAL_NOTA_SAIDA", QVariant());
        throw Abort();
    }
    campos::grava(item, "SEQUENCIAL_NOTA_SAIDA", *chave);
}

// ---- occurrence-report lock, size grid ----

void TF_Nota_Entrada_Detalhe_Item_Novo::verificaBoletimNotaEntrada()
{
    const ContextoEditorNota& c = contextoEditorNota();
    // Without the callback, or with an answer other than 1, the three edits keep the state they
    // have; the lock is not lifted here.
    if (!c.FsolicitarBoletimOcorrencia || c.FsolicitarBoletimOcorrencia() != 1)
        return;
    const bool boletim = c.Q_BO && c.Q_BO->active() && !c.Q_BO->isEmpty();
    if (boletim)
        ui::dialogs().warning(QStringLiteral(
            "Não é possível alterar o \"Valor Produtos\", pois existe Boletim de Ocorrencia vinculado na Nota de Entrada "));
    // Sets the state both ways, so the edits open again when a later call finds no report.
    for (framework::TDBEdit* e : {DBEdit13, DBEdit3, DBEdit14})
        e->setEnabled(!boletim);
}

int TF_Nota_Entrada_Detalhe_Item_Novo::Verifica_Insercao_Automatica()
{
    if (!MainTable)
        return 0;
    return copiaGradeOrdemCompra(baseCabecalhoItem(), campos::numero(*MainTable, "SEQUENCIAL_ITEM_ENTRADA"),
                                 campos::numero(*MainTable, "CODIGO_MATERIAL"), db::convert::toFloat(valorNota("SEQUENCIAL_NOTA_ENTRADA")));
}

} // namespace kavro::inbound
