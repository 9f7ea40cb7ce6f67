/*
 * Edits one apportionment row by letting the user name another invoice through supplier and
 * number, then turning that pair into the invoice's key. Leaving the supplier box fills in the
 * supplier's name and opens the invoice search, which is filtered by that supplier and by the
 * company of the invoice open in the editor. Both saving and starting a new row go through
 * ObtemSequencialNota first, and the Abort it throws for a bad number keeps the base method from
 * running.
 */
#include "inbound/editor/U_Nota_Entrada_Frete_Novo.h"

#include "core/U_KAVRO_Consultas.h"
#include "framework/search/PesquisaCampo.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/nota/ContextoEditorNota.h"
#include "inbound/nota/RateioFreteNota.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QFormLayout>
#include <QToolButton>

namespace kavro::inbound {

namespace {

using Tipo = framework::CampoSimples::Tipo;

// Company of the invoice open in the editor, or 0 when there is no invoice or it lacks the field.
double empresaDoFrete()
{
    const db::Query* nota = contextoEditorNota().Q_Nota_Entrada;
    const db::Field* f = nota ? nota->findField(QStringLiteral("CODIGO_EMPRESA")) : nullptr;
    return f ? f->asFloat() : 0;
}

} // namespace

TF_Nota_Entrada_Frete_Novo::TF_Nota_Entrada_Frete_Novo(QWidget* parent)
    : DialogoEdicaoSimples(QLatin1String(nomeFormulario), QStringLiteral("Rateio de Frete"),
                           {{QStringLiteral("DBEdit1"), QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("Fornecedor"), Tipo::Numero},
                            {QStringLiteral("DBEdit2"), QStringLiteral("NOTA_ENTRADA"), QStringLiteral("Nota Entrada"), Tipo::Texto}},
                           parent)
{
    // The base creates the edits from the field list above, so these names must match that list
    // exactly; otherwise findChild returns null.
    DBEdit1 = findChild<framework::TDBEdit*>(QStringLiteral("DBEdit1"));
    DBEdit2 = findChild<framework::TDBEdit*>(QStringLiteral("DBEdit2"));
    // The first argument is the position in that field list: 0 is the supplier, 1 the invoice
    // number.
    b_fornecedor = botaoAoLado(0, QStringLiteral("b_fornecedor"));
    b_Nota = botaoAoLado(1, QStringLiteral("b_Nota"));
    DBText1 = new framework::TDBText(clientArea());
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->setDataSource(&fonte());
    DBText1->setDataField(QStringLiteral("RAZAO_SOCIAL"));
    // Row 0 holds the supplier, so inserting at 1 puts the name between it and the invoice number.
    layoutCampos()->insertRow(1, QString(), DBText1);

    ui::connectGuarded(b_fornecedor, &QToolButton::clicked, this, [this] { b_fornecedorClick(b_fornecedor); });
    ui::connectGuarded(b_Nota, &QToolButton::clicked, this, [this] { b_NotaClick(b_Nota); });
    new framework::TeclaPesquisa(DBEdit1, b_fornecedor);
    DBEdit1->OnExit = [this](QObject* s) { DBEdit1Exit(s); };
}

void TF_Nota_Entrada_Frete_Novo::FormShow(QObject* Sender)
{
    FirstTabField = DBEdit1;
    // The invoice search depends on a supplier, so it stays closed until DBEdit1Exit has found
    // text in the supplier box.
    b_Nota->setEnabled(false);
    TF_DetailGrid2::FormShow(Sender);
}

void TF_Nota_Entrada_Frete_Novo::b_fornecedorClick(QObject*)
{
    framework::pesquisaCampo(DBEdit1, framework::pesquisaContendo(sqlPesquisaFornecedorFrete(), 2, 1));
}

// An empty code gives a null name, which clears the previous supplier's name from the row. The
// search button follows the text in the box, not the outcome of the name lookup.
void TF_Nota_Entrada_Frete_Novo::DBEdit1Exit(QObject*)
{
    if (!MainTable)
        return;
    db::Query& t = *MainTable;
    const QVariant codigo = t.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value();
    const QVariant nome = codigo.isNull() ? QVariant()
                                          : core::buscaCampo("KAVRO_MAT.FORNECEDOR", "RAZAO_SOCIAL", "CODIGO_FORNECEDOR", "", codigo);
    if (!t.editing())
        t.edit();
    t.fieldByName(QStringLiteral("RAZAO_SOCIAL")).setValue(nome);
    b_Nota->setEnabled(!DBEdit1->text().trimmed().isEmpty());
}

void TF_Nota_Entrada_Frete_Novo::b_NotaClick(QObject*)
{
    if (!MainTable)
        return;
    // Focus leaves the supplier box before the row's supplier is read for the filter.
    DBEdit2->setFocus();
    const double fornecedor = MainTable->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat();
    const double empresa = empresaDoFrete();
    const QVariant escolhido = framework::abrePesquisa(framework::pesquisaContendo(sqlPesquisaNotaFrete(), 1, 2, [fornecedor, empresa](db::Query& q) {
        q.paramByName(QStringLiteral("codigo_fornecedor")).setAsFloat(fornecedor);
        q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
    }));
    if (escolhido.isNull())
        return;
    if (!MainTable->editing())
        MainTable->edit();
    MainTable->fieldByName(QStringLiteral("NOTA_ENTRADA")).setAsString(escolhido.toString());
}

// Runs before the base saves. One matching invoice gives its key directly: number 457 with a
// single match stores that match's key without asking. Several matches bring a warning and then a
// search limited to the same supplier, company and number.
void TF_Nota_Entrada_Frete_Novo::ObtemSequencialNota()
{
    if (!MainTable)
        return;
    db::Query& t = *MainTable;
    const QString texto = DBEdit2->text();
    const std::optional<qlonglong> numero = numeroNotaFrete(texto);
    if (!numero) {
        ui::dialogs().error(msgNumeroNotaFreteInvalido(texto));
        DBEdit2->setFocus();
        throw Abort();
    }
    const double fornecedor = t.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat();
    const double empresa = empresaDoFrete();
    const QVariantList chaves = chavesNotaFrete(t.database(), *numero, fornecedor, empresa);
    QVariant chave;
    if (chaves.size() == 1) {
        chave = chaves.front();
    } else if (chaves.size() > 1) {
        ui::dialogs().warning(msgVariasNotasFrete(texto), QStringLiteral("Atenção"));
        const qlonglong n = *numero;
        chave = framework::abrePesquisa(framework::pesquisaContendo(sqlEscolhaNotaFrete(), 6, 2, [fornecedor, empresa, n](db::Query& q) {
            q.paramByName(QStringLiteral("codigo_fornecedor")).setAsFloat(fornecedor);
            q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
            q.paramByName(QStringLiteral("nota_entrada")).setAsInteger(n);
        }));
    }
    // Null means that no invoice matched or the choice was cancelled; the row then keeps the key
    // it already had.
    if (chave.isNull())
        return;
    if (!t.editing())
        t.edit();
    t.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(chave);
}

void TF_Nota_Entrada_Frete_Novo::B_GravaClick(QObject* Sender)
{
    // Must come first: the base saves the row as it stands, so the key has to be in it by then.
    ObtemSequencialNota();
    TF_DetailGrid2::B_GravaClick(Sender);
}

void TF_Nota_Entrada_Frete_Novo::B_NovoClick(QObject* Sender)
{
    ObtemSequencialNota();
    TF_DetailGrid2::B_NovoClick(Sender);
}

std::unique_ptr<INota_Entrada_Frete_Novo> criaNota_Entrada_Frete_Novo(QWidget* parent)
{
    return std::make_unique<TF_Nota_Entrada_Frete_Novo>(parent);
}

} // namespace kavro::inbound
