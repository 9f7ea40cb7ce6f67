// The related-documents dialog's pages of a cattle receipt's producer invoice ("Recebimento de
// Gado"), of a producer's document typed by hand ("Nota Fiscal Produtor") and of a CT-e.
#include "inbound/editor/U_Nota_entrada_Detalhe_Documento_Referenciados_Novo.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "framework/search/C_PesquisaGlobal2.h"
#include "framework/search/PesquisaCampo.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/vinculos/PesquisaDocumentosReferenciados.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QFormLayout>
#include <QLabel>
#include <QToolButton>

namespace kavro::inbound {

// All the widgets of this page are bound to columns of the one related-document row, so writing a
// column through escreve is what fills the page; no handler here sets a widget's text. The edits
// with a button take input and have a look-up on exit, while series and value are created
// read-only and are filled from the invoice that is found.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::montaRecebimento()
{
    QWidget* p = TabNFP;
    DBTextEmpresaNFP = novoRotulo(p, "DBTextEmpresaNFP", QStringLiteral("Empresa"));
    edtforn = novoEdit(p, "edtforn", "CODIGO_FORNECEDOR", QStringLiteral("Fornecedor"), false, &B_FORN, "B_FORN");
    DBTextFornecedor = novoTexto(p, "DBTextFornecedor", "DESCRICAO_FORNECEDOR", QString());
    EDTnfp = novoEdit(p, "EDTnfp", "ID_NOTA_FISCAL_PRODUTOR", QStringLiteral("Nota"), false, &BT_NFP, "BT_NFP");
    DBTextNotaFP = novoTexto(p, "DBTextNotaFP", "DESCRICAO_NOTA", QString());
    edtSerie = novoEdit(p, "edtSerie", "SERIE", QStringLiteral("Série"), true);
    Editvalor = novoEdit(p, "Editvalor", "VALOR_TOTAL", QStringLiteral("Valor"), true);
    edtRecebimento = novoEdit(p, "edtRecebimento", "ID_RECEBIMENTO_GADO", QStringLiteral("Recebimento"), false, &b_recebimento, "b_recebimento");
    DBTextValor = novoTexto(p, "DBTextValor", "VALOR_FRETE", QString());

    // The look-ups hang on the exits, not on the buttons. A search writes its result into the
    // column and then runs the same exit, so a typed code and a picked one end in the same state.
    edtforn->OnExit = [this](QObject* s) { edtfornExit(s); };
    EDTnfp->OnExit = [this](QObject* s) { EDTnfpExit(s); };
    edtRecebimento->OnExit = [this](QObject* s) { edtRecebimentoExit(s); };
    ui::connectGuarded(B_FORN, &QToolButton::clicked, this, [this] { B_FORNClick(B_FORN); });
    ui::connectGuarded(BT_NFP, &QToolButton::clicked, this, [this] { BT_NFPClick(BT_NFP); });
    ui::connectGuarded(b_recebimento, &QToolButton::clicked, this, [this] { b_recebimentoClick(b_recebimento); });
    new framework::TeclaPesquisa(edtforn, B_FORN);
    new framework::TeclaPesquisa(EDTnfp, BT_NFP);
    new framework::TeclaPesquisa(edtRecebimento, b_recebimento);
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::montaProdutor()
{
    QWidget* p = TabNP;
    // The cast is unchecked: the page must already have a QFormLayout when this runs, since the
    // rows below are added to it directly.
    auto* formulario = static_cast<QFormLayout*>(p->layout());
    // Only the text of the query is set here; preparaProdutor opens it, so the list has no rows
    // before that runs.
    Q_modeloDocumentoFiscal.sql() << sqlModelosDocumentoFiscalNP();
    DBLookupComboBox1 = new framework::TDBLookupComboBox(p);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setDataSource(&fonte());
    DBLookupComboBox1->setDataField(QStringLiteral("NP_MODELO_DOCUMENTO_FISCAL"));
    DBLookupComboBox1->setListSource(&DS_DocumentoFiscal);
    // The list shows DESCRICAO_DOCUMENTO_FISCAL, but the key MODELO_DOCUMENTO_FISCAL is what goes
    // into the row's NP_MODELO_DOCUMENTO_FISCAL.
    DBLookupComboBox1->setKeyField(QStringLiteral("MODELO_DOCUMENTO_FISCAL"));
    DBLookupComboBox1->setListField(QStringLiteral("DESCRICAO_DOCUMENTO_FISCAL"));
    formulario->addRow(QStringLiteral("Modelo Documento Fiscal"), DBLookupComboBox1);
    DBComboBox1 = new framework::TDBComboBox(p);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    DBComboBox1->setDataSource(&fonte());
    DBComboBox1->setDataField(QStringLiteral("ESPECIE"));
    DBComboBox1->setItems({QStringLiteral("NF"), QStringLiteral("NFe"), QStringLiteral("NFP")});
    // The user can't set the species directly: it follows from the fiscal model, written by
    // preparaProdutor for a new row and by DBLookupComboBox1CloseUp after that. A species returned
    // by especieModeloNP has to be among the items above to be shown as one of them.
    DBComboBox1->setEnabled(false);
    formulario->addRow(QStringLiteral("Espécie"), DBComboBox1);
    DBEdit10ChaveAcesso = novoEdit(p, "DBEdit10ChaveAcesso", "CHAVE_ACESSO", QStringLiteral("Chave de Acesso"));
    DBEdit1 = novoEdit(p, "DBEdit1", "NUMERO_DOCUMENTO", QStringLiteral(" Número"));
    DBEdit1->setMaxLength(9);
    DBEdit8 = novoEdit(p, "DBEdit8", "SERIE", QStringLiteral("Série / Sub-Série"));
    DBEdit2 = novoEdit(p, "DBEdit2", "CODIGO_ENTIDADE", QStringLiteral("Pecuarista"), false, &SpeedButton3, "SpeedButton3");
    SpeedButton3->setToolTip(QStringLiteral("Pesquisa Proprietários"));
    DBText1 = novoTexto(p, "DBText1", "CLIENTE_FORNECEDOR", QString());
    DBEdit3 = novoEdit(p, "DBEdit3", "NP_ID_PROPRIEDADE_RURAL", QStringLiteral("Propriedade Rural"), false, &SpeedButton12, "SpeedButton12");
    SpeedButton12->setToolTip(QStringLiteral("Pesquisa Propriedades Rurais"));
    DBText2 = novoTexto(p, "DBText2", "DESC_PROPRIEDADE_RURAL", QString());
    AdrockDBDateTimeEdit2 = new framework::TDBDateEdit(p);
    AdrockDBDateTimeEdit2->setObjectName(QStringLiteral("AdrockDBDateTimeEdit2"));
    AdrockDBDateTimeEdit2->setDataSource(&fonte());
    AdrockDBDateTimeEdit2->setDataField(QStringLiteral("DATA_EMISSAO"));
    formulario->addRow(QStringLiteral("Data Emissão"), AdrockDBDateTimeEdit2);

    // The handler runs on a pick from the list and again when the field is left, so a model
    // changed without opening the list still updates the species and the access key.
    ui::connectGuarded(DBLookupComboBox1, &QComboBox::activated, this, [this] { DBLookupComboBox1CloseUp(DBLookupComboBox1); });
    DBLookupComboBox1->OnExit = [this](QObject* s) { DBLookupComboBox1CloseUp(s); };
    DBEdit2->OnEnter = [this](QObject* s) { DBEdit2Enter(s); };
    DBEdit2->OnExit = [this](QObject* s) { DBEdit2Exit(s); };
    DBEdit3->OnExit = [this](QObject* s) { DBEdit3Exit(s); };
    ui::connectGuarded(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(SpeedButton3); });
    ui::connectGuarded(SpeedButton12, &QToolButton::clicked, this, [this] { SpeedButton12Click(SpeedButton12); });
    new framework::TeclaPesquisa(DBEdit2, SpeedButton3);
    new framework::TeclaPesquisa(DBEdit3, SpeedButton12);
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::montaCte()
{
    QWidget* p = TabCTe;
    edtNumeroCTe = novoEdit(p, "edtNumeroCTe", "ID_CTE", QStringLiteral("CT-e"), false, &spbBuscaCTe, "spbBuscaCTe");
    edtEspecieCTe = novoEdit(p, "edtEspecieCTe", "ESPECIE", QStringLiteral("Espécie"), true);
    edtSerieCTe = novoEdit(p, "edtSerieCTe", "SERIE", QStringLiteral("Série"), true);
    edtChaveAcessoCTe = novoEdit(p, "edtChaveAcessoCTe", "CHAVE_ACESSO", QStringLiteral("Chave de Acesso"), true);
    dbTextDataEmissao = novoTexto(p, "dbTextDataEmissao", "DATA_EMISSAO", QStringLiteral("Data Emissão"));
    // The enter and exit handlers work as a pair: the first keeps the id found on entry and the
    // second compares against it, so one must not be removed without the other.
    edtNumeroCTe->OnEnter = [this](QObject* s) { edtNumeroCTeEnter(s); };
    edtNumeroCTe->OnExit = [this](QObject* s) { edtNumeroCTeExit(s); };
    ui::connectGuarded(spbBuscaCTe, &QToolButton::clicked, this, [this] { spbBuscaCTeClick(spbBuscaCTe); });
    new framework::TeclaPesquisa(edtNumeroCTe, spbBuscaCTe);
}

// ---------------------------------------------------------------- RG

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::B_FORNClick(QObject*)
{
    b_pesquisaClick(edtforn, sqlPesquisaFornecedorRG(), 1, edtforn);
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edtfornExit(QObject*)
{
    const QString codigo = texto("CODIGO_FORNECEDOR");
    if (!codigo.isEmpty() && codigo != QLatin1String("0")) {
        escreve("DESCRICAO_FORNECEDOR", core::buscaCampo("KAVRO_MAT.FORNECEDOR", "RAZAO_SOCIAL", "CODIGO_FORNECEDOR", "", codigo.toDouble()));
        return;
    }
    escreve("CODIGO_FORNECEDOR", QStringLiteral("0"));
    escreve("DESCRICAO_FORNECEDOR", QStringLiteral("<Todos>"));
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::BT_NFPClick(QObject*)
{
    const QString recebimento = texto("ID_RECEBIMENTO_GADO");
    // The filters are read before the search opens and captured by value, so the binding doesn't
    // depend on the row afterwards.
    const double nota = sequencialNota();
    const double fornecedor = texto("CODIGO_FORNECEDOR").toDouble();
    // The same emptiness test picks the SQL variant and the parameter: with no receipt the value
    // stays Null and the statement is the one without a receipt; with receipt "52" it is 52.0 and
    // the other statement is used. The two must change together.
    const QVariant rec = recebimento.isEmpty() ? QVariant() : QVariant(recebimento.toDouble());
    b_pesquisaClick(EDTnfp, sqlPesquisaProdutorRG(!recebimento.isEmpty()), 1, EDTnfp,
                    [nota, fornecedor, rec](db::Query& q) { vinculaPesquisaProdutorRG(q, nota, fornecedor, rec); });
}

// Copies the chosen producer invoice into the row. An empty id, or one that isn't found, returns
// before anything is written, so the row keeps the values it had.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::EDTnfpExit(QObject*)
{
    const QString id = texto("ID_NOTA_FISCAL_PRODUTOR");
    if (id.isEmpty())
        return;
    const NotaProdutorRG n = leNotaProdutorRG(id.toDouble());
    if (!n.achou)
        return;
    // the description (number - issue date) is calculated from these two
    escreve("NUMERO_DOCUMENTO", n.numero);
    escreve("DATA_EMISSAO", n.emissao);
    escreve("SERIE", n.serie);
    escreve("VALOR_TOTAL", n.valorTotal);
    escreve("VALOR_FRETE", n.valorFrete);
    edtSerie->setEnabled(false);
    Editvalor->setEnabled(false);
    // A receipt the user has already entered wins; the invoice's own receipt only fills an empty
    // column.
    if (texto("ID_RECEBIMENTO_GADO").isEmpty())
        escreve("ID_RECEBIMENTO_GADO", n.recebimento);
    // From here the receipt belongs to the invoice found, so its search button is switched off.
    b_recebimento->setEnabled(false);
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_recebimentoClick(QObject*)
{
    const QString produtor = texto("ID_NOTA_FISCAL_PRODUTOR");
    b_pesquisaClick(edtRecebimento, sqlPesquisaRecebimentoRG(!produtor.isEmpty()), 1, edtRecebimento, [produtor](db::Query& q) {
        // The parameter exists only in the SQL variant that filters by invoice, hence findParam
        // and the test instead of paramByName. With no invoice chosen nothing is bound.
        if (db::Param* p = q.findParam(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")))
            p->setAsFloat(produtor.toDouble());
    });
}

// Takes the freight from the receipt. EDTnfpExit writes the same VALOR_FRETE from the invoice, so
// the column holds whichever ran last; an empty receipt leaves it alone.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edtRecebimentoExit(QObject*)
{
    const QString id = texto("ID_RECEBIMENTO_GADO");
    if (id.isEmpty())
        return;
    escreve("VALOR_FRETE", core::buscaCampo("KAVRO_PEC.RECEBIMENTO_GADO", "VALOR_FRETE", "ID_RECEBIMENTO_GADO", "", id.toDouble()));
}

// ---------------------------------------------------------------- NP

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::preparaProdutor()
{
    // Closing first makes the open read the list of models again when the page is prepared more
    // than once.
    Q_modeloDocumentoFiscal.close();
    Q_modeloDocumentoFiscal.open();
    // Starting point for the comparison in DBEdit2Exit: the cattle farmer of the invoice, or 0 if
    // it has none. It holds until DBEdit2Enter replaces it with the code in the row.
    vPecuaristaOld = CODIGO_PECUARISTA_NOTA != 0 ? CODIGO_PECUARISTA_NOTA : 0;
    db::Query& t = tabela();
    // A new row starts with the server's date, model 4 and species NFP, with the access key
    // disabled. An existing row keeps its values, and its key is enabled only if its species is
    // NFe.
    if (t.state() == db::DatasetState::Insert) {
        escreve("DATA_EMISSAO", core::dataServidor().date());
        escreve("NP_MODELO_DOCUMENTO_FISCAL", 4);
        habilitaCampo(DBEdit10ChaveAcesso, false);
        escreve("ESPECIE", QStringLiteral("NFP"));
        return;
    }
    habilitaCampo(DBEdit10ChaveAcesso, texto("ESPECIE") == QLatin1String("NFe"));
    // The insert case has already returned, so this only moves a row that is merely being browsed
    // into edit state.
    if (!t.editing())
        t.edit();
}

// Makes species and access key follow the chosen model. It is also the exit handler of the list,
// so it has to give the same result when run twice for the same model.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::DBLookupComboBox1CloseUp(QObject*)
{
    const QString modelo = texto("NP_MODELO_DOCUMENTO_FISCAL");
    if (modelo.isEmpty())
        return;
    const int m = int(modelo.toDouble());
    // A model without an editable key also loses the key already typed; otherwise the old one
    // would stay in the row behind a disabled field.
    const bool chave = chaveEditavelModeloNP(m);
    if (!chave)
        escreve("CHAVE_ACESSO", QVariant());
    habilitaCampo(DBEdit10ChaveAcesso, chave);
    escreve("ESPECIE", especieModeloNP(m));
    if (chave)
        DBEdit10ChaveAcesso->setFocus();
}

// A cancelled search returns Null and leaves the row untouched. After a pick the exit is called by
// hand, because writing the column doesn't mean the edit was left, and the name, entity and
// property depend on that exit.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::SpeedButton3Click(QObject*)
{
    framework::PesquisaCampo p;
    p.dialogo = framework::PesquisaCampo::Dialogo::Global2;
    p.sql = sqlPesquisaPecuaristaNP();
    p.colunaResultado = 1;
    p.campoPadrao = 2;
    p.operadorPadrao = 3;   // "Finalizado"
    const QVariant escolhido = framework::abrePesquisa(p);
    if (escolhido.isNull())
        return;
    escreve("CODIGO_ENTIDADE", escolhido);
    DBEdit2Exit(DBEdit2);
}

// Keeps the code as it was on entry, so that the exit can tell a real change from just passing
// through the field.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::DBEdit2Enter(QObject*) { vPecuaristaOld = texto("CODIGO_ENTIDADE").toDouble(); }

// Resolves the code to a name and an internal entity id, and for a new row also proposes a
// property. An empty or non-numeric text converts to 0 and is treated as no farmer, without a
// message.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::DBEdit2Exit(QObject*)
{
    const double codigo = texto("CODIGO_ENTIDADE").toDouble();
    if (codigo == 0) {
        escreve("CLIENTE_FORNECEDOR", QString());
        return;
    }
    const PecuaristaNP p = lePecuaristaNP(codigo);
    if (!p.achou) {
        ui::dialogs().information(kMsgPecuaristaInvalidoNP);
        DBEdit2->setFocus();
        escreve("CLIENTE_FORNECEDOR", QVariant());
        return;
    }
    escreve("CLIENTE_FORNECEDOR", p.nome);
    // SpeedButton12Click and DBEdit3Exit read this id to restrict properties to their owner, so it
    // is written before any property is looked up.
    escreve("NP_ID_ENTIDADE", p.idEntidade);
    // The first property is proposed only in a new row whose code changed. With 120 on entry,
    // leaving with 120 stops here and keeps the property already chosen; leaving with 345 goes on
    // and replaces it.
    if (tabela().state() != db::DatasetState::Insert || codigo == vPecuaristaOld)
        return;
    const PropriedadeNP r = primeiraPropriedadeNP(p.idEntidade);
    if (r.achou) {
        escreve("NP_ID_PROPRIEDADE_RURAL", r.id);
        escreve("DESC_PROPRIEDADE_RURAL", r.descricao);
        return;
    }
    ui::dialogs().information(kMsgSemPropriedadeNP);
    DBEdit2->setFocus();
    // The code itself is not in this list, so it stays in the field, where the focus has just been
    // put, for the user to correct.
    for (const char* campo : {"CLIENTE_FORNECEDOR", "DESC_PROPRIEDADE_RURAL", "NP_ID_PROPRIEDADE_RURAL"})
        escreve(campo, QVariant());
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::SpeedButton12Click(QObject*)
{
    // The property search covers a single owner, the one DBEdit2Exit stored. If that column is
    // Null the conversion gives 0, and the search runs with entity 0.
    const QVariant entidade = tabela().fieldByName(QStringLiteral("NP_ID_ENTIDADE")).value();
    framework::PesquisaCampo p;
    p.dialogo = framework::PesquisaCampo::Dialogo::Global2;
    p.sql = sqlPesquisaPropriedadeNP();
    p.colunaResultado = 1;
    p.campoPadrao = 2;
    p.operadorPadrao = 3;   // "Finalizado"
    p.vincula = [entidade](db::Query& q) { q.paramByName(QStringLiteral("ID_ENTIDADE")).setAsFloat(entidade.toDouble()); };
    const QVariant escolhido = framework::abrePesquisa(p);
    if (escolhido.isNull())
        return;
    escreve("NP_ID_PROPRIEDADE_RURAL", escolhido);
    DBEdit3Exit(DBEdit3);
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::DBEdit3Exit(QObject*)
{
    const QVariant id = tabela().fieldByName(QStringLiteral("NP_ID_PROPRIEDADE_RURAL")).value();
    if (id.isNull())
        return;
    // The description is looked up by property and owner together, the same owner that limits the
    // search.
    escreve("DESC_PROPRIEDADE_RURAL", descricaoPropriedadeNP(id, tabela().fieldByName(QStringLiteral("NP_ID_ENTIDADE")).value()));
}

// ---------------------------------------------------------------- CT

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::spbBuscaCTeClick(QObject*)
{
    const double nota = sequencialNota();
    // The party comes from the supplier and client of the invoice being edited, not from this row.
    // edtNumeroCTeExit derives it from the same two columns, so a typed CT-e is looked up for the
    // same party as a searched one.
    const double entidade = entidadeParteCT(campoNota("CODIGO_FORNECEDOR"), campoNota("CODIGO_CLIENTE"));
    b_pesquisaClick(edtNumeroCTe, sqlPesquisaCteCT(), 1, edtNumeroCTe,
                    [nota, entidade](db::Query& q) { vinculaPesquisaCteCT(q, nota, entidade); });
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edtNumeroCTeEnter(QObject*) { seq_anterior = texto("ID_CTE"); }

// Reloads the row only when the CT-e id has changed, which keeps a mere pass through the field
// from rewriting the columns.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edtNumeroCTeExit(QObject*)
{
    seq_atual = texto("ID_CTE");
    if (seq_atual == seq_anterior)
        return;
    // Updated at once because the exit can run twice for one entry. Entering empty and picking 15
    // loads CT-e 15 in the exit run by the search; when the field is then left, 15 equals 15 and
    // nothing is read again.
    seq_anterior = seq_atual;
    if (seq_atual.isEmpty()) {
        for (const char* campo : {"SERIE", "ESPECIE", "CHAVE_ACESSO", "DATA_EMISSAO", "TIPO"})
            escreve(campo, QVariant());
        return;
    }
    const CteReferenciado c =
        leCteCT(seq_atual.toDouble(), sequencialNota(), entidadeParteCT(campoNota("CODIGO_FORNECEDOR"), campoNota("CODIGO_CLIENTE")));
    if (!c.achou)
        return;
    escreve("CLIENTE_FORNECEDOR", c.parte);
    escreve("NUMERO_DOCUMENTO", c.numero);
    escreve("SERIE", c.serie);
    escreve("ESPECIE", c.especie);
    escreve("CHAVE_ACESSO", c.chaveAcesso);
    escreve("DATA_EMISSAO", c.emissao);
    // TIPO is set only after the CT-e was found, and is cleared above together with the other
    // copied columns when the id is emptied.
    escreve("TIPO", QStringLiteral("C"));
}

} // namespace kavro::inbound
